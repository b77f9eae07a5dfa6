// Laying a flat milling pattern onto a relief: every pass of the pattern is sampled along its
// segments and written as a path whose Z is the depth of the relief surface under it, thinned
// where the surface is flat enough; and joining the passes of such a path into one zigzag.
//
// Path files are files of 13-byte vector records: a pass is a move (op 11) followed by lines
// (op 10 flat, op 12 with depth). Depths are in mm, positive downwards.
#pragma once

#include "relief/machining/ToolOffset.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

enum class TReliefPathError : uint8_t {
    None,
    Cancelled,   // the user stopped it: what was written so far stays
    Missing,     // an input path file is missing or cannot be read (an empty output is left)
    NoRelief,    // the relief cannot be loaded or does not match its header
    CannotWrite, // an output file could not be written whole
};

// Where the flat pattern is drawn while it is laid onto the relief (the CAD view for a command).
class TPatternPen {
  public:
    virtual ~TPatternPen() = default;
    virtual void MoveTo(float x, float y) = 0;
    virtual void LineTo(float x, float y) = 0;
};

// Reads the pattern (op 11 starts a pass, op 10 lines to; other records only move the last point)
// and writes the surface path: each pass as a move at Z 0 then lines whose Z is the depth under
// the point less zOffset. reliefHeader is the header of reliefFile as the caller read it (kind 10
// float heights, else int16 steps). Depths count below the relief's top, or below height zero
// with depthFromZero. A negative zOffset counts as 0 and nothing is drawn; from 0 on the pattern
// is drawn with the pen (when given). Samples lie max(smaller pitch, toolStep / 8) apart; interior
// samples of a segment that stay within tolerance of a straight line are left out. largestDepth
// receives the largest depth sampled on the relief. Empty relief points are never taken as
// heights, so a pattern over an empty area stays at depth 0. With the exact offset of the relief
// the grid was made from, the path never dips below it between the grid points either.
TReliefPathError PutPatternOnRelief(std::string_view patternFile, std::string_view pathFile,
                                    std::string_view reliefFile, const TReliefHeader& reliefHeader,
                                    float zOffset, float toolStep, float& largestDepth,
                                    float tolerance, bool depthFromZero, TProgress& progress,
                                    TPatternPen* pen = nullptr,
                                    const TToolOffsetSurface* exact = nullptr);

// Rewrites a surface path in place as one continuous path: the first pass whole, then every
// second pass reversed, each without its start move. The relief (with the zOffset, toolStep and
// depthFromZero the path was laid with) keeps the links honest: where the straight line from the
// end of one pass to the start of the next would dip below the surface, the link follows the
// surface instead (without a relief to judge by, every link is lifted). Tool block ends (op 9) end
// a pass; other records pass through unchanged. The progress shows how far it has come; the join
// is not stopped halfway, as a half-joined path would be neither.
TReliefPathError JoinPassesZigzag(std::string_view pathFile, std::string_view reliefFile,
                                  const TReliefHeader& reliefHeader, float zOffset, float toolStep,
                                  bool depthFromZero, TProgress& progress,
                                  const TToolOffsetSurface* exact = nullptr);

} // namespace vumo
