// The sign dialogs draw the plate while the user changes its values: the boxes of the lines,
// of the columns' cells and of the matrix's signs, read back from the framebuffer; the line
// frames are filled and carry their size. Each session also leaves a picture of what it saw
// beside the test program.
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/host/HostPng.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Paths.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "tests/support/StepperClicks.h"
#include "text/AutoSign.h"
#include "text/SerText.h"
#include "vectordata/TextLineStore.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A platform colour (red lowest) as the framebuffer holds it (red highest).
uint32_t FbColour(uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// The vertical runs of a colour in one column of the framebuffer: (top, length).
std::vector<std::pair<int, int>> Runs(const host::Framebuffer& fb, uint32_t colour, int x, int y0,
                                      int y1) {
    std::vector<std::pair<int, int>> runs;
    for (int y = y0; y < y1; ++y) {
        if (fb.At(x, y) != colour) continue;
        if (!runs.empty() && runs.back().first + runs.back().second == y)
            ++runs.back().second;
        else
            runs.push_back({y, 1});
    }
    return runs;
}

// The boxes of that colour seen down the columns x0..x1: the run count most columns show, and
// the runs of the first such column.
std::vector<std::pair<int, int>> Boxes(const host::Framebuffer& fb, uint32_t colour, int x0, int x1,
                                       int y0, int y1) {
    std::map<size_t, int> votes;
    std::map<size_t, std::vector<std::pair<int, int>>> first;
    for (int x = x0; x < x1; ++x) {
        auto r = Runs(fb, colour, x, y0, y1);
        if (r.empty()) continue;
        ++votes[r.size()];
        first.emplace(r.size(), r);
    }
    if (votes.empty()) return {};
    const auto best = std::max_element(votes.begin(), votes.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    return first[best->first];
}

// The view and what lies right of it, without the command bar above (it names the temporary
// folder of the run).
host::Framebuffer ViewPart(const host::Framebuffer& fb) {
    host::Framebuffer out;
    const int x0 = View.ViewPort[0], y0 = View.ViewPort[1], y1 = View.ViewPort[3];
    out.Resize(fb.width - x0, y1 - y0 + 1, 0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x < fb.width; ++x) out.Row(y - y0)[x - x0] = fb.At(x, y);
    return out;
}

class SignDialogSession : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        DestroySignLayout();
        popupX = (Win.ScreenMaxX + 1 - 332) / 8 * 8;
        firstRow = (View.ViewPort[1] + 15) / 16;
    }
    void TearDown() override {
        DestroySignLayout();
        SessionTest::TearDown();
    }
    void Press(uint8_t vk, uint8_t scan, int times = 1) {
        for (int i = 0; i < times; ++i) {
            Host().ScriptWait(40);
            Host().ScriptKey(Key(vk, scan));
        }
    }
    // A cell of the dialog's table: row (from the top row shown) and column, below the given
    // number of settings fields.
    void ClickCell(int headers, int row, int column) {
        const int x = 8 * (popupX / 8 + 1 + 5 + 11 * column) + 20;
        const int y = 16 * (firstRow + 4 + headers + 2 + row) + 8;
        Host().ScriptWait(40);
        ScriptClick(x, y);
        Host().ScriptWait(40);
    }
    // The boxes of the preview left of the dialog.
    std::vector<std::pair<int, int>> PreviewBoxes(uint32_t rgb) {
        return Boxes(Host().Fb(), FbColour(rgb), View.ViewPort[0], popupX - 2, View.ViewPort[1],
                     View.ViewPort[3]);
    }
    void Picture(const std::string& name) {
        host::WritePng(Host().Fb(), std::string(ProgramDir()) + "/../" + name + ".png");
    }
    int popupX = 0, firstRow = 0;
};

// The line count and a line's height, each changed in the dialog, show at once in the preview;
// the confirmed table keeps its totals and lays out the lines.
TEST_F(SignDialogSession, TheSingleSignPreviewFollowsItsValues) {
    AllocSignLayout();
    std::vector<std::pair<int, int>> four, two, edited;
    host::Framebuffer shot;
    Host().ScriptWait(100);
    Host().ScriptCall([&] {
        four = PreviewBoxes(kSignBoxFill);
        Picture("sign-lines-4");
    });
    Host().ScriptWait(40);
    Host().ScriptText("2");
    Press(host::VkReturn, 28);
    Host().ScriptWait(100);
    Host().ScriptCall([&] { two = PreviewBoxes(kSignBoxFill); });
    ClickCell(4, 0, 1); // the height of line 1
    Host().ScriptText("20");
    Press(host::VkReturn, 28);
    Host().ScriptWait(100);
    Host().ScriptCall([&] {
        edited = PreviewBoxes(kSignBoxFill);
        Picture("sign-lines-2-edited");
        shot = ViewPart(Host().Fb());
    });
    Press(host::VkF1, 59);
    ASSERT_TRUE(RunSignLineLayout(1, 1));

    // The defaults: four lines of 9 mm with gaps of 11 mm, all alike.
    ASSERT_EQ(four.size(), 4u);
    for (const auto& r : four) EXPECT_NEAR(r.second, four[0].second, 2);
    ASSERT_EQ(two.size(), 2u);
    // Two lines share the same 36 mm of letters: each twice as high as before.
    EXPECT_NEAR(two[0].second, 2.0 * four[0].second, 3);
    // Line 1 of 20 mm over line 2 of the 16 mm left.
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_LT(edited[0].first, edited[1].first);
    EXPECT_NEAR(double(edited[0].second) / edited[1].second, 20.0 / 16.0, 0.08);

    const TTextLineSet set = LoadTextLineSet();
    ASSERT_EQ(set.Lines.size(), 2u);
    EXPECT_NEAR(set.Lines[0].Height, 20, 1e-3);
    EXPECT_NEAR(set.Lines[1].Height, 16, 1e-3);
    const TSignLayout& l = SignLayoutState.Layout;
    EXPECT_EQ(+l.Lines[0].HeightFixed, 1);
    EXPECT_NEAR(l.Lines[0].Gap + l.Lines[1].Gap, 44, 1e-3);
    EXPECT_LT(set.Lines[1].Y + set.Lines[1].Height, set.Lines[0].Y);
    EXPECT_EQ(+ReadGroup<TSignSettings>().LineCount, 2);
    if (!MatchReferencePicture(shot, "tests/text/data/SignLinesPreview.png"))
        GTEST_SKIP() << "wrote the reference";
}

// The field being edited shows only what it holds: the cell right of its eight is the dialog's
// face, never the last character of the value shown before (a line count of 4 read "44").
TEST_F(SignDialogSession, TheActiveFieldShowsNoStaleLastCharacter) {
    AllocSignLayout();
    const uint32_t face = FbColour(RgbColour(212, 208, 200)); // the dialog's face
    const int fieldColumn = popupX / 8 + 26, labelColumn = popupX / 8 + 1;
    std::vector<std::string> stale;
    // Whether the cell beside the field at (column, row) is all face.
    const auto expectFaceBeside = [&](const char* what, int column, int row) {
        Host().ScriptWait(100);
        Host().ScriptCall([&, what, column, row] {
            const host::Framebuffer& fb = Host().Fb();
            const int x0 = 8 * (column + 8), y0 = 16 * row + 4;
            int drawn = 0;
            for (int y = y0; y < y0 + 12; ++y)
                for (int x = x0; x < x0 + 8; ++x) drawn += fb.At(x, y) != face;
            if (drawn) stale.push_back(what);
        });
    };
    expectFaceBeside("line count", fieldColumn, firstRow + 4 + 1);
    Press(host::VkReturn, 28);
    expectFaceBeside("letter share", fieldColumn, firstRow + 4 + 2);
    ClickCell(4, 0, 1); // the height of line 1
    expectFaceBeside("line height", labelColumn + 5 + 11, firstRow + 4 + 4 + 2);
    Press(host::VkEscape, 1);
    RunSignLineLayout(1, 1);
    // What the last key leaves (its release) still reaches the program.
    while (!Host().ScriptDone()) PumpAndUpdateButtons();
    EXPECT_TRUE(stale.empty()) << "a stale character beside the " << stale.front();
}

// The first save of a sign layout goes into the factory folder, which start-up made; a folder
// removed since is made again when the dialog opens in it.
TEST_F(SignDialogSession, TheFirstSaveOfALayoutFindsItsFolder) {
    EXPECT_TRUE(std::filesystem::is_directory(Path("HSchild"))) << "made at start";
    EXPECT_TRUE(std::filesystem::is_directory(Path("Plot"))) << "made at start";
    AllocSignLayout();
    // A single sign laid out as the dialog offers it.
    Host().ScriptWait(100);
    Press(host::VkF1, 59);
    ASSERT_TRUE(RunSignLineLayout(1, 1));
    for (const char* name : {"FIRST", "AGAIN"}) {
        std::filesystem::remove_all(Path("HSchild"));
        uint8_t flags = SignFlagLines;
        Host().ScriptWait(40);
        ScriptIconMenuClick(2); // save the single sign
        Host().ScriptWait(80);
        Host().ScriptText(name);
        Press(host::VkReturn, 28);
        Messages.LastBoxText.clear();
        SignLayoutFileMenu(flags);
        EXPECT_EQ(Messages.LastBoxText, "");
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_TRUE(std::filesystem::exists(Path(std::string("HSchild/") + name + ".SLA"))) << name;
    }
}

// Fewer columns show as fewer cell boxes at once; the confirmed grid writes one line a cell.
TEST_F(SignDialogSession, TheColumnPreviewFollowsItsValues) {
    AllocSignLayout();
    size_t before = 0, after = 0;
    int boxesAcross = 0;
    Host().ScriptWait(100);
    Host().ScriptCall([&] { before = PreviewBoxes(kSignBoxFill).size(); });
    Host().ScriptWait(40);
    Host().ScriptText("2"); // two columns
    Press(host::VkReturn, 28);
    Host().ScriptWait(100);
    Host().ScriptCall([&] {
        after = PreviewBoxes(kSignBoxFill).size();
        // Across the middle of the first row: the two columns.
        const auto& fb = Host().Fb();
        const uint32_t box = FbColour(kSignBoxFill);
        const int y = PreviewBoxes(kSignBoxFill).at(0).first + 3;
        bool in = false;
        for (int x = View.ViewPort[0]; x < popupX - 2; ++x) {
            const bool now = fb.At(x, y) == box;
            if (now && !in) ++boxesAcross;
            in = now;
        }
        Picture("sign-columns-2");
    });
    Press(host::VkF1, 59);
    ASSERT_TRUE(RunColumnSignLayout());
    EXPECT_EQ(before, 5u); // five rows down each column
    EXPECT_EQ(after, 5u);
    EXPECT_EQ(boxesAcross, 2);
    EXPECT_EQ(LoadTextLineSet().Lines.size(), 10u);
    EXPECT_EQ(+ReadGroup<TSignSettings>().Columns, 2);
}

// The matrix shows its signs on the plate before its menu asks anything; made, every sign gets
// its lines.
TEST_F(SignDialogSession, TheMatrixShowsItsSignsBeforeItIsMade) {
    TSignLayout& l = AllocSignLayout();
    auto s = ReadGroup<TSignSettings>();
    s.Width = 40, s.Height = 20, s.LineCount = 2, s.SignCount = 6, s.MatrixOrder = 2;
    s.MarginLeft = s.MarginBottom = s.MarginRight = s.MarginTop = 2;
    WriteGroup(s);
    ResetSignLineTable(l.Lines, s);
    l.ResetLines = false;
    TTextLineSet set = LoadTextLineSet();
    LayOutSignLines(set, l.Lines, s, DefaultSignLine(), 0);
    SaveTextLineSet(set);
    ASSERT_EQ(LoadTextLineSet().Lines.size(), 2u);
    std::vector<std::pair<int, int>> rows;
    int across = 0;
    Host().ScriptWait(200);
    Host().ScriptCall([&] {
        const auto& fb = Host().Fb();
        rows = Boxes(fb, FbColour(kSignMatrixFill), View.ViewPort[0], View.ViewPort[2] - 300,
                     View.ViewPort[1], View.ViewPort[3]);
        if (!rows.empty()) {
            const int y = rows[0].first + rows[0].second / 2;
            bool in = false;
            for (int x = View.ViewPort[0]; x < View.ViewPort[2] - 300; ++x) {
                const bool now = fb.At(x, y) == FbColour(kSignMatrixFill);
                if (now && !in) ++across;
                in = now;
            }
        }
        Picture("sign-matrix");
    });
    Host().ScriptWait(40);
    ScriptIconMenuClick(13);
    ASSERT_TRUE(LayoutSignColumns());
    // Plate 100 x 100, edges and gaps 5: two signs of 40 x 20 a row, three rows.
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(across, 2);
    EXPECT_EQ(LoadTextLineSet().Lines.size(), 12u);
}

// The frames of the text lines are filled, numbered and carry their size; frames too low on
// the screen stay bare.
TEST_F(SignDialogSession, LineFramesAreFilledAndCarryTheirSize) {
    TSignLayout& l = AllocSignLayout();
    const auto s = ReadGroup<TSignSettings>();
    ResetSignLineTable(l.Lines, s);
    TTextLineSet set = LoadTextLineSet();
    LayOutSignLines(set, l.Lines, s, DefaultSignLine(), 0);
    for (TTextLine& line : set.Lines) line.Text = "Schild";
    SaveTextLineSet(set);
    const uint32_t fill = FbColour(kSignFrameFill);
    const auto frameRect = [&](int i, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
        TTextLine line = LoadTextLineSet().Lines[static_cast<size_t>(i)];
        ClearTextLineExtra(line.Frame);
        ComputeTextLineFrame(TextStore.DrawingHeader, line, line.Frame, 13, 0, false);
        WorldToScreen32(line.Frame.P1X, line.Frame.P1Y, x0, y0);
        WorldToScreen32(line.Frame.P3X, line.Frame.P3Y, x1, y1);
    };
    // Large: every frame filled, with its label and size inside.
    SetWorldWindow(TAreaRect{{0, 0, 0}, {0, 100, 100}});
    DrawViewBackground();
    DrawSignLineFrames();
    Picture("sign-line-frames");
    const auto& fb = Host().Fb();
    for (int i = 0; i < 4; ++i) {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        frameRect(i, x0, y0, x1, y1);
        ASSERT_GT(y0 - y1, 22);
        int filled = 0, inked = 0;
        for (int y = y1 + 1; y < y0; ++y)
            for (int x = x0 + 1; x < x1; ++x) {
                filled += fb.At(x, y) == fill;
                // The label and the size text, in the lowest ten pixels of the frame.
                inked += y >= y0 - 11 && fb.At(x, y) != fill && fb.At(x, y) != 0xFFFFFF;
            }
        EXPECT_GT(filled, (x1 - x0 - 2) * (y0 - y1 - 2) / 2) << "line " << i + 1;
        // "<001>" and "9x..." both: more ink than a label alone.
        int sizeInk = 0;
        for (int y = y0 - 11; y < y0; ++y)
            for (int x = x0 + 48; x < std::min<int32_t>(x1, x0 + 120); ++x)
                sizeInk += fb.At(x, y) != fill;
        EXPECT_GT(inked, 30) << "line " << i + 1;
        EXPECT_GT(sizeInk, 10) << "line " << i + 1;
    }
    // Small: the frames are filled, but carry neither label nor marker.
    SetWorldWindow(TAreaRect{{0, -2000, -2000}, {0, 2000, 2000}});
    DrawViewBackground();
    DrawSignLineFrames();
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    frameRect(0, x0, y0, x1, y1);
    ASSERT_LE(y0 - y1, 9);
    // The label would stand inside the frame, above its bottom edge.
    int labelInk = 0;
    const uint32_t ink = FbColour(ColourCodeToRgb(3));
    for (int y = y1 + 1; y < y0; ++y)
        for (int x = x0 + 2; x < x1 - 1; ++x) labelInk += fb.At(x, y) == ink;
    EXPECT_EQ(labelInk, 0);
}

// The matrix menu opens with its first entry, the kind, preselected in blue; the steppers'
// entries below it stay black.
TEST_F(SignDialogSession, TheMatrixMenuPreselectsItsFirstEntry) {
    TSignLayout& l = AllocSignLayout();
    auto s = ReadGroup<TSignSettings>();
    s.Width = 40, s.Height = 20, s.LineCount = 1, s.SignCount = 2, s.MatrixOrder = 2;
    s.MarginLeft = s.MarginBottom = s.MarginRight = s.MarginTop = 2;
    WriteGroup(s);
    ResetSignLineTable(l.Lines, s);
    l.ResetLines = false;
    TTextLineSet set = LoadTextLineSet();
    LayOutSignLines(set, l.Lines, s, DefaultSignLine(), 0);
    SaveTextLineSet(set);
    const uint32_t blue = FbColour(IconMenuTextColour(2, 8));
    const uint32_t black = FbColour(IconMenuTextColour(1, 8));
    std::map<int, std::pair<int, int>> seen; // entry: blue and black pixels
    Host().ScriptWait(200);
    Host().ScriptCall([&] {
        ASSERT_EQ(OpenIconMenuEntries(), 13);
        for (int e : {1, 2, 9}) {
            const TButtonRect r = IconMenuEntryRect(e);
            for (int y = r.y1 + 1; y < r.y2; ++y)
                for (int x = r.x1 + 1; x < r.x2; ++x) {
                    seen[e].first += Host().Fb().At(x, y) == blue;
                    seen[e].second += Host().Fb().At(x, y) == black;
                }
        }
    });
    Host().ScriptWait(40);
    ScriptIconMenuClick(0);
    EXPECT_FALSE(LayoutSignColumns());
    EXPECT_GT(seen[1].first, 20);
    for (int e : {2, 9}) {
        EXPECT_EQ(seen[e].first, 0) << e;
        EXPECT_GT(seen[e].second, 20) << e;
    }
}

// The matrix steppers: a few steps on the plate width, a gap and the count change the values
// kept on OK, and the plate drawn before the menu shows again follows them.
TEST_F(SignDialogSession, TheMatrixSteppersChangeThePlate) {
    TSignLayout& l = AllocSignLayout();
    auto s = ReadGroup<TSignSettings>();
    s.Width = 40, s.Height = 20, s.LineCount = 1, s.SignCount = 6, s.MatrixOrder = 2;
    s.PlateWidth = 100, s.PlateHeight = 100;
    s.MarginLeft = s.MarginBottom = s.MarginRight = s.MarginTop = 2;
    s.PlateLeft = s.PlateBottom = s.PlateRight = s.PlateTop = 5, s.GapX = s.GapY = 5;
    s.BorderStyle = 0;
    WriteGroup(s);
    ResetSignLineTable(l.Lines, s);
    l.ResetLines = false;
    TTextLineSet set = LoadTextLineSet();
    LayOutSignLines(set, l.Lines, s, DefaultSignLine(), 0);
    SaveTextLineSet(set);
    const auto step = [&](bool plus) {
        ScriptStepperClick(Host(), plus);
        Host().ScriptWait(450); // a held button steps again only after a while
    };
    const auto entry = [&](int e, bool plus, int times) {
        Host().ScriptWait(40);
        ScriptIconMenuClick(e);
        Host().ScriptWait(200);
        for (int i = 0; i < times; ++i) step(plus);
        ScriptConfirm();
        Host().ScriptWait(300);
    };
    entry(2, true, 3);   // plate width 100 -> 103 in steps of 1
    entry(8, true, 2);   // gap in X 5 -> 5.2 in steps of 0.1
    entry(9, false, 1);  // gap in Y 5 -> 4.9
    entry(12, false, 2); // six signs -> four
    // Across the middle of the first row of signs: the plate's extent and the signs' boxes.
    std::vector<std::pair<int, int>> rows, across;
    int plateTop = -1, plateBottom = -1;
    Host().ScriptCall([&] {
        const auto& fb = Host().Fb();
        const int x1 = View.ViewPort[2] - 300;
        rows = Boxes(fb, FbColour(kSignMatrixFill), View.ViewPort[0], x1, View.ViewPort[1],
                     View.ViewPort[3]);
        ASSERT_FALSE(rows.empty());
        const int y = rows[0].first + rows[0].second / 2;
        for (int x = View.ViewPort[0]; x < x1; ++x) {
            if (fb.At(x, y) != FbColour(kSignMatrixFill)) continue;
            if (!across.empty() && across.back().first + across.back().second == x)
                ++across.back().second;
            else
                across.push_back({x, 1});
        }
        ASSERT_FALSE(across.empty());
        // Down the middle of the first sign: the plate from its top margin to its bottom one.
        const auto plate =
            Runs(fb, FbColour(kSignPlateFill), across[0].first + across[0].second / 2,
                 View.ViewPort[1], View.ViewPort[3]);
        ASSERT_FALSE(plate.empty());
        plateTop = plate.front().first;
        plateBottom = plate.back().first + plate.back().second;
        Picture("sign-matrix-steppers");
    });
    Host().ScriptWait(40);
    ScriptIconMenuClick(13);
    ASSERT_TRUE(LayoutSignColumns());
    const auto kept = ReadGroup<TSignSettings>();
    EXPECT_FLOAT_EQ(kept.PlateWidth, 103);
    EXPECT_FLOAT_EQ(kept.PlateHeight, 100);
    EXPECT_NEAR(kept.GapX, 5.2f, 1e-4);
    EXPECT_NEAR(kept.GapY, 4.9f, 1e-4);
    EXPECT_EQ(+kept.SignCount, 4);
    EXPECT_EQ(LoadTextLineSet().Lines.size(), 4u);
    // Four signs, two a row; the boxes 40 wide with 5.2 between them at the plate's scale.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(across.size(), 2u);
    const double scale = (plateBottom - plateTop) / 100.0; // pixels a millimetre
    EXPECT_NEAR(across[0].second, 40 * scale, 3);
    EXPECT_NEAR(across[1].first - (across[0].first + across[0].second), 5.2 * scale, 3);
    EXPECT_NEAR(rows[1].first - (rows[0].first + rows[0].second), 4.9 * scale, 3);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Boxes of a colour met along one screen row, left to right.
int BoxesAcross(const host::Framebuffer& fb, uint32_t colour, int y, int x0, int x1) {
    int n = 0;
    bool in = false;
    for (int x = x0; x < x1; ++x) {
        const bool now = fb.At(x, y) == colour;
        if (now && !in) ++n;
        in = now;
    }
    return n;
}

// The series layout draws its signs over the work area while their size is typed; Cancel
// gives the settings back, OK keeps them.
TEST_F(SignDialogSession, TheSeriesLayoutShowsItsSignsAsTheyChange) {
    auto s = ReadGroup<TSeriesSettings>();
    s.Width = 48, s.Height = 18, s.GapX = 2, s.GapY = 2, s.SignCount = 200, s.LinesPerSign = 2;
    const TSeriesSettings before = s;
    const float areaWidth = View.WorkArea.upperRight.X - View.WorkArea.lowerLeft.X;
    const uint32_t fill = FbColour(ColourCodeToRgb(Display.ForegroundColor));
    int narrow = 0, wide = 0;
    // The first row of signs, found from the top of the view right of the dialog.
    const auto firstRow = [&] {
        const auto& fb = Host().Fb();
        for (int y = View.ViewPort[1]; y < View.ViewPort[3]; ++y)
            if (BoxesAcross(fb, fill, y, 340, View.ViewPort[2]) > 0)
                return BoxesAcross(fb, fill, y + 4, 340, View.ViewPort[2]);
        return 0;
    };
    Host().ScriptWait(100);
    Host().ScriptCall([&] { narrow = firstRow(); });
    Host().ScriptWait(40);
    Host().ScriptText("98");
    Press(host::VkReturn, 28);
    Host().ScriptWait(100);
    Host().ScriptCall([&] {
        wide = firstRow();
        Picture("sign-series");
    });
    Press(host::VkEscape, 1);
    EXPECT_FALSE(EditSeriesLayout(s));
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    EXPECT_EQ(narrow, static_cast<int>(areaWidth / 50));
    EXPECT_EQ(wide, static_cast<int>(areaWidth / 100));

    Host().ScriptWait(100);
    Host().ScriptText("98");
    Press(host::VkReturn, 28);
    Press(host::VkF1, 59);
    Press(host::VkReturn, 28); // more signs asked than fit: the message is confirmed
    EXPECT_TRUE(EditSeriesLayout(s));
    EXPECT_EQ(Messages.LastBoxText, GetText(1169, -39).str());
    EXPECT_EQ(+s.Width, 98);
    EXPECT_EQ(+s.Height, 18);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Choosing cutting lines in the matrix menu shows them on the plate at once; made, they lie in
// the border layer: three across and three down for 2 x 2 signs, each over the whole matrix.
TEST_F(SignDialogSession, MatrixCuttingLinesShowBeforeTheyAreMade) {
    TSignLayout& l = AllocSignLayout();
    auto s = ReadGroup<TSignSettings>();
    s.Width = 40, s.Height = 40, s.LineCount = 1, s.SignCount = 4, s.MatrixOrder = 2;
    s.MarginLeft = s.MarginBottom = s.MarginRight = s.MarginTop = 2;
    s.BorderStyle = 0, s.BorderLayer = 3;
    WriteGroup(s);
    ResetSignLineTable(l.Lines, s);
    l.ResetLines = false;
    TTextLineSet set = LoadTextLineSet();
    LayOutSignLines(set, l.Lines, s, DefaultSignLine(), 0);
    SaveTextLineSet(set);
    const uint32_t cut = FbColour(ColourCodeToRgb(11));
    std::vector<std::pair<int, int>> before, after;
    host::Framebuffer shot;
    const auto cuts = [&] {
        // Down the middle of the plate: the horizontal cutting lines.
        return Runs(Host().Fb(), cut, (View.ViewPort[0] + View.ViewPort[2] - 300) / 2 - 40,
                    View.ViewPort[1], View.ViewPort[3]);
    };
    Host().ScriptWait(200);
    Host().ScriptCall([&] { before = cuts(); });
    Host().ScriptWait(40);
    ScriptIconMenuClick(10); // the border
    Host().ScriptWait(200);
    ScriptIconMenuClick(5); // cutting lines
    Host().ScriptWait(200);
    Host().ScriptCall([&] {
        after = cuts();
        Picture("sign-matrix-cuts");
        shot = ViewPart(Host().Fb());
    });
    Host().ScriptWait(40);
    ScriptIconMenuClick(13);
    ASSERT_TRUE(LayoutSignColumns());
    EXPECT_TRUE(before.empty());
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(+ReadGroup<TSignSettings>().BorderStyle, 4);
    const std::string bytes = ReadFile(DrawingLayerFileName(3));
    ASSERT_EQ(bytes.size(), 12 * sizeof(TVectorRecord));
    std::vector<TVectorRecord> r(12);
    std::memcpy(static_cast<void*>(r.data()), bytes.data(), bytes.size());
    // Signs at x 5..45 and 50..90 and y 10..50 and 55..95, the lines in the middle of the gaps
    // and half a gap beyond.
    for (size_t k = 0; k < 12; k += 2) {
        const float x0 = r[k].X, y0 = r[k].Y, x1 = r[k + 1].X, y1 = r[k + 1].Y;
        const bool across = y0 == y1;
        EXPECT_NEAR(across ? x1 - x0 : y1 - y0, 90, 1e-3) << k;
        EXPECT_NEAR(across ? x0 : y0, across ? 2.5f : 7.5f, 1e-3) << k;
    }
    EXPECT_EQ(LoadTextLineSet().Lines.size(), 4u);
    if (!MatchReferencePicture(shot, "tests/text/data/SignMatrixCuts.png"))
        GTEST_SKIP() << "wrote the reference";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The alignment is picked from its list with the keys; the lines then stand at the right
// margin of the sign.
TEST_F(SignDialogSession, TheAlignmentListMovesTheLinesToTheRight) {
    AllocSignLayout();
    Press(host::VkReturn, 28, 2); // line count and share as they stand: the list opens
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkDown, 80, true));
    Press(host::VkReturn, 28);
    Host().ScriptWait(100);
    Host().ScriptCall([&] { Picture("sign-lines-right"); });
    Press(host::VkF1, 59);
    ASSERT_TRUE(RunSignLineLayout(1, 1));
    EXPECT_EQ(ReadGroup<TSignSettings>().Alignment, 'R');
    const TTextLineSet set = LoadTextLineSet();
    ASSERT_EQ(set.Lines.size(), 4u);
    for (const TTextLine& l : set.Lines) {
        EXPECT_NEAR(l.X, 90, 1e-3);
        EXPECT_EQ(+l.Alignment, 'R');
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A column widened and marked fixed: the free gaps give way, so that the columns still fill the
// usable width, and the preview shows the wider column at once.
TEST_F(SignDialogSession, AFixedColumnWidthTakesFromTheFreeGaps) {
    AllocSignLayout();
    int before = 0, after = 0;
    const auto firstBox = [&] {
        const auto& fb = Host().Fb();
        const uint32_t box = FbColour(kSignBoxFill);
        const auto rows = PreviewBoxes(kSignBoxFill);
        const int y = rows.at(0).first + 3;
        int x = View.ViewPort[0];
        while (x < popupX && fb.At(x, y) != box) ++x;
        int w = 0;
        while (x + w < popupX && fb.At(x + w, y) == box) ++w;
        return w;
    };
    Host().ScriptWait(100);
    Host().ScriptCall([&] { before = firstBox(); });
    ClickCell(9, 0, 0); // the width of column 1
    Host().ScriptText("30");
    Press(host::VkReturn, 28); // the list of free and fixed opens
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkDown, 80, true));
    Press(host::VkReturn, 28);
    Host().ScriptWait(100);
    Host().ScriptCall([&] {
        after = firstBox();
        Picture("sign-columns-fixed");
    });
    Press(host::VkF1, 59);
    ASSERT_TRUE(RunColumnSignLayout());
    const TSignLayout& l = SignLayoutState.Layout;
    EXPECT_NEAR(l.Columns[0].Width, 30, 1e-3);
    EXPECT_EQ(+l.Columns[0].WidthFixed, 1);
    float total = 0;
    for (int c = 0; c < 3; ++c) total += l.Columns[static_cast<size_t>(c)].Width;
    total += l.Columns[0].Gap + l.Columns[1].Gap;
    EXPECT_NEAR(total, 80, 1e-3);
    EXPECT_NEAR(l.Columns[1].Width, 80.0f * 0.8f / 3, 1e-3);
    EXPECT_NEAR(double(after) / before, 30.0 / (80.0 * 0.8 / 3), 0.05);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
