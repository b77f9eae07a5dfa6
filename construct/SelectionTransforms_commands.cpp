// The command shells of the selection transforms: menus, point input and previews around the
// geometry of SelectionTransforms.cpp. Each applied transform is one undo step.
#include "construct/SelectionTransforms.h"

#include "construct/LayoutFunctions.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/ProgramState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Snapping.h"
#include "vectordata/Undo.h"

#include <cmath>

namespace vumo {

namespace {

// Largest selection that InteractiveTransform previews record by record; beyond it only the box
// outline follows the pointer, which keeps the work for each redraw bounded.
constexpr size_t kPreviewRecords = 6000;

// Reports a failed write itself, so callers only test the result to decide whether to draw the new
// selection.
bool SaveSelection(const TPath& v) {
    if (SaveRecords(SelectionFileName().view(), v, false)) return true;
    ShowErrorByNumber(8);
    return false;
}

// The typed numbers are read as coordinates: t1 is the X and t2 the Y of the first point. The
// count tells InteractiveMap which of them to use.
TTypedNumbers Typed(const Str255& text) {
    TParsedPoints p;
    const uint8_t n = ScanCoordinates(text.view(), p);
    return {n, p.p[0].X, p.p[0].Y};
}

// The box outline as a closed path, for previews of large selections.
TPath BoxPath(const TBox2D& b) {
    const auto x0 = static_cast<float>(b.x0), y0 = static_cast<float>(b.y0);
    const auto x1 = static_cast<float>(b.x1), y1 = static_cast<float>(b.y1);
    return {{OpMove, x0, y0, 0},
            {OpLine, x1, y0, 0},
            {OpLine, x1, y1, 0},
            {OpLine, x0, y1, 0},
            {OpLine, x0, y0, 0}};
}

// What a preview draws: the records themselves up to a size, else their box.
TPath PreviewShape(const TPath& records, size_t limit) {
    if (records.size() <= limit) return records;
    TBox2D b;
    // The result can be ignored because both callers have already obtained a box from the
    // selection they pass.
    PathBox(records, b);
    return BoxPath(b);
}

// Keeps the untransformed selection in the layer (keep) or erases its drawing.
bool KeepOrErase(const TPath& sel, bool keep) {
    // Only the append can fail. Callers stop on false, before the selection file is overwritten.
    if (keep) return AppendToActiveLayer(sel);
    EraseRecords(sel);
    return true;
}

// The mirror's last steps: the answer to "keep the original?", the map, the paths turned.
void ApplyMirror(const TPath& sel, const TAffine2D& m) {
    ShowPrompt(GetText(732, -39));
    // A yes erases the original's drawing; a no appends the original to the active layer. The
    // caller has to take the undo snapshot before this point.
    const bool replace = AskYesNoKey();
    if (!KeepOrErase(sel, !replace)) return;
    TPath out = sel;
    TransformRecords(out, m);
    // Mirroring flips the sense of travel, so a counter-clockwise contour becomes clockwise;
    // reversing its records makes it counter-clockwise again.
    out = ReversedPaths(out);
    if (SaveSelection(out)) DrawRecordsInColour(out, kSelectionColour);
    DrawCommandBar();
}

// The selection and its box; false (message 42) when there is nothing to work on.
bool SelectionWithBox(TPath& sel, TBox2D& box) {
    sel = ReadSelectionFile();
    // A selection that holds records but no points is refused like an empty one, since no map can
    // be based on it.
    if (sel.empty() || !PathBox(sel, box)) {
        ShowErrorByNumber(42);
        return false;
    }
    return true;
}

// Callers compare the result with the position in the list, counted from 1, so reordering entries
// means changing their tests too. The entries have to fit m.texts and m.keys. A null panel means
// no information lines.
int RunEntryMenuWith(int16_t title, std::initializer_list<TIconMenuEntry> entries,
                     ShortString<39> (*panel)[11]) {
    TIconMenu m;
    InitIconMenuBox(m);
    m.x = Cursor.MouseX;
    m.y = static_cast<int16_t>(Cursor.MouseY - 32);
    m.title = ShortString<49>(GetText(title, -39).view());
    m.extraLines = panel;
    int i = 0;
    for (const TIconMenuEntry& e : entries) {
        // A literal takes precedence over the message number, which is why entries with a literal
        // can pass 0 as their text.
        m.texts[i] =
            e.literal ? ShortString<49>(e.literal) : ShortString<49>(GetText(e.text, -39).view());
        m.keys[i] = ShortString<20>(e.key);
        ++i;
    }
    ShowIconMenu(m);
    // Waits until the button is up, so that the choosing click is not taken as the first point of
    // the command that follows.
    WaitMouseRelease();
    return m.result;
}
} // namespace

int RunEntryMenu(int16_t title, std::initializer_list<TIconMenuEntry> entries) {
    return RunEntryMenuWith(title, entries, nullptr);
}

int RunEntryMenu(int16_t title, std::initializer_list<TIconMenuEntry> entries,
                 const TInfoPanel& panel) {
    ShortString<39> lines[11];
    int i = 0;
    // Lines after the eleventh are dropped. The array is local, but the menu has finished before
    // this function returns, so the pointer handed on stays valid long enough.
    for (int16_t message : panel.lines)
        if (i < 11) lines[i++] = ShortString<39>(GetText(message, -39).view());
    return RunEntryMenuWith(title, entries, &lines);
}

// ---- Mirror, quarter turn, scale to size ------------------------------------------------------

void MirrorMenu() {
    const int entry = RunEntryMenu(1308, {{653, "TeModLi"},
                                          {654, "TeModZe"},
                                          {655, "TeModRe"},
                                          {362, "TeModUn"},
                                          {361, "TeModMi"},
                                          {360, "TeModOb"},
                                          {1309, "SpiegelDreh"}});
    if (entry == 7) {
        MirrorAboutLine();
        return;
    }
    if (entry < 1 || entry > 6) return;
    TPath sel;
    TBox2D box;
    if (!SelectionWithBox(sel, box)) return;
    // Only a selection tiny in both directions is skipped; a vertical line with width 0 and height
    // 10 is still mirrored.
    if (box.x1 - box.x0 <= 0.01 && box.y1 - box.y0 <= 0.01) return;
    // Taken before ApplyMirror, which changes both the active layer and the selection file.
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    ApplyMirror(sel, MirrorBoxMap(entry, box));
}

void MirrorAboutLine() {
    TPath sel;
    TBox2D box;
    if (!SelectionWithBox(sel, box)) return;
    TH2RRecord a;
    InputPoint(GetText(730, -39), a);
    if (a.Op != 10 || GetMouseButtons() != 2) return;
    // Snapped before the preview first reads it, so the previewed line and the final map share the
    // same start point.
    SnapPointToLayer(a, static_cast<uint16_t>(Params.ReferenceLayer < 0 ? 0x8000 : 0));
    const TPath shape = PreviewShape(sel, 5000);
    auto preview = [&](const TVectorRecord& b) {
        // Two equal points define no mirror line; the same test guards the final map after the
        // loop.
        if (b.X == a.X && b.Y == a.Y) return;
        DrawSegmentXor({OpMove, a.X, a.Y, 0}, b, 13);
        // Each call starts from a fresh copy of the untransformed shape, so pointer movements do
        // not add up.
        TPath m = shape;
        TransformRecords(m, AffineMirrorLine(a.X, a.Y, b.X, b.Y));
        DrawRecordsXor(m, kSelectionColour);
    };
    TVectorRecord b;
    const uint8_t buttons = RunPreviewLoop(731, preview, b);
    if (buttons != 2 || (b.X == a.X && b.Y == a.Y)) {
        if (buttons != 2) DrawRecordsInColour(sel, kSelectionColour);
        return;
    }
    // Both points are accepted by now, so a cancelled mirror leaves no undo step behind.
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    WaitMouseRelease();
    ApplyMirror(sel, AffineMirrorLine(a.X, a.Y, b.X, b.Y));
}

void RotateQuarterTurn(bool positive) {
    TPath sel;
    TBox2D box;
    if (!SelectionWithBox(sel, box)) return;
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    // Erased while the records still hold the old positions; after the transform the old drawing
    // could no longer be found from them.
    EraseRecords(sel);
    // The box centre is only the default; a stored reference point overwrites it in the next call.
    // A 10 by 4 box centred on (5, 2) turns into one from x = 3 to 7 and y = -3 to 7.
    double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    SelectionReferencePoint(sel, cx, cy);
    // acos(0) is a quarter turn in radians.
    TransformRecords(sel, AffineRotate(cx, cy, (positive ? 1 : -1) * std::acos(0.0)));
    if (SaveSelection(sel)) DrawRecordsInColour(sel, kSelectionColour);
}

namespace {
// The selection's node nearest to the point.
void NearestNode(const TPath& sel, TH2RRecord& p) {
    double best = 1e300;
    // The result is collected apart from p, because the distances must all be measured from the
    // picked point. Without any node p stays as it was.
    TH2RRecord found = p;
    for (const TVectorRecord& r : sel) {
        if (!IsNodeOp(r.Op)) continue;
        const double d = std::hypot(r.X - p.X, r.Y - p.Y);
        // The strict comparison keeps the first of several equally near nodes.
        if (d < best) best = d, found = {10, r.X, r.Y};
    }
    p = found;
}
} // namespace

void ScaleSelectionToLength(int kind) {
    TPath sel;
    TBox2D box;
    if (!SelectionWithBox(sel, box)) return;
    // The box corners serve kinds 3 and 4 as they are; kinds 1 and 2 replace them with two picked
    // nodes.
    TH2RRecord p1{10, static_cast<float>(box.x0), static_cast<float>(box.y0)};
    TH2RRecord p2{10, static_cast<float>(box.x1), static_cast<float>(box.y1)};
    if (kind == 1 || kind == 2) {
        InputPoint(GetText(11, -39), p1);
        if (p1.Op != 10 || GetMouseButtons() != 2) return;
        NearestNode(sel, p1);
        InputPoint(GetText(12, -39), p2);
        if (p2.Op != 10 || GetMouseButtons() != 2) return;
        NearestNode(sel, p2);
        DrawCommandBar();
    }
    // Odd kinds measure along X, even kinds along Y.
    const bool alongX = kind == 1 || kind == 3;
    const double length = alongX ? std::fabs(p2.X - p1.X) : std::fabs(p2.Y - p1.Y);
    // The length is the divisor of the scale factor, so a distance near 0 is refused.
    if (length < 0.001) {
        ShowErrorByNumber(58);
        return;
    }
    const Str255 label = GetText(alongX ? 13 : 14, -39) + " " +
                         TrimLeadingBlanks(FormatFloat(8, 3, static_cast<float>(length)).view());
    float typed = static_cast<float>(length), unused = 0;
    uint8_t end = 0;
    EditValuesDialog(GetText(104, -39), label, typed, "", unused, "", unused, "", unused, 1, end);
    if (end == EndCancel) return;
    // An unchanged value gives exactly 1. Otherwise a length of 40 typed over with 50 gives 1.25,
    // which is applied to both axes.
    const double f = typed == static_cast<float>(length) ? 1.0 : typed / length;
    // The first node or the lower left box corner stays fixed unless the selection has a reference
    // point of its own.
    double cx = p1.X, cy = p1.Y;
    SelectionReferencePoint(sel, cx, cy);
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    EraseRecords(sel);
    DrawRecordBox({0, p1.X, p1.Y}, 3);
    DrawRecordBox({0, p2.X, p2.Y}, 3);
    TransformRecords(sel, AffineScale(cx, cy, f, f));
    if (SaveSelection(sel)) DrawRecordsInColour(sel, kSelectionColour);
}

// ---- Menus of the dispatcher -------------------------------------------------------------------

void RotateMenu() {
    switch (RunEntryMenu(1310, {{0, "drehep90", "+90\xB0"},
                                {0, "drehem90", "-90\xB0"},
                                {784, "DREHEN"},
                                {2003, "DreheWagger"},
                                {2004, "DreheSenkr"}})) {
    case 1:
        RotateQuarterTurn(true);
        break;
    case 2:
        RotateQuarterTurn(false);
        break;
    case 3:
        InteractiveTransform(6, 0);
        break;
    case 4:
        RotateDrawing(38);
        break;
    case 5:
        RotateDrawing(39);
        break;
    default:
        break;
    }
}

void ScaleMenu() {
    const int entry = RunEntryMenu(781, {{105, "MASS"},
                                         {1317, "MASS"},
                                         {1318, "MASS"},
                                         {2723, "MASS"},
                                         {2724, "MASS"},
                                         {1020, "VERZERRX"},
                                         {1021, "VERZERRY"}});
    if (entry == 1) InteractiveTransform(2, 0);
    // Menu entries 2 to 5 become kinds 1 to 4.
    if (entry >= 2 && entry <= 5) ScaleSelectionToLength(entry - 1);
    if (entry == 6) InteractiveTransform(3, 0);
    if (entry == 7) InteractiveTransform(4, 0);
}

void MoveMenu(uint8_t copy) {
    // Each opening of the menu starts out relative; entry 1 only flips the choice and shows the
    // menu again with the other text and icon.
    bool relative = true;
    for (;;) {
        const int entry = RunEntryMenu(
            copy ? 1307 : 777,
            {{static_cast<int16_t>(relative ? 337 : 336), relative ? "RELATIV" : "ABSOLUT"},
             {727, "SCHIEBEXY"},
             {728, "SCHIEBEN"},
             {729, "SCHIEBEY"}});
        if (entry == 1) {
            relative = !relative;
            continue;
        }
        if (entry < 2 || entry > 4) return;
        static const int kModes[3] = {1, 7, 8};
        // Adding 16 marks the typed numbers as absolute: entry 3 gives mode 7 when relative and 23
        // when absolute. InteractiveTransform separates the two parts again.
        InteractiveTransform(kModes[entry - 2] + (relative ? 0 : 16), copy);
        return;
    }
}

// ---- Interactive transform by base point ------------------------------------------------------

void InteractiveTransform(int fullMode, uint8_t copy) {
    TPath sel = ReadSelectionFile();
    TBox2D box;
    if (sel.empty() || !PathBox(sel, box)) {
        ShowErrorByNumber(42);
        return;
    }
    // w and h become divisors in InteractiveMap, so a flat selection, such as one horizontal line,
    // is given a minimal extent.
    box.x1 = std::max(box.x1, box.x0 + 0.001);
    box.y1 = std::max(box.y1, box.y0 + 0.001);
    double rx = 0, ry = 0;
    const bool stored = SelectionReferencePoint(sel, rx, ry);
    const int mode = fullMode & 15;
    const bool absolute = (fullMode & 16) != 0;
    double bx = box.x0, by = box.y0, w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (stored) {
        bx = rx, by = ry;
        // The reach is the larger distance from the reference point to a side: for a box from 0 to
        // 100 and a reference at 30, w is 70, so the pointer at 100 means factor 1.
        if (mode >= 2 && mode <= 5) {
            w = std::max(rx - box.x0, box.x1 - rx);
            h = std::max(ry - box.y0, box.y1 - ry);
        }
    } else if (mode == 1 || mode >= 6) {
        // Moves and rotation ask for a base point; scaling and slanting keep the lower left box
        // corner.
        TH2RRecord b;
        InputPoint(GetText(730, -39), b);
        if (b.Op != 10 || GetMouseButtons() != 2) {
            if (copy == 2) DropSelection();
            DrawCommandBar();
            return;
        }
        SnapPointToLayer(b, 0x8000);
        bx = b.X, by = b.Y;
        // The button and the keys of the base point must be used up before the preview loop starts
        // reading input.
        WaitMouseRelease();
        ClearKeyBuffer();
    }
    uint16_t prompt = 79;
    // Selected by fullMode, not mode, because absolute moves have prompts of their own: 17, 23 and
    // 24 are modes 1, 7 and 8 plus 16.
    switch (fullMode) {
    case 2:
        prompt = 46;
        break;
    case 3:
    case 4:
        prompt = 47;
        break;
    case 5:
    case 6:
        prompt = 48;
        break;
    case 7:
        prompt = 80;
        break;
    case 8:
        prompt = 81;
        break;
    case 17:
        prompt = 32;
        break;
    case 23:
        prompt = 74;
        break;
    case 24:
        prompt = 75;
        break;
    default:
        break;
    }
    uint8_t buttons = 0;
    for (;;) {
        // Built anew in each round, since the previous placement has moved sel.
        const TPath shape = PreviewShape(sel, kPreviewRecords);
        // The empty typed numbers let the preview follow the pointer alone; typed values take
        // effect when the placement is accepted.
        auto preview = [&](const TVectorRecord& p) {
            if (mode == 6 && p.X == bx) return; // no angle straight above the base point
            TPath moved = shape;
            TransformRecords(moved,
                             InteractiveMap(mode, absolute, bx, by, p.X, p.Y, w, h, box, {}));
            DrawRecordsXor(moved, kSelectionColour);
        };
        TVectorRecord p;
        Str255 typed;
        buttons = RunPreviewLoop(prompt, preview, p, nullptr, &typed);
        if (buttons != 2) {
            if (copy == 2) DropSelection();
            break;
        }
        TTypedNumbers t = Typed(typed);
        if (t.count == 2 && mode != 1) t.count = 1; // one number for every mode but the move
        if (!stored) SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
        // Copy 1 leaves the selection's present position in the layer, copy 0 erases it, and copy
        // 2 does neither for the first placement.
        if (copy == 1) {
            if (!AppendToActiveLayer(sel)) break;
        } else if (copy == 0) {
            EraseRecords(sel);
        }
        // After its first placement copy 2 goes on as an ordinary copy, so a further round appends
        // the records just placed.
        if (copy == 2) copy = 1;
        // Has to be computed before bx, by and box are advanced below, since all of them enter the
        // map.
        const TAffine2D m = InteractiveMap(mode, absolute, bx, by, p.X, p.Y, w, h, box, t);
        TransformRecords(sel, m);
        // Base point and box travel with the selection, so the next round measures from the new
        // place: copying with a typed 10,0 three times puts the selection at 10, 20 and then 30. C
        // and F are the map's X and Y shifts.
        if (mode == 1 || mode == 7 || mode == 8) {
            bx += m.C;
            by += m.F;
            box = {box.x0 + m.C, box.y0 + m.F, box.x1 + m.C, box.y1 + m.F};
        }
        if (!SaveSelection(sel)) break;
        DrawRecordsInColour(sel, kSelectionColour);
        // Only moves that copy are repeated, and only while Ctrl is held down; a plain move ends
        // after one placement.
        const bool again = (mode == 1 || mode == 7 || mode == 8) && copy != 0 && !IsCtrlUp();
        if (!again) break;
        WaitMouseRelease();
    }
    DrawCommandBar();
    // An accepted round has already drawn the selection in the loop, so this redraw is for a
    // cancelled one.
    if (buttons != 2 && Drawing.MarkActive) DrawRecordsInColour(sel, kSelectionColour);
    WaitMouseRelease(); // the placing click must not reach the main loop as well
}

} // namespace vumo
