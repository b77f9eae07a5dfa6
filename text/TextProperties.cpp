/*
 * Changes one property of the current text line at a time, by menu, font list, pitch dialog or
 * numeric stepper. Each path takes a copy of the current line, edits one field there and passes
 * the copy with a code to ApplyTextLineProperty, which stores it, places the following lines of
 * the block again and redraws. The Pick functions only edit a value passed in and report whether
 * it changed, while the Choose functions bind them to the current line. An undo snapshot has to be
 * taken before the first apply, because the apply writes to the line store.
 */
#include "text/TextProperties.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FieldRows.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HStepper_live.h"
#include "platform/SharedDialogs.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "text/TextFrameHooks.h"
#include "text/TextGeometry.h"
#include "text/TextWorkspace.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Paths.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vumo {

TTextBlockState TextBlock;
VUMO_STATE(TextBlock, Drawing);

namespace {

// Kinds 10 and 18 edit the width factor, and 11, 19 and 20 the field width. They differ in the
// width mode they demand and in range. The limits of kind 18 stand at 0 here because
// TextValueRange works them out from the line itself.
constexpr TTextValueKind kValueKinds[] = {
    {10, 1324, 6, 'V', -100.0f, 100.0f, ""},
    {11, 1325, 7, 'B', -9999.999f, 9999.999f, "[mm]"},
    {12, 1327, 9, 0, 0.0f, 100.0f, ""},
    {14, 1329, 11, 0, -9999.999f, 9999.999f, ""},
    {15, 1322, 5, 0, kMinTextHeight, 9999.99f, ""},
    {16, 1326, 8, 0, -50.0f, 50.0f, ""},
    {17, 1330, 12, 0, -359.999f, 359.999f, ""},
    {18, 1324, 6, 'T', 0.0f, 0.0f, ""},
    {19, 1325, 7, 'T', -9999.999f, 9999.999f, "[mm]"},
    {20, 1325, 7, 'B', -360.0f, 360.0f, "[\xB0]"},
};

// The mouse's point: choices open 32 pixels above it.
void MousePoint(int16_t& x, int16_t& y) {
    ReadMouse(x, y);
    // The limit at 0 keeps a click near the top edge on the screen: at y 20 the menu opens at 0,
    // not at -12.
    y = static_cast<int16_t>(std::max(0, y - 32));
}

} // namespace

// Copies just what the code names, so that other lines of a block keep the rest of their own
// settings. A code without a case changes nothing.
void CopyTextLineProperty(const TTextLine& from, TTextLine& to, int16_t code) {
    switch (code) {
    case PropDirection:
        to.Direction = from.Direction;
        break;
    case PropCase:
        to.CaseMode = from.CaseMode;
        break;
    case PropFont:
        to.FontName = from.FontName;
        break;
    case PropAlignment:
        to.Alignment = from.Alignment;
        break;
    case PropLayer:
        to.Layer = from.Layer;
        break;
    case PropWidthMode:
        to.WidthMode = from.WidthMode;
        // The two tests are separate because 'T' needs both values: 'B' brings the length, 'V' the
        // factor, 'T' the two together.
        if (from.WidthMode == 'B' || from.WidthMode == 'T') to.Length = from.Length;
        if (from.WidthMode == 'V' || from.WidthMode == 'T') to.WidthFactor = from.WidthFactor;
        break;
    case PropPitch:
        to.LinePitch = from.LinePitch;
        break;
    case PropWidthFactor:
        to.WidthFactor = from.WidthFactor;
        break;
    case PropLineWidth:
        to.Length = from.Length;
        break;
    case PropSpacing:
        to.Spacing = from.Spacing;
        break;
    case PropArcRadius:
        to.ArcRadius = from.ArcRadius;
        break;
    case PropHeight:
        to.Height = from.Height;
        break;
    case PropSlant:
        to.Slant = from.Slant;
        break;
    case PropAngle:
        to.Angle = from.Angle;
        break;
    default:
        break;
    }
}

// Works in a fixed order: find the block, draw the old lines, save line n, carry the change down
// the block, reload the current record, draw again. Line numbers count from 1, while the vector of
// lines counts from 0.
void ApplyTextLineProperty(int32_t n, const TTextLine& changed, int16_t code) {
    const bool blockMode = TextBlock.TextBlockMode != 0;
    // Height and pitch move the lines below even when only line n takes the new value, so the
    // whole block is needed for them in either mode.
    const bool whole = code == PropPitch || code == PropHeight || blockMode;
    int32_t first = n, last = n;
    FindTextBlock(n, whole, first, last);
    // Has to run before SaveTextLine, while the store still holds the lines as they were.
    DrawStoredTextLines(first, last, true);
    TTextLine line = changed;
    SaveTextLine(n, line);
    if (last > first) {
        // The block is read and written in one pass each: a block may hold thousands of lines.
        std::vector<TTextLine> lines = ReadAllTextLines();
        // Keeps the indexes below within the lines actually read.
        last = std::min(last, static_cast<int32_t>(lines.size()));
        if (blockMode && first != n)
            CopyTextLineProperty(changed, lines[static_cast<size_t>(first - 1)], code);
        for (int32_t i = first + 1; i <= last; ++i) {
            TTextLine& l = lines[static_cast<size_t>(i - 1)];
            if (blockMode || i == n) CopyTextLineProperty(changed, l, code);
            PlaceBelow(lines[static_cast<size_t>(i - 2)], l);
        }
        WriteTextLineRange(lines, first, last);
    }
    // The pass above may have moved line n, so the record in memory is read back from the store.
    // Its frame was computed for the earlier values and is cleared.
    if (n == TextStore.CurrentTextObject) {
        LoadTextLineParams(n, CurrentTextLine());
        ClearTextLineExtra(CurrentTextLine().Frame);
    }
    DrawStoredTextLines(first, last, false);
}

// Searches the table from the front; callers have to test for null before they use the row.
const TTextValueKind* FindTextValueKind(uint8_t kind) {
    for (const TTextValueKind& k : kValueKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// The step grows with the size of the value, whatever its sign. For a width, 8 gives 0.2, 50 gives
// 1 and 150 gives 5. The stepper receives it once, for the value it opens with.
float TextValueStep(uint8_t kind, float value) {
    const float a = std::fabs(value);
    switch (kind) {
    case 10:
    case 18:
        return a <= 2 ? 0.05f : 0.1f;
    case 11:
    case 19:
    case 20:
        return a <= 10 ? 0.2f : a <= 100 ? 1.0f : 5.0f;
    case 12:
        return a <= 5 ? 0.05f : 0.1f;
    case 14:
        return a <= 50 ? 0.5f : 1.0f;
    case 15:
        return a <= 0.05f ? 0.005f : a <= 0.5f ? 0.01f : a <= 10 ? 0.1f : 0.5f;
    default:
        return 1.0f;
    }
}

float GetTextLineValue(const TTextLine& l, uint8_t kind) {
    switch (kind) {
    case 10:
    case 18:
        return l.WidthFactor;
    case 11:
    case 19:
        return l.Length;
    case 12:
        return l.Spacing;
    case 14:
        return l.ArcRadius;
    case 15:
        return l.Height;
    case 16:
        return l.Slant;
    case 17:
        return l.Angle;
    case 20:
        // Arc length divided by radius is the angle in radians, and kDegree turns it into degrees:
        // a width of 157.08 at radius 100 reads as 90. A radius of 0 has no such angle and reads
        // as 0, which also avoids the division.
        return l.ArcRadius == 0 ? 0.0f
                                : static_cast<float>(l.Length / std::fabs(l.ArcRadius) / kDegree);
    default:
        return 0.0f;
    }
}

// Measures a copy, because MeasureTextLine writes the factor it settles on into the line it is
// given.
float WidthFactorTaken(const TTextLine& line) {
    TTextLine copy = line;
    float h = 0, length = 0;
    MeasureTextLine(TextStore.DrawingHeader, copy, h, length);
    return copy.WidthFactor;
}

void TextValueRange(const TTextLine& line, uint8_t kind, float& min, float& max) {
    const TTextValueKind* k = FindTextValueKind(kind);
    min = k ? k->min : 0.0f;
    max = k ? k->max : 0.0f;
    if (kind != 18) return;
    // The measure leaves the largest factor at which the text still fits its field.
    TTextLine copy = line;
    // Starts from a factor of 100 so that the field, not the line's present factor, limits the
    // result. The range is then symmetric, as negative factors are allowed too.
    copy.WidthFactor = 100.0f;
    float h = 0, length = 0;
    MeasureTextLine(TextStore.DrawingHeader, copy, h, length);
    max = std::fabs(copy.WidthFactor);
    min = -max;
}

void SetTextLineValue(TTextLine& l, uint8_t kind, float value) {
    float min = 0, max = 0;
    TextValueRange(l, kind, min, max);
    // A NaN would pass through the clamp unchanged, since its comparisons all fail, so a value
    // that is not finite leaves the line as it is.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, min, max);
    switch (kind) {
    case 10:
    case 18:
        l.WidthFactor = value;
        break;
    case 11:
    case 19:
        l.Length = value;
        break;
    case 12:
        l.Spacing = value;
        break;
    case 14:
        l.ArcRadius = value;
        break;
    case 15:
        l.Height = value;
        break;
    case 16:
        l.Slant = value;
        break;
    case 17:
        l.Angle = value;
        break;
    case 20:
        // The clamp above worked on degrees, at most 360 either way; only here does the value
        // become a length. At radius 100, 90 degrees store about 157.08. The radius counts without
        // its sign, so the sign of the angle decides that of the length.
        l.Length = static_cast<float>(std::fabs(l.ArcRadius) * value * kDegree);
        break;
    default:
        break;
    }
}

// An unknown kind returns before the snapshot and leaves no undo step. The single snapshot covers
// both applies, so one undo takes back the width mode together with the value.
void ChangeCurrentTextLineValue(uint8_t kind, float value) {
    const TTextValueKind* k = FindTextValueKind(kind);
    if (!k) return;
    SaveUndoSnapshot(UndoTextLines);
    const int32_t n = TextStore.CurrentTextObject;
    TTextLine w = CurrentTextLine();
    // The mode goes through first as a change of its own, because the second apply copies only the
    // field named by the kind.
    if (k->widthMode != 0 && w.WidthMode != k->widthMode) {
        w.WidthMode = k->widthMode;
        ApplyTextLineProperty(n, w, PropWidthMode);
    }
    SetTextLineValue(w, kind, value);
    ApplyTextLineProperty(n, w, kind);
}

// Reads the frame of the current line as it stands, so ComputeTextLineFrame has to have filled it
// before. Start1 and Start2 are in radians: 0.5236 and 2.0944 show as 30 and 120 degrees with a
// sweep of 90.
void ShowArcAngles(uint8_t kind) {
    const TTextLine& l = CurrentTextLine();
    const TTextFrame& f = l.Frame;
    const auto text = [](double v) { return FormatFloat(0, 3, static_cast<float>(v)).str(); };
    const double a = f.Start1 / kDegree, e = f.Start2 / kDegree;
    std::string shown;
    if (kind == 20) shown = "Breite=" + text(l.Length) + "mm  ";
    shown +=
        "AW=" + text(a) + "\xB0  EW=" + text(e) + "\xB0  WL=" + text(std::fabs(e - a)) + "\xB0";
    ShowBarInfo("AnzeigWi", Str255(shown));
}

void EditTextLineValue(uint8_t kind) {
    const TTextValueKind* k = FindTextValueKind(kind);
    if (!k) return;
    DimScreen(80);
    // Taken before the width mode is changed, so that a cancel restores the old mode as well as
    // the old value.
    SaveUndoSnapshot(UndoTextLines);
    const int32_t n = TextStore.CurrentTextObject;
    TTextLine w = CurrentTextLine();
    if (k->widthMode != 0 && w.WidthMode != k->widthMode) {
        w.WidthMode = k->widthMode;
        ApplyTextLineProperty(n, w, PropWidthMode);
    }
    float min = 0, max = 0;
    // The range is read after the mode has been set in w, since for kind 18 the measure works on
    // this very line.
    TextValueRange(w, kind, min, max);
    float value = GetTextLineValue(w, kind);
    Str255 label(TextFrame.SidePanelLabel(k->row).view().substr(0, 8));
    label += k->unit;
    // A line on an arc shows where its arc begins and ends while it changes.
    const bool arc = w.ArcRadius != 0;
    const auto showAngles = [kind, arc] {
        // The radius edit is let through even for a line that was straight at the start, because
        // its steps can turn it into an arc. The flag arc keeps the state from before the edit.
        if (!arc && kind != 14) return;
        TTextLine& l = CurrentTextLine();
        ClearTextLineExtra(l.Frame);
        // Every apply to the current line clears its frame, so the angles have to be computed
        // afresh before they are shown.
        ComputeTextLineFrame(TextStore.DrawingHeader, l, l.Frame, 13, 0, false);
        ShowArcAngles(kind);
    };
    if (arc) showAngles();
    WaitMouseRelease();
    ClearKeyBuffer();
    uint8_t result = 0;
    // The callback runs the full apply for each step, so the store and the drawing follow the
    // stepper. It gets v by reference and can hand back a corrected value.
    StepperDialogFloatLive(label, k->row, value, min, max, TextValueStep(kind, value), result,
                           [&](float& v) {
                               // The drawing shows every step at once.
                               SetTextLineValue(w, kind, v);
                               ApplyTextLineProperty(n, w, kind);
                               // A squeezed line may take another factor than the step (the
                               // store repairs a factor near 0, the field squeezes a wide one).
                               if (kind == 18) v = WidthFactorTaken(CurrentTextLine());
                               if (kind != 16) showAngles();
                           });
    // Result 3 is the cancel: the snapshot is put back, and then the header and the current record
    // are reloaded, since both in memory still hold the edited state. The other results write the
    // final value once more through the same clamp.
    if (result == 3) {
        UndoRedo(0);
        LoadTextHeader();
        LoadTextLineParams(n, CurrentTextLine());
        RedrawViewKind(2);
    } else {
        SetTextLineValue(w, kind, value);
        ApplyTextLineProperty(n, w, kind);
    }
    UndimScreen();
}

void ChooseSpacingUnit() {
    const int choice = ChooseIconMenuEntry(
        GetText(3209, -39), static_cast<int16_t>(Win.ScreenMaxX - 200),
        static_cast<int16_t>(ScreenLayout.GraphicArea.top + 112),
        {{GetText(3210, -20), "_TEXTBINMM"}, {GetText(3211, -20), "_TEXTBINGRAD"}});
    // Both kinds edit the same field, once as a length and once as an angle on the arc. Without a
    // choice nothing is changed.
    if (choice == 1) EditTextLineValue(11);
    if (choice == 2) EditTextLineValue(20);
}

// Each code is 64 times a vertical part, 3 for top down to 1 for bottom, plus a horizontal part of
// 12, 26 or 18 for left, middle and right. The centre cell is 2 * 64 + 26 = 154. Rows and columns
// outside the grid are drawn to its edge.
uint8_t AlignmentOfCell(int row, int column) {
    static constexpr uint8_t kCodes[3][3] = {{204, 218, 210}, {140, 154, 146}, {76, 90, 82}};
    return kCodes[std::clamp(row, 0, 2)][std::clamp(column, 0, 2)];
}

bool CellOfAlignment(uint8_t code, int& row, int& column) {
    // The low six bits give the column and the two bits above them the row: 82 splits into 18 and
    // 1, which is the bottom right cell.
    const int h = code & 63, v = code >> 6;
    column = h == 12 ? 0 : h == 26 ? 1 : h == 18 ? 2 : -1;
    row = v == 3 ? 0 : v == 2 ? 1 : v == 1 ? 2 : -1;
    return row >= 0 && column >= 0;
}

void LinePitchValues(float pitch, float height, float (&values)[3]) {
    // A pitch from 0 up counts tenths of the height; a negative one is a fixed gap in millimetres
    // with its sign turned. At height 10, pitch 15 and pitch -5 both show 150 percent, 15 mm and a
    // 5 mm gap. With height 0 the pitch is used as it stands, to avoid the division.
    const float v = pitch >= 0 || height == 0 ? pitch : (height - pitch) / height * 10.0f;
    values[0] = v * 10.0f;
    values[1] = v * height / 10.0f;
    values[2] = (v - 10.0f) * height / 10.0f;
}

float PitchFromRow(int row, float value, float height) {
    if (row == 1) return value / 10.0f;
    if (row == 2) return height == 0 ? 0.0f : value * 10.0f / height;
    // A gap above 0 is kept as the gap itself; none or an overlap as tenths of the height.
    if (value > 0) return -value;
    // At height 10 a gap of -2 gives 8, so the baselines are 80 percent of the height apart. A gap
    // of 0 gives 10.
    return height == 0 ? 0.0f : (value + height) / height * 10.0f;
}

void ChangeCurrentTextLine(int16_t code, const TTextLine& changed) {
    SaveUndoSnapshot(UndoTextLines);
    ApplyTextLineProperty(TextStore.CurrentTextObject, changed, code);
}

bool PickTextFontName(ShortString<12>& font, std::string_view sample) {
    std::string name(font.view());
    // Only a name without .HZE gets a new ending, after the old one is cut at its first dot, so
    // that the list opens on a name with that ending.
    if (name.find(".HZE") == std::string::npos) name = name.substr(0, name.find('.')) + ".HZE";
    Str255 chosen(name);
    SharedDialogs.FontChooser(chosen, sample);
    if (chosen.Empty() || chosen.view() == font.view()) return false;
    std::string picked(chosen.view());
    // The field holds 12 characters. A longer name first loses its extension, so SCHRIFTART01.HZE
    // is stored as SCHRIFTART01; if it is still too long, it is refused with a message and the
    // font stays.
    if (picked.size() > 12) picked = picked.substr(0, picked.rfind('.'));
    if (picked.size() > 12) {
        ShowInfo(GetText(4082, -39) + "\r" + GetText(4083, -39).view());
        return false;
    }
    font = ShortString<12>(picked);
    return true;
}

void ChooseTextFont() {
    TTextLine changed = CurrentTextLine();
    if (PickTextFontName(changed.FontName, CurrentTextLine().Text.view()))
        ChangeCurrentTextLine(PropFont, changed);
}

bool PickTextCase(char& mode, int16_t title) {
    int16_t x = 0, y = 0;
    MousePoint(x, y);
    const int choice = ChooseIconMenuEntry(
        GetText(title, -39), x, y, {{GetText(354, -8), "TeStGr"}, {GetText(355, -8), "TeStGK"}});
    if (choice == 0) return false;
    const char picked = choice == 1 ? 'G' : 'K';
    if (picked == mode) return false;
    mode = picked;
    return true;
}

void ChooseTextCase() {
    TTextLine changed = CurrentTextLine();
    if (PickTextCase(changed.CaseMode, 1302)) ChangeCurrentTextLine(PropCase, changed);
}

bool PickTextAlignment(uint8_t& alignment, int16_t title) {
    // The nine cells of the grid, top row first, each entry named by its picture.
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = static_cast<int16_t>(Win.ScreenMaxX - 200);
    menu.y = 40;
    menu.title = GetText(title, -39).view();
    static constexpr const char* kKeys[9] = {"TextModOL", "TextModOM", "TextModOR",
                                             "TextModML", "TextModMM", "TextModMR",
                                             "TextModUL", "TextModUM", "TextModUR"};
    static constexpr int16_t kTexts[9] = {4804, 4805, 4806, 4807, 4808, 4809, 4810, 4811, 4812};
    int row = 0, column = 0;
    const bool known = CellOfAlignment(alignment, row, column);
    for (int i = 0; i < 9; ++i) {
        menu.texts[i] = GetText(kTexts[i], -20).view();
        menu.keys[i] = std::string("1") + kKeys[i];
        // The cell of the present alignment gets state 2 and the others 1. A code outside the grid
        // marks none of them.
        menu.states[i] = known && i == row * 3 + column ? 2 : 1;
    }
    ShowIconMenu(menu);
    if (menu.result < 1 || menu.result > 9) return false;
    const uint8_t code = AlignmentOfCell((menu.result - 1) / 3, (menu.result - 1) % 3);
    if (code == alignment) return false;
    alignment = code;
    return true;
}

void ChooseAlignment() {
    TTextLine changed = CurrentTextLine();
    if (PickTextAlignment(changed.Alignment, 245)) ChangeCurrentTextLine(PropAlignment, changed);
}

bool PickTextDirection(bool arc, char& direction, int16_t title) {
    int16_t x = 0, y = 0;
    MousePoint(x, y);
    const int choice = ChooseIconMenuEntry(GetText(title, -39), x, y,
                                           {{GetText(356, -8), arc ? "TextKAPos" : "TestGK"},
                                            {GetText(357, -8), arc ? "TextKANeg" : "TestGKNeg"}});
    if (choice == 0) return false;
    const char picked = choice == 1 ? 'P' : 'N';
    if (picked == direction) return false;
    direction = picked;
    return true;
}

void ChooseTextDirection() {
    TTextLine changed = CurrentTextLine();
    if (PickTextDirection(changed.ArcRadius != 0, changed.Direction, 1303))
        ChangeCurrentTextLine(PropDirection, changed);
}

void ChooseWidthMode() {
    int16_t x = 0, y = 0;
    MousePoint(x, y);
    static constexpr char kModes[3] = {'V', 'B', 'T'};
    // Only the height comes from the mouse here; the column is fixed at the right of the screen. A
    // mode other than the three gives 0, so no entry is shown as current.
    const char mode0 = CurrentTextLine().WidthMode;
    const int current = mode0 == 'V' ? 1 : mode0 == 'B' ? 2 : mode0 == 'T' ? 3 : 0;
    const int choice = ChooseIconMenuEntry(
        "Textfeld", static_cast<int16_t>(Win.ScreenMaxX - 200), y,
        {{"Verzerrung", "TextVerzerr"}, {"Breite", "TextBreite"}, {"Textfeld", "GRAFTEXT"}},
        current);
    if (choice == 0 || kModes[choice - 1] == mode0) return;
    TTextLine changed = CurrentTextLine();
    changed.WidthMode = kModes[choice - 1];
    ChangeCurrentTextLine(PropWidthMode, changed);
}

namespace {
// The line pitch dialog: three rows that say the same distance in three ways.
struct TLinePitchDialog {
    TPopupWindow popup;
    TButtonRect ok, cancel;
    float height = 0, pitch = 0;

    // Gives a text row 16 pixels high, not a pixel position. It relies on y1 being a multiple of
    // 16, which PickLinePitch sees to.
    int16_t Row(int r) const { return static_cast<int16_t>(popup.y1 / 16 + 1 + r); }
    int16_t FieldColumn() const { return static_cast<int16_t>(popup.x2 / 8 - 9); }
    void DrawValues() const {
        float values[3];
        LinePitchValues(pitch, height, values);
        for (int r = 1; r <= 3; ++r)
            DrawFieldNormal(FieldColumn(), Row(r), Str255(Fixed(8, 3, values[r - 1])));
    }
    void DrawAll() {
        HideMouseCursor();
        DrawDialogFrame(popup, TrimTrailingSpaces(GetText(2076, -39).view()), false, ok, cancel);
        for (int r = 1; r <= 3; ++r) {
            SetColour(0);
            DrawTextSmall(static_cast<int16_t>(popup.x1 + 8), static_cast<int16_t>(16 * Row(r) + 4),
                          GetText(static_cast<int16_t>(2296 + r), -28));
        }
        DrawValues();
    }
};

// The repaint callback takes no arguments, so it finds the open dialog through this pointer. The
// dialog lives on the stack of PickLinePitch, which must reset the pointer before it returns.
TLinePitchDialog* OpenLinePitchDialog = nullptr;
VUMO_STATE(OpenLinePitchDialog, Command);

void RepaintLinePitchDialog() {
    if (OpenLinePitchDialog) OpenLinePitchDialog->DrawAll();
}

bool InsideRect(const TButtonRect& r, int16_t x, int16_t y) {
    // The edges themselves do not count as inside.
    return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
}
} // namespace

bool PickLinePitch(float height, float& pitch) {
    TLinePitchDialog d;
    d.height = height, d.pitch = pitch;
    const int16_t x1 = static_cast<int16_t>(((Win.ScreenMaxX + 1) / 2 - 160) / 8 * 8);
    // Rounding down to whole text rows keeps the fields level with the box: with ScreenMaxY 1023,
    // 465 becomes 464, and the three values stand in rows 31 to 33.
    const int16_t y1 = static_cast<int16_t>(((Win.ScreenMaxY + 1) / 2 - 47) / 16 * 16);
    d.popup.x1 = x1, d.popup.y1 = y1;
    d.popup.x2 = static_cast<int16_t>(x1 + 320), d.popup.y2 = static_cast<int16_t>(y1 + 94);
    d.popup.lineCount = 7;
    d.popup.cellAligned = 1;
    DimScreen(80);
    HideMouseCursor();
    OpenLinePitchDialog = &d;
    OpenPopupWithCallback(RepaintLinePitchDialog, d.popup);
    d.DrawAll();
    SetArrowCursor();
    int row = 1;
    uint8_t result = 0;
    while (result == 0) {
        float values[3];
        // Worked out again on each pass, so an edit in one row shows at once in the other two.
        LinePitchValues(d.pitch, height, values);
        float v = values[row - 1];
        // A gap of minus the height puts both baselines at the same place, a distance of 0. The
        // other two rows cannot go below 0 either.
        const float lowest = row == 3 ? -height : 0.0f;
        uint8_t code = EndGoOn;
        EditFloatField(v, d.FieldColumn(), d.Row(row), 9999.999f, lowest, 3, code);
        if (ScreenFrame.ScreenState != 0) {
            // A repaint ended the field, not the user.
            ScreenFrame.ScreenState = 0;
            d.DrawAll();
            continue;
        }
        // An untouched value must not be converted back. At height 10, merely passing through the
        // gap row would turn a pitch of 15 into -5, which no longer follows the height.
        if (v != values[row - 1]) d.pitch = PitchFromRow(row, v, height);
        d.DrawValues();
        // A mouse click ended the field. Its position is read before the wait for release, as the
        // mouse may move meanwhile. A click on a value row makes that row current; one outside the
        // rows and buttons leaves the row as it is.
        if (code == EndAccept && GetMouseButtons() == 2) {
            int16_t mx = 0, my = 0;
            ReadMouse(mx, my);
            WaitMouseRelease();
            if (InsideRect(d.ok, mx, my))
                result = EndF1;
            else if (InsideRect(d.cancel, mx, my))
                result = EndCancel;
            else
                for (int r = 1; r <= 3; ++r)
                    if (my / 16 == d.Row(r)) row = r;
            continue;
        }
        // For the other ways a field can end, this moves the row between 1 and 3 or sets the
        // result that ends the loop.
        StepFieldRow({1, 3, nullptr, false, false}, code, row, result);
    }
    OpenLinePitchDialog = nullptr;
    ClosePopupWithCallback(d.popup);
    UndimScreen();
    // The last value typed stands, whether the dialog ended with OK or with Cancel.
    if (d.pitch == pitch) return false;
    pitch = d.pitch;
    return true;
}

void EditLinePitch() {
    TTextLine changed = CurrentTextLine();
    float pitch = changed.LinePitch; // the packed field, edited in an aligned copy
    if (!PickLinePitch(changed.Height, pitch)) return;
    changed.LinePitch = pitch;
    ChangeCurrentTextLine(PropPitch, changed);
}

} // namespace vumo
