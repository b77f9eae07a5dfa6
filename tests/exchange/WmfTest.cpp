// The Windows metafile import: metafiles written here record by record (with and without the
// placeable header, damaged ones among them) and LibreOffice's, checked by the paths they give,
// and the import through the dispatcher as one undo step.
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/WIN_WMF.h"

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A metafile built record by record.
class TWmfBuilder {
  public:
    TWmfBuilder& Placeable(int16_t left, int16_t top, int16_t right, int16_t bottom,
                           uint16_t perInch) {
        placeable_.clear();
        Put32(placeable_, 0x9AC6CDD7u);
        Put16(placeable_, 0);
        for (int16_t v : {left, top, right, bottom}) Put16(placeable_, static_cast<uint16_t>(v));
        Put16(placeable_, perInch);
        Put32(placeable_, 0);
        Put16(placeable_, 0);
        return *this;
    }
    TWmfBuilder& Record(uint16_t function, const std::vector<int16_t>& words) {
        Put32(records_, static_cast<uint32_t>(3 + words.size()));
        Put16(records_, function);
        for (int16_t w : words) Put16(records_, static_cast<uint16_t>(w));
        return *this;
    }
    TWmfBuilder& Raw(const std::string& bytes) {
        records_ += bytes;
        return *this;
    }
    static std::vector<int16_t> Points(std::initializer_list<int16_t> xy) {
        std::vector<int16_t> w = {static_cast<int16_t>(xy.size() / 2)};
        w.insert(w.end(), xy);
        return w;
    }
    std::string Bytes(bool end = true) const {
        std::string header;
        Put16(header, 1);
        Put16(header, 9);
        Put16(header, 0x0300);
        Put32(header, 0);
        Put16(header, 0);
        Put32(header, 0);
        Put16(header, 0);
        std::string all = placeable_ + header + records_;
        if (end) {
            Put32(all, 3);
            Put16(all, 0);
        }
        return all;
    }

  private:
    static void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<char*>(&v), 2); }
    static void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<char*>(&v), 4); }
    std::string placeable_, records_;
};

constexpr uint16_t kPolygon = 0x0324, kPolyline = 0x0325, kPolyPolygon = 0x0538, kTextOut = 0x0521,
                   kMapMode = 0x0103, kWindowOrg = 0x020B, kWindowExt = 0x020C;

TWmfImport Read(const std::string& bytes) {
    TWmfImport out;
    ReadWmfBytes(bytes, out);
    return out;
}

TEST(Wmf, PlaceableAndPlainFilesGiveTheSamePathsInMillimetresWithYUp) {
    // 600 units an inch over a square of 600 units; the plain file says the same through its
    // window.
    TWmfBuilder placeable, plain;
    placeable.Placeable(0, 0, 600, 600, 600);
    plain.Record(kMapMode, {8}).Record(kWindowOrg, {0, 0}).Record(kWindowExt, {600, 600});
    for (TWmfBuilder* b : {&placeable, &plain})
        b->Record(kPolyline, TWmfBuilder::Points({0, 0, 600, 0, 600, 600}));
    const TWmfImport a = Read(placeable.Bytes()), b = Read(plain.Bytes());
    EXPECT_EQ(a.Result, WmfDone);
    EXPECT_TRUE(a.Placeable);
    EXPECT_EQ(b.Result, WmfDone);
    ASSERT_EQ(a.Records.size(), 3u);
    ASSERT_EQ(b.Records.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&a.Records[i], &b.Records[i], 13), 0);
    // The file's top left corner is the drawing's top left: Y points up.
    const auto paths = GeoPathsOf(a.Records);
    EXPECT_TRUE(HasSegment(paths, 0, {0, 25.4}, {25.4, 25.4}, 1e-4));
    EXPECT_TRUE(HasSegment(paths, 0, {25.4, 25.4}, {25.4, 0}, 1e-4));
    // A metric map mode has Y up already and its own unit.
    TWmfBuilder metric;
    metric.Record(kMapMode, {3}).Record(kPolyline, TWmfBuilder::Points({0, 0, 1000, 500}));
    EXPECT_TRUE(HasSegment(GeoPathsOf(Read(metric.Bytes()).Records), 0, {0, 0}, {10, 5}, 1e-4));
}

TEST(Wmf, PolygonsAreClosedAndTextRecordsArePassedOver) {
    TWmfBuilder b;
    b.Placeable(0, 0, 1000, 1000, 1000);
    b.Record(kPolyPolygon, {2, 3, 3, 0, 1000, 500, 1000, 0, 500, 600, 1000, 900, 1000, 600, 500});
    // A text of odd length: its record is passed over whole.
    b.Record(kTextOut, {5, 0x6548, 0x6C6C, 0x006F, 10, 20});
    b.Record(kPolygon, TWmfBuilder::Points({0, 0, 100, 0, 100, 100}));
    const TWmfImport r = Read(b.Bytes());
    EXPECT_EQ(r.Result, WmfDone);
    const auto paths = GeoPathsOf(r.Records);
    ASSERT_EQ(paths.size(), 3u);
    for (const TGeoPath& p : paths) {
        ASSERT_EQ(p.pts.size(), 4u) << "three corners and the way back";
        EXPECT_EQ(Dist(p.pts.front(), p.pts.back()), 0.0);
    }
    EXPECT_TRUE(HasSegment(paths, 0, {12.7, 0}, {0, 0}, 1e-4));
    EXPECT_TRUE(HasSegment(paths, 0, {0, 25.4}, {2.54, 25.4}, 1e-4));
}

TEST(Wmf, DamagedFilesEndTheReadingAndKeepWhatCameBefore) {
    TWmfBuilder good;
    good.Placeable(0, 0, 100, 100, 100).Record(kPolyline, TWmfBuilder::Points({0, 0, 100, 0}));
    // A record of size 0 would never move on.
    TWmfImport r =
        Read(good.Bytes(false) + std::string("\0\0\0\0\x25\x03", 6) + std::string(40, '\0'));
    EXPECT_EQ(r.Result, WmfDamaged);
    EXPECT_EQ(r.Records.size(), 2u);
    // A point count beyond its record.
    TWmfBuilder big = good;
    big.Record(kPolyline, {30000, 1, 2});
    r = Read(big.Bytes());
    EXPECT_EQ(r.Result, WmfDamaged);
    EXPECT_EQ(r.Records.size(), 2u);
    // Polygon counts of a poly-polygon beyond its points.
    TWmfBuilder counts = good;
    counts.Record(kPolyPolygon, {2, 60000 - 65536, 3, 0, 0});
    EXPECT_EQ(Read(counts.Bytes()).Result, WmfDamaged);
    // A record that runs past the end of the file, and a file without its end record.
    TWmfBuilder cut = good;
    cut.Raw(std::string("\x40\0\0\0\x25\x03\x01\0", 8));
    EXPECT_EQ(Read(cut.Bytes(false)).Result, WmfTruncated);
    EXPECT_EQ(Read(good.Bytes(false)).Result, WmfTruncated);
    // No metafile at all.
    EXPECT_EQ(Read("GIF89a").Result, WmfNotAMetafile);
    EXPECT_EQ(Read("").Result, WmfNotAMetafile);
}

TEST(Wmf, AnEnhancedMetafileIsRecognisedAndRefused) {
    const TWmfImport r = Read(ReadFixture("shapes_pstoedit.emf"));
    EXPECT_TRUE(r.Enhanced);
    EXPECT_TRUE(r.Records.empty());
}

TEST(Wmf, LibreOfficesMetafileDrawsItsShapesTheRightWayUp) {
    const TWmfImport r = Read(ReadFixture("shapes_libreoffice.wmf"));
    EXPECT_EQ(r.Result, WmfDone);
    EXPECT_TRUE(r.Placeable);
    ASSERT_FALSE(r.Records.empty());
    // LibreOffice writes the outlines of the 0.3 mm strokes. The square's outline gives its
    // centre; the circle and the triangle stand where they stand beside it.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const TVectorRecord& p : r.Records) {
        EXPECT_GE(+p.X, -0.01);
        EXPECT_GE(+p.Y, -0.01);
        if (p.X < 40) {
            minX = std::min<double>(minX, p.X), maxX = std::max<double>(maxX, p.X);
            minY = std::min<double>(minY, p.Y), maxY = std::max<double>(maxY, p.Y);
        }
    }
    EXPECT_NEAR(maxX - minX, 20.3, 0.05) << "millimetres";
    EXPECT_NEAR(maxY - minY, 20.3, 0.05);
    const TPt square{(minX + maxX) / 2, (minY + maxY) / 2};
    const TPt circle{square.x + 40, square.y};
    int onCircle = 0;
    TPt lowest{0, 1e9};
    for (const TVectorRecord& p : r.Records) {
        const TPt q{p.X, p.Y};
        if (q.x > square.x + 25 && q.x < square.x + 49) {
            EXPECT_NEAR(Dist(q, circle), 10, 0.2);
            ++onCircle;
        }
        if (q.x > square.x + 45 + 10 && q.y < lowest.y) lowest = q;
    }
    EXPECT_GT(onCircle, 20);
    // The triangle's apex is at the bottom, as in the picture.
    EXPECT_LT(Dist(lowest, {square.x + 60, square.y - 10}), 0.1);
}

using WmfImport = ImportTest;

TEST_F(WmfImport, TheCommandAddsToTheActiveLayerAsOneUndoStep) {
    const std::vector<TVectorRecord> before = {TVectorRecord{OpMove, 50, 40, 0},
                                               TVectorRecord{OpLine, 60, 40, 0}};
    PutLayer(0, before);
    PutLayer(1, {});
    WriteFile("SHAPES.WMF", ReadFixture("shapes_libreoffice.wmf"));
    EXPECT_TRUE(RunImport(3018, "SHAPES.WMF"));
    EXPECT_TRUE(Host().ScriptDone());
    const auto layer0 = ReadRecords(Layer(0));
    const TWmfImport direct = Read(ReadFixture("shapes_libreoffice.wmf"));
    ASSERT_EQ(layer0.size(), before.size() + direct.Records.size());
    EXPECT_TRUE(SameRecords({layer0.begin(), layer0.begin() + 2}, before));
    EXPECT_TRUE(SameRecords({layer0.begin() + 2, layer0.end()}, direct.Records));
    EXPECT_TRUE(ReadRecords(Layer(1)).empty());
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
}

TEST_F(WmfImport, AnEnhancedMetafileUnderTheNameOfAMetafileIsRefusedByItsContent) {
    const std::vector<TVectorRecord> before = {TVectorRecord{OpMove, 50, 40, 0},
                                               TVectorRecord{OpLine, 60, 40, 0}};
    PutLayer(0, before);
    WriteFile("ENHANCED.WMF", ReadFixture("shapes_pstoedit.emf"));
    EXPECT_TRUE(RunImport(3018, "ENHANCED.WMF", 1));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_NE(TakeBox().find(ErrorText(4620)), std::string::npos);
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
