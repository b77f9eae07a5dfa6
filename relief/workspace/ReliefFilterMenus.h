// The relief workspace's filter menu (spikes, median, smoothing, refining, arc limit, the two
// tool-shape correction filters and emboss) and its difference menu (the working relief combined
// with the background relief, or the background made a shifted copy of it). Every filter keeps
// the relief from before in the undo copy and an undo step.
#pragma once

#include "kernel/ToolShape.h"
#include "relief/core/ReliefDifference.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The settings of the correction filter and the draft (parameter group 48).
#pragma pack(push, 1)
struct TDraftSettings {
    float Angle = 2.0f;      // draft angle in degrees
    float Depth = 1.0f;      // draft depth in mm
    int16_t LimitFlanks = 1; // limit the flanks to the draft angle
    int16_t OffsetMode = 2;  // tool-offset mode: 2 the exact shape, 3 the tip
    int16_t BuildWall = 1;   // a sloped wall along the outline
    int16_t AddBorder = 1;   // widen the relief by a border first
    float FilterSize = 0.1f; // correction filter size in mm (tool diameter, border width)
    uint8_t FilterTool = 0;  // 0 a flat tip, 1 a ball
};
#pragma pack(pop)
static_assert(sizeof(TDraftSettings) == 21, "parameter group 48");
inline constexpr int16_t kDraftSettingsGroup = 48;
// The group as stored, with the defaults where it holds nothing usable (a first start).
TDraftSettings ReadDraftSettings();
void WriteDraftSettings(const TDraftSettings& settings);

// Command 1741 and its entries.
void ReliefFilterMenu();
void SpikeFilterCommand();
void MedianFilterCommand();
void SmoothWorkRelief(int kernelSize);
void RefineWorkRelief();
void CircleLimitCommand();
void CircleLimitWorkRelief(float radiusMm);
void SimpleCorrectionCommand();
void CorrectionFilterCommand();
void EmbossWorkRelief();
// How many points a filter changed, on the text row under the menu bar.
void ShowChangedPointCount(int32_t count);
// A ball of the size in mm offset over the working relief; the relief is put back silently when
// the offset fails.
void OffsetWorkReliefByBall(int mode, float size);
// The dialog of the correction filter; true when confirmed.
bool CorrectionFilterDialog(float& size, int16_t& mode, uint8_t& choice);
// Both offsets of the correction filter over the working relief widened by a border of the size.
void RunCorrectionFilter(int mode, uint8_t choice, bool redraw, float size);
// The tool the filters offset with: the size is its diameter; choice 0 a flat tip as wide as the
// size, choice 1 a ball of the size as its radius.
TToolShape CorrectionFilterTool(uint8_t choice, float size);

// Command 1780.
void ReliefDifferenceMenu();

} // namespace vumo
