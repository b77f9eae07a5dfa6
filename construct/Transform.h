// Affine transforms of vector records: one routine per record kind, so that each kind is
// transformed by what it holds. Points move with the map; an arc keeps its centre, radius and
// angles consistent with where its start point went; ellipse and rectangle elements stay
// elements while the map keeps them axis-parallel; tool blocks, layer markers and settings are
// kept as they are. A curve element the map cannot keep in its own kind (an arc under a shear,
// a rectangle under a free rotation) becomes line records along the transformed curve.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// x' = A x + B y + C, y' = D x + E y + F.
struct TAffine2D {
    double A = 1.0, B = 0.0, C = 0.0;
    double D = 0.0, E = 1.0, F = 0.0;
};

TAffine2D AffineMove(double dx, double dy);
// Counter-clockwise by angle (radians) about (cx, cy).
TAffine2D AffineRotate(double cx, double cy, double angle);
TAffine2D AffineScale(double cx, double cy, double sx, double sy);
// The reflection across the line through A and B; the identity when A equals B.
TAffine2D AffineMirrorLine(double ax, double ay, double bx, double by);
// Slants along X: x' = x + k (y - cy).
TAffine2D AffineShearX(double cy, double k);
// first, then second.
TAffine2D AffineThen(const TAffine2D& first, const TAffine2D& second);
void ApplyAffine(const TAffine2D& m, float& x, float& y);

// Transforms a record sequence in place. A first extents pair (op 1 then op 5 at the start) is
// brought up to date from the transformed geometry; ops 1 and 5 elsewhere open tool blocks and
// are kept.
void TransformRecords(std::vector<TVectorRecord>& records, const TAffine2D& m);
// The same on a vector file, rewritten whole. False when it could not be read or written.
bool TransformRecordFile(std::string_view name, const TAffine2D& m);

} // namespace vumo
