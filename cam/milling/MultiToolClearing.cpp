/*
 * Supplies the steps for clearing with a set of tools: it writes a tool file per slot, offsets
 * paths and brings them to depth for a slot's tool, cuts strokes into sharp corners and chooses
 * where closed paths begin. Paths travel between the steps as record files, in which a path is a
 * move followed by its lines. The stroke and start-point steps gather a whole path before writing
 * it, since they need the neighbours of a vertex and closed paths wrap around. Unusable slot data
 * is reported through PendingErrorCode, so callers have to look at it afterwards.
 */
#include "cam/milling/MultiToolClearing.h"

#include "cam/milling/RadiusCorrection.h"
#include "kernel/EngineFiles.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/offset/OffsetCommands.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

constexpr double kStrokeTurn = 0.6283185; // 36 degrees

bool IsPathPoint(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

} // namespace

// ---- Tool files ------------------------------------------------------------------------------

void WriteSlotToolFile(int16_t n, const TToolRecord& tool) {
    // Just the head of the tool block is written, without path records, to a file whose name is
    // made from n.
    TToolBlock block{};
    FillToolBlock(static_cast<uint16_t>(n), tool, block, PathKindMultiTool);
    TGuardedFile<TVectorRecord> f(kToolBlockHead);
    if (!f.Create(WLayerFileName(n).view())) return;
    f.Write(block.Rec, kToolBlockHead);
    f.Close();
}

void PrepareSlotToolFiles(const TStampToolSlot (&slots)[kToolSetSlots], int16_t chosen) {
    // The old files go first, so that a smaller set does not leave behind files of slots it no
    // longer uses.
    DeleteWLayerFiles();
    TToolRecord tool{};
    // Stops at the first empty slot, so used slots must be packed at the front: the indexes 4, 7,
    // -1, 9 write files 0 and 1, and the 9 is not reached.
    for (int16_t n = 0; n < kToolSetSlots && slots[n].Index >= 0; ++n) {
        GetTool(slots[n].Index, tool);
        WriteSlotToolFile(n, tool);
    }
    // The chosen slot's tool is written a second time under the number kClearingToolFile. A chosen
    // of -1, one out of range or an empty slot writes no such file.
    if (chosen >= 0 && chosen < kToolSetSlots && slots[chosen].Index >= 0) {
        GetTool(slots[chosen].Index, tool);
        WriteSlotToolFile(kClearingToolFile, tool);
    }
}

// ---- A tool's offset in depth ----------------------------------------------------------------

void WriteDepthOffset(std::string_view target, uint8_t side, const TStampToolSlot& slot,
                      float extra, float Dw) {
    const float d = slot.Width + extra;
    // extra widens both the tip and the full width, so it cancels out in rise but not in d: width
    // 5, tip 1 and extra 0.5 give d 5.5, rise 4 and a ratio of 1.375.
    const float rise = d - (slot.TipRadius + extra);
    // The depth ratio divides by the width the flank adds to the tip: without it there is no
    // depth to rise through.
    if (!(rise > 0.0001f)) {
        PendingErrorCode = Code(ErrorCode::NoToolAngle);
        return;
    }
    SetDrawModeColour(13, Display.ForegroundColor);
    // Works in two steps through the work file kVekAR2: the offset by d goes there first and is
    // then brought to depth in target. The error check in between keeps a failed offset from being
    // carried on.
    WriteOffsetPaths("", kVekAR2, side, Dw, d, 0, 0, -1, 1);
    if (PendingErrorCode > 0) return;
    OffsetPathsToDepth(kVekAR2, target, slot.Role == 'A', d / rise, slot.Depth, slot.Colour);
}

// box and result may be the same record, as the edges are read before result is assigned. A box
// from 10 to 20 with distance 5 and a work area from 0 to 22 gives 0 to 25.
void GrowBoxToWorkArea(const TExtentsPairH2R& box, TExtentsPairH2R& result, float distance) {
    // Both records are packed: their fields are taken by value.
    const TAreaRect wa = View.WorkArea;
    const float x0 = box.Min.X - distance, y0 = box.Min.Y - distance;
    const float x1 = box.Max.X + distance, y1 = box.Max.Y + distance;
    const float wx0 = wa.lowerLeft.X, wy0 = wa.lowerLeft.Y;
    const float wx1 = wa.upperRight.X, wy1 = wa.upperRight.Y;
    result = box;
    result.Min.X = std::min(x0, wx0);
    result.Min.Y = std::min(y0, wy0);
    result.Max.X = std::max(x1, wx1);
    result.Max.Y = std::max(y1, wy1);
}

// ---- Corner strokes --------------------------------------------------------------------------

namespace {

// The paths of one run of AddCornerStrokes, a path at a time.
class TCornerStrokes {
  public:
    TCornerStrokes(TGuardedFile<TVectorRecord>& out, bool sideFlag, const TStampToolSlot& slot)
        : out_(out), sideFlag_(sideFlag), depth_(slot.Depth), colour_(slot.Colour),
          shift_(std::tan(slot.FlankAngle * kPi / 180.0) * (sideFlag ? 1.0 : -1.0)) {}

    // A corner needs the point after it, so lines are held in path_ until the path is complete. A
    // move begins a new path; any other record, or a line with no move before it, ends the held
    // one and goes straight out. The caller has to finish with EndPath.
    void Take(TVectorRecord r) {
        if (r.Op == OpMove) {
            EndPath();
            path_.push_back(r);
            return;
        }
        if (r.Op == OpLine) {
            r.Op = OpLine3D;
            r.Z = depth_;
        }
        if (r.Op == OpLine3D && !path_.empty()) {
            path_.push_back(r);
            return;
        }
        EndPath();
        Put(r);
    }
    void EndPath() {
        if (path_.empty()) return;
        Put(path_[0]);
        const size_t n = path_.size();
        // The window's first point stands at the depth the path starts at, not at the move's.
        std::vector<TVectorRecord> p = path_;
        if (n > 1) p[0].Z = p[1].Z;
        // Four records are the least for a closed path: the move and the three lines of a
        // triangle.
        const bool closed = n > 3 && std::fabs(p[0].X - p[n - 1].X) <= 0.001f &&
                            std::fabs(p[0].Y - p[n - 1].Y) <= 0.001f;
        for (size_t i = 1; i < n; ++i) {
            Put(p[i]);
            // On a closed path the last point lies on p[0], so the point that follows it is p[1].
            if (i + 1 < n)
                Corner(p[i - 1], p[i], p[i + 1]);
            else if (closed)
                Corner(p[i - 1], p[i], p[1]);
        }
        path_.clear();
    }

  private:
    void Put(const TVectorRecord& r) {
        out_.Put(r);
        if (colour_ >= 0) VecDrawRecord(r, colour_);
    }
    // Adds a stroke from vertex c up to the surface and back to c, so the path goes on from where
    // it was. a and b are the points before and after.
    void Corner(const TVectorRecord& a, const TVectorRecord& c, const TVectorRecord& b) {
        const double ix = c.X - a.X, iy = c.Y - a.Y, ox = b.X - c.X, oy = b.Y - c.Y;
        const double li = std::hypot(ix, iy), lo = std::hypot(ox, oy);
        // A segment without length has no direction, and at almost no depth the flank has nothing
        // to rise through.
        if (li < 1e-9 || lo < 1e-9 || c.Z < 0.01f) return;
        // The difference of two directions can exceed half a turn: from 170 to -170 degrees it is
        // -340, which the loops bring back to 20.
        double turn = std::atan2(oy, ox) - std::atan2(iy, ix);
        while (turn > kPi) turn -= 2 * kPi;
        while (turn < -kPi) turn += 2 * kPi;
        // Left turns count without the side flag, right turns with it. The shift goes the opposite
        // way, to the outer side of the corner.
        if (sideFlag_) turn = -turn;
        if (turn <= kStrokeTurn) return;
        // Both segments moved sideways by the width of the flank at the depth of each end (to
        // the right of the path without the side flag, to the left with it): where the two
        // lines meet, the flank reaches the surface.
        const double nix = -iy / li, niy = ix / li, nox = -oy / lo, noy = ox / lo;
        const double a1x = a.X + nix * shift_ * a.Z, a1y = a.Y + niy * shift_ * a.Z;
        const double a2x = c.X + nix * shift_ * c.Z, a2y = c.Y + niy * shift_ * c.Z;
        const double b1x = c.X + nox * shift_ * c.Z, b1y = c.Y + noy * shift_ * c.Z;
        const double b2x = b.X + nox * shift_ * b.Z, b2y = b.Y + noy * shift_ * b.Z;
        const double dax = a2x - a1x, day = a2y - a1y, dbx = b2x - b1x, dby = b2y - b1y;
        // For a corner from (0, 0) over (10, 0) to (10, 10) at depth 2, 45 degrees and no side
        // flag, the lines move to y = -2 and x = 12. det is 100 and t is 1.2, so the stroke ends
        // at (12, -2). A det near zero means parallel lines that do not meet, and no stroke is
        // written.
        const double det = dax * dby - day * dbx;
        if (std::fabs(det) < 1e-12) return;
        const double t = ((b1x - a1x) * dby - (b1y - a1y) * dbx) / det;
        Put(MakeRecord(OpLine3D, static_cast<float>(a1x + t * dax),
                       static_cast<float>(a1y + t * day), 0));
        Put(MakeRecord(OpLine3D, c.X, c.Y, c.Z));
    }

    TGuardedFile<TVectorRecord>& out_;
    const bool sideFlag_;
    const float depth_;
    const int16_t colour_;
    const double shift_; // sideways per unit of depth, signed by the side
    std::vector<TVectorRecord> path_;
};

} // namespace

void AddCornerStrokes(std::string_view source, std::string_view target, bool sideFlag,
                      const TStampToolSlot& slot) {
    // Refused before target is opened, so an incomplete slot leaves it as it was.
    if (slot.Depth < 0.01f || slot.FlankAngle < 1.0f || slot.Width < 0.01f) {
        PendingErrorCode = Code(ErrorCode::StampToolIncomplete);
        return;
    }
    TGuardedFile<TVectorRecord> out(5000);
    if (!out.Append(target)) return;
    TBlockReader<CheckedIo, TVectorRecord> in(5000);
    if (!in.Open(source)) return;
    TCornerStrokes strokes(out, sideFlag, slot);
    TVectorRecord r;
    while (in.Next(r)) strokes.Take(r);
    // The last path is still held in memory and must be written before out is closed.
    strokes.EndPath();
    in.Close();
    out.Close();
    VecFlushFill();
}

// ---- Start points ----------------------------------------------------------------------------

namespace {

// The index of the vertex the path should start at (1 .. n - 2; 0 keeps its start).
size_t SharpestCorner(const std::vector<TVectorRecord>& p, bool turnFlag) {
    const size_t n = p.size();
    // Starts above 4, the greatest value a vertex can get, so the first usable vertex is taken.
    // Later ones must be strictly smaller, so the earliest wins a tie and a square keeps vertex 0.
    double best = 5;
    size_t at = 0;
    for (size_t k = 0; k + 1 < n; ++k) {
        // On a closed path p[n - 1] repeats p[0], so the vertex before the first one is p[n - 2].
        const TVectorRecord& pred = k == 0 ? p[n - 2] : p[k - 1];
        const double ix = p[k].X - pred.X, iy = p[k].Y - pred.Y;
        const double ox = p[k + 1].X - p[k].X, oy = p[k + 1].Y - p[k].Y;
        const double li = std::hypot(ix, iy), lo = std::hypot(ox, oy);
        if (li < 1e-9 || lo < 1e-9) continue;
        const double cross = ix * oy - iy * ox;
        const bool left = cross > 0;
        const double sx = ix / li + ox / lo, sy = iy / li + oy / lo;
        // The squared length of the sum of both unit directions falls as the turn sharpens: 4
        // straight on, 2 at 90 degrees, near 0 when the path doubles back. Turns to the side not
        // asked for get 4, as if they were straight.
        const double value = left == turnFlag ? sx * sx + sy * sy : 4.0;
        if (value < best) best = value, at = k;
    }
    return at;
}

// The path rewritten to start at vertex k: a move there, the records to the end, then the
// records from the second one up to vertex k again.
void AppendFrom(const std::vector<TVectorRecord>& p, size_t k, std::vector<TVectorRecord>& out) {
    // With k 2 and points 0 to 4 the output is a move to 2, then 3, 4, 1 and 2. Point 0 is left
    // out because point 4 lies on it, so the number of records stays the same.
    TVectorRecord start = p[k];
    start.Op = OpMove;
    out.push_back(start);
    for (size_t i = k + 1; i < p.size(); ++i) out.push_back(p[i]);
    for (size_t i = 1; i <= k; ++i) out.push_back(p[i]);
}

} // namespace

// Loads the whole file, rebuilds it in out and writes it back under the same name. Open paths and
// records outside a path pass through unchanged and in order.
void SetPathStartPoints(std::string_view file, bool turnFlag, int16_t mode, int16_t colour) {
    if (mode != StartAtSharpestCorner && mode != StartInLongestSegment) return;
    std::vector<TVectorRecord> recs;
    if (!LoadWholeFile<CheckedIo>(file, recs) || recs.empty()) return;
    std::vector<TVectorRecord> out;
    // The segment mode adds one record per closed path, and such a path has at least 4, so a
    // quarter more is enough to avoid growing the vector.
    out.reserve(recs.size() + recs.size() / 4 + 1);
    for (size_t i = 0; i < recs.size();) {
        size_t j = i + 1;
        if (recs[i].Op == OpMove)
            while (j < recs.size() && IsPathPoint(recs[j].Op)) ++j;
        std::vector<TVectorRecord> p(recs.begin() + static_cast<std::ptrdiff_t>(i),
                                     recs.begin() + static_cast<std::ptrdiff_t>(j));
        const size_t n = p.size();
        const bool closed = recs[i].Op == OpMove && n > 3 &&
                            std::fabs(p[0].X - p[n - 1].X) <= 0.001f &&
                            std::fabs(p[0].Y - p[n - 1].Y) <= 0.001f;
        if (!closed) {
            out.insert(out.end(), p.begin(), p.end());
        } else if (mode == StartAtSharpestCorner) {
            AppendFrom(p, SharpestCorner(p, turnFlag), out);
        } else {
            size_t longest = 0;
            double len = -1;
            for (size_t k = 0; k + 1 < n; ++k) {
                const double l = std::hypot(p[k + 1].X - p[k].X, p[k + 1].Y - p[k].Y);
                if (l > len) len = l, longest = k;
            }
            // Copied from the segment's end, so the new point is a line of the same kind, with X
            // and Y set to the middle. Inserted before that end, it splits the segment in two and
            // becomes the start.
            TVectorRecord mid = p[longest + 1];
            mid.X = static_cast<float>((static_cast<double>(p[longest].X) + p[longest + 1].X) / 2);
            mid.Y = static_cast<float>((static_cast<double>(p[longest].Y) + p[longest + 1].Y) / 2);
            p.insert(p.begin() + static_cast<std::ptrdiff_t>(longest + 1), mid);
            AppendFrom(p, longest + 1, out);
        }
        i = j;
    }
    // Creating the file has to wait until here, since its records were the input.
    TGuardedFile<TVectorRecord> f(5000);
    if (!f.Create(file)) return;
    f.Write(out.data(), static_cast<int32_t>(out.size()));
    f.Close();
    if (colour >= 0) {
        for (const TVectorRecord& r : out) VecDrawRecord(r, colour);
        VecFlushFill();
    }
}

} // namespace vumo
