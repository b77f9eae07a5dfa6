// The generator menus and the edit entry that every relief object generator shares, run headless
// with a generator of the tests' own: the "Logik" menu that chooses an object's combine mode and
// switches it off and on; a create confirmed, cancelled and refused; the preview of an inactive
// object; a re-edit whose cache is the last preview's grid or none.
#include "tests/relief/ReliefTestFiles.h"

#include "platform/H3SYS_window.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefObjects.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The cache file of object 1 (the program names it with its own separators).
std::filesystem::path CacheOfObject1() {
    const std::string name = ReliefObjectCacheName(1);
    return std::filesystem::current_path() / name.substr(name.find_last_of("\\/") + 1);
}

TVectorRecord V(uint8_t op, float x, float y) {
    return TVectorRecord{op, x, y, 0.0f};
}

class GeneratorMenuSession : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
    }
    void Click(int entry) {
        Host().ScriptWait(150);
        ScriptIconMenuClick(entry);
    }
    void RightClick() {
        Host().ScriptWait(150);
        ScriptClick(20, 20, host::MouseButton::Right);
    }
};

TEST_F(GeneratorMenuSession, TheLogicMenuChoosesAModeAndSwitchesAnObjectOffAndOn) {
    struct Case {
        TReliefLogic start;
        uint16_t flags;
        int entry; // 0: cancelled
        TReliefLogic expected;
        int entries;
    };
    const Case cases[] = {
        {132, 0, 7, 4, 7},  // "InActiv" on an inactive ADD: active again
        {132, 0, 3, 0, 7},  // COPY: the whole byte, so active too
        {4, 0, 7, 132, 7},  // "InActiv" keeps the mode
        {5, 0, 1, 4, 7},    // ADD
        {4, 448, 7, 6, 10}, // INVERS, SKAL and AND (Clr) offered before "InActiv"
        {4, 448, 8, 7, 10}, {4, 448, 9, 20, 10},
        {4, 128, 7, 7, 8},  {133, 256, 0, 133, 8}, // cancelled: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << +c.start << " " << c.flags << " " << c.entry);
        int shown = 0;
        std::string texts;
        Host().ScriptWait(150);
        Host().ScriptCall([&] {
            shown = OpenIconMenuEntries();
            texts = OpenIconMenuTexts();
        });
        if (c.entry == 0)
            RightClick();
        else
            Click(c.entry);
        TReliefLogic logic = c.start;
        ReliefLogicChoice(c.flags, logic, 1);
        Host().ClearScript();
        EXPECT_EQ(+logic, +c.expected);
        EXPECT_EQ(shown, c.entries);
        EXPECT_NE(texts.find("Logic"), std::string::npos) << texts;
        EXPECT_NE(texts.find("Inactive"), std::string::npos) << texts;
        EXPECT_EQ(texts.find("AND (Clr)") != std::string::npos, (c.flags & 256) != 0) << texts;
    }
}

TEST_F(GeneratorMenuSession, TheGeneratorMenuLiesAtTheRightEdgeAndKeepsItsLayout) {
    TIconMenu menu;
    InitGeneratorMenu(menu);
    EXPECT_EQ(menu.x, Win.ScreenMaxX);
    EXPECT_EQ(menu.y, ScreenLayout.GraphicArea.top + 160);
    EXPECT_EQ(menu.states[0], 257);
    EXPECT_EQ(menu.states[25], 257);
    EXPECT_EQ(menu.result, -1);
    // Rows, then the combine mode, the preview when there is one, and OK.
    const TGeneratorMenuLayout withPreview = GeneratorMenuLayout(3, true);
    EXPECT_EQ(withPreview.Logic, 4);
    EXPECT_EQ(withPreview.Preview, 5);
    EXPECT_EQ(withPreview.Ok, 6);
    const TGeneratorMenuLayout without = GeneratorMenuLayout(5, false);
    EXPECT_EQ(without.Logic, 6);
    EXPECT_EQ(without.Preview, 0);
    EXPECT_EQ(without.Ok, 7);
    // The info box above the menu: 176 pixels at the right edge, from text row 2.
    const host::Framebuffer before = Host().Fb();
    TPopupWindow box;
    OpenGeneratorInfoBox(2, box);
    EXPECT_EQ(box.x2, Win.ScreenMaxX);
    EXPECT_EQ(box.x2 - box.x1, 176);
    EXPECT_EQ(box.y1, ScreenLayout.GraphicArea.top + 31);
    EXPECT_EQ(box.y2, ScreenLayout.GraphicArea.top + 157);
    EXPECT_NE(Host().Fb().At(box.x1 + 40, box.y1 + 8), before.At(box.x1 + 40, box.y1 + 8));
    ClosePopup(box);
    EXPECT_EQ(Host().Fb().At(box.x1 + 40, box.y1 + 8), before.At(box.x1 + 40, box.y1 + 8));
}

TEST_F(GeneratorMenuSession, TheSelectionIsTheWholeClipboardWithAutomarkOrThePathsPicked) {
    auto square = [](float x) {
        return std::vector<TVectorRecord>{V(OpMove, x, 10), V(OpLine, x + 10, 10),
                                          V(OpLine, x + 10, 20), V(OpLine, x, 20),
                                          V(OpLine, x, 10)};
    };
    std::vector<TVectorRecord> both = square(10), right = square(40);
    both.insert(both.end(), right.begin(), right.end());
    auto bytes = [](const std::vector<TVectorRecord>& v) {
        return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 13);
    };
    // Automark: all of the clipboard, which is emptied.
    ScreenLayout.AutomarkOn = 1;
    WriteFile(kVekArZw, bytes(both));
    PrepareGeneratorSelection(1728);
    EXPECT_EQ(ReadFile(kVekAR1), bytes(both));
    EXPECT_EQ(ReadFile(kVekArZw), "");
    EXPECT_EQ(Drawing.MarkActive, 1);
    // A single record is no selection; the clipboard keeps it.
    WriteFile(kVekArZw, bytes({V(OpMove, 1, 1)}));
    PrepareGeneratorSelection(1728);
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_EQ(ReadFile(kVekArZw).size(), 13u);
    // Without automark the user picks: a click on the left square's lower edge moves it.
    ScreenLayout.AutomarkOn = 0;
    WriteFile(kVekArZw, bytes(both));
    int16_t x = 0, y = 0;
    WorldToScreen(15, 10, x, y);
    Host().ScriptWait(100);
    ScriptClick(x, y);
    PrepareGeneratorSelection(1728);
    Host().ClearScript();
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_EQ(ReadFile(kVekAR1), bytes(square(10)));
    EXPECT_EQ(ReadFile(kVekArZw), bytes(right));
}

// ---- The edit entry with a generator of the tests' own ------------------------------------

// The kind of the domed surface (a closed contour, a preview, the working relief kept while the
// dialog runs) with a kernel that raises the inside of the contours by 300 steps.
class GeneratorFrameSession : public GeneratorMenuSession {
  protected:
    static constexpr int kSize = 21;
    static constexpr int16_t kBase = 7, kFill = 300;

    void SetUp() override {
        GeneratorMenuSession::SetUp();
        WriteFile(kWorkReliefFile, Base());
        ScreenLayout.AutomarkOn = 1;
        Clipboard({V(OpMove, 12, 0), V(OpLine, 18, 0), V(OpLine, 18, 6), V(OpLine, 12, 6),
                   V(OpLine, 12, 0)});
        d_.Code = -968;
        d_.Title = 1951;
        d_.OkIcon = "VerlBezStrecke";
        d_.Logic = &logic_;
        d_.NewValues = [this] { logic_ = newLogic_; };
        d_.ReadValues = [this](int32_t) { logic_ = 4; };
        d_.Kernel = [this](TProgress& progress, TReliefLogic logic, bool) {
            ++kernelRuns_;
            std::vector<TVectorRecord> records;
            TExtentsPairH2R bounds{};
            ReadSelectionWithBounds(WorkFile(kVekAR1).view(), records, bounds);
            TReliefHeader h;
            TGeneratorGrid grid;
            TGeneratorEnd end;
            if (!BeginReliefGenerator(h, grid)) return end;
            FillBetweenContours(grid, records.data(), int32_t(records.size()), bounds, kFill, true,
                                progress);
            return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
        };
        // The frame deletes a grid that is not the object's own, so that the line's writer keeps
        // the grid there is, or none.
        d_.WriteLine = [](bool) {
            WriteFeatureLines(WorkFile(kVekAR1).view(), "BALLFL", "1", true);
        };
    }
    std::string Base() const {
        return ReliefBytes(TRows(kSize, std::vector<int16_t>(kSize, kBase)), 0.5f, 0.01f, "F");
    }
    void Clipboard(const std::vector<TVectorRecord>& v) {
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(v.data()), v.size() * 13));
    }
    std::string Layer() const { return ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer)); }
    void Run(uint8_t create) {
        RunGeneratorEdit(d_, create);
        Host().ClearScript();
    }
    // Points inside the contour (12..18 x 0..6 mm on a relief from (10, -5), 0.5 x 1 mm): the
    // relief's value at grid column c and grid row (bottom 0) r.
    static int16_t At(const std::string& relief, int c, int r) {
        return ReadRelief(relief).Rows[size_t(kSize - 1 - r)][size_t(c)];
    }
    TGeneratorDialog d_;
    TReliefLogic logic_ = 4, newLogic_ = 4;
    int kernelRuns_ = 0;
};

TEST_F(GeneratorFrameSession, AConfirmedCreateMakesObjectOneWithItsLineCacheAndContours) {
    Click(3); // rows: none; 1 the combine mode, 2 the preview, 3 OK
    Run(1);
    EXPECT_EQ(kernelRuns_, 1);
    // The contour in the relief object layer with the number 1 on its start.
    const std::string layer = Layer();
    ASSERT_EQ(layer.size(), 5 * 13u);
    TVectorRecord first;
    std::memcpy(&first, layer.data(), 13);
    EXPECT_EQ(+first.Z, -1001.0f);
    Str255 line;
    ReadFeatureSection(1, line);
    EXPECT_EQ(line.str(), "BALLFL 1");
    // Added inside only; the cache is the grid of that run, rows bottom first.
    const std::string relief = ReadFile(kWorkReliefFile);
    EXPECT_EQ(At(relief, 8, 8), kBase + kFill); // (14, 3)
    EXPECT_EQ(At(relief, 1, 1), kBase);
    EXPECT_EQ(At(relief, 20, 15), kBase);
    const TReliefFileContents cache = ReadRelief(ReadFile(CacheOfObject1().filename().string()));
    ASSERT_EQ(cache.Rows.size(), size_t(kSize));
    EXPECT_EQ(cache.Rows[8][8], kFill);
    EXPECT_EQ(cache.Rows[1][1], kEmptyReliefHeight);
    EXPECT_FALSE(std::filesystem::exists(Path(kGeneratorGridFile)));
    EXPECT_FALSE(std::filesystem::exists(Path(kWorkReliefSnapshotFile)));
    EXPECT_EQ(ReadFile(kVekAR1), "");
    EXPECT_EQ(Drawing.MarkActive, 0);
}

TEST_F(GeneratorFrameSession, ACancelledCreateGivesTheContoursBackAndWritesNothing) {
    const std::string clipboard = ReadFile(kVekArZw);
    Click(2); // a preview changes the relief while the menu is open
    std::string during;
    Host().ScriptCall([&] { during = ReadFile(kWorkReliefFile); });
    RightClick();
    Run(1);
    EXPECT_EQ(At(during, 8, 8), kFill); // the object alone on a cleared relief
    EXPECT_EQ(At(during, 1, 1), 0);
    EXPECT_EQ(ReadFile(kWorkReliefFile), Base());
    EXPECT_EQ(ReadFile(kVekArZw), clipboard);
    EXPECT_EQ(Layer(), "");
    Str255 line;
    ReadFeatureSection(1, line);
    EXPECT_TRUE(line.Empty());
    EXPECT_FALSE(std::filesystem::exists(CacheOfObject1()));
}

TEST_F(GeneratorFrameSession, APreviewOfAnInactiveObjectWarnsAndShowsItInItsMode) {
    newLogic_ = 4 | kLogicInactive;
    Click(2);
    std::string box, during;
    Host().ScriptWait(200);
    Host().ScriptCall([&] { box = Messages.LastBoxText; });
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(200);
    Host().ScriptCall([&] { during = ReadFile(kWorkReliefFile); });
    RightClick();
    Run(1);
    EXPECT_EQ(box, GetText(4244, -39).str());
    // ADD on the cleared relief: the object's heights inside, nothing cleared around them.
    EXPECT_EQ(At(during, 8, 8), kFill);
    EXPECT_EQ(At(during, 1, 1), 0);
    EXPECT_EQ(ReadFile(kWorkReliefFile), Base());
}

TEST_F(GeneratorFrameSession, ASelectionOfTheWrongKindIsRefusedAndHandedBack) {
    Clipboard({V(OpMove, 12, 0), V(OpLine, 18, 0), V(OpLine, 18, 6)}); // open
    const std::string clipboard = ReadFile(kVekArZw);
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Run(1);
    EXPECT_EQ(Messages.LastBoxText, GetText(1289, -39).str());
    EXPECT_EQ(kernelRuns_, 0);
    EXPECT_EQ(ReadFile(kVekArZw), clipboard);
    EXPECT_EQ(Layer(), "");
    EXPECT_EQ(ReadFile(kWorkReliefFile), Base());
}

TEST_F(GeneratorFrameSession, AReEditKeepsTheLastPreviewAsCacheOrNone) {
    Click(3);
    Run(1);
    const std::string layer = Layer(), relief = ReadFile(kWorkReliefFile);
    auto reEdit = [&](std::vector<int> entries) {
        WriteFile(kVekAR1, layer); // the object copied into the selection
        Drawing.MarkActive = 1;
        for (int e : entries) Click(e);
        Run(0);
    };
    // OK right after a preview: that preview's grid is the cache.
    std::filesystem::remove(CacheOfObject1());
    reEdit({2, 3});
    EXPECT_TRUE(std::filesystem::exists(CacheOfObject1()));
    EXPECT_EQ(ReadRelief(ReadFile(CacheOfObject1().filename().string())).Rows[8][8], kFill);
    // A change of the combine mode after the preview: no cache, the next rebuild computes it.
    reEdit({2, 1, 1, 3}); // preview, "Logik", ADD, OK
    EXPECT_FALSE(std::filesystem::exists(CacheOfObject1()));
    // Neither re-edit changed the relief, the layer or the object's number.
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    EXPECT_EQ(Layer(), layer);
    Str255 line;
    ReadFeatureSection(1, line);
    EXPECT_EQ(line.str(), "BALLFL 1");
    ReadFeatureSection(2, line);
    EXPECT_TRUE(line.Empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
