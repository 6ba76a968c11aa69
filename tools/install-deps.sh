#!/usr/bin/env bash
# Installs the Debian packages Peepkin needs, only those missing.
#   tools/install-deps.sh run      what building and running the eyes needs
#   tools/install-deps.sh package  that, plus what making the Debian package needs
#   tools/install-deps.sh test     all of that, plus everything the tests use
set -euo pipefail

# The build (the program, the scenario runner and its pictures) and the font of
# the Japanese menu.
run_packages=(cmake g++ make libfltk1.3-dev libxft-dev libx11-dev libx11-xcb-dev libxcb1-dev libxext-dev libxtst-dev libsm-dev
  libxinerama-dev libpng-dev libgif-dev fonts-vlgothic)
# What making the Debian package needs beside the build (cpack finds the
# package's dependencies with dpkg-shlibdeps and file).
package_packages=(dpkg-dev file)
# The unit tests and benchmarks; the fuzzer (clang); the X11 suite's desktop
# (xvfb, openbox, tint2) and tools (xdotool; xprop and xdpyinfo from x11-utils;
# xlogo and, for the benchmark, xeyes from x11-apps; a second window manager,
# metacity; xsm from x11-session-utils with iceauth from x11-xserver-utils; Xephyr
# for a desktop of two monitors side by side); the
# Windows build and its suite (icotool makes the icon, makensis the installer,
# wrestool and unzip take them apart again); the package suite (desktop-file-validate, man,
# lintian; rsvg-convert and ImageMagick to measure the icons; appstreamcli).
test_packages=(libgtest-dev libbenchmark-dev clang libclang-rt-14-dev xvfb openbox tint2 xdotool
  x11-utils x11-apps metacity x11-session-utils x11-xserver-utils xserver-xephyr g++-mingw-w64-x86-64 wine wine64
  desktop-file-utils man-db lintian librsvg2-bin imagemagick appstream nsis icoutils unzip)

wanted=("${run_packages[@]}")
case ${1:-run} in
  run) ;;
  package) wanted+=("${package_packages[@]}") ;;
  test) wanted+=("${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|package|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
