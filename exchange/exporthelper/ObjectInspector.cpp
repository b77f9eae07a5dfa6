/*
 * Runs a modal browser over the records of one vector file, in a panel at the right of the screen.
 * InspectVectorFile loads the records into the shared Inspector state, saves the screen under the
 * panel and hands control to a key loop that runs until Esc. Keys, panel buttons and clicks in the
 * view are turned into one set of letters. Movement goes through two single-step functions, which
 * keep the current record, its list row and the highlighting in the view in agreement. An edit
 * goes to the loaded records and to the file, so record indexes must match in both.
 */
#include "exchange/exporthelper/ObjectInspector.h"

#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace vumo {

// Shared by the functions below instead of being passed along. current indexes records and row is
// its screen row, so the two must change together; FillList recomputes row from current and
// listFirst.
TInspectorState Inspector;
VUMO_STATE(Inspector, Command);

void ResetInspector() {
    Inspector = TInspectorState{};
}

namespace {

constexpr int16_t kEditHintMessage = 5301;
constexpr uint8_t kEsc = 27;
// In pixels. Text rows are 16 pixels high, so the first list row, 8, starts at 128, just below the
// lower edge of the bar at 126.
constexpr int16_t kBarTop = 65, kBarBottom = 126, kButtonSize = 20;

Str255 Cut(const Str255& s, int n) {
    Str255 r = s;
    if (r.Length() > n) r.SetLength(static_cast<uint8_t>(n));
    return r;
}

// A number too long for its seven characters loses its last digits, so that the columns stay
// aligned: 12345.678 shows as 12345.6.
Str255 XY(float v) {
    return Str255(" ") + Cut(FormatFloat(7, 3, v), 7);
}

// An exact zero is shortened to a bare 0. A tiny value that is not zero still prints as 0.000, and
// InspectorRowText uses that difference to spot an integer stored in Z.
Str255 ZColumn(float v) {
    if (v == 0) return Str255("  0");
    return Str255(" ") + Cut(FormatFloat(6, 3, v), 6);
}

// Z can carry a 32-bit integer in its four bytes. The copy takes the bits as they are, where a
// cast would convert the float's value.
int32_t ZAsInt(const TVectorRecord& r) {
    int32_t n = 0;
    std::memcpy(&n, &r.Z, sizeof n);
    return n;
}

// The short string a tool-name record carries in its twelve data bytes.
std::string NameText(const TVectorRecord& r) {
    uint8_t bytes[12];
    std::memcpy(bytes, &r.X, 12);
    // The first byte is the length and the text follows it. The length is limited to 11, the bytes
    // left in the array, so a larger length byte cannot read past the end.
    return std::string(reinterpret_cast<const char*>(bytes + 1), std::min<size_t>(bytes[0], 11));
}

// The codes run from -901 down to -917 in the order of the table: -903 gives i = 2, "  ViP". Whole
// numbers of this size are exact in a float, so the comparison with == works. Other values give
// null, and the caller prints Z as a number.
const char* ShapeCodeName(float z) {
    static constexpr const char* kNames[17] = {"  ReP", "  ReE", "  ViP", "  ViE", "  KrP", "  KrE",
                                               "  ElP", "  ElE", "  PaP", "  PaE", "  BeP", "  BeE",
                                               "  ApP", "  ApE", "  AkP", "  AkS", "  AkE"};
    for (int i = 0; i < 17; ++i)
        if (z == static_cast<float>(-901 - i)) return kNames[i];
    return nullptr;
}

// Null for an op without a letter code; the row then starts with the op's number.
const char* OpCode(uint8_t op) {
    switch (op) {
    case 0:
        return "Fe";
    case 1:
        return "R0";
    case 5:
        return "R1";
    case 6:
        return "O2";
    case 7:
        return "O3";
    case 9:
        return "OE";
    case 10:
        return "PE";
    case 11:
        return "PA";
    case 12:
        return "P3";
    case 14:
        return "B1";
    case 15:
        return "B2";
    case 16:
        return "BE";
    case 27:
        return "A3";
    case 128:
        return "Bl";
    case 131:
        return "W5";
    case 150:
        return "T1";
    case 151:
        return "T2";
    case 152:
        return "T3";
    case 153:
        return "T4";
    case 154:
        return "T5";
    case 155:
        return "T6";
    case 156:
        return "T7";
    case 157:
        return "T8";
    case 255:
        return "PP";
    default:
        return nullptr;
    }
}

// ---- The panel ------------------------------------------------------------------------------

struct TPanel {
    TBitmap saved = 0;
    TButtonRect cancel;
    TButtonRect buttons[7];
    int16_t hover = -2; // the button under the mouse (-1 cancel, -2 none)
};

// The three tables run in parallel by button index: the icon, the key the click stands for and the
// hint for the title bar. Index 2, for example, is TBBisPosA, 'A' and 1650. A click thus takes the
// same way through InspectorKeyLoop as its key.
constexpr const char* kButtonKeys[7] = {"TBZeileVor", "TBSeiteVor", "TBBisPosA", "TBBisEnde",
                                        "TBZeileZur", "MarkPos",    "TBPosEdit"};
constexpr uint8_t kButtonInput[7] = {' ', 'S', 'A', 'L', 'Z', 'M', 'E'};
constexpr int16_t kButtonHints[7] = {1649, 1654, 1650, 1652, 1655, 1653, kEditHintMessage};

int16_t LastRow() {
    return static_cast<int16_t>(Inspector.rows - 1);
}

// An index out of range gives a move at the origin, so the neighbours of the first and last record
// can be asked for without a check. A move is not a line, so a missing next record counts as no
// segment.
TVectorRecord RecordAt(int32_t i) {
    const auto& v = Inspector.records;
    if (i < 0 || i >= static_cast<int32_t>(v.size())) return TVectorRecord{OpMove, 0, 0, 0};
    return v[static_cast<size_t>(i)];
}

void DrawTitle(const Str255& text) {
    const int16_t x1 = Inspector.panelX,
                  x2 = static_cast<int16_t>(Win.ScreenMaxX - kButtonSize - 2);
    DrawTitleBarGradient(x1, kBarTop + 1, x2, kBarTop + 19, text);
}

void DrawButtonBar(TPanel& p) {
    const int16_t x1 = Inspector.panelX, x2 = Win.ScreenMaxX;
    FillRectangleRgb(x1, kBarTop, x2, kBarBottom, ColourCodeToRgb(7));
    DrawRaisedFrame(x1, kBarTop, x2, kBarBottom);
    DrawTitle(GetText(1648, -39));
    p.cancel = TButtonRect{1, static_cast<int16_t>(x2 - kButtonSize), kBarTop + 1,
                           static_cast<int16_t>(x2 - 1), kBarTop + kButtonSize};
    DrawIconButton(Str255("Abbruch"), p.cancel, ColourCodeToRgb(7), false);
    for (int i = 0; i < 7; ++i) {
        // The buttons are 20 pixels wide with 4 between them, so they start 4, 28, 52 and so on up
        // to 148 pixels from the panel's left edge.
        const auto left = static_cast<int16_t>(x1 + 4 + i * (kButtonSize + 4));
        p.buttons[i] = TButtonRect{1, left, kBarTop + 30, static_cast<int16_t>(left + kButtonSize),
                                   kBarTop + 30 + kButtonSize};
        DrawIconButton(Str255(kButtonKeys[i]), p.buttons[i], ColourCodeToRgb(7), false);
    }
}

void DrawRow(int16_t row, int32_t record) {
    const int16_t y = static_cast<int16_t>(row * 16);
    // Cleared before the range check, so that rows past the last record turn blank instead of
    // keeping their old text.
    FillRectangleRgb(Inspector.panelX, y, Win.ScreenMaxX, static_cast<int16_t>(y + 15),
                     ColourCodeToRgb(7));
    if (record < 0 || record >= static_cast<int32_t>(Inspector.records.size())) return;
    SetColour(record == Inspector.current ? 12 : 0);
    DrawTextSmall(static_cast<int16_t>(Inspector.panelX + 2), y,
                  InspectorRowText(Inspector.records[static_cast<size_t>(record)]));
    if (record == Inspector.current) {
        SetDrawModeColour(13, 12);
        DrawRectangle(Inspector.panelX, y, Win.ScreenMaxX, static_cast<int16_t>(y + 15));
    }
}

// The list from the record on the first list row.
void FillList(int32_t first) {
    Inspector.listFirst = std::max(0, first);
    for (int16_t row = kInspectorFirstRow; row <= LastRow(); ++row)
        DrawRow(row, Inspector.listFirst + (row - kInspectorFirstRow));
    // Holds before the first record too: with current -1 and listFirst 0 the row becomes 7, one
    // above the list.
    Inspector.row =
        static_cast<int16_t>(kInspectorFirstRow + (Inspector.current - Inspector.listFirst));
}

void DrawIndicator() {
    if (!Inspector.indicator) return;
    const int16_t top = static_cast<int16_t>(Inspector.rows * 16);
    const int16_t cx = static_cast<int16_t>((Inspector.panelX + Win.ScreenMaxX) / 2);
    const int16_t cy = static_cast<int16_t>(top + 40);
    FillRectangleRgb(Inspector.panelX, top, Win.ScreenMaxX, static_cast<int16_t>(top + 79),
                     ColourCodeToRgb(7));
    SetDrawModeColour(13, 0);
    DrawLine(static_cast<int16_t>(cx - 5), cy, static_cast<int16_t>(cx + 5), cy);
    DrawLine(cx, static_cast<int16_t>(cy - 5), cx, static_cast<int16_t>(cy + 5));
    // The angles are radians. An angleA of 90 degrees puts the tip 31 pixels to the right of the
    // centre, an angleB of 90 degrees puts it 31 pixels up; the minus is there because screen y
    // grows downwards.
    const auto ex = static_cast<int16_t>(cx + std::lround(31 * std::sin(Inspector.angleA)));
    const auto ey = static_cast<int16_t>(cy - std::lround(31 * std::sin(Inspector.angleB)));
    SetColour(9);
    DrawLine(cx, cy, ex, ey);
    DrawRectangle(static_cast<int16_t>(ex - 2), static_cast<int16_t>(ey - 2),
                  static_cast<int16_t>(ex + 2), static_cast<int16_t>(ey + 2));
}

void ShowDirection() {
    const int32_t c = Inspector.current;
    std::string text;
    if (c >= 0) text = RecordDirectionText(RecordAt(c - 1), RecordAt(c), RecordAt(c + 1));
    Inspector.direction = text;
    const size_t shown = text.size();
    // The text is written over the previous one, so a shorter text is padded with blanks to the
    // old length. After 39 characters an empty text goes out as 39 blanks, and 0 is remembered for
    // the next time.
    if (text.size() < Inspector.directionLength)
        text.append(Inspector.directionLength - shown, ' ');
    Inspector.directionLength = shown;
    WriteCellText(1, 1, Str255(text), 261, 274);
}

// The segment into the record, in a colour.
void DrawSegmentInto(int32_t i, TColourCode colour) {
    const TVectorRecord r = RecordAt(i);
    if (!IsLineOp(r.Op)) return;
    const TVectorRecord p = RecordAt(i - 1);
    SetDrawModeColour(13, colour);
    MoveToWorld(p.X, p.Y);
    LineToWorld(r.X, r.Y);
}

void PointAtRecord(const TVectorRecord& r) {
    // After a click on a panel button the pointer stays there, so that the button can be clicked
    // again. After a key or a click in the view it jumps to the record, if that is visible.
    if (Inspector.clickedButton) return;
    if (r.X < View.ViewOriginX || r.X > View.ViewMaxX || r.Y < View.ViewOriginY ||
        r.Y > View.ViewMaxY)
        return;
    int16_t sx = 0, sy = 0, ox = 0, oy = 0;
    WorldToScreen(r.X, r.Y, sx, sy);
    GetWindowOrigin(ox, oy);
    SetMousePos(static_cast<int16_t>(sx + ox), static_cast<int16_t>(sy + oy));
}

void Arrive() {
    const TVectorRecord r = RecordAt(Inspector.current);
    // The indicator keeps these angles until the browser arrives at another record of this kind,
    // in either direction.
    if (r.Op == OpAngles) {
        Inspector.angleA = r.X, Inspector.angleB = r.Y;
        DrawIndicator();
    }
    if (IsLineOp(r.Op) || StartsPath(r.Op)) PointAtRecord(r);
}

// Moves one record on and highlights the segment into it. Below the last row the page turns and
// the new record takes the first row; otherwise repainting two rows is enough. False at the last
// record, with nothing drawn, which ends the loops of the callers.
bool StepForward() {
    const int32_t n = static_cast<int32_t>(Inspector.records.size());
    if (Inspector.current + 1 >= n) return false;
    const int32_t old = Inspector.current;
    ++Inspector.current;
    DrawSegmentInto(Inspector.current, 13);
    if (Inspector.row + 1 > LastRow() || old < 0) {
        FillList(old < 0 ? 0 : Inspector.current);
    } else {
        DrawRow(Inspector.row, old);
        ++Inspector.row;
        DrawRow(Inspector.row, Inspector.current);
    }
    Arrive();
    return true;
}

// Takes back one forward step: the segment into the record being left is redrawn in the file's
// colour, which must happen before current changes. Record 0 is the limit, so the state before the
// list is not entered again.
bool StepBack() {
    if (Inspector.current <= 0) return false;
    DrawSegmentInto(Inspector.current, Inspector.colour);
    const int32_t old = Inspector.current;
    --Inspector.current;
    if (Inspector.row - 1 < kInspectorFirstRow) {
        // Puts the record on the last row, so that the page before it appears. With LastRow 47 and
        // current 60 the list starts at 60 - 39 = 21. With current 9 the start is limited to 0 and
        // the record lands on row 17.
        FillList(Inspector.current - (LastRow() - kInspectorFirstRow));
    } else {
        DrawRow(Inspector.row, old);
        --Inspector.row;
        DrawRow(Inspector.row, Inspector.current);
    }
    Arrive();
    return true;
}

// The file is opened with the record size as its unit, so the seek counts in records and the index
// is the one used in Inspector.records. True means that one whole record was written.
bool WriteRecordInPlace(int32_t index, const TVectorRecord& r) {
    TFile f;
    AssignFileChecked(f, Inspector.file);
    ResetFileChecked(f, sizeof(TVectorRecord), 2);
    if (PendingErrorCode > 1) return false;
    SeekChecked(f, index);
    uint16_t written = 0;
    BlockWriteChecked(f, &r, 1, written);
    CloseFileChecked(f);
    return written == 1;
}

void PickRecord() {
    TH2RRecord point{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    InputPoint(GetText(32, -39), point);
    WaitMouseRelease();
    if (point.Op == 0) return;
    int32_t index = -1;
    FindNearestRecord(Inspector.file, point, index, 0);
    if (point.Op == 0 || index < 0) return;
    // Walks to the picked record instead of setting current, so that the segments passed are
    // highlighted on the way forward and taken back on the way backward. At most one of the two
    // loops moves.
    while (Inspector.current < index && StepForward()) {
    }
    while (Inspector.current > index && StepBack()) {
    }
    FillList(Inspector.current);
}

void EditRecord() {
    const int32_t i = Inspector.current;
    if (i < 0) return;
    TVectorRecord r = RecordAt(i);
    // Other records may hold angles, names or counts in these fields, which an edit line of
    // coordinates cannot express.
    if (!IsLineOp(r.Op) && r.Op != OpMove) return;
    Str255 text = InspectorEditText(r);
    uint8_t end = 0;
    DrawCommandBar();
    do EditTextField(1, 2, 60, 0, text, 274, 261, end);
    while (end != EndAccept && end != EndCancel && end != EndF1);
    TVectorRecord edited = r;
    if (end != EndCancel && ParseInspectorEdit(text.view(), edited)) {
        // Taken once a visit and before the first write, so that the snapshot precedes all edits
        // of the visit.
        if (!Inspector.modified) {
            SaveUndoSnapshot(3);
            Inspector.modified = true;
        }
        const TVectorRecord prev = RecordAt(i - 1), next = RecordAt(i + 1);
        // The old segments go, the new ones come.
        SetDrawModeColour(13, 15);
        if (IsLineOp(r.Op)) MoveToWorld(prev.X, prev.Y), LineToWorld(r.X, r.Y);
        if (IsLineOp(next.Op)) MoveToWorld(r.X, r.Y), LineToWorld(next.X, next.Y);
        Inspector.records[static_cast<size_t>(i)] = edited;
        // The typed text may have changed the op: PA over a line makes it a move, and then no
        // segment leads into it. The following segment starts at this record, so it is redrawn as
        // well, in the file's colour because it has not been stepped over yet.
        if (IsLineOp(edited.Op)) {
            SetDrawModeColour(13, 13);
            MoveToWorld(prev.X, prev.Y), LineToWorld(edited.X, edited.Y);
        }
        if (IsLineOp(next.Op)) {
            SetDrawModeColour(13, Inspector.colour);
            MoveToWorld(edited.X, edited.Y), LineToWorld(next.X, next.Y);
        }
        WriteRecordInPlace(i, edited);
        DrawRow(Inspector.row, i);
    }
    DrawCommandBar();
    WriteCellText(1, 2, GetText(482, -39), 261, 274);
}

int16_t ButtonUnderMouse(const TPanel& p) {
    if (MouseInButton(p.cancel)) return -1;
    for (int16_t i = 0; i < 7; ++i)
        if (MouseInButton(p.buttons[i])) return i;
    return -2;
}

// The next input, upper-cased; Esc also for a right click and the window being closed.
uint8_t WaitInspectorInput(TPanel& p) {
    for (;;) {
        TrackMouseInView();
        if (Track.KeyCode != kNoKey) {
            const uint8_t key = Track.KeyCode;
            Track.KeyCode = kNoKey;
            Win.MouseButtons = 0;
            // The tracking step takes Esc and "N" for a cancel; here they are keys.
            if ((key == kEsc || key == 'N') && PendingErrorCode == Code(ErrorCode::Cancelled))
                PendingErrorCode = Code(ErrorCode::None);
            Inspector.clickedButton = false;
            return static_cast<uint8_t>(std::toupper(key));
        }
        const int16_t over = ButtonUnderMouse(p);
        if (over != p.hover) {
            p.hover = over;
            DrawTitle(over >= 0    ? GetText(kButtonHints[over], -39)
                      : over == -1 ? GetText(1648, -39)
                                   : GetText(1648, -39));
        }
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 0) continue;
        // The button under the press counts, as over was read before this wait. The right button
        // is tested first and leaves the browser even when it is pressed on a panel button.
        WaitMouseRelease();
        Inspector.clickedButton = over != -2;
        if (buttons == 4) return kEsc;
        if (over == -1) return kEsc;
        if (over >= 0) return kButtonInput[over];
        return buttons == 1 ? ' ' : 'S';
    }
}

void InspectorKeyLoop(TPanel& p) {
    // Acts as if the space bar had been pressed, so that the browser opens on record 0 and not
    // above the list.
    uint8_t key = ' ';
    for (;;) {
        switch (key) {
        case ' ':
        case 'P':
            StepForward();
            break;
        case 'Q':
        case 'S':
            // The first step may turn the page, which sets row back to the top; the loop then runs
            // to the last row. Pressed on the last row, this advances one full page.
            if (StepForward())
                while (Inspector.row < LastRow() && StepForward()) {
                }
            break;
        case 'A':
            // Takes one step before testing, so that repeated presses go from path start to path
            // start. Without a further start it ends at the last record.
            while (StepForward() && !StartsPath(RecordAt(Inspector.current).Op)) {
            }
            break;
        case 'L':
        case 'O':
            // Steps through the records instead of jumping, so that the segments on the way are
            // highlighted.
            while (StepForward()) {
            }
            FillList(Inspector.current);
            break;
        case 'H':
        case 'I':
        case 'Z':
            StepBack();
            break;
        case 'M':
            PickRecord();
            break;
        case 'E':
            EditRecord();
            break;
        default:
            break;
        }
        ShowDirection();
        key = WaitInspectorInput(p);
        if (key == kEsc) return;
    }
}

} // namespace

Str255 InspectorRowText(const TVectorRecord& r) {
    const char* code = OpCode(r.Op);
    Str255 s = code ? Str255(code) : Str255(IntToStr32(r.Op, 2).view());
    switch (r.Op) {
    case 1: {
        Str255 z = ZColumn(r.Z);
        // Z can hold an integer here. Read as a float, a small integer is a tiny number that
        // prints as 0.000 although its bits are not zero: 120 is about 1.7e-43. In that case the
        // integer is shown.
        if (z.view() == "  0.000" && ZAsInt(r) != 0)
            z = Str255(" ") + Cut(Str255(IntToStr32(ZAsInt(r), 6).view()), 6);
        return s + XY(r.X) + XY(r.Y) + z;
    }
    case 7:
        return s + XY(r.X) + XY(r.Y) + " " + Str255(IntToStr32(ZAsInt(r), 8).view());
    case 10:
        if (const char* name = ShapeCodeName(r.Z)) return s + XY(r.X) + XY(r.Y) + name;
        break;
    case 131: {
        constexpr float kDeg = static_cast<float>(180.0 / 3.14159265358979323846);
        // The fields hold radians and are shown in degrees: 1.5708 appears as 90.000.
        return s + XY(r.X * kDeg) + XY(r.Y * kDeg) + (r.Z != 0 ? ZColumn(r.Z * kDeg) : ZColumn(0));
    }
    case 151:
        return s + XY(r.X) + XY(r.Y) + " " + Str255(IntToStr32(ToolRecordColourCode(r), 8).view());
    case 152:
    case 153: {
        std::string name = NameText(r);
        // The last stored character is not shown: a length byte of 5 gives four characters between
        // the quotes.
        if (!name.empty()) name.pop_back();
        return s + "   \"" + Str255(name) + "\"";
    }
    case 157:
        return s + " " + Str255(IntToStr32(static_cast<int32_t>(std::lround(r.X)), 8).view()) +
               XY(r.Y) + ZColumn(r.Z);
    case 255: {
        uint8_t first = 0;
        // The number shown is the first byte of Z in memory, not its float value.
        std::memcpy(&first, &r.Z, 1);
        return s + XY(r.X) + XY(r.Y) +
               (first == 200 ? Str255(" HaltS") : Str255(IntToStr32(first, 3).view()));
    }
    default:
        break;
    }
    return s + XY(r.X) + XY(r.Y) + ZColumn(r.Z);
}

// Compares the unit vectors into and out of the current record and prints the fourth root of d * d
// / 2 for each axis. The root enlarges small bends and drops the sign: a difference of 0.01 shows
// as 0.08409. A right angle from +x to +y gives 0.84090 for dfx and dfy and 0 for dfz. A segment
// of length 0 counts as a zero vector, which avoids the division.
std::string RecordDirectionText(const TVectorRecord& previous, const TVectorRecord& current,
                                const TVectorRecord& next) {
    if (!IsLineOp(current.Op) || !IsLineOp(next.Op)) return "";
    auto unit = [](const TVectorRecord& a, const TVectorRecord& b, double out[3]) {
        out[0] = static_cast<double>(b.X) - a.X;
        out[1] = static_cast<double>(b.Y) - a.Y;
        out[2] = static_cast<double>(b.Z) - a.Z;
        const double l = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        for (int i = 0; i < 3; ++i) out[i] = l > 0 ? out[i] / l : 0;
    };
    double in[3], outDir[3];
    unit(previous, current, in);
    unit(current, next, outDir);
    std::string text;
    const char* labels[3] = {"dfx=", " dfy=", " dfz="};
    for (int i = 0; i < 3; ++i) {
        const double d = outDir[i] - in[i];
        text += labels[i];
        text += FormatFloat(0, 5, static_cast<float>(std::sqrt(std::sqrt(d * d / 2)))).str();
    }
    return text;
}

bool ParseInspectorEdit(std::string_view text, TVectorRecord& r) {
    if (text.size() < 2) return false;
    const std::string head{static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                           static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])))};
    std::string rest(text.substr(2));
    // The numbers follow the "=".
    for (char& c : rest)
        if (c == '=') c = ' ';
    TParsedPoints p;
    // The numbers come back as pairs, so the third one is the X of the second point: "P3 = 1 2 3"
    // gives p[0] = (1, 2) and p[1].X = 3.
    const uint8_t count = ScanCoordinates(rest, p);
    // Both forms set Z to 0, so whatever the record carried there is dropped.
    if ((head == "PA" || head == "PE") && count >= 2) {
        r = TVectorRecord{head == "PA" ? OpMove : OpLine, p.p[0].X, p.p[0].Y, 0};
        return true;
    }
    if (head == "P3" && count >= 3) {
        r = TVectorRecord{OpLine3D, p.p[0].X, p.p[0].Y, p.p[1].X};
        return true;
    }
    return false;
}

// The heads must match those tested in ParseInspectorEdit, which reads this text back. A line op
// other than OpLine3D is shown as PE and so becomes OpLine when the text is accepted.
Str255 InspectorEditText(const TVectorRecord& r) {
    const char* head = r.Op == OpMove ? "PA = " : r.Op == OpLine3D ? "P3 = " : "PE = ";
    Str255 t = Str255(head) + FormatFloat(10, 4, r.X) + FormatFloat(10, 4, r.Y);
    if (r.Op == OpLine3D) t = t + " " + FormatFloat(10, 4, r.Z);
    return t;
}

void InspectVectorFile(std::string_view file, TColourCode colour) {
    Inspector = TInspectorState{};
    Inspector.file = std::string(file);
    Inspector.colour = colour;
    if (!LoadRecords(file, Inspector.records)) return;
    HideMouseCursor();
    Cursor.CursorKind = 4;
    const int16_t width = TextWidthSmall(Str255("PE 999.999 999.999 99.999"));
    // The smaller x wins: the panel is at least as wide as a full row text and reaches further
    // left when the side panel does.
    Inspector.panelX = std::min<int16_t>(static_cast<int16_t>(Win.ScreenMaxX - width),
                                         static_cast<int16_t>(ScreenLayout.SidePanelLeft + 1));
    Inspector.rows = static_cast<int16_t>((Win.ScreenMaxY + 1) / 16);
    const size_t look = std::min<size_t>(Inspector.records.size(), 5000);
    // The indicator needs an angles record among the first 5000 and more than 10 text rows. It
    // takes five rows of 16 pixels, the 80 that DrawIndicator fills, so 67 rows become 62.
    for (size_t i = 0; i < look && Inspector.rows > 10; ++i)
        if (Inspector.records[i].Op == OpAngles) {
            Inspector.indicator = true;
            Inspector.rows = static_cast<int16_t>(Inspector.rows - 5);
            break;
        }
    TPanel panel;
    // Must come before the panel is painted. The corner, panelX and 32, is the one used to put the
    // picture back at the end, so panelX may not change during the visit.
    CopyScreenToBitmap(Inspector.panelX, 32, Win.ScreenMaxX, Win.ScreenMaxY, panel.saved);
    FillRectangleRgb(Inspector.panelX, 32, Win.ScreenMaxX, Win.ScreenMaxY, ColourCodeToRgb(7));
    WriteCellText(1, 2, GetText(482, -39), 261, 274);
    DrawIndicator();
    FillList(0);
    DrawButtonBar(panel);
    Inspector.row = 7;
    InspectorKeyLoop(panel);
    HideMouseCursor();
    DrawAndFreeSavedBitmap(Inspector.panelX, 32, panel.saved);
}

// The first source with enough records wins, so an empty given file falls through to the selection
// or the layer. The colour passed on is the one in which StepBack redraws a segment, so it has to
// suit the way that source appears in the view.
void ShowObjectInspector(std::string_view file) {
    if (!file.empty() && VectorFileRecordCount(file) > 0) {
        InspectVectorFile(file, 274);
        return;
    }
    const Str255 selection = WorkFile(kVekAR1);
    if (Drawing.MarkActive && VectorFileRecordCount(selection.view()) > 0) {
        InspectVectorFile(selection.view(), 12);
        return;
    }
    const Str255 layer = CurrentLayerFileName();
    if (VectorFileRecordCount(layer.view()) >= 2) {
        InspectVectorFile(layer.view(), static_cast<TColourCode>(CurrentLayerColour()));
        return;
    }
    ShowErrorByNumber(42);
}

} // namespace vumo
