// The line settings of a serial port as the settings records keep them: the machine settings
// and the HP-GL output settings hold one each.
#pragma once

#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
struct TSerialSettings {
    uint8_t Port; // 1-4 the port; 0 none: the caller writes its stream to a file
    int32_t Baud;
    char Parity; // 'N', 'E', 'O' or ' ' (space)
    uint8_t StopBits;
    uint8_t DataBits;
    uint8_t Handshake; // 1 RTS/CTS, 2 DTR/DSR, 3 XON/XOFF, 4 and 255 none
    uint8_t ByteDelay; // milliseconds before every byte
};
#pragma pack(pop)
static_assert(sizeof(TSerialSettings) == 10, "TSerialSettings is 10 bytes");

} // namespace vumo
