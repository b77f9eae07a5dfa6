// The scan bitmap: one bitonal picture kept in a file without a header, ScanHeight rows of
// ScanWidth / 8 bytes each, the top row first; bit 7 of a row's first byte is its leftmost pixel
// and a set bit is dark. ScanWidth is a multiple of 8, and the bits of the last byte beyond the
// picture's own width are clear: every writer masks them. In the view the bitmap lies from (0, 0)
// to (ScanWidth * p, ScanHeight * p) mm, row r from the top covering Y from
// (ScanHeight - r - 1) * p to (ScanHeight - r) * p.
#pragma once

#include "kernel/EngineFiles.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// Bytes of a row of a bitmap ScanWidth pixels wide (a multiple of 8).
constexpr int32_t ScanRowBytes(int32_t scanWidth) {
    return scanWidth / 8;
}
// Bytes that hold a row of a picture w pixels wide.
constexpr int32_t PictureRowBytes(int32_t w) {
    return (w + 7) / 8;
}

// The pixel size p in mm at a resolution in dots per inch: 25.4 / resolution rounded to a
// multiple of 1/16384 mm, as a 32-bit float. A resolution below 1 counts as the default one (300
// dpi), so that no division by zero reaches the view.
float ScanPixelSizeFor(int32_t resolution);

// Clears the bits of a row of rowBytes bytes that lie at or beyond pixel w (w may end in any byte
// of the row; whole bytes behind it are cleared too).
void MaskScanRowTail(uint8_t* row, int32_t rowBytes, int32_t w);
// Pixel x of a row: true when dark.
inline bool ScanPixel(const uint8_t* row, int32_t x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}
inline void SetScanPixel(uint8_t* row, int32_t x, bool dark) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    if (dark)
        row[x >> 3] |= bit;
    else
        row[x >> 3] &= static_cast<uint8_t>(~bit);
}

// A scan bitmap in memory, in the file's layout.
struct TScanPicture {
    int32_t Width = 0;  // pixels, a multiple of 8
    int32_t Height = 0; // rows
    std::vector<uint8_t> Bits;

    int32_t RowBytes() const { return ScanRowBytes(Width); }
    uint8_t* Row(int32_t r) { return Bits.data() + static_cast<size_t>(r) * RowBytes(); }
    const uint8_t* Row(int32_t r) const {
        return Bits.data() + static_cast<size_t>(r) * RowBytes();
    }
    // Width and height set, every pixel light.
    void Resize(int32_t width, int32_t height);
};

// The file of a scan bitmap, read or written row by row. Io is the wrapper family (QuietIo or
// CheckedIo, kernel/EngineFiles.h).
template <class Io> class TScanRowFile {
  public:
    explicit TScanRowFile(int32_t rowBytes) : rowBytes_(rowBytes > 0 ? rowBytes : 0), f_(1) {}
    // A new, empty file for writing rows one after the other.
    bool Create(std::string_view name) { return f_.Create(name); }
    // An existing file for reading (and writing rows in place).
    bool Open(std::string_view name) { return f_.Open(name, 0); }
    bool OpenForUpdate(std::string_view name) { return f_.Open(name, 2); }
    // Whole rows the file holds.
    int32_t Rows() { return rowBytes_ > 0 ? f_.Size() / rowBytes_ : 0; }
    // Reads row r into buf; false when the file does not hold it whole.
    bool ReadRow(int32_t r, uint8_t* buf) {
        return rowBytes_ > 0 && f_.ReadAt(r * rowBytes_, buf, rowBytes_);
    }
    // Reads the row after the last one read; false at the end of the file.
    bool ReadNextRow(uint8_t* buf) { return rowBytes_ > 0 && f_.Read(buf, rowBytes_) == rowBytes_; }
    // Positions the next read or write at row r.
    void SeekRow(int32_t r) { f_.Seek(r * rowBytes_); }
    // Writes a row behind the last one written; false once a write came up short.
    bool WriteRow(const uint8_t* row) { return f_.Write(row, rowBytes_); }
    // Flushes and closes; false when any write came up short.
    bool Close() { return f_.Close(); }
    int32_t RowBytes() const { return rowBytes_; }

  private:
    int32_t rowBytes_;
    TBlockFile<Io, uint8_t> f_;
};

// Writes a bitmap as the file name; false when it could not be written whole.
template <class Io> bool SaveScanPicture(std::string_view name, const TScanPicture& picture) {
    TScanRowFile<Io> f(picture.RowBytes());
    if (!f.Create(name)) return false;
    bool ok = true;
    for (int32_t r = 0; r < picture.Height && ok; ++r) ok = f.WriteRow(picture.Row(r));
    return f.Close() && ok;
}
// Reads the file name as a bitmap of the given size; rows the file does not hold stay light.
// False when it cannot be opened.
template <class Io>
bool LoadScanPicture(std::string_view name, int32_t width, int32_t height, TScanPicture& out) {
    out.Resize(width, height);
    TScanRowFile<Io> f(out.RowBytes());
    if (!f.Open(name)) return false;
    for (int32_t r = 0; r < height; ++r)
        if (!f.ReadNextRow(out.Row(r))) break;
    f.Close();
    return true;
}

} // namespace vumo
