// Stamp mode: its commands reached from its tables; the view menu's path markers and points; the
// stamp contour count; the attempts of the tool-set clearing (coarser settings after a failure,
// none after a cancel) and a real run on a square; the chip depths of the special cut and a real
// run; the stamp profile (its states, the profile for the engines, an unusable profile that leaves
// the tool-path layers alone); the profile heights by distance; the flank pass values and profile
// segments with their guards; the groups of paths by cells; the array copies of the tool-path
// layers; and the export merge with the clearing file last.
#include "platform/LanguageWords.h"
#include "tests/support/Reference.h"
#include "tests/vectordata/DrawingFixture.h"

#include "cam/milling/MultiToolClearing.h"
#include "cam/stamp/ProfileCutting.h"
#include "cam/stamp/SpecialCut.h"
#include "cam/stamp/StampFiles.h"
#include "cam/stamp/StampMode.h"
#include "cam/stamp/StampProfile.h"
#include "cam/stamp/ToolSetStamp.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/HIconMenu.h"
#include "platform/ParamDefaults.h"
#include "relief/generators/ProfileChooser.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class Stamp : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        SetDefaultParams();
        for (int n = 0; n < 16; ++n) DeleteFileIfExists(WLayerFileName(n).view());
    }
    static std::string WFile(int n) { return ToolLayerFileName(n); }
    static std::vector<TVectorRecord> Square(float x, float y, float s) {
        return {R(OpMove, x, y), R(OpLine, x + s, y), R(OpLine, x + s, y + s), R(OpLine, x, y + s),
                R(OpLine, x, y)};
    }
    static std::vector<TVectorRecord>
    Join(std::initializer_list<std::vector<TVectorRecord>> parts) {
        std::vector<TVectorRecord> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    // A flat end mill of the radius with a cutting depth, in table entry k.
    static void Tool(int16_t k, float tip, float depth, float flank = 0) {
        TToolRecord t{};
        InitToolRecord(t, 3);
        t.WSt = static_cast<uint16_t>(k + 1);
        t.FrS = tip;
        t.SnR = tip;
        t.FEt = depth;
        t.FWi = flank;
        t.FrK = 0;
        t.VXY = 1, t.EVZ = 1, t.Spd = 10000;
        PutTool(t, k);
    }
    // A tool of radius 1 alone in slot 0 clears around the stamp contours by the letter, the
    // contours as one set; the caller may change the settings first. The settings of the run.
    TCorrectionSettings ClearWithOneTool(char method, const TExtentsPairH2R& area,
                                         void (*adjust)(TCorrectionSettings&) = nullptr) {
        Tool(61, 1.0f, 1);
        TStampToolSlot slots[kToolSetSlots];
        for (TStampToolSlot& s : slots) s = TStampToolSlot{-1, 3, 0, 0, 0, 0, 0, 0, '2'};
        slots[0] = TStampToolSlot{61, 5, 1, 0, 1.0f, 0, 0, 1.0f, '2'};
        TToolSetChoice choice;
        choice.Method = method;
        choice.RaisedSunk = 'E';
        choice.TipOffset = 0;
        TCorrectionSettings s = ReadStampSettings();
        s.BL = 1;
        s.DC = 0;
        s.JoinClearingWithLastTool = 0;
        if (adjust) adjust(s);
        WriteStampSettings(s);
        StampClearWithToolSet(slots, choice, area);
        return s;
    }
    size_t Lines(int n) {
        size_t k = 0;
        for (const TVectorRecord& r : ReadRecords(WFile(n)))
            if (r.Op == OpLine || r.Op == OpLine3D) ++k;
        return k;
    }
    size_t Count(int n, uint8_t op) {
        size_t k = 0;
        for (const TVectorRecord& r : ReadRecords(WFile(n))) k += r.Op == op;
        return k;
    }
    std::string Journal() { return ReadFile("MENUREC.TXT"); }
    // Clicks entry n of the icon menu that is open by then (found where it was drawn).
    void ChooseEntry(int n) {
        Host().ScriptWait(30);
        Host().ScriptCall([this, n] {
            const TButtonRect r = IconMenuEntryRect(n);
            entryX_ = (r.x1 + r.x2) / 2, entryY_ = (r.y1 + r.y2) / 2;
            Host().Input().MouseMove(entryX_, entryY_);
        });
        for (bool down : {true, false}) {
            Host().ScriptWait(20);
            Host().ScriptCall([this, down] {
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, entryX_, entryY_);
            });
        }
        Host().ScriptWait(100);
    }
    int entryX_ = 0, entryY_ = 0;
    size_t BlockRecords(int n) {
        size_t k = 0;
        for (const TVectorRecord& r : ReadRecords(WFile(n))) k += r.Op >= 150 && r.Op <= 157;
        return k;
    }
    // A value typed into the open dialog field and confirmed.
    void Type(const std::string& text) {
        Host().ScriptWait(20);
        Host().ScriptText(text);
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    // Tool-path layer file n: the tool block of tool 0 and the paths.
    void PutPathLayer(int n, const std::vector<TVectorRecord>& paths) {
        TToolRecord t{};
        GetTool(0, t);
        WriteToolBlockFile(t, n, WLayerFileName(n).view());
        auto recs = ReadRecords(WFile(n));
        recs.insert(recs.end(), paths.begin(), paths.end());
        WriteRecords(WFile(n), recs);
    }
    // The lower left corners of the paths of a file, in file order.
    std::vector<std::pair<float, float>> PathCorners(int n) {
        std::vector<std::pair<float, float>> out;
        for (const TVectorRecord& r : ReadRecords(WFile(n))) {
            if (r.Op == OpMove) out.push_back({+r.X, +r.Y});
            if ((r.Op == OpLine || r.Op == OpLine3D) && !out.empty())
                out.back() = {std::min(out.back().first, +r.X), std::min(out.back().second, +r.Y)};
        }
        return out;
    }
};

// ---- Commands -----------------------------------------------------------------------------

TEST_F(Stamp, EveryCommandOfItsTablesIsReachedAndNoneIsAPlaceholder) {
    WriteRecords(kVekARH0, Square(10, 10, 20));
    const auto commands = StampCommands();
    for (uint16_t c : {1002, 2004, 2005, 2006, 2010, 2011, 2012, 2013, 2020, 2021, 2022, 2023, 9926,
                       1108, 1201, 1202})
        EXPECT_NE(std::find(commands.begin(), commands.end(), c), commands.end()) << c;
    // The operations, the tool slots and the export with Esc at hand for whatever they ask.
    for (uint16_t c : {2005, 2010, 2011, 2013, 2020, 2021, 2022, 2023, 9926, 2012, 1108, 1002}) {
        for (int i = 0; i < 6; ++i) {
            Host().ScriptWait(40);
            Host().ScriptKey(Key(host::VkEscape, 1));
        }
        bool ended = true;
        try {
            EXPECT_TRUE(RunStampCommand(c)) << c;
        } catch (const host::ScriptExhausted&) {
            ended = false;
        }
        Host().ClearScript();
        EXPECT_TRUE(ended) << "command " << c << " waits for more than Esc";
        PendingErrorCode = Code(ErrorCode::None);
        EXPECT_EQ(Journal().find(LanguageWord(kWordNotAvailable).str()), std::string::npos) << c;
    }
    EXPECT_FALSE(RunStampCommand(100)); // not a stamp command: nothing happens
}

TEST_F(Stamp, TheViewMenuMarksThePathLayersOverTheContoursAndShowsTheirPoints) {
    WriteRecords(kVekARH0, Square(10, 10, 20));
    const std::vector<TVectorRecord> path = {R(OpMove, 10, 40), R(OpLine3D, 80, 40, 2)};
    WriteRecords(WFile(0), path);
    DrawViewBackground();
    const auto before = Host().Fb().pixels;
    const auto esc = [this] {
        Host().ScriptWait(60);
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(60);
    };
    Host().ScriptWait(100);       // the menu first waits for the buttons to be up
    ScriptIconMenuClick(3);       // the paths by depth over the contours
    ScriptIconMenuClick(4);       // a level is asked: cancelled
    TLargeArray<uint32_t> marked; // the screen while the level is asked
    Host().ScriptWait(60);
    Host().ScriptCall([&] { marked = Host().Fb().pixels; });
    esc();
    ScriptIconMenuClick(5); // the points with the position readout: no point picked
    esc();
    ScriptIconMenuClick(0, true);
    const TWorkspace workspace = Program.Workspace;
    StampViewMenu();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Program.Workspace, workspace);
    EXPECT_EQ(Journal().find(LanguageWord(kWordNotAvailable).str()), std::string::npos);

    // The path lies drawn along its row, from end to end.
    int16_t x1 = 0, x2 = 0, y = 0;
    WorldToScreen(12, 40, x1, y);
    WorldToScreen(78, 40, x2, y);
    ASSERT_EQ(marked.size(), before.size());
    const size_t width = Host().Fb().width;
    int changed = 0;
    for (int x = x1; x <= x2; ++x) changed += marked[y * width + x] != before[y * width + x];
    EXPECT_GE(changed, (x2 - x1 + 1) * 9 / 10);
    // The points were gathered from the slot files for the readout.
    const auto points = ReadRecords(kVekAR2);
    ASSERT_EQ(points.size(), path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(points[i].Op, path[i].Op);
        EXPECT_FLOAT_EQ(+points[i].X, +path[i].X);
        EXPECT_FLOAT_EQ(+points[i].Z, +path[i].Z);
    }
}

// The workspace loop, fed by a menu loop that hands over one command after the other.
std::vector<uint16_t> FedCommands;
void FeedCommand() {
    Program.CurrentCommand = FedCommands.empty() ? 9998 : FedCommands.front();
    if (!FedCommands.empty()) FedCommands.erase(FedCommands.begin());
}

TEST_F(Stamp, TheWorkspaceRendersTheLayerRunsItsCommandsAndCleansUp) {
    PutLayer(0, Join({Square(10, 10, 20), {R(OpMove, 50, 10), R(OpLine, 60, 10)}}));
    WriteRecords(kVekAR1, Square(0, 0, 1));
    FedCommands = {2012, 9926};
    const auto loop = FrameServices.ShowMainMenuLoop;
    FrameServices.ShowMainMenuLoop = FeedCommand;
    // Message 42 of 2012 and of 9926: no tool-path layer in use.
    for (int i = 0; i < 2; ++i) {
        Host().ScriptWait(100);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    FrameServices.RestoreMainScreen(2);
    RunStampMode(29);
    FrameServices.ShowMainMenuLoop = loop;
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    EXPECT_EQ(Program.MenuMode, 2) << "the drawing's side panel is back";
    EXPECT_FALSE(Exists(kVekARH0));
    EXPECT_TRUE(ReadRecords(kVekAR1).empty());
    EXPECT_EQ(Journal().find(LanguageWord(kWordNotAvailable).str()), std::string::npos);
}

TEST_F(Stamp, TheContourCountJudgesTheLastContourToo) {
    WriteRecords("L.TMP",
                 Join({Square(0, 0, 5), {R(OpMove, 10, 0), R(OpLine, 12, 0), R(OpLine, 12, 3)}}));
    const TStampContourCount n = CountStampContours(Path("L.TMP").string());
    EXPECT_EQ(n.records, 8);
    EXPECT_EQ(n.closed, 1);
    EXPECT_EQ(n.open, 1);
}

// ---- Tool-set clearing ----------------------------------------------------------------------

TEST_F(Stamp, OnlyARealFailureBringsCoarserAttempts) {
    struct Case {
        int16_t code;
        int attempts;
    };
    for (const Case k : {Case{0, 1}, Case{1, 1}, Case{102, 3}, Case{53, 3}}) {
        TCorrectionSettings s = ReadStampSettings();
        s.PN = 5, s.UeO = 30, s.A2 = 40, s.A3 = 40;
        std::vector<TCorrectionSettings> seen;
        const int made = RunToolSetAttempts(s, [&](const TCorrectionSettings& a, int) {
            seen.push_back(a);
            PendingErrorCode = k.code;
        });
        EXPECT_EQ(made, k.attempts) << k.code;
        ASSERT_EQ(seen.size(), static_cast<size_t>(k.attempts));
        if (k.attempts == 3) {
            EXPECT_EQ(seen[1].PN, 2);
            EXPECT_FLOAT_EQ(seen[1].A3, 15);
            EXPECT_FLOAT_EQ(seen[1].A2, 15);
            EXPECT_FLOAT_EQ(seen[1].UeO, 10);
            EXPECT_EQ(seen[2].PN, 1);
            EXPECT_FLOAT_EQ(seen[2].A3, 25);
            EXPECT_EQ(PendingErrorCode, k.code); // the third failure is left to be shown
        }
        PendingErrorCode = Code(ErrorCode::None);
    }
}

TEST_F(Stamp, AToolSetCutsASquareIntoItsToolFilesAndTheClearing) {
    WriteRecords(kVekARH0, Square(20, 10, 30));
    Tool(60, 0.5f, 1);
    Tool(61, 1.0f, 1);
    TStampToolSlot slots[kToolSetSlots];
    for (TStampToolSlot& s : slots) s = TStampToolSlot{-1, 3, 0, 0, 0, 0, 0, 0, '2'};
    slots[0] = TStampToolSlot{60, 3, 1, 0, 0.5f, 0, 0, 0.5f, '2'};
    slots[1] = TStampToolSlot{61, 5, 1, 0, 1.0f, 0, 0, 1.0f, '2'};
    TToolSetChoice choice;
    choice.Method = 'A';
    choice.RaisedSunk = 'E';
    choice.TipOffset = 0;
    TCorrectionSettings s = ReadStampSettings();
    s.BL = 1; // the contours as one set
    s.DC = 0;
    s.JoinClearingWithLastTool = 0;
    WriteStampSettings(s);
    const TExtentsPairH2R extents{{0, 0, 0}, {0, 100, 50}};
    StampClearWithToolSet(slots, choice, extents);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_GT(Lines(0), 3u);
    EXPECT_GT(Lines(1), 3u);
    EXPECT_GT(Lines(10), 3u);
    EXPECT_EQ(Lines(2), 0u);
    // Slot 0 runs at its width from the square: every point 0.5 mm off its sides.
    for (const TVectorRecord& r : ReadRecords(WFile(0))) {
        if (r.Op != OpLine) continue;
        const float dx = std::max({20 - r.X, r.X - 50, 0.0f}),
                    dy = std::max({10 - r.Y, r.Y - 40, 0.0f});
        const float inside = std::min({r.X - 20, 50 - r.X, r.Y - 10, 40 - r.Y});
        const float d = inside > 0 ? inside : std::hypot(dx, dy);
        EXPECT_NEAR(d, 0.5f, 0.02f) << +r.X << " " << +r.Y;
    }
}

// Reordered by nearest neighbour at the end, the contour-parallel clearing is sorted and always
// linked: a path of the clearing file starts anew only where the straight link to it would cross
// a path of the last tool.
TEST_F(Stamp, TheReorderedClearingStartsAnewOnlyWhereALinkWouldCrossTheLastToolsPaths) {
    WriteRecords(kVekARH0, Square(20, 10, 20));
    ClearWithOneTool('C', TExtentsPairH2R{{0, 0, 0}, {0, 60, 40}}, [](TCorrectionSettings& s) {
        s.AN = 1;
        s.RoundClearingCorners = 0;
    });
    EXPECT_EQ(PendingErrorCode, 0);
    ASSERT_GT(Lines(10), 3u);
    const std::vector<TVectorRecord> clearing = ReadRecords(WFile(10));
    EXPECT_EQ(clearing[0].Op, OpExtentsMin) << "the tool block stays in front";
    EXPECT_EQ(clearing[kToolBlockHead].Op, OpMove);
    std::vector<std::pair<TVectorRecord, TVectorRecord>> tool;
    TVectorRecord prev{};
    for (const TVectorRecord& r : ReadRecords(WFile(0))) {
        if (r.Op == OpLine && prev.Op != 0) tool.push_back({prev, r});
        if (r.Op == OpMove || r.Op == OpLine) prev = r;
    }
    ASSERT_FALSE(tool.empty());
    const auto side = [](const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
        return (double(b.X) - a.X) * (double(c.Y) - a.Y) -
               (double(b.Y) - a.Y) * (double(c.X) - a.X);
    };
    const auto crosses = [&](const TVectorRecord& a, const TVectorRecord& b) {
        for (const auto& [c, d] : tool)
            if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) return true;
        return false;
    };
    prev = TVectorRecord{};
    for (const TVectorRecord& r : clearing) {
        if (r.Op == OpMove && prev.Op != 0)
            EXPECT_TRUE(crosses(prev, r))
                << "a path starts anew at " << +r.X << " " << +r.Y << " though the link from "
                << +prev.X << " " << +prev.Y << " crosses nothing";
        if (r.Op == OpMove || r.Op == OpLine) prev = r;
    }
}

// Clearing letter 'S': a spiral about the work area's centre, kept off the square by the widest
// tool and inside the work area, one pitch from ring to ring.
TEST_F(Stamp, TheSpiralClearingKeepsOffTheContoursAndCoversTheAreaAroundThem) {
    WriteRecords(kVekARH0, Square(20, 10, 30));
    const TCorrectionSettings s = ClearWithOneTool('S', TExtentsPairH2R{{0, 0, 0}, {0, 100, 50}});
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(Journal().find(LanguageWord(kWordNotAvailable).str()), std::string::npos);
    const float pitch = (2 - s.UeZ / 50) * 1.0f;
    std::vector<std::pair<float, float>> points;
    TVectorRecord prev{};
    for (const TVectorRecord& r : ReadRecords(WFile(10))) {
        if (r.Op == OpLine && prev.Op != 0)
            for (int k = 0; k <= 4; ++k) {
                const float t = k / 4.0f;
                points.push_back({prev.X + (r.X - prev.X) * t, prev.Y + (r.Y - prev.Y) * t});
            }
        if (r.Op == OpMove || r.Op == OpLine) prev = r;
    }
    ASSERT_GT(points.size(), 100u);
    for (const auto& [x, y] : points) {
        EXPECT_TRUE(x >= -0.01f && x <= 100.01f && y >= -0.01f && y <= 50.01f) << x << " " << y;
        const float dx = std::max({20 - x, x - 50, 0.0f}), dy = std::max({10 - y, y - 40, 0.0f});
        EXPECT_GT(std::hypot(dx, dy), 0.98f) << "inside the square's offset: " << x << " " << y;
    }
    // Around the square, within the spiral's reach, no spot is farther than a pitch from a path.
    for (const auto& [px, py] : {std::pair{10.0f, 25.0f},
                                 {60.0f, 25.0f},
                                 {35.0f, 45.0f},
                                 {35.0f, 5.0f},
                                 {75.0f, 10.0f},
                                 {15.0f, 45.0f}}) {
        float nearest = 1e9f;
        for (const auto& [x, y] : points) nearest = std::min(nearest, std::hypot(x - px, y - py));
        EXPECT_LT(nearest, pitch) << px << " " << py;
    }
}

// ---- Special depth cut --------------------------------------------------------------------

TEST_F(Stamp, ChipDepthsDownToTheCuttingHeight) {
    EXPECT_EQ(SpecialCutDepths(10, 2.5f), (std::vector<float>{2.5f, 5, 7.5f, 10}));
    EXPECT_EQ(SpecialCutDepths(10, 3), (std::vector<float>{3, 6, 9, 10}));
    EXPECT_LE(SpecialCutDepths(10, 0).size(), 10001u); // a chip depth of 0 still ends
    EXPECT_EQ(SpecialCutChipCount(10, 2.5f), 4);
    EXPECT_EQ(SpecialCutChipCount(10, 3), 4);
    EXPECT_NEAR(10.0f / 3, 3.333f, 0.001f);
    EXPECT_FLOAT_EQ(ClampedMargin(1, 0.5f), 1.05f);
    EXPECT_FLOAT_EQ(ClampedMargin(1, 0.02f), 1.02f);
}

TEST_F(Stamp, ASpecialCutWritesOneToolBlockPerChipDepth) {
    WriteRecords(kVekARH0, Square(20, 10, 30));
    Tool(62, 0.5f, 1, 0);
    TCorrectionSettings s = ReadStampSettings();
    s.CutTool = 62;
    s.CutHeight = 10, s.ChipDepth = 2.5f, s.CutAngle = 0, s.CutTipOffset = 0.5f;
    s.CutExtraTipOffset = 0;
    s.ChipEntryAngle = 90;
    s.ClearingLetter = 'K';
    s.DC = 0;
    const TExtentsPairH2R extents{{0, 0, 0}, {0, 100, 50}};
    RunSpecialCut(s, extents);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(Count(0, OpToolNumber), 4u);
    std::vector<float> depths;
    for (const TVectorRecord& r : ReadRecords(WFile(0)))
        if (r.Op == OpTool7) depths.push_back(+r.Y);
    EXPECT_EQ(depths, (std::vector<float>{2.5f, 5, 7.5f, 10}));
    // Every block is marked as split, so that the chip depths refuse the file.
    for (const TVectorRecord& r : ReadRecords(WFile(0)))
        if (r.Op == OpTool6) {
            EXPECT_FLOAT_EQ(+r.Y, 1.0f);
        }
    EXPECT_GT(Lines(0), 12u);
}

// ---- Stamp profile --------------------------------------------------------------------------

TEST_F(Stamp, ProfileStates) {
    struct Case {
        std::vector<TVectorRecord> profile;
        uint8_t state;
    };
    const Case cases[] = {
        {{}, StampProfileEmpty},
        {{R(OpMove, 0, 0)}, StampProfileEmpty},
        {{R(OpMove, 0, 0), R(OpLine, 2, 1)}, StampProfileValid},
        {{R(OpMove, 0, 0), R(OpLine, 2, 1), R(OpMove, 3, 0), R(OpLine, 4, 0)},
         StampProfileManyPaths},
        {{R(OpMove, 0, 0), R(OpLine, -1, 1)}, StampProfileBackwards},
        {{R(OpMove, 1, 0), R(OpLine, 2, 1)}, StampProfileOffOrigin},
        // A closed profile comes back to its start, a vertical one never leaves it.
        {{R(OpMove, 0, 0), R(OpLine, 2, -1), R(OpLine, 4, -1), R(OpLine, 0, 0)},
         StampProfileBackwards},
        {{R(OpMove, 0, 0), R(OpLine, 0, -1)}, StampProfileBackwards},
    };
    for (const Case& c : cases) {
        TExtentsPairH2R e{};
        EXPECT_EQ(JudgeStampProfile(c.profile, e), c.state) << c.profile.size();
    }
}

TEST_F(Stamp, TheProfileForTheEnginesIsTheToolCentreDepth) {
    // A flat profile 1 mm high over 4 mm: a flat tool of radius 0.5 keeps its centre 0.5 above
    // it, so the depth below the top + radius is 0 everywhere.
    const std::vector<TVectorRecord> flat = {R(OpMove, 0, 1), R(OpLine, 4, 1)};
    const auto centre = OffsetProfileForTool(flat, 0.5f, false);
    ASSERT_GE(centre.size(), 2u);
    for (const TVectorRecord& r : centre) EXPECT_NEAR(+r.Y, 1.5f, 1e-4);
    const auto sampled = SampleStampProfile(centre, 1, 0.5f, 0.5f, 0, 1);
    ASSERT_GE(sampled.size(), 8u);
    EXPECT_EQ(+sampled[0].Op, OpMove);
    EXPECT_FLOAT_EQ(+sampled[0].X, 0);
    for (size_t i = 1; i < sampled.size(); ++i) {
        EXPECT_EQ(+sampled[i].Op, OpLine);
        EXPECT_NEAR(+sampled[i].Y, 0, 1e-4);
        if (i > 1) {
            EXPECT_NEAR(sampled[i].X - sampled[i - 1].X, 0.5f, 1e-3);
        }
    }
    // A falling slope: a ball of radius 1 rides on it; the depth grows to the slope's fall.
    const std::vector<TVectorRecord> slope = {R(OpMove, 0, 0), R(OpLine, 0.001f, 3),
                                              R(OpLine, 6, 0)};
    const auto ball = OffsetProfileForTool(slope, 1, true);
    const auto deep = SampleStampProfile(ball, 3, 1, 1, 0, 0);
    ASSERT_GE(deep.size(), 3u);
    EXPECT_GT(+deep.back().Y, +deep[1].Y);
    // A step of 0 does not walk for ever.
    EXPECT_LE(SampleStampProfile(centre, 1, 0.5f, 0, 0, 1).size(), 200001u);
    // Kinds whose low bits are 3 start at X 0.
    const std::vector<TVectorRecord> left = {R(OpMove, -2, 0), R(OpLine, 2, 0)};
    for (const TVectorRecord& r : SampleStampProfile(left, 0, 0, 0.5f, 3, 1)) EXPECT_GE(+r.X, 0);
}

// Over a straight slope the tool's centre runs parallel to it: a ball one radius away across the
// slope, a flat bottom resting on the highest point under it, half a radius higher here; no
// steps from sampling.
TEST_F(Stamp, TheToolCentreOverASlopeRunsParallelToIt) {
    const std::vector<TVectorRecord> slope = {R(OpMove, 0, 0), R(OpLine, 6, -3)};
    for (const bool ball : {true, false}) {
        const auto centre = OffsetProfileForTool(slope, 1, ball);
        ASSERT_EQ(centre.size(), 1001u);
        const double lift = ball ? std::sqrt(1.25) : 1.5;
        for (const TVectorRecord& r : centre) {
            // Near the ends the tool reaches past the profile and rests on its end point.
            if (r.X < 1 || r.X > 5) continue;
            EXPECT_NEAR(+r.Y, -0.5 * r.X + lift, 1e-4) << ball << " " << +r.X;
        }
    }
}

TEST_F(Stamp, ConfirmingAnUnusableProfileLeavesTheToolPathLayersAsTheyWere) {
    Tool(63, 0.5f, 1);
    TCorrectionSettings s = ReadStampSettings();
    s.ProfileTool = 63;
    WriteRecords(WFile(3), Square(0, 0, 5));
    float flank = 0;
    for (uint8_t state :
         {StampProfileEmpty, StampProfileBackwards, StampProfileManyPaths, StampProfileOffOrigin}) {
        AnswerBoxes();
        EXPECT_FALSE(ConfirmStampProfile(s, state, flank)) << int(state);
        Host().ClearScript();
        EXPECT_EQ(ReadRecords(WFile(3)).size(), 5u) << int(state);
        EXPECT_FALSE(Exists(WFile(11)));
    }
    // A usable profile: the tool block heads the file of the new paths; the tool-path layers
    // stay until there are paths to take their place.
    EXPECT_TRUE(ConfirmStampProfile(s, StampProfileValid, flank));
    EXPECT_FLOAT_EQ(flank, 1);
    EXPECT_EQ(ReadRecords(WFile(3)).size(), 5u);
    const auto block = ReadRecords(kNewProfilePathsFile);
    ASSERT_EQ(block.size(), static_cast<size_t>(kToolBlockHead));
    for (const TVectorRecord& r : block)
        if (r.Op == OpTool7) {
            EXPECT_FLOAT_EQ(+r.Y, 0); // the cutting depth is 0
        }
    // The engines made nothing: everything stays.
    EXPECT_FALSE(CommitProfilePaths());
    EXPECT_EQ(ReadRecords(WFile(3)).size(), 5u);
    EXPECT_FALSE(Exists(WFile(kProfilePathLayer)));
    EXPECT_FALSE(Exists(kNewProfilePathsFile));
    // They made paths: those are the tool paths now.
    EXPECT_TRUE(ConfirmStampProfile(s, StampProfileValid, flank));
    auto made = ReadRecords(kNewProfilePathsFile);
    for (const TVectorRecord& r : {R(OpMove, 1, 1), R(OpLine3D, 2, 1, -0.5f)}) made.push_back(r);
    WriteRecords(kNewProfilePathsFile, made);
    EXPECT_TRUE(CommitProfilePaths());
    EXPECT_TRUE(ReadRecords(WFile(3)).empty());
    EXPECT_TRUE(SameRecords(ReadRecords(WFile(kProfilePathLayer)), made));
    EXPECT_FALSE(Exists(kNewProfilePathsFile));
}

// The profile relief paths (2013) as a user runs them twice: a run that makes no paths (no
// contours in the drawing) leaves the tool paths of earlier commands; one that makes paths
// replaces them. The profile of the chooser's length stays open however often the dialog opens.
TEST_F(Stamp, TheProfilePathsReplaceTheToolPathsOnlyOnceTheyExist) {
    Tool(0, 0.2f, 1);
    TCorrectionSettings s = ReadStampSettings();
    s.ProfileTool = 0;
    s.ProfileStep = 0.5f;
    WriteStampSettings(s);
    std::vector<TVectorRecord> profile{R(OpMove, 0, 0)};
    for (int k = 1; k <= 40; ++k) {
        const float x = 0.1f * k;
        profile.push_back(R(OpLine, x, -0.5f * x * x / 4));
    }
    WriteRecords(kChosenProfileFile, profile);
    WriteRecords(kVekARH0, Square(10, 10, 20)); // the stamp contours
    const std::vector<TVectorRecord> earlier = Join({Square(0, 0, 5), Square(40, 0, 5)});
    WriteRecords(WFile(3), earlier);
    const auto confirm = [this] {
        Host().ScriptWait(40);
        Host().ScriptKey(Key(host::VkF1, 59));
    };
    // Drawing layer 0 is empty: nothing to hatch, no paths.
    confirm();
    RunStampProfile();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(SameRecords(ReadRecords(WFile(3)), earlier));
    EXPECT_FALSE(Exists(WFile(kProfilePathLayer)) && Lines(kProfilePathLayer) > 0);
    TExtentsPairH2R e{};
    EXPECT_EQ(JudgeStampProfile(ReadRecords(kChosenProfileFile), e), StampProfileValid);
    EXPECT_NEAR(+e.Max.X, 4, 1e-3) << "the profile is still open";
    // With contours in the drawing the paths are made and take the place of the earlier ones.
    PutLayer(0, Square(10, 10, 20));
    confirm();
    RunStampProfile();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(ReadRecords(WFile(3)).empty());
    EXPECT_GT(Lines(kProfilePathLayer), 10u);
    EXPECT_EQ(JudgeStampProfile(ReadRecords(kChosenProfileFile), e), StampProfileValid);
    EXPECT_NEAR(+e.Max.X, 4, 1e-3) << "the profile is still open";
    EXPECT_EQ(Journal().find(LanguageWord(kWordAborted).str()), std::string::npos);
}

// The stamp profile dialog as a user meets it: a new tool and a new step each redraw the preview
// and the profile for the engines at once; OK keeps the values and writes the tool block.
TEST_F(Stamp, TheProfileDialogsPreviewFollowsTheToolAndTheStep) {
    Tool(0, 0.5f, 1);
    Tool(1, 1.0f, 1);
    WriteRecords(kChosenProfileFile, {R(OpMove, 0, 0), R(OpLine, 2, -1), R(OpLine, 4, -1.5f)});
    TCorrectionSettings s = ReadStampSettings();
    s.ProfileTool = 0;
    s.ProfileStep = 0.2f;
    s.ProfileKind = 2;
    s.ProfileWidth = 1;
    WriteStampSettings(s);
    struct TLook {
        TLargeArray<uint32_t> preview;
        std::vector<TVectorRecord> engines;
    };
    std::vector<TLook> looks;
    // The preview field of the popup at the upper left of the view (100, 100 in this fixture).
    const int px1 = 104 + 8, py1 = 112 + 244, px2 = 104 + 415 - 8, py2 = 112 + 365 - 22;
    // The screen around the popup below the prompt lines, as it was before the popup: the preview
    // draws inside it only (not the view's rulers and layer buttons at the preview's scale).
    host::Framebuffer before;
    int drawnOutside = 0;
    const auto outside = [](int x, int y) {
        return y > 50 && (x < 104 || x > 104 + 415 || y < 112 || y > 112 + 365);
    };
    const auto look = [&](bool picture) {
        Host().ScriptWait(20);
        Host().ScriptCall([&, picture] {
            TLook l;
            const host::Framebuffer& fb = host::Current().Fb();
            for (int y = 0; y < fb.height; ++y)
                for (int x = 0; x < fb.width; ++x)
                    if (outside(x, y) && fb.At(x, y) != before.At(x, y)) ++drawnOutside;
            for (int y = py1; y <= py2; ++y)
                for (int x = px1; x <= px2; ++x) l.preview.push_back(fb.At(x, y));
            l.engines = ReadRecords(kVekAR12);
            looks.push_back(l);
            if (!picture) return;
            host::Framebuffer part;
            part.Resize(416, 366, 0);
            for (int y = 0; y < 366; ++y)
                for (int x = 0; x < 416; ++x)
                    part.pixels[static_cast<size_t>(y * 416 + x)] = fb.At(104 + x, 112 + y);
            MatchReferencePicture(part, "tests/cam/data/StampProfileDialog.png");
        });
    };
    look(false);
    Type("1"); // the tool: a wider one
    look(false);
    Type("0.5"); // the step
    look(true);
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    uint8_t answer = 0;
    float flank = 0;
    const TAreaRect window = View.WorkArea;
    SetWorldWindow(window);
    before = host::Current().Fb();
    EditStampProfileParameters(answer, flank, 0);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(answer, 8);
    EXPECT_EQ(drawnOutside, 0) << "pixels drawn outside the popup";
    // The preview borrowed the view: the drawing's window and scale are back.
    EXPECT_EQ(std::memcmp(&View.ViewWindow, &window, sizeof window), 0);
    EXPECT_EQ(+Params.ViewScaleX, +View.ViewScaleX);
    ASSERT_EQ(looks.size(), 3u);
    const uint32_t ground = looks[0].preview.front();
    for (const TLook& l : looks)
        EXPECT_GT(std::count_if(l.preview.begin(), l.preview.end(),
                                [&](uint32_t c) { return c != ground; }),
                  200)
            << "the profile and the tool are drawn";
    EXPECT_NE(looks[0].preview, looks[1].preview) << "a new tool redraws the preview";
    EXPECT_NE(looks[1].preview, looks[2].preview) << "a new step redraws the preview";
    // The profile for the engines: steps of 0.2 and then of 0.5 along the tool's centre path,
    // which the wider tool keeps deeper below the profile's top.
    const auto steps = [](const std::vector<TVectorRecord>& e) {
        std::vector<float> d;
        for (size_t k = 2; k < e.size(); ++k)
            d.push_back(std::hypot(e[k].X - e[k - 1].X, e[k].Y - e[k - 1].Y));
        return d;
    };
    for (const auto& [k, step] : {std::pair{0, 0.2f}, {1, 0.2f}, {2, 0.5f}}) {
        const std::vector<float> d = steps(looks[k].engines);
        ASSERT_GT(d.size(), 3u) << k;
        for (float v : d) EXPECT_NEAR(v, step, 0.02f) << k;
    }
    s = ReadStampSettings();
    EXPECT_EQ(+s.ProfileTool, 1);
    EXPECT_FLOAT_EQ(+s.ProfileStep, 0.5f);
    EXPECT_NEAR(+s.ProfileWidth, 4, 1e-4) << "the width is the profile's dx";
    EXPECT_EQ(ReadRecords(kNewProfilePathsFile).size(), static_cast<size_t>(kToolBlockHead));
}

// Stepping back from the tool opens the profile chooser; its falling profile comes to the stamp
// starting at the origin, one point for one point lower by its height.
TEST_F(Stamp, TheChoosersProfileBecomesTheStampsFromTheOrigin) {
    std::filesystem::create_directories(Path("PROJECT"));
    Tool(0, 0.5f, 1);
    WriteRecords(kChosenProfileFile, {R(OpMove, 0, 0), R(OpLine, 2, -1)});
    TProfileShape shape = ReadGroup<TProfileShape>();
    const TProfileChooserParams p{2, 0.5f, 3, -30, 30};
    SetChooserParamsOfKind(shape, ProfileKindStamp, p);
    WriteGroup(shape);
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkUp, 72, true)); // from the tool up to the chooser
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkF1, 59)); // the chooser: OK
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1)); // the stamp dialog: cancel
    uint8_t answer = 0;
    float flank = 0;
    EditStampProfileParameters(answer, flank, 0);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(answer, 3);
    const std::vector<TVectorRecord> made = ParametricProfile(p, ProfileKindStamp);
    std::vector<TVectorRecord> got;
    for (const TVectorRecord& r : ReadRecords(kChosenProfileFile))
        if (r.Op == OpMove || r.Op == OpLine) got.push_back(r);
    ASSERT_EQ(got.size(), made.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(+got[i].X, +made[i].X, 1e-5) << i;
        EXPECT_NEAR(+got[i].Y, made[i].Y - p.Height, 1e-5) << i;
    }
    TExtentsPairH2R e{};
    EXPECT_EQ(JudgeStampProfile(ReadRecords(kChosenProfileFile), e), StampProfileValid);
}

// Esc in a field cancels: nothing is written but the preview's own files.
TEST_F(Stamp, TheProfileDialogCancelledWritesNoSettings) {
    Tool(0, 0.5f, 1);
    WriteRecords(kChosenProfileFile, {R(OpMove, 0, 0), R(OpLine, 2, -1)});
    const TCorrectionSettings before = ReadStampSettings();
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkReturn, 28)); // past the tool
    Type("0.7");                               // a step typed and confirmed
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkEscape, 1)); // Esc on the next field
    uint8_t answer = 0;
    float flank = 0;
    EditStampProfileParameters(answer, flank, 1);
    EXPECT_EQ(answer, 3);
    const TCorrectionSettings after = ReadStampSettings();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_FALSE(Exists(WFile(kProfilePathLayer)));
}

TEST_F(Stamp, HeightsAlongTheProfileByDistance) {
    WriteRecords(kVekAR12, std::vector{R(OpMove, 0, 0), R(OpLine, 2, 1)});
    WriteRecords("K.TMP", Square(0, 0, 20));
    ConvertContoursAlongProfile(Path("K.TMP").string(), "", Path("OUT.TMP").string(), 0.5f);
    ASSERT_EQ(PendingErrorCode, 0);
    int checked = 0;
    for (const TVectorRecord& r : ReadRecords("OUT.TMP")) {
        if (r.Op != OpLine3D) continue;
        const float d = std::min({+r.X, 20 - r.X, +r.Y, 20 - r.Y});
        // The contour points lie up to half a step apart; the heights within 0.0005 merge.
        EXPECT_NEAR(+r.Z, d >= 2 ? 1.0f : d / 2, 0.15f) << +r.X << " " << +r.Y;
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

// ---- Profile cutting ------------------------------------------------------------------------

TEST_F(Stamp, FlankValuesAndProfileSegmentsWithTheirGuards) {
    EXPECT_FLOAT_EQ(FlankPassValue(0, 0.5f, 2), 0);
    EXPECT_NEAR(FlankPassValue(1, 0.5f, 2), 2, 1e-5);
    EXPECT_FLOAT_EQ(FlankPassValue(0.5f, 0, 2), 1); // no arc: no division by zero
    EXPECT_TRUE(std::isfinite(FlankPassValue(1.2f, 1, 2)));

    const std::vector<TVectorRecord> p = {R(OpMove, 0, 0), R(OpLine, 1, 0.5f), R(OpLine, 1, 1)};
    TProfileSegment s;
    ASSERT_TRUE(ReadProfileSegment(p, 1, s));
    EXPECT_FLOAT_EQ(s.dx, 1);
    ASSERT_TRUE(ReadProfileSegment(p, 2, s));
    EXPECT_FLOAT_EQ(s.dx, 0.0001f); // never 0
    ASSERT_TRUE(ReadProfileSegment(p, 9, s));
    EXPECT_FLOAT_EQ(s.y, 1); // past the end: the last segment again
    AnswerBoxes();
    EXPECT_FALSE(ReadProfileSegment({R(OpMove, 0, 0)}, 1, s));
    EXPECT_FLOAT_EQ(s.dx, 0);
}

TEST_F(Stamp, AProfileWithoutSegmentsEndsTheOffsetStepsAtOnce) {
    WriteRecords(kVekAR12, std::vector{R(OpMove, 0, 0)});
    WriteRecords("K.TMP", Square(0, 0, 20));
    AnswerBoxes();
    ProfileByOffsetSteps(Path("K.TMP").string(), Path("T.TMP").string(), 1);
    EXPECT_EQ(PendingErrorCode, 1);
    PendingErrorCode = Code(ErrorCode::None);
    AnswerBoxes();
    ProfileByFlankRings(Path("K.TMP").string(), Path("T.TMP").string(), 1);
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(Stamp, PathsAtADepthPlungeAtTheirStart) {
    WriteRecords("S.TMP", std::vector{R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpLine, 5, 0.0005f),
                                      R(OpLine, 5, 5)});
    AppendPathsAtDepth(Path("S.TMP").string(), Path("D.TMP").string(), 2);
    const auto got = ReadRecords("D.TMP");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(SameRecord(got[0], R(OpMove, 0, 0, 0)));
    EXPECT_TRUE(SameRecord(got[1], R(OpLine3D, 0, 0, 2)));
    EXPECT_TRUE(SameRecord(got[2], R(OpLine3D, 5, 0, 2)));
    EXPECT_TRUE(SameRecord(got[3], R(OpLine3D, 5, 5, 2)));
}

TEST_F(Stamp, GroupsOfPathsByCells) {
    // An "O": an outer contour with its hole; beside it a separate square.
    auto outer = Square(0, 0, 10), hole = Square(3, 3, 4), other = Square(30, 0, 10);
    WriteRecords("G.TMP", Join({other, outer, hole}));
    ASSERT_TRUE(GroupPathsByCells(Path("G.TMP").string(), Path("GR.TMP").string(), 0, 1));
    int32_t position = 0;
    bool atMarker = false;
    std::vector<size_t> sizes;
    while (NextPathGroup(Path("GR.TMP").string(), position, Path("ONE.TMP").string(), atMarker))
        sizes.push_back(ReadRecords("ONE.TMP").size());
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], 10u); // the "O" with its hole, from the upper left
    EXPECT_EQ(sizes[1], 5u);

    // With the outer contours excluded from leading, each hole leads its own group and the
    // outer contours come last, without a marker behind them.
    outer[0].Z = -4, other[0].Z = -4, hole[0].Z = -5;
    WriteRecords("G.TMP", Join({other, outer, hole}));
    ASSERT_TRUE(GroupPathsByCells(Path("G.TMP").string(), Path("GR.TMP").string(), 2, -4));
    position = 0;
    sizes.clear();
    std::vector<bool> markers;
    while (NextPathGroup(Path("GR.TMP").string(), position, Path("ONE.TMP").string(), atMarker))
        sizes.push_back(ReadRecords("ONE.TMP").size()), markers.push_back(atMarker);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], 5u);
    EXPECT_TRUE(markers[0]);
    EXPECT_EQ(sizes[1], 10u);
    EXPECT_FALSE(markers[1]);
}

// ---- Array copies -------------------------------------------------------------------------

// Every tool-path layer file in use gets the copies of its paths at their offsets, behind its
// one tool block; row (2020), tile (2021) and the menu that asks which (2022).
TEST_F(Stamp, ArrayCopiesOfThePathLayersLieAtTheirOffsets) {
    using Corners = std::vector<std::pair<float, float>>;
    struct Case {
        uint16_t command;
        int menuEntry; // 2022: the entry chosen
        std::vector<std::string> typed;
        Corners offsets; // in copy order, the original first
    };
    const Case cases[] = {
        {2020, 0, {"3", "10", "0"}, {{0, 0}, {10, 0}, {20, 0}}},
        {2021, 0, {"2", "2", "30", "40"}, {{0, 0}, {30, 0}, {30, 40}, {0, 40}}},
        {2020, 0, {"3", "4", "-2.5"}, {{0, 0}, {4, -2.5f}, {8, -5}}},
        {2022, 1, {"2", "0", "7"}, {{0, 0}, {0, 7}}},
        {2022, 2, {"1", "2", "5", "6"}, {{0, 0}, {0, 6}}},
    };
    Tool(0, 0.5f, 1);
    for (const Case& c : cases) {
        for (int n = 0; n < 16; ++n) DeleteFileIfExists(WLayerFileName(n).view());
        PutPathLayer(0, Square(1, 2, 5));
        PutPathLayer(3, {R(OpMove, 50, 5), R(OpLine, 60, 5)});
        const size_t blockRecords = BlockRecords(0);
        if (c.menuEntry) ChooseEntry(c.menuEntry);
        for (const std::string& t : c.typed) Type(t);
        EXPECT_TRUE(RunStampCommand(c.command));
        EXPECT_TRUE(Host().ScriptDone()) << c.command;
        Host().ClearScript();
        const Corners squares = PathCorners(0), lines = PathCorners(3);
        ASSERT_EQ(squares.size(), c.offsets.size()) << c.command;
        ASSERT_EQ(lines.size(), c.offsets.size()) << c.command;
        for (size_t k = 0; k < c.offsets.size(); ++k) {
            EXPECT_NEAR(squares[k].first, 1 + c.offsets[k].first, 1e-4) << c.command << " " << k;
            EXPECT_NEAR(squares[k].second, 2 + c.offsets[k].second, 1e-4) << c.command << " " << k;
            EXPECT_NEAR(lines[k].first, 50 + c.offsets[k].first, 1e-4) << c.command << " " << k;
            EXPECT_NEAR(lines[k].second, 5 + c.offsets[k].second, 1e-4) << c.command << " " << k;
        }
        // Each copy is a whole square: five records, the shape unchanged.
        EXPECT_EQ(Lines(0), 4 * c.offsets.size()) << c.command;
        EXPECT_EQ(BlockRecords(0), blockRecords) << "the tool block stays once";
        EXPECT_EQ(Journal().find(LanguageWord(kWordNotAvailable).str()), std::string::npos)
            << c.command;
    }
}

TEST_F(Stamp, ArrayCopiesWithoutPathLayersSayThereIsNothingToCopy) {
    AnswerBoxes();
    EXPECT_TRUE(RunStampCommand(2020));
    EXPECT_EQ(TakeBox(), ErrorText(42));
    EXPECT_FALSE(Exists(WFile(0)) && !ReadRecords(WFile(0)).empty());
}

// ---- Export ---------------------------------------------------------------------------------

TEST_F(Stamp, TheExportMergePutsTheClearingLastWhenItBelongsAfterTheTools) {
    Tool(0, 0.5f, 1);
    for (int n : {0, 3, 10}) {
        TToolRecord t{};
        GetTool(0, t);
        WriteToolBlockFile(t, n, WLayerFileName(n).view());
        auto recs = ReadRecords(WFile(n));
        for (const auto& r : Square(static_cast<float>(n), 0, 1)) recs.push_back(r);
        WriteRecords(WFile(n), recs);
    }
    TCorrectionSettings s = ReadStampSettings();
    s.AZ = 0;
    WriteStampSettings(s);
    SetOutputRoute(3); // no route: only the merge
    Program.CurrentCommand = 9926;
    ExportStampPathLayers();
    EXPECT_EQ(Program.CurrentCommand, 0);
    std::vector<float> starts;
    for (const TVectorRecord& r : ReadRecords(kVekAR1))
        if (r.Op == OpMove) starts.push_back(+r.X);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_FLOAT_EQ(starts.back(), 10);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
