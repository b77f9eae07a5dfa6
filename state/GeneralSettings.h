// Parameter group 0: the general settings (the gap tolerance of contour closing, the arc
// tolerance, the run time, the depth passes of layered milling, the screen coordinate and polyline
// limits, the drawing and milling switches, the start, help and layer-tool options and the menu
// language). Code reads and writes the group through this record, never through byte offsets.
#pragma once

#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

// The switches of DrawingFlags.
enum : uint8_t {
    DrawingToolPathsInLayerColour = 1 << 3,
    DrawingPathMarkers = 1 << 2,
    DrawingClearedBits = 1 | 0xF0, // kept clear when the display settings store the byte
};
// The switches of MillingFlags.
enum : uint8_t {
    MillingTrackAtDepth = 1 << 2,
    MillingOffsetClosed = 1 << 3,
    MillingShowClosedFilled = 1 << 4,
};
// The switches of StartAndHelpOptions.
enum : uint8_t {
    HelpInTextViewer = 1 << 0,
    ShowStartSelection = 1 << 1,
};

#pragma pack(push, 1)
struct TGeneralSettings {
    static constexpr int16_t kGroup = 0;

    float GapTolerance;     // the largest gap that contour closing joins across
    float WideLineWidth;    // mm
    uint16_t WideLineCount; // passes of a wide line
    float LineEndClearance; // mm
    float PointSpacing;     // points along contours, mm
    uint8_t StampShape;     // 1 triangle, 2 rectangle, 3 ellipse
    float StampWidth;
    float StampHeight;
    float ArcTolerance;          // mm
    uint8_t DinIsoImportOptions; // the DIN/ISO import: centre mode, 3D, tools, inch, points
    uint8_t Reserved32[16];
    int32_t RunMilliseconds; // of this session, not yet added to RunSeconds
    int32_t RunSeconds;      // the program's whole running time
    uint8_t Reserved56;
    float DepthOffset;          // layered milling: added to every pass depth
    float DepthStep;            // depth per pass
    int16_t PassRule;           // 1 equal passes, 2 exact steps
    float EntryAngle;           // ramp between passes, degrees; below 5 a continuous descent
    float ApproachArcAngle;     // degrees swept by the approach and retract arcs
    float ApproachRadiusFactor; // approach arc radius as a multiple of the tool's tip radius
    float Reserved79;
    uint8_t Reserved83[4];
    int16_t Reserved87;
    // 1 .. 6: the cell of the reduced copy that contour-level machining works on.
    int16_t ReliefReductionChoice;
    float TangentialAngle;     // degrees between a tangential ramp and the contour
    float ReliefZOffset;       // relief milling: lift of the paths over the relief, mm
    float ReliefPathTolerance; // relief milling: tolerance of the paths, mm
    char PathByPath;           // 'J': each path through all its passes before the next
    char Reserved104;
    int32_t ScreenCoordLimit;
    int32_t MaxPolylinePoints;
    uint8_t DrawingFlags; // also the options of drawing vector files into the view
    uint8_t MillingFlags;
    uint8_t Reserved115;
    uint8_t StartAndHelpOptions;
    uint8_t HelpPopups;             // nonzero: commands show their help pop-ups
    uint8_t LayerToolsWithDrawings; // 1: the layers' tools are saved and loaded with drawings
    float StrokeWidth;              // stroke outlines, mm
    uint8_t StrokeRounded;          // 1 rounded corners, 0 sharp
    float CornerRadius;             // mm
    uint8_t CornerKind;             // 1 tangent arc, 2 notch arc, 3 chamfer
    float MeasureOriginX;           // mm, the origin of the measure, kept between runs
    float MeasureOriginY;
    float HoldingTabWidth;   // added to the tool's diameter for the tab's length, mm
    float HoldingTabHeight;  // above the cutting depth, mm
    uint8_t HoldingTabMode;  // 1 .. 4; 0 is read as 1
    int16_t ApproachMode;    // 1 arc in, 2 arc in and out, 3 ramp, 4 tangential ramp
    int16_t ApproachSide;    // 1 from the right, 2 from the left of the travel
    uint8_t MirrorReference; // the layout mirror's box: 1 the drawing, 2 the work area
    float CornerDistanceX;   // drilling at the work area's corners, mm
    float CornerDistanceY;
    uint8_t EpsPaintStyle; // 1 or 2: the style of the EPS writer
    uint8_t EpsCurveMode;  // 2: curves are fitted and written as Beziers
    int16_t Reserved161;
    int16_t LanguageNumber;
};
#pragma pack(pop)

static_assert(sizeof(TGeneralSettings) == 165, "parameter group 0 is 165 bytes");
static_assert(offsetof(TGeneralSettings, GapTolerance) == 0);
static_assert(offsetof(TGeneralSettings, WideLineWidth) == 4);
static_assert(offsetof(TGeneralSettings, WideLineCount) == 8);
static_assert(offsetof(TGeneralSettings, LineEndClearance) == 10);
static_assert(offsetof(TGeneralSettings, PointSpacing) == 14);
static_assert(offsetof(TGeneralSettings, StampShape) == 18);
static_assert(offsetof(TGeneralSettings, StampWidth) == 19);
static_assert(offsetof(TGeneralSettings, StampHeight) == 23);
static_assert(offsetof(TGeneralSettings, ArcTolerance) == 27);
static_assert(offsetof(TGeneralSettings, DinIsoImportOptions) == 31);
static_assert(offsetof(TGeneralSettings, Reserved32) == 32);
static_assert(offsetof(TGeneralSettings, RunMilliseconds) == 48);
static_assert(offsetof(TGeneralSettings, RunSeconds) == 52);
static_assert(offsetof(TGeneralSettings, Reserved56) == 56);
static_assert(offsetof(TGeneralSettings, DepthOffset) == 57);
static_assert(offsetof(TGeneralSettings, DepthStep) == 61);
static_assert(offsetof(TGeneralSettings, PassRule) == 65);
static_assert(offsetof(TGeneralSettings, EntryAngle) == 67);
static_assert(offsetof(TGeneralSettings, ApproachArcAngle) == 71);
static_assert(offsetof(TGeneralSettings, ApproachRadiusFactor) == 75);
static_assert(offsetof(TGeneralSettings, Reserved79) == 79);
static_assert(offsetof(TGeneralSettings, Reserved83) == 83);
static_assert(offsetof(TGeneralSettings, Reserved87) == 87);
static_assert(offsetof(TGeneralSettings, ReliefReductionChoice) == 89);
static_assert(offsetof(TGeneralSettings, TangentialAngle) == 91);
static_assert(offsetof(TGeneralSettings, ReliefZOffset) == 95);
static_assert(offsetof(TGeneralSettings, ReliefPathTolerance) == 99);
static_assert(offsetof(TGeneralSettings, PathByPath) == 103);
static_assert(offsetof(TGeneralSettings, Reserved104) == 104);
static_assert(offsetof(TGeneralSettings, ScreenCoordLimit) == 105);
static_assert(offsetof(TGeneralSettings, MaxPolylinePoints) == 109);
static_assert(offsetof(TGeneralSettings, DrawingFlags) == 113);
static_assert(offsetof(TGeneralSettings, MillingFlags) == 114);
static_assert(offsetof(TGeneralSettings, Reserved115) == 115);
static_assert(offsetof(TGeneralSettings, StartAndHelpOptions) == 116);
static_assert(offsetof(TGeneralSettings, HelpPopups) == 117);
static_assert(offsetof(TGeneralSettings, LayerToolsWithDrawings) == 118);
static_assert(offsetof(TGeneralSettings, StrokeWidth) == 119);
static_assert(offsetof(TGeneralSettings, StrokeRounded) == 123);
static_assert(offsetof(TGeneralSettings, CornerRadius) == 124);
static_assert(offsetof(TGeneralSettings, CornerKind) == 128);
static_assert(offsetof(TGeneralSettings, MeasureOriginX) == 129);
static_assert(offsetof(TGeneralSettings, MeasureOriginY) == 133);
static_assert(offsetof(TGeneralSettings, HoldingTabWidth) == 137);
static_assert(offsetof(TGeneralSettings, HoldingTabHeight) == 141);
static_assert(offsetof(TGeneralSettings, HoldingTabMode) == 145);
static_assert(offsetof(TGeneralSettings, ApproachMode) == 146);
static_assert(offsetof(TGeneralSettings, ApproachSide) == 148);
static_assert(offsetof(TGeneralSettings, MirrorReference) == 150);
static_assert(offsetof(TGeneralSettings, CornerDistanceX) == 151);
static_assert(offsetof(TGeneralSettings, CornerDistanceY) == 155);
static_assert(offsetof(TGeneralSettings, EpsPaintStyle) == 159);
static_assert(offsetof(TGeneralSettings, EpsCurveMode) == 160);
static_assert(offsetof(TGeneralSettings, Reserved161) == 161);
static_assert(offsetof(TGeneralSettings, LanguageNumber) == 163);

} // namespace vumo
