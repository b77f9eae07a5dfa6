// Commands 854 and 860: holding tabs put into the contours of the active layer, picked one after
// the other or all at once, after their dialog.
#include "cam/CamServices.h"
#include "cam/pocket/ContourClicks.h"
#include "cam/pocket/HoldingTabs.h"
#include "cam/pocket/PickedContour.h"

#include "cam/contour/CamOpDialogItems.h"
#include "cam/tools/ToolEditor.h"
#include "kernel/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/GeneralSettings.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerEdit.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// The full form is for a layer without tool blocks: it offers four modes and shows the tool's
// profile. The short form offers three modes for a layer with blocks, and the third form has no
// mode item.
enum TTabDialog { TabDialogFull, TabDialogShort, TabDialogOnPaths };

// The dialog of the tab's width, height and mode; false when cancelled. The values go into
// group 0 on confirmation.
bool EditHoldingTabs(TTabDialog form, TGeneralSettings& g, const TToolRecord& tool) {
    const char* picture = form == TabDialogFull ? "_HaltestegeP" : "_HaltestegeP2D";
    enum Item : int { kHoldingTabWidth, kHoldingTabHeight, kHoldingTabMode, kItemCount };
    TDialogItem items[20];
    uint16_t n = 0;
    SetDialogItem(items[n++], GetText(2346, -39), 'S', g.HoldingTabWidth, 0.001f, 1000, 8, 3);
    // Only the full form has a tool at hand to limit the height by its cutting depth; the others
    // take a fixed limit. The lower bound of 0.001 keeps the range valid when that depth is 0.
    const float highest = form == TabDialogFull    ? std::max(+tool.FEt, 0.001f)
                          : form == TabDialogShort ? 1000.0f
                                                   : 100.0f;
    SetDialogItem(items[n++], GetText(2347, -39), 'S', g.HoldingTabHeight, 0.001f, highest, 8, 3);
    if (form != TabDialogOnPaths) {
        // A stored mode the form does not offer falls back to 1: a stored 4 stays 4 in the full
        // form but becomes 1 in the short one, and 0 becomes 1 in both.
        const uint8_t stored = g.HoldingTabMode == 0 ? 1 : g.HoldingTabMode;
        if (form == TabDialogFull)
            SetChoiceItem(
                items[n++], 2944, stored > 4 ? 1 : stored,
                {GetText(2945, -8), GetText(2946, -8), GetText(2947, -8), GetText(2948, -8)});
        else
            SetChoiceItem(items[n++], 2944, stored > 3 ? 1 : stored,
                          {GetText(2945, -8), GetText(2946, -8), GetText(2947, -8)});
    }
    for (uint16_t k = 0; k < n; ++k) SetPicture(items[k], picture, 80, 240);
    TPopupWindow popup;
    if (form == TabDialogFull) {
        // The tool's side profile beside the dialog.
        popup.x1 = 0, popup.y1 = 0, popup.x2 = 180, popup.y2 = 200;
        popup.lineCount = 12;
        OpenPopup(popup);
        DrawPopupFrame(popup, GetText(1782, -39));
        DrawToolProfile(static_cast<int16_t>(popup.x1 + 10), static_cast<int16_t>(popup.y1 + 30),
                        static_cast<int16_t>(popup.x2 - 10), static_cast<int16_t>(popup.y2 - 10),
                        tool, 2);
    }
    // The profile window stays open while the dialog runs and is closed before the cancel test, so
    // it goes away on either outcome.
    ParamDialogHelp(GetText(2345, -39), items, n, Str255(), 0, 0);
    if (form == TabDialogFull) ClosePopup(popup);
    if (DialogEndCode(items) == EndCancel) return false;
    g.HoldingTabWidth = items[kHoldingTabWidth].value;
    g.HoldingTabHeight = items[kHoldingTabHeight].value;
    // The form without a mode item sets mode 1, because the third dialog item was not filled
    // there. The others round the number in the item and hold it within 1 to 4.
    g.HoldingTabMode = form == TabDialogOnPaths
                           ? static_cast<uint8_t>(TabBeforePoint)
                           : static_cast<uint8_t>(
                                 std::clamp<long>(std::lround(items[kHoldingTabMode].value), 1, 4));
    // The group is read again and three fields are replaced, so its other settings are written
    // back as just read.
    TGeneralSettings stored{};
    ReadParamGroup(TGeneralSettings::kGroup, stored);
    stored.HoldingTabWidth = g.HoldingTabWidth;
    stored.HoldingTabHeight = g.HoldingTabHeight;
    stored.HoldingTabMode = g.HoldingTabMode;
    WriteParamGroup(TGeneralSettings::kGroup, stored);
    return true;
}

// What keeps the tool from making the tab, in an information box.
void ShowHoldingTabToolProblems(const TToolRecord& tool, float height) {
    // The first problem found is the one shown, in the order radius, depth, tool number. These are
    // the conditions HoldingTabValues refuses on: a depth of 3 with a height of 2.95 ends in the
    // second box.
    if (tool.FrS < 0.01f)
        ShowInfo(GetText(508, -40) + "\r\n" + GetText(1032, -40));
    else if (tool.FEt < 0.01f || tool.FEt < height + 0.1f)
        ShowInfo(GetText(1505, -40) + "\r\n" + GetText(978, -40) + "\r\n" + GetText(2845, -40));
    else if (tool.WSt == 0)
        ShowInfo(GetText(508, -40) + "\r\n" + GetText(1034, -40));
}

// One click of modes 1, 2 and 4: the contour under the point with its tab, or given back.
void TabAtPoint(const TH2RRecord& p, uint8_t mode, const TGeneralSettings& g,
                const TToolRecord& layerTool) {
    // The layer is read anew for each click, so tabs from earlier clicks are part of what is
    // picked now. A click that hits no contour changes nothing.
    std::vector<TVectorRecord> layer;
    LoadRecords(CurrentLayerFileName().view(), layer);
    TPickedContour pick;
    if (!PickContour(layer, p.X, p.Y, PickRadius(), pick)) return;
    // The selection file holds the picked path while this click is worked on; from here every
    // route reaches the end, where it is emptied.
    SaveRecords(SelectionFileName().view(), pick.path, false);
    TToolRecord tool = layerTool;
    TTabValues v;
    bool usable = HoldingTabValues(tool, g.HoldingTabWidth, g.HoldingTabHeight, v);
    // A path in a tool block is judged by that block's tool, which replaces the one passed in, and
    // the length and depth are computed again for it.
    if (pick.InBlock()) {
        tool = PickedBlockTool(pick);
        usable = HoldingTabValues(tool, g.HoldingTabWidth, g.HoldingTabHeight, v);
        if (!usable) ShowHoldingTabToolProblems(tool, g.HoldingTabHeight);
    }
    std::vector<TVectorRecord> rebuilt, outline;
    const int32_t i = pick.segmentEnd;
    float px = 0, py = 0;
    if (usable) {
        // Length and closure are checked before the place is worked out. A contour that fails
        // gives a message and goes back without a tab.
        const int16_t problem = CheckTabContour(pick.points, v.Length);
        if (problem != 0) {
            ShowInfo(GetText(problem, -40));
        } else if (NearestPointOnSegment(pick.points[static_cast<size_t>(i - 1)],
                                         pick.points[static_cast<size_t>(i)], p.X, p.Y, px, py)) {
            bool refused = false;
            if (mode == TabBeforePoint) {
                // The restart works on the points alone, which hold no feed records, so the feeds
                // are appended afterwards.
                rebuilt = TabBeforePickedPoint(pick.points, i, px, py, tool.FEt, v, refused);
                // Feed records of the path keep the feed right behind it.
                for (const TVectorRecord& r : pick.path)
                    if (r.Op == OpTool7) rebuilt.push_back(r);
            } else if (mode == TabBeforeStart) {
                // This route takes the full path with its feeds, since the lift puts them back in
                // place itself.
                rebuilt = TabAtContourEnd(pick.path, v, refused);
            } else {
                // The contour stays as it is in this mode; the outline goes to the very end of the
                // layer as a path of its own.
                const auto stretch = TabStretch(pick.points, i, px, py, v.Length);
                DrawRecordsInColour(stretch, 12);
                outline = TabOutline(stretch, tool, g.HoldingTabHeight);
            }
            if (refused) ShowInfo(GetText(2362, -40));
        }
    }
    // Without a rebuilt path the picked one is put back, so an unusable tool or a refused check
    // loses no records. The path can still change its place in the record order.
    const std::vector<TVectorRecord>& path = rebuilt.empty() ? pick.path : rebuilt;
    std::vector<TVectorRecord> result = LayerWithPath(pick, path);
    result.insert(result.end(), outline.begin(), outline.end());
    // The screen is touched only after the layer was rewritten, and the old path is erased before
    // the new one is drawn over it.
    if (RewriteActiveLayer(result)) {
        if (!rebuilt.empty()) {
            EraseRecords(pick.path);
            DrawRecordsInColour(rebuilt, CurrentLayerColour());
        }
        DrawRecordsInColour(outline, CurrentLayerColour());
    }
    CreateEmptyFile(SelectionFileName().view());
}

void TabsOnWholeLayer(bool blocks, const TGeneralSettings& g, const TToolRecord& tool) {
    std::vector<TVectorRecord> layer;
    if (!LoadRecords(CurrentLayerFileName().view(), layer)) return;
    int32_t refusals = 0;
    std::vector<TVectorRecord> out =
        TabsOnEveryPath(layer, tool, blocks, g.HoldingTabWidth, g.HoldingTabHeight, refusals);
    // The paths grew by their tabs' points: their blocks count them.
    if (blocks) PatchBlockHeads(out, 0, false);
    // One message covers the whole layer, however many paths were refused.
    if (refusals > 0) ShowInfo(GetText(2362, -40));
    if (RewriteActiveLayer(out)) RedrawViewKind(2);
}

} // namespace

// Prepares the layer, asks for the values and then works on the whole layer or on clicks. The
// selection is merged first, so that the record count and the search for tool blocks see its
// records too.
void HoldingTabsCommand(int16_t variant) {
    MergeSelectionIntoActiveLayer();
    const Str255 file = CurrentLayerFileName();
    if (VectorFileRecordCount(file.view()) <= 0) {
        ShowErrorByNumber(42);
        return;
    }
    if (!ClearPathStartCodes(file.view(), CurrentLayerColour())) return;
    const bool blocks = FileHasToolRecords(file.view());
    TGeneralSettings g{};
    ReadParamGroup(TGeneralSettings::kGroup, g);
    TToolRecord tool{};
    // With blocks the tool stays empty here, since each path takes the one of its own block.
    // Variant 1 needs blocks and ends with a message without them; otherwise the layer's tool is
    // loaded and must be able to make the tab before anything is picked.
    if (blocks) {
        if (!EditHoldingTabs(variant == 1 ? TabDialogOnPaths : TabDialogShort, g, tool)) return;
    } else if (variant == 1) {
        ShowInfo(GetText(3744, -40) + "\r\n" + GetText(3745, -40));
        return;
    } else {
        GetTool(LayerFiles.ActiveLayer, tool);
        if (!EditHoldingTabs(TabDialogFull, g, tool)) return;
        TTabValues v;
        if (!HoldingTabValues(tool, g.HoldingTabWidth, g.HoldingTabHeight, v)) {
            ShowHoldingTabToolProblems(tool, g.HoldingTabHeight);
            return;
        }
    }
    const uint8_t mode =
        g.HoldingTabMode == 0 ? static_cast<uint8_t>(TabBeforePoint) : g.HoldingTabMode;
    if (mode == TabOnEveryPath) {
        // The snapshot must come before the rewrite, or it would hold the layer with its tabs.
        SaveUndoSnapshot(UndoActiveLayer);
        TabsOnWholeLayer(blocks, g, tool);
        return;
    }
    // The callback refers to this function's local values, so it may run only until this call
    // returns.
    RebuildContoursAtClicks([&](const TH2RRecord& q) { TabAtPoint(q, mode, g, tool); });
}

} // namespace vumo
