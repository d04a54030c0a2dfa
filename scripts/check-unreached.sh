#!/bin/bash
# Lists the functions and variables of the product libraries that neither
# program, quarnel nor brevant, reaches: code that only tests call, or nothing.
#
# Everything is built in a build folder of its own (build-unreached, or the
# one named as the argument) at -O0, each function and variable in a section
# of its own (-ffunction-sections -fdata-sections), and linked with
# --gc-sections: the linker keeps in a program only what a chain of
# references from main and the start code reaches (nm lists it). The
# functions come from GCC's call-graph file of every compiled file, tests and
# benchmarks included (-fcallgraph-info), with where each is defined; the
# variables from the product libraries' archives (nm), defined in their
# object's source. Only what stands in the source tree counts: not the
# standard library's, Qt's, moc's, nor tests/, bench/ and fuzz/.
#
# - Inline functions in headers: -fkeep-inline-functions makes every file
#   that sees one emit it, used or not, and -O0 inlines no call away (nor
#   does always_inline, which this build turns into noinline), so an inline
#   function counts as reached exactly when a reached function calls it.
# - Templates exist in object code only as instantiations: a template counts
#   as reached when the programs keep one of its instantiations, and one
#   that only the tests instantiate is listed; a template that nothing
#   instantiates is not seen.
# - Virtual functions: a class's vtable names all of them, so each one is
#   kept wherever the class is built; an override that no call reaches is not
#   seen. Qt's slots and signals are kept the same way by their class's
#   meta-object table.
# - constexpr functions are left out, since what the compiler evaluates
#   leaves no reference behind; so are lambdas, which belong to the function
#   around them, what Q_OBJECT declares, and the special members that the
#   compiler writes for a class (defined, as it says, on the class's line).
# - A variable built at start (dynamic initialisation) is kept by its
#   initialiser; only constant data that nothing reads is seen.
#
# scripts/unreached.allow names what is kept on purpose, each with its
# reason; an entry that is reached or not found fails the check too, so that
# the list stays true. Exit status 0 when nothing else is unreached. The
# first run builds everything (about as long as a Debug build), later ones
# what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=$PWD
build=$(realpath -m "${1:-build-unreached}")
allow=scripts/unreached.allow

flags="-O0 -ffunction-sections -fdata-sections -fkeep-inline-functions -fcallgraph-info -Dalways_inline=noinline"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=ON -DQUARNEL_BENCHMARKS=ON \
  -DQUARNEL_HARDENING=OFF -DQUARNEL_SANITIZE=OFF "-DCMAKE_CXX_FLAGS=$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the programs keep, by demangled name, so that the variants of a
# constructor or destructor count as one.
nm --defined-only --format=posix "$build/console/quarnel" "$build/app/brevant" | awk '{print $1}' |
  c++filt | sort -u >"$work/kept"

# Functions: mangled name, file:line, the declaration's text. The call-graph
# files are those of the objects the build has now: a file moved or removed
# leaves its old one behind.
ninja -C "$build" -t targets all | sed -nE 's|^(.*)\.o: .*|'"$build"'/\1.ci|p' |
  while read -r ci; do [ ! -f "$ci" ] || printf '%s\0' "$ci"; done |
  xargs -0 grep -h '^node: ' | grep -v 'shape : ellipse' |
  sed -nE 's/^node: \{ title: "([^"]*:)?([^":]+)" label: "([^"]*)\\n([^"]*):([0-9]+):[0-9]+".*/\2\t\4:\5\t\3/p' |
  sort -u -t$'\t' -k1,1 >"$work/functions"
# Variables with external linkage of the product libraries (nm kinds D, R,
# B): mangled name, the archive, its object.
find "$build" -name 'lib*.a' -not -path '*/CMakeFiles/*' -not -path '*/tests/*' -not -path '*/bench/*' \
  -not -path '*/fuzz/*' -exec nm -A --defined-only --format=posix {} + |
  sed -nE 's/^([^[]*)\[([^]]*)\]: ([^ ]+) [DRB] .*/\3\t\1\t\2/p' | sort -u >"$work/variables"
# Their demangled names beside them, in one c++filt run each.
for list in functions variables; do
  cut -f1 "$work/$list" | c++filt | paste "$work/$list" - >"$work/$list.named"
done

# The unreached definitions, one a line: file[:line], a tab, the name.
awk -F'\t' -v root="$source_root/" -v build="$build/" '
  # The path in the source tree of a product file, or "".
  function product(file) {
    # Headers are seen through the build'"'"'s per-layer include links.
    if (index(file, build "layer_include/") == 1) {
      file = substr(file, length(build "layer_include/") + 1)
      sub(/^[^\/]*\//, root, file)
    }
    if (index(file, root) != 1 || index(file, build) == 1) return ""
    file = substr(file, length(root) + 1)
    return file ~ /^(tests|bench|fuzz)\// ? "" : file
  }
  # Line N of a file of the source tree.
  function line_of(file, n,    i, text) {
    for (i = 1; i <= n && (getline text < (root file)) > 0; ++i) {}
    close(root file)
    return text
  }
  # A function by its name and parameters; an instantiation of a template
  # by the name alone, without the template'"'"'s arguments, so that one
  # that the programs keep stands for all.
  function key(name,    open, depth, i, c, head, bare) {
    depth = 0
    for (i = length(name); i > 0; --i) {
      c = substr(name, i, 1)
      if (c == ")") ++depth
      else if (c == "(" && --depth == 0) { open = i; break }
    }
    head = substr(name, 1, open - 1)
    if (!open || head !~ /</) return name
    depth = 0
    for (i = 1; i <= length(head); ++i) {
      c = substr(head, i, 1)
      if (c == "<") ++depth
      else if (c == ">") --depth
      else if (depth == 0) bare = bare c
    }
    return bare
  }
  FILENAME == ARGV[1] { kept[key($0)] = 1; next }
  FILENAME == ARGV[2] {
    # A function: mangled, file:line, declaration, name.
    if (key($4) in kept || $4 ~ /\{lambda\(/ || $3 ~ /(^|[ ])constexpr /) next
    file = $2; n = file; sub(/:[0-9]+$/, "", file); sub(/^.*:/, "", n); n += 0
    if ((file = product(file)) == "") next
    text = line_of(file, n)
    if (text ~ /Q_OBJECT/ || (text ~ /^[ \t]*(class|struct)[ \t]/ && text !~ /\(/)) next
    print file ":" n "\t" $4
    next
  }
  {
    # A variable: mangled, archive, object (named after its source, in the
    # folder of the archive), name.
    if ($4 in kept) next
    folder = $2; sub(/\/[^\/]*$/, "", folder)
    if (index(folder "/", build) == 1) folder = root substr(folder "/", length(build) + 1)
    source = $3; sub(/\.o$/, "", source)
    if ((file = product(folder source)) == "") next
    print file "\t" $4
  }' "$work/kept" "$work/functions.named" "$work/variables.named" | sort -V -u >"$work/unreached"

# The allow-list: a name without its parameters (every overload) and
# without "(anonymous namespace)::", then the reason; "#" begins a comment.
sed -E 's/#.*//; /^[[:space:]]*$/d' "$allow" | awk '{print $1}' | sort -u >"$work/allowed"
awk -F'\t' 'FILENAME == ARGV[1] { allowed[$1] = 1; next }
  {
    bare = $2; gsub(/\(anonymous namespace\)::/, "", bare); sub(/\(.*$/, "", bare)
    gsub(/\[abi:[^]]*\]/, "", bare)
    if (bare in allowed) { used[bare] = 1; next }
    print $1 ": " $2; listed = 1
  }
  END {
    for (name in allowed) if (!(name in used)) { print "scripts/unreached.allow: " name " is reached or not found"; listed = 1 }
    exit listed
  }' "$work/allowed" "$work/unreached"
