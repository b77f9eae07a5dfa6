// ZEI character sets: the set loaded from the input, every item decoded for the font conversion
// and read as the drawing import reads it, and the whole set converted into a font.
#include "exchange/ZEI.h"
#include "fonts/import/ZeiSet.h"
#include "fuzz/FuzzSeeds.h"

namespace vumo::fuzz::zei {

void RunInput(const uint8_t* data, size_t size) {
    LoadZeiSetBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    TZeiConversion flags;
    TZeiPlacement placement;
    placement.Centred = size > 0 && (data[0] & 1);
    placement.Rotation = 0.5f;
    for (int i = 0; i <= kZeiItems; ++i) {
        DecodeZeiItem(i, flags);
        ReadZeiItem(i, placement);
    }
    PutFile("FUZZ.HZE", BuildZeiFont(flags));
    // The drawing of item 33 written as ZEI files again, and the project reader on the input.
    const auto parts = ZeiDrawingParts(ReadZeiItem(33, placement));
    FreeZeiSet();
    if (!parts.empty()) LoadZeiSetBytes(parts.front());
    FreeZeiSet();
    PutFile("FUZZS01.ZEI", data, size);
    std::vector<TVectorRecord> project;
    ReadZeiProject("FUZZS01.ZEI", project);
}

std::vector<TSeed> Seeds() {
    // A set of the layout with points, an arc, a circle, a rectangle and a smooth curve.
    auto fixed = [](std::string& e, int units, int hundredths) {
        e += static_cast<char>(units & 0xFF);
        e += static_cast<char>(units >> 8);
        e += static_cast<char>(hundredths);
    };
    auto point = [&](int type, int x, int y, char pen) {
        std::string e = {10, static_cast<char>(type)};
        fixed(e, x, 0);
        e += pen;
        fixed(e, y, 50);
        e += static_cast<char>(10);
        return e;
    };
    std::string item = point(2, 1, 1, 'A') + point(2, 5, 9, 'E') + point(1, 2, 0, 'E');
    item += std::string("\x0d\x03\x02\x00\x00\x00\x00\x00\x5a\x00\x00\x65\x0d", 13);
    item += std::string("\x06\x15\x01\x00\x32\x06", 6);
    item += std::string("\x0b\x16\x02\x00\x00\x00\x03\x00\x00\x69\x0b", 11);
    item += std::string("\x06\x1a\x0a\x00\x02\x06", 6) + point(2, 1, 1, 'E') + point(2, 2, 3, 'E') +
            point(2, 3, 1, 'E') + point(2, 4, 4, 'E') + point(2, 5, 2, 'E') +
            std::string("\x03\x1b\x03", 3);
    std::string out = "ubu 86            200";
    for (int i = 0; i <= 100; ++i) {
        const int off = i <= 33 ? 0 : static_cast<int>(item.size());
        out += std::string{0, 25, 6, 0, static_cast<char>(off & 0xFF), static_cast<char>(off >> 8)};
    }
    std::vector<TSeed> seeds = ExchangeFixtures({"drawing01.zei"});
    seeds.push_back({"set.zei", out + item});
    return seeds;
}

VUMO_FUZZ_TARGET(zei)

} // namespace vumo::fuzz::zei
