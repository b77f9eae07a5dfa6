// The mirror crest's kernel: the crest point nearest to each place, the contour point of the
// measuring rule (found through a bucket grid over the contour segments), the profile between
// them and the grid raised inside the contours.
#include "relief/generators/MirrorCrest.h"

#include "relief/core/CellWalk.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace vumo {

namespace {

// Rule 1's crossings are searched from this squared distance.
constexpr double kFarCrossing = 99980000.0;
// A chord that was not found.
constexpr double kMissingChord = 10000.0;

double Dist(double ax, double ay, double bx, double by) {
    return std::hypot(bx - ax, by - ay);
}

// The crossing of segment a-b with the infinite line through p and q (direction q - p): the
// segment's parameter s in [0, 1] and the line's parameter u (0 at p, 1 at q).
bool CrossLine(double px, double py, double qx, double qy, double ax, double ay, double bx,
               double by, double& s, double& u) {
    const double dx = qx - px, dy = qy - py, ex = bx - ax, ey = by - ay;
    const double den = dx * ey - dy * ex;
    if (den == 0) return false;
    u = ((ax - px) * ey - (ay - py) * ex) / den;
    s = ((ax - px) * dy - (ay - py) * dx) / den;
    return s >= 0 && s <= 1;
}

// False only where the crossing test of the line through p and q with segment a-b cannot find
// a crossing: both ends lie on one side of the line, farther from it than rounding could move
// them (the test finds one only where a's side value is within the two ends' difference).
bool MayCross(double px, double py, double qx, double qy, double ax, double ay, double bx,
              double by) {
    const double dx = qx - px, dy = qy - py;
    const double sa = (ax - px) * dy - (ay - py) * dx, sb = (bx - px) * dy - (by - py) * dx;
    const double hair =
        1e-12 *
        (std::fabs(ax - px) + std::fabs(ay - py) + std::fabs(bx - px) + std::fabs(by - py) + 1) *
        (std::fabs(dx) + std::fabs(dy) + 1);
    return !((sa > hair && sb > hair) || (sa < -hair && sb < -hair));
}

// Whether segment a-b crosses the way from p to c before c (beyond 0.001 of its parameter).
bool Blocks(const TVectorRecord& a, const TVectorRecord& b, double px, double py, double cx,
            double cy) {
    double s = 0, u = 0;
    if (!CrossLine(px, py, cx, cy, a.X, a.Y, b.X, b.Y, s, u)) return false;
    // Just short of 1: the segment that holds the candidate itself does not hide it.
    return u > 0.001 && u < 1 - 1e-7;
}

} // namespace

std::vector<float> MirrorCrestFactors(const std::vector<TVectorRecord>& crest) {
    std::vector<float> f(crest.size(), 1.0f);
    for (size_t i = 0; i < crest.size(); ++i) {
        const TVectorRecord& r = crest[i];
        if (r.Op == OpLine3D)
            f[i] = r.Z;
        else if (r.Op == OpMove && i + 1 < crest.size() && crest[i + 1].Op == OpLine3D)
            f[i] = crest[i + 1].Z;
    }
    return f;
}

TMirrorCrestLine MakeMirrorCrestLine(const std::vector<TVectorRecord>& crest) {
    return {crest, MirrorCrestFactors(crest)};
}

// ---- The contours and their buckets ------------------------------------------------------------

namespace {

bool Finite(const TVectorRecord& r) {
    return std::isfinite(r.X) && std::isfinite(r.Y);
}

template <class Box> double BoxDistance2(const Box& b, double px, double py) {
    const double dx = px < b.X0 ? b.X0 - px : (px > b.X1 ? px - b.X1 : 0.0);
    const double dy = py < b.Y0 ? b.Y0 - py : (py > b.Y1 ? py - b.Y1 : 0.0);
    return dx * dx + dy * dy;
}

} // namespace

TMirrorCrestContours::TMirrorCrestContours(std::vector<TVectorRecord> records)
    : records_(std::move(records)) {
    // Points without finite coordinates are never candidates and never hide one.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (const TVectorRecord& r : records_) {
        if (!Finite(r)) continue;
        if (!any) minX = maxX = r.X, minY = maxY = r.Y, any = true;
        minX = std::min(minX, double(r.X)), maxX = std::max(maxX, double(r.X));
        minY = std::min(minY, double(r.Y)), maxY = std::max(maxY, double(r.Y));
    }
    if (!any) return;
    const double w = maxX - minX, h = maxY - minY;
    const double n = double(records_.size());
    // About two segments a bucket; at most 1024 buckets a side.
    double cell = std::sqrt(std::max(w * h, 1e-12) * 2 / n);
    cell = std::max({cell, w / 1024, h / 1024, 1e-6});
    x0_ = minX, y0_ = minY, cell_ = cell;
    nx_ = std::clamp(int32_t(std::floor(w / cell)) + 1, 1, 1025);
    ny_ = std::clamp(int32_t(std::floor(h / cell)) + 1, 1, 1025);
    buckets_.assign(size_t(nx_) * size_t(ny_), {});
    constexpr double kInf = std::numeric_limits<double>::infinity();
    boxes_.assign(records_.size(), TBox{kInf, kInf, -kInf, -kInf});
    bucketBoxes_.assign(buckets_.size(), TBox{kInf, kInf, -kInf, -kInf});
    for (size_t i = 0; i < records_.size(); ++i) {
        const TVectorRecord& b = records_[i];
        if (!Finite(b)) continue;
        // A segment from a point that is not finite has its end as its only candidate.
        const TVectorRecord& a =
            i > 0 && b.Op != OpMove && Finite(records_[i - 1]) ? records_[i - 1] : b;
        const TBox box{std::min<double>(a.X, b.X), std::min<double>(a.Y, b.Y),
                       std::max<double>(a.X, b.X), std::max<double>(a.Y, b.Y)};
        boxes_[i] = box;
        CellsAlong(a.X, a.Y, b.X, b.Y, [&](int32_t ci, int32_t cj) {
            const size_t k = size_t(cj) * size_t(nx_) + size_t(ci);
            buckets_[k].push_back(int32_t(i));
            TBox& u = bucketBoxes_[k];
            u = {std::min(u.X0, box.X0), std::min(u.Y0, box.Y0), std::max(u.X1, box.X1),
                 std::max(u.Y1, box.Y1)};
        });
    }
    nextFull_.assign(size_t(ny_) * size_t(nx_ + 1), nx_);
    for (int32_t j = 0; j < ny_; ++j) {
        int32_t* next = nextFull_.data() + size_t(j) * size_t(nx_ + 1);
        for (int32_t i = nx_ - 1; i >= 0; --i)
            next[i] = buckets_[size_t(j) * size_t(nx_) + size_t(i)].empty() ? next[i + 1] : i;
    }
}

// The bucket column (row) of a coordinate, held to one beyond either end of the grid.
int32_t TMirrorCrestContours::Cell(double v, double origin, int32_t count) const {
    const double k = std::floor((v - origin) / cell_);
    if (!(k >= -1)) return -1;
    return int32_t(std::min(k, double(count)));
}

void TMirrorCrestContours::CellRange(double x, double y, int32_t& i, int32_t& j) const {
    i = Cell(x, x0_, nx_);
    j = Cell(y, y0_, ny_);
}

// Every bucket that the segment a-b passes through, and a little around it, so that no crossing
// on the segment lies in a bucket it is not listed in.
template <class Each>
void TMirrorCrestContours::CellsAlong(double ax, double ay, double bx, double by,
                                      const Each& each) const {
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
        return;
    const double pad = cell_ * 0.01;
    const double lowY = std::min(ay, by) - pad, highY = std::max(ay, by) + pad;
    const int32_t j0 = std::max(0, Cell(lowY, y0_, ny_));
    const int32_t j1 = std::min(ny_ - 1, Cell(highY, y0_, ny_));
    for (int32_t j = j0; j <= j1; ++j) {
        double xa = std::min(ax, bx), xb = std::max(ax, bx);
        if (std::fabs(by - ay) > 1e-12) {
            const double bandLow = y0_ + double(j) * cell_ - pad;
            const double bandHigh = y0_ + double(j + 1) * cell_ + pad;
            const double t1 = std::clamp((bandLow - ay) / (by - ay), 0.0, 1.0);
            const double t2 = std::clamp((bandHigh - ay) / (by - ay), 0.0, 1.0);
            const double x1 = ax + t1 * (bx - ax), x2 = ax + t2 * (bx - ax);
            xa = std::min(x1, x2), xb = std::max(x1, x2);
        }
        const int32_t i0 = std::max(0, Cell(xa - pad, x0_, nx_));
        const int32_t i1 = std::min(nx_ - 1, Cell(xb + pad, x0_, nx_));
        for (int32_t i = i0; i <= i1; ++i) each(i, j);
    }
}

bool TMirrorCrestContours::Visible(double px, double py, double cx, double cy, bool indexed) const {
    return VisibleFrom(px, py, cx, cy, px, py, std::numeric_limits<double>::infinity(), indexed);
}

// As Visible, asking only the buckets along the way from w (on the way) to c, and of them only
// the segments whose box comes within the squared distance reach2 of c.
bool TMirrorCrestContours::VisibleFrom(double px, double py, double cx, double cy, double wx,
                                       double wy, double reach2, bool indexed) const {
    auto blocked = [&](size_t i) {
        return i > 0 && records_[i].Op != OpMove &&
               Blocks(records_[i - 1], records_[i], px, py, cx, cy);
    };
    if (!indexed) {
        for (size_t i = 0; i < records_.size(); ++i)
            if (blocked(i)) return false;
        return true;
    }
    if (buckets_.empty()) return true;
    bool visible = true;
    // A segment whose box misses the way's box (widened a hair for rounding) cannot cross it.
    const double hair = 1e-9 * (1 + std::fabs(px) + std::fabs(py) + std::fabs(cx) + std::fabs(cy));
    const TBox way{std::min(px, cx) - hair, std::min(py, cy) - hair, std::max(px, cx) + hair,
                   std::max(py, cy) + hair};
    auto apart = [&way](const TBox& b) {
        return b.X1 < way.X0 || b.X0 > way.X1 || b.Y1 < way.Y0 || b.Y0 > way.Y1;
    };
    CellsAlong(wx, wy, cx, cy, [&](int32_t ci, int32_t cj) {
        if (!visible) return;
        for (int32_t i : buckets_[size_t(cj) * size_t(nx_) + size_t(ci)])
            if (!apart(boxes_[size_t(i)]) && size_t(i) > 0 &&
                BoxDistance2(boxes_[size_t(i)], cx, cy) <= reach2 &&
                MayCross(px, py, cx, cy, records_[size_t(i) - 1].X, records_[size_t(i) - 1].Y,
                         records_[size_t(i)].X, records_[size_t(i)].Y) &&
                blocked(size_t(i))) {
                visible = false;
                return;
            }
    });
    return visible;
}

// Offers every record whose box lies within the distance sqrt(d2) of p (a hair more), from the
// buckets kept near p's square (half a bucket a side); false when they cannot serve (then nothing
// is offered). The list is made anew in a new square: every point of the square lies at most its
// diagonal from the point that made it, so the nearest contour point of any of them lies within
// the made point's distance and that diagonal, and so does the least candidate.
template <class Offer>
bool TMirrorCrestContours::OfferNear(double px, double py, double d2, TMirrorCrestNearBuckets* near,
                                     const Offer& offer) const {
    if (near == nullptr || buckets_.empty() || !(d2 < std::numeric_limits<double>::infinity()))
        return false;
    constexpr int32_t kSplit = 2;
    const double side = cell_ / kSplit;
    const double fi = std::floor((px - x0_) / side), fj = std::floor((py - y0_) / side);
    if (!(fi >= 0 && fj >= 0 && fi < double(nx_) * kSplit && fj < double(ny_) * kSplit))
        return false;
    const int64_t si = int64_t(fi), sj = int64_t(fj);
    const int64_t b = sj * int64_t(nx_) * kSplit + si;
    const TBox square{x0_ + double(si) * side, y0_ + double(sj) * side, x0_ + double(si + 1) * side,
                      y0_ + double(sj + 1) * side};
    auto apart2 = [&square](const TBox& u) {
        const double dx = std::max({0.0, u.X0 - square.X1, square.X0 - u.X1});
        const double dy = std::max({0.0, u.Y0 - square.Y1, square.Y0 - u.Y1});
        return dx * dx + dy * dy;
    };
    if (near->Square != b) {
        const double reach = (std::sqrt(d2) + side * std::sqrt(2.0)) * (1 + 1e-6) + cell_ * 1e-6;
        near->Square = b, near->Reach = reach;
        near->Near.clear();
        const int32_t j0 = std::max(0, Cell(square.Y0 - reach, y0_, ny_));
        const int32_t j1 = std::min(ny_ - 1, Cell(square.Y1 + reach, y0_, ny_));
        const int32_t i0 = std::max(0, Cell(square.X0 - reach, x0_, nx_));
        const int32_t i1 = std::min(nx_ - 1, Cell(square.X1 + reach, x0_, nx_));
        std::vector<std::pair<double, int32_t>> found;
        for (int32_t j = j0; j <= j1; ++j) {
            const int32_t* next = nextFull_.data() + size_t(j) * size_t(nx_ + 1);
            for (int32_t i = next[i0]; i <= i1; i = next[i + 1]) {
                const size_t k = size_t(j) * size_t(nx_) + size_t(i);
                const double a2 = apart2(bucketBoxes_[k]);
                if (a2 <= reach * reach) found.emplace_back(a2, int32_t(k));
            }
        }
        // Nearest the square first: a point of it stops where the buckets lie beyond its limit.
        std::sort(found.begin(), found.end());
        near->Apart.clear();
        for (const auto& [a2, k] : found) near->Near.push_back(k), near->Apart.push_back(a2);
    }
    // The least candidate lies within the reach, and no farther than the hint's.
    const double limit =
        std::min(d2, near->Reach * near->Reach) * (1 + 1e-9) + cell_ * cell_ * 1e-12;
    for (size_t n = 0; n < near->Near.size(); ++n) {
        if (near->Apart[n] > limit) break;
        const int32_t k = near->Near[n];
        if (BoxDistance2(bucketBoxes_[size_t(k)], px, py) > limit) continue;
        for (int32_t r : buckets_[size_t(k)])
            if (BoxDistance2(boxes_[size_t(r)], px, py) <= limit) offer(r);
    }
    return true;
}

// Whether the least candidate c of all is seen from p. Whatever crossed the way to it would hold a
// point nearer to p; a crossing that rounding alone finds is one of a segment all but along the
// way, and as nothing lies nearer to p, such a segment lies beyond c and comes within a hair of
// it. So only the segments whose box comes within a twentieth of a bucket of c are asked: those
// listed near the last such point (within twice that) while c stays within that of it, kept in
// near.
bool TMirrorCrestContours::SeenNearEnd(double px, double py, double cx, double cy,
                                       TMirrorCrestNearBuckets* near) const {
    const double close = 0.05 * cell_, span2 = (cx - px) * (cx - px) + (cy - py) * (cy - py);
    if (!(span2 > 0)) return true; // no way
    if (near == nullptr) {
        const double back = std::min(1.0, close / std::sqrt(span2));
        return VisibleFrom(px, py, cx, cy, cx + back * (px - cx), cy + back * (py - cy),
                           close * close, true);
    }
    if (!near->HasEnd || std::fabs(cx - near->EndX) > close || std::fabs(cy - near->EndY) > close) {
        near->HasEnd = true, near->EndX = cx, near->EndY = cy;
        near->Hiders.clear();
        const double r = 3 * close; // beyond the box of every point within close of c
        const int32_t i0 = std::max(0, Cell(cx - r, x0_, nx_)),
                      i1 = std::min(nx_ - 1, Cell(cx + r, x0_, nx_));
        const int32_t j0 = std::max(0, Cell(cy - r, y0_, ny_)),
                      j1 = std::min(ny_ - 1, Cell(cy + r, y0_, ny_));
        for (int32_t j = j0; j <= j1; ++j)
            for (int32_t i = i0; i <= i1; ++i)
                for (int32_t k : buckets_[size_t(j) * size_t(nx_) + size_t(i)])
                    if (k > 0 && BoxDistance2(boxes_[size_t(k)], cx, cy) <= r * r)
                        near->Hiders.push_back(k);
        std::sort(near->Hiders.begin(), near->Hiders.end());
        near->Hiders.erase(std::unique(near->Hiders.begin(), near->Hiders.end()),
                           near->Hiders.end());
    }
    // As Visible asks: a segment whose box misses the way's box (widened a hair) cannot cross it.
    const double hair = 1e-9 * (1 + std::fabs(px) + std::fabs(py) + std::fabs(cx) + std::fabs(cy));
    const TBox way{std::min(px, cx) - hair, std::min(py, cy) - hair, std::max(px, cx) + hair,
                   std::max(py, cy) + hair};
    for (int32_t i : near->Hiders) {
        const TVectorRecord &a = records_[size_t(i) - 1], &b = records_[size_t(i)];
        const TBox& box = boxes_[size_t(i)];
        if (box.X1 < way.X0 || box.X0 > way.X1 || box.Y1 < way.Y0 || box.Y0 > way.Y1) continue;
        if (b.Op != OpMove && BoxDistance2(box, cx, cy) <= close * close &&
            MayCross(px, py, cx, cy, a.X, a.Y, b.X, b.Y) && Blocks(a, b, px, py, cx, cy))
            return false;
    }
    return true;
}

// The best candidate by (squared distance, record number), as the plain scan in record order
// with a strict comparison finds it: the buckets are taken in rings around p until no bucket
// left can hold anything nearer.
// With a direction (the unit vector along), only the buckets that the line through p along it
// passes through, in both directions, nearest first: the candidates of a crossing with that line.
template <class Candidate>
bool TMirrorCrestContours::RingSearch(double px, double py, const Candidate& candidate, double& ex,
                                      double& ey, const double* along, int32_t* hint,
                                      TMirrorCrestNearBuckets* near) const {
    double bestD2 = std::numeric_limits<double>::infinity();
    int32_t best = -1;
    // As the scan in record order with a strict comparison: never a distance that is no number,
    // the earlier record on a tie.
    auto better = [&](double d2, int32_t i) { return d2 < bestD2 || (d2 == bestD2 && i < best); };
    struct TOffer {
        double D2, X, Y;
        int32_t I;
        bool NeedsView;
    };
    // Kept by the thread from search to search, so that a point costs no allocation.
    static thread_local std::vector<TOffer> batch;
    batch.clear();
    auto offer = [&](int32_t i) {
        TOffer o{0, 0, 0, i, true};
        if (candidate(size_t(i), o.D2, o.X, o.Y, o.NeedsView) && better(o.D2, i))
            batch.push_back(o);
    };
    // The offers of a ring (a bucket of the line) nearest first: the first visible one is the best
    // of them, so the costly view test runs only until then.
    auto settle = [&] {
        std::sort(batch.begin(), batch.end(), [](const TOffer& a, const TOffer& b) {
            return a.D2 < b.D2 || (a.D2 == b.D2 && a.I < b.I);
        });
        for (const TOffer& o : batch) {
            if (!better(o.D2, o.I)) break;
            if (o.NeedsView && !Visible(px, py, o.X, o.Y, true)) continue;
            bestD2 = o.D2, best = o.I, ex = o.X, ey = o.Y;
            break;
        }
        batch.clear();
    };
    if (buckets_.empty()) return false;
    auto found = [&] {
        if (hint != nullptr) *hint = best;
        return best >= 0;
    };
    const double pad = cell_ * 0.01; // as far as a segment's buckets reach past it
    // Every bucket whose box comes within the best distance of p (a hair more, for rounding), row
    // by row, passing over the empty ones: the offers of all candidates that could beat it.
    auto offerWithinBest = [&] {
        const double reach = std::sqrt(bestD2) + cell_ * 1e-6;
        // Boxes farther than that (a hair more, for rounding) hold no candidate as near.
        const double limit = bestD2 * (1 + 1e-9) + cell_ * cell_ * 1e-12;
        const int32_t j0 = std::max(0, Cell(py - reach, y0_, ny_));
        const int32_t j1 = std::min(ny_ - 1, Cell(py + reach, y0_, ny_));
        for (int32_t j = j0; j <= j1; ++j) {
            const double low = y0_ + double(j) * cell_, high = low + cell_;
            const double dy = py < low ? low - py : (py > high ? py - high : 0.0);
            if (dy > reach) continue;
            const double half = std::sqrt(reach * reach - dy * dy);
            const int32_t i0 = std::max(0, Cell(px - half, x0_, nx_));
            const int32_t i1 = std::min(nx_ - 1, Cell(px + half, x0_, nx_));
            if (i0 > i1) continue;
            const int32_t* next = nextFull_.data() + size_t(j) * size_t(nx_ + 1);
            for (int32_t i = next[i0]; i <= i1; i = next[i + 1]) {
                const size_t k = size_t(j) * size_t(nx_) + size_t(i);
                if (BoxDistance2(bucketBoxes_[k], px, py) > limit) continue;
                for (int32_t r : buckets_[k])
                    if (BoxDistance2(boxes_[size_t(r)], px, py) <= limit) offer(r);
            }
        }
    };
    const bool hinted =
        along == nullptr && hint != nullptr && *hint >= 0 && size_t(*hint) < records_.size();
    if (hinted) {
        // The hint's candidate bounds the search for the least candidate of all, seen or not.
        // That one is seen but for rounding: whatever crossed the way to it would hold a point
        // nearer to p. A crossing that rounding alone finds is one of a segment all but along
        // the way, and nothing lies nearer to p than the candidate, so such a segment lies
        // beyond it along the way and comes within a hair of it: the segments within a
        // twentieth of a bucket of it are asked.
        TOffer h{0, 0, 0, *hint, true};
        if (candidate(size_t(h.I), h.D2, h.X, h.Y, h.NeedsView) &&
            h.D2 < std::numeric_limits<double>::infinity()) {
            bestD2 = h.D2, best = h.I;
            if (!OfferNear(px, py, h.D2, near, offer)) offerWithinBest();
            const auto least =
                std::min_element(batch.begin(), batch.end(), [](const TOffer& a, const TOffer& b) {
                    return a.D2 < b.D2 || (a.D2 == b.D2 && a.I < b.I);
                });
            const TOffer m = least == batch.end() ? h : *least;
            if (!m.NeedsView || SeenNearEnd(px, py, m.X, m.Y, near)) {
                bestD2 = m.D2, best = m.I, ex = m.X, ey = m.Y;
                batch.clear();
                return found();
            }
            // Hidden after all: the search below asks every way in full.
            batch.clear();
            bestD2 = std::numeric_limits<double>::infinity(), best = -1;
        }
        // The hint's candidate, when it is there and visible, is a bound: only nearer
        // candidates (or as near of an earlier record) can win, and they lie within its
        // distance.
        TOffer o{0, 0, 0, *hint, true};
        if (candidate(size_t(o.I), o.D2, o.X, o.Y, o.NeedsView) &&
            o.D2 < std::numeric_limits<double>::infinity() &&
            (!o.NeedsView || Visible(px, py, o.X, o.Y, true)))
            bestD2 = o.D2, best = o.I, ex = o.X, ey = o.Y;
    }
    if (along == nullptr && best >= 0) {
        offerWithinBest();
        settle();
        return found();
    }
    if (along != nullptr) {
        auto visit = [&](int32_t i, int32_t j, double s) {
            if (best >= 0 && s > pad && (s - pad) * (s - pad) > bestD2) return false;
            for (int32_t r : buckets_[size_t(j) * size_t(nx_) + size_t(i)]) offer(r);
            settle();
            return true;
        };
        for (const double sign : {1.0, -1.0})
            WalkCellsAlongLine(x0_, y0_, cell_, nx_, ny_, px, py, sign * along[0], sign * along[1],
                               std::numeric_limits<double>::infinity(), visit);
        return found();
    }
    // A bucket whose box (widened as far as its segments reach past it) lies farther from p than
    // the best found holds nothing as near: every candidate lies on its segment, and so in a
    // bucket of that segment that is near enough to be asked.
    auto beyond = [&](int32_t i, int32_t j) {
        if (best < 0) return false;
        const double lowX = x0_ + double(i) * cell_ - pad, highX = lowX + cell_ + 2 * pad;
        const double lowY = y0_ + double(j) * cell_ - pad, highY = lowY + cell_ + 2 * pad;
        const double dx = px < lowX ? lowX - px : (px > highX ? px - highX : 0.0);
        const double dy = py < lowY ? lowY - py : (py > highY ? py - highY : 0.0);
        return dx * dx + dy * dy > bestD2;
    };
    int32_t ci = 0, cj = 0;
    CellRange(px, py, ci, cj);
    const int32_t reach =
        std::max({std::abs(ci), std::abs(cj), std::abs(nx_ - 1 - ci), std::abs(ny_ - 1 - cj)});
    for (int32_t k = 0; k <= reach; ++k) {
        // Buckets k rings away lie at least k - 1 buckets from p.
        if (k >= 1 && best >= 0) {
            const double low = double(k - 1) * cell_;
            if (low * low > bestD2) break;
        }
        for (int32_t j = cj - k; j <= cj + k; ++j) {
            if (j < 0 || j >= ny_) continue;
            const bool edgeRow = j == cj - k || j == cj + k;
            for (int32_t i = ci - k; i <= ci + k; i += edgeRow ? 1 : 2 * k) {
                if (i >= 0 && i < nx_ && !beyond(i, j))
                    for (int32_t r : buckets_[size_t(j) * size_t(nx_) + size_t(i)]) offer(r);
                if (k == 0) break;
            }
        }
        settle();
    }
    return found();
}

bool TMirrorCrestContours::Nearest(double px, double py, double& ex, double& ey, bool indexed,
                                   int32_t* hint, TMirrorCrestNearBuckets* near) const {
    auto candidate = [&](size_t i, double& d2, double& x, double& y, bool& needsView) {
        const TVectorRecord& b = records_[i];
        if (i == 0 || b.Op == OpMove) {
            x = b.X, y = b.Y, needsView = false;
        } else {
            const TVectorRecord& a = records_[i - 1];
            const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
            const double l2 = dx * dx + dy * dy;
            const double s = l2 > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / l2 : -1;
            if (s >= 0 && s <= 1)
                x = a.X + s * dx, y = a.Y + s * dy;
            else
                x = b.X, y = b.Y;
            needsView = true;
        }
        d2 = (x - px) * (x - px) + (y - py) * (y - py);
        return true;
    };
    if (indexed) return RingSearch(px, py, candidate, ex, ey, nullptr, hint, near);
    double bestD2 = std::numeric_limits<double>::infinity();
    bool found = false;
    for (size_t i = 0; i < records_.size(); ++i) {
        double d2 = 0, x = 0, y = 0;
        bool needsView = true;
        candidate(i, d2, x, y, needsView);
        if (!(d2 < bestD2)) continue;
        if (needsView && !Visible(px, py, x, y, false)) continue;
        bestD2 = d2, ex = x, ey = y, found = true;
    }
    return found;
}

bool TMirrorCrestContours::CrossingOnLine(double ax, double ay, double px, double py, double& ex,
                                          double& ey, bool indexed) const {
    auto candidate = [&](size_t i, double& d2, double& x, double& y, bool& needsView) {
        if (i == 0 || records_[i].Op == OpMove) return false;
        const TVectorRecord &a = records_[i - 1], &b = records_[i];
        if (indexed && !MayCross(ax, ay, px, py, a.X, a.Y, b.X, b.Y)) return false;
        double s = 0, u = 0;
        if (!CrossLine(ax, ay, px, py, a.X, a.Y, b.X, b.Y, s, u)) return false;
        x = ax + u * (px - ax), y = ay + u * (py - ay);
        d2 = (x - px) * (x - px) + (y - py) * (y - py);
        needsView = true;
        return d2 < kFarCrossing;
    };
    if (indexed) {
        const double lx = px - ax, ly = py - ay, l = std::hypot(lx, ly);
        if (!(l > 0) || !std::isfinite(l)) return false; // no line: nothing crosses it
        const double along[2] = {lx / l, ly / l};
        return RingSearch(px, py, candidate, ex, ey, along);
    }
    double bestD2 = kFarCrossing;
    bool found = false;
    for (size_t i = 0; i < records_.size(); ++i) {
        double d2 = 0, x = 0, y = 0;
        bool needsView = true;
        if (!candidate(i, d2, x, y, needsView) || !(d2 < bestD2)) continue;
        if (!Visible(px, py, x, y, false)) continue;
        bestD2 = d2, ex = x, ey = y, found = true;
    }
    return found;
}

// ---- The families of rule 1's lines ------------------------------------------------------------

namespace {

// Memory the binned families of one crest may take together, in bin entries.
constexpr int64_t kPencilBudget = int64_t(16) << 20;

// The angle of (x, y) folded into [0, pi): a line through a vertex has one angle.
double LineAngle(double x, double y) {
    double t = std::atan2(y, x);
    if (t < 0) t += M_PI;
    if (t >= M_PI) t -= M_PI;
    return t;
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const double s = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    return Dist(px, py, ax + s * dx, ay + s * dy);
}

} // namespace

// A family of lines: parallel (across a crest segment of unit direction U, a line's parameter is
// its place along U) or through a vertex C (its angle); the bins of the parameter's range and
// the segments (by their end record) that lie on the lines of each bin.
struct TMirrorCrestPencils::TPencil {
    bool Radial = false;
    double Cx = 0, Cy = 0, Ux = 0, Uy = 0;
    double T0 = 0, Width = 1;
    int32_t Bins = 0;
    std::vector<int32_t> First, Segments;

    double Param(double x, double y) const {
        return Radial ? LineAngle(x - Cx, y - Cy) : x * Ux + y * Uy;
    }
    int32_t Bin(double t) const {
        return int32_t(std::clamp(std::floor((t - T0) / Width), 0.0, double(Bins - 1)));
    }
};

struct TMirrorCrestPencils::TSlot {
    std::once_flag Once;
    std::unique_ptr<TPencil> Pencil; // none: no such family, or over the budget
};

TMirrorCrestPencils::TMirrorCrestPencils(const TMirrorCrestContours& contours,
                                         const TMirrorCrestLine& crest)
    : contours_(contours), crest_(crest), slots_(2 * crest.Records.size()), budget_(kPencilBudget) {
    const std::vector<TVectorRecord>& r = contours.Records();
    bool any = false;
    for (size_t i = 0; i < r.size(); ++i) {
        if (!Finite(r[i])) {
            // Both segments at a point that is no finite point go into every bin.
            if (i > 0 && r[i].Op != OpMove) unbounded_.push_back(int32_t(i));
            if (i + 1 < r.size() && r[i + 1].Op != OpMove) unbounded_.push_back(int32_t(i + 1));
            continue;
        }
        if (!any) x0_ = x1_ = r[i].X, y0_ = y1_ = r[i].Y, any = true;
        x0_ = std::min(x0_, double(r[i].X)), x1_ = std::max(x1_, double(r[i].X));
        y0_ = std::min(y0_, double(r[i].Y)), y1_ = std::max(y1_, double(r[i].Y));
    }
    std::sort(unbounded_.begin(), unbounded_.end());
    unbounded_.erase(std::unique(unbounded_.begin(), unbounded_.end()), unbounded_.end());
    // Far above what rounding moves a crossing, far below a bin's width.
    tolerance_ = 1e-6 * (x1_ - x0_ + y1_ - y0_ + 1);
}

TMirrorCrestPencils::~TMirrorCrestPencils() = default;

const TMirrorCrestPencils::TPencil* TMirrorCrestPencils::Pencil(int32_t record, bool foot) const {
    if (record < 0 || size_t(record) >= crest_.Records.size()) return nullptr;
    TSlot& slot = slots_[size_t(record) * 2 + (foot ? 0 : 1)];
    std::call_once(slot.Once, [&] {
        auto p = std::make_unique<TPencil>();
        const TVectorRecord& b = crest_.Records[size_t(record)];
        if (!Finite(b)) return;
        if (foot) {
            if (record == 0) return;
            const TVectorRecord& a = crest_.Records[size_t(record) - 1];
            const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, l = std::hypot(dx, dy);
            if (!(l > 0) || !std::isfinite(l)) return;
            p->Ux = dx / l, p->Uy = dy / l;
        } else {
            p->Radial = true, p->Cx = b.X, p->Cy = b.Y;
        }
        // Each bounded segment's range of the parameter, widened by the tolerance (an interval
        // that wraps at pi as two).
        const std::vector<TVectorRecord>& r = contours_.Records();
        struct TRange {
            double Lo, Hi;
            int32_t Segment;
        };
        std::vector<TRange> ranges;
        const double tol = tolerance_;
        for (size_t i = 1; i < r.size(); ++i) {
            if (r[i].Op == OpMove || !Finite(r[i]) || !Finite(r[i - 1])) continue;
            const double ax = r[i - 1].X, ay = r[i - 1].Y, bx = r[i].X, by = r[i].Y;
            if (!p->Radial) {
                const double ta = ax * p->Ux + ay * p->Uy, tb = bx * p->Ux + by * p->Uy;
                ranges.push_back({std::min(ta, tb) - tol, std::max(ta, tb) + tol, int32_t(i)});
                continue;
            }
            const double rho = SegmentDistance(p->Cx, p->Cy, ax, ay, bx, by);
            const double aa = std::atan2(ay - p->Cy, ax - p->Cx);
            double delta = std::atan2(by - p->Cy, bx - p->Cx) - aa;
            if (delta > M_PI) delta -= 2 * M_PI;
            if (delta < -M_PI) delta += 2 * M_PI;
            const double widen = rho > tol ? tol / rho + 1e-12 : M_PI;
            double lo = std::min(aa, aa + delta) - widen, hi = std::max(aa, aa + delta) + widen;
            if (hi - lo >= M_PI) {
                ranges.push_back({0, M_PI, int32_t(i)});
                continue;
            }
            const double shift = std::floor(lo / M_PI) * M_PI;
            lo -= shift, hi -= shift;
            if (hi < M_PI) {
                ranges.push_back({lo, hi, int32_t(i)});
            } else {
                ranges.push_back({lo, M_PI, int32_t(i)});
                ranges.push_back({0, hi - M_PI, int32_t(i)});
            }
        }
        double t0 = 0, t1 = M_PI;
        if (!p->Radial) {
            t0 = std::numeric_limits<double>::infinity(), t1 = -t0;
            for (const TRange& g : ranges) t0 = std::min(t0, g.Lo), t1 = std::max(t1, g.Hi);
            if (ranges.empty()) t0 = 0, t1 = 1;
        }
        // About as many bins as four a segment, fewer where segments span many bins: a bin
        // holds about as many segments as a line crosses.
        double spans = 0;
        const double range = std::max(t1 - t0, 1e-300);
        for (const TRange& g : ranges) spans += (g.Hi - g.Lo) / range;
        const double n = double(ranges.size()) + 1;
        const double bins =
            std::clamp(std::min(4 * n, 15 * n / std::max(spans, 1e-9)), 1.0, double(1 << 18));
        p->Bins = int32_t(bins);
        p->T0 = t0, p->Width = range / double(p->Bins);
        if (!(p->Width > 0) || !std::isfinite(p->Width)) return;
        p->First.assign(size_t(p->Bins) + 1, 0);
        int64_t entries = 0;
        for (const TRange& g : ranges) entries += p->Bin(g.Hi) - p->Bin(g.Lo) + 1;
        if (budget_.fetch_sub(entries + p->Bins) < entries + p->Bins) return;
        for (const TRange& g : ranges)
            for (int32_t k = p->Bin(g.Lo); k <= p->Bin(g.Hi); ++k) ++p->First[size_t(k) + 1];
        for (int32_t k = 0; k < p->Bins; ++k) p->First[size_t(k) + 1] += p->First[size_t(k)];
        p->Segments.resize(size_t(entries));
        std::vector<int32_t> fill(p->First.begin(), p->First.end() - 1);
        for (const TRange& g : ranges)
            for (int32_t k = p->Bin(g.Lo); k <= p->Bin(g.Hi); ++k)
                p->Segments[size_t(fill[size_t(k)]++)] = g.Segment;
        slot.Pencil = std::move(p);
    });
    return slot.Pencil.get();
}

std::optional<bool> TMirrorCrestPencils::CrossingOnLine(int32_t record, bool foot, double fx,
                                                        double fy, double px, double py, double& ex,
                                                        double& ey) const {
    const TPencil* pencil = Pencil(record, foot);
    if (pencil == nullptr) return std::nullopt;
    // How far the line from f through p may stray from the family's line through p within the
    // contours' box: the bins are widened by the tolerance, so half of it is safe.
    const double wx = px - fx, wy = py - fy, w = std::sqrt(wx * wx + wy * wy);
    if (!(w > 0) || !std::isfinite(w)) return std::nullopt;
    const double fx2 = std::max(std::fabs(px - x0_), std::fabs(px - x1_));
    const double fy2 = std::max(std::fabs(py - y0_), std::fabs(py - y1_));
    const double far = std::sqrt(fx2 * fx2 + fy2 * fy2) * (1 + 1e-9);
    const double slant = pencil->Radial ? 0.0 : std::fabs(wx * pencil->Ux + wy * pencil->Uy) / w;
    if (!((slant + 1e-14) * far <= tolerance_ / 2)) return std::nullopt;
    const std::vector<TVectorRecord>& r = contours_.Records();
    // The segments that lie on the line: its bin's and the unbounded ones.
    const double t = pencil->Radial ? LineAngle(wx, wy) : pencil->Param(px, py);
    const int32_t* begin = nullptr;
    const int32_t* end = nullptr;
    if (t >= pencil->T0 && t <= pencil->T0 + pencil->Width * pencil->Bins) {
        const int32_t k = pencil->Bin(t);
        begin = pencil->Segments.data() + pencil->First[size_t(k)];
        end = pencil->Segments.data() + pencil->First[size_t(k) + 1];
    }
    auto each = [&](const auto& f) {
        for (const int32_t* i = begin; i != end; ++i)
            if (f(*i)) return true;
        for (int32_t i : unbounded_)
            if (f(i)) return true;
        return false;
    };
    // The candidates as the plain scan takes them, nearest first (the earlier record on a tie).
    struct TOffer {
        double D2, X, Y;
        int32_t I;
    };
    TOffer offers[16];
    std::vector<TOffer> more;
    int32_t count = 0;
    each([&](int32_t i) {
        const TVectorRecord &a = r[size_t(i) - 1], &b = r[size_t(i)];
        double s = 0, u = 0;
        if (!CrossLine(fx, fy, px, py, a.X, a.Y, b.X, b.Y, s, u)) return false;
        const double x = fx + u * (px - fx), y = fy + u * (py - fy);
        const double d2 = (x - px) * (x - px) + (y - py) * (y - py);
        if (!(d2 < kFarCrossing)) return false;
        if (count < 16)
            offers[count++] = {d2, x, y, i};
        else
            more.push_back({d2, x, y, i});
        return false;
    });
    if (!more.empty()) more.insert(more.begin(), offers, offers + count);
    TOffer* first = more.empty() ? offers : more.data();
    TOffer* last = first + (more.empty() ? count : int32_t(more.size()));
    std::sort(first, last, [](const TOffer& a, const TOffer& b) {
        return a.D2 < b.D2 || (a.D2 == b.D2 && a.I < b.I);
    });
    for (const TOffer* o = first; o != last; ++o) {
        // Whatever could hide the candidate lies on the line between p and it, so in the bin.
        const bool hidden = each(
            [&](int32_t i) { return Blocks(r[size_t(i) - 1], r[size_t(i)], px, py, o->X, o->Y); });
        if (hidden) continue;
        ex = o->X, ey = o->Y;
        return true;
    }
    return false;
}

// ---- The height ------------------------------------------------------------------------------

namespace {

struct TCrestPoint {
    double X = 0, Y = 0, Factor = 1;
    int32_t Record = -1; // the record it lies on: its foot on the segment ending there, or itself
    bool Foot = false;
    double Distance = 0; // from the point it is nearest to
};

// The crest point nearest to p: a move counts as a vertex, every other record with its
// predecessor as a segment (its foot within it, else the record itself).
bool NearestCrestPoint(const TMirrorCrestLine& c, double px, double py, TCrestPoint& f) {
    constexpr double kNoCrest = std::numeric_limits<double>::infinity();
    double best = kNoCrest, bestD2 = kNoCrest;
    for (size_t i = 0; i < c.Records.size(); ++i) {
        const TVectorRecord& b = c.Records[i];
        TCrestPoint q{b.X, b.Y, c.Factors[i], int32_t(i), false};
        if (i > 0 && b.Op != OpMove) {
            const TVectorRecord& a = c.Records[i - 1];
            const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
            const double l2 = dx * dx + dy * dy;
            const double s = l2 > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / l2 : -1;
            if (s >= 0 && s <= 1)
                q = {a.X + s * dx, a.Y + s * dy,
                     c.Factors[i - 1] + s * (double(c.Factors[i]) - c.Factors[i - 1]), int32_t(i),
                     true};
        }
        // A squared distance clearly beyond the best one's cannot win, nor can the same place
        // again (a segment's start after its move): the distance itself (rounded as before) is
        // taken only where it may.
        const double d2 = (q.X - px) * (q.X - px) + (q.Y - py) * (q.Y - py);
        if (d2 > bestD2 * (1 + 1e-9) || (q.X == f.X && q.Y == f.Y && best < kNoCrest)) continue;
        const double d = Dist(px, py, q.X, q.Y);
        if (d < best) best = d, bestD2 = d2, f = q, f.Distance = d;
    }
    return best < kNoCrest;
}

// The crossing nearest to p of the line through e and p with the crest's segments.
bool CrestCrossing(const TMirrorCrestLine& c, double ex, double ey, double px, double py,
                   TCrestPoint& g) {
    double best = std::numeric_limits<double>::infinity(), bestD2 = best;
    for (size_t i = 1; i < c.Records.size(); ++i) {
        if (c.Records[i].Op == OpMove) continue;
        const TVectorRecord &a = c.Records[i - 1], &b = c.Records[i];
        double s = 0, u = 0;
        if (!CrossLine(ex, ey, px, py, a.X, a.Y, b.X, b.Y, s, u)) continue;
        const double x = ex + u * (px - ex), y = ey + u * (py - ey);
        // As for the nearest crest point: the distance is taken only where it may win.
        const double d2 = (x - px) * (x - px) + (y - py) * (y - py);
        if (d2 > bestD2 * (1 + 1e-9)) continue;
        const double d = Dist(px, py, x, y);
        if (d < best)
            best = d, bestD2 = d2,
            g = {x, y, c.Factors[i - 1] + s * (double(c.Factors[i]) - c.Factors[i - 1])};
    }
    return best < std::numeric_limits<double>::infinity();
}

double ProfileAt(const TProfileCurve& p, double r, double factor) {
    if (std::isnan(r)) return r;
    if (r >= 1) return double(p.EndHeight) * factor;
    const double k = p.Step > 0 ? std::trunc(r * p.Length / p.Step) : 0;
    const size_t i = size_t(std::clamp(k, 0.0, double(kProfileSamples - 1)));
    return double(p.Samples[i]) * factor;
}

} // namespace

std::optional<double> MirrorCrestHeight(const TMirrorCrestContours& contours,
                                        const TMirrorCrestLine& crest, const TProfileCurve& profile,
                                        uint8_t rule, double px, double py, bool indexed,
                                        int32_t* nearestHint, const TMirrorCrestPencils* pencils,
                                        TMirrorCrestNearBuckets* near) {
    TCrestPoint f;
    if (!NearestCrestPoint(crest, px, py, f)) return std::nullopt;
    double chord = 0, d = 0, factor = f.Factor;
    // Rule 1's chord from the crest point through p to the contour.
    bool found1 = false;
    double e1x = 0, e1y = 0;
    const bool onCrest = f.Distance < 1e-9;
    if (rule != CrestNearestContour && !onCrest) {
        std::optional<bool> binned;
        if (indexed && pencils != nullptr)
            binned = pencils->CrossingOnLine(f.Record, f.Foot, f.X, f.Y, px, py, e1x, e1y);
        found1 = binned ? *binned : contours.CrossingOnLine(f.X, f.Y, px, py, e1x, e1y, indexed);
    }
    // On the crest rule 1's chord has no direction (nor has rule 3's along the crest): the point
    // takes the crest's height.
    if (onCrest && rule != CrestNearestContour) return ProfileAt(profile, 1, f.Factor);
    if (rule == CrestAlongCrestLine) {
        if (!found1) return std::nullopt;
        chord = Dist(f.X, f.Y, e1x, e1y), d = Dist(px, py, e1x, e1y);
    } else {
        double e2x = 0, e2y = 0;
        if (!contours.Nearest(px, py, e2x, e2y, indexed, nearestHint, near)) return std::nullopt;
        if (rule == CrestNearestContour) {
            d = Dist(px, py, e2x, e2y);
            chord = f.Distance + d;
        } else {
            const double chord1 = found1 ? Dist(f.X, f.Y, e1x, e1y) : kMissingChord;
            TCrestPoint g;
            const bool found2 = CrestCrossing(crest, e2x, e2y, px, py, g);
            const double chord2 = found2 ? Dist(g.X, g.Y, e2x, e2y) : kMissingChord;
            if (!found1 && !found2) return std::nullopt;
            if (found2 && chord2 <= chord1) {
                chord = chord2, d = Dist(px, py, e2x, e2y), factor = g.Factor;
            } else {
                chord = chord1, d = Dist(px, py, e1x, e1y), factor = f.Factor;
            }
        }
    }
    if (!(chord > 0)) return 0.0;
    return ProfileAt(profile, d / chord, factor);
}

TGeneratorInputError RasterizeMirrorCrestGrid(
    TGeneratorGrid& grid, const std::vector<TVectorRecord>& contours, const TExtentsPairH2R& bounds,
    const std::vector<TVectorRecord>& crestRecords, const TProfileCurve& profile,
    const TMirrorCrestValues& v, TProgress& progress, int threads) {
    const TReliefHeader& h = grid.Header;
    if (contours.size() < 2 || crestRecords.empty() || grid.Rows <= 0 || grid.Columns <= 0 ||
        !(h.ZStep > 0))
        return TGeneratorInputError::None;
    const TMirrorCrestContours index(contours);
    const TMirrorCrestLine crest = MakeMirrorCrestLine(crestRecords);
    std::optional<TMirrorCrestPencils> pencils;
    if (v.Rule != CrestNearestContour) pencils.emplace(index, crest);
    const int32_t step = std::max<int32_t>(v.ColumnStep, 1);
    const TGeneratorInputError e = ScanContourRows(
        grid, contours.data(), int32_t(contours.size()), bounds, TRowScanCrossingRule::Fail,
        progress, threads, [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
            // The nearest contour point's record of the last point, the next one's likely winner.
            int32_t hint = -1;
            TMirrorCrestNearBuckets near;
            for (const TColumnSpan& s : spans)
                for (int32_t j = s.First; j <= s.Last; ++j) {
                    if (step > 1 && j % step != 0 && j > s.First + 1 && j < s.Last - 1) continue;
                    const double x = double(j) * h.PitchX + h.OriginX;
                    const auto height =
                        MirrorCrestHeight(index, crest, profile, v.Rule, x, y, true, &hint,
                                          pencils ? &*pencils : nullptr, &near);
                    // Damaged crest factors give no height rather than a wrapped one.
                    if (!height || !std::isfinite(*height + v.BaseHeight)) continue;
                    const double z = RoundHalfEven((*height + v.BaseHeight) / h.ZStep);
                    const int16_t value = int16_t(std::clamp(z, -32766.0, 32767.0));
                    if (value > row[j]) row[j] = value;
                }
        });
    if (e == TGeneratorInputError::None && step > 1) FillGapsAlongRows(grid, step);
    return e;
}

} // namespace vumo
