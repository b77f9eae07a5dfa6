// Reads pixels of a window on an X server for the real-window tests, which look at the screen
// hundreds of times per session. One small program with Xlib alone starts in a few milliseconds,
// where a general image tool loads dozens of libraries for each look.
//
//   vumo_window_pixels pixel <window> <x> <y>        prints srgb(r,g,b)
//   vumo_window_pixels area <window> <W>x<H>+<X>+<Y> <file>   writes the part as 8-bit RGB rows
//
// The window is the decimal id that xdotool prints. Exits 1, printing nothing, when the window or
// the display cannot be read (the program under test may just be ending).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

int Quiet(Display*, XErrorEvent*) {
    return 0;
}

// The bits of a mask as a shift and a width, so any visual's channels come out as 8 bits.
struct TChannel {
    unsigned shift = 0, bits = 0;
    explicit TChannel(unsigned long mask) {
        while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
        while (mask & 1) mask >>= 1, ++bits;
    }
    unsigned Of(unsigned long pixel) const {
        if (bits == 0) return 0;
        const unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
        return bits >= 8 ? unsigned(v >> (bits - 8)) : unsigned(v * 255 / ((1ul << bits) - 1));
    }
};

bool ReadArea(const char* id, int x, int y, unsigned w, unsigned h,
              std::vector<unsigned char>& rgb) {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return false;
    XSetErrorHandler(Quiet);
    const Window win = static_cast<Window>(std::strtoul(id, nullptr, 10));
    XImage* image = XGetImage(d, win, x, y, w, h, AllPlanes, ZPixmap);
    if (image == nullptr) {
        XCloseDisplay(d);
        return false;
    }
    const TChannel r(image->red_mask), g(image->green_mask), b(image->blue_mask);
    rgb.resize(size_t(w) * h * 3);
    size_t k = 0;
    for (unsigned row = 0; row < h; ++row)
        for (unsigned col = 0; col < w; ++col) {
            const unsigned long p = XGetPixel(image, int(col), int(row));
            rgb[k++] = static_cast<unsigned char>(r.Of(p));
            rgb[k++] = static_cast<unsigned char>(g.Of(p));
            rgb[k++] = static_cast<unsigned char>(b.Of(p));
        }
    XDestroyImage(image);
    XCloseDisplay(d);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<unsigned char> rgb;
    if (argc == 5 && std::string_view(argv[1]) == "pixel") {
        if (!ReadArea(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), 1, 1, rgb)) return 1;
        std::printf("srgb(%u,%u,%u)", rgb[0], rgb[1], rgb[2]);
        return 0;
    }
    unsigned w = 0, h = 0;
    int x = 0, y = 0;
    if (argc == 5 && std::string_view(argv[1]) == "area" &&
        std::sscanf(argv[3], "%ux%u+%d+%d", &w, &h, &x, &y) == 4 && w > 0 && h > 0) {
        if (!ReadArea(argv[2], x, y, w, h, rgb)) return 1;
        FILE* f = std::fopen(argv[4], "wb");
        if (f == nullptr) return 1;
        const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
        return std::fclose(f) == 0 && ok ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: %s pixel <window> <x> <y> | area <window> <W>x<H>+<X>+<Y> <file>\n",
                 argv[0]);
    return 2;
}
