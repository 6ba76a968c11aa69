#!/usr/bin/env bash
# Builds the settings-file fuzzer with clang and runs it for a bounded time
# (seconds, default 30) from the corpus kept in the repository. New inputs go to
# a scratch folder; the repository's corpus is not changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$root" \
  "$here/profile_fuzz.cpp" "$root/platform/framework/profile.cpp" -o "$work/profile_fuzz"
mkdir -p "$work/corpus"
# Crash inputs go to the scratch folder too; on a failure the whole report is shown.
if ! "$work/profile_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/" \
  "$work/corpus" "$here/corpus/profile" >"$work/log" 2>&1; then
  cat "$work/log"
  for crash in "$work"/crash-* "$work"/timeout-* "$work"/leak-*; do
    [ -e "$crash" ] && echo "input that failed (hex): $(od -An -tx1 -v "$crash" | tr -d ' \n' | head -c 2000)"
  done
  exit 1
fi
tail -n 5 "$work/log"
