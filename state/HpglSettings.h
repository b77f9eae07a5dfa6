// Parameter group 2: the settings of every HP-GL output (plain files, the machine dialects, the
// laser and the printer-driven engraver), with the serial line settings at its start. The plain
// HP-GL output, the isel-ADI output and the HP-GL import read its first 40 bytes; the rest
// belongs to the machine dialects and the DATRON macro export, which keep its layout.
#pragma once

#include "state/SerialSettings.h"
#include "state/ShortString.h"
#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

constexpr int16_t kHpglSettingsGroup = 2;

#pragma pack(push, 1)
// One parameter set of the laser output; each field is sent as the laser command it is named
// after (the speeds as laser units per second, the percentages times 100).
struct TLaserParameterSet {
    float VL;     // speed, m/s
    float VS;     // speed of moves, m/s
    int16_t AV;   // 1..9
    int16_t AC;   // 1..9
    float CA;     // 0..45
    uint8_t CM;   // 1: "CM", 0: "CO"
    float LC;     // 0..100
    int16_t LF;   // 1..10000
    float LP;     // power 0..100
    int16_t TA;   // 1..1000
    int16_t TB;   // 1000..10000
    float TC;     // 0..10
    uint8_t ED3;  // 1: "ED3", 0: "EO3"
    uint8_t ED4;  // 1: "ED4", 0: "EO4"
    uint8_t ED13; // the Professional's extra switches
    uint8_t ED14;
};

struct THpglSettings {
    TSerialSettings Serial;
    float Scale;         // millimetres per plotter unit (0.0001..0.1)
    float Velocity;      // the "VS" value
    int16_t UnitOffsetX; // plotter units, added after scaling
    int16_t UnitOffsetY;
    char Separator;           // between X and Y
    ShortString<3> Extension; // of HP-GL files, upper case, without the point
    float ParkX;              // mm; the plain output calls it the X offset
    float ParkY;              // mm
    float LiftHeight;         // mm (the machine dialects use at least 0.5)
    char OutputMode;          // 'J' a file, 'N' the serial port, 'D' the printer
    char Options40[3];        // 'J'/'N' options of the machine dialects (bytes 40-42)
    int16_t Word43;           // options of the machine dialects
    int16_t Word45;
    int16_t Word47;
    uint8_t Byte49;
    char Option50; // also written by the DATRON macro export
    char Option51;
    int16_t StoredDialect; // the machine dialect used last; -999 none
    ShortString<127> PrinterName;
    int16_t LaserType;  // the laser used last
    float ClampOffsetX; // mm
    float ClampOffsetY;
    int16_t LaserSetEdited; // 1..16
    TLaserParameterSet LaserSets[16];
    uint8_t Datron818;
    float Datron819[3];
    uint8_t Datron831;
    float Datron832[3];
    char Flag844;
    char Flag845;
};
#pragma pack(pop)

static_assert(sizeof(TSerialSettings) == 10 && offsetof(TSerialSettings, Parity) == 5 &&
                  offsetof(TSerialSettings, ByteDelay) == 9,
              "the serial line settings are 10 bytes");
static_assert(sizeof(TLaserParameterSet) == 39 && offsetof(TLaserParameterSet, CM) == 16 &&
                  offsetof(TLaserParameterSet, LF) == 21 && offsetof(TLaserParameterSet, ED3) == 35,
              "a laser parameter set is 39 bytes");
static_assert(
    sizeof(THpglSettings) == 846 && offsetof(THpglSettings, Scale) == 10 &&
        offsetof(THpglSettings, Separator) == 22 && offsetof(THpglSettings, Extension) == 23 &&
        offsetof(THpglSettings, ParkX) == 27 && offsetof(THpglSettings, OutputMode) == 39 &&
        offsetof(THpglSettings, Word43) == 43 && offsetof(THpglSettings, StoredDialect) == 52 &&
        offsetof(THpglSettings, PrinterName) == 54 && offsetof(THpglSettings, LaserType) == 182 &&
        offsetof(THpglSettings, LaserSetEdited) == 192 &&
        offsetof(THpglSettings, ClampOffsetX) == 184 && offsetof(THpglSettings, LaserSets) == 194 &&
        offsetof(THpglSettings, Datron818) == 818 && offsetof(THpglSettings, Datron831) == 831 &&
        offsetof(THpglSettings, Flag844) == 844,
    "field offsets of parameter group 2");

inline void ReadHpglSettings(THpglSettings& settings) {
    ReadParamGroup(kHpglSettingsGroup, settings);
}
inline void WriteHpglSettings(const THpglSettings& settings) {
    WriteParamGroup(kHpglSettingsGroup, &settings, static_cast<uint16_t>(sizeof settings));
}

} // namespace vumo
