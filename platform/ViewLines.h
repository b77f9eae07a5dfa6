// Lines drawn into the CAD view in long runs (a drawing's records, a whole vector file): the
// lines that lie wholly inside the view are collected into one screen polyline and drawn with one
// call. For a solid one-pixel pen the pixels are those of the lines drawn one by one, and the pen
// ends where they would leave it.
#pragma once

#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "state/VecRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace vumo {

// One lives for one run of drawing, in which the view does not move.
class TInsideLines {
  public:
    TInsideLines();
    ~TInsideLines() { Flush(); }
    TInsideLines(const TInsideLines&) = delete;
    TInsideLines& operator=(const TInsideLines&) = delete;
    // Takes the line from the world pen to (x, y) (one wholly beside the view only moves the
    // pen); false when it must be drawn on its own (a start mark, a line across the view's edge,
    // a patterned or wide pen).
    bool Line(float x, float y) {
        // The common cases inline: a line on from the end of the last one taken, both inside the
        // view or both beside it on one side.
        if (View.PenState == 10 && View.WorldPenX == endX_ && View.WorldPenY == endY_ &&
            Gfx.Pen.style == PsSolid && Gfx.Pen.width <= 1) {
            const uint8_t c1 = ClipOutcode(x, y);
            if (n_ > start_ && endCode_ == 0 && c1 == 0 && x == x && y == y) {
                endX_ = x, endY_ = y;
                Append(x, y);
                return true;
            }
            if (endCode_ & c1) {
                endX_ = x, endY_ = y, endCode_ = c1;
                Beside(x, y);
                return true;
            }
        }
        return LineOther(x, y);
    }
    // Draws what was collected; everything else drawn into the view must come after it.
    void Flush();
    // Ends the polyline being collected without drawing it, for a move that draws nothing: the
    // paths of a drawing are drawn together at the next flush.
    void Break() {
        if (n_ > start_) {
            ends_[runs_++] = n_;
            start_ = n_;
        }
    }
    // LineToWorldMarked through the collection.
    void LineMarked(float x, float y) {
        if (Line(x, y)) return;
        Flush();
        LineToWorldMarked(x, y);
    }

    // The run of n records drawn as DrawVectorRecordCollected would draw them one by one, when
    // they are plain lines and moves that lie, with the pen the first line starts from, wholly on
    // one side of the view: then none of their lines can reach it, and only the pens and the
    // fill outlines go on as they would. False (nothing done) for any other run.
    bool RunBeside(const TVectorRecord* records, size_t n);
    // Whether RunBeside takes the run (nothing changes).
    bool LiesBeside(const TVectorRecord* records, size_t n) const;

  private:
    bool LineOther(float x, float y);
    // A line wholly on one side of the view: only the pen moves, as in LineToWorld.
    void Beside(float x, float y) {
        if (n_ > 0) Flush();
        View.WorldPenX = x, View.WorldPenY = y;
        View.PenState = 10;
        ScreenLayout.ViewChanged = 1;
    }
    // The screen point of (x, y) after the first point: the pen goes there.
    void Append(float x, float y) {
        int32_t sx, sy;
        WorldToScreenUnclamped(x, y, sx, sy);
        const TPoint32 end{Clamp16(sx), Clamp16(sy)};
        // A line that starts and ends on one pixel draws none: most lines of a drawing seen
        // whole are shorter than a pixel, and the polyline is spared their empty steps.
        if (end.x != pts_[n_ - 1].x || end.y != pts_[n_ - 1].y) {
            pts_[n_++] = end;
            if (n_ >= PolylineLimit()) Flush();
        }
        View.WorldPenX = x, View.WorldPenY = y;
        View.PenState = 10;
    }
    std::vector<TPoint32> pts_;
    // The polylines ended so far end before ends_[0 .. runs_ - 1]; the one being collected
    // starts at start_.
    std::vector<int> ends_;
    int n_ = 0, start_ = 0, runs_ = 0;
    // The end of the last line taken and its clip code (NaN: none yet).
    float endX_ = std::numeric_limits<float>::quiet_NaN(), endY_ = endX_;
    uint8_t endCode_ = 0;
};

// DrawVectorRecord with its lines collected: the same pixels once lines is flushed.
void DrawVectorRecordCollectedOther(const TVectorRecord& record, TInsideLines& lines);
inline void DrawVectorRecordCollected(const TVectorRecord& record, TInsideLines& lines) {
    // A line of a path without a fill outline, inline: the most frequent record by far.
    if (record.Op == OpLine && View.FillCount == 0 && !IsPathSeparator(record)) {
        View.Curves.Take(record); // a line only moves the curve stream's pen
        lines.LineMarked(record.X, record.Y);
        return;
    }
    DrawVectorRecordCollectedOther(record, lines);
}

// DrawVectorRecordCollected for each of n records; each piece of them that lies wholly beside
// the view is rejected by one box test before any of its records is transformed. The pieces are
// short, so that a view that shows a little of a long run still passes over the rest.
inline void DrawVectorRecordsCollected(const TVectorRecord* records, size_t n,
                                       TInsideLines& lines) {
    constexpr size_t kPiece = 256;
    for (size_t at = 0; at < n; at += kPiece) {
        const size_t piece = std::min(kPiece, n - at);
        if (lines.RunBeside(records + at, piece)) continue;
        for (size_t i = at; i < at + piece; ++i) DrawVectorRecordCollected(records[i], lines);
    }
}

} // namespace vumo
