// Changing one property of the current text line of the text workspace: font, case mode, height,
// width and width mode, line width, slant, letter spacing, alignment, arc radius, angle, direction,
// line pitch and layer. Every change goes through ApplyTextLineProperty, which writes it to the
// line or, in block mode, to its whole block and keeps the block's lines on the next-line rule.
#pragma once

#include "kernel/fonts/HZE_layout.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Property codes: the fields that CopyTextLineProperty copies.
enum : int16_t {
    PropNone = 0,
    PropDirection = 1,
    PropCase = 2,
    PropFont = 3,
    PropAlignment = 4,
    PropLayer = 5,
    PropWidthMode = 8, // with the width values the mode uses
    PropPitch = 9,
    PropWidthFactor = 10,
    PropLineWidth = 11,
    PropSpacing = 12,
    PropArcRadius = 14,
    PropHeight = 15,
    PropSlant = 16,
    PropAngle = 17,
};

struct TTextBlockState {
    // 1: the commands work on the whole block of the current line; 0: on the line alone.
    uint8_t TextBlockMode = 1;
};
extern TTextBlockState TextBlock;

void CopyTextLineProperty(const TTextLine& from, TTextLine& to, int16_t code);
// Writes the changed line as line n. The block of line n (found before the change; always the
// whole block for height and pitch) takes the property in block mode, and every line behind the
// first is placed again by the next-line rule. Line n is reloaded as the current line's record
// when it is the current line.
void ApplyTextLineProperty(int32_t n, const TTextLine& changed, int16_t code);

// ---- Numeric values (the stepper kinds) ------------------------------------------------------
struct TTextValueKind {
    uint8_t kind;
    uint16_t command;
    int16_t row;      // the side-panel row the stepper opens at
    char widthMode;   // set before editing, 0 for none
    float min, max;   // kind 18 takes its maximum from the line
    const char* unit; // after the label
};
// The kind's row of the table, null for an unknown kind.
const TTextValueKind* FindTextValueKind(uint8_t kind);
float TextValueStep(uint8_t kind, float value);
float GetTextLineValue(const TTextLine& line, uint8_t kind);
// The value clamped to the kind's range goes into the line's field (kind 20: degrees on the arc
// become the line width).
void SetTextLineValue(TTextLine& line, uint8_t kind, float value);
// The width factor the line is drawn with: its own, or less where its field squeezes it.
float WidthFactorTaken(const TTextLine& line);
// The range of a kind for the line (kind 18: the largest width factor at which the text fits).
void TextValueRange(const TTextLine& line, uint8_t kind, float& min, float& max);
// Sets a value of the current line as the stepper would and applies it (an undo step first).
void ChangeCurrentTextLineValue(uint8_t kind, float value);
// The stepper edit of one value of the current line, shown live on the drawing; cancel takes
// the change back.
void EditTextLineValue(uint8_t kind);
// The start, end and sweep of the current line's arc (its computed frame) in the top bar; for
// kind 20 with the line width before them.
void ShowArcAngles(uint8_t kind);
// The line width of a line on an arc in millimetres or as an angle.
void ChooseSpacingUnit();

// ---- Choices ---------------------------------------------------------------------------------
// The alignment code of a cell of the 3 x 3 grid (row 0 top, column 0 left), and the cell of a
// code (false for a code that is no cell).
uint8_t AlignmentOfCell(int row, int column);
bool CellOfAlignment(uint8_t code, int& row, int& column);
// The three values that the line pitch dialog shows for a pitch and height: baseline distance in
// percent of the height, in mm, and the gap between the lines in mm; and the pitch that an edit
// of one of them (row 1..3) gives.
void LinePitchValues(float pitch, float height, float (&values)[3]);
float PitchFromRow(int row, float value, float height);
// The choices themselves on a field passed in place (the title a message number); true when
// the user chose a different value.
bool PickTextFontName(ShortString<12>& font, std::string_view sample);
bool PickTextCase(char& mode, int16_t title);
bool PickTextAlignment(uint8_t& alignment, int16_t title);
bool PickTextDirection(bool arc, char& direction, int16_t title);
bool PickLinePitch(float height, float& pitch);
// Each changes the current line (or its block) after an undo step, when the user chose a change.
void ChooseTextFont();      // 1320
void ChooseTextCase();      // 1321
void ChooseAlignment();     // 1328
void ChooseTextDirection(); // 1331
void EditLinePitch();       // 1332
// The width-mode menu: distortion 'V', width 'B' or text field 'T' for the current line.
void ChooseWidthMode();
// A whole property change of the current line as the commands make it: an undo step, the field
// set, the property applied.
void ChangeCurrentTextLine(int16_t code, const TTextLine& changed);

} // namespace vumo
