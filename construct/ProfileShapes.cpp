#include "construct/ProfileShapes.h"

#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

void Put(std::vector<TVectorRecord>& v, uint8_t op, double x, double y) {
    if (static_cast<int>(v.size()) < kMaxProfileShapePoints)
        v.push_back({op, static_cast<float>(x), static_cast<float>(y), 0.0f});
}

// An arc of radius r about (cx, cy) from angle a0 by sweep (radians), without its start point.
void Arc(std::vector<TVectorRecord>& v, double cx, double cy, double r, double a0, double sweep) {
    auto buf = std::make_unique<TVectorRecord[]>(kMaxCurvePoints + 1);
    int32_t n = 0;
    ArcToLinesDouble(buf.get(), n, static_cast<float>(cx + r * std::cos(a0)),
                     static_cast<float>(cy + r * std::sin(a0)), 0.0f, r, r, a0, sweep);
    for (int32_t k = 1; k < n; ++k) Put(v, OpLine, buf[k].X, buf[k].Y);
}

} // namespace

std::vector<TVectorRecord> BuildProfileShapePoints(const TProfileShape& s, int resolution) {
    std::vector<TVectorRecord> v;
    const double h = s.Height, a = s.StartFlat, angle = s.Angle * kRad, t = s.Tail;
    const int n = std::max(resolution, 1);
    Put(v, OpMove, 0, h);
    if (a > 0) Put(v, OpLine, a, h);
    bool flip = s.Flip == 1;
    switch (s.Kind) {
    case 1:
        Put(v, OpLine, a + h * (s.Angle == 0 ? 0.0 : std::tan(angle)), 0);
        break;
    case 2: {
        const double r = h / std::max(1 - std::sin(angle), 0.0005);
        Arc(v, a + r * std::cos(angle), h + r * std::sin(angle), r, angle + 180 * kRad,
            (90 * kRad) - angle);
        break;
    }
    case 3: {
        const double r = h / std::max(std::cos(angle), 0.0005);
        Arc(v, a - r * std::sin(angle), 0, r, 90 * kRad - angle, -(90 * kRad - angle));
        break;
    }
    case 4:
        for (int k = 1; k <= n; ++k) {
            const double u = static_cast<double>(k) / n, w = 1 - u;
            Put(v, OpLine, w * w * a + 2 * w * u * (a + s.Control3[0]) + u * u * (a + s.EndX),
                w * w * h + 2 * w * u * s.Control3[1]);
        }
        break;
    case 5:
        for (int k = 1; k <= n; ++k) {
            const double u = static_cast<double>(k) / n, w = 1 - u;
            Put(v, OpLine,
                w * w * w * a + 3 * w * w * u * (a + s.Control4[0]) +
                    3 * w * u * u * (a + s.Control4[2]) + u * u * u * (a + s.EndX),
                w * w * w * h + 3 * w * w * u * s.Control4[1] + 3 * w * u * u * s.Control4[3]);
        }
        break;
    case 7: {
        v.clear();
        const double r = s.BallRadius, off = s.BallOffset;
        Put(v, OpMove, 0, -off);
        const double q =
            std::sqrt(std::max(0.0, r * r - (r - std::fabs(off)) * (r - std::fabs(off))));
        const double sn = r > 0 ? std::min(q / r, 0.9999) : 0;
        const double phi = std::atan(sn / std::sqrt(1 - sn * sn));
        if (off >= 0)
            Arc(v, 0, -off + r, r, -90 * kRad, phi);
        else
            Arc(v, 0, std::fabs(off) - r, r, 90 * kRad, -phi);
        if (s.BallFactor > 0)
            for (TVectorRecord& p : v) p.Y *= s.BallFactor;
        break;
    }
    default: // a flat
        Put(v, OpLine, v.back().X + t, h);
        flip = false;
        break;
    }
    if (s.Kind >= 1 && s.Kind <= 7 && t > 0) Put(v, OpLine, v.back().X + t, 0);
    if (flip)
        for (TVectorRecord& p : v) p.Y = static_cast<float>(h - p.Y);
    return v;
}

bool LoadProfileIntoFile(std::string_view target) {
    Str255 path;
    FrameServices.ChooseFile(Program.WorkFolder + "PROJECT\\", Str255(".RO1"), 5, 0, path);
    if (path.Length() == 0) return false;
    CopyVectorFileEx(path.view(), target, CopyCreate | CopySkipTools, 0);
    return true;
}

bool ExportSelectionAsProfile(std::string_view selection) {
    if (VectorFileRecordCount(selection) < 2) {
        ShowErrorByNumber(82);
        return false;
    }
    Str255 path;
    FrameServices.ChooseFile(Program.WorkFolder + "PROJECT\\", Str255(".RO1"), 5, 1, path);
    if (path.Length() == 0) return false;
    CopyVectorFileEx(selection, path.view(), CopyCreate | CopySkipTools, 0);
    return true;
}

} // namespace vumo
