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
source scripts/wine-screen.sh
wine_screen_start "$PWD/build-windows/wineprefix-screenshot" "$work" 1480x700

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
