#!/bin/bash
# Checks that the folders depend one way, in the order of the data flow: a
# source file includes headers of its own folder and of earlier folders only,
# no Qt header before controls, and a folder's CMakeLists.txt compiles no
# file of another folder and links no library of a later one (nor Qt before
# controls). Tests, benchmarks and the fuzz target may use every folder. The
# build refuses a later folder's header too (cmake/Layers.cmake); this check
# also sees what the build does not compile and a link it does not need.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(base platform support parser model console windowlogic controls app)
# controls is the first layer that may use Qt.
for ((qt_layer = 0; qt_layer < ${#layers[@]}; qt_layer++)); do
  [[ ${layers[qt_layer]} == controls ]] && break
done
failed=0

# The layer index of a path's top-level folder, or -1.
layer_of() {
  local top=${1%%/*} i
  for ((i = 0; i < ${#layers[@]}; i++)); do
    if [[ $top == "${layers[i]}" ]]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

# The arguments of each call of a command in a CMakeLists.txt, one call a
# line, comments left out.
cmake_calls() {
  local file=$1 command=$2
  sed 's/#.*//' "$file" | tr '\n' ' ' |
    grep -oE "(^|[^[:alnum:]_])$command[[:space:]]*\([^)]*\)" | sed -E 's/^[^(]*\(//; s/\)$//' || true
}

# The layer of each library and program that a folder's CMakeLists.txt
# declares.
declare -A target_layer
for ((i = 0; i < ${#layers[@]}; i++)); do
  [[ -f ${layers[i]}/CMakeLists.txt ]] || continue
  while read -r target _; do
    target_layer[$target]=$i
  done < <(cmake_calls "${layers[i]}/CMakeLists.txt" 'add_(library|executable)')
done

# The folders alone show the order: each layer is a folder at the top of the
# tree, and no library or program is built in a folder inside a layer's (it
# would be a layer of its own, hidden in another).
for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[i]}
  if [[ $folder == */* ]]; then
    echo "layer $folder is not a folder at the top of the tree"
    failed=1
  fi
  while IFS= read -r nested; do
    if [[ -n $(cmake_calls "$nested" 'add_(library|executable)') ]]; then
      echo "$nested builds a library or program inside layer $folder: make it a layer of its own"
      failed=1
    fi
  done < <(find "$folder" -mindepth 2 -name CMakeLists.txt)
done

for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[i]}
  while IFS= read -r file; do
    while IFS= read -r header; do
      target=$(layer_of "$header")
      if ((target > i)); then
        echo "$file includes $header, a later layer"
        failed=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    if ((i < qt_layer)); then
      while IFS= read -r header; do
        echo "$file includes <$header>, a Qt header in a folder without Qt"
        failed=1
      done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\(Q[^>]*\)>.*/\1/p' "$file")
    fi
  done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \))
  if [[ -f $folder/CMakeLists.txt ]] && grep -nE '\$\{CMAKE_SOURCE_DIR\}/[^ )]*\.cpp|\.\./[^ )]*\.cpp' "$folder/CMakeLists.txt"; then
    echo "$folder/CMakeLists.txt compiles a file of another folder"
    failed=1
  fi
  [[ -f $folder/CMakeLists.txt ]] || continue
  while read -r target libraries; do
    for library in $libraries; do
      if [[ $library == Qt6::* || $library == Qt::* ]]; then
        if ((i < qt_layer)); then
          echo "$folder/CMakeLists.txt: $target links $library, Qt in a folder without Qt"
          failed=1
        fi
      elif ((${target_layer[$library]:--1} > i)); then
        echo "$folder/CMakeLists.txt: $target links $library, a later layer"
        failed=1
      fi
    done
  done < <(cmake_calls "$folder/CMakeLists.txt" target_link_libraries)
done

if ((failed)); then
  echo "layer check failed: order is ${layers[*]}"
  exit 1
fi
echo "layers depend one way: ${layers[*]}"
