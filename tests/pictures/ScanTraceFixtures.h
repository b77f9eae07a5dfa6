// Small bitmaps for the tracer tests, drawn as text ('#' a set pixel), written to a scan bitmap
// file in a folder of their own, and the records the tracers write back.
#pragma once

#include "kernel/scan/ScanTrace.h"
#include "state/VecRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace vumo::test {

// A record of the output, unpacked.
struct TRec {
    uint8_t Op;
    float X, Y, Z;
};

struct TBits {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Bytes;
    TBits(int32_t w, int32_t h) : Width(w), Height(h), Bytes(static_cast<size_t>(w / 8) * h, 0) {}
    bool Get(int32_t x, int32_t y) const {
        return (Bytes[static_cast<size_t>(y) * (Width / 8) + x / 8] >> (7 - x % 8)) & 1;
    }
    void Set(int32_t x, int32_t y, bool on = true) {
        uint8_t& b = Bytes[static_cast<size_t>(y) * (Width / 8) + x / 8];
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        b = static_cast<uint8_t>(on ? b | bit : b & ~bit);
    }
    // Draws the rows at (x0, y0).
    void Draw(const std::vector<std::string>& rows, int32_t x0, int32_t y0) {
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] == '#')
                    Set(x0 + static_cast<int32_t>(c), y0 + static_cast<int32_t>(r));
    }
    int64_t Count() const {
        int64_t n = 0;
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x) n += Get(x, y);
        return n;
    }
};

// The picture drawn with a margin of two pixels, the width rounded up to whole bytes.
inline TBits Picture(const std::vector<std::string>& rows) {
    size_t w = 0;
    for (const auto& r : rows) w = std::max(w, r.size());
    TBits b(static_cast<int32_t>((w + 4 + 7) / 8 * 8), static_cast<int32_t>(rows.size() + 4));
    b.Draw(rows, 2, 2);
    return b;
}

class TTraceFolder {
  public:
    TTraceFolder() {
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("vumo-trace-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(dir_);
    }
    ~TTraceFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    void Write(const TBits& b, const std::string& name = "bitmap.bin") const {
        std::ofstream f(Path(name), std::ios::binary);
        f.write(reinterpret_cast<const char*>(b.Bytes.data()),
                static_cast<std::streamsize>(b.Bytes.size()));
    }
    std::vector<uint8_t> ReadBytes(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    std::vector<TRec> Records(const std::string& name = "out.vec") const {
        const std::vector<uint8_t> bytes = ReadBytes(name);
        std::vector<TRec> r;
        for (size_t i = 0; i + sizeof(TVectorRecord) <= bytes.size(); i += sizeof(TVectorRecord)) {
            TVectorRecord v;
            std::memcpy(&v, bytes.data() + i, sizeof v);
            r.push_back({v.Op, v.X, v.Y, v.Z});
        }
        return r;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    // Pixel size 1 mm with the vectorise commands' offsets: the bitmap covers 0..Width by
    // 0..Height, a pixel centre (x, y) lands at (x + 0.5, Height - y - 0.5).
    TScanTraceSetup Setup(const TBits& b) const {
        TScanTraceSetup s;
        s.Width = b.Width;
        s.Height = b.Height;
        s.BitmapPath = Path("bitmap.bin");
        s.SwapPath = Path("swap.bin");
        s.OutputPath = Path("out.vec");
        s.ScaleX = s.ScaleY = 1;
        s.OffsetX = 0.5f;
        s.OffsetY = -0.5f;
        return s;
    }

  private:
    std::filesystem::path dir_;
};

// The records split at each op 11.
inline std::vector<std::vector<TRec>> Contours(const std::vector<TRec>& r) {
    std::vector<std::vector<TRec>> c;
    for (const TRec& v : r) {
        if (v.Op == 11 || c.empty()) c.emplace_back();
        c.back().push_back(v);
    }
    return c;
}

// Shoelace area with Y upwards: negative for a clockwise contour.
inline double SignedArea(const std::vector<TRec>& c) {
    double a = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i)
        a += static_cast<double>(c[i].X) * c[i + 1].Y - static_cast<double>(c[i + 1].X) * c[i].Y;
    return a / 2;
}

// Crossings of a ray to the right from (x, y) with the closed contours: odd means inside.
inline bool InsideEvenOdd(const std::vector<std::vector<TRec>>& contours, double x, double y) {
    bool in = false;
    for (const auto& c : contours)
        for (size_t i = 0; i + 1 < c.size(); ++i) {
            const double x1 = c[i].X, y1 = c[i].Y, x2 = c[i + 1].X, y2 = c[i + 1].Y;
            if ((y1 > y) != (y2 > y) && x < x1 + (y - y1) * (x2 - x1) / (y2 - y1)) in = !in;
        }
    return in;
}

} // namespace vumo::test
