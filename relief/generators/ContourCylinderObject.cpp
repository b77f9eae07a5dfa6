// The contour cylinder as a relief object: its edit entry on the common generator frame (profile,
// base height, the axis entered by two points or picked from the contours), its recompute entry,
// and the kernel run on the contours of "VekAR1.TMP" with the profile of "SPVERL.TMP".
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/ContourCylinder.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/PathSearch.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/Snapping.h"

#include <string>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kContourCylinderCode = -987;
constexpr TColourCode kRubberColour = 12; // the rubber-band colour in exclusive-or mode
// The catalogue's 699 and 701 say other things: the axis entries have texts of their own.
constexpr int16_t kAxisText = 4291;
constexpr int16_t kAxisFromContourText = 4292;

TCylinderAxis AxisOf(const TFeatureKOZYLI& p) {
    return TCylinderAxis{TH2RRecord{OpMove, p.P1.X, p.P1.Y}, TH2RRecord{OpLine, p.P2.X, p.P2.Y}};
}

void StoreAxis(TFeatureKOZYLI& p, const TCylinderAxis& a) {
    p.P1 = TH2RRecord{p.P1.Op, a.P.X, a.P.Y};
    p.P2 = TH2RRecord{p.P2.Op, a.Q.X, a.Q.Y};
}

// The axis in the rubber-band colour; every drawing of it makes the state "+".
void DrawAxis(const TCylinderAxis& a, int mode, bool& shown) {
    DrawGeneratorSegment(a.P, a.Q, mode, mode == 7 ? kRubberColour : Gfx.XorColor);
    shown = true;
}

// The axis by two points: P clicked (snapped), then Q typed or clicked with a rubber segment.
void InputAxis(TFeatureKOZYLI& p, bool& shown) {
    TH2RRecord first{};
    if (!InputSegmentStart(GetText(11, -39), first)) {
        RestoreCommandBar();
        return;
    }
    TH2RRecord second = first;
    if (InputSegmentEnd(GetText(12, -39), first, second, kRubberColour) != 1) second = first;
    TCylinderAxis a{TH2RRecord{OpMove, first.X, first.Y}, TH2RRecord{OpLine, second.X, second.Y}};
    DrawAxis(a, 13, shown);
    StoreAxis(p, a);
    RestoreCommandBar();
    RedrawGraphicsToolbar();
}

// The axis from the contours: the segment that ends at the record nearest to a click.
void PickAxis(TFeatureKOZYLI& p, bool& shown) {
    TH2RRecord at{};
    InputPoint(GetText(32, -39), at);
    RestoreCommandBar();
    if (at.Op == 0) return;
    const Str255 selection = WorkFile(kVekAR1);
    int32_t index = 0;
    FindNearestRecord(selection.view(), at, index, 0);
    std::vector<TVectorRecord> r;
    LoadRecords(selection.view(), r);
    if (at.Op == 0 || index < 1 || size_t(index) >= r.size()) return;
    const TVectorRecord a = r[size_t(index - 1)], b = r[size_t(index)];
    const TCylinderAxis axis{TH2RRecord{a.Op, a.X, a.Y}, TH2RRecord{b.Op, b.X, b.Y}};
    StoreAxis(p, axis);
    DrawAxis(axis, 13, shown);
}

} // namespace

TGeneratorEnd RasterizeContourCylinder(const TCylinderAxis& axis, TReliefLogic logic,
                                       float baseHeight, TProgress& progress) {
    TProfileCurve curve;
    LoadProfileCurve(WorkFile(kChosenProfileFile).view(), curve);
    return RunSelectionGridKernel(logic, progress,
                                  [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                      const TExtentsPairH2R& bounds) {
                                      return RasterizeContourCylinderGrid(
                                          grid, records, bounds, axis, curve, baseHeight, progress);
                                  });
}

void RecomputeContourCylinderObject(int32_t n) {
    TFeatureKOZYLI p = ReadFeatureKOZYLI(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            ResolveProjectFileName(p.Profile, 255);
            if (p.Profile.Empty() || !FileExistsQ(p.Profile.view())) return TGeneratorEnd{};
            DeleteFileIfExists(WorkFile(kChosenProfileFile).view());
            CopyProfileAsPathFile(p.Profile.view(), WorkFile(kChosenProfileFile).view());
            return RasterizeContourCylinder(AxisOf(p), p.Logic, p.BaseHeight, pr);
        },
        progress);
}

void EditContourCylinderObject(uint8_t create) {
    TFeatureKOZYLI p;
    TPopupWindow box{};
    bool axisShown = false;
    bool dropOnOk = false;
    // The profile shown or chosen last is the one the kernel reads.
    auto running = [&] {
        CopyProfileAsPathFile(p.Profile.view(), WorkFile(kChosenProfileFile).view());
    };
    TGeneratorDialog d;
    d.Code = kContourCylinderCode;
    d.Title = 698;
    d.OkIcon = "1_ZYLINDKONT32";
    d.Logic = &p.Logic;
    d.Rows = {
        UseProfileInDialog(d, p.Profile, box, create, running),
        {1969,
         "1_VTRGRUNDH32",
         ':',
         &p.BaseHeight,
         [&] { AskReliefHeight(12, GetText(1969, -39), p.BaseHeight); },
         {},
         {}},
        {kAxisText,
         "Linie",
         ':',
         nullptr,
         [&] { InputAxis(p, axisShown); },
         {},
         [&](Str255& text, const char*&) {
             text = GetText(kAxisText, -39) + ":" + (axisShown ? "+" : "-");
         }},
        {kAxisFromContourText, "MarkPos", ' ', nullptr, [&] { PickAxis(p, axisShown); }, {}, {}},
    };
    d.NewValues = [&] {
        p = TFeatureKOZYLI{};
        axisShown = false;
    };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureKOZYLI(n);
        ResolveProjectFileName(p.Profile, 255);
        DrawAxis(AxisOf(p), 13, axisShown);
    };
    d.AcceptOk = [&] {
        if (!GeneratorProfileChosen(p.Profile)) return false;
        if (CylinderAxisSet(AxisOf(p))) return true;
        // No axis: Yes leaves the dialog as a cancel, No goes back to the menu.
        std::string cancel = GetText(29, -39).str();
        if (!cancel.empty() && cancel.back() == '?') cancel.pop_back();
        dropOnOk = AskYesNo(Str255(GetText(58, -39).str() + "\r\n " +
                                   GetText(kAxisText, -39).str() + "\r\n" + cancel + "?"));
        return dropOnOk;
    };
    d.OkCancels = [&] { return dropOnOk; };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        if (!FileExistsQ(p.Profile.view())) return TGeneratorEnd{};
        return RasterizeContourCylinder(AxisOf(p), logic, p.BaseHeight, progress);
    };
    d.WriteLine = [&](bool ownGrid) {
        TFeatureKOZYLI stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureKOZYLI(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
