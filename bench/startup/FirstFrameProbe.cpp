// Loaded into a program under test (LD_PRELOAD) by the start-up benchmark: the first frame that
// the program presents with something drawn in it ends the program, after the time and the peak
// memory so far went to the benchmark through the descriptor named in VUMO_BENCH_FRAME_FD.
#include <SDL.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// A frame of one colour is the window's background, not yet the program's picture.
bool HasContent(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || !s->pixels || s->format->BytesPerPixel != 4) return true;
    const auto* row0 = static_cast<const uint32_t*>(s->pixels);
    const uint32_t first = row0[0];
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] != first) return true;
    }
    return false;
}

long PeakKilobytes() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

void Report() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fd = std::getenv("VUMO_BENCH_FRAME_FD");
    if (fd) {
        char text[96];
        const int n = std::snprintf(text, sizeof text, "%lld %ld\n",
                                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                    PeakKilobytes());
        if (n > 0 && write(std::atoi(fd), text, static_cast<size_t>(n)) < 0) _exit(3);
    }
    _exit(0);
}

} // namespace

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    using Fn = int (*)(SDL_Window*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
    const int result = real ? real(window) : -1;
    if (HasContent(window)) Report();
    return result;
}
