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
};
extern TMediaState Media;

bool SoundEnabled();
bool PlaySoundFile(std::string_view fileName, std::string_view alias);
bool ReplaySound();
bool StopSound();
// 10 start, 20 information, 21 fanfare, 30 end; 0 plays the last sound again, -1 stops it.
bool PlayEventSound(int16_t event);

} // namespace vumo
