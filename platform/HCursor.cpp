/*
 * Shows the mouse cursor either as a system pointer or as lines drawn by exclusive-or into the
 * picture, and keeps these lines out of popups. DrawMouseCursor chooses the way by CursorKind, and
 * HideMouseCursor removes drawn lines by drawing them once more at the stored position. Kind,
 * position, sizes, clip region and shields must therefore stay the same between the two calls, and
 * whoever paints over the picture hides the cursor first. KeepCursorOut and LetCursorIn maintain
 * the shields, the popup areas that the drawing leaves out.
 */
#include "platform/HCursor.h"

#include "platform/H3SYS.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vumo {

TCursorState Cursor;
VUMO_STATE(Cursor, Program);

namespace {

// The platform pointers as system pointer shapes: the program's own cursor pictures become
// the nearest system shapes (the relief cursor a crosshair, the help cursor a hand).
void SetPointer(TPlatformPointer p) {
    // Noted before the host check, so the state is right even when no host is installed.
    Cursor.Pointer = p;
    if (!host::Installed()) return;
    auto& host = host::Current();
    host.ShowSystemCursor(p != TPlatformPointer::Hidden);
    using Shape = host::Backend::PointerShape;
    switch (p) {
    case TPlatformPointer::Wait:
        host.SetPointerShape(Shape::Wait);
        break;
    case TPlatformPointer::Cross:
    case TPlatformPointer::Relief:
        host.SetPointerShape(Shape::Cross);
        break;
    case TPlatformPointer::Help:
        host.SetPointerShape(Shape::Hand);
        break;
    case TPlatformPointer::Arrow:
        host.SetPointerShape(Shape::Arrow);
        break;
    case TPlatformPointer::Hidden:
        break;
    }
}

// Compares the whole byte, including the top bit that the drawing masks off. DrawMouseCursor sets
// the base only after drawing, so the first drawing after a change sees the difference and later
// ones leave the system pointer alone.
bool KindChanged() {
    return Cursor.CursorKind != Cursor.CursorKindBase;
}

void XorMode() {
    SetDrawModeColour(7, 12);
}

void DrawCursorShape(uint8_t kind, int16_t x, int16_t y);

// A shield lasts while its saved area exists: a popup closed by any way ends it.
bool ShieldLive(const TCursorShield& s) {
    // Background 0 marks a free slot.
    return s.background != 0 && BitmapSurface(s.background) != nullptr;
}

bool InsideShield(int x, int y) {
    for (const TCursorShield& s : Cursor.Shields)
        if (ShieldLive(s) && x >= s.x1 && x <= s.x2 && y >= s.y1 && y <= s.y2) return true;
    return false;
}

// Runs the drawing once for each piece of the clip region that no shield covers. The pieces
// are disjoint bands, so that an exclusive-or drawing touches every pixel outside the popups
// exactly once and is undone by the same call; the clipped lines keep their pixels and dashes.
template <class Draw> void OutsideShields(Draw draw) {
    // Each piece is drawn by narrowing the clip region of GlobalDC itself, so the old limits are
    // kept here and put back at the end.
    const int left = GlobalDC.clipLeft, top = GlobalDC.clipTop, right = GlobalDC.clipRight,
              bottom = GlobalDC.clipBottom;
    struct Box {
        int x1, y1, x2, y2; // device pixels, right and bottom excluded
    };
    std::vector<Box> boxes;
    for (const TCursorShield& s : Cursor.Shields) {
        if (!ShieldLive(s)) continue;
        // The origin turns view coordinates into device pixels, and the added 1 turns the included
        // last pixel into an excluded edge.
        const Box b{std::max(left, GlobalDC.originX + s.x1), std::max(top, GlobalDC.originY + s.y1),
                    std::min(right, GlobalDC.originX + s.x2 + 1),
                    std::min(bottom, GlobalDC.originY + s.y2 + 1)};
        // Shields that lie wholly outside the clip region drop out here.
        if (b.x1 < b.x2 && b.y1 < b.y2) boxes.push_back(b);
    }
    if (boxes.empty()) {
        draw();
        return;
    }
    // The edges of all boxes cut the region into bands: a clip from 0 to 100 and a box from 20 to
    // 60 give 0-20, 20-60 and 60-100.
    std::vector<int> ys{top, bottom};
    for (const Box& b : boxes) ys.insert(ys.end(), {b.y1, b.y2});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int y1 = ys[i], y2 = ys[i + 1];
        std::vector<std::pair<int, int>> covered;
        // Since every box edge is also a band edge, a box covers a band in its full height or not
        // at all.
        for (const Box& b : boxes)
            if (b.y1 <= y1 && b.y2 >= y2) covered.emplace_back(b.x1, b.x2);
        std::sort(covered.begin(), covered.end());
        int x = left;
        auto piece = [&](int x2) {
            if (x2 <= x) return;
            GlobalDC.clipLeft = x, GlobalDC.clipTop = y1;
            GlobalDC.clipRight = x2, GlobalDC.clipBottom = y2;
            draw();
        };
        // Walks from left to right over the gaps. In a region from 0 to 100 with 20-50 and 40-70
        // covered, it draws 0-20, skips the overlap and ends with 70-100. The maximum keeps x from
        // moving back when one box lies inside another.
        for (const auto& [c1, c2] : covered) {
            piece(c1);
            x = std::max(x, c2);
        }
        piece(right);
    }
    GlobalDC.clipLeft = left, GlobalDC.clipTop = top;
    GlobalDC.clipRight = right, GlobalDC.clipBottom = bottom;
}

// The self-drawn arrow: spans [a, b) on the rows below the hot spot.
struct ArrowSpan {
    int8_t row, a, b;
};
// clang-format off
constexpr ArrowSpan kArrow[] = {
    {1, 0, 1},   {2, 0, 2},   {3, 0, 3},   {4, 0, 4},   {5, 0, 4},  {6, 0, 5},  {7, 0, 6},  {8, 0, 7},
    {9, 0, 8},   {10, 0, 9},  {11, 0, 10}, {12, 0, 11}, {13, 0, 7}, {14, 0, 3}, {15, 0, 2}, {16, 0, 1},
    {14, 5, 7},  {15, 5, 7},  {16, 5, 7},  {17, 6, 8},  {18, 6, 8}, {19, 7, 9}, {20, 7, 9}, {21, 8, 10},
    {22, 8, 10}};
// clang-format on

} // namespace

void DrawToolCircleCursor(int16_t x, int16_t y) {
    XorMode();
    SetLineStyle(0, 0, 1);
    // The circle is a closed line through 40 prepared offsets, the first point repeated as the
    // 41st. Up to radius 4 it is left out.
    if (Cursor.ToolCircleRadius > 4) {
        TPoint32 pts[41];
        for (int i = 0; i < 40; ++i)
            pts[i] = TPoint32{x + Cursor.ToolCirclePoints[i].x, y + Cursor.ToolCirclePoints[i].y};
        pts[40] = pts[0];
        DrawPolyline(41, pts);
    }
    // The pick area is a square around the hot spot: radius 5 at x 100 reaches from 95 to 105.
    if (Cursor.PickRadius > 0) {
        const int r = Cursor.PickRadius;
        DrawFrame(static_cast<int16_t>(x - r), static_cast<int16_t>(y - r),
                  static_cast<int16_t>(x + r), static_cast<int16_t>(y + r));
    }
}

void DrawBoxCursor(int16_t x, int16_t y) {
    XorMode();
    const int w = Cursor.BoxCursorHalfWidth, h = Cursor.BoxCursorHalfHeight;
    DrawFrame(static_cast<int16_t>(x - w), static_cast<int16_t>(y - h), static_cast<int16_t>(x + w),
              static_cast<int16_t>(y + h));
}

void SetArrowOrWaitCursor() {
    SetPointer(Cursor.BusyCursor ? TPlatformPointer::Wait : TPlatformPointer::Arrow);
}

// Takes the first slot whose saved area is gone. The corners may come in any order, as they are
// sorted here for the test in InsideShield. Call it while the cursor is hidden, or the removing
// drawing would cover other pixels than the first.
void KeepCursorOut(TBitmap background, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (background == 0) return;
    TCursorShield* slot = nullptr;
    for (TCursorShield& s : Cursor.Shields)
        if (!ShieldLive(s)) {
            slot = &s;
            break;
        }
    // With every shield in use the oldest gives way.
    if (!slot) {
        // Moves the others one place down, which drops the first and frees the last slot.
        std::move(std::begin(Cursor.Shields) + 1, std::end(Cursor.Shields),
                  std::begin(Cursor.Shields));
        slot = &Cursor.Shields[kCursorShields - 1];
    }
    *slot = TCursorShield{background, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                          std::max(y1, y2)};
}

void LetCursorIn(TBitmap background) {
    for (TCursorShield& s : Cursor.Shields)
        if (s.background == background) s = TCursorShield{};
}

uint8_t DrawMouseCursor(int16_t x, int16_t y) {
    // The top bit does not select a shape: 0x84 is drawn like 4.
    const uint8_t kind = Cursor.CursorKind & 0x7F;
    // Over a popup the view's self-drawn cursors give way to the platform arrow.
    const bool selfDrawn = kind <= 1 || kind == 3 || kind == 127;
    // Nothing is drawn into the picture here. HideMouseCursor comes through the same branch for
    // the same position, so it does not leave stray lines either.
    if (selfDrawn && InsideShield(x, y)) {
        SetArrowOrWaitCursor();
        Cursor.CursorDrawn = 1;
        Cursor.CursorKindBase = Cursor.CursorKind;
        return Cursor.CursorKind;
    }
    if (selfDrawn)
        OutsideShields([&] { DrawCursorShape(kind, x, y); });
    else
        DrawCursorShape(kind, x, y);
    Cursor.CursorDrawn = 1;
    Cursor.CursorKindBase = Cursor.CursorKind;
    return Cursor.CursorKind;
}

namespace {

void DrawCursorShape(uint8_t kind, int16_t x, int16_t y) {
    switch (kind) {
    case 0:
    case 1:
        // With this pattern the platform arrow replaces the crosshair; the tool circle is still
        // drawn around it.
        if (Cursor.CursorLinePattern == 0x7070) {
            if (KindChanged()) SetArrowOrWaitCursor();
        } else {
            // Set at each drawing, not only on a change of kind, because the arrow may have been
            // shown over a popup under the same kind.
            SetPointer(TPlatformPointer::Hidden);
            if (Cursor.CursorKind == 0)
                SetLineStyle(4, Cursor.CursorLinePattern, 1);
            else
                SetLineStyle(0, 0, 1);
            XorMode();
            // The lines begin 14 pixels before the left and top edges of the view; the vertical
            // one runs down to the bottom of the screen.
            DrawLine(static_cast<int16_t>(Gfx.GraphView[0] - 14), y, Gfx.GraphView[2], y);
            DrawLine(x, static_cast<int16_t>(Gfx.GraphView[1] - 14), x, Win.ScreenMaxY);
        }
        DrawToolCircleCursor(x, y);
        break;
    case 2:
        SetPointer(TPlatformPointer::Hidden);
        break;
    case 3:
        DrawBoxCursor(x, y);
        break;
    case 4:
        if (KindChanged()) SetArrowOrWaitCursor();
        break;
    case 14:
        if (KindChanged()) SetPointer(TPlatformPointer::Relief);
        break;
    case 126:
        if (KindChanged()) SetPointer(TPlatformPointer::Help);
        break;
    case 127:
        SetPointer(TPlatformPointer::Hidden);
        XorMode();
        SetLineStyle(0, 0, 1);
        // Rows 14 to 16 have two spans each. They must not overlap, as exclusive-or would clear
        // the shared pixels again.
        for (const auto& s : kArrow)
            DrawLine(static_cast<int16_t>(x + s.a), static_cast<int16_t>(y + s.row),
                     static_cast<int16_t>(x + s.b), static_cast<int16_t>(y + s.row));
        break;
    default:
        if (kind >= 5 && kind <= 13 && KindChanged()) SetPointer(TPlatformPointer::Cross);
        break; // 15 .. 125: nothing
    }
}

} // namespace

void HideMouseCursor() {
    if (!Cursor.CursorDrawn) return;
    // Drawing again removes the lines. Kind 4 is a system pointer only and has nothing to remove.
    if ((Cursor.CursorKind & 0x7F) != 4) DrawMouseCursor(Cursor.MouseX, Cursor.MouseY);
    // Must follow the drawing, since DrawMouseCursor sets the flag to 1.
    Cursor.CursorDrawn = 0;
}

} // namespace vumo
