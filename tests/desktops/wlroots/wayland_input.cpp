// SPDX-License-Identifier: Zlib
// wayland_input WIDTH HEIGHT: a pointer and a keyboard for a Wayland compositor that has none, as
// the tests' headless compositor has none. It makes one virtual pointer and one virtual keyboard
// (the wlroots protocols zwlr_virtual_pointer_v1 and zwp_virtual_keyboard_v1), the pointer in the
// far corner of the output's WIDTH x HEIGHT pixels, and prints "ready" once the compositor has
// them. Then each line of its standard input is one play of a user's input: the line's actions,
// between spaces, in the tests' language of input actions (tests/support/user_input.h), the
// pointer's positions in the output's pixels; it prints "done" once the compositor has taken them
// all. It ends at the end of its input.
//
// The devices live from before the program under test starts until after it has ended, so that
// the program's seat has a pointer and a keyboard from its start: a device made only for the input
// and dropped right after it (as the one-shot command-line tools do) races the client binding it.
//
// "wayland_input --globals" instead prints the name of each global that the compositor offers, one
// a line, and ends.

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/user_input.h"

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

// The devices, and the output's size in pixels that the pointer's positions are given in.
struct Devices {
    wl_proxy* pointer = nullptr;
    wl_proxy* keyboard = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

void Button(const Devices& devices, uint32_t state) {
    wl_proxy_marshal(devices.pointer, kButton, Now(), BTN_LEFT, state);
    wl_proxy_marshal(devices.pointer, kFrame);
}

// The devices as the tests' input words play on them (PlayWords): each request sent as it comes,
// a pause waiting until the compositor has taken what came before.
InputDevices Played(const Devices& devices, wl_display* display) {
    InputDevices played;
    played.move = [&devices](double x, double y) {
        wl_proxy_marshal(devices.pointer, kMotionAbsolute, Now(), static_cast<uint32_t>(x),
                         static_cast<uint32_t>(y), devices.width, devices.height);
        wl_proxy_marshal(devices.pointer, kFrame);
        return true;
    };
    played.button = [&devices](bool pressed) {
        Button(devices,
               pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        return true;
    };
    played.key = [&devices](unsigned code) {
        wl_proxy_marshal(devices.keyboard, kKey, Now(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_proxy_marshal(devices.keyboard, kKey, Now(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
        return true;
    };
    played.pause = [display](unsigned milliseconds) {
        wl_display_roundtrip(display);
        usleep(milliseconds * 1000U);
    };
    return played;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool listGlobals = args.size() == 1 && args[0] == "--globals";
    Devices devices;
    if (!listGlobals) {
        char rest = 0;
        if (args.size() != 2 || std::sscanf(args[0].c_str(), "%u%c", &devices.width, &rest) != 1 ||
            std::sscanf(args[1].c_str(), "%u%c", &devices.height, &rest) != 1 ||
            devices.width == 0 || devices.height == 0) {
            std::printf("usage: wayland_input WIDTH HEIGHT, or wayland_input --globals\n");
            return 2;
        }
    }

    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::printf("no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (listGlobals) {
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
    devices.pointer = wl_proxy_marshal_constructor(
        globals.pointerManager, 0, &virtual_pointer_interface, globals.seat, nullptr);
    devices.keyboard = wl_proxy_marshal_constructor(
        globals.keyboardManager, 0, &virtual_keyboard_interface, globals.seat, nullptr);
    const InputDevices played = Played(devices, display);
    // The pointer starts in the output's far corner, off the window and off the part that the
    // tests capture: the compositors draw the cursor into the output.
    played.move(devices.width - 1, devices.height - 1);
    if (!SendKeymap(devices.keyboard) || wl_display_roundtrip(display) < 0) {
        std::printf("the devices were not made\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        const std::vector<std::string> words{std::istream_iterator<std::string>(in),
                                             std::istream_iterator<std::string>()};
        std::string why;
        if (!PlayWords(words, played, why)) {
            std::printf("%s\n", why.c_str());
            return 1;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::printf("the compositor dropped the connection\n");
            return 1;
        }
        std::printf("done\n");
        std::fflush(stdout);
    }
    return 0;
}
