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
    return tool >= 1 && tool <= kMachineToolCount ? &s.Tools[tool - 1] : nullptr;
}

const TMachineToolEntry* MachineTool(const TMachineSettings& s, int32_t tool) {
    return tool >= 1 && tool <= kMachineToolCount ? &s.Tools[tool - 1] : nullptr;
}

TClampingDevice& CurrentClampingDevice(TMachineSettings& s) {
    const int n = s.ClampingDevice;
    return s.Devices[n >= 1 && n <= kClampingDeviceCount ? n - 1 : 0];
}

const TClampingDevice& CurrentClampingDevice(const TMachineSettings& s) {
    const int n = s.ClampingDevice;
    return s.Devices[n >= 1 && n <= kClampingDeviceCount ? n - 1 : 0];
}

void ApplyIsoTypeDefaults(TMachineSettings& s, uint8_t currentType) {
    if (currentType != MachineUndefined && currentType != MachineIso) return;
    s.LengthReference = 1.0f;
    s.Devices[0].Z = 0.0f;
}

void ApplyMachineTypeDefaults(TMachineSettings& s, uint8_t newType) {
    const auto letters = [&s](char y) {
        s.AxisLetters[0] = 'X', s.AxisLetters[1] = y, s.AxisLetters[2] = 'Z',
        s.AxisLetters[3] = 'A';
    };
    const auto resolution = [&s](float r, bool withA) {
        for (int i = 0; i < (withA ? 4 : 3); ++i) s.Resolution[i] = r;
    };
    switch (newType) {
    case MachineVhf:
        letters('y');
        resolution(0.001f, true);
        break;
    case MachineGravograph:
        s.MaxFeed = 3.6f;
        s.SpindleMax = 60000, s.SpindleMin = 5000;
        letters('Y');
        resolution(0.01f, true);
        s.Serial.Baud = 19200;
        break;
    case MachineRoland3D:
        s.MaxFeed = 6.0f;
        s.SpindleMax = 30000, s.SpindleMin = 8000;
        s.WorkAreaX = 407, s.WorkAreaY = 305, s.WorkAreaZ = 42.5f;
        letters('Y');
        resolution(0.01f, true);
        s.ParkAtEnd = 'J';
        s.Serial.Baud = 19200;
        break;
    case MachineRoland2D:
        s.MaxFeed = 3.0f;
        s.SpindleMax = 15000, s.SpindleMin = 4000;
        s.WorkAreaX = 305, s.WorkAreaY = 205;
        letters('Y');
        resolution(0.01f, false);
        s.ParkAtEnd = 'J';
        s.Serial.Baud = 9600;
        break;
    case MachineMimaki:
    case MachineLangMcg:
        letters('Y');
        break;
    default:
        break;
    }
}

const char* MachineTypeName(uint8_t type) {
    static const char* const kNames[] = {"MIMAKI",     "undef",     "LANG MCG", "DIN/ISO",
                                         "vhf cnc750", "Kuhlmann",  "PC - NC",  "isel CPM",
                                         "Gravograph", "Roland 3D", "Roland 2D"};
    return type < std::size(kNames) ? kNames[type] : "undef";
}

} // namespace vumo
