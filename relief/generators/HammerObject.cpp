// The hammer blows as a relief object: the kernel run on the contours in "VekAR1.TMP", its edit
// entry on the common generator frame (half-axes, their variation, the seed, the cross-section,
// the spacings, the level, the base height, the around-the-contour switch, the combine mode) and
// its recompute entry.
#include "kernel/GeneratorRandom.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/EdgePlane.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/Hammer.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <string>

namespace vumo {

namespace {

constexpr int16_t kHammerCode = -962;
constexpr int16_t kBoxRow = 6;
constexpr int16_t kSpacingTooSmallText = 2788;

// The field names mislead: Random holds the cross-section type, Int1 the seed, Number1 the
// plateau, and Int2 switches to the outer band only when it is exactly 1. The result serves the
// menu's spacing test; the kernel gets its values through RunHammer, so a new setting has to be
// added in both places.
THammerSettings SettingsOf(const TFeatureHAMMER& p) {
    THammerSettings s;
    s.RandomNumber = p.Int1;
    s.Transition = p.Random;
    s.Level = p.Level;
    s.Plateau = p.Number1;
    s.BaseHeight = p.BaseHeight;
    s.RadiusX = p.RadiusX, s.RadiusY = p.RadiusY;
    s.VariationX = p.VariationX, s.VariationY = p.VariationY;
    s.SpacingX = p.SpacingX, s.SpacingY = p.SpacingY;
    s.AroundContour = p.Int2 == 1;
    return s;
}

// The logic comes as its own argument because the menu frame hands one to its kernel callback,
// which need not be the stored p.Logic. The 1 near the end fills a parameter that RasterizeHammer
// ignores.
TGeneratorEnd RunHammer(const TFeatureHAMMER& p, TReliefLogic logic, TProgress& progress) {
    return RasterizeHammer(p.Int1, logic, p.Random, p.Level, p.Number1, p.BaseHeight, p.RadiusX,
                           p.RadiusY, p.VariationX, p.VariationY, p.SpacingX, p.SpacingY, p.Int2, 1,
                           progress);
}

} // namespace

TGeneratorEnd RasterizeHammer(int32_t randomNumber, TReliefLogic logic, uint8_t transition,
                              float level, float plateau, float baseHeight, float radiusX,
                              float radiusY, float variationX, float variationY, float spacingX,
                              float spacingY, int32_t aroundContour, uint8_t, TProgress& progress) {
    THammerSettings s;
    s.RandomNumber = randomNumber;
    s.Transition = transition;
    s.Level = level, s.Plateau = plateau, s.BaseHeight = baseHeight;
    s.RadiusX = radiusX, s.RadiusY = radiusY;
    s.VariationX = variationX, s.VariationY = variationY;
    s.SpacingX = spacingX, s.SpacingY = spacingY;
    s.AroundContour = aroundContour == 1;
    // Tested before the seed is taken and the grid is set up, so refused settings end with a
    // default result and the relief is not combined.
    if (CheckHammerSettings(s) != THammerValueError::None) return {};
    // The seed is fixed once for the whole run. RasterizeHammerGrid reads this value and not
    // s.RandomNumber, which may be 0.
    const uint32_t seed = GeneratorSeed(randomNumber);
    // The frame supplies the grid, the contours and their bounds, and gets back just the error
    // code. The Value field can be dropped, as the settings were already checked above.
    return RunSelectionGridKernel(logic, progress,
                                  [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                      const TExtentsPairH2R& bounds) {
                                      return RasterizeHammerGrid(grid, records, bounds,
                                                                 View.WorkArea, s, seed, progress)
                                          .Error;
                                  });
}

void RecomputeHammerObject(int32_t n) {
    // The parameters are read once before the steps begin, so the logic given to the frame and the
    // one given to the kernel come from the same record.
    const TFeatureHAMMER p = ReadFeatureHAMMER(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true, [&](TProgress& pr) { return RunHammer(p, p.Logic, pr); }, progress);
}

void EditHammerObject(uint8_t create) {
    // The one working copy of the parameters: the rows, the checks, the kernel and the writer all
    // refer to it, so a value set in a row is seen by the next preview without being passed on.
    TFeatureHAMMER p;
    // Makes the action of a number row. The value is held by reference, so it must be a field of p
    // and not a temporary. The range starts at 0, which is why the spacings need a check of their
    // own later.
    auto stepper = [](int16_t title, float& value) {
        return [title, &value] {
            uint8_t result = 0;
            StepperDialogFloat(GetText(title, -39), kBoxRow, value, 0, 100, 0.1f, result);
        };
    };
    TGeneratorDialog d;
    d.Code = kHammerCode;
    d.Title = 3401;
    d.OkIcon = "1_VTRHAMMER32";
    d.Logic = &p.Logic;
    // The icon row hands out a bare character pointer, so the text behind it has to outlive the
    // callback; it is kept here and not in the callback's local key.
    std::string transitionIcon;
    d.Rows = {
        {3402, "_ELLIPSENRX", ':', &p.RadiusX, stepper(1982, p.RadiusX), {}},
        {3403, "_ELLIPSENRY", ':', &p.RadiusY, stepper(1983, p.RadiusY), {}},
        {3404, "_ELLIPSENVARX", ':', &p.VariationX, stepper(3404, p.VariationX), {}},
        {3405, "_ELLIPSENVARY", ':', &p.VariationY, stepper(3405, p.VariationY), {}},
        {3406,
         "_RANDOMNR",
         ':',
         nullptr,
         [&p] {
             // The dialog works on a wider integer, and the clamp comes before the value is
             // narrowed again. A choice of 0 takes a new seed at each run, so the preview and the
             // confirmed relief can show different patterns.
             int32_t v = p.Int1;
             uint8_t result = 0;
             StepperDialogInt(GetText(3406, -39), kBoxRow, v, 0, 100, 1, result);
             p.Int1 = int16_t(std::clamp(v, 0, 100));
         },
         {},
         [&p](Str255& text, const char*&) {
             text = Str255(GetText(3406, -39).str() + ":" + std::to_string(p.Int1));
         }},
        {0,
         "",
         ' ',
         nullptr,
         [&p] { ReliefTransitionChoice(p.Random); },
         {},
         [&p, &transitionIcon](Str255& text, const char*& icon) {
             GetReliefTransitionText(p.Random, text);
             Str255 key;
             GetReliefTransitionIcon(p.Random, key);
             transitionIcon = key.str();
             icon = transitionIcon.c_str();
         }},
        {3407, "_FORMABSTX", ':', &p.SpacingX, stepper(577, p.SpacingX), {}},
        {3408, "_FORMABSTY", ':', &p.SpacingY, stepper(578, p.SpacingY), {}},
        {3409, "RelLLevel", ':', &p.Level, stepper(3409, p.Level), {}},
        BaseHeightRow(p.BaseHeight),
        {2752,
         "1_VTRUMKONT32",
         ':',
         nullptr,
         [&p] { p.Int2 = p.Int2 == 0 ? 1 : 0; },
         {},
         [&p](Str255& text, const char*&) {
             // A stored value other than 0 or 1 leaves the text ending at the colon; the next
             // press on the row sets it to 0.
             std::string t = GetText(2752, -39).str() + ":";
             if (p.Int2 == 1 || p.Int2 == 0) t += GetText(p.Int2 == 1 ? 100 : 101, -39).str();
             text = Str255(t);
         }},
    };
    // Assigns a fresh record over p instead of replacing the object, so the references held by the
    // rows stay valid.
    d.NewValues = [&p] { p = TFeatureHAMMER{}; };
    d.ReadValues = [&p](int32_t n) { p = ReadFeatureHAMMER(n); };
    // A spacing of 0 would never move the blows on: the menu stays until it is set.
    auto spacingSet = [&p] {
        if (CheckHammerSettings(SettingsOf(p)) == THammerValueError::None) return true;
        ShowError(GetText(kSpacingTooSmallText, -39));
        return false;
    };
    d.AcceptPreview = spacingSet;
    d.AcceptOk = spacingSet;
    d.Kernel = [&p](TProgress& progress, TReliefLogic logic, bool confirming) {
        // The preview: the inside of the contours cleared first.
        if (!confirming) RasterizeEdgePlane(0, 0, 0, 0.0f, 0.0f, 0, progress);
        return RunHammer(p, logic, progress);
    };
    // The parameters go into the same work file that holds the contours, so the object's outline
    // and its settings stay together.
    d.WriteLine = [&p](bool ownGrid) { WriteFeatureHAMMER(WorkFile(kVekAR1).view(), p, ownGrid); };
    // The callbacks refer to locals of this function, so the frame must be done with them before
    // it returns.
    RunGeneratorEdit(d, create);
}

} // namespace vumo
