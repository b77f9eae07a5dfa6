/*
 * Takes two photo engravings from the settings dialog to the finished path files. RunLineCut and
 * RunReliefPatternEngraving follow the same course: they check the working relief, run their
 * dialog and go on when it ends with 2. The settings are not handed over as arguments: the dialog
 * writes the TPhotoRasterParams group and the path maker reads it back, so the dialog has to come
 * first. BuildLineCutPattern stands beside this course and serves the line cut dialog as its
 * preview.
 */
#include "relief/workspace/LineCutCommands.h"

#include "kernel/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "relief/photo/LineCutPattern.h"
#include "relief/photo/PhotoPatternPaths.h"
#include "relief/workspace/LineCutDialogs.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ViewRedraw.h"

#include <numbers>

namespace vumo {

namespace {

constexpr int16_t kPhotoView = 7;
constexpr int16_t kNoWorkRelief = 42;
constexpr float kLeastDepth = 20.0f;

// Draws the pattern while it is laid onto the relief.
class TViewPen final : public TPatternPen {
  public:
    void MoveTo(float x, float y) override { MoveToWorld(x, y); }
    void LineTo(float x, float y) override { LineToWorld(x, y); }
};

// The work files of a run, kept alive while it lasts.
struct TPhotoWorkFiles {
    Str255 relief = WorkFile(kWorkReliefFile), inverted = WorkFile(kWorkReliefBackupFile),
           work = WorkFile(kReliefMillingOffsetFile), pattern = WorkFile(kVekAR1),
           draped = WorkFile(kVekAR2), target = WorkFile(ToolLayerFileName(0)),
           boundary = WorkFile(kVekH2R0), hatch = WorkFile(kVekH2R1),
           band = WorkFile(kHatchBandLinesFile);
    // The names go out as views of the strings held here, so the object must outlive their use;
    // the path makers keep it as a local until the run has returned.
    TPhotoPatternFiles Files() const {
        return {relief.view(), inverted.view(), work.view(),  pattern.view(), draped.view(),
                target.view(), boundary.view(), hatch.view(), band.view()};
    }
};

TPhotoPatternRun PatternRun(const TToolRecord& tool, int variant) {
    TPhotoPatternRun run;
    run.Tool = tool;
    run.Tolerance = ReadGroup<TGeneralSettings>().ReliefPathTolerance;
    run.DepthFromZero = Params.ReliefInvert != 0;
    // The setting is in degrees, the run wants radians: a step of 5 becomes about 0.087.
    run.RadialAngle = static_cast<float>(ReadGroup<TPathViewSettings>().PatternAngleStep *
                                         std::numbers::pi / 180.0);
    run.Variant = variant;
    return run;
}

// The end of a run: the pattern's own error, else the relief services' class.
void ShowRunResult(const TPhotoPatternResult& r) {
    // A full list has its own message and ends the report here, so no second error is shown for
    // the same run.
    if (r.Pattern == TLineCutError::ListFull) {
        ShowInfo(GetText(kLineCutListFullMessage, -40));
        return;
    }
    // Class 1 without a pending code is given the file error, so that it does not go unnamed; a
    // code already set is kept because it came first.
    if (r.Class == 1 && PendingErrorCode == 0)
        PendingErrorCode = Code(ErrorCode::FileBlockReadWrite);
    // A class taken from the relief services goes before the one in the run's result.
    const int pending = TakeReliefErrorClass();
    ShowReliefMillingError(pending != 0 ? pending : r.Class);
}

} // namespace

// EngravingToolProblem gives 0 for a usable tool, otherwise the number of the text to show.
bool CheckEngravingTool(const TToolRecord& tool) {
    const int16_t m = EngravingToolProblem(tool);
    if (m == 0) return true;
    ShowInfo(GetText(m, -40));
    return false;
}

// Mode 1 draws the pattern on the screen and leaves fileName unused; other modes write the records
// to that file. The records are shifted by (x0, y0) first, so that the pattern lies where the
// relief starts.
void BuildLineCutPattern(int mode, const TPhotoRasterParams& s, std::string_view fileName, float W,
                         float H, float x0, float y0) {
    RedrawFileInRect(Str255(), View.WorkArea, kPhotoView);
    TPatternList list;
    const TLineCutError e = BuildLineCutRecords(s, W, H, mode == 1, list);
    ShiftRecords(list.Records, x0, y0);
    if (mode == 1) {
        if (list.Records.empty()) return;
        SetGraphViewPort();
        SetDrawModeColour(13, 14);
        for (const TVectorRecord& r : list.Records) {
            if (r.Op == OpMove)
                MoveToWorld(r.X, r.Y);
            else
                LineToWorld(r.X, r.Y);
        }
        ResetDrawMode();
        ResetViewPort();
    } else if (!SaveRecords(fileName, list.Records, false) || e == TLineCutError::FileError) {
        PendingErrorCode = Code(ErrorCode::FileBlockReadWrite);
    }
}

// depth gets its floor before the tool check, so a refused tool still leaves a usable value; after
// a run it is the run's own depth, which may be smaller and is raised by RunLineCut.
void MakeLineCutPaths(float& depth) {
    depth = kLeastDepth;
    const TPhotoRasterParams s = ReadGroup<TPhotoRasterParams>();
    TToolRecord tool{};
    LoadPhotoTool(s.RasterToolIndex, tool);
    if (!CheckEngravingTool(tool)) return;
    const TPhotoWorkFiles names;
    TViewPen pen;
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TPhotoPatternResult r =
        MakeLineCutPathFiles(s, PatternRun(tool, 0), names.Files(), progress, &pen);
    depth = r.Depth;
    ShowRunResult(r);
}

void MakeReliefPatternPaths(float& depth, int variant) {
    depth = kLeastDepth;
    const TPhotoRasterParams s = ReadGroup<TPhotoRasterParams>();
    TToolRecord tool{};
    LoadPhotoTool(s.RasterToolIndex, tool);
    // The overrides change the local copy of the tool and come before the check, so the check and
    // the run see the same values.
    if (variant == 1) tool.VXY = s.Feed;
    if (variant == 2) tool.FWi = 10.0f;
    if (!CheckEngravingTool(tool)) return;
    const TPhotoWorkFiles names;
    TViewPen pen;
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TPhotoPatternResult r =
        MakeReliefPatternPathFiles(s, PatternRun(tool, variant), names.Files(), progress, &pen);
    depth = r.Depth;
    ShowRunResult(r);
}

bool RunLineCut(float& depth) {
    depth = kLeastDepth;
    if (!IsReliefFileValid(WorkFile(kWorkReliefFile).view())) {
        ShowErrorByNumber(kNoWorkRelief);
        return false;
    }
    uint8_t result = 0;
    LineCutDialog(result);
    if (result != 2) return false;
    MakeLineCutPaths(depth);
    // A run that found a depth of 12 hands back 20, one of 35 keeps 35.
    if (depth < kLeastDepth) depth = kLeastDepth;
    return true;
}

bool RunReliefPatternEngraving(float& depth, int variant) {
    depth = kLeastDepth;
    if (!IsReliefFileValid(WorkFile(kWorkReliefFile).view())) {
        ShowErrorByNumber(kNoWorkRelief);
        return false;
    }
    RedrawFileInRect(Str255(), View.WorkArea, kPhotoView);
    uint8_t result = 0;
    ReliefPatternDialog(variant, result);
    if (result != 2) return false;
    MakeReliefPatternPaths(depth, variant);
    if (depth < kLeastDepth) depth = kLeastDepth;
    return true;
}

} // namespace vumo
