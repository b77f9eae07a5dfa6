/*
 * Shows the mark and edit menu at the mouse, with entries greyed by the state of the layers, the
 * selection and the clipboard file, and runs the chosen command. The marked paths are kept in the
 * work file kVekAR1, and Drawing.MarkActive tells whether that file counts. Commands that change
 * paths here take an undo snapshot before they touch anything.
 */
#include "cam/markmenu/MarkEditMenu.h"

#include "kernel/paths/PathDirection.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathReadouts.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <vector>

namespace vumo {

int SelectionHasJoinMarks(std::string_view file) {
    std::vector<TVectorRecord> v;
    LoadRecords(file, v);
    if (v.empty()) return 2;
    // One marked line is enough. The separate answer 2 for an empty file lets the menu grey both
    // grouping and ungrouping.
    for (const TVectorRecord& r : v)
        if (r.Op == OpLine && r.Z <= -10000.0f) return 1;
    return 0;
}

void UnmarkAll() {
    // The snapshot must come first, because the merge changes the layer as well as the selection.
    SaveUndoSnapshot(3);
    MergeSelectionIntoActiveLayer();
}

void MarkInAnyLayer() {
    // Without an active mark the file may still hold old records, which would otherwise join the
    // new selection.
    if (!Drawing.MarkActive) CreateEmptyFile(WorkFile(kVekAR1).view());
    // An Esc left in the buffer would end the loop at once.
    ClearKeyBuffer();
    uint8_t buttons = 0;
    do {
        TrackMouseInView();
        buttons = GetMouseButtons();
        // Esc or the right button leaves without marking.
        if (TrackedKey(27)) buttons = 4;
    } while (buttons == 0);
    WaitMouseRelease();
    if (buttons == 2) SelectPathOnAnyLayer(7);
}

void ShowMarkedPathInfo() {
    if (RequireSelectionAfterToolCheck()) ShowSelectionInfo();
}

namespace {

void ReverseMarkedPaths() {
    const Str255 a1 = WorkFile(kVekAR1);
    // Asked before the snapshot, so that a refusal leaves no undo step behind.
    if (!ConfirmStripContent(a1.view(), 12, 7)) return;
    SaveUndoSnapshot(3);
    ReversePaths(a1.view(), 12);
    if (Params.ViewOptionFlags & 0x20) RedrawViewKind(2);
}

} // namespace

bool ShowMarkEditMenu() {
    const bool layerEmpty = Drawing.LayerRecordCount[LayerFiles.ActiveLayer] <= 0;
    const bool marked = Drawing.MarkActive != 0;
    const Str255 a1 = WorkFile(kVekAR1);
    const int joins = SelectionHasJoinMarks(a1.view());
    struct TEntry {
        int16_t text;
        const char* key;
        bool grey;
    };
    // The order is fixed: entry k comes back as menu.result k + 1 in the switch below, and the
    // fill loop counts on 13 entries.
    const TEntry entries[] = {
        {1557, "SUCHALLE", layerEmpty},
        {1556, "EntMarkAlle", !marked},
        {2238, "MarkPos", layerEmpty},
        {713, "EntMarkPos", !marked},
        {2328, "MarkInLayer", TotalLayerRecords() <= 0},
        {4025, "BAHNDREH", !marked},
        {2731, "_Wegeinfo", layerEmpty && !marked},
        {3006, "Ausschneiden", !marked},
        {701, "Kopieren_W", !marked},
        {1355, "Einfuegen", FileSizeBytes(WorkFile(kVekArZwC).view()) < 13},
        {3375, "LOESCHEN", !marked},
        {2239, "GRUPPIEREN", joins != 0},
        {2240, "GRUPPIERAUFHEB", joins != 1},
    };
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = ShortString<49>(GetText(1555, -39).view());
    for (int k = 0; k < 13; ++k) {
        menu.texts[k] = ShortString<49>(GetText(entries[k].text, -39).view());
        menu.keys[k] = ShortString<20>(entries[k].key);
        const bool second = k >= 7 && k <= 10;
        // Entries 7 to 10 (cut, copy, paste, delete) carry the extra bit 0x20. Greying adds 2 in
        // either group: 1 becomes 3 and 0x21 becomes 0x23.
        menu.states[k] = static_cast<int16_t>(second ? (entries[k].grey ? 0x23 : 0x21)
                                                     : (entries[k].grey ? 3 : 1));
    }
    ShowIconMenu(menu);
    bool result = false;
    switch (menu.result) {
    case 1:
        SelectWholeActiveLayer();
        break;
    case 2:
        UnmarkAll();
        break;
    case 3:
        RunSelectCommand(CurrentLayerFileName(), 1);
        result = true;
        break;
    case 4:
        DeselectInteractively();
        break;
    case 5:
        MarkInAnyLayer();
        break;
    case 6:
        if (Drawing.MarkActive) ReverseMarkedPaths();
        break;
    case 7:
        ShowMarkedPathInfo();
        break;
    case 8:
        CutSelectionToClipboard();
        break;
    case 9:
        CopySelectionToClipboard();
        break;
    case 10:
        PasteClipboard();
        break;
    case 11:
        DeleteSelection();
        break;
    case 12:
        if (Drawing.MarkActive) JoinOrSplitPathsAtMarks(a1, 1);
        break;
    case 13:
        if (Drawing.MarkActive) JoinOrSplitPathsAtMarks(a1, 0);
        break;
    default:
        break;
    }
    // Runs after every choice, and also when the menu was closed without one.
    PressMarkButton();
    return result;
}

} // namespace vumo
