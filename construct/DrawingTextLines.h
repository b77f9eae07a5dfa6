// The drawing's text lines in operations on the whole drawing. They are not vector records until
// they are rendered, so moving, scaling, mirroring or turning the drawing reaches them here: their
// box, moving and scaling them in place, taking them along any affine map, and the question
// whether to turn them into vectors first.
#pragma once

#include "construct/Transform.h"
#include "platform/SharedDialogs.h"
#include "state/TextRecords.h"
#include "state/VecRecords.h"

#include <cstdint>

namespace vumo {

// The choice before a whole-drawing transform: "into vectors" renders every line into its layer
// file and empties the store; "keep" leaves them as text lines. False when cancelled.
inline bool AskConvertTextToGraphics() {
    return SharedDialogs.AskConvertTextToGraphics();
}

struct TTextLinesBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The box of the lines of a layer (-1: all) that hold text: straight lines by their frames, lines
// on an arc by their rendered outline. False when no line counts.
bool TextLinesBox(int16_t layer, TTextLinesBox& box);

enum : uint8_t { TextLinesMove = 1, TextLinesScale = 4 };
// Move: positions + values. Scale: positions about the centre by values.X and values.Y, the
// heights by values.X. Frames are computed anew for every counted line; any other mode only
// recomputes the frames.
void MoveOrScaleTextLines(int16_t layer, const TH2RRecord& centre, const TH2RRecord& values,
                          uint8_t mode);

// Takes the lines of a layer (-1: all) along an affine map, so that they lie on the drawing as
// the map left it: the reference point goes with the map; the angle, the height and the width
// factor follow the map's action on the line's directions (a mirroring map mirrors the glyphs).
void TransformTextLine(TTextLine& line, const TAffine2D& m);
void TransformTextLines(int16_t layer, const TAffine2D& m);

} // namespace vumo
