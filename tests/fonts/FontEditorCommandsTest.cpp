// The font editor's commands run as the workspace runs them, with the program started and the
// user's keys scripted: the refusals (no font, too little, too large, a negative width), the
// overview's keys, the header line, the code shift and the naming of unnamed fonts.
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "fonts/editor/CharacterSet.h"
#include "fonts/editor/CharacterView.h"
#include "fonts/editor/EditorCommands.h"
#include "fonts/editor/FontRewrite.h"
#include "fonts/editor/GlyphWork.h"
#include "fonts/import/FontImportCommands.h"
#include "platform/H3SYS_window.h"
#include "platform/HMessages.h"
#include "tests/fonts/FontFixtures.h"
#include "vectordata/LayerWork.h"

#include <filesystem>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Runs the editor's commands on a small font of two characters that SetUp writes, selects in the
// engine and opens as the shared EditorFont. A test queues the keys first and then calls the
// command, which takes them as its dialogs ask. The outcome is read from three places: the font
// file, the engine's widths and glyphs, and the text of the last message box. Since the box text
// stays until the next box, it is cleared before a command whose error is looked for.
class FontEditorCommands : public FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        StartProgramWithoutLoop();
        RawFont f;
        f.Glyph('A', Bytes().P16(11, 0, 0).P16(10, 3, 10).P16(10, 6, 0)).Width('A', 6);
        f.Glyph('B', Bytes().P16(11, 0, 0).P16(10, 0, 10)).Width('B', 4);
        f.header.DisplayName = "Mine";
        // This kerning value and the table's repeating pattern 0 to 4 are marks by which later
        // tests see that a rewritten font kept its kerning.
        f.header.PairKerning[3] = 9;
        for (int i = 0; i < kHzeKerningTableSize; ++i) f.kerningTable.push_back(i % 5);
        PutFont("MINE.HZE", f);
        EditorFont = TEditorFont{Str255("MINE.HZE"), 1, 'A', 0};
        SelectFontFile("MINE.HZE");
    }
    void Key(uint8_t vk, uint8_t scan, bool extended = false) {
        Host().ScriptWait(20);
        // The qualifier is needed because this method hides the free function of the same name.
        Host().ScriptKey(test::Key(vk, scan, extended));
    }
    void Text(const std::string& t) {
        Host().ScriptWait(20);
        Host().ScriptText(t);
    }
    void Enter() { Key(host::VkReturn, 28); }
    // The box of the next error, answered; its text afterwards in Messages.LastBoxText.
    void AnswerBox() {
        Host().ScriptWait(30);
        Enter();
    }
    std::string ErrorOf(uint16_t n) { return ErrorTextByNumber(n).str(); }
};

TEST_F(FontEditorCommands, CommandsThatChangeAFontNeedOne) {
    // State 255 stands for no open font, although the engine still has MINE.HZE selected.
    EditorFont.State = 255;
    for (void (*command)() :
         {StoreEditorCharacter, LoadEditorCharacter, SetCharacterWidth, SetCharacterStart,
          DeleteCharacters, ShiftCharacterCodes, ScaleFontCommand, EditFontName}) {
        Messages.LastBoxText.clear();
        AnswerBox();
        command();
        EXPECT_NE(Messages.LastBoxText.find(ErrorOf(390)), std::string::npos)
            << Messages.LastBoxText;
    }
    // Nothing was asked beyond the error, and the font is as it was.
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 6.0f);
}

TEST_F(FontEditorCommands, TheImportMenuClosedWithoutAChoiceLeavesNoFont) {
    Host().ScriptWait(100);
    Key(host::VkEscape, 1);
    // Leaving the menu by Esc sets the state of the font passed in to 255, so the load below is
    // refused with the same error as without a font.
    FontImportMenu(EditorFont);
    EXPECT_EQ(EditorFont.State, 255);
    Messages.LastBoxText.clear();
    AnswerBox();
    LoadEditorCharacter();
    EXPECT_NE(Messages.LastBoxText.find(ErrorOf(390)), std::string::npos);
}

TEST_F(FontEditorCommands, ThePathDirectionMenuTurnsOnlyTheWrongHole) {
    // An "O": the outer square counter-clockwise as it should, the hole counter-clockwise too.
    const TGlyph o = {Rec(OpMove, 0, 0), Rec(OpLine, 6, 0), Rec(OpLine, 6, 10), Rec(OpLine, 0, 10),
                      Rec(OpLine, 0, 0), Rec(OpMove, 2, 2), Rec(OpLine, 4, 2),  Rec(OpLine, 4, 8),
                      Rec(OpLine, 2, 8), Rec(OpLine, 2, 2)};
    const Str255 work = WorkFile(kGlyphWorkFile);
    SaveGlyphFile(work.view(), o);
    Host().ScriptWait(100);
    ScriptIconMenuClick(2);
    CharacterCleaningMenu();
    const TGlyph after = LoadGlyphFile(work.view());
    ASSERT_EQ(after.size(), o.size());
    // Records 0 to 4 are the outer square, which already runs the right way and must stay; the
    // hole starts at record 5.
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(+after[k].X, +o[k].X) << k;
    // The hole now runs clockwise: up the left side first.
    EXPECT_EQ(+after[5].Op, OpMove);
    EXPECT_FLOAT_EQ(+after[6].X, 2.0f);
    EXPECT_FLOAT_EQ(+after[6].Y, 8.0f);
    // Entry 1 turns the whole character.
    Host().ScriptWait(100);
    ScriptIconMenuClick(1);
    CharacterCleaningMenu();
    // Turning the whole character also swaps the order of its two figures: the hole comes first
    // and the outer square second. Record 5 must again be a move, or the two figures would be
    // joined by a line.
    const TGlyph turned = LoadGlyphFile(work.view());
    ASSERT_EQ(turned.size(), o.size());
    EXPECT_FLOAT_EQ(+turned[0].X, 2.0f); // the hole's old end starts it
    EXPECT_EQ(+turned[5].Op, OpMove);
}

TEST_F(FontEditorCommands, StoringRefusesTooLittleTooLargeAndWidthsBelowZero) {
    // The second glyph is just over the limit of 300. The third has its right edge at -1, and as
    // the right edge becomes the width, that would be negative.
    struct Case {
        const char* what;
        TGlyph glyph;
        uint16_t message;
    } cases[] = {
        {"one record", {Rec(OpMove, 1, 1)}, 42},
        {"beyond 300", {Rec(OpMove, 0, 0), Rec(OpLine, 300.01f, 0)}, 392},
        {"left of its origin", {Rec(OpMove, -5, 0), Rec(OpLine, -1, 10)}, 433},
    };
    // The whole file is compared, so a refused glyph may not change a single byte of it.
    const std::string before = ReadFile("MINE.HZE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveGlyphFile(WorkFile(kGlyphWorkFile).view(), c.glyph);
        Messages.LastBoxText.clear();
        AnswerBox();
        StoreEditorCharacter();
        EXPECT_NE(Messages.LastBoxText.find(ErrorOf(c.message)), std::string::npos)
            << Messages.LastBoxText;
        EXPECT_EQ(ReadFile("MINE.HZE"), before);
    }
    // Exactly 300 is stored: picked in the overview as "C", the width its right edge.
    SaveGlyphFile(WorkFile(kGlyphWorkFile).view(), {Rec(OpMove, 0, 0), Rec(OpLine, 300, 0)});
    Host().ScriptWait(100);
    Text("C");
    Enter();
    StoreEditorCharacter();
    EXPECT_TRUE(GlyphExists('C'));
    EXPECT_FLOAT_EQ(GetCharWidth('C'), 300.0f);
    EXPECT_EQ(EditorFont.Code, 'C');
    auto font = std::make_unique<THzeFontSource>();
    ASSERT_TRUE(ReadFontImage("MINE.HZE", *font));
    EXPECT_TRUE(font->HasKerningTable);
    // Storing "C" must carry the kerning table over; entry 12 was set to 12 % 5 = 2 in SetUp.
    EXPECT_EQ(font->KerningTable.Values[12], 12 % 5);
}

TEST_F(FontEditorCommands, ATypedNegativeWidthIsRefusedNotWrapped) {
    // The font file keeps widths as hundredths in 16 bits, so 1.25 becomes 125. Unchecked, -2
    // would wrap to 65536 - 200 = 65336, and 700 would need 70000, more than the 65535 that fit.
    struct Case {
        const char* typed;
        float width; // after the command
        bool refused;
    } cases[] = {{"-2", 6, true}, {"700", 6, true}, {"1.25", 1.25f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Messages.LastBoxText.clear();
        Host().ScriptWait(100);
        Text("A");
        Enter(); // the overview
        Host().ScriptWait(100);
        Text(c.typed);
        Enter(); // the number, then the question
        Host().ScriptWait(60);
        Text("J");
        if (c.refused) AnswerBox();
        SetCharacterWidth();
        EXPECT_FLOAT_EQ(GetCharWidth('A'), c.width);
        EXPECT_EQ(Messages.LastBoxText.find(ErrorOf(433)) != std::string::npos, c.refused)
            << Messages.LastBoxText;
        // The rows expect 6 where the width is refused, so an accepted one is set back.
        if (!c.refused) SetCharWidth('A', 6);
    }
}

TEST_F(FontEditorCommands, TheOverviewMovesItsMarkByTheKeys) {
    // A row of the overview has 75 characters, and Up, Down and PgDn move by one row, held within
    // 32 to 255: 110 - 75 = 35, but 100 - 75 = 25 becomes 32. A key without a move, such as F1,
    // leaves the mark.
    struct Case {
        int from;
        uint8_t scan;
        int to;
    } cases[] = {{100, KeyUp, 32},  {200, KeyDown, 255}, {255, KeyRight, 255},
                 {32, KeyLeft, 32}, {110, KeyUp, 35},    {150, KeyPgDn, 225},
                 {70, KeyHome, 32}, {70, KeyEnd, 255},   {70, KeyF1, 70}};
    for (const Case& c : cases) EXPECT_EQ(CharacterSetKeyMove(c.from, c.scan), c.to) << c.from;
    EXPECT_EQ(CharacterSetRow(32), 1);
    EXPECT_EQ(CharacterSetColumn(32), 1);
    EXPECT_EQ(CharacterSetRow(107), 2);
    EXPECT_EQ(CharacterSetColumn(107), 1);
    // 255 - 32 = 223 is two full rows of 75 and 73 more, hence row 3, column 74.
    EXPECT_EQ(CharacterSetRow(255), 3);
    EXPECT_EQ(CharacterSetColumn(255), 74);
    // The string starts at code 32, so a character sits at its code - 32; a code without a glyph,
    // like "C" here, shows as a space.
    const std::string set = CharacterSetString(CharacterSetFont);
    EXPECT_EQ(set[0], ' ');
    EXPECT_EQ(set['A' - 32], 'A');
    EXPECT_EQ(set['C' - 32], ' ');
    // A start of 20 marks 32; typing marks without confirming, Enter confirms; Esc cancels.
    struct Pick {
        uint16_t start;
        std::function<void()> keys;
        uint16_t result;
    } picks[] = {
        {20, [this] { Enter(); }, 32},
        {300, [this] { Enter(); }, 255},
        {65,
         [this] {
             Text("z");
             Enter();
         },
         'z'},
        {65, [this] { Key(host::VkEscape, 1); }, 0},
    };
    for (const Pick& p : picks) {
        // The code is both start and result: it goes in as the first mark and comes back as the
        // choice, or 0 after Esc.
        uint16_t code = p.start;
        Host().ScriptWait(50);
        p.keys();
        ShowCharacterSet(CharacterSetFont, Str255("MINE.HZE"), code);
        EXPECT_EQ(code, p.result) << p.start;
    }
}

TEST_F(FontEditorCommands, TheHeaderLineNamesFontCodeAndWidth) {
    EditorFont.Code = 'A';
    EXPECT_EQ(EditorHeaderLine(EditorFont).str(), "MINE.HZE Mine #065 \"A\"     >  6.00");
    // Building the line also writes the character's width into the record, which SetUp had not set
    // to 6.
    EXPECT_FLOAT_EQ(EditorFont.Width, 6.0f);
    EditorFont.Code = 32;
    EXPECT_EQ(EditorHeaderLine(EditorFont).str(), "MINE.HZE Mine #032 \"SPACE\" >  0.00");
    EditorFont.State = 255;
    EXPECT_EQ(EditorHeaderLine(EditorFont).str(), GetText(401, 39).str());
}

TEST_F(FontEditorCommands, TheCodeShiftKeepsTheFontsNameAndKerning) {
    // From "A" to "C": every character two codes up; the report shown first, then closed.
    Host().ScriptWait(100);
    // The first pick is the character to move, the second its new place; their distance of two
    // applies to all characters.
    Text("A");
    Enter();
    Host().ScriptWait(100);
    Text("C");
    Enter();
    // The report must have its closing queued as well, since the shift goes on only after it.
    ScriptCloseTextEditor();
    ShiftCharacterCodes();
    EXPECT_FALSE(std::filesystem::exists(Path("VerschCharListe.txt")));
    EXPECT_FALSE(std::filesystem::exists(Path("MINE___Org.HZE")));
    auto font = std::make_unique<THzeFontSource>();
    ASSERT_TRUE(ReadFontImage("MINE.HZE", *font));
    EXPECT_EQ(font->Header.DisplayName.str(), "Mine");
    EXPECT_EQ(font->Header.PairKerning[3], 9);
    EXPECT_TRUE(font->HasKerningTable);
    // "A" is empty now, as nothing moved into its place. The widths travel with the glyphs: 6.00
    // is stored as 600 at "C", and the 4.00 of "B" as 400 at "D".
    EXPECT_TRUE(font->Glyphs[uint8_t('A')].empty());
    EXPECT_EQ(font->Glyphs[uint8_t('C')].size(), 3u);
    EXPECT_EQ(IndexEntry(font->Header, 'C').Width, 600);
    EXPECT_EQ(IndexEntry(font->Header, 'D').Width, 400);
    // The engine shows the shifted font.
    EXPECT_TRUE(GlyphExists('D'));
}

TEST_F(FontEditorCommands, UnnamedFontsAreNamedAfterTheirFiles) {
    // An empty name and "KeinName" both count as unnamed and become an arrow with the file's name
    // without its extension; a real name stays.
    struct Case {
        const char* file;
        const char* name;
        const char* after;
    } cases[] = {{"NONAME.HZE", "", "-> NONAME"},
                 {"DEFAULT.HZE", "KeinName", "-> DEFAULT"},
                 {"NAMED.HZE", "Roman", "Roman"}};
    for (const Case& c : cases) {
        RawFont f;
        f.header.DisplayName = c.name;
        WriteFile(c.file, f.Image());
        // The result tells whether the file was renamed, which is so for all rows but "Roman".
        EXPECT_EQ(NameUnnamedFont(Path(c.file).string()), std::string(c.name) != "Roman");
        THzeHeader h;
        const std::string bytes = ReadFile(c.file);
        // The size is checked first, as the copy below reads a full header from the bytes.
        ASSERT_GE(bytes.size(), sizeof h);
        std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
        EXPECT_EQ(h.DisplayName.str(), c.after);
        EXPECT_EQ(bytes.size(), size_t(kHzeHeaderSize)); // nothing else changed
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
