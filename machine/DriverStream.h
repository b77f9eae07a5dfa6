// What the text-speaking machine drivers share: the one routine that sends a command text to the
// port (or, with no port set, writes it as a line of the driver's output file), the turning of
// a port failure into the machine error word, and the number texts of their command languages.
#pragma once

#include "platform/RunTime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

// Stores a failure of the port layer (ComStatus not 0) in MachineError, unless an error is
// stored already; with clearStatus the port status goes back to 0, so that the port layer's
// later waits start clean while MachineError keeps the driver from sending. True on a failure.
bool StorePortFailure(bool clearStatus = false);

struct TDriverStream {
    bool FileMode = false;    // no port: every text is a line of the output file
    bool PurgeInput = false;  // the input queue is purged before each text
    bool ClearStatus = false; // see StorePortFailure
    std::string Terminator;   // appended to each text on the port
    TFile File;
    bool FileOk = false;
    std::string FileName; // in the work folder
};

// Creates the output file empty (a failure is MachineError class 12).
void OpenDriverFile(TDriverStream& out, std::string_view name);
void CloseDriverFile(TDriverStream& out);
// Sends a text: nothing while MachineError is set or for an empty text.
void SendDriverText(TDriverStream& out, std::string_view text);

// A value to the nearest whole number (half to even), held to the 32-bit range.
int32_t DriverWhole(double v);
std::string WholeText(double v);
// A length in steps of the resolution as whole-number text; 0 without a resolution.
inline std::string StepsText(float value, float resolution) {
    return WholeText(resolution > 0 ? value / resolution : 0.0);
}
// A value with a fixed number of decimals; with trim, trailing zeros (and then a trailing
// point) are removed. Never "-0".
std::string DecimalText(double v, int decimals, bool trim);

} // namespace vumo
