#include "relief/core/TiffRelief.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/RunTime.h"
#include "relief/exchange/ExchangeBytes.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefGrid.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

struct TTiffReader {
    TFile file;
    int64_t size = 0;
    bool bigEndian = false;

    uint32_t Number(const uint8_t* p, int size) const {
        uint32_t v = 0;
        for (int i = 0; i < size; ++i) v |= uint32_t(p[bigEndian ? size - 1 - i : i]) << (8 * i);
        return v;
    }
    // size bytes at the offset as a number in the file's byte order; 0 when they cannot be read.
    uint32_t ReadAt(uint32_t offset, int size) {
        uint8_t bytes[4] = {};
        SeekChecked(file, int32_t(std::min<uint32_t>(offset, INT32_MAX)));
        uint16_t got = 0;
        BlockReadChecked(file, bytes, uint16_t(size), got);
        return got == size ? Number(bytes, size) : 0;
    }
};

struct TTiffImage {
    uint32_t width = 0, length = 0, bits = 8, compression = 1, photometric = 0, stripOffset = 0,
             unit = 1;
    bool hasResolutionX = false, hasResolutionY = false;
    float resolutionX = 0, resolutionY = 0;
};

float Rational(TTiffReader& in, uint32_t offset) {
    const auto numerator = int32_t(in.ReadAt(offset, 4));
    const auto denominator = int32_t(in.ReadAt(offset + 4, 4));
    return float(numerator) / float(denominator);
}

// Reads the tags of the image whose directory starts at ifd; false when the directory is empty
// or does not lie within the file (status -4): a directory that claims more entries than the file
// holds is refused before its entries are read, one seek and read each.
bool ReadTiffImageTags(TTiffReader& in, uint32_t ifd, TTiffImage& image, int16_t& status) {
    const uint32_t count = in.ReadAt(ifd, 2);
    if (int64_t(ifd) + 2 + 12 * int64_t(count) > in.size) {
        status = -4;
        return false;
    }
    if (count == 0) return false;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t at = ifd + 2 + 12 * k;
        const uint32_t tag = in.ReadAt(at, 2), type = in.ReadAt(at + 2, 2),
                       n = in.ReadAt(at + 4, 4);
        const uint32_t value = in.ReadAt(at + 8, type == 3 ? 2 : 4);
        const uint32_t low = value & 0xFFFF;
        switch (tag) {
        case 253:
            if (low == 1 || low == 3 || low == 4 || low == 5) status = -3;
            break;
        case 256:
            image.width = low;
            break;
        case 257:
            image.length = low;
            break;
        case 258:
            image.bits = low == 16 ? 16 : 8;
            break;
        case 259:
            image.compression = low;
            break;
        case 262:
            image.photometric = low;
            if (low >= 2 && low <= 5) status = -3;
            break;
        case 273:
            // Several strips are taken as one block from the first one on. Offsets that fit
            // into the value field stand there; a longer list lies where the field points.
            image.stripOffset =
                n <= (type == 3 ? 2u : 1u) ? value : in.ReadAt(value, type == 3 ? 2 : 4);
            break;
        case 282:
            if (type == 5) image.hasResolutionX = true, image.resolutionX = Rational(in, value);
            break;
        case 283:
            if (type == 5) image.hasResolutionY = true, image.resolutionY = Rational(in, value);
            break;
        case 296:
            image.unit = low;
            break;
        default:
            break;
        }
    }
    return true;
}

void ConvertTiffImage(TTiffReader& in, const TTiffImage& image, std::string_view reliefFile,
                      std::string_view description, int16_t& status) {
    float pitchX = 0.05f, pitchY = 0.05f;
    if (image.hasResolutionX && image.hasResolutionY && (image.unit == 2 || image.unit == 3)) {
        const float unit = image.unit == 2 ? 25.4f : 10.0f;
        pitchX = unit / image.resolutionX;
        pitchY = unit / image.resolutionY;
    }
    const bool wide = image.bits == 16;
    TFile out;
    AssignFileChecked(out, reliefFile);
    RewriteWholeChecked(out, 2);
    TReliefHeader header;
    BuildReliefHeader(header, uint16_t(image.length), uint16_t(image.width), wide ? -32768 : 0,
                      wide ? 32767 : 255, pitchX, pitchY, wide ? 0.0001f : 0.01f, 0, 0, 0,
                      description);
    uint16_t written = 0;
    BlockWriteChecked(out, &header, 64, written);
    int16_t lowest = 32767, highest = -32768;
    if (image.compression != 1) {
        status = -2;
    } else if (status == 0) {
        const int sampleSize = wide ? 2 : 1;
        std::vector<uint8_t> samples(size_t(image.width) * sampleSize);
        std::vector<int16_t> row(image.width);
        SeekChecked(in.file, int32_t(std::min<uint32_t>(image.stripOffset, INT32_MAX)));
        uint32_t rows = 0;
        for (uint32_t r = 0; r < image.length; ++r) {
            uint16_t got = 0;
            const auto want = uint16_t(std::min<size_t>(samples.size(), 65535));
            BlockReadChecked(in.file, samples.data(), want, got);
            // A picture that ends before its last row gives the rows it holds: a header that
            // claims more must not make the conversion go on for billions of samples.
            if (got < want) break;
            ++rows;
            for (uint32_t c = 0; c < image.width; ++c) {
                const uint32_t s = in.Number(&samples[size_t(c) * sampleSize], sampleSize);
                const auto v = int16_t(wide ? (int32_t(s) - 32768) / 2 : int32_t(s));
                row[c] = v;
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
            BlockWriteChecked(out, row.data(), uint16_t(row.size()), written);
        }
        header.Rows = uint16_t(rows);
    }
    if (lowest <= highest) {
        header.MinHeight = lowest;
        header.MaxHeight = highest;
    }
    SeekChecked(out, 0);
    BlockWriteChecked(out, &header, 64, written);
    CloseFileChecked(out);
}

} // namespace

void ImportReliefPicture(std::string_view pictureFile, std::string_view reliefFile, uint8_t mode,
                         int16_t& status) {
    status = 0;
    // The outside converter of other systems is not part of this one: mode 2 has nothing to run.
    if (pictureFile.empty() || mode == 2) return;
    TTiffReader in;
    if (!ResetFileForReading(in.file, pictureFile, 1)) return;
    in.size = FileSize(in.file);
    uint8_t head[8] = {};
    uint16_t got = 0;
    BlockReadChecked(in.file, head, 8, got);
    in.bigEndian = head[0] == 'M' && head[1] == 'M';
    uint32_t ifd = got == 8 ? in.Number(head + 4, 4) : 0;
    // Only the first image is converted.
    if (ifd != 0) {
        TTiffImage image;
        if (ReadTiffImageTags(in, ifd, image, status))
            ConvertTiffImage(in, image, reliefFile, PathPart(pictureFile, 'N').view(), status);
    }
    CloseFileChecked(in.file);
    if (status != 0) CreateEmptyFile(reliefFile);
}

bool ExportReliefPicture(std::string_view reliefFile, std::string_view pictureFile, uint8_t mode) {
    if (pictureFile.empty() || mode == 2) return false;
    TReliefGrid grid;
    if (LoadAnyReliefGrid(reliefFile, grid) != TReliefLoadError::None || IsFloatGrid(grid.Header))
        return false;
    const TReliefHeader& h = grid.Header;
    std::vector<uint8_t> head(138, 0);
    const auto put16 = [&](size_t at, uint32_t v) {
        head[at] = uint8_t(v), head[at + 1] = uint8_t(v >> 8);
    };
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    head[0] = 'I', head[1] = 'I';
    put16(2, 42);
    put32(4, 8);
    put16(8, 9);
    const uint32_t entries[9][4] = {{256, 4, 1, h.Columns}, {257, 4, 1, h.Rows}, {258, 3, 1, 16},
                                    {259, 3, 1, 1},         {262, 3, 1, 1},      {273, 4, 1, 138},
                                    {296, 3, 1, 3},         {282, 5, 1, 122},    {283, 5, 1, 130}};
    for (size_t e = 0; e < 9; ++e) {
        const size_t at = 10 + 12 * e;
        put16(at, entries[e][0]);
        put16(at + 2, entries[e][1]);
        put32(at + 4, entries[e][2]);
        if (entries[e][1] == 3)
            put16(at + 8, entries[e][3]);
        else
            put32(at + 8, entries[e][3]);
    }
    put32(118, 0);
    const auto resolution = [](float pitch) {
        const double r = std::nearbyint(10.0 / double(pitch) * 10000);
        return r > 0 && r < 4.0e9 ? uint32_t(r) : 0u;
    };
    put32(122, resolution(h.PitchX));
    put32(126, 10000);
    put32(130, resolution(h.PitchY));
    put32(134, 10000);
    TExchangeWriter out;
    if (!out.Create(pictureFile)) return false;
    out.Write(head.data(), head.size());
    std::vector<uint16_t> samples(h.Columns);
    for (const std::vector<int16_t>& row : grid.Rows) {
        for (size_t c = 0; c < samples.size(); ++c)
            samples[c] = uint16_t(std::clamp<int32_t>(2 * int32_t(row[c]) + 32768, 0, 65535));
        out.Write(samples.data(), samples.size() * 2);
    }
    return out.Close();
}

} // namespace vumo
