// The character projection as a relief object: its edit entry on the common generator frame (the
// profile in the info box, the fill, the base height; always combined by the maximum), its
// recompute entry, and the kernel run on "VekAR1.TMP" over a copy of the working relief.
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/CharProjection.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams.h"

namespace vumo {

namespace {

constexpr int16_t kCharProjectionCode = -977;

} // namespace

TGeneratorEnd RasterizeCharProjection(std::string_view profileName, uint8_t logic, bool fill,
                                      float baseHeight, TProgress& progress) {
    TGeneratorEnd none;
    if (FileSizeBytes(profileName) < 2) {
        ShowFileProblem(profileName);
        return none;
    }
    PendingErrorCode = Code(ErrorCode::None);
    TProfileCurve curve;
    LoadProfileCurve(profileName, curve);
    if (!(curve.Length > 0)) return none;
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds{};
    if (ReadSelectionWithBounds(WorkFile(kVekAR1).view(), records, bounds) ==
        TGeneratorInputError::TooManyRecords)
        ShowInfo(GetText(1097, -39));
    TReliefGrid relief;
    if (!ReadReliefFile(WorkReliefPath(), relief)) return none;
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return none;
    if (!RasterizeCharProjectionGrid(records, curve, relief, baseHeight, fill, grid, progress)) {
        FreeGeneratorGrid(grid);
        PendingErrorCode = Code(ErrorCode::Cancelled);
        none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

void RecomputeCharProjectionObject(int32_t n) {
    const TFeatureSTREKA p = ReadFeatureSTREKA(n);
    RecomputeProfileObject(n, p.Logic, p.Profile, [&](std::string_view profile, TProgress& pr) {
        return RasterizeCharProjection(profile, p.Logic, p.Fill == 1, p.BaseHeight, pr);
    });
}

void EditCharProjectionObject(uint8_t create) {
    TFeatureSTREKA p;
    TPopupWindow box{};
    TGeneratorDialog d;
    d.Code = kCharProjectionCode;
    d.Title = 2220;
    d.OkIcon = "1_CHARPROJEK32";
    d.LogicEntry = false;
    d.Logic = &p.Logic;
    d.Rows = {
        UseProfileInDialog(d, p.Profile, box, create),
        {2221,
         "FuellenJA",
         ':',
         nullptr,
         [&] { p.Fill = p.Fill == 1 ? 0 : 1; },
         {},
         [&](Str255& text, const char*& icon) {
             text = GetText(2221, -39) + ":" + GetText(p.Fill == 1 ? 100 : 101, -39);
             icon = p.Fill == 1 ? "FuellenJA" : "FuellenNein";
         }},
        BaseHeightRow(p.BaseHeight),
    };
    d.NewValues = [&] { p = TFeatureSTREKA{}; };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureSTREKA(n);
        ResolveProjectFileName(p.Profile, 255);
    };
    // The strokes stand on the relief: only the higher value counts, also for a re-edited object
    // that was inactive.
    d.AfterMenu = [&, closeProfile = d.AfterMenu](bool confirmed) {
        closeProfile(confirmed);
        p.Logic = kLogicOr;
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool /*confirming*/) {
        return RasterizeCharProjection(p.Profile.view(), logic, p.Fill == 1, p.BaseHeight,
                                       progress);
    };
    d.WriteLine = [&](bool ownGrid) {
        TFeatureSTREKA stored = p;
        StripProjectFolder(stored.Profile, 255);
        // A preview ran on the cleared relief, not on the relief the object stands on: only the
        // grid of a create's run over the working relief is the object's.
        WriteFeatureSTREKA(WorkFile(kVekAR1).view(), stored, ownGrid && create == 1);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
