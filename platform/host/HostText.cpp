/*
 * Turns text in the Windows code page into pixels on a raster target, and measures it with the
 * same glyph advances. A request goes to GetFont, which returns a cached font or has ResolveFile
 * ask fontconfig for a file, then opens and scales it with FreeType; GetGlyph renders each byte's
 * bitmap on first use. The caches hang on one TextHost without a lock, so measuring and drawing
 * belong on one thread. Only the font configuration may be read on another, and the first file
 * lookup waits for it.
 */
#include "platform/host/HostText.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace vumo::host {

namespace {

// Where Debian keeps the metric stand-ins for "Tahoma" and "MS Sans Serif"; fontconfig does not
// index them by default.
constexpr const char* kWineFonts = "/usr/share/wine/fonts";

struct Glyph {
    // Set on the first attempt, even when FreeType fails, so a bad character is tried once and
    // stays an empty glyph without advance.
    bool loaded = false;
    int left = 0, top = 0, w = 0, h = 0; // bitmap placement relative to the pen position
    int advX = 0, advY = 0;              // 26.6
    std::vector<uint8_t> cov;            // coverage 0..255, rows top-down
};

// One face at one size and angle, with the glyphs rendered from it. A null face marks a font that
// could not be opened; it still has metrics and gives blank glyphs.
struct Font {
    FT_Face face = nullptr;
    FontMetrics metrics;
    double angle = 0; // radians, counter-clockwise
    Glyph glyphs[256];
    ~Font() {
        if (face) FT_Done_Face(face);
    }
};

void LoadFontConfiguration() {
    FcInit();
    FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(kWineFonts));
}

struct TextHost {
    FT_Library lib = nullptr;
    bool fcReady = false;
    std::future<void> fcLoading; // the background set-up, when one was started
    std::map<std::pair<std::string, bool>, std::string> files;
    std::map<std::tuple<std::string, int, int, int, int>, std::unique_ptr<Font>> fonts;
    // The order matters: the fonts release their faces while the library still lives, and a
    // background set-up still running is waited for before FcFini takes fontconfig's data away.
    ~TextHost() {
        fonts.clear();
        if (lib) FT_Done_FreeType(lib);
        if (fcLoading.valid()) fcLoading.wait(), fcReady = true;
        if (fcReady) FcFini();
    }
};

TextHost& Text() {
    static TextHost host;
    return host;
}

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string ResolveFile(const std::string& face, bool bold) {
    TextHost& th = Text();
    auto key = std::make_pair(Lower(face), bold);
    if (auto it = th.files.find(key); it != th.files.end()) return it->second;
    if (!th.fcReady) {
        if (th.fcLoading.valid())
            th.fcLoading.get();
        else
            LoadFontConfiguration();
        th.fcReady = true;
    }
    std::string file;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
        FcChar8* path = nullptr;
        // The path belongs to the match pattern and must be copied before that is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    th.files[key] = file;
    return file;
}

// Returns the cached font for a request, making it when needed, and null only when FreeType cannot
// start. The cache owns the result and a later call may clear it, so the pointer must not be kept
// across another GetFont call.
Font* GetFont(const FontRequest& request) {
    TextHost& th = Text();
    const int height =
        request.height > 0 ? request.height : (request.height < 0 ? -request.height : 16);
    // Requests that come to the same font share one entry: weights from 600 up count as 700 and
    // the rest as 400, and the escapement is brought into 0..3599, for example -900 to 2700 and
    // 4050 to 450.
    auto key = std::make_tuple(Lower(request.face), height, std::max(0, request.width),
                               request.weight >= 600 ? 700 : 400,
                               ((request.escapement % 3600) + 3600) % 3600);
    if (auto it = th.fonts.find(key); it != th.fonts.end()) return it->second.get();
    // Bounded: a caller that sizes or turns text freely must not grow the cache without end.
    if (th.fonts.size() >= 128) th.fonts.clear();
    if (!th.lib && FT_Init_FreeType(&th.lib) != 0) {
        th.lib = nullptr;
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    std::string file = ResolveFile(request.face, request.weight >= 600);
    if (file.empty() || FT_New_Face(th.lib, file.c_str(), 0, &font->face) != 0) {
        font->face = nullptr;
        std::fprintf(stderr, "vumo: no font for \"%s\"\n", request.face.c_str());
    }
    if (font->face) {
        FT_Face f = font->face;
        const double units = f->units_per_EM ? f->units_per_EM : 2048;
        double cellUnits = static_cast<double>(f->ascender - f->descender);
        double ascUnits = f->ascender;
        double avgUnits = 0;
        // The Windows metrics of the OS/2 table take precedence over the face's own. Their descent
        // counts positive downwards and is added, whereas FreeType's descender is normally
        // negative and is subtracted.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2))) {
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                cellUnits = os2->usWinAscent + os2->usWinDescent;
                ascUnits = os2->usWinAscent;
            }
            avgUnits = os2->xAvgCharWidth;
        }
        if (cellUnits <= 0) cellUnits = units, ascUnits = units * 0.8;
        // The average width as the platform's fonts state it: the weighted mean of the lower-case
        // letters and the blank. Newer tables (the stand-ins among them) average over every
        // glyph, which would draw their text noticeably narrower.
        static constexpr int kWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                             56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
        // The 26 weights add up to 834 and the blank's 166 makes 1000, hence the division below.
        // If one letter is missing or fails to load, the table's own average stays in use.
        double weighted = 0;
        bool complete = true;
        for (int c = 0; c < 26 && complete; ++c) {
            complete = FT_Get_Char_Index(f, 'a' + c) != 0 &&
                       FT_Load_Char(f, 'a' + c, FT_LOAD_NO_SCALE) == 0;
            if (complete) weighted += static_cast<double>(f->glyph->advance.x) * kWeights[c];
        }
        if (complete && FT_Load_Char(f, ' ', FT_LOAD_NO_SCALE) == 0) {
            weighted += static_cast<double>(f->glyph->advance.x) * 166;
            if (weighted > 0) avgUnits = weighted / 1000;
        }
        // The cell height (ascent + descent) is the requested height; the average character
        // width is the requested width.
        double yPx = height * units / cellUnits;
        // With 2048 units per em and a cell of 2320 units, height 16 gives 16 * 2048 / 2320 =
        // 14.12 pixels per em. Width 0 uses the same scale across and so keeps the face's
        // proportion.
        double xPx = (request.width > 0 && avgUnits > 0) ? request.width * units / avgUnits : yPx;
        FT_Set_Char_Size(f, static_cast<FT_F26Dot6>(std::lround(xPx * 64)),
                         static_cast<FT_F26Dot6>(std::lround(yPx * 64)), 72, 72);
        font->metrics.height = height;
        font->metrics.ascent = static_cast<int>(std::lround(ascUnits * height / cellUnits));
        // Taken as the remainder, not rounded by itself, so that ascent and descent add up to the
        // height exactly.
        font->metrics.descent = height - font->metrics.ascent;
        font->angle = std::get<4>(key) * M_PI / 1800.0;
        if (std::get<4>(key) != 0) {
            // The matrix is in 16.16 fixed point, where 65536 stands for 1. It stays set on the
            // face and turns both the bitmaps and the advances of the glyphs loaded later.
            FT_Matrix m;
            const double c = std::cos(font->angle), s = std::sin(font->angle);
            m.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
            m.xy = static_cast<FT_Fixed>(std::lround(-s * 65536));
            m.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
            m.yy = static_cast<FT_Fixed>(std::lround(c * 65536));
            FT_Set_Transform(f, &m, nullptr);
        }
    } else {
        font->metrics.height = height;
        font->metrics.ascent = height * 4 / 5;
        font->metrics.descent = height - font->metrics.ascent;
    }
    Font* raw = font.get();
    th.fonts.emplace(key, std::move(font));
    return raw;
}

// Only 0x80..0x9F differ between the Windows code page and Unicode. There the UTF-8 form is
// decoded back to a number: the euro sign 0x80 becomes E2 82 AC and then 0x20AC.
uint32_t CodePointOf(uint8_t byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    std::string utf8 = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    if (utf8.size() == 3) return ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
    if (utf8.size() == 2) return ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
    return byte;
}

// Renders a byte's glyph at the first call and copies the bitmap, because FreeType reuses the
// face's glyph slot for the next character.
const Glyph& GetGlyph(Font& font, uint8_t byte) {
    Glyph& g = font.glyphs[byte];
    if (g.loaded) return g;
    g.loaded = true;
    if (!font.face) {
        g.advX = font.metrics.height * 32; // half the height, 26.6
        return g;
    }
    FT_Face f = font.face;
    if (FT_Load_Char(f, CodePointOf(byte), FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return g;
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = f->glyph->bitmap;
    g.advX = static_cast<int>(f->glyph->advance.x);
    g.advY = static_cast<int>(f->glyph->advance.y);
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    g.w = static_cast<int>(bm.width);
    g.h = static_cast<int>(bm.rows);
    g.cov.assign(static_cast<size_t>(g.w) * g.h, 0);
    for (int r = 0; r < g.h; ++r) {
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            // One bit per pixel, leftmost in the highest bit: column 10 is in byte 1, shifted
            // right by 5.
            for (int c = 0; c < g.w; ++c)
                g.cov[static_cast<size_t>(r) * g.w + c] =
                    ((src[c >> 3] >> (7 - (c & 7))) & 1) ? 255 : 0;
        } else {
            std::copy(src, src + g.w, g.cov.begin() + static_cast<ptrdiff_t>(r) * g.w);
        }
    }
    return g;
}

// The unrotated advance of the text in 26.6.
int64_t Advance26(Font& font, std::string_view text) {
    int64_t w = 0;
    for (unsigned char ch : text) {
        const Glyph& g = GetGlyph(font, ch);
        // Rotated fonts report rotated advances; the length is what the measure needs.
        w += (font.angle == 0) ? g.advX
                               : static_cast<int64_t>(std::lround(std::hypot(g.advX, g.advY)));
    }
    return w;
}

// Mixes three 8-bit channels, adding 127 to round to the nearest: c 100 over d 200 with a 64 gives
// (6400 + 38200 + 127) / 255 = 175.
inline uint32_t Blend(uint32_t d, uint32_t c, uint32_t a) {
    if (a >= 255) return c;
    const uint32_t na = 255 - a;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t dc = (d >> shift) & 0xFF, cc = (c >> shift) & 0xFF;
        out |= ((cc * a + dc * na + 127) / 255) << shift;
    }
    return out;
}

void DrawGlyph(const RasterTarget& t, const Rect& clip, const Glyph& g, int64_t px, int64_t py,
               uint32_t colour) {
    if (g.w <= 0 || g.h <= 0) return;
    const int64_t gx = px + g.left, gy = py - g.top;
    // The clip is brought into the glyph's own columns and rows: a glyph 10 wide at gx 95 with
    // clip.right 100 ends after column 4. Clamping in 64 bits before the cast keeps far-off
    // positions from overflowing.
    int c0 = static_cast<int>(std::clamp<int64_t>(clip.left - gx, 0, g.w));
    int c1 = static_cast<int>(std::clamp<int64_t>(clip.right - gx, 0, g.w));
    int r0 = static_cast<int>(std::clamp<int64_t>(clip.top - gy, 0, g.h));
    int r1 = static_cast<int>(std::clamp<int64_t>(clip.bottom - gy, 0, g.h));
    if (c1 <= c0 || r1 <= r0) return;
    for (int r = r0; r < r1; ++r) {
        uint32_t* row = t.fb->Row(static_cast<int>(gy + r)) + gx;
        const uint8_t* cov = g.cov.data() + static_cast<size_t>(r) * g.w;
        for (int c = c0; c < c1; ++c) {
            const uint32_t a = cov[c];
            if (!a) continue;
            // Only copy blends by coverage; the other operations need a yes or no, so pixels at
            // least half covered take part.
            if (t.rop == 13)
                row[c] = Blend(row[c], colour, a);
            else if (a >= 128)
                row[c] = ApplyRop2(t.rop, row[c], colour);
        }
    }
}

} // namespace

std::string FontFileFor(const std::string& face, int weight) {
    return ResolveFile(face, weight >= 600);
}

FontMetrics GetFontMetrics(const FontRequest& request) {
    Font* f = GetFont(request);
    return f ? f->metrics : FontMetrics{};
}

int MeasureText(const FontRequest& request, std::string_view text) {
    if (text.empty()) return 0;
    Font* f = GetFont(request);
    if (!f) return 0;
    return static_cast<int>((Advance26(*f, text) + 32) >> 6);
}

// Finds the start of the baseline from the alignment, fills the cell box when the background is
// opaque, then moves the pen glyph by glyph. Turned text takes the same path, since its direction
// is in the cosine and sine.
void DrawText(const RasterTarget& t, const FontRequest& request, int32_t x, int32_t y,
              std::string_view text, uint32_t colour, TextAlignH h, TextAlignV v,
              const Background& bk) {
    if (text.empty()) return;
    const Rect clip = EffectiveClip(t);
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    Font* f = GetFont(request);
    if (!f) return;
    const double ca = std::cos(f->angle), sa = std::sin(f->angle);
    // Along the baseline (screen y grows downwards) and towards the bottom of the letters.
    const double dirX = ca, dirY = -sa, downX = sa, downY = ca;
    const double width = static_cast<double>(Advance26(*f, text)) / 64.0;
    double along = 0, down = 0;
    if (h == TextAlignH::Centre)
        along = -width / 2;
    else if (h == TextAlignH::Right)
        along = -width;
    if (v == TextAlignV::Top)
        down = f->metrics.ascent;
    else if (v == TextAlignV::Bottom)
        down = -f->metrics.descent;
    const double ox = static_cast<double>(x) + t.originX, oy = static_cast<double>(y) + t.originY;
    const double baseX = ox + along * dirX + down * downX, baseY = oy + along * dirY + down * downY;
    if (bk.opaque) {
        // The cell box: from the ascent above the baseline to the descent below it.
        const double a = f->metrics.ascent, d = f->metrics.descent;
        auto corner = [&](double u, double w) {
            return Point{
                static_cast<int32_t>(std::lround(baseX + u * dirX + w * downX - t.originX)),
                static_cast<int32_t>(std::lround(baseY + u * dirY + w * downY - t.originY))};
        };
        if (f->angle == 0) {
            const Point p0 = corner(0, -a), p1 = corner(width, d);
            RasterTarget copy = t;
            copy.rop = 13;
            FillRect(copy, bk.colour, p0.x, p0.y, p1.x, p1.y);
        } else {
            Point poly[4] = {corner(0, -a), corner(width, -a), corner(width, d), corner(0, d)};
            RasterTarget copy = t;
            copy.rop = 13;
            Pen none;
            none.style = PenStyle::Null;
            Brush solid;
            solid.colour = bk.colour;
            DrawPolygon(copy, none, solid, Background{}, poly, 4);
        }
    }
    // Pen position in 26.6, rounded to whole pixels for each glyph.
    int64_t penX = std::llround(baseX * 64), penY = std::llround(baseY * 64);
    // Pixels at full coverage take the colour as it is, so its top byte is cleared to agree with
    // the blended ones.
    colour &= 0x00FFFFFF;
    for (unsigned char ch : text) {
        const Glyph& g = GetGlyph(*f, ch);
        DrawGlyph(t, clip, g, (penX + 32) >> 6, (penY + 32) >> 6, colour);
        // The pen keeps its fractions, so rounding does not pile up: from 0, advances of 7.5
        // pixels (480) put glyphs at 0, 8 and 15.
        penX += g.advX;
        penY -= g.advY; // FreeType's y grows upwards
    }
}

// Does nothing when the set-up is done or under way. The worker touches fontconfig alone and not
// the TextHost, whose fcReady is set by ResolveFile after waiting.
void StartFontSetup() {
    TextHost& th = Text();
    if (th.fcReady || th.fcLoading.valid()) return;
    th.fcLoading = std::async(std::launch::async, LoadFontConfiguration);
}

} // namespace vumo::host
