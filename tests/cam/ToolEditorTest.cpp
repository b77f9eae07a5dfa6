// The tool editor as a new user meets it: a warning in the title line leaves the form drawn and
// what is typed visible in its field; the field in focus explains itself in a help line; every
// field is named in full beside its short name, in both languages, within the form's width.
#include "cam/tools/ToolEditor.h"
#include "frame/ParamLoad.h"
#include "kernel/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "state/VumoPar.h"
#include "tests/support/Paths.h"
#include "tests/vectordata/VecFixture.h"

#include <fstream>
#include <map>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A rectangle of the screen, its pixels row by row.
std::vector<uint32_t> Grab(int x1, int y1, int x2, int y2) {
    std::vector<uint32_t> p;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) p.push_back(host::Current().Fb().At(x, y));
    return p;
}

struct TScreen {
    std::vector<uint32_t> pixels; // the editor's window, 640 x 384
    std::vector<uint32_t> Rect(int x1, int y1, int x2, int y2) const {
        std::vector<uint32_t> p;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) p.push_back(pixels[static_cast<size_t>(y * 640 + x)]);
        return p;
    }
};

TScreen Shot() {
    return {Grab(0, 0, 639, 16 * 24 - 1)};
}

class ToolEditorSession : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        LoadParamFile();
        LoadBasePalette();
        ApplyScreenScheme(1);
    }
    void Enter() { PressKey(host::VkReturn, 28); }
};

// Variant 0: field row r lies at text row r + 1 (rows 9-13) or r + 2 (rows 14-20); its label
// left of column 36, its value from there on for ten cells.
int TextRow(int r) {
    return r <= 13 ? r + 1 : r + 2;
}
std::vector<uint32_t> Label(const TScreen& s, int r) {
    return s.Rect(0, 16 * TextRow(r), 8 * 36 - 1, 16 * TextRow(r) + 15);
}
std::vector<uint32_t> Value(const TScreen& s, int r) {
    return s.Rect(8 * 36, 16 * TextRow(r), 8 * 46 - 1, 16 * TextRow(r) + 15);
}

TEST_F(ToolEditorSession, AWarningInTheTitleLeavesTheFormDrawnAndTheTypedValueVisible) {
    // A new tool in entry 3: its name, the cutter radius 1.5, then the cutting depth 2. A
    // straight cutter with a tip narrower than its depth: the title line warns.
    static TScreen before, warned, typed;
    Host().ScriptWait(50);
    TypeText("Sign cutter");
    Enter();
    TypeText("1.5");
    Enter();
    Enter(); // FrS
    Enter(); // FWi
    Enter(); // FrK: the focus is on the cutting depth now
    Host().ScriptCall([] { before = Shot(); });
    TypeText("2");
    Enter(); // the warning comes up; the focus goes to the offset
    Host().ScriptCall([] { warned = Shot(); });
    TypeText("3");
    Host().ScriptCall([] { typed = Shot(); });
    Enter();
    PressKey(host::VkF1, 59);
    int16_t index = 3;
    ASSERT_TRUE(SelectToolFromTable(index, 199, 0));

    // The title line shows the warning...
    EXPECT_NE(before.Rect(0, 0, 639, 23), warned.Rect(0, 0, 639, 23));
    // ...and the form below stays as it was: every label, and every value but the depth just
    // entered and the offset now in focus.
    for (int r = 9; r <= 20; ++r) {
        EXPECT_EQ(Label(before, r), Label(warned, r)) << "label of row " << r;
        EXPECT_EQ(Label(before, r), Label(typed, r)) << "label of row " << r;
        if (r != 14 && r != 15) {
            EXPECT_EQ(Value(before, r), Value(warned, r)) << "value of row " << r;
            EXPECT_EQ(Value(before, r), Value(typed, r)) << "value of row " << r;
        }
    }
    // The other entries of the list and the column heads too.
    EXPECT_EQ(before.Rect(0, 32, 639, 47), warned.Rect(0, 32, 639, 47));
    // (Entry 3's line above them is drawn anew with its new values.)
    EXPECT_EQ(before.Rect(0, 66, 639, 127), warned.Rect(0, 66, 639, 127));
    // What is typed shows in the offset's field, beside its label.
    EXPECT_NE(Value(warned, 15), Value(typed, 15));
    TToolRecord t{};
    GetTool(3, t);
    EXPECT_EQ(t.Name.str(), "Sign cutter");
    EXPECT_EQ(+t.SnR, 1.5f);
    EXPECT_EQ(+t.FEt, 2.0f);
    EXPECT_EQ(+t.Off, 3.0f);
}

TEST_F(ToolEditorSession, TheFieldInFocusHasItsHelpLine) {
    // Opened on the depth row (variant 128); then down to the offset.
    static TScreen onDepth, onOffset;
    Host().ScriptWait(50);
    Host().ScriptCall([] { onDepth = Shot(); });
    Enter();
    Host().ScriptCall([] { onOffset = Shot(); });
    PressKey(host::VkEscape, 1);
    int16_t index = 3;
    EXPECT_FALSE(SelectToolFromTable(index, 199, kToolEditorDepthRow));

    // The help line is the window's last text row (above the frame), from column 1: its text
    // as the cells show it, drawn here for comparison at the same place of the screen.
    const int y = 16 * 23;
    auto textOf = [](const std::vector<uint32_t>& p) {
        std::vector<bool> ink;
        for (uint32_t c : p) ink.push_back(c != p.front());
        return ink;
    };
    auto expected = [&](int row) {
        const TToolFieldHelp h = ToolFieldHelp(0, row);
        const std::string text = GetText(h.first, -40).str() + " " + GetText(h.second, -40).str();
        WriteCellText(1, 23, PadRight(text, kToolHelpLineWidth), 260, 274);
        return textOf(Grab(8, y + 4, 8 * 79 - 1, y + 15));
    };
    // The cells' glyphs begin a pixel below their top; the help line's right at its top.
    EXPECT_EQ(textOf(onDepth.Rect(8, y, 8 * 79 - 1, y + 11)), expected(14));
    EXPECT_EQ(textOf(onOffset.Rect(8, y, 8 * 79 - 1, y + 11)), expected(15));
    EXPECT_NE(expected(14), expected(15));
}

// A click on a field's value (or its label) puts the focus there, a click on a list line picks
// that tool with the focus on its name: what is typed next goes where the user clicked. Clicks
// as a user makes them: pressed and let go a moment later, or tapped within one poll.
TEST_F(ToolEditorSession, AClickPutsTheFocusOnTheFieldOrToolUnderIt) {
    auto valueX = [] { return 8 * 36 + 20; };
    auto rowY = [](int r) { return 16 * TextRow(r) + 8; };
    auto tap = [this](int x, int y) {
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(20);
    };
    Host().ScriptWait(50);
    TypeText("Ball");
    Enter();                         // the focus is on the cutter radius now
    ScriptClick(valueX(), rowY(18)); // the spindle speed's value
    TypeText("18000");
    Enter();
    tap(valueX(), rowY(14)); // the cutting depth's value
    TypeText("1.5");
    Enter();
    tap(16, rowY(20)); // the tool number's label
    TypeText("7");
    Enter();
    // Entries 3 .. 7 are listed from y 48; entry 5 is the third line.
    ScriptClick(300, 48 + 2 * 16 + 8);
    TypeText("Second");
    Enter();
    PressKey(host::VkF1, 59);
    int16_t index = 3;
    ASSERT_TRUE(SelectToolFromTable(index, 199, 0));
    EXPECT_EQ(index, 5);
    TToolRecord t{};
    GetTool(3, t);
    EXPECT_EQ(t.Name.str(), "Ball");
    EXPECT_EQ(+t.Spd, 18000.0f);
    EXPECT_EQ(+t.FEt, 1.5f);
    EXPECT_EQ(+t.WSt, 7);
    EXPECT_EQ(+t.SnR, 2.0f) << "nothing typed went into the field that had the focus before";
    GetTool(5, t);
    EXPECT_EQ(t.Name.str(), "Second");
}

// The message catalogue of a language as its source gives it.
std::map<int, std::string> Catalogue(const std::string& language) {
    std::ifstream in(std::string(::vumo::test::SourceDir()) + "/data/lang/" + language +
                     "/messages.txt");
    std::map<int, std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream l(line);
        int n = 0;
        if (!(l >> n)) continue;
        const size_t blank = line.find(' ');
        texts[n] = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }
    return texts;
}

// Characters, not bytes: the sources are UTF-8, the program has one byte a character.
size_t Characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(ToolEditorTexts, EveryFieldHasItsFullNameAndAHelpLineInBothLanguages) {
    const char* kShort[12] = {nullptr, "SnR", "FrS", "FWi", "FrK", "FEt",
                              "Off",   "VXY", "EVZ", "Spd", "StZ", "WSt"};
    const int kLastRow[4] = {20, 30, 23, 22};
    for (const char* language : {"en", "de"}) {
        const auto texts = Catalogue(language);
        ASSERT_FALSE(texts.empty()) << language;
        auto text = [&](int n) {
            const auto t = texts.find(n);
            return t == texts.end() ? std::string() : t->second;
        };
        for (uint8_t variant = 0; variant <= 3; ++variant) {
            for (int r = 9; r <= kLastRow[variant]; ++r) {
                const std::string where = std::string(language) + " variant " +
                                          std::to_string(variant) + " row " + std::to_string(r);
                for (bool diameter : {false, true}) {
                    const int16_t label = ToolFieldLabel(variant, diameter, r);
                    if (label == 0) continue; // a step switch: it shows on or off
                    const std::string l = text(label);
                    // Read at 30 characters and drawn in the 32 cells left of the values.
                    EXPECT_LE(Characters(l), 30u) << where << ": " << l;
                    EXPECT_FALSE(l.empty()) << where;
                    if (r >= 10 && r <= 20) {
                        // The full name, then the short name.
                        const size_t at = l.rfind(kShort[r - 9]);
                        EXPECT_NE(at, std::string::npos) << where << ": " << l;
                        EXPECT_GE(at, 4u) << where << ": " << l;
                    }
                }
                const TToolFieldHelp h = ToolFieldHelp(variant, r);
                const std::string first = text(h.first), second = text(h.second);
                EXPECT_FALSE(first.empty()) << where;
                EXPECT_FALSE(second.empty()) << where;
                EXPECT_LE(Characters(first) + 1 + Characters(second),
                          static_cast<size_t>(kToolHelpLineWidth))
                    << where << ": " << first << " " << second;
            }
        }
        // The help of the cutting depth and of the spindle speed say what 0 does.
        EXPECT_NE(text(ToolFieldHelp(0, 14).second).find('0'), std::string::npos) << language;
        EXPECT_NE(text(ToolFieldHelp(0, 18).second).find('0'), std::string::npos) << language;
    }
}

// The editor's parts stay apart: the colour box of the current tool beside its name is not
// covered by the tool's section, and the pictures of the path kind lie inside the window's frame.
TEST_F(ToolEditorSession, TheColourBoxAndThePicturesAreNotCovered) {
    TToolRecord t{};
    InitToolRecord(t, 12);
    t.Name = "Stamp cutter with a long name";
    t.FrS = 0.5f, t.FEt = 1, t.SnR = 2, t.WSt = 4;
    t.PathKind = 10; // a picture below the section
    t.StepKind = 1;  // and a second one beside it
    PutTool(t, 3);
    int swatch = -1, frameBreaks = -1;
    Host().ScriptWait(50);
    Host().ScriptCall([&] {
        const host::Framebuffer& fb = host::Current().Fb();
        // The detail panel's colour box of the current tool: row 9 on screen row 10, after the
        // name, the entry number and a gap. Its inside is the tool's colour.
        const uint32_t inside = fb.At(500, 170);
        swatch = 0;
        for (int y = 166; y <= 173; ++y)
            for (int x = 498; x <= 518; ++x) swatch += fb.At(x, y) == inside;
        // The window of variant 0 is 24 rows high: its raised frame's bottom line at y 383 is
        // one colour from the left to the right end, not crossed by a picture.
        const uint32_t line = fb.At(20, 16 * 24 - 1);
        frameBreaks = 0;
        for (int x = 20; x <= 620; ++x) frameBreaks += fb.At(x, 16 * 24 - 1) != line;
        EXPECT_EQ(inside, SwapRedBlue(ColourCodeToRgb(12)))
            << "the colour box shows the tool's colour";
    });
    PressKey(host::VkEscape, 1);
    int16_t index = 3;
    EXPECT_FALSE(SelectToolFromTable(index, 199, 0));
    EXPECT_EQ(swatch, 21 * 8) << "the colour box is whole";
    EXPECT_EQ(frameBreaks, 0) << "the frame's bottom line is whole";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
