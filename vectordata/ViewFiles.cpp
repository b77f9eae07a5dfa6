// Vector record files drawn into the CAD view: the record-by-record path with clipping, point
// markers and fill outlines, the fast polyline path for drawings that lie well inside the screen
// range, layer and tool colours from the files' records, the plate with its guides and the frame
// file.
#include "vectordata/ViewFiles.h"

#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "platform/ViewLines.h"
#include "state/ErrorCodes.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/RamFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

// Reads the key that waits (if any) and asks whether to stop on Esc.
bool StopRequested() {
    // Both drawing loops call this between blocks. The key is read only after KeyPressed reports
    // one, so a drawing with no key waiting goes straight on.
    if (!KeyPressed()) return false;
    const uint8_t k = ReadKey();
    // An extended key arrives as 0 followed by its scan code. Both are taken here, otherwise the
    // scan code would be read as a key of its own on the next call, and a code of 27 would pass
    // for Esc.
    if (k == 0) {
        if (KeyPressed()) ReadKey(); // the scan code of an extended key
        return false;
    }
    if (k != 27) return false;
    // The question box draws with its own pen and colours; the drawing goes on with the caller's.
    const TPenRecord pen = Gfx.Pen;
    const TBrushRecord brush = Gfx.Brush;
    const TColourCode colour = Gfx.CurrentColour;
    const int rop = Gfx.rop;
    const uint32_t text = Gfx.textRgb;
    SignalAttention();
    const bool stop = AskExitDrawing();
    Gfx.Pen = pen, Gfx.Brush = brush, Gfx.CurrentColour = colour, Gfx.rop = rop, Gfx.textRgb = text;
    return stop;
}

// Changes the drawing colour for a layer or tool record. The colour goes back through the
// reference as well as to SetColour, because DrawRecordPath needs it to return from the rapid
// colour. The layer number stands in X and is cut to HighestLayer in the caller's buffer: with a
// highest layer of 15, X = 40 becomes 15, while X = 51 or -1 leaves the colour as it was.
void ApplyColourRecord(TVectorRecord& r, uint8_t flags, TColourCode& colour) {
    if (r.Op == OpLayer) {
        if ((flags & DrawIgnoreLayers) || !(r.X >= 0.0f && r.X <= 50.0f)) return;
        if (r.X > LayerFiles.HighestLayer) r.X = LayerFiles.HighestLayer;
        colour = LayerColour(static_cast<int16_t>(RoundEven(r.X)));
        SetColour(colour);
    } else if (r.Op == OpTool2) {
        if (flags & DrawIgnoreToolColours) return;
        colour = ToolRecordColourCode(r);
        SetColour(colour);
    }
}

// ---- Record-by-record path ----

void DrawRecordPath(uint16_t handle, TVectorRecord* buf, uint8_t flags, TColourCode colour,
                    bool& stopped) {
    // With DrawShowRapids the first move just places the pen, as there is no earlier point in the
    // file to draw a rapid from. The moves after it are drawn as lines.
    bool firstMove = true;
    const int32_t limit = PolylineLimit();
    TInsideLines inside;
    // Lines with start marks are drawn one by one.
    const bool collect = !(flags & DrawMarkLineStarts);
    // A line that the collector does not take is drawn directly. The collected ones are flushed
    // first, so lines reach the screen in file order and the pen stands at the right start.
    auto line = [&](float x, float y) {
        if (collect && inside.Line(x, y)) return;
        inside.Flush();
        LineToWorldMarked(x, y);
    };
    for (;;) {
        uint16_t got = 0;
        ReadDataRecordsTo(handle, buf, kDrawReadBlock, got);
        for (uint16_t i = 0; i < got; ++i) {
            TVectorRecord& r = buf[i];
            // Curve points come out before the record that is being looked at, so they are drawn
            // first. The record itself then still goes through the handling below.
            const int curve = View.Curves.Take(r);
            for (int k = 0; k < curve; ++k) {
                line(View.Curves.Points()[k].X, View.Curves.Points()[k].Y);
                // An outline takes points only once it has been started, and stops taking them at
                // the limit. The lines themselves are still drawn beyond it.
                if (View.FillCount > 0 && View.FillCount < limit)
                    AppendFill(View.Curves.Points()[k]);
            }
            const bool move =
                r.Op == OpMove || r.Op == OpPoint || (r.Op == OpLine && IsPathSeparator(r));
            // Anything but a plain line may change pen, colour or position, so the lines collected
            // so far are drawn while the old state still holds.
            if (r.Op != OpLine || move) inside.Flush();
            if (move) {
                if (flags & DrawShowRapids) {
                    if (firstMove) {
                        MoveToWorld(r.X, r.Y);
                    } else {
                        // A rapid is drawn in colour 7, then the colour of the last layer or tool
                        // record is set again for the cuts that follow. Pen state 11 marks the
                        // start of a path, which the OpLine3D case tests.
                        SetColour(7);
                        LineToWorld(r.X, r.Y);
                        SetColour(colour);
                        View.PenState = 11;
                    }
                    firstMove = false;
                } else {
                    DrawVectorRecord(r);
                }
                continue;
            }
            switch (r.Op) {
            case OpLine:
                // The marker goes where the pen stands now, which is the start of the line; after
                // the line has been drawn the pen would be at its end.
                if (flags & DrawMarkLineStarts) DrawMarker(11, View.WorldPenX, View.WorldPenY);
                line(r.X, r.Y);
                if (View.FillCount > 0 && View.FillCount < limit) AppendFill(r);
                break;
            case OpLine3D:
                // A 3D line that ends where the path began has no length to show, so it gets a
                // marker. State 12 then stops repeats: a move to (10, 20) followed by two such
                // records at (10, 20) gives one marker.
                if (View.PenState == 11 && r.X == View.WorldPenX && r.Y == View.WorldPenY) {
                    DrawMarker(View.FillMode <= 1 ? 11 : 7, r.X, r.Y);
                    View.PenState = 12;
                }
                LineToWorld(r.X, r.Y);
                break;
            case OpLayer:
            case OpTool2:
                ApplyColourRecord(r, flags, colour);
                break;
            default:
                break;
            }
        }
        // The block's lines are put on the screen before the Esc question can come up.
        inside.Flush();
        // A short block means the end of the file. When the record count is an exact multiple of
        // the block, one more read returns 0 and ends the loop here.
        if (got < kDrawReadBlock) break;
        if (StopRequested()) {
            stopped = true;
            break;
        }
    }
}

// ---- Fast path ----

struct TPolyline {
    // append writes a point before it compares n with the limit, so the capacity must not be
    // smaller than PolylineLimit(). With n = 1 just a start point is held and there is nothing to
    // draw yet.
    std::vector<TPoint32> pts = std::vector<TPoint32>(kPolylineCapacity);
    int n = 0;
};

// Draws the collected points but leaves them and n untouched; the caller decides whether to start
// afresh or to carry the last point on.
void FlushPolyline(TPolyline& p) {
    if (p.n < 2) return;
    SetGraphViewPort();
    DrawPolyline(p.n, p.pts.data());
    // A fill outline is drawn a second time, dashed in the foreground colour, over its own colour.
    // If both colours are the same the second pass would not show and is left out.
    if (View.FillRun && Gfx.CurrentColour != Display.ForegroundColor) {
        const TColourCode saved = Gfx.CurrentColour;
        SetColour(Display.ForegroundColor);
        SetLineStyle(4, 0x3333, 1);
        DrawPolyline(p.n, p.pts.data());
        SetLineStyle(0, 0, 1);
        SetColour(saved);
    }
    ResetViewPort();
}

void DrawFastPath(uint16_t handle, TVectorRecord* buf, uint8_t flags, TColourCode colour,
                  bool& stopped) {
    TPolyline p;
    const int32_t h = View.ViewPort[3] - View.ViewPort[1];
    const int32_t limit = PolylineLimit();
    // Ends the path in hand and begins a new one at r. The world pen is set here and not in
    // append, so singlePoint compares with the start of the path.
    auto startAt = [&](const TVectorRecord& r) {
        if (p.n > 1) FlushPolyline(p);
        p.pts[0] = TPoint32{ViewOffsetX(r.X), ViewOffsetY(r.Y, h)};
        p.n = 1;
        View.PenState = 11;
        View.WorldPenX = r.X, View.WorldPenY = r.Y;
    };
    auto append = [&](const TVectorRecord& r) {
        p.pts[p.n++] = TPoint32{ViewOffsetX(r.X), ViewOffsetY(r.Y, h)};
        // A full polyline is drawn and its last point becomes the first of the next, so no gap
        // appears. With a limit of 4, A B C D is drawn and the next piece begins D E.
        if (p.n >= limit) {
            FlushPolyline(p);
            p.pts[0] = p.pts[p.n - 1];
            p.n = 1;
        }
    };
    auto singlePoint = [&](const TVectorRecord& r) {
        return View.PenState == 11 && r.X == View.WorldPenX && r.Y == View.WorldPenY;
    };
    for (;;) {
        uint16_t got = 0;
        ReadDataRecordsTo(handle, buf, kDrawReadBlock, got);
        for (uint16_t i = 0; i < got; ++i) {
            TVectorRecord& r = buf[i];
            const int curve = View.Curves.Take(r);
            // Once a curve has left the start point, a following line back to that point is no
            // longer a single point and must not get a marker.
            if (curve > 0 && View.PenState == 11) View.PenState = 10;
            for (int k = 0; k < curve; ++k) append(View.Curves.Points()[k]);
            switch (r.Op) {
            case OpLine:
                if (singlePoint(r)) {
                    if (View.FillMode == 0)
                        DrawMarker(11, r.X, r.Y);
                    else
                        DrawMarker(View.FillRun ? 10 : 7, r.X, r.Y);
                }
                if (View.PenState == 11) View.PenState = 10;
                // A separator line begins a new path as a move does, but leaves FillRun as the
                // last move or point set it.
                if (IsPathSeparator(r))
                    startAt(r);
                else
                    append(r);
                break;
            case OpMove:
                // startAt flushes the previous path, which still needs its own FillRun. Setting
                // the new value first would draw the old path in the fill state of the next one.
                startAt(r);
                View.FillRun = r.Z < 0.0f ? 1 : 0;
                break;
            case OpPoint:
                startAt(r);
                View.FillRun = 0;
                break;
            case OpLine3D:
                if (singlePoint(r)) DrawMarker(View.FillMode <= 1 ? 11 : 7, r.X, r.Y);
                if (View.PenState == 11) View.PenState = 12;
                append(r);
                break;
            case OpLayer:
            case OpTool2:
                if (p.n > 1) {
                    // The points stay collected: the path goes on in the new colour from its last
                    // point.
                    FlushPolyline(p);
                    p.pts[0] = p.pts[p.n - 1];
                    p.n = 1;
                }
                ApplyColourRecord(r, flags, colour);
                break;
            default:
                break;
            }
        }
        if (got < kDrawReadBlock) break;
        if (StopRequested()) {
            stopped = true;
            break;
        }
    }
    // The last path has no move after it to flush it. After a stop this also draws the points
    // collected so far.
    if (p.n > 1) FlushPolyline(p);
}

} // namespace

bool AskExitDrawing() {
    return AskMessageBox(GetProductName(), Str255("Exit J/N?"), MbYesNo);
}

// ---- Whole files ---------------------------------------------------------------------------

bool FastPathUsable(uint8_t flags) {
    // Marked line starts and shown rapids need the record-by-record path. Options of 72 (64 + 8)
    // merely ignore layer and tool colours and do not rule the fast path out.
    if (flags & DrawForceRecordPath) return false;
    const TAreaRect& a = View.WorkArea;
    const double h = View.ViewPort[3] - View.ViewPort[1];
    const double limit = View.ScreenCoordLimit;
    const double sx = View.ViewScaleX, sy = View.ViewScaleY;
    // The edges of the plate are projected to the screen, not those of the file. With origin 0,
    // scale 2 and a view 500 high, a plate of 300 by 200 gives 0, 600, 500 and 100.
    const double vals[4] = {(a.lowerLeft.X - static_cast<double>(View.ViewOriginX)) * sx,
                            (a.upperRight.X - static_cast<double>(View.ViewOriginX)) * sx,
                            h - (a.lowerLeft.Y - static_cast<double>(View.ViewOriginY)) * sy,
                            h - (a.upperRight.Y - static_cast<double>(View.ViewOriginY)) * sy};
    // Written as a negated comparison so that a NaN from the projection also turns the fast path
    // down.
    for (double v : vals)
        if (!(std::fabs(v) < limit)) return false;
    return true;
}

// Clears the curve, fill buffer and fill run left by an earlier file, then draws the whole file
// along one of the two paths. A name that is empty or is just the work folder, or a file that does
// not open, draws nothing.
void DrawVectorFile(const Str255& fileName, int rop, TColourCode colour, uint8_t flags) {
    View.Curves.Reset();
    FreeFillBuffer();
    View.FillRun = 0; // a path before the first move is no fill outline
    if (fileName.len == 0 || fileName == Program.WorkFolder) return;
    SetFillStyle(8, colour);
    SetDrawModeColour(rop, colour);
    const bool fast = FastPathUsable(flags);
    uint16_t handle = 0;
    OpenDataFile(fileName.view(), 1, handle, 0);
    if (handle == 0) return;
    MoveToWorld(0.0f, 0.0f);
    std::vector<TVectorRecord> buf(kDrawReadCapacity);
    bool stopped = false;
    if (fast)
        DrawFastPath(handle, buf.data(), flags, colour, stopped);
    else
        DrawRecordPath(handle, buf.data(), flags, colour, stopped);
    CloseDataFile(handle);
    FlushFillBuffer();
    // An error that is already pending is kept. Loops over several files test PendingErrorCode, so
    // one Esc ends the whole redraw and not just this file.
    if (stopped && PendingErrorCode < 1) PendingErrorCode = Code(ErrorCode::Cancelled);
}

// ---- Plate and frame -----------------------------------------------------------------------

void ComputePlateMargins(float m[4]) {
    // A positive guide value is a percentage of the plate and a negative one an absolute margin:
    // on a plate 300 wide, 10 gives 30 and -10 gives 10. Left and right are measured against the
    // width, bottom and top against the height.
    const TAreaRect& g = View.WorkAreaGuides;
    const TAreaRect& a = View.WorkArea;
    const float s[4] = {g.lowerLeft.X, g.lowerLeft.Y, g.upperRight.X,
                        g.upperRight.Y}; // left, bottom, right, top
    if (s[0] == 0 && s[1] == 0 && s[2] == 0 && s[3] == 0) {
        m[0] = m[1] = m[2] = m[3] = 0.0f;
        return;
    }
    const float w = a.upperRight.X - a.lowerLeft.X, h = a.upperRight.Y - a.lowerLeft.Y;
    for (int i = 0; i < 4; ++i) {
        const float size = (i % 2 == 0) ? w : h;
        m[i] = s[i] > 0 ? s[i] * size / 100.0f : -s[i];
    }
    // Margins that together exceed the width are shrunk in proportion until 1 mm is left between
    // them. For a width of 100 and margins of 80 and 80, f is 99 / 160 and each becomes 49.5.
    if (m[0] + m[2] > w) {
        const float f = (w - 1.0f) / (m[0] + m[2]);
        m[0] *= f, m[2] *= f;
    }
    if (m[1] + m[3] > h) {
        const float f = (h - 1.0f) / (m[1] + m[3]);
        m[1] *= f, m[3] *= f;
    }
}

void DrawPlateOutline(bool withGuides) {
    const TAreaRect& a = View.WorkArea;
    SetDrawModeColour(13, 4);
    SetLineStyle(0, 0, 1);
    DrawWorldRect(a);
    if (withGuides) {
        TAreaRect& g = View.WorkAreaGuides;
        // The guides are chosen by bits: 1 the margins, 2 the centre lines, 4 the marker at the
        // origin. A larger value is cut to 7 in View itself, so it shows all three.
        if (g.lowerLeft.op > 7) g.lowerLeft.op = 7;
        const uint8_t f = g.lowerLeft.op;
        if (f & 1) {
            float m[4];
            ComputePlateMargins(m);
            SetLineStyle(4, 0x7070, 1);
            TAreaRect r{{0, a.lowerLeft.X + m[0], a.lowerLeft.Y + m[1]},
                        {0, a.upperRight.X - m[2], a.upperRight.Y - m[3]}};
            DrawWorldRect(r);
        }
        if (f & 2) {
            const float w = a.upperRight.X - a.lowerLeft.X, h = a.upperRight.Y - a.lowerLeft.Y;
            SetLineStyle(4, 0xF18F, 1);
            MoveToWorld(a.lowerLeft.X, a.lowerLeft.Y + h / 2);
            LineToWorld(a.upperRight.X, a.lowerLeft.Y + h / 2);
            MoveToWorld(a.lowerLeft.X + w / 2, a.lowerLeft.Y);
            LineToWorld(a.lowerLeft.X + w / 2, a.upperRight.Y);
        }
        SetLineStyle(4, 0xFFFF, 1);
        if (f & 4) {
            ResetDrawMode();
            DrawMarker(3, 0.0f, 0.0f);
        }
    }
    if ((Params.ViewOptionFlags & 0x40) &&
        (Program.Workspace == WorkspaceDrawing || Program.Workspace == WorkspaceStamp))
        DrawFrameFile();
}

void DrawDrawingArea() {
    const TAreaRect& a = View.WorkArea;
    int16_t x1, y1, x2, y2;
    // Screen y grows downwards, so the upper left screen corner comes from the plate's lower X and
    // upper Y.
    WorldToScreen(a.lowerLeft.X, a.upperRight.Y, x1, y1);
    WorldToScreen(a.upperRight.X, a.lowerLeft.Y, x2, y2);
    const int16_t* vp = View.ViewPort;
    // The grid dots cover the whole view, and drawing them is what switches snapping to them on
    // or off for the scale shown.
    if (x1 > vp[2] || x2 < vp[0] || y1 > vp[3] || y2 < vp[1]) {
        DrawGrid();
        return;
    }
    // The area is kept one pixel inside the view port, so the port's edge is not painted over:
    // with a right edge of 639, x2 = 900 becomes 638.
    if (x1 <= vp[0]) x1 = static_cast<int16_t>(vp[0] + 1);
    if (x2 >= vp[2]) x2 = static_cast<int16_t>(vp[2] - 1);
    if (y1 <= vp[1]) y1 = static_cast<int16_t>(vp[1] + 1);
    if (y2 >= vp[3]) y2 = static_cast<int16_t>(vp[3] - 1);
    const TColourCode fill = Display.ForegroundColor == 257 ? 261 : Display.ForegroundColor;
    SetFillStyle(1, fill);
    // The filled rectangle comes first, as it would cover grid lines and dots drawn before it.
    DrawRectangle(x1, y1, x2, y2);
    DrawGridLines(x1, y1, x2, y2);
    DrawGrid();
}

void DrawPlateFrame(bool withArea) {
    if (withArea) DrawDrawingArea();
    DrawPlateOutline(withArea);
}

void DrawFrameFile() {
    const Str255 name = Program.WorkFolder + kFrameFile;
    TSearchRec rec;
    // Looking for the file first lets a missing frame pass without an attempt to open it. The
    // search is closed whether or not it found something.
    const bool found = FindFirstChecked(name.view(), faArchive, rec) == 0;
    FindCloseChecked(rec);
    if (!found) return;
    uint16_t handle = 0;
    OpenDataFile(name.view(), 1, handle, 0);
    if (handle == 0) return;
    // The frame is drawn as fill outlines, so FillRun is set for its duration and the caller's
    // value is put back at the end.
    const uint8_t savedRun = View.FillRun;
    FreeFillBuffer();
    View.FillRun = 1;
    std::vector<TVectorRecord> buf(kDrawReadCapacity);
    for (;;) {
        uint16_t got = 0;
        ReadDataRecordsTo(handle, buf.data(), kDrawReadBlock, got);
        for (uint16_t i = 0; i < got; ++i) {
            const TVectorRecord& r = buf[i];
            if (r.Op == OpLine || r.Op == OpLine3D) {
                LineToWorldMarked(r.X, r.Y);
                if (View.FillBuffer && View.FillCount < kDrawReadBlock) AppendFill(r);
            } else if (r.Op == OpMove || r.Op == OpPoint) {
                // Each move closes the outline before it and starts a new one at its own point.
                // Lines that come before the first move have no buffer and are just drawn.
                FlushFillBuffer();
                AllocFillBuffer();
                AppendFill(r);
                MoveToWorld(r.X, r.Y);
            }
        }
        if (got < kDrawReadBlock) break;
    }
    CloseDataFile(handle);
    FlushFillBuffer();
    View.FillRun = savedRun;
}

} // namespace vumo
