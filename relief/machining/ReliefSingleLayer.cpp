/*
 * Offsets a whole relief for a tool shape and works out the figures that contour-level machining
 * runs on. The correction works through files: the direct way goes from source to target in one
 * step, while the reduced way first writes a coarse copy, reads its header back, offsets it with a
 * grown tool and then deletes it. The level, cell and wall functions are plain arithmetic and
 * share no state with the correction.
 */
#include "relief/machining/ReliefSingleLayer.h"

#include "platform/Geometry.h"
#include "relief/machining/ReducedRelief.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// The reduced copy's cell is a quarter of the tool size.
constexpr float kCorrectionCellPercent = 25.0f;

// Kernel errors without a counterpart here, including any added later, fall to the default and are
// reported as CannotRead.
TToolOffsetError OffsetErrorOf(TReliefKernelError e) {
    switch (e) {
    case TReliefKernelError::None:
        return TToolOffsetError::None;
    case TReliefKernelError::Cancelled:
        return TToolOffsetError::Cancelled;
    case TReliefKernelError::CannotWrite:
        return TToolOffsetError::CannotWrite;
    default:
        return TToolOffsetError::CannotRead;
    }
}

} // namespace

TToolOffsetError CorrectReliefByTool(std::string_view source, std::string_view target,
                                     std::string_view reducedCopy, const TToolShape& tool, int mode,
                                     bool reduced, TProgress& progress) {
    if (!reduced) return OffsetReliefForTool(source, target, mode, tool, progress);
    const float cell = PercentOfSum(tool.BallRadius, tool.TipRadius, kCorrectionCellPercent);
    TToolOffsetError e = OffsetErrorOf(MakeReducedRelief(source, reducedCopy, cell, progress));
    TReliefHeader header{};
    // The tool has to grow by the pitch the copy really has, so it is read back from the file
    // rather than taken from the requested cell.
    if (e == TToolOffsetError::None && !ReadReliefFileHeader(reducedCopy, header))
        e = TToolOffsetError::CannotRead;
    if (e == TToolOffsetError::None) {
        // A cell of the copy stands for a block of the source: the tool grows by the copy's pitch
        // so that the offset still lies on or above every source point of the block.
        TToolShape grown = tool;
        GrowByToolAllowance(grown.CutterRadius, grown.TipRadius, mode, header.PitchX,
                            header.PitchY);
        e = OffsetReliefForTool(reducedCopy, target, mode, grown, progress);
    }
    // Reached after success, failure and cancellation alike, so the reduced way leaves no copy
    // behind; the direct way returned earlier and never touches reducedCopy.
    DeleteFileIfExistsQ(reducedCopy);
    return e;
}

float ContourLevelReductionCell(int16_t choice, float stepPercent, float ballRadius,
                                float tipRadius) {
    const float s = PercentOfSum(ballRadius, tipRadius, stepPercent);
    switch (choice) {
    case 1:
        return 0;
    case 2:
        return s / 64;
    case 3:
        return s / 32;
    case 4:
        return s / 16;
    case 5:
        return s / 8;
    default:
        return s / 4;
    }
}

std::vector<TContourLevel> PlanContourLevels(float zMin, float zMax, int32_t count, float allowance,
                                             float zStep) {
    std::vector<TContourLevel> levels;
    const float z1 = std::min(zMin, 0.0f);
    const int32_t m = std::min(count, kMostContourLevels);
    if (m < 1) return levels;
    // With zMin 0, zMax 10, allowance 1 and three levels, t is 3: tops lie at 3, 6 and 9, and the
    // first two slices at 4 and 7.
    const float t = (zMax - z1 - allowance) / static_cast<float>(m);
    // Written as a negated test so that a NaN step also yields no levels.
    if (!(t > 0)) return levels;
    for (int32_t i = 1; i <= m; ++i) {
        TContourLevel l;
        l.Bottom = i == 1 ? z1 : static_cast<float>(i - 1) * t + z1;
        l.Slice = static_cast<float>(i) * t + z1 + allowance;
        l.Top = l.Slice - allowance;
        bool last = false;
        if (!(l.Top < zMax - allowance)) {
            l.Top = zMax - allowance;
            last = true;
        }
        // In the example above the last slice is the smaller of 9.5 and 10 - zStep, so 9 for a Z
        // step of 1. Testing i == m as well covers rounding that leaves the last top just short of
        // zMax - allowance.
        if (last || i == m) l.Slice = std::min((zMax + l.Top) / 2, zMax - zStep);
        levels.push_back(l);
        if (last) break;
    }
    return levels;
}

float LevelWallOffset(float step, float wallAngle) {
    const double tangent = TanOrZero(wallAngle * std::numbers::pi / 180.0);
    if (tangent == 0) return 0;
    return static_cast<float>(step / tangent);
}

} // namespace vumo
