/*
 * Converts between Framebuffer pixels, one 0xRRGGBB word each, and PNG files or BMP data in
 * memory. PNG goes through libpng's simplified API with a packed RGB byte buffer in between. BMP
 * data goes through SDL, but only after the size claimed in its header has been checked. Both
 * readers fill fb only once decoding has succeeded, so a false result leaves the caller's picture
 * as it was.
 */
#include "platform/host/HostPng.h"

#include <SDL.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace vumo::host {

bool WritePng(const Framebuffer& fb, const std::string& path) {
    if (fb.width <= 0 || fb.height <= 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(fb.width);
    image.height = static_cast<png_uint_32>(fb.height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(static_cast<size_t>(fb.width) * fb.height * 3);
    for (size_t i = 0; i < fb.pixels.size(); ++i) {
        const uint32_t p = fb.pixels[i];
        // Red goes first and the top byte is dropped: 0x123456 becomes the bytes 12 34 56 (hex).
        rgb[3 * i] = static_cast<uint8_t>(p >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(p);
    }
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool ReadPng(const std::string& path, Framebuffer& fb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must stand between the two read calls: the first fills in the file's own format, the second
    // converts to the one set here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Without a background colour, libpng blends transparent pixels onto what the buffer holds;
    // its zeros make that black.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    fb.width = static_cast<int>(image.width);
    fb.height = static_cast<int>(image.height);
    fb.pixels.resize(static_cast<size_t>(fb.width) * fb.height);
    for (size_t i = 0; i < fb.pixels.size(); ++i)
        fb.pixels[i] =
            (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return true;
}

namespace {
// The size that a BMP header claims: a damaged header must not make the decoder allocate what no
// picture of the program has (the allocation alone can end the process).
bool BmpSizeAcceptable(const uint8_t* data, size_t size) {
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(data[at] | data[at + 1] << 8); };
    auto i32 = [&](size_t at) { return static_cast<int32_t>(u16(at) | u16(at + 2) << 16); };
    // The info header follows the 14-byte file header and starts with its own size; the 12-byte
    // kind has 16-bit sides.
    const uint32_t header = static_cast<uint32_t>(i32(14));
    int64_t width = 0, height = 0;
    if (header == 12) {
        width = u16(18), height = u16(20);
    } else {
        if (size < 26) return false;
        width = i32(18), height = i32(22);
    }
    constexpr int64_t kSide = 16384, kPixels = int64_t{1} << 24;
    // A negative height marks rows stored top-down. In 64 bits even the lowest int32 can be
    // negated.
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    // 16384 x 1024 just passes; 16384 x 1025 exceeds the pixel limit.
    return width <= kSide && height <= kSide && width * height <= kPixels;
}
} // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Framebuffer& fb) {
    // 26 bytes reach the end of the height field at offset 22; the upper limit keeps the cast to
    // int in range.
    if (!data || size < 26 || size > (1u << 30)) return false;
    if (!BmpSizeAcceptable(data, size)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    // The 1 makes SDL close rw, on failure too.
    SDL_Surface* raw = SDL_LoadBMP_RW(rw, 1);
    if (!raw) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    fb.width = s->w;
    fb.height = s->h;
    fb.pixels.resize(static_cast<size_t>(s->w) * s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // The pitch counts bytes and may include padding, so rows are stepped in bytes.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            fb.pixels[static_cast<size_t>(y) * s->w + x] = row[x] & 0x00FFFFFF;
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

} // namespace vumo::host
