// The path side of projecting paths onto the working relief: the projection source (the active
// layer rendered into "VekAR2.TMP", or the tool-path layer files), its lowering to a depth with
// safe moves between paths, the projection values and tool block, and the projection fields of
// parameter group 5. The heights from the relief are the relief side's work.
#pragma once

#include "platform/HGRAF.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

void InitPathProjection(TPathViewSettings& settings);
void DrawProjectionSource(char kind);
void DrawProjectionSourceFile(char kind);
void ResetPathProjectionSettings();
// Turns the 2D paths of the file into continuous 3D paths: lines at the current depth (the depth,
// then the Y of every op 156), a plunge after each move, and a retract to safeZ with a move at
// that height between paths. Files shorter than 14 bytes are left alone.
void SetPathFileDepth(std::string_view file, float safeZ, float depth);
void ApplyProjectionDepth(TPathViewSettings& settings, bool toPLayer);
// answer: 0 yes or OK, 3 no or cancelled.
void AskProjectionTool(bool yesNo, float (&values)[3], uint8_t count, uint8_t& answer,
                       bool withSwitch);
void EditProjectionValues(float (&values)[3], uint8_t count, bool withSwitch, uint8_t& answer);
void WriteProjectionToolBlock(int16_t index, bool create, std::string_view file, float ballRadius,
                              float offset, float cuttingDepth, float kind);
bool ProjectionSourceExists(bool anyPLayer, char kind);
void ShowZMax(float value);

} // namespace vumo
