/*
 * Lists the installed TrueType families and turns a chosen one into a font file of the editor.
 * Enumeration yields a label and tab-separated fields per style; ImportTrueTypeFont splits the
 * label, and ConvertTrueTypeFont reads the outlines into records, scales them, moves them to the
 * left edge and stores them glyph by glyph. FontEngine holds the header of the font being built,
 * and EditorFont.FileName tells whether a font came out before preview, kerning and index follow.
 * These stages rely on the state left by the ones before.
 */
#include "fonts/import/TrueTypeImport.h"

#include "fonts/FontEditor.h"
#include "fonts/FontPreview.h"
#include "fonts/HZE_index.h"
#include "fonts/import/AutoKern.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "platform/host/Host.h"
#include "platform/host/HostOutline.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/WorkFiles.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace vumo {

TTrueTypeFontList TrueTypeFontList;
VUMO_STATE(TrueTypeFontList, Command);

namespace {

constexpr char kTab = '\t';
constexpr uint8_t kUmlautPairs[7][2] = {{228, 132}, {246, 148}, {252, 129}, {196, 142},
                                        {214, 153}, {220, 154}, {223, 225}};

// Ignores case and puts a shorter name before a longer one that begins with it, "Arial" before
// "Arial Black". The sorted insert and the duplicate test both depend on this one order.
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i])),
                  cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Reads little-endian values of the native outline.
uint16_t U16At(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32At(const uint8_t* p) {
    return static_cast<uint32_t>(U16At(p)) | (static_cast<uint32_t>(U16At(p + 2)) << 16);
}
// A 16.16 value: a 16-bit fraction, then the signed whole part.
double FixedAt(const uint8_t* p) {
    // Only the upper half carries the sign: a whole part of 2 with fraction 0x8000 is 2.5, and -1
    // with the same fraction is -0.5.
    return static_cast<int16_t>(U16At(p + 2)) + U16At(p) / 65536.0;
}

std::string StepText(int step, std::string_view family, bool asPrevious = false) {
    static const char* const prefixes[] = {"1 Import font ", "2 Show font ", "3 Calculate kerning ",
                                           "4 install HZE "};
    std::string t = step == 2 && asPrevious ? "2 Show Font " : prefixes[step - 1];
    t += '"';
    t += family;
    t += '"';
    return t;
}

} // namespace

// Counts from 0 and finds a field only if a tab closes it. In "1100", tab, "0", tab, "2048", tab,
// field 2 is "2048" and field 3 is empty; a text after the last tab isn't found, so writers must
// end with one.
std::string GetTabField(std::string_view text, int n) {
    size_t start = 0;
    for (int i = 0;; ++i) {
        const size_t tab = text.find(kTab, start);
        if (tab == std::string_view::npos) return {};
        if (i == n) return std::string(text.substr(start, tab - start));
        start = tab + 1;
    }
}

int32_t GetTabFieldInt(std::string_view text, int n) {
    const std::string f = GetTabField(text, n);
    if (f.empty()) return 0;
    char* end = nullptr;
    const long v = std::strtol(f.c_str(), &end, 10);
    if (end == f.c_str() || *end != '\0') return 0;
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

void EnumerateTrueTypeFamilies(std::vector<std::string>& names, std::vector<std::string>& styles) {
    names.clear();
    styles.clear();
    const auto& faces = host::ListTrueTypeFaces();
    for (const host::OutlineFace& f : faces) {
        if (f.charset >= 3) continue;
        std::string name = host::Utf8ToCp1252(f.family).substr(0, 32);
        auto at =
            std::lower_bound(names.begin(), names.end(), name,
                             [](const auto& a, const auto& b) { return CompareText(a, b) < 0; });
        if (at != names.end() && CompareText(*at, name) == 0) continue;
        names.insert(at, name);
    }
    for (const std::string& name : names) {
        bool found[4] = {};
        const host::OutlineFace* first = nullptr;
        for (const host::OutlineFace& f : faces) {
            if (f.charset >= 3 || host::Utf8ToCp1252(f.family).substr(0, 32) != name) continue;
            if (!first) first = &f;
            // The flags stand in the order regular, bold, italic, bold italic; a family with just
            // a regular and a bold face starts with "1100".
            found[f.bold && f.italic ? 3 : f.bold ? 1 : f.italic ? 2 : 0] = true;
        }
        std::string s;
        for (bool b : found) s += b ? '1' : '0';
        if (first) {
            s += kTab + std::to_string(first->charset) + kTab + std::to_string(first->emSize) +
                 kTab + std::to_string(first->cellHeight) + kTab;
        }
        styles.push_back(s);
    }
}

void BuildTrueTypeFontList() {
    TrueTypeFontList = TTrueTypeFontList{};
    std::vector<std::string> names, styles;
    EnumerateTrueTypeFamilies(names, styles);
    static const char* const codes[] = {"N ", "NI", "B ", "BI"};
    // The list shows italic before bold while the flags have bold first, so this table maps the
    // one order to the other: k = 1, "NI", looks at flag 2.
    static const int flagOf[] = {0, 2, 1, 3}; // regular, italic, bold, bold italic
    const size_t n = std::min<size_t>(names.size(), kTrueTypeListMax);
    for (size_t i = 0; i < n; ++i) {
        if (names[i].empty() || names[i][0] == '@') continue;
        const std::string& s = styles[i];
        // What is kept begins with the tab behind the four flags. ImportTrueTypeFont puts four new
        // flags in front, which leaves the later fields at their numbers.
        const std::string fields = s.size() > 4 ? s.substr(4) : std::string();
        for (int k = 0; k < 4; ++k) {
            const size_t flag = static_cast<size_t>(flagOf[k]);
            if (flag >= s.size() || s[flag] != '1') continue;
            if (TrueTypeFontList.Entries.size() >= kTrueTypeListMax) break;
            TTrueTypeStyleEntry e;
            e.Label = std::string_view(names[i] + kTab + codes[k]);
            e.Fields = std::string_view(fields);
            TrueTypeFontList.Entries.push_back(e);
        }
    }
    TrueTypeFontList.Count = static_cast<int32_t>(TrueTypeFontList.Entries.size());
}

void AddOutlineRecord(TTFParRec& par, uint8_t op, double x, double y) {
    // A full buffer drops the record and sets Full, which makes DecodeNativeOutline return false
    // and ReadTrueTypeGlyph -1, so the character is left out rather than stored in part.
    if (par.Count >= par.Capacity) {
        par.Full = true;
        return;
    }
    par.Records[par.Count++] =
        TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), 0.0f};
}

// Walks contours that have a 16-byte header with length and start point, followed by curves of 4
// bytes plus 8 per point. A curve of 3 points thus takes 28 bytes.
bool DecodeNativeOutline(const uint8_t* data, int32_t size, TTFParRec& par) {
    int32_t at = 0;
    while (at + 16 <= size) {
        const uint32_t cb = U32At(data + at);
        // A contour is at least its header and never reaches past the outline.
        if (cb < 16 || cb > static_cast<uint32_t>(size - at)) break;
        const int32_t end = at + static_cast<int32_t>(cb);
        const double sx = FixedAt(data + at + 8), sy = FixedAt(data + at + 12);
        AddOutlineRecord(par, OpMove, sx, sy);
        int32_t p = at + 16;
        while (p + 4 <= end) {
            const uint16_t type = U16At(data + p), n = U16At(data + p + 2);
            const int32_t next = p + 4 + 8 * static_cast<int32_t>(n);
            if (next > end) break;
            const uint8_t* pts = data + p + 4;
            auto X = [&](int i) { return FixedAt(pts + 8 * i); };
            auto Y = [&](int i) { return FixedAt(pts + 8 * i + 4); };
            if (type == 1) {
                for (int i = 0; i < n; ++i) AddOutlineRecord(par, OpLine, X(i), Y(i));
            } else if (type == 2) {
                // Points of a quadratic spline are control points except the last, and a curve end
                // lies halfway between two neighbouring controls. Points A, B, C become control A
                // ending at the middle of A and B, then control B ending at C.
                for (int i = 0; i + 1 < n; ++i) {
                    double cx = X(i + 1), cy = Y(i + 1);
                    if (i < n - 2) cx = (X(i) + X(i + 1)) / 2, cy = (Y(i) + Y(i + 1)) / 2;
                    AddOutlineRecord(par, OpSplinePoint, X(i), Y(i));
                    AddOutlineRecord(par, OpSplineEnd, cx, cy);
                }
            }
            p = next;
        }
        // The outline format leaves the closing edge out, so a line back to the start point is
        // added.
        AddOutlineRecord(par, OpLine, sx, sy);
        at = end;
    }
    return !par.Full;
}

// Gives the number of records, 0 when there is no usable outline and -1 when the records didn't
// fit. The host is asked twice, first without a buffer for the size; a different size on the
// second call counts as no outline.
int32_t ReadTrueTypeGlyph(TTFParRec& par) {
    host::OutlineFontRequest font;
    font.family = host::Cp1252ToUtf8(par.FamilyName.substr(0, 32));
    font.height = GetTabFieldInt(par.CodeAndFields, 2);
    font.charset = GetTabFieldInt(par.CodeAndFields, 1);
    font.bold = par.Bold != 0;
    font.italic = par.Italic != 0;
    par.Count = 0;
    par.Full = false;
    const auto code = static_cast<uint8_t>(par.CharCode);
    const int32_t size = host::GetNativeGlyphOutline(font, code, nullptr, 0);
    if (size <= 0 || size > kTrueTypeOutlineBytes) return 0;
    auto buffer = std::make_unique<uint8_t[]>(kTrueTypeOutlineBytes);
    if (host::GetNativeGlyphOutline(font, code, buffer.get(), kTrueTypeOutlineBytes) != size)
        return 0;
    if (!DecodeNativeOutline(buffer.get(), size, par)) return -1;
    return par.Count;
}

std::vector<TVectorRecord> FlattenGlyphCurves(const std::vector<TVectorRecord>& recs) {
    // The curve quality is shared through Geo, so it is set to 10 just for this run and put back
    // at the end.
    const uint8_t quality = Geo.CurveQuality;
    Geo.CurveQuality = 10;
    std::vector<TVectorRecord> out;
    out.reserve(recs.size() * 4);
    auto acc = std::make_unique<TCurveAccumulator>();
    TVectorRecord pen{OpMove, 0, 0, 0};
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D) {
            out.push_back(r);
            pen = r;
        } else if (r.Op == OpSplinePoint) {
            AddSplineControlPoint(*acc, r);
        } else if (r.Op == OpSplineEnd) {
            EndSplineSegment(*acc, pen, r);
            for (int i = 0; i < acc->ResultCount; ++i) {
                TVectorRecord l = acc->Result[i];
                l.Op = OpLine;
                out.push_back(l);
            }
            // The next segment must start at the exact end point of the curve, whatever the last
            // flattened point was.
            pen = TVectorRecord{OpLine, r.X, r.Y, 0};
        }
    }
    Geo.CurveQuality = quality;
    return out;
}

void SwapUmlautSlots(std::vector<TVectorRecord> (&glyphs)[256]) {
    for (const auto& p : kUmlautPairs) std::swap(glyphs[p[0]], glyphs[p[1]]);
}

void RemoveLeftBearing(std::vector<TVectorRecord>& glyph) {
    if (glyph.empty()) return;
    // Measured on the flattened curve, because control points can lie outside it, but applied to
    // the original records. Points below -0.1 don't count, so a descender may reach left of zero:
    // with a left edge of 0.8 above the baseline, a tail at 0.3 moves to -0.5.
    float left = 9999;
    for (const TVectorRecord& r : FlattenGlyphCurves(glyph))
        if (r.Y >= -0.1f) left = std::min(left, static_cast<float>(r.X));
    if (left == 0 || left >= 9999) return;
    for (TVectorRecord& r : glyph) r.X -= left;
}

void ConvertTrueTypeFont(std::string_view family, std::string_view baseName,
                         std::string_view codeAndFields, bool bold, bool italic) {
    PendingErrorCode = Code(ErrorCode::None);
    auto buffer = std::make_unique<TVectorRecord[]>(kTrueTypeRecordCapacity + 1);
    TTFParRec par;
    par.FamilyName = family;
    par.CodeAndFields = codeAndFields;
    par.Bold = bold;
    par.Italic = italic;
    par.Records = buffer.get();
    std::vector<TVectorRecord> glyphs[256];
    for (int c = 32; c <= 255; ++c) {
        par.CharCode = c;
        const int32_t n = ReadTrueTypeGlyph(par);
        if (n >= 1) glyphs[c].assign(buffer.get(), buffer.get() + n);
    }
    // The reference letter's height becomes the cap height 10.
    double h = 1000;
    // 'E' is the reference only if it has more records than 'F'. A height of 1500 gives the factor
    // 10 / 1500, so a point at 750 ends at 5; with 3 records or fewer the height stays 1000.
    const int ref = glyphs[int{'E'}].size() > glyphs[int{'F'}].size() ? 'E' : 'F';
    if (glyphs[ref].size() > 3) {
        h = -1;
        for (const TVectorRecord& r : FlattenGlyphCurves(glyphs[ref]))
            h = std::max(h, static_cast<double>(r.Y));
    }
    // Keeps the division below away from zero, negative and tiny heights.
    if (h < 10) h = 1000;
    const double s = 10.0 / h;
    for (auto& g : glyphs)
        for (TVectorRecord& r : g) {
            r.X = static_cast<float>(r.X * s);
            r.Y = static_cast<float>(r.Y * s);
        }

    // The name is cleared before the file is chosen, so both early returns leave it empty, which
    // is how ImportTrueTypeFont notices that no font was made.
    EditorFont.FileName = "";
    EditorFont.State = 1;
    const Str255 file = MakeNewFontFileName(baseName);
    if (file.Empty()) return;
    // The font is built glyph by glyph beside its name ("NAME.HZ~": as long as the name, and not
    // a font of the list) and takes the place of an old font only when it is whole.
    std::string building(file.view());
    building.back() = '~';
    BeginWholeFile(building);
    ResetFontHeader();
    bool built = GuardedCall([&] {
        TFile f;
        AssignFileChecked(f, building);
        RewriteFileChecked(f, 1);
        CloseFileChecked(f);
    });
    // ReplaceGlyph gets no font name, so the engine must point at the file being built before the
    // glyph loop starts.
    SetCurrentFontName(building);
    SwapUmlautSlots(glyphs);
    for (auto& g : glyphs) RemoveLeftBearing(g);
    const Str255 work = WorkFile(kVekAR2);
    for (int c = 32; c <= 255 && built; ++c) {
        if (glyphs[c].empty()) continue;
        built = GuardedCall([&] {
            SaveRecords(work.view(), glyphs[c], false);
            ReplaceGlyph(work.view(), static_cast<uint8_t>(c));
        });
    }
    THzeHeader& header = FontEngine.Header;
    for (int c = 32; c <= 255; ++c) {
        if (glyphs[c].empty()) continue;
        // The width is the rightmost point of the flattened glyph in hundredths: 6.25 becomes 625.
        // The clamp keeps it within 16 bits.
        double w = -1;
        for (const TVectorRecord& r : FlattenGlyphCurves(glyphs[c]))
            w = std::max(w, static_cast<double>(r.X));
        IndexEntry(header, c).Width =
            static_cast<uint16_t>(std::clamp<double>(std::round(w * 100), 0, 65535));
    }
    // The space takes the width of "E"; the display name is the family.
    IndexEntry(header, 32).Width = IndexEntry(header, 'E').Width;
    header.DisplayName = family.substr(0, 32);
    // The widths and the display name were set in the header in memory, so it is written over the
    // start of the file before EndWholeFile puts that file in place.
    built = built && GuardedCall([&] {
                TFile f;
                AssignFileChecked(f, building);
                ResetFileChecked(f, 1, 2);
                if (f.state != FileState::Closed) {
                    SeekChecked(f, 0);
                    uint32_t written = 0;
                    BlockWriteLongChecked(f, &header, sizeof header, written);
                    CloseFileChecked(f);
                    if (written != sizeof header) PendingErrorCode = FeBlockReadWrite;
                }
            });
    const bool placed = EndWholeFile(building, file.view(), built);
    // After a failure the engine must not keep the building name, so the current font name is
    // emptied.
    SetCurrentFontName(placed ? file.view() : std::string_view());
    if (!placed) return;
    EditorFont.FileName = file.view().substr(0, 16);
    ReloadFontHeader();
}

void ShowImportSteps(std::string_view previous, std::string_view current) {
    ShowStatusMessage(0, Str255(previous), 261, 274);
    ShowStatusMessage(1, Str255(current), 261, 12);
}

void ImportDoneMessage() {
    FontInfo("The font import is completed.\r\nPlease check the result.");
}

void ImportTrueTypeFont(std::string_view label, std::string_view fields) {
    const size_t tab = label.find(kTab);
    if (tab == std::string_view::npos) return;
    const std::string family(label.substr(0, tab));
    const std::string code(label.substr(tab + 1, 2));
    // Stands for "N " and for an unknown code. The one flag set follows the order of the style
    // texts, so bold italic is "0001"; the suffix goes into the base name, as in "ArialK".
    std::string availability = "1000", suffix;
    bool bold = false, italic = false;
    if (code == "NI")
        availability = "0010", italic = true, suffix = "I";
    else if (code == "B ")
        availability = "0100", bold = true, suffix = "B";
    else if (code == "BI")
        availability = "0001", bold = italic = true, suffix = "K";
    ShowImportSteps("", StepText(1, family));
    ConvertTrueTypeFont(family, family + suffix, availability + std::string(fields), bold, italic);
    // Declining to replace an existing font leaves no font: the user is told that nothing was
    // imported instead of being shown a preview error and a completion message.
    if (EditorFont.FileName.Empty()) {
        FontInfo(GetText(2264, -40).view());
        return;
    }
    ShowImportSteps(StepText(1, family), StepText(2, family));
    ShowFontPreview(EditorFont);
    ShowImportSteps(StepText(2, family, true), StepText(3, family));
    AutoKernEditorFont();
    ShowImportSteps(StepText(3, family), StepText(4, family));
    FontIndexMenu();
    ImportDoneMessage();
}

} // namespace vumo
