/*
 * Assigns milling features to the selected paths, either as a code in the Z of each path start or
 * as a linked feature section. EditMillingFeatures scans the selection, shows a menu whose entries
 * reflect the present setting, and passes the choice to the matching setter. A setter erases the
 * selection from the view, rewrites the selection file and merges it back into the active layer.
 * The erase has to come first, while the file still matches what is drawn.
 */
#include "toolpath/features/SelectionFeatures.h"

#include "kernel/features/MillFeatureSettings.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_window.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HToolBar.h"
#include "state/LayerState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "toolpath/features/FeatureDialogs.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vumo {

namespace {

Str255 Selection() {
    return SelectionFileName();
}

bool SelectionUsable() {
    if (!Drawing.MarkActive || VectorFileRecordCount(Selection().view()) <= 0) {
        ShowErrorByNumber(82);
        return false;
    }
    return true;
}

// Tests for equality, not for a bit: a selection that mixes closed contours with open paths or
// points is refused as well.
bool OnlyClosedContours() {
    int32_t id = 0;
    if (ScanPathFeatureIds(Selection().view(), 0, id) == PathKindsClosed) return true;
    ShowError(GetText(1395, -40));
    return false;
}

void EraseSelectionFromView() {
    DrawVectorFile(Selection(), 13, Display.ForegroundColor, 0);
}

void MergeBack() {
    MergeSelectionInto(CurrentLayerFileName());
}

// The width keeps the values apart when SetDrillFeature joins them without blanks. The dialog
// limit of 999.999 takes seven characters, which leaves one over.
std::string Fixed8(float v) {
    return std::string(FormatFloat(8, 3, v).view());
}

} // namespace

// The result is built in a work file and copied over the selection at the end. Reversing follows
// the orientation, so outer contours and holes both change direction and stay opposite to each
// other.
void OrientSelectionPaths(bool reverse) {
    const Str255 work = WorkFile(kVekAR3);
    CreateEmptyFile(work.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    OrientPathsAppend(Selection().view(), work.view(), 0, false, true, orientProgress);
    if (reverse) ReversePaths(work.view(), 12);
    CopyVectorFileEx(work.view(), Selection().view(), CopyCreate | CopyDraw, CurrentLayerColour());
}

// The kind indexes kCodes directly; slot 0 is a filler. Out of range kinds return before anything
// is touched.
void SetPathMarkCode(int kind) {
    static constexpr float kCodes[] = {0, -1, -2, 0, -4};
    if (kind < 1 || kind > 4 || !SelectionUsable()) return;
    // Cutting out needs an inside and an outside, so kinds 1 and 2 require closed contours.
    // Clearing the code and setting support points work on other paths too.
    if ((kind == 1 || kind == 2) && !OnlyClosedContours()) return;
    EraseSelectionFromView();
    std::vector<TVectorRecord> recs;
    LoadRecords(Selection().view(), recs);
    // The code belongs to the path start alone. Overwriting this Z also replaces a link to a
    // feature section, which is how kind 3 removes a drilling or pocket feature.
    for (TVectorRecord& r : recs)
        if (r.Op == OpMove) r.Z = kCodes[kind];
    SaveRecords(Selection().view(), recs, false);
    MergeBack();
}

// The section holds just the key, because a pocket takes its measures from the tool and the layer.
// The contours are not turned here; EditMillingFeatures does that before the call.
void SetPocketFeature() {
    if (!SelectionUsable() || !OnlyClosedContours()) return;
    EraseSelectionFromView();
    WriteFeatureLines(Selection().view(), "TASCHE", "", false);
    MergeBack();
}

// Uses the centre of the bounding box, so a contour from (0,0) to (10,4) becomes a point at (5,2).
// A point stays where it is. The new records have Z 0, which drops an earlier code or feature
// link.
void ConvertPathsToCentrePoints(std::string_view file) {
    std::vector<TVectorRecord> recs, out;
    LoadRecords(file, recs);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool inPath = false, hasLine = false;
    const auto finish = [&] {
        // A move without a line after it has no extent and is left out of the result.
        if (inPath && hasLine && x0 <= x1 && y0 <= y1) {
            const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            out.push_back(MakeRecord(OpMove, cx, cy, 0));
            out.push_back(MakeRecord(OpLine, cx, cy, 0));
        }
    };
    // The unary plus passes a copy of the coordinate, so std::min and std::max do not bind a
    // reference to the record's field.
    const auto widen = [&](const TVectorRecord& r) {
        x0 = std::min(x0, +r.X), x1 = std::max(x1, +r.X);
        y0 = std::min(y0, +r.Y), y1 = std::max(y1, +r.Y);
    };
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove) {
            finish();
            inPath = true;
            hasLine = false;
            x0 = x1 = r.X;
            y0 = y1 = r.Y;
        } else if (r.Op == OpLine && inPath) {
            hasLine = true;
            widen(r);
        }
    }
    // The last path has no following move to close it, so it is finished here.
    finish();
    SaveRecords(file, out, false);
}

// Collects the values in three layers: the parameter group gives the last ones used, a section of
// the same kind on the selection overrides them, and the dialog has the last word. Inside the
// function lengths are radii and the angle is a half angle, while the dialog shows diameters and
// the full angle.
void SetDrillFeature(int kind) {
    if (kind < 1 || kind > 4 || !SelectionUsable()) return;
    int32_t id = -1;
    // The selection must yield one usable point feature id; otherwise a message is shown and
    // nothing changes.
    if (!FindPointFeatureId(Selection().view(), id)) {
        ShowError(GetText(1404, -40));
        return;
    }
    Str255 line;
    if (id > 0) ReadFeatureSection(id, line);
    TMillFeatureSettings g{};
    ReadParamGroup(kMillFeatureGroup, g);
    // Kinds 2 and 4 share a key and differ in the third value written to the section.
    static constexpr const char* kKeys[] = {"", "BOHRUN", "SPIRBO", "SENKUN", "SPIRBO"};
    const std::string_view key = kKeys[kind];
    // HoleDiameter is a true diameter and is halved, so 8 gives a radius of 4. CountersinkDiameter
    // and CountersinkAngle hold the radius and the half angle in spite of their names, and are
    // written back the same way below.
    float drillRadius = g.HoleDiameter / 2, second = g.SpiralDepthPerTurn;
    float first = g.CounterboreDepth, sinkRadius = g.CountersinkDiameter,
          halfAngle = g.CountersinkAngle;
    // Values of another feature kind mean something else, so they are ignored and the group's
    // values stand.
    if (line.view().substr(0, 6) == key) {
        // TakeNumber consumes the text from the front, so the calls must follow the stored order.
        // The value from the group is passed as the fallback.
        Str255 rest = GetFeatureParams(line.view(), key);
        if (key == "BOHRUN") {
            drillRadius = TakeNumber(rest, drillRadius);
        } else if (key == "SPIRBO") {
            drillRadius = TakeNumber(rest, drillRadius);
            second = TakeNumber(rest, second);
        } else {
            first = TakeNumber(rest, first);
            sinkRadius = TakeNumber(rest, sinkRadius);
            halfAngle = TakeNumber(rest, halfAngle);
            // The same substitute that MillFeaturePath uses, so the dialog shows the angle that
            // will be milled.
            if (halfAngle == 0) halfAngle = 45;
            drillRadius = TakeNumber(rest, drillRadius);
        }
    }
    TFeatureValueRow rows[4];
    const auto row = [](int16_t label, float value, float minimum, float maximum) {
        TFeatureValueRow r;
        r.Label = GetText(label, -39);
        r.Value = value;
        r.Minimum = minimum;
        r.Maximum = maximum;
        return r;
    };
    int16_t title = 1397, count = 1;
    const char* picture = "BohrungBild";
    rows[kHoleDiameterRow] = row(1424, 2 * drillRadius, 0, 999.999f);
    if (key == "SPIRBO") {
        title = kind == 4 ? 1432 : 1399;
        picture = "SpBohrBild";
        rows[kDepthPerTurnRow] = row(1427, second, 0.01f, 999.999f);
        count = 2;
    } else if (key == "SENKUN") {
        title = 1403;
        picture = "SenkungBild";
        rows[kCounterboreDepthRow] = row(1428, first, 0, 999.999f);
        rows[kSinkDiameterRow] = row(1429, 2 * sinkRadius, 0.1f, 999.999f);
        rows[kSinkAngleRow] = row(1430, 2 * halfAngle, 0, 180);
        rows[kSinkHoleDiameterRow] = row(1424, 2 * drillRadius, 0, 999.999f);
        count = 4;
    }
    uint8_t result = 0;
    int16_t layer = LayerFiles.ActiveLayer, tool = -1;
    FeatureParamDialog(GetText(title, -39), Str255(picture), 220, result, count, rows, layer, tool);
    const bool confirmed = result == kConfirmed;
    std::string values;
    if (key == "SENKUN") {
        // Back from shown to stored values: a diameter of 10 and a full angle of 90 become a
        // radius of 5 and a half angle of 45.
        first = rows[kCounterboreDepthRow].Value;
        sinkRadius = rows[kSinkDiameterRow].Value / 2;
        halfAngle = rows[kSinkAngleRow].Value / 2;
        drillRadius = rows[kSinkHoleDiameterRow].Value / 2;
        // The cone needs a top wider than the hole below it.
        if (sinkRadius <= drillRadius) {
            // Normally the hole gives way: a sink radius of 4 over a hole radius of 5 makes the
            // hole 3.99. A hole of 0.01 or less cannot shrink further, so the sink is widened
            // instead.
            if (drillRadius > 0.01f)
                drillRadius = sinkRadius - 0.01f;
            else
                sinkRadius = drillRadius + 0.01f;
            if (confirmed) ShowError(GetText(1558, -40));
        }
        // MillFeaturePath reads these by position, so the order must not change.
        values = Fixed8(first) + Fixed8(sinkRadius) + Fixed8(halfAngle) + Fixed8(drillRadius);
    } else if (key == "SPIRBO") {
        drillRadius = rows[kHoleDiameterRow].Value / 2;
        second = rows[kDepthPerTurnRow].Value;
        // The last value reaches MillSpiralDrillFeature as its end circle option; 2 adds the full
        // circle at the bottom.
        values = FormatFixed(drillRadius, 3) + " " + FormatFixed(second, 3) + " " +
                 (kind == 4 ? "4" : "2");
    } else {
        drillRadius = rows[kHoleDiameterRow].Value / 2;
        values = Fixed8(drillRadius);
    }
    if (confirmed) {
        // Kept in the group as the starting values for the next new feature.
        g.HoleDiameter = 2 * drillRadius;
        if (key == "SPIRBO") g.SpiralDepthPerTurn = second;
        if (key == "SENKUN") {
            g.CounterboreDepth = first;
            g.CountersinkDiameter = sinkRadius;
            g.CountersinkAngle = halfAngle;
        }
        WriteParamGroup(kMillFeatureGroup, g);
        EraseSelectionFromView();
        // Must precede WriteFeatureLines, since the conversion sets Z to 0 and would wipe a fresh
        // feature link.
        ConvertPathsToCentrePoints(Selection().view());
        WriteFeatureLines(Selection().view(), key, values, false);
    }
    // Runs after a cancel too, so the selection returns to the layer in either case.
    MergeBack();
}

void EditMillingFeatures() {
    if (!RequireSelection()) return;
    int32_t id = 0;
    // The flags tell which kinds of paths are present. The id is a mark code when negative, 0 when
    // nothing is set, and the number of a feature section from 1 upward.
    const uint8_t flags = ScanPathFeatureIds(Selection().view(), 0, id);
    if (flags == 0) {
        ShowError(GetText(1289, -40));
        PressMarkButton();
        return;
    }
    Str255 line;
    if (id >= 1) ReadFeatureSection(id, line);
    const std::string_view l = line.view();
    const bool closed = flags & PathKindsClosed;
    const bool lines = flags & (PathKindsClosed | PathKindsOpen);
    // Skips the radius and the depth per turn and compares the third number, the one thing that
    // tells the two spiral entries apart.
    const auto spiralVariant = [&](char v) {
        if (l.substr(0, 6) != "SPIRBO") return false;
        Str255 rest = GetFeatureParams(l, "SPIRBO");
        TakeNumber(rest, 0);
        TakeNumber(rest, 0);
        return TakeNumber(rest, 0) == static_cast<float>(v - '0');
    };
    // State 1 the selection's present setting, 2 another one, 3 one that does not apply.
    struct TEntry {
        int16_t text;
        const char* key;
        int state;
    };
    const auto applies = [](bool yes, bool current) { return yes ? (current ? 1 : 2) : 3; };
    // The order fixes the menu numbers: entry 0 comes back as result 1, so a new or moved line
    // needs the cases of the switch below changed with it.
    const TEntry entries[10] = {
        {1406, "AusbrIn", applies(closed, id == -1)},
        {1407, "AusbrAu", applies(closed, id == -2)},
        {1408, "Tasche", applies(closed, l.substr(0, 6) == "TASCHE")},
        {1958, "STUETZPNKT", applies(lines, id == -4)},
        {1397, "Bohrung", applies(true, l.substr(0, 6) == "BOHRUN")},
        {1432, "Spiralbohr", applies(true, spiralVariant('4'))},
        {1399, "Spiralbohr", applies(true, spiralVariant('2'))},
        {1403, "Senkung", applies(true, l.substr(0, 6) == "SENKUN")},
        {1409, "AusbrKein", applies(true, id == 0)},
        {1456, "Parameter", 2},
    };
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Win.RawMouseX;
    menu.y = static_cast<int16_t>(Win.RawMouseY - 32);
    menu.title = GetText(1405, -39).view();
    ShortString<39> explanation[11];
    for (int k = 0; k < 5; ++k)
        explanation[k] = GetText(static_cast<int16_t>(2205 + k), -40).view();
    menu.extraLines = &explanation;
    // Icon menu colours: 2 the current setting (blue), 1 another, 3 greyed.
    static constexpr int16_t kStateColour[] = {0, 2, 1, 3};
    for (int k = 0; k < 10; ++k) {
        menu.texts[k] = GetText(entries[k].text, -40).view();
        menu.keys[k] = std::string("1") + entries[k].key;
        menu.states[k] = kStateColour[entries[k].state];
    }
    ShowIconMenu(menu);
    // The setters and cases check the selection again, so a choice that does not apply ends in a
    // message rather than a change.
    switch (menu.result) {
    case 1:
    case 3:
        // The paths must be closed before they are turned, so that a refusal leaves them as
        // they were.
        if (!SelectionUsable() || !OnlyClosedContours()) return;
        // Inside cuts and pockets share this direction; cutting outside uses the reverse.
        OrientSelectionPaths(false);
        if (menu.result == 1)
            SetPathMarkCode(1);
        else
            SetPocketFeature();
        break;
    case 2:
        if (!SelectionUsable() || !OnlyClosedContours()) return;
        OrientSelectionPaths(true);
        SetPathMarkCode(2);
        break;
    case 4:
        SetPathMarkCode(4);
        break;
    case 5:
        SetDrillFeature(1);
        break;
    case 6:
        SetDrillFeature(4);
        break;
    case 7:
        SetDrillFeature(2);
        break;
    case 8:
        SetDrillFeature(3);
        break;
    case 9:
        SetPathMarkCode(3);
        break;
    case 10: // the ramp into the cut and the holding tabs that the milling features use
        RampAndTabParamsDialog();
        break;
    default:
        PressMarkButton();
        break;
    }
}

} // namespace vumo
