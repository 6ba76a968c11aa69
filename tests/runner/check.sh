#!/usr/bin/env bash
# check.sh PEEPKIN_SIM FILE STATUS: the runner ends FILE with STATUS and, when it
# is not 0, names the file and the offending line in its message.
set -u
sim=$1 file=$2 want=$3
out=$("$sim" "$file" 2>&1)
got=$?
if [ "$got" != "$want" ]; then
  echo "expected status $want, got $got: $out"
  exit 1
fi
line=$(grep -n 'OFFENDING' "$file" | head -n 1 | cut -d: -f1)
if [ "$want" != 0 ] && ! grep -q "$(basename "$file"):$line: " <<<"$out"; then
  echo "the message does not name $(basename "$file"):$line: $out"
  exit 1
fi
exit 0
