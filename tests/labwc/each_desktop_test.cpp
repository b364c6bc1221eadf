// SPDX-License-Identifier: Zlib
// The scenarios every desktop shares (tests/support/each_desktop.h) on labwc's rows: each way of
// starting the program (CompositorDrivers), with labwc's own title bar's close button among the
// endings, and on an output scaled twice (as wlr-randr sets it), where labwc scales a window with
// a linear filter even at a whole scale (sway takes the nearest pixel there), so the frame it
// scales is blurred, every line pixel in its place; closed there with its close button alone.

#include "tests/desktops/labwc/labwc_session.h"
#include "tests/wayland/compositor_rows.h"

namespace {

std::vector<DesktopRow> LabwcRows() {
    return CompositorRows(
        [](bool xwayland, double scale) { return std::make_unique<Labwc>(xwayland, scale); }, true,
        {Shown::kBlurred, Shown::kExact, {}});
}

}  // namespace

DESKTOP_ROWS(Labwc, LabwcRows());
