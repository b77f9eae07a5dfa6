// The gradient as a relief object: its edit entry on the common generator frame (two heights, the
// reference picked on the contour, the combine mode), its recompute entry, and the kernel run on
// the contours in "VekAR1.TMP" that both share.
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefGradient.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/PathSearch.h"
#include "vectordata/ReliefObjectParams.h"

namespace vumo {

namespace {

constexpr int16_t kGradientCode = -988;
// The entry that picks a point as the reference.
constexpr int16_t kPickPointText = 1979;
// Points that the confirming run writes are shown at once in this grey.
constexpr uint8_t kFeedbackGrey = 7;

// Shows every point of the grid that holds a height, where it lies in the view.
void PlotGridPoints(const TGeneratorGrid& grid) {
    const TReliefHeader& h = grid.Header;
    HideMouseCursor();
    for (int32_t r = 0; r < grid.Rows; ++r) {
        const int16_t* row = grid.Row(r);
        for (int32_t c = 0; c < grid.Columns; ++c) {
            if (row[c] <= kEmptyReliefHeight) continue;
            int16_t sx = 0, sy = 0;
            WorldToScreen(float(h.OriginX + c * h.PitchX), float(h.OriginY + r * h.PitchY), sx, sy);
            SetPixelGrey(sx, sy, kFeedbackGrey);
        }
    }
}

// The object's number stays on the path's start, wherever picking turned the path.
void KeepStartNumber(std::vector<TVectorRecord>& records, float startZ) {
    if (startZ > -1000.0f) return;
    for (TVectorRecord& r : records)
        if (r.Op != OpMove && r.Z == startZ) r.Z = 0;
    records.front().Z = startZ;
}

// Entries 3 to 5: the user picks a vertex (1), an edge (2) or a run of edges (3) of the closed
// contour as the new reference; the old marks go first. kind tells what the marks now frame.
void PickGradientReference(uint8_t pick, uint8_t& kind) {
    const Str255 selection = WorkFile(kVekAR1);
    std::vector<TVectorRecord> records;
    if (!LoadRecords(selection.view(), records)) return;
    if (records.size() > size_t(kGradientRecordCap) || !GradientReferencePickable(records)) return;
    const float startZ = records.front().Z;
    ClearGradientMarks(records);
    SaveRecords(selection.view(), records, false);
    kind = 0;
    DrawSelection();
    auto click = [&](uint8_t flags, int32_t& index) {
        TH2RRecord p{};
        InputPoint(GetText(32, -39), p);
        if (p.Op != 10) return false;
        FindNearestRecord(selection.view(), p, index, flags);
        return p.Op != 0;
    };
    int32_t a = 0, b = 0;
    bool marked = false;
    if (pick == 1)
        marked = click(2, a) && MarkGradientVertex(records, a);
    else if (pick == 2)
        marked = click(1, a) && MarkGradientEdge(records, a);
    else
        marked = click(1, a) && click(1, b) && MarkGradientRun(records, a, b);
    if (!marked) return;
    KeepStartNumber(records, startZ);
    SaveRecords(selection.view(), records, false);
    kind = GradientReferenceKind(records);
    DrawSelection();
}

uint8_t SelectionReferenceKind() {
    std::vector<TVectorRecord> records;
    LoadRecords(WorkFile(kVekAR1).view(), records);
    return GradientReferenceKind(records);
}

} // namespace

TGeneratorEnd RasterizeGradient(TReliefLogic logic, bool feedback, float referenceHeight,
                                float contourHeight, TProgress& progress) {
    TGeneratorEnd none; // no grid made: nothing combined, no cache
    std::vector<TVectorRecord> records;
    const Str255 selection = WorkFile(kVekAR1);
    if (ReadSelectionFile(selection.view(), records) != TGeneratorInputError::None) return none;
    TGradientLists lists;
    SplitGradientRecords(records.data(), int32_t(records.size()), referenceHeight, contourHeight,
                         lists);
    TReliefHeader header;
    TGeneratorGrid grid;
    if (lists.Reference.empty() || !BeginReliefGenerator(header, grid)) return none;
    const TGeneratorInputError e = RasterizeGradientGrid(grid, lists, progress);
    if (e != TGeneratorInputError::None) {
        FreeGeneratorGrid(grid);
        if (e == TGeneratorInputError::Cancelled) none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    if (feedback) PlotGridPoints(grid);
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

void RecomputeGradientObject(int32_t n) {
    const TFeatureVERLAU p = ReadFeatureVERLAU(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            return RasterizeGradient(p.Logic, false, p.ReferenceHeight, p.ContourHeight, pr);
        },
        progress);
}

void EditGradientObject(uint8_t create) {
    TFeatureVERLAU p;
    uint8_t kind = 0;
    auto kindState = [&kind](uint8_t k) {
        return [&kind, k] { return int16_t(kind == k ? 1 : 2); };
    };
    auto askHeight = [](int16_t text, float& value, int16_t row) {
        return [text, &value, row] { AskHeight(GetText(text, -39), value, row, false); };
    };
    TGeneratorDialog d;
    d.Code = kGradientCode;
    d.Title = 1951;
    d.OkIcon = "VerlBezStrecke";
    d.BelowInfoBox = true;
    d.Logic = &p.Logic;
    d.WriteBackOnReEdit = true;
    d.Rows = {
        {1985, "VerlBezugsH", ' ', &p.ReferenceHeight, askHeight(1985, p.ReferenceHeight, 12), {}},
        {1986, "VerlKonturH", ' ', &p.ContourHeight, askHeight(1986, p.ContourHeight, 14), {}},
        {kPickPointText, "VerlBezPunkt", ' ', nullptr, [&kind] { PickGradientReference(1, kind); },
         kindState(1)},
        {1988, "VerlBezVekt", ' ', nullptr, [&kind] { PickGradientReference(2, kind); },
         kindState(2)},
        {1989, "VerlBezStrecke", ' ', nullptr, [&kind] { PickGradientReference(3, kind); },
         kindState(3)},
    };
    d.PrepareNew = [] {
        const Str255 selection = WorkFile(kVekAR1);
        std::vector<TVectorRecord> records;
        if (!LoadRecords(selection.view(), records)) return;
        PrepareGradientSelection(records);
        SaveRecords(selection.view(), records, false);
    };
    d.NewValues = [&] {
        const TGradientSettings s = ReadGroup<TGradientSettings>();
        p.ReferenceHeight = s.ReferenceHeight;
        p.ContourHeight = s.ContourHeight;
        p.Logic = s.Logic;
        kind = SelectionReferenceKind();
    };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureVERLAU(n);
        kind = SelectionReferenceKind();
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool confirming) {
        return RasterizeGradient(logic, confirming, p.ReferenceHeight, p.ContourHeight, progress);
    };
    d.Confirmed = [&] {
        TGradientSettings s{};
        s.ReferenceHeight = p.ReferenceHeight;
        s.ContourHeight = p.ContourHeight;
        s.ReferenceKind = kind;
        s.Logic = p.Logic;
        WriteGroup(s);
    };
    d.WriteLine = [&](bool ownGrid) { WriteFeatureVERLAU(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
