// Pictures of the picture archives: extraction, GIF pictures shown with their top-left colour
// transparent, the program pictures in the corner of a panel, and pictures scaled into a box.
#include "tests/platform/WidgetFixture.h"

#include "platform/D_Fenster.h"
#include "platform/HButtons.h"
#include "platform/HIconMenu.h"
#include "platform/HToolBar.h"
#include "platform/PictureServices.h"
#include "platform/RunTime.h"
#include "platform/host/HostFiles.h"

#include <fstream>
#include <iterator>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// Writes a small generated GIF to a plain file and into two archives, then checks which screen
// pixels change when it is extracted, converted or drawn. The picture is 8 x 4 pixels, white at
// the top left, and the checks rest on a red block from column 2, row 1 to column 5, row 2. SetUp
// fills the screen with 0x336699, so a pixel that still has this value was not drawn. Where
// nothing may be drawn, the whole frame buffer is compared with a copy taken before the call.
class Pictures : public test::WidgetTest {
  public:
    void SetUp() override {
        WidgetTest::SetUp();
        // The bytes are kept as well as written to made.gif, so an extracted file can be compared
        // with them whole.
        gif = MakeGif(Path("made.gif"));
        WriteArchive("TLVBiPrg.DAT", {{"_TOLVANG.GIF", gif}, {"LOGO.GIF", gif}});
        WriteArchive("TLVBild.DAT", {{"ITEM.GIF", gif}});
        WriteFile("MENUREC.TXT", ""); // the journal, as start-up leaves it
        Fill(0x336699);
    }
    std::string gif;
};

TEST_F(Pictures, ExtractionFindsNamesInAnyCaseAndLeavesAnEmptyFileOtherwise) {
    EXPECT_TRUE(
        ExtractArchivePicture(Str255("TLVBiPrg.DAT"), Str255("logo.gif"), Str255("out.gif")));
    EXPECT_EQ(gif, ReadFile("out.gif"));
    EXPECT_FALSE(
        ExtractArchivePicture(Str255("TLVBiPrg.DAT"), Str255("none.gif"), Str255("none.gif")));
    // A name that is not found still creates the output, so a caller has to go by the result and
    // not by the file being there.
    EXPECT_TRUE(std::filesystem::exists(Path("none.gif")));
    EXPECT_EQ("", ReadFile("none.gif"));
}

TEST_F(Pictures, AnArchiveGifIsShownWithItsTopLeftColourTransparent) {
    ShowArchivePicture(Str255("TLVBiPrg.DAT"), Str255("LOGO.GIF"), 100, 200, 8, 4, 1.0f);
    EXPECT_EQ(0x336699u, Pixel(100, 200)) << "white, the top-left colour, is left out";
    EXPECT_EQ(0xFF0000u, Pixel(102, 201));
    EXPECT_EQ(0xFF0000u, Pixel(105, 202));
    EXPECT_EQ(0x336699u, Pixel(106, 202));
    EXPECT_FALSE(std::filesystem::exists(Path("_BildDath.GIF")));
    EXPECT_FALSE(std::filesystem::exists(Path("_BildDat.BMP")));
    const auto before = Fb().pixels;
    ShowArchivePicture(Str255("TLVBiPrg.DAT"), Str255("MISSING.GIF"), 300, 200, 8, 4, 1.0f);
    EXPECT_EQ(before, Fb().pixels);
    EXPECT_FALSE(std::filesystem::exists(Path("_BildDath.GIF")));
}

TEST_F(Pictures, TheMakersLogoOnlyWhenThePanelHoldsIt) {
    // 97 x 60 with 6 pixels to the right and bottom edges: the picture's top left is
    // (x2 - 97 - 6, y2 - 60 - 6).
    DrawMakerLogo(0, 0, 400, 300, 1.0f);
    // This is (300, 235), pixel (3, 1) of the picture drawn at its own size, inside the red block.
    EXPECT_EQ(0xFF0000u, Pixel(400 - 97 - 6 + 3, 300 - 60 - 6 + 1));
    Fill(0x336699);
    const auto before = Fb().pixels;
    DrawMakerLogo(0, 0, 108, 300, 1.0f);
    EXPECT_EQ(before, Fb().pixels) << "too narrow: 108 - 12 is not above 97";
}

TEST_F(Pictures, KeyedPicturesAreScaledIntoTheirBox) {
    ShowKeyedPicture(Str255("ITEM.GIF"), 100, 100, 80, 40, -1);
    EXPECT_EQ(0xFFFFFFu, Pixel(101, 101)) << "scaled by 10, no transparency";
    // (125 - 100) / 10 is column 2 and (115 - 100) / 10 is row 1, the first red pixel; (159, 129)
    // falls in column 5 of row 2, the last one.
    EXPECT_EQ(0xFF0000u, Pixel(125, 115));
    EXPECT_EQ(0xFF0000u, Pixel(159, 129));
    EXPECT_EQ(0xFFFFFFu, Pixel(160, 129));
    // The picture's temporary copy (named by its extension) is gone again.
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
        EXPECT_NE(entry.path().filename().string().rfind("_BildDat", 0), 0u)
            << entry.path().filename();
    WriteFile("pic.jpg", "not a picture");
    const auto before = Fb().pixels;
    ShowPictureFile(Str255("pic.jpg"), TButtonRect{1, 0, 0, 50, 50}, 0);
    ShowPictureFile(Str255("missing.jpg"), TButtonRect{1, 0, 0, 50, 50}, 0);
    EXPECT_EQ(before, Fb().pixels) << "a damaged or missing picture draws nothing";
    EXPECT_NE(std::string::npos, ReadFile("MENUREC.TXT").find("missing.jpg")) << "and is journaled";
}

TEST_F(Pictures, GifsBecomeEightBitBmps) {
    ASSERT_TRUE(ConvertGifToBmp(Str255("made.gif"), Str255("made.bmp")));
    const std::string bmp = ReadFile("made.bmp");
    // 1078 is a 14-byte file header, a 40-byte info header and 256 palette entries of 4 bytes.
    // Rows of 8 pixels are already a multiple of 4 bytes and need no padding.
    ASSERT_EQ(1078u + 8 * 4, bmp.size());
    // Offset 28 holds the low byte of the bits per pixel.
    EXPECT_EQ(8, bmp[28]);
    ShowBmp8File(Str255("made.bmp"), 0, 10, 1.0f, 10, 8, 4);
    EXPECT_EQ(0xFFFFFFu, Pixel(10, 10));
    EXPECT_EQ(0xFF0000u, Pixel(12, 11));
    EXPECT_FALSE(ConvertGifToBmp(Str255("missing.gif"), Str255("x.bmp")));
    EXPECT_FALSE(std::filesystem::exists(Path("x.bmp")));
    // Empty and cut-short files are no pictures, and reading them leaves no error behind.
    WriteFile("empty.gif", "");
    WriteFile("short.gif", gif.substr(0, gif.size() / 2));
    for (const char* name : {"empty.gif", "short.gif"}) {
        EXPECT_FALSE(ConvertGifToBmp(Str255(name), Str255("x.bmp"))) << name;
        TRgbPicture picture;
        EXPECT_FALSE(LoadPictureFile(Str255(name), picture)) << name;
        // An error left pending here would be taken for the failure of a later file operation.
        EXPECT_EQ(0, IOResult()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("x.bmp")));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
