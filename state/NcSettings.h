// Parameter group 14: every setting of NC program output, with the controller table and the
// option row of each controller code.
#pragma once

#include "state/ShortString.h"
#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

constexpr int16_t kNcSettingsGroup = 14;
// The extra dialect outside the controller table; no chooser offers it.
constexpr int32_t kExtraDialect = 999;

#pragma pack(push, 1)
struct TNcOutputSettings {
    static constexpr int16_t kGroup = kNcSettingsGroup;

    float StartX;
    float StartY;
    float RotaryDiameter;
    float ParkX;
    float ParkY;
    float RetractHeight;
    float RapidFeed;
    float RotaryScale;
    float DepthReduction;
    uint8_t CoolantOn;
    int16_t ControllerIndex;
    uint16_t SisterToolStep;
    uint16_t BlockNumbering;
    int32_t Reserved43;
    uint8_t RetractByZWord;
    Str255 OutputFileName;
    Str255 Mach3DataFile;
    Str255 EdiTascProgram;
    Str255 GPiloteProgram;
    Str255 RemoteProgram;
    Str255 WinPcNcProgram;
    Str255 KineticDataFile;
    Str255 GieTecProgram;
    uint16_t TurretSetting;
    uint16_t HandOverMode;
    uint16_t ProgramNumber;
    uint8_t CoolantCode;
    uint8_t ArcCentreAbsolute;
    int16_t PartMode;
    uint16_t ToolMeasuring;
    uint8_t WorkOffsetChoice;
    uint8_t ProgramEndCode;
    Str255 Reserved2110;
    ShortString<3> UserExtension;
    ShortString<16> UserStartText;
    ShortString<16> UserEndText;
    TControllerEntry Controllers[kControllerOptionRecords];
    TControllerOptions OptionRows[kControllerOptionRecords];
    float G188Feed;
    uint8_t Reserved8330;
};
#pragma pack(pop)

static_assert(sizeof(TNcOutputSettings) == 8331, "parameter group 14 is 8331 bytes");
static_assert(offsetof(TNcOutputSettings, ControllerIndex) == 37 &&
                  offsetof(TNcOutputSettings, OutputFileName) == 48 &&
                  offsetof(TNcOutputSettings, TurretSetting) == 2096 &&
                  offsetof(TNcOutputSettings, PartMode) == 2104 &&
                  offsetof(TNcOutputSettings, UserExtension) == 2366 &&
                  offsetof(TNcOutputSettings, Controllers) == kControllerNamesOffset &&
                  offsetof(TNcOutputSettings, OptionRows) == kControllerOptionsOffset &&
                  offsetof(TNcOutputSettings, G188Feed) == 8326,
              "field offsets of parameter group 14");

void ReadNcOutputSettings(TNcOutputSettings& settings);
void WriteNcOutputSettings(const TNcOutputSettings& settings);

// Whether a code names a dialect: 0-124 or the extra dialect 999.
inline bool IsNcDialectCode(int32_t code) {
    return (code >= 0 && code < kControllerCount) || code == kExtraDialect;
}
// The option row of a dialect; 999 has no row of its own and uses the spare row 125.
inline const TControllerOptions& OptionRowOf(const TNcOutputSettings& s, int32_t code) {
    return s.OptionRows[code >= 0 && code < kControllerCount ? code : kControllerOptionRecords - 1];
}

} // namespace vumo
