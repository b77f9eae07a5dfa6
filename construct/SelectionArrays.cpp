// Copies of the selection: row, tile and polar arrays into the active layer, moving or copying
// it into another layer, saving it with a reference point, and the linear Z ramp of a path.
#include "construct/SelectionTransforms.h"

#include "construct/OffsetRuns.h"
#include "kernel/OffsetEngine.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "state/DrawingAids.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Snapping.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

namespace {

// Saving with a reference point and importing both pass this group to the file chooser, so a file
// saved here is offered again on import.
constexpr int16_t kVectorFolderGroup = 12;

// The selection with its box, when the selection is marked and holds records.
bool MarkedSelection(TPath& sel, TBox2D& box) {
    // The selection file is read only while the mark is active, and the box is worked out only for
    // a non-empty selection. After false, neither sel nor box may be relied on.
    if (!Drawing.MarkActive) return false;
    sel = ReadSelectionFile();
    return !sel.empty() && PathBox(sel, box);
}

} // namespace

// ---- Row and tile arrays -----------------------------------------------------------------------

bool ArrayDialog(int layout, double& dX, double& dY, int& nX, int& nY) {
    // Whatever the caller passed in is overwritten, so a row, which has no rows field, leaves with
    // nY = 1.
    nX = 1, nY = 1;
    // A row (layout 0) has one count where tiles have two; the spacings follow.
    enum Item : int { kColumns, kRows, kSpacingX, kSpacingY, kItemCount };
    // Maps a tile item to its slot in the dialog. In a row the columns stay at 0 and everything
    // after moves up by one: spacings 2 and 3 become 1 and 2, and the item count 4 becomes 3. The
    // unary plus turns the enum into an int.
    const auto item = [&](Item i) { return layout == 0 && i > kColumns ? i - 1 : +i; };
    TDialogItem items[20];
    if (layout == 0) {
        SetDialogItem(items[item(kColumns)], GetText(580, -39), 'I', 1, 1, 999, 3, 0);
    } else {
        SetDialogItem(items[item(kColumns)], GetText(575, -39), 'I', 1, 1, 999, 3, 0);
        SetDialogItem(items[item(kRows)], GetText(576, -39), 'I', 1, 1, 999, 3, 0);
    }
    SetDialogItem(items[item(kSpacingX)], GetText(577, -39), 'S', static_cast<float>(dX), -9999,
                  9999, 9, 3);
    SetDialogItem(items[item(kSpacingY)], GetText(578, -39), 'S', static_cast<float>(dY), -9999,
                  9999, 9, 3);
    ParamDialogHelp(GetText(layout == 0 ? 579 : 574, -39), items,
                    static_cast<uint16_t>(item(kItemCount)),
                    Str255(layout == 0 ? "ReiheBild" : "KachelBild"), 0, 0);
    WaitMouseRelease();
    // A cancel leaves dX and dY as they came in. The later failures return after they have been
    // overwritten, so a caller may use the four values only after true.
    if (DialogEndCode(items) == EndCancel) return false;
    nX = static_cast<int>(std::lround(items[item(kColumns)].value));
    if (layout == 1) nY = static_cast<int>(std::lround(items[item(kRows)].value));
    dX = items[item(kSpacingX)].value;
    dY = items[item(kSpacingY)].value;
    // A zero count counts as nothing to do and ends without a message, unlike the values refused
    // below with error 27.
    if (nX == 0 || nY == 0) return false;
    if (!ArrayValuesValid(nX, nY, dX, dY)) {
        ShowErrorByNumber(27);
        return false;
    }
    return true;
}

// Checks the selection, asks for the layout, checks the disk space and only then changes anything.
// Nothing before the undo snapshot touches the layer, so a refusal or a cancel leaves no undo step
// behind.
void ArraySelection(int layout) {
    TPath sel;
    TBox2D box;
    if (!MarkedSelection(sel, box)) {
        ShowErrorByNumber(42);
        return;
    }
    // The proposed spacing is the size of the selection's box: a selection 30 wide and 20 high
    // starts the dialog with 30 and 20.
    double dX = box.x1 - box.x0, dY = box.y1 - box.y0;
    int nX = 1, nY = 1;
    if (!ArrayDialog(layout, dX, dY, nX, nY)) return;
    const int64_t free = GetDiskFree(0);
    // The byte count is widened to 64 bits before the counts are multiplied in, because 999 x 999
    // tiles already mean 998001 copies of the selection. A negative free space skips the check.
    if (free >= 0 && static_cast<int64_t>(sel.size() * sizeof(TVectorRecord)) * nX * nY >= free) {
        ShowErrorByNumber(59);
        return;
    }
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    for (const auto& [i, j] : ArrayPositions(layout, nX, nY)) {
        // Every position starts from the untouched selection, so offsets do not add up from one
        // copy to the next.
        TPath copy = sel;
        const auto [ox, oy] = ArrayOffset(layout, i, j, dX, dY);
        TransformRecords(copy, AffineMove(ox, oy));
        if (!AppendToActiveLayer(copy)) break;
        // Esc is looked at after a copy has been appended, so stopping leaves whole copies in the
        // layer. The undo snapshot above takes them back.
        if (CheckEscCancel()) break;
    }
    DropSelection();
}

// The menu order differs from the layout numbers: the third entry is layout 1, the tiles, since
// the polar array sits between the two. Any other result does nothing.
void ArrayMenu() {
    const int entry = RunEntryMenu(579, {{1722, "REIHE"}, {1125, "ReihePolar"}, {574, "SCHMulti"}});
    if (entry == 1) ArraySelection(0);
    if (entry == 2) PolarArray();
    if (entry == 3) ArraySelection(1);
}

// ---- Polar array -------------------------------------------------------------------------------

namespace {

// The settings dialog; false when cancelled. cx, cy: the centre, taken from the dialog.
bool PolarArrayDialog(double& cx, double& cy, const TBox2D& box) {
    auto g = ReadGroup<TPolarArraySettings>();
    // The stored values are brought into the ranges of the dialog fields before they are shown.
    int count = std::clamp<int>(g.Count, 2, 1000);
    double total = std::clamp<double>(g.TotalAngle, -360, 360);
    // The total is divided by the count, not by the count less one: 6 copies over 360 degrees give
    // a step of 60, and 6 x 60 is the full total again.
    double step = count >= 2 ? total / count : 0;
    // Count, total and step depend on one another. When a round changes one of them, the others
    // are recalculated and the dialog comes up again, until a round is confirmed with these three
    // unchanged.
    bool adjusted = false;
    for (;;) {
        // Worked out anew in each round, since the centre may have been edited in the one before.
        // The start angle shown comes from this geometry, and the field is not read back.
        const TPolarGeometry geo = PolarArrayGeometry(cx, cy, box);
        enum Item : int {
            kCentreX,
            kCentreY,
            kCount,
            kStartAngle,
            kTotalAngle,
            kStepAngle,
            kTurn,
            kItemCount
        };
        TDialogItem items[20];
        SetDialogItem(items[kCentreX], GetText(1126, -39), 'S', static_cast<float>(cx), -9999.999f,
                      9999.999f, 9, 3);
        SetDialogItem(items[kCentreY], GetText(1127, -39), 'S', static_cast<float>(cy), -9999.999f,
                      9999.999f, 9, 3);
        SetDialogItem(items[kCount], GetText(1129, -39), 'I', static_cast<float>(count), 2, 1000, 4,
                      0);
        SetDialogItem(items[kStartAngle], GetText(1130, -39), 'S', static_cast<float>(geo.alpha),
                      -360, 360, 8, 3);
        SetDialogItem(items[kTotalAngle], GetText(1131, -39), 'S', static_cast<float>(total), -360,
                      360, 8, 3);
        SetDialogItem(items[kStepAngle], GetText(1132, -39), 'S', static_cast<float>(step), -360,
                      360, 8, 3);
        SetDialogItem(items[kTurn], GetText(1133, -39), 'J', g.Turn == 'J' ? 1.0f : 0.0f, 0, 1, 1,
                      0);
        uint8_t end = 0;
        ParamDialog(GetText(1125, -39) + " " + GetText(adjusted ? 2877 : 757, -39).view(), items,
                    kItemCount, 0, 0, end);
        if (DialogEndCode(items) == EndCancel || end == EndCancel) {
            if (!adjusted) return false;
            adjusted = false; // a Cancel after an adjustment shows the dialog again
            continue;
        }
        const int newCount = static_cast<int>(std::lround(items[kCount].value));
        const double newTotal = items[kTotalAngle].value, newStep = items[kStepAngle].value;
        adjusted = false;
        // The dialog was filled with the value rounded to float, so the comparison must use the
        // same rounding. Otherwise a total or step such as 360 / 7 would look edited and force
        // another round.
        if (newCount != count || newTotal != static_cast<float>(total)) {
            count = newCount;
            total = newTotal;
            step = count >= 2 ? total / count : 0;
            adjusted = true;
        } else if (newStep != static_cast<float>(step)) {
            // Reached only when count and total are unchanged, so an edit of either of them wins
            // over a typed step. With 6 copies, typing a step of 45 makes the total 270; typing a
            // count of 8 at a total of 360 makes the step 45.
            step = newStep;
            total = count * step;
            adjusted = true;
        }
        cx = items[kCentreX].value;
        cy = items[kCentreY].value;
        g.Turn = items[kTurn].value != 0 ? 'J' : 'N';
        g.Count = static_cast<int16_t>(count);
        g.TotalAngle = static_cast<float>(total);
        // Count, total and turn reach PolarArray through this group; only the centre goes back by
        // reference. The group is written in each confirmed round, so a later cancel does not
        // restore the earlier settings.
        WriteGroup(g);
        if (!adjusted) return true;
    }
}

} // namespace

// Takes the centre from a picked point, lets the dialog correct it and replaces the selection by
// the turned copies. The layer is untouched until the dialog has been confirmed.
void PolarArray() {
    TPath sel;
    TBox2D box;
    if (!MarkedSelection(sel, box)) {
        ShowErrorByNumber(82);
        return;
    }
    WaitMouseRelease();
    TH2RRecord c;
    InputPoint(GetText(1134, -39), c);
    // Only a point record entered with button state 2 is accepted as the centre; any other end of
    // the input abandons the command.
    if (c.Op != 10 || GetMouseButtons() != 2) {
        DrawCommandBar();
        return;
    }
    SnapPointToLayer(c, 0x8000);
    DrawCommandBar();
    double cx = c.X, cy = c.Y;
    if (!PolarArrayDialog(cx, cy, box)) return;
    // The dialog's results are read back from the settings, and the geometry is calculated again
    // because the centre may have been changed there.
    const auto g = ReadGroup<TPolarArraySettings>();
    const int count = g.Count;
    const double step = count >= 2 ? g.TotalAngle / count : 0.0;
    const TPolarGeometry geo = PolarArrayGeometry(cx, cy, box);
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    EraseRecords(sel);
    for (int k = 1; k <= count; ++k) {
        if (!AppendToActiveLayer(PolarCopy(sel, geo, cx, cy, k, step, g.Turn == 'J'))) break;
        if (CheckEscCancel()) break;
    }
    DropSelection();
}

// ---- Moving and copying into another layer -----------------------------------------------------

void MoveSelectionToLayer(bool copy) {
    // The layer list hands over its choice by changing the active layer. The old one is remembered
    // and made active again on every way out.
    const int16_t remembered = LayerFiles.ActiveLayer;
    const TPath sel = ReadSelectionFile();
    if (!OpenLayerList(4)) {
        SetActiveLayer(remembered);
        return;
    }
    const int16_t chosen = LayerFiles.ActiveLayer;
    // The snapshot is taken with the original layer active again. It covers all layers, because
    // the write may go to a layer other than the active one.
    SetActiveLayer(remembered);
    SaveUndoSnapshot(UndoSelection | UndoAllLayers);
    SetActiveLayer(chosen);
    bool written = AppendToActiveLayer(sel);
    // A copy also writes the records back to the layer they came from. When the chosen layer is
    // that same layer, the append above has already done so, and a second one would double the
    // objects.
    if (written && copy && chosen != remembered) {
        SetActiveLayer(remembered);
        written = AppendToActiveLayer(sel);
    }
    // The selection is given up only after the needed writes have succeeded; after a failure it
    // stays marked.
    if (written) DropSelection();
    RefreshLayerCount(chosen);
    SetActiveLayer(remembered);
    RefreshCurrentLayerCount();
}

// The present selection goes back into its layer first. Otherwise its objects would mix with the
// picked ones and be written into the source layer with them.
void CopyFromOtherLayer() {
    MergeSelectionInto(CurrentLayerFileName());
    const int16_t remembered = LayerFiles.ActiveLayer;
    if (!OpenLayerList(3)) {
        SetActiveLayer(remembered);
        return;
    }
    // The chosen layer is active while its objects are picked.
    const int16_t chosen = LayerFiles.ActiveLayer;
    // The name is kept because it is needed after the active layer has been switched back.
    const Str255 source = CurrentLayerFileName();
    if (ConfirmStripContent(source.view(), CurrentLayerColour(), 2)) {
        WaitMouseRelease();
        ShowPrompt(GetText(384, -39));
        HideMouseCursor();
        Cursor.CursorKind = Cursor.CursorKindSaved;
        // Picking repeats, adding to the selection, until the button with bit 4 is down.
        for (;;) {
            SelectInteractively(source, 16);
            if (GetMouseButtons() & 4) break;
        }
        PendingErrorCode = Code(ErrorCode::None);
        DrawCommandBar();
    }
    const TPath sel = Drawing.MarkActive ? ReadSelectionFile() : TPath{};
    SetActiveLayer(remembered);
    if (!sel.empty()) {
        // The picked objects go back where they came from, and a copy into the active layer.
        if (!SaveRecords(source.view(), sel, true)) {
            ShowErrorByNumber(8);
        } else {
            RefreshLayerCount(chosen);
            // Taken after the source layer has its objects back and the old layer is active, so
            // the undo step covers just the copy added below.
            SaveUndoSnapshot(UndoActiveLayer);
            AppendToActiveLayer(sel);
        }
        DropSelection();
        RefreshCurrentLayerCount();
    } else if (Drawing.MarkActive) {
        DropSelection();
    }
    WaitMouseRelease();
}

// ---- Saving with a reference point -------------------------------------------------------------

namespace {
// Draws the frame of the box and small boxes on its nine grid points, the same points that the
// grid mode of SaveSelectionWithReference picks from.
void DrawReferenceMarks(const TBox2D& box) {
    HideMouseCursor();
    SetDrawModeColour(13, 3);
    SetLineStyle(0, 0xFFFF, 1);
    DrawRecordsInColour({{OpMove, float(box.x0), float(box.y0), 0},
                         {OpLine, float(box.x1), float(box.y0), 0},
                         {OpLine, float(box.x1), float(box.y1), 0},
                         {OpLine, float(box.x0), float(box.y1), 0},
                         {OpLine, float(box.x0), float(box.y0), 0}},
                        3);
    for (int n = 1; n <= 9; ++n) {
        double x, y;
        BoxGridPoint(box, n, x, y);
        DrawRecordBox({0, float(x), float(y)}, 3);
    }
}
void MarkReference(double x, double y) {
    // Drawn by XOR, so a second call at the same place removes the mark. Calls must therefore come
    // in pairs with unchanged coordinates.
    MarkNodeXor({OpLine, float(x), float(y), 0}, 4);
}
} // namespace

void SaveSelectionWithReference() {
    TPath sel;
    TBox2D box;
    if (!MarkedSelection(sel, box) || sel.size() <= 1) {
        ShowErrorByNumber(42);
        return;
    }
    // A selection whose box shrinks to a single point is refused; one that is flat in just one
    // direction passes.
    if (box.x1 == box.x0 && box.y1 == box.y0) {
        ShowErrorByNumber(42);
        return;
    }
    // The mark is switched off while the menu runs and set again at the end. There must be no
    // return in between, or the selection would stay unmarked.
    Drawing.MarkActive = 0;
    // Bit 1 stands for 3D lines, bit 2 for records with codes 150 to 157. Either one selects file
    // class 2, and the sum picks the message: 3D lines alone give flags 1 and text 2390.
    int flags = 0;
    for (const TVectorRecord& r : sel) {
        if (r.Op == OpLine3D) flags |= 1;
        if (r.Op >= 150 && r.Op <= 157) flags |= 2;
    }
    const uint8_t fileClass = flags ? 2 : 3;
    ShowStatusMessage(0, GetText(static_cast<int16_t>(2389 + flags), -39), 261, 12);
    DrawReferenceMarks(box);
    double rx = box.x0, ry = box.y0;
    MarkReference(rx, ry);
    // Entries 1 and 2 move the reference point and return to the menu. Entry 3 saves and leaves,
    // and any other result leaves without saving.
    for (;;) {
        TIconMenu m;
        InitIconMenuBox(m);
        m.x = Cursor.MouseX;
        m.y = static_cast<int16_t>(Cursor.MouseY - 32);
        m.title = ShortString<49>(GetText(1319, -16).view());
        const struct {
            int16_t text;
            const char* key;
        } entries[] = {{736, "BezugPRast"}, {737, "BezugPFrei"}, {739, "SPEICHE"}};
        for (int i = 0; i < 3; ++i) {
            m.texts[i] = ShortString<49>(GetText(entries[i].text, -12).view());
            m.keys[i] = ShortString<20>(entries[i].key);
        }
        ShowIconMenu(m);
        WaitMouseRelease();
        if (m.result == 1 || m.result == 2) {
            const bool grid = m.result == 1;
            auto candidate = [&](const TVectorRecord& p, double& x, double& y) {
                x = p.X, y = p.Y;
                if (!grid) return;
                // Also the search limit: a pointer 10000 or more away from all nine points keeps
                // its own position.
                double best = 10000;
                for (int n = 1; n <= 9; ++n) {
                    double gx, gy;
                    BoxGridPoint(box, n, gx, gy);
                    const double d = std::hypot(gx - p.X, gy - p.Y);
                    if (d < best) best = d, x = gx, y = gy;
                }
            };
            // Removes the mark at the old reference so that the preview can draw its own. The call
            // after the loop puts it back, at the new place or, if nothing was accepted, at the
            // old one.
            MarkReference(rx, ry);
            auto preview = [&](const TVectorRecord& p) {
                double x, y;
                candidate(p, x, y);
                MarkReference(x, y);
            };
            TVectorRecord p;
            Str255 typed;
            const uint8_t buttons = RunPreviewLoop(113, preview, p, nullptr, &typed);
            if (buttons == 2) {
                TParsedPoints parsed;
                // Typed coordinates come before the pointer and are taken as they are, even in
                // grid mode. Without them the grid mode takes the nearest grid point, and the free
                // mode snaps to the layer.
                if (ScanCoordinates(typed.view(), parsed) == 2) {
                    rx = parsed.p[0].X, ry = parsed.p[0].Y;
                } else if (grid) {
                    candidate(p, rx, ry);
                } else {
                    TH2RRecord s{10, p.X, p.Y};
                    SnapPointToLayer(s, 0);
                    rx = s.X, ry = s.Y;
                }
            }
            MarkReference(rx, ry);
            continue;
        }
        if (m.result == 3) {
            const Str255 target = ChooseFileInGroupFolder(kVectorFolderGroup, ".RO1", fileClass, 1);
            if (!target.Empty()) {
                const Str255 work = Program.WorkFolder + kVekAR2;
                // The records, taken relative to the reference point, go to a work file first, and
                // the chosen file is then made from it. If the first write fails, the chosen file
                // is not touched.
                if (!SaveRecords(work.view(), RecordsFromReference(sel, rx, ry), false))
                    ShowErrorByNumber(8);
                else
                    CopyVectorFileEx(work.view(), target.view(),
                                     fileClass == 2 ? CopyCreate : CopyCreate | CopySkipTools, 0);
            }
        }
        break;
    }
    // Takes the XOR mark away again before the view and the selection are redrawn.
    MarkReference(rx, ry);
    RedrawViewKind(2);
    DrawRecordsInColour(sel, kSelectionColour);
    Drawing.MarkActive = 1;
}

// ---- Importing a vector file and placing it -----------------------------------------------------

void ImportVectorFileAndPlace() {
    // The selection file is overwritten further down, so objects still held in it must return to
    // their layer first.
    MergeSelectionIntoActiveLayer();
    const Str255 file = ChooseFileInGroupFolder(kVectorFolderGroup, ".RO1", 0, 0);
    if (file.Empty()) return;
    TPath records;
    LoadRecords(file.view(), records);
    // A file with fewer than two records is ignored without a message.
    if (records.size() < 2) return;
    if (PathPart(file.view(), 'E') == ".RO1" && FileHasToolRecords(file.view()) &&
        !AskYesNo(GetText(1632, -39) + "\r\n" + GetText(1083, -39).view()))
        return;
    SaveUndoSnapshot(UndoActiveLayer);
    // The placement's reference point: the file's origin.
    TPath sel{{OpMove, 0.0f, 0.0f, -3.0f}};
    // Layer records are left out; all others, tool records included, follow the reference point in
    // file order.
    for (const TVectorRecord& r : records)
        if (r.Op != OpLayer) sel.push_back(r);
    if (!SaveRecords(SelectionFileName().view(), sel, false)) {
        ShowErrorByNumber(8);
        return;
    }
    // Set after the write has succeeded, so that the mark never stands for a selection that was
    // not stored.
    Drawing.MarkActive = 1;
    WaitMouseRelease();
    InteractiveTransform(17, 2);
}

// ---- Linear Z ramp -----------------------------------------------------------------------------

namespace {
constexpr int16_t kRampGroup = 28;
// Two floats next to each other, 279 + 4 = 283. The offsets are not multiples of four, so the
// values are reached through the group field functions, not through a float pointer.
constexpr size_t kRampStartOffset = 279, kRampEndOffset = 283;
} // namespace

// Returns true only when the file has been replaced by the ramped path. A path without length, a
// cancel, a failed ramp or a failed write gives false.
bool ApplyZRamp(const Str255& file) {
    TPath records;
    LoadRecords(file.view(), records);
    // Written as a negation so that a length that is not a number is refused too. An empty path
    // has no length and must not reach front() and back() below.
    if (!(MeasurePathLength(records) > 0)) {
        ShowInfo(GetText(1289, -39));
        return false;
    }
    HideMouseCursor();
    SetDrawModeColour(13, kSelectionColour);
    DrawRecordStartMark(records.front());
    DrawRecordStartMark(records.back());
    // The whole group is read and written back with two fields changed, which keeps its other
    // settings. It is stored before the ramp is applied, so the entered offsets are remembered
    // even if that fails.
    auto group = ReadParamGroupBytes(kRampGroup);
    enum Item : int { kStartOffset, kEndOffset, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kStartOffset], GetText(2131, -39), 'S',
                  GetGroupField<float>(group, kRampStartOffset), 0, 9999, 9, 3);
    SetDialogItem(items[kEndOffset], GetText(2132, -39), 'S',
                  GetGroupField<float>(group, kRampEndOffset), 0, 9999, 9, 3);
    ParamDialogHelp(GetText(2130, -39), items, kItemCount, Str255("Edit3DLinVerlauf"), 0, 0);
    if (DialogEndCode(items) == EndCancel) return false;
    PutGroupField<float>(group, kRampStartOffset, items[kStartOffset].value);
    PutGroupField<float>(group, kRampEndOffset, items[kEndOffset].value);
    WriteParamGroup(kRampGroup, group.data(), static_cast<uint16_t>(group.size()));
    if (!ZRampRecords(records, items[kStartOffset].value, items[kEndOffset].value)) return false;
    // Written beside the file first, so that a failed write leaves the file as it was.
    const Str255 backup = BackupFileName(file.view());
    if (!SaveRecords(backup.view(), records, false)) {
        DeleteFileIfExists(backup.view());
        ShowErrorByNumber(8);
        return false;
    }
    RenameFileIfExists(backup.view(), file.view());
    return true;
}

void ZRampMenu() {
    const int entry =
        RunEntryMenu(699, {{2280, "LiearVerl3D"}, {2313, "LiearVerl3D"}, {2133, "LiearVerl3D"}},
                     TInfoPanel{{2281, 2282, 2283}});
    if (entry >= 1 && entry <= 3)
        // With the layer: an undo of the selection alone would merge the result into it (the
        // sloped offsets put their source back into the layer).
        SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    if (entry == 1 || entry == 2) {
        JoinOrSplitPathsAtMarks(SelectionFileName(), 0);
        // A steep slope treats concave corners of more than 36 degrees as sharp, a flat one none.
        ThreeDOffsetRun(entry == 1 ? kOffsetSharpCorners36 : kOffsetNoSharpCorners);
    }
    if (entry == 3) ApplyZRamp(SelectionFileName());
    // Runs after every entry, and also when the menu was left without a choice.
    PressMarkButton();
}

} // namespace vumo
