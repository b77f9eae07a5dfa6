// The scan-line engine of closed contours: horizontal lines a step apart cross the contours, the
// crossings are paired from left to right, and the inside spans are drawn (a fill) or summed (an
// area, with a check that the crossings of each span run in opposite directions). The area
// readout of the active layer (command 8802) and the orientation display use it.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

struct TRamFile;

struct TContourScan {
    double SpanSum = 0;          // the summed lengths of the inside spans (measuring)
    bool DirectionError = false; // a span whose crossings run the same way
    bool Failed = false;         // cancelled with Esc
};

// Scans the closed contours (moves and lines) with lines step apart, drawing the spans in the
// colour (a negative colour draws nothing). Measuring covers the contours' whole height and checks
// the directions (message 58 and marks at the crossings after a direction error); a fill covers
// only what the view shows.
TContourScan ScanContours(const std::vector<TVectorRecord>& contours, int16_t colour, bool measure,
                          double step);
// The orientation of one closed contour by the neighbours of its leftmost point; false for fewer
// than 4 records.
bool ContourIsPositive(const std::vector<TVectorRecord>& contour);
// Draws each closed contour in colour 10 when it runs positively, else 9, after the legend.
void ShowContourOrientation(const std::vector<TVectorRecord>& contours);
// Command 8802: the area of the active layer's closed contours (holes subtracted when they run
// the other way) and their orientation.
void ShowContourAreas();

// The active layer's closed contours filled in its colour, one pixel row apart, when the drawing
// option asks for it (group 0, "show closed contours filled") and the layer holds plain drawing.
void FillActiveLayerContours();

// The records of a record file held in memory.
std::vector<TVectorRecord> RamFileRecords(TRamFile& ram);

} // namespace vumo
