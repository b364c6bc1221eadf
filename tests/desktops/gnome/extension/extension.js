// SPDX-License-Identifier: Zlib
// The extension of the GNOME window tests, enabled in each test's own shell and nowhere else, as
// GNOME 45 and later load one (an ES module). It puts the shell in unsafe mode, without which the
// shell's Eval and Screenshot D-Bus methods do not answer (gnome-shell 48 has no flag for it),
// hides the overview that the shell starts in, and gives the tests, through Eval, what the shell
// knows of a window and a pointer and a keyboard of the shell's own (virtual devices of its seat,
// as a remote desktop has): all of it in tests.js, which GNOME 43's entry (legacy.js) shares.
import Clutter from 'gi://Clutter';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import './tests.js';

export default class BresenhamLineTests {
    enable() {
        globalThis.bresenhamLineTests = globalThis.bresenhamLineTestsOf({Clutter, GLib, Meta, Main});
    }

    disable() {
        delete globalThis.bresenhamLineTests;
    }
}
