// The CAM order display: the items of "CAMSortDat.RO1" (the machining order that the CAM sorting
// writes) labelled in the view with their order numbers or names, with a marker at each.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

constexpr size_t kCamOrderItemLimit = 4000;

// What the CAM sorting chose to show: the marker at the first corner (1), the box centre (2) or
// the reference point (3); the items' own records redrawn in view kind 21 (1) or 22 (2), or not.
struct TCamSortDisplay {
    int16_t MarkerMode = 2;
    int16_t ViewMode = 0;
};
extern TCamSortDisplay CamSortDisplay;

struct TCamOrderItem {
    int32_t Start = 0; // record number of its first header record
    int32_t Count = 0; // its own records
    TVectorRecord Head[7] = {};
    std::string Name; // up to 36 characters
};

// The items in file order: at most 4000, up to the first place where fewer than 7 records remain
// or a damaged count (negative) makes the rest unreadable. A record at an item's place that is no
// item head is skipped with the 7 after it.
std::vector<TCamOrderItem> ReadCamOrderItems(std::string_view file);
// Where the label goes and what it says: the lowest X and Y of the item's rotated box; its name,
// or its number (from 1) three characters wide with leading zeros.
void CamOrderLabel(const TCamOrderItem& item, size_t index, bool useNames, float& x, float& y,
                   Str255& text);
// Writes the labels and markers into the view.
void LabelCamOrderItems(std::string_view file, bool useNames);
// After a redraw: the items redrawn (by the view mode) and numbered.
void ShowCamSortNumbers();

} // namespace vumo
