#!/bin/sh
# Installs the Debian packages the build and the tests need; does nothing
# when they are all there already.
set -eu
# fonts-noto-mono and fonts-urw-base35 make the widget tests' desktop font
# set (tests/fonts); the tests read them from /usr/share/fonts. xvfb gives
# the tests of the editors' keys an X server of their own (tests/tools/on-xvfb.sh).
packages="cmake ninja-build g++ binutils libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev qt6-base-dev fonts-dejavu-core fonts-noto-mono fonts-urw-base35 git dpkg-dev desktop-file-utils lintian xvfb"
missing=""
for p in $packages; do
  # A removed package can leave its configuration behind, and dpkg -s
  # still answers for it; only "install ok installed" counts.
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
