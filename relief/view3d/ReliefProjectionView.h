// The relief seen in parallel projection: turned about its centre by a rotation angle and tipped
// towards the viewer by a tilt angle. Drawn into a raster of palette indices as filled quads with
// outlines, row lines, grey dots or triangles shaded by height; or scan-converted into a new
// relief grid (the rendered image's projected view) that is then lit.
//
// Pure: a header, a row reader (or a grid), the view mapping and typed settings in; a raster or
// a grid and whether it was cancelled out. Angles are in radians.
#pragma once

#include "relief/core/ReliefDisplay.h"
#include "state/Progress.h"
#include "state/ProjectionSettings.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <vector>

namespace vumo {

// (x, y) turned about (cx, cy) by angle: distance and direction from the centre, the angle added,
// the point rebuilt.
void RotateAbout(double cx, double cy, double angle, double& x, double& y);

// The share of the row spacing kept at a tilt: round(10 cos(tilt)) 2..3 -> 0.7, 4..5 -> 0.8,
// 6..7 -> 0.9, 8..9 -> 0.95, 10 -> 1.0, otherwise 0.6.
double RowDensityFactor(double tilt);

// Where a relief point lands in the view: column c and row r (top row 0) at x = c pitch X,
// y = (rows - r) pitch Y from the relief's origin and z = h x Z step; (x, y) turned about the
// middle of the relief's extents, then X' = x and Y' = y cos(tilt) + z sin(tilt).
struct TReliefProjector {
    TReliefProjector(const TReliefHeader& header, double rotation, double tilt);
    void Project(double column, double row, double height, double& X, double& Y) const;
    void ProjectXYZ(double x, double y, double z, double& X, double& Y) const;

    TReliefHeader Header;
    double CentreX = 0, CentreY = 0; // relative to the origin
    double Rotation = 0, Tilt = 0;
    double CosTilt = 1, SinTilt = 0;
};

// The world window that shows the whole projected relief: the corners of the relief's extents at
// the lowest and the highest height, their bounding box widened symmetrically on one axis to the
// width : height of the graphic area (aspect = width / height).
TExtentsPair FitProjectionWindow(const TReliefHeader& header, double rotation, double tilt,
                                 double aspect);

// The file rows (top row 0) that can show in a world window, first <= last, within 0 .. rows - 1.
struct TProjectionRows {
    int32_t First = 0, Last = -1;
};
TProjectionRows AllProjectionRows(const TReliefHeader& header);
TProjectionRows VisibleProjectionRows(const TReliefHeader& header, const TExtentsPair& window,
                                      double rotation, double tilt);

// The off-screen raster of the view: (right - left - 4) x (bottom - top - 4) palette indices,
// all 240 at first; pixel (i, j) shows at (left + 2 + i, top + 2 + j). Writes outside are
// ignored.
constexpr uint8_t kViewRasterBackground = 240;
struct TViewRaster {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    void Set(int32_t x, int32_t y, uint8_t colour) {
        if (x >= 0 && y >= 0 && x < Width && y < Height)
            Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] =
                colour;
    }
    uint8_t At(int32_t x, int32_t y) const {
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
    }
};
TViewRaster AllocViewRaster(const TReliefViewMapping& view);
// World point to raster pixel: x = (X - originX) scaleX, y = height - (Y - originY) scaleY.
void ViewRasterPoint(const TViewRaster& raster, const TReliefViewMapping& view, double X, double Y,
                     double& x, double& y);

// The drawings of RenderProjection.
enum class TProjectionDrawing : uint8_t { RowLines = 1, Dots = 2, FilledQuads = 3 };
// The filled quads' fill and outline, the row lines' colour.
constexpr uint8_t kProjectionFill = 255;
constexpr uint8_t kProjectionOutline = 0;

// The column and row steps of a drawing at the view's zoom: about one line every 6 pixels
// (max(1, round(6 / pixels per step))); rows with the row density factor, twice as dense for
// row lines and dots.
struct TProjectionSteps {
    int32_t Columns = 1, Rows = 1;
};
TProjectionSteps ProjectionSteps(const TReliefHeader& header, const TReliefViewMapping& view,
                                 TProjectionDrawing drawing, double tilt);
// The first columns of the filled quads of a row in the order they are drawn: from the right end
// when the rotation is positive, else from the left.
std::vector<int32_t> QuadColumnOrder(int32_t columns, int32_t step, double rotation);

// Draws the relief into the raster. Filled quads: about one quad every 6 pixels (column step
// max(1, round(6 / (pitch X scale X))), row step with the row density factor), painted from the
// top row down and, when the rotation is positive, from the right end of each row, so nearer
// quads cover farther ones; rows lines and dots: every column of every drawn row. False when the
// drawing ended early (a short read or a cancel, asked every 4th row or every row of quads);
// what was drawn stays.
bool RenderProjection(TViewRaster& raster, const TReliefHeader& header, const TReliefRowFetch& read,
                      const TReliefViewMapping& view, TProjectionDrawing drawing, double rotation,
                      double tilt, const TProjectionRows& rows, const TReliefCancel& cancel);
// Every quad between neighbouring rows as two triangles, each pixel the grey of the height
// interpolated along the scan line; runs of columns at unchanged heights are one quad.
bool RenderProjectionShaded(TViewRaster& raster, const TReliefHeader& header,
                            const TReliefRowFetch& read, const TReliefViewMapping& view,
                            double rotation, double tilt, const TProjectionRows& rows,
                            const TReliefCancel& cancel);

// ---- The rendered image ----------------------------------------------------------------------

// 1 .. 4: how much a relief is reduced before it is lit (by its larger side m: below 1500 -> 1,
// to 2100 -> 2, to 2800 -> 3, above -> 4).
int DownsampleStep(const TReliefHeader& header);

// The height factor of the option code: 1 -> 0.5, 3 -> 2.0, 4 -> 4.0, otherwise 1.0.
float RenderHeightFactor(uint8_t code);

// The empty grid that receives a projected view of `header`: the bounding box of the projected
// corners widened by 2 pitch X and 1 pitch Y on each side; r / pitch points per mm (at least
// 500 r over the width or height); heights 0 .. 32000 in the Z step of the source's range
// times factor; origin and Z offset 0, described "ProjAnsicht". minX/minY receive the box's
// lower left corner in view coordinates. Without fill only the header is made.
TReliefGrid SetupProjectedGrid(const TReliefHeader& header, uint8_t raster, float factor,
                               double rotation, double tilt, double& minX, double& minY,
                               bool fill = true);

enum class TRenderError { None, Empty, Cancelled, TooLarge };
// Replaces the grid by its view from rotation and tilt: the source's quads scan-converted, each
// point the source height (lowest 0, highest 32000) interpolated along the grid line; later rows
// overwrite earlier ones. The progress is asked after every row. TooLarge (nothing changed) when
// the view would be too large to be lit.
TRenderError ProjectReliefGrid(TReliefGrid& grid, uint8_t raster, float factor, double rotation,
                               double tilt, TProgress& progress);

// The rendered image's options (codes as parameter group 5 keeps them).
struct TReliefRenderSettings {
    uint8_t HeightFactor = 2; // 1 .. 4: x0.5, x1, x2, x4
    uint8_t Raster = 2;       // 1 coarse, 2 fine
    uint8_t Smoothing = 3;    // 1 window 7, 2 window 5, 3 none
    double Tilt = 0, Rotation = 0;
    TVectorRecord Light{12, 0, 0, 1000};
};
// The light of the light angles (degrees) and the distance: {12, -sin(wx) a, -sin(wy) a, a}.
TVectorRecord RenderLight(float wx, float wy, float distance);

// The settings of a path file's relief preview set into parameter group 5: the light from WX 30
// and WY -30 degrees at the distance kept (1000 mm when none is kept), no view angles, the fine
// raster, no smoothing, height factor x4, the volume extent with the work area at resolution
// choice 2. Gives the light of those angles.
TVectorRecord PrepareVectorPreviewSettings(TProjectionSettings& settings);

// The grid (already reduced when wanted) projected when an angle is not 0, smoothed, then lit:
// its heights become light values.
TRenderError RenderReliefGrid(TReliefGrid& grid, const TReliefRenderSettings& settings,
                              TProgress& progress);

} // namespace vumo
