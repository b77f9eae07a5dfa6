// The text object mode of the text workspace: the text lines of the drawing as objects that the
// user marks with the mouse and then edits together (delete, mirror, move, align to a line or to
// a drawing object, change properties, fonts by height, another layer, into vectors). The store
// "HS01.TMP" stays the truth: every change is written at once; the entry table only caches the
// lines' frames, points and marks while the mode runs.
#pragma once

#include "kernel/fonts/HZE_layout.h"
#include "state/ShortString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
// One line of the store: its frame, whose two spare bytes hold the marks, and its reference
// point.
struct TTextObjectEntry {
    TTextFrame Frame; // Reserved[0]: marked; Reserved[1]: present (has a text, takes part)
    float X = 0, Y = 0;
};
// The heights and fonts of the fonts-by-height command, bytes 130-176 of parameter group 4.
// Bytes 130-176 of parameter group 4, each font behind the height it serves up to.
struct TFontsByHeight {
    float Height1 = 5.0f;
    ShortString<12> Font1;
    float Height2 = 10.0f;
    ShortString<12> Font2, Font3;
};
#pragma pack(pop)
static_assert(sizeof(TTextObjectEntry) == 67 && offsetof(TTextObjectEntry, X) == 59,
              "TTextObjectEntry is 67 bytes");
static_assert(sizeof(TFontsByHeight) == 47 && offsetof(TFontsByHeight, Font1) == 4 &&
                  offsetof(TFontsByHeight, Height2) == 17 &&
                  offsetof(TFontsByHeight, Font2) == 21 && offsetof(TFontsByHeight, Font3) == 34,
              "TFontsByHeight is bytes 130-176 of group 4");

struct TTextObjectState {
    std::vector<TTextObjectEntry> Entries; // entry n - 1 belongs to line n
    std::vector<uint16_t> Marked;          // the marked lines in the order of marking
    uint8_t NoLines = 1;
};
extern TTextObjectState TextObjects;

bool TextObjectMarked(int32_t n);
bool TextObjectPresent(int32_t n);

// Reads every line's frame and point from the store (at most 4000); nothing is marked.
void LoadTextObjectTable();
void MarkTextObject(int32_t n);
// The present, unmarked line whose point is nearest to (x, y) within the radius (the first in
// line order on a tie); 0 when none.
int32_t NearestTextObject(float x, float y, float radius);
void MarkTextObjectsInRect(float x1, float y1, float x2, float y2);
void MarkAllTextObjects();
void UnmarkAllTextObjects();

// No line marked: message 1249 in an error box or an information box.
bool NoTextObjectMarked(bool errorBox);
// The view drawn again with the lines' markers and marks.
void RedrawTextObjects();

// Each takes an undo step of the text lines first and writes the lines back.
void DeleteMarkedTextObjects();
void MirrorMarkedTextObjects();
// Frames and points of the marked entries move (nothing written); storing writes the points as
// the lines' positions.
void ShiftMarkedTextFrames(float dx, float dy);
void StoreMarkedTextPositions();
// Mode 1: every marked point gets X = value; mode 2: Y = value.
void AlignMarkedTextObjectsAt(uint8_t mode, float value);

// The property template of the marked lines: a line whose flagged fields are copied (flags 1 to
// 14: font, case, height, width mode, width factor, line width, slant, spacing, alignment, arc
// radius, angle, direction, line pitch with restacking, layer) and a height factor.
struct TTextPropertyTemplate {
    TTextLine Line;
    uint8_t Changed[15] = {};
    float HeightFactor = 1.0f;
};
// False when nothing is to change.
bool ApplyTextPropertyChanges(const TTextPropertyTemplate& t);
// Font 1 up to height 1, font 2 up to height 2, else font 3.
void AssignFontsToMarked(const TFontsByHeight& fonts);
TFontsByHeight LoadFontsByHeight();
void StoreFontsByHeight(const TFontsByHeight& fonts);
// Lines whose layer differs get the layer; false when none changed.
bool MoveMarkedTextToLayer(int16_t layer);
// Renders the marked lines into their own layer files (target -1000 or below) or the target
// layer's file; with deleteLines the lines are emptied afterwards.
void ConvertMarkedTextLines(bool deleteLines, int16_t target);
// The centre of the rendered marked lines; false when none has a text.
bool MarkedTextCentre(float& x, float& y);
// With one line: an offset much longer in one axis moves along the other only; false when
// neither axis is much longer (the user chooses then).
bool ChooseAlignAxisAuto(float& dx, float& dy);
// Moves the marked lines by the offset; a single marked line is centred on (cx, cy) instead in
// the axes that move, with its alignment there set to centre or middle.
void MoveMarkedTextBy(float dx, float dy, float cx, float cy);

// The mode's own commands; false for a command it does not know.
bool RunTextObjectCommand(uint16_t command);
std::vector<uint16_t> TextObjectCommands();
// Runs the mode with line marked at the start (0 none) until the command word is 9900 or 9998.
void RunTextObjectMode(int32_t line);

// The choices of the last Into vectors back at their start.
void ResetIntoVectorsState();

} // namespace vumo
