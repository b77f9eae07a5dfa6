// The view picture export: what the CAD view shows, the part over the work area or the whole
// graphic area, written as an 8-bit palette BMP with the drawing palette.
#pragma once

#include "state/HScreenLayout.h"

#include <cstdint>
#include <string_view>

namespace vumo {

enum : uint8_t { ViewPictureWorkArea = 1, ViewPictureGraphicArea = 2 };

// The icon menu of the export: the work area or the whole graphic area.
void ExportViewPictureMenu();
// Asks for the file name and writes the picture of the kind; nothing without a name or when
// the work area covers less than 2 pixels either way.
void ExportViewPicture(uint8_t kind);
// The screen rectangle (both corners included) as a picture, rows from the bottom up; Esc
// between rows ends the picture early.
void ExportScreenRectBmp(std::string_view file, const TAreaRecord& rect);

} // namespace vumo
