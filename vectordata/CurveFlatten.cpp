/*
 * Turns a vector file's curves into line records in one pass and draws the result while it is
 * written. FlattenCurves reads the source in blocks and hands each record to FlattenRun::Take,
 * which either passes it on, stores it as part of a curve or writes the lines for it. The run's
 * state carries over from record to record and across blocks, so the records must arrive in file
 * order. Output collects in a block that is written when full and once more at the end.
 */
#include "vectordata/CurveFlatten.h"

#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils_io.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vumo {

// ---- FlattenCurves
// --------------------------------------------------------------------------------

namespace {

// Stands for "no point yet": its far-off coordinates and empty op keep the repeat and join tests
// from matching a real point.
constexpr TVectorRecord kNoPoint{OpEmpty, -99999.0f, -99999.0f, 0.0f};
constexpr double kTolerance = 0.001;

// The pen is where the next curve begins and follows a move at once; last is the point most
// recently written, against which repeats are tested. The two differ while a move is still
// pending.
struct FlattenRun {
    uint16_t out = 0;
    int16_t colour = 0;
    uint8_t flags = 0;
    bool failed = false;
    std::vector<TVectorRecord> block;
    TVectorRecord pen = kNoPoint;
    TVectorRecord last = kNoPoint;
    // A move is held back here until something is drawn from it. A move followed directly by
    // another move, or by the end of the file, is therefore never written.
    TVectorRecord pending = kNoPoint;
    bool isPending = true;
    TVectorRecord pathStart = kNoPoint;
    TVectorRecord bez1{}, bez2{};
    float ellipseX = 0.0f, ellipseY = 0.0f;
    bool smoothActive = false;
    float smoothZ = 0.0f;
    TSmoothSplineState smooth;
    TCurveAccumulator acc;
    TVectorRecord points[kCurveResultMax];

    void Put(const TVectorRecord& r) {
        block.push_back(r);
        if (block.size() >= kTransferBlock) FlushBlock();
    }
    // After a failed write the block is emptied without being written, so the run can finish
    // normally and report the error once.
    void FlushBlock() {
        if (block.empty() || failed) {
            block.clear();
            return;
        }
        uint16_t put = 0;
        WriteDataRecordsFrom(out, block.data(), static_cast<uint16_t>(block.size()), put);
        if (put < block.size()) {
            ShowErrorByNumber(8);
            failed = true;
        }
        block.clear();
    }
    // A point is written unless it repeats the last written one (same op and Z, within the
    // tolerance); either way it becomes the pen.
    void WritePoint(const TVectorRecord& r) {
        if (r.Op == last.Op && r.Z == last.Z && DistanceXY(r, last) <= kTolerance) {
            pen = r;
            return;
        }
        Put(r);
        VecDrawRecord(r, colour);
        last = r;
        pen = r;
    }
    // The z is that of the coming point. If a line ended at (5,5) with Z 0 and the next path moves
    // to (5,5) and draws at Z 0, the move is dropped and both become one path; at another Z it is
    // written.
    void FlushPending(float z) {
        if (!isPending) return;
        isPending = false;
        if (pending.Op == OpEmpty) return; // the start value of the run is never written
        if (SamePointXY(pending, last) && last.Z == z) return; // the path continues the last one
        WritePoint(pending);
    }
    uint8_t CurveOp() const { return (flags & FlattenLine3D) ? OpLine3D : OpLine; }

    // The arc starts at the pen, so a pending move must be flushed first.
    void WriteArc(float radiusX, float radiusY, float start, float sweep) {
        int16_t n = 0;
        ArcToLines(points, n, pen.X, pen.Y, pen.Z, radiusX, radiusY, start, sweep);
        TVectorRecord lastArc{};
        for (int i = 0; i < n; ++i) {
            TVectorRecord p = points[i];
            p.Op = CurveOp();
            WritePoint(p);
            lastArc = p;
        }
        if (n == 0) return;
        // With a path start at (0,0) and an arc ending at (0.01,0), an extra line to exactly (0,0)
        // is added. An arc that already ends there needs none.
        if ((flags & FlattenCloseArcs) && DistanceXY(lastArc, pathStart) < 0.02f &&
            !(lastArc.X == pathStart.X && lastArc.Y == pathStart.Y)) {
            // Written even when it lies within the repeat tolerance: the path closes exactly.
            const uint8_t op = CurveOp();
            const TVectorRecord close{op, pathStart.X, pathStart.Y,
                                      op == OpLine3D ? lastArc.Z : pathStart.Z};
            Put(close);
            VecDrawRecord(close, colour);
            last = pen = close;
        } else {
            // The loop has already handled this point, so it counts as a repeat here and nothing
            // is written twice; the pen ends on it.
            WritePoint(lastArc);
        }
    }
    void WriteCurvePoints(const TVectorRecord* pts, int n, float z) {
        for (int i = 0; i < n; ++i) WritePoint(TVectorRecord{CurveOp(), pts[i].X, pts[i].Y, z});
    }

    // An op 17 opens a run and the next op 17 closes it; the op 18 records between them feed a
    // sliding window of points. The whole run keeps the Z the pen had at its start.
    void Smooth(const TVectorRecord& r) {
        if (r.Op == OpSmooth && !smoothActive) {
            FlushPending(pending.Z);
            smoothActive = true;
            smoothZ = pen.Z;
            smooth = TSmoothSplineState{};
            smooth.SegmentsPerSpan = std::max<int16_t>(Geo.CurveQuality, 1);
            const TVectorRecord w1{OpLine, pen.X, pen.Y, pen.Z};
            // The spline needs a point before the first one, so the opening record is mirrored
            // through the pen: pen (10,0) and record (13,4) give (7,-4).
            const TVectorRecord w0{OpLine, 2 * pen.X - r.X, 2 * pen.Y - r.Y, pen.Z};
            SmoothSplinePush(smooth, w0);
            SmoothSplinePush(smooth, w1);
            return;
        }
        if (!smoothActive) return; // an op 18 outside a run has no window to join
        const TVectorRecord p{OpLine, r.X, r.Y, smoothZ};
        int16_t n = 0;
        if (r.Op == OpSmoothPoint) {
            SmoothSplinePush(smooth, p);
            // With three points in the window there is nothing to draw yet, so n stays 0. The
            // fourth starts the curve and later ones advance it.
            if (smooth.Count == 4)
                StepSmoothSpline(smooth, points, n, SmoothStart, smoothZ, false);
            else if (smooth.Count == 5)
                StepSmoothSpline(smooth, points, n, SmoothAdvance, smoothZ, false);
            WriteCurvePoints(points, n, smoothZ);
            return;
        }
        // The closing op 17: the final spans, or straight lines when the run never filled a window.
        smoothActive = false;
        if (smooth.Count >= 4) {
            SmoothSplinePush(smooth, p);
            StepSmoothSpline(smooth, points, n, SmoothAdvance, smoothZ, true);
            WriteCurvePoints(points, n, smoothZ);
            // The next curve has to start where the spline ended, which is taken from the window
            // rather than from the last written point.
            pen = TVectorRecord{CurveOp(), smooth.W[3].X, smooth.W[3].Y, smoothZ};
        } else {
            // The first two window entries are the mirrored point and the pen, so the lines begin
            // with the third; a count of 3 gives one line.
            WriteCurvePoints(smooth.W + 2, smooth.Count - 2, smoothZ);
        }
    }

    void Take(const TVectorRecord& r) {
        switch (r.Op) {
        case OpExtentsMin:
        case OpExtentsMax:
        case OpToolHeader:
        case OpToolNumber:
        case OpToolEnd:
        case OpCarried22:
        case OpTool1:
        case OpTool2:
        case OpToolName1:
        case OpToolName2:
        case OpTool5:
        case OpTool6:
        case OpTool7:
        case OpTool8:
            // Tool and extents records go through unchanged and leave the pen and the repeat test
            // alone.
            Put(r);
            break;
        case OpLine:
        case OpLine3D:
            FlushPending(r.Z);
            WritePoint(r);
            break;
        case OpMove:
            pending = r;
            isPending = true;
            pen = r;
            if (flags & FlattenCloseArcs) pathStart = r;
            break;
        case OpArc:
            // An arc record carries its radius, start and sweep in X, Y and Z, so its Z is no
            // height and the move's own Z is used for the join test.
            FlushPending(pending.Z);
            WriteArc(r.X, r.X, r.Y, r.Z);
            break;
        case OpBezier1:
            // The two control points wait here until the end record supplies the last point.
            bez1 = r;
            break;
        case OpBezier2:
            bez2 = r;
            break;
        case OpBezierEnd: {
            FlushPending(r.Z);
            int16_t n = 0;
            CubicBezierToLines(pen, bez1, bez2, r, std::max<int>(Geo.CurveQuality, 1), points, n);
            WriteCurvePoints(points, n, 0.0f);
            break;
        }
        case OpSmooth:
        case OpSmoothPoint:
            Smooth(r);
            break;
        case OpEllipse:
            // The radii stay in force for the elliptic arcs that follow, until another ellipse
            // record replaces them. Without positive radii an elliptic arc is dropped.
            ellipseX = r.X;
            ellipseY = r.Y;
            break;
        case OpEllipticArc:
            if (ellipseX > 0.0f && ellipseY > 0.0f) {
                FlushPending(pending.Z);
                WriteArc(ellipseX, ellipseY, r.X, r.Y);
            }
            break;
        case OpSplinePoint:
            AddSplineControlPoint(acc, r);
            break;
        case OpSplineEnd: {
            FlushPending(r.Z);
            // Taken before EndSplineSegment, which is handed the pen along with the accumulated
            // control points.
            const float z = (flags & FlattenLine3D) ? pen.Z : 0.0f;
            EndSplineSegment(acc, pen, r);
            WriteCurvePoints(acc.Result, acc.ResultCount, z);
            break;
        }
        case OpPoint:
            WritePoint(r);
            break;
        case OpLayer: {
            // Forgetting the last point makes the first path after the marker write its move, even
            // if it starts where the previous layer's last path ended.
            last = kNoPoint;
            TVectorRecord m = r;
            m.X = static_cast<float>(LayerOfMarker(r.X));
            Put(m);
            break;
        }
        default:
            break; // unknown kinds are dropped
        }
    }
};

} // namespace

void FlattenCurves(std::string_view source, std::string_view destination, int16_t colour,
                   uint8_t flags) {
    // Creating the destination would empty a source that is the same file.
    if (fileio::SameExistingFile(source, destination)) return;
    uint16_t in = 0;
    OpenDataFile(source, FileTypeVector, in, 0);
    // Allocated on the heap because the run contains the whole array of curve points.
    auto run = std::make_unique<FlattenRun>();
    run->colour = colour;
    run->flags = flags;
    OpenDataFile(destination, FileTypeVector + 1, run->out, 2);
    // Without a destination there is nothing to do but release the source. The opposite case goes
    // on: if the source does not open, the destination is left without records.
    if (run->out == 0) {
        if (in != 0) CloseDataFile(in);
        return;
    }
    run->block.reserve(kTransferCapacity);
    SetDrawModeColour(13, colour);
    if (in != 0) {
        AllocRecordBuffer(FileTypeVector, true);
        std::vector<TVectorRecord> buf(kTransferCapacity);
        uint16_t got = 0;
        // A full block means that more may follow, a shorter one is the last. Esc is asked for
        // between full blocks.
        do {
            ReadDataRecordsTo(in, buf.data(), kTransferBlock, got);
            for (int i = 0; i < got && !run->failed; ++i) run->Take(buf[i]);
            if (got == kTransferBlock && VecCheckEscCancel()) {
                PendingErrorCode = Code(ErrorCode::Cancelled);
                break;
            }
        } while (got == kTransferBlock && !run->failed);
        AllocRecordBuffer(FileTypeVector, false);
        CloseDataFile(in);
    }
    // Writes the remainder, also after Esc, so a cancelled run leaves the part converted so far;
    // PendingErrorCode tells the caller that it is incomplete.
    run->FlushBlock();
    CloseDataFile(run->out);
    VecFlushFill();
}

} // namespace vumo
