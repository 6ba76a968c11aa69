#!/usr/bin/env bash
# Builds Peepkin (installing what it needs on Debian) and starts the eyes on
# your X display. Arguments are passed to the program (any argument makes it end
# at once, as it always has).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh run
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEEPKIN_TESTS=OFF >build-run.configure.log 2>&1 ||
  { cat build-run.configure.log; exit 1; }
# Progress only when something is built: the lines saying a target is up to
# date are left out, so a start with nothing to build is quiet.
cmake --build build-run -j"$(nproc)" --target peepkin peepkin-tasklist |
  sed -u -e '/^\[ *[0-9]*%\] Built target /d' -e '/^Consolidate compiler generated dependencies of target /d'
if [ -z "${DISPLAY:-}" ]; then
  echo "Peepkin needs an X display, and DISPLAY is not set."
  echo "Run it from a desktop session, or on a virtual display: xvfb-run -s '-screen 0 1024x768x24' ./peepkin.sh"
  exit 1
fi
exec build-run/peepkin "$@"
