// The picture archive read by name and picture files drawn scaled into a rectangle: where each
// source pixel lands, pictures one pixel across, boxes without room, and an interrupted screen.
#include "tests/platform/WidgetFixture.h"
#include "tests/support/Paths.h"

#include "platform/DefaultRecords.h"
#include "platform/HButtons.h"
#include "platform/PictureServices.h"
#include "state/ErrorCodes.h"
#include "state/ScreenState.h"

#include <filesystem>

namespace vumo {
namespace VUMO_TEST_LOCAL {

class PictureDisplay : public test::WidgetTest {
  public:
    Str255 Copy(const std::string& name) {
        std::filesystem::copy_file(std::filesystem::path(test::SourceDir()) / "tests" / "pictures" /
                                       name,
                                   Path(name), std::filesystem::copy_options::overwrite_existing);
        return Str255(name);
    }
};

TEST_F(PictureDisplay, ArchiveEntriesEndWhereTheNextBegins) {
    WriteArchive("PICS.DAT", {{"ONE.GIF", "first"}, {"Two.bmp", "the second"}});
    struct TCase {
        const char* name;
        bool found;
        const char* bytes;
    };
    // The last picture ends at the end entry; the end entry itself is no picture.
    const TCase cases[] = {{"one.gif", true, "first"},      {"TWO.BMP", true, "the second"},
                           {"two.bmp", true, "the second"}, {"END", false, ""},
                           {"ONE.GI", false, ""},           {"THREE.GIF", false, ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("OUT.BIN", "old");
        EXPECT_EQ(c.found,
                  ExtractArchivePicture(Str255("PICS.DAT"), Str255(c.name), Str255("OUT.BIN")));
        EXPECT_EQ(c.bytes, ReadFile("OUT.BIN")) << "the output is emptied when nothing is found";
    }
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_FALSE(ExtractArchivePicture(Str255("NONE.DAT"), Str255("ONE.GIF"), Str255("NEW.BIN")));
    EXPECT_EQ(1001, PendingErrorCode);
    EXPECT_FALSE(std::filesystem::exists(Path("NEW.BIN"))) << "no archive, no output";
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(PictureDisplay, TheScaleFitsThePictureInsideTheMargin) {
    struct TCase {
        int w, h;
        TButtonRect rect;
        int16_t margin;
        bool shown;
        double scale;
    };
    const TCase cases[] = {
        {100, 50, {1, 0, 0, 210, 210}, 5, true, 2.0}, // enlarged by min(200 / 100, 200 / 50)
        {8, 4, {1, 100, 100, 180, 140}, 0, true, 10.0},
        {400, 100, {1, 0, 0, 100, 100}, 0, true, 0.25}, // made smaller
        {1, 9, {1, 10, 10, 100, 100}, 0, true, 10.0},
        {1, 1, {1, 0, 0, 10, 10}, 5, false, 0.0}, // no room inside the margin
        {0, 5, {1, 0, 0, 10, 10}, 0, false, 0.0}, // no picture
    };
    for (const TCase& c : cases) {
        double s = -1;
        EXPECT_EQ(c.shown, PictureScale(c.w, c.h, c.rect, c.margin, s)) << c.w << "x" << c.h;
        if (c.shown) EXPECT_DOUBLE_EQ(c.scale, s) << c.w << "x" << c.h;
    }
}

// column1.gif is 1 x 9 pixels of grey 28 * row. Shown into 90 x 90 it is enlarged by 10: every
// source pixel fills a 10 x 10 square from the rectangle's top-left corner.
TEST_F(PictureDisplay, APictureOnePixelWideFillsItsColumn) {
    ShowPictureFile(Copy("column1.gif"), TButtonRect{1, 10, 10, 100, 100}, 0);
    for (int row = 0; row < 9; ++row)
        for (const auto& [dx, dy] : {std::pair{0, 0}, {9, 9}, {5, 3}}) {
            const uint32_t grey = 0x010101u * uint32_t(28 * row);
            EXPECT_EQ(grey, Pixel(10 + dx, 10 + 10 * row + dy)) << row;
        }
    EXPECT_EQ(0x336699u, Pixel(20, 50)) << "nothing right of the picture";
    // Into a rectangle with no room it draws nothing.
    const auto before = Fb().pixels;
    ShowPictureFile(Str255("column1.gif"), TButtonRect{1, 200, 200, 200, 300}, 0);
    ShowPictureFile(Copy("row1.gif"), TButtonRect{1, 200, 200, 210, 210}, 6);
    EXPECT_EQ(before, Fb().pixels);
    // A picture of a format the index raster does not hold draws nothing either.
    ShowPictureFile(Copy("colour4.bmp"), TButtonRect{1, 200, 200, 300, 300}, 0);
    EXPECT_EQ(before, Fb().pixels);
}

// An interrupted screen stops the drawing after the row being drawn.
TEST_F(PictureDisplay, AnInterruptedScreenStopsTheDrawing) {
    ScreenFrame.ScreenState = 1;
    ShowPictureFile(Copy("column1.gif"), TButtonRect{1, 10, 10, 100, 100}, 0);
    ScreenFrame.ScreenState = 0;
    EXPECT_EQ(0u, Pixel(15, 15)) << "the first row is drawn";
    EXPECT_EQ(0x336699u, Pixel(15, 25)) << "the next is not";
}

// Missing files are journaled with their name.
TEST_F(PictureDisplay, AMissingFileIsJournaled) {
    WriteFile("MENUREC.TXT", "");
    ShowPictureFile(Str255("gone.gif"), TButtonRect{1, 10, 10, 100, 100}, 0);
    EXPECT_NE(std::string::npos, ReadFile("MENUREC.TXT").find("HImage . Datei gone.gif nicht"));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
