// Open contours closed: the pieces of a file whose ends meet only roughly are chained into
// contours. Each chain takes the nearest free end within the gap tolerance (a piece whose end is
// nearer is taken backwards), a chain that comes back to its start is closed, and the tolerance
// grows stepwise while chains stay open.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// One pass: chains the paths of `in` (moves and lines) into `out`; the paths that are closed
// exactly come first. The number of chains that stayed open; error 100 (fewer than 4 records in,
// or fewer than 2 out) leaves `out` empty. With exact joins a gap of 0.001 or more is bridged by
// a line; without, gaps up to 0.005 close without one.
int32_t CloseOpenContours(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out,
                          bool exactJoins, double tolerance, int32_t& error);
// Passes from the start tolerance, times 4 after each pass (the paths turned around, so that
// open chains grow from their other end) while chains stay open and the tolerance stays within
// the maximum. Then the open chains first, the closed contours behind them. False (records
// unchanged) on an error.
bool CloseContoursStepwise(std::vector<TVectorRecord>& records, bool exactJoins, double start,
                           double maximum);
// The closing of an import: from 0.01 to 1.0 with exact joins, the closed contours then oriented
// (outer ones counter-clockwise, holes clockwise) through the work files "VekAR2.TMP" and
// "VekAR3.TMP". Errors leave the records as they were and PendingErrorCode untouched.
void CloseContoursQuietly(std::vector<TVectorRecord>& records);
// The same on a file, rewritten in place.
void CloseContoursQuietly(std::string_view file);

} // namespace vumo
