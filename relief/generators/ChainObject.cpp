// The chain as a relief object: the edit entry on the common generator frame (link radius,
// straight length, wire thickness, bar size, upright links, wire profile, pitch rounding, base
// height, combine mode), its recompute entry and the kernel run on the paths of "VekAR1.TMP".
#include "platform/DefaultRecords.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/PendingError.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/generators/Chain.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"

namespace vumo {

namespace {

constexpr int16_t kChainCode = -966;
constexpr int16_t kTooMuchDataText = 1097;
constexpr int16_t kBoxRow = 6;

// Both the edit entry and the recompute entry build their settings here, so the same stored values
// give the kernel the same input. Choices pass through unchecked: a Link of 0 reaches the kernel
// as 0 on a recompute, while the edit entry replaces it right after reading.
TChainSettings SettingsOf(const TFeatureRKETTE& p) {
    TChainSettings s;
    s.Radius = p.Radius, s.Stretch = p.Stretch, s.Thickness = p.Strength, s.Centre = p.Middle;
    s.Joint = p.Link, s.Rounding = p.Balancing;
    s.BaseHeight = p.BaseHeight;
    s.LinkType = p.ChainType;
    return s;
}

// Values the menu cannot offer are shown and kept as its nearest choice.
void NormaliseChoices(TFeatureRKETTE& p) {
    if (p.Link < 1 || p.Link > 3) p.Link = 2;
    // Code 1 is accepted although the menu's cycle only produces 0, 129 and 3. A stored 1
    // therefore survives an edit that leaves this row alone, and the first press on the row turns
    // it into 0.
    if (p.ChainType != 0 && p.ChainType != 1 && p.ChainType != 129 && p.ChainType != 3)
        p.ChainType = 3;
    if (p.Balancing < 0 || p.Balancing > 3) p.Balancing = 1;
}

int16_t JointText(int16_t joint) {
    return joint == 1 ? 446 : joint == 3 ? 3317 : 3316;
}
// Codes 1 and 129 both fall through to text 1728, so the menu shows them alike.
int16_t LinkTypeText(int16_t type) {
    return type == 0 ? 2458 : type == 3 ? 2459 : 1728;
}
int16_t RoundingText(int16_t rounding) {
    static constexpr int16_t kTexts[] = {3318, 2000, 3319, 3320};
    // The range check keeps the table index valid for callers that have not normalised; its
    // fallback of 1 is the one NormaliseChoices uses.
    return kTexts[rounding >= 0 && rounding <= 3 ? rounding : 1];
}

// Such a row has no value pointer. Its text callback builds "label:choice" anew at each call, so
// it follows the record after every press. The callbacks are held by value, but the lambdas passed
// in still refer to the caller's record.
TGeneratorRow ChoiceRow(int16_t text, const char* icon, std::function<void()> next,
                        std::function<int16_t()> valueText) {
    return {text,
            icon,
            ':',
            nullptr,
            std::move(next),
            {},
            [text, valueText](Str255& shown, const char*&) {
                shown = Str255(GetText(text, -39).str() + ":" + GetText(valueText(), -39).str());
            }};
}

} // namespace

TGeneratorEnd RasterizeChain(const TChainSettings& s, TReliefLogic logic, TProgress& progress) {
    PendingErrorCode = Code(ErrorCode::None);
    return RunSelectionGridKernel(
        logic, progress,
        [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records, const TExtentsPairH2R&) {
            // A cancel returns at once and leaves PendingErrorCode as it is here. Bad settings and
            // too many links both end at the common failure exit below, the latter after a
            // message, the former without one.
            switch (RasterizeChainGrid(records, s, grid, progress)) {
            case TChainError::None:
                return TGeneratorInputError::None;
            case TChainError::Cancelled:
                return TGeneratorInputError::Cancelled;
            case TChainError::TooManyLinks:
                ShowInfo(GetText(kTooMuchDataText, -39));
                break;
            default:
                break;
            }
            PendingErrorCode = Code(ErrorCode::Cancelled);
            return TGeneratorInputError::CannotOpen;
        });
}

// The record is read once and serves the whole run, so the logic code given to the recompute steps
// and the one given to the kernel are the same.
void RecomputeChainObject(int32_t n) {
    const TFeatureRKETTE p = ReadFeatureRKETTE(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true, [&](TProgress& pr) { return RasterizeChain(SettingsOf(p), p.Logic, pr); },
        progress);
}

// The dialog's callbacks and its Logic pointer all refer to the local record p. They are valid
// only until this function returns, so nothing may keep them beyond RunGeneratorEdit.
void EditChainObject(uint8_t create) {
    TFeatureRKETTE p;
    // The upper limit is a function because it is worked out when the stepper opens, not when the
    // rows are built. That lets the thickness limit follow the radius: radius 3 allows 1 mm,
    // radius 6 allows 2 mm.
    const auto stepper = [](int16_t title, float& value, std::function<float()> hi, float lo,
                            float step) {
        return [title, &value, hi, lo, step] {
            uint8_t result = 0;
            StepperDialogFloat(GetText(title, -39), kBoxRow, value, lo, hi(), step, result);
        };
    };
    const auto upTo = [](float v) { return [v] { return v; }; };
    TGeneratorDialog d;
    d.Code = kChainCode;
    d.Title = 3321;
    d.OkIcon = "1_VTRKETTE32";
    d.Logic = &p.Logic;
    // The lower limits 0.1 for the radius and 0.05 for the thickness, like the thickness limit of
    // radius / 3, are the bounds outside which the kernel answers BadSettings. Change them
    // together.
    d.Rows = {
        {4171, "_RELKETTERAD", ':', &p.Radius, stepper(1860, p.Radius, upTo(100), 0.1f, 0.5f), {}},
        {3322,
         "_RELKETTESTRECK",
         ':',
         &p.Stretch,
         stepper(3322, p.Stretch, upTo(100), 0, 0.5f),
         {}},
        {3323,
         "_RELKETTESTARK",
         ':',
         &p.Strength,
         stepper(
             3323, p.Strength, [&p] { return p.Radius / 3; }, 0.05f, 0.2f),
         {}},
        {3324, "_RELKETTEMITT", ':', &p.Middle, stepper(3324, p.Middle, upTo(1), 0, 0.2f), {}},
        ChoiceRow(
            3325, "_RELKETTEVERB", [&p] { p.Link = p.Link == 1   ? 2
                                                   : p.Link == 2 ? 3
                                                                 : 1; },
            [&p] { return JointText(p.Link); }),
        ChoiceRow(
            1848, "_RELKETTTYP",
            [&p] { p.ChainType = p.ChainType == 0     ? 129
                                 : p.ChainType == 129 ? 3
                                                      : 0; },
            [&p] { return LinkTypeText(p.ChainType); }),
        ChoiceRow(
            3326, "_RELKETTEAUSGL",
            [&p] { p.Balancing = p.Balancing >= 0 && p.Balancing < 3 ? p.Balancing + 1 : 0; },
            [&p] { return RoundingText(p.Balancing); }),
        BaseHeightRow(p.BaseHeight),
    };
    // The defaults are assigned into the existing record, which keeps the references held by the
    // rows valid.
    d.NewValues = [&p] { p = TFeatureRKETTE{}; };
    d.ReadValues = [&p](int32_t n) {
        p = ReadFeatureRKETTE(n);
        NormaliseChoices(p);
    };
    // The kernel takes the logic code handed over by the frame, not the one in p, so the frame can
    // run it with another combine mode than the stored one.
    d.Kernel = [&p](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeChain(SettingsOf(p), logic, progress);
    };
    d.WriteLine = [&p](bool ownGrid) { WriteFeatureRKETTE(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
