// The gradient generator: one closed contour filled with a sloped surface. A part of the contour
// (one vertex, one edge or a run of edges, framed by a start mark Z = -1 and an end mark Z = -2)
// carries the reference height, the rest the contour height; every point inside gets the height
// interpolated along the straight line from its nearest reference point out to the contour.
#pragma once

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The most records of the selection the kernel takes.
inline constexpr int32_t kGradientRecordCap = 5000;
// Heights below this (mm) leave a point untouched.
inline constexpr double kGradientLeastHeight = 0.0005;

// The kernel's input: the contour (every record, Z the height it carries) and the reference
// records, with the contour's X/Y bounds.
struct TGradientLists {
    std::vector<TVectorRecord> Contour, Reference;
    TExtentsPairH2R Bounds{};
};

// Splits the records (the first 5000) at the marks: before the start mark and after the end mark
// into the contour with the contour height, between them into both lists with the reference
// height; the marks are dropped and Z draws become plain draws.
void SplitGradientRecords(const TVectorRecord* records, int32_t count, float referenceHeight,
                          float contourHeight, TGradientLists& lists);

// The height (mm) at the point: 0 when the ray from the nearest reference point through it meets
// no contour edge or meets it below 0. No reference records: 0.
double GradientHeightAt(const TGradientLists& lists, double x, double y);

// Fills the grid (begun empty) inside the contour: a point gets round(H / Z step) where H is at
// least 0.0005 mm and that is higher than what it holds. Without reference records the grid stays
// as it is. Cancelled: rows done so far stay in the grid. The rows are shared out among the
// threads (0: as many as the machine has), with the same grid on any number of them.
TGeneratorInputError RasterizeGradientGrid(TGeneratorGrid& grid, const TGradientLists& lists,
                                           TProgress& progress, int threads = 0);

// ---- The selection and its reference marks (one closed path) ----------------------------------

// A new selection as the gradient takes it: only moves and draws, Z draws made plain draws, every Z
// 0, and a record dropped when it repeats the point kept before it.
void PrepareGradientSelection(std::vector<TVectorRecord>& records);
// Whether a reference can be picked: more than 3 records, the first and the last at one point.
bool GradientReferencePickable(const std::vector<TVectorRecord>& records);
// Removes the marks of an old reference; true when it was a point (its two marks at one point).
bool ClearGradientMarks(std::vector<TVectorRecord>& records);
// The reference kind the marks frame: 0 none, 1 a point, 2 an edge, 3 a run of edges.
uint8_t GradientReferenceKind(const std::vector<TVectorRecord>& records);
// Marks the vertex v as the reference (kind 1), the edge ending at record e (kind 2), or the run
// from the edge ending at record first to the edge ending at record last (kind 3). A reference at
// the path's start or end first turns the closed path so that the marks lie inside it. Old marks
// must have been cleared; false (nothing changed) for an index off the path or a path that is not
// pickable.
bool MarkGradientVertex(std::vector<TVectorRecord>& records, int32_t v);
bool MarkGradientEdge(std::vector<TVectorRecord>& records, int32_t e);
bool MarkGradientRun(std::vector<TVectorRecord>& records, int32_t first, int32_t last);

// The kernel on the contours of "VekAR1.TMP" with the marks of their reference: fills a grid of
// the working relief and combines it by the logic code (the grid becomes "ROSICH.TMR"); with
// feedback every point set is shown at once. No reference, or no working relief: nothing.
TGeneratorEnd RasterizeGradient(TReliefLogic logic, bool feedback, float referenceHeight,
                                float contourHeight, TProgress& progress);

// The edit entry: create 1 makes a gradient object of one closed contour of the clipboard, 0
// re-edits the object in "VekAR1.TMP" (its heights, its reference and its combine mode).
void EditGradientObject(uint8_t create);

// The recompute entry of object n, whose contours are in "VekAR1.TMP": an inactive object adds
// nothing, a cache that fits is combined, otherwise the kernel runs with the stored line and only
// its own grid becomes the cache (no grid: the cache is deleted).
void RecomputeGradientObject(int32_t n);

} // namespace vumo
