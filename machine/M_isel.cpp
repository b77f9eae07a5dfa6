#include "machine/SmallDrivers.h"

namespace vumo {

namespace {

// The isel CPM control takes its programs from its own software: the type keeps the settings
// only, and no operation reaches a machine.
float IselMeasure(TMachineSettings&) {
    return 0.0f;
}
bool IselJoystick(TMachineSettings&, float&, float&, int16_t&) {
    return false;
}
bool IselSupports(TMachineSettings&, int16_t) {
    return false;
}

} // namespace

const TMachineDriver IselDriver = [] {
    TMachineDriver d;
    d.MeasureToolLength = IselMeasure;
    d.ReadJoystickPosition = IselJoystick;
    d.Supports = IselSupports;
    return d;
}();

} // namespace vumo
