/*
 * Cuts a relief into horizontal layers and fills each with hatch lines. ZLevelDepths turns the
 * height of the area into a list of depths; for each one MillReliefZLevelsIn traces the contours,
 * clamps them to the area and converts them to hatch input, and HatchLayer hatches them once per
 * angle from ZLevelAngles. Lines and contours are clipped to the area and appended to the output
 * at the layer's depth. The steps pass data through shared scratch files, so their order matters
 * and two runs must not use the same set at once.
 */
#include "relief/machining/ReliefZLevels.h"

#include "kernel/hatch/HatchEngine.h"
#include "kernel/paths/ClippedCopy.h"
#include "platform/PendingError.h"
#include "relief/machining/ReliefLevels.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr int32_t kMaxDirections = 6;
// The hatch box lies this far outside the relief's rectangle.
constexpr float kBoxMargin = 0.01f;

// Whole records only: the integer division drops an incomplete record at the end.
int32_t RecordCount(std::string_view file) {
    return FileSizeBytesQ(file) / static_cast<int32_t>(sizeof(TVectorRecord));
}

// One layer's hatch directions appended at its depth; the contours as 9-byte points are in the
// hatch input.
ErrorCode HatchLayer(std::string_view output, const TZLevelFiles& f, const TZLevelSettings& s,
                     const TExtentsPair& area, float pitchX, float pitchY, float depth,
                     int16_t colour, TProgress& progress) {
    const TClipWindow window{area.Min.X, area.Min.Y, area.Max.X, area.Max.Y};
    // Angle of the previous pass. The first angle is 0, which leaves the input unturned, so with
    // three directions (0, 60 and 120 degrees) the input is rewritten only before the third.
    float previous = 0;
    bool first = true;
    for (const float angle : ZLevelAngles(s.Directions)) {
        TEngineErrorScope guard;
        // A hatch at an angle leaves its input turned: the next direction starts afresh.
        if (!first && previous != 0) VectorFileToH2RFile(f.Contours, f.HatchInput, false);
        first = false;
        previous = angle;
        THatchParams p{};
        // The hatch box is larger than the area; the clipped copy below trims the lines back to
        // the window. With X from 0 to 100 and a pitch of 0.5 it runs from -1.01 to 100.01, as
        // only the Y range grows by the pitch at both ends.
        p.Xmin = area.Min.X - kBoxMargin - 2 * pitchX;
        p.Xmax = area.Max.X + kBoxMargin;
        p.Ymin = area.Min.Y - kBoxMargin - 2 * pitchY;
        p.Ymax = area.Max.Y + kBoxMargin + 2 * pitchY;
        p.Spacing = s.LineDistance;
        p.Clearance = s.LineDistance / 4;
        p.Angle = angle;
        p.OwnExtents = 0;
        p.Connect = s.Connect ? 1 : 0;
        p.OneWay = s.OneWay ? 1 : 0;
        uint8_t err = 0;
        // Rewriting the input may have left an error pending; the hatch is then skipped and the
        // guard hands that error on.
        if (PendingErrorCode <= 0)
            HatchFill(f.HatchInput, f.HatchOutput, -1, p, err,
                      THatchScratch{.BandLines = f.HatchBand}, progress);
        ErrorCode e = guard.Take();
        if (err != 0) return HatchResultCode(err);
        if (e != ErrorCode::None) return e;
        TEngineErrorScope copy;
        H2RFileToVectorFile(f.HatchOutput, f.Work4, false);
        CopyVectorFileClipped(f.Work4, f.Work3, false, window, 0, 0);
        e = copy.Take();
        if (e != ErrorCode::None) return e;
        if (!WritePathsAtDepth(f.Work3, output, false, colour, depth))
            return ErrorCode::FileBlockReadWrite;
    }
    // The contours follow the hatch lines of all directions, so within a layer they come last in
    // the output.
    if (!s.Contours) return ErrorCode::None;
    TEngineErrorScope guard;
    CopyVectorFileClipped(f.Contours, f.Work3, false, window, 0, 0);
    const ErrorCode e = guard.Take();
    if (e != ErrorCode::None) return e;
    return WritePathsAtDepth(f.Work3, output, false, colour, depth) ? ErrorCode::None
                                                                    : ErrorCode::FileBlockReadWrite;
}

} // namespace

// Depths are whole multiples of the step, and a remainder gets no layer: range 2.5 with step 1
// gives 1 and 2. A quotient of 2.99995 still counts as 3 through the added 1e-4. Order 1 puts the
// largest depth first. A range or step that is zero, negative or not a number gives an empty list.
std::vector<float> ZLevelDepths(float range, float step, int16_t order) {
    std::vector<float> d;
    if (!(step > 0) || !(range > 0)) return d;
    // A range of a whole number of steps keeps its last layer despite rounding.
    const auto layers = static_cast<int32_t>(std::floor(range / step + 1e-4f));
    for (int32_t k = 1; k <= layers; ++k) d.push_back(static_cast<float>(k) * step);
    if (order == 1) std::reverse(d.begin(), d.end());
    return d;
}

// Spreads the directions evenly over half a turn, in radians. The half turn itself is left out,
// since it would repeat direction 0. A count of 0 is raised to 1 and gives the single angle 0; 9
// is cut to 6, in steps of 30 degrees.
std::vector<float> ZLevelAngles(int32_t directions) {
    const int32_t n = std::clamp(directions, 1, kMaxDirections);
    std::vector<float> a;
    for (int32_t k = 0; k < n; ++k) a.push_back(static_cast<float>(k * std::numbers::pi / n));
    return a;
}

// Failures leave the loop by break rather than return, so the scratch files are cleaned up in
// either case. Layers already appended stay in the output, and LayersDone tells how many were
// completed.
TZLevelResult MillReliefZLevelsIn(std::string_view output, const TZLevelFiles& files,
                                  const TZLevelSettings& s, const TExtentsPair& area, float pitchX,
                                  float pitchY, TProgress& progress) {
    TZLevelResult result;
    const std::vector<float> depths = ZLevelDepths(area.Max.Z - area.Min.Z, s.ZStep, s.Order);
    result.Layers = static_cast<int32_t>(depths.size());
    const TReliefDepthTrace trace{.Relief = files.Relief,
                                  .Bitmap = files.Bitmap,
                                  .Swap = files.Swap,
                                  .Contours = files.Contours,
                                  .Invert = false,
                                  .TraceStyle = s.TraceStyle,
                                  .TraceOption = s.TraceOption};
    for (size_t k = 0; k < depths.size(); ++k) {
        const int32_t layer = static_cast<int32_t>(k) + 1;
        if (progress.Cancelled()) {
            result.Error = ErrorCode::Cancelled;
            break;
        }
        // Asked before anything of the layer is traced or written; a refusal is reported as too
        // little disk space.
        if (s.OnLayer && !s.OnLayer(layer, result.Layers)) {
            result.Error = ErrorCode::DiskSpaceTooSmall;
            break;
        }
        const int16_t colour = s.LayerColour ? s.LayerColour(layer, result.Layers) : -1;
        ErrorCode e = TraceReliefAtDepth(trace, depths[k], progress);
        // A trace of three records or fewer is not hatched. The layer adds nothing to the output
        // but still counts as done.
        if (e == ErrorCode::None && RecordCount(files.Contours) > 3) {
            if (!ClampPathsToExtents(files.Contours, area)) e = ErrorCode::FileBlockReadWrite;
            if (e == ErrorCode::None) {
                TEngineErrorScope guard;
                VectorFileToH2RFile(files.Contours, files.HatchInput, false);
                e = guard.Take();
            }
            if (e == ErrorCode::None)
                e = HatchLayer(output, files, s, area, pitchX, pitchY, depths[k], colour, progress);
        }
        if (e != ErrorCode::None) {
            result.Error = e;
            break;
        }
        ++result.LayersDone;
    }
    // These four remain as empty files, while the hatch input and output are deleted. The relief,
    // swap and band files are not touched here.
    CreateEmptyFileQ(files.Bitmap);
    CreateEmptyFileQ(files.Contours);
    CreateEmptyFileQ(files.Work3);
    CreateEmptyFileQ(files.Work4);
    DeleteFileIfExistsQ(files.HatchInput);
    DeleteFileIfExistsQ(files.HatchOutput);
    return result;
}

} // namespace vumo
