// The transforms of the selection ("VekAR1.TMP") that the edit dispatcher runs: mirroring about
// the box or a drawn line, quarter turns, scaling to a typed length, the interactive transform
// by a base point (move, copy, scale, slant, rotate), row, tile and polar arrays, moving or
// copying into another layer, saving with a reference point and the linear Z ramp. The
// geometry is done by the record transform engine; these are its command shells.
#pragma once

#include "construct/EditCommon.h"
#include "construct/Transform.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vumo {

// ---- Geometry (no input, no drawing) -----------------------------------------------------------
struct TBox2D {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The 2D box of the point records (ops 10, 11, 12 and the curve records' points); false when
// there are none.
bool PathBox(const TPath& records, TBox2D& box);
// A first record {op 11, X, Y, Z = -3} is a placement reference point.
bool SelectionReferencePoint(const TPath& records, double& x, double& y);
// Mirror entries 1-6 of the mirror menu: left edge, vertical centre line, right edge, bottom
// edge, horizontal centre line, top edge of the box.
TAffine2D MirrorBoxMap(int entry, const TBox2D& box);
// Every path of the records turned round: a mirrored contour keeps its sense of travel. Paths
// made of moves and lines (ops 11, 10, 12; depths stay with their points) are reversed; a path
// holding curve elements is kept as it is.
TPath ReversedPaths(const TPath& records);
// The interactive transform's map for mode 2-8 (scale, scale X, scale Y, slant, rotate, move,
// move X, move Y) from base point (bx, by) to the point (px, py), with the sizes w and h and the
// box; typed holds the count of typed numbers and the numbers.
struct TTypedNumbers {
    int count = 0;
    double t1 = 0, t2 = 0;
};
TAffine2D InteractiveMap(int mode, bool absolute, double bx, double by, double px, double py,
                         double w, double h, const TBox2D& box, const TTypedNumbers& typed);
// The layout positions (column, row) of a row (layout 0) or tile (layout 1) in their copy order:
// even rows left to right, odd rows back.
std::vector<std::pair<int, int>> ArrayPositions(int layout, int nX, int nY);
// The offset of the copy at (column i, row j): a row runs along the spacing vector, a tile moves
// by dX from column to column and by dY from row to row.
std::pair<double, double> ArrayOffset(int layout, int i, int j, double dX, double dY);
// The array dialog's acceptance rule.
bool ArrayValuesValid(int nX, int nY, double dX, double dY);
// Polar array: the start angle (degrees) and radius from the centre C and the box centre M.
struct TPolarGeometry {
    double mx = 0, my = 0, radius = 0, alpha = 0;
};
TPolarGeometry PolarArrayGeometry(double cx, double cy, const TBox2D& box);
// Copy k (1 .. count) of the selection: turned by (k - 1) step about its box centre when turn is
// set, then shifted so that the box centre lies on the circle at alpha + (k - 1) step.
TPath PolarCopy(const TPath& selection, const TPolarGeometry& g, double cx, double cy, int k,
                double stepDegrees, bool turn);
// The length of the records' only path; 0 when they hold none or more than one.
double MeasurePathLength(const TPath& records);
// Gives the only path a depth running linearly from z0 to z1 along its length (lines become
// op 12); false when there is no single path with a length.
bool ZRampRecords(TPath& records, float z0, float z1);
// The selection moved so that the reference point lies at the origin.
TPath RecordsFromReference(const TPath& records, double rx, double ry);
// The nine grid points of the box in their order (top row first).
void BoxGridPoint(const TBox2D& box, int n, double& x, double& y);

// ---- Commands ----------------------------------------------------------------------------------
// An icon menu 32 pixels above the mouse: entries of a message (or a literal text) and an icon
// key; the entry chosen, 0 when cancelled. A menu with an information panel shows the panel's
// lines (messages) beside the entries; a panel may be empty.
struct TIconMenuEntry {
    int16_t text;
    const char* key;
    const char* literal = nullptr;
};
int RunEntryMenu(int16_t title, std::initializer_list<TIconMenuEntry> entries);
struct TInfoPanel {
    std::initializer_list<int16_t> lines;
};
int RunEntryMenu(int16_t title, std::initializer_list<TIconMenuEntry> entries,
                 const TInfoPanel& panel);

void MirrorMenu();                     // 60
void MirrorAboutLine();                // 61
void RotateMenu();                     // 62
void RotateQuarterTurn(bool positive); // rotate menu, entries 1 and 2
void ScaleMenu();                      // 66
void ScaleSelectionToLength(int kind); // scale menu, entries 2-5
void MoveMenu(uint8_t copy);           // 67, 68
void InteractiveTransform(int mode, uint8_t copy);
// Row (layout 0) or tile (layout 1) values; false when cancelled or refused (error 27).
bool ArrayDialog(int layout, double& dX, double& dY, int& nX, int& nY);
void ArraySelection(int layout); // 57, 58
// Copies of whole layer files in a row or tile: sources bits 0-1 the family (0 the drawing
// layers, 1 the tool-path files, 2 the path files), bit 2 the text lines copied too.
void ArrayDrawing(int layout, uint8_t sources);
void ArrayDrawingMenu(uint8_t sources);
void ArrayMenu();                     // 706
void PolarArray();                    // 78
void MoveSelectionToLayer(bool copy); // 75, 76
void CopyFromOtherLayer();            // 81
void SaveSelectionWithReference();    // 77
void ImportVectorFileAndPlace();      // 799
void ZRampMenu();                     // 707
bool ApplyZRamp(const Str255& file);  // 708

} // namespace vumo
