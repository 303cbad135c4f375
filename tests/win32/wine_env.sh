# Sourced by the scripts that run Windows executables under wine.
#
#   wine_prefix_init <folder>   a fresh prefix there, null graphics driver
#   wine_run <seconds> <exe> [args...]
#   wine_end                    stops the prefix's wineserver
#
# Every wine call is bounded, and one prefix serves every program of a run,
# so that DDE server and client share one wineserver.

wine_prefix_init() {
  export WINEPREFIX
  WINEPREFIX=$(realpath -m "$1")
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  unset DISPLAY WAYLAND_DISPLAY
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  timeout 180 wineboot -i >/dev/null 2>&1 || { echo "wineboot failed in $WINEPREFIX" >&2; return 1; }
  # No display: the null driver lets windows exist without one.
  timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 ||
    { echo "wine reg add failed" >&2; return 1; }
  timeout 60 wineserver -w
}

wine_run() {
  local seconds=$1
  shift
  timeout -k 5 "$seconds" wine "$@"
}

wine_end() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
}
