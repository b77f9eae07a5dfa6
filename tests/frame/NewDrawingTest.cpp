// New drawing and saving changes: which kinds of working data count as present, the clear
// masks of the three modes, the save / discard / cancel choice and the text-clearing command.
#include "frame/NewDrawing.h"
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"
#include "text/TextServices.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Runs the program's commands without its main loop. A case first writes work files, then queues
// the keys and clicks for the coming questions, and last calls the command, which uses up that
// input while its dialogs run. Input queued after the call would come too late.
class NewDrawing : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
    }
    // Gives n drawing records of 13 bytes, so the sizes 13 and 26 checked below mean one and two
    // records.
    static std::string Records(int n) { return std::string(13 * static_cast<size_t>(n), '\x0B'); }
    // The file is a header with the line count followed by that many zeroed lines. A count of 0
    // leaves a header alone, which must not count as text.
    void TextLines(int16_t count) {
        TTextHeader h;
        h.LineCount = count;
        std::string bytes(sizeof h, '\0');
        std::memcpy(bytes.data(), &h, sizeof h);
        WriteFile(kTextLinesFile,
                  bytes + std::string(static_cast<size_t>(count) * sizeof(TTextLine), '\0'));
    }
    // The size includes the 64-byte header: 64 bytes mean no relief, 65 the smallest one that
    // counts as present.
    void Relief(size_t bytes) { WriteFile(kWorkReliefFile, std::string(bytes, '\x01')); }
    // The new drawing opens the layout panel for its work area: Esc leaves it as it is.
    void LeaveLayoutPanel() {
        Host().ScriptWait(40);
        Host().ScriptKey(Key(host::VkEscape, 1));
    }
    // Changes one float at byte 8 of parameter group 1 and writes the whole group back, so its
    // other settings survive. The clearing later puts -10000 there.
    void PlaceGuide() {
        auto g1 = ReadParamGroupBytes(1);
        PutGroupField<float>(g1, 8, 25.0f);
        WriteParamGroup(1, g1.data(), static_cast<uint16_t>(g1.size()));
    }
    // Flipping a bit makes the record differ from its factory content whatever that holds. A
    // second call with the same n would undo the change.
    void DefineLayerTool(int16_t n) {
        auto table = ReadParamGroupBytes(15);
        table[static_cast<size_t>(n) * sizeof(TToolRecord) + 50] ^= 1;
        WriteParamGroup(15, table.data(), static_cast<uint16_t>(table.size()));
    }
    size_t Size(const std::string& name) { return ReadFile(name).size(); }

    // The three buttons of the save question (two text lines) in the graphic area's middle.
    struct Buttons {
        int save, discard, cancel, y;
    };
    // Repeats the dialog's layout so that clicks hit its buttons. Widths count in 8-pixel cells,
    // rounded up: a widest text of 60 pixels gives 76 with its margin and b = 99 / 8 = 12 cells.
    // If the box then takes its minimum of 3 * 12 + 4 = 40 cells, the centres lie at cx - 104, cx
    // and cx + 104. The description can widen the box and so move the outer buttons, but the
    // discard button stays at cx.
    Buttons ChoiceButtons(const std::string& description) {
        auto width = [](int16_t n, int16_t len) {
            return TextWidthSmall(GetText(n, static_cast<int16_t>(-len)));
        };
        const int widest = std::max({width(100, 5), width(101, 5), width(609, 16)}) + 16;
        const int b = (widest + 16 + 7) / 8;
        int w = (TextWidthSmall(Str255()) + 24 + 7) / 8;
        w = std::max(w, (TextWidthSmall(Str255(description)) + 16 + 7) / 8);
        w = std::max(w, (TextWidthSmall(GetText(40, -39)) + 16 + 7) / 8);
        w = std::max(w, 3 * b + 4);
        const TAreaRecord& a = ScreenLayout.GraphicArea;
        const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
        const int y2 = cy + 126 / 2 - 1;
        return {cx - 4 * w + 8 + 4 * b, cx, cx + 4 * w - 8 - 4 * b, y2 - 20};
    }
    // The release is queued a wait after the press, when the dialog may already have closed;
    // Command plays such leftovers to the end.
    void Click(int x, int y, host::MouseButton b = host::MouseButton::Left) {
        Host().ScriptWait(40);
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(b, true, x, y);
        Host().ScriptWait(40);
        Host().ScriptMouseButton(b, false, x, y);
        Host().ScriptWait(40);
    }
    void Keys(const std::string& text) {
        Host().ScriptWait(40);
        Host().ScriptText(text);
    }
    void Enter() {
        Host().ScriptWait(40);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    // Returns once the whole script is played, so no queued input leaks into the next command of
    // the same case.
    void Command(uint16_t c) {
        Program.CurrentCommand = c;
        DispatchMainCommand();
        // The rest of the script (a button's release) still reaches the program.
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
};

TEST_F(NewDrawing, PresentKindsAreTheClearChoicesItems) {
    // Each case pairs one kind of data with the bit it must raise; the cases expecting 0 are near
    // misses, such as a header without content.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        uint32_t present;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"a layer", [this] { WriteFile(DrawingLayerFileName(7), Records(2)); }, ClearLayers},
        {"text lines", [this] { TextLines(1); }, ClearTextLines},
        {"a header without lines", [this] { TextLines(0); }, 0},
        {"a guide line", [this] { PlaceGuide(); }, ClearGuides},
        {"the frame", [this] { WriteFile(kFrameFile, Records(1)); }, ClearFrame},
        {"multi-tool set-up",
         [] {
             auto g = ReadParamGroupBytes(37);
             g[0] = 1;
             WriteParamGroup(37, g.data(), static_cast<uint16_t>(g.size()));
         },
         ClearMultiTool},
        {"tool paths", [this] { WriteFile(ToolLayerFileName(3), Records(1)); }, ClearToolPaths},
        {"photo layers", [this] { WriteFile(PhotoLayerFileName(0), Records(1)); },
         ClearPhotoLayers},
        {"LDP file", [this] { WriteFile(kLdpFile, "x"); }, ClearLdpFile},
        {"a relief header only", [this] { Relief(64); }, 0},
        {"a relief", [this] { Relief(65); }, ClearRelief},
        {"the scan bitmap", [this] { WriteFile(kScanBitmapFile, "x"); }, ClearScan},
        {"a layer tool", [this] { DefineLayerTool(49); }, ClearLayerTools},
        {"a tool beyond the layers", [this] { DefineLayerTool(50); }, 0},
        {"layers, frame and relief",
         [this] {
             WriteFile(DrawingLayerFileName(0), Records(1));
             WriteFile(kFrameFile, Records(1));
             Relief(200);
         },
         ClearLayers | ClearFrame | ClearRelief},
    };
    // Taken before the first case runs, because the cases change these groups on disk and would
    // otherwise add up.
    const auto g1 = ReadParamGroupBytes(1), g15 = ReadParamGroupBytes(15),
               g37 = ReadParamGroupBytes(37);
    for (const auto& c : cases) {
        // Each case starts from the factory set-up with empty work files.
        WriteParamGroup(1, g1.data(), static_cast<uint16_t>(g1.size()));
        WriteParamGroup(15, g15.data(), static_cast<uint16_t>(g15.size()));
        WriteParamGroup(37, g37.data(), static_cast<uint16_t>(g37.size()));
        // Emptying a file is enough to make its kind absent; the files themselves may stay.
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n) WriteFile(DrawingLayerFileName(n), "");
        for (const std::string& f : std::vector<std::string>{
                 kTextLinesFile, kFrameFile, ToolLayerFileName(3), PhotoLayerFileName(0), kLdpFile,
                 kWorkReliefFile, kScanBitmapFile})
            WriteFile(f, "");
        c.setUp();
        EXPECT_EQ(PresentDataKinds(), c.present) << c.name;
    }
}

// Each present kind is one question that starts switched on: Enter keeps it, "n" and Enter
// switches it off. The number of answers must therefore match the number of kinds written here.
TEST_F(NewDrawing, TheClearChoiceOffersWhatIsPresentAndClearsWhatStaysSwitchedOn) {
    WriteFile(DrawingLayerFileName(0), Records(3));
    WriteFile(kFrameFile, Records(1));
    Relief(200);
    // Three items: layers, frame, relief. Keep the layers, switch the frame off, keep the relief.
    Enter();
    Keys("n");
    Enter();
    Enter();
    EXPECT_EQ(ChooseClearMask(), ClearLayers | ClearRelief);
    // Cancel clears nothing.
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1));
    EXPECT_EQ(ChooseClearMask(), 0u);
}

// A frame alone does not make a drawing worth saving, so command 38 neither asks nor clears it.
// The box text is emptied first, so that any question would leave its trace there.
TEST_F(NewDrawing, AnEmptyDrawingAsksNothingAndKeepsTheOtherData) {
    WriteFile(kFrameFile, Records(1));
    Messages.LastBoxText.clear();
    Command(38);
    EXPECT_EQ(Size(kFrameFile), 13u);
    EXPECT_TRUE(Messages.LastBoxText.empty());
}

// Command 38 clears layers, text lines, frame and guide lines in one go but leaves the relief at
// its 300 bytes.
TEST_F(NewDrawing, DiscardClearsEverythingButTheReliefAndMakesLayerZeroActive) {
    WriteFile(DrawingLayerFileName(3), Records(4));
    TextLines(2);
    WriteFile(kFrameFile, Records(1));
    PlaceGuide();
    Relief(300);
    // The layer file was written directly, so the counts are read again here; otherwise the count
    // of 0 at the end could hold without any clearing.
    RefreshAllLayerCounts();
    SetActiveLayer(3);
    const Buttons b = ChoiceButtons((GetText(738, -12) + " + " + GetText(4442, -19)).str());
    Click(b.discard, b.y);
    LeaveLayoutPanel();
    Command(38);
    EXPECT_EQ(Size(DrawingLayerFileName(3)), 0u);
    EXPECT_FALSE(HasTextLines());
    EXPECT_EQ(Size(kFrameFile), 0u);
    // The guide was placed at 25, so -10000 shows that it was taken away.
    EXPECT_EQ(GetGroupField<float>(ReadParamGroupBytes(1), 8), -10000.0f);
    EXPECT_EQ(Size(kWorkReliefFile), 300u);
    EXPECT_EQ(LayerFiles.ActiveLayer, 0);
    EXPECT_EQ(LayerRecordCountOf(3), 0);
}

// All three ways out must leave the two records, 26 bytes, on disk.
TEST_F(NewDrawing, CancelAndAFailedSaveKeepEverything) {
    WriteFile(DrawingLayerFileName(0), Records(2));
    const Buttons b = ChoiceButtons(GetText(738, -12).str());
    // Cancel by its button, then by a right click.
    Click(b.cancel, b.y);
    Command(38);
    EXPECT_EQ(Size(DrawingLayerFileName(0)), 26u);
    // The pointer is over the discard button, yet the right button cancels: the mouse button
    // counts before the position.
    Click(b.discard, b.y, host::MouseButton::Right);
    Command(38);
    EXPECT_EQ(Size(DrawingLayerFileName(0)), 26u);
    // A save that does not happen (the file choice is cancelled) clears nothing.
    Click(b.save, b.y);
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Command(38);
    EXPECT_EQ(Size(DrawingLayerFileName(0)), 26u);
}

// Command 39 asks for each kind after the discard, so in contrast to command 38 it can clear the
// relief and spare the frame.
TEST_F(NewDrawing, CommandThirtyNineClearsOnlyTheChosenKinds) {
    WriteFile(DrawingLayerFileName(0), Records(2));
    WriteFile(kFrameFile, Records(1));
    Relief(100);
    const Buttons b = ChoiceButtons(GetText(738, -12).str());
    Click(b.discard, b.y);
    // Items: layers (keep on), frame (switch off), relief (keep on).
    Enter();
    Keys("n");
    Enter();
    Enter();
    LeaveLayoutPanel();
    Command(39);
    EXPECT_EQ(Size(DrawingLayerFileName(0)), 0u);
    EXPECT_EQ(Size(kFrameFile), 13u);
    EXPECT_EQ(Size(kWorkReliefFile), 0u);
}

// With the layer tools kept with the drawings, the choice's "layer tools" resets them; every
// clearing also resets the per-layer settings of group 80.
TEST_F(NewDrawing, TheLayerToolsChoiceResetsTheLayerToolsAndTheLayerSettings) {
    auto g0 = ReadGroup<TGeneralSettings>();
    // Sets the one bit and keeps the others; with it the layer tools become an item of the clear
    // choice.
    g0.LayerToolsWithDrawings |= 1;
    WriteGroup(g0);
    const std::vector<uint8_t> factory80 = ReadParamGroupBytes(80);
    std::vector<uint8_t> changed80 = factory80;
    // Two bytes far apart, 8 and 539, are flipped, so a reset that reaches just the start of the
    // group would still fail the final comparison.
    changed80[8] ^= 3;
    changed80[75 * 7 + 14] ^= 0x40;
    WriteParamGroup(80, changed80.data(), static_cast<uint16_t>(changed80.size()));
    WriteFile(DrawingLayerFileName(0), Records(2));
    DefineLayerTool(5);
    // Without a defined tool the later check would prove nothing, and the choice would have one
    // item less than the script answers.
    ASSERT_TRUE(AnyToolDefined(49));
    const Buttons b = ChoiceButtons(GetText(738, -12).str());
    Click(b.discard, b.y);
    // Items: layers, layer tools; both stay on.
    Enter();
    Enter();
    LeaveLayoutPanel();
    Command(39);
    EXPECT_EQ(Size(DrawingLayerFileName(0)), 0u);
    EXPECT_FALSE(AnyToolDefined(49)) << "the layer tools are blank again";
    EXPECT_EQ(ReadParamGroupBytes(80), factory80);
}

// "J" answers yes and "N" no. In contrast to the discard of command 38, a no here takes the relief
// along.
TEST_F(NewDrawing, TheExitQuestionClearsTheReliefTooOnNoAndKeepsAllOnAFailedSave) {
    WriteFile(DrawingLayerFileName(0), Records(2));
    Relief(500);
    // Yes, but the drawing's file choice and then the relief's are cancelled: nothing is
    // cleared.
    Keys("J");
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1));
    AskSaveChanges(-1, 2);
    // Both Esc keys must have been used, which shows that the drawing and the relief each got
    // their own file choice.
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Size(DrawingLayerFileName(0)), 26u);
    EXPECT_EQ(Size(kWorkReliefFile), 500u);
    // No: everything goes.
    Keys("N");
    AskSaveChanges(-1, 2);
    EXPECT_EQ(Size(DrawingLayerFileName(0)), 0u);
    EXPECT_EQ(Size(kWorkReliefFile), 0u);
}

// The question comes up only when text lines exist; "N" keeps them and "J" clears them.
TEST_F(NewDrawing, ClearingTextObjectsAsksFirstAndEmptiesTheTextLines) {
    Messages.LastBoxText.clear();
    Command(7938); // no text lines: nothing asked
    EXPECT_TRUE(Messages.LastBoxText.empty());
    TextLines(3);
    Keys("N");
    Command(7938);
    EXPECT_TRUE(HasTextLines());
    Keys("J");
    Command(7938);
    EXPECT_FALSE(HasTextLines());
    // The file is cut back to its bare header instead of being emptied or removed.
    EXPECT_EQ(Size(kTextLinesFile), sizeof(TTextHeader));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
