// Relief objects stored with a second file behind their contours (the surface's net, the mirror
// crest's line): the input as an object's records, split at its separator, the net and the crest
// read back and both kernels run on a small grid over the contours.
#include "fuzz/FuzzTarget.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/MirrorCrest.h"
#include "relief/generators/Surface.h"
#include "state/Progress.h"

#include <algorithm>
#include <cmath>

namespace vumo::fuzz::relief_second_files {

namespace {
constexpr char kContours[] = "Object.TMP", kSecond[] = "Second.TMP";

TVectorRecord Rec(uint8_t op, float x, float y, float z) {
    TVectorRecord r{};
    r.Op = op, r.X = x, r.Y = y, r.Z = z;
    return r;
}

// A grid of at most 24 x 24 points over the bounds.
bool SmallGrid(const TExtentsPairH2R& b, TGeneratorGrid& g) {
    const float w = b.Max.X - b.Min.X, h = b.Max.Y - b.Min.Y;
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0.01f) || !(h > 0.01f) || w > 1e5f ||
        h > 1e5f)
        return false;
    const float pitch = std::max(w, h) / 23;
    BuildReliefHeader(g.Header, 24, 24, 0, 0, pitch, pitch, 0.01f, b.Min.X, b.Min.Y, 0, "fuzz");
    g.Rows = g.Columns = 24;
    g.Cells.assign(24 * 24, kEmptyReliefHeight);
    return true;
}
} // namespace

void RunInput(const uint8_t* data, size_t size) {
    PutFile(kContours, data, size);
    if (SplitMarkedPathFile(kContours, kSecond) != TGeneratorInputError::None) return;
    std::vector<TVectorRecord> contours, second;
    TExtentsPairH2R bounds{};
    if (ReadSelectionWithBounds(kContours, contours, bounds) != TGeneratorInputError::None ||
        ReadSelectionFile(kSecond, second) != TGeneratorInputError::None)
        return;
    // Each segment costs every point of the grid: large inputs say nothing more.
    if (contours.size() > 400 || second.size() > 400) return;
    TGeneratorGrid grid;
    if (!SmallGrid(bounds, grid)) return;
    TNoProgress none;
    const int16_t side = int16_t(std::clamp<size_t>(second.size() % 7, 3, 6));
    const TSurfaceNet net = SurfaceNetFromRecords(second, side, side);
    for (uint8_t mode : {SurfaceLinear, SurfaceSpline})
        RasterizeSurfaceGrid(grid, contours, bounds, net, mode, 0.5f, none, 1);
    TProfileCurve profile;
    BuildProfileCurve({{1, 0, 0}, {5, 1, 1}}, profile);
    for (uint8_t rule : {1, 2, 3}) {
        TMirrorCrestValues v;
        v.Rule = rule, v.ColumnStep = rule;
        RasterizeMirrorCrestGrid(grid, contours, bounds, second, profile, v, none, 1);
    }
}

std::vector<TSeed> Seeds() {
    // A square with a 3 x 3 net behind it, and a square with a crest of two points.
    std::vector<TVectorRecord> surface = {Rec(11, 0, 0, -1001), Rec(10, 10, 0, 0),
                                          Rec(10, 10, 10, 0), Rec(10, 0, 10, 0), Rec(10, 0, 0, 0)};
    for (int r = 0; r < 3; ++r) {
        surface.push_back(Rec(10, -1, float(6 * r - 1), r == 0 ? -10001 : -10000));
        for (int c = 0; c < 3; ++c)
            surface.push_back(Rec(12, float(6 * c - 1), float(6 * r - 1), float(r + c)));
    }
    std::vector<TVectorRecord> crest(surface.begin(), surface.begin() + 5);
    crest.push_back(Rec(10, 3, 5, -10001));
    crest.push_back(Rec(12, 3, 5, 1));
    crest.push_back(Rec(12, 7, 5, 0.5f));
    return {{"surface.tmp", RecordBytes(surface)}, {"crest.tmp", RecordBytes(crest)}};
}

VUMO_FUZZ_TARGET(relief_second_files)

} // namespace vumo::fuzz::relief_second_files
