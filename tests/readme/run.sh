#!/usr/bin/env bash
# Runs the README's commands as a newcomer would: every ```sh block of README.md,
# in order, each from the top of a fresh clone of this repository (the committed
# files with any uncommitted changes to them), with a scratch home folder, Wine
# prefix and runtime folder, on a private X display with a window manager. A
# block fails when one of its commands does; then this script fails.
#
# An HTML comment on the line before a block's fence tells how to run it:
#   <!-- readme-test: skip, REASON -->        not run (REASON is printed)
#   <!-- readme-test: as root -->             run only as root
#   <!-- readme-test: through sudo -->        run only when not root, with sudo
#   <!-- readme-test: until the eyes show --> run until the eyes' window is on the
#       display, then quit from the eyes' own menu; the block must then end with 0
# (the marker is the last line before the fence that is not blank). A block's
# input is an endless "y", the answer a user gives apt.
#
# Blocks that install or remove the package run only when no peepkin package
# was installed before (they would replace it), and one run of this script at a
# time on a machine gets that far (a lock in /tmp).
#   tests/readme/run.sh
# Prints "N run, M skipped, K failed"; exits 1 when a block failed, 2 when the
# run could not be set up.
set -uo pipefail

SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/peepkin-readme.XXXXXX)
CLONE=$WORK/clone
started=()
# wait_until, start_x_desktop and stop_started
. "$SRC/tests/e2e/x11/desktop.sh"

BLOCK_SECONDS=600  # the longest a block may take: some build from scratch
EYES_TITLE='Peepkin for Win95!'

cleanup() {
  [ -n "${block_pgid:-}" ] && kill -KILL -- "-$block_pgid" 2>/dev/null
  [ -d "$WORK/wine" ] && WINEPREFIX=$WORK/wine wineserver -k 2>/dev/null
  stop_started
  if [ "${failed:-1}" -eq 0 ]; then rm -rf "$WORK"; else echo "logs kept in $WORK"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- The fresh clone -------------------------------------------------------------

# The working tree's tracked files as a commit, without touching the tree or the
# index; nothing when they are as committed.
revision=$(git -C "$SRC" stash create 2>/dev/null)
[ -n "$revision" ] || revision=$(git -C "$SRC" rev-parse HEAD) || exit 2
git clone --quiet --shared --no-checkout "$SRC" "$CLONE" && git -C "$CLONE" checkout --quiet --detach "$revision" ||
  { echo "$0: cannot clone $SRC" >&2; exit 2; }
README=$CLONE/README.md

# --- The newcomer's environment --------------------------------------------------

start_x_desktop
export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/run WINEPREFIX=$WORK/wine WINEDEBUG=-all
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_CONFIG_HOME XDG_DATA_HOME SESSION_MANAGER
# Wine's offer to install Mono and Gecko is declined, as a user would; apt's
# questions get the "y" that every block reads on its input.
export WINEDLLOVERRIDES="mscoree,mshtml=" DEBIAN_FRONTEND=noninteractive

is_root() { [ "$(id -u)" -eq 0 ]; }
# Why the package blocks cannot run here, if they cannot.
package_blocks_left_out=
if dpkg-query -W -f='${Status}' peepkin 2>/dev/null | grep -q 'install ok installed'; then
  package_blocks_left_out="a peepkin package is installed on this machine, and the README's would replace it"
fi

# --- Reading the README ------------------------------------------------------------

# Splits README.md into $WORK/blocks/N (the commands), N.line (the fence's line)
# and N.how (the marker's words, empty for none).
mkdir -p "$WORK/blocks"
awk -v out="$WORK/blocks" '
  function flush() { if (n) close(out "/" n) }
  !inside && /^```sh[ \t]*$/ {
    n++; inside = 1
    print NR > (out "/" n ".line"); close(out "/" n ".line")
    how = ""
    if (match(previous, /^<!-- readme-test: .* -->$/)) how = substr(previous, 19, length(previous) - 22)
    printf "%s", how > (out "/" n ".how"); close(out "/" n ".how")
    printf "" > (out "/" n)
    next
  }
  inside && /^```[ \t]*$/ { inside = 0; flush(); previous = ""; next }
  inside { print > (out "/" n); next }
  { if ($0 != "") previous = $0 }
  END { if (inside) { print "README.md:" NR ": a ```sh block is not closed" > "/dev/stderr"; exit 1 } }
' "$README" || exit 2
blocks=$(find "$WORK/blocks" -name '[0-9]*' ! -name '*.*' | wc -l)
[ "$blocks" -gt 0 ] || { echo "$0: README.md has no \`\`\`sh block" >&2; exit 2; }

# --- Running the blocks ------------------------------------------------------------

ran=0
skipped=0
failed=0
locked=no

# Another run of this script on the machine may be between its package install
# and removal; wait for it.
lock_machine() {
  [ "$locked" = yes ] && return 0
  local lock=/tmp/peepkin-readme.lock
  (umask 0 && : >>"$lock") 2>/dev/null
  exec 8>>"$lock" || return 0
  flock -n 8 || { echo "   waiting for another README run to finish its package blocks"; flock 8; }
  locked=yes
}

has_eyes_window() { [ -n "$(xdotool search --name "^$EYES_TITLE\$" 2>/dev/null)" ]; }

# Quits the eyes as a user does: a right-click on them, then the menu's last
# row, Quit.
quit_eyes() {
  local window x y
  window=$(xdotool search --name "^$EYES_TITLE\$" 2>/dev/null | head -n 1)
  read -r x y < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
  xdotool mousemove $((x + 8)) $((y + 8)) click 3
  sleep 0.5
  xdotool key Up
  sleep 0.2
  xdotool key Return
}

# Waits until the eyes show or the block has ended; false after BLOCK_SECONDS.
wait_for_eyes() {
  local pid=$1 deadline=$((SECONDS + BLOCK_SECONDS))
  until has_eyes_window || ! kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.5
  done
}

# run_block N: runs block N from the top of the clone, in a process group of its
# own, and sets STATUS (124 when it had to be stopped).
run_block() {
  local n=$1 log=$WORK/blocks/$1.log pid
  # setsid runs in the background child itself (no group leader), so the
  # block's process group is its pid; bash names the README's line in its own
  # messages; nothing the block leaves running holds the machine's lock.
  (cd "$CLONE" && exec 8>&- setsid timeout "$BLOCK_SECONDS" bash -e -o pipefail -c "$(cat "$WORK/blocks/$n")" \
    "README.md:$(cat "$WORK/blocks/$n.line")") < <(yes) >"$log" 2>&1 &
  pid=$!
  block_pgid=$pid
  if [ "$(cat "$WORK/blocks/$n.how")" = "until the eyes show" ]; then
    local shown=no
    if ! wait_for_eyes "$pid"; then
      echo "-- the eyes did not show within $BLOCK_SECONDS s" >>"$log"
    elif has_eyes_window; then
      shown=yes
      echo "-- the eyes show; quitting them from their menu" >>"$log"
      # A busy machine may show the menu after the keys went out: try again.
      local attempt
      for attempt in 1 2 3 4 5; do
        has_eyes_window && quit_eyes
        wait_until 6 bash -c "! kill -0 $pid 2>/dev/null" && break
        xdotool key Escape
      done
      kill -0 "$pid" 2>/dev/null && echo "-- still running after Quit" >>"$log"
    else
      echo "-- the block ended before the eyes showed" >>"$log"
    fi
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL -- "-$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      STATUS=124
    else
      wait "$pid"
      STATUS=$?
      [ "$shown" = yes ] || [ "$STATUS" -ne 0 ] || STATUS=1
    fi
  else
    wait "$pid"
    STATUS=$?
  fi
  block_pgid=
  # What a block started under Wine ends with it.
  [ -d "$WINEPREFIX" ] && wineserver -w 2>/dev/null
}

for ((n = 1; n <= blocks; n++)); do
  line=$(cat "$WORK/blocks/$n.line")
  how=$(cat "$WORK/blocks/$n.how")
  first=$(grep -m 1 -v '^[[:space:]]*$' "$WORK/blocks/$n")
  where="README.md:$line: $first"
  reason=
  case $how in
    "skip, "*) reason=${how#skip, } ;;
    "as root") is_root || reason="not root (the block through sudo runs instead)" ;;
    "through sudo")
      if is_root; then reason="root (the block for a root shell runs instead)"
      elif ! sudo -n true 2>/dev/null; then reason="sudo would ask for a password"; fi ;;
    "" | "until the eyes show") ;;
    *) echo "README.md:$((line - 1)): unknown readme-test marker '$how'"; failed=$((failed + 1)); continue ;;
  esac
  case $reason/$how in
    "/as root" | "/through sudo")
      if [ -n "$package_blocks_left_out" ]; then reason=$package_blocks_left_out; else lock_machine; fi ;;
  esac
  if [ -n "$reason" ]; then
    skipped=$((skipped + 1))
    echo "skip $where ($reason)"
    continue
  fi
  started_at=$SECONDS
  run_block "$n"
  if [ "$STATUS" -eq 0 ]; then
    ran=$((ran + 1))
    echo "ok   $where ($((SECONDS - started_at)) s)"
  else
    failed=$((failed + 1))
    echo "FAIL $where: status $STATUS"
    sed 's/^/     | /' "$WORK/blocks/$n"
    tail -n 30 "$WORK/blocks/$n.log" | sed 's/^/     > /'
  fi
done

# The commands that draw the demo and the icons again must give the committed
# files back, and no command may change what the repository holds.
changed=$(git -C "$CLONE" status --porcelain --untracked-files=no)
if [ -n "$changed" ]; then
  failed=$((failed + 1))
  echo "FAIL the README's commands changed files of the repository (not drawn again since a change?):"
  echo "$changed" | sed 's/^/     /'
fi

echo "$ran run, $skipped skipped, $failed failed"
[ "$failed" -eq 0 ]
