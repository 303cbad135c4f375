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
finish() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  wine_end
}
trap finish EXIT

failed=0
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

wine_prefix_init "$work/prefix" || exit 1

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
    refuse-connect $service OTHER refuse-connect other_service VOK_DATA
  client "request, advise, poke, execute" \
    connect $service vok_data request VOK_SERVER 'A/1/2/3\r\n\0' \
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
*)
  echo "unknown scenario $scenario" >&2
  exit 2
  ;;
esac

echo "--- server output"
cat "$work/host.log" 2>/dev/null
exit $failed
