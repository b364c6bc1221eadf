// SPDX-License-Identifier: Zlib
// Micro-benchmarks of the frame buffer, each beside the limit it should reach: Clear against
// std::fill of as many words, SetPixel against plain array writes, Present against the same three
// SDL calls made directly. After the runs, prints the ratio of the medians of each pair.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "framebuffer/screen.h"
#include "tests/support/frame.h"  // generated from cmake/window.cmake

namespace {

constexpr int kWidth = kFrameWidth;
constexpr int kHeight = kFrameHeight;
constexpr float kSlope = 1.0f / static_cast<float>(kFrameLineRun);

// The demo's row for column x: the line equation in single precision, truncated.
int LineRow(int x) { return static_cast<int>(kSlope * static_cast<float>(x)); }

// The index of the demo's pixel in column x of a word array.
std::size_t LineIndex(int x) { return static_cast<std::size_t>(x + LineRow(x) * kWidth); }

// A buffered screen of its own for each benchmark run, like the vectors of the plain loops, on
// SDL's dummy video driver and software renderer.
class BenchScreen {
public:
    BenchScreen() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        screen.Open("bench", kWidth, kHeight);
        screen.CreateBuffer();
    }
    ~BenchScreen() { screen.Close(); }
    BenchScreen(const BenchScreen&) = delete;
    BenchScreen& operator=(const BenchScreen&) = delete;

    CScreen screen;
};

void ScreenClear(benchmark::State& state) {
    BenchScreen bench;
    CScreen& screen = bench.screen;
    CColor c(1, 2, 3, 255);
    for (auto _ : state) {
        screen.Clear(c);
        benchmark::ClobberMemory();
        ++c.r;
    }
}

void FillWords(benchmark::State& state) {
    std::vector<Uint32> words(kWidth * kHeight);
    Uint32 word = 0xFF030201;
    for (auto _ : state) {
        std::fill(words.begin(), words.end(), word);
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
        ++word;
    }
}

void DemoLine(benchmark::State& state) {
    BenchScreen bench;
    CScreen& screen = bench.screen;
    const CColor white(255, 255, 255, 255);
    for (auto _ : state) {
        for (int x = 0; x <= kFrameLineLastX; ++x) {
            screen.SetPixel(x, LineRow(x), white);
        }
        benchmark::ClobberMemory();
    }
}

void PlainLine(benchmark::State& state) {
    std::vector<Uint32> words(kWidth * kHeight);
    for (auto _ : state) {
        for (int x = 0; x <= kFrameLineLastX; ++x) {
            words[LineIndex(x)] = 0xFFFFFFFF;
        }
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
}

void SetPixelSweep(benchmark::State& state) {
    BenchScreen bench;
    CScreen& screen = bench.screen;
    CColor c(1, 2, 3, 255);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) screen.SetPixel(x, y, c);
        }
        benchmark::ClobberMemory();
        ++c.g;
    }
}

void PlainSweep(benchmark::State& state) {
    std::vector<Uint32> words(kWidth * kHeight);
    Uint32 word = 0xFF030201;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) words[static_cast<std::size_t>(x + y * kWidth)] = word;
        }
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
        word += 0x100;
    }
}

// Both Present benchmarks show the demo's frame: what SDL's blitter does depends on the pixels.
// The same sweep over an array of CColor through a local pointer.
void PlainColorSweep(benchmark::State& state) {
    std::vector<CColor> colors(kWidth * kHeight);
    CColor* const array = colors.data();
    CColor c(1, 2, 3, 255);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) array[x + y * kWidth] = c;
        }
        benchmark::DoNotOptimize(array);
        benchmark::ClobberMemory();
        ++c.g;
    }
}

void ScreenPresent(benchmark::State& state) {
    BenchScreen bench;
    CScreen& screen = bench.screen;
    screen.Clear(CColor(0, 0, 0, 255));
    for (int x = 0; x <= kFrameLineLastX; ++x) {
        screen.SetPixel(x, LineRow(x), CColor(255, 255, 255, 255));
    }
    for (auto _ : state) screen.Present();
}

// The same upload, copy and present as CScreen::Present, on a window, renderer and texture made
// the same way, with no facade between.
void DirectPresent(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window =
        SDL_CreateWindow("direct", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                         kHeight, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32,
                                             SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
    std::vector<Uint32> words(kWidth * kHeight, 0xFF000000);
    for (int x = 0; x <= kFrameLineLastX; ++x) {
        words[LineIndex(x)] = 0xFFFFFFFF;
    }
    for (auto _ : state) {
        SDL_UpdateTexture(texture, nullptr, words.data(), kWidth * 4);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

BENCHMARK(ScreenClear);
BENCHMARK(FillWords);
BENCHMARK(DemoLine);
BENCHMARK(PlainLine);
BENCHMARK(SetPixelSweep);
BENCHMARK(PlainSweep);
BENCHMARK(PlainColorSweep);
BENCHMARK(ScreenPresent);
BENCHMARK(DirectPresent);

// Keeps the median real time of each benchmark as the runs are reported.
class MedianKeeper : public benchmark::ConsoleReporter {
public:
    MedianKeeper() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

struct Pair {
    const char* ours;
    const char* limit;
    double goal;  // the ratio ours / limit that is good enough
};

}  // namespace

int main(int argc, char** argv) {
    // Every array from the heap, none mapped on its own: a mapping starts 16 bytes into a page,
    // and where an upload's source and SDL's destination both do, the copy runs three times slower
    // (4K aliasing), which would measure where glibc put the arrays rather than the code.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n| ours | limit | median ours | median limit | ratio | goal |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Pair& pair :
         {Pair{"ScreenClear", "FillWords", 1.05}, Pair{"DemoLine", "PlainLine", 1.10},
          Pair{"SetPixelSweep", "PlainSweep", 1.10}, Pair{"SetPixelSweep", "PlainColorSweep", 1.10},
          Pair{"ScreenPresent", "DirectPresent", 1.02}}) {
        const auto ours = reporter.medians.find(pair.ours);
        const auto limit = reporter.medians.find(pair.limit);
        if (ours == reporter.medians.end() || limit == reporter.medians.end()) continue;
        const double ratio = ours->second / limit->second;
        std::printf("| %s | %s | %.1f ns | %.1f ns | %.3f | <= %.2f %s |\n", pair.ours, pair.limit,
                    ours->second, limit->second, ratio, pair.goal,
                    ratio <= pair.goal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
