// Parameter group 2: the settings of every HP-GL output (plain files, the machine dialects, the
// laser and the printer-driven engraver), with the serial line settings at its start. The plain
// HP-GL output, the isel-ADI output and the HP-GL import read its first 40 bytes; the rest
// belongs to the machine dialects and the DATRON macro export, which keep its layout.
#pragma once

#include "machine/SerCom.h"
#include "state/ShortString.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

constexpr int16_t kHpglSettingsGroup = 2;

#pragma pack(push, 1)
// One pen record of the machine dialects (their dialog labels are messages 3253-3268).
struct THpglPenRecord {
    float Value0;
    float Value4;
    int16_t Value8;
    int16_t Value10;
    float Value12;
    uint8_t Flag16;
    float Value17;
    int16_t Value21;
    float Value23;
    int16_t Value27;
    int16_t Value29;
    float Value31;
    uint8_t Flags35[4];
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
    int16_t LaserDialect;
    float Clamp184;
    float Clamp188;
    int16_t PenEdited; // 1..16
    THpglPenRecord Pens[16];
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
static_assert(sizeof(THpglPenRecord) == 39, "a pen record is 39 bytes");
static_assert(
    sizeof(THpglSettings) == 846 && offsetof(THpglSettings, Scale) == 10 &&
        offsetof(THpglSettings, Separator) == 22 && offsetof(THpglSettings, Extension) == 23 &&
        offsetof(THpglSettings, ParkX) == 27 && offsetof(THpglSettings, OutputMode) == 39 &&
        offsetof(THpglSettings, Word43) == 43 && offsetof(THpglSettings, StoredDialect) == 52 &&
        offsetof(THpglSettings, PrinterName) == 54 &&
        offsetof(THpglSettings, LaserDialect) == 182 && offsetof(THpglSettings, PenEdited) == 192 &&
        offsetof(THpglSettings, Pens) == 194 && offsetof(THpglSettings, Datron818) == 818 &&
        offsetof(THpglSettings, Datron831) == 831 && offsetof(THpglSettings, Flag844) == 844,
    "field offsets of parameter group 2");

void ReadHpglSettings(THpglSettings& settings);
void WriteHpglSettings(const THpglSettings& settings);

} // namespace vumo
