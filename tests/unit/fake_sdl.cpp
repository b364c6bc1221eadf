// SPDX-License-Identifier: Zlib
// The SDL stand-in's functions and the record they keep.

#include "tests/unit/fake_sdl.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

// SDL's header only declares these types. They are completed here so that objects of them can
// exist and their addresses can serve as handles.
struct SDL_Window {};
struct SDL_Renderer {};
// The size is kept because SDL_UpdateTexture gets only a pitch and needs the height to know how
// many bytes to copy.
struct SDL_Texture {
    int w;
    int h;
};

namespace {

// The trace file is not handed on to programs the process starts; on Windows it is also written
// byte for byte, as on POSIX.
#ifdef _WIN32
constexpr int kNotInherited = O_NOINHERIT | O_BINARY;
#else
constexpr int kNotInherited = O_CLOEXEC;
#endif

// One object of each kind serves every create call. That lets Arg recognise a handle by its
// address, but two windows made in one process are the same handle.
SDL_Window theWindow;
SDL_Renderer theRenderer;
SDL_Texture theTexture;

struct State {
    std::vector<std::string> calls;
    std::string failing;
    std::string failText;
    std::string error;
    int traceFd = -1;
    std::deque<std::pair<bool, SDL_Event>> events;  // first: whether the poll finds an event
    std::vector<unsigned char> uploaded;
    // Counts the polls that found nothing and had a record to fill; odd and even pick what is left
    // there.
    unsigned emptyPolls = 0;
};

State& state() {
    // Built on first use, so an initialiser in another source file can queue events or set a
    // failure before main, whatever order the files are initialised in.
    static State s;
    return s;
}

std::string Arg(const char* s) { return s ? "\"" + std::string(s) + "\"" : "null"; }
// Pointers are written as words rather than addresses, so the same calls give the same lines in
// every run.
std::string Arg(const void* p) {
    if (p == nullptr) return "null";
    if (p == &theWindow) return "window";
    if (p == &theRenderer) return "renderer";
    if (p == &theTexture) return "texture";
    return "ptr";
}
// Every integer type converts to this one, so a Uint8 of 4 is written as "4" and not as a
// character.
std::string Arg(long long n) { return std::to_string(n); }

template <typename... Args>
std::string Line(const char* name, Args... args) {
    std::ostringstream out;
    out << name << "(";
    // Stays unused when a call has no arguments, as for "SDL_Quit()"; otherwise it is empty only
    // before the first, as in "SDL_Delay(16)".
    [[maybe_unused]] const char* sep = "";
    ((out << sep << Arg(args), sep = ", "), ...);
    out << ")";
    return out.str();
}

// Records the call and tells whether it is to fail.
bool Call(const std::string& line, const char* name) {
    State& s = state();
    // Recorded before the outcome is decided, so a failing call appears in the record too.
    s.calls.push_back(line);
    if (s.traceFd >= 0) {
        const std::string text = line + "\n";
        // The line goes straight to the file without a buffer, so it is kept even if the process
        // ends right after the call.
        if (write(s.traceFd, text.data(), static_cast<unsigned>(text.size())) < 0) std::abort();
    }
    // An empty name marks a function that cannot fail. It is tested first because it would equal
    // failing whenever no failure is set.
    if (*name == '\0' || s.failing != name) return false;
    s.error = s.failText;
    return true;
}

}  // namespace

namespace fake {

// The trace file is not touched: it stays open, and later calls are still written to it.
void Reset() {
    State& s = state();
    s.calls.clear();
    s.failing.clear();
    s.failText.clear();
    s.error.clear();
    s.events.clear();
    s.uploaded.clear();
    s.emptyPolls = 0;
}

const std::vector<std::string>& Calls() { return state().calls; }

// The failure is not used up: each later call of that function fails too, until Reset or another
// Fail.
void Fail(const std::string& function, const std::string& text) {
    state().failing = function;
    state().failText = text;
}

void TraceTo(const std::string& path) {
    // Lines are added after what the file already holds, so several processes can write to one
    // trace in turn.
    state().traceFd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | kNotInherited, 0600);
    if (state().traceFd < 0) std::abort();
}

void Queue(const SDL_Event& event) { state().events.emplace_back(true, event); }
// Takes up one poll: motion, empty, quit answers three polls with 1, 0 and 1.
void QueueEmpty() { state().events.emplace_back(false, SDL_Event{}); }
std::size_t Pending() { return state().events.size(); }

SDL_Event Event(Uint32 type) {
    SDL_Event event;
    // Fields that are not set afterwards hold 0x5A bytes instead of zeros, so code that reads a
    // field the event does not carry gets a conspicuous value.
    std::memset(&event, 0x5A, sizeof event);
    event.type = type;
    return event;
}

SDL_Event Motion(int x, int y) {
    SDL_Event event = Event(SDL_MOUSEMOTION);
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// A reference to the live record: the next whole upload or Reset changes what it shows.
const std::vector<unsigned char>& Uploaded() { return state().uploaded; }

}  // namespace fake

extern "C" {

int SDL_Init(Uint32 flags) { return Call(Line("SDL_Init", flags), "SDL_Init") ? -1 : 0; }

void SDL_Quit(void) { Call(Line("SDL_Quit"), "SDL_Quit"); }

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    const bool fail = Call(Line("SDL_CreateWindow", title, x, y, w, h, flags), "SDL_CreateWindow");
    return fail ? nullptr : &theWindow;
}

void SDL_DestroyWindow(SDL_Window* window) { Call(Line("SDL_DestroyWindow", window), ""); }

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    const bool fail = Call(Line("SDL_CreateRenderer", window, index, flags), "SDL_CreateRenderer");
    return fail ? nullptr : &theRenderer;
}

void SDL_DestroyRenderer(SDL_Renderer* renderer) {
    Call(Line("SDL_DestroyRenderer", renderer), "");
}

void SDL_Delay(Uint32 ms) { Call(Line("SDL_Delay", ms), ""); }

// An empty poll leaves a quit request or a mouse motion in the record, by turns, where the real
// SDL leaves it as it was: a caller that reads the record of an empty poll takes one of them.
int SDL_PollEvent(SDL_Event* event) {
    Call(Line("SDL_PollEvent", event), "");
    auto& events = state().events;
    // False both for an empty queue and for a queued empty poll.
    const bool found = !events.empty() && events.front().first;
    if (found) {
        *event = events.front().second;
    } else if (event != nullptr) {
        *event = state().emptyPolls++ % 2 == 0 ? fake::Motion(-7, 13) : fake::Event(SDL_QUIT);
    }
    // Removed only after the event was copied out, and for both kinds of entry.
    if (!events.empty()) events.pop_front();
    return found ? 1 : 0;
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    const std::string line = Line("SDL_SetRenderDrawColor", renderer, r, g, b, a);
    return Call(line, "SDL_SetRenderDrawColor") ? -1 : 0;
}

int SDL_RenderClear(SDL_Renderer* renderer) {
    return Call(Line("SDL_RenderClear", renderer), "SDL_RenderClear") ? -1 : 0;
}

void SDL_RenderPresent(SDL_Renderer* renderer) { Call(Line("SDL_RenderPresent", renderer), ""); }

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    const std::string line = Line("SDL_CreateTexture", renderer, format, access, w, h);
    if (Call(line, "SDL_CreateTexture")) return nullptr;
    // A later texture overwrites the size of an earlier one, since they share the object.
    theTexture = SDL_Texture{w, h};
    return &theTexture;
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    const std::string line = Line("SDL_UpdateTexture", texture, rect, pixels, pitch);
    if (Call(line, "SDL_UpdateTexture")) return -1;
    // Only an upload of the whole texture is kept; one with a rectangle leaves the previous bytes
    // and does not read the pixels. A pitch of 40 and a height of 3 copy 120 bytes, including any
    // padding in the rows, so the caller's buffer must hold that much.
    if (rect == nullptr && texture != nullptr && pitch > 0 && texture->h > 0) {
        const auto* bytes = static_cast<const unsigned char*>(pixels);
        state().uploaded.assign(
            bytes, bytes + static_cast<std::size_t>(pitch) * static_cast<std::size_t>(texture->h));
    }
    return 0;
}

void SDL_DestroyTexture(SDL_Texture* texture) { Call(Line("SDL_DestroyTexture", texture), ""); }

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                   const SDL_Rect* dst) {
    const std::string line = Line("SDL_RenderCopy", renderer, texture, src, dst);
    return Call(line, "SDL_RenderCopy") ? -1 : 0;
}

// SDL's own text for SDL_ENOMEM.
int SDL_Error(SDL_errorcode code) {
    Call(Line("SDL_Error", static_cast<int>(code)), "");
    // Other codes leave the earlier error text in place.
    if (code == SDL_ENOMEM) state().error = "Out of memory";
    return -1;
}

const char* SDL_GetError(void) {
    Call(Line("SDL_GetError"), "");
    // The pointer leads into the stored text and holds only until that text is next changed.
    return state().error.c_str();
}

}  // extern "C"
