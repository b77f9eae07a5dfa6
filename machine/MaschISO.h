// The DIN/ISO output driver of machine type 3: while a machine job runs it talks to no machine
// but writes a DIN/ISO program, block by block, into the output file of the settings, in one of
// fifteen dialects. Start, moves, spindle speed, tool, feed, path count, program stop and end
// of the job each become zero or more blocks. The program's start, tool change and end blocks
// of each dialect are block scripts (MaschISO_scripts.cpp).
#pragma once

#include "machine/MachineDriver.h"
#include "platform/RunTime.h"
#include "state/ShortString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int kIsoDialectCount = 15;

// What a dialect of the driver sends apart from the common words, in the controller's words.
enum class TIsoNumbers : uint8_t { Default, Dot, Micrometres };
enum class TIsoFeedUnit : uint8_t { MmPerMinute, MetresPerMinute, MmPerSecond, MicronsPerSecond };
struct TIsoDialect {
    int16_t code;
    const char* commentOpen; // of the tool list at the start; "" writes no tool list
    const char* commentClose;
    bool startBlock; // "IMF_PBL" opens the program
    const char* blockEnd;
    TIsoNumbers numbers;
    bool numbersEveryBlock; // every block gets a number of its own
    const char* toolPrefix; // before the tool number
    bool headTools;         // tool numbers from 1000 on are heads: "TT" and the number - 1000
    const char* spindlePrefix;
    const char* spindleSuffix;
    int32_t spindlePercentOf; // > 0: the speed is written in percent of this top speed
    const char* feedPrefix;
    TIsoFeedUnit feedUnit;
    const char* coolantOn;
    const char* coolantOff;
    const char* rotaryWord; // the rotary axis that takes the second coordinate; "" none
    bool swapsYZ;           // the second coordinate is written as Z, the depth as Y
    const char* rapid;
    const char* linear;
    bool ownBlocks;        // spindle, feed and coolant words stand in blocks of their own
    bool coolantOwnBlock;  // the coolant word stands in a block of its own
    bool coolantWithRapid; // the coolant word goes with a rapid "G0" before the move
};
// The dialect's row; a code the driver does not know gets the common words.
const TIsoDialect& IsoDialectOf(int16_t dialect);
constexpr int kIsoBufferSize = 5120;

// The one state of a running DIN/ISO job, from StartMachineJob to EndMachineJob.
struct TIsoDriverState {
    uint8_t Kind = 3;
    int32_t BlockCounter = 0;  // number of the next "N" prefix
    int32_t SpindleSpeed = 0;  // rpm, 0 off
    float RotaryFactor = 1.0f; // degrees per mm of the second coordinate
    uint8_t RotaryOn = 0;
    float Feed = 0; // m/min
    uint16_t Tool = 0;
    int16_t Dialect = 0;
    uint8_t CoolantOn = 0;
    uint8_t CoolantPending = 1;
    uint8_t ToolChangeCode = 1; // the tool changer answer: 1 'J' (" M06"), 0 other (" M66")
    TVectorRecord LastPosition{11, 0, 0, 0};
    float RetractHeight = 0;
    TFile OutputFile;
    bool FileOk = false; // the file was created and every write so far went through
    int32_t LastBlockNumber = 0;
    int32_t LastSpindleSpeed = 0;
    float LastFeed = 0;
    uint16_t LastTool = 0;
    std::vector<char> Buffer; // kIsoBufferSize bytes
    uint16_t BufferFill = 0;
    float StartX = 0, StartY = 0;
    uint8_t FirstToolChange = 1;
    ShortString<8> ProgramName;
    uint8_t ParkAtEnd = 1;
    float ParkX = 0, ParkY = 0;
    float WorkAreaX = 0, WorkAreaY = 0, WorkAreaZ = 0;
};

struct TIsoDriverModule {
    std::unique_ptr<TIsoDriverState> State; // only while a job runs
};
extern TIsoDriverModule IsoDriverModule;

extern const TMachineDriver IsoDriver;

// The height of every retract of the program: the retract height of the settings, but never
// below the safe height, so that the tool change and park moves do not cross the work at its
// surface. It is also the machine's top for the moves that go to the top.
float IsoRetractHeight(const TMachineSettings& s);

// ---- The driver's pieces (the block scripts and the tests use them) ------------------------
void IsoWriteBlock(TIsoDriverState& s, std::string_view text);
// A coordinate: micrometres in dialect 9, otherwise three decimals without trailing zeros (in
// dialect 4 a whole number keeps its point).
std::string IsoFormatNumber(const TIsoDriverState& s, float v);
std::string IsoToolWord(TIsoDriverState& s);
std::string IsoSpindleWord(TIsoDriverState& s);
std::string IsoFeedWord(TIsoDriverState& s, float feed);
std::string IsoCoolantWord(TIsoDriverState& s);
std::string IsoSecondAxisWord(const TIsoDriverState& s, float y);
// The words of the coordinates that differ from the last position (which they update).
std::string IsoAxisWords(TIsoDriverState& s, float x, float y, float z);
void IsoRapidMove(TIsoDriverState& s, float x, float y, float z);
void IsoLinearMove(TIsoDriverState& s, float x, float y, float z);
void IsoProgramStop(TIsoDriverState& s);

// The block scripts: a dialect's program start, tool change and program end.
enum class IsoScript { Start, ToolChange, BeforeRetract, End };
// Runs a script; axisWords are the words of the move that asks for a tool change.
void RunIsoScript(TIsoDriverState& s, IsoScript script, std::string_view axisWords);
// The steps, tokens and conditions of the scripts that the interpreter does not know.
std::vector<std::string> IsoScriptProblems();

} // namespace vumo
