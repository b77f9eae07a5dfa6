/*
 * Lets the user pick a clamping device, edit its position, yes/no fields and name, and have the
 * position taught or probed. The dialog works directly on the caller's settings: a field editor
 * returns an end code, and the loop turns that code or a mouse click into the next field, another
 * device, the probing menu or the end. F2 opens the probing menu, which leads to the manual
 * control, an edge cycle or the Z probe, and their results go into the current device. A cancel
 * puts back the copy of the settings taken on entry.
 */
#include "machine/ClampingDevices.h"

#include "machine/MKantenT.h"
#include "machine/MachineDriver.h"
#include "machine/MachineJob.h"
#include "machine/MachineRun.h"
#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "state/ErrorCodes.h"

#include <cstdio>
#include <memory>

namespace vumo {

// The steps of five count as stopped even when they reach the end exactly, the single steps do
// not: 6 with -5 gives 1 and beeps, 2 with -1 gives 1 silently. An unknown button number returns
// the device unchanged without a beep.
uint8_t StepClampingDevice(uint8_t device, int button, bool& beep) {
    beep = false;
    int d = device;
    switch (button) {
    case 3:
        if (d <= 1)
            beep = true, d = 1;
        else
            --d;
        break;
    case 4:
        if (d <= 6)
            beep = true, d = 1;
        else
            d -= 5;
        break;
    case 5:
        if (d >= 15)
            beep = true, d = kClampingDeviceCount;
        else
            d += 5;
        break;
    case 6:
        if (d >= kClampingDeviceCount)
            beep = true, d = kClampingDeviceCount;
        else
            ++d;
        break;
    default:
        break;
    }
    return static_cast<uint8_t>(d);
}

// One unset direction is enough for true. The inner circle has a single start point, so it does
// not ask EdgeCycleDirections. Both coordinates must be exactly 0: a start at X 0 and Y 12 counts
// as set.
bool EdgeCycleStartUnset(const TMachineSettings& s, EdgeCycleKind kind) {
    const int n = kind == EdgeCycleKind::InnerCircle ? 1 : EdgeCycleDirections(kind);
    for (int d = 1; d <= n; ++d) {
        const TStartPoint p = EdgeStartPoint(s, kind, d);
        if (p.X == 0 && p.Y == 0) return true;
    }
    return false;
}

void SetEdgeCycleStarts(TMachineSettings& s, EdgeCycleKind kind, float x, float y) {
    const int n = kind == EdgeCycleKind::InnerCircle ? 1 : EdgeCycleDirections(kind);
    for (int d = 1; d <= n; ++d) {
        TStartPoint p = EdgeStartPoint(s, kind, d);
        p.X = x, p.Y = y;
        SetEdgeStartPoint(s, kind, d, p);
    }
}

// The result is set only when the tool length check leaves a machine error; the dialog then ends
// as cancelled. An error of the manual control merely leaves the device as it was, and the dialog
// goes on.
void TeachClampingDevicePosition(TMachineSettings& s, TMachineJob& job, uint8_t& result) {
    if (s.MachineType == MachineKuhlmann) s.KuhlmannStopAtEnd = 'N';
    CheckToolLengthCommand(job, s, false);
    s.KuhlmannStopAtEnd = 'J';
    if (MachineError != 0) {
        result = EndCancel;
        return;
    }
    TClampingDevice& device = CurrentClampingDevice(s);
    s.LastX = device.X, s.LastY = device.Y;
    float x = device.X, y = device.Y, z = 0, a = 0;
    // Cleared first so that a code found after the manual control comes from that call. The
    // position goes through local copies, which reach the device record only when the code is
    // still 0.
    PendingErrorCode = Code(ErrorCode::None);
    CallManualControl(GetText(1597, -30), Str255(), 23, IsYes(s.WorkpieceProbe) ? 1 : 0, x, y, z, a,
                      s, job, false);
    if (PendingErrorCode != 0) {
        PendingErrorCode = Code(ErrorCode::None);
        return;
    }
    device.X = x, device.Y = y;
    // A height of 0 or less keeps the stored Z. Machine types below Gravograph (type 8) store the
    // height plus the length of the reference tool, so 12.5 with a tool of length 40 gives 52.5,
    // and a missing tool counts as length 0. Gravograph and Roland 3D store the height alone, and
    // other types leave Z untouched.
    if (z > 0) {
        const TMachineToolEntry* tool = MachineTool(s, s.ReferenceTool);
        if (s.MachineType < MachineGravograph)
            device.Z = z + (tool ? tool->Length : 0.0f);
        else if (s.MachineType == MachineGravograph || s.MachineType == MachineRoland3D)
            device.Z = z;
    }
}

void ChooseProbingCycle(TMachineSettings& s, TMachineJob& job, uint8_t& result) {
    if (s.MachineType != MachineLangMcg) return TeachClampingDevicePosition(s, job, result);
    for (;;) {
        // Built anew in each round, since the text and state of the seventh entry depend on
        // AutomaticProbe, which that entry switches. Only that choice comes back here; the others
        // return.
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = 8, menu.y = 100;
        menu.title = ShortString<49>(GetText(3031, -40).view());
        if (FileExistsChecked("_Taster1_B.BMP")) {
            menu.picture = Str255("_Taster1_B.BMP");
            menu.pictureWidth = 221, menu.pictureHeight = 60;
        }
        ShortString<39> lines[11];
        for (int i = 0; i < 5; ++i)
            lines[i] = ShortString<39>(GetText(static_cast<int16_t>(3026 + i), -39).view());
        menu.extraLines = &lines;
        // The position in this table is the menu result less 1, and the switch below relies on it;
        // the text numbers follow no such order.
        static const struct {
            int16_t text;
            const char* key;
        } kEntries[] = {{3032, "_SpannmPosit"}, {3033, "_REckKantenM"}, {3078, "_RechtSpezMess"},
                        {3034, "_KrsKantenM"},  {3077, "_KrsInnKante"}, {3035, "_ZLevelTast"},
                        {3044, "_TasterAutom"}};
        const bool automatic = s.AutomaticProbe == 'J';
        for (int i = 0; i < 7; ++i) {
            int16_t text = kEntries[i].text;
            if (i == 6 && !automatic) text = 3045;
            menu.texts[i] = ShortString<49>(GetText(text, -40).view());
            menu.keys[i] = ShortString<20>(kEntries[i].key);
        }
        menu.states[5] = 1;
        menu.states[6] = automatic ? 49 : 33;
        menu.result = 1;
        ShowIconMenu(menu);
        TClampingDevice& device = CurrentClampingDevice(s);
        switch (menu.result) {
        case 1:
            TeachClampingDevicePosition(s, job, result);
            return;
        case 2:
        case 3:
        case 4:
        case 5: {
            static const EdgeCycleKind kKinds[] = {EdgeCycleKind::Rectangle, EdgeCycleKind::Special,
                                                   EdgeCycleKind::Circle,
                                                   EdgeCycleKind::InnerCircle};
            const EdgeCycleKind kind = kKinds[menu.result - 2];
            // When a start point is still unset, yes copies the device's X and Y to the start
            // points of the cycle. After a no the cycle runs with the stored ones.
            if (EdgeCycleStartUnset(s, kind)) {
                bool yes = false;
                AskYesNo2Lines(GetText(3074, -40) + "\r" + GetText(3075, -40), GetText(3076, -40),
                               yes);
                if (yes) SetEdgeCycleStarts(s, kind, device.X, device.Y);
            }
            // Both start at the not-found value, and an axis is taken over only when the cycle
            // raised it above that. A cycle that finds just X therefore leaves the device's Y
            // alone.
            float cx = EdgeCycleNotFound, cy = EdgeCycleNotFound;
            RunEdgeCycle(kind, s, cx, cy);
            if (cx > EdgeCycleNotFound) device.X = cx;
            if (cy > EdgeCycleNotFound) device.Y = cy;
            return;
        }
        case 6: {
            const float z = RunZLevelProbe(s, device.X, device.Y);
            if (z > 0) device.Z = z;
            return;
        }
        case 7:
            s.AutomaticProbe = automatic ? 'N' : 'J';
            continue;
        default:
            return;
        }
    }
}

namespace {

constexpr int kFirstField = 7, kLastField = 13;

// S and Job are references, so an edit reaches the caller at once. Targets is indexed by a number
// shared by drawing, hit test and field editor: 1 accepts, 2 asks to cancel, 3 to 6 step the
// device and 7 to 13 are the fields. Index 0 stays unused because 0 means no hit.
struct TDeviceDialog {
    TMachineSettings& S;
    TMachineJob& Job;
    TPopupWindow Popup;
    TButtonRect Targets[kLastField + 1];
    // Text cells of 8 by 16 pixels, while the popup and the targets count in pixels.
    int16_t Column = 0, FirstRow = 0;
};

Str255 Fixed3Column(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%9.3f", v);
    return Str255(buf);
}

void DrawRows(TDeviceDialog& d) {
    const TClampingDevice& device = CurrentClampingDevice(d.S);
    char number[8];
    const int n = d.S.ClampingDevice >= 1 && d.S.ClampingDevice <= kClampingDeviceCount
                      ? d.S.ClampingDevice
                      : 1;
    std::snprintf(number, sizeof number, "%2d", n);
    const Str255 values[] = {Str255(number),
                             Fixed3Column(device.X),
                             Fixed3Column(device.Y),
                             Fixed3Column(device.Z),
                             YesNoText(device.CentreX),
                             YesNoText(device.CentreY),
                             Str255(device.Name.view())};
    static const int16_t kLabels[] = {992, 947, 948, 949, 950, 951, 0};
    // The name in row 6 has no label, so it starts in the label column and is 39 wide instead of
    // 10. The padding wipes what a longer earlier value left behind.
    for (int row = 0; row < 7; ++row) {
        const int16_t y = static_cast<int16_t>(d.FirstRow + row);
        if (kLabels[row] != 0)
            WriteCellText(d.Column, y, PadRight(GetText(kLabels[row], -20).view(), 20), 7, 0);
        const int16_t valueColumn = static_cast<int16_t>(row == 6 ? d.Column : d.Column + 21);
        DrawFieldNormal(valueColumn, y, PadRight(values[row].view(), row == 6 ? 39 : 10));
    }
    WriteCellText(d.Column, static_cast<int16_t>(d.FirstRow + 7), GetText(3036, -40), 7, 0);
}

void DrawStepButtons(TDeviceDialog& d) {
    static const char* kLabels[] = {"-1", "-5", "+5", "+1"};
    for (int b = 3; b <= 6; ++b)
        DrawTextButton(Str255(kLabels[b - 3]), d.Targets[b], 260, 0, false);
}

void Layout(TDeviceDialog& d) {
    const TPopupWindow& p = d.Popup;
    d.Targets[1] = {1, static_cast<int16_t>(p.x2 - 44), static_cast<int16_t>(p.y1 + 2),
                    static_cast<int16_t>(p.x2 - 24), static_cast<int16_t>(p.y1 + 18)};
    d.Targets[2] = {1, static_cast<int16_t>(p.x2 - 22), static_cast<int16_t>(p.y1 + 2),
                    static_cast<int16_t>(p.x2 - 4), static_cast<int16_t>(p.y1 + 18)};
    for (int b = 3; b <= 6; ++b) {
        const int16_t y = static_cast<int16_t>(p.y1 + 110 + (b - 3) * 36);
        d.Targets[b] = {1, static_cast<int16_t>(p.x2 - 36), y, static_cast<int16_t>(p.x2 - 6),
                        static_cast<int16_t>(y + 30)};
    }
    // These divisions are exact because the popup corner is snapped to whole cells: with x1 328
    // and y1 240 the column is 42 and the first row 22, which is pixel 352 again. Without the
    // snapping, text and mouse targets would drift apart.
    d.Column = static_cast<int16_t>((p.x1 + 8) / 8);
    d.FirstRow = static_cast<int16_t>((p.y1 + 24 + 88) / 16);
    for (int f = kFirstField; f <= kLastField; ++f) {
        const int16_t y = static_cast<int16_t>((d.FirstRow + f - kFirstField) * 16);
        d.Targets[f] = {1, static_cast<int16_t>(p.x1 + 4), y, static_cast<int16_t>(p.x2 - 40),
                        static_cast<int16_t>(y + 15)};
    }
}

void Redraw(TDeviceDialog& d) {
    DrawPopupFrame(d.Popup, GetText(952, -40));
    ShowKeyedPicture(Str255("_Spannmittel"), static_cast<int16_t>(d.Popup.x1 + 8),
                     static_cast<int16_t>(d.Popup.y1 + 24), 100, 80, -1);
    ShowKeyedPicture(Str255("_TolvanLogo"), static_cast<int16_t>(d.Popup.x2 - 128),
                     static_cast<int16_t>(d.Popup.y1 + 24), 120, 50, -1);
    DrawStepButtons(d);
    DrawRows(d);
}

void SelectDevice(TDeviceDialog& d, uint8_t device) {
    d.S.ClampingDevice = device;
    DrawRows(d);
}

// Edits one field in place; the end code says what follows.
uint8_t EditField(TDeviceDialog& d, int field) {
    TClampingDevice& device = CurrentClampingDevice(d.S);
    const int16_t row = static_cast<int16_t>(d.FirstRow + field - kFirstField);
    const int16_t column = static_cast<int16_t>(d.Column + 21);
    uint8_t end = EndGoOn;
    switch (field) {
    case 7: {
        int32_t n = d.S.ClampingDevice >= 1 && d.S.ClampingDevice <= 20 ? d.S.ClampingDevice : 1;
        EditIntField(n, kClampingDeviceCount, 1, column, row, end);
        if (end != EndCancel && n >= 1 && n <= kClampingDeviceCount)
            SelectDevice(d, static_cast<uint8_t>(n));
        break;
    }
    case 8:
    case 9:
    case 10: {
        // The record is packed: the value is edited in a copy.
        float v = field == 8 ? device.X : field == 9 ? device.Y : device.Z;
        EditFloatField3(v, column, row, 9999.999f, 0, end);
        if (field == 8)
            device.X = v;
        else if (field == 9)
            device.Y = v;
        else
            device.Z = v;
        break;
    }
    case 11:
    case 12: {
        TChoiceOption options[6];
        YesNoOptions(options);
        EditYesNoField(field == 11 ? device.CentreX : device.CentreY, options, column, row, end);
        break;
    }
    case 13: {
        Str255 name(device.Name.view());
        EditTextField(d.Column, row, 37, 0, name, 7, 0, end);
        if (end != EndCancel) device.Name = ShortString<37>(name.view());
        break;
    }
    default:
        break;
    }
    return end;
}

} // namespace

void RunClampingDeviceDialog(TMachineSettings& s, TMachineJob& job) {
    // Holds the whole settings, so a cancel also undoes taught positions, probing start points and
    // the AutomaticProbe switch.
    const auto saved = std::make_unique<TMachineSettings>(s);
    TDeviceDialog d{s, job, {}, {}};
    d.Popup.x1 = static_cast<int16_t>(((Win.ScreenMaxX - 360) / 2) / 8 * 8);
    d.Popup.x2 = static_cast<int16_t>(d.Popup.x1 + 360);
    d.Popup.y1 = static_cast<int16_t>(((Win.ScreenMaxY - 272) / 2) / 16 * 16);
    d.Popup.y2 = static_cast<int16_t>(d.Popup.y1 + 272);
    d.Popup.lineCount = 17;
    OpenPopup(d.Popup);
    Layout(d);
    Redraw(d);
    int field = kFirstField;
    uint8_t result = 0; // 2 OK, 3 cancelled
    const auto askCancel = [&] {
        bool yes = false;
        AskYesNoByNumber(29, yes);
        if (yes) result = EndCancel;
    };
    while (result == 0) {
        const uint8_t end = EditField(d, field);
        DrawRows(d);
        const uint8_t mouse = GetMouseButtons();
        // Handled before the mouse and the other end codes. A failed tool length check has set the
        // result to EndCancel by now, which ends the loop without asking.
        if (end == EndF2) {
            ChooseProbingCycle(s, job, result);
            Redraw(d);
            continue;
        }
        if (mouse == 2) { // the left button (right and middle came as end codes)
            int target = 0;
            for (int t = 1; t <= kLastField && target == 0; ++t)
                if (MouseInButton(d.Targets[t])) target = t;
            int16_t mx = 0, my = 0;
            // Target and position are taken before the wait, so the press decides and not the
            // place where the button is let go.
            ReadMouse(mx, my);
            WaitMouseRelease();
            const bool outside =
                mx < d.Popup.x1 || mx > d.Popup.x2 || my < d.Popup.y1 || my > d.Popup.y2;
            // A click outside the frame counts as OK, like target 1; a click inside that hits no
            // target just edits the same field again.
            if (target == 1 || (target == 0 && outside)) {
                result = EndAccept;
            } else if (target == 2) {
                askCancel();
            } else if (target >= 3 && target <= 6) {
                bool beep = false;
                SelectDevice(d, StepClampingDevice(s.ClampingDevice, target, beep));
                if (beep) BeepByType(1);
            } else if (target >= kFirstField) {
                field = target;
            }
            continue;
        }
        switch (end) {
        case EndCancel:
            askCancel();
            break;
        case EndUp:
            field = field > kFirstField ? field - 1 : kFirstField;
            break;
        case EndPgDn:
        case EndPgUp: {
            bool beep = false;
            SelectDevice(d, StepClampingDevice(s.ClampingDevice, end == EndPgDn ? 6 : 3, beep));
            if (beep) BeepByType(1);
            break;
        }
        default:
            field = field < kLastField ? field + 1 : kLastField;
            break;
        }
    }
    if (result == EndCancel)
        s = *saved;
    else
        WriteMachineSettings(s);
    ClosePopup(d.Popup);
}

} // namespace vumo
