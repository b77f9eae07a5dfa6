// The line blend as a relief object: its edit entry on the common generator frame (the guide line
// drawn with its markers, the level, the blend, the column step), its recompute entry, and the
// kernel run on the contours of "VekAR1.TMP".
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/LineBlend.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/Snapping.h"

#include <cmath>
#include <string>
#include <vector>

namespace vumo {

namespace {

// Lets the user edit a line blend and runs its kernel, both for the edit and for a recompute. The
// edit keeps one parameter record that the dialog rows change directly, while a view object draws
// the guide from the same record and has to be hidden before the guide's points change. Preview,
// final run and recompute meet in one function that prepares the selection's contours and passes
// them to the grid kernel.
constexpr int16_t kLineBlendCode = -991;
constexpr int16_t kGuideLineText = 1953;
// The catalogue's 1736 names the depth levels: the level has a text of its own.
constexpr int16_t kLevelText = 4293;
constexpr TColourCode kGuideColour = 85;
constexpr TColourCode kMarkerColour = 12;
constexpr int kStartMarker = 0, kEndMarker = 1;

TGuideLine GuideOf(const TFeatureLINIEA& p) {
    return TGuideLine{p.P1, p.P2};
}

// The guide as it is drawn: its end unset when it lies within 0.001 of its start.
struct TGuideView {
    // A reference to the edited record, not a copy: Show also writes the end point's op into it,
    // and that value goes on to the kernel and into the stored line.
    TFeatureLINIEA& P;
    // Drawn keeps Show and Hide in pairs; the two other flags remember which markers were plotted,
    // so that Hide restores just those.
    bool StartShown = false, EndShown = false, Drawn = false;

    void Show() {
        if (Drawn) return;
        StartShown = P.P1.Op == OpLine;
        if (StartShown) PlotViewMarker(P.P1, kMarkerColour, kStartMarker, P.Level);
        // A start at (10, 10) and an end at (10, 10.0005) are 0.0005 apart, so the end is unset
        // and the guide counts as a point.
        EndShown = std::hypot(double(P.P2.X) - P.P1.X, double(P.P2.Y) - P.P1.Y) >= 0.001;
        P.P2.Op = EndShown ? OpLine : 0;
        if (EndShown) PlotViewMarker(P.P2, kMarkerColour, kEndMarker, P.Level);
        Line();
        Drawn = true;
    }
    void Hide() {
        if (!Drawn) return;
        // Drawing the same segment a second time takes it off the view, which works only while the
        // points and EndShown are as they were in Show.
        Line();
        if (EndShown) RestoreViewMarker(kEndMarker);
        if (StartShown) RestoreViewMarker(kStartMarker);
        Drawn = false;
    }
    // After a redraw the view holds none of it.
    void Forget() { Drawn = false; }
    // Without a shown end the segment runs from the start to itself and marks a single point.
    void Line() const { DrawGeneratorSegment(P.P1, EndShown ? P.P2 : P.P1, 7, kGuideColour); }
};

void InputGuideLine(TGuideView& view) {
    TFeatureLINIEA& p = view.P;
    // Hidden before the input, because erasing needs the old coordinates that are overwritten
    // below.
    view.Hide();
    TH2RRecord start{};
    if (InputSegmentStart(GetText(11, -39), start)) {
        TH2RRecord end = start;
        // An end input that does not finish with 1 puts the end on the start: the result is a
        // guide point.
        if (InputSegmentEnd(GetText(12, -39), start, end, kGuideColour) != 1) end = start;
        p.P1 = TH2RRecord{OpLine, start.X, start.Y};
        p.P2 = TH2RRecord{OpLine, end.X, end.Y};
    }
    // Reached after a cancelled start as well, and then the old guide comes back unchanged.
    view.Show();
    RestoreCommandBar();
}

} // namespace

TGeneratorEnd RasterizeLineBlend(TReliefLogic logic, uint8_t /*flag*/, const TGuideLine& guide,
                                 int32_t columnStep, uint8_t blendMode, float level,
                                 TProgress& progress) {
    return RunSelectionGridKernel(logic, progress,
                                  [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                      const TExtentsPairH2R& bounds) {
                                      // The contour distance counts plain draws alone, so Z draws
                                      // left as they are would be missing from it.
                                      ConvertZDrawsToDraws(records.data(), int32_t(records.size()));
                                      return RasterizeLineBlendGrid(grid, records, bounds, guide,
                                                                    columnStep, blendMode, level,
                                                                    progress);
                                  });
}

void RecomputeLineBlendObject(int32_t n) {
    const TFeatureLINIEA p = ReadFeatureLINIEA(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            // Runs on the stored values with the same kernel as the edit; the object's own logic
            // code decides how the result is combined.
            return RasterizeLineBlend(p.Logic, 0, GuideOf(p), p.Steps, uint8_t(p.CurveKind),
                                      p.Level, pr);
        },
        progress);
}

void EditLineBlendObject(uint8_t create) {
    TFeatureLINIEA p;
    // The view and the lambdas below hold references to p, so both locals have to live until
    // RunGeneratorEdit returns.
    TGuideView view{p};
    TGeneratorDialog d;
    d.Code = kLineBlendCode;
    d.Title = 1952;
    d.OkIcon = "1_LINIENAUSGL32";
    d.Logic = &p.Logic;
    // The row actions change p directly. The blend goes 0, 1, 2 and back to 0, the column step 1
    // to 5 and back to 1; a value outside its range starts again at the first one.
    d.Rows = {
        {kGuideLineText, "Linie", ' ', nullptr, [&] { InputGuideLine(view); }, {}, {}},
        {kLevelText,
         "RelLLevel",
         ':',
         &p.Level,
         [&] {
             AskHeight(GetText(kLevelText, -39), p.Level, 6, false);
             // The markers are plotted with the level, so the guide is taken off and drawn again
             // after the level has been asked for.
             view.Hide();
             view.Show();
         },
         {},
         {}},
        {2570,
         "RelLLin",
         ' ',
         nullptr,
         [&] { p.CurveKind = int16_t(p.CurveKind >= 0 && p.CurveKind < 2 ? p.CurveKind + 1 : 0); },
         {},
         [&](Str255& text, const char*& icon) {
             static const char* const kIcons[] = {"RelLLin", "RelLParab", "RelLCUBIC"};
             // An unknown kind is shown as cubic, which is also what the blend factor computes for
             // it.
             const int k = p.CurveKind >= 0 && p.CurveKind <= 2 ? p.CurveKind : 2;
             text = GetText(int16_t(2570 + k), 29);
             icon = kIcons[k];
         }},
        {1974,
         "1_VTRINTERPOL32",
         ':',
         nullptr,
         [&] { p.Steps = uint8_t(p.Steps >= 1 && p.Steps < 5 ? p.Steps + 1 : 1); },
         {},
         [&](Str255& text, const char*&) {
             text = Str255(GetText(1974, -39).str() + ":" + std::to_string(p.Steps));
         }},
    };
    d.NewValues = [&] {
        p = TFeatureLINIEA{};
        // A new object starts with every second column computed and the gaps between them filled.
        p.Steps = 2;
    };
    d.ReadValues = [&](int32_t n) { p = ReadFeatureLINIEA(n); };
    d.BeforeMenu = [&] { view.Show(); };
    d.AfterPreview = [&] {
        // Hide would draw the segment once more on a view that no longer holds it and so leave it
        // visible; forgetting it lets Show start afresh.
        view.Forget();
        view.Show();
    };
    d.AfterMenu = [&](bool) { view.Hide(); };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeLineBlend(logic, 1, GuideOf(p), p.Steps, uint8_t(p.CurveKind), p.Level,
                                  progress);
    };
    d.WriteLine = [&](bool ownGrid) { WriteFeatureLINIEA(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
