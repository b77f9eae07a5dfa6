// The tool block of path files: twelve records in front of a path that carry its tool, its
// bounds and its length in records, and one op-9 record behind the path.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
struct TToolBlock {
    TVectorRecord Rec[13]; // records 1-12 stand in front of the path, record 13 (op 9) behind it
};
#pragma pack(pop)
static_assert(sizeof(TToolBlock) == 169, "TToolBlock is 13 records");

constexpr int kToolBlockHead = 12; // records written in front of the path

// What made a path: the float in the op-155 record of its tool block.
enum PathKindCode : uint8_t {
    PathKindOutput = 0,     // drawing converted for machine output, job runner, NCI import
    PathKindMultiTool = 10, // multi-tool clearing, special cutting of stamp mode
    PathKindStampProfile = 15,
    PathKindProjection = 33,
    PathKindRelief = 40,
    PathKindContour = 50, // radius correction, offset, inlays, vortex, chamfer
    PathKindHatch = 60,   // hatch clearing, laser hatching, the cycle
    PathKindFeature = 70, // milling features, drilling patterns
    PathKindImport = 80,  // DIN/ISO, LOG and HPGL imports
};

// Fills all 13 records with the tool, the entry number and the kind; the bounds are unpatched
// (0, record count 1).
void FillToolBlock(uint16_t entry, const TToolRecord& tool, TToolBlock& block, float kind);
// A file that holds only the tool block of the tool (quiet: a failure only sets ResultCode).
void WriteToolBlockFile(const TToolRecord& tool, int32_t slot, std::string_view fileName);
// Writes records 1-12 at the handle's current position, which is returned in both positions.
void WriteToolBlock(uint16_t entry, uint16_t handle, const TToolRecord& tool, float kind,
                    TToolBlock& block, int32_t& startPos, int32_t& startPos2);
// Puts the path's bounds and the block's record count (from its first record to its op-9
// record) into records 1, 2 and 4 of a block's head.
void PatchToolBlockHead(TVectorRecord* head, const TExtentsPairH2R& extents, int32_t count);
// Puts the path's bounds and record count into records 1, 2 and 4, rewrites records 1-4 at the
// start position and writes the op-9 trailer at the end position.
void PatchToolBlock(uint16_t handle, const TExtentsPairH2R& extents, TToolBlock& block,
                    int32_t startPos, int32_t endPos);

// The same on a file: the block appended at its end (its start record comes back) and, once the
// path follows, patched with the file's end.
void AppendToolBlock(std::string_view file, uint16_t entry, const TToolRecord& tool, float kind,
                     TToolBlock& block, int32_t& startPos);
void PatchToolBlockAtEnd(std::string_view file, const TExtentsPairH2R& extents, TToolBlock& block,
                         int32_t startPos);

// The most blocks that are collected; the records of later blocks only overwrite the spare entry.
constexpr int32_t kMaxCollectedBlocks = 199;

struct TCollectedBlocks {
    std::vector<TToolRecord> Tools; // 200 entries, entry k the tool of block k
    std::vector<int32_t> Positions; // the record index of each block's op-150 record
    int32_t Count = 0;              // at most 199
};

// The tools and op-150 positions of the blocks of an open data file, read in chunks.
void CollectToolBlocks(uint16_t handle, TCollectedBlocks& blocks);

// Reads up to n records of the file's own size from its start into 13-byte records (9-byte
// records get Z = 0). Returns the number read.
int32_t ReadFirstRecords(std::string_view name, TDataFileType type, TVectorRecord* out, int32_t n);
// True when the file starts with a tool block (ops 1, 5, 6, 7, 150, 151, 152 in a row within its
// first twelve records, after an optional leading angle record).
bool HasNcBlockHeader(std::string_view name);

} // namespace vumo
