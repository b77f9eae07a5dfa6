// The offset engine's store files against reference digests written by the engine before its grid
// and tracing were reworked for speed: letters spread wide (where the old grid was at its size
// limit), random stars, a field of small squares whose offsets meet, and a fine circle, each at
// a few distances and both sides. The prepared contours, the boundary points, the index and the
// offset pieces of stage 2 must stay byte for byte what they were.
// tests/toolpath/make_offset_reference.sh says how the reference file was made.
#include "tests/support/Paths.h"
#include "tests/support/TestProgress.h"
#include "tests/toolpath/GlyphFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathDirection.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The size and an FNV-1a digest of a file's bytes.
std::string Digest(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    std::ostringstream s;
    s << bytes.size() << ':' << std::hex << h;
    return s.str();
}

// A small deterministic generator, the same on every library.
struct TLcg {
    uint64_t state;
    double Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

class OffsetStoreReference : public VecTest {
  protected:
    // One line per run: the case, the stage-1 code and the digests of the four files.
    std::string Run(const std::string& name, uint8_t side, double dt) {
        PendingErrorCode = Code(ErrorCode::None);
        const float dw = OffsetWorkDistanceNoBox(static_cast<float>(dt));
        OffsetContours("CONT.TMP", side, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
        std::ostringstream line;
        line << name << "/side" << int(side) << "/" << dt << ' ' << PendingErrorCode;
        if (PendingErrorCode == 0) {
            WriteOffsetPaths("", "PIECES.TMP", side, dw, static_cast<float>(dt), 0, 1, -1, 1);
            line << ' ' << Digest(ReadFile(kVekAR7)) << ' ' << Digest(ReadFile(kVekAR6)) << ' '
                 << Digest(ReadFile(kVekAR5)) << ' ' << Digest(ReadFile("PIECES.TMP"));
        }
        PendingErrorCode = Code(ErrorCode::None);
        return line.str();
    }
};

TEST_F(OffsetStoreReference, StoreFilesAreThoseOfTheEngineBefore) {
    std::vector<std::string> lines;
    auto runs = [&](const std::string& name, const std::vector<Polyline>& contours,
                    std::initializer_list<std::pair<uint8_t, double>> cases) {
        WriteRecords("CONT.TMP", RecordsOf(contours));
        for (auto [side, dt] : cases) lines.push_back(Run(name, side, dt));
    };

    // Letters and digits of the duplex font in one line 1.4 m long, oriented.
    std::vector<Polyline> letters;
    double x = 0;
    for (const char* set :
         {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789"})
        for (const char* c = set; *c; ++c, x += 22)
            for (const Polyline& p : GlyphLoops("DUPLEX.HZE", *c, x)) letters.push_back(p);
    FreeFontBuffers();
    WriteRecords("RAW.TMP", RecordsOf(letters));
    CreateEmptyFile("LETTERS.TMP");
    OrientPathsAppend("RAW.TMP", "LETTERS.TMP", 0, false, true, NoProgress());
    runs("letters", PathsOf(ReadRecords("LETTERS.TMP")), {{0, 0.1}, {1, 0.1}, {1, 1.5}, {0, 0.6}});

    // Thirty random stars of 3 to 60 corners in three rows.
    TLcg rng{11};
    std::vector<Polyline> stars;
    for (int s = 0; s < 30; ++s) {
        const int n = 3 + static_cast<int>(rng.Next() * 57);
        std::vector<Pt> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * kPi * i / n, r = 4 + rng.Next() * 9;
            pts.push_back({(s % 10) * 30 + r * std::cos(a), (s / 10) * 30 + r * std::sin(a)});
        }
        stars.push_back(Closed(pts));
    }
    runs("stars", stars, {{0, 0.3}, {1, 0.3}, {0, 2.5}, {1, 2.5}});

    // 1,600 squares of 1 mm, 2 mm apart: offsets at 0.6 meet their neighbours'.
    std::vector<Polyline> squares;
    for (int i = 0; i < 1600; ++i)
        squares.push_back(
            Rectangle((i % 40) * 2.0, (i / 40) * 2.0, (i % 40) * 2.0 + 1, (i / 40) * 2.0 + 1));
    runs("squares", squares, {{1, 0.2}, {1, 0.6}, {0, 0.3}});

    // A circle of 20,000 points, 50 mm in radius, with a ring of 12 holes.
    std::vector<Polyline> disc;
    std::vector<Pt> rim;
    for (int i = 0; i < 20000; ++i)
        rim.push_back({50 * std::cos(2 * kPi * i / 20000), 50 * std::sin(2 * kPi * i / 20000)});
    disc.push_back(Closed(rim));
    for (int h = 0; h < 12; ++h) {
        std::vector<Pt> hole;
        const double cx = 30 * std::cos(2 * kPi * h / 12), cy = 30 * std::sin(2 * kPi * h / 12);
        for (int i = 0; i < 40; ++i)
            hole.push_back(
                {cx + 5 * std::cos(-2 * kPi * i / 40), cy + 5 * std::sin(-2 * kPi * i / 40)});
        disc.push_back(Closed(hole));
    }
    runs("disc", disc, {{0, 1.0}, {1, 1.0}, {0, 3.0}});

    if (const char* out = std::getenv("VUMO_OFFSET_REFERENCE_WRITE")) {
        std::ofstream f(out);
        for (const std::string& l : lines) f << l << '\n';
        GTEST_SKIP() << "reference written to " << out;
    }
    const std::string reference =
        std::string(SourceDir()) + "/tests/toolpath/data/offset_store_reference.txt";
    std::ifstream f(reference);
    ASSERT_TRUE(f) << reference;
    std::vector<std::string> expected;
    for (std::string l; std::getline(f, l);)
        if (!l.empty()) expected.push_back(l);
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
