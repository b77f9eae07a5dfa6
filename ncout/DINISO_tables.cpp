// The dialect tables of the NC writer. Every table lists all codes explicitly, so a test can
// check that each code 0-124 and 999 stands in exactly one row of each table.
#include "ncout/DINISO_tables.h"

#include <array>
#include <cstdlib>
#include <string>

namespace vumo {

// Keeps the differences between controller dialects as data and turns them into lookup tables by
// dialect code. The value lists give a dialect one value per subject, the trait list gives it
// yes/no properties, and both name the dialects in short texts such as "2-8, 999". On first use
// two builders parse these texts and spread the rows over 126 slots: codes 0 to 124 at their own
// index, 999 at 125. Rows of the Extension table hold positions in the array below, 0 to 27, so a
// new extension belongs at the end, where it moves no other.
const char* const kNcExtensions[] = {"",     ".DNC", ".PGM", ".NC",  ".TXT", ".PRG", ".ISO",
                                     ".NCP", ".DIN", ".CNC", ".HNC", ".T",   ".EIA", ".SBL",
                                     ".DID", ".MPF", ".ROD", ".H",   ".KNC", ".DAT", ".HS1",
                                     ".SPF", ".GIO", ".S4G", ".MIN", ".TAP", ".FNC", ""};

// A dialect is spread over all these tables, one row in each. Code 74, for example, gets
// PrefixColon for its block numbers, XwZ for the X word and YwNegated for the Y word. To add a
// dialect, enter its code in one row of every table; to change one, take the code out of its old
// row as well. A code left in two rows of a table raises no error here: DialectValueTable writes
// the rows in order, so the later one wins.
const std::vector<TDialectTable>& NcDialectTables() {
    // Long code lists are split into adjacent string literals, which the compiler joins without a
    // separator, so each part but the last must end in a comma. If the number format list lost the
    // ", " after 88, the text would read "8891-103", a range that starts above its end, and 88 as
    // well as 91 to 103 would drop out of the table without a message.
    static const std::vector<TDialectTable> tables = {
        {NcTable::BlockNumberMax,
         "block number limit",
         {{65535, "1"},
          {999999, "9, 106"},
          {999999999, "30, 37, 40, 83"},
          {8999, "67"},
          {9999, "87"},
          {99999, "0, 2-8, 10-29, 31-36, 38, 39, 41-66, 68-82, 84-86, 88-105, 107-124, 999"}}},
        {NcTable::BlockCounterStart,
         "first block number",
         {{0, "22, 47, 69, 70, 71, 73, 93, 105, 114"},
          {1, "0-21, 23-46, 48-68, 72, 74-92, 94-104, 106-113, 115-124, 999"}}},
        {NcTable::BlockPrefix,
         "block number prefix",
         {{PrefixNone, "48"},
          {PrefixBare, "22, 47, 54, 68, 69, 70, 71, 73, 93, 99, 105, 114"},
          {PrefixColon, "74, 75"},
          {PrefixN,
           "0-21, 23-46, 49-53, 55-67, 72, 76-92, 94-98, 100-104, 106-113, 115-124, 999"}}},
        {NcTable::NumberFormat,
         "number format",
         {{NfMicro, "9, 106"},
          {NfSignedMicro, "87"},
          {Nf23, "23"},
          {Nf25, "25, 45, 81, 113, 120"},
          {Nf26, "26"},
          {Nf31, "31"},
          {Nf48, "48"},
          {NfInch, "80"},
          {NfDefaultDot, "4, 27, 28, 30, 32, 33, 38, 43, 60, 61, 84, 89, 90, 104, 116"},
          {NfDefaultDotZero, "42, 118"},
          {NfDefault,
           "0-3, 5-8, 10-22, 24, 29, 34-37, 39-41, 44, 46, 47, 49-59, 62-79, 82, 83, 85, 86, 88, "
           "91-103, 105, 107-112, 114, 115, 117, 119, 121-124, 999"}}},
        {NcTable::DialectStep,
         "coordinate resolution",
         {{10000, "25, 26, 45, 80, 81, 113, 120"},
          {100, "48"},
          {1000, "0-24, 27-44, 46, 47, 49-79, 82-112, 114-119, 121-124, 999"}}},
        {NcTable::Extension,
         "default extension",
         {{0, "0"},
          {1, "1"},
          {2, "2, 78"},
          {3, "3, 6, 13, 41, 43, 56, 58, 67, 70, 71, 92, 95, 100, 104, 107, 110, 112"},
          {4, "4, 11, 14, 15, 18, 23, 24, 27, 30, 33, 38, 42, 44, 46, 49, 53, 76, 85, 87, 96, 97, "
              "116"},
          {5, "5, 57, 65"},
          {6, "7, 8, 10, 16, 17, 19, 50, 61, 77, 120"},
          {7, "9, 106"},
          {8, "20, 37, 39, 55, 59, 66, 88, 91, 101, 108, 109, 115, 117, 118, 121, 122"},
          {9, "21, 25, 29, 45, 80, 81, 94, 113"},
          {10, "22"},
          {11, "26"},
          {12, "28, 32, 60, 89"},
          {13, "31"},
          {14, "34, 35"},
          {15, "36, 51, 72, 74, 75, 83"},
          {16, "40"},
          {17, "47, 54, 68, 69, 73, 93, 99, 105, 114"},
          {18, "48"},
          {19, "52"},
          {20, "63"},
          {21, "64"},
          {22, "79"},
          {23, "82"},
          {24, "84"},
          {25, "86, 90, 98, 111, 123"},
          {26, "124"},
          {27, "12, 62, 102, 103, 119, 999"}}},
        {NcTable::ToolChangeM1,
         "tool change word of code 1",
         {{M1M06, "1, 22, 42, 47, 54, 69, 70, 71, 90, 105, 118"},
          {M1LM06, "114"},
          {M1Empty, "48, 93, 999"},
          {M1M6, "0, 2-21, 23-41, 43-46, 49-53, 55-68, 72-89, 91, 92, 94-104, 106-113, 115-117, "
                 "119-124"}}},
        {NcTable::ToolChangeM3,
         "tool change word of code 3",
         {{M3M, "22, 47, 54, 69, 70, 71, 105"},
          {M3LM, "114"},
          {M3Empty, "0-21, 23-46, 48-53, 55-68, 72-104, 106-113, 115-124, 999"}}},
        {NcTable::ZWord,
         "Z word",
         {{ZwY11, "11"},
          {ZwDepth, "25, 31, 45, 80, 81, 113"},
          {Zw32, "32"},
          {ZwNone, "38, 93"},
          {Zw44, "44"},
          {ZwX74, "74"},
          {Zw87, "87"},
          {Zw102, "102"},
          {ZwSpindle, "107, 111, 117"},
          {ZwNegated, "0-10, 12-24, 26-30, 33-37, 39-43, 46-73, 75-79, 82-86, 88-92, 94-101, "
                      "103-106, 108-110, "
                      "112, 114-116, 118-124, 999"}}},
        {NcTable::ToolCall,
         "tool call",
         {{TcKoerner, "2, 78"},
          {Tc6, "6"},
          {TcGetTool, "9, 106"},
          {Tc12, "12"},
          {Tc18, "18"},
          {TcToolCallZ, "22, 54, 68, 99, 105, 114"},
          {TcToolCallW, "47, 69, 70, 71, 73, 93"},
          {TcHead, "25, 113"},
          {TcTurret, "32"},
          {TcName, "36, 51"},
          {Tc40, "40"},
          {TcTwoDigits, "42, 74, 75, 87"},
          {Tc60, "60"},
          {Tc80, "80"},
          {Tc81, "81"},
          {Tc98, "98"},
          {TcTwice, "102, 103"},
          {TcEmpty, "23, 29, 30, 31, 35, 38, 44, 82, 104, 999"},
          {TcPlain,
           "0, 1, 3-5, 7, 8, 10, 11, 13-17, 19-21, 24, 26-28, 33, 34, 37, 39, 41, 43, 45, 46, "
           "48-50, 52, "
           "53, 55-59, 61-67, 72, 76, 77, 79, 83-86, 88-92, 94-97, 100, 101, 107-112, 115-124"}}},
        {NcTable::SpindleWord,
         "spindle word",
         {{Sw4, "4"},
          {Sw5, "5"},
          {SwBlankNumber, "6, 8, 10, 19"},
          {SwIsel, "9, 106"},
          {SwP2000, "20, 39, 55, 88"},
          {Sw31, "31"},
          {Sw37, "37"},
          {Sw48, "48"},
          {SwE, "59, 66, 91, 108, 109"},
          {SwS2, "74, 75"},
          {Sw76, "76"},
          {SwSPlus, "87, 98"},
          {Sw101, "101"},
          {SwS0, "107, 111, 117"},
          {SwEmpty, "23, 29, 30, 35, 38, 44"},
          {SwInteger, "25, 26, 27, 28, 32, 33, 34, 36, 40, 41, 42, 43, 45, 46, 49, 50, 51, 52, 60, "
                      "61, 72, 81, 84, "
                      "89, 90, 104, 110, 112, 113, 118, 124"},
          {Sw80, "80"},
          {SwNumber, "0-3, 7, 11-18, 21, 22, 24, 47, 53, 54, 56-58, 62-65, 67-71, 73, 77-79, 82, "
                     "83, 85, 86, 92-97, "
                     "99, 100, 102, 103, 105, 114-116, 119-123, 999"}}},
        {NcTable::FeedWord,
         "feed word",
         {{FwMetres, "3, 56"},
          {FwMmMinInteger,
           "4, 26, 27, 28, 30, 32, 33, 34, 36, 49, 50, 51, 52, 60, 61, 72, 87, 89, 98, 104"},
          {FwIsel, "9, 106"},
          {FwMmPerSecond, "13, 999"},
          {FwMmPerSecondInteger, "25, 41, 58, 81, 100, 107, 113"},
          {Fw31, "31"},
          {Fw37, "37"},
          {Fw48, "48"},
          {Fw101, "101"},
          {FwEmpty, "29, 35, 38, 44"},
          {Fw80, "80"},
          {FwMmMin, "0-2, 5-8, 10-12, 14-24, 39, 40, 42, 43, 45-47, 53-55, 57, 59, 62-71, 73-79, "
                    "82-86, 88, 90-97, "
                    "99, 102, 103, 105, 108-112, 114-124"}}},
        {NcTable::SpindleOnWord,
         "spindle-on word",
         {{CoM8, "0, 2, 3, 4, 5, 13, 24, 78, 108, 109, 119"},
          {CoM13, "1, 22, 47, 54, 69, 73, 93"},
          {CoCode7, "7, 55, 77, 120"},
          {CoCode88, "88"},
          {CoM3M8, "8, 10, 19"},
          {CoM3M7, "105"},
          {CoIsel, "9, 106"},
          {CoM36, "12"},
          {CoM08, "42, 90"},
          {Co48, "48"},
          {Co57, "57"},
          {Co74, "74, 75"},
          {Co92, "92"},
          {Co98, "98"},
          {Co101, "101"},
          {Co102, "102, 103"},
          {Co114, "114"},
          {Co116, "116"},
          {CoEmpty, "21, 23, 25, 27, 29, 30, 31, 35, 38, 44, 45, 46, 79, 80, 81, 82, 84, 94, 95, "
                    "104, 113, 121, 122, "
                    "999"},
          {CoM8M9, "6, 11, 14-18, 20, 26, 28, 32-34, 36, 37, 39-41, 43, 49-53, 56, 58-68, 70-72, "
                   "76, 83, 85-87, 89, "
                   "91, 96, 97, 99, 100, 107, 110-112, 115, 117, 118, 123, 124"}}},
        {NcTable::SpindleRule,
         "spindle of a feed move",
         {{SrOwn, "2, 9, 31, 36, 51, 52, 78, 84"},
          {SrOwnM03, "20, 39, 55-57, 108, 109"},
          {SrOwnM3, "61-67, 72, 85, 86, 88, 116"},
          {SrOwnG0M3, "59, 91"},
          {SrOwnG97, "25, 81, 113"},
          {SrOwnM3First, "83"},
          {SrOwnG1, "101"},
          {SrAppendM3, "21"},
          {SrConversational, "22, 47, 54, 69-71, 73, 93, 105, 114"},
          {SrNothing, "38, 68, 99, 999"},
          {SrAppend, "0, 1, 3-8, 10-19, 23, 24, 26-30, 32-35, 37, 40-46, 48-50, 53, 58, 60, 74-77, "
                     "79, 80, 82, 87, "
                     "89, 90, 92, 94-98, 100, 102-104, 106, 107, 110-112, 115, 117-124"}}},
        {NcTable::FeedRule,
         "feed of a feed move",
         {{FrOwn, "9, 31"},
          {FrOwnG1, "101"},
          {Fr12, "12"},
          {FrConversational, "22, 47, 54, 69-71, 73, 93, 105, 114"},
          {FrNothing, "38"},
          {FrAppend, "0-8, 10, 11, 13-21, 23-30, 32-37, 39-46, 48-53, 55-68, 72, 74-92, 94-100, "
                     "102-104, 106-113, "
                     "115-124, 999"}}},
        {NcTable::SpindleOnRule,
         "spindle-on of a feed move",
         {{SoOwn, "2, 9, 78"},
          {SoOwnWithCoolant, "24, 43, 56, 119"},
          {So12, "12"},
          {SoConversational, "22, 47, 54, 69-71, 73, 105"},
          {So114, "114"},
          {SoCleared, "25, 27, 29-31, 44, 45, 81, 82, 104, 113, 999"},
          {SoPending, "21, 23, 38, 48-50, 74-76, 80, 92-96, 102, 103, 106, 118, 121, 122"},
          {SoAppend, "0, 1, 3-8, 10, 11, 13-20, 26, 28, 32-37, 39-42, 46, 51-53, 55, 57-68, 72, "
                     "77, 79, 83-91, "
                     "97-101, 107-112, 115-117, 120, 123, 124"}}},
        {NcTable::MoveTemplate,
         "feed move block",
         {{MtG01, "1, 30, 33, 36, 42, 45, 51, 52, 72, 81, 87, 102, 103"},
          {MtHead, "25, 113"},
          {MtMoveAbs, "9"},
          {MtMoveAbsCoolant, "106"},
          {MtLR, "22, 47, 54"},
          {MtL, "69-71, 73, 93, 105, 114"},
          {MtLPlain, "68, 99"},
          {MtLin, "31"},
          {MtLinBrace, "44"},
          {Mt101, "101"},
          {MtG1, "0, 2-8, 10-21, 23, 24, 26-29, 32, 34, 35, 37-41, 43, 46, 48-50, 53, 55-67, "
                 "74-80, 82-86, 88-92, "
                 "94-98, 100, 104, 107-112, 115-124, 999"}}},
        {NcTable::RotaryRapid,
         "rotary rapid",
         {{RrG00, "1, 42"},
          {RrR, "4"},
          {RrG40G0, "5, 81"},
          {RrFastAbs, "9"},
          {RrFastAbsCoolant, "106"},
          {Rr12, "12"},
          {RrLRFmax, "22, 47, 54"},
          {RrLFMax, "69, 93, 105, 114"},
          {RrLF5000, "70, 71"},
          {RrG0, "0, 2, 3, 6-8, 10, 11, 13-21, 23-41, 43-46, 48-53, 55-68, 72-80, 82-92, 94-104, "
                 "107-113, 115-124, "
                 "999"}}},
        {NcTable::ArcDirection,
         "arc direction word",
         {{AdG02, "1, 25, 30, 33, 45, 51, 81, 103, 113"},
          {AdIsel, "9, 106"},
          {AdCir, "31"},
          {AdCirc, "44"},
          {AdInverted, "80"},
          {AdG2, "0, 2-8, 10-24, 26-29, 32, 34-43, 46-50, 52-79, 82-102, 104, 105, 107-112, "
                 "114-124, 999"}}},
        {NcTable::ArcFamily,
         "arc centre and end words",
         {{FamA, "3, 5-8, 10, 12, 13, 15-17, 19, 23, 40, 53, 63, 77, 79, 100-102, 120"},
          {FamB, "1, 4, 9, 106"},
          {FamC, "2, 18, 21, 26, 48, 62, 78, 123"},
          {FamD, "24, 27, 28, 32, 34-38, 43, 49, 51, 52, 56, 60, 61, 64, 72, 83, 84, 89, 90, 104, "
                 "110, 112, 119, "
                 "124"},
          {FamE, "25, 29, 30, 33, 45, 81, 92, 113"},
          {FamF,
           "20, 39, 55, 57, 59, 65, 66, 82, 85, 86, 88, 91, 94-96, 98, 103, 108, 109, 111, 116"},
          {FamG, "76, 115, 117, 118, 121, 122, 999"},
          {FamH, "42, 46, 50, 97"},
          {FamI, "67"},
          {FamJ, "87"},
          {FamK, "11"},
          {FamL, "14"},
          {FamM, "74"},
          {FamN, "75"},
          {FamO, "80"},
          {FamP, "31"},
          {FamQ, "44"},
          {FamR, "22, 47, 54"},
          {FamS, "68, 69-71, 73, 93, 99, 105, 114"},
          {FamAOrC, "0, 41, 58, 107"}}},
        {NcTable::ArcRoundScale,
         "arc end resolution",
         {{1000, "1, 4, 9, 14, 22, 24, 38, 42, 46-49, 54, 67-71, 93, 99, 105, 106, 114, 119"},
          {10000, "0, 2, 3, 5-8, 10-13, 15-21, 23, 25-37, 39-41, 43-45, 50-53, 55-66, 72-92, "
                  "94-98, 100-104, "
                  "107-113, 115-118, 120-124, 999"}}},
        {NcTable::BlockEnd,
         "block end",
         {{BeStar, "1"}, {BeSemicolon, "24, 119"}, {BeCrLf, "0, 2-23, 25-118, 120-124, 999"}}},
        {NcTable::XWord,
         "X word",
         {{XwNegated, "11"},
          {XwSpaced, "44"},
          {XwZ, "74, 102"},
          {XwDiameter, "103"},
          {XwX, "0-10, 12-43, 45-73, 75-101, 104-124, 999"}}},
        {NcTable::YWord,
         "Y word",
         {{YwZ, "11, 100"},
          {YwSpaced, "44"},
          {YwNegated, "74, 80"},
          {YwRotaryC, "102"},
          {YwC, "103"},
          {YwY, "0-10, 12-43, 45-73, 75-79, 81-99, 101, 104-124, 999"}}},
        {NcTable::RotaryAxis,
         "rotary axis",
         {{RaScaledDegrees, "9, 106"},
          {RaTurnedC, "102"},
          {RaDiameterC, "103"},
          {RaDegrees, "0-8, 10-101, 104, 105, 107-124, 999"}}},
        {NcTable::SpecialSettings,
         "special settings",
         {{SsUserTexts, "0"},
          {SsDepthReduction, "5"},
          {SsCoolantG188, "7"},
          {SsRotaryScale, "9, 106"},
          {SsCommentBlock, "25, 113"},
          {SsToolVariables, "37"},
          {SsArcCentre, "41, 58, 107, 110, 112, 124"},
          {SsPartMode, "55"},
          {SsExtraCoolant, "57"},
          {SsToolMeasuring, "77, 120"},
          {SsCommentCompensation, "81"},
          {SsThreeCoolants, "88"},
          {SsProgramNumber, "97"},
          {SsNone, "1-4, 6, 8, 10-24, 26-36, 38-40, 42-54, 56, 59-76, 78-80, 82-87, 89-96, "
                   "98-105, 108, 109, 111, 114-119, 121-123, 999"}}},
    };
    return tables;
}

// Unlike the value tables, a trait row names just the dialects that have the property, and absence
// from the row means no. A code may therefore stand in many rows or in none: 25 has the fine path
// grid, the head offset, the head offset on lines and two tool change forms, while 0 has no trait
// at all.
const std::vector<TDialectTrait>& NcDialectTraits() {
    using T = NcTrait;
    // The order of the rows has no effect, since DialectTraitTable places each trait by its id and
    // not by its position here. The text in the middle is not used by the table builder; the id
    // and the codes are what count.
    static const std::vector<TDialectTrait> traits = {
        {T::FourDigitBlockNumbers, "four-digit block numbers", "87"},
        {T::SixDigitBlockCount, "six-digit block count", "9, 106"},
        {T::UncountedBlocks, "uncounted blocks", "48"},
        {T::NoBlockNumbers, "no block numbers", "44"},
        {T::NumbersEveryBlock, "numbers every block", "11, 12, 14"},
        {T::ReducesDepth, "reduces depth", "5"},
        {T::KeepsInputPaths, "keeps input paths", "100, 102"},
        {T::FinePathGrid, "fine path grid", "25, 26, 45, 81, 113, 120"},
        {T::QuarterTurnArcs, "quarter-turn arcs", "4"},
        {T::HeadOffset, "head offset", "25, 113"},
        {T::HeadOffsetOnLines, "head offset on lines", "25"},
        {T::PartMode, "part mode", "55"},
        {T::CycleAtPathStart, "cycle at path start", "78"},
        {T::SkipsStandingMoves, "skips standing moves", "12"},
        {T::ToolAngles, "tool angles", "39, 108"},
        {T::WarnsOfCAxis, "warns of C axis", "108"},
        {T::TurnsInput, "turns input", "46"},
        {T::NoRotaryWords, "no rotary words", "74"},
        {T::DiameterAlwaysNoted, "diameter always noted", "74"},
        {T::AsksApproachCompensation, "asks approach compensation", "12"},
        {T::AsksOptionBlocks, "asks option blocks", "31"},
        {T::Turret, "turret", "32"},
        {T::KeepsRetractDepth, "keeps retract depth", "123"},
        {T::UpperCaseUmlauts, "upper-case umlauts", "102, 103"},
        {T::ToolVariableLines, "tool variable lines", "37"},
        {T::SciBlock, "SCI block", "31"},
        {T::BareFeedAndMWords, "bare F and M words", "22, 47, 54"},
        {T::BothArcEndWords, "both arc end words", "6, 12"},
        {T::M14BeforeArcs, "M14 before arcs", "101"},
        {T::ArcFeedOwnBlock, "arc feed in its own block", "9, 31"},
        {T::NoArcFeed, "no arc feed", "38"},
        {T::WritesEveryAxis, "writes every axis", "9, 12, 31, 106"},
        {T::SkipsStandingPositions, "skips standing positions", "9, 12, 106"},
        {T::ZBeforeRotaryY, "Z before rotary Y", "18"},
        {T::RotaryWritesY, "rotary writes Y", "1"},
        {T::PreselectsNextTool, "preselects next tool", "61"},
        {T::SpindleStopWord, "spindle stop word", "112"},
        {T::FeedMovesKeepZ, "feed moves keep Z", "100"},
        {T::LongToolNumbers, "long tool numbers", "123"},
        {T::CoolantOffForToolChange, "coolant off for tool change", "106"},
        {T::G114ForAngles, "G114 for angles", "108"},
        {T::TwoToolChangeForms, "two tool change forms", "25, 81, 113"},
        {T::NumericProgramNames, "numeric program names", "14, 32"},
        {T::ONumberProgramNames, "O-number program names", "62"},
    };
    return traits;
}

// Expands a code list into single codes, in the order of the text and with duplicates kept: "0,
// 2-4, 999" gives 0, 2, 3, 4, 999. An empty text gives an empty list. The text may hold only
// numbers, commas, blanks and hyphens, and a hyphen must follow its first number directly, because
// the loop moves forward only by the separators it skips and by what strtol consumes.
std::vector<int32_t> ParseDialectCodes(const char* codes) {
    std::vector<int32_t> out;
    const char* p = codes;
    // Each pass handles one entry, a single code or a range, and leaves p just behind it, on a
    // separator or on the terminating zero.
    while (*p) {
        while (*p == ' ' || *p == ',') ++p;
        // Needed when the text ends in a comma or blank. Skipping those can reach the terminating
        // zero inside the pass, and strtol would then return 0 for the empty rest, which would add
        // dialect 0 to the row.
        if (!*p) break;
        char* end = nullptr;
        // strtol reports through end where the number stopped. For "2-8" it returns 2 and leaves
        // end on the hyphen, which is how the range is recognised below.
        const long first = std::strtol(p, &end, 10);
        // A single code is treated as a range of one, so the same loop serves both forms; last
        // changes only when a hyphen follows.
        long last = first;
        p = end;
        // The comma operator puts both assignments under the if: the upper end is read from behind
        // the hyphen, and p then moves past it. Starting at p + 1 matters, since strtol would
        // otherwise take the hyphen as a minus sign and read "-8" as a negative number.
        if (*p == '-') last = std::strtol(p + 1, &end, 10), p = end;
        // Both ends are included, so "2-8" adds seven codes. A range whose end is below its start
        // adds nothing.
        for (long c = first; c <= last; ++c) out.push_back(static_cast<int32_t>(c));
    }
    return out;
}

// Turns the row lists into one column per table and one slot per dialect, so that a lookup is two
// array accesses instead of a text search. Whoever reads it must map code 999 to slot 125 just as
// the builder does, and be ready for -1 where no row names the code.
const TDialectValueTable& DialectValueTable() {
    // The lambda runs once, at the first call, and C++ guarantees this even when several threads
    // arrive together. Fetching the row lists through a function from inside it also ensures that
    // they are built before they are read, whatever the order in which the program initialises its
    // statics.
    static const TDialectValueTable values = [] {
        TDialectValueTable v;
        // Zero cannot stand for "not listed", because it is a real value, for instance the first
        // block number of dialect 22. Hence every slot starts at -1 before the rows are written.
        for (auto& column : v) column.fill(-1);
        // The column is chosen by table.id, so the tables may be listed in any order. Two tables
        // with the same id would write into the same column, the later over the earlier.
        for (const auto& table : NcDialectTables())
            for (const auto& row : table.rows)
                for (int32_t code : ParseDialectCodes(row.codes)) {
                    // Code 999 lies far from the others and takes the slot right after 124, which
                    // keeps the columns at 126 entries. For the same reason 125 cannot be used as
                    // a dialect code of its own: it would share the slot of 999.
                    const int32_t index = code == 999 ? 125 : code;
                    // Codes outside the slots, such as 126 or 500, are passed over silently, so a
                    // mistyped code shows up only as a dialect left at -1.
                    if (index >= 0 && index < 126)
                        v[static_cast<size_t>(table.id)][static_cast<size_t>(index)] = row.value;
                }
        return v;
    }();
    return values;
}

// Packs the traits of a dialect into one 64-bit word, with the trait's id as the bit number. A
// trait is tested by shifting a 64-bit one by its id and masking the dialect's slot with it. Trait
// ids must therefore stay between 0 and 63.
const TDialectTraitTable& DialectTraitTable() {
    static const TDialectTraitTable traits = [] {
        // The braces clear all words to zero. This is required here because the rows below only
        // add bits and never assign a whole word.
        TDialectTraitTable v{};
        for (const auto& trait : NcDialectTraits())
            for (int32_t code : ParseDialectCodes(trait.codes)) {
                // The same mapping as in DialectValueTable, so one slot index serves both tables;
                // a change to one must be made in the other.
                const int32_t index = code == 999 ? 125 : code;
                // The bit is added with OR, so a dialect collects traits from several rows and a
                // code named twice in a row does no harm. The one being shifted must be 64 bits
                // wide: the list holds 44 traits, more than a 32-bit int has bits for.
                if (index >= 0 && index < 126)
                    v[static_cast<size_t>(index)] |= uint64_t{1} << static_cast<int>(trait.id);
            }
        return v;
    }();
    return traits;
}

} // namespace vumo
