// Build-time tool: gives every shown key (the command key table and the keys that dialogs and
// side panels show) its picture, and draws the tabs of the icon menu bar.
//
//   vumo_iconkit <pictures folder> <rendered drawings> <output folder>
//
// For each of the two bitmap archives (Resourc0: keys beginning with "_", stored without it;
// Resourc1: all other keys) the output folder gets a folder of BMP files that the data kit
// packs. A key's picture is, first match: a BMP drawn by hand under <pictures folder>/<archive>;
// the vector drawing <pictures folder>/icons/<key>.svg, which the build renders to PNG at 16 and
// 32 pixels into <rendered drawings>, laid on a rounded tile in the colour of the command's
// family. Every key also gets its 32 x 32 picture under "<key>@32" (icon menus draw a key with a
// leading "1" at that size); a hand-drawn 16 x 16 BMP is doubled for it. The silver
// (192, 192, 192) corners are the key colour that the menus replace by their background.
//
// A shown key without a picture stops the build, unless it is listed in icons/undrawn.txt: those
// keep a generated tile with a short label from the key until they are drawn.
#include "frame/HMenue.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kSilver{192, 192, 192};
constexpr Rgb kWhite{255, 255, 255};

struct Canvas {
    int w, h;
    std::vector<Rgb> px;
    Canvas(int width, int height, Rgb fill)
        : w(width), h(height), px(static_cast<size_t>(width * height), fill) {}
    void Set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y * w + x)] = c;
    }
    Rgb Get(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

// 24-bit BMP, rows bottom-up and padded to 4 bytes.
void WriteBmp(const fs::path& path, const Canvas& c) {
    const int row = (c.w * 3 + 3) & ~3;
    std::string data;
    for (int y = c.h - 1; y >= 0; --y) {
        std::string line;
        for (int x = 0; x < c.w; ++x) {
            const Rgb p = c.Get(x, y);
            line += static_cast<char>(p.b);
            line += static_cast<char>(p.g);
            line += static_cast<char>(p.r);
        }
        line.resize(static_cast<size_t>(row), '\0');
        data += line;
    }
    auto put16 = [](std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    std::string head = "BM";
    put32(head, static_cast<uint32_t>(54 + data.size()));
    put32(head, 0);
    put32(head, 54);
    put32(head, 40);
    put32(head, static_cast<uint32_t>(c.w));
    put32(head, static_cast<uint32_t>(c.h));
    put16(head, 1);
    put16(head, 24);
    put32(head, 0);
    put32(head, static_cast<uint32_t>(data.size()));
    put32(head, 2835);
    put32(head, 2835);
    put32(head, 0);
    put32(head, 0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head << data;
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

// Reads a 24-bit BMP as the data kit packs them (the hand-drawn pictures).
bool ReadBmp(const fs::path& path, Canvas& c) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return false;
    int32_t off = 0, w = 0, h = 0;
    uint16_t bits = 0;
    std::memcpy(&off, b.data() + 10, 4);
    std::memcpy(&w, b.data() + 18, 4);
    std::memcpy(&h, b.data() + 22, 4);
    std::memcpy(&bits, b.data() + 28, 2);
    if (bits != 24 || w <= 0 || h == 0) return false;
    const bool bottomUp = h > 0;
    h = std::abs(h);
    const int row = (w * 3 + 3) & ~3;
    if (static_cast<size_t>(off) + static_cast<size_t>(row) * h > b.size()) return false;
    c = Canvas(w, h, kSilver);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(off) +
                              static_cast<size_t>((bottomUp ? h - 1 - y : y) * row + x * 3);
            c.Set(x, y,
                  Rgb{static_cast<uint8_t>(b[at + 2]), static_cast<uint8_t>(b[at + 1]),
                      static_cast<uint8_t>(b[at])});
        }
    return true;
}

Canvas Doubled(const Canvas& c) {
    Canvas d(c.w * 2, c.h * 2, kSilver);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) d.Set(x, y, c.Get(x / 2, y / 2));
    return d;
}

// ---- A 3 x 5 pixel font ----------------------------------------------------------------------
// Each glyph: five rows of three bits, the left pixel in the highest bit.
const std::map<char, std::array<uint8_t, 5>>& Font() {
    static const std::map<char, std::array<uint8_t, 5>> font = {
        {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}},
        {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
        {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}},
        {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
        {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}},
        {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
        {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}},
        {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
        {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}},
        {'1', {2, 6, 2, 2, 7}}, {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}},
        {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}}, {'6', {3, 4, 7, 5, 7}},
        {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
        {'+', {0, 2, 7, 2, 0}}, {'-', {0, 0, 7, 0, 0}},
    };
    return font;
}

void DrawLabelLine(Canvas& c, const std::string& text, int y, int scale, Rgb colour) {
    const int advance = 4 * scale;
    const int width = static_cast<int>(text.size()) * advance - scale;
    int x = (c.w - width) / 2;
    for (char ch : text) {
        auto it = Font().find(ch);
        if (it != Font().end())
            for (int r = 0; r < 5; ++r)
                for (int b = 0; b < 3; ++b)
                    if (it->second[r] & (4 >> b))
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                c.Set(x + b * scale + dx, y + r * scale + dy, colour);
        x += advance;
    }
}

// ---- Pictograms on a 16-unit grid, drawn at 1 or 2 pixels a unit ----------------------------

struct Pen {
    Canvas& c;
    int s; // pixels per unit
    Rgb ink;
    void Dot(int x, int y) const {
        for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx) c.Set(x * s + dx, y * s + dy, ink);
    }
    void Line(int x1, int y1, int x2, int y2) const {
        const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Dot(x1, y1);
            if (x1 == x2 && y1 == y2) break;
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x1 += sx;
            if (e2 <= dx) err += dx, y1 += sy;
        }
    }
    void Box(int x1, int y1, int x2, int y2) const {
        Line(x1, y1, x2, y1);
        Line(x2, y1, x2, y2);
        Line(x2, y2, x1, y2);
        Line(x1, y2, x1, y1);
    }
    void Fill(int x1, int y1, int x2, int y2) const {
        for (int y = y1; y <= y2; ++y) Line(x1, y, x2, y);
    }
    // An ellipse outline through the unit grid; from and to in degrees select an arc.
    void Ellipse(double cx, double cy, double rx, double ry, int from = 0, int to = 360) const {
        for (int a = from * 4; a <= to * 4; ++a) {
            const double t = a / 4.0 * 3.14159265358979 / 180.0;
            const int x =
                static_cast<int>(std::lround((cx + rx * std::cos(t)) * s - 0.5 * (s - 1)));
            const int y =
                static_cast<int>(std::lround((cy - ry * std::sin(t)) * s - 0.5 * (s - 1)));
            for (int dy = 0; dy < s; ++dy)
                for (int dx = 0; dx < s; ++dx) c.Set(x + dx, y + dy, ink);
        }
    }
    void Arrow(int x1, int y1, int x2, int y2) const {
        Line(x1, y1, x2, y2);
        const int ux = (x2 > x1) - (x2 < x1), uy = (y2 > y1) - (y2 < y1);
        // Two barbs of three units, back from the tip.
        Line(x2, y2, x2 - 3 * ux + 3 * uy, y2 - 3 * uy - 3 * ux);
        Line(x2, y2, x2 - 3 * ux - 3 * uy, y2 - 3 * uy + 3 * ux);
    }
};

using Pictogram = void (*)(const Pen&);

void OpenFolder(const Pen& p) {
    p.Box(2, 4, 12, 12);
    p.Line(2, 4, 5, 4);
    p.Line(5, 4, 6, 3);
    p.Line(6, 3, 8, 3);
    p.Line(4, 7, 14, 7);
    p.Line(14, 7, 12, 12);
}
void Disk(const Pen& p) {
    p.Box(2, 2, 13, 13);
    p.Fill(5, 3, 10, 6);
    p.Box(4, 9, 11, 13);
}
void ImportArrow(const Pen& p) {
    p.Arrow(8, 2, 8, 10);
    p.Line(2, 9, 2, 13);
    p.Line(2, 13, 13, 13);
    p.Line(13, 13, 13, 9);
}
void ExportArrow(const Pen& p) {
    p.Arrow(8, 10, 8, 2);
    p.Line(2, 9, 2, 13);
    p.Line(2, 13, 13, 13);
    p.Line(13, 13, 13, 9);
}
void Cross(const Pen& p) {
    p.Line(3, 3, 12, 12);
    p.Line(12, 3, 3, 12);
    p.Line(4, 3, 12, 11);
    p.Line(11, 3, 3, 11);
}
void Circle(const Pen& p) {
    p.Ellipse(7.5, 7.5, 5.5, 5.5);
}
void Arc(const Pen& p) {
    p.Ellipse(7.5, 10.5, 5.5, 5.5, 0, 180);
    p.Dot(7, 10);
}
void EllipseShape(const Pen& p) {
    p.Ellipse(7.5, 7.5, 6, 3.5);
}
void Rectangle(const Pen& p) {
    p.Box(2, 4, 13, 11);
}
void LineShape(const Pen& p) {
    p.Line(2, 12, 13, 3);
    p.Fill(1, 11, 3, 13);
    p.Fill(12, 2, 14, 4);
}
void Spline(const Pen& p) {
    p.Ellipse(5, 8, 3, 4, 0, 180);
    p.Ellipse(11, 8, 3, 4, 180, 360);
}
void Rotate(const Pen& p) {
    p.Ellipse(7.5, 7.5, 5, 5, 60, 330);
    p.Line(10, 3, 11, 3);
    p.Line(10, 3, 10, 1);
    p.Line(10, 3, 12, 4);
}
void Mirror(const Pen& p) {
    for (int y = 1; y < 15; y += 3) p.Line(7, y, 7, y + 1);
    p.Line(5, 4, 1, 12);
    p.Line(1, 12, 5, 12);
    p.Line(5, 12, 5, 4);
    p.Line(9, 4, 13, 12);
    p.Line(13, 12, 9, 12);
    p.Line(9, 12, 9, 4);
}
void Move(const Pen& p) {
    p.Arrow(7, 7, 7, 1);
    p.Arrow(7, 7, 7, 13);
    p.Arrow(7, 7, 1, 7);
    p.Arrow(7, 7, 13, 7);
}
void CopyShape(const Pen& p) {
    p.Box(1, 1, 9, 9);
    p.Box(5, 5, 13, 13);
}
void Undo(const Pen& p) {
    p.Ellipse(8, 9, 5, 4, 270, 450);
    p.Arrow(8, 5, 3, 5);
}
void Redo(const Pen& p) {
    p.Ellipse(7, 9, 5, 4, 90, 270);
    p.Arrow(7, 5, 12, 5);
}
void Gear(const Pen& p) {
    p.Ellipse(7.5, 7.5, 4, 4);
    p.Ellipse(7.5, 7.5, 1.5, 1.5);
    p.Line(7, 1, 8, 1);
    p.Line(7, 14, 8, 14);
    p.Line(1, 7, 1, 8);
    p.Line(14, 7, 14, 8);
    p.Line(3, 3, 3, 3);
    p.Line(12, 3, 12, 3);
    p.Line(3, 12, 3, 12);
    p.Line(12, 12, 12, 12);
}
void Question(const Pen& p) {
    p.Ellipse(7.5, 5, 3, 3, 300, 540);
    p.Line(8, 8, 8, 10);
    p.Dot(8, 12);
}
void Tool(const Pen& p) {
    p.Fill(5, 1, 10, 3);
    p.Box(6, 4, 9, 10);
    p.Line(6, 10, 7, 13);
    p.Line(9, 10, 8, 13);
    p.Line(6, 6, 9, 8);
}
void Drill(const Pen& p) {
    p.Ellipse(7.5, 7.5, 5, 5);
    p.Line(7, 1, 7, 14);
    p.Line(1, 7, 14, 7);
}
void Hill(const Pen& p) {
    p.Ellipse(7.5, 12, 6, 8, 0, 180);
    p.Line(1, 12, 14, 12);
}
void Magnifier(const Pen& p) {
    p.Ellipse(6, 6, 4, 4);
    p.Line(9, 9, 13, 13);
    p.Line(10, 9, 14, 13);
}
void Check(const Pen& p) {
    p.Line(2, 8, 6, 12);
    p.Line(6, 12, 13, 3);
    p.Line(2, 9, 6, 13);
    p.Line(6, 13, 13, 4);
}
void Layers(const Pen& p) {
    p.Line(1, 5, 7, 2);
    p.Line(7, 2, 14, 5);
    p.Line(14, 5, 7, 8);
    p.Line(7, 8, 1, 5);
    p.Line(1, 8, 7, 11);
    p.Line(7, 11, 14, 8);
    p.Line(1, 11, 7, 14);
    p.Line(7, 14, 14, 11);
}
void Letter(const Pen& p) {
    p.Fill(2, 2, 13, 3);
    p.Fill(7, 2, 8, 13);
}
void Polygon(const Pen& p) {
    p.Line(7, 1, 13, 6);
    p.Line(13, 6, 11, 13);
    p.Line(11, 13, 4, 13);
    p.Line(4, 13, 2, 6);
    p.Line(2, 6, 7, 1);
}
void Printer(const Pen& p) {
    p.Box(4, 1, 11, 5);
    p.Box(1, 5, 14, 11);
    p.Box(4, 9, 11, 14);
}
void Scale(const Pen& p) {
    p.Box(1, 7, 7, 13);
    p.Box(1, 1, 13, 13);
    p.Arrow(5, 9, 11, 3);
}
void Array(const Pen& p) {
    for (int y : {1, 6, 11})
        for (int x : {1, 6, 11}) p.Box(x, y, x + 3, y + 3);
}

struct PictogramRule {
    const char* part; // a part of the upper-cased key
    Pictogram draw;
};

// First match wins; the more specific parts come first.
constexpr PictogramRule kPictograms[] = {
    {"OEFFNEN", OpenFolder},
    {"SPEICH", Disk},
    {"IMPORT", ImportArrow},
    {"EXPORT", ExportArrow},
    {"EXPGRAFI", ExportArrow},
    {"LOESCH", Cross},
    {"ABBRUCH", Cross},
    {"PROGENDE", Cross},
    {"ELLIPS", EllipseShape},
    {"VKRS", Arc},
    {"KREIS", Circle},
    {"KRS", Circle},
    {"RECHTECK", Rectangle},
    {"RECHTE", Rectangle},
    {"GERAD", LineShape},
    {"LINIE", LineShape},
    {"SPLINE", Spline},
    {"DREH", Rotate},
    {"SPIEGEL", Mirror},
    {"SCHIEBE", Move},
    {"VERSCH", Move},
    {"KOPIE", CopyShape},
    {"UNDO", Undo},
    {"REDO", Redo},
    {"PARAMETER", Gear},
    {"HILFE", Question},
    {"HELP", Question},
    {"WERKZEUG", Tool},
    {"BOHR", Drill},
    {"RELIEF", Hill},
    {"SUCH", Magnifier},
    {"ZOOM", Magnifier},
    {"LAYER", Layers},
    {"TEXT", Letter},
    {"TEXEDIT", Letter},
    {"POLY", Polygon},
    {"VIECK", Polygon},
    {"STERN", Polygon},
    {"RAUTE", Polygon},
    {"BOG", Arc},
    {"RECK", Rectangle},
    {"PRINTER", Printer},
    {"SKALIER", Scale},
    {"VERZERR", Scale},
    {"REIHE", Array},
};

// ---- Families of commands and their colours ------------------------------------------------

Rgb FamilyColour(int command) {
    const int c = std::abs(command);
    if ((c >= 3000 && c <= 3999) || (c >= 9925 && c <= 9927) || c == 38 || c == 9999 || c == 1311)
        return {40, 90, 170}; // files and output
    if ((c >= 1700 && c <= 1899) || (c >= 9944 && c <= 9950) || c == 6005 ||
        (c >= 1201 && c <= 1204))
        return {140, 90, 50}; // reliefs
    if ((c >= 1300 && c <= 1599) || (c >= 9911 && c <= 9914) || c == 9920 || c == 9921 ||
        (c >= 8970 && c <= 8999))
        return {120, 70, 160}; // text, signs, scales and fonts
    if ((c >= 700 && c <= 899) || c == 944 || (c >= 8800 && c <= 8850) || c == 1003 ||
        (c >= 50 && c <= 56) || (c >= 70 && c <= 73) || c == 83 || c == 1305)
        return {200, 110, 30}; // tool paths and machining
    if ((c >= 8000 && c <= 8299) || c == 9917 || c == 9923)
        return {80, 100, 130}; // pictures and scanning
    if ((c >= 8600 && c <= 8799) || (c >= 9931 && c <= 9943)) return {0, 110, 130}; // projections
    if ((c >= 90 && c <= 399) || (c >= 20 && c <= 35)) return {40, 140, 80};        // construction
    if ((c >= 40 && c <= 89) || (c >= 400 && c <= 699)) return {20, 130, 140};      // editing
    return {90, 90, 110};
}

Rgb Darker(Rgb c) {
    return {static_cast<uint8_t>(c.r * 3 / 5), static_cast<uint8_t>(c.g * 3 / 5),
            static_cast<uint8_t>(c.b * 3 / 5)};
}

// The tile: a rounded square in the family colour with a darker rim; the corners stay silver.
Canvas Tile(int size, Rgb colour) {
    Canvas c(size, size, colour);
    const int s = size / 16;
    const Rgb rim = Darker(colour);
    for (int i = 0; i < size; ++i)
        for (int k = 0; k < s; ++k) {
            c.Set(i, k, rim);
            c.Set(i, size - 1 - k, rim);
            c.Set(k, i, rim);
            c.Set(size - 1 - k, i, rim);
        }
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            for (int cx : {0, size - s})
                for (int cy : {0, size - s}) c.Set(cx + x, cy + y, kSilver);
    return c;
}

// Up to two lines of four characters from the key: its words (split at a change to upper
// case, at "_" and at digits), else the key cut into halves.
std::vector<std::string> LabelOf(std::string key) {
    if (!key.empty() && key[0] == '_') key.erase(0, 1);
    if (key.size() > 4 && key.compare(key.size() - 2, 2, "16") == 0) key.resize(key.size() - 2);
    std::vector<std::string> words;
    std::string w;
    for (size_t i = 0; i < key.size(); ++i) {
        const char ch = key[i];
        const bool boundary = ch == '_' || (i > 0 && std::isupper(static_cast<unsigned char>(ch)) &&
                                            std::islower(static_cast<unsigned char>(key[i - 1])));
        if (boundary && !w.empty()) words.push_back(w), w.clear();
        if (ch != '_') w += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    if (!w.empty()) words.push_back(w);
    std::vector<std::string> lines;
    if (words.size() >= 2) {
        lines = {words[0].substr(0, 4), words[1].substr(0, 4)};
    } else if (!words.empty()) {
        const std::string& one = words[0];
        if (one.size() <= 4)
            lines = {one};
        else
            lines = {one.substr(0, 4), one.substr(4, 4)};
    }
    return lines;
}

Canvas DrawIcon(const std::string& key, int command, int size) {
    const Rgb colour = FamilyColour(command);
    Canvas c = Tile(size, colour);
    const int s = size / 16;
    std::string upper = key;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper == "OK") {
        Check(Pen{c, s, kWhite});
        return c;
    }
    for (const PictogramRule& rule : kPictograms)
        if (upper.find(rule.part) != std::string::npos) {
            rule.draw(Pen{c, s, kWhite});
            return c;
        }
    const std::vector<std::string> lines = LabelOf(key);
    if (lines.size() == 1) {
        DrawLabelLine(c, lines[0], 5 * s, s, kWhite);
    } else if (lines.size() == 2) {
        DrawLabelLine(c, lines[0], 2 * s, s, kWhite);
        DrawLabelLine(c, lines[1], 9 * s, s, kWhite);
    }
    return c;
}

// ---- The tabs of the icon menu bar -----------------------------------------------------------

struct TabPicture {
    const char* key;
    const char* activeKey;
    Pictogram draw;
    Rgb colour;
};
constexpr TabPicture kTabs[5] = {
    {"MenDatei1", "_MenDatei1A", OpenFolder, {40, 90, 170}},
    {"MenZeichnen3", "_MenZeichnen3A", LineShape, {40, 140, 80}},
    {"MenWBahn1", "_MenWBahn1A", Tool, {200, 110, 30}},
    {"MenRelief", "_MenReliefA", Hill, {140, 90, 50}},
    {"MenRelVTR", "_MenRelVTRA", Spline, {140, 90, 50}},
};

// "_KReiter<n>_8": the five tabs over the first slot row, 172 x 30, tab n in front.
Canvas TabStrip(int active) {
    Canvas c(172, 30, kSilver);
    for (int i = 0; i < 5; ++i) {
        // The slots lie 7 + 26 i pixels from the picture's left edge, 26 wide.
        const int x1 = 7 + 26 * i, x2 = x1 + 25;
        const bool front = i + 1 == active;
        const int top = front ? 1 : 4;
        const Rgb face = front ? kTabs[i].colour : Rgb{215, 215, 225};
        for (int y = top; y < 30; ++y)
            for (int x = x1; x <= x2; ++x) c.Set(x, y, face);
        const Rgb rim = front ? Darker(face) : Rgb{150, 150, 165};
        for (int x = x1 + 1; x < x2; ++x) c.Set(x, top, rim);
        for (int y = top + 1; y < 30; ++y) c.Set(x1, y, rim), c.Set(x2, y, rim);
        c.Set(x1, top, kSilver);
        c.Set(x2, top, kSilver);
        Canvas icon(16, 16, face);
        kTabs[i].draw(Pen{icon, 1, front ? kWhite : kTabs[i].colour});
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) c.Set(x1 + 5 + x, top + 5 + y, icon.Get(x, y));
    }
    // The line under the tabs, open below the front tab.
    for (int x = 0; x < 172; ++x)
        if (x < 7 + 26 * (active - 1) || x > 7 + 26 * (active - 1) + 25)
            c.Set(x, 29, Rgb{150, 150, 165});
    return c;
}

// ---- The key list ----------------------------------------------------------------------------

struct KeyPicture {
    std::string key; // as the program names it
    int command;     // the first row's command, for the colour
};

struct MenuKey {
    std::string key;
    int command;
};

// data/pictures/icons/shown-keys.txt: "<key> <command>" a line, "#" starts a comment.
std::vector<MenuKey> ReadShownKeys(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::vector<MenuKey> keys;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        char key[64] = {};
        int command = 0;
        if (std::sscanf(line.c_str(), "%63s %d", key, &command) != 2)
            throw std::runtime_error(file.string() + ":" + std::to_string(number) +
                                     ": expected a key and a command number");
        keys.push_back({key, command});
    }
    return keys;
}

std::string ArchiveOf(const std::string& key) {
    return key[0] == '_' ? "Resourc0" : "Resourc1";
}
std::string EntryOf(const std::string& key) {
    return key[0] == '_' ? key.substr(1) : key;
}
std::string Upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// A picture drawn as a vector source under pictures/icons and rendered to PNG by the build, at
// 16 and 32 pixels. Its pictogram lies on the family tile unless the source asks to stand on
// its own (class="plain": flags and the like), then on the key colour of the menus.
struct RenderedPicture {
    fs::path png16, png32;
    bool plain = false;
};

bool ReadRgba(const fs::path& path, int size, std::vector<uint8_t>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    if (static_cast<int>(image.width) != size || static_cast<int>(image.height) != size) {
        png_image_free(&image);
        return false;
    }
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

Canvas ComposeRendered(const RenderedPicture& pic, int command, int size) {
    std::vector<uint8_t> rgba;
    if (!ReadRgba(size == 32 ? pic.png32 : pic.png16, size, rgba))
        throw std::runtime_error((size == 32 ? pic.png32 : pic.png16).string() +
                                 ": not a rendered picture of " + std::to_string(size) + " pixels");
    Canvas c = pic.plain ? Canvas(size, size, kSilver) : Tile(size, FamilyColour(command));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
            if (p[3] == 0) continue;
            const Rgb under = c.Get(x, y);
            auto mix = [&](uint8_t top, uint8_t bottom) {
                return static_cast<uint8_t>((top * p[3] + bottom * (255 - p[3]) + 127) / 255);
            };
            Rgb px{mix(p[0], under.r), mix(p[1], under.g), mix(p[2], under.b)};
            // The key colour is transparent in the menus: a drawn pixel must never become it.
            if (px.r == kSilver.r && px.g == kSilver.g && px.b == kSilver.b) px.b = 193;
            c.Set(x, y, px);
        }
    return c;
}

std::map<std::string, RenderedPicture> FindRendered(const fs::path& sources,
                                                    const fs::path& rendered) {
    std::map<std::string, RenderedPicture> found; // upper-case key -> files
    if (!fs::is_directory(sources)) return found;
    for (const auto& e : fs::directory_iterator(sources)) {
        if (!e.is_regular_file() || Upper(e.path().extension().string()) != ".SVG") continue;
        const std::string stem = e.path().stem().string();
        RenderedPicture pic{rendered / (stem + ".png"), rendered / (stem + "@32.png"), false};
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        pic.plain = text.find("class=\"plain\"") != std::string::npos;
        if (!found.emplace(Upper(stem), pic).second)
            throw std::runtime_error(e.path().string() + ": a second picture of the same key");
    }
    return found;
}

// Keys that still wait for their drawn picture, one a line; they keep a generated label tile.
std::set<std::string> ReadUndrawn(const fs::path& file) {
    std::set<std::string> keys;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (!line.empty() && line[0] != '#') keys.insert(Upper(line));
    }
    return keys;
}

int Run(const fs::path& pictures, const fs::path& rendered, const fs::path& out) {
    std::vector<vumo::TCommandKeyRow> rows(vumo::kCommandKeyRowCount);
    vumo::FillCommandKeyTable(rows.data());
    std::vector<KeyPicture> keys;
    std::set<std::string> seen; // archive / upper-case entry
    for (const auto& row : rows) {
        const std::string key(row.key.view());
        if (key.empty()) continue;
        if (seen.insert(ArchiveOf(key) + "/" + Upper(EntryOf(key))).second)
            keys.push_back({key, row.command});
    }
    for (const MenuKey& m : ReadShownKeys(pictures / "icons" / "shown-keys.txt"))
        if (seen.insert(ArchiveOf(m.key) + "/" + Upper(EntryOf(m.key))).second)
            keys.push_back({m.key, m.command});

    for (const char* archive : {"Resourc0", "Resourc1"}) {
        const fs::path dir = out / archive;
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The hand-drawn pictures come first; generated ones only fill the gaps.
        if (fs::is_directory(pictures / archive))
            for (const auto& e : fs::directory_iterator(pictures / archive))
                if (e.is_regular_file() && Upper(e.path().extension().string()) == ".BMP")
                    fs::copy_file(e.path(), dir / e.path().filename(),
                                  fs::copy_options::overwrite_existing);
    }
    std::map<std::string, fs::path> present; // "Resourc1/OEFFNEN" -> file
    for (const char* archive : {"Resourc0", "Resourc1"})
        for (const auto& e : fs::directory_iterator(out / archive))
            present[std::string(archive) + "/" + Upper(e.path().stem().string())] = e.path();

    const std::map<std::string, RenderedPicture> vector =
        FindRendered(pictures / "icons", rendered);
    const std::set<std::string> undrawn = ReadUndrawn(pictures / "icons" / "undrawn.txt");
    std::vector<std::string> missing, stale;
    int generated = 0, fromVector = 0;
    for (const KeyPicture& k : keys) {
        const std::string archive = ArchiveOf(k.key), entry = EntryOf(k.key);
        const fs::path dir = out / archive;
        auto own = present.find(archive + "/" + Upper(entry));
        auto drawing = vector.find(Upper(k.key));
        const bool waiting = undrawn.count(Upper(k.key)) != 0;
        if (own == present.end() && drawing == vector.end() && !waiting) missing.push_back(k.key);
        if ((own != present.end() || drawing != vector.end()) && waiting) stale.push_back(k.key);
        if (own == present.end()) {
            if (drawing != vector.end()) {
                WriteBmp(dir / (entry + ".bmp"), ComposeRendered(drawing->second, k.command, 16));
                ++fromVector;
            } else {
                WriteBmp(dir / (entry + ".bmp"), DrawIcon(k.key, k.command, 16));
                ++generated;
            }
        }
        if (present.count(archive + "/" + Upper(entry) + "@32")) continue;
        Canvas small(16, 16, kSilver);
        if (drawing != vector.end() && own == present.end())
            WriteBmp(dir / (entry + "@32.bmp"), ComposeRendered(drawing->second, k.command, 32));
        else if (own != present.end() && ReadBmp(own->second, small) && small.w == 16 &&
                 small.h == 16)
            WriteBmp(dir / (entry + "@32.bmp"), Doubled(small));
        else
            WriteBmp(dir / (entry + "@32.bmp"), DrawIcon(k.key, k.command, 32));
    }
    auto fail = [](const char* what, const std::vector<std::string>& list) {
        std::string text = what;
        for (const std::string& k : list) text += " " + k;
        throw std::runtime_error(text);
    };
    if (!missing.empty()) fail("shown keys without a picture (draw them under icons/):", missing);
    if (!stale.empty()) fail("keys drawn but still listed in icons/undrawn.txt:", stale);
    for (int i = 0; i < 5; ++i) {
        const TabPicture& t = kTabs[i];
        for (bool active : {false, true}) {
            const std::string key = active ? t.activeKey : t.key;
            for (int size : {16, 32}) {
                const std::string entry = EntryOf(key) + (size == 32 ? "@32" : "");
                if (present.count(ArchiveOf(key) + "/" + Upper(entry))) continue;
                Canvas c = Tile(size, t.colour);
                t.draw(Pen{c, size / 16, kWhite});
                WriteBmp(out / ArchiveOf(key) / (entry + ".bmp"), c);
            }
        }
        const std::string strip = "KReiter" + std::to_string(i + 1) + "_8";
        if (!present.count("Resourc0/" + Upper(strip)))
            WriteBmp(out / "Resourc0" / (strip + ".bmp"), TabStrip(i + 1));
    }
    std::printf("vumo_iconkit: %d keys, %d from drawings, %d label tiles still waiting\n",
                static_cast<int>(keys.size()), fromVector, generated);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: vumo_iconkit <pictures folder> <rendered drawings> <output folder>\n");
        return 2;
    }
    try {
        return Run(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vumo_iconkit: %s\n", e.what());
        return 1;
    }
}
