// Glyph rendering: the elements of one character of the current font become placed vector
// records (moves, lines and layer markers) with arcs and curves flattened, written to a
// numbered data-file handle or appended to a record array, and drawn in the CAD view on request.
#pragma once

#include "platform/RunTime.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "vectordata/VecUtils.h"

#include <cstdint>
#include <vector>

namespace vumo {

// Where rendered records go: a numbered data-file handle opened for 13-byte records, or a record
// array in memory that they are appended to. Neither: the records are discarded.
struct TRecordTarget {
    int16_t Handle = 0;
    TRecordArray* Array = nullptr;
};

struct TGlyphPlacement {
    int16_t OutputHandle = 0; // 0 discards the records (unless OutputArray is given)
    uint16_t Code = 0;
    float X = 0, Y = 0;   // the glyph origin, drawing units
    float Size = 1;       // drawing units per glyph unit (text height / 10)
    float Width = 1;      // horizontal scale; negative mirrors
    float Slant = 0;      // tangent of the slant angle
    float Shear = 0;      // tangent of the vertical shear angle
    float Rotation = 0;   // radians
    uint8_t Centring = 0; // 1 for characters set on an arc
    uint8_t Screen = 0;   // 1 draws the emitted lines in the CAD view
    TRecordArray* OutputArray = nullptr;
};

// The renderer's output (its link to the view is ViewHooks.Font). Flattening reads the curve
// quality and the arc resolution of the geometry settings (Geo).
struct TFontRenderState {
    // While set, RenderGlyph keeps its records in the output buffer (written in blocks of 5000)
    // until FlushGlyphOutput: a text line is written in a few blocks, not glyph by glyph.
    bool HoldOutput = false;
    std::vector<TVectorRecord> Output; // records not yet written
    TRecordTarget OutputTarget;        // where they go
    // The file of an uncached font, kept open while output is held.
    TFile FontFile;
    ShortString<16> FontFileName;
};
extern TFontRenderState FontRender;

void RenderGlyph(const TGlyphPlacement& placement);
// Writes the records that RenderGlyph holds back.
void FlushGlyphOutput();
// Closes the font file that RenderGlyph keeps open while output is held.
void CloseGlyphSource();

// Appends records to a record array, growing it as needed.
void AppendToRecordArray(TRecordArray& a, const TVectorRecord* recs, int32_t n);
// Writes records to a target.
void WriteToTarget(const TRecordTarget& target, const TVectorRecord* recs, int32_t n);

} // namespace vumo
