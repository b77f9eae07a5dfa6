// The measuring commands and their readouts.
#include "construct/Measure.h"

#include "construct/Construction_context.h"
#include "construct/EditCommon.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "platform/TextCursor.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Selection.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

namespace {

// Measures between picked points or from a kept origin and writes the values as text into the
// readout rows. Picks snap to a nearby node where one is found, and the format functions turn the
// resulting records into strings. Boxes, crosses, markers and rubber lines are drawn by inversion,
// so a second identical call removes them; each command must therefore repeat its drawing with
// unchanged coordinates before it ends. The rubber-band origin is read from the general settings
// at the start and stored again when the command finishes.
Str255 Number(double v) {
    return TrimLeadingBlanks(FormatFloat(14, 4, static_cast<float>(v)).view());
}
} // namespace

// The arctangent covers only -90 to 90 degrees, so directions to the left get 180 added: (-1, 1)
// gives 135 and (-1, -1) gives 225, while (1, -1) stays -45. Vertical directions are handled first
// to avoid dividing by zero, and two equal points read 90.
double ReadoutAngle(double dx, double dy) {
    if (dx == 0) return dy >= 0 ? 90.0 : -90.0;
    double a = std::atan(dy / dx) * 180.0 / kPi;
    if (dx < 0) a += 180.0;
    return a;
}

// From (1, 2) to (4, 6) the text is "dx=3.0000  dy=4.0000  R=5.0000  Wi=53.1301".
Str255 FormatDistanceReadout(const TVectorRecord& from, const TVectorRecord& to) {
    const double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(to.Y) - from.Y;
    return Str255("dx=") + Number(dx).view() + "  dy=" + Number(dy).view() +
           "  R=" + Number(std::hypot(dx, dy)).view() +
           "  Wi=" + Number(ReadoutAngle(dx, dy)).view();
}

void FormatPositionReadout(const TVectorRecord& p, Str255& line1, Str255& line2) {
    const TAreaRect& w = View.WorkArea;
    line1 = Str255("X =") + Number(p.X).view() + "  Y =" + Number(p.Y).view() +
            "  Z =" + Number(p.Z).view();
    const auto name = [](int16_t n) {
        return TrimTrailingSpaces(TrimLeadingBlanks(GetText(n, 3).view()).view());
    };
    // The second line gives the distances to the left, lower, right and upper edges, negative
    // beyond an edge. In an area from (0, 0) to (100, 50) the point (30, 20) gives 30, 20, 70 and
    // 30.
    line2 = name(2873) + "=" + Number(p.X - w.lowerLeft.X).view() + " " + name(2874).view() + "=" +
            Number(p.Y - w.lowerLeft.Y).view() + " " + name(2875).view() + "=" +
            Number(w.upperRight.X - p.X).view() + " " + name(2876).view() + "=" +
            Number(w.upperRight.Y - p.Y).view();
}

TVectorRecord MeasureOriginSetting() {
    const auto g = ReadGroup<TGeneralSettings>();
    return TVectorRecord{OpLine, g.MeasureOriginX, g.MeasureOriginY, 0.0f};
}

void StoreMeasureOrigin(const TVectorRecord& origin) {
    // The whole group is read and written back so that its other settings survive.
    auto g = ReadGroup<TGeneralSettings>();
    g.MeasureOriginX = origin.X;
    g.MeasureOriginY = origin.Y;
    WriteGroup(g);
}

namespace {

void BoxXor(const TVectorRecord& r) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, 12);
    DrawWorldBox(2, r.X, r.Y);
}

// A picked point snapped to the nearest node of the shown layers (allLayers) or of the active
// layer; false for a right click.
bool PickMeasurePoint(uint16_t prompt, bool allLayers, TVectorRecord& r) {
    TH2RRecord p;
    Str255 text;
    ReadMessageText39(prompt, text);
    InputPoint(text, p);
    if (p.Op == 0) return false;
    r = TVectorRecord{OpLine, p.X, p.Y, 0.0f};
    if (allLayers) {
        FindNearestRecordOnLayers(r, 8);
    } else {
        int32_t k = 0;
        FindNearestRecordFull(CurrentLayerFileName().view(), r, k, 0);
    }
    // A search that finds no node leaves op 0, and the point as clicked is used instead.
    if (r.Op == 0) r = TVectorRecord{OpLine, p.X, p.Y, 0.0f};
    // The box stays on the screen; the caller removes it with a second BoxXor of the same record.
    BoxXor(r);
    return true;
}

void ShowReadoutRow(int16_t row, const Str255& text) {
    HideMouseCursor();
    WriteCellTextPlain(1, row, text, 261, 274);
}

void DrawCross(const TVectorRecord& p) {
    const TAreaRect& w = View.WorkArea;
    DrawSegmentXor({OpLine, w.lowerLeft.X, p.Y, 0}, {OpLine, w.upperRight.X, p.Y, 0}, 12);
    DrawSegmentXor({OpLine, p.X, w.lowerLeft.Y, 0}, {OpLine, p.X, w.upperRight.Y, 0}, 12);
}

} // namespace

// The mode is a set of bits: 8 without 16 searches all shown layers, 4 draws the points of relief
// layers first, and a nonzero value in the low two bits selects the position readout. So 12
// measures two points and 13 one position, both over all shown layers.
void MeasurePoints(uint8_t mode) {
    const bool allLayers = (mode & 0x18) == 8;
    if (allLayers) {
        MergeSelectionIntoActiveLayer();
        if (!AnyLayerFileNotEmpty(0)) {
            ShowErrorByNumber(42);
            return;
        }
    }
    if (mode & 4)
        for (int16_t i = 0; i <= LayerFiles.HighestLayer; ++i)
            if (LayerReliefFlag(i)) DrawPointsInView(LayerFileName(i), 0);
    TVectorRecord p, q;
    if ((mode & 3) == 0) {
        if (!PickMeasurePoint(11, allLayers, p)) {
            DrawCommandBar();
            return;
        }
        WaitMouseRelease();
        const bool second = PickMeasurePoint(12, allLayers, q);
        if (second) {
            ShowReadoutRow(2, FormatDistanceReadout(p, q));
            WaitMouseRelease();
            WaitKeyOrClick();
            BoxXor(q);
        }
        // The first box is erased even when the second pick was given up.
        BoxXor(p);
    } else {
        HideMouseCursor();
        SetDrawModeColour(13, 12);
        DrawWorldRect(View.WorkArea);
        if (PickMeasurePoint(32, allLayers, p)) {
            DrawCross(p);
            Str255 line1, line2;
            FormatPositionReadout(p, line1, line2);
            ShowReadoutRow(1, line1);
            ShowReadoutRow(2, line2);
            WaitMouseRelease();
            WaitKeyOrClick();
            // The cross and the box are drawn again from the same p, which takes them off the
            // screen.
            DrawCross(p);
            BoxXor(p);
        }
    }
    ResetDrawMode();
    WaitMouseRelease();
    DrawCommandBar();
}

void MeasureFromOrigin() {
    TVectorRecord origin = MeasureOriginSetting();
    const auto plus = [](const TVectorRecord& o) {
        HideMouseCursor();
        SetLineStyle(0, 0xFFFF, 1);
        SetDrawModeColour(7, 12);
        DrawMarker(2, o.X, o.Y);
    };
    plus(origin);
    WaitMouseRelease();
    ClearKeyBuffer();
    StartBarInput();
    Str255 line, shown;
    TVectorRecord mouse = MousePoint();
    // From here on a line from origin to mouse is always on the screen, so every change of either
    // point erases with the old values before drawing with the new ones.
    DrawSegmentXor(origin, mouse, 12);
    for (;;) {
        EditCommandLine(line);
        const TVectorRecord m = MousePoint();
        if (m.X != mouse.X || m.Y != mouse.Y) {
            DrawSegmentXor(origin, mouse, 12);
            mouse = m;
            DrawSegmentXor(origin, mouse, 12);
            Str255 text = FormatDistanceReadout(origin, mouse);
            // Padding to the previous length overwrites the tail of a longer old readout.
            if (text.Length() < shown.Length()) text = PadRight(text.view(), shown.Length());
            ShowReadoutRow(2, text);
            shown = text;
        }
        const uint8_t buttons = GetMouseButtons();
        // The right button makes the mouse position the new origin and goes on measuring; any
        // other button ends the command.
        if (buttons == 2) {
            DrawSegmentXor(origin, mouse, 12);
            plus(origin);
            origin = mouse;
            // With Shift held the origin snaps to the nearest node of the active layer, if there
            // is one.
            if (!IsShiftUp()) {
                TH2RRecord q{0, mouse.X, mouse.Y};
                int32_t k = 0;
                FindNearestRecord(CurrentLayerFileName().view(), q, k, 0);
                if (q.Op != 0) origin = TVectorRecord{OpLine, q.X, q.Y, 0.0f};
            }
            plus(origin);
            DrawSegmentXor(origin, mouse, 12);
            // Waiting for the release keeps one press from setting the origin again on the next
            // turn.
            WaitMouseRelease();
        } else if (buttons != 0) {
            break;
        }
    }
    DrawSegmentXor(origin, mouse, 12);
    plus(origin);
    ResetDrawMode();
    StoreMeasureOrigin(origin);
    RestoreCommandBar();
    WaitMouseRelease();
}

} // namespace vumo
