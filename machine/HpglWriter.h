// The engine of the HP-GL machine dialects: the dialect table (names, menu entries, and the
// command text each controller expects for a start, a feed, a move and an end) and the writer
// that turns the records of a path file into one dialect's command stream. The writer knows no
// file, port or printer: it hands its text to the channel its caller gives it, so that a run
// writes to any of them and tests read the stream as a string.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/HpglSettings.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vumo {

constexpr int16_t kHpglDialect2D = -1;

// When a move is passed over (nothing written).
enum class THpglPassOver : uint8_t {
    Never,
    SameOpXY,           // same operation, X and Y within a step
    SameOpXYZ,          // same operation, X, Y and Z within a step
    SameOpCutXYZMoveXY, // same operation; cuts compare X, Y and Z, moves X and Y (within a step)
    SameOpNoSteps,      // same operation and no whole step in X or Y
    SameOpWithin001,    // same operation, X, Y and Z each within 0.001 mm
    SameOpExact,        // same operation, X, Y and Z exactly equal
    ExactAnyOp,         // X, Y and Z exactly equal, whatever the operation
    MoveSameOpExactXY,  // moves only: same operation, X and Y exactly equal
};

// How the current position follows a move that was written.
enum class THpglFollow : uint8_t {
    XY,          // operation, X, Y
    XYZ,         // operation, X, Y, Z
    XYZCutsOnly, // cuts set X, Y, Z; moves keep Z
    Steps,       // relative streams: X, Y, Z advance by the whole steps written
    StepsXY,
};

// What a run does before it writes (the option dialog apart: see THpglOptions).
enum THpglBefore : uint8_t {
    BeforeNone = 0,
    BeforeStepTest = 1,  // the step must be 0.0025
    BeforeArcPaths = 4,  // paths rebuilt with arcs
    BeforeMoveOpZero = 8 // the current operation starts as 0
};

// The option dialog a run asks before it writes (a cancel ends the run).
enum class THpglOptions : uint8_t { None, Portatec, MultiCam, ZuendMLine, Zuend2D, Vhf };

// What a tool change writes (only for a tool other than the last one, unless said otherwise).
enum class THpglToolChange : uint8_t {
    None,
    // "SP" and the number.
    PenSelect,
    // "SP" and the number; the pen counts as up.
    PenSelectUp,
    // A move down to Z 0, then "N;"; the feed is written again.
    StopAtSurface,
    // Pen up, the cutting depth and pen 1 ("PU;SW1;ZS1;...;SP1;"); a move follows.
    DepthSelect,
    // Lifted, then "SP" and the number; the feed is written again.
    LiftAndSelect,
    // Also for a new speed: the tool data word, lifted, "E3;RS" with the tool and the speed.
    ToolAndSpindle,
    // The tool's name in the stream's own words, without line ends.
    TextToolName,
    // "ZT0;NR;ZT1;VF16.6;" when option 51 asks for it; the feed is written again.
    NewReference,
    // Lifted, the spindle off, "SP" and the number, the spindle on.
    SpindleOffSelect,
    // "!MC 0" "^PU" "!NR" "!MC 1", then "!RC" and the speed whenever the speed changed (also
    // without a new tool).
    PenReference2D,
    // The same with "!ZM 0" for "^PU" and "!RC " for "!RC".
    PenReference3D,
    // Lifted, "SP" and the number (or "SP1;" and "TCInsert" with the name), the spindle; the
    // next move plunges.
    InsertTool,
    // The outputs of the last tool off, "T" and the number, the tool as a comment; the next
    // move starts the spindle.
    ToolComment,
    // "SP" and the number, the feeds and the depth at once.
    PenAndFeeds,
    // "! 0" after a tool, "!NR", "! " and the number.
    PenReset,
    // "NR;" from the second tool on.
    ResetAfterFirst,
    // A new tool: "ZT0;" after a tool, "SP", "ZT1;", "SD"; every time: the depths "ZP".
    DepthEveryTime,
};

// How the end of a stream starts before its last lines.
enum class THpglEndStart : uint8_t { None, LiftAndPark, Vhf, PenZUp };

// One dialect. Command texts hold placeholders that the writer fills in:
//   {x} {y} {z}     the point / step, nearest whole number; {-y} {-z} from -Y, -Z
//   {dx} {dy} {dz}  the differences to the current position / step
//   {s}             the separator of the settings
//   {v}             a feed in m/min as a whole number; {v100} times 100 kept within 1..1000
//   {mms} {mms3} {mms1000}  the feed in mm/s: whole, up to 3 decimals, times 1000 whole
//   {mms100}        100 times the feed in mm/s, whole; {vw} the feed / 0.06 / 10 within 0.2..5,
//   one decimal; {vision} the VISION speed code
//   {off} {fet}     the depth offset and the cutting depth / step
//   {plunge100} {xy100}  100 times the plunge and XY feeds in mm/s
//   {ns} {flags} {b40} {b42} {as10} {as1}  option codes of the settings
//   {px} {py} the park position, {cx} {cy} the current position, {lift} the lift height / step
// A "\n" separates the lines of a sequence.
struct THpglDialect {
    int16_t code;
    const char* name;
    int16_t menuEntry; // 1..18 in the HP-GL menu
    const char* iconKey;
    bool is3D; // moves carry the cutting depth instead of the depth plus offset
    uint8_t before;
    bool oneLine; // the whole stream is one line: every command is text without line end
    // Start.
    const char* header;
    int16_t headerLastTool; // the last tool number after the start (0 leaves it)
    bool headerMoveOp;      // the current operation becomes 11
    // Moves: cuts (operations 10 and 12), moves (11) and other operations (27); an empty text
    // writes nothing. The "same" texts apply when the operation equals the current one, the
    // "after move" texts when the current operation is 11.
    const char* cut;
    const char* move;
    const char* other;
    const char* cutSame;
    const char* moveSame;
    const char* otherSame;
    const char* cutAfterMove;
    const char* moveAfterMove;
    float moveFeed; // a feed written before every move (0: none)
    THpglPassOver passOver;
    bool followWhenPassed; // the current position is updated even when nothing is written
    THpglFollow follow;
    // Feeds.
    const char* speed;
    bool arcs; // arcs are written as arcs, else their end point as a line
    // End: how it starts, a feed written first (0: none), its last lines.
    THpglEndStart endStart;
    float endFeed;
    const char* end;
    int16_t nameMessage; // a message appended to the name (0: none)
    // Differences of the controllers' behaviour.
    THpglOptions options;
    THpglToolChange toolChange;
    bool feedWritesPenWord;     // a new feed makes the next move write its pen word again (a move
                                // then "PD;PU;" first), and the next arc "PD;" before it
    const char* firstMoveLine;  // written before the first move of a run ("": nothing)
    bool firstMoveLifted;       // the first move of a run goes at the lift height
    bool spindleWithFirstMove;  // the first move after a tool change starts the spindle and the
                                // outputs
    bool plungeAfterToolChange; // the first move after a tool change plunges at feed 100
    bool plungeAtPenDown;       // the first line after a move plunges where the tool stands
    bool raiseBeforeMove;       // a move after a cut first raises the tool where it stands
    bool penUpAfterMove;        // after a move the next line starts with a plunge
    // What the settings check asks of the settings (warnings only).
    char separator;      // the separator it needs ('\0': any)
    bool micrometreStep; // the step must be 0.001
    int32_t portBaud;    // the port it needs: baud, parity, 8 data bits, RTS/CTS (0: any)
    char portParity;
};

// The dialects in the order of the HP-GL menu.
std::span<const THpglDialect> HpglDialects();
// The row of a dialect code; nullptr for an unknown one.
const THpglDialect* FindHpglDialect(int16_t code);
// The dialect's name as the status line shows it; "unbekannt" for a code without one.
std::string HpglDialectName(int16_t dialect);

// Feed conversions of the dialects.
float FeedToMmPerSecond(float feedMPerMin);
int32_t FeedToVisionSpeed(float feedMPerMin);
// An angle in degrees with up to four decimals, trailing zeros dropped.
std::string AngleText(double degrees);

// One run's state.
struct THpglWriterState {
    uint8_t curOp = OpMove;
    float curX = 0, curY = 0, curZ = 0;
    TVectorRecord pendingArc{}; // Op 19 while an arc waits for its end point
    bool penUp = true, firstMove = true, force = false, flag1 = false, flag2 = false;
    bool stop = false;
    TToolRecord tool{};
    std::string toolName;
    float plungeFeed = 1.0f, xyFeed = 1.0f;
    float cutDepth = 0, depthOffset = 0.5f, depthPlusOffset = 0.5f;
    float spindle = 1000.0f, lastSpindle = 0;
    int16_t toolNumber = 0, lastTool = 0;
    float lastFeed = 0;
};

class THpglWriter {
  public:
    using TOut = std::function<void(std::string_view)>;
    // The settings must outlive the writer; an unknown dialect writes nothing.
    THpglWriter(const THpglSettings& settings, int16_t dialect, TOut out);

    // What the view shows while the stream is written (optional).
    std::function<void(float, float)> previewMove, previewLine, previewMark;
    // Copies an include file into the stream (optional).
    std::function<void(std::string_view)> include;

    void Header();
    void Take(const TVectorRecord& record);
    void End();

    // The dialect operations.
    void Move(uint8_t op, float x, float y, float z);
    void Arc();
    void Speed(float feed);
    void ToolChange(int16_t n);
    void ToolComment(std::string_view prefix, std::string_view suffix);
    void LiftAndPark();

    void Text(std::string_view text);
    void Line(std::string_view text);

    const THpglDialect* Dialect() const { return dialect_; }
    float Step() const { return step_; }

    THpglWriterState state;

  private:
    struct TValues;
    std::string Fill(std::string_view pattern, const TValues& v) const;
    void Write(std::string_view pattern, const TValues& v);
    TValues PointValues(float x, float y, float z) const;
    TValues FeedValues(float feed) const;
    bool PassedOver(uint8_t op, float x, float y, float z) const;
    void Follow(uint8_t op, float x, float y, float z);
    void WriteMoveCommand(uint8_t op, float x, float y, float z, bool sameOp);
    void Lift();
    int32_t Units(double mm) const;
    float LiftHeight() const;

    const THpglSettings& s_;
    const THpglDialect* dialect_;
    TOut out_;
    float step_;
};

// The whole stream of records in memory (start, records, end), as a run writes it into a file
// (without preview and include files).
std::string HpglDialectTextOfRecords(const std::vector<TVectorRecord>& records,
                                     const THpglSettings& settings, int16_t dialect);

} // namespace vumo
