// The converters between point files and vector files, and the two wrappers that hatch a vector
// file through the engine.
#include "kernel/hatch/HatchEngine.h"

#include "kernel/EngineFiles.h"
#include "state/ErrorCodes.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// With append set, a missing target is created first, so Append has a file to open and the new
// records become its whole content. Without append the target is created anew. The result tells
// the caller whether it may write.
template <class Out> bool OpenTarget(Out& out, std::string_view target, bool append) {
    if (!append) return out.Create(target);
    CreateFileIfMissing(target);
    return out.Append(target);
}

} // namespace

// Copies record by record through block buffers, and the op byte passes through unchanged. When
// the source does not open, the function returns before the target is touched.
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
    // The extents are set before the source is opened, so the caller gets defined values even when
    // the open fails.
    xmin = ymin = 10000.0f;
    xmax = ymax = -10000.0f;
    TBlockReader<CheckedIo, TVectorRecord> in(2000);
    if (!in.Open(source)) return;
    TGuardedFile<TH2RRecord> out(2000);
    if (out.Create(target)) {
        TVectorRecord r;
        while (in.Next(r)) {
            out.Put(VectorToH2RRecord(r));
            // Every record is copied, but a move does not widen the extents. The start of a
            // contour counts only through a line record that reaches the same point, as the
            // closing line of a closed contour does.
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

// Hatches the vector file into scratch.Lines; the engine's error byte, or HatchOk with ok false
// when a file error (shown through PendingErrorCode) stopped it.
uint8_t HatchIntoScratch(std::string_view file, std::string_view boundaryFile, bool ownExtents,
                         float spacing, float angle, const TExtentsPairH2R& box, int16_t colour,
                         bool connect, const THatchScratch& scratch, TProgress& progress,
                         bool& ok) {
    const std::string_view h0 = scratch.Points, h1 = scratch.Lines;
    float xmin, xmax, ymin, ymax;
    // The extents are measured here, before a boundary is appended to the same scratch file, so
    // they cover only the contours of the vector file.
    ok = GuardedCall([&] { VectorFileToH2RWithExtents(file, h0, xmin, xmax, ymin, ymax); });
    if (!ok) return HatchOk;
    const float margin = spacing / 4;
    THatchParams p{};
    // The box can only grow. With spacing 2 the margin is 0.5: contours starting at X 10 give 9.5,
    // so a box minimum of 9.8 moves out to 9.5 while one of 0 stays. The unary plus passes the
    // member's value instead of a reference to it.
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
    // The boundary goes behind the contours already in the points file, so this must follow the
    // conversion that creates that file. Own extents are then switched on, because the boundary
    // takes over the role of the outer contour.
    if (!ownExtents && !boundaryFile.empty()) {
        // The boundary is the outer contour.
        ok = GuardedCall([&] { VectorFileToH2RFile(boundaryFile, h0, true); });
        if (!ok) return HatchOk;
        p.OwnExtents = 1;
    }
    uint8_t err = HatchOk;
    ok = GuardedCall([&] { HatchFill(h0, h1, colour, p, err, scratch, progress); });
    // An engine error also clears ok, so callers need to test only ok before they use the lines
    // file. HatchOk together with ok false therefore means a file error.
    if (err != HatchOk) ok = false;
    return err;
}

void DeleteHatchScratch(const THatchScratch& scratch) {
    DeleteFileIfExists(scratch.Points);
    DeleteFileIfExists(scratch.Lines);
}

} // namespace

ErrorCode HatchVectorFile(std::string_view file, std::string_view boundaryFile, bool ownExtents,
                          float spacing, float angle, const TExtentsPairH2R& box, int16_t colour,
                          const THatchScratch& scratch, TProgress& progress) {
    // So small a file returns None before any scratch file is written, so None does not prove that
    // a hatch was made.
    if (FileSizeBytes(file) < 40) return ErrorCode::None;
    bool ok = false;
    const uint8_t err = HatchIntoScratch(file, boundaryFile, ownExtents, spacing, angle, box,
                                         colour, true, scratch, progress, ok);
    if (ok) {
        const std::string_view h1 = scratch.Lines;
        bool written = true;
        // The boundary is read again from its own file because the points file holds turned points
        // after a run at a non-zero angle. If this append fails, the vector file is not rewritten.
        if (!boundaryFile.empty() && std::fabs(angle) > 0.01f)
            written = GuardedCall([&] { VectorFileToH2RFile(boundaryFile, h1, true); });
        // This is the first write to the vector file, which is why any earlier failure leaves its
        // contours in place.
        if (written) H2RFileToVectorFile(h1, file, false);
    }
    // Runs after success and failure alike, and must stay behind the conversion that reads the
    // lines file.
    DeleteHatchScratch(scratch);
    return HatchResultCode(err);
}

// Angle comes before spacing here, the reverse of HatchVectorFile. Both are floats, so swapped
// arguments compile without complaint. The boundary shapes the hatch but is not itself copied to
// the target.
ErrorCode HatchVectorFileAppend(std::string_view file, std::string_view target,
                                std::string_view boundaryFile, int16_t colour,
                                const TExtentsPairH2R& box, float angle, float spacing,
                                bool ownExtents, const THatchScratch& scratch,
                                TProgress& progress) {
    if (FileSizeBytes(file) < 40) return ErrorCode::None;
    bool ok = false;
    const uint8_t err = HatchIntoScratch(file, boundaryFile, ownExtents, spacing, angle, box,
                                         colour, false, scratch, progress, ok);
    if (ok) H2RFileToVectorFile(scratch.Lines, target, true);
    DeleteHatchScratch(scratch);
    return HatchResultCode(err);
}

} // namespace vumo
