// Tells the eyes where the pointer is and which window is active, over the
// session bus, while eyes run. Both extension shapes (the module shape of newer
// shells and the script shape of older ones) build their copy of this file and
// hand it the libraries and the shell's global object, so this file imports
// nothing itself.

var PEEPKIN_BUS_NAME = 'org.example.Peepkin';
var PEEPKIN_OBJECT_PATH = '/org/example/Peepkin';
var PEEPKIN_INTERFACE = 'org.example.Peepkin.Desktop';
var PEEPKIN_HELPER_VERSION = 1;
// One Pointer a tick at most, and the same tick the eyes themselves run at.
var PEEPKIN_TICK_MS = 50;

// What the eyes need to know of a window's type: enough to pass over docks,
// panels and the desktop.
function peepkinWindowKind(Meta, type) {
    const T = Meta.WindowType;
    switch (type) {
        case T.NORMAL: return 'normal';
        case T.DIALOG:
        case T.MODAL_DIALOG: return 'dialog';
        case T.UTILITY:
        case T.TOOLBAR: return 'utility';
        case T.DOCK: return 'dock';
        case T.DESKTOP: return 'desktop';
        case T.MENU:
        case T.DROPDOWN_MENU:
        case T.POPUP_MENU:
        case T.COMBO: return 'menu';
        case T.SPLASHSCREEN: return 'splash';
        case T.NOTIFICATION: return 'notification';
        default: return 'other';
    }
}

// The X window id of an X11 client's own window (not its frame), 0 for a
// Wayland client. The shell's window description starts with it, "0x..."; a
// shell that offers the id itself is asked first.
function peepkinWindowXid(Meta, window) {
    if (window.get_client_type() !== Meta.WindowClientType.X11) return 0;
    if (typeof window.get_xwindow === 'function') {
        const xid = Number(window.get_xwindow());
        if (xid > 0) return xid;
    }
    const match = /^0x([0-9a-fA-F]+)/.exec(window.get_description() || '');
    return match ? parseInt(match[1], 16) >>> 0 : 0;
}

var PeepkinHelper = class {
    // libs: {Gio, GLib, Meta, Clutter}; shell: the shell's global object;
    // pointerWatcher: the shell's own, which stops asking for the pointer
    // while the user is idle.
    constructor(libs, shell, pointerWatcher) {
        this._Gio = libs.Gio;
        this._GLib = libs.GLib;
        this._Meta = libs.Meta;
        this._Clutter = libs.Clutter;
        this._shell = shell;
        this._pointerWatcher = pointerWatcher;
        this._watchId = 0;
        this._owner = null;
        this._signalId = 0;
        this._pointerWatch = null;
        this._tickId = 0;
        this._focusId = 0;
        this._window = null;
        this._windowIds = [];
        this._windowDirty = false;
        this._sentPointer = null;
        this._sentWindow = null;
        this._warned = false;
    }

    enable() {
        const Gio = this._Gio;
        this._watchId = Gio.bus_watch_name(
            Gio.BusType.SESSION, PEEPKIN_BUS_NAME, Gio.BusNameWatcherFlags.NONE,
            (connection, name, owner) => this._eyesAppeared(owner), () => this._eyesVanished());
    }

    disable() {
        if (this._watchId) this._Gio.bus_unwatch_name(this._watchId);
        this._watchId = 0;
        this._eyesVanished();
    }

    // A new owner may follow the old one without a vanish between (the name
    // changed hands): start over for it.
    _eyesAppeared(owner) {
        this._eyesVanished();
        this._owner = owner;
        const bus = this._Gio.DBus.session;
        this._signalId = bus.signal_subscribe(
            owner, PEEPKIN_INTERFACE, null, PEEPKIN_OBJECT_PATH, null, this._Gio.DBusSignalFlags.NONE,
            (c, sender, path, iface, signal, params) => this._onSignal(signal, params));
        this._focusId = this._shell.display.connect('notify::focus-window', () => this._followFocus());
        this._followWindow(this._shell.display.focus_window);
        this._pointerWatch = this._pointerWatcher.addWatch(PEEPKIN_TICK_MS, () => this._changed());
        this._sendAll();
    }

    _eyesVanished() {
        if (this._pointerWatch) this._pointerWatch.remove();
        this._pointerWatch = null;
        this._stopTick();
        if (this._signalId) this._Gio.DBus.session.signal_unsubscribe(this._signalId);
        this._signalId = 0;
        if (this._focusId) this._shell.display.disconnect(this._focusId);
        this._focusId = 0;
        this._unfollowWindow();
        this._owner = null;
        this._sentPointer = null;
        this._sentWindow = null;
    }

    _onSignal(signal, params) {
        if (signal === 'Refresh') {
            this._sendAll();
        } else if (signal === 'WarpPointer') {
            const [x, y] = params.deep_unpack();
            this._warp(x, y);
        } else if (signal === 'Bye') {
            // The name is about to go; stop at once rather than sending into
            // the gap.
            this._eyesVanished();
        }
    }

    // Newer shells reach the input backend through the stage's context and
    // deprecate the default backend.
    _warp(x, y) {
        const context = this._shell.stage && this._shell.stage.context;
        const backend = context && typeof context.get_backend === 'function' ?
            context.get_backend() :
            this._Clutter.get_default_backend();
        backend.get_default_seat().warp_pointer(x, y);
        this._changed();
    }

    _followFocus() {
        const window = this._shell.display.focus_window;
        if (window === this._window) return;
        this._followWindow(window);
        this._changed();
    }

    _followWindow(window) {
        this._unfollowWindow();
        this._window = window;
        if (window) {
            const dirty = () => {
                this._windowDirty = true;
                this._changed();
            };
            this._windowIds =
                ['position-changed', 'size-changed', 'notify::title'].map(s => window.connect(s, dirty));
            // A window that goes away takes its handlers with it; forget it
            // before the shell hands out the next focus.
            this._windowIds.push(window.connect('unmanaged', () => {
                this._unfollowWindow();
                dirty();
            }));
        }
        this._windowDirty = true;
    }

    _unfollowWindow() {
        if (this._window) {
            for (const id of this._windowIds) this._window.disconnect(id);
        }
        this._window = null;
        this._windowIds = [];
    }

    _sendAll() {
        if (!this._owner) return;
        this._send('Hello', '(sub)', ['gnome-shell', PEEPKIN_HELPER_VERSION, true]);
        this._sentPointer = null;
        this._sentWindow = null;
        this._windowDirty = true;
        this._flush();
    }

    // Something changed: the first change is sent at once, and a tick starts;
    // what changes while it runs waits for it, so a moving pointer or a
    // dragged window costs one call of each a tick. The tick stops after one
    // with nothing to send, so a still desktop costs nothing.
    _changed() {
        if (!this._owner || this._tickId) return;
        this._flushGuarded();
        this._tickId = this._GLib.timeout_add(this._GLib.PRIORITY_DEFAULT, PEEPKIN_TICK_MS, () => {
            if (this._flushGuarded()) return this._GLib.SOURCE_CONTINUE;
            this._tickId = 0;
            return this._GLib.SOURCE_REMOVE;
        });
    }

    _stopTick() {
        if (this._tickId) this._GLib.source_remove(this._tickId);
        this._tickId = 0;
    }

    // A throw would end the timeout, or the shell's own pointer watcher, with
    // it; the next tick may well succeed (a window gone between its signal
    // and the tick). Counts as a send so that the tick goes on.
    _flushGuarded() {
        try {
            return this._flush();
        } catch (e) {
            if (!this._warned) console.warn(`peepkin: ${e}`);
            this._warned = true;
            return true;
        }
    }

    // Sends what changed since it was last sent; says whether it sent.
    _flush() {
        if (!this._owner) return false;
        let sent = false;
        const [x, y] = this._shell.get_pointer();
        if (!this._sentPointer || this._sentPointer[0] !== x || this._sentPointer[1] !== y) {
            this._sentPointer = [x, y];
            this._send('Pointer', '(ii)', [x, y]);
            sent = true;
        }
        if (this._windowDirty) {
            this._windowDirty = false;
            const w = this._describeWindow();
            const s = this._sentWindow;
            if (!s || w.some((v, i) => v !== s[i])) {
                this._sentWindow = w;
                this._send('ActiveWindow', '(iiiiuss)', w);
                sent = true;
            }
        }
        return sent;
    }

    _describeWindow() {
        const window = this._window;
        if (!window) return [0, 0, 0, 0, 0, '', ''];
        const r = window.get_frame_rect();
        const Meta = this._Meta;
        return [
            r.x, r.y, r.width, r.height, peepkinWindowXid(Meta, window), window.get_title() || '',
            peepkinWindowKind(Meta, window.get_window_type())
        ];
    }

    // Sent without waiting for a reply: the eyes answer nothing, and a call
    // in flight must not outlive the helper.
    _send(method, signature, values) {
        const Gio = this._Gio;
        const message =
            Gio.DBusMessage.new_method_call(this._owner, PEEPKIN_OBJECT_PATH, PEEPKIN_INTERFACE, method);
        message.set_body(new this._GLib.Variant(signature, values));
        message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED);
        try {
            Gio.DBus.session.send_message(message, Gio.DBusSendMessageFlags.NONE);
        } catch (e) {
            // The bus went away under us; the name watch tells the rest.
        }
    }
};
