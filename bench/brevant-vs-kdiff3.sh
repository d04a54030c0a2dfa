#!/bin/bash
# Brevant beside KDiff3 on big units, run by hand on a quiet machine.
#
# Makes three pairs of units from the Free Pascal sources, of about 17,000,
# 106,000 and 300,000 lines: the old unit is the implementation sections of
# the sources' units, in path order, under one unit header; the new one has
# a statement added to every hundredth routine body; a third version adds
# one line of 1 MiB (a long expression) to the body nearest the middle.
# The pairs depend only on the sources, so every run compares the same.
#
# On its own X server (Xvfb), for each pair, it prints:
#   - Brevant, measured inside (bench/BrevantStartBench.cpp): the first
#     window painted, the filled tree and its peak memory (VmHWM), the merge
#     window loaded and the peak memory then, and Home, End and selecting
#     on the 1 MiB line in the Diff View, a source pane and the merge window;
#   - Brevant and KDiff3 side by side, measured from outside the same way:
#     from the start to the first window mapped and to the moment the
#     program stops using the processor (its comparison shown), and the
#     peak memory then; KDiff3 also with its merge output open (-m).
# Each outside figure is the best of ROUNDS runs (3 unless set), the two
# programs taking turns so that a busy moment falls on both alike.
#
# Usage: bench/brevant-vs-kdiff3.sh [SOURCE-FOLDER]
#   BREVANT_BUILD=folder   use that build (default: build-bench, made here
#                          with the flags of scripts/bench-folders.sh)
#   SIZES="17000 106000"   line counts to make pairs of
#   BREVANT_BEFORE=program another brevant (an older build) measured from
#                          outside beside them
# Needs xvfb, xdotool and kdiff3 (apt-get install xvfb xdotool kdiff3).
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=${1:-/usr/share/fpcsrc/3.2.2}
sizes=${SIZES:-17000 106000 300000}
rounds=${ROUNDS:-3}
[ -d "$source_root" ] || { echo "no Pascal sources in $source_root (apt-get install fpc-source-3.2.2)"; exit 1; }
for tool in Xvfb xdotool kdiff3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install xvfb xdotool kdiff3)"; exit 1; }
done
build=${BREVANT_BUILD:-build-bench}
if [ -z "${BREVANT_BUILD:-}" ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON >/dev/null
  cmake --build build-bench --target brevant brevant_start_bench >/dev/null
fi
brevant=$build/app/brevant
inside=$build/bench/brevant_start_bench

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The pairs: SIZE/old.pas, SIZE/new.pas, SIZE/long.pas and SIZE/line (the
# long line's number in long.pas).
make_pair() {
  mkdir -p "$work/$1"
  perl -MFile::Find -e '
    my ($root, $target, $out) = @ARGV;
    my @files;
    find({ no_chdir => 1, wanted => sub { push @files, $_ if -f && /\.(pas|pp)$/ } }, $root);
    my @body;
    for my $file (sort @files) {
      last if @body >= $target * 0.99;
      open my $in, "<:raw", $file or die "$file: $!"; my @lines = <$in>; close $in;
      s/\r?\n?$/\n/ for @lines;
      my ($impl) = grep { $lines[$_] =~ /^\s*implementation\b/i } 0 .. $#lines;
      next unless defined $impl;
      my $i = $impl + 1;
      $i++ while $i <= $#lines && $lines[$i] =~ /^\s*$/;
      if ($i <= $#lines && $lines[$i] =~ /^\s*uses\b/i) { $i++ until $i > $#lines || $lines[$i] =~ /;/; $i++; }
      my ($end) = grep { $lines[$_] =~ /^\s*(initialization|finalization|end\.)/i } $i .. $#lines;
      next unless defined $end;
      next if @body + $end - $i + 1 > $target * 1.01;
      push @body, "{ from $file }\n", @lines[$i .. $end - 1];
    }
    my @old = ("unit Bench;\n", "\n", "interface\n", "\n", "implementation\n", "\n", @body, "\n", "end.\n");
    my (@new, @begins); my $k = 0;
    for my $line (@old) {
      push @new, $line;
      next unless $line =~ /^\s*begin\s*$/i;
      push @begins, scalar @new;
      push @new, "  BenchEdited := BenchEdited + 1;\n" if ++$k % 100 == 50;
    }
    my $write = sub { open my $o, ">:raw", "$out/$_[0]" or die; print $o @{$_[1]}; close $o };
    $write->("old.pas", \@old);
    $write->("new.pas", \@new);
    my $at = $begins[int(@begins / 2)];
    my ($long, $n) = ("  BenchLong := BenchLong", 0);
    $long .= " + " . ($n++ % 1000) while length($long) < 1 << 20;
    splice @new, $at, 0, "$long;\n";
    $write->("long.pas", \@new);
    open my $o, ">", "$out/line" or die; print $o $at + 1, "\n"; close $o;
  ' "$source_root" "$1" "$work/$1"
}

# Runs a program until it has shown a window and then used no processor
# time for a second; prints the milliseconds to its first mapped window,
# to the last moment it worked, and its peak memory in KiB.
outside() {
  local start pid ticks last=-1 changed mapped=0 now stat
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
    sleep 0.02
  done
  local peak
  peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$(((mapped - start) / 1000000)) $(((changed - start) / 1000000)) $peak"
}

# The smallest of each column over several result lines.
best() { awk '{ for (i = 1; i <= NF; i++) if (NR == 1 || $i < m[i]) m[i] = $i } END { for (i = 1; i <= NF; i++) printf "%s ", m[i]; print "" }'; }

Xvfb -displayfd 3 -screen 0 1600x1000x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
# Settings of their own, and no font or locale of the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
export QUARNEL_REGISTRY="$work/registry.reg" LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

figure() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }
printf '%-8s %s\n' "lines" "figures (ms; KiB for peaks)"
for size in $sizes; do
  make_pair "$size"
  pair="$work/$size"
  lines=$(wc -l <"$pair/old.pas")
  "$inside" "$pair/new.pas" "$pair/old.pas" >"$pair/inside" 2>/dev/null
  "$inside" "$pair/long.pas" "$pair/old.pas" "$(cat "$pair/line")" >"$pair/long" 2>/dev/null
  : >"$pair/brevant"; : >"$pair/before"; : >"$pair/kdiff3"; : >"$pair/kdiff3-merge"
  for _ in $(seq "$rounds"); do
    outside "$brevant" "$pair/new.pas" "$pair/old.pas" >>"$pair/brevant"
    [ -n "${BREVANT_BEFORE:-}" ] && outside "$BREVANT_BEFORE" "$pair/new.pas" "$pair/old.pas" >>"$pair/before"
    outside kdiff3 "$pair/old.pas" "$pair/new.pas" >>"$pair/kdiff3"
    outside kdiff3 -m "$pair/old.pas" "$pair/new.pas" -o "$work/merged.pas" >>"$pair/kdiff3-merge"
  done
  read -r b_map b_idle b_peak < <(best <"$pair/brevant")
  read -r k_map k_idle k_peak < <(best <"$pair/kdiff3")
  read -r m_map m_idle m_peak < <(best <"$pair/kdiff3-merge")
  echo "== $lines lines (old), $(wc -l <"$pair/new.pas") (new)"
  echo "  brevant inside: first window $(figure first_window_ms "$pair/inside"), filled tree $(figure tree_ms "$pair/inside")," \
    "peak $(figure tree_peak_kb "$pair/inside"); merge window loaded in $(figure merge_ms "$pair/inside")," \
    "peak $(figure merge_peak_kb "$pair/inside")"
  for where in diffview pane merge; do
    echo "  1 MiB line, $where: to the line $(figure "to_line_${where}_ms" "$pair/long"), End $(figure "end_${where}_ms" "$pair/long")," \
      "Home $(figure "home_${where}_ms" "$pair/long"), Shift+End $(figure "select_${where}_ms" "$pair/long")"
  done
  echo "  outside, best of $rounds: brevant window $b_map, idle $b_idle, peak $b_peak;" \
    "kdiff3 window $k_map, idle $k_idle, peak $k_peak; kdiff3 -m window $m_map, idle $m_idle, peak $m_peak"
  if [ -n "${BREVANT_BEFORE:-}" ]; then
    read -r o_map o_idle o_peak < <(best <"$pair/before")
    echo "  outside, best of $rounds: $BREVANT_BEFORE window $o_map, idle $o_idle, peak $o_peak"
  fi
done
