#!/usr/bin/env bash
# The differential test of the settings engine under Wine: a seeded corpus of
# random settings files read and written through the engine (as the Windows
# build uses it) and through the system's own profile functions, every answer
# compared. Disagreements with a known reason are listed (docs/reliability.md
# says why each remains); any other one fails the test.
#   run.sh WINDOWS_BUILD_DIR [COUNT [SEED]]
set -u
win_build=$(cd "${1:?usage: run.sh WINDOWS_BUILD_DIR [COUNT [SEED]]}" && pwd) || exit 2
count=${2:-2000}
seed=${3:-1}
exe=$win_build/peepkin-profile-diff.exe
[ -f "$exe" ] || { echo "$0: missing $exe" >&2; exit 2; }

work=$(mktemp -d /tmp/peepkin-diff.XXXXXX)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The system's code page of the comparison: Windows-1252.
export LANG=en_US.UTF-8 LC_ALL=
unset DISPLAY
cleanup() {
    wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
wineboot -i >"$work/wineboot.log" 2>&1
wineserver -w
mkdir -p "$work/files"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
wine "$exe" "$(winpath "$work/files")" "$(winpath "$work/report")" "$count" "$seed" >"$work/wine.log" 2>&1
status=$?
[ -f "$work/report" ] || { echo "no report; wine said:"; cat "$work/wine.log"; exit 1; }
grep '^case' "$work/report" | grep -A1 UNEXPLAINED | head -40
grep '^reason' "$work/report"
tail -n 1 "$work/report"
exit $status
