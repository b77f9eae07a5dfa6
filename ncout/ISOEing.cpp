// The NC output settings popup and the special settings of each controller.
#include "ncout/ISOEing.h"

#include "ncout/DINISO_tables.h"
#include "ncout/ISOFilter.h"
#include "ncout/NcOutput.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>

namespace vumo {

namespace {

// Shows the popup for the NC output settings, lets the user edit them, and offers further dialogs
// for the options of the chosen controller. NcOutputSettingsDialog loads the record into a
// TSettingsModel, turns each click into an area number and passes it to Act, which edits a row,
// changes the controller, opens the special settings or ends the popup. Edits stay in the model's
// copy until Confirm writes the record. Positions are derived from the popup's corner, so
// PlaceAreas must run after each move. The special dialogs collect rows in TItems, whose storing
// functions run only after confirmation.
constexpr int16_t kWidth = 352, kTitleTop = 70, kTitleHeight = 26, kLines = 20;
// These rows are character rows of 16 pixels, counted for the window at its opening height, y 70.
// NameRow and FirstValueRow shift them when the window is moved.
constexpr int16_t kNameRow = 7, kFirstValueRow = 9, kValueRows = 9, kValueCells = 9;
// Three buttons with gaps of 6 fit the width: they start 4, 120 and 236 pixels from the left edge,
// and the last ends at 345 of 352.
constexpr int16_t kButtonWidth = 110, kButtonHeight = 48;

// The main loop runs while the result is Running; any other value closes the popup.
enum : uint8_t { Running = 0, Confirmed = 2, Cancelled = 3 };

// The dialog model: one while the popup is open.
struct TSettingsModel {
    // Source of the whole layout. Dragging changes it, and the areas are then worked out again.
    TPopupWindow popup;
    // Areas by number: 0 the title bar, 1 and 2 its buttons, 3 to 5 the lower buttons, 6 the
    // controller name, 7 the extension, and from 8 on the value rows. Act relies on this
    // numbering.
    TButtonRect areas[kNcSettingsAreas];
    uint8_t result = Running;
    // The working copy; cancelling simply drops it.
    TNcOutputSettings settings{};
    ShortString<21> controllerName;
    // Kept equal to settings.ControllerIndex. The popup draws by this code, while the special
    // dialogs go by the index in the record.
    int32_t controllerCode = 0;
    int32_t nameBoxWidth = 350;
};
// Set while the popup is open and null otherwise. The repaint callback takes no argument and finds
// the model through it; the model itself belongs to NcOutputSettingsDialog.
TSettingsModel* OpenModel = nullptr;
VUMO_STATE(OpenModel, Command);

// The geometry follows the window, which the user may drag by its title bar; fields stay on
// the character cells.
int16_t Left(const TSettingsModel& m) {
    return m.popup.x1;
}
int16_t Right(const TSettingsModel& m) {
    return Wrap16(m.popup.x1 + kWidth);
}
int16_t Top(const TSettingsModel& m) {
    return m.popup.y1;
}
int16_t ValueColumn(const TSettingsModel& m) {
    // Leaves two cells free at the right. With the right edge at 800 this gives (800 - 88) / 8 =
    // 89, so the nine cells cover pixels 712 to 783.
    return Wrap16((Right(m) - 8 * (kValueCells + 2)) / 8);
}
int16_t NameColumn(const TSettingsModel& m) {
    return Wrap16((Left(m) + 15) / 8);
}
int16_t NameRow(const TSettingsModel& m) {
    // The division snaps to whole text rows. A top of 70 gives 112 / 16 = 7, a top of 80 still
    // gives 7, and 86 gives 8, so the fields move in steps while the frame follows the mouse.
    return Wrap16((Top(m) + 16 * kNameRow - kTitleTop) / 16);
}
int16_t FirstValueRow(const TSettingsModel& m) {
    return Wrap16((Top(m) + 16 * kFirstValueRow - kTitleTop) / 16);
}
TButtonRect Rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    TButtonRect r;
    r.flag = 1;
    // Both corners belong to the rectangle, as the hit test compares with <= on each side. Widths
    // and heights are therefore passed less 1.
    r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2;
    return r;
}

// Where each area lies on the current screen.
void PlaceAreas(TSettingsModel& m) {
    // Must run before drawing and before a hit test, since both read the areas.
    const int16_t x1 = Left(m), x2 = Right(m), top = Top(m);
    // The title bar without its two buttons.
    m.areas[0] = Rect(x1, top, Wrap16(x2 - 49), Wrap16(top + kTitleHeight - 1));
    m.areas[1] = Rect(Wrap16(x2 - 26), Wrap16(top + 2), Wrap16(x2 - 4), Wrap16(top + 24));
    m.areas[2] = Rect(Wrap16(x2 - 48), Wrap16(top + 2), Wrap16(x2 - 27), Wrap16(top + 24));
    // Measured from the bottom: with the top at 70 the buttons start at 70 + 320 - 48 - 6 = 336.
    const int16_t buttonTop = Wrap16(top + 16 * kLines - kButtonHeight - 6);
    for (int i = 0; i < 3; ++i) {
        const int16_t bx = Wrap16(x1 + 4 + i * (kButtonWidth + 6));
        m.areas[3 + i] = Rect(bx, buttonTop, Wrap16(bx + kButtonWidth - 1),
                              Wrap16(buttonTop + kButtonHeight - 1));
    }
    const int16_t nameX = Wrap16(8 * NameColumn(m));
    const int16_t extX = Wrap16(8 * ValueColumn(m));
    const int16_t nameY = Wrap16(16 * NameRow(m)), rowsY = Wrap16(16 * FirstValueRow(m));
    m.areas[6] = Rect(nameX, nameY, Wrap16(extX - 8), Wrap16(nameY + 15));
    m.areas[7] = Rect(extX, nameY, Wrap16(extX + 8 * kValueCells - 1), Wrap16(nameY + 15));
    // Each row area spans the full window width, so a click on the label starts editing as well as
    // one on the field.
    for (int row = 0; row < kValueRows; ++row)
        m.areas[8 + row] = Rect(x1, Wrap16(rowsY + 16 * row), x2, Wrap16(rowsY + 16 * row + 15));
}

bool NoRotary(const TSettingsModel& m) {
    // Asks for the controller currently chosen in the popup, so the answer changes as soon as
    // another one is picked.
    return OptionRowOf(m.settings, m.controllerCode).NoRotaryAxis != 0;
}

Str255 NumberText(float v) {
    return FormatFloat(kValueCells, 3, v);
}

Str255 NumberingText(uint16_t mode) {
    // Serves the value row and the entries of its drop-down list, so both show the same words. A
    // mode above 4 gives an empty text.
    switch (mode) {
    case 0:
        return " " + GetText(269, -8).str();
    case 1:
        return Str255("1,2,3,...");
    case 2:
        return Str255("G0:1,2,..");
    case 3:
        return Str255("10,20,...");
    case 4:
        return Str255("TOOL:1,2.");
    default:
        return Str255();
    }
}

Str255 RowValue(const TSettingsModel& m, int row) {
    const TNcOutputSettings& s = m.settings;
    switch (row) {
    case 0:
        return NumberText(s.StartX);
    case 1:
        return NumberText(s.StartY);
    case 2:
        // Without a rotary axis the row shows 0, but the stored diameter stays until the row is
        // edited.
        return NumberText(NoRotary(m) ? 0.0f : s.RotaryDiameter);
    case 3:
        return "    " + GetText(s.CoolantOn ? 100 : 101, -5).str();
    case 4:
        return NumberText(s.ParkX);
    case 5:
        return NumberText(s.ParkY);
    case 6:
        return NumberText(s.RetractHeight);
    case 7:
        return NumberingText(s.BlockNumbering);
    default:
        return IntToStr32(s.SisterToolStep, kValueCells);
    }
}

// Indexed by row, and so in the same order as the cases of RowValue and EditRow. A new row must be
// added in all three places and in kValueRows.
constexpr int16_t kRowLabels[kValueRows] = {228, 229, 222, 573, 220, 221, 227, 329, 980};

void DrawRow(const TSettingsModel& m, int row) {
    const int16_t y = Wrap16(16 * (FirstValueRow(m) + row));
    // Clears the old text first, staying 6 pixels inside the edges so that the window frame is not
    // painted over.
    FillRectangleRgb(Wrap16(Left(m) + 6), y, Wrap16(Right(m) - 6), Wrap16(y + 15),
                     static_cast<uint32_t>(Scheme.UiColorBack));
    // Only the rotary row leaves black: grey when the controller has no such axis, red when a
    // diameter other than 0 is in force.
    uint32_t labelColour = RgbColour(0, 0, 0);
    if (row == 2 && NoRotary(m)) labelColour = RgbColour(150, 150, 150);
    if (row == 2 && !NoRotary(m) && m.settings.RotaryDiameter != 0.0f)
        labelColour = RgbColour(200, 0, 0);
    SetPenAndTextRgb(labelColour);
    DrawTextAt(Wrap16(Left(m) + 10), Wrap16(y + 1), GetText(kRowLabels[row], -30));
    DrawCellInputBox(ValueColumn(m), Wrap16(FirstValueRow(m) + row), kValueCells);
    DrawFieldNormal(ValueColumn(m), Wrap16(FirstValueRow(m) + row), RowValue(m, row));
}

void DrawController(const TSettingsModel& m) {
    const TButtonRect& name = m.areas[6];
    const TButtonRect& ext = m.areas[7];
    DrawFramedBox(name.x1, name.y1, name.x2, name.y2, RgbColour(255, 255, 255));
    DrawFramedBox(ext.x1, ext.y1, ext.x2, ext.y2, RgbColour(255, 255, 255));
    SetPenAndTextRgb(RgbColour(0, 0, 0));
    DrawTextAt(Wrap16(name.x1 + 4), Wrap16(name.y1 + 1), Str255(m.controllerName.view()));
    DrawTextAt(Wrap16(ext.x1 + 4), Wrap16(ext.y1 + 1),
               Str255(DefaultNcExtension(m.controllerCode).view()));
}

void DrawModel(TSettingsModel& m) {
    // First, so that drawing and the later hit tests use the same positions after a drag.
    PlaceAreas(m);
    const int16_t x1 = Left(m), x2 = Right(m), top = Top(m);
    const int16_t y2 = Wrap16(top + 16 * kLines - 1);
    FillRectangleRgb(x1, top, x2, y2, static_cast<uint32_t>(Scheme.UiColorBack));
    DrawRaisedFrame(x1, top, x2, y2);
    TButtonRect ok, cancel;
    DrawOkCancelTitle(x1, top, x2, Wrap16(top + kTitleHeight - 1),
                      GetText(2833, -20) + "  " + GetText(757, -20).str(), ok, cancel);
    DrawController(m);
    for (int row = 0; row < kValueRows; ++row) DrawRow(m, row);
    // In the order of areas 3, 4 and 5, which Act takes as special settings, confirm and cancel.
    const struct {
        const char* picture;
        int16_t text;
    } buttons[3] = {{"Parameter", 2832}, {"OK", 192}, {"ABBRUCH", 609}};
    for (int i = 0; i < 3; ++i)
        DrawButton(GetText(buttons[i].text, -12), Str255(buttons[i].picture), m.areas[3 + i], 0, 0,
                   0);
}

void RepaintModel() {
    // Does nothing when no popup is open, so a late repaint request is harmless.
    if (OpenModel) DrawModel(*OpenModel);
}

// ---- Editing the value rows ----------------------------------------------------------------

void EditRow(TSettingsModel& m, int row, uint8_t& end) {
    TNcOutputSettings& s = m.settings;
    const int16_t column = ValueColumn(m), textRow = Wrap16(FirstValueRow(m) + row);
    // Preset to cancel, so a branch whose editor reports nothing would end the walk through the
    // rows.
    end = EndCancel;
    // The number rows: their field in the record and their range.
    struct TNumberRow {
        int row;
        size_t offset;
        float maximum, minimum;
    };
    // The rows for coolant, numbering and sister tool are absent and are handled by the switch
    // below. Note the order: maximum before minimum, as EditFloatField takes them.
    static const TNumberRow kNumberRows[] = {
        {0, offsetof(TNcOutputSettings, StartX), 9999.999f, -9999.999f},
        {1, offsetof(TNcOutputSettings, StartY), 9999.999f, -9999.999f},
        {2, offsetof(TNcOutputSettings, RotaryDiameter), 999.999f, -999.999f},
        {4, offsetof(TNcOutputSettings, ParkX), 9999.999f, -9999.999f},
        {5, offsetof(TNcOutputSettings, ParkY), 9999.999f, -9999.999f},
        {6, offsetof(TNcOutputSettings, RetractHeight), 9999.999f, 0.0f},
    };
    if (row == 2 && NoRotary(m)) {
        // Clears the diameter without opening a field; the page-down code makes EditRows go on to
        // row 3.
        s.RotaryDiameter = 0;
        end = EndPgDn; // passed over
        return;
    }
    for (const TNumberRow& n : kNumberRows) {
        if (n.row != row) continue;
        // The fields lie unaligned in the packed record: the editor works on a copy.
        char* field = reinterpret_cast<char*>(&s) + n.offset;
        float value = 0;
        std::memcpy(&value, field, sizeof value);
        EditFloatField(value, column, textRow, n.maximum, n.minimum, 3, end);
        // An entry too small for the three decimals shown, such as 0.0004, becomes exactly 0.
        // Otherwise DrawRow would paint the label red beside a value reading zero.
        if (row == 2 && std::fabs(value) < 0.001f) value = 0;
        std::memcpy(field, &value, sizeof value);
        return;
    }
    switch (row) {
    case 3: {
        TChoiceOption options[6];
        YesNoOptions(options);
        // Adds the key Y with the text of J. Below, J, O and Y count as yes, and any other answer
        // as no.
        options[2] = {'Y', YesNoText('J')};
        char answer = s.CoolantOn ? 'J' : 'N';
        EditYesNoField(answer, options, column, textRow, end);
        s.CoolantOn = (answer == 'J' || answer == 'O' || answer == 'Y') ? 1 : 0;
        break;
    }
    case 7: {
        TDropDownList list;
        list.column = column;
        list.row = textRow;
        list.width = kValueCells;
        for (int i = 0; i < 5; ++i)
            list.entries[i] = ShortString<20>(NumberingText(Wrap16(i)).view());
        // The list counts from 1 and the record from 0: stored mode 3 selects entry 4 and is
        // turned back into 3. A stored mode above 4 selects the last entry.
        list.selected = Wrap16(std::min<int>(s.BlockNumbering, 4) + 1);
        RunDropDownList(list, true);
        s.BlockNumbering = static_cast<uint16_t>(std::clamp<int>(list.selected, 1, 5) - 1);
        end = list.result;
        break;
    }
    default: {
        // Edited as a 32-bit copy and limited to 0..1000 before narrowing, so the 16-bit field
        // cannot wrap.
        int32_t value = s.SisterToolStep;
        EditIntField(value, 1000, 0, column, textRow, end);
        s.SisterToolStep = static_cast<uint16_t>(std::clamp<int32_t>(value, 0, 1000));
        break;
    }
    }
}

void EditRows(TSettingsModel& m, int row) {
    for (;;) {
        uint8_t end = EndCancel;
        EditRow(m, row, end);
        // Drawn again after each edit, so the row shows the value as stored and formatted, not as
        // typed.
        DrawRow(m, row);
        // A press of button 2 also ends the walk, and the main loop then reads that click and acts
        // on the area under it.
        if (GetMouseButtons() == 2 || end == EndCancel || end == EndF1) return;
        if (end == EndAccept || end == EndDown || end == EndPgDn)
            row = std::min(row + 1, kValueRows - 1);
        else if (end == EndUp || end == EndPgUp)
            row = std::max(row - 1, 0);
        else
            return;
    }
}

// Chooses the dialog by controller code. It gets the popup's working copy, so options confirmed
// there still need the popup's own OK to be stored.
void SpecialSettings(TSettingsModel& m) {
    switch (m.controllerCode) {
    case 39:
    case 108:
        ToolChangeOptionsDialog(m.settings);
        break;
    case 100:
        TurningOptionsDialog(m.settings);
        break;
    case 74:
    case 75:
    case 101:
    case 102:
    case 103:
        break;
    default:
        ControllerOptionsDialog(m.settings);
        break;
    }
    // The values may have changed and the dialog lay over the popup, so everything is drawn again,
    // also for controllers without special settings.
    DrawModel(m);
}

void ChooseController(TSettingsModel& m) {
    ChooseControllerForm();
    const TControllerChooserState& c = ControllerChooser;
    // A choice counts only with a valid index and a name; otherwise the former controller stays.
    // Code, name and record index are set together so that they cannot disagree.
    if (c.ChosenControllerIndex >= 0 && c.ChosenControllerIndex < kControllerCount &&
        !c.ChosenControllerName.Empty()) {
        m.controllerCode = c.ChosenControllerIndex;
        m.controllerName = c.ChosenControllerName;
        m.settings.ControllerIndex = static_cast<int16_t>(c.ChosenControllerIndex);
    }
    DrawModel(m);
}

void Confirm(TSettingsModel& m) {
    // The popup's one write of the settings record; every other action changes only the copy.
    WriteNcOutputSettings(m.settings);
    m.result = Confirmed;
}

void Act(TSettingsModel& m, int area) {
    switch (area) {
    // The title bar buttons double the lower ones: 1 and 5 cancel, 2 and 4 confirm.
    case 1:
    case 5:
        m.result = Cancelled;
        break;
    case 2:
    case 4:
        Confirm(m);
        break;
    case 3:
        SpecialSettings(m);
        break;
    case 6:
    case 7:
        ChooseController(m);
        break;
    default:
        // Area 8 is row 0, so area 10 edits the rotary diameter. The title bar, area 0, never
        // arrives here because the main loop handles it before the hit test.
        EditRows(m, area - 8);
        break;
    }
}

} // namespace

namespace {

// The window where it opens: on the right of the screen, its title bar at y 70.
void PlaceWindow(TSettingsModel& m) {
    m.popup.x1 = Wrap16(Win.ScreenMaxX - kWidth);
    m.popup.x2 = Win.ScreenMaxX;
    m.popup.y1 = kTitleTop;
    m.popup.lineCount = kLines;
    m.popup.y2 = Wrap16(kTitleTop + 16 * kLines - 1);
}

} // namespace

void NcSettingsAreaPoint(int area, int16_t& x, int16_t& y) {
    TSettingsModel m;
    PlaceWindow(m);
    // With the popup open its real position counts, also after a drag; otherwise the point is
    // worked out for the opening position.
    if (OpenModel) m.popup = OpenModel->popup;
    PlaceAreas(m);
    const TButtonRect& r = m.areas[std::clamp(area, 0, kNcSettingsAreas - 1)];
    // For a value row the point lies one cell inside the field, since the middle of the full-width
    // area could fall on the label. Other areas use their centre.
    x = Wrap16(area >= 8 ? 8 * ValueColumn(m) + 8 : (r.x1 + r.x2) / 2);
    y = Wrap16((r.y1 + r.y2) / 2);
}

int16_t NcOutputSettingsDialog() {
    auto model = std::make_unique<TSettingsModel>();
    TSettingsModel& m = *model;
    ReadNcOutputSettings(m.settings);
    m.controllerCode = m.settings.ControllerIndex;
    // An index outside the records leaves the name empty instead of reading past the table.
    if (m.controllerCode >= 0 && m.controllerCode < kControllerOptionRecords)
        m.controllerName = m.settings.Controllers[m.controllerCode];
    PlaceWindow(m);
    // Set before the popup is opened with its callback, so a repaint during opening already finds
    // the model.
    OpenModel = &m;
    // However the dialog is left, a later repaint must not reach the freed model.
    struct TForget {
        ~TForget() { OpenModel = nullptr; }
    } forget;
    OpenPopupWithCallback(RepaintModel, m.popup);
    DrawModel(m);
    while (m.result == Running) {
        PumpAndUpdateButtons();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 4) {
            WaitMouseRelease();
            m.result = Cancelled;
            break;
        }
        if (buttons == 2) {
            int16_t mx = 0, my = 0;
            ReadMouse(mx, my);
            // Tested before the areas, while the button is still down, because dragging needs the
            // press. DrawModel afterwards moves the areas to the new place.
            const TButtonRect& title = m.areas[0];
            if (mx >= title.x1 && mx <= title.x2 && my >= title.y1 && my <= title.y2) {
                TrackMouse();
                DragPopup(m.popup);
                DrawModel(m);
                WaitMouseRelease();
                continue;
            }
            // The action starts only after the release, so the dialog or field it opens does not
            // take the same press as its own. The position used is the one read at the press.
            WaitMouseRelease();
            for (int area = 0; area < kNcSettingsAreas; ++area) {
                const TButtonRect& r = m.areas[area];
                if (mx >= r.x1 && mx <= r.x2 && my >= r.y1 && my <= r.y2) {
                    Act(m, area);
                    break;
                }
            }
            continue;
        }
        if (KeyPressed()) ReadKey(); // keys have no meaning here
        WaitForInput(kInputWaitLimitMs);
    }
    ClosePopupWithCallback(m.popup);
    OpenModel = nullptr;
    // The click that closed the popup must not reach the program.
    WaitMouseRelease();
    ClearKeyBuffer();
    // Returns the code of the confirmed controller, or -1 after cancelling. The model is still
    // alive here and is released on return.
    return m.result == Confirmed ? static_cast<int16_t>(m.controllerCode) : int16_t{-1};
}

// ---- Special settings ------------------------------------------------------------------------

namespace {

// The rows of a special settings dialog, each with the step that stores its value.
struct TItems {
    using TStore = std::function<void(const TDialogItem&)>;
    // Room for 20 rows, shared with stores; Add does not count against it, so a new dialog must
    // stay within that. The longest here, for SsUserTexts, has 8.
    TDialogItem items[20];
    // stores[i] belongs to items[i]. Add fills both at the same index, and n is the next free one.
    TStore stores[20];
    int n = 0;

    // Dialog values are floats, so whole numbers are rounded rather than cut: 2.9999 gives 3, not
    // 2.
    static int Int(const TDialogItem& it) { return RoundClamped<int32_t>(it.value); }
    static uint8_t Byte(const TDialogItem& it) { return static_cast<uint8_t>(Int(it)); }

    void Add(const Str255& label, char kind, float value, float minimum, float maximum, int width,
             int decimals, TStore store) {
        SetDialogItem(items[n], label, kind, value, minimum, maximum, width, decimals);
        stores[n++] = std::move(store);
    }
    // A number; kept as entered (decimals > 0) or rounded.
    void Number(int16_t label, float value, float minimum, float maximum, int decimals,
                std::function<void(float)> set) {
        // The setter is captured by value because it runs later, in Run, when the parameter is
        // gone.
        Add(GetText(label, -39), 'S', value, minimum, maximum, 8, decimals,
            [set](const TDialogItem& it) { set(it.value); });
    }
    void Integer(int16_t label, int value, int maximum, std::function<void(int)> set) {
        // Whole numbers start at 1, so a stored 0 lies below the range of the row.
        Add(GetText(label, -39), 'I', static_cast<float>(value), 1, static_cast<float>(maximum), 3,
            0, [set](const TDialogItem& it) { set(Int(it)); });
    }
    // A choice of entries, stored as its number 1..n.
    void Choice(const Str255& label, int value, std::initializer_list<Str255> entries,
                std::function<void(uint8_t)> set) {
        const int count = static_cast<int>(entries.size());
        // A stored number outside the list is brought into it: with three entries 0 becomes 1 and
        // 7 becomes 3. Confirming the dialog then stores that corrected number.
        Add(label, 'A', static_cast<float>(std::clamp(value, 1, count)), 1,
            static_cast<float>(count), 8, 0, [set](const TDialogItem& it) { set(Byte(it)); });
        // Add has already advanced n, so the new row is the one before it.
        TDialogItem& it = items[n - 1];
        it.list = std::make_unique<TDropDownList>();
        int k = 0;
        for (const Str255& e : entries) it.list->entries[k++] = ShortString<20>(e.view());
    }
    void Choice(int16_t label, int value, std::initializer_list<Str255> entries,
                std::function<void(uint8_t)> set) {
        Choice(GetText(label, -39), value, entries, std::move(set));
    }
    void YesNo(int16_t label, bool on, std::function<void(bool)> set) {
        Add(GetText(label, -39), 'B', on ? 1.0f : 0.0f, 0, 1, 5, 0,
            [set](const TDialogItem& it) { set(it.value > 0.5f); });
    }
    void Text(int16_t label, std::string_view text, int length,
              std::function<void(std::string_view)> set) {
        Add(GetText(label, -39), 'T', 0, 0, 0, length, 0,
            [set](const TDialogItem& it) { set(it.text.view()); });
        items[n - 1].text = ShortString<16>(text);
    }
    // Runs the dialog with the command word set meanwhile; on confirmation every row is stored.
    void Run(int16_t command) {
        // The former command word is put back before the result is examined, so confirming and
        // cancelling both restore it.
        const uint16_t saved = Program.CurrentCommand;
        Program.CurrentCommand = static_cast<uint16_t>(command);
        uint8_t end = 0;
        ParamDialog(GetText(1864, -39), items, static_cast<uint16_t>(n), 0, 0, end);
        Program.CurrentCommand = saved;
        if (DialogEndCode(items) == EndCancel || end == EndCancel) return;
        // Nothing is stored before this point, so a cancelled dialog leaves the rows' values
        // untouched.
        for (int i = 0; i < n; ++i) stores[i](items[i]);
    }
};

Str255 ToolChangeEntry(int i) {
    static const char* const kForms[4] = {"M6", "M66", "", "M00"};
    // The third form is a language-dependent text; the others are fixed words.
    return i == 2 ? GetText(4560, -8) : Str255(kForms[i]);
}

TControllerOptions& RowOf(TNcOutputSettings& s, int32_t code) {
    // A code outside the controllers, such as -1, falls back to the last option record, which
    // keeps the index within the table.
    return s.OptionRows[code >= 0 && code < kControllerCount ? code : kControllerOptionRecords - 1];
}
TControllerOptions& RowOf(TNcOutputSettings& s) {
    return RowOf(s, s.ControllerIndex);
}

// The tool change option the writer follows for the dialect, which may be another dialect's row.
void ToolChangeItem(TItems& d, TNcOutputSettings& s, bool twoForms) {
    TControllerOptions& row = RowOf(s, ToolChangeOptionRow(s.ControllerIndex));
    // Binds to the record itself, not to this function's local name for it, so it stays valid when
    // Run calls it later. The stored code counts from 1: 1 is M6, 2 is M66, 4 is M00.
    const auto set = [&row](uint8_t v) { row.ToolChangeCode = v; };
    if (twoForms)
        d.Choice(946, row.ToolChangeCode, {Str255("1"), Str255("2")}, set);
    else
        d.Choice(946, row.ToolChangeCode,
                 {ToolChangeEntry(0), ToolChangeEntry(1), ToolChangeEntry(2), ToolChangeEntry(3)},
                 set);
}

} // namespace

void ControllerOptionsDialog(TNcOutputSettings& s) {
    // The first three rows are offered for each controller that comes here; the switch below adds
    // the rows of its dialect.
    const int32_t code = s.ControllerIndex;
    TControllerOptions& row = RowOf(s);
    TItems d;
    ToolChangeItem(d, s, DialectHas(NcTrait::TwoToolChangeForms, code));
    const Str255 none = GetText(269, -8);
    d.Choice(1863, row.RotaryAxisLetter, {Str255("A"), Str255("B"), Str255("C"), none},
             [&row](uint8_t v) { row.RotaryAxisLetter = v; });
    // A stored 0 is shown as 2, the Y entry, and confirming the dialog stores 2 in its place.
    d.Choice(2015, row.RotaryWrapAxis == 0 ? 2 : row.RotaryWrapAxis,
             {Str255("X"), Str255("Y"), none}, [&row](uint8_t v) { row.RotaryWrapAxis = v; });

    // These helpers only describe a row; it joins the dialog where a case calls them, so the order
    // of the calls is the order on screen.
    const auto commentBlock = [&] {
        d.Choice(3292, row.CommentBlockOption, {GetText(100, -8), GetText(101, -8)},
                 [&row](uint8_t v) { row.CommentBlockOption = v; });
    };
    const auto padded = [](int16_t n) {
        std::string t = GetText(n, -8).str();
        // Brings the text to exactly 8 characters, filling with spaces or cutting.
        t.resize(8, ' ');
        return Str255(t);
    };
    const auto arcCentre = [&] {
        d.Choice(3139, s.ArcCentreAbsolute, {padded(336), padded(337)},
                 [&s](uint8_t v) { s.ArcCentreAbsolute = v; });
    };
    const auto programEnd = [&] {
        d.Choice(GetText(3747, -30).str() + " M30/M99", s.ProgramEndCode,
                 {Str255("M30"), Str255("M99")}, [&s](uint8_t v) { s.ProgramEndCode = v; });
    };
    // The entries vary by dialect but the field is shared: 1 is M8, 2 is M7, and 3, M50, exists
    // only for SsThreeCoolants. A stored 3 shows as M7 in the two-entry form.
    const auto coolant = [&](std::initializer_list<Str255> entries) {
        d.Choice(3118, s.CoolantCode, entries, [&s](uint8_t v) { s.CoolantCode = v; });
    };
    const auto compensation = [&] {
        // Stored as 1 for none, 2 for G41 and 3 for G42.
        d.Choice(3024, row.CompensationSide, {none, Str255("G41"), Str255("G42")},
                 [&row](uint8_t v) { row.CompensationSide = v; });
    };
    const auto programNumber = [&] {
        d.Integer(2528, s.ProgramNumber, 999,
                  [&s](int v) { s.ProgramNumber = static_cast<uint16_t>(v); });
    };
    // The stored number has a meaning only together with the dialect's list: 1 is G54 under
    // SsToolVariables but "G59 P3" under SsToolMeasuring.
    const auto workOffset = [&](const char* range, std::initializer_list<Str255> entries) {
        d.Choice(GetText(3950, -30).str() + range, s.WorkOffsetChoice, entries,
                 [&s](uint8_t v) { s.WorkOffsetChoice = v; });
    };
    switch (DialectValue(NcTable::SpecialSettings, code)) {
    case SsUserTexts:
        commentBlock();
        d.Text(3746, s.UserStartText.view(), 16, [&s](std::string_view t) { s.UserStartText = t; });
        arcCentre();
        d.Text(3747, s.UserEndText.view(), 16, [&s](std::string_view t) { s.UserEndText = t; });
        d.Text(600, s.UserExtension.view(), 3,
               [&s](std::string_view t) { s.UserExtension = t.substr(0, 3); });
        break;
    case SsDepthReduction:
        d.Number(3023, row.KuhlmannValue, 0, 60, 1, [&row](float v) { row.KuhlmannValue = v; });
        d.Number(1807, s.DepthReduction, -1000, 1000, 3, [&s](float v) { s.DepthReduction = v; });
        compensation();
        break;
    case SsCoolantG188:
        coolant({Str255("M8"), Str255("M7")});
        d.Number(3879, s.G188Feed, 0, 99.999f, 3, [&s](float v) { s.G188Feed = v; });
        break;
    case SsRotaryScale:
        // Edited as the factor x 1000, a whole number.
        d.Number(4023, static_cast<float>(RoundClamped<int32_t>(s.RotaryScale * 1000.0f)), 100,
                 100000, 0, [&s](float v) {
                     s.RotaryScale = static_cast<float>(RoundClamped<int32_t>(v)) / 1000.0f;
                 });
        break;
    case SsCommentBlock:
        commentBlock();
        break;
    case SsToolVariables:
        d.Choice(3340, row.ToolVariablesOption, {GetText(100, -8), GetText(101, -8)},
                 [&row](uint8_t v) { row.ToolVariablesOption = v; });
        workOffset(" G54..G59", {Str255("G54"), Str255("G55"), Str255("G56"), Str255("G57"),
                                 Str255("G58"), Str255("G59"), Str255("none")});
        programEnd();
        break;
    case SsArcCentre:
        arcCentre();
        break;
    case SsPartMode:
        programNumber();
        coolant({Str255("M8"), Str255("M7")});
        // Only a stored 1 counts as yes; any other value shows as no and becomes 0 on
        // confirmation.
        d.YesNo(3275, s.PartMode == 1, [&s](bool on) { s.PartMode = on ? 1 : 0; });
        d.YesNo(3483, s.RetractByZWord != 0, [&s](bool on) { s.RetractByZWord = on ? 1 : 0; });
        break;
    case SsExtraCoolant:
        d.YesNo(5952, row.CoolantExtraA != 0, [&row](bool on) { row.CoolantExtraA = on ? 1 : 0; });
        d.YesNo(5953, row.CoolantExtraB != 0, [&row](bool on) { row.CoolantExtraB = on ? 1 : 0; });
        break;
    case SsToolMeasuring:
        if (s.ToolMeasuring < 1) s.ToolMeasuring = 1;
        d.Choice(3949, s.ToolMeasuring, {Str255("Laser"), Str255("Messdose"), none},
                 [&s](uint8_t v) { s.ToolMeasuring = v; });
        coolant({Str255("M8"), Str255("M7")});
        workOffset(" G54/G59", {Str255("G59 P3"), Str255(";G59 P3"), Str255("G54 P1")});
        programEnd();
        break;
    case SsCommentCompensation:
        commentBlock();
        compensation();
        break;
    case SsThreeCoolants:
        coolant({Str255("M8"), Str255("M7"), Str255("M50")});
        break;
    case SsProgramNumber:
        programNumber();
        break;
    default:
        break;
    }
    // Runs even when the dialect adds nothing, since the three common rows are there in any case.
    d.Run(7800);
}

void ToolChangeOptionsDialog(TNcOutputSettings& s) {
    TControllerOptions& row = RowOf(s);
    TItems d;
    // Offers the four-form list without asking for the dialect's trait, unlike
    // ControllerOptionsDialog.
    ToolChangeItem(d, s, false);
    // A sign is +1 for an entry of 0 or more, else -1.
    d.Number(2835, row.AxisSign1, -1, 1, 3,
             [&row](float v) { row.AxisSign1 = v >= 0 ? 1.0f : -1.0f; });
    d.Number(2836, row.AxisSign2, -1, 1, 3,
             [&row](float v) { row.AxisSign2 = v >= 0 ? 1.0f : -1.0f; });
    d.Run(7805);
}

void TurningOptionsDialog(TNcOutputSettings& s) {
    // Turning needs just the tool change row; the rotary and dialect rows are left out.
    TItems d;
    ToolChangeItem(d, s, false);
    d.Run(7800);
}

} // namespace vumo
