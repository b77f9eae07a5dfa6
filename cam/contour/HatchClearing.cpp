/*
 * Clears the area inside or around the working contours with parallel hatch lines and adds them to
 * a target layer. HatchClearing gets the settings from the dialog, turns the contours into a point
 * file, lets the hatch engine write its lines into a second one and converts these back into
 * vector records. The undo snapshot is taken and the target layer written only after the engine
 * has reported success. In the target file the tool block goes in first, then the lines and
 * perhaps the contours; the block is patched last, once the extents are known.
 */
#include "cam/contour/HatchClearing.h"

#include "cam/HatchWorkRun.h"
#include "cam/contour/CamOpDialogItems.h"
#include "cam/contour/ContourOperations.h"
#include "cam/tools/ToolTable.h"
#include "kernel/ToolBlocks.h"
#include "kernel/hatch/HatchEngine.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Has to equal kItemCount in HatchDialog, which is 11 as well; an item added to the enum alone
// would not be shown.
constexpr int kHatchItems = 11;

// Switches come back from the dialog as floats, so the test is against the middle and not for
// equality with 1; exactly 0.5 counts as off.
bool On(float v) {
    return v > 0.5f;
}

// Fills the items from both records and writes them back only after a confirmation, so a cancel
// leaves h and s as they were read.
uint8_t HatchDialog(THatchSettings& h, TCamOpSettings& s) {
    THatchParams& p = h.Params;
    enum Item : int {
        kToolNumber,
        kTargetLayer,
        kConnect,
        kOwnExtents,
        kSpacing,
        kClearance,
        kAngle,
        kRegionByRegion,
        kBothDirections,
        kWithContour,
        kSaveWithTool,
        kItemCount
    };
    TDialogItem items[20];
    SetToolItem(items[kToolNumber], s.ToolNumber);
    SetTargetLayerItem(items[kTargetLayer], s.TargetLayer);
    SetDialogItem(items[kConnect], GetText(1929, -39), 'B', p.Connect, 0, 1, 5);
    SetPicture(items[kConnect], "CAM_AbrVerb_162x144.GIF", 162, 144);
    SetDialogItem(items[kOwnExtents], GetText(2090, -39), 'B', p.OwnExtents, 0, 1, 5);
    SetPicture(items[kOwnExtents], "CAM_außen-innen_200x94.GIF", 200, 94);
    SetDialogItem(items[kSpacing], GetText(139, -39), 'S', p.Spacing, 0.01f, 99.999f, 8, 3);
    SetPicture(items[kSpacing], "CAM_Linienab_185x144.GIF", 185, 144);
    SetDialogItem(items[kClearance], GetText(140, -39), 'S', p.Clearance, 0.001f, 9.999f, 8, 3);
    SetPicture(items[kClearance], "CAM_Sicherheit_200x134.GIF", 200, 134);
    SetDialogItem(items[kAngle], GetText(141, -39), 'S', p.Angle, -180, 360, 8, 3);
    SetPicture(items[kAngle], "CAM_SchraffWink.GIF", 200, 142);
    SetDialogItem(items[kRegionByRegion], GetText(142, -39), 'B', p.RegionByRegion, 0, 1, 5);
    SetPicture(items[kRegionByRegion], "CAM_Blockw_200x103.GIF", 200, 103);
    // The switch shows the opposite of the stored field: OneWay 0 appears as 1, and a switch left
    // at 0 is read back below as OneWay true.
    SetDialogItem(items[kBothDirections], GetText(2222, -39), 'B', p.OneWay == 0 ? 1.0f : 0.0f, 0,
                  1, 5);
    SetPicture(items[kBothDirections], "CAM_Bidirekt_200x98.GIF", 200, 98);
    SetDeleteOriginalItem(items[kWithContour], h.WithContour, 'B', 2091);
    SetSaveWithToolItem(items[kSaveWithTool], s.SaveWithTool);
    Str255 title;
    GetTextIndented(757, -39, title);
    uint8_t code = 0;
    ParamDialog(GetText(138, -39) + title, items, kHatchItems, 5, 0, code);
    if (code != kConfirmed) return code;
    s.ToolNumber = static_cast<int16_t>(std::lround(items[kToolNumber].value));
    // The clamp works on the long value before it is narrowed. With a highest layer of 255 an
    // entry of 70000 becomes 255, whereas narrowing first would wrap it to 4464.
    s.TargetLayer = static_cast<int16_t>(
        std::clamp<long>(std::lround(items[kTargetLayer].value), 0, LayerFiles.HighestLayer));
    p.Connect = On(items[kConnect].value);
    p.OwnExtents = On(items[kOwnExtents].value);
    p.Spacing = items[kSpacing].value;
    p.Clearance = items[kClearance].value;
    p.Angle = items[kAngle].value;
    p.RegionByRegion = On(items[kRegionByRegion].value);
    p.OneWay = items[kBothDirections].value < 0.5f;
    h.WithContour = On(items[kWithContour].value) ? 'J' : 'N';
    s.SaveWithTool = On(items[kSaveWithTool].value) ? 'J' : 'N';
    return code;
}

// The hatch of the working contours into the point file: by regions or in one run.
uint8_t HatchContours(const THatchSettings& h, int16_t colour, std::string_view points,
                      std::string_view lines) {
    // The angle is converted to radians in a copy, because the record itself stays in degrees for
    // the dialog and the stored group; 45 becomes about 0.785 here.
    THatchParams p = h.Params;
    p.Angle = static_cast<float>(p.Angle * std::numbers::pi / 180.0);
    uint8_t err = 0;
    THatchWorkRun run;
    // In region mode the engine adds the contours itself through the flag. In the single run it
    // gets no such wish and HatchClearing appends them, so they are added by one of the two, not
    // by both.
    if (p.RegionByRegion != 0)
        HatchFillByRegions(points, lines, colour, err,
                           h.WithContour == 'J' ? HatchRegionsAppendContours : 0, p, run.Scratch,
                           run.Progress);
    else
        HatchFill(points, lines, colour, p, err, run.Scratch, run.Progress);
    return err;
}

// Grows box in place until it encloses both: X from 0 to 10 widened by 5 to 20 gives 0 to 20.
void Widen(TExtentsPairH2R& box, const TExtentsPairH2R& more) {
    // Packed fields: compared by value.
    box.Min.X = std::min(+box.Min.X, +more.Min.X);
    box.Min.Y = std::min(+box.Min.Y, +more.Min.Y);
    box.Max.X = std::max(+box.Max.X, +more.Max.X);
    box.Max.Y = std::max(+box.Max.Y, +more.Max.Y);
}

} // namespace

void EditHatchClearingSettings(THatchSettings& h, TCamOpSettings& s, TToolRecord& tool,
                               uint8_t& result) {
    ReadParamGroup(kCamOpGroup, s);
    ReadParamGroup(kHatchGroup, h);
    if (HatchDialog(h, s) != kConfirmed) {
        result = EndCancel;
        return;
    }
    // Stored before the tool is checked, so the entries survive a tool that turns out incomplete,
    // and before the number is set to -1, so the stored group keeps the tool that was chosen.
    WriteParamGroup(kCamOpGroup, s);
    WriteParamGroup(kHatchGroup, h);
    GetTool(s.ToolNumber, tool);
    result = kConfirmed;
    if (s.SaveWithTool != 'J')
        s.ToolNumber = -1;
    else if (s.ToolNumber < 0 || !CheckToolComplete(tool, ToolNeedsAll))
        result = EndCancel;
}

void HatchClearing() {
    PendingErrorCode = Code(ErrorCode::None);
    if (!FetchWorkingContours()) return;
    const Str255 contours = SelectionFileName(), points = WorkFile(kVekH2R0),
                 lines = WorkFile(kVekH2R1), hatch = WorkFile(kVekAR3);
    if (ConfirmStripContent(contours.view(), 12, 7)) {
        THatchSettings h{};
        TCamOpSettings s{};
        TToolRecord tool{};
        uint8_t result = 0;
        EditHatchClearingSettings(h, s, tool, result);
        if (result != kConfirmed) {
            DrawCommandBar();
            PendingErrorCode = Code(ErrorCode::None);
            RedrawViewKind(2);
            return;
        }
        THatchParams& p = h.Params;
        if (p.OwnExtents == 0) {
            // Around the contours: the whole work area, in one run.
            p.Xmin = View.WorkArea.lowerLeft.X;
            p.Xmax = View.WorkArea.upperRight.X;
            p.Ymax = View.WorkArea.upperRight.Y;
            p.Ymin = View.WorkArea.lowerLeft.Y;
            p.RegionByRegion = 0;
        }
        // A clearance above half the spacing is only questioned, not refused: with spacing 0.5 and
        // clearance 0.4, yes lowers it to 0.25 and no keeps 0.4.
        if (p.Clearance > p.Spacing / 2) {
            bool yes = false;
            AskYesNo2Lines(GetText(84, -39), GetText(85, -39), yes);
            if (yes) p.Clearance = p.Spacing / 2;
        }
        // Written a second time because the work area bounds, the run mode and the clearance may
        // have changed since the dialog stored the group.
        WriteParamGroup(kHatchGroup, h);
        // The contours are copied without their tool records into the work file, and that copy is
        // converted. The selection file stays whole, since it is appended, drawn and merged back
        // further down.
        CopyVectorFileEx(contours.view(), hatch.view(), CopyCreate | CopySkipTools, -1);
        VectorFileToH2RFile(hatch.view(), points.view(), false);
        const int16_t target = s.TargetLayer;
        const uint8_t err = HatchContours(h, LayerColour(target), points.view(), lines.view());
        if (err == HatchOk) {
            SaveUndoSnapshot(UndoSelection | UndoAllLayers);
            const int16_t active = LayerFiles.ActiveLayer;
            SetActiveLayer(target);
            const Str255 targetFile = LayerFileName(target);
            const bool withBlock = s.ToolNumber >= 0;
            TToolBlock block{};
            int32_t start = 0;
            if (withBlock)
                AppendToolBlock(targetFile.view(), static_cast<uint16_t>(target), tool,
                                PathKindHatch, block, start);
            // The work file is reused: from here on it holds the hatch lines instead of the
            // contour copy. Measuring it rather than the target file keeps older content of that
            // layer out of the block's extents.
            H2RFileToVectorFile(lines.view(), hatch.view(), false);
            TExtentsPairH2R extents{};
            GetFileExtents2D(hatch.view(), true, extents);
            CopyVectorFileEx(hatch.view(), targetFile.view(), 0, -1);
            if (h.WithContour == 'J' && p.RegionByRegion == 0) {
                CopyVectorFileEx(contours.view(), targetFile.view(), 0, -1);
                TExtentsPairH2R more{};
                GetFileExtents2D(contours.view(), true, more);
                Widen(extents, more);
            }
            if (withBlock) PatchToolBlockAtEnd(targetFile.view(), extents, block, start);
            RefreshLayerCount(target);
            if (p.RegionByRegion != 0) DrawVectorFile(contours, 13, LayerColour(target), 0);
            // The former layer has to be active again before the merge, otherwise the source
            // contours would end up in the target layer.
            SetActiveLayer(active);
            MergeSelectionIntoActiveLayer();
        } else if (err > HatchCancelled) {
            ShowError(GetText(57, -40));
        }
    }
    DeleteFileIfExists(points.view());
    DeleteFileIfExists(lines.view());
    DrawCommandBar();
    PendingErrorCode = Code(ErrorCode::None);
    RedrawViewKind(2);
}

} // namespace vumo
