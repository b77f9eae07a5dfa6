// Grid snapping, point thinning and the merging of short segments of path files.
#include "kernel/paths/PathOptimise.h"

#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathDirection.h"
#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace vumo {

namespace {

float SnapToStep(float v, float step) {
    return static_cast<float>(RoundHalfEven(static_cast<double>(v) / step) * step);
}

// SnapToStep with the step's inverse at hand. The product differs from the quotient by a few
// units of its last place (far below a thousandth of a step up to 10^12 steps), which can change
// the rounding only next to a half step: there, and for what is no number, the division decides.
// Below 10^12 steps the rounding takes RoundHalfEven's short way at once, without its test of
// the range (2^51 and beyond).
float SnapToStep(float v, float step, double inverse) {
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52, as RoundHalfEven
    const double q = static_cast<double>(v) * inverse;
    if (std::fabs(q) < 1e12) { // false for what is no number
        const double whole = std::copysign((q + kShift) - kShift, q);
        if (std::fabs(q - whole) < 0.499) return static_cast<float>(whole * step);
    }
    return SnapToStep(v, step);
}

bool IsPathPointOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D || op == OpPoint;
}

double Distance3(const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = static_cast<double>(a.X) - b.X, dy = static_cast<double>(a.Y) - b.Y,
                 dz = static_cast<double>(a.Z) - b.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

std::vector<TVectorRecord> LoadPathRecords(std::string_view file) {
    std::vector<TVectorRecord> records;
    LoadRecordVector(file, records);
    return records;
}

void SavePathRecords(std::string_view file, std::vector<TVectorRecord>& records) {
    TRecordArray a;
    a.Items = records.data();
    a.Count = a.Capacity = static_cast<int32_t>(records.size());
    int32_t written = 0;
    SaveRecordArray(file, a, written);
}

void SnapPathsToGrid(std::string_view file, uint8_t flags, float step) {
    std::vector<TVectorRecord> records = LoadPathRecords(file);
    if (records.empty() || !(step > 0)) return;
    SnapPathRecords(records, flags, step);
    SavePathRecords(file, records);
}

// What is kept of one record written to out (room for two): how many were written. The
// records are read and written field by field: a whole packed record read back right after its
// fields were written is read in pieces that straddle those writes, a stall at every record.
// The record is read whole before anything is written, so that out may stand where it lies.
inline size_t TPathSnapper::Put(const TVectorRecord& in, TVectorRecord* out) {
    TVectorRecord* const first = out;
    const uint8_t op = in.Op;
    const float inX = in.X, inY = in.Y, inZ = in.Z;
    auto put = [&out](uint8_t o, float x, float y, float z) {
        out->Op = o, out->X = x, out->Y = y, out->Z = z;
        ++out;
    };
    auto writeHeld = [&] {
        if (hasHeld_) put(held_.Op, held_.X, held_.Y, held_.Z), hasHeld_ = false;
    };
    switch (op) {
    case OpLine:
    case OpMove: {
        const float x = SnapToStep(inX, step_, inverse_), y = SnapToStep(inY, step_, inverse_);
        const float z = inZ;
        const bool repeated = hasPrev_ && prev_.Op != OpLine3D && prev_.X == x && prev_.Y == y;
        if (op == OpMove)
            writeHeld();
        else
            hasHeld_ = false;
        if (!repeated) {
            put(op, x, y, z);
            prev_.Op = op, prev_.X = x, prev_.Y = y, prev_.Z = z, hasPrev_ = true;
        } else if (prev_.Op == OpMove && op == OpLine) {
            // A zero-length line after a move survives only when the path ends there: a dot.
            held_.Op = op, held_.X = x, held_.Y = y, held_.Z = z, hasHeld_ = true;
        }
        break;
    }
    case OpLine3D:
    case OpPoint: {
        hasHeld_ = false;
        const float x = SnapToStep(inX, step_, inverse_), y = SnapToStep(inY, step_, inverse_);
        const float z = inZ;
        if (!hasPrev_ || prev_.Op == OpMove || prev_.X != x || prev_.Y != y || prev_.Z != z) {
            put(op, x, y, z);
            prev_.Op = op, prev_.X = x, prev_.Y = y, prev_.Z = z, hasPrev_ = true;
        }
        break;
    }
    case OpLayer:
        if (flags_ & kSnapDropLayerMarks) break;
        writeHeld();
        put(op, inX, inY, inZ);
        break;
    default:
        writeHeld();
        put(op, inX, inY, inZ);
        hasPrev_ = false;
        break;
    }
    return static_cast<size_t>(out - first);
}

void TPathSnapper::Take(TVectorRecord r, std::vector<TVectorRecord>& out) {
    TVectorRecord kept[2];
    out.insert(out.end(), kept, kept + Put(r, kept));
}

TVectorRecord* TPathSnapper::Take(const TVectorRecord* records, size_t count, TVectorRecord* out) {
    for (size_t i = 0; i < count; ++i) out += Put(records[i], out);
    return out;
}

void TPathSnapper::Take(const TVectorRecord* records, size_t count,
                        std::vector<TVectorRecord>& out) {
    // At most one more than it takes (a dot held back): written in place, the rest cut off.
    const size_t start = out.size();
    out.resize(start + count + 1);
    TVectorRecord* const end = Take(records, count, out.data() + start);
    out.resize(static_cast<size_t>(end - out.data()));
}

TVectorRecord* TPathSnapper::Finish(TVectorRecord* out) {
    if (hasHeld_) *out++ = held_, hasHeld_ = false;
    return out;
}

void TPathSnapper::Finish(std::vector<TVectorRecord>& out) {
    if (hasHeld_) out.push_back(held_), hasHeld_ = false;
}

bool SnapPathRecords(std::vector<TVectorRecord>& records, uint8_t flags, float step) {
    if (records.empty() || !(step > 0)) return false;
    TPathSnapper snapper(flags, step);
    std::vector<TVectorRecord> kept;
    kept.reserve(records.size());
    snapper.Take(records.data(), records.size(), kept);
    snapper.Finish(kept);
    const bool changed =
        kept.size() != records.size() ||
        std::memcmp(kept.data(), records.data(), kept.size() * sizeof kept[0]) != 0;
    records = std::move(kept);
    return changed;
}

void MergeShortSegments(std::string_view file, float distance) {
    std::vector<TVectorRecord> in = LoadPathRecords(file);
    if (in.empty()) return;
    const double d = distance;
    std::vector<TVectorRecord> out;
    out.reserve(in.size());
    float depth = 0;
    // P0 the last point written, P1 the point held back; each with the Z it entered with.
    std::optional<TVectorRecord> p0, p1;
    std::optional<TVectorRecord> p1Record; // the held record as it stands in the file
    auto writeHeld = [&] {
        if (p1) {
            out.push_back(*p1Record);
            p0 = p1;
            p1.reset();
            p1Record.reset();
        }
    };
    for (const TVectorRecord& r : in) {
        if (r.Op == OpMove) {
            writeHeld();
            out.push_back(r);
            p0 = r;
            p0->Z = 0;
            continue;
        }
        if (r.Op == OpLine || r.Op == OpLine3D || r.Op == OpPoint) {
            TVectorRecord p2 = r;
            if (r.Op == OpLine) p2.Z = depth;
            if (!p0) {
                out.push_back(r);
                p0 = p2;
                continue;
            }
            if (!p1) {
                p1 = p2, p1Record = r;
                continue;
            }
            if (Distance3(*p1, p2) < d) {
                const double d01 = Distance3(*p0, *p1);
                if (d01 <= 3 * d) {
                    p1 = p2, p1Record = r;
                    continue;
                }
                // The corner point is pulled back towards P0 by the distance.
                const double t = (d01 - d) / d01;
                p1Record->X = static_cast<float>(p0->X + t * (p1->X - p0->X));
                p1Record->Y = static_cast<float>(p0->Y + t * (p1->Y - p0->Y));
                p1->X = p1Record->X, p1->Y = p1Record->Y;
                p1->Z = static_cast<float>(p0->Z + t * (p1->Z - p0->Z));
            }
            writeHeld();
            p1 = p2, p1Record = r;
            continue;
        }
        if (r.Op == OpTool7) depth = r.Y;
        if (r.Op == OpToolEnd) depth = 0;
        writeHeld();
        out.push_back(r);
    }
    writeHeld();
    SavePathRecords(file, out);
}

// ---- The thinning engine ----------------------------------------------------------------------

namespace {

struct TOptimiser {
    int32_t minimumRecords;
    uint8_t close;
    float c, n, a, s, g;
    std::vector<TVectorRecord> out;

    static double Cross(const TVectorRecord& A, const TVectorRecord& M, const TVectorRecord& P) {
        return std::fabs((static_cast<double>(A.X) - M.X) * (static_cast<double>(A.Y) - P.Y) -
                         (static_cast<double>(A.X) - P.X) * (static_cast<double>(A.Y) - M.Y));
    }

    // Collinear points: a middle point on the line from the anchor within the area tolerance goes.
    void DropCollinear(std::vector<TVectorRecord>& p) const {
        const size_t count = p.size();
        if (count < 3) return;
        std::vector<bool> removed(count, false);
        size_t anchor = 0;
        for (size_t i = 2; i < count; ++i) {
            const size_t m = i - 1;
            if (Cross(p[anchor], p[m], p[i]) <= a) {
                removed[m] = true;
                if (i - anchor - 1 > 2) {
                    const size_t h = (anchor + i) / 2;
                    if (Cross(p[anchor], p[h], p[i]) > a) {
                        removed[h] = false;
                        if (p[h].Op != OpLine3D) p[h].Op = OpLine;
                        anchor = h;
                    }
                }
            } else {
                anchor = m;
            }
        }
        std::vector<TVectorRecord> kept;
        for (size_t i = 0; i < count; ++i)
            if (!removed[i]) kept.push_back(p[i]);
        p.swap(kept);
    }

    // Near and corner points: a point close to the next one, or close to the line from the last
    // kept point to the next one, goes.
    void DropNearPoints(std::vector<TVectorRecord>& p) const {
        if (p.size() < 3) return;
        std::vector<TVectorRecord> kept{p[0]};
        for (size_t i = 2; i < p.size(); ++i) {
            const TVectorRecord& A = kept.back();
            const TVectorRecord& M = p[i - 1];
            const TVectorRecord& P = p[i];
            bool drop = std::fabs(M.X - P.X) <= n && std::fabs(M.Y - P.Y) <= n;
            if (!drop) {
                const double len = DistanceXY(A, P);
                const double dist = len > 0 ? Cross(A, M, P) / len : DistanceXY(A, M);
                drop = dist < c;
            }
            if (!drop) kept.push_back(M);
        }
        kept.push_back(p.back());
        p.swap(kept);
    }

    // Counter-clockwise paths pass; others only when their box is at least the minimum size.
    bool PassesSizeTest(const std::vector<TVectorRecord>& p, int32_t sourceCount) const {
        if (sourceCount > 300 || p.size() <= 2) return true;
        float xmin = p[0].X, xmax = p[0].X, ymin = p[0].Y, ymax = p[0].Y;
        for (const auto& q : p) {
            xmin = std::min(xmin, +q.X), xmax = std::max(xmax, +q.X);
            ymin = std::min(ymin, +q.Y), ymax = std::max(ymax, +q.Y);
        }
        double y = (static_cast<double>(ymin) + ymax) / 2;
        if (g > 0) y = g * (std::nearbyint(y / g) + 0.5);
        double leftX = 1e300;
        bool downward = false;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            const double y0 = p[i].Y, y1 = p[i + 1].Y;
            if ((y0 <= y && y1 > y) || (y0 > y && y1 <= y)) {
                const double x =
                    p[i].X + (y - y0) / (y1 - y0) * (static_cast<double>(p[i + 1].X) - p[i].X);
                if (x < leftX) leftX = x, downward = y1 < y0;
            }
        }
        if (leftX < 1e300 && downward) return true;
        return xmax - xmin >= s && ymax - ymin >= s;
    }

    void Finish(std::vector<TVectorRecord>& path, int32_t sourceCount) {
        if (path.size() <= 1) return; // a lone start record goes
        DropCollinear(path);
        DropNearPoints(path);
        if (sourceCount < minimumRecords || !PassesSizeTest(path, sourceCount)) return;
        const TVectorRecord start = path.front();
        TVectorRecord& last = path.back();
        if (!close) {
            if (DistanceXY(last, start) < 0.01f) last.X = start.X, last.Y = start.Y;
        } else if (std::fabs(last.X - start.X) <= 0.01f && std::fabs(last.Y - start.Y) <= 0.01f) {
            last.X = start.X, last.Y = start.Y;
        } else {
            path.push_back(TVectorRecord{OpLine, start.X, start.Y, 0});
        }
        out.insert(out.end(), path.begin(), path.end());
    }
};

} // namespace

ErrorCode OptimizePathPoints(std::string_view file, int32_t minimumRecords, uint8_t close,
                             int16_t /*colour*/, float cornerDistance, float nearDistance,
                             float areaTolerance, float minimumSize, float gridStep,
                             TProgress& progress) {
    std::vector<TVectorRecord> in = LoadPathRecords(file);
    if (in.empty()) return ErrorCode::None;
    TOptimiser o{minimumRecords, close,       cornerDistance, nearDistance,
                 areaTolerance,  minimumSize, gridStep,       {}};
    std::vector<TVectorRecord> path;
    int32_t sourceCount = 0;
    constexpr size_t kBlock = 1024; // records between two looks at the progress
    progress.Begin(static_cast<int32_t>(in.size()));
    for (size_t i = 0; i < in.size(); ++i) {
        if (i % kBlock == 0 && i > 0) {
            progress.Step(static_cast<int32_t>(i));
            if (progress.Cancelled()) return ErrorCode::Cancelled;
        }
        TVectorRecord r = in[i];
        if (!IsPathPointOp(r.Op)) continue; // extents, tool and other records leave the file
        if (gridStep > 0) r.X = SnapToStep(r.X, gridStep), r.Y = SnapToStep(r.Y, gridStep);
        if (r.Op == OpLine) r.Z = 0;
        if (r.Op == OpMove || r.Op == OpPoint) {
            o.Finish(path, sourceCount);
            path.clear();
            sourceCount = 0;
        }
        path.push_back(r);
        ++sourceCount;
    }
    o.Finish(path, sourceCount);
    progress.Step(static_cast<int32_t>(in.size()));
    SavePathRecords(file, o.out);
    return ErrorCode::None;
}

void OptimizePathPoints(std::string_view file, int32_t minimumRecords, uint8_t close,
                        int16_t colour, float cornerDistance, float nearDistance,
                        float areaTolerance, float minimumSize, float gridStep) {
    TNoProgress silent;
    OptimizePathPoints(file, minimumRecords, close, colour, cornerDistance, nearDistance,
                       areaTolerance, minimumSize, gridStep, silent);
}

void OptimizePathPointsDefault(std::string_view file, float size) {
    OptimizePathPoints(file, 2, 1, 256, 0.0022225f, 0.05f * std::fabs(size), 0.0000044803f, 0.01f,
                       0.0001f);
}

void OptimizePathPointsOpen(std::string_view file, int16_t colour, float size) {
    OptimizePathPoints(file, 2, 0, colour, 0.0022225f, 0.05f * std::fabs(size), 0.0000044951f,
                       0.01f, 0.0001f);
}

bool OptimizePathPointsTwice(std::string_view file, float size, TProgress& progress) {
    constexpr float d = 0.00127f;
    for (int round = 0; round < 2; ++round) {
        OptimizePathPoints(file, 4, 1, 256, d, d, d * d, size, 0.001f);
        ReversePaths(file, -1);
    }
    return HasSelfIntersections(file, 1, progress);
}

} // namespace vumo
