// Nesting: the parts of a drawing (an outer contour with the contours inside it) arranged by hand
// (command 648: moved and turned one by one, or a whole layer placed) or placed automatically on
// the sheet by the raster nesting engine (command 663) into a target layer.
#pragma once

#include "cam/nest/NestEngine.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <string_view>
#include <utility>
#include <vector>

namespace vumo {

void NestingMenuCommand();  // 648
void AutoNestCommand();     // 663
void ArrangePartsInLayer(); // by hand, part by part
void PlaceWholeLayer();
bool EditNestingSettings();

// The contours of the source grouped as parts: for each outer contour (taken by distance from the
// drawing's upper left) the contours inside it, then the outer contour, then {128, 0, 0, 0};
// open contours and contours not assigned at the end without a separator. False when the source
// cannot be read.
bool GroupContoursIntoParts(std::string_view source, std::string_view target);
// The part file of a source vector file: per part a separator {128, -1, 0, n} and its line
// records, or (withTools) each part behind a copy of the tool block.
void WritePartFile(std::string_view source, std::string_view partFile, bool withTools,
                   const std::vector<TVectorRecord>& toolBlock);

// One part of the manual arrangement: its paths (first and last record of each in the layer),
// its start point and its box.
struct TArrangedPart {
    std::vector<std::pair<int32_t, int32_t>> Paths;
    TVectorRecord Start{};
    TExtentsPairH2R Box{};
    bool Moved = false;
};
// The parts of a layer's records: each path (from its start to the next) with the paths that lie
// inside it; records that are no path go with the path they stand in.
std::vector<TArrangedPart> CollectParts(const std::vector<TVectorRecord>& records);
// Moves or turns (radians, about the start point) the part's records in place.
void MoveArrangedPart(std::vector<TVectorRecord>& records, TArrangedPart& part, float dx, float dy);
void TurnArrangedPart(std::vector<TVectorRecord>& records, TArrangedPart& part, float angle);

} // namespace vumo
