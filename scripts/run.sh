#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it from the
# current directory (where it keeps Avistrel.ini).
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

# The program alone: the test libraries need not be installed for it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAVISTREL_BUILD_TESTS=OFF -DAVISTREL_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)" --target Avistrel

program=$PWD/build/ui/Avistrel
cd "$here"
exec "$program"
