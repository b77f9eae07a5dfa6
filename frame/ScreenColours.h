// The colour schemes of the interface: twelve schemes and the default, each giving the 16 scheme
// colours (Scheme.UiColor...) that panels, bars, titles and fields are drawn with.
#pragma once

#include <cstdint>

namespace vumo {

// Sets the 16 scheme colours from scheme 1..12; any other number gives the default scheme.
void SetSchemeColours(int16_t scheme);
// Applies the stored scheme: the number kept at offset 124 of parameter group 3.
void ApplyColourScheme(int16_t schemeNumber);

} // namespace vumo

namespace vumo {

void EditScreenColours();    // 1092
bool EditDisplaySettings();  // 1094: true when a setting changed

} // namespace vumo
