// ".ZEI" character sets: up to 100 items of compact vector elements with fixed-point
// coordinates, held as one file image in memory; their items read as records and drawings written
// as sets. Every read of an element stays inside the loaded image. The conversion of a set into a
// font is fonts/import/ZeiSet.h.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int32_t kZeiBufferSize = 50628;
constexpr int32_t kZeiReadLimit = 50000;
constexpr int32_t kZeiDataStart = 627;
constexpr int kZeiItems = 100;
constexpr int32_t kZeiMaxGlyphRecords = 5001;

struct TZeiSet {
    std::unique_ptr<uint8_t[]> Image; // kZeiBufferSize bytes when allocated
    int32_t Loaded = 0;               // bytes of the image that hold the file (at least the index)
};
extern TZeiSet ZeiSet;

// Allocates and resets the set; reads up to 50000 bytes of the file when it exists.
void LoadZeiSet(std::string_view fileName);
// The same from bytes in memory.
void LoadZeiSetBytes(std::string_view bytes);
void FreeZeiSet();
bool ZeiItemExists(int item);
float ZeiItemWidth(int item);
// The data offset of an item (from byte 627), limited to the loaded image.
int32_t ZeiItemOffset(int item);

// A fixed-point value: whole units and a hundredths byte (100 and more: negative).
double ZeiValue(uint16_t units, uint8_t hundredths);

// How ReadZeiItem places an item (the drawing import passes the defaults).
struct TZeiPlacement {
    bool Centred = false;
    int16_t CurveSamples = 10; // points per segment of a smooth curve
    float Rotation = 0, Shear = 0, Slant = 0, WidthFactor = 1, Scale = 1, YOffset = 0, XOffset = 0;
};
constexpr int kZeiCurvePoints = 100;
// The records of an item as the drawing import reads them: lines, moves and 3D lines, arcs and
// smooth curves as lines, placed by the transform.
std::vector<TVectorRecord> ReadZeiItem(int item, const TZeiPlacement& placement);

struct TZeiConversion {
    bool Error = false; // an element type outside the table, or too many records in one item
    bool Range = false; // a value that does not fit into 16-bit hundredths
};
// Decodes item i into records in glyph units (ops 10, 11, 13, 17, 18).
std::vector<TVectorRecord> DecodeZeiItem(int item, TZeiConversion& flags);
// A drawing as ZEI files: item 33 (the letter A) of each file holds the drawing's elements; a
// part is full after 45000 bytes of elements (40000 at a move), and the next part goes on from
// the point where the previous one ended. The bytes of each file, in order.
constexpr int32_t kZeiPartFull = 45000, kZeiPartFullAtMove = 40000;
std::vector<std::string> ZeiDrawingParts(const std::vector<TVectorRecord>& records);
// Writes the vector file as base + two-digit number + ".ZEI", starting at number (which ends as
// the last file written). False (nothing further written) when a number would leave 1..99, a
// file cannot be written, or the user stops at a full disk.
bool WriteZeiDrawing(std::string_view source, std::string_view base, int& number);

} // namespace vumo
