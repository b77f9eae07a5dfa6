// The line input editor of the line engraving: points taken from the relief view by positions, as
// freehand strokes or as the control points of a spline, every point at the current Z, which F3,
// F4 and the wheel change while a small gauge beside the pointer shows it.
#include "platform/D_Fenster.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/Rounding.h"
#include "relief/generators/LineEngrave.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Snapping.h"

#include <cmath>

namespace vumo {

namespace {

constexpr int16_t kLineColour = 12;
constexpr int kCopyMode = 13, kXorMode = 7;
constexpr int16_t kGaugeWidth = 74, kGaugeHeight = 15;

struct TLineEditor {
    TLineEngraveSettings& S;
    std::vector<TVectorRecord> Out;
    bool PendingStart = false;
    TVectorRecord Start{};
    TVectorRecord Last{};
    TH2RRecord Mouse{};
    bool Repainted = false;  // the gauge's background went with a repaint
    bool RubberGone = false; // so did the rubber line
    TPopupWindow Gauge{};
    int16_t GaugeX = -32768, GaugeY = -32768;
    float GaugeZ = NAN;

    // The gauge's saved background must not hide the line when the gauge closes.
    void Segment(int mode, float x1, float y1, float x2, float y2) {
        CloseGauge();
        HideMouseCursor();
        SetDrawModeColour(mode, kLineColour);
        MoveToWorld(x1, y1);
        LineToWorld(x2, y2);
        ResetDrawMode();
    }

    // The record writer: a start waits for the record after it, so no path ends in a bare move.
    void Put(uint8_t op, float x, float y, float z) {
        const TVectorRecord r{op, x, y, z};
        if (op == OpMove) {
            PendingStart = true, Start = r, Last = r;
            return;
        }
        if (PendingStart) Out.push_back(Start), PendingStart = false;
        Out.push_back(r);
        if (op != OpLine) Segment(kCopyMode, Last.X, Last.Y, x, y);
        Last = r;
    }

    void ShowZ() {
        ShowBarInfo(Str255(), Str255("ZAkt=" + FormatFloat(5, 2, S.CurrentZ).str() +
                                     " ZStep=" + FormatFloat(5, 2, S.ZStep).str()));
    }

    void CloseGauge() {
        if (Gauge.background == 0) return;
        if (Repainted) {
            // The repaint drew over the box: its saved background is stale.
            DeleteBitmap(Gauge.background);
            Gauge.background = 0;
        } else {
            ClosePopup(Gauge);
        }
        GaugeX = -32768;
    }

    // The box right of the pointer with the current Z and a bar of its share of the maximum.
    void UpdateGauge() {
        const int16_t mx = Cursor.MouseX, my = Cursor.MouseY;
        const bool onScreen = mx >= 0 && my >= 0 && mx <= Win.ScreenMaxX && my <= Win.ScreenMaxY;
        if (!onScreen) {
            CloseGauge();
            return;
        }
        if (mx == GaugeX && my == GaugeY && S.CurrentZ == GaugeZ && Gauge.background != 0) return;
        CloseGauge();
        Repainted = false;
        Gauge.x1 = int16_t(mx + 16), Gauge.x2 = int16_t(mx + 16 + kGaugeWidth - 1);
        Gauge.y1 = int16_t(my - kGaugeHeight / 2), Gauge.y2 = int16_t(Gauge.y1 + kGaugeHeight - 1);
        Gauge.lineCount = 1;
        OpenPopup(Gauge);
        HideMouseCursor();
        const int16_t x1 = Gauge.x1, y1 = Gauge.y1, x2 = Gauge.x2, y2 = Gauge.y2;
        FillRectangleRgb(x1, y1, x2, y2, ColourCodeToRgb(14));
        DrawSunkenFrame(x1, y1, x2, y2);
        SetColour(274);
        DrawTextSmall(int16_t(x1 + 14), int16_t(y1 + 4), FormatFloat(8, 3, S.CurrentZ));
        // The bar: filled from the top by the share of the maximum.
        const int16_t bx1 = int16_t(x1 + 2), bx2 = int16_t(x1 + 11);
        const int16_t by1 = int16_t(y1 + 1), by2 = int16_t(y1 + 1 + 13);
        FillRectangleRgb(bx1, by1, bx2, by2, ColourCodeToRgb(261));
        const double share = S.ZMax > 0 ? S.CurrentZ / S.ZMax : 0;
        const int16_t fill = int16_t(std::clamp(RoundHalfEven(share * 14), 0.0, 14.0));
        if (fill > 0)
            FillRectangleRgb(bx1, by1, bx2, int16_t(by1 + fill - 1), ColourCodeToRgb(kLineColour));
        SetDrawModeColour(kCopyMode, kLineColour);
        DrawFrame(bx1, by1, bx2, by2);
        ResetDrawMode();
        GaugeX = mx, GaugeY = my, GaugeZ = S.CurrentZ;
    }

    // One tracking step: the pointer (Ctrl: without readout), the guide-line snap, the Z keys and
    // the wheel, the gauge.
    void Step() {
        if (!IsCtrlUp())
            TrackMouse();
        else
            TrackMouseInView();
        if (ScreenFrame.ScreenState != 0) {
            Repainted = RubberGone = true;
            ScreenFrame.ScreenState = 0;
        }
        Mouse = TH2RRecord{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        SnapToGuideLines(Mouse);
        const float before = S.CurrentZ;
        if (TrackedExtendedKey(KeyF3)) {
            S.CurrentZ = StepLineZ(S, 1);
        } else if (TrackedExtendedKey(KeyF4)) {
            S.CurrentZ = StepLineZ(S, -1);
        } else {
            float z = S.CurrentZ;
            if (ApplyWheelStep(z, S.ZStep)) S.CurrentZ = ClampLineZ(S, z);
        }
        if (S.CurrentZ != before) ShowZ();
        UpdateGauge();
    }

    // A point from the mouse: op 10, or 0 when the input was ended (right button or Esc).
    TH2RRecord InputPoint(int16_t prompt, bool rubber) {
        ShowPrompt(GetText(prompt, -39));
        ShowZ();
        WaitMouseRelease();
        ClearKeyBuffer();
        Step();
        TH2RRecord drawn = Mouse;
        RubberGone = false;
        if (rubber) Segment(kXorMode, Last.X, Last.Y, drawn.X, drawn.Y);
        while (GetMouseButtons() == 0) {
            Step();
            if (Mouse.X == drawn.X && Mouse.Y == drawn.Y) continue;
            if (rubber) {
                if (!RubberGone) Segment(kXorMode, Last.X, Last.Y, drawn.X, drawn.Y);
                Segment(kXorMode, Last.X, Last.Y, Mouse.X, Mouse.Y);
                RubberGone = false;
                UpdateGauge();
            }
            drawn = Mouse;
        }
        if (rubber && !RubberGone) Segment(kXorMode, Last.X, Last.Y, drawn.X, drawn.Y);
        RubberGone = false;
        TH2RRecord p = Mouse;
        p.Op = GetMouseButtons() == 4 ? 0 : 10;
        return p;
    }

    bool Positions() {
        TH2RRecord p = InputPoint(11, false);
        if (p.Op == 0) return false;
        Put(OpMove, p.X, p.Y, 0);
        Put(OpLine3D, p.X, p.Y, S.CurrentZ);
        do {
            p = InputPoint(32, true);
            // The point that ends the input is the last point too.
            Put(OpLine3D, p.X, p.Y, S.CurrentZ);
        } while (p.Op != 0);
        return true;
    }

    bool Spline() {
        TH2RRecord p = InputPoint(11, false);
        if (p.Op == 0) return false;
        std::vector<TVectorRecord> controls{{OpLine, p.X, p.Y, S.CurrentZ}};
        const int16_t n = LineSplineSpanPoints(Params.CurveQuality);
        Last = controls.back();
        size_t shown = 0; // spans drawn: those that later points no longer change
        for (;;) {
            p = InputPoint(17, true);
            const TVectorRecord& prev = controls.back();
            const bool same =
                std::fabs(p.X - prev.X) <= 0.001f && std::fabs(p.Y - prev.Y) <= 0.001f;
            if (!same) controls.push_back({OpLine, p.X, p.Y, S.CurrentZ});
            if (p.Op == 0) break;
            Last = controls.back();
            if (controls.size() >= 4) {
                const std::vector<TVectorRecord> curve = LineSplineRecords(controls, n);
                // Span s: its points behind the start's three records and the spans before.
                for (; shown + 3 < controls.size(); ++shown) {
                    TVectorRecord a = controls[shown];
                    for (size_t k = 0; k < size_t(n); ++k) {
                        const TVectorRecord& b = curve[3 + shown * size_t(n + 1) + k];
                        Segment(kCopyMode, a.X, a.Y, b.X, b.Y);
                        a = b;
                    }
                }
            }
        }
        for (const TVectorRecord& r : LineSplineRecords(controls, n)) Put(r.Op, r.X, r.Y, r.Z);
        return true;
    }

    // One stroke while a button is held, at the current Z of each point; empty when the input
    // was ended instead.
    std::vector<TVectorRecord> Stroke() {
        ShowPrompt(GetText(490, -39));
        ShowZ();
        WaitMouseRelease();
        ClearKeyBuffer();
        do Step();
        while (GetMouseButtons() == 0);
        std::vector<TVectorRecord> stroke;
        if (GetMouseButtons() == 4) return stroke;
        stroke.push_back({OpMove, Mouse.X, Mouse.Y, S.CurrentZ});
        while (GetMouseButtons() != 0) {
            Step();
            const TVectorRecord& prev = stroke.back();
            if (Mouse.X == prev.X && Mouse.Y == prev.Y) continue;
            Segment(kCopyMode, prev.X, prev.Y, Mouse.X, Mouse.Y);
            stroke.push_back({OpLine3D, Mouse.X, Mouse.Y, S.CurrentZ});
        }
        return stroke;
    }

    bool Freehand() {
        for (;;) {
            const std::vector<TVectorRecord> stroke = Stroke();
            if (stroke.size() < 2) break;
            float x1 = stroke[0].X, x2 = x1, y1 = stroke[0].Y, y2 = y1;
            for (const TVectorRecord& r : stroke)
                x1 = std::min(x1, +r.X), x2 = std::max(x2, +r.X), y1 = std::min(y1, +r.Y),
                y2 = std::max(y2, +r.Y);
            if (x2 - x1 <= 0 && y2 - y1 <= 0) {
                ShowInfo(GetText(1289, -39));
                break;
            }
            AppendFreehandStroke(Out, stroke);
        }
        return !Out.empty();
    }
};

} // namespace

bool InputEngraveLines(TLineEngraveSettings& settings) {
    const Str255 file = WorkFile(kVekAR1);
    SaveRecords(file.view(), std::vector<TVectorRecord>{}, false);
    ResetStepperDrag();
    // The wheel sets the Z here instead of zooming.
    const uint8_t hints = View.IdleHints;
    View.IdleHints = 0;
    ScreenFrame.ScreenState = 0;
    TLineEditor e{settings, {}};
    bool drawn = false;
    switch (settings.InputMode) {
    case LineInputPositions:
        drawn = e.Positions();
        break;
    case LineInputFreehand:
        drawn = e.Freehand();
        break;
    default:
        drawn = e.Spline();
        break;
    }
    e.CloseGauge();
    WaitMouseRelease(); // the click that ended the input is not the next step's
    View.IdleHints = hints;
    ShowPrompt(Str255());
    if (!drawn) return false;
    SaveRecords(file.view(), e.Out, false);
    // Esc that ended the input is no cancel of what follows.
    PendingErrorCode = Code(ErrorCode::None);
    return true;
}

} // namespace vumo
