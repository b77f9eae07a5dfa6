// The mirror crest generator: the area inside the selected contours rises towards a crest line
// picked beside them. Every point takes a profile's height at its relative place between a
// contour point (the profile's start) and a crest point (its end), times the height factor that
// the crest carries at that point. Three measuring rules choose the two points.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefObjectParams.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace vumo {

enum TMirrorCrestRule : uint8_t {
    CrestAlongCrestLine = 1, // the contour where the line from the crest point through P meets it
    CrestNearestContour = 2, // the nearest contour point; the chord bends at P
    CrestShorterChord = 3,   // the shorter of the chords of rules 1 and 2 (from the contour)
};

// The crest's height factor at each record: a line of op 12 carries it in Z, op 10 has 1, a move
// takes the factor of the record after it (1 when that is an op-10 line).
std::vector<float> MirrorCrestFactors(const std::vector<TVectorRecord>& crest);

// The buckets near one square of half a bucket a side, kept from point to point along a row by the
// nearest search from a hint: every bucket holding a record whose box lies within Reach of the
// square, nearest first; and the segments that could hide a contour point near (EndX, EndY).
struct TMirrorCrestNearBuckets {
    int64_t Square = -1;
    double Reach = 0;
    std::vector<int32_t> Near;
    std::vector<double> Apart; // of each, the squared distance of its records' box from the square
    bool HasEnd = false;
    double EndX = 0, EndY = 0;
    std::vector<int32_t> Hiders;
};

// The contours (pen-up marks moves) with a grid of buckets over their segments, so that the
// nearest-point and visibility questions look at the segments near the place only.
class TMirrorCrestContours {
  public:
    explicit TMirrorCrestContours(std::vector<TVectorRecord> records);
    const std::vector<TVectorRecord>& Records() const { return records_; }
    // Whether the candidate c is visible from p: no segment crosses the line from p towards c
    // beyond 0.001 of its parameter at a point nearer to p than c. indexed false: every segment
    // is asked (the plain scan, which gives the same answer).
    bool Visible(double px, double py, double cx, double cy, bool indexed = true) const;
    // The nearest contour point of rule 2 (path starts count without the visibility test, a
    // segment's candidate is its foot within it or else its end, and must be visible); false when
    // there is none. hint (indexed only): the record that won at a point near by, or -1; it is
    // set to the record that wins here. A visible candidate of that record bounds the search to
    // the buckets within its distance; the answer is the same with any hint. near (with a hint):
    // the buckets near the last point's square, which the search keeps and asks instead of those
    // round p where it may.
    bool Nearest(double px, double py, double& ex, double& ey, bool indexed = true,
                 int32_t* hint = nullptr, TMirrorCrestNearBuckets* near = nullptr) const;
    // The crossing nearest to p of the straight line through a and p with the segments that is
    // visible from p; false when there is none.
    bool CrossingOnLine(double ax, double ay, double px, double py, double& ex, double& ey,
                        bool indexed = true) const;

  private:
    bool VisibleFrom(double px, double py, double cx, double cy, double wx, double wy,
                     double reach2, bool indexed) const;
    bool SeenNearEnd(double px, double py, double cx, double cy,
                     TMirrorCrestNearBuckets* near) const;
    template <class Candidate>
    bool RingSearch(double px, double py, const Candidate& candidate, double& ex, double& ey,
                    const double* along = nullptr, int32_t* hint = nullptr,
                    TMirrorCrestNearBuckets* near = nullptr) const;
    template <class Offer>
    bool OfferNear(double px, double py, double d2, TMirrorCrestNearBuckets* near,
                   const Offer& offer) const;
    template <class Each>
    void CellsAlong(double ax, double ay, double bx, double by, const Each& each) const;
    int32_t Cell(double v, double origin, int32_t count) const;
    void CellRange(double x, double y, int32_t& i, int32_t& j) const;

    struct TBox {
        double X0, Y0, X1, Y1;
    };

    std::vector<TVectorRecord> records_;
    // The box of every record's segment (of its point for a start), and of every bucket's
    // segments: a search passes over those that lie too far to hold a better answer.
    std::vector<TBox> boxes_, bucketBoxes_;
    double x0_ = 0, y0_ = 0, cell_ = 1;
    int32_t nx_ = 1, ny_ = 1;
    std::vector<std::vector<int32_t>> buckets_; // the records whose segment (or start) is there
    // Of every bucket row, from every column on: the first column whose bucket holds a record
    // (nx_ when none), so that a search passes over empty buckets at once.
    std::vector<int32_t> nextFull_;
};

// The crest with its factors.
struct TMirrorCrestLine {
    std::vector<TVectorRecord> Records;
    std::vector<float> Factors;
};
TMirrorCrestLine MakeMirrorCrestLine(const std::vector<TVectorRecord>& crest);

// The contour segments sorted by the lines along which rule 1 measures: where a point's nearest
// crest point is the foot on a crest segment, its line runs across that segment, parallel to the
// lines of the other points with a foot there; where it is a crest vertex, its line passes
// through the vertex. For each such family of lines the segments are binned by the line they lie
// on (widened a little for rounding), so that a line's crossings and whatever could hide them
// are the few segments of its bin. The families are binned when first asked for, within a memory
// budget; the crossing search answers as CrossingOnLine does, or not at all (the caller asks
// the contours then).
class TMirrorCrestPencils {
  public:
    TMirrorCrestPencils(const TMirrorCrestContours& contours, const TMirrorCrestLine& crest);
    ~TMirrorCrestPencils();
    TMirrorCrestPencils(const TMirrorCrestPencils&) = delete;
    TMirrorCrestPencils& operator=(const TMirrorCrestPencils&) = delete;
    // The crossing of the line from the crest point (fx, fy) through p, where that point is the
    // foot on the crest segment that ends at record (foot true) or the record itself: nullopt
    // when the bins cannot answer, else whether there is one, and where.
    std::optional<bool> CrossingOnLine(int32_t record, bool foot, double fx, double fy, double px,
                                       double py, double& ex, double& ey) const;

  private:
    struct TPencil;
    const TPencil* Pencil(int32_t record, bool foot) const;

    const TMirrorCrestContours& contours_;
    const TMirrorCrestLine& crest_;
    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, tolerance_ = 0;
    std::vector<int32_t> unbounded_; // segments with an end that is no finite point: in every bin
    struct TSlot;
    mutable std::vector<TSlot>
        slots_; // of every crest record: its foot family, then its vertex family
    mutable std::atomic<int64_t> budget_;
};

struct TMirrorCrestValues {
    uint8_t Rule = CrestNearestContour;
    float BaseHeight = 0;
    int32_t ColumnStep = 1;
};

// The height H at p (before the base height): the profile at d / D times the crest factor; none
// where the rule finds no contour point (rule 1 without a crossing leaves the point empty).
// nearestHint, near: as for TMirrorCrestContours::Nearest, carried from point to point along a row;
// pencils (indexed only): the binned contours of this crest, asked first for rule 1's crossing.
std::optional<double> MirrorCrestHeight(const TMirrorCrestContours& contours,
                                        const TMirrorCrestLine& crest, const TProfileCurve& profile,
                                        uint8_t rule, double px, double py, bool indexed = true,
                                        int32_t* nearestHint = nullptr,
                                        const TMirrorCrestPencils* pencils = nullptr,
                                        TMirrorCrestNearBuckets* near = nullptr);

// Raises the begun grid inside the contours: a computed point takes round((H + base) / Z step),
// held to the int16 range, where that is higher than what is there. With a column step above 1
// only the columns j with j mod step 0 and the first two and last two of a span are computed and
// the gaps filled along the rows. Rows are shared out among the threads (0: as many as the
// machine has); any count gives the same grid.
TGeneratorInputError
RasterizeMirrorCrestGrid(TGeneratorGrid& grid, const std::vector<TVectorRecord>& contours,
                         const TExtentsPairH2R& bounds, const std::vector<TVectorRecord>& crest,
                         const TProfileCurve& profile, const TMirrorCrestValues& values,
                         TProgress& progress, int threads = 0);

// ---- The object --------------------------------------------------------------------------------

// The kernel on the contours of "VekAR1.TMP" and the crest of "VekAR3.TMP" with the profile of
// the transition type, combined into the working relief by the logic code.
TGeneratorEnd RasterizeMirrorCrest(const TFeatureSURFA3& values, TProgress& progress);
void EditMirrorCrestObject(uint8_t create);
void RecomputeMirrorCrestObject(int32_t n);

} // namespace vumo
