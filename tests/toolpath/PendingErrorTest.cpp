// The pending error display: each class of code shows its box (or none) and leaves its journal
// line; only file errors are cleared.
#include "platform/PendingError.h"
#include "frame/pVumo.h"
#include "kernel/hatch/HatchEngine.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/LanguageWords.h"
#include "state/ErrorCodes.h"
#include "tests/vectordata/VecFixture.h"

#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Drives the pending error display through one global, PendingErrorCode: a test sets it, calls
// ShowPendingError, then compares the box text from TakeBox, the content of MENUREC.TXT and the
// code left behind. Answers for expected boxes have to be scripted before the call. The last test
// needs no session and holds the table kErrorTexts against the lookups ErrorTextOf and
// IsFileError.
class PendingError : public VecTest {
  protected:
    // Returns the whole file, so a comparison also catches surplus or leftover lines.
    std::string Journal() { return ReadFile("MENUREC.TXT"); }
    // A word of the journal in the language of the session's menus.
    static std::string Word(TLanguageWord word) { return LanguageWord(word).str(); }
};

TEST_F(PendingError, EachClassOfCodeShowsAndJournals) {
    struct Case {
        int32_t code;
        std::string box;     // "" no box
        bool answered;       // a box waits for an answer
        // The row for the smallest int32 expects "-214748364", the first ten of the eleven
        // characters of -2147483648.
        std::string journal; // the journal line
        // PendingErrorCode after the display: 0 for the file errors 1000 and 1011, otherwise the
        // code unchanged.
        int32_t after;
    } cases[] = {
        {2, "HRKORRD : too many vectors per path", true, "#0000 : " + Word(kWordError) + " 2\r\n",
         2},
        {11, "HRKORRD : paths crossing themselves?", true,
         "#0000 : " + Word(kWordError) + " 11\r\n", 11},
        {7,
         "HRKORRD : too many control vectors!\r\nReduce the amount of data and/or\r\n"
         "raise the rounding angle!",
         true, "#0000 : " + Word(kWordError) + " 7\r\n", 7},
        {45, "HSCHRAFF : wrong clearing angle", true, "#0000 : " + Word(kWordError) + " 45\r\n",
         45},
        {101, "KONTBILD : too many part paths", true, "#0000 : " + Word(kWordError) + " 101\r\n",
         101},
        {104, "KONTBILD : no path can be made", true, "#0000 : " + Word(kWordError) + " 104\r\n",
         104},
        {50, ErrorText(8), true, "#0000 : " + Word(kWordError) + " 50\r\n", 50},
        {51, GetText(1106, -40).str(), true, "#0000 : " + Word(kWordError) + " 51\r\n", 51},
        {60, ErrorText(59), true, "#0000 : " + Word(kWordError) + " 60\r\n", 60},
        {120, "Error: 120", true, "#0000 : " + Word(kWordError) + " 120\r\n", 120},
        {150, "Error: 150", true, "#0000 : " + Word(kWordError) + " 150\r\n", 150},
        {199, "Error: 199", true, "#0000 : " + Word(kWordError) + " 199\r\n", 199},
        {310, "oMek contour spiral:\r\nit crosses the contour!", true,
         "#0000 : " + Word(kWordError) + " 310\r\n", 310},
        {1011, " File-Error IOResult=1011", true, "#0000 : " + Word(kWordIoError) + " 1011\r\n", 0},
        {1000, " File-Error IOResult=1000", true, "#0000 : " + Word(kWordIoError) + " 1000\r\n", 0},
        {1101, "", false, "#0000 : " + Word(kWordError) + " 1101\r\n", 1101},
        {5, "", false, "#0000 : " + Word(kWordError) + " 5\r\n", 5},
        {200 + 100, "", false, "#0000 : " + Word(kWordError) + " 300\r\n", 300},
        {-1, "", false, "#0000 : " + Word(kWordError) + " -1\r\n", -1},
        {-2147483647 - 1, "", false, "#0000 : " + Word(kWordError) + " -214748364\r\n",
         -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each display appends to the journal, so without this the lines of earlier cases would
        // break the exact comparison.
        WriteFile("MENUREC.TXT", "");
        // Scripted only where a box is due; an answer nobody takes would fail the ScriptDone check
        // below.
        if (c.answered) AnswerBoxes();
        PendingErrorCode = c.code;
        ShowPendingError();
        EXPECT_EQ(TakeBox(), c.box);
        EXPECT_EQ(Journal(), c.journal);
        EXPECT_EQ(PendingErrorCode, c.after);
        // The scripted answer was used up, so the box did wait for it.
        EXPECT_TRUE(Host().ScriptDone());
    }
}

TEST_F(PendingError, NoCodeNothingCancelMarksTheCommand) {
    // A command's line already stands in the journal, complete with its line end, so the test can
    // tell a changed line from an added one.
    WriteFile("MENUREC.TXT", "#0702 : 12:00:01 AKor\r\n");
    PendingErrorCode = Code(ErrorCode::None);
    ShowPendingError();
    EXPECT_EQ(Journal(), "#0702 : 12:00:01 AKor\r\n");
    EXPECT_EQ(TakeBox(), "");

    // Same number as the "#0702" that opens the seeded line.
    Program.CurrentCommand = 702;
    PendingErrorCode = Code(ErrorCode::Cancelled);
    ShowPendingError();
    EXPECT_EQ(TakeBox(), "");
    // A cancel is no error: the command's line is marked and nothing else is written.
    EXPECT_EQ(Journal(), "#0702 : 12:00:01 AKor : " + LanguageWord(kWordAborted).str() + "\r\n");
    // The cancel code stays set, so a caller can still see it after the display.
    EXPECT_EQ(PendingErrorCode, 1);
}

TEST_F(PendingError, ACodeThatStaysIsShownAgainUntilTheCallerClearsIt) {
    // One answer for each of the two displays that open a box; the third, with no code, needs
    // none.
    AnswerBoxes(2);
    PendingErrorCode = Code(ErrorCode::OffsetCrossing);
    ShowPendingError();
    EXPECT_EQ(TakeBox(), "HRKORRD : paths crossing themselves?");
    ShowPendingError();
    EXPECT_EQ(TakeBox(), "HRKORRD : paths crossing themselves?");
    PendingErrorCode = Code(ErrorCode::None);
    ShowPendingError();
    EXPECT_EQ(TakeBox(), "");
    // Two displays of code 6 leave two equal lines, and the call without a code adds nothing.
    EXPECT_EQ(Journal(),
              "#0000 : " + Word(kWordError) + " 6\r\n#0000 : " + Word(kWordError) + " 6\r\n");
}

TEST(ErrorCodes, EachCodeHasOneRowThatTheDisplayFinds) {
    std::set<int32_t> seen;
    for (const TErrorText& e : kErrorTexts) {
        SCOPED_TRACE(Code(e.code));
        // insert reports false for a code already in the set, which exposes a duplicate row.
        EXPECT_TRUE(seen.insert(Code(e.code)).second) << "a second row";
        EXPECT_EQ(ErrorTextOf(Code(e.code)).box, e.box);
        // Holds in both directions: a file row must have a file error code, and a file error code
        // must sit in a file row.
        EXPECT_EQ(e.box == ErrorBox::File, IsFileError(Code(e.code)));
        // A message number is present exactly when the row's box is the numbered kind.
        EXPECT_EQ(e.box == ErrorBox::Numbered, e.message != 0);
    }
    // Numbers without a row: file errors, "Error: " and the number, or the journal alone.
    EXPECT_EQ(ErrorTextOf(1000).box, ErrorBox::File);
    EXPECT_EQ(ErrorTextOf(150).box, ErrorBox::Error);
    // Matches the display test, where 5 opens no box but still gets its journal line.
    EXPECT_EQ(ErrorTextOf(5).box, ErrorBox::None);
    // The hatch engine's own errors land on its rows.
    EXPECT_EQ(HatchErrorCode(HatchBoxTooSmall), ErrorCode::HatchBadBoundary);
    EXPECT_EQ(HatchErrorCode(HatchBadAngle), ErrorCode::HatchBadAngle);
    EXPECT_EQ(HatchErrorCode(HatchCancelled), ErrorCode::HatchCancelled);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
