// The hatch engine takes the records of each band of a large file from an index over the edges'
// heights, where it read the whole file again for every band. Each band must hold exactly the
// records, in the same order and with the same added moves, that the plain read gave. The plain
// read is kept here as the reference, and both run on random files (heights on a coarse grid so
// that points lie on the band bounds, tall edges, moves, other records, values that are not
// numbers) and on the letters of the shipped fonts, nested and tiled, at several angles.
#include "tests/toolpath/GlyphFixture.h"
#include "tests/vectordata/VecFixture.h"

#include "kernel/hatch/HatchEngine.h"
#include "kernel/hatch/HatchEngine_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using hatch::TBandPoint;
using hatch::TFrame;

// ---- The reference: the band read from the whole file ----------------------------------------

namespace reference {

// The records of the file are passed in as read, in its order (the engine read them block by
// block for every band).
void LoadBand(const std::vector<TH2RRecord>& file, const TFrame& frame, double top, double bottom,
              double margin, std::vector<TBandPoint>& out, bool& complete) {
    out.clear();
    complete = true;
    const double lo = bottom - margin, hi = top + margin;
    TBandPoint prev{};
    bool havePrev = false, prevKept = false, prevInside = false;
    for (const TH2RRecord& rec : file) {
        TBandPoint p{rec.Op, 0, 0};
        frame.In(rec.X, rec.Y, p.X, p.Y);
        const bool inside = p.Y >= lo && p.Y <= hi;
        const bool crossesTop = havePrev && (prev.Y - hi) * (p.Y - hi) < 0;
        const bool keep = inside || (havePrev && prevInside) || crossesTop;
        if (keep) {
            if (havePrev && !prevKept && hatch::IsPointOp(p.Op))
                out.push_back({OpMove, prev.X, prev.Y});
            out.push_back(p);
            if (static_cast<int32_t>(out.size()) >= kHatchBandRecords) {
                complete = false;
                return;
            }
        }
        prev = p;
        havePrev = true;
        prevKept = keep;
        prevInside = inside;
    }
}

} // namespace reference

using TRecs = std::vector<TH2RRecord>;

// A random file: paths of short steps on a grid of 0.25 (so that band bounds meet points), some
// tall edges across many bands, moves, tool records between paths, and now and then a value that
// is not a number or is infinite.
TRecs RandomFile(uint32_t seed, int records) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    TRecs v;
    float x = 0, y = 0;
    while (static_cast<int>(v.size()) < records) {
        const int kind = pick(100);
        if (kind < 6) {
            x = static_cast<float>(pick(400)) * 0.25f, y = static_cast<float>(pick(400)) * 0.25f;
            v.push_back({OpMove, x, y});
        } else if (kind < 8) {
            v.push_back({static_cast<uint8_t>(pick(2) ? 7 : 15), x, y});
        } else if (kind < 10) {
            y = static_cast<float>(pick(400)) * 0.25f; // a tall edge
            v.push_back({OpLine, x, y});
        } else if (kind == 10 && seed % 4 == 0) {
            const float odd = pick(2) ? std::numeric_limits<float>::quiet_NaN()
                                      : std::numeric_limits<float>::infinity();
            v.push_back({OpLine, x, pick(3) ? odd : -odd});
        } else {
            x += static_cast<float>(pick(9) - 4) * 0.25f;
            y += static_cast<float>(pick(9) - 4) * 0.25f;
            v.push_back({static_cast<uint8_t>(pick(8) ? OpLine : OpLine3D), x, y});
        }
    }
    return v;
}

// The letters of shipped fonts, tiled in rows with a smaller copy nested in each letter's rows.
TRecs LetterFile(const char* font, int copies) {
    const std::vector<TVectorRecord> text = TextStrokes(font, "Vumo &%$@ 0189 ABQRgjqy", 2);
    TRecs v;
    for (int k = 0; k < copies; ++k)
        for (const TVectorRecord& r : text) {
            v.push_back({r.Op, r.X, r.Y + 25.0f * static_cast<float>(k)});
            v.push_back(
                {r.Op, r.X * 0.5f + 3.0f, r.Y * 0.5f + 25.0f * static_cast<float>(k) + 4.0f});
        }
    return v;
}

class HatchBandEquality : public VecTest {
  protected:
    // Compares the bands of the file: those a run takes from the top down (heights from the
    // record count and a halving divisor, as the engine takes them) and bands at random bounds,
    // among them bounds on the points themselves.
    // Returns how many of the bands were too full.
    int Check(const TRecs& recs, double angle, double spacing, uint32_t seed,
              const std::string& what, int randomBands = 30) {
        TFrame frame;
        frame.Set(angle);
        hatch::TBandSource source;
        source.Load(recs, frame);
        std::vector<double> ys;
        for (const TH2RRecord& r : recs) {
            double u, w;
            frame.In(r.X, r.Y, u, w);
            if (std::isfinite(w)) ys.push_back(w);
        }
        if (ys.empty()) return 0;
        const double ymin = *std::min_element(ys.begin(), ys.end());
        const double ymax = *std::max_element(ys.begin(), ys.end());
        const double margin = spacing / 2 + spacing / 20;
        std::vector<std::pair<double, double>> bands;
        for (int32_t divisor : {kHatchBandDivisor, kHatchBandDivisor / 8})
            for (double top = ymax; top > ymin;) {
                const double height = (ymax - ymin) / (static_cast<double>(recs.size()) / divisor);
                const double bottom = std::max(top - height, ymin);
                bands.push_back({top, bottom});
                if (!(bottom < top)) break;
                top = bottom;
            }
        std::mt19937 rng(seed);
        for (int k = 0; k < randomBands; ++k) {
            double a = ys[rng() % ys.size()], b = ys[rng() % ys.size()];
            if (k % 3 == 0) b = a - static_cast<double>(rng() % 1000) / 100.0;
            bands.push_back({std::max(a, b), std::min(a, b)});
        }
        std::vector<TBandPoint> expected, got;
        int held = 0, full = 0;
        for (const auto& [top, bottom] : bands)
            for (const double m : {margin, 0.0}) {
                bool expectedComplete = true, gotComplete = true;
                reference::LoadBand(recs, frame, top, bottom, m, expected, expectedComplete);
                source.Band(top, bottom, m, got, gotComplete);
                const std::string band =
                    what + " band " + std::to_string(top) + ".." + std::to_string(bottom);
                EXPECT_EQ(gotComplete, expectedComplete) << band;
                EXPECT_EQ(got.size(), expected.size()) << band;
                if (got.size() != expected.size()) return full;
                for (size_t i = 0; i < got.size(); ++i) {
                    const bool same = got[i].Op == expected[i].Op &&
                                      std::memcmp(&got[i].X, &expected[i].X, sizeof(double)) == 0 &&
                                      std::memcmp(&got[i].Y, &expected[i].Y, sizeof(double)) == 0;
                    if (!same) {
                        ADD_FAILURE() << band << " record " << i;
                        return full;
                    }
                }
                held += got.empty() ? 0 : 1;
                full += gotComplete ? 0 : 1;
            }
        EXPECT_GT(held, 10) << what; // the bands do hold records
        return full;
    }
};

TEST_F(HatchBandEquality, RandomFilesGiveTheBandsOfTheWholeRead) {
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        const TRecs recs = RandomFile(seed, 200 + static_cast<int>(seed) * 600);
        const double angle = seed % 3 == 0 ? 0.0 : 0.3 * static_cast<double>(seed % 7);
        Check(recs, angle, seed % 2 ? 1.0 : 0.25, seed, "seed " + std::to_string(seed));
        if (HasFailure()) break;
    }
}

TEST_F(HatchBandEquality, BandsTooFullAreCutWhereTheWholeReadCutThem) {
    // 70,000 records within a height of 100: the wider bands hold more than a band may.
    EXPECT_GT(Check(RandomFile(99, 70000), 0.0, 0.1, 99, "dense", 12), 3);
}

TEST_F(HatchBandEquality, LettersOfTheShippedFontsGiveTheBandsOfTheWholeRead) {
    for (const char* font : {"DUPLEX.HZE", "TRIPLEX.HZE", "GOTHIC.HZE", "SCRIPT.HZE"})
        for (const double angle : {0.0, 1.5707963267948966, 0.7})
            Check(LetterFile(font, 3), angle, 0.5, 7, std::string(font));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
