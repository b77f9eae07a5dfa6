// Build-time tool: draws the pictures of the relief generators' shape choosers into a folder that
// the data kit packs into the picture archive "TLVBild.DAT", beside the drawn pictures of
// data/pictures/TLVBild.
//
//   vumo_chooserkit <output folder>
//
// Every picture is one row of the table below: its file name and what it shows. A shape row
// shows a shape of the shape outline builder with both radii 1, filled, on a light panel with
// the section's axes, so the picture is the shape the generator sweeps.
#include "platform/PictureBitmap.h"
#include "platform/host/HostRaster.h"
#include "relief/generators/ShapeOutline.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 120, kHeight = 84;
constexpr double kPixelsPerRadius = 36;
constexpr uint32_t kPanel = 0xF2F0EA, kAxis = 0xB8B8C8, kFill = 0xD9A93A, kEdge = 0x6A4A12;

using Draw = void (*)(vumo::host::Framebuffer& fb, int argument);

struct TChooserPicture {
    const char* name;
    Draw draw;
    int argument;
};

// A shape of the outline builder about the picture's centre, radii 1, filled by the even-odd rule
// (a ring keeps its hole) and outlined.
void DrawShape(vumo::host::Framebuffer& fb, int type) {
    using namespace vumo::host;
    RasterTarget t{&fb, 0, 0, Rect{0, 0, fb.width, fb.height}, 13};
    const int cx = fb.width / 2, cy = fb.height / 2;
    DrawLine(t, Pen{PenStyle::Dot, 1, kAxis}, 4, cy, fb.width - 4, cy);
    DrawLine(t, Pen{PenStyle::Dot, 1, kAxis}, cx, 3, cx, fb.height - 3);
    const std::vector<vumo::TVectorRecord> outline = vumo::ShapeOutline(int16_t(type), 0, 0, 1, 1);
    if (outline.empty()) throw std::runtime_error("shape " + std::to_string(type) + " is empty");
    std::vector<Point> pts;
    for (const vumo::TVectorRecord& r : outline)
        pts.push_back(Point{int32_t(std::lround(cx + r.X * kPixelsPerRadius)),
                            int32_t(std::lround(cy - r.Y * kPixelsPerRadius))});
    DrawPolygon(t, Pen{PenStyle::Solid, 1, kEdge}, Brush{BrushStyle::Solid, 0, kFill}, Background{},
                pts.data(), int(pts.size()));
}

// The chooser pictures. The twisted band's shape chooser shows type 0 as "FUP041.GIF" and the
// types 1 to 17 as "FUP006.GIF" to "FUP022.GIF".
const TChooserPicture kPictures[] = {
    {"FUP041.GIF", DrawShape, 0},  {"FUP006.GIF", DrawShape, 1},  {"FUP007.GIF", DrawShape, 2},
    {"FUP008.GIF", DrawShape, 3},  {"FUP009.GIF", DrawShape, 4},  {"FUP010.GIF", DrawShape, 5},
    {"FUP011.GIF", DrawShape, 6},  {"FUP012.GIF", DrawShape, 7},  {"FUP013.GIF", DrawShape, 8},
    {"FUP014.GIF", DrawShape, 9},  {"FUP015.GIF", DrawShape, 10}, {"FUP016.GIF", DrawShape, 11},
    {"FUP017.GIF", DrawShape, 12}, {"FUP018.GIF", DrawShape, 13}, {"FUP019.GIF", DrawShape, 14},
    {"FUP020.GIF", DrawShape, 15}, {"FUP021.GIF", DrawShape, 16}, {"FUP022.GIF", DrawShape, 17},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vumo_chooserkit <output folder>\n");
        return 2;
    }
    try {
        const fs::path folder = argv[1];
        fs::create_directories(folder);
        for (const TChooserPicture& p : kPictures) {
            vumo::host::Framebuffer fb;
            fb.Resize(kWidth, kHeight, kPanel);
            p.draw(fb, p.argument);
            std::vector<uint8_t> gif;
            if (!vumo::EncodeGif(fb, gif))
                throw std::runtime_error(std::string(p.name) + ": no GIF");
            std::ofstream out(folder / p.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(gif.data()), std::streamsize(gif.size()));
            if (!out) throw std::runtime_error(std::string(p.name) + ": cannot be written");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vumo_chooserkit: %s\n", e.what());
        return 1;
    }
    return 0;
}
