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
  wait_until 30 test -s "$WORK/display" || { echo "$0: Xvfb did not start" >&2; cat "$WORK/xvfb.log" >&2; return 1; }
  DPY=$(head -n 1 "$WORK/display")
  export DISPLAY=":$DPY"
  wait_until 30 xdpyinfo >/dev/null 2>&1 || { echo "$0: Xvfb did not answer" >&2; cat "$WORK/xvfb.log" >&2; return 1; }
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
