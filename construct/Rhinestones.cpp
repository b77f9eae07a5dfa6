/*
 * Sets rhinestones as point marks on a target layer, and turns such marks into circles or drill
 * cycles. RunRhinestones asks for a mode and its settings, takes an undo snapshot and only then
 * changes layers. The layout modes start from the working contours in kVekAR1; area and pattern
 * filling first build guide paths in kVekAR12, which PlaceStonesOnPaths turns into marks, while
 * the raster places its stones straight from the contours. The circle and drill modes read the
 * marks of the target layer and replace its content. The settings travel in TStonePatternSettings,
 * which the dialogs store, and failures in PendingErrorCode.
 */
#include "construct/Rhinestones.h"

#include "construct/ContourMerge.h"
#include "kernel/OffsetEngine.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/features/FeaturePaths.h"
#include "kernel/features/MarkHoles.h"
#include "kernel/features/MillFeatureSettings.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/FeatureParamDialog.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HChoiceLists.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/PendingError.h"
#include "platform/PictureServices.h"
#include "platform/SharedDialogs.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"
#include "vectordata/WorkingContours.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr float kDegree = static_cast<float>(std::numbers::pi / 180);

Str255 Work(const char* name) {
    return WorkFile(name);
}

// Adds the stones behind what the layer already holds. A missing layer file is created even when
// there is no stone to write.
void AppendMarks(const std::vector<TStone>& stones, std::string_view layerFile) {
    TPath marks;
    AppendStoneMarks(stones, marks);
    if (!FileExistsQ(layerFile)) CreateEmptyFile(layerFile);
    if (!marks.empty()) SaveRecords(layerFile, marks, true);
}

// The bounds of the points of a record list.
TExtentsPairH2R PointBounds(const TPath& records) {
    TExtentsPairH2R box{};
    RecordPointBounds(records, box);
    return box;
}

// The marks of the target layer, or false (message 3955) when it holds anything else.
bool LoadStoneMarks(const TStonePatternSettings& s, TPath& marks) {
    // A missing layer file counts as a layer without marks and gives true with an empty list. The
    // check for foreign content matters because the circle and drill modes rewrite the whole
    // layer.
    const Str255 file = LayerFileName(s.TargetLayer);
    if (FileExistsQ(file.view()) && !FileHoldsOnlyPoints(file.view())) {
        ShowInfo(GetText(3955, -40));
        return false;
    }
    marks.clear();
    if (FileExistsQ(file.view())) LoadRecords(file.view(), marks);
    return true;
}

// ---- The dialogs --------------------------------------------------------------------------------

// The items that modes 1, 2 and 4 share: pitch, minimum distance, spacing rule and layer.
int AddPathItems(TDialogItem* items, int n, const TStonePatternSettings& s) {
    // Adds three items starting at n and returns the next free index. TakePathItems reads them
    // back in the same order, so both must change together.
    SetDialogItem(items[n++], GetText(3956, -39), 'S', s.Pitch, 0.1f, 1000, 13, 3);
    SetDialogItem(items[n++], GetText(3957, -39), 'S', s.MinDistance, 0.05f, 1000, 13, 3);
    // The rules 0 to 3 are shown as choices 1 to 4.
    SetChoiceItem(items[n], 3326, static_cast<float>(std::clamp<int>(s.SpacingRule, 0, 3) + 1),
                  {GetText(3958, -20), GetText(3959, -20), GetText(3960, -20), GetText(3961, -20)});
    items[n++].width = 13;
    return n;
}

void TakePathItems(const TDialogItem* items, int n, TStonePatternSettings& s) {
    s.Pitch = items[n].value;
    s.MinDistance = items[n + 1].value;
    // Choice 2 gives rule 1; a choice outside 1 to 4 falls back to rule 0.
    int rule = static_cast<int>(std::lround(items[n + 2].value)) - 1;
    s.SpacingRule = static_cast<int16_t>(rule > 3 || rule < 0 ? 0 : rule);
}

int16_t Whole(float v) {
    // Rounds instead of cutting off, so an input that arrives as 2.9999 becomes 3.
    return static_cast<int16_t>(std::lround(v));
}

char YesNo(float v) {
    // The settings keep their switches as the characters 'J' and 'N'; anything but exactly 1
    // becomes 'N'.
    return v == 1.0f ? 'J' : 'N';
}

// The dialog of a layout mode; false when cancelled. On OK the group is written.
bool StoneModeDialog(int mode, TStonePatternSettings& s) {
    // The items are filled in one switch and read by fixed index in a second one. An item added or
    // moved in one mode shifts the indices of that mode in both.
    TDialogItem items[20];
    int n = 0;
    int16_t title = 3963;
    const float highest = LayerFiles.HighestLayer;
    const auto layerItem = [&](int width) {
        SetDialogItem(items[n++], GetText(1423, -39), 'L', s.TargetLayer, 0, highest, width);
    };
    const auto yesNo = [&](int16_t label, bool on) {
        SetDialogItem(items[n++], GetText(label, -39), 'B', on ? 1.0f : 0.0f, 0, 1, 5);
    };
    // Remembers where the three shared items start in the modes that have them.
    int pathItems = -1;
    switch (mode) {
    case StonesAlongPathsMode:
        pathItems = n;
        n = AddPathItems(items, n, s);
        SetDialogItem(items[n++], GetText(3962, -39), 'S', s.PitchFactor, 0.1f, 10, 13, 3);
        layerItem(13);
        break;
    case StonesInAreaMode:
        title = 3969;
        // Fill kinds 2 and 3 appear as choices 1 and 2, and reading adds the 1 back.
        SetChoiceItem(items[n], 0, static_cast<float>(std::clamp<int>(s.FillKind, 2, 3) - 1),
                      {GetText(3965, -20), GetText(3966, -20)});
        items[n].label = GetText(3965, -39).view();
        items[n++].width = 13;
        SetDialogItem(items[n++], GetText(141, -39), 'S', s.Angle, 0.1f, 1000, 13, 3);
        SetDialogItem(items[n++], GetText(3967, -39), 'S', s.EdgeDistance, 0, 100, 13, 3);
        yesNo(3968, s.AddOutline == 'J');
        pathItems = n;
        n = AddPathItems(items, n, s);
        layerItem(13);
        break;
    case StonesInRasterMode:
        title = 3972;
        SetDialogItem(items[n++], GetText(3956, -39), 'S', s.Pitch, 0.1f, 1000, 8, 3);
        SetDialogItem(items[n++], GetText(3970, -39), 'S', s.RowSpacing, 0.1f, 1000, 8, 3);
        SetDialogItem(items[n++], GetText(3452, -39), 'S', s.PitchFactor, 0.1f, 10, 8, 3);
        SetDialogItem(items[n++], GetText(3453, -39), 'S', s.RowFactor, 0.1f, 10, 8, 3);
        SetDialogItem(items[n++], GetText(3971, -39), 'S', s.Angle, -180, 180, 8, 3);
        SetDialogItem(items[n++], GetText(3454, -39), 'I', s.Seed, 0, 100, 8);
        yesNo(3968, s.AddOutline == 'J');
        SetDialogItem(items[n++], GetText(3957, -39), 'S', s.MinDistance, 0.05f, 1000, 8, 3);
        layerItem(13);
        break;
    case StonesOnPatternMode:
        title = 3979;
        SetChoiceItem(items[n], 3973, std::clamp<float>(s.Pattern, 1, 3),
                      {GetText(3974, -20), GetText(3975, -20), GetText(3976, -20)});
        items[n++].width = 8;
        SetDialogItem(items[n++], GetText(3977, -39), 'S', s.RowSpacing, 0.1f, 1000, 8, 3);
        yesNo(3978, s.CentreFromBox == 1);
        yesNo(3968, s.AddOutline == 'J');
        pathItems = n;
        n = AddPathItems(items, n, s);
        layerItem(13);
        break;
    default:
        title = 3981;
        SetDialogItem(items[n++], GetText(3980, -39), 'S', s.Diameter, 0.1f, 100, 8, 3);
        // Minimum and maximum equal the current value, so the layer is shown but cannot be
        // changed: the circles replace the marks on the layer that was checked before the dialog.
        // It is therefore not read back below.
        SetDialogItem(items[n++], GetText(1423, -39), 'I', s.TargetLayer, s.TargetLayer,
                      s.TargetLayer, 8);
        break;
    }
    ParamDialogEx(GetText(title, -39), items, static_cast<uint16_t>(n), Str255(), 0, 0, 5);
    if (DialogEndCode(items) == EndCancel) return false;
    // A layer number is rounded and kept between 0 and the highest layer.
    const auto layerOf = [&](int k) {
        return static_cast<int16_t>(std::clamp<int>(Whole(items[k].value), 0, highest));
    };
    switch (mode) {
    case StonesAlongPathsMode:
        // Items 0 to 2 are the shared ones here, which puts the factor at 3 and the layer at 4.
        TakePathItems(items, pathItems, s);
        s.PitchFactor = items[3].value;
        s.RowFactor = 1;
        s.TargetLayer = layerOf(4);
        break;
    case StonesInAreaMode:
        s.FillKind = static_cast<int16_t>(std::clamp<int>(Whole(items[0].value), 1, 2) + 1);
        s.Angle = items[1].value;
        s.EdgeDistance = items[2].value;
        s.AddOutline = YesNo(items[3].value);
        // Four items come first in this mode, so the shared ones are 4 to 6 and the layer is 7.
        TakePathItems(items, pathItems, s);
        s.TargetLayer = layerOf(7);
        break;
    case StonesInRasterMode:
        s.Pitch = items[0].value;
        s.RowSpacing = items[1].value;
        s.PitchFactor = items[2].value;
        s.RowFactor = items[3].value;
        s.Angle = items[4].value;
        s.Seed = static_cast<int16_t>(std::clamp<int>(Whole(items[5].value), 0, 100));
        s.AddOutline = YesNo(items[6].value);
        s.MinDistance = items[7].value;
        s.TargetLayer = layerOf(8);
        break;
    case StonesOnPatternMode:
        s.Pattern = static_cast<int16_t>(std::clamp<int>(Whole(items[0].value), 1, 3));
        s.RowSpacing = items[1].value;
        s.CentreFromBox = items[2].value == 1.0f ? 1 : 0;
        s.AddOutline = YesNo(items[3].value);
        TakePathItems(items, pathItems, s);
        s.TargetLayer = layerOf(7);
        break;
    default:
        s.Diameter = items[0].value;
        break;
    }
    // All modes share one settings group, so values that a mode does not show are reset here;
    // otherwise a factor entered for another mode would act unseen.
    if (mode <= StonesOnPatternMode) {
        s.SizeRule = 0;
        s.SizeFactor = 1;
        // The minimum distance may not exceed the pitch: with pitch 3 and an entry of 4 it becomes
        // 2.99.
        if (s.MinDistance > s.Pitch) s.MinDistance = s.Pitch - 0.01f;
        if (mode == StonesInAreaMode || mode == StonesOnPatternMode) s.PitchFactor = 1;
        if (mode != StonesInRasterMode) s.RowFactor = 1;
    }
    WriteGroup(s);
    return true;
}

// The drill cycle dialog of mode 6 and the checks of its tool; false when cancelled or refused.
bool DrillDialog(TStonePatternSettings& s, TToolRecord& tool) {
    TFeatureValueRow rows[4];
    rows[0].Label = GetText(1424, -39);
    rows[0].Value = s.Diameter, rows[0].Minimum = 0.1f, rows[0].Maximum = 100;
    // The holes go to the stored layer: the dialog shows a copy of it.
    int16_t layer = s.TargetLayer, toolIndex = s.DrillToolIndex;
    uint8_t result = 0;
    FeatureParamDialog(GetText(2663, -39), Str255("BohrungBild"), 220, result, 1, rows, layer,
                       toolIndex);
    if (result != kConfirmed) return false;
    s.Diameter = rows[0].Value;
    s.DrillToolIndex = static_cast<int16_t>(std::clamp<int>(toolIndex, 0, 199));
    GetTool(s.DrillToolIndex, tool);
    // This refusal comes before the group is written, so the stored settings keep their former
    // diameter and tool.
    if (tool.WSt == 0) {
        ShowInfo(GetText(837, -40));
        return false;
    }
    // Raises the value in the local record only; the tool table gets it just when the next check
    // stores the tool as well.
    if (tool.FEt < 0.001f) {
        tool.FEt = 0.001f;
        ShowInfo(GetText(1505, -40) + "\r\n" + GetText(978, -40));
    }
    if (tool.SMX < 0.01f) {
        tool.SMX = tool.FEt;
        PutTool(tool, s.DrillToolIndex);
    }
    WriteGroup(s);
    return true;
}

// Draws the records of a layer in its colour.
void DrawLayerRecords(const TPath& records, int16_t layer) {
    const int16_t colour = LayerColour(layer);
    // A layer with a negative colour is not drawn.
    if (colour < 0) return;
    SetDrawModeColour(13, colour);
    for (const TVectorRecord& r : records) DrawVectorRecord(r);
}

} // namespace

TStonePathParams StonePathParams(const TStonePatternSettings& s) {
    return {s.Pitch, s.PitchFactor, s.SpacingRule};
}

// Translates the stored settings for the raster builder: the angle goes from degrees to radians,
// so 90 becomes about 1.571, and 'J' becomes a flag that asks for stones along the border, spaced
// like those on paths.
TStoneRasterParams StoneRasterParams(const TStonePatternSettings& s) {
    TStoneRasterParams p;
    p.Pitch = s.Pitch;
    p.RowSpacing = s.RowSpacing;
    p.PitchFactor = s.PitchFactor;
    p.RowFactor = s.RowFactor;
    p.Angle = s.Angle * kDegree;
    p.Seed = s.Seed;
    p.BorderStones = s.AddOutline == 'J';
    p.Border = StonePathParams(s);
    return p;
}

void ReportStonePlacement(const TStonePlacement& r) {
    if (r.GrowthStopped) ShowInfo(GetText(3954, -40));
    // Both limits lead to the same message, so it appears once even if both were reached.
    if (r.PathTruncated || r.ListFull) ShowInfo(GetText(1097, -40));
}

void PlaceStonesByMode(int mode, const TStonePatternSettings& s, std::string_view contourFile,
                       std::string_view layerFile) {
    // Only the path and raster modes use the two file arguments. The area and pattern modes read
    // kVekAR1 and write to the layer named in s, so the caller must pass those same files. The
    // circle and drill modes must not come here, since every other number ends in the pattern
    // branch.
    switch (mode) {
    case StonesAlongPathsMode:
        PlaceStonesOnPaths(s, contourFile, layerFile);
        break;
    case StonesInAreaMode:
        PrepareStoneArea(s);
        break;
    case StonesInRasterMode:
        BuildStoneRasterFile(s, contourFile, layerFile);
        break;
    default:
        BuildStonePattern(s);
        break;
    }
}

void PlaceStonesOnPaths(const TStonePatternSettings& s, std::string_view pathFile,
                        std::string_view layerFile) {
    // A missing path file is treated as an empty list of records.
    TPath records;
    if (FileExistsQ(pathFile)) LoadRecords(pathFile, records);
    std::vector<TStone> stones;
    const TStonePlacement r = StonesAlongPaths(records, StonePathParams(s), stones);
    // Too few records end the placement through PendingErrorCode, and the layer file is not
    // touched.
    if (r.TooFewRecords) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    ReportStonePlacement(r);
    // Only the new stones are in this list; marks already on the layer are not compared with them.
    DropCloseStones(stones, s.MinDistance);
    AppendMarks(stones, layerFile);
}

void BuildStoneRasterFile(const TStonePatternSettings& s, std::string_view contourFile,
                          std::string_view layerFile) {
    TPath contours;
    LoadRecords(contourFile, contours);
    std::vector<TStone> stones;
    const TStonePlacement r = BuildStoneRaster(contours, StoneRasterParams(s), stones);
    ReportStonePlacement(r);
    // Runs over the whole raster, border stones included, before anything reaches the layer.
    DropCloseStones(stones, s.MinDistance);
    AppendMarks(stones, layerFile);
}

// Fills the area inside the contours with hatch lines or rings and sets stones along them. The
// contours are oriented, reduced and reversed in kVekAR1, offset by the edge distance into
// kVekAR3, and the fill made from them is gathered in kVekAR12. Then the source contours are kept
// or removed, and last the stones are placed.
void PrepareStoneArea(const TStonePatternSettings& s) {
    // An edge distance below 0.02 is raised to it, so the offset never runs with a distance of
    // zero.
    const float e = std::max(+s.EdgeDistance, 0.02f);
    const Str255 ar1 = Work(kVekAR1), zw = Work(kVekArZw), ar3 = Work(kVekAR3), ar8 = Work(kVekAR8),
                 ar12 = Work(kVekAR12), ar2 = Work(kVekAR2);
    const int16_t colour = CurrentLayerColour();
    // The oriented paths are appended, so the file has to start empty.
    CreateEmptyFile(zw.view());
    TScreenProgress progress;
    OrientPathsAppend(ar1.view(), zw.view(), 0, false, false, progress);
    TCorrectionSettings correction{};
    ReadParamGroup(kCorrectionGroup, correction);
    // Clears what the earlier steps left, so that the checks below react only to the steps that
    // follow.
    PendingErrorCode = Code(ErrorCode::None);
    TExtentsPairH2R extents{};
    GetFileExtents2D(zw.view(), true, extents);
    const float w = OffsetWorkDistance(extents, e);
    ReducePathPoints(zw.view(), ar1.view(), ar2.view(), -1, 0.01f,
                     -static_cast<float>(std::clamp<int>(correction.PN, 1, 6)), w);
    ReversePaths(ar1.view(), -1);
    // Starts empty, so a failed offset leaves too few records for the fill below and no old area
    // is used.
    CreateEmptyFile(ar3.view());
    if (PendingErrorCode <= 0) {
        OffsetContours(ar1.view(), 1, w, s.RoundingAngle * kDegree, kOffsetSharpCorners36);
        if (PendingErrorCode <= 0) {
            CreateEmptyFile(ar8.view());
            OffsetWithRetries(ar8.view(), 1, colour, e, w);
            CopyVectorFileEx(ar8.view(), ar3.view(), CopyCreate, colour);
        }
    }
    // kVekAR12 collects all paths that get stones. It must be set up here, before the fill,
    // because the rings are appended to it behind the optional outline.
    if (s.AddOutline == 'J')
        CopyVectorFileEx(ar1.view(), ar12.view(), CopyCreate, -1);
    else
        CreateEmptyFile(ar12.view());
    if (PendingErrorCode <= 0 && VectorFileRecordCount(ar3.view()) >= 3) {
        if (s.FillKind != 3) {
            const Str255 h0 = Work(kVekH2R0), h1 = Work(kVekH2R1), band = Work(kHatchBandLinesFile);
            VectorFileToH2RFile(ar3.view(), h0.view(), false);
            THatchParams params{};
            params.Spacing = s.Pitch;
            // Edge distance and clearance add up to one pitch: pitch 3 and edge distance 1 give 2.
            // When the edge distance reaches the pitch, 0.01 remains.
            params.Clearance = std::max(s.Pitch - e, 0.01f);
            params.Angle = s.Angle * kDegree;
            params.OwnExtents = 1;
            params.Connect = 0;
            params.OneWay = 1;
            uint8_t err = 0;
            HatchFill(h0.view(), h1.view(), colour, params, err, {.BandLines = band.view()},
                      progress);
            // A failed hatch leaves only the outline, if wanted, in kVekAR12.
            if (err)
                PendingErrorCode = Code(HatchResultCode(err));
            else
                H2RFileToVectorFile(h1.view(), ar12.view(), true);
        } else {
            // Rings a pitch apart inward from the first one, each offset of the contours
            // prepared for its own distance, until the area is used up.
            TPath prepared;
            LoadRecords(ar1.view(), prepared);
            const Str255 ringInput = Work(kVekAR9);
            // The bound only stops a fill that would not end by itself; normally an error or an
            // empty offset breaks the loop.
            for (int ring = 0; ring < 10000; ++ring) {
                SaveRecords(ringInput.view(), prepared, false);
                // The distance is measured from the contours and not from the ring before: edge
                // distance 0.5 and pitch 3 give 0.5, 3.5, 6.5 and so on.
                const float d = e + static_cast<float>(ring) * s.Pitch;
                const float wd = OffsetWorkDistance(extents, d);
                OffsetContours(ar1.view(), 1, wd, s.RoundingAngle * kDegree, kOffsetSharpCorners36);
                if (PendingErrorCode > 0) break;
                CreateEmptyFile(ar8.view());
                OffsetWithRetries(ar8.view(), 1, colour, d, wd);
                TPath rings;
                LoadRecords(ar8.view(), rings);
                // Fewer than two records hold no ring, which means that the area is used up.
                if (PendingErrorCode > 0 || rings.size() < 2) break;
                SaveRecords(ar12.view(), rings, true);
            }
            // The area used up ends the rings; it is no error.
            if (PendingErrorCode == Code(ErrorCode::ChainNoData) ||
                PendingErrorCode == Code(ErrorCode::PathImpossible))
                PendingErrorCode = Code(ErrorCode::None);
        }
    }
    // The error is reported, but the work goes on: stones are still set on whatever paths were
    // gathered.
    if (PendingErrorCode > 0) ShowPendingError();
    if (s.KeepContours == 'N') {
        if (MarkedElementsPresent()) MergeSelectionIntoActiveLayer();
    } else if (MarkedElementsPresent()) {
        DropSelection();
    } else {
        // With nothing marked the whole active layer is emptied, so its record count and its text
        // lines have to follow.
        CreateEmptyFile(CurrentLayerFileName().view());
        RefreshCurrentLayerCount();
        if (HasTextLines()) DeleteTextLinesOfLayer(LayerFiles.ActiveLayer);
    }
    // The fill's error has been shown and must not be taken for one of the placement.
    PendingErrorCode = Code(ErrorCode::None);
    // Must come after the clearing above: the target may be the active layer, and stones placed
    // earlier would be wiped with it.
    PlaceStonesOnPaths(s, ar12.view(), LayerFileName(s.TargetLayer).view());
}

// Lays a spiral, circles or rays over the contours, keeps the pieces selected by the contours and
// sets stones along them. s is a copy, because the centre may be replaced here without changing
// the caller's settings.
void BuildStonePattern(TStonePatternSettings s) {
    const Str255 ar1 = Work(kVekAR1), ar2 = Work(kVekAR2), ar3 = Work(kVekAR3),
                 ar12 = Work(kVekAR12);
    // Emptied before the first return, so no paths of an earlier run remain.
    CreateEmptyFile(ar12.view());
    TPath contours;
    LoadRecords(ar1.view(), contours);
    if (contours.size() < 2) return;
    const TExtentsPairH2R box = PointBounds(contours);
    if (s.CentreFromBox == 1) {
        s.PatternCentreX = (box.Min.X + box.Max.X) / 2;
        s.PatternCentreY = (box.Min.Y + box.Max.Y) / 2;
    }
    const float spacing = s.RowSpacing;
    // The factor is a little above half the square root of 2, so a pattern around the middle of
    // the box reaches its corners. A square of 100 gives 71.25, while its corners lie 70.71 from
    // the middle.
    const float outer = 0.7075f * std::max(box.Max.X - box.Min.X, box.Max.Y - box.Min.Y) + 0.5f;
    const float cx = s.PatternCentreX, cy = s.PatternCentreY;
    TPath pattern;
    // Pattern 2 is circles, 3 is rays, and any other value draws the spiral.
    if (s.Pattern == 2)
        AppendConcentricCircles(pattern, false, cx, cy, spacing, outer, kDegree, spacing, 0, 0, 0,
                                0, 3);
    else if (s.Pattern == 3)
        AppendRadialLines(pattern, false, cx, cy, spacing, outer, spacing, 0, 0, true);
    else
        AppendSpiral(pattern, 'N', cx, cy, spacing / 2, outer, 0, kDegree, spacing, 0, 0, 0);
    // The pattern as plain 2D paths, whatever depth records its builders wrote.
    TPath flat;
    for (const TVectorRecord& r : pattern)
        if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D)
            flat.push_back({r.Op == OpMove ? OpMove : OpLine, r.X, r.Y, 0});
    SaveRecords(ar3.view(), flat, false);
    // Cutting comes before filtering, so that the filter can keep or drop whole pieces instead of
    // paths that cross a contour. If the cutting fails, no stones are set.
    if (!SplitPathsAtContours(contours, ar3.view(), false, ar2.view())) return;
    FilterPathsByContours(ar2.view(), ar12.view(), contours, -1, 0);
    // The outline joins after the filter, which is meant for the pattern pieces only.
    if (s.AddOutline == 'J') SaveRecords(ar12.view(), contours, true);
    PlaceStonesOnPaths(s, ar12.view(), LayerFileName(s.TargetLayer).view());
}

// False when the target layer holds anything but marks; the layer then stays as it is.
bool PlaceCirclesAtStones(const TStonePatternSettings& s) {
    TPath marks, circles;
    if (!LoadStoneMarks(s, marks)) return false;
    CirclesAtMarks(marks, s.Diameter, circles);
    // Written without appending, so the circles take the place of the marks they were made from.
    SaveRecords(LayerFileName(s.TargetLayer).view(), circles, false);
    RefreshLayerCount(s.TargetLayer);
    DrawLayerRecords(circles, s.TargetLayer);
    return true;
}

// Replaces the marks of the target layer with drill cycles under a tool block. All holes are
// computed in memory before the layer file is emptied.
bool DrillAtStones(const TStonePatternSettings& s) {
    TPath marks;
    if (!LoadStoneMarks(s, marks)) return false;
    TToolRecord tool{};
    GetTool(s.DrillToolIndex, tool);
    // The tool is read from the table again, where the value raised by DrillDialog may not be
    // stored, so the lower limit is applied here too. It must come before the width is computed
    // from the tool.
    if (tool.FEt < 0.001f) tool.FEt = 0.001f;
    TMillFeatureSettings f{};
    ReadParamGroup(kMillFeatureGroup, f);
    const float w = ToolWidthAtDepth(tool);
    TPath out;
    const TMarkHoles r = HolesAtMarks(marks, tool, w, s.Diameter, f, out);
    if (r.TooWide) ShowInfo(GetText(1425, -40));
    if (r.CycleCut) ShowInfo(GetText(27, -39));
    const Str255 file = LayerFileName(s.TargetLayer);
    // From here on the marks exist only in memory and in the undo snapshot that RunRhinestones
    // took.
    CreateEmptyFile(file.view());
    TToolBlock block{};
    int32_t start = 0;
    // The tool block goes in front of the holes. Its position is kept in start, so that the bounds
    // of the holes can be entered into it after they have been written.
    AppendToolBlock(file.view(), static_cast<uint16_t>(s.TargetLayer), tool, PathKindFeature, block,
                    start);
    if (!out.empty()) SaveRecords(file.view(), out, true);
    PatchToolBlockAtEnd(file.view(), PointBounds(out), block, start);
    RefreshLayerCount(s.TargetLayer);
    DrawLayerRecords(out, s.TargetLayer);
    return true;
}

// Returns the mode 1 to 6, or 0 when the menu was left without a choice.
int ChooseRhinestoneMode() {
    const Str255 picture = Work(kArchivePictureFile);
    // A picture that cannot be extracted or has fewer than 50 bytes is left out; the menu works
    // without it.
    const bool shown = ExtractArchivePicture(Program.ProgramFolder + "TLVBiPrg.DAT",
                                             Str255("RhinestonePic1.gif"), picture) &&
                       FileSizeBytesQ(picture.view()) >= 50;
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.title = GetText(4026, -39);
    if (shown) {
        menu.picture = picture;
        menu.pictureWidth = 54, menu.pictureHeight = 157;
    }
    // The order sets the result: the first entry returns 1, so these positions must match the mode
    // numbers. The seventh entry is the help.
    static constexpr struct {
        int16_t text;
        const char* key;
    } kEntries[] = {{3963, "_RS_Strecke"}, {3969, "_RS_Flaeche"}, {3972, "_RS_Raster"},
                    {3979, "_RS_FlaechF"}, {3981, "_RS_KREISE"},  {3982, "_RS_Bohrzyklen"},
                    {1154, "HILFE_W"}};
    int n = 0;
    for (const auto& e : kEntries) {
        menu.texts[n] = GetText(e.text, -39).view();
        menu.keys[n] = e.key;
        menu.states[n] = n == 4 || n == 5 ? 33 : 1;
        ++n;
    }
    int result = 0;
    // The help entry leads back to the menu; any other result leaves the loop.
    for (;;) {
        // At the right screen edge, 48 pixels below the top of the graphic area.
        menu.x = Win.ScreenMaxX;
        menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 48);
        RunIconMenuBox(menu, 23, 0, 0, 2);
        if (menu.result != 7) {
            result = menu.result >= 1 && menu.result <= 6 ? menu.result : 0;
            break;
        }
        Program.CurrentCommand = 803;
        SharedDialogs.ShowHelpTopic(803);
    }
    int err = 0;
    // The extracted picture was needed only while the menu was open. An error here, such as a file
    // that was never written, is ignored.
    host::EraseFile(picture.view(), err);
    return result;
}

// Runs the whole command. Each path takes its undo snapshot after the last point where the user
// can cancel and before the first change to a layer, so a cancelled run adds no undo step.
void RunRhinestones() {
    const int mode = ChooseRhinestoneMode();
    if (mode == 0) return;
    TStonePatternSettings s = ReadGroup<TStonePatternSettings>();
    // These two modes work on stones already set and need no contours. The layer is checked before
    // the dialog opens, so an unsuitable layer is refused before the user enters anything.
    if (mode == CirclesAtStonesMode || mode == DrillAtStonesMode) {
        TPath marks;
        if (!LoadStoneMarks(s, marks)) return;
        if (mode == CirclesAtStonesMode) {
            if (!StoneModeDialog(mode, s)) return;
            SaveUndoSnapshot(UndoSelection | UndoAllLayers);
            PlaceCirclesAtStones(s);
        } else {
            TToolRecord tool{};
            if (!DrillDialog(s, tool)) return;
            SaveUndoSnapshot(UndoSelection | UndoAllLayers);
            DrillAtStones(s);
        }
        RedrawViewKind(2);
        return;
    }
    PendingErrorCode = Code(ErrorCode::None);
    GetWorkingContours();
    // Without usable contours the command ends here and clears the code, so that it does not reach
    // the next command.
    if (PendingErrorCode != 0) {
        PendingErrorCode = Code(ErrorCode::None);
        RedrawViewKind(2);
        return;
    }
    const Str255 contours = Work(kVekAR1);
    // Its destructor runs on every return below, cancelled or not, and brings back the command
    // bar, a cleared error code and a fresh view. The returns above it have to do their own
    // clean-up.
    struct TFinish {
        ~TFinish() {
            DrawCommandBar();
            PendingErrorCode = Code(ErrorCode::None);
            RedrawViewKind(2);
        }
    } finish;
    if (!ConfirmStripContent(contours.view(), 12, 7)) return;
    if (!StoneModeDialog(mode, s)) return;
    // The centre is asked for only when it is not taken from the box. The dialog has already
    // stored the settings, so the point entered here serves this run only.
    if (mode == StonesOnPatternMode && s.CentreFromBox == 0) {
        TH2RRecord centre{};
        InputPoint(GetText(6, -39), centre);
        // Anything but a set point counts as cancelling, and nothing has been changed yet.
        if (centre.Op != OpLine) return;
        s.PatternCentreX = centre.X, s.PatternCentreY = centre.Y;
    }
    // The text lines are included because the area mode may delete those of the active layer.
    SaveUndoSnapshot(UndoSelection | UndoAllLayers | UndoTextLines);
    const Str255 layer = LayerFileName(s.TargetLayer);
    PlaceStonesByMode(mode, s, contours.view(), layer.view());
    // The placement only writes the layer file, so the target layer's record count is brought up
    // to date here for all four layout modes.
    RefreshLayerCount(s.TargetLayer);
}

} // namespace vumo
