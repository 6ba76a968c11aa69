#!/usr/bin/env bash
# What the eyes pay for each move of another window when the desktop lists very
# many clients: the eyes in their default mode (a settings file without
# GOACTIVE, perched on the active window) on an Xvfb whose stand-in manager
# (bench/x11/clientlist.c) lists N clients, one of which moves a pixel every
# 50 ms in the moving slices and stays put in the still ones.
#
#   client_list.sh [-t SECONDS] [-r ROUNDS] [-n "4 200000"] BUILD_DIR
#
# -t the length of a slice (default 20), -r the still/moving pairs (default 3),
# -n the lengths of the client list (default "4 200000"). Prints, for each, the
# CPU a minute still and moving (from /proc/PID/schedstat), the CPU and the X
# requests a move (the moving slices less the still ones), and the time from
# the start until the start's reading of the list is over (a program without
# PEEPKIN_REQUEST_LOG shows no requests). Exits 1 when a move costs
# more than 1 ms of CPU or 2 requests with the longest list (before the event-fed
# mirror of the other windows it cost tens of milliseconds there).
set -u
here=$(cd "$(dirname "$0")" && pwd)
SLICE=20 ROUNDS=3 SIZES="4 200000"
while getopts "t:r:n:" opt; do
  case $opt in
    t) SLICE=$OPTARG ;;
    r) ROUNDS=$OPTARG ;;
    n) SIZES=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] && [ -x "$1/peepkin" ] || { echo "usage: $0 [-t S] [-r R] [-n SIZES] BUILD_DIR" >&2; exit 2; }
PEEPKIN=$(cd "$1" && pwd)/peepkin

for tool in Xvfb cc; do
  command -v $tool >/dev/null || { echo "$0: needs $tool (tools/install-deps.sh bench)" >&2; exit 2; }
done

WORK=$(mktemp -d /tmp/peepkin-client-list.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  [ -n "${PEEPKIN_BENCH_KEEP:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cc -O2 -o "$WORK/clientlist" "$here/clientlist.c" -lX11 || exit 2

cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
requests() { awk '{print $2}' "$1" 2>/dev/null | grep . || echo 0; }

status=0
printf '| clients | settled after (to 1 s) | CPU/min still | CPU/min moving | CPU a move | requests a move |\n'
printf '|---|---|---|---|---|---|\n'
for n in $SIZES; do
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$WORK/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q '[0-9]' "$WORK/display" && break; sleep 0.1; done
  export DISPLAY=:$(head -n 1 "$WORK/display")
  coproc LIST { exec "$WORK/clientlist" "$n"; }
  list_pid=$LIST_PID
  pids+=("$list_pid")
  read -r -t 600 ready <&"${LIST[0]}"
  [ "${ready:-}" = ready ] || { echo "$0: the stand-in manager did not start with $n clients" >&2; exit 2; }

  rm -rf "$WORK/config"
  mkdir -p "$WORK/config/peepkin"
  printf '[PEEPKIN]\r\nPOS=500 300\r\n' >"$WORK/config/peepkin/peepkin.ini"
  start=$(date +%s%N)
  XDG_CONFIG_HOME=$WORK/config PEEPKIN_REQUEST_LOG=$WORK/requests "$PEEPKIN" >"$WORK/eyes.log" 2>&1 &
  eyes=$!
  pids+=("$eyes")
  # Settled when the start's reading of the list is over: under 20 ms of CPU
  # in a second, twice in a row (a tick costs a fraction of a millisecond), or
  # after a minute at most, for a program that is never calm.
  sat= calm=0 last=$(cpu_ns "$eyes")
  for ((i = 0; i < 60; ++i)); do
    sleep 1
    now=$(cpu_ns "$eyes") || { echo "$0: the eyes ended with $n clients" >&2; exit 2; }
    if [ $((now - last)) -lt 20000000 ]; then calm=$((calm + 1)); else calm=0; fi
    last=$now
    [ $calm -ge 2 ] && break
  done
  sat=$((($(date +%s%N) - start) / 1000000))

  still_ns=0 moving_ns=0 still_req=0 moving_req=0 moves=0
  for ((round = 0; round < ROUNDS; ++round)); do
    c0=$(cpu_ns "$eyes") r0=$(requests "$WORK/requests")
    sleep "$SLICE"
    c1=$(cpu_ns "$eyes") r1=$(requests "$WORK/requests")
    kill -USR1 "$list_pid"
    sleep "$SLICE"
    kill -USR2 "$list_pid"
    read -r -t 5 total x y <&"${LIST[0]}"
    # On the active window, a frameless one at y 200: the eyes at y 191.
    [ "${y:-}" = 191 ] || { echo "$0: the eyes are at ${x:-?},${y:-?}, not on the active window" >&2; exit 2; }
    c2=$(cpu_ns "$eyes") r2=$(requests "$WORK/requests")
    still_ns=$((still_ns + c1 - c0))
    moving_ns=$((moving_ns + c2 - c1))
    still_req=$((still_req + r1 - r0))
    moving_req=$((moving_req + r2 - r1))
    moves=${total:-0}
  done
  [ "$moves" -gt 0 ] || { echo "$0: no window moved" >&2; exit 2; }
  secs=$((SLICE * ROUNDS))
  read -r still_min moving_min per_move req_move < <(awk -v s="$still_ns" -v m="$moving_ns" -v sr="$still_req" \
    -v mr="$moving_req" -v n="$moves" -v t="$secs" \
    'BEGIN { printf "%.1f %.1f %.1f %.2f\n", s / t * 60 / 1e6, m / t * 60 / 1e6, (m - s) / n / 1e3, (mr - sr) / n }')
  printf '| %s | %s ms | %s ms | %s ms | %s us | %s |\n' "$n" "$sat" "$still_min" "$moving_min" "$per_move" "$req_move"
  if [ "$n" = "${SIZES##* }" ] && awk -v p="$per_move" -v r="$req_move" 'BEGIN { exit !(p > 1000 || r > 2) }'; then
    echo "target missed: a move costs more than 1 ms of CPU or 2 requests with $n clients"
    status=1
  fi

  kill "$eyes" "$list_pid" 2>/dev/null
  wait "$eyes" "$list_pid" 2>/dev/null
  kill "${pids[0]}" 2>/dev/null
  wait "${pids[0]}" 2>/dev/null
  pids=()
done
exit $status
