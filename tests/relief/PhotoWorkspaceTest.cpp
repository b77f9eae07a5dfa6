// The photo workspace: its one table; the workspace opened by 1754 and 9923 with every command of
// its table chosen in its loop; both wizards' steps; the direct outputs from a picture to an NC
// program through the zero-point dialog; the automatic job from the stored settings. The photo
// engines are stood in for by ones that write a known path into path layer file 0.
#include "tests/relief/PhotoSessionFixture.h"
#include "tests/relief/ReliefPathFiles.h"
#include "tests/support/PathRecords.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "tests/support/SteppedSession.h"

#include "frame/pVumo.h"
#include "ncout/NcOutput.h"
#include "platform/FrameServices.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/MenuData.h"
#include "platform/SharedDialogs.h"
#include "platform/host/HostFiles.h"
#include "relief/core/PictureRelief.h"
#include "relief/workspace/FrNullpunkt.h"
#include "relief/workspace/PhotoWorkspace.h"
#include "relief/workspace/ReliefSizeBox.h"
#include "state/NcSettings.h"
#include "state/PhotoSettings.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ToolStrokes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// The commands of the workspace as its description lists them.
const std::vector<uint16_t> kPhotoCommands = {944,  945,  1092, 1101, 1102, 1104, 1105, 1106, 1107,
                                              1111, 1114, 1702, 1703, 1704, 1705, 1738, 1740, 1741,
                                              1750, 1753, 1754, 1755, 1762, 1763, 1764, 1765, 1790,
                                              1793, 1798, 3095, 3096, 3123, 7901, 7940, 9926, 9927};

TEST(PhotoWorkspaceTable, HoldsEveryCommandOfTheWorkspaceOnceAndEveryEntryOfItsMenu) {
    std::map<uint16_t, int> rows;
    int row = 0;
    for (const auto& r : PhotoWorkspaceRows()) {
        ++row;
        for (uint32_t c = r.first; c <= r.last; ++c) {
            EXPECT_TRUE(rows.emplace(uint16_t(c), row).second) << c << " twice";
        }
    }
    std::set<uint16_t> listed(kPhotoCommands.begin(), kPhotoCommands.end());
    for (const auto& [c, r] : rows) EXPECT_TRUE(listed.count(c)) << c << " is no photo command";
    for (uint16_t c : kPhotoCommands) EXPECT_TRUE(rows.count(c)) << c << " has no row";
}

// A known engraving: a tool block and two squares of 20 mm from (10, 20), in path layer file 0.
TRecords KnownPaths() {
    TRecords r = ToolBlock(1, 0.2f, 5.0f, 1.0f, 1.0f, 20000.0f, "V30");
    for (float y : {20.0f, 40.0f}) {
        const TRecords s = Square(10, y, 20);
        r.insert(r.end(), s.begin(), s.end());
    }
    return r;
}

struct TEngineCalls {
    std::vector<std::string> calls;
    bool succeed = true;
};
TEngineCalls Engines;

bool WriteKnown(const char* name) {
    Engines.calls.push_back(name);
    if (!Engines.succeed) return false;
    const TRecords r = KnownPaths();
    std::string bytes = RecordBytes(r);
    FILE* f = std::fopen(host::RealPath(WLayerFileName(0).view()).c_str(), "wb");
    if (!f) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
}

const TPhotoEngines kFakeEngines{
    [](int mode) { return WriteKnown(mode == 0 ? "raster" : "dither"); },
    [] { return WriteKnown("dither picture"); },
    [] { WriteKnown("stone blast"); },
    [](float& depth) {
        depth = 25.0f;
        return WriteKnown("line cut");
    },
    [](float& depth, int variant) {
        depth = 22.0f;
        return WriteKnown(("pattern " + std::to_string(variant)).c_str());
    },
    [] { return WriteKnown("photo layers"); },
    [](const TPhotoRasterParams&) { return WriteKnown("raster settings"); }};

// A grey ramp from left to right, 40 x 30 pixels.
std::string RampBmp() {
    return GreyBmp(40, 30, [](int c, int) { return 6 * c; });
}

class PhotoSession : public PhotoSessionFixture {
  protected:
    void SetUp() override {
        PhotoSessionFixture::SetUp();
        keptEngines_ = PhotoEngines;
        PhotoEngines = kFakeEngines;
        Engines = TEngineCalls{};
        WriteFile("ramp.bmp", RampBmp());
    }
    void TearDown() override {
        PhotoEngines = keptEngines_;
        PhotoSessionFixture::TearDown();
    }
    // Whatever the command asks is answered with Esc (and a right click) until the loop reads.
    void EscUntilReading() {
        for (int i = 0; i < 8; ++i)
            Step([] { return true; },
                 [this] {
                     if (reading_) return;
                     Host().Input().Key(Key(host::VkEscape, 1));
                 });
    }
    TPhotoEngines keptEngines_{};
};

TEST_F(PhotoSession, BothMainCommandsOpenTheWorkspaceAndEveryCommandOfItsTableRuns) {
    for (uint16_t open : {1754, 9923}) {
        SCOPED_TRACE(open);
        // Path layer files of an earlier run are gone when the workspace opens.
        WriteFile(WLayerFileNameBare(3).str(), RecordBytes(KnownPaths()));
        int16_t workspace = -1, menu = -1;
        bool layersGone = false;
        Step([] { return reading_; },
             [&] {
                 workspace = static_cast<int16_t>(Program.Workspace);
                 menu = Program.MenuMode;
                 layersGone = !fs::exists(Path(WLayerFileNameBare(3).str()));
             });
        const size_t before = NotAvailableCount();
        for (uint16_t c : kPhotoCommands) {
            if (c == 1753 || c == 1754) continue; // the wizards have their own test
            Choose(c);
            EscUntilReading();
        }
        Choose(9998);
        EXPECT_TRUE(RunMain(open));
        EXPECT_EQ(workspace, WorkspacePhoto);
        EXPECT_EQ(menu, 23);
        EXPECT_TRUE(layersGone);
        // No command of the table reached the "Not available" box.
        EXPECT_EQ(NotAvailableCount(), before);
        // Each engine command ran its engine once.
        for (const char* e :
             {"raster", "dither", "dither picture", "line cut", "pattern 0", "photo layers"})
            EXPECT_EQ(std::count(Engines.calls.begin(), Engines.calls.end(), e), 1) << e;
        EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
        Engines.calls.clear();
    }
}

TEST_F(PhotoSession, TheWorkspaceShowsItsMenuAndThePictureAsRelief) {
    host::Framebuffer shown;
    Choose(1755); // the ramp picture as the working relief
    Key1(host::VkF1, 59);
    Step([] { return reading_; }, [&] { shown = Host().Fb(); });
    Choose(9998);
    ASSERT_TRUE(RunMain(9923));
    // The side panel lists the workspace's entries: its title row is the side panel's first.
    EXPECT_TRUE(MatchReferencePicture(shown, "tests/relief/data/PhotoWorkspace.png") ||
                std::getenv("VUMO_WRITE_REFERENCE"));
}

TEST_F(PhotoSession, AFailingEngineLeavesNoResultAndTheOutputRefusesWithoutPaths) {
    Engines.succeed = false; // as a raster cut cancelled by Esc
    std::filesystem::remove(Path(WLayerFileNameBare(0).str()));
    int16_t kind = -1;
    std::string box;
    Choose(1763);
    EscUntilReading();
    Step([] { return reading_; }, [&] { kind = PhotoWorkspace.PhotoResultKind; });
    Choose(9926);
    Step([] { return !Messages.LastBoxText.empty(); },
         [&] {
             box = Messages.LastBoxText;
             Host().Input().Key(Key(host::VkReturn, 28));
         });
    Choose(9998);
    ASSERT_TRUE(RunMain(9923));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(box, GetText(42, -39).str());
}

// Picture to relief and the scaling menu of the workspace, as a user goes: each popup is drawn
// in the middle of the screen, the values typed show in it, and they are taken.
TEST_F(PhotoSession, ThePictureSizeAndScalePopupsShowWhatIsTypedAndTakeIt) {
    struct Watch {
        host::Framebuffer untyped, typed;
        int halfWidth, halfHeight;
    };
    std::vector<std::shared_ptr<Watch>> watches;
    std::vector<TReliefHeader> headers;
    // A value typed into the popup that waits by then, the screen taken before and after it,
    // then Enter and F1.
    const auto typeWatched = [&](const char* value, int halfWidth, int halfHeight) {
        auto w = std::make_shared<Watch>();
        w->halfWidth = halfWidth, w->halfHeight = halfHeight;
        watches.push_back(w);
        for (int i = 0; i < 5; ++i) Step([] { return true; }, [] {});
        Step([] { return true; }, [this, w] { w->untyped = Host().Fb(); });
        Step([] { return true; }, [this, value] { Host().Input().Text(value); });
        for (int i = 0; i < 2; ++i) Step([] { return true; }, [] {});
        Step([] { return true; }, [this, w] { w->typed = Host().Fb(); });
        Key1(host::VkReturn, 28);
        Key1(host::VkF1, 59);
    };
    const auto keepHeader = [&] {
        Step([] { return reading_; },
             [&] {
                 TReliefHeader h{};
                 EXPECT_TRUE(ReadReliefFileHeader(Path(kWorkReliefFile).string(), h));
                 headers.push_back(h);
             });
    };
    // The ramp (40 x 30 pixels of 0.5 mm) sized to 39 mm wide: 1 mm a point both ways.
    Choose(1755);
    typeWatched("39", 140, 56);
    keepHeader();
    // Scaled to 50 %.
    Choose(1740);
    MenuEntry(1);
    typeWatched("50", 140, 56);
    keepHeader();
    // Reduced to 50 %: 20 x 15 points of 1 mm.
    Choose(1740);
    MenuEntry(3);
    typeWatched("50", 192, 64);
    keepHeader();
    // Reduced to a pitch of 2 mm: 10 points wide.
    Choose(1740);
    MenuEntry(4);
    typeWatched("2", 192, 64);
    keepHeader();
    Choose(9998);
    ASSERT_TRUE(RunMain(9923)) << left_ << " steps left";
    for (const auto& w : watches) {
        SCOPED_TRACE(&w - &watches[0]);
        ExpectChangedAroundCentre(w->untyped, w->typed, w->halfWidth, w->halfHeight);
    }
    ASSERT_EQ(headers.size(), 4u);
    EXPECT_FLOAT_EQ(headers[0].PitchX, 1.0f);
    EXPECT_FLOAT_EQ(headers[0].PitchY, 1.0f);
    EXPECT_EQ(headers[0].Columns, 40);
    EXPECT_FLOAT_EQ(headers[1].PitchX, 0.5f);
    EXPECT_FLOAT_EQ(headers[1].PitchY, 0.5f);
    EXPECT_EQ(headers[2].Columns, 20);
    EXPECT_EQ(headers[2].Rows, 15);
    EXPECT_FLOAT_EQ(headers[2].PitchX, 1.0f);
    EXPECT_EQ(headers[3].Columns, 10);
    EXPECT_NEAR(headers[3].PitchX, 2.0f, 1e-5);
}

// The path view of a raster result draws its plunges as dots while it is shown, with the tool
// width mode of the correction settings off; both are put back when the view ends.
TEST_F(PhotoSession, ThePathViewOfARasterResultDrawsDotsOnlyWhileItIsShown) {
    std::vector<uint8_t> g7 = ReadParamGroupBytes(7);
    g7[52] = 3;
    WriteParamGroup(7, g7.data(), static_cast<uint16_t>(g7.size()));
    bool dotted = false;
    uint8_t widthMode = 0xFF;
    Choose(1763);
    EscUntilReading();
    Choose(1104);
    Step([] { return StrokeDisplay.PathViewStyleFlag == 1; },
         [&] {
             dotted = true;
             widthMode = ReadParamGroupBytes(7)[52];
             Host().Input().Key(Key(host::VkEscape, 1));
         });
    EscUntilReading();
    Choose(9998);
    ASSERT_TRUE(RunMain(9923));
    EXPECT_TRUE(dotted);
    EXPECT_EQ(widthMode, 0);
    EXPECT_EQ(StrokeDisplay.PathViewStyleFlag, 0);
    EXPECT_EQ(ReadParamGroupBytes(7)[52], 3);
}

// The wizard's menu: entry n clicked, then what happened seen.
class PhotoWizard : public PhotoSession {
  protected:
    void Entry(int n) {
        ClickAt([n] { return IconMenuEntryRect(n); });
        Step([] { return true; }, [] {});
    }
    int Run(bool crossHatch) {
        StartSteps();
        Program.Workspace = WorkspacePhoto;
        int result = -1;
        try {
            result = crossHatch ? RunCrossHatchWizard() : RunPhotoWizard();
        } catch (const host::ScriptExhausted&) {
            ADD_FAILURE() << "the wizard waited for more";
        }
        Host().ClearScript();
        EXPECT_TRUE(steps_.empty());
        steps_.clear();
        return result;
    }
    size_t Signals() { return Host().beeps.size() + Host().sounds.size(); }
};

TEST_F(PhotoWizard, NextAtTheLastStepAndBackAtTheFirstBeepAndKeepTheStep) {
    struct Case {
        uint8_t step;
        int entry;
        uint8_t after;
        bool beep;
    } cases[] = {{4, 6, 4, true}, {2, 6, 3, false}, {0, 7, 0, true}, {3, 7, 2, false}};
    for (bool cross : {false, true}) {
        for (const Case& c : cases) {
            PhotoWorkspace.ModuleStep = c.step;
            const size_t before = Signals();
            Entry(c.entry);
            Step([] { return OpenIconMenuEntries() > 0; },
                 [this] { Host().Input().Key(Key(host::VkEscape, 1)); });
            EXPECT_EQ(Run(cross), 0);
            EXPECT_EQ(PhotoWorkspace.ModuleStep, c.after) << int(c.step) << " " << c.entry;
            EXPECT_EQ(Signals() > before, c.beep) << int(c.step) << " " << c.entry;
        }
    }
}

TEST_F(PhotoWizard, ExportWithoutPathsStepsBackAndTheFourthStepMakesTheResult) {
    std::filesystem::remove(Path(kWorkReliefFile));
    // A working relief from the picture, through the first step.
    PhotoWorkspace.ModuleStep = 0;
    Entry(1);
    // The size dialog of the picture import is confirmed.
    Key1(host::VkF1, 59);
    Step([] { return OpenIconMenuEntries() > 0; },
         [this] { Host().Input().Key(Key(host::VkEscape, 1)); });
    Run(true);
    ASSERT_TRUE(WorkReliefExists());
    EXPECT_EQ(PhotoWorkspace.ModuleStep, 1);

    // The export without paths steps back to step 3.
    for (int n = 0; n < 16; ++n) std::filesystem::remove(Path(WLayerFileNameBare(n).str()));
    PhotoWorkspace.ModuleStep = 4;
    Entry(5);
    Step([] { return OpenIconMenuEntries() > 0; },
         [this] { Host().Input().Key(Key(host::VkEscape, 1)); });
    Run(true);
    EXPECT_EQ(PhotoWorkspace.ModuleStep, 3);

    // The fourth step of the cross hatch wizard runs the relief pattern (variant 0); the paths it
    // made take the wizard on to step 4 and give result 3.
    Entry(4);
    Step([] { return OpenIconMenuEntries() > 0; },
         [this] { Host().Input().Key(Key(host::VkEscape, 1)); });
    EXPECT_EQ(Run(true), 3);
    EXPECT_EQ(PhotoWorkspace.ModuleStep, 4);
    EXPECT_EQ(Engines.calls, (std::vector<std::string>{"pattern 0"}));
    // The photo wizard's fourth step offers the methods; the raster cut gives result 1.
    PhotoWorkspace.ModuleStep = 3;
    Entry(4);
    Entry(2); // the method menu: raster cut
    Step([] { return OpenIconMenuEntries() > 0; },
         [this] { Host().Input().Key(Key(host::VkEscape, 1)); });
    EXPECT_EQ(Run(false), 1);
    EXPECT_EQ(Engines.calls.back(), "raster");
}

// The direct outputs: picture in, the pattern engine, the zero point at the lower left, yes to
// the question, and the program written for the command's controller.
TEST_F(PhotoSession, DirectOutputsWriteTheProgramOfTheirControllerFromTheZeroPoint) {
    struct Case {
        uint16_t command;
        int32_t controller;
        int variant;
    } cases[] = {{1791, 107, 1}, {1795, 107, 2}, {1794, 111, 1}, {1796, 117, 1}, {1797, 117, 2}};
    std::map<int32_t, std::string> programs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        chosenFiles_.clear();
        Engines.calls.clear();
        for (const char* ext : {".NC", ".DIN", ".TAP", ".CNC", ".NCP", ".ISO", ""})
            std::filesystem::remove(Path(std::string("OUT") + ext));
        Key1(host::VkF1, 59); // the picture's size
        Step([] { return ZeroPointDialog.Open; }, [] {});
        ClickAt([] { return ZeroPointButtonRect(7); });  // "ul"
        ClickAt([] { return ZeroPointButtonRect(12); }); // OK
        Step([] { return !ZeroPointDialog.Open && !Messages.LastBoxText.empty(); },
             [this] { Host().Input().Key(Key(host::VkReturn, 28)); });
        EXPECT_TRUE(RunMain(c.command)) << left_ << " steps left; " << Messages.LastBoxText;
        EXPECT_EQ(Engines.calls,
                  (std::vector<std::string>{"pattern " + std::to_string(c.variant)}));
        // The workspace is left as it was found, its merged file emptied.
        EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
        EXPECT_TRUE(ReadFile(kVekAR1).empty());
        ASSERT_EQ(chosenFiles_.size(), 1u);
        // The file went out with its lower left corner at the zero point.
        const TExtentsPairH2R e = ExtentsOf(chosenFiles_[0]);
        EXPECT_NEAR(e.Min.X, 0, 1e-4);
        EXPECT_NEAR(e.Min.Y, 0, 1e-4);
        EXPECT_NEAR(e.Max.X, 20, 1e-4);
        EXPECT_NEAR(e.Max.Y, 40, 1e-4);
        // The program is the one the controller writes for the same paths.
        std::string written;
        for (const auto& entry : fs::directory_iterator(fs::current_path()))
            if (entry.path().filename().string().rfind("OUT", 0) == 0)
                written = ReadFile(entry.path().filename().string());
        ASSERT_FALSE(written.empty());
        WriteFile(kVekAR1, chosenFiles_[0]);
        for (const auto& entry : fs::directory_iterator(fs::current_path()))
            if (entry.path().filename().string().rfind("OUT", 0) == 0) fs::remove(entry.path());
        ASSERT_TRUE(OutputNcForMachine(kVekAR1, c.controller));
        std::string reference;
        for (const auto& entry : fs::directory_iterator(fs::current_path()))
            if (entry.path().filename().string().rfind("OUT", 0) == 0)
                reference = ReadFile(entry.path().filename().string());
        EXPECT_EQ(written, reference);
        programs[c.controller] = written;
    }
    // The three controllers write three dialects.
    EXPECT_NE(programs[107], programs[111]);
    EXPECT_NE(programs[107], programs[117]);
    EXPECT_NE(programs[111], programs[117]);
}

TEST_F(PhotoSession, TheStoneBlastRunsItsEngineAndLeavesTheDisplayAsItWas) {
    auto relief = ReadGroup<TReliefSettings>();
    relief.DisplayMode = 3;
    WriteGroup(relief);
    const int16_t scheme = ReadGroup<TScreenSettings>().DisplayScheme;
    EXPECT_TRUE(RunMain(1792));
    EXPECT_EQ(Engines.calls, (std::vector<std::string>{"stone blast"}));
    EXPECT_EQ(ReadGroup<TReliefSettings>().DisplayMode, 3);
    EXPECT_EQ(ReadGroup<TScreenSettings>().DisplayScheme, scheme);
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
}

// The automatic job from stored settings, unattended: the picture read, sized, the raster run
// and the program written through the stored controller and file name.
class PhotoAutoJob : public PhotoSession {
  protected:
    void Store(const char* picture, float width, float height) {
        auto g = ReadGroup<TPhotoRasterParams>();
        g.AutoPictureFile = Str255(picture);
        g.AutoWidth = width;
        g.AutoHeight = height;
        g.AutoInvert = 'N';
        g.AutoFilter = 'N';
        WriteGroup(g);
        TNcOutputSettings nc = ReadGroup<TNcOutputSettings>();
        nc.ControllerIndex = 107;
        nc.OutputFileName = Program.WorkFolder + "AUTO.NC";
        WriteGroup(nc);
    }
};

TEST_F(PhotoAutoJob, WritesTheNcProgramFromTheStoredSettingsWithoutAsking) {
    Store((Program.WorkFolder + "ramp.bmp").str().c_str(), 39.0f, 29.0f);
    EXPECT_EQ(PhotoAutoJobSteps(ReadGroup<TPhotoRasterParams>()), TPhotoAutoError::None);
    EXPECT_TRUE(Host().ScriptDone());
    ASSERT_TRUE(fs::exists(Path("AUTO.NC")));
    EXPECT_FALSE(ReadFile("AUTO.NC").empty());
    EXPECT_EQ(Engines.calls, (std::vector<std::string>{"raster settings"}));
    // The relief has the stored size: 40 x 30 points over 39 x 29 mm.
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeaderRecord(h));
    EXPECT_FLOAT_EQ(h.PitchX * (h.Columns - 1), 39.0f);
    EXPECT_FLOAT_EQ(h.PitchY * (h.Rows - 1), 29.0f);
}

TEST_F(PhotoAutoJob, AFailingJobNamesItsErrorAndLeavesTheReliefHeaderAsItWas) {
    // A picture of one row: too small; the working relief of before is untouched.
    struct Case {
        std::string picture;
        TPhotoAutoError error;
    } cases[] = {{"", TPhotoAutoError::NoPicture},
                 {"photo.jpg", TPhotoAutoError::PictureType},
                 {"flat.bmp", TPhotoAutoError::TooSmall}};
    std::string flat = RampBmp();
    // One grey level everywhere: no height steps.
    for (size_t i = 1078; i < flat.size(); ++i) flat[i] = char(100);
    WriteFile("flat.bmp", flat);
    for (const Case& c : cases) {
        const std::string path =
            c.picture.empty() ? std::string() : (Program.WorkFolder + c.picture.c_str()).str();
        Store(path.c_str(), 10.0f, 10.0f);
        EXPECT_EQ(PhotoAutoJobSteps(ReadGroup<TPhotoRasterParams>()), c.error) << c.picture;
        EXPECT_FALSE(fs::exists(Path("AUTO.NC"))) << c.picture;
        if (c.error == TPhotoAutoError::TooSmall) {
            // The picture's own header: its pitches were not rewritten.
            TReliefHeader h{};
            ASSERT_TRUE(ReadWorkReliefHeaderRecord(h));
            EXPECT_NE(h.PitchX * (h.Columns - 1), 10.0f);
        }
    }
    EXPECT_TRUE(Engines.calls.empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
