// HP-GL and isel-ADI: the plain HP-GL output (a vector file as pen moves and strokes, pens by
// layer or tool), the isel-ADI output that shares its buffered writing, and the HP-GL import,
// which reads plotter files (HP-GL, HP-GL/2, with PCL and device-control escapes around them)
// into the layers, one layer per pen. The settings of parameter group 2 are state/HpglSettings.h;
// their dialogs belong to the HP-GL menu of the machine dialects (machine/HPGL_3D.h).
#pragma once

#include "state/HpglSettings.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// ---- Plain HP-GL output ----------------------------------------------------------------------
// Command 3103: asks for the file (folder of parameter group 11, the stored extension) and
// writes the vector file to it.
void ExportPlainHpgl(std::string_view vectorFile);
// The file dialog of the HP-GL output; empty when cancelled.
Str255 ChooseHpglOutputFile();
// Writes the vector file as HP-GL with the settings of group 2, drawing it as it goes; false when
// cancelled with Esc (message 8) or when a write failed.
bool WriteHpglStream(std::string_view vectorFile, std::string_view outputFile);
// The HP-GL text of records in memory, as WriteHpglStream writes it.
std::string HpglTextOfRecords(const std::vector<TVectorRecord>& records,
                              const THpglSettings& settings);
// A length in millimetres in plotter units: scaled, offset, rounded half to even, clamped to
// -1,000,000..1,000,000.
int32_t HpglPlotterUnits(float mm, float scale, int16_t offset);

// ---- isel-ADI output -------------------------------------------------------------------------
// Command 3108: asks for the ".OUT" file (folder of parameter group 11) and writes it.
void WriteIselAdiFile(std::string_view vectorFile);
bool WriteIselAdiStream(std::string_view vectorFile, std::string_view outputFile);
std::string IselAdiTextOfRecords(const std::vector<TVectorRecord>& records);

// ---- HP-GL import ----------------------------------------------------------------------------
// What one import read: vector records, with a layer marker (128, n) where a pen selects layer
// n; the records before the first marker belong to the target file.
struct THpglImport {
    std::vector<TVectorRecord> Records;
    bool Stopped = false; // a syntax error ended the reading; what came before is kept
    std::string Report;   // the unsupported commands met, each followed by ";"
};
// The scanner's limits and inputs of one run.
struct THpglReadSettings {
    float Scale = 0.025f;       // millimetres per plotter unit
    int16_t HighestLayer = 0;   // pens wrap at the layer count
    int16_t ArcResolution = 26; // steps per radian without a chord angle
    float ArcStepsMin = 3.8197186f, ArcStepsMax = 80.0f;
};
void ReadHpglText(std::string_view text, const THpglReadSettings& settings, THpglImport& out);
// Command 3008: asks for the file (folder of parameter group 50) and imports it.
void ImportHpglFile(std::string_view target);
// Imports a named file into the target (the active layer file) and the layers its pens choose.
void ReadHpglFile(std::string_view target, std::string_view hpglFile);

} // namespace vumo
