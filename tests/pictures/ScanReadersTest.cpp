// The readers of bitonal pictures on files netpbm, ImageMagick, Pillow and tiffcp wrote, compared
// pixel for pixel with the PBM pictures they were made of; their failures, which leave nothing
// behind; and the PCX writer, whose files read back as the bitmap they were made of.
#include "kernel/scan/ScanPictureReaders.h"
#include "tests/pictures/ScanFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TReader = int16_t (*)(std::span<const uint8_t>, TScanPicture&, const TScanReadOptions&);

// Feeds pictures held in memory to the PCX, BMP and TIFF readers and compares the result with PBM
// pictures. The readers share one signature, TReader, so the case tables can name the reader next
// to its input and one loop or test body serves all three. A reader returns a code, kScanReadDone
// on success, and fills a TScanPicture. Broken input is made by patching bytes of a fixture or by
// building a small TIFF with TinyTiff. The writer tests close the circle by giving the header and
// rows they produce back to ReadPcxScan.
struct TFixtureCase {
    const char* file;
    TReader reader;
    // The PBM picture with the expected pixels. Several files share one: scan100.pbm serves eight
    // of the entries below, in different formats and codings.
    const char* picture;
};

// Holds no state; it ties the test body below to the list of TFixtureCase values, for which it
// runs once each.
class ScanReaderFixtures : public ::testing::TestWithParam<TFixtureCase> {};

TEST_P(ScanReaderFixtures, ReadPixelForPixel) {
    const TFixtureCase& c = GetParam();
    const TScanPicture expected = PbmFixture(c.picture);
    // Without this check, an expected picture that failed to load would be empty and could match
    // an empty result.
    ASSERT_GT(expected.Height, 0) << c.picture;
    const std::vector<uint8_t> bytes = ScanFixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    TScanPicture read;
    ASSERT_EQ(c.reader(bytes, read, {}), kScanReadDone) << c.file;
    EXPECT_EQ(read.Width, expected.Width) << c.file;
    EXPECT_EQ(read.Height, expected.Height) << c.file;
    // Gives the number of wrong pixels, which says more in a failure than two unequal byte
    // vectors; the exact comparison of the bytes follows.
    EXPECT_EQ(DifferentPixels(read, expected), 0) << c.file;
    // The bits beyond the picture's width are clear, as in the PBM picture.
    EXPECT_EQ(read.Bits, expected.Bits) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ScanReaderFixtures,
    ::testing::Values(TFixtureCase{"scan100.pcx", ReadPcxScan, "scan100.pbm"},
                      TFixtureCase{"scan33.pcx", ReadPcxScan, "scan33.pbm"},
                      // White first in the colour map: a set bit is dark.
                      TFixtureCase{"scan33_negative_im.pcx", ReadPcxScan, "scan33_negative.pbm"},
                      TFixtureCase{"scan100.bmp", ReadBmpScan, "scan100.pbm"},
                      TFixtureCase{"scan33.bmp", ReadBmpScan, "scan33.pbm"},
                      TFixtureCase{"scan33_im.bmp", ReadBmpScan, "scan33.pbm"},
                      TFixtureCase{"scan33_white0.bmp", ReadBmpScan, "scan33.pbm"},
                      TFixtureCase{"scan100_raw.tif", ReadTiffScan, "scan100.pbm"},
                      TFixtureCase{"scan33_raw.tif", ReadTiffScan, "scan33.pbm"},
                      TFixtureCase{"wide_raw.tif", ReadTiffScan, "wide.pbm"},
                      TFixtureCase{"runs_raw.tif", ReadTiffScan, "runs.pbm"},
                      TFixtureCase{"scan33_mm_raw.tif", ReadTiffScan, "scan33.pbm"},
                      TFixtureCase{"scan100_packbits.tif", ReadTiffScan, "scan100.pbm"},
                      TFixtureCase{"scan100_mm_packbits.tif", ReadTiffScan, "scan100.pbm"},
                      TFixtureCase{"scan100_strips_packbits.tif", ReadTiffScan, "scan100.pbm"},
                      TFixtureCase{"scan100_mh.tif", ReadTiffScan, "scan100.pbm"},
                      TFixtureCase{"scan33_mh.tif", ReadTiffScan, "scan33.pbm"},
                      TFixtureCase{"wide_mh.tif", ReadTiffScan, "wide.pbm"},
                      TFixtureCase{"runs_mh.tif", ReadTiffScan, "runs.pbm"},
                      TFixtureCase{"runs_mm_mh.tif", ReadTiffScan, "runs.pbm"},
                      TFixtureCase{"scan100_strips_mh.tif", ReadTiffScan, "scan100.pbm"},
                      TFixtureCase{"scan33_mh_miniswhite.tif", ReadTiffScan, "scan33_negative.pbm"},
                      // Only the first of two images.
                      TFixtureCase{"two_images.tif", ReadTiffScan, "scan33.pbm"}));

// A TIFF of one strip, little-endian, with the given tags' values.
std::vector<uint8_t> TinyTiff(uint32_t width, uint32_t length, uint32_t compression,
                              uint32_t photometric, const std::vector<uint8_t>& data) {
    // The eight-byte header: 'II' for little-endian, 42, and the offset 8 of the directory, which
    // follows directly.
    std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // In ascending order, as TIFF requires. Bits per sample, tag 258, is left out and so has its
    // default of 1. The 0 for the strip offset, tag 273, is filled in when the entries are
    // written.
    const std::pair<uint16_t, uint32_t> tags[] = {
        {256, width}, {257, length}, {259, compression}, {262, photometric}, {273, 0}};
    // Low byte first, to match the 'II' of the header.
    auto put16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // The number of entries. It has to agree with the tags list and with the 5 in dataAt.
    put16(5);
    // Header 8, entry count 2, five entries of 12 bytes and the 4 bytes that end the directory:
    // the data starts at byte 74.
    const uint32_t dataAt = 8 + 2 + 5 * 12 + 4;
    for (const auto& [tag, value] : tags) {
        put16(tag);
        // Type 4 is a 32-bit value; with a count of 1 it fits in the entry itself, so no value
        // needs a place of its own in the file.
        put16(4);
        put32(1);
        put32(tag == 273 ? dataAt : value);
    }
    // No further directory, so the file holds a single image.
    put32(0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

struct TFailureCase {
    const char* what;
    // Held by value, because most cases are built at run time and have no fixture file of exactly
    // these bytes.
    std::vector<uint8_t> bytes;
    TReader reader;
    int16_t result;
};

// Returns a copy of the fixture with one byte replaced. An offset past the end changes nothing, so
// a fixture that came back empty is not written to out of bounds; its case then fails on the
// result code.
std::vector<uint8_t> Patched(const char* file, size_t at, uint8_t value) {
    std::vector<uint8_t> b = ScanFixture(file);
    if (at < b.size()) b[at] = value;
    return b;
}

TEST(ScanReaders, FailuresNameTheirCauseAndLeaveNoPicture) {
    std::vector<uint8_t> huge = ScanFixture("scan33.pcx");
    huge[4] = huge[5] = 0;    // Xmin 0
    huge[8] = huge[9] = 0xFF; // Xmax 65535: 65536 pixels
    // The low byte of the row length; with the next one it gives 0x2000. The length suits the
    // width, so the size is what has to be refused.
    huge[66] = 0;
    huge[67] = 0x20; // 8192 bytes a row
    std::vector<uint8_t> wideBmp = ScanFixture("scan33.bmp");
    // The BMP width is a little-endian number from byte 18: 0x011170 is 70000, which needs a third
    // byte.
    wideBmp[18] = 0x70;
    wideBmp[19] = 0x11;
    wideBmp[20] = 0x01; // 70000 pixels
    // Single bytes are enough to change the kind of picture: in a PCX, byte 2 is the coding, 3 the
    // bits per pixel and 65 the planes; in a BMP, 28 is the bits per pixel and 30 the compression.
    // The small TIFFs carry codes instead. 0x35 is the white code for a run of 0, after which a
    // black code is due. 0x38 begins with 00111, a white run of 10.
    const std::vector<TFailureCase> cases = {
        {"PCX of 8 bits", Patched("scan33.pcx", 3, 8), ReadPcxScan, kScanReadNotBitonal},
        {"PCX of 3 planes", Patched("scan33.pcx", 65, 3), ReadPcxScan, kScanReadNotBitonal},
        {"PCX not coded", Patched("scan33.pcx", 2, 0), ReadPcxScan, kScanReadNotBitonal},
        {"PCX 65536 pixels wide", huge, ReadPcxScan, kScanReadTooLarge},
        {"BMP not BM", Patched("scan33.bmp", 1, 'A'), ReadBmpScan, kScanReadNotBitonal},
        {"BMP of 4 bits", Patched("scan33.bmp", 28, 4), ReadBmpScan, kScanReadNotBitonal},
        {"BMP compressed", Patched("scan33.bmp", 30, 1), ReadBmpScan, kScanReadNotBitonal},
        {"BMP top row first", ScanFixture("scan33_topdown.bmp"), ReadBmpScan, kScanReadTopDown},
        {"BMP 70000 pixels wide", wideBmp, ReadBmpScan, kScanReadTooLarge},
        {"TIFF LZW", ScanFixture("scan33_lzw.tif"), ReadTiffScan, kScanReadLzw},
        {"TIFF Deflate", ScanFixture("scan33_zip.tif"), ReadTiffScan, kScanReadUnknownCompression},
        {"TIFF group 3", TinyTiff(8, 1, 3, 0, {0}), ReadTiffScan, kScanReadGroup3},
        {"TIFF group 4", TinyTiff(8, 1, 4, 0, {0}), ReadTiffScan, kScanReadGroup4},
        {"TIFF not TIFF", Patched("scan33_raw.tif", 0, 'X'), ReadTiffScan, kScanReadBadHeader},
        // White run 0, then 13 zero bits: no black code.
        {"TIFF bad black code", TinyTiff(8, 1, 2, 0, {0x35, 0x00, 0x00}), ReadTiffScan,
         kScanReadBadBlackCode},
        {"TIFF bad white code", TinyTiff(8, 1, 2, 0, {0x00, 0x00}), ReadTiffScan,
         kScanReadBadWhiteCode},
        // A white run of 10 in a row of 8.
        {"TIFF run past the row", TinyTiff(8, 1, 2, 0, {0x38}), ReadTiffScan, kScanReadRowTooWide},
    };
    for (const TFailureCase& c : cases) {
        TScanPicture read;
        // The picture starts with a size and bits, so the checks below show that a failing reader
        // empties it and does not just leave it alone.
        read.Resize(16, 2);
        EXPECT_EQ(c.reader(c.bytes, read, {}), c.result) << c.what;
        EXPECT_EQ(read.Height, 0) << c.what;
        EXPECT_TRUE(read.Bits.empty()) << c.what;
    }
}

TEST(ScanReaders, MoreThanOneBitAPixelIsNotRead) {
    // Eight pixels of 8 bits are 8 bytes, so there is enough data and the depth alone is the
    // reason to refuse.
    std::vector<uint8_t> b = TinyTiff(8, 1, 1, 0, std::vector<uint8_t>(8, 0));
    // A sixth entry would shift the data; the compression entry becomes bits per sample 8.
    b[8 + 2 + 2 * 12] = 2; // tag 258
    // Eight bytes into the entry, after tag, type and count, is the value.
    b[8 + 2 + 2 * 12 + 8] = 8;
    TScanPicture read;
    EXPECT_EQ(ReadTiffScan(b, read, {}), kScanReadNotBitonal);
}

TEST(ScanReaders, PcxRowsLongerThanThePictureAreMasked) {
    // 100 pixels in rows of 14 bytes: 12 spare bits, so the last byte is cleared and the one
    // before keeps its first 4 bits. Every data byte 0 is a dark byte.
    std::vector<uint8_t> b(128, 0);
    b[0] = 10;
    b[2] = b[3] = b[65] = 1;
    // Xmin stays 0, so the width is 99 - 0 + 1 = 100.
    b[8] = 99; // Xmax
    b[10] = 1; // Ymax: 2 rows
    b[66] = 14;
    // Two rows of 14 bytes. A byte without both top bits set stands for itself, so each zero is
    // one byte of the picture.
    b.insert(b.end(), 28, 0);
    TScanPicture read;
    ASSERT_EQ(ReadPcxScan(b, read, {}), kScanReadDone);
    // The width comes from the row length, 14 * 8, not from the 100 pixels of the header.
    EXPECT_EQ(read.Width, 112);
    EXPECT_EQ(read.Height, 2);
    for (int32_t r = 0; r < 2; ++r) {
        // Byte 11 holds pixels 88 to 95, all dark. Byte 12 holds 96 to 99 and four spare bits,
        // byte 13 spare bits alone. Without the mask the spare bits would read as a dark stripe at
        // the right edge.
        EXPECT_EQ(read.Row(r)[11], 0xFF);
        EXPECT_EQ(read.Row(r)[12], 0xF0);
        EXPECT_EQ(read.Row(r)[13], 0x00);
    }
}

TEST(ScanReaders, PcxDataEndingEarlyLeavesTheRestLight) {
    std::vector<uint8_t> b = ScanFixture("scan100.pcx");
    // The 128 bytes of the header and the first 40 bytes of coded rows.
    b.resize(128 + 40);
    TScanPicture read;
    // Running out of data is no failure: the picture keeps the full height its header gives.
    ASSERT_EQ(ReadPcxScan(b, read, {}), kScanReadDone);
    EXPECT_EQ(read.Height, 23);
    const TScanPicture full = PbmFixture("scan100.pbm");
    // The first row is whole (13 bytes coded in fewer than 40); the last row is light.
    EXPECT_EQ(std::memcmp(read.Row(0), full.Row(0), 13), 0);
    for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(read.Row(22)[i], 0);
}

TEST(ScanReaders, BmpOfWidth33HasRowsOfFiveBytes) {
    TScanPicture read;
    ASSERT_EQ(ReadBmpScan(ScanFixture("scan33.bmp"), read, {}), kScanReadDone);
    // 33 pixels need 5 bytes, which count as 40 pixels. The file itself pads its rows to a
    // multiple of 4 bytes, 8 here, and that padding must not reach the picture.
    EXPECT_EQ(read.Width, 40);
    for (int32_t r = 0; r < read.Height; ++r) {
        EXPECT_TRUE(ScanPixel(read.Row(r), 32));
        // Pixel 32, the last one, is the top bit of byte 4; the other seven bits are beyond the
        // picture and must be clear.
        EXPECT_EQ(read.Row(r)[4], 0x80) << r;
    }
}

TEST(ScanReaders, PackBitsSkipsTheNoOperationByte) {
    // Row 0: -128 skipped, then 2 literal bytes; row 1: a repeat of 3 cut to the row's 2 bytes.
    const std::vector<uint8_t> data = {0x80, 0x01, 0xAA, 0x55, 0xFE, 0x0F};
    TScanPicture read;
    // 32773 is the TIFF number for PackBits.
    ASSERT_EQ(ReadTiffScan(TinyTiff(16, 2, 32773, 0, data), read, {}), kScanReadDone);
    EXPECT_EQ(read.Bits, (std::vector<uint8_t>{0xAA, 0x55, 0x0F, 0x0F}));
}

class TCancelAfter final : public TProgress {
  public:
    explicit TCancelAfter(int32_t asks) : asks_(asks) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    // Counts down and answers yes from the given question on: with 5, four times no, then yes at
    // the fifth and at any later one.
    bool Cancelled() override { return --asks_ <= 0; }

  private:
    int32_t asks_;
};

class TRecordRows final : public TScanRowPreview {
  public:
    void Begin(int32_t rowBytes, int32_t rows) override {
        begun.push_back(rowBytes);
        // Here rows is the parameter, which hides the vector of the same name. Both numbers are
        // appended, not assigned, so a second Begin would show up as extra elements.
        begun.push_back(rows);
    }
    void ShowRow(int32_t index, const uint8_t* row, int32_t bytes) override {
        indexes.push_back(index);
        // The bytes are copied during the call, so the record does not depend on how long the
        // reader keeps its row buffer. Rows are joined without gaps, the layout of
        // TScanPicture::Bits.
        rows.insert(rows.end(), row, row + bytes);
    }
    std::vector<int32_t> begun;
    std::vector<int32_t> indexes;
    std::vector<uint8_t> rows;
};

TEST(ScanReaders, ACancelledTiffKeepsTheRowsSoFarAndEveryRowIsShown) {
    TCancelAfter cancel(5);
    TRecordRows preview;
    TScanPicture read;
    TScanReadOptions options;
    options.Progress = &cancel;
    options.Preview = &preview;
    // Cancelling still counts as done, unlike the failures above, and the picture is kept.
    ASSERT_EQ(ReadTiffScan(ScanFixture("scan100_mh.tif"), read, options), kScanReadDone);
    // The yes comes at the fifth question, yet the fifth row is there: a row is finished and shown
    // before the reader asks.
    EXPECT_EQ(read.Height, 5);
    // The preview is told the full size, 13 bytes by 23 rows, before it is known that the reading
    // will stop early.
    EXPECT_EQ(preview.begun, (std::vector<int32_t>{13, 23}));
    EXPECT_EQ(preview.indexes, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(preview.rows, read.Bits);
    const TScanPicture full = PbmFixture("scan100.pbm");
    EXPECT_EQ(std::memcmp(read.Bits.data(), full.Bits.data(), read.Bits.size()), 0);
}

TEST(ScanReaders, ALimitOnMemoryIsAFailure) {
    TScanReadOptions options;
    // Far below what the first picture needs: 13 bytes by 23 rows are 299.
    options.Limits.MaxBitmapBytes = 100;
    TScanPicture read;
    EXPECT_EQ(ReadPcxScan(ScanFixture("scan100.pcx"), read, options), kScanReadTooLarge);
    EXPECT_EQ(ReadTiffScan(ScanFixture("wide_mh.tif"), read, options), kScanReadTooLarge);
}

TEST(ScanPcxWriter, WrittenPcxReadsBackAsTheSameBitmap) {
    for (const char* name : {"scan100.pbm", "scan33.pbm", "wide.pbm", "runs.pbm"}) {
        const TScanPicture p = PbmFixture(name);
        std::vector<uint8_t> file = PcxScanHeader(p.Width, p.Height);
        // The rows follow the header in the same vector, from the top and with nothing in between,
        // which is the whole PCX file.
        for (int32_t r = 0; r < p.Height; ++r) AppendPcxScanRow(p.Row(r), p.RowBytes(), file);
        TScanPicture read;
        ASSERT_EQ(ReadPcxScan(file, read, {}), kScanReadDone) << name;
        EXPECT_EQ(read.Width, p.Width) << name;
        // With equal widths, equal bits also mean the same number of rows.
        EXPECT_EQ(read.Bits, p.Bits) << name;
    }
}

TEST(ScanPcxWriter, HeaderAndRunsAreThoseOfAOneBitPcx) {
    const std::vector<uint8_t> h = PcxScanHeader(64, 3);
    ASSERT_EQ(h.size(), 128u);
    EXPECT_EQ(h[0], 10);
    EXPECT_EQ(h[1], 5);
    EXPECT_EQ(h[2], 1);
    EXPECT_EQ(h[3], 1);
    EXPECT_EQ(h[65], 1);
    EXPECT_EQ(h[8], 64); // Xmax
    EXPECT_EQ(h[10], 3); // Ymax
    EXPECT_EQ(h[66], 8); // bytes per line
    // The colour map has 16 entries of 3 bytes from byte 16. The first, bytes 16 to 18, is black
    // and the second, from 19, is white, so a set bit is light in the file; that is why the rows
    // are written inverted.
    for (size_t i = 16; i < 64; ++i) EXPECT_EQ(h[i], i >= 19 && i <= 23 ? 255 : 0) << i;
    // A run of 3 light bytes, a single dark byte (inverted 0: a literal), a single light byte
    // (inverted 255 needs a count), and 64 dark bytes: a run of 63 and a single one.
    std::vector<uint8_t> row = {0, 0, 0, 0xFF, 0};
    // One byte more than a run can hold: the count has six bits, at most 63.
    row.insert(row.end(), 64, 0xFF);
    std::vector<uint8_t> out;
    AppendPcxScanRow(row.data(), static_cast<int32_t>(row.size()), out);
    // A count is stored with both top bits set, as 192 + n. So 195, 0xFF are the three light
    // bytes; 0x00 is the dark literal; 193, 0xFF is the lone light byte, which without a count
    // would itself be taken for one; 255, 0x00 is the run of 63, and the last 0x00 the one left
    // over.
    EXPECT_EQ(out, (std::vector<uint8_t>{195, 0xFF, 0x00, 193, 0xFF, 255, 0x00, 0x00}));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
