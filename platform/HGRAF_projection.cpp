// The projection view panel: the small control window with which the user turns a 3D view
// (a rotation pad, normal and zoom views, the projection mode, OK and Esc, the angle readout,
// optionally the preview kinds), centred over the screen with a shaded preview slab or docked in
// the side panel, where every step goes back to the caller for a redraw.
#include "platform/HGRAF.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_services.h"
#include "platform/HButtons.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"
#include "platform/Rounding.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vumo {

// Keeps the docked panel alive between calls of RunProjectionViewPanel, which returns to the
// caller after each step: the popup, the repeat timer and the button state are found here again.
TProjectionPanel Projection;
VUMO_STATE(Projection, Command);

namespace {

// The panel's layout for one call.
struct TLayout {
    // The frame is x1, y1 to x2, y2; px, py is the corner of the button pad, ry the top of the
    // angle readout and t the top of the part below the kind buttons.
    bool centred = true, kinds = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, px = 0, py = 0, ry = 0, t = 0;
    // Index 0 stays unused, so an index is also the button number in the switches below.
    TButtonRect b[18]; // 1 .. 17
    int count = 13;
};

TButtonRect R(int x1, int y1, int x2, int y2) {
    return TButtonRect{1, Wrap16(x1), Wrap16(y1), Wrap16(x2), Wrap16(y2)};
}

// Computes all rectangles afresh from the screen, so it must be called again whenever the layout
// switches; buttons drawn or hit with an old layout would be in the wrong place.
TLayout BuildLayout(bool centred, bool kinds) {
    TLayout L;
    L.centred = centred, L.kinds = kinds;
    if (centred) {
        int16_t cx = 0, cy = 0;
        GetScreenCentreCell(cx, cy);
        // The integer division puts the left edge on a multiple of 8: cx = 640 gives 471, then
        // 464.
        L.x1 = (cx - 169) / 8 * 8;
        L.x2 = L.x1 + 338;
        L.y1 = cy - 146;
        L.y2 = L.y1 + 244;
        // The window grows upwards for the kind buttons. The lower edge is already fixed, and the
        // larger offsets below put pad and readout where they are without kinds.
        if (kinds) L.y1 -= 62;
        L.px = L.x2 - 123;
        L.py = kinds ? L.y1 + 102 : L.y1 + 40;
        L.ry = kinds ? L.y1 + 70 : L.y1 + 8;
        L.t = kinds ? L.y1 + 62 : L.y1;
    } else {
        L.x1 = ScreenLayout.SidePanelLeft;
        L.x2 = Win.ScreenMaxX;
        L.y1 = View.ViewPort[1] + 160;
        L.y2 = L.y1 + 252;
        L.px = (L.x1 + L.x2) / 2 - 62;
        L.py = L.y1 + 44;
        L.ry = L.y1 + 12;
        L.t = L.y1;
    }
    const int px = L.px, py = L.py;
    L.b[1] = R(px, py, px + 60, py + 40);
    L.b[2] = R(px + 60, py, px + 120, py + 40);
    // Three rows of three: k = 5 is button 8 at px + 80, py + 80, the middle of the right column.
    // The centre, k = 4, is the mode button 7.
    for (int k = 0; k < 9; ++k) {
        const int x = px + 40 * (k % 3), y = py + 40 + 40 * (k / 3);
        L.b[3 + k] = R(x, y, x + 40, y + 40);
    }
    L.b[12] = R(px, py + 160, px + 60, py + 200);
    L.b[13] = R(px + 60, py + 160, px + 120, py + 200);
    if (kinds) {
        // Four buttons and five gaps of 6 share the width: 338 gives 77 per button, and the last
        // one ends 6 before the right edge.
        const int w = (L.x2 - L.x1 - 30) / 4;
        for (int k = 0; k < 4; ++k)
            L.b[14 + k] =
                R(L.x1 + 6 + k * (w + 6), L.y1 + 6, L.x1 + 6 + k * (w + 6) + w, L.y1 + 60);
        L.count = 17;
    }
    return L;
}

// Indexed by button number minus 3. The empty entry belongs to button 7, which DrawPanelButton
// handles as a text button before it reaches this table.
constexpr const char* kPadIcons[9] = {"DrehenLiOb", "DrehenOben",   "DrehenReOb", "DrehenLinks",
                                      "",           "DrehenRechts", "DrehenLiUn", "DrehenUnten",
                                      "DrehenReUn"};
constexpr const char* kKindPictures[4] = {"ProjGitter", "ProjVektor", "ProjPunkt", "ProjFlaech"};

// The panel keeps mode within 0 to 3, so the default case stands for mode 0.
TColourCode ModeColour(uint8_t mode) {
    switch (mode) {
    case 1:
        return 274;
    case 2:
        return 3;
    case 3:
        return 12;
    default:
        return 260; // the button's own fill: the text does not show
    }
}

// Draws one button by its number, pressed or released. Button 1 switches the layout and has a
// different face in each, so L must be the layout now on screen.
void DrawPanelButton(const TLayout& L, int i, bool pressed, uint8_t mode) {
    const TButtonRect& r = L.b[i];
    const int16_t state = pressed ? 1 : 0;
    switch (i) {
    case 1:
        if (L.centred)
            DrawButton("Graf", "ProjNormZoom", r, 260, 274, state);
        else
            DrawButton("Norm", "_ProjNorm1", r, 260, 274, state);
        break;
    case 2:
        DrawIconButton("ProjNZoom", r, ColourCodeToRgb(260), pressed);
        break;
    case 7:
        DrawTextButton(LanguageWord(kWordPositionMode), r, 260, ModeColour(mode), pressed);
        break;
    case 12:
        DrawButton("OK", "OK", r, 260, 274, state);
        break;
    case 13:
        DrawButton("Esc", "Abbruch", r, 260, 274, state);
        break;
    default:
        if (i >= 3 && i <= 11)
            DrawIconButton(kPadIcons[i - 3], r, ColourCodeToRgb(260), pressed);
        else if (i >= 14 && i <= 17)
            DrawIconButton(kKindPictures[i - 14], r, ColourCodeToRgb(260), pressed);
        break;
    }
}

// Writes one decimal and the degree sign (0xB0 in Latin-1). The limit 89.99 therefore reads as
// 90.0.
Str255 AngleText(float angle) {
    char text[24];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(angle));
    return Str255(text) + static_cast<char>(0xB0);
}

void DrawReadout(const TLayout& L, float a, float b) {
    HideMouseCursor();
    // Clears the field first, or digits of a longer old value would remain beside the new text.
    FillRectangleRgb(Wrap16(L.px + 6), Wrap16(L.ry - 4), Wrap16(L.px + 114), Wrap16(L.ry + 31),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    DrawNamedBitmap(Wrap16(L.px + 14), Wrap16(L.ry - 3), 32, 16, "_DrehenWiXY", host::RopSrcCopy);
    DrawNamedBitmap(Wrap16(L.px + 14), Wrap16(L.ry + 15), 32, 16, "_DrehenWiYZ", host::RopSrcCopy);
    SetColour(274);
    DrawTextSmall(Wrap16(L.px + 66), Wrap16(L.ry), AngleText(a));
    DrawTextSmall(Wrap16(L.px + 66), Wrap16(L.ry + 20), AngleText(b));
}

// Shows the angles on a slab of 100 x 80 x 28, turned by a and tilted by b. The docked layout has
// no preview, so nothing is drawn there.
void DrawPreview(const TLayout& L, float a, float b) {
    if (!L.centred) return;
    HideMouseCursor();
    const int ox = L.x1 + 4, oy = L.t + 4;
    SetColour(261);
    SetFillStyle(1, 261);
    FillRectangleRgb(Wrap16(ox), Wrap16(oy), Wrap16(L.px - 3), Wrap16(L.y2 - 4),
                     ColourCodeToRgb(261));
    struct TCorner {
        float x, y, z;
    };
    struct TFace {
        TCorner c[4];
        TColourCode colour;
    };
    const TFace bottom{{{0, 0, 0}, {100, 0, 0}, {100, 80, 0}, {0, 80, 0}}, 9};
    const TFace top{{{0, 0, 28}, {100, 0, 28}, {100, 80, 28}, {0, 80, 28}}, 7};
    const TFace back{{{0, 80, 0}, {100, 80, 0}, {100, 80, 28}, {0, 80, 28}}, 3};
    const TFace right{{{100, 0, 0}, {100, 80, 0}, {100, 80, 28}, {100, 0, 28}}, 8};
    const TFace left{{{0, 0, 0}, {0, 80, 0}, {0, 80, 28}, {0, 0, 28}}, 8};
    const double turn = -static_cast<double>(a) * std::numbers::pi / 180.0;
    const double tilt = static_cast<double>(b) * std::numbers::pi / 180.0;
    const auto draw = [&](const TFace& f) {
        TPoint32 p[5];
        for (int k = 0; k < 4; ++k) {
            // Turned about the slab's plan centre by its polar angle and radius.
            const double dx = f.c[k].x - 50.0, dy = f.c[k].y - 40.0;
            const double r = std::hypot(dx, dy), phi = std::atan2(dy, dx) + turn;
            const double x = 50.0 + r * std::cos(phi), y = 40.0 + r * std::sin(phi);
            // With b = 0 the height z drops out and the slab is seen in plan: for a = 0 the corner
            // (0, 0, 0) lands at ox + 52, oy + 72. Towards 90 degrees the depth y fades instead
            // and z takes over, so a corner at z = 28 nears oy + 72 and one at z = 0 nears oy +
            // 100.
            p[k].x = ox + static_cast<int32_t>(RoundEven(x + 52.0));
            p[k].y = oy + static_cast<int32_t>(RoundEven((y - 28.0) * std::cos(tilt) -
                                                         f.c[k].z * std::sin(tilt) + 100.0));
        }
        // Closes the outline by repeating the first corner as the fifth point.
        p[4] = p[0];
        SetFillStyle(1, f.colour);
        SetDrawMode(13);
        SetPenColour(1);
        DrawPolygon(5, p);
    };
    // There is no depth test, so the order decides what lies in front: the side face comes last,
    // and the sign of a selects which side that is.
    draw(b >= 90 ? bottom : top);
    draw(back);
    draw(a >= 0 ? left : right);
    ResetDrawMode();
}

void DrawPanel(const TLayout& L, float a, float b, int16_t kind, uint8_t mode) {
    HideMouseCursor();
    DrawTitleBar(Wrap16(L.x1), Wrap16(L.y1), Wrap16(L.x2), Wrap16(L.y2), Str255(),
                 L.centred ? 1 : 10);
    if (L.kinds) {
        DrawEtchedLine(Wrap16(L.x1 + 4), Wrap16(L.y1 + 2), Wrap16(L.x2 - 4));
        // Button 14 stands for kind 1, so the chosen kind's button is drawn pressed and the others
        // released.
        for (int k = 14; k <= 17; ++k) DrawPanelButton(L, k, kind == k - 13, mode);
    }
    for (int k = 1; k <= 13; ++k) DrawPanelButton(L, k, false, mode);
    DrawReadout(L, a, b);
    DrawPreview(L, a, b);
}

void OpenPanelPopup(TProjectionPanelState& s, const TLayout& L) {
    // Starts from an empty popup, so one that is still open must be closed with ClosePopup before
    // this call or its data is overwritten.
    s.popup = TPopupWindow{};
    s.popup.x1 = Wrap16(L.x1), s.popup.y1 = Wrap16(L.y1), s.popup.x2 = Wrap16(L.x2),
    s.popup.y2 = Wrap16(L.y2);
    // Height in rows of 16 pixels, rounded down plus one: 244 gives 16.
    s.popup.lineCount = Wrap16((L.y2 - L.y1) / 16 + 1);
    OpenPopup(s.popup);
    s.open = 1;
}

void SaveSettings(float a, float b, bool centred, uint8_t mode) {
    // Reads the group before writing it, so that its other fields keep their values.
    auto g5 = ReadGroup<TPathViewSettings>();
    g5.ProjectionB = b;
    g5.ProjectionA = a;
    g5.ProjectionLayout = centred ? 1 : 0;
    g5.ProjectionMode = mode;
    WriteGroup(g5);
}

} // namespace

// Runs the panel until result is set: 2 or 92 for OK (centred or docked), 3 for cancel, 97 for a
// docked angle step, 98 for a docked redraw and 99 for button 2. The angles and mode passed in are
// overwritten from the stored settings, which is why a docked step saves them before it returns.
void RunProjectionViewPanel(float& a, float& b, int16_t& kind, uint8_t& result, uint8_t& mode) {
    SetArrowCursor();
    const auto g5 = ReadGroup<TPathViewSettings>();
    b = g5.ProjectionB;
    a = g5.ProjectionA;
    bool centred = g5.ProjectionLayout == 1;
    mode = g5.ProjectionMode & 3;
    const bool kinds = kind > 0;
    TLayout L = BuildLayout(centred, kinds);
    auto& state = Projection.State;
    // A panel left open by the previous call is used again with its timers; otherwise a new one
    // starts with no delay, so the first press acts at once.
    if (!state || !state->open) {
        state = std::make_unique<TProjectionPanelState>();
        state->lastTick = 0, state->delay = 0, state->buttonsWereUp = 1;
        OpenPanelPopup(*state, L);
    }
    TProjectionPanelState& s = *state;
    DrawPanel(L, a, b, kind, mode);
    result = 0;
    float rememberedA = a, rememberedB = b;

    while (result == 0) {
        // Once the button is up, the long first delay is dropped, so a quick second click waits no
        // more than 70 ticks.
        if (GetMouseButtons() == 0 && s.delay > 70) s.delay = 70;
        while (GetMouseButtons() != 0 &&
               static_cast<int32_t>(GetTicks() - static_cast<uint32_t>(s.lastTick)) <= s.delay)
            PumpAndUpdateButtons(); // auto-repeat: a held button acts again after the delay
        TrackMouse();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 4) {
            result = 3;
            break;
        }
        int pressed = 0;
        // The search ends at the first hit, so where two buttons meet the lower number wins.
        // Without kinds, count stops it at 13, before the unset rectangles.
        if (buttons == 2)
            for (int i = 1; i <= L.count && pressed == 0; ++i)
                if (MouseInRect(L.b[i])) pressed = i;
        // Buttons 14 to 17 are left out, because their pressed look marks the chosen kind and has
        // to stay.
        if (pressed >= 1 && pressed <= 13) DrawPanelButton(L, pressed, true, mode);
        switch (pressed) {
        case 1:
            // The popup closes while it still has its old place; only then are the layout rebuilt
            // and the popup opened anew. Going docked returns to the caller, going centred stays
            // in the loop.
            ClosePopup(s.popup);
            s.open = 0;
            centred = !centred;
            L = BuildLayout(centred, kinds);
            OpenPanelPopup(s, L);
            DrawPanel(L, a, b, kind, mode);
            if (!centred) {
                result = 98;
                SaveSettings(a, b, centred, mode);
            }
            break;
        case 2:
            // Button 2 always ends docked, whichever layout it was pressed in.
            if (centred) {
                ClosePopup(s.popup);
                centred = false;
                L = BuildLayout(centred, kinds);
                OpenPanelPopup(s, L);
                DrawPanel(L, a, b, kind, mode);
            }
            result = 99;
            SaveSettings(a, b, centred, mode);
            break;
        case 3:
            a -= 5, b += 5;
            break;
        case 4:
            b += 5;
            break;
        case 5:
            a += 5, b += 5;
            break;
        case 6:
            a -= 5;
            break;
        case 7:
            mode = static_cast<uint8_t>((mode + 1) % 4);
            // The repeat delay is only renewed by a change of angle, so without this wait a held
            // button would run through the modes.
            WaitMouseRelease();
            break;
        case 8:
            a += 5;
            break;
        case 9:
            a -= 5, b -= 5;
            break;
        case 10:
            b -= 5;
            break;
        case 11:
            a += 5, b -= 5;
            break;
        case 12:
            result = centred ? 2 : 92;
            SaveSettings(a, b, centred, mode);
            break;
        case 13:
            result = 3;
            break;
        case 14:
        case 15:
        case 16:
        case 17:
            // Releases the old kind's button first; a kind outside 1 to 4 has none.
            if (kind >= 1 && kind <= 4) DrawPanelButton(L, kind + 13, false, mode);
            kind = static_cast<int16_t>(pressed - 13);
            DrawPanelButton(L, pressed, true, mode);
            break;
        default:
            break;
        }
        // Compared twice because rounding and clamping can undo the step: 89.99 + 5 becomes 95 and
        // then 89.99 again, and nothing is redrawn. One step back gives 84.99, rounded to 85.
        if (a != rememberedA || b != rememberedB) {
            a = std::clamp(static_cast<float>(RoundEven(a)), -89.99f, 89.99f);
            b = std::clamp(static_cast<float>(RoundEven(b)), 0.0f, 89.99f);
            if (a != rememberedA || b != rememberedB) {
                rememberedA = a, rememberedB = b;
                DrawReadout(L, a, b);
                if (centred)
                    DrawPreview(L, a, b);
                else {
                    result = 97;
                    SaveSettings(a, b, centred, mode);
                }
                if (centred) s.lastTick = static_cast<int32_t>(GetTicks());
                // buttonsWereUp still describes the end of the previous pass: a fresh press waits
                // 500 ticks before it repeats, a held one 70.
                s.delay = s.buttonsWereUp ? 500 : 70;
            }
        }
        if (pressed >= 1 && pressed <= 13 && s.open) DrawPanelButton(L, pressed, false, mode);
        s.buttonsWereUp = GetMouseButtons() == 0 ? 1 : 0;
        // The screen needs repainting: the panel draws itself again, and when docked it also
        // returns so that the caller can redraw the view.
        if (ScreenFrame.ScreenState != 0) {
            DrawPanel(L, a, b, kind, mode);
            ScreenFrame.ScreenState = 0;
            if (!centred) result = 98;
        }
    }
    // These results end the panel. After the others it stays open for the next call; s refers into
    // state and must not be used after the reset.
    if (result == 2 || result == 3 || result == 92 || (result == 99 && kinds)) {
        ClosePopup(s.popup);
        state.reset();
    } else {
        // Stamped on return, so the time the caller spends redrawing counts towards the repeat
        // delay.
        s.lastTick = static_cast<int32_t>(GetTicks());
    }
}

} // namespace vumo
