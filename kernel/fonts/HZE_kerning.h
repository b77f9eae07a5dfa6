// Kerning: the built-in list of 92 classic pairs whose values every font carries in its header,
// and the optional class kerning table over the 77 kerning classes that replaces them.
#pragma once

#include "kernel/fonts/HZE_font.h"
#include "platform/RunTime.h"

#include <cstdint>

namespace vumo {

// The class of a code in the built-in class map (1..77), 0 for no class.
uint8_t KerningClassOf(uint8_t code);
void FillKerningClassMap(THzeKerningBuffer& buffer);

int16_t PairKerningIndex(uint8_t a, uint8_t b);
int16_t KerningValue(uint8_t a, uint8_t b);
void SetPairKerning(uint8_t a, uint8_t b, int16_t value);
void SetKerningValue(uint8_t a, uint8_t b, int16_t value);
int16_t KerningSlot(bool useTable, uint8_t a, uint8_t b);
void ClearKerningTable();
// On an open font file whose header is in memory.
void LoadKerningTable(TFile& f);
void SaveKerningTable();

} // namespace vumo
