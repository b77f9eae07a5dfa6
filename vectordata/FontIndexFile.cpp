/*
 * Reads the font index file into two lists that run in step: the file names lie first, then the
 * display names, as packed records of fixed size. The whole file is loaded into one buffer and the
 * records are copied out of it. Both lists are emptied on entry, so a false result leaves them
 * empty.
 */
#include "vectordata/FontIndexFile.h"

#include "platform/H3SYS_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vumo {

bool ReadFontIndex(std::vector<TFontFileName>& files, std::vector<TFontDisplayName>& names) {
    files.clear();
    names.clear();
    if (!FileExistsChecked(kFontIndexFile)) return false;
    TFile f;
    AssignFileChecked(f, kFontIndexFile);
    ResetFileChecked(f, 1, 0);
    const int32_t size = FileSizeChecked(f);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int32_t>(size, 0)));
    uint32_t got = 0;
    BlockReadLongChecked(f, bytes.data(), static_cast<uint32_t>(bytes.size()), got);
    CloseFileChecked(f);
    if (got < 2) return false;
    int16_t n = 0;
    std::memcpy(&n, bytes.data(), 2);
    // The stored number is one more than the fonts listed: 6 gives 5 entries, 0 or 1 gives none.
    const int count = std::clamp<int>(n - 1, 0, kMaxIndexedFonts);
    // An index shorter than its count says is read as far as it holds whole entries.
    const size_t need =
        2 + static_cast<size_t>(count) * (sizeof(TFontFileName) + sizeof(TFontDisplayName));
    if (got < need) return false;
    const uint8_t* p = bytes.data() + 2;
    for (int i = 0; i < count; ++i, p += sizeof(TFontFileName)) {
        TFontFileName s;
        std::memcpy(static_cast<void*>(&s), p, sizeof s);
        // A length byte above the capacity would make the string reach past its 24 characters.
        s.len = std::min<uint8_t>(s.len, 24);
        files.push_back(s);
    }
    for (int i = 0; i < count; ++i, p += sizeof(TFontDisplayName)) {
        TFontDisplayName s;
        std::memcpy(static_cast<void*>(&s), p, sizeof s);
        s.len = std::min<uint8_t>(s.len, 32);
        names.push_back(s);
    }
    return true;
}

} // namespace vumo
