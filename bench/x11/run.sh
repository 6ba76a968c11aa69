#!/usr/bin/env bash
# Benchmark of the Linux program beside the floor of any 20 Hz pointer poller
# (floor.c) and, for memory, xeyes, on busy desktops: for each number of other
# windows, the time from start to the first frame, CPU time per minute and X
# requests a tick in five phases (the cursor still; still on, the eyes asleep;
# moving every 20 ms; windows of another client created and destroyed, 20 a
# second; the active window moved and raised every 50 ms), with the wake-ups a
# minute (voluntary context switches) beside them, for the eyes in both modes
# (perching on the active window, the default, and staying put), peak resident
# memory, and resident memory at the start and once the English and the Japanese
# menu have been shown and closed, beside xeyes's. Runs on its own Xvfb and
# openbox. Not a test: it prints a table and exits 1 when peepkin
# misses a target.
# usage: bench/x11/run.sh [-t SECONDS] [-r ROUNDS] [-n STARTS] [-w "SIZES"] [-a ANCHOR_BUILD_DIR] BUILD_DIR
#   -t  length of one slice of a phase, default 60 (CPU is scaled to a minute)
#   -r  slices a phase, the phases (still, asleep, moving, churn, shaken) taken in turn, default 3
#   -n  starts whose median gives the time to the first frame, default 5
#   -w  the desktops' numbers of other windows, one of them active, default "4 50 200"
#   -a  another build (the one before a change) whose eyes run beside them in
#       the same slices, staying put (aoff), for a comparison free of the
#       machine's ups and downs
set -u

usage() { echo "usage: $0 [-t SECONDS] [-r ROUNDS] [-n STARTS] [-w \"SIZES\"] [-a ANCHOR_BUILD_DIR] BUILD_DIR" >&2; exit 2; }
PHASE=60
ROUNDS=3
STARTS=5
SIZES="4 50 200"
ANCHOR=
while getopts t:r:n:w:a: opt; do
  case $opt in
    t) PHASE=$OPTARG ;;
    r) ROUNDS=$OPTARG ;;
    n) STARTS=$OPTARG ;;
    w) SIZES=$OPTARG ;;
    a) ANCHOR=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || usage
[[ $PHASE =~ ^[1-9][0-9]*$ && $ROUNDS =~ ^[1-9][0-9]*$ && $STARTS =~ ^[1-9][0-9]*$ ]] || usage
for n in $SIZES; do [[ $n =~ ^[1-9][0-9]*$ ]] || usage; done
BUILD=$(cd "$1" && pwd) || exit 2
HERE=$(cd "$(dirname "$0")" && pwd)
"$HERE/../../tools/install-deps.sh" test || { echo "run.sh: could not install what the benchmark needs" >&2; exit 2; }
[ -x "$BUILD/peepkin" ] || { echo "run.sh: $BUILD/peepkin is missing; build the target peepkin" >&2; exit 2; }
if [ -n "$ANCHOR" ]; then
  ANCHOR=$(cd "$ANCHOR" && pwd) || exit 2
  [ -x "$ANCHOR/peepkin" ] || { echo "run.sh: $ANCHOR/peepkin is missing; build the target peepkin" >&2; exit 2; }
fi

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
cc -O2 -Wall -I"$HERE/../.." -o "$WORK/drive" "$HERE/drive.c" -lX11 -lXtst -lXext -lm || exit 2
DRIVE=$WORK/drive
# The two modes run side by side as two programs: one copy runs per program name
# and display. Each has its own settings folder.
cp "$BUILD/peepkin" "$WORK/peepkin-on"
cp "$BUILD/peepkin" "$WORK/peepkin-off"
# An anchor build runs beside them in the same slices, as aoff, so that a
# change is measured against the build before it in the same minutes. Only in
# the mode that stays put, 30 pixels below the others: two perching eyes would
# sit on the same title bar, each one's moves exposing the other.
if [ -n "$ANCHOR" ]; then
  cp "$ANCHOR/peepkin" "$WORK/peepkin-aoff"
fi

# --- The desktop ----------------------------------------------------------------

export XDG_RUNTIME_DIR=$WORK/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset LC_ALL LC_MESSAGES SESSION_MANAGER
export LANG=C.UTF-8

# Each program starts at (500, 300) for its first frames, with the cursor resting
# on the eyes' middle, so that the eyes' first picture is the one they keep; in
# the phases the eyes that stay put stay there, the others sit on the active
# window's title bar below, and the cursor circles round (517, 309).
WX=500 WY=300 CX=517 CY=309 RADIUS=120
ACTIVE_GEOMETRY=300x150+367+520
TITLE="Peepkin for Win95!"

# The settings of each mode, written anew before every start: the default mode
# is a settings file without GOACTIVE.
settings() {  # settings MODE
  local dir=$WORK/config-$1
  mkdir -p "$dir/peepkin"
  case $1 in
    on) printf '[PEEPKIN]\nPOS=%d %d\n' $WX $WY >"$dir/peepkin/peepkin.ini" ;;
    aoff) printf '[PEEPKIN]\nGOACTIVE=0\nPOS=%d %d\n' $WX $((WY + 30)) >"$dir/peepkin/peepkin.ini" ;;
    off) printf '[PEEPKIN]\nGOACTIVE=0\nPOS=%d %d\n' $WX $WY >"$dir/peepkin/peepkin.ini" ;;
  esac
  echo "$dir"
}

# The busy desktop: N-1 windows of one client and an active decorated xlogo.
start_busy_desktop() {  # start_busy_desktop N
  start_x_desktop
  "$DRIVE" windows $(($1 - 1)) >"$WORK/windows.out" 2>&1 &
  started+=("$!")
  wait_until 60 grep -q ready "$WORK/windows.out" || { echo "run.sh: the $1 windows did not come up" >&2; exit 2; }
  xlogo -geometry $ACTIVE_GEOMETRY >/dev/null 2>&1 &
  started+=("$!")
  "$DRIVE" wait xlogo 10000 || { echo "run.sh: xlogo showed no window" >&2; exit 2; }
  ACTIVE=$(xdotool search --name '^xlogo$' | head -1)
  make_active
}

make_active() {
  xdotool windowactivate "$ACTIVE" 2>/dev/null
  wait_until 10 bash -c "[ \"\$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')\" = \"$(printf '0x%x' "$ACTIVE")\" ]" ||
    { echo "run.sh: xlogo did not become the active window" >&2; exit 2; }
}

stop_busy_desktop() {
  stop_started
  started=()
}

# --- Measuring ------------------------------------------------------------------

cpu_ns() { cut -d' ' -f1 "/proc/$1/schedstat"; }  # time on a CPU, in nanoseconds
SLICES_S=$((PHASE * ROUNDS))
per_minute_ms() { awk -v v="$1" -v d="$2" -v t="$SLICES_S" 'BEGIN { printf "%.1f", v / d * 60 / t }'; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
wakeups() { awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$1/status"; }  # the waits that ended
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
requests() { cat "$WORK/$1.requests" 2>/dev/null || echo "0 0"; }  # "MS REQUESTS", as the program last wrote them

# first_frames NAME TITLE COMMAND...: a first start shows which pictures are the
# program's frames; then STARTS starts, each timed to its first frame. The
# settings of NAME are written anew before each start.
first_frames() {
  local name=$1 title=$2
  shift 2
  local frames=$WORK/$name.frames times=() pid
  xdotool mousemove $CX $CY
  XDG_CONFIG_HOME=$(settings "$name") "$@" >"$WORK/$name.log" 2>&1 &
  pid=$!
  started+=("$pid")
  "$DRIVE" capture "$title" "$frames" 10000 || { echo "run.sh: $name showed no window" >&2; exit 2; }
  kill "$pid"
  wait "$pid" 2>/dev/null
  for ((i = 1; i <= STARTS; i++)); do
    rm -f "$WORK/first"
    make_active
    XDG_CONFIG_HOME=$(settings "$name") "$DRIVE" launch "$title" "$frames" "$WORK/first" 10000 -- "$@" >>"$WORK/$name.log" 2>&1 &
    pid=$!
    started+=("$pid")
    wait_until 12 test -s "$WORK/first" || { echo "run.sh: $name: no result from the watcher" >&2; exit 2; }
    [ "$(cat "$WORK/first")" != timeout ] || { echo "run.sh: $name never showed its first frame" >&2; exit 2; }
    times+=("$(cat "$WORK/first")")
    kill "$pid"
    wait "$pid" 2>/dev/null
  done
  FIRST[$SIZE,$name]=$(printf '%s\n' "${times[@]}" | median)
  echo "   $name, first frame (ms): ${times[*]}"
}

# One slice of PHASE seconds for every program at once, added to the phase's
# sums: CPU time, requests and milliseconds as each program counted them, and
# the X server's CPU.
measure() {  # measure PHASE_NAME
  local name ph=$1
  declare -A n0 r0 m0 w0
  for name in "${!PID[@]}"; do
    n0[$name]=$(cpu_ns "${PID[$name]}")
    w0[$name]=$(wakeups "${PID[$name]}")
    read -r m0[$name] r0[$name] < <(requests "$name")
  done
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
    local m1 r1
    read -r m1 r1 < <(requests "$name")
    NS[$SIZE,$ph,$name]=$((${NS[$SIZE,$ph,$name]:-0} + $(cpu_ns "${PID[$name]}") - n0[$name]))
    WAKE[$SIZE,$ph,$name]=$((${WAKE[$SIZE,$ph,$name]:-0} + $(wakeups "${PID[$name]}") - w0[$name]))
    REQ[$SIZE,$ph,$name]=$((${REQ[$SIZE,$ph,$name]:-0} + r1 - r0[$name]))
    MS[$SIZE,$ph,$name]=$((${MS[$SIZE,$ph,$name]:-0} + m1 - m0[$name]))
  done
  X_NS[$SIZE,$ph]=$((${X_NS[$SIZE,$ph]:-0} + $(cpu_ns "$XVFB_PID") - x0))
}

# The English menu of the eyes of process PID, opened with a right click and
# closed with Escape; then Shift+C and the Japanese one the same way. Returns
# once the last one has let its font go (the font file no longer mapped).
show_both_menus() {  # show_both_menus PID
  local win X Y WIDTH HEIGHT SCREEN WINDOW
  win=$(xdotool search --onlyvisible --pid "$1" --name "^$TITLE\$" | head -1)
  [ -n "$win" ] || { echo "run.sh: no window of the eyes of process $1" >&2; exit 2; }
  eval "$(xdotool getwindowgeometry --shell "$win")"
  local x=$((X + 8)) y=$((Y + 8))  # the middle of the left eye
  xdotool mousemove $x $y click 3
  "$DRIVE" menu up 5000 || { echo "run.sh: the English menu did not open" >&2; exit 2; }
  xdotool key Escape
  "$DRIVE" menu gone 5000 || { echo "run.sh: the English menu did not close" >&2; exit 2; }
  xdotool mousemove $x $y click 1 key shift+c
  xdotool mousemove $x $y click 3
  "$DRIVE" menu up 5000 || { echo "run.sh: the Japanese menu did not open" >&2; exit 2; }
  xdotool key Escape
  "$DRIVE" menu gone 5000 || { echo "run.sh: the Japanese menu did not close" >&2; exit 2; }
  # A build that keeps its font keeps it mapped: then the wait runs out.
  wait_until 5 bash -c "! grep -qE '\\.(ttf|otf)\$' /proc/$1/maps" || true
}

run_for_phases() {  # run_for_phases NAME COMMAND...
  local name=$1
  shift
  XDG_CONFIG_HOME=$(settings "$name") PEEPKIN_REQUEST_LOG=$WORK/$name.requests "$@" >>"$WORK/$name.log" 2>&1 &
  PID[$name]=$!
  started+=("$!")
}

declare -A FIRST PID NS REQ MS X_NS PEAK WAKE START_RSS MENU_RSS
PROGRAMS="floor on off"
EYES="on off"
[ -z "$ANCHOR" ] || { PROGRAMS="$PROGRAMS aoff"; EYES="$EYES aoff"; }
for SIZE in $SIZES; do
  echo "-- $SIZE windows"
  start_busy_desktop "$SIZE"
  first_frames floor peepkin-floor "$WORK/floor" $WX $WY
  first_frames on "$TITLE" "$WORK/peepkin-on"
  first_frames off "$TITLE" "$WORK/peepkin-off"
  [ -z "$ANCHOR" ] || first_frames aoff "$TITLE" "$WORK/peepkin-aoff"

  # The programs run side by side, each measured in the same minutes of the
  # machine as the others; the slices of the phases take turns, so that
  # a busy stretch of the machine falls on all. The floor and xeyes sit off the
  # cursor's circle round the eyes.
  echo "   still, asleep, moving, churn and shaken, $ROUNDS slices of $PHASE s each"
  xdotool mousemove $CX $CY
  run_for_phases floor "$WORK/floor" 100 100
  "$DRIVE" wait peepkin-floor 10000 || { echo "run.sh: the floor showed no window" >&2; exit 2; }
  run_for_phases on "$WORK/peepkin-on"
  "$DRIVE" wait "$TITLE" 10000 || { echo "run.sh: the eyes showed no window" >&2; exit 2; }
  run_for_phases off "$WORK/peepkin-off"
  wait_until 10 bash -c "[ \$(xdotool search --name '^$TITLE\$' | wc -l) -ge 2 ]" ||
    { echo "run.sh: the second eyes showed no window" >&2; exit 2; }
  if [ -n "$ANCHOR" ]; then
    run_for_phases aoff "$WORK/peepkin-aoff"
    wait_until 10 bash -c "[ \$(xdotool search --name '^$TITLE\$' | wc -l) -ge 3 ]" ||
      { echo "run.sh: the anchor's eyes showed no window" >&2; exit 2; }
  fi
  run_for_phases xeyes xeyes -geometry 35x17+100+600
  "$DRIVE" wait xeyes 10000 || { echo "run.sh: xeyes showed no window" >&2; exit 2; }
  make_active
  sleep 2  # past the start-up
  for name in $EYES xeyes; do START_RSS[$SIZE,$name]=$(rss_kb "${PID[$name]}"); done
  for ((round = 1; round <= ROUNDS; round++)); do
    measure still
    # Still on: the eyes fell asleep some 8 s into the still slice (they wake
    # for one blink 25.5 s after the last movement).
    measure asleep
    "$DRIVE" move $CX $CY $RADIUS &
    MOVER=$!
    started+=("$MOVER")
    sleep 1
    measure moving
    kill "$MOVER"
    wait "$MOVER" 2>/dev/null
    sleep 1
    # Windows of another client created and destroyed, 20 a second.
    "$DRIVE" churn &
    MOVER=$!
    started+=("$MOVER")
    sleep 1
    measure churn
    kill "$MOVER"
    wait "$MOVER" 2>/dev/null
    sleep 1
    # The active window moved and raised every 50 ms.
    "$DRIVE" shake "$ACTIVE" &
    MOVER=$!
    started+=("$MOVER")
    sleep 1
    measure shaken
    kill "$MOVER"
    wait "$MOVER" 2>/dev/null
    make_active
    sleep 1
  done
  for name in "${!PID[@]}"; do PEAK[$SIZE,$name]=$(peak_kb "${PID[$name]}"); done
  # The anchor's menus are not measured.
  if [ -n "${PID[aoff]:-}" ]; then
    kill "${PID[aoff]}"
    wait "${PID[aoff]}" 2>/dev/null
    unset "PID[aoff]"
  fi
  echo "   both menus of each eyes"
  show_both_menus "${PID[on]}"
  show_both_menus "${PID[off]}"
  for name in on off xeyes; do MENU_RSS[$SIZE,$name]=$(rss_kb "${PID[$name]}"); done
  for name in "${!PID[@]}"; do
    kill "${PID[$name]}"
    wait "${PID[$name]}" 2>/dev/null
  done
  PID=()
  stop_busy_desktop
done

# --- The table ------------------------------------------------------------------

cpu_min() { per_minute_ms "$1" 1000000; }
per_tick() {  # per_tick REQUESTS MS: requests a 50 ms tick
  awk -v r="$1" -v m="$2" 'BEGIN { if (m > 0) printf "%.2f", r / (m / 50); else printf "-" }'
}
ratio() { awk -v v="$1" -v r="$2" 'BEGIN { printf "%.2f", v / r }'; }
echo
echo "command: bench/x11/run.sh -t $PHASE -r $ROUNDS -n $STARTS -w \"$SIZES\" BUILD_DIR"
echo "machine: $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) CPUs, Linux $(uname -r)"
echo "         Xvfb $(dpkg-query -W -f='${Version}' xvfb), openbox $(dpkg-query -W -f='${Version}' openbox), FLTK $(fltk-config --version), $(cc --version | head -1)"
echo "         peepkin built $(awk -F= '/^CMAKE_BUILD_TYPE:/ { print $2 }' "$BUILD/CMakeCache.txt" 2>/dev/null)"
echo "each phase $ROUNDS slices of $PHASE s, the phases in turn, CPU scaled to a minute;"
echo "the first frame is the median of $STARTS starts; on: the default mode (perching on the active"
echo "window), off: GOACTIVE=0"
echo
PHASES="still asleep moving churn shaken"
echo "phases: still, asleep (still on, the eyes asleep), moving (the cursor every 20 ms), churn"
echo "(windows created and destroyed, 20 a second), shaken (the active window moved and raised"
echo "every 50 ms)"
echo
printf '| %-7s | %-7s | %11s |' windows program "first frame"
for ph in $PHASES; do printf ' %s CPU/min, ms (x floor) | %s req/tick |' "$ph" "$ph"; done
printf ' %8s |\n' "peak RSS"
printf '|---|---|---|'
for ph in $PHASES; do printf -- '---|---|'; done
printf -- '---|\n'
for SIZE in $SIZES; do
  for name in $PROGRAMS xeyes; do
    first=${FIRST[$SIZE,$name]:-}
    printf '| %-7s | %-7s | %8s ms |' "$SIZE" "$name" "${first:--}"
    for ph in $PHASES; do
      if [ "$name" = xeyes ]; then
        printf ' %s | - |' "$(cpu_min "${NS[$SIZE,$ph,$name]}")"
      else
        printf ' %s (%s) | %s |' "$(cpu_min "${NS[$SIZE,$ph,$name]}")" \
          "$(ratio "${NS[$SIZE,$ph,$name]}" "${NS[$SIZE,$ph,floor]}")" \
          "$(per_tick "${REQ[$SIZE,$ph,$name]}" "${MS[$SIZE,$ph,$name]}")"
      fi
    done
    printf ' %5s kB |\n' "${PEAK[$SIZE,$name]}"
  done
  echo "X server CPU/min with all running, $SIZE windows:$(for ph in $PHASES; do printf ' %s ms %s,' "$(cpu_min "${X_NS[$SIZE,$ph]}")" "$ph"; done)"
done
echo "xeyes does not follow XTest motion under Xvfb: its CPU is no reference, its memory is."
echo
echo "wake-ups a minute (voluntary context switches):"
printf '| %-7s | %-7s |' windows program
for ph in $PHASES; do printf ' %s |' "$ph"; done
printf '\n|---|---|'
for ph in $PHASES; do printf -- '---|'; done
printf '\n'
for SIZE in $SIZES; do
  for name in $PROGRAMS xeyes; do
    printf '| %-7s | %-7s |' "$SIZE" "$name"
    for ph in $PHASES; do printf ' %s |' "$(per_minute_ms "${WAKE[$SIZE,$ph,$name]:-0}" 1)"; done
    printf '\n'
  done
done
echo
echo "resident memory (VmRSS) at the start and once both menus have been shown and closed,"
echo "with xeyes's at the same moments; the peak (VmHWM) is the phases', before the menus"
echo
printf '| %-7s | %-7s | %14s | %21s |\n' windows program "RSS at start" "RSS after both menus"
printf '|---|---|---|---|\n'
for SIZE in $SIZES; do
  for name in $EYES xeyes; do
    start=${START_RSS[$SIZE,$name]} menus=${MENU_RSS[$SIZE,$name]:-0}
    if [ "$name" = xeyes ]; then
      printf '| %-7s | %-7s | %8s kB | %15s kB |\n' "$SIZE" "$name" "$start" "$menus"
    elif [ "$name" = aoff ]; then  # gone before the menus
      printf '| %-7s | %-7s | %s kB (%s) | - |\n' "$SIZE" "$name" "$start" \
        "$(awk -v v="$start" -v r="${START_RSS[$SIZE,xeyes]}" 'BEGIN { printf "%.2f", v / r }')"
    else
      printf '| %-7s | %-7s | %s kB (%s) | %s kB (%s) |\n' "$SIZE" "$name" "$start" \
        "$(awk -v v="$start" -v r="${START_RSS[$SIZE,xeyes]}" 'BEGIN { printf "%.2f", v / r }')" "$menus" \
        "$(awk -v v="$menus" -v r="${MENU_RSS[$SIZE,xeyes]}" 'BEGIN { printf "%.2f", v / r }')"
    fi
  done
done
echo

status=0
target() {  # target WHAT VALUE REFERENCE LIMIT REFERENCE_NAME
  local verdict
  verdict=$(awk -v v="$2" -v r="$3" -v l="$4" 'BEGIN { printf "%.2f %s", v / r, (v <= r * l) ? "met" : "MISSED" }')
  echo "$1: ${verdict% *} x $5 (target $4 x): ${verdict#* }"
  [ "${verdict#* }" = met ] || status=1
}
for SIZE in $SIZES; do
  for name in on off; do
    # At rest, awake and asleep, the eyes wake only for their pictures and once
    # a second; moving, no more than the floor; busy desktops within 1.3 x.
    for ph in still asleep; do
      target "CPU, $name, $SIZE windows, $ph" "${NS[$SIZE,$ph,$name]}" "${NS[$SIZE,$ph,floor]}" 0.25 "the floor"
    done
    target "CPU, $name, $SIZE windows, moving" "${NS[$SIZE,moving,$name]}" "${NS[$SIZE,moving,floor]}" 1.0 "the floor"
    for ph in churn shaken; do
      target "CPU, $name, $SIZE windows, $ph" "${NS[$SIZE,$ph,$name]}" "${NS[$SIZE,$ph,floor]}" 1.3 "the floor"
    done
    # Nothing on the desktop changes in the still phase: the eyes' requests a
    # tick are the floor's pointer query, and the pictures of their own blinks.
    target "requests a tick, $name, $SIZE windows, cursor still" \
      "$(per_tick "${REQ[$SIZE,still,$name]}" "${MS[$SIZE,still,$name]}")" \
      "$(per_tick "${REQ[$SIZE,still,floor]}" "${MS[$SIZE,still,floor]}")" 1.05 "the floor"
    target "peak memory, $name, $SIZE windows" "${PEAK[$SIZE,$name]}" "${PEAK[$SIZE,xeyes]}" 2 "xeyes"
    target "memory after both menus, $name, $SIZE windows" "${MENU_RSS[$SIZE,$name]}" "${MENU_RSS[$SIZE,xeyes]}" 1.3 \
      "xeyes"
  done
done
for SIZE in $SIZES; do
  [ "$SIZE" -eq 50 ] || continue
  for name in on off; do
    target "first frame, $name, $SIZE windows" "${FIRST[$SIZE,$name]}" "${FIRST[$SIZE,floor]}" 1.5 "the floor"
  done
done
if [ -n "$ANCHOR" ]; then
  echo
  echo "off against the anchor's off (aoff: $ANCHOR) in the same slices, CPU (x the anchor's):"
  for SIZE in $SIZES; do
    printf '%s windows, off:' "$SIZE"
    for ph in $PHASES; do printf ' %s %s' "$ph" "$(ratio "${NS[$SIZE,$ph,off]}" "${NS[$SIZE,$ph,aoff]}")"; done
    printf ', first frame %s\n' "$(ratio "${FIRST[$SIZE,off]}" "${FIRST[$SIZE,aoff]}")"
  done
fi
exit $status
