#!/bin/bash
# Peak memory and time of quarnel on units built to cost the most memory per
# byte: one variable declaration of millions of short names
# ("var v0,v1,...,z: integer;"), each of which becomes a record of its own.
# Prints, beside diff on the same files:
#   - a unit of about 63 MB against its copy with the last name changed, and
#     against an empty file (every name reported as added);
#   - the time of that pair at 8, 16, 32 and 64 MB, which should grow in step
#     with the size;
#   - six units of about 17 MB and their copies in two folders, on one
#     thread, on six and on all cores: the threads share a bound on the bytes
#     in flight, so more threads do not multiply the memory.
# Memory is given as the peak resident size and as bytes per byte of input
# (both files of a pair).
#
#   bench/quarnel-memory.sh
#
# QUARNEL names the program to measure (else build-bench is built and used);
# QUARNEL_BESIDE names a second one (an older build) measured beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QUARNEL:-}" ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON >/dev/null
  cmake --build build-bench --target quarnel >/dev/null
fi
quarnel=$(realpath "${QUARNEL:-build-bench/console/quarnel}")
beside=${QUARNEL_BESIDE:+$(realpath "$QUARNEL_BESIDE")}
if [ ! -x /usr/bin/time ]; then
  echo "installing GNU time for the peak memory"
  apt-get install -y time >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUARNEL_REGISTRY="$work/registry.reg"

# unit FILE BYTES LAST: a unit of about BYTES bytes whose variable list ends
# with the name LAST.
unit() {
  perl -e '
    my ($file, $bytes, $last) = @ARGV;
    open my $out, ">:raw", $file or die "$file: $!";
    print $out "unit Hostile;\ninterface\nvar ";
    my ($written, $i, $line) = (0, 0, "");
    while ($written < $bytes) {
      $line .= "v$i,"; $i++;
      if (length($line) >= 65536) { print $out $line; $written += length($line); $line = "" }
    }
    print $out $line, "$last: integer;\nimplementation\nend.\n";' "$1" "$2" "$3"
}

# "seconds peak-KiB" of one run.
measure() {
  /usr/bin/time -q -o "$work/time" -f '%e %M' "$@" >/dev/null 2>&1 || true
  cat "$work/time"
}

mib() { awk "BEGIN { printf \"%.1f\", $1 / 1048576 }"; }

# row LABEL BYTES COMMAND...: seconds, peak and peak per input byte.
row() {
  local label=$1 bytes=$2 seconds kib
  shift 2
  read -r seconds kib < <(measure "$@")
  printf '  %-26s %7.2f s %7d MiB %6.1f bytes per input byte\n' "$label" "$seconds" $((kib / 1024)) \
    "$(awk "BEGIN { print $kib * 1024 / $bytes }")"
}

programs() {
  local label=$1 bytes=$2
  shift 2
  row "quarnel $label" "$bytes" "$quarnel" "$@"
  [ -z "$beside" ] || row "beside $label" "$bytes" "$beside" "$@"
}

echo "machine: $(nproc) cores usable, load average $(cut -d' ' -f1-3 /proc/loadavg)"
[ -z "$beside" ] || echo "beside: $beside"

unit "$work/big.pas" 63000000 z
unit "$work/big.~pa" 63000000 y
size=$(stat -c %s "$work/big.pas")
echo
echo "one unit of $(mib "$size") MB against its copy with the last name changed ($(mib $((2 * size))) MB in all):"
programs "" $((2 * size)) "$work/big.pas" "$work/big.~pa"
row "diff" $((2 * size)) diff "$work/big.pas" "$work/big.~pa"
echo "the same unit against an empty file:"
programs "" "$size" "$work/big.pas" /dev/null
row "diff" "$size" diff "$work/big.pas" /dev/null

echo
echo "time by size (the unit against its changed copy):"
for mb in 8 16 32 64; do
  unit "$work/s.pas" $((mb * 1000000)) z
  unit "$work/s.~pa" $((mb * 1000000)) y
  programs "$mb MB" $((2 * $(stat -c %s "$work/s.pas"))) "$work/s.pas" "$work/s.~pa"
done
rm -f "$work"/big.* "$work"/s.*

mkdir "$work/new" "$work/old"
for i in 1 2 3 4 5 6; do
  unit "$work/new/u$i.pas" 16900000 z
  unit "$work/old/u$i.pas" 16900000 y
done
pair=$(($(stat -c %s "$work/new/u1.pas") + $(stat -c %s "$work/old/u1.pas")))
echo
echo "six units of $(mib $((pair / 2))) MB and their changed copies in two folders (bytes per byte of one pair):"
for threads in 1 6 all; do
  if [ "$threads" = all ]; then
    unset QUARNEL_THREADS
    programs "all cores" "$pair" "$work/new" "$work/old"
  else
    export QUARNEL_THREADS=$threads
    programs "$threads thread$([ "$threads" = 1 ] || echo s)" "$pair" "$work/new" "$work/old"
  fi
done
echo
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
