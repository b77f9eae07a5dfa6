// The DXF writer: a vector file (as a rule the path file "VekAR1.TMP") as an ASCII DXF file that
// holds only an ENTITIES section, either as separate LINE and ARC entities or as POLYLINE
// entities with their vertices. Layers are named by their numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

enum DxfExportMode : uint8_t {
    DxfLinesAndArcs = 1,
    DxfPolylines = 2,
    DxfLinesAndArcsOnLayer1 = 3,
};

// The export options of parameter group 21: the decimals (3-8) and the mode (1-2).
struct TDxfExportOptions {
    uint8_t Decimals = 4;
    uint8_t Mode = DxfLinesAndArcs;
};
TDxfExportOptions ReadDxfExportOptions();
void WriteDxfExportOptions(const TDxfExportOptions& options);

// Command 3104: asks for the file name (folder of parameter group 11) and the options.
void ExportDxf(std::string_view file);
// The export with the stored options, asking nothing (the hand-over); true when written.
bool ExportDxfFile(std::string_view file, std::string_view output);
// The options dialog; false when cancelled.
bool AskDxfExportOptions(TDxfExportOptions& options);
// Writes the file; false when nothing or not all of it could be written (message 8 was shown).
bool WriteDxf(std::string_view file, std::string_view output, int decimals, uint8_t mode,
              float scale);
// The DXF text of records in memory, as WriteDxf writes it (without the arc fitting).
std::string DxfTextOfRecords(const void* records, size_t count, int decimals, uint8_t mode,
                             int16_t layer, float scale);

} // namespace vumo
