// LHA archives of a flat folder, as project files carry them. Packing stores every file
// uncompressed ("-lh0-", level-0 headers), which every LHA reader takes; unpacking reads any
// LHA method through libarchive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// One file for the archive: its name in the archive (the program's spelling, no folder) and its
// real path.
struct TLhaSource {
    std::string Name;
    std::string RealPath;
};

// The archive's bytes; false and the reason when a file could not be read or a name does not fit
// a level-0 header.
bool PackLhaArchive(const std::vector<TLhaSource>& files, std::string& archive, std::string& why);

// CRC-16 of the LHA headers and data (polynomial 0xA001, start 0).
uint16_t LhaCrc16(std::string_view bytes, uint16_t crc = 0);

// An archive's files read whole. Refused (false and the reason) when the archive is damaged, a
// file's data fail their check, an entry names a folder path or "..", or the files together are
// larger than the limit: nothing of such an archive is given back.
struct TLhaFile {
    std::string Name; // as stored (bytes of the archive's code page)
    std::string Data;
};
bool UnpackLhaArchive(std::string_view archive, std::vector<TLhaFile>& files, std::string& why,
                      uint64_t limit = uint64_t{1} << 31);

} // namespace vumo
