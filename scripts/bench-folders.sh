#!/bin/bash
# Times quarnel's two-folder mode against diff -r on the same two folders:
# a few thousand real units from the Free Pascal sources flattened into one
# folder, and a copy in which every other file has one changed line. Prints
# both times (best of three runs) and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=${1:-/usr/share/fpcsrc/3.2.2}
quarnel=${QUARNEL:-build/console/quarnel}
[ -d "$source_root" ] || { echo "no Pascal sources in $source_root (apt-get install fpc-source-3.2.2)"; exit 1; }
[ -x "$quarnel" ] || cmake --build build --target quarnel >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/new" "$work/old"

# Flatten: every .pas and .pp file under its path-derived name, as *.pas;
# then every other file of the new folder gets one line changed in its
# middle. (perl-base is on every Debian machine.)
n=$(perl -MFile::Find -MFile::Copy -e '
  my ($root, $work) = @ARGV; my @files;
  find({ no_chdir => 1, wanted => sub { push @files, $_ if -f && /\.(pas|pp)$/ } }, $root);
  @files = sort @files; my $i = 0;
  for my $file (@files) {
    (my $name = substr($file, length($root) + 1)) =~ s{/}{_}g; $name =~ s/\.[^.]*$/.pas/;
    copy($file, "$work/old/$name") or die "$file: $!";
    open my $in, "<:raw", $file or die; my @lines = <$in>; close $in;
    if (++$i % 2 == 0 && @lines) { my $m = int($#lines / 2); $lines[$m] =~ s/(\r?\n)?$/ { edited }$1/; }
    open my $out, ">:raw", "$work/new/$name" or die; print $out @lines; close $out;
  }
  print scalar @files;' "$source_root" "$work")
bytes=$(du -sb "$work/old" | cut -f1)

best() {
  local best_time=""
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    t=$(awk "BEGIN { printf \"%.3f\", $end - $start }")
    if [ -z "$best_time" ] || awk "BEGIN { exit !($t < $best_time) }"; then best_time=$t; fi
  done
  echo "$best_time"
}

q=$(best env QUARNEL_REGISTRY="$work/registry.reg" "$quarnel" "$work/new" "$work/old")
d=$(best diff -r "$work/new" "$work/old")
echo "files per folder: $n ($((bytes / 1048576)) MiB), every other one changed"
echo "quarnel two-folder mode: ${q} s"
echo "diff -r:                 ${d} s"
echo "ratio quarnel / diff -r: $(awk "BEGIN { printf \"%.2f\", $q / $d }")"
