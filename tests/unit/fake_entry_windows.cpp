// SPDX-License-Identifier: Zlib
// The process entry of the program built on the SDL stand-in, on Windows. SDL's header turns the
// program's main into SDL_main there, and SDL2main would be the entry that calls it; the stand-in
// program has no SDL library, so this plays SDL2main's part with the C runtime's arguments. Whether
// the real program is entered through SDL2main is the Windows window tests' matter.

extern "C" int SDL_main(int argc, char* argv[]);

int main(int argc, char* argv[]) { return SDL_main(argc, argv); }
