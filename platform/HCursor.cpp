#include "platform/HCursor.h"

#include "platform/H3SYS.h"

namespace vumo {

TCursorState Cursor;

namespace {

// The platform pointers as system pointer shapes: the program's own cursor pictures become
// the nearest system shapes (the relief cursor a crosshair, the help cursor a hand).
void SetPointer(TPlatformPointer p) {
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

bool KindChanged() {
    return Cursor.CursorKind != Cursor.CursorKindBase;
}

void XorMode() {
    SetDrawModeColour(7, 12);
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
    if (Cursor.ToolCircleRadius > 4) {
        TPoint32 pts[41];
        for (int i = 0; i < 40; ++i)
            pts[i] = TPoint32{x + Cursor.ToolCirclePoints[i].x, y + Cursor.ToolCirclePoints[i].y};
        pts[40] = pts[0];
        DrawPolyline(41, pts);
    }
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

uint8_t DrawMouseCursor(int16_t x, int16_t y) {
    const uint8_t kind = Cursor.CursorKind & 0x7F;
    switch (kind) {
    case 0:
    case 1:
        if (Cursor.CursorLinePattern == 0x7070) {
            if (KindChanged()) SetArrowOrWaitCursor();
        } else {
            SetPointer(TPlatformPointer::Hidden);
            if (Cursor.CursorKind == 0)
                SetLineStyle(4, Cursor.CursorLinePattern, 1);
            else
                SetLineStyle(0, 0, 1);
            XorMode();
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
        for (const auto& s : kArrow)
            DrawLine(static_cast<int16_t>(x + s.a), static_cast<int16_t>(y + s.row),
                     static_cast<int16_t>(x + s.b), static_cast<int16_t>(y + s.row));
        break;
    default:
        if (kind >= 5 && kind <= 13 && KindChanged()) SetPointer(TPlatformPointer::Cross);
        break; // 15 .. 125: nothing
    }
    Cursor.CursorDrawn = 1;
    Cursor.CursorKindBase = Cursor.CursorKind;
    return Cursor.CursorKind;
}

void HideMouseCursor() {
    if (!Cursor.CursorDrawn) return;
    if ((Cursor.CursorKind & 0x7F) != 4) DrawMouseCursor(Cursor.MouseX, Cursor.MouseY);
    Cursor.CursorDrawn = 0;
}

} // namespace vumo
