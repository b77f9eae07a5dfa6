/*
 * Turns event numbers into wave files from the HMedia folder and hands them to the host to play.
 * The last file found is remembered in Media, and replay and stop do nothing until there is one. A
 * true result means that the request was accepted, not that a sound was heard.
 */
#include "platform/HMedia.h"

#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/LanguageWords.h"
#include "platform/host/HostFiles.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"

namespace vumo {

TMediaState Media;
VUMO_STATE(Media, Program);

bool SoundEnabled() {
    return Media.SoundMode != 3;
}

bool SoundDeviceReady() {
    if (!host::Installed()) return false;
    if (host::Current().HasSoundDevice()) return true;
    // Only the journal entry is limited to once; the host is asked again on each call.
    if (!Media.NoDeviceJournaled) {
        Media.NoDeviceJournaled = true;
        WriteLogEntry(0, LanguageWord(kWordNoSound) + " " + LanguageWord(kWordSoundsSilent));
    }
    return false;
}

bool PlaySoundFile(std::string_view fileName, std::string_view alias) {
    Str255 path = Program.WorkFolder + "HMedia\\" + std::string(fileName);
    if (!SoundEnabled() || alias.empty()) return false;
    // Leaving before the fields below are set keeps the previous sound available for replay.
    if (!FileExistsChecked(path)) return false;
    // Stored before the device check, so a silent host still counts the sound as opened.
    Media.CurrentSoundAlias = std::string(alias);
    Media.currentSoundPath = host::RealPath(HostName(path));
    // The result is ignored, as for any media command.
    if (SoundDeviceReady()) host::Current().PlayWave(Media.currentSoundPath);
    return true;
}

bool ReplaySound() {
    if (!SoundEnabled() || Media.CurrentSoundAlias.empty()) return false;
    if (SoundDeviceReady()) host::Current().PlayWave(Media.currentSoundPath);
    return true;
}

bool StopSound() {
    if (!SoundEnabled() || Media.CurrentSoundAlias.empty()) return false;
    host::Current().StopWave();
    return true;
}

bool PlayEventSound(int16_t event) {
    // This also keeps replay and stop from reaching the host while sounds are off.
    if (!SoundEnabled()) return false;
    switch (event) {
    case 10:
        return PlaySoundFile("StartAuf.wav", "Mid10");
    case 20:
        return PlaySoundFile("InfoSFT.wav", "Mid20");
    case 21:
        return PlaySoundFile("InfoFanfare.wav", "Mid21");
    case 30:
        return PlaySoundFile("EndeBYE.wav", "Mid30");
    case 0:
        return ReplaySound();
    case -1:
        return StopSound();
    default:
        return false;
    }
}

} // namespace vumo
