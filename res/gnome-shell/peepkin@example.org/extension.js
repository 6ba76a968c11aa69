// The module shape of the helper. helper.js beside it is the shared
// res/gnome-shell/helper.js, made a module when the build copies it here.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
import * as PointerWatcher from 'resource:///org/gnome/shell/ui/pointerWatcher.js';

import {PeepkinHelper} from './helper.js';

export default class PeepkinExtension extends Extension {
    enable() {
        this._helper =
            new PeepkinHelper({Gio, GLib, Meta, Clutter}, global, PointerWatcher.getPointerWatcher());
        this._helper.enable();
    }

    disable() {
        this._helper?.disable();
        this._helper = null;
    }
}
