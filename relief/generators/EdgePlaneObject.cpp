// The edge plane as a relief object: its edit entry on the common generator frame (the edge
// profile, the plane height, the edge and outside switches, the combine mode), its recompute
// entry, and the kernel run on the contours in "VekAR1.TMP" that both share and that the
// previews of the scattering generators call with every value 0.
#include "kernel/ProfileFiles.h"
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefFileCommands.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/EdgePlane.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams.h"

namespace vumo {

namespace {

constexpr int16_t kEdgePlaneCode = -993;
// The edge entry's text with the edge on and off.
constexpr int16_t kEdgeOnText = 1956, kEdgeOffText = 1957;

// The name a stored line gives: ".PLI" (a name stripped to nothing) is none; another one is
// looked for in "PROJECT".
void ResolveStoredProfile(Str255& name) {
    if (name.view() == ".PLI") name = Str255();
    if (!name.Empty()) ResolveProjectFileName(name, 255);
}

// The profile the kernel sweeps: the named one when the edge is on, else none.
void PutProfileInPlace(const TFeatureRANDFL& p) {
    const Str255 running = WorkFile(kChosenProfileFile);
    if (p.Edge == 1 && !p.Profile.Empty())
        CopyProfileAsPathFile(p.Profile.view(), running.view());
    else
        CreateEmptyFile(running.view());
}

} // namespace

TGeneratorEnd RasterizeEdgePlane(uint8_t edge, TReliefLogic logic, uint8_t outside,
                                 float planeHeight, float sweepOffset, uint8_t passThrough,
                                 TProgress& progress) {
    return RunSelectionGridKernel(
        logic, progress,
        [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
            const TExtentsPairH2R& bounds) {
            TProfileCurve profile;
            if (edge == 1) LoadProfileCurve(WorkFile(kChosenProfileFile).view(), profile);
            const TEdgePlaneSettings s{edge, outside, planeHeight, sweepOffset, passThrough};
            return RasterizeEdgePlaneGrid(grid, records, bounds, View.WorkArea, profile, s,
                                          progress);
        });
}

void RecomputeEdgePlaneObject(int32_t n) {
    TFeatureRANDFL p = ReadFeatureRANDFL(n);
    if (IsReliefLogicInactive(p.Logic)) return;
    ResolveStoredProfile(p.Profile);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            PutProfileInPlace(p);
            return RasterizeEdgePlane(p.Edge, p.Logic, p.AroundContour, p.PlaneHeight, 0.0f, 0, pr);
        },
        progress);
}

void EditEdgePlaneObject(uint8_t create) {
    TFeatureRANDFL p;
    TPopupWindow box{};
    TGeneratorDialog d;
    // Without a profile there is no edge.
    auto dropEdgeWithoutProfile = [&p] {
        if (p.Profile.Empty()) p.Edge = 0;
    };
    d.Code = kEdgePlaneCode;
    d.Title = 1955;
    d.OkIcon = "1_RANDPLAN32";
    d.BelowInfoBox = true;
    d.Logic = &p.Logic;
    d.Rows = {
        {1951,
         "1_VTRSVERLAUF32",
         ' ',
         nullptr,
         [&] {
             ChooseProfileCurve(p.Profile, ProfileKindFalling);
             ShowProfilePreview(p.Profile.view(), box);
         },
         {}},
        {1954,
         "RelFlHoehe",
         ':',
         &p.PlaneHeight,
         [&] { AskHeightInRange(12, GetText(1954, -39), p.PlaneHeight, 0, GetMaxReliefHeight()); },
         {}},
        {kEdgeOffText, "RelRand", ' ', nullptr, [&p] { p.Edge = p.Edge == 1 ? 0 : 1; },
         [&p] { return int16_t(p.Edge == 1 ? 257 : 258); },
         [&p](Str255& text, const char*&) {
             text = GetText(p.Edge == 1 ? kEdgeOnText : kEdgeOffText, -39);
         }},
        {2752,
         "1_VTRUMKONT32",
         ':',
         nullptr,
         [&p] { p.AroundContour = p.AroundContour == 0; },
         {},
         [&p](Str255& text, const char*&) {
             text = Str255(GetText(2752, -39).str() + ":" +
                           GetText(p.AroundContour == 1 ? 100 : 101, -39).str());
         }},
    };
    d.NewValues = [&p] {
        p = TFeatureRANDFL{};
        p.PlaneHeight = 1.0f;
        p.Edge = 0;
    };
    d.ReadValues = [&p](int32_t n) {
        p = ReadFeatureRANDFL(n);
        ResolveStoredProfile(p.Profile);
    };
    d.BeforeMenu = [&] {
        OpenGeneratorInfoBox(2, box);
        EnsureProfileFile(p.Profile, 255, box, ProfileKindFalling);
    };
    d.AfterMenu = [&](bool confirmed) {
        ClosePopup(box);
        DeleteTempProfile(create == 1, confirmed ? 1 : 0, p.Profile.view());
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool confirming) {
        dropEdgeWithoutProfile();
        // The confirming run sweeps only a profile that was chosen; previews found it in place.
        if (confirming && !(p.Edge == 1 && p.Profile.Length() > 4))
            CreateEmptyFile(WorkFile(kChosenProfileFile).view());
        return RasterizeEdgePlane(p.Edge, logic, p.AroundContour, p.PlaneHeight, 0.0f, 0, progress);
    };
    d.AcceptOk = [&] {
        dropEdgeWithoutProfile();
        return true;
    };
    d.Confirmed = [&p] { StripProjectFolder(p.Profile, 255); };
    d.WriteLine = [&](bool ownGrid) { WriteFeatureRANDFL(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
