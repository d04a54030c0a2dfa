#!/bin/sh
# scripts/deps.sh with dpkg-query, apt-get and sudo stood in for: each set
# asks apt for its own packages (the console sets for no Qt and no test
# library), apt-get waits for dpkg's lock, an update that finds the package
# lists locked by another apt is tried again, and nothing is installed when
# everything is there.
#   deps_test.sh SOURCE
set -eu
deps=$1/scripts/deps.sh
work=$(mktemp -d /tmp/quarnel-deps-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

mkdir "$work/bin"
# Installed: the packages listed in $work/installed.
cat >"$work/bin/dpkg-query" <<'STANDIN'
#!/bin/sh
for p; do :; done
grep -qx "$p" "$STANDIN_DIR/installed" 2>/dev/null && printf 'install ok installed'
exit 0
STANDIN
# While $STANDIN_DIR/locked is there, an update finds the lists locked (as
# when another apt updates them) and takes the file away.
cat >"$work/bin/apt-get" <<'STANDIN'
#!/bin/sh
echo "$*" >>"$STANDIN_DIR/apt.log"
case " $* " in
  *" update "*)
    if [ -e "$STANDIN_DIR/locked" ]; then
      rm "$STANDIN_DIR/locked"
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      exit 100
    fi
    ;;
esac
exit 0
STANDIN
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" STANDIN_DIR="$work" DEPS_LOCK_WAIT=30

# The packages the install of a run asked for, one a line, sorted.
installed_by() {
  rm -f "$work/apt.log"
  sh "$deps" "$@" >"$work/out.txt" 2>"$work/err.txt" || fail "deps.sh $*: $(cat "$work/err.txt")"
  grep -q ' update' "$work/apt.log" || fail "deps.sh $* did not update the package lists"
  if grep -v 'DPkg::Lock::Timeout=[0-9]' "$work/apt.log" | grep -q .; then
    fail "an apt-get without the lock's timeout: $(cat "$work/apt.log")"
  fi
  grep ' install ' "$work/apt.log" | sed 's/.* -qq//' | tr ' ' '\n' | grep -v '^--' | grep . | sort
}

: >"$work/locked"
installed_by console >/dev/null
[ "$(grep -c ' update' "$work/apt.log")" -eq 2 ] || fail "the locked update was not tried again: $(cat "$work/apt.log")"
grep -q 'waiting for another apt' "$work/err.txt" || fail "deps.sh did not say that it waits: $(cat "$work/err.txt")"

console="binutils cmake g++ libmimalloc-dev ninja-build"
[ "$(installed_by console | tr '\n' ' ')" = "$console " ] || fail "the console set: $(installed_by console)"
[ "$(installed_by console-package | tr '\n' ' ')" = "$(echo "$console dpkg-dev file" | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
  fail "the console-package set: $(installed_by console-package)"
for set in console console-package; do
  ! installed_by "$set" | grep -Eq 'qt|gtest|gmock|benchmark|fonts|lintian|xvfb' ||
    fail "the $set set installs more than quarnel needs: $(installed_by "$set")"
done
installed_by >"$work/all.txt"
for package in $console dpkg-dev qt6-base-dev libgtest-dev libbenchmark-dev git lintian xvfb; do
  grep -qx "$package" "$work/all.txt" || fail "the whole set lacks $package"
done
[ "$(installed_by all)" = "$(cat "$work/all.txt")" ] || fail "\"all\" is not the set without an argument"

# Only what is missing is installed; nothing at all when all is there.
echo cmake >"$work/installed"
! installed_by console | grep -qx cmake || fail "an installed package is installed again"
tr ' ' '\n' <<EOF >"$work/installed"
$console
EOF
rm -f "$work/apt.log"
sh "$deps" console || fail "deps.sh console with everything there"
[ ! -e "$work/apt.log" ] || fail "apt-get ran with everything there: $(cat "$work/apt.log")"

if sh "$deps" nonsense 2>"$work/err.txt"; then fail "an unknown set is taken"; fi
grep -q '^usage: ' "$work/err.txt" || fail "an unknown set: $(cat "$work/err.txt")"
