// A headless screen for the drawing benchmarks: a shown window of the given size installed as
// the host, the screen's extent, the palette and the graphics set up, the whole screen the view
// port.
#pragma once

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/host/Host.h"
#include "platform/host/HostHeadless.h"

#include <memory>

namespace vumo::bench {

inline void OpenHeadlessScreen(int width, int height) {
    auto backend = std::make_unique<host::HeadlessBackend>(width, height);
    backend->CreateWindow(0, 0, width, height);
    backend->ShowWindow(host::ShowMode::Normal);
    host::Install(std::move(backend));
    Win.ScreenMaxX = static_cast<int16_t>(width - 1);
    Win.ScreenMaxY = static_cast<int16_t>(height - 1);
    AllocLogPalette();
    OpenGraphics();
    LoadBasePalette();
    ResetViewPort();
}

} // namespace vumo::bench
