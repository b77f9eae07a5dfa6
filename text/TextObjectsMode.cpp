// The text object mode's command loop and its interactive commands: marking by click or rubber
// rectangle, moving by the mouse or typed coordinates, aligning on a line or to a drawing object,
// the property edits of the marked lines, fonts by height and the conversion into vectors.
#include "platform/SharedDialogs.h"
#include "text/TextObjects.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HScreenCells.h"
#include "platform/HStepper.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "text/TextFrameHooks.h"
#include "text/TextGeometry.h"
#include "text/TextProperties.h"
#include "text/TextServices.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Snapping.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vumo {

namespace {

// Only the horizontal scale is used. At 4 pixels per mm, 20 pixels become 5 mm, so a pick radius
// given in pixels feels the same at any zoom. A scale of zero or below would make the division
// useless, and the pixel count is then passed on unchanged.
float PixelsToMm(float pixels) {
    return View.ViewScaleX > 0 ? pixels / View.ViewScaleX : pixels;
}

// The border counts as inside on all four sides. The position tested is the cursor's screen
// position, not the world point.
bool MouseInView() {
    const TAreaRecord& a = ScreenLayout.GraphicArea;
    return Cursor.MouseX >= a.left && Cursor.MouseX <= a.right && Cursor.MouseY >= a.top &&
           Cursor.MouseY <= a.bottom;
}

// Command 41: a click marks the nearest line (within 20 pixels), a rubber rectangle every line
// whose point lies in it; without Shift the marking is replaced.
void MarkTextObjectsByMouse() {
    // With the mouse already in the view this wait is skipped, so a click that was released before
    // the command got here still counts.
    if (GetMouseButtons() == 0 && !MouseInView()) {
        // Chosen from the menu: wait for a press in the view.
        ClearKeyBuffer();
        // A press in the view starts the marking. A press elsewhere or a key in the buffer gives
        // up with the marks as they were.
        for (;;) {
            TrackMouseInView();
            if (GetMouseButtons() != 0 && MouseInView()) break;
            if (GetMouseButtons() != 0 || Win.KeyCount > 0) {
                WaitMouseRelease();
                ClearKeyBuffer();
                return;
            }
        }
    }
    // 0 means the click is already over and the point under the mouse is taken; 2 starts the
    // rubber rectangle. Other buttons cancel here, before the old marks are dropped.
    const uint8_t buttons = GetMouseButtons();
    if (buttons != 0 && buttons != 2) {
        WaitMouseRelease();
        return;
    }
    // The old marks go before it is known whether anything is hit, so a click on an empty spot
    // without Shift leaves no line marked.
    if (IsShiftUp()) UnmarkAllTextObjects();
    const TH2RRecord first{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    TH2RRecord second = first;
    if (buttons == 2) {
        HideMouseCursor();
        Delay(20);
        DrawInputRectangle(first, second);
        // The rectangle is drawn a second time at its old corners to take it off the screen before
        // it is drawn at the new ones. Each drawing therefore needs its counterpart with the same
        // corners: second may change only between the two calls, and the last rectangle is removed
        // after the loop.
        while (GetMouseButtons() != 0) {
            TrackMouseInView();
            const TH2RRecord m{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
            if (m.X == second.X && m.Y == second.Y) continue;
            HideMouseCursor();
            DrawInputRectangle(first, second);
            second = m;
            DrawInputRectangle(first, second);
        }
        HideMouseCursor();
        DrawInputRectangle(first, second);
    }
    // Decides between click and rectangle: moving more than 6 pixels in either axis is a
    // rectangle. At 2 pixels per mm that is 3 mm, so a drag of 4 mm by 0 marks by rectangle, while
    // one of 2 mm by 2 mm counts as a click at the first point with a radius of 10 mm.
    const float tolerance = PixelsToMm(6);
    if (std::fabs(second.X - first.X) > tolerance || std::fabs(second.Y - first.Y) > tolerance) {
        MarkTextObjectsInRect(first.X, first.Y, second.X, second.Y);
    } else if (const int32_t n = NearestTextObject(first.X, first.Y, PixelsToMm(20))) {
        MarkTextObject(n);
    }
}

// Command 45.
void MarkAllMenu() {
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    // The menu opens near the mouse row, 32 pixels higher but not above the screen's top. A result
    // other than 1 or 2 leaves the marks alone.
    const int choice = ChooseIconMenuEntry(
        GetText(1555, -39), static_cast<int16_t>(Win.ScreenMaxX - 200),
        static_cast<int16_t>(std::max(0, y - 32)),
        {{GetText(1556, -20), "EntMarkAlle"}, {GetText(1557, -20), "SUCHALLE"}});
    if (choice == 1) UnmarkAllTextObjects();
    if (choice == 2) MarkAllTextObjects();
}

// The point of the marked entry nearest to (x, y), the first in marking order on a tie.
void NearestMarkedPoint(float x, float y, float& px, float& py) {
    // With nothing marked, px and py keep what the caller put in, so callers check for marks
    // first. The strict comparison below is what keeps the first line in marking order on a tie.
    double best = 1e30;
    for (uint16_t n : TextObjects.Marked) {
        const TTextObjectEntry& e = TextObjects.Entries[static_cast<size_t>(n - 1)];
        const double d = std::hypot(e.X - x, e.Y - y);
        if (d < best) best = d, px = e.X, py = e.Y;
    }
}

// The target of a move from the start point: mode 1 keeps Y, mode 2 keeps X.
void LockAxis(uint8_t mode, float sx, float sy, float& x, float& y) {
    if (mode == 1) y = sy;
    if (mode == 2) x = sx;
}

// Commands 1358-1360: the marked lines follow the mouse (free, horizontal only, vertical only)
// until a click; a typed X Y is the target; the right button or Esc puts them back.
void MoveMarkedTextObjects(uint8_t mode) {
    // This check must come first: without a marked line there is no start point for the move.
    if (NoTextObjectMarked(true)) return;
    // The snapshot is taken while the store still holds the old positions; the new ones are
    // written only at the end of the move.
    SaveUndoSnapshot(UndoTextLines);
    HideMouseCursor();
    float sx = 0, sy = 0;
    // (sx, sy) is the marked point that is led to the mouse; the other marked lines keep their
    // distance to it. It stays fixed during the move, as the axis locks and the way back depend on
    // it.
    NearestMarkedPoint(View.MouseWorldPoint.X, View.MouseWorldPoint.Y, sx, sy);
    ShowPrompt(GetText(32, -39));
    // (px, py) is where the led point stands now. Every shift is the difference from it, so it
    // must be updated together with the frames. Starting at X 10 with the mouse at 25, the frames
    // shift by 15; a move to 30 adds 5.
    float px = View.MouseWorldPoint.X, py = View.MouseWorldPoint.Y;
    LockAxis(mode, sx, sy, px, py);
    ShiftMarkedTextFrames(px - sx, py - sy);
    // The button that chose the command must be up before the loop, which ends at the first press
    // it sees.
    WaitMouseRelease();
    ClearKeyBuffer();
    Str255 text;
    while (GetMouseButtons() == 0) {
        EditCommandLine(text);
        TH2RRecord m{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        if (Cursor.PickRadius == 0) SnapToGuideLines(m);
        float x = m.X, y = m.Y;
        if (mode == 0 && !IsShiftUp()) {
            if (std::fabs(x - px) > std::fabs(y - py))
                y = py;
            else
                x = px;
        }
        LockAxis(mode, sx, sy, x, y);
        if (x != px || y != py) {
            ShiftMarkedTextFrames(x - px, y - py);
            px = x, py = y;
        }
    }
    if (GetMouseButtons() == 2) {
        // Exactly two typed numbers replace the mouse position as the target of the led point; any
        // other count leaves the lines where the mouse has them. With the led point at X 25 and 40
        // typed, the remaining shift is 15. The axis lock applies to typed values too, so
        // horizontal moves ignore the typed Y.
        TParsedPoints typed;
        float x = px, y = py;
        if (ScanCoordinates(text.view(), typed) == 2) {
            x = typed.p[0].X, y = typed.p[0].Y;
            LockAxis(mode, sx, sy, x, y);
        }
        ShiftMarkedTextFrames(x - px, y - py);
        // The shifts so far changed the cached entries only; this writes the final points into the
        // lines.
        StoreMarkedTextPositions();
        RedrawTextObjects();
    } else {
        // The shifts add up to (px - sx, py - sy), so this one brings the entries back to the
        // start. From X 10 by way of 25 to 30 it is -20. The store was not touched and needs no
        // writing.
        ShiftMarkedTextFrames(sx - px, sy - py);
    }
    WaitMouseRelease();
    HideMouseCursor();
    RestoreCommandBar();
}

// Commands 1368 and 1369: the marked points on one vertical (mode 1) or horizontal line.
void AlignMarkedTextObjects(uint8_t mode) {
    if (NoTextObjectMarked(true)) return;
    ShowPrompt(GetText(mode == 1 ? 74 : 75, -39));
    WaitMouseRelease();
    ClearKeyBuffer();
    Str255 text;
    while (GetMouseButtons() == 0) EditCommandLine(text);
    if (GetMouseButtons() == 2) {
        // A single typed number overrides the mouse. It is read from X in both modes, as the
        // parser puts the first number there even when it is meant as a Y value. The undo step is
        // taken by the aligning call.
        float value = mode == 1 ? View.MouseWorldPoint.X : View.MouseWorldPoint.Y;
        TParsedPoints typed;
        if (ScanCoordinates(text.view(), typed) == 1) value = typed.p[0].X;
        AlignMarkedTextObjectsAt(mode, value);
    }
    WaitMouseRelease();
    RestoreCommandBar();
}

// Command 1355: the marked lines (or one marked by a click for the time) centred on a drawing
// object; the axes by a menu, or for the single line by the offset's direction.
void AlignMarkedTextToObject() {
    bool temporary = false;
    // With nothing marked, a line is picked by a click and marked for this command alone. The
    // temporary flag leads to its unmarking at the end, and also lets the offset choose the axis.
    if (TextObjects.Marked.empty()) {
        TH2RRecord point{};
        InputPoint(GetText(1167, -39), point);
        if (point.Op != 10 || GetMouseButtons() == 4) return;
        const int32_t n = NearestTextObject(point.X, point.Y, PixelsToMm(20));
        if (n == 0) return;
        MarkTextObject(n);
        temporary = true;
    }
    SaveUndoSnapshot(UndoTextLines);
    TExtentsPairH2R box{};
    float lx = 0, ly = 0;
    // Both centres are needed. If no object is picked or none of the marked lines has a text,
    // nothing moves, but the clean-up below still runs.
    if (PickObjectExtents(box) && MarkedTextCentre(lx, ly)) {
        const float cx = (box.Min.X + box.Max.X) / 2, cy = (box.Min.Y + box.Max.Y) / 2;
        SetDrawModeColour(13, 12);
        DrawMarker(2, cx, cy);
        ResetDrawMode();
        // The offset leads from the centre of the rendered texts to the centre of the object's
        // box. A text centre of (20, 30) and a box from (100, 28) to (140, 36) give the target
        // (120, 32) and the offset (100, 2).
        float dx = cx - lx, dy = cy - ly;
        // The menu is skipped only for a temporarily marked line whose offset clearly favours one
        // axis; the automatic choice then changes dx and dy itself. Lines the user had marked
        // always bring up the menu.
        if (!temporary || !ChooseAlignAxisAuto(dx, dy)) {
            int16_t x = 0, y = 0;
            ReadMouse(x, y);
            const int choice =
                ChooseIconMenuEntry(GetText(1304, -39), static_cast<int16_t>(Win.ScreenMaxX - 200),
                                    static_cast<int16_t>(std::max(0, y - 32)),
                                    {{"X + Y", "TeModMiZe"}, {"X", "TeModZe"}, {"Y", "TeModMi"}});
            // Choice 1 keeps both axes, 2 leaves only the X offset and 3 only the Y offset.
            // Leaving the menu without a choice clears both, which skips the move.
            if (choice == 2) dy = 0;
            if (choice == 3) dx = 0;
            if (choice == 0) dx = dy = 0;
        }
        if (dx != 0 || dy != 0) MoveMarkedTextBy(dx, dy, cx, cy);
    }
    Drawing.MarkActive = 0;
    if (temporary) UnmarkAllTextObjects();
    RedrawTextObjects();
}

// A number of the template in a stepper box at the side-panel row; false when cancelled.
bool EditMarkedTextNumber(float& field, int16_t row, float min, float max, float step) {
    // The stepper's label is the side panel's text up to its colon, at most 9 characters; a text
    // without a colon is simply cut at 9.
    std::string label(TextFrame.SidePanelLabel(row).view());
    label = label.substr(0, std::min<size_t>(label.find(':'), 9));
    float value = field;
    uint8_t result = 0;
    WaitMouseRelease();
    ClearKeyBuffer();
    StepperDialogFloat(Str255(label), row, value, min, max, step, result);
    // The work is done on a copy, so a cancel or a value that is not finite leaves the field
    // unchanged. An accepted value is forced into the range: with limits of -50 and 50, an entry
    // of 60 becomes 50.
    if (result == 3 || !std::isfinite(value)) return false;
    field = std::clamp(value, min, max);
    return true;
}

// Commands 1320-1332 on every marked line at once.
void EditMarkedTextProperties(uint16_t command) {
    if (TextObjects.Marked.empty()) return;
    SaveUndoSnapshot(UndoTextLines);
    TTextPropertyTemplate t;
    // The first marked line supplies the starting values of the dialogs. Only flagged fields are
    // copied to the marked lines, so its other values do not spread to them.
    LoadTextLineParams(TextObjects.Marked.front(), t.Line);
    TTextLine& l = t.Line;
    // The step grows with the value's size, whatever its sign: a height of 12 steps by 0.5, while
    // 8 and exactly 10 step by 0.1.
    const auto size = [](float v, float above, float big, float small) {
        return std::fabs(v) > above ? big : small;
    };
    // The fields of the packed line are edited in aligned copies.
    const auto number = [](float& field, int16_t row, float min, float max, float step) {
        float v = field;
        const bool changed = EditMarkedTextNumber(v, row, min, max, step);
        if (changed) field = v;
        return static_cast<uint8_t>(changed);
    };
    float height = l.Height, width = l.WidthFactor, length = l.Length, slant = l.Slant,
          spacing = l.Spacing, radius = l.ArcRadius, angle = l.Angle, pitch = l.LinePitch;
    switch (command) {
    case 1320:
        t.Changed[1] = PickTextFontName(l.FontName, l.Text.view());
        break;
    case 1321:
        t.Changed[2] = PickTextCase(l.CaseMode, 1302);
        break;
    case 1322:
        t.Changed[3] = number(height, 12, 0.1f, 9999.999f, size(height, 10, 0.5f, 0.1f));
        break;
    case 1323:
        // The height factor has no flag of its own. It starts at 1 and is passed on in the
        // template as a factor, so marked lines of different heights keep their proportions.
        EditMarkedTextNumber(t.HeightFactor, 13, 0.001f, 1000.0f, 0.05f);
        break;
    case 1324:
        // The width factor works with width mode V and the length with mode B, so editing one of
        // them also switches the mode. Both flags have to go out together.
        l.WidthMode = 'V';
        t.Changed[4] = 1;
        t.Changed[5] = number(width, 14, -100, 100, size(width, 2, 0.1f, 0.05f));
        break;
    case 1325:
        l.WidthMode = 'B';
        t.Changed[4] = 1;
        // Three steps for the length: 5 above 100, 1 above 10, otherwise 0.2. A length of 150 thus
        // steps by 5 and one of 50 by 1.
        t.Changed[6] = number(length, 15, -9999.999f, 9999.999f,
                              std::fabs(length) > 100 ? 5.0f : size(length, 10, 1.0f, 0.2f));
        break;
    case 1326:
        t.Changed[7] = number(slant, 16, -50, 50, 1.0f);
        break;
    case 1327:
        t.Changed[8] = number(spacing, 17, -100, 100, size(spacing, 5, 0.1f, 0.05f));
        break;
    case 1328:
        t.Changed[9] = PickTextAlignment(l.Alignment, 245);
        break;
    case 1329:
        t.Changed[10] = number(radius, 19, -9999.999f, 9999.999f, size(radius, 50, 1.0f, 0.5f));
        break;
    case 1330:
        t.Changed[11] = number(angle, 20, -359.999f, 359.999f, 1.0f);
        break;
    case 1331:
        t.Changed[12] = PickTextDirection(l.ArcRadius != 0, l.Direction, 1303);
        break;
    case 1332:
        t.Changed[13] = PickLinePitch(height, pitch);
        break;
    default:
        break;
    }
    // All copies go back, edited or not. An unedited one still holds the value loaded above, and
    // without its flag it is not passed to the lines.
    l.Height = height, l.WidthFactor = width, l.Length = length, l.Slant = slant;
    l.Spacing = spacing, l.ArcRadius = radius, l.Angle = angle, l.LinePitch = pitch;
    // A cancelled width edit keeps the lines' width modes too.
    if ((command == 1324 && !t.Changed[5]) || (command == 1325 && !t.Changed[6])) t.Changed[4] = 0;
    if (ApplyTextPropertyChanges(t)) RedrawTextObjects();
}

// Command 7926.
void MoveMarkedTextToActiveLayerCommand() {
    ChooseActiveLayer(1);
    // A negative active layer number becomes layer 0 here.
    MoveMarkedTextToLayer(std::max<int16_t>(LayerFiles.ActiveLayer, 0));
    RedrawTextObjects();
}

// ---- Fonts by height (command 1370) ---------------------------------------------------------

// A font file's name without folder and extension, padded or cut to 8 characters.
std::string FontNameField8(std::string_view name) {
    // The folder is cut off before the dot is searched, so a dot in a folder name does no harm.
    // FONTS\ROMAN.FNT gives ROMAN and three blanks; ROMANTRIPLEX.FNT gives ROMANTRI. The fixed
    // width makes a shorter name overwrite a longer one in its field.
    std::string s(name.substr(
        name.find_last_of("\\/") == std::string_view::npos ? 0 : name.find_last_of("\\/") + 1));
    s = s.substr(0, s.find('.'));
    s.resize(8, ' ');
    return s;
}

// The popup's five fields: heights at column c + 14, fonts at c + 28 of rows r + 1 .. r + 3.
bool EditFontsByHeight(TFontsByHeight& f) {
    TPopupWindow popup;
    popup.x2 = Win.ScreenMaxX;
    popup.x1 = static_cast<int16_t>(popup.x2 - 400);
    popup.y1 = 48;
    popup.y2 = 158;
    popup.lineCount = static_cast<int16_t>((popup.y2 - popup.y1) / 16 + 1);
    OpenPopup(popup);
    DrawPopupFrame(popup, GetText(677, -39));
    // Cells are 8 by 16 pixels and counted from 1: the popup's top at 48 gives row 4, and a left
    // edge at 624 gives column 79.
    const int16_t c = static_cast<int16_t>(popup.x1 / 8 + 1), r = static_cast<int16_t>(4);
    const Str255 label = GetText(678, -39);
    const auto show = [&] {
        for (int16_t i = 0; i < 3; ++i) {
            WriteCellText(c, static_cast<int16_t>(r + 1 + i), label, 261, 1);
            // The third font takes every height above the second.
            const float h = i == 0 ? f.Height1 : i == 1 ? f.Height2 : 9999.999f;
            DrawFieldNormal(static_cast<int16_t>(c + 14), static_cast<int16_t>(r + 1 + i),
                            Str255(Fixed(8, 3, h)));
            const ShortString<12>& font = i == 0 ? f.Font1 : i == 1 ? f.Font2 : f.Font3;
            DrawFieldNormal(static_cast<int16_t>(c + 28), static_cast<int16_t>(r + 1 + i),
                            Str255(FontNameField8(font.view())));
        }
    };
    show();
    bool ok = false;
    // Fields in order: 0 height 1, 1 font 1, 2 height 2, 3 font 2, 4 font 3. The third row has no
    // height field, which is why the row of a height is field / 2 but the font rows are chosen
    // case by case.
    int field = 0;
    for (;;) {
        uint8_t end = 0;
        if (field == 0 || field == 2) {
            // The packed record's height is edited in an aligned copy.
            float h = field == 0 ? f.Height1 : f.Height2;
            EditFloatField3(h, static_cast<int16_t>(c + 14),
                            static_cast<int16_t>(r + 1 + field / 2), 9999.999f, 0.1f, end);
            if (field == 0)
                f.Height1 = h;
            else
                f.Height2 = h;
        } else {
            ShortString<12>& font = field == 1 ? f.Font1 : field == 3 ? f.Font2 : f.Font3;
            const int16_t row = static_cast<int16_t>(r + 1 + (field == 1 ? 0 : field == 3 ? 1 : 2));
            WriteCellText(static_cast<int16_t>(c + 28), row, Str255(FontNameField8(font.view())), 3,
                          1);
            // Enter or a click chooses the font; the arrows move on.
            for (;;) {
                const uint8_t key = PollFieldInput(end);
                if (end != 0) break;
                if (key == 13) end = EndAccept;
                if (key == 27) end = EndCancel;
                if (end != 0) break;
            }
            // Whether a font was picked or not, the input goes on to the next field.
            if (end == EndAccept) {
                PickTextFontName(font, "");
                end = EndAccept;
            }
        }
        show();
        if (end == EndCancel) break;
        // Up steps from height 2 straight to height 1; elsewhere it goes back one field and stops
        // at 0. From the last font the way is 4, 3, 2, 0.
        if (end == EndUp) {
            field = field == 2 ? 0 : std::max(0, field - 1);
            continue;
        }
        // Down in the first height goes to the height below it, past font 1. From the other fields
        // it moves on like Enter, and in the last one it finishes the input too.
        if (end == EndDown && field == 0) {
            field = 2;
            continue;
        }
        if (end == EndAccept || end == EndDown) {
            if (field < 4) {
                ++field;
                continue;
            }
            // The heights must rise and stay below the limit shown for the third font; 5 and 10
            // pass, 10 and 10 do not. Yes returns to the first field, No closes the popup as a
            // cancel.
            if (f.Height1 >= f.Height2 || f.Height2 >= 9999.999f) {
                bool again = false;
                AskYesNo2Lines(GetText(680, -39), GetText(679, -39), again);
                if (again) {
                    field = 0;
                    continue;
                }
                break;
            }
            ok = true;
            break;
        }
    }
    ClosePopup(popup);
    return ok;
}

void AssignFontsByHeight() {
    if (NoTextObjectMarked(true)) return;
    TFontsByHeight f = LoadFontsByHeight();
    const bool ok = EditFontsByHeight(f);
    // The values are stored even when the popup was cancelled, so the next call starts with them.
    // The result decides only whether the marked lines get the fonts.
    StoreFontsByHeight(f);
    if (ok) AssignFontsToMarked(f);
}

// ---- Into vectors (command 1367) ------------------------------------------------------------

struct TConvertOptions {
    bool deleteLines = false;
    int16_t target = 0; // a layer, or -1000 + the last target for each line into its own layer
};
// Kept between calls, so the menu opens with the last choices. The menu changes this object
// directly, and choices made before a cancel therefore stay too.
TConvertOptions ConvertOptions;
VUMO_STATE(ConvertOptions, Command);

// Only when the lines stay: drawing them again as vectors on a layer that holds them is asked.
bool CheckConvertTarget(const TConvertOptions& o) {
    if (o.deleteLines) return true;
    bool ask = o.target <= -1000;
    // One marked line already on the target layer is enough to bring up the question.
    for (uint16_t n : TextObjects.Marked) {
        TTextLine line;
        LoadTextLineParams(n, line);
        ask = ask || line.Layer == static_cast<uint16_t>(o.target);
    }
    if (!ask) return true;
    return AskYesNo(GetText(1505, -39) + "\r\n" + GetText(2306, -39).view() + "\r\n" +
                    GetText(2307, -39).view() + "\r\n" + GetText(15, -39).view());
}

bool ConvertOptionsMenu(TConvertOptions& o) {
    for (;;) {
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = static_cast<int16_t>(Win.ScreenMaxX - 260);
        menu.y = 80;
        menu.title = GetText(2035, -39).view();
        const bool own = o.target <= -1000;
        const int16_t layer = own ? static_cast<int16_t>(o.target + 1000) : o.target;
        const Str255 texts[5] = {GetText(2036, -39), GetText(2037, -39), GetText(2038, -39),
                                 GetText(2039, -30) + " " + std::to_string(layer).c_str(),
                                 GetText(2040, -39)};
        const char* keys[5] = {"1TextZeile", "1LOESCHEN", "1TextLayer", "1ZielLayer", "1OK"};
        // Of two opposing entries the one in force has state 1 and the other 2. With deleteLines
        // set, the first entry gets 2 and the second 1.
        const int16_t states[5] = {static_cast<int16_t>(o.deleteLines ? 2 : 1),
                                   static_cast<int16_t>(o.deleteLines ? 1 : 2),
                                   static_cast<int16_t>(own ? 1 : 2),
                                   static_cast<int16_t>(own ? 2 : 1), 1};
        for (int i = 0; i < 5; ++i) {
            menu.texts[i] = texts[i].view().substr(0, 49);
            menu.keys[i] = keys[i];
            menu.states[i] = states[i];
        }
        ShowIconMenu(menu);
        switch (menu.result) {
        case 1:
            o.deleteLines = false;
            break;
        case 2:
            o.deleteLines = true;
            break;
        case 3:
            if (!own) o.target = static_cast<int16_t>(o.target - 1000);
            break;
        case 4: {
            int16_t picked = layer;
            if (ChooseLayer(picked)) o.target = picked;
            break;
        }
        case 5:
            // A No to the question shows the menu again with the choices kept, so another target
            // can be picked. Any result outside the five entries leaves without converting.
            if (CheckConvertTarget(o)) return true;
            break;
        default:
            return false;
        }
    }
}

void ConvertMarkedTextToVectors() {
    if (NoTextObjectMarked(true)) return;
    // The outline flag must cover the conversion, and it is cleared on the one way out, after a
    // cancelled menu as well. A new early return between the two lines would leave it set for
    // later text output.
    TextLayout.TextOutline = 1;
    if (ConvertOptionsMenu(ConvertOptions))
        ConvertMarkedTextLines(ConvertOptions.deleteLines, ConvertOptions.target);
    TextLayout.TextOutline = 0;
}

// ---- The command table ------------------------------------------------------------------------

struct TObjectCommand {
    // Both ends belong to the range. The handler gets the command number, so one function can
    // serve several commands.
    uint16_t first, last;
    void (*run)(uint16_t command);
};

// Commands 1102 and 1105 take the default branch and just redraw. The lines' markers and marks are
// drawn again after each of the commands, since the new view does not contain them.
void ViewCommand(uint16_t command) {
    switch (command) {
    case 1106:
        ZoomOutCommand(2);
        break;
    case 1107:
        ZoomWindowCommand(2);
        break;
    case 1111:
        ZoomExtentsCommand(2);
        break;
    default:
        RedrawViewKind(2);
        break;
    }
    RedrawTextObjects();
}

// 632 passes 0 and 636 passes 1. When there is no step to take, table and marks stay. After a step
// the cached frames and points no longer match the store and are read again, which also drops the
// marks.
void UndoCommand(uint16_t command) {
    if (!UndoRedo(command == 632 ? 0 : 1)) return;
    RedrawViewKind(2);
    LoadTextObjectTable();
}

// The first matching range wins, so ranges should not overlap. The small handlers turn the number
// into a mode: 1358 to 1360 become moves 0 to 2, and 1368 and 1369 become alignments 1 and 2.
// Deleting and mirroring report missing marks in an information box, the other checked commands in
// an error box.
constexpr TObjectCommand kObjectCommands[] = {
    {40, 40, [](uint16_t) { DrawPointsInView(CurrentLayerFileName(), 1); }},
    {41, 41, [](uint16_t) { MarkTextObjectsByMouse(); }},
    {45, 45, [](uint16_t) { MarkAllMenu(); }},
    {632, 632, UndoCommand},
    {636, 636, UndoCommand},
    {944, 944, [](uint16_t) { SharedDialogs.SelectTool(LayerFiles.ActiveLayer, 2); }},
    {1092, 1092,
     [](uint16_t) {
         FrameServices.EditScreenColours();
         RedrawTextObjects();
     }},
    {1102, 1102, ViewCommand},
    {1105, 1107, ViewCommand},
    {1111, 1111, ViewCommand},
    {1306, 1306, [](uint16_t) { SharedDialogs.DrawCutterTracks(); }},
    {1320, 1332, EditMarkedTextProperties},
    {1353, 1353, [](uint16_t) { MarkAllTextObjects(); }},
    {1354, 1354, [](uint16_t) { UnmarkAllTextObjects(); }},
    {1355, 1355, [](uint16_t) { AlignMarkedTextToObject(); }},
    {1356, 1356,
     [](uint16_t) {
         if (!NoTextObjectMarked(false)) DeleteMarkedTextObjects();
     }},
    {1357, 1357,
     [](uint16_t) {
         if (!NoTextObjectMarked(false)) MirrorMarkedTextObjects();
     }},
    {1358, 1360, [](uint16_t c) { MoveMarkedTextObjects(static_cast<uint8_t>(c - 1358)); }},
    {1367, 1367, [](uint16_t) { ConvertMarkedTextToVectors(); }},
    {1368, 1369, [](uint16_t c) { AlignMarkedTextObjects(static_cast<uint8_t>(c - 1367)); }},
    {1370, 1370, [](uint16_t) { AssignFontsByHeight(); }},
    {1698, 1698, [](uint16_t) { GuideLineCommand(0); }},
    {7926, 7926, [](uint16_t) { MoveMarkedTextToActiveLayerCommand(); }},
};

} // namespace

// True means that the command belongs to the mode, not that it changed anything; a cancelled
// command returns true as well.
bool RunTextObjectCommand(uint16_t command) {
    for (const TObjectCommand& c : kObjectCommands)
        if (command >= c.first && command <= c.last) {
            c.run(command);
            return true;
        }
    return false;
}

// Built from the table itself, so a new entry appears here without further work; 1105 to 1107
// gives three numbers. A range must not end at 65535, as the 16-bit counter would wrap and the
// loop would not end.
std::vector<uint16_t> TextObjectCommands() {
    std::vector<uint16_t> numbers;
    for (const TObjectCommand& c : kObjectCommands)
        for (uint16_t n = c.first; n <= c.last; ++n) numbers.push_back(n);
    return numbers;
}

// Takes over workspace and cursor for as long as it runs and puts them back at the end. There is
// no return in between, so a new way out has to pass through the closing part too.
void RunTextObjectMode(int32_t line) {
    const TWorkspace workspace = Program.Workspace;
    Program.Workspace = WorkspaceTextObjects;
    const uint8_t cursor = Cursor.CursorKind;
    Cursor.CursorKind = Cursor.CursorKindSaved = 132;
    LoadTextObjectTable();
    if (!TextObjects.NoLines) {
        if (line > 0) MarkTextObject(line);
        do {
            PressMarkButton();
            ShowPendingError();
            // Cleared once shown, so an error raised by one command is reported before the next is
            // read and not repeated after that.
            PendingErrorCode = Code(ErrorCode::None);
            WaitMouseRelease();
            // Without a command reader the mode ends at once instead of looping without input.
            if (TextFrame.ReadCommand)
                TextFrame.ReadCommand();
            else
                Program.CurrentCommand = 9998;
            // The number is copied for the call, but the loop's end tests the program's command
            // word again, so a command can end the mode by setting that word. Numbers from 9900 up
            // are not run here, and unknown ones below are ignored.
            const uint16_t command = Program.CurrentCommand;
            if (command < 9900) RunTextObjectCommand(command);
        } while (Program.CurrentCommand != 9900 && Program.CurrentCommand != 9998 &&
                 Program.CurrentCommand != 9999);
    } else {
        Program.CurrentCommand = 9998;
    }
    // Emptied lines are removed from the store only now: entry n - 1 belongs to line n, and
    // closing the gaps while the mode runs would shift the numbers behind the table and the marks.
    // The header is read again after that.
    bool emptied = false;
    for (const TTextObjectEntry& e : TextObjects.Entries) emptied = emptied || !e.Frame.Reserved[1];
    if (emptied) {
        CompactTextLines();
        LoadTextHeader();
    }
    // Read before the state is reset, because a fresh state has NoLines set and would report an
    // error after every run.
    const bool noLines = TextObjects.NoLines != 0;
    TextObjects = TTextObjectState{};
    if (noLines) ShowErrorByNumber(78);
    Cursor.CursorKind = Cursor.CursorKindSaved = cursor;
    Program.Workspace = workspace;
}

// Back to keeping the lines and to target layer 0.
void ResetIntoVectorsState() {
    ConvertOptions = TConvertOptions{};
}

} // namespace vumo
