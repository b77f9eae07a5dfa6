// Pictures read into the scan bitmap as the import command reads them: by the extension of their
// name, the bitmap and its settings replaced only by a picture read whole, and the bitmap written
// out as PCX, which reads back the same and opens in Pillow with the same pixels.
#include "pictures/ScanImport.h"
#include "kernel/scan/ScanBitmap.h"
#include "pictures/ScanDisplay.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ScanSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/pictures/ScanFixtures.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// Runs the import and export commands end to end inside a session. A test writes fixture bytes
// under a name a user might give, calls the import, then compares the bitmap file, ScanState and
// the stored TScanSettings with a PBM fixture or with what an earlier import left. ChosenFile and
// ChooseCalls are the shared state between the tests and the capture-less lambda that SetUp puts
// in place of the file dialog, which is why they live outside the fixture class. Keys that answer
// a message box have to be queued before the import that raises it.
Str255 ChosenFile;
int ChooseCalls = 0;

class ScanImport : public SessionTest {
  protected:
    // The 600 and 33 are marker values, written before LoadScanSettings so that an import which
    // replaced more of the settings group than the picture's size would show. ChooseCalls is reset
    // because a global would carry its count over from the test before.
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        TScanSettings s = ReadGroup<TScanSettings>();
        s.Resolution = 600;
        s.SmoothLevel = 33;
        WriteGroup(s);
        LoadScanSettings();
        Messages.LastBoxText.clear();
        ChooseCalls = 0;
        // The hook belongs to a global, so it would outlive this fixture; TearDown puts the saved
        // one back.
        savedChoose_ = FrameServices.ChooseFile;
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t,
                                      Str255& path) {
            // An empty ChosenFile plays the part of a cancelled dialog.
            ++ChooseCalls;
            path = ChosenFile;
        };
    }
    void TearDown() override {
        FrameServices.ChooseFile = savedChoose_;
        SessionTest::TearDown();
    }
    // A fixture under the name the user gave it, as the full path the file dialog returns.
    Str255 Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Built from the two iterators, the string keeps zero bytes inside the picture; a C string
        // would end at the first.
        WriteFile(name, std::string(bytes.begin(), bytes.end()));
        return Str255(Path(name).string());
    }
    // A missing bitmap file reads as an empty string, so two missing files would compare equal.
    // Tests that compare before and after rely on a scan known to be there.
    std::string Scan() const {
        return fs::exists(Path(kScanBitmapFile)) ? ReadFile(kScanBitmapFile) : std::string();
    }
    static std::string Bits(const TScanPicture& p) { return {p.Bits.begin(), p.Bits.end()}; }
    // Clearing the text while taking it lets a loop see just the box of its current case.
    static std::string TakeBox() {
        std::string t = Messages.LastBoxText;
        Messages.LastBoxText.clear();
        return t;
    }
    void AnswerBox() { Host().ScriptKey(Key(host::VkReturn, 28)); }

  private:
    decltype(FrameServices.ChooseFile) savedChoose_ = nullptr;
};

TEST_F(ScanImport, EachFormatIsReadPixelForPixelByTheExtensionOfItsName) {
    struct Case {
        const char* name;
        const char* fixture;
        const char* picture;
    } cases[] = {
        {"logo.pcx", "scan100.pcx", "scan100.pbm"},
        {"LOGO.BMP", "scan33_white0.bmp", "scan33.pbm"},
        {"letters.Bmp", "scan100.bmp", "scan100.pbm"},
        {"runs.TIFF", "runs_mh.tif", "runs.pbm"},
        {"wide.tif", "wide_mh.tif", "wide.pbm"},
        {"strips.Tif", "scan100_strips_packbits.tif", "scan100.pbm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TScanPicture want = PbmFixture(c.picture);
        ImportPictureForVectorising(Put(c.name, ScanFixture(c.fixture)));
        EXPECT_EQ(TakeBox(), "");
        EXPECT_EQ(Scan(), Bits(want));
        // Widths are counted in whole bytes: the 100 pixel picture takes 13 bytes a row and so has
        // width 104, the 33 pixel one takes 5 and has width 40.
        EXPECT_EQ(ScanState.ScanWidth, want.Width);
        EXPECT_EQ(ScanState.ScanHeight, want.Height);
        EXPECT_TRUE(ScanBitmapPresent());
        const TScanSettings s = ReadGroup<TScanSettings>();
        // The unary plus hands EXPECT_EQ a value instead of a reference to the struct's field.
        EXPECT_EQ(+s.Width, want.Width);
        EXPECT_EQ(+s.Height, want.Height);
        // The resolution stays as the user set it.
        EXPECT_EQ(+s.Resolution, 600);
        EXPECT_EQ(+s.SmoothLevel, 33);
    }
}

TEST_F(ScanImport, ThePictureIsShownWhileReadAboveTheViewsBottomEdge) {
    const TScanPicture want = PbmFixture("scan100.pbm");
    ImportPictureForVectorising(Put("logo.pcx", ScanFixture("scan100.pcx")));
    // The cursor is drawn into the same framebuffer and could cover pixels that are compared
    // below.
    HideMouseCursor();
    // The comparison maps one bitmap pixel to one screen pixel, which holds at zoom 1 alone, hence
    // the ASSERT.
    ASSERT_EQ(ScanView.ScanZoom, 1);
    const host::Framebuffer& fb = host::Current().Fb();
    // The last row lies directly above ViewPort[3]: with 23 rows, row 0 is at ViewPort[3] - 23 and
    // row 22 at ViewPort[3] - 1.
    const int top = View.ViewPort[3] - want.Height, left = View.ViewPort[0];
    // Differences are counted and checked once, so a shifted picture gives one failure instead of
    // thousands. The mask drops the top byte of both colours, and the four padding columns from
    // 100 to 103 are not compared.
    int64_t different = 0;
    for (int32_t y = 0; y < want.Height; ++y)
        for (int32_t x = 0; x < 100; ++x)
            different += (fb.At(left + x, top + y) & 0xFFFFFF) !=
                         (Gfx.GreyDibColours[ScanPixel(want.Row(y), x) ? 18 : 25] & 0xFFFFFF);
    EXPECT_EQ(different, 0);
}

// A first import sets a known state 40 pixels wide. Then come a valid PCX under an unsupported
// extension, a file of nine bytes, an empty name and a name with no file behind it. No key is
// queued, as none of them may raise a box.
TEST_F(ScanImport, OtherNamesAndTinyFilesDoNothing) {
    ImportPictureForVectorising(Put("first.pcx", ScanFixture("scan33.pcx")));
    const std::string before = Scan();
    ASSERT_FALSE(before.empty());
    std::vector<uint8_t> tiny = ScanFixture("scan100.pcx");
    tiny.resize(9);
    // All the files are written while the list is built, before the first import of the loop.
    for (const Str255& name : {Put("logo.png", ScanFixture("scan100.pcx")), Put("tiny.pcx", tiny),
                               Str255(), Str255(Path("missing.pcx").string())}) {
        ImportPictureForVectorising(name);
        EXPECT_EQ(TakeBox(), "") << name.str();
        EXPECT_EQ(Scan(), before) << name.str();
        EXPECT_EQ(ScanState.ScanWidth, 40);
        EXPECT_EQ(+ReadGroup<TScanSettings>().Width, 40);
    }
}

TEST_F(ScanImport, AFailedReadLeavesThePreviousScanAndItsSettings) {
    ImportPictureForVectorising(Put("first.pcx", ScanFixture("scan100.pcx")));
    const std::string before = Scan();
    const TScanSettings settings = ReadGroup<TScanSettings>();
    std::vector<uint8_t> eightBits = ScanFixture("scan33.pcx");
    // Byte 3 of a PCX header is the number of bits per pixel.
    eightBits[3] = 8;
    std::vector<uint8_t> badCode = ScanFixture("scan33_mh.tif");
    // The first row's codes: zero bits are no code of either colour.
    const std::vector<uint8_t> raw = ScanFixture("scan33_raw.tif");
    // Sixteen zero bits are longer than the longest run code, which has 13 bits, so no code can
    // match them.
    badCode[8] = badCode[9] = 0;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"topdown.bmp", ScanFixture("scan33_topdown.bmp")},
        {"deflate.tif", ScanFixture("scan33_zip.tif")},
        {"lzw.tif", ScanFixture("scan33_lzw.tif")},
        {"grey.pcx", eightBits},
        {"badcode.tif", badCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One key per case, since each case is expected to raise one box.
        AnswerBox();
        ImportPictureForVectorising(Put(c.name, c.bytes));
        // The causes differ, from the row order to the compression, yet the user gets the same
        // text, number 26.
        EXPECT_EQ(TakeBox(), ErrorTextByNumber(26).str());
        EXPECT_EQ(Scan(), before);
        EXPECT_EQ(ScanState.ScanWidth, 104);
        EXPECT_EQ(ScanState.ScanHeight, 23);
        const TScanSettings now = ReadGroup<TScanSettings>();
        // Comparing the whole struct also covers the fields that no test names.
        EXPECT_EQ(std::memcmp(&now, &settings, sizeof now), 0);
    }
    // A case that raised no box would leave its Return key in the script.
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(ScanImport, APictureWiderThanTheBitmapHoldsIsRefusedWithTheLimit) {
    ImportPictureForVectorising(Put("first.pcx", ScanFixture("scan33.pcx")));
    const std::string before = Scan();
    std::vector<uint8_t> huge = ScanFixture("scan33.pcx");
    huge[4] = huge[5] = 0;    // Xmin 0
    huge[8] = huge[9] = 0xFF; // Xmax 65535
    huge[66] = 0;
    // 65535 - 0 + 1 = 65536 pixels are exactly 8192 bytes, so the header agrees with itself and
    // the width is what gets refused.
    huge[67] = 0x20; // 8192 bytes a row
    AnswerBox();
    ImportPictureForVectorising(Put("huge.pcx", huge));
    const std::string box = TakeBox();
    // The box is matched in pieces, two of them fetched from the program's own texts, so the check
    // does not depend on their wording.
    EXPECT_NE(box.find(GetText(65, -39).str()), std::string::npos) << box;
    EXPECT_NE(box.find(">99999Pix."), std::string::npos) << box;
    EXPECT_NE(box.find(GetText(3277, -39).str()), std::string::npos) << box;
    EXPECT_EQ(Scan(), before);
    EXPECT_EQ(ScanState.ScanWidth, 40);
    EXPECT_EQ(+ReadGroup<TScanSettings>().Width, 40);
}

// Pillow's reading of a picture: width, height, then 1 for every dark pixel, 0 for a light one,
// row by row from the top.
std::vector<int> PillowPixels(const fs::path& file) {
    // Conversion to 'L' gives grey values from 0 to 255, and those below 128 count as dark. Error
    // output is merged into the result, where it ends the parsing below.
    const std::string out = CommandOutput(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
        "Image.open(sys.argv[1]).convert('L'); w, h = im.size; print(w, h, *[int(im.getpixel((x, "
        "y)) < 128) for y in range(h) for x in range(w)])\" '" +
        file.string() + "' 2>&1");
    std::istringstream in(out);
    std::vector<int> v;
    // Reading stops at the first word that is not a number, so a Python error message gives a
    // short vector and the caller's size check fails.
    for (int n; in >> n;) v.push_back(n);
    return v;
}

TEST_F(ScanImport, TheExportedPcxReadsBackTheSameAndOpensInPillow) {
    for (const char* fixture : {"runs_mh.tif", "scan100.bmp"}) {
        SCOPED_TRACE(fixture);
        ImportPictureForVectorising(Put(fixture, ScanFixture(fixture)));
        const std::string scan = Scan();
        ASSERT_FALSE(scan.empty());
        // Kept before the second import, which sets ScanState anew.
        const int32_t w = ScanState.ScanWidth, h = ScanState.ScanHeight;
        ChosenFile = Str255(Path("OUT.PCX").string());
        ExportScanPcxCommand();
        EXPECT_EQ(ChooseCalls, 1);
        // The loop runs twice and expects exactly one dialog per export.
        ChooseCalls = 0;
        // Read back through the import.
        WriteFile(kScanBitmapFile, "");
        // The bitmap file was emptied just before, so an equal scan can come only from the
        // exported PCX.
        ImportPictureForVectorising(ChosenFile);
        EXPECT_EQ(Scan(), scan);
        EXPECT_EQ(ScanState.ScanWidth, w);
        EXPECT_EQ(ScanState.ScanHeight, h);
        // An outside reader sees the same pixels.
        const std::vector<int> pillow = PillowPixels(Path("OUT.PCX"));
        // Two numbers for the size come first, so pixel (x, y) is at 2 + y * w + x.
        ASSERT_EQ(pillow.size(), size_t(2 + w * h));
        EXPECT_EQ(pillow[0], w);
        EXPECT_EQ(pillow[1], h);
        int64_t different = 0;
        // w is a multiple of 8, which makes y * w / 8 the exact start of a row: for w = 104, row 1
        // starts at byte 13.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                different +=
                    pillow[size_t(2 + y * w + x)] !=
                    int(ScanPixel(reinterpret_cast<const uint8_t*>(scan.data()) + y * w / 8, x));
        EXPECT_EQ(different, 0);
    }
}

TEST_F(ScanImport, TheCommandsUseTheFolderOfTheLastPictureAndNeedABitmap) {
    // Without a bitmap the export asks nothing.
    std::filesystem::remove(Path(kScanBitmapFile));
    ExportScanPcxCommand();
    EXPECT_EQ(ChooseCalls, 0);
    fs::create_directories(Path("pictures"));
    // The file dialog gives the program's own spelling of a path.
    std::string chosen = Put("pictures/logo.pcx", ScanFixture("scan100.pcx")).str();
    // The stored folder is compared as text below, so the separators have to match as well.
    std::replace(chosen.begin(), chosen.end(), '/', '\\');
    ChosenFile = Str255(chosen);
    ImportScanPictureCommand();
    EXPECT_EQ(ChooseCalls, 1);
    EXPECT_EQ(ScanState.ScanWidth, 104);
    EXPECT_EQ(Scan(), Bits(PbmFixture("scan100.pbm")));
    Str255 folder;
    ReadParamGroup(10, &folder, sizeof folder);
    // The last 8 characters are "logo.pcx"; the folder is therefore stored with its closing
    // backslash.
    EXPECT_EQ(folder.str(), chosen.substr(0, chosen.size() - 8));
    // Cancelled: nothing changes.
    ChosenFile = Str255();
    ImportScanPictureCommand();
    EXPECT_EQ(ScanState.ScanWidth, 104);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
