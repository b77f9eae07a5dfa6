// Drilling patterns: the hole points of a circle, a matrix and a staggered matrix in drilling
// order, the refusal of matrices the point list cannot hold, the plate's corners, the holes
// drilled or milled at them, and command 801 by its number with a typed point and its dialogs.
#include "cam/features/DrillingPatterns.h"

#include "cam/CamServices.h"
#include "frame/pVumo.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/features/MillFeatureSettings.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/SharedDialogs.h"
#include "platform/host/Host.h"
#include "state/ProgramState.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/support/Reference.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

void ExpectHoles(const std::vector<THolePoint>& got, const std::vector<THolePoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << "hole " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << "hole " << i;
    }
}

TEST(DrillingPatterns, ACircleOfEightHolesCounterClockwiseFromTheStartAngle) {
    const auto p = PolarRowPoints(0, 0, 50, 0, 8);
    ASSERT_EQ(p.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        EXPECT_NEAR(p[static_cast<size_t>(i)].x, 25 * std::cos(a), 1e-9);
        EXPECT_NEAR(p[static_cast<size_t>(i)].y, 25 * std::sin(a), 1e-9);
    }
}

TEST(DrillingPatterns, MatricesRunInZigZagAndStaggeredRowsKeepToTheirBand) {
    ExpectHoles(MatrixPoints(0, 0, 3, 2, 10, 5),
                {{0, 0}, {10, 0}, {20, 0}, {20, 5}, {10, 5}, {0, 5}});
    ExpectHoles(RowPoints(1, 2, 3, 4, -1), {{1, 2}, {5, 1}, {9, 0}});
    // Code 3: from the start row away, every row forward; 25 lies beyond the band up to 21.
    ExpectHoles(StaggeredMatrixPoints(0, 0, 3, 2, 10, 5, 50, 3),
                {{0, 0}, {10, 0}, {20, 0}, {5, 5}, {15, 5}});
    // Code 2: from the far row back towards the start, every row backward.
    ExpectHoles(StaggeredMatrixPoints(0, 0, 3, 2, 10, 5, 50, 2),
                {{20, 5}, {10, 5}, {0, 5}, {15, 0}, {5, 0}});
    // Code 6 alternates: the second row runs back.
    ExpectHoles(StaggeredMatrixPoints(0, 0, 3, 3, 10, 5, 50, 6),
                {{0, 0}, {10, 0}, {20, 0}, {15, 5}, {5, 5}, {0, 10}, {10, 10}, {20, 10}});
    struct {
        int y, x, code;
    } codes[] = {{1, 1, 1}, {1, 2, 2}, {1, 3, 5}, {2, 1, 3}, {2, 2, 4}, {2, 3, 6}};
    for (const auto& c : codes) EXPECT_EQ(StaggeredOrderCode(c.y, c.x), c.code);
}

TEST(DrillingPatterns, ValuesTheMatrixCannotTakeAreRefused) {
    struct Case {
        const char* what;
        int nx, ny;
        double dx, dy;
        int16_t message;
    } cases[] = {
        {"both spacings 0", 3, 3, 0, 0, 27},
        {"no count above 1", 1, 1, 5, 5, 27},
        {"a count of 0", 0, 3, 5, 5, 27},
        {"a side of 10,000 mm", 1000, 2, 10, 1, 27},
        {"more holes than the point list holds", 999, 999, 1, 1, 4138},
    };
    for (const Case& c : cases) {
        int16_t message = 0;
        EXPECT_FALSE(MatrixValuesUsable(c.nx, c.ny, c.dx, c.dy, message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
    int16_t message = 0;
    EXPECT_TRUE(MatrixValuesUsable(3, 2, 10, 5, message));
    EXPECT_TRUE(MatrixValuesUsable(200, 200, 1, 1, message));
}

TEST(DrillingPatterns, ThePlatesCornersAndEdgesFromTheLowerLeftAnticlockwise) {
    ExpectHoles(PlateCornerPoints(0, 0, 100, 50, 10, 5, true),
                {{10, 5}, {50, 5}, {90, 5}, {90, 25}, {90, 45}, {50, 45}, {10, 45}, {10, 25}});
    ExpectHoles(PlateCornerPoints(0, 0, 100, 50, 10, 5, false),
                {{10, 5}, {90, 5}, {90, 45}, {10, 45}});
}

TEST(DrillingPatterns, HolesAsWideAsTheToolAreDrilledWiderOnesMilled) {
    TToolRecord tool;
    InitToolRecord(tool, 1);
    tool.FrS = 1.5f, tool.FEt = 2, tool.SMX = 1, tool.WSt = 3, tool.EVZ = 5, tool.VXY = 10;
    TMillFeatureSettings f{};
    f.DrillCycle = 1, f.FirstPlungeFeed = 50, f.RampAngle = 10;
    f.SlowDownFeed = 40, f.SlowDownLength = 3;
    std::vector<TVectorRecord> drilled, milled;
    DrillHoles(drilled, {{10, 10}, {20, 10}}, tool, 1.5, f);
    DrillHoles(milled, {{10, 10}}, tool, 4.0, f);
    // A drill cycle stays on its point; a milled hole runs round it at hole radius less tip
    // radius.
    for (const TVectorRecord& r : drilled) {
        if (r.Op != OpMove && r.Op != OpLine && r.Op != OpLine3D) continue;
        EXPECT_TRUE((r.X == 10.0f || r.X == 20.0f) && r.Y == 10.0f);
    }
    double farthest = 0;
    for (const TVectorRecord& r : milled)
        if (r.Op == OpLine3D || r.Op == OpLine)
            farthest = std::max(farthest, std::hypot(r.X - 10.0, r.Y - 10.0));
    EXPECT_NEAR(farthest, 2.5, 0.01);
    // The milled hole slows down to 40 % of the XY feed before its end, as the milling features'
    // holes do; the drill cycles have no path end to slow down.
    auto slowDowns = [](const std::vector<TVectorRecord>& v) {
        std::vector<TVectorRecord> s;
        for (const TVectorRecord& r : v)
            if (r.Op == OpTool7 && r.X == 4.0f) s.push_back(r);
        return s;
    };
    EXPECT_TRUE(slowDowns(drilled).empty());
    const auto slow = slowDowns(milled);
    ASSERT_EQ(slow.size(), 1u);
    EXPECT_FLOAT_EQ(slow[0].X, 4.0f);
    EXPECT_FLOAT_EQ(slow[0].Y, tool.FEt);
    // It stands the slow-down length before the end: what follows it runs 3 mm.
    double tail = 0;
    const TVectorRecord* prev = nullptr;
    bool after = false;
    for (const TVectorRecord& r : milled) {
        if (r.Op == OpTool7 && r.X == 4.0f) after = true;
        if ((r.Op == OpLine || r.Op == OpLine3D) && prev && after)
            tail += std::hypot(r.X - prev->X, r.Y - prev->Y);
        if (r.Op == OpLine || r.Op == OpLine3D || r.Op == OpMove) prev = &r;
    }
    EXPECT_NEAR(tail, 3.0, 0.01);
}

class DrillingCommand : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        Cursor.MouseX = 300, Cursor.MouseY = 300;
        TToolRecord t;
        InitToolRecord(t, 1);
        t.FEt = 2, t.FrS = 1, t.SMX = 1, t.WSt = 4, t.VXY = 10, t.EVZ = 5;
        PutTool(t, 7);
        TMillFeatureSettings f{};
        ReadParamGroup(kMillFeatureGroup, f);
        f.HoleDiameter = 2, f.ToolNumber = 7, f.TargetLayer = 1, f.DrillCycle = 1;
        f.FirstPlungeFeed = 50;
        WriteParamGroup(kMillFeatureGroup, f);
    }
    void ClickEntry(int entry) {
        Host().ScriptWait(40);
        ScriptIconMenuClick(entry);
    }
    // The points of the holes' move records in the layer behind its tool block.
    std::vector<THolePoint> HolesIn(int layer) {
        const auto recs = ReadRecords(Layer(layer));
        std::vector<THolePoint> holes;
        EXPECT_GT(recs.size(), static_cast<size_t>(kToolBlockHead));
        bool kind = false;
        for (int i = 0; i < kToolBlockHead && i < static_cast<int>(recs.size()); ++i)
            if (recs[static_cast<size_t>(i)].Op == OpTool6)
                kind = recs[static_cast<size_t>(i)].X == static_cast<float>(PathKindFeature);
        EXPECT_TRUE(kind) << "path kind 70";
        // A cycle may start several moves at its hole; each hole counts once.
        for (const TVectorRecord& r : recs)
            if (r.Op == OpMove && (holes.empty() || holes.back().x != r.X || holes.back().y != r.Y))
                holes.push_back({r.X, r.Y});
        return holes;
    }
};

TEST(DrillingPatterns, PathStartsAndPolygonCornersOfTheSelectedPaths) {
    // A square (its closing line back at the start is no corner) and an open path whose second
    // point lies within 0.1 of its start.
    const std::vector<TVectorRecord> paths = {R(11, 10, 10),    R(10, 30, 10), R(10, 30, 30),
                                              R(10, 10, 30),    R(10, 10, 10), R(11, 50, 0),
                                              R(10, 50.05f, 0), R(12, 60, 5),  R(7)};
    bool cutShort = true;
    ExpectHoles(CollectPathStarts(paths, cutShort), {{10, 10}, {50, 0}});
    EXPECT_FALSE(cutShort);
    ExpectHoles(CollectPolygonCorners(paths, cutShort),
                {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {50, 0}, {60, 5}});
    EXPECT_FALSE(cutShort);
    // More than the list holds: it stops at 65535 points and says so.
    std::vector<TVectorRecord> dots;
    for (int i = 0; i < 70000; ++i) dots.push_back(R(11, static_cast<float>(i), 0));
    EXPECT_EQ(CollectPathStarts(dots, cutShort).size(), 65535u);
    EXPECT_TRUE(cutShort);
}

TEST_F(DrillingCommand, AMatrixFromATypedPointIsDrilledAndOneUndoTakesItBack) {
    const std::string before = ReadFile(Layer(1));
    ClickEntry(4);
    Type("5 5");
    Host().ScriptWait(50);
    Type("3");       // holes in X
    Type("2");       // rows in Y
    Type("10");      // spacing X
    Type("5");       // spacing Y: Enter on the last row ends the dialog
    ScriptConfirm(); // the drilling settings as they are
    Program.CurrentCommand = 801;
    DrillingMenu();
    EXPECT_TRUE(Host().ScriptDone()) << "the command left script steps unread";
    ExpectHoles(HolesIn(1), {{5, 5}, {15, 5}, {25, 5}, {25, 10}, {15, 10}, {5, 10}});
    EXPECT_EQ(Drawing.LayerRecordCount[1], static_cast<int32_t>(ReadRecords(Layer(1)).size()));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadFile(Layer(1)), before);
}

class DrillingSelection : public DrillingCommand {
  protected:
    void SetUp() override {
        DrillingCommand::SetUp();
        ConnectSharedDialogs();
    }
    // While the next dialog is open: it is drawn whole inside the window (what it changed on
    // the screen keeps off the window's edges).
    void ExpectDialogInsideTheWindow() {
        Host().ScriptWait(60);
        Host().ScriptCall([this] {
            const host::Framebuffer& fb = host::Current().Fb();
            const TPixelRect r = ChangedRect(before_, fb);
            EXPECT_GT(r.x2 - r.x1, 100) << "a dialog is drawn";
            EXPECT_GT(r.x1, 0);
            EXPECT_GT(r.y1, 0);
            EXPECT_LT(r.x2, fb.width - 1);
            EXPECT_LT(r.y2, fb.height - 1);
            ++dialogsSeen_;
        });
    }
    void RunMenu() {
        // Without dimming (a platform before 6.2) only what the dialogs draw changes.
        Win.WindowsVersionCode = 600;
        before_ = host::Current().Fb();
        Program.CurrentCommand = 801;
        DrillingMenu();
        EXPECT_TRUE(Host().ScriptDone()) << "the command left script steps unread";
    }
    void SelectLayer0(const std::vector<TVectorRecord>& paths) {
        PutLayer(0, paths);
        SelectWholeActiveLayer();
        ASSERT_EQ(Drawing.MarkActive, 1);
    }
    host::Framebuffer before_;
    int dialogsSeen_ = 0;
};

TEST_F(DrillingSelection, HolesAtTheCornersOfTheSelectedPolygonsAndTheSelectionGoesBack) {
    SelectLayer0(Square(10, 10, 20));
    ClickEntry(10);
    ExpectDialogInsideTheWindow();
    ScriptConfirm(); // the drilling settings as they are
    RunMenu();
    EXPECT_EQ(dialogsSeen_, 1);
    ExpectHoles(HolesIn(1), {{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_EQ(ReadRecords(Layer(0)).size(), 5u) << "the square is back in its layer";
}

TEST_F(DrillingSelection, HolesAtPathStartsFollowTheLengthTyped) {
    SelectLayer0({R(11, 0, 20), R(10, 40, 20)});
    ClickEntry(9);
    ExpectDialogInsideTheWindow();
    Type("10"); // the length: one row, Enter ends the dialog
    ExpectDialogInsideTheWindow();
    ScriptConfirm();
    RunMenu();
    EXPECT_EQ(dialogsSeen_, 2);
    // The holes divide the line evenly from its start, 10 mm apart (whether its end gets one is
    // the dividing's affair).
    const std::vector<THolePoint> holes = HolesIn(1);
    ASSERT_GE(holes.size(), 4u);
    ASSERT_LE(holes.size(), 5u);
    for (size_t i = 0; i < holes.size(); ++i) {
        EXPECT_NEAR(holes[i].x, 10.0 * static_cast<double>(i), 1e-3) << "hole " << i;
        EXPECT_NEAR(holes[i].y, 20, 1e-3) << "hole " << i;
    }
}

TEST_F(DrillingSelection, NoSelectionDrillsNothing) {
    const std::string before = ReadFile(Layer(1));
    ClickEntry(10);
    Esc(); // the message that the layer holds nothing
    RunMenu();
    EXPECT_EQ(ReadFile(Layer(1)), before);
}

TEST_F(DrillingSelection, TheParameterEntryEditsTheDrillingSettings) {
    ClickEntry(11);
    ExpectDialogInsideTheWindow();
    Type("30"); // the first plunge's feed in per cent
    ScriptConfirm();
    RunMenu();
    EXPECT_EQ(dialogsSeen_, 1);
    TMillFeatureSettings f{};
    ReadParamGroup(kMillFeatureGroup, f);
    EXPECT_FLOAT_EQ(+f.FirstPlungeFeed, 30);
    EXPECT_EQ(+f.DrillCycle, 1);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
