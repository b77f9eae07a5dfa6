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

// The gaps a closing joined across: between two pieces, or from a chain's end back to its start.
struct TClosingGaps {
    int32_t Count = 0;  // joins across a gap wider than 0
    double Widest = 0;  // the widest of them
    int32_t Wider = 0;  // joins wider than the limit below
    double Limit = 1e9; // the user's gap tolerance the joins are measured against
    void Add(double gap) {
        if (gap <= 0) return;
        ++Count;
        if (gap > Widest) Widest = gap;
        if (gap > Limit + 1e-9) ++Wider;
    }
};

// One pass: chains the paths of `in` (moves and lines) into `out`; the paths that are closed
// exactly come first. The number of chains that stayed open; error 100 (fewer than 4 records in,
// or fewer than 2 out) or 101 (more than kClosingMaxPaths, 2,147,483,647 paths: more than a file
// can hold) leaves `out` empty. With exact joins a gap of 0.001 or more is bridged by a line;
// without, gaps up to 0.005 close without one.
constexpr int32_t kClosingMaxPaths = 2147483647;
int32_t CloseOpenContours(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out,
                          bool exactJoins, double tolerance, int32_t& error,
                          TClosingGaps* gaps = nullptr);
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

// ---- The closing of files ---------------------------------------------------------------------
// One pass from file to file (the target is created); the number of chains that stayed open.
// Errors in PendingErrorCode: 100, 102 (a short write). With show, the finished chains are
// drawn (13 closed, 14 open).
int32_t CloseOpenContours(std::string_view source, std::string_view target, bool exactJoins,
                          bool show, double tolerance, TClosingGaps* gaps = nullptr);
// Passes from the start tolerance, times 4 after each pass (the chains turned around) while
// chains stay open and the tolerance stays within the maximum. The result is "VekAR3.TMP".
void CloseContoursStepwise(std::string_view file, bool exactJoins, bool show, double start,
                           double maximum, TClosingGaps* gaps = nullptr);
// Each path to the closed target when its last point equals its first exactly, else to the open
// target (drawn in colour 14); both are created.
void SplitClosedAndOpenPaths(std::string_view source, std::string_view closedTarget,
                             std::string_view openTarget, bool progress);

enum ClosingFlags : uint8_t {
    CloseExactJoins = 1,
    CloseNoMessage = 2,
    CloseStepwise = 4, // stepwise from the given tolerance
};
// The whole closing of a file: the open chains first, then the closed contours, oriented (outer
// contours counter-clockwise, holes clockwise). A tolerance below 0.0005 (or CloseStepwise)
// closes stepwise up to 40 mm. Unless CloseNoMessage, the chains left open are told; joins
// wider than the user's gap tolerance are always told (journal, and a box unless
// CloseNoMessage). PendingErrorCode is 0 afterwards.
void CloseContoursInFile(std::string_view file, uint8_t flags, bool show, double tolerance);
// Tells the joins of a closing that were wider than its limit: a journal line, and with box an
// information box. Nothing when there were none.
void ReportWideGaps(const TClosingGaps& gaps, bool box);
// The user's gap tolerance (parameter group 0).
float GapTolerance();

// Command 8804: the gap tolerance asked, then the working file closed.
void CloseContoursCommand();

} // namespace vumo
