// The dialect tables of the NC writer as data: each table gives every dialect code (0-124 and
// 999) exactly one row; a row's value says which form of a word or block the dialect writes.
#pragma once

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
enum NumberFormatKind {
    NfDefault,
    NfDefaultDot,
    NfDefaultDotZero,
    NfMicro,
    NfSignedMicro,
    Nf23,
    Nf25,
    Nf26,
    Nf31,
    Nf48,
    NfInch
};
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

// The default extensions by the values of the Extension table (0: the user's extension of code 0).
extern const char* const kNcExtensions[];

} // namespace vumo
