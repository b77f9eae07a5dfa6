// The tool table (parameter group 15): 200 tool records, entries 0-49 the tools of the drawing
// layers, 50-199 library slots. Every service reads the whole group, works on its copy and, where
// it changes something, writes the group back; nothing holds the table between calls.
#pragma once

#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

constexpr int kLayerToolCount = 50;
constexpr int16_t kToolTableGroup = TToolTable::kGroup;

void ReadToolTable(TToolTable& table);
void WriteToolTable(const TToolTable& table);

// ---- Table access --------------------------------------------------------------------------
void GetTool(int16_t index, TToolRecord& tool);
void PutTool(const TToolRecord& tool, int16_t index);
bool AnyToolDefined(int16_t last);
bool IsDefaultTool(const TToolRecord& tool);
bool ToolOutOfRange(const TToolRecord& tool);
// Brings a record below version 53 to 53 (clears bytes 107 and 124-131).
void UpgradeToolRecord(TToolRecord& tool);

// ---- Checks ----------------------------------------------------------------------------------
enum : uint8_t {
    ToolNeedsDepth = 1,
    ToolNeedsTip = 2,
    ToolNeedsFeed = 4,
    ToolNeedsPlunge = 8,
    ToolNeedsNumber = 16,
    ToolNeedsAll = 31
};
uint8_t CheckToolValues(const TToolRecord& tool, uint8_t bits);
bool ToolComplete(const TToolRecord& tool);
// The message that names the first missing value of CheckToolValues' answer; 0 when none is.
int16_t ToolIncompleteMessage(uint8_t missing);

// ---- Active layer ----------------------------------------------------------------------------
float ActiveToolWidth();
bool ActiveToolUsable();

// ---- Built-in tools --------------------------------------------------------------------------
bool BuiltInToolFits(const TToolRecord& tool);
void EnsureRasterTool(int16_t index);
void EnsureReliefStartTool(int16_t index);
void MakeLaserTool(TToolRecord& tool, int16_t layer, float beamWidth);

// ---- Tool blocks -----------------------------------------------------------------------------
// A tool block record into the tool; shape and depth values that are no number or beyond any
// tool (10000 mm, 180 degrees) are read as 0.
void ApplyToolBlockRecord(const TVectorRecord& record, TToolRecord& tool);
void ToolFromBlock(const TToolBlock& block, TToolRecord& tool);
void ReadToolBlockOfFile(std::string_view fileName, TToolRecord& tool);

// ---- Tool list text --------------------------------------------------------------------------
Str255 FormatToolValue(uint8_t width, uint8_t decimals, float value);
// The caller's name loses its trailing blanks.
void ToolListLine(TToolRecord& tool, Str255& text);

} // namespace vumo
