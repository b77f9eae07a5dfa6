/*
 * Turns an open profile into the offset paths around the region below it, tells whether a profile
 * climbs, and flattens the parked clipboard into the selection file. BuildProfileOutline measures
 * the profile, closes it into one contour with a frame, and passes that contour through the work
 * files kVekAR10 and kVekAR3 to the offset and clipping steps. PendingErrorCode decides whether
 * the offset paths are written.
 */
#include "construct/ProfileOutline.h"

#include "construct/EditCommon.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/ClippedCopy.h"
#include "kernel/paths/PathDirection.h"
#include "platform/FileUtils.h"
#include "platform/HGRAF.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>

namespace vumo {

namespace {

struct TProfileScan {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    TVectorRecord first{}, right{};
    bool rises = false, any = false;
};

// A move is measured only together with the line after it, so a stray move does not stretch the
// bounds. Of several points sharing the greatest X, the first one stays in right.
TProfileScan ScanProfile(const TPath& r) {
    TProfileScan s;
    auto take = [&](const TVectorRecord& p) {
        if (!s.any) s.first = p, s.right = p;
        s.any = true;
        const float x = p.X, y = p.Y;
        s.minX = std::min(s.minX, x), s.minY = std::min(s.minY, y);
        s.maxX = std::max(s.maxX, x), s.maxY = std::max(s.maxY, y);
        if (x > s.right.X) s.right = p;
    };
    for (size_t k = 0; k < r.size(); ++k) {
        if (!IsLineOp(r[k].Op)) continue;
        if (k > 0 && r[k - 1].Op == OpMove) take(r[k - 1]);
        take(r[k]);
    }
    for (const TVectorRecord& p : r)
        if (IsNodeOp(p.Op) && p.Y > s.first.Y) s.rises = true;
    return s;
}

} // namespace

void BuildProfileOutline(std::string_view source, std::string_view target, bool widenLeft,
                         float x) {
    if (x <= 0) {
        CopyVectorFileEx(source, target, CopyCreate, 0);
        return;
    }
    TPath r;
    LoadRecords(source, r);
    const TProfileScan s = ScanProfile(r);
    // For a profile from 0, 0 to 10, 5 and x = 2 the contour starts at -2, -2, goes up to -2, 0,
    // follows the profile, then passes 12, 5 and 12, -2 back to -2, -2.
    TPath outline{{OpMove, s.minX - x, s.minY - x, 0}, {OpLine, s.first.X - x, s.first.Y, 0}};
    for (size_t k = 0; k < r.size(); ++k) {
        TVectorRecord p = r[k];
        // A move here would split the frame from the profile; as a line it keeps the contour in
        // one piece.
        if (k == 0 && p.Op == OpMove) p.Op = OpLine;
        outline.push_back(p);
    }
    outline.push_back({OpLine, s.right.X + x, s.right.Y, 0});
    outline.push_back({OpLine, s.maxX + x, s.minY - x, 0});
    outline.push_back({OpLine, s.minX - x, s.minY - x, 0});
    const Str255 closed = WorkFile(kVekAR10), offset = WorkFile(kVekAR3);
    SaveRecords(closed.view(), outline, false);
    PendingErrorCode = Code(ErrorCode::WorkingUndrawn);
    const TAreaRect& a = View.WorkArea;
    const TExtentsPairH2R area{{OpExtentsMin, a.lowerLeft.X, a.lowerLeft.Y},
                               {OpExtentsMax, a.upperRight.X, a.upperRight.Y}};
    const float w = OffsetWorkDistance(area, x);
    OffsetContours(closed.view(), 0, w, 0.34906584f, kOffsetNoSharpCorners);
    // Emptied first, so that after a failed offset the clipping reads no paths of an earlier run.
    CreateEmptyFile(offset.view());
    if (PendingErrorCode < 1) WriteOffsetPaths("", offset.view(), 0, w, x, 0, 1, -1, 1);
    // The window starts at s.minY + x, which cuts away the offset along the frame's bottom; the
    // left edge gives way by the margin only for a profile that rises.
    const float left = widenLeft && s.rises ? s.minX - x : s.minX;
    CopyVectorFileClipped(offset.view(), target, false, {left, s.minY + x, s.maxX + x, s.maxY + x},
                          0, 0);
}

bool ProfileRisesAboveStart(std::string_view file) {
    TPath r;
    LoadRecords(file, r);
    bool haveStart = false;
    float threshold = 0;
    // The first move or line only sets the threshold and is not tested itself. From a start at Y
    // 1, a line point at 1.001 does not count and one at 1.003 does.
    for (const TVectorRecord& p : r) {
        if (!haveStart && (p.Op == OpMove || p.Op == OpLine)) {
            threshold = p.Y + 0.002f;
            haveStart = true;
            continue;
        }
        if (haveStart && IsLineOp(p.Op) && p.Y > threshold) return true;
    }
    return false;
}

void ClipboardToSelection2D() {
    TPath in, out;
    LoadRecords(ParkingFileName().view(), in);
    for (const TVectorRecord& r : in) {
        if (r.Op == OpMove)
            out.push_back(r);
        else if (IsLineOp(r.Op))
            out.push_back({OpLine, r.X, r.Y, 0});
    }
    SaveRecords(SelectionFileName().view(), out, false);
}

} // namespace vumo
