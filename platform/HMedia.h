// Event sounds: a few short sound files for program events, switched off by one setting.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>

namespace vumo {

struct TMediaState {
    // Parameter group 3, byte 13: 3 switches every sound off; 1 and 2 choose the kind of beep.
    uint8_t SoundMode = 2;
    // The sound opened last (its alias); replay and stop act on it.
    std::string CurrentSoundAlias;
    std::string currentSoundPath;
    // The journal has said that there is no sound device.
    bool NoDeviceJournaled = false;
};
extern TMediaState Media;

bool SoundEnabled();
// Whether the host has a device to play sounds on; the first time it has none, the journal says
// so (once), and sounds and beeps stay silent.
bool SoundDeviceReady();
bool PlaySoundFile(std::string_view fileName, std::string_view alias);
bool ReplaySound();
bool StopSound();
// 10 start, 20 information, 21 fanfare, 30 end; 0 plays the last sound again, -1 stops it.
bool PlayEventSound(int16_t event);

} // namespace vumo
