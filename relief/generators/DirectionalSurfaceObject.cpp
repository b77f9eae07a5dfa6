// The directional surface as a relief object: its edit entry on the common generator frame
// (profile, direction angle with its arrow over the contours, base height, smoothing passes), its
// recompute entry, and the kernel run on the contours of "VekAR1.TMP".
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HStepper_live.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/DirectionalSurface.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Turns the contours of the work file into a directional relief surface, either from the edit
// dialog or when a stored object is recomputed. Both routes end in RasterizeDirectionalSurface,
// which loads the profile curves, gathers the settings and hands them to the grid kernel. In the
// dialog one parameter record is captured by reference in the rows and hooks, so a changed row
// reaches the preview and the written line directly. The direction arrow is drawn in XOR mode from
// state held at file level, so each erase must repeat the last drawing with the same bounds and
// angle.
constexpr int16_t kDirectionalSurfaceCode = -971;
constexpr int16_t kTitleText = 2563;
constexpr int16_t kAngleText = 2564;
constexpr int16_t kSmoothingText = 2163;
constexpr uint8_t kMostPasses = 5;

// The arrow in the view: the selection's bounds it stands over, and the angle it was drawn at
// while it is shown.
struct TDirectionArrowState {
    // Must stay unchanged while Shown is true, because the erase recomputes the arrow's lines from
    // it.
    TExtentsPairH2R Bounds{};
    bool Shown = false;
    // Valid only while Shown is true. The erase uses this angle, since the edited parameter may
    // already have moved on.
    float Angle = 0;
};
TDirectionArrowState Arrow;
VUMO_STATE(Arrow, Command);

void DrawArrowXor(float angle) {
    const TExtentsPairH2R& b = Arrow.Bounds;
    const double mx = (double(b.Min.X) + b.Max.X) / 2, my = (double(b.Min.Y) + b.Max.Y) / 2;
    // Fifty pixels in world units keep the arrow visible over a tiny selection; a scale of 0 or
    // below would otherwise be divided by.
    const double pixels50 = View.ViewScaleX > 0 ? 50.0 / View.ViewScaleX : 0.0;
    const double r =
        std::max({(double(b.Max.X) - b.Min.X) / 2, (double(b.Max.Y) - b.Min.Y) / 2, pixels50});
    const double a = double(angle) * std::numbers::pi / 180.0;
    const double ux = std::cos(a), uy = std::sin(a);
    const double tx = mx + r * ux, ty = my + r * uy;
    HideMouseCursor();
    SetDrawModeColour(7, 12);
    MoveToWorld(float(mx - r * ux), float(my - r * uy));
    LineToWorld(float(tx), float(ty));
    if (r > 0) {
        // The head is sized from the view's height, not from the selection, so it keeps its
        // proportion at any zoom: its ends lie 2 o behind the tip and o to each side.
        const double o = (double(View.ViewMaxY) - View.ViewOriginY) / 100;
        const double nx = -uy, ny = ux;
        MoveToWorld(float(tx - 2 * o * ux + o * nx), float(ty - 2 * o * uy + o * ny));
        LineToWorld(float(tx), float(ty));
        LineToWorld(float(tx - 2 * o * ux - o * nx), float(ty - 2 * o * uy - o * ny));
    }
    ResetDrawMode();
}

} // namespace

// Erases the old arrow at its stored angle before drawing the new one. With hide set and nothing
// shown it draws nothing, so it can be called repeatedly.
void DrawSurfaceDirectionArrow(float angle, bool hide) {
    if (Arrow.Shown) DrawArrowXor(Arrow.Angle);
    Arrow.Shown = false;
    if (hide) return;
    DrawArrowXor(angle);
    Arrow.Shown = true;
    Arrow.Angle = angle;
}

// The angle is written at every step of the box, so the caller sees it live. The arrow follows
// only those steps: after a cancel or a typed number the caller has to redraw it.
uint8_t AskDirectionAngle(const Str255& label, int16_t column, int16_t row, float& angle,
                          float minimum, float maximum, float step, uint8_t decimals) {
    TStepperBox box;
    box.value = angle;
    box.minimum = minimum, box.maximum = maximum;
    box.step = step;
    box.decimals = decimals;
    OpenStepperBoxTitled(column, row, label, box);
    box.step = step;
    const float before = angle;
    float shown = angle;
    RunStepperBoxLive(box, shown, [&](float& value) {
        value = std::clamp(value, minimum, maximum);
        // An unchanged value returns early, which spares an erase and redraw of the same arrow.
        if (value == angle) return;
        angle = value;
        DrawSurfaceDirectionArrow(angle);
    });
    ClosePopup(box.popup);
    // Result 3 counts as a cancel and brings back the angle from before the box opened.
    if (box.result == 3) {
        angle = before;
    } else if (box.entryText.Length() > 0) {
        int16_t error = 0;
        const float typed = EvaluateExpression(box.entryText.view(), error);
        // A typed 200 with a maximum of 180 becomes 180; a failed or non-finite expression leaves
        // the last stepped angle.
        if (error == 0 && std::isfinite(typed)) angle = std::clamp(typed, minimum, maximum);
    }
    return box.result;
}

TGeneratorEnd RasterizeDirectionalSurface(TReliefLogic logic, uint8_t smoothPasses,
                                          uint8_t crossMode, float baseHeight, float angle,
                                          std::string_view profile, std::string_view crossProfile,
                                          TProgress& progress) {
    TDirectionalSurfaceSettings s;
    LoadProfileCurve(profile, s.Direction);
    // Written as a negated test so that a NaN length is rejected along with one below 0.01.
    if (!(s.Direction.Length >= 0.01f)) return TGeneratorEnd{};
    if (crossProfile.empty())
        s.Cross = FlatCrossProfile();
    else
        LoadProfileCurve(crossProfile, s.Cross);
    s.BaseHeight = baseHeight;
    s.Angle = angle;
    s.CrossMode = crossMode;
    s.SmoothPasses = smoothPasses;
    return RunSelectionGridKernel(
        logic, progress,
        [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records, const TExtentsPairH2R&) {
            return RasterizeDirectionalSurfaceGrid(grid, records, s, progress);
        });
}

void RecomputeDirectionalSurfaceObject(int32_t n) {
    TFeatureSURFAR p = ReadFeatureSURFAR(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            // Names are resolved in the local copy before the size check, which needs the final
            // path. An empty cross profile stays empty and later selects the flat one.
            ResolveProjectFileName(p.Profile, 255);
            if (!p.Name2.Empty()) ResolveProjectFileName(p.Name2, 255);
            if (p.Profile.Empty() || FileSizeBytes(p.Profile.view()) <= 1) {
                ShowFileProblem(p.Profile.view());
                return TGeneratorEnd{};
            }
            return RasterizeDirectionalSurface(p.Logic, p.Byte1, p.Byte2, p.BaseHeight, p.Direction,
                                               p.Profile.view(), p.Name2.view(), pr);
        },
        progress);
}

void EditDirectionalSurfaceObject(uint8_t create) {
    TFeatureSURFAR p;
    TPopupWindow box{};
    // Mirrors p.Byte1 as the float the row displays; both must be set together.
    float passes = 0;
    TGeneratorDialog d;
    d.Code = kDirectionalSurfaceCode;
    d.Title = kTitleText;
    d.OkIcon = "1_RICHTFLAECH32";
    d.Logic = &p.Logic;
    d.Rows = {
        UseProfileInDialog(d, p.Profile, box, create),
        {kAngleText,
         "RichtWinkel",
         ':',
         &p.Direction,
         [&] {
             AskDirectionAngle(GetText(kAngleText, -39), int16_t(Win.ScreenMaxX / 8), 6,
                               p.Direction, -180, 180, 10, 3);
             // Needed because a cancelled or typed angle has not moved the arrow yet.
             DrawSurfaceDirectionArrow(p.Direction);
         },
         {},
         {}},
        BaseHeightRow(p.BaseHeight),
        {kSmoothingText,
         "1_VTRGL\x8E"
         "TTEN32",
         ':',
         &passes,
         [&] {
             // Counts 0 to 5 and then returns to 0; a stored value above 5 also goes to 0.
             p.Byte1 = uint8_t(p.Byte1 < kMostPasses ? p.Byte1 + 1 : 0);
             passes = p.Byte1;
         },
         {},
         {}},
    };
    d.NewValues = [&] { p = TFeatureSURFAR{}; };
    // The stored names are used as they stand, folder included.
    d.ReadValues = [&](int32_t n) { p = ReadFeatureSURFAR(n); };
    // The hooks present after UseProfileInDialog are kept and called from the new ones. Assigning
    // without this copy would lose the profile's own handling.
    const auto profileBefore = d.BeforeMenu;
    d.BeforeMenu = [&, profileBefore] {
        passes = p.Byte1;
        profileBefore();
        GetFileExtents2D(WorkFile(kVekAR1).view(), true, Arrow.Bounds);
        // The state outlives a dialog, so a leftover flag would make the first draw erase an arrow
        // that is not there.
        Arrow.Shown = false;
        DrawSurfaceDirectionArrow(p.Direction);
    };
    const auto profileAfter = d.AfterMenu;
    d.AfterMenu = [&, profileAfter](bool confirmed) {
        DrawSurfaceDirectionArrow(p.Direction, true);
        profileAfter(confirmed);
    };
    // The preview's redraw took the arrow away with the view.
    d.AfterPreview = [&] {
        // Only the flag is cleared: an XOR pass over the fresh view would paint the old arrow
        // instead of removing it.
        Arrow.Shown = false;
        DrawSurfaceDirectionArrow(p.Direction);
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeDirectionalSurface(logic, p.Byte1, p.Byte2, p.BaseHeight, p.Direction,
                                           p.Profile.view(), p.Name2.view(), progress);
    };
    d.WriteLine = [&](bool ownGrid) { WriteFeatureSURFAR(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
