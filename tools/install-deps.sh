#!/usr/bin/env bash
# Installs the Debian packages Peepkin needs, only those missing.
#   tools/install-deps.sh run      what building and running the eyes needs
#   tools/install-deps.sh package  that, plus what making the Debian package needs
#   tools/install-deps.sh wayland  what the Wayland suite and benchmark need beside the build
#   tools/install-deps.sh test     all of that, plus everything the tests use
set -euo pipefail

# The build (the program with the session bus its compositor helpers speak on,
# the scenario runner and its pictures) and the font of the Japanese menu.
run_packages=(cmake g++ make libfltk1.3-dev libxft-dev libx11-dev libx11-xcb-dev libxcb1-dev libxext-dev libxtst-dev libsm-dev
  libxinerama-dev libxi-dev libdbus-1-dev pkg-config libpng-dev libgif-dev fonts-vlgothic)
# What making the Debian package needs beside the build (cpack finds the
# package's dependencies with dpkg-shlibdeps and file).
package_packages=(dpkg-dev file)
# The unit tests and benchmarks (dbus-daemon for a private session bus); the fuzzer (clang); the X11 suite's desktop
# (xvfb, openbox, tint2) and tools (xdotool; xprop and xdpyinfo from x11-utils;
# xlogo and, for the benchmark, xeyes from x11-apps; two more window managers,
# metacity and icewm; wmctrl for a pager's requests; xsm from x11-session-utils
# with iceauth from x11-xserver-utils; Xephyr
# for a desktop of two monitors side by side); the
# Windows build and its suite (icotool makes the icon, makensis the installer,
# wrestool and unzip take them apart again); the package suite (desktop-file-validate, man,
# lintian; rsvg-convert and ImageMagick to measure the icons; appstreamcli); node runs the
# compositor helpers against stand-ins of the shell and of KWin.
test_packages=(libgtest-dev libbenchmark-dev dbus-daemon clang libclang-rt-14-dev xvfb openbox tint2 xdotool
  x11-utils x11-apps metacity icewm wmctrl x11-session-utils x11-xserver-utils xserver-xephyr g++-mingw-w64-x86-64 wine wine64
  desktop-file-utils man-db lintian librsvg2-bin imagemagick appstream nsis icoutils unzip nodejs)
# The Wayland suite and benchmark: two headless desktops with XWayland (GNOME
# Shell, KWin with the breeze title bars), their buses and settings tools (dbus,
# gsettings and gdbus from libglib2.0-bin, the dconf back end), and what its two
# small clients build with (the fake-input protocol description turned into code
# by wayland-scanner from libwayland-dev; GTK 3 for a native window; pkg-config).
# About 300 packages and 330 MB beside the other tests' (30 s to install with a
# warm package cache).
wayland_packages=(gnome-shell kwin-wayland breeze plasma-wayland-protocols libwayland-dev libgtk-3-dev
  dbus dbus-daemon libglib2.0-bin dconf-gsettings-backend xwayland x11-apps x11-utils pkg-config imagemagick)

wanted=("${run_packages[@]}")
case ${1:-run} in
  run) ;;
  package) wanted+=("${package_packages[@]}") ;;
  wayland) wanted+=("${wayland_packages[@]}") ;;
  test) wanted+=("${package_packages[@]}" "${test_packages[@]}" "${wayland_packages[@]}") ;;
  *) echo "usage: $0 [run|package|wayland|test]" >&2; exit 2 ;;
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
