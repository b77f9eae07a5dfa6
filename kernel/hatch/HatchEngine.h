// The hatch engine: closed contours filled with parallel straight lines at a spacing and an
// angle, written as separate segments or connected into zig-zag paths. It works on files of
// 9-byte point records (op, X, Y); large files are hatched in horizontal bands so that only a
// part of the file is held at a time. Around it: the converters between point files and vector
// files, hatching region by region, and the two wrappers that hatch a vector file.
#pragma once

#include "kernel/CamOpRecords.h"
#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vumo {

// The engine's own error byte; as a program error code it is local + 20 (HatchErrorCode), and a
// cancel is the cancelled code.
enum : uint8_t {
    HatchOk = 0,
    HatchCancelled = 3,
    HatchBoxTooSmall = 20,  // the given box does not enclose the contours
    HatchNoData = 21,       // the input file is empty
    HatchBadData = 22,      // a spacing that is not a positive number
    HatchTooDense = 23,     // more than a band holds even in the thinnest band
    HatchTooManyLines = 24, // more than 45,000 lines to connect in one band
    HatchBadAngle = 25,
};

// The engine's limits.
constexpr int32_t kHatchOneBandRecords = 15000; // fewer records: the whole file is one band
constexpr int32_t kHatchBandDivisor = 6000;     // records per band to aim for
constexpr int32_t kHatchBandRecords = 30000;    // a band may hold fewer records than this
constexpr int32_t kHatchThinnestDivisor = 750;
constexpr int32_t kHatchMaxConnectLines = 45000;
constexpr int32_t kHatchMaxRegionContours = 45000;

// The scratch files of a run, full paths that the caller chooses; each function says which it
// uses.
struct THatchScratch {
    std::string_view BandLines; // the segments of a band before they are connected
    std::string_view Points;    // the contours as point records (the vector file wrappers)
    std::string_view Lines;     // the hatch as point records (the vector file wrappers)
    std::string_view Saved;     // the contours kept while a large file is hatched at once
};

// The program error code of the engine's own error byte: none, cancelled, or local + 20.
ErrorCode HatchResultCode(uint8_t err);

// Fills the closed contours of inFile with lines into outFile (created). err is set to 0 first.
// With a non-zero angle the lines are made in a frame turned by -angle and turned back when they
// are written. On success with a non-zero angle inFile holds its points turned by -angle (and,
// with a given box, the box as a closed path behind them); when the run fails inFile is left as
// it was. A file error is not a local error: it shows through PendingErrorCode as usual. The
// lines are drawn in the colour (XOR) while they are made when it is 0 or more. Connected lines
// go through scratch.BandLines. The run asks the progress between lines and ends with
// HatchCancelled when it is cancelled.
void HatchFill(std::string_view inFile, std::string_view outFile, int16_t colour,
               THatchParams& params, uint8_t& err, const THatchScratch& scratch,
               TProgress& progress);

// Copies all records of a point file into a vector file with Z 0: appended (append = true, the
// target must exist) or into a new target.
void H2RFileToVectorFile(std::string_view source, std::string_view target, bool append);
// The reverse, dropping Z.
void VectorFileToH2RFile(std::string_view source, std::string_view target, bool append);
// Converts into a new target and returns the extents of the op-10 and op-12 points (from 10000
// for the minima and -10000 for the maxima when there are none).
void VectorFileToH2RWithExtents(std::string_view source, std::string_view target, float& xmin,
                                float& xmax, float& ymin, float& ymax);

// Flags of HatchFillByRegions.
enum : uint8_t {
    HatchRegionsAppendContours = 1, // each group's contours follow its hatch
    HatchRegionsChooseAngle = 2,    // 90 degrees for a group taller than wide, else 0
};
// Hatches the contours of inFile group by group into outFile (created): an outline with what
// lies inside it, found window by window from the top left; each group is hatched in memory.
// ResultCode 1011 for fewer than 4 records (nothing hatched); 101 for more than 45,000 contours
// (hatched as one, through the scratch files BandLines and Saved).
void HatchFillByRegions(std::string_view inFile, std::string_view outFile, int16_t colour,
                        uint8_t& err, uint8_t flags, const THatchParams& params,
                        const THatchScratch& scratch, TProgress& progress);

// The hatch replaces the contours of the vector file: connected, alternating lines with an end
// clearance of a quarter spacing inside the given box (widened to the contours). Without own
// extents a boundary file is taken as the outer contour. Returns the engine's error as a program
// error code (HatchResultCode; the file then stays as it was); a file error shows through
// PendingErrorCode as usual. Uses the scratch files BandLines, Points and Lines and deletes
// Points and Lines.
ErrorCode HatchVectorFile(std::string_view file, std::string_view boundaryFile, bool ownExtents,
                          float spacing, float angle, const TExtentsPairH2R& box, int16_t colour,
                          const THatchScratch& scratch, TProgress& progress);
// The same with separate lines all running one way, appended to the target (which must exist);
// the file stays as it was.
ErrorCode HatchVectorFileAppend(std::string_view file, std::string_view target,
                                std::string_view boundaryFile, int16_t colour,
                                const TExtentsPairH2R& box, float angle, float spacing,
                                bool ownExtents, const THatchScratch& scratch, TProgress& progress);

} // namespace vumo
