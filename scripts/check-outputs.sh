#!/bin/bash
# Shows that a quarnel program prints the same as another one: the report of
# every pair of same-named .pas, .pp and .inc files under the Free Pascal
# sources (sorted by path, each with the next of its name), and the two-folder
# runs of a few folders against each other. The digest of each run's standard
# output and its exit code are compared with a reference made by the other
# program; standard error (where a parse that stopped early is noted) is left
# out, as the report does not include it.
#
#   check-outputs.sh make-reference QUARNEL OUT   digests of QUARNEL's outputs into OUT
#   check-outputs.sh compare QUARNEL REF          exit 0 when QUARNEL's digests equal REF
#
# The sources are /usr/share/fpcsrc/3.2.2 unless QUARNEL_FPCSRC names another
# folder.
set -euo pipefail
source_root=${QUARNEL_FPCSRC:-/usr/share/fpcsrc/3.2.2}
source "$(dirname "$0")/fpc-pairs.sh"

usage() {
  sed -n '10,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# One line per run: what was compared, the exit code and the output's digest.
digests() {
  local quarnel=$1
  [ -d "$source_root" ] || { echo "no Pascal sources in $source_root" >&2; exit 2; }
  [ -x "$quarnel" ] || { echo "no program $quarnel" >&2; exit 2; }
  local new old digest
  while IFS=$'\t' read -r new old; do
    digest=$( ("$quarnel" "$new" "$old" 2>/dev/null || echo "exit $?") | md5sum | cut -d' ' -f1)
    echo "${new#"$source_root"/} ${old#"$source_root"/} $digest"
  done < <(same_name_pairs)
  local a b
  for a in "${pair_folders[@]}"; do
    for b in "${pair_folders[@]}"; do
      [ "$a" = "$b" ] && continue
      digest=$( (cd "$source_root" && "$quarnel" "$a" "$b" 2>/dev/null || echo "exit $?") | md5sum | cut -d' ' -f1)
      echo "$a $b $digest"
    done
  done
}

case ${1:-} in
  make-reference)
    [ $# -eq 3 ] || usage
    digests "$(realpath "$2")" >"$3"
    echo "$(wc -l <"$3") runs, reference in $3"
    ;;
  compare)
    [ $# -eq 3 ] || usage
    [ -f "$3" ] || { echo "no reference file $3" >&2; exit 2; }
    current=$(mktemp)
    trap 'rm -f "$current"' EXIT
    digests "$(realpath "$2")" >"$current"
    if cmp -s "$3" "$current"; then
      echo "all $(wc -l <"$current") runs print the same as the reference"
      exit 0
    fi
    # diff says 1 when the files differ, and head may close the pipe early:
    # neither is this script's failure.
    { diff "$3" "$current" || true; } | sed -n 's/^> //p' | head -50 || true
    echo "outputs differ from the reference in $({ diff "$3" "$current" || true; } | grep -c '^>') runs" >&2
    exit 1
    ;;
  *) usage ;;
esac
