// The mirror crest as a relief object: the crest picked beside a new selection, the edit entry on
// the common generator frame (profile sizes and shape, measuring rule, column step, the crest's
// height factors), the recompute entry and the kernel run on the contours and the crest file.
#include "platform/D_Fenster.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/MirrorCrest.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <string>

namespace vumo {

namespace {

constexpr int16_t kMirrorCrestCode = -982;
constexpr int16_t kPickCrestText = 699, kHeightText = 1954, kWidthText = 703;
constexpr TColourCode kClipboardColour = 11, kObjectColour = 13;

Str255 CrestFile() {
    return WorkFile(kVekAR3);
}

// The picked path as a crest: every point but the start a line with a height factor, a fresh
// one 1.
std::vector<TVectorRecord> CrestOfPickedPath(const std::vector<TVectorRecord>& picked) {
    std::vector<TVectorRecord> crest;
    if (picked.empty()) return crest;
    crest.push_back(picked[0]);
    for (size_t i = 1; i < picked.size(); ++i) {
        TVectorRecord r = picked[i];
        if (i == 1 && r.Op != OpLine3D) crest.push_back({OpLine3D, picked[0].X, picked[0].Y, 1});
        if (r.Op != OpLine3D) r.Op = OpLine3D, r.Z = 1;
        crest.push_back(r);
    }
    return crest;
}

// After the contours are taken: the crest picked from the clipboard layer into "VekAR3.TMP"; the
// contours stay the selection. Nothing picked: the contours go back and the selection is empty.
void PickCrest() {
    const Str255 selection = WorkFile(kVekAR1), contours = WorkFile(kVekAR2);
    // Contours that the dialog refuses need no crest: none is taken from the clipboard then.
    int32_t n = 0;
    if (ScanPathFeatureIds(selection.view(), 0, n) != 1) return;
    std::vector<TVectorRecord> kept, picked;
    ReadSelectionFile(selection.view(), kept);
    WriteSelectionFile(contours.view(), kept.data(), int32_t(kept.size()));
    DropSelection();
    ShowStatusMessage(0, GetText(kPickCrestText, -39), 261, 274);
    BeepBySoundMode();
    SelectInteractively(WorkFile(kVekArZw), 8);
    RestoreCommandBar();
    if (Drawing.MarkActive == 0 ||
        ReadSelectionFile(selection.view(), picked) != TGeneratorInputError::None ||
        picked.empty()) {
        CopyVectorFileEx(contours.view(), WorkFile(kVekArZw).view(), CopyDraw, kClipboardColour);
        DropSelection();
        return;
    }
    const std::vector<TVectorRecord> crest = CrestOfPickedPath(picked);
    WriteSelectionFile(CrestFile().view(), crest.data(), int32_t(crest.size()));
    WriteSelectionFile(selection.view(), kept.data(), int32_t(kept.size()));
    Drawing.MarkActive = 1;
}

// The profile of the values in "VekAR2.TMP" and as samples.
bool CrestProfile(const TFeatureSURFA3& v, TProfileCurve& curve) {
    if (!LoadProfileToWork(v.TransitionType, v.MirrorRadius, v.MirrorSurface)) return false;
    LoadProfileCurve(WorkFile(kVekAR2).view(), curve);
    return true;
}

// The profile box at the top left of the view, clear of the menu at the right.
void OpenProfileBox(TPopupWindow& box) {
    box = TPopupWindow{};
    box.x1 = int16_t(ScreenLayout.GraphicArea.left + 8);
    box.x2 = int16_t(box.x1 + kGeneratorPanelWidth);
    box.y1 = int16_t(ScreenLayout.GraphicArea.top + 32);
    box.y2 = int16_t(box.y1 + 126);
    box.lineCount = 9;
    HideMouseCursor();
    OpenPopup(box);
}

} // namespace

TGeneratorEnd RasterizeMirrorCrest(const TFeatureSURFA3& v, TProgress& progress) {
    TProfileCurve profile;
    if (!CrestProfile(v, profile)) return TGeneratorEnd{};
    std::vector<TVectorRecord> crest;
    ReadSelectionFile(CrestFile().view(), crest);
    TMirrorCrestValues values;
    values.Rule = v.MeasuringRule;
    values.BaseHeight = v.BaseHeight;
    values.ColumnStep = v.ColumnStep == 0 ? 1 : v.ColumnStep;
    return RunSelectionGridKernel(v.Logic, progress,
                                  [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                      const TExtentsPairH2R& bounds) {
                                      return RasterizeMirrorCrestGrid(grid, records, bounds, crest,
                                                                      profile, values, progress);
                                  });
}

void RecomputeMirrorCrestObject(int32_t n) {
    const TFeatureSURFA3 p = ReadFeatureSURFA3(n);
    if (IsReliefLogicInactive(p.Logic)) return;
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            SplitObjectNetFile(kMirrorCrestCode, true);
            return RasterizeMirrorCrest(p, pr);
        },
        progress);
}

void EditMirrorCrestObject(uint8_t create) {
    TFeatureSURFA3 p;
    float rule = 2, step = 4; // the menu shows numbers as floats
    std::string transitionIcon;
    TPopupWindow box{};
    bool boxOpen = false;
    auto shown = [&] { rule = float(p.MeasuringRule), step = float(p.ColumnStep); };
    auto showProfile = [&] {
        if (!boxOpen || !LoadProfileToWork(p.TransitionType, p.MirrorRadius, p.MirrorSurface))
            return;
        ShowProfilePreview(WorkFile(kVekAR2).view(), box);
        // The shape's name rather than the work file's.
        Str255 caption;
        GetReliefTransitionText(p.TransitionType, caption);
        DrawCaptionBar(box.x1, box.y1, box.x2, int16_t(box.y1 + 25), caption);
    };
    TGeneratorDialog d;
    d.Code = kMirrorCrestCode;
    d.Title = 3106;
    d.OkIcon = "1_SPIEGSCHEIT32";
    d.Logic = &p.Logic;
    d.PrepareNew = PickCrest;
    d.WriteBackOnReEdit = true;
    d.Rows = {
        {kHeightText,
         "RelSpiegRad",
         ' ',
         &p.MirrorRadius,
         [&] {
             AskHeight(GetText(kHeightText, -39), p.MirrorRadius, 6, false);
             showProfile();
         },
         {}},
        {kWidthText,
         "RelSpiegFla",
         ' ',
         &p.MirrorSurface,
         [&] {
             uint8_t result = 0;
             StepperDialogFloat(GetText(kWidthText, -39), 6, p.MirrorSurface, 0, 100, 0.1f, result);
             showProfile();
         },
         {}},
        {kHeightText,
         "",
         ' ',
         nullptr,
         [&] {
             ReliefTransitionChoice(p.TransitionType);
             showProfile();
         },
         {},
         [&](Str255& text, const char*& icon) {
             GetReliefTransitionText(p.TransitionType, text);
             Str255 key;
             GetReliefTransitionIcon(p.TransitionType, key);
             transitionIcon = key.str();
             icon = transitionIcon.c_str();
         }},
        {1030,
         "SelSurfScheitK",
         ' ',
         &rule,
         [&] {
             p.MeasuringRule =
                 uint8_t(p.MeasuringRule >= 1 && p.MeasuringRule < 3 ? p.MeasuringRule + 1 : 1);
             shown();
         },
         {}},
        BaseHeightRow(p.BaseHeight),
        {1974,
         "1_VTRINTERPOL32",
         ' ',
         &step,
         [&] {
             p.ColumnStep = uint8_t(p.ColumnStep >= 1 && p.ColumnStep < 5 ? p.ColumnStep + 1 : 1);
             shown();
         },
         {}},
        {2133,
         "LiearVerl3D",
         ' ',
         nullptr,
         [] { FrameServices.SetLineHeightsLinear(CrestFile()); },
         {}},
    };
    d.NewValues = [&] {
        p = TFeatureSURFA3{};
        p.ColumnStep = 4;
        shown();
    };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureSURFA3(n);
        if (p.ColumnStep == 0) p.ColumnStep = 1;
        shown();
    };
    d.BeforeMenu = [&] {
        OpenProfileBox(box);
        boxOpen = true;
        showProfile();
    };
    d.AfterPreview = showProfile;
    d.AfterMenu = [&](bool confirmed) {
        ClosePopup(box);
        boxOpen = false;
        if (confirmed) return;
        // A cancelled new object hands its crest back with its contours; a re-edit shows it.
        if (create == 1)
            CopyVectorFileEx(CrestFile().view(), WorkFile(kVekArZw).view(), CopyDraw,
                             kClipboardColour);
        else
            DrawVectorFile(CrestFile(), 13, kObjectColour, 0);
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        TFeatureSURFA3 run = p;
        run.Logic = logic;
        return RasterizeMirrorCrest(run, progress);
    };
    d.WriteLine = [&](bool ownGrid) {
        p.Name = Str255(".pli");
        WriteFeatureSURFA3(WorkFile(kVekAR1).view(), p, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
