// The guide-curve surface as a relief object: the curves picked one by one from the clipboard,
// the menu (profile, rungs, height scaling, base and target height, combine mode, preview, OK),
// the two-sided profile editor and its ".PLI" files, and the recompute entry.
#include "relief/generators/GuideCurveSurface.h"

#include "kernel/EngineFiles.h"
#include "kernel/ProfileFiles.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/MirrorProfileShapes.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"
#include "vectordata/Selection.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr int16_t kGuideHelp = 1820;
constexpr int16_t kFarApartText = 4241, kNoProfileText = 4243, kInactiveText = 4244;
constexpr int16_t kTitleText = 4245, kRasterText = 4246, kScaleText = 4247;
constexpr int16_t kObjectColour = 13, kClipboardColour = 11;
constexpr int16_t kEntryState = 257, kGreyedState = 259, kOkState = 33;
constexpr int16_t kTwoSidedProfileKind = 2; // of MakeUniqueProfileName
constexpr int kMenuEntries = 8;

TGuideSurfaceSettings KernelSettings(const TFeatureLEITKU& p) {
    TGuideSurfaceSettings s;
    s.Raster = p.Int1, s.ScaleHeights = p.Int2;
    s.BaseHeight = p.BaseHeight, s.TargetHeight = p.ScaleZ;
    return s;
}

// The values of a new surface (the line's reader gives raster 0 without a line).
TFeatureLEITKU NewGuideValues() {
    TFeatureLEITKU p;
    p.Int1 = 2;
    return p;
}

void RedrawReliefView() {
    RedrawFile(Str255(), 7);
}

// One curve picked from the clipboard; empty when nothing was picked.
std::vector<TVectorRecord> PickGuideCurve(const char* prompt) {
    DropSelection();
    ShowStatusMessage(1, Str255(prompt), 261, 274);
    BeepBySoundMode();
    // The rubber band in the first grey of the ramp while the user picks.
    const TColourCode xor_ = Gfx.XorColor;
    Gfx.XorColor = Display.GreyRampBase;
    SelectInteractively(WorkFile(kVekArZw), 24);
    Gfx.XorColor = xor_;
    RestoreCommandBar();
    std::vector<TVectorRecord> records;
    if (Drawing.MarkActive == 0) return records;
    const Str255 selection = WorkFile(kVekAR1);
    LoadRecords(selection.view(), records);
    CreateEmptyFile(selection.view());
    return GuideCurveFromPath(std::move(records));
}

// The curves in "VekAR2.TMP" for the view, each drawn and labelled at its start.
void ShowGuideCurves(const TGuideCurves& curves) {
    const Str255 shown = WorkFile(kVekAR2);
    CreateEmptyFile(shown.view());
    const std::pair<const std::vector<TVectorRecord>*, const char*> lists[] = {
        {&curves.Curve1, "1"}, {&curves.Curve2, "2"}, {&curves.Centre, "Z"}};
    for (const auto& [curve, label] : lists) {
        if (curve->empty()) continue;
        SaveRecords(shown.view(), *curve, true);
        const TVectorRecord& start = curve->front();
        if (!PointInView(start.X, start.Y)) continue;
        int16_t sx = 0, sy = 0;
        WorldToScreen(start.X, start.Y, sx, sy);
        SetColour(15);
        DrawTextSized(int16_t(sx + 10), int16_t(sy - 10), Str255(label), 9, 18);
        SetColour(274);
        DrawTextSized(int16_t(sx + 11), int16_t(sy - 9), Str255(label), 9, 18);
    }
    DrawPointsInView(shown, 0);
}

// The curves written into the selection (joined after OK) from its start: the selection holds
// only the object's own records while its menu runs.
void WriteGuideCurves(const TGuideCurves& curves, bool joined) {
    const Str255 selection = WorkFile(kVekAR1);
    SaveRecords(selection.view(), JoinGuideCurves(curves, joined), false);
}

const char* RasterName(int16_t raster) {
    static constexpr const char* kNames[] = {"sehr grob", "grob", "Standard",
                                             "besser",    "fein", "sehr fein"};
    return raster >= 0 && raster <= 5 ? kNames[raster] : nullptr;
}

void FillGuideMenu(TIconMenu& menu, const TFeatureLEITKU& p, bool centre, bool creating) {
    const auto set = [&](int entry, const std::string& text, std::string_view key, int16_t state) {
        menu.texts[entry - 1] = std::string_view(text).substr(0, 49);
        menu.keys[entry - 1] = key.substr(0, 20);
        menu.states[entry - 1] = state;
    };
    menu.title = GetText(kTitleText, -39).view();
    set(1, GetText(1951, -39).str(), "1_VTRSVERLAUF32", kEntryState);
    const char* name = RasterName(p.Int1);
    set(2, GetText(kRasterText, -39).str() + ":" + (name ? name : std::to_string(p.Int1)),
        "1_VTRRASTERA32", kEntryState);
    set(3, GetText(kScaleText, -39).str() + ":" + (p.Int2 == 1 ? "JA" : "Nein"), "1_VARHOEHE32",
        centre ? kGreyedState : kEntryState);
    set(4, GetText(1969, -39).str() + ": " + FormatFloat(0, 3, p.BaseHeight).str(), "1_VTRGRUNDH32",
        kEntryState);
    set(5, GetText(4248, -39).str() + ":" + FormatFloat(0, 3, p.ScaleZ).str(), "1_VTRSKALZ32",
        kEntryState);
    Str255 logicText, logicIcon;
    GetReliefLogicText(p.Logic, logicText);
    GetReliefLogicIcon(p.Logic, logicIcon);
    set(6, GetText(4249, -39).str() + ":" + logicText.str(), logicIcon.view(), kEntryState);
    set(7, GetText(3297, -39).str(), "1_VTRANSICHT32", kEntryState);
    set(8, GetText(creating ? 1950 : 787, -39).str(), "1_VTRLEITKURV32", kOkState);
}

bool ProfileChosen(const Str255& profile) {
    if (!profile.Empty()) return true;
    ShowInfo(GetText(kNoProfileText, -39));
    return false;
}

} // namespace

// ---- The two-sided profile --------------------------------------------------------------------

// The seven values of a two-sided profile, in the editor's order.
struct TGuideProfileValues {
    float HL = 0, EWL = 0, HS = 2, SWL = 0, SWR = 0, HR = 0, EWR = 0;
    float& operator[](int i) { return (&HL)[i]; }
    bool operator==(const TGuideProfileValues&) const = default;
};

// One half as a Bezier from its edge height to the crest height over 3 mm (left: edge at X 0;
// right: crest at X 0), the handles as long as the shape allows.
std::vector<TVectorRecord> GuideProfileHalf(bool left, float edge, float crest, float edgeAngle,
                                            float crestAngle) {
    constexpr double kHalfWidth = 3;
    const double m = std::min(kHalfWidth, std::hypot(kHalfWidth, double(crest)) / 3);
    const double u = std::min(m, double(crest) - edge);
    TMirrorShapeParams p{crest, edge, float(kHalfWidth), left ? edgeAngle : crestAngle,
                         left ? crestAngle : edgeAngle};
    return BuildMirrorProfileShapeWithHandles(left ? 0 : 2, p, m, u).Records;
}

// The profile points: the left half with its crest marked, the right half after it.
std::vector<TVectorRecord> GuideProfilePoints(const TGuideProfileValues& v) {
    std::vector<TVectorRecord> left = GuideProfileHalf(true, v.HL, v.HS, v.EWL, v.SWL);
    const std::vector<TVectorRecord> right = GuideProfileHalf(false, v.HR, v.HS, v.EWR, v.SWR);
    if (left.size() < 3 || right.size() < 3) return {};
    left.back().Op = OpBezierEnd;
    for (size_t k = 1; k < right.size(); ++k) {
        TVectorRecord r = right[k];
        r.X += 3;
        left.push_back(r);
    }
    return left;
}

bool WriteGuideProfile(std::string_view file, const TGuideProfileValues& v) {
    const std::vector<TVectorRecord> points = GuideProfilePoints(v);
    if (points.empty()) return false;
    std::vector<TH2RRecord> out = {
        {135, 7, 3}, {136, v.HS, 6}, {137, v.HL, v.EWL}, {138, v.HR, v.EWR}, {139, v.SWL, v.SWR}};
    for (const TVectorRecord& r : points) out.push_back(TH2RRecord{r.Op, r.X, r.Y});
    TGuardedFile<TH2RRecord> f;
    if (!f.Create(file)) return false;
    f.Write(out.data(), static_cast<int32_t>(out.size()));
    f.Close();
    return true;
}

// The values of the file's parameter header; false when it has none of this layout (a header of
// another layout is said).
bool ReadGuideProfileValues(std::string_view file, TGuideProfileValues& v) {
    if (!FileExistsWild(file)) return false;
    const std::vector<TVectorRecord> r = ReadAnyRecords(file, 5);
    if (r.size() < 5 || r[0].Op != 135 || r[0].X < 7) return false;
    if (r[0].Y != 3) {
        ShowInfo(Str255("Falscher Spiegelverlauf!"));
        return false;
    }
    v.HS = r[1].X, v.HL = r[2].X, v.EWL = r[2].Y, v.HR = r[3].X, v.EWR = r[3].Y;
    v.SWL = r[4].X, v.SWR = r[4].Y;
    return true;
}

// The editor: the seven values, each set in a stepper box; save as; open a profile of the folder
// (taken as it is, ending the editor); and OK, which saves the profile when a value changed or
// the file is not there yet. A built-in or empty name becomes a fresh "LEITK" name first. True
// when confirmed or opened.
bool EditGuideProfile(Str255& name, const TPopupWindow& box) {
    MakeUniqueProfileName(name, 255, kTwoSidedProfileKind);
    TGuideProfileValues v;
    ReadGuideProfileValues(name.view(), v);
    const TGuideProfileValues before = v;
    struct TField {
        const char* Label;
        float Min, Max, Step;
    };
    static constexpr TField kFields[] = {{"H\x94he links HL [mm]", 0, 1000, 0.05f},
                                         {"Endwinkel links EWL  [\xb0]", 0, 90, 1},
                                         {"H\x94he Scheitel HS [mm]", 0.01f, 1000, 0.05f},
                                         {"Scheitelwinkel links SWL  [\xb0]", -90, 90, 1},
                                         {"Scheitelwinkel rechts SWR  [\xb0]", -90, 90, 1},
                                         {"H\x94he rechts HR [mm]", 0, 1000, 0.05f},
                                         {"Endwinkel rechts EWR  [\xb0]", 0, 90, 1}};
    constexpr int kFieldCount = 7;
    constexpr int kSaveAs = kFieldCount + 1, kOpen = kFieldCount + 2, kOk = kFieldCount + 3;
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = int16_t(ScreenLayout.GraphicArea.top + kGeneratorMenuBelowInfoBox);
    bool confirmed = false;
    for (;;) {
        menu.title = "Leitkurven - Verlauf";
        for (int i = 0; i < kFieldCount; ++i) {
            menu.texts[i] = (std::string(kFields[i].Label) + ": " + FormatFloat(0, 3, v[i]).str());
            menu.keys[i] = "1_VTRSVERLAUF32";
            menu.states[i] = kEntryState;
        }
        const std::pair<int16_t, const char*> actions[] = {
            {597, "SpeichUnter"}, {598, "OEFFNEN"}, {787, "OK"}};
        for (int i = kSaveAs; i <= kOk; ++i) {
            menu.texts[i - 1] = GetText(actions[i - kSaveAs].first, -39).view();
            menu.keys[i - 1] = actions[i - kSaveAs].second;
            menu.states[i - 1] = i == kOk ? kOkState : kEntryState;
        }
        for (int i = kOk; i < kIconMenuEntries; ++i) menu.texts[i] = "";
        menu.result = 1;
        ShowGeneratorMenu(menu);
        const int chosen = menu.result;
        if (chosen < 1 || chosen > kOk) break;
        if (chosen == kOk) {
            confirmed = true;
            break;
        }
        if (chosen == kSaveAs) {
            // The profile as it stands under a name the user gives; an older file goes.
            Str255 path;
            if (FrameServices.ChooseFile)
                FrameServices.ChooseFile(ProjectFolderPath(), Str255(".PLI"), 5, 1, path);
            if (path.Length() == 0) continue;
            DeleteFileIfExists(path.view());
            if (WriteGuideProfile(path.view(), v)) name = path;
            continue;
        }
        if (chosen == kOpen) {
            // A profile of the folder taken as it is: its values when it has them, and done.
            Str255 opened;
            if (!ImportProfileFile(WorkFile(kVekAR2).view(), opened)) continue;
            if (FileSizeBytes(WorkFile(kVekAR2).view()) <= int32_t(sizeof(TVectorRecord))) continue;
            RememberImportedProfile(opened);
            name = opened;
            ReadGuideProfileValues(name.view(), v);
            ShowProfilePreview(name.view(), box);
            return true;
        }
        const TField& f = kFields[chosen - 1];
        uint8_t result = 0;
        StepperDialogFloat(Str255(f.Label), 6, v[chosen - 1], f.Min, f.Max, f.Step, result);
    }
    if (!confirmed) return false;
    // A bare name lies in "PROJECT".
    if (name.view().find_first_of("\\/") == std::string_view::npos)
        name = ProjectFolderPath() + name;
    if (!(v == before) || !FileExistsWild(name.view())) WriteGuideProfile(name.view(), v);
    ShowProfilePreview(name.view(), box);
    return true;
}

// ---- The kernel on the object's curves --------------------------------------------------------

TGeneratorEnd RasterizeGuideCurveSurface(const TGuideCurves& curves, std::string_view profileFile,
                                         const TGuideSurfaceSettings& s, TReliefLogic logic,
                                         TProgress& progress) {
    const std::vector<TVectorRecord> profile = ReadGuideProfile(profileFile);
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return TGeneratorEnd{};
    if (LoftGuideCurveSurface(grid, curves, profile, s) != TGuideSurfaceError::None) {
        FreeGeneratorGrid(grid);
        return TGeneratorEnd{};
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

void RecomputeGuideCurveSurfaceObject(int32_t n) {
    const TFeatureLEITKU p = ReadFeatureLEITKU(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            Str255 profile = p.FileName;
            ResolveProjectFileName(profile, 255);
            if (profile.Empty() || FileSizeBytes(profile.view()) <= 1) {
                ShowFileProblem(profile.view());
                return TGeneratorEnd{};
            }
            std::vector<TVectorRecord> records;
            LoadRecords(WorkFile(kVekAR1).view(), records);
            const TGuideCurves curves = SplitGuideCurves(records);
            if (curves.Curve1.size() < 2 || curves.Curve2.size() < 2) return TGeneratorEnd{};
            return RasterizeGuideCurveSurface(curves, profile.view(), KernelSettings(p), p.Logic,
                                              pr);
        },
        progress);
}

void EditGuideCurveSurfaceObject(uint8_t create) {
    const bool creating = create == 1;
    TFeatureLEITKU p = NewGuideValues();
    TGuideCurves curves;
    CreateEmptyFile(WorkFile(kVekAR2).view());
    const Str255 selection = WorkFile(kVekAR1);
    if (creating) {
        if (!CheckWorkReliefPresent()) return;
        SharedDialogs.OpenWorkHelpPopup(kGuideHelp);
        curves.Curve1 = PickGuideCurve("Leitkurve 1 ausw\x84hlen");
        if (!curves.Curve1.empty()) curves.Curve2 = PickGuideCurve("Leitkurve 2 ausw\x84hlen");
        if (!curves.Curve2.empty())
            curves.Centre = PickGuideCurve("optionales Mittenprofil - Abbruch <R>");
        SharedDialogs.CloseWorkHelpPopup();
        if (curves.Curve2.empty()) {
            // A first curve taken without a second goes back to the clipboard as it was.
            if (!curves.Curve1.empty()) {
                WriteGuideCurves(curves, false);
                CopyVectorFileEx(selection.view(), WorkFile(kVekArZw).view(), CopyDraw,
                                 kClipboardColour);
            }
            DropSelection();
            return;
        }
        // The object's number comes from the line's writer.
        curves.Curve1.front().Z = 0;
        if (GuideCurvesStartFarApart(curves)) ShowInfo(GetText(kFarApartText, -39));
    } else {
        std::vector<TVectorRecord> records;
        LoadRecords(selection.view(), records);
        curves = SplitGuideCurves(records);
    }
    ShowGuideCurves(curves);
    const bool centre = curves.Centre.size() >= 2;
    TIconMenu menu;
    InitGeneratorMenu(menu);
    int32_t n = 0;
    ScanPathFeatureIds(selection.view(), 0, n);
    if (n > 0 && !creating) {
        p = ReadFeatureLEITKU(n);
        ResolveProjectFileName(p.FileName, 255);
    }
    TPopupWindow box{};
    OpenGeneratorInfoBox(2, box);
    if (!p.FileName.Empty()) ShowProfilePreview(p.FileName.view(), box);
    SnapshotWorkRelief();
    menu.x = Win.ScreenMaxX;
    menu.y = int16_t(ScreenLayout.GraphicArea.top + kGeneratorMenuBelowInfoBox);
    bool confirmed = false;
    for (;;) {
        FillGuideMenu(menu, p, centre, creating);
        menu.result = 1;
        ShowGeneratorMenu(menu);
        const int chosen = menu.result;
        if (chosen <= 0 || chosen > kMenuEntries) break;
        if (chosen == 8) {
            // Without a profile there is no surface: the menu stays until one is made.
            if (!ProfileChosen(p.FileName)) continue;
            confirmed = true;
            break;
        }
        switch (chosen) {
        case 1:
            EditGuideProfile(p.FileName, box);
            break;
        case 2:
            p.Int1 = int16_t(p.Int1 >= 0 && p.Int1 < 5 ? p.Int1 + 1 : 0);
            break;
        case 3:
            p.Int2 = int16_t(!centre && p.Int2 == 0 ? 1 : 0);
            break;
        case 4:
            AskReliefHeight(12, GetText(1969, -39), p.BaseHeight);
            break;
        case 5: {
            uint8_t result = 0;
            StepperDialogFloat(Str255("Zielh\x94he"), 6, p.ScaleZ, 0, 1000, 0.1f, result);
            break;
        }
        case 6:
            ReliefLogicChoice(0, p.Logic, 1);
            break;
        case 7: {
            if (IsReliefLogicInactive(p.Logic)) ShowInfo(GetText(kInactiveText, -39));
            if (!ProfileChosen(p.FileName)) break;
            ClearWorkRelief();
            TScreenProgress progress;
            RasterizeGuideCurveSurface(curves, p.FileName.view(), KernelSettings(p),
                                       TReliefLogic(p.Logic & ~kLogicInactive), progress);
            RedrawReliefView();
            ShowGuideCurves(curves);
            break;
        }
        default:
            break;
        }
    }
    ClosePopup(box);
    RestoreWorkReliefSnapshot();
    // A grid left by a preview is never this object's cache.
    DeleteFileIfExists(WorkFile(kGeneratorGridFile).view());
    bool ownGrid = false;
    if (confirmed) {
        if (creating) {
            TScreenProgress progress;
            ownGrid = RasterizeGuideCurveSurface(curves, p.FileName.view(), KernelSettings(p),
                                                 p.Logic, progress)
                          .CacheWritten;
        }
        WriteGuideCurves(curves, true);
        if (creating) RedrawReliefView();
        if (!ownGrid) DeleteFileIfExists(WorkFile(kGeneratorGridFile).view());
        StripProjectFolder(p.FileName, 255);
        WriteFeatureLEITKU(selection.view(), p, ownGrid);
    } else {
        WriteGuideCurves(curves, creating ? false : true);
    }
    if (creating) {
        const Str255 target = confirmed ? ReliefObjectLayerFile() : WorkFile(kVekArZw);
        const uint8_t make = FileExistsQ(target.view()) ? 0 : CopyCreate;
        CopyVectorFileEx(selection.view(), target.view(), uint8_t(CopyDraw | make),
                         confirmed ? kObjectColour : kClipboardColour);
        WarnReliefRangeFull();
    } else {
        DrawSelection();
    }
    DropSelection();
}

} // namespace vumo
