// Commands 857 and 861: the milling feature menu over the selection, each feature's dialog, and
// the road from the selection to the paths behind a tool block of the target layer.
#include "cam/features/MillingFeatures.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/FeatureParamDialog.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/SharedDialogs.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Returned by MillingFeatureMenu after the settings dialog so that StartMillingFeatures shows the
// menu again; 0 ends the command.
constexpr int16_t kMenuAgain = 98;

TFeatureValueRow Row(int16_t label, float value, float minimum, float maximum) {
    TFeatureValueRow r;
    r.Label = GetText(label, -39);
    r.Value = value, r.Minimum = minimum, r.Maximum = maximum;
    return r;
}

// The feature's dialog with its rows; false when cancelled. The rows, the layer and the tool
// go into group 35 on OK.
bool FeatureDialog(int16_t title, const char* picture, int16_t height, int rowCount,
                   TFeatureValueRow (&rows)[4], TMillFeatureSettings& f) {
    uint8_t result = 0;
    // Local copies take the dialog's edits, so a cancelled dialog leaves the layer and tool in f
    // as they were.
    int16_t layer = f.TargetLayer, tool = f.ToolNumber;
    FeatureParamDialog(GetText(title, -39), Str255(picture), height, result, rowCount, rows, layer,
                       tool);
    if (result != 8) return false;
    // Numbers from the dialog are forced into range before use: a tool of 250 becomes 199, a
    // negative layer becomes 0.
    f.TargetLayer = static_cast<int16_t>(std::clamp<int>(layer, 0, LayerFiles.HighestLayer));
    f.ToolNumber = static_cast<int16_t>(std::clamp<int>(tool, 0, 199));
    return true;
}

// The settings' tool; false (with its message) when it has no number. A missing cutting depth
// is set to the least one.
bool FeatureTool(const TMillFeatureSettings& f, TToolRecord& tool) {
    GetTool(f.ToolNumber, tool);
    if (tool.FEt < 0.001f) {
        // Only the caller's copy of the tool is raised, and the feature goes on after the message;
        // it is the missing tool number below that stops it.
        tool.FEt = 0.001f;
        ShowInfo(GetText(1505, -40) + "\r\n" + GetText(978, -40));
    }
    if (tool.WSt == 0) {
        ShowInfo(GetText(508, -40) + "\r\n" + GetText(1034, -40));
        return false;
    }
    return true;
}

// The common end of a feature: the selection back into the active layer, the paths behind a
// tool block of kind 70 in the target layer, one undo step for all of it.
void WriteFeaturePaths(const std::vector<TVectorRecord>& out, const TMillFeatureSettings& f,
                       const TToolRecord& tool) {
    // Taken before the merge and the append, so that the one undo step covers both the selection
    // and the layers.
    SaveUndoSnapshot(UndoSelection | UndoAllLayers);
    MergeSelectionIntoActiveLayer();
    const int16_t layer = f.TargetLayer;
    // With no paths the target layer gets no tool block, yet the selection is still merged back
    // and dropped.
    if (!out.empty()) {
        const Str255 file = LayerFileName(layer);
        if (!FileExistsQ(file.view())) CreateEmptyFile(file.view());
        TToolBlock block{};
        int32_t start = 0;
        // The block must precede its paths in the file. The block and start filled in here are
        // handed on to PatchToolBlockAtEnd, which gets the bounds after the paths are appended.
        AppendToolBlock(file.view(), static_cast<uint16_t>(layer), tool, PathKindFeature, block,
                        start);
        // Borrows the vector's own memory instead of copying it, so out must not change or be
        // resized until the append is done.
        TRecordArray a{const_cast<TVectorRecord*>(out.data()), static_cast<int32_t>(out.size()),
                       static_cast<int32_t>(out.size())};
        int32_t written = 0;
        AppendRecordArray(file.view(), a, written);
        TExtentsPairH2R bounds{};
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const TVectorRecord& r : out) {
            // Records of other kinds are left out, so their X and Y cannot stretch the box.
            if (r.Op != OpMove && r.Op != OpLine && r.Op != OpLine3D) continue;
            // The unary plus makes a temporary value of the field, so that std::min and std::max
            // do not bind a reference to the record's own member.
            x0 = std::min(x0, +r.X), y0 = std::min(y0, +r.Y);
            x1 = std::max(x1, +r.X), y1 = std::max(y1, +r.Y);
        }
        // Without a single move or line the start values remain, 1e30 against -1e30, and the box
        // becomes a point at the origin.
        if (x0 > x1) x0 = y0 = x1 = y1 = 0;
        bounds.Min = TH2RRecord{OpExtentsMin, x0, y0};
        bounds.Max = TH2RRecord{OpExtentsMax, x1, y1};
        PatchToolBlockAtEnd(file.view(), bounds, block, start);
        RefreshLayerCount(layer);
    }
    DropSelection();
    RedrawViewKind(2);
}

void ShowOffsetError(int32_t code) {
    ShowError(GetText(58, -39) + FormatFloat(4, 0, static_cast<float>(code)));
}

// Takes one chosen entry from the stored settings through its dialog to the finished paths. The
// selection's records are loaded into sel first, and the selection is merged and dropped only in
// WriteFeaturePaths, so a cancelled dialog or a missing tool number leaves it in place. The spiral
// kinds share the default branch of both switches.
void RunFeature(int entry, const TFeatureSelection& selection) {
    std::vector<TVectorRecord> sel;
    LoadRecords(SelectionFileName().view(), sel);
    TMillFeatureSettings f{};
    ReadParamGroup(kMillFeatureGroup, f);
    TFeatureValueRow rows[4];
    const bool single = selection.Single();
    const THoleSelection holes = SelectionHoles(sel, single);
    bool confirmed = false;
    switch (entry) {
    case FeatureCutOutInside:
        confirmed = FeatureDialog(1406, "AusbruchBild", 192, 0, rows, f);
        break;
    case FeatureCutOutOutside:
        confirmed = FeatureDialog(1407, "_UmfraesungBild", 192, 0, rows, f);
        break;
    case FeaturePocketMill:
        confirmed = FeatureDialog(1408, "TascheBild", 192, 0, rows, f);
        break;
    case FeatureAlongPaths:
        confirmed = FeatureDialog(1958, "StreckeBild", 192, 0, rows, f);
        break;
    case FeatureHoles:
        // A selected circle gives the hole its diameter.
        if (single && holes.Circle) f.HoleDiameter = static_cast<float>(2 * holes.CircleRadius);
        rows[kHoleDiameterRow] = Row(1424, f.HoleDiameter, 0, 999.999f);
        confirmed = FeatureDialog(1397, "BohrungBild", 192, 1, rows, f);
        if (confirmed) f.HoleDiameter = rows[kHoleDiameterRow].Value;
        break;
    case FeatureCountersink:
        // Asks again until the sink is at least as wide as the hole or the user cancels: a sink of
        // 8 over a hole of 10 shows the error and reopens the dialog, while equal diameters pass.
        for (;;) {
            if (single && holes.Circle)
                f.CountersinkDiameter = static_cast<float>(2 * holes.CircleRadius);
            rows[kCounterboreDepthRow] = Row(1428, f.CounterboreDepth, 0, 999.999f);
            rows[kSinkDiameterRow] = Row(1429, f.CountersinkDiameter, 0.1f, 999.999f);
            rows[kSinkAngleRow] = Row(1430, f.CountersinkAngle, 0, 180);
            rows[kSinkHoleDiameterRow] = Row(1424, f.HoleDiameter, 0.1f, 999.999f);
            confirmed = FeatureDialog(1403, "SenkungBild", 192, 4, rows, f);
            if (!confirmed) break;
            f.CounterboreDepth = rows[kCounterboreDepthRow].Value;
            f.CountersinkDiameter = rows[kSinkDiameterRow].Value;
            f.CountersinkAngle = rows[kSinkAngleRow].Value;
            f.HoleDiameter = rows[kSinkHoleDiameterRow].Value;
            if (f.CountersinkDiameter >= f.HoleDiameter) break;
            ShowError(GetText(1558, -39));
        }
        break;
    default: {
        static constexpr int16_t kTitles[] = {1399, 1426, 4169, 4168};
        // FeatureSpiralKind0 is mapped on its own; the other spiral entries count on from
        // FeatureSpiralKind1, which gives 1, the next one 2. The result indexes kTitles, so it
        // must stay within 0 to 3.
        const int kind = entry == FeatureSpiralKind0 ? 0 : entry - FeatureSpiralKind1 + 1;
        rows[kHoleDiameterRow] = Row(1424, f.HoleDiameter, 0, 999.999f);
        rows[kDepthPerTurnRow] = Row(1427, f.SpiralDepthPerTurn, 0.01f, 999.999f);
        confirmed = FeatureDialog(kTitles[kind], kind < 2 ? "SpBohrBild" : "_GEWINDEVORRUECK",
                                  kind < 2 ? 192 : 220, 2, rows, f);
        // The commas make one statement of both assignments, so both depend on the confirmation.
        if (confirmed)
            f.HoleDiameter = rows[kHoleDiameterRow].Value,
            f.SpiralDepthPerTurn = rows[kDepthPerTurnRow].Value;
        break;
    }
    }
    if (!confirmed) return;
    // Stored before the tool is checked, so the values entered are kept even when the tool is
    // refused.
    WriteParamGroup(kMillFeatureGroup, f);
    TToolRecord tool{};
    if (!FeatureTool(f, tool)) return;
    std::vector<TVectorRecord> out;
    int32_t engineError = 0;
    int16_t problem = 0;
    switch (entry) {
    case FeatureCutOutInside:
    case FeatureCutOutOutside:
        problem = MillCutOut(sel, entry == FeatureCutOutInside, tool, f, out, engineError);
        break;
    case FeaturePocketMill:
        problem = MillPocketOf(sel, tool, f, out, engineError);
        break;
    case FeatureAlongPaths:
        MillAlong(sel, single, tool, f, out);
        break;
    case FeatureHoles: {
        if (holes.Points.empty()) {
            ShowInfo(GetText(1289, -40));
            return;
        }
        bool tooWide = false;
        MillHoles(holes.Points, tool, f, out, tooWide);
        // Here the paths are still written after the message, whereas problem 1425 from the
        // countersink or spiral branch ends the feature.
        if (tooWide) ShowInfo(GetText(1425, -40));
        break;
    }
    case FeatureCountersink:
        problem = CountersinkHoles(holes.Points, tool, f, out);
        break;
    default: {
        const int kind = entry == FeatureSpiralKind0 ? 0 : entry - FeatureSpiralKind1 + 1;
        problem = SpiralDrillHoles(holes.Points, kind, tool, f, out);
        break;
    }
    }
    // These two problems end the feature before WriteFeaturePaths: no undo step, no tool block,
    // and the selection is not merged back.
    if (problem == 1289 || problem == 1425) {
        ShowError(GetText(problem, -39));
        return;
    }
    // Problem 58 is only reported, with the engine's code; whatever paths out holds are still
    // written.
    if (problem == 58) ShowOffsetError(engineError);
    WriteFeaturePaths(out, f, tool);
}

int MillingFeatureMenu(const TFeatureSelection& selection) {
    // The order must match the entry numbers, since row k stands for entry k + 1 and the menu's
    // result is taken as the entry: row 0 is entry 1, row 10 is entry 11.
    static constexpr struct {
        int16_t text;
        const char* key;
    } kEntries[] = {{1406, "AusbrIn"},    {1407, "AusbrAu"},    {1408, "Tasche"},
                    {1958, "STUETZPNKT"}, {1397, "Bohrung"},    {1432, "Spiralbohr"},
                    {4075, "Spiralbohr"}, {4167, "Spiralbohr"}, {1399, "Spiralbohr"},
                    {1403, "Senkung"},    {1456, "Parameter"}};
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = ShortString<49>(GetText(1431, -39).view());
    ShortString<39> lines[11];
    lines[0] = ShortString<39>(GetText(2203, -39).view());
    lines[1] = ShortString<39>(GetText(2204, -39).view());
    // The menu keeps a pointer to this local array, so lines must live until ShowIconMenu has
    // returned. Only the first two of its 11 strings are given text.
    menu.extraLines = &lines;
    for (int k = 0; k < 11; ++k) {
        const int entry = k + 1;
        menu.texts[k] = ShortString<49>(GetText(kEntries[k].text, -39).view());
        menu.keys[k] = ShortString<20>(kEntries[k].key);
        bool usable = FeatureEntryUsable(entry, selection);
        // From the holes to the countersink, whether the selection has points decides the state
        // shown, in place of the general check.
        if (entry >= FeatureHoles && entry <= FeatureCountersink) usable = selection.Points();
        menu.states[k] = usable ? 1 : (entry == FeatureHoles ? 2 : 3);
    }
    menu.result = 1;
    ShowIconMenu(menu);
    const int chosen = menu.result;
    if (chosen < 1 || chosen > 11) {
        PressMarkButton();
        return 0;
    }
    // Handled before the usability check, so the settings open whatever the selection holds.
    if (chosen == FeatureSettings) {
        SharedDialogs.MillFeatureParamsDialog();
        return kMenuAgain;
    }
    if (!FeatureEntryUsable(chosen, selection)) {
        ShowInfo(GetText(1289, -40));
        return 0;
    }
    RunFeature(chosen, selection);
    return 0;
}

} // namespace

void StartMillingFeatures() {
    if (!RequireSelection()) return;
    const Str255 sel = SelectionFileName();
    TFeatureSelection s;
    // Classes and shape are found once, before the loop: only the settings dialog leads to another
    // round, and running a feature ends it, so they need no second scan.
    s.Classes = ScanPathFeatureIds(sel.view());
    s.Shape = static_cast<uint8_t>(IsSinglePathFile(sel.view()));
    while (MillingFeatureMenu(s) == kMenuAgain) {
    }
}

} // namespace vumo
