// Drawing all text lines on the screen and rendering them into the layer files; the typed
// entry's keys.
#include "text/TextLineRender.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/HMessages.h"
#include "platform/ViewHooks.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "text/TextWorkspace.h"
#include "vectordata/LayerWork.h"

#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Tests of this fixture put lines into the store, run the render, draw or edit call and then read
// back the files it wrote. The helpers turn those raw bytes into records and header fields, so the
// checks see what reached the disk and not just what is in memory.
class TextLineRenderTest : public DrawingFileTest {
  protected:
    static std::vector<TVectorRecord> Records(const std::string& bytes) {
        // A record takes 13 bytes in the layer file. The division drops an incomplete record at
        // the end, and an empty file gives an empty vector.
        std::vector<TVectorRecord> v(bytes.size() / 13);
        std::memcpy(static_cast<void*>(v.data()), bytes.data(), v.size() * 13);
        return v;
    }
    // Reads the count from the header at the front of the store file and leaves the loaded header
    // in TextStore alone, so a count that was changed in memory but not written would show up.
    int16_t StoredCount() {
        TTextHeader h;
        std::memcpy(static_cast<void*>(&h), ReadFile(kTextLinesFile).data(), sizeof h);
        return h.LineCount;
    }
    // Starts from a valid line and spoils a single field, so that each case fails for one reason.
    // Its layer is 0 unless the damage changes it, which is why layer 0 has to stay empty below.
    static TTextLine Damaged(void (*damage)(TTextLine&)) {
        TTextLine l = Line("bad", 0, 10, 10);
        damage(l);
        return l;
    }
};

TEST_F(TextLineRenderTest, EachLineIsAppendedToItsLayerFileAndADamagedLineCutsTheStore) {
    const std::vector<TVectorRecord> kept = {TVectorRecord{11, 1, 1, 0},
                                             TVectorRecord{10, 2, 2, 0}};
    struct Case {
        const char* what;
        TTextLine bad;
    } cases[] = {
        {"height below 0.005", Damaged([](TTextLine& l) { l.Height = 0.004f; })},
        {"layer 51", Damaged([](TTextLine& l) { l.Layer = 51; })},
        {"width mode", Damaged([](TTextLine& l) { l.WidthMode = 'Q'; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRecords(Layer(1), kept);
        WriteRecords(Layer(2), {});
        WriteRecords(Layer(0), {});
        // The damaged line stands third with a valid one behind it. The cut takes both, so the
        // count goes from 4 to 2 and "D" is lost with the damaged line.
        PutTextLines({Line("AB", 1, 10, 10), Line("C", 2, 10, 30), c.bad, Line("D", 1, 50, 10)});
        // With false the rendered lines stay in the store, so the count checked next shows the cut
        // alone. With true they would be removed as well.
        RenderTextLinesToLayers(false);
        // Lines 1 and 2 were rendered; the store ends before the damaged line.
        EXPECT_EQ(StoredCount(), 2);
        // The file itself is shortened to the two lines left; lowering the count in the header
        // would not be enough.
        EXPECT_EQ(FileSizeBytes(kTextLinesFile), kTextHeaderSize + 2 * kTextLineSize);
        EXPECT_EQ(ReadFile(Layer(0)), "");
        const auto one = Records(ReadFile(Layer(1))), two = Records(ReadFile(Layer(2)));
        // The layer held two records before, so more than 6 in all means that "AB" added at least
        // five.
        ASSERT_GT(one.size(), kept.size() + 4);
        EXPECT_EQ(std::memcmp(one.data(), kept.data(), 26), 0); // appended behind what was there
        ASSERT_GT(two.size(), 2u);
        // The counts kept in memory have to match the files, including the two records that were
        // in layer 1 before the run.
        EXPECT_EQ(Drawing.LayerRecordCount[1], static_cast<int32_t>(one.size()));
        EXPECT_EQ(Drawing.LayerRecordCount[2], static_cast<int32_t>(two.size()));
        // "AB" from x = 10 (bottom centre at 10): the strokes lie on its band of 10 mm.
        for (size_t i = kept.size(); i < one.size(); ++i) {
            // The unary plus passes a copy of the value. The check macros take references, and a
            // float inside a 13-byte record is not aligned for one.
            EXPECT_GE(+one[i].Y, 9.99f);
            EXPECT_LE(+one[i].Y, 20.01f);
        }
        for (const auto& r : two) EXPECT_GE(+r.Y, 29.99f);
        // The layer files hold the same records as the line rendered on its own.
        TTextLine line = Line("C", 2, 10, 30);
        // The frame has to be computed before the line is rendered, because RenderTextLine is
        // handed it as an input.
        ComputeTextLineFrame(TextStore.DrawingHeader, line, line.Frame, 13, 0, false);
        TRecordArray alone;
        // The target collects the records in an array in place of a layer file. Layer 2 was empty
        // before the run, so both counts can be compared directly, and the array is freed here
        // afterwards.
        RenderTextLine(TextStore.DrawingHeader, line, line.Frame, TRecordTarget{0, &alone});
        ASSERT_EQ(alone.Count, static_cast<int32_t>(two.size()));
        FreeRecordArray(alone);
    }
}

TEST_F(TextLineRenderTest, AMissingFontIsReportedAndTheDefaultFontSetsItsLines) {
    // Empties layer 1 and stores one line before each run, so the returned bytes come from that
    // line alone and two fonts can be compared byte for byte.
    auto rendered = [&](const char* font) {
        TTextLine line = Line("Abc", 1, 10, 10);
        line.FontName = font;
        WriteRecords(Layer(1), {});
        PutTextLines({line});
        RenderTextLinesToLayers(false);
        return ReadFile(Layer(1));
    };
    const std::string byDefault = rendered(kDefaultFontFile);
    ASSERT_FALSE(byDefault.empty());
    // Another font was in use before the line with the missing one.
    EXPECT_NE(rendered("ITALIC.HZE"), byDefault);
    Messages.LastBoxText.clear();
    Host().ScriptWait(20);
    // The key is queued before the render call, since the report has to be answered while that
    // call is still running.
    Host().ScriptKey(Key(host::VkReturn, 28)); // the report
    EXPECT_EQ(rendered("GONE.HZE"), byDefault);
    EXPECT_NE(Messages.LastBoxText.find("GONE.HZE"), std::string::npos);
    // Looking for the font must not leave an empty file under its name, or a later search would
    // find it.
    EXPECT_FALSE(std::filesystem::exists(Path("GONE.HZE")));
    // Drawn as well: with the default font, and reported once only.
    Messages.LastBoxText.clear();
    DrawTextLines();
    EXPECT_TRUE(Messages.LastBoxText.empty());
    EXPECT_EQ(GetCurrentFontName().view(), kDefaultFontFile);
    EXPECT_FALSE(std::filesystem::exists(Path("GONE.HZE")));
}

TEST_F(TextLineRenderTest, ResetEmptiesTheStoreAndACancelKeepsTheLinesNotRendered) {
    std::vector<TTextLine> lines;
    // The texts are the digits "0" to "9", so a line left in the store tells by its text which one
    // it was.
    for (int i = 0; i < 10; ++i) lines.push_back(Line(std::to_string(i).c_str(), 1, 10, 5.0f * i));
    WriteRecords(Layer(1), {});
    PutTextLines(lines);
    RenderTextLinesToLayers(true);
    EXPECT_EQ(StoredCount(), 0);
    const size_t all = Records(ReadFile(Layer(1))).size();

    // Esc with a confirmed cancel: polled after the 7th line.
    WriteRecords(Layer(1), {});
    PutTextLines(lines);
    // Esc and the answer to the question that follows are both queued before the run, which reads
    // them at its own poll.
    PushKey(27);
    Host().ScriptText("J");
    RenderTextLinesToLayers(true);
    // Set back before the next calls, so that nothing the cancelled run left pending reaches them.
    PendingErrorCode = Code(ErrorCode::None);
    ASSERT_EQ(StoredCount(), 3);
    for (int i = 0; i < 3; ++i) {
        TTextLine l;
        LoadTextLineParams(i + 1, l);
        EXPECT_EQ(l.Text.view(), std::to_string(7 + i));
    }
    const size_t seven = Records(ReadFile(Layer(1))).size();
    EXPECT_GT(seven, 0u);
    EXPECT_LT(seven, all);
    // The rest follows on the next run, so that every line is rendered once.
    RenderTextLinesToLayers(true);
    // Layer 1 was not emptied between the two runs. The seven lines of the first and the three of
    // the second add up to the full count; a line rendered twice would exceed it.
    EXPECT_EQ(Records(ReadFile(Layer(1))).size(), all);
    EXPECT_EQ(StoredCount(), 0);

    // An empty store renders nothing and stays as it is.
    const std::string store = ReadFile(kTextLinesFile);
    RenderTextLinesToLayers(false);
    DrawTextLines();
    EXPECT_EQ(ReadFile(kTextLinesFile), store);
    EXPECT_EQ(Records(ReadFile(Layer(1))).size(), all);
}

// The view's moves and lines while the lines are drawn: a frame is "MLLLL", the glyph of "I" "MML"
// (its origin, then its stroke).
std::string& ViewCalls() {
    // One log shared by the hooks, which capture nothing, and the test that reads it. It outlives
    // each draw, so it has to be cleared before the next.
    static std::string calls;
    return calls;
}

TEST_F(TextLineRenderTest, DrawingShowsVisibleLinesAndOnlyFramesOfSmallOnesInOutlineMode) {
    // The hooks are global and are put back at the end of the test. Use EXPECT in between: a
    // failing ASSERT would return early and leave the logging hooks in place for later tests.
    const TFontViewHooks saved = ViewHooks.Font;
    ViewHooks.Font.MoveToWorld = [](float, float) { ViewCalls() += 'M'; };
    ViewHooks.Font.LineToWorld = [](float, float) { ViewCalls() += 'L'; };
    for (int i = 0; i < 4; ++i) ScreenLayout.LayerReliefFlags[i] = 1;
    ScreenLayout.LayerReliefFlags[3] = 0; // hidden
    TTextLine tiny = Line("I", 1, 10, 10);
    tiny.Height = 0.1f; // below 6 pixels at this view's scale
    struct Case {
        const char* what;
        TTextLine line;
        uint8_t outline;
        const char* calls;
    } cases[] = {
        {"a line in outline mode: frame and glyph", Line("I", 1, 10, 10), 1, "MLLLLMML"},
        {"a line without outline mode: the glyph alone", Line("I", 1, 10, 10), 0, "MML"},
        {"a small line in outline mode: the frame alone", tiny, 1, "MLLLL"},
        {"a small line without outline mode: the glyph", tiny, 0, "MML"},
        {"a line outside the view in outline mode: the frame", Line("I", 1, 5000, 10), 1, "MLLLL"},
        {"a line on a hidden layer: nothing", Line("I", 3, 10, 10), 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutTextLines({c.line});
        TextLayout.TextOutline = c.outline;
        ViewCalls().clear();
        DrawTextLines();
        EXPECT_EQ(ViewCalls(), c.calls);
        // Drawing keeps the line in the store even when it is hidden or outside the view; being
        // invisible is not damage.
        EXPECT_EQ(StoredCount(), 1);
    }
    // A damaged line cuts the store when it is drawn as well.
    TTextLine bad = Line("I", 1, 10, 10);
    bad.Layer = 51;
    // The third line is valid and visible but is cut together with the damaged one, so the log
    // holds one glyph and not two.
    PutTextLines({Line("I", 1, 10, 10), bad, Line("I", 1, 10, 10)});
    ViewCalls().clear();
    TextLayout.TextOutline = 0;
    DrawTextLines();
    EXPECT_EQ(ViewCalls(), "MML");
    EXPECT_EQ(StoredCount(), 1);
    ViewHooks.Font = saved;
    TextLayout.TextOutline = 0;
}

TEST_F(TextLineRenderTest, TheTypedEntryEditsAtItsCursorAndEndsOnItsKeys) {
    struct Case {
        const char* what;
        const char* start;
        // Cursor places count from 1: place 1 is before the first character and length + 1 is
        // behind the last. In "ac", place 2 lies between the letters; typing two characters there
        // moves it to 4.
        int16_t cursor;
        // The flag tells special keys from typed characters, as both share one range of codes: 18
        // and 20 with the flag are Alt+E and Alt+T.
        std::vector<std::pair<uint8_t, bool>> keys; // key, extended
        // Some expected texts are split after a hex escape, because a following "c" or "b" is a
        // hex digit too and would be read as part of the code.
        const char* text;
        int16_t cursorAfter;
        // Stays 0 while the entry goes on; another value tells the caller which key ended it or
        // what was asked for.
        uint8_t end;
    } cases[] = {
        {"typing inserts at the cursor",
         "ac",
         2,
         {{'b', false}, {0x94, false}},
         "ab\x94"
         "c",
         4,
         0},
        {"Backspace takes the character before the cursor", "abc", 3, {{8, false}}, "ac", 2, 0},
        {"Backspace at the start asks to join the line above",
         "abc",
         1,
         {{8, false}},
         "abc",
         1,
         TextEntryJoinPrevious},
        {"Del takes the character under the cursor", "abc", 1, {{KeyDel, true}}, "bc", 1, 0},
        {"Del at the end asks to join the line below",
         "abc",
         4,
         {{KeyDel, true}},
         "abc",
         4,
         TextEntryJoinNext},
        {"Ctrl+B asks for the spacing at the cursor", "abc", 3, {{2, false}}, "abc", 3, 158},
        {"F9 asks for help", "ab", 3, {{KeyF9, true}}, "ab", 3, TextEntryHelp},
        {"Alt+E edits as plain text", "ab", 3, {{18, true}}, "ab", 3, TextEntryPlainText},
        {"Ctrl+Home", "ab", 3, {{KeyCtrlHome, true}}, "ab", 3, TextEntryFirstLine},
        {"Ctrl+End", "ab", 3, {{KeyCtrlEnd, true}}, "ab", 3, TextEntryLastLine},
        {"Home, Right and End move the cursor",
         "abc",
         3,
         {{KeyHome, true}, {KeyRight, true}},
         "abc",
         2,
         0},
        {"Left stops at the first place", "abc", 1, {{KeyLeft, true}}, "abc", 1, 0},
        {"Right stops behind the text", "abc", 4, {{KeyRight, true}}, "abc", 4, 0},
        {"Alt+T inserts the lowering code",
         "ab",
         2,
         {{20, true}},
         "a\x1F"
         "b",
         3,
         0},
        {"the text stops at its maximum length", "abcde", 6, {{'f', false}}, "abcde", 6, 0},
        {"Enter ends for the next line", "ab", 3, {{13, false}}, "ab", 3, TextEntryNext},
        {"Esc ends the entry", "ab", 3, {{27, false}}, "ab", 3, TextEntryEnd},
        {"Up", "ab", 3, {{KeyUp, true}}, "ab", 3, TextEntryUp},
        {"Down", "ab", 3, {{KeyDown, true}}, "ab", 3, TextEntryDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTextEntry e;
        // Five characters fill the entry, so with "abcde" the sixth is dropped and the cursor
        // stays at 6.
        e.maxLength = 5;
        e.text = c.start;
        e.cursor = c.cursor;
        // The keys of a case act on the same entry one after the other: from place 3, Home goes to
        // 1 and Right then to 2.
        for (auto [key, extended] : c.keys) ApplyTextEntryKey(e, key, extended);
        EXPECT_EQ(e.text.view(), std::string_view(c.text));
        EXPECT_EQ(e.cursor, c.cursorAfter);
        EXPECT_EQ(e.endCode, c.end);
    }
}

TEST_F(TextLineRenderTest, EnterSplitsTheLineAtTheCursorAndTheBlockFollowsBelow) {
    // A block of three lines 15 mm apart (height 10, pitch 15) and a line elsewhere.
    const std::vector<TTextLine> store = {Line("one", 0, 50, 80), Line("two words", 0, 50, 65),
                                          Line("three", 0, 50, 50), Line("apart", 0, 10, 10)};
    struct Case {
        const char* what;
        int line;
        // The characters before this place stay and the rest go to the new line. Place 4 in "two
        // words" gives "two" and " words", with the space kept at the front.
        int16_t cursor;
        std::vector<std::string> texts;
        std::vector<float> ys;
        int blockLast;
    } cases[] = {
        {"in the middle of the second line",
         2,
         4,
         {"one", "two", " words", "three", "apart"},
         {80, 65, 50, 35, 10},
         4},
        {"at the end of the last line of the block",
         3,
         6,
         {"one", "two words", "three", "", "apart"},
         {80, 65, 50, 35, 10},
         4},
        {"at the start of the first line",
         1,
         1,
         {"", "one", "two words", "three", "apart"},
         {80, 65, 50, 35, 10},
         4},
        {"a line alone", 4, 3, {"one", "two words", "three", "ap", "art"}, {80, 65, 50, 10, -5}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutTextLines(store);
        LoadTextHeader();
        // SplitLineAtCursor gets just the cursor, so the line's number and its loaded record have
        // to be in TextStore before the call.
        TextStore.CurrentTextObject = static_cast<uint16_t>(c.line);
        LoadTextLineParams(c.line, TextStore.TextFontRecord);
        SplitLineAtCursor(c.cursor);
        ASSERT_EQ(StoredCount(), 5);
        for (int i = 0; i < 5; ++i) {
            TTextLine l;
            LoadTextLineParams(i + 1, l);
            EXPECT_EQ(l.Text.view(), c.texts[static_cast<size_t>(i)]) << i;
            EXPECT_NEAR(+l.Y, c.ys[static_cast<size_t>(i)], 1e-3) << i;
        }
        EXPECT_EQ(TextStore.CurrentTextObject, c.line + 1);
        EXPECT_EQ(TextStore.TextFontRecord.Text.view(), c.texts[static_cast<size_t>(c.line)]);
        int32_t first = 0, last = 0;
        FindTextBlock(c.line, true, first, last);
        EXPECT_EQ(first, c.line == 4 ? 4 : 1);
        EXPECT_EQ(last, c.blockLast);
    }
    // The block ends where a line is out of place by 0.002 mm or more (here 0.003).
    TTextLine a = Line("a", 0, 50, 80), b = Line("b", 0, 50, 65);
    EXPECT_TRUE(IsNextLineOfBlock(a, b));
    b.Y = 65.003f;
    EXPECT_FALSE(IsNextLineOfBlock(a, b));
    // Back in its exact place, so that the arc radius alone ends the block in the next check.
    b.Y = 65;
    b.ArcRadius = 20;
    EXPECT_FALSE(IsNextLineOfBlock(a, b));
}

TEST_F(TextLineRenderTest, ANewLineFollowsBelowByItsPitchOrGapAndTurnsWithTheLineAbove) {
    TTextLine a = Line("a", 0, 10, 100), b = Line("b", 0, 0, 0);
    struct Case {
        const char* what;
        // The distance down is the lower line's pitch plus 0.3 of the height difference: 10 + 0.3
        // * (20 - 10) = 13, hence 100 - 13 = 87. A negative pitch is a gap added to the height: 10
        // + 3 = 13. At 90 degrees the step down of 10 becomes a step of 10 in +X, from 10 to 20.
        float heightA, heightB, pitchB, angleA;
        float x, y;
    } cases[] = {
        {"pitch 15 of height 10", 10, 10, 15, 0, 10, 85},
        {"a gap of 3 mm", 10, 10, -3, 0, 10, 87},
        {"a taller line above adds 0.3 of the difference", 20, 10, 10, 0, 10, 87},
        {"turned by 90 degrees", 10, 10, 10, 90, 20, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a.Height = c.heightA;
        a.Angle = c.angleA;
        b.Height = c.heightB;
        // The pitch is set on the lower line, which carries its own distance to the line above.
        b.LinePitch = c.pitchB;
        float x = 0, y = 0;
        NextLinePosition(a, b, x, y);
        EXPECT_NEAR(x, c.x, 1e-4);
        EXPECT_NEAR(y, c.y, 1e-4);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
