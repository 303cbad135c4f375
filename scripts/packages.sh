# Debian packages the build and the tests need; sourced by the other scripts.
BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config mold
  qt6-base-dev libgl-dev rapidjson-dev qtkeychain-qt6-dev libsecret-1-0
  curl dbus fonts-dejavu-core
)
# Making the .deb (scripts/package.sh) and checking it.
PACKAGE_PACKAGES=(
  dpkg-dev fakeroot file lintian appstream desktop-file-utils
)
# The Windows program, cross-built with mingw-w64 (scripts/build-windows.sh);
# googletest's sources for its tests.
WINDOWS_PACKAGES=(
  cmake ninja-build g++-mingw-w64-x86-64 googletest rapidjson-dev
)
TEST_PACKAGES=(
  "${BUILD_PACKAGES[@]}"
  "${PACKAGE_PACKAGES[@]}"
  "${WINDOWS_PACKAGES[@]}"
  wine wine64
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # simdjson: the poll answer tests' independent reader, not the program's.
  libsimdjson-dev
  # GeographicLib: the path geometry tests' reference geodesics, not the program's.
  libgeographiclib-dev
  libglib2.0-bin libhamlib-utils
  gnome-keyring gcr
  xvfb xauth
  clang-14 libclang-rt-14-dev
)

# Installs whatever of the given packages is missing (needs root or sudo).
ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
