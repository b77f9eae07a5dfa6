// The program's picture archives ("Resourc0.DAT", "Resourc1.DAT", "TLVBild.DAT" ...): a
// directory of named entries followed by their data. Little-endian: bytes 0-6 unused, the entry
// count N at offset 7, then N entries of 44 bytes (an upper-case name of up to 39 characters and
// a data offset); entry i's data starts at 11 + 44 N + offset(i) and ends where entry i + 1's
// begins. The last entry only marks the end of the data.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
struct TPictureArchiveEntry {
    ShortString<39> Name;
    int32_t Offset = 0;
};
#pragma pack(pop)
static_assert(sizeof(TPictureArchiveEntry) == 44, "an archive directory entry is 44 bytes");

struct TPictureArchive {
    std::string FileName;                      // the program's name of the archive file
    std::vector<TPictureArchiveEntry> Entries; // the directory, end marker included
    int64_t DataStart = 0;                     // 11 + 44 N
    int64_t FileSize = 0;
    bool Open = false;
};

// Reads the directory; false (and an archive that is not open) when the file is missing or its
// directory does not fit the file. Quiet: nothing is shown or journaled.
bool OpenPictureArchive(std::string_view fileName, TPictureArchive& archive);
// Index of the entry with that name (compared without regard to case), -1 when absent.
int FindPictureEntry(const TPictureArchive& archive, std::string_view name);
// The bytes of entry index; false when the entry or the file cannot be read.
bool ReadPictureEntry(const TPictureArchive& archive, int index, std::vector<uint8_t>& bytes);

} // namespace vumo
