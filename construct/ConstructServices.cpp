#include "construct/ConstructServices.h"

#include "cam/contour/ContourOffset.h"
#include "cam/contour/ContourOperations.h"
#include "cam/contour/CrossingSplit.h"
#include "cam/contour/HatchClearing.h"
#include "cam/contour/LaserHatching.h"
#include "construct/ContourEffects.h"
#include "construct/ContourMerge.h"
#include "construct/CornerEdit.h"
#include "construct/InputRoutines.h"
#include "construct/LineTools.h"
#include "construct/Measure.h"
#include "construct/NodeEdit.h"
#include "construct/PathEdit.h"
#include "construct/PathPart.h"
#include "construct/PathSort.h"
#include "construct/ProfileShapeTool.h"
#include "construct/ShapeReplace.h"
#include "construct/StrokeOutline.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"

namespace vumo {

// The layout panel is not part of this version: there is nothing of it to redraw.
void RedrawLayoutPanel() {}
void LayoutFunctionsPanel() {
    ReportFeatureMissing(26);
}
namespace {
const TCommandRow<TEditCommandRun> kEditCommands[] = {
    {50, [](uint16_t) { HatchClearing(); }},
    {55,
     [](uint16_t) {
         if (RequireSelection()) ReverseSelection();
     }},
    {59,
     [](uint16_t) {
         if (RequireSelection()) SplitSelectionAtCrossings();
     }},
    {700,
     [](uint16_t) {
         if (RequireSelection()) ContourOffset();
     }},
    {701,
     [](uint16_t) {
         if (RequireSelectionAfterToolCheck()) RadiusCorrection();
     }},
    {702, [](uint16_t) { LayerRadiusCorrection(); }},
    {703, [](uint16_t) { CentreSelectionOnElement(); }},
    {710, [](uint16_t) { LaserHatching(); }},
    {712,
     [](uint16_t) {
         if (RequireSelectionAfterToolCheck()) RoundContoursCommand();
     }},
    {714, [](uint16_t) { ChamferRounding(); }},
    {797, [](uint16_t) { RadiusCorrection(); }},
    {798, [](uint16_t) { CopyWithTool(); }},
};
} // namespace

std::span<const TCommandRow<TEditCommandRun>> EditCommandRows() {
    return kEditCommands;
}

void EditCamDispatcher(uint16_t command) {
    if (const auto* row = FindCommandRow(EditCommandRows(), command))
        row->run(command);
    else
        ReportFeatureMissing(command);
}
void DeleteFileContentsCommand(const Str255&) {
    ReportFeatureMissing(69);
}
void DeleteNearestPathCommand(const Str255& file) {
    DeleteNearestPath(file);
}
void CopyFromLayerCommand() {
    ReportFeatureMissing(81);
}
void ScaleSelectionCommand() {
    ReportFeatureMissing(400);
}
void DistortSelectionCommand() {
    ReportFeatureMissing(401);
}
void DimensionCommand(int16_t kind) {
    MeasurePoints(static_cast<uint8_t>(kind));
}
void DimensionLineCommand() {
    MeasureFromOrigin();
}
void SetStartPointCommand() {
    SetPathStart();
}
void PickPathCommand() {
    ClosePathCommand();
}
void ReplaceElementCommand(int16_t kind) {
    ReplacePathPart(static_cast<uint8_t>(kind));
}
void AlignPointCommand() {
    AlignNodesOnLine();
}
void DeletePointCommand() {
    DeleteNodes();
}
void InsertPointCommand() {
    InsertNode();
}
void MovePointCommand() {
    MoveNodes();
}
void DeleteVectorCommand() {
    DeleteSegment();
}
void SplitVectorCommand() {
    SplitSegmentAtPoint();
}
void EditDrillingCommand() {
    ContoursToDrillPoints();
}
void NavigatorCommand() {
    WideLineSettings();
}
void StretchCommand() {
    ReportFeatureMissing(625);
}
void ShortenSegmentCommand() {
    ClearLineEnd();
}
void EditSegmentCommand() {
    SetNodeDepth();
}
void LineTypeCommand() {
    ContourEffectsMenu();
}
void ConnectPointsCommand() {
    JoinPaths();
}
void FilletCommand() {
    RoundCorners();
}
void SplitContourCommand() {
    CutContour();
}
void ReplaceByShapeCommand(int16_t kind) {
    ReplaceByShape(static_cast<uint8_t>(kind));
}
void JoinSegmentsCommand() {
    JoinPathsWithLine();
}
void AppendPointCommand() {
    ExtendPathWithLine();
}
void SplitAtPointCommand() {
    SplitAtNodes();
}
void CornerInFrameCommand() {
    SharpenCornerInBox();
}
void SelectionPropertiesCommand() {
    ReportFeatureMissing(643);
}
void SortPathsMenu() {
    SortPathsCommand();
}
void IntersectionPointCommand() {
    CornerAtIntersection();
}
void VectorContourMenu() {
    SegmentToolsMenu();
}
void PolylineMenu() {
    ProfileFilesMenu();
}
void ViewQuarterCommand() {
    ReportFeatureMissing(1110);
}
void PlaceWorkAreaCommand(int16_t) {
    ReportFeatureMissing(1112);
}
void BackgroundPictureCommand() {
    ReportFeatureMissing(1113);
}
void DrawCutterTracks() {
    ReportFeatureMissing(1306);
}
TSelectionGripState SelectionGrips;

void UpdateSelectionGrips() {
    for (TButtonRect& g : SelectionGrips.Grips) g.flag = 0;
    SelectionGrips.GripsPending = 0;
}
void HideSelectionGrips() {
    EraseSelectionGrips();
}
void EraseSelectionGrips() {
    SelectionGrips.Grips[9].flag = 0;
}
bool DragSelectionGrip() {
    return false;
}
void RunSelectionTransform() {
    if (Drawing.MarkActive && VectorFileRecordCount((Program.WorkFolder + "VekAR1.TMP").view()) > 0)
        ReportFeatureMissing(643);
}

} // namespace vumo
