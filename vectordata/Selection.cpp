// The selection file "VekAR1.TMP" and its flag, the ways to select, deselecting, merging back and
// dropping, the element clipboard "VekArZwC.TMP" and the parking file "VekArZw.TMP".

#include "vectordata/Selection.h"

#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {
// Whole 13-byte records only: a file of 25 bytes counts as 1, and one shorter than a record counts
// as empty.
int32_t Records(const Str255& name) {
    return FileSizeBytes(name.view()) / 13;
}

// Appends every record of source to target (nothing filtered out) and draws it; false when the
// append did not complete, in which case the target is left as it was.
bool AppendAllAndDraw(const Str255& source, const Str255& target, int16_t colour) {
    std::vector<TVectorRecord> v;
    if (!LoadRecords(source.view(), v)) return false;
    if (v.empty()) return true;
    const int32_t before = FileSizeBytes(target.view());
    if (!SaveRecords(target.view(), v, true)) {
        ShowErrorByNumber(8);
        // Cut a partial append off again.
        std::string bytes;
        // A failed append may have written nothing, so the file is rewritten only when it has
        // grown past its old size.
        if (LoadBytes(target.view(), bytes) && static_cast<int32_t>(bytes.size()) > before) {
            bytes.resize(static_cast<size_t>(before));
            SaveBytes(target.view(), bytes.data(), bytes.size());
        }
        return false;
    }
    // Drawing waits until the records are stored, so a failed append leaves no trace on the
    // screen.
    HideMouseCursor();
    SetDrawModeColour(13, colour);
    for (const auto& r : v) VecDrawRecord(r, colour);
    VecFlushFill();
    return true;
}
} // namespace

// Empties the file and clears the flag together. The records go nowhere else, so a caller that
// wants to keep them must store them first.
void DropSelection() {
    CreateEmptyFile(SelectionFileName().view());
    Drawing.MarkActive = 0;
}

// Gives no result: after a failed append the only sign is that MarkActive is still set.
void MergeSelectionInto(const Str255& file) {
    if (!Drawing.MarkActive) return;
    // A selection that could not be appended stays selected rather than being lost.
    if (!AppendAllAndDraw(SelectionFileName(), file, CurrentLayerColour())) return;
    DropSelection();
}

void MergeSelectionIntoActiveLayer() {
    MergeSelectionInto(CurrentLayerFileName());
    RefreshCurrentLayerCount();
}

void SelectWholeActiveLayer() {
    const Str255 sel = SelectionFileName(), layer = CurrentLayerFileName();
    // Without an active selection the file may still hold old records, which the append would
    // otherwise bring back as selected.
    if (!Drawing.MarkActive) CreateEmptyFile(sel.view());
    if (Records(layer) == 0) {
        ShowErrorByNumber(42);
        return;
    }
    // The layer is emptied only after its records are in the selection file; a failure here leaves
    // them in the layer. An earlier active selection is added to, not replaced.
    if (!AppendAllAndDraw(layer, sel, 12)) return;
    CreateEmptyFile(layer.view());
    Drawing.MarkActive = 1;
    RefreshCurrentLayerCount();
}

void DeleteSelection() {
    if (!Drawing.MarkActive) return;
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    HideMouseCursor();
    // Up to 20000 records in all layers the view is redrawn; from 20001 on only the selection's
    // own records are drawn over in the foreground colour, before DropSelection empties the file
    // they are read from.
    if (TotalLayerRecords() < 20001) {
        DropSelection();
        RedrawViewKind(2);
    } else {
        DrawVectorFile(SelectionFileName(), 13, Display.ForegroundColor, 0);
        DropSelection();
    }
}

// ---- Interactive selection ------------------------------------------------------------------

namespace {
// Tracks the mouse until a button goes down; true for the left button. F1 meanwhile selects the
// whole active layer (whole = true).
bool WaitForClick(bool allowF1, bool& whole) {
    // Cleared first because false alone is ambiguous: it stands for F1 as well as for another
    // button, and the caller tells them apart by whole.
    whole = false;
    for (;;) {
        TrackMouseInView();
        if (allowF1 && TrackedExtendedKey(KeyF1)) {
            whole = true;
            return false;
        }
        const uint8_t b = GetMouseButtons();
        if (b != 0) return b == 2;
    }
}

// Draws in XOR mode, so a second call with the same corners takes the rectangle off again. Each
// band drawn therefore needs a matching call with unchanged corners.
void DrawBand(const TAreaPoint& a, const TAreaPoint& b) {
    SetDrawModeColour(7, Gfx.XorColor);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, a.Y);
    LineToWorld(b.X, b.Y);
    LineToWorld(a.X, b.Y);
    LineToWorld(a.X, a.Y);
}
} // namespace

// Waits for a press, follows the drag until the button is released, then selects by window or by
// click, depending on how far the mouse moved. Picked paths are added to the selection file, which
// is why an inactive one is emptied first.
TPickResult SelectInteractively(const Str255& file, uint8_t flags) {
    const Str255 sel = SelectionFileName();
    if (!Drawing.MarkActive) CreateEmptyFile(sel.view());
    ClearKeyBuffer();
    bool whole = false;
    if (!WaitForClick(true, whole)) {
        if (whole) SelectWholeActiveLayer();
        return PickNoClick;
    }
    TAreaPoint a = View.MouseWorldPoint, b = a;
    // With Shift held the earlier selection stays and the new pick adds to it; otherwise it first
    // goes back to file, where this same pick can find its paths again.
    if (IsShiftUp() && !(flags & 8)) {
        if (!(flags & 0x10)) SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
        MergeSelectionInto(file);
        RefreshCurrentLayerCount();
    }
    DrawBand(a, b);
    Delay(20);
    for (;;) {
        TrackMouseInView();
        const TAreaPoint& m = View.MouseWorldPoint;
        if (m.X != b.X || m.Y != b.Y) {
            // The old band must be erased with the old corner before b moves on, or its outline
            // would stay on the screen.
            DrawBand(a, b);
            b = m;
            DrawBand(a, b);
        }
        if (GetMouseButtons() == 0) break;
    }
    const TAreaPoint bandA = a, bandB = b;
    // The drag may run in either direction, so the corners are sorted: from (8, 2) to (3, 6) gives
    // a minimum of (3, 2) and a maximum of (8, 6).
    TExtentsPairH2R band{{0, std::min(+a.X, +b.X), std::min(+a.Y, +b.Y)},
                         {0, std::max(+a.X, +b.X), std::max(+a.Y, +b.Y)}};
    HideMouseCursor();
    SetFillStyle(8, 12);
    // The limit between click and window, in world units: at a scale of 2 it is 3, and a band
    // exactly 3 wide and high still counts as a click. A scale of 0 or less counts as 1.
    const float drag = 6.0f / (View.ViewScaleX > 0 ? View.ViewScaleX : 1.0f);
    bool found = false;
    const bool window = band.Max.X - band.Min.X > drag || band.Max.Y - band.Min.Y > drag;
    if (window) {
        SelectPathsInWindow(file.view(), band, flags, found);
    } else {
        // A click searches by segments whatever the window's mode: a path is picked on its
        // line, where the user sees it, not only near its vertices.
        const auto pick = static_cast<uint8_t>(((flags ^ 5) + 2) | 1);
        // The formula turns bit 4 round and sets bits 1 and 2: flags 0 gives 7, flags 4 gives 3.
        // It needs bit 2 clear in flags, since the addition would carry into higher bits. The
        // search starts from where the button went down, not from where it was released.
        SelectPathAtPoint(file.view(), TH2RRecord{0, a.X, a.Y}, pick, found);
    }
    // The flag is only ever set here, so a miss with Shift held keeps the earlier selection
    // active.
    if (found) Drawing.MarkActive = 1;
    RefreshCurrentLayerCount();
    FlushFillBuffer();
    DrawBand(bandA, bandB);
    // PickWindow comes back even when the window caught nothing; callers that need records must
    // look at MarkActive or the file.
    return window ? PickWindow : found ? PickFound : PickMissed;
}

void TellNothingPicked() {
    ShowStatusMessage(0, GetText(83, -39), 261, 274);
    BeepBySoundMode();
}

bool SelectPathOnAnyLayer(uint8_t flags) {
    // The left button must still be down on entry, as it is straight after WaitForClick.
    if (GetMouseButtons() != 2) return false;
    const TH2RRecord q{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    float best = 10000.0f;
    int16_t chosen = -1;
    auto consider = [&](int16_t n) {
        const Str255 name = LayerFileName(n);
        if (Records(name) == 0) return;
        int32_t index;
        float d;
        NearestSegmentInFile(name.view(), q, index, d);
        if (d < best) {
            best = d;
            chosen = n;
        }
    };
    // The active layer goes first and only a smaller distance replaces it, so it wins a tie: with
    // 0.5 on two layers, the active one is chosen.
    consider(LayerFiles.ActiveLayer);
    for (int16_t n = 0; n <= LayerFiles.HighestLayer; ++n)
        if (n != LayerFiles.ActiveLayer) consider(n);
    if (chosen < 0) return false;
    HideMouseCursor();
    // Must come before SetActiveLayer, since the merge writes to whichever layer is active and the
    // old selection would otherwise land in the chosen one.
    MergeSelectionIntoActiveLayer();
    // Bit 0x80 leaves the active layer as it is; it is masked off before the path search sees the
    // flags.
    if (!(flags & 0x80)) {
        SetActiveLayer(chosen);
        DrawLayerIndicator(LayerFiles.ActiveLayer, false);
    }
    bool found = false;
    SelectPathAtPoint(LayerFileName(chosen).view(), q, flags & 0x7F, found);
    Drawing.MarkActive = found;
    RefreshLayerCount(chosen);
    SetDrawModeColour(13, 12);
    FlushFillBuffer();
    return found;
}

// With Ctrl up it picks from file, after a question about tool records; with Ctrl held it picks
// the nearest path over all layers and ignores both arguments.
TPickResult RunSelectCommand(const Str255& file, uint8_t flags) {
    TPickResult result = PickNoClick;
    if (IsCtrlUp()) {
        const uint8_t answer = ConfirmToolRecordStrip(CurrentLayerFileName().view());
        if (answer == 1) return PickNoClick;
        if (answer == 2 || answer == 3) {
            SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
            // WaitForClick takes a button that is already down as the pick, so the click that gave
            // the answer must be over first.
            WaitMouseRelease();
        }
        result = SelectInteractively(file, flags);
    } else {
        // SelectPathOnAnyLayer does not clear an inactive selection file itself, so old records
        // would join the picked path.
        if (!Drawing.MarkActive) CreateEmptyFile(SelectionFileName().view());
        ClearKeyBuffer();
        bool whole;
        if (WaitForClick(false, whole)) result = SelectPathOnAnyLayer(7) ? PickFound : PickMissed;
    }
    WaitMouseRelease();
    return result;
}

// Turns the selection round: its file is renamed and becomes the source to pick from, while the
// picks gather in a new, empty selection file.
void DeselectInteractively() {
    WaitMouseRelease();
    if (!Drawing.MarkActive) {
        ShowErrorByNumber(42);
        return;
    }
    const Str255 sel = SelectionFileName(), held = WorkFile(kVekARH0);
    RenameFileIfExists(sel.view(), held.view());
    DropSelection();
    SelectInteractively(held, 0);
    // What was picked goes back to the layer; the rest stays selected.
    const Str255 layer = CurrentLayerFileName();
    // The picks must reach the layer before the held file takes the selection's name back.
    AppendAllAndDraw(sel, layer, CurrentLayerColour());
    RenameFileIfExists(held.view(), sel.view());
    if (!FileExistsWild(sel.view())) CreateEmptyFile(sel.view());
    // The flag follows the records left, so picking the last path ends the selection.
    Drawing.MarkActive = Records(sel) > 0;
    RefreshCurrentLayerCount();
}

// ---- Clipboard and parking --------------------------------------------------------------------

void CutSelectionToClipboard() {
    if (Drawing.MarkActive) {
        // The clipboard takes every record of the selection, end records of arcs included.
        CopyOrAppendFile(SelectionFileName().view(), ClipboardFileName().view(), false);
        HideMouseCursor();
        DrawVectorFile(ClipboardFileName(), 13, Display.ForegroundColor, 0);
    }
    // Runs without an active selection too; the clipboard then keeps what it held.
    DropSelection();
}

void CopySelectionToClipboard() {
    if (Drawing.MarkActive)
        CopyOrAppendFile(SelectionFileName().view(), ClipboardFileName().view(), false);
}

void PasteClipboard() {
    const Str255 clip = ClipboardFileName(), sel = SelectionFileName();
    // An empty clipboard returns before the snapshot, so no undo step is stored for a paste that
    // does nothing.
    if (Records(clip) == 0) return;
    if (!Drawing.MarkActive) CreateEmptyFile(sel.view());
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    // Pasted records join the selection, not the layer; they reach a layer only when the selection
    // is merged.
    if (!AppendAllAndDraw(clip, sel, 12)) return;
    Drawing.MarkActive = 1;
}

void ClearElementClipboard() {
    CreateEmptyFile(ClipboardFileName().view());
}

// With nothing selected the parking file is emptied, so that an older parked selection cannot
// return later.
void StashSelection() {
    if (Drawing.MarkActive)
        CopyOrAppendFile(SelectionFileName().view(), ParkingFileName().view(), false);
    else
        CreateEmptyFile(ParkingFileName().view());
    DropSelection();
}

// Brings back the parked selection rather than the layer's own contents; with nothing parked, the
// selection is cleared.
void SelectActiveLayerContents() {
    const Str255 sel = SelectionFileName(), park = ParkingFileName();
    if (!Drawing.MarkActive) CreateEmptyFile(sel.view());
    if (Records(park) > 0) {
        if (FileHasToolRecords(CurrentLayerFileName().view()))
            ShowInfo(GetText(1505, -39) + "\r\n" + GetText(1632, -39) + "\r\n" +
                     GetText(1035, -39) + "\r\n" + GetText(1036, -39));
        CopyOrAppendFile(park.view(), sel.view(), false);
        Drawing.MarkActive = 1;
    } else {
        CreateEmptyFile(sel.view());
        Drawing.MarkActive = 0;
    }
    // Emptied after use, so that a second call does not bring the same paths back.
    CreateEmptyFile(park.view());
}

// Joining turns move, line, move, line into move, line, marked line, line; splitting turns the
// marked line back into a move. The mark overwrites Z, so a split start gets 0, not its earlier
// height.
void JoinOrSplitPathsAtMarks(const Str255& file, uint8_t mode) {
    std::vector<TVectorRecord> v;
    if (!LoadRecords(file.view(), v) || v.empty()) return;
    bool first = true, changed = false;
    for (auto& r : v) {
        if (mode == 1 && r.Op == OpMove) {
            // Every start but the first becomes a marked line: one path.
            if (!first) {
                r.Op = OpLine;
                r.Z = kJoinedPathZ;
                changed = true;
            }
            first = false;
        } else if (mode != 1 && r.Op == OpLine && r.Z <= kJoinedPathZ) {
            r.Op = OpMove;
            r.Z = 0.0f;
            changed = true;
        }
    }
    if (changed && !SaveRecords(file.view(), v, false)) ShowErrorByNumber(8);
}

bool RequireSelection() {
    const Str255 sel = SelectionFileName();
    // An active flag with an empty file fails at once, without asking the user to pick.
    if (Drawing.MarkActive) return Records(sel) > 0;
    if (Records(CurrentLayerFileName()) == 0) {
        ShowErrorByNumber(42);
        return false;
    }
    ShowStatusMessage(0, GetText(82, -39), 261, 274);
    BeepBySoundMode();
    // Otherwise the click that started the command would be taken as the pick.
    WaitMouseRelease();
    SelectInteractively(CurrentLayerFileName(), 0);
    DrawCommandBar();
    WaitMouseRelease();
    // The file is checked as well as the flag, because the pick's own result does not say whether
    // a window caught anything.
    return Drawing.MarkActive && Records(sel) > 0;
}

bool RequireSelectionAfterToolCheck() {
    // The question is asked only when a pick from the layer is still to come; answer 1 gives up
    // before it.
    if (!Drawing.MarkActive && ConfirmToolRecordStrip(CurrentLayerFileName().view()) == 1)
        return false;
    return RequireSelection();
}

} // namespace vumo
