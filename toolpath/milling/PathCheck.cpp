/*
 * Cleans up the contours of the active layer and marks where paths intersect. CheckPaths does the
 * full run: it thins the points, closes the contours, sets their direction, thins again and then
 * searches for intersections. PathCheckMenu offers that run beside the area display, a search that
 * leaves the paths as they are, and the removal of the marks. A layer with text objects is checked
 * on a copy held in the selection file.
 */
#include "toolpath/milling/PathCheck.h"

#include "kernel/paths/ContourClosing.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "toolpath/blocks/LayerTextLines.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/ContourAreas.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

namespace {

// The thinning values of the check: corners and areas at the resolution of a thousandth of an
// inch (0.000508 mm), near points and the grid at a thousandth of a millimetre.
constexpr float kCornerDistance = 0.0005334f;
constexpr float kNearDistance = 0.001f;
// The square of 0.000508: 0.000508 * 0.000508 = 2.58064e-7.
constexpr float kAreaTolerance = 2.58064e-7f;
constexpr float kGridStep = 0.001f;

// Returns the chosen entry counted from 1. Waiting for the mouse release keeps the click that
// chose it from reaching whatever runs next.
int16_t AskMenu(int16_t title, std::initializer_list<std::pair<int16_t, const char*>> entries) {
    TIconMenu m;
    InitIconMenuBox(m);
    m.x = Cursor.MouseX;
    m.y = Cursor.MouseY;
    m.title = ShortString<49>(GetText(title, -39).view());
    int i = 0;
    for (auto [text, key] : entries) {
        m.texts[i] = ShortString<49>(GetText(text, -39).view());
        m.keys[i] = ShortString<20>(key);
        ++i;
    }
    ShowIconMenu(m);
    WaitMouseRelease();
    return m.result;
}

} // namespace

// The marks live in a parameter group, so storing a zeroed record removes them, and the redraw
// takes them off the screen.
void ClearIntersectionMarks() {
    TIntersectionMarks marks{};
    WriteParamGroup(kIntersectionMarksGroup, &marks, sizeof marks);
    RedrawViewKind(2);
}

void CheckPaths() {
    // Puts selected paths back first, so the check sees the whole layer and the selection file is
    // free to take the text copy below.
    MergeSelectionIntoActiveLayer();
    const int16_t layer = LayerFiles.ActiveLayer;
    const Str255 layerFile = CurrentLayerFileName();
    if (!ConfirmStripContent(layerFile.view(), CurrentLayerColour(), 7)) return;
    Str255 file = layerFile;
    if (CountTextLines(layer) > 0) {
        // Text objects cannot be changed as contours: the check works on a copy.
        ShowInfo(GetText(1645, -39) + "\r\n" + GetText(1646, -39) + "\r\n" + GetText(1647, -39));
        file = SelectionFileName();
        RenderLayerTextLines(file.view(), layer);
        // Drops any code that rendering the texts left behind, so the steps that follow start
        // without an error.
        PendingErrorCode = Code(ErrorCode::None);
    }
    if (VectorFileRecordCount(file.view()) < 2) {
        ShowErrorByNumber(42);
        return;
    }
    const int16_t direction = AskMenu(1060, {{1549, "BAHNCHEC"}, {1550, "BAHNCHEC"}});
    if (direction != 1 && direction != 2) return;
    // Taken after the last question and before the first change, so backing out of the menu leaves
    // no undo step.
    SaveUndoSnapshot(UndoActiveLayer | UndoTextLines);
    RedrawCurrentView();
    OptimizePathPoints(file.view(), 2, 0, 12, kCornerDistance, kNearDistance, kAreaTolerance,
                       0.001f, kGridStep);
    // Closing works on thinned points. The thinning after it passes 0.01 where the first one
    // passes 0.001.
    CloseContoursInFile(file.view(), 0, true, 0.0);
    // Reversed after closing, so that whole contours are turned rather than loose pieces.
    if (direction == 2) ReversePaths(file.view(), 12);
    OptimizePathPoints(file.view(), 2, 1, CurrentLayerColour(), kCornerDistance, kNearDistance,
                       kAreaTolerance, 0.01f, kGridStep);
    // When the work was done on the text copy, the layer's own file has not changed and its count
    // still holds.
    if (file.view() == layerFile.view()) RefreshCurrentLayerCount();
    TScreenProgress searchProgress(VecCheckEscCancel, TProgressBar::Whole);
    MarkIntersections(file.view(), false, true, true, searchProgress, ShowIntersectionCounts);
}

void PathCheckMenu() {
    switch (AskMenu(
        1642,
        {{2031, "BAHNCHEC"}, {1093, "BAHNCHEC"}, {1643, "MarkSchnittp"}, {1644, "MarkSpClr"}})) {
    case 1:
        CheckPaths();
        break;
    case 2:
        ShowContourAreas();
        break;
    case 3: {
        const Str255 selection = SelectionFileName();
        // A non-empty active selection narrows the search to itself; otherwise the whole layer is
        // searched.
        const Str255 file = Drawing.MarkActive && VectorFileRecordCount(selection.view()) > 0
                                ? selection
                                : CurrentLayerFileName();
        TScreenProgress searchProgress(VecCheckEscCancel, TProgressBar::Whole);
        MarkIntersections(file.view(), false, true, true, searchProgress, ShowIntersectionCounts);
        break;
    }
    case 4:
        ClearIntersectionMarks();
        break;
    default:
        break;
    }
}

} // namespace vumo
