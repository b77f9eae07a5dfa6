// The drivers of the engravers that take short command texts: Roland 3D (machine type 9),
// Roland 2D (type 10) and Gravograph (type 8). They send to the serial port or, with port
// number 0, write one command a line into a file that the user may open after the job. Moves
// shorter than the move tolerance are left out; speeds go out only with the move that needs them.
#pragma once

#include "machine/DriverStream.h"
#include "machine/MachineDriver.h"

#include <memory>

namespace vumo {

enum class EngraverKind : uint8_t { Roland3D, Roland2D, Gravograph };

constexpr const char* kRolandOutputFile = "MKontr_Roland.DAT";
constexpr const char* kGravographOutputFile = "MKontr_Gravo.DAT";

struct TStreamDriverState {
    EngraverKind Kind = EngraverKind::Roland3D;
    float CurrentSpeed = 0; // mm/s, the speed last sent
    float WantedSpeed = 0;  // mm/s, the speed the next feed move needs
    uint8_t LastKind = 0;   // 0 none yet, 10 feed (Roland 2D), 11 rapid, 12 feed
    float LastX = -10000, LastY = -10000, LastZ = -10000;
    uint8_t OptionFlag = 0; // "!NR" was sent at the start: the first tool selection sends nothing
    uint8_t SpindleOn = 0;  // Gravograph
    TDriverStream Out;
};

struct TEngraverModule {
    std::unique_ptr<TStreamDriverState> State; // from the start of a job to its end
};
extern TEngraverModule EngraverModule;

extern const TMachineDriver Roland3DDriver;
extern const TMachineDriver Roland2DDriver;
extern const TMachineDriver GravographDriver;

} // namespace vumo
