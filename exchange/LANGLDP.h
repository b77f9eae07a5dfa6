// The LANG LDP export: the tool paths of a vector file as an LDriver project file (".LDP"), the
// job file of the LDriver machine-control program of LANG engraving and milling machines: a
// fixed header, the path records as they stand, a short trailer and a 128-byte record per tool.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int kLdpMaxTools = 100;

#pragma pack(push, 1)
// One tool of the file, filled from the records of its tool block.
struct TLdpTool {
    float ShankRadius;  // op 150 X
    float TipRadius;    // op 150 Y
    float BallRadius;   // op 151 X
    float XYFeed;       // op 156 X, m/min
    float PlungeDepth;  // op 156 Y
    float Clearance;    // op 156 Z
    float CutWidth;     // the width of the cut at the plunge depth
    float SpindleSpeed; // op 157 X
    float ToolLife;     // op 157 Y
    int32_t Zero36;
    int16_t FlankAngle; // op 150 Z, rounded
    int16_t Station;    // op 157 Z, rounded
    uint8_t Zero44[4];
    int32_t FirstPath; // path records written before the tool's first one
    int32_t PathCount;
    float WorkArea[4]; // lower left X, Y, upper right X, Y
    ShortString<21> Name;
    float PathLength; // mm, in XY
    int32_t Colour;   // RGB
    uint8_t Zero102[5];
    float WorkArea2[4];
    uint8_t Zero123;
    int16_t PlungeFeed; // mm/min
    uint8_t Zero126[2];
};
#pragma pack(pop)
static_assert(sizeof(TLdpTool) == 128 && offsetof(TLdpTool, FlankAngle) == 40 &&
                  offsetof(TLdpTool, FirstPath) == 48 && offsetof(TLdpTool, WorkArea) == 56 &&
                  offsetof(TLdpTool, Name) == 72 && offsetof(TLdpTool, PathLength) == 94 &&
                  offsetof(TLdpTool, Colour) == 98 && offsetof(TLdpTool, WorkArea2) == 107 &&
                  offsetof(TLdpTool, PlungeFeed) == 124,
              "an LDP tool record is 128 bytes");

// The bytes of the LDP file named ldpName (its name and extension stand in the header) for the
// records, with the work area in the tool records. False, and nothing, for more than 100 tools.
bool LdpFileBytes(const std::vector<TVectorRecord>& records, std::string_view ldpName,
                  const TAreaRect& workArea, std::string& bytes);
// Prepares the vector file in place (3D moves, the work area in its heads) and writes the LDP
// file; nothing for a missing or empty vector file or an empty name, message 1290 and no file
// for more than 100 tools. False when nothing (or not all) was written.
bool WriteLdpFile(std::string_view vectorFile, std::string_view ldpFile);
// The file dialog in the export folder (parameter group 11); empty when cancelled.
Str255 ChooseLdpFile();
// The LDriver target (parameter group 51): a full path whose folder exists.
bool LdpTargetValid(std::string_view path);
Str255 ReadLdpTarget();
// The file dialog in the target's folder; the choice is kept only when its folder exists.
void ChooseLdpTarget();
// Writes into the target, after asking before an existing file is replaced; an invalid target
// is asked for first.
void QuickExportLdp(std::string_view vectorFile);
// Command 3130: the options menu (export with the file dialog, into the target, the target).
void ExportLangLdp(std::string_view vectorFile);

} // namespace vumo
