// The pages of the tool setup window: how tool lengths are measured (with the sensor position and
// the length reference taught on the machine), the table of tool lengths and the tool changer.
#include "machine/SetupPages.h"

#include "machine/MachineDriver.h"
#include "machine/ManualControl.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace vumo {

namespace {

// Decides for both the sensor position and the length reference whether the manual control is
// called at all.
bool TeachesOnMachine(uint8_t type) {
    return type == MachineMimaki || type == MachineLangMcg || type == MachineKuhlmann ||
           type == MachinePcNc || type == MachineIsel;
}

// A missing entry and a length of 0 both give 0, which is why the reference teaching asks before
// it goes on.
float ReferenceToolLength(const TMachineSettings& s) {
    const TMachineToolEntry* t = MachineTool(s, s.ReferenceTool);
    return t ? float{t->Length} : 0.0f;
}

} // namespace

// Runs the page's dialog, takes its values into the settings, then teaches the sensor position and
// after it the length reference. The order matters: each teaching starts from the values just
// taken, and the reference uses the sensor X and Y set right before it. Types for which the page
// has no rows return at once.
void EditToolMeasurePage(TSetupContext& c) {
    TMachineSettings& s = c.s;
    if (kToolMeasurePage.mask(c.type) == 0) return;
    TDialogItem items[20];
    const int16_t n = BuildSetupItems(kToolMeasurePage, c.type, s, items);
    // Negative when this machine type does not show the method row; there is then no item to hang
    // the list on.
    const int16_t method = SetupItemOfRow(kToolMeasurePage, c.type, kLengthMethodRow);
    if (method >= 0) {
        TDialogItem& item = items[method];
        item.list = std::make_unique<TDropDownList>();
        item.list->entries[0] = "Me\xDFpunkt";
        item.list->entries[1] = " manuell";
        item.list->entries[2] = " Tabelle";
        // The selection counts from 1 while the entries count from 0, so method 1 is entries[0].
        // The clamp turns a stored 0 into 1, and the item value is set to match the list.
        item.list->selected = static_cast<int16_t>(std::clamp<int>(s.ToolLengthMethod, 1, 3));
        item.value = item.list->selected;
    }
    const TSetupDialogResult r = RunSetupDialog(GetText(kToolMeasurePage.title, -39), items, n);
    TakeSetupItems(kToolMeasurePage, c.type, s, items);

    // The sensor position: shown rows join the mask, a middle-button exit runs the teaching.
    uint8_t mask = 0;
    bool teachReference = false, referenceShown = false;
    for (int16_t k = 0; k < n; ++k) {
        const int16_t row = SetupRowOfItem(kToolMeasurePage, c.type, k);
        if (row >= kSensorXRow && row <= kSensorStartZRow) {
            // The distance from the X row gives the bit: the X row sets 1, the next row 2, the one
            // after it 4. With the first two rows shown the mask is 3.
            mask = static_cast<uint8_t>(mask | (1 << (row - kSensorXRow)));
            if (r.itemState[k] == 9) mask |= ManualRun;
        }
        if (row == kLengthReferenceRow) {
            referenceShown = true;
            teachReference = r.itemState[k] == 9;
        }
    }
    if (TeachesOnMachine(c.type)) {
        const uint8_t probe =
            IsYes(s.WorkpieceProbe) && MachineSupports(s, MachineProbing) ? ProbeJoystick : 0;
        // z starts at 0 instead of the stored height, so a value above 0 afterwards means that a
        // height was delivered; otherwise SensorStartZ stays. The fourth axis is a local copy and
        // is not written back.
        float x = s.SensorX, y = s.SensorY, z = 0, a = s.ManualFourthAxis;
        RunManualControl(GetText(942, -39), Str255(),
                         static_cast<uint8_t>(mask | ManualReferenceTool), probe, x, y, z, a, s,
                         c.job, true);
        s.SensorX = x, s.SensorY = y;
        if (z > 0) s.SensorStartZ = z;
    }
    bool taught = false;
    if (referenceShown && teachReference) {
        // Measuring by the machine itself needs both method 1 and a machine that supports it; in
        // other cases the reference is taught without a probe.
        const uint8_t probe = s.ToolLengthMethod == 1 && MachineSupports(s, MachineMeasuresTools)
                                  ? ProbeMeasure
                                  : ProbeNone;
        bool go = true;
        // Without a tool length the reference would be the bare height z, so the operator has to
        // agree first.
        if (!(ReferenceToolLength(s) > 0))
            go = AskYesNo(GetText(1238, -39) + "\r\n" + GetText(1239, -39) + "\r\n" +
                          GetText(15, -39));
        if (go && TeachesOnMachine(c.type)) {
            float x = s.SensorX, y = s.SensorY, z = 0, a = s.ManualFourthAxis;
            // Only Z is in the mask, and x and y are not stored afterwards, so the sensor position
            // is kept.
            RunManualControl(GetText(932, -39), Str255(), ManualZ | ManualRun | ManualReferenceTool,
                             probe, x, y, z, a, s, c.job, true);
            if (z > 0) {
                // For example z 80 and a tool of 42.5 give 122.5. If 122.5 was stored already,
                // taught stays false and this teaching alone causes no write.
                const float reference = z + ReferenceToolLength(s);
                taught = reference != s.LengthReference;
                s.LengthReference = reference;
            }
        }
    }
    // A dialog left for teaching may not count as confirmed, so a changed reference or a sensor
    // teaching run also leads to a write.
    if (DialogConfirmed(r) || taught || (mask & ManualRun)) WriteMachineSettings(s);
}

// ---- Tool lengths and tool changer ------------------------------------------------------------

namespace {

// What both tool pages share. popup and the button rectangles are in pixels, while labelColumn and
// firstRow are text cells of 8 by 16 pixels. box is the area whose click starts editing; firstRow
// serves the lengths page only.
struct TToolPage {
    TPopupWindow popup;
    TButtonRect box, up, pageUp, pageDown, down;
    int16_t labelColumn = 0, firstRow = 0;
};

// Centres the 360 pixel wide popup and snaps it to the text cells. On 1024 by 768 with height 184
// and offset 88, left is 332 cut to 328 and top is 288 - 20 = 268. The 20 pixels make the boxes
// begin 4 pixels above a text row: 268 + 32 = 300, and the next row starts at 304. On a small
// screen the corner stops at 0.
void PlaceToolPage(TToolPage& p, int height, int topOffset) {
    const int left = std::max(0, ((Win.ScreenMaxX + 1) / 2 - 180) / 8 * 8);
    const int top = std::max(0, 16 * (((Win.ScreenMaxY + 1) / 2 - topOffset) / 16) - 20);
    p.popup = TPopupWindow{};
    p.popup.x1 = Wrap16(left), p.popup.x2 = Wrap16(left + 360);
    p.popup.y1 = Wrap16(top), p.popup.y2 = Wrap16(top + height);
    p.popup.lineCount = Wrap16((height + 15) / 16 + 1);
    p.labelColumn = Wrap16(left / 8 + 3);
}

// Saves on every way of closing, as the fields write straight into the settings. Waiting for the
// release keeps the closing click from reaching the window below.
void CloseToolPage(TToolPage& p, const TMachineSettings& s) {
    WriteMachineSettings(s);
    ClosePopup(p.popup);
    WaitMouseRelease();
}

// The page is closed by a right click, F1 or a left click that hits none of its buttons.
enum class TPageClick { None, Close, Left };
// Looks once and does not wait, so the pages call it in a loop until it gives something other than
// None. Closing is tested first and wins over a left click.
TPageClick PollToolPage() {
    TrackMouse();
    const uint8_t b = GetMouseButtons();
    if (b == 4 || TrackedExtendedKey(59)) return TPageClick::Close;
    if (b == 2) return TPageClick::Left;
    return TPageClick::None;
}

// The tool lengths: eight rows from tool n on.
struct TLengthsPage : TToolPage {
    // First tool shown, 1 to 92, so that the eighth row ends at tool 99.
    int n = 1;
};

// Redraws all eight rows. Each label holds the row number and the tool number: with n at 9, row 3
// is tool 11. A missing entry is shown as length 0.
void ShowToolLengthRows(const TLengthsPage& p, const TMachineSettings& s) {
    for (int row = 1; row <= 8; ++row) {
        const int tool = p.n + row - 1;
        const TMachineToolEntry* t = MachineTool(s, tool);
        const Str255 line = GetText(943, -10) + " " + std::to_string(row) + "  " +
                            FormatFloat(2, 0, static_cast<float>(tool)) + ":";
        WriteCellText(p.labelColumn, Wrap16(p.firstRow + row - 1), PadRight(line.view(), 20), 260,
                      274);
        DrawFieldNormal(Wrap16(p.labelColumn + 21), Wrap16(p.firstRow + row - 1),
                        FormatFloat(8, 3, t ? float{t->Length} : 0.0f));
    }
}

void EditToolLengthRows(TLengthsPage& p, TMachineSettings& s) {
    // Turns the mouse pixel into a row: with firstRow 19, a MouseY of 340 is cell 21 and so row 3.
    // The clamp catches clicks in the margin of the box.
    int row = std::clamp((Cursor.MouseY / 16) - p.firstRow + 1, 1, 8);
    for (;;) {
        TMachineToolEntry* t = MachineTool(s, p.n + row - 1);
        if (!t) return;
        // Edited as a copy, so that leaving with cancel drops the input; any other exit stores it
        // before the row changes.
        float length = t->Length;
        uint8_t code = 0;
        EditFloatField(length, Wrap16(p.labelColumn + 21), Wrap16(p.firstRow + row - 1), 9999.999f,
                       0, 3, code);
        if (code != EndCancel) t->Length = length;
        if (code == EndAccept || code == EndDown || code == EndPgDn) {
            // At the last row the list moves on by one tool and the cursor stays in row 8, until
            // tool 99 is reached. Upwards it works the same way from row 1 down to tool 1.
            if (row < 8)
                ++row;
            else if (p.n < 92)
                ++p.n, ShowToolLengthRows(p, s);
        } else if (code == EndUp || code == EndPgUp) {
            if (row > 1)
                --row;
            else if (p.n > 1)
                --p.n, ShowToolLengthRows(p, s);
        } else if (code == EndCancel || code == EndF1) {
            break;
        } else if (GetMouseButtons() == 2) {
            // A click outside the box ends editing. If the button is still down, the page loop can
            // act on the same click, for instance on a scroll button.
            if (!MouseInButton(p.box)) break;
            row = std::clamp((Cursor.MouseY / 16) - p.firstRow + 1, 1, 8);
        }
    }
    ShowToolLengthRows(p, s);
}

// The tool changer: the head box and the place box of tool n.
struct TChangerPage : TToolPage {
    TButtonRect head;
    int16_t headRow = 0, placeRow = 0;
    int n = 1;
};

// Padded to 24 cells so that the value fields, which start 25 cells after the label, line up.
Str255 Label(int16_t text) {
    return PadRight(GetText(text, -24).view(), 24);
}

// The order of these three rows must match the row numbers in EditToolChangerHead.
void ShowToolChangerHead(const TChangerPage& p, const TMachineSettings& s) {
    WriteCellText(p.labelColumn, p.headRow, Label(945), 260, 274);
    DrawFieldNormal(Wrap16(p.labelColumn + 25), p.headRow, YesNoText(s.ToolChanger));
    WriteCellText(p.labelColumn, Wrap16(p.headRow + 1), Label(1066), 260, 274);
    DrawFieldNormal(Wrap16(p.labelColumn + 25), Wrap16(p.headRow + 1),
                    FormatFloat(8, 3, s.MagazineTravelHeight));
    WriteCellText(p.labelColumn, Wrap16(p.headRow + 2), Label(980), 260, 274);
    DrawFieldNormal(Wrap16(p.labelColumn + 25), Wrap16(p.headRow + 2),
                    FormatFloat(8, 0, static_cast<float>(s.SisterToolStep)));
}

// Maps rows 2 to 6 of the place box to their fields. Row 1 is the tool number and would fall into
// the default, so callers must handle it first. SetPlaceValue has to keep the same mapping.
float PlaceValue(const TMachineToolEntry& t, int row) {
    switch (row) {
    case 2:
        return t.PlaceX;
    case 3:
        return t.PlaceY;
    case 4:
        return t.PlaceZ;
    case 5:
        return t.ApproachX;
    default:
        return t.ApproachY;
    }
}
void SetPlaceValue(TMachineToolEntry& t, int row, float v) {
    switch (row) {
    case 2:
        t.PlaceX = v;
        break;
    case 3:
        t.PlaceY = v;
        break;
    case 4:
        t.PlaceZ = v;
        break;
    case 5:
        t.ApproachX = v;
        break;
    default:
        t.ApproachY = v;
        break;
    }
}

// The entry is used without a null test, so n must name an existing tool; scrolling and the number
// field both keep it within 1..99.
void ShowToolPlace(const TChangerPage& p, TMachineSettings& s) {
    static const int16_t kLabels[6] = {1067, 1068, 1069, 1070, 1071, 1072};
    TMachineToolEntry& t = *MachineTool(s, p.n);
    for (int row = 1; row <= 6; ++row) {
        WriteCellText(p.labelColumn, Wrap16(p.placeRow + row - 1), Label(kLabels[row - 1]), 260,
                      274);
        const float v = row == 1 ? static_cast<float>(p.n) : PlaceValue(t, row);
        DrawFieldNormal(Wrap16(p.labelColumn + 25), Wrap16(p.placeRow + row - 1),
                        FormatFloat(8, row == 1 ? 0 : 3, v));
    }
}

void EditToolChangerHead(TChangerPage& p, TMachineSettings& s) {
    int row = std::clamp(Cursor.MouseY / 16 - p.headRow + 1, 1, 3);
    for (;;) {
        uint8_t code = 0;
        const int16_t column = Wrap16(p.labelColumn + 25), cell = Wrap16(p.headRow + row - 1);
        if (row == 1) {
            TChoiceOption options[6];
            YesNoOptions(options);
            char answer = s.ToolChanger;
            EditYesNoField(answer, options, column, cell, code);
            // Stored as 'J' or 'N' only, whatever form the answer has.
            if (code != EndCancel) s.ToolChanger = IsYes(answer) ? 'J' : 'N';
        } else if (row == 2) {
            float v = s.MagazineTravelHeight;
            EditFloatField(v, column, cell, 9999.999f, 0, 3, code);
            if (code != EndCancel) s.MagazineTravelHeight = v;
        } else {
            int16_t v = s.SisterToolStep;
            EditShortField(v, 1000, 0, 8, column, cell, code);
            if (code != EndCancel) s.SisterToolStep = v;
        }
        // Moving stops at the first and last row; it neither wraps round nor goes on into the
        // place box.
        if (code == EndAccept || code == EndDown || code == EndPgDn)
            row = std::min(3, row + 1);
        else if (code == EndUp || code == EndPgUp)
            row = std::max(1, row - 1);
        else if (code == EndCancel || code == EndF1)
            break;
        else if (GetMouseButtons() == 2) {
            if (!MouseInButton(p.head)) break;
            row = std::clamp(Cursor.MouseY / 16 - p.headRow + 1, 1, 3);
        }
    }
    ShowToolChangerHead(p, s);
}

// Teaches a whole position, not just the row the cursor is in: from rows 2 to 4 the place in X, Y
// and Z, from rows 5 and 6 the approach in X and Y. The approach has no height of its own, so its
// z is dropped.
void TeachToolPlace(TChangerPage& p, TSetupContext& c, int row) {
    TMachineToolEntry& t = *MachineTool(c.s, p.n);
    const uint8_t probe = IsYes(c.s.WorkpieceProbe) ? ProbeJoystick : ProbeNone;
    float a = 0;
    if (row <= 4) {
        float x = t.PlaceX, y = t.PlaceY, z = t.PlaceZ;
        RunManualControl(GetText(1608, -39), Str255(), ManualX | ManualY | ManualZ | ManualRun,
                         probe, x, y, z, a, c.s, c.job, true);
        t.PlaceX = x, t.PlaceY = y, t.PlaceZ = z;
    } else {
        float x = t.ApproachX, y = t.ApproachY, z = 0;
        RunManualControl(GetText(1609, -39), Str255(), ManualX | ManualY | ManualRun, probe, x, y,
                         z, a, c.s, c.job, true);
        t.ApproachX = x, t.ApproachY = y;
    }
}

// Edits the rows of one tool. Row 1 chooses the tool, and the other rows then read and write that
// tool's entry, fetched anew on each pass because n may have changed.
void EditToolPlace(TChangerPage& p, TSetupContext& c) {
    TMachineSettings& s = c.s;
    int row = std::clamp(Cursor.MouseY / 16 - p.placeRow + 1, 1, 6);
    for (;;) {
        uint8_t code = 0;
        const int16_t column = Wrap16(p.labelColumn + 25), cell = Wrap16(p.placeRow + row - 1);
        if (row == 1) {
            int32_t n = p.n;
            EditIntField(n, 99, 1, column, cell, code);
            // Only a changed number needs the redraw, which brings up the values of the other
            // tool.
            if (code != EndCancel && n != p.n) {
                p.n = std::clamp<int32_t>(n, 1, 99);
                ShowToolPlace(p, s);
            }
        } else {
            TMachineToolEntry& t = *MachineTool(s, p.n);
            float v = PlaceValue(t, row);
            EditFloatField(v, column, cell, 9999.999f, 0, 3, code);
            // Stored before F2 is looked at, so the teaching starts from the value just typed.
            if (code != EndCancel) SetPlaceValue(t, row, v);
            if (code == EndF2) {
                TeachToolPlace(p, c, row);
                ShowToolPlace(p, s);
                // Skips the row and mouse handling, so the same field opens again and shows the
                // taught value.
                continue;
            }
        }
        if (code == EndAccept || code == EndDown || code == EndPgDn)
            row = std::min(6, row + 1);
        else if (code == EndUp || code == EndPgUp)
            row = std::max(1, row - 1);
        else if (code == EndCancel || code == EndF1)
            break;
        else if (GetMouseButtons() == 2) {
            if (!MouseInButton(p.box)) break;
            row = std::clamp(Cursor.MouseY / 16 - p.placeRow + 1, 1, 6);
        }
    }
    ShowToolPlace(p, s);
}

} // namespace

// The button numbers are the hit numbers of EditToolLengthsPage, where 1 is the box: 2 and 5 move
// by one tool, 3 and 4 by eight. The result stays within 1..92 for n in that range: page up takes
// 10 to 2 and 9 to 1, page down takes 83 to 91 and 84 to 92.
int ScrollToolLengths(int n, int button) {
    switch (button) {
    case 2:
        return std::max(1, n - 1);
    case 3:
        return n < 10 ? 1 : n - 8;
    case 4:
        return n > 83 ? 92 : n + 8;
    case 5:
        return std::min(92, n + 1);
    default:
        return n;
    }
}

// Counts from 3 because the changer page has two boxes before its scroll buttons. A page is five
// tools, within 1..99: page up takes 7 to 2 and 6 to 1, page down takes 93 to 98 and 94 to 99.
int ScrollToolPlaces(int n, int button) {
    switch (button) {
    case 3:
        return std::max(1, n - 1);
    case 4:
        return n < 7 ? 1 : n - 5;
    case 5:
        return n > 93 ? 99 : n + 5;
    case 6:
        return std::min(99, n + 1);
    default:
        return n;
    }
}

void EditToolLengthsPage(TSetupContext& c) {
    TLengthsPage p;
    PlaceToolPage(p, 184, 88);
    const int16_t x1 = Wrap16(p.popup.x1 + 12), x2 = Wrap16(p.popup.x2 - 12);
    const int16_t y1 = Wrap16(p.popup.y1 + 32), y2 = Wrap16(p.popup.y2 - 12);
    // Rounds up to the first text row that starts inside the box.
    p.firstRow = Wrap16((y1 + 15) / 16);
    OpenPopup(p.popup);
    HideMouseCursor();
    DrawPopupFrame(p.popup, GetText(1073, -39));
    FillRectangleRgb(x1, y1, x2, y2, ColourCodeToRgb(260));
    DrawScrollButtons(x2, y1, y2, 17, p.up, p.pageUp, p.pageDown, p.down);
    // Ends 18 pixels before the right edge, which leaves room for the scroll buttons, so their
    // clicks do not count as clicks in the box.
    p.box = TButtonRect{1, x1, y1, Wrap16(x2 - 18), y2};
    ShowToolLengthRows(p, c.s);
    // The click that opened the page must be over, or the loop would take it as a first click
    // here.
    WaitMouseRelease();
    for (;;) {
        const TPageClick click = PollToolPage();
        if (click == TPageClick::None) continue;
        if (click == TPageClick::Close) break;
        // The order fixes the hit numbers that ScrollToolLengths expects; a change here must be
        // made there too.
        const TButtonRect* buttons[5] = {&p.box, &p.up, &p.pageUp, &p.pageDown, &p.down};
        int hit = 0;
        for (int k = 0; k < 5 && hit == 0; ++k)
            if (MouseInButton(*buttons[k])) hit = k + 1;
        if (hit == 0) break;
        if (hit == 1) {
            // Without this wait the field editor could still see the button down and treat it as a
            // new click.
            WaitMouseRelease();
            EditToolLengthRows(p, c.s);
        } else {
            p.n = ScrollToolLengths(p.n, hit);
            ShowToolLengthRows(p, c.s);
            // One click scrolls one step, however long the button is held.
            WaitMouseRelease();
        }
    }
    CloseToolPage(p, c.s);
}

// Works like the tool lengths page, but with two boxes that are edited separately. The scroll
// buttons belong to the lower box and change the tool shown there.
void EditToolChangerPage(TSetupContext& c) {
    TChangerPage p;
    PlaceToolPage(p, 216, 104);
    const int16_t x1 = Wrap16(p.popup.x1 + 12), x2 = Wrap16(p.popup.x2 - 12);
    p.head = TButtonRect{1, x1, Wrap16(p.popup.y1 + 32), x2, Wrap16(p.popup.y1 + 88)};
    p.box = TButtonRect{1, x1, Wrap16(p.popup.y1 + 96), Wrap16(x2 - 18), Wrap16(p.popup.y2 - 12)};
    p.headRow = Wrap16((p.head.y1 + 15) / 16);
    p.placeRow = Wrap16((p.box.y1 + 15) / 16);
    OpenPopup(p.popup);
    HideMouseCursor();
    DrawPopupFrame(p.popup, GetText(946, -39));
    FillRectangleRgb(p.head.x1, p.head.y1, p.head.x2, p.head.y2, ColourCodeToRgb(260));
    // The background is filled to the full width, under the scroll buttons too, although the
    // clickable box is narrower.
    FillRectangleRgb(x1, p.box.y1, x2, p.box.y2, ColourCodeToRgb(260));
    DrawScrollButtons(x2, p.box.y1, p.box.y2, 17, p.up, p.pageUp, p.pageDown, p.down);
    ShowToolChangerHead(p, c.s);
    ShowToolPlace(p, c.s);
    WaitMouseRelease();
    for (;;) {
        const TPageClick click = PollToolPage();
        if (click == TPageClick::None) continue;
        if (click == TPageClick::Close) break;
        // Head and box come first, so the scroll buttons get hits 3 to 6, as ScrollToolPlaces
        // expects.
        const TButtonRect* buttons[6] = {&p.head, &p.box, &p.up, &p.pageUp, &p.pageDown, &p.down};
        int hit = 0;
        for (int k = 0; k < 6 && hit == 0; ++k)
            if (MouseInButton(*buttons[k])) hit = k + 1;
        if (hit == 0) break;
        // Waits before any of the three actions, so a click starts just one of them.
        WaitMouseRelease();
        if (hit == 1)
            EditToolChangerHead(p, c.s);
        else if (hit == 2)
            EditToolPlace(p, c);
        else {
            p.n = ScrollToolPlaces(p.n, hit);
            ShowToolPlace(p, c.s);
        }
    }
    CloseToolPage(p, c.s);
}

} // namespace vumo
