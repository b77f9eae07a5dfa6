/*
 * Cuts paths at their crossings with a set of contours and keeps the pieces that pass an even-odd
 * test, on records in memory and on vector files. The splitting and filtering are the kernel's;
 * the wrappers here add the progress bar, the cancel key and the drawing. ClipPathsByContourFile
 * chains load, split, filter and append for one set against another, and BooleanContourFiles runs
 * it once per set that has a mode and joins the pieces when both have one. Work files carry
 * results between steps and are overwritten without notice, so callers must know which ones are in
 * use.
 */
#include "construct/ContourMerge.h"

#include "kernel/features/FeaturePaths.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/paths/ContourClosing.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/ModuleState.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

int32_t MergeContourLimit = kMergeContourLimit;
VUMO_STATE_RESET(MergeContourLimit, Program, [] { MergeContourLimit = kMergeContourLimit; });

// ---- The screen's side of splitting and filtering ---------------------------------------------

namespace {

// The progress bar while a split is shown; Esc cancels whether it is shown or not.
class TMergeProgress final : public TProgress {
  public:
    explicit TMergeProgress(bool show) : show_(show) {}
    // Clearing the bar in the destructor covers a finished and a cancelled split alike.
    ~TMergeProgress() override {
        if (show_) ClearProgressBar();
    }
    void Begin(int32_t steps) override {
        if (show_) BeginProgress(steps);
    }
    void Step(int32_t done) override {
        if (show_) StepProgress(done);
    }
    bool Cancelled() override { return EscapeAbortQ(); }

  private:
    bool show_;
};

} // namespace

bool SplitRecordsAtContours(const TContourIndex& index, const TPath& source, bool show,
                            TPath& out) {
    TMergeProgress progress(show);
    TCrossingShown shown = nullptr;
    if (show) shown = [](float x, float y) { DrawWorldBox(1, x, y); };
    // The progress object as third argument selects the kernel's overload; this function takes a
    // bool there.
    return SplitRecordsAtContours(index, source, progress, out, shown);
}

TPath FilterRecordsByContours(const TContourIndex& index, const TPath& source, int16_t keptColour,
                              int16_t droppedColour) {
    TSegmentShown shown = nullptr;
    if (keptColour >= 0)
        shown = [&](const TVectorRecord& a, const TVectorRecord& b, bool kept) {
            // The segment's start is rebuilt as a move because record a may itself be a line,
            // which would not begin a new path at that point.
            DrawRecordsInColour({{OpMove, a.X, a.Y, a.Z}, b}, kept ? keptColour : droppedColour);
        };
    return FilterRecordsByContours(index, source, shown);
}

bool SplitPathsAtContours(const TPath& contours, std::string_view source, bool show,
                          std::string_view target) {
    TPath in, out;
    LoadRecords(source, in);
    const TContourIndex index(contours);
    const bool done = SplitRecordsAtContours(index, in, show, out);
    // The target is replaced even after a cancel and then holds the pieces made so far, so the
    // returned flag has to be checked.
    SaveRecords(target, out, false);
    return done;
}

void FilterPathsByContours(std::string_view source, std::string_view target, const TPath& contours,
                           int16_t keptColour, int16_t droppedColour) {
    TPath in;
    LoadRecords(source, in);
    const TContourIndex index(contours);
    SaveRecords(target, FilterRecordsByContours(index, in, keptColour, droppedColour), true);
}

// Tests each point by itself and keeps the order and content of the records that pass.
TPath KeepPointsInsideContours(const TPath& points, const TPath& contours) {
    const TContourIndex index(contours);
    TPath out;
    for (const TVectorRecord& p : points)
        if (InsideContours(index, p.X, p.Y, true)) out.push_back(p);
    return out;
}

bool ClipPathsByContourFile(std::string_view pathFile, std::string_view contourFile,
                            std::string_view result, uint8_t mode, const TExtentsPairH2R& box,
                            bool draw) {
    // The frame added in mode 2 counts towards the limit. A set of 1,999,996 records passes in
    // mode 1 at a limit of 2,000,000, but in mode 2 it makes 2,000,001 and is refused.
    const int64_t n = VectorFileRecordCount(contourFile) + (mode == 2 ? 5 : 0);
    if (n > MergeContourLimit) {
        ShowInfo(GetText(1097, -80));
        return false;
    }
    TPath contours;
    if (mode == 2) {
        const float x0 = box.Min.X, y0 = box.Min.Y, x1 = box.Max.X, y1 = box.Max.Y;
        // The frame turns the even-odd test round. A point in the box but outside the contours now
        // lies within one outline, which is odd, and is kept; a point inside a contour lies within
        // two and is dropped. The filter below therefore serves both modes unchanged.
        contours = {{OpMove, x0, y0, 0},
                    {OpLine, x1, y0, 0},
                    {OpLine, x1, y1, 0},
                    {OpLine, x0, y1, 0},
                    {OpLine, x0, y0, 0}};
    }
    TPath set;
    LoadRecords(contourFile, set);
    contours.insert(contours.end(), set.begin(), set.end());
    TPath paths, pieces;
    LoadRecords(pathFile, paths);
    const TContourIndex index(contours);
    const bool done = SplitRecordsAtContours(index, paths, draw, pieces);
    // The pieces go to kVekAR2 even when the split was cancelled, whereas result is not touched
    // until the filter has run.
    SaveRecords(WorkFile(kVekAR2).view(), pieces, false);
    if (!done) return false;
    const TPath kept = FilterRecordsByContours(index, pieces, draw ? CurrentLayerColour() : -1,
                                               Display.ForegroundColor);
    return SaveRecords(result, kept, true);
}

bool BooleanContourFiles(std::string_view a, std::string_view b, std::string_view result,
                         uint8_t modeA, uint8_t modeB, bool draw) {
    // With nothing to keep from either set this returns before result is created, so an older file
    // of that name stays as it is.
    if (modeA == 0 && modeB == 0) return true;
    // The clips append to result, so it has to start empty.
    CreateEmptyFile(result);
    TExtentsPairH2R boxA{}, boxB{}, box{};
    GetFileExtents2D(a, true, boxA);
    GetFileExtents2D(b, true, boxB);
    UnionBoxes2D(boxA, boxB, box);
    // The margin keeps the mode 2 frame off the outermost contour edges, where the two would
    // otherwise coincide.
    box.Min.X -= 0.01f, box.Min.Y -= 0.01f, box.Max.X += 0.01f, box.Max.Y += 0.01f;
    if ((modeA == 1 || modeA == 2) && !ClipPathsByContourFile(a, b, result, modeA, box, draw))
        return false;
    if ((modeB == 1 || modeB == 2) && !ClipPathsByContourFile(b, a, result, modeB, box, draw))
        return false;
    if (modeA != 0 && modeB != 0) {
        // The chained paths are taken from kVekAR3, which is also the file of set A in command 84.
        // Both clips have read it by then, and a failed clip returns before this step, so set A is
        // still whole when the command gives it back.
        CloseContoursStepwise(result, false, draw, 0.01, 40.0);
        CopyVectorFileEx(WorkFile(kVekAR3).view(), result, CopyCreate, 0);
    }
    return true;
}

void AppendClippedSpiral(std::string_view contourFile, std::string_view target, int16_t colour,
                         float pitch) {
    const TAreaRect& a = View.WorkArea;
    const float cx = (a.lowerLeft.X + a.upperRight.X) / 2,
                cy = (a.lowerLeft.Y + a.upperRight.Y) / 2;
    // Half of the longer side: 150 for a work area of 300 by 200.
    const float r = std::max(a.upperRight.X - a.lowerLeft.X, a.upperRight.Y - a.lowerLeft.Y) / 2;
    std::vector<TVectorRecord> spiral;
    // The step of -3.14159265 / 180 is one degree in radians, taken in the negative direction.
    AppendSpiral(spiral, 'J', cx, cy, 0, r, 0, -3.14159265f / 180, pitch, 0, 0, 0);
    const Str255 spiralFile = WorkFile(kVekAR8), bounds = WorkFile(kVekAR9),
                 kept = WorkFile(kVekAR11);
    SaveRecords(spiralFile.view(), spiral, false);
    // The contours are copied because the frame is added to them next, and the caller's file must
    // not change.
    CopyVectorFileEx(contourFile, bounds.view(), CopyCreate, 0);
    Str255 frame;
    GetFrameFileName(frame);
    const TExtentsPairH2R box{{OpExtentsMin, a.lowerLeft.X, a.lowerLeft.Y},
                              {OpExtentsMax, a.upperRight.X, a.upperRight.Y}};
    // The work-area boundary becomes one more contour. Points inside it and outside the other
    // contours then count as inside, so the clip below runs in mode 1 and needs no box.
    AppendBoundary(bounds.view(), kept.view(), frame.view(), colour, 1, box);
    JoinOrSplitPathsAtMarks(bounds, 0);
    // The spiral's pieces inside the frame and outside the contours (even-odd) are kept.
    if (BooleanContourFiles(spiralFile.view(), bounds.view(), kept.view(), 1, 0, true))
        CopyVectorFileEx(kept.view(), target, CopyDraw, colour);
}

} // namespace vumo
