// Tells the eyes where the pointer is and which window is active, over the
// session bus. The eyes load this script when they start and unload it when
// they stop, so it runs only while they do. A script can only call out: the
// eyes' Refresh and WarpPointer signals never reach it, so its Hello says it
// cannot warp, and Refresh is what loading it does anyway.
//
// Plasma 6 names the active window activeWindow and its change windowActivated;
// 5.27 calls them activeClient and clientActivated. Whichever the workspace
// has is used.

var SERVICE = 'org.example.Peepkin';
var PATH = '/org/example/Peepkin';
var INTERFACE = 'org.example.Peepkin.Desktop';
var VERSION = 1;
// One Pointer a tick at most, and the same tick the eyes themselves run at.
var TICK_MS = 50;

var plasma6 = 'activeWindow' in workspace;
var activatedSignal = plasma6 ? workspace.windowActivated : workspace.clientActivated;

function activeWindow() { return plasma6 ? workspace.activeWindow : workspace.activeClient; }

// callDBus is the engine's own function bound to its object, called by name
// (through apply it loses the object it belongs to).
function send(method, a) {
    if (a.length === 2)
        callDBus(SERVICE, PATH, INTERFACE, method, a[0], a[1]);
    else if (a.length === 3)
        callDBus(SERVICE, PATH, INTERFACE, method, a[0], a[1], a[2]);
    else
        callDBus(SERVICE, PATH, INTERFACE, method, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
}

// What the eyes need to know of a window's type: enough to pass over docks,
// panels and the desktop.
function windowKind(w) {
    if (w.normalWindow) return 'normal';
    if (w.dialog) return 'dialog';
    if (w.utility || w.toolbar) return 'utility';
    if (w.dock) return 'dock';
    if (w.desktopWindow) return 'desktop';
    if (w.menu || w.dropdownMenu || w.popupMenu || w.comboBox) return 'menu';
    if (w.splash) return 'splash';
    if (w.notification || w.criticalNotification) return 'notification';
    return 'other';
}

// The X window id of an X11 client's own window, 0 for a Wayland one: KWin
// gives windowId to X11 windows only. callDBus sends a number above the
// int32 range as a double, which the eyes would refuse with the whole call;
// X ids stay far below it.
function windowXid(w) {
    if (w.wayland === true || w.windowId === undefined) return 0;
    var xid = Number(w.windowId);
    return xid > 0 && xid <= 0x7fffffff ? xid : 0;
}

function describe(w) {
    if (!w) return [0, 0, 0, 0, 0, '', ''];
    var g = w.frameGeometry;
    return [
        Math.round(g.x), Math.round(g.y), Math.round(g.width), Math.round(g.height), windowXid(w),
        String(w.caption || ''), windowKind(w)
    ];
}

function same(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i)
        if (a[i] !== b[i]) return false;
    return true;
}

var sentPointer = null;
var sentWindow = null;
var followed = null;
var pending = false;

// Sends what changed since the last send. Changes that arrive while the timer
// runs wait for it, so that a moving pointer or a dragged window costs at most
// one call a tick; with a cursor signal the timer stops once nothing changes.
function flush() {
    var p = workspace.cursorPos;
    var pointer = [Math.round(p.x), Math.round(p.y)];
    var changed = false;
    if (!same(pointer, sentPointer)) {
        sentPointer = pointer;
        send('Pointer', pointer);
        changed = true;
    }
    var window = describe(followed);
    if (!same(window, sentWindow)) {
        sentWindow = window;
        send('ActiveWindow', window);
        changed = true;
    }
    return changed;
}

var timer = new QTimer();
timer.interval = TICK_MS;
var polling = !('cursorPosChanged' in workspace);
timer.singleShot = !polling;
timer.timeout.connect(function() {
    var sent = flush();
    if (polling) return;
    if (sent)
        timer.start();
    else
        pending = false;
});

function changed() {
    if (polling) return;
    if (!pending) {
        pending = true;
        flush();
        timer.start();
    }
}

function geometrySignal(w) { return w.frameGeometryChanged || w.geometryChanged; }

function follow(w) {
    if (followed) {
        var old = geometrySignal(followed);
        if (old) old.disconnect(changed);
        if (followed.captionChanged) followed.captionChanged.disconnect(changed);
    }
    followed = w || null;
    if (followed) {
        var signal = geometrySignal(followed);
        if (signal) signal.connect(changed);
        if (followed.captionChanged) followed.captionChanged.connect(changed);
    }
    changed();
}

send('Hello', ['kwin', VERSION, false]);
activatedSignal.connect(follow);
if (!polling) workspace.cursorPosChanged.connect(changed);
follow(activeWindow());
if (polling) {
    flush();
    timer.start();
}
