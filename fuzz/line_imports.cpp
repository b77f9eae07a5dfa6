// The point lists and line files of the relief line import: the first byte picks the format
// (each point list format, or the bytes as a line file of 13-byte records), the rest is the
// file; the box and the spacing of what was read are worked out as the import does.
#include "fuzz/FuzzTarget.h"
#include "relief/exchange/LineImport.h"

#include <cstring>

namespace vumo::fuzz::line_imports {

constexpr TPointListFormat kFormats[] = {TPointListFormat::Ascii, TPointListFormat::Acsys,
                                         TPointListFormat::Mach3, TPointListFormat::KuhlmannAscii,
                                         TPointListFormat::GaussKrueger};
constexpr uint8_t kLineFile = 5;

void RunInput(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const uint8_t format = data[0] % (kLineFile + 1);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<TVectorRecord> records;
    if (format == kLineFile) {
        records.resize(text.size() / sizeof(TVectorRecord));
        if (!records.empty())
            std::memcpy(records.data(), text.data(), records.size() * sizeof(TVectorRecord));
    } else {
        TNoProgress none;
        const int rule = format == 4 ? 1 + size % 2 : 1 + int(size % 5);
        ParsePointText(text, PointListRules(kFormats[format], rule, 0.001f), records, none);
    }
    (void)LineRecordsExtents(records);
    const TPointSpacing s = DetectPointSpacingOfRecords(records);
    float px = s.PitchX, py = s.PitchY;
    CleanUpImportPitches(px, py);
    // The gap of a row-wise list: a view extent in pixels over a path count that may be 0.
    (void)RowPointGap(int32_t(size % 2000), int32_t(records.size() % 7));
}

std::string Fixture(const char* name) {
    return SourceFileBytes(std::string("tests/relief/fixtures/") + name);
}

std::vector<TSeed> Seeds() {
    const struct {
        const char* file;
        char format;
    } files[] = {{"lines_ascii.txt", 0},    {"lines_acsys.txt", 1}, {"lines_mach3.txt", 2},
                 {"lines_kuhlmann.asc", 3}, {"lines_gauss.txt", 4}, {"lines.RO1", 5}};
    std::vector<TSeed> seeds;
    for (const auto& f : files)
        seeds.push_back({f.file, std::string(1, f.format) + Fixture(f.file)});
    return seeds;
}

VUMO_FUZZ_TARGET(line_imports)

} // namespace vumo::fuzz::line_imports
