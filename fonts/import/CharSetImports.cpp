/*
 * Builds a font image in memory from a foreign character set, a header with one index entry per
 * code followed by packed drawing elements, and saves it under the chosen name. For LZ1 the
 * directory leads to ready vector records, which are filtered, measured and packed. For BIN each
 * character's byte program is decoded into records, shifted to X 0 and then packed. The Start
 * functions choose the file and ask before replacing a font; the Import functions load, build and
 * save, and then make the new font current. Load failures return before the font header is
 * touched.
 */
#include "fonts/import/CharSetImports.h"

#include "fonts/HZE_index.h"
#include "fonts/import/ImportCommon.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_format.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ProgramState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ImportFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

// Reads past the end give 0, which the callers take as an empty directory, entry or program. The
// bytes are copied because the offset need not be aligned.
int32_t I32At(std::string_view f, size_t at) {
    if (at + 4 > f.size()) return 0;
    int32_t v = 0;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}

// One op byte and two 4-byte floats, 9 bytes in all; an arc element has three floats and takes 13.
void PutFloatElement(std::string& out, uint8_t op, float x, float y) {
    out += static_cast<char>(op);
    const float v[2] = {x, y};
    out.append(reinterpret_cast<const char*>(v), 8);
}

void PutArcElement(std::string& out, const TVectorRecord& r) {
    out += static_cast<char>(HzeArcFloat);
    const float v[3] = {r.X, r.Y, r.Z};
    out.append(reinterpret_cast<const char*>(v), 12);
}

// Widths are stored in hundredths: 3.256 becomes 326. The limits keep the result inside 16 bits,
// so 655.35 is the widest glyph.
uint16_t Width100(double w) {
    return static_cast<uint16_t>(std::clamp<double>(std::round(w * 100), 0, 65535));
}

// The output font name: the chosen file's name with ".HZE" in the program folder.
std::string OutputFontName(std::string_view chosen) {
    return std::string(BareFileName(chosen)) + ".HZE";
}

struct TVec {
    double x = 0, y = 0;
};
TVec Sub(TVec a, TVec b) {
    return {a.x - b.x, a.y - b.y};
}
double Len(TVec v) {
    return std::hypot(v.x, v.y);
}
TVec Unit(TVec v) {
    const double l = Len(v);
    return l > 0 ? TVec{v.x / l, v.y / l} : TVec{};
}
// Weights the two middle slopes by the change on the opposite side, so the calmer side wins:
// slopes 0, 0, 1, 3 give (2 * 0 + 0 * 1) / 2 = 0. When neither side changes, the weights vanish
// and the plain mean avoids a division by zero.
double Akima(double m1, double m2, double m3, double m4) {
    const double a = std::fabs(m4 - m3), b = std::fabs(m2 - m1);
    if (a + b < 0.00001) return (m2 + m3) / 2;
    return (a * m2 + b * m3) / (a + b);
}

// The smooth curve of the width measurement: a window of five points with Akima tangents and
// cubic Hermite segments in chord length.
struct TLz1Curve {
    // P[0] gives the direction into the curve and P[1] is its start. Each segment is drawn from
    // P[1] to P[2], while P[3] and P[4] supply the directions beyond it.
    TVec P[5];
    TVec m[5]; // m[1..4]: directions of P0P1 .. P3P4
    TVec ta;   // tangent at P1
    // inner counts the points put into P[2] and P[3] before the window is full; further counts the
    // calls of Take.
    int inner = 0, further = 0;
    double* maxX;
    int quality;
    // Evaluates X alone, since nothing but the rightmost position is wanted. The parameter s is
    // the chord length travelled, and at s = l the formula yields exactly b.x. Coinciding points
    // have no length to divide by and are passed over.
    void Segment(TVec a, TVec b, TVec t0, TVec t1) {
        const double l = Len(Sub(b, a));
        if (l <= 0) return;
        for (int k = 1; k <= quality; ++k) {
            const double s = l * k / quality;
            const double d = b.x - a.x;
            const double x = a.x + t0.x * s + ((3 * d / l - 2 * t0.x - t1.x) / l) * s * s +
                             ((t0.x + t1.x - 2 * d / l) / (l * l)) * s * s * s;
            *maxX = std::max(*maxX, x);
        }
    }
    void Take(TVec p, bool closing) {
        // The first call finds P[4] still free. Later calls first move points and directions down
        // by one, which must happen before the new point is stored.
        if (further > 0) {
            for (int i = 0; i < 4; ++i) P[i] = P[i + 1];
            for (int i = 1; i < 4; ++i) m[i] = m[i + 1];
        }
        ++further;
        P[4] = p;
        m[4] = Unit(Sub(P[4], P[3]));
        const TVec tb{Akima(m[1].x, m[2].x, m[3].x, m[4].x), Akima(m[1].y, m[2].y, m[3].y, m[4].y)};
        Segment(P[1], P[2], ta, tb);
        ta = tb;
        // The closing point adds no curve of its own: the last segment ends at P[3], and P[4] just
        // sets the direction there.
        if (closing) Segment(P[2], P[3], ta, m[4]);
    }
};

} // namespace

// ---- LZ1 ------------------------------------------------------------------------------------

std::vector<TLz1Entry> ReadLz1Directory(std::string_view file) {
    std::vector<TLz1Entry> dir;
    const int32_t n = I32At(file, 0);
    // The count comes from the file and is limited before use; a directory cut off by the end of
    // the file ends at the last whole entry.
    const int32_t count = std::clamp<int32_t>(n, 0, kLz1MaxEntries);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = 4 + 20 * static_cast<size_t>(i);
        if (at + 20 > file.size()) break;
        TLz1Entry e;
        // A 20-byte entry: code at 0, first record at 4, count at 12. The remaining bytes are not
        // read.
        std::memcpy(&e.Code, file.data() + at, 2);
        e.First = I32At(file, at + 4);
        e.Count = I32At(file, at + 12);
        dir.push_back(e);
    }
    return dir;
}

std::vector<TVectorRecord> ExtractLz1Glyph(std::string_view file, const std::vector<TLz1Entry>& dir,
                                           int code, int& badOps) {
    std::vector<TVectorRecord> out;
    if (code < 32) return out;
    // Records begin after the directory as declared, not after the entries actually read: with 3
    // entries at 4 + 60 = 64. Record number 1 lies exactly there.
    const int32_t n = std::clamp<int32_t>(I32At(file, 0), 0, kLz1MaxEntries);
    const size_t base = 4 + 20 * static_cast<size_t>(n);
    for (const TLz1Entry& e : dir) {
        if (e.Code != code) continue;
        // The first entry of the code decides, even when it is empty; later duplicates are not
        // tried.
        if (e.Count <= 0 || e.First < 1) return out;
        // Records of the entry that lie inside the file.
        const size_t first = base + 13 * static_cast<size_t>(e.First - 1);
        for (int64_t k = 0; k < e.Count; ++k) {
            const size_t at = first + 13 * static_cast<size_t>(k);
            // Stops at the first record that does not fit wholly into the file and keeps those
            // before it. The second test catches an offset that has wrapped round.
            if (at + 13 > file.size() || at < first) break;
            TVectorRecord r;
            std::memcpy(&r, file.data() + at, 13);
            if (r.Op == 14)
                r.Op = OpSmoothPoint;
            else if (r.Op == 15)
                r.Op = OpSmooth;
            else if (r.Op != OpLine && r.Op != OpMove) {
                ++badOps;
                continue;
            }
            // The record stays, with both coordinates zeroed, so that the opening and closing of
            // smooth curves still match and the width remains finite.
            if (!std::isfinite(r.X) || !std::isfinite(r.Y)) r.X = r.Y = 0;
            out.push_back(r);
        }
        return out;
    }
    return out;
}

float Lz1GlyphWidth(const std::vector<TVectorRecord>& recs) {
    const uint8_t quality = Geo.CurveQuality;
    Geo.CurveQuality = 10;
    double maxX = -100;
    TVec cur{};
    bool afterMove = false;
    bool inCurve = false;
    TLz1Curve curve{{}, {}, {}, 0, 0, &maxX, 10};
    for (const TVectorRecord& r : recs) {
        const TVec p{r.X, r.Y};
        if (r.Op == OpMove) {
            cur = p, afterMove = true;
        } else if (r.Op == OpLine) {
            maxX = std::max(maxX, p.x);
            // A move counts once a line leaves from it: a move to 9 and a line to 4 give width 9,
            // while a trailing move does not widen the glyph.
            if (afterMove) maxX = std::max(maxX, cur.x);
            cur = p, afterMove = false;
        } else if (r.Op == OpSmooth && !inCurve) {
            inCurve = true;
            // The opening record supplies the direction point P[0]; the curve itself starts at the
            // current position, P[1].
            curve = TLz1Curve{{p, cur}, {}, {}, 0, 0, &maxX, 10};
            afterMove = false;
        } else if (r.Op == OpSmoothPoint && inCurve) {
            if (curve.inner < 2) {
                curve.P[2 + curve.inner++] = p;
                if (curve.inner == 2) {
                    // With P[0] to P[3] known, the first three directions can be formed. The start
                    // tangent is the one from P[0] to P[1], and from now on each point goes
                    // through Take.
                    for (int i = 1; i <= 3; ++i) curve.m[i] = Unit(Sub(curve.P[i], curve.P[i - 1]));
                    curve.ta = curve.m[1];
                }
            } else {
                curve.Take(p, false);
            }
        } else if (r.Op == OpSmooth && inCurve) {
            inCurve = false;
            if (curve.inner == 2) {
                curve.Take(p, true);
                // The curve ends at its last inner point, not at the closing record's point, so a
                // following line starts from there.
                cur = curve.P[3];
            } else {
                // Too few points for the window: the points themselves count.
                for (int i = 0; i < curve.inner; ++i) maxX = std::max(maxX, curve.P[2 + i].x);
                if (curve.inner > 0) cur = curve.P[1 + curve.inner];
            }
        }
    }
    Geo.CurveQuality = quality;
    return static_cast<float>(std::max(maxX, 0.0));
}

std::string BuildLz1Font(std::string_view file, int& badOps) {
    THzeHeader h;
    FillDefaultHzeHeader(h);
    const std::vector<TLz1Entry> dir = ReadLz1Directory(file);
    std::string data;
    StartProgress(224);
    for (int c = 32; c <= 255; ++c) {
        StepProgress(c - 32);
        // Offsets count from the end of the header and are taken before the glyph is packed. A
        // code without records thus shares its offset with the next one and has length 0.
        IndexEntry(h, c).Offset = static_cast<int32_t>(data.size());
        const std::vector<TVectorRecord> recs = ExtractLz1Glyph(file, dir, c, badOps);
        for (const TVectorRecord& r : recs) {
            if (const uint8_t e = r.Op == OpLine          ? 127
                                  : r.Op == OpMove        ? 126
                                  : r.Op == OpSmooth      ? 122
                                  : r.Op == OpSmoothPoint ? 121
                                                          : 0)
                PutFloatElement(data, e, r.X, r.Y);
        }
        // The space gets a fixed 3.00 units whatever its records hold.
        IndexEntry(h, c).Width = c == 32 ? 300 : Width100(Lz1GlyphWidth(recs));
    }
    // The entry after the last code marks the end of the data, so the length of glyph 255 can be
    // found like that of the others.
    IndexEntry(h, 256).Offset = static_cast<int32_t>(data.size());
    ClearProgressBar();
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + data;
}

void ImportLz1Font(TEditorFont& font, std::string_view chosenFile) {
    const std::string chosen(chosenFile);
    const std::string target = OutputFontName(chosen);
    WriteLogEntry(Program.CurrentCommand, chosen);
    WriteLogEntry(Program.CurrentCommand, target);
    ShowStatusMessage(0, Str255("Read " + chosen), 261, 274);
    ShowStatusMessage(1, Str255("Write " + target), 261, 274);
    std::string bytes;
    if (!FileExistsChecked(chosen) || !LoadBytesUpTo(chosen, bytes, kMaxImportFileBytes)) return;
    int badOps = 0;
    const std::string image = BuildLz1Font(bytes, badOps);
    // Unknown ops are reported but do not stop the import; the remaining records are used.
    if (badOps > 0) ShowErrorByNumber(58);
    ResetFontHeader();
    if (!SaveWholeFile(target, image.data(), image.size())) return;
    // The font record changes after a successful save, so a failed write leaves the editor naming
    // its former font.
    font.FileName = std::string_view(BareFileName(target)).substr(0, 16);
    font.State = 1;
    SetCurrentFontName(target);
    ReloadFontHeader();
}

// ---- BIN ------------------------------------------------------------------------------------

double BinPointValue(uint8_t high, uint8_t low) {
    // Two groups of 7 bits make 14. Bytes 1 and 0 give 128 steps, about 0.213; bytes 0x41 and 0
    // set bit 13 as well and give -0.213.
    const int v = (high & 0x7F) * 128 + (low & 0x7F);
    const double magnitude = (v & 0x1FFF) * static_cast<double>(static_cast<float>(kBinPointUnit));
    return (v & 0x2000) ? -magnitude : magnitude;
}

std::vector<TVectorRecord> ReadBinCharacter(std::string_view file, int fileCode, float& advance,
                                            std::string& badLetters) {
    std::vector<TVectorRecord> out;
    advance = 0;
    // These file codes yield no records. The short variant asks for codes 0 to 31 and so does not
    // meet this list.
    if (fileCode == 34 || fileCode == 35 || fileCode == 60 || fileCode == 62 || fileCode == 94)
        return out;
    if (fileCode < 0 || fileCode > 255) return out;
    // A table of 4-byte positions starts at 1024, so code 65 is looked up at 1284. Positions count
    // from the end of the 2560-byte header, and 0 or less means no program.
    const int32_t position = I32At(file, 1024 + 4 * static_cast<size_t>(fileCode));
    if (position <= 0 || file.size() < static_cast<size_t>(kBinHeaderSize)) return out;
    const size_t start = static_cast<size_t>(kBinHeaderSize) + static_cast<size_t>(position);
    if (start >= file.size()) return out;
    // Caps the program, so that one without a closing command cannot run on through the rest of
    // the file.
    const std::string_view p = file.substr(start, kBinProgramLimit);
    const auto b = [&](size_t i) { return static_cast<uint8_t>(p[i]); };
    auto point = [&](size_t i, uint8_t op) {
        return TVectorRecord{op, static_cast<float>(BinPointValue(b(i), b(i + 1))),
                             static_cast<float>(BinPointValue(b(i + 2), b(i + 3))), 0.0f};
    };
    auto signedField = [&](size_t i) {
        // Three bytes hold 6 + 7 + 7 bits of magnitude, with 0x40 of the first as the sign. Bytes
        // 0x41, 0, 0 give -16384, which as an angle is about -0.0986 radians.
        const double v = (b(i) & 0x3F) * 16384.0 + (b(i + 1) & 0x7F) * 128.0 + (b(i + 2) & 0x7F);
        return (b(i) & 0x40) ? -v : v;
    };
    size_t i = 0;
    while (i < p.size()) {
        const uint8_t c = b(i);
        if (c == 'M' || c == 'D') {
            // A command whose operands are cut off ends the program; the records read before it
            // are kept.
            if (i + 5 > p.size()) break;
            out.push_back(point(i + 1, c == 'M' ? OpMove : OpLine));
            i += 5;
        } else if (c == 'W') {
            if (i + 10 > p.size()) break;
            const double start = signedField(i + 1), sweep = signedField(i + 4);
            const double radius =
                (b(i + 7) & 0x7F) * 16384.0 + (b(i + 8) & 0x7F) * 128.0 + (b(i + 9) & 0x7F);
            // An arc holds radius, start angle and sweep but no centre. It begins at the point
            // reached so far, so the order of the records must be preserved.
            out.push_back(TVectorRecord{
                OpArc, static_cast<float>(radius * static_cast<float>(kBinRadiusUnit)),
                static_cast<float>(start * kBinAngleUnit),
                static_cast<float>(sweep * kBinAngleUnit)});
            i += 10;
        } else if (c == 'E') {
            if (i + 5 > p.size()) break;
            const float x = point(i + 1, OpMove).X;
            advance = std::max(0.0f, x);
            break;
        } else if (c == 'N') {
            ++i;
        } else {
            // Bytes with the high bit set are skipped without a report. Moving on by one byte lets
            // decoding resume at the next known letter.
            if (c < 128) badLetters += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

// Works in two passes: the first follows the pen and finds the smallest and largest X including
// arcs, the second shifts and scales the records.
float NormalizeBinCharacter(std::vector<TVectorRecord>& recs, float scale, float yShift) {
    double smallest = 100, largest = -100, cx = 0, cy = 0;
    bool afterMove = false;
    auto take = [&](double x) {
        smallest = std::min(smallest, x);
        largest = std::max(largest, x);
    };
    const int q = std::min<int>(Geo.ArcResolution, 56);
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove) {
            cx = r.X, cy = r.Y, afterMove = true;
        } else if (r.Op == OpLine) {
            take(r.X);
            if (afterMove) take(cx);
            cx = r.X, cy = r.Y, afterMove = false;
        } else if (r.Op == OpArc) {
            if (afterMove) take(cx);
            afterMove = false;
            const double rad = r.X, s = r.Y, w = r.Z;
            // The centre lies one radius back from the current point: at (5, 0) with radius 2 and
            // start angle 0 it is (3, 0), and a sweep of pi ends at (1, 0).
            const double ox = cx - rad * std::cos(s), oy = cy - rad * std::sin(s);
            const double steps = std::fabs(w) * q;
            if (steps > 2) {
                // Samples every 1/q radian inside the arc, leaving the end point to the code
                // below. The cap bounds the loop for huge sweeps; very short arcs need just their
                // middle.
                const int n = static_cast<int>(std::min(std::round(steps), 100000.0)) - 1;
                for (int k = 1; k <= n; ++k)
                    take(ox + rad * std::cos(s + std::copysign(static_cast<double>(k) / q, w)));
            } else {
                take(ox + rad * std::cos(s + w / 2));
            }
            cx = ox + rad * std::cos(s + w), cy = oy + rad * std::sin(s + w);
            take(cx);
        }
    }
    // No stroke was met, so nothing may be shifted; largest is still -100 and the width comes out
    // as 0.
    if (smallest == 100) smallest = 0;
    const double width = std::max(0.0, (largest - smallest) * scale);
    for (TVectorRecord& r : recs) {
        if (r.Op == OpLine || r.Op == OpMove) {
            r.X = static_cast<float>((r.X - smallest) * scale);
            r.Y = static_cast<float>((r.Y - yShift) * scale);
        } else if (r.Op == OpArc) {
            // Angles do not change with scale, and the place of the arc follows from the shifted
            // record before it.
            r.X *= scale;
        }
    }
    return static_cast<float>(width);
}

std::string BuildBinFont(std::string_view file, bool shortVariant, std::string& badLetters) {
    THzeHeader h;
    FillDefaultHzeHeader(h);
    const int last = shortVariant ? 63 : 255;
    std::string data;
    StartProgress(last - 32);
    for (int c = 32; c <= last; ++c) {
        StepProgress(c - 32);
        IndexEntry(h, c).Offset = static_cast<int32_t>(data.size());
        float advance = 0;
        std::vector<TVectorRecord> recs =
            ReadBinCharacter(file, shortVariant ? c - 32 : c, advance, badLetters);
        const float width = NormalizeBinCharacter(recs);
        for (const TVectorRecord& r : recs) {
            if (r.Op == OpLine || r.Op == OpMove)
                PutFloatElement(data, r.Op == OpLine ? 127 : 126, r.X, r.Y);
            else if (r.Op == OpArc)
                PutArcElement(data, r);
        }
        // A space has no strokes to measure, so its width is the advance given by the program; the
        // other codes use their measured extent.
        IndexEntry(h, c).Width = Width100(c == 32 ? advance : width);
    }
    // The codes beyond the range and the end mark 256 all point to the end of the data, which
    // makes them empty.
    for (int c = last + 1; c <= 256; ++c)
        IndexEntry(h, c).Offset = static_cast<int32_t>(data.size());
    ClearProgressBar();
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + data;
}

void ImportBinFont(bool shortVariant, TEditorFont& font, std::string_view chosenFile) {
    const std::string chosen(chosenFile);
    const std::string target = OutputFontName(chosen);
    std::string bytes;
    if (!FileExistsChecked(chosen) || !LoadBytesUpTo(chosen, bytes, kMaxImportFileBytes)) return;
    std::string badLetters;
    const std::string image = BuildBinFont(bytes, shortVariant, badLetters);
    // Runs at most once: of all unknown letters, the first is shown.
    for (const char letter : badLetters.substr(0, 1)) {
        Str255 text = GetText(1234, -39);
        text.Append("  \"").Append(std::string(1, letter)).Append("\"");
        ShowStatusMessage(0, text, 261, 274);
        BeepBySoundMode();
    }
    ResetFontHeader();
    if (!SaveWholeFile(target, image.data(), image.size())) return;
    SetCurrentFontName(target);
    font.FileName = std::string_view(target).substr(0, 16);
    ReloadFontHeader();
}

namespace {

// The file choice of the character-set imports. An existing font of the output name is replaced
// only when the user agrees.
bool ChooseCharSetFile(const char* extension, Str255& chosen) {
    FrameServices.ChooseFile(FontImportFolder(), Str255(extension), 12, 0, chosen);
    if (chosen.Empty()) return false;
    // Stored before the replacement question, so the folder is remembered even when the user
    // declines.
    StoreFontImportFolder(chosen.view());
    if (!AgreeToReplaceFonts({OutputFontName(chosen.view())})) {
        FontInfo(GetText(2264, -40).view());
        return false;
    }
    return true;
}

} // namespace

void StartBinImport(int variant, TEditorFont& font) {
    Str255 chosen;
    if (!ChooseCharSetFile(".BIN", chosen)) return;
    // ImportBinFont does not set the state, unlike ImportLz1Font, so it is done here.
    font.State = 1;
    ImportBinFont(variant != 0, font, chosen.view());
    FontIndexMenu();
}

void StartLz1Import(TEditorFont& font) {
    Str255 chosen;
    if (!ChooseCharSetFile(".LZ1", chosen)) return;
    ImportLz1Font(font, chosen.view());
    FontIndexMenu();
}

} // namespace vumo
