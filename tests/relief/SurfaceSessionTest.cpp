// The surface as a relief object, run headless: a net sampled from a sloping working relief over
// a square, the surface added inside the square, the net stored behind the contours and split back
// unchanged, a re-edit that leaves the object as it was, a typed net height, a dragged net point,
// the question before a cancel, and the rebuild.
#include "tests/relief/GeneratorObjectSession.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Reference.h"

#include "platform/FileUtils.h"
#include "platform/HGRAF.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Surface.h"
#include "state/ProgramState.h"
#include "vectordata/FeatureStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The working relief rises 0.01 mm a column (0.04 mm a mm from X 10) over its Z offset of 1.5.
double Slope(double x) {
    return 1.5 + 0.04 * (x - 10);
}

class SurfaceSession : public GeneratorObjectSession {
  protected:
    void SetUp() override {
        GeneratorObjectSession::SetUp();
        TRows rows(kRows, std::vector<int16_t>(kColumns, 0));
        for (auto& r : rows)
            for (int c = 0; c < kColumns; ++c) r[size_t(c)] = int16_t(c);
        WriteFile(kWorkReliefFile, ReliefBytes(rows, 0.25f, 0.01f, "L"));
        const std::vector<TVectorRecord> square = {{OpMove, 15, 0, 0},
                                                   {OpLine, 25, 0, 0},
                                                   {OpLine, 25, 10, 0},
                                                   {OpLine, 15, 10, 0},
                                                   {OpLine, 15, 0, 0}};
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(square.data()),
                                        square.size() * sizeof(TVectorRecord)));
    }
    static std::vector<TVectorRecord> Records(const std::string& bytes) {
        std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
        if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bytes.data(), r.size() * 13);
        return r;
    }
    // The net dialog confirmed with its defaults (4 x 4 points from the working relief).
    void ConfirmNetDialog() {
        Host().ScriptWait(200);
        Host().ScriptKey(Key(host::VkF1, 59));
        Host().ScriptWait(100);
    }
    // Every point strictly inside the square (a scan line's tenth of a row from its edges).
    static bool Inside(double x, double y) { return x > 15.3 && x < 24.7 && y > 0.3 && y < 9.7; }
    static bool Outside(double x, double y) { return x < 14.7 || x > 25.3 || y < -0.3 || y > 10.3; }
    // The mouse at a place in the view.
    void MouseAt(float x, float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        Host().ScriptMouseMove(sx, sy);
        Host().ScriptWait(60);
    }
    void LeftButton(float x, float y, bool down) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        Host().ScriptMouseButton(host::MouseButton::Left, down, sx, sy);
        Host().ScriptWait(60);
    }
    // Move (entry 4): the point at `from` picked with the button held, dragged by way of a third
    // place to `to` and let go there; then no further point.
    void DragNetPoint(const TVectorRecord& from, float toX, float toY) {
        Click(4);
        Host().ScriptWait(200);
        MouseAt(from.X, from.Y);
        LeftButton(from.X, from.Y, true);
        MouseAt(toX + 2, toY - 1);
        MouseAt(toX, toY);
        LeftButton(toX, toY, false);
        Host().ScriptWait(200);
        ScriptClick(20, 20, host::MouseButton::Right);
    }
    // The dialog cancelled and the question answered.
    void CancelAnswering(bool yes) {
        Host().ScriptWait(200);
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(200);
        if (yes)
            Host().ScriptText("j");
        else
            Host().ScriptKey(Key(host::VkEscape, 1));
    }
};

TEST_F(SurfaceSession, ASurfaceIsMadeStoredWithItsNetReEditedAndRebuilt) {
    ConfirmNetDialog();
    host::Framebuffer picture;
    GrabAfterPreview(8, picture); // 6 rows, logic, preview, OK
    std::string preview;
    Host().ScriptCall([&] { preview = ReadFile(kWorkReliefFile); });
    Click(9);
    EditSurfaceObject(1);
    Host().ClearScript();
    // The preview shows the surface alone on the cleared relief.
    ForEachPoint(preview, [](double x, double y, int16_t v) {
        if (Outside(x, y)) EXPECT_EQ(v, 0) << x << " " << y;
        if (!Inside(x, y)) return false;
        EXPECT_NEAR(v * 0.01, Slope(x), 0.05) << x << " " << y;
        return true;
    });
    const TFeatureSURFAS made = ReadFeatureSURFAS(1);
    EXPECT_EQ(made.NetColumns, 4);
    EXPECT_EQ(made.NetRows, 4);
    EXPECT_EQ(made.Interpolation, SurfaceSpline);

    // The net: 4 x 4 points over 110 % of the square, heights sampled from the relief.
    const std::vector<TVectorRecord> net = Records(ReadFile(kVekAR2));
    ASSERT_EQ(net.size(), 4u * 5u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const TVectorRecord& p = net[TSurfaceNet::Index(4, r, c)];
            EXPECT_NEAR(p.X, 14.5 + 11.0 / 3 * c, 1e-4);
            EXPECT_NEAR(p.Y, -0.5 + 11.0 / 3 * r, 1e-4);
            // A coarser copy of the relief is sampled: within two of its columns.
            EXPECT_NEAR(p.Z, Slope(p.X), 0.04) << r << " " << c;
        }

    // Stored: the square, the separator at the net's first point, the rest of the net; split
    // back, the net file comes out as it went in.
    const std::string layer = Layer();
    const std::vector<TVectorRecord> stored = Records(layer);
    ASSERT_EQ(stored.size(), 5u + net.size());
    EXPECT_EQ(+stored[0].Z, -1001.0f);
    EXPECT_EQ(stored[5].Op, OpLine);
    EXPECT_EQ(+stored[5].Z, -10001.0f);
    EXPECT_EQ(+stored[5].X, +net[0].X);
    WriteFile("SPLIT1.TMP", layer);
    ASSERT_EQ(SplitMarkedPathFile(WorkFile("SPLIT1.TMP").view(), WorkFile("SPLIT2.TMP").view()),
              TGeneratorInputError::None);
    EXPECT_EQ(ReadFile("SPLIT2.TMP"), ReadFile(kVekAR2));
    EXPECT_EQ(ReadFile("SPLIT1.TMP"), layer.substr(0, 5 * 13));

    // The surface added inside the square, nothing outside it.
    const std::string relief = ReadFile(kWorkReliefFile);
    const int inside = ForEachPoint(relief, [](double x, double y, int16_t v) {
        const double ground = (x - 10) / 0.25;
        if (Outside(x, y)) EXPECT_NEAR(v, ground, 0.5) << x << " " << y;
        if (!Inside(x, y)) return false;
        EXPECT_NEAR(v * 0.01, ground * 0.01 + Slope(x), 0.05) << x << " " << y;
        return true;
    });
    EXPECT_GT(inside, 600);

    // Re-edited and confirmed untouched: the object's records stay as they were.
    Click(9);
    ReEdit(EditSurfaceObject);
    EXPECT_EQ(Layer(), layer);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);

    // Rebuilt without its cache: the kernel splits the net off again; on a relief of height 0
    // the surface alone.
    DeleteFileIfExists(MakeFeatureReliefName(1).view());
    RecomputeAllReliefObjects(1);
    ForEachPoint(ReadFile(kWorkReliefFile), [](double x, double y, int16_t v) {
        if (!Inside(x, y)) return false;
        EXPECT_NEAR(v * 0.01, Slope(x), 0.05) << x << " " << y;
        return true;
    });
    if (!MatchReferencePicture(picture, "tests/relief/data/SurfaceNetEditor.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(SurfaceSession, ATypedNetHeightIsStoredWithTheObject) {
    ConfirmNetDialog();
    Click(2); // linear
    Click(9);
    EditSurfaceObject(1);
    Host().ClearScript();
    EXPECT_EQ(ReadFeatureSURFAS(1).Interpolation, SurfaceLinear);
    const std::string layer = Layer();
    // Re-edited: the net point (row 1, column 1) set to 5 mm by typing.
    const TVectorRecord p = Records(ReadFile(kVekAR2))[TSurfaceNet::Index(4, 1, 1)];
    Click(6);
    Host().ScriptWait(200);
    int16_t sx = 0, sy = 0;
    WorldToScreen(p.X, p.Y, sx, sy);
    for (bool down : {true, false}) {
        Host().ScriptMouseMove(sx, sy);
        Host().ScriptWait(60);
        Host().ScriptMouseButton(host::MouseButton::Left, down, sx, sy);
        Host().ScriptWait(60);
    }
    Host().ScriptWait(300);
    Host().ScriptText("5");
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(300);
    ScriptClick(20, 20, host::MouseButton::Right); // no further point
    Click(9);
    ReEdit(EditSurfaceObject);
    const std::vector<TVectorRecord> stored = Records(Layer());
    ASSERT_EQ(stored.size(), Records(layer).size());
    const TVectorRecord& q = stored[5 + TSurfaceNet::Index(4, 1, 1)];
    EXPECT_EQ(+q.Z, 5.0f);
    EXPECT_EQ(+q.X, +p.X);
    // Every other record as it was.
    for (size_t i = 0; i < stored.size(); ++i)
        if (i != 5 + TSurfaceNet::Index(4, 1, 1))
            EXPECT_EQ(std::memcmp(&stored[i], layer.data() + i * 13, 13), 0) << i;
    // Rebuilt: the point's column now rises towards 5 mm at the net point.
    DeleteFileIfExists(MakeFeatureReliefName(1).view());
    RecomputeAllReliefObjects(1);
    double near = 0;
    ForEachPoint(ReadFile(kWorkReliefFile), [&](double x, double y, int16_t v) {
        if (std::hypot(x - p.X, y - p.Y) > 0.3) return false;
        near = std::max(near, v * 0.01);
        return true;
    });
    EXPECT_NEAR(near, 5, 0.3);
}

TEST_F(SurfaceSession, ADraggedNetPointLandsWhereReleasedAndACancelIsAskedFirst) {
    // Cancelled, the question answered no: the dialog stays and makes the object.
    ConfirmNetDialog();
    CancelAnswering(false);
    Click(9);
    EditSurfaceObject(1);
    Host().ClearScript();
    ASSERT_EQ(CountReliefObjects(DrawingLayerFileName(Params.ReliefVectorLayer)), 1);
    const std::string layer = Layer();
    const size_t at = 5 + TSurfaceNet::Index(4, 1, 1);
    const TVectorRecord p = Records(layer)[at];
    const float toX = p.X + 1.5f, toY = p.Y + 1;

    // Dragged, then cancelled with a yes: the object as it was.
    DragNetPoint(p, toX, toY);
    CancelAnswering(true);
    ReEdit(EditSurfaceObject);
    EXPECT_EQ(Layer(), layer);

    // Dragged and confirmed: the point where the button was let go, to a pixel, its height kept;
    // every other record as it was.
    DragNetPoint(p, toX, toY);
    Click(9);
    ReEdit(EditSurfaceObject);
    const std::vector<TVectorRecord> stored = Records(Layer());
    ASSERT_EQ(stored.size(), Records(layer).size());
    const double pixel = 1.0 / View.ViewScaleX;
    EXPECT_NEAR(stored[at].X, toX, pixel);
    EXPECT_NEAR(stored[at].Y, toY, pixel);
    EXPECT_EQ(+stored[at].Z, +p.Z);
    for (size_t i = 0; i < stored.size(); ++i)
        if (i != at) EXPECT_EQ(std::memcmp(&stored[i], layer.data() + i * 13, 13), 0) << i;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
