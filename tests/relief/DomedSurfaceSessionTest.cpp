// The domed surface as a relief object, run headless over the dome relief: made by command 1811
// from a circle with the dome fitted to it and previewed alone, its values kept for the next one,
// re-edited to a higher dome on the same foot, and rebuilt from its stored line.
#include "tests/relief/ReliefObjectSession.h"

#include "platform/Geometry.h"
#include "platform/HMessages.h"
#include "relief/generators/DomedSurface.h"
#include "state/HScreenLayout.h"
#include "state/ReliefSettings.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kCx = 50, kCy = 25, kRadius = 8;

std::vector<TVectorRecord> Circle() {
    std::vector<TVectorRecord> r{{OpMove, float(kCx + kRadius), float(kCy), 0}};
    for (int k = 1; k <= 120; ++k) {
        const double a = 2 * kPi * k / 120;
        r.push_back(
            {OpLine, float(kCx + kRadius * std::cos(a)), float(kCy + kRadius * std::sin(a)), 0});
    }
    return r;
}

// The relief point (column, row from the top) in mm, and its distance from the circle's centre.
double Rho(const TReliefHeader& h, size_t topRow, size_t column) {
    const double x = h.OriginX + double(column) * h.PitchX;
    const double y = h.OriginY + (h.Rows - 1 - double(topRow)) * h.PitchY;
    return std::hypot(x - kCx, y - kCy);
}

class DomedSurfaceSession : public ReliefObjectSession {
  protected:
    // The height change at every point from one relief to another, in Z steps, checked against
    // the circle: nothing outside it, at most top steps and never lower inside it; the change at
    // the centre.
    static int32_t CheckRaised(const TReliefFileContents& before, const TReliefFileContents& after,
                               int32_t top) {
        int32_t centre = 0, raised = 0;
        for (size_t r = 0; r < after.Rows.size(); ++r)
            for (size_t c = 0; c < after.Rows[r].size(); ++c) {
                const int32_t added = after.Rows[r][c] - before.Rows[r][c];
                const double rho = Rho(after.Header, r, c);
                if (rho > kRadius + 0.6) EXPECT_EQ(added, 0) << r << " " << c;
                EXPECT_GE(added, 0);
                EXPECT_LE(added, top + 1);
                if (rho < 0.1) centre = added;
                raised += rho < kRadius - 0.6 && added > 0;
            }
        // Nearly the whole disc of radius 7.4 mm on a 0.5 mm grid is raised.
        EXPECT_GT(raised, int32_t(0.9 * kPi * 7.4 * 7.4 / 0.25));
        return centre;
    }
};

TEST_F(DomedSurfaceSession, TheDomeIsFittedToTheCircleReEditedHigherAndRebuilt) {
    WriteFile(kVekArZw, RecordBytes(Circle()));
    const TReliefFileContents before = Work();
    std::string during;
    host::Framebuffer menu;
    GrabMenu(menu);
    Menu(9); // the preview: the dome alone on a cleared relief
    Host().ScriptCall([&] { during = ReadFile(kWorkReliefFile); });
    Menu(10);
    Run(1811);

    // The line: the defaults of a new dome, its centre the circle's, its foot the circle.
    const TFeatureBALLFL made = ParseFeatureBALLFL(Line(1));
    EXPECT_FLOAT_EQ(made.Height, 1);
    EXPECT_EQ(made.Transition, 2);
    EXPECT_EQ(made.Logic, 4);
    EXPECT_NEAR(made.CentreX, kCx, 1e-3);
    EXPECT_NEAR(made.CentreY, kCy, 1e-3);
    const TDomeShape shape{made.Height, made.CentreX, made.CentreY, made.RadiusX, made.RadiusY};
    double footX = 0, footY = 0;
    DomeFootAxes(shape, footX, footY);
    EXPECT_NEAR(footX, kRadius, 0.02);
    EXPECT_NEAR(footY, kRadius, 0.02);
    EXPECT_FLOAT_EQ(made.Width, DomeFadeWidth(made.RadiusX, made.RadiusY));
    // The settings keep the values for the next dome.
    const TDomedSurfaceSettings kept = ReadGroup<TDomedSurfaceSettings>();
    EXPECT_FLOAT_EQ(kept.Height, 1);
    EXPECT_FLOAT_EQ(kept.Width, made.Width);
    EXPECT_EQ(kept.Logic, 4);

    // The preview held the dome alone; the relief now holds it added onto the old one, 1 mm at
    // the top.
    const TReliefFileContents zero = ReadRelief(during);
    TReliefFileContents flat = zero;
    for (auto& row : flat.Rows) std::fill(row.begin(), row.end(), int16_t(0));
    EXPECT_NEAR(CheckRaised(flat, zero, 100), 100, 1);
    EXPECT_NEAR(CheckRaised(before, Work(), 100), 100, 1);
    const std::vector<TVectorRecord> layer = RecordsOf(ObjectLayer());
    ASSERT_EQ(layer.size(), Circle().size());
    EXPECT_EQ(+layer[0].Z, -1001.0f);

    // Re-edited to 3 mm: the foot stays on the circle; the rebuild on a relief of height 0
    // raises the dome to 3 mm.
    SelectObject();
    Menu(1);
    Type({"3"});
    Menu(10);
    EditDomedSurfaceObject(0);
    Host().ClearScript();
    const TFeatureBALLFL higher = ParseFeatureBALLFL(Line(1));
    EXPECT_FLOAT_EQ(higher.Height, 3);
    DomeFootAxes({higher.Height, higher.CentreX, higher.CentreY, higher.RadiusX, higher.RadiusY},
                 footX, footY);
    EXPECT_NEAR(footX, kRadius, 0.02);
    EXPECT_NEAR(footY, kRadius, 0.02);
    Rebuild();
    EXPECT_NEAR(CheckRaised(flat, Work(), 300), 300, 1);
    // Rebuilt again from its cache, the same bytes.
    const std::string once = ReadFile(kWorkReliefFile);
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), once);
    Picture("tests/relief/data/DomedSurfaceRelief.png");
    MenuPicture(menu, "tests/relief/data/DomedSurfaceMenu.png");
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

TEST_F(DomedSurfaceSession, AnOpenPathIsRefused) {
    WriteFile(kVekArZw,
              RecordBytes({{OpMove, 40, 20, 0}, {OpLine, 60, 20, 0}, {OpLine, 60, 30, 0}}));
    const std::string before = ReadFile(kWorkReliefFile);
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message
    Run(1811);
    EXPECT_EQ(Messages.LastBoxText, GetText(1289, -39).str());
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
    EXPECT_EQ(ObjectLayer(), "");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
