// The line sweep as a relief object: its edit entry on the common generator frame (the profile in
// the info box, round or flat ends, the side, the base height), its recompute entry, and the
// kernel run on the paths of "VekAR1.TMP" with the profile copied to the running profile file.
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams.h"

#include <algorithm>
#include <cctype>

namespace vumo {

namespace {

constexpr int16_t kLineSweepCode = -992;

// Compares the tail of the name with the extension, ignoring case, so "a.pli" matches ".PLI". The
// length test comes first because the iterator arithmetic below would otherwise start before the
// name.
bool HasExtension(const Str255& name, std::string_view ext) {
    const std::string_view v = name.view();
    if (v.size() < ext.size()) return false;
    return std::equal(ext.begin(), ext.end(), v.end() - ptrdiff_t(ext.size()), [](char a, char b) {
        // The casts to uint8_t matter: toupper is undefined for negative values, which a plain
        // char above 127 can be.
        return std::toupper(uint8_t(a)) == std::toupper(uint8_t(b));
    });
}

} // namespace

void ResolveLineSweepProfile(Str255& name, int maxLength) {
    if (HasExtension(name, ".PLI")) {
        ResolveProjectFileName(name, maxLength);
        return;
    }
    // The next call rewrites the name in place, so the old one is kept to tell afterwards whether
    // it changed anything.
    const Str255 stored = name;
    ResolveBuiltinProfile(name, maxLength, Params.CurveQuality);
    // Tested before the unchanged case, so that a name stored as the standard profile's own is not
    // looked for in the project folder.
    if (name.view() == kStandardProfileFile)
        name = WorkFile(kStandardProfileFile);
    else if (name == stored && !name.Empty())
        // A profile of another kind chosen from "PROJECT" is stored by its name alone too.
        ResolveProjectFileName(name, maxLength);
}

bool TakeRunningProfile(std::string_view profileName) {
    // Checked before the copy, so a refused profile leaves the running profile file as it was. A
    // negative size is refused too.
    if (FileSizeBytes(profileName) < 2) {
        ShowFileProblem(profileName);
        return false;
    }
    CopyProfileAsPathFile(profileName, WorkFile(kChosenProfileFile).view());
    return true;
}

TGeneratorEnd RasterizeLineSweep(std::string_view profileName, int16_t side, uint8_t roundEnds,
                                 uint8_t logic, float base, uint8_t /*ignored*/,
                                 uint8_t subtractMax, TProgress& progress) {
    // The result of every early return; it differs from a plain default only after a cancel, which
    // sets its error.
    TGeneratorEnd none;
    if (!TakeRunningProfile(profileName)) return none;
    const Str255 running = WorkFile(kChosenProfileFile);
    TReliefHeader header;
    TGeneratorGrid grid;
    // From here on the grid has to be given back on each way out: freed after a cancel, otherwise
    // handed to EndReliefGenerator.
    if (!BeginReliefGenerator(header, grid)) return none;
    TProfileCurve curve;
    LoadProfileCurve(running.view(), curve);
    const Str255 selection = WorkFile(kVekAR1);
    // A negative size counts as an empty selection, and the division drops an incomplete record at
    // the end of the file.
    const int32_t count =
        std::max(FileSizeBytes(selection.view()), 0) / int32_t(sizeof(TVectorRecord));
    TSweepEnd end = TSweepEnd::Done;
    // Only the both-sided sweep can run from the file. A one-sided sweep takes the other branch
    // whatever the count, as it looks up the nearest segment in a list held in memory.
    if (side <= 0 && count > kGeneratorRecordCap) {
        end = SweepProfileFromVectorFile(selection.view(), curve, roundEnds == 1, base,
                                         subtractMax == 1, grid, progress);
    } else {
        std::vector<TVectorRecord> records;
        TExtentsPairH2R bounds{};
        ReadSelectionWithBounds(selection.view(), records, bounds);
        end = RasterizeLineSweepGrid(records, curve, side, roundEnds == 1, base, subtractMax == 1,
                                     grid, progress);
    }
    if (end == TSweepEnd::Cancelled) {
        FreeGeneratorGrid(grid);
        none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

void RecomputeProfileObject(int32_t n, TReliefLogic logic, const Str255& profile,
                            const TProfileObjectKernel& kernel) {
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, logic, true,
        [&](TProgress& pr) {
            // The resolver rewrites its argument, so it works on a copy. The copy lives until the
            // kernel returns, which keeps the view passed to it valid.
            Str255 name = profile;
            ResolveLineSweepProfile(name, 255);
            return kernel(name.view(), pr);
        },
        progress);
}

void RecomputeLineSweepObject(int32_t n) {
    const TFeatureSTRECK p = ReadFeatureSTRECK(n);
    // The steps and the kernel get their logic from the same record. The first 0 lands in the
    // ignored parameter, so the dialog's 1 there makes no difference.
    RecomputeProfileObject(n, p.Logic, p.Profile, [&](std::string_view profile, TProgress& pr) {
        return RasterizeLineSweep(profile, p.Side, p.RoundEnds, p.Logic, p.BaseHeight, 0, 0, pr);
    });
}

// The parameters in p are the state shared by the rows, the kernel and the writer, which all hold
// references to it. Everything is therefore wired up before RunGeneratorEdit, which runs while p
// and box are still alive.
void EditLineSweepObject(uint8_t create) {
    TFeatureSTRECK p;
    TPopupWindow box{};
    TGeneratorDialog d;
    d.Code = kLineSweepCode;
    d.Title = 4260; // the catalogue's 1958 is "Support points"
    d.OkIcon = "1_STRECKEZYL32";
    d.Logic = &p.Logic;
    d.Rows = {
        UseProfileInDialog(d, p.Profile, box, create),
        {1959,
         "1_RELENDRUND32",
         ':',
         nullptr,
         [&] { p.RoundEnds = p.RoundEnds == 1 ? 0 : 1; },
         {},
         [&](Str255& text, const char*& icon) {
             // Only 1 counts as round, the same test the kernel call makes, so label, icon and
             // sweep agree.
             text = GetText(1959, -39) + ":" + GetText(p.RoundEnds == 1 ? 1727 : 446, -39);
             icon = p.RoundEnds == 1 ? "1_RELENDRUND32" : "1_RELENDGLATT32";
         }},
        {3482,
         "1_STRECKEZYL32",
         ':',
         nullptr,
         [&] { p.Side = int16_t(p.Side >= 0 && p.Side < 2 ? p.Side + 1 : 0); },
         {},
         [&](Str255& text, const char*&) {
             // Indexed by the side in the order both, left, right. A click steps 0, 1, 2 and back
             // to 0; a value outside the table shows the first entry rather than reading past its
             // end.
             const int16_t sides[] = {3481, 3328, 3330};
             text = GetText(3482, -39) + ":" +
                    GetText(sides[p.Side >= 0 && p.Side <= 2 ? p.Side : 0], -39);
         }},
        BaseHeightRow(p.BaseHeight),
    };
    // Assigns into p instead of replacing it, so the pointer in d.Logic and the rows' references
    // stay valid.
    d.NewValues = [&] { p = TFeatureSTRECK{}; };
    // WriteLine stores the profile without its project folder, so the name is resolved again after
    // reading.
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureSTRECK(n);
        ResolveProjectFileName(p.Profile, 255);
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool /*confirming*/) {
        return RasterizeLineSweep(p.Profile.view(), p.Side, p.RoundEnds, logic, p.BaseHeight, 1, 0,
                                  progress);
    };
    d.WriteLine = [&](bool ownGrid) {
        // The folder is stripped from a copy, as p.Profile must remain a name the kernel can open.
        TFeatureSTRECK stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureSTRECK(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
