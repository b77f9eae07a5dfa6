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

// Command 1092: the tabbed screen settings over the dimmed screen (view, display, layers and
// screen, correction, text defaults, colour scheme).
void EditScreenColours();
// The display settings page; modeBits 128 inside the tabbed window, 0 for command 1094. True
// when the fill mode changed (the caller redraws).
bool EditDisplaySettings(uint8_t modeBits = 0);
// The pages of the tabbed window, each a parameter dialog that writes back only on OK. The view
// page returns true when the cross-hair choice changed; the scheme chooser true when a scheme
// was chosen (it has then closed the window and repainted).
bool EditViewSettings(uint8_t modeBits);
void EditLayerSettings();
void EditTextDefaults();
struct TTabbedPanel;
bool ChooseColourScheme(TTabbedPanel& panel);
// The scheme under a click at (x, y) on the samples picture whose inner area starts at (left,
// top): 1 .. 12, or 0 outside the picture.
int16_t SchemeAtPoint(int16_t left, int16_t top, int16_t x, int16_t y);

} // namespace vumo
