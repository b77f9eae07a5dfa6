// A scale for engraving around a cylinder from a tab-separated list of values: each value a tick,
// marked values a label in a large font with an optional second part in a small one, set twice
// (the list's angles and mirrored at 180 degrees) on a strip whose Y axis is the unrolled
// circumference.
#pragma once

#include "kernel/fonts/HZE_layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TScaleListEntry {
    std::string Label, Second; // at most 10 characters each
    float Angle = 0;           // degrees
    int16_t Kind = 0;          // 4: the tick carries a label
    int16_t TickType = 0;      // 1: glyph 151, otherwise glyph 150
};
constexpr int kMaxScaleListEntries = 101;

// The entries from the line that starts with "unendlich" on (at most 101), labels prepared.
std::vector<TScaleListEntry> ReadScaleList(std::string_view bytes);
// The arc length of an angle on the diameter.
float ScaleListArc(float angle, float diameter);
// The text lines of both rows: titles, ticks, labels and second labels.
std::vector<TTextLine> ScaleListTextLines(const std::vector<TScaleListEntry>& entries, float large,
                                          float small, float diameter);

void ImportScaleList(); // 1384

} // namespace vumo
