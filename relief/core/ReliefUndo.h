// The user's undo and redo of the working relief (through the undo steps, and back to the undo
// copy of the last relief command), and the guards that relief commands and the
// relief workspace run around it: a working relief present, its height range nearly used up, and
// its header plausible at all.
#pragma once

#include "vectordata/ReliefFile.h"

namespace vumo {

// Commands 1702 and 1701: one step back or forward through the relief undo files, then the view
// is drawn again. Without a step to take, message 42.
void UndoReliefStep();
void RedoReliefStep();

// The undo copy of the last relief command ("RELAR0.BAK") back as the working relief, once, after
// a question; the view and the title show it. Without a valid undo copy, message 42.
void UndoWorkRelief();

// True when a working relief is present; otherwise message 3178 and false.
bool CheckWorkReliefPresent();
// The same with the error box of message 42 for the commands that refuse with an error.
bool WorkReliefValid();
// Messages 2607 .. 2609 when the working relief's heights come near the limits of the steps.
void WarnReliefRangeFull();

// A header that a relief of this program can have: origins within +-10000 mm, a Z offset and X,
// Y and Z spans of at most 10000 mm (the new-relief dialog accepts up to 9999.999 mm each),
// positive pitches and Z step.
bool IsReliefHeaderPlausible(const TReliefHeader& header);
// At the relief workspace's entry: a working relief whose header is not plausible is emptied and
// journaled ("Fehler Reliefdatei!" under 9944). True when it was emptied.
bool CheckWorkReliefFile();
inline bool CheckWorkReliefSanity() {
    return CheckWorkReliefFile();
}

} // namespace vumo
