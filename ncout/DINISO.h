// The DIN/ISO program writer: one path file of TVectorRecord becomes one NC program in one of
// the 125 controller dialects or the extra dialect 999. WriteNcProgram owns the state of a run;
// the block-kind emitters read and write that state and write only through EmitNcBlock and
// AppendNcText.
#pragma once

#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/PathRebuild.h"
#include "ncout/DINISO_tables.h"
#include "ncout/NcWriteBehind.h"
#include "platform/DefaultRecords.h"
#include "platform/FixedDigits.h"
#include "platform/Rounding.h"
#include "platform/RunTime.h"
#include "state/NcSettings.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vumo {

// The program goes to its file in blocks this large, so that writing costs few kernel calls and
// few wake-ups of the thread that writes them (each costs far more than the bytes it hands on).
constexpr int kNcOutBufferSize = 1 << 18;
// The life of a tool that has none: it never changes to a sister tool.
constexpr double kNoToolLife = std::numeric_limits<double>::infinity();
constexpr int kNcToolTableSize = 200;
constexpr float kUnknownPosition = -9999.999f;

// The paths snapped to the dialect's grid and their arcs and lines rebuilt, a block of the
// input at a time, so that no copy of the whole input is held.
struct NcPathPreparation {
    NcPathPreparation(float step, float maxSweep, float tolerance,
                      const TPathPostSettings& settings);
    // The prepared paths of the next block of the input (the last block ends the paths). The
    // block is snapped where it stands: records[-1] is room the snapping may take (a dot held
    // back from the block before).
    void Take(TVectorRecord* records, size_t count, bool last);

    TPathSnapper Snapper;
    std::vector<TVectorRecord> Paths;
    TPathRebuilder Rebuilder; // writes to Paths
};

// The command at the head of a block written straight into the output buffer, at most 15
// characters, copied in one piece of 16 (only Size of them count). A longer one stays empty.
struct TNcBlockHead {
    std::array<char, 16> Text{};
    uint8_t Size = 0;
    constexpr TNcBlockHead() = default;
    constexpr explicit TNcBlockHead(std::string_view t) {
        if (t.size() >= Text.size()) return;
        for (size_t i = 0; i < t.size(); ++i) Text[i] = t[i];
        Size = static_cast<uint8_t>(t.size());
    }
    constexpr std::string_view view() const { return {Text.data(), Size}; }
    constexpr bool empty() const { return Size == 0; }
};
// The head written at p (room for all 16); returns its end.
inline char* PutBlockHead(char* p, const TNcBlockHead& head) {
    std::memcpy(p, head.Text.data(), head.Text.size());
    return p + head.Size;
}

// Everything of one run of the writer; it lives for one call of WriteNcProgram.
struct NcWriterState {
    int32_t Code = 0; // the dialect being written

    // Run inputs and files
    Str255 InputName, InputNameCopy, OutputName, ProgramName;
    TFile OutFile;
    bool OutFileOpen = false;
    std::unique_ptr<TNcWriteBehind> WriteBehind; // writes OutFile while the run goes on
    TNcOutputSettings Group14{};
    bool Auto = false;

    // Output buffer
    std::vector<char> OutBuffer = std::vector<char>(kNcOutBufferSize); // handed on whole
    std::string MemoryOutput; // what a state without an output file has written
    uint32_t OutFill = 0;
    int32_t BytesWritten = 0;
    uint8_t WriteError = 0;

    // Block numbering
    int32_t BlockCounter = 1;
    int32_t BlockNumberMax = 99999;
    uint8_t NumberNextBlock = 1;
    uint8_t NumberToolBlock = 0;

    // Dialect values taken at the start
    uint8_t RotaryActive = 0;
    uint8_t RotaryAxisUsed = 0;
    float RotaryFactor = 1.0f;
    uint8_t RotaryWrapAxis = 0;
    uint8_t RotaryAxisLetter = 0;
    float AxisSignA = 1.0f;
    float AngleFactorA = 1.0f;
    uint8_t CompensationSide = 1;
    float ActiveDepthReduction = 0.0f;
    uint8_t ApproachCompensationAnswer = 0, OptionBlocksAnswer = 0;
    uint8_t TurretType = 0;
    uint8_t CylinderSurface = 0;

    // First-pass results
    std::unique_ptr<TToolRecord[]> ToolTable;
    int16_t ToolCount = 0;
    TExtentsPair Extents{};
    TVectorRecord FirstMove{};
    float FirstToolClearance = 0, ResumeDepth = 0, FirstToolSpeed = 0;
    int16_t FirstToolNumber = 0;
    Str255 ToolName;
    uint8_t Op131Seen = 0;
    float Op158Z = 0;
    // The first tools of the table whose paths cut at the depth 0, or with the spindle speed 0
    // (they cut nothing, or with the spindle standing); -1 when none does.
    int16_t ToolAtSurface = -1, ToolWithoutSpeed = -1;

    // Current tool
    int32_t RequestedTool = 0, CurrentTool = 0;
    int16_t ToolBlockCount = 0;
    float RequestedSpindleSpeed = 1000.0f, CurrentSpindleSpeed = 1000.0f;
    float CuttingFeed = 1.0f, PlungeFeed = 1.0f, CurrentFeed = 0.0f;
    int16_t PlungeMoveFlag = 0;
    float CuttingDepth = 0, ClearanceHeight = 0, SurfaceDepth = 0;
    double ToolLifeLength = kNoToolLife, PathLength = 0;
    uint8_t ToolLifeChange = 0;

    // Position and path (Z values are depths: positive below the work surface)
    TVectorRecord CurrentPos{0, kUnknownPosition, kUnknownPosition, 0};
    TVectorRecord PathStart{0, kUnknownPosition, kUnknownPosition, 0};
    uint8_t ApproachPending = 1;
    uint8_t ZChangePending = 0;
    TVectorRecord Op131Point{}, PrevAngles{}, CurrentAngles{};
    float PartShiftY = 0;

    // One-shot and state bytes of the emitters
    uint8_t CoolantPending = 1, CoolantState = 255, G27Pending = 1, SpindleState = 0,
            CompensationActive = 0;
    uint8_t ToolDownActive = 0, SciWritten = 0, M14Written = 255, G41OnApproach = 0;
    int32_t PartCounter = 0;
    uint8_t ToolNoteShown = 0;
    int32_t ToolState25 = 0;
    uint8_t CAxisWarning = 0, SkipFirstChangeWord = 1, SkipFirstUnload = 1;

    // The arc record kept by the main loop until its end point arrives.
    TVectorRecord ArcRecord{};

    // The preparation of the paths, which the main loop runs on each block of the input as it
    // reads it; none where the input is written as it stands. PreparationFailed: the work file
    // of the preparation could not be made (the run then writes no path).
    std::unique_ptr<NcPathPreparation> Preparation;
    bool PreparationFailed = false;

    // The last two coordinates of each axis that the record loop rounded to the dialect's step,
    // and what they gave (see StepRounded).
    struct TStepMemo {
        float In = 0, Out = 0;
        float EarlierIn = 0, EarlierOut = 0; // the one before
    };
    TStepMemo StepMemo[3];

    // The texts of the move, the rapid and the script step being written, kept so that a
    // block costs no allocation.
    std::string MoveWords, MoveText, RapidWords, ScriptText;

    // The command of a feed move that is written straight into the output buffer, chosen once
    // for the run by ChooseDirectMoves; empty where the moves take the general way. The arcs of
    // the family DirectArcFamily are written so too (-1: the arcs take the general way).
    TNcBlockHead DirectMove;
    int32_t DirectArcFamily = -1;
    // The positions of the same tool go as one block of this command and the position words,
    // without the script of the dialect (empty: the script runs); DirectPositions: the words of
    // such a block (the rapid to a path start) are written straight into the output buffer.
    TNcBlockHead PositioningCommand;
    bool DirectPositions = false;
    // The run takes the general way for every block (what the direct one must equal).
    bool GeneralBlocksOnly = false;

    // The coordinates live in packed records; these refer to them without misaligned references.
    class FloatField {
      public:
        explicit FloatField(void* p) : p_(static_cast<char*>(p)) {}
        operator float() const {
            float v;
            std::memcpy(&v, p_, 4);
            return v;
        }
        FloatField& operator=(float v) {
            std::memcpy(p_, &v, 4);
            return *this;
        }
        FloatField& operator=(const FloatField& o) { return *this = static_cast<float>(o); }
        FloatField& operator+=(float v) { return *this = static_cast<float>(*this) + v; }

      private:
        char* p_;
    };
    static FloatField Field(TVectorRecord& r, size_t offset) {
        return FloatField(reinterpret_cast<char*>(&r) + offset);
    }
    FloatField CurrentX() { return Field(CurrentPos, 1); }
    FloatField CurrentY() { return Field(CurrentPos, 5); }
    FloatField CurrentZ() { return Field(CurrentPos, 9); }
    // The depth of the last plunge is the Z of the path start.
    FloatField ApproachDepth() { return Field(PathStart, 9); }
    const TControllerOptions& OwnRow() const { return OptionRowOf(Group14, Code); }
    // The dialect's traits and table values, looked up once for the code being written: the
    // writer asks for them at nearly every word.
    bool Has(NcTrait trait) const { return Row().Has(trait); }
    int32_t Value(NcTable table) const { return Row().Values[static_cast<size_t>(table)]; }
    struct TDialectRow {
        int32_t Code = std::numeric_limits<int32_t>::min(); // the code they are of
        uint64_t Traits = 0;
        bool Has(NcTrait trait) const { return (Traits >> static_cast<int>(trait)) & 1u; }
        std::array<int32_t, static_cast<size_t>(NcTable::Count)> Values{};
        // The block end, in a word of four characters of which EndSize count: a block takes
        // it with one store of constant bytes.
        std::array<char, 4> End{};
        uint8_t EndSize = 0;
        // The approach, retract and plunge kinds of the code: asked at every path start.
        int32_t ApproachKind = -1, RetractKind = -1, PlungeKind = -1;
    };
    const TDialectRow& Row() const {
        if (DialectRow.Code != Code) FillDialectRow();
        return DialectRow;
    }
    void FillDialectRow() const;
    mutable TDialectRow DialectRow; // kept by Row() for Code
    const TControllerOptions& StoredRow() const {
        return OptionRowOf(Group14, Group14.ControllerIndex);
    }
};

// What the writer asks of the user and shows on the screen. The program's own window answers
// by default; a hand-over or a test installs answers of its own.
struct NcWriterUi {
    bool (*AskYesNo)(const std::string& text) = nullptr;
    void (*ShowNote)(const std::string& text) = nullptr;
    // The Esc question between two blocks of records: true ends the run.
    bool (*AbortRequested)() = nullptr;
    void (*PreviewMove)(float x, float y) = nullptr;
    void (*PreviewLine)(float x, float y) = nullptr;
    void (*PreviewArcEnd)(float x, float y) = nullptr;
    void (*Progress)(int32_t done, int32_t total) = nullptr;
    void (*Pause)(int32_t milliseconds) = nullptr;
    // The turret dialog of dialect 32: true when confirmed, with the new setting.
    bool (*TurretDialog)(uint8_t& turretType) = nullptr;
    // The change to a sister tool: the status text and the point where the path goes on.
    void (*ToolLifeMark)(const std::string& status, float x, float y) = nullptr;
};
// The window's answers; reset restores them.
extern NcWriterUi NcUi;
void ResetNcWriterUi();

// The answers of the dialect questions (compensation on the approach, the option blocks) given
// in the last run that asked them; a run that asks nothing (automatic output, a hand-over)
// uses them.
struct TNcDialectAnswers {
    uint8_t ApproachCompensationAnswer = 0, OptionBlocksAnswer = 0;
};
extern TNcDialectAnswers NcDialectAnswers;
// A dialect's information box; an automatic run shows none.
void ShowDialectNote(const NcWriterState& s, const std::string& text);

// How a run ended.
enum class NcRunResult {
    Written,
    WriteFailed,
    Cancelled,
    InputUnreadable,
    BadCode,
    InputOutOfRange
};

// ---- The writer ---------------------------------------------------------------------------
// A cancelled run leaves PendingErrorCode at 1 (the cancel is journaled) when nothing else was
// reported. A run over tools that would cut nothing (depth 0) or with the spindle standing
// (speed 0) asks first whether to go on; no gives Cancelled with nothing written. An automatic
// run asks nothing. A run cut short after its header (Cancelled, or InputUnreadable when the
// prepared paths cannot be opened) still writes the program end and tells the user so.
// ownOptionRow: the run reads the option row of its own code where it would read that of the stored
// controller (a hand-over, which must not change the stored controller).
// blocks: General writes every block the general way, word by word into texts that are copied
// into the output (the same bytes as the direct way, which serves the common dialects).
enum class NcBlockWay { Direct, General };
NcRunResult WriteNcProgram(std::string_view inputFile, std::string_view outputFile,
                           std::string_view programName, bool automatic, int32_t code,
                           bool ownOptionRow = false, NcBlockWay blocks = NcBlockWay::Direct);
// The largest magnitude of a number that the writer takes from a path file (a kilometre in mm,
// far beyond any machine; speeds and feeds stay well below it).
constexpr float kNcValueLimit = 1.0e6f;
// Whether every field of the record that the writer takes as a number is finite and within the
// limit (tool names and record counts are not numbers).
bool NcRecordInRange(const TVectorRecord& r);
// The first record (from 1) of the file that fails NcRecordInRange, 0 when there is none or the
// file cannot be read.
int32_t FirstNcRecordOutOfRange(std::string_view fileName);
// True (after an error box) for a code that names no dialect; nothing of its rows is read.
bool RefuseUnknownNcCode(int32_t code);

// The question of a run whose first pass found tools that cut at the depth 0 or with the
// spindle speed 0 (each named with its number and name); empty when there are none.
std::string ToolValuesQuestion(const NcWriterState& s);

// ---- Frame services of a run ----------------------------------------------------------------
// A state with the start values of a run for one dialect and settings (no files are opened).
void InitNcWriterState(NcWriterState& s, int32_t code, const TNcOutputSettings& settings);
void AppendNcText(NcWriterState& s, std::string_view text);
void FlushNcBuffer(NcWriterState& s);
// The last of the buffer written, and the writing thread (if any) finished: a write that failed
// on the way sets WriteError.
void FinishNcOutput(NcWriterState& s);
void EmitNcBlock(NcWriterState& s, std::string_view text);
// The block of head and text one after the other (a command and its words), written as
// EmitNcBlock writes their concatenation.
void EmitNcBlock(NcWriterState& s, std::string_view head, std::string_view text);
std::string BlockNumberPrefix(NcWriterState& s);
std::string FormatNcNumber(int32_t code, float v);
// FormatNcNumber's text appended to out (the block builders' way, without temporaries).
void AppendNcNumber(std::string& out, int32_t code, float v);
// A word: its letter (with any blank before it) and the number, appended to out.
void AppendNcWord(std::string& out, std::string_view letter, int32_t code, float v);
inline std::string FormatNcNumber(const NcWriterState& s, float v) {
    return FormatNcNumber(s.Code, v);
}
std::string FormatNcNumberNegated(const NcWriterState& s, float v);
std::string NcXWord(const NcWriterState& s, float x);
std::string NcYWord(const NcWriterState& s, float y);
void AppendNcXWord(std::string& out, const NcWriterState& s, float x);
void AppendNcYWord(std::string& out, const NcWriterState& s, float y);
// The first pass over the input (tools, extents, the first move); false when the input could
// not be opened. With firstOutOfRange, also the number (from 1) of the first record that
// FirstNcRecordOutOfRange would name, or 0.
bool ScanNcInput(NcWriterState& s, int32_t* firstOutOfRange = nullptr);
// Sets up the preparation of an input of that many records for the main loop (snapped to the
// dialect's grid, arcs and lines rebuilt; the input file stays as it was); none for dialects and
// settings that take the input as it stands, nor for an empty input.
void PrepareNcPaths(NcWriterState& s, int32_t inputRecords);
// The block end of a dialect: CR LF, " *" CR LF or ";" CR LF.
std::string_view NcBlockEnd(int32_t code);

// ---- Dialect words ------------------------------------------------------------------------
// v rounded to the nearest of f steps per unit (the dialect's step table), a zero without its
// sign. Inline in both of its callers: the record loop rounds every coordinate it writes.
inline float RoundedToSteps(double f, float v) {
    const double p = static_cast<double>(v) * f; // exact: 24 bits times a step below 2^29
    if (f > 0 && f < 536870912.0 && std::fabs(p) < 9007199254740992.0) {
        // Below 2^53 the whole number is exact as a double, as RoundClamped's would be. A value
        // on the step already comes back unchanged from the division (a zero without its sign,
        // as the whole number gives it), so the division is left out.
        const double whole = RoundHalfEven(p);
        if (whole == p) return p == 0 ? 0.0f : v;
        return whole == 0 ? 0.0f : static_cast<float>(whole / f); // as the whole number: no sign
    }
    return static_cast<float>(static_cast<double>(RoundClamped<int64_t>(p)) / f);
}
void RoundToDialectStep(int32_t code, float& v);
float RoundedToDialectStep(int32_t code, float v);
// RoundedToDialectStep for one axis (0 X, 1 Y, 2 Z) of the record loop, which rounds each
// coordinate on its way in and again as it writes the words: the value rounded last on that
// axis, or what that gave, comes back without rounding again (rounding to the step is
// idempotent for every step of the table, which the tests check); so does the one rounded
// before it, which becomes the last again: the depth goes back and forth between the clearance
// and the cut at every path.
// Inline, the rounding too: the record loop asks at every coordinate, mostly for the value it
// rounded last, and the snapped paths bring a new one at almost every point.
[[gnu::always_inline]] inline float StepRounded(NcWriterState& s, int axis, float v) {
    NcWriterState::TStepMemo& m = s.StepMemo[axis];
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    if (bits == std::bit_cast<uint32_t>(m.In)) return m.Out;
    if (bits == std::bit_cast<uint32_t>(m.Out)) return v; // rounded already
    if (bits == std::bit_cast<uint32_t>(m.EarlierIn) ||
        bits == std::bit_cast<uint32_t>(m.EarlierOut)) {
        std::swap(m.In, m.EarlierIn);
        std::swap(m.Out, m.EarlierOut);
        return m.Out;
    }
    m.EarlierIn = m.In, m.EarlierOut = m.Out;
    m.In = v;
    // The step from the state's row of its dialect, as RoundedToDialectStep's from the table.
    m.Out = RoundedToSteps(s.Value(NcTable::DialectStep), v);
    return m.Out;
}
std::string FormatNcInteger(float v);
std::string FormatZeroPadded(int16_t n, int16_t width);
std::string NcToolChangeMWord(const NcWriterState& s);
std::string NcTwoDigitWord(int32_t n);
std::string NcDepthAsSpindleWord(float depth);
std::string NcPositionWords(NcWriterState& s, const TVectorRecord& p);
void AppendNcPositionWords(std::string& out, NcWriterState& s, const TVectorRecord& p);
std::string NcAngleWords(NcWriterState& s, const TVectorRecord& a);
std::string NcXYWords(NcWriterState& s, const TVectorRecord& p);
std::string NcStartPositionWords(NcWriterState& s);
std::string NcToolCall(NcWriterState& s);
std::string NcToolPreselect(NcWriterState& s);
std::string NcSpindleWord(NcWriterState& s);
std::string NcFeedWord(const NcWriterState& s);
void AppendNcFeedWord(std::string& out, const NcWriterState& s);
std::string NcCoolantWord(const NcWriterState& s, bool on);
std::string NcSpindleOnWord(NcWriterState& s);
void EmitCoolantOff(NcWriterState& s);
void EmitCoolantOn(NcWriterState& s);
void EmitCylinderAxisBlock(NcWriterState& s);
void EmitSpindleRangeBlock(NcWriterState& s);
void EmitDwellBlock(NcWriterState& s);
void EmitPartLoopBlock(NcWriterState& s);
void EmitToolVariablesBlock(NcWriterState& s);
void EmitG188Block(NcWriterState& s);
void EmitRapidXYBlock(NcWriterState& s, const TVectorRecord& p);
void EmitLinearFmaxBlock(NcWriterState& s, const TVectorRecord& p);

// ---- Moves and arcs -----------------------------------------------------------------------
// Chooses the way of the run's feed moves (DirectMove) from its dialect and what the run set up
// (rotary axis, cylinder surface); the record loop calls it before its first record.
void ChooseDirectMoves(NcWriterState& s);
// PutDirectPositionBlock of a target whose coordinates are rounded to the dialect's step
// already (the record loop rounds them on their way in): no rounding again.
bool PutRoundedPositionBlock(NcWriterState& s, const TNcBlockHead& command, float x, float y,
                             float z, const float* feed);
// The block of command and the position words of target, with the feed word where feed is given
// and changes, written straight into the output buffer; false, with nothing written or changed,
// where a number is beyond the short forms. No block where the tool stands at target already.
[[gnu::always_inline]] inline bool PutDirectPositionBlock(NcWriterState& s,
                                                          const TNcBlockHead& command,
                                                          const TVectorRecord& target,
                                                          const float* feed) {
    return PutRoundedPositionBlock(s, command, StepRounded(s, 0, target.X),
                                   StepRounded(s, 1, target.Y), StepRounded(s, 2, target.Z), feed);
}
// The block of a feed move written straight into the output buffer: the command, the words of
// the axes that move and the feed word where the feed changes. False, with nothing written,
// where the move needs the general way (the spindle or coolant still to be switched, a number
// beyond the plain format's short form).
inline bool PutDirectMoveBlock(NcWriterState& s, const TVectorRecord& target, float feed) {
    if (s.CurrentSpindleSpeed != s.RequestedSpindleSpeed || s.CoolantPending) return false;
    return PutDirectPositionBlock(s, s.DirectMove, target, &feed);
}
// The command of a dialect whose positioning of the same tool is one block of the command and
// the position words; empty for the others.
std::string_view NcPlainPositioningCommand(int32_t code);
// The arc block of WriteArc written straight into the output buffer (the arc of the state's
// ArcRecord to end); false, with nothing done, where a number is beyond the short forms.
bool PutDirectArcBlock(NcWriterState& s, TVectorRecord& end, float feed);
// The block number prefix of the next block written to out, which holds kPrefixCapacity
// characters (":" or "N", at most 10 digits, "0 "); its length.
constexpr size_t kPrefixCapacity = 16;
[[gnu::noinline]] size_t WriteNumberedBlockPrefix(NcWriterState& s, char* out, uint16_t mode);
// Inline where no number is written: most blocks.
[[gnu::always_inline]] inline size_t WriteBlockNumberPrefix(NcWriterState& s, char* out) {
    const uint16_t mode = s.Group14.BlockNumbering;
    // Most blocks go without a number: numbering off, or only the block after a mark numbered.
    if (mode == 1 || mode == 3 || (mode == 2 && s.NumberNextBlock) ||
        (mode == 4 && s.NumberToolBlock))
        return WriteNumberedBlockPrefix(s, out, mode);
    if (s.BlockCounter > s.BlockNumberMax) s.BlockCounter = 1;
    return 0;
}
// A block written straight into the output buffer: Begin makes room for the block number and
// room characters more (the buffer written out where less is left) and writes the number;
// the block's text goes where it returns. End puts the block end after the text ending at p.
// Inline: every direct block of the record loop takes them.
[[gnu::always_inline]] inline char* BeginDirectBlock(NcWriterState& s, size_t room) {
    // The block end takes at most 4 characters.
    if (s.OutFill + kPrefixCapacity + room + 4 >= static_cast<size_t>(kNcOutBufferSize))
        FlushNcBuffer(s);
    char* const start = s.OutBuffer.data() + s.OutFill;
    return start + WriteBlockNumberPrefix(s, start);
}
[[gnu::always_inline]] inline void EndDirectBlock(NcWriterState& s, char* p) {
    const NcWriterState::TDialectRow& row = s.Row();
    std::memcpy(p, row.End.data(), row.End.size()); // only EndSize of them count
    p += row.EndSize;
    const auto total = static_cast<uint32_t>(p - (s.OutBuffer.data() + s.OutFill));
    s.OutFill = static_cast<uint32_t>(s.OutFill + total);
    s.BytesWritten += total;
}
// Whether a number of a word has the short form of the plain formats (at most 7 digits before
// the point): a block of such words fits its room and the limit of 255 characters.
inline bool InDirectRange(float v) {
    return std::fabs(v) < 4.0e6f;
}
// A feed move to target: the direct block where the run writes its moves so and the move allows
// it, else the general way. Inline: the record loop writes most of its moves the direct way, and
// the general way's frame would cost more than the test.
void WriteGeneralFeedMove(NcWriterState& s, const TVectorRecord& target,
                          const TVectorRecord& orientation, float feed);
inline void WriteFeedMove(NcWriterState& s, const TVectorRecord& target,
                          const TVectorRecord& orientation, float feed) {
    if (!s.DirectMove.empty() && PutDirectMoveBlock(s, target, feed)) return;
    WriteGeneralFeedMove(s, target, orientation, feed);
}
// WriteFeedMove of a target whose X and Y are rounded to the dialect's step already: the direct
// block takes them as they are.
[[gnu::always_inline]] inline void WriteSteppedFeedMove(NcWriterState& s,
                                                        const TVectorRecord& target,
                                                        const TVectorRecord& orientation,
                                                        float feed) {
    if (!s.DirectMove.empty() && s.CurrentSpindleSpeed == s.RequestedSpindleSpeed &&
        !s.CoolantPending &&
        PutRoundedPositionBlock(s, s.DirectMove, target.X, target.Y, StepRounded(s, 2, target.Z),
                                &feed))
        return;
    WriteGeneralFeedMove(s, target, orientation, feed);
}
void WriteFeedMoveBlock(NcWriterState& s, std::string_view words, float feed);
void WriteRotaryRapid(NcWriterState& s, const TVectorRecord& record);
void WriteArc(NcWriterState& s, TVectorRecord& end, float feed);
double ArcLength(const NcWriterState& s, bool counterClockwise, float centreX, float centreY,
                 float endX, float endY);
TVectorRecord ArcMidPoint(const NcWriterState& s, bool counterClockwise, float centreX,
                          float centreY, float endX, float endY);
void RoundArcCoordinate(int32_t code, float& v);
float RoundedArcCoordinate(int32_t code, float v);

// ---- Dialect pre-steps --------------------------------------------------------------------
void TurnInputQuarter(NcWriterState& s);
void InsertPartMarkers(std::string_view file, float factor);
void ApplyHeadOffset(const NcWriterState& s, TVectorRecord& record);
void ShiftPartY(const NcWriterState& s, TVectorRecord& record);
void TurretSetupDialog(NcWriterState& s);

// ---- Program header and program end -------------------------------------------------------
// How comment lines are written: raw lines with CR LF, blocks, or upper-case blocks.
enum class NcLineMode { Raw, Blocks, UpperBlocks };
// The identification comments, the set-up of the current position and the start blocks.
void WriteNcHeader(NcWriterState& s);
// Coolant and spindle off, retract, machine functions, park position and the end code.
void WriteNcEnd(NcWriterState& s);
// Every line of a text file in the program folder as one block; nothing when it is missing.
void InsertNcSnippetFile(NcWriterState& s, std::string_view name);
// Program title, version line, and controller name with the date and time of writing.
void WriteIdentificationLines(NcWriterState& s, std::string_view open, std::string_view close,
                              NcLineMode mode);
// The name of the dialect in double quotes, followed by two blanks.
std::string ControllerNameQuoted(const NcWriterState& s);
void WriteDiameterComment(NcWriterState& s, std::string_view open, std::string_view close);
// "(" diameter label and diameter ")": the diameter block of some dialects.
std::string DiameterBlockText(const NcWriterState& s);
// One comment line per tool block of the input.
void WriteToolListComments(NcWriterState& s, std::string_view open, std::string_view close,
                           NcLineMode mode);
void WriteHeaderNoteLines(NcWriterState& s);
void WriteSiemensFileHeader(NcWriterState& s);
void EmitNcBlockUpper(NcWriterState& s, std::string_view text);
// Takes the first tool: its call, the middle text, its spindle word and the tail in one block.
void WriteFirstToolCall(NcWriterState& s, std::string_view middle, std::string_view tail);
// Rapid blocks to the start position (mode 1: Z first, mode 2: Z after, mode 0: XY only).
void WriteStartApproach(NcWriterState& s, int mode);
void WriteStartApproachXY(NcWriterState& s);

// ---- Approach, retract, tool life and tool change -----------------------------------------
// The tool change sequence when RequestedTool differs from CurrentTool, else the dialect's
// rapid positioning block for the given words (nothing for empty words).
void WriteToolChange(NcWriterState& s, std::string_view positionWords);
// The approach of a pending path start or depth change; the record loop asks at every line, so
// the test that nothing is pending is inline.
void ApproachPendingPathStart(NcWriterState& s, float depth);
inline void ApproachPathStart(NcWriterState& s, float depth) {
    if (s.ApproachPending || s.ZChangePending) ApproachPendingPathStart(s, depth);
}
void RetractToClearance(NcWriterState& s);
// True when the run changes to a sister tool after a length of cut: sister tools are on and the
// tool has a life (the lengths are added up only then).
inline bool CountsToolLife(const NcWriterState& s) {
    return static_cast<int16_t>(s.Group14.SisterToolStep) > 0 && s.ToolLifeLength < kNoToolLife;
}
void AddCountedLineLength(NcWriterState& s, const TVectorRecord& record);
inline void AddLineLength(NcWriterState& s, const TVectorRecord& record) {
    if (CountsToolLife(s)) AddCountedLineLength(s, record);
}
// The change to a sister tool once the length of cut reaches the tool's life.
void ChangeToSisterTool(NcWriterState& s);
[[gnu::always_inline]] inline void CheckToolLife(NcWriterState& s) {
    if (!s.ApproachPending && CountsToolLife(s) && !(s.PathLength < s.ToolLifeLength))
        ChangeToSisterTool(s);
}
// The window's status line and preview mark of a sister tool change.
void InstallToolLifeMark(NcWriterUi& ui);

// The approach, plunge and retract of each dialect (tables of kinds by code, as the other
// dialect tables).
enum ApproachKind {
    ApCompensationInRapid,
    ApG41OnRequest,
    ApCompensationBlock,
    ApWithAngles,
    ApRetractTwice,
    ApLathe,
    ApChangeAtDepth,
    ApPlain
};
enum RetractKind {
    RtY,
    RtDepthToolDown,
    RtDepth,
    RtLathe32,
    RtNothing,
    RtWithAngles,
    RtRobot,
    RtX,
    RtToolWord,
    RtLathe100,
    RtDiameter,
    RtSpindleOff,
    RtM5,
    RtSameToolOnly,
    RtZ
};
// What goes with the plunge: the tool down word, or a spindle start before or after it.
enum PlungeKind { PlToolDownUpTo1000, PlToolDown, PlSpindleAfter, PlSpindleBefore, PlPlain };
const std::vector<TDialectRow>& NcApproachKinds();
const std::vector<TDialectRow>& NcPlungeKinds();
const std::vector<TDialectRow>& NcRetractKinds();
// The value of the row that names a code; -1 when none does.
int32_t KindOf(const std::vector<TDialectRow>& rows, int32_t code);
// The kinds of a code from the tables above; -1 when none names it.
int32_t ApproachKindOf(int32_t code);
int32_t RetractKindOf(int32_t code);
int32_t PlungeKindOf(int32_t code);

} // namespace vumo
