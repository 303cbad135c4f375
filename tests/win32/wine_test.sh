#!/usr/bin/env bash
# Runs one Windows test program under wine, bounded:
#   wine_test.sh <seconds> <program.exe> [arguments...]
# In the prefix named by AVISTREL_WINEPREFIX (set up by the caller, shared by
# every test of a run), or else in a fresh one of its own beside the program,
# removed again afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"

seconds=$1
program=$2
shift 2

if [ -n "${AVISTREL_WINEPREFIX:-}" ]; then
  export WINEPREFIX=$AVISTREL_WINEPREFIX WINEDEBUG=-all WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  own_prefix=false
else
  prefix="$(dirname "$program")/wine-$(basename "$program" .exe)-$$"
  wine_prefix_init "$prefix"
  own_prefix=true
fi

status=0
wine_run "$seconds" "$program" "$@" || status=$?
if $own_prefix; then
  wine_end
  rm -rf "$prefix"
fi
exit "$status"
