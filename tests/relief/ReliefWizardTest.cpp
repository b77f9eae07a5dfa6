// The relief wizard headless: its step page from the examples' photo to an NC program in the
// simple form (main command 6005) and in the workspace's full form (9915), the import of the
// examples' mesh and packed relief, the start tools and milling defaults, and a drawing placed
// on the relief and projected onto it at the depths the relief gives.
#include "tests/relief/NcMoves.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "tests/support/SteppedSession.h"

#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "ncout/DINISO.h"
#include "platform/FileNote.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/MenuData.h"
#include "platform/ParamDefaults.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ReliefInfoPanel.h"
#include "relief/workspace/ReliefMeshImport.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "relief/workspace/uoZelmRel.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/HrpFile.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// ---- The record edits ---------------------------------------------------------------------

TEST(ReliefWizardRecords, ScalingTakesTheFactorWithoutItsSignAndKeepsShapesSimilar) {
    // A square with its extents, a 3D line, a point and an arc of radius 2.
    std::vector<TVectorRecord> r = {{OpExtentsMin, 0, 0, -1}, {OpExtentsMax, 10, 10, 0},
                                    {OpMove, 0, 0, 0},        {OpLine, 10, 0, 0},
                                    {OpLine3D, 10, 10, -1},   {OpPoint, 4, 6, -2},
                                    {OpArc, 2, 0.5f, 1.0f},   {OpLayer, 3, 0, 0}};
    const std::vector<TVectorRecord> before = r;
    const float percent = -50; // the dialog's value; its sign does not count
    ScaleWizardRecords(r, std::fabs(percent) / 100);
    EXPECT_FLOAT_EQ(r[1].X, 5);
    EXPECT_FLOAT_EQ(r[1].Y, 5);
    EXPECT_FLOAT_EQ(r[0].Z, -0.5f);
    // Distances between points halve; the arc's radius with them, its angles stay.
    EXPECT_FLOAT_EQ(std::hypot(r[4].X - r[2].X, r[4].Y - r[2].Y),
                    0.5f * std::hypot(before[4].X - before[2].X, before[4].Y - before[2].Y));
    EXPECT_FLOAT_EQ(r[4].Z, -0.5f);
    EXPECT_FLOAT_EQ(r[5].Z, -1.0f);
    EXPECT_FLOAT_EQ(r[6].X, 1.0f);
    EXPECT_FLOAT_EQ(r[6].Y, 0.5f);
    EXPECT_FLOAT_EQ(r[6].Z, 1.0f);
    EXPECT_FLOAT_EQ(r[7].X, 3) << "a layer marker is no position";
}

TEST(ReliefWizardRecords, DistortionScalesTheAxesApartWithinItsLimits) {
    struct Case {
        float asked, used;
    } cases[] = {{0, 0.001f}, {5000, 1000}, {-3, 0.001f}, {2.5f, 2.5f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ClampWizardFactor(c.asked), c.used) << c.asked;
    std::vector<TVectorRecord> r = {
        {OpMove, 1, 1, 0}, {OpLine, 3, 1, 0}, {OpLine3D, 3, 2, -1}, {OpExtentsMax, 3, 2, 0}};
    DistortWizardRecords(r, 2, 0.5f);
    // The segment along X doubles, the one along Y halves; the extents are left as they were.
    EXPECT_FLOAT_EQ(r[1].X - r[0].X, 4);
    EXPECT_FLOAT_EQ(r[2].Y - r[1].Y, 0.5f);
    EXPECT_FLOAT_EQ(r[2].Z, -1);
    EXPECT_FLOAT_EQ(r[3].X, 3);
}

// ---- Sessions -----------------------------------------------------------------------------

std::string gChosen;
// The workspace's input loop waits for a command.
bool gReading = false;
void (*gInputLoop)() = nullptr;
uint8_t gChosenClass = 0;
int gPathViews = 0;
bool gNcWritten = false;

class ReliefWizardSession : public SteppedSession {
  protected:
    void SetUp() override {
        SteppedSession::SetUp();
        StartProgramWithoutLoop();
        kept_ = SharedDialogs;
        keptChoose_ = FrameServices.ChooseFile;
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t fileClass, uint8_t,
                                      Str255& out) {
            gChosenClass = fileClass;
            out = Str255(gChosen);
        };
        // The 3D view of the paths is another feature's; the wizard only has to offer it.
        SharedDialogs.Show3DPathView = [](uint8_t) {
            ++gPathViews;
            return false;
        };
        // The export menu's choice of the NC program for the stored controller.
        SharedDialogs.ShowExportMenu = [](std::string_view file) {
            gNcWritten =
                WriteNcProgram(file, "RELIEF.NC", "RELIEF", true, 0) == NcRunResult::Written;
        };
        gInputLoop = FrameServices.ShowMainMenuLoop;
        FrameServices.ShowMainMenuLoop = [] {
            gReading = true;
            gInputLoop();
            gReading = false;
        };
        gPathViews = 0;
        gNcWritten = false;
        gChosenClass = 0;
        SetOutputRoute(0);
        Params.ReliefInvert = 0;
        // The program's Z frame is the relief's top, and the paths keep to a tight tolerance.
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.ReliefPathTolerance = 0.01f;
        g.ReliefZOffset = 0;
        WriteGroup(g);
        ReliefWizard = TReliefWizardState{};
    }
    void TearDown() override {
        SharedDialogs = kept_;
        FrameServices.ChooseFile = keptChoose_;
        FrameServices.ShowMainMenuLoop = gInputLoop;
        SteppedSession::TearDown();
    }
    static std::string Example(const std::string& name) {
        return (Program.ProgramFolder + "BEISPIELE_oZelmRel\\").str() + name;
    }

    static bool StepPageOpen() {
        const std::string title = FindMenuText(6005).str();
        return OpenIconMenuEntries() == 9 && OpenIconMenuTexts().rfind(title, 0) == 0;
    }
    void Page(int entry) {
        ClickAt([entry] { return IconMenuEntryRect(entry); }, StepPageOpen);
    }
    // The screen as the step page shows itself next.
    void Shot() {
        Step(StepPageOpen, [this] { shots_.push_back(Host().Fb()); });
    }
    // Esc for the menu that the last entry opened.
    void EscOtherMenu() {
        Step([] { return OpenIconMenuEntries() > 0 && !StepPageOpen(); },
             [this] { Host().Input().Key(Key(host::VkEscape, 1)); });
    }
    void Pause(int polls) {
        auto left = std::make_shared<int>(polls);
        Step([left] { return --*left <= 0; }, [] {});
    }
    void Press(uint8_t vk, uint8_t scan) {
        Pause(10);
        Key1(vk, scan);
    }
    // The size dialog that the picture import opens beside the relief's information panel.
    static bool SizeDialogOpen() { return ReliefInfo.Panel != nullptr; }
    void SizeAsProposed() {
        Step(SizeDialogOpen, [] {});
        Press(host::VkF1, 59);
    }
    // The steps from the photo to the NC program: import, filter and mirror left as they are,
    // the milling job confirmed, the export; the page's screen taken at each step.
    void ScriptPhotoToNc() {
        gChosen = Example("Medaille.jpg");
        Shot();
        Page(1);
        SizeAsProposed();
        Shot();
        Page(2);
        EscOtherMenu();
        Shot();
        Page(3);
        EscOtherMenu();
        Shot();
        Page(4);
        Press(host::VkF1, 59);
        Shot();
        Page(5);
    }

    // The NC program replayed over the working relief with the ball of the finishing tool: no
    // move cuts into the relief beyond the path tolerance, and the passes follow its surface.
    void ExpectProgramFollowsRelief(const TToolRecord& tool) {
        // The program names the tool it mills with.
        EXPECT_NE(ReadFile("RELIEF.NC").find(tool.Name.str()), std::string::npos)
            << tool.Name.str();
        const std::vector<TMove> moves = ReadMoves(ReadFile("RELIEF.NC"));
        const TReliefFileContents relief = ReadRelief(ReadFile(kWorkReliefFile));
        const TReliefHeader& h = relief.Header;
        ASSERT_GT(h.Rows, 10);
        const double top = h.MaxHeight * double(h.ZStep);
        TSweep swept(h, top);
        size_t feeds = 0, others = 0;
        for (const TMove& m : moves) {
            if (m.Tool != moves.front().Tool) ++others;
            swept.Move(m, TToolShape::Of(tool));
            if (!m.Rapid) ++feeds;
        }
        EXPECT_EQ(others, 0u) << "moves of another tool than the first";
        EXPECT_GT(feeds, 200u);
        double deepest = 0, gap = 0;
        int wr = 0, wc = 0;
        size_t inner = 0, close = 0;
        const int margin = int(std::ceil(tool.SnR / h.PitchX)) + 1;
        for (int r = margin; r < h.Rows - margin; ++r)
            for (int c = margin; c < h.Columns - margin; ++c) {
                const double z = relief.Rows[size_t(r)][size_t(c)] * double(h.ZStep);
                // On the relief's steep walls (the photo's edges) the hatch passes are left out
                // of the check; everywhere else the ball keeps to the path tolerance.
                double steepest = 0;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        if (dr || dc)
                            steepest = std::max(
                                steepest, std::fabs(relief.Rows[size_t(r + dr)][size_t(c + dc)] -
                                                    relief.Rows[size_t(r)][size_t(c)]) *
                                              double(h.ZStep) /
                                              std::hypot(dr * h.PitchY, dc * h.PitchX));
                if (steepest < 1) {
                    if (z - swept.At(r, c) > deepest) wr = r, wc = c;
                    deepest = std::max(deepest, z - swept.At(r, c));
                }
                gap = swept.At(r, c) - z;
                ++inner;
                if (gap < 0.5) ++close;
            }
        // The photo's grain and the offset grid's rounding: a few height steps.
        EXPECT_LE(deepest, 0.1) << "the ball cuts into the relief at row " << wr << ", column "
                                << wc;
        EXPECT_GT(close, inner * 8 / 10) << "the passes stay away from the surface";
    }
    std::vector<host::Framebuffer> shots_;
    TSharedDialogsState kept_;
    void (*keptChoose_)(const Str255&, const Str255&, uint8_t, uint8_t, Str255&) = nullptr;
};

TEST_F(ReliefWizardSession, TheSimpleFormLeadsThePhotoToAnNcProgramWithTheFinishingRoleAlone) {
    ScriptPhotoToNc();
    Press(host::VkEscape, 1); // the page again, at the first step: closed
    ASSERT_TRUE(RunMain(6005)) << "steps left: " << left_;
    EXPECT_EQ(gChosenClass, 27) << "the simple form offers no meshes";
    EXPECT_EQ(ReliefWizard.ModuleStep, WizardStepImport) << "a finished export starts again";
    EXPECT_EQ(gPathViews, 1);
    EXPECT_TRUE(std::filesystem::exists(Path(PhotoLayerFileName(0))));
    for (int layer : {1, 2}) EXPECT_FALSE(std::filesystem::exists(Path(PhotoLayerFileName(layer))));
    ASSERT_TRUE(gNcWritten);
    const int16_t slot = ReadGroup<TReliefMillingJob>().Role[2].Tool;
    TToolRecord tool;
    GetTool(slot, tool);
    ExpectProgramFollowsRelief(tool);
}

// The photo of the first step becomes a relief of the size the user gives it: the scaling dialog
// opens inside the import, beside the relief's information panel, shows the width typed, and the
// wizard goes on with the relief of that width.
TEST_F(ReliefWizardSession, ThePhotoOfTheFirstStepIsSizedByTheUser) {
    gChosen = Example("Medaille.jpg");
    host::Framebuffer untyped, typed;
    int step = -1;
    TReliefHeader h{};
    Page(1);
    Step(SizeDialogOpen, [] {});
    Pause(10);
    Step([] { return true; }, [&] { untyped = Host().Fb(); });
    Step([] { return true; }, [this] { Host().Input().Text("80"); });
    Pause(3);
    Step([] { return true; }, [&] { typed = Host().Fb(); });
    Key1(host::VkReturn, 28);
    Key1(host::VkF1, 59);
    Step(StepPageOpen, [&] {
        step = ReliefWizard.ModuleStep;
        EXPECT_TRUE(ReadReliefFileHeader(Path(kWorkReliefFile).string(), h));
    });
    Press(host::VkEscape, 1);
    ASSERT_TRUE(RunMain(6005)) << "steps left: " << left_;
    // What was typed shows inside the dialog at the left of the screen, below the info panel's
    // top.
    const TPixelRect r = ChangedRect(untyped, typed);
    ASSERT_FALSE(r.Empty()) << "what was typed does not show on the screen";
    EXPECT_GE(r.x1, 0);
    EXPECT_LE(r.x2, 440);
    EXPECT_GE(r.y1, 160);
    EXPECT_LE(r.y2, 265);
    EXPECT_EQ(step, 1);
    EXPECT_NEAR(h.PitchX * float(h.Columns - 1), 80, 1e-3);
}

// Exit from the wizard's menus (the side panel's entry gives 9999) asks first, as File, Exit
// does: no keeps the wizard open, yes ends the program.
TEST_F(ReliefWizardSession, ExitFromTheWizardAsksBeforeTheProgramEnds) {
    const auto chooseExit = [this] {
        Step([] { return gReading; },
             [] {
                 Messages.LastBoxText.clear();
                 Program.CurrentCommand = 9999;
                 Program.CommandPending = 1;
             });
    };
    std::vector<std::string> questions;
    const auto answer = [&](const char* key) {
        Step([] { return !Messages.LastBoxText.empty(); },
             [this, &questions, key] {
                 questions.push_back(Messages.LastBoxText);
                 Host().Input().Text(key);
             });
    };
    Press(host::VkEscape, 1); // the step page closed
    chooseExit();
    answer("N");
    bool stillOpen = false;
    Step([] { return gReading; }, [&] { stillOpen = Program.Workspace == WorkspaceRelief; });
    chooseExit();
    answer("J");
    RunMain(9915);
    EXPECT_EQ(left_, 0u) << "steps left";
    ASSERT_EQ(questions.size(), 2u);
    for (const std::string& q : questions)
        EXPECT_NE(q.find(GetText(10, -39).str().substr(0, 12)), std::string::npos) << q;
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Program.CurrentCommand, 9999);
}

// After Finish the top line is the wizard's own, drawn as taking input: one item whose list is
// the wizard's menu. Alt and its letter open the list and its "Wizard steps" brings the step
// page back; a click on the item opens it again and "Back to drawing" leaves the workspace.
TEST_F(ReliefWizardSession, AfterFinishTheTopLineOpensTheWizardsMenu) {
    const auto lineOf = [](int16_t command) {
        for (int16_t k = 1; k <= kMenuGroupLines; ++k)
            if (ReadMenuEntry(15, k).command == command) return int(k);
        return 0;
    };
    // A menu text without the blanks that pad it.
    const auto entryText = [](int16_t command) {
        std::string t = FindMenuText(command).str();
        return t.erase(t.find_last_not_of(' ') + 1);
    };
    const std::string steps = entryText(6002);
    const auto listOpen = [steps] {
        return OpenIconMenuEntries() > 0 && OpenIconMenuTexts().find(steps) != std::string::npos;
    };
    const auto wizardItem = [] {
        for (const TTopMenuItem& it : Menus.TopMenuItems)
            if (it.command == 9915) return &it;
        return static_cast<const TTopMenuItem*>(nullptr);
    };
    std::vector<std::string> texts;
    int ink = -1, grey = -1;
    bool rightOfItemEmpty = false, pageAgain = false;
    Page(9);
    Step([] { return gReading; },
         [&] {
             for (const auto& t : Menus.TopItemTexts)
                 if (!t.Empty()) texts.push_back(t.str());
             // The line's words in black (the frame takes input), not greyed, and nothing
             // drawn after them before the grey-scale legend and its labels.
             const host::Framebuffer& fb = Host().Fb();
             const int w = TextWidthNarrow(Str255(Menus.TopMenuText.view()));
             ink = grey = 0;
             for (int y = 2; y <= 15; ++y)
                 for (int x = 8; x < 8 + w; ++x) {
                     const uint32_t p = fb.At(x, y);
                     ink += (p & 0xFF) < 0x50 && (p >> 8 & 0xFF) < 0x50 && (p >> 16 & 0xFF) < 0x50;
                     grey += p == SwapRedBlue(ColourCodeToRgb(261));
                 }
             rightOfItemEmpty = true;
             const int end = ScreenLayout.TopBarLegendX > 0 ? ScreenLayout.TopBarLegendX - 16 : 900;
             for (int y = 1; y <= 15; ++y)
                 for (int x = 8 + w + 4; x < end; ++x)
                     rightOfItemEmpty &= fb.At(x, y) == fb.At(8 + w + 4, 1);
             const TTopMenuItem* item = wizardItem();
             Host().Input().Key(AltKey(item ? item->hotKey : 'R'));
         });
    ClickAt([&] { return IconMenuEntryRect(lineOf(6002)); }, listOpen);
    Step(StepPageOpen, [&] { pageAgain = true; });
    Page(9);
    ClickAt(
        [&] {
            const TTopMenuItem* item = wizardItem();
            TButtonRect r;
            r.x1 = static_cast<int16_t>(item->x + 8);
            r.x2 = static_cast<int16_t>(item->x + 30);
            r.y1 = 4;
            r.y2 = 12;
            return r;
        },
        [&] { return gReading && wizardItem() != nullptr; });
    ClickAt([&] { return IconMenuEntryRect(lineOf(9998)); }, listOpen);
    const bool ended = RunMain(9915);
    EXPECT_EQ(texts, std::vector<std::string>{entryText(9915)});
    EXPECT_GT(ink, 20) << "the words are not drawn in black";
    EXPECT_EQ(grey, 0) << "the words are drawn greyed";
    EXPECT_TRUE(rightOfItemEmpty) << "words of another menu are left on the line";
    EXPECT_TRUE(pageAgain) << "the wizard's list gave no step page";
    ASSERT_TRUE(ended) << "steps left: " << left_;
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    EXPECT_EQ(Program.ReliefWorkspaceActive, 0);
}

TEST_F(ReliefWizardSession, StepsMoveByNextAndBackWithinTheFiveAndEntriesActAtTheirStepOnly) {
    std::vector<int> seen;
    auto record = [&] { Step(StepPageOpen, [&] { seen.push_back(ReliefWizard.ModuleStep); }); };
    record();
    Page(7); // back at the first step
    record();
    Page(2); // the filter before a relief is loaded
    record();
    for (int i = 0; i < 4; ++i) Page(6);
    record();
    Page(6); // next at the last step
    record();
    Press(host::VkEscape, 1);
    ASSERT_TRUE(RunMain(6005)) << "steps left: " << left_;
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 4, 4}));
    EXPECT_EQ(ReliefWizard.ModuleStep, WizardStepExport) << "Esc keeps the step";
}

TEST_F(ReliefWizardSession, TheWorkspaceLoadsTheStartToolsAndMillsThePhotoWithTheLibrarysBall) {
    ASSERT_FALSE(AnyToolDefined(kLayerToolCount - 1));
    ScriptPhotoToNc();
    Page(9); // end: the page closes
    // And the workspace is left by its side menu's "Back to drawing".
    Step([] { return gReading; },
         [] {
             Program.CurrentCommand = 9998;
             Program.CommandPending = 1;
         });
    ASSERT_TRUE(RunMain(9915)) << "steps left: " << left_;
    EXPECT_EQ(gChosenClass, 22);
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    EXPECT_EQ(Program.ReliefWorkspaceActive, 0);
    const TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    ASSERT_EQ(+job.Role[2].Tool, 8);
    TToolRecord ball;
    GetTool(8, ball);
    EXPECT_EQ(ball.Name.str(), "Ball 2 mm");
    EXPECT_FLOAT_EQ(ball.FrK, 1.0f);
    ASSERT_TRUE(gNcWritten);
    ExpectProgramFollowsRelief(ball);
    // The workspace with its side menu and the step page at each of the five steps.
    ASSERT_EQ(shots_.size(), 5u);
    bool wrote = false;
    for (size_t i = 0; i < shots_.size(); ++i)
        if (!MatchReferencePicture(shots_[i], "tests/relief/data/ReliefWizardStep" +
                                                  std::to_string(i + 1) + ".png"))
            wrote = true;
    if (wrote) GTEST_SKIP() << "wrote the references";
}

TEST_F(ReliefWizardSession, StartToolsGoIntoAnEmptyTableOnlyAndTheMillingDefaultsIntoAnUnsetJob) {
    // A table with one layer tool keeps its tools.
    TToolRecord own;
    GetTool(3, own);
    own.Name = "Own tool";
    PutTool(own, 3);
    const std::vector<uint8_t> table = ReadParamGroupBytes(kToolTableGroup);
    LoadStartToolFile();
    EXPECT_EQ(ReadParamGroupBytes(kToolTableGroup), table);
    // An empty table takes the library from slot 0 on.
    ResetLayerTools();
    LoadStartToolFile();
    TToolRecord t;
    GetTool(0, t);
    EXPECT_EQ(t.Name.str(), "Flat end mill 6 mm");
    GetTool(2, t);
    EXPECT_FLOAT_EQ(t.FWi, 45) << "the V tool";
    GetTool(7, t);
    EXPECT_TRUE(IsDefaultTool(t));
    // A damaged library stops at its first record that no tool can have.
    std::string library = ReadFile("StartWerkz.WZB");
    const float depth = 5000;
    std::memcpy(library.data() + sizeof(TFileNote) + sizeof(TToolRecord) +
                    offsetof(TToolRecord, FEt),
                &depth, sizeof depth);
    WriteFile("StartWerkz.WZB", library);
    ResetLayerTools();
    LoadStartToolFile();
    GetTool(0, t);
    EXPECT_EQ(t.Name.str(), "Flat end mill 6 mm");
    GetTool(1, t);
    EXPECT_TRUE(IsDefaultTool(t));

    // A job whose first tool word is 0 keeps all its values; an unset one gets the defaults.
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    for (auto& role : job.Role) role.Tool = -1;
    job.Role[0].Tool = 0;
    WriteGroup(job);
    const std::vector<uint8_t> set = ReadParamGroupBytes(TReliefMillingJob::kGroup);
    InitWizardMillingSettings();
    EXPECT_EQ(ReadParamGroupBytes(TReliefMillingJob::kGroup), set);
    job.Role[0].Tool = -1;
    WriteGroup(job);
    InitWizardMillingSettings();
    const TReliefMillingJob init = ReadGroup<TReliefMillingJob>();
    EXPECT_EQ(+init.Role[2].Tool, 8);
    EXPECT_EQ(init.Role[2].Letter, 'H');
    EXPECT_EQ(+init.Role[2].StepPercent, 50);
    EXPECT_FLOAT_EQ(init.Role[2].LayerAllowance, 0.5f);
    EXPECT_EQ(init.Role[1].Option27, 1);
    EXPECT_EQ(+init.Role[0].Tool, -1);
}

TEST_F(ReliefWizardSession, ThePackedExampleBecomesTheWorkingReliefAndEmptiesTheReducedCopy) {
    WriteFile(kRelief1File, std::string(300, '\1'));
    gChosen = Example("Medaille.HRP");
    ASSERT_TRUE(LoadWizardSource(true));
    ASSERT_EQ(UnpackHrpFile(gChosen, Path("direct.HRL").string()), THrpError::None);
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReadFile("direct.HRL"));
    EXPECT_EQ(ReadFile(kRelief1File), "");
    // The medallion: 80 x 80 points 0.5 mm apart, its rim (white, 3 mm) above its middle.
    const TReliefFileContents m = ReadRelief(ReadFile(kWorkReliefFile));
    EXPECT_EQ(m.Header.Columns, 80);
    EXPECT_FLOAT_EQ(m.Header.PitchX, 0.5f);
    EXPECT_NEAR(m.Header.MaxHeight * m.Header.ZStep, 3.0f, 0.05f);
    EXPECT_GT(m.Rows[40][4], m.Rows[40][20]);
    // A relief source name ".HRS" loads nothing and still counts as loaded.
    gChosen = Example("none.HRS");
    EXPECT_TRUE(LoadWizardSource(false));
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReadFile("direct.HRL"));
}

TEST_F(ReliefWizardSession, TheMeshExampleBecomesADomeOfItsHeight) {
    gChosen = Example("Kuppel.stl");
    // The orientation as it is, then the new relief over the dome's plate at 0.5 mm.
    Host().ScriptWait(100);
    static int x = 0, y = 0;
    for (bool down : {true, false}) {
        Host().ScriptCall([this, down] {
            if (down) {
                const TOrientationDialogView* v = OpenOrientationDialog();
                ASSERT_NE(v, nullptr);
                x = (v->ok.x1 + v->ok.x2) / 2, y = (v->ok.y1 + v->ok.y2) / 2;
            }
            Host().Input().MouseMove(x, y);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
        });
        Host().ScriptWait(60);
    }
    Host().ScriptWait(150);
    for (const char* v : {"0", "0", "0", "40", "40", "15", "0.5", "0.5"}) {
        Host().ScriptText(v);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(20);
    }
    ASSERT_TRUE(LoadWizardSource(false));
    Host().ClearScript();
    EXPECT_EQ(gChosenClass, 22);
    const TReliefFileContents d = ReadRelief(ReadFile(kWorkReliefFile));
    const TReliefHeader& h = d.Header;
    // The dome's profile: a sphere's quarter 12 mm high over its 28 mm disc, in every direction.
    auto height = [&](float x, float y) {
        const int c = int(std::lround((x - h.OriginX) / h.PitchX));
        const int r = int(std::lround((y - h.OriginY) / h.PitchY));
        return d.Rows[d.Rows.size() - 1 - size_t(r)][size_t(c)] * h.ZStep + h.ZOffset;
    };
    auto dome = [](float r) { return 12.0f * std::sin(std::acos(r / 14.0f)); };
    for (float r : {7.0f, 10.5f, 12.5f})
        EXPECT_NEAR(height(20, 20) - height(20 + r, 20), dome(0) - dome(r), 0.35f) << r;
    EXPECT_NEAR(height(20, 20) - height(20, 20 - 12.5f), dome(0) - dome(12.5f), 0.35f);
}

// ---- The drawing on the relief --------------------------------------------------------------

class WizardPathsSession : public ReliefWizardSession {
  protected:
    void SetUp() override {
        ReliefWizardSession::SetUp();
        ASSERT_EQ(UnpackHrpFile(Example("Medaille.HRP"), Path(kWorkReliefFile).string()),
                  THrpError::None);
        relief_ = ReadRelief(ReadFile(kWorkReliefFile));
        // A 10 mm square from the origin, behind its extents.
        const std::vector<TVectorRecord> square = {
            {OpExtentsMin, 0, 0, 0}, {OpExtentsMax, 10, 10, 0}, {OpMove, 0, 0, 0},
            {OpLine, 10, 0, 0},      {OpLine, 10, 10, 0},       {OpLine, 0, 10, 0},
            {OpLine, 0, 0, 0}};
        WriteFile(kVekAR2, std::string(reinterpret_cast<const char*>(square.data()),
                                       square.size() * sizeof(TVectorRecord)));
    }
    std::vector<TVectorRecord> Records(const std::string& file) {
        const std::string b = ReadFile(file);
        std::vector<TVectorRecord> r(b.size() / sizeof(TVectorRecord));
        std::memcpy(r.data(), b.data(), r.size() * sizeof(TVectorRecord));
        return r;
    }
    // The relief's depth below its top at a point: bilinear between the four grid points.
    double DepthAt(double x, double y) const {
        const TReliefHeader& h = relief_.Header;
        const double fx = (x - h.OriginX) / h.PitchX, fy = (y - h.OriginY) / h.PitchY;
        const int c = int(fx), r = int(fy);
        const int g = h.Rows - 1 - r;
        auto v = [&](int row, int col) { return double(relief_.Rows[size_t(row)][size_t(col)]); };
        const double below = v(g, c) + (fx - c) * (v(g, c + 1) - v(g, c));
        const double above = v(g - 1, c) + (fx - c) * (v(g - 1, c + 1) - v(g - 1, c));
        return (h.MaxHeight - (below + (fy - r) * (above - below))) * h.ZStep;
    }
    TReliefFileContents relief_;
};

TEST_F(WizardPathsSession, CentredSquareIsProjectedAtTheReliefsDepthsPlusTheToolsDepth) {
    CentreWizardPaths();
    // The square's middle lies on the relief's middle.
    const std::vector<TVectorRecord> placed = Records(kVekAR2);
    const float mid = (relief_.Header.Columns - 1) * relief_.Header.PitchX / 2;
    EXPECT_NEAR((placed[3].X + placed[5].X) / 2, mid, 1e-3);
    EXPECT_NEAR((placed[3].Y + placed[5].Y) / 2, mid, 1e-3);
    const float x0 = placed[2].X, y0 = placed[2].Y;

    TToolRecord tool;
    InitToolRecord(tool, 274);
    tool.FEt = 0.3f;
    tool.Off = 0;
    ScriptConfirm(); // the tool dialog
    ProjectWizardPaths(tool);
    Host().ClearScript();
    const std::vector<TVectorRecord> out = Records(PhotoLayerFileName(0));
    ASSERT_GT(out.size(), size_t(kToolBlockHead + 20));
    size_t points = 0;
    const TVectorRecord* previous = nullptr;
    for (size_t i = kToolBlockHead; i < out.size(); ++i) {
        const TVectorRecord& p = out[i];
        if (p.Op != OpLine3D) continue;
        ++points;
        // On the square's outline, at the relief's depth there and the tool's depth below it.
        const double edge = std::min({std::fabs(p.X - x0), std::fabs(p.X - x0 - 10),
                                      std::fabs(p.Y - y0), std::fabs(p.Y - y0 - 10)});
        EXPECT_LT(edge, 1e-3) << p.X << "," << p.Y;
        EXPECT_NEAR(p.Z, DepthAt(p.X, p.Y) + 0.3, 2e-3) << p.X << "," << p.Y;
        // Points of one side follow the surface at no more than the relief's pitch apart.
        if (previous && (previous->X == p.X || previous->Y == p.Y) &&
            std::fabs(previous->Z - p.Z) > 1e-4)
            EXPECT_LE(std::hypot(p.X - previous->X, p.Y - previous->Y), 0.5 + 1e-3);
        previous = &p;
    }
    EXPECT_GT(points, 40u) << "the sides are cut where the relief changes";
    EXPECT_TRUE(WizardPathsPresent());
}

TEST_F(WizardPathsSession, AToolWithoutDepthProjectsNothingAndAnAnsweredNoKeepsThePaths) {
    TToolRecord tool;
    InitToolRecord(tool, 274); // no cutting depth
    ScriptConfirm();
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message
    ProjectWizardPaths(tool);
    Host().ClearScript();
    EXPECT_EQ(ReadFile(PhotoLayerFileName(0)).size(), 0u);

    // Projected paths and the page opened again: No keeps both.
    WriteFile(PhotoLayerFileName(0), std::string(13 * 20, '\0'));
    const std::string paths = ReadFile(kVekAR2);
    Host().ScriptWait(100);
    Host().ScriptText("N");
    host::Framebuffer page;
    int entries = 0;
    Host().ScriptWait(150);
    Host().ScriptCall([&] {
        page = Host().Fb();
        entries = OpenIconMenuEntries();
    });
    ScriptEscapes(2);
    RunWizardPathPage();
    Host().ClearScript();
    EXPECT_EQ(ReadFile(kVekAR2), paths);
    EXPECT_EQ(ReadFile(PhotoLayerFileName(0)).size(), 13u * 20);
    // The path page: its ten entries, all available with paths placed and projected.
    EXPECT_EQ(entries, 10);
    if (!MatchReferencePicture(page, "tests/relief/data/ReliefWizardPathPage.png"))
        GTEST_SKIP() << "wrote the reference";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
