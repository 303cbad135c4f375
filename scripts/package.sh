#!/usr/bin/env bash
# Installs what is missing, builds the program in a tree of its own and
# makes the Debian package avistrel_<version>_<arch>.deb at the top of this
# repository, for `apt install ./avistrel_<version>_<arch>.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

# The program alone, without the tests and their libraries.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAVISTREL_BUILD_TESTS=OFF -DAVISTREL_BUILD_BENCH=OFF -DAVISTREL_BUILD_UI=ON
cmake --build build-package -j "$(nproc)"
rm -f build-package/avistrel_*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/avistrel_*.deb)
cp "$deb" .
echo "Package: $PWD/$(basename "$deb")"
