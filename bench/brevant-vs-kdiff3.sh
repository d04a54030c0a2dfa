#!/bin/bash
# Brevant beside KDiff3 on big units, run by hand on a quiet machine.
#
# Makes pairs of units from the Free Pascal sources (bench/unit-pairs.pl)
# of about 17,000, 106,000, 300,000 and 1,000,000 lines: the old unit is
# the implementation sections of the sources' units under one unit header,
# each a complete list of declarations that parses without a note; the new
# one has a statement added to the body of one routine in about every
# hundred. At 300,000 lines the new unit also comes in these shapes, with
# the same edits:
#   dense10  one line in ten also changed (a comment added at its end)
#   dense2   one line in two also changed
#   all      every line changed
#   moved    a tenth of the lines (whole sections) moved to the end
#   long     a line of 1 MiB (a long expression) in an edited routine
# Each pair is checked before it is timed: quarnel reports exactly the
# edited routines as changed, with no parse note, and Brevant's tree holds
# a changed node for each and shows no note.
#
# On its own X server (Xvfb), for each pair, it prints:
#   - Brevant, measured inside (bench/BrevantStartBench.cpp): the first
#     window painted, the filled tree and its peak memory (VmHWM), the merge
#     window loaded and the peak memory then, and, for the long line, Home,
#     End and selecting on it in the Diff View, a source pane and the merge
#     window;
#   - Brevant and KDiff3 side by side, measured from outside the same way:
#     from the start to the first window mapped and to the moment the
#     program stops using the processor (its comparison shown), and the
#     peak memory then; KDiff3 also with its merge output open (-m).
# Each outside figure is the best of ROUNDS runs (3 unless set), the two
# programs taking turns so that a busy moment falls on both alike. At the
# end, a table of the figures in the README's form.
#
# Usage: bench/brevant-vs-kdiff3.sh [SOURCE-FOLDER]
#   BREVANT_BUILD=folder   use that build (default: build-bench, made here
#                          with the flags of scripts/bench-folders.sh)
#   SIZES="17000 106000"   line counts to make pairs of
#   SHAPES="dense10 long"  the shapes of change to time at SHAPE_SIZE lines
#   SHAPE_SIZE=300000      (an empty SHAPES times none)
#   BREVANT_BEFORE=program another brevant (an older build) measured from
#                          outside beside them
#   BREVANT_START_BEFORE=program  another brevant_start_bench measured
#                          inside beside it, for at most BEFORE_TIMEOUT
#                          seconds a pair (120 unless set)
#   KDIFF3_LIMIT=seconds   stop each KDiff3 run after that long (none unless
#                          set; it takes minutes where every line differs);
#                          such a run shows as "over N s"
# Needs xvfb, xdotool and kdiff3 (apt-get install xvfb xdotool kdiff3).
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=${1:-/usr/share/fpcsrc/3.2.2}
sizes=${SIZES:-17000 106000 300000 1000000}
shapes=${SHAPES-dense10 dense2 all moved long}
shape_size=${SHAPE_SIZE:-300000}
rounds=${ROUNDS:-3}
[ -d "$source_root" ] || { echo "no Pascal sources in $source_root (apt-get install fpc-source-3.2.2)"; exit 1; }
for tool in Xvfb xdotool kdiff3 perl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install xvfb xdotool kdiff3)"; exit 1; }
done
build=${BREVANT_BUILD:-build-bench}
if [ -z "${BREVANT_BUILD:-}" ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON >/dev/null
  cmake --build build-bench --target brevant brevant_start_bench quarnel >/dev/null
fi
brevant=$build/app/brevant
inside=$build/bench/brevant_start_bench
quarnel=$build/console/quarnel

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Stops with a message when the pair NEW OLD is not what it should be:
# quarnel reports the routines listed in EDITED as changed and nothing
# else, without a parse note; the inside figures in INSIDE count as many
# changed nodes in Brevant's tree and no note.
check_pair() {
  local new=$1 old=$2 edited=$3 figures=$4 report want got
  report=$("$quarnel" "$new" "$old" 2>"$work/notes")
  [ -s "$work/notes" ] && { echo "$new: quarnel notes $(head -1 "$work/notes")"; exit 1; }
  want=$({ echo ">>> Procedure/Function"; sed 's/.*/* & - change implementation/' "$edited"; } | LC_ALL=C sort -f)
  got=$(printf '%s\n' "$report" | tail -n +5 | LC_ALL=C sort -f)
  [ "$got" = "$want" ] || { echo "$new: quarnel reports other changes than the edits"; diff <(echo "$want") <(echo "$got") | head; exit 1; }
  [ "$(figure tree_changed "$figures")" = "$(wc -l <"$edited")" ] ||
    { echo "$new: Brevant's tree has $(figure tree_changed "$figures") changed nodes, not $(wc -l <"$edited")"; exit 1; }
  [ "$(figure parse_notes "$figures")" = 0 ] || { echo "$new: Brevant shows parse notes"; exit 1; }
}

# Runs a program until it has shown a window and then used no processor
# time for a second; prints the milliseconds to its first mapped window,
# to the last moment it worked, and its peak memory in KiB. A program that
# ends before it shows a window (KDiff3 now and then) gives no figures; one
# still working after LIMIT seconds (when set) is stopped and gives -1 for
# both times.
outside() {
  local limit=${LIMIT:-} start pid ticks last=-1 changed mapped=0 now stat over=0
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  changed=$start
  while kill -0 "$pid" 2>/dev/null; do
    now=$(date +%s%N)
    read -r -a stat <"/proc/$pid/stat" || break
    ticks=$((stat[13] + stat[14]))
    if [ "$ticks" != "$last" ]; then last=$ticks; changed=$now; fi
    if [ "$mapped" = 0 ] && xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then mapped=$now; fi
    [ "$mapped" != 0 ] && [ $((now - changed)) -gt 1000000000 ] && break
    [ -n "$limit" ] && [ $((now - start)) -gt $((limit * 1000000000)) ] && { over=1; break; }
    sleep 0.02
  done
  local peak
  peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ "$over" = 1 ]; then echo "-1 -1 $peak"; return; fi
  if [ "$mapped" = 0 ]; then echo "  ($1 ended before it showed a window)" >&2; return; fi
  echo "$(((mapped - start) / 1000000)) $(((changed - start) / 1000000)) $peak"
}

# The smallest of each column over several result lines ("?" without any).
best() {
  awk '{ for (i = 1; i <= NF; i++) if (NR == 1 || $i < m[i]) m[i] = $i }
       END { if (NR == 0) print "? ? ?"; else { for (i = 1; i <= NF; i++) printf "%s ", m[i]; print "" } }'
}

figure() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }
seconds() {
  awk -v ms="$1" -v limit="${KDIFF3_LIMIT:-}" \
    'BEGIN { if (ms == "?") print "?"; else if (ms < 0) printf "over %s s", limit; else printf "%.2f s", ms / 1000 }'
}
mib() { awk -v kb="$1" 'BEGIN { if (kb == "?") print "?"; else printf "%.0f MiB", kb / 1024 }'; }

Xvfb -displayfd 3 -screen 0 1600x1000x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
# Settings of their own, and no font or locale of the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
export QUARNEL_REGISTRY="$work/registry.reg" LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Times the pair NEW OLD, named NAME, with the routines of EDITED changed;
# LONG_LINE, when given, is the line of 1 MiB in NEW.
measure() {
  local name=$1 new=$2 old=$3 edited=$4 long_line=${5:-} out="$work/$1"
  mkdir -p "$out"
  "$inside" "$new" "$old" ${long_line:+"$long_line"} >"$out/inside" 2>/dev/null
  check_pair "$new" "$old" "$edited" "$out/inside"
  : >"$out/brevant"; : >"$out/before"; : >"$out/kdiff3"; : >"$out/kdiff3-merge"
  for _ in $(seq "$rounds"); do
    outside "$brevant" "$new" "$old" >>"$out/brevant"
    [ -n "${BREVANT_BEFORE:-}" ] && outside "$BREVANT_BEFORE" "$new" "$old" >>"$out/before"
    LIMIT=${KDIFF3_LIMIT:-} outside kdiff3 "$old" "$new" >>"$out/kdiff3"
    LIMIT=${KDIFF3_LIMIT:-} outside kdiff3 -m "$old" "$new" -o "$work/merged.pas" >>"$out/kdiff3-merge"
  done
  read -r b_map b_idle b_peak < <(best <"$out/brevant")
  read -r k_map k_idle k_peak < <(best <"$out/kdiff3")
  read -r m_map m_idle m_peak < <(best <"$out/kdiff3-merge")
  echo "== $name: $(wc -l <"$old") lines (old), $(wc -l <"$new") (new), $(wc -l <"$edited") routines edited"
  echo "  brevant inside: first window $(figure first_window_ms "$out/inside"), filled tree $(figure tree_ms "$out/inside")," \
    "peak $(figure tree_peak_kb "$out/inside"); merge window loaded in $(figure merge_ms "$out/inside")," \
    "peak $(figure merge_peak_kb "$out/inside")"
  if [ -n "$long_line" ]; then
    for where in diffview pane merge; do
      echo "  1 MiB line, $where: to the line $(figure "to_line_${where}_ms" "$out/inside"), End $(figure "end_${where}_ms" "$out/inside")," \
        "Home $(figure "home_${where}_ms" "$out/inside"), Shift+End $(figure "select_${where}_ms" "$out/inside")"
    done
  fi
  echo "  outside, best of $rounds: brevant window $b_map, idle $b_idle, peak $b_peak;" \
    "kdiff3 window $k_map, idle $k_idle, peak $k_peak; kdiff3 -m window $m_map, idle $m_idle, peak $m_peak"
  if [ -n "${BREVANT_START_BEFORE:-}" ]; then
    if timeout "${BEFORE_TIMEOUT:-120}" "$BREVANT_START_BEFORE" "$new" "$old" >"$out/inside-before" 2>/dev/null; then
      echo "  $BREVANT_START_BEFORE inside: filled tree $(figure tree_ms "$out/inside-before")," \
        "merge window loaded in $(figure merge_ms "$out/inside-before"), peak $(figure merge_peak_kb "$out/inside-before")"
    else
      echo "  $BREVANT_START_BEFORE inside: not done in ${BEFORE_TIMEOUT:-120} s"
    fi
  fi
  if [ -n "${BREVANT_BEFORE:-}" ]; then
    read -r o_map o_idle o_peak < <(best <"$out/before")
    echo "  outside, best of $rounds: $BREVANT_BEFORE window $o_map, idle $o_idle, peak $o_peak"
  fi
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$name" \
    "$(seconds "$(figure tree_ms "$out/inside")")" "$(mib "$(figure tree_peak_kb "$out/inside")")" \
    "$(seconds "$(figure merge_ms "$out/inside")")" "$(mib "$(figure merge_peak_kb "$out/inside")")" \
    "$(seconds "$b_idle")" "$(seconds "$k_idle")" "$(mib "$k_peak")" "$(seconds "$m_idle")" "$(mib "$m_peak")" \
    >>"$work/table"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in $sizes; do
  pair="$work/pair-$size"
  if [ "$size" = "$shape_size" ] && [ -n "$shapes" ]; then
    perl bench/unit-pairs.pl "$source_root" "$size" "$pair" "$quarnel" shapes
  else
    perl bench/unit-pairs.pl "$source_root" "$size" "$pair" "$quarnel"
  fi
  lines=$(wc -l <"$pair/old.pas")
  measure "$lines lines" "$pair/new.pas" "$pair/old.pas" "$pair/edited"
  [ "$size" = "$shape_size" ] || continue
  for shape in $shapes; do
    if [ "$shape" = long ]; then
      measure "$lines lines, $shape" "$pair/long.pas" "$pair/old.pas" "$pair/edited" "$(cat "$pair/long-line")"
    else
      measure "$lines lines, $shape" "$pair/$shape.pas" "$pair/old.pas" "$pair/edited"
    fi
  done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| pair | Brevant: tree | its peak | Brevant: merge window | its peak | Brevant: idle (outside) | KDiff3: idle | its peak | KDiff3 -m: idle | its peak |"
echo "|---|---|---|---|---|---|---|---|---|---|"
cat "$work/table"
