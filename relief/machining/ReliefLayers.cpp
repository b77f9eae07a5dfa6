/*
 * Cuts a surface path into depth layers, with depth counted as growing Z. MillPathInLayers loads
 * the path once and, from the shallowest layer to the deepest, clips it to the layer's bounds,
 * adds ramped entries where they are wanted and appends the result to the target.
 * MillOutlinePrepass feeds it: it writes a flat outline, has it laid onto the relief, and derives
 * the number of layers from the greatest depth found on the way. One cancel flag is shared by all
 * layers of a run.
 */
#include "relief/machining/ReliefLayers.h"

#include "kernel/EngineFiles.h"
#include "relief/machining/ReducedRelief.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace vumo {

namespace {

constexpr size_t kLayerBlock = 2000;
// A stretch that gathers this many records before it reaches half the ramp length is ramped over
// what it has.
constexpr size_t kRampBuffer = 2000;
constexpr int32_t kMostLayers = 100;

using TRecords = std::vector<TVectorRecord>;

bool SameRecord(const TVectorRecord& a, const TVectorRecord& b) {
    return a.Op == b.Op && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

// Measured in plan only, so ramp lengths do not depend on how steep the path is.
float PlanarDistance(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

// Collects records, dropping one equal in op, X, Y and Z to the last one kept.
class TLayerWriter {
  public:
    explicit TLayerWriter(TRecords& out) : out_(out) {}
    void Put(const TVectorRecord& r) {
        // any_ lets the first record through even when it equals the blank last_.
        if (any_ && SameRecord(r, last_)) return;
        last_ = r;
        any_ = true;
        out_.push_back(r);
    }
    void Put(uint8_t op, float x, float y, float z) { Put(TVectorRecord{op, x, y, z}); }

  private:
    TRecords& out_;
    TVectorRecord last_{};
    bool any_ = false;
};

// H, between B and R, lies on the straight 3D line from B to R and the path goes on the same way
// through it: it adds nothing. A path that turns back along its own line keeps its turning point.
bool PassesStraightThrough(const TVectorRecord& b, const TVectorRecord& h, const TVectorRecord& r) {
    const double ux = double(h.X) - b.X, uy = double(h.Y) - b.Y, uz = double(h.Z) - b.Z;
    const double vx = double(r.X) - h.X, vy = double(r.Y) - h.Y, vz = double(r.Z) - h.Z;
    // Exact comparison with zero: a point is dropped only when it adds nothing at all. For
    // (0,0,0), (1,0,1), (2,0,2) the cross products are 0 and the dot product is 2, so the middle
    // goes. If the third point is (0,0,0) again, the dot product is -2 and the turning point
    // stays.
    const bool collinear =
        ux * vy - uy * vx == 0 && ux * vz - uz * vx == 0 && uy * vz - uz * vy == 0;
    return collinear && ux * vx + uy * vy + uz * vz > 0;
}

// The part of the surface path that belongs to the layer [lower, upper]: every stretch at or below
// the lower bound, cut off at the upper bound, begun by a move over the last point before it and
// a line from there; points on straight lines dropped. While a cancel stands only the first block
// of the path is clipped.
TRecords ClipPathToLayer(const TRecords& path, float largest, float lower, float upper,
                         bool& cancelled, TProgress& progress) {
    TRecords layer;
    TLayerWriter write(layer);
    // p is the source record before the current one, with its Z already clipped. Starting it as a
    // move makes a path that opens with a line count as a new entry.
    TVectorRecord p{OpMove, -10, -10, 0};
    TVectorRecord held{}, before{};
    // Works one point behind: held can be judged only when its successor is known, so it is
    // written or dropped when the next point arrives.
    auto filter = [&](const TVectorRecord& r) {
        if (SameRecord(r, held)) return;
        if (before.Op == OpLine3D && held.Op == OpLine3D && r.Op == OpLine3D &&
            !PassesStraightThrough(before, held, r))
            write.Put(held);
        before = held;
        held = r;
    };
    for (size_t first = 0; first < path.size(); first += kLayerBlock) {
        const size_t last = std::min(path.size(), first + kLayerBlock);
        for (size_t i = first; i < last; ++i) {
            TVectorRecord r = path[i];
            // A plain line is taken at the largest depth, so it is present in the layers above as
            // well, cut off at each one's upper bound.
            if (r.Op == OpLine) r.Op = OpLine3D, r.Z = largest;
            if (r.Op == OpLine3D && r.Z >= lower) {
                // In a layer from 2 to 4.01 a point at depth 7 is cut at 4.01 and one at 3 stays
                // at 3. A point at 1 fails the test above and ends the stretch.
                r.Z = std::min(+r.Z, upper);
                if (p.Z < lower || p.Op == OpMove) {
                    // The previous stretch still has its last point waiting in held. If that point
                    // was already written on entry, the writer drops the repeat.
                    if (held.Op == OpLine3D) write.Put(held);
                    write.Put(OpMove, p.X, p.Y, 0);
                    // After a move the tool goes down on the spot to the first point's depth and
                    // then across to it. Otherwise the stretch begins at the last point above the
                    // layer, at that point's own depth.
                    if (p.Op == OpMove) {
                        write.Put(OpLine3D, p.X, p.Y, r.Z);
                        write.Put(OpLine3D, r.X, r.Y, r.Z);
                    } else {
                        write.Put(OpLine3D, p.X, p.Y, p.Z);
                    }
                    before = TVectorRecord{};
                    // The window restarts at p, so no point of the old stretch is compared with
                    // the new one. After a move, held is a move too, which keeps the filter from
                    // writing the first point, already put above, a second time.
                    held = p;
                }
                filter(r);
            }
            p = r;
        }
        if (cancelled) break;
        if (progress.Cancelled()) {
            cancelled = true;
            break;
        }
    }
    // The final point has no successor to release it, so it is written here unless it stands on
    // the point before it.
    if (held.Op == OpLine3D && (held.X != before.X || held.Y != before.Y || held.Z != before.Z))
        write.Put(held);
    return layer;
}

// Appends a layer with every cut entered along a ramp: the tool runs the first stretch of the cut
// (up to half the ramp length) forward and back while it descends from the layer's lower bound,
// and reaches the start of the cut at full depth.
void AppendWithRampEntry(const TRecords& layer, TRecords& target, float rampLength, float upper,
                         float lower) {
    TLayerWriter write(target);
    const float half = rampLength / 2;
    // Cuts that start no deeper than this are not worth a ramp. For a layer from 2 to 4.01 it is 2
    // + 2.01 / 5 = 2.402; in thin layers the 0.05 mm minimum applies.
    const float rampStart = lower + std::max((upper - lower) / 5, 0.05f);
    const bool began = !layer.empty() && layer.front().Op == OpMove;
    TRecords buffer;
    buffer.reserve(kRampBuffer);
    // The plan length of the stretch now in buffer. While buffer holds anything it stays below
    // half, which the division at the cut-off point relies on.
    float walked = 0;
    TVectorRecord start{};
    bool cutStart = false;
    auto asLine = [](TVectorRecord r) {
        if (r.Op == OpMove) r.Op = OpLine3D;
        return r;
    };
    // Needs at least one buffered point. It writes the stretch three times: forward and back while
    // descending, then forward again at full depth.
    auto ramp = [&] {
        const size_t n = buffer.size();
        // Without plan length there is nothing to descend along, and the slope below would divide
        // by almost zero; the points are written as they are.
        if (walked < 0.01f) {
            if (began) write.Put(OpMove, buffer[0].X, buffer[0].Y, 0);
            for (size_t i = 1; i < n; ++i) write.Put(asLine(buffer[i]));
            return;
        }
        if (began) write.Put(OpMove, buffer[0].X, buffer[0].Y, 0);
        // The descent starts at the lower bound, or higher where the path itself is shallower.
        write.Put(OpLine3D, buffer[0].X, buffer[0].Y, std::min(+buffer[0].Z, lower));
        float along = 0;
        auto descend = [&](const TVectorRecord& b) {
            // The depth grows with the distance run out of 2 * walked. With lower 2, path depth 4
            // and walked 5, the far end is reached at 2 + 5/10 * 2 = 3 and the start again at 4.
            // The minimum below keeps the tool from going deeper than the path.
            const float z = lower + along / (2 * walked) * (b.Z - lower);
            write.Put(OpLine3D, b.X, b.Y, std::min(z, +b.Z));
        };
        for (size_t i = 1; i < n; ++i) {
            along += PlanarDistance(buffer[i - 1], buffer[i]);
            descend(buffer[i]);
        }
        // Begins with the far point again, which adds no distance and so repeats the last record;
        // the writer drops it.
        for (size_t i = n; i-- > 0;) {
            if (i + 1 < n) along += PlanarDistance(buffer[i + 1], buffer[i]);
            descend(buffer[i]);
        }
        // The last run clears the wedge the descent left standing. It starts at the second point
        // because the tool is already at the first one at full depth.
        for (size_t i = 1; i < n; ++i) write.Put(asLine(buffer[i]));
    };
    for (size_t i = 0; i < layer.size(); ++i) {
        TVectorRecord r = layer[i];
        if (r.Op == OpMove) {
            start = r;
            cutStart = true;
            // A cut that ended before half the ramp length is ramped over the length it has, and
            // so more steeply. The new move is not written here but kept in start until its first
            // line shows how the cut is entered.
            if (buffer.size() > 1) ramp();
            buffer.clear();
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            if (r.Op == OpLine) r.Z = upper;
            if (cutStart) {
                cutStart = false;
                walked = 0;
                // The first line decides the entry. If it is deep enough, the start is buffered at
                // that depth for a ramp; if it is shallow but right under the start, buffering
                // begins there, since the path may still go deeper. A shallow line leading away is
                // cut without a ramp.
                if (r.Z > rampStart) {
                    TVectorRecord s = start;
                    s.Z = r.Z;
                    buffer.push_back(s);
                } else if (PlanarDistance(start, r) <= 0.005f) {
                    buffer.push_back(r);
                } else {
                    write.Put(start);
                }
            } else if (i == 0) {
                walked = 0;
                buffer.push_back(r);
            }
            if (buffer.size() >= kRampBuffer) {
                ramp();
                buffer.clear();
                write.Put(r);
            } else if (!buffer.empty()) {
                const TVectorRecord& b = buffer.back();
                const float d = PlanarDistance(b, r);
                if (walked + d >= half) {
                    // Splits the line where the ramp length is used up: with half 5, walked 4 and
                    // d 2 the factor is 0.5, the middle of the line. d cannot be zero here,
                    // because walked is still below half.
                    const float f = (half - walked) / d;
                    TVectorRecord m{OpLine3D, b.X + (r.X - b.X) * f, b.Y + (r.Y - b.Y) * f,
                                    b.Z + (r.Z - b.Z) * f};
                    if (r.Op == OpLine) m.Op = OpLine, m.Z = upper;
                    buffer.push_back(m);
                    walked = half;
                    ramp();
                    buffer.clear();
                    write.Put(r);
                } else {
                    buffer.push_back(r);
                    walked += d;
                }
            } else {
                // Beyond the ramp, or in a cut without one, the records pass through unchanged.
                write.Put(r);
            }
        } else {
            if (buffer.size() > 1) ramp();
            buffer.clear();
            write.Put(r);
        }
    }
    // The last cut has no move after it to trigger its ramp.
    if (buffer.size() > 1) ramp();
}

struct TArea {
    float XMin, YMin, XMax, YMax;
};

// The outline pattern of the pre-pass: one pass, a move then lines, Z 0.
TRecords BuildOutlinePrepassPattern(char letter, char direction, const TArea& a, float step) {
    TRecords pattern;
    auto add = [&](float x, float y) {
        // The first point of a pattern becomes the move, the others become lines.
        pattern.push_back(TVectorRecord{pattern.empty() ? OpMove : OpLine, x, y, 0});
    };
    const float w = a.XMax - a.XMin, h = a.YMax - a.YMin;
    auto rectangle = [&] {
        add(a.XMin, a.YMin);
        add(a.XMin, a.YMax);
        add(a.XMax, a.YMax);
        add(a.XMax, a.YMin);
        add(a.XMin, a.YMin);
    };
    auto middle = [&] {
        add(a.XMin + (w - step) / 2, a.YMin + (h - step) / 2);
        // The same point twice gives a move and a line, so that there is something to cut at this
        // spot.
        add(a.XMin + (w - step) / 2, a.YMin + (h - step) / 2);
    };
    switch (letter) {
    case 'K':
    case 'M':
    case 'N':
        if (direction != 'A') {
            middle();
            break;
        }
        // An ellipse that touches all four sides, in 73 points 5 degrees apart, the last closing
        // on the first. It starts at the middle of the XMax side and heads towards smaller Y.
        for (int degrees = 0; degrees >= -360; degrees -= 5) {
            const double t = double(degrees) * std::numbers::pi / 180.0;
            add(float(a.XMin + w / 2 + w / 2 * std::cos(t)),
                float(a.YMin + h / 2 + h / 2 * std::sin(t)));
        }
        break;
    case 'L':
        if (direction == 'A')
            rectangle();
        else
            middle();
        break;
    case 'R':
        if (direction == 'A') {
            rectangle();
        } else {
            // The shorter side sets the inset. An area of 100 by 60 with step 10 gives min(45, 25)
            // = 25, hence a line from (25, 25) to (75, 35), measured from the corner.
            const float m = std::min((w - step) / 2, (h - step) / 2);
            add(a.XMin + m, a.YMin + m);
            add(a.XMax - m, a.YMax - m);
        }
        break;
    case 'S':
        break;
    default:
        rectangle();
        break;
    }
    return pattern;
}

bool WriteRecords(std::string_view name, const TRecords& records) {
    TQuietFile<TVectorRecord> f;
    if (!f.Create(name)) return false;
    // With no records this still creates the file, or empties an existing one.
    f.Write(records.data(), int32_t(records.size()));
    return f.Close();
}

} // namespace

void SetLayerDepthRange(TExtentsPair& depthRange, bool depthFromZero) {
    // Both values are read first because the assignments overwrite them. Heights from -8 to 0
    // counted from zero become depths 0 to 8; heights from 2 to 10 in the other mode become 0 to 8
    // as well.
    const float zMin = depthRange.Min.Z, zMax = depthRange.Max.Z;
    if (depthFromZero) {
        depthRange.Min.Z = -zMax;
        depthRange.Max.Z = -zMin;
    } else {
        depthRange.Max.Z = zMax - zMin;
        depthRange.Min.Z = 0;
    }
}

TReliefPathError MillPathInLayers(std::string_view surfacePath, std::string_view targetPath,
                                  const TExtentsPair& depthRange, float firstDepth, bool skipTop,
                                  float rampAngle, int32_t layerCount, TProgress& progress) {
    const int32_t n = std::clamp(layerCount, int32_t(1), kMostLayers);
    TRecords path;
    // Loaded whole because every layer walks the path again, and before the target is opened, so a
    // missing surface path does not create a target.
    if (!LoadWholeFile<QuietIo, TVectorRecord>(surfacePath, path)) return TReliefPathError::Missing;
    TQuietFile<TVectorRecord> target(kLayerBlock);
    const bool opened =
        FileExistsQ(targetPath) ? target.Append(targetPath) : target.Create(targetPath);
    if (!opened) return TReliefPathError::CannotWrite;

    const float largest = depthRange.Max.Z;
    const float smallest = std::min(+depthRange.Min.Z, 0.0f);
    const float thickness = (largest - smallest) / float(n);
    const float angle = std::max(rampAngle, 5.0f);
    // The length over which one layer's thickness is gained at this angle: 2 mm of thickness takes
    // 2 mm at 45 degrees and about 22.9 mm at 5.
    const float rampLength =
        angle > 88 ? 0.0f : float(thickness / std::tan(double(angle) * std::numbers::pi / 180.0));
    float first = 0;
    // The small addition puts the bound just below firstDepth, so that points lying exactly at
    // that depth stay out of the first layer.
    if (skipTop) first = firstDepth < 0.00005f ? 0.0002f : firstDepth + 0.0002f;
    if (smallest < 0) first += smallest;

    progress.Begin(n);
    bool cancelled = false;
    TRecords out;
    for (int32_t k = 0; k < n; ++k) {
        progress.Step(k + 1);
        const float lower = k == 0 ? first : float(k) * thickness + smallest;
        // Neighbouring layers overlap by 0.01: a depth of 0 to 6 in three layers gives 0 to 2.01,
        // 2 to 4.01 and 4 to 6.01. In the last layer the margin keeps rounding from cutting off
        // the deepest points.
        const float upper = smallest + float(k + 1) * thickness + 0.01f;
        const TRecords layer = ClipPathToLayer(path, largest, lower, upper, cancelled, progress);
        out.clear();
        // Keeps half the ramp length above zero in AppendWithRampEntry, whose arithmetic depends
        // on it.
        if (rampLength <= 0.05f)
            out = layer;
        else
            AppendWithRampEntry(layer, out, rampLength, upper, lower);
        target.Write(out.data(), int32_t(out.size()));
    }
    // A failed close outranks a cancel. After a cancel, the records already written stay in the
    // target.
    if (!target.Close()) return TReliefPathError::CannotWrite;
    return cancelled ? TReliefPathError::Cancelled : TReliefPathError::None;
}

TReliefPathError MillOutlinePrepass(std::string_view reliefFile, std::string_view targetPath,
                                    std::string_view patternFile, std::string_view surfaceFile,
                                    int32_t layerPercent, float tolerance, float rampAngle,
                                    float zOffset, float stepPercent, float toolSizeA,
                                    float toolSizeB, char letter, char direction,
                                    bool depthFromZero, TProgress& progress, TPatternPen* pen,
                                    const TToolOffsetSurface* exact) {
    if (direction != 'A' || layerPercent < 10 || layerPercent > 998) return TReliefPathError::None;
    static constexpr char kOutlined[] = "BCHIKLMNOPRSTVWYbhv";
    // The zero letter is tested separately because strchr would find it at the string's
    // terminator. Letters not in the list empty patternFile, so no outline from an earlier run
    // remains in it.
    if (letter == 0 || !std::strchr(kOutlined, letter)) {
        return WriteRecords(patternFile, {}) ? TReliefPathError::None
                                             : TReliefPathError::CannotWrite;
    }
    TReliefHeader header;
    if (!ReadReliefFileHeader(reliefFile, header)) return TReliefPathError::NoRelief;
    TExtentsPair range;
    GetReliefExtents(header, range);
    // The outline is drawn in by 0.8 of a grid step on each side, 0.08 mm at a pitch of 0.1, which
    // keeps it within the relief's extents.
    const TArea area{range.Min.X + 0.8f * header.PitchX, range.Min.Y + 0.8f * header.PitchY,
                     range.Max.X - 0.8f * header.PitchX, range.Max.Y - 0.8f * header.PitchY};
    const float step = PercentOfSum(toolSizeA, toolSizeB, stepPercent);
    if (!WriteRecords(patternFile, BuildOutlinePrepassPattern(letter, direction, area, step)))
        return TReliefPathError::CannotWrite;
    float deepest = 0;
    // Reads the pattern just written and fills both surfaceFile and deepest, which the layer count
    // below needs.
    const TReliefPathError e =
        PutPatternOnRelief(patternFile, surfaceFile, reliefFile, header, zOffset, step, deepest,
                           tolerance, depthFromZero, progress, pen, exact);
    if (e != TReliefPathError::None) return e;
    SetLayerDepthRange(range, depthFromZero);
    const float perLayer = PercentOfSum(toolSizeA, toolSizeB, float(layerPercent));
    const double layers = perLayer > 0 ? double(deepest) / double(perLayer) : double(kMostLayers);
    // A depth of 7 at 2 per layer gives 3.5 and so 4 layers; an exact 6 also gives 4. The
    // comparison comes before the conversion, so a huge quotient never reaches the integer cast.
    const int32_t count = layers < double(kMostLayers) ? int32_t(layers) + 1 : kMostLayers;
    // With skipTop false the value passed as firstDepth has no effect, and the first layer starts
    // at the top.
    return MillPathInLayers(surfaceFile, targetPath, range, tolerance, false, rampAngle, count,
                            progress);
}

} // namespace vumo
