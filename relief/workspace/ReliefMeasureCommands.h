// The relief workspace's measuring and height tools: the volume and area of the working relief,
// its zero level (highest or lowest point, or a picked point at a typed height), and the draft of
// a mould (flanks limited to an angle, the floor lowered by a depth), and the chooser of the
// ruled surfaces that a relief can be projected onto.
#pragma once

#include <cstdint>

namespace vumo {

void ShowReliefVolume();       // command 1709
void EditReliefHeightLimits(); // command 1749
// Mode 1 puts the lowest height at Z 0, mode 2 the highest; the header is rewritten either way.
void ShiftReliefZeroLevel(uint8_t mode);
// Command 1779; true when the draft ran.
bool AddReliefDraft();
// Command 1802: the chosen ruled surface (1 to 6), 0 when none was chosen; nothing changes.
uint16_t ChooseReliefProjection();

} // namespace vumo
