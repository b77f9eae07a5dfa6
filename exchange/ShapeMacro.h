// The shape-macro interpreter: runs a line-oriented drawing program (routines opened by "PR"
// and closed by "END", a main routine "MAIN", calls of routines with scale, rotation, mirroring
// and repetition; moves, lines, 3D lines, points, rectangles, arcs in five forms, rounded corners
// and layer changes) and hands back the geometry it draws as vector records. The Kuhlmann SOR
// import and the file dialog's preview of ".SOR" files run it.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

enum ShapeMacroError : int16_t {
    MacroOk = 0,
    MacroCancelled = 1,       // Esc (also an "O" line without its direction)
    MacroLoopError = 2,       // "PR" inside a routine; calls nested too deep; endless repetition
    MacroTooManyRoutines = 3, // more than 999 named routines
    MacroNoMain = 4,          // no routine "MAIN"
    MacroWriteError = 5,      // the output cannot be written completely (or grows beyond bounds)
    MacroNumberMissing = 6,
    MacroNumberUnreadable = 7,
    MacroRoundingError = 8, // a corner cannot be rounded
    MacroUnreadable = 9,    // the macro file cannot be read
};

// The bounds that keep a run finite whatever the macro says.
struct TShapeMacroLimits {
    int CallDepth = 64;         // nested calls
    int64_t Lines = 20'000'000; // lines run in all
    size_t Records = 4'000'000; // records drawn in all
};

struct TShapeMacroRun {
    int16_t Error = MacroOk;
    std::string Unrecognised; // first words that are no command, each followed by one blank
    std::vector<TVectorRecord> Records;
};

// Runs the macro text; arcResolution is the arc resolution setting. cancel is asked after
// every line (Esc and the confirmation); none: the run cannot be cancelled.
TShapeMacroRun RunShapeMacroText(std::string_view text, int16_t arcResolution,
                                 const std::function<bool()>& cancel = {},
                                 const TShapeMacroLimits& limits = {});

// Runs a macro file and writes what it draws to the output file (created new; records only).
// The unrecognised words come back cut to maxText characters. A file that cannot be read is
// MacroUnreadable, and no output file is written.
int16_t RunShapeMacro(std::string_view macroFile, std::string_view outputFile, size_t maxText,
                      std::string& unrecognised, bool cancellable = true);

} // namespace vumo
