// The records of a drawing's text: the header of the text-line store and of drawing files with
// its style values, and one text line with its parameter part and computed frame.
#pragma once

#include "state/ShortString.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
// The header of the text-line file and of drawing files.
struct TTextHeader {
    uint8_t FrameFlag = 0;
    float AreaXMin = 0, AreaYMin = 0;
    uint8_t AreaMaxOp = 5;
    float AreaXMax = 100, AreaYMax = 100;
    float MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    uint8_t GuideFlags = 7;
    int16_t LineCount = 0;
    // Style values of the control codes and of capitals mode.
    float LargerSize = 150;   // percent, code 24
    float SmallerSize = 75;   // percent, code 25 and small capitals
    float RaisePercent = 50;  // code 30
    float LowerPercent = 50;  // code 31
    float WidenPercent = 150; // codes 19 and 29
    float AddedSlant = 10;    // degrees, code 15
    float SpaceFactor = 1.0f; // blanks
    float Style65 = 110;
    float StyleSp = 150;
    float ShearAngle = 10; // degrees, code 4
    int32_t SectionA = 0, SectionB = 0, SectionC = 0, SectionD = 0;
    int32_t SerialNumber = 1;
    int32_t SectionE = 0, SectionF = 0, SectionEnd = 0;
    int32_t Reserved[15] = {};
    float GuideDistance = 3.0f;
    uint8_t Reserved173 = 0;
    uint8_t Version = 8;
    ShortString<50> Note[4];
};

// The computed frame of a text line: two arcs (text on an arc) and the four corners of its band.
struct TTextFrame {
    float R1 = 0, Start1 = 0, Sweep1 = 0;
    float R2 = 0, Start2 = 0, Sweep2 = 0;
    float P1X = 0, P1Y = 0, P2X = 0, P2Y = 0, P3X = 0, P3Y = 0, P4X = 0, P4Y = 0;
    uint8_t ArcFlag = 0;
    uint8_t Reserved[2] = {};
};

// One line of text: the 160-byte parameter part and the computed frame.
struct TTextLine {
    float X = 0, Y = 0; // reference point, or the arc centre for a negative radius
    ShortString<12> FontName = "G1500010.HZE";
    char CaseMode = 'K';      // 'G' capitals, 'K' as typed
    float Height = 10;        // cap height, mm
    char WidthMode = 'V';     // 'B' fill the length, 'T' squeeze into it, 'V' length computed
    float WidthFactor = 1.0f; // negative mirrors
    float Length = 1.0f;      // mm
    float Slant = 0;          // degrees
    float Spacing = 2.5f;     // letter spacing, glyph units
    uint8_t Alignment = 90;   // low 6 bits 12 left, 18 right, 26 centre; top 2 bits 64/128/192
    float ArcRadius = 0;      // 0 straight; negative: X, Y is the centre
    float Angle = 0;          // degrees
    char Direction = 'P';     // 'P' or 'N'
    float LinePitch = 15;
    ShortString<100> Text;
    uint16_t Layer = 0;
    TTextFrame Frame;
};
#pragma pack(pop)

static_assert(sizeof(TTextHeader) == 379, "TTextHeader is 379 bytes");
static_assert(offsetof(TTextHeader, LineCount) == 35 && offsetof(TTextHeader, LargerSize) == 37 &&
                  offsetof(TTextHeader, SpaceFactor) == 61 &&
                  offsetof(TTextHeader, ShearAngle) == 73 &&
                  offsetof(TTextHeader, SectionA) == 77 &&
                  offsetof(TTextHeader, SerialNumber) == 93 &&
                  offsetof(TTextHeader, SectionEnd) == 105 &&
                  offsetof(TTextHeader, GuideDistance) == 169 &&
                  offsetof(TTextHeader, Version) == 174 && offsetof(TTextHeader, Note) == 175,
              "TTextHeader field offsets");
static_assert(sizeof(TTextFrame) == 59 && offsetof(TTextFrame, P1X) == 24 &&
                  offsetof(TTextFrame, ArcFlag) == 56,
              "TTextFrame is 59 bytes");
static_assert(sizeof(TTextLine) == 219 && offsetof(TTextLine, FontName) == 8 &&
                  offsetof(TTextLine, CaseMode) == 21 && offsetof(TTextLine, Height) == 22 &&
                  offsetof(TTextLine, WidthMode) == 26 && offsetof(TTextLine, WidthFactor) == 27 &&
                  offsetof(TTextLine, Length) == 31 && offsetof(TTextLine, Slant) == 35 &&
                  offsetof(TTextLine, Spacing) == 39 && offsetof(TTextLine, Alignment) == 43 &&
                  offsetof(TTextLine, ArcRadius) == 44 && offsetof(TTextLine, Angle) == 48 &&
                  offsetof(TTextLine, Direction) == 52 && offsetof(TTextLine, LinePitch) == 53 &&
                  offsetof(TTextLine, Text) == 57 && offsetof(TTextLine, Layer) == 158 &&
                  offsetof(TTextLine, Frame) == 160,
              "TTextLine field offsets");
// The parameter group that keeps the settings of the next new text line: a text line's first
// 160 bytes, up to its frame.
constexpr int16_t kTextLineParamGroup = 38;
constexpr size_t kTextLineParamSize = 160;

} // namespace vumo
