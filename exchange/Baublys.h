// The file formats of Baublys laser marking systems: AH3 (13-byte records of paths and tool data),
// DIG (30-byte point records in hundredths of a millimetre), both written and read, and ".3" (a
// stream of control-character commands), written only. Export 3126 AH3, 3122 DIG, 3128 ".3";
// import 3024 AH3, 3021 DIG.
#pragma once

#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
struct TAh3Record {
    uint8_t Code; // 0 form, 1 and 2 extents, 10 move, 11 line, 20 3D line, 3 4 5 tool data
    float A, B, C;
};
struct TDigRecord {
    uint8_t Kind; // "G" a point, "#" the end of the file
    int32_t X;    // hundredths of a millimetre
    int32_t Y;
    uint8_t Unused[20];
    uint8_t Move; // 1: the start of a path
};
#pragma pack(pop)
static_assert(sizeof(TAh3Record) == 13 && offsetof(TAh3Record, A) == 1 &&
                  offsetof(TAh3Record, C) == 9,
              "an AH3 record is a code byte and three float32");
static_assert(sizeof(TDigRecord) == 30 && offsetof(TDigRecord, X) == 1 &&
                  offsetof(TDigRecord, Y) == 5 && offsetof(TDigRecord, Move) == 29,
              "a DIG record is 30 bytes");

// The whole AH3 file of a path: the form record, the extents and the path and tool records.
std::vector<TAh3Record> Ah3RecordsOf(const std::vector<TVectorRecord>& path, bool threeD);
// What an AH3 file brings into the drawing: a layer marker and a tool for each tool section
// (layers counted from 0, wrapping after the top layer), moves, lines and 3D lines.
std::vector<TVectorRecord> RecordsOfAh3(const TAh3Record* records, size_t count,
                                        int16_t highestLayer);

// The DIG records of a path, the end record included; threeDDropped tells whether Z was left out.
std::vector<TDigRecord> DigRecordsOf(const std::vector<TVectorRecord>& path, bool& threeDDropped);
std::vector<TVectorRecord> RecordsOfDig(const TDigRecord* records, size_t count);

// The ".3" stream of a path; mode 1 "DC" (lines with a third value), 2 "SMAT".
std::string Dot3StreamOf(const std::vector<TVectorRecord>& path, int mode, std::string_view name);

// form: 0 two-dimensional, 1 three-dimensional, 2 by the path file.
void ExportAh3File(std::string_view pathFile, int form);
void ExportDigFile(std::string_view pathFile);
void ExportDot3File(std::string_view pathFile);
void ImportAh3File(std::string_view target);
void ImportDigFile(std::string_view target);

// The writers and readers behind the commands, on named files.
bool WriteAh3File(std::string_view pathFile, std::string_view ah3File, bool threeD);
bool WriteDigFile(std::string_view pathFile, std::string_view digFile);
void ReadAh3File(std::string_view ah3File, std::string_view target);
void ReadDigFile(std::string_view digFile, std::string_view target);

} // namespace vumo
