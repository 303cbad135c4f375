#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in build-bench/ and runs
# them; with names as arguments, only those (e.g. avistrel_bench_receiver).
# Extra Google Benchmark options go in BENCH_OPTIONS, for example
# BENCH_OPTIONS=--benchmark_filter=Reader.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${TEST_PACKAGES[@]}"

# A tree of their own at the normal build's optimisation: the test command
# does not build them, since it does not run them.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAVISTREL_BUILD_TESTS=ON -DAVISTREL_BUILD_BENCH=ON
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
  mapfile -t benches < <(cmake --build build-bench --target help | sed -n 's/^\(avistrel_bench_[a-z_]*\):.*/\1/p')
fi
cmake --build build-bench -j "$(nproc)" --target "${benches[@]}"

export QT_QPA_PLATFORM=offscreen
for bench in "${benches[@]}"; do
  echo "== $bench =="
  # shellcheck disable=SC2086
  dbus-run-session -- "build-bench/bench/$bench" ${BENCH_OPTIONS:-}
done
