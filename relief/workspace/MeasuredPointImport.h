// Measured points brought in as the working relief: the WinPC-NC measuring file, the Kuhlmann IBL
// and MF files and the support points of a DXF drawing. Each reads its file into a line file and
// builds the relief from it; a file that cannot be read, a cancel while reading or a file without
// points leaves the working relief as it was.
#pragma once

#include "state/Progress.h"

#include <cstdint>
#include <string_view>

namespace vumo {

enum class TMeasuredFormat : uint8_t { WinPcNcMes, KuhlmannIbl, KuhlmannMf, DxfSupportPoints };

// Reads a file of the format into its line file and builds the working relief from it in the
// given mode of the line import (interactive, quiet or without dialog). True when the relief was
// made; a reader's failure or cancel sets PendingErrorCode 1.
bool ImportMeasuredPointsAsRelief(std::string_view file, TMeasuredFormat format, uint8_t mode,
                                  TProgress& progress);

// ".MES": the grid steps of the file's header are the relief's pitches.
void ImportWinPcNcMesFile(std::string_view mesFile);
// ".IBL" and ".MF": the pitches come from the spacing of the points.
void ImportKuhlmannIblFile(std::string_view file);
void ImportKuhlmannMfFile(std::string_view file);
// ".DXF": the drawing's DXF reader reads the points, their spacing gives the pitches and the
// points close enough to each other are joined into paths.
void ImportDxfSupportPointsFile(std::string_view dxfFile);
// The import menu's entry: asks for the DXF file first.
void ImportDxfSupportPoints();

// The drawing's DXF reader, which the relief folders cannot reach themselves: reads a DXF file
// into a vector file, a text file and a line-type file; false when the reading failed or was
// cancelled. The frame installs it at start-up; until then nothing is read.
struct TMeasuredPointHooks {
    bool (*ReadDxfFile)(std::string_view dxf, std::string_view vectorFile,
                        std::string_view textFile, std::string_view lineTypeFile) =
        [](std::string_view, std::string_view, std::string_view, std::string_view) {
            return false;
        };
};
extern TMeasuredPointHooks MeasuredPointFrame;

} // namespace vumo
