/*
 * Forwards construction and editing commands to the routines of the other construct modules,
 * mostly in a single call without checks or results of its own. The names on the two sides often
 * differ, so follow the call rather than the command name to learn what runs. Emptying a file is
 * the one command with its own sequence of steps, and the state of the selection grips is defined
 * here for the numeric transform to use.
 */
#include "construct/ConstructServices.h"

#include "construct/BackgroundPicture.h"
#include "construct/ContourEffects.h"
#include "construct/ContourMerge.h"
#include "construct/CornerEdit.h"
#include "construct/InputRoutines.h"
#include "construct/LayoutFunctions.h"
#include "construct/LayoutPanel.h"
#include "construct/LineTools.h"
#include "construct/Measure.h"
#include "construct/NodeEdit.h"
#include "construct/OffsetCommands.h"
#include "construct/PathEdit.h"
#include "construct/PathPart.h"
#include "construct/PathSort.h"
#include "construct/ProfileShapeTool.h"
#include "construct/SelectionGrips.h"
#include "construct/SelectionTransforms.h"
#include "construct/ShapeReplace.h"
#include "construct/StrokeOutline.h"
#include "construct/ViewNavigation.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

void RedrawLayoutPanel() {
    LayoutPanel();
}
void LayoutFunctionsPanel() {
    LayoutFunctionsCommand();
}
void DeleteFileContentsCommand(const Str255& file) {
    // A negative count is treated like an empty file: the message appears and nothing is asked,
    // saved or redrawn.
    if (VectorFileRecordCount(file.view()) <= 0) {
        ShowErrorByNumber(42);
        return;
    }
    if (!AskYesNo(GetText(4770, -39))) return;
    // The snapshot has to come after the question and before the file is emptied: a refusal leaves
    // no undo step, and a later snapshot would miss the old contents. Counts and view are
    // refreshed last, so they follow the emptied file.
    SaveUndoSnapshot(UndoActiveLayer);
    CreateEmptyFile(file.view());
    RefreshAllLayerCounts();
    RedrawViewKind(2);
}
void DeleteNearestPathCommand(const Str255& file) {
    DeleteNearestPath(file);
}
void CopyFromLayerCommand() {
    CopyFromOtherLayer();
}
void ScaleSelectionCommand() {
    ScalePercentCommand();
}
void DistortSelectionCommand() {
    DistortXYZCommand();
}
void DimensionCommand(int16_t kind) {
    // The cast keeps the low byte, so kinds must lie in 0 to 255 to arrive unchanged; the other
    // kind commands below narrow the same way.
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
    // Runs the wide line settings, and StretchCommand below runs the matching WidenLine.
    WideLineSettings();
}
void StretchCommand() {
    WidenLine();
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
    TransformPanelCommand();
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
    ViewQuarterNavigator();
}
void PlaceWorkAreaCommand(int16_t mode) {
    // Mode 1 passes true; any other value, 0 included, passes false.
    DragPanCommand(mode == 1);
}
void BackgroundPictureCommand() {
    BackgroundPictureMenu();
}
// The single definition behind the extern in the header, so all users share these grips and this
// box.
TSelectionGripState SelectionGrips;
VUMO_STATE(SelectionGrips, Drawing);

void RunSelectionTransform() {
    // Works from the stored grips and box, so they must describe the current selection before this
    // is called.
    TransformSelectionNumerically(SelectionGrips.Grips, SelectionGrips.Box, true);
}

} // namespace vumo
