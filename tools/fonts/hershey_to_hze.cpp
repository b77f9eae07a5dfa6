// Build-time font converter: turns Hershey single-stroke fonts (".jhf", Debian's
// hershey-fonts-data) into the program's ".HZE" fonts with the program's own writer.
//
//   vumo_hershey_fonts <hershey folder> <program folder>
//
// Every font gets the printable ASCII characters, the umlauts, sharp s and the signs of the
// program's code page at their positions, advance widths from the ink of each glyph (the
// letter spacing of a text line provides the gap), pair kerning for the built-in pairs and a
// class kerning table, both measured from the glyph outlines. The scale font also gets the
// infinity sign and the two tick marks that scales use (codes 133, 150 and 151).
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_format.h"
#include "kernel/fonts/HZE_kerning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace vumo;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSpaceWidth = 4.0;    // glyph units
constexpr double kLetterSpacing = 2.5; // the default letter spacing of a text line

struct Pt {
    double x, y;
};
using Stroke = std::vector<Pt>;
using Strokes = std::vector<Stroke>;

// One Hershey glyph in Hershey units (y grows downward), with its designed advance.
struct HersheyGlyph {
    int left = 0, right = 0;
    Strokes strokes;
};

bool ReadJhf(const std::string& path, std::vector<HersheyGlyph>& glyphs) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find_first_not_of(' ') == std::string::npos || lines[i].size() < 8) continue;
        const int count = std::atoi(lines[i].substr(5, 3).c_str());
        std::string data = lines[i].substr(8);
        while (static_cast<int>(data.size()) < 2 * count && i + 1 < lines.size())
            data += lines[++i];
        if (static_cast<int>(data.size()) < 2 * count || count < 1) return false;
        HersheyGlyph g;
        g.left = data[0] - 'R';
        g.right = data[1] - 'R';
        Stroke s;
        for (int k = 1; k < count; ++k) {
            char a = data[2 * k], b = data[2 * k + 1];
            if (a == ' ' && b == 'R') {
                if (s.size() > 0) g.strokes.push_back(s);
                s.clear();
                continue;
            }
            s.push_back({static_cast<double>(a - 'R'), static_cast<double>(b - 'R')});
        }
        if (!s.empty()) g.strokes.push_back(s);
        glyphs.push_back(g);
    }
    return true;
}

struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    bool Empty() const { return x0 > x1; }
    void Add(Pt p) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y),
        y1 = std::max(y1, p.y);
    }
};
Box BoxOf(const Strokes& ss) {
    Box b;
    for (const Stroke& s : ss)
        for (Pt p : s) b.Add(p);
    return b;
}

Strokes Transformed(const Strokes& ss, double sx, double sy, double dx, double dy) {
    Strokes out = ss;
    for (Stroke& s : out)
        for (Pt& p : s) p = {p.x * sx + dx, p.y * sy + dy};
    return out;
}
void Append(Strokes& a, const Strokes& b) {
    a.insert(a.end(), b.begin(), b.end());
}

Stroke Polygon(double cx, double cy, double rx, double ry, int n) {
    Stroke s;
    for (int i = 0; i <= n; ++i) {
        double t = 2 * kPi * i / n;
        s.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return s;
}

// A font being built: Hershey strokes per code, in Hershey units.
struct FontBuild {
    std::vector<HersheyGlyph> src;
    Strokes glyph[256];
    bool present[256] = {};
    // Joined letters (script): the designed advance of each glyph is kept, so that the letters
    // meet at the default letter spacing; the bounds of composed glyphs come from their base.
    bool joined = false;
    int left[256] = {}, right[256] = {};
    double capTop = -12, baseline = 9, xTop = -5;

    const Strokes& Of(char c) const { return glyph[static_cast<uint8_t>(c)]; }
    void Set(int code, const Strokes& s, int l = 0, int r = 0) {
        glyph[code] = s;
        present[code] = true;
        left[code] = l;
        right[code] = r;
    }
    void SetLike(int code, const Strokes& s, char base) {
        Set(code, s, left[static_cast<uint8_t>(base)], right[static_cast<uint8_t>(base)]);
    }
};

// The dot of the letter i: its strokes above the x-height, or a small diamond.
Strokes DotOf(const FontBuild& f) {
    Strokes dots;
    for (const Stroke& s : f.Of('i')) {
        Box b = BoxOf({s});
        if (b.y1 < f.xTop - 0.5) dots.push_back(s);
    }
    if (dots.empty()) dots.push_back({{0, -13}, {1, -12}, {0, -11}, {-1, -12}, {0, -13}});
    Box b = BoxOf(dots);
    return Transformed(dots, 1, 1, -(b.x0 + b.x1) / 2, -(b.y0 + b.y1) / 2); // centred on 0, 0
}

Strokes WithDots(const FontBuild& f, char base, bool capital) {
    Strokes s = f.Of(base);
    Box b = BoxOf(s);
    const Strokes dot = DotOf(f);
    const double cx = (b.x0 + b.x1) / 2;
    const double dx = std::max(2.0, (b.x1 - b.x0) * 0.22);
    double cy;
    if (capital) {
        cy = f.capTop - 3.0;
    } else {
        // At the height of the dot of the i, or between x-height and cap height without one.
        cy = (f.capTop + f.xTop) / 2 - 1.0;
        for (const Stroke& st : f.Of('i')) {
            Box sb = BoxOf({st});
            if (sb.y1 < f.xTop - 0.5) cy = (sb.y0 + sb.y1) / 2;
        }
    }
    Append(s, Transformed(dot, 1, 1, cx - dx, cy));
    Append(s, Transformed(dot, 1, 1, cx + dx, cy));
    return s;
}

// The sharp s in the proportions of the lower-case letters.
Strokes SharpS(const FontBuild& f) {
    const double top = f.capTop, base = f.baseline, mid = f.xTop + 1;
    const double h = base - top;
    auto Y = [&](double t) { return top + t * h; }; // t from 0 (ascender) to 1 (baseline)
    Stroke s{{0, base},     {0, Y(0.25)},     {0.6, Y(0.12)}, {2, Y(0.03)},   {4, top},
             {6, Y(0.03)},  {7.4, Y(0.12)},   {8, Y(0.24)},   {7.6, Y(0.36)}, {6.4, mid - 0.5},
             {4, mid},      {6.5, mid + 0.5}, {8.6, Y(0.55)}, {9.6, Y(0.68)}, {9.8, Y(0.8)},
             {9.2, Y(0.9)}, {7.8, Y(0.98)},   {6, base},      {4, base},      {3, Y(0.97)}};
    return {s};
}

Strokes Degree(const FontBuild& f) {
    return {Polygon(2.5, f.capTop + 2.5, 2.5, 2.5, 16)};
}

Strokes PlusMinus(const FontBuild& f) {
    const double cy = (f.capTop + f.baseline) / 2 - 2, arm = 6;
    return {{{arm, cy - arm}, {arm, cy + arm}},
            {{0, cy}, {2 * arm, cy}},
            {{0, f.baseline}, {2 * arm, f.baseline}}};
}

Strokes Superscript2(const FontBuild& f) {
    const Strokes& two = f.Of('2');
    Box b = BoxOf(two);
    const double k = 0.55;
    return Transformed(two, k, k, -b.x0 * k, f.capTop - b.y0 * k);
}

Strokes Pilcrow(const FontBuild& f) {
    const double t = f.capTop, b = f.baseline, m = t + (b - t) * 0.45;
    Stroke bowl{{6, t}, {3, t}, {1, t + 1}, {0, t + 2.5}, {0, m - 2.5}, {1, m - 1}, {3, m}, {6, m}};
    return {bowl, {{6, t}, {10, t}}, {{6, t}, {6, b}}, {{9.5, t}, {9.5, b}}};
}

Strokes Infinity(const FontBuild& f) {
    const double a = 8, cy = (f.capTop + f.baseline) / 2;
    Stroke s;
    for (int i = 0; i <= 48; ++i) {
        double t = 2 * kPi * i / 48, d = 1 + std::sin(t) * std::sin(t);
        s.push_back({a + a * std::cos(t) / d, cy + a * std::sin(t) * std::cos(t) / d});
    }
    return {s};
}

// ---- Conversion to glyph records ------------------------------------------------------------

struct GlyphOut {
    std::vector<TVectorRecord> recs;
    double width = 0;
    Strokes units; // the strokes in glyph units, for kerning
};

GlyphOut ToGlyph(const FontBuild& f, int code) {
    GlyphOut g;
    const Strokes& ss = f.glyph[code];
    const double scale = 10.0 / (f.baseline - f.capTop);
    Box b = BoxOf(ss);
    if (b.Empty()) return g;
    const bool designed = f.joined && f.right[code] > f.left[code];
    const double x0 = designed ? f.left[code] + kLetterSpacing / 2 / scale : b.x0;
    for (const Stroke& s : ss) {
        Stroke u;
        for (Pt p : s) u.push_back({(p.x - x0) * scale, (f.baseline - p.y) * scale});
        g.units.push_back(u);
        if (u.size() == 1) u.push_back(u[0]); // a single point still engraves as a dot
        g.recs.push_back(
            MakeRecord(OpMove, static_cast<float>(u[0].x), static_cast<float>(u[0].y)));
        for (size_t i = 1; i < u.size(); ++i)
            g.recs.push_back(
                MakeRecord(OpLine, static_cast<float>(u[i].x), static_cast<float>(u[i].y)));
    }
    g.width = designed ? std::max(0.0, (f.right[code] - f.left[code]) * scale - kLetterSpacing)
                       : (b.x1 - b.x0) * scale;
    return g;
}

// Horizontal extent of the ink in bands of height: right edge (max x) and left edge (min x).
constexpr int kBands = 40;
constexpr double kBandLow = -4, kBandHigh = 14; // glyph units
struct Profile {
    double left[kBands], right[kBands];
};
Profile ProfileOf(const GlyphOut& g) {
    Profile p;
    std::fill(std::begin(p.left), std::end(p.left), 1e9);
    std::fill(std::begin(p.right), std::end(p.right), -1e9);
    auto add = [&](Pt q) {
        int band = static_cast<int>(std::floor((q.y - kBandLow) / (kBandHigh - kBandLow) * kBands));
        // Smear each point over the bands within 1.5 units, so that near misses count.
        int spread = static_cast<int>(std::ceil(1.5 / ((kBandHigh - kBandLow) / kBands)));
        for (int k = band - spread; k <= band + spread; ++k) {
            if (k < 0 || k >= kBands) continue;
            p.left[k] = std::min(p.left[k], q.x);
            p.right[k] = std::max(p.right[k], q.x);
        }
    };
    for (const Stroke& s : g.units)
        for (size_t i = 0; i < s.size(); ++i) {
            add(s[i]);
            if (i + 1 < s.size())
                for (int t = 1; t < 8; ++t)
                    add({s[i].x + (s[i + 1].x - s[i].x) * t / 8,
                         s[i].y + (s[i + 1].y - s[i].y) * t / 8});
        }
    return p;
}

// Kerning of a pair in tenths of a glyph unit: closes the gap down to the letter spacing where
// the shapes leave room, never opens it, and never lets the letters touch.
int8_t MeasureKerning(const GlyphOut& a, const Profile& pa, const Profile& pb) {
    double gap = 1e9;
    for (int k = 0; k < kBands; ++k)
        if (pa.right[k] > -1e8 && pb.left[k] < 1e8)
            gap = std::min(gap, a.width + kLetterSpacing + pb.left[k] - pa.right[k]);
    if (gap > 1e8) gap = kLetterSpacing + 3.0; // shapes that never face each other
    double kern = std::clamp(kLetterSpacing - gap, -4.0, 0.0);
    return static_cast<int8_t>(std::lround(kern * 10));
}

bool WriteFont(const std::string& folder, const std::string& file, const std::string& display,
               FontBuild& f) {
    THzeFontSource src;
    FillDefaultHzeHeader(src.Header);
    src.Header.DisplayName = display;
    GlyphOut out[256];
    Profile prof[256];
    for (int c = 33; c <= 255; ++c) {
        if (!f.present[c]) continue;
        out[c] = ToGlyph(f, c);
        src.Glyphs[c] = out[c].recs;
        prof[c] = ProfileOf(out[c]);
        IndexEntry(src.Header, c).Width = static_cast<uint16_t>(std::lround(out[c].width * 100));
    }
    IndexEntry(src.Header, 32).Width = static_cast<uint16_t>(std::lround(kSpaceWidth * 100));
    src.HasKerningTable = !f.joined;
    if (f.joined) { // joined letters keep their designed spacing: no kerning
        std::vector<uint8_t> image = BuildHzeFontImage(src);
        std::ofstream o(folder + "/" + file, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(image.data()),
                static_cast<std::streamsize>(image.size()));
        return static_cast<bool>(o);
    }
    // Built-in pairs in the header, and the class table over all classed characters.
    for (int a = 33; a <= 255; ++a)
        for (int b = 33; b <= 255; ++b) {
            if (!f.present[a] || !f.present[b]) continue;
            int16_t pair = PairKerningIndex(static_cast<uint8_t>(a), static_cast<uint8_t>(b));
            uint8_t ca = KerningClassOf(static_cast<uint8_t>(a)),
                    cb = KerningClassOf(static_cast<uint8_t>(b));
            if (pair < 0 && (ca == 0 || cb == 0)) continue;
            int8_t k = MeasureKerning(out[a], prof[a], prof[b]);
            if (pair >= 0) src.Header.PairKerning[pair] = k;
            if (ca > 0 && cb > 0) src.KerningTable.Values[(ca - 1) * 80 + cb] = k;
        }
    std::vector<uint8_t> image = BuildHzeFontImage(src);
    std::ofstream o(folder + "/" + file, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
    return static_cast<bool>(o);
}

bool LoadFont(const std::string& hersheyFolder, const std::string& name, FontBuild& f) {
    if (!ReadJhf(hersheyFolder + "/" + name + ".jhf", f.src) || f.src.size() < 95) {
        std::cerr << "cannot read Hershey font " << name << "\n";
        return false;
    }
    for (int c = 32; c <= 126; ++c)
        f.Set(c, f.src[c - 32].strokes, f.src[c - 32].left, f.src[c - 32].right);
    Box h = BoxOf(f.Of('H')), x = BoxOf(f.Of('x'));
    if (!h.Empty()) f.capTop = h.y0, f.baseline = h.y1;
    if (!x.Empty()) f.xTop = x.y0;
    // The umlauts, sharp s and signs of the program's code page at their positions.
    f.SetLike(142, WithDots(f, 'A', true), 'A');
    f.SetLike(153, WithDots(f, 'O', true), 'O');
    f.SetLike(154, WithDots(f, 'U', true), 'U');
    f.SetLike(132, WithDots(f, 'a', false), 'a');
    f.SetLike(148, WithDots(f, 'o', false), 'o');
    f.SetLike(129, WithDots(f, 'u', false), 'u');
    f.Set(225, SharpS(f));
    f.Set(248, Degree(f));
    f.Set(241, PlusMinus(f));
    f.Set(253, Superscript2(f));
    f.Set(227, Pilcrow(f));
    return true;
}

// The tick marks of scales: horizontal strokes through the middle of the cap height, short
// (150) and long (151), and the infinity sign (133).
void AddScaleSigns(FontBuild& f) {
    const double mid = (f.capTop + f.baseline) / 2, unit = (f.baseline - f.capTop) / 10;
    f.Set(150, {{{0, mid}, {5 * unit, mid}}});
    f.Set(151, {{{0, mid}, {10 * unit, mid}}});
    f.Set(133, Infinity(f));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vumo_hershey_fonts <hershey folder> <program folder>\n";
        return 2;
    }
    const std::string hershey = argv[1], folder = argv[2];
    struct Job {
        const char* source;
        const char* file;
        const char* display;
        bool scaleSigns;
        bool joined;
    };
    const Job jobs[] = {
        {"futural", "G1500010.HZE", "Simplex", false, false},
        {"rowmans", "LG1052.HZE", "Skala Simplex", true, false},
        {"rowmand", "DUPLEX.HZE", "Duplex", false, false},
        {"rowmant", "TRIPLEX.HZE", "Triplex", false, false},
        {"timesi", "ITALIC.HZE", "Italic", false, false},
        {"scripts", "SCRIPT.HZE", "Script", false, true},
        {"gothiceng", "GOTHIC.HZE", "Gothic", false, false},
        {"greeks", "GREEK.HZE", "Greek", false, false},
    };
    int failed = 0;
    for (const Job& j : jobs) {
        FontBuild f;
        if (!LoadFont(hershey, j.source, f)) {
            ++failed;
            continue;
        }
        f.joined = j.joined;
        if (j.scaleSigns) AddScaleSigns(f);
        if (!WriteFont(folder, j.file, j.display, f)) {
            std::cerr << "cannot write " << j.file << "\n";
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
