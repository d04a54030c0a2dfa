#!/bin/sh
# Installs the Debian packages of a set; does nothing when they are all
# there already.
#   deps.sh console          what building quarnel alone needs
#                            (scripts/example.sh)
#   deps.sh console-package  that, and what packaging it needs
#   deps.sh [all]            everything: both programs, the tests, the
#                            benchmarks and the packages (scripts/test.sh, CI)
set -eu
set=${1:-all}
# libmimalloc-dev is optional for the build; quarnel's folder modes run
# faster with it, and its package then depends on it.
console="cmake ninja-build g++ binutils libmimalloc-dev"
# dpkg-shlibdeps (dpkg-dev) names the libraries in the packages' Depends
# (cpack refuses to package without it); CPack looks at the files with file.
package="dpkg-dev file"
# fonts-noto-mono, fonts-urw-base35 and fonts-droid-fallback (CJK) make the
# widget tests' desktop font set (tests/fonts); the tests read them from
# /usr/share/fonts. xvfb gives
# the tests of the editors' keys (tests/tools/on-xvfb.sh) and of the real
# brevant's windows (tests/x11) an X server of their own; the latter look
# at the windows with xdotool and xprop (x11-utils).
tests="libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev fonts-dejavu-core fonts-noto-mono
  fonts-urw-base35 fonts-droid-fallback git desktop-file-utils lintian xvfb xdotool x11-utils"
# The console sets leave out what the packages only recommend (libc's
# tools with an image library, manual pages, Kerberos): quarnel needs
# none of it, and it would triple the download.
options="--no-install-recommends"
case $set in
  console) packages=$console ;;
  console-package) packages="$console $package" ;;
  all) packages="$console $package $tests" options="" ;;
  *)
    echo "usage: $0 [console|console-package|all]" >&2
    exit 2
    ;;
esac
missing=""
for p in $packages; do
  # A removed package can leave its configuration behind, and dpkg -s
  # still answers for it; only "install ok installed" counts.
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

# Another apt (an upgrade, a package manager window) may hold dpkg's lock:
# apt-get waits for it (up to ten minutes) instead of stopping at once.
wait=${DEPS_LOCK_WAIT:-600}
apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout="$wait" "$@"
}

# apt-get update does not wait for the lock of the package lists, which
# another update holds: it is tried again every few seconds until then.
update_lists() {
  waited=0
  until output=$(apt_get update -qq 2>&1); do
    case $output in
      *"Could not get lock"*) ;;
      *)
        printf '%s\n' "$output" >&2
        return 1
        ;;
    esac
    if [ "$waited" -ge "$wait" ]; then
      printf '%s\n' "$output" >&2
      return 1
    fi
    [ "$waited" -eq 0 ] && echo "deps.sh: waiting for another apt to release the package lists" >&2
    sleep 2
    waited=$((waited + 2))
  done
  [ -z "$output" ] || printf '%s\n' "$output"
}

update_lists
apt_get install -y -qq $options $missing
