// Scaling in X and Y only changes the pitches and keeps every point; empty points stay empty
// through every height pass.
#include "relief/core/ReliefScale.h"

#include "platform/Rounding.h"
#include "relief/core/ReliefTransforms.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

// ---- The arithmetic -----------------------------------------------------------------------------

namespace {

// In mode 'M' a span covers one pitch fewer than it has points: 101 columns over 50 mm give a
// pitch of 0.5. A single column or row has no span, so its pitch stays and nothing is divided by
// 0.
void ScalePitches(TReliefHeader& h, char mode, float x, float y) {
    if (mode == 'M') {
        if (h.Columns > 1) h.PitchX = x / static_cast<float>(h.Columns - 1);
        if (h.Rows > 1) h.PitchY = y / static_cast<float>(h.Rows - 1);
    } else {
        h.PitchX = h.PitchX * x / 100;
        h.PitchY = h.PitchY * y / 100;
    }
}

} // namespace

float ScaleInt16ReliefHeader(TReliefHeader& h, char mode, float x, float y, float z) {
    ScalePitches(h, mode, x, y);
    const float old = h.ZStep;
    h.ZStep = mode == 'M' ? ZStepForHeight(h, z) : h.ZStep * z / 100;
    return old != 0 ? h.ZStep / old : 1.0f;
}

float ScaleFloatReliefHeader(TReliefHeader& h, char mode, float x, float y, float z, float range) {
    ScalePitches(h, mode, x, y);
    // A flat grid has no height to stretch; the pitches are already scaled by then and stay so.
    if (!(range > 0)) return 1.0f;
    return mode == 'M' ? z / range : z / 100;
}

float ZStepForHeight(const TReliefHeader& h, float height) {
    const int32_t d = int32_t(h.MaxHeight) - h.MinHeight;
    return d >= 2 ? height / static_cast<float>(d) : height;
}

int16_t QuantisedHeight(int16_t v, int16_t lowest, int32_t range, int32_t levels) {
    if (v <= kEmptyReliefHeight) return v;
    // The result is a consecutive step counted from the lowest, not the old height rounded: with
    // lowest 0, range 1000 and 5 levels, 260 gives 1.04 and becomes 1, while 1000 becomes 4.
    const double level = RoundHalfEven(double(v - lowest) / range * (levels - 1));
    return static_cast<int16_t>(std::clamp(lowest + level, -32767.0, 32767.0));
}

// The sign is dropped, so -50 reduces like 50, by 0.5; 100 percent or more gives 0.
float ReducePercentFactor(float percent) {
    const float f = std::fabs(percent / 100);
    return f > 0 && f < 1 ? f : 0.0f;
}

float ReducePitchFactor(float currentPitch, float newPitch) {
    if (!(newPitch > 0)) return 0;
    const float f = std::fabs(currentPitch / newPitch);
    // A new pitch within about half a percent of the old counts as unchanged: 0.1 to 0.1004 gives
    // 0.996 and so 0, but 0.1 to 0.2 gives 0.5.
    return f > 0 && f < 0.995f ? f : 0.0f;
}

void CoupleScaleValues(float (&v)[3], int changed, float old, float smallest, float largest) {
    if (changed < 0 || changed > 2 || old == 0 || v[changed] == old) return;
    const float ratio = v[changed] / old;
    for (int i = 0; i < 3; ++i)
        if (i != changed) v[i] = std::clamp(v[i] * ratio, smallest, largest);
}

// ---- The files ----------------------------------------------------------------------------------

TReliefKernelError ScaleReliefHeader(TReliefHeader& h, std::string_view fileName, char mode,
                                     float x, float y, float z, float& factor) {
    // For int16 reliefs only the header in memory changes here; the caller has to write it, as
    // ApplyReliefScale does.
    if (h.Kind != 10) {
        factor = ScaleInt16ReliefHeader(h, mode, x, y, z);
        return TReliefKernelError::None;
    }
    TReliefGrid grid;
    if (LoadAnyReliefGrid(fileName, grid) != TReliefLoadError::None)
        return TReliefKernelError::CannotRead;
    const float range = GetGridHighestHeight(grid) - GetGridLowestHeight(grid);
    factor = ScaleFloatReliefHeader(h, mode, x, y, z, range);
    // A factor this close to 1 spares the rewrite of all heights. The file is then untouched and
    // the new pitches stand only in the header handed back.
    if (std::fabs(factor - 1) <= 0.0002f) {
        factor = 1;
        return TReliefKernelError::None;
    }
    for (auto& row : grid.FloatRows)
        for (float& v : row)
            if (v > kEmptyFloatHeight) v *= factor;
    h.ZMin *= factor;
    h.ZMax *= factor;
    // The grid was loaded with the old header, so it takes the scaled one before the file is
    // written.
    grid.Header = h;
    return WriteAnyReliefGrid(grid, fileName, false) ? TReliefKernelError::None
                                                     : TReliefKernelError::CannotWrite;
}

TReliefKernelError QuantiseReliefFile(std::string_view source, std::string_view target,
                                      int32_t levels) {
    TReliefRowReader in;
    if (TReliefKernelError e = in.Open(source); e != TReliefKernelError::None) return e;
    if (in.IsFloat()) return TReliefKernelError::NotInt16;
    TReliefHeader h = in.Header();
    // The range is repaired before it is used, because it is the divisor for every height below.
    RepairReliefHeaderRange(h);
    const int32_t range = int32_t(h.MaxHeight) - h.MinHeight;
    // A flat relief has no levels to spread over: it stays as it is.
    if (range <= 0 || levels < 2 || levels > 65535) return TReliefKernelError::BadSetting;
    // The cap at 32767 matches the clamp in QuantisedHeight, so no height rises above the header's
    // highest.
    h.MaxHeight = static_cast<int16_t>(std::min<int32_t>(h.MinHeight + levels - 1, 32767));
    TReliefRowWriter out;
    if (TReliefKernelError e = out.Create(target, h, source); e != TReliefKernelError::None)
        return e;
    std::vector<int16_t> row(h.Columns);
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!in.Read(row.data())) {
            out.Abandon();
            return TReliefKernelError::CannotRead;
        }
        for (int16_t& v : row) v = QuantisedHeight(v, h.MinHeight, range, levels);
        out.Write(row.data());
    }
    return out.Finish();
}

} // namespace vumo
