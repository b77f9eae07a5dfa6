// The process entry: the program runs in its SDL window.
#include "frame/pVumo.h"
#include "platform/host/Host.h"
#include "platform/host/HostFiles.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    vumo::host::Install(vumo::host::MakeSdlBackend());
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The program makes its own folder the current one before it opens the file named first: a
    // name given relative to the caller's folder is made whole here, in the program's spelling.
    if (!arguments.empty() && !arguments[0].empty()) {
        std::error_code ec;
        const std::filesystem::path whole = std::filesystem::absolute(arguments[0], ec);
        if (!ec) arguments[0] = vumo::host::ProgramPath(whole.string());
    }
    return vumo::ProgramEntry(arguments);
}
