// The font chooser in its least form: the user types the font file name through the program's
// file dialog (class 10, ".HZE"); the full chooser with its list and preview replaces it later.
#pragma once

#include "platform/ShortString.h"

namespace vumo {

// name: on return the chosen file name without its folder
// (at most 12 characters), or empty when none was chosen.
void FontChooser(ShortString<12>& name);

} // namespace vumo
