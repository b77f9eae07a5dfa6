// Sessions of the running program: a drawing and a DXF file merged through the import menu, and
// the drawing's paths saved as ".RO1" and as DXF through the output pipeline's export menu.
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/MenuClickFixture.h"

#include "exchange/DXFImp.h"

#include "frame/pVumo.h"
#include "platform/HCursor.h"
#include "state/VumoPar.h"

namespace vumo::test {
namespace {

class ExchangeSession : public MenuClicks<VecTest> {
  protected:
    void SetUp() override { SessionTest::SetUp(); } // the program opens its own window
    // The rest of the script, once the menu that the last choice opened waits.
    void InMenu(std::function<void()> rest) {
        Host().ScriptWait(200);
        Host().ScriptCall([this, rest] {
            lastX_ = Cursor.MouseX;
            lastY_ = Cursor.MouseY;
            rest();
        });
    }
    static std::vector<TVectorRecord> Square() {
        return {R(11, 10, 10), R(10, 60, 10), R(10, 60, 40), R(10, 10, 40), R(10, 10, 10)};
    }
};

TEST_F(ExchangeSession, TheImportMenuMergesADrawingIntoTheActiveLayer) {
    WriteRecords("ADD.RO1", Square());
    WriteRecords("Layer0.TMP", std::vector<TVectorRecord>{R(11, 1, 1), R(10, 2, 2)});
    Host().ScriptWait(3000);
    ScriptFileMenuCommand(9925, [this] {
        InMenu([this] {
            ClickEntry(4);                         // all functions
            ClickEntry(3, kAtMouse, kAtMouse, 20); // "Vektor H2R/RO1/SLD"
            Type("ADD.RO1"), Enter();
            Host().ScriptWait(500);
            Host().ScriptCall([this] {
                const auto layer = ReadRecords("Layer0.TMP");
                ASSERT_EQ(layer.size(), 7u);
                EXPECT_TRUE(SameRecord(layer[2], Square()[0]));
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_NE(ReadFile("MENUREC.TXT").find("#9925 : "), std::string::npos);
}

TEST_F(ExchangeSession, TheDrawingsPathsAreSavedAsRo1ThroughTheExportMenu) {
    WriteRecords("Layer0.TMP", Square());
    Host().ScriptWait(3000);
    ScriptMenuCommand(9918, 3199, [this] {
        InMenu([this] {
            auto g71 = ReadParamGroupBytes(71);
            g71[5] = 0; // no 3D question for ".RO1"
            WriteParamGroup(71, g71.data(), static_cast<uint16_t>(g71.size()));
            // The layer list (picture layers, no typed list): layer 0 on, then export.
            if (ReadParamGroupBytes(19)[0] == 0) ClickEntry(1, kRightEdge, 0);
            const int rows = LayerFiles.HighestLayer >= 22 ? 22 + 1 : LayerFiles.HighestLayer + 1;
            ClickEntry(rows + 1, kRightEdge, 0, rows + 1);
            ClickEntry(4, kRightEdge);               // all functions
            ClickEntry(3, kRightEdge, kAtMouse, 25); // "RO1Obj *.RO1"
            Type("PATHS"), Enter();
            Cancel(); // the full list
            Cancel(); // the short menu
            Host().ScriptWait(500);
            Host().ScriptCall([this] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    std::vector<TVectorRecord> lines;
    for (const auto& r : ReadRecords("PATHS.RO1"))
        if (r.Op == OpMove || r.Op == OpLine) lines.push_back(r);
    EXPECT_EQ(lines.size(), Square().size());
    EXPECT_TRUE(ReadRecords("VekAR1.TMP").empty()) << "the path file is emptied at the end";
}

TEST_F(ExchangeSession, TheImportMenuBringsADxfFileIntoItsLayers) {
    WriteFile("SQUARES.DXF", ReadFixture("blocks_r12.dxf"));
    Host().ScriptWait(3000);
    ScriptFileMenuCommand(9925, [this] {
        InMenu([this] {
            ClickEntry(4);                         // all functions
            ClickEntry(8, kAtMouse, kAtMouse, 20); // "DXF  *.DXF"
            Type("SQUARES.DXF"), Enter();
            // No joining, no tool names from the layers. The answers wait until the reading, which
            // looks at the keyboard for Esc, has passed.
            for (int i = 0; i < 2; ++i) {
                for (int k = 0; k < 20; ++k) Host().ScriptWait(20);
                Host().ScriptKey(Key(host::VkEscape, 1));
            }
            Host().ScriptWait(500);
            Host().ScriptCall([this] {
                // The square inserted on ENGRAVE (the fourth layer of the table) is there.
                std::vector<TVectorRecord> layer = ReadRecords("Layer3.TMP");
                auto paths = PathsOf(layer);
                for (auto& p : paths) p.layer = 3;
                EXPECT_TRUE(HasSegment(paths, 3, {-5, -5}, {5, -5}));
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
}

TEST_F(ExchangeSession, TheDrawingsPathsAreSavedAsDxfThroughTheExportMenu) {
    WriteRecords("Layer0.TMP", Square());
    Host().ScriptWait(3000);
    ScriptMenuCommand(9918, 3199, [this] {
        InMenu([this] {
            if (ReadParamGroupBytes(19)[0] == 0) ClickEntry(1, kRightEdge, 0);
            const int rows = LayerFiles.HighestLayer >= 22 ? 22 + 1 : LayerFiles.HighestLayer + 1;
            ClickEntry(rows + 1, kRightEdge, 0, rows + 1);
            ClickEntry(4, kRightEdge);                // all functions
            ClickEntry(11, kRightEdge, kAtMouse, 25); // "DXF *.DXF"
            Type("PATHS"), Enter();
            Enter(), Enter(); // the decimals and the mode as they are: OK
            Cancel();         // the full list
            Cancel();         // the short menu
            Host().ScriptWait(500);
            Host().ScriptCall([this] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    TDxfOutput back;
    ReadDxfText(ReadFile("PATHS.DXF"), back);
    ASSERT_EQ(back.Report.Result, DxfDone);
    const auto paths = PathsOf(back.Records);
    // The square's four sides, on the layer of the path file's marker (layer 0).
    const TPt corners[4] = {{10, 10}, {60, 10}, {60, 40}, {10, 40}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(HasSegment(paths, 0, corners[i], corners[(i + 1) % 4], 2e-3)) << "side " << i;
}

} // namespace
} // namespace vumo::test
