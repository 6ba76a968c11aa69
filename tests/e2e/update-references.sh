#!/usr/bin/env bash
# Takes the pictures of the X11 and the Wine suites anew and makes them the
# references they are checked against (tests/e2e/x11/reference and
# tests/e2e/wine/reference). Look at every picture before committing it.
#   tests/e2e/update-references.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -u
[ $# -eq 2 ] || { echo "usage: $0 LINUX_BUILD_DIR WINDOWS_BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
export PEEPKIN_E2E_UPDATE_REFERENCES=1
status=0
"$here/x11/run.sh" "$1" || status=1
"$here/wine/run.sh" "$1" "$2" || status=1
exit $status
