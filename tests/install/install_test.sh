#!/bin/sh
# The install rules and the packages, tried from a build tree:
#   install_test.sh install BUILD SOURCE HARDENING PACKAGE...  installs into
#     a temporary DESTDIR: each package's files are there (the programs,
#     their manual pages and changelogs; brevant's desktop entry, which
#     declares no MIME type, its icon and the README as its help), and the
#     installed quarnel compares the bundled example;
#   install_test.sh package BUILD SOURCE HARDENING PACKAGE...  makes the
#     Debian packages with CPack: each holds its own files, depends on the
#     libraries its program is linked with (quarnel on no Qt library,
#     brevant on Qt), and lintian finds nothing but the missing copyright
#     file; packaging again gives the same bytes, and without
#     dpkg-shlibdeps packaging fails instead of leaving Depends out.
# PACKAGE is quarnel or brevant, the packages the build makes. HARDENING
# says which of Debian's hardening the build has: "full", "nofortify" (the
# Debug build, which has no optimisation for it) or "none".
set -eu
mode=$1
build=$2
source=$3
hardening=$4
shift 4
packages=$*
work=$(mktemp -d /tmp/quarnel-install-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The files of a package, below the prefix /usr.
files_of() {
  case $1 in
    quarnel)
      echo bin/quarnel share/man/man1/quarnel.1.gz share/doc/quarnel/changelog.gz
      ;;
    brevant)
      echo bin/brevant share/man/man1/brevant.1.gz share/doc/brevant/changelog.gz \
        share/brevant/README.md share/brevant/docs/brevant.png \
        share/applications/brevant.desktop share/icons/hicolor/scalable/apps/brevant.svg
      ;;
    *)
      fail "unknown package $1"
      ;;
  esac
}

# The symbolic links of a package, "name target", below the prefix /usr:
# the doc folder links to the help.
links_of() {
  case $1 in
    brevant) echo share/doc/brevant/README.md ../../brevant/README.md share/doc/brevant/docs ../../brevant/docs ;;
  esac
}

# Where the build tree holds a package's program.
program_of() {
  case $1 in
    quarnel) echo console/quarnel ;;
    brevant) echo app/brevant ;;
  esac
}

# A manual page is compressed without a name or time stamp, and its title
# and NAME line are those of its program.
check_manual_page() {
  page=$1
  program=$2
  gzip -t "$page" || fail "$page is not a gzip file"
  # gzip's header: no flags (so no name) and no time stamp.
  [ "$(od -An -tx1 -j3 -N5 "$page" | tr -d ' \n')" = 0000000000 ] || fail "$page keeps its name or time"
  gzip -dc "$page" >"$work/page.txt"
  upper=$(echo "$program" | tr a-z A-Z)
  grep -q "^\.TH $upper 1 " "$work/page.txt" || fail "$page has no title for $program"
  grep -q "^$program \\\\- " "$work/page.txt" || fail "$page has no NAME line for $program"
}

case $mode in
  install)
    root=$work/root
    DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log"
    for package in $packages; do
      for file in $(files_of "$package"); do
        [ -f "$root/usr/$file" ] || fail "usr/$file of $package is not installed"
      done
      [ -x "$root/usr/bin/$package" ] || fail "usr/bin/$package is not executable"
      check_manual_page "$root/usr/share/man/man1/$package.1.gz" "$package"
      gzip -dc "$root/usr/share/doc/$package/changelog.gz" | cmp -s - "$source/packaging/changelog" ||
        fail "the changelog of $package is not the project's"
    done
    case " $packages " in
      *" brevant "*)
        entry=$root/usr/share/applications/brevant.desktop
        desktop-file-validate "$entry" || fail "the desktop entry is not valid"
        grep -qx 'Exec=brevant %F' "$entry" || fail "the desktop entry does not pass the files on"
        ! grep -q '^MimeType' "$entry" || fail "the desktop entry declares a MIME type: $(grep '^MimeType' "$entry")"
        grep -qx 'Icon=brevant' "$entry" || fail "the desktop entry does not name the icon"
        cmp -s "$root/usr/share/brevant/README.md" "$source/README.md" || fail "the help is not the README"
        ;;
    esac
    for package in $packages; do
      set -- $(links_of "$package")
      while [ $# -ge 2 ]; do
        [ "$(readlink "$root/usr/$1")" = "$2" ] || fail "usr/$1 of $package is not a link to $2"
        [ -e "$root/usr/$1" ] || fail "usr/$1 of $package links to nothing"
        shift 2
      done
    done

    # The installed console program on the bundled example.
    cp "$source/examples/Inventory.pas" "$source/examples/Inventory.~pa" "$work"
    (cd "$work" && "$root/usr/bin/quarnel" Inventory.pas) >"$work/report.txt" || fail "quarnel did not run"
    grep -qx '\*\*\*\*\* Inventory.pas' "$work/report.txt" || fail "no report heading: $(cat "$work/report.txt")"
    grep -qx '+ ReportCount: Integer' "$work/report.txt" || fail "the report misses a change: $(cat "$work/report.txt")"
    ;;
  package)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
      fail "cpack: $(cat "$work/cpack.log")"
    # The files carry the last commit's time: packaging again gives the
    # same bytes.
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/again" >"$work/cpack.log" 2>&1 ||
      fail "cpack: $(cat "$work/cpack.log")"
    for deb in "$work"/package/*.deb; do
      cmp -s "$deb" "$work/again/$(basename "$deb")" || fail "packaging $(basename "$deb") again gave other bytes"
    done
    # Without dpkg-shlibdeps the packages would depend on nothing: cpack
    # must fail and say why. Programs are looked for on PATH alone here,
    # which lacks it.
    mkdir "$work/path"
    for tool in dpkg file gzip sh git; do
      ln -s "$(command -v "$tool")" "$work/path/$tool"
    done
    if PATH=$work/path "$(command -v cpack)" -D CMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF -G DEB \
      --config "$build/CPackConfig.cmake" -B "$work/none" >"$work/none.log" 2>&1; then
      fail "cpack made packages without dpkg-shlibdeps"
    fi
    tr -s ' \n' ' ' <"$work/none.log" | grep -q 'dpkg-shlibdeps was not found' ||
      fail "cpack without dpkg-shlibdeps does not say so: $(cat "$work/none.log")"
    made=$(cd "$work/package" && ls ./*.deb | sed 's|^\./||; s|_.*||' | sort | tr '\n' ' ')
    [ "$made" = "$(echo $packages | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
      fail "the packages made are $made, not $packages"
    # Tags lintian may give: the project has no copyright file yet, and a
    # build without some hardening lacks it.
    allowed='no-copyright-file'
    case $hardening in
      nofortify) allowed="$allowed|hardening-no-fortify-functions" ;;
      none) allowed="$allowed|hardening-no-[a-z]*" ;;
    esac
    for package in $packages; do
      set -- "$work"/package/"${package}"_*.deb
      deb=$1
      [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "$deb is not named $package"
      dpkg-deb -c "$deb" >"$work/contents.txt"
      for file in $(files_of "$package"); do
        grep -q " ./usr/$file\$" "$work/contents.txt" || fail "the package $package lacks /usr/$file"
      done
      set -- $(links_of "$package")
      while [ $# -ge 2 ]; do
        grep -q " ./usr/$1 -> $2\$" "$work/contents.txt" || fail "the package $package lacks the link /usr/$1"
        shift 2
      done
      # Each program is in its own package only.
      for other in quarnel brevant; do
        [ "$other" = "$package" ] && continue
        ! grep -q " ./usr/bin/$other\$" "$work/contents.txt" || fail "the package $package holds $other"
      done
      depends=$(dpkg-deb -f "$deb" Depends)
      for library in libc6 libstdc++6; do
        echo "$depends" | grep -q "$library" || fail "$package does not depend on $library: $depends"
      done
      case $package in
        quarnel) ! echo "$depends" | grep -q 'libqt' || fail "quarnel depends on Qt: $depends" ;;
        brevant) echo "$depends" | grep -q 'libqt6widgets6' || fail "brevant does not depend on Qt: $depends" ;;
      esac
      # mimalloc, where the program is linked with it.
      if readelf -d "$build/$(program_of "$package")" | grep -q 'NEEDED.*libmimalloc'; then
        echo "$depends" | grep -q 'libmimalloc' || fail "$package is linked with mimalloc but does not depend on it: $depends"
      fi
      # Its errors and warnings, one a line ("E: brevant: tag ..."); its own
      # notes (such as one about running as root) are not about the package.
      lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
      grep -q "^[EW]: $package: no-copyright-file" "$work/lintian.txt" ||
        fail "lintian did not look at $package: $(cat "$work/lintian.txt")"
      if grep -E '^[A-Z]: ' "$work/lintian.txt" | grep -Ev "^[EW]: $package: ($allowed)( |\$)" | grep -q .; then
        fail "lintian on $package: $(cat "$work/lintian.txt")"
      fi
    done
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
