#!/bin/bash
# The rotator under wine against hamlib's real rotctld -m 1, which runs
# natively on a free loopback port, logging what it is told (-vvvv).
#
#   rotctld_scenarios.sh socket|program BIN WORK
#
# socket:  the Winsock connection's test program (AVISTREL_ROTCTLD_PORT)
# program: Avistrel.exe with the rotator set, curl.exe played by
#          bin/moving_curl/curl.exe, driven by dde_test_client.exe; once with
#          prediction and once without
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
rotctld_pid=
program_pid=
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

stop_rotctld() {
  if [ -n "$rotctld_pid" ]; then
    kill "$rotctld_pid" 2>/dev/null
    wait "$rotctld_pid" 2>/dev/null
    rotctld_pid=
  fi
}
finish() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  stop_rotctld
  wine_end
  [ "$failed" = 0 ] && rm -rf "$work/prefix"
}
trap finish EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# rotctld -m 1 on a free port, its log in $1; waits until it takes connections.
start_rotctld() {
  port=$(free_port)
  rotctld -m 1 -T 127.0.0.1 -t "$port" -vvvv >"$1" 2>&1 &
  rotctld_pid=$!
  local tries
  for tries in $(seq 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  echo "rotctld did not start"
  return 1
}

# The targets rotctld was given, one "azimuth elevation" a line.
targets() {
  sed -n 's/^dummy_rot_set_position called: //p' "$1"
}

wine_prefix_init "$work/prefix" || { failed=1; exit 1; }

case $scenario in
socket)
  start_rotctld "$work/rotctld.log" || { failed=1; exit 1; }
  AVISTREL_ROTCTLD_PORT=$port wine_run 150 "$bin/avistrel_rotctld_socket_tests.exe" --gtest_color=no || failed=1
  ;;
program)
  # Avistrel.exe in the box around jn56tr with the stand-in's one aircraft,
  # steering rotctld with a small step. Prediction on: the aircraft moves
  # about a degree a second, so targets follow between polls. Off: one
  # target per poll at most, as each poll reports the same place.
  base='http://127.0.0.1:9/api/states/all?'
  for predict in 1 0; do
    echo "--- Predict=$predict"
    run=$work/predict-$predict
    mkdir -p "$run"
    start_rotctld "$run/rotctld.log" || { failed=1; break; }
    printf '%s\r\n' '[Avistrel]' "Add=$base" Qth_Lat=46.0000 Qth_Lon=11.0000 Qth_Alt=650.0000 ScP=jn56tr \
      Radius=0.7000 "Rotator=127.0.0.1:$port" RotStep=0.5 "Predict=$predict" >"$run/Avistrel.ini"
    curl_dir=$bin/moving_curl
    (cd "$run" && AVISTREL_LOG=avistrel.log WINEPATH="Z:${curl_dir//\//\\}" wine_run 120 "$bin/Avistrel.exe" >"$run/program.log" 2>&1) &
    program_pid=$!
    # Switched on, nothing is chosen: the rotator is told nothing.
    wine_run 60 "$bin/dde_test_client.exe" connect Avistrel VOK_DATA switch-requests pump 4000 || fail "switch on"
    before=$(targets "$run/rotctld.log" | wc -l)
    [ "$before" = 0 ] || fail "Predict=$predict: $before targets before a choice"
    # The choice polls at once; the next poll is 10 s later, after this.
    wine_run 60 "$bin/dde_test_client.exe" choose-track 1 pump 8000 || fail "choice"
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=
    wine_end
    stop_rotctld
    [ "$failed" = 0 ] || tail -n 40 "$run/avistrel.log" "$run/program.log" 2>/dev/null
    calls=$(grep -c '^call ' "$run/curl_calls.txt" 2>/dev/null)
    sent=$(targets "$run/rotctld.log" | sort -u | wc -l)
    echo "curl.exe calls: ${calls:-0}; targets rotctld received:"
    targets "$run/rotctld.log"
    [ "${calls:-0}" -ge 2 ] || fail "Predict=$predict: curl.exe ran ${calls:-0} times, 2 expected"
    [ "$sent" -ge 1 ] || fail "Predict=$predict: the chosen aircraft gave no target"
    if [ "$predict" = 1 ]; then
      [ "$sent" -ge $((calls + 2)) ] || fail "Predict=1: $sent targets for ${calls:-0} polls, prediction sent none between"
    else
      [ "$sent" -le "$calls" ] || fail "Predict=0: $sent targets for ${calls:-0} polls"
    fi
  done
  ;;
*)
  echo "unknown scenario $scenario" >&2
  exit 2
  ;;
esac

exit $failed
