#!/usr/bin/env bash
# Benchmark of the Linux program in Wayland sessions, beside the X11 one: GNOME
# Shell and KWin headless (tests/e2e/wayland/session.sh), each with the
# program's helper installed and without it, a native window active. CPU time a
# minute of the eyes, of the compositor process and of its XWayland in four
# phases: no eyes, the pointer still; no eyes, the pointer moving; the eyes
# running, the pointer still; the eyes running, the pointer moving (every 20 ms
# round a circle of radius 120 through the compositor's own input path). The
# phases are taken in turn, slice by slice, so that a slow spell of the machine
# falls on all of them; each value is the median of the rounds. Not a test: it
# prints a table.
# usage: bench/wayland/run.sh [-t SECONDS] [-r ROUNDS] [-d "DESKTOPS"] BUILD_DIR
#   -t  length of one slice, default 60 (CPU is scaled to a minute)
#   -r  rounds, default 3
#   -d  desktops, default "gnome kwin"
set -u

usage() { echo "usage: $0 [-t SECONDS] [-r ROUNDS] [-d \"DESKTOPS\"] BUILD_DIR" >&2; exit 2; }
PHASE=60
ROUNDS=3
DESKTOPS="gnome kwin"
while getopts t:r:d: opt; do
  case $opt in
    t) PHASE=$OPTARG ;;
    r) ROUNDS=$OPTARG ;;
    d) DESKTOPS=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || [ -n "${PEEPKIN_WL_PRIVATE:-}" ] || usage
[[ $PHASE =~ ^[1-9][0-9]*$ && $ROUNDS =~ ^[1-9][0-9]*$ ]] || usage
BUILD=$(cd "$1" && pwd) || exit 2
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../../tests/e2e/wayland/session.sh"

if [ -z "${PEEPKIN_WL_PRIVATE:-}" ]; then
  "$HERE/../../tools/install-deps.sh" wayland || { echo "run.sh: could not install what the benchmark needs" >&2; exit 2; }
  [ -x "$BUILD/peepkin" ] || { echo "run.sh: $BUILD/peepkin is missing; build it" >&2; exit 2; }
  can_unshare || exit 2
  WORK=$(mktemp -d /var/tmp/peepkin-wl-bench.XXXXXX)
  trap '[ -n "${PEEPKIN_BENCH_KEEP:-}" ] || rm -rf "$WORK"' EXIT
  cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; exit 2; }
  build_wayland_tools "$WORK/tools" || exit 2
  top=$WORK
  echo "slices of $PHASE s, $ROUNDS rounds; CPU a minute in ms, medians of the rounds"
  printf '| %-6s | %-7s | %-20s | %8s | %10s | %8s |\n' desktop helper phase eyes compositor XWayland
  printf '|%s|%s|%s|%s|%s|%s|\n' -------- --------- ---------------------- ---------- ------------ ----------
  for desktop in $DESKTOPS; do
    for helper in with without; do
      mkdir -p "$top/$desktop-$helper"
      PEEPKIN_WL_PRIVATE=1 WORK=$top/$desktop-$helper PREFIX=$top/prefix WL_TOOLS=$top/tools \
        unshare --mount --net --fork "$0" -t "$PHASE" -r "$ROUNDS" "$BUILD" "$desktop" "$helper" || exit 1
    done
  done
  exit 0
fi

# --- Inside: one desktop, with or without its helper ----------------------------

DESKTOP=$2
HELPER=$3
started=()
trap stop_wayland_session EXIT
trap 'exit 130' INT TERM
private_tmp "$BUILD" || exit 2
EYES_PROGRAM=$PREFIX/bin/peepkin
if [ "$HELPER" = with ]; then
  export WL_DATA_DIR=$PREFIX/share WL_EXTENSIONS=peepkin-legacy@example.org
else
  # As in the suite: a copy away from the prefix finds no script, so that KWin
  # gets none either.
  mkdir -p "$WORK/bare/bin"
  cp "$PREFIX/bin/peepkin" "$WORK/bare/bin/"
  EYES_PROGRAM=$WORK/bare/bin/peepkin
fi
start_wayland_session "$DESKTOP" >/dev/null
export XDG_CONFIG_HOME=$HOME/.config LANG=C.UTF-8
unset GDK_BACKEND
XWAYLAND_PID=$(pgrep -P "$COMPOSITOR_PID" -x Xwayland | head -n 1)

GDK_BACKEND=wayland "$WL_TOOLS/peepkin-wl-window" "Native window" 400 300 >/dev/null 2>&1 &
started+=("$!")
CX=512 CY=420 RADIUS=120
wlpointer to $CX $CY

cpu_ns() { [ -n "$1" ] && [ -r "/proc/$1/schedstat" ] && cut -d' ' -f1 "/proc/$1/schedstat" || echo 0; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
per_minute() { awk -v ns="$1" -v t="$PHASE" 'BEGIN { printf "%.1f", ns / 1e6 * 60 / t }'; }

EYES_PID=
start_eyes() {
  mkdir -p "$XDG_CONFIG_HOME/peepkin"
  printf '[PEEPKIN]\nPOS=800 120\n' >"$XDG_CONFIG_HOME/peepkin/peepkin.ini"
  "$EYES_PROGRAM" >>"$WORK/peepkin.log" 2>&1 &
  EYES_PID=$!
  started+=("$EYES_PID")
  "$BUILD/peepkin-x11-probe" find "Peepkin for Win95!" 15000 >/dev/null ||
    { echo "run.sh: the eyes did not start" >&2; exit 1; }
  sleep 2  # past the start, whose cost is not what is measured
}
stop_eyes() {
  kill "$EYES_PID" 2>/dev/null
  wait "$EYES_PID" 2>/dev/null
  EYES_PID=
}

slice() {  # slice PHASE still|moving: one slice, its CPU added to the phase's list
  local e0 c0 x0
  e0=$(cpu_ns "$EYES_PID") c0=$(cpu_ns "$COMPOSITOR_PID") x0=$(cpu_ns "$XWAYLAND_PID")
  if [ "$2" = moving ]; then wlpointer circle $CX $CY $RADIUS "$PHASE"; else sleep "$PHASE"; fi
  echo "$(($(cpu_ns "$EYES_PID") - e0)) $(($(cpu_ns "$COMPOSITOR_PID") - c0)) $(($(cpu_ns "$XWAYLAND_PID") - x0))" \
    >>"$WORK/$1"
  wlpointer to $CX $CY
}

for ((r = 1; r <= ROUNDS; r++)); do
  slice "no eyes, still" still
  slice "no eyes, moving" moving
  start_eyes
  slice "eyes, still" still
  slice "eyes, moving" moving
  stop_eyes
done

for phase in "no eyes, still" "no eyes, moving" "eyes, still" "eyes, moving"; do
  eyes=$(cut -d' ' -f1 "$WORK/$phase" | median)
  comp=$(cut -d' ' -f2 "$WORK/$phase" | median)
  xw=$(cut -d' ' -f3 "$WORK/$phase" | median)
  e=-
  [[ $phase == eyes* ]] && e=$(per_minute "$eyes")
  printf '| %-6s | %-7s | %-20s | %8s | %10s | %8s |\n' "$DESKTOP" "$HELPER" "$phase" "$e" \
    "$(per_minute "$comp")" "$(per_minute "$xw")"
done
