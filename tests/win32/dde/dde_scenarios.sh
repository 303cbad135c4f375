#!/bin/bash
# DDE scenarios under wine, one prefix for server and client.
#
#   dde_scenarios.sh server|program BIN WORK
#
# server:  the DDE server alone, in dde_test_host.exe
# program: Avistrel.exe in a fresh working folder with its settings, curl.exe
#          played by bin/fake_curl/curl.exe
# BIN holds the executables; WORK is made afresh for the run.
set -u
scenario=$1
bin=$(realpath "$2")
work=$(realpath -m "$3")
here=$(dirname "$(realpath "$0")")
# shellcheck source=../wine_env.sh
source "$here/../wine_env.sh"

rm -rf "$work"
mkdir -p "$work"
server_pid=
failed=0
finish() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  wine_end
  echo "--- server output"
  cat "$work/host.log" 2>/dev/null
  # A failed run keeps its prefix for a look.
  [ "$failed" = 0 ] && rm -rf "$work/prefix"
}
trap finish EXIT

# One client run: its steps, its output kept in the test's log.
client() {
  local label=$1
  shift
  echo "--- client: $label"
  if ! wine_run 90 "$bin/dde_test_client.exe" "$@"; then
    echo "FAILED: $label"
    failed=1
  fi
}

# What the program scenario's station expects: the query of its settings,
# and the values of the fixture's two aircraft seen from 46 N 11 E, 650 m.
base='http://127.0.0.1:9/api/states/all?'
address="${base}lamin=46.0292&lomin=10.9250&lamax=47.4292&lomax=12.3250"
track1='DLH4AB/20.8/5.0/107.8'
track2='SWR123/47.7/5.5/83.5'

# Every call of curl.exe asked for the address last (--url and it) and read
# its further options (a token, a secret) from standard input: "--config -";
# but the start's question for curl's version.
check_curl_calls() {
  local calls
  calls=$(grep -c '^call ' "$1" 2>/dev/null)
  if [ "${calls:-0}" -lt 3 ]; then
    echo "FAILED: curl.exe ran ${calls:-0} times, at least 3 expected"
    return 1
  fi
  if ! awk -v address="$2" '
      function close_call() {
        if (n > 0 && !(n == 1 && args[1] == "--version") && (args[n - 1] != "--url" || args[n] != address || !stdin))
          bad = 1
      }
      /^call / { if (left != 0) bad = 1; close_call(); left = $2; n = 0; stdin = 0; next }
      { left--; args[++n] = $0; if (n > 1 && args[n - 1] == "--config" && $0 == "-") stdin = 1 }
      END { close_call(); exit (bad || left != 0) }' "$1"; then
    echo "FAILED: curl.exe was not given --config - and, last, --url and $2"
    return 1
  fi
}

wine_prefix_init "$work/prefix" || { failed=1; exit 1; }

case $scenario in
server)
  service=dde_test_host
  wine_run 150 "$bin/dde_test_host.exe" >"$work/host.log" 2>&1 &
  server_pid=$!
  client "before any publication" connect $service VOK_DATA request VOK_SERVER '\r\n\0'
  # Names in other spellings first: DDE names are atoms, which keep the
  # spelling they were first made with in a process, so a client that once
  # asked for VOK_SERVER would send vok_server as VOK_SERVER.
  client "wrong names and formats" \
    connect $service VOK_DATA \
    refuse-request vok_server 1 refuse-request OTHER 1 refuse-request VOK_SERVER 13 \
    refuse-poke vok_server 1 'x' refuse-poke VOK_SERVER 13 'x' \
    advise vok_server hot 1 advise VOK_SERVER hot 13 publish 'A/1/2/3' updates 0 1000 \
    refuse-connect $service OTHER refuse-connect other_service VOK_DATA refuse-connect '*' OTHER
  client "request, advise, poke, execute" \
    connect $service vok_data request VOK_SERVER 'A/1/2/3\r\n\0' \
    connect '*' vok_data request VOK_SERVER 'A/1/2/3\r\n\0' connect $service '*' \
    connect $service VOK_DATA \
    advise VOK_SERVER hot 1 updates 0 300 \
    publish 'X' publish 'X' updates 2 1000 last-update 'X\r\n\0' request VOK_SERVER 'X\r\n\0' \
    poke VOK_SERVER 'p1\rp2' updates 1 1000 last-update 'p1\r\np2\r\n\0' request VOK_SERVER 'p1\r\np2\r\n\0' \
    poke-size VOK_SERVER 65537 refused poke-size VOK_SERVER 65536 taken updates 1 1000 \
    execute '[anything()]' updates 0 300 \
    publish 'B/4/5/6' updates 1 1000 last-update 'B/4/5/6\r\n\0' \
    stop-advise VOK_SERVER publish 'C' updates 0 1000 \
    advise VOK_SERVER warm 1 publish 'D' publish 'D' updates 2 1000 request VOK_SERVER 'D\r\n\0'
  ;;
program)
  # The settings put the box around jn56tr, where curl.exe's stand-in has
  # its two aircraft; the address is never fetched.
  station=$work/station
  mkdir -p "$station"
  printf '%s\r\n' '[Avistrel]' "Add=$base" Qth_Lat=46.0000 Qth_Lon=11.0000 Qth_Alt=650.0000 ScP=jn56tr \
    Radius=0.7000 >"$station/Avistrel.ini"
  fake_curl=$bin/fake_curl
  (cd "$station" && WINEPATH="Z:${fake_curl//\//\\}" wine_run 150 "$bin/Avistrel.exe" >"$work/host.log" 2>&1) &
  server_pid=$!
  client "before any publication" connect Avistrel VOK_DATA request VOK_SERVER '\r\n\0'
  # Other spellings before VOK_SERVER is asked for in this client (see above).
  client "wrong names and formats" \
    connect Avistrel vok_data \
    refuse-request vok_server 1 refuse-request OTHER 1 refuse-request VOK_SERVER 13 \
    refuse-poke vok_server 1 'x' refuse-connect Avistrel OTHER
  # Switching on polls at once, but nothing is published before a track is
  # chosen; a choice publishes the reset value, then its poll the track.
  # The timer's next poll comes 10 s after a choice, outside these counts.
  client "polls, advise and poke" \
    connect Avistrel VOK_DATA advise VOK_SERVER hot 1 updates 0 300 \
    switch-requests updates 0 3000 request VOK_SERVER '\r\n\0' \
    choose-track 1 updates 2 3000 last-update "$track1\\r\\n\\0" request VOK_SERVER "$track1\\r\\n\\0" \
    poke VOK_SERVER 'poked' updates 1 1000 last-update 'poked\r\n\0' request VOK_SERVER 'poked\r\n\0' \
    choose-track 2 updates 2 3000 last-update "$track2\\r\\n\\0" request VOK_SERVER "$track2\\r\\n\\0"
  echo "--- curl.exe's arguments"
  cat "$station/curl_args.txt" 2>/dev/null
  check_curl_calls "$station/curl_args.txt" "$address" || failed=1
  ;;
*)
  echo "unknown scenario $scenario" >&2
  exit 2
  ;;
esac

exit $failed
