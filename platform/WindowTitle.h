// The window title: product, job type, version, project, plate size and the active layer's tool
// (in the relief workspace the working relief's size and name).
#pragma once

#include "state/ShortString.h"

namespace vumo {

// The program version that the title shows.
constexpr float kProgramVersion = 8203.0f;

void UpdateWindowTitle(float version);
Str255 BuildWindowTitle(float version);
Str255 FormatVersionText(float version);
Str255 GetProgramTitle();
// The version line of captions, the journal and NC program headers.
Str255 GetVersionLine();

} // namespace vumo
