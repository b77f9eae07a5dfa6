// The closing of open contours finds the nearest free end in a grid built once in flat arrays; it
// must join every piece exactly as the grid of one vector per cell did: the same end chosen with
// the same ties, the same records, the same order of the chains and the same gaps counted. That
// closing is kept here as the reference, and both run on random piece sets (ends on a coarse
// lattice so that ties and duplicates are common, gaps just inside and just outside the
// tolerance, reversed and duplicated pieces, single moves, exactly closed pieces) and on the
// letters of the shipped fonts cut into scrambled pieces. Any number of pieces is chained.
#include "kernel/paths/ContourClosing.h"
#include "kernel/paths/PathDirection.h"
#include "state/ErrorCodes.h"
#include "tests/toolpath/GlyphFixture.h"
#include "tests/vectordata/VecFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <unordered_map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecs = std::vector<TVectorRecord>;

// ---- The reference: the closing with one vector of end ids per hashed grid cell ---------------

namespace reference {

// First and Last are inclusive indexes into the input records. Pending means the piece may still
// be taken into a chain; it is cleared as soon as its records are written, so no piece is used
// twice.
struct TPiece {
    size_t First = 0, Last = 0;
    bool Pending = false;
};

// Maps a hashed cell to the ids of the ends lying in it. Near visits the 3 x 3 cells around a
// point; as a cell is at least as wide as the tolerance, an end within the tolerance is always
// among them. Ends farther away are visited too, so the caller must measure the distance itself.
class TEndGrid {
  public:
    // The lower bound keeps the division in Cell meaningful for a zero or tiny tolerance: 1e-7
    // still gets cells of 1e-6, which only means more candidates to measure.
    TEndGrid(double cell) : cell_(cell > 1e-6 ? cell : 1e-6) {}
    void Add(double x, double y, int64_t id) { cells_[Key(Cell(x), Cell(y))].push_back(id); }
    template <class Visit> void Near(double x, double y, Visit visit) const {
        const int64_t cx = Cell(x), cy = Cell(y);
        for (int64_t i = cx - 1; i <= cx + 1; ++i)
            for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                const auto it = cells_.find(Key(i, j));
                if (it == cells_.end()) continue;
                for (int64_t id : it->second) visit(id);
            }
    }

  private:
    int64_t Cell(double v) const {
        const double c = std::floor(v / cell_);
        // The clamp comes before the cast because converting a double outside the range of int64_t
        // is undefined. It also leaves room for the cx - 1 and cx + 1 in Near.
        return c > 1e15 ? int64_t(1e15) : c < -1e15 ? int64_t(-1e15) : static_cast<int64_t>(c);
    }
    // Two cells may share a key, and their ends then share one vector. That costs time but changes
    // no result: an id seen again has the same distance and the same number, so it cannot replace
    // the current best.
    static uint64_t Key(int64_t i, int64_t j) {
        return (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(j);
    }
    double cell_;
    std::unordered_map<uint64_t, std::vector<int64_t>> cells_;
};

double Distance(const TVectorRecord& a, double x, double y) {
    return std::hypot(static_cast<double>(a.X) - x, static_cast<double>(a.Y) - y);
}

// Makes a record draw when it is appended inside a chain. A piece begins with a move, which would
// split the chain in two if copied as it is; OpLine3D is kept.
TVectorRecord AsLine(TVectorRecord r) {
    if (r.Op != OpLine3D) r.Op = OpLine;
    return r;
}

// Copies the closed pieces first, then grows one chain from each piece still pending, in input
// order, always at the chain's last point. Returns how many chains stayed open; their records are
// in `out` as well.
int32_t CloseOpenContours(const TRecs& in, TRecs& out, bool exactJoins, double tolerance,
                          int32_t& error, TClosingGaps* gaps) {
    out.clear();
    error = 0;
    if (in.size() < 4) {
        error = Code(ErrorCode::ChainNoData);
        return 0;
    }
    std::vector<TPiece> pieces;
    for (size_t i = 0; i < in.size(); ++i) {
        // The test for an empty list gives records that come before any move a piece of their own.
        if (in[i].Op == OpMove || pieces.empty())
            pieces.push_back(TPiece{i, i, false});
        else
            pieces.back().Last = i;
    }
    // A single move has First == Last, is never pending and so does not reach the output.
    for (TPiece& p : pieces) p.Pending = p.Last > p.First;
    const auto& start = [&](const TPiece& p) -> const TVectorRecord& { return in[p.First]; };
    const auto& end = [&](const TPiece& p) -> const TVectorRecord& { return in[p.Last]; };
    for (TPiece& p : pieces) {
        // Exact float equality, without tolerance. A piece closed only nearly stays pending and is
        // handled by the chaining below, where it can still be joined to others.
        if (!p.Pending || start(p).X != end(p).X || start(p).Y != end(p).Y) continue;
        out.push_back(in[p.First]);
        // The first piece of the input may begin with a line, so the move is set here rather than
        // assumed.
        out.back().Op = OpMove;
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(p.First) + 1,
                   in.begin() + static_cast<std::ptrdiff_t>(p.Last) + 1);
        p.Pending = false;
    }
    TEndGrid grid(tolerance);
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (!pieces[k].Pending) continue;
        // The id holds both the piece and its side: piece 3 gives 6 for its start and 7 for its
        // end, so id / 2 finds the piece and id % 2 the side. Ties are later decided by this
        // number.
        grid.Add(start(pieces[k]).X, start(pieces[k]).Y, static_cast<int64_t>(2 * k));
        grid.Add(end(pieces[k]).X, end(pieces[k]).Y, static_cast<int64_t>(2 * k + 1));
    }
    int32_t open = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        TPiece& head = pieces[i];
        if (!head.Pending) continue;
        // Cleared before the search so that the head's own ends in the grid are skipped; its start
        // competes through the initial value of `best` instead.
        head.Pending = false;
        out.push_back(in[head.First]);
        out.back().Op = OpMove;
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(head.First) + 1,
                   in.begin() + static_cast<std::ptrdiff_t>(head.Last) + 1);
        double ex = end(head).X, ey = end(head).Y;
        for (;;) {
            // The gap back to the chain's own start is the value to beat. With bestId at -1 an end
            // at exactly the same distance does not win, so closing is preferred over taking in
            // another piece.
            double best = Distance(start(head), ex, ey);
            int64_t bestId = -1;
            if (best > 0) {
                grid.Near(ex, ey, [&](int64_t id) {
                    const TPiece& p = pieces[static_cast<size_t>(id / 2)];
                    if (!p.Pending) return;
                    const double d = Distance(id % 2 == 0 ? start(p) : end(p), ex, ey);
                    // Among ends equally near, the lowest id wins: 4 is chosen over 7 whichever is
                    // visited first. This makes the choice independent of the order of cells and
                    // of ids within a cell.
                    if (d < best || (d == best && bestId >= 0 && id < bestId)) {
                        best = d;
                        bestId = id;
                    }
                });
            }
            // A gap equal to the tolerance is still joined; only a wider one leaves the chain
            // open.
            if (best > tolerance) {
                ++open;
                break;
            }
            if (gaps) gaps->Add(best);
            if (bestId < 0) {
                // The added line ends on the very coordinates of the start, so the chain passes
                // ClosedExactly later. With a gap of 0 it is there already and a line would have
                // no length.
                if (best > 0) out.push_back(TVectorRecord{OpLine, start(head).X, start(head).Y, 0});
                break;
            }
            TPiece& p = pieces[static_cast<size_t>(bestId / 2)];
            p.Pending = false;
            // Decides whether the near end of the next piece gets its own line. A gap of 0.003
            // gets one with exactJoins and none without; then the chain runs straight to the
            // piece's second record.
            const bool bridge = exactJoins ? best >= 0.001 : best > 0.005;
            if (bestId % 2 == 0) {
                if (bridge) out.push_back(AsLine(in[p.First]));
                for (size_t k = p.First + 1; k <= p.Last; ++k) out.push_back(in[k]);
                ex = end(p).X, ey = end(p).Y;
            } else {
                if (exactJoins && best >= 0.001) out.push_back(AsLine(in[p.Last]));
                // Walks the piece backwards, beginning one before Last: with First 3 and Last 5 it
                // writes records 4 and 3. The decrement inside the test lets the loop stop
                // correctly even when First is 0.
                for (size_t k = p.Last; k-- > p.First;) out.push_back(AsLine(in[k]));
                // The chain now ends at the far side of the piece just taken, and the next search
                // starts there. Each round uses up a pending piece, so the loop must end.
                ex = start(p).X, ey = start(p).Y;
            }
        }
    }
    // Any pending piece puts at least two records into `out`, so this happens only when the input
    // held nothing but single moves.
    if (out.size() < 2) {
        out.clear();
        error = Code(ErrorCode::ChainNoData);
    }
    return open;
}

// Turns each path around in place while keeping the order of the paths. The step at i == size()
// handles the last path, which no further move ends; an empty list never enters the loop.
void ReverseAll(TRecs& records) {
    size_t first = 0;
    for (size_t i = 1; i <= records.size(); ++i) {
        if (i == records.size() || records[i].Op == OpMove) {
            ReversePathInMemory(records.data() + first, static_cast<int32_t>(i - first), -1);
            first = i;
        }
    }
}

// The minimum of two keeps a lone point, which equals itself, from counting as closed.
bool ClosedExactly(const TVectorRecord* p, size_t n) {
    return n >= 2 && p[0].X == p[n - 1].X && p[0].Y == p[n - 1].Y;
}

// Repeats the pass with four times the tolerance until nothing is open or the next step would
// exceed `maximum`. From 0.01 to 1.0 that is 0.01, 0.04, 0.16 and 0.64, as 2.56 is too wide. Small
// gaps are thus joined before wide ones can compete.
bool CloseContoursStepwise(TRecs& records, bool exactJoins, double start, double maximum) {
    TRecs current = records, result;
    double tolerance = start;
    for (;;) {
        int32_t error = 0;
        const int32_t open =
            reference::CloseOpenContours(current, result, exactJoins, tolerance, error, nullptr);
        // `records` is written only after the loop, so on an error the caller keeps its input
        // unchanged.
        if (error != 0) return false;
        if (open == 0 || tolerance * 4 > maximum) break;
        current.swap(result);
        // A pass extends a chain only at its last point. Turning the paths around lets the next
        // pass search from the other end.
        ReverseAll(current);
        tolerance *= 4;
    }
    TRecs open, closed;
    size_t first = 0;
    for (size_t i = 1; i <= result.size(); ++i) {
        if (i < result.size() && result[i].Op != OpMove) continue;
        auto& target = ClosedExactly(result.data() + first, i - first) ? closed : open;
        target.insert(target.end(), result.begin() + static_cast<std::ptrdiff_t>(first),
                      result.begin() + static_cast<std::ptrdiff_t>(i));
        first = i;
    }
    // Open paths go first and closed ones after them, each group in the order the last pass gave.
    records = std::move(open);
    records.insert(records.end(), closed.begin(), closed.end());
    return true;
}

} // namespace reference

// ---- Inputs ------------------------------------------------------------------------------------

// Random pieces whose ends lie on a lattice of half the tolerance, some nudged just inside or
// just outside the tolerance, so that equal distances, duplicate ends and borderline gaps occur.
TRecs RandomPieces(uint32_t seed, double tolerance) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    const int span = 4 + pick(40);
    // Part of the range is negative, so cells on both sides of zero are used. With span 8 and
    // tolerance 0.04 the values run from -0.04 to 0.10 in steps of 0.02.
    auto lattice = [&] { return static_cast<float>((pick(span) - span / 4) * tolerance * 0.5); };
    auto nudge = [&](float v) {
        // Half of the draws leave the value alone. The others shift it to just under, just over or
        // right at the tolerance, or by one float step, the smallest gap that is not zero.
        switch (pick(8)) {
        case 0:
            return static_cast<float>(v + tolerance * 0.999);
        case 1:
            return static_cast<float>(v - tolerance * 1.001);
        case 2:
            return static_cast<float>(v + tolerance);
        case 3:
            return std::nextafter(v, 1e9f);
        default:
            return v;
        }
    };
    TRecs v;
    if (pick(6) == 0) v.push_back(R(OpLine, lattice(), lattice())); // records before any move
    const int count = 1 + pick(60);
    for (int k = 0; k < count; ++k) {
        const size_t begin = v.size();
        const int kind = pick(10);
        if (kind == 0 && begin > 0) {
            // A copy of an earlier piece, sometimes turned around.
            size_t s = static_cast<size_t>(pick(static_cast<int>(begin)));
            while (s > 0 && v[s].Op != OpMove) --s;
            size_t e = s + 1;
            while (e < begin && v[e].Op != OpMove) ++e;
            TRecs piece(v.begin() + static_cast<std::ptrdiff_t>(s),
                        v.begin() + static_cast<std::ptrdiff_t>(e));
            // The copied piece may be the one from before any move, which begins with a line.
            piece.front().Op = OpMove;
            if (pick(2) == 0)
                ReversePathInMemory(piece.data(), static_cast<int32_t>(piece.size()), -1);
            v.insert(v.end(), piece.begin(), piece.end());
            continue;
        }
        v.push_back(R(OpMove, nudge(lattice()), nudge(lattice())));
        if (kind == 1) continue; // a single move
        const int lines = 1 + pick(4);
        for (int l = 0; l < lines; ++l)
            v.push_back(R(pick(7) == 0 ? OpLine3D : OpLine, lattice(), lattice(),
                          static_cast<float>(pick(3))));
        if (kind == 2)
            v.push_back(R(OpLine, v[begin].X, v[begin].Y)); // closed exactly
        else if (pick(4) == 0)
            v.back().X = nudge(v.back().X), v.back().Y = nudge(v.back().Y);
    }
    return v;
}

// The strokes of a text cut into pieces of a few records each (the cut point in both), some
// turned around, their ends moved by up to `jitter`, and the pieces shuffled.
TRecs CutAndScramble(const TRecs& strokes, uint32_t seed, float jitter) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    std::uniform_real_distribution<float> shift(-jitter, jitter);
    std::vector<TRecs> pieces;
    for (size_t i = 0; i < strokes.size();) {
        size_t e = i + 1;
        while (e < strokes.size() && strokes[e].Op != OpMove) ++e;
        for (size_t s = i; s + 1 < e;) {
            // A piece has two to five records, and the next one starts at `stop`, so both hold the
            // cut point. A path of six records with a first draw of 3 gives records 0 to 4 and
            // then 4 to 5.
            const size_t stop = std::min(e - 1, s + 1 + static_cast<size_t>(pick(4)));
            TRecs piece(strokes.begin() + static_cast<std::ptrdiff_t>(s),
                        strokes.begin() + static_cast<std::ptrdiff_t>(stop) + 1);
            piece.front().Op = OpMove;
            // Only this copy of the cut point moves, while the neighbour keeps the original, which
            // opens a gap of the size of the shift.
            if (pick(3) == 0) piece.back().X += shift(rng), piece.back().Y += shift(rng);
            if (pick(2) == 0)
                ReversePathInMemory(piece.data(), static_cast<int32_t>(piece.size()), -1);
            pieces.push_back(std::move(piece));
            s = stop;
        }
        i = e;
    }
    std::shuffle(pieces.begin(), pieces.end(), rng);
    TRecs v;
    for (const TRecs& p : pieces) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// ---- Checks ------------------------------------------------------------------------------------

::testing::AssertionResult SameRecords(const TRecs& a, const TRecs& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " records against " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameRecord(a[i], b[i]))
            return ::testing::AssertionFailure() << "record " << i << " differs";
    return ::testing::AssertionSuccess();
}

// One pass compared: records, open count, error and the gaps counted.
void CheckPass(const TRecs& in, bool exact, double tolerance, const std::string& what) {
    TRecs out, expected;
    // Starting at -1 shows up a closing that fails to set its error code, since the reference
    // always writes one.
    int32_t error = -1, expectedError = -1;
    TClosingGaps gaps, expectedGaps;
    const int32_t open = CloseOpenContours(in, out, exact, tolerance, error, &gaps);
    const int32_t expectedOpen =
        reference::CloseOpenContours(in, expected, exact, tolerance, expectedError, &expectedGaps);
    EXPECT_EQ(open, expectedOpen) << what;
    EXPECT_EQ(error, expectedError) << what;
    EXPECT_TRUE(SameRecords(out, expected)) << what;
    EXPECT_EQ(gaps.Count, expectedGaps.Count) << what;
    EXPECT_EQ(gaps.Widest, expectedGaps.Widest) << what;
}

void CheckStepwise(const TRecs& in, bool exact, double start, double maximum,
                   const std::string& what) {
    // Each closing changes its list in place and so needs its own copy. The lists are compared
    // after a failure too, where the reference leaves them untouched.
    TRecs records = in, expected = in;
    const bool ok = CloseContoursStepwise(records, exact, start, maximum);
    EXPECT_EQ(ok, reference::CloseContoursStepwise(expected, exact, start, maximum)) << what;
    EXPECT_TRUE(SameRecords(records, expected)) << what;
}

class ClosingEquality : public VecTest {};

TEST_F(ClosingEquality, RandomPieceSetsAreJoinedAsByTheGridOfOneVectorPerCell) {
    int joined = 0;
    for (uint32_t seed = 1; seed <= 600; ++seed) {
        // 1e-7 lies below the smallest grid cell. Its pieces are built on the lattice for 0.01,
        // which leaves mainly coinciding ends and those one float step apart to be joined.
        const double tolerance = std::array<double, 5>{0.01, 0.04, 0.16, 1.0, 1e-7}[seed % 5];
        const TRecs in = RandomPieces(seed, tolerance > 1e-6 ? tolerance : 0.01);
        for (const bool exact : {false, true}) {
            const std::string what = "seed " + std::to_string(seed) + (exact ? " exact" : "");
            CheckPass(in, exact, tolerance, what);
            // The factor 70 allows four passes, at 1, 4, 16 and 64 times the tolerance.
            CheckStepwise(in, exact, tolerance, tolerance * 70, what);
        }
        TRecs out;
        int32_t error = 0;
        CloseOpenContours(in, out, false, tolerance, error);
        const auto moves = [](const TRecs& r) {
            return std::count_if(r.begin(), r.end(), [](auto& x) { return x.Op == OpMove; });
        };
        joined += !out.empty() && moves(out) < moves(in) ? 1 : 0;
        // Stops at the first failing seed, which `what` names in the message, instead of flooding
        // the log with the rest.
        if (HasFailure()) break;
    }
    EXPECT_GT(joined, 100); // the sets do chain pieces
}

TEST_F(ClosingEquality, LettersCutIntoScrambledPiecesAreJoinedAsByTheGridOfOneVectorPerCell) {
    const std::string text =
        "Vumo 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz";
    uint32_t seed = 1;
    for (const char* font : {"DUPLEX.HZE", "TRIPLEX.HZE", "GOTHIC.HZE", "SCRIPT.HZE"}) {
        const TRecs strokes = TextStrokes(font, text, 2);
        // With few or no strokes the comparisons below would pass without testing anything.
        ASSERT_GT(strokes.size(), 1000u) << font;
        // At 0.003 per axis a shifted cut opens at most about 0.0042, under the 0.005 above which
        // lines are added without exactJoins but often over the 0.001 used with it. The larger
        // shifts can exceed 0.01 and need the later passes.
        for (const float jitter : {0.0f, 0.003f, 0.05f, 0.5f}) {
            const TRecs in = CutAndScramble(strokes, seed++, jitter);
            const std::string what = std::string(font) + " jitter " + std::to_string(jitter);
            CheckPass(in, true, 0.01, what);
            // As the union closes its pieces, and as an import does.
            CheckStepwise(in, false, 0.01, 40.0, what);
            CheckStepwise(in, true, 0.01, 1.0, what);
        }
    }
}

// More pieces than a table of 65,535 paths held: all of them chain into closed contours.
TEST_F(ClosingEquality, MoreThan65535PiecesAreChained) {
    TRecs in;
    const int squares = 20000; // four pieces each, every other one turned around
    for (int k = 0; k < squares; ++k) {
        // Squares 2 wide stand 3 apart, so the gap of 1 between neighbours is far beyond the
        // tolerance of 0.01 and no chain can cross over.
        const float x = static_cast<float>(k % 200) * 3, y = static_cast<float>(k / 200) * 3;
        // The fifth corner repeats the first, so side 3 can read s + 1 without wrapping around.
        const float c[5][2] = {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}, {x, y}};
        for (int s = 0; s < 4; ++s) {
            // Sides 1 and 3 are stored backwards, so a chain begun at side 0 meets them at their
            // ends and side 2 at its start; both branches of the joining are used.
            const bool back = s % 2 == 1;
            const auto& a = c[back ? s + 1 : s];
            const auto& b = c[back ? s : s + 1];
            in.push_back(R(OpMove, a[0], a[1]));
            in.push_back(R(OpLine, b[0], b[1]));
        }
    }
    TRecs out;
    int32_t error = -1;
    EXPECT_EQ(CloseOpenContours(in, out, false, 0.01, error), 0);
    ASSERT_EQ(error, 0);
    // Every square is one closed path of its five corners, around its own 2 x 2 area.
    int paths = 0;
    for (size_t i = 0; i < out.size();) {
        size_t e = i + 1;
        while (e < out.size() && out[e].Op != OpMove) ++e;
        ++paths;
        // The head gives two records and each of the other three sides one. All gaps are 0, so
        // neither bridging nor closing lines are added.
        EXPECT_EQ(e - i, 5u);
        const TVectorRecord first = out[i], last = out[e - 1];
        EXPECT_TRUE(first.X == last.X && first.Y == last.Y) << "path " << paths;
        double area = 0;
        for (size_t k = i + 1; k < e; ++k)
            area += double(out[k - 1].X) * out[k].Y - double(out[k].X) * out[k - 1].Y;
        // The sum is twice the signed area, 8 or -8 for a 2 x 2 square depending on its direction.
        // Corners joined crosswise would give another value even with five records and equal ends.
        EXPECT_NEAR(std::fabs(area) / 2, 4.0, 1e-6);
        if (HasFailure()) break;
        i = e;
    }
    EXPECT_EQ(paths, squares);
    CheckStepwise(in, false, 0.01, 40.0, "squares");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
