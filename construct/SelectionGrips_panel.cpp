// The numeric transform panel of the selection: a popup at the right edge of the screen with the
// five functions, up to three stepper rows, the reference-point squares and the duplicate and OK
// buttons; applied once to the selection.
#include "construct/SelectionGrips.h"

#include "construct/ConstructServices.h"
#include "construct/EditCommon.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "state/FrameAreas.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vumo {

namespace {

// The button numbers used throughout: 0 the title bar that drags the panel, 1 close, 2-6 the
// functions, 7-15 three for each row (minus or mirror, field, plus), 16 the mode or lock toggle,
// 17-25 the reference points, 26 duplicate, 27 OK.
constexpr int kPanelButtons = 28;

// The state of one run of the panel. The array values holds what the rows show now; the members
// per function keep the entries of the functions not on show, and StoreValues and LoadValues carry
// them across.
struct TTransformPanelRun {
    TPopupWindow popup;
    int16_t textColumn = 0, firstRow = 0; // T in pixels and r in text rows
    float values[3] = {};
    float step = 0.1f;
    // Per function.
    float moveX = 0, moveY = 0;
    float angle = 0, centreRelX = 0, centreRelY = 0, centreAbsX = 0, centreAbsY = 0;
    float scaleX = 100, scaleY = 100;
    float sizeX = 0, sizeY = 0;
    float slantH = 0, slantV = 0;
    // Keeps the two values in proportion; it has an effect for scale and size only.
    uint8_t lock = 0;
    TExtentsPairH2R box{};
    TButtonRect buttons[kPanelButtons];
    uint8_t function = 1, mode = 2, grip = 5, result = 1;
    bool duplicateAllowed = true;
};

// The buttons of the panel drawn last, for the scripted sessions that click them.
TButtonRect LastPanelButtons[kPanelButtons];
VUMO_STATE(LastPanelButtons, Command);

// Rotation needs an angle and a centre, the other functions two values.
int RowCount(const TTransformPanelRun& p) {
    return p.function == 2 ? 3 : 2;
}
// Text row of an input row, two apart: with firstRow 5 they are 6, 8 and 10. A text row is 16
// pixels high.
int16_t RowLine(const TTransformPanelRun& p, int row) {
    return int16_t(p.firstRow + 1 + 2 * row);
}

// Works out all rectangles from the popup's position, so it has to run again after a drag or a
// change of function.
void PlaceButtons(TTransformPanelRun& p) {
    const int x1 = p.popup.x1, x2 = p.popup.x2, y1 = p.popup.y1;
    const int f = (x2 - x1 - 3) / 5;
    const int v = y1 + f + 39;
    // Rounds v / 16 up and takes one off, which gives the first text row at or below the bottom of
    // the function buttons. With y1 = 16 and f = 34, v is 89 and r is 5: the row starts at pixel
    // 80, the buttons end at 73.
    p.firstRow = int16_t(v / 16 - 1 + (v % 16 != 0 ? 1 : 0));
    // A multiple of 8, because the input fields are placed by columns of 8 pixels.
    p.textColumn = int16_t(8 * (x1 / 8 + 2));
    const int T = p.textColumn, r = p.firstRow;
    auto set = [&](int i, int a, int b, int c, int d) {
        p.buttons[i] = {1, int16_t(a), int16_t(b), int16_t(c), int16_t(d)};
    };
    // Buttons not set below, such as the third row or the duplicate, keep flag 0 and cannot be
    // hit.
    for (TButtonRect& b : p.buttons) b.flag = 0;
    set(0, x1, y1, x2 - 49, y1 + 22);
    set(1, x2 - 22, y1 + 4, x2, y1 + 26);
    for (int i = 0; i < 5; ++i)
        set(2 + i, x1 + 3 + i * f, y1 + 26, x1 + 2 + (i + 1) * f, y1 + f + 23);
    for (int row = 0; row < 3; ++row) {
        if (row == 2 && p.function != 2) continue;
        const int n = RowLine(p, row);
        set(7 + 3 * row, T + 24, 16 * n - 4, T + 48, 16 * n + 20);
        set(8 + 3 * row, T + 49, 16 * n - 4, x2 - 28, 16 * n + 20);
        set(9 + 3 * row, x2 - 27, 16 * n - 4, x2 - 3, 16 * n + 20);
    }
    set(16, x1 + 3, 16 * r + 112, x2 - 2, 16 * r + 136);
    // Runs row by row from the top left, the same order as in GripReferencePoint, so button 16 + g
    // stands for grip g.
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) {
            const int x = T + 10 + 28 * c, y = 16 * r + 150 + 20 * k;
            set(17 + 3 * k + c, x, y, x + 9, y + 9);
        }
    if (p.duplicateAllowed) set(26, x1 + 3, 16 * r + 216, x2 - 2, 16 * r + 240);
    set(27, x1 + 3, 16 * r + 242, x2 - 2, 16 * r + 266);
    std::copy(std::begin(p.buttons), std::end(p.buttons), std::begin(LastPanelButtons));
}

// Files the rows under the present function and mode, so it has to be called before either of them
// changes.
void StoreValues(TTransformPanelRun& p) {
    const float* v = p.values;
    switch (p.function) {
    case 1:
        // The absolute position is not kept, as LoadValues takes it from the box each time.
        if (p.mode == 1) p.moveX = v[0], p.moveY = v[1];
        break;
    case 2:
        p.angle = v[0];
        (p.mode == 1 ? p.centreRelX : p.centreAbsX) = v[1];
        (p.mode == 1 ? p.centreRelY : p.centreAbsY) = v[2];
        break;
    case 3:
        p.scaleX = v[0], p.scaleY = v[1];
        break;
    case 4:
        p.sizeX = v[0], p.sizeY = v[1];
        break;
    default:
        p.slantH = v[0], p.slantV = v[1];
        break;
    }
}

void LoadValues(TTransformPanelRun& p) {
    float* v = p.values;
    // Functions with two rows leave the third value at 0.
    v[2] = 0;
    switch (p.function) {
    case 1:
        if (p.mode == 1) {
            v[0] = p.moveX, v[1] = p.moveY;
        } else {
            // The fields start with the reference point's own coordinates, so an unchanged entry
            // means a shift of zero.
            double x, y;
            GripReferencePoint(p.box, p.grip, x, y);
            v[0] = float(x), v[1] = float(y);
        }
        break;
    case 2:
        v[0] = p.angle;
        v[1] = p.mode == 1 ? p.centreRelX : p.centreAbsX;
        v[2] = p.mode == 1 ? p.centreRelY : p.centreAbsY;
        break;
    case 3:
        v[0] = p.scaleX, v[1] = p.scaleY;
        break;
    case 4:
        v[0] = p.sizeX, v[1] = p.sizeY;
        break;
    default:
        v[0] = p.slantH, v[1] = p.slantV;
        break;
    }
    // Rotation and percent go in steps of 1, the rest in steps of 0.1.
    p.step = p.function == 2 || p.function == 3 ? 1.0f : 0.1f;
}

// The bound holds in both directions: the field editor gets it as the upper limit and its negative
// as the lower.
float RangeOf(const TTransformPanelRun& p, int row) {
    if (p.function == 5) return 45;
    if (p.function == 2 && row == 0) return 360;
    return 10000;
}

void DrawRow(const TTransformPanelRun& p, int row) {
    const int n = RowLine(p, row);
    static const char* const kLabels[5][3] = {
        {"X", "Y", ""}, {"", "X", "Y"}, {"X", "Y", ""}, {"X", "Y", ""}, {"H", "V", ""}};
    Str255 label(kLabels[p.function - 1][row]);
    if (p.function == 2 && row == 0) label = Str255(GetText(2872, -3).view());
    SetColour(p.function == 2 && row > 0 ? 12 : 0);
    DrawTextAt(p.textColumn, int16_t(16 * n + 8 - 8), label);
    // Scaling has no steps: the place of the minus button takes a mirror button, which changes the
    // sign of the factor.
    const bool mirror = p.function == 3;
    DrawButton(Str255(""), Str255(mirror ? (row == 0 ? "Spiegeln" : "SpiegelnY") : "StepMinus"),
               p.buttons[7 + 3 * row], 260, 0, 0);
    if (!mirror) DrawButton(Str255(""), Str255("StepPlus"), p.buttons[9 + 3 * row], 260, 0, 0);
    DrawFieldNormal(int16_t((p.textColumn + 52) / 8), int16_t(n),
                    TrimLeadingBlanks(FormatFloat(9, 3, p.values[row]).view()));
}

void DrawPanel(TTransformPanelRun& p) {
    HideMouseCursor();
    // Comes first, as all the drawing below uses the rectangles and firstRow.
    PlaceButtons(p);
    const TPopupWindow& w = p.popup;
    FillRectangleRgb(w.x1, w.y1, w.x2, w.y2, RgbColour(192, 192, 192));
    DrawPopupFrame(w, GetText(1004, -20));
    static const char* const kIcons[5] = {"UmfPosit", "UmfDreh", "SkalierProz", "UmfGroesse",
                                          "UmfNeigen"};
    for (int i = 0; i < 5; ++i)
        DrawButton(Str255(""), Str255(kIcons[i]), p.buttons[2 + i], 260, 0,
                   p.function == i + 1 ? 2 : 0);
    const int r = p.firstRow;
    FillRectangleRgb(w.x1 + 3, int16_t(16 * r - 2), w.x2 - 3, int16_t(16 * r + 14),
                     RgbColour(255, 255, 160));
    SetColour(0);
    DrawTextAt(p.textColumn, int16_t(16 * r), GetText(int16_t(999 + p.function - 1), -20));
    for (int row = 0; row < RowCount(p); ++row) DrawRow(p, row);
    ShowKeyedPicture(Str255(p.function == 2 || p.function == 5 ? "UMFGrad" : "UMFPos"),
                     int16_t(p.textColumn + 88), int16_t(16 * r + 148), 56, 56, -1);
    // Scale and size show the state of the lock here, the other functions the mode. Slant has
    // neither, so its button is drawn in a different state and a click on it changes nothing.
    const uint16_t toggle =
        p.function == 3 || p.function == 4 ? (p.lock ? 2817 : 2818) : (p.mode == 1 ? 337 : 336);
    DrawTextButton(GetText(int16_t(toggle), -20), p.buttons[16], 260, p.function == 5 ? 7 : 0,
                   false);
    ShowKeyedPicture(Str255("UMFBezug"), int16_t(p.textColumn + 4), int16_t(16 * r + 144), 80, 64,
                     -1);
    for (int g = 1; g <= 9; ++g) {
        const TButtonRect& b = p.buttons[16 + g];
        SetFillStyle(1, g == p.grip ? 12 : 261);
        DrawRectangle(b.x1, b.y1, b.x2, b.y2);
    }
    if (p.duplicateAllowed)
        DrawButton(GetText(1005, -20), Str255("UmfDupliz"), p.buttons[26], 260, 0, 0);
    DrawButton(GetText(1006, -20), Str255("Mass"), p.buttons[27], 260, 0, 0);
}

// Steps, mirrors and edits of a row keep scale and size proportional when the lock is on.
void ChangeRow(TTransformPanelRun& p, int row, float newValue) {
    const float old = p.values[row];
    p.values[row] = newValue;
    if (!p.lock || (p.function != 3 && p.function != 4) || row > 1) return;
    float& other = p.values[1 - row];
    if (old != 0) other = other * newValue / old;
}

// Runs the panel; true when it was applied (p.result says how).
bool RunTransformPanel(TTransformPanelRun& p) {
    // The dimming and the popup are undone after the loop, and both an applied and a cancelled run
    // leave that way.
    DimScreen(80);
    HideMouseCursor();
    Cursor.CursorKind = 4;
    p.popup.x1 = int16_t(Win.ScreenMaxX - 176);
    p.popup.x2 = Win.ScreenMaxX;
    p.popup.y1 = int16_t(16 * (FrameAreas.SidePanelArea.top / 16) + 16);
    p.popup.y2 = int16_t(p.popup.y1 + 342 - 1);
    p.popup.lineCount = 22;
    OpenPopup(p.popup);
    // Only function, mode and reference point come from the last run; the values start from the
    // box and the defaults.
    p.function = TransformPanel.Function;
    p.mode = TransformPanel.Mode;
    p.grip = TransformPanel.Grip;
    // Starting with the present size means that an untouched size entry scales by 1.
    p.sizeX = p.box.Max.X - p.box.Min.X;
    p.sizeY = p.box.Max.Y - p.box.Min.Y;
    p.centreAbsX = (p.box.Min.X + p.box.Max.X) / 2;
    p.centreAbsY = (p.box.Min.Y + p.box.Max.Y) / 2;
    LoadValues(p);
    DrawPanel(p);
    // Stays 1 when F1 ends the input; the duplicate and OK buttons set their own result.
    p.result = 1;
    int row = 0;
    uint8_t end = 0;
    bool applied = false, cancelled = false;
    while (!applied && !cancelled) {
        TrackMouse();
        if (GetMouseButtons() == 2) {
            int hit = -1;
            for (int b = 0; b < kPanelButtons && hit < 0; ++b) {
                const TButtonRect& r = p.buttons[b];
                if (r.flag && Cursor.MouseX >= r.x1 && Cursor.MouseX <= r.x2 &&
                    Cursor.MouseY >= r.y1 && Cursor.MouseY <= r.y2)
                    hit = b;
            }
            if (hit == 0) {
                DragPopup(p.popup);
                // Redrawing also moves the button rectangles to the popup's new place.
                DrawPanel(p);
            } else if (hit == 1) {
                cancelled = true;
            } else if (hit >= 2 && hit <= 6) {
                // Store, switch, load: the entries are filed under the old function before the
                // rows are filled for the new one.
                StoreValues(p);
                p.function = uint8_t(hit - 1);
                LoadValues(p);
                row = 0;
                DrawPanel(p);
            } else if (hit >= 7 && hit <= 15) {
                // Button 12 gives (12 - 7) / 3 = 1 and a remainder of 2, the plus button of the
                // second row. Remainder 1 is the field itself, and a click there only moves the
                // input to that row.
                row = (hit - 7) / 3;
                const int which = (hit - 7) % 3;
                if (which != 1) {
                    if (p.function == 3)
                        ChangeRow(p, row, -p.values[row]);
                    else
                        ChangeRow(p, row, p.values[row] + (which == 0 ? -p.step : p.step));
                    DrawPanel(p);
                }
            } else if (hit == 16) {
                // The same order as for a change of function, because the rotation centre is kept
                // separately for each mode.
                StoreValues(p);
                if (p.function == 3 || p.function == 4)
                    p.lock ^= 1;
                else if (p.function != 5)
                    p.mode = p.mode == 1 ? 2 : 1;
                LoadValues(p);
                DrawPanel(p);
            } else if (hit >= 17 && hit <= 25) {
                p.grip = uint8_t(hit - 16);
                LoadValues(p);
                DrawPanel(p);
            } else if (hit == 26 || hit == 27) {
                p.result = hit == 26 ? 1 : 2;
                applied = true;
            }
            WaitMouseRelease();
            end = 0xFF; // a button, not a field, ended this step
            continue;
        }
        if (GetMouseButtons() == 4) {
            cancelled = true;
            break;
        }
        if (ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
            row = 0;
            DrawPanel(p);
        }
        // Acts on the key that ended the field in the pass before. After a click this is skipped,
        // so the row chosen by the click stands.
        if (end != 0xFF) {
            switch (end) {
            case EndAccept:
            case EndDown:
                // Moves down but stops at the last row, which is row 2 for rotation and row 1
                // otherwise.
                if (row == 0 || (row == 1 && p.function == 2)) ++row;
                break;
            case EndUp:
                if (row > 0) --row;
                break;
            case EndGoOn:
            case EndPgUp:
                row = 0;
                break;
            case EndPgDn:
                row = RowCount(p) - 1;
                break;
            case EndCancel:
                cancelled = true;
                continue;
            case EndF1:
                applied = true;
                continue;
            default:
                break;
            }
        }
        const int n = RowLine(p, row);
        // Edited in a copy, because ChangeRow still needs the old value for the ratio.
        float value = p.values[row];
        const float range = RangeOf(p, row);
        EditFloatField(value, int16_t((p.textColumn + 52) / 8), int16_t(n), range, -range, 3, end);
        ChangeRow(p, row, value);
        // With the lock on, the other row may have changed too, so the whole panel is redrawn.
        if (p.lock) DrawPanel(p);
    }
    // Runs after a cancel as well, so the next panel opens with the function, mode and reference
    // point last chosen.
    StoreValues(p);
    TransformPanel.Function = p.function;
    TransformPanel.Mode = p.mode;
    TransformPanel.Grip = p.grip;
    TransformPanel.Result = p.result;
    TransformPanel.X = p.values[0], TransformPanel.Y = p.values[1], TransformPanel.Z = p.values[2];
    ClosePopup(p.popup);
    UndimScreen();
    return applied;
}

} // namespace

// A number outside 0 to 27 gives a default rectangle.
TButtonRect TransformPanelButtonRect(int button) {
    return button >= 0 && button < kPanelButtons ? LastPanelButtons[button] : TButtonRect{};
}

// Runs the panel and applies its map once. The caller's box serves as the reference for the map
// and is measured anew only after the records have been saved.
void TransformSelectionNumerically(TButtonRect (&grips)[10], TExtentsPairH2R& box,
                                   bool duplicateAllowed) {
    if (!Drawing.MarkActive || VectorFileRecordCount(SelectionFileName().view()) <= 0) return;
    TTransformPanelRun p;
    p.box = box;
    p.duplicateAllowed = duplicateAllowed;
    if (!RunTransformPanel(p)) return;
    HideMouseCursor();
    // Taken only after the panel was confirmed, so a cancel leaves no undo step, and before the
    // records or the layer change.
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    TPath sel;
    LoadRecords(SelectionFileName().view(), sel);
    // For a duplicate the records go into the active layer at their old place, and the selection
    // becomes the moved copy. Otherwise they are erased from the screen. Both need the old
    // coordinates and so come before TransformRecords.
    if (p.result == 1 && p.duplicateAllowed) {
        if (!AppendToActiveLayer(sel)) return;
    } else {
        EraseRecords(sel);
    }
    // Uses the box from before the change, the one the panel's values refer to.
    TransformRecords(sel, TransformPanelMap(p.function, p.mode, p.grip, p.values[0], p.values[1],
                                            p.values[2], box));
    if (!SaveRecords(SelectionFileName().view(), sel, false)) {
        ShowErrorByNumber(8);
        return;
    }
    DrawRecordsInColour(sel, 12);
    GetFileExtents2D(SelectionFileName().view(), true, box);
    (void)grips;
    WaitMouseRelease();
}

// Measures the box from the selection file, so it does not depend on grips being shown.
// PressMarkButton follows whether the panel was applied, cancelled or not opened.
void TransformPanelCommand() {
    if (RequireSelectionAfterToolCheck()) {
        WaitMouseRelease();
        TExtentsPairH2R box;
        GetFileExtents2D(SelectionFileName().view(), true, box);
        TButtonRect grips[10];
        TransformSelectionNumerically(grips, box, true);
    }
    PressMarkButton();
}

void ResetTransformPanelButtons() {
    std::fill(std::begin(LastPanelButtons), std::end(LastPanelButtons), TButtonRect{});
}

} // namespace vumo
