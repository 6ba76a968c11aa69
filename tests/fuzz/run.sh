#!/usr/bin/env bash
# Builds the settings-file fuzzer with clang and runs it for a bounded number of
# inputs (default 60000, about half a minute) from the corpus kept in the
# repository, with a fixed seed so that a run is the same every time. New inputs
# go to a scratch folder; the repository's corpus is not changed.
#   tests/fuzz/run.sh [RUNS [SEED]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-60000}
seed=${2:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$root" \
  "$here/profile_fuzz.cpp" "$root/platform/framework/profile.cpp" "$root/platform/posix/profilefiles.cpp" \
  -o "$work/profile_fuzz"
mkdir -p "$work/corpus"
# Crash inputs go to the scratch folder too; on a failure the whole report is shown.
if ! "$work/profile_fuzz" -runs="$runs" -seed="$seed" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/" \
  "$work/corpus" "$here/corpus/profile" >"$work/log" 2>&1; then
  cat "$work/log"
  for crash in "$work"/crash-* "$work"/timeout-* "$work"/leak-*; do
    [ -e "$crash" ] && echo "input that failed (hex): $(od -An -tx1 -v "$crash" | tr -d ' \n' | head -c 2000)"
  done
  exit 1
fi
tail -n 5 "$work/log"
