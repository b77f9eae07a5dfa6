// Parameter group 22: the settings of direct machine control. The machine type in the first
// byte chooses the driver; the rest describes the serial line, the work area, the axes, feeds
// and spindle, tool lengths and the tool magazine, twenty clamping devices (work zero points),
// the options of a job run and the probing settings. The record is stored byte for byte in the
// parameter file. Option bytes hold 'J' (yes) or 'N' (no).
#pragma once

#include "machine/SerCom.h"
#include "state/ShortString.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

constexpr int16_t kMachineSettingsGroup = 22;
constexpr int kMachineToolCount = 99; // tools 1 .. 99 have an entry
constexpr int kClampingDeviceCount = 20;

// MachineType values.
enum : uint8_t {
    MachineMimaki = 0,
    MachineUndefined = 1,
    MachineLangMcg = 2,
    MachineIso = 3,
    MachineVhf = 4,
    MachineKuhlmann = 5,
    MachinePcNc = 6,
    MachineIsel = 7,
    MachineGravograph = 8,
    MachineRoland3D = 9,
    MachineRoland2D = 10,
};

#pragma pack(push, 1)
struct TMachineToolEntry {
    float PlaceX, PlaceY, PlaceZ; // magazine place; Z where the spindle takes or leaves the tool
    float ApproachX, ApproachY;   // the spindle enters and leaves the place through this point
    float Length;                 // tool length, mm
};

struct TClampingDevice {
    float X, Y, Z; // the work zero point in machine coordinates, mm
    char CentreX;  // 'J': the job is centred on the zero point in X
    char CentreY;
    ShortString<37> Name;
};

struct TMachineSettings {
    uint8_t MachineType;
    char KuhlmannStopAtEnd;
    uint8_t ToolLengthCheck; // nonzero: machine Z must stay at 0 or above
    int16_t PositionResendMs;
    float SetupUnitFactor;
    uint16_t IsoDialect;
    Str255 IsoOutputFile;
    int16_t Unused267;
    int16_t LangSpindleOutput;
    float RapidFeed; // m/min
    float MaxFeed;   // m/min
    int16_t LangStartValue;
    int16_t MachinePageValue281;
    float SpindleMax, SpindleMin; // revolutions per minute
    char LangReferenceAtStart;
    char WorkpieceProbe;
    char SurfaceReference; // 'J': depths count from the surface
    float SafeHeight;      // above the surface, mm
    char KuhlmannOption298;
    float MoveTolerance;
    float WorkAreaX, WorkAreaY, WorkAreaZ;
    float FourthAxisRange;
    float Resolution[4]; // mm per machine step of X, Y, Z, A
    char CheckWorkArea;
    float LastX, LastY; // last machine position
    char ParkAtEnd;
    float ParkX, ParkY;
    float IsoRetractHeight;
    float ManualFourthAxis;
    float ParkPageValue361;
    char AxisLetters[4]; // 'X', 'Y', 'Z' a drawing axis; 'x', 'y', 'z' the same reversed
    TSerialSettings Serial;
    ShortString<15> KuhlmannOptions;
    uint8_t ToolLengthMethod; // 1 sensor, 2 by hand, 3 tool table
    char LangFlapOnPause;
    float MaxMeasureTravel;
    float MeasurePageValue401;
    float MeasureFeed; // m/min
    char MeasurePageOption409;
    float SensorX, SensorY, SensorStartZ;
    float LengthReference; // a tool's length is this minus the Z measured on the sensor
    char ToolChanger;      // 'J': automatic tool changer with magazine
    int16_t Unused427;
    int16_t ReferenceTool;
    int16_t SisterToolStep;
    int16_t ToolInSpindle;
    float MagazineTravelHeight;
    TMachineToolEntry Tools[kMachineToolCount]; // tool n in Tools[n - 1]
    char Unused2815, Unused2816;
    uint8_t Reserved2817[16];
    float Unused2833;
    float IsoRotaryRadius;
    float Unused2841, Unused2845, Unused2849;
    uint8_t ClampingDevice;                        // the current device, 1 .. 20
    TClampingDevice Devices[kClampingDeviceCount]; // device n in Devices[n - 1]
    char StepRepeat;
    float CopySpacingX, CopySpacingY;
    int16_t Columns, Rows;
    uint8_t MarkMode; // after each copy: 0 none, 1 frame, 2 corner angles, 3 corner holes
    int16_t MarkToolEntry;
    char StepRepeatPageOption;
    int16_t Repetitions;
    char RunView;
    char RunViewMachineCoords;
    char RunViewRecord;
    float RunViewAngle1, RunViewAngle2;
    uint8_t RunViewColour;
    char DustExtraction, CoolantSpray, SpindleSwitching;
    float SpindleRunUp; // seconds
    char AskBeforeRepetition;
    char SendToolSelection;
    char JobPageOption3934, JobPageOption3935;
    float JobPageValue3936;
    char KeepPortOpen;
    char JobPageOption3941;
    float ToolClampTime; // ms
    float ToolShift;     // mm in X for each further tool
    float ProbeRectangleStart[4][3];
    float ProbeCircle[3][4];
    float ProbeInnerCircleStart[3];
    float MaxProbeTravel;
    float ProbeBallDiameter;
    float SpecialRectangleOffsetY;
    float ZLevelOffset;
    char AutomaticProbe;
};
#pragma pack(pop)

static_assert(sizeof(TMachineToolEntry) == 24 && sizeof(TClampingDevice) == 52,
              "machine tool entries are 24 bytes, clamping devices 52");
static_assert(sizeof(TMachineSettings) == 4075, "parameter group 22 is 4075 bytes");
static_assert(offsetof(TMachineSettings, IsoDialect) == 9 &&
                  offsetof(TMachineSettings, IsoOutputFile) == 11 &&
                  offsetof(TMachineSettings, RapidFeed) == 271 &&
                  offsetof(TMachineSettings, SurfaceReference) == 293 &&
                  offsetof(TMachineSettings, WorkAreaX) == 303 &&
                  offsetof(TMachineSettings, CheckWorkArea) == 335 &&
                  offsetof(TMachineSettings, ParkAtEnd) == 344 &&
                  offsetof(TMachineSettings, IsoRetractHeight) == 353 &&
                  offsetof(TMachineSettings, AxisLetters) == 365 &&
                  offsetof(TMachineSettings, Serial) == 369 &&
                  offsetof(TMachineSettings, KuhlmannOptions) == 379 &&
                  offsetof(TMachineSettings, ToolLengthMethod) == 395 &&
                  offsetof(TMachineSettings, SensorX) == 410 &&
                  offsetof(TMachineSettings, LengthReference) == 422 &&
                  offsetof(TMachineSettings, ToolChanger) == 426 &&
                  offsetof(TMachineSettings, ToolInSpindle) == 433 &&
                  offsetof(TMachineSettings, Tools) == 415 + 24 &&
                  offsetof(TMachineSettings, Unused2815) == 2815 &&
                  offsetof(TMachineSettings, IsoRotaryRadius) == 2837 &&
                  offsetof(TMachineSettings, ClampingDevice) == 2853 &&
                  offsetof(TMachineSettings, Devices) == 2802 + 52 &&
                  offsetof(TMachineSettings, StepRepeat) == 3894 &&
                  offsetof(TMachineSettings, MarkMode) == 3907 &&
                  offsetof(TMachineSettings, Repetitions) == 3911 &&
                  offsetof(TMachineSettings, RunViewColour) == 3924 &&
                  offsetof(TMachineSettings, SpindleSwitching) == 3927 &&
                  offsetof(TMachineSettings, AskBeforeRepetition) == 3932 &&
                  offsetof(TMachineSettings, KeepPortOpen) == 3940 &&
                  offsetof(TMachineSettings, ToolShift) == 3946 &&
                  offsetof(TMachineSettings, ProbeCircle) == 3998 &&
                  offsetof(TMachineSettings, ProbeInnerCircleStart) == 4046 &&
                  offsetof(TMachineSettings, MaxProbeTravel) == 4058 &&
                  offsetof(TMachineSettings, AutomaticProbe) == 4074,
              "field offsets of parameter group 22");

void ReadMachineSettings(TMachineSettings& settings);
void WriteMachineSettings(const TMachineSettings& settings);

// 'J' is yes; 'Y' and 'O' count as yes too.
inline bool IsYes(char c) {
    return c == 'J' || c == 'Y' || c == 'O';
}
// The entry of tool 1 .. 99; nullptr for any other number.
TMachineToolEntry* MachineTool(TMachineSettings& s, int32_t tool);
const TMachineToolEntry* MachineTool(const TMachineSettings& s, int32_t tool);
// The current clamping device; a stored number outside 1 .. 20 is taken as 1.
TClampingDevice& CurrentClampingDevice(TMachineSettings& s);
const TClampingDevice& CurrentClampingDevice(const TMachineSettings& s);

// For the types without a driver of their own that measures (undefined, DIN/ISO): the length
// reference 1.0 and clamping device 1 at Z 0, so that depths count from the work's zero.
void ApplyIsoTypeDefaults(TMachineSettings& s, uint8_t currentType);

// The name of a machine type: "MIMAKI" .. "Roland 2D", "undef" for 1 and any unknown value.
const char* MachineTypeName(uint8_t type);

} // namespace vumo
