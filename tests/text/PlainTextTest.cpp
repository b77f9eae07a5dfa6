// Text lines as a plain text file and back, help topics read from the help file, and the text
// editor's buffer operations.
#include "text/PlainText.h"

#include "state/ProgramState.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "text/HelpTopics.h"
#include "text/TextEdit.h"
#include "vectordata/DrawingIo.h"

#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class PlainTextTest : public DrawingFileTest {
  protected:
    static std::vector<TTextLine> Stored() {
        LoadTextHeader();
        std::vector<TTextLine> lines(static_cast<size_t>(TextStore.DrawingHeader.LineCount));
        for (size_t i = 0; i < lines.size(); ++i)
            LoadTextLineParams(static_cast<int32_t>(i + 1), lines[i]);
        return lines;
    }
};

TEST_F(PlainTextTest, NumberedLinesOfEveryWidthComeBackWithoutTheirNumbers) {
    const struct {
        const char* line;
        bool stripped;
        const char* rest;
    } cases[] = {{"001:abc", true, "abc"},  {"999:x", true, "x"},
                 {"1000:y", true, "y"},     {"1234:12:30", true, "12:30"},
                 {"01:ab", false, "01:ab"}, {"12a:b", false, "12a:b"},
                 {"123", false, "123"}};
    for (const auto& c : cases) {
        std::string l = c.line;
        EXPECT_EQ(StripLineNumberPrefix(l), c.stripped) << c.line;
        EXPECT_EQ(l, c.rest) << c.line;
    }
    EXPECT_EQ(LineNumberPrefix(7), "007:");
    EXPECT_EQ(LineNumberPrefix(1000), "1000:");

    // 1010 lines numbered out and read back: every text as it was, none keeps a number.
    std::vector<TTextLine> lines;
    for (int i = 0; i < 1010; ++i)
        lines.push_back(Line(("T" + std::to_string(i) + " \x81").c_str(), 1, 10, 10));
    PutTextLines(lines);
    const Str255 store = TextLineFileName();
    EXPECT_EQ(ExportTextLines(store.view(), true), 1010);
    std::string plain;
    ASSERT_TRUE(LoadBytes(WorkFile(kPlainTextFile).view(), plain));
    EXPECT_NE(plain.find("1005:T1004 \xFC\r\n"), std::string::npos); // in the Windows code page
    ImportTextLines(store.view(), true, true, kMaxTextLines - 1, 0);
    const auto back = Stored();
    ASSERT_EQ(back.size(), 1010u);
    for (size_t i = 0; i < back.size(); ++i)
        ASSERT_EQ(back[i].Text.view(), lines[i].Text.view()) << i;
}

TEST_F(PlainTextTest, AnEditedFileReplacesTheTextsAndKeepsTheLinesParameters) {
    TTextLine a = Line("old one", 3, 10, 50), b = Line("old two", 3, 10, 35);
    a.Height = 7;
    PutTextLines({a, b});
    const Str255 store = TextLineFileName();
    std::string edited = "new one\r\nnew two\r\nthird\r\n";
    SaveBytes(WorkFile(kPlainTextFile).view(), edited.data(), edited.size());
    ImportTextLines(store.view(), true, false, kMaxTextLines - 1, 0);
    const auto lines = Stored();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Text.view(), "new one");
    EXPECT_EQ(+lines[0].Height, 7.0f);
    EXPECT_EQ(+lines[1].Layer, 3);
    EXPECT_EQ(lines[2].Text.view(), "third");
    // The new line stands below the last one by its pitch.
    EXPECT_NEAR(+lines[2].Y, lines[1].Y - lines[1].Height * lines[1].LinePitch / 10, 1e-4);

    // A file of 5000 lines keeps at most 4000.
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "L" + std::to_string(i) + "\r\n";
    SaveBytes(WorkFile(kPlainTextFile).view(), many.data(), many.size());
    ImportTextLines(store.view(), true, false, kMaxTextLines - 1, 0);
    LoadTextHeader();
    EXPECT_EQ(+TextStore.DrawingHeader.LineCount, kMaxTextLines);
}

// The file's lines replace the texts in order (an empty file line makes no line) and the lines
// beyond the file's end become blanks; appended, the file's lines become new lines behind.
TEST_F(PlainTextTest, ReplacedTextsLeaveBlanksBehindAndAppendedOnesBecomeNewLines) {
    std::vector<TTextLine> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(Line(("L" + std::to_string(i)).c_str(), 4, 10, 50.0f - 10 * i));
    PutTextLines(five);
    const Str255 store = TextLineFileName(), plain = WorkFile(kPlainTextFile);
    const std::string file = "x\r\n\r\ny\r\nz\r\n";
    SaveBytes(plain.view(), file.data(), file.size());
    ImportTextLines(store.view(), false, false, kMaxTextLines, 0);
    auto lines = Stored();
    ASSERT_EQ(lines.size(), 5u);
    const char* want[5] = {"x", "y", "z", " ", " "};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].Text.view(), want[i]) << i;
        EXPECT_FLOAT_EQ(+lines[i].Y, 50.0f - 10 * i) << i; // the lines stay where they were
        EXPECT_EQ(+lines[i].Layer, 4);
    }

    PutTextLines(five);
    EXPECT_EQ(ExportTextLines(store.view(), false), 5);
    std::string out;
    ASSERT_TRUE(LoadBytes(plain.view(), out));
    out += "a\r\nb\r\nc\r\n";
    SaveBytes(plain.view(), out.data(), out.size());
    ImportTextLines(store.view(), true, false, kMaxTextLines, 0);
    lines = Stored();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4].Text.view(), "L4");
    EXPECT_EQ(lines[5].Text.view(), "a");
    EXPECT_EQ(lines[7].Text.view(), "c");
    EXPECT_EQ(+lines[7].Layer, 4); // new lines take the parameters of the one before
    EXPECT_NEAR(+lines[5].Y, lines[4].Y - lines[4].Height * lines[4].LinePitch / 10, 1e-4);
}

TEST_F(PlainTextTest, HelpTopicsKeepTheirLastLineAndIncludeOtherTopics) {
    const std::string help = "comment\r\n#0010 First topic\r\none\r\n$0020\r\ntwo\r\n"
                             "#0020 Second\r\nincluded a\r\nincluded b\r\n"
                             "#0030 Last topic\r\nfirst line\r\n|\r\nthe very last line";
    const Str255 file = Program.ProgramFolder + "H4HELP.TXT";
    SaveBytes(file.view(), help.data(), help.size());
    std::string title;
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadHelpTopic(file.view(), 30, title, lines));
    EXPECT_EQ(HelpTopicTitle(title), "Last topic");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "the very last line");
    EXPECT_FALSE(ReadHelpTopic(file.view(), 40, title, lines));

    ASSERT_TRUE(ReadHelpTopic(file.view(), 10, title, lines));
    const auto expanded = ExpandHelpIncludes(lines);
    const std::vector<std::string> want = {"one", "included a", "included b", "two"};
    EXPECT_EQ(expanded, want);

    // The popup shows the lines before the "|" and notes that more follow.
    ReadHelpTopic(file.view(), 30, title, lines);
    const THelpPopupLayout layout = LayoutHelpPopup(title, lines);
    ASSERT_EQ(layout.rows.size(), 1u);
    EXPECT_EQ(layout.rows[0], "first line");
    EXPECT_TRUE(layout.more);
    EXPECT_EQ(GetHelpTopicText(20), "included a\r\nincluded b\r\n");
}

TEST(TextEditBuffer, FindReplaceAndUndoWorkOnTheText) {
    TTextEditBuffer b;
    b.SetText("Alpha beta\r\nBETA gamma\rbeta");
    EXPECT_EQ(b.Text, "Alpha beta\nBETA gamma\nbeta");
    EXPECT_EQ(b.FileText(), "Alpha beta\r\nBETA gamma\r\nbeta");
    EXPECT_EQ(b.LineCount(), 3);
    EXPECT_EQ(b.LineOf(12), 1);
    EXPECT_FALSE(b.Modified);

    EXPECT_EQ(FindTextFrom(b.Text, "beta", 0, false), 6);
    EXPECT_EQ(FindTextFrom(b.Text, "beta", 7, false), 11); // "BETA" without match case
    EXPECT_EQ(FindTextFrom(b.Text, "beta", 7, true), 22);
    EXPECT_EQ(FindTextFrom(b.Text, "", 0, false), -1);
    EXPECT_EQ(FindTextFrom(b.Text, "beta", 30, false), -1);
    EXPECT_EQ(FindTextFrom(b.Text, "betax", 22, false), -1); // a hit must lie inside the text

    // Replace one goes past a selected hit to the next one and selects the replacement.
    b.SelStart = 6, b.SelLength = 4;
    ASSERT_TRUE(ReplaceNextIn(b, "beta", "delta", false));
    EXPECT_EQ(b.Text, "Alpha beta\ndelta gamma\nbeta");
    EXPECT_EQ(b.Selected(), "delta");
    EXPECT_TRUE(b.Modified);
    EXPECT_EQ(ReplaceAllIn(b, "BETA", "b", false), 2);
    EXPECT_EQ(b.Text, "Alpha b\ndelta gamma\nb");
    // A replacement that holds the search text does not loop.
    EXPECT_EQ(ReplaceAllIn(b, "b", "bb", true), 2);
    EXPECT_EQ(b.Text, "Alpha bb\ndelta gamma\nbb");
    b.UndoLast(); // each replacement is one step
    EXPECT_EQ(b.Text, "Alpha bb\ndelta gamma\nb");
    b.UndoLast();
    EXPECT_EQ(b.Text, "Alpha b\ndelta gamma\nb");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
