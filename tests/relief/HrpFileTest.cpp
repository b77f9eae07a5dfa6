// Packed relief files unpacked: repeated rows, raw rows, delta and repeat runs, values beyond a
// row's width, headers of unknown range, files too short to hold a relief.
#include "vectordata/HrpFile.h"
#include "tests/support/Session.h"
#include "vectordata/ReliefFile.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The tagged header of a relief of the given size, then the row bytes.
std::string Packed(uint16_t rows, uint16_t columns, int16_t lowest, int16_t highest, uint8_t kind,
                   const std::vector<uint8_t>& body) {
    std::string f;
    auto put = [&](const void* p, size_t n) { f.append(static_cast<const char*>(p), n); };
    auto tag16 = [&](uint8_t tag, uint16_t v) { f += char(tag), put(&v, 2); };
    auto tagFloat = [&](uint8_t tag, float v) { f += char(tag), put(&v, 4); };
    tag16(1, 2);
    if (kind) tag16(2, kind);
    tag16(3, rows), tag16(4, columns), tag16(5, uint16_t(lowest)), tag16(6, uint16_t(highest));
    tagFloat(7, 0.5f), tagFloat(8, 0.25f), tagFloat(9, 0.01f), tagFloat(10, 12.0f);
    f += char(14), f += char(4), f += "dome";
    f += char(60);
    put(body.data(), body.size());
    return f;
}

class HrpFile : public SessionTest {
  protected:
    std::vector<int16_t> Unpack(const std::string& packed, TReliefHeader& header) {
        WriteFile("r.HRP", packed);
        UnpackHrpFile("r.HRP", "r.TMR");
        const std::string file = ReadFile("r.TMR");
        EXPECT_GE(file.size(), 128u);
        if (file.size() < 128) return {};
        std::memcpy(&header, file.data(), 128);
        std::vector<int16_t> heights((file.size() - 128) / 2);
        std::memcpy(heights.data(), file.data() + 128, heights.size() * 2);
        return heights;
    }
};

TEST_F(HrpFile, UnpacksEveryKindOfRow) {
    // 5 5 5 5 packed as a repeat run; the same row again; 0 3 3 10 as a delta run; a raw row;
    // 0 3 3 3 as a delta, a repeat and (beyond the width) dropped values.
    const std::vector<uint8_t> body = {0,  5, 0, 130, 11, 0, 0, 0, 66, 3,  0, 7,   10, 0xFF, 0xFF,
                                       40, 0, 1, 0,   2,  0, 0, 0, 0,  64, 3, 130, 65, 1,    1};
    TReliefHeader h;
    const auto heights = Unpack(Packed(5, 4, -1, 40, 0, body), h);
    EXPECT_EQ(heights, (std::vector<int16_t>{5, 5,  5,  5,  5, 5, 5, 5, 0, 3,
                                             3, 10, -1, 40, 1, 2, 0, 3, 3, 3}));
    EXPECT_EQ(+h.Rows, 5);
    EXPECT_EQ(+h.Columns, 4);
    EXPECT_EQ(+h.MinHeight, -1);
    EXPECT_EQ(+h.MaxHeight, 40);
    EXPECT_FLOAT_EQ(+h.PitchY, 0.25f);
    EXPECT_FLOAT_EQ(+h.OriginX, 12.0f);
    EXPECT_FLOAT_EQ(+h.OriginY, 0.0f);
    // The range in mm is not stored: it comes back from the steps.
    EXPECT_FLOAT_EQ(+h.ZMin, -0.01f);
    EXPECT_FLOAT_EQ(+h.ZMax, 0.4f);
    EXPECT_EQ(h.Description.view(), "dome");
}

TEST_F(HrpFile, AHeaderOfUnknownRangeTakesItFromTheHeights) {
    // Kind 255, and a highest height below the lowest: both recomputed from the rows.
    for (const auto& [kind, lowest, highest] : {std::tuple{uint8_t(255), int16_t(0), int16_t(0)},
                                                std::tuple{uint8_t(0), int16_t(9), int16_t(2)}}) {
        TReliefHeader h;
        Unpack(Packed(1, 3, lowest, highest, kind, {0, 0xF6, 0xFF, 65, 30, 0xFB}), h);
        EXPECT_EQ(+h.Kind, 0);
        EXPECT_EQ(+h.MinHeight, -10);
        EXPECT_EQ(+h.MaxHeight, 20);
        EXPECT_FLOAT_EQ(+h.ZMin, -0.1f);
        EXPECT_FLOAT_EQ(+h.ZMax, 0.2f);
    }
    // Empty points are no heights of the range.
    TReliefHeader h;
    Unpack(Packed(1, 3, 0, 0, 255, {10, 0x01, 0x80, 4, 0, 0x01, 0x80}), h);
    EXPECT_EQ(+h.MinHeight, 4);
    EXPECT_EQ(+h.MaxHeight, 4);
}

TEST_F(HrpFile, AFileOfOneByteWritesNoRelief) {
    WriteFile("tiny.HRP", "\x01");
    UnpackHrpFile("tiny.HRP", "tiny.TMR");
    EXPECT_FALSE(std::filesystem::exists(Path("tiny.TMR")));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
