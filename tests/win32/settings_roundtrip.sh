#!/usr/bin/env bash
# A settings file moves between the Windows and the Linux program unchanged:
# what one writes, the other reads to the same values, both ways, and for
# the same values both write the same bytes.
#   settings_roundtrip.sh <settings_roundtrip.exe> <settings_roundtrip_native>
# The .exe runs in the prefix named by AVISTREL_WINEPREFIX, or in one of its
# own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"

windows=$(realpath "$1")
native=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/avistrel-roundtrip.XXXXXX")

if [ -n "${AVISTREL_WINEPREFIX:-}" ]; then
  export WINEPREFIX=$AVISTREL_WINEPREFIX WINEDEBUG=-all WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  own_prefix=false
else
  wine_prefix_init "$work/wineprefix"
  own_prefix=true
fi
finish() {
  if $own_prefix; then wine_end; fi
  rm -rf "$work"
}
trap finish EXIT

# on_windows|on_linux <folder> <arguments...>: runs there, in that folder.
on_windows() {
  local folder=$1
  shift
  (cd "$folder" && wine_run 60 "$windows" "$@") | tr -d '\r'
}
on_linux() {
  local folder=$1
  shift
  (cd "$folder" && "$native" "$@")
}

failed=0
same() {
  local what=$1 expected=$2 actual=$3
  if diff -u --label expected --label "$what" "$expected" "$actual"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failed=1
  fi
}

mkdir -p "$work"/{windows-a,linux-a,windows-b,linux-b}
on_linux "$work" expect a >"$work/expect-a.txt"
on_linux "$work" expect b >"$work/expect-b.txt"

# Windows writes, Linux reads (and Windows reads its own).
on_windows "$work/windows-a" write a
on_linux "$work/windows-a" read >"$work/a-read-on-linux.txt"
on_windows "$work/windows-a" read >"$work/a-read-on-windows.txt"
same "set a written on Windows, read on Linux" "$work/expect-a.txt" "$work/a-read-on-linux.txt"
same "set a written on Windows, read on Windows" "$work/expect-a.txt" "$work/a-read-on-windows.txt"

# Linux writes, Windows reads.
on_linux "$work/linux-b" write b
on_windows "$work/linux-b" read >"$work/b-read-on-windows.txt"
on_linux "$work/linux-b" read >"$work/b-read-on-linux.txt"
same "set b written on Linux, read on Windows" "$work/expect-b.txt" "$work/b-read-on-windows.txt"
same "set b written on Linux, read on Linux" "$work/expect-b.txt" "$work/b-read-on-linux.txt"

# The same values give the same file on both.
on_linux "$work/linux-a" write a
on_windows "$work/windows-b" write b
for set in a b; do
  if cmp "$work/windows-$set/Avistrel.ini" "$work/linux-$set/Avistrel.ini"; then
    echo "ok: set $set gives the same file on both"
  else
    echo "FAILED: set $set gives different files"
    failed=1
  fi
done

# Nothing was written beside the file.
for folder in "$work"/{windows-a,linux-a,windows-b,linux-b}; do
  if [ "$(ls -A "$folder")" != "Avistrel.ini" ]; then
    echo "FAILED: left behind in $folder: $(ls -A "$folder" | tr '\n' ' ')"
    failed=1
  fi
done
exit "$failed"
