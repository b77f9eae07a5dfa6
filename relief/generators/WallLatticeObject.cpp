// The wall and the lattice as relief objects: their edit entries on the common generator frame
// (the pattern dialog, the profile in the info box, round or flat ends, the base height), their
// recompute entries, and the kernels run on the contours of "VekAR1.TMP".
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorServices.h"
#include "relief/generators/EdgePlane.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/WallLattice.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefObjectParams.h"

#include <cctype>

namespace vumo {

namespace {

constexpr int16_t kWallCode = -981, kLatticeCode = -984;
constexpr char kWallDefaultProfile[] = "#Rad004.000";
constexpr char kLatticeDefaultProfile[] = "#Rad003.000";

bool IsStandardProfileName(const Str255& name) {
    const std::string_view a = name.view(), b = kStandardProfileFile;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
    return true;
}

// A stored profile as the dialog takes it: "Standard.RO1" is the generator's built-in default,
// any other name lies in the project folder.
void ResolveStoredProfile(Str255& name, const char* builtin) {
    if (IsStandardProfileName(name))
        name = Str255(builtin);
    else
        ResolveProjectFileName(name, 255);
}

// A stored name as the recompute resolves it: "Standard.RO1" is the built-in default.
Str255 StoredProfile(const Str255& name, const char* builtin) {
    return IsStandardProfileName(name) ? Str255(builtin) : name;
}

// The running profile of a kernel, or false (PendingErrorCode 1) when its file is missing.
bool LoadRunningProfile(std::string_view profileName, TProfileCurve& curve) {
    if (profileName.empty() || !FileExistsQ(profileName)) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return false;
    }
    const Str255 running = WorkFile(kChosenProfileFile);
    CopyProfileAsPathFile(profileName, running.view());
    LoadProfileCurve(running.view(), curve);
    return true;
}

// What a pattern's fill of the selection's grid works with.
struct TPatternGridInput {
    const std::vector<TVectorRecord>& Records;
    const TExtentsPairH2R& Bounds;
    const TProfileCurve& Profile;
    std::string_view Lines;
    TGeneratorGrid& Grid;
};

// The kernel of both patterns: the running profile, then a grid of the selection filled by the
// pattern (its lines in "VekAR2.TMP") and combined by the logic code.
template <class Fill>
TGeneratorEnd RunPatternKernel(std::string_view profileName, TReliefLogic logic,
                               TProgress& progress, const Fill& fill) {
    TProfileCurve curve;
    if (!LoadRunningProfile(profileName, curve)) return TGeneratorEnd{};
    const Str255 lines = WorkFile(kVekAR2);
    return RunSelectionGridKernel(
        logic, progress,
        [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
            const TExtentsPairH2R& bounds) {
            return fill(TPatternGridInput{records, bounds, curve, lines.view(), grid});
        });
}

TWallSettings WallSettingsOf(const TFeatureRMAUER& p) {
    TWallSettings s;
    s.BrickLength = p.Value1, s.RowHeight = p.Value2, s.Angle = p.Value3;
    s.BaseHeight = p.BaseHeight;
    s.RoundEnds = p.RoundEnds == 1;
    return s;
}

TLatticeSettings LatticeSettingsOf(const TFeatureGITTER& p) {
    TLatticeSettings s;
    s.Spacing = p.Value1, s.Angle = p.Value2, s.CrossingLift = p.Value3, s.BarWidth = p.Value4;
    s.RunOn = p.Option == 1;
    s.BaseHeight = p.BaseHeight;
    s.RoundEnds = p.RoundEnds == 1;
    return s;
}

// The values of a pattern dialog; a cancel keeps them all.
struct TPatternItem {
    int16_t Text;
    char Kind;
    float* Value;
    float Low, High;
};
void EditPattern(int16_t title, const char* picture, std::initializer_list<TPatternItem> rows) {
    TDialogItem items[20];
    int count = 0;
    for (const TPatternItem& r : rows) {
        const bool yesNo = r.Kind == 'B';
        SetDialogItem(items[count++], GetText(r.Text, -39), r.Kind, *r.Value, r.Low, r.High,
                      yesNo ? 5 : 8, yesNo ? 0 : 3);
    }
    WaitMouseRelease(); // the click that chose the entry is not the dialog's
    ParamDialogHelp(GetText(title, -39), items, uint16_t(count), Str255(picture), 64, 124);
    if (DialogEndCode(items) == EndCancel) return;
    int k = 0;
    for (const TPatternItem& r : rows) *r.Value = items[k++].value;
}

TGeneratorRow EndsRow(uint8_t& roundEnds) {
    return {1959,
            "1_RELENDRUND32",
            ':',
            nullptr,
            [&roundEnds] { roundEnds = roundEnds == 1 ? 0 : 1; },
            {},
            [&roundEnds](Str255& text, const char*& icon) {
                text = GetText(1959, -39) + ":" + GetText(roundEnds == 1 ? 1727 : 446, -39);
                icon = roundEnds == 1 ? "1_RELENDRUND32" : "1_RELENDGLATT32";
            }};
}

// The kernel of a dialog's preview: a wall previews on a plane of height 0 inside its contours.
TGeneratorEnd PreviewPlane(TProgress& progress) {
    return RasterizeEdgePlane(0, 0, 0, 0, 0, 0, progress);
}

} // namespace

TGeneratorEnd RasterizeWall(std::string_view profileName, const TWallSettings& s,
                            TReliefLogic logic, TProgress& progress) {
    return RunPatternKernel(profileName, logic, progress, [&](const TPatternGridInput& in) {
        return RasterizeWallGrid(in.Records, in.Bounds, s, in.Profile, in.Lines, in.Grid, progress);
    });
}

TGeneratorEnd RasterizeLattice(std::string_view profileName, const TLatticeSettings& s,
                               TReliefLogic logic, TProgress& progress) {
    return RunPatternKernel(profileName, logic, progress, [&](const TPatternGridInput& in) {
        return RasterizeLatticeGrid(in.Records, in.Bounds, s, in.Profile, in.Lines, in.Grid,
                                    progress);
    });
}

void RecomputeWallObject(int32_t n) {
    const TFeatureRMAUER p = ReadFeatureRMAUER(n);
    RecomputeProfileObject(n, p.Logic, StoredProfile(p.Profile, kWallDefaultProfile),
                           [&](std::string_view profile, TProgress& pr) {
                               return RasterizeWall(profile, WallSettingsOf(p), p.Logic, pr);
                           });
}

void RecomputeLatticeObject(int32_t n) {
    const TFeatureGITTER p = ReadFeatureGITTER(n);
    RecomputeProfileObject(n, p.Logic, StoredProfile(p.Profile, kLatticeDefaultProfile),
                           [&](std::string_view profile, TProgress& pr) {
                               return RasterizeLattice(profile, LatticeSettingsOf(p), p.Logic, pr);
                           });
}

void EditWallObject(uint8_t create) {
    TFeatureRMAUER p;
    TPopupWindow box{};
    TGeneratorDialog d;
    d.Code = kWallCode;
    d.Title = 137;
    d.OkIcon = "1_VTRMAUER32";
    d.Logic = &p.Logic;
    d.Rows = {
        {2326,
         "1_VTRMAUER32",
         ' ',
         nullptr,
         [&p] {
             EditPattern(137, "RelMauerBild",
                         {{905, 'S', &p.Value1, 0.1f, 9999},
                          {906, 'S', &p.Value2, 0.1f, 9999},
                          {706, 'S', &p.Value3, -360, 360}});
         },
         {},
         {}},
        UseProfileInDialog(d, p.Profile, box, create),
        EndsRow(p.RoundEnds),
        BaseHeightRow(p.BaseHeight),
    };
    // A new wall is cut into the relief.
    d.NewValues = [&p] {
        p = TFeatureRMAUER{};
        p.Logic = kLogicSub;
    };
    d.ReadValues = [&p](int32_t n) {
        p = ReadFeatureRMAUER(n);
        ResolveStoredProfile(p.Profile, kWallDefaultProfile);
    };
    d.Kernel = [&p](TProgress& progress, TReliefLogic logic, bool confirming) {
        if (!confirming) PreviewPlane(progress);
        return RasterizeWall(p.Profile.view(), WallSettingsOf(p), logic, progress);
    };
    d.WriteLine = [&p](bool ownGrid) {
        TFeatureRMAUER stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureRMAUER(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

void EditLatticeObject(uint8_t create) {
    TFeatureGITTER p;
    TPopupWindow box{};
    TGeneratorDialog d;
    d.Code = kLatticeCode;
    d.Title = 710;
    d.OkIcon = "1_VTRGITTER32";
    d.Logic = &p.Logic;
    float runOn = 0;
    d.Rows = {
        {711,
         "1_VTRGITTER32",
         ' ',
         nullptr,
         [&p, &runOn] {
             runOn = p.Option == 1 ? 1 : 0;
             EditPattern(711, "RelGitterEing",
                         {{705, 'S', &p.Value1, 0.1f, 9999},
                          {706, 'S', &p.Value2, -360, 360},
                          {707, 'S', &p.Value3, 0, 9999},
                          {708, 'S', &p.Value4, 0, 9999},
                          {709, 'B', &runOn, 0, 1}});
             p.Option = runOn >= 0.5f ? 1 : 0;
         },
         {},
         {}},
        UseProfileInDialog(d, p.Profile, box, create),
        EndsRow(p.RoundEnds),
        BaseHeightRow(p.BaseHeight),
    };
    d.NewValues = [&p] { p = TFeatureGITTER{}; };
    d.ReadValues = [&p](int32_t n) {
        p = ReadFeatureGITTER(n);
        ResolveStoredProfile(p.Profile, kLatticeDefaultProfile);
    };
    d.Kernel = [&p](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeLattice(p.Profile.view(), LatticeSettingsOf(p), logic, progress);
    };
    d.WriteLine = [&p](bool ownGrid) {
        TFeatureGITTER stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureGITTER(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
