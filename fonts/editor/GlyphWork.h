// The font editor's engines on one glyph in memory (the records of the glyph work file, glyph
// units): loading and saving, the extents and the ink of a glyph with its curves, moving,
// scaling and re-measuring it, the snap list of the start offset, the character description
// of prompts and reports, and the width checks.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

using TGlyph = std::vector<TVectorRecord>;

// The glyph work file and the editor's scratch files.
constexpr const char* kGlyphWorkFile = kVekAR3;
constexpr const char* kGlyphScratchFile = kVekAR2;
constexpr const char* kKerningScratchFile = kVekAR4;
constexpr const char* kElementClipboard = kVekArZw;

// Largest extent a stored glyph may have, glyph units.
constexpr float kGlyphStoreLimit = 300.0f;
// The widest advance the width field holds (hundredths in 16 bits).
constexpr float kMaxCharWidth = 655.35f;

// A scratch record file beside a file: its name with the suffix, as a ".TMP" record file.
Str255 ScratchFileName(std::string_view file, std::string_view suffix);

TGlyph LoadGlyphFile(std::string_view file);
void SaveGlyphFile(std::string_view file, const TGlyph& glyph);

// Records whose X and Y are a point (moves, lines, curve and spline points).
bool IsGlyphPointOp(uint8_t op);

// The extents of a glyph with its arcs and curves sampled, starting from +900 / -900: a move
// counts once something is drawn from it; Bezier control points only through their curve.
TExtentsPairH2R GlyphExtents(const TGlyph& glyph);

// Subtracts x from X of every point record; arcs (X is their radius) stay.
void ShiftGlyphX(TGlyph& glyph, float x);
// X := X k, Y := (Y + t) k for the points; arc radii times k.
void ScaleGlyph(TGlyph& glyph, float t, float k);
// Moves the glyph so that its leftmost ink lies at X 0; returns the ink width (0 without ink).
float MeasureAndMoveGlyph(TGlyph& glyph);

// X of the points a start offset snaps to: lines, moves, Bezier and smooth-curve points and arc
// ends, at most 10000.
std::vector<float> GlyphSnapList(const TGlyph& glyph);
// The listed X nearest to x (the first of equally near ones); x itself without a list.
float NearestSnap(const std::vector<float>& list, float x);

// "065  \"A\"    " or "032  \"SPACE\"": the code in three digits, two blanks, the character.
Str255 CharacterDescription(uint8_t code);
// The character text of the header line: "SPACE" in double quotes or the character in double
// quotes followed by four blanks.
Str255 CharacterText(uint8_t code);

// Whether a width fits the font's width field (0 .. 655.35); negative widths are refused, never
// wrapped into the unsigned field.
bool CharWidthFits(float width);

} // namespace vumo
