/*
 * Links the loose pieces of a drawing into chains and closed contours where their ends lie within
 * a tolerance. The basic pass takes a free piece, keeps appending the nearest free one at the
 * chain's end, and stops when the chain meets its own start or nothing is near enough. The
 * stepwise versions repeat it with four times the tolerance, turning all paths round in between so
 * that the other ends can grow. The file versions pass results on through work files and report
 * failure in PendingErrorCode, so it has to be tested before the next step relies on a result.
 */
#include "kernel/paths/ContourClosing.h"

#include "kernel/paths/PathDirection.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/LanguageWords.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace vumo {

namespace {

// A run of records that is used at most once. Pending means that it has more than one record and
// has not yet been written or taken into a chain; a lone move therefore drops out of the result.
struct TPiece {
    size_t First = 0, Last = 0; // record indexes, inclusive
    bool Pending = false;
};

// The ends of pending pieces by grid cell, so that the nearest free end is found among the few
// that can lie within the tolerance. Built once for a pass in three flat arrays filled by
// counting: the ends grouped by a hash of their cell, each group in ascending id order, with the
// cell key of each end to tell cells apart within a group.
class TEndGrid {
  public:
    // The end ids: 2 k the start, 2 k + 1 the end of piece k; point(id) gives its point, and only
    // the ends with use(id) are entered. Fewer than 2^32 ends.
    template <class Point, class Use>
    TEndGrid(double cell, size_t endCount, Point point, Use use)
        : cell_(cell > 1e-6 ? cell : 1e-6) {
        size_t used = 0;
        for (size_t id = 0; id < endCount; ++id) used += use(id) ? 1 : 0;
        // The bucket count is a power of two, so that a mask can stand in for the remainder: 40
        // used ends give 64 buckets and mask 63.
        size_t buckets = 16;
        while (buckets < used) buckets *= 2;
        mask_ = buckets - 1;
        const auto keyOf = [&](size_t id) {
            const auto [x, y] = point(id);
            return Key(Cell(x), Cell(y));
        };
        // Each count goes one slot too far on purpose. After the running sum, group b occupies
        // first_[b] up to, but not including, first_[b + 1]: groups of 2, 0 and 3 ends give 0, 2,
        // 2, 5.
        first_.assign(buckets + 1, 0);
        for (size_t id = 0; id < endCount; ++id)
            if (use(id)) ++first_[Bucket(keyOf(id)) + 1];
        for (size_t b = 0; b < buckets; ++b) first_[b + 1] += first_[b];
        ids_.resize(used);
        keys_.resize(used);
        // The write positions are a copy, because first_ must keep the group bounds for Near.
        std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
        for (size_t id = 0; id < endCount; ++id) {
            if (!use(id)) continue;
            const uint64_t key = keyOf(id);
            const uint32_t at = next[Bucket(key)]++;
            ids_[at] = static_cast<uint32_t>(id);
            keys_[at] = key;
        }
    }
    // Visits the ends in the nine cells around the point. A cell is at least as wide as the
    // tolerance, so an end within it is at most one cell away: with 0.5, the point x = 1.2 is in
    // cell 2, and ends at 0.7 and 1.7 are in cells 1 and 3. Ends farther off than the tolerance
    // turn up as well, and the grid is not updated when a piece is used, so the visitor must check
    // both distance and Pending.
    template <class Visit> void Near(double x, double y, Visit visit) const {
        const int64_t cx = Cell(x), cy = Cell(y);
        for (int64_t i = cx - 1; i <= cx + 1; ++i)
            for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                const uint64_t key = Key(i, j);
                const size_t b = Bucket(key);
                // Different cells can fall into one bucket; without the key test an end could be
                // visited again for a neighbouring cell or from far away.
                for (uint32_t e = first_[b], last = first_[b + 1]; e < last; ++e)
                    if (keys_[e] == key) visit(static_cast<int64_t>(ids_[e]));
            }
    }

  private:
    int64_t Cell(double v) const {
        const double c = std::floor(v / cell_);
        // Converting a double that does not fit into int64_t is undefined, so huge quotients are
        // held at a bound that does fit and leaves room for the plus and minus one in Near.
        return c > 1e15 ? int64_t(1e15) : c < -1e15 ? int64_t(-1e15) : static_cast<int64_t>(c);
    }
    // Two cell numbers folded into 64 bits cannot be unique for all cells. A clash merely brings
    // an extra candidate, which the distance test in CloseOpenContours sorts out.
    static uint64_t Key(int64_t i, int64_t j) {
        return (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(j);
    }
    // The mask keeps only the low bits, so the high ones are mixed down first; otherwise cells
    // that differ mainly up there would crowd into the same buckets.
    size_t Bucket(uint64_t key) const {
        key ^= key >> 31;
        key *= 0xBF58476D1CE4E5B9ull;
        key ^= key >> 29;
        return static_cast<size_t>(key) & mask_;
    }
    double cell_;
    size_t mask_ = 0;
    std::vector<uint32_t> first_, ids_;
    std::vector<uint64_t> keys_;
};

// Measured in the plane: heights take no part, so ends lying one above the other count as
// touching.
double Distance(const TVectorRecord& a, double x, double y) {
    return std::hypot(static_cast<double>(a.X) - x, static_cast<double>(a.Y) - y);
}

// For records that end up inside a chain, where a move would break it in two. A 3D line keeps its
// op and with it its height.
TVectorRecord AsLine(TVectorRecord r) {
    if (r.Op != OpLine3D) r.Op = OpLine;
    return r;
}

} // namespace

// One pass at a fixed tolerance; returns the number of chains left open. The result is 0 on an
// error as well, so error must be looked at first. The two vectors must be different objects,
// because out is emptied before in is read. gaps may be null.
int32_t CloseOpenContours(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out,
                          bool exactJoins, double tolerance, int32_t& error, TClosingGaps* gaps) {
    out.clear();
    error = 0;
    if (in.size() < 4) {
        error = Code(ErrorCode::ChainNoData);
        return 0;
    }
    // The pieces: a move and the records up to the next move.
    std::vector<TPiece> pieces;
    for (size_t i = 0; i < in.size(); ++i) {
        // Records ahead of the first move form a piece of their own, whose first record is later
        // written as a move.
        if (in[i].Op == OpMove || pieces.empty())
            pieces.push_back(TPiece{i, i, false});
        else
            pieces.back().Last = i;
    }
    // The ends are numbered in 32 bits: far beyond any file, whose records are counted in 31.
    if (pieces.size() > static_cast<size_t>(kClosingMaxPaths)) {
        error = Code(ErrorCode::ChainTooManyPieces);
        return 0;
    }
    for (TPiece& p : pieces) p.Pending = p.Last > p.First;
    const auto& start = [&](const TPiece& p) -> const TVectorRecord& { return in[p.First]; };
    const auto& end = [&](const TPiece& p) -> const TVectorRecord& { return in[p.Last]; };
    out.reserve(in.size() + pieces.size());
    // Pieces that are closed exactly come first, as they are.
    for (TPiece& p : pieces) {
        // Such contours are taken out before the grid is built, so no loose end can be joined to
        // them, and they add nothing to gaps.
        if (!p.Pending || start(p).X != end(p).X || start(p).Y != end(p).Y) continue;
        out.push_back(in[p.First]);
        out.back().Op = OpMove;
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(p.First) + 1,
                   in.begin() + static_cast<std::ptrdiff_t>(p.Last) + 1);
        p.Pending = false;
    }
    const TEndGrid grid(
        tolerance, 2 * pieces.size(),
        [&](size_t id) {
            const TVectorRecord& r = id % 2 == 0 ? start(pieces[id / 2]) : end(pieces[id / 2]);
            return std::pair<double, double>(static_cast<double>(r.X), static_cast<double>(r.Y));
        },
        [&](size_t id) { return pieces[id / 2].Pending; });
    int32_t open = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        TPiece& head = pieces[i];
        if (!head.Pending) continue;
        // Must happen before the search: the chain's own end is in the grid at distance 0 and
        // would otherwise be picked as its nearest neighbour.
        head.Pending = false;
        out.push_back(in[head.First]);
        out.back().Op = OpMove;
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(head.First) + 1,
                   in.begin() + static_cast<std::ptrdiff_t>(head.Last) + 1);
        double ex = end(head).X, ey = end(head).Y;
        for (;;) {
            // The chain's own start first, then the ends of the pending pieces in file order; a
            // later candidate wins only when it is strictly nearer.
            double best = Distance(start(head), ex, ey);
            int64_t bestId = -1;
            if (best > 0) {
                grid.Near(ex, ey, [&](int64_t id) {
                    const TPiece& p = pieces[static_cast<size_t>(id / 2)];
                    if (!p.Pending) return;
                    const double d = Distance(id % 2 == 0 ? start(p) : end(p), ex, ey);
                    // The grid hands out ends by cell, not in file order, so equal distances are
                    // settled by the lower id. A piece that is only as near as the chain's own
                    // start loses to it, because bestId is still -1: the chain closes rather than
                    // growing on.
                    if (d < best || (d == best && bestId >= 0 && id < bestId)) {
                        best = d;
                        bestId = id;
                    }
                });
            }
            // Nearest is not yet near enough: with a tolerance of 0.5 the neighbouring cells can
            // offer an end 0.7 away, and the chain's own start is measured at any distance.
            if (best > tolerance) {
                ++open;
                break;
            }
            if (gaps) gaps->Add(best);
            if (bestId < 0) {
                // Back at the start: closed.
                if (best > 0) out.push_back(TVectorRecord{OpLine, start(head).X, start(head).Y, 0});
                break;
            }
            TPiece& p = pieces[static_cast<size_t>(bestId / 2)];
            p.Pending = false;
            // Decides whether a line to the piece's first point is added when it is taken
            // forwards. For a gap of 0.003 exact joins add one; otherwise the chain goes straight
            // on to the piece's second point.
            const bool bridge = exactJoins ? best >= 0.001 : best > 0.005;
            if (bestId % 2 == 0) {
                // Taken forwards from its start.
                if (bridge) out.push_back(AsLine(in[p.First]));
                for (size_t k = p.First + 1; k <= p.Last; ++k) out.push_back(in[k]);
                ex = end(p).X, ey = end(p).Y;
            } else {
                // Taken backwards from its end.
                if (exactJoins && best >= 0.001) out.push_back(AsLine(in[p.Last]));
                // Runs from the record before p.Last down to p.First: for records 4 to 7 it writes
                // 6, 5, 4. The move at p.First becomes a line on the way.
                for (size_t k = p.Last; k-- > p.First;) out.push_back(AsLine(in[k]));
                ex = start(p).X, ey = start(p).Y;
            }
        }
    }
    // Reached with nothing written when no piece had more than a single record.
    if (out.size() < 2) {
        out.clear();
        error = Code(ErrorCode::ChainNoData);
    }
    return open;
}

namespace {

// Turns every path of the records around.
void ReverseAll(std::vector<TVectorRecord>& records) {
    size_t first = 0;
    for (size_t i = 1; i <= records.size(); ++i) {
        // The position behind the last record counts as a further move, so that the last path is
        // turned as well.
        if (i == records.size() || records[i].Op == OpMove) {
            ReversePathInMemory(records.data() + first, static_cast<int32_t>(i - first), -1);
            first = i;
        }
    }
}

// Exact comparison is enough because joined contours end on a copy of their start point. A lone
// move is not closed, and heights are ignored.
bool ClosedExactly(const TVectorRecord* p, size_t n) {
    return n >= 2 && p[0].X == p[n - 1].X && p[0].Y == p[n - 1].Y;
}

} // namespace

bool CloseContoursStepwise(std::vector<TVectorRecord>& records, bool exactJoins, double start,
                           double maximum) {
    // The first pass reads the records themselves, later ones the previous result turned around.
    std::vector<TVectorRecord> current, result;
    double tolerance = start;
    for (bool first = true;; first = false) {
        int32_t error = 0;
        const int32_t open =
            CloseOpenContours(first ? records : current, result, exactJoins, tolerance, error);
        // records is rewritten only after the loop, so a failure leaves the caller's data as it
        // was.
        if (error != 0) return false;
        // Stops before a pass would exceed the maximum: from 0.01 up to 1.0 the passes use 0.01,
        // 0.04, 0.16 and 0.64, as 2.56 would be too wide.
        if (open == 0 || tolerance * 4 > maximum) break;
        current.swap(result);
        ReverseAll(current);
        tolerance *= 4;
    }
    // The open chains first, the closed contours behind them.
    records.clear();
    records.reserve(result.size());
    // CloseContoursQuietly depends on this order: it takes everything from the first closed
    // contour onwards as closed.
    for (const bool closed : {false, true}) {
        size_t first = 0;
        for (size_t i = 1; i <= result.size(); ++i) {
            if (i < result.size() && result[i].Op != OpMove) continue;
            if (ClosedExactly(result.data() + first, i - first) == closed)
                records.insert(records.end(), result.begin() + static_cast<std::ptrdiff_t>(first),
                               result.begin() + static_cast<std::ptrdiff_t>(i));
            first = i;
        }
    }
    return true;
}

// Uses the work files kVekAR2 and kVekAR3 for the turning, so their earlier contents are lost.
// Every early return leaves records unchanged, since the result is moved in by the last statement
// alone.
void CloseContoursQuietly(std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> joined = records;
    if (!CloseContoursStepwise(joined, true, 0.01, 1.0)) return;
    // The closed contours, behind the open chains, are turned so that outer contours run
    // counter-clockwise and holes clockwise.
    size_t firstClosed = joined.size();
    for (size_t start = 0, i = 1; i <= joined.size(); ++i) {
        if (i < joined.size() && joined[i].Op != OpMove) continue;
        if (ClosedExactly(joined.data() + start, i - start)) {
            firstClosed = start;
            break;
        }
        start = i;
    }
    const std::vector<TVectorRecord> closed(
        joined.begin() + static_cast<std::ptrdiff_t>(firstClosed), joined.end());
    joined.resize(firstClosed);
    const Str255 source = WorkFile(kVekAR2), target = WorkFile(kVekAR3);
    std::vector<TVectorRecord> oriented;
    if (!closed.empty()) {
        // The target is saved empty first, because it is read back whole and older records in it
        // would join the result.
        if (!SaveRecords(source.view(), closed, false) || !SaveRecords(target.view(), {}, false))
            return;
        // ResultCode is shared state; it is put back so that the caller does not find the outcome
        // of this inner step in it.
        const int32_t result = ResultCode;
        TScreenProgress progress(VecCheckEscCancel, TProgressBar::Whole);
        OrientPathsAppend(source.view(), target.view(), 0, false, false, progress);
        ResultCode = result;
        if (!LoadRecords(target.view(), oriented)) return;
        DeleteFileIfExists(source.view());
        DeleteFileIfExists(target.view());
    }
    joined.insert(joined.end(), oriented.begin(), oriented.end());
    records = std::move(joined);
}

// Only joins: unlike the overload for records, it does not orient the closed contours. The file is
// written once the closing has succeeded and otherwise stays as it is.
void CloseContoursQuietly(std::string_view file) {
    std::vector<TVectorRecord> records;
    if (!LoadRecords(file, records)) return;
    std::vector<TVectorRecord> copy = records;
    if (!CloseContoursStepwise(copy, true, 0.01, 1.0)) return;
    SaveRecords(file, copy, false);
}

// ---- The closing of files ---------------------------------------------------------------------

namespace {

// The paths of a record list: [first, last) ranges, a move starting each.
template <class Each> void ForEachPath(const std::vector<TVectorRecord>& r, Each&& each) {
    size_t first = 0;
    for (size_t i = 1; i <= r.size(); ++i) {
        if (i < r.size() && r[i].Op != OpMove) continue;
        if (i > first) each(first, i);
        first = i;
    }
}

// Closed contours appear in colour 13 and open chains in 14, so the remaining gaps stand out.
void DrawChains(const std::vector<TVectorRecord>& r) {
    ForEachPath(r, [&](size_t first, size_t last) {
        const int16_t colour = ClosedExactly(r.data() + first, last - first) ? 13 : 14;
        for (size_t k = first; k < last; ++k) VecDrawRecord(r[k], colour);
    });
    VecFlushFill();
}

// An error that is already pending is kept as the more precise one; the general code makes sure
// that a failed save is noticed at all.
bool WriteResult(std::string_view target, const std::vector<TVectorRecord>& out) {
    if (SaveRecords(target, out, false)) return true;
    if (PendingErrorCode <= 0) PendingErrorCode = Code(ErrorCode::ChainPieceLeftOver);
    return false;
}

} // namespace

// The returned 0 can mean that all is closed, that the source could not be read or that an error
// is pending. In the last two cases the target is left as an empty file, so that no older result
// is taken for the new one.
int32_t CloseOpenContours(std::string_view source, std::string_view target, bool exactJoins,
                          bool show, double tolerance, TClosingGaps* gaps) {
    std::vector<TVectorRecord> in, out;
    if (!LoadRecords(source, in)) {
        CreateEmptyFile(target);
        return 0;
    }
    int32_t error = 0;
    const int32_t open = CloseOpenContours(in, out, exactJoins, tolerance, error, gaps);
    if (error != 0) {
        PendingErrorCode = error;
        CreateEmptyFile(target);
        return 0;
    }
    if (!WriteResult(target, out)) return open;
    if (show) DrawChains(out);
    return open;
}

// Leaves file itself alone and puts the result into work file kVekAR3, where CloseContoursInFile
// picks it up.
void CloseContoursStepwise(std::string_view file, bool exactJoins, bool show, double start,
                           double maximum, TClosingGaps* gaps) {
    const Str255 result = WorkFile(kVekAR3);
    std::vector<TVectorRecord> current, out;
    if (!LoadRecords(file, current)) {
        CreateEmptyFile(result.view());
        return;
    }
    double tolerance = start;
    for (;;) {
        int32_t error = 0;
        // gaps collects over all passes without counting a join twice: what one pass has joined is
        // a single piece in the next.
        const int32_t open = CloseOpenContours(current, out, exactJoins, tolerance, error, gaps);
        if (error != 0) {
            PendingErrorCode = error;
            CreateEmptyFile(result.view());
            return;
        }
        if (open == 0 || tolerance * 4 > maximum) break;
        // The open chains grow from their other end in the next pass.
        current.swap(out);
        ReverseAll(current);
        tolerance *= 4;
    }
    if (WriteResult(result.view(), out) && show) DrawChains(out);
}

// The source is in memory before either target is written. With progress the bar counts records,
// not paths, so long paths move it further.
void SplitClosedAndOpenPaths(std::string_view source, std::string_view closedTarget,
                             std::string_view openTarget, bool progress) {
    std::vector<TVectorRecord> in, closed, open;
    LoadRecords(source, in);
    if (progress) BeginProgress(static_cast<int32_t>(in.size()));
    ForEachPath(in, [&](size_t first, size_t last) {
        auto& to = ClosedExactly(in.data() + first, last - first) ? closed : open;
        to.insert(to.end(), in.begin() + static_cast<std::ptrdiff_t>(first),
                  in.begin() + static_cast<std::ptrdiff_t>(last));
        if (&to == &open)
            for (size_t k = first; k < last; ++k) VecDrawRecord(in[k], 14);
        if (progress) StepProgress(static_cast<int32_t>(last));
    });
    VecFlushFill();
    if (progress) ClearProgressBar();
    // The order matters to CloseContoursInFile, whose open target is the user's own file: if the
    // closed paths cannot be saved, that file is not touched.
    if (!SaveRecords(closedTarget, closed, false) || !SaveRecords(openTarget, open, false))
        if (PendingErrorCode <= 0) PendingErrorCode = Code(ErrorCode::ChainPieceLeftOver);
}

float GapTolerance() {
    return ReadGroup<TGeneralSettings>().GapTolerance;
}

void ReportWideGaps(const TClosingGaps& gaps, bool box) {
    if (gaps.Wider == 0) return;
    const Str255 limit =
        TrimLeadingBlanks(FormatFloat(0, 3, static_cast<float>(gaps.Limit)).view());
    const Str255 widest =
        TrimLeadingBlanks(FormatFloat(0, 3, static_cast<float>(gaps.Widest)).view());
    const Str255 count =
        TrimLeadingBlanks(FormatFloat(0, 0, static_cast<float>(gaps.Wider)).view());
    // Written even when no box is wanted, so that a quiet run still leaves a trace of the wide
    // joins.
    WriteLogEntry(0, LanguageWord(kWordContoursClosed).str() + " " + std::string(count.view()) +
                         " " + LanguageWord(kWordGaps).str() + " " + std::string(limit.view()) +
                         " mm, max " + std::string(widest.view()) + " mm");
    if (!box) return;
    ShowInfo(GetText(4670, -40) + "\r\n" + GetText(4671, -40) + " " + limit + " mm:\r\n" + count +
             " " + GetText(4672, -40) + " " + widest + " mm.");
}

// Closes, splits and orients the contours of one file in place, overwriting kVekAR2 and kVekAR3 as
// it goes. PendingErrorCode is cleared on entry and again on exit, after any error has been shown,
// so a caller cannot read the outcome from it.
void CloseContoursInFile(std::string_view file, uint8_t flags, bool show, double tolerance) {
    PendingErrorCode = Code(ErrorCode::None);
    const bool exact = (flags & CloseExactJoins) != 0;
    const Str255 chained = WorkFile(kVekAR3), second = WorkFile(kVekAR2);
    TClosingGaps gaps;
    if (tolerance < 0.0005 || (flags & CloseStepwise)) {
        // Without the stepwise flag a tolerance under 0.0005 means that none was given, and the
        // steps begin at 0.01.
        const double start = (flags & CloseStepwise) ? tolerance : 0.01;
        // Each pass widens the tolerance: joins beyond the user's own are told below.
        gaps.Limit = std::max<double>(start, GapTolerance());
        CloseContoursStepwise(file, exact, show, start, 40.0, &gaps);
    } else {
        gaps.Limit = tolerance;
        int32_t open = CloseOpenContours(file, chained.view(), exact, show, tolerance, &gaps);
        // A chain grows only at its end. Turning the paths round gives those still open a second
        // try from their former start, at the same tolerance.
        if (PendingErrorCode <= 0 && open > 0) {
            CopyVectorFileEx(chained.view(), second.view(), CopyCreate, 0);
            ReversePaths(second.view(), -1);
            open = CloseOpenContours(second.view(), chained.view(), exact, show, tolerance, &gaps);
        }
        if (PendingErrorCode <= 0 && open > 0 && !(flags & CloseNoMessage)) {
            const Str255 n = TrimLeadingBlanks(FormatFloat(0, 0, static_cast<float>(open)).view());
            ShowInfo(n + "\r\n" + GetText(672, -40));
        }
    }
    if (PendingErrorCode <= 0) {
        // From here second holds the closed contours and file just the open paths; the orienting
        // below then brings the closed ones back into file. Should the split fail, that step is
        // skipped.
        SplitClosedAndOpenPaths(chained.view(), second.view(), file, true);
        TScreenProgress progress(VecCheckEscCancel, TProgressBar::Whole);
        if (PendingErrorCode <= 0) OrientPathsAppend(second.view(), file, 0, show, true, progress);
    }
    if (PendingErrorCode > 0) ShowPendingError();
    ReportWideGaps(gaps, !(flags & CloseNoMessage));
    PendingErrorCode = Code(ErrorCode::None);
}

void CloseContoursCommand() {
    Str255 file;
    OperationSourceFile(file);
    if (file.Empty()) return;
    // The source is either the selection or the active layer; only the layer needs preparing
    // beforehand and its count refreshed afterwards.
    const bool selection = file.view() == SelectionFileName().view();
    if (!selection && !PrepareActiveLayerForOperation(7)) return;
    TGeneralSettings g = ReadGroup<TGeneralSettings>();
    enum Item : int { kGapTolerance, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kGapTolerance], GetText(199, -39), 'S', g.GapTolerance, 0.0f, 100.0f, 8, 3);
    ShowParamDialog(GetText(285, -39), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return;
    g.GapTolerance = items[kGapTolerance].value;
    // Stored before the closing starts, because CloseContoursInFile reads the setting back through
    // GapTolerance for its limit in stepwise mode. It is also the value the dialog offers next
    // time.
    WriteGroup(g);
    // Has to come before the closing, which overwrites the file.
    SaveUndoSnapshot(selection ? UndoSelection : UndoActiveLayer);
    CloseContoursInFile(file.view(), 0, true, g.GapTolerance);
    if (!selection) RefreshCurrentLayerCount();
    RedrawCurrentView();
}

} // namespace vumo
