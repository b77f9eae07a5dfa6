// Tool-path geometry services the frame calls. The path commands say that they are not part of
// this version yet.
#pragma once

#include "platform/PendingError.h"
#include "toolpath/blocks/CorrectionSettings.h"

#include <cstdint>

namespace vumo {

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
