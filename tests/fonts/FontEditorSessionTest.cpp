// The font editor as a user runs it: an "L" drawn with the line tool in the drawing, selected and
// taken into the editor, the shipped font chosen, the character stored under a free code, its
// width set, moved to another code and the whole font scaled; the font file reloads with every
// change and with its class kerning table.
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "fonts/HZE_index.h"
#include "fonts/editor/FontRewrite.h"
#include "platform/MenuData.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "tests/fonts/FontFixtures.h"
#include "tests/support/Reference.h"

#include <filesystem>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class FontEditorSession : public SessionTest {
  protected:
    void Type(const std::string& text) {
        Host().ScriptWait(30);
        Host().ScriptText(text);
        Host().ScriptWait(30);
        Enter();
    }
    void Enter() {
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(60);
    }
    void Right() {
        Host().ScriptKey(Key(host::VkRight, 77, true));
        Host().ScriptWait(30);
    }
    // A click on the editor's side-panel entry of the command (menu group 11). Scripted from
    // within a running session, where the menu file is open.
    void Editor(uint16_t command) {
        int line = 0;
        for (int16_t k = 1; k <= kMenuGroupLines && line == 0; ++k)
            if (ReadMenuEntry(11, k).command == command) line = k;
        ASSERT_GT(line, 0) << command;
        Host().ScriptWait(60);
        ScriptClick(ScreenLayout.SidePanelLeft + 40, FrameAreas.SidePanelArea.top + 17 * line + 8);
    }
    // A line of the line tool from the Start group, by two typed points.
    void Line(const std::string& from, const std::string& to, std::function<void()> then) {
        ScriptMenuCommand(9902, 106, [this, from, to, then] {
            Type(from);
            Type(to);
            Host().ScriptWait(100);
            Host().ScriptCall(then);
        });
    }
};

TEST_F(FontEditorSession, ACharacterIsDrawnStoredSizedMovedAndTheFontScaled) {
    // The shipped font, as it was before the session.
    auto before = std::make_unique<THzeFontSource>();
    ASSERT_TRUE(ReadFontImage(Path("G1500010.HZE").string(), *before));
    ASSERT_TRUE(before->HasKerningTable);
    ASSERT_TRUE(before->Glyphs[127].empty());
    ASSERT_TRUE(before->Glyphs[128].empty());
    // Where the chooser lists it.
    std::vector<TFontFileName> files;
    std::vector<TFontDisplayName> names;
    int downs = -1;

    host::Framebuffer workspace, overview;
    bool backupWhileEditing = false;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        ASSERT_TRUE(ReadFontIndex(files, names));
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].view() == "G1500010.HZE") downs = static_cast<int>(i);
        ASSERT_GE(downs, 0);
        Line("0 10", "0 0", [&] {
            Line("0 0", "6 0", [&] {
                ScriptMenuCommand(9902, 43, [&] {
                    ScriptMenuCommand(9922, 9911, [&] {
                        Host().ScriptWait(300);
                        // The font: down the chooser's list to the shipped font.
                        Editor(8973);
                        Host().ScriptWait(300);
                        Host().ScriptCall([&] {
                            for (int i = 0; i < downs; ++i) {
                                Host().ScriptKey(Key(host::VkDown, 80, true));
                                Host().ScriptWait(30);
                            }
                            Enter();
                            // Store the L under 127: "~" marks 126, Right 127.
                            Editor(8975);
                            Host().ScriptWait(200);
                            Host().ScriptText("~");
                            Host().ScriptWait(30);
                            Right();
                            Enter();
                            Host().ScriptWait(200);
                            Host().ScriptCall([&] { workspace = Host().Fb(); });
                            // Its width: 7.5 typed, and yes.
                            Editor(8977);
                            Host().ScriptWait(200);
                            Host().ScriptCall([&] { overview = Host().Fb(); });
                            Enter();
                            Host().ScriptWait(100);
                            Type("7.5");
                            Host().ScriptWait(100);
                            Host().ScriptText("J");
                            Host().ScriptWait(200);
                            // Moved from 127 to 128; the walk then ends at the next overview.
                            Editor(8980);
                            Host().ScriptWait(200);
                            Host().ScriptText("~");
                            Right();
                            Enter();
                            Host().ScriptWait(200);
                            Host().ScriptText("~");
                            Right();
                            Right();
                            Enter();
                            Host().ScriptWait(200);
                            Host().ScriptKey(Key(host::VkEscape, 1));
                            Host().ScriptWait(200);
                            // The whole font twice as large, re-measured.
                            Editor(8995);
                            Host().ScriptWait(200);
                            Enter();
                            Host().ScriptText("2");
                            Enter();
                            ScriptConfirm();
                            Host().ScriptWait(500);
                            Host().ScriptCall([&] {
                                backupWhileEditing = std::filesystem::exists(Path("G1500010.BAK"));
                            });
                            Editor(9998);
                            Host().ScriptWait(300);
                            Host().ScriptCall([&] { ScriptQuit(true); });
                        });
                    });
                });
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);

    auto after = std::make_unique<THzeFontSource>();
    ASSERT_TRUE(ReadFontImage(Path("G1500010.HZE").string(), *after));
    // The kerning table, the names and the pair kerning are those of the shipped font.
    ASSERT_TRUE(after->HasKerningTable);
    EXPECT_EQ(std::memcmp(after->KerningTable.Values, before->KerningTable.Values,
                          sizeof(THzeKerningTable)),
              0);
    EXPECT_EQ(after->Header.DisplayName.str(), before->Header.DisplayName.str());
    EXPECT_EQ(std::memcmp(after->Header.PairKerning, before->Header.PairKerning,
                          sizeof before->Header.PairKerning),
              0);
    // The L left 127 for 128, twice as large, its ink from X 0: (0, 20) (0, 0) (12, 0).
    EXPECT_TRUE(after->Glyphs[127].empty());
    const TGlyph& l = after->Glyphs[128];
    ASSERT_GE(l.size(), 3u);
    TExtentsPairH2R e = GlyphExtents(l);
    EXPECT_NEAR(e.Min.X, 0, 1e-3);
    EXPECT_NEAR(e.Max.X, 12, 1e-3);
    EXPECT_NEAR(e.Min.Y, 0, 1e-3);
    EXPECT_NEAR(e.Max.Y, 20, 1e-3);
    // Re-measured: the width is the ink width, not the 7.5 typed before.
    EXPECT_EQ(IndexEntry(after->Header, 128).Width, 1200);
    // Every other glyph doubled: "A" keeps its shape at twice the size.
    const TExtentsPairH2R a0 = GlyphExtents(before->Glyphs[uint8_t('A')]),
                          a1 = GlyphExtents(after->Glyphs[uint8_t('A')]);
    EXPECT_NEAR(a1.Max.Y - a1.Min.Y, 2 * (a0.Max.Y - a0.Min.Y), 0.01);
    EXPECT_NEAR(a1.Max.X - a1.Min.X, 2 * (a0.Max.X - a0.Min.X), 0.01);
    EXPECT_NEAR(a1.Min.X, 0, 1e-3);
    // The scale kept the font as it was in its backup while the editor ran; the backup went with
    // the editor.
    EXPECT_TRUE(backupWhileEditing);
    EXPECT_FALSE(std::filesystem::exists(Path("G1500010.BAK")));

    ASSERT_GT(workspace.width, 0);
    ASSERT_GT(overview.width, 0);
    bool wrote = !MatchReferencePicture(workspace, "tests/fonts/data/FontEditorWorkspace.png");
    wrote = !MatchReferencePicture(overview, "tests/fonts/data/FontEditorOverview.png") || wrote;
    if (wrote) GTEST_SKIP() << "wrote the references";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
