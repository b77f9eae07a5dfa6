// The tool in the relief: for a window of the relief, the surface the tool's tip follows over it
// (the tool-shape offset), the surface the tool leaves (closed by the tool, or grooved by passes
// at a step-over) and the material that remains between that and the relief. The preview
// command shows the four grids; everything here is computed from the grids alone.
#pragma once

#include "kernel/ToolShape.h"
#include "relief/machining/ToolOffset.h"
#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>

namespace vumo {

// The step-over of the preview's passes for a tool size (flat tip + ball radius, mm) and a
// percentage of it: at most 20 rows of the relief; when limited, the percentage follows the step,
// and a step of 0.001 mm or less turns the percentage to 0.
struct TPreviewStep {
    float Step = 0;    // mm
    float Percent = 0; // the percentage that gives the step
};
TPreviewStep PreviewToolStep(float toolSize, float percent, float pitchY);

// The first column and row (row 0 the top row) of a window of width x height points around a
// picked point: one point up and to the left of it, then moved so that the window lies wholly
// inside a relief of columns x rows (a relief smaller than the window gives 0).
void PlacePreviewWindow(int32_t columns, int32_t rows, int32_t width, int32_t height,
                        int32_t column, int32_t row, int32_t& firstColumn, int32_t& firstRow);

// The window of an int16 relief as a grid of its own: the relief's header with the window's
// columns, rows and origin (its lower left corner) and the range of its points. False when the
// window does not lie inside the relief.
bool CutOutReliefWindow(const TReliefGrid& relief, int32_t firstColumn, int32_t firstRow,
                        int32_t width, int32_t height, TReliefGrid& cutOut);

// The four grids of a preview, each with its height range in mm.
struct TToolPreview {
    TReliefGrid CutOut;  // the relief window
    TReliefGrid Offset;  // the surface the tool's tip follows
    TReliefGrid Result;  // the surface the tool leaves
    TReliefGrid Remains; // cut-out minus result (at most 0 where the tool does not cut in)
    float Range[4] = {};
};

// Builds the preview of a cut-out (int16) for a tool. Step 0 gives the closing of the relief by
// the tool (the tool reaching every point of the offset surface); a step gives passes along X one
// step apart, from a quarter step inside the window's top edge downwards, each following the
// offset surface, and the surface their cuts leave: points that no pass reaches keep the stock's
// top (the highest point of the offset surface).
TToolOffsetError BuildToolPreview(const TReliefGrid& cutOut, const TToolShape& tool, float step,
                                  TProgress& progress, TToolPreview& out, int threads = 0);

// The lowest and highest set heights of an int16 grid into its header (both 0 when it holds no
// set point); its range in mm.
float SetPreviewGridRange(TReliefGrid& grid);
// A panel's display range spans at least the cut-out's: a smaller one is widened downwards from
// its highest height (not below the lowest step).
void WidenPreviewDisplayRange(TReliefHeader& panel, const TReliefHeader& cutOut);

} // namespace vumo
