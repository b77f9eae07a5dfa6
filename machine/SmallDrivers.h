// The three small drivers: PC-NC (machine type 6), whose moves go out in micrometres as the
// shortest words, relative where that is shorter; Mimaki (type 0) with HP-GL-like texts; and
// isel CPM (type 7), whose operations do nothing.
#pragma once

#include "machine/DriverStream.h"
#include "machine/MachineDriver.h"

#include <memory>

namespace vumo {

struct TPcncState {
    float X = 0, Y = 0, Z = 0; // the position last sent, mm
    uint8_t Absolute = 1;      // the next feed move goes out with absolute coordinates
    uint8_t Prefix = 1;        // the next relative feed move begins with "V9,"
    TDriverStream Out;
};
struct TPcncModule {
    std::unique_ptr<TPcncState> State; // from the start of a job to its end
};
extern TPcncModule PcncModule;

extern const TMachineDriver PcncDriver;
extern const TMachineDriver MimakiDriver;
extern const TMachineDriver IselDriver;

} // namespace vumo
