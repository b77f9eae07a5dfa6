#include "vectordata/PathViews.h"

#include "platform/Geometry.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/PathSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

int ShowPathAtDepth(std::string_view file, int mode) {
    std::vector<TVectorRecord> v;
    LoadRecords(file, v);
    std::vector<float> levels;
    for (const TVectorRecord& r : v)
        if (r.Op == OpLine3D || r.Op == OpLine) levels.push_back(r.Z);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end(),
                             [](float a, float b) { return std::fabs(a - b) < 0.001f; }),
                 levels.end());
    if (levels.empty()) return 0;
    float depth = levels.back();
    if (mode == 1) {
        float level = 1;
        uint8_t result = 0;
        StepperDialogFloat(Str255("Level"), 2, level, 1, static_cast<float>(levels.size()), 1,
                           result);
        if (result == 3) return static_cast<int>(levels.size());
        depth =
            levels[std::clamp<size_t>(static_cast<size_t>(std::lround(level)), 1, levels.size()) -
                   1];
    }
    SetGraphViewPort();
    SetDrawModeColour(13, 12);
    for (size_t i = 1; i < v.size(); ++i) {
        const TVectorRecord& r = v[i];
        if ((r.Op == OpLine3D || r.Op == OpLine) && std::fabs(r.Z - depth) < 0.001f &&
            std::fabs(v[i - 1].Z - depth) < 0.001f) {
            MoveToWorld(v[i - 1].X, v[i - 1].Y);
            LineToWorld(r.X, r.Y);
        }
    }
    ResetDrawMode();
    ResetViewPort();
    return static_cast<int>(levels.size());
}

float DistanceAlongPath(std::string_view file, int32_t index) {
    std::vector<TVectorRecord> v;
    LoadRecords(file, v);
    double d = 0;
    for (int32_t i = 0; i <= index && i < static_cast<int32_t>(v.size()); ++i) {
        const TVectorRecord& r = v[i];
        if (r.Op == OpMove || r.Op == OpPoint)
            d = 0;
        else if ((r.Op == OpLine || r.Op == OpLine3D) && i > 0)
            d += DistanceXY(v[i - 1], r);
    }
    return static_cast<float>(d);
}

bool ShowPositionAlongPath(std::string_view file) {
    TH2RRecord p{};
    InputPoint(Str255("Point"), p);
    if (p.Op == 0) return false;
    int32_t index = -1;
    FindNearestRecord(file, p, index, 2);
    if (index < 0) return false;
    std::vector<TVectorRecord> v;
    LoadRecords(file, v);
    const float z = index < static_cast<int32_t>(v.size()) ? +v[index].Z : 0.0f;
    ShowInfo(Str255("s = ") + FormatFloat(0, 3, DistanceAlongPath(file, index)) +
             " mm  Z = " + FormatFloat(0, 3, z) + " mm");
    return true;
}

} // namespace vumo
