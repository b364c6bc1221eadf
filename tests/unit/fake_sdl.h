// SPDX-License-Identifier: Zlib
#pragma once

// A stand-in for the SDL functions under the facade, linked into the tests in place of libSDL2. It
// records every call with its arguments, plays scripted events, keeps the bytes of the last texture
// upload, and makes one chosen function report failure.

#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

namespace fake {

// Forgets the calls, the events, the failure and the last upload.
void Reset();

// One line per call, as "SDL_Name(arg, ...)": handles the fake made show as window, renderer and
// texture, a null pointer as null, any other pointer as ptr, a string in double quotes.
const std::vector<std::string>& Calls();

// From now on, function (say "SDL_CreateTexture") reports failure and sets SDL's error to text.
void Fail(const std::string& function, const std::string& text);

// Also appends each call's line to this file as the call is made, so that it survives the process.
void TraceTo(const std::string& path);

// Queues an event for SDL_PollEvent; QueueEmpty queues one poll that finds the queue empty. A poll
// of an empty queue answers 0 and leaves a mouse motion to (-7, 13) or a quit request, by turns,
// in the caller's record, so that reading it shows.
void Queue(const SDL_Event& event);
void QueueEmpty();
std::size_t Pending();

// Events whose bytes beyond the type are junk, so that reading the wrong member shows.
SDL_Event Event(Uint32 type);
SDL_Event Motion(int x, int y);

// The bytes handed to the last SDL_UpdateTexture of a whole texture: height rows of pitch bytes.
const std::vector<unsigned char>& Uploaded();

}  // namespace fake
