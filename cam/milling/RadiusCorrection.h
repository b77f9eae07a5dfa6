// The radius correction core: oriented contours turned into the path of contour milling with
// tool radius compensation, in plain 2D or, for tools with a flank, in 3D (the tool rises where
// the contour leaves no room for its full width), optionally with the area inside cleared. It
// writes no tool block: the caller writes the block before and patches it after.
#pragma once

#include "kernel/CamOpRecords.h"
#include "kernel/OffsetEngine.h"
#include "platform/DefaultRecords.h"
#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// What one radius correction works on and with.
struct TRadiusCorrection {
    TCamOpSettings Op{};
    TToolRecord Tool{};
    TCorrectionSettings Correction{}; // the point reduction, the rings' rounding and linking
    TExtentsPairH2R WorkArea{};       // the clearing reaches at least this far
    Str255 Frame;                     // the frame file of raised work, if any
};
struct TRadiusCorrectionResult {
    TExtentsPairH2R Extents{};    // of the contours, for the tool block
    bool ClearingSkipped = false; // the 3D mode clears nothing inside
};

// Appends to the target the clearing paths (if any) and then the corrected path of the
// contours in the file (outer contours counter-clockwise, holes clockwise). Errors: ToolTooWide
// when there is no width to correct by, NoToolAngle for a 3D correction without a flank (also
// when the flank has no width at the tool's depth), Cancelled, and those of the engines it runs.
ErrorCode CorrectRadius(const TRadiusCorrection& job, std::string_view contours,
                        std::string_view target, TRadiusCorrectionResult& result,
                        TProgress& progress);

// The correction as the commands run it on the contours in "VekArZw.TMP", with the settings of
// the correction group, the work area and the frame file, the progress bar and Esc, and its notices
// in info boxes; the error is shown at the end and left in PendingErrorCode.
void ApplyRadiusCorrection(const TCamOpSettings& settings, TToolRecord tool,
                           TExtentsPairH2R& extents, std::string_view target);

// Appends the paths of the source, whose Z is the depth value of the offset engine's continuous
// mode (1 on the true offset line), to the target as depths: full depth where there is room,
// rising to the surface where the flank of the tool would touch the contour. With clip only the
// parts above the full depth are kept. Written records are drawn in the colour when it is 0 or
// more. Error 50 when a write comes up short.
void OffsetPathsToDepth(std::string_view source, std::string_view target, bool clip, float ratio,
                        float depth, int16_t colour);

// Command 702's engine: the correction of the active layer with the settings of its row of the
// per-layer table, into the row's target layer behind a tool block of the layer's tool.
void ApplyRadiusCorrectionPerLayer();

} // namespace vumo
