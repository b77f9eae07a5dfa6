#include "construct/ConstructServices.h"

#include "construct/InputRoutines.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

namespace vumo {

// The layout panel is not part of this version: there is nothing of it to redraw.
void RedrawLayoutPanel() {}
void LayoutFunctionsPanel() {
    ReportFeatureMissing(26);
}
namespace {
const TCommandRow<TEditCommandRun> kEditCommands[] = {
    {703, [](uint16_t) { CentreSelectionOnElement(); }},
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
    ReportFeatureMissing(640);
}
void CopyFromLayerCommand() {
    ReportFeatureMissing(81);
}
void MergeContoursCommand() {
    ReportFeatureMissing(84);
}
void ScaleSelectionCommand() {
    ReportFeatureMissing(400);
}
void DistortSelectionCommand() {
    ReportFeatureMissing(401);
}
void DimensionCommand(int16_t kind) {
    ReportFeatureMissing(kind == 13 ? 606 : 600);
}
void DimensionLineCommand() {
    ReportFeatureMissing(601);
}
void SetStartPointCommand() {
    ReportFeatureMissing(607);
}
void PickPathCommand() {
    ReportFeatureMissing(610);
}
void ReplaceElementCommand(int16_t) {
    ReportFeatureMissing(Program.CurrentCommand);
}
void AlignPointCommand() {
    ReportFeatureMissing(612);
}
void DeletePointCommand() {
    ReportFeatureMissing(613);
}
void InsertPointCommand() {
    ReportFeatureMissing(617);
}
void MovePointCommand() {
    ReportFeatureMissing(618);
}
void DeleteVectorCommand() {
    ReportFeatureMissing(619);
}
void SplitVectorCommand() {
    ReportFeatureMissing(621);
}
void EditDrillingCommand() {
    ReportFeatureMissing(622);
}
void NavigatorCommand() {
    ReportFeatureMissing(624);
}
void StretchCommand() {
    ReportFeatureMissing(625);
}
void ShortenSegmentCommand() {
    ReportFeatureMissing(626);
}
void EditSegmentCommand() {
    ReportFeatureMissing(627);
}
void LineTypeCommand() {
    ReportFeatureMissing(628);
}
void ConnectPointsCommand() {
    ReportFeatureMissing(629);
}
void FilletCommand() {
    ReportFeatureMissing(630);
}
void SplitContourCommand() {
    ReportFeatureMissing(631);
}
void ReplaceByShapeCommand(int16_t) {
    ReportFeatureMissing(Program.CurrentCommand);
}
void JoinSegmentsCommand() {
    ReportFeatureMissing(637);
}
void AppendPointCommand() {
    ReportFeatureMissing(638);
}
void SplitAtPointCommand() {
    ReportFeatureMissing(639);
}
void CornerInFrameCommand() {
    ReportFeatureMissing(641);
}
void SelectionPropertiesCommand() {
    ReportFeatureMissing(643);
}
void SortPathsMenu() {
    ReportFeatureMissing(645);
}
void IntersectionPointCommand() {
    ReportFeatureMissing(660);
}
void VectorContourMenu() {
    ReportFeatureMissing(698);
}
void PolylineMenu() {
    ReportFeatureMissing(699);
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
