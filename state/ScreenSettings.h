// Parameter group 3: the screen and drawing settings that every layer reads (grid, curve
// resolution, the plate and its guides, the display scheme, the tool circle, picking, the layer
// count, the frame's layout and the question at exit). Code reads and writes the group through
// this record, never through byte offsets.
#pragma once

#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
struct TScreenSettings {
    static constexpr int16_t kGroup = 3;

    float GridStepX;
    float GridStepY;
    uint8_t ArcResolution;
    uint8_t CurveQuality;
    uint8_t ViewOptionFlags; // bit 0x40 shows the frame file; 0x10 and 0x20 are not kept
    int16_t BackPictureMode;
    uint8_t SoundMode;
    TAreaRect WorkArea;
    TAreaRect WorkAreaGuides; // first point's op: the guides shown; the rest: margins
    int16_t DisplayScheme;    // the code of the display curve scheme
    uint8_t DefaultColours;
    float ToolRadius;
    uint8_t PickRadius;
    int16_t ReferenceLayer; // -1 none
    int16_t LayerCount;
    uint8_t CrossHair; // 0 solid, 1 dashed, 2 the platform arrow
    uint8_t SidePanelLayout;
    // The print settings, shared with the picture export ('J' yes, 'N' no).
    char PrintFitToPage;
    char PrintDrawMode; // 'N' lines, 'J' filled areas, 'B' strokes as wide as the tool
    char PrintFrame;
    char PrintCaption;      // 'N' none
    float PrintMargin;      // millimetres on every side
    char PrintColours;      // 'J' colours by layer and tool, else black
    int16_t PrintLineWidth; // device pixels, 1 .. 100
    int16_t PictureWidth;   // pixels, 10 .. 10000
    int16_t PictureHeight;
    int16_t JpegQuality; // 1 .. 100
    uint8_t ReliefInvert;
    uint8_t StripCheck3DRecords;
    uint8_t StripCheckToolRecords;
    uint8_t SelectionGripsOn;
    uint8_t Rulers;
    uint8_t LayerLegend; // the layer legend column (the graphics tool bar)
    uint8_t NoSaveQuestionAtExit;
    int16_t ReliefVectorLayer;
    uint8_t Reserved90;
    char Reserved91;
    float Reserved92;
    float Reserved96;
    int16_t HoverHelpDelay; // tenths of a second
    uint8_t FillMode;
    int16_t AnsiTextConversion; // 1 on
    uint8_t Reserved105;
    int16_t KeepArcs; // 1: imports keep arcs as arcs
    int16_t JobType;  // 0 .. 7: the interface variant the title names
    // The machining simulation's options (0 off, 1 on; indices 0 .. 5).
    int16_t SimTrack;  // draw the cutter track
    int16_t SimRapids; // animate rapid moves
    int16_t Reserved114;
    int16_t SimResolution; // relief resolution ("2D")
    int16_t SimStampStep;  // stamping step ("3D")
    int16_t Reserved120;
    int16_t SimLit; // the relief lit
    int16_t ColourScheme;
};
#pragma pack(pop)

static_assert(sizeof(TScreenSettings) == 126, "parameter group 3 is 126 bytes");
static_assert(
    offsetof(TScreenSettings, SoundMode) == 13 && offsetof(TScreenSettings, WorkArea) == 14 &&
        offsetof(TScreenSettings, WorkAreaGuides) == 32 &&
        offsetof(TScreenSettings, DisplayScheme) == 50 &&
        offsetof(TScreenSettings, SimTrack) == 110 &&
        offsetof(TScreenSettings, SimResolution) == 116 &&
        offsetof(TScreenSettings, SimLit) == 122 && offsetof(TScreenSettings, ToolRadius) == 53 &&
        offsetof(TScreenSettings, PickRadius) == 57 &&
        offsetof(TScreenSettings, ReferenceLayer) == 58 &&
        offsetof(TScreenSettings, LayerCount) == 60 && offsetof(TScreenSettings, CrossHair) == 62 &&
        offsetof(TScreenSettings, SidePanelLayout) == 63 &&
        offsetof(TScreenSettings, PrintDrawMode) == 65 &&
        offsetof(TScreenSettings, PrintMargin) == 68 &&
        offsetof(TScreenSettings, PrintColours) == 72 &&
        offsetof(TScreenSettings, PrintLineWidth) == 73 &&
        offsetof(TScreenSettings, PictureWidth) == 75 &&
        offsetof(TScreenSettings, PictureHeight) == 77 &&
        offsetof(TScreenSettings, JpegQuality) == 79 &&
        offsetof(TScreenSettings, ReliefInvert) == 81 && offsetof(TScreenSettings, Rulers) == 85 &&
        offsetof(TScreenSettings, LayerLegend) == 86 &&
        offsetof(TScreenSettings, NoSaveQuestionAtExit) == 87 &&
        offsetof(TScreenSettings, ReliefVectorLayer) == 88 &&
        offsetof(TScreenSettings, HoverHelpDelay) == 100 &&
        offsetof(TScreenSettings, FillMode) == 102 &&
        offsetof(TScreenSettings, AnsiTextConversion) == 103 &&
        offsetof(TScreenSettings, KeepArcs) == 106 && offsetof(TScreenSettings, JobType) == 108 &&
        offsetof(TScreenSettings, ColourScheme) == 124,
    "field offsets of parameter group 3");

} // namespace vumo
