// The background picture: the kinds of picture files, one background at a time, pictures turned
// into reliefs with their point pitch, loading a picture while the working relief stays as it
// was, the display dialog, and the picture drawn in grey under the drawing.
#include "construct/BackgroundPicture.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/support/Paths.h"

#include "construct/ConstructServices.h"
#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

const std::filesystem::path kPictures =
    std::filesystem::path(::vumo::test::SourceDir()) / "fuzz/seeds/pictures";

TEST(BackgroundChoice, PictureKindsAndOneBackgroundAtATime) {
    struct Kind {
        const char* name;
        uint8_t kind;
    } kinds[] = {{"a.bmp", 1},  {"A.HRL", 3}, {"b.hrp", 4}, {"c.Gif", 5}, {"d.jpg", 6},
                 {"e.JPEG", 6}, {"f.tif", 0}, {"g.pcx", 2}, {"noext", 0}};
    for (const Kind& k : kinds) EXPECT_EQ(BackgroundPictureKind(Str255(k.name)), k.kind) << k.name;
    struct Switch {
        uint8_t flags, bit, result;
    } switches[] = {
        {0x48, 0x02, 0x42}, // the relief on: the picture off, other bits kept
        {0x08, 0x08, 0x00}, // the picture toggled off
        {0x06, 0x08, 0x08}, // the picture on: relief and scan off
        {0x00, 0x04, 0x04},
    };
    for (const Switch& s : switches) EXPECT_EQ(ChooseBackground(s.flags, s.bit), s.result);
}

std::string JpegHead(uint16_t dx, uint16_t dy, bool app0) {
    std::string b = "\xFF\xD8";
    if (app0) {
        b += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01", 12);
        b += static_cast<char>(dx >> 8), b += static_cast<char>(dx & 0xFF);
        b += static_cast<char>(dy >> 8), b += static_cast<char>(dy & 0xFF);
        b += std::string("\x00\x00", 2);
    }
    b += std::string("\xFF\xDB\x00\x04\x00\x00\xFF\xD9", 8);
    return b;
}

TEST(PicturePitch, FromTheFileOrTheSize) {
    struct Case {
        const char* what;
        std::string bytes;
        float x, y;
    } cases[] = {
        {"300 x 150 dpi", JpegHead(300, 150, true), 25.4f / 300, 25.4f / 150},
        {"a density of 1: 72 dpi", JpegHead(1, 1, true), 25.4f / 72, 25.4f / 72},
        {"no JFIF segment", JpegHead(0, 0, false), 25.4f / 72, 25.4f / 72},
        {"not a JPEG", "GIF89a", 25.4f / 72, 25.4f / 72},
    };
    for (const Case& c : cases) {
        float x = 0, y = 0;
        JpegPitch(c.bytes, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.what;
        EXPECT_FLOAT_EQ(y, c.y) << c.what;
    }
    std::string bmp(54, '\0');
    const int32_t ppm[2] = {3937, 0};
    std::memcpy(bmp.data() + 38, ppm, 8);
    float x = 0, y = 0;
    BmpPitch(bmp, x, y);
    EXPECT_NEAR(x, 0.254f, 1e-5);
    EXPECT_FLOAT_EQ(y, 1000.0f) << "no resolution counts as one pixel a metre";
    GifPitch(11, 6, x, y);
    EXPECT_FLOAT_EQ(x, 10.0f) << "the longer side becomes 100 mm";
    EXPECT_FLOAT_EQ(y, 10.0f);
}

class BackgroundSession : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        saved_ = FrameServices.ChooseFile;
        Params.ViewOptionFlags = 0;
        Params.BackPictureMode = 5;
    }
    void TearDown() override {
        FrameServices.ChooseFile = saved_;
        ConstructionTest::TearDown();
    }
    // The file dialog answers with this path (empty: cancelled).
    static void Answer(const std::string& path) {
        chosen_ = path;
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
            out = Str255(chosen_);
        };
    }
    void RunMenu() {
        Program.CurrentCommand = 1113;
        BackgroundPictureCommand();
        EXPECT_TRUE(Host().ScriptDone());
    }
    static TReliefHeader Header(const std::string& bytes) {
        TReliefHeader h;
        std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
        return h;
    }
    static inline std::string chosen_;
    decltype(FrameServices.ChooseFile) saved_ = nullptr;
};

TEST_F(BackgroundSession, AGreyPictureBecomesAReliefOfItsPixels) {
    ASSERT_TRUE(GreyRasterToRelief(Str255((kPictures / "grey.gif").string()), PictureGif,
                                   Path("PIC.TMR").string()));
    const std::string bytes = ReadFile("PIC.TMR");
    const TReliefHeader h = Header(bytes);
    EXPECT_EQ(h.Columns, 10);
    EXPECT_EQ(h.Rows, 6);
    EXPECT_FLOAT_EQ(h.PitchX, 100.0f / 9);
    ASSERT_EQ(bytes.size(), sizeof h + 2u * 10 * 6);
    // Every height lies in the picture's grey range and the header names the extremes.
    int16_t lo = 32767, hi = -32768;
    for (size_t i = 0; i < 60; ++i) {
        int16_t v;
        std::memcpy(&v, bytes.data() + sizeof h + 2 * i, 2);
        lo = std::min(lo, v), hi = std::max(hi, v);
    }
    EXPECT_EQ(h.MinHeight, lo);
    EXPECT_EQ(h.MaxHeight, hi);
    EXPECT_LT(lo, hi);
    EXPECT_FLOAT_EQ(h.ZStep, hi <= 255 ? 0.02f : 0.0002f);
    // A file that is no picture leaves an empty relief and says so.
    WriteFile("BAD.GIF", "GIF89a no picture");
    Messages.LastBoxText.clear();
    Host().ScriptKey(Key(host::VkReturn, 28)); // the box that says why
    EXPECT_FALSE(
        GreyRasterToRelief(Str255(Path("BAD.GIF").string()), PictureGif, Path("PIC.TMR").string()));
    Host().ClearScript();
    EXPECT_EQ(ReadFile("PIC.TMR"), "");
    EXPECT_NE(Messages.LastBoxText.find(GetText(4470, -40).str()), std::string::npos);
}

TEST_F(BackgroundSession, LoadingAPictureKeepsTheWorkingReliefAndShowsThePicture) {
    const std::string relief(300, '\x07');
    WriteFile(kWorkReliefFile, relief);
    Params.ViewOptionFlags = 0x42; // the working relief shown, the frame drawn
    Answer((kPictures / "grey.jpg").string());
    ChooseEntry(4);
    RunMenu();
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief) << "the working relief is as it was";
    EXPECT_FALSE(Exists(kRelief1BackupFile));
    const std::string picture = ReadFile(kBackgroundPictureFile);
    ASSERT_GT(picture.size(), 128u);
    EXPECT_EQ(Header(picture).Columns, 16);
    EXPECT_EQ(+Params.ViewOptionFlags, 0x48) << "the picture shown instead of the relief";
    EXPECT_EQ(+ReadGroup<TScreenSettings>().ViewOptionFlags, 0x48);
    // A ".TIF" file is no background picture: nothing changes.
    Answer(Path("X.TIF").string());
    WriteFile("X.TIF", "II*");
    ChooseEntry(4);
    RunMenu();
    EXPECT_EQ(ReadFile(kBackgroundPictureFile), picture);
    EXPECT_EQ(+Params.ViewOptionFlags, 0x48);
}

TEST_F(BackgroundSession, APcxPictureIsShownAndABrokenOneLeavesThePictureBefore) {
    const std::filesystem::path fixtures =
        std::filesystem::path(::vumo::test::SourceDir()) / "tests/relief/fixtures";
    const std::string relief(300, '\x07');
    WriteFile(kWorkReliefFile, relief);
    Answer((fixtures / "ramp8.pcx").string());
    ChooseEntry(4);
    RunMenu();
    const std::string picture = ReadFile(kBackgroundPictureFile);
    ASSERT_GT(picture.size(), 128u);
    EXPECT_EQ(Header(picture).Columns, 13);
    EXPECT_EQ(Header(picture).Rows, 5);
    EXPECT_EQ(+Params.ViewOptionFlags & 0x0E, 0x08);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    // A 24-bit picture is refused: the message, and everything as it was.
    Answer((fixtures / "ramp24.pcx").string());
    ChooseEntry(4);
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message
    Params.ViewOptionFlags = 0x02;
    RunMenu();
    EXPECT_EQ(ReadFile(kBackgroundPictureFile), picture);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    EXPECT_FALSE(Exists(kRelief1BackupFile));
    EXPECT_EQ(+Params.ViewOptionFlags, 0x02) << "the working relief still shown";
}

TEST_F(BackgroundSession, WithNothingToShowTheFirstEntryLoadsAPicture) {
    Answer((kPictures / "grey.bmp").string());
    ChooseEntry(1);
    RunMenu();
    EXPECT_GT(ReadFile(kBackgroundPictureFile).size(), 128u);
    EXPECT_EQ(+Params.ViewOptionFlags & 0x0E, 0x08);
    // Now present: the entry switches it off and on again.
    ChooseEntry(1);
    RunMenu();
    EXPECT_EQ(+Params.ViewOptionFlags & 0x0E, 0);
}

TEST_F(BackgroundSession, TheDisplayLevelAndTheInvertedSwitch) {
    ChooseEntry(5);
    Type("7");
    Host().ScriptWait(30);
    Host().ScriptText("J");
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkF1, 59));
    RunMenu();
    EXPECT_EQ(+Params.BackPictureMode, -7);
    EXPECT_EQ(+ReadGroup<TScreenSettings>().BackPictureMode, -7);
}

// The picture's grey is the background-picture ramp of the palette: the lowest height takes the
// grey of the ramp at the grey tables' base index and the highest is lighter; inverted, the ramp
// runs one step darker per index from white. The palette is the same afterwards.
TEST_F(BackgroundSession, TheReliefIsDrawnInTheRampOfItsDisplayLevel) {
    // Two columns: low on the left, high on the right, 20 mm wide each, from (10, 10).
    TReliefGrid grid;
    BuildReliefHeader(grid.Header, 2, 2, 0, 100, 20, 20, 0.01f, 10, 10, 0, "test");
    grid.Rows = {{0, 100}, {0, 100}};
    WriteReliefGrid(grid, Path("R.TMR").string(), false);
    auto grey = [](float x, float y) {
        int sx, sy;
        Screen(x, y, sx, sy);
        return static_cast<int>(host::Current().Fb().At(sx, sy) & 0xFF);
    };
    auto palette = [] {
        std::vector<int> v;
        for (int e = 0; e < 256; ++e) {
            int16_t r, g, b;
            GetPaletteColour(e, r, g, b);
            v.insert(v.end(), {r, g, b});
        }
        return v;
    };
    const auto before = palette();
    const int low = Display.GreyRampBase;
    ASSERT_GE(Gfx.PaletteSize, low);
    for (const int16_t mode : {5, 2, -5}) {
        SCOPED_TRACE(mode);
        DrawReliefBackground(Path("R.TMR").string(), mode);
        const auto ramp = [mode](int e) {
            if (mode < 0) return 255 - (e - 32);
            const double k = std::abs(mode) / 10.0;
            return static_cast<int>(std::lround(std::min((e - 32) / k + (1 - k) * 255, 255.0)));
        };
        EXPECT_NEAR(grey(10, 20), ramp(low), 1) << "the low column";
        if (mode > 0)
            EXPECT_GT(grey(30, 20), grey(10, 20)) << "the high column lighter";
        else
            EXPECT_LT(grey(30, 20), grey(10, 20)) << "the high column darker";
        EXPECT_EQ(palette(), before);
    }
    // A relief far away with a pitch next to nothing lies outside the view: nothing is drawn.
    const uint8_t was = GetPixelIndex(static_cast<int16_t>(View.ViewPort[0] + 5),
                                      static_cast<int16_t>(View.ViewPort[3] - 5));
    BuildReliefHeader(grid.Header, 2, 2, 0, 100, 1e-30f, 1e-30f, 0.01f, -1e30f, 3e38f, 0, "far");
    WriteReliefGrid(grid, Path("F.TMR").string(), false);
    DrawReliefBackground(Path("F.TMR").string(), 5);
    EXPECT_EQ(GetPixelIndex(static_cast<int16_t>(View.ViewPort[0] + 5),
                            static_cast<int16_t>(View.ViewPort[3] - 5)),
              was);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
