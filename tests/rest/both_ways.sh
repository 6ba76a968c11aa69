#!/usr/bin/env bash
# both_ways.sh BUILD: every scenario file and every unit test, run once with every
# tick (PEEPKIN_EVERY_TICK=1) and once with the still ticks left out, shows the
# same: output, status, the pictures with their tick times, every window-procedure
# call (moves, paints, input, commands) and the files written. Only the calls of
# ticks that were left out may be missing, and those are calls that did nothing:
# a WM_TIMER whose start and end lines follow each other with nothing between.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD" >&2; exit 2; }
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/peepkin-both-ways.XXXXXX)
trap 'rm -rf "$work"' EXIT

PEEPKIN_EVERY_TICK=1 "$src/tools/snapshot.sh" "$build" "$work/every" >/dev/null || exit 1
PEEPKIN_EVERY_TICK=0 "$src/tools/snapshot.sh" "$build" "$work/rest" >/dev/null || exit 1

# A tick that did nothing: "> HWND 0x113 ..." followed at once by "< HWND 0x113 ...".
drop_empty_ticks() {
  awk '
    held != "" {
      split(held, h, " "); split($0, c, " ")
      if (c[2] == "<" && c[3] == h[3] && c[4] == "0x113") { held = ""; next }
      print held; held = ""
    }
    { split($0, c, " ") }
    c[2] == ">" && c[4] == "0x113" { held = $0; next }
    { print }
    END { if (held != "") print held }
  ' "$1" >"$1.tmp" && mv "$1.tmp" "$1"
}
for side in every rest; do
  while IFS= read -r -d '' f; do drop_empty_ticks "$f"; done \
    < <(find "$work/$side" \( -name trace -o -path '*/unit/traces/*' \) -type f -print0)
  # A sanitized build's runtime names its process in its notes.
  find "$work/$side" \( -name stderr -o -name stdout \) -type f -exec sed -i -E 's/^==[0-9]+==/==PID==/' {} +
done

if ! diff -r "$work/every" "$work/rest" >"$work/diff"; then
  echo "the two runs differ:"
  head -n 60 "$work/diff"
  exit 1
fi
# The comparison saw something: a trace with pictures in it on both sides.
if ! grep -rqs present "$work/rest/scenarios"; then
  echo "no pictures were traced"
  exit 1
fi
echo "identical both ways: $(find "$work/rest/scenarios" -name status | wc -l) scenarios, $(ls "$work/rest/unit/traces" | wc -l) unit tests"
