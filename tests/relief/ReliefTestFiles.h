// Int16 relief files for the relief format tests: written from rows, read back as header and rows;
// and the screen pictures of generator dialogs made independent of the session's folder.
#pragma once

#include "tests/support/Session.h"

#include "platform/H3SYS_window.h"
#include "state/HScreenLayout.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vumo::test {

// A point without height, short enough to draw grids with.
inline constexpr int16_t E = kEmptyReliefHeight;

using TRows = std::vector<std::vector<int16_t>>;

// The bytes of an int16 relief file of the rows (top row first) under a header built for them.
inline std::string ReliefBytes(const TRows& rows, float pitch = 0.5f, float zStep = 0.01f,
                               std::string_view name = "", std::string_view text = "test") {
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    int16_t lo = 32767, hi = -32767;
    for (const auto& r : rows)
        for (int16_t v : r)
            if (v > kEmptyReliefHeight) lo = std::min(lo, v), hi = std::max(hi, v);
    if (lo > hi) lo = hi = 0;
    BuildReliefHeader(h, uint16_t(rows.size()), uint16_t(rows.empty() ? 0 : rows[0].size()), lo, hi,
                      pitch, pitch * 2, zStep, 10.0f, -5.0f, 1.5f, text);
    h.Name = name;
    std::string f(reinterpret_cast<const char*>(&h), sizeof h);
    for (const auto& r : rows) f.append(reinterpret_cast<const char*>(r.data()), r.size() * 2);
    return f;
}

// A packed relief of rows x columns whose first row is all 7 and every further row the same
// again (repeats bytes 11): small, however large the relief it declares.
inline std::string PackedRepeats(uint16_t rows, uint16_t columns, int repeats) {
    std::string f;
    auto put = [&f](const auto& v) { f.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const float pitch = 0.5f, zStep = 0.01f;
    f += char(1), put(uint16_t(2)), f += char(3), put(rows), f += char(4), put(columns);
    f += char(6), put(int16_t(7)), f += char(7), put(pitch), f += char(8), put(pitch);
    f += char(9), put(zStep), f += char(60);
    f += char(0), put(int16_t(7));
    for (int left = columns - 1; left > 0; left -= 64) f += char(0x80 + std::min(left, 64) - 1);
    f += std::string(size_t(repeats), char(11));
    return f;
}

struct TReliefFileContents {
    TReliefHeader Header;
    TRows Rows;
    size_t Size = 0;
};

// Header and rows of a relief file as its header counts them; Size is the file's length.
inline TReliefFileContents ReadRelief(const std::string& bytes) {
    TReliefFileContents c;
    c.Size = bytes.size();
    std::memset(static_cast<void*>(&c.Header), 0, sizeof c.Header);
    if (bytes.size() < 128) return c;
    std::memcpy(&c.Header, bytes.data(), 128);
    size_t at = 128;
    for (int r = 0; r < c.Header.Rows && at + size_t(c.Header.Columns) * 2 <= bytes.size(); ++r) {
        c.Rows.emplace_back(c.Header.Columns);
        std::memcpy(c.Rows.back().data(), bytes.data() + at, size_t(c.Header.Columns) * 2);
        at += size_t(c.Header.Columns) * 2;
    }
    return c;
}

// The generator info box's caption ends in the session's own temporary folder: blanked in a
// picture of the screen.
inline void BlankInfoBoxCaption(host::Framebuffer& fb) {
    const int top = ScreenLayout.GraphicArea.top + 31;
    for (int y = top; y < top + 26 && y < fb.height; ++y)
        for (int x = std::max(0, Win.ScreenMaxX - 176); x < fb.width; ++x) fb.Row(y)[x] = 0x808080;
}

} // namespace vumo::test
