// The chain as a relief object, run headless over the dome relief: made from the pattern menu's
// entry with a thicker wire (the relief keeps the higher height, the chain only near its line),
// re-edited (the line changes, the relief does not), rebuilt alone on a cleared relief, where
// the links lie along the line no higher than the upright links, and again from its cache.
#include "tests/relief/ReliefCommandFixture.h"

#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/Chain.h"
#include "relief/generators/ReliefObjectCommands.h"
#include "relief/generators/ReliefObjects.h"
#include "state/HScreenLayout.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ChainSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ScreenLayout.AutomarkOn = 1; // the whole clipboard is the selection
        RebuildOnlyOnRequest();
    }
    static TFeatureRKETTE Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return ParseFeatureRKETTE(line.view());
    }
    // The points of the relief by their place: the chain along y = 25 from x 22 to 78 reaches
    // no farther than its links' half-width from it and lies no lower than before. Returns how
    // many points changed.
    static int CheckChain(const TReliefFileContents& before, const TReliefFileContents& after,
                          double halfWidth) {
        int changed = 0;
        const double reach = halfWidth + after.Header.PitchX;
        ForEachReliefPoint(after, [&](size_t r, size_t c, double x, double y) {
            const int rise = after.Rows[r][c] - before.Rows[r][c];
            EXPECT_GE(rise, 0) << x << "," << y;
            if (std::fabs(y - 25) > reach || x < 22 - reach || x > 78 + reach)
                EXPECT_EQ(rise, 0) << x << "," << y;
            changed += rise > 0;
        });
        return changed;
    }
    bool wrote_ = false;
};

TEST_F(ChainSession, MadeReEditedAndRebuilt) {
    WriteFile(kVekArZw,
              RecordBytes({TVectorRecord{OpMove, 22, 25, 0}, TVectorRecord{OpLine, 78, 25, 0}}));
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    Menu(8); // the pattern menu's chain
    Host().ScriptWait(300);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(3); // the wire's thickness
    Type({"1"});
    Menu(11); // OK
    Run(1736);

    TFeatureRKETTE want;
    want.Strength = 1;
    EXPECT_EQ(Line(1), want);
    // Radius 3 and thickness 1: the links reach 4 mm from the line.
    EXPECT_GT(CheckChain(before, Work(), 4), 10);
    const std::string layer = ObjectLayer();
    ASSERT_EQ(layer.size(), 2 * 13u);

    // Re-edited: a longer straight; the line changes, the relief does not.
    const std::string made = ReadFile(kWorkReliefFile);
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    Menu(2);
    Type({"3"});
    Menu(11);
    EditChainObject(0);
    Host().ClearScript();
    want.Stretch = 3;
    EXPECT_EQ(Line(1), want);
    EXPECT_EQ(ReadFile(kWorkReliefFile), made);

    // Rebuilt on a cleared relief: the chain alone, no higher than the upright links (2 mm).
    // Pitch 7 on 56 mm: flat links centred at 25.5 + 14 i with their bar (0.5 mm) across the line
    // and their sides (1 mm) 3 mm beside it, upright links at 2 mm between them.
    Rebuild();
    TReliefFileContents cleared = before;
    for (auto& row : cleared.Rows) std::fill(row.begin(), row.end(), int16_t(0));
    const TReliefFileContents alone = Work();
    EXPECT_GT(CheckChain(cleared, alone, 4), 100);
    const TReliefHeader& h = alone.Header;
    for (const auto& row : alone.Rows)
        for (int16_t v : row) EXPECT_LE(v * h.ZStep, 2 + h.ZStep);
    const auto at = [&](double x, double y) {
        const size_t c = size_t(std::lround((x - h.OriginX) / h.PitchX));
        const size_t r = size_t(std::lround(h.Rows - 1 - (y - h.OriginY) / h.PitchY));
        return alone.Rows[r][c] * h.ZStep;
    };
    for (int i = 0; i < 4; ++i) {
        const double flat = 25.5 + 14 * i;
        EXPECT_NEAR(at(flat, 25), 0.5, 0.03) << flat;
        EXPECT_NEAR(at(flat, 22), 1, 0.03) << flat;
        EXPECT_NEAR(at(flat, 28), 1, 0.03) << flat;
        EXPECT_NEAR(at(flat + 7, 25), 2, 0.03) << flat + 7;
    }
    const std::string once = ReadFile(kWorkReliefFile);
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), once);

    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    if (!MatchReferencePicture(Host().Fb(), "tests/relief/data/ChainRelief.png")) wrote_ = true;
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/ChainMenu.png")) wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
