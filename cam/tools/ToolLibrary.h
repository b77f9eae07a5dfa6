// Tools outside the parameter file: tool library files ".WZB" (the whole tool table, or one
// library block of ten entries) and correction-set files ".AKV" (the tool-set settings of
// parameter group 17, the correction settings of group 7 and the ten tools of a set). Every file
// is checked before it is used: a short or damaged file is refused with a message and changes
// nothing, and a block file is never taken for the whole table.
#pragma once

#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "platform/FileNote.h"
#include "state/ShortString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vumo {

constexpr int16_t kToolSetGroup = 17;
constexpr int16_t kLibraryFolderGroup = 61;
constexpr uint8_t kToolLibraryClass = 11, kCorrectionSetClass = 17;
constexpr int kLibraryBlockTools = 10;

#pragma pack(push, 1)
struct TToolSetSlot {
    int16_t Index; // tool table entry, -1 an empty slot
    char Role;     // '2', '3', 'A' or 'E'
};

// Parameter group 17.
struct TToolSetSettings {
    float SetWidth;      // kept between w and 100 w for methods 'C' and 'D'
    float ClearingAngle; // degrees, -360 .. 360
    float ClearingWidth; // percent, 0 .. 100
    float TipOffset;     // from minus slot 0's tip radius up to 10
    TToolSetSlot Slots[10];
    char Method;     // the clearing letter
    char Base;       // 'G' or 'S'
    char RaisedSunk; // 'E' or 'V'
};

struct TToolLibraryFile {
    TFileNote Note;
    TToolTable Table;
};

struct TLibraryBlockFile {
    TFileNote Note;
    TToolRecord Tools[kLibraryBlockTools]; // table entries n .. n + 9
};

struct TCorrectionSetFile {
    TFileNote Note;
    TToolSetSettings ToolSet;
    TCorrectionSettings Correction;
    TToolRecord
        Tools[kLibraryBlockTools]; // the tool of slot k; an empty slot: the default with colour 12
};

// One tool of stamp mode's set, filled from the slots by the tool-set dialog.
struct TStampToolSlot {
    int16_t Index; // below 0: an empty slot
    int16_t Colour;
    float Depth;
    float Offset;
    float TipRadius;
    float FlankAngle;
    float BallRadius;
    float Width; // offset distance of the tool at its depth
    char Role;
};
#pragma pack(pop)

static_assert(sizeof(TToolSetSettings) == 49 && offsetof(TToolSetSettings, Slots) == 16 &&
                  offsetof(TToolSetSettings, Method) == 46,
              "TToolSetSettings is 49 bytes");
static_assert(sizeof(TToolLibraryFile) == 28204, "a whole tool library file is 28204 bytes");
static_assert(sizeof(TLibraryBlockFile) == 1604, "a library block file is 1604 bytes");
static_assert(sizeof(TCorrectionSetFile) == 1760 &&
                  offsetof(TCorrectionSetFile, Correction) == 253 &&
                  offsetof(TCorrectionSetFile, Tools) == 360,
              "a correction set file is 1760 bytes");
static_assert(sizeof(TStampToolSlot) == 29, "TStampToolSlot");

// ---- Library files (chosen in the file dialog, starting in the folder of group 61) ----------
void ExportToolTable();
void ImportToolTable();
void SaveLibraryBlock(int16_t n);
void LoadLibraryBlock(int16_t n);

// The same on a named file; false when nothing was written or read. A refused file shows its
// message and leaves the table as it was.
bool WriteToolTableFile(std::string_view path);
bool ReadToolTableFile(std::string_view path);
bool WriteLibraryBlockFile(std::string_view path, int16_t n);
bool ReadLibraryBlockFile(std::string_view path, int16_t n);

// ---- Correction sets -------------------------------------------------------------------------
// Writes the settings, group 7 and the slots' tools (from the table copy) as a correction set.
bool WriteCorrectionSetFile(std::string_view path, const TToolSetSettings& settings,
                            const TToolTable& table);
// Reads a correction set: the settings take its tool-set part, group 7 its correction part, and
// each filled slot's record replaces that entry of the table copy (when in range); the copy is
// written into group 15.
bool ReadCorrectionSetFile(std::string_view path, TToolSetSettings& settings, TToolTable& table);
void SaveCorrectionSet(const TToolSetSettings& settings, const TToolTable& table);
void LoadCorrectionSet(TToolSetSettings& settings, TToolTable& table);

// ---- Tool sets -------------------------------------------------------------------------------
void InitToolSetSettings(TToolSetSettings& s);
// The slots from the block that starts at s: every entry with a tool number, in order; slot 0
// takes s when none has one. The roles stay.
void FillSlotsFromBlock(TToolSetSettings& settings, const TToolTable& table, int16_t s);
void ClampSetWidth(TToolSetSettings& settings, const TToolTable& table);

} // namespace vumo
