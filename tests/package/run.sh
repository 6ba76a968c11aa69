#!/usr/bin/env bash
# The Debian package, tested as a user gets it: cpack builds it in BUILD_DIR,
# its name and dependencies are checked, lintian judges it, it is unpacked into a
# scratch root, and the unpacked program is started on a private Xvfb until its
# window shows. Installing into a prefix and the uninstall target are tested too.
#   tests/package/run.sh BUILD_DIR
# Needs dpkg-dev (cpack's dependency list), lintian, xvfb, xdotool,
# desktop-file-utils, man-db, imagemagick and librsvg2-bin. Prints "N passed, M
# failed, K skipped"; exits 1 when a check failed, 2 when the package could not be
# made at all.
set -uo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
BUILD=$(cd "$1" && pwd) || exit 2
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/peepkin-package.XXXXXX)
started=()

RECORD=$BUILD/installed-files.txt
cleanup() {
  local pid
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  # The build directory's record of a real install, put back as it was.
  if [ -e "$WORK/record.saved" ]; then mv "$WORK/record.saved" "$RECORD"; else rm -f "$RECORD"; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

passed=0
failed=0
skipped=0
check() {  # check NAME COMMAND...: one result line; status 77 means skipped
  local name=$1 out status
  shift
  out=$("$@" 2>&1)
  status=$?
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok - $name"
  elif [ "$status" -eq 77 ]; then
    skipped=$((skipped + 1))
    echo "skip - $name: $out"
  else
    failed=$((failed + 1))
    echo "FAIL - $name"
    [ -n "$out" ] && echo "$out" | sed 's/^/    /'
  fi
}

wait_until() {  # wait_until SECONDS COMMAND...: poll every 0.1 s
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# --- Building the package --------------------------------------------------------

[ -f "$BUILD/CPackConfig.cmake" ] || { echo "$0: $BUILD has no CPack configuration (no X11 build?)" >&2; exit 2; }
# The project's version, X.Y or X.Y.Z, as a Debian X.Y.Z.
VERSION=$(sed -n 's/^project(peepkin VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
[[ "$VERSION" =~ ^[0-9]+\.[0-9]+$ ]] && VERSION=$VERSION.0
ARCH=$(dpkg --print-architecture)
DEB=$BUILD/peepkin_${VERSION}_${ARCH}.deb
# An install into a prefix first: cpack's own install must not spoil its record
# (checked by the uninstall below).
[ -e "$RECORD" ] && cp -p "$RECORD" "$WORK/record.saved"
PREFIX=$WORK/prefix
# Another program's file in a folder the install shares: the uninstall leaves it.
mkdir -p "$PREFIX/share/doc/other" && echo other >"$PREFIX/share/doc/other/README"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; exit 2; }
rm -f "$BUILD"/peepkin_*.deb
(cd "$BUILD" && cpack -G DEB) >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; echo "$0: cpack failed" >&2; exit 2; }

name_is_versioned() {
  [[ "$VERSION" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "project version '$VERSION' is not X.Y.Z"; return 1; }
  [ -f "$DEB" ] || { echo "expected $DEB; made: $(ls "$BUILD"/*.deb 2>/dev/null)"; return 1; }
  [ "$(dpkg-deb -f "$DEB" Package)" = peepkin ] && [ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] ||
    { dpkg-deb -f "$DEB" Package Version; return 1; }
}
check "cpack makes peepkin_${VERSION}_${ARCH}.deb" name_is_versioned
[ -f "$DEB" ] || { echo "$passed passed, $failed failed, $skipped skipped"; exit 1; }

# Overrides, should a tag ever need one, go in usr/share/lintian/overrides/peepkin
# with a comment line above each saying why; they are listed here on every run.
lintian_clean() {
  command -v lintian >/dev/null || { echo "lintian is not installed (tools/install-deps.sh test)"; return 1; }
  local out status
  out=$(lintian --fail-on error,warning --show-overrides "$DEB" 2>&1)
  status=$?
  out=$(echo "$out" | grep -v '^running with root privileges is not recommended!$')
  [ "$status" -eq 0 ] && ! echo "$out" | grep -q '^[EW]: ' || { echo "$out"; return 1; }
}
check "lintian finds no error and no warning" lintian_clean
overrides=$(dpkg-deb --fsys-tarfile "$DEB" | tar -xO ./usr/share/lintian/overrides/peepkin 2>/dev/null)
if [ -n "$overrides" ]; then
  echo "# lintian tags overridden, each after its reason:"
  echo "$overrides" | sed 's/^/#   /'
else
  echo "# lintian tags overridden: none"
fi

changelog_is_current() {
  local top
  top=$(head -n 1 "$SRC/cmake/debian/changelog")
  [ "$top" = "peepkin ($VERSION) unstable; urgency=medium" ] ||
    { echo "cmake/debian/changelog starts with '$top'; add an entry for $VERSION"; return 1; }
}
check "the changelog's latest entry is version $VERSION" changelog_is_current

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT" || exit 2

# The packages that hold the libraries the packaged binaries link directly.
library_packages() {
  local bin path p
  {
    for bin in "$ROOT"/usr/bin/*; do
      # ldd resolves the whole tree; keep the binary's own NEEDED entries.
      ldd "$bin" | awk -v needed="$(objdump -p "$bin" | awk '$1 == "NEEDED" { print $2 }' | tr '\n' ' ')" \
        'BEGIN { n = split(needed, list, " "); for (i = 1; i <= n; i++) want[list[i]] = 1 }
         $2 == "=>" && ($1 in want) { print $3 }'
    done
    # The libraries the eyes load themselves: the session bus's, in a Wayland
    # session, and the font libraries, with the first text.
    for lib in libdbus-1.so.3 libfontconfig.so.1 libfreetype.so.6; do
      ldconfig -p | awk -v lib="$lib" '$1 == lib && $NF ~ /^\// { print $NF; exit }'
    done
  } | sort -u | while read -r path; do
    # dpkg knows each file by the path its package ships, with or without /usr.
    for p in "$path" "${path#/usr}" "/usr$path"; do
      dpkg -S "$p" 2>/dev/null && break
    done
  done | cut -d: -f1 | sort -u
}

depends_are_libraries_and_font() {
  local want got
  want=$( (library_packages; echo fonts-vlgothic) | sort -u)
  got=$(dpkg-deb -f "$DEB" Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | grep -v '^$' | sort -u)
  [ "$want" = "$got" ] || { diff <(echo "$want") <(echo "$got") | sed 's/^</missing:/; s/^>/extra:/' | grep -v '^[0-9]'; return 1; }
}
check "Depends: the libraries the binaries load and fonts-vlgothic, nothing else" depends_are_libraries_and_font

# Linked, the bus's library and the ones under it would be loaded by every start.
bus_library_not_linked() {
  ! objdump -p "$ROOT/usr/bin/peepkin" | awk '$1 == "NEEDED" { print $2 }' | grep -E '^lib(dbus-1|systemd)\.'
}
check "the eyes link no session bus library (they load it in a Wayland session)" bus_library_not_linked

installable_here() {
  [ "$(id -u)" -eq 0 ] || { echo "not root"; return 77; }
  apt-get install -s -q "$DEB" >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; return 1; }
  grep -q '^Inst peepkin ' "$WORK/apt.log" || { cat "$WORK/apt.log"; return 1; }
}
check "apt-get would install it here (its dependencies resolve)" installable_here

packaged_files() {
  local f
  for f in usr/bin/peepkin usr/bin/peepkin-tasklist usr/share/applications/peepkin.desktop \
    usr/share/man/man1/peepkin.1.gz usr/share/man/man1/peepkin-tasklist.1.gz \
    usr/share/doc/peepkin/copyright usr/share/doc/peepkin/changelog.gz usr/share/metainfo/org.example.peepkin.metainfo.xml \
    usr/share/gnome-shell/extensions/{peepkin,peepkin-legacy}@example.org/{metadata.json,extension.js,helper.js} \
    usr/share/kwin/scripts/peepkin/metadata.json usr/share/kwin/scripts/peepkin/contents/code/main.js; do
    [ -f "$ROOT/$f" ] || { echo "missing /$f"; return 1; }
  done
  [ -x "$ROOT/usr/bin/peepkin" ] && [ -x "$ROOT/usr/bin/peepkin-tasklist" ] || { echo "not executable"; return 1; }
  # Nothing of the tests or the build tools.
  local extra
  extra=$(dpkg-deb -c "$DEB" | awk '{ print $6 }' | grep -Ev '^\./usr/(bin/(peepkin|peepkin-tasklist)|share/(applications|icons|man|metainfo|doc/peepkin|gnome-shell|kwin)(/.*)?|bin|share|share/doc)?/?$')
  [ -z "$extra" ] || { echo "unexpected: $extra"; return 1; }
}
check "the package holds the two programs, the entry, the icons, the pages, the copyright, the metainfo and the compositor helpers" packaged_files

desktop_entry_valid() {
  local entry=$ROOT/usr/share/applications/peepkin.desktop exec icon
  desktop-file-validate "$entry" || return 1
  grep -qx 'Categories=.*Amusement;.*' "$entry" || { echo "not in Amusement"; return 1; }
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$ROOT/usr/bin/$exec" ] || { echo "Exec=$exec is not in /usr/bin"; return 1; }
  icon=$(sed -n 's/^Icon=//p' "$entry")
  ls "$ROOT"/usr/share/icons/hicolor/*/apps/"$icon".png >/dev/null || { echo "no icon $icon"; return 1; }
}
check "desktop-file-validate passes, Exec and Icon are in the package" desktop_entry_valid

# What software centres read: valid AppStream, launched by the packaged entry,
# this version's release, and screenshots that are committed pictures.
metainfo_valid() {
  local info=$ROOT/usr/share/metainfo/org.example.peepkin.metainfo.xml launchable release url shot
  command -v appstreamcli >/dev/null || { echo "appstreamcli is not installed (tools/install-deps.sh test)"; return 1; }
  appstreamcli validate --no-net "$info" || return 1
  launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$info")
  [ -f "$ROOT/usr/share/applications/$launchable" ] || { echo "launchable '$launchable' is not in the package"; return 1; }
  release=$(sed -n 's|.*<release version="\([^"]*\)" date="\([^"]*\)".*|\1 \2|p' "$info" | head -1)
  [ "${release%% *}" = "$VERSION" ] || { echo "the latest release is '$release', not $VERSION"; return 1; }
  url=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$info")
  [ "$(grep -c '<image>' "$info")" -ge 1 ] || { echo "no screenshot"; return 1; }
  for shot in $(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$info"); do
    [ "${shot#"$url"/}" != "$shot" ] && git -C "$SRC" ls-files --error-unmatch "${shot#"$url"/}" >/dev/null 2>&1 ||
      { echo "screenshot $shot is no committed picture under $url"; return 1; }
  done
}
check "appstreamcli validate --no-net passes; its launchable, release and screenshots hold" metainfo_valid

# The sizes a desktop asks for, and the scalable one.
ICON_SIZES="16 22 24 32 48 64 128 256"
icons_sized() {
  local size found
  for size in $ICON_SIZES; do
    file "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/peepkin.png" |
      grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || { echo "no RGBA ${size}x${size} icon"; return 1; }
  done
  [ -f "$ROOT/usr/share/icons/hicolor/scalable/apps/peepkin.svg" ] || { echo "no scalable icon"; return 1; }
  # And no other size.
  found=$(ls "$ROOT/usr/share/icons/hicolor" | sort)
  [ "$found" = "$( (for size in $ICON_SIZES; do echo "${size}x$size"; done; echo scalable) | sort)" ] ||
    { echo "icon folders:" $found; return 1; }
}
check "icons of $ICON_SIZES pixels (RGBA PNG) and a scalable one" icons_sized

# Each picture fills its canvas: at least 80% of its width (the 35-pixel-wide
# eyes at 3x on 128 make 82%; at 1x on 48 they made 73%), centred.
icons_fill() {
  local size box w h x y
  for size in $ICON_SIZES; do
    box=$(convert "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/peepkin.png" -alpha extract -format '%@' info:)
    IFS='x+' read -r w h x y <<<"$box"
    [ $((w * 10)) -ge $((size * 8)) ] || { echo "${size}: the picture is $w of $size pixels wide"; return 1; }
    [ $(((size - w - x) - x)) -ge -1 ] && [ $(((size - w - x) - x)) -le 1 ] &&
      [ $(((size - h - y) - y)) -ge -1 ] && [ $(((size - h - y) - y)) -le 1 ] ||
      { echo "${size}: the picture ${w}x${h} at $x,$y is not centred"; return 1; }
  done
}
check "each icon's picture fills at least 80% of its width, centred" icons_fill

# The scalable icon is the same blocks as the largest one: drawn as wide as that
# one's picture (a square canvas, the picture centred on it), every pixel of the
# eyes matches.
svg_is_the_blocks() {
  local svg=$ROOT/usr/share/icons/hicolor/scalable/apps/peepkin.svg png=$ROOT/usr/share/icons/hicolor/256x256/apps/peepkin.png
  local w h x y differ
  command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (librsvg2-bin)"; return 1; }
  IFS='x+' read -r w h x y <<<"$(convert "$png" -alpha extract -format '%@' info:)"
  rsvg-convert -w "$w" -h "$w" "$svg" -o "$WORK/svg.png" || return 1
  convert "$WORK/svg.png" -crop "${w}x$h+0+$(((w - h) / 2))" +repage "$WORK/svg-eyes.png" &&
    convert "$png" -crop "${w}x$h+$x+$y" +repage "$WORK/png-eyes.png" || return 1
  differ=$(compare -metric AE "$WORK/svg-eyes.png" "$WORK/png-eyes.png" null: 2>&1)
  [ "$differ" = 0 ] || { echo "$differ pixels differ"; return 1; }
}
check "the scalable icon draws the same blocks as the 256-pixel one" svg_is_the_blocks

# The committed icons are what the program itself draws today.
icons_current() {
  [ -x "$BUILD/peepkin-sim" ] || { echo "no peepkin-sim in $BUILD"; return 77; }
  mkdir -p "$WORK/icons/res/icons"
  cp "$SRC"/res/icons/*.xpm "$WORK/icons/res/icons/"
  (cd "$WORK/icons" && "$BUILD/peepkin-sim" "$SRC/res/icons/icons.scn") || return 1
  local f
  for f in "$WORK"/icons/res/icons/*.png "$WORK"/icons/res/icons/*.svg; do
    cmp "$f" "$SRC/res/icons/${f##*/}" || { echo "regenerate with: build/peepkin-sim res/icons/icons.scn"; return 1; }
  done
}
check "res/icons match res/icons/icons.scn" icons_current

man_pages_clean() {
  local page warnings
  for page in peepkin peepkin-tasklist; do
    warnings=$(man --warnings -l "$ROOT/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page: $warnings"; return 1; }
  done
  MANWIDTH=80 man -l "$ROOT/usr/share/man/man1/peepkin.1.gz" 2>/dev/null | grep -q 'peepkin.ini' ||
    { echo "the page does not render"; return 1; }
}
check "man --warnings renders both installed pages without a warning" man_pages_clean

# What the install into a prefix put there, the uninstall target takes away again,
# though cpack installed since.
uninstall_removes_all() {
  [ -x "$PREFIX/bin/peepkin" ] || { echo "the install put no peepkin in $PREFIX/bin"; return 1; }
  cmake --build "$BUILD" --target uninstall >"$WORK/uninstall.log" 2>&1 || { cat "$WORK/uninstall.log"; return 1; }
  local left
  left=$(find "$PREFIX" -mindepth 1 | sort | tr '\n' ' ')
  [ "$left" = "$PREFIX/share $PREFIX/share/doc $PREFIX/share/doc/other $PREFIX/share/doc/other/README " ] ||
    { echo "left behind: $left"; return 1; }
}
check "the uninstall target removes every file and folder the install put in the prefix, and no other" \
  uninstall_removes_all

# --- The installed program ---------------------------------------------------------

PEEPKIN=$ROOT/usr/bin/peepkin
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset SESSION_MANAGER LC_ALL LC_MESSAGES
INI=$XDG_CONFIG_HOME/peepkin/peepkin.ini

no_display() {
  local out status
  out=$(env -u DISPLAY "$PEEPKIN" 2>&1)
  status=$?
  [ "$status" -eq 1 ] && [ "$(echo "$out" | wc -l)" -eq 1 ] && [ -n "$out" ] ||
    { echo "status $status, output: $out"; return 1; }
}
check "without a display it says so in one line and exits 1" no_display

# A private display; Xvfb picks a free number and tells it.
: >"$WORK/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
started+=($!)
wait_until 10 grep -q '[0-9]' "$WORK/display" || { cat "$WORK/xvfb.log"; echo "$0: Xvfb did not start" >&2; exit 2; }
DISPLAY=":$(tr -dc '0-9' <"$WORK/display")"
export DISPLAY

argument_ends_it() {
  local out status
  out=$("$PEEPKIN" --help 2>&1)
  status=$?
  [ "$status" -eq 0 ] && [ -z "$out" ] && [ ! -e "$INI" ] || { echo "status $status, output: $out"; return 1; }
}
check "an argument ends it at once, silently, with 0" argument_ends_it

eyes_window() { xdotool search --name '^Peepkin for Win95!$' 2>/dev/null | head -1; }
has_eyes_window() { [ -n "$(eyes_window)" ]; }
"$PEEPKIN" >"$WORK/peepkin.log" 2>&1 &
EYES_PID=$!
started+=("$EYES_PID")
window_shows() {
  wait_until 10 has_eyes_window || { echo "no window titled 'Peepkin for Win95!'"; cat "$WORK/peepkin.log"; return 1; }
  kill -0 "$EYES_PID" || { echo "peepkin ended"; return 1; }
  local geometry
  geometry=$(xdotool getwindowgeometry "$(eyes_window)")
  echo "$geometry" | grep -q 'Geometry: 35x17' || { echo "$geometry"; return 1; }
}
check "the installed peepkin starts and shows its 35x17 window" window_shows

# The status is collected here: check runs its command in a subshell, which
# cannot wait for this shell's children.
EYES_STATUS=none
if kill -TERM "$EYES_PID" 2>/dev/null && wait_until 10 eval '! kill -0 "$EYES_PID" 2>/dev/null'; then
  wait "$EYES_PID"
  EYES_STATUS=$?
fi
sigterm_saves() {
  [ "$EYES_STATUS" = 0 ] || { echo "exit status after SIGTERM: $EYES_STATUS"; return 1; }
  grep -q '^POS=-\?[0-9]\+ -\?[0-9]\+$' "$INI" && grep -q '^CALLBY=Wnd$' "$INI" ||
    { echo "settings file:"; cat "$INI" 2>&1; return 1; }
}
check "SIGTERM ends it with 0 and saves the position" sigterm_saves

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
