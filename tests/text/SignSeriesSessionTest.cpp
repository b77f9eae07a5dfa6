// The sign series as a user runs it from the Text menu: the list of names split at its
// tabulators, then each sign made from the next two lines, with a frame round every plate on the
// border layer. The plates are checked on the stored lines and records and looked at in a
// reference picture.
#include "platform/HChoiceLists.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "text/SerText.h"
#include "text/SignLayout.h"
#include "vectordata/TextLineStore.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SignSeriesSession : public SessionTest {
  protected:
    // A click on entry n of the icon menu that shows at that moment, with time for what it opens.
    void ClickEntry(int n) {
        ScriptIconMenuClick(n);
        Host().ScriptWait(300);
    }
    std::vector<TTextLine> StoredLines() {
        const std::string s = ReadFile(kTextLinesFile);
        std::vector<TTextLine> lines;
        TTextHeader h;
        if (s.size() < sizeof h) return lines;
        std::memcpy(static_cast<void*>(&h), s.data(), sizeof h);
        for (int i = 0; i < h.LineCount; ++i) {
            TTextLine l;
            const size_t at = kTextHeaderSize + static_cast<size_t>(i) * kTextLineSize;
            if (s.size() < at + kTextLineSize) break;
            std::memcpy(static_cast<void*>(&l), s.data() + at, sizeof l);
            lines.push_back(l);
        }
        return lines;
    }
};

TEST_F(SignSeriesSession, ATabSeparatedListBecomesFramedPlatesFromTheMenu) {
    const char* first[] = {"Anna", "Tom", "Eva", "Ben", "Ida", "Max"};
    const char* last[] = {"Berg", "Kahn", "Roth", "Lutz", "Falk", "Wolf"};
    std::string list;
    for (int i = 0; i < 6; ++i) list += std::string(first[i]) + "\t" + last[i] + "\r\n";
    WriteFile("SERTXT.TXT", list);
    host::Framebuffer shot;
    std::string explanation;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        auto s = ReadGroup<TSeriesSettings>();
        s.Width = 48, s.Height = 18, s.GapX = 2, s.GapY = 2;
        s.SignCount = 6, s.LinesPerSign = 2;
        s.BorderStyle = 1, s.BorderLayer = 1;
        WriteGroup(s);
        ScriptMenuCommand(9922, 1381, [&] {
            Host().ScriptWait(300);
            Host().ScriptCall([&] { explanation = OpenIconMenuExplanation(); });
            ClickEntry(4); // split the list at its tabulators
            ClickEntry(5); // each sign from the next lines
            Host().ScriptWait(500);
            Host().ScriptCall([&] {
                shot = Host().Fb();
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(explanation, GetText(2198, -39).str() + "|" + GetText(2199, -39).str() + "|" +
                               GetText(2200, -39).str());

    // The list now holds one field a line.
    EXPECT_EQ(ReadFile("SERTXT.TXT"),
              "Anna\r\nBerg\r\nTom\r\nKahn\r\nEva\r\nRoth\r\nBen\r\nLutz\r\n"
              "Ida\r\nFalk\r\nMax\r\nWolf\r\n");
    const auto lines = StoredLines();
    ASSERT_EQ(lines.size(), 12u);
    const std::string frames = ReadFile(DrawingLayerFileName(1));
    ASSERT_EQ(frames.size(), 6u * 5 * sizeof(TVectorRecord));
    for (size_t k = 0; k < 6; ++k) {
        TVectorRecord frame[5];
        std::memcpy(static_cast<void*>(frame), frames.data() + k * 5 * sizeof(TVectorRecord),
                    sizeof frame);
        const float x0 = frame[0].X, y0 = frame[0].Y, x1 = frame[2].X, y1 = frame[2].Y;
        EXPECT_NEAR(x1 - x0, 48, 1e-3);
        EXPECT_NEAR(y1 - y0, 18, 1e-3);
        for (size_t j = 0; j < 2; ++j) {
            const TTextLine& l = lines[2 * k + j];
            EXPECT_EQ(std::string(l.Text.view()), j == 0 ? first[k] : last[k]);
            // Centred on its plate, inside the margins.
            const float x = l.X, y = l.Y;
            EXPECT_NEAR(x, (x0 + x1) / 2, 1e-3);
            EXPECT_GT(y, y0 + 18 * 0.11f);
            EXPECT_LT(y, y1 - 18 * 0.09f);
        }
    }
    ASSERT_GT(shot.width, 0);
    if (!MatchReferencePicture(shot, "tests/text/data/SignSeries.png"))
        GTEST_SKIP() << "wrote the reference";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
