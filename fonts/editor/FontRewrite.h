// Whole-font rewrites of the font editor: a font file read whole into memory (header, every
// glyph decoded, the class kerning table when it has one), changed there and written back as a
// complete new file that takes the old one's place only once it is whole. Scaling, re-measuring
// and shifting the codes all keep the class kerning table and the header's names and pair
// kerning values.
#pragma once

#include "fonts/editor/GlyphWork.h"
#include "kernel/fonts/HZE_format.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// Reads a font file; false when it is no font (shorter than its header) or cannot be read.
bool ReadFontImage(std::string_view path, THzeFontSource& font);
// Writes the font whole in place of path; false (path untouched) when it could not be written
// whole.
bool WriteFontImage(std::string_view path, THzeFontSource& font);

// Shifts every glyph by t and scales it by k; widths stay.
void ScaleFontImage(THzeFontSource& font, float t, float k);
// Moves each glyph's leftmost ink to X 0 and takes its ink width as its width; a space of 1.0 or
// narrower takes the width of "E". The progress hook, when given, sees each code and its width.
void RemeasureFontImage(THzeFontSource& font,
                        void (*progress)(uint8_t code, float width) = nullptr);
// The code whose glyph lands on code i when all codes shift by d (wrapping within 32..255).
int ShiftedSourceCode(int i, int d);
// Every glyph and width moves from code s to s + d (wrapping within 32..255).
void ShiftFontImageCodes(THzeFontSource& font, int d);

// The shift of all codes by d as the user sees it before it runs: the font, the shift and the
// line "source  >  target" of every code.
std::string CodeShiftReport(std::string_view fontFile, std::string_view displayName, int d);
// The name under which the old font is kept while its codes shift: ABC.HZE keeps ABC___Org.HZE.
Str255 CodeShiftBackupName(std::string_view fontFile);
// Shifts the codes of a font file by d. The old font is copied to the backup name first, and the
// backup is deleted only after the shifted font stands whole in its place; the display name,
// the pair kerning values and the class kerning table stay. False when the font could not be
// rewritten (the backup then stays).
bool ShiftFontCodes(std::string_view fontFile, int d);

bool WriteFontFileBytes(std::string_view path, const std::vector<uint8_t>& bytes);
// A copy of a file under another name, byte for byte; false when it could not be made whole.
bool CopyFontFile(std::string_view source, std::string_view target);

} // namespace vumo
