// Saving the path file as a vector file: the 3D conversion, the layer-marker question, the
// refresh of extents and tool blocks, the copy, and the export as a whole with its dialogs.
#include "tests/vectordata/DrawingFixture.h"

#include "drawing/VectorFiles.h"
#include "exchange/VectorExport.h"
#include "frame/ParamLoad.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/TextLineStore.h"

#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class VectorExport : public DrawingTest {
  public:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
    }
    // A tool block's twelve head records; the depth record gives depth as the cutting depth.
    static std::vector<TVectorRecord> Block(float depth) {
        return {R(1, 7, 7),       R(5, 8, 8), R(6),   R(7),   R(150, 1),
                R(151, 0, 42),    R(152),     R(153), R(154), R(155, 3, 4, 2),
                R(156, 1, depth), R(157)};
    }
    void Type(const std::string& text) {
        Host().ScriptWait(20);
        Host().ScriptText(text);
        Host().ScriptWait(20);
    }
    void Press(uint8_t vk, uint8_t scan) {
        Host().ScriptKey(Key(vk, scan));
        Host().ScriptWait(20);
    }
    void Enter() { Press(host::VkReturn, 28); }
    void Esc() { Press(host::VkEscape, 1); }
    uint8_t Answer283() { return GetGroupField<uint8_t>(ReadParamGroupBytes(21), 283); }
};

TEST_F(VectorExport, ThreeDConversionWithAndWithoutPlunge) {
    auto file = Block(2);
    file.insert(file.end(), {R(156, 9, 9), R(11, 0, 0), R(10, 5, 0), R(10, 5, 5), R(11, 10, 10),
                             R(12, 11, 10, -3), R(27, 20, 20), R(128, 3), R(158), R(9)});
    const std::vector<TVectorRecord> head = {R(1, 7, 7), R(5, 8, 8),      R(6),         R(7),
                                             R(150, 1),  R(151, 0, 0),    R(152),       R(153),
                                             R(154),     R(155, 3, 4, 2), R(156, 1, 2), R(157)};
    struct Case {
        bool plunge;
        std::vector<TVectorRecord> body;
    };
    const Case cases[] = {
        // Clearance: the lowest 3D depth -3 less the distance 1. The stray depth record (not
        // after op 155) goes; moves and points rise to the clearance, each later path first
        // rising at the end of the one before.
        {true,
         {R(13, 0, 0, -4), R(12, 5, 0, 2), R(12, 5, 5, 2), R(13, 5, 5, -4), R(13, 10, 10, -4),
          R(12, 11, 10, -3), R(13, 20, 20, -4), R(9)}},
        // Without plunge the moves stay; a line after a move first repeats the move at depth.
        {false,
         {R(11, 0, 0), R(12, 0, 0, 2), R(12, 5, 0, 2), R(12, 5, 5, 2), R(11, 10, 10),
          R(12, 11, 10, -3), R(11, 20, 20, 0), R(9)}},
    };
    for (const Case& c : cases) {
        WriteRecords(kVekAR1, file);
        ConvertPathFileTo3D(kVekAR1, c.plunge, 1.0f);
        auto want = head;
        want.insert(want.end(), c.body.begin(), c.body.end());
        const auto got = ReadRecords(kVekAR1);
        EXPECT_TRUE(SameRecords(got, want))
            << "plunge " << c.plunge << ": " << got.size() << " records";
        EXPECT_FALSE(Exists(kVekAR1Backup)) << "the backup took the file's place";
    }
}

TEST_F(VectorExport, FilesWithoutThreeDAreLeftOrOnlyLoseTheirMarkers) {
    // Tool records but no 3D records: unchanged, and nothing asked.
    auto tools = Block(1);
    tools.insert(tools.end(), {R(128, 2), R(11, 1, 1), R(10, 2, 2), R(9)});
    WriteRecords(kVekAR1, tools);
    ConvertPathFileTo3D(kVekAR1, true, 1.0f);
    EXPECT_TRUE(SameRecords(ReadRecords(kVekAR1), tools));

    // Neither: only the layer-marker question, by its stored answer.
    const std::vector<TVectorRecord> plain = {R(128, 1), R(11, 1, 1), R(10, 2, 2), R(128, 2),
                                              R(11, 3, 3)};
    struct Case {
        const char* what;
        std::function<void(VectorExport&)> keys;
        bool removed;
        uint8_t stored;
    };
    const Case cases[] = {
        {"cancelled: no", [](VectorExport& t) { t.Esc(); }, false, 0},
        {"yes", [](VectorExport& t) { t.Type("j"), t.Enter(); }, true, 1},
        {"no after a yes", [](VectorExport& t) { t.Type("n"), t.Enter(); }, false, 0},
    };
    for (const Case& c : cases) {
        WriteRecords(kVekAR1, plain);
        c.keys(*this);
        ConvertPathFileTo3D(kVekAR1, true, 1.0f);
        const auto got = ReadRecords(kVekAR1);
        EXPECT_EQ(got.size(), c.removed ? 3u : 5u) << c.what;
        for (const auto& r : got) EXPECT_TRUE(!c.removed || r.Op != 128) << c.what;
        EXPECT_EQ(Answer283(), c.stored) << c.what;
    }
}

TEST_F(VectorExport, TheRefreshStampsTheWorkAreaAndCountsEachBlock) {
    View.WorkArea = TAreaRect{{0, -5.0f, -6.0f}, {0, 50.0f, 60.0f}};
    // The second block is long enough that its end record lies in a later chunk than its head.
    auto file = Block(1);
    file.insert(file.end(), {R(11, 1, 1), R(10, 2, 2), R(9)});
    const size_t second = file.size();
    auto block2 = Block(2);
    file.insert(file.end(), block2.begin(), block2.end());
    file.push_back(R(11, 3, 3));
    file.insert(file.end(), 6000, R(10, 4, 4));
    file.push_back(R(9));
    WriteRecords(kVekAR1, file);
    for (bool clear : {false, true}) {
        RefreshPathFileHeader(kVekAR1, clear);
        const auto got = ReadRecords(kVekAR1);
        ASSERT_EQ(got.size(), file.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const TVectorRecord& r = got[i];
            bool ok = true;
            switch (r.Op) {
            case 1:
                ok = +r.X == -5.0f && +r.Y == -6.0f;
                break;
            case 5:
                ok = +r.X == 50.0f && +r.Y == 60.0f;
                break;
            case 151:
                ok = +r.Y == 0.0f;
                break;
            case 155:
                ok = +r.X == 0.0f && +r.Y == 0.0f && +r.Z == (clear ? 0.0f : 2.0f);
                break;
            case 10:
            case 11:
            case 156:
                ok = SameRecord(r, file[i]);
                break;
            default:
                break;
            }
            EXPECT_TRUE(ok) << "record " << i << " op " << int(r.Op);
        }
        EXPECT_EQ(RecordZInt(got[0]), 15);
        EXPECT_EQ(RecordZInt(got[second]), static_cast<int32_t>(file.size() - second));
    }
}

TEST_F(VectorExport, TheCopyIsExactAndReplacesAnOlderTarget) {
    std::vector<TVectorRecord> file(12345, R(10, 1, 2, 3));
    for (size_t i = 0; i < file.size(); i += 97) file[i] = R(11, float(i), 0);
    WriteRecords(kVekAR1, file);
    WriteFile("OUT.RO1", std::string(13 * 20000, 'x'));
    CopyVectorFileToDisk(kVekAR1, "OUT.RO1");
    EXPECT_EQ(ReadFile("OUT.RO1"), ReadFile(kVekAR1));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SerialNumberTest : public VecTest {};

// The number behind the marker 8 grows by the drawing's serial number and keeps its width.
TEST_F(SerialNumberTest, TheNumberBehindTheMarkerGrowsByTheSerialNumber) {
    struct Case {
        std::string text;
        int32_t serial;
        std::string result;
    };
    const Case cases[] = {
        {"A\x08"
         "007B",
         5,
         "A\x08"
         "012B"}, // width 3 kept, the run ends at the letter
        {"\x08"
         "998",
         5,
         "\x08"
         "1003"}, // a wider number is written whole
        {"\x08"
         "-3",
         5,
         "\x08"
         "2"}, // a sign does not count to the width
        {"\x08"
         "+9x",
         5,
         "\x08"
         "14x"},
        {"\x08", 5,
         "\x08"
         "5"}, // no number: 0
        {"\x08"
         "--",
         5,
         "\x08"
         "5"}, // a run that is no number reads as 0
        {"N\x08"
         "1",
         0,
         "N\x08"
         "2"}, // a serial number of 0 counts as 1
        {"N\x08"
         "1",
         200000,
         "N\x08"
         "2"},                       // as does one beyond 100000
        {"plain 12", 5, "plain 12"}, // no marker: unchanged
    };
    for (const Case& c : cases) {
        TTextHeader header;
        header.LineCount = 2;
        TTextLine first, line;
        line.Text = ShortString<100>(c.text);
        std::string store(379 + 2 * 219, '\0');
        std::memcpy(store.data(), &header, 379);
        WriteFile(kTextLinesFile, store);
        TextStore.DrawingHeader = header;
        TextStore.DrawingHeader.SerialNumber = c.serial;
        TFile f;
        AssignFileChecked(f, Path(kTextLinesFile).string());
        ResetFileChecked(f, 1, 2);
        IncrementSerialNumberInText(f, line, 2);
        CloseFileChecked(f);
        EXPECT_EQ(line.Text.str(), c.result) << c.text;
        const std::string after = ReadFile(kTextLinesFile);
        const bool written = c.text != c.result;
        EXPECT_EQ(after.substr(379 + 219, 160) ==
                      std::string(reinterpret_cast<const char*>(&line), 160),
                  written)
            << c.text << ": the line is written back at its place only when it changed";
        EXPECT_EQ(after.substr(379, 219), std::string(219, '\0'))
            << "the first line is not touched";
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
