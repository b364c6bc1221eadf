// SPDX-License-Identifier: Zlib
// What a picture of the screen holds of the demo's frame, whole pixels or resampled.

#include "tests/support/scaled_frame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

constexpr int kLinePixels = kFrameLineLastX + 1;
const std::string kFramePixels = std::to_string(kFrameWidth * kFrameHeight);
constexpr int kNear = 2;  // screen pixels around the line where a filter may spread it
// A line pixel is lost where no screen pixel of its square reaches 96 of 255: a linear filter
// leaves about half of white in one of them (127 for a whole frame pixel split in two at 1.25x),
// while its neighbours' blur lights the square of one not drawn up to a quarter (65 under sway at
// 1.25x, the line's last pixel not drawn).
constexpr int kLostBelow = 96;

// The screen pixels [from, to) that frame pixel i covers at this scale, partly or wholly.
struct Span {
    int from;
    int to;
};

Span Footprint(int i, double scale) {
    return {static_cast<int>(std::floor(i * scale)), static_cast<int>(std::ceil((i + 1) * scale))};
}

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFFu); }

// How white a pixel is: its dimmest channel.
int Whiteness(uint32_t rgb) {
    return std::min({Channel(rgb, 16), Channel(rgb, 8), Channel(rgb, 0)});
}

int Brightest(uint32_t rgb) {
    return std::max({Channel(rgb, 16), Channel(rgb, 8), Channel(rgb, 0)});
}

// How far a pixel lies from pure black or pure white: its farthest channel.
int Softness(uint32_t rgb) {
    int softness = 0;
    for (const int shift : {16, 8, 0}) {
        const int c = Channel(rgb, shift);
        softness = std::max(softness, std::min(c, 255 - c));
    }
    return softness;
}

int BlackRun(const Picture& picture, int x, int y, int dx, int dy) {
    int run = 0;
    while (x < picture.width && y < picture.height && picture.At(x, y) == 0) {
        ++run;
        x += dx;
        y += dy;
    }
    return run;
}

// Screen pixels [left, right) x [top, bottom).
struct Square {
    int left;
    int top;
    int right;
    int bottom;
};

// How far a screen pixel lies from a square: screen pixels along the axis where it lies farther, 0
// inside.
int Distance(int x, int y, const Square& square) {
    const int dx = x < square.left ? square.left - x : std::max(0, x - square.right + 1);
    const int dy = y < square.top ? square.top - y : std::max(0, y - square.bottom + 1);
    return std::max(dx, dy);
}

// The line pixels' squares at this scale, and the bounds of them all.
struct LineSquares {
    std::vector<Square> squares;
    Square bounds;
};

LineSquares SquaresOfTheLine(double scaleX, double scaleY) {
    LineSquares line{{}, {INT_MAX, INT_MAX, 0, 0}};
    for (int i = 0; i < kLinePixels; ++i) {
        const Span across = Footprint(i, scaleX);
        const Span down = Footprint(i / kFrameLineRun, scaleY);
        line.squares.push_back({across.from, down.from, across.to, down.to});
        line.bounds = {std::min(line.bounds.left, across.from),
                       std::min(line.bounds.top, down.from), std::max(line.bounds.right, across.to),
                       std::max(line.bounds.bottom, down.to)};
    }
    return line;
}

// How far a screen pixel of the window lies from the nearest line pixel's square. The squares run
// from the bounds' top-left corner, the window's, to their bottom-right one, where the last square
// lies: a pixel beyond the bounds by as much as they are wide and high lies as far from that square
// as from the bounds, and no nearer to any other.
int DistanceToLine(int x, int y, const LineSquares& line) {
    const int fromBounds = Distance(x, y, line.bounds);
    const int extent =
        std::max(line.bounds.right - line.bounds.left, line.bounds.bottom - line.bounds.top);
    if (fromBounds >= extent) return fromBounds;
    int nearest = INT_MAX;
    for (const Square& square : line.squares) nearest = std::min(nearest, Distance(x, y, square));
    return nearest;
}

// Grey at half of white or more: a white screen pixel dimmed by something drawn over it.
bool DimmedWhite(uint32_t rgb) {
    const uint32_t red = rgb >> 16;
    return red >= 0x80 && rgb == red * 0x010101u;
}

// Counts the frame pixels shown as exact k x k squares of screen pixels, and the line pixels among
// them exact only for dimmedRows; notes the first few screen pixels unlike the frame's.
void CountExactBlocks(const Picture& picture, int k, int dimmedRows, FrameOnScreen* frame) {
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const uint32_t expected = FramePixel(x, y);
            bool same = true;
            bool dimmed = false;
            for (int sy = y * k; sy < (y + 1) * k; ++sy) {
                for (int sx = x * k; sx < (x + 1) * k; ++sx) {
                    const uint32_t rgb = picture.At(sx, sy);
                    if (rgb == expected) continue;
                    if (sy < dimmedRows && expected != kFrameBackground && DimmedWhite(rgb)) {
                        dimmed = true;
                        continue;
                    }
                    same = false;
                    if (++wrong <= 5) {
                        first << " (" << sx << ", " << sy << ")=" << std::hex << rgb << std::dec;
                    }
                }
            }
            frame->exactBlocks += same ? 1 : 0;
            frame->dimmed += same && dimmed ? 1 : 0;
        }
    }
    frame->wrong = first.str();
}

std::string Dimmed(const FrameOnScreen& frame) {
    if (frame.dimmed == 0) return "";
    return " (" + std::to_string(frame.dimmed) +
           " line pixels of them dimmed by what is drawn over the window)";
}

}  // namespace

const char* Name(Shown shown) {
    switch (shown) {
        case Shown::kExact:
            return "exact";
        case Shown::kSharp:
            return "sharp";
        case Shown::kBlurred:
            return "blurred";
        case Shown::kBroken:
            return "broken";
    }
    return "?";
}

FrameOnScreen LookAtFrame(const Picture& picture, double scaleX, double scaleY,
                          const Allowance& allowance) {
    FrameOnScreen frame;
    frame.width = BlackRun(picture, 0, static_cast<int>(100 * scaleY), 1, 0);
    frame.height = BlackRun(picture, static_cast<int>(100 * scaleX), 0, 0, 1);
    const int width = static_cast<int>(std::ceil(kFrameWidth * scaleX - 1e-9));
    const int height = static_cast<int>(std::ceil(kFrameHeight * scaleY - 1e-9));
    if (!picture.error.empty()) {
        frame.error = picture.error;
        return frame;
    }
    if (width > picture.width || height > picture.height || width < 2 || height < 2) {
        frame.error = "a window of " + std::to_string(width) + " x " + std::to_string(height) +
                      " screen pixels does not fit in the picture's " +
                      std::to_string(picture.width) + " x " + std::to_string(picture.height);
        return frame;
    }
    const long whole = std::lround(scaleX);
    const bool wholeScale = whole >= 1 && std::fabs(scaleX - static_cast<double>(whole)) < 1e-9 &&
                            std::fabs(scaleY - static_cast<double>(whole)) < 1e-9;
    if (wholeScale) {
        CountExactBlocks(picture, static_cast<int>(whole), allowance.dimmedRows, &frame);
    }

    const LineSquares line = SquaresOfTheLine(scaleX, scaleY);
    frame.dimmestLine = 255;
    for (const Square& square : line.squares) {
        int peak = 0;
        for (int y = square.top; y < square.bottom; ++y) {
            for (int x = square.left; x < square.right; ++x) {
                peak = std::max(peak, Whiteness(picture.At(x, y)));
            }
        }
        frame.dimmestLine = std::min(frame.dimmestLine, peak);
        frame.lost += peak < kLostBelow ? 1 : 0;
    }
    const int edge = allowance.blendedEdges ? 1 : 0;
    for (int y = 0; y < height - edge; ++y) {
        for (int x = 0; x < width - edge; ++x) {
            const uint32_t rgb = picture.At(x, y);
            frame.softest = std::max(frame.softest, Softness(rgb));
            if (rgb == 0) continue;
            const int distance = DistanceToLine(x, y, line);
            frame.reach = std::max(frame.reach, distance);
            if (distance > kNear) frame.stray = std::max(frame.stray, Brightest(rgb));
        }
    }

    if (wholeScale && frame.exactBlocks == kFrameWidth * kFrameHeight) {
        frame.shown = Shown::kExact;
        frame.block = static_cast<int>(whole);
    } else if (frame.lost > 0 || frame.stray > 0) {
        frame.shown = Shown::kBroken;
    } else {
        frame.shown = frame.softest <= kSharpness ? Shown::kSharp : Shown::kBlurred;
    }
    return frame;
}

bool Drawn(const FrameOnScreen& frame) {
    return frame.error.empty() && frame.exactBlocks >= kFrameWidth * kFrameHeight * 3 / 4 &&
           (frame.lost < kLinePixels || frame.reach > 0);
}

std::string Describe(const FrameOnScreen& frame) {
    if (!frame.error.empty()) return frame.error;
    std::string text = std::string(Name(frame.shown)) + ": the window " +
                       std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                       " screen pixels";
    if (frame.shown == Shown::kExact) {
        return text + ", each frame pixel " +
               (frame.block == 1 ? std::string("one to one")
                                 : "a " + std::to_string(frame.block) + " x " +
                                       std::to_string(frame.block) + " square") +
               ", " + std::to_string(frame.exactBlocks) + " of " + kFramePixels + " exact" +
               Dimmed(frame);
    }
    if (frame.exactBlocks > 0) {
        text += ", " + std::to_string(frame.exactBlocks) + " of " + kFramePixels +
                " frame pixels exact" + Dimmed(frame);
    }
    if (!frame.wrong.empty()) text += ", unlike the frame:" + frame.wrong;
    return text + "; the dimmest line pixel peaks at " + std::to_string(frame.dimmestLine) +
           " of 255, " + std::to_string(frame.lost) + " of " + std::to_string(kLinePixels) +
           " lost; away from the line the " + "brightest channel is " +
           std::to_string(frame.stray) + ", lit pixels reach " + std::to_string(frame.reach) +
           " screen pixels from it; window pixels lie up to " + std::to_string(frame.softest) +
           " from black or white";
}
