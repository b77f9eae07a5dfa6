// The working relief as a canvas for generators: a relief created over a world box at the view's
// resolution, its header read and rewritten in place, the backup copy ("RELAR0.BAK") taken and put
// back, the generator grid of the working relief's size, and the grey drawing of the working
// relief into the CAD view.
#pragma once

#include "relief/core/ReliefDisplay.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// Generator heights of a relief in memory, bottom row first (row 0 lies at the origin's Y), in Z
// steps; kEmptyReliefHeight where nothing was generated.
struct TGeneratorGrid {
    TReliefHeader Header;
    int32_t Rows = 0, Columns = 0;
    std::vector<int16_t> Cells;
    int16_t* Row(int32_t i) { return Cells.data() + static_cast<size_t>(i) * Columns; }
    const int16_t* Row(int32_t i) const { return Cells.data() + static_cast<size_t>(i) * Columns; }
};

// "RELAR0.TMR" and "RELAR0.BAK" in the work folder.
std::string WorkReliefPath();
std::string WorkReliefBackupPath();

// Creates the working relief over the box (X, Y in mm; Z maximum the deepest depth) with the
// pitch of one view pixel times the factor, all heights 0. False (nothing written) when the box
// is narrower than 0.1 mm, would need more than 65534 columns or rows, or the file fails.
bool CreateViewRelief(const TExtentsPair& box, float factor);
bool ReadWorkReliefHeader(TReliefHeader& header);
void WriteReliefHeaderInPlace(std::string_view fileName, const TReliefHeader& header);
// "RELAR0.TMR" becomes "RELAR0.BAK" (the old one deleted) when it holds a relief; otherwise the
// old undo copy stays.
void MoveWorkReliefToBackup();
// When "RELAR0.BAK" is a relief (more than its header), it becomes "RELAR0.TMR" again.
void RestoreWorkReliefBackup();
// Rereads the working relief's header and allocates the grid of its size, every point empty.
// False when there is no working relief.
bool BeginReliefGenerator(TReliefHeader& header, TGeneratorGrid& grid);
// Header and rows (top row first) of a relief file of int16 heights; false when it is shorter
// than its header says.
bool ReadReliefFile(std::string_view fileName, TReliefGrid& relief);
// A relief file as a generator grid, bottom row first; false when it cannot be read.
bool LoadReliefGridReversed(std::string_view fileName, TGeneratorGrid& grid);

// Draws the relief in grey levels (the highest white) into the CAD view, limited to the rows and
// columns inside the world box (Xmin, Ymin, Xmax, Ymax).
void DrawReliefGreyInBox(const TReliefGrid& relief, float x1, float y1, float x2, float y2);
// The same with the values lowest .. highest spread over black .. white.
void DrawReliefGreyInBox(const TReliefGrid& relief, float x1, float y1, float x2, float y2,
                         int32_t lowest, int32_t highest);
// The whole working relief, and the part of it inside a world box, in true greys (the
// simulation's canvas, which does not go through the palette).
void DrawWorkReliefGreyRgb();
void DrawWorkReliefGreyBox(const TExtentsPair& box);

// Turns the heights into shades of the relief lit from the point (-5000, 5000, 10000) mm: 0 ..
// sqrt 2 x 16000; largest is the largest shade.
void ShadeRelief(TReliefGrid& relief, int32_t& largest);
// The backup relief "RELAR0.BAK" rendered lit into "RELAR0.TMR" and drawn.
void RenderReliefLit();

} // namespace vumo
