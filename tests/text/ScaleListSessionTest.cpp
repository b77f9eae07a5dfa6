// The cylinder scale list as a user imports it: the list chosen, the three sizes asked in the
// language of the interface and confirmed, the two rows of text lines set on the drawing.
#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "text/ScaleList.h"
#include "text/TextSettings.h"
#include "vectordata/TextLineStore.h"

#include <filesystem>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

class ScaleListSession : public SessionTest {
  protected:
    // The interface in a language: its message and menu files in place of the standard ones.
    void InstallLanguage(const std::string& code) {
        fs::copy_file(Path("Vumo_" + code + ".TX0"), Path("Vumo.TX0"),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(Path("Vumo7_" + code + ".TXT"), Path("Vumo.TXT"),
                      fs::copy_options::overwrite_existing);
        CloseMessageFile();
    }
    // The list chosen, the sizes dialog pictured and confirmed as it stands; before: the screen
    // before the dialog.
    host::Framebuffer Import(host::Framebuffer& before) {
        before = Host().Fb();
        const auto saved = FrameServices.ChooseFile;
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
            out = Str255((fs::current_path() / "CYLINDER.TXT").string());
        };
        host::Framebuffer shot;
        Host().ScriptWait(300);
        Host().ScriptCall([&] { shot = Host().Fb(); });
        Host().ScriptKey(Key(host::VkF1, 59));
        ImportScaleList();
        FrameServices.ChooseFile = saved;
        EXPECT_TRUE(Host().ScriptDone());
        return shot;
    }
};

struct TLanguageCase {
    const char* code;
    const char* reference;
};

TEST_F(ScaleListSession, TheSizesAreAskedInTheLanguageOfTheInterface) {
    WriteFile("CYLINDER.TXT", "unendlich\t0\t\t4\t1\r\n10\t10\t\t4\t0\r\n20\t20\t\t0\t0\r\n");
    const TLanguageCase cases[] = {{"EN", "tests/text/data/ScaleListSizes_en.png"},
                                   {"DE", "tests/text/data/ScaleListSizes_de.png"}};
    host::Framebuffer shots[2], before[2];
    bool wrote = false;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].code);
        // Each language starts on an empty drawing (nothing to save) with the factory settings.
        if (i > 0) {
            ResetProgramState();
            fs::remove(Path(kTextLinesFile));
            fs::remove(Path("Vumo.PAR"));
        }
        InstallLanguage(cases[i].code);
        StartProgramWithoutLoop();
        shots[i] = Import(before[i]);
        ASSERT_GT(shots[i].width, 0);
        // The defaults were confirmed and kept; the lines replace the drawing's text.
        const TTextSettings s = ReadGroup<TTextSettings>();
        EXPECT_FLOAT_EQ(+s.ScaleListLarge, 3.25f);
        EXPECT_FLOAT_EQ(+s.ScaleListSmall, 2.0f);
        EXPECT_FLOAT_EQ(+s.ScaleListDiameter, 86.8f);
        LoadTextHeader();
        // Each row: the title, three ticks and two labels.
        EXPECT_EQ(+TextStore.DrawingHeader.LineCount, 2 * (1 + 3 + 2));
        TTextLine third;
        LoadTextLineParams(4, third); // the tick of 10 degrees in the upper row
        EXPECT_NEAR(third.Y, -ScaleListArc(10, 86.8f), 1e-4);
        if (!MatchReferencePicture(shots[i], cases[i].reference)) wrote = true;
    }
    // The labels of the rows differ between the two languages: pixels where the screens before
    // the dialog were alike and the dialogs are not (the title differs by a letter or two).
    ASSERT_EQ(shots[0].pixels.size(), shots[1].pixels.size());
    ASSERT_EQ(before[0].pixels.size(), shots[0].pixels.size());
    ASSERT_EQ(before[1].pixels.size(), shots[0].pixels.size());
    size_t differing = 0;
    for (size_t k = 0; k < shots[0].pixels.size(); ++k)
        if (before[0].pixels[k] == before[1].pixels[k] && shots[0].pixels[k] != shots[1].pixels[k])
            ++differing;
    EXPECT_GT(differing, 1500u) << "the sizes dialog reads the same in English and German";
    if (wrote) GTEST_SKIP() << "wrote the references";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
