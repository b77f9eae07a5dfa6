// Moving text lines as a whole: fitting all lines of the sign into the plate inside its margins
// (placed as they are, enlarged, refitted in height, spread over the plate height or stretched to
// its width) and positioning the current line or its block by the mouse or typed coordinates.
#pragma once

#include "platform/HPointInput.h"

#include <cstdint>

namespace vumo {

// Bytes 0-8 of parameter group 4.
#pragma pack(push, 1)
struct TTextFitOptions {
    float Unused = 15.0f;  // written as 0 by every fit
    char FitMode = 'A';    // 'A' place only, 'V' enlarge, 'E' fit the height
    char Spacing = 'A';    // 'E' spread the lines over the plate height
    char Distortion = 'A'; // 'E' stretch the widths to the plate width
    char Vertical = 'M';   // centred
    char Horizontal = 'z'; // 'l' left, 'r' right, 'z' centre
};
#pragma pack(pop)
static_assert(sizeof(TTextFitOptions) == 9 && offsetof(TTextFitOptions, FitMode) == 4 &&
                  offsetof(TTextFitOptions, Horizontal) == 8,
              "TTextFitOptions is bytes 0-8 of group 4");

constexpr int16_t kTextFitGroup = 4;

TTextFitOptions LoadTextFitOptions();
void StoreTextFitOptions(const TTextFitOptions& options);
// The dialog's rules: fit mode 'V' or 'E' switches spacing and distortion off; switching one of
// those on sets the fit mode to 'A'.
void CycleFitMode(TTextFitOptions& options);
void ToggleFitSpacing(TTextFitOptions& options);
void ToggleFitDistortion(TTextFitOptions& options);

// The fit over all lines of "HS01.TMP"; false (with its message) when it cannot be done.
bool FitTextLinesToPlate(const TTextFitOptions& options);
// Checks that there are lines, takes an undo step, completes and stores the options from the
// current line's alignment and fits.
bool RunTextFit(TTextFitOptions options, uint8_t alignment);
// The options chosen in a small dialog, then the fit; true when it was confirmed and succeeded.
bool FitTextDialog(uint8_t alignment);

// Positioning modes (bits): 1 X follows, 2 Y follows, 3 relative, 7 absolute; 0 cancelled.
// The new place of the moved line from its old place (x0, y0), the typed numbers (count of
// them) or, with none typed, the mouse point; false when the count does not suit the mode.
bool NewTextPosition(uint8_t mode, float x0, float y0, const TParsedPoints& typed, uint8_t count,
                     float mouseX, float mouseY, float& x, float& y);
// The first line of the current line's block (the block in block mode) goes to (x, y) and the
// block follows it; an undo step first.
void MoveCurrentTextBlock(float x, float y);
// Command 1334 (mode 0 asks for the mode) and the placement after a click (mode 7).
void PositionTextLine(uint8_t mode);

} // namespace vumo
