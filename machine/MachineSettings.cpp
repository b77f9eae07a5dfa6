/*
 * Loads and stores the machine settings as one parameter group, and turns one-based tool and
 * clamping device numbers into array entries.
 */
#include "machine/MachineSettings.h"

#include "state/VumoPar.h"

namespace vumo {

void ReadMachineSettings(TMachineSettings& settings) {
    ReadParamGroup(kMachineSettingsGroup, settings);
}

void WriteMachineSettings(const TMachineSettings& settings) {
    WriteParamGroup(kMachineSettingsGroup, settings);
}

TMachineToolEntry* MachineTool(TMachineSettings& s, int32_t tool) {
    // Tool 1 is Tools[0]; 0, negatives and numbers above kMachineToolCount give null, so callers
    // must test the result.
    return tool >= 1 && tool <= kMachineToolCount ? &s.Tools[tool - 1] : nullptr;
}

const TMachineToolEntry* MachineTool(const TMachineSettings& s, int32_t tool) {
    return tool >= 1 && tool <= kMachineToolCount ? &s.Tools[tool - 1] : nullptr;
}

TClampingDevice& CurrentClampingDevice(TMachineSettings& s) {
    const int n = s.ClampingDevice;
    // Never fails, unlike MachineTool: an out-of-range number falls back to the first device, so 0
    // and 1 both give Devices[0].
    return s.Devices[n >= 1 && n <= kClampingDeviceCount ? n - 1 : 0];
}

const TClampingDevice& CurrentClampingDevice(const TMachineSettings& s) {
    const int n = s.ClampingDevice;
    return s.Devices[n >= 1 && n <= kClampingDeviceCount ? n - 1 : 0];
}

void ApplyIsoTypeDefaults(TMachineSettings& s, uint8_t currentType) {
    if (currentType != MachineUndefined && currentType != MachineIso) return;
    s.LengthReference = 1.0f;
    // Resets the first device's Z, whichever device is selected.
    s.Devices[0].Z = 0.0f;
}

const char* MachineTypeName(uint8_t type) {
    // Indexed by type number, so 2 gives "LANG MCG"; 11 and above give "undef".
    static const char* const kNames[] = {"MIMAKI",     "undef",     "LANG MCG", "DIN/ISO",
                                         "vhf cnc750", "Kuhlmann",  "PC - NC",  "isel CPM",
                                         "Gravograph", "Roland 3D", "Roland 2D"};
    return type < std::size(kNames) ? kNames[type] : "undef";
}

} // namespace vumo
