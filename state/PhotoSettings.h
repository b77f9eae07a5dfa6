// Parameter group 27, the settings the photo engraving functions share (raster cut, dither, the
// photo workspace's automatic job, line cut, relief pattern engraving, stone blast), and
// parameter group 79, the settings of rhinestone placement and hole patterns.
#pragma once

#include "state/ShortString.h"
#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
struct TPhotoRasterParams {
    static constexpr int16_t kGroup = 27;

    // The raster engine.
    float TipWidth;        // flat tip width w of the V tool, mm
    float FlankAngle;      // degrees
    float LevelCount;      // N, grey levels per cell
    uint16_t RasterMethod; // 1 .. 10
    float DepthCorrection; // percent, -50 .. 50 (methods 1-4)
    float ToolOffset;      // mm; the lift level of the V dips
    float CutDepth;        // mm, the dot methods' depth
    uint16_t TopCap;       // methods 5-7: heights above MaxHeight - TopCap count as MaxHeight
    // The photo workspace's automatic job.
    Str255 AutoPictureFile;
    float AutoWidth, AutoHeight; // mm
    char AutoInvert;             // 'J' or 'N'
    char AutoFilter;             // 'J' or 'N': the correction filter
    int16_t PreviewKind;         // 0 path view, 1 relief preview, 2 its second kind
    int16_t PreviewScheme;       // display scheme 1006 or 1007
    // The dither methods.
    float DitherDensity;     // -0.5 .. 0.5
    float DitherScatter;     // 0 .. 1
    float DitherBrightness;  // -0.5 .. 0.5
    float Gradation;         // -0.5 .. 0.5, the contrast curve
    uint8_t InvertPicture;   // 0 / 1
    int16_t RasterToolIndex; // 0 .. 199; 1001 and 1002 the built-in tools
    // Line cut and relief pattern engraving.
    float WidthScale;           // percent: engraving width (line cut), line spacing (pattern)
    float LineDistance;         // mm
    float Wavelength;           // mm
    float Amplitude;            // percent of the wavelength
    float XOffset;              // percent
    float CornerDistance;       // mm
    uint8_t AlternateDirection; // 0 / 1
    uint8_t CrossPattern;       // 0 / 1
    int16_t LineCutForm;        // 1-6 waves, 10-18 circles
    float PatternAngle;         // degrees
    int16_t ReliefPatternKind;  // 0 .. 9
    float DepthStep;            // mm per layer
    float LowerThreshold;       // fractions of the depth
    float UpperThreshold;
    int16_t StencilDirection; // 0 along rows, 1 along columns
    float Feed;               // the direct outputs' feed
};
#pragma pack(pop)
static_assert(sizeof(TPhotoRasterParams) == 369, "parameter group 27 is 369 bytes");
static_assert(offsetof(TPhotoRasterParams, RasterMethod) == 12 &&
                  offsetof(TPhotoRasterParams, TopCap) == 26 &&
                  offsetof(TPhotoRasterParams, AutoPictureFile) == 28 &&
                  offsetof(TPhotoRasterParams, AutoWidth) == 284 &&
                  offsetof(TPhotoRasterParams, AutoInvert) == 292 &&
                  offsetof(TPhotoRasterParams, PreviewKind) == 294 &&
                  offsetof(TPhotoRasterParams, DitherDensity) == 298 &&
                  offsetof(TPhotoRasterParams, Gradation) == 310 &&
                  offsetof(TPhotoRasterParams, InvertPicture) == 314 &&
                  offsetof(TPhotoRasterParams, RasterToolIndex) == 315 &&
                  offsetof(TPhotoRasterParams, WidthScale) == 317 &&
                  offsetof(TPhotoRasterParams, CornerDistance) == 337 &&
                  offsetof(TPhotoRasterParams, AlternateDirection) == 341 &&
                  offsetof(TPhotoRasterParams, LineCutForm) == 343 &&
                  offsetof(TPhotoRasterParams, PatternAngle) == 345 &&
                  offsetof(TPhotoRasterParams, ReliefPatternKind) == 349 &&
                  offsetof(TPhotoRasterParams, DepthStep) == 351 &&
                  offsetof(TPhotoRasterParams, LowerThreshold) == 355 &&
                  offsetof(TPhotoRasterParams, UpperThreshold) == 359 &&
                  offsetof(TPhotoRasterParams, StencilDirection) == 363 &&
                  offsetof(TPhotoRasterParams, Feed) == 365,
              "field offsets of parameter group 27");

#pragma pack(push, 1)
struct TStonePatternSettings {
    static constexpr int16_t kGroup = 79;

    int16_t DrillToolIndex; // 0 .. 199
    char HoleFlag;          // 'J' / 'N'
    char KeepContours;      // 'N' keeps the source contours of an area fill
    int16_t TargetLayer;
    float RoundingAngle; // degrees, the area fill's inward offset
    int16_t FillKind;    // 2 hatch lines, 3 contour-parallel offsets
    float EdgeDistance;  // mm
    float Angle;         // degrees: the area hatch, the raster's turn
    char AddOutline;     // 'J': stones along the contours too
    int16_t Pattern;     // 1 spiral, 2 circles, 3 radial lines
    float PatternCentreX, PatternCentreY;
    float RowSpacing;      // the raster's rows, the pattern's spacing, mm
    uint8_t CentreFromBox; // 1: the pattern centre is the contours' box centre
    float Pitch;           // mm between stone centres
    float MinDistance;     // mm
    int16_t SpacingRule;   // 0 .. 3
    int16_t SizeRule;
    float SizeFactor;
    int16_t Seed; // 0 .. 100, 0 a regular raster
    float PitchFactor;
    float RowFactor;
    float Diameter; // circle or hole, mm
    int16_t LevelCount;
    float LevelDiameters[17];
    float CornerDiameter;
    int16_t CornerKind; // 1 circles, 2 drilling
    float CornerOffsetX, CornerOffsetY;
};
#pragma pack(pop)
static_assert(sizeof(TStonePatternSettings) == 150, "parameter group 79 is 150 bytes");
static_assert(offsetof(TStonePatternSettings, TargetLayer) == 4 &&
                  offsetof(TStonePatternSettings, FillKind) == 10 &&
                  offsetof(TStonePatternSettings, AddOutline) == 20 &&
                  offsetof(TStonePatternSettings, Pattern) == 21 &&
                  offsetof(TStonePatternSettings, RowSpacing) == 31 &&
                  offsetof(TStonePatternSettings, CentreFromBox) == 35 &&
                  offsetof(TStonePatternSettings, Pitch) == 36 &&
                  offsetof(TStonePatternSettings, SpacingRule) == 44 &&
                  offsetof(TStonePatternSettings, Seed) == 52 &&
                  offsetof(TStonePatternSettings, Diameter) == 62 &&
                  offsetof(TStonePatternSettings, LevelCount) == 66 &&
                  offsetof(TStonePatternSettings, LevelDiameters) == 68 &&
                  offsetof(TStonePatternSettings, CornerDiameter) == 136 &&
                  offsetof(TStonePatternSettings, CornerKind) == 140 &&
                  offsetof(TStonePatternSettings, CornerOffsetY) == 146,
              "field offsets of parameter group 79");

} // namespace vumo
