#!/bin/sh
# A console-only build (-DQUARNEL_GUI=OFF -DBUILD_TESTING=OFF) configures
# on a machine without Qt, GoogleTest and Google Benchmark, which CMake is
# told not to find; its targets include quarnel and its package list is
# quarnel alone; with its tests it configures too. Configured there without
# -DQUARNEL_GUI=OFF, the build stops and says that this option builds the
# console program alone.
#   console_only_test.sh SOURCE GENERATOR COMPILER
set -eu
source=$1
generator=$2
compiler=$3
work=$(mktemp -d /tmp/quarnel-console-only-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake -S "$source" -B "$work/build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  -DQUARNEL_GUI=OFF -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
  fail "the console-only build does not configure: $(cat "$work/configure.log")"

cmake --build "$work/build" --target help >"$work/targets.txt" 2>&1 || fail "no target list: $(cat "$work/targets.txt")"
grep -Eq "(^|[ /])quarnel([: ]|\$)" "$work/targets.txt" || fail "quarnel is not built"
for target in brevant controls platform_tests; do
  ! grep -Eq "(^|[ /])$target([: ]|\$)" "$work/targets.txt" || fail "the console-only build has the target $target"
done
grep -q 'set(CPACK_COMPONENTS_ALL "quarnel")' "$work/build/CPackConfig.cmake" ||
  fail "the console-only build packages more than quarnel: $(grep CPACK_COMPONENTS_ALL "$work/build/CPackConfig.cmake")"

if cmake -S "$source" -B "$work/gui" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON >"$work/gui.log" 2>&1; then
  fail "the windowed program configures without Qt"
fi
# CMake wraps the message's lines.
tr -s ' \n' ' ' <"$work/gui.log" | grep -q -- '-DQUARNEL_GUI=OFF builds the console program quarnel alone' ||
  fail "configuring without Qt does not say how to build the console program: $(cat "$work/gui.log")"

# With its tests (BUILD_TESTING at its default) the console-only build
# still configures: the tests of the windowed program's libraries are left out.
cmake -S "$source" -B "$work/tested" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  -DQUARNEL_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON >"$work/tested.log" 2>&1 ||
  fail "the console-only build with its tests does not configure: $(cat "$work/tested.log")"
