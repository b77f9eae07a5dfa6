// The generic parameter dialog: every item kind edited by keys and clicks, OK, Cancel, the
// results in the 20th record, navigation past display-only rows, the tool chooser and repaints.
#include "tests/platform/WidgetFixture.h"

#include "frame/ScreenFrame.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/LanguageWords.h"
#include "text/TextServices.h"
#include "vectordata/LayerFiles.h"

#include <functional>

namespace vumo {
namespace VUMO_TEST_LOCAL {

class ParamDialogTest : public test::WidgetTest {
  public:
    TDialogItem items[20];

    void SetUp() override {
        WidgetTest::SetUp();
        OpenMessageFile();
    }
    // Six rows of every editable kind but 'L' and 'W'.
    void SixKinds() {
        Item(0, "Depth [mm]:", 'S', 5, 0, 10, 8, 2);
        Item(1, "Count:", 'I', 3, 0, 100, 8);
        Item(2, "Mirror:", 'B', 0, 0, 1, 8);
        Item(3, "Name:", 'T', 0, 0, 0, 8);
        items[3].text = "abc";
        Item(4, "Order:", 'A', 1, 1, 3, 8);
        items[4].list = std::make_unique<TDropDownList>();
        items[4].list->entries[0] = "one";
        items[4].list->entries[1] = "two";
        items[4].list->entries[2] = "three";
        Item(5, "Check:", 'C', 1, 0, 1, 8);
    }
    void Item(int k, const char* label, char kind, float value, float minimum, float maximum,
              int width, int decimals = 0) {
        TDialogItem& it = items[k];
        it.label = label;
        it.kind = kind;
        it.value = value;
        it.minimum = minimum;
        it.maximum = maximum;
        it.width = static_cast<uint8_t>(width);
        it.decimals = static_cast<uint8_t>(decimals);
    }
    // Centre placement of n rows of width 8 with short labels on the 1280 x 1024 screen.
    int X1() const { return 528; }
    int X2() const { return 528 + 208; }
    int Y1(int n) const { return 16 * (31 - (n + 3) / 2); }
    int RowY(int n, int k) const { return 16 * (Y1(n) / 16 + 1 + k) + 10; }
    void ClickOk(int n) { Click(X2() - 37, Y1(n) + 15); }
    void ClickCancel(int n) { Click(X2() - 15, Y1(n) + 15); }
    void Enter() { Plain(host::VkReturn, 28); }
    uint8_t Run(uint16_t count, int16_t placement = 5) {
        Host().ScriptWait(20);
        uint8_t code = 99;
        script();
        ParamDialog(Str255("Settings"), items, count, placement, 0, code);
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
        return code;
    }
    std::function<void()> script = [] {};
};

// The picture of the current item: a file name ("ITEM.GIF") is taken from the picture archive
// and scaled into its place above the rows; a key names a bitmap. Neither is missing.
TEST_F(ParamDialogTest, AnItemsPictureComesFromTheArchiveItsNameSays) {
    WriteArchive("TLVBild.DAT", {{"ITEM.GIF", MakeGif(Path("made.gif"))}});
    InstallIcons({{"SCHICHT", 16, 16, 0x00FF00u}});
    WriteFile("MENUREC.TXT", "");
    struct Case {
        const char* picture;
        int width, height;
        uint32_t inside; // the colour in the picture's middle row of red or green
    } cases[] = {{"ITEM.GIF", 80, 40, 0xFF0000u}, {"SCHICHT", 16, 16, 0x00FF00u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        Item(0, "Depth [mm]:", 'S', 5, 0, 10, 8, 2);
        items[0].pictureKey = c.picture;
        items[0].pictureWidth = static_cast<int16_t>(c.width);
        items[0].pictureHeight = static_cast<int16_t>(c.height);
        uint32_t seen = 0;
        script = [this, &seen, c] {
            Host().ScriptCall([this, &seen, c] {
                // The picture stands on the bottom line of the area, from the dialog's left + 6.
                for (int y = 0; y < Fb().height && !seen; ++y)
                    for (int x = 0; x < Fb().width && !seen; ++x)
                        if (Pixel(x, y) == c.inside) seen = c.inside;
            });
            Enter();
        };
        Run(1);
        EXPECT_EQ(seen, c.inside);
    }
    for (const Case& c : cases)
        EXPECT_EQ(
            ReadFile("MENUREC.TXT").find(LanguageWord(kWordPictureMissing).str() + " " + c.picture),
            std::string::npos);
}

TEST_F(ParamDialogTest, EveryKindByKeysThenPastTheLastRow) {
    SixKinds();
    script = [this] {
        Text("7.5"), Enter();       // S
        Text("42"), Enter();        // I
        Text("j"), Enter();         // B
        Text("de"), Enter();        // T appends
        Extended(host::VkDown, 80); // A: the list is open; Down selects "two"
        Enter();
        Text("n"), Enter(); // C
    };
    EXPECT_EQ(2, Run(6));
    EXPECT_FLOAT_EQ(7.5f, items[0].value);
    EXPECT_FLOAT_EQ(42.0f, items[1].value);
    EXPECT_FLOAT_EQ(1.0f, items[2].value);
    EXPECT_EQ("abcde", items[3].text.str());
    EXPECT_FLOAT_EQ(2.0f, items[4].value);
    EXPECT_FLOAT_EQ(0.0f, items[5].value);
    EXPECT_FLOAT_EQ(7.0f, items[19].minimum) << "moved past the last item";
    EXPECT_EQ(2, items[19].decimals);
    EXPECT_EQ(1, items[19].width) << "changed";
    EXPECT_EQ(nullptr, items[4].list) << "the list is freed";
    EXPECT_EQ(0, items[0].decimals) << "decimals are cleared on return";
}

TEST_F(ParamDialogTest, CancelRestoresEveryValue) {
    SixKinds();
    script = [this] {
        Text("9"), Enter();
        Text("77"), Enter();
        Text("j");
        ClickCancel(6);
    };
    EXPECT_EQ(3, Run(6));
    EXPECT_FLOAT_EQ(5.0f, items[0].value);
    EXPECT_FLOAT_EQ(3.0f, items[1].value);
    EXPECT_FLOAT_EQ(0.0f, items[2].value);
    EXPECT_EQ("abc", items[3].text.str());
    EXPECT_EQ(0, items[19].width);
    EXPECT_EQ(3, items[19].decimals);
    EXPECT_FLOAT_EQ(3.0f, items[19].minimum);
}

TEST_F(ParamDialogTest, OkByClickAndRowsByClick) {
    SixKinds();
    script = [this] {
        Click(X1() + 20, RowY(6, 3)); // from row 1 to the yes/no row 3
        Text("y");
        ClickOk(6);
    };
    EXPECT_EQ(8, Run(6));
    EXPECT_FLOAT_EQ(1.0f, items[2].value);
    EXPECT_FLOAT_EQ(5.0f, items[0].value);
    EXPECT_FLOAT_EQ(3.0f, items[19].minimum);
    EXPECT_EQ(1, items[19].width);
}

TEST_F(ParamDialogTest, OutOfRangeIsEditedAgainAndEscTakesTheMinimum) {
    Item(0, "Level:", 'S', 5, 0, 10, 8, 3);
    Item(1, "Yes:", 'B', 0, 0, 1, 8);
    script = [this] {
        Text("20"), Enter(); // refused
        Text("4"), Enter();  // taken
        Plain(host::VkF1, 59);
    };
    EXPECT_EQ(8, Run(2));
    EXPECT_FLOAT_EQ(4.0f, items[0].value);

    Item(0, "Level:", 'S', 5, 0, 10, 8, 3);
    Item(1, "Yes:", 'B', 0, 0, 1, 8);
    script = [this] { Text("abc"), Plain(host::VkEscape, 1); }; // not a number: Esc still leaves
    EXPECT_EQ(3, Run(2));
    EXPECT_FLOAT_EQ(5.0f, items[0].value);
}

TEST_F(ParamDialogTest, DisplayRowsArePassedOverAndF2EndsOnTheCurrentItem) {
    Item(0, "Info:", 'F', 0, 0, 0, 8);
    Item(1, "A:", 'I', 1, 0, 9, 8);
    Item(2, "Info:", 'F', 0, 0, 0, 8);
    Item(3, "B:", 'I', 2, 0, 9, 8);
    script = [this] {
        Enter();                   // item 2, past 3, to 4
        Extended(host::VkUp, 72);  // back past 3 to 2
        Extended(host::VkUp, 72);  // past 1: stays at the first editable row
        Plain(host::VkF1 + 1, 60); // F2
    };
    EXPECT_EQ(9, Run(4));
    EXPECT_FLOAT_EQ(2.0f, items[19].minimum);
    EXPECT_EQ(9, items[1].decimals) << "the current item carries an end code above 8";
}

TEST_F(ParamDialogTest, CountZeroWritesNothingAndAYesOnADItemEnds) {
    items[19].minimum = -7;
    EXPECT_EQ(3, Run(0));
    EXPECT_FLOAT_EQ(-7.0f, items[19].minimum);

    Item(0, "Go:", 'D', 0, 0, 1, 8);
    Item(1, "A:", 'I', 1, 0, 9, 8);
    script = [this] { Text("j"), Enter(); };
    EXPECT_EQ(2, Run(2));
    EXPECT_FLOAT_EQ(1.0f, items[0].value);
    EXPECT_FLOAT_EQ(2.0f, items[19].minimum) << "the dialog ended before the second row was edited";
}

TEST_F(ParamDialogTest, YesNoColoursAndTheUnitOfALabel) {
    // Two rows: y1 = 464, row 2 on text row 32. The label of 20 characters widens the label
    // column: W = 8 (20 + 3 + 8) = 248, x1 = 504, label column 64, value column 85 (x = 680).
    auto colours = [this](char kind, float value) {
        Item(0, "Level Z        [mm]:", 'I', 1, 0, 9, 8);
        Item(1, "Switch:", kind, value, 0, 1, 8);
        // The text's own colour is its pixel farthest from the white box (the others are blends).
        uint32_t found = 0xFFFFFF;
        auto sum = [](uint32_t c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
        int unitPixels = 0, labelPixels = 0, gapPixels = 0;
        const int unitWidth = TextWidthSmall(Str255("[mm]"));
        script = [&] {
            Host().ScriptCall([&] {
                for (int y = 16 * 32 + 5; y <= 16 * 32 + 14; ++y)
                    for (int x = 684; x < 680 + 60; ++x)
                        if (sum(Pixel(x, y)) < sum(found)) found = Pixel(x, y);
                // "[mm]" ends 8 pixels left of the value column; "Level Z" starts at the label
                // column.
                const int row = 16 * 31;
                for (int y = row + 4; y <= row + 15; ++y) {
                    for (int x = 680 - 8 - 30; x < 680 - 8; ++x) unitPixels += Pixel(x, y) == 0;
                    for (int x = 580; x < 680 - 8 - unitWidth - 1; ++x)
                        gapPixels += Pixel(x, y) == 0;
                    for (int x = 8 * 64; x < 8 * 64 + 40; ++x) labelPixels += Pixel(x, y) == 0;
                }
            });
            Host().ScriptWait(20);
            Plain(host::VkEscape, 1);
        };
        Run(2);
        EXPECT_GT(unitPixels, 0);
        EXPECT_GT(labelPixels, 0);
        EXPECT_EQ(0, gapPixels) << "the blanks between the name and the unit are not drawn";
        return found;
    };
    const auto cNo = colours('C', 0), cYes = colours('C', 1), lowNo = colours('c', 0),
               lowYes = colours('c', 1);
    EXPECT_NE(0xFFFFFFu, cNo);
    EXPECT_NE(cNo, cYes);
    EXPECT_EQ(cNo, lowYes);
    EXPECT_EQ(cYes, lowNo);
}

TEST_F(ParamDialogTest, EditValuesDialogCopiesTheValuesBack) {
    struct Case {
        std::function<void(ParamDialogTest&)> keys;
        float a, b;
        int endCode;
    };
    const Case cases[] = {
        {[](ParamDialogTest& t) { t.Text("5"), t.Enter(), t.Text("6"), t.Enter(); }, 5, 6, 2},
        {[](ParamDialogTest& t) { t.Text("5"), t.Enter(), t.Plain(host::VkEscape, 1); }, 1, 2, 3},
        {[](ParamDialogTest& t) {
             t.Text("99999"), t.Enter(), t.Text("-3"), t.Plain(host::VkF1, 59);
         },
         -3, 2, 8},
    };
    for (const auto& c : cases) {
        Host().ScriptWait(20);
        c.keys(*this);
        float a = 1, b = 2, unused3 = 3, unused4 = 4;
        uint8_t endCode = 0;
        EditValuesDialog(Str255("Values"), Str255("A:"), a, Str255("B:"), b, Str255("C:"), unused3,
                         Str255("D:"), unused4, 2, endCode);
        EXPECT_FLOAT_EQ(c.a, a);
        EXPECT_FLOAT_EQ(c.b, b);
        EXPECT_FLOAT_EQ(3.0f, unused3);
        EXPECT_EQ(c.endCode, endCode);
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
}

int chooserCalls = 0;
void PickTool7() {
    ++chooserCalls;
    ParamDialogs.ToolChooserValue = 7;
}

TEST_F(ParamDialogTest, ToolItemMiddleClickRunsTheChooser) {
    ParamDialogs.ToolChooserHook = PickTool7;
    Item(0, "Tool:", 'W', 2, 1, 200, 8);
    items[0].previewFlags = 0x31;
    script = [this] {
        Click(10, 10, host::MouseButton::Middle);
        ClickOk(1 + 9 - 0); // the tool preview adds 9 rows
    };
    // With the preview: P = 13, Lw stays 15; E = 9, lines = 1 + 3 + 9.
    EXPECT_EQ(8, Run(1));
    EXPECT_EQ(1, chooserCalls);
    EXPECT_EQ(3, ParamDialogs.ToolChooserVariant);
    EXPECT_FLOAT_EQ(7.0f, items[0].value);
}

TEST_F(ParamDialogTest, ARepaintRedrawsTheDialogAndIsPassedOn) {
    Item(0, "A:", 'I', 1, 0, 9, 8);
    Item(1, "B:", 'I', 2, 0, 9, 8);
    script = [this] {
        Host().ScriptCall([] { ScreenFrame.ScreenState = 2; });
        Host().ScriptWait(20);
        Text("5"), Enter();
        Enter();
    };
    EXPECT_EQ(2, Run(2));
    EXPECT_FLOAT_EQ(5.0f, items[0].value);
    EXPECT_EQ(2, ScreenFrame.ScreenState);
}

int16_t chooserLayer = -1;
bool PickLayer12(int16_t& layer) {
    chooserLayer = layer;
    layer = 12;
    return true;
}

TEST_F(ParamDialogTest, LayerItemMiddleClickOpensTheChooserAtLayerZeroForANegativeValue) {
    ParamDialogs.LayerChooserHook = PickLayer12;
    Item(0, "Layer:", 'L', -3, -10, 49, 8);
    Item(1, "A:", 'I', 1, 0, 9, 8);
    script = [this] {
        Click(10, 10, host::MouseButton::Middle);
        ClickOk(2);
    };
    EXPECT_EQ(8, Run(2));
    EXPECT_EQ(0, chooserLayer);
    EXPECT_FLOAT_EQ(12.0f, items[0].value);
    EXPECT_FLOAT_EQ(1.0f, items[19].minimum) << "the chooser leaves the dialog on its item";
}

TEST_F(ParamDialogTest, ADialogOfMoreThanTwentyItemsRestoresThemAllOnCancel) {
    TDialogItem many[25];
    for (int k = 0; k < 25; ++k) {
        many[k].label = "Value:";
        many[k].kind = 'I';
        many[k].value = static_cast<float>(k);
    }
    auto run = [&](std::function<void()> keys) {
        // The 20th record carries the results: a caller sets its item up again before a call.
        for (auto& it : many) it.maximum = 100, it.minimum = 0, it.width = 8;
        Host().ScriptWait(20);
        keys();
        uint8_t code = 99;
        ParamDialog(Str255("Many"), many, 25, 5, -1, code);
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
        return code;
    };
    EXPECT_EQ(3, run([this] {
                  for (int k = 0; k < 23; ++k) Text("9"), Enter();
                  Plain(host::VkEscape, 1);
              }));
    for (int k = 0; k < 25; ++k) EXPECT_FLOAT_EQ(many[k].value, static_cast<float>(k)) << k;
    EXPECT_EQ(0, many[19].width) << "not changed";

    // Confirmed with only the 23rd item changed: the change is seen.
    EXPECT_EQ(8, run([this] {
                  for (int k = 0; k < 22; ++k) Enter();
                  Text("77"), Plain(host::VkF1, 59);
              }));
    EXPECT_FLOAT_EQ(many[22].value, 77);
    EXPECT_EQ(1, many[19].width) << "changed";
    EXPECT_FLOAT_EQ(23.0f, many[19].minimum);
}

TEST_F(ParamDialogTest, TheLayerChooserPicksFromTheLayerList) {
    ParamDialogs.LayerChooserHook = ChooseLayer;
    LayerFiles.HighestLayer = 5;
    LayerFiles.ActiveLayer = 4;
    Item(0, "Layer:", 'L', 1, 0, 49, 8);
    Item(1, "A:", 'I', 1, 0, 9, 8);
    script = [this] {
        Plain(host::VkF1 + 1, 60); // F2 opens the list
        Host().ScriptWait(50);
        // The list at the right edge: layer 2 in the third row of the first column.
        Click(Win.ScreenMaxX - 592 + 16 + 100, 48 + 2 * 20 + 10);
        Host().ScriptWait(50);
        Plain(host::VkF1, 59);
    };
    EXPECT_EQ(8, Run(2));
    EXPECT_FLOAT_EQ(2.0f, items[0].value);
    EXPECT_EQ(4, LayerFiles.ActiveLayer) << "the active layer stays";

    Item(0, "Layer:", 'L', 3, 0, 49, 8);
    script = [this] {
        Plain(host::VkF1 + 1, 60);
        Host().ScriptWait(50);
        Plain(host::VkEscape, 1); // nothing picked
        Host().ScriptWait(50);
        Plain(host::VkF1, 59);
    };
    EXPECT_EQ(8, Run(2));
    EXPECT_FLOAT_EQ(3.0f, items[0].value);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
