#!/bin/bash
# Times quarnel's two-folder mode against diff -r on the same two folders:
# a few thousand real units from the Free Pascal sources flattened into one
# folder, and a copy in which every other file has a statement added to a
# routine body. Prints the times (best of three runs, taken in one run side
# by side) on all cores, on two cores and on one thread, their ratios to
# diff -r, and quarnel's peak memory. Timings need a quiet machine.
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
quarnel=${QUARNEL:-build-bench/console/quarnel}
if [ ! -x /usr/bin/time ]; then
  echo "installing GNU time for the peak memory"
  apt-get install -y time >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/new" "$work/old"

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
  print scalar(@files), " $bodies\n";' "$source_root" "$work")
bytes=$(du -sb "$work/old" | cut -f1)

elapsed() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk "BEGIN { printf \"%.3f\", $end - $start }"
}

# The four commands take turns, three rounds, so that a busy moment of the
# machine falls on all of them alike; each keeps its best time.
export QUARNEL_REGISTRY="$work/registry.reg"
names=(quarnel quarnel2 quarnel1 diff diff2)
commands=(
  "$quarnel $work/new $work/old"
  "taskset -c 0,1 $quarnel $work/new $work/old"
  "env QUARNEL_THREADS=1 $quarnel $work/new $work/old"
  "diff -r $work/new $work/old"
  "taskset -c 0,1 diff -r $work/new $work/old"
)
declare -A best
for _ in 1 2 3; do
  for i in "${!names[@]}"; do
    # shellcheck disable=SC2086
    t=$(elapsed ${commands[$i]})
    if [ -z "${best[${names[$i]}]:-}" ] || awk "BEGIN { exit !($t < ${best[${names[$i]}]}) }"; then
      best[${names[$i]}]=$t
    fi
  done
done

"$quarnel" "$work/new" "$work/old" >"$work/pool.txt" || true
QUARNEL_THREADS=1 "$quarnel" "$work/new" "$work/old" >"$work/one.txt" || true
same=$(cmp -s "$work/pool.txt" "$work/one.txt" && echo identical || echo DIFFERENT)
peak=$(/usr/bin/time -v "$quarnel" "$work/new" "$work/old" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ { print $2 }')

ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
echo "machine: $(nproc) cores usable, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "files per folder: $n ($((bytes / 1048576)) MiB), every other one changed ($bodies in a routine body)"
echo "all cores: quarnel ${best[quarnel]} s, diff -r ${best[diff]} s, ratio $(ratio "${best[quarnel]}" "${best[diff]}")"
echo "two cores: quarnel ${best[quarnel2]} s, diff -r ${best[diff2]} s, ratio $(ratio "${best[quarnel2]}" "${best[diff2]}")"
echo "one thread: quarnel ${best[quarnel1]} s, ratio to diff -r $(ratio "${best[quarnel1]}" "${best[diff]}")"
echo "peak memory of quarnel (all cores): $((peak / 1024)) MiB"
echo "report on all cores and on one thread: $same"
