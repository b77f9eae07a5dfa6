/*
 * Tells how far along its path a picked point lies: ShowPositionAlongPath finds the nearest
 * record, and DistanceAlongPath sums the line lengths up to it.
 */
#include "vectordata/PathViews.h"

#include "platform/Geometry.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/PathSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

float DistanceAlongPath(std::string_view file, int32_t index) {
    std::vector<TVectorRecord> v;
    LoadRecords(file, v);
    // A move or point restarts the sum, so only the record's own path counts: a move to (0, 0) and
    // lines to (3, 4) and (3, 10) give 5 + 6 = 11 at the last record.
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
    // Stays negative when no record is found.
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
