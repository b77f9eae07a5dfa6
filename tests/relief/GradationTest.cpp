// The gradation curve: the identity at 0, more contrast for a positive value and less for a
// negative one, the ends kept; path depths passed through it, files below the threshold untouched.
#include "tests/vectordata/VecFixture.h"

#include "kernel/paths/PathOptimise.h"
#include "relief/photo/Gradation.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(Gradation, CurveShapes) {
    TProfileCurve id, steep, flat;
    BuildGradationCurve(0, id);
    BuildGradationCurve(0.3f, steep);
    BuildGradationCurve(-0.3f, flat);
    for (float u : {0.05f, 0.2f, 0.5f, 0.8f, 0.95f}) EXPECT_NEAR(GradationSample(id, u), u, 2e-3);
    // More contrast: shallow values fall, deep ones rise, the middle and the ends stay.
    EXPECT_LT(GradationSample(steep, 0.2f), 0.2f - 0.02f);
    EXPECT_GT(GradationSample(steep, 0.8f), 0.8f + 0.02f);
    EXPECT_GT(GradationSample(flat, 0.2f), 0.2f + 0.02f);
    EXPECT_LT(GradationSample(flat, 0.8f), 0.8f - 0.02f);
    for (const TProfileCurve* c : {&steep, &flat}) {
        EXPECT_NEAR(GradationSample(*c, 0.5f), 0.5f, 2e-3);
        EXPECT_NEAR(GradationSample(*c, 1.0f), 1.0f, 1e-5);
        EXPECT_NEAR(GradationSample(*c, 0.0f), 0.0f, 0.01); // sample 0 repeats sample 1
        // A contrast curve never turns back.
        for (int j = 1; j < kProfileSamples; ++j)
            EXPECT_GE(c->Samples[j], c->Samples[j - 1] - 1e-6f);
    }
}

class GradationFile : public VecTest {};

TEST_F(GradationFile, DepthsOfOp12RecordsOnly) {
    const std::vector<TVectorRecord> records{R(OpMove, 1, 1, 0.5f), R(12, 2, 1, 0.5f),
                                             R(12, 3, 1, 2.0f), R(12, 4, 1, 0.25f),
                                             R(OpLine, 5, 1, 0.25f)};
    const std::string file = Path("G.TMP").string();
    WriteRecords("G.TMP", records);
    const auto before = std::filesystem::last_write_time(file);
    ApplyDepthGradation(file, 0.01f, 2.0f); // below the threshold: the file is not touched
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
    EXPECT_EQ(LoadPathRecords(file).size(), records.size());

    ApplyDepthGradation(file, 0.3f, 2.0f);
    const std::vector<TVectorRecord> out = LoadPathRecords(file);
    ASSERT_EQ(out.size(), records.size());
    EXPECT_FLOAT_EQ(+out[0].Z, 0.5f);   // a move keeps its Z
    EXPECT_LT(+out[1].Z, 0.5f - 0.02f); // a shallow depth becomes shallower
    EXPECT_NEAR(+out[2].Z, 2.0f, 1e-4); // the full depth stays
    EXPECT_LT(+out[3].Z, +out[1].Z);    // the order of depths is kept
    EXPECT_FLOAT_EQ(+out[4].Z, 0.25f);  // a plain line keeps its Z
    for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(+out[i].X, +records[i].X);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
