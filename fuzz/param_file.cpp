// The parameter file "Vumo.PAR" and the start-up that reads it: the file is validated, its
// settings applied, the window, screen layout, menus and display scheme set up from them.
#include "fuzz/FuzzTarget.h"
#include "platform/ParamDefaults.h"
#include "platform/ParamFile.h"
#include "state/VumoPar.h"

#include <cstring>

namespace vumo::fuzz::param_file {

namespace {
std::string DefaultImage() {
    SetDefaultParams();
    return std::string(reinterpret_cast<const char*>(Params.Image->bytes), kParamImageSize);
}
} // namespace

void RunInput(const uint8_t* data, size_t size) {
    // A file of another size is not read at all: the input is laid over the factory settings.
    static const std::string defaults = DefaultImage();
    std::string image = defaults;
    std::memcpy(image.data(), data, std::min<size_t>(size, image.size()));
    PutFile("Vumo.PAR", image);
    RestartProgram();
}

std::vector<TSeed> Seeds() {
    std::string image = DefaultImage();
    std::vector<TSeed> seeds = {{"defaults.par", image}};
    // The file as a session leaves it: saved by the program itself.
    SaveParamFile();
    seeds.push_back({"saved.par", GetFile("Vumo.PAR")});
    return seeds;
}

VUMO_FUZZ_TARGET(param_file)

} // namespace vumo::fuzz::param_file
