// The colour and shade dialog: the three colour-to-grey weights that the next picture
// conversion uses, and a shading profile previewed from its two tangent angles.
#include "relief/core/ViewPicture.h"

#include "platform/D_Fenster.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HInputBoxes.h"
#include "platform/HMessages.h"
#include "platform/PictureBitmap.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/MirrorProfileShapes.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kApplyText = 5421;

constexpr int16_t kPreviewMargin = 4, kPreviewTop = 32;
constexpr int16_t kSliderLine = 10;

// Each weight is rounded by itself, so the percentages shown need not add up to 100: three weights
// of a third read 33% each.
Str255 PercentEntry(const char* label, float weight) {
    return Str255(std::string(label) + std::to_string(RoundEven(double(weight) * 100)) + "%");
}

std::string AngleText(float angle) {
    return std::to_string(RoundEven(angle));
}

// The white fill wipes the former curve, which lets the dialog call this again after every change
// of an angle. Without points the box just stays white.
void DrawShadePreview(const TPopupWindow& box, const TColourShadeValues& v) {
    const auto x1 = static_cast<int16_t>(box.x1 + kPreviewMargin);
    const auto x2 = static_cast<int16_t>(box.x2 - kPreviewMargin);
    const auto y1 = static_cast<int16_t>(box.y1 + kPreviewTop);
    const auto y2 = static_cast<int16_t>(box.y2 - kPreviewMargin);
    const std::vector<TPoint32> points = ColourShadePreviewPoints(v, x1, y1, x2, y2);
    HideMouseCursor();
    FillRectangleRgb(x1, y1, x2, y2, 0xFFFFFF);
    SetColour(1);
    for (size_t i = 1; i < points.size(); ++i)
        DrawLine(static_cast<int16_t>(points[i - 1].x), static_cast<int16_t>(points[i - 1].y),
                 static_cast<int16_t>(points[i].x), static_cast<int16_t>(points[i].y));
}

} // namespace

// The order is fixed by the callers: the text at index i is the menu's entry i + 1, and entries 1
// to 4 are the numbers ApplyColourShadeWeight expects.
std::vector<Str255> ColourShadeEntries(const TColourShadeValues& v) {
    return {PercentEntry("Red  : ", GreyWeights.GreyWeightRed),
            PercentEntry("Green: ", GreyWeights.GreyWeightGreen),
            PercentEntry("Blue : ", GreyWeights.GreyWeightBlue),
            Str255("Standard colour"),
            Str255("Shade start: " + AngleText(v.StartAngle)),
            Str255("Shade end: " + AngleText(v.EndAngle)),
            GetText(kApplyText, -39)};
}

// The percent value is not used for entry 4, and other entries change nothing.
void ApplyColourShadeWeight(int entry, float percent) {
    const float x = percent / 100;
    switch (entry) {
    case 1:
        SetGreyWeightRed(x);
        break;
    case 2:
        SetGreyWeightGreen(x);
        break;
    case 3:
        SetGreyWeightBlue(x);
        break;
    case 4:
        ResetGreyWeights();
        break;
    default:
        break;
    }
}

std::vector<TPoint32> ColourShadePreviewPoints(const TColourShadeValues& v, int16_t x1, int16_t y1,
                                               int16_t x2, int16_t y2) {
    TMirrorShapeParams p;
    p.Height = 1, p.Offset = 0, p.Width = 1;
    p.StartAngle = v.StartAngle;
    // The dialog's end angle of 0 .. 90 degrees becomes a tangent of -90 .. 0: 45 gives -45, 90
    // gives a level end.
    p.EndAngle = -(90 - v.EndAngle);
    const TMirrorShape shape = BuildMirrorProfileShape(0, p);
    std::vector<TPoint32> points;
    if (shape.Status != MirrorShapeReady || shape.Records.empty()) return points;
    // minY starts at 0 and not at the first record, so a shape lying wholly above the zero line
    // keeps its distance from the bottom of the box.
    float minX = shape.Records[0].X, maxX = minX, minY = 0, maxY = shape.Records[0].Y;
    for (const TVectorRecord& r : shape.Records) {
        const float x = r.X, y = r.Y; // packed records: compare copies
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // The lower limit keeps the divisions below from dividing by zero when the shape has no width
    // or height.
    const double w = std::max(double(maxX) - minX, 1e-6), h = std::max(double(maxY) - minY, 1e-6);
    // One scale for both axes keeps the angles true. A shape of 1 by 1 in a box of 200 by 100
    // pixels gets the scale 100 and fills the left half; Y is taken from y2 because screen rows
    // count downwards.
    const double scale = std::min((x2 - x1) / w, (y2 - y1) / h);
    for (const TVectorRecord& r : shape.Records)
        points.push_back({x1 + Round32((r.X - minX) * scale), y2 - Round32((r.Y - minY) * scale)});
    return points;
}

// The weights are the program's shared GreyWeights, so a change counts as soon as its slider
// returns and leaving the menu takes nothing back. The angles live in v, serve the preview alone
// and start at 45 degrees each time.
void ColourShadeDialog() {
    TColourShadeValues v;
    TPopupWindow box{};
    OpenGeneratorInfoBox(2, box);
    DrawShadePreview(box, v);
    static const char* const kSliderTitles[] = {"Red", "Green", "Blue"};
    for (;;) {
        // The texts are built anew each round because setting one weight may move the other two.
        const std::vector<Str255> e = ColourShadeEntries(v);
        const int chosen = ChooseIconMenuEntry(
            Str255("Colour / shade"), Win.ScreenMaxX,
            static_cast<int16_t>(ScreenLayout.GraphicArea.top + kGeneratorMenuBelowInfoBox),
            {{e[0], nullptr},
             {e[1], nullptr},
             {e[2], nullptr},
             {e[3], nullptr},
             {e[4], nullptr},
             {e[5], nullptr},
             {e[6], nullptr}});
        // Leaving the menu without a choice and the last entry do the same: both only end the
        // loop.
        if (chosen == 0 || chosen == 7) break;
        if (chosen <= 3) {
            const float weights[] = {GreyWeights.GreyWeightRed, GreyWeights.GreyWeightGreen,
                                     GreyWeights.GreyWeightBlue};
            float percent = weights[chosen - 1] * 100;
            SliderDialog(kSliderLine, Str255(kSliderTitles[chosen - 1]), percent, 0, 100);
            ApplyColourShadeWeight(chosen, percent);
        } else if (chosen == 4) {
            ApplyColourShadeWeight(4, 0);
        } else {
            // The reference lets the slider change the angle in v directly, so the redraw below
            // already shows the new value. The weights need no redraw, as the preview does not
            // depend on them.
            float& angle = chosen == 5 ? v.StartAngle : v.EndAngle;
            SliderDialogUnitStep(kSliderLine, Str255(chosen == 5 ? "Shade start" : "Shade end"),
                                 angle, 0, 90);
            DrawShadePreview(box, v);
        }
    }
    ClosePopup(box);
}

} // namespace vumo
