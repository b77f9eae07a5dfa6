/*
 * Turns files into the bytes of an LHA archive and such bytes back into files, holding the data in
 * memory. Packing checks a source's name, reads the file, builds a header with size, DOS time and
 * CRC, and appends header and data before it turns to the next source; a single zero byte closes
 * the archive. Unpacking leaves the format to libarchive and adds its own tests of names, entry
 * types and total size. Both directions apply the same name test, so an accepted entry is a plain
 * file of one flat folder.
 */
#include "exchange/project/LhaArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>

namespace vumo {

namespace {

// Low byte first, whatever the machine's own order: 0x1234 is appended as 34 12.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// MS-DOS date and time of the file's last change (local time, two-second steps).
uint32_t DosTimeOf(const std::string& path) {
    struct stat st {};
    // A file that cannot be examined gets the present time, so a missing date alone does not stop
    // the packing.
    std::time_t t = stat(path.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const int year = std::max(0, tm.tm_year + 1900 - 1980);
    // Years since 1980 from bit 9, the month from bit 5, the day below: 15 March 2024 gives (44 <<
    // 9) | (3 << 5) | 15 = 22639.
    const uint32_t date = static_cast<uint32_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    const uint32_t time =
        static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return (date << 16) | time;
}

bool SafeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos;
}

} // namespace

// Works bit by bit, lowest bit first, without a table. A result passed back in as crc continues
// the sum over the next piece of data. The single byte 0x01 from start 0 ends as 0xC0C1.
uint16_t LhaCrc16(std::string_view bytes, uint16_t crc) {
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

bool PackLhaArchive(const std::vector<TLhaSource>& files, std::string& archive, std::string& why) {
    archive.clear();
    for (const TLhaSource& f : files) {
        // The header's size byte counts 22 bytes besides the name.
        if (!SafeName(f.Name) || f.Name.size() > 255 - 22) {
            why = "name not storable: " + f.Name;
            return false;
        }
        std::ifstream in(f.RealPath, std::ios::binary);
        if (!in) {
            why = "cannot read " + f.Name;
            return false;
        }
        const std::string data((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (in.bad() || data.size() > 0xFFFFFFFFu) {
            why = "cannot read " + f.Name;
            return false;
        }
        // Built apart from the archive, because the size and checksum bytes that stand before it
        // are known only when it is complete.
        std::string h;
        h += "-lh0-";
        // Stored data have the same packed and original size. Both fields hold 32 bits, hence the
        // size test above.
        Put32(h, static_cast<uint32_t>(data.size()));
        Put32(h, static_cast<uint32_t>(data.size()));
        Put32(h, DosTimeOf(f.RealPath));
        h += static_cast<char>(0x20); // archive attribute
        h += static_cast<char>(0);    // header level
        h += static_cast<char>(f.Name.size());
        h += f.Name;
        Put16(h, LhaCrc16(data));
        uint8_t sum = 0;
        for (const char c : h) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        // Neither this byte nor the checksum counts itself or the other: a name of five characters
        // gives 22 + 5 = 27.
        archive += static_cast<char>(h.size());
        archive += static_cast<char>(sum);
        archive += h;
        archive += data;
    }
    archive += '\0'; // the end of the archive
    return true;
}

bool UnpackLhaArchive(std::string_view bytes, std::vector<TLhaFile>& files, std::string& why,
                      uint64_t limit) {
    files.clear();
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
    archive_read_support_format_lha(a.get());
    // libarchive reads from the caller's buffer in place, so bytes must stay valid until the
    // reader is freed.
    if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        why = archive_error_string(a.get()) ? archive_error_string(a.get()) : "not an LHA archive";
        return false;
    }
    uint64_t total = 0;
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            why = archive_error_string(a.get()) ? archive_error_string(a.get()) : "damaged archive";
            files.clear();
            return false;
        }
        // Tested before the name, so a folder entry is passed over instead of refusing the
        // archive.
        if (archive_entry_filetype(e) == AE_IFDIR) continue;
        const char* raw = archive_entry_pathname(e);
        const std::string name = raw ? raw : "";
        if (!SafeName(name) || archive_entry_filetype(e) != AE_IFREG) {
            why = "entry outside the folder: " + name;
            files.clear();
            return false;
        }
        TLhaFile f{name, {}};
        char buffer[65536];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) {
                why =
                    archive_error_string(a.get()) ? archive_error_string(a.get()) : "damaged data";
                files.clear();
                return false;
            }
            total += static_cast<uint64_t>(n);
            // Counts the unpacked bytes of the files together and tests before appending, so a
            // small archive that expands enormously stops within one buffer of the limit. A total
            // equal to the limit still passes.
            if (total > limit) {
                why = "archive too large";
                files.clear();
                return false;
            }
            f.Data.append(buffer, static_cast<size_t>(n));
        }
        files.push_back(std::move(f));
    }
    return true;
}

} // namespace vumo
