// The export helper and its position view: the table of paths and tools of the output, the
// position kept consistent whichever value the user steps, the output cut to start at the
// position, one tool block kept, the tool data listing, and the helper's menu as a user runs it.
#include "exchange/exporthelper/ExportHelper.h"
#include "exchange/exporthelper/ObjectInspector.h"
#include "exchange/exporthelper/OutputPosition.h"
#include "exchange/reports/ToolDataListing.h"

#include "kernel/paths/PathRebuild.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/TextPlaces.h"
#include "state/OutputCleanupSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/PathRecords.h"
#include "tests/support/Session.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

void AddSquare(std::vector<TVectorRecord>& v, float x, float y, float s) {
    v.insert(v.end(),
             {R(11, x, y), R(10, x + s, y), R(10, x + s, y + s), R(10, x, y + s), R(10, x, y)});
}

// A tool block: the four block records, the eight tool records, the paths, the end record.
void AddBlock(std::vector<TVectorRecord>& v, int tool, std::initializer_list<float> squareXs) {
    v.insert(v.end(), {R(1, 0, 0), R(5, 0, 0), R(6, 1, 0), R(7, 1, 0, static_cast<float>(tool)),
                       R(150, 1, 0.1f, 30), R(151, 0, 0), R(152, 0, 0), R(153, 0, 0), R(154, 0, 0),
                       R(155, 0, 0, 0.5f), R(156, 1.2f, 0.5f, 5),
                       R(157, 12000, 0, static_cast<float>(tool))});
    for (float x : squareXs) AddSquare(v, x, 0, 10);
    v.push_back(R(9, 0, 0));
}

// Two tools: the first cuts squares at x 0 and 20, the second one at x 40.
std::vector<TVectorRecord> Job() {
    std::vector<TVectorRecord> v;
    AddBlock(v, 1, {0, 20});
    AddBlock(v, 2, {40});
    return v;
}

int32_t ZInt(const TVectorRecord& r) {
    int32_t n;
    std::memcpy(&n, &r.Z, sizeof n);
    return n;
}

TEST(OutputPosition, TheTableHoldsEveryPathAndToolWithItsLength) {
    const auto job = Job();
    TOutputPathTable t;
    BuildOutputPathTable(job, t);
    ASSERT_EQ(t.Paths.size(), 3u);
    EXPECT_EQ(t.Tools, 2);
    EXPECT_EQ(t.BlocksEnded, 2);
    EXPECT_EQ(t.Records, static_cast<int32_t>(job.size()));
    EXPECT_FLOAT_EQ(t.Total, 120);
    EXPECT_FLOAT_EQ(t.ToolList[0].Length, 80);
    EXPECT_FLOAT_EQ(t.ToolList[1].Length, 40);
    EXPECT_EQ(t.ToolList[1].First, 23);
    EXPECT_EQ(job[static_cast<size_t>(t.ToolList[1].End)].Op, 9);
    for (const TOutputPath& p : t.Paths) {
        EXPECT_EQ(job[static_cast<size_t>(p.First)].Op, 11);
        EXPECT_EQ(p.Last, p.First + 4);
    }
    // A file without paths still has one (empty) path.
    TOutputPathTable empty;
    BuildOutputPathTable(std::vector<TVectorRecord>{R(1, 0, 0), R(9, 0, 0)}, empty);
    EXPECT_EQ(empty.Paths.size(), 1u);
    EXPECT_EQ(empty.Total, 0);
}

TEST(OutputPosition, EachChangeKeepsTheOtherValuesInLine) {
    const auto job = Job();
    TOutputPathTable t;
    BuildOutputPathTable(job, t);
    TOutputPosition p;

    p.Distance = 0;
    SyncOutputPosition(job, t, TPositionChange::Distance, p);
    EXPECT_EQ(p.Record, t.Paths[0].First);
    p.Distance = t.Total;
    SyncOutputPosition(job, t, TPositionChange::Distance, p);
    EXPECT_EQ(p.Record, t.Paths[2].Last);
    EXPECT_EQ(p.Tool, 1);
    // 55 mm: 40 of the first square, 15 into the second: its second line, not yet its end.
    p.Distance = 55;
    SyncOutputPosition(job, t, TPositionChange::Distance, p);
    EXPECT_EQ(p.Path, 1);
    EXPECT_EQ(p.Record, t.Paths[1].First + 1);

    p.Path = 2;
    SyncOutputPosition(job, t, TPositionChange::Path, p);
    EXPECT_EQ(p.Record, t.Paths[2].First);
    EXPECT_EQ(p.Tool, 1);
    EXPECT_FLOAT_EQ(p.Distance, 80);

    // A record inside the second square: the distance runs to its point along the path.
    p.Record = t.Paths[1].First + 3;
    SyncOutputPosition(job, t, TPositionChange::Record, p);
    EXPECT_EQ(p.Path, 1);
    EXPECT_EQ(p.Tool, 0);
    EXPECT_FLOAT_EQ(p.Distance, 70);

    p.Tool = 1;
    SyncOutputPosition(job, t, TPositionChange::Tool, p);
    EXPECT_EQ(p.Record, t.ToolList[1].First);
    EXPECT_EQ(p.Path, 2);
    EXPECT_FLOAT_EQ(p.Distance, 80);
}

TEST(OutputPosition, PickingFindsTheNearestSegment) {
    const auto job = Job();
    // Beside the right edge of the second square (x 30), half way up.
    const int32_t i = NearestOutputSegment(job, 30.4f, 5);
    ASSERT_GT(i, 0);
    EXPECT_FLOAT_EQ(job[static_cast<size_t>(i)].X, 30);
    EXPECT_FLOAT_EQ(job[static_cast<size_t>(i)].Y, 10);
    EXPECT_EQ(NearestOutputSegment(std::vector<TVectorRecord>{R(11, 0, 0)}, 1, 1), -1);
}

TEST(OutputPosition, CuttingStartsTheBlockAtThePosition) {
    const auto job = Job();
    TOutputPathTable t;
    BuildOutputPathTable(job, t);
    TOutputPosition p;
    p.Record = t.Paths[1].First + 2; // the second square's corner (30, 10)
    SyncOutputPosition(job, t, TPositionChange::Record, p);
    const auto cut = RestartOutputAt(job, t, p);
    ASSERT_GT(cut.size(), 14u);
    EXPECT_EQ(cut[0].Op, 1);
    EXPECT_EQ(std::memcmp(cut.data() + 1, job.data() + 1, 11 * 13), 0) << "the block head stays";
    EXPECT_EQ(cut[12].Op, 11);
    EXPECT_FLOAT_EQ(cut[12].X, 30);
    EXPECT_FLOAT_EQ(cut[12].Y, 10);
    EXPECT_EQ(cut[13].Op, 10); // the rest of the square goes on from there
    EXPECT_FLOAT_EQ(cut[13].X, 20);
    // The head counts the block's records up to its end record; the second block follows whole.
    size_t end = 0;
    while (cut[end].Op != 9) ++end;
    EXPECT_EQ(ZInt(cut[0]), static_cast<int32_t>(end + 1));
    EXPECT_EQ(cut.size() - end - 1, 18u);

    // A position inside the block head starts right after it.
    p.Record = 3;
    SyncOutputPosition(job, t, TPositionChange::Record, p);
    const auto head = RestartOutputAt(job, t, p);
    EXPECT_EQ(head.size(), job.size());
    EXPECT_EQ(std::memcmp(head.data() + 12, job.data() + 12, (job.size() - 12) * 13), 0);
}

TEST(OutputPosition, OneToolBlockIsKeptWhole) {
    const auto job = Job();
    const auto kept = ToolBlockRecords(job, 27); // the second block's op-150 record
    ASSERT_EQ(kept.size(), 18u);
    EXPECT_EQ(kept.front().Op, 1);
    EXPECT_EQ(kept.back().Op, 9);
    EXPECT_FLOAT_EQ(kept[12].X, 40);
}

TEST(ToolDataListing, NumbersAndToolsOfTheJob) {
    EXPECT_EQ(TrimmedMillimetres(12.5f), "12.5");
    EXPECT_EQ(TrimmedMillimetres(100), "100");
    EXPECT_EQ(TrimmedMillimetres(-0.125f), "-0.125");
    EXPECT_EQ(TrimmedMillimetres(-0.0001f), "0");
    const auto tools = ToolsOfBlocks(Job());
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_FLOAT_EQ(tools[0].VXY, 1.2f);
    EXPECT_EQ(tools[1].WSt, 2);
    TToolListingInput in;
    in.Tools = tools;
    in.Plate = TAreaRect{{0, 0, 0}, {0, 300, 200.5f}};
    in.Note[0] = std::string_view("first");
    in.Note[1] = std::string_view("second");
    const std::string text = ToolDataListingText(in);
    EXPECT_NE(text.find("X0=0mm  Y0=0mm  X1=300mm  Y1=200.5mm"), std::string::npos);
    EXPECT_NE(text.find("\r\n" + std::string(20, ' ') + "second\r\n"), std::string::npos);
    EXPECT_NE(text.find("    Vorschub XY   [m/min]:    1.200"), std::string::npos);
    EXPECT_NE(text.find("    Wechselstation       :    2.000"), std::string::npos);
}

class ExportHelperSession : public SessionTest {
  protected:
    // The program started with a square of 10 mm as the output, and a visit of the helper on it.
    TExportHelperVisit StartOnASquare() {
        StartProgramWithoutLoop();
        std::vector<TVectorRecord> square;
        AddSquare(square, 0, 0, 10);
        TExportHelperVisit visit;
        visit.file = WorkFile(kVekAR1);
        EXPECT_TRUE(SaveRecords(visit.file.view(), square, false));
        return visit;
    }
};

// Rounding twice in one visit: the second time only says so.
TEST_F(ExportHelperSession, CornersAreRoundedOncePerVisit) {
    StartProgramWithoutLoop();
    std::vector<TVectorRecord> square;
    AddSquare(square, 0, 0, 10);
    const Str255 output = WorkFile(kVekAR1);
    ASSERT_TRUE(SaveRecords(output.view(), square, false));
    auto g = ReadGroup<TOutputCleanupSettings>();
    g.CornerRadius = 1;
    WriteGroup(g);
    TExportHelperVisit visit;
    visit.file = output;
    Host().ScriptKey(Key(host::VkF1, 59)); // confirms the radius dialog
    RunExportHelperEntry(visit, 7);
    EXPECT_TRUE(visit.cornersRounded);
    Messages.LastBoxText.clear();
    Host().ScriptKey(Key(host::VkReturn, 28)); // answers the box
    RunExportHelperEntry(visit, 7);
    EXPECT_NE(Messages.LastBoxText.find(GetText(3102, -39).str()), std::string::npos)
        << Messages.LastBoxText;

    // Exactly one rounding, with the radius of the dialog.
    const Str255 once = WorkFile("ONCE.TMP"), source = WorkFile("SQUARE.TMP");
    ASSERT_TRUE(SaveRecords(source.view(), square, false));
    RoundPathCorners(source.view(), once.view(), 0, 1);
    std::vector<TVectorRecord> got, want;
    ASSERT_TRUE(LoadRecords(output.view(), got));
    ASSERT_TRUE(LoadRecords(once.view(), want));
    ASSERT_EQ(got.size(), want.size());
    EXPECT_GT(got.size(), square.size());
    EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * 13), 0);
    // Every point stays on the square's outline or inside it near a corner.
    for (const TVectorRecord& r : got) {
        const float x = r.X, y = r.Y; // the record is packed
        EXPECT_GE(x, -1e-4f);
        EXPECT_LE(x, 10 + 1e-4f);
        EXPECT_GE(y, -1e-4f);
        EXPECT_LE(y, 10 + 1e-4f);
    }
}

// Printing (entry 8) and the object inspector (entry 9) run their features: the print settings
// and the inspector's panel, both left with Esc.
TEST_F(ExportHelperSession, PrintingAndTheInspectorRun) {
    TExportHelperVisit visit = StartOnASquare();
    const Str255 output = visit.file;
    const uint16_t command = Program.CurrentCommand;
    Host().ScriptKey(Key(host::VkEscape, 1)); // the print settings
    RunExportHelperEntry(visit, 8);
    Host().ScriptKey(Key(host::VkEscape, 1)); // the inspector
    RunExportHelperEntry(visit, 9);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Inspector.file, output.str());
    EXPECT_EQ(Inspector.current, 0);
    EXPECT_EQ(Program.CurrentCommand, command);
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()),
              std::string::npos);
}

// Entry 5 keeps one tool block and says so; it does not borrow the restart menu's "Back".
std::vector<std::string>& ShownEntries() {
    static std::vector<std::string> entries;
    return entries;
}

TEST_F(ExportHelperSession, EachEntryShowsItsOwnText) {
    StartProgramWithoutLoop();
    std::vector<TVectorRecord> square;
    AddSquare(square, 0, 0, 10);
    const Str255 output = WorkFile(kVekAR1);
    ASSERT_TRUE(SaveRecords(output.view(), square, false));
    ShownEntries().clear();
    TextPlaceWatch = [](const char* place, const Str255& text) {
        if (std::string_view(place) == "icon menu entry") ShownEntries().push_back(text.str());
    };
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkEscape, 1)); // leaves the helper's menu
    ShowExportHelper(output.view());
    TTextPlaceWatch none = nullptr;
    TextPlaceWatch = none;
    EXPECT_TRUE(Host().ScriptDone());
    ASSERT_GE(ShownEntries().size(), 14u);
    // The entries in their order as first drawn: the position view, entry 5, point merging.
    const auto& shown = ShownEntries();
    const auto view = std::find(shown.begin(), shown.end(), GetText(854, -40).str());
    ASSERT_GE(std::distance(view, shown.end()), 3);
    EXPECT_EQ(*(view + 1), "Keep one tool");
    EXPECT_EQ(*(view + 2), GetText(3103, -40).str());
    for (const std::string& e : ShownEntries()) EXPECT_NE(e, GetText(2438, -40).str());
}

// Entry 14 is the help of the export helper itself, and says so.
TEST_F(ExportHelperSession, TheHelpEntryShowsTheHelpersTopic) {
    TExportHelperVisit visit = StartOnASquare();
    Program.CurrentCommand = 3193;
    std::string first, caption;
    Host().ScriptWait(80);
    Host().ScriptCall([&] {
        ASSERT_NE(Fenster.ListWindowModel, nullptr) << "no help window";
        const TListWindow& w = *Fenster.ListWindowModel;
        ASSERT_GT(w.lineCount, 1);
        first = w.lines[0].str();
        caption = w.caption.str();
    });
    Host().ScriptWait(40);
    ScriptClick(200, 200, host::MouseButton::Right);
    RunExportHelperEntry(visit, 14);
    while (!Host().ScriptDone()) PumpAndUpdateButtons(); // the right button's release
    EXPECT_NE(first, "Help not found!");
    EXPECT_NE(caption.find("Export helper"), std::string::npos) << caption;
    EXPECT_EQ(Program.CurrentCommand, 3193);
    // Its label says what it opens.
    EXPECT_EQ(GetText(1251, -40).str(), "Program help");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
