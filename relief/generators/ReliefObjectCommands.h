// The relief workspace's commands about relief objects as a whole: picking an object (or, with
// Ctrl, the relief object layer under the click), re-editing, transforming, deleting or
// dissolving objects, handing their contours back to the clipboard as plain contours, the height
// probe, the two icon menus that open the pattern generators and the special forms, and the menu
// and dialog of the relief object settings.
#pragma once

#include "state/GeneralSettings.h"
#include "state/ReliefSettings.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// ---- The commands ------------------------------------------------------------------------------

// The user picks an object of the relief object layer: its first path is copied into the
// selection. With Ctrl held the layer of objects nearest to the click is looked for instead; when
// it is another layer, it becomes the relief object layer, the relief is rebuilt from it and
// nothing is selected.
void PickReliefObject();
void ProbeReliefHeightCommand();   // 1714
void EditObjectAndRecompute();     // 1730
void DeleteReliefObjects();        // 1732
void ShowPatternGeneratorMenu();   // 1736
void TransformReliefObject();      // 1737
void ResortReliefObjectContours(); // 1772
void ShowVtrParameterMenu();       // 1774
void EditVtrParameters();
void ShowSpecialFormsMenu(); // 1822
// The objects whose paths were cut from the relief object layer into the selection (the layer's
// copy before the cut is the backup): the user deletes them (their lines stay), dissolves them
// (their lines go, their contours become plain ones in the clipboard) or cancels (the layer comes
// back from the backup). Paths of the objects left in the layer go with them.
void AskDeleteOrDissolveSelection(const Str255& backup);
// The selection appended to the clipboard, drawn in the clipboard's colour; the selection is
// dropped.
void AppendSelectionToClipboard();

// ---- What the commands decide (no screen, no files) -----------------------------------------

// The path kind that a kind's selection must have to be transformed.
enum class TTransformDemand : uint8_t { Closed, Points, Open, NonEmpty, Anything, Never };
TTransformDemand TransformDemandOf(int16_t code);
// Whether a selection of the scan result (ScanPathFeatureIds) of a kind may be transformed.
bool TransformAllowed(int16_t code, uint8_t scanResult);

// Object contours made plain: every joined-path mark becomes a path start and every negative Z 0,
// so that they carry no number and no mark.
void MakeContoursPlain(std::vector<TVectorRecord>& records);

// The entries of an icon menu that opens generators: the text, the icon key and the kind.
struct TGeneratorMenuEntry {
    int16_t Text;
    const char* Icon;
    int16_t Code;
};
const std::vector<TGeneratorMenuEntry>& PatternGeneratorEntries();
const std::vector<TGeneratorMenuEntry>& SpecialFormEntries();

// The settings dialog's three values stored: the switch only for exactly 1.0, the height limit as
// it stands (the confirmation also sets byte 8), the help-popup switch rounded.
void StoreVtrParameters(const float (&values)[3], TReliefSettings& relief,
                        TGeneralSettings& general);

} // namespace vumo
