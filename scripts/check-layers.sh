#!/bin/bash
# Checks that the folders depend one way, in the order of the data flow: a
# source file includes headers of its own folder and of earlier folders only,
# and a folder's CMakeLists.txt compiles no file of another folder. Tests,
# benchmarks and the fuzz target may use every folder.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(base platform support parser model console app/core controls app)
failed=0

# The layer index of a path's folder, the longest matching one (app/core
# rather than app), or -1.
layer_of() {
  local path=$1 i found=-1 length=0
  for ((i = 0; i < ${#layers[@]}; i++)); do
    if [[ $path == "${layers[i]}"/* ]] && ((${#layers[i]} > length)); then
      found=$i
      length=${#layers[i]}
    fi
  done
  echo "$found"
}

for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[i]}
  while IFS= read -r file; do
    # Files of app/core belong to that layer, not to app.
    [[ $folder == app && $file == app/core/* ]] && continue
    while IFS= read -r header; do
      target=$(layer_of "$header")
      if ((target > i)); then
        echo "$file includes $header, a later layer"
        failed=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \))
  if [[ -f $folder/CMakeLists.txt ]] && grep -nE '\$\{CMAKE_SOURCE_DIR\}/[^ )]*\.cpp|\.\./[^ )]*\.cpp' "$folder/CMakeLists.txt"; then
    echo "$folder/CMakeLists.txt compiles a file of another folder"
    failed=1
  fi
done

if ((failed)); then
  echo "layer check failed: order is ${layers[*]}"
  exit 1
fi
echo "layers depend one way: ${layers[*]}"
