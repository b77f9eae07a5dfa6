/*
 * Lets the user pick one character code from a strip of characters shown in a popup.
 * ShowCharacterSet builds the list, paints it and then loops on mouse and keyboard; when the mark
 * moves, the old and the new place are repainted and the code, width and glyph are refreshed. The
 * glyph preview borrows the global View and a scratch file for the time of the drawing. Glyphs and
 * widths come from the font engine's current font, so a caller selects its font first.
 */
#include "fonts/editor/CharacterSet.h"

#include "fonts/editor/CharacterView.h"
#include "fonts/editor/GlyphWork.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HTrack.h"
#include "state/ScreenState.h"

#include <algorithm>

namespace vumo {

namespace {

constexpr TColourCode kNormalText = 274, kNormalBack = 261;

// The code must lie in 32..255, since it indexes chars without a check. Swapping the two colours
// is what makes a place look marked.
void WritePlace(const std::string& chars, int code, bool marked) {
    const std::string_view c(chars.data() + (code - 32), 1);
    WriteCellText(static_cast<int16_t>(CharacterSetColumn(code) + 1),
                  static_cast<int16_t>(CharacterSetRow(code)), Str255(c),
                  marked ? kNormalText : kNormalBack, marked ? kNormalBack : kNormalText);
}

// The glyph of the code in the box at the strip's right end, 66 / 19 pixels per glyph unit.
void ShowGlyphBox(int code) {
    const int16_t left = kGlyphBoxLeft + 2, top = 2, right = kCharacterSetRight - 2,
                  bottom = kCharacterSetBottom - 2;
    FillRectangleRgb(left, top, right, bottom, ColourCodeToRgb(kNormalBack));
    // DrawGlyphRecords draws through the global View, so its window is saved here and put back at
    // the end; otherwise later drawing in the editor would land in the small box.
    int16_t port[4];
    std::copy(View.ViewPort, View.ViewPort + 4, port);
    const float sx = View.ViewScaleX, sy = View.ViewScaleY, ox = View.ViewOriginX,
                oy = View.ViewOriginY, mx = View.ViewMaxX, my = View.ViewMaxY;
    const float scale = 66.0f / 19.0f;
    View.ViewPort[0] = left, View.ViewPort[1] = top, View.ViewPort[2] = right,
    View.ViewPort[3] = bottom;
    // One scale for both axes keeps the glyph undistorted. The box is 703 - 618 = 85 pixels wide,
    // about 24.5 glyph units, so x runs from -3 to about 21.5.
    View.ViewScaleX = View.ViewScaleY = scale;
    View.ViewOriginX = -3.0f, View.ViewOriginY = -4.0f;
    View.ViewMaxX = -3.0f + (right - left) / scale;
    View.ViewMaxY = -4.0f + (bottom - top) / scale;
    ReadGlyphRecords(kGlyphScratchFile, static_cast<uint8_t>(code));
    // The colour parameter is a byte, so just the low byte of the colour code is passed: 274 gives
    // 18.
    DrawGlyphRecords(kGlyphScratchFile, 13, static_cast<uint8_t>(kNormalText & 0xFF), false);
    std::copy(port, port + 4, View.ViewPort);
    View.ViewScaleX = sx, View.ViewScaleY = sy, View.ViewOriginX = ox, View.ViewOriginY = oy;
    View.ViewMaxX = mx, View.ViewMaxY = my;
}

void ShowInfo(int code) {
    FillCellsRgb(51, 0, 14, ColourCodeToRgb(kNormalBack));
    Str255 t("#");
    t.Append(CharacterDescription(static_cast<uint8_t>(code)).view());
    WriteCellText(51, 0, t, kNormalBack, kNormalText);
    Str255 w(">");
    w.Append(FormatFloat(6, 2, GetCharWidth(static_cast<uint8_t>(code))).view());
    WriteCellText(66, 0, w, kNormalBack, kNormalText);
    ShowGlyphBox(code);
}

} // namespace

// Code 107 gives 1 + 75 / 75 = row 2 and column 1; code 255 gives row 3, column 74, so the last
// row is one place short.
int CharacterSetRow(int code) {
    return 1 + (code - 32) / kCharactersPerRow;
}
int CharacterSetColumn(int code) {
    return 1 + (code - 32) % kCharactersPerRow;
}

int CharacterSetKeyMove(int code, uint8_t scan) {
    switch (scan) {
    case KeyHome:
        return 32;
    case KeyEnd:
        return 255;
    case KeyLeft:
        return std::max(32, code - 1);
    case KeyRight:
        return std::min(255, code + 1);
    case KeyUp:
    case KeyPgUp:
        // Codes below 107 are in the first row and have no place above them, so the mark goes to
        // 32 instead of keeping its column.
        return code >= 107 ? code - kCharactersPerRow : 32;
    case KeyDown:
    case KeyPgDn:
        // 179 moves to 254. From 180 on the result is 255, which also catches 181 and above, where
        // adding a row would leave the set.
        return code < 180 ? code + kCharactersPerRow : 255;
    default:
        return code;
    }
}

std::string CharacterSetString(TCharacterSetKind kind, bool (*itemExists)(int)) {
    std::string s(224, ' ');
    for (int c = 32; c <= 255; ++c) {
        // Items are numbered from 0, so code 32 asks for item 0 and code 131 for item 99. Without
        // a callback an item set is all blanks.
        const bool has = kind == CharacterSetFont ? GlyphExists(static_cast<uint8_t>(c))
                                                  : c < 132 && itemExists && itemExists(c - 32);
        if (has) s[static_cast<size_t>(c - 32)] = static_cast<char>(c);
    }
    return s;
}

void ShowCharacterSet(TCharacterSetKind kind, const Str255& title, uint16_t& code,
                      bool (*itemExists)(int)) {
    HideMouseCursor();
    TPopupWindow popup;
    popup.x1 = 0, popup.y1 = 0, popup.x2 = kCharacterSetRight, popup.y2 = kCharacterSetBottom;
    popup.lineCount = kCharacterSetBottom / 16 + 1;
    OpenPopup(popup);
    HideMouseCursor();
    FillRectangleRgb(0, 0, kCharacterSetRight, kCharacterSetBottom, ColourCodeToRgb(kNormalBack));
    SetDrawModeColour(13, 8);
    DrawFrame(0, 0, kCharacterSetRight, kCharacterSetBottom);
    DrawFrame(kGlyphBoxLeft, 0, kCharacterSetRight, kCharacterSetBottom);
    Str255 head("Zeichensatz:");
    head.Append(title.view());
    WriteCellText(1, 0, head, kNormalBack, kNormalText);
    if (kind == CharacterSetFont) {
        Str255 name("'");
        name.Append(FontEngine.Header.DisplayName.view().substr(0, 20)).Append("'");
        WriteCellText(27, 0, name, kNormalBack, kNormalText);
    }
    const std::string chars = CharacterSetString(kind, itemExists);
    for (int row = 0; row < 3; ++row)
        WriteCellText(1, static_cast<int16_t>(row + 1),
                      Str255(std::string_view(chars).substr(static_cast<size_t>(row) * 75, 75)),
                      kNormalBack, kNormalText);
    // The start code may be outside the list, for instance 0; the clamp keeps every later index
    // into chars valid.
    int marked = std::clamp<int>(code, 32, 255);
    WritePlace(chars, marked, true);
    ShowInfo(marked);
    // Moves the mark. The old place is repainted before marked changes, because marked is the sole
    // record of where the mark stands; an unchanged code costs no redraw.
    auto mark = [&](int c) {
        if (c == marked) return;
        WritePlace(chars, marked, false);
        marked = c;
        WritePlace(chars, marked, true);
        ShowInfo(marked);
    };

    // A button still held from the command that led here would otherwise confirm the start mark at
    // once.
    WaitMouseRelease();
    // Stays 0 unless the user confirms, so each way of leaving the loop without a choice reports a
    // cancel.
    int result = 0;
    for (;;) {
        WaitForInput(kInputWaitLimitMs);
        PumpAndUpdateButtons();
        if (ScreenFrame.ScreenState == 1) break;
        const uint8_t buttons = GetMouseButtons();
        // Tested before the general button test, so the right button cancels even when another one
        // is down with it.
        if (buttons & 4) break; // the right button cancels
        if (buttons != 0) {     // the left or the middle button confirms
            result = marked;
            break;
        }
        if (!KeyPressed()) continue;
        const uint8_t key = ReadKey();
        if (key == 0) {
            // An extended key arrives as 0 followed by its scan code, which has to be read here or
            // it would be taken for a character in the next round.
            if (KeyPressed()) mark(CharacterSetKeyMove(marked, ReadKey()));
        } else if (key == 13) {
            result = marked;
            break;
        } else if (key == 27) {
            break;
        } else if (key >= 32) {
            // Typing a character moves the mark to it but does not confirm. The key is a byte, so
            // it cannot exceed 255.
            mark(key);
        }
    }
    ClosePopup(popup);
    // Keeps the confirming or cancelling click from reaching the caller's own mouse handling.
    WaitMouseRelease();
    code = static_cast<uint16_t>(result);
}

} // namespace vumo
