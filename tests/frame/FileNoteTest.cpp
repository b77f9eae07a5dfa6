// The file note: text conversion, and reading and writing it at its place in the files.
#include "platform/FileNote.h"
#include "platform/FileClasses.h"
#include "tests/support/Session.h"

#include <gtest/gtest.h>

#include <cctype>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(FileNoteText, LinesAreJoinedAndCutToFourOfFifty) {
    TFileNote note;
    // Both CRLF and a bare LF end a line: the LF closes "second", so the CRLF after it makes an
    // empty third line. The 60 x's become line four, cut to 50, and "fifth" is dropped.
    SetFileNoteText(note.Line, "first\r\nsecond\n\r\n" + std::string(60, 'x') + "\r\nfifth");
    EXPECT_EQ(note.Line[0].view(), "first");
    EXPECT_EQ(note.Line[1].view(), "second");
    EXPECT_EQ(note.Line[2].view(), "");
    EXPECT_EQ(note.Line[3].view(), std::string(50, 'x'));
    EXPECT_EQ(FileNoteText(note.Line), "first\r\nsecond\r\n\r\n" + std::string(50, 'x'));
    // Bytes behind a line's length are zero.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&note);
    // "first" fills bytes 0 to 5, its length byte and five characters; the rest of the 51-byte
    // line is checked up to byte 50.
    for (int i = 1 + 5; i < 51; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // One length above 50 spoils the whole note: the text comes back empty although the other
    // three lines are good.
    note.Line[2].len = 51;
    EXPECT_FALSE(FileNoteValid(note.Line));
    EXPECT_EQ(FileNoteText(note.Line), "");
}

class FileNoteFiles : public SessionTest {};

TEST_F(FileNoteFiles, NoteIsWrittenAndReadAtItsOffset) {
    struct Case {
        const char* name;
        size_t offset;
    };
    for (const Case& c : {Case{"SIGN.SLD", 175}, Case{"mill.wzb", 0}, Case{"Comp.Akv", 0}}) {
        SCOPED_TRACE(c.name);
        // 500 bytes reach past the furthest note end, 175 + 204 = 379, so bytes on both sides can
        // be compared. The filler 0x7F would be an invalid line length, yet the write must succeed
        // over it.
        const std::string before(500, '\x7F');
        WriteFile(c.name, before);
        TFileNote note;
        SetFileNoteText(note.Line, "Customer A\r\nbrass plate\r\n\r\nrev 2");
        ASSERT_TRUE(WriteFileNote(c.name, note));
        const std::string after = ReadFile(c.name);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.substr(0, c.offset), before.substr(0, c.offset));
        // 204 is four lines of 51 bytes; the fourth line's length byte is therefore at 3 * 51 =
        // 153.
        EXPECT_EQ(after.substr(c.offset + 204), before.substr(c.offset + 204));
        EXPECT_EQ(after[c.offset], char(10));
        EXPECT_EQ(after.substr(c.offset + 1, 10), "Customer A");
        EXPECT_EQ(after[c.offset + 153], char(5));
        // Read back under another spelling of the name.
        std::string other(c.name);
        // Swapping the case turns "Comp.Akv" into "cOMP.aKV", so the file must be found whatever
        // the case of its name.
        for (char& ch : other)
            ch = static_cast<char>(std::islower(ch) ? std::toupper(ch) : std::tolower(ch));
        std::string ext(NameExtension(other));
        for (char& ch : ext) ch = static_cast<char>(std::tolower(ch));
        EXPECT_EQ(ReadFileNoteText(other, ext), "Customer A\r\nbrass plate\r\n\r\nrev 2");
    }
}

TEST_F(FileNoteFiles, MissingShortInvalidAndForeignNotesReadAsEmpty) {
    // The note would start inside these 300 bytes but end at 379.
    WriteFile("short.sld", std::string(300, '\0'));
    std::string bad(400, '\0');
    // The third line's length byte; the file is long enough, so only this 51 can cause the
    // refusal.
    bad[175 + 102] = char(51);
    WriteFile("bad.sld", bad);
    // Every byte is 1, a valid line length, so the refusal must come from the extension.
    WriteFile("plain.dxf", std::string(400, '\x01'));
    TFileNote note;
    // Filled beforehand to show that a failed read empties the note.
    note.Line[0] = "keep";
    EXPECT_FALSE(ReadFileNote("short.sld", note));
    EXPECT_EQ(note.Line[0].len, 0);
    EXPECT_FALSE(ReadFileNote("bad.sld", note));
    EXPECT_FALSE(ReadFileNote("none.sld", note));
    EXPECT_FALSE(ReadFileNote("plain.dxf", note));
    EXPECT_FALSE(WriteFileNote("none.wzb", note));
    EXPECT_FALSE(WriteFileNote("plain.dxf", note));
    EXPECT_EQ(ReadFile("plain.dxf"), std::string(400, '\x01'));
    EXPECT_EQ(ReadFileNoteText("bad.sld", ".sld"), "");
    EXPECT_EQ(ReadFileNoteText("plain.dxf", ".dxf"), "");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
