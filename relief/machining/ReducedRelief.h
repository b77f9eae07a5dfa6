// Reduced copies of a relief for roughing: each cell the highest point of a block of rx x ry
// source cells, so that the coarser grid never lies below the source and paths computed on it
// cannot cut into the relief. Also the small sums the relief milling commands share.
#pragma once

#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Reduction factors are whole numbers 1 .. 50; others are held to the nearest bound.
constexpr int32_t kMaxReliefReduction = 50;
int32_t ClampReductionFactor(int32_t factor);

enum class TReductionText : uint8_t {
    Aligned, // "reduziert mit rx= 2 ry= 2": each factor right-aligned in two places
    Plain,   // "reduziert mit rx=2 ry=2"
};

// The header of the reduced copy: ceil(columns / rx) x ceil(rows / ry) cells at rx and ry times
// the pitches, the description naming the factors; origin, Z step and Z offset stay.
TReliefHeader ReducedReliefHeader(const TReliefHeader& source, int32_t rx, int32_t ry,
                                  TReductionText text);

// Writes the reduced copy of a relief file of either kind (int16 or float heights, kept): each
// cell the largest height of its block, blocks at the right and bottom edges taking only the
// points that exist; empty points lose to any height, a block of empty points stays empty. The
// range in the header is that of the reduced heights without the empty ones (int16: 32767 and
// -32767 when all are empty). A cancel leaves no target behind.
TReliefKernelError ReduceReliefFile(std::string_view source, std::string_view target, int32_t rx,
                                    int32_t ry, TProgress& progress,
                                    TReductionText text = TReductionText::Aligned);

// The factors that a cell size (mm) gives a relief: trunc(cell / pitch), at most the point count
// and at most round(points / 600) along each side, so that a side keeps about 600 cells.
struct TReductionFactors {
    int32_t X = 1, Y = 1;
    bool Reduces() const { return X > 1 || Y > 1; }
};
TReductionFactors ChooseReductionFactors(const TReliefHeader& header, float cell);

// The reduced copy for a cell size, or a plain byte copy of the source when the cell is 0 or
// less or the factors reduce nothing.
TReliefKernelError MakeReducedRelief(std::string_view source, std::string_view target, float cell,
                                     TProgress& progress);

// (a + b) x p / 100 in single precision.
float PercentOfSum(float a, float b, float p);
// Adds k x max(a, b) to both x and y: k = 2 for a count below 2, else 1.
void GrowByToolAllowance(float& x, float& y, int32_t count, float a, float b);

} // namespace vumo
