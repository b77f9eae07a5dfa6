/*
 * Hatches the move and line records of a path file and rebuilds the file with the hatch in front
 * of its old records. Contours and hatch pass through scratch files, so the path file itself is
 * touched only after the engine has succeeded.
 */
#include "kernel/hatch/HatchLines.h"

#include "kernel/hatch/HatchEngine.h"
#include "platform/FileUtils.h"
#include "state/ProgramState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecUtils.h"

#include <vector>

namespace vumo {

void AppendHatchLines(std::string_view file, int16_t colour, float spacing,
                      const THatchScratch& scratch, std::string_view plainCopy,
                      std::string_view oldCopy, TProgress& progress) {
    std::vector<TVectorRecord> records, contours;
    if (!LoadRecords(file, records)) return;
    // Other kinds of record are left out of the hatch input only; they stay in the path file.
    for (const TVectorRecord& r : records)
        if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) contours.push_back(r);
    SaveRecords(plainCopy, contours, false);
    VectorFileToH2RFile(plainCopy, scratch.Points, false);
    DeleteFileIfExists(plainCopy);
    THatchParams params{};
    params.Spacing = spacing;
    params.Clearance = spacing / 2;
    params.Angle = 0;
    params.OwnExtents = 1;
    params.Connect = 1;
    params.OneWay = 0;
    uint8_t err = 0;
    HatchFill(scratch.Points, scratch.Lines, colour, params, err, scratch, progress);
    // A file error on the way is left in the pending error by the file wrappers.
    if (err == HatchOk && PendingErrorCode <= 0) {
        // Renaming first frees the name for the hatch, so the old records can follow it.
        RenameFileIfExists(file, oldCopy);
        H2RFileToVectorFile(scratch.Lines, file, false);
        CopyVectorFileEx(oldCopy, file, 0, 0);
        DeleteFileIfExists(oldCopy);
    }
    DeleteFileIfExists(scratch.Points);
    DeleteFileIfExists(scratch.Lines);
}

} // namespace vumo
