// Drawing construction and editing: the commands the dispatcher hands over. The constructions
// and the guide lines are in their own modules (included here); the others this version does
// not have yet, and each says so.
#pragma once

#include "construct/Construction.h"
#include "platform/CommandTable.h"
#include "platform/HButtons.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "vectordata/Snapping.h"

#include <cstdint>
#include <span>

namespace vumo {

void RedrawLayoutPanel();                           // 20
void LayoutFunctionsPanel();                        // 26
void DeleteFileContentsCommand(const Str255& file); // 69 without a selection
void DeleteNearestPathCommand(const Str255& file);  // 640
void CopyFromLayerCommand();                        // 81
void MergeContoursCommand();                        // 84 (construct/ContourMerge.h)
void ScaleSelectionCommand();                       // 400
void DistortSelectionCommand();                     // 401
void DimensionCommand(int16_t kind);                // 600 (12), 606 (13)
void DimensionLineCommand();                        // 601
void SetStartPointCommand();                        // 607
void PickPathCommand();                             // 610
void ReplaceElementCommand(int16_t kind);           // 611, 614, 615, 616, 620
void AlignPointCommand();                           // 612
void DeletePointCommand();                          // 613
void InsertPointCommand();                          // 617
void MovePointCommand();                            // 618
void DeleteVectorCommand();                         // 619
void SplitVectorCommand();                          // 621
void EditDrillingCommand();                         // 622
void NavigatorCommand();                            // 624
void StretchCommand();                              // 625
void ShortenSegmentCommand();                       // 626
void EditSegmentCommand();                          // 627
void LineTypeCommand();                             // 628
void ConnectPointsCommand();                        // 629
void FilletCommand();                               // 630
void SplitContourCommand();                         // 631
void ReplaceByShapeCommand(int16_t kind);           // 633-635
void JoinSegmentsCommand();                         // 637
void AppendPointCommand();                          // 638
void SplitAtPointCommand();                         // 639
void CornerInFrameCommand();                        // 641
void SelectionPropertiesCommand();                  // 643
void SortPathsMenu();                               // 645
void IntersectionPointCommand();                    // 660
void VectorContourMenu();                           // 698
void PolylineMenu();                                // 699
void ViewQuarterCommand();                          // 1110
void PlaceWorkAreaCommand(int16_t mode);            // 1112
void BackgroundPictureCommand();                    // 1113
void DrawCutterTracks();                            // 1306

// The grips of the marked selection in the main input loop, and its box while they are shown
// (construct/SelectionGrips).
struct TSelectionGripState {
    TButtonRect Grips[10];    // nine grips on the selection frame; the tenth: the box itself
    uint8_t GripsPending = 0; // the grips are drawn on the input loop's next pass
    TExtentsPairH2R Box{};
};
extern TSelectionGripState SelectionGrips;
void UpdateSelectionGrips();
void HideSelectionGrips();
void EraseSelectionGrips();
// Drags the grip under the mouse; true when a grip lay there.
bool DragSelectionGrip();
// The numeric transform panel of a marked selection.
void RunSelectionTransform();

} // namespace vumo
