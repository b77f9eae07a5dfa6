// Outline fonts of the system for the font imports: the installed TrueType faces with their
// family, style class and metrics (listed through fontconfig), and the outline of one character
// in the native contour form that the import reads (read with FreeType).
//
// The native form is a sequence of contours. A contour is a 16-byte header (byte count of the
// whole contour, uint32; type 24, uint32; start point) followed by curve records (type, uint16:
// 1 lines, 2 quadratic spline, 3 cubic spline; point count n, uint16; n points). A point is two
// 16.16 fixed values X and Y (a uint16 fraction, then a signed int16 whole part), Y upward, in
// the font's units scaled to the requested height (the em size gives the font's own units). In a
// quadratic spline record all points but the last are control points; the on-curve points
// between two of them are their midpoints. The closing line back to the start is implied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vumo::host {

struct OutlineFace {
    std::string family; // the family name under which the face is listed
    std::string file;
    int index = 0;     // face index within the file
    bool bold = false; // weight bold or heavier
    bool italic = false;
    int weight = 80;    // fontconfig weight
    int width = 100;    // fontconfig width
    int charset = 0;    // 0 Windows text, 2 symbol
    int emSize = 0;     // units per em
    int cellHeight = 0; // ascender - descender, font units
};

// The TrueType faces installed on the system (read once; later calls return the same list).
const std::vector<OutlineFace>& ListTrueTypeFaces();
// Forgets the list and closes the font files, so that the next call reads the font
// configuration and the files anew.
void ForgetTrueTypeFaces();

struct OutlineFontRequest {
    std::string family;
    int height = 0; // the em size in output units; 0 or less gives the font's own units
    bool bold = false;
    bool italic = false;
    int charset = 0;
};

// The native outline of the character code (Windows code page byte; symbol fonts take it as a
// symbol code) in the face of the family that fits the style best. Returns the size of the
// outline in bytes (0 when the family or the character has none); the outline is copied to out
// only when capacity holds it.
int32_t GetNativeGlyphOutline(const OutlineFontRequest& font, uint8_t code, uint8_t* out,
                              uint32_t capacity);

// The advance width of the character in the same units; 0 when it has no glyph.
double GetGlyphAdvance(const OutlineFontRequest& font, uint8_t code);

} // namespace vumo::host
