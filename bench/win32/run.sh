#!/usr/bin/env bash
# Benchmark of the Windows build (peepkin.exe) under Wine beside the floor of any
# 20 Hz pointer poller on Windows (poller.c): CPU time and wake-ups (voluntary
# context switches) a minute of each program's process in three phases (the
# cursor moving every 20 ms; then, the cursor still, the eyes awake and blinking
# for their first seconds, and asleep after that), for the eyes in both modes
# (perching on the active window, the default, and staying put, GOACTIVE=0). The
# programs run side by side in the same slices; a round takes the phases in
# turn, and each figure is the median of the rounds. Runs in Wine's virtual
# desktop on its own Xvfb, as the Wine suite does. Not a test: it prints a table
# and exits 1 when peepkin misses a target.
# usage: bench/win32/run.sh [-t SECONDS] [-r ROUNDS] WINDOWS_BUILD_DIR
#   -t  length of the moving slice, default 30 (the still slices follow the
#       eyes' idle timeline: awake 1-11 s after the cursor stops, asleep 13-24 s)
#   -r  rounds, default 3
set -u

usage() { echo "usage: $0 [-t SECONDS] [-r ROUNDS] WINDOWS_BUILD_DIR" >&2; exit 2; }
MOVING=30
ROUNDS=3
while getopts t:r: opt; do
  case $opt in
    t) MOVING=$OPTARG ;;
    r) ROUNDS=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || usage
[[ $MOVING =~ ^[1-9][0-9]*$ && $ROUNDS =~ ^[1-9][0-9]*$ ]] || usage
BUILD=$(cd "$1" && pwd) || exit 2
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
[ -f "$BUILD/peepkin.exe" ] || { echo "run.sh: $BUILD/peepkin.exe is missing; build the target peepkin" >&2; exit 2; }
for tool in wine wineserver Xvfb x86_64-w64-mingw32-gcc cc; do
  command -v $tool >/dev/null 2>&1 ||
    { echo "run.sh: $tool is missing (the Wine suite, tests/e2e/wine/run.sh, installs what it needs)" >&2; exit 2; }
done

WORK=$(mktemp -d /tmp/peepkin-bench-win.XXXXXX)
export WINEPREFIX=$WORK/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
started=()
XVFB_PID=
cleanup() {
  wineserver -k >/dev/null 2>&1
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  [ -n "${PEEPKIN_BENCH_KEEP:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wait_until() {  # wait_until SECONDS COMMAND...
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

x86_64-w64-mingw32-gcc -O2 -Wall -o "$WORK/poller.exe" "$HERE/poller.c" -mwindows -lgdi32 -luser32 || exit 2
cc -O2 -Wall -I"$ROOT" -o "$WORK/drive" "$ROOT/bench/x11/drive.c" -lX11 -lXtst -lXext -lm || exit 2
# The two modes run side by side as two programs: one copy runs per program
# name. Each has its own folder, and its settings file beside it.
WX=500 WY=300 CX=512 CY=384 RADIUS=120
for mode in on off; do
  mkdir -p "$WORK/$mode"
  cp "$BUILD/peepkin.exe" "$WORK/$mode/peepkin-$mode.exe"
done
printf '[PEEPKIN]\r\nPOS=%d %d\r\n' $WX $WY >"$WORK/on/peepkin.ini"
printf '[PEEPKIN]\r\nGOACTIVE=0\r\nPOS=%d %d\r\n' $WX $WY >"$WORK/off/peepkin.ini"

# --- The desktop ----------------------------------------------------------------

Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
wait_until 30 grep -q '[0-9]' "$WORK/display" || { echo "run.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -n 1 "$WORK/display")
echo "preparing Wine in $WINEPREFIX"
wineboot -i >"$WORK/wineboot.log" 2>&1
wineserver -w
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1
wine explorer /desktop=shell,1024x768 >"$WORK/explorer.log" 2>&1 &
started+=("$!")

# The Linux process that runs a Windows program of this prefix, by its file name.
windows_pid() {  # windows_pid EXE_NAME
  local d
  for d in /proc/[0-9]*; do
    [ "$(cat "$d/comm" 2>/dev/null)" = "${1:0:15}" ] || continue
    tr '\0' '\n' <"$d/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    echo "${d#/proc/}"
    return 0
  done
  return 1
}

declare -A PID
start_program() {  # start_program NAME DIR EXE [ARGS...]
  local name=$1 dir=$2 exe=$3
  shift 3
  (cd "$dir" && exec wine "$exe" "$@") >"$WORK/$name.log" 2>&1 &
  started+=("$!")
  wait_until 30 windows_pid "$exe" >/dev/null || { echo "run.sh: $exe did not start" >&2; exit 2; }
  PID[$name]=$(windows_pid "$exe")
}

# An active window for the perching eyes, below the cursor's circle.
(cd "$WORK" && exec wine notepad) >"$WORK/notepad.log" 2>&1 &
started+=("$!")
wait_until 30 windows_pid notepad.exe >/dev/null || { echo "run.sh: notepad did not start" >&2; exit 2; }
start_program poller "$WORK" poller.exe 100 600
start_program on "$WORK/on" peepkin-on.exe
start_program off "$WORK/off" peepkin-off.exe
sleep 5  # past the start-up

# --- Measuring ------------------------------------------------------------------

# Over every thread of the process: nanoseconds on a CPU, and voluntary switches.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ { s += $2 } END { printf "%.0f", s }'; }
WINESERVER_PID=
for d in /proc/[0-9]*; do
  case $(cat "$d/comm" 2>/dev/null) in wineserver*) ;; *) continue ;; esac
  tr '\0' '\n' <"$d/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && WINESERVER_PID=${d#/proc/}
done

declare -A CPU CSW
PROGRAMS="poller on off"
# measure PHASE SECONDS ROUND: one slice for every program at once; figures a minute.
measure() {
  local ph=$1 len=$2 round=$3 name
  declare -A n0 s0
  for name in $PROGRAMS; do
    n0[$name]=$(cpu_ns "${PID[$name]}")
    s0[$name]=$(switches "${PID[$name]}")
  done
  local w0=0
  [ -n "$WINESERVER_PID" ] && w0=$(cpu_ns "$WINESERVER_PID")
  sleep "$len"
  for name in $PROGRAMS; do
    kill -0 "${PID[$name]}" 2>/dev/null || { echo "run.sh: $name ended during a phase" >&2; tail -5 "$WORK/$name.log" >&2; exit 2; }
    CPU[$ph,$name,$round]=$(awk -v a="${n0[$name]}" -v b="$(cpu_ns "${PID[$name]}")" -v t="$len" \
      'BEGIN { printf "%.2f", (b - a) / 1e6 * 60 / t }')
    CSW[$ph,$name,$round]=$(awk -v a="${s0[$name]}" -v b="$(switches "${PID[$name]}")" -v t="$len" \
      'BEGIN { printf "%.0f", (b - a) * 60 / t }')
  done
  [ -n "$WINESERVER_PID" ] && CPU[$ph,wineserver,$round]=$(awk -v a="$w0" -v b="$(cpu_ns "$WINESERVER_PID")" \
    -v t="$len" 'BEGIN { printf "%.2f", (b - a) / 1e6 * 60 / t }')
}

echo "moving ($MOVING s), awake (10 s), asleep (11 s); $ROUNDS rounds"
for ((round = 1; round <= ROUNDS; round++)); do
  "$WORK/drive" move $CX $CY $RADIUS &
  MOVER=$!
  started+=("$MOVER")
  sleep 1
  measure moving "$MOVING" "$round"
  kill "$MOVER"
  wait "$MOVER" 2>/dev/null
  # The cursor stops: the eyes blink three times, about 12 s, then sleep until 25.5 s.
  sleep 1
  measure awake 10 "$round"
  sleep 2
  measure asleep 11 "$round"
  echo "   round $round: moving ${CPU[moving,poller,$round]}/${CPU[moving,on,$round]}/${CPU[moving,off,$round]}," \
    "awake ${CPU[awake,poller,$round]}/${CPU[awake,on,$round]}/${CPU[awake,off,$round]}," \
    "asleep ${CPU[asleep,poller,$round]}/${CPU[asleep,on,$round]}/${CPU[asleep,off,$round]} ms/min (poller/on/off)"
done

# --- The table ------------------------------------------------------------------

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
med() {  # med ARRAY PHASE NAME
  local -n a=$1
  local r
  for ((r = 1; r <= ROUNDS; r++)); do echo "${a[$2,$3,$r]:-0}"; done | median
}
ratio() { awk -v v="$1" -v r="$2" 'BEGIN { if (r > 0) printf "%.2f", v / r; else printf "-" }'; }

PHASES="moving awake asleep"
echo
echo "command: bench/win32/run.sh -t $MOVING -r $ROUNDS WINDOWS_BUILD_DIR"
echo "machine: $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) CPUs, Linux $(uname -r)"
echo "         $(wine --version 2>/dev/null), Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null), $(x86_64-w64-mingw32-gcc --version | head -1)"
echo "medians of $ROUNDS rounds, each a minute's CPU (ms) and voluntary context switches of the"
echo "program's process (all its threads); on: the default mode (perching on the active window),"
echo "off: GOACTIVE=0"
echo
printf '| %-7s |' program
for ph in $PHASES; do printf ' %s CPU/min, ms (x poller) | %s wake-ups/min |' "$ph" "$ph"; done
printf '\n|---|'
for ph in $PHASES; do printf -- '---|---|'; done
printf '\n'
for name in $PROGRAMS; do
  printf '| %-7s |' "$name"
  for ph in $PHASES; do
    printf ' %s (%s) | %s |' "$(med CPU "$ph" "$name")" "$(ratio "$(med CPU "$ph" "$name")" "$(med CPU "$ph" poller)")" \
      "$(med CSW "$ph" "$name")"
  done
  printf '\n'
done
[ -n "$WINESERVER_PID" ] &&
  echo "wineserver CPU/min with all running:$(for ph in $PHASES; do printf ' %s ms %s,' "$(med CPU "$ph" wineserver)" "$ph"; done)"
echo

status=0
target() {  # target WHAT VALUE REFERENCE LIMIT
  local verdict
  verdict=$(awk -v v="$2" -v r="$3" -v l="$4" 'BEGIN { if (r <= 0) r = 1e-9; printf "%.2f %s", v / r, (v <= r * l) ? "met" : "MISSED" }')
  echo "$1: ${verdict% *} x the poller (target $4 x): ${verdict#* }"
  [ "${verdict#* }" = met ] || status=1
}
for name in on off; do
  target "CPU, $name, cursor moving" "$(med CPU moving "$name")" "$(med CPU moving poller)" 1.1
  for ph in awake asleep; do
    target "CPU, $name, cursor still, eyes $ph" "$(med CPU "$ph" "$name")" "$(med CPU "$ph" poller)" 0.25
  done
done
exit $status
