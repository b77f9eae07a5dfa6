// Scanner point files (".DAT"): read from a file another program wrote (fixtures/
// make_point_files.py), the header's limits and the data's edge cases, written and read back,
// and the import and export commands with a scripted file dialog.
#include "relief/exchange/ScannerPointFile.h"
#include "frame/ParamLoad.h"
#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "relief/workspace/ScannerPointCommands.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/relief/TiffFixture.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/ReliefGrid.h"

#include <cmath>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A header of the given lines, then the values one per line.
std::string ScannerText(const std::string& headerLines, const std::vector<int>& values) {
    // The header lines must bring their own CRLF ends; "**" closes the header. The text after each
    // number has to be ignored by the parser.
    std::string t = headerLines + "**\r\n";
    for (int v : values) t += std::to_string(v) + " / 50\r\n";
    return t;
}

// Leaves out the header's Z offset, so it gives true heights only where ZOffset is 0, which the
// tests check beforehand.
double Millimetres(const TReliefHeader& h, int16_t step) {
    return double(step) * h.ZStep;
}

// The unary plus on header fields hands the macros a temporary value, so they bind no reference to
// the field itself.
TEST(ScannerPointFile, ReadsTheFileOfAnotherProgram) {
    TReliefGrid g;
    TNoProgress none;
    // Parsing alone keeps distances as they stand: a larger number gives a larger step. The turn
    // into heights shows up only in the import tests further down.
    ASSERT_EQ(ParseScannerPointText(Fixture("scanner.dat"), g, none), TScannerError::None);
    const TReliefHeader& h = g.Header;
    EXPECT_EQ(+h.Rows, 3);
    EXPECT_EQ(+h.Columns, 4);
    EXPECT_FLOAT_EQ(+h.PitchX, 0.5f);
    EXPECT_FLOAT_EQ(+h.PitchY, 0.25f);
    EXPECT_FLOAT_EQ(+h.ZMax, 5.0f);
    EXPECT_EQ(+h.ZStep, ChooseZStep(5.0f));
    EXPECT_EQ(+h.OriginX, 0.0f);
    EXPECT_EQ(+h.ZOffset, 0.0f);
    // Distances in 1/32767 of 5 mm; -12 is read as 0, 40000 as 32767; the blank line and the
    // text before a number are passed over.
    const int values[3][4] = {{0, 32767, 16384, 100}, {200, 300, 400, 500}, {0, 32767, 7, 8}};
    ASSERT_EQ(g.Rows.size(), 3u);
    // The wanted value is distance * 5 / 32767, so 16384 gives about 2.5 mm. Storing whole Z steps
    // may miss it by half a step; 1e-9 absorbs the floating-point remainder.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(Millimetres(h, g.Rows[r][c]), values[r][c] * 5.0 / 32767,
                        h.ZStep / 2 + 1e-9)
                << r << "," << c;
}

TEST(ScannerPointFile, HeaderLimitsAndShortData) {
    // Two lines of three points call for six values, so a list of five is one short.
    const std::string sizes = "NumberDataLines=2\r\nNumberDataInLine=3\r\n";
    // The accepted case must stay at index 6, because the pitch check after the loop parses it
    // again.
    const struct {
        std::string text;
        TScannerError expected;
    } cases[] = {
        {"", TScannerError::Missing},
        {ScannerText("FullRange=5000\r\n" + sizes, {1, 2, 3, 4, 5}), TScannerError::DataShort},
        {ScannerText(sizes, {1, 2, 3, 4, 5, 6}), TScannerError::BadHeader}, // no full range
        {ScannerText("FullRange=1000000\r\n" + sizes, {1, 2, 3, 4, 5, 6}),
         TScannerError::BadHeader},
        {ScannerText("ScanXStep=200\r\nFullRange=5000\r\n" + sizes, {1, 2, 3, 4, 5, 6}),
         TScannerError::BadHeader},
        {ScannerText("FullRange=5000\r\nNumberDataLines=65535\r\nNumberDataInLine=3\r\n", {1}),
         TScannerError::BadHeader},
        {ScannerText("FullRange=5000\r\n" + sizes, {1, 2, 3, 4, 5, 6}), TScannerError::None},
    };
    for (const auto& c : cases) {
        // A fresh grid for each case, so that nothing left by an earlier parse can affect the
        // next.
        TReliefGrid g;
        TNoProgress none;
        EXPECT_EQ(ParseScannerPointText(c.text, g, none), c.expected) << c.text;
    }
    // Without step lines the pitches are 0.001 mm.
    TReliefGrid g;
    TNoProgress none;
    ASSERT_EQ(ParseScannerPointText(cases[6].text, g, none), TScannerError::None);
    EXPECT_FLOAT_EQ(+g.Header.PitchX, 0.001f);
    EXPECT_FLOAT_EQ(+g.Header.PitchY, 0.001f);
}

// Sets up a working relief and a different one-point backup, so a test can tell whether a command
// wrote either file. The file dialog is replaced by a fixed answer.
class ScannerSession : public DrawingTest {
  protected:
    // Heights in Z steps of 0.01 mm: 250 is 2.5 mm, and -32767 marks the empty point.
    const TRows kWork = {{0, 10, 250}, {40, -32767, 60}};
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        saved_ = FrameServices.ChooseFile;
        WriteFile(kWorkReliefFile, ReliefBytes(kWork, 0.5f, 0.01f));
        WriteFile(kWorkReliefBackupFile, ReliefBytes({{9}}));
    }
    // The dialog hook is global; left in place, it would go on answering for later tests.
    void TearDown() override {
        FrameServices.ChooseFile = saved_;
        DrawingTest::TearDown();
    }
    // The name is appended to the work folder without a separator, so the folder has to end in
    // one.
    void Answer(const std::string& name) {
        answer_ = std::string(Program.WorkFolder.view()) + name;
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
            out = Str255(answer_);
        };
    }
    // Static, so that the lambda can read it without a capture; it is read when the dialog is
    // called, not when the hook is set.
    static inline std::string answer_;
    decltype(FrameServices.ChooseFile) saved_{};
};

TEST_F(ScannerSession, ExportedFileReadsBackAsTheSameRelief) {
    Answer("OUT.DAT");
    ExportScannerPointFile();
    const std::string text = ReadFile("OUT.DAT");
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("Rotate=0\r\n**\r\n"), std::string::npos);
    EXPECT_NE(text.find("NumberDataLines=2\r\nNumberDataInLine=3\r\n"), std::string::npos);
    EXPECT_NE(text.find("ScanXStep=0.5000\r\nScanYStep=1.0000\r\n"), std::string::npos);
    // The full range is in micrometres: the highest point, 250 * 0.01 = 2.5 mm, gives 2500.
    EXPECT_NE(text.find("FullRange=2500\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kWork, 0.5f, 0.01f)); // unchanged

    Answer("OUT.DAT");
    ImportScannerPointFile();
    const auto back = ReadRelief(ReadFile(kWorkReliefFile));
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes(kWork, 0.5f, 0.01f)); // the undo copy
    ASSERT_EQ(back.Rows.size(), 2u);
    ASSERT_EQ(+back.Header.Columns, 3);
    EXPECT_FLOAT_EQ(+back.Header.PitchX, 0.5f);
    EXPECT_FLOAT_EQ(+back.Header.PitchY, 1.0f);
    EXPECT_EQ(+back.Header.OriginX, 0.0f);
    EXPECT_EQ(+back.Header.ZOffset, 0.0f);
    // Two roundings add up: one distance unit of the 2.5 mm range, about 0.00008 mm, and one Z
    // step of the imported relief.
    const double tolerance = 2.5 / 32767 + back.Header.ZStep;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // The empty point comes back as the farthest distance: the lowest height, no spike.
            const double expected = kWork[r][c] == kEmptyReliefHeight ? 0.0 : kWork[r][c] * 0.01;
            EXPECT_NEAR(Millimetres(back.Header, back.Rows[r][c]), expected, tolerance)
                << r << "," << c;
        }
}

TEST_F(ScannerSession, ImportOfTheOtherProgramsFileTurnsNearestIntoHighest) {
    WriteFile("SCAN.DAT", Fixture("scanner.dat"));
    Answer("SCAN.DAT");
    ImportScannerPointFile();
    const auto r = ReadRelief(ReadFile(kWorkReliefFile));
    ASSERT_EQ(r.Rows.size(), 3u);
    // Distance 0 is the highest point (5 mm), distance 32767 the lowest (0).
    EXPECT_NEAR(Millimetres(r.Header, r.Rows[0][0]), 5.0, r.Header.ZStep);
    EXPECT_NEAR(Millimetres(r.Header, r.Rows[0][1]), 0.0, r.Header.ZStep);
}

TEST_F(ScannerSession, AFailedImportLeavesTheWorkingReliefAsItWas) {
    // Six values announced, five there.
    WriteFile("SHORT.DAT",
              ScannerText("FullRange=5000\r\nNumberDataLines=2\r\nNumberDataInLine=3\r\n",
                          {1, 2, 3, 4, 5}));
    // The error box waits for a key inside the import call, so Return has to be queued before the
    // call.
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Answer("SHORT.DAT");
    ImportScannerPointFile();
    EXPECT_EQ(Messages.LastBoxText, "Fehler beim Import!");
    // The failure is fully reported by the box; no error code stays pending for a later command.
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kWork, 0.5f, 0.01f));
    // The backup still holds its single 9, so a failed import does not replace the undo copy
    // either.
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes({{9}}));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
