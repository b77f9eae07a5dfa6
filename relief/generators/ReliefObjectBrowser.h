// The relief object browser (workspace command 1734): a popup at the right screen edge with the
// object list around the current object, navigation by buttons, keys and the wheel, a preview of
// an object's raster cache, and buttons that end it with an action on the current object:
// re-edit, list editor, delete or dissolve, copy its contours to the clipboard, or new contours
// from the clipboard.
#pragma once

#include "vectordata/ReliefGrid.h"

#include <cstdint>
#include <vector>

namespace vumo {

// How a browse ended.
enum TBrowseAction : int16_t {
    BrowseCancelled = -1,
    BrowseReEdit = 6,
    BrowseListEditor = 7,
    BrowseDelete = 8,
    BrowseCopyContours = 9,
    BrowseNewContours = 10,
};

struct TBrowseResult {
    int16_t Action = BrowseCancelled;
    int32_t Index = 0;
    int32_t Position = 0; // record position of the current object's path start
};

// ---- Navigation (no screen) ----------------------------------------------------------------

enum class TBrowseStep : uint8_t { First, Last, Previous, Next, PageBack, PageOn };
// The index after a step among the objects 0 .. last (a page is 9 objects).
int32_t BrowseStepIndex(int32_t index, int32_t last, TBrowseStep step);
// The list row of a click c pixels below the list's top: 0 for c below 4, else (c - 4) div 16.
int32_t ListRowAt(int32_t c);
// The index a click on a row leads to: rows 0 .. 9 go back 10 - row objects, rows 11 .. 20 on by
// row - 10, each held to 0 .. last; row 10 stays.
int32_t IndexAfterRowClick(int32_t index, int32_t last, int32_t row);

// The preview of a cache grid in width x height pixels, rows top first: grey levels between the
// grid's lowest and highest height, 200 for an empty point; a scale of at most 1 keeps the whole
// grid in sight. Empty when the grid holds no rows.
struct TGreyPreview {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Levels; // Width x Height, row by row
};
TGreyPreview ReliefCachePreview(const TReliefGrid& grid, int32_t width, int32_t height);

// ---- The browser -------------------------------------------------------------------------------

TBrowseResult BrowseReliefObjects();
void RunReliefObjectList(); // 1734

} // namespace vumo
