// SPDX-License-Identifier: Zlib
// What the GNOME window tests ask of the shell, through its Eval D-Bus method, made by each
// shell's entry of the tests' extension (extension.js for GNOME 45 and later, as an ES module;
// legacy.js for GNOME 43, as a script) from the shell's own bindings it passes. A plain script,
// neither module nor with imports of its own, so that both kinds of entry load it as it is.
globalThis.bresenhamLineTestsOf = ({Clutter, GLib, Meta, Main}) => {
    global.context.unsafe_mode = true;
    const seat = Clutter.get_default_backend().get_default_seat();
    const pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
    const keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    let started = false;
    const start = () => {
        Main.overview.hide();
        started = true;
    };
    if (Main.layoutManager._startingUp)
        Main.layoutManager.connect('startup-complete', start);
    else
        start();
    const windowOf = pid => global.get_window_actors().map(actor => actor.meta_window)
        .find(window => window.get_pid() === pid);
    const state = pressed =>
        pressed ? Clutter.ButtonState.PRESSED : Clutter.ButtonState.RELEASED;
    const now = () => GLib.get_monotonic_time();

    return {
        // The shell is up, with the overview hidden.
        ready: () => started && !Main.overview.visible && !Main.overview.animationInProgress,
        // The window of the process pid, as "CLIENT FRAME CONTENT SCALE FOCUSED TITLE": the
        // client type (0 Wayland, 1 X11), the rectangles (x y width height, in the stage's
        // pixels) of the frame, title bar included, and of the content (a Wayland client's own
        // surface, an X client's window), the scale of its monitor, 1 when it has the focus,
        // and its title, URI-encoded; "" while the shell has no window of that process.
        window: pid => {
            const window = windowOf(pid);
            if (!window)
                return '';
            const rect = r => `${r.x} ${r.y} ${r.width} ${r.height}`;
            const frame = window.get_frame_rect();
            const content = window.get_client_type() === Meta.WindowClientType.X11
                ? window.frame_rect_to_client_rect(frame) : window.get_buffer_rect();
            const scale = global.display.get_monitor_scale(window.get_monitor());
            const focused = global.display.focus_window === window ? 1 : 0;
            const title = encodeURIComponent(window.get_title() ?? '').replace(/'/g, '%27');
            return `${window.get_client_type()} ${rect(frame)} ${rect(content)} ${scale} ` +
                `${focused} ${title}`;
        },
        // The shell's close request to the window, as its close button, Alt+F4 and the
        // window menu's Close make it.
        close: pid => {
            const window = windowOf(pid);
            window?.delete(global.get_current_time());
            return Boolean(window);
        },
        // The pointer to (x, y) of the stage.
        move: (x, y) => pointer.notify_absolute_motion(now(), x, y),
        // The primary button pressed or released.
        button: pressed => pointer.notify_button(now(), Clutter.BUTTON_PRIMARY, state(pressed)),
        // A key pressed or released, by its Linux input code (KEY_A is 30).
        key: (code, pressed) => keyboard.notify_key(now(), code,
            pressed ? Clutter.KeyState.PRESSED : Clutter.KeyState.RELEASED),
    };
};
