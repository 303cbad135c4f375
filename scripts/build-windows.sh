#!/usr/bin/env bash
# Cross-builds the Windows program with mingw-w64 into build-windows/, with
# its tests unless --no-tests is given. Every .exe is statically linked and
# lands in build-windows/bin/, Avistrel.exe among them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

tests=ON
case "${1:-}" in
  --no-tests) tests=OFF ;;
  "") ;;
  *) echo "usage: $0 [--no-tests]" >&2; exit 2 ;;
esac

ensure_packages "${WINDOWS_PACKAGES[@]}"
# -O2 as in the Linux build: g++ 12 at -O3 warns falsely about string
# concatenation (-Wrestrict, GCC bug 105651).
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DAVISTREL_BUILD_TESTS="$tests"
cmake --build build-windows -j "${AVISTREL_JOBS:-$(nproc)}"

program=$PWD/build-windows/bin/Avistrel.exe
# Asked of the build, not of bin/: a file there may be left from another tree.
# The list is read whole first: grep -q leaving early would break the pipe
# and, under pipefail, read as no target.
targets=$(cmake --build build-windows --target help)
if grep -q '^Avistrel:' <<<"$targets"; then
  echo "Avistrel.exe: $program"
else
  echo "Built the Windows tree; it has no Avistrel.exe target yet." >&2
fi
