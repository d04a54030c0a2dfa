#!/bin/bash
# Shows that the difference tree and the difference report agree: over the
# pairs that scripts/check-outputs.sh runs quarnel on (every pair of
# same-named .pas, .pp and .inc files under the Free Pascal sources, sorted by
# path, each with the next of its name, and the files of a few folders paired
# by name against each other), both must name the same declarations with the
# same kind of change. Where the tree is meant to tell more than the report
# (a body of checksum 0 on one side, an initialization part added or
# deleted), the difference is listed and counted, not failed.
#
#   check-tree-report.sh BUILD_DIR   exit 0 when every pair agrees
#
# The sources are /usr/share/fpcsrc/3.2.2 unless QUARNEL_FPCSRC names another
# folder. Each listed difference and each disagreement is printed with its
# pair; the counts come last.
set -euo pipefail
source_root=${QUARNEL_FPCSRC:-/usr/share/fpcsrc/3.2.2}
source "$(dirname "$0")/fpc-pairs.sh"

[ $# -eq 1 ] || { sed -n '11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
build=$1
[ -d "$source_root" ] || { echo "no Pascal sources in $source_root" >&2; exit 2; }
cmake --build "$build" --target check_tree_report -j4 >/dev/null

# The pairs of check-outputs.sh, "new<TAB>old" a line.
pairs() {
  same_name_pairs
  # A folder's *.pas files (the mask matches without regard to case) with
  # their namesakes in the other folder: the one spelled alike, else the
  # first of the name in any case.
  local a b file name old
  for a in "${pair_folders[@]}"; do
    for b in "${pair_folders[@]}"; do
      [ "$a" = "$b" ] && continue
      while IFS= read -r file; do
        name=${file##*/}
        if [ -f "$source_root/$b/$name" ]; then
          old=$source_root/$b/$name
        else
          old=$(find -L "$source_root/$b" -maxdepth 1 -type f -iname "$name" | LC_ALL=C sort | head -1)
        fi
        if [ -n "$old" ]; then printf '%s\t%s\n' "$file" "$old"; fi
      done < <(find -L "$source_root/$a" -maxdepth 1 -type f -iname '*.pas' | LC_ALL=C sort)
    done
  done
}

pairs | "$build/tests/check_tree_report"
