// Parameter group 58: the relief settings. The bytes after 11 belong to the relief features that
// use them.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
struct TReliefSettings {
    static constexpr int16_t kGroup = 58;

    float HeightLimit;       // mm; the depth proposed for a new relief; reset with the relief to 50
    float SecondHeightLimit; // mm; the slider range of the height input
    uint8_t ShortNewReliefForm; // not 0: the new-relief dialog in its short form
    uint8_t SaveFileClass;      // the relief save dialog: 0 unpacked only, 1 packed or unpacked,
                                // any other value saves nothing
    uint8_t DisplayMode;
    uint8_t SlopeContrastStep; // 1 .. 5
    // The 3D surface view's state; the view reads and writes it around every step.
    float ResampleFactor; // share of the relief columns kept as facets
    int16_t RenderSize;   // points per side of the depth buffer, 400 .. 1600
    int16_t RenderMode;   // 1 lit surface, 2 lines of a vector file
    TExtentsPair ModelBounds;
    TExtentsPair ViewBox; // the square the depth buffer covers, with a Z range
    TVectorRecord ViewCentre;
    int16_t ModelKind;       // -1 none, 1 relief facets, 2 vector file lines
    float WIXY, WIYZ, WIXZ;  // view angles, radians
    int16_t ViewReserved;    // written 0 when a view opens and closes
    int16_t ModelSource;     // 0 the model is in place, 1 build the facets from the working relief
    uint8_t LinesRecord[12]; // the line view's file lives outside the parameter image: zeros
    uint8_t ShowCross, ShowBox, ShowAxes;
    int16_t BackgroundIndex; // 1 .. 9
    uint8_t AutoRecompute;
};
#pragma pack(pop)
static_assert(sizeof(TReliefSettings) == 121, "parameter group 58 is 121 bytes");
static_assert(offsetof(TReliefSettings, HeightLimit) == 0 &&
                  offsetof(TReliefSettings, SecondHeightLimit) == 4 &&
                  offsetof(TReliefSettings, ShortNewReliefForm) == 8 &&
                  offsetof(TReliefSettings, SaveFileClass) == 9 &&
                  offsetof(TReliefSettings, DisplayMode) == 10 &&
                  offsetof(TReliefSettings, SlopeContrastStep) == 11 &&
                  offsetof(TReliefSettings, ResampleFactor) == 12 &&
                  offsetof(TReliefSettings, RenderSize) == 16 &&
                  offsetof(TReliefSettings, ModelBounds) == 20 &&
                  offsetof(TReliefSettings, ViewBox) == 46 &&
                  offsetof(TReliefSettings, ViewCentre) == 72 &&
                  offsetof(TReliefSettings, ModelKind) == 85 &&
                  offsetof(TReliefSettings, WIXY) == 87 && offsetof(TReliefSettings, WIXZ) == 95 &&
                  offsetof(TReliefSettings, ViewReserved) == 99 &&
                  offsetof(TReliefSettings, ModelSource) == 101 &&
                  offsetof(TReliefSettings, LinesRecord) == 103 &&
                  offsetof(TReliefSettings, ShowCross) == 115 &&
                  offsetof(TReliefSettings, BackgroundIndex) == 118 &&
                  offsetof(TReliefSettings, AutoRecompute) == 120,
              "field offsets of parameter group 58");

// Parameter group 54: the gradient generator's last confirmed values, with which a new gradient
// object starts.
#pragma pack(push, 1)
struct TGradientSettings {
    static constexpr int16_t kGroup = 54;

    float ReferenceHeight; // mm
    float ContourHeight;   // mm
    uint8_t ReferenceKind; // 0 none, 1 point, 2 edge, 3 run of edges
    uint8_t Logic;         // the combine mode
};
#pragma pack(pop)
static_assert(sizeof(TGradientSettings) == 10, "parameter group 54 is 10 bytes");

// Parameter group 63: the mirror surface generator's last confirmed values, with which a new
// mirror surface object starts.
#pragma pack(push, 1)
struct TMirrorSurfaceSettings {
    static constexpr int16_t kGroup = 63;

    float ExtraHeight; // mm
    float ScaleZ;      // of the profile's heights
    float ScaleX;      // of the profile's length
    uint8_t Logic;
    uint8_t GapStep;
    uint8_t Method; // the distance method
    uint8_t SmoothingPasses;
    uint8_t SurroundFrame;
};
#pragma pack(pop)
static_assert(sizeof(TMirrorSurfaceSettings) == 17, "parameter group 63 is 17 bytes");
// Parameter group 62: the domed surface generator's last confirmed values, with which a new domed
// surface object starts.
#pragma pack(push, 1)
struct TDomedSurfaceSettings {
    static constexpr int16_t kGroup = 62;

    float Height;     // mm
    float Width;      // mm, of the edge fade
    float BaseHeight; // mm
    uint8_t Transition;
    uint8_t Reserved;
    uint8_t Logic;
};
#pragma pack(pop)
static_assert(sizeof(TDomedSurfaceSettings) == 15, "parameter group 62 is 15 bytes");
// Parameter group 52: the line gradient generator's last confirmed values, with which a new line
// gradient object starts.
#pragma pack(push, 1)
struct TLineGradientSettings {
    static constexpr int16_t kGroup = 52;

    float BaseHeight; // mm
    Str255 Profile1, Profile2;
    uint8_t Logic; // the combine mode
};
#pragma pack(pop)
static_assert(sizeof(TLineGradientSettings) == 517, "parameter group 52 is 517 bytes");
static_assert(offsetof(TLineGradientSettings, Profile1) == 4 &&
                  offsetof(TLineGradientSettings, Profile2) == 260 &&
                  offsetof(TLineGradientSettings, Logic) == 516,
              "field offsets of parameter group 52");

// Parameter group 53: the poly radius generator's last confirmed values (the target height is not
// kept), with which a new poly radius object starts.
#pragma pack(push, 1)
struct TPolyRadiusSettings {
    static constexpr int16_t kGroup = 53;

    float BaseHeight; // mm
    Str255 Profile;
    uint8_t Logic; // the combine mode
};
#pragma pack(pop)
static_assert(sizeof(TPolyRadiusSettings) == 261, "parameter group 53 is 261 bytes");

// Parameter group 66: the scale, mirror and tilt menu of the working relief. The factors are
// shares (1.0 = 100 %), the angles degrees.
#pragma pack(push, 1)
struct TScaleTiltSettings {
    static constexpr int16_t kGroup = 66;

    float ScaleX, ScaleY, ScaleZ;
    float ReduceXY;
    float TiltX, TiltY;
    uint8_t Reserved;  // written 0 whenever the menu opens
    uint8_t Operation; // 1 scale, 3 reduce, 5 .. 10 the mirror and turn entries, 11 tilt
};
#pragma pack(pop)
static_assert(sizeof(TScaleTiltSettings) == 26, "parameter group 66 is 26 bytes");
static_assert(offsetof(TScaleTiltSettings, TiltX) == 16 &&
                  offsetof(TScaleTiltSettings, Reserved) == 24 &&
                  offsetof(TScaleTiltSettings, Operation) == 25,
              "field offsets of parameter group 66");

#pragma pack(push, 1)
// The relief cut-out dialog's settings.
struct TReliefCutOutSettings {
    static constexpr int16_t kGroup = 72;
    int16_t RegionKind; // 0 the rectangle cut by grid points, 1 the rectangle cut as a contour
    int16_t Unit;       // 0 mm at grid points, 1 mm at cell edges, 2 grid points
};
#pragma pack(pop)
static_assert(sizeof(TReliefCutOutSettings) == 4, "parameter group 72 is 4 bytes");

// Parameter group 25: the relief milling job, one record per tool role (1 the widest tool, 2 an
// optional middle tool, 3 the finest). Bytes 27 and 28 of the roles carry job options.
#pragma pack(push, 1)
struct TReliefMillingRole {
    int16_t Tool;       // index into the tool table; negative: the role is not used
    uint8_t RecordMark; // 2 once a job dialog opened; role 1: also the offset mode of layer work
    char Letter;        // the strategy letter
    char Direction;     // 'A' or 'I'
    int16_t StepPercent;
    int16_t OutlinePercent;    // the outline pre-pass layer; active from 10 to 998
    int16_t Layers;            // depth layers 1 .. 99
    char ToolCorrectionSwitch; // 'J'/'N', whole-relief tool correction
    char LayerSwitch1;         // 'J'/'N', layer machining
    char LayerSwitch2;         // 'J'/'N', layer machining
    float HatchAngle;          // degrees
    float CornerRadius;        // mm, rounded spiral
    char LayerSwitch3;         // 'J'/'N', layer machining
    float LayerAllowance;      // mm, layer machining
    uint8_t Option27;          // role 2: remove spikes before role 3; role 3: skip the top layer
    uint8_t Option28;          // roles 1 and 2: mill on a reduced copy
};
struct TReliefMillingJob {
    static constexpr int16_t kGroup = 25;
    TReliefMillingRole Role[3];
};
#pragma pack(pop)
static_assert(sizeof(TReliefMillingRole) == 29, "a relief milling role is 29 bytes");
static_assert(sizeof(TReliefMillingJob) == 87, "parameter group 25 is 87 bytes");
static_assert(offsetof(TReliefMillingRole, Letter) == 3 &&
                  offsetof(TReliefMillingRole, StepPercent) == 5 &&
                  offsetof(TReliefMillingRole, OutlinePercent) == 7 &&
                  offsetof(TReliefMillingRole, Layers) == 9 &&
                  offsetof(TReliefMillingRole, ToolCorrectionSwitch) == 11 &&
                  offsetof(TReliefMillingRole, HatchAngle) == 14 &&
                  offsetof(TReliefMillingRole, CornerRadius) == 18 &&
                  offsetof(TReliefMillingRole, LayerSwitch3) == 22 &&
                  offsetof(TReliefMillingRole, LayerAllowance) == 23 &&
                  offsetof(TReliefMillingRole, Option27) == 27 &&
                  offsetof(TReliefMillingRole, Option28) == 28,
              "field offsets of a relief milling role");

// Parameter group 60: the Z-level machining of the relief workspace.
#pragma pack(push, 1)
struct TZLevelMachining {
    static constexpr int16_t kGroup = 60;
    char Connect;       // 'J': the hatch lines joined into paths
    float LineDistance; // mm, 0.01 .. 99.999
    uint8_t OneWay;     // 1: all lines one way, 0: alternating
    char Contours;      // 'J': each layer's contours follow its lines
    uint8_t Directions; // 1 .. 6
    float Overlap;      // percent of the line width, 0 .. 99
    float ZStep;        // mm between layers, 0.001 .. 99.999
    int16_t Order;      // 0 from the top down, 1 from the deepest layer up
    uint8_t Reserved18;
    uint8_t Reserved19;
};
#pragma pack(pop)
static_assert(sizeof(TZLevelMachining) == 20, "parameter group 60 is 20 bytes");
static_assert(offsetof(TZLevelMachining, LineDistance) == 1 &&
                  offsetof(TZLevelMachining, Directions) == 7 &&
                  offsetof(TZLevelMachining, Overlap) == 8 &&
                  offsetof(TZLevelMachining, ZStep) == 12 &&
                  offsetof(TZLevelMachining, Order) == 16,
              "field offsets of the Z-level settings");

// Parameter group 55: the choices of the point text import (the raster mode, 1 keep the higher
// height, 2 the lower; the path-break rule 1 to 5) and the tolerance of the relief mesh and
// surface exports.
#pragma pack(push, 1)
struct TReliefExportSettings {
    static constexpr int16_t kGroup = 55;
    int16_t RasterChoice;
    int16_t PointRule;
    float MeshTolerance; // mm
};
#pragma pack(pop)
static_assert(sizeof(TReliefExportSettings) == 8);

} // namespace vumo
