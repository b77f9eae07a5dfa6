// The automatic sign layout: width fit, borders and options, the three layouts and the menu.
#include "text/AutoSign.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HChoiceLists.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HStepper.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/HelpTopics.h"
#include "text/PlainText.h"
#include "text/TextLineRender.h"
#include "text/TextServices.h"
#include "text/TextViewer.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>

namespace vumo {

// ---- Width fit -----------------------------------------------------------------------------

namespace {
// Lines that fail this test are left out when lengths are compared. They can still be given a
// width factor, because the passes that write factors do not ask again.
bool Measurable(const TTextLine& l) {
    return !TextLineParamsInvalid(l) && l.Layer <= 50;
}
// The natural length of a line (width mode 'V', factor 1).
float NaturalLength(const TTextHeader& h, const TTextLine& l) {
    // The measuring runs on a copy, so the width mode, factor and frame of the caller's line stay
    // as they are.
    TTextLine c = l;
    c.WidthMode = 'V';
    c.WidthFactor = 1.0f;
    ClearTextLineExtra(c.Frame);
    ComputeTextLineFrame(h, c, c.Frame, 13, 0, false);
    return c.Length;
}

// Fits the lines first up to but not including last; last is cut to the size of the set, and an
// empty range changes nothing. Mode 1 treats every line by itself, mode 2 finds one factor for the
// whole range, and any other mode finds one factor per letter height.
void FitRange(TTextLineSet& set, size_t first, size_t last, int mode, float w) {
    last = std::min(last, set.Lines.size());
    if (first >= last) return;
    // The usable width w plays no part in this mode: the line gets width mode 'T' with factor 1,
    // and its frame is computed on a copy before the parameters are taken over.
    if (mode == 1) {
        for (size_t i = first; i < last; ++i) {
            TTextLine& l = set.Lines[i];
            TTextLine c = l;
            c.WidthMode = 'T';
            c.WidthFactor = 1.0f;
            ClearTextLineExtra(c.Frame);
            ComputeTextLineFrame(set.Header, c, c.Frame, 13, 0, false);
            // Only the parameter part changes; the frame is computed again when drawn.
            std::memcpy(static_cast<void*>(&l), &c, kTextLineParamSize);
        }
        return;
    }
    if (mode == 2) {
        // The longest natural length sets the factor for all lines of the range, so their
        // proportions to each other stay equal. With a longest line of 200 and a usable width of
        // 150, every line gets 0.75.
        float longest = 0;
        for (size_t i = first; i < last; ++i)
            if (Measurable(set.Lines[i]))
                longest = std::max(longest, NaturalLength(set.Header, set.Lines[i]));
        // This mode only shrinks: a range whose longest line already fits is left untouched.
        if (longest <= w) return;
        for (size_t i = first; i < last; ++i) set.Lines[i].WidthFactor = w / longest;
        return;
    }
    // One factor per letter height: the longest line of every height fills the width.
    std::map<int64_t, float> longest;
    // Heights are compared as whole thousandths, so tiny float differences do not split a group:
    // 12.3 becomes the key 12300.
    auto key = [](float h) { return static_cast<int64_t>(std::llround(double(h) * 1000)); };
    for (size_t i = first; i < last; ++i) {
        const TTextLine& l = set.Lines[i];
        if (!Measurable(l)) continue;
        const int64_t k = key(l.Height);
        auto it = longest.find(k);
        if (it == longest.end()) {
            // At most 1000 different heights are tracked. A line of a further height finds no
            // entry in the second pass and gets factor 1.
            if (longest.size() >= 1000) continue;
            it = longest.emplace(k, 0.0f).first;
        }
        it->second = std::max(it->second, NaturalLength(set.Header, l));
    }
    // A second pass is needed because the longest line of a height is known only after all lines
    // were measured. Unlike mode 2 this can also stretch: a longest line of 80 in a width of 100
    // gives 1.25.
    for (size_t i = first; i < last; ++i) {
        TTextLine& l = set.Lines[i];
        const auto it = longest.find(key(l.Height));
        // The test for a length above zero keeps the division valid when nothing of that height
        // has a measurable extent.
        l.WidthFactor = it != longest.end() && it->second > 0 ? w / it->second : 1.0f;
    }
}
} // namespace

// Splits the set into ranges for FitRange. Signs lie one after the other with LineCount lines
// each, so with 3 lines per sign the second sign covers the indices 3 to 5. Scope 1 fits each sign
// on its own; mode 1 needs no such split, since it handles each line alone.
void FitSignLineWidths(TTextLineSet& set, const TSignSettings& s, bool firstSignOnly) {
    const float w = SignUsableWidth(s);
    // A stored mode outside 1 to 3 is pulled to the nearest valid one. The unary plus turns the
    // field of the packed record into a plain value, because std::clamp and std::max take
    // references.
    const int mode = std::clamp<int>(+s.FitMode, 1, 3);
    const size_t n = static_cast<size_t>(std::max(1, +s.LineCount));
    if (firstSignOnly) {
        FitRange(set, 0, n, mode, w);
    } else if (s.FitScope == 1 && mode != 1) {
        // SignCount may promise more signs than the set has lines; FitRange cuts or skips the
        // ranges that run past the end.
        for (int32_t k = 0; k < std::max(1, +s.SignCount); ++k)
            FitRange(set, static_cast<size_t>(k) * n, static_cast<size_t>(k + 1) * n, mode, w);
    } else {
        FitRange(set, 0, set.Lines.size(), mode, w);
    }
}

// ---- Dialogs -------------------------------------------------------------------------------

TTextLine DefaultSignLine() {
    TTextLine l;
    // Only the parameter part is read from the group, so the rest of the line has to be cleared
    // separately below. Stored parameters that fail the check are replaced by the built-in
    // defaults.
    ReadParamGroup(38, &l, static_cast<uint16_t>(kTextLineParamSize));
    if (TextLineParamsInvalid(l)) SetDefaultTextLine(l);
    ClearTextLineExtra(l.Frame);
    return l;
}

// The order matters: the background goes first, then the frame over it, and the draw mode is reset
// before the text lines so that they do not inherit the frame's mode and colour.
void RedrawSignPlate() {
    RedrawFile(WorkFile(kVekAR2), 2);
    SetDrawModeColour(13, 12);
    DrawWorldRect(View.WorkArea);
    ResetDrawMode();
    DrawTextLines();
}

namespace {
// Works from the stored settings and the stored line set. A caller that has changed either must
// have written it back first, or the fit uses the old values.
void FitAndStore(bool firstSignOnly) {
    const auto s = ReadGroup<TSignSettings>();
    TTextLineSet set = LoadTextLineSet();
    FitSignLineWidths(set, s, firstSignOnly);
    SaveTextLineSet(set);
}

// Puts the plate's lower left corner at the origin and makes the plate the world window, so that
// whatever is drawn next is scaled to it.
void SetPlate(float w, float h) {
    View.WorkArea.lowerLeft.X = View.WorkArea.lowerLeft.Y = 0;
    View.WorkArea.upperRight.X = w;
    View.WorkArea.upperRight.Y = h;
    SetWorldWindow(View.WorkArea);
}

void EditTextsAfterLayout() {
    const auto s = ReadGroup<TSignSettings>();
    // The snapshot has to come before the edit, so that undo brings back the lines as the layout
    // left them.
    SaveUndoSnapshot(UndoTextLines);
    EditTextLinesAsPlainText(s.NumberedEntry == 1);
    RedrawFile(WorkFile(kVekAR2), 2);
    // The header is read again after the edit, before the lines are drawn, so that the drawing
    // does not work with the header from before it.
    LoadTextHeader();
    RedrawSignPlate();
}

// The texts of a range of lines typed as plain text, numbered when the options say so.
void EnterSignTexts(bool matrix) {
    auto s = ReadGroup<TSignSettings>();
    LoadTextHeader();
    const int32_t count = TextStore.DrawingHeader.LineCount;
    // Whatever the answer, the view shows the lines again.
    struct TRedrawAfter {
        ~TRedrawAfter() { RedrawFile(WorkFile(kVekAR2), 2); }
    } redraw;
    // Leaves early without lines; the clamps below also need an upper bound of at least 1.
    if (count < 1) return;
    int32_t first = matrix ? s.MatrixEntryFirst : s.EntryFirst;
    int32_t last = matrix ? s.MatrixEntryLast : s.EntryLast;
    // The remembered range may come from a longer set. With 8 lines a stored 5..12 becomes 5..8,
    // and 12..20 becomes 8..8. First is limited before last, because it is the lower bound of the
    // second clamp.
    first = std::clamp(first, 1, count);
    last = std::clamp(last, first, count);
    enum Item : int { kFirstSign, kLastSign, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kFirstSign], GetText(3798, -39), 'I', static_cast<float>(first), 1,
                  static_cast<float>(count), 5);
    SetDialogItem(a[kLastSign], GetText(3799, -39), 'I', static_cast<float>(last), 1,
                  static_cast<float>(count), 5);
    ShowParamDialog(GetText(3797, -30) + " 1.." + Str255(std::to_string(count)), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return;
    first = static_cast<int32_t>(std::lround(a[kFirstSign].value));
    // A last line below the first is raised to it: 6 and 3 are taken as 6..6.
    last = std::max(first, static_cast<int32_t>(std::lround(a[kLastSign].value)));
    // The matrix and the simple layouts remember their ranges separately, so entering texts for
    // one does not disturb the other.
    if (matrix) {
        s.MatrixEntryFirst = first, s.MatrixEntryLast = last;
    } else {
        s.EntryFirst = first, s.EntryLast = last;
    }
    WriteGroup(s);
    std::string text;
    // With numbering on, the text starts with one prefix per line of the range; otherwise the
    // viewer opens on an empty file.
    if (s.NumberedEntry == 1)
        for (int32_t i = first; i <= last; ++i) text += LineNumberPrefix(i) + "\r\n";
    const Str255 plain = WorkFile(kPlainTextFile);
    SaveBytes(plain.view(), text.data(), text.size());
    ViewTextFileSized(75, last - first + 1, plain.view());
    SaveUndoSnapshot(UndoTextLines);
    ImportTextLines(TextLineFileName().view(), false, s.NumberedEntry == 1, last - 1, first - 1);
    LoadTextHeader();
}
} // namespace

// Edits the size and margins of a sign and carries them over to the stored settings, the work area
// and the guides. Cancelling returns false before any of these is touched.
bool EditSignBorders() {
    auto s = ReadGroup<TSignSettings>();
    enum Item : int {
        kWidth,
        kHeight,
        kMarginLeft,
        kMarginBottom,
        kMarginRight,
        kMarginTop,
        kWorkAreaGuides,
        kItemCount
    };
    TDialogItem a[20];
    SetDialogItem(a[kWidth], GetText(2740, -39), 'S', s.Width, 1, 10000, 9, 3);
    SetDialogItem(a[kHeight], GetText(2741, -39), 'S', s.Height, 1, 10000, 9, 3);
    SetDialogItem(a[kMarginLeft], GetText(3800, -39), 'S', s.MarginLeft, 0, 1000, 9, 3);
    SetDialogItem(a[kMarginBottom], GetText(3801, -39), 'S', s.MarginBottom, 0, 1000, 9, 3);
    SetDialogItem(a[kMarginRight], GetText(3802, -39), 'S', s.MarginRight, 0, 1000, 9, 3);
    SetDialogItem(a[kMarginTop], GetText(3803, -39), 'S', s.MarginTop, 0, 1000, 9, 3);
    SetDialogItem(a[kWorkAreaGuides], GetText(2089, -39), 'B',
                  (View.WorkAreaGuides.lowerLeft.op & 1) ? 1.0f : 0.0f, 0, 1, 5);
    ShowParamDialog(GetText(89, -39), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return false;
    s.Width = a[kWidth].value, s.Height = a[kHeight].value;
    s.MarginLeft = a[kMarginLeft].value, s.MarginBottom = a[kMarginBottom].value;
    s.MarginRight = a[kMarginRight].value, s.MarginTop = a[kMarginTop].value;
    WriteGroup(s);
    // The switch for the guides is bit 0 of this byte and is not part of the sign settings. The
    // other bits are kept as they are.
    uint8_t& guides = View.WorkAreaGuides.lowerLeft.op;
    guides = static_cast<uint8_t>(a[kWorkAreaGuides].value == 1.0f ? (guides | 1) : (guides & ~1));
    SetPlate(s.Width, s.Height);
    // The guides hold the margins with the sign reversed: a left margin of 10 is stored as -10.
    View.WorkAreaGuides.lowerLeft.X = -s.MarginLeft;
    View.WorkAreaGuides.lowerLeft.Y = -s.MarginBottom;
    View.WorkAreaGuides.upperRight.X = -s.MarginRight;
    View.WorkAreaGuides.upperRight.Y = -s.MarginTop;
    RedrawViewKind(2);
    TSignLayout& l = AllocSignLayout();
    // RunLayoutEntry lays nothing out until this is set, and an accepted dialog is what sets it
    // here. Both reset flags go up as well, since the sizes the line and column tables were made
    // for may have changed.
    l.BordersSet = true;
    l.ResetLines = l.ResetColumns = true;
    return true;
}

// Changes only the stored settings. The lines take on a new fit when the menu calls FitAndStore
// afterwards.
void EditSignLayoutOptions() {
    auto s = ReadGroup<TSignSettings>();
    enum Item : int { kNumberedEntry, kFitMode, kFitScope, kMatrixOrder, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kNumberedEntry], GetText(3804, -39), 'B', s.NumberedEntry == 1 ? 1.0f : 0.0f, 0,
                  1, 5);
    // A stored value out of range shows as the first choice.
    const auto chosen = [](int16_t v, int16_t most) {
        return static_cast<float>(v >= 1 && v <= most ? v : 1);
    };
    SetChoiceItem(a[kFitMode], 3805, chosen(s.FitMode, 3),
                  {GetText(3806, -16), GetText(3807, -16), GetText(3808, -16)});
    SetChoiceItem(a[kFitScope], 3809, chosen(s.FitScope, 2),
                  {GetText(3810, -16), GetText(3811, -16)});
    SetChoiceItem(a[kMatrixOrder], 3812, chosen(s.MatrixOrder, 3),
                  {GetText(3813, -16), GetText(3814, -16), GetText(3815, -16)});
    for (TDialogItem* item : {&a[kFitMode], &a[kFitScope], &a[kMatrixOrder]}) item->width = 16;
    ShowParamDialog(GetText(1456, -39), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return;
    const auto whole = [&](Item i, int most) {
        // The dialog returns choices as floats, so they are rounded and limited to the valid
        // numbers before they are stored.
        return static_cast<int16_t>(std::clamp<long>(std::lround(a[i].value), 1, most));
    };
    s.NumberedEntry = a[kNumberedEntry].value == 1.0f ? 1 : 0;
    s.FitMode = whole(kFitMode, 3);
    s.FitScope = whole(kFitScope, 2);
    s.MatrixOrder = whole(kMatrixOrder, 3);
    WriteGroup(s);
}

// Draws from the settings it is handed, not from the stored ones, so the matrix menu can show
// values that are not yet accepted. It also makes the plate the current work area.
void PreviewSignMatrix(const TSignSettings& s) {
    SetPlate(s.PlateWidth, s.PlateHeight);
    DrawSignPlate(s.PlateWidth, s.PlateHeight);
    const TMatrixCapacity c = MatrixCapacity(s);
    // When not even one sign fits, the empty plate is all that is shown.
    if (c.Columns < 1 || c.Rows < 1) return;
    int32_t n = 0;
    std::vector<std::pair<float, float>> corners;
    for (const auto& [x, y] : MatrixSignOrigins(s)) {
        // The meander is outlined only; the other orders are filled too.
        DrawSignLineBox(x, y, x + s.Width, y + s.Height,
                        s.MatrixOrder == 1 ? kSignNoFill : kSignMatrixFill, ++n, 0, false);
        // The border lies half a gap outside the sign. A sign 50 wide at x = 10 with a gap of 4
        // gets a border from 8 to 62, which a neighbour one gap away, starting at 64, shares.
        const float x0 = x - s.GapX / 2, y0 = y - s.GapY / 2;
        const float x1 = x + s.Width + s.GapX / 2, y1 = y + s.Height + s.GapY / 2;
        // Style 4 has no border per sign. The four corners of each sign are collected,
        // counterclockwise from the lower left, and turned into lines for the whole matrix after
        // the loop.
        if (s.BorderStyle == 4) {
            corners.insert(corners.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
            continue;
        }
        SetDrawModeColour(13, 11);
        for (const TVectorRecord& r : SignBorderRecords(s.BorderStyle, x0, y0, x1, y1))
            DrawVectorRecord(r);
        ResetDrawMode();
    }
    if (s.BorderStyle == 4) {
        SetDrawModeColour(13, 11);
        for (const TVectorRecord& r : MatrixCuttingLines(corners, s.Width, s.Height))
            DrawVectorRecord(r);
        ResetDrawMode();
    }
}

namespace {
// The float steppers of the matrix menu: entry, label, the settings field and its range.
struct TMatrixStepper {
    int entry;
    int16_t label;
    size_t field; // offset in the settings (the record is packed)
    float minimum, maximum;
};
// The rows must stay in entry order without a hole from 2 to 9: the menu finds a row as entry - 2
// and uses the same index for the icon keys.
constexpr TMatrixStepper kMatrixSteppers[] = {
    {2, 3334, offsetof(TSignSettings, PlateWidth), 1, 10000},
    {3, 3335, offsetof(TSignSettings, PlateHeight), 1, 10000},
    {4, 3328, offsetof(TSignSettings, PlateLeft), 0.2f, 1000},
    {5, 3329, offsetof(TSignSettings, PlateBottom), 0.2f, 1000},
    {6, 3330, offsetof(TSignSettings, PlateRight), 0.2f, 1000},
    {7, 3331, offsetof(TSignSettings, PlateTop), 0.2f, 1000},
    {8, 577, offsetof(TSignSettings, GapX), 0.2f, 1000},
    {9, 578, offsetof(TSignSettings, GapY), 0.2f, 1000},
};
// The field is copied bytewise because it is known only by its offset and may be unaligned in the
// packed record.
float StepperValue(const TSignSettings& s, const TMatrixStepper& st) {
    float v = 0;
    std::memcpy(&v, reinterpret_cast<const char*>(&s) + st.field, sizeof v);
    return v;
}
void SetStepperValue(TSignSettings& s, const TMatrixStepper& st, float v) {
    std::memcpy(reinterpret_cast<char*>(&s) + st.field, &v, sizeof v);
}

Str255 Trimmed(float v) {
    return Str255(FormatTrimmed(v, 3));
}

// Called after ClampMatrixCount, so the sign count in the message is the one left after limiting,
// next to the columns and rows that fit.
void ShowMatrixClamp(const TSignSettings& s) {
    const TMatrixCapacity c = MatrixCapacity(s);
    ShowInfo(GetText(3850, -39) + "\r" + Str255(std::to_string(s.SignCount)) + " " +
             GetText(3851, -39) + "\r" + GetText(3852, -39) + " = " +
             Str255(std::to_string(c.Columns)) + "\r" + GetText(3853, -39) + " = " +
             Str255(std::to_string(c.Rows)));
}
} // namespace

// Runs the matrix menu on a local copy of the settings, which is stored only after entry 13.
// Leaving any other way returns false and drops the copy, while the choice of MatrixKind stays,
// since it is made in the shared layout.
bool LayoutSignColumns() {
    if (!SignLayoutState.Allocated ||
        (SignLayoutState.Layout.Lines.empty() && SignLayoutState.Layout.Columns.empty())) {
        ShowInfo(GetText(42, -39));
        return false;
    }
    TSignLayout& layout = SignLayoutState.Layout;
    // Moves MatrixKind to a table that has content: 0 needs lines, anything else needs columns.
    // The check above guarantees that one of them is filled, so the kind settles after one call.
    auto valid = [&] {
        if (layout.MatrixKind != 0 && layout.Columns.empty()) layout.MatrixKind = 0;
        if (layout.MatrixKind == 0 && layout.Lines.empty()) layout.MatrixKind = 1;
    };
    valid();
    auto s = ReadGroup<TSignSettings>();
    int entry = 1;
    for (;;) {
        // The plate as the values stand, before every showing of the menu.
        PreviewSignMatrix(s);
        TIconMenu menu;
        InitIconMenuBox(menu);
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        menu.x = Win.ScreenMaxX;
        menu.y = static_cast<int16_t>(std::max(0, my - 48));
        menu.title = GetText(3854, -39).view();
        menu.dim = 0; // the plate stays in full view beside the menu
        const bool columns = layout.MatrixKind == 1;
        // Entries are numbered from 1 and the menu arrays from 0. State 0 leaves the value that
        // the menu's initialisation put there.
        const auto set = [&](int e, const Str255& text, const char* key, int16_t state) {
            menu.texts[e - 1] = text.view();
            menu.keys[e - 1] = std::string(key);
            if (state != 0) menu.states[e - 1] = state;
        };
        // The kind entry comes preselected: its text in blue on the steppers' background.
        set(1, GetText(columns ? 3855 : 3856, -39), columns ? "_SCHILDKOLONNEN" : "Schild", 130);
        static constexpr const char* kKeys[] = {"_DATENRAHMENX", "_DATENRAHMENY", "_ARBEITSRANDX",
                                                "_ARBEITSRANDY", "_ARBRANDX1",    "_ARBRANDY1",
                                                "_SCHILDABSX",   "_SCHILDABSY"};
        for (const TMatrixStepper& st : kMatrixSteppers)
            set(st.entry,
                GetText(static_cast<int16_t>(3855 + st.entry), -30) + Trimmed(StepperValue(s, st)),
                kKeys[st.entry - 2], 129);
        set(10, GetText(3865, -30) + BorderStyleName(s.BorderStyle), "RandRahmen", 0);
        set(11, GetText(3866, -30) + Str255(std::to_string(s.BorderLayer)), "LayerNummer",
            s.BorderStyle == 0 ? 19 : 17);
        set(12, GetText(3867, -30) + Str255(std::to_string(s.SignCount)), "_RANDOMNR", 0);
        set(13, GetText(2040, -39), "OK", 33);
        ShowIconMenu(menu);
        entry = menu.result;
        if (entry < 1 || entry == 13) break;
        // The stepper gets its row in units of 16 pixels: an entry whose y1 is 200 gives row 12.
        const int16_t row = static_cast<int16_t>(IconMenuEntryRect(entry).y1 / 16);
        uint8_t result = 0;
        if (entry == 1) {
            // Switches between lines and columns; when the other table is empty, valid() switches
            // straight back.
            layout.MatrixKind = layout.MatrixKind == 1 ? 0 : 1;
            valid();
        } else if (entry <= 9) {
            const TMatrixStepper& st = kMatrixSteppers[entry - 2];
            float v = StepperValue(s, st);
            StepperDialogFloat(GetText(st.label, -39), row, v, st.minimum, st.maximum,
                               StepForValue(v), result);
            // The value is limited again here, so the settings stay within the table's range
            // whatever the stepper hands back.
            SetStepperValue(s, st, std::clamp(v, st.minimum, st.maximum));
        } else if (entry == 10) {
            ReadMouse(mx, my);
            // A field of a packed record cannot be bound to a reference, so the style goes through
            // a local variable, as do the layer and the count below.
            int16_t style = s.BorderStyle;
            ChooseMatrixBorderStyle(static_cast<int16_t>(Win.ScreenMaxX - 100),
                                    static_cast<int16_t>(my - 32), style);
            s.BorderStyle = style;
        } else if (entry == 11) {
            int16_t layer = s.BorderLayer;
            if (ChooseLayer(layer)) s.BorderLayer = layer;
        } else if (entry == 12) {
            int32_t n = s.SignCount;
            StepperDialogInt(GetText(1129, -39), row, n, 1, 4000, 1, result);
            s.SignCount = std::clamp(n, 1, 4000);
            if (ClampMatrixCount(s)) ShowMatrixClamp(s);
        }
    }
    if (entry != 13) {
        RedrawViewKind(2);
        return false;
    }
    // The snapshot works on the active layer, so the border layer is made active just for it and
    // the former layer is put back afterwards.
    const int16_t active = LayerFiles.ActiveLayer;
    if (s.BorderStyle == 0) {
        SaveUndoSnapshot(UndoTextLines);
    } else {
        LayerFiles.ActiveLayer = s.BorderLayer;
        SaveUndoSnapshot(UndoActiveLayer | UndoTextLines);
        // Emptied only after the snapshot, which can then still hold the old content. Borders of
        // an earlier matrix are gone even when the new one produces none.
        CreateEmptyFile(LayerFileName(s.BorderLayer).view());
        LayerFiles.ActiveLayer = active;
    }
    WriteGroup(s);
    TTextLineSet set = LoadTextLineSet();
    // The set is rebuilt in memory from the chosen table and then saved as a whole; new lines
    // start from the default line and the layer that was active before.
    const TMatrixResult r = BuildSignMatrix(set, layout, s, DefaultSignLine(), active);
    SaveTextLineSet(set);
    if (r.LineLimit) ShowInfo(GetText(3849, -39));
    if (s.BorderStyle != 0 && !r.Borders.empty()) {
        const Str255 file = LayerFileName(s.BorderLayer);
        SaveBytes(file.view(), r.Borders.data(), r.Borders.size() * sizeof(TVectorRecord));
        // The layer's count is refreshed after the file is written, so that it matches the new
        // records.
        RefreshLayerCount(s.BorderLayer);
    }
    SetPlate(s.PlateWidth, s.PlateHeight);
    RedrawViewKind(2);
    return true;
}

// ---- The menu ------------------------------------------------------------------------------

namespace {
void RunSignMatrixStep(uint8_t& flags) {
    if (!LayoutSignColumns()) return;
    DrawSignLineFrames();
    EditTextsAfterLayout();
    // The bit is added, not assigned: the lines or columns bit has to survive, because entry 4
    // asks for it when the matrix is laid out again.
    flags |= SignFlagMatrix;
}

// Entry 1: the plate and its margins; the plate of the sign is the work area as it then stands.
void RunBordersEntry() {
    // The answer is not needed here. After a cancel the plate is still taken from the work area,
    // and BordersSet tells whether the borders were ever accepted.
    EditSignBorders();
    TSignLayout& l = AllocSignLayout();
    l.PlateX0 = View.WorkArea.lowerLeft.X, l.PlateY0 = View.WorkArea.lowerLeft.Y;
    l.PlateX1 = View.WorkArea.upperRight.X, l.PlateY1 = View.WorkArea.upperRight.Y;
}

// Entries 2 and 3: the borders first when they were never set, then the layout.
void RunLayoutEntry(bool columns, uint8_t& flags) {
    TSignLayout& l = AllocSignLayout();
    if (!l.BordersSet) RunBordersEntry();
    // Still unset means that the border dialog was cancelled, which calls off the layout too.
    if (!l.BordersSet) return;
    const bool ok = columns ? RunColumnSignLayout() : RunSignLineLayout(1, 1);
    if (ok) {
        DrawSignLineFrames();
        EditTextsAfterLayout();
        // Assigned, not added: a new basic layout drops the matrix bit, so entry 8 is locked until
        // a matrix has been built from it.
        flags = columns ? SignFlagColumns : SignFlagLines;
    }
    if (!columns) FitAndStore(true);
    RedrawSignPlate();
}
} // namespace

// Repeats the menu until it is left without a valid entry. The local flags record which layouts
// exist and start at 0, so each run opens with entries 4 to 8 locked until a layout is made or
// loaded.
void RunAutoSignLayoutMenu() {
    AllocSignLayout();
    uint8_t flags = 0;
    // The frame's reduced tool bar while the menu runs.
    ScreenLayout.FrameMode = 2;
    RedrawGraphicsToolbar();
    RedrawViewKind(2);
    ShortString<39> explanation[11] = {GetText(3868, -39).view(), GetText(3869, -39).view(),
                                       GetText(3870, -39).view()};
    for (;;) {
        // Set again on every round, so that the command number is right even if a step has changed
        // it.
        Program.CurrentCommand = 1319;
        TIconMenu menu;
        InitIconMenuBox(menu);
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        menu.x = Win.ScreenMaxX;
        menu.y = static_cast<int16_t>(std::max(0, my - 48));
        menu.title = GetText(3871, -39).view();
        menu.extraLines = &explanation;
        static constexpr struct {
            int16_t text;
            const char* key;
        } kEntries[] = {{3875, "GRENZEN"},
                        {3810, "_AUTOSCHILDAUSW"},
                        {3838, "_SCHILDKOLONNEN"},
                        {3854, "_SCHILDMATRIX"},
                        {2830, "TEXT"},
                        {1204, "TEXEDIT"},
                        {3872, "TEXEDIT"},
                        {3873, "TEXEDIT"},
                        {3874, "OEFFNEN"},
                        {1456, "TEXEDIT"},
                        {1154, "HilfeText"}};
        const bool ready[11] = {true,
                                true,
                                true,
                                (flags & 3) != 0,
                                flags != 0,
                                flags != 0,
                                flags == 1 || flags == 2,
                                (flags & SignFlagMatrix) != 0,
                                true,
                                true,
                                true};
        for (int i = 0; i < 11; ++i) {
            menu.texts[i] = GetText(kEntries[i].text, -39).view();
            menu.keys[i] = std::string(kEntries[i].key);
            // This only marks the entries. The switch tests the same conditions again, so choosing
            // an entry that is not ready does nothing but redraw.
            menu.states[i] = i == 8 ? 49 : i >= 9 ? 33 : ready[i] ? 129 : 131;
        }
        ShowIconMenu(menu);
        const int e = menu.result;
        if (e < 1 || e > 11) break;
        TSignLayout& l = AllocSignLayout();
        switch (e) {
        case 1:
            RunBordersEntry();
            break;
        case 2:
        case 3:
            RunLayoutEntry(e == 3, flags);
            break;
        case 4:
            if ((flags & 3) == 0) break;
            // The matrix repeats the layout made last: lines give kind 0, columns kind 1. The user
            // can still change it in the matrix menu.
            l.MatrixKind = (flags & SignFlagLines) ? 0 : 1;
            RunSignMatrixStep(flags);
            FitAndStore(false);
            break;
        case 5:
            if (flags == 0) break;
            EnterTextWorkspaceFromModule();
            FitAndStore(false);
            break;
        case 6:
            if (flags == 0) break;
            DrawSignLineFrames();
            EditTextsAfterLayout();
            FitAndStore(false);
            break;
        case 7:
            // Compared as a whole, so a set matrix bit locks this entry: with flags 5 the texts
            // are entered through entry 8 and its own range.
            if (flags != 1 && flags != 2) break;
            DrawSignLineFrames();
            EnterSignTexts(false);
            FitAndStore(false);
            break;
        case 8:
            if (!(flags & SignFlagMatrix)) break;
            DrawSignLineFrames();
            EnterSignTexts(true);
            FitAndStore(false);
            break;
        case 9:
            SignLayoutFileMenu(flags);
            // A matrix file brings settings but no lines, so the matrix is built at once. The
            // loaded bit is cleared first, so that this happens once per loaded file.
            if ((flags & SignFlagLoaded) && (flags & SignFlagMatrix)) {
                flags = static_cast<uint8_t>(flags & ~SignFlagLoaded);
                RunSignMatrixStep(flags);
            }
            break;
        case 10:
            EditSignLayoutOptions();
            FitAndStore(false);
            break;
        case 11:
            ShowHelpTopic(1319);
            break;
        default:
            break;
        }
        // Done after every entry, since the steps leave frames, previews or other screens behind.
        RedrawSignPlate();
    }
    ScreenLayout.FrameMode = 1;
    RedrawGraphicsToolbar();
    RedrawViewKind(2);
}

} // namespace vumo
