// The tool correction of the whole working relief (1756) and the dialogs of it and of
// contour-level machining (1761).
#pragma once

#include "platform/DefaultRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>

namespace vumo {

// 1756: the working relief replaced by its tool-shape offset; "RELAR0.BAK" keeps the relief
// before, and comes back when the offset fails.
void CorrectReliefForTool();

// The dialog of 1761 over tool, levels and the reduction choice (group 0). tool and levels are
// the caller's; the reduction choice is stored on confirm. End code 8 confirmed with a usable
// tool, 3 cancelled or refused.
void EditContourLevelMachining(int16_t& tool, int16_t& levels, const TReliefHeader& relief,
                               uint8_t& endCode);
// The dialog of 1756: tool, mode (2 exact, 3 tip) and 'J' exact on the full relief or 'N' on a
// reduced copy. On leaving, tool holds the record of the tool chosen. A confirmed dialog with a
// complete tool stores tool, mode and choice in the relief milling job's first role.
void EditReliefToolCorrection(int16_t& mode, char& choice, const TReliefHeader& relief,
                              TToolRecord& tool, uint8_t& endCode);

} // namespace vumo
