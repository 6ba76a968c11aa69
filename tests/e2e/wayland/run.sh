#!/usr/bin/env bash
# End-to-end suite of the Linux program in Wayland sessions: GNOME Shell and KWin,
# headless, each in namespaces of its own, with an X11 window (xlogo) and a native
# GTK window, the compositor's own pointer moved through its input path. The eyes
# are installed into a prefix as a user would (cmake --install) with their
# helper: GNOME's extension enabled before the shell starts, KWin's script loaded
# by the program itself. Each desktop runs once with its helper and once without.
# Usage: run.sh BUILD_DIR
set -u

[ $# -eq 1 ] || [ -n "${PEEPKIN_WL_PRIVATE:-}" ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
BUILD=$(cd "$1" && pwd) || exit 2
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/session.sh"

PROBE=$BUILD/peepkin-x11-probe
LOOK=PinkSnow  # the look of a first start
LEGACY_UUID=peepkin-legacy@example.org

# --- Outside the namespaces: install, build the tools, run each desktop -----------

if [ -z "${PEEPKIN_WL_PRIVATE:-}" ]; then
  "$HERE/../../../tools/install-deps.sh" wayland || { echo "run.sh: could not install what the suite needs" >&2; exit 2; }
  for f in "$BUILD/peepkin" "$PROBE"; do
    [ -x "$f" ] || { echo "run.sh: $f is missing; build everything in $BUILD" >&2; exit 2; }
  done
  # Not under /tmp: each desktop has a /tmp of its own.
  can_unshare || exit 2
  WORK=$(mktemp -d /var/tmp/peepkin-wl-e2e.XXXXXX)
  trap '[ -n "${PEEPKIN_E2E_KEEP:-}" ] || rm -rf "$WORK"' EXIT
  cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; echo "run.sh: cmake --install failed" >&2; exit 2; }
  build_wayland_tools "$WORK/tools" || { echo "run.sh: the suite's tools did not build" >&2; exit 2; }
  status=0
  top=$WORK
  for desktop in ${PEEPKIN_WL_DESKTOPS:-gnome kwin}; do
    mkdir -p "$top/$desktop"
    PEEPKIN_WL_PRIVATE=1 WORK=$top/$desktop PREFIX=$top/prefix WL_TOOLS=$top/tools \
      SHOTS=${PEEPKIN_E2E_SHOTS:-$top/shots} unshare --mount --net --fork "$0" "$BUILD" "$desktop" || status=1
  done
  [ -n "${PEEPKIN_E2E_KEEP:-}" ] && echo "run.sh: kept $WORK"
  exit $status
fi

# --- Inside: one desktop --------------------------------------------------------

DESKTOP=$2
started=()
cleanup() { stop_wayland_session; }
trap cleanup EXIT
trap 'exit 130' INT TERM
private_tmp "$BUILD" || exit 2
mkdir -p "$SHOTS"

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what="$DESKTOP${HELPER:+, $HELPER}: $1"
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok   $what"
  else
    failed=$((failed + 1))
    echo "FAIL $what"
    return 1
  fi
}

equals() { [ "$1" = "$2" ] || { echo "     want '$2', have '$1'" >&2; return 1; }; }
alive() { kill -0 "$1" 2>/dev/null; }

# The active window's frame as the compositor sees it: "X Y W H TITLE".
active_frame() {
  case $DESKTOP in
    gnome) shell_eval "(w => w ? [w.get_frame_rect().x, w.get_frame_rect().y, w.get_frame_rect().width,
      w.get_frame_rect().height, w.get_title()].join(' ') : 'none')(global.display.focus_window)" ;;
    kwin) kwin_run "var c = workspace.activeClient; print(c ? [c.frameGeometry.x, c.frameGeometry.y,
      c.frameGeometry.width, c.frameGeometry.height, c.caption].join(' ') : 'none');" | tail -n 1 ;;
  esac
}
native_active() { read -r NX NY NW NH NTITLE < <(active_frame) && [ "$NTITLE" = "Native window" ]; }

start_native() {  # a native window, made the active one with a click on it
  GDK_BACKEND=wayland "$WL_TOOLS/peepkin-wl-window" "Native window" 400 300 >"$WORK/native.log" 2>&1 &
  NATIVE_PID=$!
  started+=("$NATIVE_PID")
  wait_until 15 native_active || { active_frame >&2; return 1; }
}

click_native() {  # a click on the native window's body makes it the active one
  wlpointer to $((NX + NW / 2)) $((NY + NH - 40)) && wlpointer press && wlpointer release
  wait_until 10 native_active
}

start_logo() {  # an X11 window at a known place
  xlogo -geometry 200x150+40+450 >/dev/null 2>&1 &
  started+=("$!")
  LOGO=$("$PROBE" findclass xlogo 15000) || return 1
  read -r LX LY LW LH < <("$PROBE" geometry "$LOGO")
}

start_eyes() {  # start_eyes INI_TEXT
  rm -rf "$XDG_CONFIG_HOME/peepkin"
  mkdir -p "$XDG_CONFIG_HOME/peepkin"
  printf '%b' "$1" >"$XDG_CONFIG_HOME/peepkin/peepkin.ini"
  STARTS=$((STARTS + 1))
  "$EYES_PROGRAM" >"$WORK/peepkin-$STARTS.out" 2>"$WORK/peepkin-$STARTS.err" &
  EYES_PID=$!
  started+=("$EYES_PID")
  EYES=$("$PROBE" find "Peepkin for Win95!" 15000) || { EYES=""; return 1; }
}

stop_eyes() {
  alive "$EYES_PID" && kill -TERM "$EYES_PID"
  wait_until 5 bash -c "! kill -0 $EYES_PID 2>/dev/null"
  wait "$EYES_PID" 2>/dev/null
}

looks_at() {  # looks_at X Y: the pointer there, the eyes' pupils toward it
  wlpointer to "$1" "$2" && "$PROBE" open-at "$EYES" "$LOOK" "$1" "$2" 3000 && return 0
  echo "     X's pointer at $("$PROBE" mouse), the eyes at $("$PROBE" geometry "$EYES")" >&2
  return 1
}

# The eyes on the active window's title bar: centred across the frame, inside
# its top band (a header bar drawn by the client is its title bar).
rides_native() {
  local ex ey ew eh
  native_active || return 1
  read -r ex ey ew eh < <("$PROBE" geometry "$EYES")
  [ "$ex" -eq $((NX + (NW - 35) / 2)) ] && [ "$ey" -ge "$NY" ] && [ $((ey + eh)) -le $((NY + 50)) ]
}
moved_from() { native_active && [ "$NX $NY" != "$1" ]; }
says_where() {
  echo "     eyes at $("$PROBE" geometry "$EYES"), native window's frame $NX $NY $NW $NH" >&2
  return 1
}

# What the compositor shows where the eyes are is the eyes' own picture.
eyes_shown() {
  local ex ey ew eh
  read -r ex ey ew eh < <("$PROBE" geometry "$EYES")
  wlpointer shot "$ex" "$ey" "$ew" "$eh" "$WORK/eyes-shot.ppm" && "$PROBE" shown "$EYES" "$WORK/eyes-shot.ppm" 2>/dev/null
}

# Drags the native window by its header bar with the compositor's pointer.
drag_native() {  # drag_native DX DY
  local x=$((NX + 60)) y=$((NY + 20)) i
  wlpointer to "$x" "$y" && wlpointer press || return 1
  for i in 1 2 3 4 5 6 7 8 9 10; do
    wlpointer to $((x + $1 * i / 10)) $((y + $2 * i / 10)) || return 1
    sleep 0.03  # a hand's pace: the compositor takes a drag from motion over time
  done
  wlpointer release
}

picture_of_ride() {  # the reference picture: the native window with the eyes on it
  local x=$((NX - 20)) y=$((NY - 20)) name=$SHOTS/ride-$DESKTOP.ppm
  wlpointer to $((NX + NW - 60)) $((NY + 120)) &&
    wlpointer shot "$x" "$y" $((NW + 40)) 160 "$name" && convert "$name" "${name%.ppm}.png" 2>/dev/null
  true
}

HINT="peepkin: the eyes follow the pointer only over X11 windows here: "
STARTS=0
errors() { cat "$WORK/peepkin-$STARTS.err"; }  # what the eyes last started said on standard error
hint_lines() { errors | grep -c "^$HINT"; }
hint_says() { errors | grep "^$HINT" | grep -qF "$1" || { errors | sed 's/^/     stderr: /' >&2; return 1; }; }

# --- The cases ------------------------------------------------------------------

# The eyes start at (800, 120), on the bare desktop; GOACTIVE=0 keeps them there.
STILL_INI="[PEEPKIN]\nGOACTIVE=0\nPOS=800 120\n"
RIDE_INI="[PEEPKIN]\nGOACTIVE=1\nPOS=800 120\n"

with_helper() {
  start_logo || { check "an X11 window appears" false; return; }
  start_native || { check "a native window appears and is active" false; return; }
  start_eyes "$STILL_INI" || { check "the eyes appear" false; return; }
  # Over the X11 window first: a program that reads only the X server's pointer
  # then keeps looking there while the pointer goes on over the native window.
  check "the pupils look toward the pointer over the X11 window" looks_at $((LX + 60)) $((LY + 70))
  check "the pupils look toward the pointer over the native window" looks_at $((NX + 80)) $((NY + 150))
  check "the pupils look toward the pointer over the bare desktop" looks_at 950 650
  # The line would come within the program's grace for a helper, 2 s from its start.
  wait_until 3 test "$(hint_lines)" -gt 0
  check "no line about a missing helper" equals "$(hint_lines)" 0 || errors | sed 's/^/     stderr: /' >&2
  stop_eyes

  start_eyes "$RIDE_INI" || { check "the eyes appear" false; return; }
  click_native
  if ! check "the eyes ride the native window's title bar" wait_until 10 rides_native; then says_where; fi
  picture_of_ride
  local before="$NX $NY"
  drag_native -150 120
  check "the native window moved by its header bar" wait_until 10 moved_from "$before"
  if ! check "the eyes follow the native window's move" wait_until 10 rides_native; then says_where; fi
  if [ "$DESKTOP" = kwin ]; then
    # Another client runs a script of its own the usual way: KWin's start then
    # unloads every running script named like an installed, unenabled package.
    printf 'print("another script");\n' >"$WORK/another.js"
    gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript "$WORK/another.js" another >/dev/null
    gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.start >/dev/null
    check "the eyes' script runs on when another client starts KWin's scripts" \
      looks_at $((NX + NW - 50)) $((NY + 200))
  fi
  # The native window activated again, under the eyes: they stay in front.
  click_native
  wlpointer to 980 740
  check "the eyes are not covered by the activated native window" wait_until 10 eyes_shown
  stop_eyes
  kill "$NATIVE_PID" 2>/dev/null
}

without_helper() {
  start_logo || { check "an X11 window appears" false; return; }
  start_native || { check "a native window appears and is active" false; return; }
  start_eyes "$STILL_INI" || { check "the eyes appear" false; return; }
  check "the pupils follow the pointer over the X11 window" looks_at $((LX + 60)) $((LY + 70))
  check "the pupils follow it again over another place of the X11 window" looks_at $((LX + 150)) $((LY + 20))
  # Over the native window X sees no motion: the pupils keep to the last place it saw.
  wlpointer to $((NX + 80)) $((NY + 150))
  check "over the native window the pupils stay toward the X11 window's last point" \
    "$PROBE" open-at "$EYES" "$LOOK" $((LX + 150)) $((LY + 20)) 3000
  wait_until 10 test "$(hint_lines)" -gt 0
  check "one line on standard error says what to install or enable" equals "$(hint_lines)" 1
  case $DESKTOP in
    gnome) check "the line gives the command that enables the extension" \
      hint_says "gnome-extensions enable $LEGACY_UUID" ;;
    kwin) check "the line says the script is missing" hint_says "the KWin script is missing" ;;
  esac
  stop_eyes
}

# Without a helper: GNOME's extension is installed but not enabled; KWin's script
# is not where the program looks for it (its prefix's share, for a copy of it
# away from the prefix).
mkdir -p "$WORK/bare/bin"
cp "$PREFIX/bin/peepkin" "$WORK/bare/bin/"
for HELPER in "with its helper" "without a helper"; do
  if [ "$HELPER" = "with its helper" ]; then
    export WL_DATA_DIR=$PREFIX/share WL_EXTENSIONS=$LEGACY_UUID
    EYES_PROGRAM=$PREFIX/bin/peepkin
  else
    unset WL_DATA_DIR WL_EXTENSIONS
    EYES_PROGRAM=$WORK/bare/bin/peepkin
  fi
  start_wayland_session "$DESKTOP"
  export XDG_CONFIG_HOME=$HOME/.config LANG=C.UTF-8
  unset LC_ALL LC_MESSAGES SESSION_MANAGER GDK_BACKEND
  if [ "$HELPER" = "with its helper" ]; then with_helper; else without_helper; fi
  stop_wayland_session
done

echo "$DESKTOP: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
