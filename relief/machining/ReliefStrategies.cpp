#include "relief/machining/ReliefStrategies.h"

#include "kernel/PathOrder.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/paths/PathDirection.h"
#include "platform/PendingError.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecStatus.h"

#include <cstring>
#include <numbers>

namespace vumo {

namespace {

// Rings a batch when the rings clear the whole area, and the rings along the contours of the
// combined patterns.
constexpr int32_t kClearingRingsPerBatch = 5;
constexpr int32_t kCombinedRings = 3;

// The kernel engines leave their errors in PendingErrorCode; a builder hands it back and leaves
// the pending code as it found it.
ErrorCode TakePending(int32_t before) {
    const int32_t now = PendingErrorCode;
    PendingErrorCode = before;
    return now > 0 ? static_cast<ErrorCode>(now) : ErrorCode::None;
}

// The hatch of the contours into the pattern file (created anew), lines joined or separate; with
// addContours the contours follow the lines.
ErrorCode HatchContours(const TReliefPatternFiles& files, const TExtentsPairH2R& rect, bool join,
                        bool addContours, float angle, float step, TProgress& progress) {
    THatchParams p{};
    p.Xmin = rect.Min.X;
    p.Xmax = rect.Max.X;
    p.Ymax = rect.Max.Y;
    p.Ymin = rect.Min.Y;
    p.Spacing = step;
    p.Clearance = step / 2;
    p.Angle = static_cast<float>(angle * std::numbers::pi / 180.0);
    p.OwnExtents = 1;
    p.Connect = join ? 1 : 0;
    p.RegionByRegion = 0;
    p.OneWay = 1;
    const int32_t before = PendingErrorCode;
    PendingErrorCode = 0;
    VectorFileToH2RFile(files.ContourStore, files.HatchInput, false);
    uint8_t err = 0;
    if (PendingErrorCode <= 0) {
        HatchFill(files.HatchInput, files.HatchOutput, -1, p, err,
                  THatchScratch{.BandLines = files.HatchBand}, progress);
    }
    DeleteFileIfExistsQ(files.HatchInput);
    ErrorCode result = TakePending(before);
    if (err != HatchOk) result = HatchResultCode(err);
    if (result == ErrorCode::None) {
        PendingErrorCode = 0;
        H2RFileToVectorFile(files.HatchOutput, files.Pattern, false);
        if (addContours && PendingErrorCode <= 0)
            CopyOrAppendFileQ(files.ContourStore, files.Pattern, true);
        result = TakePending(before);
    }
    DeleteFileIfExistsQ(files.HatchOutput);
    // A failed hatch leaves no pattern: the pattern file holds nothing a role could mill.
    if (result != ErrorCode::None) CreateEmptyFileQ(files.Pattern);
    return result;
}

// The contours oriented (outer contours counter-clockwise, holes clockwise, nesting marks) into
// the clearing's ring source, turned around when the correction settings ask for the other side.
ErrorCode OrientContours(const TReliefPatternFiles& files, const TCorrectionSettings& correction,
                         TProgress& progress) {
    const int32_t before = PendingErrorCode;
    PendingErrorCode = 0;
    const int16_t resultBefore = ResultCode;
    ResultCode = 0;
    CreateEmptyFileQ(files.Oriented);
    OrientPathsAppend(files.ContourStore, files.Oriented, 1, false, true, progress);
    const int16_t orientResult = ResultCode;
    ResultCode = resultBefore;
    if (orientResult == 1) {
        PendingErrorCode = before;
        return ErrorCode::Cancelled;
    }
    if (correction.GL != 0 && PendingErrorCode <= 0) ReversePaths(files.Oriented, -1);
    return TakePending(before);
}

// The rings file ordered nearest first behind what the pattern holds; links cross no contour.
ErrorCode OrderRingsIntoPattern(const TReliefPatternFiles& files, bool forward, float step) {
    if (FileSizeBytesQ(files.Rings) < static_cast<int32_t>(4 * sizeof(TVectorRecord))) {
        DeleteFileIfExistsQ(files.Rings);
        return ErrorCode::None;
    }
    const int32_t before = PendingErrorCode;
    PendingErrorCode = 0;
    const int16_t resultBefore = ResultCode;
    ResultCode = 0;
    OrderPathsNearest(files.Rings, files.Pattern, files.ContourStore, step, -1, true, forward);
    ResultCode = resultBefore;
    return TakePending(before);
}

} // namespace

bool IsContourPatternLetter(char letter) {
    return letter != 0 && std::strchr("AaZzDEFy", letter) != nullptr;
}

ErrorCode BuildContourHatchPattern(const TReliefPatternFiles& files, char direction, char letter,
                                   const TExtentsPairH2R& reliefRect,
                                   const TCorrectionSettings& correction, float angle, float step,
                                   TProgress& progress) {
    CreateEmptyFileQ(files.Pattern);
    if (!(step > 0)) return ErrorCode::HatchBadData;
    if (letter != 'D') {
        const bool join = letter == 'A' || letter == 'a';
        const bool addContours = letter == 'A' || letter == 'Z';
        return HatchContours(files, reliefRect, join, addContours, angle, step, progress);
    }
    CreateEmptyFileQ(files.Rings);
    ErrorCode e = OrientContours(files, correction, progress);
    if (e != ErrorCode::None) return e;
    const int32_t before = PendingErrorCode;
    PendingErrorCode = 0;
    ClearRings(files.Rings, kClearingRingsPerBatch, -1, correction, step);
    e = TakePending(before);
    if (e == ErrorCode::None) e = OrderRingsIntoPattern(files, direction == 'A', step);
    if (e != ErrorCode::None) CreateEmptyFileQ(files.Pattern);
    return e;
}

ErrorCode BuildCombinedContourPattern(const TReliefPatternFiles& files, char letter,
                                      const TCorrectionSettings& correction,
                                      const TExtentsPairH2R& reliefRect, float angle, float step,
                                      TProgress& progress) {
    CreateEmptyFileQ(files.Pattern);
    if (!(step > 0)) return ErrorCode::HatchBadData;
    ErrorCode e = HatchContours(files, reliefRect, letter == 'E', false, angle, step, progress);
    if (e != ErrorCode::None) return e;
    CreateEmptyFileQ(files.Rings);
    e = OrientContours(files, correction, progress);
    if (e == ErrorCode::None) {
        const int32_t before = PendingErrorCode;
        PendingErrorCode = 0;
        ClearRingsOnce(files.Rings, kCombinedRings, -1, correction, step);
        e = TakePending(before);
    }
    if (e == ErrorCode::None) e = OrderRingsIntoPattern(files, false, step);
    if (e != ErrorCode::None) CreateEmptyFileQ(files.Pattern);
    return e;
}

ErrorCode FlattenObjectContours(std::string_view contourStore, std::string_view pattern) {
    const int32_t before = PendingErrorCode;
    PendingErrorCode = 0;
    CreateEmptyFileQ(pattern);
    if (FileSizeBytesQ(contourStore) >= static_cast<int32_t>(sizeof(TVectorRecord))) {
        CopyOrAppendFileQ(contourStore, pattern, true);
        if (PendingErrorCode <= 0) Flatten3DRecords(pattern);
    }
    return TakePending(before);
}

char RoleStrategyLetter(char letter, bool role3) {
    return role3 && letter == 'R' ? 'S' : letter;
}

} // namespace vumo
