# The pairs of Free Pascal sources that check-outputs.sh and
# check-tree-report.sh run over, kept in one place so that the two check the
# same. Sourced, with source_root set.

# Every pair of same-named .pas, .pp and .inc files (sorted by path, each with
# the one before it of its name), "new<TAB>old" a line.
same_name_pairs() {
  local previous="" previous_name="" file name
  while IFS= read -r file; do
    name=${file##*/}
    if [ "$name" = "$previous_name" ]; then printf '%s\t%s\n' "$file" "$previous"; fi
    previous=$file
    previous_name=$name
  done < <(find "$source_root" -type f \( -name '*.pas' -o -name '*.pp' -o -name '*.inc' \) |
             awk -F/ '{print $NF "\t" $0}' | LC_ALL=C sort | cut -f2)
}

# Folders compared with each other in the two-folder mode.
# shellcheck disable=SC2034  # used by the scripts that source this one
pair_folders=(packages/univint/src packages/cocoaint/src packages/winunits-jedi/src compiler)
