#!/bin/sh
# The install rules, tried from a build tree:
#   install_test.sh install BUILD SOURCE  installs into a temporary DESTDIR:
#     both programs, the desktop entry and the icon are there, and the
#     installed quarnel compares the bundled example;
#   install_test.sh package BUILD SOURCE  makes the Debian package with
#     CPack: it holds both programs and the desktop entry and depends on Qt.
set -eu
mode=$1
build=$2
source=$3
work=$(mktemp -d /tmp/quarnel-install-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

case $mode in
  install)
    root=$work/root
    DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log"
    for program in quarnel brevant; do
      [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not installed"
    done
    entry=$root/usr/share/applications/brevant.desktop
    [ -f "$entry" ] || fail "the desktop entry is not installed"
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/brevant.svg" ] || fail "the icon is not installed"
    desktop-file-validate "$entry" || fail "the desktop entry is not valid"
    grep -qx 'Exec=brevant %F' "$entry" || fail "the desktop entry does not pass the files on"
    grep -qx 'MimeType=text/x-pascal;' "$entry" || fail "the desktop entry does not name the Pascal type"
    grep -qx 'Icon=brevant' "$entry" || fail "the desktop entry does not name the icon"

    # The installed console program on the bundled example.
    cp "$source/examples/Inventory.pas" "$source/examples/Inventory.~pa" "$work"
    (cd "$work" && "$root/usr/bin/quarnel" Inventory.pas) >"$work/report.txt" || fail "quarnel did not run"
    grep -qx '\*\*\*\*\* Inventory.pas' "$work/report.txt" || fail "no report heading: $(cat "$work/report.txt")"
    grep -qx '+ ReportCount: Integer' "$work/report.txt" || fail "the report misses a change: $(cat "$work/report.txt")"
    ;;
  package)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
      fail "cpack: $(cat "$work/cpack.log")"
    set -- "$work"/package/*.deb
    [ -f "$1" ] || fail "no package was made"
    dpkg-deb -c "$1" >"$work/contents.txt"
    for file in ./usr/bin/quarnel ./usr/bin/brevant ./usr/share/applications/brevant.desktop \
        ./usr/share/icons/hicolor/scalable/apps/brevant.svg; do
      grep -q " $file\$" "$work/contents.txt" || fail "the package lacks $file"
    done
    depends=$(dpkg-deb -f "$1" Depends)
    for library in libqt6widgets6 libc6 libstdc++6; do
      echo "$depends" | grep -q "$library" || fail "the package does not depend on $library: $depends"
    done
    [ "$(dpkg-deb -f "$1" Package)" = quarnel ] || fail "the package is not named quarnel"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
