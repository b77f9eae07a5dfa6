/*
 * Turns a drawn profile curve into heights for hatch lines around stamp contours. The chosen
 * profile is judged, offset to the path of the tool centre and sampled into a file, which the two
 * engines later load as their curve. Both engines sample the contours into points, sort these into
 * a grid and give the hatch its heights by distance to the points. The relief engine weights its
 * points by up to three layer rules, while the contour converter goes by the nearest point alone.
 * The stages share work files and PendingErrorCode, so the profile must be prepared and confirmed
 * before an engine runs, and new paths replace the old layers only at the commit.
 */
#include "cam/stamp/StampProfile.h"

#include "cam/CorrectionSettings.h"
#include "cam/stamp/ProfileCurves.h"
#include "cam/stamp/StampFiles.h"
#include "cam/tools/ToolEditor.h"
#include "cam/tools/ToolTable.h"
#include "kernel/EngineFiles.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolShape.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerText.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace vumo {

namespace {

// PrepareStampProfile writes this file and both engines load it, so the curve they use is the one
// from the last preparation that got as far as writing.
constexpr const char* kEngineProfile = kVekAR12;

std::vector<TVectorRecord> ReadProfile(std::string_view file) {
    return ReadAnyRecords(file, kStampProfileRecords);
}

// When the file can't be created the function returns without a sign to the caller.
void WriteRecords(std::string_view file, const std::vector<TVectorRecord>& records) {
    TGuardedFile<TVectorRecord> f;
    if (!f.Create(file)) return;
    f.Write(records.data(), static_cast<int32_t>(records.size()));
    f.Close();
}

// Contour points in square cells of the profile length, so that a query looks only at the
// points that can lie within that length.
class TPointGrid {
  public:
    // The lower bound keeps Cell from dividing by zero when a curve has no length.
    TPointGrid(const TSampledPoints& points, float cell) : cell_(std::max(cell, 0.01f)) {
        points.ForEach(
            [&](const TSampledPoint& p) { cells_[Key(Cell(p.X), Cell(p.Y))].push_back(p); });
    }
    // A point no farther away than one cell size lies in the cell of the query or one of its eight
    // neighbours, so nine lookups are enough. Points beyond that distance are handed over too, so
    // f must test the distance itself.
    template <class F> void Near(float x, float y, F f) const {
        const int64_t cx = Cell(x), cy = Cell(y);
        for (int64_t i = cx - 1; i <= cx + 1; ++i)
            for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                const auto at = cells_.find(Key(i, j));
                if (at == cells_.end()) continue;
                for (const TSampledPoint& p : at->second) f(p);
            }
    }

  private:
    // Rounding down rather than towards zero keeps the cells equally wide across the origin: with
    // cell size 2, the value -1 falls in cell -1 and 1 in cell 0.
    int64_t Cell(float v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
    // The column goes into the upper 32 bits and the row into the lower ones. Without the mask a
    // negative row would flip the column bits through its sign extension.
    static int64_t Key(int64_t i, int64_t j) { return (i << 32) ^ (j & 0xffffffff); }
    float cell_;
    std::unordered_map<int64_t, std::vector<TSampledPoint>> cells_;
};

long Nearest(float v) {
    return std::lround(v);
}

// Takes the nearest sample without interpolating; an index outside the table gives the first or
// last sample.
float SampleAt(const TProfileCurve& c, float index) {
    const long k = std::clamp(Nearest(index), 0L, long{kProfileSamples - 1});
    return c.Samples[static_cast<size_t>(k)];
}

// The plain rule: the profile at the smallest distance to any contour point.
float PlainHeight(const TPointGrid& grid, const TProfileCurve& c, float x, float y) {
    // With no point in the neighbouring cells this huge distance remains, and the test below then
    // gives the end height.
    float d = 1e30f;
    grid.Near(x, y, [&](const TSampledPoint& p) { d = std::min(d, std::hypot(x - p.X, y - p.Y)); });
    if (d >= c.Length || c.Step <= 0) return c.EndHeight;
    return SampleAt(c, d / c.Step);
}

// The weighted rule of the profile relief paths.
float WeightedHeight(const TPointGrid& grid, const TProfileCurve& c, float x, float y) {
    // Each point acts as a copy of the profile scaled by its weight, in reach as well as in depth
    // below the end height, and the lowest result wins. With H 4, L 10 and weight 0.5 the reach is
    // 5; at distance 2 the profile is read at 4, and a sample of 1 there gives 1 * 0.5 + 0.5 * 4 =
    // 2.5. Weight 1 gives the unscaled profile.
    const float H = c.EndHeight, L = c.Length;
    float h = H;
    if (c.Step <= 0) return h;
    grid.Near(x, y, [&](const TSampledPoint& p) {
        const float w = p.W;
        // Written as a negation so that a NaN weight is skipped as well; the division by w below
        // needs a positive value.
        if (!(w > 0)) return;
        const float d = std::hypot(x - p.X, y - p.Y);
        if (!(L * w > d)) return;
        h = std::min(h, SampleAt(c, d / w / c.Step) * w + (1 - w) * H);
    });
    return h;
}

// Writes the 3D records of a hatch file with their heights: the weighted rule keeps every change
// of height, the plain rule merges changes up to 0.0005 into one run.
void WriteHatchWithHeights(const std::vector<TVectorRecord>& hatch, std::string_view output,
                           float step, bool weighted, const TPointGrid& grid,
                           const TProfileCurve& curve) {
    SetColour(CurrentLayerColour());
    THatchHeightRule rule;
    rule.rounded = true;
    rule.runsAcrossSegments = !weighted;
    rule.lines3D = !weighted;
    rule.tolerance = weighted ? 0 : 0.0005f;
    rule.escEvery = 8;
    rule.draw = true;
    const float part = weighted ? step : 1.01f * step;
    WriteHatchHeights(
        hatch, output, 1000, rule,
        [&](float x, float y) {
            return weighted ? WeightedHeight(grid, curve, x, y) : PlainHeight(grid, curve, x, y);
        },
        [part](const TVectorRecord&, const TVectorRecord&) { return part; });
}

// Looks at the same first 5000 records as JudgeStampProfile, so that both speak of the same end
// point; without a point it gives 0.
float LastPointX(const std::vector<TVectorRecord>& profile) {
    float x = 0;
    for (size_t i = 0; i < profile.size() && i < kStampProfileRecords; ++i)
        if (profile[i].Op == OpMove || profile[i].Op == OpLine || profile[i].Op == OpLine3D)
            x = profile[i].X;
    return x;
}

} // namespace

// The first fault in record order among several paths and running backwards is kept, but too few
// points or a start off the origin override both. Points are compared with the start X and not
// with their predecessor: X values 0, 5, 3, 8 pass, while 0, 5, -1 run backwards. The extents are
// filled in for faulty profiles too.
uint8_t JudgeStampProfile(const std::vector<TVectorRecord>& profile, TExtentsPairH2R& e) {
    e = TExtentsPairH2R{};
    size_t points = 0;
    bool first = true;
    uint8_t state = StampProfileValid;
    float startX = 0, startY = 0;
    for (size_t i = 0; i < profile.size() && i < kStampProfileRecords; ++i) {
        const TVectorRecord& r = profile[i];
        if (r.Op != OpMove && r.Op != OpLine && r.Op != OpLine3D) continue;
        if (r.Op == OpMove && !first && state == StampProfileValid) state = StampProfileManyPaths;
        if (first) {
            startX = r.X, startY = r.Y;
            // The extents start from the first point, not from zero, or the origin would be
            // counted in for a profile lying elsewhere.
            e.Min = e.Max = TH2RRecord{0, r.X, r.Y};
            first = false;
        } else if (r.X < startX && state == StampProfileValid) {
            state = StampProfileBackwards;
        }
        e.Min.X = std::min(+e.Min.X, +r.X), e.Min.Y = std::min(+e.Min.Y, +r.Y);
        e.Max.X = std::max(+e.Max.X, +r.X), e.Max.Y = std::max(+e.Max.Y, +r.Y);
        ++points;
    }
    if (points < 2) return StampProfileEmpty;
    if (std::fabs(startX) > 0.001f || std::fabs(startY) > 0.001f) return StampProfileOffOrigin;
    // A profile must end right of its start (a closed one comes back to it): the tool's path
    // over it spans its start to its end.
    if (state == StampProfileValid && !(LastPointX(profile) - startX > 0.001f))
        state = StampProfileBackwards;
    return state;
}

// Builds the upper envelope of the tool positions: at each X the tool stands as high as the
// highest segment within its radius forces it. A level profile at Y 0 with radius 3 gives Y 3
// throughout, for the ball and the flat bottom alike. With fewer than two usable points, those
// points come back without an offset.
std::vector<TVectorRecord> OffsetProfileForTool(const std::vector<TVectorRecord>& profile,
                                                float radius, bool ball) {
    std::vector<TVectorRecord> pts;
    for (const TVectorRecord& r : profile)
        // A damaged profile file may hold non-finite values: its points are skipped.
        if ((r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) && std::isfinite(r.X) &&
            std::isfinite(r.Y))
            pts.push_back(r);
    if (pts.size() < 2) return pts;
    const float xmin = pts.front().X, xmax = pts.back().X;
    const double r = std::max(radius, 0.0f);
    const int n = 1000;
    std::vector<TVectorRecord> out;
    for (int j = 0; j <= n; ++j) {
        const double x = xmin + (static_cast<double>(xmax) - xmin) * j / n;
        double y = -1e30;
        // The highest the tool can stand over x: over each segment within its reach, at the ends
        // of that part or, for a ball, where the ball touches the segment's line.
        for (size_t i = 1; i < pts.size(); ++i) {
            const double ax = pts[i - 1].X, ay = pts[i - 1].Y, bx = pts[i].X, by = pts[i].Y;
            // The part of the segment under the tool, which reaches from x - r to x + r. The small
            // tolerance below keeps a segment that just touches this range from being lost to
            // rounding.
            const double lo = std::max(std::min(ax, bx), x - r),
                         hi = std::min(std::max(ax, bx), x + r);
            if (lo > hi + 1e-9) continue;
            const double dx = bx - ax;
            const double slope = std::fabs(dx) > 1e-12 ? (by - ay) / dx : 0;
            const auto at = [&](double px) {
                // A vertical segment has no slope to follow, so its upper end counts, as the tool
                // must clear that.
                const double py = std::fabs(dx) > 1e-12 ? ay + slope * (px - ax) : std::max(ay, by);
                const double d = px - x;
                // The clamp to zero guards the root against a tiny negative value when px lies at
                // the very edge of the ball.
                return py + (ball ? std::sqrt(std::max(0.0, r * r - d * d)) : r);
            };
            y = std::max({y, at(lo), at(hi)});
            if (ball && std::fabs(dx) > 1e-12) {
                // The height over a sloped line peaks where the ball is tangent to it. With slope
                // 0.75 and r 5 the offset is 0.75 * 5 / 1.25 = 3 and the ball height there 4, so
                // the centre stands 0.75 * 3 + 4 = 6.25 above the line at x. A tangent point
                // outside the part within reach doesn't count, as the ends cover that case.
                const double touch = x + slope * r / std::sqrt(1 + slope * slope);
                if (touch >= lo && touch <= hi) y = std::max(y, at(touch));
            }
        }
        // No segment lies within reach of this x, so no point is written; the first point that is
        // written becomes the move.
        if (y < -1e29) continue;
        out.push_back(TVectorRecord{out.empty() ? uint8_t{OpMove} : uint8_t{OpLine},
                                    static_cast<float>(x), static_cast<float>(y), 0});
    }
    return out;
}

// Works in two passes: first the centre path is brought to even X spacing, then it is walked by
// its own length, so steep flanks get as many samples per length as flat ones. The centre points
// must ascend in X, as OffsetProfileForTool delivers them. With fewer than two points only the
// opening move at the origin is returned.
std::vector<TVectorRecord> SampleStampProfile(const std::vector<TVectorRecord>& centre,
                                              float profileTop, float radius, float step,
                                              int32_t kind, uint8_t mode) {
    std::vector<TVectorRecord> out{TVectorRecord{OpMove, 0, 0, 0}};
    if (centre.size() < 2) return out;
    // Resampled evenly in X, at most 5000 points.
    const float xmin = centre.front().X, xmax = centre.back().X;
    // A path 100 wide gets a spacing of about 0.02; below a width of 49.99 the minimum of 0.01
    // applies and fewer than 5000 points arise.
    const float spacing = std::max((xmax - xmin) / 4999, 0.01f);
    std::vector<std::pair<float, float>> path;
    size_t i = 1;
    for (float x = xmin; x <= xmax + 1e-6f && path.size() < 5000; x += spacing) {
        while (i + 1 < centre.size() && centre[i].X < x) ++i;
        const TVectorRecord &a = centre[i - 1], &b = centre[i];
        const float dx = b.X - a.X;
        const float y = dx != 0 ? a.Y + (b.Y - a.Y) * (x - a.X) / dx : b.Y;
        path.push_back({x, y});
    }
    if (ProfileConverter(kind) == 3) {
        std::vector<std::pair<float, float>> cut;
        for (size_t k = 0; k < path.size(); ++k) {
            if (path[k].first >= 0) {
                // The cut gets an exact point at X 0 by interpolation: between (-1, 2) and (3, 6)
                // t is 0.25, which gives (0, 3).
                if (k > 0 && path[k - 1].first < 0 && cut.empty()) {
                    const auto &a = path[k - 1], &b = path[k];
                    const float t = -a.first / (b.first - a.first);
                    cut.push_back({0, a.second + (b.second - a.second) * t});
                }
                cut.push_back(path[k]);
            }
        }
        path = cut;
    }
    if (path.size() < 2) return out;
    // A step of 0 would stay at the start for ever.
    const float s = std::max(step, 0.001f);
    // Turns centre heights into depths: over a level stretch at the profile top the centre stands
    // at top and the depth is 0. With profile top 2 and radius 3, a centre at Y 3 gives depth 2.
    const float top = profileTop + radius;
    // Both values are lengths along the path and carry on across segments, so the step doesn't
    // restart at a corner. On a path of length 10 with step 3, mode 0 samples at 3, 6 and 9, other
    // modes at 0, 3, 6 and 9; the rest at the end gets no sample.
    double walked = 0, next = mode == 0 ? s : 0;
    for (size_t k = 1; k < path.size(); ++k) {
        const auto &a = path[k - 1], &b = path[k];
        const double len = std::hypot(b.first - a.first, b.second - a.second);
        while (next <= walked + len && out.size() < 200000) {
            // Segments of length zero do occur: when a point lies exactly at X 0, the cut above
            // enters it twice.
            const double t = len > 0 ? (next - walked) / len : 0;
            const float x = static_cast<float>(a.first + (b.first - a.first) * t);
            const float y = static_cast<float>(a.second + (b.second - a.second) * t);
            out.push_back(TVectorRecord{OpLine, x, top - y, 0});
            next += s;
        }
        walked += len;
    }
    return out;
}

// An empty profile or one off the origin returns before any file is written, so the files of the
// previous preparation stay. Backwards or multiple paths are still offset and sampled, and it is
// ConfirmStampProfile that refuses them.
uint8_t PrepareStampProfile(TCorrectionSettings& settings, uint8_t mode, const TToolRecord& tool) {
    const std::vector<TVectorRecord> profile = ReadProfile(StampFile(kChosenProfileFile).view());
    // The read stops at the record limit, so a full list is taken as a sign that the profile may
    // be longer than what is used.
    if (profile.size() >= kStampProfileRecords) ShowErrorByNumber(27);
    TExtentsPairH2R e{};
    uint8_t state = JudgeStampProfile(profile, e);
    if (state == StampProfileOffOrigin) ShowInfo(GetText(1813, -40) + "\r\n" + GetText(1452, -40));
    if (state == StampProfileEmpty || state == StampProfileOffOrigin) return state;
    const TToolShape shape = TToolShape::Of(tool);
    const bool ball = shape.HasBall();
    const float radius = shape.TipRounding();
    const std::vector<TVectorRecord> centre = OffsetProfileForTool(profile, radius, ball);
    WriteRecords(StampFile(kVekAR1).view(), centre);
    const std::vector<TVectorRecord> sampled = SampleStampProfile(
        centre, e.Max.Y, radius, settings.ProfileStep, settings.ProfileKind, mode);
    WriteRecords(StampFile(kEngineProfile).view(), sampled);
    if (mode == 0) settings.ProfileWidth = e.Max.X - e.Min.X;
    return state;
}

bool ConfirmStampProfile(const TCorrectionSettings& settings, uint8_t state, float& flankCosine) {
    TToolRecord tool{};
    GetTool(static_cast<int16_t>(settings.ProfileTool), tool);
    if (!CheckToolComplete(tool, 30)) return false;
    flankCosine = TToolShape::Of(tool).FlankCosine();
    // An unusable profile leaves the tool-path layers as they were.
    switch (state) {
    case StampProfileValid:
        break;
    case StampProfileEmpty:
        ShowErrorByNumber(42);
        return false;
    case StampProfileBackwards:
        ShowErrorByNumber(86);
        return false;
    case StampProfileManyPaths:
        ShowErrorByNumber(87);
        return false;
    // Takes in the profile off the origin, for which PrepareStampProfile has already shown its
    // message.
    default:
        return false;
    }
    tool.FEt = 0;
    TToolBlock block{};
    FillToolBlock(kProfilePathLayer, tool, block, PathKindStampProfile);
    TGuardedFile<TVectorRecord> f(kToolBlockHead);
    if (!f.Create(NewProfilePathsFile().view())) return false;
    f.Write(block.Rec, kToolBlockHead);
    f.Close();
    return true;
}

Str255 NewProfilePathsFile() {
    return StampFile(kNewProfilePathsFile);
}

// The new records are held in memory before their file is deleted, and the old layers are emptied
// only after a line record has been found. A file with moves alone therefore leaves the old layers
// untouched.
bool CommitProfilePaths() {
    const Str255 file = NewProfilePathsFile();
    const std::vector<TVectorRecord> made = ReadAnyRecords(file.view(), INT32_MAX);
    DeleteFileIfExists(file.view());
    const bool paths = std::any_of(made.begin(), made.end(), [](const TVectorRecord& r) {
        return r.Op == OpLine || r.Op == OpLine3D;
    });
    if (!paths) return false;
    DeleteWLayerFiles();
    WriteRecords(WLayerFileName(kProfilePathLayer).view(), made);
    return true;
}

void HatchStampContours(std::string_view contours, float step) {
    HatchProfileContours(contours, step, step / 10);
}

// The hatch is made once, from the contours rendered with index 0; the three rules afterwards only
// add weighted points that change its heights. The layer file is rendered anew for each active
// rule, so hatching and sampling must be done before the loop overwrites it.
void BuildStampProfilePaths(std::string_view output) {
    const TCorrectionSettings s = ReadStampSettings();
    const float step = std::max(+s.ProfileStep, 0.01f);
    DrawViewBackground();
    const Str255 layerFile = StampFile(kVekAR1);
    LayerTextHooks.RenderLayerTextLines(layerFile.view(), 0);
    // A layer without data is no reason to stop, so this code is cleared before the checks that
    // end the run on codes above 1.
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) PendingErrorCode = Code(ErrorCode::None);
    HatchStampContours(layerFile.view(), step);
    if (PendingErrorCode > 1) return;
    TSampledPoints points;
    SampleContourPoints(layerFile.view(), points, 1, step);
    TProfileCurve curve;
    LoadProfileCurve(StampFile(kEngineProfile).view(), curve);
    const float H = curve.EndHeight;
    for (int k = 1; k <= 3 && PendingErrorCode <= 1; ++k) {
        const uint8_t m = s.ProfileLayerRules[k - 1].Mode,
                      percent = s.ProfileLayerRules[k - 1].Percent;
        if (!m || !percent) continue;
        const float f = percent / 100.0f;
        if (std::fabs(f) < 0.01f) continue;
        LayerTextHooks.RenderLayerTextLines(layerFile.view(), static_cast<int16_t>(k));
        if (PendingErrorCode == Code(ErrorCode::ChainNoData))
            PendingErrorCode = Code(ErrorCode::None);
        // Mode 3 lets the contours of the rule cut flanks of their own, scaled in reach and depth
        // by the percentage.
        if (m == 3) {
            SampleContourPoints(layerFile.view(), points, f, step);
        } else if (m == 1 || m == 2) {
            TSampledPoints samples;
            SampleContourPoints(layerFile.view(), samples, 1, step);
            // The grid is built from the points gathered so far, so a rule also sees what earlier
            // rules have added.
            const TPointGrid grid(points, std::max(curve.Length, step));
            std::vector<TSampledPoint> added;
            samples.ForEach([&](const TSampledPoint& p) {
                const float h = PlainHeight(grid, curve, p.X, p.Y);
                // Mode 1 lowers the existing height by a share of itself, mode 2 by a share of the
                // end height, but not below 0. With H 4, h 3 and f 0.25 they give 2.25 and 2.
                const float a = m == 1 ? h * (1 - f) : std::max(0.0f, h - H * f);
                // The weight is the inverse of WeightedHeight at distance 0 for a profile that
                // starts at 0: with a 2 and H 4 it is 0.5, and (1 - 0.5) * 4 gives 2 again.
                added.push_back(TSampledPoint{p.X, p.Y, 1 - a / H});
                DrawWorldBox(0, p.X, p.Y);
            });
            for (const TSampledPoint& p : added) points.Add(p);
        }
        if (PendingErrorCode == Code(ErrorCode::ChainNoData))
            PendingErrorCode = Code(ErrorCode::None);
    }
    if (PendingErrorCode > 1) return;
    // Built again because the rules may have added points since the last grid.
    const TPointGrid grid(points, std::max(curve.Length, step));
    WriteHatchWithHeights(ReadAnyRecords(StampFile(kVekH2R1).view(), INT32_MAX), output, step, true,
                          grid, curve);
}

// Gives heights to the paths in pathFile or, when that name is empty, to a hatch made here from
// the contours. It uses the plain rule, so point weights play no part.
void ConvertContoursAlongProfile(std::string_view contours, std::string_view pathFile,
                                 std::string_view output, float step) {
    DrawCommandBar();
    // Cleared first so that the check after hatching doesn't stop on an older error.
    PendingErrorCode = Code(ErrorCode::None);
    step = std::max(step, 0.001f); // the cut of a segment divides by it
    Str255 paths(pathFile);
    if (paths.Length() == 0) {
        HatchStampContours(contours, step);
        if (PendingErrorCode > 1) return;
        paths = StampFile(kVekH2R1);
    }
    TSampledPoints points;
    SampleContourPoints(contours, points, 1, step);
    TProfileCurve curve;
    LoadProfileCurve(StampFile(kEngineProfile).view(), curve);
    const TPointGrid grid(points, std::max(curve.Length, step));
    WriteHatchWithHeights(ReadAnyRecords(paths.view(), INT32_MAX), output, step, false, grid,
                          curve);
}

void RunStampProfile() {
    float flankCosine = 1;
    if (!AskStampProfile(flankCosine, 1)) return;
    StartWorkTimer();
    PendingErrorCode = Code(ErrorCode::None);
    BuildStampProfilePaths(NewProfilePathsFile().view());
    // Runs even when the engine stopped early: without line records the new file is just removed
    // and the existing layers stay.
    CommitProfilePaths();
    ShowWorkTime();
}

} // namespace vumo
