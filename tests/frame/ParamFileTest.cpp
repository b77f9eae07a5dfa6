// The parameter file: group layout, loading with its checks, the verified save.
#include "platform/ParamFile.h"
#include "frame/ParamLoad.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HMedia.h"
#include "platform/HMessages.h"
#include "platform/ParamDefaults.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "tests/support/KillAtStep.h"
#include "tests/support/Session.h"
#include "vectordata/LayerFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using Bytes = std::vector<uint8_t>;

TEST(ParamGroups, OffsetsFollowTheGroupTable) {
    // The offsets as the layout table lists them; the sizes are the differences.
    const int32_t offsets[84] = {
        152,   317,   760,   1606,  1732,  1929,  4791,  4803,  4910,  4941,  5197,  5453,
        5709,  5965,  6221,  14552, 42552, 42612, 42661, 42878, 42929, 43185, 43745, 47820,
        47848, 47882, 47969, 48225, 48594, 48881, 48904, 48926, 48933, 49052, 49258, 49514,
        49602, 49614, 53616, 53776, 54032, 54544, 55056, 55173, 55254, 55697, 56117, 56379,
        56390, 56411, 56667, 56923, 57179, 57696, 57957, 57967, 57975, 58179, 58221, 58342,
        58367, 58387, 58643, 58658, 58675, 61235, 61705, 61731, 61987, 62149, 62152, 62312,
        62318, 62322, 62578, 62928, 64587, 64605, 65191, 65201, 65351, 69176, 69180, 69216,
    };
    // For each group but the last, the size must equal the distance to the next offset. Group 71
    // runs from 62312 to 62318 and so has 6 bytes. Group 83 has no successor, so the image's end
    // at 69490 takes that place.
    for (int16_t n = 0; n < 84; ++n) {
        EXPECT_EQ(GetParamGroupOffset(n), offsets[n]) << n;
        EXPECT_EQ(GetParamGroupSize(n), (n == 83 ? 69490 : offsets[n + 1]) - offsets[n]) << n;
    }
    struct Case {
        int16_t n;
        int32_t offset;
    };
    // A group number outside the table is held to an end of the image: 0 for negative numbers,
    // 69490 from 84 on. The extreme int16_t values make sure that no arithmetic on the number
    // overflows on the way.
    for (Case c :
         {Case{-32768, 0}, Case{-5, 0}, Case{-1, 0}, Case{0, 152}, Case{1, 317}, Case{14, 6221},
          Case{15, 14552}, Case{83, 69216}, Case{84, 69490}, Case{999, 69490}, Case{32767, 69490}})
        EXPECT_EQ(GetParamGroupOffset(c.n), c.offset) << c.n;
    // Taken as a plain difference of offsets, group -1 would get the 152 bytes in front of group
    // 0. The size must be 0 instead, so that a copy with a bad number moves nothing.
    EXPECT_EQ(GetParamGroupSize(-1), 0);
    EXPECT_EQ(GetParamGroupSize(84), 0);
}

// Fixture for loading and saving in the session's own folder. It starts without a parameter file
// and works on whole byte images, so that a test can state that nothing but the intended bytes
// changed.
class ParamFile : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Each test starts as a first start would. Removing a file that is not there is no error
        // for std::filesystem::remove.
        std::filesystem::remove(Path("Vumo.PAR"));
        WriteFile("MENUREC.TXT", ""); // the journal, as start-up leaves it
    }
    // Copies the live image, so later changes to it do not reach the copy. An image must exist,
    // which means a load or SetDefaultParams has to come first.
    Bytes Image() const {
        return Bytes(Params.Image->bytes, Params.Image->bytes + kParamImageSize);
    }
    // The string carries its own length, so zero bytes in the file do not cut it short.
    Bytes FileBytes(const std::string& name) const {
        std::string s = ReadFile(name);
        return Bytes(s.begin(), s.end());
    }
    void WriteBytes(const std::string& name, const Bytes& b) const {
        WriteFile(name, std::string(b.begin(), b.end()));
    }
    // A full image of the defaults, as written by a save.
    Bytes DefaultImage() {
        // Overwrites the live image as a side effect. Tests that keep the result as a reference
        // therefore put Params back to a fresh state before they load.
        SetDefaultParams();
        return Image();
    }
    std::string Journal() const { return ReadFile("MENUREC.TXT"); }
};

TEST_F(ParamFile, GroupsCopyInAndOutOfTheImage) {
    // The buffer starts as 0xEE so that the zeros expected from the read cannot be there by
    // chance.
    Bytes none(6, 0xEE);
    ReadParamGroup(71, none.data(), 6); // no image yet: zeros, nothing read from nowhere
    EXPECT_EQ(none, Bytes(6, 0));
    WriteParamGroup(71, none.data(), 6); // and nothing written

    LoadParamFile();
    Bytes g(6, 0);
    g[0] = 9;
    g[5] = 7;
    WriteParamGroup(71, g.data(), 6);
    EXPECT_EQ(ReadParamGroupBytes(71), g);
    // 62312 is the start of group 71, so this confirms the place in the image itself and not just
    // that write and read agree with each other.
    EXPECT_EQ(Params.Image->bytes[62312], 9);
    // A copy that would run past the end of the image is cut there.
    Bytes tail(300, 0x11);
    // Group 83 starts at 69216, so 274 bytes are left before the end at 69490. The last 26 of
    // these 300 must be dropped.
    WriteParamGroup(83, tail.data(), 300);
    Bytes back(300, 0x22);
    // On reading, the part beyond the end is filled with zeros. The 0x22 put there beforehand must
    // be gone, so the caller never sees leftover bytes.
    ReadParamGroup(83, back.data(), 300);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 274), Bytes(274, 0x11));
    EXPECT_EQ(Bytes(back.begin() + 274, back.end()), Bytes(26, 0));
}

TEST_F(ParamFile, MissingFileGivesDefaultsQuietlyAndAnEmptyFile) {
    LoadParamFile();
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_TRUE(Params.LoadRepairs.empty());
    // The load creates the file but writes nothing into it. The defaults reach the disk with the
    // first save.
    EXPECT_EQ(std::filesystem::file_size(Path("Vumo.PAR")), 0u);
    EXPECT_EQ(Image(), DefaultImage());
    // A start that ended before its first save (no display, say) leaves that empty file: the
    // next start is a first start again, with no warning.
    LoadParamFile();
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_TRUE(Params.LoadRepairs.empty());
    EXPECT_EQ(Image(), DefaultImage());
}

TEST_F(ParamFile, DefaultsSurviveASaveAndALoad) {
    LoadParamFile();
    Bytes g3 = ReadParamGroupBytes(3);
    // Byte 60 of group 3 is the layer count. The defaults hold 32, so 12 shows that the reloaded
    // value came from the file.
    g3[60] = 12; // twelve layers
    WriteParamGroup(3, g3.data(), static_cast<uint16_t>(g3.size()));
    Bytes saved = Image();
    SaveParamFile();
    EXPECT_EQ(FileBytes("Vumo.PAR"), saved);
    // The backup copy exists just while a save is under way. After a successful save it must be
    // gone.
    EXPECT_FALSE(std::filesystem::exists(Path("VumoBak.PAR")));
    EXPECT_EQ(std::filesystem::file_size(Path("VumoAlt.PAR")), 0u); // the file before: empty

    // The state is thrown away so that the next load has to get its bytes from the disk.
    Params = TParamState{};
    LoadParamFile();
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(Image(), saved);
    // Layers count from 0, so twelve of them make 11 the highest.
    EXPECT_EQ(LayerFiles.HighestLayer, 11);
}

TEST_F(ParamFile, SecondSaveKeepsThePreviousFileAsAlternative) {
    LoadParamFile();
    SaveParamFile();
    Bytes first = FileBytes("Vumo.PAR");
    // The image has to change between the two saves. With equal contents, the test could not tell
    // whether the alternative holds the older or the newer file.
    Bytes g71(6, 3);
    WriteParamGroup(71, g71.data(), 6);
    SaveParamFile();
    EXPECT_EQ(FileBytes("VumoAlt.PAR"), first);
    EXPECT_EQ(FileBytes("Vumo.PAR"), Image());
    EXPECT_FALSE(std::filesystem::exists(Path("VumoBak.PAR")));
}

TEST_F(ParamFile, WrongSizeIsRebuiltFromDefaultsAndReported) {
    const Bytes defaults = DefaultImage();
    Params = TParamState{};
    // One byte too few, one too many, and a single byte. Size 0 is left out on purpose, because an
    // empty file counts as a first start and gives no warning.
    for (size_t size : {size_t{69489}, size_t{69491}, size_t{1}}) {
        SCOPED_TRACE(size);
        // Reset in each pass, since the code of the pass before would otherwise satisfy the check
        // below even if this load reported nothing.
        PendingErrorCode = Code(ErrorCode::None);
        WriteBytes("Vumo.PAR", Bytes(size, 0x33));
        LoadParamFile();
        EXPECT_EQ(Image(), defaults);
        EXPECT_EQ(std::filesystem::file_size(Path("Vumo.PAR")), 0u); // empty until the next save
        EXPECT_EQ(PendingErrorCode, kParamFileRepaired);             // start-up shows warning 4
        // The list is not cleared between the passes, so a count of 1 each time also shows that a
        // load starts its list of repairs anew.
        ASSERT_EQ(Params.LoadRepairs.size(), 1u);
    }
    EXPECT_NE(Journal().find("Vumo.PAR: wrong size"), std::string::npos);
}

// The counterpart of the repair tests: a file is kept byte for byte when its checked values are
// usable, however odd the rest looks.
TEST_F(ParamFile, RightSizedFileIsTakenAsItIsWhenItsValuesAreUsable) {
    Bytes any(kParamImageSize);
    // The fixed seed makes each run use the same bytes. It matters for checked values that are not
    // set below, such as the float at 53 of group 3: another seed could put an unusable number
    // there and cause a repair.
    std::mt19937 rng(7);
    for (auto& b : any) b = static_cast<uint8_t>(rng());
    // The checked values within their ranges; everything else arbitrary.
    auto put16 = [&](int16_t g, int off, int16_t v) {
        std::memcpy(&any[GetParamGroupOffset(g) + off], &v, 2);
    };
    auto put32 = [&](int16_t g, int off, int32_t v) {
        std::memcpy(&any[GetParamGroupOffset(g) + off], &v, 4);
    };
    // Several of the values set here sit exactly on a limit, so a check that is off by one would
    // repair them: 50 layers, 2 polyline points, language 11, interface variant 7, reference layer
    // -1.
    any[GetParamGroupOffset(3) + 60] = 50;
    any[GetParamGroupOffset(3) + 63] = 3;
    put32(0, 109, 2);
    put16(0, 163, 11);
    put16(3, 108, 7);
    put16(3, 58, -1);
    put16(3, 88, 50);
    // All eight option bits are set so that the result at the end shows which ones the load takes
    // out.
    any[GetParamGroupOffset(3) + 10] = 0xFF;
    // The length bytes of the short texts within their capacities.
    struct Text {
        int16_t group;
        int offset, count, stride, capacity;
    };
    for (Text t : {Text{2, 23, 1, 0, 15}, Text{2, 54, 1, 0, 127}, Text{4, 134, 1, 0, 12},
                   Text{4, 151, 1, 0, 12}, Text{4, 164, 1, 0, 20}, Text{14, 2366, 1, 0, 3},
                   Text{14, 2370, 1, 0, 16}, Text{14, 2387, 1, 0, 16}, Text{14, 2404, 125, 22, 21},
                   Text{21, 0, 1, 0, 3}, Text{22, 379, 1, 0, 15}, Text{33, 52, 1, 0, 12},
                   Text{38, 8, 1, 0, 12}, Text{56, 0, 4, 51, 50}, Text{65, 6, 10, 47, 40},
                   Text{68, 24, 1, 0, 40}})
        for (int i = 0; i < t.count; ++i) {
            // The remainder brings any byte into 0 to capacity. A random 200 in a controller name
            // becomes 200 % 22 = 2, which fits the 21 characters.
            uint8_t& len =
                any[static_cast<size_t>(GetParamGroupOffset(t.group) + t.offset + i * t.stride)];
            len = static_cast<uint8_t>(len % (t.capacity + 1));
        }
    WriteBytes("Vumo.PAR", any);
    LoadParamFile();
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_TRUE(Params.LoadRepairs.empty());
    EXPECT_EQ(Image(), any); // the header too
    // Taken from the 50 layers set above, which shows that the load also passes the values on to
    // the globals.
    EXPECT_EQ(LayerFiles.HighestLayer, 49);
    EXPECT_EQ(Params.GridSnap, 0);
    EXPECT_EQ(Params.ViewOptionFlags, 0xCF); // 0x10 and 0x20 are never kept
}

// Each case spoils one value of an otherwise perfect default file, so the repair can be checked
// against the whole image and exactly one entry in the list.
TEST_F(ParamFile, ValuesThatWouldIndexPastTheirTablesGetTheirDefaults) {
    struct Case {
        const char* name;
        int16_t group;
        int offset;
        int size;
        int32_t bad;
        int32_t restored;
    };
    // Several bad values are the direct neighbours of ones the load accepts: 51 layers against 50,
    // language 12 against 11, interface variant 8 against 7.
    const Case cases[] = {
        {"no layers (highest layer would be 255)", 3, 60, 1, 0, 32},
        {"more layers than the tables hold", 3, 60, 1, 51, 32},
        {"polyline limit beyond the 8001-entry buffers", 0, 109, 4, 8001, 8000},
        {"polyline limit below two points", 0, 109, 4, -5, 8000},
        {"language past the language table", 0, 163, 2, 12, 0},
        {"negative language", 0, 163, 2, -1, 0},
        {"interface variant past its table", 3, 108, 2, 8, 0},
        {"reference layer past the layers", 3, 58, 2, 51, -1},
        {"relief vector layer below -1", 3, 88, 2, -2, 15},
        {"side panel layout 0", 3, 63, 1, 0, 2},
    };
    const Bytes defaults = DefaultImage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Params = TParamState{};
        PendingErrorCode = Code(ErrorCode::None);
        Bytes file = defaults;
        // Copies the low bytes of the 32-bit value, so a field of 1 or 2 bytes gets the right
        // number on a little-endian machine.
        std::memcpy(&file[GetParamGroupOffset(c.group) + c.offset], &c.bad, c.size);
        WriteBytes("Vumo.PAR", file);
        LoadParamFile();
        // Must start at 0, because the copy below fills just the low 1, 2 or 4 bytes.
        int32_t now = 0;
        std::memcpy(&now, &Params.Image->bytes[GetParamGroupOffset(c.group) + c.offset], c.size);
        // A 2-byte value has to be widened with its sign. Otherwise a restored -1 would read as
        // 65535 and not match the table.
        if (c.size == 2) now = static_cast<int16_t>(now);
        EXPECT_EQ(now, c.restored);
        EXPECT_EQ(Image(), defaults); // only that value changed back
        EXPECT_EQ(PendingErrorCode, kParamFileRepaired);
        EXPECT_EQ(Params.LoadRepairs.size(), 1u);
    }
    EXPECT_NE(Journal().find("Vumo.PAR: layer count 0 replaced by 32"), std::string::npos);
}

// A length byte beyond its field would make a reader run into the next one. The load must lower
// the length to the capacity and leave the characters alone.
TEST_F(ParamFile, TextsLongerThanTheirFieldsAreCut) {
    struct Case {
        const char* name;
        int16_t group;
        int offset;
        uint8_t bad, cut;
    };
    // Lengths one above the capacity (22, 13, 41) test the limit itself, and 200 and 255 lie far
    // beyond it. The last controller name and the last file list entry make sure that the check
    // reaches the end of each run.
    const Case cases[] = {
        {"controller name", 14, 2404 + 22 * 124, 200, 21},
        {"first controller name", 14, 2404, 22, 21},
        {"text font", 38, 8, 13, 12},
        {"NC file extension", 14, 2366, 255, 3},
        {"last entry of the file list", 65, 6 + 47 * 9, 41, 40},
    };
    const Bytes defaults = DefaultImage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Params = TParamState{};
        PendingErrorCode = Code(ErrorCode::None);
        Bytes file = defaults;
        const size_t at = static_cast<size_t>(GetParamGroupOffset(c.group) + c.offset);
        file[at] = c.bad;
        WriteBytes("Vumo.PAR", file);
        LoadParamFile();
        EXPECT_EQ(Params.Image->bytes[at], c.cut);
        EXPECT_EQ(PendingErrorCode, kParamFileRepaired);
        EXPECT_EQ(Params.LoadRepairs.size(), 1u);
        // Puts the bad length back into the repaired image. If the image then equals the file that
        // was loaded, the length byte was the single change.
        Params.Image->bytes[at] = file[at];
        EXPECT_EQ(Image(), file); // nothing else changed
    }
    // Texts within their fields are not touched (the defaults load without a repair).
    Params = TParamState{};
    PendingErrorCode = Code(ErrorCode::None);
    WriteBytes("Vumo.PAR", defaults);
    LoadParamFile();
    EXPECT_TRUE(Params.LoadRepairs.empty());
}

TEST_F(ParamFile, UnreadableFileOfTheRightSizeGivesDefaults) {
    const Bytes defaults = DefaultImage();
    Params = TParamState{};
    WriteBytes("Vumo.PAR", Bytes(kParamImageSize, 0x44));
    // The file has the right size and so passes that check. The one injected error then hits the
    // read itself, which must end in defaults and not in a partly filled image.
    host::InjectFileFault({host::FileOp::Read, "Vumo.PAR", EIO, 1});
    LoadParamFile();
    EXPECT_EQ(Image(), defaults);
    EXPECT_GT(PendingErrorCode, 0);
}

// A file that cannot be opened may still hold good settings. Unlike a file of the wrong size,
// which is emptied, it must stay on the disk as it is while the program runs on defaults.
TEST_F(ParamFile, FileThatCannotBeOpenedIsNotEmptied) {
    const Bytes defaults = DefaultImage();
    Params = TParamState{};
    const Bytes mine(kParamImageSize, 0x21);
    WriteBytes("Vumo.PAR", mine);
    host::InjectFileFault({host::FileOp::Open, "Vumo.PAR", EACCES, 1});
    LoadParamFile();
    EXPECT_EQ(Image(), defaults);
    EXPECT_GT(PendingErrorCode, 0);
    EXPECT_EQ(FileBytes("Vumo.PAR"), mine);
}

TEST_F(ParamFile, GlobalsComeFromTheGroups) {
    LoadParamFile();
    Bytes g3 = ReadParamGroupBytes(3);
    // 0x3F sets the two bits that are not kept, 0x10 and 0x20, along with the four low ones, so
    // 0x0F must come out.
    g3[10] = 0x3F;
    g3[60] = 5;
    // The radius of 1.5 and the view scale of 3.0 set below multiply to 4.5, a case halfway
    // between two pixel counts that shows how the conversion rounds.
    float grid = 2.5f, radius = 1.5f;
    std::memcpy(&g3[0], &grid, 4);
    std::memcpy(&g3[53], &radius, 4);
    WriteParamGroup(3, g3.data(), 126);
    Bytes g1 = ReadParamGroupBytes(1);
    g1[440] = 1;
    g1[441] = 1;
    WriteParamGroup(1, g1.data(), 443);
    // Set to 1 beforehand so that the 0 expected afterwards proves that the call switches it off.
    Params.GridSnap = 1;
    // The view scale is read while the globals are being set, so it has to be in place before the
    // call.
    Params.ViewScaleX = 3.0f;
    ApplyParamsToGlobals();
    EXPECT_EQ(Params.GridStepX, 2.5f);
    EXPECT_EQ(Params.GridSnap, 0);
    EXPECT_EQ(Params.ViewOptionFlags, 0x0F);
    EXPECT_EQ(LayerFiles.HighestLayer, 4);
    EXPECT_EQ(Params.ToolCircleRadius, 4); // 4.5 rounds to the even 4
    EXPECT_EQ(Params.GuideLineSnap, 1);
    const float right = Params.WorkArea.upperRight.X;
    EXPECT_EQ(right, 100.0f);
    EXPECT_EQ(Params.ArcResolution, 26);
    EXPECT_FLOAT_EQ(Params.ArcStepsMin, 3.8197186f);
    EXPECT_EQ(Params.ArcStepsMax, 80.0f);
    // This and the next value agree with the factory numbers of group 0: 8000 at offset 109 and
    // 16000 at offset 105.
    EXPECT_EQ(Params.MaxPolylinePoints, 8000);
    EXPECT_EQ(Params.ScreenCoordLimit, 16000);
    EXPECT_EQ(Params.SidePanelLayout, 2);
    EXPECT_EQ(Media.SoundMode, 2);
}

TEST_F(ParamFile, SaveThatCannotWriteItsBackupLeavesTheGoodFile) {
    LoadParamFile();
    SaveParamFile();
    const Bytes good = FileBytes("Vumo.PAR");
    Bytes g71(6, 5);
    WriteParamGroup(71, g71.data(), 6);
    WriteFile("VumoAlt.PAR", "older");
    // The count of -1 keeps the fault active for each attempt, so no retry can succeed.
    host::InjectFileFault({host::FileOp::Create, "VumoBak", EACCES, -1});
    OpenWindow();
    // The key has to be queued before the save, because the information box comes up inside
    // SaveParamFile and waits there for an answer.
    Host().ScriptKey(Key(host::VkReturn, 28)); // the information box
    SaveParamFile();
    // The queued key was used up, so the box did appear.
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(FileBytes("Vumo.PAR"), good);
    EXPECT_EQ(ReadFile("VumoAlt.PAR"), "older");
    EXPECT_EQ(Messages.LastBoxText, (GetText(3129, -39) + "\r\n" + GetText(3130, -39)).str());
    EXPECT_EQ(ReadParamGroupBytes(71), g71); // the image stays
}

// Covers both sides of the retry limit: three failed read-backs end the save with a message, while
// a single one is made good by the next attempt without a word.
TEST_F(ParamFile, SaveWhoseReadBackDiffersIsTriedThreeTimes) {
    LoadParamFile();
    SaveParamFile();
    const Bytes good = FileBytes("Vumo.PAR");
    Bytes g71(6, 5);
    WriteParamGroup(71, g71.data(), 6);
    // Three faults, one for each attempt. With fewer, a later attempt would succeed and Vumo.PAR
    // would be replaced.
    host::InjectFileFault({host::FileOp::Read, "VumoBak", EIO, 3});
    OpenWindow();
    Host().ScriptKey(Key(host::VkReturn, 28));
    SaveParamFile();
    EXPECT_EQ(FileBytes("Vumo.PAR"), good);
    EXPECT_FALSE(Messages.LastBoxText.empty());

    // One failing read-back only: the second try succeeds and nothing is shown.
    Messages.LastBoxText.clear();
    host::InjectFileFault({host::FileOp::Read, "VumoBak", EIO, 1});
    SaveParamFile();
    EXPECT_EQ(FileBytes("Vumo.PAR"), Image());
    EXPECT_TRUE(Messages.LastBoxText.empty());
}

TEST_F(ParamFile, NumbersThatBecomeScreenSizesAreCheckedOnLoading) {
    // The tool circle radius becomes pixels: a value that no screen shows, or no number, takes
    // its factory value instead of overflowing the conversion.
    const Bytes defaults = DefaultImage();
    const int at = GetParamGroupOffset(3) + 53;
    // 1000.5 lies just above the radius of 1000 used at the end of this test. The NaN needs care
    // in the check: every ordered comparison with it is false, so a test for "too small or too
    // large" alone would let it through.
    for (float bad : {1e30f, -1.0f, 1000.5f, std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        Params = TParamState{};
        PendingErrorCode = Code(ErrorCode::None);
        Bytes file = defaults;
        std::memcpy(&file[at], &bad, 4);
        WriteBytes("Vumo.PAR", file);
        LoadParamFile();
        EXPECT_EQ(Image(), defaults);
        // The factory radius is 0, so the global becomes 0 at whatever view scale.
        EXPECT_EQ(Params.ToolCircleRadius, 0);
        EXPECT_EQ(PendingErrorCode, kParamFileRepaired);
        EXPECT_EQ(Params.LoadRepairs.size(), 1u);
    }
    EXPECT_NE(Journal().find("Vumo.PAR: tool circle radius"), std::string::npos);
    // A radius in range at a scale that no screen has: the circle is held to the pixel range.
    float radius = 1000.0f;
    // Written straight into the image, past the checks of the load, so that the conversion itself
    // has to hold the limit. The product of 1000 and 1e30 is still a valid float but far beyond
    // any integer type used here.
    std::memcpy(&Params.Image->bytes[at], &radius, 4);
    Params.ViewScaleX = 1e30f;
    ApplyParamsToGlobals();
    EXPECT_EQ(Params.ToolCircleRadius, 32767);
}

TEST_F(ParamFile, AMissingFileIsTakenFromItsNewestWholeBackupAndThatIsSaid) {
    // Two whole images that differ in the first byte of group 71, so that the restored one can be
    // recognised.
    Bytes older = DefaultImage(), newer = older;
    older[GetParamGroupOffset(71)] = 1;
    newer[GetParamGroupOffset(71)] = 2;
    // A backup of another size is not whole: the next one is taken.
    WriteBytes("VumoAlt.PAR", older);
    // VumoBak.PAR is the one preferred when it is whole, as the second half of this test shows.
    // Its wrong size must make the load pass over it and go on to VumoAlt.PAR.
    WriteFile("VumoBak.PAR", "cut short");
    Params = TParamState{};
    LoadParamFile();
    EXPECT_EQ(Image(), older);
    EXPECT_EQ(Params.RestoredFrom, "VumoAlt.PAR");
    // The restored bytes are also written back as Vumo.PAR, so the next start finds an ordinary
    // file again.
    EXPECT_EQ(FileBytes("Vumo.PAR"), older);
    EXPECT_EQ(FileBytes("VumoAlt.PAR"), older) << "the backup stays";
    EXPECT_NE(Journal().find("Vumo.PAR: missing, restored from VumoAlt.PAR"), std::string::npos);

    // The verified copy of a save that did not get to its rename is the newest.
    std::filesystem::remove(Path("Vumo.PAR"));
    // Both backups are now whole, so the result depends on the order of preference alone.
    WriteBytes("VumoBak.PAR", newer);
    Params = TParamState{};
    LoadParamFile();
    EXPECT_EQ(Image(), newer);
    EXPECT_EQ(Params.RestoredFrom, "VumoBak.PAR");

    // An emptied file (the reset to factory settings) is no missing file: defaults.
    WriteFile("Vumo.PAR", "");
    Params = TParamState{};
    LoadParamFile();
    EXPECT_TRUE(Params.RestoredFrom.empty());
    EXPECT_EQ(Image(), DefaultImage());
}

TEST_F(ParamFile, TemporariesOfACutShortSaveAreRemovedByTheNextLoad) {
    // The last name is in lower case: the clean-up has to recognise the program's own files
    // whatever their case.
    for (const char* name : {"Vumo.PAR~", "VumoAlt.PAR~", "VumoAlt.PAR~~", "vumobak.par~"})
        WriteFile(name, "left");
    // Ends in '~' as well but does not belong to the parameter file, so the clean-up must go by
    // the name and not by the ending.
    WriteFile("Other.PAR~", "not ours");
    LoadParamFile();
    for (const char* name : {"Vumo.PAR~", "VumoAlt.PAR~", "VumoAlt.PAR~~", "vumobak.par~"})
        EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
    EXPECT_EQ(ReadFile("Other.PAR~"), "not ours");
}

// Repeats the same save from the same folder and stops it one step later each time, until a run
// gets through. After each stop the file must hold the old or the new bytes, and the next load
// must cope with what is left.
TEST_F(ParamFile, AKillAtAnyStepOfTheSaveLeavesTheOldOrTheNewFileWhole) {
    LoadParamFile();
    SaveParamFile();
    const Bytes old = FileBytes("Vumo.PAR");
    Bytes g71(6, 5);
    WriteParamGroup(71, g71.data(), 6);
    const Bytes fresh = Image();
    // If both images were equal, each check for "old or new" would pass without proving anything.
    ASSERT_NE(old, fresh);
    int kills = 0;
    // The limit of 200 just bounds the loop. The normal way out is the break after the first run
    // that finishes.
    for (int step = 1; step < 200; ++step) {
        SCOPED_TRACE(step);
        // The folder as the save finds it.
        WriteBytes("Vumo.PAR", old);
        WriteFile("VumoAlt.PAR", "older");
        std::filesystem::remove(Path("VumoBak.PAR"));
        const KillResult result = RunKilledAtStep(step, [] { SaveParamFile(); });
        // A crash of the save itself must not be counted as an intended kill.
        ASSERT_NE(result, KillResult::Crashed);
        const Bytes now = FileBytes("Vumo.PAR");
        EXPECT_TRUE(now == old || now == fresh) << "Vumo.PAR is there and whole";
        // The next start takes one of them and leaves no temporary file.
        Params = TParamState{};
        LoadParamFile();
        EXPECT_TRUE(Image() == old || Image() == fresh);
        // Vumo.PAR has to be there after each kill, so the load must not need a backup to recover.
        EXPECT_TRUE(Params.RestoredFrom.empty());
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            EXPECT_NE(e.path().filename().string().back(), '~') << e.path();
        // The load above replaced the image, possibly with the old bytes. The new ones must go
        // back in so that the next pass again saves a change.
        std::memcpy(Params.Image->bytes, fresh.data(), fresh.size());
        if (result == KillResult::Finished) {
            EXPECT_EQ(now, fresh);
            EXPECT_EQ(FileBytes("VumoAlt.PAR"), old);
            EXPECT_FALSE(std::filesystem::exists(Path("VumoBak.PAR")));
            break;
        }
        ++kills;
    }
    // Without a lower limit the test would also pass if no kill ever happened and the first run
    // finished.
    EXPECT_GE(kills, 8) << "the save has that many steps to be killed at";
}

TEST_F(ParamFile, ADiskThatFillsDuringTheSaveLeavesEveryFileWholeAndNoTemporary) {
    LoadParamFile();
    SaveParamFile();
    // Three different first bytes in group 71 tell the files apart: 1 for the alternative, 3 for
    // the waiting backup, 5 for the image now being saved.
    Bytes older = Image(), waiting = Image();
    older[GetParamGroupOffset(71)] = 1;
    waiting[GetParamGroupOffset(71)] = 3; // the verified copy of a save cut short before
    const Bytes old = FileBytes("Vumo.PAR");
    Bytes g71(6, 5);
    WriteParamGroup(71, g71.data(), 6);
    const Bytes fresh = Image();
    OpenWindow();
    // The disk fills at the n-th write of the save, or has no room at all (no second name for
    // a file either).
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        WriteBytes("Vumo.PAR", old);
        WriteBytes("VumoAlt.PAR", older);
        WriteBytes("VumoBak.PAR", waiting);
        // For n = 0 all writes and links fail, and a retry cannot help. From 1 to 3 a single write
        // fails after n - 1 good ones, so n = 3 lets two writes through and hits the third.
        if (n == 0) {
            host::InjectFileFault({host::FileOp::Write, "Vumo", ENOSPC, -1});
            host::InjectFileFault({host::FileOp::Link, "Vumo", ENOSPC, -1});
        } else {
            host::InjectFileFault({host::FileOp::Write, "Vumo", ENOSPC, 1, n - 1});
        }
        Messages.LastBoxText.clear();
        // How many boxes come up depends on where the fault strikes, so three keys are queued and
        // unused ones are cleared after the save.
        for (int i = 0; i < 3; ++i) Host().ScriptKey(Key(host::VkReturn, 28));
        SaveParamFile();
        // Has to come before the next pass, which writes the same Vumo files again and would
        // otherwise run into the fault itself.
        host::ClearFileFaults();
        Host().ClearScript();
        const Bytes now = FileBytes("Vumo.PAR");
        EXPECT_TRUE(now == old || now == fresh);
        // Either outcome is accepted, but not a mixture. A failed save must give a message and
        // leave all three files as they were, and a successful one must have moved the old file to
        // the alternative and used up the backup.
        if (now == old) {
            EXPECT_FALSE(Messages.LastBoxText.empty()) << "the failed save is said";
            EXPECT_EQ(FileBytes("VumoAlt.PAR"), older);
            EXPECT_EQ(FileBytes("VumoBak.PAR"), waiting) << "no empty or short backup in its place";
        } else {
            EXPECT_EQ(FileBytes("VumoAlt.PAR"), old);
            EXPECT_FALSE(std::filesystem::exists(Path("VumoBak.PAR")));
        }
        for (const auto& e : std::filesystem::directory_iterator(folder_)) {
            EXPECT_NE(e.path().filename().string().back(), '~') << e.path();
            // The journal lies in the same folder and has its own length, so the size check is
            // limited to the parameter files.
            if (e.path().extension() == ".PAR")
                EXPECT_EQ(std::filesystem::file_size(e.path()), uintmax_t{kParamImageSize})
                    << e.path();
        }
        std::memcpy(Params.Image->bytes, fresh.data(), fresh.size());
    }
}

// The argument 0 saves the image and then frees it, and 1 loads it again. The save has to come
// first, because changes made since the last one exist nowhere but in the image.
TEST_F(ParamFile, ReleasingTheImageSavesItFirst) {
    LoadParamFile();
    Bytes g71(6, 8);
    WriteParamGroup(71, g71.data(), 6);
    const Bytes image = Image();
    LoadOrSaveParamImage(0);
    // After this the pointer is null, so Image() must not be called until the image has been
    // loaded again.
    EXPECT_EQ(Params.Image, nullptr);
    EXPECT_EQ(FileBytes("Vumo.PAR"), image);
    LoadOrSaveParamImage(1);
    EXPECT_EQ(Image(), image);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
