/*
 * Reads single pictures out of an archive file. OpenPictureArchive loads and checks the directory
 * into a TPictureArchive, FindPictureEntry turns a name into an index, and ReadPictureEntry
 * fetches the bytes of that index. The file is not kept open in between: the archive holds its
 * name, and each read opens it again.
 */
#include "platform/PictureArchive.h"

#include "platform/RunTime.h"

#include <cctype>
#include <cstring>

namespace vumo {

namespace {

// Bounds the allocation that a damaged count could ask for: 2^20 entries of 44 bytes are about 46
// MB.
constexpr int32_t kMaxEntries = 1 << 20;

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

bool OpenPictureArchive(std::string_view fileName, TPictureArchive& archive) {
    archive = TPictureArchive{};
    archive.FileName = std::string(fileName);
    TFile f;
    if (!OpenBytesQuietly(f, fileName, 0)) return false;
    bool ok = false;
    do {
        archive.FileSize = FileSize(f);
        int32_t n = 0;
        if (archive.FileSize < 11 || !ReadBytesAt(f, 7, &n, sizeof n)) break;
        if (n < 0 || n > kMaxEntries) break;
        // Computed in 64 bits; 3 entries give 11 + 132 = 143.
        archive.DataStart = 11 + 44LL * n;
        if (archive.DataStart > archive.FileSize) break;
        archive.Entries.resize(static_cast<size_t>(n));
        if (n > 0 && !ReadBytesAt(f, 11, archive.Entries.data(),
                                  static_cast<uint32_t>(sizeof(TPictureArchiveEntry) *
                                                        static_cast<size_t>(n))))
            break;
        // Offsets that run backwards or beyond the file would make entries of negative or
        // impossible length; such a directory is not trusted.
        ok = true;
        // An offset that ends exactly at the file size is accepted, since the end marker has it.
        for (int32_t i = 0; i < n && ok; ++i) {
            const int64_t off = archive.Entries[static_cast<size_t>(i)].Offset;
            if (off < 0 || archive.DataStart + off > archive.FileSize) ok = false;
            if (i > 0 && off < archive.Entries[static_cast<size_t>(i) - 1].Offset) ok = false;
        }
    } while (false);
    Close(f);
    // The result is read to clear it, so that a failed read here does not surface in a later file
    // operation.
    IOResult();
    if (!ok) {
        archive.Entries.clear();
        return false;
    }
    archive.Open = true;
    return true;
}

int FindPictureEntry(const TPictureArchive& archive, std::string_view name) {
    // Written as i + 1 < size because size - 1 would wrap around for an empty directory.
    if (!archive.Open) return -1;
    // The last entry marks the end of the data and names no picture.
    for (size_t i = 0; i + 1 < archive.Entries.size(); ++i)
        if (SameName(archive.Entries[i].Name.view(), name)) return static_cast<int>(i);
    return -1;
}

bool ReadPictureEntry(const TPictureArchive& archive, int index, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!archive.Open || index < 0 || static_cast<size_t>(index) + 1 >= archive.Entries.size())
        return false;
    const int64_t start = archive.DataStart + archive.Entries[static_cast<size_t>(index)].Offset;
    // The end comes from the next entry, which is why the check above refuses the last index.
    const int64_t end = archive.DataStart + archive.Entries[static_cast<size_t>(index) + 1].Offset;
    if (end < start) return false;
    TFile f;
    if (!OpenBytesQuietly(f, archive.FileName, 0)) return false;
    bytes.resize(static_cast<size_t>(end - start));
    const bool ok =
        bytes.empty() || ReadBytesAt(f, start, bytes.data(), static_cast<uint32_t>(bytes.size()));
    Close(f);
    IOResult();
    if (!ok) bytes.clear();
    return ok;
}

} // namespace vumo
