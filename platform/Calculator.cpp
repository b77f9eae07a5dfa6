#include "platform/Calculator.h"

#include "platform/D_Fenster.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"

#include <cmath>
#include <cstdio>

namespace vumo {

void RunCalculator(ShortString<20>& result) {
    result = ShortString<20>();
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    TPopupWindow popup;
    popup.x1 = static_cast<int16_t>(cx - 176);
    popup.x2 = static_cast<int16_t>(cx + 176);
    popup.y1 = static_cast<int16_t>(cy - 48);
    popup.lineCount = 5;
    popup.y2 = static_cast<int16_t>(popup.y1 + 16 * popup.lineCount - 1);
    popup.cellAligned = 1;
    OpenPopup(popup);
    DrawPopupFrame(popup, GetText(381, -39));
    const int16_t column = static_cast<int16_t>((popup.x1 + 16) / 8),
                  row = static_cast<int16_t>((popup.y1 + 40) / 16);
    Str255 formula;
    for (;;) {
        uint8_t end = 0;
        EditTextField(column, row, 40, 5, formula, 261, 274, end);
        if (end != 2) break;
        int16_t errorPos = 0;
        const float value = EvaluateExpression(formula.view(), errorPos);
        if (errorPos == 0 && std::isfinite(value)) {
            char text[32];
            std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
            result = ShortString<20>(std::string_view(text).substr(0, 20));
            break;
        }
        BeepBySoundMode(); // the formula stays for correcting
    }
    ClosePopup(popup);
}

} // namespace vumo
