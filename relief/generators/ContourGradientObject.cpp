// The contour gradient as a relief object: its edit entry on the common generator frame (profile,
// corners, side, base height), the preparation of its contours, its recompute entry, and the
// kernel run on the contours of "VekAR1.TMP" with the offset engine's work files.
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/ContourGradient.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"
#include "vectordata/Selection.h"

#include <vector>

namespace vumo {

namespace {

constexpr int16_t kContourGradientCode = -975;
// The catalogue's 2264 is about fonts: the title has a text of its own.
constexpr int16_t kContourGradientTitle = 4254;
constexpr int16_t kReducedColour = 12;

// The lower left corner comes first and the upper right second, each with its own op code. The
// contour run passes this pair on as the box from which the offset engine takes its working
// distance.
TExtentsPairH2R WorkAreaExtents() {
    const TAreaRect& a = View.WorkArea;
    return {{OpExtentsMin, a.lowerLeft.X, a.lowerLeft.Y},
            {OpExtentsMax, a.upperRight.X, a.upperRight.Y}};
}

// The object's contours as separate paths, prepared for the side mode. Preparing is the same
// whatever the paths' orientation before, so the side that the parameter line holds is the one
// offset, also after a re-edit changed it.
void PrepareContourGradientSelection(uint8_t sideMode) {
    // This has to come first: the preparation below reads its paths from the same file and orients
    // each one as a whole.
    JoinOrSplitPathsAtMarks(WorkFile(kVekAR1), 0);
    PrepareContourGradientPaths(sideMode);
}

} // namespace

// VekAR1 is both source and result: its paths are reduced into VekAR9, then oriented and written
// back. VekAR2 and VekAR9 serve as work files here, so nothing that must survive may be kept in
// them.
void PrepareContourGradientPaths(uint8_t sideMode) {
    const Str255 selection = WorkFile(kVekAR1), reduced = WorkFile(kVekAR9);
    ReducePathPoints(selection.view(), reduced.view(), WorkFile(kVekAR2).view(), kReducedColour,
                     0.0001f, -1.0f, 1.0f, 0.01f);
    // The orienting step appends, so the selection file is emptied first; otherwise the unreduced
    // paths would stay in it beside the oriented ones. It may be emptied only now, because the
    // reduction above reads it.
    CreateEmptyFile(selection.view());
    TNoProgress none;
    OrientPathsAppend(reduced.view(), selection.view(), 0, false, true, none);
    // The kernel offsets to the right of each path. A counter-clockwise square runs along its
    // bottom edge towards +X, with its right side outside, so the offsets go outwards. Reversed,
    // that edge runs towards -X and the offsets go inwards, which is what side mode 0 selects.
    // Holes turn along with it, so the offsets stay in the material between hole and outer
    // contour.
    if (sideMode == 0) ReversePaths(selection.view(), -1);
}

TGeneratorEnd RasterizeContourGradient(std::string_view profile, uint8_t sharpCorners,
                                       uint8_t /*sideMode*/, uint8_t /*flag*/, float baseHeight,
                                       TReliefLogic logic, TProgress& progress) {
    TGeneratorEnd none;
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return none;
    TContourGradientSettings s;
    LoadProfileCurve(profile, s.Curve);
    // Only the value 1 means sharp; every other value gives rounded corners.
    s.SharpCorners = sharpCorners == 1;
    s.BaseHeight = baseHeight;
    s.Area = WorkAreaExtents();
    std::vector<TVectorRecord> contours;
    const Str255 selection = WorkFile(kVekAR1);
    // A smaller file leaves the contours empty. The kernel then draws nothing, as it needs at
    // least 3 records, but without an error the run still ends through EndReliefGenerator.
    if (FileSizeBytes(selection.view()) >= 40) LoadRecords(selection.view(), contours);
    // Cleared before the kernel runs, so that an error left by an earlier action is not shown as
    // one of this run.
    PendingErrorCode = Code(ErrorCode::None);
    const ErrorCode e = RasterizeContourGradientGrid(grid, contours, s, OffsetWorkStore(),
                                                     WorkFile(kVekAR10).view(), progress);
    // The grid may be half drawn at this point, so it is freed here and never reaches the
    // combining step. A cancel is reported in the result alone, without a message.
    if (e != ErrorCode::None) {
        FreeGeneratorGrid(grid);
        if (e == ErrorCode::Cancelled) {
            none.Combine.Error = TCombineError::Cancelled;
        } else {
            // For a file error the pending code is left as it stands; other engine errors are
            // entered here before the message is shown.
            if (!IsFileError(Code(e))) PendingErrorCode = Code(e);
            ShowPendingError();
        }
        return none;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

void RecomputeContourGradientObject(int32_t n) {
    TFeatureKONTUR p = ReadFeatureKONTUR(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            // The parameter line holds the name with the project folder stripped, so it is
            // completed before the file is looked up.
            ResolveProjectFileName(p.Profile, 255);
            if (p.Profile.Empty()) return TGeneratorEnd{};
            if (FileSizeBytes(p.Profile.view()) <= 1) {
                ShowFileProblem(p.Profile.view());
                return TGeneratorEnd{};
            }
            // The side takes effect only through this preparation, since the kernel call ignores
            // its side argument. Without this step the offsets would follow whatever direction the
            // paths happen to have.
            PrepareContourGradientSelection(p.Offset2D);
            return RasterizeContourGradient(p.Profile.view(), p.SharpCorners, p.Offset2D, 0,
                                            p.BaseHeight, p.Logic, pr);
        },
        progress);
}

// The dialog's rows and callbacks refer to the local values by pointer or reference, so these must
// live until RunGeneratorEdit returns.
void EditContourGradientObject(uint8_t create) {
    TFeatureKONTUR p;
    TPopupWindow box{};
    TGeneratorDialog d;
    d.Code = kContourGradientCode;
    d.Title = kContourGradientTitle;
    d.OkIcon = "1_KONTVERL32";
    d.Logic = &p.Logic;
    d.Rows = {
        UseProfileInDialog(d, p.Profile, box, create),
        {1728,
         "FrKorrScharf",
         ' ',
         nullptr,
         [&] { p.SharpCorners = p.SharpCorners == 1 ? 0 : 1; },
         {},
         [&](Str255& text, const char*& icon) {
             // Text and icon show the current state, not the one a click leads to: 1 gives text
             // 1728 with the sharp icon, 0 gives 1727 with the round one.
             const bool sharp = p.SharpCorners == 1;
             text = GetText(sharp ? 1728 : 1727, -39);
             icon = sharp ? "FrKorrScharf" : "FrKorrRund";
         }},
        {1725,
         "FrKorr2D",
         ' ',
         nullptr,
         [&] { p.Offset2D = p.Offset2D == 1 ? 0 : 1; },
         {},
         [&](Str255& text, const char*& icon) {
             const bool keep = p.Offset2D == 1;
             text = GetText(keep ? 1725 : 1726, -39);
             icon = keep ? "FrKorr2D" : "FrKorrInnen";
         }},
        {1969,
         "1_VTRGRUNDH32",
         ':',
         &p.BaseHeight,
         [&] { AskReliefHeight(12, GetText(1969, -39), p.BaseHeight); },
         {},
         {}},
    };
    // The values are assigned in place, which keeps the pointers to the logic and the base height
    // valid.
    d.NewValues = [&] { p = TFeatureKONTUR{}; };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureKONTUR(n);
        ResolveProjectFileName(p.Profile, 255);
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        PrepareContourGradientSelection(p.Offset2D);
        return RasterizeContourGradient(p.Profile.view(), p.SharpCorners, p.Offset2D, 1,
                                        p.BaseHeight, logic, progress);
    };
    d.WriteLine = [&](bool ownGrid) {
        // Only a copy loses the project folder; the dialog's own name stays complete for further
        // kernel runs.
        TFeatureKONTUR stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureKONTUR(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
