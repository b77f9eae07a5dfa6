// DXF: the reader of AutoCAD DXF files (ASCII, releases up to R12 read as they are, later ones
// after a warning) and the import that brings what it read into the drawing. The reader turns a
// file into three intermediate results: vector records with layer markers and line-type changes,
// text lines in their 160-byte parameter form, and the dash patterns of the line types. The
// import flattens the curves, cuts dashed lines into dashes, may join the pieces of each layer
// into contours, puts the records into the layer files and appends the texts to the text lines.
#pragma once

#include "kernel/fonts/HZE_layout.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vumo {

// Warning flags of a run.
enum DxfWarning : uint8_t {
    DxfUndefinedBlock = 1,     // an INSERT names a block that no BLOCK defines
    DxfUndefinedLayer = 2,     // an entity names a layer that the LAYER table does not hold
    DxfUndefinedStyle = 4,     // a text names an undefined text style
    Dxf3DEntities = 8,         // 3DLINE, SOLID or TRACE entities were read as 2D
    DxfUndefinedLineType = 16, // an undefined line type, or one that no layer resolves
};

// The result of a run.
enum DxfResult : uint8_t {
    DxfDone = 0,
    DxfCannotOpen = 1,
    DxfCannotCreate = 2,
    DxfCancelled = 3,
    DxfWriteError = 4,
    DxfBadGroupCode = 5, // a group code line that is no integer: reading stopped there
};

constexpr int kDxfMaxDashes = 12;

#pragma pack(push, 1)
// One line type of the line-type file: its index, its element count and its pattern, the lengths
// multiplied by $LTSCALE (positive: line, negative: gap; entries not given are 0).
struct TDxfLineTypeRecord {
    uint8_t Index;
    uint8_t Elements;
    float PatternLength;
    float Dashes[kDxfMaxDashes];
};
#pragma pack(pop)
static_assert(sizeof(TDxfLineTypeRecord) == 54 &&
                  offsetof(TDxfLineTypeRecord, PatternLength) == 2 &&
                  offsetof(TDxfLineTypeRecord, Dashes) == 6,
              "a line-type record is 54 bytes");

// Records beyond the vector records of the drawing ops: the line type of what follows (X: its
// index) and the layer name of a layer marker in the form of the two tool-name records.
constexpr uint8_t OpDxfLineType = OpCarried22;

// Everything a run found besides its records.
struct TDxfReport {
    uint8_t Result = DxfDone;
    uint8_t Warnings = 0;
    int32_t Entities = 0;      // entities written (a block's entities once per insertion)
    int32_t StopLine = 0;      // a damaged file: the line at which reading stopped
    bool Truncated = false;    // the file ended inside an entity or a section
    bool TooLarge = false;     // the inserts would have written more than the reader takes
    std::string TooLargeBlock; // the block whose insertion would have passed the limit
    int32_t TextsRepaired = 0; // texts whose height, width or slant had to be set right
    int32_t TextsSkipped = 0;  // texts that could not be placed
    int32_t TextsNoRoom = 0;   // texts beyond the 4000 lines of the text-line store
    int32_t Rejected = 0;      // entities left out for coordinates that are no usable numbers
    // Entities and sections that the reader does not read, by name, with their counts.
    std::vector<std::pair<std::string, int32_t>> SkippedEntities;
    std::vector<std::pair<std::string, int32_t>> SkippedSections;
};

// The limits of one run: a file whose inserts nest or repeat beyond them is read up to them.
struct TDxfLimits {
    int32_t MaxInsertDepth = 16;
    int64_t MaxEntities = 5'000'000;   // entities written, inserted ones counted one by one
    int64_t MaxBlockWalks = 5'000'000; // blocks walked by insertions, empty ones included
    int64_t MaxCutPieces = 100'000;    // dashes of one segment; more: the segment stays solid
};

// The reader's results held in memory.
struct TDxfOutput {
    std::vector<TVectorRecord> Records;
    std::vector<TTextLine> Texts; // the 160-byte parameter parts; the frames stay empty
    std::vector<TDxfLineTypeRecord> LineTypes;
    TDxfReport Report;
};

// ---- The reader ------------------------------------------------------------------------------
// The release number of "$ACADVER" within the first 51 lines of a file's start (1009 for AC1009),
// 0 when the start names none or it does not read as a number.
int32_t DxfRelease(std::string_view head);
// The release check: for releases from 1010 on an information box (and, for unknown releases,
// the release text in the top bar) says that the file is read as far as R12 reaches.
void CheckDxfVersion(std::string_view file);
// Reads DXF text held in memory. A run keeps no state between calls.
void ReadDxfText(std::string_view text, TDxfOutput& out, const TDxfLimits& limits = {});
// Reads a DXF file into the vector file (13-byte records), the text file (160-byte records)
// and the line-type file (54-byte records). Esc (with confirmation) cancels: the vector and
// text files are then deleted.
void ReadDxfFile(std::string_view dxf, std::string_view vectorFile, std::string_view textFile,
                 std::string_view lineTypeFile, TDxfReport& report);

// ---- The import ----------------------------------------------------------------------------
// Command 3026: asks for the file (folder of parameter group 50) and imports it.
void ImportDxf();
// Imports a named file; ask offers the joining of contours (message 3721).
void ImportDxfFile(std::string_view file, bool ask);
// Cuts the lines of "VekAR1.TMP" into the dashes of their line types ("Linetype.TMP").
void ApplyDxfLineTypes();
// With ask and the user's yes, joins the pieces of each layer of "VekAR1.TMP" into contours.
void JoinImportedContours(bool ask);
// Appends the text lines of "VekAR2.TMP" to the text lines of the drawing; the number appended.
int32_t AppendImportedTextLines(TDxfReport& report);

} // namespace vumo
