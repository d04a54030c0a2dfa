#!/bin/sh
# The real brevant on an X server of its own, as the desktop shows it: the
# window titles while a comparison runs and after it. The progress window
# puts its message lines into the application's title; the main window,
# made while it was open (for the message box of a pair that differs only
# in comments), must show "Brevant" again once it closes.
#   on-xvfb.sh brevant_window_test.sh BREVANT EXAMPLES
set -eu
brevant=$1
examples=$2
work=$(mktemp -d /tmp/brevant-window-XXXXXX)
. "$(dirname "$0")/x11.sh"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  [ -n "$pid" ] && windows_of "$pid" >&2
  exit 1
}

export XDG_CONFIG_HOME="$work/config"
unset QUARNEL_REGISTRY
cp "$examples/Inventory.pas" "$work/new.pas"
sed 's/^end\.$/{ a comment } end./' "$work/new.pas" >"$work/old.pas"
cmp -s "$work/new.pas" "$work/old.pas" && fail "the old file has no comment added"

"$brevant" "$work/new.pas" "$work/old.pas" >"$work/brevant.log" 2>&1 &
pid=$!
wait_for_window "$pid" "^DIALOG Information" || fail "no message that the files are equivalent"
box=$(window_id "$pid" "^Information") || fail "the message box has no window"
xdotool key --window "$box" Return 2>/dev/null || true
wait_for_window "$pid" '^NORMAL Brevant$' || fail "the main window is not shown with the title \"Brevant\""
