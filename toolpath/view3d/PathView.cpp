/*
 * Shows path files as a turned line view, as walls hanging from the surface, or as a top view
 * shaded by depth. Each entry point fills a TPathViewRun with the file family, its index range and
 * the mode, and DrawPathView then measures all files before drawing any, because the projection,
 * the window and the colour scale depend on the common box. The same record walk serves measuring
 * and line drawing through two sinks, so both see the same points. The run also carries the record
 * counter and the Esc state across the files of a drawing.
 */
#include "toolpath/view3d/PathView.h"

#include "kernel/PointRotation.h"
#include "kernel/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "state/HScreenLayout.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vumo {

namespace {

// Stands for no level. It is stored in the settings like a real level, so code that uses a level
// compares against it first.
constexpr float kNoLevel = 10000.0f;

// What one view keeps while it is open.
struct TPathViewRun {
    uint8_t flags = 0;
    uint8_t family = 0;
    int16_t first = 0, last = 15;
    uint8_t mode = 0;
    bool levelChosen = false; // the level was asked while this view is open
    bool cancelled = false;   // Esc ended the drawing
    TExtentsPair extents{};
    T3DProjection projection;
    // The records drawn so far of all files, on the progress bar; Esc is asked every so many
    // records, since asking pumps the window's messages.
    TScreenProgress progress{CheckEscCancel, TProgressBar::Whole};
    int32_t drawn = 0;
    // One more record drawn; false when the user ended the drawing with Esc.
    bool Next() {
        if ((++drawn & (kRecordsPerPoll - 1)) != 0) return true;
        progress.Step(drawn);
        return !progress.Cancelled();
    }
    // Must be a power of two, because Next masks the counter with this value less one: 4095 lets
    // the poll through at records 4096, 8192 and so on.
    static constexpr int32_t kRecordsPerPoll = 4096;
};

bool FileHasRecords(std::string_view name, int32_t atLeast = 1) {
    // Existence is tested first, so a missing file is never counted.
    return FileExistsWild(name) && VectorFileRecordCount(name) >= atLeast;
}

// ---- The walk of a path file ------------------------------------------------------------------
// One walk for drawing and measuring: the drawing sink projects, the measuring sink collects.
struct TPathSink {
    virtual ~TPathSink() = default;
    virtual void Move(float x, float y, float z) = 0;
    virtual void Travel(float x, float y, float z) = 0;
    virtual void Line(float x, float y, float z) = 0;
    // The empty defaults let the measuring sink pass over colours, axis markers and cancelling.
    virtual void Colour(TColourCode) {}
    virtual void TravelColour(TColourCode) {}
    virtual void AxisMarker(const TVectorRecord&, float, float, float) {}
    virtual bool Cancelled() { return false; }
};

struct TMeasureSink final : TPathSink {
    bool any = false;
    TExtentsPair e{};
    void Add(float x, float y, float z) {
        if (!any) {
            // The first point seeds both corners; starting from zeros would pull the origin into
            // every box.
            e.Min = TVectorRecord{0, x, y, z};
            e.Max = e.Min;
            any = true;
            return;
        }
        // The unary plus makes a copy of the field, since std::min and std::max take references,
        // which cannot bind to a field of a packed record.
        e.Min.X = std::min(+e.Min.X, x), e.Min.Y = std::min(+e.Min.Y, y);
        e.Min.Z = std::min(+e.Min.Z, z);
        e.Max.X = std::max(+e.Max.X, x), e.Max.Y = std::max(+e.Max.Y, y);
        e.Max.Z = std::max(+e.Max.Z, z);
    }
    // Moves and travels count like lines, so the stretches at the surface belong to the box as
    // well.
    void Move(float x, float y, float z) override { Add(x, y, z); }
    void Travel(float x, float y, float z) override { Add(x, y, z); }
    void Line(float x, float y, float z) override { Add(x, y, z); }
};

struct TDrawSink final : TPathSink {
    // Both references point into the run, so the run must outlive the sink.
    TPathViewRun& run;
    T3DProjection& p;
    explicit TDrawSink(TPathViewRun& r) : run(r), p(r.projection) {}
    void Move(float x, float y, float z) override { MoveTo3D(p, x, y, z); }
    void Travel(float x, float y, float z) override { TravelTo3D(p, x, y, z); }
    void Line(float x, float y, float z) override { LineTo3D(p, x, y, z); }
    void Colour(TColourCode c) override { p.ColourA = c; }
    void TravelColour(TColourCode c) override { p.TravelColour = c; }
    void AxisMarker(const TVectorRecord& axis, float x, float y, float z) override {
        // The tool axis: from the point back along the remembered direction, in colour 3.
        float sx = 0, sy = 0, ex = 0, ey = 0;
        // Z is subtracted where X and Y are added: for a point at Z 2 and an axis Z of 10 the
        // marker starts at Z -8.
        Project3D(p, x + axis.X, y + axis.Y, z - axis.Z, sx, sy);
        Project3D(p, x, y, z, ex, ey);
        SetColour(3);
        MoveToWorld(sx, sy);
        LineToWorld(ex, ey);
        MoveToWorld(ex, ey);
    }
    // Each call counts one record, so the walk must ask exactly once per record or the progress
    // bar runs wrong.
    bool Cancelled() override { return !run.Next(); }
};

// Walks the records of a path file as the line view draws them. Returns false on Esc.
bool WalkPathFile(const TRecordArray& a, float startDepth, uint8_t mode, TPathSink& sink) {
    // In the plunge modes the way down to depth is drawn as a line; in the other modes the pen
    // jumps there unseen.
    const bool plunges = mode >= PathViewPlunges && mode <= PathViewPlungesDark;
    if (plunges) sink.TravelColour(mode == 1 ? 7 : mode == 2 ? 3 : 12);
    float depth = startDepth;
    float px = 0, py = 0, pz = 0;
    bool havePoint = false, firstMove = true, afterMove = true, axisMarkers = false;
    TVectorRecord axis{};
    for (int32_t i = 0; i < a.Count; ++i) {
        const TVectorRecord& r = a.Items[i];
        bool drawn = true;
        switch (r.Op) {
        case OpLine: {
            // A depth above 0 overrides the record's own Z; with depth 0 or less the line lies at
            // the Z it carries.
            const float z = depth > 0 ? depth : +r.Z;
            // The pen is still at the surface after a move. It is first taken down at the old
            // point, or the first line would slant from Z 0 to its end.
            if (afterMove && havePoint) {
                if (plunges && !axisMarkers)
                    sink.Line(px, py, z);
                else
                    sink.Move(px, py, z);
            }
            afterMove = false;
            sink.Line(r.X, r.Y, z);
            px = r.X, py = r.Y, pz = z;
            break;
        }
        case OpMove:
            // The first move only sets the pen. Later ones rise to the surface at the old point
            // and then cross to the new one, so travel never cuts through at depth.
            if (firstMove || !havePoint) {
                sink.Move(r.X, r.Y, 0);
            } else {
                sink.Travel(px, py, 0);
                sink.Travel(r.X, r.Y, 0);
            }
            firstMove = false, afterMove = true, havePoint = true;
            px = r.X, py = r.Y, pz = 0;
            break;
        case OpLine3D:
            // A 3D line that ends at the same X and Y is purely vertical. Without plunges it
            // becomes a jump, while any line with a sideways part is drawn.
            if ((plunges && !axisMarkers) || !havePoint || r.X != px || r.Y != py)
                sink.Line(r.X, r.Y, r.Z);
            else
                sink.Move(r.X, r.Y, r.Z);
            afterMove = false, havePoint = true;
            px = r.X, py = r.Y, pz = r.Z;
            break;
        case OpPoint:
            if (firstMove || !havePoint)
                sink.Move(r.X, r.Y, 0);
            else
                sink.Travel(r.X, r.Y, 0);
            firstMove = false, havePoint = true, afterMove = true;
            px = r.X, py = r.Y, pz = 0;
            break;
        case OpAngles:
            // Once an axis is known the markers stay on for the rest of the file and take the
            // place of the drawn plunges.
            if (mode == PathViewPlungesAxis) axis = r, axisMarkers = true;
            drawn = false;
            break;
        case OpTool2:
            sink.Colour(ToolRecordColourCode(r));
            drawn = false;
            break;
        case OpTool7:
            depth = r.Y;
            drawn = false;
            break;
        case OpTool8:
            // The next move or point is taken as a first one again and jumps there, so no travel
            // line joins the two parts.
            firstMove = true;
            drawn = false;
            break;
        default:
            drawn = false;
            break;
        }
        // Runs after the position was updated, so the marker belongs to the point just reached;
        // records without a point get none.
        if (drawn && axisMarkers) sink.AxisMarker(axis, px, py, pz);
        if (sink.Cancelled()) return false;
    }
    return true;
}

float LayerToolDepth(int16_t index) {
    // An index outside the tool table gives depth 0, which makes the walk fall back on the Z of
    // the records.
    if (index < 0 || index >= kLayerToolCount) return 0;
    TToolRecord tool{};
    GetTool(index, tool);
    return tool.FEt;
}

int16_t ToolIndexOf(uint8_t family, int16_t n) {
    // Families 6 and 8 show the active layer and the selection, which both take the active layer's
    // tool whatever n is.
    return family == 6 || family == 8 ? LayerFiles.ActiveLayer : n;
}

bool DrawPathFile3D(TPathViewRun& run, int16_t n) {
    TRecordArray a;
    LoadRecordArray(PathViewFileName(run.family, n).view(), a);
    // Only the starting colour: tool records in the file can replace it during the walk.
    run.projection.ColourA = LayerColour(n);
    TDrawSink sink(run);
    const bool done = WalkPathFile(a, LayerToolDepth(ToolIndexOf(run.family, n)), run.mode, sink);
    FreeRecordArray(a);
    return done;
}

// ---- Walls ------------------------------------------------------------------------------------
// The wall view turns every point about the middle of the box, in the XY plane by the rotation
// and then in the YZ plane by the tilt; the turned X and Y are the drawn world point.

struct TWallProjection {
    TVectorRecord centre{};
    float rotation = 0, tilt = 0; // radians
};

void ProjectWallPoint(const TWallProjection& w, float x, float y, float z, float& wx, float& wy) {
    // x, y and z are copies made by the call, so they can be turned in place without touching the
    // caller's point.
    RotatePointXYThenYZ(x, y, z, w.centre, w.rotation, w.tilt);
    wx = x, wy = y;
}

void ProjectToScreen(const TWallProjection& w, float x, float y, float z, TPoint32& s) {
    float wx = 0, wy = 0;
    ProjectWallPoint(w, x, y, z, wx, wy);
    int32_t sx = 0, sy = 0;
    // Wall corners may lie outside the view. Clamping them to its edge would change the slope of
    // the wall, so they are passed on unclamped.
    WorldToScreenUnclamped(wx, wy, sx, sy);
    s = TPoint32{sx, sy};
}

// The box of the extents, fitted into the view unless a window was picked, its edges in colour 11
// and the origin marked in colour 14.
void DrawProjectedBoxWalls(const TWallProjection& w, const TExtentsPair& e, bool fit) {
    TH2RRecord corners[8]{};
    // The bits of i choose the corner: bit 0 takes the largest X, bit 1 the largest Y, bit 2 the
    // largest Z. Corner 5, for example, is (Max.X, Min.Y, Max.Z).
    for (int i = 0; i < 8; ++i) {
        float wx = 0, wy = 0;
        ProjectWallPoint(w, (i & 1) ? e.Max.X : e.Min.X, (i & 2) ? e.Max.Y : e.Min.Y,
                         (i & 4) ? e.Max.Z : e.Min.Z, wx, wy);
        corners[i] = TH2RRecord{0, wx, wy};
    }
    // The window must be set before the first edge is drawn, since the world coordinates of the
    // box and of all walls go through it.
    if (fit) SetWorldWindow(FitProjectedBox(corners));
    SetColour(11);
    DrawBoxEdges(corners);
    float ox = 0, oy = 0;
    ProjectWallPoint(w, 0, 0, 0, ox, oy);
    int16_t sx = 0, sy = 0;
    WorldToScreen(ox, oy, sx, sy);
    // The origin can lie outside the window; then no arrow is drawn.
    if (ClipOutcode(ox, oy) == 0) DrawArrowMarker(sx, sy, 14);
}

bool DrawPathFileWalls(TPathViewRun& run, const TWallProjection& w, int16_t n) {
    // A local copy that the tool records of the file update on the way, so the depth of plain
    // lines follows the blocks in the file.
    TToolRecord tool{};
    GetTool(ToolIndexOf(run.family, n), tool);
    const TColourCode pen = run.mode == 1 ? 274 : run.mode == 2 ? 3 : run.mode == 3 ? 12 : 7;
    TRecordArray a;
    LoadRecordArray(PathViewFileName(run.family, n).view(), a);
    float px = 0, py = 0, pz = 0;
    bool have = false;
    bool done = true;
    for (int32_t i = 0; i < a.Count && done; ++i) {
        const TVectorRecord& r = a.Items[i];
        if (r.Op >= OpTool1 && r.Op <= OpTool8) {
            ApplyToolBlockRecord(r, tool);
            continue;
        }
        if (r.Op == OpMove || r.Op == OpPoint) {
            px = r.X, py = r.Y, pz = 0, have = true;
            continue;
        }
        if (r.Op != OpLine && r.Op != OpLine3D) continue;
        // A plain line lies at the current tool's depth, a 3D line at the Z it carries.
        const float z = r.Op == OpLine ? +tool.FEt : +r.Z;
        if (have) {
            // The corners run around the wall: surface at the start, depth at the start, depth at
            // the end, surface at the end. A line from (0,0) to (10,0) at Z 2 gives (0,0,0),
            // (0,0,2), (10,0,2), (10,0,0). Another order would cross the outline.
            TPoint32 q[4];
            ProjectToScreen(w, px, py, 0, q[0]);
            ProjectToScreen(w, px, py, pz, q[1]);
            ProjectToScreen(w, r.X, r.Y, z, q[2]);
            ProjectToScreen(w, r.X, r.Y, 0, q[3]);
            if (run.mode == PathViewPlunges) {
                SetColour(pen);
                const TPoint32 outline[5] = {q[0], q[1], q[2], q[3], q[0]};
                DrawPolyline(5, outline);
            } else {
                SetFillStyle(BsSolid, 7); // also sets the pen: the wall's own pen comes after
                SetColour(pen);
                DrawPolygon(4, q);
            }
        }
        px = r.X, py = r.Y, pz = z, have = true;
        if (!run.Next()) done = false;
    }
    FreeRecordArray(a);
    // Reached after Esc too, so that the fill set for the walls does not stay for later drawing.
    SetFillStyle(BsSolid, 0);
    return done;
}

// ---- The depth-shaded top view -------------------------------------------------------------

void DrawDepthShadedSegment(float x1, float y1, float z1, float x2, float y2, float z2, float zmin,
                            float scale) {
    // The segment is split into one part for each colour between its ends. Colours 40 and 43 give
    // four parts in 40, 41, 42 and 43, ending at a quarter, half, three quarters and the whole
    // length; equal colours give a single part.
    const int16_t c1 = DepthShadeColour(z1, zmin, scale), c2 = DepthShadeColour(z2, zmin, scale);
    const int parts = std::abs(c2 - c1) + 1;
    const int step = c2 >= c1 ? 1 : -1;
    MoveToWorld(x1, y1);
    for (int k = 1; k <= parts; ++k) {
        SetColour(static_cast<TColourCode>(c1 + step * (k - 1)));
        const float t = static_cast<float>(k) / static_cast<float>(parts);
        LineToWorld(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
}

bool DrawPathFileDepthShaded(TPathViewRun& run, int16_t n, float scale) {
    TRecordArray a;
    LoadRecordArray(PathViewFileName(run.family, n).view(), a);
    float depth = LayerToolDepth(ToolIndexOf(run.family, n));
    float px = 0, py = 0, pz = 0;
    bool have = false, done = true;
    for (int32_t i = 0; i < a.Count && done; ++i) {
        const TVectorRecord& r = a.Items[i];
        if (r.Op == OpTool7) {
            depth = r.Y;
            continue;
        }
        if (r.Op == OpMove) {
            // The start takes the working depth and not the surface, so the first segment of a
            // path is shaded as deep as the rest.
            px = r.X, py = r.Y, pz = depth > 0 ? depth : +r.Z, have = true;
            continue;
        }
        if (r.Op != OpLine && r.Op != OpLine3D) continue;
        const float z = r.Op == OpLine ? (depth > 0 ? depth : +r.Z) : +r.Z;
        if (have) DrawDepthShadedSegment(px, py, pz, r.X, r.Y, z, run.extents.Min.Z, scale);
        px = r.X, py = r.Y, pz = z, have = true;
        if (!run.Next()) done = false;
    }
    FreeRecordArray(a);
    return done;
}

void DrawDepthLegend(float scale) {
    const TAreaRecord& g = ScreenLayout.GraphicArea;
    const int16_t top = Gfx.PaletteSize;
    // The argument undoes the scale, so the lowest row comes out as colour 32: with a palette of
    // 256, 256 - 224 = 32, and the bar has 225 rows from 32 up to 256. A scale of 0 avoids the
    // division and leaves one row.
    const int16_t bottom = DepthShadeColour(scale > 0 ? 1.0f / scale * (top - 32) : 0, 0, scale);
    const int16_t x1 = static_cast<int16_t>(g.right - 24), x2 = static_cast<int16_t>(g.right - 8);
    const int16_t y1 = static_cast<int16_t>(g.top + 8);
    const int rows = std::max(1, top - bottom + 1);
    for (int k = 0; k < rows; ++k) {
        SetColour(static_cast<TColourCode>(bottom + k));
        const int16_t y = static_cast<int16_t>(y1 + k);
        DrawLine(x1, y, x2, y);
    }
}

// ---- Extents and drawing ------------------------------------------------------------------

bool PreparePathView(TPathViewRun& run) {
    TMeasureSink all;
    // Files that are missing or hold fewer than two records are passed over. Adding the two
    // corners of each other file's box is enough to widen the common one.
    for (int16_t n = run.first; n <= run.last; ++n) {
        TExtentsPair e{};
        if (!MeasurePathFile(PathViewFileName(run.family, n).view(), ToolIndexOf(run.family, n), e))
            continue;
        all.Add(e.Min.X, e.Min.Y, e.Min.Z);
        all.Add(e.Max.X, e.Max.Y, e.Max.Z);
    }
    if (!all.any) return false;
    // The surface belongs to the box, so that paths at depth hang below its top.
    all.Add(all.e.Min.X, all.e.Min.Y, 0);
    run.extents = all.e;
    return true;
}

void AskLevelZ(TPathViewRun& run) {
    T3DProjection& p = run.projection;
    // A level applies only to the plain line mode without walls; every other view gets the mark
    // for no level and no question.
    if (run.mode != PathViewLines || (run.flags & PathViewWalls)) {
        p.LevelZ = kNoLevel;
        return;
    }
    TPathViewSettings g5 = ReadGroup<TPathViewSettings>();
    const float zmin = run.extents.Min.Z, zmax = run.extents.Max.Z;
    float level = g5.LevelZ;
    // Asked once while a view is open; later redraws of the same run take the stored level.
    if (!run.levelChosen) {
        // A stored level outside the present box, such as one kept from other paths, is not
        // offered; the largest Z is proposed instead.
        float answer = level >= zmin && level <= zmax ? level : zmax;
        float unused = 0;
        uint8_t end = 0;
        EditValuesDialog(Str255("Level (") + FormatFloat(0, 3, zmin) + " .. " +
                             FormatFloat(0, 3, zmax) + ")mm",
                         Str255("Level Z        [mm]:"), answer, Str255(), unused, Str255(), unused,
                         Str255(), unused, 1, end);
        run.levelChosen = true;
        level = end == EndCancel ? kNoLevel : ClampLevelZ(answer, zmin, zmax);
        // Read again after the dialog, so that writing the group back changes the level and
        // nothing else in it.
        g5 = ReadGroup<TPathViewSettings>();
        g5.LevelZ = level;
        WriteGroup(g5);
    }
    p.LevelZ = level;
    p.ColourA = 11;
    if (level >= kNoLevel) return;
    SetColour(11);
    const TExtentsPair& e = run.extents;
    // Draws eleven lines each way at tenths of the box: with X from 0 to 50 they stand at 0, 5, 10
    // and so on up to 50.
    for (int k = 0; k <= 10; ++k) {
        const float x = e.Min.X + (e.Max.X - e.Min.X) * static_cast<float>(k) / 10;
        const float y = e.Min.Y + (e.Max.Y - e.Min.Y) * static_cast<float>(k) / 10;
        float a = 0, b = 0;
        Project3D(p, x, e.Min.Y, level, a, b);
        MoveToWorld(a, b);
        Project3D(p, x, e.Max.Y, level, a, b);
        LineToWorld(a, b);
        Project3D(p, e.Min.X, y, level, a, b);
        MoveToWorld(a, b);
        Project3D(p, e.Max.X, y, level, a, b);
        LineToWorld(a, b);
    }
}

// The total for the progress bar. Missing files add nothing, and a negative count is taken as 0 so
// that it cannot shrink the sum.
int32_t PathViewRecordCount(const TPathViewRun& run) {
    int32_t n = 0;
    for (int16_t k = run.first; k <= run.last; ++k) {
        const Str255 file = PathViewFileName(run.family, k);
        if (FileExistsWild(file.view()))
            n += std::max<int32_t>(0, VectorFileRecordCount(file.view()));
    }
    return n;
}

void DrawPathViewFiles(TPathViewRun& run, float tilt, float rotation);

void DrawPathView(TPathViewRun& run, float tilt, float rotation) {
    // Marks this view as the one on screen. Show3DPathView reads it to decide whether a window can
    // be picked without asking for the angles again.
    Drawing.ViewRedrawKind = 2;
    DrawViewBackground();
    if (!PreparePathView(run)) return;
    // One run serves several redraws, so the counter starts anew with each.
    run.drawn = 0;
    run.progress.Begin(PathViewRecordCount(run));
    DrawPathViewFiles(run, tilt, rotation);
    // The bar moves only every 4096 records; this last step brings in the remainder.
    if (!run.cancelled) run.progress.Step(run.drawn);
}

void DrawPathViewFiles(TPathViewRun& run, float tilt, float rotation) {
    T3DProjection& p = run.projection;
    const bool walls = (run.flags & PathViewWalls) != 0;
    const bool fit = !(run.flags & PathViewPickWindow);
    // Both angles at 0 select the shaded top view, even when walls were asked for.
    if (rotation != 0 || tilt != 0) {
        if (walls) {
            const TExtentsPair& e = run.extents;
            // The centre is the box's middle in X and Y but lies at Z 0, so the middle of the
            // surface keeps its place while the view is turned and tilted.
            const TWallProjection w{
                TVectorRecord{0, (e.Min.X + e.Max.X) / 2, (e.Min.Y + e.Max.Y) / 2, 0},
                Radians(rotation), Radians(tilt)};
            DrawProjectedBoxWalls(w, e, fit);
            for (int16_t n = run.first; n <= run.last; ++n) {
                if (!FileHasRecords(PathViewFileName(run.family, n).view())) continue;
                if (!DrawPathFileWalls(run, w, n)) {
                    run.cancelled = true;
                    break;
                }
            }
            ResetDrawMode();
            return;
        }
        Begin3DProjection(run.extents, p, 'J', fit, (run.flags & PathViewWriteFile) != 0, tilt,
                          rotation);
        // The level grid is drawn through the projection, so this comes after Begin3DProjection
        // and before the paths.
        AskLevelZ(run);
        for (int16_t n = run.first; n <= run.last; ++n) {
            if (!FileHasRecords(PathViewFileName(run.family, n).view())) continue;
            if (!DrawPathFile3D(run, n)) {
                run.cancelled = true;
                break;
            }
        }
        End3DProjection(p);
    } else {
        // The top view needs its window and box as well, walls or not.
        Begin3DProjection(run.extents, p, 'J', fit, (run.flags & PathViewWriteFile) != 0, tilt,
                          rotation);
        End3DProjection(p);
        const float scale = DepthColourScale(run.extents.Min.Z, run.extents.Max.Z);
        DrawDepthLegend(scale);
        for (int16_t n = run.first; n <= run.last; ++n) {
            // Two records are the least that MeasurePathFile accepts, so a shorter file had no
            // part in the box or the colour scale.
            if (!FileHasRecords(PathViewFileName(run.family, n).view(), 2)) continue;
            if (!DrawPathFileDepthShaded(run, n, scale)) {
                run.cancelled = true;
                break;
            }
        }
    }
    ResetDrawMode();
}

void PickViewWindow() {
    TH2RRecord corners[2];
    uint8_t accepted = 0;
    InputPointByMouse(corners, accepted);
    // Without two accepted corners the present window stays in force.
    if (!accepted) return;
    // The corners may be picked in any order; the smaller and larger coordinates are sorted out
    // here.
    SetWorldWindow(TAreaRect{
        {0, std::min(+corners[0].X, +corners[1].X), std::min(+corners[0].Y, +corners[1].Y)},
        {0, std::max(+corners[0].X, +corners[1].X), std::max(+corners[0].Y, +corners[1].Y)}});
}

bool AnyFileWithRecords(const TPathViewRun& run) {
    for (int16_t n = run.first; n <= run.last; ++n)
        if (FileHasRecords(PathViewFileName(run.family, n).view())) return true;
    return false;
}

} // namespace

Str255 PathViewFileName(uint8_t family, int16_t n) {
    switch (family) {
    case 2:
        return PLayerFileName(n);
    case 4:
        return LayerFileName(n);
    case 6:
        // Only the active index stands for the active layer's own file; any other falls back to
        // the tool-path layer files.
        return n == LayerFiles.ActiveLayer ? CurrentLayerFileName() : WLayerFileName(n);
    case 8:
        return SelectionFileName();
    default:
        return WLayerFileName(n);
    }
}

// The range is inclusive and must suit PathViewFileName: family 4 runs to the highest layer, 6 and
// 8 name one file, and the rest have sixteen.
void PathViewFileRange(uint8_t family, int16_t& first, int16_t& last) {
    if (family == 4) {
        first = 0, last = LayerFiles.HighestLayer;
    } else if (family == 6 || family == 8) {
        first = last = LayerFiles.ActiveLayer;
    } else {
        first = 0, last = 15;
    }
}

bool MeasurePathFile(std::string_view file, int16_t toolIndex, TExtentsPair& extents) {
    if (!FileHasRecords(file, 2)) return false;
    TRecordArray a;
    LoadRecordArray(file, a);
    TMeasureSink sink;
    // The line mode is enough for every view: the plunge modes pass the same points and only draw
    // them differently. On a false result the caller's extents stay unchanged.
    WalkPathFile(a, LayerToolDepth(toolIndex), PathViewLines, sink);
    FreeRecordArray(a);
    if (!sink.any) return false;
    extents = sink.e;
    return true;
}

// Gives colours per unit of Z. The lowest 32 colours are kept out of the shading when the palette
// has at least 33, so 256 colours over Z 0 to 10 give 224 / 10 = 22.4. A flat box counts as range
// 1 to avoid dividing by 0.
float DepthColourScale(float zmin, float zmax) {
    const int16_t size = Gfx.PaletteSize;
    const float colours = static_cast<float>(size >= 33 ? size - 32 : size);
    const float range = zmax - zmin > 0 ? zmax - zmin : 1.0f;
    return colours / range;
}

int16_t DepthShadeColour(float z, float zmin, float scale) {
    // The smallest Z gets the highest colour number. With 256 colours and a scale of 22.4, Z 0
    // gives 256, Z 5 gives 256 - 112 = 144 and Z 10 gives 32. The result is held at 0 or above.
    const long c = Gfx.PaletteSize - std::lround((z - zmin) * scale);
    return static_cast<int16_t>(std::max(0L, c));
}

// The two sides differ: for a box from 0 to 10 an answer of -1 becomes 0, but 12 switches the
// level off.
float ClampLevelZ(float answer, float zmin, float zmax) {
    if (answer < zmin) return zmin;
    if (answer > zmax) return kNoLevel;
    return answer;
}

// Draws with the given angles and leaves the stored ones alone. In the plain line mode with a
// turned view the level dialog still appears, because the run is new.
bool DrawPathViewOnce(uint8_t flags, float tilt, float rotation, uint8_t mode) {
    TPathViewRun run;
    run.flags = flags;
    run.family = flags & PathViewFamilyMask;
    run.mode = mode;
    PathViewFileRange(run.family, run.first, run.last);
    if (!AnyFileWithRecords(run)) return false;
    DrawPathView(run, tilt, rotation);
    return true;
}

// The box includes the surface at Z 0, as PreparePathView adds it.
bool PathViewExtents(uint8_t family, TExtentsPair& extents) {
    TPathViewRun run;
    run.family = family & PathViewFamilyMask;
    PathViewFileRange(run.family, run.first, run.last);
    if (!PreparePathView(run)) return false;
    extents = run.extents;
    return true;
}

// The result is true only when the interactive panel ended with state 3; every other way out
// returns false.
bool Show3DPathView(uint8_t flags) {
    TPathViewRun run;
    run.flags = flags;
    run.family = flags & PathViewFamilyMask;
    // The merge comes before the range and record tests, so that the selected records count as
    // part of the layer.
    if (flags >= 4 && flags <= 7) MergeSelectionInto(CurrentLayerFileName());
    PathViewFileRange(run.family, run.first, run.last);
    const bool any = AnyFileWithRecords(run);

    // The default view uses fixed angles, asks nothing, and gives up quietly when there is nothing
    // to show.
    if (flags & PathViewDefault) {
        if (!any) return false;
        run.mode = PathViewLinesNoLevel;
        run.flags &= static_cast<uint8_t>(~PathViewPickWindow);
        DrawPathView(run, 60, 30);
        return false;
    }
    if (!any) {
        ShowErrorByNumber(42);
        ClearKeyBuffer();
        return false;
    }

    if (flags & PathViewInteractive) {
        auto g5 = ReadGroup<TPathViewSettings>();
        run.mode = g5.ProjectionMode;
        if (g5.ProjectionLayout == 0) DrawPathView(run, g5.ProjectionB, g5.ProjectionA);
        run.flags &= static_cast<uint8_t>(~PathViewPickWindow);
        WaitMouseRelease();
        uint8_t state = 0;
        do {
            float a = g5.ProjectionA, b = g5.ProjectionB;
            int16_t window = run.family == 2 ? -1 : 0;
            uint8_t mode = g5.ProjectionMode;
            RunProjectionViewPanel(a, b, window, state, mode);
            // The settings come from the group read again; a, b and mode are not looked at after
            // the panel returns.
            g5 = ReadGroup<TPathViewSettings>();
            run.mode = g5.ProjectionMode;
            switch (state) {
            case 99:
                // The whole view is drawn first so that the user has something to pick in. The
                // flag is then set so that the second drawing keeps the picked window and does not
                // fit the box again.
                DrawPathView(run, g5.ProjectionB, g5.ProjectionA);
                PickViewWindow();
                run.flags |= PathViewPickWindow;
                DrawPathView(run, g5.ProjectionB, g5.ProjectionA);
                if (run.family == 2) state = 2;
                break;
            case 98:
            case 2:
                // Both states drop a picked window and fit the whole box; state 2 then also ends
                // the loop.
                run.flags &= static_cast<uint8_t>(~PathViewPickWindow);
                DrawPathView(run, g5.ProjectionB, g5.ProjectionA);
                break;
            case 3:
                break;
            // State 92 passes through here as well: the view is drawn once more before the loop
            // ends.
            default:
                DrawPathView(run, g5.ProjectionB, g5.ProjectionA);
                break;
            }
        } while (state != 2 && state != 92 && state != 3);
        return state == 3;
    }

    auto g5 = ReadGroup<TPathViewSettings>();
    // When this view is already on screen and only a window is to be picked, the pad is skipped
    // and the stored angles are used.
    if (!(Drawing.ViewRedrawKind == 2 && (flags & PathViewPickWindow))) {
        TRotationPad pad;
        pad.angleA = g5.ProjectionA;
        pad.angleB = g5.ProjectionB;
        pad.projection = 0;
        pad.positionMode = g5.ProjectionMode;
        RunViewRotationPad(pad);
        // Cancelling leaves before WriteGroup, so the stored angles and mode stay as they were.
        if (pad.result == 3) return false;
        g5.ProjectionA = pad.angleA;
        g5.ProjectionB = pad.angleB;
        g5.ProjectionMode = pad.positionMode;
    }
    WriteGroup(g5);
    run.mode = g5.ProjectionMode;
    if (flags & PathViewPickWindow) PickViewWindow();
    DrawPathView(run, g5.ProjectionB, g5.ProjectionA);
    return false;
}

void ShowProjectedPaths3D() {
    if (Show3DPathView(PathViewInteractive | 2)) RedrawFileInRect(Str255(), View.WorkArea, 7);
}

void DrawObliquePreview(std::string_view file, const TExtentsPair& extents, bool& cancelled) {
    cancelled = false;
    T3DProjection p;
    Begin3DProjection(extents, p, 'J', true, false, 60, 20);
    SetColour(13);
    // The labels of the lower left and the upper right corner.
    int16_t sx = 0, sy = 0;
    WorldToScreen(p.Corners[0].X, p.Corners[0].Y, sx, sy);
    SetColour(12);
    DrawTextAt(sx, sy, Str255("lu"));
    WorldToScreen(p.Corners[7].X, p.Corners[7].Y, sx, sy);
    DrawTextAt(sx, sy, Str255("ro"));
    p.ColourA = LayerColour(0);
    TRecordArray a;
    LoadRecordArray(file, a);
    SetColour(p.ColourA);
    for (int32_t i = 0; i < a.Count; ++i) {
        const TVectorRecord& r = a.Items[i];
        if (r.Op == OpMove)
            MoveTo3D(p, r.X, r.Y, 0);
        else if (r.Op == OpLine || r.Op == OpLine3D)
            LineTo3D(p, r.X, r.Y, r.Op == OpLine3D ? +r.Z : 0);
        // Esc is polled after every 5000 records, first at index 4999. On Esc the loop is left
        // with break, so the array is still freed and the projection ended.
        if ((i % 5000) == 4999 && CheckEscCancel()) {
            cancelled = true;
            break;
        }
    }
    FreeRecordArray(a);
    End3DProjection(p);
    ResetDrawMode();
}

void SetZAboveZeroWarning(uint8_t on) {
    // The running value and the stored group are set together, so the setting holds now and when
    // the group is read again.
    Params.ReliefInvert = on;
    auto g3 = ReadGroup<TScreenSettings>();
    g3.ReliefInvert = on;
    WriteGroup(g3);
}

void EditZAboveZeroWarning() {
    enum Item : int { kWarnAboveZero, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kWarnAboveZero], GetText(2045, -39), 'A', Params.ReliefInvert ? 2.0f : 1.0f,
                  1, 2);
    items[kWarnAboveZero].list = std::make_unique<TDropDownList>();
    items[kWarnAboveZero].list->entries[0] = ShortString<20>(GetText(5703, -20).view());
    items[kWarnAboveZero].list->entries[1] = ShortString<20>(GetText(5704, -20).view());
    ShowParamDialog(GetText(2046, -39), items, kItemCount);
    // The list counts its entries from 1: the first means off and the second on, so 1.5 separates
    // them. Cancelling changes nothing.
    if (DialogEndCode(items) != EndCancel)
        SetZAboveZeroWarning(items[kWarnAboveZero].value > 1.5f ? 1 : 0);
}

} // namespace vumo
