#!/usr/bin/env bash
# The fault suite: the settings file, the single copy and the signals under a
# hostile environment. Every case checks the settings file's bytes before and
# after. docs/reliability.md lists the cases and what each shows.
#
#   run.sh LINUX_BUILD SANITIZER_BUILD [WINDOWS_BUILD]
#
# LINUX_BUILD holds peepkin, peepkin-x11-probe and the tests' helpers,
# SANITIZER_BUILD a peepkin-sim built with AddressSanitizer and
# UndefinedBehaviorSanitizer, WINDOWS_BUILD peepkin-profile-saver.exe (the Wine
# cases are left out without it). KILLS sets the kills per case (default 12).
# Runs on private Xvfb displays and in a temporary folder; everything started
# is stopped on the way out. Prints "N passed, M failed" last.
set -u

here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 LINUX_BUILD SANITIZER_BUILD [WINDOWS_BUILD]" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
sanitized=$(cd "$2" && pwd) || exit 2
win_build=
[ $# -ge 3 ] && [ -f "$3/peepkin-profile-saver.exe" ] && win_build=$(cd "$3" && pwd)
kills=${KILLS:-12}

peepkin=$build/peepkin
probe=$build/peepkin-x11-probe
saver=$build/tests/peepkin-profile-saver
ini_tool=$build/tests/peepkin-ini-agree
for f in "$peepkin" "$probe" "$saver" "$ini_tool" "$sanitized/peepkin-sim" "$build/peepkin-hostile-x11" \
    "$build/peepkin-mirror-churn"; do
    [ -x "$f" ] || { echo "$0: missing $f" >&2; exit 2; }
done

work=$(mktemp -d /tmp/peepkin-faults.XXXXXX)
chmod 755 "$work"  # an ordinary user's copy must get in
# The program runs from here, so that an ordinary user can start it wherever the
# build lies (a checkout under a private home folder, for one).
mkdir "$work/bin"
cp "$peepkin" "$work/bin/peepkin"
peepkin=$work/bin/peepkin
started=()
mounts=()
cleanup() {
    for pid in "${started[@]}"; do kill -9 "$pid" 2>/dev/null; done
    [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
    wait 2>/dev/null
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
    chmod -R u+rwX "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

passed=0
failed=0
check() {  # check NAME PROBLEMS: passes when PROBLEMS is empty
    if [ -z "$2" ]; then
        passed=$((passed + 1))
        echo "PASS $1"
    else
        failed=$((failed + 1))
        echo "FAIL $1:$2"
    fi
}

# An ordinary user for the cases that must not run as root: root writes into
# read-only folders and files.
nobody=65534

# --- Settings files ---------------------------------------------------------------
# Each file is the program's own section first and other programs' sections
# after it; a save may change only the first part, so the rest must stay byte
# for byte at the end of the file.
head_part=$'[PEEPKIN]\r\nGOACTIVE=0\r\nPOS=500 300\r\nCALLBY=App\r\n'
printf '[Other]\r\nK=V\r\n; a note\r\n\r\n[More]\r\nX=1\r\n' >"$work/small.rest"
awk 'BEGIN { for (s = 0; s < 2600; ++s) { printf "[Program %d]\r\n", s;
             for (k = 0; k < 40; ++k) printf "Key%d=value %d of section %d, some text to fill the line\r\n", k, k, s } }' \
    >"$work/big.rest"

put_settings() {  # put_settings FILE small|big
    mkdir -p "$(dirname "$1")"
    { printf '%s' "$head_part"; cat "$work/$2.rest"; } >"$1"
}

# What is wrong with a settings file after saves: "" when the rest is whole and
# the program's section holds a position.
settings_problems() {  # settings_problems FILE small|big
    local file=$1 rest=$work/$2.rest
    [ -f "$file" ] || { echo " no file"; return; }
    local size restsize
    size=$(stat -c %s "$file")
    restsize=$(stat -c %s "$rest")
    [ "$size" -ge "$restsize" ] || { echo " the file is $size bytes, shorter than the other sections ($restsize)"; return; }
    cmp -s <(tail -c "$restsize" "$file") "$rest" || { echo " the other sections changed"; return; }
    local pos
    pos=$("$ini_tool" read "$file" "POS=?" 2>/dev/null | sed -n 's/.*POS is "\(.*\)", expected.*/\1/p')
    [[ "$pos" =~ ^-?[0-9]+\ -?[0-9]+$ ]] || echo " no position: '$pos'"
}

# Files beside the settings file other than the file and its one temporary file.
stray_files() {  # stray_files DIR
    local dir=$1 f
    for f in "$dir"/* "$dir"/.[!.]*; do
        [ -e "$f" ] || [ -L "$f" ] || continue
        case $(basename "$f") in peepkin.ini | .peepkin.ini.new) ;; *) echo " stray $(basename "$f")" ;; esac
    done
}

temporary_left() { [ -e "$1/.peepkin.ini.new" ] && echo " a temporary file is left"; }

# After a kill: the file whole and nothing stray beside it; else the problems
# are added to $problems and the status is 1.
after_kill() {  # after_kill DIR small|big KILL
    local found
    found=$(settings_problems "$1/peepkin.ini" "$2")$(stray_files "$1")
    [ -z "$found" ] && return 0
    problems+="$found (after kill $3)"
    return 1
}

random_ms() { echo $((RANDOM % $1)); }
sleep_ms() { sleep "$(printf '0.%03d' "$1")"; }

# --- X displays -------------------------------------------------------------------
start_display() {  # start_display VAR: a new Xvfb; its name goes into VAR
    local fifo=$work/displayfd.$RANDOM
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    local pid=$!
    started+=("$pid")
    local n
    read -r -t 15 n <"$fifo" || { echo "$0: Xvfb did not start" >&2; exit 2; }
    rm -f "$fifo"
    printf -v "$1" ':%s' "$n"
    printf -v "$1_pid" '%s' "$pid"
}
start_display display
export DISPLAY=$display
unset SESSION_MANAGER LC_ALL LC_MESSAGES
export LANG=C.UTF-8

# The probe, not xdotool: xdotool's search ends with nothing found when any window
# of the display (Wine's, a copy that is ending) goes away while it looks.
eyes_count() {
    local d=${1:-$DISPLAY}
    DISPLAY=$d "$probe" count "Peepkin for Win95!"
}
# "" when one pair of eyes shows, else how many do.
one_pair() {  # one_pair [WHERE]
    local n
    n=$(eyes_count)
    [ "$n" = 1 ] || echo " $n pairs of eyes${1:+ $1}"
}

# Starts the eyes in the background as root or an ordinary user, with the
# settings folder CONFIG; the pid goes into eyes_pid. Waits for the window.
start_eyes() {  # start_eyes root|user CONFIG [ENV=VALUE...]
    local who=$1 config=$2
    shift 2
    # Started directly, not through a shell function, so that eyes_pid is the
    # program's own process.
    if [ "$who" = user ] && [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=$nobody --regid=$nobody --clear-groups env XDG_CONFIG_HOME="$config" HOME="$work" "$@" \
            "$peepkin" >>"$work/eyes.log" 2>&1 &
    else
        env XDG_CONFIG_HOME="$config" HOME="$work" "$@" "$peepkin" >>"$work/eyes.log" 2>&1 &
    fi
    eyes_pid=$!
    started+=("$eyes_pid")
    "$probe" find "Peepkin for Win95!" 10000 >/dev/null
}

# Ends the eyes with a signal; their exit status goes into eyes_status.
stop_eyes() {  # stop_eyes SIGNAL
    kill -"$1" "$eyes_pid" 2>/dev/null
    wait "$eyes_pid" 2>/dev/null
    eyes_status=$?
}

# --- Kills during saves -----------------------------------------------------------

# The engine's saver, killed at random moments of its saves.
case_kill_saver() {  # case_kill_saver small|big
    local dir=$work/kill-saver-$1 problems= i
    put_settings "$dir/peepkin.ini" "$1"
    # A save of the big file takes some tens of milliseconds; kills land
    # anywhere in one.
    local window=$([ "$1" = big ] && echo 400 || echo 40)
    for ((i = 0; i < kills * 2; ++i)); do
        "$saver" "$dir/peepkin.ini" &
        local pid=$!
        sleep_ms "$(random_ms $window)"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        after_kill "$dir" "$1" $((i + 1)) || break
    done
    "$saver" "$dir/peepkin.ini" 0  # the next start
    problems+=$(temporary_left "$dir")$(settings_problems "$dir/peepkin.ini" "$1")
    check "kill -9 during saves of the $1 file, Linux engine ($((kills * 2)) kills)" "$problems"
}

# The real program, asked to end (which saves) and killed at a random moment
# of that save.
case_kill_program() {  # case_kill_program small|big
    local config=$work/kill-eyes-$1 problems= i
    local dir=$config/peepkin
    put_settings "$dir/peepkin.ini" "$1"
    local window=$([ "$1" = big ] && echo 300 || echo 20)
    for ((i = 0; i < kills; ++i)); do
        start_eyes root "$config" || { problems+=" no eyes"; break; }
        kill -TERM "$eyes_pid"
        sleep_ms "$(random_ms $window)"
        kill -9 "$eyes_pid" 2>/dev/null
        wait "$eyes_pid" 2>/dev/null
        after_kill "$dir" "$1" $((i + 1)) || break
    done
    start_eyes root "$config" || problems+=" no eyes at the next start"
    problems+=$(temporary_left "$dir")
    stop_eyes TERM
    [ "$eyes_status" = 0 ] || problems+=" the last start did not end with 0"
    problems+=$(settings_problems "$dir/peepkin.ini" "$1")
    check "kill -9 during the end-of-session save of the $1 file, Linux program ($kills kills)" "$problems"
}

# The saver built for Windows, under Wine, killed at random moments.
case_kill_wine() {  # case_kill_wine small|big
    local dir=$work/wine/kill-$1 problems= i
    put_settings "$dir/peepkin.ini" "$1"
    local file="Z:${dir//\//\\}\\peepkin.ini"
    for ((i = 0; i < kills; ++i)); do
        wine "$work/wine/saver.exe" "$file" >/dev/null 2>&1 &
        local launcher=$!
        # Wine takes a moment to start the program; then it saves in a loop,
        # and every process of its image is killed at a random moment.
        sleep 0.8
        sleep_ms "$(random_ms 400)"
        for pid in $(pgrep -f "$work/wine/saver.exe") $launcher; do kill -9 "$pid" 2>/dev/null; done
        wait "$launcher" 2>/dev/null
        after_kill "$dir" "$1" $((i + 1)) || break
    done
    wine "$work/wine/saver.exe" "$file" 0 >/dev/null 2>&1  # the next start
    problems+=$(temporary_left "$dir")$(settings_problems "$dir/peepkin.ini" "$1")
    check "kill -9 during saves of the $1 file under Wine ($kills kills)" "$problems"
}

# --- Readers beside a saver ----------------------------------------------------------

# Every save lands while other programs keep reading the file (a copy starting,
# the user's tools): a reader tidies away only what a save cut short left, never
# the new file a live save is still writing.
case_readers() {  # case_readers linux|wine
    local dir=$work/readers-$1 problems= saves status file readers=()
    put_settings "$dir/peepkin.ini" small
    file=$dir/peepkin.ini
    "$saver" "$file" reads &
    readers+=($!)
    if [ "$1" = wine ]; then
        file="Z:${dir//\//\\}\\peepkin.ini"
        wine "$work/wine/saver.exe" "$file" reads >/dev/null 2>&1 &
        readers+=($!)
        saves=150
        wine "$work/wine/saver.exe" "$file" $saves >/dev/null 2>&1
    else
        saves=1500
        "$saver" "$file" $saves
    fi
    status=$?
    for pid in "${readers[@]}"; do kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    [ "$1" = wine ] && for pid in $(pgrep -f "$work/wine/saver.exe"); do kill -9 "$pid" 2>/dev/null; done
    [ "$status" = 0 ] || problems+=" a save failed (status $status)"
    problems+=$(settings_problems "$dir/peepkin.ini" small)$(stray_files "$dir")
    check "$saves saves while readers read the file, $1 engine" "$problems"
}

# --- The Windows build's saves under Wine --------------------------------------------

# A reader as other programs read the file (fopen, which lets nobody replace the
# file while it is open) that keeps it open HOLD_MS after each read and tries
# again a millisecond after each read or refusal: every save still goes
# through, and the reader is refused only while a save replaces the file (in
# the instant of its rename), never between saves. The saves come 5 ms apart,
# as the program's come with time between them, and the saver tells when each
# replacement began and ended. A reader that shares deletion, as the engine's
# own does (a copy starting in another session), is never refused; HOLD_MS
# "shares" is that reader.
case_wine_holding_reader() {  # case_wine_holding_reader HOLD_MS|shares small|big SAVES
    local hold=$1 size=$2 saves=$3 problems= status refused in_row outside pid t
    local dir=$work/wine/holds-$hold-$size log=$work/wine/holds-$hold-$size.log
    put_settings "$dir/peepkin.ini" "$size"
    : >"$log"
    local file="Z:${dir//\//\\}\\peepkin.ini"
    local mode=(holds "$hold") name="a reader holding it $hold ms after each read" shares=
    [ "$hold" = shares ] && mode=(shares) name="the engine's reader" shares=1
    wine "$work/wine/saver.exe" "$file" "${mode[@]}" >"$log" 2>/dev/null &
    local reader=$!
    for ((t = 0; t < 300; ++t)); do
        grep -q '^reading' "$log" && break
        sleep 0.1
    done
    if grep -q '^reading' "$log"; then
        wine "$work/wine/saver.exe" "$file" "$saves" 5 >"$log.saves" 2>/dev/null
        status=$?
        [ "$status" = 0 ] || problems+=" a save failed (status $status)"
    else
        problems+=" the reader never read the file: $(head -c 200 "$log")"
    fi
    for pid in $(pgrep -f "$work/wine/saver.exe") $reader; do kill -9 "$pid" 2>/dev/null; done
    wait "$reader" 2>/dev/null
    refused=$(grep -c '^refused' "$log")
    in_row=$(awk '$1 == "refused" && $2 > n { n = $2 } END { print n + 0 }' "$log")
    outside=$(awk 'FNR == NR { if ($1 == "replaced") { n++; from[n] = $2; to[n] = $3 } next }
        $1 == "refused" { hit = 0; for (i = 1; i <= n && !hit; ++i) hit = from[i] <= $4 && $3 <= to[i]; if (!hit) ++out }
        END { print out + 0 }' "$log.saves" "$log")
    [ "$outside" = 0 ] || problems+=" $outside reads refused while no save replaced the file"
    [ -n "$shares" ] && [ "$refused" != 0 ] && problems+=" $refused reads refused, $in_row in a row"
    problems+=$(settings_problems "$dir/peepkin.ini" "$size")$(stray_files "$dir")
    check "$saves saves of the $size file under Wine beside $name ($refused reads refused, at most $in_row in a row)" "$problems"
}

# A read-only folder (immutable, so that root is refused too) on a full disk,
# holding a writable file of exactly one 4 KiB block that ends in another
# program's key: the save in place that makes it one byte longer fails and
# leaves every byte as it was; with room again it goes through.
case_wine_full_disk_in_place() {
    local mnt=$work/wine/full problems= status
    local dir=$mnt/peepkin
    mkdir -p "$mnt"
    if ! mount -t tmpfs -o size=256k,mode=0755 tmpfs "$mnt" 2>/dev/null; then
        check "full disk under Wine" " cannot mount a small tmpfs here (not root, or a container refusing mounts)"
        return
    fi
    mounts+=("$mnt")
    mkdir "$dir"
    # The saver's first position, "0 0" and its line feed, is one byte longer
    # than the one in the file.
    local head=$'[PEEPKIN]\r\nGOACTIVE=0\r\nPOS=0 0\r\nCALLBY=App\r\n'
    local fill=$((4096 - ${#head} - 28))
    { printf '[Other]\r\nK=V\r\n;'; printf "%${fill}s" '' | tr ' ' x; printf '\r\n[More]\r\nX=1'; } >"$work/block.rest"
    { printf '%s' "$head"; cat "$work/block.rest"; } >"$dir/peepkin.ini"
    cp "$dir/peepkin.ini" "$work/block.before"
    dd if=/dev/zero of="$mnt/filler" bs=4k 2>/dev/null
    if ! chattr +i "$dir" 2>/dev/null; then
        check "full disk under Wine" " cannot make a folder immutable here (chattr +i)"
        return
    fi
    local file="Z:${dir//\//\\}\\peepkin.ini"
    [ "$(stat -c %s "$dir/peepkin.ini")" = 4096 ] || problems+=" the file is $(stat -c %s "$dir/peepkin.ini") bytes, not 4096"
    wine "$work/wine/saver.exe" "$file" 1 >/dev/null 2>&1
    status=$?
    [ "$status" = 1 ] || problems+=" the save on the full disk did not fail (status $status)"
    cmp -s "$dir/peepkin.ini" "$work/block.before" ||
        problems+=" the file changed on the full disk ($(stat -c %s "$dir/peepkin.ini") bytes, ends in '$(tail -c 6 "$dir/peepkin.ini" | tr '\r\n' '  ')')"
    problems+=$(temporary_left "$dir")
    rm -f "$mnt/filler"
    wine "$work/wine/saver.exe" "$file" 1 >/dev/null 2>&1
    status=$?
    [ "$status" = 0 ] || problems+=" the save with room again failed (status $status)"
    problems+=$(settings_problems "$dir/peepkin.ini" block)$(stray_files "$dir")
    chattr -i "$dir"
    check "full disk, read-only folder, a 4 KiB file one byte longer, under Wine: the save fails, the file stays; with room it is saved in place" "$problems"
}

# --- Signals, limits and read-only places ------------------------------------------

# The position the eyes were started at is saved with "Wnd", status 0, and the
# rest of the file is whole.
saved_problems() {  # saved_problems FILE STATUS
    local problems=
    [ "$2" = 0 ] || problems+=" ended with $2"
    local out
    out=$("$ini_tool" read "$1" "CALLBY=Wnd" "POS=500 300") || problems+=" $out"
    problems+=$(settings_problems "$1" small)
    echo "$problems"
}

case_signal() {  # case_signal SIGNAL
    local config=$work/signal-$1
    put_settings "$config/peepkin/peepkin.ini" small
    local problems=
    start_eyes root "$config" || { check "SIG$1" " no eyes"; return; }
    stop_eyes "$1"
    problems+=$(saved_problems "$config/peepkin/peepkin.ini" "$eyes_status")
    check "SIG$1 saves the position with Wnd and ends with 0" "$problems"
}

# SIGPIPE and SIGXFSZ are ignored: the eyes go on, and end normally later.
case_ignored_signal() {  # case_ignored_signal SIGNAL
    local config=$work/ignored-$1 problems=
    put_settings "$config/peepkin/peepkin.ini" small
    start_eyes root "$config" || { check "SIG$1" " no eyes"; return; }
    kill -"$1" "$eyes_pid"
    # A signal that ends the program has doomed it once kill returns: it cannot
    # run again to save at the TERM below, and ends with 128 + the signal's number.
    problems+=$(one_pair)
    stop_eyes TERM
    problems+=$(saved_problems "$config/peepkin/peepkin.ini" "$eyes_status")
    check "SIG$1 is ignored" "$problems"
}

# A save that cannot be written leaves the file as it was, no temporary file,
# and the program ends normally.
unchanged_problems() {  # unchanged_problems FILE BEFORE STATUS
    local problems=
    [ "$3" = 0 ] || problems+=" ended with $3"
    cmp -s "$1" "$2" || problems+=" the file changed"
    problems+=$(temporary_left "$(dirname "$1")")
    echo "$problems"
}

case_file_size_limit() {
    local config=$work/ulimit
    put_settings "$config/peepkin/peepkin.ini" small
    # Larger than the limit below, 1 KiB (bash counts in blocks of 1 KiB).
    printf '; %.0s' $(seq 600) >>"$config/peepkin/peepkin.ini"
    cp "$config/peepkin/peepkin.ini" "$work/ulimit.before"
    (ulimit -f 1 && exec env XDG_CONFIG_HOME="$config" "$peepkin") >>"$work/eyes.log" 2>&1 &
    eyes_pid=$!
    started+=("$eyes_pid")
    local problems=
    "$probe" find "Peepkin for Win95!" 10000 >/dev/null || problems+=" no eyes"
    stop_eyes TERM
    problems+=$(unchanged_problems "$config/peepkin/peepkin.ini" "$work/ulimit.before" "$eyes_status")
    check "ulimit -f: the save fails, the old file stays, status 0" "$problems"
}

case_full_disk() {
    local config=$work/full
    mkdir -p "$config"
    if ! mount -t tmpfs -o size=256k,mode=0755 tmpfs "$config" 2>/dev/null; then
        check "full disk" " cannot mount a small tmpfs here (not root, or a container refusing mounts)"
        return
    fi
    mounts+=("$config")
    put_settings "$config/peepkin/peepkin.ini" small
    cp "$config/peepkin/peepkin.ini" "$work/full.before"
    # Fill the disk to the last block.
    dd if=/dev/zero of="$config/filler" bs=4k 2>/dev/null
    local problems=
    start_eyes root "$config" || problems+=" no eyes"
    stop_eyes TERM
    problems+=$(unchanged_problems "$config/peepkin/peepkin.ini" "$work/full.before" "$eyes_status")
    rm -f "$config/filler"
    # With room again the next save goes through.
    start_eyes root "$config" || problems+=" no eyes after the disk had room again"
    stop_eyes TERM
    problems+=$(saved_problems "$config/peepkin/peepkin.ini" "$eyes_status")
    check "full disk: the save fails, the old file stays; with room the next one is saved" "$problems"
}

case_read_only_file() {  # case_read_only_file root|user
    local config=$work/ro-file-$1
    put_settings "$config/peepkin/peepkin.ini" small
    chmod 777 "$config" "$config/peepkin"
    chmod 444 "$config/peepkin/peepkin.ini"
    cp "$config/peepkin/peepkin.ini" "$work/ro-file.before"
    local problems=
    start_eyes "$1" "$config" || problems+=" no eyes"
    stop_eyes TERM
    problems+=$(unchanged_problems "$config/peepkin/peepkin.ini" "$work/ro-file.before" "$eyes_status")
    check "read-only settings file, as $1: left alone" "$problems"
}

case_read_only_folder() {  # case_read_only_folder root|user
    local config=$work/ro-folder-$1
    put_settings "$config/peepkin/peepkin.ini" small
    chmod 666 "$config/peepkin/peepkin.ini"
    chmod 555 "$config/peepkin"
    local problems=
    start_eyes "$1" "$config" || problems+=" no eyes"
    stop_eyes TERM
    problems+=$(saved_problems "$config/peepkin/peepkin.ini" "$eyes_status")$(stray_files "$config/peepkin")
    problems+=$(temporary_left "$config/peepkin")
    check "read-only settings folder with a writable file, as $1: saved in place" "$problems"
}

# --- One copy ----------------------------------------------------------------------

# A second copy ends at once with 0, and one pair of eyes stays.
second_copy_problems() {  # second_copy_problems root|user CONFIG [ENV=VALUE...]
    local who=$1 config=$2 problems=
    shift 2
    start_eyes "$who" "$config" "$@" || { echo " the first copy shows no eyes"; return; }
    local first=$eyes_pid
    timeout 10 env XDG_CONFIG_HOME="$config" HOME="$work" "$@" setpriv --reuid="$(as_uid "$who")" \
        --regid="$(as_uid "$who")" --clear-groups "$peepkin" >>"$work/eyes.log" 2>&1
    local status=$?
    [ "$status" = 0 ] || problems+=" the second copy ended with $status"
    problems+=$(one_pair)
    eyes_pid=$first
    stop_eyes TERM
    [ "$eyes_status" = 0 ] || problems+=" the first copy did not end with 0"
    echo "$problems"
}
as_uid() { if [ "$1" = user ]; then echo $nobody; else id -u; fi; }

case_lock() {  # case_lock NAME SETUP: SETUP prepares $run, the runtime folder
    local name=$1 setup=$2 who=${3:-root}
    local run=$work/lock-$name/run config=$work/lock-$name/config
    mkdir -p "$run" "$config"
    chmod 777 "$work/lock-$name" "$config"
    chmod 700 "$run"
    [ "$who" = user ] && chown $nobody:$nobody "$run"
    eval "$setup"
    check "one copy: $name" "$(second_copy_problems "$who" "$config" XDG_RUNTIME_DIR="$run")"
}

case_premade_tmp_folder() {
    local dir=/tmp/peepkin-$nobody machine_lock
    # The folder is the machine's, not this run's: another run of this suite at
    # the same time waits for this case to end, and this one for it.
    exec {machine_lock}>>/tmp/peepkin-faults.lock
    flock -w 120 "$machine_lock"
    if [ -e "$dir" ] || [ -L "$dir" ]; then
        exec {machine_lock}>&-
        check "one copy: a pre-made $dir" " $dir already exists; not touched"
        return
    fi
    mkdir -m 777 "$dir"
    local config=$work/lock-tmp
    mkdir -p -m 777 "$config"
    local problems
    problems=$(second_copy_problems user "$config" XDG_RUNTIME_DIR=)
    rmdir "$dir" 2>/dev/null || rm -rf "$dir"
    exec {machine_lock}>&-
    check "one copy: a pre-made $dir with mode 0777" "$problems"
}

# How many of the processes run (one that has ended but is not yet reaped does not).
running() {  # running PID...
    local n=0 p
    for p; do grep -qs '^State:[[:space:]]*[^Z]' "/proc/$p/status" && n=$((n + 1)); done
    echo $n
}

# Copies started at the same moment: exactly one stays.
case_race() {
    local config=$work/race pids=() alive p
    mkdir -p "$config"
    for _ in 1 2 3 4 5 6; do
        env XDG_CONFIG_HOME="$config" "$peepkin" >>"$work/eyes.log" 2>&1 &
        pids+=($!)
        started+=($!)
    done
    "$probe" find "Peepkin for Win95!" 10000 >/dev/null
    # The copies that lost end by themselves; a copy that never ends is a second
    # one running.
    local end=$((SECONDS + 20))
    until alive=$(running "${pids[@]}"); [ "$alive" -le 1 ] || [ $SECONDS -ge $end ]; do sleep 0.1; done
    local problems=
    [ "$alive" = 1 ] || problems+=" $alive copies running"
    problems+=$(one_pair)
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    check "one copy: six copies started at once" "$problems"
}

# A copy whose display dies saves and ends; the lock goes with the display, and
# another display has its own copy.
case_display_dies() {
    local config=$work/display-dies problems=
    put_settings "$config/peepkin/peepkin.ini" small
    local other
    start_display other
    DISPLAY=$other env XDG_CONFIG_HOME="$config" "$peepkin" >>"$work/eyes.log" 2>&1 &
    local pid=$!
    started+=("$pid")
    DISPLAY=$other "$probe" find "Peepkin for Win95!" 10000 >/dev/null || problems+=" no eyes on the second display"
    start_eyes root "$work/display-dies-first" || problems+=" no eyes on the first display beside it"
    problems+=$(one_pair "on the first display")
    kill "$other_pid"
    wait "$pid" 2>/dev/null
    local status=$?
    problems+=$(saved_problems "$config/peepkin/peepkin.ini" "$status")
    stop_eyes TERM
    [ "$eyes_status" = 0 ] || problems+=" the first display's copy did not end with 0"
    check "one copy per display; a copy whose display dies saves and ends" "$problems"
}

# --- Hostile input to the scenario runner, sanitized ------------------------------------

case_runner_input() {  # case_runner_input NAME FILE LINE
    local name=$1 file=$2 line=$3 out status problems=
    out=$(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 timeout 60 "$sanitized/peepkin-sim" "$file" 2>&1)
    status=$?
    [ "$status" = 2 ] || problems+=" status $status"
    grep -q "^$file:$line: error: " <<<"$out" || problems+=" no '$file:$line: error:' message: $(head -c 300 <<<"$out")"
    grep -qE 'AddressSanitizer|runtime error|LeakSanitizer' <<<"$out" && problems+=" the sanitizers reported: $(head -c 300 <<<"$out")"
    check "peepkin-sim refuses $name" "$problems"
}

runner_cases() {
    local d=$work/runner
    mkdir -p "$d/folder.scn"
    mkfifo "$d/pipe.scn"
    python3 -c "print('#' * 70000)" >"$d/long-line.scn" 2>/dev/null || printf '%070000d\n' 0 | tr 0 '#' >"$d/long-line.scn"
    truncate -s 17M "$d/huge.scn"
    printf 'screen 100000 100000\nscreen f.png\n' >"$d/huge-screen.scn"
    printf 'screen 2147483647 2147483647\n' >"$d/max-screen.scn"
    printf 'screen 100 -100\n' >"$d/negative-screen.scn"
    printf 'start\nframe %s/f.png scale=2147483647\n' "$d" >"$d/huge-scale.scn"
    printf 'start\nicon %s/i.png size=1000000\n' "$d" >"$d/huge-icon.scn"
    # Time without end: nine hours of ticks, and a negative time read as 2^64 ms.
    printf 'start\nadvance 4294967295\n' >"$d/huge-advance.scn"
    printf 'start\nadvance -5ms\n' >"$d/negative-advance.scn"
    printf 'start\nwiggle 1000000000\n' >"$d/huge-wiggle.scn"
    case_runner_input "a folder" "$d/folder.scn" 0
    case_runner_input "/dev/zero" /dev/zero 0
    case_runner_input "a pipe" "$d/pipe.scn" 0
    case_runner_input "a 17 MiB file" "$d/huge.scn" 0
    case_runner_input "a 70000-byte line" "$d/long-line.scn" 1
    case_runner_input "a 100000x100000 screen" "$d/huge-screen.scn" 1
    case_runner_input "a 2147483647x2147483647 screen" "$d/max-screen.scn" 1
    case_runner_input "a negative screen size" "$d/negative-screen.scn" 1
    case_runner_input "a picture scale of 2147483647" "$d/huge-scale.scn" 2
    case_runner_input "an icon of 1000000 pixels" "$d/huge-icon.scn" 2
    case_runner_input "an advance of 4294967295 ticks" "$d/huge-advance.scn" 2
    case_runner_input "an advance of -5 ms" "$d/negative-advance.scn" 2
    case_runner_input "a wiggle of 1000000000 ticks" "$d/huge-wiggle.scn" 2
}

# --- Hostile X clients -----------------------------------------------------------------
# Another client destroys, unmaps, steals or lies about windows, as careless
# tools and a window manager gone wrong do.

hostile=$build/peepkin-hostile-x11
eyes_title="Peepkin for Win95!"

# Polls until the command succeeds, for at most SECONDS; the status is the command's last.
wait_until() {  # wait_until SECONDS COMMAND...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
eyes_shown() { [ "$(eyes_count)" = 1 ]; }
eyes_ended() { ! kill -0 "$eyes_pid" 2>/dev/null; }

# A window manager on a display of its own; its name goes into VAR.
start_managed_display() {  # start_managed_display VAR
    start_display "$1"
    local d=${!1}
    DISPLAY=$d openbox >/dev/null 2>&1 &
    started+=($!)
    wait_until 10 sh -c "DISPLAY=$d xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'"
}

# The eyes' window destroyed: the program ends as a close of the eyes does,
# the position saved with "App", status 0.
case_eyes_destroyed() {
    local config=$work/destroyed problems=
    put_settings "$config/peepkin/peepkin.ini" small
    start_eyes root "$config" || { check "the eyes' window destroyed" " no eyes"; return; }
    "$hostile" destroy "$eyes_title" || problems+=" nothing to destroy"
    wait_until 10 eyes_ended || problems+=" the eyes did not end"
    stop_eyes KILL
    [ "$eyes_status" = 0 ] || problems+=" ended with $eyes_status"
    local out
    out=$("$ini_tool" read "$config/peepkin/peepkin.ini" "CALLBY=App" "POS=500 300") || problems+=" $out"
    problems+=$(settings_problems "$config/peepkin/peepkin.ini" small)
    check "another client destroys the eyes' window: they close, saved with App, status 0" "$problems"
}

# The eyes' window unmapped, with no window manager and under one: the eyes
# map themselves again, and a second copy still finds them.
case_eyes_unmapped() {  # case_eyes_unmapped none|openbox
    local config=$work/unmapped-$1 problems= d=$display
    put_settings "$config/peepkin/peepkin.ini" small
    [ "$1" = openbox ] && { start_managed_display d || problems+=" no window manager"; }
    DISPLAY=$d start_eyes root "$config" || { check "the eyes' window unmapped, $1" " no eyes"; return; }
    local i
    for i in 1 2 3; do
        DISPLAY=$d "$hostile" unmap "$eyes_title" || problems+=" nothing to unmap"
        wait_until 10 eyes_shown_on "$d" || { problems+=" no eyes after unmap $i"; break; }
    done
    DISPLAY=$d timeout 10 env XDG_CONFIG_HOME="$config" "$peepkin" >>"$work/eyes.log" 2>&1
    local status=$?
    [ "$status" = 0 ] || problems+=" the second copy ended with $status"
    [ "$(eyes_count "$d")" = 1 ] || problems+=" $(eyes_count "$d") pairs of eyes"
    stop_eyes TERM
    problems+=$(saved_problems "$config/peepkin/peepkin.ini" "$eyes_status")
    check "another client unmaps the eyes' window, $1 window manager: they come back" "$problems"
}
eyes_shown_on() { [ "$(eyes_count "$1")" = 1 ]; }

# The selection that marks the running copy, taken from it: destroyed with its
# window, the copy claims it again and a second copy still ends; taken by
# another client, the copy ends as a close does rather than run as a second.
case_lock_taken() {  # case_lock_taken destroy|steal
    local config=$work/lock-taken-$1 problems= selection=_PEEPKIN_RUNNING_peepkin
    put_settings "$config/peepkin/peepkin.ini" small
    start_eyes root "$config" || { check "the running copy's selection, $1" " no eyes"; return; }
    if [ "$1" = destroy ]; then
        "$hostile" destroy-owner "$selection" || problems+=" nobody owned it"
        wait_until 10 "$hostile" owned "$selection" || problems+=" nobody owns it again"
        timeout 10 env XDG_CONFIG_HOME="$config" "$peepkin" >>"$work/eyes.log" 2>&1
        local status=$?
        [ "$status" = 0 ] || problems+=" the second copy ended with $status"
        [ "$(eyes_count)" = 1 ] || problems+=" $(eyes_count) pairs of eyes"
        stop_eyes TERM
        problems+=$(saved_problems "$config/peepkin/peepkin.ini" "$eyes_status")
        check "another client destroys the window that owns $selection: it is claimed again, one copy" "$problems"
        return
    fi
    "$hostile" steal "$selection" 3000 &
    local thief=$!
    started+=("$thief")
    wait_until 10 eyes_ended || problems+=" the copy runs on without the selection"
    stop_eyes KILL
    kill "$thief" 2>/dev/null
    wait "$thief" 2>/dev/null
    [ "$eyes_status" = 0 ] || problems+=" ended with $eyes_status"
    local out
    out=$("$ini_tool" read "$config/peepkin/peepkin.ini" "CALLBY=App" "POS=500 300") || problems+=" $out"
    check "another client takes $selection: the copy closes, saved with App, status 0" "$problems"
}

# A client posing as the window manager gives the active window a frame no
# window could have: the eyes riding it stay on the screen, and are on it after.
case_bogus_frame() {  # case_bogus_frame NAME LEFT RIGHT TOP BOTTOM
    local name=$1 config=$work/frame-$1 problems=
    shift
    mkdir -p "$config/peepkin"
    printf '[PEEPKIN]\r\nGOACTIVE=1\r\nPOS=500 300\r\n' >"$config/peepkin/peepkin.ini"
    start_eyes root "$config" || { check "a frame of $name" " no eyes"; return; }
    "$hostile" frame "$@" 1500 &
    local poser=$!
    started+=("$poser")
    local worst=
    while kill -0 "$poser" 2>/dev/null; do
        local at
        at=$(eyes_at)
        on_screen "$at" || worst=${at:-nowhere}
        sleep 0.05
    done
    wait "$poser" 2>/dev/null
    [ -z "$worst" ] || problems+=" the eyes at $worst while riding"
    wait_until 10 eyes_on_screen || problems+=" the eyes at $(eyes_at) after the frame went"
    stop_eyes TERM
    [ "$eyes_status" = 0 ] || problems+=" ended with $eyes_status"
    check "a frame of $name on the active window: refused, the eyes stay on the screen" "$problems"
}
# The eyes' place "X Y", from the probe.
# The probe, not xdotool, whose search finds nothing when a window goes away meanwhile.
eyes_at() {
    local id
    id=$("$probe" find "$eyes_title" 1000) || return
    "$probe" geometry "$id" | cut -d' ' -f1,2
}
on_screen() {  # on_screen "X Y": the 35x17 eyes wholly on the 1024x768 screen
    local x=${1% *} y=${1#* }
    [[ "$1" =~ ^-?[0-9]+\ -?[0-9]+$ ]] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ "$x" -le $((1024 - 35)) ] && [ "$y" -le $((768 - 17)) ]
}
eyes_on_screen() { on_screen "$(eyes_at)"; }

# Under a window manager without a panel, the eyes riding a window opened
# after them: their own pixels, not only their place. The eyes come first, as
# from a session's start that does not wait for the window manager: it takes
# them on already shown, and must keep them above others all the same.
case_ride_drawn() {
    local config=$work/ride problems= d
    mkdir -p "$config/peepkin"
    printf '[PEEPKIN]\r\nGOACTIVE=1\r\nPOS=500 300\r\n' >"$config/peepkin/peepkin.ini"
    start_display d
    DISPLAY=$d start_eyes root "$config" || { check "the eyes riding a window opened after them" " no eyes"; return; }
    DISPLAY=$d openbox >/dev/null 2>&1 &
    started+=($!)
    wait_until 10 sh -c "DISPLAY=$d xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
        problems+=" no window manager"
    local eyes
    eyes=$(DISPLAY=$d "$probe" find "$eyes_title" 1000)
    DISPLAY=$d xlogo -geometry 300x200+300+200 >/dev/null 2>&1 &
    local logo_pid=$!
    started+=("$logo_pid")
    local logo
    logo=$(DISPLAY=$d "$probe" find xlogo 5000) || problems+=" no window to ride"
    wait_until 10 eyes_moved_on "$d" "$eyes" || problems+=" the eyes did not ride it"
    DISPLAY=$d xdotool mousemove 100 600
    DISPLAY=$d "$probe" open "$eyes" PinkSnow 3000 >/dev/null 2>&1 || problems+=" the eyes are not drawn there"
    kill "$logo_pid"
    stop_eyes TERM
    check "the eyes riding a window opened after them, openbox without a panel started after the eyes: drawn on top" "$problems"
}
eyes_moved_on() { [ "$(DISPLAY=$1 "$probe" geometry "$2" | cut -d' ' -f1-2)" != "500 300" ]; }

# The mirror of other windows, given ids that do not exist, windows destroyed
# right after being made active and windows listed and dropped from the list,
# keeps no more for more of them.
case_mirror_churn() {
    local out before after problems=
    out=$("$build/peepkin-mirror-churn" 5000) || problems+=" the churn failed: $out"
    read -r before after <<<"$out"
    [ -n "$after" ] && [ $((after - before)) -le 262144 ] ||
        problems+=" the heap grew from $before to $after bytes over 10000 bogus activations and 5000 listings"
    check "bogus and vanishing active windows, listed windows that go: the mirror stays bounded" "$problems"
}

hostile_x_cases() {
    case_eyes_destroyed
    case_eyes_unmapped none
    case_eyes_unmapped openbox
    case_lock_taken destroy
    case_lock_taken steal
    case_bogus_frame "30000 on the right" 0 30000 20 4
    case_bogus_frame "2^32-60000 (negative) on the right" 0 -60000 20 4
    case_ride_drawn
    case_mirror_churn
}

# --- The table -------------------------------------------------------------------------

case_kill_saver small
case_kill_saver big
case_kill_program small
case_kill_program big
case_readers linux
if [ -n "$win_build" ]; then
    export WINEPREFIX=$work/wine/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$work/wine"
    cp "$win_build/peepkin-profile-saver.exe" "$work/wine/saver.exe"
    (unset DISPLAY && wineboot -i >/dev/null 2>&1 && wineserver -w)
    case_kill_wine small
    case_kill_wine big
    case_readers wine
    case_wine_holding_reader 5 small 150
    case_wine_holding_reader 30 small 40
    case_wine_holding_reader 5 big 30
    case_wine_holding_reader shares small 150
    case_wine_full_disk_in_place
    # Wine's own processes (its desktop's among them) end now, not some seconds
    # into the cases below, where their windows would come and go.
    wineserver -k >/dev/null 2>&1
fi
for sig in TERM HUP INT; do case_signal $sig; done
for sig in PIPE XFSZ; do case_ignored_signal $sig; done
case_file_size_limit
case_full_disk
for who in root user; do
    case_read_only_file $who
    case_read_only_folder $who
done
case_lock "the runtime folder is read-only" 'chmod 500 "$run"'
case_lock "the runtime folder is read-only, as an ordinary user" 'chmod 500 "$run"' user
case_lock "the lock file is a folder" 'mkdir "$run/peepkin.lock"'
case_lock "the lock file is read-only" 'touch "$run/peepkin.lock"; chmod 444 "$run/peepkin.lock"' user
case_lock "the lock file is a link" 'ln -s /nonexistent/lock "$run/peepkin.lock"'
case_lock "the runtime folder is missing" 'rmdir "$run"'
case_premade_tmp_folder
case_race
case_display_dies
hostile_x_cases
runner_cases

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
