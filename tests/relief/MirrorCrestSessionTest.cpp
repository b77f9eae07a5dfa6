// The mirror crest as a relief object, run headless: the crest picked beside a square, the
// relief raised towards it, the crest stored behind the contours and split back, a re-edit that
// leaves the object as it was, the rebuild, and a create that ends when no crest is picked.
#include "tests/relief/GeneratorObjectSession.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Reference.h"

#include "kernel/ProfileFiles.h"
#include "platform/FileUtils.h"
#include "platform/HGRAF.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/MirrorCrest.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "vectordata/FeatureStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class MirrorCrestSession : public GeneratorObjectSession {
  protected:
    void SetUp() override {
        GeneratorObjectSession::SetUp();
        Put(kVekArZw, {{OpMove, 15, 0, 0},
                       {OpLine, 25, 0, 0},
                       {OpLine, 25, 10, 0},
                       {OpLine, 15, 10, 0},
                       {OpLine, 15, 0, 0}});
    }
    void Put(const char* file, const std::vector<TVectorRecord>& r) {
        WriteFile(file, std::string(reinterpret_cast<const char*>(r.data()), r.size() * 13));
    }
    static std::vector<TVectorRecord> Records(const std::string& bytes) {
        std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
        if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bytes.data(), r.size() * 13);
        return r;
    }
    // Once the square is taken, the crest line (17, 5) - (23, 5) lies in the clipboard and is
    // clicked (or, with pick false, the pick is cancelled).
    void PickCrest(bool pick) {
        Host().ScriptWait(200);
        Host().ScriptCall([this] { Put(kVekArZw, {{OpMove, 17, 5, 0}, {OpLine, 23, 5, 0}}); });
        int16_t sx = 0, sy = 0;
        WorldToScreen(20, 5, sx, sy);
        const host::MouseButton b = pick ? host::MouseButton::Left : host::MouseButton::Right;
        for (bool down : {true, false}) {
            Host().ScriptMouseMove(sx, sy);
            Host().ScriptWait(60);
            Host().ScriptMouseButton(b, down, sx, sy);
            Host().ScriptWait(60);
        }
    }
    static double At(const std::string& relief, double x, double y) {
        double v = -1e9;
        ForEachPoint(relief, [&](double px, double py, int16_t h) {
            if (std::fabs(px - x) > 0.01 || std::fabs(py - y) > 0.01) return false;
            v = h * 0.01;
            return true;
        });
        return v;
    }
};

TEST_F(MirrorCrestSession, ACrestIsPickedStoredReEditedAndRebuilt) {
    PickCrest(true);
    host::Framebuffer picture;
    GrabAfterPreview(9, picture); // 7 rows, logic, preview, OK
    Click(10);
    EditMirrorCrestObject(1);
    Host().ClearScript();
    const TFeatureSURFA3 made = ReadFeatureSURFA3(1);
    EXPECT_EQ(made.MeasuringRule, 2);
    EXPECT_EQ(made.TransitionType, 2);
    EXPECT_EQ(made.ColumnStep, 4);
    EXPECT_EQ(made.Name, Str255(".pli"));

    // The crest: its start, a line at the start and one at its end, each with the factor 1.
    const std::vector<TVectorRecord> crest = Records(ReadFile(kVekAR3));
    ASSERT_EQ(crest.size(), 3u);
    EXPECT_EQ(crest[0].Op, OpMove);
    for (size_t i : {size_t(1), size_t(2)}) {
        EXPECT_EQ(crest[i].Op, OpLine3D);
        EXPECT_EQ(+crest[i].Z, 1.0f);
    }
    EXPECT_EQ(+crest[1].X, 17.0f);
    EXPECT_EQ(+crest[2].X, 23.0f);
    // Stored behind the square and its separator; split back unchanged.
    const std::string layer = Layer();
    const std::vector<TVectorRecord> stored = Records(layer);
    ASSERT_EQ(stored.size(), 5u + 3u);
    EXPECT_EQ(+stored[5].Z, -10001.0f);
    WriteFile("SPLIT1.TMP", layer);
    ASSERT_EQ(SplitMarkedPathFile(WorkFile("SPLIT1.TMP").view(), WorkFile("SPLIT3.TMP").view()),
              TGeneratorInputError::None);
    EXPECT_EQ(Records(ReadFile("SPLIT3.TMP")).size(), 3u);
    EXPECT_EQ(ReadFile("SPLIT3.TMP").substr(13), ReadFile(kVekAR3).substr(13));

    // The profile rises from the square to the crest: its end height on the crest, little at
    // the square, the same on either side of the crest, nothing outside.
    TProfileCurve profile;
    LoadProfileCurve(WorkFile(kVekAR2).view(), profile);
    ASSERT_GT(profile.EndHeight, 0.5f);
    const std::string relief = ReadFile(kWorkReliefFile);
    EXPECT_NEAR(At(relief, 20, 5), profile.EndHeight, 0.02);
    // Half a millimetre from the square: rule 2 measures d = 0.5 and D = 4.5 + 0.5, so the
    // profile at a tenth of its length (the scan line lies a tenth of a row higher).
    auto sample = [&](double r) { return profile.Samples[size_t(std::trunc(r * 1999))]; };
    EXPECT_GE(At(relief, 20, 0.5), sample(0.5 / 5) - 0.011);
    EXPECT_LE(At(relief, 20, 0.5), sample(0.56 / 5) + 0.011);
    EXPECT_LT(At(relief, 20, 0.5), 0.6 * profile.EndHeight);
    double last = -1;
    for (double y : {0.5, 1.5, 2.5, 3.5, 4.5}) {
        const double h = At(relief, 20, y);
        EXPECT_GT(h, last) << y;
        EXPECT_NEAR(h, At(relief, 20, 10 - y), 0.05 * profile.EndHeight) << y;
        last = h;
    }
    ForEachPoint(relief, [](double x, double y, int16_t v) {
        if (x > 14.7 && x < 25.3 && y > -0.3 && y < 10.3) return false;
        EXPECT_EQ(v, 0) << x << " " << y;
        return true;
    });

    // Re-edited and confirmed untouched: the object as it was.
    Click(10);
    ReEdit(EditMirrorCrestObject);
    EXPECT_EQ(Layer(), layer);
    // Rebuilt without its cache: the same relief.
    DeleteFileIfExists(MakeFeatureReliefName(1).view());
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadRelief(ReadFile(kWorkReliefFile)).Rows, ReadRelief(relief).Rows);
    if (!MatchReferencePicture(picture, "tests/relief/data/MirrorCrestObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(MirrorCrestSession, WithoutACrestTheSquareGoesBackAndNothingIsMade) {
    const std::string square = ReadFile(kVekArZw);
    PickCrest(false);
    EditMirrorCrestObject(1);
    Host().ClearScript();
    EXPECT_TRUE(Layer().empty());
    // The clipboard holds the crest line that was not picked, then the square again.
    const std::string clipboard = ReadFile(kVekArZw);
    ASSERT_GE(clipboard.size(), square.size());
    EXPECT_EQ(clipboard.substr(clipboard.size() - square.size()), square);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
