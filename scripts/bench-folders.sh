#!/bin/bash
# Times quarnel's two-folder mode against diff -r on the same two folders:
# a few thousand real units from the Free Pascal sources flattened into one
# folder, and a copy in which every other file has a statement added to a
# routine body; then ten copies of both folders side by side (hard links, so
# the page cache holds one copy). For each, the wall, user and system time
# of quarnel on 1, 2, 4 and all threads (two of them on two cores, beside
# diff -r on the same two cores), their ratios to diff -r, the CPU time of
# all threads against one, and quarnel's peak memory. The commands take turns,
# three rounds, and each keeps its best run, so that a busy moment of the
# machine falls on all of them alike; timings still need a quiet machine.
#
#   bench-folders.sh [SOURCE_ROOT]
#
# QUARNEL names the program to time (else build-bench is built and used);
# QUARNEL_BESIDE names a second one (an older build) timed in the same rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=${1:-/usr/share/fpcsrc/3.2.2}
[ -d "$source_root" ] || { echo "no Pascal sources in $source_root (apt-get install fpc-source-3.2.2)"; exit 1; }
if [ -z "${QUARNEL:-}" ]; then
  # The benchmark build: the developers' flags with link-time optimisation.
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON >/dev/null
  cmake --build build-bench --target quarnel parse_bench >/dev/null
fi
quarnel=$(realpath "${QUARNEL:-build-bench/console/quarnel}")
beside=${QUARNEL_BESIDE:+$(realpath "$QUARNEL_BESIDE")}
if [ ! -x /usr/bin/time ]; then
  echo "installing GNU time for the CPU times and the peak memory"
  apt-get install -y time >/dev/null
fi
cores=$(nproc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/one/new" "$work/one/old"

# Flatten: every .pas and .pp file under its path-derived name, as *.pas.
# Every other file of the new folder gets a statement added after the
# "begin" of the implementation section nearest its middle, so that a
# routine body changes; a file without one gets its middle line edited in a
# comment. (perl-base is on every Debian machine.)
read -r n bodies < <(perl -MFile::Find -MFile::Copy -e '
  my ($root, $work) = @ARGV; my @files; my $bodies = 0;
  find({ no_chdir => 1, wanted => sub { push @files, $_ if -f && /\.(pas|pp)$/ } }, $root);
  @files = sort @files; my $i = 0;
  for my $file (@files) {
    (my $name = substr($file, length($root) + 1)) =~ s{/}{_}g; $name =~ s/\.[^.]*$/.pas/;
    copy($file, "$work/old/$name") or die "$file: $!";
    open my $in, "<:raw", $file or die; my @lines = <$in>; close $in;
    if (++$i % 2 == 0 && @lines) {
      my $middle = int($#lines / 2); my ($impl) = grep { $lines[$_] =~ /^\s*implementation\b/i } 0 .. $#lines;
      my @begins = grep { $lines[$_] =~ /^\s*begin\s*($|\/\/|\{)/i } ($impl // 0) .. $#lines;
      if (@begins) {
        my ($at) = sort { abs($a - $middle) <=> abs($b - $middle) } @begins;
        my ($eol) = $lines[$at] =~ /(\r?\n)$/;
        splice @lines, $at + 1, 0, "  BenchEdited := BenchEdited + 1;" . ($eol // "\n");
        $bodies++;
      } else {
        $lines[$middle] =~ s/(\r?\n)?$/ { edited }$1/;
      }
    }
    open my $out, ">:raw", "$work/new/$name" or die; print $out @lines; close $out;
  }
  print scalar(@files), " $bodies\n";' "$source_root" "$work/one")
bytes=$(du -sb "$work/one/old" | cut -f1)

# Ten copies: every file under ten prefixed names.
mkdir -p "$work/ten/new" "$work/ten/old"
for side in new old; do
  (cd "$work/one/$side" && perl -MFile::Copy -e '
    for my $copy (0 .. 9) { for my $f (glob "*.pas") {
      my $to = "$ARGV[0]/c${copy}_$f"; link($f, $to) or copy($f, $to) or die "$to: $!" } }' "$work/ten/$side")
done

# One run: "wall user system" of the command, its output thrown away.
run() {
  /usr/bin/time -q -o "$work/time" -f '%e %U %S' "$@" >/dev/null 2>&1 || true
  cat "$work/time"
}

# The runs of one case, named by label; best[label] keeps "wall user system"
# of the run with the least wall time.
declare -A best
labels=()
commands=()
add() {
  labels+=("$1")
  commands+=("$2")
}
add_quarnel() {
  local name=$1 program=$2 folders=$3
  add "$name 1" "env QUARNEL_THREADS=1 $program $folders"
  add "$name 2" "taskset -c 0,1 $program $folders"
  add "$name 4" "env QUARNEL_THREADS=4 $program $folders"
  add "$name all" "$program $folders"
}
measure() {
  local i t
  for _ in 1 2 3; do
    for i in "${!labels[@]}"; do
      # shellcheck disable=SC2086
      t=$(run ${commands[$i]})
      if [ -z "${best[${labels[$i]}]:-}" ] || awk "BEGIN { exit !(${t%% *} < ${best[${labels[$i]}]%% *}) }"; then
        best[${labels[$i]}]=$t
      fi
    done
  done
}

ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
field() { echo "${best[$1]}" | cut -d' ' -f"$2"; }
cpu() { awk "BEGIN { print $(field "$1" 2) + $(field "$1" 3) }"; }

report() {
  local title=$1 name=$2 threads label diff
  echo "$title"
  printf '  %-30s %8s %8s %8s %s\n' "" wall user system "ratio to diff -r"
  for threads in 1 2 4 all; do
    label="$name $threads"
    diff="diff"
    [ "$threads" = 2 ] && diff="diff2"
    printf '  %-30s %7ss %7ss %7ss %s\n' "$name, $threads thread$([ "$threads" = 1 ] || echo s)$([ "$threads" = 2 ] && echo " (2 cores)")" \
      "$(field "$label" 1)" "$(field "$label" 2)" "$(field "$label" 3)" \
      "$(ratio "$(field "$label" 1)" "$(field "$diff" 1)")$([ "$threads" = 2 ] && echo " (diff -r on 2 cores)")"
  done
  echo "  CPU time on all threads against one: $(ratio "$(cpu "$name all")" "$(cpu "$name 1")")"
}

peak() {
  /usr/bin/time -q -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

echo "machine: $cores cores usable, load average $(cut -d' ' -f1-3 /proc/loadavg)"
export QUARNEL_REGISTRY="$work/registry.reg"
for copies in 1 10; do
  folders="$work/$([ "$copies" = 1 ] && echo one || echo ten)/new $work/$([ "$copies" = 1 ] && echo one || echo ten)/old"
  best=()
  labels=()
  commands=()
  add_quarnel quarnel "$quarnel" "$folders"
  [ -n "$beside" ] && add_quarnel beside "$beside" "$folders"
  add diff "diff -r $folders"
  add diff2 "taskset -c 0,1 diff -r $folders"
  measure
  echo
  title="$((n * copies)) files per folder ($((bytes * copies / 1048576)) MiB), every other one changed ($((bodies * copies)) in a routine body)"
  [ "$copies" = 1 ] || title="ten copies: $title"
  report "$title:" quarnel
  [ -n "$beside" ] && report "  the same with $beside:" beside
  printf '  %-30s %7ss %7ss %7ss\n' "diff -r" "$(field diff 1)" "$(field diff 2)" "$(field diff 3)"
  printf '  %-30s %7ss %7ss %7ss\n' "diff -r (2 cores)" "$(field diff2 1)" "$(field diff2 2)" "$(field diff2 3)"
  # shellcheck disable=SC2086
  echo "  peak memory of quarnel on all cores: $(($(peak "$quarnel" $folders) / 1024)) MiB"
  # shellcheck disable=SC2086
  [ -n "$beside" ] && echo "  peak memory of $beside on all cores: $(($(peak "$beside" $folders) / 1024)) MiB"
  # shellcheck disable=SC2086
  "$quarnel" $folders >"$work/pool.txt" 2>/dev/null || true
  # shellcheck disable=SC2086
  QUARNEL_THREADS=1 "$quarnel" $folders >"$work/single.txt" 2>/dev/null || true
  echo "  report on all cores and on one thread: $(cmp -s "$work/pool.txt" "$work/single.txt" && echo identical || echo DIFFERENT)"
done
echo
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
