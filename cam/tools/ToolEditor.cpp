/*
 * Runs the dialog in which tool records are edited, and supplies its labels, help numbers,
 * templates and pictures. RunToolEditor keeps the state in one TEditor and loops: it redraws what
 * has changed, lets EditRow edit the field in focus, and turns the returned end code or mouse
 * button into a move, a menu or the end. Edits go straight into the caller's array, so the entry
 * points that must be able to cancel work on a copy and take it over on OK. Field rows are
 * numbered from 9, and the same numbers choose labels, limits, help lines and the field that
 * CopyToolField copies.
 */
#include "cam/tools/ToolEditor.h"

#include "cam/tools/ToolLibrary.h"
#include "kernel/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_files.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HInputBoxes.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/HToolProfile.h"
#include "platform/HTrack.h"
#include "platform/PictureServices.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "platform/WindowTitle.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kValueColumn = 36;  // the detail panel's fields
constexpr int16_t kSwitchColumn = 50; // the step switches of variant 1, beside their depths
// The section lies right of the fields below the name row (whose entry number and colour reach
// past the section's left edge), with the path pictures under it above the help line.
constexpr int16_t kSectionX1 = 416, kSectionY1 = 176, kSectionX2 = 632, kSectionY2 = 327;
// The title line: the caption and its buttons; the form begins below it.
constexpr int16_t kTitleBottom = 26;
// The row of list and template buttons above the fields ends here.
constexpr int16_t kButtonsBottom = 16 * 8 + 24;
constexpr int kFirstRow = 9;
// Codes of this dialog beside the field end codes.
constexpr uint8_t kLeftClick = 200, kRightClick = 201;

// The state of one run of the dialog. The tools array belongs to the caller and must hold at least
// last + 1 records.
struct TEditor {
    Str255 title;
    TToolRecord* tools = nullptr;
    int16_t index = 0;
    int16_t last = 0;
    uint8_t variant = 0;
    bool table = false;
    int row = kFirstRow, top = 0, lastRow = 20, windowRows = 24;
    TToolRecord clip{}; // empty while its version byte is 0
    // The field the clipboard was filled for, 0 for the whole tool; pasting goes by it and not by
    // the label clicked then.
    uint8_t clipKind = 0;
    int32_t diameter = 0;
    TPopupWindow popup;
    TButtonRect help, open, saveAs, ok, cancel, up, down, up5, down5, templates, diameterButton;
    // A copy of the record the section was last drawn from, compared by DrawSection to skip
    // needless redraws.
    TToolRecord drawn{};
    bool drawnValid = false;

    // The reference follows index, so it has to be fetched again after a move to another entry.
    TToolRecord& Cur() { return tools[index]; }
    bool Diameter() const { return diameter == 1; }
};

// ---- Fields ----------------------------------------------------------------------------------

bool IsSwitchRow(uint8_t variant, int r) {
    return variant == 1 && r >= 22 && r % 2 == 0;
}
bool IsSwitchRow(const TEditor& e, int r) {
    return IsSwitchRow(e.variant, r);
}
// Integer division puts a depth and its switch on the same step: rows 21 and 22 give 0, rows 29
// and 30 give 4.
int StepOfRow(int r) {
    return (r - 21) / 2;
} // variant 1: step depth or switch 0..4

// Turns a field row into a text row of the window. The growing offset leaves text rows 15 and 23
// blank between the groups: row 13 goes to 14, row 14 to 16, row 20 to 22 and row 21 to 24. In
// variant 1 a depth and its switch share a line.
int ScreenRow(const TEditor& e, int r) {
    if (r <= 13) return r + 1;
    if (r <= 20) return r + 2;
    if (e.variant == 1) return 24 + StepOfRow(r);
    return r + 3;
}

int16_t FieldColumn(const TEditor& e, int r) {
    return IsSwitchRow(e, r) ? kSwitchColumn : kValueColumn;
}

// The rows shown doubled while the dialog works in diameters. The records hold radii in both
// modes, so display and input have to convert.
bool RadiusRow(int r) {
    return r == 10 || r == 11 || r == 13;
}

int16_t LabelOf(const TEditor& e, int r) {
    return ToolFieldLabel(e.variant, e.Diameter(), r);
}

Str255 IconOf(const TEditor& e, int r) {
    static const char* kIcons[12] = {"WerkzNam", "WERKZSNR", "WerkzFrS", "WerkzFWi",
                                     "WerkzFrK", "WerkzFEt", "WerkzOff", "WerkzVXY",
                                     "WerkzEVZ", "WerkzSpd", "WerkzStZ", "WerkzWSt"};
    if (r <= 20) return Str255(kIcons[r - kFirstRow]);
    // A switch stands on the line of its depth, which already has the icon.
    if (IsSwitchRow(e, r)) return Str255();
    if (e.variant == 1 || r == 21) return Str255("WerkzSMX");
    if (r == 22) return Str255(e.variant == 2 ? "WerkzSbh" : "SpanEintWi");
    return Str255("WerkzSof");
}

bool LastRowValid(const TEditor& e, int r) {
    return r >= kFirstRow && r <= e.lastRow;
}

// Place (byte offset in the packed record), limits and whether the field holds a whole number.
struct TFieldValue {
    size_t offset = 0;
    float minimum = 0, maximum = 0;
    bool whole = false;
};

// Copies the bytes instead of using a float pointer, because a field of the packed record need not
// be aligned for a float.
float GetAt(const TToolRecord& t, size_t offset) {
    float v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&t) + offset, 4);
    return v;
}
void PutAt(TToolRecord& t, size_t offset, float v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&t) + offset, &v, 4);
}

// Describes the float fields. The name, the tool number in row 20 and the switches are not stored
// as floats, so callers must deal with those rows before they ask here.
TFieldValue FieldOf(TEditor& e, int r) {
    const TToolRecord& t = e.Cur();
    switch (r) {
    case 10:
        return {offsetof(TToolRecord, SnR), 0.1f, 99.999f};
    case 11:
        return {offsetof(TToolRecord, FrS), 0.0f, t.SnR};
    // The upper limit is the SnR the tool has at this moment, so the limit moves when row 10 is
    // changed.
    case 12:
        return {offsetof(TToolRecord, FWi), 0.0f, 89.999f};
    case 13:
        return {offsetof(TToolRecord, FrK), 0.0f, 99.999f};
    case 14:
        return {offsetof(TToolRecord, FEt), 0.0f, 999.999f};
    case 15:
        return {offsetof(TToolRecord, Off), 0.0f, 999.999f};
    case 16:
        return {offsetof(TToolRecord, VXY), 0.0f, 99.999f};
    case 17:
        return {offsetof(TToolRecord, EVZ), 0.0f, 99.999f};
    case 18:
        return {offsetof(TToolRecord, Spd), 0.0f, 99999.0f, true};
    case 19:
        return {offsetof(TToolRecord, StZ), 0.0f, 99999.0f, true};
    default:
        break;
    }
    if (e.variant == 1) {
        // A depth may not be less than the one of the step before. Row 25 is step 2: its value
        // lies 8 bytes into StepDepths and its minimum is the depth of step 1. The first step has
        // no predecessor and takes 0.01.
        const int k = StepOfRow(r);
        return {offsetof(TToolRecord, StepDepths) + 4 * static_cast<size_t>(k),
                k == 0
                    ? 0.01f
                    : GetAt(t, offsetof(TToolRecord, StepDepths) + 4 * static_cast<size_t>(k - 1)),
                999.999f};
    }
    // Variant 1 has returned above, so from here on rows 21 to 23 have their meaning for the other
    // variants.
    if (r == 21) return {offsetof(TToolRecord, SMX), 0.0f, 999.999f};
    if (r == 22)
        return e.variant == 2 ? TFieldValue{offsetof(TToolRecord, Sbh), 0.0f, 999.999f}
                              : TFieldValue{offsetof(TToolRecord, SpanEintWi), 0.0f, 90.0f};
    return {offsetof(TToolRecord, Sof), 0.0f, 99.0f};
}

Str255 FieldText(TEditor& e, int r) {
    TToolRecord& t = e.Cur();
    if (r == kFirstRow) return Str255(t.Name.view());
    if (r == 20) return IntToStr32(t.WSt, 0).view();
    if (IsSwitchRow(e, r)) return GetText((t.StepFlags >> StepOfRow(r)) & 1 ? 799 : 798, -8);
    const TFieldValue f = FieldOf(e, r);
    float v = GetAt(t, f.offset);
    // Doubled for display alone; the record is not touched. A stored SnR of 1.5 is shown as 3 in
    // diameter mode.
    if (e.Diameter() && RadiusRow(r)) v *= 2.0f;
    return f.whole ? Str255(IntToStr32(static_cast<int32_t>(std::lrint(v)), 0).view())
                   : TrimLeadingBlanks(FormatFloat(8, 3, v).view());
}

// ---- Drawing ---------------------------------------------------------------------------------

Str255 ListValue(float v, int width, int decimals) {
    return FormatFloat(Wrap16(width), Wrap16(decimals), v);
}

// Builds a line from fixed widths so that the values stand under the icons of DrawHeader. The six
// blanks behind the number leave room for the colour box, which DrawListLines paints over cells 5
// to 8.
Str255 ListLine(const TToolRecord& t, int n) {
    std::string s = IntToStr32(n, 3).str() + std::string(6, ' ');
    std::string name = t.Name.str().substr(0, 15);
    name.resize(15, ' ');
    s += name;
    const float frs = t.FrS;
    // The column has five cells, so decimals are given up as the value grows: two up to 9.99, one
    // up to 99.9, and above that the fixed text 99.9 stands in.
    s += frs <= 9.99f   ? ListValue(frs, 5, 2).str()
         : frs <= 99.9f ? ListValue(frs, 5, 1).str()
                        : "99.9 ";
    s += ListValue(t.FWi, 6, 2).str() + ListValue(t.FrK, 5, 2).str();
    for (float v : {t.FEt, t.Off, t.VXY, t.EVZ}) s += ListValue(v, 6, 2).str();
    // The spindle speed is listed in thousands: 40000 appears as 40.
    s += ListValue(t.Spd / 1000.0f, 5, 0).str() + ListValue(t.StZ, 5, 0).str() +
         ListValue(t.WSt, 4, 0).str();
    return Str255(s.substr(0, 80));
}

void DrawColourBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TColourCode colour) {
    SetColour(274);
    SetFillStyle(1, colour);
    DrawRectangle(x1, y1, x2, y2);
}

// Shows five entries from top on in text rows 3 to 7, which are the pixels 48 to 127 that
// ListEntryAt tests. Whoever moves the list must change both.
void DrawListLines(TEditor& e) {
    HideMouseCursor();
    for (int k = 0; k < 5; ++k) {
        const int n = e.top + k;
        const int16_t row = Wrap16(3 + k);
        // Lines behind the last entry are blanked, as a longer part of the list may have stood
        // there before.
        if (n > e.last) {
            WriteCellText(0, row, Blanks(79), 15, 274);
            continue;
        }
        const bool current = n == e.index;
        WriteCellText(0, row, ListLine(e.tools[n], n), current ? 9 : 15, current ? 15 : 274);
        DrawColourBox(40, Wrap16(16 * row + 4), 72, Wrap16(16 * row + 15), e.tools[n].Far);
    }
}

// Writes one field in its resting or highlighted colours. FieldRowAt uses the same widths of 20, 4
// and 10 cells to find the field under the mouse.
void DrawField(TEditor& e, int r, bool highlighted) {
    const int16_t row = Wrap16(ScreenRow(e, r));
    const int16_t column = FieldColumn(e, r);
    const int width = r == kFirstRow ? 20 : IsSwitchRow(e, r) ? 4 : 10;
    Str255 text = FieldText(e, r);
    // Padding to the full width wipes out what a longer earlier value left behind.
    text = PadRight(text.view().substr(0, static_cast<size_t>(width)), width);
    WriteCellText(column, row, text, highlighted ? 274 : 15, highlighted ? 15 : 274);
}

void DrawRowLabel(TEditor& e, int r) {
    const int16_t row = Wrap16(ScreenRow(e, r));
    const int16_t label = LabelOf(e, r);
    // Label 0 marks a switch row, whose line is already labelled by its step depth.
    if (label == 0) return;
    const Str255 icon = IconOf(e, r);
    WriteCellText(3, row, PadRight(GetText(label, -30).view(), 32), 260, 274);
    if (icon.Length() > 0) DrawNamedBitmap(6, Wrap16(16 * row + 1), 16, 16, icon, host::RopSrcCopy);
}

// The window's last text row shows the help line of the field in focus.
int HelpRow(const TEditor& e) {
    return e.windowRows - 1;
}

// Redraws the fields of the current entry. The cleared area ends left of the section and above the
// help line, so neither needs a redraw when just the entry changes.
void DrawPanel(TEditor& e) {
    HideMouseCursor();
    // From below the buttons down to the help line, both of which stay.
    FillRectangleRgb(2, kButtonsBottom + 1, Wrap16(kSectionX1 - 4), Wrap16(16 * HelpRow(e) - 1),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    for (int r = kFirstRow; r <= e.lastRow; ++r) {
        DrawRowLabel(e, r);
        DrawField(e, r, false);
    }
    // Row 9 also shows the entry number and the tool's colour.
    WriteCellText(kValueColumn + 21, Wrap16(ScreenRow(e, kFirstRow)),
                  PadRight((Str255("#") + IntToStr32(e.index, 0).view()).view(), 4), 260, 274);
    DrawColourBox(Wrap16(8 * (kValueColumn + 26)), Wrap16(16 * ScreenRow(e, kFirstRow) + 4),
                  Wrap16(8 * (kValueColumn + 29)), Wrap16(16 * ScreenRow(e, kFirstRow) + 15),
                  e.Cur().Far);
    // Variant 0 shows Weg beside row 19 when it is above zero; the field is for display and cannot
    // be reached by the cursor.
    if (e.variant == 0 && e.Cur().Weg > 0.0f)
        WriteCellText(kValueColumn + 11, Wrap16(ScreenRow(e, 19)), FormatFloat(10, 1, e.Cur().Weg),
                      260, 274);
}

// Lists the values whose change makes DrawSection draw again. Feeds, spindle speed and tool number
// are left out, so editing them causes no flicker.
bool SectionChanged(const TToolRecord& a, const TToolRecord& b) {
    return a.SnR != b.SnR || a.FrS != b.FrS || a.FWi != b.FWi || a.FrK != b.FrK || a.FEt != b.FEt ||
           a.SMX != b.SMX || a.Name.view() != b.Name.view();
}

void DrawSection(TEditor& e, bool force) {
    const TToolRecord& t = e.Cur();
    // RunToolEditor calls this in each round of its loop, so an unchanged tool must return here at
    // once. DrawAll forces the drawing because it has just cleared the window.
    if (!force && e.drawnValid && !SectionChanged(t, e.drawn)) return;
    e.drawn = t;
    e.drawnValid = true;
    HideMouseCursor();
    // Variant 3 has no profile mode of its own here and is drawn with mode 0.
    DrawToolProfile(kSectionX1, kSectionY1, kSectionX2, kSectionY2, t,
                    e.variant == 3 ? 0 : e.variant);
    // The area is cleared first because a kind of 0 draws no picture, and the one of the previous
    // tool would stay.
    FillRectangleRgb(kSectionX1, Wrap16(kSectionY2 + 4), kSectionX2, Wrap16(kSectionY2 + 40),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    if (t.PathKind != 0)
        DrawNamedBitmap(kSectionX1, Wrap16(kSectionY2 + 6), 32, 32, PathKindPictureKey(t.PathKind),
                        host::RopSrcCopy);
    if (t.StepKind != 0)
        DrawNamedBitmap(Wrap16(kSectionX1 + 40), Wrap16(kSectionY2 + 6), 32, 32,
                        StepKindPictureKey(t.StepKind), host::RopSrcCopy);
}

// A straight cutter whose tip is narrower than its depth gets a warning in the title line.
bool NarrowTip(const TToolRecord& t) {
    // FrS is a radius, hence the factor 2. With FrS 1 a depth of 3 warns, since 2 is less than 3,
    // while a depth of 2 does not.
    return t.FWi < 0.01f && 2.0f * t.FrS < t.FEt;
}

// The title line alone, so that a warning coming or going leaves the form below as it is.
void DrawTitle(TEditor& e) {
    HideMouseCursor();
    const bool warn = NarrowTip(e.Cur());
    const Str255 title = warn ? Str255(GetText(1505, -39).str() + " " + GetText(2887, -39).str() +
                                       " " + GetText(2888, -39).str())
                              : e.title;
    DrawTitleWithFileButtons(0, 0, 639, kTitleBottom, title, warn ? 5 : 1, e.help, e.open, e.saveAs,
                             e.ok, e.cancel);
    if (warn) SignalAttention();
}

// The help line of the field in focus, in the window's last text row: its glyphs from the row's
// top, so that they end above the window's frame.
void DrawHelpLine(TEditor& e) {
    HideMouseCursor();
    const TToolFieldHelp h = ToolFieldHelp(e.variant, e.row);
    std::string text = GetText(h.first, -40).str();
    // A second number of 0 means that the help consists of one text.
    if (h.second != 0) text += " " + GetText(h.second, -40).str();
    text.resize(kToolHelpLineWidth, ' ');
    const int16_t y = Wrap16(16 * HelpRow(e));
    FillRectangleRgb(2, y, 637, Wrap16(y + 13), static_cast<uint32_t>(Scheme.UiColorPanel));
    SetColour(274);
    ResetDrawMode();
    DrawCellGlyphs(8, Wrap16(y + 1), Str255(text));
}

void DrawButtons(TEditor& e) {
    const int16_t y = kButtonsBottom - 22;
    PlaceIconButton(e.up, 8, y, Str255("PfeilAuf"));
    PlaceIconButton(e.down, 32, y, Str255("PfeilAb"));
    PlaceIconButton(e.up5, 56, y, Str255("DPfeilAuf"));
    PlaceIconButton(e.down5, 80, y, Str255("DPfeilAb"));
    PlaceIconButton(e.templates, 112, y, Str255("_WZTYPAUSW"));
    // The leading 1 is the flag that Inside asks for; without it the button would be drawn but
    // never hit.
    e.diameterButton = TButtonRect{1, 144, y, 260, Wrap16(y + 22)};
    DrawTextButton(GetText(e.Diameter() ? 4170 : 4171, -14), e.diameterButton, 260, 274, false);
}

// The pixel positions belong to the columns built by ListLine, so a changed width there needs a
// new position here.
void DrawHeader() {
    static const struct {
        int16_t x;
        const char* key;
    } kIcons[] = {{16, "Werkzeug"},  {40, "WerkzFar"},  {80, "WerkzNam"},  {208, "WerkzFrS"},
                  {256, "WerkzFWi"}, {296, "WerkzFrK"}, {344, "WerkzFEt"}, {392, "WerkzOff"},
                  {440, "WerkzVXY"}, {488, "WerkzEVZ"}, {528, "WerkzSpd"}, {568, "WerkzStZ"},
                  {600, "WerkzWSt"}};
    for (const auto& i : kIcons) DrawNamedBitmap(i.x, 32, 16, 16, Str255(i.key), host::RopSrcCopy);
}

// Draws from the back to the front: the frame and title first, then the form's background, and
// after that the parts that lie on it. The section is forced because the background has just
// covered it.
void DrawAll(TEditor& e) {
    HideMouseCursor();
    DrawTitleBar(0, 0, 639, Wrap16(16 * e.windowRows - 1), Str255(), 1);
    DrawTitle(e);
    FillRectangleRgb(2, kTitleBottom + 1, 637, Wrap16(16 * e.windowRows - 3),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    DrawHeader();
    DrawListLines(e);
    DrawButtons(e);
    DrawPanel(e);
    DrawSection(e, true);
    DrawHelpLine(e);
}

// ---- Editing one field -----------------------------------------------------------------------

void EditSwitch(TEditor& e, int r, uint8_t& code) {
    // Row 26 is step 2 and so has the bit value 4.
    const uint8_t bit = static_cast<uint8_t>(1u << StepOfRow(r));
    code = EndGoOn;
    // The click that chose this row may still be held down and would otherwise end the editing at
    // once.
    WaitMouseRelease();
    while (code == EndGoOn) {
        DrawField(e, r, true);
        PumpAndUpdateButtons();
        const uint8_t b = GetMouseButtons();
        if (b != 0) {
            // Either button ends the loop. RunToolEditor reads the buttons again and replaces this
            // code with its own click code, so a right click opens the menu and does not cancel
            // the dialog.
            code = b >= 4 ? EndCancel : EndAccept;
            break;
        }
        if (!KeyPressed()) {
            WaitForInput(kInputWaitLimitMs);
            continue;
        }
        const uint8_t k = ReadKey();
        // A 0 announces a special key, whose second part ReadNavigationKey takes and turns into an
        // end code.
        if (k == 0)
            ReadNavigationKey(code);
        else if (k == 'C' || k == 'c')
            e.Cur().StepFlags |= bit;
        else if (k == 'S' || k == 's')
            e.Cur().StepFlags &= static_cast<uint8_t>(~bit);
        else if (k == 13)
            code = EndAccept;
        else if (k == 27)
            code = EndCancel;
    }
    DrawField(e, r, false);
}

// Lets the user edit one field and returns in code how it was left. The kinds of field that are
// not floats are sorted out first; the rest go through the offset and limits of FieldOf.
void EditRow(TEditor& e, int r, uint8_t& code) {
    TToolRecord& t = e.Cur();
    const int16_t row = Wrap16(ScreenRow(e, r));
    if (r == kFirstRow) {
        Str255 text(t.Name.view());
        EditTextField(kValueColumn, row, 20, 0, text, 274, 261, code);
        // A cancelled entry keeps the old name.
        if (code != EndCancel) t.Name = ShortString<40>(text.view().substr(0, 40));
    } else if (r == 20) {
        int32_t v = t.WSt;
        EditIntField(v, 9999, 0, kValueColumn, row, code);
        // The limits of 0 to 9999 fit into 16 bits, so nothing is cut off.
        t.WSt = static_cast<uint16_t>(v);
    } else if (IsSwitchRow(e, r)) {
        EditSwitch(e, r, code);
    } else {
        const TFieldValue f = FieldOf(e, r);
        if (f.whole) {
            int32_t v = static_cast<int32_t>(std::lrint(GetAt(t, f.offset)));
            EditIntField(v, static_cast<int32_t>(f.maximum), static_cast<int32_t>(f.minimum),
                         kValueColumn, row, code);
            PutAt(t, f.offset, static_cast<float>(v));
        } else {
            // Value and limits are scaled together and the result is divided again. In diameter
            // mode SnR accepts 0.2 to 199.998, and a typed 4 is stored as 2.
            const float scale = e.Diameter() && RadiusRow(r) ? 2.0f : 1.0f;
            float v = GetAt(t, f.offset) * scale;
            EditFloatField(v, kValueColumn, row, f.maximum * scale, f.minimum * scale, 3, code);
            if (e.variant == 1 && r >= 21)
                v = std::nearbyint(v * 1000.0f) / 1000.0f; // step depths to 0.001
            // Divides by the same scale, so the record keeps its radius whichever mode is shown.
            PutAt(t, f.offset, v / scale);
        }
    }
    DrawField(e, r, false);
}

// ---- Entry moves -------------------------------------------------------------------------------

void ShowIndex(TEditor& e) {
    if (e.index < e.top) e.top = e.index;
    if (e.index > e.top + 4) e.top = e.index - 4;
}

void NextEntry(TEditor& e) {
    if (e.index < e.last) {
        ++e.index;
        ShowIndex(e);
    } else {
        BeepBySoundMode();
    }
}

void PreviousEntry(TEditor& e) {
    if (e.index > 0) {
        --e.index;
        ShowIndex(e);
    } else {
        BeepBySoundMode();
    }
}

// Goes back to multiples of five: from 12 to 10, from 10 to 5, and from anything below 5 to 0. It
// beeps when it is already at 0.
void FiveUp(TEditor& e) {
    if (e.index < 5) {
        if (e.index == 0) BeepBySoundMode();
        e.index = 0;
    } else {
        e.index = static_cast<int16_t>(e.index % 5 == 0 ? e.index - 5 : e.index / 5 * 5);
    }
    e.top = e.index;
}

// Goes forward to the next multiple of five, from 12 to 15. The test leaves at least five entries
// ahead, so the target cannot pass the last one; nearer to the end it beeps and takes the last
// entry.
void FiveDown(TEditor& e) {
    if (e.index < e.last - 4) {
        e.index = static_cast<int16_t>((e.index / 5 + 1) * 5);
    } else {
        BeepBySoundMode();
        e.index = e.last;
    }
    // Keeps five entries in view at the end of the list; with fewer than five entries the view
    // begins at 0.
    e.top = std::max(0, std::min<int>(e.index, e.last - 4));
}

// ---- Right-click menu --------------------------------------------------------------------------

int16_t FieldNameMessage(uint8_t kind, uint8_t variant) {
    static const int16_t kNames[12] = {542,  2901, 2902, 2904, 2903, 2906,
                                       2905, 2907, 2908, 2909, 2910, 1608};
    if (kind >= 9 && kind <= 20) return kNames[kind - 9];
    if (kind == 21) return 3630;
    if (kind == 22) return variant == 2 ? 3631 : 2854;
    return 3632;
}

// Copies one field, or the whole tool for kind 0, to the entries typed as a list. Unreadable input
// gives a message and changes nothing.
void ApplyToList(TEditor& e, uint8_t kind) {
    Str255 text;
    uint8_t code = 0;
    const Str255 prompt = Str255("(") + GetText(816, -39) + ": 1,3,7-11 15)";
    FilteredTextEntry(GetText(3639, -39) + " #", prompt, text, 0, Str255(kNumberListCharacters), 5,
                      30, code);
    if (code == EndCancel) return;
    uint8_t flags[kNumberListSize] = {};
    if (!ParseNumberList(text.view(), flags)) {
        ShowInfo(GetText(3640, -39) + "!");
        return;
    }
    // Numbers above the last entry are ignored, and the current entry is skipped because it is the
    // source.
    for (int n = 0; n <= e.last && n < kNumberListSize; ++n)
        if (flags[n] && n != e.index) CopyToolField(kind, e.variant, e.Cur(), e.tools[n]);
}

// The menu behind a right click. Kind 0 stands for the whole tool and other kinds for the field of
// that row; copying to other entries uses this kind, pasting the one remembered with the
// clipboard.
void ToolCopyMenu(TEditor& e, uint8_t kind) {
    TIconMenu m;
    InitIconMenuBox(m);
    const Str255 number = Str255(" #") + IntToStr32(e.index, 0).view();
    const Str255 title = kind == 0 ? GetText(3635, -39) + number
                                   : GetText(3633, -39) + " " +
                                         GetText(FieldNameMessage(kind, e.variant), -39) + " " +
                                         GetText(3634, -39) + number;
    m.title = ShortString<49>(title.view().substr(0, 49));
    const struct {
        int16_t text;
        const char* key;
    } entries[4] = {
        {3636, "Kopieren_W"}, {3637, "Einfuegen"}, {3638, "Werkzeug"}, {3639, "WerkzWSt"}};
    for (int i = 0; i < 4; ++i) {
        Str255 t = GetText(entries[i].text, -39);
        if (i == 3) t = t + " #";
        m.texts[i] = ShortString<49>(t.view());
        m.keys[i] = ShortString<20>(entries[i].key);
    }
    if (e.clip.Version == 0) m.states[1] = 2; // greyed while the clipboard is empty
    ShowIconMenu(m);
    switch (m.result) {
    case 1:
        e.clip = e.Cur();
        // If row 11 was copied, a paste started from the label of row 14 still writes FrS.
        e.clipKind = kind;
        break;
    case 2:
        // Asked again here, so that an empty clipboard can never overwrite the tool.
        if (e.clip.Version != 0) CopyToolField(e.clipKind, e.variant, e.clip, e.Cur());
        break;
    case 3:
        for (int n = 0; n <= e.last; ++n)
            if (n != e.index) CopyToolField(kind, e.variant, e.Cur(), e.tools[n]);
        break;
    case 4:
        ApplyToList(e, kind);
        break;
    default:
        break;
    }
}

// ---- Template picker ---------------------------------------------------------------------------

void ToolTypePicker(TEditor& e) {
    // The window holds four rows of five pictures, each 87 by 95 pixels at a spacing of 92 by 104.
    TPopupWindow p;
    p.x1 = 154, p.y1 = 128, p.x2 = 154 + 476 - 1, p.y2 = 128 + 448 - 1;
    p.lineCount = 28;
    OpenPopup(p);
    TButtonRect cancel;
    DrawTitleBar(p.x1, p.y1, p.x2, p.y2, GetText(2889, -39), 1);
    InitCancelButton(Wrap16(p.x2 - 26), Wrap16(p.y1 + 4), cancel);
    // Drawing and hit test both use these two functions, so the picture clicked is the one that
    // was drawn.
    auto cellX = [&](int c) { return Wrap16(p.x1 + 10 + 92 * c); };
    auto cellY = [&](int r) { return Wrap16(p.y1 + 30 + 104 * r); };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            DrawToolProfile(cellX(c), cellY(r), Wrap16(cellX(c) + 87), Wrap16(cellY(r) + 95),
                            ToolTemplate(r, c), 3);
    // Waits for the end of the click that opened the picker, which would otherwise count as a
    // choice.
    WaitMouseRelease();
    for (;;) {
        PumpAndUpdateButtons();
        if (KeyPressed() && ReadKey() == 27) break;
        const uint8_t b = GetMouseButtons();
        if (b == 0) {
            WaitForInput(kInputWaitLimitMs);
            continue;
        }
        if (b >= 4 || ClickedInRect(cancel)) break;
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        bool picked = false;
        for (int r = 0; r < 4 && !picked; ++r)
            for (int c = 0; c < 5 && !picked; ++c)
                if (mx >= cellX(c) && mx <= cellX(c) + 87 && my >= cellY(r) &&
                    my <= cellY(r) + 95) {
                    // Templates come with colour 0, so the entry's own colour is saved and put
                    // back.
                    const int16_t colour = e.Cur().Far;
                    e.Cur() = ToolTemplate(r, c);
                    e.Cur().Far = colour;
                    picked = true;
                }
        if (picked) break;
        // The click hit the gaps or the frame: the picker stays open, and the wait keeps one long
        // press from being handled again and again.
        WaitMouseRelease();
    }
    WaitMouseRelease();
    ClosePopup(p);
}

// ---- Clicks ------------------------------------------------------------------------------------

bool Inside(const TButtonRect& b, int x, int y) {
    // A button with flag 0 is never hit, which is how the table buttons are turned off. Points on
    // the border do not count.
    return b.flag && x > b.x1 && x < b.x2 && y > b.y1 && y < b.y2;
}

// The field row whose label lies at the point; 0 for none.
int LabelRowAt(const TEditor& e, int x, int y, int lastLabelRow) {
    if (x >= 8 * kValueColumn) return 0;
    for (int r = kFirstRow; r <= std::min(e.lastRow, lastLabelRow); ++r) {
        if (LabelOf(e, r) == 0) continue;
        const int sr = ScreenRow(e, r);
        if (y >= 16 * sr + 2 && y <= 16 * sr + 17) return r;
    }
    return 0;
}

// The row whose field lies at the point (its cells as DrawField writes them); 0 for none.
int FieldRowAt(const TEditor& e, int x, int y) {
    // The column has to be tested as well as the line, because in variant 1 a depth and its switch
    // lie side by side.
    for (int r = kFirstRow; r <= e.lastRow; ++r) {
        const int sr = ScreenRow(e, r), column = FieldColumn(e, r);
        const int width = r == kFirstRow ? 20 : IsSwitchRow(e, r) ? 4 : 10;
        if (y >= 16 * sr && y < 16 * (sr + 1) && x >= 8 * column && x < 8 * (column + width))
            return r;
    }
    return 0;
}

int ListEntryAt(const TEditor& e, int y) {
    if (y < 48 || y >= 128) return -1;
    const int n = e.top + (y - 48) / 16;
    return n <= e.last ? n : -1;
}

// Replaces the edited records with the stored table, up to the last entry of this dialog; edits
// not stored before are gone. The table is put on the heap because of its size.
void ReloadFromTable(TEditor& e) {
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    std::memcpy(static_cast<void*>(e.tools), table->Tools,
                sizeof(TToolRecord) * static_cast<size_t>(e.last + 1));
}

void StoreIntoTable(const TEditor& e) {
    auto table = std::make_unique<TToolTable>();
    // The stored table is read first so that what lies behind the copied entries survives the
    // writing.
    ReadToolTable(*table);
    std::memcpy(static_cast<void*>(table->Tools), e.tools,
                sizeof(TToolRecord) * static_cast<size_t>(e.last + 1));
    WriteToolTable(*table);
}

void ToggleDiameter(TEditor& e) {
    e.diameter = e.diameter == 1 ? 0 : 1;
    // The mode is stored at once and so outlasts the dialog, even a cancelled one.
    WriteParamGroup(81, e.diameter);
}

// Acts on a left click; returns the dialog's end (8 OK, 3 cancel) or 0.
uint8_t LeftClick(TEditor& e, bool& redrawAll) {
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    if (Inside(e.ok, x, y)) return EndF1;
    if (Inside(e.cancel, x, y)) return EndCancel;
    if (const int n = ListEntryAt(e, y); n >= 0) {
        // Another tool is picked: what is typed next begins with its first field.
        if (n != e.index) e.row = kFirstRow;
        e.index = static_cast<int16_t>(n);
        return 0;
    }
    int row = LabelRowAt(e, x, y, e.variant == 2 || e.variant == 3 ? 23 : 20);
    if (row == 0) row = FieldRowAt(e, x, y);
    if (row) {
        e.row = row;
        return 0;
    }
    // These buttons change the entry but keep the row, so the same field can be followed through
    // several tools.
    if (Inside(e.up, x, y))
        PreviousEntry(e);
    else if (Inside(e.down, x, y))
        NextEntry(e);
    else if (Inside(e.up5, x, y))
        FiveUp(e);
    else if (Inside(e.down5, x, y))
        FiveDown(e);
    else if (Inside(e.templates, x, y))
        ToolTypePicker(e), redrawAll = true;
    else if (Inside(e.diameterButton, x, y))
        ToggleDiameter(e), redrawAll = true;
    else if (e.table && Inside(e.help, x, y))
        SharedDialogs.ShowHelpByNumber(944), redrawAll = true;
    else if (e.table && Inside(e.open, x, y)) {
        // The import works on the stored table, so the dialog's array has to be loaded again to
        // show it.
        ImportToolTable();
        ReloadFromTable(e);
        redrawAll = true;
    } else if (e.table && Inside(e.saveAs, x, y)) {
        // The export is given no records, so the edits must be in the stored table before it runs.
        // This write does not wait for the OK of the dialog.
        StoreIntoTable(e);
        ExportToolTable();
        redrawAll = true;
    }
    return 0;
}

void RightClick(TEditor& e) {
    int16_t x = 0, y = 0;
    // The position is taken before waiting for the release, so moving the mouse with the button
    // held does not change the target.
    ReadMouse(x, y);
    WaitMouseRelease();
    if (const int n = ListEntryAt(e, y); n >= 0) {
        e.index = static_cast<int16_t>(n);
        // The list is drawn again before the menu opens, so that the marked line is the tool the
        // menu acts on.
        DrawListLines(e);
        ToolCopyMenu(e, 0);
        return;
    }
    const int r = LabelRowAt(e, x, y, e.variant == 2 || e.variant == 3 ? 23 : 20);
    if (r) ToolCopyMenu(e, static_cast<uint8_t>(r));
}

} // namespace

// ---- Field labels and help lines ---------------------------------------------------------------

int16_t ToolFieldLabel(uint8_t variant, bool diameter, int r) {
    static const int16_t kBase[12] = {542, 543, 544, 545, 546, 547, 548, 549, 550, 551, 552, 553};
    if (r < kFirstRow) return 0;
    if (r <= 20) {
        if (diameter && RadiusRow(r)) return r == 10 ? 4172 : r == 11 ? 4173 : 4174;
        return kBase[r - kFirstRow];
    }
    if (variant == 1) return IsSwitchRow(variant, r) ? 0 : Wrap16(800 + StepOfRow(r));
    if (r == 21) return 1286;
    if (r == 22) return variant == 2 ? 1287 : 3529;
    return 1288;
}

TToolFieldHelp ToolFieldHelp(uint8_t variant, int r) {
    // Rows 9-20 in order, then step depth, step switch, SMX, Sbh, plunge angle and Sof.
    int k = 0;
    if (r >= kFirstRow && r <= 20)
        k = r - kFirstRow;
    else if (variant == 1)
        k = IsSwitchRow(variant, r) ? 13 : 12;
    else if (r == 21)
        k = 14;
    else if (r == 22)
        k = variant == 2 ? 15 : 16;
    else
        k = 17;
    // Each field has two consecutive messages: row 11 gives k = 2 and so 6114 and 6115.
    const int16_t first = Wrap16(6110 + 2 * k);
    return {first, Wrap16(first + 1)};
}

// ---- Templates and field copies
// ------------------------------------------------------------------

TToolRecord ToolTemplate(int row, int column) {
    TToolRecord t{};
    InitToolRecord(t, 0);
    t.VXY = 1.0f, t.EVZ = 0.8f, t.Spd = 40000.0f, t.WSt = 1;
    const int c = column;
    switch (row) {
    case 0: {
        static const float fet[5] = {2, 3, 4, 3, 3}, frs[5] = {1, 1.5f, 2, 0.05f, 0.05f},
                           fwi[5] = {0, 0, 0, 59, 59}, snr[5] = {3, 3, 3, 1.5f, 2},
                           smx[5] = {1, 1.5f, 2, 3, 3};
        // This row holds two groups, columns 0 to 2 with straight flanks and columns 3 and 4 with
        // a flank angle of 59, and each has its own name.
        t.Name = GetText(c < 3 ? 2890 : 2891, -39).view();
        t.FEt = fet[c], t.FrS = frs[c], t.FWi = fwi[c], t.SnR = snr[c], t.SMX = smx[c];
        t.Sbh = 1.0f, t.Sof = 10.0f;
        break;
    }
    case 1: {
        static const float frs[5] = {0.1f, 0.15f, 0.2f, 0.1f, 0.15f}, fwi[5] = {20, 20, 20, 25, 25};
        t.Name = GetText(2892, -39).view();
        t.FEt = 0.2f, t.FrS = frs[c], t.FWi = fwi[c], t.SnR = 2.0f;
        break;
    }
    case 2: {
        static const float frs[5] = {0.05f, 0.1f, 0.2f, 0.4f, 0.8f};
        t.Name = GetText(2893, -39).view();
        t.FEt = 1.0f, t.FrS = frs[c], t.FWi = 30.0f, t.SnR = 2.0f;
        break;
    }
    default: {
        static const float fwi[5] = {25, 20, 10, 0, 0}, frk[5] = {0.2f, 0.5f, 1, 2, 3},
                           snr[5] = {2, 2, 2, 2, 3};
        t.Name = GetText(2894, -39).view();
        // FrS is 0 in this group, and FrK rises from 0.2 to 3 across the columns.
        t.FEt = 0, t.FrS = 0, t.FWi = fwi[c], t.FrK = frk[c], t.SnR = snr[c];
        break;
    }
    }
    return t;
}

// Copies the field of one row between two tools; an unknown kind copies nothing.
void CopyToolField(uint8_t kind, uint8_t variant, const TToolRecord& from, TToolRecord& to) {
    switch (kind) {
    case 0: {
        // The colour belongs to the entry and not to the tool, so it survives the copy of a whole
        // record.
        const int16_t colour = to.Far;
        to = from;
        to.Far = colour;
        break;
    }
    case 9:
        to.Name = from.Name;
        break;
    case 10:
        to.SnR = from.SnR;
        break;
    case 11:
        to.FrS = from.FrS;
        break;
    case 12:
        to.FWi = from.FWi;
        break;
    case 13:
        to.FrK = from.FrK;
        break;
    case 14:
        to.FEt = from.FEt;
        break;
    case 15:
        to.Off = from.Off;
        break;
    case 16:
        to.VXY = from.VXY;
        break;
    case 17:
        to.EVZ = from.EVZ;
        break;
    case 18:
        to.Spd = from.Spd;
        break;
    case 19:
        to.StZ = from.StZ;
        break;
    case 20:
        to.WSt = from.WSt;
        break;
    case 21:
        to.SMX = from.SMX;
        break;
    case 22:
        // Row 22 shows a different field in variant 2, so the copy has to follow the variant the
        // dialog runs in.
        if (variant == 2)
            to.Sbh = from.Sbh;
        else
            to.SpanEintWi = from.SpanEintWi;
        break;
    case 23:
        to.Sof = from.Sof;
        break;
    default:
        break;
    }
}

// ---- The dialog
// ----------------------------------------------------------------------------------

bool RunToolEditor(const Str255& title, TToolRecord* tools, int16_t& index, int16_t last,
                   uint8_t variantIn, bool tableMode) {
    TEditor e;
    e.tools = tools;
    // The bounds come first, since the index is clamped to the last entry next.
    e.last = std::clamp<int16_t>(last, 0, kToolCount - 1);
    e.table = tableMode;
    ReadParamGroup(81, e.diameter);
    HideMouseCursor();
    DimScreen(80);
    e.index = std::clamp<int16_t>(index, 0, e.last);
    const int16_t start = e.index;
    // The flag in variantIn makes the editing begin at row 14, the depth FEt. The mask below then
    // keeps the variant number alone.
    e.row = (variantIn & kToolEditorDepthRow) ? 14 : kFirstRow;
    e.variant = static_cast<uint8_t>(variantIn & 0x7F);
    switch (e.variant) {
    case 1:
        e.windowRows = 30, e.lastRow = 30;
        break;
    case 2:
        e.windowRows = 28, e.lastRow = 23;
        break;
    case 3:
        e.windowRows = 27, e.lastRow = 22;
        break;
    default:
        e.windowRows = 24, e.lastRow = 20;
        e.variant = 0;
        break;
    }
    e.title = title + "  (" + IntToStr32(e.last, 0).view() + ")";
    e.top = std::min<int>(e.index, std::max(0, e.last - 4));
    e.top = std::min(e.top, 195);
    e.help.flag = e.open.flag = e.saveAs.flag = tableMode ? 1 : 0;
    e.ok.flag = e.cancel.flag = 1;
    e.up.flag = e.down.flag = e.up5.flag = e.down5.flag = e.templates.flag = 1;
    e.popup.x1 = 0, e.popup.y1 = 0, e.popup.x2 = 639, e.popup.y2 = Wrap16(16 * e.windowRows - 1);
    e.popup.lineCount = Wrap16(e.windowRows);
    OpenPopup(e.popup);
    DrawAll(e);

    uint8_t end = 0;
    // These remember what is on the screen, so that a round of the loop redraws just the parts
    // that no longer fit.
    int shownIndex = e.index, shownRow = e.row;
    bool warned = NarrowTip(e.Cur());
    while (end != EndCancel && end != EndF1) {
        if (e.index != shownIndex) {
            ShowIndex(e);
            DrawListLines(e);
            DrawPanel(e);
            shownIndex = e.index;
        }
        DrawSection(e, false);
        // Checked in each round, because an edit as well as a move to another tool can bring the
        // warning or end it.
        if (NarrowTip(e.Cur()) != warned) {
            warned = !warned;
            DrawTitle(e);
        }
        if (e.row != shownRow) {
            DrawHelpLine(e);
            shownRow = e.row;
        }
        uint8_t code = EndGoOn;
        EditRow(e, e.row, code);
        // The list shows the same values as the field, so the edited entry is written again.
        DrawListLines(e);
        // A pressed button ended the field, and its meaning replaces the code the field returned.
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 2)
            code = kLeftClick;
        else if (buttons >= 4)
            code = kRightClick;
        switch (code) {
        case EndAccept:
            if (e.row < e.lastRow)
                ++e.row;
            else if (CheckToolValues(e.Cur(), ToolNeedsAll) > 2)
                SignalAttention();
            else if (e.index < e.last)
                NextEntry(e), e.row = kFirstRow;
            else
                BeepBySoundMode();
            break;
        case EndDown:
            if (e.row < e.lastRow)
                ++e.row;
            else if (e.index < e.last)
                NextEntry(e), e.row = kFirstRow;
            else
                BeepBySoundMode();
            break;
        case EndUp:
            if (e.row > kFirstRow)
                --e.row;
            else if (e.index > 0)
                PreviousEntry(e), e.row = e.lastRow;
            else
                BeepBySoundMode();
            break;
        case EndPgDn:
            NextEntry(e);
            break;
        case EndPgUp:
            PreviousEntry(e);
            break;
        case EndF1:
            end = EndF1;
            break;
        case EndCancel:
            end = EndCancel;
            break;
        case kLeftClick: {
            bool redrawAll = false;
            end = LeftClick(e, redrawAll);
            WaitMouseRelease();
            // The full redraw already shows the new entry, so the loop need not draw the list and
            // panel a second time.
            if (redrawAll) DrawAll(e), shownIndex = e.index;
            break;
        }
        case kRightClick:
            RightClick(e);
            DrawAll(e);
            shownIndex = e.index;
            break;
        default:
            break;
        }
        // Editing must never start in a row the variant does not have.
        if (!LastRowValid(e, e.row)) e.row = kFirstRow;
    }
    ClosePopup(e.popup);
    UndimScreen();
    // The caller gets back the entry it started with, after clamping.
    if (end == EndCancel) {
        index = start;
        return false;
    }
    index = e.index;
    return true;
}

bool EditToolArray(const Str255& title, TToolRecord* tools, int16_t& index, int16_t last,
                   uint8_t variant) {
    return RunToolEditor(title, tools, index, last, variant, false);
}

// Edits a copy of the stored table and writes it back on OK. A cancel drops the copy, apart from
// what an import or export has stored by itself.
bool SelectToolFromTable(int16_t& index, int16_t last, uint8_t variant) {
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    const bool ok = RunToolEditor(GetText(540, -39), table->Tools, index, last, variant, true);
    if (ok) WriteToolTable(*table);
    table.reset();
    UpdateWindowTitle(kProgramVersion);
    WaitMouseRelease();
    return ok;
}

bool SelectTool(int16_t index, int16_t variant) {
    // The editor may move to another entry; the copy keeps that choice from going any further.
    int16_t copy = index;
    return SelectToolFromTable(copy, kToolCount - 1, static_cast<uint8_t>(variant));
}

bool EditSingleTool(TToolRecord& tool) {
    auto tools = std::make_unique<TToolTable>();
    // The other entries are given defaults and layer colours, although the last index of 0 keeps
    // the editor on the first one.
    for (int16_t n = 0; n < kToolCount; ++n) {
        tools->Tools[n] = TToolRecord{};
        InitToolRecord(tools->Tools[n], LayerColour(n));
    }
    tools->Tools[0] = tool;
    int16_t index = 0;
    // The caller's tool is not touched on cancel, as the editing happened in the local table.
    if (!EditToolArray(GetText(1509, -39), tools->Tools, index, 0, 0)) return false;
    tool = tools->Tools[0];
    return true;
}

void ToolSelectHook() {
    int16_t index =
        static_cast<int16_t>(std::clamp<int32_t>(ParamDialogs.ToolChooserValue, 0, kToolCount - 1));
    SelectToolFromTable(index, kToolCount - 1,
                        static_cast<uint8_t>(ParamDialogs.ToolChooserVariant));
    // After a cancel this is the starting value again, clamped to the table.
    ParamDialogs.ToolChooserValue = index;
}

// ---- Pictures
// ------------------------------------------------------------------------------------

void DrawToolProfile(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TToolRecord tool,
                     uint8_t mode) {
    DrawToolProfileBox(x1, y1, x2, y2, tool, mode);
}

// Draws an entry of the table and also returns its record in tool.
void DrawTableToolProfile(uint16_t entry, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                          TToolRecord& tool) {
    // The high bit marks a choice without a tool: the caller gets a default record, and an empty
    // box is drawn.
    if (entry & 0x8000) {
        tool = TToolRecord{};
        InitToolRecord(tool, 0);
        DrawInputBox(x1, y1, x2, y2, 0);
        return;
    }
    GetTool(static_cast<int16_t>(entry), tool);
    DrawToolProfile(x1, y1, x2, y2, tool, 0);
}

// Several kinds share a picture, and one without its own, 0 included, gets the key leer.
Str255 PathKindPictureKey(uint8_t kind) {
    switch (kind) {
    case 10:
        return Str255("Stempel");
    case 15:
        return Str255("SpiegelFl");
    case 20:
    case 23:
        return Str255("Projektionen");
    case 21:
    case 22:
        return Str255("PSchraege");
    case 24:
        return Str255("PPolyRad");
    case 25:
        return Str255("PSattel");
    case 26:
        return Str255("PEllipse");
    case 28:
        return Str255("PLiegKegel");
    case 29:
    case 30:
        return Str255("PPolylinie");
    case 31:
    case 33:
        return Str255("PStuetzpkt");
    case 32:
        return Str255("PPolyring");
    case 40:
        return Str255("Relief");
    case 50:
        return Str255("FrKorr2D");
    case 60:
        return Str255("SCHRAUSS");
    case 70:
        return Str255("Bohrung");
    case 80:
        return Str255("IMPORT");
    default:
        return Str255("leer");
    }
}

Str255 StepKindPictureKey(uint8_t kind) {
    return Str255(kind == 1 ? "SpanTiefen" : "leer");
}

void ShowArchivePicture(const Str255& archiveName, const Str255& pictureName, int16_t x1,
                        int16_t y1, int16_t x2, int16_t y2, int16_t margin) {
    const std::string name = pictureName.str();
    // The search runs from the end, so a name with several dots keeps just its last extension:
    // a.b.bmp is extracted to _BildDat.bmp. Without a dot the work name has none either.
    const size_t dot = name.rfind('.');
    const Str255 work =
        Str255("_BildDat") + (dot == std::string::npos ? std::string() : name.substr(dot));
    ExtractArchivePicture(archiveName, pictureName, work);
    // The extraction returns no result, so a missing work file is the sign that there is nothing
    // to show.
    if (!FileExistsChecked(work.view())) return;
    ShowPictureFile(work, TButtonRect{1, x1, y1, x2, y2}, margin);
    TFile f;
    AssignFileChecked(f, work.view());
    // The work file is needed just for the display and is removed once the picture is drawn.
    EraseFileChecked(f);
}

} // namespace vumo
