#include "relief/core/TiffRelief.h"

#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/Rounding.h"
#include "platform/RunTime.h"
#include "relief/core/TiffRelief_rows.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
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
        if (int64_t(offset) + size > this->size) return 0;
        SeekChecked(file, int32_t(std::min<uint32_t>(offset, INT32_MAX)));
        uint16_t got = 0;
        BlockReadChecked(file, bytes, uint16_t(size), got);
        return got == size ? Number(bytes, size) : 0;
    }
    // The 8-byte header: the byte order and the offset of the first directory (0 when the file
    // is shorter than a header).
    uint32_t ReadHeader() {
        uint8_t head[8] = {};
        uint16_t got = 0;
        BlockReadChecked(file, head, 8, got);
        bigEndian = head[0] == 'M' && head[1] == 'M';
        return got == 8 ? Number(head + 4, 4) : 0;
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

// True when the directory at ifd lies within the file with all the entries it claims.
bool DirectoryWithinFile(TTiffReader& in, uint32_t ifd, uint32_t count) {
    return int64_t(ifd) + 2 + 12 * int64_t(count) + 4 <= in.size;
}

// Follows the chain of directories from the first one: directories that lead back to one
// already seen would have no end. A chain that runs out of the file simply ends there.
bool DirectoryChainEnds(TTiffReader& in, uint32_t ifd) {
    std::set<uint32_t> seen;
    while (ifd != 0) {
        if (!seen.insert(ifd).second) return false;
        const uint32_t count = in.ReadAt(ifd, 2);
        if (!DirectoryWithinFile(in, ifd, count)) return true;
        ifd = in.ReadAt(ifd + 2 + 12 * count, 4);
    }
    return true;
}

// Reads the tags of the image whose directory starts at ifd; false with status -4 when the
// directory has no entries or does not lie within the file (a directory that claims more entries
// than the file holds is refused before its entries are read, one seek and read each).
bool ReadTiffImageTags(TTiffReader& in, uint32_t ifd, TTiffImage& image, int16_t& status) {
    const uint32_t count = in.ReadAt(ifd, 2);
    if (count == 0 || !DirectoryWithinFile(in, ifd, count)) {
        status = -4;
        return false;
    }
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
        // A size is a SHORT or a LONG: all of a LONG counts, or a picture 65636 wide would be
        // read as one 100 wide.
        case 256:
            image.width = value;
            break;
        case 257:
            image.length = value;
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
        // The rationals may lie anywhere in the file, beyond 64 KiB too.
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

// The pitch of a resolution r per unit; a resolution that is no positive number gives none.
float PitchOf(float unit, float r) {
    const float pitch = unit / r;
    return r > 0 && std::isfinite(pitch) && pitch > 0 ? pitch : 0.05f;
}

void ConvertTiffImage(TTiffReader& in, const TTiffImage& image, std::string_view reliefFile,
                      std::string_view description, int16_t& status) {
    float pitchX = 0.05f, pitchY = 0.05f;
    if (image.hasResolutionX && image.hasResolutionY && (image.unit == 2 || image.unit == 3)) {
        const float unit = image.unit == 2 ? 25.4f : 10.0f;
        pitchX = PitchOf(unit, image.resolutionX);
        pitchY = PitchOf(unit, image.resolutionY);
    }
    const bool wide = image.bits == 16;
    // A relief holds at most 65535 rows and columns (65535 columns are kept as 65534).
    if (image.width > 65535 || image.length > 65535) status = -5;
    TFile out;
    AssignFileChecked(out, reliefFile);
    RewriteWholeChecked(out, 2);
    TReliefHeader header;
    BuildTiffReliefHeader(header, uint16_t(image.length), uint16_t(image.width), description, 0, 0,
                          0, wide ? 0.0001f : 0.01f, pitchX, pitchY, wide ? -32768 : 0,
                          wide ? 32767 : 255);
    uint16_t written = 0;
    BlockWriteChecked(out, &header, 64, written);
    int16_t lowest = 32767, highest = -32768;
    if (image.compression != 1) {
        status = -2;
    } else if (status == 0) {
        // A whole row of samples in one read, however wide: 65535 samples of 16 bits are
        // twice as many bytes as one read of the wrappers takes.
        const uint32_t sampleSize = wide ? 2 : 1;
        std::vector<uint8_t> samples(size_t(image.width) * sampleSize);
        std::vector<int16_t> row(image.width);
        SeekChecked(in.file, int32_t(std::min<uint32_t>(image.stripOffset, INT32_MAX)));
        uint32_t rows = 0;
        for (uint32_t r = 0; r < image.length; ++r) {
            uint32_t got = 0;
            BlockReadLongChecked(in.file, samples.data(), uint32_t(samples.size()), got);
            // A picture that ends before its last row gives the rows it holds: a header that
            // claims more must not make the conversion go on for billions of samples.
            if (got < samples.size()) break;
            ++rows;
            for (uint32_t c = 0; c < image.width; ++c) {
                const uint32_t s = in.Number(&samples[size_t(c) * sampleSize], int(sampleSize));
                const auto v = int16_t(wide ? (int32_t(s) - 32768) / 2 : int32_t(s));
                row[c] = v;
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
            // 65535 columns are kept as 65534: the header says how many are written.
            BlockWriteChecked(out, row.data(), header.Columns, written);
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

void Put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v), at[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

} // namespace

TReliefSampleScale::TReliefSampleScale(int16_t lowest, int16_t highest)
    : lowest_(lowest), factor_(highest > lowest ? 65535.0 / (double(highest) - lowest) : 0.0) {}

uint16_t TReliefSampleScale::operator()(int16_t v) const {
    const double s = RoundHalfEven((double(v) - lowest_) * factor_);
    return uint16_t(std::clamp(s, 0.0, 65535.0));
}

TInt16ReliefRows::~TInt16ReliefRows() {
    if (open_) CloseFileChecked(file_);
}

bool TInt16ReliefRows::Open(std::string_view reliefFile) {
    if (!ResetFileForReading(file_, reliefFile, 2)) return false;
    open_ = true;
    uint16_t got = 0;
    BlockReadChecked(file_, &header_, 64, got);
    return got == 64 && !IsFloatGrid(header_) && header_.Rows > 0 && header_.Columns > 0;
}

bool TInt16ReliefRows::Next(int16_t* row) {
    uint16_t got = 0;
    BlockReadChecked(file_, row, header_.Columns, got);
    return got == header_.Columns;
}

void BuildTiffReliefHeader(TReliefHeader& header, uint16_t rows, uint16_t columns,
                           std::string_view description, float zOffset, float originX,
                           float originY, float zStep, float pitchX, float pitchY, int16_t lowest,
                           int16_t highest) {
    BuildReliefHeader(header, rows, columns, lowest, highest, pitchX, pitchY, zStep, originX,
                      originY, zOffset, description);
}

void ImportTiffRelief(std::string_view tiffFile, std::string_view reliefFile,
                      std::string_view description, int16_t& status) {
    status = 0;
    TTiffReader in;
    if (!ResetFileForReading(in.file, tiffFile, 1)) return;
    in.size = FileSize(in.file);
    const uint32_t ifd = in.ReadHeader();
    // Only the first image is converted; the chain of the others must still come to an end.
    if (ifd != 0) {
        TTiffImage image;
        if (!DirectoryChainEnds(in, ifd))
            status = -4;
        else if (ReadTiffImageTags(in, ifd, image, status))
            ConvertTiffImage(in, image, reliefFile, description, status);
    }
    CloseFileChecked(in.file);
}

void TruncateTiffToFirstImage(std::string_view tiffFile, bool& severalImages) {
    TTiffReader in;
    AssignFileChecked(in.file, tiffFile);
    if (!GuardedCall([&] { ResetFileChecked(in.file, 1, 2); })) return;
    in.size = FileSize(in.file);
    const uint32_t ifd = in.ReadHeader();
    if (ifd != 0) {
        const uint32_t at = ifd + 2 + 12 * in.ReadAt(ifd, 2);
        severalImages = in.ReadAt(at, 4) != 0;
        if (severalImages) {
            const uint8_t zero[4] = {};
            uint16_t written = 0;
            SeekChecked(in.file, int32_t(at));
            BlockWriteChecked(in.file, zero, 4, written);
        }
    }
    CloseFileChecked(in.file);
}

int16_t SampleRangeLowest(std::string_view reliefFile, const TReliefHeader& header) {
    if (header.MinHeight > kEmptyReliefHeight) return header.MinHeight;
    TInt16ReliefRows rows;
    if (!rows.Open(reliefFile)) return header.MinHeight;
    std::vector<int16_t> row(rows.Header().Columns);
    int16_t lowest = 32767;
    for (uint32_t r = 0; r < rows.Header().Rows && rows.Next(row.data()); ++r)
        for (int16_t v : row)
            if (v > kEmptyReliefHeight) lowest = std::min(lowest, v);
    return lowest <= header.MaxHeight ? lowest : header.MinHeight;
}

bool ExportTiffRelief(std::string_view reliefFile, std::string_view tiffFile) {
    TInt16ReliefRows relief;
    if (!relief.Open(reliefFile)) return false;
    const TReliefHeader& h = relief.Header();
    // A baseline TIFF: the entries in ascending tag order, the samples as one strip with its
    // rows and byte count, so that every TIFF reader takes it. The samples must lie within the
    // 4 GB that 32-bit offsets reach.
    constexpr uint32_t kEntries = 11, kNextIfd = 10 + 12 * kEntries, kXRes = kNextIfd + 4,
                       kYRes = kXRes + 8, kSamples = kYRes + 8;
    const uint64_t sampleBytes = uint64_t(h.Rows) * h.Columns * 2;
    if (sampleBytes > UINT32_MAX - kSamples) return false;
    uint8_t head[kSamples] = {};
    head[0] = 'I', head[1] = 'I';
    Put16(head + 2, 42);
    Put32(head + 4, 8);
    Put16(head + 8, kEntries);
    const uint32_t entries[kEntries][4] = {
        {256, 4, 1, h.Columns}, {257, 4, 1, h.Rows},
        {258, 3, 1, 16},        {259, 3, 1, 1},
        {262, 3, 1, 1},         {273, 4, 1, kSamples},
        {278, 4, 1, h.Rows},    {279, 4, 1, uint32_t(sampleBytes)},
        {282, 5, 1, kXRes},     {283, 5, 1, kYRes},
        {296, 3, 1, 3}};
    for (size_t e = 0; e < kEntries; ++e) {
        uint8_t* at = head + 10 + 12 * e;
        Put16(at, entries[e][0]);
        Put16(at + 2, entries[e][1]);
        Put32(at + 4, entries[e][2]);
        if (entries[e][1] == 3)
            Put16(at + 8, entries[e][3]);
        else
            Put32(at + 8, entries[e][3]);
    }
    // Dots per centimetre in ten-thousandths.
    const auto resolution = [](float pitch) {
        const double r = RoundHalfEven(10.0 / double(pitch) * 10000);
        return r > 0 && r < 4.0e9 ? uint32_t(r) : 0u;
    };
    Put32(head + kXRes, resolution(h.PitchX));
    Put32(head + kXRes + 4, 10000);
    Put32(head + kYRes, resolution(h.PitchY));
    Put32(head + kYRes + 4, 10000);
    // The picture is written whole or not at all: a relief that ends before its last row leaves
    // the old picture as it was.
    TFile out;
    AssignFileChecked(out, tiffFile);
    if (!GuardedCall([&] { RewriteWholeChecked(out, 1); })) return false;
    uint32_t written = 0;
    BlockWriteLongChecked(out, head, sizeof head, written);
    const TReliefSampleScale scale(SampleRangeLowest(reliefFile, h), h.MaxHeight);
    std::vector<int16_t> row(h.Columns);
    std::vector<uint16_t> samples(h.Columns);
    bool whole = true;
    for (uint32_t r = 0; r < h.Rows && whole; ++r) {
        whole = relief.Next(row.data());
        if (!whole) break;
        for (size_t c = 0; c < samples.size(); ++c) samples[c] = scale(row[c]);
        BlockWriteLongChecked(out, samples.data(), uint32_t(samples.size() * 2), written);
    }
    return CloseWholeChecked(out, whole) && whole;
}

} // namespace vumo
