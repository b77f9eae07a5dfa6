// Tool-path geometry services the frame calls.
#pragma once

#include "kernel/paths/ContourClosing.h"
#include "platform/PendingError.h"
#include "toolpath/milling/PathCheck.h"
#include "toolpath/milling/VectorOptimise.h"
#include "toolpath/view3d/PathView.h"

#include <cstdint>

namespace vumo {

void ResetPathViewSettings();

} // namespace vumo
