#!/bin/bash
# The merge window's time and memory per line on inputs of many short lines,
# run by hand: a pair of files of 10,000,000 empty lines (one of them with
# one line more), a pair of files of 16,000,000 CRs (16 MB, one line each),
# and workspaces of 10,000,000 paragraphs: plain text ("x" and LF, 20 MB)
# and RTF ("\par" and LF, 50 MB). Each is timed by
# build/bench/merge_window_bench (pairs through the main window's panes and
# its merge command, workspaces opened in a merge window) up to the loaded
# window, with the peak memory (VmHWM) and the bytes of it per line.
#
# Usage: bench/merge-window-memory.sh [BUILD_DIR [BEFORE_BUILD_DIR]]
#   BUILD_DIR          the build measured (default: build)
#   BEFORE_BUILD_DIR   another build (an older one) measured beside it, input
#                      by input, so that a busy moment falls on both alike
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
before=${2:-}
cmake --build "$build" --target merge_window_bench >/dev/null
if [ -n "$before" ]; then
  [ -x "$before/bench/merge_window_bench" ] || cmake --build "$before" --target merge_window_bench >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 QUARNEL_REGISTRY="$work/registry.reg"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

python3 - "$work" <<'PYTHON'
import sys
work = sys.argv[1]
n = 10_000_000
with open(f'{work}/empty-old.pas', 'wb') as f: f.write(b'\n' * n)
with open(f'{work}/empty-new.pas', 'wb') as f: f.write(b'\n' * (n + 1))
with open(f'{work}/crs-old.pas', 'wb') as f: f.write(b'\r' * 16_000_000)
with open(f'{work}/crs-new.pas', 'wb') as f: f.write(b'\r' * 16_000_001)
with open(f'{work}/paragraphs.pas', 'wb') as f: f.write(b'x\n' * n)
with open(f'{work}/paragraphs.rtf', 'wb') as f: f.write(b'{\\rtf1\\ansi\n' + b'\\par\n' * n + b'}\n')
PYTHON

# Runs one input on one build; prints milliseconds, peak KiB and lines.
measure() {
  local program=$1/bench/merge_window_bench out
  shift
  out=$("$program" "$@" 2>/dev/null) || { echo "failed"; return; }
  awk '$1 == "merge_ms" { ms = $2 } $1 == "merge_peak_kb" { kb = $2 } $1 == "merge_lines" { n = $2 }
       END { printf "%.1f s, %d MiB, %d lines, %d bytes a line", ms / 1000, kb / 1024, n, kb * 1024 / n }' <<<"$out"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for input in "pair $work/empty-old.pas $work/empty-new.pas|10,000,000 empty lines" \
             "pair $work/crs-old.pas $work/crs-new.pas|16 MB of CRs" \
             "workspace $work/paragraphs.pas|plain workspace of 10,000,000 lines" \
             "workspace $work/paragraphs.rtf|RTF workspace of 10,000,000 paragraphs"; do
  args=${input%%|*}
  name=${input#*|}
  # shellcheck disable=SC2086
  echo "$name: $(measure "$build" $args)"
  # shellcheck disable=SC2086
  [ -n "$before" ] && echo "  before ($before): $(measure "$before" $args)"
done
