// The program state the path engines need, for a benchmark program in its work folder: a
// headless window that never waits for input, the graphics opened, default parameters. Returns
// the program folder of the build (where the shipped fonts lie).
#pragma once

#include "bench/BenchFolder.h"

#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/ParamDefaults.h"
#include "platform/host/Host.h"
#include "platform/host/HostHeadless.h"
#include "state/ProgramState.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace vumo::bench {

inline std::filesystem::path StartEngineProgram() {
    Program.WorkFolder = ExpandPath("");
    Program.ProgramFolder = Program.WorkFolder;
    auto backend = std::make_unique<host::HeadlessBackend>(1280, 1024);
    // The engines look for Esc often; with no script at all, that is no waiting for input.
    backend->SetExhaustionLimits(UINT64_MAX, UINT64_MAX);
    host::Install(std::move(backend));
    CreateMainWindow(0, 3);
    GetScreenMax(Win.ScreenMaxX, Win.ScreenMaxY);
    OpenGraphics();
    SetDefaultParams();
    Geo = TGeometryState{};
    return BuildProgramFolder();
}

} // namespace vumo::bench
