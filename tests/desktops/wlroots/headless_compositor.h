// SPDX-License-Identifier: Zlib
#pragma once

// What the wlroots compositors of the tests (sway, labwc) share: a compositor of a test's own on
// its headless backend, with the tests' virtual pointer and keyboard, and grim's picture of its
// output.

#include <memory>
#include <string>
#include <vector>

#include "tests/desktops/wlroots/virtual_input.h"
#include "tests/support/desktop.h"
#include "tests/support/process.h"
#include "tests/support/runtime_folder.h"
#include "tests/support/scaled_frame.h"

// A wlroots compositor of a test's own on its headless backend with the pixman renderer, in a
// runtime folder of its own (a fresh temporary one, mode 0700): what sway and labwc share. Its only
// input devices are the tests' virtual pointer and keyboard (wayland_input), where asked for: made
// once it is up, before any program starts, as a desktop has them; the pointer rests in the
// output's far corner (both compositors draw the cursor into the output). A subclass starts it
// (Start), waits until it is up and then, with the devices, lists its globals (OnceUp).
class HeadlessCompositor : public Desktop {
public:
    ~HeadlessCompositor() override;
    HeadlessCompositor(const HeadlessCompositor&) = delete;
    HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;

    std::string Error() const override { return error; }
    // What a client of this compositor has in its environment, as entries for Process: the runtime
    // folder, the Wayland display and the X display, or "DISPLAY" to remove it.
    std::vector<std::string> ClientEnv() const override;
    // Ends the compositor under its clients, and its Xwayland with it.
    bool EndDisplay() override;
    std::vector<std::string> Stop() override;
    // Through the virtual pointer and keyboard, the pointer's positions in the output's pixels; the
    // pointer moved off the window at the end, near the output's far corner.
    bool PlayInput(const PlacedWindow& window, std::string& why) override;
    // Whether it lists wp_fifo_manager_v1 among its globals.
    bool OffersFifo() override { return Offers("wp_fifo_manager_v1"); }

    // Whether it offers the global of that name to its clients, as it listed them once up with the
    // devices (OnceUp).
    bool Offers(const std::string& global) const;
    // Plays actions of the tests' input language (tests/support/user_input.h) through the virtual
    // pointer and keyboard; tells whether the compositor took them all, with why where not.
    bool Play(const std::vector<std::string>& actions, std::string& why);

    // Runs a command as a client of the compositor and gives its standard output; status as for
    // Process, -1 when it did not end within 10 s.
    std::string Run(const std::vector<std::string>& argv, int* status = nullptr) const;

    std::string error;           // why the compositor is not ready; empty once it is
    std::string waylandDisplay;  // "wayland-N"
    std::string x11Display;      // ":N" where its clients are given its Xwayland, else empty

protected:
    // The runtime folder's name starts with prefix.
    explicit HeadlessCompositor(const std::string& prefix);
    // Starts the compositor, its environment the backend's, then env.
    void Start(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    // Says in error why the compositor is not up where it ended or did not come up in time, with
    // what was seen of it (state).
    void SayWhyNotUp(bool up, double seconds, const std::string& state);
    // Once it is up, with its output of width x height pixels, where it is to have the devices:
    // lists its globals and makes the virtual pointer and keyboard; says in error why where it
    // could not. A compositor without them (a host of another) runs nothing more.
    void OnceUp(int width, int height, bool devices);

    RuntimeFolder runtime;  // dropped after the compositor, which is stopped first
    std::unique_ptr<Process> compositor;

private:
    std::string program;  // the compositor's, for messages
    std::vector<std::string> globals;
    std::unique_ptr<VirtualInput> input;
    int outputWidth = 0;  // in pixels
    int outputHeight = 0;
};

// A binary PPM (P6, 8 bits a channel), as grim writes it, as a picture; an empty one when the text
// is not such a file.
Picture ParsePpm(const std::string& ppm);

// The picture of a wlroots compositor's one headless output (HEADLESS-1), grim run as its client
// with env; the picture's error says why where there is none.
Picture GrimOutput(const std::vector<std::string>& env);
// An area of that output (of outputWidth x outputHeight pixels at that scale) in its own pixels,
// clipped to it: grim's capture of the area alone at scale 1, else cut from the whole output's.
Picture GrimCapture(const std::vector<std::string>& env, const Rect& area, int outputWidth,
                    int outputHeight, double scale);
