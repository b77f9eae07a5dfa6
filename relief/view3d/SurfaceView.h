// The 3D surface view's model and renderer: a relief turned into facets, the facets turned by
// three view angles and scan-converted into a depth buffer of the program's own (no graphics
// library), the buffer lit from a fixed light and turned into grey screen lines; a vector file
// drawn as turned lines; the centre cross, box and axes; and the mouse rotation's arithmetic.
//
// Everything here is pure: grids, records and typed view parameters in, grids, segments and
// lines out. The commands that open the view, read the work files and draw on the screen live in
// the relief workspace.
#pragma once

#include "relief/core/ReliefDisplay.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vumo {

// One grid cell of the facet file "REL4PKT0.TMR": corner 1 op 11 at (column n-1, row j-1), then
// op 12 corners at (n-1, j), (n, j) and (n, j-1).
#pragma pack(push, 1)
struct TSurfaceQuad {
    TVectorRecord Corner[4];
};
#pragma pack(pop)
static_assert(sizeof(TSurfaceQuad) == 52, "a surface facet is 52 bytes");

// The facets are read and written in blocks of this many records.
constexpr int32_t kSurfaceQuadBlock = 20000;

// View angles in radians: in the XY plane, then YZ, then XZ.
struct TSurfaceAngles {
    float XY = 0, YZ = 0, XZ = 0;
};

// The smallest and largest depth buffer side.
constexpr int16_t kMinRenderSize = 400;
constexpr int16_t kMaxRenderSize = 1600;

// The share of the relief's columns kept as facets: min(1, renderSize^2 / (rows x columns)).
float FacetResampleFactor(int32_t renderSize, int32_t rows, int32_t columns);
// A copy of an int16 grid with round(columns x factor) columns over the same width (pitch X
// adjusted); heights interpolated along the rows, an empty point never blended into a height.
TReliefGrid ResampleReliefX(const TReliefGrid& grid, float factor);

// The facets of a grid (rows top first) and the model's bounds. A cell is left out when it has an
// empty corner, or when all four heights lie within 0.002 mm of the relief's base (measured from
// the base, so that a Z offset neither hides nor shows the base). Without facets the bounds' Z
// range is the base height.
struct TReliefFacets {
    std::vector<TSurfaceQuad> Quads;
    TExtentsPair Bounds{};
};
TReliefFacets BuildReliefFacets(const TReliefGrid& grid);

// The region shown about a model: centre the middle of the bounds, the box the centre +- 1.02 x
// half the bounds' 3D diagonal in X, Y and Z.
void ComputeViewBox(const TExtentsPair& bounds, TExtentsPair& viewBox, TVectorRecord& centre);
// The line view's region: the square of half the XY diagonal about the middle, Z from the bounds.
void ComputeLineViewBox(const TExtentsPair& bounds, TExtentsPair& viewBox, TVectorRecord& centre);

// The depth buffer: renderSize x renderSize points over the view box square, Z step D / 65534
// for the box's Z range D, every point at the minimum -32768 (nothing drawn).
TReliefGrid MakeDepthBuffer(const TExtentsPair& viewBox, int32_t renderSize);
constexpr int16_t kDepthEmpty = -32768;

// Turns the facets about the centre and scan-converts them into the buffer (rows bottom first
// while rendering), keeping the highest point per cell.
void RenderFacetsIntoDepth(TReliefGrid& depth, std::span<const TSurfaceQuad> quads,
                           const TVectorRecord& centre, const TSurfaceAngles& angles);
// Puts the buffer's rows in screen order (row 0 the top row) once every facet is in.
void FinishDepthBuffer(TReliefGrid& depth);

// The light of the surface view.
constexpr TVectorRecord kSurfaceLight{12, -5000.0f, 5000.0f, 10000.0f};
// The lit grid of a finished buffer: -1 where nothing was drawn, else round(max(0, sqrt 2 - a) x
// 16000) with a the distance between the unit normal and the unit direction to the light. The
// rows are split over threads (0: the machine's cores). False when the progress cancelled
// (the grid then holds the rows done).
bool LightDepthBuffer(const TReliefGrid& depth, TReliefGrid& lit, TProgress& progress,
                      int threads = 0);

// The background colour (0x00RRGGBB, as screen pixels) of index 1..9; 1 and 0 take the accent
// colour (given in the same order).
uint32_t SurfaceBackgroundRgb(int16_t index, uint32_t accent);
// The dialog's text of background index 1..9.
const char* SurfaceBackgroundText(int16_t index);
// 65536 colours: entry 0 the background, entry i the grey round(i x factor + base), at most 255,
// black when not above 0.
std::vector<uint32_t> MakeLitColourTable(const TReliefGrid& lit, uint32_t background,
                                         int32_t greyBase);
// Takes one screen line of 0x00RRGGBB pixels.
using TSurfaceLineSink =
    std::function<void(int32_t x, int32_t y, const uint32_t* pixels, int32_t width)>;
// The lines of the lit grid in the view; false when the grid shows no pixel there.
bool MakeLitGridLines(const TReliefGrid& lit, const TReliefViewMapping& view,
                      const std::vector<uint32_t>& table, const TSurfaceLineSink& sink);

// The whole lit picture of a facet model: buffer, facets, lighting.
struct TSurfacePicture {
    TReliefGrid Depth; // rows top first
    TReliefGrid Lit;
    bool Cancelled = false;
};
TSurfacePicture RenderSurface(std::span<const TSurfaceQuad> quads, const TExtentsPair& viewBox,
                              const TVectorRecord& centre, const TSurfaceAngles& angles,
                              int32_t renderSize, TProgress& progress, int threads = 0);

// ---- Lines ----------------------------------------------------------------------------------

// A line of the view in world X and Y after the turn. Colour is a pen colour as the platform
// takes it (0x00BBGGRR), or -1 for the pen the caller chose; Dotted lines use the dotted pen.
struct TViewSegment {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int64_t Colour = -1;
    bool Dotted = false;
};
// The line view of a vector file: op 10 at the current depth (from the top Z, changed by op 156),
// op 12 down to topZ - Z, op 151 the pen colour; a line after a move starts at the move.
std::vector<TViewSegment> LineViewSegments(std::span<const TVectorRecord> records, float topZ,
                                           const TVectorRecord& centre,
                                           const TSurfaceAngles& angles);

struct TOverlaySwitches {
    bool Cross = true, Box = true, Axes = true;
};
// The centre cross (not turned), the bounding box (one rectangle when looking straight down) and
// the axes, as the view draws them; marker is the centre at which the cross's marker goes.
std::vector<TViewSegment> OverlaySegments(const TExtentsPair& bounds, const TExtentsPair& viewBox,
                                          const TVectorRecord& centre, const TSurfaceAngles& angles,
                                          const TOverlaySwitches& on);

// The wire frame of a relief as paths: one along every row and every column `spacing` mm apart
// (at least one grid step), op 11 then op 12 records whose Z is the height x factor taken as a
// depth below zero, so that the line view shows the relief upright. An empty point breaks the
// path; it never becomes a height.
std::vector<TVectorRecord> ReliefWireframe(const TReliefGrid& grid, float spacing, float factor);

// ---- Mouse rotation ---------------------------------------------------------------------------

// Angles in degrees as the rotation keeps them.
struct TSurfaceAnglesDeg {
    float XY = 0, YZ = 0, XZ = 0;
};
// The rim radius R of the rotation: 0.8 x max(min(|max X - centre X|, d), min(|max Y - centre Y|,
// d)) with d the smaller side of the world window.
float MouseRotationRadius(const TExtentsPair& bounds, const TVectorRecord& centre, float viewWidth,
                          float viewHeight);
// One drag step from (px, py) to (x, y): near the centre the drag tilts (XZ with X, YZ with Y),
// beyond 0.8 R it turns about the view axis (XY) the way the mouse circles the centre.
void StepMouseRotation(TSurfaceAnglesDeg& angles, float px, float py, float x, float y,
                       const TVectorRecord& centre, float radius);
// The status line while dragging: "WIXY=", "WIXZ=" and "WIYZ=" each with the angle in degrees,
// width 8 and one decimal, four spaces apart.
std::string RotationStatusText(const TSurfaceAnglesDeg& angles);

// The preset directions of commands 1830 .. 1836 in degrees; false for another command.
bool PresetViewAngles(uint16_t command, TSurfaceAnglesDeg& angles);

// The render size of dialog entry 1..7 and the entry of a render size.
int16_t RenderSizeOfEntry(int32_t entry);
int32_t EntryOfRenderSize(int32_t renderSize);

} // namespace vumo
