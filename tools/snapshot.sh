#!/usr/bin/env bash
# tools/snapshot.sh BUILD OUT: everything the simulated desktop shows of a build,
# kept in OUT for comparing two builds with `diff -r`: for every scenario file its
# output, status, trace of window-procedure calls and the files it wrote (pictures,
# recordings, the programs' settings files), and for every unit test its trace.
# A change that must not change behaviour leaves two snapshots identical.
# PEEPKIN_EVERY_TICK=1 in the environment runs every tick, =0 lets the program
# leave out its still ticks (tests/rest/both_ways.sh compares the two).
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD OUT" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=$2
[ -x "$build/peepkin-sim" ] || { echo "$0: no peepkin-sim in $build" >&2; exit 2; }
rm -rf "$out" && mkdir -p "$out" && out=$(cd "$out" && pwd)

scenarios=$(cd "$src" && find tests/scenarios tests/runner docs res -name '*.scn' | sort)
for scn in $scenarios; do
  d=$out/scenarios/${scn%.scn}
  mkdir -p "$d/written" "$d/worlds"
  # Errors name the file as given: relative to the source tree in both builds.
  (cd "$d/written" && PEEPKIN_TRACE=$d/trace PEEPKIN_SIM_KEEP_FILES=$d/worlds \
     "$build/peepkin-sim" "$src/$scn" >"$d/stdout" 2>"$d/stderr"; echo $? >"$d/status")
  sed -i "s|$src/||g" "$d/stdout" "$d/stderr"
done

mkdir -p "$out/unit/traces"
PEEPKIN_TRACE_DIR=$out/unit/traces PEEPKIN_SIM_KEEP_FILES=$out/unit/worlds \
  "$build/tests/unit_tests" --gtest_print_time=0 >"$out/unit/stdout" 2>&1
echo $? >"$out/unit/status"
echo "$out: $(find "$out/scenarios" -name status | wc -l) scenarios, $(ls "$out/unit/traces" | wc -l) unit tests"
