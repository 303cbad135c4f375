#!/usr/bin/env bash
# The README's picture of the path on the Windows program: Avistrel.exe
# under wine on a virtual X screen, the own station at 48.0 N 11.0 E, the DX
# station at JO62QM, a receiver's aircraft.json (written here, with the
# time of the run) fetched by the curl.exe stand-in for file:// addresses;
# data requests on, auto-follow on, the Path window and the sky window open.
# Needs the Windows tree with its tests (scripts/build-windows.sh). Writes
# docs/path-windows.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/build-windows/bin
out=$PWD/docs/path-windows.png
for file in Avistrel.exe path_screenshot_driver.exe loopback_curl/curl.exe; do
  [ -f "$bin/$file" ] || { echo "missing $bin/$file: run scripts/build-windows.sh" >&2; exit 1; }
done

work=$(mktemp -d)
source scripts/wine-screen.sh
wine_screen_start "$PWD/build-windows/wineprefix-path-screenshot" "$work" 1200x800

# aircraft <hex> <flight> <lat> <lon> <feet> <track> <category>: one readsb
# entry; its size class, A1 to A5.
aircraft() {
  printf '{"hex":"%s","type":"adsb_icao","flight":"%-8s","alt_baro":%s,"alt_geom":%s,"gs":451.2,"track":%s,' \
    "$1" "$2" "$5" "$5" "$6"
  printf '"category":"%s",' "$7"
  printf '"geom_rate":0,"lat":%s,"lon":%s,"seen_pos":0.4,"seen":0.1,"messages":3458,"rssi":-21.3}' "$3" "$4"
}
mkdir -p "$work/run"
{
  printf '{ "now" : %s.0,\n  "messages" : 1864233,\n  "aircraft" : [\n' "$(date +%s)"
  aircraft 3c6444 DLH4PA 50.300 11.900 36000 110 A3; printf ',\n'
  aircraft 4ac9e1 SAS71K 50.900 12.600 37000 200 A2; printf ',\n'
  aircraft 3c56ee EWG8TC 49.900 13.400 36000 110 A3; printf ',\n'
  aircraft 4ca7b1 RYR3XY 51.400 12.500 34000 300 A3; printf ',\n'
  aircraft 406a93 BAW952 49.600 11.300 35000 30 A5; printf ',\n'
  aircraft 3c4dc2 CFG1EM 48.400 12.800 19700 200 A3; printf '\n'
  printf '  ]\n}\n'
} >"$work/run/aircraft.json"

# The program's folder: its settings, and the stand-in on the search path.
cp "$bin/Avistrel.exe" "$work/run/"
address="file:///$(winepath -w "$work/run/aircraft.json" | tr '\\' '/')"
printf '[Avistrel]\r\nAdd=%s\r\nQth_Lat=48.0\r\nQth_Lon=11.0\r\nQth_Alt=500\r\nScP=jo60ch\r\nRadius=2.0\r\n' \
  "$address" >"$work/run/Avistrel.ini"
printf 'SkyOpen=1\r\nSkyRange=10\r\nDxLoc=JO62QM\r\nFrequencyMHz=144.3\r\nAutoFollow=1\r\n' >>"$work/run/Avistrel.ini"
printf 'RequiredSnrDb=-24\r\nPathRank=margin\r\n' >>"$work/run/Avistrel.ini"
export WINEPATH="$(winepath -w "$bin/loopback_curl")"
(cd "$work/run" && timeout 120 wine Avistrel.exe >/dev/null 2>&1) &
program=$!
timeout 60 wine "$bin/path_screenshot_driver.exe"
# The pointer out of the picture.
if command -v xdotool >/dev/null; then xdotool mousemove 1199 799; fi
sleep 2
convert "xwd:$work/Xvfb_screen0" -crop 1195x790+0+0 +repage "$out"
echo "wrote $out"
kill "$program" 2>/dev/null || true
