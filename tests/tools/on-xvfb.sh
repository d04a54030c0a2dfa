#!/bin/sh
# Runs a test program on an X server of its own (Xvfb, display chosen by the
# server) through Qt's xcb platform, as on a plain X11 desktop such as
# openbox: no desktop environment named, so Qt takes its generic theme and
# the X11 key scheme, where the offscreen platform takes Windows' keys.
# Usage: on-xvfb.sh program [arguments...]
set -eu
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/deps.sh installs xvfb)" >&2; exit 1; }
dir=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" >"$dir/log" 2>&1 &
xvfb=$!
tries=0
until [ -s "$dir/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.05
done
# Without a session bus, D-Bus would start one through the X server (and
# leave it running); the tests need none.
: "${DBUS_SESSION_BUS_ADDRESS:=disabled:}"
export DBUS_SESSION_BUS_ADDRESS
status=0
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
  -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY DISPLAY=":$(cat "$dir/display")" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
