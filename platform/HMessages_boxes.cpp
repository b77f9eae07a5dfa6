// The message boxes: modal boxes drawn by the program itself in the middle of the window,
// answered with the keyboard or the mouse. Enter or a left click on a button answers, Esc or a
// right click cancels; a Yes/No box also takes the letters Y or J (yes) and N (no).
#include "platform/HMessages.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCursor.h"
#include "state/ScreenState.h"

#include <string>
#include <vector>

namespace vumo {

namespace {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

constexpr int kCharWidth = 8, kLineHeight = 16, kMargin = 16, kTitleHeight = 22;
constexpr int kButtonWidth = 80, kButtonHeight = 24, kButtonGap = 16;

// The box's own look: a panel with a title bar, the text lines and raised buttons.
void DrawMessageBox(const TMessageBoxLayout& box) {
    const uint32_t black = 0, white = 0xFFFFFF;
    FillRectangleRgb(box.x1, box.y1, box.x2, box.y2, static_cast<uint32_t>(Scheme.UiColorPanel));
    SetSolidPenRgb(1, black);
    DrawFrame(box.x1, box.y1, box.x2, box.y2);
    FillRectangleRgb(static_cast<int16_t>(box.x1 + 1), static_cast<int16_t>(box.y1 + 1),
                     static_cast<int16_t>(box.x2 - 1), static_cast<int16_t>(box.y1 + kTitleHeight),
                     static_cast<uint32_t>(Scheme.UiColorLine));
    // Texts wider than the box are cut at its frame: nothing may be drawn outside the saved area.
    IntersectClip(static_cast<int16_t>(box.x1 + 1), static_cast<int16_t>(box.y1 + 1), box.x2,
                  box.y2);
    SetPenAndTextRgb(white);
    DrawTextSmall(static_cast<int16_t>(box.x1 + 6), static_cast<int16_t>(box.y1 + 4), box.caption);
    SetPenAndTextRgb(black);
    int y = box.y1 + kTitleHeight + kMargin;
    for (const auto& line : box.lines) {
        DrawTextAt(static_cast<int16_t>(box.x1 + kMargin), static_cast<int16_t>(y), Str255(line));
        y += kLineHeight;
    }
    ResetViewPort();
    for (const auto& b : box.buttons) {
        FillRectangleRgb(b.x1, b.y1, b.x2, b.y2, static_cast<uint32_t>(Scheme.UiColorHighlight));
        SetSolidPenRgb(1, white);
        DrawLine(b.x1, b.y2, b.x1, b.y1);
        DrawLine(b.x1, b.y1, b.x2, b.y1);
        SetSolidPenRgb(1, black);
        DrawLine(b.x2, b.y1, b.x2, b.y2);
        DrawLine(b.x2, b.y2, b.x1, b.y2);
        SetPenAndTextRgb(black);
        const int16_t w = static_cast<int16_t>(b.text.Length() * kCharWidth);
        DrawTextAt(static_cast<int16_t>((b.x1 + b.x2 + 1 - w) / 2), static_cast<int16_t>(b.y1 + 4),
                   b.text);
    }
}

// What the box covers is saved before it is drawn and put back when it closes.
struct TOpenBox {
    TBitmap saved = 0;
    TViewPortState drawing; // what the box found: it draws on the whole screen meanwhile
};

TOpenBox OpenMessageBox(const TMessageBoxLayout& box) {
    TOpenBox open;
    open.drawing = SaveViewPortState();
    if (!GlobalDC.target) return open;
    HideMouseCursor();
    ResetViewPort();
    CopyScreenToBitmap(box.x1, box.y1, box.x2, box.y2, open.saved);
    KeepCursorOut(open.saved, box.x1, box.y1, box.x2, box.y2);
    DrawMessageBox(box);
    return open;
}

void RedrawMessageBox(const TMessageBoxLayout& box, TOpenBox& open) {
    if (!GlobalDC.target) return;
    FreeSavedBitmap(open.saved);
    HideMouseCursor();
    ResetViewPort();
    CopyScreenToBitmap(box.x1, box.y1, box.x2, box.y2, open.saved);
    KeepCursorOut(open.saved, box.x1, box.y1, box.x2, box.y2);
    DrawMessageBox(box);
}

void CloseMessageBox(const TMessageBoxLayout& box, TOpenBox& open) {
    if (!GlobalDC.target) return;
    HideMouseCursor();
    if (open.saved) DrawAndFreeSavedBitmap(box.x1, box.y1, open.saved);
    // A whole-screen view port follows a window resized meanwhile.
    if (open.drawing.viewPort[0] < 0)
        ResetViewPort();
    else
        RestoreViewPortState(open.drawing);
}

bool Inside(const TBoxButton& b, int x, int y) {
    return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

// Runs the box until it is answered; true for OK and Yes.
bool RunBox(const Str255& caption, std::string_view text, uint32_t flags) {
    const bool yesNo = (flags & 0x0F) == (MbYesNo & 0x0F);
    Messages.LastBoxText = std::string(text);
    TMessageBoxLayout box = LayoutMessageBox(caption.view(), SplitLines(text), yesNo);
    if (!host::Installed()) return !yesNo;
    TOpenBox open = OpenMessageBox(box);
    int answer = -1; // index of the button chosen
    while (answer < 0) {
        // A repaint of the window (it sets the screen state) draws over the box: the screen
        // under it is saved anew and the box drawn again.
        const uint8_t state = ScreenFrame.ScreenState;
        ScreenFrame.ScreenState = 0;
        PumpAndUpdateButtons();
        if (ScreenFrame.ScreenState != 0) {
            RedrawMessageBox(box, open);
        } else {
            ScreenFrame.ScreenState = state;
        }
        while (answer < 0 && Win.KeyCount > 0) {
            uint8_t k = ReadKey();
            if (k == 0) {
                if (Win.KeyCount > 0) ReadKey(); // an extended key: no meaning here
                continue;
            }
            if (k == 13)
                answer = 0;
            else if (k == 27)
                answer = yesNo ? 1 : 0;
            else if (yesNo && (k == 'Y' || k == 'y' || k == 'J' || k == 'j'))
                answer = 0;
            else if (yesNo && (k == 'N' || k == 'n'))
                answer = 1;
        }
        if (answer >= 0) break;
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 2 || buttons == 4) {
            int16_t x = 0, y = 0;
            ReadMouse(x, y);
            while (GetMouseButtons() != 0) {
                Delay(10);
                PumpAndUpdateButtons();
            }
            if (buttons == 4) {
                answer = yesNo ? 1 : 0;
            } else {
                for (size_t i = 0; i < box.buttons.size(); ++i)
                    if (Inside(box.buttons[i], x, y)) answer = static_cast<int>(i);
            }
        }
        if (answer < 0) WaitForInput(kInputWaitLimitMs);
    }
    CloseMessageBox(box, open);
    return answer == 0;
}

} // namespace

TMessageBoxLayout LayoutMessageBox(std::string_view caption, const std::vector<std::string>& lines,
                                   bool yesNo) {
    TMessageBoxLayout box;
    box.caption = caption;
    box.lines = lines;
    const char* names[2] = {yesNo ? "Yes" : "OK", "No"};
    const int buttonCount = yesNo ? 2 : 1;
    int textWidth = static_cast<int>(caption.size()) * kCharWidth + 40;
    for (const auto& l : box.lines)
        textWidth = std::max(textWidth, static_cast<int>(l.size()) * kCharWidth);
    const int buttonsWidth = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;
    int screenW = 1024, screenH = 768;
    if (host::Installed()) {
        screenW = host::Current().Fb().width;
        screenH = host::Current().Fb().height;
    }
    // As many lines as the screen holds with the buttons below them; the last one shown says
    // that more follow.
    const int fixedHeight = kTitleHeight + 3 * kMargin + kButtonHeight;
    const size_t fits = static_cast<size_t>(std::max(1, (screenH - fixedHeight) / kLineHeight));
    if (box.lines.size() > fits) {
        box.lines.resize(fits);
        box.lines.back() = "...";
    }
    const int width =
        std::min(std::max(textWidth, buttonsWidth) + 2 * kMargin, std::max(200, screenW - 8));
    const int height = fixedHeight + static_cast<int>(box.lines.size()) * kLineHeight;
    const int x1 = std::max(0, (screenW - width) / 2), y1 = std::max(0, (screenH - height) / 2);
    box.x1 = static_cast<int16_t>(x1);
    box.y1 = static_cast<int16_t>(y1);
    box.x2 = static_cast<int16_t>(x1 + width - 1);
    box.y2 = static_cast<int16_t>(y1 + height - 1);
    int bx = x1 + (width - buttonsWidth) / 2;
    const int by = y1 + height - kMargin - kButtonHeight;
    for (int i = 0; i < buttonCount; ++i) {
        TBoxButton b;
        b.x1 = static_cast<int16_t>(bx);
        b.y1 = static_cast<int16_t>(by);
        b.x2 = static_cast<int16_t>(bx + kButtonWidth - 1);
        b.y2 = static_cast<int16_t>(by + kButtonHeight - 1);
        b.text = names[i];
        box.buttons.push_back(b);
        bx += kButtonWidth + kButtonGap;
    }
    return box;
}

void WaitButtonsReleased() {
    if (!host::Installed()) return;
    PumpAndUpdateButtons();
    while (GetMouseButtons() != 0) {
        Delay(10);
        PumpAndUpdateButtons();
    }
}

bool AskMessageBox(const Str255& caption, const Str255& text, uint32_t flags) {
    return RunBox(caption, text.view(), flags | 0x1030);
}

bool AskMessageBoxLong(const Str255& caption, const char* text, uint32_t flags) {
    return RunBox(caption, text ? std::string_view(text) : std::string_view(), flags | 0x1030);
}

bool AskYesNo(const Str255& text) {
    WaitButtonsReleased();
    return AskMessageBox(GetProductName(), text, MbYesNo);
}

bool AskYesNoByNumber(int16_t n, bool& answer) {
    answer = AskYesNo(GetText(n, -39));
    return answer;
}

void AskYesNo2Lines(const Str255& first, const Str255& second, bool& answer) {
    answer = AskYesNo(first + "\r\n" + second);
}

void ShowInfo(const Str255& text) {
    WaitButtonsReleased();
    AskMessageBox(GetProductName(), text, MbOk);
}

void ShowTextBuffer(const char* buffer) {
    WaitButtonsReleased();
    AskMessageBoxLong(GetProductName(), buffer, MbOk);
}

void ShowErrorByNumber(uint16_t n) {
    AskMessageBox("Error", ErrorTextByNumber(n), MbOk);
}

void ShowError(const Str255& text) {
    AskMessageBox("Error", text, MbOk);
}

} // namespace vumo
