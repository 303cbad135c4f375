#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build
# first, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzers, and last the Windows build with its
# tests under wine. Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# Each stage's wall time, printed at the end of the run (also when a stage
# fails), so a slow stage shows at a glance.
stage_names=() stage_seconds=() stage_name=install stage_start=$SECONDS
stage() {
  stage_names+=("$stage_name") stage_seconds+=($((SECONDS - stage_start)))
  stage_name=$1 stage_start=$SECONDS
}
stage_report() {
  local status=$? i
  stage ""
  echo "== Stage times =="
  for i in "${!stage_names[@]}"; do
    printf '%-22s %4d min %02d s\n' "${stage_names[$i]}" $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60))
  done
  printf '%-22s %4d min %02d s\n' total $((SECONDS / 60)) $((SECONDS % 60))
  return $status
}
trap stage_report EXIT

ensure_packages "${TEST_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# What makes the builds fast, each lever measured on a cold 2-core machine
# (the README's "Running the tests" has the figures):
# - precompiled headers for Qt, GoogleTest and the standard library, made
#   once per kind of target (cmake/precompiled_headers.cmake);
# - mold as the linker, where installed (the top CMakeLists.txt);
# - line tables instead of full debug information: a failing test's
#   backtrace needs no more, and full information was a quarter of each
#   compile;
# - under the sanitizers, -O1 for the program's code and no optimisation for
#   the tests' own files (tests/CMakeLists.txt): each halves those compiles;
# - each tree builds only what its stage uses: no benchmarks (they run in
#   scripts/bench.sh), no README pictures, in the fuzz tree the fuzz targets
#   alone;
# - ctest starts the longest tests first (their COST in tests/CMakeLists.txt),
#   so that the others run beside them instead of after them.
stage "build"
echo "== Build and test =="
# Tests named explicitly: scripts/run.sh may have switched them off in this
# tree.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DAVISTREL_BUILD_TESTS=ON -DAVISTREL_BUILD_BENCH=OFF
cmake --build build -j "$jobs"
stage "tests"
dbus-run-session -- ctest --test-dir build --output-on-failure -j "$jobs"

stage "package"
echo "== Build the Debian package and check it =="
bash scripts/package.sh build
bash package/check_package.sh build/avistrel_*.deb

stage "sanitizer build"
echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer =="
# -O1 is the level the sanitizers are made for: reports keep their frames.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DAVISTREL_SANITIZE=ON -DAVISTREL_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
stage "sanitizer tests"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
dbus-run-session -- ctest --test-dir build-asan --output-on-failure -j "$jobs"

stage "fuzz build"
echo "== Fuzz every parser for a short while (libFuzzer, clang, both sanitizers) =="
# Each target runs for AVISTREL_FUZZ_SECONDS on its seed corpus; a crash,
# sanitizer report, leak, hang or broken property fails the run and leaves
# the input in build-fuzz/fuzz/artifacts/.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DAVISTREL_FUZZ=ON -DAVISTREL_FUZZ_SECONDS=20 \
  -DAVISTREL_BUILD_TESTS=OFF -DAVISTREL_BUILD_BENCH=OFF -DAVISTREL_BUILD_UI=OFF
cmake --build build-fuzz -j "$jobs" --target avistrel_fuzzers
stage "fuzz"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"

stage "Windows build"
echo "== Windows build and tests under wine =="
AVISTREL_JOBS=$jobs bash scripts/build-windows.sh
stage "Windows tests"
bash scripts/test-windows.sh
