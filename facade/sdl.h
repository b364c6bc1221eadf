// SPDX-License-Identifier: Zlib
#pragma once

#include <SDL.h>

// The program's one gateway to SDL. Each operation forwards its arguments unchanged to the SDL
// function of the same name. Where SDL can report failure, the operation tests the result and ends
// the process through Fatal, so a call that returns has succeeded and no caller tests for failure.
// The facade owns nothing: what it creates belongs to the caller, who hands it back to the matching
// Destroy operation.
class CSDL {
public:
    void Init(Uint32 flags);
    SDL_Window* CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
    void DestroyWindow(SDL_Window* window);
    SDL_Renderer* CreateRenderer(SDL_Window* window, int index, Uint32 flags);
    void DestroyRenderer(SDL_Renderer* renderer);
    void Quit();
    void Delay(Uint32 ms);
    // Returns 1 when an event was taken from the queue into *event, 0 when the queue was empty.
    int PollEvent(SDL_Event* event);
    void SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
    void RenderClear(SDL_Renderer* renderer);
    void RenderPresent(SDL_Renderer* renderer);
    SDL_Texture* CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h);
    // rect null updates the whole texture; pitch is the length of one row of pixels in bytes.
    void UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    void DestroyTexture(SDL_Texture* texture);
    // A null rectangle stands for the whole texture or the whole rendering target.
    void RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                    const SDL_Rect* dst);
    // Makes SDL's last error "Out of memory", for an allocation of the program's own that failed.
    void OutOfMemory();

    // Prints "Error in <name> : <SDL's last error>" on standard output and exits with status 1.
    // Nothing is released first; the end of the process takes it all.
    [[noreturn]] void Fatal(const char* name);
};

extern CSDL sdl;
