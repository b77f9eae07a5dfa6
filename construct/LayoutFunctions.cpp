#include "construct/LayoutFunctions.h"

#include "construct/Transform.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/DrawingAids.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

TLayoutState Layout;

void ScaleDrawingRecords(std::vector<TVectorRecord>& records, double fx, double fy, double fz) {
    TransformRecords(records, AffineScale(0, 0, fx, fy));
    for (TVectorRecord& r : records)
        if (r.Op == OpLine3D) r.Z = static_cast<float>(r.Z * fz);
}

float ClampDistortionFactor(float f) {
    return std::clamp(f, 0.001f, 1000.0f);
}

namespace {

// The layer files the layout functions work on.
std::vector<int16_t> LayoutLayers() {
    std::vector<int16_t> out;
    if (Layout.LayoutAllLayers == 1)
        for (int16_t n = 0; n <= LayerFiles.HighestLayer; ++n) out.push_back(n);
    else
        out.push_back(LayerFiles.ActiveLayer);
    return out;
}

// The steps before a function: a pending selection merged, tool records agreed to, the undo
// step taken. False when the user refused.
bool PrepareLayout() {
    MergeSelectionInto(CurrentLayerFileName());
    if (!ConfirmStripContent(CurrentLayerFileName().view(), CurrentLayerColour(), 1)) return false;
    SaveUndoSnapshot(Layout.LayoutAllLayers == 1 ? UndoAllLayers | UndoTextLines
                                                 : UndoActiveLayer | UndoTextLines);
    return true;
}

void ScaleLayers(double fx, double fy, double fz) {
    for (int16_t n : LayoutLayers()) {
        const Str255 file = LayerFileName(n);
        std::vector<TVectorRecord> records;
        if (!LoadRecords(file.view(), records) || records.empty()) continue;
        ScaleDrawingRecords(records, fx, fy, fz);
        if (!SaveRecords(file.view(), records, false)) {
            ShowErrorByNumber(8);
            break;
        }
    }
    RefreshAllLayerCounts();
    RedrawViewKind(2);
    DrawCommandBar();
}

void Journal(const Str255& details) {
    WriteLogEntry(Layout.LayoutLogCode, (Layout.LayoutLogName.str() + " . " + details.str()));
}

} // namespace

void ScalePercentCommand() {
    Layout.LayoutLogCode = Program.CurrentCommand;
    if (!PrepareLayout()) return;
    float percent = 100, unused = 0;
    uint8_t end = 0;
    EditValuesDialog(GetText(105, -19), GetText(104, -9), percent, "", unused, "", unused, "",
                     unused, 1, end);
    if (end == EndCancel) return;
    Journal(GetText(105, -19) + " = " + FormatFloat(8, 3, percent).view());
    const double f = std::fabs(percent / 100.0);
    ScaleLayers(f, f, f);
}

void DistortXYZCommand() {
    Layout.LayoutLogCode = Program.CurrentCommand;
    if (!PrepareLayout()) return;
    auto g = ReadGroup<TDistortionFactors>();
    uint8_t end = 0;
    float unused = 0;
    EditValuesDialog(GetText(108, -19), GetText(109, -9), g.X, GetText(110, -9), g.Y,
                     GetText(111, -9), g.Z, "", unused, 3, end);
    if (end == EndCancel) return;
    g.X = ClampDistortionFactor(g.X);
    g.Y = ClampDistortionFactor(g.Y);
    g.Z = ClampDistortionFactor(g.Z);
    WriteGroup(g);
    Journal(GetText(109, -9) + " " + FormatFloat(8, 3, g.X).view() + "; " +
            GetText(110, -9).view() + " " + FormatFloat(8, 3, g.Y).view() + "; " +
            GetText(111, -9).view() + " " + FormatFloat(8, 3, g.Z).view());
    if (g.X != 1 || g.Y != 1 || g.Z != 1) ScaleLayers(g.X, g.Y, g.Z);
}

} // namespace vumo
