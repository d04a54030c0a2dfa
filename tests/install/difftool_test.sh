#!/bin/sh
# The README's git configuration on a real repository: a unit is committed,
# changed, and "git difftool" runs each program with the new file first;
# then quarnel compares a file added and a file deleted.
#   difftool_test.sh QUARNEL README
# quarnel is the built one; brevant is a stand-in that records what git
# hands it, since the real one waits for its window to be closed.
set -eu
quarnel=$1
readme=$2
examples=$(dirname "$readme")/examples
work=$(mktemp -d /tmp/quarnel-difftool-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# A home of its own, so that "git config --global" writes there.
export HOME="$work/home"
export GIT_CONFIG_NOSYSTEM=1
unset XDG_CONFIG_HOME GIT_DIR GIT_WORK_TREE
mkdir -p "$HOME" "$work/bin" "$work/repo"
ln -s "$quarnel" "$work/bin/quarnel"
cat >"$work/bin/brevant" <<'STANDIN'
#!/bin/sh
for argument in "$@"; do
  printf '%s\n' "$argument"
  cat "$argument"
done >"$BREVANT_LOG"
STANDIN
chmod +x "$work/bin/brevant"
export PATH="$work/bin:$PATH"

# The configuration lines exactly as the README gives them.
grep '^    git config --global difftool\.' "$readme" >"$work/config.sh" || fail "no git configuration in the README"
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
{
  echo Inventory.pas
  cat "$examples/Inventory.pas"
} >"$work/expected-new.txt"
lines=$(wc -l <"$work/expected-new.txt")
head -n "$lines" "$BREVANT_LOG" | cmp -s - "$work/expected-new.txt" || fail "brevant did not get the new file first"
tail -n +"$((lines + 1))" "$BREVANT_LOG" | tail -n +2 | cmp -s - "$examples/Inventory.~pa" ||
  fail "brevant did not get the old version second"

# An added and a deleted file: git names /dev/null for the missing side,
# which quarnel reads as an empty file.
git commit -qam "the version after"
cp Inventory.pas Added.pas
git add Added.pas
git difftool -y -t quarnel --cached -- Added.pas >"$work/added.txt" 2>&1 || fail "added file: $(cat "$work/added.txt")"
grep -qx '\*\*\*\*\* Added.pas' "$work/added.txt" || fail "added file: $(cat "$work/added.txt")"
grep -qx '+ ReportCount: Integer' "$work/added.txt" || fail "added file not reported as added: $(cat "$work/added.txt")"
git commit -qm "a file added"
git rm -q Added.pas
git difftool -y -t quarnel --cached -- Added.pas >"$work/deleted.txt" 2>&1 || fail "deleted file: $(cat "$work/deleted.txt")"
grep -qx '\*\*\*\*\* /dev/null' "$work/deleted.txt" || fail "deleted file: $(cat "$work/deleted.txt")"
grep -qx -- '- ReportCount: Integer' "$work/deleted.txt" || fail "deleted file not reported as deleted: $(cat "$work/deleted.txt")"
