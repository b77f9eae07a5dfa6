// The converters between point files and vector files, and the two wrappers that hatch a vector
// file through the engine.
#include "kernel/hatch/HatchEngine.h"

#include "kernel/EngineFiles.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

template <class Out> bool OpenTarget(Out& out, std::string_view target, bool append) {
    if (!append) return out.Create(target);
    CreateFileIfMissing(target);
    return out.Append(target);
}

} // namespace

void H2RFileToVectorFile(std::string_view source, std::string_view target, bool append) {
    TBlockReader<CheckedIo, TH2RRecord> in(2000);
    if (!in.Open(source)) return;
    TGuardedFile<TVectorRecord> out(2000);
    if (OpenTarget(out, target, append)) {
        TH2RRecord r;
        while (in.Next(r)) out.Put(TVectorRecord{r.Op, r.X, r.Y, 0.0f});
        out.Close();
    }
    in.Close();
}

void VectorFileToH2RFile(std::string_view source, std::string_view target, bool append) {
    TBlockReader<CheckedIo, TVectorRecord> in(2000);
    if (!in.Open(source)) return;
    TGuardedFile<TH2RRecord> out(2000);
    if (OpenTarget(out, target, append)) {
        TVectorRecord r;
        while (in.Next(r)) out.Put(VectorToH2RRecord(r));
        out.Close();
    }
    in.Close();
}

void VectorFileToH2RWithExtents(std::string_view source, std::string_view target, float& xmin,
                                float& xmax, float& ymin, float& ymax) {
    xmin = ymin = 10000.0f;
    xmax = ymax = -10000.0f;
    TBlockReader<CheckedIo, TVectorRecord> in(2000);
    if (!in.Open(source)) return;
    TGuardedFile<TH2RRecord> out(2000);
    if (out.Create(target)) {
        TVectorRecord r;
        while (in.Next(r)) {
            out.Put(VectorToH2RRecord(r));
            if (r.Op != OpLine && r.Op != OpLine3D) continue;
            const float x = r.X, y = r.Y;
            xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            ymin = std::min(ymin, y), ymax = std::max(ymax, y);
        }
        out.Close();
    }
    in.Close();
}

namespace {

// Hatches the vector file into "VekH2R1.H2R"; true when the hatch is there. On a local error
// PendingErrorCode becomes local + 20; a file error shows through it as usual.
bool HatchIntoWorkFile(std::string_view file, std::string_view boundaryFile, bool ownExtents,
                       float spacing, float angle, const TExtentsPairH2R& box, int16_t colour,
                       bool connect) {
    const Str255 h0 = WorkFile(kVekH2R0), h1 = WorkFile(kVekH2R1);
    float xmin, xmax, ymin, ymax;
    bool ok =
        GuardedCall([&] { VectorFileToH2RWithExtents(file, h0.view(), xmin, xmax, ymin, ymax); });
    if (!ok) return false;
    const float margin = spacing / 4;
    THatchParams p{};
    p.Xmin = std::min(+box.Min.X, xmin - margin);
    p.Xmax = std::max(+box.Max.X, xmax + margin);
    p.Ymin = std::min(+box.Min.Y, ymin - margin);
    p.Ymax = std::max(+box.Max.Y, ymax + margin);
    p.Spacing = spacing;
    p.Clearance = spacing / 4;
    p.Angle = angle;
    p.OwnExtents = ownExtents ? 1 : 0;
    p.Connect = connect ? 1 : 0;
    p.OneWay = connect ? 0 : 1;
    if (!ownExtents && !boundaryFile.empty()) {
        // The boundary is the outer contour.
        ok = GuardedCall([&] { VectorFileToH2RFile(boundaryFile, h0.view(), true); });
        if (!ok) return false;
        p.OwnExtents = 1;
    }
    uint8_t err = HatchOk;
    ok = GuardedCall([&] { HatchFill(h0.view(), h1.view(), colour, p, err); });
    if (err != HatchOk) {
        PendingErrorCode = Code(HatchErrorCode(err));
        return false;
    }
    return ok;
}

void DeleteHatchWorkFiles() {
    DeleteFileIfExists(WorkFile(kVekH2R0).view());
    DeleteFileIfExists(WorkFile(kVekH2R1).view());
}

} // namespace

void HatchVectorFile(std::string_view file, std::string_view boundaryFile, bool ownExtents,
                     float spacing, float angle, const TExtentsPairH2R& box, int16_t colour) {
    if (FileSizeBytes(file) < 40) return;
    if (HatchIntoWorkFile(file, boundaryFile, ownExtents, spacing, angle, box, colour, true)) {
        const Str255 h1 = WorkFile(kVekH2R1);
        bool ok = true;
        if (!boundaryFile.empty() && std::fabs(angle) > 0.01f)
            ok = GuardedCall([&] { VectorFileToH2RFile(boundaryFile, h1.view(), true); });
        if (ok) H2RFileToVectorFile(h1.view(), file, false);
    }
    DeleteHatchWorkFiles();
}

void HatchVectorFileAppend(std::string_view file, std::string_view target,
                           std::string_view boundaryFile, int16_t colour,
                           const TExtentsPairH2R& box, float angle, float spacing,
                           bool ownExtents) {
    if (FileSizeBytes(file) < 40) return;
    if (HatchIntoWorkFile(file, boundaryFile, ownExtents, spacing, angle, box, colour, false))
        H2RFileToVectorFile(WorkFile(kVekH2R1).view(), target, true);
    DeleteHatchWorkFiles();
}

} // namespace vumo
