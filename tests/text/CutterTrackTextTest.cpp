// The cutter tracks of text lines: drawn with the tool of their layer, as wide as it cuts, only
// within the text's band widened by the track radius; the text alone for a layer without a tool,
// and nothing for a hidden layer.
#include "construct/ConstructServices.h"
#include "platform/HGRAF.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "tests/vectordata/DrawingFileFixture.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class CutterTrackText : public DrawingFileTest {
  protected:
    void SetUp() override {
        DrawingFileTest::SetUp();
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.MillingFlags = 0; // the tip radius is the track radius
        WriteGroup(g);
        for (int n = 0; n <= 3; ++n) ScreenLayout.LayerReliefFlags[n] = 1;
    }
    void PutTipRadius(float r) {
        TToolRecord t = Tool(1, "Engraver", 0.5f);
        t.FrS = r;
        PutTools({Tool(0, "None", 0), t});
    }
    // The rows of the screen where something was drawn, as world Ys (lowest, highest), and the
    // count of pixels that changed.
    struct TPainted {
        double low = 1e9, high = -1e9;
        int pixels = 0;
    };
    TPainted Painted(const TLargeArray<uint32_t>& before) {
        TPainted p;
        const auto& fb = Host().Fb();
        for (int y = View.ViewPort[1]; y <= View.ViewPort[3]; ++y)
            for (int x = View.ViewPort[0]; x <= View.ViewPort[2]; ++x) {
                if (fb.At(x, y) == before[static_cast<size_t>(y) * fb.width + x]) continue;
                const double wy = (View.ViewPort[3] - y) / static_cast<double>(View.ViewScaleY) +
                                  View.ViewOriginY;
                p.low = std::min(p.low, wy), p.high = std::max(p.high, wy);
                ++p.pixels;
            }
        return p;
    }
    TPainted Tracks() {
        DrawViewBackground();
        const auto before = Host().Fb().pixels;
        DrawCutterTracks();
        EXPECT_EQ(PendingErrorCode, 0);
        return Painted(before);
    }
};

TEST_F(CutterTrackText, ALineIsCutWithItsLayersToolWithinItsBand) {
    // "AB" on layer 1 stands on y = 10 and is 10 high.
    PutTextLines({Line("AB", 1, 30, 10)});
    PutTipRadius(0.2f);
    const TPainted thin = Tracks();
    ASSERT_GT(thin.pixels, 0);
    PutTipRadius(1.0f);
    const TPainted wide = Tracks();
    EXPECT_GT(wide.pixels, thin.pixels * 3 / 2) << "a wider tool cuts more";
    // Within the band widened by the radius (and a pixel).
    const double pixel = 1.0 / View.ViewScaleY;
    EXPECT_GE(wide.low, 10 - 1.0 - 2 * pixel);
    EXPECT_LE(wide.high, 20 + 1.0 + 2 * pixel);
    EXPECT_LT(wide.low, thin.low) << "the wide track reaches further down";
    // A tool without a number draws the text alone, no track; a hidden layer draws nothing.
    PutTools({Tool(0, "None", 0), [] {
                  TToolRecord t = Tool(1, "Unset", 0.5f);
                  t.WSt = 0;
                  return t;
              }()});
    const TPainted bare = Tracks();
    EXPECT_GT(bare.pixels, 0);
    EXPECT_LT(bare.pixels, thin.pixels);
    EXPECT_GE(bare.low, 10 - 2 * pixel);
    EXPECT_LE(bare.high, 20 + 2 * pixel);
    PutTipRadius(1.0f);
    ScreenLayout.LayerReliefFlags[1] = 0;
    EXPECT_EQ(Tracks().pixels, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
