// SPDX-License-Identifier: Zlib
// wayland_input ACTION...: a pointer and a keyboard for a Wayland compositor that has none, as the
// tests' headless compositor has none. It makes one virtual pointer and one virtual keyboard
// (the wlroots protocols zwlr_virtual_pointer_v1 and zwp_virtual_keyboard_v1), prints "ready"
// once the compositor has them, and then on each SIGUSR1 plays the actions and prints "done" once
// the compositor has taken them all. It ends on SIGTERM.
//
// The devices live from before the program under test starts until after it has ended, so that
// the program's seat has a pointer and a keyboard from its start: a device made only for the input
// and dropped right after it (as the one-shot command-line tools do) races the client binding it.
//
// "wayland_input --globals" instead prints the name of each global that the compositor offers, one
// a line, and ends.
//
// Actions: "move:X,Y" moves the pointer to (X, Y) of the 1024 x 768 output; "click" presses and
// releases the pointer's left button where it is; "key:CODE" presses and releases the key of that
// Linux input code (KEY_A is 30). The pointer starts at (1023, 767).

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The two protocols' interfaces, with the requests used here in their protocol order. They have no
// events.
extern const wl_interface virtual_pointer_interface;
extern const wl_interface virtual_keyboard_interface;

const wl_interface* pointer_manager_types[] = {&wl_seat_interface, &virtual_pointer_interface};
const wl_message pointer_manager_requests[] = {
    {"create_virtual_pointer", "?on", pointer_manager_types},
    {"destroy", "", nullptr},
};
const wl_interface pointer_manager_interface = {"zwlr_virtual_pointer_manager_v1", 1, 2,
                                                pointer_manager_requests,          0, nullptr};

const wl_interface* no_types[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_message pointer_requests[] = {
    {"motion", "uff", no_types},   {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},   {"axis", "uuf", no_types},
    {"frame", "", no_types},       {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types}, {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types},
};
const wl_interface virtual_pointer_interface = {"zwlr_virtual_pointer_v1", 1, 9,
                                                pointer_requests,          0, nullptr};
enum PointerRequest : uint32_t { kMotionAbsolute = 1, kButton = 2, kFrame = 4 };

const wl_interface* keyboard_manager_types[] = {&wl_seat_interface, &virtual_keyboard_interface};
const wl_message keyboard_manager_requests[] = {
    {"create_virtual_keyboard", "on", keyboard_manager_types},
};
const wl_interface keyboard_manager_interface = {"zwp_virtual_keyboard_manager_v1", 1, 1,
                                                 keyboard_manager_requests,         0, nullptr};

const wl_message keyboard_requests[] = {
    {"keymap", "uhu", no_types},
    {"key", "uuu", no_types},
    {"modifiers", "uuuu", no_types},
    {"destroy", "", no_types},
};
const wl_interface virtual_keyboard_interface = {"zwp_virtual_keyboard_v1", 1, 4,
                                                 keyboard_requests,         0, nullptr};
enum KeyboardRequest : uint32_t { kKeymap = 0, kKey = 1 };

constexpr uint32_t kOutputWidth = 1024;
constexpr uint32_t kOutputHeight = 768;

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* pointerManager = nullptr;
    wl_proxy* keyboardManager = nullptr;
    std::vector<std::string> names;  // of every global offered
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    globals->names.emplace_back(interface);
    auto bind = [&](const wl_interface* type) {
        return static_cast<wl_proxy*>(wl_registry_bind(registry, name, type, 1));
    };
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat = reinterpret_cast<wl_seat*>(bind(&wl_seat_interface));
    } else if (std::strcmp(interface, pointer_manager_interface.name) == 0) {
        globals->pointerManager = bind(&pointer_manager_interface);
    } else if (std::strcmp(interface, keyboard_manager_interface.name) == 0) {
        globals->keyboardManager = bind(&keyboard_manager_interface);
    }
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// The compositor's default keymap (evdev rules, pc105, us), handed over in a sealed-off file.
bool SendKeymap(wl_proxy* keyboard) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap =
        context ? xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool sent = false;
    if (text != nullptr) {
        const size_t size = std::strlen(text) + 1;  // the compositor reads it as a C string
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
            wl_proxy_marshal(keyboard, kKeymap, XKB_KEYMAP_FORMAT_TEXT_V1, fd,
                             static_cast<uint32_t>(size));
            sent = true;
        }
        if (fd >= 0) close(fd);
        std::free(text);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return sent;
}

uint32_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Plays one action; false when it cannot be read.
bool Play(const std::string& action, wl_proxy* pointer, wl_proxy* keyboard) {
    unsigned x = 0;
    unsigned y = 0;
    unsigned code = 0;
    if (std::sscanf(action.c_str(), "move:%u,%u", &x, &y) == 2) {
        wl_proxy_marshal(pointer, kMotionAbsolute, Now(), x, y, kOutputWidth, kOutputHeight);
        wl_proxy_marshal(pointer, kFrame);
        return true;
    }
    if (action == "click") {
        for (const uint32_t state :
             {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
            wl_proxy_marshal(pointer, kButton, Now(), BTN_LEFT, state);
            wl_proxy_marshal(pointer, kFrame);
        }
        return true;
    }
    if (std::sscanf(action.c_str(), "key:%u", &code) == 1) {
        wl_proxy_marshal(keyboard, kKey, Now(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_proxy_marshal(keyboard, kKey, Now(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    sigset_t play;
    sigemptyset(&play);
    sigaddset(&play, SIGUSR1);
    sigprocmask(SIG_BLOCK, &play, nullptr);
    const std::vector<std::string> actions(argv + 1, argv + argc);

    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::printf("no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (actions.size() == 1 && actions[0] == "--globals") {
        for (const std::string& name : globals.names) std::printf("%s\n", name.c_str());
        for (wl_proxy* manager : {globals.pointerManager, globals.keyboardManager}) {
            if (manager != nullptr) wl_proxy_destroy(manager);
        }
        if (globals.seat != nullptr) wl_seat_destroy(globals.seat);
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
        return 0;
    }
    if (globals.seat == nullptr || globals.pointerManager == nullptr ||
        globals.keyboardManager == nullptr) {
        std::printf("the compositor lacks a seat or a virtual device protocol\n");
        return 1;
    }
    wl_proxy* pointer = wl_proxy_marshal_constructor(
        globals.pointerManager, 0, &virtual_pointer_interface, globals.seat, nullptr);
    wl_proxy* keyboard = wl_proxy_marshal_constructor(
        globals.keyboardManager, 0, &virtual_keyboard_interface, globals.seat, nullptr);
    // The pointer starts in the output's far corner, off the window and off the part that the
    // tests capture: sway draws the cursor into the output.
    Play("move:1023,767", pointer, keyboard);
    if (!SendKeymap(keyboard) || wl_display_roundtrip(display) < 0) {
        std::printf("the devices were not made\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;) {
        int sig = 0;
        sigwait(&play, &sig);
        for (const std::string& action : actions) {
            if (!Play(action, pointer, keyboard)) {
                std::printf("cannot read action %s\n", action.c_str());
                return 1;
            }
        }
        if (wl_display_roundtrip(display) < 0) {
            std::printf("the compositor dropped the connection\n");
            return 1;
        }
        std::printf("done\n");
        std::fflush(stdout);
    }
}
