// The controller differences that the dialect tables name: for every dialect, each trait and
// each table of word forms says what the writer did when it asked for the dialect's number.
// The conditions below are the writer's former tests of the number, written out once more.
#include "ncout/DINISO.h"
#include "ncout/DINISO_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A linear search by value, so the order of the listed codes does not matter and an empty list
// gives false. The list is only read during the call, which lets callers pass a braced list
// directly.
bool In(int32_t code, std::initializer_list<int32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Gives 126 codes: 0 to 124 in rising order and then 999. The gap from 125 to 998 is left out
// because those numbers are no dialects; tests that want them add them on their own. Each call
// builds a new vector, so a caller may append to its copy without changing the codes of another
// test.
std::vector<int32_t> AllCodes() {
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 125; ++c) codes.push_back(c);
    codes.push_back(999);
    return codes;
}

// Pairs a trait with the condition expected for it. The condition spells its codes out instead of
// reading them from the dialect tables, so a wrong code in a table shows up as a difference rather
// than being compared with itself.
struct TTraitCase {
    NcTrait trait;
    std::function<bool(int32_t)> was;
};

// Each row carries its own trait, so the rows need not follow the order of the enum. A trait added
// to NcTrait needs a row here too, or the count check in the first test fails.
const std::vector<TTraitCase>& TraitCases() {
    using T = NcTrait;
    // Built on the first call and kept until the program ends, which keeps the returned reference
    // valid for the tests that share it.
    static const std::vector<TTraitCase> cases = {
        {T::FourDigitBlockNumbers, [](int32_t c) { return c == 87; }},
        {T::SixDigitBlockCount, [](int32_t c) { return c == 9 || c == 106; }},
        {T::UncountedBlocks, [](int32_t c) { return c == 48; }},
        {T::NoBlockNumbers, [](int32_t c) { return c == 44; }},
        {T::NumbersEveryBlock,
         [](int32_t c) {
             return In(c, {11, 12, 14});
         }},
        {T::ReducesDepth, [](int32_t c) { return c == 5; }},
        {T::KeepsInputPaths, [](int32_t c) { return c == 100 || c == 102; }},
        {T::FinePathGrid,
         [](int32_t c) {
             return In(c, {25, 26, 45, 81, 113, 120});
         }},
        {T::QuarterTurnArcs, [](int32_t c) { return c == 4; }},
        {T::HeadOffset, [](int32_t c) { return c == 25 || c == 113; }},
        {T::HeadOffsetOnLines, [](int32_t c) { return c == 25; }},
        {T::PartMode, [](int32_t c) { return c == 55; }},
        {T::CycleAtPathStart, [](int32_t c) { return c == 78; }},
        {T::SkipsStandingMoves, [](int32_t c) { return c == 12; }},
        {T::ToolAngles, [](int32_t c) { return c == 39 || c == 108; }},
        {T::WarnsOfCAxis, [](int32_t c) { return c == 108; }},
        {T::TurnsInput, [](int32_t c) { return c == 46; }},
        {T::NoRotaryWords, [](int32_t c) { return c == 74; }},
        {T::DiameterAlwaysNoted, [](int32_t c) { return c == 74; }},
        {T::AsksApproachCompensation, [](int32_t c) { return c == 12; }},
        {T::AsksOptionBlocks, [](int32_t c) { return c == 31; }},
        {T::Turret, [](int32_t c) { return c == 32; }},
        {T::KeepsRetractDepth, [](int32_t c) { return c == 123; }},
        {T::UpperCaseUmlauts, [](int32_t c) { return c == 102 || c == 103; }},
        {T::ToolVariableLines, [](int32_t c) { return c == 37; }},
        {T::SciBlock, [](int32_t c) { return c == 31; }},
        {T::BareFeedAndMWords,
         [](int32_t c) {
             return In(c, {22, 47, 54});
         }},
        {T::BothArcEndWords, [](int32_t c) { return c == 6 || c == 12; }},
        {T::M14BeforeArcs, [](int32_t c) { return c == 101; }},
        {T::ArcFeedOwnBlock, [](int32_t c) { return c == 9 || c == 31; }},
        {T::NoArcFeed, [](int32_t c) { return c == 38; }},
        {T::WritesEveryAxis,
         [](int32_t c) {
             return In(c, {9, 12, 31, 106});
         }},
        {T::SkipsStandingPositions,
         [](int32_t c) {
             // The codes of WritesEveryAxis without 31: for 31 that trait holds and this one does
             // not, so the two cannot share one list.
             return In(c, {9, 12, 106});
         }},
        {T::ZBeforeRotaryY, [](int32_t c) { return c == 18; }},
        {T::RotaryWritesY, [](int32_t c) { return c == 1; }},
        {T::PreselectsNextTool, [](int32_t c) { return c == 61; }},
        {T::SpindleStopWord, [](int32_t c) { return c == 112; }},
        {T::FeedMovesKeepZ, [](int32_t c) { return c == 100; }},
        {T::LongToolNumbers, [](int32_t c) { return c == 123; }},
        {T::CoolantOffForToolChange, [](int32_t c) { return c == 106; }},
        {T::G114ForAngles, [](int32_t c) { return c == 108; }},
        {T::TwoToolChangeForms,
         [](int32_t c) {
             // Wider than HeadOffset, which holds for 25 and 113 but not for 81.
             return In(c, {25, 81, 113});
         }},
        {T::NumericProgramNames, [](int32_t c) { return c == 14 || c == 32; }},
        {T::ONumberProgramNames, [](int32_t c) { return c == 62; }},
    };
    return cases;
}

TEST(NcDialectTraits, EveryTraitIsListedOnceWithCodesOfDialects) {
    std::set<NcTrait> listed;
    for (const TDialectTrait& t : NcDialectTraits()) {
        // insert reports false in second when the id is already in the set. As an EXPECT it lets
        // the loop go on, so one run names every repeated trait.
        EXPECT_TRUE(listed.insert(t.id).second) << t.name << " is listed twice";
        const std::vector<int32_t> codes = ParseDialectCodes(t.codes);
        // Without this check an empty code list would pass unnoticed, since the range loop below
        // would have nothing to look at.
        EXPECT_FALSE(codes.empty()) << t.name;
        for (int32_t c : codes) EXPECT_TRUE((c >= 0 && c < 125) || c == 999) << t.name << ": " << c;
    }
    // The set holds distinct ids, so a repeated entry cannot make up for a trait that is not
    // listed.
    EXPECT_EQ(listed.size(), static_cast<size_t>(NcTrait::Count));
    EXPECT_EQ(TraitCases().size(), static_cast<size_t>(NcTrait::Count));
}

// Compares in both directions: a code too many in a table fails as well as one too few. For
// NumbersEveryBlock, 12 has to give true and 13 has to give false.
TEST(NcDialectTraits, EachDialectHasTheTraitsItsNumberWasTestedFor) {
    for (const TTraitCase& t : TraitCases()) {
        for (int32_t code : AllCodes())
            EXPECT_EQ(DialectHas(t.trait, code), t.was(code))
                << "trait " << static_cast<int>(t.trait) << ", code " << code;
        // Numbers that are no dialect have no trait.
        for (int32_t code : {-1, 125, 126, 998, 1000})
            EXPECT_FALSE(DialectHas(t.trait, code)) << "code " << code;
    }
}

TEST(NcDialectTraits, TheWordFormTablesGiveWhatTheSwitchesOnTheNumberGave) {
    struct TCase {
        NcTable table;
        // Returns a plain number because every table has its own set of word forms; the
        // enumerators convert to it, and one signature serves all the rows.
        std::function<int32_t(int32_t)> was;
    };
    const std::vector<TCase> cases = {
        {NcTable::BlockEnd,
         [](int32_t c) { return c == 1                ? BeStar
                                : c == 24 || c == 119 ? BeSemicolon
                                                      : BeCrLf; }},
        {NcTable::XWord,
         [](int32_t c) {
             // Codes with an unusual X word mostly have an unusual Y word as well, to be changed
             // together: 11 gives XwNegated here and YwZ below, 102 gives XwZ and YwRotaryC.
             switch (c) {
             case 11:
                 return XwNegated;
             case 44:
                 return XwSpaced;
             case 74:
             case 102:
                 return XwZ;
             case 103:
                 return XwDiameter;
             default:
                 return XwX;
             }
         }},
        {NcTable::YWord,
         [](int32_t c) {
             // Codes 80 and 100 stand out only here: both take the default XwX in the table above,
             // but YwNegated and YwZ in this one.
             switch (c) {
             case 11:
             case 100:
                 return YwZ;
             case 44:
                 return YwSpaced;
             case 74:
             case 80:
                 return YwNegated;
             case 102:
                 return YwRotaryC;
             case 103:
                 return YwC;
             default:
                 return YwY;
             }
         }},
        {NcTable::RotaryAxis,
         [](int32_t c) {
             // The conditions are tried from the top and the last line takes the rest: 106 stops
             // at the first, 103 at the third, and 12 falls through to RaDegrees.
             return c == 9 || c == 106 ? RaScaledDegrees
                    : c == 102         ? RaTurnedC
                    : c == 103         ? RaDiameterC
                                       : RaDegrees;
         }},
        {NcTable::SpecialSettings,
         [](int32_t c) {
             // No code occurs in two of these lines, so their order does not affect the result and
             // a dialect has exactly one value. Some lines match a trait above: 5 is also the code
             // of ReducesDepth, 9 and 106 those of SixDigitBlockCount, 25 and 113 those of
             // HeadOffset.
             if (c == 0) return SsUserTexts;
             if (c == 5) return SsDepthReduction;
             if (c == 7) return SsCoolantG188;
             if (In(c, {9, 106})) return SsRotaryScale;
             if (In(c, {25, 113})) return SsCommentBlock;
             if (c == 37) return SsToolVariables;
             if (In(c, {41, 58, 107, 110, 112, 124})) return SsArcCentre;
             if (c == 55) return SsPartMode;
             if (c == 57) return SsExtraCoolant;
             if (In(c, {77, 120})) return SsToolMeasuring;
             if (c == 81) return SsCommentCompensation;
             if (c == 88) return SsThreeCoolants;
             if (c == 97) return SsProgramNumber;
             return SsNone;
         }},
    };
    for (const TCase& t : cases)
        for (int32_t code : AllCodes())
            EXPECT_EQ(DialectValue(t.table, code), t.was(code))
                << "table " << static_cast<int>(t.table) << ", code " << code;
}

// Three conditions read tables that were there before: the dialects without the M word of the
// first tool change form stop for no tool change, a spaced X word goes with a spaced Y word, and
// only the first dialect takes the user's extension.
TEST(NcDialectTraits, TheConditionsReadFromEarlierTablesAreTheFormerOnes) {
    for (int32_t code : AllCodes()) {
        // Comparing two truth values checks both ways: the three codes must have M1Empty, and the
        // other 123 must not. 999 is among them, so the check needs the extra code that AllCodes
        // appends.
        EXPECT_EQ(DialectValue(NcTable::ToolChangeM1, code) == M1Empty, In(code, {48, 93, 999}))
            << "code " << code;
        // Together with the next check this shows that the spaced form appears in both tables for
        // the same code, so a test of either word can stand for both.
        EXPECT_EQ(DialectValue(NcTable::XWord, code) == XwSpaced, code == 44) << "code " << code;
        EXPECT_EQ(DialectValue(NcTable::YWord, code) == YwSpaced, code == 44) << "code " << code;
        EXPECT_EQ(DialectValue(NcTable::Extension, code) == kUserExtension, code == 0)
            << "code " << code;
    }
}

// The writer's state looks its dialect's traits and table values up once; what it answers is
// the tables' own answer for whatever code it writes, also after the code changes.
TEST(NcDialectTraits, TheStateAnswersAsTheTablesForItsCode) {
    // One state serves all the codes, so whatever it looked up for the previous code is still in
    // it when the next one is set. A new state for each code would not show a stale answer.
    auto s = std::make_unique<NcWriterState>();
    std::vector<int32_t> codes = AllCodes();
    codes.insert(codes.end(), {125, -1, 44, 0}); // no dialect's codes, then back to two
    for (int32_t code : codes) {
        // Only the code is assigned and nothing is called to refresh the state, so Has and Value
        // must notice the change themselves.
        s->Code = code;
        // Counts through the enum by number, which relies on the traits running from 0 without
        // gaps and on Count standing last.
        for (int t = 0; t < static_cast<int>(NcTrait::Count); ++t)
            EXPECT_EQ(s->Has(static_cast<NcTrait>(t)), DialectHas(static_cast<NcTrait>(t), code))
                << "trait " << t << ", code " << code;
        // Asked after the traits for the same code, so the table values must also be right when
        // Has was the first call after the change.
        for (int t = 0; t < static_cast<int>(NcTable::Count); ++t)
            EXPECT_EQ(s->Value(static_cast<NcTable>(t)),
                      DialectValue(static_cast<NcTable>(t), code))
                << "table " << t << ", code " << code;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
