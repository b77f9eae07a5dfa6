/*
 * Places and draws the row of tool buttons at the top of the graphics screen and runs two modal
 * panels for the view. The row is built from the right screen edge in slots of 25 pixels;
 * BuildGraphicsToolbar fills them according to ScreenLayout.FrameMode and keeps the rectangles in
 * the shared ToolBar record. Later redraws of single toggles and of the layer field read those
 * rectangles, so the bar must be built first. The side menu and the rotation pad poll the mouse
 * themselves until a choice is made, then restore the screen and the cursor kind. They hand back a
 * button index or a changed TRotationPad for the caller to act on.
 */
#include "platform/HToolBar.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"
#include "platform/Rounding.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vumo {

TToolBarState ToolBar;
VUMO_STATE(ToolBar, Program);

namespace {

// The graphics panel's title and its "all" button.
constexpr int16_t kGraphicsTitle = 5419, kAllText = 5420;

// The labels are static, so the reference stays valid after the return. The clamp keeps the lookup
// inside the array for the higher button indexes, which BuildGraphicsToolbar draws as wide picture
// buttons instead.
const Str255& ToggleLabel(int index) {
    static const Str255 labels[8] = {Str255("Layer: 0"), Str255("\x0E"), Str255("\x0D"),
                                     Str255("\x0C"),     Str255("\x0B"), Str255("\x0A"),
                                     Str255("\x07"),     Str255("\x0F")};
    return labels[std::clamp(index, 0, 7)];
}

int16_t Slot(int n) {
    return ToolbarSlotX(Wrap16(n));
}

// A button of the bar in slot n.
void Button(int n, const char* key, TButtonRect& b, bool marker = false) {
    // The mark is drawn after the button, which would otherwise paint over it.
    PlaceToolbarButton(Slot(n), 1, Str255(key), b);
    if (marker) DrawMarkF2(Slot(n));
}

// A button the frame mode does not show: outside the visible bar and not live.
void Park(TButtonRect& b) {
    // Flag 0 takes the button out of use, and the position right of the screen edge keeps a plain
    // rectangle test from hitting it as well.
    b = TButtonRect{0, Win.ScreenMaxX, 25, Wrap16(Win.ScreenMaxX + 25), 50};
}

void Toggle(int n, int index) {
    // Slot n reaches from its own left edge to that of slot n - 1, since slot numbers grow to the
    // left.
    PlaceFrameToggle(Slot(n), Slot(n - 1), Wrap16(index), true);
}
void HideToggle(int index) {
    // Both edges are the same, so the width is 0 and DrawFrameToggle draws nothing. The flag still
    // becomes 1; the empty rectangle is what hides the toggle.
    PlaceFrameToggle(Win.ScreenMaxX, Win.ScreenMaxX, Wrap16(index), false);
}
void ClearSlot(int n) {
    ClearToolbarSlot(Slot(n), Slot(n - 1));
}

void LayerField() {
    // The field covers slots 1 to 3, 75 pixels. Its rectangle has to be stored first because
    // DrawLayerIndicator reads it from FrameButtons[0] and then paints over the toggle.
    PlaceFrameToggle(Slot(3), Win.ScreenMaxX, 0, true);
    DrawLayerIndicator(Params.ActiveLayer, false);
}

uint32_t Blend(uint32_t c, double t) {
    uint32_t out = 0;
    for (int s = 0; s <= 16; s += 8) {
        const int v = static_cast<int>((c >> s) & 0xFF);
        out |= static_cast<uint32_t>(std::clamp(Round32(255 - (255 - v) * t), 0, 255)) << s;
    }
    return out;
}

} // namespace

int16_t ToolbarSlotX(int16_t n) {
    // With ScreenMaxX 1023, slot 1 starts at 998 and slot 4 at 923.
    return Wrap16(Win.ScreenMaxX - 25 * n);
}

void PlaceToolbarButton(int16_t x, uint8_t flag, const Str255& iconKey, TButtonRect& button) {
    // Stores the rectangle even for flag 0, so position and drawing stay in step.
    button = TButtonRect{flag, x, 25, Wrap16(x + 25), 50};
    DrawButton(Str255(), iconKey, button, 0, 260, -1);
}

void SetFrameButtonRect(int16_t x1, int16_t x2, int16_t index) {
    // An index outside the array is ignored, here and in the two drawing methods for toggles.
    if (index < 0 || index >= kFrameButtonCount) return;
    ToolBar.FrameButtons[index] = TButtonRect{1, x1, 25, x2, 50};
}

void DrawFrameToggle(int16_t index, bool enabled) {
    if (index < 0 || index >= kFrameButtonCount) return;
    const TButtonRect& r = ToolBar.FrameButtons[index];
    // Toggles narrower than 16 pixels count as hidden. That lets callers redraw any toggle without
    // knowing whether the current frame mode shows it.
    if (r.x2 - r.x1 < 16) return;
    DrawButton(ToggleLabel(index), Str255(), r, 0, enabled ? 274 : 260, -1);
}

void PlaceFrameToggle(int16_t x1, int16_t x2, int16_t index, bool enabled) {
    SetFrameButtonRect(x1, x2, index);
    DrawFrameToggle(index, enabled);
}

void DrawStatusToggle(int16_t index, bool pressed, int16_t state) {
    if (index < 0 || index >= kFrameButtonCount) return;
    // state takes effect only for a pressed toggle; an unpressed one is drawn with state 0
    // whatever the caller passes. The stored rectangle is left alone.
    HideMouseCursor();
    const TButtonRect& r = ToolBar.FrameButtons[index];
    if (r.x2 - r.x1 < 16) return;
    if (pressed)
        DrawButton(ToggleLabel(index), Str255(), r, 0, 274, state);
    else
        DrawButton(ToggleLabel(index), Str255(), r, 0, 260, 0);
}

void ClearToolbarSlot(int16_t x1, int16_t x2) {
    // Ends at 49 because the buttons' rectangles end at 50 with their last edge one pixel inside.
    FillRectangleRgb(x1, 25, x2, 49, static_cast<uint32_t>(Scheme.UiColorBack));
}

void ClearButtonRect(TButtonRect& button) {
    button = TButtonRect{};
}

void DrawWideToolButton(const TButtonRect& button, const Str255& iconKey, TColourCode fill,
                        int16_t state) {
    // The rectangle's right and bottom lie one pixel outside the drawn area. A button that is
    // empty after this correction is not drawn, which covers unused rectangles.
    const int16_t x1 = button.x1, y1 = button.y1, x2 = Wrap16(button.x2 - 1),
                  y2 = Wrap16(button.y2 - 1);
    if (x2 <= x1 || y2 <= y1) return;
    // Fill codes 0 and 260 stand for the scheme's background and panel colours; other codes go
    // through the fill style.
    if (fill == 0)
        FillRectangleRgb(x1, y1, x2, y2, static_cast<uint32_t>(Scheme.UiColorBack));
    else if (fill == 260)
        FillRectangleRgb(x1, y1, x2, y2, static_cast<uint32_t>(Scheme.UiColorPanel));
    else {
        SetFillStyle(1, fill);
        SetLineStyle(0, 0, 1);
        DrawRectangle(x1, y1, x2, y2);
    }
    // State 0 looks raised, 1 and 2 look pressed, and other values such as the -1 used by
    // BuildGraphicsToolbar give no frame.
    if (state == 0)
        DrawRaisedFrame(x1, y1, x2, y2);
    else if (state == 1 || state == 2)
        DrawSunkenFrame(x1, y1, x2, y2);
    const int16_t cy = Wrap16((y1 + y2) / 2);
    if (iconKey.Length() == 0) return;
    // On the bar's background the bitmap is drawn with 0xC0C0C0 as the key and the background
    // colour as its replacement, so that its own grey does not show as a box.
    if (fill == 0)
        DrawNamedBitmapKeyed(Wrap16(x1 + 7), Wrap16(cy - 8), 36, 16, iconKey, 0xC0C0C0,
                             SwapRedBlue(static_cast<uint32_t>(Scheme.UiColorBack)));
    else
        DrawNamedBitmap(Wrap16(x1 + 7), Wrap16(cy - 8), 36, 16, iconKey, host::RopSrcCopy);
}

void BuildGraphicsToolbar() {
    auto& t = ToolBar;
    // A frame mode must place, hide, park or clear the buttons it does not show, because ToolBar
    // keeps the rectangles of the mode built before. An unknown mode changes nothing but this
    // flag.
    t.FrameButtons[1].flag = 0;
    switch (ScreenLayout.FrameMode) {
    case 1:
        LayerField();
        Button(4, "KHilfe1", t.ButtonHelp, true);
        Button(5, "Parameter", t.ButtonParameter, true);
        // Gaps between button groups are painted over, since a button of another mode may have
        // stood in this slot.
        ClearSlot(6);
        Button(7, "GrafikHintG", t.ButtonGrafikHintG);
        Button(8, "GRAFIKAUSW", t.ButtonGrafikAusw);
        Button(9, "HANDVERSCH", t.ButtonHandVersch);
        Button(10, "GRAFIKALLES", t.ButtonGrafikAlles);
        Button(11, "GRAFIKNEU", t.ButtonGrafikNeu);
        Toggle(12, 2);
        Toggle(13, 3);
        Toggle(14, 4);
        ClearSlot(15);
        Toggle(16, 7);
        Toggle(17, 5);
        Toggle(18, 6);
        ClearSlot(19);
        Button(20, "EXPORTFR", t.ButtonExport, true);
        Button(21, "Printer16", t.ButtonPrint);
        Button(22, "SPEICHE", t.ButtonSave, true);
        Button(23, "ReDo", t.ButtonRedo);
        Button(24, "UnDo", t.ButtonUndo);
        ClearSlot(25);
        // The last two buttons are two slots wide, 50 pixels: slots 26 and 27 here, 28 and 29 for
        // the next one.
        SetFrameButtonRect(Slot(27), Slot(25), 8);
        DrawWideToolButton(t.FrameButtons[8], Str255("_RCGrafVol"), 0, -1);
        SetFrameButtonRect(Slot(29), Slot(27), 9);
        DrawWideToolButton(t.FrameButtons[9], Str255("_RCGrafGrid"), 0, -1);
        // One pixel left of slot 10. With ScreenMaxX 1023 that is 1023 - 250 - 1 = 772.
        t.PromptLineWidth = Wrap16(Slot(10) - 1);
        break;
    case 2:
        LayerField();
        Button(4, "KHilfe1", t.ButtonHelp, true);
        Button(5, "Parameter", t.ButtonParameter);
        Button(6, "GRAFIKALLES", t.ButtonGrafikAlles);
        Button(7, "GRAFIKNEU", t.ButtonGrafikNeu);
        Toggle(8, 2);
        Toggle(9, 3);
        Toggle(10, 4);
        // The toggles that this mode lacks get an empty rectangle, the plain buttons below are
        // parked.
        HideToggle(7);
        HideToggle(5);
        HideToggle(6);
        for (auto* b :
             {&t.ButtonGrafikHintG, &t.ButtonGrafikAusw, &t.ButtonHandVersch, &t.ButtonExport,
              &t.ButtonPrint, &t.ButtonSave, &t.ButtonRedo, &t.ButtonUndo})
            Park(*b);
        t.PromptLineWidth = Wrap16(Slot(10) - 1);
        break;
    case 3:
        LayerField();
        Button(4, "KHilfe1", t.ButtonHelp, true);
        Button(5, "Parameter", t.ButtonParameter, true);
        Button(6, "GRAFIKALLES", t.ButtonGrafikAlles);
        Button(7, "GRAFIKNEU", t.ButtonGrafikNeu);
        Toggle(8, 2);
        Toggle(9, 3);
        Toggle(10, 4);
        // Toggle 6 stays visible in this mode, while 5 and 7 are hidden.
        Toggle(11, 6);
        HideToggle(7);
        HideToggle(5);
        for (auto* b : {&t.ButtonGrafikHintG, &t.ButtonGrafikAusw, &t.ButtonHandVersch,
                        &t.ButtonExport, &t.ButtonPrint, &t.ButtonSave})
            Park(*b);
        Button(12, "ReDo", t.ButtonRedo);
        Button(13, "UnDo", t.ButtonUndo);
        t.PromptLineWidth = Wrap16(Slot(13) - 1);
        break;
    case 4:
        // This mode has no layer field, so its buttons start in slot 1 and the field's rectangle
        // is emptied.
        PlaceFrameToggle(Win.ScreenMaxX, Win.ScreenMaxX, 0, false);
        Button(1, "KHilfe1", t.ButtonHelp, true);
        Button(2, "Parameter", t.ButtonParameter, true);
        Park(t.ButtonGrafikAlles);
        Button(3, "GRAFIKNEU", t.ButtonGrafikNeu);
        Toggle(4, 2);
        Toggle(5, 3);
        Toggle(6, 4);
        HideToggle(7);
        HideToggle(5);
        HideToggle(6);
        for (auto* b :
             {&t.ButtonGrafikHintG, &t.ButtonGrafikAusw, &t.ButtonHandVersch, &t.ButtonExport,
              &t.ButtonPrint, &t.ButtonSave, &t.ButtonRedo, &t.ButtonUndo})
            Park(*b);
        t.PromptLineWidth = Slot(9);
        break;
    case 5:
        LayerField();
        // DrawLayerIndicator adds this mark by itself in mode 1 alone, so mode 5 has to draw it
        // here.
        DrawMarkF2(Slot(3));
        Button(4, "KHilfe1", t.ButtonHelp, true);
        Button(5, "Parameter", t.ButtonParameter, true);
        ClearSlot(6);
        Button(7, "GRAFIKAUSW", t.ButtonGrafikAusw);
        Button(8, "HANDVERSCH", t.ButtonHandVersch);
        Button(9, "GRAFIKALLES", t.ButtonGrafikAlles);
        Button(10, "GRAFIKNEU", t.ButtonGrafikNeu);
        Toggle(11, 2);
        Toggle(12, 3);
        Toggle(13, 4);
        t.PromptLineWidth = Wrap16(Slot(14) - 1);
        Park(t.ButtonGrafikHintG);
        HideToggle(7);
        HideToggle(5);
        HideToggle(6);
        for (auto* b :
             {&t.ButtonExport, &t.ButtonPrint, &t.ButtonSave, &t.ButtonRedo, &t.ButtonUndo})
            Park(*b);
        break;
    case 6:
        LayerField();
        Button(4, "KHilfe1", t.ButtonHelp, true);
        Button(5, "Parameter", t.ButtonParameter, true);
        ClearSlot(6);
        Button(7, "GrafikHintG", t.ButtonGrafikHintG);
        Button(8, "HANDVERSCH", t.ButtonHandVersch);
        Button(9, "GRAFIKALLES", t.ButtonGrafikAlles);
        Button(10, "GRAFIKNEU", t.ButtonGrafikNeu);
        // Slots 11 to 16 reuse the rectangles of toggles 2 to 6 for picture buttons. Redrawing one
        // with DrawFrameToggle or DrawStatusToggle would replace the picture with the toggle's
        // label.
        Button(11, "GrafikNorm", t.FrameButtons[2]);
        Button(12, "GrafikZoomM", t.FrameButtons[3]);
        Button(13, "GrafikZoomP", t.FrameButtons[4]);
        ClearSlot(14);
        Button(15, "MarkStPkt", t.FrameButtons[5]);
        Button(16, "MarkSuch", t.FrameButtons[6]);
        ClearSlot(17);
        Button(18, "SPEICHE", t.ButtonSave);
        Button(19, "ReDo", t.ButtonRedo);
        Button(20, "UnDo", t.ButtonUndo);
        // These are reset to the record's default instead of being moved off the screen as in the
        // other modes.
        for (auto* b : {&t.ButtonGrafikAusw, &t.ButtonExport, &t.ButtonPrint, &t.FrameButtons[7]})
            ClearButtonRect(*b);
        // Slot(20) is ScreenMaxX - 500. At 1279 it is 779 and is used; at 1023 it is 523, too
        // small, and Slot(10) = 773 is taken.
        t.PromptLineWidth = Slot(20) > 640 ? Slot(20) : Slot(10);
        break;
    default:
        break;
    }
}

void DrawLayerIndicator(int16_t layer, bool framed) {
    char number[8];
    // The limits keep the number to three characters, which fits the buffer with its end mark; the
    // colour below is still chosen by the unclamped layer.
    std::snprintf(number, sizeof number, "%d", std::clamp<int>(layer, -99, 999));
    const Str255 text = GetText(1511, -10) + std::string_view(number);
    const TButtonRect& r = ToolBar.FrameButtons[0];
    // The range test has to come before the flag is read, as layer may lie outside the table.
    // Layers outside it or without their flag get the neutral colours 15 and 7.
    if (layer >= 0 && layer < kLayerCount && ScreenLayout.LayerReliefFlags[layer])
        DrawShadedField(text, r, LayerColour(layer), ScreenLayout.LayerLabelTextColour, framed);
    else
        DrawShadedField(text, r, 15, 7, framed);
    if (ScreenLayout.FrameMode == 1) DrawMarkF2(r.x1);
}

void DrawShadedField(const Str255& text, TButtonRect rect, TColourCode fill, TColourCode textColour,
                     bool framed) {
    // Works on a copy of the rectangle with right and bottom one pixel further in, so the stored
    // button keeps its size.
    const int x1 = rect.x1, y1 = rect.y1, x2 = rect.x2 - 1, y2 = rect.y2 - 1;
    const uint32_t c =
        fill == 260 ? static_cast<uint32_t>(Scheme.UiColorPanel) : ColourCodeToRgb(fill);
    // Four rectangles inside one another, from pale at the rim to the full colour in the middle,
    // make the shaded look. The order matters, as each one covers the centre of the one before.
    FillRectangleRgb(Wrap16(x1 + 1), Wrap16(y1 + 1), Wrap16(x2 - 1), Wrap16(y2 - 1), Blend(c, 0.4));
    FillRectangleRgb(Wrap16(x1 + 3), Wrap16(y1 + 3), Wrap16(x2 - 3), Wrap16(y2 - 3), Blend(c, 0.6));
    FillRectangleRgb(Wrap16(x1 + 5), Wrap16(y1 + 4), Wrap16(x2 - 5), Wrap16(y2 - 4), Blend(c, 0.8));
    FillRectangleRgb(Wrap16(x1 + 7), Wrap16(y1 + 5), Wrap16(x2 - 7), Wrap16(y2 - 5), c);
    if (framed) DrawSunkenFrame(Wrap16(x1), Wrap16(y1), Wrap16(x2), Wrap16(y2));
    if (text.Length() == 0) return;
    SetColour(textColour);
    ResetDrawMode();
    SetTextJustify(1, 2);
    DrawTextAlt(Wrap16((x1 + x2) / 2 + 1), Wrap16((y1 + y2) / 2 - 4), text);
    // The justification is shared drawing state, so it goes back to 0, 2 for later texts. The
    // empty text returns before it is changed.
    SetTextJustify(0, 2);
}

void DrawMakerLogo(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float brightness) {
    ShowProgramPicture(x1, y1, x2, y2, Str255("_TOLVANG.GIF"), brightness, 97, 60, -1);
}

void PressMarkButton() {
    // Does nothing unless the screen state is 0.
    if (ScreenFrame.ScreenState != 0) return;
    Program.CurrentCommand = 41;
    // Shows toggle 6 as pressed with state 2 if bit 2 of the mode flags is set, and makes it live
    // whatever the frame mode had stored.
    DrawStatusToggle(6, (ScreenLayout.GraphicModeFlags & 2) != 0, 2);
    ToolBar.FrameButtons[6].flag = 1;
    // Sets one bit and keeps the other view options.
    Params.ViewOptionFlags |= 0x10;
}

} // namespace vumo

namespace vumo {

namespace {

TButtonRect Rect(int x1, int y1, int x2, int y2) {
    return TButtonRect{1, Wrap16(x1), Wrap16(y1), Wrap16(x2), Wrap16(y2)};
}

} // namespace

void RunViewSideMenu(int16_t& choice) {
    HideMouseCursor();
    // The cursor kind is shared, so it is kept and put back after the menu has closed.
    const uint8_t savedKind = Cursor.CursorKind;
    Cursor.CursorKind = 4;
    DrawStatusToggle(1, true, 1);
    const int mx = Win.ScreenMaxX;
    TPopupWindow panel;
    panel.x1 = Wrap16(mx - 149);
    panel.y1 = 80;
    panel.x2 = Wrap16(mx - 4);
    panel.y2 = 404;
    // The panel is 324 pixels high: 324 / 16 = 20 full lines and one for the rest. The saved area
    // must cover it, or parts would stay on the screen.
    panel.lineCount = 21;
    // SaveScreenRect takes both x values before y, unlike the drawing calls around it.
    SaveScreenRect(panel.x1, panel.x2, panel.y1, panel.lineCount, panel.background);
    DrawTitleBarStd(panel.x1, panel.y1, panel.x2, panel.y2, GetText(kGraphicsTitle, -39));
    TButtonRect buttons[14];
    buttons[0] = Rect(panel.x2 - 26, panel.y1 + 4, panel.x2 - 3, panel.y1 + 26);
    DrawTextButton(Str255(), buttons[0], 260, 274, false);
    DrawNamedBitmap(Wrap16(buttons[0].x1 + 3), Wrap16(buttons[0].y1 + 3), 16, 16, Str255("Abbruch"),
                    host::RopSrcCopy);
    static constexpr char kPadGlyphs[9] = {16, 8, 9, 4, 14, 6, 1, 2, 3};
    for (int i = 0; i < 9; ++i) {
        // Nine fields of 40 pixels, row by row. For i = 5 the column is 2 and the row 1, so the
        // field starts at mx - 56 and 154 and becomes choice 6.
        const int l = mx - 136 + 40 * (i % 3), t = 114 + 40 * (i / 3);
        buttons[1 + i] = Rect(l, t, l + 40, t + 40);
        DrawTextButton(Str255(std::string_view(&kPadGlyphs[i], 1)), buttons[1 + i], 260, 274,
                       false);
    }
    // The null entry takes its caption from the program's texts, so the index in both tables must
    // stay the same.
    static const char* const kTexts[4] = {"ZOOM +", "ZOOM -", nullptr, "NORM"};
    static const char* const kIcons[4] = {"GRAFIKZOOMP", "GRAFIKZOOMM", "GRAFIKAlles",
                                          "GRAFIKNorm"};
    for (int i = 0; i < 4; ++i) {
        const int t = 234 + 40 * i;
        buttons[10 + i] = Rect(mx - 136, t, mx - 16, t + 40);
        DrawButton(kTexts[i] ? Str255(kTexts[i]) : GetText(kAllText, -39), Str255(kIcons[i]),
                   buttons[10 + i], 260, 274, 0);
    }
    // The press that opened the menu may still be held and would otherwise pick whatever lies
    // under the mouse.
    WaitMouseRelease();
    // -1 keeps the loop running. The choice is the index in buttons: 0 for closing, 1 to 9 for the
    // pad and 10 to 13 for the four wide buttons.
    choice = -1;
    while (choice < 0) {
        TrackMouse();
        const uint8_t b = GetMouseButtons();
        if (b == 2) {
            for (int i = 0; i < 14 && choice < 0; ++i)
                if (MouseInButton(buttons[i])) choice = Wrap16(i);
        } else if (b >= 4) {
            choice = 0;
        }
    }
    HideMouseCursor();
    Cursor.CursorKind = savedKind;
    RestoreScreenRect(panel.x1, panel.y1, panel.background);
    DrawStatusToggle(1, true, 0);
}

namespace {

// Pixel positions of the rotation pad. t0 is the top of the main part, which lies below y1 when
// the projection strip is shown; px and py anchor the key field and the readout. last is the
// highest button index in use, and index 0 stays free so that 0 can mean no hit.
struct TPadLayout {
    int x1, x2, y1, y2, t0, px, py, last;
    TButtonRect buttons[16];
};

// Pictures for buttons 1 to 9, row by row. The middle one is empty because button 5 is drawn by
// DrawPosButton with a word instead.
const char* const kPadKeys[9] = {"DrehenLiOb",   "DrehenOben", "DrehenReOb",  "DrehenLinks", "",
                                 "DrehenRechts", "DrehenLiUn", "DrehenUnten", "DrehenReUn"};
const char* const kProjectionPictures[4] = {"ProjGitter", "ProjVektor", "ProjPunkt", "ProjFlaech"};

void DrawPosButton(const TPadLayout& p, uint8_t positionMode, int16_t state) {
    static constexpr TColourCode kColours[4] = {260, 274, 3, 12};
    // The mask keeps the lookup within the four colours for any value of positionMode.
    DrawButton(LanguageWord(kWordPositionMode), Str255(), p.buttons[5], 260,
               kColours[positionMode & 3], state);
}

void DrawPadButton(const TPadLayout& p, int i, const TRotationPad& pad, int16_t state) {
    if (i == 5)
        DrawPosButton(p, pad.positionMode, state);
    else if (i >= 1 && i <= 9)
        DrawButton(Str255(" "), Str255(kPadKeys[i - 1]), p.buttons[i], 260, 274, state);
    else if (i == 10)
        DrawButton(Str255("OK"), Str255("OK"), p.buttons[10], 260, 274, state);
    else if (i == 11)
        DrawButton(Str255("Esc"), Str255("Abbruch"), p.buttons[11], 260, 274, state);
    else if (i >= 12 && i <= 15) {
        // Buttons 12 to 15 stand for projections 1 to 4, and the one that matches pad.projection
        // is drawn as chosen.
        DrawTextButton(Str255(), p.buttons[i], 260, 274, pad.projection == i - 11);
        DrawNamedBitmap(Wrap16(p.buttons[i].x1 + 3), Wrap16(p.buttons[i].y1 + 3), 72, 48,
                        Str255(kProjectionPictures[i - 12]), host::RopSrcCopy);
    }
}

Str255 AngleText(float a) {
    char text[16];
    // One decimal in a width of six keeps the readout aligned. The limit 89.99 is therefore shown
    // as 90.0.
    std::snprintf(text, sizeof text, "%6.1f", static_cast<double>(a));
    return Str255(text) + std::string_view("\xF8");
}

void DrawPadReadout(const TPadLayout& p, float a, float b) {
    // Clears both lines first, as the new digits would otherwise be drawn over the old ones.
    FillRectangleRgb(Wrap16(p.px + 4), Wrap16(p.py), Wrap16(p.px + 96), Wrap16(p.py + 27),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    DrawNamedBitmap(Wrap16(p.px + 4), Wrap16(p.py - 3), 32, 16, Str255("_DrehenWiXY"),
                    host::RopSrcCopy);
    SetColour(274);
    ResetDrawMode();
    DrawTextSmall(Wrap16(p.px + 40), Wrap16(p.py), AngleText(a));
    DrawNamedBitmap(Wrap16(p.px + 4), Wrap16(p.py + 15), 32, 16, Str255("_DrehenWiYZ"),
                    host::RopSrcCopy);
    SetColour(274);
    DrawTextSmall(Wrap16(p.px + 40), Wrap16(p.py + 20), AngleText(b));
}

void DrawPadPreview(const TPadLayout& p, float a, float b) {
    // The preview draws in coordinates of its own view port. The old one is restored at the end,
    // because the pad's buttons are drawn in screen coordinates.
    const TViewPortState saved = SaveViewPortState();
    SetViewPort(Wrap16(p.x1 + 4), Wrap16(p.t0 + 4), Wrap16(p.px - 3), Wrap16(p.y2 - 4));
    FillRectangleRgb(0, 0, Wrap16(p.px - 3 - p.x1 - 4), Wrap16(p.y2 - 4 - p.t0 - 4),
                     RgbColour(255, 255, 255));
    struct TFace {
        int corners[4][3];
        TColourCode colour;
    };
    static constexpr TFace kBottom{{{0, 0, 0}, {100, 0, 0}, {100, 80, 0}, {0, 80, 0}}, 9};
    static constexpr TFace kTop{{{0, 0, 28}, {100, 0, 28}, {100, 80, 28}, {0, 80, 28}}, 7};
    static constexpr TFace kBack{{{0, 80, 0}, {100, 80, 0}, {100, 80, 28}, {0, 80, 28}}, 3};
    static constexpr TFace kRight{{{100, 0, 0}, {100, 80, 0}, {100, 80, 28}, {100, 0, 28}}, 8};
    static constexpr TFace kLeft{{{0, 0, 0}, {0, 80, 0}, {0, 80, 28}, {0, 0, 28}}, 8};
    const double pi = 3.14159265358979323846;
    // angleA turns the body about its vertical axis, with the sign reversed, and angleB tilts it
    // towards the viewer. Both come in degrees.
    const double turn = -a * pi / 180.0, tilt = b * pi / 180.0;
    auto draw = [&](const TFace& f) {
        TPoint32 pts[4];
        for (int k = 0; k < 4; ++k) {
            // Turns the corner about the middle of the 100 by 80 base. With a = 0 and b = 30,
            // corner (0, 0, 28) stays at (0, 0) in plan and lands at x = 52, y = 100 - 28 * 0.866
            // - 28 * 0.5 = 62; y grows downwards, so height is subtracted.
            const double dx = f.corners[k][0] - 50.0, dy = f.corners[k][1] - 40.0;
            const double r = std::hypot(dx, dy), ang = std::atan2(dy, dx) + turn;
            const double xr = static_cast<double>(RoundEven(50.0 + r * std::cos(ang)));
            const double yr = static_cast<double>(RoundEven(40.0 + r * std::sin(ang)));
            pts[k].x = Round32(xr + 52);
            pts[k].y =
                Round32(100 + ((yr - 28) * std::cos(tilt) - f.corners[k][2] * std::sin(tilt)));
        }
        SetFillStyle(1, f.colour);
        SetLineStyle(0, 0, 1);
        SetPenColour(1);
        DrawPolygon(4, pts);
    };
    // Three faces are enough for the picture, and later ones cover earlier ones. The sign of a
    // decides which side is seen; at 0 the left one is drawn.
    draw(b < 90 ? kTop : kBottom);
    draw(kBack);
    draw(a < 0 ? kRight : kLeft);
    RestoreViewPortState(saved);
}

} // namespace

void RunViewRotationPad(TRotationPad& pad) {
    HideMouseCursor();
    const uint8_t savedKind = Cursor.CursorKind;
    Cursor.CursorKind = 4;
    TPadLayout p{};
    const int cx = (Win.ScreenMaxX + 1) / 2 - 169;
    // Centres the 338 pixel wide box and rounds its left edge down to a multiple of 8. ScreenMaxX
    // 1023 gives 343, then 336. Integer division rounds towards 0, so a negative position needs
    // its own branch: -5 becomes -8.
    p.x1 = cx >= 0 ? cx / 8 * 8 : -((-cx + 7) / 8 * 8);
    p.x2 = p.x1 + 338;
    p.t0 = (Win.ScreenMaxY + 1) / 2 - 125;
    p.y2 = p.t0 + 202;
    // With projection 0 the strip is left out. Its buttons still get rectangles below, but last =
    // 11 keeps them from being drawn or hit.
    const bool projections = pad.projection > 0;
    p.y1 = projections ? p.t0 - 62 : p.t0;
    p.last = projections ? 15 : 11;
    TPopupWindow box;
    box.x1 = Wrap16(p.x1);
    box.x2 = Wrap16(p.x2);
    box.y1 = Wrap16(p.y1);
    box.y2 = Wrap16(p.y2);
    box.lineCount = Wrap16((p.y2 - p.y1) / 16 + 1);
    OpenPopup(box);
    DrawTitleBarStd(box.x1, box.y1, box.x2, box.y2, Str255());
    if (projections) DrawEtchedLine(Wrap16(p.x1 + 4), Wrap16(p.t0 + 2), Wrap16(p.x2 - 4));
    p.px = p.x2 - 123;
    p.py = p.t0 + 8;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int l = p.px + 40 * c, t = p.t0 + 40 + 40 * r;
            p.buttons[1 + 3 * r + c] = Rect(l, t, l + 40, t + 40);
        }
    p.buttons[10] = Rect(p.px, p.t0 + 160, p.px + 60, p.t0 + 200);
    p.buttons[11] = Rect(p.px + 60, p.t0 + 160, p.px + 120, p.t0 + 200);
    // Four buttons with 6 pixel gaps: q is 308 / 4 = 77, so the last one ends at 6 + 3 * 83 + 77 =
    // 332 of 338. The 72 pixel pictures fit with their 3 pixel inset.
    const int q = (p.x2 - p.x1 - 30) / 4;
    for (int i = 0; i < 4; ++i)
        p.buttons[12 + i] =
            Rect(p.x1 + 6 + i * (q + 6), p.y1 + 6, p.x1 + 6 + i * (q + 6) + q, p.y1 + 60);
    for (int i = 1; i <= p.last; ++i) DrawPadButton(p, i, pad, 0);
    // The angles last shown, compared below to decide whether anything must be redrawn.
    float lastA = pad.angleA, lastB = pad.angleB;
    DrawPadReadout(p, lastA, lastB);
    DrawPadPreview(p, lastA, lastB);
    pad.result = 0;
    WaitMouseRelease();
    bool noneDownBefore = true;
    while (pad.result == 0) {
        TrackMouse();
        const uint8_t b = GetMouseButtons();
        if (b == 2) {
            int hit = 0;
            for (int i = 1; i <= p.last && hit == 0; ++i)
                if (MouseInButton(p.buttons[i])) hit = i;
            if (hit) {
                HideMouseCursor();
                // The projection buttons show the current choice, so they get no pressed look
                // while clicked.
                if (hit <= 11) DrawPadButton(p, hit, pad, 1);
                switch (hit) {
                case 1:
                    // The keys turn by 5 degrees: left and right columns change angleA, upper and
                    // lower rows angleB, and the corners both. The limits are applied once after
                    // the switch.
                    pad.angleA -= 5, pad.angleB += 5;
                    break;
                case 2:
                    pad.angleB += 5;
                    break;
                case 3:
                    pad.angleA += 5, pad.angleB += 5;
                    break;
                case 4:
                    pad.angleA -= 5;
                    break;
                case 5:
                    pad.positionMode =
                        static_cast<uint8_t>(pad.positionMode >= 3 ? 0 : pad.positionMode + 1);
                    break;
                case 6:
                    pad.angleA += 5;
                    break;
                case 7:
                    pad.angleA -= 5, pad.angleB -= 5;
                    break;
                case 8:
                    pad.angleB -= 5;
                    break;
                case 9:
                    pad.angleA += 5, pad.angleB -= 5;
                    break;
                case 10:
                    pad.result = 2;
                    break;
                case 11:
                    pad.result = 3;
                    break;
                default: {
                    const int old = pad.projection;
                    // Set before the redraw, because DrawPadButton compares with pad.projection
                    // and would otherwise leave the old button marked.
                    pad.projection = Wrap16(hit - 11);
                    if (old >= 1 && old <= 4) DrawPadButton(p, old + 11, pad, 0);
                    DrawPadButton(p, hit, pad, 0);
                    break;
                }
                }
                // Rounding happens only after a key has changed an angle, so OK or a mode change
                // leaves a fractional angle from the caller untouched.
                if (pad.angleA != lastA || pad.angleB != lastB) {
                    // Rounds to whole degrees, then limits. From 85 a step gives 90 and then
                    // 89.99; the step back gives 84.99, which rounds to 85 again. Staying below 90
                    // also keeps the preview on its top face.
                    pad.angleA =
                        std::clamp(static_cast<float>(RoundEven(pad.angleA)), -89.99f, 89.99f);
                    pad.angleB =
                        std::clamp(static_cast<float>(RoundEven(pad.angleB)), 0.0f, 89.99f);
                    // At a limit the clamped angle equals the one shown, and the redraw is
                    // skipped.
                    if (pad.angleA != lastA || pad.angleB != lastB) {
                        lastA = pad.angleA;
                        lastB = pad.angleB;
                        DrawPadReadout(p, lastA, lastB);
                        DrawPadPreview(p, lastA, lastB);
                        if (noneDownBefore) Delay(200);
                    }
                    Delay(100);
                }
                if (hit <= 11)
                    DrawPadButton(p, hit == 5 ? 5 : hit, pad, 0);
                else
                    DrawPosButton(p, pad.positionMode, 0);
                WaitMouseRelease();
            }
        }
        noneDownBefore = GetMouseButtons() == 0;
        // Uses the button state read at the start of the pass. The angles and modes were changed
        // in pad itself and are not put back, so a caller that treats 3 as a cancel needs its own
        // copy.
        if (b >= 4) pad.result = 3;
    }
    HideMouseCursor();
    ClosePopup(box);
    Cursor.CursorKind = savedKind;
}

void ClearZoomBoxMode() {
    DrawStatusToggle(5, (ScreenLayout.GraphicModeFlags & 2) != 0, -1);
    // Clears this one option bit after redrawing toggle 5 with state -1. The cast brings the
    // inverted mask, an int, back to eight bits.
    Params.ViewOptionFlags &= static_cast<uint8_t>(~0x20);
}

} // namespace vumo
