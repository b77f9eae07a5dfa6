// The file named on the command line: the program starts with it open and shown, whatever the
// case of its extension, once the question about the drawing in work is answered; files of other
// kinds and missing files are not opened.
#include "exchange/ExchangeServices.h"
#include "frame/pVumo.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"

#include <functional>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class CommandLineSession : public VecTest {
  protected:
    void SetUp() override { SessionTest::SetUp(); } // the program opens its own window
    // Runs then once cond holds, looking every 50 ms of the program's time (start-up takes its
    // own time: a fixed wait could end before the program gets to the point).
    void When(std::function<bool()> cond, std::function<void()> then) {
        steps_.push_back(std::make_unique<std::function<void()>>());
        std::function<void()>* self = steps_.back().get();
        auto tries = std::make_shared<int>(0);
        *self = [this, cond, then, self, tries] {
            if (!cond() && ++*tries < 400) {
                Host().ScriptWait(50);
                Host().ScriptCall(*self);
                return;
            }
            EXPECT_LT(*tries, 400) << "the program never got there";
            then();
        };
        Host().ScriptCall(*self);
    }
    std::vector<std::unique_ptr<std::function<void()>>>
        steps_; // the steps of When, for the test's life
    void Key(const char* text) {
        Host().ScriptWait(30);
        Host().ScriptText(text);
        Host().ScriptWait(30);
    }
    void Esc() {
        Host().ScriptWait(30);
        Host().ScriptKey(test::Key(host::VkEscape, 1));
    }
    static bool BoxAsks(int message) {
        return Messages.LastBoxText.find(GetText(static_cast<int16_t>(message), -39).str()) !=
               std::string::npos;
    }
    // Quits through the menu; the drawing in work, when there is one, is not saved.
    void Quit(bool drawingInWork = true) { ScriptQuit(drawingInWork); }
    static std::vector<TVectorRecord> Square() {
        return {R(11, 10, 10), R(10, 60, 10), R(10, 60, 40), R(10, 10, 40), R(10, 10, 10)};
    }
    // The screen pixel at a world point shows layer 0's colour.
    static void ExpectLayerColourAt(float x, float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        const auto& fb = host::Current().Fb();
        ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < fb.width && sy < fb.height) << sx << ", " << sy;
        EXPECT_EQ(host::Current().Fb().At(sx, sy), SwapRedBlue(ColourCodeToRgb(LayerColour(0))))
            << "at " << x << ", " << y;
    }
};

TEST_F(CommandLineSession, AVectorFileNamedOnTheCommandLineIsOpenAndShownAtStart) {
    WriteRecords("DRAW.ro1", Square());
    WriteRecords(DrawingLayerFileName(3),
                 std::vector<TVectorRecord>{R(11, 1, 1), R(10, 2, 2)}); // the drawing in work
    When([] { return BoxAsks(605); },
         [this] {
             Messages.LastBoxText.clear();
             Key("N"); // not saved: the file takes its place
             // The file is in and the main loop has laid out the view.
             When(
                 [] {
                     return Drawing.LayerRecordCount[0] == 5 && View.ViewPort[2] > View.ViewPort[0];
                 },
                 [this] {
                     Host().ScriptWait(1000);
                     Host().ScriptCall([this] {
                         const auto layer = ReadRecords(DrawingLayerFileName(0));
                         ASSERT_EQ(layer.size(), 5u);
                         for (size_t i = 0; i < 5; ++i)
                             EXPECT_TRUE(SameRecord(layer[i], Square()[i])) << i;
                         EXPECT_TRUE(ReadRecords(DrawingLayerFileName(3)).empty())
                             << "the old drawing is gone";
                         // The drawing is shown whole: its edges in the layer's colour.
                         ExpectLayerColourAt(35, 10);
                         ExpectLayerColourAt(60, 25);
                         ExpectLayerColourAt(10, 25);
                         Str255 name;
                         ReadParamGroup(26, &name, sizeof name);
                         EXPECT_NE(name.str().find("DRAW.ro1"), std::string::npos)
                             << "the drawing's name";
                         Quit();
                     });
                 });
         });
    ASSERT_EQ(RunVumo({(Program.WorkFolder + "DRAW.ro1").str()}), 0);
}

TEST_F(CommandLineSession, ASaveThatDoesNotHappenKeepsTheDrawingInWork) {
    WriteRecords("DRAW.RO1", Square());
    WriteRecords(DrawingLayerFileName(3), std::vector<TVectorRecord>{R(11, 1, 1), R(10, 2, 2)});
    When([] { return BoxAsks(605); },
         [this] {
             Key("J"); // save first: the save dialog comes and is cancelled
             Esc();
             Host().ScriptWait(1000);
             Host().ScriptCall([this] {
                 EXPECT_TRUE(ReadRecords(DrawingLayerFileName(0)).empty());
                 EXPECT_EQ(ReadRecords(DrawingLayerFileName(3)).size(), 2u);
                 Quit();
             });
         });
    ASSERT_EQ(RunVumo({(Program.WorkFolder + "DRAW.RO1").str()}), 0);
}

TEST_F(CommandLineSession, OtherKindsAndMissingFilesOpenNothing) {
    for (const char* name : {"DRAW.DXF", "MISSING.RO1"}) {
        ResetProgramState();
        if (std::string(name) == "DRAW.DXF") WriteRecords(name, Square());
        Host().ScriptWait(3000);
        Host().ScriptCall([this, name] {
            EXPECT_TRUE(ReadRecords(DrawingLayerFileName(0)).empty()) << name;
            Quit(false);
        });
        ASSERT_EQ(RunVumo({name}), 0);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
