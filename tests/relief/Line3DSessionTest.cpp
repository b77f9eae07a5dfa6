// The 3D line as a relief object, run headless: made from the clipboard's line with its default
// profile, its contours ramped from Z0 to Z1 in the relief object layer and the profile standing
// on that ramp; re-edited to a new end height and written back whole, however many paths the
// object has; rebuilt alike; and refused while its profile file is missing.
#include "tests/relief/GeneratorObjectSession.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Reference.h"

#include "kernel/ProfileFiles.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "relief/generators/Line3D.h"
#include "relief/generators/LineEngrave.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Records(const std::string& bytes) {
    std::vector<TVectorRecord> v(bytes.size() / sizeof(TVectorRecord));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(TVectorRecord));
    return v;
}

bool PathStart(const TVectorRecord& r) {
    return r.Op == OpMove || (r.Op == OpLine && r.Z <= -10000);
}

// Each path of the layer (split at starts and pen-up marks): its lines rise from z0 to z1 evenly
// with the XY length walked. The number of paths.
int ExpectRampedPaths(const std::vector<TVectorRecord>& layer, float z0, float z1) {
    int paths = 0;
    size_t begin = 0;
    while (begin < layer.size()) {
        EXPECT_TRUE(PathStart(layer[begin])) << begin;
        size_t end = begin + 1;
        while (end < layer.size() && !PathStart(layer[end])) ++end;
        double length = 0, walked = 0;
        for (size_t i = begin + 1; i < end; ++i) length += DistanceXY(layer[i], layer[i - 1]);
        for (size_t i = begin + 1; i < end; ++i) {
            walked += DistanceXY(layer[i], layer[i - 1]);
            EXPECT_EQ(layer[i].Op, OpLine3D) << i;
            const double expected = length > 0 ? z0 + walked / length * (z1 - z0) : z0;
            EXPECT_NEAR(+layer[i].Z, expected, 1e-4) << i;
        }
        ++paths;
        begin = end;
    }
    return paths;
}

class Line3DSession : public GeneratorObjectSession {
  protected:
    static constexpr float kX0 = 14, kX1 = 26, kY = 10;

    void SetUp() override {
        GeneratorObjectSession::SetUp();
        WriteFile(kVekArZw, RecordBytes({{OpMove, kX0, kY, 0}, {OpLine, kX1, kY, 0}}));
        TLineEngraveSettings s = ReadGroup<TLineEngraveSettings>();
        s.Line3DStartZ = 0.5f, s.Line3DEndZ = 1.5f;
        WriteGroup(s);
    }
    void Type(int entry, const char* value) {
        Click(entry);
        Host().ScriptWait(200);
        Host().ScriptText(value);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    // The raised line's relief: at each point the profile at its distance from the line, standing
    // on the ramp's Z at its foot less the profile's peak; the points checked.
    int CheckRelief(const std::string& relief, const TProfileCurve& curve, float z0, float z1) {
        const double L = curve.Length, peak = GetProfileCurveMax(curve);
        return ForEachPoint(relief, [&](double x, double y, int16_t v) {
            const double fx = std::clamp(x, double(kX0), double(kX1));
            const double d = std::hypot(x - fx, y - kY);
            if (d > L + 0.3) {
                EXPECT_EQ(v, 0) << x << " " << y;
                return false;
            }
            if (d > L - 0.15) return false;
            const double z = z0 + (fx - kX0) / (kX1 - kX0) * (z1 - z0) - peak;
            double lo = 0, hi = 0;
            ProfileRange(curve, d, lo, hi);
            if (lo + z < 0.03) return false;
            EXPECT_GE(v, std::lround((lo + z) / 0.01) - 2) << x << " " << y;
            EXPECT_LE(v, std::lround((hi + z) / 0.01) + 2) << x << " " << y;
            return true;
        });
    }
};

TEST_F(Line3DSession, ALineIsMadeOnItsRampReEditedToANewEndHeightAndRebuiltAlike) {
    host::Framebuffer picture;
    // rows: profile, ends, Z0, Z1, variant; logic, preview, OK
    Click(6);
    Click(1); // ADD
    Type(4, "2");
    GrabAfterPreview(7, picture);
    Click(8);
    EditLine3DObject(1);
    Host().ClearScript();
    // The line ramped from the remembered Z0 to the new Z1, which is remembered in turn.
    const std::vector<TVectorRecord> layer = Records(Layer());
    ASSERT_EQ(layer.size(), 3u);
    EXPECT_EQ(+layer[0].Z, -1001.0f);
    EXPECT_EQ(ExpectRampedPaths(layer, 0.5f, 2), 1);
    EXPECT_FLOAT_EQ(ReadGroup<TLineEngraveSettings>().Line3DEndZ, 2);
    const TFeatureLINE3D made = ReadFeatureLINE3D(1);
    EXPECT_EQ(made.Profile.view().find_first_of("\\/"), std::string_view::npos);
    EXPECT_FLOAT_EQ(made.StartHeight, 0.5f);
    EXPECT_FLOAT_EQ(made.EndHeight, 2);
    EXPECT_EQ(made.Int1, Line3DRaise);
    EXPECT_EQ(made.RoundEnds, 1);
    const TProfileCurve curve = Curve(made.Profile);
    ASSERT_GT(curve.Length, 0.5f);
    const std::string relief = ReadFile(kWorkReliefFile);
    EXPECT_GT(CheckRelief(relief, curve, 0.5f, 2), 100);

    // Re-edited to end at 3 mm: the contours go back ramped anew; the rebuild follows them.
    Type(4, "3");
    Click(8);
    ReEdit(EditLine3DObject);
    const std::vector<TVectorRecord> again = Records(Layer());
    EXPECT_EQ(again.size(), 3u);
    EXPECT_EQ(ExpectRampedPaths(again, 0.5f, 3), 1);
    EXPECT_FLOAT_EQ(ReadFeatureLINE3D(1).EndHeight, 3);
    RecomputeAllReliefObjects(1);
    const std::string steeper = ReadFile(kWorkReliefFile);
    EXPECT_NE(steeper, relief);
    EXPECT_GT(CheckRelief(steeper, curve, 0.5f, 3), 100);
    // From the cache and afresh: the same relief.
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), steeper);
    const std::string cache = ReliefObjectCacheName(1);
    std::filesystem::remove(Path(cache.substr(cache.find_last_of("\\/") + 1)));
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), steeper);
    if (!MatchReferencePicture(picture, "tests/relief/data/Line3DObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(Line3DSession, AReEditWritesBackEveryPathOfALargeObject) {
    // 2,500 short lines (7,500 records once prepared) and a path of no length.
    std::vector<TVectorRecord> lines;
    for (int i = 0; i < 2500; ++i) {
        const float x = 11 + float(i % 50) * 0.35f, y = -4 + float(i / 50) * 0.5f;
        lines.push_back({OpMove, x, y, 0});
        lines.push_back({OpLine, x + 0.25f, y, 0});
    }
    lines.push_back({OpMove, 20, 21, 0});
    lines.push_back({OpLine3D, 20, 21, 0});
    WriteFile(kVekArZw, RecordBytes(lines));
    Click(8);
    EditLine3DObject(1);
    Host().ClearScript();
    EXPECT_EQ(Records(Layer()).size(), 3u * 2500 + 2);
    Type(4, "2.5");
    Click(8);
    ReEdit(EditLine3DObject);
    const std::vector<TVectorRecord> layer = Records(Layer());
    ASSERT_EQ(layer.size(), 3u * 2500 + 2);
    EXPECT_EQ(ExpectRampedPaths(layer, 0.5f, 2.5f), 2501);
    // Every line is still there, each once.
    std::set<std::pair<float, float>> ends;
    for (const TVectorRecord& r : layer)
        if (r.Op == OpLine3D) ends.insert({+r.X, +r.Y});
    for (const TVectorRecord& r : lines)
        EXPECT_EQ(ends.count({+r.X, +r.Y}), 1u) << +r.X << " " << +r.Y;
    EXPECT_EQ(CountReliefObjects(DrawingLayerFileName(Params.ReliefVectorLayer)), 1);
}

TEST_F(Line3DSession, AMissingProfileIsRefusedAndNoObjectIsStored) {
    const std::string relief = ReadFile(kWorkReliefFile);
    std::set<std::filesystem::path> before;
    for (const auto& e : std::filesystem::directory_iterator(Path("PROJECT")))
        before.insert(e.path());
    // The profile made for the new object disappears while the menu is open.
    Host().ScriptWait(200);
    Host().ScriptCall([&] {
        for (const auto& e : std::filesystem::directory_iterator(Path("PROJECT")))
            if (!before.count(e.path())) std::filesystem::remove(e.path());
    });
    Click(8);
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the file problem said
    Host().ScriptWait(200);
    Host().ScriptCall([&] { EXPECT_GT(OpenIconMenuEntries(), 0); }); // the menu is still open
    Host().ScriptKey(Key(host::VkEscape, 1));
    EditLine3DObject(1);
    Host().ClearScript();
    Str255 line;
    ReadFeatureSection(1, line);
    EXPECT_TRUE(line.Empty()) << line.str();
    EXPECT_TRUE(Layer().empty());
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
}

TEST_F(Line3DSession, ACancelledReEditLeavesTheObjectAsStored) {
    Click(8);
    EditLine3DObject(1);
    Host().ClearScript();
    const std::string stored = Layer();
    ASSERT_EQ(stored.size(), 3u * sizeof(TVectorRecord));
    // A new end height and a preview ramp the selection; the menu is then left without OK.
    Type(4, "4");
    Click(7);
    Host().ScriptWait(300);
    Host().ScriptKey(Key(host::VkEscape, 1));
    ReEdit(EditLine3DObject);
    EXPECT_EQ(Layer(), stored);
    EXPECT_FLOAT_EQ(ReadFeatureLINE3D(1).EndHeight, 1.5f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
