#include "platform/host/HostOutline.h"

#include "platform/host/Host.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

namespace vumo::host {

namespace {

struct OutlineHost {
    FT_Library lib = nullptr;
    std::optional<std::vector<OutlineFace>> faces;
    std::map<std::pair<std::string, int>, FT_Face> open;
    ~OutlineHost() {
        for (auto& f : open)
            if (f.second) FT_Done_Face(f.second);
        if (lib) FT_Done_FreeType(lib);
    }
};

OutlineHost& H() {
    static OutlineHost h;
    return h;
}

FT_Library Library() {
    if (!H().lib && FT_Init_FreeType(&H().lib) != 0) H().lib = nullptr;
    return H().lib;
}

// A face opened once and kept; nullptr when the file cannot be read.
FT_Face OpenFace(const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    auto it = H().open.find(key);
    if (it != H().open.end()) return it->second;
    FT_Face face = nullptr;
    if (!Library() || FT_New_Face(Library(), file.c_str(), index, &face) != 0) face = nullptr;
    H().open[key] = face;
    return face;
}

bool HasUnicodeLetters(FT_Face face) {
    return FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && FT_Get_Char_Index(face, 'A') != 0;
}

// The family name as the system's text APIs list it: fontconfig gives the typographic family
// first and the face's own (legacy) family name last.
std::string ListedFamily(FcPattern* p) {
    std::string name;
    FcChar8* s = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &s) == FcResultMatch; ++i)
        name = reinterpret_cast<const char*>(s);
    return name;
}

std::vector<OutlineFace> ReadFaces() {
    std::vector<OutlineFace> out;
    // A configuration of its own, read anew for each list and released after it.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                            FC_WIDTH, static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(config, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
            OutlineFace f;
            f.family = ListedFamily(p);
            if (f.family.empty()) continue;
            f.file = reinterpret_cast<const char*>(file);
            int v = 0;
            if (FcPatternGetInteger(p, FC_INDEX, 0, &v) == FcResultMatch) f.index = v;
            if (FcPatternGetInteger(p, FC_WEIGHT, 0, &v) == FcResultMatch) f.weight = v;
            if (FcPatternGetInteger(p, FC_WIDTH, 0, &v) == FcResultMatch) f.width = v;
            if (FcPatternGetInteger(p, FC_SLANT, 0, &v) == FcResultMatch)
                f.italic = v != FC_SLANT_ROMAN;
            f.bold = f.weight >= FC_WEIGHT_BOLD;
            FT_Face face = OpenFace(f.file, f.index);
            if (!face || !FT_IS_SCALABLE(face)) continue;
            f.emSize = face->units_per_EM;
            f.cellHeight = face->ascender - face->descender;
            if (HasUnicodeLetters(face))
                f.charset = 0;
            else if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
                f.charset = 2;
            else
                continue;
            out.push_back(std::move(f));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // A stable order, whatever order the configuration lists the files in.
    std::sort(out.begin(), out.end(), [](const OutlineFace& a, const OutlineFace& b) {
        return std::tie(a.family, a.file, a.index) < std::tie(b.family, b.file, b.index);
    });
    return out;
}

// The face of the family that fits the style: the same bold and italic class first, then the
// weight nearest to normal (or bold) and the width nearest to normal.
const OutlineFace* FindFace(const OutlineFontRequest& font) {
    const OutlineFace* best = nullptr;
    int bestScore = 0;
    const int wantWeight = font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    for (const OutlineFace& f : ListTrueTypeFaces()) {
        if (f.family != font.family) continue;
        int score = (f.bold != font.bold ? 100000 : 0) + (f.italic != font.italic ? 100000 : 0) +
                    std::abs(f.weight - wantWeight) * 100 + std::abs(f.width - 100);
        if (!best || score < bestScore) best = &f, bestScore = score;
    }
    return best;
}

struct NativeWriter {
    std::vector<uint8_t> bytes;
    double scale = 1;
    void U16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v & 0xFFFF));
        U16(static_cast<uint16_t>(v >> 16));
    }
    // A 16.16 value: fraction first, then the whole part.
    void Fixed(double v) {
        const auto f = static_cast<int32_t>(std::lround(v * scale * 65536.0));
        U32(static_cast<uint32_t>(f));
    }
    void Point(const FT_Vector& p) {
        Fixed(static_cast<double>(p.x));
        Fixed(static_cast<double>(p.y));
    }
    void PointHalf(const FT_Vector& a, const FT_Vector& b) {
        Fixed((static_cast<double>(a.x) + static_cast<double>(b.x)) / 2);
        Fixed((static_cast<double>(a.y) + static_cast<double>(b.y)) / 2);
    }
};

// Writes one contour of the outline in the native form.
void WriteContour(NativeWriter& w, const FT_Outline& o, int first, int last) {
    const int n = last - first + 1;
    if (n < 2) return;
    auto pt = [&](int k) -> const FT_Vector& { return o.points[first + ((k % n) + n) % n]; };
    auto tag = [&](int k) { return FT_CURVE_TAG(o.tags[first + ((k % n) + n) % n]); };
    const size_t headerAt = w.bytes.size();
    w.U32(0);
    w.U32(24);
    // The start: the first on-curve point; a contour of control points only starts between its
    // first and last point.
    int start = -1;
    for (int k = 0; k < n; ++k)
        if (tag(k) == FT_CURVE_TAG_ON) {
            start = k;
            break;
        }
    if (start >= 0)
        w.Point(pt(start));
    else
        w.PointHalf(pt(n - 1), pt(0));
    const int from = start >= 0 ? start + 1 : 0;
    const int to = start >= 0 ? start + n : n; // the start point again closes the walk
    int k = from;
    while (k < to) {
        const int t = tag(k);
        const size_t recordAt = w.bytes.size();
        uint16_t count = 0;
        if (t == FT_CURVE_TAG_ON) {
            // A run of lines; the line back to the start point stays implied.
            w.U16(1);
            w.U16(0);
            while (k < to && tag(k) == FT_CURVE_TAG_ON) {
                w.Point(pt(k));
                ++count, ++k;
            }
        } else {
            const uint16_t type = t == FT_CURVE_TAG_CONIC ? 2 : 3;
            w.U16(type);
            w.U16(0);
            while (k < to && tag(k) != FT_CURVE_TAG_ON) {
                w.Point(pt(k));
                ++count, ++k;
            }
            // The end of the run: its on-curve point, or the start of a contour without one.
            if (k < to)
                w.Point(pt(k)), ++k;
            else if (start >= 0)
                w.Point(pt(start));
            else
                w.PointHalf(pt(n - 1), pt(0));
            ++count;
        }
        w.bytes[recordAt + 2] = static_cast<uint8_t>(count & 0xFF);
        w.bytes[recordAt + 3] = static_cast<uint8_t>(count >> 8);
    }
    const auto size = static_cast<uint32_t>(w.bytes.size() - headerAt);
    std::memcpy(w.bytes.data() + headerAt, &size, 4);
}

} // namespace

const std::vector<OutlineFace>& ListTrueTypeFaces() {
    if (!H().faces) H().faces = ReadFaces();
    return *H().faces;
}

void ForgetTrueTypeFaces() {
    H().faces.reset();
    // The files are opened anew too: one may have been replaced under the same name.
    for (auto& f : H().open)
        if (f.second) FT_Done_Face(f.second);
    H().open.clear();
}

namespace {

// Loads the glyph of the code unscaled into the face's slot; nullptr when there is none.
FT_Face LoadGlyph(const OutlineFontRequest& font, uint8_t code) {
    const OutlineFace* f = FindFace(font);
    if (!f) return nullptr;
    FT_Face face = OpenFace(f->file, f->index);
    if (!face) return nullptr;
    FT_UInt glyph = 0;
    if (font.charset == 2 || f->charset == 2) {
        if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
            glyph = FT_Get_Char_Index(face, 0xF000u + code);
    } else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        glyph = FT_Get_Char_Index(face, Cp1252CodePoint(code));
    }
    if (glyph == 0) return nullptr;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) !=
            0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;
    return face;
}

} // namespace

double GetGlyphAdvance(const OutlineFontRequest& font, uint8_t code) {
    FT_Face face = LoadGlyph(font, code);
    if (!face) return 0;
    const double scale = font.height > 0 && face->units_per_EM > 0
                             ? static_cast<double>(font.height) / face->units_per_EM
                             : 1.0;
    return static_cast<double>(face->glyph->advance.x) * scale;
}

int32_t GetNativeGlyphOutline(const OutlineFontRequest& font, uint8_t code, uint8_t* out,
                              uint32_t capacity) {
    FT_Face face = LoadGlyph(font, code);
    if (!face) return 0;
    const FT_Outline& o = face->glyph->outline;
    NativeWriter w;
    w.scale = font.height > 0 && face->units_per_EM > 0
                  ? static_cast<double>(font.height) / face->units_per_EM
                  : 1.0;
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int last = o.contours[c];
        if (last < first || last >= o.n_points) break;
        WriteContour(w, o, first, last);
        first = last + 1;
    }
    const auto size = static_cast<int32_t>(w.bytes.size());
    if (out && size > 0 && static_cast<uint32_t>(size) <= capacity)
        std::memcpy(out, w.bytes.data(), w.bytes.size());
    return size;
}

} // namespace vumo::host
