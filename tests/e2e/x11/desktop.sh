# A private X desktop for the X11 suite and the X11 benchmark; sourced, not run.
# The sourcing script keeps the pids it must stop in the array `started` and a
# scratch folder in WORK.

# Stops what is still a running child of ours among `started`, the last started
# first, and waits for every child.
stop_started() {
  local live=" $(jobs -p | tr '\n' ' ') "
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    [[ $live == *" ${started[i]} "* ]] && kill "${started[i]}" 2>/dev/null
  done
  for pid in $(jobs -p); do wait "$pid" 2>/dev/null; done
}

wait_until() {  # wait_until SECONDS COMMAND...: polls the condition
  local deadline=$((SECONDS + $1))
  shift
  while ! "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# Xvfb on a display number the server picks itself (no race with other servers
# starting at the same time), then a window manager (openbox, or the one named:
# start_x_desktop metacity); exports DISPLAY. A desktop that does not come up is
# stopped and started once more; the second failure ends the script.
start_x_desktop() {
  try_x_desktop "${1:-openbox}" && return
  echo "$0: the test desktop did not come up; once more" >&2
  kill ${WM_PID:+"$WM_PID"} "$XVFB_PID" 2>/dev/null
  wait ${WM_PID:+"$WM_PID"} "$XVFB_PID" 2>/dev/null
  try_x_desktop "${1:-openbox}" || exit 2
}

try_x_desktop() {
  local wm=$1
  WM_PID=
  rm -f "$WORK/display"
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  started+=("$XVFB_PID")
  wait_for_server "$WORK/display" "$WORK/xvfb.log" Xvfb || return 1
  start_window_manager "$wm"
}

# Two monitors side by side, 1920x1080 and 1024x768 to its right, on one screen
# that is their bounding box: Xephyr with two heads joined by Xinerama, shown on
# an Xvfb of its own (a plain Xvfb reports its heads on top of each other). Then
# the window manager, as start_x_desktop does; exports DISPLAY, Xephyr's.
# XVFB_PID is Xephyr, HOST_PID the Xvfb it is shown on.
start_two_head_x_desktop() {
  try_two_head_x_desktop "${1:-openbox}" && return
  echo "$0: the two-head test desktop did not come up; once more" >&2
  kill ${WM_PID:+"$WM_PID"} "$XVFB_PID" "$HOST_PID" 2>/dev/null
  wait ${WM_PID:+"$WM_PID"} "$XVFB_PID" "$HOST_PID" 2>/dev/null
  try_two_head_x_desktop "${1:-openbox}" || exit 2
}

try_two_head_x_desktop() {
  local wm=$1
  WM_PID=
  XVFB_PID=
  rm -f "$WORK/host-display" "$WORK/display"
  Xvfb -displayfd 9 -screen 0 3000x1200x24 -nolisten tcp -noreset 9>"$WORK/host-display" >"$WORK/xvfb-host.log" 2>&1 &
  HOST_PID=$!
  started+=("$HOST_PID")
  wait_for_server "$WORK/host-display" "$WORK/xvfb-host.log" "Xvfb (Xephyr's host)" || return 1
  Xephyr -displayfd 9 -dpi 96 +xinerama -screen 1920x1080+0+0 -screen 1024x768+1920+0 -nolisten tcp -noreset \
    9>"$WORK/display" >"$WORK/xephyr.log" 2>&1 &
  XVFB_PID=$!
  started+=("$XVFB_PID")
  wait_for_server "$WORK/display" "$WORK/xephyr.log" Xephyr || return 1
  start_window_manager "$wm"
}

# wait_for_server DISPLAYFD_FILE LOG NAME: the server wrote its display number
# and answers; exports DISPLAY.
wait_for_server() {
  wait_until 30 test -s "$1" || { echo "$0: $3 did not start" >&2; cat "$2" >&2; return 1; }
  export DISPLAY=":$(head -n 1 "$1")"
  DPY=${DISPLAY#:}
  wait_until 30 xdpyinfo >/dev/null 2>&1 || { echo "$0: $3 did not answer" >&2; cat "$2" >&2; return 1; }
}

start_window_manager() {
  local wm=$1
  case $wm in
    # Without a session bus metacity runs with its XRender compositor.
    metacity) metacity --compositor=xrender >"$WORK/$wm.log" 2>&1 & ;;
    *) "$wm" >"$WORK/$wm.log" 2>&1 & ;;
  esac
  WM_PID=$!
  started+=("$WM_PID")
  # A loaded machine can take a while; what the manager said, if it gave up, is shown.
  wait_until 30 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" ||
    { echo "$0: $wm did not start" >&2; cat "$WORK/$wm.log" >&2; return 1; }
}
