// The element chooser that the pattern generators share: a popup with the picture of the current
// element from the picture archive and a small menu that steps to the next or previous element
// and takes the one shown.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>

namespace vumo {

struct TShapeChooser {
    std::string PicturePrefix; // the picture of element n is prefix + n in three digits + ".GIF"
    int16_t Last = 1;          // elements run from 1 to Last
    bool ClampStart = true;    // the number shown first is at least 1
    int16_t PopupTop = 46;     // the popup's top, below the top of the graphic area
    int16_t InsetX = 26;       // the picture's inset from the popup's sides
    int16_t InsetY = 6;        // and from its top and bottom
    Str255 Title, Next, Previous, Confirm; // the menu's title and entry texts
};

// The archive picture of element n.
Str255 ShapePictureName(const std::string& prefix, int number);

// Shows the chooser; true when an element was taken (shape then holds it), false on cancel
// (shape unchanged).
bool ChooseShapeNumber(const TShapeChooser& chooser, int16_t& shape);

// The three choosers: pattern in contour ("Fu", 1..66), pattern along a line and ornament point
// ("FUP", 1..57).
bool ChoosePatternShape(int16_t& shape);
bool ChoosePatternLineShape(int16_t& shape);
bool ChooseOrnamentPointShape(int16_t& shape);

} // namespace vumo
