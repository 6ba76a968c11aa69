#!/usr/bin/env bash
# Benchmark of the Linux program beside the floor of any 20 Hz pointer poller
# (floor.c) and, for memory, xeyes: the time from start to the first frame, CPU
# time per minute with the cursor still and with it moving every 20 ms, and
# peak resident memory. Runs on its own Xvfb and openbox. Not a test: it prints
# a table and exits 1 when peepkin misses a target (CPU within 1.5 times the
# floor's, peak memory within 2 times xeyes's).
# usage: bench/x11/run.sh [-t SECONDS] [-n STARTS] BUILD_DIR
#   -t  length of each measured phase, default 60 (CPU is scaled to a minute)
#   -n  starts whose median gives the time to the first frame, default 5
set -u

usage() { echo "usage: $0 [-t SECONDS] [-n STARTS] BUILD_DIR" >&2; exit 2; }
PHASE=60
STARTS=5
while getopts t:n: opt; do
  case $opt in
    t) PHASE=$OPTARG ;;
    n) STARTS=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || usage
[[ $PHASE =~ ^[1-9][0-9]*$ && $STARTS =~ ^[1-9][0-9]*$ ]] || usage
BUILD=$(cd "$1" && pwd) || exit 2
HERE=$(cd "$(dirname "$0")" && pwd)
"$HERE/../../tools/install-deps.sh" test || { echo "run.sh: could not install what the benchmark needs" >&2; exit 2; }
PEEPKIN=$BUILD/peepkin
[ -x "$PEEPKIN" ] || { echo "run.sh: $PEEPKIN is missing; build the target peepkin" >&2; exit 2; }

# wait_until, start_x_desktop and stop_started
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/e2e/x11" && pwd)/desktop.sh"
WORK=$(mktemp -d /tmp/peepkin-bench.XXXXXX)
started=()
cleanup() {
  stop_started
  [ -n "${PEEPKIN_BENCH_KEEP:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cc -O2 -Wall -o "$WORK/floor" "$HERE/floor.c" -lX11 || exit 2
cc -O2 -Wall -o "$WORK/drive" "$HERE/drive.c" -lX11 -lXtst -lXext -lm || exit 2
DRIVE=$WORK/drive


# --- The desktop ----------------------------------------------------------------

start_x_desktop

export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/peepkin"
unset LC_ALL LC_MESSAGES SESSION_MANAGER
export LANG=C.UTF-8

# Each program starts at (500, 300) for its first frames, with the cursor resting
# on the eyes' middle, so that the eyes' first picture is the one they keep; in
# the phases the eyes stay there and the cursor circles round them.
WX=500 WY=300 CX=517 CY=309 RADIUS=120

# --- Measuring ------------------------------------------------------------------

CLK_TCK=$(getconf CLK_TCK)
cpu_ns() { cut -d' ' -f1 "/proc/$1/schedstat"; }  # time on a CPU, in nanoseconds
cpu_ticks() {                                      # utime + stime, in clock ticks
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  read -r -a f <<<"$stat"
  echo $((f[11] + f[12]))
}
per_minute_ms() { awk -v v="$1" -v d="$2" -v t="$PHASE" 'BEGIN { printf "%.1f", v / d * 60 / t }'; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# first_frames NAME TITLE COMMAND...: a first start shows which pictures are the
# program's frames; then STARTS starts, each timed to its first frame.
first_frames() {
  local name=$1 title=$2
  shift 2
  local frames=$WORK/$name.frames times=() pid
  echo "-- $name"
  xdotool mousemove $CX $CY
  "$@" >"$WORK/$name.log" 2>&1 &
  pid=$!
  started+=("$pid")
  "$DRIVE" capture "$title" "$frames" 10000 || { echo "run.sh: $name showed no window" >&2; exit 2; }
  kill "$pid"
  wait "$pid" 2>/dev/null
  for ((i = 1; i <= STARTS; i++)); do
    rm -f "$WORK/first"
    "$DRIVE" launch "$title" "$frames" "$WORK/first" 10000 -- "$@" >>"$WORK/$name.log" 2>&1 &
    pid=$!
    started+=("$pid")
    wait_until 12 test -s "$WORK/first" || { echo "run.sh: $name: no result from the watcher" >&2; exit 2; }
    [ "$(cat "$WORK/first")" != timeout ] || { echo "run.sh: $name never showed its first frame" >&2; exit 2; }
    times+=("$(cat "$WORK/first")")
    kill "$pid"
    wait "$pid" 2>/dev/null
  done
  FIRST[$name]=$(printf '%s\n' "${times[@]}" | median)
  echo "   starts (ms): ${times[*]}"
}

# One phase of PHASE seconds for every program at once: sets PHASE_NS[name] and
# PHASE_TICKS[name] (each one's CPU time in the phase) and X_NS (the server's).
measure() {
  local name
  declare -A n0 t0
  for name in "${!PID[@]}"; do n0[$name]=$(cpu_ns "${PID[$name]}") t0[$name]=$(cpu_ticks "${PID[$name]}"); done
  local x0
  x0=$(cpu_ns "$XVFB_PID")
  sleep "$PHASE"
  for name in "${!PID[@]}"; do
    if ! kill -0 "${PID[$name]}" 2>/dev/null; then
      wait "${PID[$name]}"
      echo "run.sh: $name ended during a phase (status $?); its output:" >&2
      tail -5 "$WORK/$name.log" >&2
      exit 2
    fi
    PHASE_NS[$name]=$(($(cpu_ns "${PID[$name]}") - n0[$name]))
    PHASE_TICKS[$name]=$(($(cpu_ticks "${PID[$name]}") - t0[$name]))
  done
  X_NS=$(($(cpu_ns "$XVFB_PID") - x0))
}

declare -A FIRST PID PHASE_NS PHASE_TICKS STILL_NS STILL_TICKS MOVING_NS MOVING_TICKS PEAK
printf '[PEEPKIN]\nGOACTIVE=0\nPOS=%d %d\n' $WX $WY >"$XDG_CONFIG_HOME/peepkin/peepkin.ini"
first_frames floor peepkin-floor "$WORK/floor" $WX $WY
first_frames peepkin "Peepkin for Win95!" "$PEEPKIN"
first_frames xeyes xeyes xeyes -geometry 35x17+$WX+$WY

# The phases run the three side by side, so that each is measured in the same
# minute of the machine as the others; the floor and xeyes sit off the cursor's
# circle round the eyes.
echo "-- still and moving, $PHASE s each"
xdotool mousemove $CX $CY
run_for_phases() {  # run_for_phases NAME TITLE COMMAND...
  local name=$1 title=$2
  shift 2
  "$@" >>"$WORK/$name.log" 2>&1 &
  PID[$name]=$!
  started+=("$!")
  "$DRIVE" wait "$title" 10000 || { echo "run.sh: $name showed no window" >&2; exit 2; }
}
run_for_phases floor peepkin-floor "$WORK/floor" 100 100
run_for_phases peepkin "Peepkin for Win95!" "$PEEPKIN"
run_for_phases xeyes xeyes xeyes -geometry 35x17+100+600
sleep 2  # past the start-up
measure
for name in "${!PID[@]}"; do STILL_NS[$name]=${PHASE_NS[$name]} STILL_TICKS[$name]=${PHASE_TICKS[$name]}; done
STILL_X=$X_NS
"$DRIVE" move $CX $CY $RADIUS &
MOVER=$!
started+=("$MOVER")
sleep 1
measure
for name in "${!PID[@]}"; do MOVING_NS[$name]=${PHASE_NS[$name]} MOVING_TICKS[$name]=${PHASE_TICKS[$name]}; done
MOVING_X=$X_NS
kill "$MOVER"
wait "$MOVER" 2>/dev/null
for name in "${!PID[@]}"; do
  PEAK[$name]=$(peak_kb "${PID[$name]}")
  kill "${PID[$name]}"
  wait "${PID[$name]}" 2>/dev/null
done

# --- The table ------------------------------------------------------------------

cpu_cell() {  # cpu_cell NS TICKS: precise CPU a minute, and utime+stime's own in brackets
  printf '%s (%s)' "$(per_minute_ms "$1" 1000000)" "$(per_minute_ms "$(($2 * 1000))" "$CLK_TCK")"
}
echo
echo "command: bench/x11/run.sh -t $PHASE -n $STARTS BUILD_DIR"
echo "machine: $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) CPUs, Linux $(uname -r)"
echo "         Xvfb $(dpkg-query -W -f='${Version}' xvfb), openbox $(dpkg-query -W -f='${Version}' openbox), FLTK $(fltk-config --version), $(cc --version | head -1)"
echo "         peepkin built $(awk -F= '/^CMAKE_BUILD_TYPE:/ { print $2 }' "$BUILD/CMakeCache.txt" 2>/dev/null)"
echo "phases of $PHASE s each, CPU scaled to a minute; the first frame is the median of $STARTS starts"
echo
printf '%-9s %12s %24s %24s %10s\n' program "first frame" "CPU/min still, ms" "CPU/min moving, ms" "peak RSS"
printf '%-9s %12s %24s %24s %10s\n' "" "" "sched (utime+stime)" "sched (utime+stime)" ""
for name in floor peepkin xeyes; do
  mark=""
  [ $name = xeyes ] && mark="*"
  printf '%-9s %9s ms %24s %24s %7s kB\n' "$name" "${FIRST[$name]}" \
    "$(cpu_cell "${STILL_NS[$name]}" "${STILL_TICKS[$name]}")" \
    "$(cpu_cell "${MOVING_NS[$name]}" "${MOVING_TICKS[$name]}")$mark" "${PEAK[$name]}"
done
echo "X server CPU/min with all three running: $(per_minute_ms "$STILL_X" 1000000) ms still, $(per_minute_ms "$MOVING_X" 1000000) ms moving"
echo "* xeyes does not follow XTest motion under Xvfb: its CPU is no reference, its memory is."
echo

status=0
target() {  # target WHAT VALUE REFERENCE LIMIT REFERENCE_NAME
  local verdict
  verdict=$(awk -v v="$2" -v r="$3" -v l="$4" 'BEGIN { printf "%.2f %s", v / r, (v <= r * l) ? "met" : "MISSED" }')
  echo "$1: peepkin ${verdict% *} x $5 (target $4 x): ${verdict#* }"
  [ "${verdict#* }" = met ] || status=1
}
target "CPU, cursor still " "${STILL_NS[peepkin]}" "${STILL_NS[floor]}" 1.5 "the floor"
target "CPU, cursor moving" "${MOVING_NS[peepkin]}" "${MOVING_NS[floor]}" 1.5 "the floor"
target "peak memory       " "${PEAK[peepkin]}" "${PEAK[xeyes]}" 2 "xeyes"
exit $status
