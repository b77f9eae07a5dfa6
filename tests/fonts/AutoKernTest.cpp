// Automatic kerning: the value of a pair from its row profiles, and a whole font kerned after a
// TrueType import (DejaVu Sans from fonts-dejavu-core).
#include "fonts/import/AutoKern.h"
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "fonts/import/TrueTypeImport.h"
#include "platform/host/HostOutline.h"
#include "tests/fonts/FontFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(AutoKernMeasure, ValuesFollowTheFreeFractionAndTheSmallestGap) {
    struct Case {
        const char* what;
        std::vector<int16_t> left, right;
        int32_t al, ar;
        double d;
        int32_t value;
    } cases[] = {
        // Both windows filled (f = 0, g = 0): moved apart by the whole distance.
        {"filled", {0, 0, 0, 0}, {0, 0, 0, 0}, 40, 40, 0.2, 2},
        {"filled, wider distance", {0, 0, 0}, {0, 0, 0}, 30, 30, 1.5, 15},
        // Nothing inside the windows (f = 1): pulled together by the smallest gap.
        {"empty", {10, 10}, {10, 10}, 20, 20, 0.2, -20},
        // Half free with a gap of 4 pixels somewhere: (0.5 x 0.2 - rnd(0.4 x 0.5 x 10) / 10) x 10.
        {"half", {4, 16}, {0, 0}, 20, 20, 0.2, -1},
    };
    for (const Case& c : cases) {
        const TKerningMeasure m = KerningFromProfiles(
            c.left.data(), c.right.data(), static_cast<int>(c.left.size()), c.al, c.ar, c.d);
        EXPECT_EQ(m.Value, c.value) << c.what;
    }
}

class AutoKernTest : public FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        host::ForgetTrueTypeFaces();
        BuildTrueTypeFontList();
        const TTrueTypeStyleEntry* e = nullptr;
        for (const auto& x : TrueTypeFontList.Entries)
            if (x.Label.view() == "DejaVu Sans\tN ") e = &x;
        if (!e) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        ResetEditorFont();
        ConvertTrueTypeFont("DejaVu Sans", "DejaVu Sans", "1000" + std::string(e->Fields.view()),
                            false, false);
    }
};

TEST_F(AutoKernTest, AnImportedFontGetsAClassTableThatPullsOpenPairsTogether) {
    ASSERT_EQ(EditorFont.FileName.view(), "DejaVu Sans.HZE");
    AutoKernEditorFont();
    FreeFontBuffers();
    SelectFontFile("DejaVu Sans.HZE");
    // The distance is kept in the header and the table follows the glyph data.
    EXPECT_EQ(FontEngine.Header.KerningDistance, 20);
    EXPECT_EQ(ReadFile("DejaVu Sans.HZE").size(),
              sizeof(THzeHeader) + static_cast<size_t>(HzeDataSize(FontEngine.Header)) +
                  sizeof(THzeKerningTable));
    ASSERT_TRUE(FontEngine.Kerning && FontEngine.Kerning->Present);
    // Open shapes that face each other come closer; two stems stay apart.
    EXPECT_LT(KerningValue('A', 'V'), 0);
    EXPECT_LT(KerningValue('T', 'o'), 0);
    EXPECT_LT(KerningValue('A', 'V'), KerningValue('H', 'H'));
    EXPECT_LT(KerningValue('L', 'T'), KerningValue('H', 'I'));
    // Umlauts at their DOS positions take part; the space and unclassed codes do not.
    EXPECT_LT(KerningValue('T', 132), 0);
    EXPECT_EQ(KerningValue(' ', 'A'), 0);
    EXPECT_EQ(KerningValue('.', 'T'), 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
