// The hand-over of NC output to outside machine-control programs: the target (HandOverMode of
// parameter group 14) and its settings, the check before an automatic hand-over, and the
// hand-over itself, which writes the target's data file and starts its program.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The targets, in menu order.
enum THandOverTarget : uint16_t {
    HandOverAutoExport = 0,
    HandOverEdiTasc = 1,
    HandOverGPilote = 2,
    HandOverRemote = 3,
    HandOverWinPcNcIso = 4,
    HandOverWinPcNcHpgl = 5,
    HandOverKinetic = 6,
    HandOverMach3 = 7,
    HandOverGieTecDxf = 8,
    HandOverGieTecHpgl = 9,
};
constexpr int kHandOverTargets = 10;

// Command 3190: choose any target and set it up.
void HandOverMenu();
// Choose one of the automatic targets (or the general values).
void ChooseAutoHandOver();
// True when HandOverMode is 4..8.
bool IsAutoHandOverActive();
// True when HandOverMode is 0 (the stored export runs instead of a hand-over).
bool IsAutoExportMode();
// 0 when the automatic hand-over may start, 1 after showing why not.
uint8_t CheckHandOverProgram();
// The general values of NC output as a parameter page.
void HandOverParameters();
// The settings of one target (none for mode 0).
void HandOverTargetDialog(uint16_t mode);
// The WinPC-NC program this system knows of: this host keeps no registry, so none.
Str255 ReadWinPcNcExePath();
// The writers of the files that two of the targets read, handed in by the command: a 2D HPGL
// file and a DXF file of the path file; each true when it wrote the whole file.
struct THandOverWriters {
    bool (*Hpgl2D)(std::string_view input, std::string_view output) = nullptr;
    bool (*Dxf)(std::string_view input, std::string_view output) = nullptr;
};
// Command 3113 of the file dispatcher: hands the path file to the target of HandOverMode.
void HandOverOutput(std::string_view file, const THandOverWriters& writers);

} // namespace vumo
