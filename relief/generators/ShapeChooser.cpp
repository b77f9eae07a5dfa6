// The element chooser of the pattern generators.
#include "relief/generators/ShapeChooser.h"

#include "platform/D_Fenster.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "relief/core/GeneratorMenu.h"
#include "state/HScreenLayout.h"

#include <algorithm>
#include <cstdio>

namespace vumo {

// The number is padded to at least three digits: prefix "FUP" and 7 give "FUP007.GIF". The buffer
// has room for the longest int with its sign and terminator.
Str255 ShapePictureName(const std::string& prefix, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return Str255(prefix + digits + ".GIF");
}

// Steps through the elements on the local copy n and writes shape only after the loop has ended
// with a confirmation, which is what keeps it unchanged on cancel.
bool ChooseShapeNumber(const TShapeChooser& c, int16_t& shape) {
    // Without ClampStart the caller's number is shown as it comes, and the first step brings it
    // into 1 .. Last: from 0, both next and previous lead to 1.
    int n = c.ClampStart ? std::max<int>(shape, 1) : shape;
    TPopupWindow box{};
    box.x1 = int16_t(Win.ScreenMaxX - kGeneratorPanelWidth);
    box.x2 = Win.ScreenMaxX;
    box.y1 = int16_t(ScreenLayout.GraphicArea.top + c.PopupTop);
    box.y2 = int16_t(ScreenLayout.GraphicArea.top + 157);
    // With PopupTop 46 the height is 157 - 46 = 111, and (111 + 15) / 16 + 1 gives 8 lines.
    box.lineCount = int16_t((box.y2 - box.y1 + 15) / 16 + 1);
    HideMouseCursor();
    OpenPopup(box);
    // Captures n by reference, so each call draws the element current at that moment. The gradient
    // goes over the popup's full rectangle first, and the picture is drawn on top of it.
    const auto showPicture = [&] {
        DrawTitleBarGradient(box.x1, box.y1, box.x2, box.y2, Str255(" "));
        ShowArchiveFittedPicture(Str255("TLVBild.DAT"), ShapePictureName(c.PicturePrefix, n),
                                 int16_t(box.x1 + c.InsetX), int16_t(box.y1 + c.InsetY),
                                 int16_t(box.x2 - box.x1 - 2 * c.InsetX),
                                 int16_t(box.y2 - box.y1 - 2 * c.InsetY));
    };
    showPicture();
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.title = c.Title.view();
    bool confirmed = false;
    // The entries are set again in each round because the confirm text carries the current number.
    for (;;) {
        menu.texts[0] = c.Next.view();
        menu.keys[0] = "_PLUSNAECHSTE";
        menu.texts[1] = c.Previous.view();
        menu.keys[1] = "_MINUSLETZTE";
        menu.texts[2] = c.Confirm.str() + ":#" + std::to_string(n);
        menu.keys[2] = "OK";
        for (int i = 3; i < kIconMenuEntries; ++i) menu.texts[i] = "";
        // Reset each time, so the answer of the previous round is not carried into the next
        // showing.
        menu.result = 1;
        ShowGeneratorMenu(menu);
        if (menu.result == 1 || menu.result == 2) {
            // Stepping stops at the ends instead of wrapping: at Last 66, next gives 67 and is
            // clamped back to 66.
            n = std::clamp(n + (menu.result == 1 ? 1 : -1), 1, int(c.Last));
            showPicture();
            continue;
        }
        // Results other than 1 and 2 end the loop, and only 3 counts as taking the element.
        confirmed = menu.result == 3;
        break;
    }
    ClosePopup(box);
    if (confirmed) shape = int16_t(n);
    return confirmed;
}

namespace {

// The ornament point chooser's own texts.
constexpr int16_t kShapeChoiceTitle = 5422, kNextShapeText = 5423, kPreviousShapeText = 5424;
constexpr int16_t kApplyText = 5421;

// The pictures and layout of the elements placed along lines and at points ("FUP", 1 .. 57).
TShapeChooser PointElementChooser() {
    // The texts are left empty here; each caller fills in its own before showing the chooser.
    TShapeChooser c;
    c.PicturePrefix = "FUP";
    c.Last = 57;
    c.ClampStart = false;
    c.PopupTop = 47;
    c.InsetX = 25;
    c.InsetY = 4;
    return c;
}

} // namespace

// ClampStart, PopupTop and the insets keep the defaults of TShapeChooser, so a change to those
// defaults moves this popup too.
bool ChoosePatternShape(int16_t& shape) {
    TShapeChooser c;
    c.PicturePrefix = "Fu";
    c.Last = 66;
    c.Title = GetText(3458, -39);
    c.Next = GetText(3459, -39);
    c.Previous = GetText(3460, -39);
    c.Confirm = GetText(787, -39);
    return ChooseShapeNumber(c, shape);
}

bool ChoosePatternLineShape(int16_t& shape) {
    TShapeChooser c = PointElementChooser();
    c.Title = GetText(3458, -39);
    c.Next = GetText(3459, -39);
    c.Previous = GetText(3460, -39);
    c.Confirm = GetText(787, -39);
    return ChooseShapeNumber(c, shape);
}

bool ChooseOrnamentPointShape(int16_t& shape) {
    TShapeChooser c = PointElementChooser();
    // This chooser's texts are its own.
    c.Title = GetText(kShapeChoiceTitle, -39);
    c.Next = GetText(kNextShapeText, -39);
    c.Previous = GetText(kPreviousShapeText, -39);
    c.Confirm = GetText(kApplyText, -39);
    return ChooseShapeNumber(c, shape);
}

} // namespace vumo
