// The surface as a relief object: the net built over a new selection, the edit entry on the common
// generator frame with the net shown in the info box and edited point by point in the view, the
// recompute entry, and the kernel run on the contours and the net file.
#include "kernel/GeneratorRandom.h"
#include "platform/D_Fenster.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HChoiceLists.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Surface.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ProjectionSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Keeps a net of height points in two places, as Net in the editor and as records in the work file
// named by NetFile, and fills the relief from the file. Building and editing therefore save the
// net before a preview can use it. LoadNet is given the column and row counts from the object's
// parameters, so those must match the net that was saved. EditSurfaceObject joins the parameters,
// the editor and the kernel through callbacks that share the same local variables, while
// RecomputeSurfaceObject runs the same kernel without an editor.
constexpr int16_t kSurfaceCode = -980;
// The catalogue's 665 says "Relative": moving net points has a text of its own.
constexpr int16_t kMoveEntryText = 6991;
constexpr int16_t kNetDialogText = 262, kFlatText = 101, kHeightText = 1016;
constexpr int16_t kMoveText = 2135, kWheelText = 2136, kTypedText = 2134, kNewPlaceText = 727;
constexpr int16_t kCancelText = 816, kSureText = 29;
constexpr TColourCode kCrossUnder = 15, kCrossOver = 13;
// One step of the wheel, and also the step of the stepper dialog in Typed, so both tools change
// heights equally.
constexpr float kWheelStep = 0.1f;

// Editor and kernel exchange the net through this file; the contours stay apart from it in
// kVekAR1.
Str255 NetFile() {
    return WorkFile(kVekAR2);
}

// The counts come from the caller and must be those the net was saved with, because records are
// later found by row and column.
TSurfaceNet LoadNet(int16_t columns, int16_t rows) {
    std::vector<TVectorRecord> records;
    ReadSelectionFile(NetFile().view(), records);
    return SurfaceNetFromRecords(std::move(records), columns, rows);
}

// Writes the whole net, moves included, so the layout of one move and then the points of a row
// survives a reload.
void SaveNet(const TSurfaceNet& net) {
    WriteSelectionFile(NetFile().view(), net.Records.data(), int32_t(net.Records.size()));
}

// ---- The net in the view -----------------------------------------------------------------------

void DrawCross(int16_t x, int16_t y, int16_t half, int16_t width, TColourCode colour) {
    SetColour(colour);
    SetLineStyle(0, 0xFFFF, width);
    DrawLine(int16_t(x - half), y, int16_t(x + half + 1), y);
    DrawLine(x, int16_t(y - half), x, int16_t(y + half + 1));
}

// Moves are skipped because a row's move stands on its first point and would draw that cross
// twice. The wide cross goes first and the thin, shorter one over it, which leaves a rim in the
// other colour.
void DrawNetCrosses(const TSurfaceNet& net) {
    HideMouseCursor();
    for (const TVectorRecord& r : net.Records) {
        if (r.Op != OpLine3D) continue;
        int16_t x = 0, y = 0;
        WorldToScreen(r.X, r.Y, x, y);
        DrawCross(x, y, 4, 3, kCrossUnder);
        DrawCross(x, y, 3, 1, kCrossOver);
    }
    // DrawCross leaves its own width set, so the line width goes back to 1 here.
    SetLineStyle(0, 0xFFFF, 1);
}

// The net turned by the view's rotation and tilt, drawn row by row and column by column.
void DrawNetView(const TSurfaceNet& net, const TPopupWindow& box) {
    // The lines below index the projected points by Rows and Columns, so a net that isn't complete
    // must not get that far.
    if (!net.Complete()) return;
    HideMouseCursor();
    // The drawing area is the box less 4 pixels at the sides and bottom and 28 at the top; the net
    // itself keeps 3 more pixels away from the frame.
    const int16_t x1 = int16_t(box.x1 + 4), x2 = int16_t(box.x2 - 4);
    const int16_t y1 = int16_t(box.y1 + 28), y2 = int16_t(box.y2 - 4);
    FillRectangleRgb(x1, y1, x2, y2, 0xFFFFFF);
    DrawSunkenFrame(x1, y1, x2, y2);
    const TProjectionSettings s = ReadGroup<TProjectionSettings>();
    const std::vector<TSurfaceViewPoint> view =
        ProjectSurfaceNet(net, s.Rotation, s.Tilt, x1 + 3, y1 + 3, x2 - 3, y2 - 3);
    SetColour(1);
    SetLineStyle(0, 0xFFFF, 1);
    // The projected points lie row after row without the moves, so the index uses Columns and not
    // Columns + 1: with 5 columns, row 2 and column 3 give point 13.
    auto line = [&](int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
        const TSurfaceViewPoint &a = view[size_t(r0 * net.Columns + c0)],
                                &b = view[size_t(r1 * net.Columns + c1)];
        DrawLine(int16_t(std::lround(a.X)), int16_t(std::lround(a.Y)), int16_t(std::lround(b.X)),
                 int16_t(std::lround(b.Y)));
    };
    // Starts at column 1 because a line joins a point to the one before it; a net of one column
    // gets no lines along its rows.
    for (int32_t r = 0; r < net.Rows; ++r)
        for (int32_t c = 1; c < net.Columns; ++c) line(r, c - 1, r, c);
    for (int32_t c = 0; c < net.Columns; ++c)
        for (int32_t r = 1; r < net.Rows; ++r) line(r - 1, c, r, c);
}

// ---- Building the net --------------------------------------------------------------------------

// The nearest point of the working relief, its stored value as a height (empty included).
float SampleReliefHeight(const TReliefGrid& g, float x, float y) {
    const TReliefHeader& h = g.Header;
    // An empty grid counts as height 0. Without this test front() would have no row to read and
    // the clamps below would get an upper limit of -1.
    if (g.Rows.empty() || g.Rows.front().empty()) return 0;
    const int64_t rows = int64_t(g.Rows.size()), columns = int64_t(g.Rows.front().size());
    // The place is rounded to the nearest column and held inside the grid, so a net point beyond
    // the relief takes the value at its edge.
    const int64_t c =
        std::clamp<int64_t>(int64_t(RoundHalfEven((x - h.OriginX) / h.PitchX)), 0, columns - 1);
    const int64_t r =
        std::clamp<int64_t>(int64_t(RoundHalfEven((y - h.OriginY) / h.PitchY)), 0, rows - 1);
    // r counts upwards from OriginY while the rows are stored from the top, hence the reversal:
    // with 100 rows, r = 0 reads row 99.
    return float(g.Rows[size_t(rows - 1 - r)][size_t(c)]) * h.ZStep + h.ZOffset;
}

// The net dialog, then the net over the selection with the heights of the chosen source.
TSurfaceNet BuildNetForSelection() {
    TExtentsPairH2R bounds{};
    GetFileExtents2D(WorkFile(kVekAR1).view(), true, bounds);
    const TSurfaceNetFrame frame = SurfaceNetFrame(bounds);
    // Both spacings start at a quarter of the frame's width, even if its height differs: a frame
    // 100 wide proposes 25 in X and in Y.
    float spacingX = frame.SizeX / 4, spacingY = spacingX, amplitude = 1;
    int16_t largestX = 4, largestY = 4;
    uint8_t source = SurfaceFromRelief;
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[0], GetText(1022, -39), 'S', spacingX, 0.001f, 1000, 8, 3);
    SetDialogItem(items[1], GetText(1023, -39), 'I', largestX, kSurfaceNetMin, kSurfaceNetMax, 8);
    SetDialogItem(items[2], GetText(1024, -39), 'S', spacingY, 0.001f, 1000, 8, 3);
    SetDialogItem(items[3], GetText(1025, -39), 'I', largestY, kSurfaceNetMin, kSurfaceNetMax, 8);
    // The list counts its entries from 1 and source counts from 0, so 1 is added here and taken
    // off again when the value is read.
    SetDialogItem(items[4], GetText(1026, -39), 'A', float(source + 1), 1, 3, 8);
    items[4].list = std::make_unique<TDropDownList>();
    items[4].list->entries[0] = ShortString<20>("   " + GetText(kFlatText, 17).str());
    items[4].list->entries[1] = ShortString<20>("ReliefHG");
    items[4].list->entries[2] = ShortString<20>("  Random");
    SetDialogItem(items[5], Str255(GetText(kHeightText, -30).str() + " (Random)"), 'S', amplitude,
                  0.001f, 1000, 8, 3);
    ShowParamDialog(GetText(kNetDialogText, -39), items, 6);
    // A cancelled dialog builds the net of the defaults.
    if (DialogEndCode(items) != EndCancel) {
        spacingX = items[0].value, largestX = int16_t(items[1].value);
        spacingY = items[2].value, largestY = int16_t(items[3].value);
        // Clamped to 1 to 3 before the subtraction, so source stays within 0 to 2.
        source = uint8_t(std::clamp(int(items[4].value), 1, 3) - 1);
        amplitude = items[5].value;
    }
    // The count follows from size, spacing and the largest count entered, separately for each
    // direction. Both results must go into the object's parameters, which the caller does.
    const int16_t columns = SurfaceNetCount(frame.SizeX, spacingX, largestX);
    const int16_t rows = SurfaceNetCount(frame.SizeY, spacingY, largestY);
    // Stays empty when neither branch below sets it, which includes a working relief that can't be
    // read.
    std::function<float(float, float)> height;
    TReliefGrid relief;
    TGeneratorRandom random{GeneratorClockSeed()};
    if (source == SurfaceFromRelief && ReadReliefFile(WorkReliefPath(), relief)) {
        const TReliefHeader& h = relief.Header;
        const float f = std::max({spacingX * h.PitchX, spacingY * h.PitchY, 0.05f});
        // A coarse net samples a coarser relief, so that one point stands for its surroundings.
        if (f < 1) ResampleReliefXY(relief, f);
        // Holds the relief by reference, which is sound only because BuildSurfaceNet uses it
        // before this function returns. The heights are sampled once, so a later change of the
        // relief doesn't move the net.
        height = [&relief](float x, float y) { return SampleReliefHeight(relief, x, y); };
    } else if (source == SurfaceRandom) {
        // The place is ignored and the next random number taken, so the heights depend on the
        // order in which the points are asked for. The clock seed makes a new net differ; saving
        // it keeps its heights fixed for later runs.
        height = [&random, amplitude](float, float) {
            return float(RandomFloat(random) * amplitude);
        };
    }
    TSurfaceNet net = BuildSurfaceNet(frame, columns, rows, height);
    // Saved at once because the kernel loads the net from the file and doesn't see the returned
    // copy.
    SaveNet(net);
    DrawNetCrosses(net);
    return net;
}

// ---- Editing the net ---------------------------------------------------------------------------

// The net point (op 12) nearest to the place within the pick radius; -1 for none.
int32_t PickNetPoint(const TSurfaceNet& net, float x, float y) {
    // The pick radius is at least 10 pixels and is divided by the view scale to compare it with
    // world distances: 10 pixels at a scale of 5 reach 2 units. A scale that isn't positive counts
    // as 1.
    const float pixels = float(std::max<uint16_t>(10, Cursor.PickRadius));
    const double radius = pixels / (View.ViewScaleX > 0 ? View.ViewScaleX : 1.0f);
    int32_t best = -1;
    // Starting at the radius makes the search and the limit one test; a point farther away never
    // becomes the best.
    double bestDistance = radius;
    for (size_t i = 0; i < net.Records.size(); ++i) {
        const TVectorRecord& r = net.Records[i];
        // A move can't be picked, so callers get the index of a real net point, whose row move
        // lies somewhere before it.
        if (r.Op != OpLine3D) continue;
        const double d = std::hypot(double(r.X) - x, double(r.Y) - y);
        // With equal distances the later record wins, since the test also accepts equality.
        if (d <= bestDistance) bestDistance = d, best = int32_t(i);
    }
    return best;
}

// The tools of the menu working on one net. P refers to the parameters owned by EditSurfaceObject,
// so a change there is seen here at once. Move, Wheel and Typed change a record in place and then
// call Store; they don't add or remove records, which keeps the row layout and their references
// into the vector valid.
struct TNetEditor {
    TFeatureSURFAS& P;
    TSurfaceNet Net;
    TPopupWindow Box{};
    bool BoxOpen = false, Changed = false;

    void Show() {
        // Does nothing while the box is closed, so edits may call it without asking.
        if (BoxOpen) DrawNetView(Net, Box);
    }
    // An edited point: the net file rewritten and the view redrawn.
    void Store() {
        // The file is written before the view is redrawn, so the next kernel run already has the
        // edited point.
        SaveNet(Net);
        Changed = true;
        Show();
    }
    // The picked point's record, or -1 when the user gave none.
    int32_t Pick(int16_t prompt) {
        // Waits until the button from the previous step is up, so that it isn't taken for the new
        // pick.
        WaitMouseRelease();
        TH2RRecord at{};
        InputPointOrKey(GetText(prompt, -39), at);
        // These ops end the input without a point. A click too far from the net also gives -1
        // through PickNetPoint, and the tools leave their loop in both cases.
        if (at.Op == 0 || at.Op == 4 || at.Op == 8 || at.Op == 10 || at.Op == 11) return -1;
        return PickNetPoint(Net, at.X, at.Y);
    }

    void Move() {
        for (;;) {
            const int32_t i = Pick(kMoveText);
            if (i < 0) break;
            TVectorRecord& p = Net.Records[size_t(i)];
            // DragPoint works on copies, so giving up the drag leaves the net as it was.
            float x = p.X, y = p.Y;
            const bool given = DragPoint(GetText(kNewPlaceText, -39), x, y, [](float px, float py) {
                HideMouseCursor();
                SetDrawModeColour(7, kCrossOver);
                DrawMarker(7, px, py);
                ResetDrawMode();
            });
            if (!given) break;
            const TVectorRecord moved{p.Op, x, y, p.Z};
            // A point put back on its old place causes no save and no redraw; the tool just asks
            // for the next one.
            if (SamePointXY(moved, p)) continue;
            p.X = x, p.Y = y;
            // The row's move stands at its first point.
            TVectorRecord& before = Net.Records[size_t(i - 1)];
            // Record i - 1 is a move only for the first point of a row; for the others it is the
            // neighbouring point and must stay. A row starts with its move, so i - 1 exists.
            if (before.Op == OpMove) before.X = x, before.Y = y;
            Store();
            RedrawFile(Str255(), 7);
            // Drawn after the view, which would otherwise cover the crosses.
            DrawNetCrosses(Net);
        }
    }

    void HeightBox(const TVectorRecord& p, TPopupWindow& box) {
        int16_t x = 0, y = 0;
        WorldToScreen(p.X, p.Y, x, y);
        box.x1 = int16_t(x + 6), box.x2 = int16_t(x + 72);
        // The box stands 20 pixels above the point, or 4 below it when that would leave the
        // drawing area: with the top at 50 and the point at 60, 40 is too high and the box starts
        // at 64.
        box.y1 = y - 20 < ScreenLayout.GraphicArea.top ? int16_t(y + 4) : int16_t(y - 20);
        box.y2 = int16_t(box.y1 + 14);
        box.lineCount = 1;
        // The popup stays open on return; Wheel closes it.
        OpenPopup(box);
    }
    static void ShowHeight(const TPopupWindow& box, float z) {
        HideMouseCursor();
        // The background is painted anew each time, so no digits of the previous height remain.
        FillRectangleRgb(box.x1, box.y1, box.x2, box.y2, ColourCodeToRgb(14));
        DrawSunkenFrame(box.x1, box.y1, box.x2, box.y2);
        SetColour(1);
        DrawTextSmall(int16_t(box.x1 + 4), int16_t(box.y1 + 2), FormatFloat(8, 3, z));
    }

    // The popup along the bottom of the view that shows a net row as a section.
    static void OpenSection(TPopupWindow& section) {
        // Placed 8 pixels inside the drawing area and 96 pixels high; the caller must close it.
        section = TPopupWindow{};
        section.x1 = int16_t(ScreenLayout.GraphicArea.left + 8);
        section.x2 = int16_t(ScreenLayout.GraphicArea.right - 8);
        section.y2 = int16_t(ScreenLayout.GraphicArea.bottom - 8);
        section.y1 = int16_t(section.y2 - 96);
        section.lineCount = 7;
        HideMouseCursor();
        OpenPopup(section);
    }
    // The row of record i as X against height: the polyline of its points, or with the spline
    // the smooth curve through them; the heights of the whole net fill the popup.
    void ShowSection(const TPopupWindow& section, int32_t i) const {
        // A row takes Columns + 1 records, its move and its points. With 4 columns, record 7 gives
        // 7 / 5 = 1, the row made of records 5 to 9.
        const int32_t row = i / (Net.Columns + 1);
        std::vector<TVectorRecord> points;
        for (int32_t c = 0; c < Net.Columns; ++c) {
            const TVectorRecord& q = Net.At(row, c);
            // The height goes into Y, so that SmoothSurfaceCurve can work on the section as on a
            // flat curve.
            points.push_back({OpLine3D, q.X, q.Z, 0});
        }
        if (P.Interpolation == SurfaceSpline) points = SmoothSurfaceCurve(points);
        float lo = 1e30f, hi = -1e30f;
        // Taken over the whole net and not just this row, so that rows shown one after another can
        // be compared at one scale.
        for (const TVectorRecord& r : Net.Records)
            if (r.Op == OpLine3D) lo = std::min(lo, +r.Z), hi = std::max(hi, +r.Z);
        const float x0 = Net.At(row, 0).X, x1 = Net.At(row, Net.Columns - 1).X;
        // The lower limits prevent a division by zero. A level net then lies on the bottom margin,
        // as its heights minus lo are 0.
        const double sx = double(section.x2 - section.x1 - 16) / std::max(x1 - x0, 1e-6f);
        // A popup 96 pixels high leaves 80 for the heights: if they run from 0 to 4, one unit is
        // 20 pixels.
        const double sz = double(section.y2 - section.y1 - 16) / std::max(hi - lo, 1e-6f);
        HideMouseCursor();
        FillRectangleRgb(section.x1, section.y1, section.x2, section.y2, 0xFFFFFF);
        DrawSunkenFrame(section.x1, section.y1, section.x2, section.y2);
        SetColour(1);
        SetLineStyle(0, 0xFFFF, 1);
        auto at = [&](const TVectorRecord& r, int16_t& x, int16_t& y) {
            x = int16_t(section.x1 + 8 + std::lround((r.X - x0) * sx));
            // Subtracted because screen rows count downwards while heights grow upwards.
            y = int16_t(section.y2 - 8 - std::lround((r.Y - lo) * sz));
        };
        for (size_t k = 1; k < points.size(); ++k) {
            int16_t ax = 0, ay = 0, bx = 0, by = 0;
            at(points[k - 1], ax, ay);
            at(points[k], bx, by);
            DrawLine(ax, ay, bx, by);
        }
    }

    void Wheel() {
        for (;;) {
            const int32_t i = Pick(kWheelText);
            if (i < 0) break;
            TVectorRecord& p = Net.Records[size_t(i)];
            TPopupWindow box{}, section{};
            // The section opens before the height box and closes after it, so the popups are taken
            // off in reverse order.
            OpenSection(section);
            ShowSection(section, i);
            HeightBox(p, box);
            ShowHeight(box, p.Z);
            // The picking click must be released first, or the button test in the loop would end
            // it at once.
            WaitMouseRelease();
            ResetStepperDrag();
            // Each wheel step moves the height; a key or a button ends.
            for (;;) {
                TrackMouse();
                if (GetMouseButtons() != 0 || KeyPressed()) break;
                // The step is tried on a copy; file, box and section are renewed only when the
                // wheel really moved.
                float z = p.Z;
                if (ApplyWheelStep(z, kWheelStep)) {
                    p.Z = z;
                    ShowHeight(box, p.Z);
                    Store();
                    ShowSection(section, i);
                }
            }
            ClosePopup(box);
            ClosePopup(section);
            // Button state 4 leaves the tool; a key or another button ends only this point and the
            // next pick follows.
            if (GetMouseButtons() == 4) break;
        }
    }

    void Typed() {
        for (;;) {
            const int32_t i = Pick(kTypedText);
            if (i < 0) break;
            TVectorRecord& p = Net.Records[size_t(i)];
            int16_t sx = 0, sy = 0;
            WorldToScreen(p.X, p.Y, sx, sy);
            // The dialog is placed in cells of 8 by 16 pixels, two columns right of the point: a
            // screen X of 80 gives column 12. The row is at least 1.
            const int16_t column = int16_t(std::max(sx / 8 + 2, 0));
            const int16_t row = int16_t(std::max((sy - ScreenLayout.GraphicArea.top) / 16, 1));
            float z = p.Z;
            uint8_t result = 0;
            StepperDialog(GetText(kHeightText, -39), column, row, false, z, -9999, 9999, kWheelStep,
                          3, result);
            // Result 9 takes the height from a place picked on the relief. If the pick or the
            // reading of the header fails, z keeps the value the dialog left.
            if (result == 9) {
                int16_t height = 0, grey = 0;
                TReliefHeader h;
                if (PickReliefHeight(height, grey, false, false) && ReadWorkReliefHeader(h))
                    z = float(height - h.MinHeight) * h.ZStep;
            } else if (result == EndCancel) {
                // Cancel drops only this height and goes on to the next pick; the tool itself ends
                // at a pick without a point.
                continue;
            }
            if (z == p.Z) continue;
            p.Z = z;
            Store();
        }
    }

    void ViewAngles() {
        TProjectionSettings s = ReadGroup<TProjectionSettings>();
        TRotationPad pad;
        pad.angleA = s.Rotation, pad.angleB = s.Tilt;
        RunViewRotationPad(pad);
        // Leaving the pad with result 3 keeps the stored angles.
        if (pad.result == 3) return;
        s.Rotation = pad.angleA, s.Tilt = pad.angleB;
        // Must come before Show, because DrawNetView reads the angles from the stored group and
        // not from here.
        WriteGroup(s);
        Show();
    }
};

} // namespace

TGeneratorEnd RasterizeSurface(const TFeatureSURFAS& v, TProgress& progress) {
    // Loads the net on each run, so an edit counts only once Store has saved it. Preview and
    // recompute both pass through here.
    const TSurfaceNet net = LoadNet(v.NetColumns, v.NetRows);
    return RunSelectionGridKernel(v.Logic, progress,
                                  [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                      const TExtentsPairH2R& bounds) {
                                      return RasterizeSurfaceGrid(grid, records, bounds, net,
                                                                  v.Interpolation, v.BaseHeight,
                                                                  progress);
                                  });
}

void RecomputeSurfaceObject(int32_t n) {
    const TFeatureSURFAS p = ReadFeatureSURFAS(n);
    // An object with inactive logic is left before any progress display is created.
    if (IsReliefLogicInactive(p.Logic)) return;
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            // Stands before the kernel because RasterizeSurface loads the net from its work file.
            SplitObjectNetFile(kSurfaceCode, true);
            return RasterizeSurface(p, pr);
        },
        progress);
}

void EditSurfaceObject(uint8_t create) {
    TFeatureSURFAS p;
    // Declared after p, which it refers to. The callbacks below hold both by reference, so they
    // must live until RunGeneratorEdit returns.
    TNetEditor editor{p, {}};
    TGeneratorDialog d;
    d.Code = kSurfaceCode;
    d.Title = 1027;
    d.OkIcon = "1_VTRSURFACE32";
    d.BelowInfoBox = true;
    d.WriteBackOnReEdit = true;
    d.Logic = &p.Logic;
    d.Rows = {
        {1028, "1_VTRSURFWINK32", ' ', nullptr, [&] { editor.ViewAngles(); }, {}, {}},
        {1027,
         "1_LINCUBIC32",
         ' ',
         nullptr,
         [&] { p.Interpolation = p.Interpolation == SurfaceSpline ? 0 : 1; },
         {},
         [&](Str255& text, const char*& icon) {
             const bool spline = p.Interpolation == SurfaceSpline;
             text = Str255(spline ? "Spline" : "Linear");
             icon = spline ? "1_LINCUBIC32" : "1_LINLINEAR32";
         }},
        BaseHeightRow(p.BaseHeight),
        {kMoveEntryText, "1_POSVERSCH32", ' ', nullptr, [&] { editor.Move(); }, {}, {}},
        {2137, "1_PSCROLLZ32", ' ', nullptr, [&] { editor.Wheel(); }, {}, {}},
        {2138, "1_PSCHIEBZ32", ' ', nullptr, [&] { editor.Typed(); }, {}, {}},
    };
    d.NewValues = [&] {
        p = TFeatureSURFAS{};
        // The net dialog decides the size, so the counts are copied into the parameters
        // afterwards; without them the kernel couldn't divide the saved records into rows.
        editor.Net = BuildNetForSelection();
        p.NetColumns = editor.Net.Columns, p.NetRows = editor.Net.Rows;
    };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureSURFAS(n);
        // Needs the parameters read just before, since they carry the counts of the net.
        editor.Net = LoadNet(p.NetColumns, p.NetRows);
        DrawNetCrosses(editor.Net);
    };
    d.BeforeMenu = [&] {
        OpenGeneratorInfoBox(2, editor.Box);
        // Set before Show, which draws nothing while the flag is false.
        editor.BoxOpen = true;
        editor.Show();
    };
    d.AfterPreview = [&] {
        DrawSelectionOutline();
        DrawNetCrosses(editor.Net);
    };
    d.CancelAsked = [&] {
        if (AskYesNo(Str255(GetText(kCancelText, -39).str() + " " + GetText(kSureText, -39).str())))
            return true;
        // When the user stays in the menu, the crosses are drawn again over the view.
        DrawNetCrosses(editor.Net);
        return false;
    };
    d.AfterMenu = [&](bool) {
        ClosePopup(editor.Box);
        // Cleared with the popup, so that a later Show doesn't draw into a closed box.
        editor.BoxOpen = false;
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        // The frame may run the kernel with another logic than the object's; a copy takes it, so
        // p.Logic keeps the value that WriteLine stores.
        TFeatureSURFAS run = p;
        run.Logic = logic;
        return RasterizeSurface(run, progress);
    };
    d.WriteLine = [&](bool ownGrid) { WriteFeatureSURFAS(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
