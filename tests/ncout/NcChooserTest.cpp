// The controller chooser and the NC output settings popup in headless sessions: choosing by
// code and by name, scrolling, the order buttons, OK and Esc; the popup's controller box, value
// rows, special settings, OK and cancel.
#include "tests/ncout/NcDialogFixture.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using NcChooser = NcDialogTest;

int32_t RunChooser() {
    ChooseControllerForm();
    return ControllerChooser.ChosenControllerIndex;
}

TEST_F(NcChooser, ChoosesByCodeOrderAndScrollsToTheLastEntries) {
    Chooser(ChooserControl::Row, 3);
    Chooser(ChooserControl::Ok);
    EXPECT_EQ(RunChooser(), 3);
    EXPECT_EQ(ControllerChooser.ChosenControllerName.view(), Settings().Controllers[3].view());
    EXPECT_TRUE(Host().ScriptDone());

    // Paging past the end stops at entries 107-124; the last row is the last entry.
    for (int i = 0; i < 7; ++i) PageDown();
    Chooser(ChooserControl::Row, 17);
    Chooser(ChooserControl::Ok);
    EXPECT_EQ(RunChooser(), 124);
    EXPECT_EQ(ControllerChooser.FirstVisibleRow, 107);

    // The scroll arrows move one entry.
    Chooser(ChooserControl::ScrollDown);
    Chooser(ChooserControl::ScrollDown);
    Chooser(ChooserControl::ScrollUp);
    Chooser(ChooserControl::Row, 0);
    Chooser(ChooserControl::Ok);
    EXPECT_EQ(RunChooser(), 1);
    EXPECT_TRUE(ControllerChooser.ControllerNameList.empty()) << "the list lives while it runs";
}

TEST_F(NcChooser, ChoosesByNameWhileTheCodeStaysTheTablePosition) {
    const TNcOutputSettings g = Settings();
    std::vector<std::string> names;
    for (int code = 0; code < kControllerCount; ++code) names.push_back(g.Controllers[code].str());
    std::vector<std::string> sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), ControllerNameLess);
    // Names sort without regard to case or accents: "Mécanuméric" among the M, "KÖRNER" before
    // "KOSY".
    const auto at = [&](std::string_view prefix) {
        return std::find_if(sorted.begin(), sorted.end(),
                            [&](const std::string& n) { return n.rfind(prefix, 0) == 0; }) -
               sorted.begin();
    };
    EXPECT_LT(at("Mazak M2"), at("M\xE9"
                                 "canum"));
    EXPECT_LT(at("M\xE9"
                 "canum"),
              at("MICROGRAV"));
    EXPECT_LT(at("K\xD6RNER "), at("KOSY"));

    Chooser(ChooserControl::NameOrder);
    Chooser(ChooserControl::Row, 5);
    Chooser(ChooserControl::Ok);
    const int32_t code = RunChooser();
    ASSERT_GE(code, 0);
    EXPECT_EQ(names[static_cast<size_t>(code)], sorted[5]);
}

TEST_F(NcChooser, OnlyOkLooksTheNameUpAndTheOrderButtonsForgetAChoice) {
    struct Case {
        const char* what;
        std::vector<ChooserControl> clicks;
        bool escKey;
    };
    const Case cases[] = {
        {"Esc button after a choice", {ChooserControl::Row, ChooserControl::Esc}, false},
        {"Esc key after a choice", {ChooserControl::Row}, true},
        {"order changed after the choice",
         {ChooserControl::Row, ChooserControl::NameOrder, ChooserControl::Ok},
         false},
        {"OK without a choice", {ChooserControl::Ok}, false},
    };
    for (const Case& c : cases) {
        for (ChooserControl control : c.clicks) Chooser(control, 2);
        if (c.escKey) Esc();
        EXPECT_EQ(RunChooser(), -1) << c.what;
        EXPECT_TRUE(ControllerChooser.ChosenControllerName.Empty()) << c.what;
        EXPECT_TRUE(Host().ScriptDone()) << c.what;
    }
}

TEST_F(NcChooser, TwoEntriesOfTheSameNameGiveTheLowerCode) {
    TNcOutputSettings g = Settings();
    g.Controllers[40] = g.Controllers[90];
    Store(g);
    for (int i = 0; i < 5; ++i) PageDown(); // entries 90-107
    Chooser(ChooserControl::Row, 0);
    Chooser(ChooserControl::Ok);
    EXPECT_EQ(RunChooser(), 40);
}

// ---- The settings popup ------------------------------------------------------------------------

using NcSettingsPopup = NcDialogTest;

TEST_F(NcSettingsPopup, ChoosingAControllerAndConfirmingStoresIt) {
    Area(6); // the controller name box opens the chooser
    Chooser(ChooserControl::Row, 7);
    Chooser(ChooserControl::Ok);
    Area(4);
    EXPECT_EQ(NcOutputSettingsDialog(), 7);
    EXPECT_EQ(+Settings().ControllerIndex, 7);

    // Confirming without a change returns the stored controller.
    Area(2);
    EXPECT_EQ(NcOutputSettingsDialog(), 7);
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(NcSettingsPopup, CancelKeepsTheParameterImage) {
    const std::vector<std::vector<int>> ways = {
        {5}, {1}, {-1}}; // "Cancel", title Cancel, right click
    for (const auto& way : ways) {
        Area(7); // the extension box opens the chooser as well
        Chooser(ChooserControl::Row, 9);
        Chooser(ChooserControl::Ok);
        Area(8);
        Type("12.5");
        Enter();
        Esc();
        if (way[0] < 0) {
            int16_t x = 0, y = 0;
            NcSettingsAreaPoint(0, x, y);
            Tap(x, y, host::MouseButton::Right);
        } else {
            Area(way[0]);
        }
        EXPECT_EQ(NcOutputSettingsDialog(), -1);
        EXPECT_EQ(+Settings().ControllerIndex, 0);
        EXPECT_EQ(+Settings().StartX, 0.0f);
        EXPECT_TRUE(Host().ScriptDone());
    }
}

TEST_F(NcSettingsPopup, ValueRowsAreEditedInTurn) {
    // Row 1 and on with Enter: start X, start Y, then the diameter, which a tiny value clears.
    Area(8);
    Type("12.5");
    Enter();
    Type("-3");
    Enter();
    Type("0.0005");
    Enter();
    Esc();
    Area(14); // row 7: the retract height; a negative value is refused and the old one stays
    Type("25");
    Enter();
    Esc();
    Area(4);
    ASSERT_EQ(NcOutputSettingsDialog(), 0);
    const TNcOutputSettings g = Settings();
    EXPECT_FLOAT_EQ(+g.StartX, 12.5f);
    EXPECT_FLOAT_EQ(+g.StartY, -3.0f);
    EXPECT_EQ(+g.RotaryDiameter, 0.0f);
    EXPECT_FLOAT_EQ(+g.RetractHeight, 25.0f);
}

TEST_F(NcSettingsPopup, BlockNumbersFromTheListAndTheWindowDraggedByItsTitle) {
    // Row 8 opens the list of the five numbering modes below its field; "10,20,..." is the
    // fourth and stores 3.
    int16_t x = 0, y = 0;
    NcSettingsAreaPoint(15, x, y);
    Area(15);
    Tap(x, y + 16 * 4);
    // Dragged 200 pixels left and 48 down, the rows and buttons go with the window.
    NcSettingsAreaPoint(0, x, y);
    Host().ScriptWait(20);
    Host().ScriptMouseMove(x, y);
    Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
    Host().ScriptWait(20);
    Host().ScriptMouseMove(x - 200, y + 48);
    Host().ScriptWait(20);
    Host().ScriptMouseButton(host::MouseButton::Left, false, x - 200, y + 48);
    NcSettingsAreaPoint(8, x, y);
    Tap(x - 200, y + 48);
    Type("4");
    Esc();
    NcSettingsAreaPoint(4, x, y);
    Tap(x - 200, y + 48);
    ASSERT_EQ(NcOutputSettingsDialog(), 0);
    EXPECT_TRUE(Host().ScriptDone());
    const TNcOutputSettings g = Settings();
    EXPECT_EQ(+g.BlockNumbering, 3);
    EXPECT_FLOAT_EQ(+g.StartX, 4.0f);
}

// The values stand inside their boxes where the field editor puts them: nothing of the digits
// reaches above a box's top edge, and they show inside it.
TEST_F(NcSettingsPopup, ValuesStandInsideTheirBoxes) {
    TNcOutputSettings g = Settings();
    g.StartX = 1234.5f;
    Store(g);
    TLargeArray<uint32_t> shown;
    Host().ScriptWait(20);
    Host().ScriptCall([&] { shown = Fb().pixels; });
    Area(5);
    ASSERT_EQ(NcOutputSettingsDialog(), -1);
    ASSERT_FALSE(shown.empty());
    int16_t x = 0, y = 0;
    NcSettingsAreaPoint(8, x, y); // in the second cell of the first value row's field
    const int left = x - 8, top = y - 7, right = left + 8 * 9 - 1;
    const auto at = [&](int px, int py) {
        return shown[static_cast<size_t>(py) * Fb().width + px];
    };
    // Above the box (it starts two pixels below the cell): the window's background only.
    const uint32_t back = at(left - 6, top);
    int above = 0;
    for (int py = top - 3; py <= top + 1; ++py)
        for (int px = left; px <= right; ++px) above += at(px, py) != back;
    EXPECT_EQ(above, 0);
    // Inside: "1234.500" in ink on the field's colour.
    const uint32_t field = at(left, top + 4);
    int ink = 0;
    for (int py = top + 4; py <= top + 15; ++py)
        for (int px = left; px <= right; ++px) ink += at(px, py) != field;
    EXPECT_GT(ink, 60);
}

TEST_F(NcSettingsPopup, ADialectWithoutRotaryAxisPassesOverTheDiameter) {
    TNcOutputSettings g = Settings();
    g.ControllerIndex = 39; // no rotary axis
    g.RotaryDiameter = 40.0f;
    Store(g);
    Area(9); // start Y; Enter skips the diameter and lands on the coolant row
    Type("7");
    Enter();
    Type("n");
    Enter();
    Esc();
    Area(4);
    ASSERT_EQ(NcOutputSettingsDialog(), 39);
    g = Settings();
    EXPECT_FLOAT_EQ(+g.StartY, 7.0f);
    EXPECT_EQ(+g.RotaryDiameter, 0.0f);
    EXPECT_EQ(+g.CoolantOn, 0);
}

TEST_F(NcSettingsPopup, SpecialSettingsEditTheRowOfTheShownController) {
    TNcOutputSettings g = Settings();
    g.ControllerIndex = 9;
    Store(g);
    // "Parameter" opens the options of code 9: tool change, axis letter, wrapped axis, then the
    // rotary factor x 1000.
    Area(3);
    Enter();
    Enter();
    Enter();
    Type("2500");
    Enter();
    Area(4);
    ASSERT_EQ(NcOutputSettingsDialog(), 9);
    EXPECT_FLOAT_EQ(+Settings().RotaryScale, 2.5f);
    EXPECT_EQ(Program.CurrentCommand, 0) << "the command word is restored";

    // Codes 74, 75, 101, 102 and 103 have none: "Parameter" opens nothing.
    for (int code : {74, 75, 101, 102, 103}) {
        g = Settings();
        g.ControllerIndex = static_cast<int16_t>(code);
        Store(g);
        Area(3);
        Area(4);
        EXPECT_EQ(NcOutputSettingsDialog(), code);
        EXPECT_TRUE(Host().ScriptDone()) << code;
    }
}

TEST_F(NcSettingsPopup, OptionDialogsStoreEachItemIntoItsField) {
    TNcOutputSettings g = Settings();
    g.ControllerIndex = 55;
    // Tool change, axis letter, wrapped axis; program number, coolant, part mode, retract by Z;
    // past the last item: OK.
    for (int i = 0; i < 3; ++i) Enter();
    Type("42");
    Enter();
    Enter();
    Type("j");
    Enter();
    Type("j");
    Enter();
    ControllerOptionsDialog(g);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(+g.ProgramNumber, 42);
    EXPECT_EQ(+g.PartMode, 1);
    EXPECT_EQ(+g.RetractByZWord, 1);
    EXPECT_EQ(+g.CoolantCode, 1);
    EXPECT_EQ(+g.OptionRows[55].RotaryWrapAxis, 2);

    // The signs of codes 39 and 108 are stored as +1 or -1.
    g.ControllerIndex = 108;
    Enter();
    Type("-0.5");
    Enter();
    Type("0.3");
    Enter();
    ToolChangeOptionsDialog(g);
    EXPECT_EQ(+g.OptionRows[108].AxisSign1, -1.0f);
    EXPECT_EQ(+g.OptionRows[108].AxisSign2, 1.0f);

    // Cancel keeps the copy as it was.
    g.ControllerIndex = 97;
    for (int i = 0; i < 3; ++i) Enter();
    Type("500");
    Esc();
    ControllerOptionsDialog(g);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(+g.ProgramNumber, 42);
    EXPECT_EQ(+Settings().ProgramNumber, 1) << "a special dialog writes only the copy";
}

TEST_F(NcSettingsPopup, TheDrillingKoernersToolChangeChoiceIsTheOneItsToolCallFollows) {
    // Both Koerner dialects call their tools by the tool change option of the plain Koerner's
    // row; the option dialog of the drilling Koerner edits that very option.
    TNcOutputSettings g = Settings();
    g.ControllerIndex = 78;
    g.OptionRows[2].ToolChangeCode = 1;
    g.OptionRows[78].ToolChangeCode = 1;
    // Tool change: Page Up opens its list, Down picks the second form; axis letter, wrapped
    // axis; past the last item: OK.
    Keys(Key(host::VkPrior, 73, true));
    Keys(Key(host::VkDown, 80, true));
    for (int i = 0; i < 3; ++i) Enter();
    ControllerOptionsDialog(g);
    EXPECT_TRUE(Host().ScriptDone());
    const auto call = [&g](int32_t code) {
        auto s = std::make_unique<NcWriterState>();
        InitNcWriterState(*s, code, g);
        s->CurrentTool = 7;
        return NcToolCall(*s);
    };
    EXPECT_EQ(call(78), "T0") << "the choice made for the drilling Koerner";
    EXPECT_EQ(call(2), "T0") << "one option for both";

    // Opened again, the dialog shows that choice: confirmed as it stands, it stays.
    g.OptionRows[78].ToolChangeCode = 1;
    for (int i = 0; i < 3; ++i) Enter();
    ControllerOptionsDialog(g);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(call(78), "T0");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
