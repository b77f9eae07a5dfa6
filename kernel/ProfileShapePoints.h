// Parametric profile shapes: the point list of a profile shape record (a slope, a concave or
// convex arc, a three- or four-point curve, an arc by radius and height), heights as Y; the
// shapes of the transition codes and the five built-in radius profiles, written as path files.
#pragma once

#include "kernel/ProfileFiles.h"
#include "state/ConstructSettings.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int kMaxProfileShapePoints = 5000;

// The points (op 11, then op 10, Z 0) of the shape for its kind; resolution points for each
// curve kind.
std::vector<TVectorRecord> BuildProfileShapePoints(const TProfileShape& shape, int resolution);

// The shape of a transition code with the sizes h (height) and w (flat): codes 0 .. 7 rise to h
// and end in a flat of w, codes 128 .. 135 start with the flat; other codes set nothing.
void SetProfileShape(uint8_t code, TProfileShape& shape, float h, float w);
// SetProfileShape on an empty shape, built with 50 points per curve.
std::vector<TVectorRecord> MakeProfileShapePoints(uint8_t code, float h, float w);
// The shape written as a new path file; false when it cannot be written.
bool WriteProfileShapeFile(uint8_t code, std::string_view file, float h, float w);

// The names of the built-in radius profiles ("#Rad001.000" .. "#Rad005.000").
bool IsBuiltinProfileName(std::string_view name);
// The profile of a built-in name written as a new path file; false (nothing written) for any
// other name or when the file cannot be written.
bool WriteBuiltinProfileFile(std::string_view name, std::string_view file, int resolution);

// The shape of a transition code as a sampled profile, lengths and heights scaled.
void BuildProfileCurveFromShape(uint8_t code, TProfileCurve& curve, float lengthScale,
                                float heightScale, float h, float w);

} // namespace vumo
