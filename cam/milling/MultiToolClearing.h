// The path files of multi-tool clearing: stamp mode machines one drawing with a set of up to ten
// tools and a clearing tool, each tool with a path file of its own, "WLayer" + n + ".TMP" (its
// tool block, then its paths). Here: preparing those files, a tool's offset path in depth, the
// corner strokes of a V-tool, the start points of closed paths, the removal of stray stubs, and
// the chip depths that split each tool file into depth passes.
#pragma once

#include "cam/tools/ToolLibrary.h"
#include "cam/tools/ToolSetDialog.h"
#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vumo {

constexpr int kToolFileCount = 16; // "WLayer0.TMP" .. "WLayer15.TMP"
constexpr int kSlotToolFiles = 11; // files 0 .. 9 for the slots, 10 for the clearing tool
constexpr int16_t kClearingToolFile = 10;
constexpr int kStubTableEntries = 3120; // stubs one file's removal keeps track of
constexpr int16_t kChipDepthGroup = 43;

#pragma pack(push, 1)
// Parameter group 43: the depth passes of each tool file 0 .. 10.
struct TChipDepthSettings {
    int16_t Passes[kSlotToolFiles];   // 1 .. 99
    char Division[kSlotToolFiles];    // 'L' equal depth steps, 'V' equal chip volume
    float EntryAngle[kSlotToolFiles]; // degrees of the ramp between passes, 5 .. 90
    float DepthOffset;                // added to all pass depths, 0 .. 10000
};
#pragma pack(pop)
static_assert(sizeof(TChipDepthSettings) == 81 && offsetof(TChipDepthSettings, Division) == 22 &&
                  offsetof(TChipDepthSettings, EntryAngle) == 33 &&
                  offsetof(TChipDepthSettings, DepthOffset) == 77,
              "TChipDepthSettings is parameter group 43");

// ---- Tool files ------------------------------------------------------------------------------
// Creates tool file n holding only the twelve records in front of a path of the tool's block
// (entry number n, path kind 10).
void WriteSlotToolFile(int16_t n, const TToolRecord& tool);
// Empties the tool files 0 .. 15, writes the tools of the slots from 0 on up to the first empty
// slot into the files of their numbers, and the tool of the chosen slot (when it has one) into
// file 10.
void PrepareSlotToolFiles(const TStampToolSlot (&slots)[kToolSetSlots], int16_t chosen);

// ---- Paths -----------------------------------------------------------------------------------
// Appends to target the slot's offset path in depth: stage 2 of the offset engine (whose stage 1
// the caller ran for the contours at Dw) at the slot's width + extra in continuous mode, then
// turned into depths, full depth where there is room and rising where the tool's flank would
// touch the contour; role 'A' keeps only the parts above full depth. Error 52 for a slot whose
// width is not beyond its tip radius + extra (no flank to rise on).
void WriteDepthOffset(std::string_view target, uint8_t side, const TStampToolSlot& slot,
                      float extra, float Dw);
// Appends the paths of source to target with corner strokes: where a path turns by more than
// 36 degrees towards the side of the material (right of the path with sideFlag false, left with
// it), a line to where the flank of the V-tool reaches the surface at the corner and back. Error
// 54 (nothing written) for a slot with a depth, flank angle or width too small.
void AddCornerStrokes(std::string_view source, std::string_view target, bool sideFlag,
                      const TStampToolSlot& slot);
// The box grown by the distance on every side, then widened to include the work area.
void GrowBoxToWorkArea(const TExtentsPairH2R& box, TExtentsPairH2R& result, float distance);

enum : int16_t {
    StartAtSharpestCorner = 2, // the sharpest corner turning the way of the turn flag
    StartInLongestSegment = 3, // the middle of the longest segment
};
// Moves the start point of every closed path of the file (mode 2 or 3; other modes leave the
// file as it is). turnFlag true: corners turning left (counter-clockwise) count, false: turning
// right. The paths are drawn while they are written when the colour is 0 or more.
void SetPathStartPoints(std::string_view file, bool turnFlag, int16_t mode, int16_t colour);

// Removes the stray stubs (paths of a move, a 3D line and a line) of the tool files 0 .. 9
// that touch no other path at either end, one by one; stubs that touch a path stay, and two
// stubs that repeat each other cancel and stay. The start point of each removed stub becomes a
// marker of parameter group 37.
void RemoveStrayStubs();
// The same on one path file behind its tool block; returns the number of stubs removed.
int32_t RemoveStrayStubsFromFile(std::string_view file);

// ---- Chip depths -----------------------------------------------------------------------------
// Splits each tool file 0 .. 10 with a tool into depth passes by the settings of group 43
// (edited first with the edit flag). Message 42 without path data, 526 (nothing changed) when a
// file was already split, 58 for a file without a proper tool block (that file is skipped).
void SplitToolFilesIntoPasses(bool edit);
// The chip-depth dialog: one row per tool file, rows of files without a tool cannot be edited
// (the first always can). True when confirmed.
bool EditChipDepths(TChipDepthSettings& settings, const bool (&hasTool)[kSlotToolFiles]);

} // namespace vumo
