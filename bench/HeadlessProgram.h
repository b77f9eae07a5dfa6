// The program started headless in the current folder for a benchmark: the work and program
// folders there, a window of 1280 x 1024 that never waits for input (the engines look for Esc
// often, and no script is there to answer), graphics open and the default parameters.
#pragma once

#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/HGRAF.h"
#include "platform/ParamDefaults.h"
#include "platform/host/Host.h"
#include "platform/host/HostHeadless.h"
#include "state/ProgramState.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace vumo::bench {

inline void StartHeadlessProgram() {
    Program.WorkFolder = ExpandPath("");
    Program.ProgramFolder = Program.WorkFolder;
    auto backend = std::make_unique<host::HeadlessBackend>(1280, 1024);
    backend->SetExhaustionLimits(UINT64_MAX, UINT64_MAX);
    host::Install(std::move(backend));
    CreateMainWindow(0, 3);
    GetScreenMax(Win.ScreenMaxX, Win.ScreenMaxY);
    OpenGraphics();
    SetDefaultParams();
}

// The folder of the built program, where its fonts and message file lie.
inline std::filesystem::path BuiltProgramFolder() {
    return std::filesystem::path(host::ExecutablePath()).parent_path().parent_path() / "vumo";
}

} // namespace vumo::bench
