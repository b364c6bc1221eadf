// SPDX-License-Identifier: Zlib
// A title bar read from a picture: its colour, and the runs of columns drawn on across it.

#include "tests/support/title_bar.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

// Finds the close button in a captured title bar by colour alone. ReadTitleBar takes the commonest
// pixel as the background and uses Differs to turn the other columns into runs; HasTitle and
// CloseButton then judge a run by its width and place relative to the bar's height.
// FindCloseButton chains capture, reading and choice, and turns the column into screen pixels. It
// writes x and y only on success, and why only on failure.
bool Differs(unsigned a, unsigned b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 48 || d < -48) return true;
    }
    return false;
}

TitleBar ReadTitleBar(const Picture& picture, int gap) {
    TitleBar bar;
    bar.width = picture.width;
    bar.height = picture.height;
    std::map<unsigned, int> counts;
    for (const unsigned pixel : picture.pixels) ++counts[pixel];
    for (const auto& [pixel, count] : counts) {
        // A strict comparison, so on a tie the lower pixel value stays.
        if (count > counts[bar.colour]) bar.colour = pixel;
    }
    int last = -picture.height;
    for (int x = 0; x < picture.width; ++x) {
        bool drawn = false;
        // In a bar 24 high these are rows 6 to 17.
        for (int y = picture.height / 4; y < picture.height * 3 / 4 && !drawn; ++y) {
            drawn = Differs(picture.At(x, y), bar.colour);
        }
        if (!drawn) continue;
        // With a gap of 8 and the last drawn column 20, column 27 extends the run and column 28
        // starts a new one.
        if (!bar.runs.empty() && x - last < gap) {
            bar.runs.back().second = x;
        } else {
            bar.runs.emplace_back(x, x);
        }
        last = x;
    }
    return bar;
}

std::string Describe(const TitleBar& bar) {
    std::ostringstream text;
    text << bar.width << " x " << bar.height << " of colour " << std::hex << bar.colour << std::dec
         << ", drawn on at columns";
    for (const auto& [first, last] : bar.runs) text << " " << first << "-" << last;
    return text.str();
}

bool HasTitle(const TitleBar& bar) {
    for (const auto& [first, last] : bar.runs) {
        // first + last is twice the run's centre, so it compares with the whole width: 270-380 in
        // a bar 640 wide gives 650 - 640 = 10, a centre 5 columns off.
        const bool centred = std::abs(first + last - bar.width) <= bar.height;
        if (last - first >= bar.height && centred) return true;
    }
    return false;
}

int CloseButton(const TitleBar& bar) {
    // A single run may be the title itself.
    if (bar.runs.size() < 2) return -1;
    const auto [first, last] = bar.runs.back();
    // In a bar 640 x 24 the run must start at column 592 or later; 610-620 qualifies and gives
    // 615.
    if (last - first > bar.height || first < bar.width - 2 * bar.height) return -1;
    return (first + last) / 2;
}

bool FindCloseButton(Desktop& desktop, const PlacedWindow& window, int& x, int& y,
                     std::string& why) {
    const Rect strip{window.content.x, window.frame.y, window.content.width,
                     window.content.y - window.frame.y};
    if (strip.height < 8) {
        why = desktop.Name() + " draws no title bar above the window (" +
              std::to_string(strip.height) + " pixels)";
        return false;
    }
    const Picture picture = desktop.Capture(strip);
    if (!picture.error.empty()) {
        why = picture.error;
        return false;
    }
    // A title's words are closer than a third of the bar's height, its buttons farther apart.
    const TitleBar bar = ReadTitleBar(picture, strip.height / 3);
    const bool titled = std::any_of(bar.runs.begin(), bar.runs.end(), [&](const auto& run) {
        return run.second - run.first > bar.height;
    });
    const int column = CloseButton(bar);
    if (!titled || column < 0) {
        why = desktop.Name() + "'s title bar shows no title and close button: " + Describe(bar);
        return false;
    }
    x = strip.x + column;
    y = strip.y + strip.height / 2;
    return true;
}
