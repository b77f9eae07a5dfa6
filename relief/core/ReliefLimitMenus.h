// The menus that turn and limit the working relief: mirroring, inverting and quarter turns, the
// cut-out of a rectangle, the border, the upper and lower height limits with their level picker,
// the depth limit and the height threshold view. Each is a thin shell over the kernels of
// relief/core/ReliefTransforms.h: it asks, keeps an undo step, moves the working relief to its
// undo copy and lets the kernel write the new one.
#pragma once

#include "relief/core/ReliefTransforms.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The rotate and mirror menu (message 42 without a working relief).
void ReliefRotateMenu();
// Transforms a relief file in place through its ".BAK" copy ("RELAR0.BAK" for the working
// relief, which is then drawn again); an undo step is kept first.
void TransformRelief(std::string_view fileName, TReliefTransform type);
// A quarter turn of the working relief, counter-clockwise seen from above when positive.
void RotateWorkRelief(bool positive);

// The limits menu: callerFlag 0 from the relief workspace (the border asks with the Z offset
// where heights are shown absolute), otherwise from other workspaces.
void ReliefLimitsMenu(int callerFlag);
// Its entries: a rectangle drawn in the view cut out of the working relief, the border dialog,
// and the upper (mode 2) or lower (mode 3) height limit at a level the user chooses.
void ExtractReliefRect();
void ReliefBorderDialog(int callerFlag);
void ApplyReliefBorder(TBorderMode mode, float widthMm, float heightMm);
void LimitReliefHeight(int mode);

// The one-slider height picker: the level (mm, with the Z offset where heights are shown
// absolute) between lowest and highest, the working relief previewed as it would be limited
// (mode 2 upper, 3 lower) or its height threshold (mode below 0). False when cancelled.
bool ReliefLevelPicker(float& level, int mode, const TReliefHeader& header, float lowest,
                       float highest);

// The range readout of the level pickers: "Max=" and "Min=" with three decimals.
void ShowLevelRange(float lowest, float highest);

// The depth limit: its menu (millimetres or percent), and the work.
void ReliefDepthLimitMenu();
void ReliefDepthLimit(bool percent);
// The height threshold of the working relief shown at a level the user moves; nothing changes.
void ShowReliefHeightThreshold();

} // namespace vumo
