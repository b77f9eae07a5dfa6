// The position view of the export helper: the output about to be exported ("VekAR1.TMP") walked
// by tool, path, record or travelled distance, or picked in the view, and cut so that it starts
// at the chosen position (to resume an interrupted job); and the output reduced to one tool
// block.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int32_t kMaxOutputPaths = 99999;
constexpr int32_t kMaxOutputTools = 200;

struct TOutputPath {
    int32_t First = 0; // the record that starts the path
    int32_t Last = 0;  // its last line record
    float Length = 0;  // drawn length, mm
};
struct TOutputTool {
    int32_t First = 0; // the block's op-1 record
    int32_t End = 0;   // its op-9 record
    float Length = 0;
};

// Paths past the table's last entry count to the last one; tools past it to the last tool.
struct TOutputPathTable {
    int32_t Tools = 0;   // op-157 records
    int32_t Records = 0; // records of the file
    float Total = 0;     // drawn length, mm
    int32_t BlocksEnded = 0;
    std::vector<TOutputPath> Paths; // at least one (an empty path for a file without paths)
    std::vector<TOutputTool> ToolList = std::vector<TOutputTool>(kMaxOutputTools);
};
void BuildOutputPathTable(std::span<const TVectorRecord> records, TOutputPathTable& table);

struct TOutputPosition {
    int32_t Record = 0;
    int32_t Path = 0;
    int32_t Tool = 0;
    float Distance = 0; // along the drawn length up to the record, mm
};
enum class TPositionChange { Tool, Path, Record, Distance };
// Brings the other values in line with the one that was changed.
void SyncOutputPosition(std::span<const TVectorRecord> records, const TOutputPathTable& table,
                        TPositionChange changed, TOutputPosition& position);

// The line record nearest to the point (its segment from the record before), or -1.
int32_t NearestOutputSegment(std::span<const TVectorRecord> records, float x, float y);

// The output cut to start at the position: the current tool block's twelve head records, a move
// to the position's point, everything after it; the block's count brought up to date.
std::vector<TVectorRecord> RestartOutputAt(std::span<const TVectorRecord> records,
                                           const TOutputPathTable& table,
                                           const TOutputPosition& position);
// The records of the tool block whose op-150 record stands at the position: from four records
// before it up to its op-9 end record.
std::vector<TVectorRecord> ToolBlockRecords(std::span<const TVectorRecord> records,
                                            int32_t op150Position);

// The commands of the export helper.
void ShowOutputPosition(std::string_view file);
void KeepOneToolBlock(std::string_view file);

} // namespace vumo
