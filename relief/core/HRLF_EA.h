// Relief exchange formats: LANG reliefs (".RLF", read and written), BFF height files (read), and a
// relief written as an ISO program of its points. The engines work on named files; the working
// relief forms check the file before the working relief becomes the undo copy, and put it back
// when the file gives no relief.
#pragma once

#include "state/Progress.h"
#include "state/ShortString.h"
#include "vectordata/ReliefFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vumo {

#pragma pack(push, 1)
// The 128-byte header of an RLF file; then the rows, top row first, each of `Columns` int16
// heights padded with zeros to a multiple of 8 values.
struct TRlfHeader {
    ShortString<8> Name;
    uint16_t Rows;
    uint16_t Columns;
    uint16_t Eighths;    // columns / 8 + 1
    uint16_t Blocks;     // 64-value blocks of the padded rows
    float Height, Width; // rows x pitch, columns x pitch (mm)
    float Pitch;         // mm, the same in X and Y
    int16_t Lowest, Highest;
    float UnitsPerMm;   // 1 / Z step
    uint8_t Unused[91]; // 0
};
// The 128-byte header of a BFF file; then float32 depths (mm, larger is deeper), row after row,
// top row first.
struct TBffHeader {
    uint8_t Unused0[13];
    float PitchX, PitchY;
    uint8_t Unused1[8];
    uint16_t Columns;
    uint8_t Unused2[2];
    uint16_t Rows;
    uint8_t Unused3[93];
};
#pragma pack(pop)
static_assert(sizeof(TRlfHeader) == 128 && offsetof(TRlfHeader, Rows) == 9 &&
                  offsetof(TRlfHeader, Blocks) == 15 && offsetof(TRlfHeader, Pitch) == 25 &&
                  offsetof(TRlfHeader, Lowest) == 29 && offsetof(TRlfHeader, UnitsPerMm) == 33,
              "RLF header layout");
static_assert(sizeof(TBffHeader) == 128 && offsetof(TBffHeader, PitchX) == 13 &&
                  offsetof(TBffHeader, PitchY) == 17 && offsetof(TBffHeader, Columns) == 29 &&
                  offsetof(TBffHeader, Rows) == 33,
              "BFF header layout");

enum class TExchangeError : uint8_t {
    None,
    CannotOpen,   // the source cannot be opened
    BadHeader,    // shorter than its header, or a header that describes no usable relief
    Flat,         // a BFF whose heights are all equal: nothing imported
    CannotCreate, // the target cannot be created
    WriteFailed,  // the target took fewer bytes than written (text 8)
    // Fewer values than the header says (text 28), or the user stopped it after a row: an
    // import keeps the rows before, an export writes no file.
    DataShort,
    Cancelled,
};

// Sees the rows of an import as it writes them: the relief's header before the first row (with
// the height range the rows are drawn in), then every row with its number from the top.
struct TImportRowWatch {
    std::function<void(const TReliefHeader& header)> Begin;
    std::function<void(int32_t row, const int16_t* heights, int32_t columns)> Row;
};

// Reads and checks the header of an RLF file: rows and columns, a padded row of at most 65535
// values, a positive pitch and height unit, lowest not above highest, and at least one whole row.
TExchangeError CheckRlfFile(std::string_view rlfFile, TRlfHeader& header);
// The RLF as an int16 relief file: heights shifted to start at 0 when their range fits (else kept),
// pitch and Z step of the RLF, described as "LANG Relief " and the RLF's name.
TExchangeError ImportRlfRelief(std::string_view rlfFile, std::string_view reliefFile,
                               TProgress& progress, const TImportRowWatch* watch = nullptr);
// beforeReplace runs once the file has passed its check, just before the working relief becomes
// the undo copy (the command keeps an undo step there).
TExchangeError ImportRlfIntoWorkRelief(std::string_view rlfFile, TProgress& progress,
                                       const TImportRowWatch* watch = nullptr,
                                       const std::function<void()>& beforeReplace = {});
// The int16 relief file as an RLF; with different X and Y pitches (text 632) the X pitch is
// taken and pitchesDiffer set. A header whose highest height lies below its lowest is written
// with the full range and rangeRepaired set (the command tells the user, texts 697 and 58). The
// RLF is written whole or not at all: after a cancel or a failure a file of that name stays as
// it was.
TExchangeError ExportRlfRelief(std::string_view reliefFile, std::string_view rlfFile,
                               TProgress& progress, bool& pitchesDiffer,
                               bool* rangeRepaired = nullptr);

// Reads and checks the header of a BFF file and finds its shallowest and deepest values.
TExchangeError CheckBffFile(std::string_view bffFile, TBffHeader& header, float& smallest,
                            float& largest);
// The BFF as an int16 relief file: the deepest point at height 0, the Z step chosen for the depth
// range.
TExchangeError ImportBffRelief(std::string_view bffFile, std::string_view reliefFile,
                               std::string_view description, TProgress& progress);
TExchangeError ImportBffIntoWorkRelief(std::string_view bffFile, std::string_view description,
                                       TProgress& progress,
                                       const std::function<void()>& beforeReplace = {});

// The comment lines at the top of an ISO point program, and the feed of its cuts (mm/min; 1000
// when not above 0).
struct TIsoTitles {
    std::string Title, Version, DateTime;
    float Feed = 1000;
};
// The relief's points as an ISO program, row by row: a move to the row's start at height 0, cuts
// along the row; runs of equal heights shrink to their first and last points. Empty points are
// not cut: the cut lifts to the height of the relief's highest point (at least 0) and moves over
// them. The feed is given with the first cut, and "M30" ends the program. Written whole or not at
// all, as the RLF.
TExchangeError WriteReliefIsoFile(std::string_view reliefFile, std::string_view isoFile,
                                  const TIsoTitles& titles, TProgress& progress);

// Narrows the height range of an int16 relief file in place: a range of more than 32767 steps is
// spread over 0 .. 32767 with the Z step and Z offset changed to keep the heights in mm; empty
// points stay empty. Placeholder ranges in mm of the header repair are replaced by the steps'.
TExchangeError CompressReliefHeightRange(std::string_view reliefFile);

} // namespace vumo
