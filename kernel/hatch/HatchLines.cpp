#include "kernel/hatch/HatchLines.h"

#include "kernel/hatch/HatchEngine.h"
#include "platform/FileUtils.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecUtils.h"

#include <vector>

namespace vumo {

void AppendHatchLines(std::string_view file, int16_t colour, float spacing) {
    std::vector<TVectorRecord> records, contours;
    if (!LoadRecords(file, records)) return;
    for (const TVectorRecord& r : records)
        if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) contours.push_back(r);
    const Str255 points = WorkFile(kVekH2R0), lines = WorkFile(kVekH2R1), old = WorkFile(kVekAR12),
                 plain = WorkFile(kVekAR13);
    SaveRecords(plain.view(), contours, false);
    VectorFileToH2RFile(plain.view(), points.view(), false);
    DeleteFileIfExists(plain.view());
    THatchParams params{};
    params.Spacing = spacing;
    params.Clearance = spacing / 2;
    params.Angle = 0;
    params.OwnExtents = 1;
    params.Connect = 1;
    params.OneWay = 0;
    uint8_t err = 0;
    HatchFill(points.view(), lines.view(), colour, params, err);
    if (err == HatchOk && PendingErrorCode <= 0) {
        RenameFileIfExists(file, old.view());
        H2RFileToVectorFile(lines.view(), file, false);
        CopyVectorFileEx(old.view(), file, 0, 0);
        DeleteFileIfExists(old.view());
    }
    DeleteFileIfExists(points.view());
    DeleteFileIfExists(lines.view());
}

} // namespace vumo
