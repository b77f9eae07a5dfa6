#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "tests/support/Session.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerWork.h"

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class DrawingSession : public SessionTest {};

TEST_F(DrawingSession, OpenFindsTheTypedDrawingShowsItAndSaveKeepsItsName) {
    TSldParts p;
    p.Header.AreaXMax = 100;
    p.Header.AreaYMax = 50;
    TTextLine line;
    line.Text = "Sign";
    line.X = 20;
    line.Y = 30;
    p.Lines = {line};
    p.A = {R(11, 10, 10), R(10, 90, 10), R(10, 90, 40), R(128, 1), R(11, 5, 5), R(10, 6, 6)};
    p.B = std::string(443, '\0');
    p.F = std::string(3825, '\0');
    std::filesystem::create_directories(Path("PROJECT"));
    WriteFile("PROJECT/TEST.SLD", BuildSld(p));

    Host().ScriptWait(3000);
    // A fresh start has nothing to save: the open asks no question.
    Host().ScriptCall([] { EXPECT_FALSE(HasTextLines() || AnyLayerFileNotEmpty(0)); });
    ScriptFileMenuCommand(3011, [this] {
        // The key buffer holds 16 keys: the name is typed in parts, as a person types.
        Host().ScriptText("PROJECT\\");
        Host().ScriptWait(30);
        Host().ScriptText("test.sld");
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(200);
        Host().ScriptCall([this] {
            EXPECT_EQ(Drawing.LayerRecordCount[0], 3);
            EXPECT_EQ(Drawing.LayerRecordCount[1], 2);
            EXPECT_NE(Host().Title().find("test.SLD"), std::string::npos) << Host().Title();
            // The long line of layer 0 is on the screen, the empty middle of the drawing is
            // not.
            int16_t x = 0, y = 0, ex = 0, ey = 0;
            WorldToScreen(50, 10, x, y);
            WorldToScreen(50, 25, ex, ey);
            EXPECT_NE(Host().Fb().At(x, y), Host().Fb().At(ex, ey));
            std::filesystem::remove(Path("PROJECT/TEST.SLD"));
            // Save: under the drawing's own name, without asking.
            ScriptFileMenuCommand(3113, [this] {
                Host().ScriptWait(500);
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);

    EXPECT_NE(ReadFile("MENUREC.TXT").find("#3011 : "), std::string::npos);
    EXPECT_NE(ReadFile("MENUREC.TXT").find("#3113 : "), std::string::npos);
    // Saved under the name as it was typed, its extension in capitals.
    ASSERT_TRUE(std::filesystem::exists(Path("PROJECT/test.SLD")));
    const std::string saved = ReadFile("PROJECT/test.SLD");
    TTextHeader h;
    std::memcpy(static_cast<void*>(&h), saved.data(), 379);
    EXPECT_EQ(+h.LineCount, 1);
    EXPECT_EQ(h.SectionB - h.SectionA, 13 * (2 + 3 + 2));
    EXPECT_EQ(saved.substr(379 + 57, 5), "\x04Sign");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
