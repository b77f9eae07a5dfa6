// Tool-path geometry services the frame calls. The pending-error display and the correction
// journal lines are complete; the path commands say that they are not part of this version yet.
#pragma once

#include <cstdint>

namespace vumo {

// Shows the message of PendingErrorCode after a command and journals it: 1 marks the journal's
// last command line as cancelled; file errors (1000-1100) are cleared after they were shown.
void ShowPendingError();
// The correction settings (parameter group 7) as journal lines 9803 and 9804.
void LogCorrectionSettings();
void EditCorrectionSettings(uint8_t dialogFlags, int16_t helpValue);
void SetZAboveZeroWarning(uint8_t flag);
void ResetPathViewSettings();

// Commands 83, 1202, 8800, 8801, 8803, 8804.
void LayeredMilling(int16_t mode);
bool Show3DPathView(uint8_t flags);
void OptimisePathsCommand();
void PathCheckMenu();
void DrawingStatisticsCommand();
void ConnectPathsCommand();

} // namespace vumo
