// SPDX-License-Identifier: Zlib
// Sets up the SDL stand-in from the environment, for the program built on it:
//   FAKE_SDL_TRACE  file that receives one line per SDL call
//   FAKE_SDL_FAIL   SDL function that reports failure, with the error text FAKE_SDL_ERROR
//   FAKE_SDL_EVENTS events to poll, ';' between them: "quit", "key", "idle" (an empty poll),
//                   "motion X Y"
//   FAKE_SDL_FRAME  file that receives the bytes of the last texture upload when the process ends

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/unit/fake_sdl.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void QueueEvents(const std::string& list) {
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ';');) {
        std::istringstream words(item);
        std::string kind;
        words >> kind;
        if (kind == "quit") {
            fake::Queue(fake::Event(SDL_QUIT));
        } else if (kind == "key") {
            fake::Queue(fake::Event(SDL_KEYDOWN));
        } else if (kind == "idle") {
            fake::QueueEmpty();
        } else if (kind == "motion") {
            int x = 0;
            int y = 0;
            words >> x >> y;
            fake::Queue(fake::Motion(x, y));
        } else {
            std::fprintf(stderr, "FAKE_SDL_EVENTS: unknown event '%s'\n", kind.c_str());
            std::exit(125);
        }
    }
}

void WriteFrame() {
    const std::string path = Env("FAKE_SDL_FRAME");
    const auto& bytes = fake::Uploaded();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

const bool configured = [] {
    if (!Env("FAKE_SDL_TRACE").empty()) fake::TraceTo(Env("FAKE_SDL_TRACE"));
    if (!Env("FAKE_SDL_FAIL").empty()) fake::Fail(Env("FAKE_SDL_FAIL"), Env("FAKE_SDL_ERROR"));
    QueueEvents(Env("FAKE_SDL_EVENTS"));
    if (!Env("FAKE_SDL_FRAME").empty()) std::atexit(WriteFrame);
    return true;
}();

}  // namespace
