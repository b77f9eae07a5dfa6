// Chaining: the sub-paths of a file joined into closed paths, start point to nearest start point,
// first within the join tolerance, then without it. The nearest start comes from a k-d tree over
// the starts of the sub-paths still free, so that a chaining costs n log n, not n^2.
#include "kernel/paths/PathChain.h"

#include "kernel/EngineFiles.h"
#include "kernel/paths/SpatialIndex.h"
#include "platform/DefaultRecords.h"
#include "state/ErrorCodes.h"
#include "vectordata/RamFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vumo {

namespace {

enum : uint8_t { SubFree = 0, SubTrial = 1, SubWritten = 255 };

struct TSubPath {
    int32_t first, last; // record numbers of its op-11 record and of its last record
    uint8_t state;
};

struct TChainRun {
    TQuietFile<TVectorRecord>& in;
    TQuietFile<TVectorRecord>& out;
    std::vector<TSubPath> subs;
    std::vector<float> startX, startY, endX, endY;
    // The starts of the sub-paths that may still join a chain: the free ones after the chain's
    // first sub-path.
    std::unique_ptr<TNearestPoints> starts;
    std::vector<TVectorRecord> buffer = std::vector<TVectorRecord>(kTransferBlock);
    int32_t bufferFirst = -1, bufferCount = 0; // the records the buffer holds

    // Records first .. first + n - 1 (n at most a block): from the block in the buffer when it
    // holds them, else the block that starts there is read.
    const TVectorRecord* Records(int32_t first, int32_t n) {
        if (bufferFirst < 0 || first < bufferFirst || first + n > bufferFirst + bufferCount) {
            // A few hundred records at least, not a whole block: chains jump about the file.
            in.Seek(first);
            bufferCount =
                in.Read(buffer.data(), std::min<int32_t>(kTransferBlock, std::max(n, 512)));
            bufferFirst = first;
            if (bufferCount < n) {
                bufferFirst = -1;
                return nullptr;
            }
        }
        return buffer.data() + (first - bufferFirst);
    }

    double Gap(double x, double y, size_t j) const {
        return std::hypot(static_cast<double>(startX[j]) - x, static_cast<double>(startY[j]) - y);
    }
    // Copies the records of sub-path i to the output with Z 0; joined sub-paths leave out their
    // op-11 record, so that a line runs from the previous end to their second point.
    void Write(size_t i, bool whole) {
        int32_t k = subs[i].first + (whole ? 0 : 1);
        while (k <= subs[i].last) {
            const int32_t n = std::min<int32_t>(subs[i].last - k + 1, kTransferBlock);
            const TVectorRecord* recs = Records(k, n);
            if (!recs) break;
            for (int32_t r = 0; r < n; ++r) {
                TVectorRecord rec = recs[r];
                rec.Z = 0.0f;
                out.Put(rec);
            }
            k += n;
        }
        subs[i].state = SubWritten;
    }
    void Close(size_t i, size_t last) {
        if (endX[last] != startX[i] || endY[last] != startY[i])
            out.Put(TVectorRecord{OpLine, startX[i], startY[i], 0.0f});
    }
    // The starts of the sub-paths as the candidates of a pass: those not free are taken. A start
    // that is not a finite number is never nearer than the closing, so it is no candidate.
    void IndexStarts() {
        std::vector<TNearestPoints::TPoint> points(subs.size());
        for (size_t j = 0; j < subs.size(); ++j)
            if (std::isfinite(startX[j]) && std::isfinite(startY[j]))
                points[j] = {startX[j], startY[j]};
        starts = std::make_unique<TNearestPoints>(points, true);
        for (size_t j = 0; j < subs.size(); ++j)
            if (subs[j].state != SubFree || !std::isfinite(startX[j]) || !std::isfinite(startY[j]))
                starts->Take(static_cast<int32_t>(j));
    }
    // The nearest free sub-path after i from (x, y), or -1 when closing the chain is nearer (a
    // tie keeps the closing, equally near sub-paths the first); the distance in best. The index
    // holds exactly the free sub-paths after i: the passes take i and every sub-path they mark.
    int64_t Nearest(size_t i, double x, double y, double& best) const {
        best = Gap(x, y, i);
        // Nothing is nearer than 0, nor than a distance that is not a number; from a place that
        // is not finite, every start is infinitely far or not a number away.
        if (!(best > 0) || !std::isfinite(x) || !std::isfinite(y)) return -1;
        const int32_t j = starts->Nearest(static_cast<float>(x), static_cast<float>(y));
        if (j < 0) return -1;
        const double d = Gap(x, y, static_cast<size_t>(j));
        if (!(d < best)) return -1;
        best = d;
        return j;
    }
};

// Reads the sub-paths of the file into the tables; None or the error.
ErrorCode ScanSubPaths(TChainRun& run) {
    const int32_t count = run.in.Size();
    if (count < 4) return ErrorCode::ChainNoData;
    bool open = false, hasPoints = false;
    for (int32_t base = 0; base < count; base += kTransferBlock) {
        const int32_t n =
            run.in.Read(run.buffer.data(), std::min<int32_t>(kTransferBlock, count - base));
        if (n <= 0) break;
        for (int32_t r = 0; r < n; ++r) {
            const TVectorRecord& rec = run.buffer[static_cast<size_t>(r)];
            const int32_t k = base + r;
            if (rec.Op == OpMove) {
                // A sub-path that ended with its move alone gives its entry to the next one.
                if (!open || hasPoints) {
                    run.subs.push_back({});
                    run.startX.push_back(0), run.startY.push_back(0);
                    run.endX.push_back(0), run.endY.push_back(0);
                }
                const size_t i = run.subs.size() - 1;
                run.subs[i] = {k, k, SubFree};
                run.startX[i] = run.endX[i] = rec.X;
                run.startY[i] = run.endY[i] = rec.Y;
                open = true, hasPoints = false;
            } else if (open) {
                const size_t i = run.subs.size() - 1;
                run.subs[i].last = k;
                run.endX[i] = rec.X, run.endY[i] = rec.Y;
                hasPoints = true;
            }
        }
    }
    if (open && !hasPoints) {
        run.subs.pop_back();
        run.startX.pop_back(), run.startY.pop_back(), run.endX.pop_back(), run.endY.pop_back();
    }
    return ErrorCode::None;
}

} // namespace

ErrorCode ChainOpenPaths(std::string_view input, std::string_view output, float joinTolerance) {
    TQuietFile<TVectorRecord> in(1), out(kTransferBlock);
    in.Open(input, 0);
    TChainRun run{in, out, {}, {}, {}, {}, {}, {}};
    if (const ErrorCode scan = ScanSubPaths(run); scan != ErrorCode::None) return scan;
    run.bufferFirst = -1; // the scan used the buffer
    if (!out.Create(output)) return ErrorCode::None;
    const size_t n = run.subs.size();

    // Sub-paths that close on themselves go out as they are.
    for (size_t i = 0; i < n; ++i)
        if (std::fabs(run.startX[i] - run.endX[i]) < 0.001f &&
            std::fabs(run.startY[i] - run.endY[i]) < 0.001f)
            run.Write(i, true);

    // First pass: a chain is built only when every gap, the closing one included, is below the
    // join tolerance; a trial marks its candidates tentatively and is written when it closes.
    // Each sub-path leaves the candidates when its turn comes, whatever becomes of it: later
    // chains take only later sub-paths.
    run.IndexStarts();
    std::vector<size_t> chain;
    for (size_t i = 0; i < n; ++i) {
        run.starts->Take(static_cast<int32_t>(i));
        if (run.subs[i].state != SubFree) continue;
        chain.assign(1, i);
        bool closed = false;
        for (;;) {
            const size_t last = chain.back();
            double best = 0;
            const int64_t next = run.Nearest(i, run.endX[last], run.endY[last], best);
            if (!(best < joinTolerance)) break;
            if (next < 0) {
                closed = true;
                break;
            }
            run.subs[static_cast<size_t>(next)].state = SubTrial;
            run.starts->Take(static_cast<int32_t>(next));
            chain.push_back(static_cast<size_t>(next));
        }
        for (size_t k = 1; k < chain.size(); ++k) {
            run.subs[chain[k]].state = SubFree;
            if (!closed) run.starts->PutBack(static_cast<int32_t>(chain[k]));
        }
        if (!closed) continue;
        for (size_t k = 0; k < chain.size(); ++k) run.Write(chain[k], k == 0);
        run.Close(i, chain.back());
    }

    // Second pass: every sub-path left starts a chain that takes the nearest later start until
    // its own start is nearest. The candidates are again every free sub-path.
    run.IndexStarts();
    for (size_t i = 0; i < n; ++i) {
        run.starts->Take(static_cast<int32_t>(i));
        if (run.subs[i].state != SubFree) continue;
        run.Write(i, true);
        size_t last = i;
        for (;;) {
            double best = 0;
            const int64_t next = run.Nearest(i, run.endX[last], run.endY[last], best);
            if (next < 0) break;
            last = static_cast<size_t>(next);
            run.starts->Take(static_cast<int32_t>(next));
            run.Write(last, false);
        }
        run.Close(i, last);
    }

    const int64_t written = out.Written();
    out.Close();
    in.Close();
    if (written < 4) return ErrorCode::ChainNoData;
    for (const TSubPath& s : run.subs)
        if (s.state != SubWritten) return ErrorCode::ChainPieceLeftOver;
    return ErrorCode::None;
}

} // namespace vumo
