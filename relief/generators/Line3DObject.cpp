// The 3D line as a relief object: its edit entry on the common generator frame (the profile in the
// info box, round or flat ends, the start and end heights, how the Z enters), its recompute entry,
// and the contours it rewrites with their ramp, written back whole on a re-edit.
#include "platform/FileUtils.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/Line3D.h"
#include "relief/generators/LineEngrave.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/ReliefObjectParams_set2.h"
#include "vectordata/Selection.h"

namespace vumo {

namespace {

constexpr int16_t kLine3DCode = -967;

Str255 VariantName(int16_t variant) {
    return Str255(variant == Line3DRaise ? "raise" : variant == Line3DScale ? "scale" : "2D");
}

const char* VariantIcon(int16_t variant) {
    return variant == Line3DRaise   ? "1_LIN3DANH32"
           : variant == Line3DScale ? "1_LIN3DSKAL32"
                                    : "1_VTRGRUNDH32";
}

void ChooseVariant(int16_t& variant) {
    const int chosen =
        ChooseIconMenuEntry(Str255("Verlaufstyp"), Win.ScreenMaxX, int16_t(Cursor.MouseY - 32),
                            {{Str255("3D-Variante: raise"), "1_LIN3DANH32"},
                             {Str255("3D-Variante: scale"), "1_LIN3DSKAL32"}},
                            1);
    WaitMouseRelease();
    if (chosen == Line3DRaise || chosen == Line3DScale) variant = int16_t(chosen);
}

TGeneratorRow HeightRow(const char* name, const char* icon, float& value) {
    return {0,
            icon,
            ' ',
            nullptr,
            [name, &value] { AskReliefHeight(12, Str255(name), value); },
            {},
            [name, &value](Str255& text, const char*&) {
                text = Str255(std::string(name) + ":" + FormatFloat(0, 3, value).str());
            }};
}

// A profile that is named but cannot be read is refused like a missing one: the object would be
// stored with a profile that no rebuild can find.
bool ProfileReadable(const Str255& profile) {
    if (!GeneratorProfileChosen(profile)) return false;
    if (FileSizeBytes(profile.view()) >= 2) return true;
    ShowFileProblem(profile.view());
    return false;
}

} // namespace

void RecomputeLine3DObject(int32_t n) {
    const TFeatureLINE3D p = ReadFeatureLINE3D(n);
    RecomputeProfileObject(n, p.Logic, p.Profile, [&](std::string_view profile, TProgress& pr) {
        return RasterizeLine3D(profile, p.RoundEnds, p.Logic, p.Int1, pr);
    });
}

void EditLine3DObject(uint8_t create) {
    TFeatureLINE3D p;
    TPopupWindow box{};
    TGeneratorDialog d;
    d.Code = kLine3DCode;
    d.Title = 3110;
    d.OkIcon = "1_VTR3DLINIE32";
    d.Logic = &p.Logic;
    TGeneratorRow profileRow = UseProfileInDialog(d, p.Profile, box, create);
    // The contours become 3D lines before the profile is made usable.
    d.BeforeMenu = [profile = d.BeforeMenu] {
        PrepareLine3DSelection();
        profile();
    };
    d.AcceptOk = [&p] { return ProfileReadable(p.Profile); };
    d.Rows = {
        profileRow,
        {1959,
         "1_RELENDRUND32",
         ':',
         nullptr,
         [&p] { p.RoundEnds = p.RoundEnds == 1 ? 0 : 1; },
         {},
         [&p](Str255& text, const char*& icon) {
             text = GetText(1959, -39) + ":" + GetText(p.RoundEnds == 1 ? 1727 : 446, -39);
             icon = p.RoundEnds == 1 ? "1_RELENDRUND32" : "1_RELENDGLATT32";
         }},
        HeightRow("Z0", "1_LIN3DZ032", p.StartHeight),
        HeightRow("Z1", "1_LIN3DZ132", p.EndHeight),
        {0,
         "1_LIN3DANH32",
         ' ',
         nullptr,
         [&p] { ChooseVariant(p.Int1); },
         {},
         [&p](Str255& text, const char*& icon) {
             text = Str255("3D:" + VariantName(p.Int1).str());
             icon = VariantIcon(p.Int1);
         }},
    };
    d.NewValues = [&p] {
        const TLineEngraveSettings s = ReadGroup<TLineEngraveSettings>();
        p = TFeatureLINE3D{};
        p.Profile = Str255();
        p.StartHeight = s.Line3DStartZ;
        p.EndHeight = s.Line3DEndZ;
        p.RoundEnds = 1;
        p.Logic = 5;
        p.Int1 = Line3DRaise;
    };
    d.ReadValues = [&p](int32_t n) {
        p = ReadFeatureLINE3D(n);
        ResolveProjectFileName(p.Profile, 255);
    };
    d.Kernel = [&p](TProgress& progress, TReliefLogic logic, bool) {
        ApplyLine3DZRamp(p.StartHeight, p.EndHeight);
        return RasterizeLine3D(p.Profile.view(), p.RoundEnds, logic, p.Int1, progress);
    };
    d.AfterPreview = [] { PrepareLine3DSelection(); };
    d.WriteBackOnReEdit = true;
    d.Confirmed = [&p, create] {
        TLineEngraveSettings s = ReadGroup<TLineEngraveSettings>();
        s.Line3DStartZ = p.StartHeight;
        s.Line3DEndZ = p.EndHeight;
        WriteGroup(s);
        // A new object's contours were ramped by the kernel run and joined after it; a re-edited
        // object's go back ramped and joined, whole.
        if (create != 1) {
            ApplyLine3DZRamp(p.StartHeight, p.EndHeight);
            JoinOrSplitPathsAtMarks(WorkFile(kVekAR1), 1);
        }
    };
    d.WriteLine = [&p](bool ownGrid) {
        TFeatureLINE3D stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureLINE3D(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
