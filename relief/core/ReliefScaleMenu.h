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
// The scaling popup in percent at (x, y), 440 x 105 pixels, over the values given: the
// proportional switch (on at the start) and X, Y and Z from 1 to 10000. True with the values
// when accepted; a cancel leaves them as they were.
bool EditScalePercentages(int16_t x, int16_t y, float (&percent)[3]);

} // namespace vumo
