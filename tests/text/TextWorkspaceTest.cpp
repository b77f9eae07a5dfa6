// Typing text lines in the text workspace: the typed characters (umlauts among them) go into the
// store in the program's code page, the view shows them in the default font, and they render
// into their layer file as vector records. The picture of the typed line is compared with the
// reference tests/text/data/TypedLine.png; after a deliberate change of the drawing, run the test
// with VUMO_WRITE_REFERENCE=1, look at the picture written and commit it.
#include "text/TextWorkspace.h"
#include "frame/HMenue.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "kernel/fonts/HZE_render.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/host/HostPng.h"
#include "state/FrameAreas.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Paths.h"
#include "tests/support/Reference.h"
#include "tests/text/TextSessionFixture.h"
#include "text/TextGeometry.h"
#include "text/TextLineRender.h"
#include "text/TextObjects.h"
#include "text/TextProperties.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

const std::filesystem::path kReference =
    std::filesystem::path(::vumo::test::SourceDir()) / "tests/text/data/TypedLine.png";

// "Grüße aus Köln", and the line typed below it, in the program's code page.
const std::string kFirstLine = "Gr\x81\xE1"
                               "e aus K\x94ln";
const std::string kSecondLine = "\x8E\x99\x9A 12";

class TextWorkspaceSession : public TextSessionTest {
  protected:
    void Key(uint8_t vk, uint8_t scan, bool extended = false) {
        Host().ScriptKey(test::Key(vk, scan, extended));
        Host().ScriptWait(40);
    }
    // A repaint, then the hot key of "Text and signs" in the main menu.
    void OpenTextWorkspace() {
        Host().ScriptResize(Host().Fb().width, Host().Fb().height);
        Host().ScriptWait(50);
        Host().ScriptText("t");
        Host().ScriptWait(100);
    }
    // The screen rectangle around a line's frame, with a margin.
    static void FrameBox(const TTextFrame& f, int& x1, int& y1, int& x2, int& y2) {
        int16_t ax, ay, bx, by;
        WorldToScreen(std::min(f.P1X, f.P4X), std::min(f.P1Y, f.P2Y), ax, ay);
        WorldToScreen(std::max(f.P2X, f.P3X), std::max(f.P3Y, f.P4Y), bx, by);
        x1 = std::min(ax, bx) - 6, x2 = std::max(ax, bx) + 6;
        y1 = std::min(ay, by) - 6, y2 = std::max(ay, by) + 6;
    }
};

TEST_F(TextWorkspaceSession, TypedLinesWithUmlautsAreStoredShownAndRenderIntoTheirLayer) {
    host::Framebuffer shot;
    TTextLine first;
    Host().ScriptWait(3000); // the start wait
    Host().ScriptCall([&] {
        ChooseSidePanel();
        OpenTextWorkspace();
        Host().ScriptText("Gr\xC3\xBC\xC3\x9F"
                          "e aus K\xC3\xB6ln!");
        Host().ScriptWait(40);
        Key(host::VkBack, 14); // takes the "!" back
        Key(host::VkReturn, 28);
        Host().ScriptText("\xC3\x84\xC3\x96\xC3\x9C 12");
        Host().ScriptWait(40);
        // The first Esc leaves the typing for the workspace's menu, the second the workspace.
        Key(host::VkEscape, 1);
        Key(host::VkEscape, 1);
        Host().ScriptWait(200);
        Host().ScriptCall([&] {
            ScriptQuit();
            auto lines = StoredLines();
            if (lines.size() != 2) return;
            first = lines[0];
            ComputeTextLineFrame(TextStore.DrawingHeader, first, first.Frame, 13, 0, false);
            int x1, y1, x2, y2;
            FrameBox(first.Frame, x1, y1, x2, y2);
            const host::Framebuffer& fb = Host().Fb();
            x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, fb.width - 1),
            y2 = std::min(y2, fb.height - 1);
            if (x2 - x1 < 40 || y2 - y1 < 10) return;
            shot.Resize(x2 - x1 + 1, y2 - y1 + 1, 0);
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x) shot.Row(y - y1)[x - x1] = fb.At(x, y);
        });
    });
    ASSERT_EQ(RunVumo(), 0);

    const auto lines = StoredLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text.view(), kFirstLine);
    EXPECT_EQ(lines[1].Text.view(), kSecondLine);
    EXPECT_EQ(lines[0].FontName.view(), "G1500010.HZE");
    // The second line stands below the first by the line pitch.
    EXPECT_FLOAT_EQ(+lines[1].X, +lines[0].X);
    EXPECT_NEAR(lines[0].Y - lines[1].Y, lines[0].Height * lines[0].LinePitch / 10, 1e-4);

    // Rendered into the layer file: records appended behind what the layer held, within the
    // lines' frames; the store is empty afterwards.
    const std::string layerName = DrawingLayerFileName(lines[0].Layer);
    WriteFile(layerName, std::string(13, '\0'));
    LoadTextHeader();
    RenderTextLinesToLayers(true);
    const std::string layer = ReadFile(layerName);
    ASSERT_EQ(layer.size() % 13, 0u);
    ASSERT_GT(layer.size() / 13, 100u);
    EXPECT_EQ(layer.substr(0, 13), std::string(13, '\0'));
    float top = -1e9f, bottom = 1e9f;
    int moves = 0;
    for (size_t at = 13; at < layer.size(); at += 13) {
        TVectorRecord r;
        std::memcpy(static_cast<void*>(&r), layer.data() + at, 13);
        moves += r.Op == 11;
        top = std::max(top, +r.Y);
        bottom = std::min(bottom, +r.Y);
    }
    EXPECT_GT(moves, 20);
    EXPECT_NEAR(top, +first.Frame.P4Y, 0.5f); // the umlaut dots reach the cap height
    EXPECT_NEAR(bottom, +lines[1].Y, 0.01f); // the second line (no descenders) sits on its baseline
    EXPECT_TRUE(StoredLines().empty());
    EXPECT_EQ(Drawing.LayerRecordCount[lines[0].Layer], static_cast<int32_t>(layer.size() / 13));

    // The view shows the line in its layer colour.
    ASSERT_GT(shot.width, 0);
    if (!MatchReferencePicture(shot, "tests/text/data/TypedLine.png"))
        GTEST_SKIP() << "wrote the reference";
}

// A block typed, then styled from the workspace's menu by its hot keys (height, width, spacing,
// angle), each change undone and redone; the store and the rendered records are checked.
TEST_F(TextWorkspaceSession, ABlockIsStyledFromTheMenuAndEachStepUndoesAndRedoes) {
    std::vector<std::vector<TTextLine>> seen;
    host::Framebuffer screen;
    const auto snapshot = [&] { Host().ScriptCall([&] { seen.push_back(StoredLines()); }); };
    // Leaves the typing (Esc) and chooses the command by its hot key in the side panel; a typed
    // value goes into the stepper that opens.
    const auto command = [&](int16_t number, const char* typed) {
        Key(host::VkEscape, 1);
        Host().ScriptCall([this, number] {
            char hot = 0;
            for (int16_t line = 1; line <= 26; ++line) {
                const TMenuEntry e = ReadMenuEntry(20, line);
                if (e.command == number) hot = e.hotKey;
            }
            ASSERT_NE(hot, 0) << "command " << number << " is not in the workspace's menu";
            Host().Input().Text(std::string(1, static_cast<char>(std::tolower(hot))));
        });
        Host().ScriptWait(150);
        if (typed) {
            Host().ScriptText(typed);
            Key(host::VkReturn, 28);
            Host().ScriptWait(100);
        }
        snapshot();
    };
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        ChooseSidePanel();
        OpenTextWorkspace();
        Host().ScriptText("One");
        Key(host::VkReturn, 28);
        Host().ScriptText("Two");
        Key(host::VkReturn, 28);
        Host().ScriptText("Three");
        Host().ScriptWait(40);
        snapshot();                                        // 0: typed
        command(1322, "12");                               // 1: height
        command(1324, "1.5");                              // 2: width factor
        command(1327, "4");                                // 3: letter spacing
        command(1330, "30");                               // 4: angle
        Host().ScriptCall([&] { screen = Host().Fb(); });  // the workspace with its menu
        command(632, nullptr);                             // 5: undo: the angle back
        command(632, nullptr);                             // 6: undo: the spacing back
        command(636, nullptr);                             // 7: redo: the spacing again
        command(636, nullptr);                             // 8: redo: the angle again
        for (int i = 0; i < 4; ++i) command(632, nullptr); // 9-12: every step undone in turn
        for (int i = 0; i < 4; ++i) command(636, nullptr); // 13-16: and redone in turn
        Key(host::VkEscape, 1);
        Key(host::VkEscape, 1); // leaves the workspace
        Host().ScriptWait(200);
        Host().ScriptCall([&] { ScriptQuit(); });
    });
    ASSERT_EQ(RunVumo(), 0);

    ASSERT_EQ(seen.size(), 17u);
    for (const auto& lines : seen) ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(seen[0][2].Text.view(), "Three");
    struct Want {
        float height, width, spacing, angle;
    } want[] = {{10, 1, 2.5f, 0},  {12, 1, 2.5f, 0}, {12, 1.5f, 2.5f, 0}, {12, 1.5f, 4, 0},
                {12, 1.5f, 4, 30}, {12, 1.5f, 4, 0}, {12, 1.5f, 2.5f, 0}, {12, 1.5f, 4, 0},
                {12, 1.5f, 4, 30}, {12, 1.5f, 4, 0}, {12, 1.5f, 2.5f, 0}, {12, 1, 2.5f, 0},
                {10, 1, 2.5f, 0},  {12, 1, 2.5f, 0}, {12, 1.5f, 2.5f, 0}, {12, 1.5f, 4, 0},
                {12, 1.5f, 4, 30}};
    for (size_t step = 0; step < seen.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const auto& lines = seen[step];
        // Block mode: every line of the block takes the change, and each stays on the next-line
        // rule below the one before (turned with the block).
        for (const TTextLine& l : lines) {
            EXPECT_FLOAT_EQ(+l.Height, want[step].height);
            EXPECT_FLOAT_EQ(+l.WidthFactor, want[step].width);
            EXPECT_FLOAT_EQ(+l.Spacing, want[step].spacing);
            EXPECT_FLOAT_EQ(+l.Angle, want[step].angle);
        }
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_TRUE(IsNextLineOfBlock(lines[i - 1], lines[i])) << "line " << i + 1;
    }
    // The turned block: the second line lies 1.5 heights below the first, along the turned
    // vertical.
    // All four undone, the lines stand where they were typed; all four redone, where the last
    // step put them.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(+seen[12][i].X, +seen[0][i].X) << "line " << i + 1;
        EXPECT_EQ(+seen[12][i].Y, +seen[0][i].Y) << "line " << i + 1;
        EXPECT_EQ(+seen[16][i].X, +seen[4][i].X) << "line " << i + 1;
        EXPECT_EQ(+seen[16][i].Y, +seen[4][i].Y) << "line " << i + 1;
    }
    const auto& turned = seen[8];
    const double a = 30 * 3.14159265358979 / 180, step = 12 * 1.5;
    EXPECT_NEAR(turned[1].X - turned[0].X, step * std::sin(a), 1e-3);
    EXPECT_NEAR(turned[1].Y - turned[0].Y, -step * std::cos(a), 1e-3);

    // Rendered, every record of a line lies within that line's turned frame (a little margin for
    // the strokes at the frame's edge).
    const auto lines = StoredLines();
    ASSERT_EQ(lines.size(), 3u);
    for (const TTextLine& stored : lines) {
        TTextLine l = stored;
        ComputeTextLineFrame(TextStore.DrawingHeader, l, l.Frame, 13, 0, false);
        TRecordArray records;
        RenderTextLine(TextStore.DrawingHeader, l, l.Frame, TRecordTarget{0, &records});
        EXPECT_GT(records.Count, 10);
        // The frame's corners in the line's own axes: along the text and across it.
        const double ca = std::cos(a), sa = std::sin(a);
        const auto along = [&](double x, double y) { return (x - l.X) * ca + (y - l.Y) * sa; };
        const auto across = [&](double x, double y) { return -(x - l.X) * sa + (y - l.Y) * ca; };
        double u1 = 1e9, u2 = -1e9, v1 = 1e9, v2 = -1e9;
        const TTextFrame& f = l.Frame;
        for (auto [x, y] : {std::pair{+f.P1X, +f.P1Y}, std::pair{+f.P2X, +f.P2Y},
                            std::pair{+f.P3X, +f.P3Y}, std::pair{+f.P4X, +f.P4Y}}) {
            u1 = std::min(u1, along(x, y)), u2 = std::max(u2, along(x, y));
            v1 = std::min(v1, across(x, y)), v2 = std::max(v2, across(x, y));
        }
        for (int32_t i = 0; i < records.Count; ++i) {
            const TVectorRecord& r = records.Items[i];
            EXPECT_GE(along(r.X, r.Y), u1 - 0.5);
            EXPECT_LE(along(r.X, r.Y), u2 + 0.5);
            EXPECT_GE(across(r.X, r.Y), v1 - 0.5);
            EXPECT_LE(across(r.X, r.Y), v2 + 0.5);
        }
        FreeRecordArray(records);
    }
    ASSERT_GT(screen.width, 0);
    if (!MatchReferencePicture(screen, "tests/text/data/TextWorkspace.png"))
        GTEST_SKIP() << "wrote the reference";
}

// Every entry of the workspace's menu runs a command of its table (or leaves it) and has an icon
// in the icon bar.
TEST_F(TextWorkspaceSession, EveryEntryOfTheWorkspaceMenuIsACommandOfItsTableWithAnIcon) {
    StartProgramWithoutLoop();
    const std::vector<uint16_t> table = TextWorkspaceCommands();
    int entries = 0;
    for (int16_t line = 1; line <= 26; ++line) {
        const TMenuEntry e = ReadMenuEntry(20, line);
        if (e.command <= 0) continue;
        ++entries;
        if (e.command != 9998) {
            EXPECT_NE(std::find(table.begin(), table.end(), e.command), table.end())
                << e.command << " " << e.text.view();
        }
        // The program's command key table has no picture for choosing a layer.
        if (e.command == 7926) continue;
        int16_t number = e.command;
        ShortString<20> key;
        FindCommandIcon(number, key);
        EXPECT_FALSE(key.Empty()) << e.command << " has no icon";
    }
    EXPECT_GE(entries, 20);
}

// Alignment, fitting into the plate, moving and another font, each from the workspace's menu;
// then each step undone in turn and redone in turn.
TEST_F(TextWorkspaceSession, AlignmentFitMoveAndFontFromTheMenuEachUndoneAndRedone) {
    std::vector<std::vector<TTextLine>> seen;
    const auto snapshot = [&] { Host().ScriptCall([&] { seen.push_back(StoredLines()); }); };
    const auto hotKey = [this](int16_t number) {
        Host().ScriptCall([this, number] {
            char hot = 0;
            for (int16_t line = 1; line <= 26; ++line) {
                const TMenuEntry e = ReadMenuEntry(20, line);
                if (e.command == number) hot = e.hotKey;
            }
            ASSERT_NE(hot, 0);
            Host().Input().Text(std::string(1, static_cast<char>(std::tolower(hot))));
        });
        Host().ScriptWait(150);
    };
    TAreaRect plate{};
    float margins[4] = {};
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        ChooseSidePanel();
        plate = View.WorkArea;
        ComputePlateMargins(margins);
        OpenTextWorkspace();
        Host().ScriptText("Sign");
        Key(host::VkReturn, 28);
        Host().ScriptText("Text");
        Host().ScriptWait(40);
        snapshot(); // 0
        Key(host::VkEscape, 1);
        hotKey(1328);
        ScriptIconMenuClick(3); // top right
        snapshot();             // 1
        Key(host::VkEscape, 1);
        hotKey(1301);
        ScriptIconMenuClick(1); // fit mode: enlarge
        ScriptIconMenuClick(4); // confirm
        snapshot();             // 2
        Key(host::VkEscape, 1);
        hotKey(1334);
        ScriptIconMenuClick(2); // relative
        Host().ScriptText("5 -2");
        Key(host::VkReturn, 28);
        Host().ScriptWait(100);
        snapshot(); // 3
        Key(host::VkEscape, 1);
        hotKey(1320);
        Key(host::VkDown, 80, true); // the next font of the list
        Key(host::VkReturn, 28);
        Host().ScriptWait(200);
        snapshot(); // 4
        for (const int16_t command : {632, 632, 632, 632, 636, 636, 636, 636}) {
            Key(host::VkEscape, 1);
            hotKey(command);
            snapshot(); // 5-8: font, move, fit and alignment undone; 9-12: redone
        }
        Key(host::VkEscape, 1);
        Key(host::VkEscape, 1);
        Host().ScriptWait(200);
        Host().ScriptCall([&] { ScriptQuit(); });
    });
    ASSERT_EQ(RunVumo(), 0);
    ASSERT_EQ(seen.size(), 13u);
    for (const auto& lines : seen) ASSERT_EQ(lines.size(), 2u);
    // Top right, both lines (block mode), still one block.
    for (const TTextLine& l : seen[1]) EXPECT_EQ(l.Alignment, 210);
    EXPECT_TRUE(IsNextLineOfBlock(seen[1][0], seen[1][1]));
    // Enlarged into the plate: centred, bottom aligned, the frames inside the area and one of
    // the area's sides reached.
    const float ax1 = plate.lowerLeft.X + margins[0], ay1 = plate.lowerLeft.Y + margins[1];
    const float ax2 = plate.upperRight.X - margins[2], ay2 = plate.upperRight.Y - margins[3];
    float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
    for (TTextLine l : seen[2]) {
        EXPECT_EQ(l.Alignment, 64 + 26);
        EXPECT_GT(+l.Height, +seen[1][0].Height);
        ComputeTextLineFrame(TextStore.DrawingHeader, l, l.Frame, 13, 0, false);
        const TTextFrame& f = l.Frame;
        x1 = std::min({x1, +f.P1X, +f.P4X}), x2 = std::max({x2, +f.P2X, +f.P3X});
        y1 = std::min({y1, +f.P1Y, +f.P2Y}), y2 = std::max({y2, +f.P3Y, +f.P4Y});
    }
    EXPECT_GE(x1, ax1 - 0.01f);
    EXPECT_LE(x2, ax2 + 0.01f);
    EXPECT_GE(y1, ay1 - 0.01f);
    EXPECT_LE(y2, ay2 + 0.01f);
    EXPECT_TRUE(std::fabs((x2 - x1) - (ax2 - ax1)) < 1.0f ||
                std::fabs((y2 - y1) - (ay2 - ay1)) < 1.0f);
    EXPECT_NEAR((x1 + x2) / 2, (ax1 + ax2) / 2, 0.5f);
    // Moved by (5, -2) with its block.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(seen[3][i].X - seen[2][i].X, 5.0f, 1e-3);
        EXPECT_NEAR(seen[3][i].Y - seen[2][i].Y, -2.0f, 1e-3);
    }
    // Another font for the block, nothing else changed.
    EXPECT_NE(seen[4][0].FontName.view(), seen[3][0].FontName.view());
    // Each undo gives back the lines as they were before the step, each redo as after it.
    const auto same = [](const std::vector<TTextLine>& a, const std::vector<TTextLine>& b) {
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].FontName.view(), b[i].FontName.view()) << "line " << i + 1;
            EXPECT_EQ(+a[i].X, +b[i].X) << "line " << i + 1;
            EXPECT_EQ(+a[i].Y, +b[i].Y) << "line " << i + 1;
            EXPECT_EQ(+a[i].Height, +b[i].Height) << "line " << i + 1;
            EXPECT_EQ(a[i].Alignment, b[i].Alignment) << "line " << i + 1;
            EXPECT_EQ(a[i].Text.view(), b[i].Text.view()) << "line " << i + 1;
        }
    };
    for (size_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE("undo " + std::to_string(k));
        same(seen[4 + k], seen[4 - k]);
    }
    for (size_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE("redo " + std::to_string(k));
        same(seen[8 + k], seen[k]);
    }
}

// The text objects of the workspace: a click marks a line, a rubber rectangle both; the marked
// lines are mirrored, moved to typed coordinates and made higher from the menu of text objects,
// the height and the move are undone, and the typing goes on after leaving the objects.
TEST_F(TextWorkspaceSession, TextObjectsAreMarkedMirroredMovedMadeHigherAndUndone) {
    std::vector<std::vector<TTextLine>> seen;
    std::vector<size_t> marked;
    const auto snapshot = [&] {
        Host().ScriptCall([&] {
            seen.push_back(StoredLines());
            marked.push_back(TextObjects.Marked.size());
        });
    };
    const auto hotKey = [this](int16_t group, int16_t number) {
        Host().ScriptCall([this, group, number] {
            char hot = 0;
            for (int16_t line = 1; line <= 26; ++line) {
                const TMenuEntry e = ReadMenuEntry(group, line);
                if (e.command == number) hot = e.hotKey;
            }
            ASSERT_NE(hot, 0) << number;
            Host().Input().Text(std::string(1, static_cast<char>(std::tolower(hot))));
        });
        Host().ScriptWait(200);
    };
    // The screen point of line n's reference point, offset by pixels.
    const auto screenOf = [this](size_t n, int dx, int dy, int& x, int& y) {
        const auto lines = StoredLines();
        ASSERT_GT(lines.size(), n);
        int16_t sx = 0, sy = 0;
        WorldToScreen(lines[n].X, lines[n].Y, sx, sy);
        x = sx + dx, y = sy + dy;
    };
    // Press at line a's point (offset), move to line b's point (offset) in steps, release.
    const auto drag = [&](size_t a, int adx, int ady, size_t b, int bdx, int bdy) {
        auto from = std::make_shared<std::pair<int, int>>();
        Host().ScriptCall([&, from, a, adx, ady] {
            screenOf(a, adx, ady, from->first, from->second);
            Host().Input().MouseMove(from->first, from->second);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, true, from->first,
                                            from->second);
        });
        Host().ScriptWait(80);
        for (int step = 1; step <= 4; ++step) {
            Host().ScriptCall([&, from, b, bdx, bdy, step] {
                int x = 0, y = 0;
                screenOf(b, bdx, bdy, x, y);
                x = from->first + (x - from->first) * step / 4;
                y = from->second + (y - from->second) * step / 4;
                Host().Input().MouseMove(x, y);
                if (step == 4)
                    Host().Input().MouseButtonEvent(host::MouseButton::Left, false, x, y);
            });
            Host().ScriptWait(60);
        }
        Host().ScriptWait(150);
    };
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        ChooseSidePanel();
        OpenTextWorkspace();
        Host().ScriptText("Left");
        Key(host::VkReturn, 28);
        Host().ScriptText("Right");
        Host().ScriptWait(40);
        snapshot(); // 0: typed
        Key(host::VkEscape, 1);
        // The side panel's entry of the text objects (it has no hot key).
        for (bool down : {true, false}) {
            Host().ScriptCall([this, down] {
                int row = -1;
                for (int i = 0; i < kMenuGroupLines; ++i)
                    if (Menus.SidePanelRows[i].command == 9921) row = i;
                ASSERT_GE(row, 0);
                const int x = ScreenLayout.SidePanelLeft + 12;
                const int y = FrameAreas.SidePanelArea.top + 17 * (row + 1) + 4;
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
            Host().ScriptWait(80);
        }
        Host().ScriptWait(150);
        drag(0, 2, -2, 0, 2, -2); // a click beside the first line's point
        snapshot();               // 1: the first line marked
        hotKey(21, 1357);
        snapshot();                   // 2: mirrored
        drag(0, -30, -20, 1, 30, 20); // a rectangle around both points
        snapshot();                   // 3: both marked
        hotKey(21, 1358);
        Host().ScriptText("50 20");
        Key(host::VkReturn, 28);
        Host().ScriptWait(150);
        snapshot(); // 4: moved
        hotKey(21, 1322);
        Host().ScriptText("15");
        Key(host::VkReturn, 28);
        Host().ScriptWait(150);
        snapshot(); // 5: both 15 mm high
        hotKey(21, 632);
        snapshot(); // 6: the height undone
        hotKey(21, 632);
        snapshot(); // 7: the move undone
        hotKey(21, 9998);
        Host().ScriptText("!");
        Host().ScriptWait(60);
        snapshot(); // 8: typing again, on the current line
        Key(host::VkEscape, 1);
        Key(host::VkEscape, 1);
        Host().ScriptWait(200);
        Host().ScriptCall([&] { ScriptQuit(); });
    });
    ASSERT_EQ(RunVumo(), 0);
    ASSERT_EQ(seen.size(), 9u);
    for (const auto& lines : seen) ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(marked[1], 1u);
    EXPECT_EQ(marked[3], 2u);
    // Mirrored: the first line only.
    EXPECT_EQ(+seen[2][0].WidthFactor, -seen[1][0].WidthFactor);
    EXPECT_EQ(+seen[2][1].WidthFactor, +seen[1][1].WidthFactor);
    // Moved together: one of the points went to (50, 20), both by the same offset.
    const float dx = seen[4][0].X - seen[3][0].X, dy = seen[4][0].Y - seen[3][0].Y;
    EXPECT_NEAR(seen[4][1].X - seen[3][1].X, dx, 1e-3);
    EXPECT_NEAR(seen[4][1].Y - seen[3][1].Y, dy, 1e-3);
    EXPECT_TRUE((std::fabs(seen[4][0].X - 50) < 1e-3 && std::fabs(seen[4][0].Y - 20) < 1e-3) ||
                (std::fabs(seen[4][1].X - 50) < 1e-3 && std::fabs(seen[4][1].Y - 20) < 1e-3));
    EXPECT_TRUE(std::fabs(dx) > 1 || std::fabs(dy) > 1);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(+seen[5][i].Height, 15.0f);
        EXPECT_FLOAT_EQ(+seen[6][i].Height, +seen[4][i].Height);
        EXPECT_EQ(+seen[6][i].X, +seen[4][i].X);
        EXPECT_EQ(+seen[7][i].X, +seen[3][i].X);
        EXPECT_EQ(+seen[7][i].Y, +seen[3][i].Y);
        EXPECT_EQ(+seen[7][i].WidthFactor, +seen[2][i].WidthFactor); // the mirror stays
    }
    // Back in the workspace the typing goes into its current line.
    EXPECT_TRUE(seen[8][0].Text.view() == "Left!" || seen[8][1].Text.view() == "Right!");
}

// Delete in the text objects deletes the marked lines (their command 1356), not the drawing's
// selection: the objects run in a workspace of their own, apart from the sign editor's typing.
TEST_F(TextWorkspaceSession, DeleteInTheTextObjectsDeletesTheMarkedLine) {
    std::vector<std::vector<TTextLine>> seen;
    size_t markedBefore = 0;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        ChooseSidePanel();
        OpenTextWorkspace();
        Host().ScriptText("Left");
        Key(host::VkReturn, 28);
        Host().ScriptText("Right");
        Host().ScriptWait(40);
        Key(host::VkEscape, 1);
        for (bool down : {true, false}) {
            Host().ScriptCall([this, down] {
                int row = -1;
                for (int i = 0; i < kMenuGroupLines; ++i)
                    if (Menus.SidePanelRows[i].command == 9921) row = i;
                ASSERT_GE(row, 0);
                const int x = ScreenLayout.SidePanelLeft + 12;
                const int y = FrameAreas.SidePanelArea.top + 17 * (row + 1) + 4;
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
            Host().ScriptWait(80);
        }
        Host().ScriptWait(150);
        // A click beside the first line's reference point marks it.
        for (bool down : {true, false}) {
            Host().ScriptCall([&, down] {
                const auto lines = StoredLines();
                ASSERT_EQ(lines.size(), 2u);
                int16_t sx = 0, sy = 0;
                WorldToScreen(lines[0].X, lines[0].Y, sx, sy);
                Host().Input().MouseMove(sx + 2, sy - 2);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, sx + 2, sy - 2);
            });
            Host().ScriptWait(80);
        }
        Host().ScriptWait(150);
        Host().ScriptCall([&] { markedBefore = TextObjects.Marked.size(); });
        Key(host::VkDelete, 83, true);
        Host().ScriptWait(200);
        Host().ScriptCall([&] { seen.push_back(StoredLines()); });
        Key(host::VkEscape, 1);
        Key(host::VkEscape, 1);
        Key(host::VkEscape, 1);
        Host().ScriptWait(200);
        Host().ScriptCall([&] { ScriptQuit(); });
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(markedBefore, 1u);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_GE(seen[0].size(), 1u);
    // The first line is gone (emptied until the store is compacted), the second one stays.
    std::vector<std::string> texts;
    for (const TTextLine& line : seen[0])
        if (line.Text.len > 0) texts.emplace_back(line.Text.view());
    EXPECT_EQ(texts, (std::vector<std::string>{"Right"}));
}

// Every entry of the text objects' menu is a command of their table.
TEST_F(TextWorkspaceSession, EveryEntryOfTheTextObjectsMenuIsACommandOfTheirTable) {
    StartProgramWithoutLoop();
    const std::vector<uint16_t> table = TextObjectCommands();
    int entries = 0;
    for (int16_t line = 1; line <= 26; ++line) {
        const TMenuEntry e = ReadMenuEntry(21, line);
        if (e.command <= 0 || e.command == 9998) continue;
        ++entries;
        EXPECT_NE(std::find(table.begin(), table.end(), e.command), table.end())
            << e.command << " " << e.text.view();
    }
    EXPECT_GE(entries, 20);
    // The property rows lie where their value boxes open (row = command - 1310).
    for (int16_t command = 1322; command <= 1330; ++command)
        EXPECT_EQ(ReadMenuEntry(21, static_cast<int16_t>(command - 1310 + 1)).command, command);
}

// The lines of a block joined by Backspace, undone and a line deleted from the extras menu (F2),
// the block given another font, a new line made by a click beside the lines and placed by a
// second click, and a line picked by a click; each step checked on the store.
TEST_F(TextWorkspaceSession, LinesAreJoinedDeletedGivenAFontPlacedAndPickedInTheView) {
    std::vector<std::vector<TTextLine>> seen;
    std::vector<uint16_t> current;
    host::Framebuffer screen;
    const auto snapshot = [&] {
        Host().ScriptCall([&] {
            seen.push_back(StoredLines());
            current.push_back(TextStore.CurrentTextObject);
        });
    };
    const auto hotKey = [this](int16_t number) {
        Host().ScriptCall([this, number] {
            char hot = 0;
            for (int16_t line = 1; line <= 26; ++line) {
                const TMenuEntry e = ReadMenuEntry(20, line);
                if (e.command == number) hot = e.hotKey;
            }
            ASSERT_NE(hot, 0);
            Host().Input().Text(std::string(1, static_cast<char>(std::tolower(hot))));
        });
        Host().ScriptWait(200);
    };
    const auto extras = [this](int entry) {
        Key(0x71, 60); // F2
        Host().ScriptWait(100);
        ScriptIconMenuClick(entry);
        Host().ScriptWait(150);
    };
    // A click at a world point of the plate.
    const auto clickAt = [this](std::shared_ptr<std::pair<float, float>> world) {
        for (bool down : {true, false}) {
            Host().ScriptCall([this, world, down] {
                int16_t x = 0, y = 0;
                WorldToScreen(world->first, world->second, x, y);
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
            Host().ScriptWait(120);
        }
        Host().ScriptWait(150);
    };
    auto empty1 = std::make_shared<std::pair<float, float>>();
    auto empty2 = std::make_shared<std::pair<float, float>>();
    auto onFirst = std::make_shared<std::pair<float, float>>();
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        ChooseSidePanel();
        OpenTextWorkspace();
        Host().ScriptText("One");
        Key(host::VkReturn, 28);
        Host().ScriptText("Two");
        Key(host::VkReturn, 28);
        Host().ScriptText("Three");
        Host().ScriptWait(40);
        snapshot(); // 0: typed
        Key(host::VkHome, 71, true);
        Key(host::VkBack, 14);
        snapshot(); // 1: "Three" joined onto "Two"
        extras(9);  // undo
        snapshot(); // 2: three lines again
        Key(host::VkUp, 72, true);
        Key(host::VkUp, 72, true);
        Host().ScriptText("X");
        Host().ScriptWait(40);
        snapshot(); // 3: typed on line 1
        extras(8);  // delete the line
        snapshot(); // 4: "Two", "Three"
        Key(host::VkEscape, 1);
        hotKey(1320);
        Key(host::VkDown, 80, true); // the next font of the list
        Key(host::VkReturn, 28);
        Host().ScriptWait(200);
        snapshot(); // 5: the block in another font
        // Clicks in the view while typing: the typing ends and the click is the command.
        Host().ScriptCall([&, empty1, empty2] {
            const TAreaRect& a = View.WorkArea;
            const float w = a.upperRight.X - a.lowerLeft.X, h = a.upperRight.Y - a.lowerLeft.Y;
            *empty1 = {a.lowerLeft.X + 0.2f * w, a.lowerLeft.Y + 0.15f * h};
            *empty2 = {a.lowerLeft.X + 0.3f * w, a.lowerLeft.Y + 0.1f * h};
        });
        clickAt(empty1); // a new line there, following the mouse
        clickAt(empty2); // placed here
        Host().ScriptText("New");
        Host().ScriptWait(60);
        snapshot(); // 6: the new line
        Host().ScriptCall([&] { screen = Host().Fb(); });
        Host().ScriptCall([&, onFirst] {
            TTextLine l = StoredLines()[0];
            ComputeTextLineFrame(TextStore.DrawingHeader, l, l.Frame, 13, 0, false);
            const TTextFrame& f = l.Frame;
            *onFirst = {(f.P1X + f.P3X) / 2, (f.P1Y + f.P3Y) / 2};
        });
        clickAt(onFirst);
        Host().ScriptText("!");
        Host().ScriptWait(60);
        snapshot(); // 7: typed on the line clicked
        Key(host::VkEscape, 1);
        Key(host::VkEscape, 1);
        Host().ScriptWait(200);
        Host().ScriptCall([&] { ScriptQuit(); });
    });
    ASSERT_EQ(RunVumo(), 0);
    ASSERT_EQ(seen.size(), 8u);
    const auto texts = [&](size_t step) {
        std::vector<std::string> t;
        for (const TTextLine& l : seen[step]) t.emplace_back(l.Text.view());
        return t;
    };
    using T = std::vector<std::string>;
    EXPECT_EQ(texts(0), (T{"One", "Two", "Three"}));
    EXPECT_EQ(texts(1), (T{"One", "TwoThree"}));
    EXPECT_EQ(current[1], 2);
    EXPECT_EQ(texts(2), (T{"One", "Two", "Three"}));
    EXPECT_EQ(texts(3), (T{"OneX", "Two", "Three"}));
    EXPECT_EQ(current[3], 1);
    EXPECT_EQ(texts(4), (T{"Two", "Three"}));
    // The deleted line's followers moved up unchanged.
    EXPECT_EQ(+seen[4][0].Y, +seen[3][1].Y);
    // Another font for the whole block, which stays one block.
    ASSERT_EQ(seen[5].size(), 2u);
    EXPECT_NE(seen[5][0].FontName.view(), seen[4][0].FontName.view());
    EXPECT_EQ(seen[5][1].FontName.view(), seen[5][0].FontName.view());
    EXPECT_TRUE(IsNextLineOfBlock(seen[5][0], seen[5][1]));
    // The new line stands where the second click placed it.
    ASSERT_EQ(seen[6].size(), 3u);
    EXPECT_EQ(seen[6][2].Text.view(), "New");
    const float pixel = 1.5f / View.ViewScaleX;
    EXPECT_NEAR(+seen[6][2].X, empty2->first, pixel);
    EXPECT_NEAR(+seen[6][2].Y, empty2->second, pixel);
    EXPECT_EQ(texts(7), (T{"Two!", "Three", "New"}));
    EXPECT_EQ(current[7], 1);
    ASSERT_GT(screen.width, 0);
    if (!MatchReferencePicture(screen, "tests/text/data/TextWorkspaceMarks.png"))
        GTEST_SKIP() << "wrote the reference";
}

// Every command of the workspace's table: run by its number, and reached by an entry of its
// menu with an icon, or by the frame (tool bar, rulers, the view, the layer strip, the keys).
TEST_F(TextWorkspaceSession, EveryCommandOfTheWorkspaceIsReachedByMenuIconOrTheFrame) {
    StartProgramWithoutLoop();
    const std::vector<uint16_t> table = TextWorkspaceCommands();
    const std::vector<uint16_t> wanted = {
        40,   41,   632,  944,  1092, 1101, 1102, 1105, 1106, 1107, 1111, 1301, 1302,
        1306, 1320, 1321, 1322, 1324, 1325, 1326, 1327, 1328, 1329, 1330, 1331, 1332,
        1334, 1335, 1349, 1695, 1696, 1697, 1698, 7926, 7927, 9920, 9921};
    for (uint16_t c : wanted) EXPECT_NE(std::find(table.begin(), table.end(), c), table.end()) << c;
    // Reached by the frame around the menu: the tool bar's buttons (40, 632, 636, 1092, 1102,
    // 1105-1107, 1111, 1306), a press in the view (41), the rulers and guide lines
    // (1695-1698), the layer strip (7927), F9 (1344) and "Text and signs" of the main menu
    // (9920); 944 and 1101 by their keys.
    const std::vector<uint16_t> frame = {40,   41,   632,  636,  944,  1092, 1101,
                                         1102, 1105, 1106, 1107, 1111, 1306, 1344,
                                         1695, 1696, 1697, 1698, 7927, 9920};
    for (uint16_t c : table) {
        bool inMenu = false;
        for (int16_t line = 1; line <= 26; ++line)
            if (ReadMenuEntry(20, line).command == c) inMenu = true;
        EXPECT_TRUE(inMenu || std::find(frame.begin(), frame.end(), c) != frame.end())
            << c << " is reached neither by the menu nor by the frame";
    }
    // By number: each runs (the marks off and on again) and none is the "Not available" box.
    for (uint16_t c : {1101, 1102, 1335, 1335, 9920, 9920}) {
        Messages.LastBoxText.clear();
        EXPECT_TRUE(RunTextWorkspaceCommand(c)) << c;
        EXPECT_EQ(Messages.LastBoxText.find("vailable"), std::string::npos) << c;
        EXPECT_EQ(Messages.LastBoxText.find("verf"), std::string::npos) << c;
    }
    EXPECT_FALSE(RunTextWorkspaceCommand(4711));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
