// The scale, mirror and tilt menu of the relief workspace: its choices and values kept in
// parameter group 66, the scale and reduce editors, the tilt dialog with its preview, and the tilt
// of the working relief when the menu is applied with the tilt chosen.
#pragma once

#include "state/ReliefSettings.h"

#include <cstdint>

namespace vumo {

// Command 1813 with 1: needs a working relief and applies the tilt; with 0 it only edits the
// settings.
void ScaleMirrorTiltRelief(uint8_t fromWorkspace);
// The tilt dialog: the two angles on steppers above a preview of the leaned working relief; OK
// takes them into the settings, a cancel keeps them.
void TiltReliefPreview(TScaleTiltSettings& settings);
// The reduce editor: a factor in percent from 1 to 100, starting at 100; true with the share
// (percent / 100) unless cancelled.
bool EditReduceFactor(float& share);
// The working relief tilted by the angles (degrees) replaces it; false when it could not be.
bool TiltWorkRelief(float angleX, float angleY);

} // namespace vumo
