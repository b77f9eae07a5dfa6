// The relief scaling menu on the working relief: scaled by percentages or distorted to given
// sizes, reduced to a coarser grid, its heights quantised into a number of levels, or its
// resolution doubled. Every change keeps an undo step of the relief first.
#pragma once

#include <cstdint>

namespace vumo {

// The menu: caller 0 from the relief workspace (the info panel beside the scaling dialog).
void ReliefScaleMenu(int caller);
void ScaleReliefCommand(char mode, int caller);
void ApplyReliefScale(char mode, float x, float y, float z);
void SetWorkReliefHeight(float height);
void ReduceWorkRelief(float factor);
void QuantiseReliefSteps();
void DoubleWorkRelief();

} // namespace vumo
