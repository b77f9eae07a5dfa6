// The start screen: shown at start-up while the general settings ask for it, each choice leading
// where it should, the grey of a pressed choice, its picture, and its switch kept across starts.
#include "frame/StartScreen.h"
#include "frame/HMenue.h"
#include "frame/PatternGallery.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "vectordata/LayerWork.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class Start : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        Host().realSpawn = false;
        RebuildScreenFrame();
        SetShown(true);
    }
    void SetShown(bool on) {
        auto g0 = ReadGroup<TGeneralSettings>();
        if (on)
            g0.StartAndHelpOptions |= ShowStartSelection;
        else
            g0.StartAndHelpOptions &= static_cast<uint8_t>(~ShowStartSelection);
        WriteGroup(g0);
    }
    bool Shown() { return ReadGroup<TGeneralSettings>().StartAndHelpOptions & ShowStartSelection; }
    void ClickAt(int16_t x, int16_t y) {
        Host().ScriptWait(40);
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
    }
    void ClickImage(int k) {
        int16_t x = 0, y = 0;
        StartChoiceImagePoint(k, x, y);
        ClickAt(x, y);
    }
    void ClickLabel(int k) {
        int16_t x = 0, y = 0;
        StartChoiceLabelPoint(k, x, y);
        ClickAt(x, y);
    }
    // The top menu line is built once the start screen has gone; the quit is scripted then.
    void QuitOnceTheMenuWaits() {
        Host().ScriptWait(50);
        Host().ScriptCall([this] {
            bool ready = false;
            for (const TTopMenuItem& it : Menus.TopMenuItems) ready |= it.command == 9903;
            if (ready)
                ScriptQuit();
            else
                QuitOnceTheMenuWaits();
        });
    }
    void Finish() {
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
    host::Framebuffer& Fb() { return host::Current().Fb(); }
};

// Every choice, by its image and by its label, leads where it should.
TEST_F(Start, EachChoiceLeadsWhereItShould) {
    struct Case {
        const char* what;
        int choice;
        bool byLabel;
        std::function<void()> after;  // the steps the chosen action asks for
        std::function<void()> expect; // what must hold afterwards
    };
    WriteFile(DrawingLayerFileName(0), std::string(13 * 5, '\x0a'));
    RefreshAllLayerCounts();
    PatternGallery.ServerUrl = "http://127.0.0.1:1/Muster/";
    const Case cases[] = {
        {"go on with the last drawing", 3, false, [] {},
         [this] {
             EXPECT_EQ(std::filesystem::file_size(Path(DrawingLayerFileName(0))), 65u);
             EXPECT_TRUE(Shown());
         }},
        {"the pattern gallery asks before going online", 4, true,
         [this] { Host().ScriptKey(Key(host::VkEscape, 1)); },
         [] {
             EXPECT_EQ(Messages.LastBoxText, "The pattern gallery loads its list and\r\n"
                                             "pictures from the internet.\r\nContinue anyway?");
         }},
        {"the manual, missing here, names the help folder", 5, false,
         [this] { Host().ScriptKey(Key(host::VkReturn, 28)); },
         [this] {
             EXPECT_NE(Messages.LastBoxText.find(Path("help").string()), std::string::npos)
                 << Messages.LastBoxText;
         }},
        {"open a file: the file dialog, cancelled", 2, true,
         [this] {
             Host().ScriptText("n"); // not saved
             Host().ScriptWait(40);
             Host().ScriptKey(Key(host::VkEscape, 1));
         },
         [this] { EXPECT_EQ(std::filesystem::file_size(Path(DrawingLayerFileName(0))), 65u); }},
        {"a new drawing whose save is cancelled keeps the drawing", 1, true,
         [this] {
             Host().ScriptText("j"); // save it first
             Host().ScriptWait(40);
             Host().ScriptKey(Key(host::VkEscape, 1)); // the name is not given
         },
         [this] { EXPECT_EQ(std::filesystem::file_size(Path(DrawingLayerFileName(0))), 65u); }},
        {"a new drawing empties the layers", 1, false,
         [this] {
             Host().ScriptText("n");
             Host().ScriptWait(40);
             Host().ScriptKey(Key(host::VkEscape, 1)); // the layout panel that follows
         },
         [this] {
             EXPECT_EQ(LayerRecordCountOf(0), 0);
             EXPECT_EQ(std::filesystem::file_size(Path(DrawingLayerFileName(0))), 0u);
         }},
        {"do not show it again", 6, true, [] {}, [this] { EXPECT_FALSE(Shown()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages.LastBoxText.clear();
        if (c.byLabel)
            ClickLabel(c.choice);
        else
            ClickImage(c.choice);
        c.after();
        ShowStartScreens();
        Finish();
        EXPECT_EQ(StartScreen.StartChoice, c.choice);
        c.expect();
    }
    // Switched off, the start screen does not show: nothing of the script is used.
    Host().ScriptWait(40);
    StartScreen.StartChoice = 0;
    ShowStartScreens();
    EXPECT_FALSE(Host().ScriptDone());
    EXPECT_EQ(StartScreen.StartChoice, 0);
    Host().ClearScript();
}

TEST_F(Start, TheCloseBoxRunsNothingAndTheScreenComesBack) {
    const TLargeArray<uint32_t> before = Fb().pixels;
    int16_t x = 0, y = 0;
    StartScreenClosePoint(x, y);
    bool dimmed = false;
    Host().ScriptWait(40);
    Host().ScriptCall([&] { dimmed = Fb().pixels != before; });
    ClickAt(x, y);
    ShowStartScreens();
    Finish();
    EXPECT_TRUE(dimmed);
    EXPECT_EQ(StartScreen.StartChoice, -1);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(Fb().pixels == before) << "the screen is undimmed and the form gone";
}

// Saving before a new drawing: while the file dialog asks for the name, the status line of the
// command bar (dimmed behind the dialog) says that the drawing is being saved (message 606 in
// text row 2).
TEST_F(Start, SavingBeforeANewDrawingIsAnnouncedInTheStatusLine) {
    WriteFile(DrawingLayerFileName(0), std::string(13 * 5, '\x0a'));
    RefreshAllLayerCounts();
    const Str255 text = GetText(606, -39);
    const int x1 = 8, x2 = 8 * (1 + text.Length()) - 1, y1 = 16 * 2 + 4, y2 = 16 * 2 + 15;
    const auto strip = [&] {
        TLargeArray<uint32_t> v;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) v.push_back(Fb().At(x, y));
        return v;
    };
    TLargeArray<uint32_t> during;
    ClickImage(1);
    Host().ScriptText("j"); // save it first
    Host().ScriptWait(40);
    Host().ScriptCall([&] { during = strip(); });
    Host().ScriptKey(Key(host::VkEscape, 1)); // the name is not given
    ShowStartScreens();
    Finish();
    EXPECT_EQ(std::filesystem::file_size(Path(DrawingLayerFileName(0))), 65u);
    // The same row drawn with the message, as the status line writes it.
    // The same row written with the message and dimmed as the file dialog dims the screen.
    WriteCellText(1, 2, text, 274, 261);
    DimScreen(80);
    const auto shown = strip();
    UndimScreen();
    EXPECT_TRUE(during == shown);
}

// While the user reads the form it sleeps: five seconds pass in a few waits, and the key that
// then comes (Enter over the close box) ends it at once.
TEST_F(Start, TheFormSleepsUntilTheUserActs) {
    int16_t x = 0, y = 0;
    StartScreenClosePoint(x, y);
    Host().ScriptWait(40);
    Host().ScriptMouseMove(x, y);
    Host().ScriptWait(5000);
    Host().ScriptKey(Key(host::VkReturn, 28));
    int sleeps = 0;
    Host().onSleep = [&] { ++sleeps; };
    const uint32_t t0 = GetTicks();
    ShowStartScreens();
    Host().onSleep = nullptr;
    Finish();
    EXPECT_EQ(StartScreen.StartChoice, -1);
    EXPECT_GE(GetTicks() - t0, 5040u);
    EXPECT_LE(GetTicks() - t0, 5040u + kInputWaitLimitMs) << "the key woke the form";
    EXPECT_LE(sleeps, 30) << "the form polled instead of waiting";
}

// A pressed image greys its label at once; a press on the third label leaves its text.
TEST_F(Start, PressingGreysTheLabelExceptOnTheThirdLabel) {
    struct Case {
        int choice;
        bool onLabel;
        bool greyed;
    } cases[] = {{3, true, false}, {3, false, true}, {1, true, true}, {5, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choice << (c.onLabel ? " label" : " image"));
        int16_t x = 0, y = 0;
        if (c.onLabel)
            StartChoiceLabelPoint(c.choice, x, y);
        else
            StartChoiceImagePoint(c.choice, x, y);
        int16_t lx = 0, ly = 0;
        StartChoiceLabelPoint(c.choice, lx, ly);
        int grey = 0, navy = 0;
        Host().ScriptWait(40);
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptCall([&] {
            // The label's text: the pixels of its colours across its row band.
            for (int yy = ly - 8; yy <= ly + 8; ++yy)
                for (int xx = lx - 4; xx < lx + 150; ++xx) {
                    const uint32_t p = Fb().At(xx, yy) & 0xFFFFFF;
                    grey += p == 0x808080;
                    navy += p == 0x000080;
                }
        });
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        // Each choice's action is declined where it asks.
        if (c.choice == 1) {
            Host().ScriptText("n");
            Host().ScriptWait(40);
            Host().ScriptKey(Key(host::VkEscape, 1));
        }
        if (c.choice == 5) Host().ScriptKey(Key(host::VkReturn, 28));
        ShowStartScreens();
        Finish();
        if (c.greyed) {
            EXPECT_GT(grey, 10);
            EXPECT_EQ(navy, 0);
        } else {
            EXPECT_GT(navy, 10);
            EXPECT_EQ(grey, 0);
        }
    }
}

TEST_F(Start, ThePictureOfTheStartScreen) {
    host::Framebuffer shot;
    Host().ScriptWait(40);
    Host().ScriptCall([&] {
        const int x1 = (Win.ScreenMaxX - 480) / 2, y1 = (Win.ScreenMaxY - 355) / 2;
        shot.Resize(480, 355, 0);
        for (int y = 0; y < 355; ++y)
            for (int x = 0; x < 480; ++x)
                shot.pixels[size_t(y) * 480 + size_t(x)] = Fb().At(x1 + x, y1 + y);
    });
    ClickImage(3);
    ShowStartScreens();
    Finish();
    MatchReferencePicture(shot, "tests/frame/data/StartScreen.png");
}

// At start-up: shown by the defaults; its sixth choice is saved, so the next start goes straight
// to the main loop.
TEST_F(Start, TheSixthChoiceIsKeptForTheNextStart) {
    int16_t x = 0, y = 0;
    StartChoiceLabelPoint(6, x, y);
    std::filesystem::remove(Path("Vumo.PAR"));
    ResetProgramState();
    showStartScreen = true;
    Host().ScriptWait(3000); // the start wait
    ClickAt(x, y);
    QuitOnceTheMenuWaits();
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(StartScreen.StartChoice, 6);
    const std::string par = ReadFile("Vumo.PAR");
    const size_t at = size_t(GetParamGroupOffset(0)) + 116;
    ASSERT_GT(par.size(), at);
    EXPECT_EQ(par[at] & ShowStartSelection, 0);

    // The next start loads that setting: the start screen returns at once, asking nothing.
    ResetProgramState();
    StartProgramWithoutLoop();
    ShowStartScreens();
    EXPECT_EQ(StartScreen.StartChoice, -1);
    EXPECT_FALSE(ReadGroup<TGeneralSettings>().StartAndHelpOptions & ShowStartSelection);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
