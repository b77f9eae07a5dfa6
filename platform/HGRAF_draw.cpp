// Drawing vector records into the CAD view: single records with clipping, point markers and fill
// outlines, and the layer and tool colours.
#include "platform/HGRAF.h"

#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "platform/ViewLines.h"
#include "state/LayerState.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {
// The storage of the last outline, kept for the next one: a drawing starts an outline at every
// filled path, and allocating 104 KB each time costs more than drawing the path.
std::unique_ptr<TVectorRecord[]> SpareFillBuffer;
VUMO_STATE(SpareFillBuffer, Program);
} // namespace

void AllocFillBuffer() {
    // Left uninitialised: only the records appended are read.
    if (!View.FillBuffer) {
        View.FillBuffer =
            SpareFillBuffer
                ? std::move(SpareFillBuffer)
                : std::unique_ptr<TVectorRecord[]>(new TVectorRecord[kFillBufferCapacity]);
    }
    View.FillCount = 0;
}

void AppendFill(const TVectorRecord& r) {
    if (!View.FillBuffer || View.FillCount >= kFillBufferCapacity) return;
    View.FillBuffer[View.FillCount++] = r;
}

void StartFillWith(const TVectorRecord& r) {
    AllocFillBuffer();
    AppendFill(r);
    View.FillRun = 1;
}

// ---- Colours -------------------------------------------------------------------------------

int16_t LayerLabelTextColour(int16_t n) {
    switch (LayerColour(n)) {
    case 7:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
        return 274;
    default:
        return 15;
    }
}

TColourCode RgbToColourCode(uint32_t rgb) {
    auto c = [](uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); };
    struct Entry {
        uint32_t rgb;
        TColourCode code;
    };
    static const Entry kTable[] = {{c(0, 0, 128), 1},     {c(0, 128, 0), 2},
                                   {c(0, 128, 128), 3},   {c(128, 0, 0), 6},
                                   {c(128, 0, 128), 5},   {c(192, 192, 192), 7},
                                   {c(128, 128, 128), 8}, {c(0, 0, 255), 9},
                                   {c(0, 255, 0), 10},    {c(0, 255, 255), 11},
                                   {c(255, 0, 0), 12},    {c(255, 0, 255), 13},
                                   {c(255, 255, 0), 14},  {0, 0}};
    for (const auto& e : kTable)
        if (e.rgb == rgb) return e.code;
    return 15;
}

TColourCode ToolRecordColourCode(const TVectorRecord& r) {
    return r.Op == OpTool2 ? RgbToColourCode(static_cast<uint32_t>(RecordZInt(r))) : 0;
}

// ---- Fill outlines -------------------------------------------------------------------------

void FreeFillBuffer() {
    if (View.FillBuffer) SpareFillBuffer = std::move(View.FillBuffer);
    View.FillCount = 0;
}

void DrawFillOutline(const TVectorRecord* records, int count) {
    if (count <= 0 || !records) return;
    if (!(View.FillRun > 0) || Gfx.CurrentColour == Display.ForegroundColor) return;
    const int32_t h = View.ViewPort[3] - View.ViewPort[1];
    // Kept from outline to outline: a drawing draws one for every filled path.
    thread_local std::vector<TPoint32> pts;
    if (pts.size() < static_cast<size_t>(count)) pts.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int32_t x = ViewOffsetX(records[i].X), y = ViewOffsetY(records[i].Y, h);
        pts[i] = TPoint32{std::clamp(x, -32768, 32767), std::clamp(y, -32768, 32767)};
    }
    const TColourCode saved = Gfx.CurrentColour;
    SetGraphViewPort();
    SetColour(Display.ForegroundColor);
    SetLineStyle(4, 0x3333, 1);
    DrawPolyline(count, pts.data());
    SetLineStyle(0, 0, 1);
    SetColour(saved);
    ResetViewPort();
}

void FlushFillBuffer() {
    if (View.FillBuffer && View.FillCount > 1)
        DrawFillOutline(View.FillBuffer.get(), View.FillCount);
    FreeFillBuffer();
}

void DrawVectorRecord(const TVectorRecord& r) {
    const int curve = View.Curves.Take(r);
    if (curve > 0) {
        // Copies: drawing a line record feeds the stream again.
        std::vector<TVectorRecord> pts(View.Curves.Points(), View.Curves.Points() + curve);
        for (const TVectorRecord& p : pts) DrawVectorRecord(p);
        return;
    }
    switch (r.Op) {
    case OpLine:
        if (IsPathSeparator(r)) {
            if (View.FillBuffer) {
                if (View.FillCount > 1) DrawFillOutline(View.FillBuffer.get(), View.FillCount);
                View.FillCount = 0;
                AppendFill(r);
                View.FillRun = 1;
            }
            MoveToWorld(r.X, r.Y);
            return;
        }
        LineToWorldMarked(r.X, r.Y);
        if (View.FillCount > 0) {
            if (View.FillCount >= PolylineLimit()) {
                // The next outline piece starts at the last point, so the overlay has no gap.
                const TVectorRecord last = View.FillBuffer[View.FillCount - 1];
                FlushFillBuffer();
                StartFillWith(last);
            }
            AppendFill(r);
        }
        return;
    case OpMove:
    case OpDisplayMove:
        FlushFillBuffer();
        MoveToWorld(r.X, r.Y);
        if (r.Z < 0.0f) {
            StartFillWith(r);
        } else {
            View.FillCount = 0;
            View.FillRun = 0;
        }
        return;
    case OpLine3D:
        if (View.PenState == 11) DrawMarker(11, r.X, r.Y);
        View.PenState = 12;
        LineToWorld(r.X, r.Y);
        return;
    case OpPoint:
        FlushFillBuffer();
        MoveToWorld(r.X, r.Y);
        View.FillCount = 0;
        View.FillRun = 0;
        return;
    default:
        return;
    }
}

void DrawVectorRecordSimple(const TVectorRecord& r) {
    switch (r.Op) {
    case OpLine:
    case OpLine3D:
        LineToWorld(r.X, r.Y);
        break;
    case OpMove:
    case OpPoint:
        MoveToWorld(r.X, r.Y);
        FreeFillBuffer();
        break;
    default:
        break;
    }
}

// ---- Lines collected into polylines --------------------------------------------------------

TInsideLines::TInsideLines() : pts_(kPolylineCapacity), ends_(kPolylineCapacity) {}

bool TInsideLines::LineOther(float x, float y) {
    if (View.PenState == 11 && x == View.WorldPenX && y == View.WorldPenY) return false;
    if (Gfx.Pen.style != PsSolid || Gfx.Pen.width > 1) return false;
    // The pen's code is the last line's end code while the pen stayed there.
    const bool samePen = View.WorldPenX == endX_ && View.WorldPenY == endY_;
    const uint8_t c0 = samePen ? endCode_ : ClipOutcode(View.WorldPenX, View.WorldPenY);
    const uint8_t c1 = ClipOutcode(x, y);
    endX_ = x, endY_ = y, endCode_ = c1;
    if (c0 & c1) {
        Beside(x, y);
        return true;
    }
    if (c0 != 0 || c1 != 0) return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(View.WorldPenX) ||
        !std::isfinite(View.WorldPenY))
        return false;
    auto screen = [](float wx, float wy) {
        int32_t sx, sy;
        WorldToScreenUnclamped(wx, wy, sx, sy);
        return TPoint32{Clamp16(sx), Clamp16(sy)};
    };
    if (n_ == start_) {
        if (n_ >= PolylineLimit()) Flush(); // room for the start and one more point
        // Where LineToWorld would start: the world pen when the device left it, else the
        // device's point (where the polyline before this one ends, once drawn).
        if (ScreenLayout.ViewChanged) {
            pts_[n_] = screen(View.WorldPenX, View.WorldPenY);
            ScreenLayout.ViewChanged = 0;
        } else if (n_ > 0) {
            pts_[n_] = pts_[n_ - 1];
        } else {
            pts_[n_] = TPoint32{Gfx.CurrentX, Gfx.CurrentY};
        }
        ++n_;
    }
    Append(x, y);
    return true;
}

void TInsideLines::Flush() {
    if (n_ == 0) return;
    Break();
    // A polyline of one point draws nothing, and none at all leaves the device untouched.
    bool any = false;
    for (int k = 0, from = 0; k < runs_ && !any; from = ends_[k++]) any = ends_[k] - from >= 2;
    if (any) DrawPolylines(pts_.data(), ends_.data(), runs_);
    MoveToScreen(static_cast<int16_t>(pts_[n_ - 1].x), static_cast<int16_t>(pts_[n_ - 1].y));
    n_ = start_ = runs_ = 0;
}

bool TInsideLines::LiesBeside(const TVectorRecord* r, size_t n) const {
    if (n == 0) return false;
    // The side all points share (the pen only when the run starts with a line from it); a line
    // from a move to the move's own point would draw a start mark, which may reach into the view.
    float penX = View.WorldPenX, penY = View.WorldPenY;
    bool moved = View.PenState == 11;
    uint8_t side = r[0].Op == OpMove ? 0x0F : ClipOutcode(penX, penY);
    for (size_t i = 0; i < n && side != 0; ++i) {
        const TVectorRecord& rec = r[i];
        if (rec.Op == OpMove) {
            moved = true;
        } else if (rec.Op == OpLine && !IsPathSeparator(rec)) {
            if (moved && rec.X == penX && rec.Y == penY && View.FillMode != 0) return false;
            moved = false;
        } else {
            return false;
        }
        penX = rec.X, penY = rec.Y;
        side &= ClipOutcode(rec.X, rec.Y);
    }
    return side != 0;
}

bool TInsideLines::RunBeside(const TVectorRecord* r, size_t n) {
    if (!LiesBeside(r, n)) return false;
    // What was collected goes first, as the first line beside the view would draw it; then the
    // fill outlines as the records one by one start, extend and draw them.
    Flush();
    for (size_t i = 0; i < n; ++i) {
        const TVectorRecord& rec = r[i];
        if (rec.Op == OpMove) {
            FlushFillBuffer();
            if (rec.Z < 0.0f) {
                StartFillWith(rec);
            } else {
                View.FillCount = 0;
                View.FillRun = 0;
            }
        } else if (View.FillCount > 0) {
            if (View.FillCount >= PolylineLimit()) {
                const TVectorRecord last = View.FillBuffer[View.FillCount - 1];
                FlushFillBuffer();
                StartFillWith(last);
            }
            AppendFill(rec);
        }
    }
    // The pens where the last record leaves them.
    const TVectorRecord& last = r[n - 1];
    View.Curves.Take(last);
    View.WorldPenX = last.X, View.WorldPenY = last.Y;
    View.PenState = last.Op == OpMove ? 11 : 10;
    ScreenLayout.ViewChanged = 1;
    endX_ = last.X, endY_ = last.Y, endCode_ = ClipOutcode(last.X, last.Y);
    return true;
}

void DrawVectorRecordCollectedOther(const TVectorRecord& r, TInsideLines& lines) {
    if (r.Op == OpMove && !(View.FillBuffer && View.FillCount > 1)) {
        // No fill outline to draw: the move only moves the pen.
        lines.Break();
        DrawVectorRecord(r);
        return;
    }
    if (r.Op != OpLine || IsPathSeparator(r)) {
        lines.Flush();
        DrawVectorRecord(r);
        return;
    }
    View.Curves.Take(r); // a line only moves the curve stream's pen
    lines.LineMarked(r.X, r.Y);
    if (View.FillCount > 0) {
        if (View.FillCount >= PolylineLimit()) {
            lines.Flush();
            const TVectorRecord last = View.FillBuffer[View.FillCount - 1];
            FlushFillBuffer();
            StartFillWith(last);
        }
        AppendFill(r);
    }
}

} // namespace vumo
