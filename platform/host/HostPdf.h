// The page picture of a PDF: poppler renders one page (its crop box) with everything it shows,
// paths, texts and images, on white paper.
#pragma once

#include "platform/host/Host.h"

#include <string_view>

namespace vumo::host {

// Renders page `page` (1-based) of a PDF held in memory at the resolution that fits the page
// into maxWidth x maxHeight pixels (the picture is at most that large). False, and the surface
// empty, when the file cannot be read, is locked by a password, has no such page or the page
// has no area.
bool RenderPdfPage(std::string_view bytes, int page, int maxWidth, int maxHeight,
                   Framebuffer& picture);

} // namespace vumo::host
