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
#include "relief/generators/PatternInContour.h"
#include "relief/generators/ShapeChooser.h"
#include "relief/generators/ShapeOutline.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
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

// A profile of the given width whose height falls like a quarter circle from the path outwards
// (the swept shapes' section).
vumo::TProfileCurve RoundProfile(float width) {
    vumo::TProfileCurve p;
    p.Length = width;
    p.Step = width / float(vumo::kProfileSamples - 1);
    for (int i = 0; i < vumo::kProfileSamples; ++i) {
        const double t = double(i) / (vumo::kProfileSamples - 1);
        p.Samples[size_t(i)] = float(width * std::sqrt(std::max(0.0, 1 - t * t)));
    }
    p.EndHeight = 0;
    return p;
}

// A pattern in contour element, rendered from the generator's own kernel over the picture's
// area (12 x 8.4 mm, a tenth of a mm a pixel): one element at the centre (courses fill the area),
// its heights shaded from the fill colour's dark edge to its light top.
void DrawPatternElement(vumo::host::Framebuffer& fb, int shape) {
    using namespace vumo;
    constexpr float kPitch = 0.1f, kZStep = 0.001f;
    const float w = float(fb.width - 1) * kPitch, h = float(fb.height - 1) * kPitch;
    TGeneratorGrid grid;
    BuildReliefHeader(grid.Header, uint16_t(fb.height), uint16_t(fb.width), 0, 0, kPitch, kPitch,
                      kZStep, 0, 0, 0, "chooser");
    grid.Rows = fb.height, grid.Columns = fb.width;
    grid.Cells.assign(size_t(fb.width) * size_t(fb.height), kEmptyReliefHeight);
    const std::vector<TVectorRecord> frame = {{OpMove, 0.05f, 0.05f, 0},
                                              {OpLine, w - 0.05f, 0.05f, 0},
                                              {OpLine, w - 0.05f, h - 0.05f, 0},
                                              {OpLine, 0.05f, h - 0.05f, 0},
                                              {OpLine, 0.05f, 0.05f, 0}};
    TAreaRect area{};
    area.upperRight.X = w, area.upperRight.Y = h;
    TPatternInContourSettings s;
    s.Grid.Shape = int16_t(shape);
    const bool course = shape <= kPatternLastCourse;
    s.Grid.SpacingX = course ? w / 4 : w;
    s.Grid.SpacingY = course ? h / 3 : h;
    TProfileCurve profile = RoundProfile(0.35f);
    if (shape == kPatternProfileDome) profile = RoundProfile(3);
    if (shape >= kPatternFirstMotif && shape <= kPatternLastMotif) s.Size = 1.2f;
    if (shape >= kPatternFirstRound && shape <= kPatternLastRound) s.Size = s.Size2 = 3;
    if (shape >= kPatternFirstBand) {
        s.Size = 3;
        profile = RoundProfile(3);
    }
    TNoProgress none;
    if (FillPatternInContourGrid(grid, frame, area, s, profile, "", none) !=
        TPatternInContourError::None)
        throw std::runtime_error("element " + std::to_string(shape) + " failed");
    int16_t top = 1;
    for (int16_t v : grid.Cells) top = std::max(top, v);
    bool any = false;
    for (int r = 0; r < grid.Rows; ++r)
        for (int c = 0; c < grid.Columns; ++c) {
            const int16_t v = grid.Row(r)[c];
            if (v == kEmptyReliefHeight || v <= 0) continue;
            any = true;
            const double t = 0.35 + 0.65 * double(v) / top;
            const auto mix = [t](uint32_t a, uint32_t b, int shift) {
                const double x =
                    double((a >> shift) & 0xFF) * (1 - t) + double((b >> shift) & 0xFF) * t;
                return uint32_t(std::lround(x)) << shift;
            };
            fb.Row(fb.height - 1 - r)[c] =
                mix(kEdge, kFill, 16) | mix(kEdge, kFill, 8) | mix(kEdge, kFill, 0);
        }
    if (!any) throw std::runtime_error("element " + std::to_string(shape) + " is empty");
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

// The pattern in contour's element chooser shows element n as "Fu" + n in three digits + ".GIF".
constexpr int kPatternElements = 66;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vumo_chooserkit <output folder>\n");
        return 2;
    }
    try {
        const fs::path folder = argv[1];
        fs::create_directories(folder);
        std::vector<TChooserPicture> pictures(std::begin(kPictures), std::end(kPictures));
        std::vector<std::string> names;
        for (int n = 1; n <= kPatternElements; ++n)
            names.push_back(vumo::ShapePictureName("Fu", n).str());
        for (int n = 1; n <= kPatternElements; ++n)
            pictures.push_back({names[size_t(n - 1)].c_str(), DrawPatternElement, n});
        for (const TChooserPicture& p : pictures) {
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
