// The rotate and mirror menu, the limits menu with its border, height limits and depth limit, the
// height threshold and the save menu with its cut-outs, each run by its workspace command in a
// headless session on the dome relief: every changing step does what it says, keeps the points it
// keeps where they lie in the world, and undo gives the working relief back byte for byte; the
// cut-outs are saved and leave the working relief as it was.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/relief/ReliefFilterGrids.h"
#include "tests/support/Reference.h"

#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "relief/core/ReliefLimitMenus.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

class ReliefLimitMenus : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        savedChooser_ = FrameServices.ChooseFile;
        fs::create_directories(Path("RELIEFS"));
        answer_ = std::string(Program.WorkFolder.view()) + "RELIEFS\\CUT.HRL";
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
            out = Str255(answer_);
        };
        auto s = ReadGroup<TReliefSettings>();
        s.SaveFileClass = 0; // unpacked relief files
        WriteGroup(s);
    }
    void TearDown() override {
        FrameServices.ChooseFile = savedChooser_;
        ReliefCommandSession::TearDown();
    }
    void Type(std::initializer_list<const char*> values) { ReliefCommandSession::Type(values, 60); }
    void Run(uint16_t command) {
        Program.CurrentCommand = static_cast<int16_t>(command);
        ReliefCommandSession::Run(command);
    }
    // Every set point of the relief lies where the dome has a point of the same height in mm, or
    // outside the dome at the border height when one is given; the count of dome points checked.
    int ExpectAtDomePoints(const TReliefFileContents& f, double border = -1) const {
        int checked = 0;
        for (int r = 0; r < f.Header.Rows; ++r)
            for (int c = 0; c < f.Header.Columns; ++c) {
                const int16_t v = f.Rows[size_t(r)][size_t(c)];
                if (v <= kEmptyReliefHeight || (f.Header.MinHeight < 0 && v < 0)) continue;
                const TWorldPoint p = WorldOf(f.Header, r, c, v);
                const double dc = (p.X - 20) / 0.5, dr = 60 - (p.Y - 10) / 0.5;
                const int oc = int(std::lround(dc)), orow = int(std::lround(dr));
                EXPECT_NEAR(dc, oc, 1e-3) << r << "," << c;
                EXPECT_NEAR(dr, orow, 1e-3) << r << "," << c;
                if (oc < 0 || oc > 120 || orow < 0 || orow > 60) {
                    if (border < 0) ADD_FAILURE() << "outside the dome: " << r << "," << c;
                    EXPECT_NEAR(p.Z, border, 1e-4) << r << "," << c;
                    continue;
                }
                EXPECT_NEAR(p.Z, relief_[size_t(orow)][size_t(oc)] * 0.01, 1e-4) << r << "," << c;
                ++checked;
            }
        return checked;
    }
    std::string Saved() const { return ReadFile("RELIEFS/CUT.HRL"); }
    int Rows() const { return int(relief_.size()); }
    int Columns() const { return int(relief_[0].size()); }

    static inline std::string answer_;
    decltype(FrameServices.ChooseFile) savedChooser_ = nullptr;
};

TEST_F(ReliefLimitMenus, MirrorsInversionsAndTurnsChangeTheReliefAndUndoTakesThemBack) {
    auto mirroredX = [&](int r, int c) { return relief_[size_t(r)][size_t(Columns() - 1 - c)]; };
    auto mirroredY = [&](int r, int c) { return relief_[size_t(Rows() - 1 - r)][size_t(c)]; };
    auto inverted = [&](int r, int c) { return int16_t(1500 - relief_[size_t(r)][size_t(c)]); };
    auto both = [&](int r, int c) { return int16_t(1500 - mirroredX(r, c)); };
    const std::function<int16_t(int, int)> expected[] = {mirroredX, mirroredY, inverted, both};
    for (int entry = 1; entry <= 4; ++entry) {
        SCOPED_TRACE(entry);
        Menu(entry);
        Run(1738);
        const TReliefFileContents after = Work();
        ASSERT_EQ(after.Rows.size(), relief_.size());
        for (int r = 0; r < Rows(); ++r)
            for (int c = 0; c < Columns(); ++c)
                ASSERT_EQ(after.Rows[size_t(r)][size_t(c)], expected[entry - 1](r, c))
                    << r << "," << c;
        EXPECT_EQ(+after.Header.MinHeight, 0);
        EXPECT_EQ(+after.Header.MaxHeight, 1500);
        ExpectUndoneTo(original_);
    }
    // A quarter turn each way: rows and columns swap, the heights stay, the origin stays.
    for (int entry : {5, 6}) {
        SCOPED_TRACE(entry);
        Menu(entry);
        Run(1738);
        const TReliefFileContents after = Work();
        EXPECT_EQ(+after.Header.Rows, Columns());
        EXPECT_EQ(+after.Header.Columns, Rows());
        EXPECT_EQ(+after.Header.OriginX, +header_.OriginX);
        EXPECT_EQ(+after.Header.OriginY, +header_.OriginY);
        // The dome's top (row 30, column 50) turns about the origin.
        const int top = entry == 5 ? Columns() - 1 - 50 : 50;
        const int topColumn = entry == 5 ? Rows() - 1 - 30 : 30;
        EXPECT_EQ(after.Rows[size_t(top)][size_t(topColumn)], 1500);
        ExpectUndoneTo(original_);
    }
    // Without a working relief: message 42 and no menu.
    WriteFile(kWorkReliefFile, "");
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Run(1738);
    EXPECT_EQ(Messages.LastBoxText, GetText(42, -39).str());
}

TEST_F(ReliefLimitMenus, ExtractKeepsEveryPointInsideTheRectangleWhereItWas) {
    host::Framebuffer menu;
    Host().ScriptWait(100);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(1);
    Type({"30 15", "50 30"});
    Run(1762);
    const TReliefFileContents after = Work();
    // Columns 20 .. 60 and rows from the bottom 10 .. 40, both edges kept.
    EXPECT_EQ(+after.Header.Columns, 41);
    EXPECT_EQ(+after.Header.Rows, 31);
    EXPECT_FLOAT_EQ(+after.Header.OriginX, 30);
    EXPECT_FLOAT_EQ(+after.Header.OriginY, 15);
    EXPECT_EQ(ExpectAtDomePoints(after), 41 * 31);
    EXPECT_NE(ReadFile("MENUREC.TXT").find("Cut-out XY"), std::string::npos);
    ExpectUndoneTo(original_);
    // A rectangle beside the relief holds none of its points: message 42, the relief stays.
    Menu(1);
    Type({"85 42", "95 48"});
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Run(1762);
    EXPECT_EQ(Messages.LastBoxText, GetText(42, -39).str());
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/ReliefLimitsMenu.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefLimitMenus, TheBorderSurroundsTheReliefWhichStaysInPlace) {
    for (uint16_t command : {uint16_t(1762), uint16_t(1786)}) {
        SCOPED_TRACE(command);
        if (command == 1762) Menu(2);
        host::Framebuffer dialog;
        Host().ScriptWait(150);
        Host().ScriptCall([&] { dialog = Host().Fb(); });
        Type({"1", "", "0"}); // 1 mm wide, filled at height 0
        Run(command);
        if (command == 1786 && !MatchReferencePicture(dialog, "tests/relief/data/ReliefBorder.png"))
            ADD_FAILURE() << "reference written";
        const TReliefFileContents after = Work();
        ASSERT_EQ(+after.Header.Columns, Columns() + 4);
        ASSERT_EQ(+after.Header.Rows, Rows() + 4);
        EXPECT_FLOAT_EQ(+after.Header.OriginX, 19);
        EXPECT_FLOAT_EQ(+after.Header.OriginY, 9);
        EXPECT_EQ(ExpectAtDomePoints(after, 0.0), Columns() * Rows());
        ExpectUndoneTo(original_);
    }
}

TEST_F(ReliefLimitMenus, AnUpperLimitCutsTheHeightsAboveThePickedLevel) {
    host::Framebuffer picker;
    Menu(3);
    ClickAt(79, 20); // on the step at 800: the level starts one step above it
    Host().ScriptWait(150);
    Host().ScriptCall([&] { picker = Host().Fb(); });
    ScriptConfirm(); // the level as it stands
    Run(1762);
    const TReliefFileContents after = Work();
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c)
            ASSERT_EQ(after.Rows[size_t(r)][size_t(c)],
                      std::min<int16_t>(relief_[size_t(r)][size_t(c)], 801))
                << r << "," << c;
    EXPECT_EQ(+after.Header.MinHeight, 0);
    EXPECT_EQ(+after.Header.MaxHeight, 801);
    EXPECT_NE(ReadFile("MENUREC.TXT").find("Upper limit"), std::string::npos);
    ExpectUndoneTo(original_);
    ASSERT_GT(picker.width, 0);
    if (!MatchReferencePicture(picker, "tests/relief/data/ReliefLevelPicker.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefLimitMenus, TheWholeDepthKeepsTheHeightsAndPutsTheTopAtZero) {
    Menu(2);         // in percent
    ScriptConfirm(); // 100 %
    Run(1789);
    const TReliefFileContents after = Work();
    EXPECT_EQ(after.Rows, relief_);
    EXPECT_FLOAT_EQ(after.Header.ZOffset + after.Header.MaxHeight * after.Header.ZStep, 0);
    ExpectUndoneTo(original_);
}

TEST_F(ReliefLimitMenus, TheHeightThresholdChangesNothing) {
    ScriptConfirm();
    Run(1806);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
}

TEST_F(ReliefLimitMenus, EveryCommandIsBuiltAndCancelledChangesNothing) {
    for (uint16_t command : {1738, 1752, 1762, 1767, 1768, 1786, 1789, 1806}) {
        SCOPED_TRACE(command);
        Host().ScriptWait(100);
        ScriptEscapes(3);
        Run(command);
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
        EXPECT_FALSE(fs::exists(Path("RELIEFS/CUT.HRL")));
        EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()),
                  std::string::npos);
    }
}

// ---- Saving and cut-outs ------------------------------------------------------------------------

TEST_F(ReliefLimitMenus, SavingWithoutTheBorderKeepsTheLastDataRowAndColumn) {
    host::Framebuffer menu;
    Host().ScriptWait(100);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(2);
    Run(1752);
    const TReliefFileContents saved = ReadRelief(Saved());
    // The data reach the last column (the step) and lie between rows 1 and 59 of the dome.
    int first = Rows(), last = 0, left = Columns(), right = 0;
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c)
            if (relief_[size_t(r)][size_t(c)] != 0)
                first = std::min(first, r), last = r, left = std::min(left, c),
                right = std::max(right, c);
    EXPECT_EQ(right, Columns() - 1);
    EXPECT_EQ(+saved.Header.Rows, last - first + 1);
    EXPECT_EQ(+saved.Header.Columns, right - left + 1);
    EXPECT_EQ(ExpectAtDomePoints(saved), int(saved.Header.Rows) * saved.Header.Columns);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_) << "the working relief is put back";
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/ReliefSaveMenu.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefLimitMenus, TheCutOutDialogSavesTheRectangleInEveryUnit) {
    for (int unitSteps : {0, 3}) {
        SCOPED_TRACE(unitSteps);
        fs::remove(Path("RELIEFS/CUT.HRL"));
        Type({"30 15", "50 30"});
        for (int i = 0; i < unitSteps; ++i) Menu(8); // around the units and back
        Menu(9);
        Run(1767);
        const TReliefFileContents saved = ReadRelief(Saved());
        EXPECT_EQ(+saved.Header.Columns, 41);
        EXPECT_EQ(+saved.Header.Rows, 31);
        EXPECT_EQ(ExpectAtDomePoints(saved), 41 * 31);
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    }
    EXPECT_EQ(ReadGroup<TReliefCutOutSettings>().Unit, 0);
}

TEST_F(ReliefLimitMenus, TheContourCutOutSavesThePartInsideAndGivesTheContourBack) {
    // A square of 10 mm around the dome's top in the parking file.
    std::vector<TVectorRecord> square = {
        {11, 40, 20, 0}, {10, 50, 20, 0}, {10, 50, 30, 0}, {10, 40, 30, 0}, {10, 40, 20, 0}};
    WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(square.data()),
                                    square.size() * sizeof(TVectorRecord)));
    ClickAt(45, 20);                           // on the square's line
    ClickAt(45, 20, host::MouseButton::Right); // done
    Run(1768);
    const TReliefFileContents saved = ReadRelief(Saved());
    EXPECT_EQ(+saved.Header.Columns, 21);
    EXPECT_EQ(+saved.Header.Rows, 21);
    EXPECT_GT(ExpectAtDomePoints(saved), 19 * 19);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    EXPECT_EQ(ReadFile(kVekArZw).size(), square.size() * sizeof(TVectorRecord));
    EXPECT_EQ(Drawing.MarkActive, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
