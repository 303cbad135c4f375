#!/usr/bin/env bash
# The README's picture of the Windows program: Avistrel.exe under wine on a
# virtual X screen, two aircraft listed by the curl.exe stand-in, the second
# one chosen and the sky window open. Needs the Windows tree with its tests
# (scripts/build-windows.sh). Writes docs/windows-sky-view.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/build-windows/bin
out=$PWD/docs/windows-sky-view.png
for file in Avistrel.exe sky_screenshot_driver.exe fake_curl/curl.exe; do
  [ -f "$bin/$file" ] || { echo "missing $bin/$file: run scripts/build-windows.sh" >&2; exit 1; }
done

work=$(mktemp -d)
display=
xvfb=
export WINEPREFIX=$PWD/build-windows/wineprefix-screenshot
finish() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A display number nobody holds.
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
# The screen is kept as an XWD file in $work, which is all the capture needs.
Xvfb "$display" -screen 0 1480x700x24 -fbdir "$work" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

export DISPLAY=$display WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
timeout 180 wineboot -i >/dev/null 2>&1
# No window manager runs here: wine draws the frames and captions itself.
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
timeout 60 wineserver -w

# The program's folder: its settings with the sky window open beside the
# main window, and curl.exe's stand-in on the search path.
mkdir -p "$work/run"
cp "$bin/Avistrel.exe" "$work/run/"
printf '[Avistrel]\r\nSkyOpen=1\r\nSkyGeometry=1000,150,440,480\r\nSkyRange=30\r\n' >"$work/run/Avistrel.ini"
export WINEPATH="$(winepath -w "$bin/fake_curl")"
(cd "$work/run" && timeout 120 wine Avistrel.exe >/dev/null 2>&1) &
program=$!
timeout 60 wine "$bin/sky_screenshot_driver.exe"
# The pointer out of the picture.
if command -v xdotool >/dev/null; then xdotool mousemove 0 0; fi
sleep 2
convert "xwd:$work/Xvfb_screen0" -crop 1180x530+280+140 +repage "$out"
echo "wrote $out"
kill "$program" 2>/dev/null || true
