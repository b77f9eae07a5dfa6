// The DIN/ISO program import: an NC program in the word-address format (G-code) read back into
// vector records. Rapid moves become moves, linear moves lines, G2/G3 arcs arc records (arcs in
// the XZ and YZ planes and helices as the lines of their flattened path); the machine state is
// modal as on a controller. The reader works on text in memory; the front end
// asks for the options, brings the result into the layer files and reports.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The options byte (DinIsoImportOptions of the general settings).
enum DinIsoOption : uint8_t {
    DinIsoCentreMask = 3,   // 1 automatic, 2 incremental, 3 and 0 absolute I and J
    DinIso3D = 4,           // lines keep their depth (op 12), tool changes write tool blocks
    DinIsoKeepTools = 8,    // with DinIso3D: the tool blocks reach the target
    DinIsoInch = 16,        // coordinates and radii in inches
    DinIsoRapidPoints = 32, // with DinIso3D: rapid moves become points with their depth
};
constexpr uint8_t kDinIsoDefaultOptions = 5;

// What the caller asks of a run.
enum DinIsoCallerFlag : uint8_t {
    DinIsoAppend = 1,    // append to the target; otherwise the target is made anew
    DinIsoNoDialog = 2,  // no options dialog: the default options
    DinIsoNoZShift = 16, // no offer to shift Z
    DinIsoKeepView = 32, // the view stays as it is (the lines go elsewhere than the drawing)
};

// The errors that stop a run; nothing is imported then.
enum DinIsoError : uint8_t {
    DinIsoOk = 0,
    DinIsoBadNumber = 1,
    DinIsoWriteFailed = 2,
    DinIsoKDeclined = 3,
    DinIsoExpression = 4, // a parameter or an expression that is not worked out
    DinIsoSubprogram = 5, // an O-word of a subprogram, loop or condition
};

// The questions of a run; unset ones answer no.
struct TDinIsoUi {
    // Asked at the first K word: go on without its value?
    std::function<bool()> AcceptKWords;
    // Asked at the first G20 (inch) or G21 (millimetre) word that differs from the units of the
    // options, with its program line: true reads the program in the units it sets from there on.
    std::function<bool(bool inch, int32_t line)> FollowUnits;
    // Polled after every program line: true ends the reading (what was read is kept).
    std::function<bool()> Cancelled;
};

struct TDinIsoRead {
    std::vector<TVectorRecord> Records; // in millimetres
    uint8_t Error = DinIsoOk;
    bool SomethingWritten = false; // a line or an arc was met
    float HighestZ = 0;            // of the linear moves and flattened arcs, in millimetres
    int32_t AbsoluteCount = 0, IncrementalCount = 0;
    // Arcs met while their start or end was still unknown: they are left out.
    int32_t RefusedArcs = 0, FirstRefusedLine = 0;
    // Where an error stopped the reading: the program line (counted from 1) and its text.
    int32_t StopLine = 0;
    std::string StopText;
};

// Reads a whole program. toolName names the tool blocks of the 3D mode ("DIN/ISO " and it).
void ReadDinIsoText(std::string_view text, uint8_t options, std::string_view toolName,
                    const TDinIsoUi& ui, TDinIsoRead& out);

// The clean-up of 2D results: runs of moves shrink to their last one, the zero-length line that
// a Z-only plunge leaves behind disappears, moves that nothing follows are dropped and layer
// markers are removed.
std::vector<TVectorRecord> CleanUpDinIsoRecords(const std::vector<TVectorRecord>& in);

// The options dialog; false when it was cancelled (the options are then left as they were).
bool DinIsoOptionsDialog(uint8_t& options);
uint8_t ReadDinIsoOptions();
void WriteDinIsoOptions(uint8_t options);

// Imports a program into the target vector file (caller flags above).
void ImportDinIsoProgram(std::string_view program, std::string_view target, uint8_t callerFlags);
// A program as 3D lines into a new line file for the relief import: the default options, no
// dialog, the depths kept and the view left alone.
void ConvertIsoNcToLines(std::string_view program, std::string_view lineFile);
// Command 3027: asks for the program (any name, folder of parameter group 50) and appends it to
// the target.
void ImportDinIsoCommand(std::string_view target);

} // namespace vumo
