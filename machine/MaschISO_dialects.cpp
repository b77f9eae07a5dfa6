// The dialects of the DIN/ISO output driver as data: the words each controller is sent for
// comments, numbers, tools, spindle, feed, coolant and moves, in the controller's own words.
// The driver (MaschISO.cpp) fills in the values.
#include "machine/MaschISO.h"

namespace vumo {

namespace {

using N = TIsoNumbers;
using F = TIsoFeedUnit;

// clang-format off
constexpr TIsoDialect kIsoDialects[kIsoDialectCount] = {
    {.code = 0, .commentOpen = "(", .commentClose = ")", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M8", .coolantOff = "",
     .rotaryWord = " A", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 1, .commentOpen = "(", .commentClose = ")", .startBlock = false, .blockEnd = " *\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M13", .coolantOff = "M3",
     .rotaryWord = " B", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 2, .commentOpen = "(", .commentClose = ")", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M8", .coolantOff = "",
     .rotaryWord = " A", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = true, .coolantWithRapid = false},
    {.code = 3, .commentOpen = ";", .commentClose = "", .startBlock = true, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MetresPerMinute, .coolantOn = "M8", .coolantOff = "",
     .rotaryWord = " A", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 4, .commentOpen = "(", .commentClose = ")", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Dot, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 54000,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M8", .coolantOff = "",
     .rotaryWord = " A", .swapsYZ = false, .rapid = "R", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 5, .commentOpen = "(", .commentClose = ")", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M8", .coolantOff = "",
     .rotaryWord = " B", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 6, .commentOpen = "", .commentClose = "", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = true,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M3 M8", .coolantOff = "M3",
     .rotaryWord = " A", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 7, .commentOpen = "(", .commentClose = ")", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "G11 S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "G11 F", .feedUnit = F::MmPerMinute, .coolantOn = "G13 M8", .coolantOff = "G13 M9",
     .rotaryWord = "", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 8, .commentOpen = "(", .commentClose = ")", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M3 M8", .coolantOff = "M3",
     .rotaryWord = " C", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 9, .commentOpen = ";", .commentClose = "", .startBlock = true, .blockEnd = "\r\n",
     .numbers = N::Micrometres, .numbersEveryBlock = true, .toolPrefix = "GETTOOL ", .headTools = false,
     .spindlePrefix = "SPINDLE CW RPM", .spindleSuffix = " TIME2000", .spindlePercentOf = 0,
     .feedPrefix = "VEL ", .feedUnit = F::MicronsPerSecond, .coolantOn = "COOLANT ON",
     .coolantOff = "COOLANT OFF",
     .rotaryWord = " A", .swapsYZ = false, .rapid = "FASTABS", .linear = "MOVEABS",
     .ownBlocks = true, .coolantOwnBlock = true, .coolantWithRapid = false},
    {.code = 10, .commentOpen = "(", .commentClose = ")", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M3 M8", .coolantOff = "M3",
     .rotaryWord = " A", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 11, .commentOpen = "", .commentClose = "", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M8", .coolantOff = "M9",
     .rotaryWord = " A", .swapsYZ = true, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 12, .commentOpen = ";", .commentClose = "", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M36", .coolantOff = "",
     .rotaryWord = " A", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = true},
    {.code = 13, .commentOpen = "(", .commentClose = ")", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerSecond, .coolantOn = "M8", .coolantOff = "",
     .rotaryWord = " A", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
    {.code = 14, .commentOpen = "", .commentClose = "", .startBlock = false, .blockEnd = "\r\n",
     .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
     .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
     .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "M8", .coolantOff = "M9",
     .rotaryWord = " A", .swapsYZ = false, .rapid = "G0", .linear = "G1",
     .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false},
};

// A code the driver does not know: the common words and no coolant word.
constexpr TIsoDialect kUnknownIsoDialect = {
    .code = -1, .commentOpen = "(", .commentClose = ")", .startBlock = false, .blockEnd = "\r\n",
    .numbers = N::Default, .numbersEveryBlock = false, .toolPrefix = "T", .headTools = false,
    .spindlePrefix = "S", .spindleSuffix = "", .spindlePercentOf = 0,
    .feedPrefix = "F", .feedUnit = F::MmPerMinute, .coolantOn = "", .coolantOff = "",
    .rotaryWord = " A", .swapsYZ = false, .rapid = "G0", .linear = "G1",
    .ownBlocks = false, .coolantOwnBlock = false, .coolantWithRapid = false};
// clang-format on

} // namespace

// Finds the row by position rather than by searching, so a lookup costs one range check and one
// array access and cannot fail. The result refers to a constant with static storage, either a
// table row or the fallback row, so a caller may keep the reference for the whole program run and
// must not free it. Nothing here depends on a running job, so the words of a dialect can be asked
// for before a driver state exists.
const TIsoDialect& IsoDialectOf(int16_t dialect) {
    // The check covers both ends because the code is a signed 16-bit number: -1 would read before
    // the table and 15 just past its last row, 14. Both get the fallback row, whose own code is
    // -1, so a caller can tell it from a real dialect. Only the words fall back: the block scripts
    // are looked up by the job's dialect number itself, and no script row lists a number outside 0
    // to 14, so such a job gets no start, tool change or end blocks from RunIsoScript.
    if (dialect < 0 || dialect >= kIsoDialectCount) return kUnknownIsoDialect;
    // The code is used directly as the index, and the row's own code field is not compared. Each
    // row must therefore stand at the position of its code: 9 picks the tenth row, with "FASTABS"
    // and "MOVEABS". Swapping two rows would give both dialects the other's words without any
    // error. A new dialect goes at the end, together with a higher kIsoDialectCount. If the count
    // grows without a row, the array still compiles, but the extra element is zero-filled and its
    // word pointers are null instead of empty strings.
    return kIsoDialects[dialect];
}

} // namespace vumo
