# Shell helpers for tests that run the real brevant on an X server of their
# own (tests/tools/on-xvfb.sh runs them there), sourced: brevant's windows as
# the desktop sees them.

# windows_of PID: one line per shown window of the process, its type
# (NORMAL, DIALOG) and its title: "NORMAL Brevant".
windows_of() {
  for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    type=$(xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null | sed -n 's/^[^=]*= _NET_WM_WINDOW_TYPE_\([A-Z]*\).*/\1/p')
    echo "${type:-NONE} $(xdotool getwindowname "$window" 2>/dev/null)"
  done
}

# wait_for_window PID PATTERN: waits up to 60 s for a window of the process
# whose line (windows_of) matches the grep PATTERN; false when none came. The
# sanitizer build on a busy machine can take over 20 s to show its window.
wait_for_window() {
  tries=0
  until windows_of "$1" | grep -q "$2"; do
    tries=$((tries + 1))
    [ $tries -le 600 ] || return 1
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
}

# window_id PID PATTERN: the id of the first window of the process whose
# title matches PATTERN.
window_id() {
  for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    if xdotool getwindowname "$window" 2>/dev/null | grep -q "$2"; then
      echo "$window"
      return 0
    fi
  done
  return 1
}
