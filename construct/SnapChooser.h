// The snap-point chooser: a menu of point-finding aids that a point input opens with the middle
// button. The chosen aid asks for the picks it needs and hands its point back as if the user had
// clicked there (the mouse point, an emptied input text and a left click), or ends as a cancel
// with a beep when it finds nothing.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The aids of the menu, by entry.
enum TSnapAid : int {
    AidTyped = 1,
    AidEndPoint = 2,
    AidSegmentMiddle = 3,
    AidObjectMiddle = 4,
    AidLineCrossing = 5,
    AidSegmentCrossing = 6,
    AidPerpendicular = 7,
    AidNearest = 8,
    AidLineObjectCrossing = 9,
    AidExtremes = 10,
    AidAlignment = 11,
    AidMiddleOfTwo = 12,
};

// The menu, then the chosen aid; layer code -2 the selection file, 0 .. 50 that layer, anything
// else the active layer. ref: the point the line-object crossing starts from.
void ChooseSnapPoint(const TH2RRecord& ref, Str255& text, int16_t layer);
// Runs one aid without the menu (the file to search given).
void RunSnapAid(int aid, const TH2RRecord& ref, Str255& text, std::string_view file);

// Asks for a point and gives the segment nearest to it (the record and its predecessor).
bool PickSegment(const Str255& prompt, TVectorRecord (&segment)[2], std::string_view file);
// The last record of the active layer; op 0 when it is empty.
TVectorRecord LastLayerRecord();

// ---- The geometry of the aids ---------------------------------------------------------------
// The foot of the perpendicular from p onto the line through a and b; false for a zero length.
bool PerpendicularFoot(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& p,
                       float& x, float& y);
// The nearest point of the file's points and segments to (x, y) (ops 10, 11, 12); false when the
// file holds none.
bool NearestPointOnElements(std::string_view file, float& x, float& y);
// The crossing nearest to ref of the line through a and ref with the segments of the file.
bool LineCrossingNearest(std::string_view file, const TVectorRecord& a, const TVectorRecord& ref,
                         float& x, float& y);
// The leftmost, topmost, bottommost and rightmost points of ops 10, 12 and 18 of the file; false
// when it has none.
bool ExtremePoints(std::string_view file, TVectorRecord (&points)[4]);

// Alignment of a mouse point with reference points: the best vertical, horizontal or diagonal
// alignment within the threshold.
enum class TAlignKind { None, Vertical, Horizontal, Diagonal };
struct TAlignment {
    TAlignKind kind = TAlignKind::None;
    TVectorRecord point{};     // the aligned point
    TVectorRecord reference{}; // the reference point it aligns with
    float dx = 0, dy = 0;      // the readout
};
TAlignment AlignWithPoints(const TVectorRecord* refs, int count, float x, float y, float threshold);
// The typed input applied to an alignment: nothing typed the aligned point, one number along the
// alignment (false for a diagonal: the aligned point is kept), two numbers from the reference.
bool ApplyAlignmentInput(const TAlignment& a, const float* values, int count, float& x, float& y);

} // namespace vumo
