// Inlay milling: the outline of an inlay (the insert, or the pocket it sits in) from the selected
// contours, cut with offsets that go out and back so that inner and outer corners get the same
// rounding and the insert fits its pocket; the inside cleared with one tool, or a shoulder cut
// with a second tool around the outline.
#pragma once

#include "kernel/CamOpRecords.h"
#include "platform/DefaultRecords.h"

#include <string_view>

namespace vumo {

// The offset settings of the inlay passes: the correction settings with both rounding angles
// set to the operation's (at least 5 degrees) and the side byte 1 for milling direction 2.
TCorrectionSettings InlayOffsetSettings(const TCamOpSettings& settings);
// One offset of every contour of source by the distance into target (emptied first), with the
// coarser retries of the offset engine. False with PendingErrorCode set when nothing came out.
bool OffsetPass(std::string_view source, std::string_view target,
                const TCorrectionSettings& settings, float distance);
// The offset of "VekAR1.TMP" first by Y (below 0: by -Y on the settings' side, above 0: by Y on
// the other side) and then by 2X back on the other side, appended to target drawn in the colour;
// the last offset stays in "VekAR11.TMP". With |X| at most 0.01 "VekAR1.TMP" itself is appended.
// The side byte of the settings is the other side afterwards.
void OffsetOutAndBack(std::string_view target, int16_t colour, float X, float Y,
                      TCorrectionSettings& settings);

// The inlay shoulder's settings popup (group 32): the tools, layers, offset, shoulder and
// options in thirteen rows beside the profiles of the two tools, whose limits follow the tools
// as they are chosen. True when confirmed with a complete first tool and a shoulder above its
// cutting depth; the two tools are loaded into the records.
bool InlayShoulderDialog(TCamOpSettings& settings, TToolRecord& first, TToolRecord& second);

// Command 709: the inlay menu (shoulder or clearing) on the selection.
void InlayMenu();
// The outline with the first tool into the target layer and, with a shoulder width and depth,
// the shoulder outline with the second tool into the second layer with the area between the
// two cleared. The source contours always stay.
void InlayShoulder();
// Command 713: the outline and its inside cleared with one tool into the target layer.
void InlayClearing();

} // namespace vumo
