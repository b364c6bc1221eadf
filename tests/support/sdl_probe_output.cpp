// SPDX-License-Identifier: Zlib
// Reading the bare-SDL probe's "key=value" lines.

#include "tests/support/sdl_probe_output.h"

#include <sstream>

#include "tests/support/text.h"

// Fills one SdlProbe from the printed lines in whatever order they come; a field whose line is
// absent keeps its default. The done line settles the result: without done=yes, step and text are
// replaced by an account of the failure, so a caller that looks at step alone still notices a
// probe that died midway.
SdlProbe ParseSdlProbe(const std::string& output, const std::string& ended) {
    SdlProbe probe;
    for (const std::string& line : Lines(output)) {
        // Only the first '=' splits, so error=a=b keeps a=b whole as its value.
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        std::istringstream words(value);
        if (key == "render-drivers") {
            for (std::string name; std::getline(words, name, ',');)
                probe.renderDrivers.push_back(name);
        } else if (key == "video-driver") {
            probe.videoDriver = value;
        } else if (key == "step") {
            probe.step = value;
        } else if (key == "error") {
            probe.text = value;
        } else if (key == "renderer") {
            probe.renderer = value;
        } else if (key == "window-size") {
            words >> probe.windowWidth >> probe.windowHeight;
        } else if (key == "output-size") {
            words >> probe.drawWidth >> probe.drawHeight;
        } else if (key == "scale-to-display") {
            probe.scaleToDisplay = value == "1";
        } else if (key == "done") {
            probe.answered = value == "yes";
        }
    }
    // What was read before the probe stopped stays in the other fields.
    if (!probe.answered) {
        probe.step = "probe";
        probe.text = "the probe did not answer: " + ended + "; it printed: " + output;
    }
    return probe;
}
