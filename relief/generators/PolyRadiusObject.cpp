// The poly radius as a relief object: the kernel run on the line of "VekAR1.TMP", its edit entry on
// the common generator frame (the radius profile in the info box, the target height, the base
// height), and its recompute entry.
#include "kernel/ProfileFiles.h"
#include "platform/D_Fenster.h"
#include "platform/Geometry.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/PolyRadius.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <string>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kPolyRadiusCode = -972;
constexpr int16_t kTitleText = 2395;
constexpr int16_t kBoxRow = 6;

} // namespace

// The line is checked before the profile is read and the grid begun, so the early returns have no
// grid to free. From BeginReliefGenerator on, the grid must either be freed here or go to
// EndReliefGenerator, which combines it by the logic code.
TGeneratorEnd RasterizePolyRadius(std::string_view profile, TReliefLogic logic, float targetHeight,
                                  float baseHeight, TProgress& progress) {
    TGeneratorEnd none;
    std::vector<TVectorRecord> r;
    LoadRecords(WorkFile(kVekAR1).view(), r);
    if (r.size() != 2 || SamePointXY(r[0], r[1])) {
        ShowInfo(Str255(GetText(58, -39).str() + "\r\nRelVTR " + GetText(kTitleText, -39).str()));
        return none;
    }
    const TPolyRadiusProfile radius = MakePolyRadiusProfile(ReadProfilePoints(profile));
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return none;
    const TH2RRecord a{OpLine, r[0].X, r[0].Y}, b{OpLine, r[1].X, r[1].Y};
    // Every kernel result other than None is handed on as Cancelled, and the partly filled grid is
    // dropped before it can reach the relief.
    if (RasterizePolyRadiusGrid(grid, a, b, radius, baseHeight, targetHeight, progress) !=
        TPolyRadiusError::None) {
        FreeGeneratorGrid(grid);
        none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

// Repeats the kernel with the values stored in record n. The stored profile name must be resolved
// first, since WriteLine saves it without the project folder. An object with no profile name is
// left alone.
void RecomputePolyRadiusObject(int32_t n) {
    TFeaturePOLYRA p = ReadFeaturePOLYRA(n);
    ResolveProjectFileName(p.Profile, 255);
    if (p.Profile.Empty()) return;
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            return RasterizePolyRadius(p.Profile.view(), p.Logic, p.ScaleZ, p.BaseHeight, pr);
        },
        progress);
}

// One local record p is the state of the whole edit: the rows point at its fields and the
// callbacks capture it by reference. It must therefore be changed in place and outlive
// RunGeneratorEdit, which is why that call comes last.
void EditPolyRadiusObject(uint8_t create) {
    TFeaturePOLYRA p;
    TPopupWindow box{};
    TGeneratorDialog d;
    d.Code = kPolyRadiusCode;
    d.Title = kTitleText;
    d.OkIcon = "1_POLYRADIUS32";
    d.Logic = &p.Logic;
    d.Rows = {
        UseProfileInDialog(d, p.Profile, box, create, {}, ProfileKindRising),
        {4248,
         "1_VTRSKALZ32",
         ':',
         &p.ScaleZ,
         [&] {
             uint8_t result = 0;
             StepperDialogFloat(Str255("Zielh\x94he"), kBoxRow, p.ScaleZ, 0, 1000, 0.1f, result);
             // The range is enforced whatever the stepper's result was, so a stored height outside
             // 0 to 1000 is also pulled in once the row has been used.
             p.ScaleZ = std::clamp(p.ScaleZ, 0.0f, 1000.0f);
         },
         {}},
        {1969,
         "1_VTRGRUNDH32",
         ' ',
         &p.BaseHeight,
         [&] { AskReliefHeight(12, GetText(1969, -39), p.BaseHeight); },
         {}},
    };
    d.AcceptSelection = SelectionIsOneLine;
    // Base height, profile and logic come from the settings group. The target height is not kept
    // there, so a new object starts with the record's own default for it.
    d.NewValues = [&] {
        const TPolyRadiusSettings s = ReadGroup<TPolyRadiusSettings>();
        p = TFeaturePOLYRA{};
        p.BaseHeight = s.BaseHeight;
        p.Profile = s.Profile;
        p.Logic = s.Logic;
    };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeaturePOLYRA(n);
        ResolveProjectFileName(p.Profile, 255);
    };
    // The preview shows the body alone, copied onto the cleared relief.
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool confirming) {
        return RasterizePolyRadius(p.Profile.view(), confirming ? logic : kLogicCopy, p.ScaleZ,
                                   p.BaseHeight, progress);
    };
    // The counterpart of NewValues: what is confirmed here becomes the start of the next new
    // object. The group is built from an empty one, so a field added to it must be set here too.
    d.Confirmed = [&] {
        TPolyRadiusSettings s{};
        s.BaseHeight = p.BaseHeight;
        s.Profile = p.Profile;
        s.Logic = p.Logic;
        WriteGroup(s);
    };
    // The folder is stripped from a copy. p.Profile has to keep its full path, because the kernel
    // callback opens the file through it.
    d.WriteLine = [&](bool ownGrid) {
        TFeaturePOLYRA stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeaturePOLYRA(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
