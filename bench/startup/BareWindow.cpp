// The floor of the start-up benchmark: a bare SDL2 program that opens a window of the program's
// size and presents frames with a rectangle drawn into its window surface, the way the program
// presents its framebuffer. With "default" SDL chooses how to back the window surface itself (a
// renderer where it can); otherwise the surface is the display's own framebuffer, as in the
// program.
#include <SDL.h>

#include <cstring>

int main(int argc, char** argv) {
    if (!(argc > 1 && std::strcmp(argv[1], "default") == 0))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          1280, 1024, SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (!s) return 1;
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0xD0, 0xD0, 0xD0));
        SDL_Rect r{100, 100, 300, 200};
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, 0x20, 0x40, 0x80));
        SDL_UpdateWindowSurface(window);
        SDL_Delay(10);
    }
}
