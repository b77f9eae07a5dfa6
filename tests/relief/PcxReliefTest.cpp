// PCX pictures read as reliefs, on files that netpbm and ImageMagick wrote (fixtures/make_pcx.sh):
// 8 bits, packed 4 bits, four planes of 1 bit and one plane of 1 bit. Each pixel's value is its
// height; seen through the file's own palette the heights give back the picture the writer was
// given. Pictures of other depths and cut files are refused with a message and leave no relief.
#include "relief/core/PictureRelief.h"
#include "tests/relief/TiffFixture.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefPictures.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A plain netpbm picture (P1 or P2): its values row by row and its largest value.
struct TNetpbm {
    int width = 0, height = 0, maxValue = 1;
    std::vector<int> values;
};
TNetpbm ReadNetpbm(const std::string& name) {
    std::istringstream in(Fixture(name));
    std::string magic;
    TNetpbm p;
    in >> magic >> p.width >> p.height;
    if (magic == "P2") in >> p.maxValue;
    for (int v; in >> v;) p.values.push_back(v);
    return p;
}

// The grey (red part) of a palette entry: the 16 entries of the header, or the 256 behind the
// marker byte 12 at the end of an 8-bit file.
int PaletteGrey(const std::string& pcx, int index) {
    if (static_cast<uint8_t>(pcx[3]) == 8) {
        const size_t at = pcx.size() - 768;
        EXPECT_EQ(pcx[at - 1], '\x0C');
        return static_cast<uint8_t>(pcx[at + 3 * static_cast<size_t>(index)]);
    }
    return static_cast<uint8_t>(pcx[16 + 3 * static_cast<size_t>(index)]);
}

class PcxRelief : public VecTest {
  protected:
    // The relief made of the fixture: its header and heights; empty when none was made.
    bool Import(const std::string& fixture, TReliefHeader& h, std::vector<int16_t>& heights) {
        WriteFile("pic.pcx", Fixture(fixture));
        const bool made = ImportPcxToRelief(Str255(Path("pic.pcx").string()), "PIC.TMR");
        const std::string file = ReadFile("PIC.TMR");
        heights.clear();
        if (file.size() >= 128) {
            std::memcpy(static_cast<void*>(&h), file.data(), 128);
            heights.resize((file.size() - 128) / 2);
            std::memcpy(heights.data(), file.data() + 128, heights.size() * 2);
        }
        return made;
    }
};

TEST_F(PcxRelief, ThePixelsBecomeHeightsThatThePaletteTurnsBackIntoThePicture) {
    struct Case {
        const char* pcx;
        const char* source;
        int highest; // what the depth allows
    } cases[] = {
        {"ramp8.pcx", "ramp.pgm", 255},
        {"ramp8_raw.pcx", "ramp.pgm", 255}, // encoding 0: no run decoding
        {"ramp4_packed.pcx", "ramp16.pgm", 15},
        {"ramp4_planes.pcx", "ramp16.pgm", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pcx);
        const TNetpbm want = ReadNetpbm(c.source);
        const std::string pcx = Fixture(c.pcx);
        TReliefHeader h;
        std::vector<int16_t> heights;
        ASSERT_TRUE(Import(c.pcx, h, heights));
        ASSERT_EQ(+h.Columns, want.width);
        ASSERT_EQ(+h.Rows, want.height);
        ASSERT_EQ(heights.size(), want.values.size()) << "rows of Columns heights, nothing more";
        int met = 0;
        for (size_t i = 0; i < heights.size(); ++i) {
            ASSERT_GE(heights[i], 0);
            ASSERT_LE(heights[i], c.highest);
            met = std::max<int>(met, heights[i]);
            const int grey = want.values[i] * 255 / want.maxValue;
            EXPECT_NEAR(PaletteGrey(pcx, heights[i]), grey, 1) << "pixel " << i;
        }
        EXPECT_EQ(+h.MinHeight, 0);
        EXPECT_EQ(+h.MaxHeight, met) << "the highest value met";
        EXPECT_FLOAT_EQ(h.ZStep, 0.01f);
        EXPECT_FLOAT_EQ(h.ZMax, c.highest * 0.01f);
        EXPECT_EQ(h.Description.view(), "PCX");
        EXPECT_EQ(h.Name.view(), "pic.pcx");
    }
}

TEST_F(PcxRelief, OneBitPixelsAndThePitchFromTheResolution) {
    // The black box of the source is the set bits: height 1 there, 0 around it.
    const TNetpbm box = ReadNetpbm("box.pbm");
    TReliefHeader h;
    std::vector<int16_t> heights;
    ASSERT_TRUE(Import("box1.pcx", h, heights));
    ASSERT_EQ(+h.Columns, box.width);
    ASSERT_EQ(+h.Rows, box.height);
    ASSERT_EQ(heights.size(), box.values.size());
    for (size_t i = 0; i < heights.size(); ++i) EXPECT_EQ(heights[i], box.values[i]) << i;
    EXPECT_EQ(+h.MaxHeight, 1);
    EXPECT_FLOAT_EQ(h.PitchX, 1.0f) << "no resolution: 1 mm";
    // ImageMagick's picture at 150 dots per inch: dark at the top, light at the bottom.
    const std::string pcx = Fixture("ramp150dpi.pcx");
    ASSERT_TRUE(Import("ramp150dpi.pcx", h, heights));
    EXPECT_FLOAT_EQ(h.PitchX, 25.4f / 150);
    EXPECT_FLOAT_EQ(h.PitchY, 25.4f / 150);
    const int w = h.Columns;
    ASSERT_EQ(heights.size(), size_t{h.Rows} * w);
    for (int r = 0; r < h.Rows; ++r)
        for (int c = 0; c < w; ++c) {
            const int grey = PaletteGrey(pcx, heights[static_cast<size_t>(r * w + c)]);
            EXPECT_EQ(grey, PaletteGrey(pcx, heights[static_cast<size_t>(r * w)]))
                << "one grey a row";
            if (r > 0) {
                EXPECT_GE(grey, PaletteGrey(pcx, heights[static_cast<size_t>((r - 1) * w)]));
            }
        }
    EXPECT_LT(PaletteGrey(pcx, heights.front()), 64);
    EXPECT_GT(PaletteGrey(pcx, heights.back()), 192);
}

TEST_F(PcxRelief, PicturesItCannotReadLeaveNoReliefAndSaySo) {
    const std::string whole = Fixture("ramp8.pcx");
    std::string wide = whole;
    wide[8] = '\xFF', wide[9] = '\x7F'; // far more columns than the rows hold
    std::string header = whole.substr(0, 100);
    std::string cut = whole.substr(0, 128 + 20); // the data end in the second row
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"three planes of 8 bits", Fixture("ramp24.pcx")},
        {"rows shorter than the width", wide},
        {"a cut header", header},
        {"cut data", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("PIC.TMR", std::string(300, 'x')); // what the file held before
        WriteFile("bad.pcx", c.bytes);
        AnswerBoxes();
        EXPECT_FALSE(ImportPcxToRelief(Str255(Path("bad.pcx").string()), "PIC.TMR"));
        EXPECT_TRUE(Host().ScriptDone()) << "a message was shown";
        EXPECT_EQ(TakeBox(), ErrorText(28));
        EXPECT_EQ(ReadFile("PIC.TMR"), "");
    }
    // A picture that is not there: nothing happens.
    WriteFile("PIC.TMR", "kept");
    EXPECT_FALSE(ImportPcxToRelief(Str255(Path("none.pcx").string()), "PIC.TMR"));
    EXPECT_EQ(ReadFile("PIC.TMR"), "kept");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
