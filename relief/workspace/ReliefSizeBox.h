// The relief size box at the lower right of the view: the working relief's grid points and its
// size in millimetres, drawn before every command of the relief workspace.
#pragma once

#include "state/ShortString.h"
#include "vectordata/ReliefFile.h"

namespace vumo {

// The header of "RELAR0.TMR" as a whole 128-byte record; false (header untouched) when the file
// is missing or shorter.
bool ReadWorkReliefHeaderRecord(TReliefHeader& header);
// The box's two lines: "columns x rows" and "width x height mm" ((count - 1) x pitch); both
// empty without a working relief.
void ReliefSizeLines(const TReliefHeader& header, Str255& points, Str255& millimetres);
void DrawReliefSizeBox();

} // namespace vumo
