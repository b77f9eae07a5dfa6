// The self-drawn cursor, saved screen areas, dimming, picture archives and named bitmaps.
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCursor.h"
#include "platform/LanguageWords.h"
#include "platform/PictureArchive.h"
#include "tests/support/Session.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// A 24-bit BMP file, rows bottom-up; pixel(x, y) gives 0x00RRGGBB with y from the top.
std::string MakeBmp(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    // BMP rows are padded to a multiple of four bytes: 3 pixels need 9 bytes and take 12, 71 need
    // 213 and take 216.
    const int row = (w * 3 + 3) & ~3;
    std::string data;
    for (int y = h - 1; y >= 0; --y) {
        std::string line;
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            // The file stores blue first, so the low byte of 0x00RRGGBB goes out first.
            line += static_cast<char>(c & 0xFF);
            line += static_cast<char>((c >> 8) & 0xFF);
            line += static_cast<char>((c >> 16) & 0xFF);
        }
        line.resize(static_cast<size_t>(row), '\0');
        data += line;
    }
    // Shifting the value out byte by byte keeps the file little-endian whatever the byte order of
    // the machine.
    auto le32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The pixels start at 54, behind 14 bytes of file header and 40 of picture header; a 3 x 2
    // picture has 24 bytes of pixels and a file size of 78.
    std::string file = "BM" + le32(54 + static_cast<uint32_t>(data.size())) + le32(0) + le32(54);
    // A positive height announces bottom-up rows, which is why the loop above runs from the last
    // row to the first.
    file += le32(40) + le32(static_cast<uint32_t>(w)) + le32(static_cast<uint32_t>(h)) + le16(1) +
            le16(24) + le32(0) + le32(static_cast<uint32_t>(data.size())) + le32(2835) +
            le32(2835) + le32(0) + le32(0);
    return file + data;
}

// A picture archive: the directory (with its end marker), then the data.
std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string dir, data;
    // Copies the record's memory straight into the directory, so the layout of
    // TPictureArchiveEntry is the file format.
    auto entry = [&](const std::string& name, int32_t offset) {
        TPictureArchiveEntry e;
        e.Name = name;
        e.Offset = offset;
        dir.append(reinterpret_cast<const char*>(&e), sizeof e);
    };
    for (const auto& [name, bytes] : entries) {
        // Offsets count from the start of the data block, so the size is read before the bytes are
        // added. For "abc" and "defgh" the entries get 0 and 3 and the end marker gets 8; an
        // entry's length is the gap to the next offset.
        entry(name, static_cast<int32_t>(data.size()));
        data += bytes;
    }
    entry("", static_cast<int32_t>(data.size()));
    // The end marker counts as an entry: two pictures give 3.
    int32_t n = static_cast<int32_t>(entries.size()) + 1;
    // Seven bytes precede the count, so the count lies at 7 to 10 and the directory starts at 11.
    // The damaged archives in the last test are patched at positions that rely on this.
    std::string head(7, '\0');
    head.append(reinterpret_cast<const char*>(&n), 4);
    return head + dir + data;
}

// Gives each test an open window whose pixels are pseudo-random. The tests copy the framebuffer
// before an action and compare afterwards, which shows both what was painted and whether the old
// pixels came back; on a plain ground a wrongly restored pixel could pass unnoticed.
class AreasTest : public test::SessionTest {
  protected:
    // The noise comes last because it overwrites the whole framebuffer, including anything the
    // earlier steps painted.
    void SetUp() override {
        SessionTest::SetUp();
        OpenWindow();
        LoadBasePalette();
        ResetViewPort();
        Noise();
    }
    host::Framebuffer& Fb() { return host::Current().Fb(); }
    uint32_t Px(int x, int y) { return Fb().At(x, y); }
    // The generator restarts from the same seed, so repeated calls give the same picture for the
    // same framebuffer size. Its low bits repeat after short periods, so the lowest eight are
    // dropped.
    void Noise() {
        uint32_t s = 987;
        for (auto& p : Fb().pixels) {
            s = s * 1664525u + 1013904223u;
            p = (s >> 8) & 0xFFFFFF;
        }
    }
    // Counts pixels that differ from the snapshot, not pixels touched: one painted twice and back
    // at its old value does not count.
    int Changed(const TLargeArray<uint32_t>& before) {
        int n = 0;
        for (size_t i = 0; i < before.size(); ++i) n += Fb().pixels[i] != before[i];
        return n;
    }
    void SetUpView() {
        Gfx.GraphView[0] = 50, Gfx.GraphView[1] = 40, Gfx.GraphView[2] = 700,
        Gfx.GraphView[3] = 500;
        // Forty points, nine degrees apart, rounded to whole pixels: i = 0 gives (10, 0), i = 5
        // gives (7, 7) and i = 10 gives (0, 10).
        for (int i = 0; i < 40; ++i)
            Cursor.ToolCirclePoints[i] =
                TPoint32{static_cast<int32_t>(std::lround(10 * std::cos(i * M_PI / 20))),
                         static_cast<int32_t>(std::lround(10 * std::sin(i * M_PI / 20)))};
    }
};

TEST_F(AreasTest, CursorKindsDrawAndRemoveThemselves) {
    SetUpView();
    Cursor.ToolCircleRadius = 10;
    Cursor.PickRadius = 3;
    struct Case {
        uint8_t kind;
        bool draws;
    };
    // Kinds marked false must leave the pixels alone, yet DrawMouseCursor still has to set
    // CursorDrawn to 1 for them.
    const Case cases[] = {{0, true},   {1, true},   {128, true}, {3, true},
                          {127, true}, {2, false},  {4, false},  {132, false},
                          {20, false}, {10, false}, {14, false}, {126, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const auto before = Fb().pixels;
        Cursor.CursorKind = c.kind;
        Cursor.CursorDrawn = 0;
        EXPECT_EQ(DrawMouseCursor(300, 200), c.kind);
        EXPECT_EQ(Cursor.CursorDrawn, 1);
        EXPECT_EQ(Cursor.CursorKindBase, c.kind);
        EXPECT_EQ(Changed(before) > 0, c.draws);
        // HideMouseCursor takes no coordinates, so the position just drawn at is put into the
        // shared Cursor state before the call.
        Cursor.MouseX = 300, Cursor.MouseY = 200;
        HideMouseCursor();
        EXPECT_EQ(Cursor.CursorDrawn, 0);
        EXPECT_EQ(Fb().pixels, before);
    }
    // The self-drawn arrow has 101 pixels; the platform pointer is hidden for it.
    const auto before = Fb().pixels;
    Cursor.CursorKind = 127;
    DrawMouseCursor(400, 300);
    EXPECT_EQ(Changed(before), 101);
    EXPECT_EQ(Cursor.Pointer, TPlatformPointer::Hidden);
    // A second call at the same place takes the arrow off again, and it has to come before the
    // kind changes.
    DrawMouseCursor(400, 300);
    Cursor.CursorKind = 132;
    DrawMouseCursor(400, 300);
    EXPECT_EQ(Cursor.Pointer, TPlatformPointer::Arrow);
    // Kind 4 paints nothing, so the platform pointer is the visible result; with BusyCursor set it
    // must be the wait pointer.
    Cursor.BusyCursor = 1;
    Cursor.CursorKind = 4;
    DrawMouseCursor(400, 300);
    EXPECT_EQ(Cursor.Pointer, TPlatformPointer::Wait);
}

TEST_F(AreasTest, CrosshairIsDashedOnlyForKindZeroAndTheCircleNeedsRadiusFive) {
    SetUpView();
    // Both radii are zero so that the counts below contain nothing but the two lines.
    Cursor.PickRadius = 0;
    Cursor.ToolCircleRadius = 0;
    // Draws, counts the changed pixels and draws again to remove the cursor, so that each
    // measurement starts from the same picture.
    auto drawn = [&](uint8_t kind) {
        const auto before = Fb().pixels;
        Cursor.CursorKind = kind;
        DrawMouseCursor(300, 200);
        int n = Changed(before);
        DrawMouseCursor(300, 200);
        return n;
    };
    const int dashed = drawn(0), solid = drawn(128);
    EXPECT_GT(solid, dashed);
    // The lines are 700 - 36 = 664 and ScreenMaxY - 26 pixels long. Painting a pixel twice
    // restores it, so the crossing is missing from both lengths: minus 2, not minus 1.
    EXPECT_EQ(solid, (700 - 36) + (Win.ScreenMaxY - 26) - 2); // the crossing is drawn twice
    // With the pattern 0x7070 the platform arrow replaces the lines; only the circle is drawn.
    Cursor.CursorLinePattern = 0x7070;
    Cursor.ToolCircleRadius = 4;
    EXPECT_EQ(drawn(0), 0);
    Cursor.ToolCircleRadius = 5;
    EXPECT_GT(drawn(0), 0);
}

TEST_F(AreasTest, TheViewsCursorStaysOutOfOpenPopups) {
    SetUpView();
    Cursor.ToolCircleRadius = 10;
    Cursor.PickRadius = 3;
    TPopupWindow popup;
    popup.x1 = 200, popup.y1 = 100, popup.x2 = 400, popup.y2 = 299;
    // The region kept free below is larger than these corners: it starts one pixel further left
    // and up, at (199, 99), and ends at row 307, eight below y2.
    popup.lineCount = 13;
    OpenPopup(popup);
    // What the popup covers, its saved frame included.
    auto inside = [&](int x, int y) { return x >= 199 && x <= 400 && y >= 99 && y <= 307; };
    auto changedInside = [&](const TLargeArray<uint32_t>& before) {
        int n = 0;
        for (int y = 0; y < Fb().height; ++y)
            for (int x = 0; x < Fb().width; ++x)
                n += inside(x, y) && Fb().At(x, y) != before[size_t(y) * Fb().width + x];
        return n;
    };
    for (uint8_t kind : {0, 128, 3, 127}) {
        SCOPED_TRACE(int(kind));
        Cursor.CursorKind = kind;
        // The pointer over the popup: the platform arrow, nothing drawn.
        auto before = Fb().pixels;
        DrawMouseCursor(300, 200);
        EXPECT_EQ(Changed(before), 0);
        EXPECT_EQ(Cursor.Pointer, TPlatformPointer::Arrow);
        // Drawing works in pairs even where the first call painted nothing, so the second call is
        // made here too.
        DrawMouseCursor(300, 200);
        // Beside it: the cursor is drawn, its lines stop at the popup and go on behind it, and
        // drawing it again removes it.
        DrawMouseCursor(190, 200);
        EXPECT_GT(Changed(before), 0);
        EXPECT_EQ(changedInside(before), 0);
        // Kinds 0 and 128 have lines that reach far from the pointer, so row 200 is tested on both
        // sides of the popup. Kind 0 is dashed: columns 150 and 500 must be ones where a dash
        // falls.
        if (kind != 3 && kind != 127) {
            EXPECT_NE(Px(500, 200), before[size_t(200) * Fb().width + 500]) << "beyond the popup";
            EXPECT_NE(Px(150, 200), before[size_t(200) * Fb().width + 150]);
        }
        DrawMouseCursor(190, 200);
        EXPECT_EQ(Fb().pixels, before);
    }
    // Closed, the popup keeps the cursor out no longer.
    ClosePopup(popup);
    Cursor.CursorKind = 128;
    auto before = Fb().pixels;
    DrawMouseCursor(190, 200);
    // At x = 190 the vertical line passes left of the region, so the horizontal one alone crosses
    // it, over the 202 columns from 199 to 400.
    EXPECT_GT(changedInside(before), 150);
    DrawMouseCursor(190, 200);
    EXPECT_EQ(Fb().pixels, before);
    // The area a command saves to draw over the view is no popup.
    ScreenLayout.GraphicArea = TAreaRecord{1, 50, 40, 700, 500};
    SaveGraphicArea();
    // The snapshot is taken after the save, so the comparison shows the cursor's pixels and
    // nothing the save itself might have changed.
    before = Fb().pixels;
    DrawMouseCursor(300, 200);
    EXPECT_GT(changedInside(before), 150);
    DrawMouseCursor(300, 200);
    RestoreGraphicArea();
    FreeGraphicAreaSave();
}

TEST_F(AreasTest, DimmingNestsOnceAndUndoes) {
    Win.WindowsVersionCode = 622;
    const auto original = Fb().pixels;
    DimScreen(160);
    const auto dimmed = Fb().pixels;
    const uint32_t d = original[0];
    // Mixes the overlay s with weight 160 and the screen dc with the remaining 95; adding 127
    // rounds to the nearest value. With s = 80 and dc = 200 this is (12800 + 19000 + 127) / 255 =
    // 125.
    auto blend = [](uint32_t s, uint32_t dc) { return (s * 160 + dc * 95 + 127) / 255; };
    // The overlay has red 80, green 90 and blue 100, each mixed with its own channel of the old
    // pixel.
    EXPECT_EQ(dimmed[0], (blend(80, (d >> 16) & 0xFF) << 16) | (blend(90, (d >> 8) & 0xFF) << 8) |
                             blend(100, d & 0xFF));
    EXPECT_EQ(dimmed.back(), original.back()); // the last row and column lie outside the clip
    DimScreen(160);                            // nested: nothing
    EXPECT_EQ(Fb().pixels, dimmed);
    // Two DimScreen calls need two UndimScreen calls: the first ends the nested level and changes
    // no pixel, the second brings the picture back.
    UndimScreen();
    EXPECT_EQ(Fb().pixels, dimmed);
    UndimScreen();
    EXPECT_EQ(Fb().pixels, original);
    EXPECT_EQ(Areas.SavedScreen, 0u);

    // A repaint in between: the stale picture is dropped and nothing is restored.
    DimScreen(160);
    // The screen matched the original before this dimming, so the earlier snapshot serves again:
    // pixels still equal to it show that UndimScreen put nothing back.
    DiscardDimBackup();
    UndimScreen();
    EXPECT_EQ(Fb().pixels, dimmed);

    // Full opacity, or a platform below 6.2, does not dim.
    Noise();
    // The screen was left dimmed above, hence the fresh noise. A DimScreen that declines is still
    // followed by its UndimScreen, which must leave the pixels alone as well.
    const auto plain = Fb().pixels;
    DimScreen(255);
    UndimScreen();
    EXPECT_EQ(Fb().pixels, plain);
    Win.WindowsVersionCode = 610;
    DimScreen(160);
    EXPECT_EQ(Fb().pixels, plain);
    UndimScreen();
    EXPECT_EQ(Fb().pixels, plain);
}

TEST_F(AreasTest, SavedAreasTakeTheirSizeAsADistance) {
    TBitmap b = 0;
    CopyScreenToBitmap(10, 10, 5, 5, b);
    ASSERT_NE(BitmapSurface(b), nullptr);
    // The value 5 yields 4 pixels each way: columns and rows 10 to 13, so surface pixel (3, 3) is
    // screen pixel (13, 13).
    EXPECT_EQ(BitmapSurface(b)->width, 4);
    EXPECT_EQ(BitmapSurface(b)->height, 4);
    EXPECT_EQ(BitmapSurface(b)->At(3, 3), Px(13, 13));
    const uint32_t saved = Px(10, 10);
    // Blackening the surroundings makes the restored part stand out: (10, 10) gets its colour
    // back, while (14, 10), the first column beyond it, stays 0.
    FillRectangleRgb(0, 0, 50, 50, 0);
    DrawAndFreeSavedBitmap(10, 10, b);
    // The call gives up the bitmap and clears the caller's handle, so b must not be drawn a second
    // time.
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(Px(10, 10), saved);
    EXPECT_EQ(Px(14, 10), 0u);
    // Partly outside the screen: the part that exists is saved.
    TBitmap edge = 0;
    CopyScreenToBitmap(-5, -5, 4, 4, edge);
    // Counted from the corner (-5, -5), this is screen pixel (0, 0), black since the fill above.
    EXPECT_EQ(BitmapSurface(edge)->At(5, 5), 0u);
    FreeSavedBitmap(edge);
    EXPECT_EQ(edge, 0u);
}

TEST_F(AreasTest, NamedBitmapsComeFromThePictureArchives) {
    // Gives each pixel a colour of its own, from 0x100010 at (0, 0) to 0x300020 at (2, 1), so
    // swapped axes or upside-down rows would be noticed.
    auto small = [](int x, int y) {
        return static_cast<uint32_t>(0x100000 * (x + 1) + 0x10 * (y + 1));
    };
    WriteFile("Resourc1.DAT",
              MakeArchive({{"KNOPF", MakeBmp(3, 2, small)},
                           {"BIG", MakeBmp(72, 72, [](int, int) { return 0xC0C0C0u; })},
                           {"EDGE", MakeBmp(71, 72, [](int, int) { return 0xC0C0C0u; })}}));
    // The underscore in the requested name is not part of the stored one: _GrafInvers finds
    // GRAFINVERS in this archive, while the plain names in this test are found in Resourc1.DAT.
    WriteFile("Resourc0.DAT", MakeArchive({{"GRAFINVERS", MakeBmp(16, 16, [](int x, int) {
                                                return x < 8 ? 0xFFFFFFu : 0u;
                                            })}}));
    DrawNamedBitmap(20, 20, 3, 2, "knopf", host::RopSrcCopy);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Px(20 + x, 20 + y), small(x, y));
    DrawNamedBitmap(40, 40, 16, 16, "_GrafInvers", host::RopSrcCopy);
    EXPECT_EQ(Px(40, 40), 0xFFFFFFu);
    EXPECT_EQ(Px(55, 55), 0u);
    // The inverting copy.
    DrawNamedBitmap(40, 40, 16, 16, "_GRAFINVERS", host::RopNotSrcCopy);
    // RopNotSrcCopy writes the complement of the picture and ignores what was on the screen, so
    // white arrives as 0.
    EXPECT_EQ(Px(40, 40), 0u);

    // Keyed: up to 5160 pixels every key pixel takes the replacement; larger ones keep it.
    DrawNamedBitmapKeyed(100, 100, 71, 72, "EDGE", 0xC0C0C0, 0x123456);
    EXPECT_EQ(Px(100, 100), 0x123456u);
    EXPECT_EQ(Px(170, 171), 0x123456u);
    DrawNamedBitmapKeyed(200, 100, 72, 72, "BIG", 0xC0C0C0, 0x123456);
    EXPECT_EQ(Px(200, 100), 0xC0C0C0u);
    EXPECT_EQ(Px(271, 171), 0xC0C0C0u);

    // Missing names draw nothing and are journaled once.
    WriteFile("MENUREC.TXT", "");
    const auto before = Fb().pixels;
    DrawNamedBitmap(0, 0, 10, 10, "NOPE", host::RopSrcCopy);
    DrawNamedBitmap(0, 0, 10, 10, "NOPE", host::RopSrcCopy);
    DrawNamedBitmapKeyed(0, 0, 10, 10, "_NOPE", 0, 0);
    EXPECT_EQ(LoadNamedBitmap(""), 0u);
    EXPECT_EQ(Fb().pixels, before);
    const std::string journal = ReadFile("MENUREC.TXT");
    // The message is looked up, not written out here, so the search follows the language in use.
    const std::string missing = LanguageWord(kWordPictureMissing).str();
    size_t first = journal.find(missing + " NOPE");
    ASSERT_NE(first, std::string::npos);
    // The search starts behind the first hit, so the second request for NOPE must have left no
    // line. The entry for _NOPE cannot match, because the blank is followed by an underscore
    // there.
    EXPECT_EQ(journal.find(missing + " NOPE\r", first + 1), std::string::npos);
    EXPECT_NE(journal.find(missing + " _NOPE"), std::string::npos);
}

// A place of its own size takes the key's picture of that size when the archive holds one, else
// the key's own picture; a key drawn only for another size is missing at 16 pixels.
TEST_F(AreasTest, APlaceOfItsOwnSizeTakesTheKeysPictureOfThatSize) {
    // The inner function takes c by value because it is called after plain has returned.
    auto plain = [](uint32_t c) { return [c](int, int) { return c; }; };
    // One number after the @ means a square, two mean width and height, and the x between them may
    // be in either case.
    WriteFile("Resourc1.DAT", MakeArchive({{"ROT", MakeBmp(16, 16, plain(0x110000))},
                                           {"ROT@32", MakeBmp(32, 32, plain(0x220000))},
                                           {"ROT@32x16", MakeBmp(32, 16, plain(0x330000))},
                                           {"WIDE@40X20", MakeBmp(40, 20, plain(0x440000))}}));
    WriteFile("MENUREC.TXT", "");
    struct Case {
        const char* key;
        int16_t w, h;
        uint32_t colour; // 0: nothing drawn
        int drawnW, drawnH;
    } cases[] = {
        {"rot", 16, 16, 0x110000, 16, 16},  {"Rot", 32, 32, 0x220000, 32, 32},
        {"ROT", 32, 16, 0x330000, 32, 16},  {"rot", 72, 48, 0x110000, 16, 16},
        {"wide", 40, 20, 0x440000, 40, 20}, {"WIDE", 16, 16, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.w) + " x " +
                     std::to_string(c.h));
        // Removes the picture of the previous case, which was painted at the same place.
        Noise();
        const auto before = Fb().pixels;
        DrawNamedBitmap(100, 100, c.w, c.h, c.key, host::RopSrcCopy);
        if (c.colour == 0) {
            EXPECT_EQ(Fb().pixels, before);
            continue;
        }
        // The picture covers exactly its own size from the place's corner.
        EXPECT_GT(Changed(before), 0);
        // The scan goes one pixel beyond the place on each side. For "rot" at 72 x 48 it also
        // covers the part of the place that the 16 x 16 picture leaves untouched.
        for (int y = 99; y <= 100 + c.h; ++y)
            for (int x = 99; x <= 100 + c.w; ++x) {
                const bool inside =
                    x >= 100 && y >= 100 && x < 100 + c.drawnW && y < 100 + c.drawnH;
                if (inside) {
                    ASSERT_EQ(Px(x, y), c.colour) << x << "," << y;
                } else {
                    ASSERT_EQ(Px(x, y), before[static_cast<size_t>(y * Fb().width + x)])
                        << x << "," << y;
                }
            }
    }
    const std::string journal = ReadFile("MENUREC.TXT");
    const std::string missing = LanguageWord(kWordPictureMissing).str();
    EXPECT_NE(journal.find(missing + " WIDE"), std::string::npos);
    // A size without a picture of its own is no reason for a journal line as long as the key's own
    // picture could be drawn.
    EXPECT_EQ(journal.find(missing + " rot"), std::string::npos);
    EXPECT_EQ(journal.find(missing + " ROT"), std::string::npos);
}

TEST_F(AreasTest, PictureArchiveDirectoryIsChecked) {
    WriteFile("Test.DAT", MakeArchive({{"ONE", "abc"}, {"TWO", "defgh"}}));
    TPictureArchive a;
    // The file was written as Test.DAT, so opening it also shows that case in file names does not
    // matter.
    ASSERT_TRUE(OpenPictureArchive("TEST.dat", a));
    EXPECT_EQ(FindPictureEntry(a, "two"), 1);
    EXPECT_EQ(FindPictureEntry(a, ""), -1); // the end marker names nothing
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadPictureEntry(a, 1, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "defgh");
    // Index 2 is the end marker, which has an offset but no picture; -1 is what FindPictureEntry
    // returns for an unknown name, so that result is refused too.
    EXPECT_FALSE(ReadPictureEntry(a, 2, bytes));
    EXPECT_FALSE(ReadPictureEntry(a, -1, bytes));

    // Offsets beyond the file, running backwards, or a count larger than the file: refused.
    std::string bad = MakeArchive({{"ONE", "abc"}, {"TWO", "defgh"}});
    std::string beyond = bad;
    int32_t far = 1000;
    // A directory entry has 44 bytes with its offset at 40, so this hits the end marker and turns
    // its 8 into 1000, far behind the data.
    std::memcpy(&beyond[11 + 44 * 2 + 40], &far, 4);
    std::string backwards = bad;
    int32_t back = 1;
    // Entry 1 moves from 3 to 1, and the next line sets the low byte of entry 0's offset to 2, so
    // the offsets run 2, 1, 8.
    std::memcpy(&backwards[11 + 44 * 1 + 40], &back, 4);
    backwards[11 + 40] = 2;
    std::string count = bad;
    int32_t many = 1000000;
    std::memcpy(&count[7], &many, 4);
    for (const auto& file : {beyond, backwards, count, std::string("short")}) {
        WriteFile("Bad.DAT", file);
        EXPECT_FALSE(OpenPictureArchive("Bad.DAT", a));
        // The record still held Test.DAT, which does contain ONE; a failed open must not leave
        // those old entries findable.
        EXPECT_EQ(FindPictureEntry(a, "ONE"), -1);
    }
    EXPECT_FALSE(OpenPictureArchive("Missing.DAT", a));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
