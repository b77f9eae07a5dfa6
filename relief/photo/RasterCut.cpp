/*
 * Turns a picture relief into a raster of cuts whose size or number grows as the picture gets
 * darker, that is, lower. RunRasterCut checks the settings, derives the cell geometry, puts the
 * tool block first and then sums relief rows into bands one cell high. A finished band goes to
 * RasterBand, which averages it into cells and cuts them, or for method 7 to DensityBand, which
 * spreads single dots along it. TRasterRun holds what they share: the column sums, the travel
 * direction that turns from band to band, and a record buffer that is handed to the output in
 * blocks.
 */
#include "relief/photo/RasterCut.h"

#include "kernel/GeneratorRandom.h"
#include "platform/HFields.h"
#include "platform/Rounding.h"
#include "relief/photo/Gradation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace vumo {

namespace {

// Positions in units of the dot steps, in the order in which a cell fills them: the first dots
// spread over the cell, so that a light cell is not a clump in one corner.
constexpr float kMatrix9[9][2] = {{0, 0}, {1, 1},  {-1, -1}, {-1, 1}, {1, -1},
                                  {0, 1}, {0, -1}, {-1, 0},  {1, 0}};
// An even number of dots per side leaves none in the middle, hence the half steps: with a step of
// a quarter pitch the outer dots lie 0.375 pitch from the cell centre.
constexpr float kMatrix16[16][2] = {{-0.5f, 0.5f},  {1.5f, -1.5f}, {-1.5f, -1.5f}, {1.5f, 1.5f},
                                    {-1.5f, 1.5f},  {0.5f, -0.5f}, {-1.5f, -0.5f}, {1.5f, 0.5f},
                                    {-0.5f, -1.5f}, {-0.5f, 1.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f},
                                    {-1.5f, 0.5f},  {0.5f, 1.5f},  {1.5f, -0.5f},  {0.5f, -1.5f}};
constexpr float kMatrix25[25][2] = {
    {-1, 1}, {1, 0},   {0, -2}, {-2, -1}, {1, 2},  {2, -2}, {-1, 0},  {-2, 2}, {2, 1},
    {1, -1}, {-2, -2}, {-2, 1}, {0, 2},   {2, 0},  {0, -1}, {-1, -2}, {0, 1},  {2, 2},
    {2, -1}, {-1, -1}, {0, 0},  {1, 1},   {1, -2}, {-2, 0}, {-1, 2}};

// Op 12 is used where a record carries a depth or lift; moves and dots are put with Z 0.
constexpr uint8_t kOpMove = 11, kOpLine = 10, kOpLineZ = 12;
// Bands are passes of the read loop; a cell pitch far below the row pitch would make it spin.
constexpr double kMaxBands = 1e7;

// The state of one run. It keeps references to the header, settings, geometry and output, so these
// must outlive it.
struct TRasterRun {
    TRasterRun(const TReliefHeader& h, const TPhotoRasterParams& p, const TRasterGeometry& geometry,
               const TRasterCutOutput& out)
        : header(h), params(p), g(geometry), output(out), method(p.RasterMethod) {}
    const TReliefHeader& header;
    const TPhotoRasterParams& params;
    const TRasterGeometry& g;
    const TRasterCutOutput& output;
    int method = 0;
    std::vector<TVectorRecord> records;
    // Heights per column, summed over the rows of the current band. RunRasterCut fills them and
    // clears them after the band; 64 bits leave room for tall bands.
    std::vector<int64_t> columnSums;
    // One value per cell of the current band, -1 where nothing is cut. RasterBand fills the row
    // completely before cutting, so that it can also be walked from right to left.
    std::vector<float> cells;
    bool forward = true; // the direction flag: the first band runs from left to right
    // True when the next cell to be cut must start a new path.
    bool penUp = true;
    int mirror = 0;
    double travel = 0; // half a cell in the direction of travel
    bool failed = false;
    // Seeded once per run and advanced only by DitherCell, so the same seed and input scatter the
    // dots alike.
    TGeneratorRandom random;
    TProfileCurve curve;

    // After a failed write the buffer is still emptied but nothing more is handed over.
    // RunRasterCut sees the flag after the current step. Without a Write callback the records are
    // simply dropped.
    void Flush() {
        if (records.empty()) return;
        if (!failed && output.Write && !output.Write(records.data(), records.size())) failed = true;
        records.clear();
    }
    // Called before a group of records is put, so that a group is never split between two blocks
    // and a block stays within its limit.
    void Reserve(size_t n) {
        if (records.size() + n > kRasterBlockRecords) Flush();
    }
    void Put(uint8_t op, double x, double y, double z) {
        records.push_back({op, float(x), float(y), float(z)});
    }
    void Mark(double x, double y, double halfSize, int16_t pixels = -1) {
        if (output.Marker) output.Marker({float(x), float(y), float(halfSize), pixels});
    }

    // Method 4 cuts each cell as far as its border, so its path starts half a cell before the
    // first centre, seen in the direction of travel.
    void MoveTo(double x, double y) {
        Reserve(1);
        Put(kOpMove, method == 4 ? x - travel : x, y, 0);
    }
    // A path of no length: a move and a line to the same point.
    void Dot(double x, double y) {
        Reserve(2);
        Put(kOpMove, x, y, 0);
        Put(kOpLine, x, y, 0);
    }

    // Darkness as a share of the half cell, passed through the gradation curve, inverted if asked,
    // then lowered by the brightness: a curve value of 0.75 at brightness 0.25 leaves 0.5. The
    // result can be negative, which DitherCell clamps.
    float DitherLevel(double d) const {
        float u = GradationSample(curve, float(d / g.HalfCell));
        if (params.InvertPicture == 1) u = 1 - u;
        return u - params.DitherBrightness;
    }

    // Sets the first m positions of the matrix, where m is the level times the dot count: level
    // 0.5 with 16 positions sets 8. The pattern is mirrored differently in four successive cells,
    // which keeps equal cells from repeating the same figure. A cell that rounds to no dots still
    // moves the mirroring on.
    void DitherCell(double x, double y, double d) {
        const TDitherMatrix matrix = DitherMatrixOf(uint16_t(method));
        const int64_t wanted = RoundEven(double(DitherLevel(d)) * matrix.Count);
        const int m = int(std::clamp<int64_t>(wanted, 0, matrix.Count));
        static constexpr int kSigns[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        const int sx = kSigns[mirror][0], sy = kSigns[mirror][1];
        mirror = (mirror + 1) % 4;
        const double scatter = params.DitherScatter;
        for (int i = 0; i < m; ++i) {
            // Two draws per dot, X before Y, kept in locals because the order in which call
            // arguments are evaluated is not fixed. They are made even when the scatter is 0. A
            // draw of 0.75 at scatter 0.2 moves the dot by 0.1 steps.
            const double q1 = RandomFloat(random);
            const double q2 = RandomFloat(random);
            Dot(x + g.StepX * (matrix.Positions[i][0] * sx + scatter * (2 * q1 - 1)),
                y + g.StepY * (matrix.Positions[i][1] * sy + scatter * (2 * q2 - 1)));
        }
    }

    // Up to three dots by darkness: 0.7 of the half cell gives 2.1, so two. The backward band sets
    // the same figure in reverse order and one StepX, half a cell, further right, which staggers
    // neighbouring bands.
    void ThreeDots(double x, double y, double d) {
        const int64_t m = RoundEven(d / g.HalfCell * 3);
        const double a = g.StepX, b = g.StepY;
        if (m <= 0) return;
        if (forward) {
            if (m == 1)
                Dot(x, y);
            else if (m == 2)
                Dot(x, y), Dot(x + a, y - b);
            else
                Dot(x, y), Dot(x, y - 2 * b), Dot(x + a, y - b);
        } else {
            if (m == 1)
                Dot(x + a, y);
            else if (m == 2)
                Dot(x + 2 * a, y - b), Dot(x + a, y);
            else
                Dot(x + 2 * a, y - b), Dot(x + a, y - 2 * b), Dot(x + a, y);
        }
    }

    // Like ThreeDots with up to six dots: half darkness gives three. Here the backward shift of
    // one StepX is a quarter cell. When the figures change, both branches must change together,
    // dot for dot in reverse order.
    void SixDots(double x, double y, double d) {
        const int64_t m = RoundEven(d / g.HalfCell * 6);
        const double a = g.StepX, b = g.StepY;
        if (m <= 0) return;
        const auto five = [&] {
            Dot(x - a, y + b), Dot(x + a, y + b), Dot(x, y), Dot(x - a, y - b), Dot(x + a, y - b);
        };
        const auto fiveBack = [&] {
            Dot(x + 2 * a, y - b), Dot(x, y - b), Dot(x + a, y), Dot(x + 2 * a, y + b),
                Dot(x, y + b);
        };
        if (forward) {
            switch (m) {
            case 1:
                Dot(x, y);
                break;
            case 2:
                Dot(x - a, y + b), Dot(x + a, y - b);
                break;
            case 3:
                Dot(x - a, y + b), Dot(x - a, y - b), Dot(x + 2 * a, y);
                break;
            case 4:
                Dot(x - a, y + b), Dot(x + a, y + b), Dot(x - a, y - b), Dot(x + a, y - b);
                break;
            case 5:
                five();
                break;
            default:
                // The sixth dot lies two steps from the centre, on the border to the next cell.
                five(), Dot(x + 2 * a, y);
                break;
            }
        } else {
            switch (m) {
            case 1:
                Dot(x + a, y);
                break;
            case 2:
                Dot(x + 2 * a, y - b), Dot(x, y + b);
                break;
            case 3:
                Dot(x + 3 * a, y), Dot(x, y - b), Dot(x, y + b);
                break;
            case 4:
                Dot(x + 2 * a, y - b), Dot(x, y - b), Dot(x + 2 * a, y + b), Dot(x, y + b);
                break;
            case 5:
                fiveBack();
                break;
            default:
                Dot(x + 3 * a, y), fiveBack();
                break;
            }
        }
    }

    // The arguments run d, y, x, unlike the dot methods. For methods 1 to 4, d is already a depth;
    // for the others it is still a size within the half cell. Three records are the largest group
    // put here directly; Dot reserves its own.
    void EmitCell(double d, double y, double x) {
        Reserve(3);
        switch (method) {
        case 1:
            Put(kOpMove, x, y, 0);
            Put(kOpLineZ, x, y, d);
            break;
        case 2: {
            // The cut runs down from e before the centre to the full depth and up again to e
            // behind it, both ends at the lift height. With a depth factor of 1 and a depth of
            // 0.3, the ramps are 0.3 long.
            const double e = d * g.DepthFactor;
            const double lift = -double(params.ToolOffset);
            Put(kOpLineZ, forward ? x - e : x + e, y, lift);
            Put(kOpLineZ, x, y, d);
            Put(kOpLineZ, forward ? x + e : x - e, y, lift);
            break;
        }
        case 3:
            // One line runs from centre to centre, with the depth changing evenly between them.
            Put(kOpLineZ, x, y, d);
            break;
        case 4:
            Put(kOpLineZ, x, y, d);
            // Holds the depth up to the cell border; the change to the next cell's depth happens
            // on the way to its centre.
            Put(kOpLineZ, x + travel, y, d);
            break;
        case 5:
            ThreeDots(x, y, d);
            break;
        case 6:
            SixDots(x, y, d);
            break;
        case 8:
        case 9:
        case 10:
            DitherCell(x, y, d);
            break;
        default:
            break;
        }
    }

    // A cell too light to cut ends the path, and the next dark one opens a new path. The centre
    // follows from the index: with pitch 2, cell 3 lies at 7.
    void EmitCellAt(int j, double y) {
        const float value = cells[size_t(j)];
        const double x = j * g.Pitch + g.HalfCell;
        if (value > 0) {
            if (penUp) {
                penUp = false;
                MoveTo(x, y);
            }
            EmitCell(value, y, x);
        } else {
            penUp = true;
        }
    }

    void RasterBand(double y, int32_t c) {
        if (c <= 0) return;
        const double range = double(header.MaxHeight) - double(header.MinHeight);
        const double s = g.HalfCell;
        double t = g.Pitch;
        int j = 0, n = 0;
        int64_t sum = 0;
        for (int32_t i = 0; i < header.Columns;) {
            // t is the right border of the open cell. A column beyond it closes the cell but is
            // not consumed, so it is tested again against the next border. With column pitch 0.5
            // and cell pitch 2, the first cell takes columns 0 to 4 and the second 5 to 8. Columns
            // behind the last border crossed make no cell.
            if (i * double(header.PitchX) > t) {
                // Keeps the divisor from being 0 when no column falls into the cell.
                const int64_t count = std::max<int64_t>(int64_t(n) * c, 1);
                const double mean = double(sum) / double(count);
                // Darkness as half the width of the cut: a mean of 250 in a range of 1000 with a
                // half cell of 0.4 gives 0.3.
                const double v = (1 - mean / range) * s;
                float value = -1; // too light to cut
                if (v >= 0.01) {
                    const double x = t - s;
                    switch (method) {
                    case 1:
                    case 2:
                    case 3:
                    case 4:
                        // Turns the half width into the depth at which the flank cuts it: 0.3 at a
                        // factor of 2 gives 0.6.
                        value = float(v * g.DepthFactor);
                        Mark(x, y, v);
                        break;
                    case 5:
                        value = float(v);
                        // The same rounding as in ThreeDots, so a cell that gets no dot shows no
                        // marker either.
                        if (RoundEven(v / s * 3) > 0) Mark(x, y, v);
                        break;
                    case 6:
                        value = float(v);
                        if (RoundEven(v / s * 6) > 0) Mark(x, y, v);
                        break;
                    default:
                        value = float(v);
                        if (RoundEven(v / s * 16) > 0) Mark(x, y, v);
                        break;
                    }
                }
                cells[size_t(j)] = value;
                ++j;
                t += g.Pitch;
                n = 0;
                sum = 0;
            } else {
                sum += columnSums[size_t(i)];
                ++i;
                ++n;
            }
        }
        // One cell or none gives no row of cuts and does not turn the direction.
        if (j <= 1) return;
        // A band starts with its own path and the first mirroring, whatever the previous band
        // ended with.
        penUp = true;
        mirror = 0;
        if (forward) {
            travel = s;
            for (int q = 0; q < j; ++q) EmitCellAt(q, y);
        } else {
            travel = -s;
            for (int q = j - 1; q >= 0; --q) EmitCellAt(q, y);
        }
        forward = !forward;
    }

    // Gathers darkness column by column and sets a dot once more than two full columns' worth has
    // built up. With a highest height of 100 and one row, black columns add 100 each, so dots fall
    // at columns 3, 6 and 9. The remainder is dropped after a dot and at the end of the band.
    void DensityBand(double y, int32_t c) {
        const int64_t f = int64_t(header.MaxHeight) * c;
        if (c > 0) {
            const int32_t columns = header.Columns;
            int64_t acc = 0;
            // A dot needs darkness gathered: with a highest height of 0 or below the threshold
            // alone would be met at every step and the band would never end.
            const auto walk = [&](int32_t i) {
                while (2 * f < acc && acc > 0) {
                    Dot(i * double(header.PitchX), y);
                    Mark(i * double(header.PitchX), y, 0, 1);
                    acc = 0;
                }
                acc += f - columnSums[size_t(i)];
            };
            if (forward)
                for (int32_t i = 0; i < columns; ++i) walk(i);
            else
                for (int32_t i = columns - 1; i >= 0; --i) walk(i);
        }
        // The direction turns even when the band had no rows, unlike in RasterBand.
        forward = !forward;
    }
};

} // namespace

TDitherMatrix DitherMatrixOf(uint16_t method) {
    switch (method) {
    case 8:
        return {kMatrix9, 9};
    case 9:
        return {kMatrix16, 16};
    case 10:
        return {kMatrix25, 25};
    default:
        return {};
    }
}

// Clears g first and fills it only on success, so a refused setting leaves no half-made geometry.
// The flank angle is in degrees and must lie strictly between 0 and 90, where tangent and
// cotangent are finite and positive; the negated test also refuses NaN.
bool ComputeRasterGeometry(const TPhotoRasterParams& p, TRasterGeometry& g) {
    g = {};
    const double phi = p.FlankAngle;
    if (!(phi > 0 && phi < 90) || p.RasterMethod < 1 || p.RasterMethod > 10) return false;
    const double tanPhi = std::tan(phi * std::numbers::pi / 180), cotPhi = 1 / tanPhi;
    const double w = p.TipWidth;
    const double dot = p.CutDepth * tanPhi + w; // the width a dot cuts
    // A density setting of 0 leaves the cell as it is, and 1 doubles it.
    const double density = p.DitherDensity + 1.0;
    TRasterGeometry r;
    r.DepthFactor = cotPhi;
    switch (p.RasterMethod) {
    case 5:
        r.HalfCell = dot * 1.55;
        break;
    case 6:
        r.HalfCell = dot * 2.4;
        break;
    case 7:
        r.HalfCell = dot * 0.9;
        break;
    case 8:
        r.HalfCell = dot * 1.5 * density;
        break;
    case 9:
        r.HalfCell = dot * 2 * density;
        break;
    case 10:
        r.HalfCell = dot * 2.5 * density;
        break;
    default:
        // Methods 1 to 4: 16 levels with a tip of 0.1 give a half cell of 0.4 and a pitch of 0.8.
        // A negative level count gives NaN, which the test at the end refuses.
        r.HalfCell = std::sqrt(double(RoundEven(p.LevelCount))) * w;
        // The correction is in percent: 10 makes the cuts 1.1 times as deep.
        r.DepthFactor = (p.DepthCorrection / 100.0 + 1) * cotPhi;
        break;
    }
    r.Pitch = 2 * r.HalfCell;
    // The default for methods that place no dots within a cell; the dot methods divide the pitch
    // by the places per side.
    r.StepX = r.StepY = r.Pitch;
    switch (p.RasterMethod) {
    case 5:
        r.StepX = r.Pitch / 2, r.StepY = r.Pitch / 3;
        break;
    case 6:
        r.StepX = r.Pitch / 4, r.StepY = r.Pitch / 3;
        break;
    case 8:
        r.StepX = r.StepY = r.Pitch / 3;
        break;
    case 9:
        r.StepX = r.StepY = r.Pitch / 4;
        break;
    case 10:
        r.StepX = r.StepY = r.Pitch / 5;
        break;
    default:
        break;
    }
    // A pitch that is zero or not finite would break the border stepping in RunRasterCut and
    // RasterBand, so it must not get past this point.
    if (!(w > 0) || !(r.HalfCell > 0) || !std::isfinite(r.HalfCell) ||
        !std::isfinite(r.DepthFactor))
        return false;
    g = r;
    return true;
}

// Copies the full stored row, so the caller's buffer must be at least that long; RunRasterCut
// provides one entry per column of the header.
bool TGridRowSource::ReadRow(int16_t* row) {
    if (next_ >= grid_.Rows.size()) return false;
    const std::vector<int16_t>& r = grid_.Rows[next_++];
    std::copy(r.begin(), r.end(), row);
    return true;
}

void BuildRasterToolBlock(const TReliefHeader& h, const TPhotoRasterParams& p,
                          const TRasterGeometry& g, TVectorRecord (&block)[12]) {
    const auto rec = [](uint8_t op, float x, float y, float z) {
        return TVectorRecord{op, x, y, z};
    };
    block[0] = rec(1, 0, 0, 0);
    // The picture size and the greatest depth, which a fully dark cell reaches.
    block[1] = rec(5, float(h.Columns * double(h.PitchX)), float(h.Rows * double(h.PitchY)),
                   float(g.HalfCell * g.DepthFactor));
    block[2] = rec(6, 1, 0, 0);
    block[3] = rec(7, 1, 0, 0);
    block[4] = rec(150, 2, p.TipWidth, p.FlankAngle);
    block[5] = rec(151, 0, 0, 0);
    const int32_t navy = 8388608; // the tool colour as RGB: blue 128
    // Byte 9 is where Z begins, behind one op byte and two floats. The integer goes in as raw
    // bytes and not as a float value, which relies on the record having no padding.
    std::memcpy(reinterpret_cast<uint8_t*>(&block[5]) + 9, &navy, 4);
    // Records 152 and 153 carry a short string in the twelve bytes of X, Y and Z.
    const auto text = [&](TVectorRecord& r, uint8_t op, std::string_view s) {
        r = rec(op, 0, 0, 0);
        uint8_t bytes[12] = {};
        // The first byte holds the length and at most 11 characters follow; longer text is cut and
        // the rest stays zero.
        const size_t n = std::min<size_t>(s.size(), 11);
        bytes[0] = uint8_t(n);
        std::memcpy(bytes + 1, s.data(), n);
        std::memcpy(reinterpret_cast<uint8_t*>(&r) + 1, bytes, 12);
    };
    text(block[6], 152, "Zembrolit2");
    text(block[7], 153, FormatFloat(8, 3, float(g.Pitch)).view());
    block[8] = rec(154, 0, 0, 0);
    block[9] = rec(155, 0, 0, 5);
    block[10] = rec(156, 5, p.CutDepth, p.ToolOffset);
    block[11] = rec(157, 30000, 0, 1);
}

// The checks come before any record is made, so a refused run writes nothing. A run cancelled or
// failed later may already have handed over blocks.
TRasterCutError RunRasterCut(const TReliefHeader& header, TRasterRowSource& rows,
                             const TPhotoRasterParams& params, uint32_t seed, TProgress& progress,
                             const TRasterCutOutput& output) {
    if (header.Columns > kRasterMaxColumns) return TRasterCutError::TooManyColumns;
    if (header.Kind == 10 || header.Rows == 0 || header.Columns == 0)
        return TRasterCutError::CannotRead;
    TRasterGeometry g;
    if (!ComputeRasterGeometry(params, g) || !(header.PitchX > 0) || !(header.PitchY > 0))
        return TRasterCutError::BadSettings;
    const double width = (header.Columns - 1) * double(header.PitchX);
    const double height = header.Rows * double(header.PitchY);
    const double cellCount = std::floor(width / g.Pitch) + 1;
    // Tested on doubles, before the cell count sizes a buffer and before the band loop starts.
    if (cellCount > kRasterMaxCells || height / g.Pitch > kMaxBands)
        return TRasterCutError::BadSettings;
    // The height range is the divisor in RasterBand.
    if (header.MaxHeight == header.MinHeight) return TRasterCutError::FlatRelief;

    TRasterRun run(header, params, g, output);
    run.records.reserve(kRasterBlockRecords);
    run.columnSums.assign(header.Columns, 0);
    // The extra entry leaves room for rounding, since the borders in RasterBand come from repeated
    // addition.
    run.cells.assign(size_t(cellCount) + 1, 0);
    run.random.Seed = seed;
    BuildGradationCurve(params.Gradation, run.curve);

    TVectorRecord block[12];
    BuildRasterToolBlock(header, params, g, block);
    run.records.insert(run.records.end(), std::begin(block), std::end(block));

    std::vector<int16_t> row(header.Columns);
    const bool capped = run.method >= 5 && run.method <= 7;
    // For methods 5 to 7, heights above this count as the highest and thus as blank: with a
    // maximum of 1000 and a cap of 50, 960 becomes 1000 while 950 stays.
    const int32_t cap = int32_t(header.MaxHeight) - params.TopCap;
    progress.Begin(header.Rows);
    double threshold = g.Pitch;
    int32_t bandRows = 0, o = 0;
    for (;;) {
        // Works like the column borders in RasterBand: a row beyond the border closes the band
        // before it is read. Once the last row is in, the border is tested once more, and rows
        // behind the last border crossed are not cut.
        if (o * double(header.PitchY) > threshold) {
            // Row 0 is the top of the picture while Y grows upwards. With height 10 and pitch 2,
            // the first band is centred at 9.
            const double y = height - (threshold - g.HalfCell);
            if (run.method == 7)
                run.DensityBand(y, bandRows);
            else
                run.RasterBand(y, bandRows);
            std::fill(run.columnSums.begin(), run.columnSums.end(), 0);
            threshold += g.Pitch;
            bandRows = 0;
        } else {
            // A source that ends early ends the cut like the last row does, without an error.
            if (o >= header.Rows || !rows.ReadRow(row.data())) break;
            progress.Step(o + 1);
            ++o;
            ++bandRows;
            for (int32_t i = 0; i < header.Columns; ++i) {
                const int32_t h = row[size_t(i)];
                run.columnSums[size_t(i)] += capped && h > cap ? header.MaxHeight : h;
            }
        }
        if (run.failed) return TRasterCutError::CannotWrite;
        if (progress.Cancelled()) return TRasterCutError::Cancelled;
    }
    // Hands over the last, partly filled block; its failure shows only in the flag read next.
    run.Flush();
    return run.failed ? TRasterCutError::CannotWrite : TRasterCutError::None;
}

} // namespace vumo
