// The commands of the contour effects: the pattern chooser and editor, dots at a spacing and
// stamped shapes on the selection, and the effects menu (command 628).
#include "construct/ContourEffects.h"

#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "state/GeneralSettings.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"

#include <cmath>
#include <string>

namespace vumo {

namespace {

// A single record makes no segment, so the effects that run along a contour need at least two. The
// error is shown here, which is why callers return without a message of their own.
bool SelectionHasTwoRecords() {
    if (VectorFileRecordCount(SelectionFileName().view()) >= 2) return true;
    ShowErrorByNumber(82);
    return false;
}

struct TDashChooser {
    // The rectangles are filled by DrawChooser and hit-tested by ChooseDashPattern, so they are
    // valid only after the popup has been drawn.
    TPopupWindow popup;
    TButtonRect rows[4], edit, ok, cancel;
};

// One pattern repeated 8 times across its row: dashes as lines, dots as points.
void DrawPatternRow(const TButtonRect& row, const TDashPattern& p, bool selected) {
    // Filling the whole row first wipes its former state, so a row can be redrawn in place when
    // the selection moves.
    FillRectangleRgb(row.x1, row.y1, row.x2, row.y2,
                     selected ? RgbColour(200, 220, 255) : RgbColour(255, 255, 255));
    // A count outside 1 to kDashValues is taken as 1, which keeps both loops below within the
    // Values array.
    const int n = p.Count >= 1 && p.Count <= kDashValues ? p.Count : 1;
    double total = 0;
    for (int k = 0; k < n; ++k) total += std::fabs(static_cast<double>(p.Values[k]));
    // Written as a negated comparison so that a NaN total leaves the row blank just as a zero
    // total does; the division below needs a positive total.
    if (!(total > 0)) return;
    // Eight repeats fill the row less a margin of 4 pixels at either end. With a row 400 pixels
    // wide and a pattern total of 10, the scale is 392 / 80 = 4.9 pixels per unit.
    const double scale = (row.x2 - row.x1 - 8) / (8 * total);
    const int16_t y = static_cast<int16_t>((row.y1 + row.y2) / 2);
    double x = row.x1 + 4;
    SetPenColour(0);
    for (int rep = 0; rep < 8; ++rep)
        for (int k = 0; k < n; ++k) {
            const double len = std::fabs(static_cast<double>(p.Values[k])) * scale;
            if (p.Values[k] >= 0)
                DrawLine(static_cast<int16_t>(x), y, static_cast<int16_t>(x + len + 1), y);
            // A negative value is a gap: it draws nothing but still moves x on by its length. A
            // zero value moves nothing, yet its line is one pixel long and shows as a dot.
            x += len;
        }
}

void DrawChooser(TDashChooser& c, const TDashPatternGroup& g) {
    c.popup = TPopupWindow{};
    c.popup.lineCount = 11;
    OpenPopupAtOrigin(c.popup, 416, GetText(746, -39));
    const int16_t x1 = c.popup.x1, x2 = c.popup.x2;
    static const int16_t kRowY[4] = {40, 64, 88, 112};
    for (int k = 0; k < 4; ++k) {
        c.rows[k] = TButtonRect{1, static_cast<int16_t>(x1 + 8), kRowY[k],
                                static_cast<int16_t>(x2 - 8), static_cast<int16_t>(kRowY[k] + 16)};
        // Selected counts from 1 while the patterns are indexed from 0, hence k + 1.
        DrawPatternRow(c.rows[k], g.Patterns[k], g.Selected == k + 1);
    }
    c.edit = TButtonRect{1, 8, 136, 108, 167};
    const int16_t mid = static_cast<int16_t>((x1 + x2) / 2);
    c.ok = TButtonRect{1, static_cast<int16_t>(mid - 50), 136, static_cast<int16_t>(mid + 50), 167};
    c.cancel =
        TButtonRect{1, static_cast<int16_t>(x2 - 108), 136, static_cast<int16_t>(x2 - 8), 167};
    DrawButton(GetText(747, -12), Str255(), c.edit, 260, 274, false);
    DrawButton(GetText(192, -12), Str255("OK"), c.ok, 260, 274, false);
    DrawButton(Str255("Esc"), Str255("Abbruch"), c.cancel, 260, 274, false);
}

} // namespace

// Fills the pattern from one dialog field per value. The pattern is written after the cancel test,
// so a cancelled dialog leaves it as it was.
bool EditDashPattern(TDashPattern& pattern) {
    TDialogItem items[20];
    for (int k = 0; k < kDashValues; ++k)
        SetDialogItem(items[k], GetText(745, -20) + " " + Str255(std::to_string(k + 1)), 'S',
                      pattern.Values[k], -999.999f, 999.999f, 8, 3);
    ShowParamDialog(GetText(744, -39), items, kDashValues);
    if (DialogEndCode(items) == EndCancel) return false;
    // Count runs up to the last non-zero value, so zeros in between survive and trailing ones are
    // cut off. Starting at 1 gives an all-zero pattern one value. The entries 5, 0, -2, 0 give a
    // Count of 3.
    int count = 1;
    for (int k = 0; k < kDashValues; ++k) {
        pattern.Values[k] = items[k].value;
        if (items[k].value != 0) count = k + 1;
    }
    pattern.Count = static_cast<uint8_t>(count);
    pattern.Total = 0;
    // Gaps take up length as well as dashes, so Total adds absolute values: 5, 0, -2 gives 7.
    for (int k = 0; k < count; ++k) pattern.Total += std::fabs(pattern.Values[k]);
    return true;
}

// Selection and edits are made on a local copy of the settings group. It is written back after OK
// alone, so leaving in another way discards the pattern edits too and leaves chosen untouched.
bool ChooseDashPattern(TDashPattern& chosen) {
    auto g = ReadGroup<TDashPatternGroup>();
    // Selected is used as an index less 1 further down, so a stored value outside 1 to 4 must be
    // replaced before the first use.
    if (g.Selected < 1 || g.Selected > 4) g.Selected = 1;
    DimScreen(80);
    TDashChooser c;
    DrawChooser(c, g);
    // The press that started the command must be over first, or it could count as a click in the
    // chooser.
    WaitMouseRelease();
    bool accepted = false;
    for (;;) {
        if (WaitPopupClick() >= 4) break;
        WaitMouseRelease();
        if (MouseInButton(c.ok)) {
            accepted = true;
            break;
        }
        if (MouseInButton(c.cancel)) break;
        if (MouseInButton(c.edit)) {
            // The popup is closed while the edit dialog is up, and DrawChooser then opens it again
            // and sets the rectangles anew. The dialog's result can be ignored because a cancelled
            // edit changes nothing.
            ClosePopup(c.popup);
            EditDashPattern(g.Patterns[g.Selected - 1]);
            DrawChooser(c, g);
            continue;
        }
        for (int k = 0; k < 4; ++k)
            if (MouseInButton(c.rows[k])) {
                g.Selected = static_cast<uint8_t>(k + 1);
                // All four rows are redrawn, so the row that was selected before loses its
                // highlight.
                for (int j = 0; j < 4; ++j)
                    DrawPatternRow(c.rows[j], g.Patterns[j], g.Selected == j + 1);
            }
    }
    ClosePopup(c.popup);
    UndimScreen();
    WaitMouseRelease();
    if (!accepted) return false;
    WriteGroup(g);
    chosen = g.Patterns[g.Selected - 1];
    return true;
}

void DashPatternCommand() {
    if (!SelectionHasTwoRecords()) return;
    TDashPattern p{};
    if (!ChooseDashPattern(p)) return;
    // The snapshot is taken once a pattern has been accepted, so a cancelled chooser adds no undo
    // step.
    SaveUndoSnapshot(3);
    const Str255 sel = SelectionFileName();
    // Source and target are the same file: the patterned paths take the place of the selection.
    ApplyDashPatternToFile(sel.view(), sel.view(), p, true);
}

// Turns the selected contours into dots at a spacing. The result is false for a short selection, a
// cancelled dialog or a failed pattern; in the last case the new spacing has already been stored.
bool PointsAlongContours() {
    if (!SelectionHasTwoRecords()) return false;
    auto g = ReadGroup<TGeneralSettings>();
    enum Item : int { kPointSpacing, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kPointSpacing], GetText(1096, -39), 'S', g.PointSpacing, 0.1f, 999.999f, 8,
                  3);
    ShowParamDialog(GetText(1095, -39), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return false;
    g.PointSpacing = items[kPointSpacing].value;
    WriteGroup(g);
    const float s = g.PointSpacing;
    SaveUndoSnapshot(2);
    const Str255 sel = SelectionFileName();
    if (!ApplyDashPatternToFile(sel.view(), sel.view(), DotPattern(s), true)) return false;
    // The thinning works on what the dot pattern wrote, so it must follow a successful call. It
    // gets just over half the spacing: 1.1 for a spacing of 2.
    ThinPointsToDots(0.55f * s);
    return true;
}

void StampShapesCommand() {
    if (!SelectionHasTwoRecords()) return;
    auto g = ReadGroup<TGeneralSettings>();
    enum Item : int { kStampShape, kStampWidth, kStampHeight, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kStampShape], GetText(1869, -39), 'I', g.StampShape, 1, 3, 2, 0);
    SetDialogItem(items[kStampWidth], GetText(1870, -39), 'S', g.StampWidth, 0.01f, 99.999f, 8, 3);
    SetDialogItem(items[kStampHeight], GetText(1871, -39), 'S', g.StampHeight, 0.01f, 99.999f, 8,
                  3);
    ShowParamDialog(GetText(1872, -39), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return;
    // Dialog values are floating point, so the shape number is rounded rather than cut off, which
    // could turn a value just below 2 into 1.
    g.StampShape = static_cast<uint8_t>(std::lround(items[kStampShape].value));
    g.StampWidth = items[kStampWidth].value;
    g.StampHeight = items[kStampHeight].value;
    WriteGroup(g);
    SaveUndoSnapshot(3);
    const TPath shape = BuildStampShape(g.StampShape, g.StampWidth, g.StampHeight);
    // An empty shape leaves the active layer without new records, but the selection is dropped all
    // the same.
    if (!shape.empty()) {
        TPath sel;
        LoadRecords(SelectionFileName().view(), sel);
        EraseRecords(sel);
        // The selected records serve as positions for the stamps. The stamps go into the active
        // layer, not back into the selection.
        AppendToActiveLayer(StampShapesAtDots(sel, shape));
    }
    DropSelection();
}

void ContourEffectsMenu() {
    if (!RequireSelectionAfterToolCheck()) return;
    // Both checks come before the menu, so no effect can be chosen for a selection that was
    // refused.
    if (!ConfirmStripContent(SelectionFileName().view(), 12, 7)) return;
    const int choice = ChooseIconMenuEntry(GetText(1848, -39), Cursor.MouseX, Cursor.MouseY,
                                           {{GetText(1849, -39), "LinienTyp"},
                                            {GetText(1095, -39), "PunkteAbst"},
                                            {GetText(1850, -39), "Stempel"}});
    // Entries count from 1 in the order of the list above. A result that matches none of them runs
    // nothing.
    if (choice == 1) DashPatternCommand();
    if (choice == 2) PointsAlongContours();
    if (choice == 3) StampShapesCommand();
}

} // namespace vumo
