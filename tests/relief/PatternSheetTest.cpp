// One sheet of reliefs swept along the pattern builders' lines, shaded: a spiral, the lattice
// straight and rounded, the wall, and a pattern course of each of the eight kinds. Each tile is
// also checked to hold its lines where they run: the profile's peak on them.
#include "relief/generators/LatticeWallLines.h"
#include "relief/generators/PatternCourses.h"
#include "relief/generators/ProfileSweep.h"
#include "relief/generators/Spiral.h"

#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Reference.h"
#include "tests/support/TestProgress.h"
#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int kTile = 160;
constexpr float kPitch = 0.25f, kZStep = 0.001f;
constexpr float kSide = kTile * kPitch; // 40 mm

TGeneratorGrid EmptyGrid() {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, kTile, kTile, 0, 0, kPitch, kPitch, kZStep, 0, 0, 0, "tile");
    g.Rows = g.Columns = kTile;
    g.Cells.assign(size_t(kTile) * kTile, E);
    return g;
}

// A dome 1 mm wide and 0.6 mm high.
TProfileCurve Dome() {
    TProfileCurve c;
    BuildProfileCurve({{1, 0, 0.6f}, {5, 0.5f, 0.45f}, {5, 1, 0}}, c);
    return c;
}

TExtentsPairH2R Inner() {
    return {{OpExtentsMin, 4, 4}, {OpExtentsMax, kSide - 4, kSide - 4}};
}

// The tile lit from the upper left, heights as brightness.
void Shade(const TGeneratorGrid& g, host::Framebuffer& fb, int left, int top, float zMax) {
    auto h = [&](int r, int c) {
        r = std::clamp(r, 0, kTile - 1), c = std::clamp(c, 0, kTile - 1);
        const int16_t v = g.Row(r)[c];
        return v <= E ? 0.0 : v * double(kZStep);
    };
    for (int r = 0; r < kTile; ++r)
        for (int c = 0; c < kTile; ++c) {
            const double dx = (h(r, c + 1) - h(r, c - 1)) / (2 * kPitch);
            const double dy = (h(r + 1, c) - h(r - 1, c)) / (2 * kPitch);
            const double light = std::clamp(0.6 + 0.35 * (-dx + dy), 0.0, 1.0);
            const double level = std::clamp(h(r, c) / zMax, 0.0, 1.0);
            const auto v = uint32_t(
                std::lround(255 * (0.25 + 0.45 * light + 0.3 * level) / (0.25 + 0.45 + 0.3)));
            const uint32_t tint = uint32_t(std::lround(v * 0.85));
            fb.Row(top + kTile - 1 - r)[left + c] = (v << 16) | (v << 8) | tint;
        }
}

class PatternSheet : public VecTest {
  protected:
    // Sweeps the records and checks the tile: the lines inside the grid carry at least the
    // profile's peak above their Z.
    TGeneratorGrid Sweep(const std::vector<TVectorRecord>& recs, const char* what) {
        TGeneratorGrid g = EmptyGrid();
        EXPECT_EQ(SweepSpverlProfile(recs.data(), int32_t(recs.size()), dome_, true, 0, false, g,
                                     NoProgress()),
                  TSweepEnd::Done)
            << what;
        // Along every drawn segment (its ends left out), inside the grid.
        int covered = 0, on = 0;
        auto z = [](const TVectorRecord& r) { return r.Op == OpLine3D ? float(r.Z) : 0.0f; };
        for (size_t i = 1; i < recs.size(); ++i) {
            const TVectorRecord &a = recs[i - 1], &b = recs[i];
            if (b.Op != OpLine && b.Op != OpLine3D) continue;
            for (int k = 1; k <= 9; ++k) {
                const double t = k / 10.0;
                const int c = int(std::lround((a.X + t * (b.X - a.X)) / kPitch));
                const int r = int(std::lround((a.Y + t * (b.Y - a.Y)) / kPitch));
                if (c < 0 || r < 0 || c >= kTile || r >= kTile) continue;
                ++on;
                covered += g.Row(r)[c] * kZStep >= std::min(z(a), z(b)) + 0.6f - 0.05f;
            }
        }
        EXPECT_GT(on, 0) << what;
        EXPECT_GE(covered, on * 9 / 10) << what;
        return g;
    }
    std::vector<TVectorRecord> File(const std::function<void()>& write) {
        write();
        return ReadRecords("SHEET.TMP");
    }
    TProfileCurve dome_ = Dome();
};

TEST_F(PatternSheet, SpiralLatticeWallAndTheEightCoursesSwept) {
    host::Framebuffer sheet;
    sheet.Resize(4 * kTile + 5 * 8, 3 * kTile + 4 * 8, 0x404048);
    int at = 0;
    auto place = [&](const TGeneratorGrid& g, float zMax) {
        Shade(g, sheet, 8 + (at % 4) * (kTile + 8), 8 + (at / 4) * (kTile + 8), zMax);
        ++at;
    };

    TSpiralSettings spiral;
    spiral.CentreX = spiral.CentreY = kSide / 2;
    spiral.StartRadius = 17, spiral.Pitch = 2.5f, spiral.StartHeight = 0.2f, spiral.EndHeight = 3;
    std::vector<TVectorRecord> course;
    ASSERT_EQ(SpiralCourseOf(spiral, course), TSpiralError::None);
    place(Sweep(course, "spiral"), 3.6f);
    place(
        Sweep(File([&] { WriteLatticeLines("SHEET.TMP", Inner(), 0, 6, 0, 1, 1.5f); }), "lattice"),
        1.6f);
    place(Sweep(File([&] { WriteLatticeLines("SHEET.TMP", Inner(), 1, 6, 20, 1, 1.5f); }),
                "rounded lattice"),
          1.6f);
    place(Sweep(File([&] { WriteWallLines("SHEET.TMP", Inner(), 10, 5, 0); }), "wall"), 0.6f);
    for (int kind = 1; kind <= 8; ++kind) {
        TPatternCourseSettings s;
        s.Kind = kind, s.SpacingX = s.SpacingY = 6, s.RaisedHeight = 0.5f;
        if (kind == 3) s.Angle = float(M_PI / 6);
        if (kind == 6) s.Seed = 7, s.FactorP = s.FactorQ = 0.6f;
        if (kind == 1) s.FactorQ = 1.2f;
        ASSERT_EQ(BuildPatternCourse(course, Inner(), s), TPatternCourseError::None) << kind;
        place(Sweep(course, ("course " + std::to_string(kind)).c_str()), 1.2f);
    }
    if (!MatchReferencePicture(sheet, "tests/relief/data/PatternSheet.png"))
        GTEST_SKIP() << "wrote the reference";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
