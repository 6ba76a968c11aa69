#!/usr/bin/env bash
# Runs every test of Peepkin on this machine, installing what they need:
# the unit and scenario tests, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzer for a bounded number of inputs, the end-to-end
# suites on a virtual X display (the Linux build under openbox and tint2, the
# Windows build under Wine) and in headless GNOME and KDE Wayland sessions, the
# Debian package, and the README's commands run from a fresh clone.
set -uo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)

tools/install-deps.sh test || { echo "could not install the test dependencies"; exit 1; }

passed=0
failed=0
suite() {
  local name=$1
  shift
  echo
  echo "=== $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "=== $name FAILED"
  fi
}

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j"$jobs"
}

mkdir -p build
suite "build" build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
suite "unit and scenario tests" ctest --test-dir build --output-on-failure -j"$jobs"

mkdir -p build-sanitize
suite "sanitizer build" build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPEEPKIN_SANITIZE=ON
suite "unit and scenario tests, sanitized" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

suite "fuzzing the settings file reader and writer" tests/fuzz/run.sh 60000

[ -x tests/e2e/x11/run.sh ] && suite "end to end on X11" tests/e2e/x11/run.sh "$root/build"
[ -x tests/e2e/wayland/run.sh ] && suite "end to end in Wayland sessions (GNOME Shell, KWin)" tests/e2e/wayland/run.sh "$root/build"
[ -x tests/package/run.sh ] && suite "the Debian package, installed and started" tests/package/run.sh "$root/build"
if [ -x tests/e2e/wine/run.sh ]; then
  mkdir -p build-win
  suite "Windows build" build build-win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
  suite "end to end under Wine" tests/e2e/wine/run.sh "$root/build" "$root/build-win"
  suite "the settings engine against the system's profile functions" tests/diff/run.sh "$root/build-win"
fi
suite "faults: kills, signals, full disks, read-only places, the single copy, hostile input" \
  tests/faults/run.sh "$root/build" "$root/build-sanitize" "$root/build-win"
[ -x tests/readme/run.sh ] && suite "the README's commands, from a fresh clone" tests/readme/run.sh

echo
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
