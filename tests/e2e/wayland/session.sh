#!/usr/bin/env bash
# A headless Wayland desktop for the Wayland suite and benchmark: GNOME Shell or
# KWin, each with XWayland, in mount and network namespaces of its own (a private
# /tmp, so the X display number the compositor picks and its sockets collide with
# nothing else on the machine). Sourced; the sourcing script keeps the pids it
# must stop in `started` and a scratch folder in WORK, as with the X11 desktop.
#
# Run by itself it is a way to try things by hand:
#   tests/e2e/wayland/session.sh gnome|kwin [COMMAND...]
# starts the desktop, runs COMMAND (a shell if none) with DISPLAY, XAUTHORITY,
# WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS set and `wlpointer` on the PATH
# (wlpointer to X Y | by DX DY | circle X Y R SECONDS | press | release |
# shot X Y W H FILE: the compositor's pointer and screenshots), and stops the
# desktop when COMMAND ends. WL_EXTENSIONS (uuids) are enabled in GNOME before
# it starts; WL_DATA_DIR (a prefix's share folder) is searched for extensions
# and scripts before the system's.

WL_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$WL_HERE/../x11/desktop.sh"  # wait_until, stop_started

# Runs the calling script again in namespaces of its own unless it already is:
#   enter_private_namespaces "$0" "$@"   (does not return outside them)
enter_private_namespaces() {
  [ -n "${PEEPKIN_WL_PRIVATE:-}" ] && return 0
  can_unshare || exit 2
  PEEPKIN_WL_PRIVATE=1 exec unshare --mount --net --fork "$@"
}

# Namespaces of one's own want root (or a user namespace): says so when not.
can_unshare() {
  unshare --mount --net true 2>/dev/null && return 0
  echo "$0: cannot make mount and network namespaces here ($(unshare --mount --net true 2>&1)); run as root" >&2
  return 1
}

# Inside the namespaces: a /tmp that nothing else sees. What lay under the
# old /tmp is out of sight from here on, so WORK must live elsewhere; but the
# checkout these scripts are in and the folders named (a build) stay where they
# were when they lie under it: each one's top folder in the old /tmp is bound
# back at its place.
#   private_tmp [FOLDER...]
private_tmp() {
  mount --make-rprivate / 2>/dev/null
  local keep=() p rel host=
  for p in "$(cd "$WL_HERE/../../.." && pwd)" "$@"; do
    p=$(realpath -m "$p")
    [[ $p == /tmp/?* ]] || continue
    rel=${p#/tmp/}
    keep+=("${rel%%/*}")
  done
  if [ ${#keep[@]} -gt 0 ]; then
    host=$(mktemp -d /var/tmp/peepkin-host-tmp.XXXXXX) && mount --bind /tmp "$host" ||
      { echo "$0: cannot keep the old /tmp in sight" >&2; return 1; }
  fi
  mount -t tmpfs -o mode=1777 peepkin-tmp /tmp || { echo "$0: cannot mount a private /tmp" >&2; return 1; }
  mkdir -m 1777 /tmp/.X11-unix
  for rel in "${keep[@]}"; do
    mkdir -p "/tmp/$rel" && mount --bind "$host/$rel" "/tmp/$rel" ||
      { echo "$0: cannot bind /tmp/$rel into the private /tmp" >&2; return 1; }
  done
  if [ -n "$host" ]; then
    umount "$host" && rmdir "$host"
  fi
  return 0
}

# Builds the suite's two tools in DIR, once: the pointer driver (its protocol
# code generated from the installed protocol description) and the GTK window.
build_wayland_tools() {
  local dir=$1 xml=/usr/share/plasma-wayland-protocols/fake-input.xml
  mkdir -p "$dir"
  if [ ! -x "$dir/peepkin-wl-pointer" ] || [ "$WL_HERE/pointer.c" -nt "$dir/peepkin-wl-pointer" ]; then
    wayland-scanner client-header "$xml" "$dir/fake-input-client-protocol.h" &&
      wayland-scanner private-code "$xml" "$dir/fake-input-protocol.c" &&
      cc -O2 -Wall -I"$dir" -o "$dir/peepkin-wl-pointer" "$WL_HERE/pointer.c" "$dir/fake-input-protocol.c" \
        $(pkg-config --cflags --libs gio-unix-2.0 gdk-pixbuf-2.0 wayland-client) -lm || return 1
  fi
  if [ ! -x "$dir/peepkin-wl-window" ] || [ "$WL_HERE/testwindow.c" -nt "$dir/peepkin-wl-window" ]; then
    cc -O2 -Wall -o "$dir/peepkin-wl-window" "$WL_HERE/testwindow.c" $(pkg-config --cflags --libs gtk+-3.0) ||
      return 1
  fi
  WL_TOOLS=$dir
}

# start_wayland_session gnome|kwin: exports the client environment; sets
# COMPOSITOR_PID and COMPOSITOR (the process name, for the benchmark). A desktop
# that does not come up is tried once more; the second failure ends the script.
start_wayland_session() {
  try_wayland_session "$1" && return
  echo "$0: the $1 desktop did not come up; once more" >&2
  cat "$WORK/$1.log" >&2
  stop_started
  started=()
  try_wayland_session "$1" || exit 2
}

try_wayland_session() {
  local kind=$1
  export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime XDG_CONFIG_HOME=/tmp/home/.config
  rm -rf "$HOME" "$XDG_RUNTIME_DIR" /tmp/.X11-unix/* /tmp/.X*-lock
  mkdir -p "$HOME/.config" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  export XDG_DATA_DIRS=${WL_DATA_DIR:+$WL_DATA_DIR:}/usr/local/share:/usr/share
  unset DISPLAY WAYLAND_DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
  export XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1 GDK_BACKEND=x11

  # The session bus, and for GNOME a second bus in the system bus's place (its
  # login code stops the shell when there is none).
  start_bus "$WORK/session-bus" || return 1
  export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
  export WAYLAND_DISPLAY=wl-peepkin
  case $kind in
    gnome)
      start_bus "$WORK/system-bus" || return 1
      export DBUS_SYSTEM_BUS_ADDRESS=$BUS_ADDRESS
      export XDG_CURRENT_DESKTOP=GNOME
      local list="" uuid
      mkdir -p "$HOME/.local/share/gnome-shell/extensions"
      cp -r "$WL_HERE/shell-test-extension/peepkin-test@example.org" "$HOME/.local/share/gnome-shell/extensions/"
      for uuid in peepkin-test@example.org ${WL_EXTENSIONS:-}; do list+="${list:+, }'$uuid'"; done
      gsettings set org.gnome.shell enabled-extensions "[$list]" &&
        gsettings set org.gnome.shell disable-user-extensions false &&
        gsettings set org.gnome.mutter center-new-windows true &&
        gsettings set org.gnome.desktop.notifications show-banners false &&
        gsettings set org.gnome.desktop.interface enable-hot-corners false || return 1
      COMPOSITOR=gnome-shell
      gnome-shell --headless --wayland --wayland-display="$WAYLAND_DISPLAY" --virtual-monitor 1024x768 \
        >"$WORK/$kind.log" 2>&1 &
      ;;
    kwin)
      export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
      # The packaged binary carries a file capability that a container's root may
      # not take up: a plain copy runs.
      cp /usr/bin/kwin_wayland "$WORK/kwin_wayland"
      COMPOSITOR=kwin_wayland
      KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 QT_QPA_PLATFORM=offscreen \
        "$WORK/kwin_wayland" --virtual --xwayland --socket "$WAYLAND_DISPLAY" --width 1024 --height 768 \
        >"$WORK/$kind.log" 2>&1 &
      ;;
    *) echo "$0: no desktop named $kind" >&2; return 2 ;;
  esac
  COMPOSITOR_PID=$!
  started+=("$COMPOSITOR_PID")
  wait_until 60 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" &&
    wait_until 60 bash -c 'ls /tmp/.X11-unix | grep -q "^X"' ||
    { echo "$0: $kind did not start" >&2; return 1; }
  export DISPLAY=":$(ls /tmp/.X11-unix | sed -n 's/^X//p' | head -n 1)"
  local auth
  auth=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* "$XDG_RUNTIME_DIR"/xauth_* 2>/dev/null | head -n 1)
  if [ -n "$auth" ]; then export XAUTHORITY=$auth; else unset XAUTHORITY; fi
  wait_until 60 xdpyinfo >/dev/null 2>&1 || { echo "$0: $kind's X server did not answer" >&2; return 1; }
  case $kind in
    gnome)
      # Up when the startup animation is over and the overview left (Eval answers
      # once the test extension has put the shell in unsafe mode).
      wait_until 60 shell_up ||
        { echo "$0: gnome-shell did not leave its overview" >&2; return 1; }
      ;;
    kwin)
      wait_until 60 bash -c 'gdbus call --session -d org.kde.KWin -o /KWin -m org.kde.KWin.currentDesktop \
        >/dev/null 2>&1' || { echo "$0: KWin does not answer on the bus" >&2; return 1; }
      ;;
  esac
  start_pointer "$kind"
}

start_bus() {  # start_bus DIR: sets BUS_ADDRESS
  mkdir -p "$1"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$1/socket" >"$1.log" 2>&1 &
  started+=("$!")
  BUS_ADDRESS="unix:path=$1/socket"
  wait_until 10 test -S "$1/socket" || { echo "$0: the bus in $1 did not start" >&2; return 1; }
}

# The pointer driver, reading commands from one named pipe and answering on
# another; this shell holds both open (fds 7 and 8) so that it lives on between
# commands, and other programs may open them by name (WORK/pointer.in, .out).
start_pointer() {
  rm -f "$WORK/pointer.in" "$WORK/pointer.out"
  mkfifo "$WORK/pointer.in" "$WORK/pointer.out"
  exec 7<>"$WORK/pointer.in" 8<>"$WORK/pointer.out"
  "$WL_TOOLS/peepkin-wl-pointer" "$1" <"$WORK/pointer.in" >"$WORK/pointer.out" 2>>"$WORK/pointer.log" &
  started+=("$!")
  wlpointer to 1 1 || { echo "$0: cannot move the pointer" >&2; cat "$WORK/pointer.log" >&2; return 1; }
}

wlpointer() {  # wlpointer COMMAND...: one of those the driver reads (see the top)
  local answer wait=20
  [ "$1" = circle ] && wait=$((${5:-0} + 20))
  echo "$*" >&7
  read -r -t "$wait" answer <&8 || { echo "$0: wlpointer $*: no answer" >&2; return 1; }
  [ "$answer" = ok ] || { echo "$0: wlpointer $*: $answer" >&2; return 1; }
}

shell_up() {
  local state
  state=$(shell_eval "(!global.peepkinStarted || Main.overview.animationInProgress) ? 'wait' :
    Main.overview.visible ? (Main.overview.hide(), 'wait') : 'up'" 2>/dev/null)
  [ "$state" = up ]
}

# shell_eval JS: GNOME Shell evaluates the expression; prints its result
# when it succeeded (a string without the quotes of its JSON form).
shell_eval() {
  local out
  out=$(gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval "$1" 2>/dev/null) || return 1
  [[ $out == "(true, "* ]] || { echo "$0: eval: $out" >&2; return 1; }
  out=${out#"(true, '"}
  out=${out%"')"}
  out=${out#\"}
  printf '%s\n' "${out%\"}"
}

# kwin_run JS: KWin runs the script once; what it prints (print(), which KWin
# writes to its log as "js: ...") is printed here.
kwin_run() {
  local file="$WORK/kwin-run-$RANDOM.js" name="peepkin-test-$RANDOM$RANDOM" id before
  printf '%s\n' "$1" >"$file"
  before=$(grep -c '^js: ' "$WORK/kwin.log")
  id=$(gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript "$file" "$name" |
    sed -n 's/^(\([0-9-]*\),)$/\1/p')
  [ -n "$id" ] && [ "$id" -ge 0 ] || { echo "$0: KWin did not load $file" >&2; return 1; }
  # The script's own object runs it (Plasma 6 names it /Scripting/ScriptN, 5.27
  # /N): Scripting.start would also unload every installed script not enabled
  # in the settings, the eyes' among them.
  gdbus call --session -d org.kde.KWin -o "/Scripting/Script$id" -m org.kde.kwin.Script.run >/dev/null 2>&1 ||
    gdbus call --session -d org.kde.KWin -o "/$id" -m org.kde.kwin.Script.run >/dev/null
  wait_until 10 bash -c "[ \$(grep -c '^js: ' '$WORK/kwin.log') -gt $before ]" || return 1
  gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.unloadScript "$name" >/dev/null
  rm -f "$file"
  grep '^js: ' "$WORK/kwin.log" | tail -n +$((before + 1)) | sed 's/^js: //'
}

stop_wayland_session() {
  stop_started
  started=()
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  [ $# -ge 1 ] || { echo "usage: $0 gnome|kwin [COMMAND...]" >&2; exit 2; }
  enter_private_namespaces "$0" "$@"
  kind=$1
  shift
  WORK=$(mktemp -d /var/tmp/peepkin-wl.XXXXXX)
  started=()
  trap 'stop_wayland_session; [ -n "${PEEPKIN_E2E_KEEP:-}" ] || rm -rf "$WORK"' EXIT
  private_tmp || exit 2
  build_wayland_tools "${WL_TOOLS_DIR:-$WORK/tools}" || exit 2
  start_wayland_session "$kind"
  # The command reaches the pointer driver through a small script of its own.
  mkdir -p "$WORK/bin"
  printf '#!/bin/sh\necho "$*" >"%s"; read -r a <"%s"; echo "$a"; [ "$a" = ok ]\n' \
    "$WORK/pointer.in" "$WORK/pointer.out" >"$WORK/bin/wlpointer"
  chmod +x "$WORK/bin/wlpointer"
  export PATH="$WORK/bin:$WL_TOOLS:$PATH" WORK
  echo "$kind is up: DISPLAY=$DISPLAY WAYLAND_DISPLAY=$WAYLAND_DISPLAY; logs in $WORK" >&2
  if [ $# -eq 0 ]; then bash -i; else "$@"; fi
fi
