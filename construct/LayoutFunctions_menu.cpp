// The layout menu (command 26) and the functions it alone runs: mirroring the drawing, scaling
// it to a measured size, moving it by a distance or to a point, and bringing a point of the work
// area onto the origin.
#include "construct/LayoutFunctions.h"

#include "construct/DrawingTextLines.h"
#include "construct/SelectionTransforms.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "state/GeneralSettings.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

// Each axis is classed as 1, 2 or 3 when its low edge, middle or high edge lies within 0.001 of
// zero, tested in that order. X from -100 to 100 and Y from 0 to 50 give column 26 and row 64, so
// the code is 90.
uint8_t WorkAreaAlignmentCode(const TAreaRect& area) {
    auto cls = [](double lo, double hi) {
        if (std::fabs(lo) < 0.001) return 1;
        if (std::fabs((lo + hi) / 2) < 0.001) return 2;
        if (std::fabs(hi) < 0.001) return 3;
        return 0;
    };
    const int x = cls(area.lowerLeft.X, area.upperRight.X);
    const int y = cls(area.lowerLeft.Y, area.upperRight.Y);
    // Both axes must match; an area that touches the origin in X alone has no reference point
    // there.
    if (x == 0 || y == 0) return 0;
    static constexpr uint8_t kColumn[] = {12, 26, 18}, kRow[] = {64, 128, 192};
    return static_cast<uint8_t>(kColumn[x - 1] + kRow[y - 1]);
}

// The low six bits select the column and the top two the row. Code 90 is 26 + 64, so an area with
// X 10 to 30 and Y 5 to 25 gets dx -20 and dy -5. Other values, 0 included, fall back to left and
// bottom, so both outputs are always set.
void AlignmentShift(uint8_t code, const TAreaRect& area, double& dx, double& dy) {
    const double x0 = area.lowerLeft.X, y0 = area.lowerLeft.Y;
    const double x1 = area.upperRight.X, y1 = area.upperRight.Y;
    switch (code & 0x3F) {
    case 18:
        dx = -x1;
        break;
    case 26:
        dx = -(x0 + x1) / 2;
        break;
    default:
        dx = -x0;
        break;
    }
    switch (code & 0xC0) {
    case 128:
        dy = -(y0 + y1) / 2;
        break;
    case 192:
        dy = -y1;
        break;
    default:
        dy = -y0;
        break;
    }
}

// A factor of -1 about the centre line leaves the box in place and swaps its sides. With X from 10
// to 30 the centre is 20, and a point at X 12 goes to 28. The other axis keeps factor 1.
TAffine2D BoxMirrorMap(int axis, double x0, double y0, double x1, double y1) {
    return axis == 2 ? AffineScale((x0 + x1) / 2, 0, -1, 1) : AffineScale(0, (y0 + y1) / 2, 1, -1);
}

namespace {

constexpr int16_t kMarkColour = 12;

Str255 Value(float v) {
    return FormatFloat(8, 3, v);
}

// The data's box outlined in exclusive-or with a mark on its lower left corner; drawn again, it
// is gone.
void OutlineBox(double x0, double y0, double x1, double y1) {
    HideMouseCursor();
    SetDrawModeColour(7, kMarkColour);
    MoveToWorld(static_cast<float>(x0), static_cast<float>(y0));
    LineToWorld(static_cast<float>(x1), static_cast<float>(y0));
    LineToWorld(static_cast<float>(x1), static_cast<float>(y1));
    LineToWorld(static_cast<float>(x0), static_cast<float>(y1));
    LineToWorld(static_cast<float>(x0), static_cast<float>(y0));
    DrawRecordBox({0, static_cast<float>(x0), static_cast<float>(y0)}, 3);
    ResetDrawMode();
}

// Must repeat the marks of PickTwoPoints exactly, with the same mode, colour and size at the
// snapped points. Call it once only, as a second call would bring the marks back.
void EraseMarks(const TH2RRecord& a, const TH2RRecord& b) {
    HideMouseCursor();
    SetDrawModeColour(7, kMarkColour);
    DrawRecordBox({0, a.X, a.Y}, 3);
    DrawRecordBox({0, b.X, b.Y}, 3);
    ResetDrawMode();
}

// The files of the layers the flags name: bit 3 all layers, else the active one.
std::vector<Str255> FlagLayers(uint8_t flags) {
    std::vector<Str255> out;
    if (flags & 8)
        for (int16_t n = 0; n <= LayerFiles.HighestLayer; ++n) out.push_back(LayerFileName(n));
    else
        out.push_back(CurrentLayerFileName());
    return out;
}

// Returns false at the first file that cannot be written, after showing error 8. Callers then stop
// before touching the text lines. Files without records are passed over and are no failure.
bool TransformFiles(const std::vector<Str255>& files, const TAffine2D& m) {
    for (const Str255& f : files) {
        if (VectorFileRecordCount(f.view()) <= 0) continue;
        if (!TransformRecordFile(f.view(), m)) {
            ShowErrorByNumber(8);
            return false;
        }
    }
    RefreshAllLayerCounts();
    return true;
}

// The question for the text lines before a transform that text lines cannot follow exactly;
// false when cancelled. texts: whether text lines stay to be taken along.
bool AskForTexts(bool& texts) {
    texts = false;
    if (!HasTextLines()) return true;
    if (!AskConvertTextToGraphics()) return false;
    // The answer may have left no text lines, so the state is read again instead of relying on the
    // test above.
    texts = HasTextLines();
    return true;
}

void RedrawAfter() {
    RedrawViewKind(2);
    DrawCommandBar();
}

} // namespace

void MirrorDialog() {
    auto g = ReadGroup<TGeneralSettings>();
    enum Item : int { kAxis, kReference, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kAxis], GetText(1855, -39), 'A', 1, 1, 2, 8, 0);
    items[kAxis].list = std::make_unique<TDropDownList>();
    items[kAxis].list->entries[0] = ShortString<20>("       X");
    items[kAxis].list->entries[1] = ShortString<20>("       Y");
    // A stored setting other than 2 counts as 1, which keeps the start value within the list's
    // range.
    const float reference = g.MirrorReference == 2 ? 2.0f : 1.0f;
    SetDialogItem(items[kReference], GetText(1856, -39), 'A', reference, 1, 2, 8, 0);
    items[kReference].list = std::make_unique<TDropDownList>();
    items[kReference].list->entries[0] = ShortString<20>(GetText(1857, -8).view());
    items[kReference].list->entries[1] = ShortString<20>(GetText(1858, -8).view());
    const Str255 title =
        GetText(Layout.LayoutAllLayers == 1 ? 749 : 748, -20) + " " + GetText(1007, -16).view();
    ParamDialogHelp(title, items, kItemCount, Str255("SpiegelnXY"), 0, 0);
    if (DialogEndCode(items) == EndCancel) return;
    // The list counts from 1, while MirrorDrawing expects 2 for X and 3 for Y in its low two bits.
    const int axis = std::lround(items[kAxis].value) == 2 ? 3 : 2;
    g.MirrorReference = std::lround(items[kReference].value) == 2 ? 2 : 1;
    WriteGroup(g);
    // Done only after the dialog is confirmed, so cancelling changes nothing. MirrorDrawing takes
    // no undo step itself, and the merge comes first so that the snapshot includes the selection.
    MergeSelectionIntoActiveLayer();
    SaveLayoutUndo();
    // All layers mirrored in X about the work area give 16 + 8 + 2 + 64 = 90.
    MirrorDrawing(static_cast<uint8_t>(16 + (Layout.LayoutAllLayers == 1 ? 8 : 0) + axis +
                                       (g.MirrorReference == 2 ? 64 : 0)));
}

// The scope comes from the flags, not from the layout switch. The caller must have merged the
// selection and saved the undo step.
void MirrorDrawing(uint8_t flags) {
    if (!ConfirmStripContent(CurrentLayerFileName().view(), CurrentLayerColour(), 2)) return;
    bool texts = false;
    if (!AskForTexts(texts)) return;
    const uint8_t saved = Layout.LayoutAllLayers;
    // LayoutDataBox and LayoutTextLayer read the shared switch, so it is set to the flags' scope
    // for these calls. It is put back before the first return that follows, or the menu would
    // change its scope.
    Layout.LayoutAllLayers = (flags & 8) ? 1 : 0;
    double x0, y0, x1, y1;
    if (flags & 64) {
        x0 = View.WorkArea.lowerLeft.X, y0 = View.WorkArea.lowerLeft.Y;
        x1 = View.WorkArea.upperRight.X, y1 = View.WorkArea.upperRight.Y;
    } else {
        // Text lines are left out of the box, so the mirror line depends on the drawing alone.
        LayoutDataBox(false, x0, y0, x1, y1);
    }
    const int16_t textLayer = LayoutTextLayer();
    Layout.LayoutAllLayers = saved;
    // Data without width or height, such as a single straight line along an axis, is not mirrored.
    if (x1 - x0 <= 0.01 || y1 - y0 <= 0.01) return;
    const TAffine2D m = BoxMirrorMap(flags & 3, x0, y0, x1, y1);
    const std::vector<Str255> files = FlagLayers(flags);
    if (!TransformFiles(files, m)) return;
    if (texts) TransformTextLines(textLayer, m);
    // A mirror turns a counter-clockwise contour into a clockwise one; reversing the record order
    // afterwards restores the sense.
    if (flags & 16) {
        // Mirrored contours keep their sense of travel. Tool blocks are kept in their order.
        bool toldBlocks = false;
        for (const Str255& f : files) {
            if (FileHasToolRecords(f.view())) {
                // The message appears once, however many layers hold tool records. Those layers
                // stay mirrored but are not reversed.
                if (!toldBlocks) ShowErrorByNumber(76);
                toldBlocks = true;
                continue;
            }
            std::vector<TVectorRecord> v;
            if (!LoadRecords(f.view(), v) || v.empty()) continue;
            if (!SaveRecords(f.view(), ReversedPaths(v), false)) {
                ShowErrorByNumber(8);
                break;
            }
        }
        RefreshAllLayerCounts();
    }
    if (flags & 32) {
        RedrawViewKind(2);
        return;
    }
    RedrawAfter();
}

// Finds one factor q, from a percentage or from a typed size over a measured one, and applies it
// about the lower left corner of the data. The caller must have merged the selection and saved the
// undo step.
void ScaleToSize(uint8_t flags) {
    const int kind = flags & 7;
    const bool all = (flags & 8) != 0;
    if (!ConfirmStripContent(CurrentLayerFileName().view(), CurrentLayerColour(), 2)) return;
    bool texts = false;
    // Kinds 1 and 2 scale both axes evenly, which text lines can follow, so only the distorting
    // kinds ask.
    if (kind >= 4 && !AskForTexts(texts)) return;
    double q = 1;
    if (kind == 6) {
        float percent = 100, unused = 0;
        uint8_t end = 0;
        EditValuesDialog(GetText(106, -19), GetText(107, -9), percent, "", unused, "", unused, "",
                         unused, 1, end);
        if (end == EndCancel) return;
        LayoutJournal((GetText(106, -19) + " = " + Value(percent).view()).view());
        q = std::fabs(percent / 100.0);
    } else {
        TH2RRecord a{}, b{};
        // The points snap to the same data that will be scaled: the visible layers for all, else
        // the active layer.
        if (!PickTwoPoints(a, b, all ? 1 : 0)) return;
        const bool inX = kind == 1 || kind == 4;
        const double measured = inX ? std::fabs(double(b.X) - a.X) : std::fabs(double(b.Y) - a.Y);
        // Guards the division below: two points one above the other have no width to scale from.
        // The marks are erased before the message.
        if (measured < 0.001) {
            EraseMarks(a, b);
            ShowErrorByNumber(58);
            return;
        }
        const Str255 label = GetText(inX ? 13 : 14, -12);
        // Indexed by kind, so the empty strings at 0 and 3 hold places; kind 6 takes the other
        // branch.
        static constexpr const char* kHelp[] = {"", "MassBreiteBild", "MassHoeheBild",
                                                "", "VerzBreiteBild", "VerzHoeheBild"};
        enum Item : int { kSize, kItemCount };
        TDialogItem items[20];
        SetDialogItem(items[kSize], GetText(104, -9), 'S', static_cast<float>(measured), 0.001f,
                      9999.999f, 9, 3);
        ParamDialogHelp(label + " " + Value(static_cast<float>(measured)).view(), items, kItemCount,
                        Str255(kHelp[kind]), 0, 0);
        // Erased before the end code is looked at, so that cancelling leaves no marks either.
        EraseMarks(a, b);
        if (DialogEndCode(items) == EndCancel) return;
        const double size = items[kSize].value;
        if (size < 0.01) {
            ShowErrorByNumber(58);
            return;
        }
        LayoutJournal((label + " = " + Value(static_cast<float>(size)).view()).view());
        // A measured 40 with a typed 60 gives 1.5.
        q = size / measured;
    }
    // Kinds 1 and 2 use q on both axes, kinds 4 and 6 on X only, and kind 5 on Y only.
    const double fx = kind == 5 ? 1 : q, fy = kind == 1 || kind == 2 || kind == 5 ? q : 1;
    // An unchanged size or 100 percent ends here, without rewriting files.
    if (q == 1) {
        DrawCommandBar();
        return;
    }
    // The switch is borrowed for the helpers as in MirrorDrawing and put back at once.
    const uint8_t saved = Layout.LayoutAllLayers;
    Layout.LayoutAllLayers = all ? 1 : 0;
    double x0, y0, x1, y1;
    LayoutDataBox(true, x0, y0, x1, y1);
    // A box without width or height gives no useful corner, so the scaling is about the origin.
    if (x1 - x0 <= 0.01 || y1 - y0 <= 0.01) x0 = y0 = 0;
    const int16_t textLayer = LayoutTextLayer();
    Layout.LayoutAllLayers = saved;
    const TAffine2D m = AffineScale(x0, y0, fx, fy);
    if (!TransformFiles(FlagLayers(flags), m)) return;
    // The text lines use the same fixed point and factor as the records, so they keep their place
    // relative to the drawing.
    if (kind == 1 || kind == 2) {
        const auto f = static_cast<float>(q);
        MoveOrScaleTextLines(textLayer, {0, static_cast<float>(x0), static_cast<float>(y0)},
                             {0, f, f}, TextLinesScale);
    } else if (texts) {
        TransformTextLines(textLayer, m);
    }
    RedrawAfter();
}

// Both kinds end as one shift. For kind 2 the fields start at the data's lower left corner and the
// typed values are its target, so a corner at (12, 5) sent to (0, 0) gives dx -12 and dy -5. The
// caller saves the undo step.
void MoveDrawing(uint8_t flags) {
    const int kind = flags & 7;
    const uint8_t saved = Layout.LayoutAllLayers;
    Layout.LayoutAllLayers = (flags & 8) ? 1 : 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Only kind 2 needs the box; text lines count, so the corner may belong to a text.
    if (kind == 2) LayoutDataBox(true, x0, y0, x1, y1);
    const int16_t textLayer = LayoutTextLayer();
    Layout.LayoutAllLayers = saved;
    const int16_t titleNumber = kind == 2 ? 113 : 112;
    const Str255 title = GetText(titleNumber, -36);
    float x = kind == 2 ? static_cast<float>(x0) : 0, y = kind == 2 ? static_cast<float>(y0) : 0;
    float unused = 0;
    uint8_t end = 0;
    if (kind == 2) OutlineBox(x0, y0, x1, y1);
    EditValuesDialog(title, Str255("X:"), x, Str255("Y:"), y, "", unused, "", unused, 2, end);
    // The second drawing removes the outline, and stands before the cancel test so that it goes in
    // either case.
    if (kind == 2) OutlineBox(x0, y0, x1, y1);
    if (end == EndCancel) return;
    LayoutJournal((title + " X: " + Value(x).view() + "; Y: " + Value(y).view()).view());
    const double dx = kind == 2 ? x - x0 : x, dy = kind == 2 ? y - y0 : y;
    // Confirming the offered values moves nothing and leaves the files unwritten, though the
    // journal line is already there.
    if (dx == 0 && dy == 0) return;
    if (!TransformFiles(FlagLayers(flags), AffineMove(dx, dy))) return;
    MoveOrScaleTextLines(textLayer, {0, 0, 0}, {0, static_cast<float>(dx), static_cast<float>(dy)},
                         TextLinesMove);
    RedrawAfter();
}

// Merges and saves its own undo step, so the menu calls it without BeforeDrawingChange. Cancelling
// the picker returns before either happens.
void MoveToReferencePoint() {
    // The picker opens with the point that lies on the origin now, or with 0 if none does.
    uint8_t code = WorkAreaAlignmentCode(View.WorkArea);
    if (!SharedDialogs.PickTextAlignment(code, 245)) return;
    double dx = 0, dy = 0;
    AlignmentShift(code, View.WorkArea, dx, dy);
    MergeSelectionIntoActiveLayer();
    // The work area moves with the drawing, so its place is undone with it.
    SaveLayoutUndo(UndoWorkArea);
    // Text lines are excluded here because the next call moves them; passing true would shift them
    // twice.
    TransformLayout(AffineMove(dx, dy), false);
    MoveOrScaleTextLines(LayoutTextLayer(), {0, 0, 0},
                         {0, static_cast<float>(dx), static_cast<float>(dy)}, TextLinesMove);
    // The shift was computed from the old work area, so the area may change only after the drawing
    // and texts have moved. Afterwards the chosen point lies at (0, 0).
    TAreaRect& w = View.WorkArea;
    w.lowerLeft.X = static_cast<float>(w.lowerLeft.X + dx);
    w.upperRight.X = static_cast<float>(w.upperRight.X + dx);
    w.lowerLeft.Y = static_cast<float>(w.lowerLeft.Y + dy);
    w.upperRight.Y = static_cast<float>(w.upperRight.Y + dy);
    SaveViewSettings();
    RedrawViewRect(View.WorkArea, 2);
}

// ---- The menu --------------------------------------------------------------------------------

namespace {

// Kept outside the command because the menu holds a pointer to the lines rather than its own copy.
ShortString<39> HeaderLines[11];
VUMO_STATE(HeaderLines, Program);

// Entries 3-16 that change the drawing first bring a pending selection back and take the undo.
void BeforeDrawingChange() {
    MergeSelectionIntoActiveLayer();
    SaveLayoutUndo();
}

} // namespace

// Shows the menu again after each function until a result outside 1 to 16 comes back. Code and
// name are set here for the journal lines that the called functions write.
void LayoutFunctionsCommand() {
    Layout.LayoutLogCode = Program.CurrentCommand;
    Layout.LayoutLogName = ShortString<40>();
    struct TEntry {
        int16_t text;
        const char* key;
    };
    // The order is fixed: the entry number in the switch below is the index here plus one. The
    // first row is a placeholder, as its text and key depend on the scope.
    static constexpr TEntry kEntries[] = {{0, ""},
                                          {2400, "Spiegeln"},
                                          {2401, "MassX"},
                                          {2402, "MassY"},
                                          {2403, "SkalierProz"},
                                          {2404, "VerzerrX"},
                                          {2405, "VerzerrY"},
                                          {2406, "VerzerrProz"},
                                          {2407, "VerzerrXYZ"},
                                          {112, "SchiebeXY"},
                                          {2408, "BezugsPosXY"},
                                          {2488, "BEZUGPRAST"},
                                          {2409, "Reihe"},
                                          {2410, "Drehen"},
                                          {2003, "DreheWagger"},
                                          {2004, "DreheSenkr"}};
    int16_t x = Cursor.MouseX, y = static_cast<int16_t>(Cursor.MouseY - 32);
    for (;;) {
        // Read anew on each pass, so the texts, keys and states follow a switch made in the pass
        // before.
        const bool all = Layout.LayoutAllLayers == 1;
        TIconMenu m;
        InitIconMenuBox(m);
        m.x = x, m.y = y;
        m.title = ShortString<49>(GetText(2399, -39).view());
        for (auto& l : HeaderLines) l = ShortString<39>();
        HeaderLines[0] = ShortString<39>(GetText(2397, -39).view());
        HeaderLines[1] = ShortString<39>(GetText(2398, -39).view());
        m.extraLines = &HeaderLines;
        m.picture = Str255("LayoutFu");
        m.pictureWidth = 80, m.pictureHeight = 64;
        int i = 0;
        for (const TEntry& e : kEntries) {
            Str255 text;
            if (i == 0)
                text = all ? GetText(749, -20)
                           : GetText(748, -20) + " #" + std::to_string(LayerFiles.ActiveLayer);
            else
                text = GetText(e.text, e.text == 112 ? -19 : -20);
            m.texts[i] = ShortString<49>(text.view());
            m.keys[i] = ShortString<20>(i == 0 ? (all ? "LayerNummer" : "AktLayerNr") : e.key);
            ++i;
        }
        SetIconMenuStates(m, all ? 65 : 17);
        ShowIconMenu(m);
        WaitMouseRelease();
        // The menu may have been moved, so it reopens where it was left.
        x = m.x, y = m.y;
        const int entry = m.result;
        if (entry < 1 || entry > 16) break;
        // The first entry only flips the scope and journals the new one; no drawing data is
        // touched.
        if (entry == 1) {
            Layout.LayoutAllLayers = all ? 0 : 1;
            const bool now = Layout.LayoutAllLayers == 1;
            Layout.LayoutLogName = ShortString<40>(
                (now ? GetText(749, -20)
                     : GetText(748, -20) + " #" + std::to_string(LayerFiles.ActiveLayer))
                    .view());
            LayoutJournal("");
            continue;
        }
        // Set before the function runs, since its journal line begins with this name.
        Layout.LayoutLogName = ShortString<40>(m.texts[entry - 1].view());
        // Mirroring and the turns by a picked line journal no values of their own, so their line
        // is written here. Entries 3 to 11 and 14 write theirs when the values are known.
        if (entry == 2 || entry == 13 || entry == 15 || entry == 16) LayoutJournal("");
        const uint8_t allBit = all ? 8 : 0;
        switch (entry) {
        case 2:
            MirrorDialog();
            break;
        case 3:
        case 4:
            BeforeDrawingChange();
            // Entries 3 and 4 become kinds 1 and 2; entries 6, 7 and 8 further down become 4, 5
            // and 6 by the same subtraction.
            ScaleToSize(static_cast<uint8_t>((entry - 2) | allBit));
            break;
        case 5:
            // Merges and takes the undo step itself through PrepareLayout, as entry 9 does; a call
            // to BeforeDrawingChange would save a second step.
            ScalePercentCommand();
            break;
        case 6:
        case 7:
        case 8:
            BeforeDrawingChange();
            ScaleToSize(static_cast<uint8_t>((entry - 2) | allBit));
            break;
        case 9:
            DistortXYZCommand();
            break;
        case 10:
        case 11:
            BeforeDrawingChange();
            // Entry 10 becomes kind 1, a distance, and entry 11 kind 2, a target point.
            MoveDrawing(static_cast<uint8_t>((entry - 9) | allBit));
            break;
        case 12:
            MoveToReferencePoint();
            break;
        case 13:
            ArrayDrawingMenu(4);
            RefreshAllLayerCounts();
            break;
        case 14:
        case 15:
        case 16:
            // The turn takes its own undo step once the angle is known.
            MergeSelectionIntoActiveLayer();
            // 9 is a typed angle about the work area's centre (1 + 2 * 4). 6 and 7 make a picked
            // line horizontal or vertical about the centre of the data (2 or 3, plus 1 * 4).
            // Adding 16 selects all layers.
            RotateDrawing(static_cast<uint8_t>((entry == 14   ? 9
                                                : entry == 15 ? 6
                                                              : 7) +
                                               (all ? 16 : 0)));
            break;
        default:
            break;
        }
    }
    // Cleared so that a later journal line does not carry the last entry's name.
    Layout.LayoutLogName = ShortString<40>();
}

} // namespace vumo
