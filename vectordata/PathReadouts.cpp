#include "vectordata/PathReadouts.h"

#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/Geometry.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo {

TSelectionStats MeasureSelection(std::string_view file) {
    TSelectionStats s;
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(file, recs)) return s;
    s.Records = static_cast<int32_t>(recs.size());
    TVectorRecord start{}, prev{};
    bool inPath = false, sawLine = false;
    int paths = 0;
    const auto widen = [&](const TVectorRecord& r) {
        if (!s.HasBox) {
            s.Xmin = s.Xmax = r.X, s.Ymin = s.Ymax = r.Y;
            s.HasBox = true;
            return;
        }
        s.Xmin = std::min(s.Xmin, +r.X), s.Xmax = std::max(s.Xmax, +r.X);
        s.Ymin = std::min(s.Ymin, +r.Y), s.Ymax = std::max(s.Ymax, +r.Y);
    };
    const auto finish = [&] {
        if (!inPath) return;
        const bool closed = SamePointXY(start, prev);
        (closed ? s.Closed : s.Open)++;
        if (paths == 1) s.FirstClosed = closed;
    };
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove) {
            finish();
            widen(r);
            start = prev = r;
            inPath = true;
            ++paths;
            sawLine = false;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            widen(r);
            if (r.Op == OpLine3D) s.Is3D = true;
            if (paths == 1 && !sawLine) s.KindCode = static_cast<int32_t>(std::lround(r.Z));
            sawLine = true;
            s.Length += DistanceXY(prev, r);
            prev = r;
        }
    }
    finish();
    return s;
}

int16_t ElementKindMessage(int32_t code, bool closed) {
    if (code >= -917 && code <= -915) return 2730;
    if (code == -908 || code == -907) return 1279;
    if (code == -906 || code == -905) return closed ? 2728 : 2729;
    if (code == -904 || code == -903) return 1305;
    if (code == -902 || code == -901) return 1278;
    if (code == 0) return 2727;
    return 0;
}

void ShowSelectionInfo() {
    // A selection without extent in X (a vertical line) is measured like any other.
    const TSelectionStats s = MeasureSelection(SelectionFileName().view());
    char buffer[kTextBufferSize] = "";
    int16_t counter = 0;
    const auto line = [&](const Str255& label, const std::string& value) {
        AppendToTextBuffer(buffer, counter, label.view());
        AppendToTextBuffer(buffer, counter, " " + value + "\r\n");
    };
    AppendToTextBuffer(buffer, counter, GetText(2731, -39).view());
    AppendToTextBuffer(buffer, counter, "\r\n");
    const char* dims = s.Is3D ? " 3D" : " 2D";
    if (s.Closed + s.Open == 1) {
        const int16_t kind = ElementKindMessage(s.KindCode, s.FirstClosed);
        if (kind != 0) line(GetText(kind, -39), "");
    } else {
        line(GetText(2732, -30) + dims, std::to_string(s.Closed));
        line(GetText(2733, -30) + dims, std::to_string(s.Open));
    }
    const auto fixed = [](double v) { return FormatFixed(v, 3); };
    line(GetText(2734, -30), std::to_string(s.Records));
    line(GetText(2735, -30), fixed(s.Xmax - s.Xmin));
    line(GetText(2736, -30), fixed(s.Ymax - s.Ymin));
    line(GetText(2737, -30), fixed((s.Xmin + s.Xmax) / 2.0));
    line(GetText(2738, -30), fixed((s.Ymin + s.Ymax) / 2.0));
    line(GetText(1461, -30), fixed(s.Xmin));
    line(GetText(1462, -30), fixed(s.Ymin));
    AppendToTextBuffer(buffer, counter, GetText(3315, -30).view());
    AppendToTextBuffer(buffer, counter, " " + fixed(s.Length));
    ShowTextBuffer(buffer);
}

void DrawFileByDepth(std::string_view file, int16_t colourLow, int16_t colourMid,
                     int16_t colourHigh, float level1, float level2) {
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(file, recs)) return;
    float depth = 0;
    TVectorRecord prev{};
    const auto part = [&](double t0, double t1, const TVectorRecord& a, const TVectorRecord& b,
                          int16_t colour) {
        if (t1 <= t0) return;
        SetDrawModeColour(13, colour);
        MoveToWorld(static_cast<float>(a.X + (b.X - a.X) * t0),
                    static_cast<float>(a.Y + (b.Y - a.Y) * t0));
        LineToWorld(static_cast<float>(a.X + (b.X - a.X) * t1),
                    static_cast<float>(a.Y + (b.Y - a.Y) * t1));
    };
    // The parameter where the segment's depth passes a level (clamped into the segment).
    const auto at = [](double z0, double z1, double level) {
        if (z1 == z0) return z0 < level ? 1.0 : 0.0;
        return std::clamp((level - z0) / (z1 - z0), 0.0, 1.0);
    };
    for (size_t i = 0; i < recs.size(); ++i) {
        TVectorRecord r = recs[i];
        if (r.Op == OpTool7) {
            depth = r.Y;
        } else if (r.Op == OpMove) {
            prev = r;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            if (r.Op == OpLine) r.Z = depth;
            const double z0 = prev.Z, z1 = r.Z;
            // Split points along the segment, in its own order.
            double a = at(z0, z1, level1), b = at(z0, z1, level2);
            if (z1 < z0) {
                // Going up: the part beyond level 2 comes first.
                part(0, b, prev, r, colourHigh);
                part(b, a, prev, r, colourMid);
                part(a, 1, prev, r, colourLow);
            } else {
                part(0, a, prev, r, colourLow);
                part(a, b, prev, r, colourMid);
                part(b, 1, prev, r, colourHigh);
            }
            prev = r;
        }
        if (i % 5000 == 4999 && CheckEscCancel()) break;
    }
}

bool DepthRangeDialog(float& level1, float& level2, float minimum, float maximum) {
    float a = level1, b = level2, unused = 0;
    uint8_t code = 0;
    EditValuesDialog(GetText(1736, -39) + "  Min=" + FormatFloat(8, 3, minimum) +
                         " Max=" + FormatFloat(8, 3, maximum),
                     Str255("Level1"), a, Str255("Level2"), b, Str255(), unused, Str255(), unused,
                     2, code);
    if (code == EndCancel) return false;
    level1 = std::clamp(a, minimum, maximum);
    level2 = std::clamp(b, minimum, maximum);
    return true;
}

void ShowFileDepthView(std::string_view file, bool ask) {
    TExtentsPair box{};
    ScanFileExtents3D(file, box);
    float level1 = box.Max.Z - 0.001f, level2 = level1;
    if (ask) {
        level1 = box.Max.Z / 2, level2 = box.Max.Z;
        if (!DepthRangeDialog(level1, level2, box.Min.Z, box.Max.Z)) return;
    }
    DrawViewBackground();
    DrawFileByDepth(file, 12, 10, 9, level1, level2);
}

} // namespace vumo
