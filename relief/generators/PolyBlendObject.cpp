// The poly blend as a relief object: the kernel run on the outline of "VekAR1.TMP" and the net of
// "VekAR2.TMP", its edit entry on the common generator frame (the net drawn in exclusive-or and
// edited in the view: curves drawn, points moved, curves deleted, heights set by wheel or typed;
// the blend, base height, column step, smoothing, method and wheel step), and its recompute entry.
// The net is stored with the outline behind a separator and split off again for a re-edit.
#include "platform/D_Fenster.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/PolyBlend.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <cmath>
#include <optional>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kPolyBlendCode = -970;
constexpr int16_t kNetLimitText = 27; // too many steps or invalid values
constexpr int16_t kEmptyNetState = 3;
constexpr int16_t kXorMode = 7;
constexpr TColourCode kNetColour = 12; // the exclusive-or colour
constexpr int16_t kBoxRow = 6;
constexpr float kHeightLimit = 9999;
constexpr int16_t kPickedMarker = 7;

TPolyBlendSettings SettingsOf(const TFeaturePOLYLA& p) {
    TPolyBlendSettings s;
    s.Interpolation = uint8_t(p.Byte1);
    s.Step = p.Byte2;
    s.Smoothing = p.Byte3;
    s.Method = p.Byte4;
    return s;
}

// ---- The net in the view -----------------------------------------------------------------------

void DrawNetCurve(const TPolyBlendCurve& c, int32_t quality) {
    static const int16_t kMarkers[4] = {1, 2, 2, 4};
    for (int k = 0; k < 4; ++k) DrawMarker(kMarkers[k], c.P[size_t(k)].X, c.P[size_t(k)].Y);
    const std::vector<TVectorRecord> points = ExpandPolyBlendCurve(c, quality);
    MoveToWorld(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i) LineToWorld(points[i].X, points[i].Y);
    SetLineStyle(4, 0x3333, 1);
    MoveToWorld(c.P[0].X, c.P[0].Y);
    for (int k = 1; k < 4; ++k) LineToWorld(c.P[size_t(k)].X, c.P[size_t(k)].Y);
    SetLineStyle(0, 0xFFFF, 1);
    // Each height as a circle of its radius (a square of its side when below 0).
    for (const TVectorRecord& p : c.P) {
        const double z = p.Z;
        if (z > 0) {
            MoveToWorld(float(p.X + z), p.Y);
            for (int a = 1; a <= 40; ++a) {
                const double angle = a * 9 * kDegree;
                LineToWorld(float(p.X + z * std::cos(angle)), float(p.Y + z * std::sin(angle)));
            }
        } else if (z < 0) {
            const float h = float(-z / 2);
            MoveToWorld(p.X - h, p.Y - h);
            LineToWorld(p.X + h, p.Y - h);
            LineToWorld(p.X + h, p.Y + h);
            LineToWorld(p.X - h, p.Y + h);
            LineToWorld(p.X - h, p.Y - h);
        }
    }
}

// Draws the net in exclusive-or: drawing it twice removes it.
void DrawPolyBlendNet(const std::vector<TPolyBlendCurve>& net, int32_t quality) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(kXorMode, kNetColour);
    for (const TPolyBlendCurve& c : net) DrawNetCurve(c, quality);
    ResetDrawMode();
}

// The net as it stands in the view: the copy drawn last, removed before the next is drawn.
struct TNetView {
    std::vector<TPolyBlendCurve> Shown;
    bool Drawn = false;
    void Show(const std::vector<TPolyBlendCurve>& net) {
        Hide();
        Shown = net;
        DrawPolyBlendNet(Shown, Quality());
        Drawn = true;
    }
    void Hide() {
        if (Drawn) DrawPolyBlendNet(Shown, Quality());
        Drawn = false;
    }
    // After a redraw the view holds none of it.
    void Forget() { Drawn = false; }
    static int32_t Quality() { return std::clamp<int32_t>(Params.CurveQuality, 1, 80); }
};

// The nearest control point of all curves (op not 0, closer than 10,000 mm, the first of equal
// distances): curve and point.
struct TNetPoint {
    size_t Curve = 0, Point = 0;
};
std::optional<TNetPoint> NearestNetPoint(const std::vector<TPolyBlendCurve>& net, double x,
                                         double y) {
    std::optional<TNetPoint> best;
    double bestSq = 10000.0 * 10000.0;
    for (size_t c = 0; c < net.size(); ++c)
        for (size_t k = 0; k < 4; ++k) {
            const TVectorRecord& p = net[c].P[k];
            if (p.Op == 0) continue;
            const double d = (p.X - x) * (p.X - x) + (p.Y - y) * (p.Y - y);
            if (d < bestSq) bestSq = d, best = TNetPoint{c, k};
        }
    return best;
}

// A point picked with the prompt: the nearest control point, none when the user ends.
std::optional<TNetPoint> PickNetPoint(const std::vector<TPolyBlendCurve>& net, int16_t prompt) {
    WaitMouseRelease();
    TH2RRecord at{};
    InputPointOrKey(GetText(prompt, -39), at);
    if (at.Op == 0 || at.Op == 4) return std::nullopt;
    return NearestNetPoint(net, at.X, at.Y);
}

// ---- The net editors ---------------------------------------------------------------------------

// Cubic curves entered as the drawing construction enters them, every control point at height
// 0.5 mm; until a curve is cancelled. The net holds 1,000.
void InputPolyBlendCurves(std::vector<TPolyBlendCurve>& net, TNetView& view) {
    for (;;) {
        if (net.size() >= size_t(kPolyBlendCurveCap)) {
            ShowError(GetText(kNetLimitText, -39));
            return;
        }
        TPolyBlendCurve c;
        FrameServices.InputCubicBezier(c.P[0], c.P[1], c.P[2], c.P[3]);
        if (c.P[0].Op == 0) return;
        for (TVectorRecord& p : c.P) p.Op = OpLine3D, p.Z = 0.5f;
        net.push_back(c);
        view.Show(net);
    }
}

// A control point picked and dragged, or put where the user clicks or types; its height stays.
void MovePolyBlendPoint(std::vector<TPolyBlendCurve>& net, TNetView& view) {
    for (;;) {
        const std::optional<TNetPoint> at = PickNetPoint(net, 2135);
        if (!at) return;
        // The other curves stay in the view; the picked one is drawn apart while it changes.
        std::vector<TPolyBlendCurve> others = net;
        others.erase(others.begin() + ptrdiff_t(at->Curve));
        view.Show(others);
        TPolyBlendCurve moving = net[at->Curve];
        TVectorRecord& p = moving.P[at->Point];
        float x = p.X, y = p.Y;
        DragPoint(GetText(727, -39), x, y, [&](float px, float py) {
            TPolyBlendCurve shown = moving;
            shown.P[at->Point].X = px, shown.P[at->Point].Y = py;
            DrawPolyBlendNet({shown}, TNetView::Quality());
            SetDrawModeColour(kXorMode, kNetColour);
            DrawMarker(kPickedMarker, px, py);
            ResetDrawMode();
        });
        p.X = x, p.Y = y;
        net[at->Curve] = moving;
        view.Show(net);
    }
}

// The curve of the picked control point, removed after a yes.
void DeletePolyBlendCurve(std::vector<TPolyBlendCurve>& net, TNetView& view) {
    const std::optional<TNetPoint> at = PickNetPoint(net, 134);
    if (!at) return;
    const std::vector<TPolyBlendCurve> one{net[at->Curve]};
    DrawPolyBlendNet(one, TNetView::Quality()); // the curve shown apart while asked
    const bool yes = AskYesNo(GetText(2565, -39));
    DrawPolyBlendNet(one, TNetView::Quality());
    if (!yes) return;
    net.erase(net.begin() + ptrdiff_t(at->Curve));
    view.Show(net);
}

void SetPointHeight(std::vector<TPolyBlendCurve>& net, TNetView& view, const TNetPoint& at,
                    float z) {
    TVectorRecord& p = net[at.Curve].P[at.Point]; // packed: its Z by value
    z = std::clamp(z, -kHeightLimit, kHeightLimit);
    if (z == p.Z) return;
    p.Z = z;
    view.Show(net);
}

// Heights by the wheel: the picked point marked, its height in a box beside it; each notch moves
// the height by the wheel step, until a button is pressed or F1.
void ScrollPolyBlendHeight(std::vector<TPolyBlendCurve>& net, TNetView& view, float wheelStep) {
    for (;;) {
        const std::optional<TNetPoint> at = PickNetPoint(net, 2136);
        if (!at) return;
        const TVectorRecord p = net[at->Curve].P[at->Point];
        HideMouseCursor();
        SetDrawModeColour(kXorMode, kNetColour);
        DrawMarker(kPickedMarker, p.X, p.Y);
        ResetDrawMode();
        TPopupWindow box{};
        OpenPointZBox(p, box);
        DrawPointZBox(box, p.Z);
        WaitMouseRelease();
        ResetStepperDrag();
        for (;;) {
            TrackMouse();
            if (GetMouseButtons() != 0 || TrackedExtendedKey(59)) break;
            float z = net[at->Curve].P[at->Point].Z;
            if (ApplyWheelStep(z, wheelStep)) {
                SetPointHeight(net, view, *at, z);
                DrawPointZBox(box, net[at->Curve].P[at->Point].Z);
            }
        }
        ClosePopup(box);
        HideMouseCursor();
        SetDrawModeColour(kXorMode, kNetColour);
        DrawMarker(kPickedMarker, p.X, p.Y);
        ResetDrawMode();
    }
}

// Heights typed into a stepper box, one picked point after another.
void EnterPolyBlendHeight(std::vector<TPolyBlendCurve>& net, TNetView& view) {
    for (;;) {
        const std::optional<TNetPoint> at = PickNetPoint(net, 2134);
        if (!at) return;
        float z = net[at->Curve].P[at->Point].Z;
        uint8_t result = 0;
        StepperDialogFloat(GetText(1016, -39), kBoxRow, z, -kHeightLimit, kHeightLimit, 0.1f,
                           result);
        SetPointHeight(net, view, *at, z);
    }
}

TGeneratorRow CycleRow(int16_t text, const char* icon, uint8_t& value, int32_t first,
                       int32_t last) {
    return {text,
            icon,
            ':',
            nullptr,
            [&value, first, last] {
                value = uint8_t(value >= first && value < last ? value + 1 : first);
            },
            {},
            [text, &value](Str255& t, const char*&) {
                t = Str255(GetText(text, -39).str() + ":" + std::to_string(value));
            }};
}

} // namespace

TPolyBlendRun RasterizePolyBlend(uint8_t interpolation, int32_t step, int32_t smoothing,
                                 uint8_t method, TReliefLogic logic, TProgress& progress) {
    TPolyBlendRun run;
    std::vector<TPolyBlendCurve> net;
    run.Net = ReadPolyBlendNet(WorkFile(kVekAR2).view(), net);
    const int32_t quality = std::max<int32_t>(Params.CurveQuality, 1);
    if (run.Net == TPolyBlendError::None) run.Net = CheckPolyBlendNet(net.size(), quality);
    if (run.Net != TPolyBlendError::None) return run;
    const TPolyBlendNet expanded = ExpandPolyBlendNet(net, quality);
    TPolyBlendSettings s;
    s.Interpolation = interpolation, s.Step = step, s.Smoothing = smoothing, s.Method = method;
    s.Quality = quality;
    run.End = RunSelectionGridKernel(
        logic, progress,
        [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
            const TExtentsPairH2R& bounds) {
            ConvertZDrawsToDraws(records.data(), int32_t(records.size()));
            return RasterizePolyBlendGrid(grid, records, bounds, expanded, s, progress);
        });
    return run;
}

namespace {

TGeneratorEnd RunPolyBlend(const TFeaturePOLYLA& p, TReliefLogic logic, TProgress& progress) {
    const TPolyBlendSettings s = SettingsOf(p);
    const TPolyBlendRun run =
        RasterizePolyBlend(s.Interpolation, s.Step, s.Smoothing, s.Method, logic, progress);
    if (run.Net == TPolyBlendError::TooManyCurves || run.Net == TPolyBlendError::QualityTooHigh)
        ShowError(GetText(kNetLimitText, -39));
    return run.End;
}

} // namespace

void RecomputePolyBlendObject(int32_t n) {
    const TFeaturePOLYLA p = ReadFeaturePOLYLA(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            // The object's contours: the outline, then the net behind its separator.
            SplitObjectNetFile(kPolyBlendCode, true);
            return RunPolyBlend(p, p.Logic, pr);
        },
        progress);
}

void EditPolyBlendObject(uint8_t create) {
    TFeaturePOLYLA p;
    std::vector<TPolyBlendCurve> net;
    TNetView view;
    float wheelStep = 0.1f;
    // A re-edited object brings its net behind the outline; a new one starts without.
    if (create == 1)
        SaveRecords(WorkFile(kVekAR2).view(), nullptr, 0, false);
    else
        SplitObjectNetFile(kPolyBlendCode);
    auto netState = [&net] { return net.empty() ? kEmptyNetState : int16_t(257); };
    TGeneratorDialog d;
    d.Code = kPolyBlendCode;
    d.Title = 2566;
    d.OkIcon = "RelPolyAusgl";
    d.Logic = &p.Logic;
    d.Rows = {
        {2567, "ErsBogen", ' ', nullptr, [&] { InputPolyBlendCurves(net, view); }, {}},
        {2568, "ErsBogen", ' ', nullptr, [&] { MovePolyBlendPoint(net, view); }, netState},
        {2569, "ErsBogen", ' ', nullptr, [&] { DeletePolyBlendCurve(net, view); }, netState},
        {2137, "ScrollZ", ' ', nullptr, [&] { ScrollPolyBlendHeight(net, view, wheelStep); },
         netState},
        {2138, "ZEIGEPOS3DZ", ' ', nullptr, [&] { EnterPolyBlendHeight(net, view); }, netState},
        {2570,
         "RelLLin",
         ' ',
         nullptr,
         [&] { p.Byte1 = int16_t(p.Byte1 >= 0 && p.Byte1 < 2 ? p.Byte1 + 1 : 0); },
         {},
         [&](Str255& text, const char*& icon) {
             static const char* const kIcons[] = {"RelLLin", "RelLParab", "RelLCUBIC"};
             const int k = p.Byte1 >= 0 && p.Byte1 <= 2 ? p.Byte1 : 2;
             text = GetText(int16_t(2570 + k), 29);
             icon = kIcons[k];
         }},
        BaseHeightRow(p.BaseHeight),
        CycleRow(1974, "1_VTRINTERPOL32", p.Byte2, 1, 5),
        CycleRow(2163, "1_VTRGL\x8ETTEN32", p.Byte3, 0, 5),
        CycleRow(1030, "RelPolyAusgl", p.Byte4, 1, 2),
        {3197,
         "ScrollZ",
         ' ',
         nullptr,
         [&] {
             uint8_t result = 0;
             StepperDialogFloat(GetText(3197, -39), kBoxRow, wheelStep, 0.01f, 10, 0.05f, result);
             wheelStep = std::clamp(wheelStep, 0.01f, 10.0f);
         },
         {}},
    };
    d.NewValues = [&] {
        p = TFeaturePOLYLA{};
        p.Logic = kLogicOr;
        p.Byte1 = 1, p.Byte2 = 3, p.Byte3 = 1, p.Byte4 = PolyBlendHighest;
    };
    d.ReadValues = [&](int32_t n) { p = ReadFeaturePOLYLA(n); };
    d.BeforeMenu = [&] {
        ReadPolyBlendNet(WorkFile(kVekAR2).view(), net);
        view.Show(net);
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        WritePolyBlendNet(WorkFile(kVekAR2).view(), net);
        return RunPolyBlend(p, logic, progress);
    };
    d.AfterPreview = [&] {
        view.Forget();
        view.Show(net);
    };
    // The net goes with the outline on every confirm, whether the kernel ran or not.
    d.AfterMenu = [&](bool confirmed) {
        view.Hide();
        if (confirmed) WritePolyBlendNet(WorkFile(kVekAR2).view(), net);
        Win.WheelDelta = 0;
    };
    d.WriteBackOnReEdit = true;
    d.WriteLine = [&](bool ownGrid) { WriteFeaturePOLYLA(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
