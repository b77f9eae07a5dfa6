// The offset engine's two stages as the program's callers run them: on the program folder's work
// files "VekAR7.TMP", "VekAR6.TMP", "VekAR5.TMP" and "VekAR3.TMP" (the store), with the progress
// bar and Esc, and the result in PendingErrorCode.
#pragma once

#include "kernel/OffsetEngine.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The store in the program folder.
TOffsetStore OffsetWorkStore();

// Stage 1 on the contours of a vector file. PendingErrorCode is left as it was on success, else:
// 100 fewer than 4 records; 2 a contour with too many points; 3 too many contours; 4 a short
// write of "VekAR6.TMP"; 6 too many candidates for one edge; 7 too many border segments for one
// edge; 8 a walk too long; 9 a grid cell full; 10 a chain too long; 13 a missing border segment
// at a concave corner or a working distance that is not positive; 14 not enough memory; 1
// cancelled with Esc; file errors from the guarded wrappers.
void OffsetContours(std::string_view fileName, uint8_t side, float Dw, float roundStep,
                    float cornerLimit);

// Stage 2 into fileOut (or file3D when dist3D > 0); piecesMode 1 for pieces. Written points are
// drawn in the colour (XOR) when it is 0 or more and PendingErrorCode is not below -1.
void WriteOffsetPaths(std::string_view file3D, std::string_view fileOut, uint8_t side, float Dw,
                      float Dt, float dist3D, uint8_t piecesMode, int16_t colour, int16_t tolIndex);

// Stage 2 in pieces mode into "VekAR2.TMP", chained into the target with Dt as the join
// tolerance.
void OffsetAndChain(std::string_view file3D, std::string_view target, uint8_t side, float Dw,
                    float Dt, int16_t colour);
// Stage 2 with the 3D file "VekAR1.ECK" at the second distance, whose pieces are then chained
// into "VekAR12.TMP" with the second distance as the join tolerance.
void CornerOffsetAndChain(uint8_t side, int16_t colour, int16_t toleranceIndex, float Dw, float Dt,
                          float second);

} // namespace vumo
