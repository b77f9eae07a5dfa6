// Command 84: two sets of paths picked in the active layer and merged by the operation chosen;
// the result replaces both sets, and a failed or cancelled merge gives both back unchanged.
#include "construct/ContourMerge.h"

#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ScreenState.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

namespace {

// One operation of the chooser: the picture's key, the message number of the label, and a suffix
// that tells the two differences apart, since they share a message.
struct TMergeChoice {
    const char* picture;
    int16_t label;
    const char* suffix;
    // The modes of BooleanContourFiles: 0 drops a set, 1 keeps what lies inside the other set, 2
    // what lies outside it. 2 and 2 give the outline of the union, 1 and 1 that of the
    // intersection. With 1 and 2, the parts of A inside B close the gaps in the parts of B outside
    // A, which leaves B less A.
    uint8_t modeA, modeB;
};

// Buttons 2 to 6 of the chooser, in the order of their places.
constexpr TMergeChoice kChoices[5] = {{"VerschmAusstanz", 611, "", 1, 0},
                                      {"VerschmSumme", 2158, "", 2, 2},
                                      {"VerschmGemeins", 2159, "", 1, 1},
                                      {"VerschmDiff1", 2160, " 1", 1, 2},
                                      {"VerschmDiff2", 2160, " 2", 2, 1}};

// Picks paths of the active layer until the right button; true when a selection resulted.
bool PickSet(int16_t message) {
    ShowStatusMessage(0, GetText(message, -39), 261, 274);
    ShowStatusMessage(1, GetText(2156, -39), 261, 274);
    WaitMouseRelease();
    for (;;) {
        SelectInteractively(CurrentLayerFileName(), 16);
        // Bit 4 is the right button. It is tested after a round of selecting, so at least one
        // round takes place.
        if (GetMouseButtons() & 4) break;
    }
    // An error left over from picking is cleared here so that it does not carry over into the
    // merge.
    PendingErrorCode = Code(ErrorCode::None);
    // Without this wait the press that ended the first set could also end the second one at once.
    WaitMouseRelease();
    return Drawing.MarkActive && VectorFileRecordCount(SelectionFileName().view()) > 0;
}

} // namespace

bool ChooseMergeOperation(uint8_t& modeA, uint8_t& modeB) {
    DimScreen(80);
    TPopupWindow p;
    p.x1 = static_cast<int16_t>(Win.ScreenMaxX - 236);
    p.y1 = 96;
    p.x2 = Win.ScreenMaxX;
    p.y2 = 426;
    // With a height of 330 pixels this gives 330 / 16 + 1 = 21 lines.
    p.lineCount = static_cast<int16_t>((p.y2 - p.y1) / 16 + 1);
    OpenPopup(p);
    DrawTitleBarGradient(p.x1, p.y1, p.x2, p.y2, TrimTrailingSpaces(GetText(2157, -29).view()));
    const TButtonRect cancel{1, static_cast<int16_t>(p.x2 - 22), static_cast<int16_t>(p.y1 + 4),
                             p.x2, static_cast<int16_t>(p.y1 + 26)};
    DrawPanelIconButton(Str255("Abbruch"), cancel, 260, false);
    TButtonRect buttons[5];
    // The rows lie 102 pixels apart: a button of 70 pixels plus room for the label beneath it.
    const int16_t rowY[3] = {static_cast<int16_t>(p.y1 + 32), static_cast<int16_t>(p.y1 + 134),
                             static_cast<int16_t>(p.y1 + 236)};
    SetPenColour(274);
    for (int r = 0; r < 3; ++r)
        DrawLine(static_cast<int16_t>(p.x1 + 104), static_cast<int16_t>(rowY[r] + 35),
                 static_cast<int16_t>(p.x2 - 104), static_cast<int16_t>(rowY[r] + 35));
    const int16_t midX = static_cast<int16_t>((p.x1 + p.x2) / 2);
    DrawLine(midX, static_cast<int16_t>(rowY[0] + 35), midX, static_cast<int16_t>(rowY[2] + 35));
    ShowKeyedPicture(Str255("Verschmelzen"), static_cast<int16_t>(p.x1 + 19),
                     static_cast<int16_t>(rowY[0] + 3), 80, 64, -1);
    // The first place holds the command's own picture, so the buttons start at place 1. k = 0
    // gives row 0 on the right, k = 1 gives row 1 on the left, and k = 4 gives row 2 on the right.
    for (int k = 0; k < 5; ++k) {
        const int place = k + 1; // row 1 right, row 2 left and right, row 3 left and right
        const int row = place / 2;
        const bool right = place % 2 == 1;
        const int16_t x =
            right ? static_cast<int16_t>(p.x2 - 102) : static_cast<int16_t>(p.x1 + 16);
        buttons[k] = TButtonRect{1, x, rowY[row], static_cast<int16_t>(x + 86),
                                 static_cast<int16_t>(rowY[row] + 70)};
        DrawTextButton(Str255(), buttons[k], 260, 274, false);
        ShowKeyedPicture(Str255(kChoices[k].picture), static_cast<int16_t>(x + 3),
                         static_cast<int16_t>(rowY[row] + 3), 80, 64, -1);
        const Str255 label =
            TrimTrailingSpaces(GetText(kChoices[k].label, -16).view()) + Str255(kChoices[k].suffix);
        SetPenColour(274);
        // x + 43 is the middle of a button 86 pixels wide, and half the text width is taken off to
        // centre the label.
        DrawTextSmall(static_cast<int16_t>(x + 43 - TextWidthSmall(label) / 2),
                      static_cast<int16_t>(rowY[row] + 76), label);
    }
    WaitMouseRelease();
    int chosen = -1;
    for (;;) {
        // A click that hits neither cancel nor a button falls through the tests below and waits
        // for the next one.
        if (WaitPopupClick() >= 4 || MouseInButton(cancel)) break;
        for (int k = 0; k < 5 && chosen < 0; ++k)
            if (MouseInButton(buttons[k])) {
                DrawTextButton(Str255(), buttons[k], 260, 274, true);
                chosen = k;
            }
        if (chosen >= 0) break;
    }
    WaitMouseRelease();
    ClosePopup(p);
    UndimScreen();
    // The caller's modes are set after this test, so a cancel leaves them unchanged.
    if (chosen < 0) return false;
    modeA = kChoices[chosen].modeA;
    modeB = kChoices[chosen].modeB;
    return true;
}

void MergeContoursCommand() {
    if (!PrepareActiveLayerForOperation(7)) return;
    PendingErrorCode = Code(ErrorCode::None);
    uint8_t modeA = 0, modeB = 0;
    if (!ChooseMergeOperation(modeA, modeB)) return;
    // The snapshot follows the chooser, so a cancel there adds no undo step, and comes before the
    // picks, because picked paths leave the layer.
    SaveUndoSnapshot(1);
    const Str255 setA = WorkFile(kVekAR3), setB = WorkFile(kVekAR4), sel = SelectionFileName(),
                 layer = CurrentLayerFileName();
    if (PickSet(2161)) {
        CopyVectorFileEx(sel.view(), setA.view(), CopyCreate | CopyDraw, 10);
        // Set A is held in its work file from here on. The selection must be empty, or the second
        // pick would start with the paths of the first.
        DropSelection();
        if (!PickSet(2162)) {
            // Without a second set there is nothing to merge, so set A goes back into the layer in
            // the layer's colour.
            CopyVectorFileEx(setA.view(), layer.view(), CopyDraw, CurrentLayerColour());
        } else {
            CopyVectorFileEx(sel.view(), setB.view(), CopyCreate | CopyDraw, 9);
            DropSelection();
            JoinOrSplitPathsAtMarks(setA, 0);
            JoinOrSplitPathsAtMarks(setB, 0);
            const Str255 result = WorkFile(kVekAR1);
            // A set over the limit or a cancel gives both sets back as they were.
            const bool ok =
                BooleanContourFiles(setA.view(), setB.view(), result.view(), modeA, modeB, true);
            if (ok) {
                // Without CopyCreate the result is added to the layer. Both sets were taken out of
                // it by picking, so the result stands in their place.
                CopyVectorFileEx(result.view(), layer.view(), 0, CurrentLayerColour());
            } else {
                // Both work files must still hold their sets here. BooleanContourFiles reuses the
                // file of set A, but not before both clips have succeeded.
                CopyVectorFileEx(setA.view(), layer.view(), 0, CurrentLayerColour());
                CopyVectorFileEx(setB.view(), layer.view(), 0, CurrentLayerColour());
            }
            CreateEmptyFile(result.view());
            DropSelection();
            RefreshCurrentLayerCount();
            // The copies above do not draw, so the redraw shows the new state of the layer.
            RedrawFile(Str255(""), ScreenFrame.RedrawMode);
        }
    }
    // This part runs in every case after the chooser, even when no path was picked for the first
    // set.
    RefreshCurrentLayerCount();
    BuildGraphicsToolbar();
    DropSelection();
    WaitMouseRelease();
    PressMarkButton();
}

} // namespace vumo
