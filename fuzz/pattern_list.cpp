// The pattern gallery's list file as the server sends it: lines parsed into entries, each name
// checked before it could become a file name.
#include "frame/PatternGallery.h"
#include "fuzz/FuzzTarget.h"

#include <cstdio>

namespace vumo::fuzz::pattern_list {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto list = ReadPatternList(text);
    if (list.size() > kMaxPatternEntries) __builtin_trap();
    for (const TPatternEntry& e : list) {
        if (e.name.size() > 255 || e.description.size() > 255 || e.size < -1) __builtin_trap();
        if (IsSafePatternName(e.name)) {
            const std::string thumb = PatternThumbnailName(e.name);
            if (thumb.find('/') != std::string::npos) __builtin_trap();
        }
        (void)PatternSizeText(e.size);
    }
}

std::vector<TSeed> Seeds() {
    return {{"list.txt", "Schild.SLD #20480; Door sign\r\nRose.HRP; A rose\r\nPlain.SLD\r\n"
                         "RAS Foto.JPG #1200; Photo\n\rBad.SLD #12x; text\r\n"},
            {"hostile.txt", "../x.SLD #-5; up\r\n/etc/passwd #99999999999; root\r\n.. ; dots\n"}};
}

VUMO_FUZZ_TARGET(pattern_list)

} // namespace vumo::fuzz::pattern_list
