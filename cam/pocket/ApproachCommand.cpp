// Command 853: the approach and retract settings menu, then contours of the active layer picked
// one after the other and rebuilt in place with their way in (and out).
#include "cam/CamServices.h"
#include "cam/pocket/Approach.h"
#include "cam/pocket/ContourClicks.h"
#include "cam/pocket/PickedContour.h"

#include "kernel/ToolTable.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "state/GeneralSettings.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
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

// Row states handed to the icon menu. The Unused and Off values mark rows that have no effect at
// the moment; such a row can still come back as the menu's result, so the switch in
// ApproachSettingsMenu tests the mode again before it steps an arc or ramp value.
enum MenuState : int16_t {
    StateChosen = 33,
    StateNotChosen = 34,
    StateSideChosen = 65,
    StateSideNotChosen = 66,
    StateSideUnused = 67,
    StateValue = 17,
    StateValueUnused = 19,
    StateSlowDown = 49,
    StateSlowDownOff = 51,
    StateConfirm = 81,
};

// Builds a row such as "label:45.000" with the unit behind it. The blanks that pad the formatted
// number are cut so that the value stands directly after the colon.
ShortString<49> EntryText(int16_t text, const Str255& value, const char* unit) {
    return ShortString<49>(std::string(GetText(text, -39).view()) + ":" +
                           std::string(TrimLeadingBlanks(value.view()).view()) + unit);
}

// The settings menu: false when it was closed without OK. The mode, the side, the angles and the
// factor go into group 0 and the slow-down into group 35 on OK.
bool ApproachSettingsMenu(TGeneralSettings& g, TMillFeatureSettings& f) {
    // Each pass builds the menu anew from g and f, so a change made in the last pass shows at
    // once. The loop is left through OK or through a result outside 1 to 13.
    for (;;) {
        const int16_t mode = g.ApproachMode, side = g.ApproachSide;
        const bool arcs = mode == ApproachArcIn || mode == ApproachArcInOut;
        const bool ramps = mode == ApproachRamp || mode == ApproachTangentialRamp;
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Cursor.MouseX;
        menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
        menu.title = ShortString<49>(GetText(2849, -39).view());
        // k counts from 0 but the menu's result counts from 1: entry 6, the arc angle, comes back
        // as 7 and the OK row, entry 12, as 13. A row put in between shifts the case numbers below
        // as well.
        const auto entry = [&](int k, const ShortString<49>& text, const char* key, int16_t state) {
            menu.texts[k] = text;
            menu.keys[k] = ShortString<20>(key);
            menu.states[k] = state;
        };
        const auto plain = [](int16_t n) { return ShortString<49>(GetText(n, -39).view()); };
        static constexpr const char* kModeKeys[] = {"_ANFTANGEIN", "_ANFTANGEINAUS", "_ANF3DKONTUR",
                                                    "_ANF3DTANG"};
        for (int k = 0; k < 4; ++k)
            entry(k, plain(static_cast<int16_t>(2850 + k)), kModeKeys[k],
                  mode == k + 1 ? StateChosen : StateNotChosen);
        // The plain ramp goes straight along the contour (ApproachSideOffset gives 0 for it), so
        // neither side is marked there. The stored side is kept and shows again when another mode
        // is chosen.
        const auto sideState = [&](int16_t s) {
            if (mode == ApproachRamp) return StateSideUnused;
            return side == s ? StateSideChosen : StateSideNotChosen;
        };
        const std::string direction(GetText(1303, -39).view());
        entry(4, ShortString<49>(direction + " " + std::string(GetText(2561, -39).view())),
              "_ANFVONRECHTS", sideState(1));
        entry(5, ShortString<49>(direction + " " + std::string(GetText(2560, -39).view())),
              "_ANFVONLINKS", sideState(2));
        entry(6, EntryText(3484, FormatFloat(8, 3, g.ApproachArcAngle), "\xB0"), "BogRAWEW",
              arcs ? StateValue : StateValueUnused);
        entry(7, EntryText(3485, FormatFloat(8, 3, g.ApproachRadiusFactor), "x"), "ProjER",
              arcs ? StateValue : StateValueUnused);
        entry(8, EntryText(2854, FormatFloat(8, 3, g.EntryAngle), "\xB0"), "SpanEintWi",
              ramps ? StateValue : StateValueUnused);
        entry(9, EntryText(2855, FormatFloat(8, 3, g.TangentialAngle), "\xB0"), "_ANFTANGWI",
              mode == ApproachTangentialRamp ? StateValue : StateValueUnused);
        // The length alone decides how both slow-down rows look, with the same 0.01 limit as in
        // ApproachSlowDownOn.
        const int16_t slowState = f.SlowDownLength < 0.01f ? StateSlowDownOff : StateSlowDown;
        entry(10, EntryText(2881, FormatFloat(8, 0, f.SlowDownFeed), "%"), "_VorschubMind",
              slowState);
        entry(11, EntryText(2882, FormatFloat(8, 3, f.SlowDownLength), "mm"), "_AusfahrStre",
              slowState);
        entry(12, plain(2040), "OK", StateConfirm);
        menu.result = 1;
        ShowIconMenu(menu);
        const int16_t chosen = menu.result;
        if (chosen == 13) {
            // The group is read again and just the six approach fields are replaced, so its other
            // settings keep their stored values. The merged group also goes back to the caller
            // through g.
            TGeneralSettings stored{};
            ReadParamGroup(TGeneralSettings::kGroup, stored);
            stored.ApproachMode = g.ApproachMode, stored.ApproachSide = g.ApproachSide;
            stored.ApproachArcAngle = g.ApproachArcAngle;
            stored.ApproachRadiusFactor = g.ApproachRadiusFactor;
            stored.EntryAngle = g.EntryAngle, stored.TangentialAngle = g.TangentialAngle;
            WriteParamGroup(TGeneralSettings::kGroup, stored);
            WriteParamGroup(kMillFeatureGroup, f);
            g = stored;
            return true;
        }
        // Closing the menu writes nothing. The values changed so far exist only in the caller's g
        // and f, which ApproachMenu drops when it gets false.
        if (chosen < 1 || chosen > 13) return false;
        // Turns the mouse height in pixels into a row of 16 pixels counted from 1: a MouseY of 200
        // gives 12 + 1 = 13.
        const int16_t row = static_cast<int16_t>(Cursor.MouseY / 16 + 1);
        uint8_t result = 0;
        // The settings lie packed: a field is stepped in a copy, which is then written back.
        const auto step = [&](int16_t title, float value, float lo, float hi, float by) {
            StepperDialogFloat(GetText(title, -39), row, value, lo, hi, by, result);
            return value;
        };
        switch (chosen) {
        case 1:
        case 2:
        case 3:
        case 4:
            g.ApproachMode = chosen;
            break;
        case 5:
        case 6:
            // Results 5 and 6 become side 1 (right) and 2 (left).
            g.ApproachSide = static_cast<int16_t>(chosen - 4);
            break;
        case 7:
            if (arcs) g.ApproachArcAngle = step(48, g.ApproachArcAngle, 10, 90, 5);
            break;
        case 8:
            if (arcs) g.ApproachRadiusFactor = step(958, g.ApproachRadiusFactor, 0.5f, 5, 0.5f);
            break;
        case 9:
            // 5 to 85 degrees stays well within the 0.5 to 89.5 that ApproachRampRun holds the
            // angle to, so that clamp does not change a value set here.
            if (ramps) g.EntryAngle = step(48, g.EntryAngle, 5, 85, 5);
            break;
        case 10:
            if (mode == ApproachTangentialRamp)
                g.TangentialAngle = step(48, g.TangentialAngle, 1, 10, 1);
            break;
        case 11:
            // 100 percent can be set and means no slow-down, since ApproachSlowDownOn accepts at
            // most 99.
            f.SlowDownFeed = step(2883, f.SlowDownFeed, 1, 100, 1);
            break;
        case 12:
            // A length of 0 switches the slow-down off and keeps the percentage for later.
            f.SlowDownLength = step(1958, f.SlowDownLength, 0, 9999, 1);
            break;
        default:
            break;
        }
    }
}

// What is missing of the tool for the mode, shown in an information box; false when anything is.
bool CheckApproachTool(int16_t mode, const TToolRecord& tool) {
    // Number of the second message line; 0 means nothing is missing. The tests form a chain, so
    // just the first gap is reported. The tip radius matters for the arcs alone, whose radius is
    // RadiusFactor times FrS.
    int16_t second = 0;
    if ((mode == ApproachArcIn || mode == ApproachArcInOut) && tool.FrS < 0.1f)
        second = 1032;
    else if (tool.FEt < 0.01f)
        second = 978;
    else if (tool.WSt == 0)
        second = 1034;
    if (second == 0) return true;
    ShowInfo(GetText(508, -40) + "\r\n" + GetText(second, -40));
    return false;
}

// Turns the stored group into settings the path code can take: a mode of 0 becomes 1, a mode of 9
// becomes 4, and a side other than 2 counts as 1. Without the clamp an unknown mode would fall
// into the arc branch of ApproachPath.
TApproachSettings SettingsOf(const TGeneralSettings& g) {
    TApproachSettings s;
    s.Mode = static_cast<int16_t>(std::clamp<int>(g.ApproachMode, 1, 4));
    s.Side = g.ApproachSide == 2 ? 2 : 1;
    s.ArcAngle = g.ApproachArcAngle, s.RadiusFactor = g.ApproachRadiusFactor;
    s.EntryAngle = g.EntryAngle, s.TangentialAngle = g.TangentialAngle;
    return s;
}

// One click: the contour under the point rebuilt in place, or given back unchanged.
void ApproachAtPoint(const TH2RRecord& p, const TApproachSettings& s, const TToolRecord& layerTool,
                     const TMillFeatureSettings& f) {
    // The layer is read afresh for each click because the click before may have rewritten its
    // file; records kept from then would undo that change.
    std::vector<TVectorRecord> layer;
    LoadRecords(CurrentLayerFileName().view(), layer);
    TPickedContour pick;
    if (!PickContour(layer, p.X, p.Y, PickRadius(), pick)) return;
    // Works on a copy: a contour inside a tool block brings its own tool, and the next click must
    // start from the layer's tool again.
    TToolRecord tool = layerTool;
    if (pick.InBlock()) {
        tool = PickedBlockTool(pick);
        // Only informs here, the click goes on. With an FrS of 0 the arc radius is 0,
        // TangentialApproachPath returns an empty path and the contour stays as it was.
        CheckApproachTool(s.Mode, tool);
    }
    std::vector<TVectorRecord> rebuilt;
    SaveRecords(SelectionFileName().view(), pick.path, false);
    const int32_t i = pick.segmentEnd;
    float px = 0, py = 0;
    // The contour must be closed because AppendRunRound leaves out record 0 as the same place as
    // the last record. Each refusal in this chain leaves rebuilt empty. The segment is read as
    // records i - 1 and i, so i must be at least 1.
    if (!IsClosedContour(pick.points)) {
        ShowInfo(GetText(1641, -40));
    } else if (!ConfirmStripContent(SelectionFileName().view(), 12, 6)) {
    } else if (!NearestPointOnSegment(pick.points[static_cast<size_t>(i - 1)],
                                      pick.points[static_cast<size_t>(i)], p.X, p.Y, px, py)) {
        ShowInfo(GetText(2856, -40));
    } else {
        rebuilt = ApproachPath(pick.points, i, px, py, s, tool, f);
    }
    // An empty rebuilt path means the picked one goes back into the layer, so the contour is not
    // lost after a refusal.
    const std::vector<TVectorRecord>& path = rebuilt.empty() ? pick.path : rebuilt;
    if (RewriteActiveLayer(LayerWithPath(pick, path)) && !rebuilt.empty()) {
        // The screen changes only after the file was written with the new path. The old contour is
        // erased first, as the new one covers much of the same line.
        EraseRecords(pick.path);
        DrawRecordsInColour(rebuilt, CurrentLayerColour());
    }
    // Emptied on every way out after the pick, so that the contour does not stay behind as a
    // selection once it is back in the layer.
    CreateEmptyFile(SelectionFileName().view());
}

} // namespace

// The selection is merged first so that the record count and the picks see the whole layer. The
// settings menu and the tool check come before the first click.
void ApproachMenu() {
    MergeSelectionIntoActiveLayer();
    const Str255 file = CurrentLayerFileName();
    if (VectorFileRecordCount(file.view()) <= 0) {
        ShowErrorByNumber(42);
        return;
    }
    // With tool records in the file the tool is found per contour in ApproachAtPoint. Otherwise
    // the layer's one tool serves for all clicks and is checked once, before picking starts.
    const bool blocks = FileHasToolRecords(file.view());
    TGeneralSettings g{};
    TMillFeatureSettings f{};
    ReadParamGroup(TGeneralSettings::kGroup, g);
    ReadParamGroup(kMillFeatureGroup, f);
    if (!ApproachSettingsMenu(g, f)) return;
    HideMouseCursor();
    Cursor.CursorKind = 0;
    const TApproachSettings s = SettingsOf(g);
    // Kept because the arc modes overwrite the global value while picking: a factor of 1, an FrS
    // of 3 and a scale of 4 give 12 pixels. It is put back after the clicks; a return added in
    // between would have to restore it too.
    const uint16_t pickRadius = Params.PickRadius;
    TToolRecord tool{};
    if (!blocks) {
        GetTool(LayerFiles.ActiveLayer, tool);
        if (!CheckApproachTool(s.Mode, tool)) return;
        // The pick distance in pixels shows the arc radius.
        if (s.Mode == ApproachArcIn || s.Mode == ApproachArcInOut)
            Params.PickRadius = static_cast<uint16_t>(std::clamp<long>(
                std::lround(std::fabs(s.RadiusFactor * tool.FrS) * View.ViewScaleX), 0, 10000));
    }
    RebuildContoursAtClicks([&](const TH2RRecord& q) { ApproachAtPoint(q, s, tool, f); });
    Params.PickRadius = pickRadius;
}

} // namespace vumo
