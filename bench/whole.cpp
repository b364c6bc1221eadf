// SPDX-License-Identifier: Zlib
// Whole-program figures of the demo against the bare-SDL baseline, run in pairs (A B A B ...) on
// one private Xvfb: the time from launch to the first correct frame in the X server, the peak
// resident memory while waiting in the loop, the cores used while waiting, and the instructions of
// one whole headless run under callgrind. Prints the medians and the median of the per-pair ratios.
//
// usage: whole_bench DEMO BASELINE QUIT_AT_ONCE_LIBRARY [PAIRS]

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temporary_folder.h"
#include "tests/support/text.h"
#include "tests/desktops/x11/xsession.h"

namespace {

struct Run {
    double firstFrame = 0;  // seconds from launch
    double peakMiB = 0;     // VmHWM while waiting in the loop
    double cores = 0;       // CPU seconds per second while waiting
};

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "whole_bench: %s\n", why.c_str());
    std::exit(1);
}

// One windowed run; renderer names the environment entries of the renderer to ask for.
Run Windowed(XvfbDesktop& desktop, const std::string& program,
             const std::vector<std::string>& renderer) {
    Run run;
    std::vector<std::string> env = desktop.ClientEnv();
    env.insert(env.end(), {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"});
    env.insert(env.end(), renderer.begin(), renderer.end());
    const auto start = Clock::now();
    Process process({program}, env);
    PlacedWindow window;
    FrameOnScreen frame;
    WaitFor(kStartTimeout, [&] {
        window = desktop.Find(process);
        frame = LookAtFrame(desktop.Capture(window.content), 1, 1);
        return (window.found && frame.shown == Shown::kExact) || !process.Running();
    });
    if (window.content.width != kFrameWidth || window.content.height != kFrameHeight ||
        frame.shown != Shown::kExact)
        Die(program + ": " + Describe(frame));
    run.firstFrame = SecondsSince(start);

    const double cpu = CpuSeconds(process.pid);
    const auto waiting = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run.cores = (CpuSeconds(process.pid) - cpu) / SecondsSince(waiting);
    run.peakMiB = StatusKiB(process.pid, "VmHWM") / 1024;

    desktop.Close(process, window);
    if (!process.WaitExit(5) || process.status != 0) Die(program + " did not close cleanly");
    return run;
}

// Instructions of a whole run under SDL's dummy video driver and software renderer, its event loop
// ended by the first poll.
double Instructions(const std::string& program, const std::string& quitAtOnce) {
    const std::string out = TempDir() + "/whole_bench.callgrind." + std::to_string(getpid());
    Process process({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, program},
                    {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy",
                     "SDL_RENDER_DRIVER=software", "LD_PRELOAD=" + quitAtOnce});
    if (!process.WaitExit(120) || process.status != 0)
        Die(program + " under callgrind: " + process.Err());
    std::istringstream lines(ReadFile(out));
    unlink(out.c_str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("summary: ", 0) == 0) return std::stod(line.substr(9));
    }
    Die("no summary in callgrind's output");
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figure {
    const char* name;
    const char* unit;
    std::vector<double> demo;
    std::vector<double> baseline;
};

void Print(const Figure& figure) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < figure.demo.size(); ++i)
        ratios.push_back(figure.demo[i] / figure.baseline[i]);
    const auto [low, high] = std::minmax_element(figure.demo.begin(), figure.demo.end());
    // Counts are printed whole, so that a difference of a few instructions shows.
    const int digits = *figure.unit == '\0' ? 10 : 4;
    std::printf("| %s | %.*g %s | %.*g %s | %+.*g %s | %.4f | %.*g to %.*g |\n", figure.name,
                digits, Median(figure.demo), figure.unit, digits, Median(figure.baseline),
                figure.unit, digits, Median(figure.demo) - Median(figure.baseline), figure.unit,
                Median(ratios), digits, *low, digits, *high);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) Die("usage: whole_bench DEMO BASELINE QUIT_AT_ONCE_LIBRARY [PAIRS]");
    const std::string demo = argv[1];
    const std::string baseline = argv[2];
    const std::string quitAtOnce = argv[3];
    const int pairs = argc > 4 ? std::atoi(argv[4]) : 10;

    XvfbDesktop server;
    if (!server.Error().empty()) Die(server.Error());
    Figure frame{"launch to first correct frame", "s", {}, {}};
    // Where SDL's own start is shortest, so that the program's share of it shows.
    Figure softwareFrame{
        "launch to first correct frame, software renderer without GL", "s", {}, {}};
    const std::vector<std::string> withoutGl{"SDL_RENDER_DRIVER=software",
                                             "SDL_FRAMEBUFFER_ACCELERATION=0"};
    Figure memory{"peak resident memory while waiting", "MiB", {}, {}};
    Figure cores{"cores busy while waiting", "cores", {}, {}};
    Figure instructions{"instructions of a whole headless run", "", {}, {}};
    for (int pair = 0; pair < pairs; ++pair) {
        const Run a = Windowed(server, demo, {});
        const Run b = Windowed(server, baseline, {});
        softwareFrame.demo.push_back(Windowed(server, demo, withoutGl).firstFrame);
        softwareFrame.baseline.push_back(Windowed(server, baseline, withoutGl).firstFrame);
        frame.demo.push_back(a.firstFrame);
        frame.baseline.push_back(b.firstFrame);
        memory.demo.push_back(a.peakMiB);
        memory.baseline.push_back(b.peakMiB);
        cores.demo.push_back(a.cores);
        cores.baseline.push_back(b.cores);
        std::fprintf(stderr, "pair %d of %d\n", pair + 1, pairs);
    }
    for (int pair = 0; pair < 3; ++pair) {
        instructions.demo.push_back(Instructions(demo, quitAtOnce));
        instructions.baseline.push_back(Instructions(baseline, quitAtOnce));
    }

    std::printf(
        "| figure | demo (median) | baseline (median) | difference | median of pair ratios | "
        "demo's range |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Figure* figure : {&frame, &softwareFrame, &memory, &cores, &instructions})
        Print(*figure);
    std::printf("\n%d pairs on one Xvfb (3 for the instruction counts); nproc %ld\n", pairs,
                sysconf(_SC_NPROCESSORS_ONLN));
    return 0;
}
