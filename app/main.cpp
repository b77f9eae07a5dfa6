// The process entry: the program runs in its SDL window.
#include "frame/pVumo.h"
#include "platform/host/Host.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    vumo::host::Install(vumo::host::MakeSdlBackend());
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return vumo::ProgramEntry(arguments);
}
