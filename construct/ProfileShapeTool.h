// The profile shape tool: a panel of parametric profile shapes (slope, arcs, an arc by radius and
// height, three- and four-point curves) whose parameters are edited, built, shown and saved as a
// profile file in "PROJECT\"; depending on the caller also drawing a profile by hand or loading
// one. Command 699 loads a profile as the selection or saves the selection as a profile.
#pragma once

#include "state/ConstructSettings.h"

#include <cstdint>

namespace vumo {

// Mode 0 offers drawing by hand, mode 1 loading a file, above 1 neither.
void ProfileShapeTool(int16_t mode);
// The dialog of one shape button (0 slope .. 5 four-point curve); true when accepted, with the
// kind set.
bool EditProfileShape(TProfileShape& shape, int button);
// The box of a hand-drawn profile: the work area around it and the guide lines on its edges.
void PrepareProfileDrawing(TProfileShape& shape, float width, float height);
void ProfileFilesMenu(); // 699

} // namespace vumo
