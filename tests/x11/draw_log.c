// SPDX-License-Identifier: Zlib
/* Preloaded into the real program by the window tests: appends the name of each drawing call the
 * program makes to SDL as a line of the file that DRAW_LOG names, and passes the call on unchanged.
 * A frame drawn once leaves exactly SDL_UpdateTexture, SDL_RenderCopy and SDL_RenderPresent. */

#include <SDL.h>
#include <dlfcn.h>

#include <stdio.h>
#include <stdlib.h>

static void Log(const char* name) {
    const char* path = getenv("DRAW_LOG");
    FILE* file = path != NULL ? fopen(path, "a") : NULL;
    if (file == NULL) return;
    fprintf(file, "%s\n", name);
    fclose(file);
}

/* SDL's own definition of the function, behind this one. */
static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    int (*next)(SDL_Texture*, const SDL_Rect*, const void*, int);
    *(void**)&next = Next("SDL_UpdateTexture");
    Log("SDL_UpdateTexture");
    return next(texture, rect, pixels, pitch);
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                   const SDL_Rect* dst) {
    int (*next)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
    *(void**)&next = Next("SDL_RenderCopy");
    Log("SDL_RenderCopy");
    return next(renderer, texture, src, dst);
}

int SDL_RenderClear(SDL_Renderer* renderer) {
    int (*next)(SDL_Renderer*);
    *(void**)&next = Next("SDL_RenderClear");
    Log("SDL_RenderClear");
    return next(renderer);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    void (*next)(SDL_Renderer*);
    *(void**)&next = Next("SDL_RenderPresent");
    Log("SDL_RenderPresent");
    next(renderer);
}
