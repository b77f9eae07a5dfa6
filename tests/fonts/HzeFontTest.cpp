// The current font: names, selection, empty fonts, glyph records, widths and glyph replacement.
#include "tests/fonts/FontFixtures.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"

#include <cerrno>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The base name is what follows the last backslash and stops at the first '.', so "Abc.def.ghi"
// gives "Abc". It is cut to 12 characters, as "ABCDEFGHIJKLMNOP" shows, and an empty base name
// gives the default font's file name.
TEST(FontNames, MakeFontFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "G1500010.HZE"},
        {"C:\\FONTS\\Block.ttf", "Block.HZE"},
        {"Abc.def.ghi", "Abc.HZE"},
        {"NEU", "NEU.HZE"},
        {"G1500010.HZE", "G1500010.HZE"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL.HZE"},
        {"FONTS\\X", "FONTS\\X.HZE"}, // without a '.' the folder stays
        {".HZE", "G1500010.HZE"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(MakeFontFileName(in).view(), out) << in;
}

class FontEngineTest : public FontTest {};

// 'A' has three 16-bit elements of 5 bytes, 'B' two float elements of 9, so the glyphs take 15 and
// 18 bytes. Later tests count on these sizes and on the 3 and 2 points the glyphs render to. The
// space has a width but no glyph.
RawFont SimpleFont() {
    RawFont f;
    f.Glyph('A', Bytes().P16(11, 0, 0).P16(10, 3, 10).P16(10, 6, 0)).Width('A', 6);
    f.Glyph('B', Bytes().PF(126, 0, 0).PF(127, 0, 10)).Width('B', 5);
    f.Width(' ', 4);
    f.header.DisplayName = "Test";
    return f;
}

// The current name decides whether the disk is read. Width 6 is still returned after the file says
// 7, and 7 shows only once FreeFontBuffers has cleared the name.
TEST_F(FontEngineTest, SelectingReadsTheFileOnceUntilTheBuffersAreFreed) {
    RawFont f = SimpleFont();
    PutFont("T1.HZE", f);
    SelectFontFile("T1");
    EXPECT_EQ(GetCurrentFontName().view(), "T1.HZE");
    EXPECT_TRUE(GlyphExists('A'));
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 6.0f);
    // Changed on disk: selecting the current name again reads nothing.
    f.Width('A', 7);
    WriteFile("T1.HZE", f.Image());
    SelectFontFile("T1.HZE");
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 6.0f);
    FreeFontBuffers();
    EXPECT_TRUE(GetCurrentFontName().Empty());
    SelectFontFile("T1.HZE");
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 7.0f);
}

// SelectFontFile creates a missing font only when its name is short: "NEU" gets a file, the ten
// letters of "ABCDEFGHIJ" do not. In the second case the current name is cleared, and that alone
// keeps RenderGlyph from drawing with the header still in memory.
TEST_F(FontEngineTest, AMissingShortNameBecomesAnEmptyFontALongOneNothing) {
    SelectFontFile("NEU");
    EXPECT_EQ(GetCurrentFontName().view(), "NEU.HZE");
    std::string bytes = ReadFile("NEU.HZE");
    // An empty font is the bare default header, with no glyph data and no kerning table behind it.
    ASSERT_EQ(bytes.size(), size_t(kHzeHeaderSize));
    THzeHeader def;
    FillDefaultHzeHeader(def);
    EXPECT_EQ(0, std::memcmp(bytes.data(), &def, sizeof def));
    EXPECT_FALSE(GlyphExists('A'));

    RawFont f = SimpleFont();
    PutFont("T1.HZE", f);
    SelectFontFile("T1");
    SelectFontFile("ABCDEFGHIJ");
    EXPECT_TRUE(GetCurrentFontName().Empty());
    EXPECT_FALSE(std::filesystem::exists(Path("ABCDEFGHIJ.HZE")));
    // The header of the font before stays in memory, as the editor expects ...
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 6.0f);
    // ... but nothing is rendered from it without a current font.
    TGlyphPlacement pl;
    pl.Code = 'A';
    pl.OutputArray = &out_;
    RenderGlyph(pl);
    EXPECT_EQ(out_.Count, 0);
}

// A file that can be read but is too short for a header is overwritten on disk, not just ignored.
// The next test holds the opposite case, where an I/O error must leave the file as it is.
TEST_F(FontEngineTest, AFileShorterThanAHeaderIsReplacedByAnEmptyFont) {
    WriteFile("SHORT.HZE", std::string(1000, 'x'));
    SelectFontFile("SHORT");
    EXPECT_EQ(ReadFile("SHORT.HZE").size(), size_t(kHzeHeaderSize));
    EXPECT_EQ(FontEngine.Header.DisplayName.view(), "KeinName");
}

TEST_F(FontEngineTest, AFontThatCannotBeReadIsNotOverwritten) {
    OpenWindow();
    RawFont f = SimpleFont();
    const std::string image = f.Image();
    WriteFile("T1.HZE", image);
    for (host::FileOp op : {host::FileOp::Open, host::FileOp::Read}) {
        // The buffers are freed in each round so that the selection really goes to the disk and
        // meets the fault.
        FreeFontBuffers();
        host::InjectFileFault({op, "T1.HZE", EIO, 1});
        AnswerBox(); // the file layer reports the error
        SelectFontFile("T1");
        host::ClearFileFaults();
        EXPECT_TRUE(GetCurrentFontName().Empty());
        // A failed open or read must not be taken for a missing or short file, since either of
        // those would put an empty font in place of the user's glyphs.
        EXPECT_EQ(ReadFile("T1.HZE"), image);
    }
    PendingErrorCode = Code(ErrorCode::None);
}

// 65535 bytes is the largest glyph data kept in memory; one byte more and it is read from the
// file. Both sizes hold one move and 13106 lines, 13107 elements of 5 bytes. At 65536 a single
// zero byte is left over, and op 0 ends the glyph.
TEST_F(FontEngineTest, GlyphDataIsCachedUpTo65535Bytes) {
    for (int size : {65535, 65536}) {
        RawFont f;
        Bytes big;
        big.P16(11, 0, 0);
        while (static_cast<int>(big.b.size()) + 5 <= size) big.P16(10, 1, 1);
        big.b.resize(static_cast<size_t>(size), 0); // the rest is no element
        f.Glyph('A', big);
        PutFont("BIG.HZE", f);
        SelectFontFile("BIG");
        EXPECT_EQ(HzeDataSize(FontEngine.Header), size);
        EXPECT_EQ(FontEngine.DataCached, size <= 65535) << size;
        // Rendering works either way, from the cache or from the file.
        TGlyphPlacement pl;
        pl.Code = 'A';
        pl.OutputArray = &out_;
        // RenderGlyph appends to the output array, so the count goes back to zero before the
        // second size is rendered.
        out_.Count = 0;
        RenderGlyph(pl);
        EXPECT_EQ(out_.Count, 1 + (size - 5) / 5) << size;
    }
}

TEST_F(FontEngineTest, CharWidthsRoundToHundredthsAndReachTheFile) {
    RawFont f = SimpleFont();
    PutFont("T1.HZE", f);
    SelectFontFile("T1");
    // Widths are stored as whole hundredths: 6.017 becomes 601.7, is rounded to 602 and reads back
    // as 6.02. The file is read right afterwards to show that the header is written at once,
    // without a separate save.
    SetCharWidth(65, 6.017f);
    EXPECT_EQ(+IndexEntry(FontEngine.Header, 65).Width, 602);
    EXPECT_FLOAT_EQ(GetCharWidth(65), 6.02f);
    EXPECT_EQ(GetCharWidth(31), 0.0f);
    std::string bytes = ReadFile("T1.HZE");
    THzeHeader h;
    std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
    EXPECT_EQ(+IndexEntry(h, 65).Width, 602);
    SetCharWidth(20, 3.0f); // below 32: nothing
    EXPECT_EQ(ReadFile("T1.HZE"), bytes);
}

TEST_F(FontEngineTest, HeaderRoundTripsByteForByte) {
    // A header with every byte set, reals and flag included: a width change writes it back
    // exactly, apart from the width itself.
    RawFont f = SimpleFont();
    auto* raw = reinterpret_cast<uint8_t*>(&f.header);
    // The pattern runs from 64 at byte 0 to 162 at byte 14 with no value twice, so a byte that is
    // moved, dropped or normalized on the way through memory shows up in the comparison.
    for (int i = 0; i < 15; ++i) raw[i] = static_cast<uint8_t>(0x40 + i * 7);
    for (int i = 1398; i < kHzeHeaderSize; ++i) raw[i] = static_cast<uint8_t>(i * 13);
    f.header.DisplayName = "Rund";
    std::string original = f.Image();
    WriteFile("RT.HZE", original);
    SelectFontFile("RT");
    // The width is the one already stored, so the write goes through the normal path and yet the
    // whole file, glyph data included, must come out unchanged.
    SetCharWidth('B', 5.0f); // the same width
    EXPECT_EQ(ReadFile("RT.HZE"), original);
    // Only the header goes into the copy; the glyph data behind it is left out, hence the
    // comparison with the first kHzeHeaderSize bytes.
    WriteFontHeaderFile("COPY.HZE");
    EXPECT_EQ(ReadFile("COPY.HZE"), original.substr(0, kHzeHeaderSize));
}

// The element forms of the font are turned into plain records: float op 127 becomes a line (10)
// and op 8 an arc (13). The arc's 100, 0 and 9000 are hundredths, giving radius 1, start 0 and a
// sweep of 90 degrees, which is pi / 2 in the record.
TEST_F(FontEngineTest, ReadGlyphRecordsDecodesTheGlyph) {
    RawFont f = SimpleFont();
    f.Glyph('C', Bytes().P16(11, 1, 2).PF(127, 3, 4).Op(8).U16(100).U16(0).U16(9000).Op(99).P16(
                     10, 9, 9));
    PutFont("T1.HZE", f);
    SelectFontFile("T1");
    ReadGlyphRecords("G.TMP", 'C');
    auto recs = ReadRecords(ReadFile("G.TMP"));
    ASSERT_EQ(recs.size(), 3u); // op 99 ends the glyph
    EXPECT_EQ(recs[0].Op, 11);
    EXPECT_FLOAT_EQ(recs[0].X, 1);
    EXPECT_EQ(recs[1].Op, 10);
    EXPECT_FLOAT_EQ(recs[1].Y, 4);
    EXPECT_EQ(recs[2].Op, 13);
    EXPECT_FLOAT_EQ(recs[2].X, 1);
    EXPECT_FLOAT_EQ(recs[2].Z, static_cast<float>(3.14159265358979 / 2));
    // Code 31 lies below the first character and 'D' has no glyph. In both cases the target is
    // still rewritten as an empty file, so the records of 'C' from the call before cannot be
    // mistaken for the result.
    for (uint8_t code : {uint8_t(31), uint8_t('D')}) {
        ReadGlyphRecords("G.TMP", code);
        EXPECT_EQ(ReadFile("G.TMP").size(), 0u);
    }
}

TEST_F(FontEngineTest, DamagedValuesAreReadAsZeroAndReported) {
    OpenWindow();
    RawFont f = SimpleFont();
    // 200000 is beyond the 100000 that a coordinate may have. Only that value is replaced by zero;
    // the record itself and the ones after it are kept, and the message begins with the number of
    // values replaced.
    f.Glyph('C', Bytes().PF(126, 200000.0f, 1).PF(127, 2, 3));
    PutFont("T1.HZE", f);
    SelectFontFile("T1");
    AnswerBox();
    ReadGlyphRecords("G.TMP", 'C');
    auto recs = ReadRecords(ReadFile("G.TMP"));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_FLOAT_EQ(recs[0].X, 0.0f);
    EXPECT_EQ(FontEngine.DamagedValues, 1);
    EXPECT_EQ(FontEngine.LastMessage.view().substr(0, 3), "1\r\n");
}

// A glyph ends where the next code's offset begins, so a new length for 'A' moves the offsets of
// all later codes and the data size by the same delta. Here 'A' grows from 15 to 31 bytes and
// delta is 16, while its own offset and its width stay.
TEST_F(FontEngineTest, ReplaceGlyphShiftsTheOffsetsAndKeepsTheRest) {
    RawFont f = SimpleFont();
    auto* raw = reinterpret_cast<uint8_t*>(&f.header);
    // These seven bytes do not concern the glyph. They get odd values so that the check further
    // down shows them carried over from the old header and not filled with defaults.
    for (int i = 8; i < 15; ++i) raw[i] = static_cast<uint8_t>(i * 31); // reals and flag
    f.Glyph('Z', Bytes().P16(11, 1, 1).P16(10, 2, 2));
    f.kerningTable.assign(kHzeKerningTableSize, 3);
    PutFont("T1.HZE", f);
    SelectFontFile("T1");
    ASSERT_TRUE(FontEngine.Kerning && FontEngine.Kerning->Present);
    const int32_t oldA = IndexEntry(FontEngine.Header, 'A').Offset,
                  oldB = IndexEntry(FontEngine.Header, 'B').Offset;
    const int32_t oldZ = IndexEntry(FontEngine.Header, 'Z').Offset,
                  oldD = HzeDataSize(FontEngine.Header);
    const int32_t oldSize = oldB - oldA;

    WriteFile("V.TMP",
              RecordBytes({Rec(11, 0, 0), Rec(10, 1, 1), Rec(13, 1, 0, 3), Rec(12, 5, 5)}));
    ReplaceGlyph("V.TMP", 'A');
    const int32_t n = 9 + 9 + 13; // op 12 has no element
    const int32_t delta = n - oldSize;
    EXPECT_EQ(+IndexEntry(FontEngine.Header, 'A').Offset, oldA);
    EXPECT_EQ(+IndexEntry(FontEngine.Header, 'B').Offset, oldB + delta);
    EXPECT_EQ(+IndexEntry(FontEngine.Header, 'Z').Offset, oldZ + delta);
    EXPECT_EQ(HzeDataSize(FontEngine.Header), oldD + delta);
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 6.0f);
    std::string bytes = ReadFile("T1.HZE");
    // The class kerning table stays behind the new data, and stays in use.
    ASSERT_EQ(bytes.size(), size_t(kHzeHeaderSize + oldD + delta + kHzeKerningTableSize));
    EXPECT_EQ(bytes.substr(kHzeHeaderSize + oldD + delta), std::string(kHzeKerningTableSize, 3));
    EXPECT_EQ(bytes.substr(8, 7), std::string(reinterpret_cast<char*>(raw + 8), 7));
    EXPECT_TRUE(FontEngine.Kerning->Present);
    EXPECT_EQ(FontEngine.Kerning->Table.Values[100], 3);
    // The glyphs around it read as before.
    ReadGlyphRecords("G.TMP", 'Z');
    auto z = ReadRecords(ReadFile("G.TMP"));
    ASSERT_EQ(z.size(), 2u);
    EXPECT_FLOAT_EQ(z[1].X, 2.0f);
    ReadGlyphRecords("G.TMP", 'A');
    auto a = ReadRecords(ReadFile("G.TMP"));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[2].Op, 13);
    EXPECT_FLOAT_EQ(a[2].Z, 3.0f);

    // An empty vector file removes the glyph.
    WriteFile("E.TMP", "");
    // The 31 bytes just written are removed again, so the data ends 15 bytes shorter than at the
    // start. 'A' then has the same offset as 'B', which is how the index marks a code without a
    // glyph.
    ReplaceGlyph("E.TMP", 'A');
    EXPECT_FALSE(GlyphExists('A'));
    EXPECT_EQ(+IndexEntry(FontEngine.Header, 'B').Offset, oldA);
    EXPECT_EQ(HzeDataSize(FontEngine.Header), oldD - oldSize);
}

// 255 is the last character, so its end is not another glyph's start but the data size, held in
// index entry 256. Replacing 5 bytes by two float elements of 9 must move that entry too, or the
// new glyph would be cut short.
TEST_F(FontEngineTest, ReplaceGlyphOfCode255EndsTheData) {
    RawFont f = SimpleFont();
    f.Glyph(255, Bytes().P16(11, 0, 0));
    PutFont("T1.HZE", f);
    SelectFontFile("T1");
    const int32_t oldD = HzeDataSize(FontEngine.Header);
    WriteFile("V.TMP", RecordBytes({Rec(11, 0, 0), Rec(10, 1, 1)}));
    ReplaceGlyph("V.TMP", 255);
    EXPECT_EQ(HzeDataSize(FontEngine.Header), oldD - 5 + 18);
    EXPECT_EQ(ReadFile("T1.HZE").size(), size_t(kHzeHeaderSize + oldD - 5 + 18));
    EXPECT_TRUE(GlyphExists(255));
}

// A missing record file is not the same as an empty one: an empty file removes the glyph, a
// missing one changes nothing. Code 20 is below 32 and has no index entry to replace.
TEST_F(FontEngineTest, ReplaceGlyphLeavesTheFontAloneWithoutItsRecords) {
    RawFont f = SimpleFont();
    PutFont("T1.HZE", f);
    SelectFontFile("T1");
    const std::string before = ReadFile("T1.HZE");
    ReplaceGlyph("MISSING.TMP", 'A');
    ReplaceGlyph("V.TMP", 20);
    EXPECT_EQ(ReadFile("T1.HZE"), before);
    EXPECT_TRUE(GlyphExists('A'));
}

TEST_F(FontEngineTest, AFailedWriteLeavesTheOldFont) {
    OpenWindow();
    RawFont f = SimpleFont();
    PutFont("T1.HZE", f);
    SelectFontFile("T1");
    const std::string before = ReadFile("T1.HZE");
    // The header in memory is kept for comparison because the offsets must not move unless the
    // file has been written. Otherwise the index would no longer match the data on disk.
    const THzeHeader header = FontEngine.Header;
    WriteFile("V.TMP", RecordBytes({Rec(11, 0, 0), Rec(10, 1, 1)}));
    // The fault hits the work file "T1.HZE~", where the new font is built first. The old file is
    // only replaced once that is complete, so a full disk costs nothing but the work file, which
    // is removed.
    host::InjectFileFault({host::FileOp::Write, "T1.HZE~", ENOSPC, 1});
    AnswerBox(); // the file layer reports the error
    ReplaceGlyph("V.TMP", 'A');
    host::ClearFileFaults();
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_EQ(ReadFile("T1.HZE"), before);
    EXPECT_EQ(0, std::memcmp(&header, &FontEngine.Header, sizeof header));
    EXPECT_FALSE(std::filesystem::exists(Path("T1.HZE~")));
    // Without the fault the glyph is replaced and no work file is left.
    ReplaceGlyph("V.TMP", 'A');
    EXPECT_NE(ReadFile("T1.HZE"), before);
    EXPECT_FALSE(std::filesystem::exists(Path("T1.HZE~")));
}

TEST_F(FontEngineTest, EncodeGlyphElementsAppendsDrawingRecordsOnly) {
    RawFont f = SimpleFont();
    PutFont("T1.HZE", f);
    WriteFile("V.TMP", RecordBytes({Rec(11, 0, 0), Rec(127, 1, 1), Rec(128, 1, 0), Rec(10, 2, 2)}));
    TFile out;
    AssignFileChecked(out, "OUT.BIN");
    RewriteFileChecked(out, 1);
    // The counter starts at 5 to show that the written length is added to it, not stored in it.
    // Ops 127 and 128 are skipped and code 31 writes nothing, which leaves the move and the line
    // with 9 bytes each.
    int32_t counter = 5;
    EncodeGlyphElements("V.TMP", out, 'A', counter);
    EncodeGlyphElements("V.TMP", out, 31, counter);
    CloseFileChecked(out);
    EXPECT_EQ(counter, 5 + 18);
    EXPECT_EQ(ReadFile("OUT.BIN").size(), 18u);
}

TEST_F(FontEngineTest, ADamagedIndexReadsOnlyTheDataThatExists) {
    OpenWindow();
    RawFont f = SimpleFont();
    std::string image = f.Image();
    // 'B' claims to reach far past the end, and the data size is a lie.
    THzeHeader h;
    std::memcpy(static_cast<void*>(&h), image.data(), sizeof h);
    const int32_t dataSize = HzeDataSize(h);
    // Entry 256 holds the data size, so the loop up to 256 falsifies it along with the glyph
    // offsets. SoundDataSize must then come from the length of the file, not from the index.
    for (int c = 'B' + 1; c <= 256; ++c) IndexEntry(h, c).Offset = 1000000;
    IndexEntry(h, 'Q').Offset = -50; // and one glyph starts before the data
    std::memcpy(image.data(), &h, sizeof h);
    WriteFile("BAD.HZE", image);
    FreeFontBuffers();
    AnswerBox();
    SelectFontFile("BAD");
    EXPECT_EQ(FontEngine.SoundDataSize, dataSize);
    EXPECT_GE(FontEngine.DamagedGlyphs, 1);
    TGlyphPlacement pl;
    pl.OutputArray = &out_;
    // The counter is an int because a uint8_t would wrap to 0 after 255 and the loop would not
    // end. Both readers, rendering and records, go over each code, since both have to stay within
    // the data.
    for (int c = 32; c <= 255; ++c) {
        pl.Code = static_cast<uint16_t>(c);
        RenderGlyph(pl);
        ReadGlyphRecords("G.TMP", static_cast<uint8_t>(c));
    }
    // 'A' is whole, 'B' is what the data holds of it; nothing else.
    ASSERT_EQ(out_.Count, 3 + 2);
    EXPECT_FLOAT_EQ(out_.Items[4].Y, 10.0f);
    // Selected again later, the damage is not reported again.
    FreeFontBuffers();
    FontEngine.LastMessage = "";
    SelectFontFile("BAD");
    EXPECT_TRUE(FontEngine.LastMessage.Empty());
}

TEST_F(FontEngineTest, ATruncatedFileEndsItsLastGlyphAtTheLastWholeElement) {
    OpenWindow();
    RawFont f = SimpleFont();
    std::string image = f.Image();
    // The line of 'B' takes 9 bytes and 7 are left, too few for the element, so decoding stops
    // after the move. 'A' lies before the cut and still gives its 3 points.
    image.resize(image.size() - 2); // the line of 'B' is cut
    WriteFile("CUT.HZE", image);
    FreeFontBuffers();
    AnswerBox();
    SelectFontFile("CUT");
    ReadGlyphRecords("G.TMP", 'B');
    auto recs = ReadRecords(ReadFile("G.TMP"));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(+recs[0].Op, 11);
    TGlyphPlacement pl;
    pl.OutputArray = &out_;
    pl.Code = 'B';
    RenderGlyph(pl);
    EXPECT_EQ(out_.Count, 0); // a move alone draws nothing
    pl.Code = 'A';
    RenderGlyph(pl);
    EXPECT_EQ(out_.Count, 3);
}

// Selecting the same name would keep the old width, as the first selection test shows.
// ReloadFontHeader is the way to pick up a changed file while the font stays current.
TEST_F(FontEngineTest, ReloadFontHeaderReadsTheFileAgain) {
    RawFont f = SimpleFont();
    PutFont("T1.HZE", f);
    SelectFontFile("T1");
    f.Width('A', 9);
    WriteFile("T1.HZE", f.Image());
    ReloadFontHeader();
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 9.0f);
}

// Unlike SelectFontFile, SelectTextFont does not create a missing font. It returns false and makes
// the default font current. The two fonts give 'A' the widths 6 and 1, so the width tells which
// header is really loaded.
TEST_F(FontEngineTest, AMissingTextFontFallsBackToTheDefaultFont) {
    OpenWindow();
    RawFont def = SimpleFont();
    PutFont("G1500010.HZE", def);
    RawFont other;
    other.Glyph('A', Bytes().P16(11, 0, 0).P16(10, 1, 0)).Width('A', 1);
    PutFont("OTHER.HZE", other);
    SelectFontFile("OTHER");
    AnswerBox();
    EXPECT_FALSE(SelectTextFont("GONE.HZE"));
    EXPECT_EQ(GetCurrentFontName().view(), "G1500010.HZE");
    EXPECT_FALSE(std::filesystem::exists(Path("GONE.HZE")));
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 6.0f);
    EXPECT_NE(FontEngine.LastMessage.view().find("GONE.HZE"), std::string_view::npos);
    // Reported once, not at every redraw.
    FontEngine.LastMessage = "";
    SelectFontFile("OTHER");
    EXPECT_FALSE(SelectTextFont("GONE.HZE"));
    EXPECT_TRUE(FontEngine.LastMessage.Empty());

    // Without the default font there is nothing to set with: not the font before either.
    std::filesystem::remove(Path("G1500010.HZE"));
    // OTHER is made current first so that a leftover would show: its width 1 must become 0. Here
    // the header is dropped along with the name, while a failed SelectFontFile keeps it.
    SelectFontFile("OTHER");
    EXPECT_FALSE(SelectTextFont("GONE.HZE"));
    EXPECT_TRUE(GetCurrentFontName().Empty());
    EXPECT_FALSE(std::filesystem::exists(Path("G1500010.HZE")));
    EXPECT_EQ(GetCharWidth('A'), 0.0f);
    TGlyphPlacement pl;
    pl.Code = 'A';
    pl.OutputArray = &out_;
    RenderGlyph(pl);
    EXPECT_EQ(out_.Count, 0);
}

TEST_F(FontEngineTest, MakeNewFontFileNameAsksBeforeReplacing) {
    EXPECT_EQ(MakeNewFontFileName("C:\\X\\Neuer Font.ttf").view(), "Neuer Font.HZE");
    WriteFile("TAKEN.HZE", "x");
    // The question goes through a replaceable function, so the test can answer it without a
    // window. A "no" gives an empty name, which the caller has to take as a cancel.
    FontEngine.AskYesNo = [](std::string_view) { return false; };
    EXPECT_TRUE(MakeNewFontFileName("TAKEN").Empty());
    EXPECT_TRUE(std::filesystem::exists(Path("TAKEN.HZE")));
    EXPECT_EQ(FontEngine.LastMessage.view().substr(0, 11), "TAKEN.HZE\r\n");
    FontEngine.AskYesNo = [](std::string_view) { return true; };
    EXPECT_EQ(MakeNewFontFileName("TAKEN").view(), "TAKEN.HZE");
    // The old font is replaced by the new one once that is whole, not deleted before.
    EXPECT_TRUE(std::filesystem::exists(Path("TAKEN.HZE")));
}

// The file holds a single byte, so only its existence counts here and the content is not checked.
// A name without a file clears the current one instead of keeping NAMED.HZE.
TEST_F(FontEngineTest, SetCurrentFontNameTakesTheNameOfAnExistingFile) {
    WriteFile("NAMED.HZE", "x");
    SetCurrentFontName("NAMED.HZE");
    EXPECT_EQ(GetCurrentFontName().view(), "NAMED.HZE");
    SetCurrentFontName("NOPE.HZE");
    EXPECT_TRUE(GetCurrentFontName().Empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
