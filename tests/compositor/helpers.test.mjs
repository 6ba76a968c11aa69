// The compositor helpers as the build lays them out (PEEPKIN_HELPERS: its
// share/ folder), run against small stand-ins for the shell's and KWin's
// objects: what each sends on the bus, when, and what it leaves behind.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';
import {pathToFileURL} from 'node:url';
import vm from 'node:vm';

const share = process.env.PEEPKIN_HELPERS;
assert.ok(share, 'PEEPKIN_HELPERS names the build\'s share folder');
const extensions = path.join(share, 'gnome-shell/extensions');
const kwinScript = path.join(share, 'kwin/scripts/peepkin/contents/code/main.js');

// --- Stand-ins for GLib, Gio, Meta and the shell ---------------------------

// Anything with connect/disconnect; counts what is still connected.
class Signals {
    constructor() {
        this._handlers = new Map();
        this._next = 1;
    }
    connect(name, fn) {
        const id = this._next++;
        this._handlers.set(id, {name, fn});
        return id;
    }
    disconnect(id) { assert.ok(this._handlers.delete(id), `disconnect of a handler not connected (${id})`); }
    emit(name, ...args) {
        for (const h of [...this._handlers.values()])
            if (h.name === name) h.fn(this, ...args);
    }
    get connected() { return this._handlers.size; }
}

const WindowType = {
    NORMAL: 0,
    DESKTOP: 1,
    DOCK: 2,
    DIALOG: 3,
    MODAL_DIALOG: 4,
    TOOLBAR: 5,
    MENU: 6,
    UTILITY: 7,
    SPLASHSCREEN: 8,
    DROPDOWN_MENU: 9,
    POPUP_MENU: 10,
    TOOLTIP: 11,
    NOTIFICATION: 12,
    COMBO: 13,
    DND: 14,
    OVERRIDE_OTHER: 15,
};
const Meta = {
    WindowType,
    WindowClientType: {WAYLAND: 0, X11: 1}
};

class FakeWindow extends Signals {
    constructor({
        x = 10,
        y = 20,
        width = 300,
        height = 200,
        title = 'Files',
        type = WindowType.NORMAL,
        x11 = false,
        description = x11 ? '0x400001' : 'W5'
    } = {}) {
        super();
        Object.assign(this, {rect: {x, y, width, height}, title, type, x11, description});
    }
    get_frame_rect() { return {...this.rect}; }
    get_title() { return this.title; }
    get_window_type() { return this.type; }
    get_client_type() { return this.x11 ? Meta.WindowClientType.X11 : Meta.WindowClientType.WAYLAND; }
    get_description() { return this.description; }
    moveTo(x, y) {
        Object.assign(this.rect, {x, y});
        this.emit('position-changed');
    }
}

// One session: the bus, the clock of the shell's main loop and the desktop.
function gnomeSession() {
    const s = {
        sent: [],
        sources: new Map(),
        nextSource: 1,
        watches: new Map(),
        subscriptions: new Map(),
        warps: [],
        pointer: [5, 6],
    };
    s.GLib = {
        PRIORITY_DEFAULT: 0,
        SOURCE_CONTINUE: true,
        SOURCE_REMOVE: false,
        timeout_add(priority, ms, fn) {
            const id = s.nextSource++;
            s.sources.set(id, {ms, fn});
            return id;
        },
        source_remove(id) { assert.ok(s.sources.delete(id), `source_remove of a source not there (${id})`); },
        Variant: class {
            constructor(signature, values) {
                this.signature = signature;
                this.values = values;
            } deep_unpack() { return this.values; }
        },
    };
    s.Gio = {
        BusType: {SESSION: 2},
        BusNameWatcherFlags: {NONE: 0},
        DBusSignalFlags: {NONE: 0},
        DBusSendMessageFlags: {NONE: 0},
        DBusMessageFlags: {NO_REPLY_EXPECTED: 1},
        bus_watch_name(type, name, flags, appeared, vanished) {
            const id = s.nextSource++;
            s.watches.set(id, {name, appeared, vanished});
            return id;
        },
        bus_unwatch_name(id) { assert.ok(s.watches.delete(id)); },
        DBusMessage: {
            new_method_call(dest, objectPath, iface, method) {
                return {
                    dest,
                    objectPath,
                    iface,
                    method,
                    flags: 0,
                    set_body(v) { this.body = v; },
                    set_flags(f) { this.flags = f; },
                };
            },
        },
        DBus: {
            session: {
                signal_subscribe(sender, iface, member, objectPath, arg0, flags, fn) {
                    const id = s.nextSource++;
                    s.subscriptions.set(id, {sender, iface, objectPath, fn});
                    return id;
                },
                signal_unsubscribe(id) { assert.ok(s.subscriptions.delete(id)); },
                send_message(m) {
                    assert.equal(
                        m.flags, s.Gio.DBusMessageFlags.NO_REPLY_EXPECTED, `${m.method} waits for no reply`);
                    s.sent.push({
                        dest: m.dest,
                        path: m.objectPath,
                        iface: m.iface,
                        method: m.method,
                        signature: m.body.signature,
                        args: m.body.values
                    });
                },
            },
        },
    };
    const seat = {warp_pointer: (x, y) => s.warps.push([x, y])};
    s.Clutter = {get_default_backend: () => ({get_default_seat: () => seat})};
    s.display = new Signals();
    s.display.focus_window = null;
    s.shell = {display: s.display, get_pointer: () => [...s.pointer, 0]};
    // The shell's pointer watcher: it calls its watches when the pointer has
    // moved, as often as the shortest interval any of them asked for.
    s.pointerWatches = new Set();
    s.pointerWatcher = {
        addWatch(interval, callback) {
            const watch = {interval, callback, remove: () => assert.ok(s.pointerWatches.delete(watch))};
            s.pointerWatches.add(watch);
            return watch;
        },
    };
    s.move = (x, y) => {
        s.pointer = [x, y];
        for (const w of [...s.pointerWatches]) w.callback(x, y);
    };

    s.focus = w => {
        s.display.focus_window = w;
        s.display.emit('notify::focus-window');
    };
    s.appear = (owner = ':1.42') => {
        for (const w of s.watches.values()) w.appeared(null, w.name, owner);
    };
    s.vanish = () => {
        for (const w of s.watches.values()) w.vanished(null, w.name);
    };
    // One turn of the main loop's timeouts. A callback that throws ends its
    // timeout, as one in the shell does.
    s.tick = () => {
        for (const [id, src] of [...s.sources]) {
            let again = false;
            try {
                again = src.fn();
            } catch (e) {
                again = false;
            }
            if (!again) s.sources.delete(id);
        }
    };
    // Ticks until no timeout is left (what was sent stays to be taken).
    s.settle = () => {
        for (let i = 0; i < 10 && s.sources.size; ++i) s.tick();
        assert.equal(s.sources.size, 0, 'the tick stops once nothing changes');
    };
    s.signal = (name, values = []) => {
        for (const sub of [...s.subscriptions.values()])
            sub.fn(null, sub.sender, sub.objectPath, sub.iface, name, new s.GLib.Variant('()', values));
    };
    s.take = () => s.sent.splice(0).map(m => [m.method, ...m.args]);
    // What the helper still holds on the shell and the bus.
    s.left = () =>
        s.sources.size + s.watches.size + s.subscriptions.size + s.display.connected + s.pointerWatches.size;
    return s;
}

// The shared logic as each shape carries it: the script shape's copy as a
// script, the module shape's as a module.
function legacyHelper() {
    const file = path.join(extensions, 'peepkin-legacy@example.org/helper.js');
    const context = vm.createContext({});
    vm.runInContext(fs.readFileSync(file, 'utf8'), context, {filename: file});
    return context;
}
const moduleHelper = await import(pathToFileURL(path.join(extensions, 'peepkin@example.org/helper.js')).href);
const shapes = [['script shape', legacyHelper().PeepkinHelper], ['module shape', moduleHelper.PeepkinHelper]];

function startHelper(PeepkinHelper, s) {
    const helper =
        new PeepkinHelper({Gio: s.Gio, GLib: s.GLib, Meta, Clutter: s.Clutter}, s.shell, s.pointerWatcher);
    helper.enable();
    return helper;
}

for (const [shape, PeepkinHelper] of shapes) {
    test(`GNOME helper (${shape}): silent until eyes own the name, then Hello first`, () => {
        const s = gnomeSession();
        const files = new FakeWindow({x11: true});
        s.display.focus_window = files;
        const helper = startHelper(PeepkinHelper, s);
        s.move(50, 60);
        files.moveTo(10, 20);
        assert.deepEqual(s.take(), []);
        assert.equal(s.sources.size + s.pointerWatches.size, 0, 'nothing runs while no eyes do');

        s.appear(':1.42');
        const sent = s.sent.slice();
        assert.deepEqual(s.take(), [
            ['Hello', 'gnome-shell', 1, true],
            ['Pointer', 50, 60],
            ['ActiveWindow', 10, 20, 300, 200, 0x400001, 'Files', 'normal'],
        ]);
        assert.deepEqual(sent.map(m => m.signature), ['(sub)', '(ii)', '(iiiiuss)']);
        for (const m of sent) {
            assert.equal(m.dest, ':1.42', 'sent to the eyes that own the name');
            assert.equal(m.path, '/org/example/Peepkin');
            assert.equal(m.iface, 'org.example.Peepkin.Desktop');
        }
        assert.deepEqual([...s.pointerWatches].map(w => w.interval), [50]);
        assert.equal(s.sources.size, 0, 'no tick while nothing changes');
        helper.disable();
    });

    test(`GNOME helper (${shape}): one Pointer a tick, only on a change`, () => {
        const s = gnomeSession();
        const helper = startHelper(PeepkinHelper, s);
        s.appear();
        s.take();
        s.move(7, 8);
        assert.deepEqual(s.take(), [['Pointer', 7, 8]], 'the first move is sent at once');
        // The watcher calls as often as its most eager watch asked for.
        s.move(9, 10);
        s.move(11, 12);
        assert.deepEqual(s.take(), [], 'later moves wait for the tick');
        assert.equal([...s.sources.values()][0].ms, 50);
        s.tick();
        assert.deepEqual(s.take(), [['Pointer', 11, 12]]);
        s.settle();
        assert.deepEqual(s.take(), [], 'a still pointer sends nothing');
        helper.disable();
    });

    test(`GNOME helper (${shape}): the focus window followed, and let go`, () => {
        const s = gnomeSession();
        const helper = startHelper(PeepkinHelper, s);
        s.appear();
        assert.deepEqual(s.take().at(-1), ['ActiveWindow', 0, 0, 0, 0, 0, '', ''], 'nothing focused');

        const files = new FakeWindow();
        s.focus(files);
        assert.deepEqual(
            s.take(), [['ActiveWindow', 10, 20, 300, 200, 0, 'Files', 'normal']],
            'a focus change is sent at once');

        files.moveTo(40, 50);
        files.moveTo(41, 51);
        files.title = 'Files - home';
        files.emit('notify::title');
        assert.deepEqual(s.take(), [], 'changes within a tick wait for it');
        s.settle();
        assert.deepEqual(s.take(), [['ActiveWindow', 41, 51, 300, 200, 0, 'Files - home', 'normal']]);

        const dialog = new FakeWindow({type: WindowType.MODAL_DIALOG, title: 'Save'});
        s.focus(dialog);
        s.settle();
        s.take();
        assert.equal(files.connected, 0, 'the window left behind keeps no handler');
        files.moveTo(0, 0);
        s.settle();
        assert.deepEqual(s.take(), []);

        // A window that goes away while focused: its handlers are dropped and
        // nothing is active until the shell focuses another.
        s.display.focus_window = null;
        dialog.emit('unmanaged');
        assert.equal(dialog.connected, 0);
        s.settle();
        assert.deepEqual(s.take(), [['ActiveWindow', 0, 0, 0, 0, 0, '', '']]);
        helper.disable();
    });

    test(`GNOME helper (${shape}): a tick that fails does not end the ticks`, () => {
        const s = gnomeSession();
        const files = new FakeWindow();
        s.display.focus_window = files;
        const helper = startHelper(PeepkinHelper, s);
        s.appear();
        s.move(5, 5);
        s.take();
        // Gone between its signal and the tick.
        files.moveTo(30, 30);
        files.get_frame_rect = () => {
            throw new Error('already disposed');
        };
        const warn = console.warn;
        console.warn = () => {};
        s.tick();
        console.warn = warn;
        s.settle();
        s.move(70, 80);
        s.settle();
        assert.deepEqual(s.take(), [['Pointer', 70, 80]]);
        helper.disable();
    });

    test(`GNOME helper (${shape}): Refresh, WarpPointer and Bye`, () => {
        const s = gnomeSession();
        const helper = startHelper(PeepkinHelper, s);
        s.appear();
        s.take();
        s.signal('Refresh');
        assert.deepEqual(
            s.take().map(m => m[0]), ['Hello', 'Pointer', 'ActiveWindow'], 'Refresh resends all');

        s.signal('WarpPointer', [300, 400]);
        assert.deepEqual(s.warps, [[300, 400]]);

        s.signal('Bye');
        assert.equal(s.left(), 1, 'after Bye only the name watch is left');
        s.move(1, 1);
        assert.deepEqual(s.take(), []);
        helper.disable();
    });

    test(`GNOME helper (${shape}): nothing left behind`, () => {
        const cases = [
            ['the eyes stop', s => s.vanish()],
            ['the extension is disabled while eyes run', () => {}],
            ['the name changes hands', s => s.appear(':1.99')],
        ];
        for (const [name, step] of cases) {
            const s = gnomeSession();
            const files = new FakeWindow();
            s.display.focus_window = files;
            const helper = startHelper(PeepkinHelper, s);
            s.appear();
            s.move(3, 4);  // a tick running
            step(s);
            if (name === 'the name changes hands') {
                assert.equal(s.pointerWatches.size, 1, `${name}: one pointer watch, not two`);
                assert.equal(s.subscriptions.size, 1, name);
                assert.equal(
                    [...s.subscriptions.values()][0].sender, ':1.99', `${name}: the new owner's signals`);
                s.take();
                s.move(1, 2);
                s.settle();
                assert.deepEqual(s.sent.map(m => m.dest), [':1.99'], name);
            }
            helper.disable();
            assert.equal(s.left(), 0, `${name}: handlers, timers, watches or subscriptions left`);
            assert.equal(files.connected, 0, `${name}: window handlers left`);
        }
    });
}

test('GNOME helper: kinds and X window ids', () => {
    const {peepkinWindowKind, peepkinWindowXid} = legacyHelper();
    const kinds = [
        ['NORMAL', 'normal'],
        ['DIALOG', 'dialog'],
        ['MODAL_DIALOG', 'dialog'],
        ['UTILITY', 'utility'],
        ['TOOLBAR', 'utility'],
        ['DOCK', 'dock'],
        ['DESKTOP', 'desktop'],
        ['MENU', 'menu'],
        ['POPUP_MENU', 'menu'],
        ['DROPDOWN_MENU', 'menu'],
        ['COMBO', 'menu'],
        ['SPLASHSCREEN', 'splash'],
        ['NOTIFICATION', 'notification'],
        ['TOOLTIP', 'other'],
        ['DND', 'other'],
        ['OVERRIDE_OTHER', 'other'],
    ];
    for (const [type, kind] of kinds) assert.equal(peepkinWindowKind(Meta, WindowType[type]), kind, type);

    const xids = [
        [{x11: true, description: '0x400001'}, 0x400001],
        [{x11: true, description: '0x1e00007 (Terminal)'}, 0x1e00007],
        [{x11: true, description: 'garbage'}, 0],
        [{x11: false, description: '0x400001'}, 0],
    ];
    for (const [props, xid] of xids)
        assert.equal(peepkinWindowXid(Meta, new FakeWindow(props)), xid, props.description);
    const offered = new FakeWindow({x11: true, description: ''});
    offered.get_xwindow = () => 0x2a00003;
    assert.equal(peepkinWindowXid(Meta, offered), 0x2a00003, 'the id a newer shell offers');
});

// --- KWin: the script run in a stand-in of its engine ----------------------

class KSignal {
    constructor() { this.fns = []; }
    connect(fn) { this.fns.push(fn); }
    disconnect(fn) {
        const i = this.fns.indexOf(fn);
        assert.ok(i >= 0, 'disconnect of a function not connected');
        this.fns.splice(i, 1);
    }
    emit(...args) {
        for (const fn of [...this.fns]) fn(...args);
    }
}

function kwinWindow(
    {x = 10.5, y = 20, width = 300, height = 200, caption = 'Konsole', x11 = false, type = 'normalWindow'} =
        {}) {
    const w = {
        frameGeometry: {x, y, width, height},
        caption,
        frameGeometryChanged: new KSignal(),
        captionChanged: new KSignal(),
        [type]: true,
    };
    if (x11) w.windowId = 0x400001;
    return w;
}

// plasma: 5 or 6 (the names of the active window); cursorSignal: whether the
// workspace says when the cursor moves.
function kwinSession({plasma = 6, cursorSignal = true, active = null} = {}) {
    const s = {sent: [], timers: []};
    const workspace = {cursorPos: {x: 1, y: 2}};
    if (plasma === 6) {
        workspace.activeWindow = active;
        workspace.windowActivated = new KSignal();
    } else {
        workspace.activeClient = active;
        workspace.clientActivated = new KSignal();
    }
    if (cursorSignal) workspace.cursorPosChanged = new KSignal();
    class QTimer {
        constructor() {
            this.interval = 0;
            this.singleShot = false;
            this.active = false;
            this.timeout = new KSignal();
            s.timers.push(this);
        }
        start() { this.active = true; }
        stop() { this.active = false; }
    }
    const context = vm.createContext({
        workspace,
        QTimer,
        callDBus(
            service, objectPath, iface, method,
            ...args) { s.sent.push({service, objectPath, iface, method, args}); },
        print() {},
    });
    vm.runInContext(fs.readFileSync(kwinScript, 'utf8'), context, {filename: kwinScript});
    s.workspace = workspace;
    s.take = () => s.sent.splice(0).map(m => [m.method, ...m.args]);
    s.move = (x, y) => {
        workspace.cursorPos = {x, y};
        if (cursorSignal) workspace.cursorPosChanged.emit();
    };
    s.activate = w => {
        if (plasma === 6) {
            workspace.activeWindow = w;
            workspace.windowActivated.emit(w);
        } else {
            workspace.activeClient = w;
            workspace.clientActivated.emit(w);
        }
    };
    s.fire = () => {
        for (const t of s.timers) {
            if (!t.active) continue;
            if (t.singleShot) t.active = false;
            t.timeout.emit();
        }
    };
    s.timerRunning = () => s.timers.some(t => t.active);
    // Ticks until the timer stops (what was sent stays to be taken).
    s.settle = () => {
        for (let i = 0; i < 10 && s.timerRunning(); ++i) s.fire();
        assert.equal(s.timerRunning(), false, 'the timer stops once nothing changes');
    };
    return s;
}

test('KWin script: Hello first, on both generations of names', () => {
    for (const plasma of [5, 6]) {
        const s = kwinSession({plasma, active: kwinWindow({x11: true})});
        const sent = s.sent.slice();
        assert.deepEqual(
            s.take(),
            [
                ['Hello', 'kwin', 1, false],
                ['Pointer', 1, 2],
                ['ActiveWindow', 11, 20, 300, 200, 0x400001, 'Konsole', 'normal'],
            ],
            `Plasma ${plasma}`);
        s.settle();
        assert.deepEqual(s.take(), []);
        for (const m of sent) {
            assert.equal(m.service, 'org.example.Peepkin');
            assert.equal(m.objectPath, '/org/example/Peepkin');
            assert.equal(m.iface, 'org.example.Peepkin.Desktop');
        }
        const native = kwinWindow({caption: 'Files'});
        s.activate(native);
        assert.deepEqual(
            s.take(), [['ActiveWindow', 11, 20, 300, 200, 0, 'Files', 'normal']], `Plasma ${plasma}`);
        s.activate(null);
        s.fire();
        assert.deepEqual(
            s.take(), [['ActiveWindow', 0, 0, 0, 0, 0, '', '']], `Plasma ${plasma}: nothing active`);
    }
});

test('KWin script: at most one call a tick, and no timer while nothing changes', () => {
    const s = kwinSession();
    s.settle();
    s.take();

    s.move(10, 10);
    assert.deepEqual(s.take(), [['Pointer', 10, 10]], 'the first move is sent at once');
    s.move(11, 11);
    s.move(12, 12);
    assert.deepEqual(s.take(), [], 'later moves wait for the tick');
    assert.equal(s.timers[0].interval, 50);
    s.fire();
    assert.deepEqual(s.take(), [['Pointer', 12, 12]]);
    s.fire();
    assert.deepEqual(s.take(), []);
    assert.equal(s.timerRunning(), false, 'a quiet tick stops the timer');

    s.move(12, 12);
    s.fire();
    assert.deepEqual(s.take(), [], 'a signal without a change sends nothing');
});

test('KWin script: the active window followed, and let go', () => {
    const first = kwinWindow();
    const s = kwinSession({active: first});
    s.settle();
    s.take();
    first.frameGeometry = {x: 100, y: 100, width: 300, height: 200};
    first.frameGeometryChanged.emit();
    first.caption = 'Konsole - ssh';
    first.captionChanged.emit();
    assert.deepEqual(
        s.take(), [['ActiveWindow', 100, 100, 300, 200, 0, 'Konsole', 'normal']],
        'the first change is sent at once');
    s.fire();
    assert.deepEqual(
        s.take(), [['ActiveWindow', 100, 100, 300, 200, 0, 'Konsole - ssh', 'normal']],
        'the caption that came within the tick waits for it');

    const second = kwinWindow({type: 'dock', caption: 'Panel'});
    s.activate(second);
    s.fire();
    s.take();
    assert.equal(
        first.frameGeometryChanged.fns.length + first.captionChanged.fns.length, 0,
        'the window left behind keeps no handler');
    assert.equal(second.frameGeometryChanged.fns.length, 1);
});

test('KWin script: polls when the workspace has no cursor signal', () => {
    const s = kwinSession({cursorSignal: false});
    assert.deepEqual(s.take().map(m => m[0]), ['Hello', 'Pointer', 'ActiveWindow']);
    assert.equal(s.timers[0].singleShot, false);
    assert.equal(s.timerRunning(), true);
    s.fire();
    assert.deepEqual(s.take(), []);
    s.move(3, 4);
    s.move(5, 6);
    s.fire();
    assert.deepEqual(s.take(), [['Pointer', 5, 6]]);
});

test('KWin script: kinds and X window ids', () => {
    const cases = [
        [{type: 'normalWindow'}, 'normal'],
        [{type: 'dialog'}, 'dialog'],
        [{type: 'utility'}, 'utility'],
        [{type: 'toolbar'}, 'utility'],
        [{type: 'dock'}, 'dock'],
        [{type: 'desktopWindow'}, 'desktop'],
        [{type: 'popupMenu'}, 'menu'],
        [{type: 'splash'}, 'splash'],
        [{type: 'notification'}, 'notification'],
        [{type: 'tooltip'}, 'other'],
    ];
    for (const [props, kind] of cases) {
        const s = kwinSession({active: kwinWindow(props)});
        assert.equal(s.take().at(-1)[7], kind, props.type);
    }
    const wayland = kwinWindow();
    wayland.windowId = 0;  // what some versions give a Wayland window
    assert.equal(kwinSession({active: wayland}).take().at(-1)[5], 0);
});
