#!/usr/bin/env bash
# The Windows program against the loopback fake service:
#   service_scenarios.sh <native fake_opensky_host> <service_session_tests.exe> <work folder>
# Starts the fake service natively, runs the test program under wine, then
# checks what the service itself counted.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=$1
program=$2
work=$3
if [ ! -x "$host" ]; then
  echo "FAILED: no native fake service at $host (build avistrel_fake_opensky_host in build/)"
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"
addresses=$work/services.txt

# Its standard input stays open through a pipe we hold; closing it ends it.
exec {to_host}> >(exec "$host" "$addresses" >"$work/counts.txt")
host_pid=$!
stop_host() {
  exec {to_host}>&- 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$host_pid" 2>/dev/null || return 0; sleep 0.1; done
  kill "$host_pid" 2>/dev/null || true
}
trap stop_host EXIT
for _ in $(seq 100); do [ -f "$addresses" ] && break; sleep 0.1; done
if [ ! -f "$addresses" ]; then
  echo "FAILED: the fake service wrote no addresses"
  exit 1
fi

status=0
# Wine's drive Z: is the root of this file system.
(cd "$work" && AVISTREL_FAKE_SERVICES="Z:$addresses" \
  bash "$here/../wine_test.sh" 240 "$program" --gtest_color=no) || status=$?
stop_host
trap - EXIT
for _ in $(seq 50); do [ -s "$work/counts.txt" ] && grep -q '^both ' "$work/counts.txt" && break; sleep 0.1; done
echo "--- the fake service's counts"
cat "$work/counts.txt"
# What the service saw: two sign-ins and three queries, none refused, and
# the account dialog's two trials (one with a wrong secret); one
# query and one more after the 429's wait; three failures, then one after
# the back-off; beside a receiver, one query and the one that met the 429.
for wanted in "renewal tokens 4 states 3 refused 0" "quota tokens 0 states 2 refused 0" \
              "down tokens 0 states 4 refused 0" "both tokens 0 states 2 refused 0"; do
  grep -qx "$wanted" "$work/counts.txt" || { echo "FAILED: the service counted not \"$wanted\""; status=1; }
done
exit $status
