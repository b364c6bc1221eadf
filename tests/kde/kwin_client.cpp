// SPDX-License-Identifier: Zlib
// kwin_client COMMAND: a small client of KWin's own Wayland protocols, for a KWin that offers them
// to every client (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1), as the tests' nested KWin does.
//
//   kwin_client globals        prints the name and version of each global KWin offers, one a line
//   kwin_client windows        prints KWin's report of each window (org_kde_plasma_window), one a
//                              line: "PID FX FY FW FH CX CY CW CH APP_ID TITLE", the frame's and the
//                              client's rectangles in KWin's logical coordinates (the client's
//                              -1 -1 0 0 where KWin does not report it), APP_ID "-" where empty
//   kwin_client background WIDTH HEIGHT SCALE RRGGBB
//                              shows a desktop window (org_kde_plasma_surface's desktop role) of
//                              WIDTH x HEIGHT logical units at 0,0, all of that colour, drawn at
//                              SCALE screen pixels a unit; prints "ready" once KWin shows it, and
//                              stays until SIGTERM, so that a window's edges show against it
//   kwin_client ACTION...      plays the actions through KWin's fake input
//                              (org_kde_kwin_fake_input), prints "done" once KWin has taken them:
//                              "move:X,Y" the pointer to (X, Y) in KWin's logical coordinates,
//                              "press" and "release" the left button, "key:CODE" a press and a
//                              release of the key of that Linux input code, "pause:MS" a pause
//
// Each ends with status 0, or prints what was missing and ends with 1.

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "fake-input-client-protocol.h"
#include "plasma-shell-client-protocol.h"
#include "plasma-window-management-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// One connection serves one command: the registry callback binds the interfaces the commands use
// and keeps them in a Client, which main then hands to the command it picks. Callbacks run on the
// one thread, and only inside a roundtrip or dispatch call, so no locking is needed. A result
// exists only once such a call has delivered its events, which is why the commands alternate
// between sending requests and waiting. Listeners get raw pointers to Client, Window or
// Background, and those objects must stay in place while events can still arrive.
struct Window {
    org_kde_plasma_window* proxy = nullptr;
    uint32_t pid = 0;
    int frame[4] = {0, 0, 0, 0};
    int client[4] = {-1, -1, 0, 0};
    std::string appId;
    std::string title;
    bool ready = false;  // KWin has sent its initial state
};

// A null interface pointer means KWin had not announced that global by the end of main's first
// roundtrip. Each command tests the pointers it needs before using them.
struct Client {
    wl_registry* registry = nullptr;
    std::vector<std::string> globals;
    org_kde_kwin_fake_input* fakeInput = nullptr;
    org_kde_plasma_window_management* management = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    org_kde_plasma_shell* plasmaShell = nullptr;
    std::vector<std::string> uuids;  // of the windows KWin announced
    // ListWindows gives KWin's listeners the address of each element, so the container must not
    // move its elements as it grows. A map keeps them in place where a vector would not. It also
    // makes the output follow the order of the uuids, not the stacking.
    std::map<std::string, Window> windows;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    auto* client = static_cast<Client*>(data);
    client->globals.push_back(std::string(interface) + " " + std::to_string(version));
    // Binds at the lower of the offered and the wanted version: offered 6 and wanted 4 gives 4,
    // offered 3 gives 3. Binding above the offered version is a protocol error that ends the
    // connection.
    const auto bind = [&](const wl_interface* type, uint32_t wanted) {
        return wl_registry_bind(registry, name, type, version < wanted ? version : wanted);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        // Surfaces take their version from the compositor, and the set_buffer_scale that
        // ShowBackground sends needs version 3 or later.
        client->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        client->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        client->shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, org_kde_plasma_shell_interface.name) == 0) {
        client->plasmaShell =
            static_cast<org_kde_plasma_shell*>(bind(&org_kde_plasma_shell_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        const uint32_t wanted = version < 4 ? version : 4;  // keyboard_key came with version 4
        client->fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, wanted));
    } else if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) == 0) {
        const uint32_t wanted = version < 18 ? version : 18;  // client_geometry came with 18
        client->management = static_cast<org_kde_plasma_window_management*>(
            wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, wanted));
    }
}

// libwayland aborts when an event meets a null listener slot, so events this client has no use for
// still need an empty function.
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// The window events this client reads; the others are ignored.
Window& Of(void* data) { return *static_cast<Window*>(data); }
void TitleChanged(void* data, org_kde_plasma_window*, const char* title) {
    // The string belongs to libwayland and lasts only for the callback, so it is copied.
    Of(data).title = title;
}
void AppIdChanged(void* data, org_kde_plasma_window*, const char* appId) {
    Of(data).appId = appId;
}
void StateChanged(void*, org_kde_plasma_window*, uint32_t) {}
void VirtualDesktopChanged(void*, org_kde_plasma_window*, int32_t) {}
void ThemedIconNameChanged(void*, org_kde_plasma_window*, const char*) {}
void Unmapped(void*, org_kde_plasma_window*) {}
// ListWindows prints only windows marked here, so one whose details have not arrived is left out
// instead of being shown with its default zeros.
void InitialState(void* data, org_kde_plasma_window*) { Of(data).ready = true; }
void ParentWindow(void*, org_kde_plasma_window*, org_kde_plasma_window*) {}
void Geometry(void* data, org_kde_plasma_window*, int32_t x, int32_t y, uint32_t width,
              uint32_t height) {
    Window& window = Of(data);
    window.frame[0] = x;
    window.frame[1] = y;
    window.frame[2] = static_cast<int>(width);
    window.frame[3] = static_cast<int>(height);
}
void IconChanged(void*, org_kde_plasma_window*) {}
void PidChanged(void* data, org_kde_plasma_window*, uint32_t pid) { Of(data).pid = pid; }
void DesktopEntered(void*, org_kde_plasma_window*, const char*) {}
void DesktopLeft(void*, org_kde_plasma_window*, const char*) {}
void ApplicationMenu(void*, org_kde_plasma_window*, const char*, const char*) {}
void ActivityEntered(void*, org_kde_plasma_window*, const char*) {}
void ActivityLeft(void*, org_kde_plasma_window*, const char*) {}
void ResourceName(void*, org_kde_plasma_window*, const char*) {}
// The window proxy inherits the version of the management global. Below 18 this event does not
// come, and the rectangle keeps the defaults set in Window.
void ClientGeometry(void* data, org_kde_plasma_window*, int32_t x, int32_t y, uint32_t width,
                    uint32_t height) {
    Window& window = Of(data);
    window.client[0] = x;
    window.client[1] = y;
    window.client[2] = static_cast<int>(width);
    window.client[3] = static_cast<int>(height);
}

// The entries must stand in the order of the protocol's events. Several share a signature, such as
// TitleChanged and AppIdChanged, so swapping those two would compile and put titles in the app id
// column.
const org_kde_plasma_window_listener kWindowListener = {
    TitleChanged,    AppIdChanged,    StateChanged,   VirtualDesktopChanged,
    ThemedIconNameChanged, Unmapped,  InitialState,   ParentWindow,
    Geometry,        IconChanged,     PidChanged,     DesktopEntered,
    DesktopLeft,     ApplicationMenu, ActivityEntered, ActivityLeft,
    ResourceName,    ClientGeometry,
};

void ShowDesktopChanged(void*, org_kde_plasma_window_management*, uint32_t) {}
void WindowById(void*, org_kde_plasma_window_management*, uint32_t) {}
void StackingOrder(void*, org_kde_plasma_window_management*, wl_array*) {}
void StackingOrderUuids(void*, org_kde_plasma_window_management*, const char*) {}
// The uuid is all ListWindows needs to ask for the window, so the numeric id is dropped. Windows
// announced through WindowById alone are not listed.
void WindowWithUuid(void* data, org_kde_plasma_window_management*, uint32_t, const char* uuid) {
    static_cast<Client*>(data)->uuids.emplace_back(uuid);
}
void StackingOrderChanged(void*, org_kde_plasma_window_management*) {}

const org_kde_plasma_window_management_listener kManagementListener = {
    ShowDesktopChanged, WindowById, StackingOrder, StackingOrderUuids, WindowWithUuid, StackingOrderChanged,
};

int ListWindows(wl_display* display, Client& client) {
    if (client.management == nullptr) {
        std::printf("KWin offers no org_kde_plasma_window_management\n");
        return 1;
    }
    org_kde_plasma_window_management_add_listener(client.management, &kManagementListener,
                                                  &client);
    // KWin handles requests in order, so when this returns it has handled the earlier bind too,
    // and the windows it announced in answer are in client.uuids.
    wl_display_roundtrip(display);
    for (const std::string& uuid : client.uuids) {
        // The reference stays valid while later uuids are inserted, so its address can serve as
        // the listener's data.
        Window& window = client.windows[uuid];
        window.proxy =
            org_kde_plasma_window_management_get_window_by_uuid(client.management, uuid.c_str());
        org_kde_plasma_window_add_listener(window.proxy, &kWindowListener, &window);
    }
    // The first roundtrip delivers the window requests and KWin's direct answers. The second picks
    // up events sent a little later than those, and a window still not ready after it is skipped.
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    for (const auto& [uuid, window] : client.windows) {
        if (!window.ready) continue;
        // The title comes last because it may hold spaces, and the "-" for an empty app id keeps
        // the number of columns before it constant.
        std::printf("%u %d %d %d %d %d %d %d %d %s %s\n", window.pid, window.frame[0],
                    window.frame[1], window.frame[2], window.frame[3], window.client[0],
                    window.client[1], window.client[2], window.client[3],
                    window.appId.empty() ? "-" : window.appId.c_str(), window.title.c_str());
    }
    return 0;
}

// Plays one action; false when it cannot be read.
bool Play(wl_display* display, org_kde_kwin_fake_input* input, const std::string& action) {
    double x = 0;
    double y = 0;
    unsigned code = 0;
    unsigned milliseconds = 0;
    // Both numbers must be read for the match to count: "move:5" yields one, fails the other forms
    // as well and ends in false.
    if (std::sscanf(action.c_str(), "move:%lf,%lf", &x, &y) == 2) {
        // Wayland's fixed-point numbers count in 1/256 of a unit, so "move:12.5,40" sends 3200 and
        // 10240.
        org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_double(x),
                                                        wl_fixed_from_double(y));
    } else if (action == "press" || action == "release") {
        // The button stays down until a separate "release", so "press", "move:X,Y", "release"
        // makes a drag.
        org_kde_kwin_fake_input_button(
            input, BTN_LEFT,
            action == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    } else if (std::sscanf(action.c_str(), "key:%u", &code) == 1) {
        org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (std::sscanf(action.c_str(), "pause:%u", &milliseconds) == 1) {
        // Requests wait in libwayland's buffer until something flushes them. Without this
        // roundtrip the pause could pass before KWin had seen the actions that precede it.
        wl_display_roundtrip(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    } else {
        return false;
    }
    return true;
}

// Actions are read as they are played, so those ahead of an unreadable one have already been
// issued when this returns 1.
int PlayInput(wl_display* display, Client& client, const std::vector<std::string>& actions) {
    if (client.fakeInput == nullptr) {
        std::printf("KWin offers no org_kde_kwin_fake_input\n");
        return 1;
    }
    // The version is the one Global bound, at most 4. Sending a key on an older one would be a
    // protocol error, so the test comes before any action, even when none is a key.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(client.fakeInput)) < 4) {
        std::printf("KWin's org_kde_kwin_fake_input has no keyboard (version 4)\n");
        return 1;
    }
    // KWin takes fake input only from a client that has authenticated, so this request must go out
    // ahead of the first action.
    org_kde_kwin_fake_input_authenticate(client.fakeInput, "bresenham-line tests",
                                         "to act as the user in a test's own session");
    for (const std::string& action : actions) {
        if (!Play(display, client.fakeInput, action)) {
            std::printf("cannot read action %s\n", action.c_str());
            return 1;
        }
    }
    // Waits until KWin has handled each request sent so far, and also catches a connection lost
    // during an earlier pause. It does not wait for other programs to react to the input.
    if (wl_display_roundtrip(display) < 0) {
        std::printf("KWin dropped the connection\n");
        return 1;
    }
    std::printf("done\n");
    return 0;
}

// The desktop window: an xdg toplevel that KWin gives the desktop role, drawn once in one colour.
struct Background {
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    bool configured = false;
    bool shown = false;
};

void Ping(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener kShellListener = {Ping};

// The configure must be acknowledged before the commit that first attaches a buffer.
// ShowBackground waits for the flag set here before it draws.
void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<Background*>(data)->configured = true;
}
const xdg_surface_listener kSurfaceListener = {SurfaceConfigure};

// The size KWin suggests is ignored, as the command line fixes the size of the window.
void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void ToplevelClose(void*, xdg_toplevel*) {}
// Global binds xdg_wm_base at version 1, where neither this event nor the capabilities event
// exists. Both functions only fill their slots in the listener.
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                 ToplevelCapabilities};

// A frame callback fires once, so it is destroyed here after setting the flag that ends
// ShowBackground's second wait.
void Presented(void* data, wl_callback* callback, uint32_t) {
    static_cast<Background*>(data)->shown = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener kFrameListener = {Presented};

// A buffer of width x height pixels, all of one colour, in shared memory; null where it cannot be
// made.
wl_buffer* Filled(wl_shm* shm, int width, int height, uint32_t colour) {
    // Four bytes a pixel with no padding: 2560 x 1600 pixels give a stride of 10240 and a size of
    // 16384000 bytes.
    const int stride = width * 4;
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const int fd = memfd_create("background", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return nullptr;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* pixels = static_cast<uint32_t*>(memory);
    // The format ignores the top byte; the rest is RRGGBB, so 336699 is stored as 0xFF336699.
    for (size_t i = 0; i < size / 4; ++i) pixels[i] = 0xFF000000u | colour;
    // The pixels live in the memory file, not in this mapping, so they outlast it.
    munmap(memory, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride,
                                                  WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // request was made, so both can be let go here.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

int ShowBackground(wl_display* display, Client& client, const std::vector<std::string>& args) {
    int width = 0;
    int height = 0;
    int scale = 0;
    unsigned colour = 0;
    // args[0] is the word "background" itself, hence five arguments for four values.
    if (args.size() != 5 || std::sscanf(args[1].c_str(), "%d", &width) != 1 ||
        std::sscanf(args[2].c_str(), "%d", &height) != 1 ||
        std::sscanf(args[3].c_str(), "%d", &scale) != 1 ||
        std::sscanf(args[4].c_str(), "%x", &colour) != 1 || width <= 0 || height <= 0 ||
        scale <= 0) {
        std::printf("usage: kwin_client background WIDTH HEIGHT SCALE RRGGBB\n");
        return 1;
    }
    if (client.compositor == nullptr || client.shm == nullptr || client.shell == nullptr ||
        client.plasmaShell == nullptr) {
        std::printf("KWin offers no wl_compositor, wl_shm, xdg_wm_base or org_kde_plasma_shell\n");
        return 1;
    }
    sigset_t end;
    sigemptyset(&end);
    sigaddset(&end, SIGTERM);
    // Blocked before the window exists, so that a SIGTERM arriving early stays pending until
    // sigwait takes it, instead of killing the process by default. sigwait also requires the
    // signal to be blocked.
    sigprocmask(SIG_BLOCK, &end, nullptr);

    Background background;
    xdg_wm_base_add_listener(client.shell, &kShellListener, nullptr);
    background.surface = wl_compositor_create_surface(client.compositor);
    org_kde_plasma_surface* role =
        org_kde_plasma_shell_get_surface(client.plasmaShell, background.surface);
    // The role and position are set before the first commit, so KWin knows them by the time the
    // window appears.
    org_kde_plasma_surface_set_role(role, ORG_KDE_PLASMA_SURFACE_ROLE_DESKTOP);
    org_kde_plasma_surface_set_position(role, 0, 0);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(client.shell, background.surface);
    xdg_surface_add_listener(surface, &kSurfaceListener, &background);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "desktop");
    // xdg-shell requires a first commit without a buffer; KWin answers it with the configure event
    // awaited next.
    wl_surface_commit(background.surface);
    // A lost connection also ends this loop. The second wait then fails at once, and the test of
    // background.shown reports it.
    while (!background.configured && wl_display_dispatch(display) >= 0) {
    }
    background.buffer = Filled(client.shm, width * scale, height * scale, colour);
    if (background.buffer == nullptr) {
        std::printf("no shared memory for the background\n");
        return 1;
    }
    // Tells KWin how many buffer pixels make a logical unit: 1280 x 800 at scale 2 is a 2560 x
    // 1600 buffer that still covers 1280 x 800 units.
    wl_surface_set_buffer_scale(background.surface, scale);
    wl_surface_attach(background.surface, background.buffer, 0, 0);
    // This request counts in surface units, not buffer pixels, so the size is not multiplied by
    // scale.
    wl_surface_damage(background.surface, 0, 0, width, height);
    // The frame request takes effect with the next commit, so it must precede the one that shows
    // the buffer.
    wl_callback_add_listener(wl_surface_frame(background.surface), &kFrameListener, &background);
    wl_surface_commit(background.surface);
    while (!background.shown && wl_display_dispatch(display) >= 0) {
    }
    if (!background.shown) {
        std::printf("KWin dropped the connection\n");
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is held back until flushed, and a reader waiting for "ready" would
    // otherwise see nothing while the process sleeps in sigwait.
    std::fflush(stdout);
    int sig = 0;
    sigwait(&end, &sig);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::printf("usage: kwin_client globals | windows | ACTION...\n");
        return 1;
    }
    // With no name given, libwayland takes the display from the environment, by WAYLAND_DISPLAY.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::printf("no Wayland display\n");
        return 1;
    }
    Client client;
    client.registry = wl_display_get_registry(display);
    wl_registry_add_listener(client.registry, &kRegistryListener, &client);
    // The registry's announcements come before the answer to this roundtrip, so Global has run for
    // each global present by now and the commands can rely on the pointers.
    wl_display_roundtrip(display);
    int status = 0;
    if (args[0] == "globals") {
        for (const std::string& global : client.globals) std::printf("%s\n", global.c_str());
    } else if (args[0] == "background") {
        status = ShowBackground(display, client, args);
    } else if (args[0] == "windows") {
        status = ListWindows(display, client);
    } else {
        // Whatever is not one of the three command words is taken as an action, so a mistyped
        // command ends in "cannot read action", provided fake input is available.
        status = PlayInput(display, client, args);
    }
    std::fflush(stdout);
    // Closing the connection makes KWin drop this client's objects, the background window
    // included, so they are not destroyed one by one.
    wl_display_disconnect(display);
    return status;
}
