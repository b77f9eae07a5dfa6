/*
 * Draws title bars with icon buttons, polls clicks on them, asks whether a long run should stop,
 * and shows a three-button message and a label panel. The drawing helpers store each button's
 * rectangle, and the hit tests later compare it with the mouse position kept in Cursor, so a
 * dialog has to be drawn before it is polled. A confirmed Esc goes from CheckEscCancel through
 * AskCancel into PendingErrorCode, while a running engine learns of it through TScreenProgress.
 * ShowChoiceDialog is the exception among the dialogs here, since it runs its own input loop until
 * it has an answer.
 */
#include "platform/HDialogs.h"
#include "platform/HChoicePlaces.h"

#include <vector>

#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"

#include <algorithm>

namespace vumo {

namespace {

// Edges do not count, unlike in MouseInRect. Neighbouring title bar buttons share a pixel column,
// and a click on it belongs to neither of them here.
bool StrictlyInside(const TButtonRect& r, int x, int y) {
    return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
}

TButtonRect Rect(int x1, int y1, int x2, int y2) {
    TButtonRect r;
    r.flag = 1;
    r.x1 = Wrap16(x1), r.y1 = Wrap16(y1), r.x2 = Wrap16(x2), r.y2 = Wrap16(y2);
    return r;
}

// Rounds up for a >= 0 and b > 0: CeilDiv(17, 8) is 24 / 8 = 3.
int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// The buttons of the choice dialog shown last.
TButtonRect ShownChoiceButtons[3];
VUMO_STATE(ShownChoiceButtons, Command);

} // namespace

// ---- Buttons ---------------------------------------------------------------------------------

void PlaceIconButton(TButtonRect& button, int16_t x, int16_t y, const Str255& pictureKey) {
    // A flag of 0 also leaves the rectangle as it was. DrawTitleWithFileButtons relies on this to
    // leave out buttons its caller does not offer.
    if (button.flag == 0) return;
    button.x1 = x, button.y1 = y, button.x2 = Wrap16(x + 22), button.y2 = Wrap16(y + 22);
    // The empty button face comes first and the 16 x 16 picture goes on top of it, inset by 3
    // pixels.
    DrawTextButton(Str255(), button, 260, 274, false);
    DrawNamedBitmap(Wrap16(x + 3), Wrap16(y + 3), 16, 16, pictureKey, host::RopSrcCopy);
}

// Sets the flag itself, so the button appears whatever the record held before; PlaceIconButton
// alone respects the caller's flag.
void InitOkButton(int16_t x, int16_t y, TButtonRect& button) {
    button.flag = 1;
    PlaceIconButton(button, x, y, Str255("OK"));
}

void InitCancelButton(int16_t x, int16_t y, TButtonRect& button) {
    button.flag = 1;
    PlaceIconButton(button, x, y, Str255("Abbruch"));
}

// Compares with the position last stored in Cursor and does not read the mouse. The caller
// refreshes it first, for example with ReadMouse.
bool MouseInRect(const TButtonRect& button) {
    return button.x1 <= Cursor.MouseX && Cursor.MouseX <= button.x2 && button.y1 <= Cursor.MouseY &&
           Cursor.MouseY <= button.y2;
}

// Tests a state and not a press: it stays true while the button is reported down, so an action
// meant to happen once needs a wait for the release. The value must be exactly 2; the left button
// together with another one does not count.
bool ClickedInRect(const TButtonRect& button) {
    return GetMouseButtons() == 2 && MouseInRect(button);
}

// ---- Frames and click polling ----------------------------------------------------------------

void OpenOkCancelPopup(TPopupWindow& popup, int16_t row, int16_t columns, int16_t lineCount,
                       const Str255& title, TButtonRect& cancel, TButtonRect& ok) {
    // The place is given in cells of 8 x 16 pixels: row 5 with 10 lines gives y1 = 80 and y2 = 80
    // + 160 - 1 = 239. Take care with the last two arguments: cancel comes before ok here, the
    // other way round than in DrawOkCancelTitle and DrawDialogFrame, and the compiler cannot
    // notice a swap.
    popup.x1 = 0;
    popup.y1 = Wrap16(16 * row);
    popup.x2 = Wrap16(8 * columns);
    popup.y2 = Wrap16(popup.y1 + 16 * lineCount - 1);
    popup.lineCount = lineCount;
    // The corners and the line count must be complete by now, as OpenPopup gets nothing but this
    // record.
    OpenPopup(popup);
    DrawTitleBar(popup.x1, popup.y1, popup.x2, popup.y2, title, 1);
    InitCancelButton(Wrap16(popup.x2 - 26), Wrap16(popup.y1 + 4), cancel);
    InitOkButton(Wrap16(popup.x2 - 48), Wrap16(popup.y1 + 4), ok);
}

void DrawOkCancelTitle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& title,
                       TButtonRect& ok, TButtonRect& cancel) {
    DrawTitleBar(x1, y1, x2, y2, title, 1);
    InitCancelButton(Wrap16(x2 - 26), Wrap16(y1 + 4), cancel);
    // Placed from the rectangle that InitCancelButton has just filled, so Cancel has to come
    // first. The result is x2 - 48, as in the other frames.
    InitOkButton(Wrap16(cancel.x1 - 22), Wrap16(y1 + 4), ok);
}

void DrawDialogFrame(const TPopupWindow& popup, const Str255& title, bool white, TButtonRect& ok,
                     TButtonRect& cancel) {
    Str255 t = title;
    // The title is shortened until it leaves 60 pixels free, 48 of them for the two buttons.
    // Stopping at one character ends the loop even in a very narrow window.
    while (TextWidthSmall(t) > popup.x2 - popup.x1 - 60 && t.Length() > 1)
        t.SetLength(t.Length() - 1);
    DrawTitleBar(popup.x1, popup.y1, popup.x2, popup.y2, t, 3);
    // The inner field starts 27 pixels down, one below the icon buttons, which end at y1 + 26.
    if (white)
        DrawInputBox(Wrap16(popup.x1 + 4), Wrap16(popup.y1 + 27), Wrap16(popup.x2 - 4),
                     Wrap16(popup.y2 - 4), 0);
    else
        DrawSunkenFrame(Wrap16(popup.x1 + 4), Wrap16(popup.y1 + 27), Wrap16(popup.x2 - 4),
                        Wrap16(popup.y2 - 4));
    InitCancelButton(Wrap16(popup.x2 - 26), Wrap16(popup.y1 + 4), cancel);
    InitOkButton(Wrap16(popup.x2 - 48), Wrap16(popup.y1 + 4), ok);
}

void DrawTitleWithFileButtons(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& title,
                              int16_t style, TButtonRect& help, TButtonRect& open,
                              TButtonRect& saveAs, TButtonRect& ok, TButtonRect& cancel) {
    // The caller sets the five flags beforehand. Places are fixed in steps of 22 pixels from the
    // right, so a button left out leaves a gap and the others do not move up.
    DrawTitleBar(x1, y1, x2, y2, title, style);
    const int16_t y = Wrap16(y1 + 4);
    PlaceIconButton(cancel, Wrap16(x2 - 26), y, Str255("Abbruch"));
    PlaceIconButton(ok, Wrap16(x2 - 48), y, Str255("OK"));
    PlaceIconButton(saveAs, Wrap16(x2 - 70), y, Str255("SpeichUnter"));
    PlaceIconButton(open, Wrap16(x2 - 92), y, Str255("OEFFNEN"));
    PlaceIconButton(help, Wrap16(x2 - 114), y, Str255("KHilfe"));
}

void PollDialogClick(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t firstLine,
                     int32_t lastLine, const TButtonRect& ok, const TButtonRect& cancel,
                     int32_t& line, uint8_t& code) {
    // One poll without waiting. The caller loops and gives code a neutral value first, because it
    // is written only on a hit.
    ReadMouse(Cursor.MouseX, Cursor.MouseY);
    if (GetMouseButtons() != 2) return;
    const int x = Cursor.MouseX, y = Cursor.MouseY;
    // The buttons are tested before the area, so they win where both overlap. Lines are 16 pixels
    // high: with y1 = 100, y = 133 and firstLine = 5 the line is 5 + 33 / 16 = 7. The inner max
    // keeps the bounds of clamp in order when the list is empty and lastLine lies below firstLine.
    if (StrictlyInside(ok, x, y))
        code = 8;
    else if (StrictlyInside(cancel, x, y))
        code = 3;
    else if (x1 < x && x < x2 && y1 < y && y < y2)
        line = std::clamp<int32_t>(firstLine + (y - y1) / 16, firstLine,
                                   std::max(firstLine, lastLine));
}

// ---- Esc cancel ------------------------------------------------------------------------------

bool AskCancel() {
    bool answer = false;
    AskYesNoByNumber(29, answer);
    if (answer) {
        // Callers up the chain find the cancel here, beyond the returned true.
        PendingErrorCode = Code(ErrorCode::Cancelled);
        WriteLogEntry(Program.CurrentCommand,
                      (FormatTime() + " " + LanguageWord(kWordCancelledByEsc)).view());
    }
    return answer;
}

bool CheckEscCancel() {
    if (!KeyPressed()) return false;
    // The key is taken from the buffer whatever it is, so other keys typed during a long run are
    // lost. The question appears for Esc alone.
    return ReadKey() == 27 && AskCancel();
}

bool CheckEscCancelKeepView() {
    // The question is drawn with the whole-screen view port, so the caller's is copied first and
    // put back after a no.
    int16_t port[4];
    std::copy(std::begin(Gfx.CurrentViewPort), std::end(Gfx.CurrentViewPort), port);
    const int16_t maxX = Win.ScreenMaxX, maxY = Win.ScreenMaxY;
    ResetViewPort();
    // After a confirmed cancel the view port stays reset; a caller that goes on drawing must set
    // its own.
    if (CheckEscCancel()) return true;
    const bool resized = Win.ScreenMaxX != maxX && Win.ScreenMaxY != maxY;
    // Negative left and top corners mark a whole-screen view port, which is restored by a reset
    // and not by passing those corners on.
    if (!(resized && port[0] < 0 && port[1] < 0)) {
        if (port[0] < 0 && port[1] < 0)
            ResetViewPort(); // a whole-screen view port
        else
            SetViewPort(port[0], port[1], port[2], port[3]);
    }
    return false;
}

void TScreenProgress::Begin(int32_t steps) {
    if (bar_ == TProgressBar::Whole)
        StartProgress(steps);
    else
        SetSubProgressSteps(steps);
}

void TScreenProgress::Step(int32_t done) {
    UpdateProgress(done);
}

bool TScreenProgress::Cancelled() {
    // Without a question function the run cannot be cancelled from here.
    return askEsc_ != nullptr && askEsc_();
}

void ShowIntersectionCounts(int32_t crossings, int32_t repeats, bool stopAtFirst) {
    // A search that stopped at the first crossing has no meaningful total, so the number is left
    // out. Repeated points are reported either way, in a second message.
    if (crossings > 0 && !stopAtFirst)
        ShowInfo(Str255(std::to_string(crossings) + "\r\n" + GetText(1616, -39).str()));
    if (repeats > 0)
        ShowInfo(Str255(GetText(1886, -39).str() + "  " + std::to_string(repeats) + "\r\n" +
                        GetText(1887, -39).str() + "\r\n" + GetText(1888, -39).str() + "\r\n" +
                        GetText(1889, -39).str()));
}

void PutPendingError(ErrorCode code) {
    if (code != ErrorCode::None && !IsFileError(Code(code))) PendingErrorCode = Code(code);
}

// ---- Message and information dialogs ---------------------------------------------------------

std::vector<std::string> SplitChoiceLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    size_t i = 0;
    // A run of breaks counts as one, so "A\r\n\r\nB" gives two lines and no blank one between.
    // Text beyond 80 characters of a line or beyond six lines is dropped, not wrapped.
    while (i < text.size() && lines.size() < 6) {
        if (!isBreak(text[i])) {
            current += text[i++];
            continue;
        }
        lines.push_back(current.substr(0, 80));
        current.clear();
        while (i < text.size() && isBreak(text[i])) ++i;
        if (i == text.size()) return lines; // a break at the end opens no further line
    }
    if (lines.size() < 6 && !text.empty()) lines.push_back(current.substr(0, 80));
    return lines;
}

void ShowChoiceDialog(const Str255& title, std::string_view text, const Str255& label1,
                      const Str255& key1, const Str255& label2, const Str255& key2,
                      const Str255& label3, const Str255& key3, int16_t f1Result, int16_t f2Result,
                      int16_t& result) {
    // The self-drawn cursor is removed by drawing it again, which works only while the picture
    // under it is unchanged. It therefore goes before the popup is painted.
    HideMouseCursor();
    Str255 t = title;
    if (t.Length() > 29) t.SetLength(29);
    const std::vector<std::string> lines = SplitChoiceLines(text);
    // Without text no dialog appears and result keeps its old value, so callers set it beforehand.
    if (lines.empty()) return;
    Str255 labels[3] = {label1, label2, label3};
    const Str255 keys[3] = {key1, key2, key3};
    int widest = 0;
    for (int k = 0; k < 3; ++k) {
        if (labels[k].Length() > 16) labels[k].SetLength(16);
        widest = std::max(widest, TextWidthSmall(labels[k]) + (keys[k].Length() > 0 ? 16 : 0));
    }
    // Widths count in units of 8 pixels. A widest label of 50 pixels gives b = 9, that is 72
    // pixels for all three buttons. The window is then at least 3 * 9 + 4 = 31 units wide, which
    // leaves 8 pixels at the sides and between the buttons.
    const int b = CeilDiv(widest + 16, 8);
    int w = CeilDiv(TextWidthSmall(t) + 24, 8);
    for (const auto& l : lines) w = std::max(w, CeilDiv(TextWidthSmall(Str255(l)) + 16, 8));
    if (3 * b + 4 > w) w = 3 * b + 4;

    const TAreaRecord& area = ScreenLayout.GraphicArea;
    const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    // Title, text with two spare lines, buttons and margin: three lines give 22 + 80 + 24 + 16 =
    // 142 pixels.
    const int h = 22 + 16 * (static_cast<int>(lines.size()) + 2) + 24 + 16;
    TPopupWindow popup;
    popup.x1 = Wrap16(cx - 4 * w), popup.x2 = Wrap16(cx + 4 * w);
    popup.y1 = Wrap16(cy - h / 2), popup.y2 = Wrap16(cy + h / 2 - 1);
    popup.lineCount = Wrap16(CeilDiv(popup.y2 - popup.y1, 16));
    OpenPopup(popup);
    DrawTitleBarStd(popup.x1, popup.y1, popup.x2, popup.y2, t);
    SetColour(274);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawTextSmall(Wrap16(popup.x1 + 8), Wrap16(popup.y1 + 46 + 16 * static_cast<int>(i)),
                      Str255(lines[i]));

    TButtonRect close;
    InitCancelButton(Wrap16(popup.x2 - 26), Wrap16(popup.y1 + 4), close);
    const int top = popup.y2 - 32, bottom = popup.y2 - 8;
    const TButtonRect buttons[3] = {Rect(popup.x1 + 8, top, popup.x1 + 8 + 8 * b, bottom),
                                    Rect(cx - 4 * b, top, cx + 4 * b, bottom),
                                    Rect(popup.x2 - 8 - 8 * b, top, popup.x2 - 8, bottom)};
    for (int k = 0; k < 3; ++k) {
        ShownChoiceButtons[k] = buttons[k];
        if (keys[k].Length() > 0)
            DrawButton(labels[k], keys[k], buttons[k], 260, 274, 0);
        else
            DrawTextButton(labels[k], buttons[k], 260, 274, false);
    }
    const std::string& last = lines.back();
    if (!last.empty() && (last.back() == '!' || last.back() == '?')) SignalAttention();

    Cursor.CursorKind = 4;
    // The click that led to this dialog must be over, or it could answer at once.
    WaitMouseRelease();
    for (bool answered = false; !answered;) {
        TrackMouse();
        const uint8_t pressed = GetMouseButtons();
        if (pressed == 2) {
            // The index is the result, so the order matters: 0 is the close button, 1 to 3 are the
            // choices.
            const TButtonRect* hits[4] = {&close, &buttons[0], &buttons[1], &buttons[2]};
            for (int k = 0; k < 4 && !answered; ++k)
                if (MouseInRect(*hits[k])) {
                    result = Wrap16(k);
                    answered = true;
                }
        } else if (pressed == 4) {
            result = 0;
            answered = true;
        } else if (Track.KeyCode == 59) {
            result = f1Result;
            answered = true;
        } else if (Track.KeyCode == 60) {
            result = f2Result;
            answered = true;
        }
    }
    // The answering click must not reach the caller's next menu as well.
    if (PollMouseButtons() != 0) WaitMouseRelease();
    ClosePopup(popup);
}

TButtonRect ChoiceDialogButtonRect(int button) {
    // Numbered from 1 like the dialog's result; other numbers give a default rectangle.
    return button >= 1 && button <= 3 ? ShownChoiceButtons[button - 1] : TButtonRect{};
}

void ShowLabelValuePanel(const TLabelValue (&pairs)[7]) {
    ShowLabelValuePanel(TrimTrailingSpaces(GetText(2674, 39).view()), pairs);
}

void ShowLabelValuePanel(const Str255& title, const TLabelValue (&pairs)[7]) {
    int used = 0;
    // Pairs with both texts empty take no row, so the panel shrinks: five used pairs give n = 9
    // and a height of 16 * 8 + 5 pixels.
    for (const auto& p : pairs) used += p.label.Length() > 0 || p.value.Length() > 0;
    const int n = 4 + used;
    const TAreaRecord& area = ScreenLayout.GraphicArea;
    const int16_t x1 = area.left, y1 = area.top, x2 = Wrap16(x1 + 320),
                  y2 = Wrap16(y1 + 16 * (n - 1) + 5);
    DrawTitleBarStd(x1, y1, x2, y2, title);
    // Rows snap to the 16-pixel grid: y1 = 20 gives 16 * (1 + 3) = 64.
    int y = 16 * (y1 / 16 + 3);
    for (const auto& p : pairs) {
        if (p.label.Length() == 0 && p.value.Length() == 0) continue;
        SetColour(274);
        DrawTextSized(Wrap16(x1 + 8), Wrap16(y), p.label, 7, 12);
        SetColour(1);
        DrawTextSized(Wrap16(x1 + 216), Wrap16(y), p.value, 7, 12);
        y += 16;
    }
    ResetDrawMode();
}

void SetIconMenuPicture(const Str255& fileName, int16_t width, int16_t height, TIconMenu& menu) {
    // Without the file the menu keeps its earlier picture and size.
    if (!FileExistsWild(fileName.view())) return;
    menu.picture = fileName;
    menu.pictureWidth = width;
    menu.pictureHeight = height;
}

} // namespace vumo
