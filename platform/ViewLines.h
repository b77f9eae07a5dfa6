// Lines drawn into the CAD view in long runs (a drawing's records, a whole vector file): the
// lines that lie wholly inside the view are collected into one screen polyline and drawn with one
// call. For a solid one-pixel pen the pixels are those of the lines drawn one by one, and the pen
// ends where they would leave it.
#pragma once

#include "platform/H3SYS_draw.h"
#include "state/VecRecords.h"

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
    bool Line(float x, float y);
    // Draws what was collected; everything else drawn into the view must come after it.
    void Flush();
    // LineToWorldMarked through the collection.
    void LineMarked(float x, float y);

  private:
    std::vector<TPoint32> pts_;
    int n_ = 0;
    // The end of the last line taken and its clip code (NaN: none yet).
    float endX_ = std::numeric_limits<float>::quiet_NaN(), endY_ = endX_;
    uint8_t endCode_ = 0;
};

// DrawVectorRecord with its lines collected: the same pixels once lines is flushed.
void DrawVectorRecordCollected(const TVectorRecord& record, TInsideLines& lines);

} // namespace vumo
