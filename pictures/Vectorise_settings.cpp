// The vectorise settings: a popup of four rows (resolution, trace option, corner rebuilding,
// trace style) edited one after the other, and the icon menu of the usual resolutions.
#include "pictures/Vectorise.h"

#include "platform/D_Fenster.h"
#include "platform/FieldRows.h"
#include "platform/H3SYS_draw.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "state/ScanSettings.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vumo {

namespace {

// The menu's answer counts from 1 and is looked up here by position, so the fourth entry, 200,
// comes back as 4.
constexpr std::array<int32_t, 10> kResolutions = {50,  100,  150,  200,  300,
                                                  600, 1200, 2400, 4800, 9600};

// The popup: 42 cells wide from row 5; the title bar takes two rows, the fields one each.
constexpr int16_t kPopupRow = 5, kPopupColumns = 42, kPopupRows = 7;
constexpr int16_t kFieldColumn = 20, kFieldWidth = 20, kResolutionWidth = 8;
constexpr int kRowCount = 4;
enum Row : int { kResolution = 1, kOption, kCorners, kStyle };
// How a drop-down list ends when an entry was clicked: the row stays.
constexpr uint8_t kListEntryPicked = 1;
// Message numbers in row order, read as kLabels[row - 1] because the rows count from 1.
constexpr int16_t kLabels[kRowCount] = {292, 294, 1908, 293};

// Row 1 lands on screen row 5 + 1 + 1 = 7, directly below the title's rows 5 and 6; pixel
// positions are 16 times this.
int16_t ScreenRow(int row) {
    return static_cast<int16_t>(kPopupRow + 1 + row);
}

// The dialog edits this copy alone, so that cancelling leaves the stored group as it was.
struct TVectoriseValues {
    int32_t resolution = 300;
    uint8_t option = 0, style = 0;
    char corners = 'N';
};

// The style matters to the thinning tracers only, from trace option 2 on.
bool StyleEditable(const TVectoriseValues& v) {
    return v.option > 1;
}

Str255 RightAligned(std::string text, int width) {
    // Cutting first keeps the subtraction below from wrapping around, as both sizes are unsigned.
    // A text of 2 characters in a width of 20 gets 18 blanks.
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
    return Str255(std::string(static_cast<size_t>(width) - text.size(), ' ') + text);
}

// The five texts of a choice have consecutive message numbers, so the first number plus the choice
// finds the text. The cap at 4 keeps a larger value within them: 1896 leads at most to 1900.
Str255 ChoiceText(int16_t firstMessage, uint8_t choice) {
    return GetText(static_cast<int16_t>(firstMessage + std::min<uint8_t>(choice, 4)), -kFieldWidth);
}

// The labels and the hint beside the resolution, drawn once with the popup.
void DrawLabels() {
    SetColour(274);
    for (int row = kResolution; row <= kStyle; ++row)
        DrawTextSmall(16, Wrap16(16 * ScreenRow(row) + 4), GetText(kLabels[row - 1], -18));
    DrawTextSmall(Wrap16(8 * (kFieldColumn + kResolutionWidth + 2)),
                  Wrap16(16 * ScreenRow(kResolution) + 4), Str255("<M,F2>"));
}

void DrawRow(const TVectoriseValues& v, int row) {
    const int16_t y = ScreenRow(row);
    switch (row) {
    case kResolution:
        DrawFieldNormal(kFieldColumn, y, Str255(IntToStr32(v.resolution, kResolutionWidth).view()));
        break;
    case kOption:
        DrawCellInputBox(kFieldColumn, y, kFieldWidth);
        WriteCellText(kFieldColumn, y, ChoiceText(1896, v.option), 261, 274);
        break;
    case kCorners:
        DrawCellInputBox(kFieldColumn, y, kFieldWidth);
        WriteCellText(kFieldColumn, y, RightAligned(YesNoText(v.corners).str(), kFieldWidth), 261,
                      274);
        break;
    default:
        // The style text takes colour 260 instead of 274 while the option is 0 or 1, the same test
        // that keeps clicks and field steps away from the row.
        DrawCellInputBox(kFieldColumn, y, kFieldWidth);
        WriteCellText(kFieldColumn, y, ChoiceText(1902, v.style), 261,
                      StyleEditable(v) ? 274 : 260);
        break;
    }
}

// A drop-down of the texts under the row's field; the chosen entry (from 0) is given back.
void RunChoiceRow(int row, const std::vector<Str255>& texts, bool open, int& choice,
                  uint8_t& code) {
    std::unique_ptr<TDropDownList> list;
    NewDropDownList(list);
    list->column = kFieldColumn;
    list->row = ScreenRow(row);
    list->width = kFieldWidth;
    for (size_t i = 0; i < texts.size(); ++i)
        list->entries[i] = ShortString<20>(texts[i].view().substr(0, kFieldWidth));
    // The list counts its entries from 1, the values here from 0: choice 4 is selected as entry 5,
    // and the answer goes back by one.
    list->selected = Wrap16(std::clamp(choice, 0, static_cast<int>(texts.size()) - 1) + 1);
    RunDropDownList(*list, open);
    code = list->result;
    if (code != EndCancel) choice = list->selected - 1;
}

void EditRow(TVectoriseValues& v, int row, bool open, uint8_t& code) {
    const int16_t y = ScreenRow(row);
    switch (row) {
    case kResolution:
        EditIntField(v.resolution, kMaxScanResolution, kMinScanResolution, kFieldColumn, y, code);
        // F2 is used up here by the menu: with EndGoOn in its place the loop does not see it as an
        // ending of the field.
        if (code == EndF2) {
            PickScanResolution(v.resolution);
            code = EndGoOn;
        }
        break;
    case kOption: {
        std::vector<Str255> texts;
        for (int16_t m = 1896; m <= 1900; ++m) texts.push_back(GetText(m, -kFieldWidth));
        int choice = v.option;
        RunChoiceRow(row, texts, open, choice, code);
        v.option = static_cast<uint8_t>(choice);
        DrawRow(v, kCorners);
        // A new option can make the style editable or not, so that row must change its colour at
        // once.
        DrawRow(v, kStyle);
        break;
    }
    case kCorners: {
        // Any letter other than J counts as no; the list holds yes as entry 0 and no as entry 1.
        int choice = v.corners == 'J' ? 0 : 1;
        RunChoiceRow(row, {YesNoText('J'), YesNoText('N')}, open, choice, code);
        v.corners = choice == 0 ? 'J' : 'N';
        break;
    }
    default: {
        std::vector<Str255> texts;
        for (int16_t m = 1902; m <= 1906; ++m) texts.push_back(GetText(m, -kFieldWidth));
        int choice = v.style;
        RunChoiceRow(row, texts, open, choice, code);
        v.style = static_cast<uint8_t>(choice);
        break;
    }
    }
    DrawRow(v, row);
}

// What a left click hit: -1 Cancel, 0 OK, a row that can be edited, or -2 nothing.
int ClickTarget(const TPopupWindow& popup, const TButtonRect& cancel, const TButtonRect& ok,
                const TVectoriseValues& v) {
    if (MouseInRect(cancel)) return -1;
    if (MouseInRect(ok)) return 0;
    for (int row = kResolution; row <= (StyleEditable(v) ? kStyle : kCorners); ++row) {
        TButtonRect r;
        r.flag = 1;
        // A row answers over the popup's whole width, label included. Row 1 covers the pixels 112
        // to 127, as 16 * 7 = 112.
        r.x1 = popup.x1, r.x2 = popup.x2;
        r.y1 = Wrap16(16 * ScreenRow(row));
        r.y2 = Wrap16(r.y1 + 15);
        if (MouseInRect(r)) return row;
    }
    return -2;
}

} // namespace

void PickScanResolution(int32_t& resolution) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.title = GetText(292, -39).view();
    // Beside the resolution field, so that the choice stays next to what it changes.
    menu.x = Wrap16(8 * (kFieldColumn + kResolutionWidth + 1));
    menu.y = Wrap16(16 * ScreenRow(kResolution));
    for (size_t i = 0; i < kResolutions.size(); ++i)
        menu.texts[i] = PadLeft(std::to_string(kResolutions[i]), 7).view();
    ShowIconMenu(menu);
    WaitButtonsReleased();
    // A result outside 1 to 10 is no pick and leaves the resolution as it was.
    const int16_t picked = menu.result;
    if (picked >= 1 && picked <= static_cast<int16_t>(kResolutions.size()))
        resolution = kResolutions[static_cast<size_t>(picked - 1)];
}

bool VectoriseSettingsDialog() {
    TScanSettings g = ReadGroup<TScanSettings>();
    // The group is taken over into ScanState before the editing, so after a cancel ScanState holds
    // the stored settings.
    ScanState.ScanResolution = g.Resolution;
    ScanState.ScanTraceOption = g.ScanTraceOption;
    ScanState.ScanRoundCorners = g.RoundCorners == 'J' ? 'J' : 'N';
    ScanState.ScanTraceStyle = g.ScanTraceStyle;
    TVectoriseValues v;
    // Stored numbers may lie outside the ranges of the dialog, so the copy is limited while
    // ScanState keeps them as read. The unary plus passes clamp a value instead of a reference to
    // the field.
    v.resolution = std::clamp(+g.Resolution, kMinScanResolution, kMaxScanResolution);
    v.option = std::min<uint8_t>(g.ScanTraceOption, 4);
    v.corners = ScanState.ScanRoundCorners;
    v.style = std::min<uint8_t>(g.ScanTraceStyle, 4);

    HideMouseCursor();
    TPopupWindow popup;
    TButtonRect cancel, ok;
    OpenOkCancelPopup(popup, kPopupRow, kPopupColumns, kPopupRows, GetText(295, -39), cancel, ok);
    ResetDrawMode();
    DrawLabels();
    for (int row = kResolution; row <= kStyle; ++row) DrawRow(v, row);
    const uint8_t cursorKind = Cursor.CursorKind;
    Cursor.CursorKind = 4;
    int row = kResolution, lastRow = 0;
    uint8_t result = 0, lastCode = 0;
    // One row is edited per turn. A click then decides alone where to go on, and only without one
    // does the field's ending code move the row through StepFieldRow; a nonzero result ends the
    // loop.
    while (result == 0) {
        // A list confirmed on the row before, or an entry picked with the mouse, opens closed when
        // the same row is edited again.
        const bool open =
            !(row == lastRow && (lastCode == EndAccept || lastCode == kListEntryPicked));
        uint8_t code = EndGoOn;
        EditRow(v, row, open, code);
        lastRow = row, lastCode = code;
        ReadMouse(Cursor.MouseX, Cursor.MouseY);
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 2) {
            const int target = ClickTarget(popup, cancel, ok, v);
            if (target == -1)
                result = EndCancel;
            else if (target == 0)
                result = EndF1;
            else if (target > 0)
                row = target;
            // Without this wait the same click could reach the edit of the next row as well.
            WaitMouseRelease();
            continue;
        }
        if (buttons == 4) {
            WaitMouseRelease();
            result = EndCancel;
            continue;
        }
        // The last row is worked out anew each turn, since the option may just have changed: with
        // option 1 the rows end at the corners, with 2 at the style.
        StepFieldRow({kResolution, StyleEditable(v) ? kStyle : kCorners, nullptr, false, false},
                     code, row, result);
    }
    ClosePopup(popup);
    Cursor.CursorKind = cursorKind;
    if (result == EndCancel) return false;

    ScanState.ScanResolution = v.resolution;
    ScanState.ScanTraceOption = v.option;
    ScanState.ScanRoundCorners = v.corners;
    ScanState.ScanTraceStyle = v.style;
    // The group is read again and only four fields are replaced, so the rest of it is written back
    // as it now stands.
    g = ReadGroup<TScanSettings>();
    g.Resolution = ScanState.ScanResolution;
    g.ScanTraceOption = ScanState.ScanTraceOption;
    g.RoundCorners = ScanState.ScanRoundCorners;
    g.ScanTraceStyle = ScanState.ScanTraceStyle;
    WriteGroup(g);
    return true;
}

} // namespace vumo
