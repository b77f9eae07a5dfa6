// Machine parameter files (".PAM"): a settings record byte for byte. A file is taken whole or not
// at all: a refused file leaves the settings exactly as they were, a taken one is the file.
#include "fuzz/FuzzTarget.h"
#include "machine/SetupPages.h"

#include <cstdlib>
#include <cstring>

namespace vumo::fuzz::machine_parameters {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.PAM", data, size);
    TMachineSettings s{};
    std::memset(static_cast<void*>(&s), 0x5A, sizeof s);
    const TMachineSettings before = s;
    if (LoadMachineParameterFile(Str255("FUZZ.PAM"), s)) {
        if (size != sizeof s || std::memcmp(&s, data, size) != 0 || !MachineSettingsPlausible(s))
            std::abort();
    } else if (std::memcmp(&s, &before, sizeof s) != 0) {
        std::abort();
    }
}

std::vector<TSeed> Seeds() {
    // The factory settings as the program saves them.
    TMachineSettings s{};
    ReadMachineSettings(s);
    return {{"factory.pam", std::string(reinterpret_cast<const char*>(&s), sizeof s)}};
}

VUMO_FUZZ_TARGET(machine_parameters)

} // namespace vumo::fuzz::machine_parameters
