#!/usr/bin/env bash
# The Windows stage: cross-builds the Windows tree with its tests and runs
# them under wine in one fresh prefix (the core's tests, the Win32 seams',
# the DDE scenarios), then the settings file's round trip against the Linux
# build in build/. The wineserver is stopped on every way out.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${WINDOWS_PACKAGES[@]}" wine wine64

jobs=${AVISTREL_JOBS:-$(nproc)}
start=$SECONDS

AVISTREL_JOBS=$jobs bash scripts/build-windows.sh
echo "Windows build: $((SECONDS - start)) s"

source tests/win32/wine_env.sh
# Named before anything starts, so that the stop never reaches another prefix.
export WINEPREFIX
WINEPREFIX=$(realpath -m build-windows/wineprefix)
trap wine_end EXIT
wine_prefix_init "$WINEPREFIX"
export AVISTREL_WINEPREFIX=$WINEPREFIX
echo "Wine prefix ready: $((SECONDS - start)) s"

# The native helpers come from the normal build tree: the Linux side of the
# settings round trip, and the fake service the Windows program polls.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DAVISTREL_BUILD_TESTS=ON -DAVISTREL_BUILD_BENCH=OFF
fi
cmake --build build -j "$jobs" --target avistrel_settings_roundtrip_native avistrel_fake_opensky_host

ctest --test-dir build-windows --output-on-failure -j "$jobs"
echo "Tests under wine: $((SECONDS - start)) s"

bash tests/win32/settings_roundtrip.sh build-windows/bin/avistrel_settings_roundtrip.exe \
  build/tests/avistrel_settings_roundtrip_native
echo "Windows stage: $((SECONDS - start)) s"
