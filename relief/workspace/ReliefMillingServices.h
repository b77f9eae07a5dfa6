// What the relief milling commands share around their engines: the result class of a tool-shape
// offset and its message, the reduced copy of the working relief and its header, the checked
// reduction of an inserted relief, and the mark that relief paths exist for the 3D path view.
#pragma once

#include "relief/machining/ReducedRelief.h"
#include "relief/machining/ToolOffset.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// ResultCode as its class (0 success, 1 read or write failed, 3 bad mode, 4 anything else), and
// ResultCode back to 0.
int TakeReliefErrorClass();
// Class 1: message 28; classes 2 and 3: message 58; others nothing.
void ShowReliefMillingError(int errorClass);
// The offset from file to file as a command runs it: progress bar and Esc, the outcome in
// ResultCode.
void OffsetReliefForToolCommand(std::string_view source, std::string_view target, int mode,
                                const TToolShape& tool);

// The reduced copy of the working relief ("RELAR0.TMR" into "RELAR1.TMR") for a cell size; a
// failed read or write leaves ResultCode 1011, a cancel PendingErrorCode 1.
void MakeReducedWorkRelief(float cell);
// The header of "RELAR1.TMR", repaired; a maximum below the minimum is told to the user (messages
// 697 and 58). False when the file holds no header.
bool ReadReducedReliefHeader(TReliefHeader& header);
// The reduction of an int16 relief file as the insertion of a relief at a lower resolution runs
// it: any failure shows message 8. True when the copy was written.
bool ReduceReliefFileChecked(int32_t rx, int32_t ry, std::string_view source,
                             std::string_view target);

// The menu of the tool correction (message 1737): the exact tool shape (mode 2, preselected) or
// the tip (mode 3), placed at x = 8 x column; a cancel leaves the mode as it was.
void ChooseToolCorrectionMode(int16_t column, int& mode);

// Tells the 3D path view that the path files hold relief milling paths (parameter group 5: the
// option byte 2723 set to 1, the float at byte 13 to the value).
void SetReliefPathViewValue(float value);

} // namespace vumo
