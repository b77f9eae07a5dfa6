// The driver of the vhf cnc750 control (machine type 4): an HP-GL-like command language over the
// serial port or, with port number 0, into the file "MKontr_vhf.DAT". Before a job it can send
// the control's initialisation file "VHF.DEV" without its comments and blanks. Feed moves at one
// height go through the arc compressor; a job's end sends what it still holds.
#pragma once

#include "machine/ArcRun.h"
#include "machine/DriverStream.h"
#include "machine/MachineDriver.h"

#include <memory>

namespace vumo {

constexpr const char* kVhfOutputFile = "MKontr_vhf.DAT";
constexpr const char* kVhfInitFile = "VHF.DEV";
constexpr float kNoPosition = -10000.0f;

struct TVhfState {
    int32_t CurrentSpeed = 16667; // µm/s, the speed last sent
    int32_t SpindleSent = 0;      // rpm last sent; 0 none
    int32_t WantedSpeed = 16666;  // µm/s
    TArcRun Run;
    uint8_t LastKind = 0; // 0 none, 11 rapid, 12 feed
    float LastX = kNoPosition, LastY = kNoPosition, LastZ = kNoPosition;
    uint8_t Fine = 1; // 1 after a line command, 0 after an arc command
    TDriverStream Out;
};

struct TVhfModule {
    std::unique_ptr<TVhfState> State; // from the start of a job to its end
    bool InitNeeded = false;          // the next start sends the initialisation
};
extern TVhfModule VhfModule;
extern const TMachineDriver VhfDriver;

// The next job start sends the control's initialisation (a new type, a loaded parameter file).
void RequestVhfInit();
// The notes on the vhf setup, shown when the type is chosen.
void ShowVhfNotes();
// The initialisation file's bytes as they go to the control: comments from "{" to the next
// "}", CR or LF and all blanks left out.
std::string StripVhfInit(std::string_view bytes, bool& inComment);

} // namespace vumo
