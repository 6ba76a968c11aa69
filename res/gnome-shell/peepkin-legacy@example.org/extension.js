// The script shape of the helper, for shells that load extensions through
// imports. helper.js beside it is a copy of the shared res/gnome-shell/helper.js.
const {Clutter, Gio, GLib, Meta} = imports.gi;
const Me = imports.misc.extensionUtils.getCurrentExtension();
const {PeepkinHelper} = Me.imports.helper;
const PointerWatcher = imports.ui.pointerWatcher;

let helper = null;

function init() {}

function enable() {
    helper = new PeepkinHelper({Gio, GLib, Meta, Clutter}, global, PointerWatcher.getPointerWatcher());
    helper.enable();
}

function disable() {
    if (helper) helper.disable();
    helper = null;
}
