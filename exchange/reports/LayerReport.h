// The layer contents report (command 8917): plate, counts, extents and text of the active layer,
// its tools and the cutting and rapid lengths and times of its paths, written as plain text into
// the work folder's "LAYERINH.TXT" and shown in the text viewer.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vumo {

struct TPathTimes {
    double CutLength = 0;   // mm, plunges included
    double RapidLength = 0; // mm
    double CutTime = 0;     // s
    double RapidTime = 0;   // s
};

// Lengths and times of the records with the tool's plunge depth (mm) and feeds (m/min). Rapid
// moves run at a fixed 100 mm/s; feeds are held to 0.1 .. 10000 mm/s so a tool without feeds
// still gives finite times.
TPathTimes ComputePathTimes(std::span<const TVectorRecord> records, float depth, float feedXY,
                            float feedZ);
// Path starts directly followed by a line.
int32_t CountContours(std::span<const TVectorRecord> records);
// "hh:mm:ss", each part at least two digits, the seconds truncated (after rounding to the
// millisecond).
std::string FormatDuration(double seconds);

// What the report says of one layer, gathered by the command.
struct TLayerReportInput {
    std::string ProductName;
    std::string ProjectName;
    std::string DateTime; // as the program's date and time services give them
    TAreaRect Plate{};
    int16_t Layer = 0;
    std::span<const TVectorRecord> Records;
    int16_t TextLines = 0;
    int32_t TextCharacters = 0;
    TToolRecord LayerTool{}; // the layer's entry of the tool table (used without tool blocks)
    bool LayerToolComplete = true;
};

// The whole report, lines ended by CR LF.
std::string LayerContentsReportText(const TLayerReportInput& in);

// Command 8917.
void WriteLayerContentsReport();

} // namespace vumo
