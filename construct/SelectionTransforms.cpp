/*
 * Computes the affine maps, array layouts and record edits behind the selection commands; nothing
 * here draws or prompts, and no state is kept between calls. PathBox and SelectionReferencePoint
 * read a selection and give the box or fixed point on which callers build their maps.
 * TransformRecords then applies a map, either in the caller or here, as in PolarCopy. Two
 * functions edit the records' order or depth instead: ReversedPaths turns contours round, and
 * ZRampRecords spreads a depth along the length that MeasurePathLength finds.
 */
#include "construct/SelectionTransforms.h"

#include "construct/PathEdit.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

bool IsBoxOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D || op == OpSmooth || op == OpSmoothPoint;
}
bool IsPlainPathOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D;
}
} // namespace

bool PathBox(const TPath& records, TBox2D& box) {
    bool any = false;
    for (const TVectorRecord& r : records) {
        if (!IsBoxOp(r.Op)) continue;
        // The first point sets all four sides, so the zero defaults of TBox2D never pull the box
        // towards the origin. Without a point the caller's box stays untouched.
        if (!any) {
            box = {r.X, r.Y, r.X, r.Y};
            any = true;
            continue;
        }
        box.x0 = std::min<double>(box.x0, r.X);
        box.y0 = std::min<double>(box.y0, r.Y);
        box.x1 = std::max<double>(box.x1, r.X);
        box.y1 = std::max<double>(box.y1, r.Y);
    }
    return any;
}

bool SelectionReferencePoint(const TPath& records, double& x, double& y) {
    // x and y are written only on success, so a caller can preset a fallback such as the box
    // centre and ignore the result.
    if (records.empty() || records[0].Op != OpMove || records[0].Z != -3.0f) return false;
    x = records[0].X;
    y = records[0].Y;
    return true;
}

TAffine2D MirrorBoxMap(int entry, const TBox2D& b) {
    // Mirror X about the line x = a is x' = 2a - x.
    switch (entry) {
    case 1:
        // For a box from x = 2 to 6, entry 1 sends a point at 5 to -1, and entry 2, about x = 4,
        // sends it to 3.
        return AffineScale(b.x0, 0, -1, 1);
    case 2:
        return AffineScale((b.x0 + b.x1) / 2, 0, -1, 1);
    case 3:
        return AffineScale(b.x1, 0, -1, 1);
    case 4:
        return AffineScale(0, b.y0, 1, -1);
    case 5:
        return AffineScale(0, (b.y0 + b.y1) / 2, 1, -1);
    case 6:
        return AffineScale(0, b.y1, 1, -1);
    default:
        return TAffine2D{};
    }
}

TPath ReversedPaths(const TPath& records) {
    TPath out;
    out.reserve(records.size() + 8);
    size_t i = 0;
    while (i < records.size()) {
        // Records ahead of the first move belong to no path and are copied in place.
        if (records[i].Op != OpMove) {
            out.push_back(records[i++]);
            continue;
        }
        size_t e = i + 1;
        while (e < records.size() && records[e].Op != OpMove) ++e;
        const bool plain = std::all_of(records.begin() + static_cast<std::ptrdiff_t>(i),
                                       records.begin() + static_cast<std::ptrdiff_t>(e),
                                       [](const TVectorRecord& r) { return IsPlainPathOp(r.Op); });
        // A lone move has nothing to reverse; copying it also keeps a leading reference point
        // first in the records.
        if (!plain || e - i < 2) {
            out.insert(out.end(), records.begin() + static_cast<std::ptrdiff_t>(i),
                       records.begin() + static_cast<std::ptrdiff_t>(e));
            i = e;
            continue;
        }
        // Move A, line B, line C comes out as move C, line B, line A. The reference points into
        // records, so it stays valid while out grows.
        const TVectorRecord& last = records[e - 1];
        out.push_back({OpMove, last.X, last.Y, records[i].Z}); // the link stays at the start
        if (last.Op == OpLine3D) out.push_back(last);          // the start keeps its depth
        // The test compares before the decrement: with i = 0 and e = 3 only k = 1 is copied,
        // leaving out the move and the last point.
        for (size_t k = e - 1; k-- > i + 1;) out.push_back(records[k]);
        // The old start as the last point, unless the path's first record already stands there
        // with its depth.
        const TVectorRecord& second = records[i + 1];
        const bool startHasDepth =
            second.Op == OpLine3D && second.X == records[i].X && second.Y == records[i].Y;
        if (!startHasDepth) out.push_back({OpLine, records[i].X, records[i].Y, 0.0f});
        i = e;
    }
    return out;
}

TAffine2D InteractiveMap(int mode, bool absolute, double bx, double by, double px, double py,
                         double w, double h, const TBox2D& box, const TTypedNumbers& typed) {
    switch (mode) {
    case 2:
    case 3:
    case 4: {
        double fx = 1, fy = 1;
        // Typed values are percentages, so 150 gives 1.5. They replace the pointer and skip the
        // smaller-magnitude rule below.
        if (mode == 2 && typed.count >= 1) {
            fx = fy = typed.t1 / 100.0;
        } else if (mode == 3 && typed.count >= 1) {
            fx = typed.t1 / 100.0;
        } else if (mode == 4 && typed.count >= 1) {
            fy = typed.t1 / 100.0;
        } else {
            // w and h must not be 0. A pointer at bx + w gives factor 1; on the other side of the
            // base point the factor turns negative and mirrors.
            if (mode != 4) fx = (px - bx) / w;
            if (mode != 3) fy = (py - by) / h;
            if (mode == 2) {
                // The factor of larger magnitude takes the other's magnitude, keeping its sign;
                // a factor of exactly 0 counts as positive.
                const double m = std::min(std::fabs(fx), std::fabs(fy));
                // With fx = -2 and fy = 0.5 the result is -0.5 and 0.5.
                fx = fx < 0 ? -m : m;
                fy = fy < 0 ? -m : m;
            }
        }
        return AffineScale(bx, by, fx, fy);
    }
    case 5: {
        double k = 0;
        if (typed.count >= 1) {
            const double c = std::cos(-typed.t1 * kDegree);
            k = c == 0.0 ? 0.0 : std::tan(-typed.t1 * kDegree);
        } else if (box.y1 != box.y0) {
            // Sideways travel over box height: 5 to the right at a height of 10 gives 0.5. A box
            // without height keeps k at 0.
            k = (px - bx) / (box.y1 - box.y0);
        }
        return AffineShearX(by, k);
    }
    case 6: {
        double theta = 0;
        if (typed.count >= 1) {
            theta = typed.t1 * kDegree;
        } else if (px != bx) {
            theta = std::atan2(py - by, px - bx);
        }
        return AffineRotate(bx, by, theta);
    }
    default: {
        double dx = 0, dy = 0;
        if (mode == 1) {
            if (typed.count >= 2) {
                // Absolute numbers name the target, relative ones the shift: from bx = 20 a typed
                // 50 gives 30 or 50. With a single number the pointer decides.
                dx = absolute ? typed.t1 - bx : typed.t1;
                dy = absolute ? typed.t2 - by : typed.t2;
            } else {
                dx = px - bx;
                dy = py - by;
            }
        } else if (mode == 7) {
            dx = typed.count >= 1 ? (absolute ? typed.t1 - bx : typed.t1) : px - bx;
        } else if (mode == 8) {
            dy = typed.count >= 1 ? (absolute ? typed.t1 - by : typed.t1) : py - by;
        }
        return AffineMove(dx, dy);
    }
    }
}

std::vector<std::pair<int, int>> ArrayPositions(int layout, int nX, int nY) {
    std::vector<std::pair<int, int>> out;
    const int rows = layout == 0 ? 1 : std::max(nY, 0);
    // Alternating the direction keeps successive copies adjacent: 3 by 2 gives (0,0), (1,0),
    // (2,0), (2,1), (1,1), (0,1).
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < nX; ++i) out.push_back({j % 2 == 0 ? i : nX - 1 - i, j});
    return out;
}

// With dX = 10 and dY = 5, row copy i = 2 is shifted by (20, 10), while tile copy (2, 1) is
// shifted by (20, 5).
std::pair<double, double> ArrayOffset(int layout, int i, int j, double dX, double dY) {
    // A row that took no Y step would stack its copies whenever only dY is given.
    return {i * dX, (layout == 0 ? i : j) * dY};
}

bool ArrayValuesValid(int nX, int nY, double dX, double dY) {
    if (nX < 1 || nY < 1) return false;
    // Needs at least two copies and one non-zero spacing. Count times spacing must stay below
    // 10000 in magnitude, so 100 columns at 100 are refused.
    return (dX != 0 || dY != 0) && (nX > 1 || nY > 1) && std::fabs(dX * nX) < 10000 &&
           std::fabs(dY * nY) < 10000;
}

TPolarGeometry PolarArrayGeometry(double cx, double cy, const TBox2D& box) {
    TPolarGeometry g;
    g.mx = (box.x0 + box.x1) / 2;
    g.my = (box.y0 + box.y1) / 2;
    const double vx = g.mx - cx, vy = g.my - cy;
    g.radius = std::hypot(vx, vy);
    // atan only covers -90 to 90 degrees, so the quadrant is restored by hand: (1, -1) gives 315
    // and (-1, 1) gives 135. A box centre straight to the right gives 360, not 0.
    if (vx != 0) {
        g.alpha = std::atan(vy / vx) / kDegree;
        if (vy <= 0 && vx > 0) g.alpha += 360;
        if (vx < 0) g.alpha += 180;
    } else {
        g.alpha = vy > 0 ? 90 : -90;
    }
    return g;
}

TPath PolarCopy(const TPath& selection, const TPolarGeometry& g, double cx, double cy, int k,
                double stepDegrees, bool turn) {
    // Copy 1 has no step yet, so without rounding it lands on the selection itself.
    const double theta = (g.alpha + (k - 1) * stepDegrees) * kDegree;
    const double rho = (k - 1) * stepDegrees * kDegree;
    const double tx = cx + g.radius * std::cos(theta), ty = cy + g.radius * std::sin(theta);
    // Turn before shift: the box centre is the fixed point of the turn, so the move still brings
    // it onto the circle.
    TAffine2D m = turn ? AffineRotate(g.mx, g.my, rho) : TAffine2D{};
    m = AffineThen(m, AffineMove(tx - g.mx, ty - g.my));
    TPath out = selection;
    TransformRecords(out, m);
    return out;
}

double MeasurePathLength(const TPath& records) {
    double length = 0;
    int moves = 0;
    bool havePrevious = false;
    double px = 0, py = 0;
    for (const TVectorRecord& r : records) {
        if (r.Op == OpMove) {
            if (++moves > 1) return 0;
            px = r.X, py = r.Y, havePrevious = true;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            // Measured in the plane, without depths: (0,0), (3,4), (3,10) gives 5 + 6 = 11.
            if (havePrevious) length += std::hypot(r.X - px, r.Y - py);
            px = r.X, py = r.Y, havePrevious = true;
        }
    }
    return length;
}

bool ZRampRecords(TPath& records, float z0, float z1) {
    const double length = MeasurePathLength(records);
    // Length 0 covers no path, several paths and a path without extent; refusing it also protects
    // the division below.
    if (!(length > 0) || records.size() < 2) return false;
    // The path begins with an explicit point carrying the start depth.
    if (records[1].Op != OpLine3D) {
        // Copied before the insert, which may move the vector's storage. The new point lies at
        // distance 0 from the start, so it receives z0.
        TVectorRecord start = records[0];
        start.Op = OpLine3D;
        records.insert(records.begin() + 1, start);
    }
    const double slope = (static_cast<double>(z1) - z0) / length;
    double z = z0;
    TVectorRecord previous = records[0];
    for (size_t i = 1; i < records.size(); ++i) {
        TVectorRecord& r = records[i];
        if (r.Op == OpMove) continue;
        if (r.Op != OpLine && r.Op != OpLine3D) continue; // settings and marks stay as they are
        // With length 11, z0 = 0 and z1 = -2.2 the slope is -0.2, so 5 along the path the depth is
        // -1.
        z += std::hypot(r.X - previous.X, r.Y - previous.Y) * slope;
        r.Z = static_cast<float>(z);
        r.Op = OpLine3D;
        previous = r;
    }
    return true;
}

TPath RecordsFromReference(const TPath& records, double rx, double ry) {
    TPath out = records;
    TransformRecords(out, AffineMove(-rx, -ry));
    return out;
}

void BoxGridPoint(const TBox2D& b, int n, double& x, double& y) {
    // n runs from 1 to 9: 6 gives c = 2 and k = 1, the middle of the right edge.
    const int c = (n - 1) % 3, k = (n - 1) / 3;
    x = c == 0 ? b.x0 : c == 1 ? (b.x0 + b.x1) / 2 : b.x1;
    y = k == 0 ? b.y1 : k == 1 ? (b.y0 + b.y1) / 2 : b.y0;
}

} // namespace vumo
