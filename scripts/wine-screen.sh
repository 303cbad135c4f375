# Sourced by the picture scripts: a virtual X screen of its own and a fresh
# wine prefix on it, both ended when the script exits.
#   wine_screen_start <prefix> <work folder> <width>x<height>
# Sets DISPLAY and the wine variables; the screen is kept as an XWD file,
# $work/Xvfb_screen0, which is all a capture needs.
wine_screen_display=
wine_screen_xvfb=

wine_screen_finish() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  [ -n "$wine_screen_xvfb" ] && kill "$wine_screen_xvfb" 2>/dev/null || true
  rm -rf "$wine_screen_work"
}

wine_screen_start() {
  export WINEPREFIX=$1
  wine_screen_work=$2
  trap wine_screen_finish EXIT
  # A display number nobody holds.
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then wine_screen_display=:$n; break; fi
  done
  [ -n "$wine_screen_display" ] || { echo "no free X display number" >&2; exit 1; }
  Xvfb "$wine_screen_display" -screen 0 "$3x24" -fbdir "$wine_screen_work" -nolisten tcp >/dev/null 2>&1 &
  wine_screen_xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${wine_screen_display#:}" ] && break; sleep 0.1; done

  export DISPLAY=$wine_screen_display WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  timeout 180 wineboot -i >/dev/null 2>&1
  # No window manager runs here: wine draws the frames and captions itself.
  timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  timeout 60 wineserver -w
}
