// Build-time tool: draws the pictures of the relief generators' shape choosers into a folder that
// the data kit packs into the picture archive "TLVBild.DAT", beside the drawn pictures of
// data/pictures/TLVBild.
//
//   vumo_chooserkit <output folder>
//
// Every picture is one row of the table below: its file name and what it shows. Each shows the
// element that its number stands for, made by the element builders themselves: the element is
// stamped into a small relief grid as a generator would stamp it and the grid is shaded as a
// relief lit from the upper left, on a light panel with the element's axes.
#include "platform/PictureBitmap.h"
#include "platform/host/HostRaster.h"
#include "relief/generators/OrnamentElements.h"
#include "relief/generators/PatternInContour.h"
#include "relief/generators/ShapeChooser.h"
#include "relief/generators/ShapeOutline.h"
#include "state/Progress.h"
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
constexpr uint32_t kPanel = 0xF2F0EA, kAxis = 0xB8B8C8, kFill = 0xD9A93A, kEdge = 0x6A4A12;
// Pixels per unit of element size: round and band elements of size 1 fill the height of the
// picture; motifs reach up to 1.414 sizes from their centre (and the profile's width beyond).
constexpr double kElementScale = 36, kMotifScale = 25;
constexpr float kZStep = 0.001f;

using Draw = void (*)(vumo::host::Framebuffer& fb, int argument);

struct TChooserPicture {
    const char* name;
    Draw draw;
    int argument;
};

// A grid with one point per pixel, the element's centre in the middle of the picture.
vumo::TGeneratorGrid PictureGrid(double pixelsPerUnit) {
    vumo::TGeneratorGrid g;
    const float pitch = float(1 / pixelsPerUnit);
    vumo::BuildReliefHeader(g.Header, kHeight, kWidth, 0, 0, pitch, pitch, kZStep,
                            -pitch * (kWidth / 2), -pitch * (kHeight / 2), 0, "chooser");
    g.Rows = kHeight, g.Columns = kWidth;
    g.Cells.assign(size_t(kWidth) * kHeight, vumo::kEmptyReliefHeight);
    return g;
}

// The points the element wrote, shaded in the element's colour; the panel and axes elsewhere.
void ShadeGrid(vumo::host::Framebuffer& fb, const vumo::TGeneratorGrid& g) {
    using namespace vumo::host;
    RasterTarget t{&fb, 0, 0, Rect{0, 0, fb.width, fb.height}, 13};
    const int cx = kWidth / 2, cy = kHeight - 1 - kHeight / 2;
    DrawLine(t, Pen{PenStyle::Dot, 1, kAxis}, 4, cy, fb.width - 4, cy);
    DrawLine(t, Pen{PenStyle::Dot, 1, kAxis}, cx, 3, cx, fb.height - 3);
    const auto h = [&](int32_t r, int32_t c) {
        r = std::clamp(r, 0, g.Rows - 1), c = std::clamp(c, 0, g.Columns - 1);
        const int16_t v = g.Row(r)[c];
        return v == vumo::kEmptyReliefHeight ? 0.0 : v * double(g.Header.ZStep);
    };
    const double l = 1 / std::sqrt(3.0);
    int written = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            if (g.Row(r)[c] == vumo::kEmptyReliefHeight) continue;
            ++written;
            const double dx = (h(r, c + 1) - h(r, c - 1)) / (2 * g.Header.PitchX);
            const double dy = (h(r + 1, c) - h(r - 1, c)) / (2 * g.Header.PitchY);
            const double light =
                std::max(0.0, (dx * l - dy * l + l) / std::sqrt(dx * dx + dy * dy + 1));
            const double f = 0.45 + 0.55 * std::min(1.0, light);
            const auto channel = [&](int shift) {
                return uint32_t(std::lround(((kFill >> shift) & 0xFF) * f)) << shift;
            };
            fb.Row(g.Rows - 1 - r)[c] = channel(16) | channel(8) | channel(0);
        }
    if (written == 0) throw std::runtime_error("the element wrote no point");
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

// The rounded edge of the band elements: a quarter circle rising from the outline inwards.
vumo::TProfileCurve RoundedEdge(float width) {
    vumo::TProfileCurve p;
    p.Length = width;
    p.Step = width / float(vumo::kProfileSamples - 1);
    for (int i = 0; i < vumo::kProfileSamples; ++i) {
        const float d = width - float(i) * p.Step;
        p.Samples[size_t(i)] = std::sqrt(std::max(0.0f, width * width - d * d));
    }
    p.EndHeight = width;
    return p;
}
void Check(vumo::TOrnamentEnd end, const char* what, int argument) {
    if (end != vumo::TOrnamentEnd::Done)
        throw std::runtime_error(std::string(what) + " " + std::to_string(argument) + " failed");
}

// A round element of size 1; the dome shows its two half-axes apart.
void DrawRoundElement(vumo::host::Framebuffer& fb, int kind) {
    vumo::TGeneratorGrid g = PictureGrid(kElementScale);
    vumo::TNoProgress none;
    const bool dome = kind == 1;
    Check(vumo::RasterizeRoundElement(int16_t(kind), vumo::TOrnamentPlacement{}, dome ? 1.3f : 1,
                                      dome ? 0.8f : 1, g, none),
          "round element", kind);
    ShadeGrid(fb, g);
}

// A band element of the shape outline type, radius 1, with a rounded edge.
void DrawBandElement(vumo::host::Framebuffer& fb, int type) {
    if (vumo::ShapeOutline(int16_t(type), 0, 0, 1, 1).empty())
        throw std::runtime_error("shape " + std::to_string(type) + " is empty");
    vumo::TGeneratorGrid g = PictureGrid(kElementScale);
    vumo::TNoProgress none;
    Check(vumo::RasterizeBandElement(int16_t(type), RoundedEdge(0.25f), vumo::TOrnamentPlacement{},
                                     g, none),
          "band element", type);
    ShadeGrid(fb, g);
}

// A motif of size 1 swept with a round cord.
void DrawMotif(vumo::host::Framebuffer& fb, int kind) {
    vumo::TGeneratorGrid g = PictureGrid(kMotifScale);
    vumo::TNoProgress none;
    Check(vumo::SweepOrnamentMotif(int16_t(kind), RoundProfile(0.14f), vumo::TOrnamentPlacement{},
                                   g, none),
          "motif", kind);
    ShadeGrid(fb, g);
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

// The chooser pictures of the pattern generators' elements: "FUP001" to "FUP005" the round
// elements 1-5, "FUP006" to "FUP023" the band elements of the shape outline types 1-18, "FUP024"
// to "FUP057" the motifs 1-34. The twisted band's chooser shows its types 1 to 17 by the same
// pictures (the same outlines) and its rectangle, type 0, by "FUP000" ("FUP041" is the square
// motif, an outline, not a filled rectangle).
const TChooserPicture kPictures[] = {
    {"FUP000.GIF", DrawBandElement, vumo::kShapeRectangle},
    {"FUP001.GIF", DrawRoundElement, 1},
    {"FUP002.GIF", DrawRoundElement, 2},
    {"FUP003.GIF", DrawRoundElement, 3},
    {"FUP004.GIF", DrawRoundElement, 4},
    {"FUP005.GIF", DrawRoundElement, 5},
    {"FUP006.GIF", DrawBandElement, 1},
    {"FUP007.GIF", DrawBandElement, 2},
    {"FUP008.GIF", DrawBandElement, 3},
    {"FUP009.GIF", DrawBandElement, 4},
    {"FUP010.GIF", DrawBandElement, 5},
    {"FUP011.GIF", DrawBandElement, 6},
    {"FUP012.GIF", DrawBandElement, 7},
    {"FUP013.GIF", DrawBandElement, 8},
    {"FUP014.GIF", DrawBandElement, 9},
    {"FUP015.GIF", DrawBandElement, 10},
    {"FUP016.GIF", DrawBandElement, 11},
    {"FUP017.GIF", DrawBandElement, 12},
    {"FUP018.GIF", DrawBandElement, 13},
    {"FUP019.GIF", DrawBandElement, 14},
    {"FUP020.GIF", DrawBandElement, 15},
    {"FUP021.GIF", DrawBandElement, 16},
    {"FUP022.GIF", DrawBandElement, 17},
    {"FUP023.GIF", DrawBandElement, 18},
    {"FUP024.GIF", DrawMotif, 1},
    {"FUP025.GIF", DrawMotif, 2},
    {"FUP026.GIF", DrawMotif, 3},
    {"FUP027.GIF", DrawMotif, 4},
    {"FUP028.GIF", DrawMotif, 5},
    {"FUP029.GIF", DrawMotif, 6},
    {"FUP030.GIF", DrawMotif, 7},
    {"FUP031.GIF", DrawMotif, 8},
    {"FUP032.GIF", DrawMotif, 9},
    {"FUP033.GIF", DrawMotif, 10},
    {"FUP034.GIF", DrawMotif, 11},
    {"FUP035.GIF", DrawMotif, 12},
    {"FUP036.GIF", DrawMotif, 13},
    {"FUP037.GIF", DrawMotif, 14},
    {"FUP038.GIF", DrawMotif, 15},
    {"FUP039.GIF", DrawMotif, 16},
    {"FUP040.GIF", DrawMotif, 17},
    {"FUP041.GIF", DrawMotif, 18},
    {"FUP042.GIF", DrawMotif, 19},
    {"FUP043.GIF", DrawMotif, 20},
    {"FUP044.GIF", DrawMotif, 21},
    {"FUP045.GIF", DrawMotif, 22},
    {"FUP046.GIF", DrawMotif, 23},
    {"FUP047.GIF", DrawMotif, 24},
    {"FUP048.GIF", DrawMotif, 25},
    {"FUP049.GIF", DrawMotif, 26},
    {"FUP050.GIF", DrawMotif, 27},
    {"FUP051.GIF", DrawMotif, 28},
    {"FUP052.GIF", DrawMotif, 29},
    {"FUP053.GIF", DrawMotif, 30},
    {"FUP054.GIF", DrawMotif, 31},
    {"FUP055.GIF", DrawMotif, 32},
    {"FUP056.GIF", DrawMotif, 33},
    {"FUP057.GIF", DrawMotif, 34},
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
