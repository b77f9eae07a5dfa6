// The raster cut: a grey picture held as a relief (one grey level per point) engraved cell by cell
// with a V tool. The relief is divided into square cells, band by band from the top; the mean
// height of each cell decides the depth of a plunge, a dip or a line (methods 1-4), the number of
// dots of a fixed pattern (5 and 6), the spacing of dots along the band (7) or the dots of a
// dither matrix (8-10). The relief is read once, row by row: only one row, one sum per column and
// one value per cell are held, whatever the number of rows.
//
// The engine takes the header, a source of rows, the settings and a progress; it hands the path
// records (the tool block first) to a sink in blocks and the preview squares to an optional
// marker. The command with its menus and work files is relief/workspace/RasterEngravingCommands.h.
#pragma once

#include "state/PhotoSettings.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vumo {

enum class TRasterCutError : uint8_t {
    None,
    Cancelled,      // the user stopped the run: what the sink got is not a result
    BadSettings,    // a method outside 1 .. 10, a flank angle outside 0 .. 90 degrees (not
                    // included), a tip width or cell that is not positive, or more cells than a
                    // band or the relief can hold: nothing written
    TooManyColumns, // more than 32768 columns: nothing written
    FlatRelief,     // the lowest and highest heights are equal: no grey to engrave, nothing written
    CannotRead,     // no relief, or its heights are not int16 steps
    CannotWrite,    // the sink refused a block
};

// The largest relief the engine takes, and the most cells in one band.
constexpr int32_t kRasterMaxColumns = 32768;
constexpr int32_t kRasterMaxCells = 32768;
// Records collected before the sink gets them.
constexpr size_t kRasterBlockRecords = 5000;

// The quantities of one run, derived from the settings.
struct TRasterGeometry {
    double HalfCell = 0;    // s
    double Pitch = 0;       // r = 2 s
    double StepX = 0;       // a, the dot step along X
    double StepY = 0;       // b, the dot step along Y
    double DepthFactor = 0; // k
};

// False for settings the engine refuses (see BadSettings); the geometry is then left empty.
bool ComputeRasterGeometry(const TPhotoRasterParams& params, TRasterGeometry& geometry);

// The dot positions of the dither matrix of method 8, 9 or 10 in units of the dot steps, in the
// order in which a cell fills them; empty for other methods.
struct TDitherMatrix {
    const float (*Positions)[2] = nullptr;
    int Count = 0;
};
TDitherMatrix DitherMatrixOf(uint16_t method);

// Gives the relief's rows top row first, Columns int16 heights each; false when no row is left.
class TRasterRowSource {
  public:
    virtual ~TRasterRowSource() = default;
    virtual bool ReadRow(int16_t* row) = 0;
};

// The rows of a grid held in memory.
class TGridRowSource final : public TRasterRowSource {
  public:
    explicit TGridRowSource(const TReliefGrid& grid) : grid_(grid) {}
    bool ReadRow(int16_t* row) override;

  private:
    const TReliefGrid& grid_;
    size_t next_ = 0;
};

// A preview square of a cut cell in world coordinates: its half size in mm, or a fixed one in
// pixels.
struct TRasterMarker {
    float X = 0, Y = 0;
    float HalfSize = 0;         // mm
    int16_t PixelHalfSize = -1; // pixels when 0 or more (HalfSize then does not count)
};

struct TRasterCutOutput {
    // A block of records in file order; false when it could not be written.
    std::function<bool(const TVectorRecord* records, size_t count)> Write;
    // May be left empty.
    std::function<void(const TRasterMarker&)> Marker;
};

// The twelve records of the tool block in front of the paths.
void BuildRasterToolBlock(const TReliefHeader& header, const TPhotoRasterParams& params,
                          const TRasterGeometry& geometry, TVectorRecord (&block)[12]);

// The run: the tool block, then the paths of every complete band, in relief-local millimetres
// (X 0 the left edge of column 0, Y 0 the bottom edge). The dither methods draw their scatter
// from the seed. A progress step is one row read; the progress is asked after every row and band.
TRasterCutError RunRasterCut(const TReliefHeader& header, TRasterRowSource& rows,
                             const TPhotoRasterParams& params, uint32_t seed, TProgress& progress,
                             const TRasterCutOutput& output);

} // namespace vumo
