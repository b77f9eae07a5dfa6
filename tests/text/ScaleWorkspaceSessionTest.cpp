// The scale workspace as a user runs it from the Text menu, through the side menus of the ruler,
// the dial and the label texts: the ruler switched to a dial, the dial looked at, then engraved
// into the layer chosen there and taken back by one undo step; the side panel shows the values.
#include "frame/HMenue.h"
#include "machine/TabbedPanel.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HStepper.h"
#include "platform/HToolBar.h"
#include "platform/MenuData.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/LayerListClicks.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "tests/support/StepperClicks.h"
#include "text/Scales.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/Undo.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ScaleWorkspaceSession : public SessionTest {
  protected:
    // A click on entry n of the icon menu that shows at that moment, with time for what it opens.
    void ClickEntry(int n) {
        ScriptIconMenuClick(n);
        Host().ScriptWait(300);
    }
    // A click on the side-panel row of the command in the menu shown at that moment, with time
    // for what it opens.
    void ClickCommand(uint16_t command) {
        for (bool down : {true, false}) {
            Host().ScriptCall([this, command, down] {
                int line = 0;
                for (int16_t k = 1; k <= kMenuGroupLines && line == 0; ++k)
                    if (ReadMenuEntry(Program.MenuMode, k).command == command) line = k;
                ASSERT_GT(line, 0) << "no row of " << command << " in menu " << Program.MenuMode;
                const int x = ScreenLayout.SidePanelLeft + 40;
                const int y = FrameAreas.SidePanelArea.top + 17 * line + 8;
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
            Host().ScriptWait(60);
        }
        Host().ScriptWait(300);
    }
    // The label of a row of a menu, up to its ":" (read while the program runs).
    static std::string Label(int16_t menu, int row) {
        const std::string t(ReadMenuEntry(menu, static_cast<int16_t>(row + 1)).text.view());
        return t.substr(0, t.find(':') + 1);
    }
    // The text of a side-panel row as it shows: its label and its value.
    static std::string Row(int row) { return std::string(Menus.SidePanelRows[row].text.view()); }
    // A press and release of the button at a point of the drawing, the pointer moved there first.
    void ClickWorld(float x, float y, host::MouseButton button = host::MouseButton::Left) {
        MoveToWorld(x, y);
        for (bool down : {true, false}) {
            Host().ScriptCall([this, x, y, button, down] {
                int16_t sx = 0, sy = 0;
                WorldToScreen(x, y, sx, sy);
                Host().Input().MouseButtonEvent(button, down, sx, sy);
            });
            Host().ScriptWait(60);
        }
        Host().ScriptWait(200);
    }
    void MoveToWorld(float x, float y) {
        Host().ScriptCall([this, x, y] {
            int16_t sx = 0, sy = 0;
            WorldToScreen(x, y, sx, sy);
            Host().Input().MouseMove(sx, sy);
        });
        Host().ScriptWait(100);
    }
    // A click on the minus or plus button of the stepper box that is open by then.
    void ClickStepper(bool plus) {
        ScriptStepperClick(Host(), plus);
        Host().ScriptWait(450); // a button held steps again only after 0.4 s
    }
    static uint32_t Fbc(TColourCode code) { return SwapRedBlue(ColourCodeToRgb(code)); }
    static uint32_t PixelAt(const host::Framebuffer& fb, float x, float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return fb.At(sx, sy);
    }
    // The two pictures differ within a pixel of the point.
    static bool ChangedNear(const host::Framebuffer& a, const host::Framebuffer& b, float x,
                            float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        for (int dx = -1; dx <= 1; ++dx)
            if (a.At(sx + dx, sy) != b.At(sx + dx, sy)) return true;
        return false;
    }
    // A vertical tick of the colour within a pixel of the point.
    static bool TickAt(const host::Framebuffer& fb, float x, float y, uint32_t colour) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        for (int dx = -1; dx <= 1; ++dx)
            if (fb.At(sx + dx, sy) == colour) return true;
        return false;
    }
    static TScaleRecord Ruler() {
        TScaleRecord r;
        r.OriginX = 10, r.OriginY = 10;
        r.Length = 80;
        return r;
    }
    void StartWith(const TScaleRecord& r) {
        auto g = ReadParamGroupBytes(4);
        std::memcpy(g.data() + 9, &r, sizeof r);
        WriteParamGroup(4, g.data(), static_cast<uint16_t>(g.size()));
    }
    // The scale as the workspace keeps it for the next run.
    TScaleRecord Stored() const {
        TScaleRecord r;
        TScaleLabels labels;
        ResetScaleLabels(labels);
        EXPECT_TRUE(LoadScaleFileBytes(ReadFile(kScaleFile), r, labels));
        return r;
    }
    static TScaleRecord Dial() {
        TScaleRecord r;
        r.OriginX = 50, r.OriginY = 30;
        r.Radius = 40;
        r.StartAngle = 180, r.EndAngle = 0;
        r.Levels[0] = {30, 8, 0, 1, 'J'};
        r.Levels[1] = {10, 5, 0, 1, 'N'};
        r.Levels[2] = {2, 3, 0, 1, 'N'};
        r.LabelOffset = 10;
        return r;
    }
};

TEST_F(ScaleWorkspaceSession, ADialIsShownEngravedAndUndone) {
    // Labels 0, 30 ... 180 kept from an earlier run, 4 mm high.
    TScaleRecord r = Dial();
    TScaleLabels labels;
    ResetScaleLabels(labels);
    BuildScale(r, 2, labels, 0);
    ASSERT_EQ(+labels.Header.LineCount, 7);
    NumberScaleLabels(labels, 0, 30);
    for (int i = 0; i < 7; ++i) labels.Slots[static_cast<size_t>(i)].Height = 4;
    WriteFile(kScaleFile, ScaleFileBytes(r, 2, labels));

    host::Framebuffer shot;
    size_t engraved = 0, undone = 1, other = 1;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(r);
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            ClickCommand(9913); // the dial
            Host().ScriptCall([&] { shot = Host().Fb(); });
            ClickCommand(7926);              // the active layer
            ScriptLayerListClick(Host(), 2); // layer 2
            Host().ScriptWait(300);
            ClickCommand(1529); // engrave
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                engraved = ReadFile(DrawingLayerFileName(2)).size();
                other = ReadFile(DrawingLayerFileName(0)).size();
                UndoRedo(0);
                undone = ReadFile(DrawingLayerFileName(2)).size();
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);

    // 91 ticks (every 2 degrees over 180) of two records each, then the labels' strokes.
    const std::string before = ReadFile(DrawingLayerFileName(0));
    EXPECT_GT(engraved, 91u * 2 * sizeof(TVectorRecord));
    EXPECT_EQ(undone, 0u);
    EXPECT_EQ(other, 0u); // the layer chosen in the workspace took the scale
    // The dial was kept for the next run, with its kind.
    TScaleRecord kept;
    TScaleLabels keptLabels;
    ResetScaleLabels(keptLabels);
    ASSERT_TRUE(LoadScaleFileBytes(ReadFile(kScaleFile), kept, keptLabels));
    EXPECT_EQ(+kept.Kind, 2);
    EXPECT_EQ(std::string(keptLabels.Slots[6].Text.view()), "180");
    ASSERT_GT(shot.width, 0);
    if (!MatchReferencePicture(shot, "tests/text/data/ScaleDial.png"))
        GTEST_SKIP() << "wrote the reference";
}

// The side panel shows the values of the ruler, and of the dial once the scale turns into one,
// each in the row of its command: three decimals, no spacing for a level not in use, the
// division by name; a tick position and a label orientation that no menu offers are shown (and
// kept) as the first ones. The picture of the tick position changes with the choice. The
// commands come through the program's input loop, which journals them.
TEST_F(ScaleWorkspaceSession, TheSidePanelShowsTheValuesOfTheRulerAndTheDial) {
    TScaleRecord start = Ruler();
    start.Angle = 15;
    start.LinearPosition = 'Q';
    start.LabelOrientation = 'W';
    start.ScaleType = 1;
    start.ArcsineDivisions = 5;
    start.LabelOffset = -2.5f;
    start.Levels[1].Spacing = -5; // not in use either
    struct TShown {
        int16_t menu;
        std::vector<std::string> rows;   // rows 0 .. 14 as shown
        std::vector<std::string> labels; // and their labels in the menu, up to the ":"
        char position = 0, orientation = 0;
    } ruler, dial;
    const auto take = [](TShown& shown) {
        shown.menu = Program.MenuMode;
        for (int r = 0; r <= 14; ++r) {
            shown.rows.push_back(Row(r));
            shown.labels.push_back(Label(shown.menu, r));
        }
        shown.position = ScaleWorkspace.Record.LinearPosition;
        shown.orientation = ScaleWorkspace.Record.LabelOrientation;
    };
    // The picture of the ruler's tick position (row 4) at the right of the panel.
    struct TPicture {
        std::vector<uint32_t> pixels;
    } above, below;
    const auto picture = [this](TPicture& p) {
        const int x0 = FrameAreas.SidePanelArea.right - 16 - 8;
        const int y0 = FrameAreas.SidePanelArea.top + 17 * 4 + 19;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 16; ++x) p.pixels.push_back(Host().Fb().At(x, y));
    };
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(start);
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                take(ruler);
                picture(above);
            });
            ClickCommand(1514); // the tick position: below
            ClickEntry(3);
            Host().ScriptCall([&] { picture(below); });
            ClickCommand(9913); // the dial
            Host().ScriptCall([&] { take(dial); });
            ClickCommand(9900);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);

    struct TRow {
        int row;
        const char* value; // nullptr: a picture
    };
    const TRow rulerRows[] = {{2, "  80.000"},  {3, "  15.000"},  {4, nullptr},  {5, "  10.000"},
                              {6, ""},          {7, "   1.000"},  {8, ""},       {9, ""},
                              {10, " ASin(x)"}, {11, "  -2.500"}, {12, nullptr}, {13, nullptr}};
    const TRow dialRows[] = {{2, "  50.000"}, {3, " 180.000"},  {4, "   0.000"},  {5, nullptr},
                             {6, "  10.000"}, {7, ""},          {8, "   1.000"},  {9, ""},
                             {10, ""},        {11, " ASin(x)"}, {12, "  -2.500"}, {13, nullptr},
                             {14, nullptr}};
    for (const auto& [shown, rows] :
         {std::pair{&ruler, std::vector<TRow>(std::begin(rulerRows), std::end(rulerRows))},
          std::pair{&dial, std::vector<TRow>(std::begin(dialRows), std::end(dialRows))}}) {
        ASSERT_EQ(shown->rows.size(), 15u);
        for (const TRow& r : rows) {
            SCOPED_TRACE(std::to_string(shown->menu) + ": row " + std::to_string(r.row));
            const std::string l = shown->labels[static_cast<size_t>(r.row)];
            ASSERT_FALSE(l.empty());
            // A picture row keeps its label alone; the picture stands at the right.
            EXPECT_EQ(shown->rows[static_cast<size_t>(r.row)],
                      r.value ? l + r.value : l + std::string(1, '\0'));
        }
    }
    EXPECT_EQ(ruler.menu, 12);
    EXPECT_EQ(dial.menu, 13);
    EXPECT_EQ(ruler.position, 'O');
    EXPECT_EQ(ruler.orientation, 'H');
    // The picture shows the position chosen.
    ASSERT_EQ(above.pixels.size(), 256u);
    EXPECT_NE(above.pixels, below.pixels);
    EXPECT_GT(std::set<uint32_t>(above.pixels.begin(), above.pixels.end()).size(), 1u);
    const TScaleRecord kept = Stored();
    EXPECT_EQ(kept.LinearPosition, 'U');
    EXPECT_EQ(+kept.Kind, 2);
    const std::string journal = ReadFile("MENUREC.TXT");
    for (const char* c : {"#9912 ", "#1514 ", "#9913 ", "#9900 "})
        EXPECT_NE(journal.find(c), std::string::npos) << c;
}

// The origin follows the mouse as the scale's outline and lands where the left button is
// pressed; the right button leaves it; a typed point wins over the mouse. The length steps live.
TEST_F(ScaleWorkspaceSession, TheOriginIsDraggedAndTheLengthStepsLive) {
    host::Framebuffer before, dragging, afterDrag, stepping;
    TScaleRecord dragged{}, kept{};
    uint32_t scale = 0;
    std::string lengthRow;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(Ruler());
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                before = Host().Fb();
                scale = Fbc(13);
            });
            ClickCommand(1510); // the origin
            MoveToWorld(40, 50);
            Host().ScriptCall([&] { dragging = Host().Fb(); });
            ClickWorld(40, 50);
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                dragged = ScaleWorkspace.Record;
                afterDrag = Host().Fb();
            });
            ClickCommand(1510);
            ClickWorld(70, 20, host::MouseButton::Right);
            Host().ScriptWait(300);
            Host().ScriptCall([&] { kept = ScaleWorkspace.Record; });
            ClickCommand(1510);
            MoveToWorld(60, 60);
            Host().ScriptText("5 30");
            ClickWorld(60, 60);
            Host().ScriptWait(300);
            ClickCommand(1511); // the length: ticks every 1 mm, so steps of 1 mm
            ClickStepper(true);
            ClickStepper(true);
            Host().ScriptCall([&] { stepping = Host().Fb(); });
            ScriptConfirm();
            Host().ScriptWait(300);
            Host().ScriptCall([&] { lengthRow = Row(2); });
            ClickCommand(9900); // back to the drawing
            Host().ScriptWait(300);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);

    // One pixel of the view is a tenth of a millimetre or so.
    EXPECT_NEAR(+dragged.OriginX, 40, 0.2);
    EXPECT_NEAR(+dragged.OriginY, 50, 0.2);
    EXPECT_FLOAT_EQ(+kept.OriginX, +dragged.OriginX);
    EXPECT_FLOAT_EQ(+kept.OriginY, +dragged.OriginY);
    const TScaleRecord r = Stored();
    EXPECT_FLOAT_EQ(+r.OriginX, 5);
    EXPECT_FLOAT_EQ(+r.OriginY, 30);
    EXPECT_FLOAT_EQ(+r.Length, 82);
    // The side panel shows the length taken.
    EXPECT_NE(lengthRow.find(":  82.000"), std::string::npos) << lengthRow;

    ASSERT_GT(before.width, 0);
    ASSERT_GT(stepping.width, 0);
    // While dragging, the outline (80 mm by the 8 mm of the long ticks) stands at the mouse.
    EXPECT_NE(PixelAt(dragging, 40, 54), PixelAt(before, 40, 54));
    EXPECT_NE(PixelAt(dragging, 80, 58), PixelAt(before, 80, 58));
    // Once dropped, the long tick of the start stands at the new origin, not at the old one.
    ASSERT_NE(scale, 0u);
    // (the menu dims the screen behind it: the two pictures are compared with each other)
    EXPECT_TRUE(ChangedNear(before, afterDrag, 10, 14));
    EXPECT_TRUE(ChangedNear(before, afterDrag, 40, 54));
    EXPECT_FALSE(ChangedNear(before, afterDrag, 30, 80)); // the view elsewhere stays
    // The stepper shows the longer scale at once: a tick at 5 + 82 mm.
    EXPECT_TRUE(TickAt(stepping, 87, 31, scale));
    EXPECT_FALSE(TickAt(afterDrag, 87, 31, scale));
    if (!MatchReferencePicture(stepping, "tests/text/data/ScaleLengthStepped.png"))
        GTEST_SKIP() << "wrote the reference";
}

// The label texts: each label steps its own slant and width, picks its case and font and gets
// its text typed; labels not typed yet take the format, typed ones keep theirs.
TEST_F(ScaleWorkspaceSession, EachLabelStepsItsOwnFormat) {
    std::vector<std::string> panel, rowLabels; // the label texts' side panel after the two steppers
    int16_t panelMenu = 0;
    TScaleRecord r = Ruler();
    TScaleLabels labels;
    ResetScaleLabels(labels);
    BuildScale(r, 1, labels, 0);
    ASSERT_EQ(+labels.Header.LineCount, 9); // 0, 10 ... 80
    for (int i = 0; i < 3; ++i) {
        labels.Slots[static_cast<size_t>(i)].Text = std::to_string(10 * i);
        labels.Slots[static_cast<size_t>(i)].Height = 4;
    }
    WriteFile(kScaleFile, ScaleFileBytes(r, 1, labels));

    host::Framebuffer shot;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(r);
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            ClickCommand(9914); // the label texts
            ClickCommand(1346); // the next label: "10"
            ClickCommand(1326); // slant: 0 by 0.5 to 1
            ClickStepper(true);
            ClickStepper(true);
            ScriptConfirm();
            Host().ScriptWait(300);
            ClickCommand(1324); // width factor: 1 by 0.05 to 0.95
            ClickStepper(false);
            ScriptConfirm();
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                for (int r = 0; r <= 8; ++r)
                    panel.push_back(Row(r)), rowLabels.push_back(Label(14, r));
                panelMenu = Program.MenuMode;
            });
            ClickCommand(1321); // case
            ClickEntry(1);      // capitals
            ClickCommand(1320); // font: the next one in the list
            Host().ScriptWait(300);
            Host().ScriptKey(Key(host::VkDown, 80, true));
            Host().ScriptWait(100);
            Host().ScriptKey(Key(host::VkReturn, 28));
            Host().ScriptWait(300);
            ClickCommand(1346);
            ClickCommand(1346); // the label at 30, not typed yet
            ClickCommand(1344); // its text, then the next one's
            Host().ScriptText("30");
            Host().ScriptKey(Key(host::VkDown, 80, true));
            Host().ScriptWait(200);
            Host().ScriptText("40");
            Host().ScriptKey(Key(host::VkReturn, 28));
            Host().ScriptWait(300);
            Host().ScriptCall([&] { shot = Host().Fb(); });
            ClickCommand(9900); // back to the scale
            ClickCommand(9900);
            Host().ScriptWait(300);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);

    TScaleRecord kept;
    TScaleLabels out;
    ResetScaleLabels(out);
    ASSERT_TRUE(LoadScaleFileBytes(ReadFile(kScaleFile), kept, out));
    ASSERT_EQ(+out.Header.LineCount, 9);
    const TTextLine& edited = out.Slots[1];
    const std::string font(edited.FontName.view());
    EXPECT_NE(font, "G1500010.HZE");
    EXPECT_NE(font.find(".HZE"), std::string::npos);
    struct Expect {
        int slot;
        const char* text;
        bool formatted; // took the new format
    } cases[] = {{0, "0", false}, {1, "10", true}, {2, "20", false}, {3, "30", true},
                 {4, "40", true}, {5, "", true},   {8, "", true}};
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.slot);
        const TTextLine& l = out.Slots[static_cast<size_t>(c.slot)];
        EXPECT_EQ(std::string(l.Text.view()), c.text);
        EXPECT_FLOAT_EQ(+l.Slant, c.formatted ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(+l.WidthFactor, c.formatted ? 0.95f : 1.0f);
        EXPECT_EQ(l.CaseMode, c.formatted ? 'G' : 'K');
        EXPECT_EQ(std::string(l.FontName.view()), c.formatted ? font : "G1500010.HZE");
        EXPECT_FLOAT_EQ(+l.Height, c.slot < 3 ? 4.0f : 10.0f);
    }
    EXPECT_EQ(edited.WidthMode, 'V');
    // The side panel showed the second label of nine with its values.
    EXPECT_EQ(panelMenu, 14);
    ASSERT_EQ(panel.size(), 9u);
    const auto label = [&rowLabels](int row) { return rowLabels[static_cast<size_t>(row)]; };
    EXPECT_EQ(panel[1], label(1) + "  2/  9");
    EXPECT_EQ(panel[2], label(2) + "G1500010.HZE");
    EXPECT_EQ(panel[4], label(4) + "   4.000"); // the height
    EXPECT_EQ(panel[5], label(5) + "   0.950"); // the width factor
    EXPECT_EQ(panel[7], label(7) + "   1.000"); // the slant
    ASSERT_GT(shot.width, 0);
    if (!MatchReferencePicture(shot, "tests/text/data/ScaleLabelTexts.png"))
        GTEST_SKIP() << "wrote the reference";
}

// The tick shape is picked from its pictures by F2 on its row of the tick level's dialog, whose
// row then shows the shape's picture; the level is kept with the scale.
TEST_F(ScaleWorkspaceSession, TheTickShapeIsPickedFromItsPictures) {
    host::Framebuffer dialog;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(Ruler());
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            ClickCommand(1517); // ticks 1
            Host().ScriptKey(Key(host::VkDown, 80, true));
            Host().ScriptWait(100);
            Host().ScriptKey(Key(0x71, 60)); // F2
            Host().ScriptWait(300);
            ClickEntry(5); // the triangle with its tip away from the line
            Host().ScriptWait(300);
            Host().ScriptKey(Key(host::VkDown, 80, true)); // the shape's row shows its picture
            Host().ScriptWait(300);
            Host().ScriptCall([&] { dialog = Host().Fb(); });
            ScriptConfirm();
            Host().ScriptWait(300);
            ClickCommand(9900);
            Host().ScriptWait(300);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    const TScaleRecord r = Stored();
    EXPECT_EQ(+r.Levels[0].Shape, 4);
    EXPECT_FLOAT_EQ(+r.Levels[0].Spacing, 10); // the other rows as they were
    EXPECT_FLOAT_EQ(+r.Levels[0].Length, 8);
    EXPECT_EQ(+r.Levels[1].Shape, 1);
    ASSERT_GT(dialog.width, 0);
    if (!MatchReferencePicture(dialog, "tests/text/data/ScaleTickShape.png"))
        GTEST_SKIP() << "wrote the reference";
}

// The view zooms out three times around its centre from the workspace's menu, and the scale is
// drawn again in the new view.
TEST_F(ScaleWorkspaceSession, TheViewZoomsOutAndShowsTheScaleAgain) {
    double before = 0, after = 0;
    bool tickMoved = false;
    host::Framebuffer first;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(Ruler());
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                before = View.ViewMaxX - View.ViewOriginX;
                first = Host().Fb();
            });
            ClickCommand(1106); // zoom out
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                after = View.ViewMaxX - View.ViewOriginX;
                // The long tick at the end of the ruler stands where the new view puts it.
                tickMoved = ChangedNear(first, Host().Fb(), 90, 17);
            });
            ClickCommand(9900);
            Host().ScriptWait(300);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    ASSERT_GT(before, 0);
    EXPECT_NEAR(after / before, 3, 0.1); // the window keeps the view's proportions
    EXPECT_TRUE(tickMoved);
}

// One label's format goes to all labels, then all texts are cleared after the question.
TEST_F(ScaleWorkspaceSession, OneFormatForAllAndTheTextsCleared) {
    TScaleRecord r = Ruler();
    TScaleLabels labels;
    ResetScaleLabels(labels);
    BuildScale(r, 1, labels, 0);
    ASSERT_EQ(+labels.Header.LineCount, 9);
    labels.Slots[1].Text = "10";
    labels.Slots[1].Height = 4;
    labels.Slots[1].Slant = 5;
    WriteFile(kScaleFile, ScaleFileBytes(r, 1, labels));
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(r);
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            ClickCommand(9914); // the label texts
            ClickCommand(1346); // the label "10"
            ClickCommand(1523); // its format for all labels
            ClickCommand(1524); // clear all texts
            Host().ScriptWait(200);
            Host().ScriptKey(Key(host::VkReturn, 28)); // yes
            Host().ScriptWait(300);
            ClickCommand(9900);
            ClickCommand(9900);
            Host().ScriptWait(300);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    TScaleRecord kept;
    TScaleLabels out;
    ResetScaleLabels(out);
    ASSERT_TRUE(LoadScaleFileBytes(ReadFile(kScaleFile), kept, out));
    ASSERT_EQ(+out.Header.LineCount, 9);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out.Slots[i].Text.len, 0);
        EXPECT_FLOAT_EQ(+out.Slots[i].Height, 4);
        EXPECT_FLOAT_EQ(+out.Slots[i].Slant, 5);
    }
}

// The numbering dialog shows the count of labels and their first and last number again after
// every field typed; confirmed, the labels take the numbers, and a cancelled one changes nothing.
TEST_F(ScaleWorkspaceSession, TheNumberingShowsItsFirstAndLastNumberAsTheyAreTyped) {
    TScaleRecord r = Ruler();
    TScaleLabels labels;
    ResetScaleLabels(labels);
    BuildScale(r, 1, labels, 0);
    ASSERT_EQ(+labels.Header.LineCount, 9);
    WriteFile(kScaleFile, ScaleFileBytes(r, 1, labels));
    std::string opened, afterStart, afterStep, afterCancelledStep, closed = "open";
    const auto type = [this](const char* text) {
        Host().ScriptText(text);
        Host().ScriptWait(60);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(100);
    };
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(r);
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            ClickCommand(9914); // the label texts
            ClickCommand(1530); // their numbering
            Host().ScriptCall([&] { opened = OpenLabelNumberingText(); });
            type("0"); // the start, then the step
            Host().ScriptCall([&] { afterStart = OpenLabelNumberingText(); });
            type("10");
            Host().ScriptCall([&] { afterStep = OpenLabelNumberingText(); });
            ScriptConfirm();
            Host().ScriptWait(300);
            ClickCommand(1530);
            Host().ScriptKey(Key(host::VkDown, 80)); // to the step
            Host().ScriptWait(100);
            type("-3");
            Host().ScriptCall([&] { afterCancelledStep = OpenLabelNumberingText(); });
            Host().ScriptKey(Key(host::VkEscape, 1));
            Host().ScriptWait(300);
            Host().ScriptCall([&] { closed = OpenLabelNumberingText(); });
            ClickCommand(9900);
            ClickCommand(9900);
            Host().ScriptWait(300);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(opened, "9|1|9");
    EXPECT_EQ(afterStart, "9|0|8");
    EXPECT_EQ(afterStep, "9|0|80");
    EXPECT_EQ(afterCancelledStep, "9|0|-24");
    EXPECT_EQ(closed, "");
    TScaleRecord kept;
    TScaleLabels out;
    ResetScaleLabels(out);
    ASSERT_TRUE(LoadScaleFileBytes(ReadFile(kScaleFile), kept, out));
    EXPECT_EQ(+kept.NumberStart, 0);
    EXPECT_EQ(+kept.NumberStep, 10);
    ASSERT_EQ(+out.Header.LineCount, 9);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(out.Slots[i].Text.str(), std::to_string(10 * i));
}

TEST(LabelNumbers, FirstAndLastAreFormedInFull) {
    struct Case {
        int32_t start, step, count;
        int64_t first, last;
    };
    const Case cases[] = {
        {0, 10, 11, 0, 100},
        {5, -3, 4, 5, -4},
        {99999999, 99999999, 400, 99999999, int64_t(99999999) * 400},
        {7, 2, 0, 7, 7}, // no label yet: the first one only
    };
    for (const Case& c : cases) {
        const TLabelNumbering n = LabelNumberRange(c.start, c.step, c.count);
        EXPECT_EQ(n.First, c.first);
        EXPECT_EQ(n.Last, c.last);
    }
}

// The scale files' dialog opens at the folder kept for them, in its delete mode; the folder
// chosen is kept for the next dialog and nothing else changes. Cancelled, it keeps the old one.
TEST_F(ScaleWorkspaceSession, TheScaleFilesDialogKeepsOnlyItsFolder) {
    namespace fs = std::filesystem;
    fs::create_directories(Path("SKALEN"));
    WriteFile("SKALEN/OLD.SKA", std::string(500, 'x'));
    static std::vector<std::pair<std::string, int>> asked; // start folder and mode
    static std::string answer;
    asked.clear();
    std::string afterCancel, afterChoice;
    Str255 keptBefore;
    const auto saved = FrameServices.ChooseFile;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(Ruler());
        keptBefore = ReadGroupString(11);
        FrameServices.ChooseFile = [](const Str255& start, const Str255& extension, uint8_t,
                                      uint8_t mode, Str255& path) {
            EXPECT_EQ(std::string(extension.view()), ".SKA");
            asked.emplace_back(std::string(start.view()), mode);
            path = Str255(answer);
        };
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            Host().ScriptCall([&] { answer.clear(); });
            ClickCommand(1527); // the scale files, cancelled
            Host().ScriptCall([&] {
                afterCancel = std::string(ReadGroupString(11).view());
                answer = std::string(Program.WorkFolder.view()) + "SKALEN\\OLD.SKA";
            });
            ClickCommand(1527); // the scale files, one chosen
            Host().ScriptCall([&] { afterChoice = std::string(ReadGroupString(11).view()); });
            ClickCommand(9900);
            Host().ScriptWait(300);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    FrameServices.ChooseFile = saved;

    ASSERT_EQ(asked.size(), 2u);
    for (const auto& [start, mode] : asked) {
        EXPECT_EQ(mode, 2); // the dialog titled "Delete"
        EXPECT_EQ(start, std::string(keptBefore.view()));
    }
    EXPECT_EQ(afterCancel, std::string(keptBefore.view()));
    EXPECT_NE(afterChoice.find("SKALEN"), std::string::npos);
    EXPECT_EQ(afterChoice.find("OLD.SKA"), std::string::npos);
    // The file chosen is neither loaded nor written, and the scale stays as it was.
    EXPECT_EQ(ReadFile("SKALEN/OLD.SKA"), std::string(500, 'x'));
    const TScaleRecord r = Stored();
    EXPECT_FLOAT_EQ(+r.Length, 80);
    EXPECT_FLOAT_EQ(+r.OriginX, 10);
    EXPECT_EQ(+r.Kind, 1);
}

// A scale file of a dial loaded while the ruler is shown brings the dial's menu and its values.
TEST_F(ScaleWorkspaceSession, ADialLoadedOverTheRulerBringsTheDialsMenu) {
    TScaleRecord r = Dial();
    r.Radius = 33;
    TScaleLabels labels;
    ResetScaleLabels(labels);
    WriteFile("DIAL.SKA", ScaleFileBytes(r, 2, labels));
    static std::string file;
    file = Path("DIAL.SKA").string();
    int16_t menuBefore = 0, menuAfter = 0;
    std::string radiusRow, radiusLabel;
    const auto saved = FrameServices.ChooseFile;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(Ruler());
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t,
                                      Str255& path) { path = Str255(file); };
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            Host().ScriptCall([&] { menuBefore = Program.MenuMode; });
            ClickCommand(1525); // load a scale
            Host().ScriptCall([&] {
                menuAfter = Program.MenuMode;
                radiusRow = Row(2);
                radiusLabel = Label(menuAfter, 2);
            });
            ClickCommand(9900);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    FrameServices.ChooseFile = saved;
    EXPECT_EQ(menuBefore, 12);
    EXPECT_EQ(menuAfter, 13);
    EXPECT_EQ(radiusRow, radiusLabel + "  33.000");
    EXPECT_EQ(+Stored().Kind, 2);
}

// The screen settings open over the workspace; closed, the scale is drawn again and the
// workspace goes on to engrave it.
TEST_F(ScaleWorkspaceSession, TheScreenSettingsOpenAndTheScaleIsDrawnAgain) {
    host::Framebuffer before, open, closed;
    bool settingsOpen = false;
    const auto closeButton = [] {
        TTabbedPanel p;
        for (auto& c : p.captions) c = "x";
        PlaceTabbedPanel(p);
        return p.close;
    };
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        StartWith(Ruler());
        ScriptMenuCommand(9922, 9912, [&] {
            Host().ScriptWait(300);
            Host().ScriptCall([&] { before = Host().Fb(); });
            // The screen settings, from the tool bar's button, as in every workspace.
            for (bool down : {true, false}) {
                Host().ScriptCall([this, down] {
                    const TButtonRect b = ToolBar.ButtonParameter;
                    const int x = (b.x1 + b.x2) / 2, y = (b.y1 + b.y2) / 2;
                    ASSERT_GT(x, 0);
                    Host().Input().MouseMove(x, y);
                    Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
                });
                Host().ScriptWait(60);
            }
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                open = Host().Fb();
                settingsOpen = TabbedPanels.Open != nullptr;
            });
            Host().ScriptKey(Key(host::VkEscape, 1)); // the first page left, the window stays
            Host().ScriptWait(300);
            const TButtonRect c = closeButton();
            ScriptClick(c.x1 + 10, c.y1 + 10);
            Host().ScriptWait(500);
            Host().ScriptCall([&] { closed = Host().Fb(); });
            ClickCommand(1529); // engrave
            Host().ScriptWait(300);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);

    EXPECT_TRUE(settingsOpen);
    ASSERT_GT(open.width, 0);
    ASSERT_GT(closed.width, 0);
    // The settings lie over the scale and the view; afterwards the long tick at 50 mm and the
    // view are as they were.
    EXPECT_TRUE(ChangedNear(before, open, 50, 14));
    EXPECT_TRUE(ChangedNear(before, open, 30, 80));
    EXPECT_FALSE(ChangedNear(before, closed, 50, 14));
    EXPECT_FALSE(ChangedNear(before, closed, 30, 80));
    // 81 ticks of two records each went into the active layer.
    EXPECT_GE(ReadFile(DrawingLayerFileName(0)).size(), 81u * 2 * sizeof(TVectorRecord));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
