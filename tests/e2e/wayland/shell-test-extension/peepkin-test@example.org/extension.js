// Test sessions only. Unsafe mode opens org.gnome.Shell.Eval and the screenshot
// methods to any client of the session bus, which the suite needs to read
// where a native window is and what the screen shows. The shell starts in the
// overview, which covers every window: the suite closes it once the startup
// is over, which this marks.
const Main = imports.ui.main;

let startupId = 0;

function init() {}

function enable() {
    global.context.unsafe_mode = true;
    if (!Main.layoutManager._startingUp) {
        global.peepkinStarted = true;
        return;
    }
    startupId = Main.layoutManager.connect('startup-complete', () => {
        global.peepkinStarted = true;
    });
}

function disable() {
    if (startupId) Main.layoutManager.disconnect(startupId);
    startupId = 0;
}
