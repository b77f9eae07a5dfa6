// The feature dialog as a user meets it: its place on the screen and the cells of its rows,
// the colour of the tool number on its layer colour, sessions that type values, step the tool
// and the layer with the page keys, confirm with Enter, F1 or OK and cancel with Esc or Cancel,
// a fixed tool that stays the active layer's, and the dialog's picture.
#include "toolpath/features/FeatureDialogs.h"

#include "kernel/ToolTable.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "state/LayerState.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class FeatureDialog : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        TToolTable tools;
        ReadToolTable(tools);
        for (int n = 0; n < 10; ++n) {
            tools.Tools[n].WSt = static_cast<uint16_t>(n + 1);
            tools.Tools[n].FrS = 0.2f + 0.1f * n;
            tools.Tools[n].FWi = 30;
            tools.Tools[n].SnR = 3;
            tools.Tools[n].FEt = 2;
        }
        WriteToolTable(tools);
        rows_[0] = Row("Diameter", 5, 0, 100);
        rows_[1] = Row("Depth per turn", 1, 0.01f, 10);
    }
    static TFeatureValueRow Row(const char* label, float value, float minimum, float maximum) {
        TFeatureValueRow r;
        r.Label = Str255(label);
        r.Value = value;
        r.Minimum = minimum;
        r.Maximum = maximum;
        return r;
    }
    uint8_t Run(int count, int16_t& layer, int16_t& tool) {
        uint8_t result = 0;
        FeatureParamDialog(Str255("Spiral drilling"), Str255("SpBohrBild"), 220, result, count,
                           rows_, layer, tool);
        EXPECT_TRUE(Host().ScriptDone()) << "the dialog left script steps unread";
        return result;
    }
    void Key(uint8_t vk, uint8_t scan) {
        Host().ScriptWait(20);
        Host().ScriptKey(test::Key(vk, scan));
    }
    void ClickAt(int x, int y) {
        Host().ScriptWait(20);
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
    }
    TFeatureValueRow rows_[4];
};

TEST_F(FeatureDialog, ThePopupIsCentredWithItsRowsOnTheCellGrid) {
    const TFeatureDialogLayout l = FeatureDialogLayout(220);
    EXPECT_EQ(l.X2 - l.X1 + 1, 528);
    EXPECT_EQ(l.Y2 - l.Y1 + 1, 238);
    EXPECT_EQ(l.X1 % 8, 0);
    EXPECT_EQ(l.Y1 % 16, 0);
    // The centre lies within a cell of the screen's centre.
    EXPECT_NEAR((l.X1 + l.X2) / 2.0, Win.ScreenMaxX / 2.0, 8);
    EXPECT_NEAR((l.Y1 + l.Y2) / 2.0, Win.ScreenMaxY / 2.0, 16);
    // Rows 7 (tool), 8 (layer) and 10 to 13 (values) inside the popup, clear of the separators
    // 105 and 153 pixels below its top; the fields right of the picture and inside the popup.
    for (int row : {7, 8, 10, 13}) {
        const int top = 16 * (l.FirstCellRow + row) - l.Y1;
        EXPECT_GE(top, 0) << row;
        EXPECT_LE(top + 16, 238) << row;
        EXPECT_FALSE(top <= 105 && 105 < top + 16) << row;
        EXPECT_FALSE(top <= 153 && 153 < top + 16) << row;
    }
    // From the left: the picture, the tool profile, the labels, the fields.
    EXPECT_GT(+l.Picture.x1, l.X1);
    EXPECT_GT(+l.Profile.x1, +l.Picture.x2);
    EXPECT_LT(+l.Profile.x2, 8 * l.LabelColumn);
    EXPECT_GT(+l.Picture.y1, l.Y1 + 22) << "below the title bar";
    EXPECT_LT(+l.Picture.y2, l.Y2);
    EXPECT_LT(+l.Profile.y2, +l.Ok.y1) << "OK and Cancel below the profile";
    EXPECT_LT(+l.Ok.x2, +l.Cancel.x1);
    EXPECT_LE(+l.Cancel.y2, l.Y2);
    EXPECT_LT(+l.Cancel.x2, 8 * l.LabelColumn);
    EXPECT_GE(8 * l.FieldColumn - 8 * l.LabelColumn, 140) << "room for a label of 20 letters";
    EXPECT_LE(8 * (l.FieldColumn + 8), l.X2 - 4);
    // Dragged elsewhere, everything moves with it.
    const TFeatureDialogLayout m = FeatureDialogLayoutAt(l.X1 + 80, l.Y1 + 32, 220);
    EXPECT_EQ(+m.Picture.x1 - +l.Picture.x1, 80);
    EXPECT_EQ(+m.Profile.y1 - +l.Profile.y1, 32);
    EXPECT_EQ(m.FieldColumn - l.FieldColumn, 10);
    EXPECT_EQ(m.LabelColumn - l.LabelColumn, 10);
    EXPECT_EQ(m.FirstCellRow - l.FirstCellRow, 2);
}

TEST_F(FeatureDialog, TheToolNumberIsDarkOnLightLayerColours) {
    const struct {
        int16_t colour, text;
    } cases[] = {{7, 274}, {9, 274}, {10, 274}, {11, 274}, {13, 274}, {14, 274},
                 {1, 15},  {2, 15},  {8, 15},   {12, 15},  {15, 15}};
    for (const auto& c : cases) EXPECT_EQ(ToolCellTextColour(c.colour), c.text) << c.colour;
}

TEST_F(FeatureDialog, TypedValuesAndSteppedToolAndLayerAreTaken) {
    int16_t layer = 1, tool = 3;
    Type("6");              // tool 6
    Key(host::VkPrior, 73); // layer 1 -> 2
    Enter();                // on to the first value
    Type("7.5");            // first value
    Type("2.25");           // the last value: Enter confirms
    EXPECT_EQ(Run(2, layer, tool), 8);
    EXPECT_EQ(tool, 6);
    EXPECT_EQ(layer, 2);
    EXPECT_FLOAT_EQ(rows_[0].Value, 7.5f);
    EXPECT_FLOAT_EQ(rows_[1].Value, 2.25f);

    // The page keys step the tool within 0 .. 199.
    tool = 199;
    Key(host::VkPrior, 73);
    Key(host::VkNext, 81);
    Key(host::VkNext, 81);
    Key(host::VkF1, 59);
    EXPECT_EQ(Run(2, layer, tool), 8);
    EXPECT_EQ(tool, 197);
}

TEST_F(FeatureDialog, CancelKeepsEveryValue) {
    int16_t layer = 1, tool = 3;
    Type("9");
    Type("2");
    Type("44");
    Esc();
    EXPECT_EQ(Run(2, layer, tool), 3);
    EXPECT_EQ(tool, 3);
    EXPECT_EQ(layer, 1);
    EXPECT_FLOAT_EQ(rows_[0].Value, 5);
    EXPECT_FLOAT_EQ(rows_[1].Value, 1);

    // The same with the Cancel button.
    const TFeatureDialogLayout l = FeatureDialogLayout(220);
    Type("12.5");
    ClickAt((l.Cancel.x1 + l.Cancel.x2) / 2, (l.Cancel.y1 + l.Cancel.y2) / 2);
    EXPECT_EQ(Run(2, layer, tool), 3);
    EXPECT_FLOAT_EQ(rows_[0].Value, 5);
}

TEST_F(FeatureDialog, AFixedToolStaysTheActiveLayersAndTheValuesComeFirst) {
    SetActiveLayer(2);
    int16_t layer = 2, tool = -1;
    // The first key goes to the first value: the tool and the layer are passed over.
    Type("8");
    Key(host::VkF1, 59);
    EXPECT_EQ(Run(2, layer, tool), 8);
    EXPECT_EQ(tool, 2);
    EXPECT_FLOAT_EQ(rows_[0].Value, 8);
    EXPECT_FLOAT_EQ(rows_[1].Value, 1);
    // Up from the first value stays there.
    tool = -1;
    Key(host::VkUp, 72);
    Type("3");
    Key(host::VkF1, 59);
    EXPECT_EQ(Run(2, layer, tool), 8);
    EXPECT_FLOAT_EQ(rows_[0].Value, 3);
    EXPECT_EQ(tool, 2);
}

TEST_F(FeatureDialog, WithoutValuesOnlyTheToolAndLayerOrTheButtons) {
    // Nothing to type with a fixed tool and no values: OK answers.
    int16_t layer = 0, tool = -1;
    const TFeatureDialogLayout l = FeatureDialogLayout(220);
    ClickAt((l.Ok.x1 + l.Ok.x2) / 2, (l.Ok.y1 + l.Ok.y2) / 2);
    EXPECT_EQ(Run(0, layer, tool), 8);
    // With a tool of its own: the tool and the layer rows, Enter on the layer confirms.
    tool = 4;
    Type("5");
    Type("3");
    EXPECT_EQ(Run(0, layer, tool), 8);
    EXPECT_EQ(tool, 5);
    EXPECT_EQ(layer, 3);
}

TEST_F(FeatureDialog, TheDialogAsItsReferencePicture) {
    SetActiveLayer(1);
    int16_t layer = 1, tool = 4;
    host::Framebuffer shot;
    const TFeatureDialogLayout l = FeatureDialogLayout(220);
    Host().ScriptWait(40);
    Host().ScriptCall([&] {
        const auto& fb = Host().Fb();
        shot.Resize(l.X2 - l.X1 + 1, l.Y2 - l.Y1 + 1, 0);
        for (int y = l.Y1; y <= l.Y2; ++y)
            for (int x = l.X1; x <= l.X2; ++x) shot.Row(y - l.Y1)[x - l.X1] = fb.At(x, y);
    });
    Esc();
    EXPECT_EQ(Run(2, layer, tool), 3);
    ASSERT_GT(shot.width, 0);
    if (!MatchReferencePicture(shot, "tests/toolpath/data/FeatureDialog.png"))
        GTEST_SKIP() << "reference written";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
