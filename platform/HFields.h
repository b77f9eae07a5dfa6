// The small in-place editors of the DOS-style dialogs (numbers with limits, one character,
// a choice of up to six answers, yes/no), the number-to-text routines used all over the program,
// the Yes/No texts, the date-and-time text, the work timer and a steep-retract test of NC moves.
// Fields lie on the 8 x 16 character-cell grid; end codes are those of EditTextField.
#pragma once

#include "platform/FixedDigits.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

struct TFieldsState {
    // Start of a timed job (StartWorkTimer).
    int16_t WorkStartHour = 0, WorkStartMinute = 0, WorkStartSecond = 0, WorkStartHundredths = 0;
};
extern TFieldsState Fields;

// One answer of a choice field; options not needed are (' ', anything).
struct TChoiceOption {
    char answer = ' ';
    Str255 text;
};

// ---- Numeric fields (the final, clamped value stays in the field, drawn normally) ----------
// A field's text as its editor draws it: in the field's cells, inside the field's box.
void DrawFieldNormal(int16_t column, int16_t row, const Str255& text);
void EditFloatField(float& value, int16_t column, int16_t row, float maximum, float minimum,
                    uint8_t decimals, uint8_t& endCode);
void EditFloatField3(float& value, int16_t column, int16_t row, float maximum, float minimum,
                     uint8_t& endCode);
void EditFloatFieldWidth(float& value, int16_t column, int16_t row, float maximum, float minimum,
                         int16_t width, uint8_t decimals, uint8_t& endCode);
// An entry out of range is taken as the nearest limit at once (after the beep).
void EditFloatFieldClamp(float& value, int16_t column, int16_t row, float maximum, float minimum,
                         uint8_t decimals, uint8_t& endCode);
void EditIntField(int32_t& value, int32_t maximum, int32_t minimum, int16_t column, int16_t row,
                  uint8_t& endCode);
void EditShortField(int16_t& value, int16_t maximum, int16_t minimum, int16_t width, int16_t column,
                    int16_t row, uint8_t& endCode);
// In the command bar behind the prompt; Esc puts the old value back.
void EditShortInPrompt(const Str255& prompt, int16_t& value, int16_t maximum, int16_t minimum,
                       uint8_t& endCode);

// ---- Character and choice fields -----------------------------------------------------------
// One polling step of a field: a button (left accept, right cancel, middle F2) or a navigation
// key gives its end code; any other character is returned for the field to judge (0 when none).
// Tab moves down, unless the field takes it as a key of its own.
uint8_t PollFieldInput(uint8_t& endCode, bool tabIsKey = false);
void EditCharField(char& value, const Str255& allowed, int16_t column, int16_t row,
                   uint8_t& endCode);
void EditYesNoField(char& answer, const TChoiceOption (&options)[6], int16_t column, int16_t row,
                    uint8_t& endCode);
// The two yes/no options of a choice field.
void YesNoOptions(TChoiceOption (&options)[6]);
void ChooseYesNo(int16_t x, int16_t y, const Str255& title, char& answer);
void ToggleYesNo(char& answer, uint8_t& endCode, int16_t x, int16_t row);
Str255 YesNoText(char answer);
float YesCharToFloat(char answer);

// ---- Numbers as text -----------------------------------------------------------------------
// x in fixed point with that many decimals, right-aligned in width characters (never cut).
std::string Fixed(int width, int decimals, double x);
// Fixed's text written to out, which holds kFixedTextCapacity characters; returns its length.
constexpr size_t kFixedTextCapacity = 400;
size_t FixedTo(char* out, int width, int decimals, double x);
// For writers that place Fixed's text themselves (with FixedScaled and WriteFixedScaled of
// platform/FixedDigits.h): the length of the text without a field.
size_t FixedScaledLength(uint64_t scaled, int decimals, bool negative);
Str255 FormatFloat(uint8_t width, uint8_t decimals, float x);
// Numbers of the journal lines: fixed decimals, or up to that many with trailing zeros dropped.
std::string FormatFixed(double value, int decimals);
std::string FormatTrimmed(double value, int decimals);
ShortString<20> IntToStr16(int16_t value, int16_t width);
ShortString<10> IntToStr32(int32_t value, int16_t width);
Str255 IntToStrZeroPad(int32_t value, int16_t width);
Str255 SecondsToHms(int32_t seconds);
Str255 ByteToBinText(uint8_t value);
Str255 NibbleToBinText(uint8_t value);
Str255 DateTimeText();
void RoundToDecimals(float& value, int16_t decimals);

// ---- Work timer ----------------------------------------------------------------------------
void StartWorkTimer();
Str255 WorkTimeText();
void ShowWorkTime();

// A move from previous to current rises by more than five times its XY distance.
bool IsSteepRetract(const TVectorRecord& current, const TVectorRecord& previous);

} // namespace vumo
