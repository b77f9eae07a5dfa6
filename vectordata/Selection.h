// The selection and the element clipboard: paths moved out of the active layer into
// "VekAR1.TMP", copied, cut, pasted and merged back.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

void DropSelection();
void MergeSelectionInto(const Str255& file);
void MergeSelectionIntoActiveLayer();
void SelectWholeActiveLayer();
void DeleteSelection();
void RunSelectCommand(const Str255& file, uint8_t flags);
void SelectInteractively(const Str255& file, uint8_t flags);
void SelectPathOnAnyLayer(uint8_t flags);
void DeselectInteractively();
void CutSelectionToClipboard();
void CopySelectionToClipboard();
void PasteClipboard();
void ClearElementClipboard();
void StashSelection(); // parks the selection in "VekArZw.TMP"
inline void ParkSelection() {
    StashSelection();
}
void SelectActiveLayerContents();
// Mode 1 joins all paths of a file into one (every start but the first becomes a line marked
// Z = -10000); any other mode splits them again at the marks.
void JoinOrSplitPathsAtMarks(const Str255& file, uint8_t mode);
bool RequireSelection();
bool RequireSelectionAfterToolCheck();

} // namespace vumo
