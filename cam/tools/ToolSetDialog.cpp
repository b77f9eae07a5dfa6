/*
 * Lets the user put together an ordered set of tools and the settings that go with it, and turns
 * the result into the slot records the caller receives. EditToolSet loads the stored settings,
 * runs the dialog and stores them again only after OK. The dialog loop gives the focused field to
 * an editor, which reports an end code; that code becomes a focus move, a click action, the check
 * behind OK, or the end. TDialog is the shared state: settings and tool table by reference, focus,
 * popup and button rectangles. Drawing sets up the rectangles that clicks are tested against, so
 * DrawAll has to run before input is handled. The library browser draws into the same layout and
 * can also run without the dialog.
 */
#include "cam/tools/ToolSetDialog.h"

#include "cam/CorrectionSettings.h"
#include "cam/tools/ToolEditor.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace vumo {

namespace {

// Measured in character cells of 8 by 16 pixels: 63 columns are 504 pixels, 26 rows are 416.
constexpr int16_t kColumns = 63, kRows = 26, kTopRow = 3;
// Field numbers beside the slot fields 3k+1 (tool index), 3k+2 (role), 3k+3 (name).
// (35 the table button, 36 the parameter, 38 the library and 39 the stamp need no name here.)
constexpr int kMethod = 31, kWidth = 32, kBase = 33, kRaised = 34, kAngle = 37, kTip = 40;
// Codes of this dialog beside the field end codes.
constexpr uint8_t kLeftClick = 200, kOpenList = 201;
// Labels of the setting rows and the heading of the slot lines.
constexpr int16_t kMethodLabel = 4540, kAngleLabel = 4541, kWidthLabel = 4542, kBaseLabel = 4543,
                  kRaisedLabel = 4544, kTipLabel = 4545, kSlotHeading = 4546;

// Any k outside the slots counts as empty, so a neighbour can be asked about without a range test.
// True does not mean that the index is below kToolCount; whoever reads the table must test that
// too.
bool SlotFilled(const TToolSetSettings& s, int k) {
    return k >= 0 && k < kToolSetSlots && s.Slots[k].Index >= 0;
}

// Role '3' has no case of its own and takes the default, as does any unknown letter.
int16_t RoleMessage(char role) {
    switch (role) {
    case '2':
        return 1540;
    case 'A':
        return 1543;
    case 'E':
        return 1542;
    default:
        return 1541;
    }
}

// Method 'Z' is the one offered letter that is left to the default.
int16_t MethodMessage(char method) {
    switch (method) {
    case 'Y':
        return 1477;
    case 'C':
        return 1546;
    case 'D':
        return 1548;
    case 'B':
        return 1723;
    case 'K':
        return 1547;
    case 'A':
        return 1544;
    default:
        return 1545;
    }
}

// Holds references only, so settings and table must outlive it. Edits go straight into the
// settings while the dialog runs; cancelling does not restore them.
struct TDialog {
    TDialog(TToolSetSettings& settings, TToolTable& tools) : s(settings), table(tools) {}
    TToolSetSettings& s;
    TToolTable& table;
    bool restrict = false;
    // Number of the focused field: 1 to 30 are the slot fields, higher ones the settings. It
    // should rest only on fields that PassedOver lets through.
    int field = 1;
    TPopupWindow popup;
    TButtonRect ok, cancel, parameter, library, stamp, tableButton;

    // Cell positions are worked out from the popup on each call, so a redraw after dragging lands
    // in the new place. With popup.x1 = 8, Col(4) is cell 5.
    int16_t Col(int c) const { return Wrap16(popup.x1 / 8 + c); }
    int16_t Row(int r) const { return Wrap16(popup.y1 / 16 + r); }
    // Text rows of the dialog: slot k, the setting rows, the buttons and the hint lines.
    int16_t SlotRow(int k) const { return Row(3 + k); }
    int16_t SettingRow(int f) const {
        switch (f) {
        case kMethod:
            return Row(14);
        case kAngle:
            return Row(15);
        case kWidth:
            return Row(16);
        case kBase:
            return Row(17);
        case kRaised:
            return Row(18);
        default:
            return Row(19);
        }
    }
    int16_t HintRow() const { return Row(22); }
    // The section box of the focused slot's tool, right of the slot lines.
    int16_t SectionX1() const { return Wrap16(popup.x1 + 8 * 41); }
    int16_t SectionY1() const { return Wrap16(16 * SlotRow(0)); }
    int16_t SectionX2() const { return Wrap16(popup.x2 - 8); }
    int16_t SectionY2() const { return Wrap16(16 * SlotRow(9) + 15); }
    // Field 8 gives (8 - 1) / 3 = slot 2. While a setting has the focus the answer is slot 0, so
    // the section and the table button then refer to the first tool.
    int Slot() const { return field <= 30 ? (field - 1) / 3 : 0; }
};

bool Greyed(const TToolSetSettings& s, int f) {
    // strchr also finds the terminating zero of its string, so a Method of 0 would count as a
    // match without the second test.
    if (f == kAngle) return std::strchr("ACDK", s.Method) != nullptr && s.Method != 0;
    if (f == kWidth) return s.Method != 'B';
    return false;
}

// ---- Drawing ---------------------------------------------------------------------------------

void DrawSlotLine(TDialog& d, int k) {
    HideMouseCursor();
    const int16_t row = d.SlotRow(k);
    const bool filled = SlotFilled(d.s, k);
    const bool focused = d.field <= 30 && d.Slot() == k;
    WriteCellText(d.Col(1), row, PadRight(IntToStr32(k + 1, 2).view(), 3), 260, 274);
    const Str255 index = filled ? Str255(IntToStr32(d.s.Slots[k].Index, 3).view()) : Blanks(3);
    // Focus is shown by exchanging the two colour arguments, 261 and 274. The name has no such
    // case because its field never takes the focus.
    const bool onIndex = focused && d.field == 3 * k + 1;
    WriteCellText(d.Col(4), row, index, onIndex ? 274 : 261, onIndex ? 261 : 274);
    const bool onRole = focused && d.field == 3 * k + 2;
    const Str255 role =
        filled ? PadRight(GetText(RoleMessage(d.s.Slots[k].Role), -12).view(), 12) : Blanks(12);
    WriteCellText(d.Col(8), row, role, onRole ? 274 : 261, onRole ? 261 : 274);
    Str255 name = Blanks(18);
    // A filled slot can still carry an index past the end of the table, for instance from stored
    // settings; the name then stays blank.
    if (filled && d.s.Slots[k].Index < kToolCount)
        name = PadRight(d.table.Tools[d.s.Slots[k].Index].Name.view().substr(0, 18), 18);
    WriteCellText(d.Col(21), row, name, 260, 274);
}

Str255 SettingText(const TDialog& d, int f) {
    switch (f) {
    case kMethod:
        return GetText(MethodMessage(d.s.Method), -16);
    case kAngle:
        return TrimLeadingBlanks(FormatFloat(8, 2, d.s.ClearingAngle).view());
    case kWidth:
        return TrimLeadingBlanks(FormatFloat(8, 1, d.s.ClearingWidth).view());
    case kBase:
        return GetText(d.s.Base == 'G' ? 1538 : 1539, -16);
    case kRaised:
        return GetText(d.s.RaisedSunk == 'E' ? 1549 : 1550, -16);
    default:
        return TrimLeadingBlanks(FormatFloat(8, 3, d.s.TipOffset).view());
    }
}

int16_t SettingLabel(int f) {
    switch (f) {
    case kMethod:
        return kMethodLabel;
    case kAngle:
        return kAngleLabel;
    case kWidth:
        return kWidthLabel;
    case kBase:
        return kBaseLabel;
    case kRaised:
        return kRaisedLabel;
    default:
        return kTipLabel;
    }
}

void DrawSetting(TDialog& d, int f) {
    HideMouseCursor();
    const int16_t row = d.SettingRow(f);
    const bool grey = Greyed(d.s, f);
    WriteCellText(d.Col(2), row, PadRight(GetText(SettingLabel(f), -24).view(), 24), 260,
                  grey ? 272 : 274);
    // Focus takes precedence over grey in the colours of the value, while the label follows grey
    // alone.
    const bool focused = d.field == f;
    WriteCellText(d.Col(27), row, PadRight(SettingText(d, f).view(), 16),
                  focused ? 274
                  : grey  ? 260
                          : 261,
                  focused ? 261
                  : grey  ? 272
                          : 274);
}

void DrawSettings(TDialog& d) {
    for (int f : {kMethod, kAngle, kWidth, kBase, kRaised, kTip}) DrawSetting(d, f);
}

void DrawSection(TDialog& d) {
    HideMouseCursor();
    const int k = d.Slot();
    // The same double test as for the name: without a tool that exists in the table an empty box
    // replaces the profile, which also wipes the one drawn before.
    if (SlotFilled(d.s, k) && d.s.Slots[k].Index < kToolCount)
        DrawToolProfile(d.SectionX1(), d.SectionY1(), d.SectionX2(), d.SectionY2(),
                        d.table.Tools[d.s.Slots[k].Index], 0);
    else
        DrawInputBox(d.SectionX1(), d.SectionY1(), d.SectionX2(), d.SectionY2(), 0);
}

// The hint lines of the focused field.
void DrawHint(TDialog& d) {
    HideMouseCursor();
    // This pair stands for no hint: first = 0 makes all four lines below come out blank.
    int16_t first = 0, last = -1;
    const int f = d.field;
    if (f <= 30 && f % 3 == 1) {
        const int k = d.Slot();
        const int16_t index = d.s.Slots[k].Index;
        // The index field shows its hint only while the slot has no complete tool; otherwise the
        // hint area is cleared.
        if (index < 0 || index >= kToolCount || !ToolComplete(d.table.Tools[index]))
            first = 1523, last = 1524;
    } else if (f <= 30 && f % 3 == 2) {
        first = 1525, last = 1528;
    } else {
        static const struct {
            int field;
            int16_t first, last;
        } kHints[] = {{kMethod, 1529, 1531}, {kWidth, 3119, 3120}, {kBase, 1534, 1535},
                      {kRaised, 1536, 1537}, {kAngle, 3121, 3122}, {kTip, 3123, 3125}};
        for (const auto& h : kHints)
            if (h.field == f) first = h.first, last = h.last;
    }
    // All four lines are written each time, padded to full width, so a longer hint of the previous
    // field leaves nothing behind. The method has messages 1529 to 1531, which gives three lines
    // and one blank one.
    for (int i = 0; i < 4; ++i) {
        const int16_t n = Wrap16(first + i);
        const Str255 line = first && n <= last ? GetText(n, -40) : Str255();
        WriteCellText(d.Col(2), Wrap16(d.HintRow() + i), PadRight(line.view(), kColumns - 4), 260,
                      274);
    }
}

void DrawButtons(TDialog& d) {
    // The rectangles are derived from the popup again on each draw, which keeps drawing and hit
    // testing together after a move. The leading 1 is the flag that Inside demands before it
    // accepts a click.
    const int16_t y = Wrap16(16 * d.Row(20) + 2);
    d.parameter =
        TButtonRect{1, Wrap16(d.popup.x1 + 16), y, Wrap16(d.popup.x1 + 160), Wrap16(y + 22)};
    d.library =
        TButtonRect{1, Wrap16(d.popup.x1 + 176), y, Wrap16(d.popup.x1 + 320), Wrap16(y + 22)};
    d.stamp = TButtonRect{1, Wrap16(d.popup.x1 + 336), y, Wrap16(d.popup.x1 + 480), Wrap16(y + 22)};
    DrawTextButton(GetText(1456, -18), d.parameter, 260, 274, false);
    DrawTextButton(GetText(1867, -18), d.library, 260, 274, false);
    DrawTextButton(GetText(687, -18), d.stamp, 260, 274, false);
    d.tableButton.flag = 1;
    PlaceIconButton(d.tableButton, Wrap16(8 * d.Col(36)), Wrap16(16 * d.Row(2) - 4),
                    Str255("Werkzeug"));
}

void DrawAll(TDialog& d) {
    HideMouseCursor();
    // Order matters: the panel fill below covers everything under the title strip, so the text,
    // buttons and section have to be drawn after it.
    DrawOkCancelTitle(d.popup.x1, d.popup.y1, d.popup.x2, d.popup.y2, GetText(507, -39), d.ok,
                      d.cancel);
    FillRectangleRgb(Wrap16(d.popup.x1 + 2), Wrap16(d.popup.y1 + 24), Wrap16(d.popup.x2 - 2),
                     Wrap16(d.popup.y2 - 2), static_cast<uint32_t>(Scheme.UiColorPanel));
    WriteCellText(d.Col(1), d.Row(2), PadRight(GetText(kSlotHeading, -34).view(), 34), 260, 274);
    for (int k = 0; k < kToolSetSlots; ++k) DrawSlotLine(d, k);
    DrawSettings(d);
    DrawButtons(d);
    DrawSection(d);
    DrawHint(d);
}

// After a slot's tool or the method changed.
void SlotChanged(TDialog& d, int k) {
    // The clamp comes before the drawing so that the rows show the settings as it leaves them. All
    // settings are redrawn because the method decides which of them are grey.
    ClampSetWidth(d.s, d.table);
    DrawSlotLine(d, k);
    DrawSection(d);
    DrawSettings(d);
    DrawHint(d);
}

void ReloadTable(TDialog& d) {
    // Needed after each visit to the tool table, so that names, profiles and limits taken from
    // d.table match what is stored.
    ReadToolTable(d.table);
}

// ---- Moves -------------------------------------------------------------------------------------

enum class TMove { Next, Previous, LineDown, LineUp };

// One step without regard to whether the target takes input. The settings run 31, 37, 32, 33, 34,
// 40 on screen, so plain counting works only for part of them. Returning f itself means that there
// is nothing further in that direction, and Move relies on this to stop.
int MoveOnce(int f, TMove m) {
    switch (m) {
    case TMove::Next:
        if ((f >= 1 && f <= 30) || f == kWidth || f == kBase) return f + 1;
        if (f == kMethod) return kAngle;
        if (f == kAngle) return kWidth;
        if (f == kRaised) return kTip;
        return f;
    case TMove::Previous:
        if ((f >= 2 && f <= 31) || f == kBase || f == kRaised) return f - 1;
        if (f == kWidth) return kAngle;
        if (f == kAngle) return kMethod;
        if (f == kTip) return kRaised;
        return f;
    case TMove::LineDown:
        // Goes to the index field of the next slot from any field of the line: from 5, (5 - 1) / 3
        // = 1, giving 3 * 2 + 1 = 7.
        if (f >= 1 && f <= 27) return 3 * ((f - 1) / 3 + 1) + 1;
        if ((f >= 28 && f <= 30) || f == kWidth || f == kBase) return f + 1;
        if (f == kMethod) return kAngle;
        if (f == kRaised) return kTip;
        if (f == kAngle) return kWidth;
        return f;
    case TMove::LineUp:
        if (f >= 1 && f <= 6) return 1;
        // From field 8 in slot 2 this gives 3 * (2 - 1) + 1 = 4, the index of slot 1. Fields 1 to
        // 6 were handled above, since they all lead to field 1.
        if (f >= 7 && f <= 30) return 3 * ((f - 1) / 3 - 1) + 1;
        if (f == kMethod) return 28;
        if (f == kWidth) return kAngle;
        if (f == kBase || f == kRaised) return f - 1;
        if (f == kAngle) return kMethod;
        if (f == kTip) return kRaised;
        return f;
    }
    return f;
}

// Fields that take no input here are passed over in the direction of the move: the name of a
// slot, the role of an empty slot, an empty slot after an empty slot, and greyed settings.
bool PassedOver(const TDialog& d, int f) {
    // With slots 0 and 1 filled, field 7 (the index of slot 2) can be reached, as that is where
    // the next tool goes, but field 10 cannot. Field 1 is never passed over, which makes it the
    // place to reset the focus to.
    if (f <= 30) {
        const int k = (f - 1) / 3;
        if (f % 3 == 0) return true;
        if (f % 3 == 2) return !SlotFilled(d.s, k);
        return k > 0 && !SlotFilled(d.s, k - 1) && !SlotFilled(d.s, k);
    }
    return Greyed(d.s, f);
}

void Move(TDialog& d, TMove m) {
    int f = MoveOnce(d.field, m);
    // When a line move lands on a closed field, the search goes on field by field. With slots 0
    // and 1 filled, LineDown from field 7 hits 10, which is closed, and Next then runs through the
    // empty slots to the method at 31.
    const TMove onward = m == TMove::LineDown ? TMove::Next
                         : m == TMove::LineUp ? TMove::Previous
                                              : m;
    for (int guard = 0; guard < 50 && PassedOver(d, f); ++guard) {
        const int g = MoveOnce(f, onward);
        if (g == f) break;
        f = g;
    }
    // If the search ends on a closed field the focus stays where it was.
    if (!PassedOver(d, f)) d.field = f;
}

// ---- Editing the fields -------------------------------------------------------------------------

// One polling step of this dialog's fields: a left click gives kLeftClick, the right button or a
// repaint cancels; true when a key was read (0 the lead byte of an extended key).
bool PollKey(uint8_t& key, uint8_t& code) {
    PumpAndUpdateButtons();
    // A nonzero screen state ends the editing at once, before any mouse or key input is looked at.
    if (ScreenFrame.ScreenState != 0) {
        code = EndCancel;
        return false;
    }
    if (const uint8_t b = GetMouseButtons(); b != 0) {
        code = b >= 4 ? static_cast<uint8_t>(EndCancel) : kLeftClick;
        return false;
    }
    if (!KeyPressed()) {
        // Waits for input instead of spinning. Returning false with code untouched tells the
        // editor to poll again, so an editor must set code to EndGoOn before its loop.
        WaitForInput(kInputWaitLimitMs);
        return false;
    }
    key = ReadKey();
    return true;
}

// The tool index of slot k, typed as text; Tab opens the tool table, "-" and "." step the index,
// "/" empties the slot.
void EditSlotIndex(TDialog& d, int k, uint8_t& code) {
    TToolSetSlot& slot = d.s.Slots[k];
    Str255 text = slot.Index >= 0 ? Str255(IntToStr32(slot.Index, 0).view()) : Str255();
    // True while text holds input that has not reached the slot yet. Such digits are taken over
    // only by a following key; Escape or a mouse click ends the loop without applying them.
    bool typed = false;
    const int16_t col = d.Col(4), row = d.SlotRow(k);
    // Padding to three cells wipes the digits that Backspace removed.
    auto draw = [&] { WriteCellText(col, row, PadRight(text.view(), 3), 274, 261); };
    // Writes the index into the settings at once and brings text and typed back in step with it,
    // so no half-typed number remains.
    auto changed = [&](int16_t index) {
        slot.Index = index;
        text = index >= 0 ? Str255(IntToStr32(index, 0).view()) : Str255();
        typed = false;
        SlotChanged(d, k);
    };
    HideMouseCursor();
    draw();
    WaitMouseRelease();
    code = EndGoOn;
    while (code == EndGoOn) {
        uint8_t key = 0;
        if (!PollKey(key, code)) continue;
        if (key >= '0' && key <= '9') {
            // The first digit replaces the number shown: with 12 in the slot, typing 5 and 7 gives
            // 57, not 1257.
            if (!typed) text = Str255();
            typed = true;
            if (text.Length() < 3)
                text = text + std::string(1, static_cast<char>(key));
            else
                BeepBySoundMode();
            draw();
            continue;
        }
        if (key == 8) {
            // Backspace works on the number shown even if nothing was typed yet, so 123 becomes 12
            // as new input.
            typed = true;
            if (text.Length() > 0) text.SetLength(text.Length() - 1);
            draw();
            continue;
        }
        if (key == 27) {
            code = EndCancel;
            break;
        }
        // Any other key first takes the typed number when it lies in -1..199; a number beyond
        // is refused and asked again.
        if (typed) {
            // Deleting all digits means -1, an empty slot. With at most three typed digits, stoi
            // stays well inside its range.
            const int value = text.Length() > 0 ? std::stoi(text.str()) : -1;
            if (value >= kToolCount) {
                BeepBySoundMode();
                // An extended key sends a second byte. It has to be read here, or the next pass
                // would take it for a key of its own.
                if (key == 0 && KeyPressed()) ReadKey();
                continue;
            }
            if (value != slot.Index) changed(Wrap16(value));
            typed = false;
        }
        // Read after the typed number has been applied, so typing 5 and then "." ends at 6.
        const int16_t current = slot.Index;
        if (key == 9) {
            // An empty slot holds -1, which is no table position, so the selection starts at 0.
            int16_t index = std::max<int16_t>(current, 0);
            const bool chosen = SelectToolFromTable(index, kToolCount - 1, 0);
            ReloadTable(d);
            // The whole dialog is redrawn whether or not a tool was chosen; changed would only
            // refresh the parts that depend on the slot.
            DrawAll(d);
            if (chosen) changed(index);
        } else if (key == '-') {
            // Stepping down from 0 gives -1 and so empties the slot; stepping up from an empty
            // slot gives tool 0. Both ends hold instead of wrapping round.
            changed(std::max<int16_t>(Wrap16(current - 1), -1));
        } else if (key == '.') {
            changed(std::min<int16_t>(Wrap16(current + 1), kToolCount - 1));
        } else if (key == '/') {
            changed(-1);
            // Emptying also moves the focus to the line above, because the emptied field may no
            // longer be one that takes input.
            code = EndPgUp;
        } else if (key == 13) {
            code = EndAccept;
        } else if (key == 0) {
            ReadNavigationKey(code);
        }
        // SlotChanged may have drawn the line in its normal form, so the text being edited is put
        // back while the field stays active.
        if (code == EndGoOn) draw();
    }
}

// A field that is a choice of letters: Space or F2 (or a click on it) opens its list.
void EditChoice(TDialog& d, int16_t col, int16_t row, const Str255& shown, uint8_t& code) {
    // Only reports that the list is wanted; the callers open it on kOpenList and then set code to
    // EndGoOn, which keeps the focus on the field.
    HideMouseCursor();
    // The widths 12 and 16 match those used by DrawSlotLine and DrawSetting, so the highlight
    // covers the old text exactly.
    WriteCellText(col, row, PadRight(shown.view(), d.field <= 30 ? 12 : 16), 274, 261);
    WaitMouseRelease();
    code = EndGoOn;
    while (code == EndGoOn) {
        uint8_t key = 0;
        if (!PollKey(key, code)) continue;
        if (key == ' ')
            code = kOpenList;
        else if (key == 13)
            code = EndAccept;
        else if (key == 27)
            code = EndCancel;
        else if (key == 0) {
            ReadNavigationKey(code);
            if (code == EndF2) code = kOpenList;
        }
    }
}

// The letters of a choice field and where its value lives.
std::string ChoiceLetters(const TDialog& d, int f) {
    // The order of the letters is the order of the list entries, and OpenChoiceList turns a
    // position back into a letter through this string. The restricted roles agree with the
    // replacement made when RunToolSetDialog starts.
    if (f <= 30) return d.restrict ? "2E" : "23AE";
    if (f == kMethod) return "ZYCDBK";
    if (f == kBase) return "SG";
    return "EV";
}

// Returns a reference into the settings, so assigning to it changes the set directly. Any field
// not tested here ends at RaisedSunk, so call it only for choice fields.
char& ChoiceValue(TDialog& d, int f) {
    if (f <= 30) return d.s.Slots[(f - 1) / 3].Role;
    if (f == kMethod) return d.s.Method;
    if (f == kBase) return d.s.Base;
    return d.s.RaisedSunk;
}

// The message numbers have to agree with SettingText and DrawSlotLine, or a value would read
// differently in the list and in its row.
Str255 ChoiceName(int f, char letter) {
    if (f <= 30) return GetText(RoleMessage(letter), -12);
    if (f == kMethod) return GetText(MethodMessage(letter), -16);
    if (f == kBase) return GetText(letter == 'G' ? 1538 : 1539, -16);
    return GetText(letter == 'E' ? 1549 : 1550, -16);
}

void OpenChoiceList(TDialog& d, int f, int16_t col, int16_t row) {
    // An empty slot has no role to choose.
    if (f <= 30 && !SlotFilled(d.s, (f - 1) / 3)) return;
    const std::string letters = ChoiceLetters(d, f);
    char& value = ChoiceValue(d, f);
    std::unique_ptr<TDropDownList> list;
    NewDropDownList(list);
    list->column = col, list->row = row;
    list->width = f <= 30 ? 12 : 16;
    // List positions count from 1, and the first entry is the fallback when the present value is
    // not among the letters. Method 'C' in "ZYCDBK" is i = 2 and so selected = 3; on return
    // letters[3 - 1] gives 'C' again.
    list->selected = 1;
    for (size_t i = 0; i < letters.size(); ++i) {
        list->entries[i] = ShortString<20>(ChoiceName(f, letters[i]).view().substr(0, 20));
        if (letters[i] == value) list->selected = Wrap16(i + 1);
    }
    RunDropDownList(*list, true);
    if (list->result != EndCancel && list->selected >= 1 &&
        list->selected <= static_cast<int>(letters.size()))
        value = letters[size_t(list->selected - 1)];
    // A new method calls for the same clamp that SlotChanged makes after a new tool.
    if (f == kMethod) ClampSetWidth(d.s, d.table);
}

void EditSetting(TDialog& d, int f, uint8_t& code) {
    const int16_t col = d.Col(27), row = d.SettingRow(f);
    switch (f) {
    case kAngle:
        // The upper limit comes before the lower one: the angle may lie between -360 and 360
        // degrees.
        EditFloatField(d.s.ClearingAngle, col, row, 360.0f, -360.0f, 2, code);
        break;
    case kWidth:
        EditFloatField(d.s.ClearingWidth, col, row, 100.0f, 0.0f, 1, code);
        break;
    case kTip: {
        // A negative offset may go no further than the tip radius of the first tool: with FrS =
        // 0.2 the range is -0.2 to 10. Without a usable first tool the lower limit is 0. The tool
        // can be changed after the offset was entered, so CheckToolSet tests this once more.
        const int16_t index = d.s.Slots[0].Index;
        const float tip = index >= 0 && index < kToolCount ? d.table.Tools[index].FrS : 0.0f;
        EditFloatField(d.s.TipOffset, col, row, 10.0f, -tip, 3, code);
        break;
    }
    default:
        EditChoice(d, col, row, ChoiceName(f, ChoiceValue(d, f)), code);
        if (code == kOpenList) {
            OpenChoiceList(d, f, col, row);
            code = EndGoOn;
        }
        break;
    }
}

// Declared ahead because LeftClick calls it, while its body follows CheckToolSet.
void BrowseBlocks(TDialog& d, int16_t start);

// ---- Library browser, correction sets and clicks -----------------------------------------------

void CorrectionSetMenu(TDialog& d) {
    TIconMenu m;
    InitIconMenuBox(m);
    m.title = ShortString<49>(GetText(818, -39).view());
    m.texts[0] = ShortString<49>(GetText(598, -39).view());
    m.keys[0] = "OEFFNEN";
    m.texts[1] = ShortString<49>(GetText(739, -39).view());
    m.keys[1] = "SPEICHE";
    ShowIconMenu(m);
    if (m.result == 1) {
        LoadCorrectionSet(d.s, d.table);
        // The old focus may be closed under the loaded settings, for example on a slot that is now
        // empty, so it returns to field 1.
        d.field = 1;
    } else if (m.result == 2) {
        SaveCorrectionSet(d.s, d.table);
    }
}

// The field under a click, or 0.
int FieldAt(const TDialog& d, int x, int y) {
    // Pixels become cells before the comparison. With popup.x1 = 8, x = 44 is cell 5, which is
    // Col(4), the start of the index field. The name column belongs to no field.
    const int col = x / 8, row = y / 16;
    for (int k = 0; k < kToolSetSlots; ++k)
        if (row == d.SlotRow(k)) {
            if (col >= d.Col(4) && col < d.Col(7)) return 3 * k + 1;
            if (col >= d.Col(8) && col < d.Col(20)) return 3 * k + 2;
        }
    if (col >= d.Col(27) && col < d.Col(43))
        for (int f : {kMethod, kAngle, kWidth, kBase, kRaised, kTip})
            if (row == d.SettingRow(f)) return f;
    return 0;
}

// The edges belong to the button, and a rectangle with flag 0 takes no clicks.
bool Inside(const TButtonRect& b, int x, int y) {
    return b.flag && x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

// Acts on a left click; returns EndF1 for OK, EndCancel for cancel, else EndGoOn.
uint8_t LeftClick(TDialog& d) {
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    // Both buttons are tested before the title strip, whose test spans the full popup width; a
    // button lying within the strip would otherwise start a drag.
    if (Inside(d.ok, x, y)) return EndF1;
    if (Inside(d.cancel, x, y)) return EndCancel;
    if (y >= d.popup.y1 && y <= d.popup.y1 + 22 && x >= d.popup.x1 && x <= d.popup.x2) {
        DragPopup(d.popup);
        // Every position follows from the popup, so after a drag everything is drawn again and the
        // button rectangles are renewed.
        DrawAll(d);
        return EndGoOn;
    }
    if (Inside(d.tableButton, x, y)) {
        const int k = d.Slot();
        const int16_t current = d.s.Slots[k].Index;
        int16_t index = std::max<int16_t>(current, 0);
        const bool chosen = SelectToolFromTable(index, kToolCount - 1, 0);
        ReloadTable(d);
        // The chosen tool is taken only for the first slot, a slot after a filled one or a slot
        // already filled, the same rule that PassedOver applies to index fields.
        if (chosen && (k == 0 || SlotFilled(d.s, k - 1) || SlotFilled(d.s, k)))
            d.s.Slots[k].Index = index;
        ClampSetWidth(d.s, d.table);
        DrawAll(d);
        return EndGoOn;
    }
    if (Inside(d.parameter, x, y)) {
        DrawTextButton(GetText(1456, -18), d.parameter, 260, 274, true);
        WaitMouseRelease();
        EditCorrectionSettings(0, 0);
        DrawAll(d);
        return EndGoOn;
    }
    if (Inside(d.library, x, y)) {
        WaitMouseRelease();
        // Starts at the block containing the first tool and writes into the slots of this dialog,
        // which is why the focus then goes back to field 1.
        BrowseBlocks(d, d.s.Slots[0].Index);
        d.field = 1;
        DrawAll(d);
        return EndGoOn;
    }
    if (Inside(d.stamp, x, y)) {
        WaitMouseRelease();
        CorrectionSetMenu(d);
        DrawAll(d);
        return EndGoOn;
    }
    const int f = FieldAt(d, x, y);
    // Closed fields ignore clicks just as the keyboard moves skip them.
    if (f == 0 || PassedOver(d, f)) return EndGoOn;
    const int was = d.field;
    d.field = f;
    // d.field has already changed, so this draws the slot line that was left without its
    // highlight.
    if (was <= 30) DrawSlotLine(d, (was - 1) / 3);
    // A click on a choice opens its list at once.
    if (f == kMethod || f == kBase || f == kRaised || (f <= 30 && f % 3 == 2)) {
        // The button has to be up before the list opens, or the same press could act on the list
        // as well.
        WaitMouseRelease();
        const int16_t col = f <= 30 ? d.Col(8) : d.Col(27);
        const int16_t row = f <= 30 ? d.SlotRow((f - 1) / 3) : d.SettingRow(f);
        OpenChoiceList(d, f, col, row);
    }
    return EndGoOn;
}

// What OK does with the result of the check; true when the dialog may close.
bool AcceptCheckedSet(TToolSetProblem problem, bool widthLimited) {
    switch (problem) {
    case TToolSetProblem::NoFirstTool:
        ShowError(GetText(510, -39));
        return false;
    case TToolSetProblem::Order: {
        // A wrong order is the one problem the user may override; a yes closes the dialog without
        // the note about limited widths.
        bool yes = false;
        AskYesNo2Lines(GetText(511, -39), GetText(15, -39), yes);
        return yes;
    }
    case TToolSetProblem::RoleE:
        ShowInfo(GetText(1553, -39));
        return false;
    case TToolSetProblem::RoleA:
        ShowInfo(GetText(1554, -39));
        return false;
    case TToolSetProblem::Tip:
        // CheckToolSet has already moved the offset to its limit. The dialog stays open so that
        // the new value can be seen, and the next OK passes that test if the first tool stays the
        // same.
        ShowInfo(GetText(3126, -39) + "\r\n" + GetText(3127, -39));
        return false;
    case TToolSetProblem::None:
        break;
    }
    if (widthLimited) ShowInfo(GetText(3128, -39));
    return true;
}

} // namespace

// ---- The check --------------------------------------------------------------------------------

TToolSetProblem CheckToolSet(TToolSetSettings& s, const TToolTable& table,
                             TStampToolSlot (&slots)[kToolSetSlots], bool& widthLimited) {
    // The output slots are filled completely before anything is judged, so they hold the set even
    // when a problem is returned. The settings can change as well: TipOffset may be limited.
    widthLimited = false;
    for (int k = 0; k < kToolSetSlots; ++k) {
        TStampToolSlot& out = slots[k];
        // Clears every member, so an empty slot carries zeros apart from the index -1 and the role
        // '3' set next.
        std::memset(static_cast<void*>(&out), 0, sizeof out);
        out.Index = -1;
        out.Role = '3';
        const int16_t index = s.Slots[k].Index;
        if (index < 0 || index >= kToolCount) continue;
        // A copy, so the const table keeps its values whatever ToolWidthAtDepth does with the
        // record.
        TToolRecord t = table.Tools[index];
        // A tool without depth, or with neither radius above zero, leaves its slot empty in the
        // output although the settings keep its index. Written as negated comparisons, the tests
        // also reject NaN.
        if (!(t.FEt > 0.0f) || !(t.FrK > 0.0f || t.FrS > 0.0f)) continue;
        out.Index = index;
        out.Colour = t.Far;
        out.Depth = t.FEt;
        out.Offset = t.Off;
        out.TipRadius = t.FrS;
        out.FlankAngle = t.FWi;
        out.BallRadius = t.FrK;
        out.Role = s.Slots[k].Role;
        if (s.Base == 'G') {
            out.Width = t.FrS;
        } else {
            out.Width = ToolWidthAtDepth(t);
            // Mark is looked at after the width has been worked out, and only for this base; with
            // 'G' the tip radius is the width and no limit is reported.
            if (t.Mark == 1) widthLimited = true;
        }
    }
    // A k past the last slot counts as empty, so the checks below may ask for k + 1. They follow
    // the filled slots from the first one and end at a gap.
    auto filled = [&](int k) { return k < kToolSetSlots && slots[k].Index >= 0; };

    TToolSetProblem result = TToolSetProblem::None;
    if (!filled(0)) {
        result = TToolSetProblem::NoFirstTool;
    } else {
        if (filled(1)) {
            // Walks up to the first drop in width or to the last filled slot and judges the pair
            // found there. Widths 1, 2, 4 end at 2 < 4 and pass; 1, 3, 2 stop at 3 > 2 and give
            // Order.
            int k = 1;
            while (!(slots[k - 1].Width > slots[k].Width || !filled(k + 1) || k == 9)) ++k;
            if (!(slots[k - 1].Width < slots[k].Width)) result = TToolSetProblem::Order;
        }
        if (result == TToolSetProblem::None) {
            int last = 0;
            for (int k = 1; k <= 8 && filled(k); ++k) {
                last = k;
                // After a tool with role 'E' the next one needs at least twice its tip radius: 0.1
                // followed by 0.15 fails because 0.2 > 0.15.
                if (slots[k - 1].Role == 'E' && 2.0f * slots[k - 1].TipRadius > slots[k].TipRadius)
                    result = TToolSetProblem::RoleE;
            }
            // The last tool has no successor to satisfy role 'E', so that role is refused there.
            // Role 'A' in last place is accepted only with method 'K'.
            if (slots[last].Role == 'E')
                result = TToolSetProblem::RoleE;
            else if (result == TToolSetProblem::None && slots[last].Role == 'A' && s.Method != 'K')
                result = TToolSetProblem::RoleA;
        }
        const float tip = slots[0].TipRadius;
        // With a tip radius of 0.2 an offset of -0.5 becomes -0.2. Tip replaces any problem found
        // before it, so an earlier one shows up only at the next check.
        if (s.TipOffset < 0.0f && -s.TipOffset > tip) {
            s.TipOffset = -tip;
            result = TToolSetProblem::Tip;
        }
    }
    return result;
}

// ---- The browser --------------------------------------------------------------------------------

namespace {

// The browser over the dialog as it stands: the slot lines and the section of the block's first
// entry are drawn where the dialog shows them.
void BrowseBlocks(TDialog& d, int16_t start) {
    TToolSetSettings& s = d.s;
    TToolTable& table = d.table;
    // Blocks start at multiples of ten from 50 to 190: 137 gives 130, while -1 from an empty slot
    // gives 0 and is raised to 50.
    int16_t block = std::max<int16_t>(Wrap16(start / 10 * 10), 50);
    block = std::min<int16_t>(block, 190);
    auto refill = [&] {
        // Works on the caller's settings with no copy to go back to, so leaving the browser keeps
        // the slots as the last refill left them.
        FillSlotsFromBlock(s, table, block);
        HideMouseCursor();
        for (int k = 0; k < kToolSetSlots; ++k) DrawSlotLine(d, k);
        DrawToolProfile(d.SectionX1(), d.SectionY1(), d.SectionX2(), d.SectionY2(),
                        table.Tools[block], 0);
    };
    refill();
    for (;;) {
        // The menu is built anew on each pass because two of its texts show the current block
        // number.
        TIconMenu m;
        InitIconMenuBox(m);
        m.title = ShortString<49>(GetText(1868, -39).view());
        m.texts[0] = ShortString<49>(GetText(1690, -39).view());
        m.keys[0] = "Werkzeug";
        m.texts[1] = ShortString<49>((Str255("- ") + IntToStr32(block, 3).view()).view());
        m.keys[1] = "DPfeilAuf";
        m.texts[2] = ShortString<49>((Str255("+ ") + IntToStr32(block, 3).view()).view());
        m.keys[2] = "DPfeilAb";
        m.texts[3] = ShortString<49>(GetText(598, -39).view());
        m.keys[3] = "OEFFNEN";
        m.texts[4] = ShortString<49>(GetText(739, -39).view());
        m.keys[4] = "SPEICHE";
        m.texts[5] = ShortString<49>(GetText(787, -39).view());
        m.keys[5] = "OK";
        ShowIconMenu(m);
        switch (m.result) {
        case 1: {
            // The selected index is not used and the block stays the same; what counts is reading
            // the table again and showing the block from it.
            int16_t index = block;
            SelectToolFromTable(index, kToolCount - 1, 0);
            ReadToolTable(table);
            refill();
            break;
        }
        case 2:
            block = std::max<int16_t>(Wrap16(block - 10), 50);
            refill();
            break;
        case 3:
            block = std::min<int16_t>(Wrap16(block + 10), 190);
            refill();
            break;
        case 4:
            LoadLibraryBlock(block);
            // The table has to be read before refill, which takes both the slots and the drawn
            // profile from it.
            ReadToolTable(table);
            refill();
            break;
        case 5:
            SaveLibraryBlock(block);
            break;
        // The OK entry and every other result leave the browser.
        default:
            return;
        }
    }
}

} // namespace

// Opens no popup of its own. It only sets the rectangle that the dialog would occupy, x 8 to 511
// and y 48 to 463, so that the drawing code finds its cells.
void BrowseLibrary(TToolSetSettings& s, TToolTable& table, int16_t start) {
    TDialog d(s, table);
    d.popup.x1 = 8, d.popup.y1 = Wrap16(16 * kTopRow);
    d.popup.x2 = Wrap16(d.popup.x1 + 8 * kColumns - 1);
    d.popup.y2 = Wrap16(d.popup.y1 + 16 * kRows - 1);
    BrowseBlocks(d, start);
}

// ---- The dialog ---------------------------------------------------------------------------------

bool RunToolSetDialog(TToolSetSettings& settings, TStampToolSlot (&slots)[kToolSetSlots],
                      bool restrict) {
    // Declared before the TDialog that refers to it, so it is destroyed after it.
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    TDialog d(settings, *table);
    d.restrict = restrict;
    // Roles that the restricted list does not offer become '2' before the first draw. This changes
    // the caller's settings even if the dialog is cancelled later.
    if (restrict)
        for (auto& slot : settings.Slots)
            if (slot.Role == '3' || slot.Role == 'A') slot.Role = '2';
    HideMouseCursor();
    DimScreen(80);
    OpenCellPopup(d.popup, 1, kTopRow, kColumns, kRows);
    DrawAll(d);

    bool confirmed = false;
    for (;;) {
        // Remembers the field being edited, since the handling below may move the focus.
        const int f = d.field;
        uint8_t code = EndGoOn;
        if (f <= 30 && f % 3 == 1) {
            EditSlotIndex(d, d.Slot(), code);
        } else if (f <= 30) {
            EditChoice(d, d.Col(8), d.SlotRow(d.Slot()), ChoiceName(f, ChoiceValue(d, f)), code);
            if (code == kOpenList) {
                OpenChoiceList(d, f, d.Col(8), d.SlotRow(d.Slot()));
                code = EndGoOn;
            }
        } else {
            EditSetting(d, f, code);
        }
        // Only PollKey produces kLeftClick. The number fields run in EditFloatField, which does
        // not know that code, so the mouse state is asked as well. The click's own result then
        // replaces the code and is handled below like a key.
        if (code == kLeftClick || GetMouseButtons() == 2) code = LeftClick(d);
        switch (code) {
        case EndAccept:
        case EndDown:
            Move(d, TMove::Next);
            break;
        case EndUp:
            Move(d, TMove::Previous);
            break;
        case EndPgDn:
            Move(d, TMove::LineDown);
            break;
        case EndPgUp:
            Move(d, TMove::LineUp);
            break;
        default:
            break;
        }
        // Tested outside the switch, where break leaves the loop.
        if (code == EndCancel) break;
        if (code == EndF1) {
            // The check runs at each OK and rewrites the output slots. If the set is not accepted,
            // editing resumes at the first field.
            bool limited = false;
            const TToolSetProblem problem = CheckToolSet(settings, *table, slots, limited);
            if (AcceptCheckedSet(problem, limited)) {
                confirmed = true;
                break;
            }
            d.field = 1;
        }
        WaitMouseRelease();
        // Every row shows the focus as it now stands.
        for (int k = 0; k < kToolSetSlots; ++k) DrawSlotLine(d, k);
        DrawSettings(d);
        DrawSection(d);
        DrawHint(d);
    }
    // Undoes the opening steps in reverse order: the popup goes first, then the dimming of the
    // screen behind it.
    ClosePopup(d.popup);
    UndimScreen();
    WaitMouseRelease();
    return confirmed;
}

// The choice is filled in even after a cancel, then from the edited but unstored settings, so
// callers should use it only when the result is true.
bool EditToolSet(TStampToolSlot (&slots)[kToolSetSlots], bool restrict, TToolSetChoice& choice) {
    TToolSetSettings s;
    ReadParamGroup(kToolSetGroup, s);
    const bool ok = RunToolSetDialog(s, slots, restrict);
    if (ok) WriteParamGroup(kToolSetGroup, s);
    // The settings keep degrees and the caller gets radians: 45 becomes about 0.785.
    choice.AngleRadians = static_cast<float>(s.ClearingAngle * kPi / 180.0);
    choice.SetWidth = s.SetWidth;
    choice.ClearingWidth = s.ClearingWidth;
    choice.TipOffset = s.TipOffset;
    choice.Method = s.Method;
    choice.Base = s.Base;
    choice.RaisedSunk = s.RaisedSunk;
    return ok;
}

} // namespace vumo
