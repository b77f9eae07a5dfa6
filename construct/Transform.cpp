#include "construct/Transform.h"

#include "vectordata/CurveFlatten.h"
#include "vectordata/Extents.h"
#include "vectordata/VecUtils.h"

#include <cmath>
#include <numbers>

namespace vumo {

TAffine2D AffineMove(double dx, double dy) {
    TAffine2D m;
    m.C = dx;
    m.F = dy;
    return m;
}

TAffine2D AffineRotate(double cx, double cy, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    // Quarter turns exactly, so that a turned rectangle stays an axis-parallel one.
    const double quarters = angle / (std::numbers::pi / 2);
    if (std::fabs(quarters - std::round(quarters)) < 1e-12) {
        c = std::round(c);
        s = std::round(s);
    }
    TAffine2D m;
    m.A = c;
    m.B = -s;
    m.D = s;
    m.E = c;
    m.C = cx - c * cx + s * cy;
    m.F = cy - s * cx - c * cy;
    return m;
}

TAffine2D AffineScale(double cx, double cy, double sx, double sy) {
    TAffine2D m;
    m.A = sx;
    m.E = sy;
    m.C = cx - sx * cx;
    m.F = cy - sy * cy;
    return m;
}

TAffine2D AffineMirrorLine(double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0.0)) return TAffine2D{};
    // Reflection matrix across the direction (dx, dy), about the point A.
    TAffine2D m;
    m.A = (dx * dx - dy * dy) / len2;
    m.B = 2.0 * dx * dy / len2;
    m.D = m.B;
    m.E = -m.A;
    m.C = ax - m.A * ax - m.B * ay;
    m.F = ay - m.D * ax - m.E * ay;
    return m;
}

TAffine2D AffineShearX(double cy, double k) {
    TAffine2D m;
    m.B = k;
    m.C = -k * cy;
    return m;
}

TAffine2D AffineThen(const TAffine2D& p, const TAffine2D& q) {
    TAffine2D m;
    m.A = q.A * p.A + q.B * p.D;
    m.B = q.A * p.B + q.B * p.E;
    m.C = q.A * p.C + q.B * p.F + q.C;
    m.D = q.D * p.A + q.E * p.D;
    m.E = q.D * p.B + q.E * p.E;
    m.F = q.D * p.C + q.E * p.F + q.F;
    return m;
}

void ApplyAffine(const TAffine2D& m, float& x, float& y) {
    const double px = x, py = y;
    x = static_cast<float>(m.A * px + m.B * py + m.C);
    y = static_cast<float>(m.D * px + m.E * py + m.F);
}

namespace {

// Records are packed: their fields go in and out by value.
void MapXY(const TAffine2D& m, TVectorRecord& r) {
    float x = r.X, y = r.Y;
    ApplyAffine(m, x, y);
    r.X = x;
    r.Y = y;
}

// What the linear part of a map keeps.
struct TMapShape {
    bool Conformal = false;    // a rotation with uniform scale, maybe mirrored
    bool Mirrored = false;     // the determinant is negative
    double Scale = 1.0;        // of a conformal map
    double Angle = 0.0;        // of a conformal map: where the X axis turns to
    bool AxisParallel = false; // B = D = 0: axes map onto themselves
    bool AxisSwap = false;     // A = E = 0: axes map onto each other
};

TMapShape ShapeOf(const TAffine2D& m) {
    TMapShape s;
    const double eps = 1e-9 * (std::fabs(m.A) + std::fabs(m.B) + std::fabs(m.D) + std::fabs(m.E));
    const double det = m.A * m.E - m.B * m.D;
    s.Mirrored = det < 0.0;
    if (!s.Mirrored && std::fabs(m.A - m.E) <= eps && std::fabs(m.B + m.D) <= eps)
        s.Conformal = true;
    if (s.Mirrored && std::fabs(m.A + m.E) <= eps && std::fabs(m.B - m.D) <= eps)
        s.Conformal = true;
    s.Scale = std::sqrt(std::fabs(det));
    s.Angle = std::atan2(m.D, m.A);
    s.AxisParallel = std::fabs(m.B) <= eps && std::fabs(m.D) <= eps && det != 0.0;
    s.AxisSwap = std::fabs(m.A) <= eps && std::fabs(m.E) <= eps && det != 0.0;
    return s;
}

// A point record, or the end point of an arc or a curve run (op 0).
bool IsPointOp(uint8_t op) {
    return op == OpEmpty || CarriesPoint(op);
}

// A circular arc from the pen: X radius, Y start angle, Z sweep. The start point moves with the
// pen; a conformal map turns the angles and scales the radius.
void TransformArc(TVectorRecord& r, const TMapShape& s) {
    r.X = static_cast<float>(r.X * s.Scale);
    if (s.Mirrored) {
        r.Y = static_cast<float>(s.Angle - r.Y);
        r.Z = -r.Z;
    } else {
        r.Y = static_cast<float>(s.Angle + r.Y);
    }
}

// The radii of an axis-parallel ellipse under an axis-keeping or axis-swapping map.
void TransformRadii(TVectorRecord& r, const TAffine2D& m, const TMapShape& s) {
    const double rx = r.X, ry = r.Y;
    if (s.AxisParallel) {
        r.X = static_cast<float>(rx * std::fabs(m.A));
        r.Y = static_cast<float>(ry * std::fabs(m.E));
    } else {
        r.X = static_cast<float>(ry * std::fabs(m.B));
        r.Y = static_cast<float>(rx * std::fabs(m.D));
    }
}

// The parameter angle t of the point (rx cos t, ry sin t) on the transformed ellipse.
double TransformParameter(double t, const TAffine2D& m, const TMapShape& s) {
    const double c = std::cos(t), sn = std::sin(t);
    if (s.AxisParallel) return std::atan2(m.E < 0 ? -sn : sn, m.A < 0 ? -c : c);
    return std::atan2(m.D < 0 ? -c : c, m.B < 0 ? -sn : sn);
}

class TRecordTransformer {
  public:
    TRecordTransformer(const TAffine2D& m) : m_(m), s_(ShapeOf(m)) {}

    void Run(std::vector<TVectorRecord>& in) {
        std::vector<TVectorRecord> out;
        out.reserve(in.size());
        size_t first = 0;
        const bool header = in.size() >= 2 && in[0].Op == OpExtentsMin && in[1].Op == OpExtentsMax;
        if (header) {
            out.push_back(in[0]);
            out.push_back(in[1]);
            first = 2;
        }
        for (size_t i = first; i < in.size(); ++i) Take(in[i], out);
        if (header) {
            TExtentsPair box;
            RecordsExtents3D(std::span<const TVectorRecord>(out).subspan(2), box);
            if (box.Min.X <= box.Max.X) {
                out[0] = TVectorRecord{OpExtentsMin, box.Min.X, box.Min.Y, in[0].Z};
                out[1] = TVectorRecord{OpExtentsMax, box.Max.X, box.Max.Y, in[1].Z};
            }
        }
        in.swap(out);
    }

  private:
    const TAffine2D m_;
    const TMapShape s_;
    TCurveLineStream flat_;
    size_t penIndex_ = SIZE_MAX; // where the pen's record went in the output

    // The curve as lines, transformed, in place of a record the map cannot keep.
    void AsLines(std::vector<TVectorRecord>& out, int n) {
        const TVectorRecord* p = flat_.Points();
        for (int k = 0; k < n; ++k) {
            TVectorRecord line{OpLine, p[k].X, p[k].Y, 0.0f};
            MapXY(m_, line);
            out.push_back(line);
        }
        if (n > 0) penIndex_ = out.size() - 1;
    }

    void Take(const TVectorRecord& src, std::vector<TVectorRecord>& out) {
        TVectorRecord r = src;
        const bool keepsAxes = s_.AxisParallel || s_.AxisSwap;
        if (IsPointOp(r.Op)) {
            flat_.Take(src);
            MapXY(m_, r);
            out.push_back(r);
            penIndex_ = out.size() - 1;
            return;
        }
        switch (r.Op) {
        case OpArc: {
            const int n = flat_.Take(src);
            if (s_.Conformal) {
                TransformArc(r, s_);
                out.push_back(r);
            } else {
                AsLines(out, n);
            }
            return;
        }
        case OpEllipse: {
            const float rx = r.X;
            const int n = flat_.Take(src);
            if (!keepsAxes) {
                if (r.Z == kEllipseElementZ) AsLines(out, n);
                return; // a radii holder goes with its elliptic arc
            }
            TransformRadii(r, m_, s_);
            if (r.Z == kEllipseElementZ && penIndex_ < out.size()) PlaceEllipseStart(rx, r, out);
            out.push_back(r);
            return;
        }
        case OpEllipticArc: {
            const int n = flat_.Take(src);
            if (!keepsAxes) {
                AsLines(out, n);
                return;
            }
            const double t = r.X;
            const double t2 = TransformParameter(t, m_, s_);
            const double det = m_.A * m_.E - m_.B * m_.D;
            r.X = static_cast<float>(t2);
            r.Y = det < 0 ? -r.Y : r.Y;
            out.push_back(r);
            return;
        }
        case OpRectangle: {
            const TVectorRecord pen = flat_.Pen();
            const int n = flat_.Take(src);
            if (!keepsAxes || penIndex_ >= out.size()) {
                AsLines(out, n);
                return;
            }
            float xs[4] = {pen.X, pen.X + r.X, pen.X + r.X, pen.X};
            float ys[4] = {pen.Y, pen.Y, pen.Y + r.Y, pen.Y + r.Y};
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            for (int k = 0; k < 4; ++k) {
                ApplyAffine(m_, xs[k], ys[k]);
                if (k == 0 || xs[k] < x0) x0 = xs[k];
                if (k == 0 || xs[k] > x1) x1 = xs[k];
                if (k == 0 || ys[k] < y0) y0 = ys[k];
                if (k == 0 || ys[k] > y1) y1 = ys[k];
            }
            out[penIndex_].X = x0;
            out[penIndex_].Y = y0;
            r.X = x1 - x0;
            r.Y = y1 - y0;
            out.push_back(r);
            return;
        }
        default:
            // Tool blocks, layer markers, angles and settings hold no drawing coordinates.
            flat_.Take(src);
            out.push_back(r);
            return;
        }
    }

    // A whole ellipse runs from parameter 0: after the map its start is the centre plus the new
    // X radius, which is where the element's move must stand.
    void PlaceEllipseStart(float oldRx, const TVectorRecord& transformed,
                           std::vector<TVectorRecord>& out) {
        // The untransformed centre lies left of the pen by the old X radius; the pen record
        // in the output is already the transformed start.
        // The image of the centre is the image of the start less the image of (oldRx, 0).
        TVectorRecord& pen = out[penIndex_];
        const double cx = pen.X - m_.A * oldRx, cy = pen.Y - m_.D * oldRx;
        pen.X = static_cast<float>(cx + transformed.X);
        pen.Y = static_cast<float>(cy);
    }
};

} // namespace

void TransformRecords(std::vector<TVectorRecord>& records, const TAffine2D& m) {
    TRecordTransformer t(m);
    t.Run(records);
}

bool TransformRecordFile(std::string_view name, const TAffine2D& m) {
    std::vector<TVectorRecord> records;
    LoadRecordVector(name, records);
    if (records.empty()) return VectorFileRecordCount(name) == 0;
    TransformRecords(records, m);
    TRecordArray a;
    a.Items = records.data();
    a.Count = static_cast<int32_t>(records.size());
    a.Capacity = a.Count;
    int32_t written = 0;
    SaveRecordArray(name, a, written);
    a.Items = nullptr; // the vector owns the records
    return written == a.Count;
}

} // namespace vumo
