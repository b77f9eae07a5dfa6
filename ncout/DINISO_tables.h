// The dialect tables of the NC writer as data: each table gives every dialect code (0-124 and
// 999) exactly one row; a row's value says which form of a word or block the dialect writes.
#pragma once

#include "kernel/NcNumbers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vumo {

enum class NcTable {
    BlockNumberMax,
    BlockCounterStart,
    BlockPrefix,
    NumberFormat,
    DialectStep,
    Extension,
    ToolChangeM1,
    ToolChangeM3,
    ZWord,
    ToolCall,
    SpindleWord,
    FeedWord,
    SpindleOnWord,
    SpindleRule,
    FeedRule,
    SpindleOnRule,
    MoveTemplate,
    RotaryRapid,
    ArcDirection,
    ArcFamily,
    ArcRoundScale,
    BlockEnd,
    XWord,
    YWord,
    RotaryAxis,
    SpecialSettings,
    Count
};

struct TDialectRow {
    int32_t value;
    const char* codes; // "0, 2-8, 999": single codes and ranges, both ends included
};
struct TDialectTable {
    NcTable id;
    const char* name;
    std::vector<TDialectRow> rows;
};

const std::vector<TDialectTable>& NcDialectTables();
// The codes of a row's list, in the order written.
std::vector<int32_t> ParseDialectCodes(const char* codes);
// Every table's value for every code (column 125 for the extra dialect 999; -1 where no row
// names the code), worked out from the rows on first use.
using TDialectValueTable =
    std::array<std::array<int32_t, 126>, static_cast<size_t>(NcTable::Count)>;
const TDialectValueTable& DialectValueTable();
// The value of a table for a dialect code; a code that no row names gives -1. Inline: the
// writer asks for nearly every word it writes.
inline int32_t DialectValue(NcTable table, int32_t code) {
    static const TDialectValueTable& values = DialectValueTable();
    const int32_t index = code == 999 ? 125 : code;
    if (index < 0 || index >= 125 + (code == 999 ? 1 : 0)) return -1;
    return values[static_cast<size_t>(table)][static_cast<size_t>(index)];
}

enum BlockPrefixKind { PrefixNone, PrefixBare, PrefixColon, PrefixN };
enum ToolChangeM1Kind { M1M06, M1LM06, M1Empty, M1M6 };
enum ToolChangeM3Kind { M3M, M3LM, M3Empty };
enum ZWordKind { ZwY11, ZwDepth, Zw32, ZwNone, Zw44, ZwX74, Zw87, Zw102, ZwSpindle, ZwNegated };
enum ToolCallKind {
    TcKoerner,
    Tc6,
    TcGetTool,
    Tc12,
    Tc18,
    TcToolCallZ,
    TcToolCallW,
    TcHead,
    TcTurret,
    TcName,
    Tc40,
    TcTwoDigits,
    Tc60,
    Tc80,
    Tc81,
    Tc98,
    TcTwice,
    TcEmpty,
    TcPlain
};
// The option row whose tool change option a dialect follows: the dialects of the Koerner tool
// call share the one of the first of them, whichever of them is written (its dialog edits that).
inline int32_t ToolChangeOptionRow(int32_t code) {
    constexpr int32_t kKoernerOptionRow = 2;
    return DialectValue(NcTable::ToolCall, code) == TcKoerner ? kKoernerOptionRow : code;
}
enum SpindleWordKind {
    Sw4,
    Sw5,
    SwBlankNumber,
    SwIsel,
    SwP2000,
    Sw31,
    Sw37,
    Sw48,
    SwE,
    SwS2,
    Sw76,
    SwSPlus,
    Sw101,
    SwS0,
    SwEmpty,
    SwInteger,
    Sw80,
    SwNumber
};
enum FeedWordKind {
    FwMetres,
    FwMmMinInteger,
    FwIsel,
    FwMmPerSecond,
    FwMmPerSecondInteger,
    Fw31,
    Fw37,
    Fw48,
    Fw101,
    FwEmpty,
    Fw80,
    FwMmMin
};
enum SpindleOnWordKind {
    CoM8,
    CoM13,
    CoCode7,
    CoCode88,
    CoM3M8,
    CoM3M7,
    CoIsel,
    CoM36,
    CoM08,
    Co48,
    Co57,
    Co74,
    Co92,
    Co98,
    Co101,
    Co102,
    Co114,
    Co116,
    CoEmpty,
    CoM8M9
};
enum SpindleRuleKind {
    SrOwn,
    SrOwnM03,
    SrOwnM3,
    SrOwnG0M3,
    SrOwnG97,
    SrOwnM3First,
    SrOwnG1,
    SrAppendM3,
    SrConversational,
    SrNothing,
    SrAppend
};
enum FeedRuleKind { FrOwn, FrOwnG1, Fr12, FrConversational, FrNothing, FrAppend };
enum SpindleOnRuleKind {
    SoOwn,
    SoOwnWithCoolant,
    So12,
    SoConversational,
    So114,
    SoCleared,
    SoPending,
    SoAppend
};
enum MoveTemplateKind {
    MtG01,
    MtHead,
    MtMoveAbs,
    MtMoveAbsCoolant,
    MtLR,
    MtL,
    MtLPlain,
    MtLin,
    MtLinBrace,
    Mt101,
    MtG1
};
enum RotaryRapidKind {
    RrG00,
    RrR,
    RrG40G0,
    RrFastAbs,
    RrFastAbsCoolant,
    Rr12,
    RrLRFmax,
    RrLFMax,
    RrLF5000,
    RrG0
};
enum ArcDirectionKind { AdG02, AdIsel, AdCir, AdCirc, AdInverted, AdG2 };
enum ArcFamilyKind {
    FamA,
    FamB,
    FamC,
    FamD,
    FamE,
    FamF,
    FamG,
    FamH,
    FamI,
    FamJ,
    FamK,
    FamL,
    FamM,
    FamN,
    FamO,
    FamP,
    FamQ,
    FamR,
    FamS,
    FamAOrC
};

enum BlockEndKind { BeCrLf, BeStar, BeSemicolon };
// How X and Y are written when no rotary axis takes them.
enum XWordKind { XwX, XwNegated, XwSpaced, XwZ, XwDiameter };
enum YWordKind { YwY, YwZ, YwSpaced, YwNegated, YwRotaryC, YwC };
// How a rotary diameter turns the unwrapped axis: degrees per mm on an A/B/C word, the same
// scaled by the user's factor, or a C axis that the controller drives itself (turned, or given
// by the diameter) so that the writer keeps no rotary axis of its own.
enum RotaryAxisKind { RaDegrees, RaScaledDegrees, RaTurnedC, RaDiameterC };
// Which special settings a dialect's options dialog offers.
enum SpecialSettingsKind {
    SsNone,
    SsUserTexts,
    SsDepthReduction,
    SsCoolantG188,
    SsRotaryScale,
    SsCommentBlock,
    SsToolVariables,
    SsArcCentre,
    SsPartMode,
    SsExtraCoolant,
    SsToolMeasuring,
    SsCommentCompensation,
    SsThreeCoolants,
    SsProgramNumber
};

// What a dialect does apart from the common way, each named for what its controller does
// differently. A dialect has a trait when the trait's list names its code; the others do not.
enum class NcTrait {
    FourDigitBlockNumbers,    // block numbers padded with zeros to four digits
    SixDigitBlockCount,       // numbering of every block: the count padded to six digits
    UncountedBlocks,          // numbering of every block: no number and no count
    NoBlockNumbers,           // the controller takes no block numbers at all
    NumbersEveryBlock,        // numbering switched off numbers every block
    ReducesDepth,             // the depth reduction of the options lifts every depth
    KeepsInputPaths,          // paths go out as drawn, without the arc fitting
    FinePathGrid,             // the arc fitting snaps to a grid of 0.0001
    QuarterTurnArcs,          // an arc sweeps less than a quarter turn
    HeadOffset,               // moves, 3D lines and points go through the head offset
    HeadOffsetOnLines,        // plane lines go through the head offset as well
    PartMode,                 // the part mode of the options shifts the part along Y
    CycleAtPathStart,         // a line back to its path's start runs the cycle "Zyklus.PGM"
    SkipsStandingMoves,       // a line to where the tool stands is left out
    ToolAngles,               // moves carry the tool's angles; a move positions as a tool change
    WarnsOfCAxis,             // a C angle other than 0 is warned of after the run
    TurnsInput,               // the input is turned by a quarter turn before it is written
    NoRotaryWords,            // no rotary axis words, whatever the diameter
    DiameterAlwaysNoted,      // the diameter comment stands in the header even without rotary
    AsksApproachCompensation, // asks whether each path's approach switches G41 on
    AsksOptionBlocks,         // asks whether the option blocks are written
    Turret,                   // a turret, set up before the run; rotary runs on the cylinder
    KeepsRetractDepth,        // a retract by tool change leaves the depth it knew
    UpperCaseUmlauts,         // the tool list comments hold upper-case umlauts
    ToolVariableLines,        // the tool list may hold the tools' feeds and speed as variables
    SciBlock,                 // "SCI" stands before the first feed move
    BareFeedAndMWords,        // a move keeping feed and spindle still has bare "F" and "M"
    BothArcEndWords,          // an arc's end words are written even where they stay
    M14BeforeArcs,            // "M14" before the first arc
    ArcFeedOwnBlock,          // an arc's feed word stands in its own block before the arc
    NoArcFeed,                // an arc has no feed word
    WritesEveryAxis,          // a position writes X and Y even where they stay
    SkipsStandingPositions,   // a position where the tool stands gives no words
    ZBeforeRotaryY,           // with a rotary axis, Z is written before Y
    RotaryWritesY,            // with a rotary axis, Y is written even where it stays
    PreselectsNextTool,       // a tool change preselects the next tool
    SpindleStopWord,          // a spindle speed of 0 is written as "S0 M22"
    FeedMovesKeepZ,           // a feed move stays at the depth it has
    LongToolNumbers,          // tool numbers above 32767 are written as they are
    CoolantOffForToolChange,  // the coolant goes off for a tool change and on after it
    G114ForAngles,            // a tool change turns the head by G114 when angles are given
    TwoToolChangeForms,       // the tool change has the forms 1 and 2 instead of the M words
    NumericProgramNames,      // a program's name is a number
    ONumberProgramNames,      // a program's name is "O" and at most four digits
    Count
};
struct TDialectTrait {
    NcTrait id;
    const char* name;
    const char* codes; // as in the rows of a table
};
const std::vector<TDialectTrait>& NcDialectTraits();
// The traits of every code (column 125 for the extra dialect 999), one bit for each.
using TDialectTraitTable = std::array<uint64_t, 126>;
const TDialectTraitTable& DialectTraitTable();
static_assert(static_cast<int>(NcTrait::Count) <= 64);
// Whether a dialect has a trait; a code that no row names has none.
inline bool DialectHas(NcTrait trait, int32_t code) {
    static const TDialectTraitTable& traits = DialectTraitTable();
    const int32_t index = code == 999 ? 125 : code;
    if (index < 0 || index >= 125 + (code == 999 ? 1 : 0)) return false;
    return (traits[static_cast<size_t>(index)] >> static_cast<int>(trait)) & 1u;
}

// The value of the Extension table that stands for the user's own extension.
constexpr int32_t kUserExtension = 0;

// The default extensions by the values of the Extension table (0: the user's extension of code 0).
extern const char* const kNcExtensions[];

} // namespace vumo
