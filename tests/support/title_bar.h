// SPDX-License-Identifier: Zlib
#pragma once

// What a picture of a title bar shows, as the window tests read it where the desktop or SDL draws
// one: its colour, and the runs of columns drawn on across it (the title, the buttons).

#include <string>
#include <utility>
#include <vector>

#include "tests/support/desktop.h"
#include "tests/support/scaled_frame.h"

// What a picture of the strip above a window's content shows: the colour of most of its pixels,
// and the runs of columns where something else is drawn across its middle rows (below rounded
// corners and above a lower edge), runs closer than a gap counting as one.
struct TitleBar {
    int width = 0;
    int height = 0;
    unsigned colour = 0;
    std::vector<std::pair<int, int> > runs;  // first and last column of each
};

// gap: how close two runs may come and still be two (a title's words are closer than its buttons).
TitleBar ReadTitleBar(const Picture& picture, int gap);

std::string Describe(const TitleBar& bar);

// Whether a pixel differs from another in a channel by more than a faint shade.
bool Differs(unsigned a, unsigned b);

// The title's run: wider than the bar is high and centred on the bar within half its height.
bool HasTitle(const TitleBar& bar);

// The close button: the last run, no wider than the bar is high, within two heights of its right
// end; its centre's column, or -1.
int CloseButton(const TitleBar& bar);

// Where the close button of the title bar above a window shows on a desktop's screen, found in the
// desktop's capture of the strip above the window's content (across the content's columns, inside
// the frame's edges) as a user finds it there: a title (the one run wider than the bar is high;
// centred between buttons that differ from one desktop to another, so only its width tells it) and
// a close button after it. The middle of the button in the screen's pixels; false, with what was
// seen in why, where there is none.
bool FindCloseButton(Desktop& desktop, const PlacedWindow& window, int& x, int& y,
                     std::string& why);
