// SPDX-License-Identifier: Zlib
// kwin_client COMMAND: a small client of KWin's own Wayland protocols, for a KWin that offers them
// to every client (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1), as the tests' nested KWin does.
//
//   kwin_client globals        prints the name and version of each global KWin offers, one a line
//   kwin_client output         prints what KWin tells its clients of its output (wl_output):
//                              "WIDTHxHEIGHT SCALE", its current mode in pixels and its scale
//   kwin_client windows        prints KWin's report of each window (org_kde_plasma_window), one a
//                              line: "PID FX FY FW FH CX CY CW CH APP_ID TITLE", the frame's and
//                              the client's rectangles in KWin's logical coordinates (the client's
//                              -1 -1 0 0 where KWin does not report it), APP_ID "-" where empty
//   kwin_client background WIDTH HEIGHT SCALE RRGGBB
//                              shows a desktop window (org_kde_plasma_surface's desktop role) of
//                              WIDTH x HEIGHT logical units at 0,0, all of that colour, drawn at
//                              SCALE screen pixels a unit; prints "ready" once KWin shows it, and
//                              stays, answering KWin, until SIGTERM, so that a window's edges show
//                              against it
//   kwin_client close PID TITLE
//                              asks KWin to close that process's window of that title, as a
//                              task bar's close does (org_kde_plasma_window's close), prints
//                              "closed" once KWin has taken the request
//   kwin_client scale FACTOR   sets the scale of KWin's output (kde_output_management_v2, as the
//                              desktop's display settings set it), prints "applied" once it has
//   kwin_client ACTION...      plays the actions through KWin's fake input
//                              (org_kde_kwin_fake_input), prints "done" once KWin has taken them:
//                              the words of tests/support/user_input.h, "move:X,Y" in KWin's
//                              logical coordinates
//
// Each ends with status 0, or prints what was missing and ends with 1.

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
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
#include "kde-output-device-v2-client-protocol.h"
#include "kde-output-management-v2-client-protocol.h"
#include "plasma-shell-client-protocol.h"
#include "plasma-window-management-client-protocol.h"
#include "tests/support/user_input.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Connects to the compositor, gathers its globals in one round trip, runs the command named by the
// first argument and returns that command's result as the exit status. Global binds the protocol
// objects into a Client, and a command checks the pointers it needs before it uses them.
// libwayland calls the listeners while the display is dispatched, so a command sends its requests
// and then dispatches or makes round trips until the listeners have filled Client, Window,
// Background or a plain int. The listeners hold raw pointers to those objects, which must stay in
// place as long as events are dispatched.
struct Window {
    org_kde_plasma_window* proxy = nullptr;
    uint32_t pid = 0;
    int frame[4] = {0, 0, 0, 0};
    int client[4] = {-1, -1, 0, 0};
    std::string appId;
    std::string title;
    bool ready = false;  // KWin has sent its initial state
};

// What main and the commands share. A pointer stays null until the interface it stands for has
// been announced, so null means that KWin does not offer it. The registry, management and output
// listeners hold this object's address: it must not be copied or moved once they are attached.
struct Client {
    wl_registry* registry = nullptr;
    std::vector<std::string> globals;
    org_kde_kwin_fake_input* fakeInput = nullptr;
    org_kde_plasma_window_management* management = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    org_kde_plasma_shell* plasmaShell = nullptr;
    kde_output_management_v2* outputManagement = nullptr;
    kde_output_device_v2* outputDevice = nullptr;  // the one output's; its events are not read
#ifdef KDE_OUTPUT_DEVICE_REGISTRY_V2_OUTPUT_SINCE_VERSION
    kde_output_device_registry_v2* outputRegistry = nullptr;  // how newer KWins list them
#endif
    wl_output* output = nullptr;
    int mode[2] = {0, 0};
    int scale = 0;
    bool outputDone = false;
    // Filled by WindowWithUuid during the first round trip of ReadWindows, which walks it
    // afterwards.
    std::vector<std::string> uuids;  // of the windows KWin announced
    // By uuid. The window listeners keep pointers to the values, and a std::map leaves its values
    // in place when more are inserted; a std::vector would move them as it grows.
    std::map<std::string, Window> windows;
};

// Runs once for each global during main's first round trip. It notes the name and version of all
// of them for the globals command, and binds those that some command uses.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    auto* client = static_cast<Client*>(data);
    client->globals.push_back(std::string(interface) + " " + std::to_string(version));
    const auto bind = [&](const wl_interface* type, uint32_t wanted) {
        // The lower of the offered and the wanted version: binding above what the compositor
        // offers is a protocol error, which ends the connection. With 4 wanted, an offer of 6
        // gives 4 and an offer of 3 gives 3.
        return wl_registry_bind(registry, name, type, version < wanted ? version : wanted);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        // ShowBackground sets a buffer scale on its surface, a request that came with version 3.
        client->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        client->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        client->shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, org_kde_plasma_shell_interface.name) == 0) {
        client->plasmaShell =
            static_cast<org_kde_plasma_shell*>(bind(&org_kde_plasma_shell_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && client->output == nullptr) {
        // Version 2 brought the scale and done events, and ShowOutput waits for done. The check
        // for null above keeps the first output announced where there are several.
        client->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
    } else if (std::strcmp(interface, kde_output_management_v2_interface.name) == 0) {
        client->outputManagement =
            static_cast<kde_output_management_v2*>(bind(&kde_output_management_v2_interface, 1));
    } else if (std::strcmp(interface, kde_output_device_v2_interface.name) == 0) {
        client->outputDevice =
            static_cast<kde_output_device_v2*>(bind(&kde_output_device_v2_interface, 1));
#ifdef KDE_OUTPUT_DEVICE_REGISTRY_V2_OUTPUT_SINCE_VERSION
    } else if (std::strcmp(interface, kde_output_device_registry_v2_interface.name) == 0) {
        // Newer protocol headers alone define this macro, so the code builds with older ones too.
        // The registry is not yet a device: SetScale gets that from the registry's events.
        client->outputRegistry = static_cast<kde_output_device_registry_v2*>(
            bind(&kde_output_device_registry_v2_interface,
                 KDE_OUTPUT_DEVICE_REGISTRY_V2_OUTPUT_SINCE_VERSION));
#endif
    } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        // A lower version is bound all the same, so that PlayInput can tell a KWin without the
        // keyboard from one without the protocol.
        const uint32_t wanted = version < 4 ? version : 4;  // keyboard_key came with version 4
        client->fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, wanted));
    } else if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) == 0) {
        // Below 18 no client_geometry comes and Window::client keeps its -1 -1 0 0. Raising this
        // number needs a handler in WindowListener for each event that the newer versions add.
        const uint32_t wanted = version < 18 ? version : 18;  // client_geometry came with 18
        client->management = static_cast<org_kde_plasma_window_management*>(
            wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, wanted));
    }
}

// Empty, but it has to be there: libwayland aborts the program when an event arrives whose
// listener entry is null.
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// The window events this client reads; the others are ignored.
Window& Of(void* data) { return *static_cast<Window*>(data); }
// The string belongs to libwayland and lasts for the call, so it is copied into the Window.
void TitleChanged(void* data, org_kde_plasma_window*, const char* title) { Of(data).title = title; }
void AppIdChanged(void* data, org_kde_plasma_window*, const char* appId) { Of(data).appId = appId; }
// This handler and the other empty ones below stand for events that KWin may send at the bound
// version; a null entry in their place would abort the program.
void StateChanged(void*, org_kde_plasma_window*, uint32_t) {}
void VirtualDesktopChanged(void*, org_kde_plasma_window*, int32_t) {}
void ThemedIconNameChanged(void*, org_kde_plasma_window*, const char*) {}
void Unmapped(void*, org_kde_plasma_window*) {}
// Until this comes the fields may be half filled, so ListWindows and CloseWindow skip a window
// that is not ready.
void InitialState(void* data, org_kde_plasma_window*) { Of(data).ready = true; }
void ParentWindow(void*, org_kde_plasma_window*, org_kde_plasma_window*) {}
// The position is signed, as a window may reach past the left or top edge (x = -10, say), while
// the size comes unsigned; the cast lets all four share one int array in the order x, y, width,
// height.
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
void ClientGeometry(void* data, org_kde_plasma_window*, int32_t x, int32_t y, uint32_t width,
                    uint32_t height) {
    Window& window = Of(data);
    window.client[0] = x;
    window.client[1] = y;
    window.client[2] = static_cast<int>(width);
    window.client[3] = static_cast<int>(height);
}

// The listeners are filled by name: a newer protocol file has more events, which KWin sends only
// to a client that bound a newer version than this one binds.
org_kde_plasma_window_listener WindowListener() {
    // The braces set all entries to null, so an event not named below is null and not garbage.
    org_kde_plasma_window_listener listener{};
    listener.title_changed = TitleChanged;
    listener.app_id_changed = AppIdChanged;
    listener.state_changed = StateChanged;
    listener.virtual_desktop_changed = VirtualDesktopChanged;
    listener.themed_icon_name_changed = ThemedIconNameChanged;
    listener.unmapped = Unmapped;
    listener.initial_state = InitialState;
    listener.parent_window = ParentWindow;
    listener.geometry = Geometry;
    listener.icon_changed = IconChanged;
    listener.pid_changed = PidChanged;
    listener.virtual_desktop_entered = DesktopEntered;
    listener.virtual_desktop_left = DesktopLeft;
    listener.application_menu = ApplicationMenu;
    listener.activity_entered = ActivityEntered;
    listener.activity_left = ActivityLeft;
    listener.resource_name_changed = ResourceName;
    listener.client_geometry = ClientGeometry;
    return listener;
}
// libwayland keeps the pointer to a listener and does not copy what it points to, so listeners
// must outlive their proxies; at namespace scope they last for the whole run.
const org_kde_plasma_window_listener kWindowListener = WindowListener();

void ShowDesktopChanged(void*, org_kde_plasma_window_management*, uint32_t) {}
void WindowById(void*, org_kde_plasma_window_management*, uint32_t) {}
void StackingOrder(void*, org_kde_plasma_window_management*, wl_array*) {}
void StackingOrderUuids(void*, org_kde_plasma_window_management*, const char*) {}
// Just notes the uuid, copied because the string ends with the call. ReadWindows asks for the
// window itself by uuid, so the numeric id is dropped here and WindowById does nothing.
void WindowWithUuid(void* data, org_kde_plasma_window_management*, uint32_t, const char* uuid) {
    static_cast<Client*>(data)->uuids.emplace_back(uuid);
}
void StackingOrderChanged(void*, org_kde_plasma_window_management*) {}

org_kde_plasma_window_management_listener ManagementListener() {
    org_kde_plasma_window_management_listener listener{};
    listener.show_desktop_changed = ShowDesktopChanged;
    listener.window = WindowById;
    listener.stacking_order_changed = StackingOrder;
    listener.stacking_order_uuid_changed = StackingOrderUuids;
    listener.window_with_uuid = WindowWithUuid;
    listener.stacking_order_changed_2 = StackingOrderChanged;
    return listener;
}
const org_kde_plasma_window_management_listener kManagementListener = ManagementListener();

// Asks KWin for each window it manages and for its state; false, saying so, where it offers no
// window management.
bool ReadWindows(wl_display* display, Client& client) {
    if (client.management == nullptr) {
        std::printf("KWin offers no org_kde_plasma_window_management\n");
        return false;
    }
    // The listener goes on before the round trip, since events dispatched without one are lost.
    // When the round trip returns, client.uuids names the windows that KWin announced.
    org_kde_plasma_window_management_add_listener(client.management, &kManagementListener, &client);
    wl_display_roundtrip(display);
    for (const std::string& uuid : client.uuids) {
        // Makes the entry on first use. The reference is what the listener gets as its data, so
        // entries must not be erased while events may still come.
        Window& window = client.windows[uuid];
        window.proxy =
            org_kde_plasma_window_management_get_window_by_uuid(client.management, uuid.c_str());
        org_kde_plasma_window_add_listener(window.proxy, &kWindowListener, &window);
    }
    // A round trip brings in what KWin sent before it answered, and no more. The second one gives
    // it time for state that it sends a little later; a window still without its initial state
    // stays not ready.
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    return true;
}

// The lines come in the order of the uuids, which says nothing of stacking. The title is last
// because it may hold spaces: a reader takes ten fields and then the rest of the line, as in "4242
// 0 0 800 630 0 30 800 600 - My window". With no windows it prints nothing and still returns 0.
int ListWindows(wl_display* display, Client& client) {
    if (!ReadWindows(display, client)) return 1;
    for (const auto& [uuid, window] : client.windows) {
        if (!window.ready) continue;
        std::printf("%u %d %d %d %d %d %d %d %d %s %s\n", window.pid, window.frame[0],
                    window.frame[1], window.frame[2], window.frame[3], window.client[0],
                    window.client[1], window.client[2], window.client[3],
                    window.appId.empty() ? "-" : window.appId.c_str(), window.title.c_str());
    }
    return 0;
}

// Asks KWin to close the window of that process with that title, as a task bar's close does.
int CloseWindow(wl_display* display, Client& client, const std::vector<std::string>& args) {
    unsigned pid = 0;
    char rest = 0;
    // The %c catches anything after the number: "12" gives 1 and passes, "12x" gives 2 and "x"
    // gives 0, and both are refused. The title is one argument, so one with spaces must be quoted
    // in a shell.
    if (args.size() != 3 || std::sscanf(args[1].c_str(), "%u%c", &pid, &rest) != 1) {
        std::printf("usage: kwin_client close PID TITLE\n");
        return 1;
    }
    if (!ReadWindows(display, client)) return 1;
    for (const auto& [uuid, window] : client.windows) {
        // Both the process and the exact title must match. The function returns after the first
        // match, so where two windows share both, one is asked to close.
        if (!window.ready || window.pid != pid || window.title != args[2]) continue;
        org_kde_plasma_window_close(window.proxy);
        // Sends the request and waits until KWin has handled it. The window may still be open
        // then, as its program decides what to do when asked to close.
        if (wl_display_roundtrip(display) < 0) {
            std::printf("KWin dropped the connection\n");
            return 1;
        }
        std::printf("closed\n");
        return 0;
    }
    std::printf("KWin reports no window of process %u titled %s\n", pid, args[2].c_str());
    return 1;
}

// Plays one action of the tests' input language; false when the word is none of it.
bool Play(wl_display* display, org_kde_kwin_fake_input* input, const std::string& word) {
    InputAction action;
    if (!ParseInputAction(word, action)) return false;
    switch (action.kind) {
        case InputAction::Kind::kMove:
            // The protocol carries 24.8 fixed point numbers, in steps of 1/256: 100.5 travels as
            // 25728. The position is absolute, so it does not depend on where the pointer was.
            org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_double(action.x),
                                                            wl_fixed_from_double(action.y));
            break;
        case InputAction::Kind::kPress:
        case InputAction::Kind::kRelease:
            org_kde_kwin_fake_input_button(input, BTN_LEFT,
                                           action.kind == InputAction::Kind::kPress
                                               ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
            break;
        case InputAction::Kind::kKey:
            // Press and release go out together, so no key is left held between actions.
            // action.value is the key's code here and a number of milliseconds for a pause.
            org_kde_kwin_fake_input_keyboard_key(input, action.value,
                                                 WL_KEYBOARD_KEY_STATE_PRESSED);
            org_kde_kwin_fake_input_keyboard_key(input, action.value,
                                                 WL_KEYBOARD_KEY_STATE_RELEASED);
            break;
        case InputAction::Kind::kPause:
            // Requests wait in a buffer on this side. Without the round trip those before the
            // pause could leave together with those after it, and KWin would see no pause between
            // them.
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(action.value));
            break;
    }
    return true;
}

// main also comes here for a first word that is no command, so a mistyped command ends as an
// action that cannot be read. Words are parsed as they are played, not beforehand: those ahead of
// a bad one may already have reached KWin.
int PlayInput(wl_display* display, Client& client, const std::vector<std::string>& actions) {
    if (client.fakeInput == nullptr) {
        std::printf("KWin offers no org_kde_kwin_fake_input\n");
        return 1;
    }
    // Checked whether or not the actions hold a key, because a request newer than the bound
    // version is a protocol error that would end the connection.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(client.fakeInput)) < 4) {
        std::printf("KWin's org_kde_kwin_fake_input has no keyboard (version 4)\n");
        return 1;
    }
    // Has to come before the first action: KWin ignores fake input from a client that has not
    // authenticated.
    org_kde_kwin_fake_input_authenticate(client.fakeInput, "bresenham-line tests",
                                         "to act as the user in a test's own session");
    for (const std::string& action : actions) {
        if (!Play(display, client.fakeInput, action)) {
            std::printf("cannot read action %s\n", action.c_str());
            return 1;
        }
    }
    // Flushes the last actions and waits until KWin has read them, so that "done" holds when it is
    // printed.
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
    // The two flags end the two waits in ShowBackground: configured before a buffer may be
    // attached, shown once the frame callback has come.
    bool configured = false;
    bool shown = false;
};

// The pong must carry the ping's own serial, or KWin cannot match the two.
void Ping(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener kShellListener = {Ping};

void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    // xdg-shell wants the configure acknowledged before the commit that answers it, here the one
    // that attaches the buffer.
    xdg_surface_ack_configure(surface, serial);
    static_cast<Background*>(data)->configured = true;
}
const xdg_surface_listener kSurfaceListener = {SurfaceConfigure};

// The size KWin suggests is ignored, since the arguments fix it, and so is a request to close: the
// background stays until SIGTERM or the loss of the connection.
void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void ToplevelClose(void*, xdg_toplevel*) {}
xdg_toplevel_listener ToplevelListener() {
    xdg_toplevel_listener listener{};
    listener.configure = ToplevelConfigure;
    listener.close = ToplevelClose;
    return listener;
}
const xdg_toplevel_listener kToplevelListener = ToplevelListener();

// A frame callback fires once, so it is destroyed here. It comes after KWin has taken the commit
// it was requested for.
void Presented(void* data, wl_callback* callback, uint32_t) {
    static_cast<Background*>(data)->shown = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener kFrameListener = {Presented};

// A buffer of width x height pixels, all of one colour, in shared memory; null where it cannot be
// made.
wl_buffer* Filled(wl_shm* shm, int width, int height, uint32_t colour) {
    // Four bytes a pixel, rows without padding: 1024 x 768 gives a stride of 4096 and a size of
    // 3145728 bytes.
    const int stride = width * 4;
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const int fd = memfd_create("background", MFD_CLOEXEC);
    // A new memfd is empty, so it is given its size before it is mapped; writing to pages past its
    // end would raise SIGBUS.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return nullptr;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* pixels = static_cast<uint32_t*>(memory);
    // The colour fills the lower 24 bits, so 336699 becomes 0xFF336699. XRGB8888 ignores the top
    // byte.
    for (size_t i = 0; i < size / 4; ++i) pixels[i] = 0xFF000000u | colour;
    // The pixels stay in the memfd, as the mapping was shared; it is not needed once they are
    // written.
    munmap(memory, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when it
    // queued the request, so both can go before KWin has read anything.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

int ShowBackground(wl_display* display, Client& client, const std::vector<std::string>& args) {
    int width = 0;
    int height = 0;
    int scale = 0;
    unsigned colour = 0;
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
    // signalfd reports a signal reliably only while it is blocked. Blocking it this early also
    // keeps a SIGTERM that comes during the set-up pending, to be seen as soon as the loop at the
    // end starts.
    sigprocmask(SIG_BLOCK, &end, nullptr);

    Background background;
    xdg_wm_base_add_listener(client.shell, &kShellListener, nullptr);
    background.surface = wl_compositor_create_surface(client.compositor);
    org_kde_plasma_surface* role =
        org_kde_plasma_shell_get_surface(client.plasmaShell, background.surface);
    // Role and position are set before the first commit, so KWin knows them when it maps the
    // window. A plain xdg toplevel has no request to place itself.
    org_kde_plasma_surface_set_role(role, ORG_KDE_PLASMA_SURFACE_ROLE_DESKTOP);
    org_kde_plasma_surface_set_position(role, 0, 0);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(client.shell, background.surface);
    xdg_surface_add_listener(surface, &kSurfaceListener, &background);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "desktop");
    // A commit without a buffer, as xdg-shell asks: KWin answers it with the first configure, and
    // attaching a buffer before that is a protocol error.
    wl_surface_commit(background.surface);
    // A lost connection ends this wait too; the wait for shown then ends as well and reports it.
    while (!background.configured && wl_display_dispatch(display) >= 0) {
    }
    // The buffer is in pixels and the surface in logical units: 512 x 384 at scale 2 needs a
    // buffer of 1024 x 768, which the buffer scale below maps back to 512 x 384.
    background.buffer = Filled(client.shm, width * scale, height * scale, colour);
    if (background.buffer == nullptr) {
        std::printf("no shared memory for the background\n");
        return 1;
    }
    wl_surface_set_buffer_scale(background.surface, scale);
    wl_surface_attach(background.surface, background.buffer, 0, 0);
    // This request counts in surface units, so the size is not multiplied by the scale.
    wl_surface_damage(background.surface, 0, 0, width, height);
    // The callback belongs to the next commit, so it is requested before it.
    wl_callback_add_listener(wl_surface_frame(background.surface), &kFrameListener, &background);
    wl_surface_commit(background.surface);
    while (!background.shown && wl_display_dispatch(display) >= 0) {
    }
    if (!background.shown) {
        std::printf("KWin dropped the connection\n");
        return 1;
    }
    std::printf("ready\n");
    // Into a pipe, stdout is held back until its buffer fills or the program ends; a test waiting
    // for "ready" would wait in vain.
    std::fflush(stdout);
    // KWin's pings are answered until SIGTERM comes: a window that does not answer them is shown
    // as not responding.
    const int ended = signalfd(-1, &end, SFD_CLOEXEC);
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {ended, POLLIN, 0}};
    // The flush sends the pongs queued by the last dispatch before poll sleeps without a time
    // limit. When poll returns and the signal's descriptor is quiet, the display's has something,
    // so the dispatch does not block on an idle connection.
    while (wl_display_flush(display) >= 0 && poll(fds, 2, -1) > 0 && fds[1].revents == 0) {
        if (wl_display_dispatch(display) < 0) break;
    }
    close(ended);
    return 0;
}

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* client = static_cast<Client*>(data);
    // An output may list several modes; the flag marks the one in use.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    client->mode[0] = width;
    client->mode[1] = height;
}
void OutputDone(void* data, wl_output*) { static_cast<Client*>(data)->outputDone = true; }
void OutputScale(void* data, wl_output*, int32_t factor) {
    static_cast<Client*>(data)->scale = factor;
}
wl_output_listener OutputListener() {
    wl_output_listener listener{};
    listener.geometry = OutputGeometry;
    listener.mode = OutputMode;
    listener.done = OutputDone;
    listener.scale = OutputScale;
    return listener;
}
const wl_output_listener kOutputListener = OutputListener();

int ShowOutput(wl_display* display, Client& client) {
    if (client.output == nullptr) {
        std::printf("KWin offers no wl_output\n");
        return 1;
    }
    wl_output_add_listener(client.output, &kOutputListener, &client);
    // done closes the group of events that describe the output, so mode and scale are both in by
    // then.
    while (!client.outputDone && wl_display_dispatch(display) >= 0) {
    }
    std::printf("%dx%d %d\n", client.mode[0], client.mode[1], client.scale);
    return 0;
}

// What KWin answered to a configuration: 0 while it has not, 1 applied, -1 failed.
void Applied(void* data, kde_output_configuration_v2*) { *static_cast<int*>(data) = 1; }
void Failed(void* data, kde_output_configuration_v2*) { *static_cast<int*>(data) = -1; }
kde_output_configuration_v2_listener ConfigurationListener() {
    kde_output_configuration_v2_listener listener{};
    listener.applied = Applied;
    listener.failed = Failed;
    return listener;
}
const kde_output_configuration_v2_listener kConfigurationListener = ConfigurationListener();

#ifdef KDE_OUTPUT_DEVICE_REGISTRY_V2_OUTPUT_SINCE_VERSION
// A newer KWin hands out its outputs' devices through a registry, each in an event.
void RegistryOutput(void* data, kde_output_device_registry_v2*, kde_output_device_v2* device) {
    auto* client = static_cast<Client*>(data);
    // Keeps the first device, so a later one does not replace it.
    if (client->outputDevice == nullptr) client->outputDevice = device;
}
void RegistryFinished(void*, kde_output_device_registry_v2*) {}
kde_output_device_registry_v2_listener RegistryListener() {
    kde_output_device_registry_v2_listener listener{};
    listener.output = RegistryOutput;
    listener.finished = RegistryFinished;
    return listener;
}
const kde_output_device_registry_v2_listener kRegistryOutputListener = RegistryListener();
#endif

int SetScale(wl_display* display, Client& client, const std::vector<std::string>& args) {
    double factor = 0;
    if (args.size() != 2 || std::sscanf(args[1].c_str(), "%lf", &factor) != 1 || factor <= 0) {
        std::printf("usage: kwin_client scale FACTOR\n");
        return 1;
    }
#ifdef KDE_OUTPUT_DEVICE_REGISTRY_V2_OUTPUT_SINCE_VERSION
    // Asked just where the device was not announced as a global of its own. The round trip brings
    // the registry's output events, which set outputDevice.
    if (client.outputDevice == nullptr && client.outputRegistry != nullptr) {
        kde_output_device_registry_v2_add_listener(client.outputRegistry, &kRegistryOutputListener,
                                                   &client);
        wl_display_roundtrip(display);
    }
#endif
    if (client.outputManagement == nullptr || client.outputDevice == nullptr) {
        std::printf("KWin offers no kde_output_management_v2 or no output device\n");
        return 1;
    }
    // The listener writes to this local variable, so nothing may dispatch events for the
    // configuration after this function returns; main disconnects next.
    int answer = 0;
    kde_output_configuration_v2* configuration =
        kde_output_management_v2_create_configuration(client.outputManagement);
    kde_output_configuration_v2_add_listener(configuration, &kConfigurationListener, &answer);
    // Also 24.8 fixed point: 1.25 goes out as 320, and a factor that is no multiple of 1/256 is
    // approximated. The change takes effect with apply, not here.
    kde_output_configuration_v2_scale(configuration, client.outputDevice,
                                      wl_fixed_from_double(factor));
    kde_output_configuration_v2_apply(configuration);
    // Ends with KWin's answer or when the connection is lost; the latter leaves 0, which is
    // printed as "failed".
    while (answer == 0 && wl_display_dispatch(display) >= 0) {
    }
    std::printf("%s\n", answer > 0 ? "applied" : "failed");
    return answer > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::printf(
            "usage: kwin_client globals | output | windows | close PID TITLE | background ... | "
            "scale FACTOR | ACTION...\n");
        return 1;
    }
    // With null, libwayland takes the display from the environment, WAYLAND_DISPLAY above all.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::printf("no Wayland display\n");
        return 1;
    }
    Client client;
    client.registry = wl_display_get_registry(display);
    wl_registry_add_listener(client.registry, &kRegistryListener, &client);
    // Global runs within this round trip, so when it returns, the globals are listed and the
    // pointers the commands check are set.
    wl_display_roundtrip(display);
    int status = 0;
    if (args[0] == "globals") {
        for (const std::string& global : client.globals) std::printf("%s\n", global.c_str());
    } else if (args[0] == "output") {
        status = ShowOutput(display, client);
    } else if (args[0] == "scale") {
        status = SetScale(display, client, args);
    } else if (args[0] == "background") {
        status = ShowBackground(display, client, args);
    } else if (args[0] == "windows") {
        status = ListWindows(display, client);
    } else if (args[0] == "close") {
        status = CloseWindow(display, client, args);
    } else {
        status = PlayInput(display, client, args);
    }
    std::fflush(stdout);
    wl_display_disconnect(display);
    return status;
}
