// The settings records that several operations share: TCamOpSettings (parameter group 32, shared
// by every contour operation and stored as the data of each CAM operation record of kind 101),
// TLayerCorrectionTable (parameter group 80, the radius correction per layer, also stored in
// drawing files) and the hatch run's arguments with the hatch settings (group 24). They are
// written byte for byte; their defaults are those the parameter file receives when it is built.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vumo {

constexpr int16_t kCamOpGroup = 32;
constexpr int16_t kLayerCorrectionGroup = 80;
constexpr int16_t kHatchGroup = 24;

#pragma pack(push, 1)
// The arguments of one hatch run (also the first 32 bytes of the hatch settings group). The
// engine writes back the box it used (in the rotated frame when the angle is not 0) and sets
// OwnExtents to 1 when it added the box as a contour.
struct THatchParams {
    float Xmin;
    float Xmax;
    float Ymax;
    float Ymin;
    float Spacing;
    float Clearance;        // each line end pulled back from its contour by this much
    float Angle;            // radians, |angle| < 2 pi
    uint8_t OwnExtents;     // 1: the box is the contours' own extents; 0: the given box
    uint8_t Connect;        // 1: the lines are connected into paths
    uint8_t RegionByRegion; // not read by the engine: the hatch clearing hatches region by region
    uint8_t OneWay;         // 1: every line runs left to right in the hatch frame; 0: alternate
};
#pragma pack(pop)
static_assert(sizeof(THatchParams) == 32, "THatchParams is 32 bytes");
static_assert(offsetof(THatchParams, Xmin) == 0 && offsetof(THatchParams, Xmax) == 4 &&
                  offsetof(THatchParams, Ymax) == 8 && offsetof(THatchParams, Ymin) == 12 &&
                  offsetof(THatchParams, Spacing) == 16 &&
                  offsetof(THatchParams, Clearance) == 20 && offsetof(THatchParams, Angle) == 24 &&
                  offsetof(THatchParams, OwnExtents) == 28 &&
                  offsetof(THatchParams, Connect) == 29 &&
                  offsetof(THatchParams, RegionByRegion) == 30 &&
                  offsetof(THatchParams, OneWay) == 31,
              "THatchParams field offsets");

#pragma pack(push, 1)
struct TCamOpSettings {
    static constexpr int16_t kGroup = kCamOpGroup;

    int16_t ToolNumber;       // 0: tool table entry, -1 none
    float PathOffset;         // 2
    int16_t CorrectionMode;   // 6: 1 "2D", 2 "2D+3D", 3 "3D"
    int16_t RaisedSunk;       // 8: 1 raised, 2 sunk
    int16_t MillingDirection; // 10
    int16_t ClearingMethod;   // 12: 1, 2 hatching, 3 contour-parallel, 4 none
    int16_t value14;          // 14
    float HatchAngle;         // 16
    float OverlapPercent;     // 20
    float RoundingAngle;      // 24
    int16_t TargetLayer;      // 28
    char DeleteOriginal;      // 30: 'J' or 'N'
    float value31;            // 31
    float EditOffsetDistance; // 35: the interactive offset commands and the parallel segment
    uint8_t EditSwitches[3];  // 39 .. 41
    int16_t OffsetType;       // 42
    float OffsetLimit;        // 44
    char SaveWithTool;        // 48
    int16_t SecondTool;       // 49
    int16_t SecondLayer;      // 51
    float ShoulderWidth;      // 53
    float ShoulderDepth;      // 57
    uint8_t InlayVariant;     // 61
    float FinishAllowance;    // 62
    int16_t LaserParamSet;    // 66
    float LaserLineSpacing;   // 68
    uint8_t DialogForm;       // 72
    float ChamferWidth;       // 73
    float RoundingRadius;     // 77
    int32_t RoundingSteps;    // 81
    float ChamferExtraDepth;  // 85
    float FixedOffset;        // 89
    int16_t ChamferTool;      // 93
    int16_t RoundingTool;     // 95
    float value97;            // 97
    char char101;             // 101
    float value102;           // 102
    float value106;           // 106
    char char110;             // 110
    int16_t value111;         // 111
    float value113;           // 113
    char char117;             // 117
    char char118;             // 118
};

struct TLayerCorrectionRow {
    int16_t value0;           // 0
    int16_t TargetLayer;      // 2: -1 not chosen yet
    float PathOffset;         // 4
    int16_t CorrectionMode;   // 8
    int16_t RaisedSunk;       // 10
    int16_t MillingDirection; // 12
    float RoundingAngle;      // 14
    int16_t ClearingMethod;   // 18
    float OverlapPercent;     // 20
    float HatchAngle;         // 24
    char LayeredMilling;      // 28: 'J' mill the result in depth layers afterwards
    float LayerValue1;        // 29 (message 1879)
    float LayerValue2;        // 33 (message 1880)
    float LayerValue3;        // 37 (message 1881)
    char LayerSwitch;         // 41 (message 1075)
    int16_t LayerChoice;      // 42 (message 2596)
    int16_t value44;          // 44
    float value46;            // 46
    char char50;              // 50
    int16_t value51;          // 51
    float value53;            // 53
    char char57;              // 57
    char char58;              // 58
    float value59;            // 59
    float value63;            // 63
    float value67;            // 67
    float value71;            // 71
};

struct TLayerCorrectionTable {
    static constexpr int16_t kGroup = kLayerCorrectionGroup;

    TLayerCorrectionRow Rows[51]; // row n for source layer n
};

// The hatch settings of hatch clearing and laser hatching (group 24): the hatch run's arguments
// with the angle in degrees; byte 30 of them hatches region by region.
struct THatchSettings {
    THatchParams Params;
    char WithContour;     // 'J': the contours join the path
    uint8_t DirectionSet; // laser hatching: 1 .. 6 directions
};
#pragma pack(pop)

static_assert(sizeof(TCamOpSettings) == 119, "TCamOpSettings is 119 bytes");
static_assert(offsetof(TCamOpSettings, TargetLayer) == 28 &&
                  offsetof(TCamOpSettings, OffsetType) == 42 &&
                  offsetof(TCamOpSettings, EditOffsetDistance) == 35 &&
                  offsetof(TCamOpSettings, SecondTool) == 49 &&
                  offsetof(TCamOpSettings, SecondLayer) == 51 &&
                  offsetof(TCamOpSettings, ShoulderWidth) == 53 &&
                  offsetof(TCamOpSettings, ShoulderDepth) == 57 &&
                  offsetof(TCamOpSettings, InlayVariant) == 61 &&
                  offsetof(TCamOpSettings, DialogForm) == 72 &&
                  offsetof(TCamOpSettings, RoundingSteps) == 81 &&
                  offsetof(TCamOpSettings, RoundingTool) == 95 &&
                  offsetof(TCamOpSettings, value111) == 111,
              "TCamOpSettings field offsets");
static_assert(sizeof(TLayerCorrectionRow) == 75, "TLayerCorrectionRow is 75 bytes");
static_assert(offsetof(TLayerCorrectionRow, LayeredMilling) == 28 &&
                  offsetof(TLayerCorrectionRow, LayerChoice) == 42 &&
                  offsetof(TLayerCorrectionRow, value59) == 59,
              "TLayerCorrectionRow field offsets");
static_assert(sizeof(TLayerCorrectionTable) == 3825, "TLayerCorrectionTable is 51 rows");
static_assert(sizeof(THatchSettings) == 34 && offsetof(THatchSettings, WithContour) == 32,
              "THatchSettings is 34 bytes");

} // namespace vumo
