// The driver of the Kuhlmann control (machine type 5): text commands over the serial port, an
// initialisation dialogue that tells the machine its resolutions and work area, the arc
// compressor for feed moves at one height, the tool length search on the sensor and the reading
// of the axis position.
#pragma once

#include "machine/ArcRun.h"
#include "machine/DriverStream.h"
#include "machine/MachineDriver.h"

#include <memory>

namespace vumo {

struct TKuhlmannState {
    float CurrentSpeed = 0; // m/min, the speed last sent
    float WantedSpeed = 1.0f;
    TArcRun Run;
    float LastX = -10000, LastY = -10000, LastZ = -10000;
    TDriverStream Out;
};

struct TKuhlmannModule {
    std::unique_ptr<TKuhlmannState> State; // from the start of a job to its end or abort
};
extern TKuhlmannModule KuhlmannModule;
extern const TMachineDriver KuhlmannDriver;

// The code 0 .. 127 of a spindle speed: speeds up to 127 are their own code.
int KuhlmannSpindleCode(float speed);
// The first number of a reply (a run of digits, "+", "-" and "."), from a position on; 0 when
// none converts. at moves past it.
double KuhlmannNumber(const std::string& reply, size_t& at);

} // namespace vumo
