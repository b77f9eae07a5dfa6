// One text line of the drawing laid out with the store's header and written as vector records.
#pragma once

#include "state/TextRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Appends the line as vector records to the layer's file (created when missing); false when the
// file cannot be opened.
bool RenderTextLineIntoLayer(TTextLine line, int16_t layer);
// The line's records in a file made anew (the cutter tracks draw them); false when it cannot be
// made.
bool RenderTextLineIntoFile(TTextLine line, std::string_view file);

} // namespace vumo
