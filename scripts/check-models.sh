#!/bin/bash
# Shows that a build saves the same declaration models as another one: every
# .pas, .pp and .inc file under the Free Pascal sources is parsed without
# conditional symbols and with VER130 WIN32 CPU386, its model saved, and a
# digest of each saved stream compared with a reference made by the other
# build (bench/SaveModels.cpp, target save_models).
#
#   check-models.sh make-reference BUILD_DIR OUT   digests of BUILD_DIR's build into OUT
#   check-models.sh compare BUILD_DIR REF          exit 0 when BUILD_DIR's digests equal REF
#   check-models.sh reference-from COMMIT OUT      builds COMMIT in a temporary worktree
#                                                  (with this tree's save_models) and makes
#                                                  the reference from it
#
# The sources are /usr/share/fpcsrc/3.2.2 unless QUARNEL_FPCSRC names another
# folder. To see how one file differs: BUILD_DIR/bench/save_models --dump FILE
# (or --dump-defines FILE) in both builds, then cmp. A stricter check of a
# change to the scanner: BUILD_DIR/bench/save_models --tokens ROOT in both
# builds gives a digest of the scanner's state after every token.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source_root=${QUARNEL_FPCSRC:-/usr/share/fpcsrc/3.2.2}

usage() {
  sed -n '8,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# Temporary files of the command, removed when the script ends.
current=""
tree=""

# Builds the driver in BUILD_DIR when it is out of date and writes the
# digests to the file OUT.
digests() {
  local build=$1 out=$2
  [ -d "$source_root" ] || { echo "no Pascal sources in $source_root" >&2; exit 2; }
  cmake --build "$build" --target save_models -j4 >/dev/null
  "$build/bench/save_models" "$source_root" >"$out"
}

make_reference() {
  digests "$1" "$2"
  echo "$(wc -l <"$2") files, reference in $2"
}

compare() {
  local build=$1 reference=$2
  [ -f "$reference" ] || { echo "no reference file $reference" >&2; exit 2; }
  current=$(mktemp)
  trap 'rm -f "$current"' EXIT
  digests "$build" "$current"
  if cmp -s "$reference" "$current"; then
    echo "all $(wc -l <"$current") files save the same models as the reference"
    return 0
  fi
  # Lines are "path digest digest-with-symbols"; list the files that differ.
  local differing
  differing=$(diff "$reference" "$current" | sed -n 's/^[<>] //p' | cut -d' ' -f1 | sort -u || true)
  echo "$differing" | head -50 || true  # head may close the pipe early
  echo "models differ from the reference in $(echo "$differing" | wc -l) files" >&2
  return 1
}

reference_from() {
  local commit=$1 out=$2
  out=$(realpath -m "$out")
  tree=$(mktemp -d /tmp/check-models-XXXXXX)
  trap 'git -C "$repo" worktree remove --force "$tree" >/dev/null 2>&1 || true; rm -rf "$tree"' EXIT
  git -C "$repo" worktree add --detach "$tree" "$commit" >/dev/null
  # An older commit may lack the driver: give it this tree's.
  cp "$repo/bench/SaveModels.cpp" "$tree/bench/"
  if ! grep -q save_models "$tree/bench/CMakeLists.txt"; then
    printf '\nadd_executable(save_models SaveModels.cpp)\ntarget_link_libraries(save_models PRIVATE parser)\n' \
      >>"$tree/bench/CMakeLists.txt"
  fi
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work} CCACHE_DIR=${CCACHE_DIR:-/work/.ccache}
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  make_reference "$tree/build" "$out"
}

[ $# -eq 3 ] || usage
case $1 in
  make-reference) make_reference "$2" "$3" ;;
  compare) compare "$2" "$3" ;;
  reference-from) reference_from "$2" "$3" ;;
  *) usage ;;
esac
