#!/usr/bin/env bash
# Checks a built avistrel_<version>_<arch>.deb the way Debian and the desktop
# will see it; any finding that matters fails with a message.
#   bash package/check_package.sh path/to/avistrel_<version>_<arch>.deb
set -euo pipefail
deb=$(realpath "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check_package: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "-- lintian"
# Errors fail; warnings and notes are shown for the reader.
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

echo "-- contents"
dpkg-deb --contents "$deb" | awk '{print $6}' > "$work/contents"
for path in ./usr/bin/avistrel ./usr/libexec/avistrel/Avistrel \
    ./usr/share/applications/io.github.avistrel.Avistrel.desktop \
    ./usr/share/metainfo/io.github.avistrel.Avistrel.metainfo.xml \
    ./usr/share/man/man1/avistrel.1.gz \
    ./usr/share/doc/avistrel/copyright ./usr/share/doc/avistrel/changelog.gz; do
  grep -qxF "$path" "$work/contents" || fail "$path missing from the package"
done
for size in 32 48 64 128 256; do
  path=./usr/share/icons/hicolor/${size}x${size}/apps/avistrel.png
  grep -qxF "$path" "$work/contents" || fail "$path missing from the package"
done

root=$work/root
dpkg-deb -x "$deb" "$root"

echo "-- AppStream and desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.avistrel.Avistrel.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo"
desktop-file-validate "$root/usr/share/applications/io.github.avistrel.Avistrel.desktop" ||
  fail "desktop-file-validate rejects the desktop entry"
grep -qx 'Exec=avistrel --config-home' "$root/usr/share/applications/io.github.avistrel.Avistrel.desktop" ||
  fail "the menu entry does not start avistrel with --config-home"

echo "-- dependencies"
# The fetch report reads response headers, which curl does from 7.84 on.
depends=$(dpkg-deb -f "$deb" Depends)
grep -qE '(^|, )curl \(>= 7\.84\)(,|$)' <<<"$depends" || fail "Depends lacks 'curl (>= 7.84)': $depends"

echo "-- --version of the packaged binary, no display and no bus"
want=$(sed -n 's/^project(Avistrel VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
[ -n "$want" ] || fail "no project version in CMakeLists.txt"
[ "$(dpkg-deb -f "$deb" Version)" = "$want" ] || fail "package version is not $want"
got=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
  QT_QPA_PLATFORM=offscreen "$root/usr/bin/avistrel" --version) || fail "--version failed"
[ "$got" = "Avistrel $want" ] || fail "--version printed '$got', not 'Avistrel $want'"

echo "-- the packaged command serves as dde.Avistrel and keeps its settings where it starts"
mkdir "$work/station"
mkdir "$work/home"
(cd "$work/station" && HOME=$work/home QT_QPA_PLATFORM=offscreen dbus-run-session -- bash -c '
  "$1" & pid=$!
  for _ in $(seq 200); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner dde.Avistrel 2>/dev/null | grep -q true && break
    sleep 0.1
  done
  served=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner dde.Avistrel)
  kill -TERM "$pid"; wait "$pid"
  [ "$served" = "(true,)" ]' _ "$root/usr/bin/avistrel") || fail "dde.Avistrel was not served"
[ -f "$work/station/Avistrel.ini" ] || fail "no Avistrel.ini in the folder it was started in"

echo "check_package: all checks passed"
