/*
 * Finds out which kinds of working data hold something, asks whether to save what would be lost,
 * and clears the kinds that a bit mask names. AskSaveChanges leads: it works out the loss, puts
 * the question, saves, and passes a mask from ModeMask to ClearWorkingData. In mode 1 that mask
 * comes from a dialog built from kClearKinds and limited to the kinds present. A mask of 0 means
 * that nothing is cleared, which is also how a cancelled dialog is passed on.
 */
#include "frame/NewDrawing.h"
#include "construct/SelectionGrips.h"

#include "cam/CamServices.h"
#include "construct/ConstructServices.h"
#include "drawing/DrawingFileCommands.h"
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "kernel/ToolTable.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "relief/core/ReliefCoreServices.h"
#include "state/DrawingAids.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/TextServices.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

// The order is that of the dialog's items. The rows' bits do not overlap, so ChooseClearMask can
// take one kind out of the mask without touching another. Its shown array has room for exactly
// these eleven rows.
const TClearKind kClearKinds[11] = {
    {ClearLayers, 2415},    {ClearTextLines, 2416}, {ClearGuides, 2417},      {ClearFrame, 2418},
    {ClearMultiTool, 2419}, {ClearToolPaths, 2420}, {ClearPhotoLayers, 2421}, {ClearLdpFile, 2422},
    {ClearRelief, 2423},    {ClearScan, 2424},      {ClearLayerTools, 2649},
};

namespace {

bool WorkFileHoldsData(const char* name) {
    return FileSizeBytes(WorkFile(name).view()) > 0;
}

// The working relief holds more than its header's first part.
bool ReliefHoldsData() {
    return FileSizeBytes(WorkReliefName().view()) > 64;
}

// A slot counts as soon as either its X or its Y is set; whether the lines are currently shown
// plays no part.
bool GuideLinesPlaced() {
    const auto g1 = ReadGroup<TGuideLines>();
    for (int i = 0; i < kGuideLineSlots; ++i)
        if (g1.X[i] != kNoGuideLine || g1.Y[i] != kNoGuideLine) return true;
    return false;
}

// Clears the working data of the mask and refreshes what shows it.
void ClearWorkingData(uint32_t mask, int16_t flag) {
    if (mask == 0) return; // nothing chosen: the drawing stays as it is
    SetActiveLayer(0);
    ResetDrawingData(static_cast<uint16_t>(mask));
    ResetTransformDialogState();
    // Both flags are read again from the files, because the mask may have kept the tool paths or
    // the photo layers.
    Drawing.ToolPathFilesHoldData = AnyLayerFileNotEmpty(1);
    Drawing.PhotoLayerFilesHoldData = AnyLayerFileNotEmpty(2);
    MeasureActiveLayer();
    if (flag == 1) RedrawLayoutPanel();
}

// Mode 0 gives 0xF7FF, everything but the relief bit. Mode 1 opens a dialog on every call, so a
// caller should ask once and keep the result.
uint32_t ModeMask(int16_t mode) {
    switch (mode) {
    case 0:
        return 0xFFFF & ~ClearRelief;
    case 1:
        return ChooseClearMask();
    default:
        return 0xFFFF;
    }
}

Str255 Trimmed(int16_t n, int16_t length) {
    return GetText(n, static_cast<int16_t>(-length));
}

} // namespace

// Layers set four bits at once: with only layers and text lines present the result is 0x2E | 0x10
// = 0x3E.
uint32_t PresentDataKinds() {
    uint32_t present = 0;
    if (AnyLayerFileNotEmpty(0)) present |= ClearLayers;
    if (HasTextLines()) present |= ClearTextLines;
    if (GuideLinesPlaced()) present |= ClearGuides;
    if (WorkFileHoldsData(kFrameFile)) present |= ClearFrame;
    if (ReadGroup<TIntersectionMarks>().Count != 0) present |= ClearMultiTool;
    if (AnyLayerFileNotEmpty(1)) present |= ClearToolPaths;
    if (AnyLayerFileNotEmpty(2)) present |= ClearPhotoLayers;
    if (WorkFileHoldsData(kLdpFile)) present |= ClearLdpFile;
    if (ReliefHoldsData()) present |= ClearRelief;
    if (WorkFileHoldsData(kScanBitmapFile)) present |= ClearScan;
    if (AnyToolDefined(49)) present |= ClearLayerTools;
    return present;
}

uint32_t ChooseClearMask() {
    const uint32_t present = PresentDataKinds();
    TDialogItem items[20];
    const TClearKind* shown[11] = {};
    int n = 0;
    for (const TClearKind& kind : kClearKinds) {
        // Empty kinds are skipped, so an item's position differs from its table row; shown keeps
        // the link between them.
        if ((present & kind.bits) == 0) continue;
        TDialogItem& it = items[n];
        it.label = ShortString<39>(Trimmed(kind.message, 39).view());
        it.kind = 'B';
        it.width = 5;
        it.value = 1.0f;
        it.minimum = 0;
        it.maximum = 1;
        shown[n++] = &kind;
    }
    if (n == 0) return 0;
    ParamDialogEx(Trimmed(1457, 20), items, static_cast<uint16_t>(n), Str255(), 0, 0, 1);
    if (DialogEndCode(items) == EndCancel) return 0;
    // Starts from all present kinds and takes out the unticked ones. With layers, text lines and
    // guides present the mask is 0x7E; unticking the text lines leaves 0x6E.
    uint32_t mask = present;
    for (int k = 0; k < n; ++k)
        if (items[k].value != 1.0f) mask &= ~shown[k]->bits;
    return mask;
}

void AskSaveChanges(int16_t mode, int16_t flag) {
    // The selection goes back into the current layer's file first, so that the checks below and a
    // save count the selected objects too.
    MergeSelectionInto(CurrentLayerFileName());
    const bool exitMode = mode == -1;
    const bool drawingHeld = AnyLayerFileNotEmpty(0) || HasTextLines();
    // A drawing that its file holds as it stands loses nothing.
    const bool drawingChanged = drawingHeld && DrawingHasUnsavedChanges();
    // Bit 1 stands for layer data, 2 for text lines, 4 for the relief, which counts only at the
    // exit. A changed drawing with both layers and texts gives 3, and 7 when the program ends with
    // a relief as well.
    const int lost = (drawingChanged && AnyLayerFileNotEmpty(0) ? 1 : 0) |
                     (drawingChanged && HasTextLines() ? 2 : 0) |
                     (exitMode && ReliefHoldsData() ? 4 : 0);
    if (lost == 0) {
        // A new drawing still clears the saved one; the exit keeps it for the next start.
        if (!exitMode && drawingHeld) ClearWorkingData(ModeMask(mode), flag);
        RefreshGraphicsToolbar();
        return;
    }
    WaitMouseRelease();
    // 4442 stands where the catalogue already gives 2885 another text.
    const Str255 drawing = Trimmed(738, 12), texts = Trimmed(4442, 19), relief = Trimmed(697, 19);
    Str255 description;
    switch (lost) {
    case 1:
        description = drawing;
        break;
    case 2:
        description = texts;
        break;
    case 3:
        description = drawing + " + " + texts;
        break;
    case 4:
        description = relief;
        break;
    case 5:
        description = drawing + " + " + relief;
        break;
    case 6:
        description = texts + " + " + relief;
        break;
    // Only 7 gets here, as 0 has returned above and 1 to 6 have their own cases.
    default:
        description = drawing + ", " + texts + " + " + relief;
        break;
    }
    const Str255 question = Trimmed(40, 39);

    enum { Cancel, Save, Discard } answer = Cancel;
    // Bit 2 of flag, not the mode, selects the question with two buttons. It has no cancel: a No
    // discards the data.
    if (flag & 2) {
        bool yes = false;
        AskYesNo2Lines(description, question, yes);
        answer = yes ? Save : Discard;
    } else {
        // Yes saves, No discards, Cancel keeps everything: each button does what its icon shows.
        int16_t choice = 0;
        ShowChoiceDialog(Str255(), (description + "\r\n" + question).view(), Trimmed(100, 5),
                         "SpeichUnter", Trimmed(101, 5), "LOESCHEN", Trimmed(609, 16), "Abbruch", 0,
                         0, choice);
        // Any result other than 1 or 2 counts as Cancel, and then nothing is saved or cleared.
        answer = choice == 1 ? Save : choice == 2 ? Discard : Cancel;
    }

    if (answer == Save) {
        // An unchanged drawing counts as saved without opening the save dialog.
        const bool drawingSaved = drawingChanged ? SaveDrawingAs(1) : true;
        bool reliefSaved = false;
        if (exitMode) {
            ShowStatusMessage(0, Trimmed(1042, 16), 261, 274);
            reliefSaved = SaveReliefCommand();
        }
        if (drawingSaved || reliefSaved) {
            // In mode 1 the clear dialog appears only now, after the save; cancelling it gives 0
            // and the saved drawing stays loaded.
            uint32_t mask = ModeMask(mode);
            // Only what was saved (or held nothing) goes: a cancelled save keeps its data.
            if (exitMode && !reliefSaved && ReliefHoldsData()) mask &= ~ClearRelief;
            // Reached only at the exit, when the relief was saved but the drawing was not: 0xFFFF
            // shrinks to 0x0800, so just the relief is cleared.
            if (!drawingSaved && drawingHeld) mask &= ClearRelief;
            ClearWorkingData(mask, flag);
        }
    } else if (answer == Discard) {
        ClearWorkingData(ModeMask(mode), flag);
    }
    RefreshGraphicsToolbar();
}

} // namespace vumo
