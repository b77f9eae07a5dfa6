// The selection and the element clipboard: paths moved out of the active layer into
// "VekAR1.TMP", copied, cut, pasted and merged back.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// The colour the selection is drawn in.
constexpr int16_t kSelectionColour = 12;

void DropSelection();
void MergeSelectionInto(const Str255& file);
void MergeSelectionIntoActiveLayer();
void SelectWholeActiveLayer();
void DeleteSelection();
// What the user's pick did: no click (another button, F1 for the whole layer), a window, a
// click that took a path, or a click that found no path near it.
enum TPickResult : uint8_t { PickNoClick, PickWindow, PickFound, PickMissed };
// flags bit 0: a window takes the paths that touch it instead of those wholly inside; 4: a
// window copies the paths and leaves the file as it was; 8: drawn in the foreground colour and
// the previous selection is not merged back; 0x10: no undo snapshot before the merge. A click
// takes the path whose line passes nearest, within the pick radius.
TPickResult RunSelectCommand(const Str255& file, uint8_t flags);
TPickResult SelectInteractively(const Str255& file, uint8_t flags);
// Tells the user in the status line, with the attention sound, that a click found nothing.
void TellNothingPicked();
// The path nearest to the click over all layers; true when one was taken.
bool SelectPathOnAnyLayer(uint8_t flags);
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
