// The modal host form's list window (the help text window): its size from the text, picture
// lines, the caption, drawing by line kind, the wheel, closing by a right click, dropped keys.
#include "tests/platform/WidgetFixture.h"

#include "platform/D_Fenster.h"
#include "platform/HMessages.h"

#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

class ListWindowTest : public test::WidgetTest {
  public:
    void TearDown() override {
        FreeListWindow();
        WidgetTest::TearDown();
    }
    void Init(const std::string& title, const std::vector<std::string>& text) {
        std::vector<ShortString<100>> lines;
        for (const auto& l : text) lines.emplace_back(l);
        InitListWindow(Str255(title), static_cast<int32_t>(lines.size()), lines.data());
    }
    const TListWindow& Model() { return *Fenster.ListWindowModel; }
    static uint32_t ToFb(uint32_t platform) {
        return ((platform & 0xFF) << 16) | (platform & 0xFF00) | ((platform >> 16) & 0xFF);
    }
};

TEST_F(ListWindowTest, SizeFollowsTheTextAndTheScreen) {
    struct Case {
        const char* name;
        int16_t screenMaxY;
        int lines;
        int rows;
        bool scrolls;
    };
    // n lines take n - 1 rows below the first; at most 45, or the screen's rows less 4.
    const Case cases[] = {
        {"a short topic", 1023, 10, 9, false},
        {"a long topic on a small screen", 600, 100, 600 / 14 - 4, true},
        {"a tall screen shows at most 45 rows", 768, 100, 45, true},
        {"exactly the most rows", 1023, 46, 45, false},
        {"one row more", 1023, 47, 45, true},
    };
    for (const auto& c : cases) {
        Win.ScreenMaxY = c.screenMaxY;
        Init("#07913 Title", std::vector<std::string>(static_cast<size_t>(c.lines), "x"));
        EXPECT_EQ(Model().y2, 14 * c.rows + 27) << c.name;
        EXPECT_EQ(Model().scrolls, c.scrolls ? 1 : 0) << c.name;
        // The title's width + 48 is the narrowest window; a scroll bar adds 18.
        const int title = TextWidthSmall(Str255("' Title'")) + 48;
        EXPECT_EQ(Model().x2, title + (c.scrolls ? 18 : 0) + 14) << c.name;
        int16_t h = 0, w = 0, left = 9, top = 9;
        int32_t range = -1, icon = -1;
        Str255 caption;
        ListWindowGeometry(h, w, left, top, range, caption, icon);
        EXPECT_EQ(range, c.scrolls ? 14 * c.lines + 27 : 0) << c.name;
        EXPECT_EQ(caption.str(), "' Title'") << c.name;
        EXPECT_EQ(left + top + icon, 0);
    }
}

TEST_F(ListWindowTest, LineKindsWidenTheWindowAndPicturesTakeRows) {
    Win.ScreenMaxY = 1023;
    Init("#7913 Help", {"", "%" + std::string(60, 'M'), "&PIC", "&PIC 300 30", "last"});
    // Rows: 1 + 1 + 6 + 3 + 1, less one; the fixed-font line is 8 pixels a character.
    EXPECT_EQ(Model().y2, 14 * 11 + 27);
    EXPECT_EQ(Model().x2, std::max(8 * 61, 300) + 14);
    EXPECT_EQ(Model().lines[0].Length(), 0);
    EXPECT_EQ(Model().caption.str(), "'Help'");

    struct Case {
        const char* line;
        const char* name;
        int rows, height, width;
    };
    const Case cases[] = {
        {"&PIC", "PIC", 6, 80, 256},
        {"&PIC 100 30", "PIC", 3, 30, 100},
        {"&PIC 100", "PIC", 6, 80, 100},
        {"&PIC abc 30", "PIC", 6, 80, 256},
        {"&PIC   120   28", "PIC", 2, 28, 120},
        {"&LONGNAME 10 1", "LONG", 1, 1, 10},
    };
    for (const auto& c : cases) {
        Str255 name;
        int16_t rows = 0, height = 0, width = 0;
        ParsePictureLine(Str255(c.line), name, 4, rows, height, width);
        EXPECT_EQ(name.str(), c.name) << c.line;
        EXPECT_EQ(rows, c.rows) << c.line;
        EXPECT_EQ(height, c.height) << c.line;
        EXPECT_EQ(width, c.width) << c.line;
    }
}

TEST_F(ListWindowTest, TheModalWindowDrawsScrollsAndClosesOnARightClick) {
    OpenMessageFile();
    FillPattern();
    const TLargeArray<uint32_t> before = Fb().pixels;
    std::vector<std::string> text(200, "plain line");
    text[0] = "!highlighted";
    Init("#07913 Help topic", text);
    ASSERT_EQ(Model().scrolls, 1);
    const int panelY = 26 + 14 + 2; // inside the first row's band
    const uint32_t field = ToFb(static_cast<uint32_t>(Scheme.UiColorField));
    const uint32_t red = ToFb(ColourCodeToRgb(12));
    TLargeArray<uint32_t> shown, scrolled;
    Script().ScriptWait(40);
    Script().ScriptCall([&] { shown = Fb().pixels; });
    Text("abc"); // typed keys reach nothing
    for (int k = 0; k < 3; ++k) {
        Script().ScriptWheel(-1, 100, 100);
        Script().ScriptWait(40);
    }
    Script().ScriptWait(40);
    Script().ScriptCall([&] { scrolled = Fb().pixels; });
    Click(100, 100, host::MouseButton::Right);
    ShowFensterModal(0);
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(scrolled.empty());

    // The panel is filled with the field colour and the first line is drawn in colour 12.
    auto count = [&](const TLargeArray<uint32_t>& px, uint32_t colour, int x1, int y1, int x2,
                     int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += px[static_cast<size_t>(y) * 1280 + x] == colour;
        return n;
    };
    EXPECT_GT(count(shown, field, 4, 30, 100, 300), 5000);
    EXPECT_GT(count(shown, red, 4, 26, 120, panelY + 12), 10);
    // The wheel moved the text up: the red line left the panel.
    EXPECT_EQ(count(scrolled, red, 4, 26, 120, panelY + 12), 0);
    EXPECT_GT(count(scrolled, field, 4, 30, 100, 300), 5000);
    // Closed: the screen is as it was and the keys are gone.
    EXPECT_EQ(Fb().pixels, before);
    EXPECT_EQ(Win.KeyCount, 0);
}

// The help window draws its panel through a view port of its own. Closed, it leaves the whole
// screen to draw on, and so does a box that follows it (it gives back the view port it found):
// the screen's far corner takes a fill.
TEST_F(ListWindowTest, AfterTheWindowAndABoxTheWholeScreenCanBeDrawnOn) {
    OpenMessageFile();
    ResetViewPort();
    const TViewPortState before = SaveViewPortState();
    Init("#07913 Help topic", std::vector<std::string>(5, "plain line"));
    Script().ScriptWait(40);
    Click(100, 100, host::MouseButton::Right);
    ShowFensterModal(0);
    Script().ScriptWait(40);
    Plain(host::VkEscape, 1);
    ShowInfo(Str255("Not available"));

    EXPECT_TRUE(SaveViewPortState() == before);
    Fill(0);
    const uint32_t white = RgbColour(255, 255, 255);
    FillRectangleRgb(0, 0, Win.ScreenMaxX, Win.ScreenMaxY, white);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(Win.ScreenMaxX - 1, Win.ScreenMaxY - 1), 0xFFFFFFu);
}

TEST_F(ListWindowTest, NothingIsShownWithoutAModel) {
    FillPattern();
    const TLargeArray<uint32_t> before = Fb().pixels;
    ShowFensterModal(0);
    EXPECT_EQ(Fb().pixels, before);
    DrawListWindow(); // no model: nothing drawn
    EXPECT_EQ(Fb().pixels, before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
