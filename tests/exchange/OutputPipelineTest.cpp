// The output pipeline: the typed layer list and the flags decide the layers; the path file reaches
// the export menu and is gone afterwards; a repeated job frames each copy with markers; nothing
// to output is explained in a box; route 0 stops the automatic output.
#include "tests/exchange/MenuClickFixture.h"

#include "exchange/OutputPipeline.h"
#include "frame/pVumo.h"
#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "toolpath/DrawingToPath.h"
#include "vectordata/LayerWork.h"

#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class OutputPipeline : public MenuClickTest {
  public:
    void SetUp() override {
        MenuClickTest::SetUp();
        SetOutputRoute(1);
        SetTypedList("");
        SetFlags({0});
        SetRecent(291, {3106, 0, 0});
        auto g42 = ReadParamGroupBytes(42);
        g42[116] = 0; // no arc fitting
        WriteParamGroup(42, g42.data(), static_cast<uint16_t>(g42.size()));
    }
    static void SetTypedList(const std::string& text) {
        auto g = ReadParamGroupBytes(21);
        const Str255 s(text);
        std::memcpy(g.data() + 25, &s, sizeof s);
        WriteParamGroup(21, g.data(), static_cast<uint16_t>(g.size()));
    }
    static std::string TypedList() {
        const auto g = ReadParamGroupBytes(21);
        Str255 s;
        std::memcpy(&s, g.data() + 25, sizeof s);
        return s.str();
    }
    static void SetFlags(std::initializer_list<int> layers) {
        uint8_t flags[51] = {};
        for (int n : layers) flags[n] = 1;
        WriteParamGroup(19, flags, sizeof flags);
    }
    static std::vector<int> Chosen(int16_t mode, std::initializer_list<int> flagged) {
        uint8_t flags[51] = {};
        for (int n : flagged) flags[n] = 1;
        uint8_t list[kLayerListSize];
        EXPECT_TRUE(ChooseOutputLayers(mode, true, flags, list));
        std::vector<int> out;
        for (uint8_t n : list) {
            if (n == 255) break;
            out.push_back(n);
        }
        for (size_t i = out.size(); i < kLayerListSize; ++i) EXPECT_EQ(list[i], 255) << i;
        return out;
    }
    // The run's questions open in the middle of the output screen: the graphic area without
    // the toolbar and the rulers.
    void ScriptGoOnWithoutTool() {
        const auto [x, y] = ScriptMiddleChoiceIn(
            TAreaRecord{0, 0, ScreenLayout.MenuBarHeight,
                        static_cast<int16_t>(ScreenLayout.SidePanelLeft - 1), Win.ScreenMaxY});
        lastX_ = x, lastY_ = y;
    }
    // The path file as the export menu receives it, read while the menu is open.
    void ReadPathFileInMenu(std::vector<TVectorRecord>& into) {
        Host().ScriptWait(20);
        Host().ScriptCall([this, &into] { into = ReadRecords(Sel()); });
    }
};

TEST_F(OutputPipeline, TheTypedListOrTheFlagsChooseTheLayers) {
    LayerFiles.HighestLayer = 20;
    struct Case {
        int16_t mode;
        const char* text;
        std::initializer_list<int> flags;
        std::vector<int> layers;
    };
    const Case cases[] = {
        {7, "3-7", {}, {3, 4, 5, 6, 7}},
        {7, "7-3", {}, {3}},
        {7, "2,60,4", {}, {2, 4}},
        {7, "123", {}, {12}},
        {7, "5, 1-2,5", {9}, {5, 1, 2, 5}},
        {7, "-4", {}, {4}},
        {7, "x-4", {}, {4}},
        {7, "25,3-", {}, {}},
        {7, "0-50", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {7, "", {9, 1, 21}, {1, 9}},
        {8, "3-7", {2}, {2}},
    };
    for (const Case& c : cases) {
        SetTypedList(c.text);
        EXPECT_EQ(Chosen(c.mode, c.flags), c.layers) << c.mode << " \"" << c.text << '"';
        EXPECT_EQ(TypedList(), c.text) << "the text is kept";
    }
}

TEST_F(OutputPipeline, TheChosenLayersReachTheExportMenuAsOnePathFile) {
    PutLayer(0, {R(11, 1, 1), R(10, 2, 2)});
    PutLayer(1, {R(11, 3, 3), R(10, 4, 4)});
    PutLayer(2, {R(11, 5, 5), R(10, 6, 6)});
    WriteRecords(Sel(), {R(11, 7, 7), R(10, 8, 8)}); // a selection on layer 0
    Drawing.MarkActive = 1;
    // The layer list: layer 1 is switched on, then the export button.
    ClickLayerRow(1);
    ClickLayerListAction();
    ScriptGoOnWithoutTool(), ScriptGoOnWithoutTool(); // the layer tools were never set: go on
    std::vector<TVectorRecord> path;
    ReadPathFileInMenu(path);
    ClickEntry(1, kRightEdge); // the recent ".RO1" export
    Type("OUT"), Enter();
    Cancel();
    RunOutputPipeline(7, DrawingToPathFile);
    EXPECT_TRUE(Host().ScriptDone());
    std::vector<TVectorRecord> lines;
    for (const auto& r : path)
        if (r.Op == OpMove || r.Op == OpLine) lines.push_back(r);
    EXPECT_TRUE(SameRecords(
        lines, {R(11, 1, 1), R(10, 2, 2), R(11, 7, 7), R(10, 8, 8), R(11, 3, 3), R(10, 4, 4)}))
        << "layers 0 (with the selection merged back) and 1, not 2";
    EXPECT_EQ(ReadRecords("OUT.RO1").size(), path.size());
    EXPECT_TRUE(ReadRecords(Sel()).empty()) << "the path file is emptied";
    EXPECT_EQ(Drawing.MarkActive, 0);
    const auto flags = ReadParamGroupBytes(19);
    EXPECT_TRUE(flags[0] == 1 && flags[1] == 1 && flags[2] == 0) << "the choice is stored";
}

TEST_F(OutputPipeline, PictureLayersAreCopiedPlainWithoutTheTypedList) {
    PutLayer(2, {R(11, 5, 5), R(10, 6, 6, -3)});
    SetTypedList("1");
    SetFlags({2});
    ClickLayerListAction(); // the export button: no name field to fill
    std::vector<TVectorRecord> path;
    ReadPathFileInMenu(path);
    Cancel();
    RunOutputPipeline(8, DrawingToPathFile);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(SameRecords(path, {R(128, 0), R(11, 5, 5), R(10, 6, 6, -3)}));
}

TEST_F(OutputPipeline, ARepeatedJobFramesEachCopyWithMarkers) {
    const std::vector<TVectorRecord> layer = {R(11, 1, 1), R(10, 2, 2)};
    PutLayer(0, layer);
    ClickLayerListAction(); // the layer list as it is
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkBack, 14));
    Type("3"), Enter();                                  // three copies
    for (int k = 0; k < 3; ++k) ScriptGoOnWithoutTool(); // each copy asks for the unset layer tool
    std::vector<TVectorRecord> path;
    ReadPathFileInMenu(path);
    Cancel();
    RunRepeatedOutput(DrawingToPathFile);
    EXPECT_TRUE(Host().ScriptDone());
    std::vector<TVectorRecord> expected;
    for (int k = 0; k < 3; ++k) {
        expected.push_back(R(128, 0, 1));
        expected.insert(expected.end(), layer.begin(), layer.end());
        expected.push_back(R(128, 0, 2));
    }
    EXPECT_TRUE(SameRecords(path, expected)) << path.size();
    EXPECT_TRUE(ReadRecords(Sel()).empty());
}

TEST_F(OutputPipeline, ControllerOutputWritesThePathFileForItsController) {
    PutLayer(0, {R(11, 1, 1), R(10, 2, 2), R(10, 2, 1)});
    SetFlags({0});
    ClickLayerListAction();  // the layer list as it is
    ScriptGoOnWithoutTool(); // the layer tool was never set: go on without a block
    Type("MILL"), Enter();   // the output file
    RunControllerOutput(3184, DrawingToPathFile);
    EXPECT_TRUE(Host().ScriptDone());
    bool written = false;
    for (const auto& e : std::filesystem::directory_iterator(Path("")))
        if (e.path().stem() == "MILL") written = e.file_size() > 0;
    EXPECT_TRUE(written);
    EXPECT_TRUE(ReadRecords(Sel()).empty());
}

TEST_F(OutputPipeline, NothingToOutputIsExplainedAndRouteZeroAsksNothing) {
    ClickLayerListAction();
    AnswerBoxes(1);
    Program.CurrentCommand = 3198;
    RunOutputPipeline(7, DrawingToPathFile);
    EXPECT_TRUE(Host().ScriptDone());
    const std::string box = TakeBox();
    EXPECT_NE(box.find(GetText(42, -39).str()), std::string::npos) << box;
    EXPECT_NE(box.find(GetText(3152, -39).str()), std::string::npos) << box;
    EXPECT_NE(box.find(GetText(3153, -39).str() + " \""), std::string::npos) << box;

    // A cancelled layer list converts nothing and keeps the stored choice.
    PutLayer(0, {R(11, 1, 1), R(10, 2, 2)});
    ClickLayerRow(1);
    Cancel();
    RunOutputPipeline(7, DrawingToPathFile);
    while (!Host().ScriptDone()) PumpAndUpdateButtons(); // the right button's release
    EXPECT_TRUE(ReadRecords(Sel()).empty());
    EXPECT_EQ(ReadParamGroupBytes(19)[1], 0);

    SetOutputRoute(0);
    RunAutoOutput(DrawingToPathFile);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(TakeBox(), "");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
