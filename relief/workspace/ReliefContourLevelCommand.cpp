/*
 * Mills the working relief as a stack of contour levels into one path layer file.
 * MillReliefSingleLayer checks the relief, asks for tool and level count, stores them, and then
 * builds its input in steps: a reduced copy, its tool offset, and a path layer that begins with
 * the tool's block. MillReliefContourLevels then runs the level loop on that offset relief and
 * tidies its work files. The steps pass data through fixed work files, so their order matters, and
 * an error class or a positive PendingErrorCode makes the later steps drop out.
 */
#include "relief/workspace/ReliefContourLevelCommand.h"

#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HToolProfile.h"
#include "platform/PendingError.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/machining/ReliefContourLevels.h"
#include "relief/machining/ReliefLayers.h"
#include "relief/machining/ReliefLevels.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "relief/workspace/ReliefSingleLayerCommands.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathView3D.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

constexpr TColourCode kCellText = 274, kCellActive = 261;
// The view kind of the relief workspace's redraw.
constexpr int16_t kReliefView = 7;
// The path layer file of the contour levels and its colour.
constexpr int16_t kLevelLayer = 0, kLevelColour = 13;
// The contour levels' tracer and dilation.
constexpr int16_t kLevelSmoothing = 20;
constexpr int32_t kLevelDilations = 1;

Str255 Work(const char* name) {
    return WorkFile(name);
}

// The working relief's extents through the above-zero check, normalised to its depth range.
bool WorkReliefDepthExtents(TExtentsPair& extents) {
    // The milling steps later run only while PendingErrorCode is 0 or less, so a code left over
    // from an earlier command must not survive to this point.
    PendingErrorCode = Code(ErrorCode::None);
    if (!CheckWorkReliefPresent()) return false;
    extents = TExtentsPair{};
    if (!GetWorkReliefExtents(extents, Params.ReliefInvert != 0)) return false;
    if (!CheckPathsBelowZero(extents)) return false;
    SetLayerDepthRange(extents, Params.ReliefInvert != 0);
    return true;
}

} // namespace

// A negative colour runs the loop silently: the command bar is not drawn and showLevel returns at
// once. Errors are still shown in both cases.
void MillReliefContourLevels(std::string_view relief, std::string_view output, int16_t colour,
                             float wallAngle, const TExtentsPair& extents, bool reverse,
                             int32_t levels, int16_t smoothing, int32_t dilations,
                             float allowance) {
    // These locals own the text that the views below point into; a view of a temporary Str255
    // would dangle as soon as its statement ended.
    const Str255 bitmap = Work(kScanBitmapFile), swap = Work(kScanWorkBitmapFile),
                 traced = Work(kVekAR2), copy = Work(kVekAR3);
    TContourLevelFiles files;
    files.Relief = relief;
    files.Output = output;
    files.Bitmap = bitmap.view();
    files.Swap = swap.view();
    files.Traced = traced.view();
    files.Copy = copy.view();
    TContourLevelSettings s;
    s.Absolute = Params.ReliefInvert != 0;
    s.WallAngle = wallAngle;
    s.Extents = extents;
    s.Reverse = reverse;
    s.LevelCount = levels;
    s.Smoothing = smoothing;
    s.Dilations = dilations;
    s.Allowance = allowance;
    s.Colour = colour;
    // A negative answer from the memory query is passed on as 0, so the level loop never sees a
    // negative amount.
    s.FreeMemory = std::max<int64_t>(GetFreeMemoryBytes(), 0);
    if (colour >= 0) DrawCommandBar();
    const Str255 caption = TrimTrailingSpaces(GetText(851, 15).view());
    // Called back with level i of m and its slice height; level 3 of 12 shows as the caption
    // followed by 3/12 and the height in mm.
    const auto showLevel = [&](int32_t i, int32_t m, float slice) {
        if (colour < 0) return;
        const std::string text = caption.str() + " " + std::to_string(i) + "/" + std::to_string(m) +
                                 Fixed(9, 3, slice) + "mm";
        WriteCellText(1, 2, Str255(text), kCellActive, kCellText);
    };
    TScreenProgress progress;
    const TContourLevelResult r = MillContourLevels(files, s, progress, showLevel);
    // The loop's own error is made pending first, so that the one ShowPendingError below covers it
    // together with errors from the file layer.
    if (r.Error != ErrorCode::None) PutPendingError(r.Error);
    // The bitmap and the traced contours are emptied whatever the result was, so a failed run
    // leaves no old contents for the next user of these work files.
    CreateEmptyFileQ(bitmap.view());
    ShowPendingError();
    DeleteFileIfExistsQ(Work(kVekH2R0).view());
    DeleteFileIfExistsQ(Work(kVekH2R1).view());
    CreateEmptyFileQ(traced.view());
}

// Everything up to the menu can return without storing anything. Once the menu is accepted the
// function runs to its end even after an error, so that the view value, the work time and the
// error message are always dealt with.
void MillReliefSingleLayer() {
    TExtentsPair extents{};
    if (!WorkReliefDepthExtents(extents)) return;
    const float depth = extents.Max.Z;
    TReliefHeader work{};
    if (!ReadWorkReliefHeader(work)) return;
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    // A stored tool number below 0 opens the menu as tool 0.
    int16_t tool = std::max(int16_t{job.Role[0].Tool}, int16_t{0});
    int16_t levels = job.Role[0].Layers;
    uint8_t code = 0;
    EditContourLevelMachining(tool, levels, work, code);
    if (code == EndCancel) return;
    // The group is read again because the menu ran in between: only tool, layers and record mark
    // are replaced, and whatever else now stands in the group is kept.
    job = ReadGroup<TReliefMillingJob>();
    job.Role[0].Tool = tool;
    job.Role[0].Layers = levels;
    job.Role[0].RecordMark = kOffsetExact;
    WriteGroup(job);
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    RefreshGraphicsToolbar();
    StartWorkTimer();

    TToolRecord record;
    ReadToolRecord(record, tool);
    const TGeneralSettings g = ReadGroup<TGeneralSettings>();
    ResultCode = 0;
    MakeReducedWorkRelief(ContourLevelReductionCell(g.ReliefReductionChoice,
                                                    static_cast<float>(job.Role[0].StepPercent),
                                                    record.FrK, record.FrS));
    // The error class is fetched after each relief step and decides whether the next one runs;
    // class 1 is also set below when the reduced header cannot be read.
    int errorClass = TakeReliefErrorClass();
    TReliefHeader reduced{};
    if (errorClass == 0 && PendingErrorCode <= 0) {
        if (!ReadReducedReliefHeader(reduced)) errorClass = 1;
    }
    if (errorClass == 0 && PendingErrorCode <= 0) {
        // The reduced relief has to be moved to the backup name first, since the offset reads the
        // backup file and writes its result under the original name.
        MoveHelperReliefToBackup();
        OffsetReliefForToolCommand(Work(kRelief1BackupFile).view(), Work(kRelief1File).view(),
                                   job.Role[0].RecordMark, TToolShape::Of(record));
        errorClass = TakeReliefErrorClass();
        // Old path layers go before the tool block is started, because the contours are written
        // behind that block. They are removed even when the offset has failed.
        DeletePLayerFilesFrom(0);
        if (errorClass == 0 && StartPLayerWithToolBlock(kLevelLayer, tool))
            MillReliefContourLevels(Work(kRelief1File).view(), PLayerFileName(kLevelLayer).view(),
                                    kLevelColour, g.EntryAngle, extents, false, job.Role[0].Layers,
                                    kLevelSmoothing, kLevelDilations, 0);
    }
    SetReliefPathViewValue(depth);
    ShowWorkTime();
    ShowReliefMillingError(errorClass);
}

} // namespace vumo
