#!/usr/bin/env bash
# Installs what is missing, builds the program in a tree of its own and
# makes the Debian package avistrel_<version>_<arch>.deb at the top of this
# repository, for `apt install ./avistrel_<version>_<arch>.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

# The program alone, without the tests and their libraries, in a tree of its
# own; or a tree given as the argument (the test command hands in its build
# tree: the package's install rules hold the program only, so it is the same
# package without a second build).
tree=${1:-build-package}
if [ $# -eq 0 ]; then
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DAVISTREL_BUILD_TESTS=OFF -DAVISTREL_BUILD_BENCH=OFF -DAVISTREL_BUILD_UI=ON
fi
cmake --build "$tree" -j "$(nproc)"
rm -f "$tree"/avistrel_*.deb
(cd "$tree" && cpack -G DEB)
deb=$(ls "$tree"/avistrel_*.deb)
cp "$deb" .
echo "Package: $PWD/$(basename "$deb")"
