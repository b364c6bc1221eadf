// SPDX-License-Identifier: Zlib
// The extension of the GNOME window tests as GNOME 43 loads one (a script with imports. and an
// init function), installed there as extension.js: what extension.js does for later shells, from
// the same tests.js.
const {Clutter, GLib, Meta} = imports.gi;
const Main = imports.ui.main;
const Me = imports.misc.extensionUtils.getCurrentExtension();

/* exported init */
function init() {
    Me.imports.tests;  // defines bresenhamLineTestsOf
    return {
        enable() {
            globalThis.bresenhamLineTests =
                globalThis.bresenhamLineTestsOf({Clutter, GLib, Meta, Main});
        },
        disable() {
            delete globalThis.bresenhamLineTests;
        },
    };
}
