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
    float A2;               // 0
    float A3;               // 4
    float UeZ;              // 8
    float UeO;              // 12
    float value16;          // 16
    uint8_t GL;             // 20
    uint8_t PN;             // 21
    uint8_t DC;             // 22
    uint8_t BL;             // 23
    uint8_t SI;             // 24
    uint8_t AZ;             // 25
    uint8_t AV;             // 26
    uint8_t AN;             // 27
    uint8_t byte28;         // 28
    uint8_t byte29;         // 29
    float value30;          // 30
    uint8_t bytes34[4];     // 34
    int32_t value38;        // 38
    float value42;          // 42
    uint8_t pairs46[6];     // 46 .. 51
    uint8_t byte52;         // 52
    uint8_t byte53;         // 53
    uint8_t switches54[16]; // 54 .. 69
    float value70;          // 70
    uint8_t byte74;         // 74
    int16_t value75;        // 75
    float value77;          // 77
    float value81;          // 81
    float value85;          // 85
    int16_t value89;        // 89
    float value91;          // 91
    uint8_t bytes95[4];     // 95
    float value99;          // 99
    char char103;           // 103
    uint8_t byte104;        // 104
    uint8_t byte105;        // 105
    char char106;           // 106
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
static_assert(offsetof(TCorrectionSettings, value38) == 38 &&
                  offsetof(TCorrectionSettings, value75) == 75 &&
                  offsetof(TCorrectionSettings, value99) == 99 &&
                  offsetof(TCorrectionSettings, char106) == 106,
              "TCorrectionSettings field offsets");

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
