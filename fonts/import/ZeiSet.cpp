// The font import of ".ZEI" character sets: items 0..95 of the set in memory (vectordata/ZeiFile.h)
// as the codes 32..127 of a font of the program's own format.
#include "fonts/import/ZeiSet.h"

#include "fonts/HZE_index.h"
#include "fonts/import/ImportCommon.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_format.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

int16_t Hundredths(double v, TZeiConversion& flags) {
    // Rounds to whole hundredths, so 3.27 becomes 327. A value such as 400.0 would be 40000 and is
    // held at 32767 with Range set; a NaN fails the test for h > 0 and ends as -32768.
    const double h = std::round(v * 100);
    if (h > 32767 || h < -32768 || !std::isfinite(h)) {
        flags.Range = true;
        return static_cast<int16_t>(h > 0 ? 32767 : -32768);
    }
    return static_cast<int16_t>(h);
}

// The leftmost X of what a glyph draws: lines, curve points, the moves they start from and
// arcs sampled at 5 steps per radian.
float LeftmostX(const std::vector<TVectorRecord>& recs) {
    // The X of a move is held back in moveX and counts once something is drawn from it, so a move
    // at the end of a glyph does not shift the glyph.
    double best = 1e300, cx = 0, cy = 0, moveX = 0;
    bool move = false;
    auto take = [&](double x) { best = std::min(best, x); };
    auto takeMove = [&] {
        if (move) take(moveX);
        move = false;
    };
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove) {
            moveX = r.X, move = true;
            cx = r.X, cy = r.Y;
        } else if (r.Op == OpLine || r.Op == OpSmoothPoint) {
            takeMove();
            take(r.X);
            cx = r.X, cy = r.Y;
        } else if (r.Op == OpSmooth) {
            cx = r.X, cy = r.Y;
        } else if (r.Op == OpArc) {
            takeMove();
            const double rad = r.X, s = r.Y, w = r.Z;
            // An arc record holds radius, start angle and signed sweep, and its centre follows
            // from the current point: at (5,0) with radius 2 and start angle 0 the centre is
            // (3,0).
            const double ox = cx - rad * std::cos(s), oy = cy - rad * std::sin(s);
            const double steps = std::fabs(w * 5);
            if (steps > 2) {
                // A sweep of 3.14 gives 15.7 steps, so n is 15 and the samples run from 0.2 to 3.0
                // radians; the end point is taken separately below.
                const int n = static_cast<int>(std::round(steps)) - 1;
                for (int k = 1; k <= n; ++k)
                    take(ox + rad * std::cos(s + std::copysign(k / 5.0, w)));
            } else {
                take(ox + rad * std::cos(s + w / 2));
            }
            cx = ox + rad * std::cos(s + w), cy = oy + rad * std::sin(s + w);
            take(cx);
        }
    }
    // A glyph that draws nothing leaves best at its start value and gets 0, so it is not shifted.
    return best > 1e299 ? 0.0f : static_cast<float>(best);
}

void PutPoint(std::string& out, uint8_t op, float x, float y, TZeiConversion& flags) {
    out += static_cast<char>(op);
    const int16_t v[2] = {Hundredths(x, flags), Hundredths(y, flags)};
    out.append(reinterpret_cast<const char*>(v), 4);
}

} // namespace

std::string BuildZeiFont(TZeiConversion& flags) {
    THzeHeader h;
    FillDefaultHzeHeader(h);
    std::string data;
    for (int i = 0; i <= 95; ++i) {
        const int c = 32 + i;
        // The offset counts from the start of the drawing data, not of the image, and has to be
        // stored before the glyph's own bytes are added.
        IndexEntry(h, c).Offset = static_cast<int32_t>(data.size());
        std::vector<TVectorRecord> recs = DecodeZeiItem(i, flags);
        const float left = LeftmostX(recs);
        // Moves the glyph so that its leftmost point lies at X = 0. Arcs are left out because
        // their X is a radius; they follow the shifted current point.
        for (TVectorRecord& r : recs)
            if (r.Op == OpLine || r.Op == OpMove || r.Op == OpSmooth || r.Op == OpSmoothPoint)
                r.X -= left;
        for (const TVectorRecord& r : recs) {
            if (r.Op == OpArc) {
                // An arc is 13 bytes, the op and three floats, and so escapes the rounding and
                // range limit of the 5 byte point records.
                data += static_cast<char>(HzeArcFloat);
                const float v[3] = {r.X, r.Y, r.Z};
                data.append(reinterpret_cast<const char*>(v), 12);
            } else {
                PutPoint(data, r.Op, r.X, r.Y, flags);
            }
        }
        // Width is stored unsigned, so a negative value is raised to 0 instead of turning into a
        // large one.
        const int16_t w = Hundredths(ZeiItemWidth(i), flags);
        IndexEntry(h, c).Width = static_cast<uint16_t>(std::max<int16_t>(w, 0));
    }
    // The codes without a glyph all get the end of the data as their offset, so no drawing bytes
    // lie between them.
    for (int c = 128; c <= 256; ++c) IndexEntry(h, c).Offset = static_cast<int32_t>(data.size());
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    return out + data;
}

void ConvertZeiToFont(TEditorFont& font) {
    FreeZeiSet();
    Str255 chosen;
    FrameServices.ChooseFile(FontImportFolder(), Str255(".ZEI"), 12, 0, chosen);
    if (chosen.Empty()) return;
    StoreFontImportFolder(chosen.view());
    const std::string target = std::string(BareFileName(chosen.view())) + ".HZE";
    // An existing font of that name is replaced only when the user agrees.
    if (!AgreeToReplaceFonts({target})) {
        FontInfo(GetText(2264, -40).view());
        return;
    }
    LoadZeiSet(chosen.view());
    ResetFontHeader();
    TZeiConversion flags;
    const std::string image = BuildZeiFont(flags);
    FreeZeiSet();
    // When the file can't be written, the current font name, the menu and the caller's font keep
    // their values.
    if (!SaveWholeFile(target, image.data(), image.size())) return;
    const std::string head = "Zeichensatz\r\n" + std::string(chosen.view()) + "\r\n";
    if (flags.Error) {
        FontInfo(head + "Fehler im Zeichensatz!");
    } else {
        SetCurrentFontName(target);
        // The message literal is split after \x81 because a hex escape takes in all hex digits
        // that follow, and the b of the next word is one.
        if (flags.Range)
            FontInfo(head + "Bereichs\x81"
                            "berschreitung im Zeichen!");
    }
    FontIndexMenu();
    font.FileName = std::string_view(target).substr(0, 16);
    font.State = 1;
}

} // namespace vumo
