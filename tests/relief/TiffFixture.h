// Small TIFF pictures for the tests of the height-map reader and its preview, and the bytes of
// the relief tests' fixture files.
#pragma once

#include "tests/support/Paths.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vumo::test {

// The bytes of a file of tests/relief/fixtures.
inline std::string Fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(::vumo::test::SourceDir()) / "tests/relief/fixtures" /
                         name,
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TTiffLayout {
    bool bigEndian = false;
    int bits = 16, width = 2, length = 2;
    std::vector<uint32_t> samples;
    int photometric = 1, compression = 1;
    int unit = 0; // 0: no resolution entries
    int32_t numerator = 1, denominator = 1;
    bool secondImage = false;
    // Two strips of half the rows each, their offsets as two SHORTs in the entry's value field.
    bool twoShortStrips = false;
};

// A TIFF with one directory (and an empty second one on request): the entries, the rationals,
// then the samples in one strip.
inline std::string Tiff(const TTiffLayout& t) {
    std::string f;
    auto put = [&](uint32_t v, int size) {
        for (int i = 0; i < size; ++i) f += char(v >> (8 * (t.bigEndian ? size - 1 - i : i)));
    };
    struct Entry {
        uint32_t tag, type, count, value;
    };
    // A width beyond a SHORT is written as a LONG.
    const uint32_t widthType = uint32_t(t.width) > 65535 ? 4 : 3;
    std::vector<Entry> entries = {
        {256, widthType, 1, uint32_t(t.width)}, {257, 4, 1, uint32_t(t.length)},
        {258, 3, 1, uint32_t(t.bits)},          {259, 3, 1, uint32_t(t.compression)},
        {262, 3, 1, uint32_t(t.photometric)},   {273, 4, 1, 0}};
    if (t.unit)
        entries.insert(entries.end(),
                       {{296, 3, 1, uint32_t(t.unit)}, {282, 5, 1, 0}, {283, 5, 1, 0}});
    const uint32_t ifd = 8, after = ifd + 2 + 12 * uint32_t(entries.size()) + 4;
    const uint32_t rationals = after + (t.secondImage ? 6 : 0),
                   data = rationals + (t.unit ? 16 : 0);
    const uint32_t half = uint32_t(t.width) * uint32_t(t.length / 2) * uint32_t(t.bits / 8);
    for (auto& e : entries) {
        if (e.tag == 273 && t.twoShortStrips) e.type = 3, e.count = 2;
        if (e.tag == 273) e.value = t.twoShortStrips ? data | (data + half) << 16 : data;
        if (e.tag == 282) e.value = rationals;
        if (e.tag == 283) e.value = rationals + 8;
    }
    f += t.bigEndian ? "MM" : "II";
    put(42, 2);
    put(ifd, 4);
    put(uint32_t(entries.size()), 2);
    for (const auto& e : entries) {
        put(e.tag, 2), put(e.type, 2), put(e.count, 4);
        if (e.type == 3)
            put(e.value & 0xFFFF, 2), put(e.value >> 16, 2);
        else
            put(e.value, 4);
    }
    put(t.secondImage ? after : 0, 4);
    if (t.secondImage) put(0, 2), put(0, 4); // an empty directory
    if (t.unit)
        for (int k = 0; k < 2; ++k) put(uint32_t(t.numerator), 4), put(uint32_t(t.denominator), 4);
    for (uint32_t s : t.samples) put(s, t.bits / 8);
    return f;
}

} // namespace vumo::test
