// The text and sign commands of the main menu: a new sign from a selected outline (its text line
// fills the outline's box and is typed in the text workspace; the outline is deleted on request),
// and a click on a text line, which opens it in the text workspace.
#include "frame/HMenue.h"
#include "kernel/fonts/HZE_layout.h"
#include "platform/FrameServices.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Paths.h"
#include "tests/text/TextSessionFixture.h"
#include "text/TextServices.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/ViewRedraw.h"

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SignCommands : public TextSessionTest {
  protected:
    void Key(uint8_t vk, uint8_t scan) {
        Host().ScriptKey(test::Key(vk, scan));
        Host().ScriptWait(60);
    }
};

// A 100 x 30 mm outline at (10, 20) on layer 2, selected; the new sign's line fills it.
TEST_F(SignCommands, ANewSignFromASelectionFillsItsBoxAndTheOutlineGoesOnRequest) {
    std::string selectionAfter = "unset";
    int32_t layerRecords = -1;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        UseSidePanel();
        const TVectorRecord outline[5] = {
            {11, 10, 20, 0}, {10, 110, 20, 0}, {10, 110, 50, 0}, {10, 10, 50, 0}, {10, 10, 20, 0}};
        WriteFile(DrawingLayerFileName(2), std::string(reinterpret_cast<const char*>(outline), 65));
        SetActiveLayer(2);
        RefreshAllLayerCounts();
        SelectWholeActiveLayer();
        ScriptMenuCommand(9922, 1383, [&] {
            Host().ScriptWait(200);
            Host().ScriptText("Sign");
            Host().ScriptWait(40);
            Key(host::VkEscape, 1);
            Key(host::VkEscape, 1); // leaves the workspace
            Host().ScriptWait(150);
            Key(host::VkReturn, 28); // yes: the outline goes
            Host().ScriptWait(150);
            Host().ScriptCall([&] {
                selectionAfter = ReadFile(kVekAR1);
                layerRecords = LayerRecordCountOf(2);
                ScriptQuit();
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    const auto lines = StoredLines();
    ASSERT_EQ(lines.size(), 1u);
    const TTextLine& l = lines[0];
    EXPECT_EQ(l.Text.view(), "Sign");
    EXPECT_FLOAT_EQ(+l.X, 10);
    EXPECT_FLOAT_EQ(+l.Y, 20);
    EXPECT_FLOAT_EQ(+l.Height, 30);
    EXPECT_EQ(l.WidthMode, 'B');
    EXPECT_FLOAT_EQ(+l.Length, 100);
    EXPECT_EQ(+l.Alignment, 76);
    EXPECT_EQ(+l.Layer, 2);
    // The line's frame lies in the outline's box: filled to its width, standing on its bottom.
    TTextLine framed = l;
    ComputeTextLineFrame(TextStore.DrawingHeader, framed, framed.Frame, 13, 0, false);
    const TTextFrame& f = framed.Frame;
    EXPECT_NEAR(std::min(+f.P1X, +f.P4X), 10, 0.01);
    EXPECT_NEAR(std::max(+f.P2X, +f.P3X), 110, 0.01);
    EXPECT_NEAR(std::min(+f.P1Y, +f.P2Y), 20, 0.01);
    EXPECT_LE(std::max(+f.P3Y, +f.P4Y), 50.01);
    // The outline is gone: neither selected nor back in its layer.
    EXPECT_TRUE(selectionAfter.empty());
    EXPECT_EQ(layerRecords, 0);
}

// A click on a stored text line opens it in the text workspace: the typing goes on at its end.
TEST_F(SignCommands, AClickOnATextLineOpensItInTheWorkspace) {
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        UseSidePanel();
        TTextHeader h;
        InitTextHeader(h);
        h.LineCount = 2;
        std::string bytes(reinterpret_cast<const char*>(&h), kTextHeaderSize);
        for (int i = 0; i < 2; ++i) {
            TTextLine l;
            SetDefaultTextLine(l);
            l.Text = i == 0 ? "First" : "Second";
            l.X = 50, l.Y = i == 0 ? 70.0f : 30.0f;
            l.Height = 10, l.Alignment = 90, l.Layer = 0;
            ClearTextLineExtra(l.Frame);
            bytes.append(reinterpret_cast<const char*>(&l), kTextLineSize);
        }
        WriteFile(kTextLinesFile, bytes);
        LoadTextHeader();
        RedrawViewKind(2);
        // Into the middle of the second line.
        int16_t x = 0, y = 0;
        WorldToScreen(50, 34, x, y);
        ScriptClick(x, y);
        Host().ScriptWait(200);
        Host().ScriptText("!");
        Host().ScriptWait(40);
        Key(host::VkEscape, 1);
        Key(host::VkEscape, 1);
        Host().ScriptWait(200);
        Host().ScriptCall([&] { ScriptQuit(); });
    });
    ASSERT_EQ(RunVumo(), 0);
    const auto lines = StoredLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text.view(), "First");
    EXPECT_EQ(lines[1].Text.view(), "Second!");
}

// The sign workflow: its text entry opens the text workspace and moves the workflow on to the
// output step; the relief display mode is set while the menu shows and put back afterwards.
TEST_F(SignCommands, TheWorkflowsTextEntryTypesTheSignAndMovesOnToTheOutputStep) {
    uint8_t displayBefore = 0, displayDuring = 0, displayAfter = 0, stepAfter = 0;
    int16_t textState = 0, exportState = 0;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        UseSidePanel();
        SignWorkflow.ModuleStep = 1;
        displayBefore = ReadParamGroupBytes(58)[10];
        ScriptMenuCommand(9922, 1318, [&] {
            Host().ScriptWait(200);
            // Entry 5 of the menu, where it lies once it shows.
            for (bool down : {true, false}) {
                Host().ScriptCall([&, down] {
                    displayDuring = ReadParamGroupBytes(58)[10];
                    const TButtonRect r = IconMenuEntryRect(5);
                    const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2; // the record is packed
                    ASSERT_NE(x2, 0);
                    const int x = (x1 + x2) / 2, y = (y1 + y2) / 2;
                    Host().Input().MouseMove(x, y);
                    Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
                });
                Host().ScriptWait(80);
            }
            Host().ScriptWait(200);
            Host().ScriptText("Plate");
            Host().ScriptWait(40);
            Key(host::VkEscape, 1);
            Key(host::VkEscape, 1); // leaves the workspace: the workflow's menu again
            Host().ScriptWait(200);
            Host().ScriptCall([&] {
                textState = SignWorkflowEntryState(5, SignWorkflow.ModuleStep);
                exportState = SignWorkflowEntryState(7, SignWorkflow.ModuleStep);
            });
            Key(host::VkEscape, 1); // closes the menu
            Host().ScriptWait(200);
            Host().ScriptCall([&] {
                stepAfter = SignWorkflow.ModuleStep;
                displayAfter = ReadParamGroupBytes(58)[10];
                ScriptQuit();
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    const auto lines = StoredLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text.view(), "Plate");
    EXPECT_EQ(stepAfter, 2);     // a cancel keeps the step
    EXPECT_EQ(textState, 115);   // the layout step's entry is grey now
    EXPECT_EQ(exportState, 113); // the output step's entries are black
    EXPECT_EQ(displayDuring, 1);
    EXPECT_EQ(displayAfter, displayBefore);
    EXPECT_NE(displayBefore, 1);
}

// At start the current line is read from the store; with an empty store its place holds the
// default line, which is not counted.
TEST_F(SignCommands, TheCurrentLineIsLoadedOrItsPlaceFilledWithoutCountingIt) {
    StartProgramWithoutLoop();
    std::filesystem::remove(Path(kTextLinesFile));
    LoadCurrentTextLine(1);
    std::string s = ReadFile(kTextLinesFile);
    ASSERT_GE(s.size(), static_cast<size_t>(kTextHeaderSize + kTextLineSize));
    TTextHeader h;
    std::memcpy(static_cast<void*>(&h), s.data(), sizeof h);
    EXPECT_EQ(+h.LineCount, 0);
    TTextLine stored, defaults;
    std::memcpy(static_cast<void*>(&stored), s.data() + kTextHeaderSize, sizeof stored);
    SetDefaultTextLine(defaults);
    EXPECT_EQ(stored.FontName.view(), defaults.FontName.view());
    EXPECT_FLOAT_EQ(+stored.Height, +defaults.Height);
    EXPECT_EQ(+TextStore.CurrentTextObject, 1);

    // A stored line becomes the current one.
    InitTextHeader(h);
    h.LineCount = 2;
    std::string bytes(reinterpret_cast<const char*>(&h), kTextHeaderSize);
    for (const char* text : {"First", "Second"}) {
        TTextLine l = defaults;
        l.Text = text;
        l.Height = 12;
        ClearTextLineExtra(l.Frame);
        bytes.append(reinterpret_cast<const char*>(&l), kTextLineSize);
    }
    WriteFile(kTextLinesFile, bytes);
    LoadCurrentTextLine(2);
    EXPECT_EQ(TextStore.TextFontRecord.Text.view(), "Second");
    EXPECT_FLOAT_EQ(+TextStore.TextFontRecord.Height, 12);
    EXPECT_EQ(ReadFile(kTextLinesFile), bytes); // nothing written
}

// A background picture of more than 1 mm each way is offered as the work area; a smaller one
// asks nothing.
TEST_F(SignCommands, ALargeEnoughBackgroundIsOfferedAsTheWorkArea) {
    StartProgramWithoutLoop();
    TReliefHeader h;
    BuildReliefHeader(h, 51, 101, 0, 10, 1, 1, 0.1f, 5, 7, 0, "");
    WriteFile(kBackgroundPictureFile, std::string(reinterpret_cast<const char*>(&h), sizeof h));
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 100, 100}};
    Host().ScriptWait(40);
    Host().ScriptKey(test::Key(host::VkReturn, 28)); // yes
    OfferBackgroundAsWorkArea();
    EXPECT_FLOAT_EQ(+View.WorkArea.lowerLeft.X, 5);
    EXPECT_FLOAT_EQ(+View.WorkArea.lowerLeft.Y, 7);
    EXPECT_FLOAT_EQ(+View.WorkArea.upperRight.X, 105);
    EXPECT_FLOAT_EQ(+View.WorkArea.upperRight.Y, 57);

    BuildReliefHeader(h, 3, 300, 0, 10, 0.5f, 0.4f, 0.1f, 0, 0, 0, "");
    WriteFile(kBackgroundPictureFile, std::string(reinterpret_cast<const char*>(&h), sizeof h));
    OfferBackgroundAsWorkArea(); // 0.8 mm high: no question (the script has no answer)
    EXPECT_FLOAT_EQ(+View.WorkArea.upperRight.X, 105);
}

// A background picture loaded in the output step: shown in place of the relief, its display
// stored, its size taken as the work area on request, and the workflow back at the layout step.
TEST_F(SignCommands, ABackgroundLoadedLateTakesTheWorkflowBackToTheLayout) {
    StartProgramWithoutLoop();
    const auto saved = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
        out = Str255(
            (std::filesystem::path(::vumo::test::SourceDir()) / "fuzz/seeds/pictures/grey.jpg")
                .string());
    };
    Params.ViewOptionFlags = 0x42; // the working relief shown, the frame drawn
    SignWorkflow.ModuleStep = 2;
    uint16_t done = 1;
    Host().ScriptWait(100);
    Host().ScriptKey(test::Key(host::VkF1, 59)); // the display dialog confirmed
    Host().ScriptWait(100);
    Host().ScriptKey(test::Key(host::VkReturn, 28)); // yes: the picture's size is the work area
    LoadSignBackground(done);
    FrameServices.ChooseFile = saved;
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(done, 3); // the workflow falls back to the layout step
    EXPECT_EQ(SignWorkflow.ModuleStep, 0);
    EXPECT_EQ(+Params.ViewOptionFlags, 0x48);
    EXPECT_EQ(+ReadGroup<TScreenSettings>().BackPictureMode, +Params.BackPictureMode);
    const std::string picture = ReadFile(kBackgroundPictureFile);
    ASSERT_GT(picture.size(), sizeof(TReliefHeader));
    TReliefHeader h;
    std::memcpy(static_cast<void*>(&h), picture.data(), sizeof h);
    EXPECT_FLOAT_EQ(+View.WorkArea.lowerLeft.X, +h.OriginX);
    EXPECT_NEAR(+View.WorkArea.upperRight.X, h.OriginX + (h.Columns - 1) * h.PitchX, 1e-3);
    EXPECT_NEAR(+View.WorkArea.upperRight.Y, h.OriginY + (h.Rows - 1) * h.PitchY, 1e-3);
}

// Limits and tool set in any order take the workflow to the layout step; help and end keep
// their own colour.
TEST(SignWorkflow, TheEntriesOfTheCurrentStepStandOut) {
    const int expected[3][9] = {{113, 113, 113, 115, 115, 115, 115, 114, 114},
                                {115, 115, 115, 113, 113, 115, 115, 114, 114},
                                {115, 115, 115, 115, 115, 113, 113, 114, 114}};
    for (uint8_t step = 0; step < 3; ++step)
        for (int entry = 1; entry <= 9; ++entry)
            EXPECT_EQ(SignWorkflowEntryState(entry, step), expected[step][entry - 1])
                << "step " << int{step} << " entry " << entry;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
