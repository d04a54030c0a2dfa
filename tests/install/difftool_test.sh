#!/bin/sh
# The README's git configurations and scripts on a real repository:
#   - a unit is committed, changed, and "git difftool" runs each program
#     with the new file first;
#   - an added and a deleted file, whose missing side git names /dev/null,
#     with quarnel and (given BREVANT) with the real brevant;
#   - the external-diff wrapper under GIT_EXTERNAL_DIFF and diff.external,
#     and with the reader gone ("| head -1"): no message from either;
#   - the tree script, alone and under "git difftool -d".
#   difftool_test.sh QUARNEL README [BREVANT]
# Without BREVANT brevant is a stand-in that records what git hands it.
# With it, the test runs on an X server of its own (tests/tools/on-xvfb.sh),
# and a stand-in around the real brevant records which windows it opened
# (tests/x11/x11.sh), then ends it.
set -eu
quarnel=$1
readme=$2
brevant=${3:-}
examples=$(dirname "$readme")/examples
work=$(mktemp -d /tmp/quarnel-difftool-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The README's indented code block that holds the line Marker.
readme_block() {
  awk -v marker="$1" '
    /^    / { block = block substr($0, 5) "\n"; if (index($0, marker)) found = 1; next }
    { if (found) { printf "%s", block; exit } block = "" }
    END { if (found) printf "%s", block }' "$readme"
}

# A home of its own, so that "git config --global" writes there.
export HOME="$work/home"
export GIT_CONFIG_NOSYSTEM=1 GIT_PAGER=cat
unset XDG_CONFIG_HOME GIT_DIR GIT_WORK_TREE GIT_EXTERNAL_DIFF
mkdir -p "$HOME" "$work/bin" "$work/repo"
ln -s "$quarnel" "$work/bin/quarnel"
if [ -z "$brevant" ]; then
  cat >"$work/bin/brevant" <<'STANDIN'
#!/bin/sh
printf '%s\n' "$@" >"$BREVANT_LOG.args"
for argument in "$@"; do
  printf '%s\n' "$argument"
  cat "$argument"
done >"$BREVANT_LOG"
STANDIN
else
  # The real brevant, until its main window shows (its arguments loaded
  # and compared) or a message box does (one could not be loaded).
  export REAL_BREVANT="$brevant" X11_HELPERS="$(cd "$(dirname "$0")/../x11" && pwd)/x11.sh"
  cat >"$work/bin/brevant" <<'STANDIN'
#!/bin/sh
. "$X11_HELPERS"
printf '%s\n' "$@" >"$BREVANT_LOG.args"
: >"$BREVANT_LOG"
"$REAL_BREVANT" "$@" >>"$BREVANT_LOG.out" 2>&1 &
pid=$!
wait_for_window "$pid" '^NORMAL Brevant$\|^DIALOG' || true
windows_of "$pid" >>"$BREVANT_LOG"
kill "$pid"
STANDIN
  export XDG_CONFIG_HOME="$work/config"
fi
chmod +x "$work/bin/brevant"
export PATH="$work/bin:$PATH"

# The configuration lines exactly as the README gives them.
grep -E '^    git config --global difftool\.(quarnel|brevant)\.cmd' "$readme" >"$work/config.sh" ||
  fail "no git configuration in the README"
[ "$(wc -l <"$work/config.sh")" -eq 2 ] || fail "expected the two lines for quarnel and brevant"
sh "$work/config.sh"

cd "$work/repo"
git init -q
git config user.name Tester
git config user.email tester@example.org
cp "$examples/Inventory.~pa" Inventory.pas
git add Inventory.pas
git commit -qm "the version before"
cp "$examples/Inventory.pas" Inventory.pas

git difftool -y -t quarnel >"$work/quarnel.txt" 2>&1 || fail "git difftool -t quarnel: $(cat "$work/quarnel.txt")"
grep -qx '\*\*\*\*\* Inventory.pas' "$work/quarnel.txt" || fail "quarnel did not get the new file first: $(cat "$work/quarnel.txt")"
grep -qx '+ ReportCount: Integer' "$work/quarnel.txt" || fail "the new variable is not reported as added: $(cat "$work/quarnel.txt")"

export BREVANT_LOG="$work/brevant.txt"
git difftool -y -t brevant >/dev/null 2>&1 || fail "git difftool -t brevant"
if [ -z "$brevant" ]; then
  {
    echo Inventory.pas
    cat "$examples/Inventory.pas"
  } >"$work/expected-new.txt"
  lines=$(wc -l <"$work/expected-new.txt")
  head -n "$lines" "$BREVANT_LOG" | cmp -s - "$work/expected-new.txt" || fail "brevant did not get the new file first"
  tail -n +"$((lines + 1))" "$BREVANT_LOG" | tail -n +2 | cmp -s - "$examples/Inventory.~pa" ||
    fail "brevant did not get the old version second"
else
  [ "$(head -n 1 "$BREVANT_LOG.args")" = Inventory.pas ] || fail "brevant did not get the new file first"
  grep -qx 'NORMAL Brevant' "$BREVANT_LOG" || fail "brevant did not show the pair: $(cat "$BREVANT_LOG")"
fi

# An added and a deleted file: git names /dev/null for the missing side,
# which both programs read as an empty file. quarnel reports the file
# under Heading with Line and notes nothing on the empty side; brevant gets
# /dev/null as its argument Argument (1 the new file, 2 the old one) and
# compares the pair.
one_side() {
  what=$1 heading=$2 line=$3 argument=$4
  git difftool -y -t quarnel --cached -- Added.pas >"$work/$what.txt" 2>"$work/$what.err" ||
    fail "$what file: $(cat "$work/$what.txt" "$work/$what.err")"
  grep -qx "\*\*\*\*\* $heading" "$work/$what.txt" || fail "$what file: $(cat "$work/$what.txt")"
  grep -qx -- "$line" "$work/$what.txt" || fail "$what file not reported: $(cat "$work/$what.txt")"
  [ ! -s "$work/$what.err" ] || fail "$what file: a note on the empty side: $(cat "$work/$what.err")"
  git difftool -y -t brevant --cached -- Added.pas >/dev/null 2>&1 || fail "git difftool -t brevant on the $what file"
  [ "$(sed -n "${argument}p" "$BREVANT_LOG.args")" = /dev/null ] || fail "brevant did not get /dev/null for the $what file"
  if [ -n "$brevant" ]; then
    grep -qx 'NORMAL Brevant' "$BREVANT_LOG" && ! grep -q '^DIALOG' "$BREVANT_LOG" ||
      fail "brevant did not compare the $what file: $(cat "$BREVANT_LOG")"
  fi
}
git commit -qam "the version after"
cp Inventory.pas Added.pas
git add Added.pas
one_side added Added.pas '+ ReportCount: Integer' 2
git commit -qm "a file added"
git rm -q Added.pas
one_side deleted /dev/null '- ReportCount: Integer' 1
git commit -qm "a file deleted"

# The external-diff wrapper of the README: git hands an external diff seven
# arguments, and the wrapper passes the new file and the old one.
readme_block 'exec quarnel "$5" "$2"' >"$work/bin/quarnel-git"
[ -s "$work/bin/quarnel-git" ] || fail "no external-diff wrapper in the README"
chmod +x "$work/bin/quarnel-git"
cp "$examples/Inventory.~pa" Inventory.pas
for how in GIT_EXTERNAL_DIFF diff.external; do
  if [ $how = GIT_EXTERNAL_DIFF ]; then
    GIT_EXTERNAL_DIFF=quarnel-git git diff >"$work/external.txt" 2>&1 || fail "$how: $(cat "$work/external.txt")"
  else
    git -c diff.external=quarnel-git diff >"$work/external.txt" 2>&1 || fail "$how: $(cat "$work/external.txt")"
  fi
  grep -qx '\*\*\*\*\* Inventory.pas' "$work/external.txt" || fail "$how: $(cat "$work/external.txt")"
  grep -qx -- '- ReportCount: Integer' "$work/external.txt" || fail "$how: the change is not seen: $(cat "$work/external.txt")"
done

# A reader that goes away: no message from quarnel, none from git.
mkdir more
for i in 1 2 3 4; do sed "s/ReportCount/Count$i/" "$examples/Inventory.pas" >"more/Unit$i.pas"; done
git add more
git commit -qm "more units"
for i in 1 2 3 4; do cp "$examples/Inventory.~pa" "more/Unit$i.pas"; done
first=$(GIT_EXTERNAL_DIFF=quarnel-git git diff 2>"$work/head.err" | head -n 1)
[ "$first" = "Quarnel 1.9.0" ] || fail "git diff | head -1 gave: $first"
[ ! -s "$work/head.err" ] || fail "git diff | head -1 said: $(cat "$work/head.err")"
first=$( ("$quarnel" more/Unit1.pas Inventory.pas; echo $? >"$work/status") 2>"$work/head.err" | head -n 1)
[ "$first" = "Quarnel 1.9.0" ] || fail "quarnel | head -1 gave: $first"
[ ! -s "$work/head.err" ] || fail "quarnel | head -1 said: $(cat "$work/head.err")"
[ "$(cat "$work/status")" = 0 ] || fail "quarnel | head -1 ended with status $(cat "$work/status")"
git checkout -q -- .

# The tree script, on two trees and under "git difftool -d".
readme_block '# quarnel-tree NEW OLD' >"$work/bin/quarnel-tree"
[ -s "$work/bin/quarnel-tree" ] || fail "no tree script in the README"
chmod +x "$work/bin/quarnel-tree"
grep -E '^    git config --global difftool\.quarnel-tree\.cmd' "$readme" | sh
mkdir -p "$work/old/src/deep" "$work/new/src/deep"
cp "$examples/Inventory.~pa" "$work/old/src/deep/Deep.pas"
cp "$examples/Inventory.pas" "$work/new/src/deep/Deep.pas"
quarnel-tree "$work/new" "$work/old" >"$work/tree.txt" 2>&1 || fail "quarnel-tree: $(cat "$work/tree.txt")"
grep -qx "\*\*\*\*\* $work/new/src/deep/Deep.pas" "$work/tree.txt" || fail "quarnel-tree: $(cat "$work/tree.txt")"
mkdir -p src/deep
cp "$examples/Inventory.~pa" src/deep/Deep.pas
git add src
git commit -qm "a unit in a subfolder"
cp "$examples/Inventory.pas" src/deep/Deep.pas
git difftool -d -y -t quarnel-tree >"$work/dirdiff.txt" 2>&1 || fail "git difftool -d: $(cat "$work/dirdiff.txt")"
grep -q '^\*\*\*\*\* .*/src/deep/Deep.pas$' "$work/dirdiff.txt" || fail "git difftool -d: $(cat "$work/dirdiff.txt")"
grep -qx '+ ReportCount: Integer' "$work/dirdiff.txt" || fail "git difftool -d: not the new tree first: $(cat "$work/dirdiff.txt")"
