// The tool record and the contour-offset settings, shared by many features and stored as they
// are in the parameter file and in the program's own files; and two program-wide status words.
#pragma once

#include "state/ShortString.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

static_assert(sizeof(float) == 4, "records hold 32-bit floats");

#pragma pack(push, 1)
struct TToolRecord {
    uint8_t Version;      // 53
    ShortString<40> Name; // "FrText" in the tool reports
    float FEt;            // cutting depth, mm
    float Off;            // Z offset, mm
    float FrS;            // tip radius: half the width of the flat tip, mm
    float FWi;            // flank angle from the tool axis, degrees
    float FrK;            // ball radius of the rounded tip, mm
    float SnR;            // cutter radius, mm
    float VXY;            // feed in X and Y, m/min
    float EVZ;            // plunge feed, m/min
    float Spd;            // spindle speed (a whole number)
    float StZ;            // a whole number 0 .. 99999
    uint16_t WSt;         // tool number, 0 none
    int16_t Far;          // colour code of the tool's paths
    float StepDepths[5];  // step depths 1 .. 5, mm
    uint8_t StepFlags;    // bit k-1: step depth k is switched on
    uint8_t reserved107;
    float Weg; // machining path length, mm
    float SMX; // largest depth per pass
    float Sbh;
    float Sof;        // percent 0 .. 99
    float SpanEintWi; // plunge angle 0 .. 90
    uint8_t reserved128[4];
    uint8_t PathKind;       // the path kind of the tool block the record was read from
    uint8_t StepKind;       // second kind byte of the tool block
    uint8_t reserved134[4]; // not written by InitToolRecord
    uint8_t reserved138;
    uint8_t Mark; // working flag, never meaningful in stored data
};

constexpr int kToolCount = 200;

// Parameter group 15, the tool table: 200 tool records, entries 0-49 the tools of the drawing
// layers, 50-199 library slots.
struct TToolTable {
    static constexpr int16_t kGroup = 15;

    TToolRecord Tools[kToolCount];
};

// Parameter group 7 holds the correction settings.
constexpr int16_t kCorrectionGroup = 7;

struct TCorrectionSettings {
    // Contour offsetting and radius correction; the short names are the journal's keys.
    float A2;         // rounding angle of the offset engine, degrees (5 .. 180)
    float A3;         // second rounding angle, degrees (5 .. 180)
    float UeZ;        // "ÜZ": overlap of the clearing, percent (0 .. 90)
    float UeO;        // "ÜO": overlap of the contour-parallel clearings, percent (0 .. 90)
    float reserved16; // 1.0, not read
    uint8_t GL;       // offset side handed to the offset engine
    uint8_t PN;       // point-reduction choice 1 .. 6, handed negated to ReducePathPoints
    uint8_t DC;       // check the prepared contours for crossings
    uint8_t BL; // grouping of the clearing: 1 one set, 2 cells by rows, 3 by columns, 4 one cell
    uint8_t SI; // start point of prepared contours: 1 as drawn, 2 sharpest corner, 3 longest edge
    uint8_t AZ; // 1: the clearing keeps its own tool-slot file 10; 0: file 10 is merged last
    uint8_t AV; // always-link flag of the nearest-neighbour ordering
    uint8_t AN; // reorder the clearing by nearest neighbour (join outer contours)
    uint8_t JoinClearingWithLastTool;
    uint8_t RoundClearingCorners;
    // The stamp profile.
    float ProfileStep;   // hatch spacing and sampling step, 0.01 .. 99.999
    int32_t ProfileTool; // tool table index 0 .. 199
    int32_t ProfileKind; // 0 .. 7, see ProfileConverter and ProfileOnAllContours
    float ProfileWidth;  // 0.01 .. 99.999
    // The rules of drawing layers 1 .. 3 in the profile relief paths.
    struct TLayerRule {
        uint8_t Mode;    // 0 .. 3 (layer 1), 0 .. 2 (layers 2 and 3)
        uint8_t Percent; // 0 .. 100
    } ProfileLayerRules[3];
    // The tool-slot panel.
    uint8_t ShownPaths;        // 0 the tool paths only, 1 the profile, 2 all paths
    uint8_t ClearingDrawOrder; // 0 the clearing drawn last (slots upwards), 1 first, 2 alone
    uint8_t SlotInUse[16];     // tool-path layer file n is shown and merged (1) or not (0)
    float reserved70;          // 0.5, not read
    uint8_t reserved74;        // 1, not read
    // The special depth cut.
    int16_t CutTool;         // tool number
    float CutHeight;         // total depth, 0.001 .. 999.999 mm
    float CutAngle;          // flank angle of the cut, 0 .. 79.999 degrees
    float ChipDepth;         // depth per pass, 0.01 .. 99.999 mm
    int16_t ChipCount;       // number of chip depths, 2 .. 99
    float CutTipOffset;      // computed from the tool
    float CutExtraTipOffset; // -(tip offset - 0.01) .. 99.999
    float ChipEntryAngle;    // 10 .. 90 degrees
    char ClearingLetter;     // clearing strategy 'Z', 'Y', 'C', 'D' or 'K'
    uint8_t ClearingDepths;  // kClearAtEveryDepth or kClearAtFinalDepth
    uint8_t ChipMode;        // kChipDepthGiven or kChipCountGiven
    char RaisedSunken;       // kRaisedCut or kSunkenCut
};
#pragma pack(pop)

static_assert(sizeof(TToolRecord) == 140, "TToolRecord is 140 bytes");
static_assert(sizeof(TToolTable) == 28000, "parameter group 15 is 28000 bytes");
static_assert(offsetof(TToolRecord, FEt) == 42 && offsetof(TToolRecord, WSt) == 82 &&
                  offsetof(TToolRecord, StepDepths) == 86 &&
                  offsetof(TToolRecord, StepFlags) == 106 && offsetof(TToolRecord, Weg) == 108 &&
                  offsetof(TToolRecord, SMX) == 112 && offsetof(TToolRecord, PathKind) == 132 &&
                  offsetof(TToolRecord, reserved134) == 134 && offsetof(TToolRecord, Mark) == 139,
              "TToolRecord field offsets");
static_assert(sizeof(TCorrectionSettings) == 107, "TCorrectionSettings is 107 bytes");
static_assert(sizeof(TCorrectionSettings::TLayerRule) == 2, "a layer rule is 2 bytes");
static_assert(offsetof(TCorrectionSettings, A2) == 0);
static_assert(offsetof(TCorrectionSettings, A3) == 4);
static_assert(offsetof(TCorrectionSettings, UeZ) == 8);
static_assert(offsetof(TCorrectionSettings, UeO) == 12);
static_assert(offsetof(TCorrectionSettings, reserved16) == 16);
static_assert(offsetof(TCorrectionSettings, GL) == 20);
static_assert(offsetof(TCorrectionSettings, PN) == 21);
static_assert(offsetof(TCorrectionSettings, DC) == 22);
static_assert(offsetof(TCorrectionSettings, BL) == 23);
static_assert(offsetof(TCorrectionSettings, SI) == 24);
static_assert(offsetof(TCorrectionSettings, AZ) == 25);
static_assert(offsetof(TCorrectionSettings, AV) == 26);
static_assert(offsetof(TCorrectionSettings, AN) == 27);
static_assert(offsetof(TCorrectionSettings, JoinClearingWithLastTool) == 28);
static_assert(offsetof(TCorrectionSettings, RoundClearingCorners) == 29);
static_assert(offsetof(TCorrectionSettings, ProfileStep) == 30);
static_assert(offsetof(TCorrectionSettings, ProfileTool) == 34);
static_assert(offsetof(TCorrectionSettings, ProfileKind) == 38);
static_assert(offsetof(TCorrectionSettings, ProfileWidth) == 42);
static_assert(offsetof(TCorrectionSettings, ProfileLayerRules) == 46);
static_assert(offsetof(TCorrectionSettings, ShownPaths) == 52);
static_assert(offsetof(TCorrectionSettings, ClearingDrawOrder) == 53);
static_assert(offsetof(TCorrectionSettings, SlotInUse) == 54);
static_assert(offsetof(TCorrectionSettings, reserved70) == 70);
static_assert(offsetof(TCorrectionSettings, reserved74) == 74);
static_assert(offsetof(TCorrectionSettings, CutTool) == 75);
static_assert(offsetof(TCorrectionSettings, CutHeight) == 77);
static_assert(offsetof(TCorrectionSettings, CutAngle) == 81);
static_assert(offsetof(TCorrectionSettings, ChipDepth) == 85);
static_assert(offsetof(TCorrectionSettings, ChipCount) == 89);
static_assert(offsetof(TCorrectionSettings, CutTipOffset) == 91);
static_assert(offsetof(TCorrectionSettings, CutExtraTipOffset) == 95);
static_assert(offsetof(TCorrectionSettings, ChipEntryAngle) == 99);
static_assert(offsetof(TCorrectionSettings, ClearingLetter) == 103);
static_assert(offsetof(TCorrectionSettings, ClearingDepths) == 104);
static_assert(offsetof(TCorrectionSettings, ChipMode) == 105);
static_assert(offsetof(TCorrectionSettings, RaisedSunken) == 106);

// The profile kind: bits 0-1 choose the converter, bit 2 works on all contours at once instead
// of group by group.
constexpr int32_t kProfileConverterBits = 3;
constexpr int32_t kProfileAllContoursBit = 4;
inline int32_t ProfileConverter(int32_t kind) {
    return kind & kProfileConverterBits;
}
inline bool ProfileOnAllContours(int32_t kind) {
    return (kind & kProfileAllContoursBit) != 0;
}
// The stamp views draw the tool-path layers from slot 15 down unless the clearing is drawn last.
inline bool SlotsDrawnDownwards(const TCorrectionSettings& s) {
    return s.ClearingDrawOrder != 0;
}
// The special cut's choices.
constexpr uint8_t kClearAtEveryDepth = 1, kClearAtFinalDepth = 2;
constexpr uint8_t kChipDepthGiven = 1, kChipCountGiven = 2;
constexpr char kRaisedCut = 'E', kSunkenCut = 'V';

// The program-wide pending error: 0 none, 1 cancelled, 2-310 engine errors, 1001-1011 files.
extern int32_t PendingErrorCode;
// The progress bar is switched on.
extern uint8_t ProgressEnabled;

void InitToolRecord(TToolRecord& record, int16_t colour);
// The radius of the cut at the record's depth, limited to the cutter radius; a negative depth
// becomes 0 and the limit flag tells whether the limit was reached.
float ToolWidthAtDepth(TToolRecord& tool);
void InitCorrectionSettings(TCorrectionSettings& record);
// The platform colour (red in the lowest byte) of a tool colour code, for tool blocks.
uint32_t ToolColourToRgb(int16_t code);

} // namespace vumo
