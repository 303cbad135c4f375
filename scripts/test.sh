#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build
# first, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzers, and last the Windows build with its
# tests under wine. Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${TEST_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== Build and test =="
# Named explicitly: scripts/run.sh may have switched them off in this tree.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAVISTREL_BUILD_TESTS=ON -DAVISTREL_BUILD_BENCH=ON
cmake --build build -j "$jobs"
dbus-run-session -- ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Build the Debian package and check it =="
bash scripts/package.sh build
bash package/check_package.sh build/avistrel_*.deb

echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAVISTREL_SANITIZE=ON -DAVISTREL_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
dbus-run-session -- ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== Fuzz every parser for a short while (libFuzzer, clang, both sanitizers) =="
# Each target runs for AVISTREL_FUZZ_SECONDS on its seed corpus; a crash,
# sanitizer report, leak, hang or broken property fails the run and leaves
# the input in build-fuzz/fuzz/artifacts/.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DAVISTREL_FUZZ=ON -DAVISTREL_FUZZ_SECONDS=20 \
  -DAVISTREL_BUILD_TESTS=OFF -DAVISTREL_BUILD_BENCH=OFF -DAVISTREL_BUILD_UI=OFF
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"

echo "== Windows build and tests under wine =="
bash scripts/test-windows.sh
