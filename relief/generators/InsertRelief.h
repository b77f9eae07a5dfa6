// Placing a relief file on a generator grid: moved, scaled in X, Y and Z, turned about its
// position and lifted to a base height, its heights resampled bilinearly. The insert relief
// generator uses these services with its own placement; the sculpt and the pattern generators
// stamp reliefs with them at placements of their own. Pure engines: files in, a grid or a file
// out, a named error; no dialog and no question about Esc (the progress asks).
#pragma once

#include "platform/D_Fenster.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The mirror flags of a placement, applied to the work copy before it is placed.
inline constexpr uint8_t kMirrorHeights = 1; // heights inverted
inline constexpr uint8_t kMirrorInY = 2;     // row order reversed
inline constexpr uint8_t kMirrorInX = 4;     // columns reversed

// Where a relief lands: the relief's own corner (its smallest X and Y) is scaled about itself,
// moved to Position (X, Y) and turned counter-clockwise by Angle (radians) about that point;
// Position.Z is the base height in mm. Scale X, Y and Z are factors (1 unchanged).
struct TReliefPlacement {
    TVectorRecord Position{10, 0, 0, 0};
    TVectorRecord Scale{10, 1, 1, 1};
    float Angle = 0;
    uint8_t Mirror = 0; // kMirror* bits, 0 .. 7
};

// The relief's box with its origin and Z offset taken as 0: {0, 0, lowest x Z step} and
// {pitch X x (columns - 1), pitch Y x (rows - 1), highest x Z step} (spans below 0.1 mm widened).
void ReliefExtentsAtZero(const TReliefHeader& header, TExtentsPair& extents);
// The same from a relief file; CannotRead when it holds no header.
TReliefKernelError GetReliefFileExtentsAtZero(std::string_view fileName, TExtentsPair& extents);

// The work copy of a relief file: a packed file (".HRP") unpacked, any other copied, then a
// height range of more than 32767 steps spread over 0 .. 32767. CannotRead when the source gives
// no relief (no work copy is left then), CannotWrite when the copy fails.
TReliefKernelError MakeReliefWorkCopy(std::string_view source, std::string_view workCopy,
                                      TProgress& progress);
// The mirror flags applied to a relief file in place, in this order: heights inverted, mirrored
// in Y, mirrored in X. Each step keeps its source as the file's ".BAK" twin. Applying the same
// flags twice gives the relief back.
TReliefKernelError ApplyReliefMirrorFlags(std::string_view fileName, uint8_t flags,
                                          TProgress& progress);

// Bilinear heights of an int16 relief file read on demand: two neighbouring rows are held, so
// walking the rows in order reads each row once. Heights count from the file's lowest height.
class TInsertedReliefSampler {
  public:
    TInsertedReliefSampler() = default;
    TInsertedReliefSampler(const TInsertedReliefSampler&) = delete;
    TInsertedReliefSampler& operator=(const TInsertedReliefSampler&) = delete;
    ~TInsertedReliefSampler();
    // Opens the file and reads its header (origins and Z offset set to 0, the rest repaired).
    // CannotRead without a relief, NotInt16 for float heights, TooSmall below 2 x 2 points.
    TReliefKernelError Open(std::string_view fileName);
    const TReliefHeader& Header() const { return header_; }
    // True when the header's range was unusable (highest below lowest) and had to be replaced.
    bool RangeReplaced() const { return rangeReplaced_; }
    // The height (in the file's Z steps above its lowest height, times factor, rounded) at the
    // local point (u, v) mm from the relief's corner; -1 outside the relief, and where any of the
    // four surrounding samples is empty or below the lowest height.
    int32_t Sample(double u, double v, double factor);
    // Every row read is kept from now on (when the relief takes at most kKeptRowsBudget bytes so):
    // a turned placement walks across the file's rows along each grid row, where two rows would
    // be read again and again.
    static constexpr int64_t kKeptRowsBudget = int64_t(128) << 20;
    void KeepRows();
    // Rows read from the file so far (for the cache's tests), and whether a read failed.
    int32_t RowsRead() const { return rowsRead_; }
    bool Failed() const { return failed_; }

  private:
    bool ReadRow(int32_t b, std::vector<int32_t>& row);
    const int32_t* KeptRow(int32_t b);
    TFile file_;
    bool open_ = false, failed_ = false, rangeReplaced_ = false;
    TReliefHeader header_{};
    std::vector<int32_t> lower_, upper_; // file rows b and b - 1, lowest height taken off
    std::vector<int16_t> raw_;
    int32_t cached_ = -1; // the b the buffers hold; -1 none
    int32_t rowsRead_ = 0;
    std::vector<std::vector<int32_t>> kept_; // every row once read, when kept
};

// The placed rectangle: a move to the turned corner (x0, y0) and lines to (x1, y0), (x1, y1),
// (x0, y1) and back, with x0 = Xmin + X, x1 = x0 + (Xmax - Xmin) x sx (Y alike), Z 0.
std::array<TVectorRecord, 5> PlacedReliefCorners(const TReliefPlacement& placement,
                                                 const TExtentsPair& extents);
// The position that puts the middle of the placed relief on the point: the point moved by
// (-(Xmax - Xmin)/2 x sx, -(Ymax - Ymin)/2 x sy) turned by the angle.
TVectorRecord CentredReliefPosition(const TReliefPlacement& placement, const TExtentsPair& extents);

// Rasterises the placed relief (its mirror flags already applied to the file) into the grid,
// which the caller began and ends: every grid point inside the placed rectangle takes the
// sample at its place (Z steps converted to the grid's and scaled by sz), lifted by the base
// height and the relief's own lowest height (scaled), when that is above the sample 0 and higher
// than the point's value. The relief's lowest points and everything outside it stay as they
// were; heights beyond the int16 range stop at its ends. Rows done before a cancel or an error
// stay written. CannotRead / NotInt16 / TooSmall as the sampler says.
TReliefKernelError RasterizePlacedRelief(TGeneratorGrid& grid, const TReliefPlacement& placement,
                                         const TExtentsPair& extents, std::string_view reliefFile,
                                         TProgress& progress);
// The same with the middle of the placed relief on the placement's position (which is moved to
// the corner's place, as CentredReliefPosition says).
TReliefKernelError RasterizeCentredRelief(TGeneratorGrid& grid, TReliefPlacement& placement,
                                          const TExtentsPair& extents, std::string_view reliefFile,
                                          TProgress& progress);

// ---- The placement dialog's arithmetic ------------------------------------------------------

// What a point or typed numbers change while the dialog follows the mouse.
enum TPlacementMode : uint8_t {
    PlaceAt = 1,      // the position
    PlaceDistort = 2, // the X and Y scales apart
    PlaceRotate = 3,
    PlaceHeightScale = 4,
    PlaceSize = 5, // the three scales together
    PlaceBaseHeight = 6,
    PlaceShiftX = 7,
    PlaceShiftY = 8,
};
// A mouse point (x, y) in the mode; scale0 the scales when the mode began. Modes that take only
// typed numbers change nothing.
void ApplyPlacementPoint(TReliefPlacement& p, uint8_t mode, float x, float y,
                         const TExtentsPair& extents, const TVectorRecord& scale0);
// Typed numbers t[0 .. count - 1] in the mode (percentages for scales, degrees for the angle, a
// shift for the shift modes: the one number typed, or the second of two in Y).
void ApplyTypedPlacement(TReliefPlacement& p, uint8_t mode, const float* t, int count,
                         const TExtentsPair& extents, const TVectorRecord& scale0);

// The figures of the numeric dialog and how edited figures come back: a scale percentage that
// changed by more than 0.15 % wins over the size of its axis; otherwise the size sets the scale.
struct TPlacementFigures {
    float X = 0, Y = 0, Base = 0;
    float PercentX = 100, PercentY = 100, PercentZ = 100;
    float Width = 0, Depth = 0, Height = 0; // mm
    float Degrees = 0;
};
TPlacementFigures PlacementFigures(const TReliefPlacement& p, const TExtentsPair& extents);
void ApplyPlacementFigures(TReliefPlacement& p, const TExtentsPair& extents,
                           const TPlacementFigures& f);

// The outline the dialog draws: the placed rectangle (records 0-4), the same inset by one and
// by two screen pixels (5-9, 10-14; pixel the size of a pixel in mm), then up to 5000 records
// of the preview contour lines (in the relief's own coordinates) placed like the relief.
inline constexpr int32_t kPlacementPreviewCap = 5000;
std::vector<TVectorRecord> BuildPlacementOutline(const TReliefPlacement& p,
                                                 const TExtentsPair& extents,
                                                 const std::vector<TVectorRecord>& preview,
                                                 float pixel);

// The relief made from a picture is fitted to 100 mm on its longer side and 1 mm of height:
// the percentages of the X and Y pitches and of the Z step (a flat relief keeps its Z step).
struct TPictureFit {
    float PercentXY = 100, PercentZ = 100;
};
TPictureFit PictureReliefFit(const TReliefHeader& header);

// ---- The generator (-990 "RELIEF") ------------------------------------------------------------

// The kernel: a grid of the working relief with the placed relief file, combined by the logic
// code (the grid becomes "ROSICH.TMR"). A run that fails or is cancelled combines nothing.
TGeneratorEnd RasterizeInsertRelief(const TReliefPlacement& placement, TReliefLogic logic,
                                    std::string_view reliefFile, TProgress& progress);
// The generator info box of a relief file: its name without folder and extension as the title,
// a grey picture of the file and its size (the extents) below.
void ShowReliefInfoBox(const TPopupWindow& box, const Str255& source, std::string_view file,
                       const TExtentsPair& extents);
// The relief file dialog in the folder of the relief files; false when cancelled.
bool AskReliefFile(Str255& name);
// The first "PixRel" + four digits + ".HRL" of the "PROJECT" folder that does not exist yet.
Str255 NextPictureReliefName();
// The header of a relief made from a picture scaled to 100 mm on the longer side and 1 mm high.
bool FitPictureRelief(std::string_view file);
// The placement dialog on the work copy "RELAR2.TMR" of the source: mode 0 creates the object
// (the relief is combined at OK), 1 re-edits the object in "VekAR1.TMP" (contour and line only).
// True when confirmed; the placement and logic then hold what was confirmed.
bool PlaceInsertedRelief(TReliefPlacement& placement, TReliefLogic& logic, const Str255& source,
                         uint8_t mode);
// Workspace commands 1769 (a relief file) and 1829 (a picture).
void CreateInsertReliefObject();
void CreatePictureReliefObject();
// The re-edit of the object in "VekAR1.TMP", and the recompute of object n.
void EditInsertReliefObject();
void RecomputeInsertReliefObject(int32_t n);
// The kind's edit entry: create 1 the command of a relief file, 0 the re-edit.
void EditInsertReliefEntry(uint8_t create);

} // namespace vumo
