// The shared dialog of the milling features and drilling patterns: a picture, the tool with its
// side profile, the target layer and up to four values. Tools and layers are chosen through the
// features' shared dialogs (platform/SharedDialogs.h).
#pragma once

#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TFeatureValueRow {
    Str255 Label;
    float Value = 0; // in and out
    float Maximum = 0, Minimum = 0;
};
// The rows of the hole, the spiral hole and the countersink dialogs.
enum TSpiralRow : int { kHoleDiameterRow, kDepthPerTurnRow };
enum TCountersinkRow : int {
    kCounterboreDepthRow,
    kSinkDiameterRow,
    kSinkAngleRow,
    kSinkHoleDiameterRow
};

// Result 8 confirmed, 3 cancelled. Rows beyond rowCount (0 .. 4) are not shown. A negative tool
// asks for the active layer's tool, which then cannot be changed. Nothing is stored: the caller
// takes the values, the layer and the tool.
void FeatureParamDialog(const Str255& title, const Str255& pictureKey, int16_t pictureHeight,
                        uint8_t& result, int rowCount, TFeatureValueRow (&rows)[4], int16_t& layer,
                        int16_t& tool, int16_t flags = 63);

// Where the dialog's parts lie: the popup, the picture box, the tool profile box with OK and
// Cancel below it, the columns of the labels and fields and the text-cell row of the popup's top.
constexpr int kFeatureDialogWidth = 528, kFeatureDialogHeight = 238;
struct TFeatureDialogLayout {
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TButtonRect Picture{}, Profile{}, Ok{}, Cancel{};
    int16_t LabelColumn = 0, FieldColumn = 0, FirstCellRow = 0;
};
// Centred on the screen, its centre on the text-cell grid.
TFeatureDialogLayout FeatureDialogLayout(int16_t pictureHeight);
TFeatureDialogLayout FeatureDialogLayoutAt(int16_t x1, int16_t y1, int16_t pictureHeight);
// The text colour of the tool number on its layer colour: dark on the light colours.
int16_t ToolCellTextColour(int16_t layerColour);

} // namespace vumo
