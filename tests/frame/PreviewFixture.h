// Small files of every kind the file previews show, and a headless screen to draw them on.
#pragma once

#include "frame/FilePreview.h"
#include "platform/HGRAF.h"
#include "tests/platform/WidgetFixture.h"
#include "vectordata/ReliefFile.h"

#include <cstring>
#include <string>
#include <vector>

namespace vumo::test {

class PreviewTest : public WidgetTest {
  protected:
    static constexpr uint32_t kBackdrop = 0x00336699;

    void SetUp() override {
        WidgetTest::SetUp();
        InitDibHeader();
        Fill(kBackdrop);
    }

    static std::string Bytes(const void* data, size_t size) {
        return std::string(static_cast<const char*>(data), size);
    }
    template <class T> static std::string Bytes(const std::vector<T>& v) {
        return Bytes(v.data(), v.size() * sizeof(T));
    }
    static uint32_t Grey(int g) { return uint32_t(g) * 0x010101u; }
    static uint32_t Colour(TColourCode code) { return SwapRedBlue(ColourCodeToRgb(code)); }

    int Count(uint32_t colour, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == colour;
        return n;
    }
    int CountNot(uint32_t colour, int x1, int y1, int x2, int y2) {
        return (x2 - x1 + 1) * (y2 - y1 + 1) - Count(colour, x1, y1, x2, y2);
    }

    // An int16 relief file: the header, then the rows top row first.
    static std::string ReliefFile(const std::vector<std::vector<int16_t>>& rows, int16_t lowest,
                                  int16_t highest) {
        TReliefHeader h;
        BuildReliefHeader(h, uint16_t(rows.size()), uint16_t(rows.empty() ? 0 : rows[0].size()),
                          lowest, highest, 0.5f, 0.5f, 0.01f, 0, 0, 0, "test");
        std::string f = Bytes(&h, sizeof h);
        for (const auto& r : rows) f += Bytes(r);
        return f;
    }

    // A PCX file of one plane; rows hold the encoded line bytes (bytesPerLine each), run-length
    // coded as one stream so that runs may reach into the next row.
    static std::string Pcx(int bits, int width, int height,
                           const std::vector<std::vector<uint8_t>>& rows, int planes = 1) {
        std::string h(128, '\0');
        auto put16 = [&](int at, int v) {
            h[at] = char(v & 0xFF), h[at + 1] = char((v >> 8) & 0xFF);
        };
        h[0] = 10, h[1] = 5, h[2] = 1, h[3] = char(bits);
        put16(4, 0), put16(6, 0), put16(8, width - 1), put16(10, height - 1);
        h[65] = char(planes);
        put16(66, rows.empty() ? 0 : int(rows[0].size()));
        std::vector<uint8_t> stream;
        for (const auto& r : rows) stream.insert(stream.end(), r.begin(), r.end());
        std::string data;
        for (size_t i = 0; i < stream.size();) {
            size_t n = 1;
            while (i + n < stream.size() && stream[i + n] == stream[i] && n < 63) ++n;
            if (n > 1 || stream[i] >= 0xC0) data += char(0xC0 | n);
            data += char(stream[i]);
            i += n;
        }
        return h + data;
    }

    static std::string Records(const std::vector<TVectorRecord>& recs) { return Bytes(recs); }
};

} // namespace vumo::test
