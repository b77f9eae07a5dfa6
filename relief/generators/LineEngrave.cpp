// The line engraving's pieces that work on records alone: the settings group, the Z steps, the
// spline paths through control points, the freehand strokes joined into one path, and the point
// and object edits of the re-edit.
#include "relief/generators/LineEngrave.h"

#include "platform/CurveMath.h"
#include "platform/Geometry.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vumo {

namespace {

// Builds and edits the record lists of engraved lines in memory, and keeps the settings they are
// drawn with. Control points become a path that holds both the curve points and the control
// records; the sweep takes the list without the controls, the re-edit takes the starts and
// controls and later rebuilds the curve from them. Z tells a control record from a pen-up mark,
// since both have the same op. On a start record Z carries the object's number, so edits have to
// preserve it.
constexpr float kPenUpZ = -10000.0f;

} // namespace

bool LineEngraveSettingsUsable(const TLineEngraveSettings& s) {
    // The negated comparisons are also true for a value that is no number, so the maximum and
    // minimum are compared with themselves to rule that out.
    return s.CurrentZ >= 0 && !(s.ZMax < s.ZMin) && !(s.ZMax > 100) && s.ZStep >= 0.01f &&
           s.ZMax == s.ZMax && s.ZMin == s.ZMin;
}

TLineEngraveSettings ReadLineEngraveSettings() {
    TLineEngraveSettings s = ReadGroup<TLineEngraveSettings>();
    if (!LineEngraveSettingsUsable(s)) {
        s = TLineEngraveSettings{};
        WriteGroup(s);
    }
    return s;
}

float ClampLineZ(const TLineEngraveSettings& s, float z) {
    // The unary plus makes a value of the packed field, because std::min and std::max take
    // references. The minimum is applied last and wins if the limits are crossed.
    return std::max(std::min(z, +s.ZMax), +s.ZMin);
}

float StepLineZ(const TLineEngraveSettings& s, int direction) {
    // With a current Z of 9.95, a step of 0.1 and a maximum of 10, a step up gives 10. A direction
    // of 0 counts as down.
    return ClampLineZ(s, direction > 0 ? s.CurrentZ + s.ZStep : s.CurrentZ - s.ZStep);
}

int16_t LineSplineSpanPoints(int32_t curveQuality) {
    return int16_t(std::clamp(curveQuality, 20, 80));
}

std::vector<TVectorRecord> LineSplineRecords(const std::vector<TVectorRecord>& controls,
                                             int16_t perSpan) {
    std::vector<TVectorRecord> out;
    if (controls.empty()) return out;
    const TVectorRecord& c0 = controls.front();
    out.push_back({OpMove, c0.X, c0.Y, 0});
    out.push_back({OpLine3D, c0.X, c0.Y, c0.Z});
    out.push_back({OpLine, c0.X, c0.Y, c0.Z});
    const int32_t m = int32_t(controls.size());
    if (m < 2) return out;
    const int16_t n = std::clamp<int16_t>(perSpan, 1, 80);
    std::vector<TVectorRecord> points(controls.begin(), controls.end());
    for (TVectorRecord& p : points) p.Op = OpLine3D;
    // The first point plus perSpan points for each span: 3 controls at 20 points need 41 records.
    std::vector<TVectorRecord> curve(size_t(1 + (m - 1) * n));
    int32_t count = 0;
    InterpolateSplinePoints(points.data(), m, n, count, curve.data(), int32_t(curve.size()));
    // Every span gives n points, its end last: the control record follows it.
    for (int32_t i = 1; i < count; ++i) {
        TVectorRecord r = curve[size_t(i)];
        r.Op = OpLine3D;
        out.push_back(r);
        // With n 20 and three controls, i 20 is followed by control 1 and i 40 by control 2.
        if (i % n == 0) {
            const TVectorRecord& c = controls[size_t(i / n)];
            out.push_back({OpLine, c.X, c.Y, c.Z});
        }
    }
    return out;
}

bool IsLineControlRecord(const TVectorRecord& r) {
    // The comparison is strict, so a mark at exactly -10000 is a pen-up and no control.
    return r.Op == OpLine && r.Z > kPenUpZ;
}

std::vector<TVectorRecord> WithoutControlRecords(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : records)
        if (!IsLineControlRecord(r)) out.push_back(r);
    return out;
}

std::vector<TVectorRecord> SplineControlsOnly(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : records)
        if (r.Op == OpMove || IsLineControlRecord(r)) out.push_back(r);
    return out;
}

std::vector<TVectorRecord> RebuildSplinePaths(const std::vector<TVectorRecord>& controls,
                                              int16_t perSpan) {
    std::vector<TVectorRecord> out;
    size_t i = 0;
    while (i < controls.size()) {
        // Records ahead of the first start belong to no path and are passed over.
        if (controls[i].Op != OpMove) {
            ++i;
            continue;
        }
        const TVectorRecord start = controls[i];
        std::vector<TVectorRecord> points;
        for (++i; i < controls.size() && controls[i].Op != OpMove; ++i)
            if (IsLineControlRecord(controls[i])) points.push_back(controls[i]);
        // A start without any control records is dropped together with its path.
        if (points.empty()) continue;
        std::vector<TVectorRecord> path = LineSplineRecords(points, perSpan);
        path.front() = start; // the start keeps the object's number
        out.insert(out.end(), path.begin(), path.end());
    }
    return out;
}

void AppendFreehandStroke(std::vector<TVectorRecord>& output,
                          const std::vector<TVectorRecord>& stroke) {
    if (stroke.empty()) return;
    const TVectorRecord& s = stroke.front();
    // An empty output is what marks the first stroke, so the strokes of one input have to be
    // appended to the same list.
    output.push_back(output.empty() ? TVectorRecord{OpMove, s.X, s.Y, 0}
                                    : TVectorRecord{OpLine, s.X, s.Y, kPenUpZ});
    for (const TVectorRecord& r : stroke)
        if (r.Op == OpMove || IsLineOp(r.Op)) output.push_back({OpLine3D, r.X, r.Y, r.Z});
}

int32_t NearestLinePoint(const std::vector<TVectorRecord>& records, float x, float y) {
    int32_t best = -1;
    double bestD = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op != OpLine3D && !IsLineControlRecord(r)) continue;
        const double d = std::hypot(double(r.X) - x, double(r.Y) - y);
        // On equal distances the lower index wins. A first point is thus found before a control
        // record at the same place, and MoveLinePoint then sees the start right before it.
        if (d < bestD) bestD = d, best = int32_t(i);
    }
    return best;
}

void MoveLinePoint(std::vector<TVectorRecord>& records, int32_t i, float x, float y) {
    if (i < 0 || size_t(i) >= records.size()) return;
    records[size_t(i)].X = x, records[size_t(i)].Y = y;
    if (i == 0) return;
    TVectorRecord& before = records[size_t(i) - 1];
    // Left behind, the start or mark would no longer lie on the point that its stretch begins
    // with.
    if (before.Op == OpMove || (before.Op == OpLine && !IsLineControlRecord(before)))
        before.X = x, before.Y = y;
}

std::vector<TVectorRecord> MoveObjectToLayerEnd(const std::vector<TVectorRecord>& layer,
                                                const std::vector<TVectorRecord>& selection) {
    std::vector<TVectorRecord> out;
    if (selection.empty()) return layer;
    const float key = selection.front().Z;
    bool skipping = false;
    for (const TVectorRecord& r : layer) {
        // The state holds until the next start: layer starts numbered 5, 7, 5 with key 5 leave the
        // run of 7, followed by the selection. The comparison is exact, so the selection must
        // still carry its original number.
        if (r.Op == OpMove) skipping = r.Z == key;
        if (!skipping) out.push_back(r);
    }
    out.insert(out.end(), selection.begin(), selection.end());
    return out;
}

} // namespace vumo
