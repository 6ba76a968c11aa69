#!/usr/bin/env bash
# End-to-end tests of the Windows build (peepkin.exe) under Wine, in Wine's own
# virtual desktop (taskbar and Start button included) on a private Xvfb display.
#
#   run.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
#
# LINUX_BUILD_DIR holds the Linux build's helpers peepkin-ini-agree (its INI
# engine) and peepkin-frame-ref (the eyes' drawing code); WINDOWS_BUILD_DIR holds
# peepkin.exe, its task list peepkin-tasklist.exe, its installer and its zip
# (cmake/win32-packages.cmake). Everything runs in a fresh WINEPREFIX in a
# temporary folder, and everything started is stopped on the way out. Prints
# "N passed, M failed" last; exits non-zero on any failure. With
# PEEPKIN_E2E_SCREENSHOTS set to a folder, a picture of the whole display with
# the program's task list open is left there (xwd).
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)

if [ $# -ne 2 ]; then
    echo "usage: $0 LINUX_BUILD_DIR WINDOWS_BUILD_DIR" >&2
    exit 2
fi
linux_build=$(cd "$1" && pwd) || exit 2
win_build=$(cd "$2" && pwd) || exit 2
pictures=$linux_build/tests/peepkin-picture-check
sim=$linux_build/peepkin-sim
references=$here/reference
version=$(sed -n 's/^project(peepkin VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
case $version in *.*.*) ;; *) version=$version.0 ;; esac
setup=$win_build/peepkin-$version-setup.exe
zip=$win_build/peepkin-$version-windows.zip
for f in "$win_build/peepkin.exe" "$win_build/peepkin-tasklist.exe" "$win_build/peepkin-timer-rest.exe" "$setup" "$zip" "$linux_build/tests/peepkin-ini-agree" "$linux_build/tests/peepkin-frame-ref" \
    "$pictures" "$sim"; do
    [ -f "$f" ] || { echo "$0: missing $f" >&2; exit 2; }
done

# --- Tools ---------------------------------------------------------------------
missing=()
command -v wine >/dev/null 2>&1 || missing+=(wine wine64)
command -v Xvfb >/dev/null 2>&1 || missing+=(xvfb)
command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 || missing+=(g++-mingw-w64-x86-64)
command -v wrestool >/dev/null 2>&1 || missing+=(icoutils)
command -v unzip >/dev/null 2>&1 || missing+=(unzip)
command -v compare >/dev/null 2>&1 || missing+=(imagemagick)
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null ||
        { echo "$0: cannot install ${missing[*]}" >&2; exit 2; }
fi

# --- The sandbox -----------------------------------------------------------------
work=$(mktemp -d /tmp/peepkin-wine.XXXXXX)
app=$work/app
mkdir -p "$app" "$work/out"
cp "$win_build/peepkin.exe" "$app/"
ini=$app/peepkin.ini

# Wine's menu builder would copy the installer's Start-menu entry into the
# Linux desktop's menus, outside the prefix.
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
xvfb_pid=
started=()

cleanup() {
    wineserver -k >/dev/null 2>&1
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    declare -F stop_started >/dev/null && stop_started
    wait 2>/dev/null
    if [ "${failed:-1}" -eq 0 ]; then rm -rf "$work"; else echo "logs kept in $work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# Waits up to $1 seconds for the command after it to succeed.
wait_until() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.2
    done
}

# Xvfb picks a free display number itself and tells it: two suites starting at
# once never share one display.
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_until 30 grep -q '[0-9]' "$work/display" || { cat "$work/xvfb.log"; echo "$0: Xvfb did not start" >&2; exit 1; }
display=:$(head -n 1 "$work/display")
export DISPLAY=$display

echo "building the helpers"
x86_64-w64-mingw32-g++ -std=c++20 -O1 -static -o "$work/probe.exe" "$here/probe.cpp" -lgdi32 -luser32 -lversion -lshell32 ||
    exit 1
ln -s "$linux_build/tests/peepkin-ini-agree" "$work/ini_agree"
ln -s "$linux_build/tests/peepkin-frame-ref" "$work/frame_ref"

echo "preparing Wine in $WINEPREFIX"
wineboot -i >"$work/wineboot.log" 2>&1
wineserver -w
# Every program of this prefix runs in the one virtual desktop; the name "shell"
# gives it Wine's taskbar with its Start button.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1
# Japanese text in the menus' font falls back to a Japanese font, as on Windows:
# Wine links Tahoma to MS UI Gothic as Windows does, but has no such font, so an
# English prefix drew the Japanese menu as empty boxes. An installed Japanese font
# stands in for it.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d 'VL PGothic' /f >/dev/null 2>&1
wine explorer /desktop=shell,1024x768 >"$work/explorer.log" 2>&1 &

# --- Helpers -------------------------------------------------------------------
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }

# probe NAME COMMAND ARGS...: runs the probe; its findings land in out/NAME.
probe() {
    local name=$1
    shift
    rm -f "$work/out/$name"
    timeout 60 wine "$work/probe.exe" "$(winpath "$work/out/$name")" "$@" >>"$work/probe.log" 2>&1
}
# value NAME KEY: the first value of KEY in out/NAME.
value() { grep -m1 "^$2=" "$work/out/$1" 2>/dev/null | cut -d= -f2- | tr -d '\r'; }
values() { grep "^$2=" "$work/out/$1" 2>/dev/null | cut -d= -f2- | tr -d '\r'; }

# Starts a copy of the program in the background; its exit status lands in $work/status.N.
# The copy is $app/peepkin.exe, or $copy_dir/peepkin.exe when that is set.
copies=0
start_copy() {
    copies=$((copies + 1))
    local n=$copies
    rm -f "$work/status.$n"
    (
        cd "${copy_dir:-$app}" && wine peepkin.exe "$@" >"$work/copy.$n.log" 2>&1
        echo $? >"$work/status.$n"
    ) &
    last_copy=$n
}
copy_status() { cat "$work/status.$1" 2>/dev/null; }
copy_ended() { [ -f "$work/status.$1" ]; }

ini_read() { "$work/ini_agree" read "$ini" "$@"; }

# Every copy writes the rows of each menu it shows here, read back from the
# system's menu (GetMenuItemInfoW).
export PEEPKIN_MENU_DUMP=$(winpath "$work/out/menu-rows.txt")

# The rows of menu 141 as the simulated desktop shows them in that locale with no
# settings file: what the real menu must hold.
sim_menu_rows() {  # sim_menu_rows LOCALE [KEYS...]: KEYS as scenario lines before the right-click
    local locale=$1
    shift
    { echo "locale $locale"; echo start; printf '%s\n' "$@"; echo "rclick 8 8"; echo "dump menu"; } >"$work/rows.scn"
    "$sim" "$work/rows.scn" | sed 's/^[^:]*:[0-9]*: //'
}

# picture_matches NAME: out/NAME.ppm against reference/NAME.png (or made the
# reference); a diff picture is kept beside it when they differ.
picture_matches() {
    if [ -n "${PEEPKIN_E2E_UPDATE_REFERENCES:-}" ]; then
        mkdir -p "$references" && "$pictures" update "$work/out/$1.ppm" "$references/$1.png" &&
            echo "     (reference $1.png written)"
        return
    fi
    "$pictures" compare "$work/out/$1.ppm" "$references/$1.png" "$work/out/$1-diff.png" 2>"$work/out/$1.why" ||
        { cat "$work/out/$1.why" | head -5 | sed 's/^/     /'; return 1; }
}

probe tray tray 30000 && [ "$(value tray tray)" = 1 ] || { echo "$0: Wine's desktop has no taskbar" >&2; exit 1; }

# --- What a Windows user gets: the program's file, the zip, the installer -------------

# The icon, every size of res/icons pixel for pixel, and the project's version,
# read back from the file: its resources taken apart on Linux (icoutils), and
# read through the system as Explorer reads them.
problems=
mkdir -p "$work/icon"
if ! wrestool -x -t 14 -n 1 "$win_build/peepkin.exe" -o "$work/icon/peepkin.ico" 2>"$work/icon/why" ||
    ! icotool -x -o "$work/icon" "$work/icon/peepkin.ico" 2>>"$work/icon/why"; then
    problems+=" no icon 1: $(head -2 "$work/icon/why" | tr '\n' ' ')"
else
    for png in "$root"/res/icons/peepkin-*.png; do
        size=${png##*-}
        size=${size%.png}
        got=$(ls "$work/icon"/peepkin_*_"${size}x${size}"x*.png 2>/dev/null | head -1)
        if [ -z "$got" ]; then
            problems+=" no ${size}x$size picture"
        elif ! differ=$(compare -metric AE "$got" "$png" null: 2>&1) || [ "$differ" != 0 ]; then
            problems+=" ${size}x$size differs from res/icons in ${differ} pixels"
        fi
    done
fi
probe fileinfo file-info "$(winpath "$win_build/peepkin.exe")"
[ "$(value fileinfo version)" = "$version.0" ] || problems+=" file version '$(value fileinfo version)', not $version.0"
[ "$(value fileinfo ProductVersion)" = "$version" ] || problems+=" product version '$(value fileinfo ProductVersion)'"
[ "$(value fileinfo ProductName)" = Peepkin ] || problems+=" product name '$(value fileinfo ProductName)'"
[ "$(value fileinfo icons)" = 1 ] || problems+=" $(value fileinfo icons) icons, not 1"
for size in 16 32 48 256; do
    [ "$(value fileinfo icon_$size)" = "$size $size" ] || problems+=" the system's ${size}-pixel icon is $(value fileinfo icon_$size)"
done
if [ -z "$problems" ]; then pass icon-and-version; else fail icon-and-version "$problems"; fi

# The portable zip: one folder holding the program and its task list; the
# program runs from there and keeps its settings beside itself.
problems=
mkdir -p "$work/portable"
unzip -q "$zip" -d "$work/portable" || problems+=" cannot unpack $zip"
[ "$(cd "$work/portable" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')" = \
    "./peepkin-$version ./peepkin-$version/peepkin-tasklist.exe ./peepkin-$version/peepkin.exe " ] ||
    problems+=" the zip holds $(cd "$work/portable" && find . -mindepth 1 | tr '\n' ' ')"
copy_dir=$work/portable/peepkin-$version start_copy
portable=$last_copy
if ! probe portable-eyes eyes 20000; then
    problems+=" no eyes window appeared"
else
    [ "$(value portable-eyes exe)" = "$(winpath "$work/portable/peepkin-$version/peepkin.exe")" ] ||
        problems+=" the eyes are of $(value portable-eyes exe)"
    probe portable-quit menu up return
    wait_until 15 copy_ended "$portable" || problems+=" still running after Quit"
    "$work/ini_agree" read "$work/portable/peepkin-$version/peepkin.ini" CALLBY=App >/dev/null ||
        problems+=" no settings saved beside it"
fi
if [ -z "$problems" ]; then pass portable-zip; else fail portable-zip "$problems"; fi

# The installer, silently (/S), into the user's own folders of a fresh prefix;
# then again over the running copy, choosing to start with Windows (/AUTOSTART);
# then the uninstaller. What the prefix holds before and after must be the same.
# listing: the prefix's files (Wine's own folder aside) and the keys the
# installer writes.
listing() {
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | sort)
    for key in 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' \
        'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Peepkin'; do
        echo "[$key]"
        wine reg query "$key" 2>/dev/null | tr -d '\r' | grep -v '^$'
    done
}
run_value() { wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Peepkin 2>/dev/null | tr -d '\r' | sed -n 's/^ *Peepkin *REG_SZ *//p'; }
listing >"$work/listing-before"
users=$WINEPREFIX/drive_c/users/$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -1)
installed=$users/AppData/Local/Programs/Peepkin
shortcut="$users/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Peepkin.lnk"
installed_exe="C:\\users\\${users##*/}\\AppData\\Local\\Programs\\Peepkin\\peepkin.exe"

problems=
timeout 60 wine "$setup" /S >"$work/setup.log" 2>&1 || problems+=" the installer ended with $?"
cmp -s "$installed/peepkin.exe" "$win_build/peepkin.exe" || problems+=" no peepkin.exe in $installed"
cmp -s "$installed/peepkin-tasklist.exe" "$win_build/peepkin-tasklist.exe" || problems+=" no task list in $installed"
[ -f "$installed/uninstall.exe" ] || problems+=" no uninstaller"
[ -f "$shortcut" ] || problems+=" no Start-menu entry"
[ -z "$(run_value)" ] || problems+=" a Run value nobody chose: $(run_value)"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Peepkin' /v QuietUninstallString \
    >/dev/null 2>&1 || problems+=" not listed among the installed programs"
if [ -z "$problems" ]; then pass installer; else fail installer "$problems"; fi

# Started as the user starts it, from the Start-menu entry.
problems=
wine start /unix "$shortcut" >"$work/start-lnk.log" 2>&1
if ! probe installed-eyes eyes 20000; then
    problems+=" no eyes window appeared"
else
    [ "$(value installed-eyes exe)" = "$installed_exe" ] ||
        problems+=" the eyes are of $(value installed-eyes exe)"
    # A look chosen is saved beside the installed program.
    probe installed-look menu down down right down down return
    wait_until 5 "$work/ini_agree" read "$installed/peepkin.ini" APPEARANCE=2 >/dev/null ||
        problems+=" the look was not saved in $installed/peepkin.ini"
fi
if [ -z "$problems" ]; then pass installed-copy; else fail installed-copy "$problems"; fi

# Installed again while the eyes run: they are asked to quit (and save, as Quit
# does), the file is replaced, and the Run value names the installed program.
problems=
timeout 60 wine "$setup" /S /AUTOSTART >"$work/setup2.log" 2>&1 || problems+=" the installer ended with $?"
probe installed-gone no-eyes 500
[ "$(value installed-gone eyes_appeared)" = 0 ] || problems+=" the eyes still run"
"$work/ini_agree" read "$installed/peepkin.ini" CALLBY=App APPEARANCE=2 >/dev/null ||
    problems+=" the eyes did not save on their way out: $(tr -d '\r' <"$installed/peepkin.ini" | tr '\n' ' ')"
[ "$(run_value)" = "\"$installed_exe\"" ] ||
    problems+=" the Run value is '$(run_value)'"
cmp -s "$installed/peepkin.exe" "$win_build/peepkin.exe" || problems+=" peepkin.exe is gone"
if [ -z "$problems" ]; then pass start-with-windows; else fail start-with-windows "$problems"; fi

# The next login: Wine's start of a session (wineboot) runs the Run values, as
# Windows does when the user logs in, and the eyes come up from the installed
# copy.
problems=
timeout 60 wineboot >"$work/login.log" 2>&1
if ! probe login-eyes eyes 20000; then
    problems+=" no eyes window appeared after the login"
else
    [ "$(value login-eyes exe)" = "$installed_exe" ] || problems+=" the eyes are of $(value login-eyes exe)"
fi
if [ -z "$problems" ]; then pass started-with-windows; else fail started-with-windows "$problems"; fi

# Installed again without /AUTOSTART: the Run value goes, the settings stay.
problems=
timeout 60 wine "$setup" /S >"$work/setup3.log" 2>&1 || problems+=" the installer ended with $?"
[ -z "$(run_value)" ] || problems+=" the Run value stays: $(run_value)"
"$work/ini_agree" read "$installed/peepkin.ini" APPEARANCE=2 >/dev/null || problems+=" the settings are lost"
if [ -z "$problems" ]; then pass reinstall-without-autostart; else fail reinstall-without-autostart "$problems"; fi
wine start /unix "$shortcut" >"$work/start-lnk2.log" 2>&1
probe installed-eyes2 eyes 20000 || fail reinstall-without-autostart "the eyes did not start again"

# The uninstaller, silently, while the eyes run: they are asked to quit, and
# everything goes. It starts a copy of itself from the temporary folder and
# returns at once, so the test waits for the folder to go. That copy is removed
# at the next restart (wineboot -r does what Windows does then), and the next
# login starts no eyes.
problems=
timeout 60 wine "$installed/uninstall.exe" /S >"$work/uninstall.log" 2>&1 || problems+=" the uninstaller ended with $?"
wait_until 30 test ! -e "$installed" || problems+=" $installed still holds $(ls "$installed" | tr '\n' ' ')"
probe uninstalled-gone no-eyes 500
[ "$(value uninstalled-gone eyes_appeared)" = 0 ] || problems+=" the eyes still run"
[ -z "$(run_value)" ] || problems+=" the Run value stays: $(run_value)"
timeout 60 wineboot -r >"$work/restart.log" 2>&1
timeout 60 wineboot >"$work/login2.log" 2>&1
probe relogin-eyes no-eyes 3000
[ "$(value relogin-eyes eyes_appeared)" = 0 ] || problems+=" the eyes started at the next login"
listing >"$work/listing-after"
if ! diff -u "$work/listing-before" "$work/listing-after" >"$work/listing.diff"; then
    problems+=" left behind or removed: $(grep '^[-+][^-+]' "$work/listing.diff" | tr '\n' ' ')"
fi
if [ -z "$problems" ]; then pass uninstaller; else fail uninstaller "$problems"; fi

# --- Cases -----------------------------------------------------------------------

# The back end's timers rest through quiet ticks and come back on their times:
# after the rest, on a posted message and on the pointer's raw motion.
if timeout 60 wine "$win_build/peepkin-timer-rest.exe" >"$work/timer-rest.log" 2>&1; then pass timer-rest
else fail timer-rest "$(grep -m3 '^FAIL' "$work/timer-rest.log" | tr -d '\r' | tr '\n' ' ')"; fi

# An argument ends the program at once: no window, no settings file.
start_copy now
if ! wait_until 15 copy_ended "$last_copy"; then
    fail argument "still running 15 s after the start"
elif [ "$(copy_status "$last_copy")" != 0 ]; then
    fail argument "ended with $(copy_status "$last_copy")"
else
    probe noeyes no-eyes 1500
    if [ "$(value noeyes eyes_appeared)" != 0 ]; then fail argument "an eyes window appeared"
    elif [ -e "$ini" ]; then fail argument "the settings file was written"
    else pass argument; fi
fi

# First start without a settings file: a 35x17 shaped, titled, topmost window,
# owned by a hidden tool window, without a taskbar button.
start_copy
first=$last_copy
if ! probe eyes eyes 20000; then
    fail window "no eyes window appeared"
else
    problems=
    [ "$(value eyes title)" = "Peepkin for Win95!" ] || problems+=" title '$(value eyes title)'"
    [ "$(value eyes client)" = "35 17" ] || problems+=" client size $(value eyes client)"
    read -r l t r b <<<"$(value eyes rect)"
    [ $((r - l)) -eq 35 ] && [ $((b - t)) -eq 17 ] || problems+=" window size $((r - l))x$((b - t))"
    case $(value eyes region_kind) in 2 | 3) ;; *) problems+=" no window region" ;; esac
    # The corners and the gap between the eyes lie outside the shape.
    mask=$(values eyes mask | tr '\n' '/')
    [ "${mask:0:1}" = . ] && [ "${mask:17:1}" = . ] && [ "${mask:18:1}" = . ] || problems+=" shape $mask"
    [ "$(values eyes mask | grep -c '#')" -eq 17 ] || problems+=" shape rows $mask"
    [ $((0x$(value eyes exstyle) & 0x8)) -ne 0 ] || problems+=" not topmost"
    [ "$(value eyes owner_title)" = "Peepkin Dummy Window." ] || problems+=" owner '$(value eyes owner_title)'"
    [ "$(value eyes owner_visible)" = 0 ] || problems+=" the owner is visible"
    [ $((0x$(value eyes owner_exstyle) & 0x80)) -ne 0 ] || problems+=" the owner is no tool window"
    [ "$(value eyes taskbar_buttons)" = 0 ] || problems+=" $(value eyes taskbar_buttons) taskbar button(s)"
    if [ -z "$problems" ]; then pass window; else fail window "$problems"; fi
fi

# A second copy raises the first one's eyes and ends with 0. Another program's
# window has the foreground first (and shows that ordinary windows get a button).
probe control control-window &
control_pid=$!
wait_until 15 test -s "$work/out/control"
wait_until 10 grep -q '^control_foreground=' "$work/out/control"
start_copy
if ! wait_until 20 copy_ended "$last_copy"; then
    fail second-copy "the second copy is still running"
else
    probe fg foreground
    problems=
    [ "$(copy_status "$last_copy")" = 0 ] || problems+=" ended with $(copy_status "$last_copy")"
    [ "$(value control control_foreground)" = 1 ] || problems+=" the other window never had the foreground"
    [ "$(value control control_button)" = 1 ] || problems+=" an ordinary window got no taskbar button either"
    [ "$(value fg foreground_is_eyes)" = 1 ] || problems+=" foreground is '$(value fg foreground_title)'"
    copy_ended "$first" && problems+=" the first copy ended"
    if [ -z "$problems" ]; then pass second-copy; else fail second-copy "$problems"; fi
fi
probe close close-control
wait "$control_pid" 2>/dev/null

# Every text of every dialog template fits its control in the font the system
# gives that dialog.
probe dialogs dialog-texts "$(winpath "$app/peepkin.exe")"
if [ "$(value dialogs misfits)" = 0 ]; then
    pass dialog-texts
else
    fail dialog-texts "$(values dialogs text | grep '|cut$' | tr '\n' ' ')"
fi
values dialogs text | sed 's/^/     /'

# The menu in both languages: its rows as the system holds them against menu 141,
# and a picture of it with the Appearance sub-menu open against the reference;
# the Japanese one shows glyphs. Shift+C gives the Japanese menu on an English
# system, as the user gets it.
for lang in en ja; do
    problems=
    if [ $lang = ja ]; then
        probe shiftc shift-c
        want=$(sim_menu_rows 0x0409 "key down shift" "key down c" "key up c" "key up shift")
    else
        want=$(sim_menu_rows 0x0409)
    fi
    rm -f "$work/out/menu-rows.txt"
    probe menu-$lang menu-picture "$(winpath "$work/out/menu-$lang.ppm")"
    [ "$(value menu-$lang menu_open)" = 1 ] || problems+=" no menu opened"
    if ! diff -u <(echo "$want") <(tr -d '\r' <"$work/out/menu-rows.txt" 2>/dev/null) >"$work/out/menu-$lang.diff"; then
        problems+=" rows differ from menu 141: $(grep '^[-+][^-+]' "$work/out/menu-$lang.diff" | tr '\n' ' ')"
    fi
    picture_matches menu-$lang || problems+=" the picture differs from reference/menu-$lang.png"
    "$pictures" glyphs "$work/out/menu-$lang.ppm" 2>"$work/out/menu-$lang.glyphs" ||
        problems+=" boxes instead of glyphs: $(head -3 "$work/out/menu-$lang.glyphs" | tr '\n' ' ')"
    if [ -z "$problems" ]; then pass menu-$lang; else fail menu-$lang "$problems"; fi
done
probe shiftc2 shift-c  # back to English for the cases below

# A look chosen from the menu is saved at once (Appearance > Salmon Pink).
probe menu menu down down right down down return
if [ "$(value menu menu_open)" != 1 ]; then
    fail look-saved "no menu opened at a right-click"
elif ! wait_until 5 ini_read APPEARANCE=2 GOACTIVE=1 >/dev/null; then
    fail look-saved "$(ini_read APPEARANCE=2 GOACTIVE=1)"
else
    pass look-saved
fi

# Show Task List: Wine has no taskman.exe, and no task list of the program's own
# stands beside this copy, so the one message box says so.
probe tasklist-menu menu down return &
menu_pid=$!
probe boxpicture window-picture "#32770" peepkin "$(winpath "$work/out/message-box.ppm")"
probe boxes message-boxes 10000
wait "$menu_pid" 2>/dev/null
problems=
[ "$(value boxes boxes)" = 1 ] || problems+=" $(value boxes boxes) message boxes"
[ "$(value boxes box_caption)" = peepkin ] || problems+=" caption '$(value boxes box_caption)'"
[ "$(value boxes box_text)" = "Can't \"Taskman.exe\" execute" ] || problems+=" text '$(value boxes box_text)'"
[ "$(value boxes boxes_after)" = 0 ] || problems+=" another box after the first"
picture_matches message-box || problems+=" the picture differs from reference/message-box.png"
if [ -z "$problems" ]; then pass task-list; else fail task-list "$problems"; fi

# The program's own task list beside it, as the installer and the zip put it:
# Show Task List starts it (a window of the system's task list class), the next
# one places it next to the cursor and brings it to the front. It lists the
# windows a taskbar shows: the probe's ordinary window, not the eyes, not itself.
# show_task_list NAME: Show Task List from the menu until a task list is up
# (Wine can lose the menu's keys right after another window had the mouse);
# what the probe found of it in out/NAME.
show_task_list() {
    local i
    for i in 1 2 3; do
        probe "$1-menu" menu down return
        probe "$1" tasklist 3000 && return 0
    done
    return 1
}
# placed_by_rule NAME: the list in out/NAME lies where the cursor there puts it
# (300x200, centred below the cursor, on the 1024x768 desktop).
placed_by_rule() {
    local cx cy x y
    read -r cx cy <<<"$(value "$1" cursor)"
    [ -n "$cy" ] || return 1
    x=$((cx - 150))
    [ $x -lt 0 ] && x=2
    [ $((x + 300)) -gt 1024 ] && x=$((1024 - 302))
    if [ $((cy + 210)) -gt $((768 - 30)) ]; then y=$((cy - 230)); else y=$((cy + 10)); fi
    want_rect="$x $y $((x + 300)) $((y + 200))"
    [ "$(value "$1" tasklist_rect)" = "$want_rect" ]
}
cp "$win_build/peepkin-tasklist.exe" "$app/"
probe control control-window &
control_pid=$!
wait_until 15 grep -qs '^caption_metrics=' "$work/out/control"
problems=
if ! show_task_list tl; then
    problems+=" no task list window"
else
    [ "$(value tl tasklist_exe)" = "$(winpath "$app/peepkin-tasklist.exe")" ] ||
        problems+=" the task list is $(value tl tasklist_exe)"
    [ "$(value tl tasklist_title)" = "Task List" ] || problems+=" title '$(value tl tasklist_title)'"
    for attempt in 1 2 3; do
        show_task_list tl2 && placed_by_rule tl2 && break
    done
    placed_by_rule tl2 ||
        problems+=" at $(value tl2 tasklist_rect) with the cursor at $(value tl2 cursor), not at $want_rect"
    [ "$(value tl2 tasklist_foreground)" = 1 ] || problems+=" not in front"
    rows=$(values tl2 row | tr '\n' '|')
    case "|$rows" in *"|probe control|"*) ;; *) problems+=" rows '$rows' without the probe's window" ;; esac
    case "|$rows" in *"|Peepkin for Win95!|"* | *"|Task List|"*) problems+=" rows '$rows' list the eyes or itself" ;; esac
    [ -n "$(value tl2 chosen)" ] || problems+=" no row chosen"
    [ "$(values tl2 button | tr '\n' '|')" = "Switch To 1|End Task 1|Cancel 1|" ] ||
        problems+=" buttons $(values tl2 button | tr '\n' '|')"
    probe tlpicture window-picture MSTaskSwWClass "" "$(winpath "$work/out/tasklist.ppm")"
    picture_matches tasklist || problems+=" the picture differs from reference/tasklist.png"
fi
if [ -z "$problems" ]; then pass own-task-list; else fail own-task-list "$problems"; fi
if [ -n "${PEEPKIN_E2E_SCREENSHOTS:-}" ]; then
    cp "$work/out/tasklist.ppm" "$PEEPKIN_E2E_SCREENSHOTS/" 2>/dev/null
    command -v xwd >/dev/null && xwd -root -silent >"$PEEPKIN_E2E_SCREENSHOTS/tasklist.xwd"
fi

# Switch To brings the chosen window to the front and ends the list.
probe tl-switch tasklist-button "Switch To" "probe control" MSTaskSwWClass
probe fg-switched foreground
problems=
[ "$(value tl-switch row_chosen)" = 1 ] || problems+=" the row could not be chosen"
[ "$(value tl-switch effect)" = 1 ] || problems+=" the list stays"
[ "$(value fg-switched foreground_title)" = "probe control" ] ||
    problems+=" the foreground is '$(value fg-switched foreground_title)'"
if [ -z "$problems" ]; then pass task-list-switch-to; else fail task-list-switch-to "$problems"; fi

# End Task asks the chosen window to close; the list stays and drops its row.
# Cancel then ends the list.
problems=
if ! show_task_list tl3; then
    problems+=" no task list window"
else
    probe tl-end tasklist-button "End Task" "probe control" ProbeControl
    [ "$(value tl-end effect)" = 1 ] || problems+=" the chosen window did not close"
    probe tl4 tasklist 3000
    [ "$(value tl4 tasklist)" = 1 ] || problems+=" the list went with it"
    values tl4 row | grep -qx 'probe control' && problems+=" its row stays: $(values tl4 row | tr '\n' '|')"
fi
if [ -z "$problems" ]; then pass task-list-end-task; else fail task-list-end-task "$problems"; fi
kill "$control_pid" 2>/dev/null
wait "$control_pid" 2>/dev/null
probe tl-cancel tasklist-button Cancel "" MSTaskSwWClass
if [ "$(value tl-cancel effect)" = 1 ]; then pass task-list-cancel; else fail task-list-cancel "the list stays"; fi

# Where the system has a task list program, that one is started, not the
# program's own: a taskman.exe in Windows' folder (the probe, which then makes a
# window of the task list class).
taskman=$WINEPREFIX/drive_c/windows/taskman.exe
cp "$work/probe.exe" "$taskman"
if ! show_task_list tl-system; then
    fail system-task-list "nothing started"
elif [ "$(value tl-system tasklist_exe)" != 'C:\windows\taskman.exe' ]; then
    fail system-task-list "the task list is $(value tl-system tasklist_exe)"
else
    pass system-task-list
fi
probe tl-system-close close-class MSTaskSwWClass
probe tl-system-gone gone MSTaskSwWClass 5000
rm -f "$taskman"

# The About box comes from its template, opens under the eyes with its two texts,
# and one click in it closes it (once: the eyes stay).
probe about-menu menu up up return
probe aboutpicture window-picture "#32770" "About Peepkin 1.2 ..." "$(winpath "$work/out/about.ppm")"
probe about about
problems=
[ "$(value about about)" = 1 ] || problems+=" no About box"
[ "$(values about about_text | tr '\n' '|')" = "Peepkin 1.2: eyes that follow you.|Copyright (C) the Peepkin developers.|" ] ||
    problems+=" texts '$(values about about_text | tr '\n' '|')'"
[ "$(value about about_below_eyes)" = 1 ] || problems+=" not right under the eyes"
[ "$(value about eyes_enabled_meanwhile)" = 0 ] || problems+=" the eyes took input meanwhile"
[ "$(value about about_closed)" = 1 ] || problems+=" a click did not close it"
[ "$(value about eyes_foreground)" = 1 ] || problems+=" the eyes did not get the foreground back"
copy_ended "$first" && problems+=" the eyes ended with the box"
picture_matches about || problems+=" the picture differs from reference/about.png"
if [ -z "$problems" ]; then pass about; else fail about "$problems"; fi

# A double-click glides the cursor onto the Start button and opens its menu.
probe dbl double-click
problems=
# The glide ends exactly on the centre (the simulated desktop proves the
# positions); Wine's own cursor bookkeeping has been seen a pixel off under load.
read -r cx cy <<<"$(value dbl cursor)"
read -r bx by <<<"$(value dbl button_centre)"
if [ -z "$cx" ] || [ -z "$bx" ] || [ $(((cx - bx) * (cx - bx) > 1 || (cy - by) * (cy - by) > 1)) = 1 ]; then
    problems+=" cursor at $(value dbl cursor), button centre $(value dbl button_centre)"
elif [ "$cx $cy" != "$bx $by" ]; then
    echo "     (cursor at $cx $cy, a pixel from the centre $bx $by)"
fi
[ "$(value dbl start_menu)" = 1 ] || problems+=" the Start menu did not open"
if [ -z "$problems" ]; then pass start-button; else fail start-button "$problems"; fi

# The end of the session saves the position with "Wnd".
probe eyes2 eyes 5000
read -r l t _ <<<"$(value eyes2 rect)"
probe endsession end-session
if [ "$(value endsession agreed)" != 1 ]; then
    fail end-session "the hidden window did not agree (owner=$(value endsession owner))"
elif ! out=$(ini_read CALLBY=Wnd "POS=$l $t"); then
    fail end-session "$out"
else
    pass end-session
fi

# Quit from the menu: the copy ends with 0, POS and CALLBY=App are written by the
# system's profile functions and read back the same by the Linux INI engine.
probe quit-menu menu up return
failed_before_quit=$failed
if ! wait_until 15 copy_ended "$first"; then
    fail quit "still running after Quit"
elif [ "$(copy_status "$first")" != 0 ]; then
    fail quit "ended with $(copy_status "$first")"
elif ! out=$(ini_read CALLBY=App "POS=$l $t" APPEARANCE=2 GOACTIVE=1); then
    fail quit "$out"
elif grep -aqx "POS=$l $t" "$ini"; then
    echo "     (POS keeps its line feed)"
elif grep -aqx "POS=$l $t"$'\r' "$ini"; then
    # Windows keeps the value's line feed ("POS=x y\n\r\n"); Wine's profile code
    # loses it when the next key is written, so the line then ends as any other.
    echo "     (POS without its line feed: Wine's profile functions drop it on the next write)"
else
    fail quit "no POS line for $l $t: $(od -c "$ini" | head -5)"
fi
[ "$failed" -eq "$failed_before_quit" ] && pass quit

# Settings written by the Linux INI engine are read by the Windows build, and the
# pixels it shows are those the portable code composes: the open PinkSnow eyes
# looking at the cursor, inside the program's shape, the desktop outside it.
rm -f "$ini"
"$work/ini_agree" write "$ini" APPEARANCE=4 GOACTIVE=0 'POS=300 200\n'
start_copy
third=$last_copy
if ! probe eyes3 eyes 20000; then
    fail linux-settings "no eyes window appeared"
elif [ "$(value eyes3 rect)" != "300 200 335 217" ]; then
    fail linux-settings "the eyes are at $(value eyes3 rect), not at 300 200"
else
    pass linux-settings
fi
probe pixels pixels 500 400 40
if out=$("$work/frame_ref" "$work/out/pixels"); then pass pixels; else fail pixels "$out"; fi
echo "     $out" | head -1
# Quit asks an open task list to close before the eyes end.
show_task_list tl5
probe quit3 menu up return
wait_until 15 copy_ended "$third" || fail cleanup "the last copy did not quit"
probe tl-quit gone MSTaskSwWClass 5000
if [ "$(value tl5 tasklist)" != 1 ]; then fail quit-closes-task-list "no task list opened"
elif [ "$(value tl-quit gone)" != 1 ]; then fail quit-closes-task-list "the list stays after Quit"
else pass quit-closes-task-list; fi

# set_prefix_dpi N: Wine stopped, and the prefix's DPI set to N (Wine reads
# LogPixels from the registry); the next desktop started takes it.
set_prefix_dpi() {
    wineserver -k >/dev/null 2>&1
    wineserver -w
    local key
    for key in 'HKCU\Control Panel\Desktop' 'HKCU\Software\Fonts' 'HKCC\Software\Fonts'; do
        wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    done
}

# --- At 192 dots per inch ---------------------------------------------------------
# The prefix's DPI set to 192 (Wine reads LogPixels from the registry) and the
# desktop started again to take it: the program, aware of each monitor's DPI by
# its manifest, draws itself at scale 2, each pixel a 2x2 block of the screen's,
# and reads the screen halved. POS holds screen pixels: 600 400 is the program's
# (300, 200), shown at (600, 400) again.
set_prefix_dpi 192
wine explorer /desktop=shell,1024x768 >"$work/explorer-192.log" 2>&1 &
probe tray192 tray 30000 && [ "$(value tray192 tray)" = 1 ] || fail dpi-192 "Wine's desktop came back without a taskbar"

# The half of a block: the program's pixel the screen pixel falls in, and back.
units() { echo $(($1 >= 0 ? $1 / 2 : -((1 - $1) / 2))); }
units_up() { echo $((($1 + 1) / 2)); }

rm -f "$ini"
"$work/ini_agree" write "$ini" GOACTIVE=0 'POS=600 400\n'
start_copy
scaled=$last_copy
if ! probe eyes4 eyes 20000; then
    fail dpi-192-window "no eyes window appeared"
else
    problems=
    [ "$(value eyes4 rect)" = "600 400 670 434" ] || problems+=" rect $(value eyes4 rect)"
    [ "$(value eyes4 client)" = "70 34" ] || problems+=" client size $(value eyes4 client)"
    [ "$(value eyes4 dpi_awareness)" = 2 ] || problems+=" DPI awareness $(value eyes4 dpi_awareness), not per monitor"
    if [ -z "$problems" ]; then pass dpi-192-window; else fail dpi-192-window "$problems"; fi
fi
# The shape and the pupils in 2x2 blocks: toward a far point, and inward between
# the eyes from the middle of a block.
for at in "500 300" "617 409"; do
    probe pixels192 pixels $at 40
    if out=$("$work/frame_ref" "$work/out/pixels192"); then
        pass "dpi-192-pixels ($at)"
    else
        fail "dpi-192-pixels ($at)" "$(echo "$out" | head -3 | tr '\n' ' ')"
    fi
    echo "     $out" | head -1
done
probe aboutpicture192 window-picture "#32770" "Peepkin for Win95!" "$(winpath "$work/out/eyes-192.ppm")"

# The glide ends on the centre of the Start button in the program's pixels.
probe dbl192 double-click
read -r bl bt br bb <<<"$(value dbl192 button_rect)"
want=
if [ -n "$bl" ]; then
    ul=$(units "$bl") ut=$(units "$bt") ur=$(units_up "$br") ub=$(units_up "$bb")
    want="$(((ul + (ur - ul) / 2) * 2)) $(((ut + (ub - ut) / 2) * 2))"
fi
problems=
[ -n "$want" ] && [ "$(value dbl192 cursor)" = "$want" ] ||
    problems+=" cursor at $(value dbl192 cursor), the button's centre at this scale $want"
[ "$(value dbl192 start_menu)" = 1 ] || problems+=" the Start menu did not open"
if [ -z "$problems" ]; then pass dpi-192-start-button; else fail dpi-192-start-button "$problems"; fi

probe quit192 menu up return
if ! wait_until 15 copy_ended "$scaled"; then
    fail dpi-192-saved "still running after Quit"
elif ! out=$(ini_read "POS=600 400" CALLBY=App); then
    fail dpi-192-saved "$out"
else
    pass dpi-192-saved
fi

# The perch on another program's window, in the program's pixels: its rectangle
# covered by whole blocks, the caption's metrics rounded up.
rm -f "$ini"
"$work/ini_agree" write "$ini" GOACTIVE=1 'POS=600 400\n'
start_copy
scaled=$last_copy
probe eyes5 eyes 20000
probe control192 control-window &
control_pid=$!
wait_until 15 grep -qs '^caption_metrics=' "$work/out/control192"
read -r cl ct cr cb <<<"$(value control192 control_rect)"
read -r frame caption <<<"$(value control192 caption_metrics)"
problems=
if [ -z "$cl" ] || [ -z "$frame" ]; then
    problems+=" the probe's window did not come up"
else
    ul=$(units "$cl") ut=$(units "$ct") ur=$(units_up "$cr") frame=$(units_up "$frame") caption=$(units_up "$caption")
    px=$(((ul + (ur - ul - 35) / 2) * 2)) py=$(((ut + frame + (caption - 19) / 2) * 2))
    perched() { probe eyes6 eyes 3000 && [ "$(value eyes6 rect)" = "$px $py $((px + 70)) $((py + 34))" ]; }
    wait_until 10 perched || problems+=" the eyes are at $(value eyes6 rect), not at $px $py"
fi
# The eyes measure the frame the compositor says the user sees where it says
# one; under Wine that is the window's rectangle, or none.
echo "     (visible frame $(value control192 visible_frame), window $(value control192 control_rect))"
if [ -z "$problems" ]; then pass dpi-192-perch; else fail dpi-192-perch "$problems"; fi
probe close192 close-control
wait "$control_pid" 2>/dev/null
probe quit192b menu up return
wait_until 15 copy_ended "$scaled" || fail cleanup "the scaled copy did not quit"

# Back to 96 dots per inch for the cases that follow.
set_prefix_dpi 96

# --- Two monitors side by side ------------------------------------------------------
# Without its virtual desktop, on two Xinerama heads (1920x1080 and 1024x768 to
# its right, on one screen that is their bounding box), Wine tells of both
# monitors once it reads Xinerama rather than RandR (which shows one monitor
# there). Its desktop window is then the primary monitor, as on Windows. There
# is no shell taskbar and no task list program outside the virtual desktop.
wineserver -k >/dev/null 2>&1
wineserver -w
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
WORK=$work
# start_two_head_x_desktop and stop_started
. "$root/tests/e2e/x11/desktop.sh"
start_two_head_x_desktop openbox
wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
wineserver -w

probe monitors monitors
if [ "$(values monitors monitor | tr '\n' ,)" = "0 0 1920 1080 primary,1920 0 2944 768," ] &&
    [ "$(value monitors desktop)" = "0 0 1920 1080" ]; then
    pass two-monitors
else
    fail two-monitors "Wine tells of $(values monitors monitor | tr '\n' ,) and a desktop of $(value monitors desktop)"
fi

# start_heads_copy POS: the program with that saved place; its eyes' rectangle in out/heads.
start_heads_copy() {
    rm -f "$ini"
    printf '[PEEPKIN]\r\nGOACTIVE=0\r\nPOS=%s\r\n' "$1" >"$ini"
    start_copy
    probe heads eyes 20000
}
quit_heads_copy() {
    probe heads-quit menu up return
    wait_until 15 copy_ended "$last_copy" || fail cleanup "a copy on two monitors did not quit"
}
eyes_rect_is() { probe heads-now eyes 2000 && [ "$(value heads-now rect)" = "$1" ]; }

start_heads_copy "2400 300"
if [ "$(value heads rect)" = "2400 300 2435 317" ]; then pass heads-saved-place
else fail heads-saved-place "a place on the second monitor gave $(value heads rect)"; fi
# Moved half below the smaller monitor, the eyes creep up onto it.
probe heads-place place 2400 760
if wait_until 10 eyes_rect_is "2400 751 2435 768"; then pass heads-creep
else fail heads-creep "the eyes are at $(value heads-now rect), not at 2400 751"; fi
quit_heads_copy

start_heads_copy "2400 900"
case $(value heads rect) in
    "2400 900 "*) fail heads-strip "a place in the strip no monitor shows was used" ;;
    "") fail heads-strip "no eyes window appeared" ;;
    *) pass heads-strip ;;
esac
quit_heads_copy

# Near the second monitor's left edge the About box starts on that edge.
start_heads_copy "1925 300"
probe heads-about-menu menu up up return
probe heads-about about
about_left=$(value heads-about about_rect | cut -d' ' -f1)
if [ "$about_left" = 1920 ]; then pass heads-about
else fail heads-about "the About box starts at x = ${about_left:-none}, not at the monitor's edge 1920"; fi
quit_heads_copy
wineserver -k >/dev/null 2>&1
stop_started

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
