#!/usr/bin/env bash
# End-to-end suite of the Linux program on a real X desktop: Xvfb, openbox and
# tint2, started and stopped here, driven through XTest (xdotool) and read back
# with peepkin-x11-probe. Usage: run.sh BUILD_DIR
set -u

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
BUILD=$(cd "$1" && pwd) || exit 2
HERE=$(cd "$(dirname "$0")" && pwd)
"$HERE/../../../tools/install-deps.sh" test || { echo "run.sh: could not install what the suite needs" >&2; exit 2; }

PEEPKIN=$BUILD/peepkin
PROBE=$BUILD/peepkin-x11-probe
SIM=$BUILD/peepkin-sim
PICTURES=$BUILD/tests/peepkin-picture-check
for f in "$PEEPKIN" "$BUILD/peepkin-tasklist" "$PROBE" "$SIM" "$PICTURES"; do
  [ -x "$f" ] || { echo "run.sh: $f is missing; build everything in $BUILD" >&2; exit 2; }
done
# The committed pictures of what the user sees; PEEPKIN_E2E_UPDATE_REFERENCES=1
# makes the pictures of this run the new references instead of checking them.
REFERENCES=$HERE/reference

# wait_until, start_x_desktop and stop_started
. "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"
WORK=$(mktemp -d /tmp/peepkin-e2e.XXXXXX)
SHOTS=${PEEPKIN_E2E_SHOTS:-$WORK/shots}
mkdir -p "$SHOTS"
started=()

cleanup() {
  stop_started
  [ -n "${PEEPKIN_E2E_KEEP:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- Helpers --------------------------------------------------------------------

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok   $what"
  else
    failed=$((failed + 1))
    echo "FAIL $what"
  fi
}


alive() { kill -0 "$1" 2>/dev/null; }

wait_exit() {  # wait_exit PID SECONDS: sets STATUS to the exit status, 124 when still running
  local pid=$1
  wait_until "$2" bash -c "! kill -0 $pid 2>/dev/null" || { STATUS=124; return 1; }
  wait "$pid" 2>/dev/null
  STATUS=$?
  return 0
}

equals() { [ "$1" = "$2" ] || { echo "     want '$2', have '$1'" >&2; return 1; }; }
not_equal() { [ "$1" != "$2" ] || { echo "     want other than '$2'" >&2; return 1; }; }
has_state() { "$PROBE" state "$1" | grep -qx "$2"; }
# Above the others: by its state, or where the window manager has layers, in
# the one above the docks (which leaves the state out).
kept_above() {
  has_state "$1" _NET_WM_STATE_ABOVE || [ "$(xprop -id "$1" _WIN_LAYER | sed -n 's/.*= //p')" = 10 ]
}
ini_has() { grep -qx "$1" "$INI" 2>/dev/null; }
active_is() { [ "$("$PROBE" active)" = "$1" ]; }
frame_becomes() {  # frame_becomes WINDOW "L T R B": within 10 s; says the last frame seen if not
  wait_until 10 bash -c "[ \"\$('$PROBE' frame $1 2>/dev/null)\" = '$2' ]" ||
    { echo "     want '$2', have '$("$PROBE" frame "$1" 2>/dev/null)'" >&2; return 1; }
}

snap() { "$PROBE" snap "$@"; }  # snap X Y W H FILE
same_picture() { cmp -s "$1" "$2"; }
differs_from() {  # differs_from FILE X Y W H: the region no longer shows FILE
  snap "$2" "$3" "$4" "$5" "$WORK/now.ppm" && ! cmp -s "$1" "$WORK/now.ppm"
}
# Waits until the region shows one picture twice in a row and keeps it in FILE.
snap_settled() {  # snap_settled X Y W H FILE
  local prev="$WORK/settle.ppm"
  snap "$1" "$2" "$3" "$4" "$prev"
  for _ in $(seq 100); do
    sleep 0.05
    snap "$1" "$2" "$3" "$4" "$5"
    cmp -s "$prev" "$5" && return 0
    cp "$5" "$prev"
  done
  return 1
}

# picture NAME X Y W H: the screen there, once steady, against reference/NAME.png
# (or made the reference). The picture stays in the shots folder, with a diff
# picture beside it when it does not match.
picture() {
  local name=$1
  shift
  # Other window managers frame windows (and a compositor shadows menus) their own way.
  [ "$WM" = openbox ] || name=$name-$WM
  snap_settled "$@" "$SHOTS/$name.ppm" || echo "     the picture $name did not settle" >&2
  if [ -n "${PEEPKIN_E2E_UPDATE_REFERENCES:-}" ]; then
    mkdir -p "$REFERENCES" && "$PICTURES" update "$SHOTS/$name.ppm" "$REFERENCES/$name.png"
    echo "     (reference $name.png written)"
    return
  fi
  "$PICTURES" compare "$SHOTS/$name.ppm" "$REFERENCES/$name.png" "$SHOTS/$name-diff.png"
}

start_eyes() {  # start_eyes INI_TEXT: the settings file before the start (empty: none)
  rm -rf "$XDG_CONFIG_HOME/peepkin"
  if [ -n "$1" ]; then
    mkdir -p "$XDG_CONFIG_HOME/peepkin"
    printf '%b' "$1" >"$INI"
  fi
  "$PEEPKIN" >"$WORK/peepkin.log" 2>&1 &
  EYES_PID=$!
  started+=("$EYES_PID")
  EYES=$("$PROBE" find "Peepkin for Win95!" 5000) || { EYES=""; return 1; }
}

stop_eyes() {
  alive "$EYES_PID" && kill -TERM "$EYES_PID"
  wait_exit "$EYES_PID" 5
}

start_logo() {  # start_logo GEOMETRY: a plain managed window, made the active one
  xlogo -geometry "$1" >/dev/null 2>&1 &
  LOGO_PID=$!
  started+=("$LOGO_PID")
  LOGO=$("$PROBE" find xlogo 5000) || return 1
  # A window manager that keeps a new window from taking the focus (metacity's
  # focus-stealing prevention) lets the user give it: as a click, or a pager, does.
  wait_until 3 active_is "$LOGO" || xdotool windowactivate "$LOGO"
  wait_until 15 active_is "$LOGO"
}

stop_logo() {
  kill "$LOGO_PID" 2>/dev/null
  wait "$LOGO_PID" 2>/dev/null
  "$PROBE" gone "$LOGO" 3000
}

menu() {  # menu X Y KEYS...: right-click at (X, Y), then walk the menu with keys
  local x=$1 y=$2
  shift 2
  xdotool mousemove "$x" "$y" click 3
  "$PROBE" menu 3000 || echo "     no menu came up" >&2
  xdotool key --delay 60 "$@"
}

# --- The desktop ----------------------------------------------------------------

# Xvfb, the window manager WM and tint2. WM openbox-two-heads: openbox on two
# monitors side by side (start_two_head_x_desktop), the panel on the first one.
start_desktop() {
  WM=$1
  HOST_PID=
  local panel=()
  if [ "$WM" = openbox-two-heads ]; then
    WM=openbox
    start_two_head_x_desktop openbox
    panel=(-e 's/^panel_items = .*/&\npanel_monitor = 1/')
  else
    start_x_desktop "$WM"
  fi
  START_MARK=$WORK/start-pressed
  sed -e "s|@START_MARK@|$START_MARK|" "${panel[@]}" "$HERE/tint2rc" >"$WORK/tint2rc"
  tint2 -c "$WORK/tint2rc" >"$WORK/tint2.log" 2>&1 &
  TINT2_PID=$!
  started+=("$TINT2_PID")
  DOCK=$("$PROBE" dock 10000) || { echo "run.sh: tint2 did not start" >&2; exit 2; }
}

stop_desktop() {
  kill "$TINT2_PID" "$WM_PID" 2>/dev/null
  wait "$TINT2_PID" "$WM_PID" 2>/dev/null
  kill "$XVFB_PID" ${HOST_PID:+"$HOST_PID"} 2>/dev/null
  wait "$XVFB_PID" ${HOST_PID:+"$HOST_PID"} 2>/dev/null
}

export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
INI=$XDG_CONFIG_HOME/peepkin/peepkin.ini
unset LC_ALL LC_MESSAGES SESSION_MANAGER
# No bus, compositor or Wayland session of the caller's: the cases that want
# one start their own.
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XDG_SESSION_TYPE SWAYSOCK XDG_CURRENT_DESKTOP
export LANG=C.UTF-8
HOME_INI="[PEEPKIN]\nGOACTIVE=0\nPOS=500 300\n"  # eyes at (500, 300), staying where they are put
# Saved places first_place shows the eyes at: over the bottom panel as well
# where the window manager lets a window be there.
FIRST_PLACES=("500 300" "989 751")

# --- Cases ----------------------------------------------------------------------

case_window() {
  read -r dl dt dr db < <("$PROBE" frame "$DOCK")
  snap "$dl" "$dt" $((dr - dl)) $((db - dt)) "$WORK/panel-empty.ppm"
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  check "eyes window is 35x17 at the saved place" equals "$("$PROBE" geometry "$EYES")" "500 300 35 17"
  check "eyes window title" equals "$("$PROBE" title "$EYES")" "Peepkin for Win95!"
  check "eyes window is above others" wait_until 10 kept_above "$EYES"
  check "eyes window skips the taskbar" wait_until 10 has_state "$EYES" _NET_WM_STATE_SKIP_TASKBAR
  check "eyes window skips the pager" wait_until 10 has_state "$EYES" _NET_WM_STATE_SKIP_PAGER
  check "eyes window is cut to the two eyes (drawing and input)" "$PROBE" shape "$EYES"
  # The panel shows a task for a new window, and goes back to empty without it:
  # with the eyes on its list it would never be empty again.
  start_logo 200x100+600+100
  check "panel lists an ordinary window" wait_until 5 differs_from "$WORK/panel-empty.ppm" "$dl" "$dt" $((dr - dl)) $((db - dt))
  stop_logo
  check "panel does not list the eyes" wait_until 15 bash -c "'$PROBE' snap $dl $dt $((dr - dl)) $((db - dt)) '$WORK/p.ppm' && cmp -s '$WORK/p.ppm' '$WORK/panel-empty.ppm'"
  stop_eyes
}

# A position saved over the bottom panel: the eyes come back exactly there, above
# the panel, whatever the window manager's first placement made of it.
case_saved_over_panel() {
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=989 751\n" || { check "eyes window appears" false; return; }
  check "the eyes come back at the saved place over the panel" "$PROBE" wait-pos "$EYES" 989 751 3000
  sleep 0.5  # past the window manager's first placement and our answer to it
  check "and stay there" equals "$("$PROBE" geometry "$EYES")" "989 751 35 17"
  xdotool mousemove 990 740
  check "the eyes show above the panel" "$PROBE" open "$EYES" PinkSnow 3000
  stop_eyes
  check "the place saved is that place" ini_has "POS=989 751"
}

# Where the eyes are first shown: at once where they were saved, with no other
# place before it and no move after (a window manager's first placement shows
# nothing), over the bottom panel too where the manager lets a window be there.
case_first_place() {
  local at
  for at in "${FIRST_PLACES[@]}"; do
    "$PROBE" places "Peepkin for Win95!" 1000 >"$WORK/places" &
    local probe_pid=$!
    started+=("$probe_pid")
    wait_until 5 grep -q watching "$WORK/places"
    start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=$at\n" || { check "eyes window appears" false; return; }
    wait "$probe_pid"
    check "the eyes saved at ($at) are first shown there, and only there" \
      equals "$(grep -v watching "$WORK/places" | tr '\n' ';')" "$at;"
    stop_eyes
  done
}

# Other clients move the eyes (a pager's _NET_MOVERESIZE_WINDOW, a plain
# ConfigureRequest) and the program hears of it: the place saved is the last
# one. A close request sent as a pager does (_NET_CLOSE_WINDOW) ends the eyes as
# their own close does, saving with "App".
case_others_move_and_close() {
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  local how movers=("wmctrl -i -r $EYES -e 0,300,200,-1,-1=300 200" "xdotool windowmove $EYES 420 260=420 260")
  for how in "${movers[@]}"; do
    ${how%%=*}
    check "another client's move is obeyed: ${how%% $EYES*}" "$PROBE" wait-pos "$EYES" ${how##*=} 3000
  done
  sleep 0.5  # past the program's watch on its own moves: one not heard of is undone by now
  check "and the eyes stay there" equals "$("$PROBE" geometry "$EYES")" "420 260 35 17"
  wmctrl -i -c "$EYES"
  wait_exit "$EYES_PID" 5
  check "a close request ends the program with 0" equals "$STATUS" 0
  check "a close request saves CALLBY=App" ini_has "CALLBY=App"
  check "a close request saves the place another client moved the eyes to" ini_has "POS=420 260"
}

case_pupils_blink_look() {
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  # Cursor places (screen): inward between the eyes, on a centre, the truncated
  # 49-pixel case and its neighbour, a scaled (4, 3) offset, the screen's corners.
  local places=("517 309" "508 308" "557 308" "556 308" "512 311" "511 311" "0 0" "1023 767" "508 0" "508 767")
  for p in "${places[@]}"; do
    xdotool mousemove $p
    check "pupils look at ($p)" "$PROBE" open "$EYES" PinkSnow 3000
  done
  xdotool mousemove 530 330
  check "eyes blink within one cycle" "$PROBE" shut "$EYES" PinkSnow 6000
  # The menu's own loop keeps the eyes' timer going: the pupils follow the cursor
  # across the open menu (which covers the eyes' last rows).
  xdotool mousemove 508 315 click 3
  "$PROBE" menu 3000
  xdotool mousemove 200 100
  check "pupils follow the cursor while the menu is open" "$PROBE" open "$EYES" PinkSnow 3000 14
  xdotool mousemove 900 100
  check "pupils keep following while the menu stays open" "$PROBE" open "$EYES" PinkSnow 3000 14
  xdotool key Escape
  # The menu's look command changes the picture and is saved.
  menu 508 308 Down Down Right Return
  # A look shows from the next movement on (or the next blink, or an expose: with
  # a compositing window manager the menu's going leaves no expose).
  xdotool mousemove 510 330
  check "menu command Monochrome changes the look" "$PROBE" open "$EYES" Monochrome 3000
  check "the look is saved" wait_until 10 ini_has "APPEARANCE=3"
  stop_eyes
}

# No font file is mapped into the eyes' process: the last menu or box that
# showed a text has closed, and its font went with it.
no_font_mapped() { wait_until 5 bash -c "! grep -qE '\\.(ttf|otf|pfb)\$' /proc/$EYES_PID/maps"; }

# Where the eyes load the font libraries themselves (they are not linked in),
# none is loaded before the first text, and once the last text has closed the
# pages of their files are no longer resident: a menu runs some 800 kB of
# them, and a look or two afterwards may bring a few back.
fonts_loaded_late() { ! objdump -p "$PEEPKIN" | awk '$1 == "NEEDED" { print $2 }' | grep -q '^libfontconfig\.'; }
no_font_library_loaded() { ! grep -qE '/lib(fontconfig|freetype)\.so' /proc/$EYES_PID/maps; }
font_library_file_kb() {  # resident kB of the font libraries' files, in mappings that are not writable
  awk '/^[0-9a-f]+-[0-9a-f]+ / { f = ($2 !~ /w/ && $6 ~ /\/lib(fontconfig|freetype|expat)\.so/); next }
       f && /^Rss:/ { kb += $2 } f && /^Anonymous:/ { kb -= $2 } END { print kb + 0 }' /proc/$EYES_PID/smaps
}
font_library_pages_out() { [ "$(font_library_file_kb)" -lt 64 ]; }

case_menu_language() {
  # English by default; Japanese from the locale; Shift+C switches back.
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  xdotool mousemove 508 308 click 3
  "$PROBE" menu 3000
  snap_settled 508 308 320 180 "$WORK/menu-en.ppm"
  xdotool key Escape
  stop_eyes
  LANG=ja_JP.UTF-8 start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  if fonts_loaded_late; then
    check "no font library is loaded before the first text" no_font_library_loaded
  fi
  xdotool mousemove 508 308 click 3
  "$PROBE" menu 3000
  snap_settled 508 308 320 180 "$SHOTS/menu-ja.ppm"
  xdotool key Escape
  check "the closed menu leaves no font open" no_font_mapped
  if fonts_loaded_late; then
    check "the closed menu leaves the font libraries' code out of memory" wait_until 5 font_library_pages_out
  fi
  check "a Japanese locale shows the Japanese menu" bash -c "! cmp -s '$SHOTS/menu-ja.ppm' '$WORK/menu-en.ppm'"
  xdotool mousemove 508 308 click 1 key shift+c
  xdotool mousemove 508 308 click 3
  "$PROBE" menu 3000
  snap_settled 508 308 320 180 "$WORK/menu-switched.ppm"
  xdotool key Escape
  check "Shift+C switches to the English menu" same_picture "$WORK/menu-switched.ppm" "$WORK/menu-en.ppm"
  stop_eyes
}

# The rows of menu 141 as the simulated desktop shows them for the same settings
# and locale: the structure every back end must show.
sim_menu_rows() {  # sim_menu_rows INI_TEXT LOCALE
  printf 'locale %s\nsettings\n%bend\nstart\nrclick 508 308\ndump menu\n' "$2" "$1" >"$WORK/rows.scn"
  "$SIM" "$WORK/rows.scn" | sed 's/^[^:]*:[0-9]*: //'
}

# The live menu, read from the toolkit's own rows, against menu 141: the order,
# the separators (after the sub-menu too), the sub-menu, the marks, the greyed
# row, and one check column for every row.
case_menu_rows() {
  local lang locale ini
  for lang in C.UTF-8 ja_JP.UTF-8; do
    locale=0x0409
    [ "$lang" = ja_JP.UTF-8 ] && locale=0x0411
    for ini in "$HOME_INI" "[PEEPKIN]\nGOACTIVE=1\nAPPEARANCE=1\nPOS=500 300\n"; do
      rm -f "$WORK/menu-rows.txt"
      LANG=$lang PEEPKIN_MENU_DUMP=$WORK/menu-rows.txt start_eyes "$ini" || { check "eyes window appears" false; return; }
      xdotool mousemove 508 308 click 3
      "$PROBE" menu 3000
      xdotool key Escape
      sim_menu_rows "$ini" "$locale" >"$WORK/menu-want.txt"
      check "the $lang menu's rows are menu 141's ($(grep -c checked "$WORK/menu-want.txt") checked)" \
        diff -u "$WORK/menu-want.txt" "$WORK/menu-rows.txt"
      stop_eyes
    done
  done
}

# The menus, each with the Appearance sub-menu open, as the user sees them,
# against their references; the Japanese one shows glyphs, not boxes.
case_menu_pictures() {
  local lang name
  for lang in C.UTF-8 ja_JP.UTF-8; do
    name=menu-en
    [ "$lang" = ja_JP.UTF-8 ] && name=menu-ja
    LANG=$lang start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
    xdotool mousemove 508 308 click 3
    "$PROBE" menu 3000
    xdotool key --delay 80 Down Down Right
    local l t w h
    wait_until 10 bash -c "[ \"\$('$PROBE' menu-rect | cut -d' ' -f3)\" -gt 250 ]"
    read -r l t w h < <("$PROBE" menu-rect)
    check "picture: $name, the sub-menu open" picture "$name" "$l" "$t" "$w" "$h"
    check "picture: $name shows glyphs" "$PICTURES" glyphs "$SHOTS/$name.ppm"
    xdotool key Escape Escape
    stop_eyes
  done
}

case_drag_creep() {
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  xdotool mousemove 510 305 mousedown 1 mousemove 560 350 mousemove 600 400 mousemove 700 450 mouseup 1
  check "a drag moves the eyes with the grab point kept" "$PROBE" wait-pos "$EYES" 690 445 3000
  # 21 pixels past the right edge and 3 above the top (openbox keeps a window off
  # the panel itself): back one pixel a tick on each axis.
  xdotool mousemove 700 450 mousedown 1 mousemove 900 200 mousemove 1020 2 mouseup 1
  check "the eyes creep back onto the screen" "$PROBE" wait-pos "$EYES" 989 0 3000
  stop_eyes
}

# The screen shrinks under the eyes (a monitor's mode changed): they creep back
# onto what is left of it. Last of the cases on this desktop: the panel does not
# come back whole when the screen grows again.
case_screen_shrinks() {
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=800 300\n" || { check "eyes window appears" false; return; }
  # Xvfb refuses the change to its one output's mode, but takes the new size.
  xrandr --fb 800x600 >/dev/null 2>&1
  check "the eyes creep onto a screen that shrank" "$PROBE" wait-pos "$EYES" 765 300 5000
  stop_eyes
}

# PX, PY: where the eyes sit on window WIN's title bar.
perch_place() {  # perch_place WIN
  local fl ft fr fb el er et eb
  read -r fl ft fr fb < <("$PROBE" frame "$1")
  read -r el er et eb < <("$PROBE" extents "$1")
  PX=$((fl + (fr - fl - 35) / 2))
  PY=$((ft + el + (et - el - 19) / 2))
}

frame_is_not() { [ "$("$PROBE" frame "$1")" != "$2" ]; }
# Another client moves or sizes the window; returns when the window manager has done it.
reshape_logo() {  # reshape_logo move X Y | reshape_logo size W H
  local before
  before=$("$PROBE" frame "$LOGO")
  xdotool "window$1" "$LOGO" "$2" "$3"
  wait_until 10 frame_is_not "$LOGO" "$before"
}
eyes_at() { equals "$("$PROBE" geometry "$EYES" | cut -d' ' -f1-2)" "$1 $2"; }

case_perch() {
  start_eyes "[PEEPKIN]\nGOACTIVE=1\nPOS=500 300\n" || { check "eyes window appears" false; return; }
  start_logo 300x200+300+200
  perch_place "$LOGO"
  check "the eyes sit on the active window's title bar" "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000
  reshape_logo move 150 120
  perch_place "$LOGO"
  check "the eyes follow the window's move" "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000
  reshape_logo size 420 260
  perch_place "$LOGO"
  check "the eyes follow the window's new size" "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000
  stop_logo
  stop_eyes
}

# What the eyes know of the window they perch on is kept from the notices of
# the X server: each change must reach them. A window that is no perch (no
# title, a tool window, hidden) leaves the eyes where they are when it moves;
# half a second is ten ticks to show that they stay.
case_perch_stale() {
  start_eyes "[PEEPKIN]\nGOACTIVE=1\nPOS=500 300\n" || { check "eyes window appears" false; return; }
  start_logo 300x200+300+200
  perch_place "$LOGO"
  "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000
  local ex=$PX ey=$PY
  xprop -id "$LOGO" -remove _NET_WM_NAME
  xprop -id "$LOGO" -f WM_NAME 8s -set WM_NAME ""
  reshape_logo move 150 120
  sleep 0.5
  check "a window whose title went is no perch" eyes_at "$ex" "$ey"
  xprop -id "$LOGO" -f WM_NAME 8s -set WM_NAME "retitled"
  perch_place "$LOGO"
  check "a window given a title again is a perch" "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000

  ex=$PX ey=$PY
  xprop -id "$LOGO" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_UTILITY
  reshape_logo move 350 160
  sleep 0.5
  check "a window re-typed as a tool window is no perch" eyes_at "$ex" "$ey"
  xprop -id "$LOGO" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL
  perch_place "$LOGO"
  check "a window re-typed as a normal one is a perch" "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000

  # Unmapped, the window leaves the window manager's hands; moved meanwhile and
  # mapped again, it has a new frame at the new place.
  xdotool windowunmap --sync "$LOGO"
  xdotool windowmove "$LOGO" 200 330
  xdotool windowmap --sync "$LOGO"
  wait_until 3 active_is "$LOGO" || xdotool windowactivate "$LOGO"
  wait_until 15 active_is "$LOGO"
  perch_place "$LOGO"
  check "a window unmapped, moved and mapped again is followed where it is" \
    "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000

  # The window manager hands the focus on when the active window goes.
  local first=$LOGO first_pid=$LOGO_PID
  start_logo 250x150+550+350
  perch_place "$LOGO"
  check "the eyes move to a newly active window" "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000
  stop_logo
  LOGO=$first LOGO_PID=$first_pid
  wait_until 3 active_is "$LOGO" || xdotool windowactivate "$LOGO"
  wait_until 15 active_is "$LOGO"
  perch_place "$LOGO"
  check "the eyes go back to the window made active when the other went" \
    "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000

  # A window destroyed and made again under the same id, elsewhere: nothing
  # known of the old one (its frame above all) stands for the new one.
  local same= again=
  coproc SAME { exec "$PROBE" same-id 320 240 560 400; }
  read -r -t 15 same <&"${SAME[0]}"
  if [ -n "$same" ]; then
    perch_place "$same"
    check "the eyes move to the window that will come again" "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000
    local before="$PX $PY"
    echo >&"${SAME[1]}"
    read -r -t 15 again <&"${SAME[0]}"
    perch_place "$same"
    check "a window made again under the same id sits at its new place" not_equal "$PX $PY" "$before"
    check "the eyes follow a window made again under the same id" "$PROBE" wait-pos "$EYES" "$PX" "$PY" 3000
  fi
  check "a window made again under the same id" equals "${again:-}" again
  exec {SAME[1]}>&-
  wait "$SAME_PID" 2>/dev/null
  stop_logo
  stop_eyes
}

case_about() {
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  start_logo 200x100+100+450
  menu 508 308 Down Down Down Down Down Return
  local about
  if about=$("$PROBE" find "About Peepkin 1.2 ..." 3000); then
    read -r l t r b < <("$PROBE" frame "$about")
    check "About box hangs below the eyes" equals "$t" 317
    check "About box is centred under the eyes" equals "$l" $((500 + 17 - (r - l) / 2))
    wait_until 10 active_is "$about"
    check "picture: the About box" picture about "$l" "$t" $((r - l)) $((b - t))
    xdotool mousemove 900 100
    check "pupils follow the cursor while the About box is open" "$PROBE" open "$EYES" PinkSnow 3000
    xdotool mousemove 200 520 click 1
    check "a click elsewhere closes the About box" "$PROBE" gone "$about" 3000
    check "the closed About box leaves no font open" no_font_mapped
  else
    check "About box opens" false
  fi
  check "the eyes go on after the About box" alive "$EYES_PID"
  stop_logo
  stop_eyes
}

# A caption without a system menu: the About box describes itself to the window
# manager as a dialog of the eyes that may be moved and nothing else, with a
# frame of a title and a border. (openbox keeps its close and iconify buttons
# whatever a window asks; it does drop maximize and resize.)
case_about_frame() {
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  menu 508 308 Down Down Down Down Down Return
  local about props actions
  if about=$("$PROBE" find "About Peepkin 1.2 ..." 3000); then
    props=$(xprop -id "$about" _MOTIF_WM_HINTS _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR)
    actions=$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)
    check "About box: move only, a title and a border" \
      grep -qx '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0' <<<"$props"
    check "About box is a dialog" grep -qx '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG' <<<"$props"
    check "About box is transient for the eyes" \
      grep -qx "WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$EYES")" <<<"$props"
    check "About box can be moved" grep -q _NET_WM_ACTION_MOVE <<<"$actions"
    check "About box can be neither maximized nor resized" \
      bash -c '! grep -Eq "_NET_WM_ACTION_(MAXIMIZE_HORZ|MAXIMIZE_VERT|RESIZE)"' <<<"$actions"
  else
    check "About box opens" false
  fi
  stop_eyes
}

case_tasklist_quit() {
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  menu 508 308 Down Return
  local list
  if list=$("$PROBE" findclass peepkin-tasklist 5000); then
    check "Show Task List starts the task list" true
    # Where it will be placed every time, from its first showing on: next to the
    # cursor, 300x200, its top 10 pixels below it.
    check "the task list opens next to the cursor" frame_becomes "$list" '358 318 658 518'
    # Found now, and placed again.
    menu 510 310 Down Return
    check "the task list is placed next to the cursor" wait_until 10 \
      bash -c "[ \"\$('$PROBE' frame $list)\" = '360 320 660 520' ]"
    check "the task list is in front" wait_until 10 active_is "$list"
    menu 508 308 Down Down Down Down Down Down Return
    check "Quit closes the task list" "$PROBE" gone "$list" 5000
  else
    check "Show Task List starts the task list" false
    menu 508 308 Down Down Down Down Down Down Return
  fi
  wait_exit "$EYES_PID" 5
  check "Quit ends the program with 0" equals "$STATUS" 0
  check "Quit saves CALLBY=App" ini_has "CALLBY=App"
  check "Quit saves the position" ini_has "POS=500 300"
}

case_tasklist_buttons() {
  start_logo 200x100+600+100
  local list x y w h fl ft fr fb
  open_list() {
    "$BUILD/peepkin-tasklist" &
    started+=($!)
    list=$("$PROBE" findclass peepkin-tasklist 5000) && read -r x y w h < <("$PROBE" geometry "$list")
  }
  # The buttons along the bottom: Switch To, End Task, Cancel; the first row,
  # selected, is the only other window, xlogo.
  if open_list; then
    read -r fl ft fr fb < <("$PROBE" frame "$list")
    wait_until 10 active_is "$list"
    check "picture: the task list" picture tasklist "$fl" "$ft" $((fr - fl)) $((fb - ft))
    # The buttons' middle is 21 pixels above the bottom, however high the
    # window manager's frame leaves the inside.
    xdotool mousemove $((x + 52)) $((y + h - 21)) click 1
    check "Switch To activates the chosen window" wait_until 10 active_is "$LOGO"
    check "Switch To closes the task list" "$PROBE" gone "$list" 3000
  fi
  if open_list; then
    xdotool mousemove $((x + 150)) $((y + h - 21)) click 1
    check "End Task closes the chosen window" "$PROBE" gone "$LOGO" 3000
    xdotool mousemove $((x + 248)) $((y + h - 21)) click 1
    check "Cancel closes the task list" "$PROBE" gone "$list" 3000
  else
    check "the task list opens" false
  fi
  stop_logo
}

# Other programs' windows go away at any moment: while the task list reads them,
# while the eyes perch on them and while the eyes follow their moves. Neither
# program may end because of it.
case_windows_vanish() {
  "$BUILD/peepkin-tasklist" &
  local list_pid=$! list x y w h
  started+=("$list_pid")
  if list=$("$PROBE" findclass peepkin-tasklist 5000); then
    "$PROBE" churn 200 listed
    check "the task list lives on when listed windows vanish" alive "$list_pid"
    read -r x y w h < <("$PROBE" geometry "$list")
    xdotool mousemove $((x + 248)) $((y + h - 21)) click 1
    check "the task list still answers (Cancel)" "$PROBE" gone "$list" 3000
  else
    check "the task list opens" false
  fi
  start_eyes "[PEEPKIN]\nGOACTIVE=1\nPOS=500 300\n" || { check "eyes window appears" false; return; }
  "$PROBE" churn 100 active
  check "the eyes live on when the window they perch on vanishes" alive "$EYES_PID"
  "$PROBE" churn 40 moved
  check "the eyes live on when the window they follow vanishes" alive "$EYES_PID"
  xdotool mousemove 900 100
  check "the eyes still follow the cursor" "$PROBE" open "$EYES" PinkSnow 3000
  stop_eyes
  check "the eyes end with 0 afterwards" equals "$STATUS" 0
}

# Windows of another client coming and going all the while send the eyes a
# stream of notices that change nothing they read: the eyes rest through them,
# follow the cursor, and a close request still ends them. (Xvfb makes no raw
# motion for XTest's moves: a resting program sees them at the rest's end,
# within a second, as it sees a warp.)
case_busy_desktop() {
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=500 300\n" || { check "eyes window appears" false; return; }
  "$PROBE" churn 1000000 listed &
  local churn=$! p
  started+=("$churn")
  for p in "0 0" "1023 767" "508 0"; do
    sleep 1  # still: the eyes rest
    xdotool mousemove $p
    check "resting through other windows' notices, the pupils look at ($p)" "$PROBE" open "$EYES" PinkSnow 3000
  done
  wmctrl -i -c "$EYES"
  wait_exit "$EYES_PID" 5
  check "a close request ends the eyes of a busy desktop with 0" equals "$STATUS" 0
  kill "$churn" 2>/dev/null
  wait "$churn" 2>/dev/null
}

# Without the task list helper beside the program, Show Task List says so in a
# message box, which goes away with its OK button.
case_message_box() {
  mkdir -p "$WORK/alone"
  cp "$PEEPKIN" "$WORK/alone/peepkin"
  local PEEPKIN=$WORK/alone/peepkin box l t r b
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  menu 508 308 Down Return
  if box=$("$PROBE" find peepkin 5000); then
    read -r l t r b < <("$PROBE" frame "$box")
    wait_until 10 active_is "$box"  # the frame shows whether it has the focus
    check "picture: the message box" picture message-box "$l" "$t" $((r - l)) $((b - t))
    xdotool key Return
    check "OK closes the message box" "$PROBE" gone "$box" 3000
  else
    check "a message box says the task list cannot start" false
  fi
  check "the eyes go on after the message box" alive "$EYES_PID"
  stop_eyes
}

# double_click_presses_start X Y WHAT: a double-click on the eyes at (X, Y)
# glides the cursor onto the panel's first button and presses it.
double_click_presses_start() {
  rm -f "$START_MARK"
  read -r dl dt dr db < <("$PROBE" frame "$DOCK")
  local side=$((db - dt))
  xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1
  check "$3 presses the panel's first button" wait_until 5 test -e "$START_MARK"
  check "the cursor glided onto the button" equals "$("$PROBE" mouse)" "$((dl + side / 2)) $((dt + side / 2))"
}

case_start_button() {
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  double_click_presses_start 508 308 "a double-click"
  stop_eyes
}

# --- A Wayland compositor's helper, stood in for on a private session bus --------
# Under XWayland the helper tells the eyes where the pointer is and which native
# window is active; here a stand-in compositor says it, and X knows nothing of it.

FAKE=$BUILD/tests/peepkin-fake-compositor

start_bus() {
  local dir=$WORK/bus
  rm -rf "$dir" && mkdir -p "$dir"
  printf '%s\n' "<busconfig><type>session</type><listen>unix:dir=$dir</listen><auth>EXTERNAL</auth>" \
    '<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>' \
    '<allow own="*"/></policy></busconfig>' >"$dir/session.conf"
  dbus-daemon --config-file="$dir/session.conf" --nofork --print-address=3 3>"$dir/address" 2>"$dir/log" &
  BUS_PID=$!
  started+=("$BUS_PID")
  wait_until 5 test -s "$dir/address" || return 1
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/address")
  export DBUS_SESSION_BUS_ADDRESS
}

stop_bus() {
  kill "$BUS_PID" 2>/dev/null
  wait "$BUS_PID" 2>/dev/null
  unset DBUS_SESSION_BUS_ADDRESS
}

start_compositor() {  # start_compositor gnome|kwin: its input is `say`, its output $COMPOSITOR_LOG
  COMPOSITOR_LOG=$WORK/compositor.log
  rm -f "$WORK/compositor.in" "$COMPOSITOR_LOG"
  mkfifo "$WORK/compositor.in"
  "$FAKE" "$1" <"$WORK/compositor.in" >"$COMPOSITOR_LOG" 2>&1 &
  COMPOSITOR_PID=$!
  started+=("$COMPOSITOR_PID")
  exec 7>"$WORK/compositor.in"
  wait_until 5 grep -qx ready "$COMPOSITOR_LOG"
}

stop_compositor() {
  exec 7>&-
  wait "$COMPOSITOR_PID" 2>/dev/null
}

say() { echo "$*" >&7; }
compositor_heard() { grep -q "$1" "$COMPOSITOR_LOG"; }
compositor_not_heard() { ! compositor_heard "$1"; }
last_warp_is() { [ "$(grep '^signal WarpPointer' "$COMPOSITOR_LOG" | tail -n 1)" = "$1" ]; }

case_helper_native_window() {
  [ -x "$FAKE" ] || { echo "     (no stand-in compositor: dbus-daemon was missing at the build)"; return; }
  start_bus || { check "a private session bus starts" false; return; }
  start_compositor gnome || { check "the stand-in compositor starts" false; stop_bus; return; }
  WAYLAND_DISPLAY=wayland-test start_eyes "[PEEPKIN]\nGOACTIVE=1\nPOS=500 300\n" ||
    { check "eyes window appears" false; return; }
  check "the eyes ask the helper for what it knows" wait_until 5 compositor_heard "^signal Refresh"
  say hello gnome-shell 1
  # A native window: a frame with its header bar, and no X window.
  say active 200 150 400 300 0 normal Files
  check "the eyes sit on a native window's header bar" "$PROBE" wait-pos "$EYES" 382 163 3000
  say active 100 100 400 300 0 normal Files
  check "the eyes follow the native window's move" "$PROBE" wait-pos "$EYES" 282 113 3000
  say active 100 100 600 300 0 normal Files
  check "the eyes follow the native window's new size" "$PROBE" wait-pos "$EYES" 382 113 3000
  # The pointer X cannot see: the pupils follow the helper's, with X's own still.
  xdotool mousemove 900 700
  say pointer 0 113
  snap_settled 382 113 35 17 "$WORK/left.ppm"
  say pointer 1000 113
  check "the pupils follow the helper's pointer" wait_until 3 differs_from "$WORK/left.ppm" 382 113 35 17
  stop_eyes
  check "the eyes say goodbye to the helper" compositor_heard "^signal Bye"
  stop_compositor
  stop_bus
}

# The glide to the Start button moves the compositor's pointer too, when its
# helper can. In an X11 session the eyes leave the bus alone: X shows them the
# pointer, and the X panel's button is pressed.
case_helper_glide() {
  [ -x "$FAKE" ] || return
  start_bus || { check "a private session bus starts" false; return; }
  start_compositor gnome || { check "the stand-in compositor starts" false; stop_bus; return; }
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  double_click_presses_start 508 308 "in an X11 session a double-click with a bus"
  check "in an X11 session the eyes do not open the bus" compositor_not_heard "^signal Refresh"
  stop_eyes
  # In a Wayland session no X panel is the shell's: the glide ends at the start
  # of the shell's top bar, where the shell's own launcher opens.
  WAYLAND_DISPLAY=wayland-test start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  say hello gnome-shell 1
  xdotool mousemove 508 308 click --repeat 2 --delay 80 1
  check "in a Wayland session a double-click opens the shell's launcher" \
    wait_until 5 compositor_heard "^call ShowApplications"
  check "the glide ends at the start of the shell's bar" wait_until 3 last_warp_is "signal WarpPointer 16 16"
  stop_eyes
  stop_compositor
  stop_bus
}

# No helper speaks in a Wayland session: one line says what to enable; KWin is
# handed the eyes' script, and takes it back at the end.
case_helper_hint() {
  [ -x "$FAKE" ] || return
  start_bus || { check "a private session bus starts" false; return; }
  start_compositor gnome || { check "the stand-in compositor starts" false; stop_bus; return; }
  WAYLAND_DISPLAY=wayland-test start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  check "without a helper the eyes say what to enable" \
    wait_until 5 grep -q "gnome-extensions enable peepkin-legacy@example.org" "$WORK/peepkin.log"
  check "they say it once" equals "$(grep -c 'peepkin: the eyes follow' "$WORK/peepkin.log")" 1
  stop_eyes
  stop_compositor
  start_compositor kwin || { check "the stand-in compositor starts" false; stop_bus; return; }
  WAYLAND_DISPLAY=wayland-test start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  local script
  script=$(sed -n 's/^call loadScript \(.*\) peepkin-eyes$/\1/p' "$COMPOSITOR_LOG")
  if [ -n "$script" ]; then
    check "KWin is handed the eyes' script" test -r "$script"
    check "and asked to run it" compositor_heard "^call run"
  else
    check "without a script to load the eyes say so" \
      wait_until 5 grep -q "the KWin script is missing" "$WORK/peepkin.log"
  fi
  stop_eyes
  [ -z "$script" ] || check "KWin takes the script back at the end" \
    test "$(grep -c '^call unloadScript peepkin-eyes$' "$COMPOSITOR_LOG")" -ge 2
  stop_compositor
  stop_bus
}

case_second_copy() {
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  start_logo 200x100+600+100
  timeout 10 "$PEEPKIN"
  check "a second copy ends with 0" equals "$?" 0
  check "a second copy raises the first one's eyes" wait_until 20 active_is "$EYES"
  check "the first copy runs on" alive "$EYES_PID"
  stop_logo
  stop_eyes
}

case_argument() {
  rm -rf "$XDG_CONFIG_HOME/peepkin"
  timeout 10 "$PEEPKIN" /anything
  check "an argument ends the program at once with 0" equals "$?" 0
  check "an argument writes no settings" test ! -e "$INI"
}

case_sigterm() {
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=321 234\n" || { check "eyes window appears" false; return; }
  "$PROBE" wait-pos "$EYES" 321 234 3000
  kill -TERM "$EYES_PID"
  wait_exit "$EYES_PID" 5
  check "SIGTERM ends the program with 0" equals "$STATUS" 0
  check "SIGTERM saves CALLBY=Wnd" ini_has "CALLBY=Wnd"
  check "SIGTERM saves the position" ini_has "POS=321 234"
}

# A real session manager (xsm) ends the session: the eyes save the position with
# "Wnd" and end with 0. The save request a session manager sends every new
# client is no end of the session: nothing is written then.
case_session_manager() {
  local home=$WORK/xsm-home status=$WORK/xsm-status
  rm -rf "$home" "$status"
  mkdir -p "$home"
  printf '#!/bin/sh\n"%s" >"%s" 2>&1\necho $? >"%s"\n' "$PEEPKIN" "$WORK/xsm-peepkin.log" "$status" >"$WORK/xsm-eyes.sh"
  chmod +x "$WORK/xsm-eyes.sh"
  echo "$WORK/xsm-eyes.sh" >"$home/.xsmstartup"  # the session's one program
  mkdir -p "$XDG_CONFIG_HOME/peepkin"
  printf '[PEEPKIN]\nGOACTIVE=0\nPOS=432 210\n' >"$INI"
  HOME=$home SM_SAVE_DIR=$home stdbuf -oL xsm -verbose >"$WORK/xsm.log" 2>&1 &
  local xsm_pid=$!
  started+=("$xsm_pid")
  EYES=$("$PROBE" find "Peepkin for Win95!" 10000) || { check "xsm starts the eyes" false; return; }
  check "the eyes join the session" wait_until 5 grep -q "SAVE YOURSELF DONE" "$WORK/xsm.log"
  check "joining the session writes nothing" equals "$(cat "$INI")" "$(printf '[PEEPKIN]\nGOACTIVE=0\nPOS=432 210')"
  "$PROBE" wait-pos "$EYES" 432 210 3000
  kill -TERM "$xsm_pid"  # xsm's own way to shut the session down
  wait_until 10 test -s "$status"
  check "the end of the session through xsm ends the eyes with 0" equals "$(cat "$status" 2>/dev/null)" 0
  check "the end of the session through xsm saves CALLBY=Wnd" ini_has "CALLBY=Wnd"
  check "the end of the session through xsm saves the position" ini_has "POS=432 210"
  grep -q "sent DIE" "$WORK/xsm.log" || echo "     (xsm sent no die message)" >&2
  wait "$xsm_pid" 2>/dev/null
}

case_no_display() {
  local out
  out=$(DISPLAY=":$((DPY + 1000))" "$PEEPKIN" 2>&1)
  check "no display: a failure status" equals "$?" 1
  check "no display: one line saying so" bash -c "[ \$(printf '%s\n' \"$out\" | wc -l) = 1 ] && grep -q 'cannot open display' <<<\"$out\""
}

# A display without a window manager: nothing but the eyes themselves keeps them
# above a window mapped later, or one raised over them.
case_no_window_manager() {
  Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp -noreset 8>"$WORK/bare-display" >"$WORK/bare-xvfb.log" 2>&1 &
  started+=($!)
  wait_until 10 test -s "$WORK/bare-display" || { check "a display without a window manager starts" false; return; }
  local -x DISPLAY=":$(head -n 1 "$WORK/bare-display")"
  wait_until 10 xdpyinfo >/dev/null 2>&1
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  xdotool mousemove 700 500
  xlogo -geometry 300x200+450+250 >/dev/null 2>&1 &
  local logo_pid=$!
  started+=("$logo_pid")
  local logo
  logo=$("$PROBE" find xlogo 5000)
  check "no window manager: the eyes stay above a window mapped later" "$PROBE" open "$EYES" PinkSnow 3000
  xdotool windowraise "$logo"
  check "no window manager: the eyes stay above a window raised over them" "$PROBE" open "$EYES" PinkSnow 3000
  kill "$logo_pid"
  stop_eyes
}

# At a display scale of 2, asked for by PEEPKIN_SCALE or by the desktop's Xft.dpi
# of 192: each pixel of the eyes is a block of 2x2 screen pixels, and what the
# program reads of the screen is halved. POS holds screen pixels: 600 400 is the
# program's (300, 200), shown at (600, 400) again.
SCALED_INI="[PEEPKIN]\nGOACTIVE=0\nPOS=600 400\n"

scaled_cases() {  # scaled_cases HOW
  local how=$1
  start_eyes "$SCALED_INI" || { check "$how: eyes window appears" false; return; }
  check "$how: the eyes window is 70x34 at the saved place" equals "$("$PROBE" geometry "$EYES")" "600 400 70 34"
  check "$how: the shape is the eyes' in 2x2 blocks (drawing and input)" "$PROBE" shape "$EYES"
  # Inward between the eyes, on the left eye's centre, within the first block,
  # one screen pixel on (the same block of the program's), and the screen's corners.
  local places=("617 408" "616 416" "601 401" "602 401" "700 420" "0 0" "1023 767")
  for p in "${places[@]}"; do
    xdotool mousemove $p
    check "$how: pupils look at ($p), each pixel a 2x2 block" "$PROBE" open "$EYES" PinkSnow 3000
  done
  xdotool mousemove 640 450
  check "$how: the eyes blink in 2x2 blocks" "$PROBE" shut "$EYES" PinkSnow 6000
  stop_eyes
  check "$how: the place is saved in screen pixels" ini_has "POS=600 400"

  # The perch in the program's pixels: the frame's rectangle covered, its sides
  # rounded up to whole blocks; the eyes' place then doubled.
  start_eyes "[PEEPKIN]\nGOACTIVE=1\nPOS=600 400\n" || { check "$how: eyes window appears" false; return; }
  start_logo 300x200+301+201
  local fl ft fr fb el er et eb ul ut ur side
  read -r fl ft fr fb < <("$PROBE" frame "$LOGO")
  read -r el er et eb < <("$PROBE" extents "$LOGO")
  ul=$((fl / 2)) ut=$((ft / 2)) ur=$(((fr + 1) / 2)) el=$(((el + 1) / 2)) et=$(((et + 1) / 2))
  local px=$(((ul + (ur - ul - 35) / 2) * 2)) py=$(((ut + el + (et - el - 19) / 2) * 2))
  check "$how: the eyes sit on the active window's title bar" "$PROBE" wait-pos "$EYES" "$px" "$py" 3000
  check "$how: ... over the whole title bar" test $((py + 34)) -gt $((ft + et)) -a "$py" -lt "$ft"
  stop_logo
  stop_eyes

  start_eyes "$SCALED_INI" || { check "$how: eyes window appears" false; return; }
  rm -f "$START_MARK"
  read -r fl ft fr fb < <("$PROBE" frame "$DOCK")
  side=$((fb - ft))
  xdotool mousemove 620 410 click --repeat 2 --delay 80 1
  check "$how: a double-click presses the panel's first button" wait_until 5 test -e "$START_MARK"
  check "$how: the cursor glided onto the button" equals "$("$PROBE" mouse)" "$((fl + side / 2)) $((ft + side / 2))"
  stop_eyes

  # The task list at the same scale, texts and buttons too, from its first
  # showing: from the program's (108, 58) at the left edge, 300x200 of its
  # pixels 10 below the cursor, each a 2x2 block.
  start_logo 200x100+650+100
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=200 100\n" || { check "$how: eyes window appears" false; return; }
  menu 216 116 Down Return
  local list
  if list=$("$PROBE" findclass peepkin-tasklist 5000); then
    check "$how: the task list opens at its place, 600x400" frame_becomes "$list" '4 136 604 536'
    menu 216 116 Down Down Down Down Down Down Return
    check "$how: Quit closes the task list" "$PROBE" gone "$list" 5000
  else
    check "$how: Show Task List starts the task list" false
    stop_eyes
  fi
  wait_exit "$EYES_PID" 5
  # Its picture from a start of its own at the same place, with no menu that
  # has just closed over it: texts and buttons in 2x2 blocks.
  "$BUILD/peepkin-tasklist" &
  started+=($!)
  if list=$("$PROBE" findclass peepkin-tasklist 5000) && frame_becomes "$list" '4 136 604 536'; then
    wait_until 10 active_is "$list"
    check "$how: picture: the task list at scale 2" picture tasklist-scale2 4 136 600 400
    xdotool key Escape
    check "$how: Escape closes the task list" "$PROBE" gone "$list" 3000
  else
    check "$how: the task list, started alone, opens at its place" false
  fi
  stop_logo
}

case_scale_variable() { PEEPKIN_SCALE=2 scaled_cases "PEEPKIN_SCALE=2"; }

case_scale_dpi() {
  echo 'Xft.dpi: 192' | xrdb -merge
  scaled_cases "Xft.dpi 192"
  xrdb -remove
}

# Last: it takes the X server away.
case_server_gone() {
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=222 111\n" || { check "eyes window appears" false; return; }
  "$PROBE" wait-pos "$EYES" 222 111 3000
  kill "$XVFB_PID"
  wait_exit "$EYES_PID" 10
  check "the X server going away ends the program with 0" equals "$STATUS" 0
  check "the X server going away saves CALLBY=Wnd" ini_has "CALLBY=Wnd"
  check "the X server going away saves the position" ini_has "POS=222 111"
}

run_cases() {
  for c in "$@"; do
    echo "-- $c ($WM) at $SECONDS s"
    "case_$c"
  done
}

# --- Two monitors side by side: 1920x1080, and 1024x768 to its right ------------
# The screen is their bounding box; the strip below the smaller monitor, from
# (1920, 768) to (2944, 1080), is shown by neither. The server keeps the pointer
# on the monitors, but a window may reach into the strip.

on_a_monitor() {  # on_a_monitor "X Y W H": the whole rectangle lies on one monitor
  local x y w h
  read -r x y w h <<<"$1"
  if { [ "$x" -ge 0 ] && [ $((x + w)) -le 1920 ] && [ "$y" -ge 0 ] && [ $((y + h)) -le 1080 ]; } ||
    { [ "$x" -ge 1920 ] && [ $((x + w)) -le 2944 ] && [ "$y" -ge 0 ] && [ $((y + h)) -le 768 ]; }; then
    return 0
  fi
  echo "     $1 lies on no monitor alone" >&2
  return 1
}

case_heads_saved_place() {
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=2400 300\n" || { check "eyes window appears" false; return; }
  check "a place saved on the second monitor is used" equals "$("$PROBE" geometry "$EYES")" "2400 300 35 17"
  xdotool mousemove 2300 200
  check "the eyes on the second monitor follow the cursor" "$PROBE" open "$EYES" PinkSnow 3000
  stop_eyes
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=2400 900\n" || { check "eyes window appears" false; return; }
  sleep 0.5  # past the window manager's first placement
  local at
  at=$("$PROBE" geometry "$EYES")
  check "a place saved in the strip no monitor shows is not used" bash -c "[ '$at' != '2400 900 35 17' ]"
  check "the eyes start wholly on a monitor" on_a_monitor "$at"
  stop_eyes
}

case_heads_creep() {
  start_eyes "$HOME_INI" || { check "eyes window appears" false; return; }
  # Dragged by the left eye's centre to the first monitor's right edge low down:
  # the eyes reach 26 pixels into the strip and creep back onto the first monitor.
  xdotool mousemove 508 308 mousedown 1 mousemove 1200 700 mousemove 1919 1000 mouseup 1
  check "eyes reaching into the strip creep onto the nearer monitor" "$PROBE" wait-pos "$EYES" 1885 992 3000
  # Dragged to the bottom edge of the second monitor: 8 rows in the strip, then up.
  xdotool mousemove 1893 1000 mousedown 1 mousemove 2200 700 mousemove 2408 767 mouseup 1
  check "eyes below the smaller monitor creep up onto it" "$PROBE" wait-pos "$EYES" 2400 751 3000
  sleep 0.3
  check "and stay there" equals "$("$PROBE" geometry "$EYES")" "2400 751 35 17"
  stop_eyes
  check "the place saved is that place" ini_has "POS=2400 751"
}

# about_frame X Y: opens the About box from the eyes at (X, Y); sets ABOUT and
# its frame L T R B (empty when no box came).
about_frame() {
  L= T= R= B=
  menu "$1" "$2" Down Down Down Down Down Return
  ABOUT=$("$PROBE" find "About Peepkin 1.2 ..." 3000) && read -r L T R B < <("$PROBE" frame "$ABOUT")
}

case_heads_about() {
  # Centred under eyes near the second monitor's left edge it would cross onto
  # the first monitor: it starts at the second monitor's edge instead.
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=1925 300\n" || { check "eyes window appears" false; return; }
  about_frame 1933 308
  check "About box keeps to the cursor's monitor: its left edge" equals "$L" 1920
  check "About box hangs below the eyes" equals "$T" 317
  [ -n "$L" ] && wait_until 10 active_is "$ABOUT"
  check "picture: the About box on the second monitor" picture about-heads "$L" "$T" $((R - L)) $((B - T))
  xdotool key Escape
  stop_eyes
  # Low on the smaller monitor it opens above the eyes, though the screen goes on below.
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=2400 690\n" || { check "eyes window appears" false; return; }
  about_frame 2408 698
  check "About box near the smaller monitor's bottom sits on the eyes" equals "$B" 690
  xdotool key Escape
  stop_eyes
}

case_heads_tasklist() {
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=1925 692\n" || { check "eyes window appears" false; return; }
  menu 1933 700 Down Return
  local list
  list=$("$PROBE" findclass peepkin-tasklist 5000)
  check "Show Task List starts the task list on two monitors" test -n "$list"
  # From its first showing on, from (1933, 700): on the second monitor, above the cursor.
  check "the task list opens on the cursor's monitor" frame_becomes "${list:-0}" '1922 470 2222 670'
  # Found now, from (1935, 702): 2 right of the second monitor's left edge, and
  # above the cursor since below it would come within 30 pixels of that
  # monitor's bottom.
  [ -n "$list" ] && menu 1935 702 Down Return
  check "the task list keeps to the cursor's monitor" wait_until 10 \
    bash -c "[ \"\$('$PROBE' frame ${list:-0} 2>/dev/null)\" = '1922 472 2222 672' ]"
  # Quit closes the task list and the eyes.
  menu 1933 700 Down Down Down Down Down Down Return
  wait_exit "$EYES_PID" 5
}

case_heads_start_button() {
  start_eyes "[PEEPKIN]\nGOACTIVE=0\nPOS=2400 300\n" || { check "eyes window appears" false; return; }
  double_click_presses_start 2408 308 "a double-click on the second monitor"
  stop_eyes
}

# Every case under openbox; then under metacity those that a window manager
# shapes. Its own policy rules out one: it keeps every window off the panel's
# strut, at the first placement and at every move a program asks for, so a
# position saved over the panel comes back just above it (and a drag keeps the
# eyes wholly on the screen: no request leaves the program its own drag there).
# The last of those takes the X server away. Then icewm, with the basic cases,
# and under openbox on two monitors side by side, the cases of several monitors.
cases=(window saved_over_panel first_place others_move_and_close pupils_blink_look menu_language menu_rows menu_pictures drag_creep perch perch_stale about about_frame
       tasklist_quit tasklist_buttons message_box windows_vanish busy_desktop start_button helper_native_window helper_glide
       helper_hint second_copy argument sigterm session_manager no_display no_window_manager scale_variable scale_dpi screen_shrinks)
metacity_cases=(window first_place others_move_and_close pupils_blink_look menu_language menu_rows menu_pictures drag_creep perch perch_stale about about_frame
                tasklist_quit tasklist_buttons message_box windows_vanish busy_desktop start_button second_copy sigterm
                session_manager)
# icewm: the basic cases and what a window manager decides of the eyes' window.
icewm_cases=(window saved_over_panel first_place others_move_and_close pupils_blink_look perch sigterm)
heads_cases=(heads_saved_place heads_creep heads_about heads_tasklist heads_start_button)
if [ -n "${PEEPKIN_E2E_CASES:-}" ]; then
  # PEEPKIN_E2E_CASES="menu_rows about" runs only those, in that order, under
  # PEEPKIN_E2E_WM (openbox unless it says otherwise; openbox-two-heads for the
  # heads_ cases).
  start_desktop "${PEEPKIN_E2E_WM:-openbox}"
  read -r -a cases <<<"$PEEPKIN_E2E_CASES"
  run_cases "${cases[@]}"
else
  start_desktop openbox
  run_cases "${cases[@]}"
  stop_desktop
  start_desktop metacity
  echo "-- saved_over_panel (metacity): ruled out, metacity keeps every window off the panel's strut"
  echo "   (and drag_creep passes there without a creep: metacity keeps the dragged eyes on the screen itself)"
  FIRST_PLACES=("500 300")
  run_cases "${metacity_cases[@]}" server_gone
  stop_desktop
  start_desktop icewm
  FIRST_PLACES=("500 300" "989 751")
  run_cases "${icewm_cases[@]}"
  stop_desktop
  start_desktop openbox-two-heads
  run_cases "${heads_cases[@]}"
  stop_desktop
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
