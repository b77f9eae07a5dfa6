// The relief objects of the relief object layer as an ordered list: one row per object (its
// number in the list, kind icon, combine-mode icon and a short summary read from its parameter
// line), the list editor that changes the order in which the rebuild replays the objects, the
// pick of an object by its nearest contour, and new contours for an object that keeps its number
// and parameter line (workspace commands 1733 and 1775).
//
// An object may own several paths, even in several runs of the layer; the rebuild takes it whole
// at its first run. The list shows it once, at that run, and every move takes all its paths
// along, so that a reorder never splits an object into two runs.
#pragma once

#include "platform/HButtons.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// ---- Rows ------------------------------------------------------------------------------------

inline constexpr int kObjectListRows = 21; // the current object in row 10
inline constexpr int kObjectListMiddle = 10;

struct TObjectRowText {
    Str255 KindIcon, SecondIcon, LogicIcon;
    Str255 Summary; // at most 50 characters
};
// The row of the object whose path start carries z: its kind's icons and the summary of its line.
TObjectRowText DescribeReliefObject(float z);
// The icon of a combine mode; "_RELINACTIV" for an inactive object, empty for an unknown mode.
Str255 ReliefLogicIconKey(uint8_t logic);

// The objects of layer records in list order: each object number once, at its first path start.
struct TListedObject {
    int32_t Number = 0;
    int32_t Position = 0; // record index of that path start
};
std::vector<TListedObject> ListReliefObjects(const std::vector<TVectorRecord>& layer);

int32_t CountObjectStarts(std::string_view layer);
// The list index of the object whose path start is at the record position (any run of it); for
// another record, how many objects of the list lie before it.
int32_t ObjectIndexAtPosition(std::string_view layer, int32_t position);

struct TObjectRows {
    std::array<TVectorRecord, kObjectListRows> Rows{};
    std::array<bool, kObjectListRows> Present{};
    int32_t Position = 0; // of the current object; the record count when there is none
};
TObjectRows FillObjectListRows(std::string_view layer, int32_t index);
// The first path of the object whose path start is at the record position, drawn in the colour.
void DrawObjectFirstPath(int32_t position, int16_t colour);
// Draws the rows in the rectangle; index is the current object's.
void DrawObjectListRows(int32_t index, const TObjectRows& rows, const TButtonRect& rect);

// ---- Moving objects (layer records in, layer records out) -----------------------------------

enum class TObjectMove : uint8_t { ToFront, ToEnd, Earlier, Later, ReverseAll };
// Moves object index of the list with all its paths; returns its new index. Plain paths keep
// their places among the objects.
int32_t MoveReliefObject(std::vector<TVectorRecord>& layer, int32_t index, TObjectMove move);
// Moves object index so that it becomes the number-th of the list (1 or less: the first; beyond
// the last: the last); returns its new index.
int32_t MoveReliefObjectTo(std::vector<TVectorRecord>& layer, int32_t index, int32_t number);

// The record position of the path start of the path whose segment lies nearest to the point
// (-1 when no segment lies within 10000 mm); the point moves onto that segment's end point.
int32_t NearestPathStart(const std::vector<TVectorRecord>& records, TH2RRecord& point);

// ---- The interactive parts ---------------------------------------------------------------------

// The list editor at the object whose path start is at the record position. Cancelled, the
// layer is restored byte for byte.
void RunObjectListEditor(int32_t position);
// The user picks contours of the clipboard; they become the object's contours (all its old paths
// go), under its number and parameter line; its cache is deleted.
void ReplaceObjectContours(int32_t position);
void ObjectListEditorCommand();  // 1733
void NewObjectContoursCommand(); // 1775

} // namespace vumo
