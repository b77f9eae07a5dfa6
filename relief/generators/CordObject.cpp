// The cord as a relief object: the edit entry on the common generator frame (the rope's profile,
// strand size, spacing and angle, base height, combine mode), its recompute entry and the kernel
// run on the contours of "VekAR1.TMP" with the profile file.
#include "platform/DefaultRecords.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/PendingError.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/generators/Cord.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"

namespace vumo {

namespace {

constexpr int16_t kCordCode = -969;
constexpr int16_t kBoxRow = 6;

// The three strand values are percent, percent and degrees; lengths arise only in CordStrandSizes.
// With a rope profile 10 long, CrossCourse 30 and CrossSpacing 50, the strand height is 3, the
// half-length 7 and the period 6 + 3 = 9.
TCordSettings SettingsOf(const TFeatureKORDEL& p) {
    TCordSettings s;
    s.StrandSize = p.CrossCourse, s.StrandSpacing = p.CrossSpacing, s.StrandAngle = p.CrossAngle;
    s.BaseHeight = p.BaseHeight;
    return s;
}

// Used both for the dialog's start and for its reset, so the two cannot drift apart.
TFeatureKORDEL NewCordValues() {
    TFeatureKORDEL p;
    p.CrossAngle = 30;
    return p;
}

} // namespace

TGeneratorEnd RasterizeCord(std::string_view profileName, TReliefLogic logic,
                            const TCordSettings& s, TProgress& progress) {
    // Cleared before the test for an empty name, so that even a run that does nothing leaves no
    // older error behind.
    PendingErrorCode = Code(ErrorCode::None);
    if (profileName.empty()) return TGeneratorEnd{};
    TProfileCurve rope;
    // The rope curve is built once, ahead of the grid run. If it comes out empty, the kernel
    // answers NoProfile, which ends in the default branch below.
    BuildProfileCurve(ReadProfilePoints(profileName), rope, 1, 1);
    return RunSelectionGridKernel(
        logic, progress,
        [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records, const TExtentsPairH2R&) {
            switch (RasterizeCordGrid(records, rope, s, grid, progress)) {
            case TCordError::None:
                return TGeneratorInputError::None;
            case TCordError::Cancelled:
                return TGeneratorInputError::Cancelled;
            default:
                // The message names the profile file and is shown right here. The pending code is
                // then left at Cancelled, while the returned CannotOpen tells the caller that the
                // input failed.
                ShowFileProblem(profileName);
                PendingErrorCode = Code(ErrorCode::Cancelled);
                return TGeneratorInputError::CannotOpen;
            }
        });
}

void RecomputeCordObject(int32_t n) {
    const TFeatureKORDEL p = ReadFeatureKORDEL(n);
    // The kernel gets the name handed to the callback, not p.Profile, which is still in its stored
    // form.
    RecomputeProfileObject(n, p.Logic, p.Profile, [&](std::string_view profile, TProgress& pr) {
        return RasterizeCord(profile, p.Logic, SettingsOf(p), pr);
    });
}

void EditCordObject(uint8_t create) {
    TFeatureKORDEL p = NewCordValues();
    TPopupWindow box{};
    // Makes the click action of a row. Title and limits are copied because they end with this
    // call; the value is held by reference, so the stepper works on the field of p itself.
    const auto stepper = [](int16_t title, float& value, float lo, float hi) {
        return [title, &value, lo, hi] {
            uint8_t result = 0;
            StepperDialogFloat(GetText(title, -39), kBoxRow, value, lo, hi, 5, result);
        };
    };
    TGeneratorDialog d;
    d.Code = kCordCode;
    d.Title = 2573;
    d.OkIcon = "1_VTRKORDEL32";
    d.Logic = &p.Logic;
    d.Rows = {
        UseProfileInDialog(d, p.Profile, box, create),
        {2574, "QuerVerlauf", ':', &p.CrossCourse, stepper(2574, p.CrossCourse, 10, 100), {}},
        {2575, "QuerAbstand", ':', &p.CrossSpacing, stepper(2575, p.CrossSpacing, -90, 100), {}},
        {2576, "QuerWinkel", ':', &p.CrossAngle, stepper(2576, p.CrossAngle, -80, 80), {}},
        BaseHeightRow(p.BaseHeight),
    };
    // Assigning to p, instead of using a new object, keeps the row pointers and stepper references
    // valid.
    d.NewValues = [&p] { p = NewCordValues(); };
    d.ReadValues = [&p](int32_t n) {
        p = ReadFeatureKORDEL(n);
        // Stored names lack the project folder, and the kernel opens the name as it stands in p.
        ResolveProjectFileName(p.Profile, 255);
    };
    d.Kernel = [&p](TProgress& progress, TReliefLogic logic, bool) {
        // The settings are taken from p at every run, so a value changed in a row counts from the
        // next run on.
        return RasterizeCord(p.Profile.view(), logic, SettingsOf(p), progress);
    };
    d.WriteLine = [&p](bool ownGrid) {
        // The folder is stripped from a copy, as p.Profile must stay usable for the kernel.
        TFeatureKORDEL stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureKORDEL(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
