// The LANG LDP export: the file byte for byte (header, name block, path records, trailer, tool
// records, block words), the tool records filled from their blocks, the paths read back from the
// file, the tool limit, and the options menu with its target as a user runs it.
#include "frame/FileDispatcher.h"
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/MenuClickFixture.h"

#include "exchange/ExchangeServices.h"
#include "exchange/LANGLDP.h"
#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/support/PathRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The first value of each corner stays out of the file: a tool record is expected to hold only -5,
// -10, 200 and 150.
const TAreaRect kArea{{0, -5.0f, -10.0f}, {0, 200.0f, 150.0f}};

// The fractions are chosen to show rounding in the written tool record: the width 29.6 must come
// out as 30 and the feed 0.3004 as 300, so neither cutting off nor rounding up would pass.
TToolRecord Tool(const char* name, uint16_t number) {
    TToolRecord t{};
    InitToolRecord(t, 2);
    t.Name = std::string_view(name);
    t.SnR = 1.5f, t.FrS = 0.1f, t.FWi = 29.6f, t.FrK = 0.25f, t.VXY = 1.2f, t.EVZ = 0.3004f;
    t.FEt = 0.4f, t.Off = 0.5f, t.Spd = 18000, t.StZ = 250, t.WSt = number;
    return t;
}

// A tool block around the path: head, path, end.
std::vector<TVectorRecord> Block(const TToolRecord& t, const std::vector<TVectorRecord>& path) {
    TToolBlock b{};
    FillToolBlock(1, t, b, 0);
    std::vector<TVectorRecord> v(b.Rec, b.Rec + kToolBlockHead);
    v.insert(v.end(), path.begin(), path.end());
    // Record 12 closes the block. Without it the block counts as not ended, and the writer leaves
    // the tool's fields blank.
    v.push_back(b.Rec[12]);
    return v;
}

// Takes the memory as it lies, so expected bytes match only because the records have the same
// layout in memory as in the file, 13 bytes for a path record.
std::string Bytes(const void* p, size_t n) {
    return std::string(static_cast<const char*>(p), n);
}
// Binds by reference, so an array keeps its full size: four int16_t words give 8 bytes, not the
// size of a pointer.
template <class T> std::string Bytes(const T& v) {
    return Bytes(&v, sizeof v);
}

// The expected first 54 bytes: 22 for the length byte and its 21 characters, 10 zeros, 8 for the
// four words, then a length byte and 13 characters padded with blanks. The name may have at most
// 13 characters, as a longer one would make the padding count wrap around.
std::string Header(int16_t tools, const std::string& name) {
    std::string h = std::string("\x15LDRIVER-Projekt-Datei", 22) + std::string(10, '\0');
    const int16_t words[4] = {1, 1, tools, tools};
    h += Bytes(words);
    h += static_cast<char>(name.size()) + name + std::string(13 - name.size(), ' ');
    return h;
}

// 13 + 5 + 14 = 32 bytes. The explicit lengths matter, because a plain C string would end at the
// first zero.
const std::string kTrailer =
    std::string(13, '\0') + std::string("\x04Vumo", 5) + std::string(14, '\0');

// The 90 is the header (54), the path count (4) and the trailer (32). Behind 8 path records the
// second tool (k = 1) starts at 90 + 104 + 128 = 322. The copy is not bounds checked, so callers
// assert the file size first.
TLdpTool ToolAt(const std::string& file, size_t pathRecords, size_t k) {
    TLdpTool t;
    std::memcpy(&t, file.data() + 90 + 13 * pathRecords + 128 * k, sizeof t);
    return t;
}

TEST(LdpFile, WithoutToolBlocksItIsHeaderPathsTrailerAndOneWord) {
    const std::vector<TVectorRecord> records = {
        R(OpExtentsMin),  R(OpMove, 1, 2, 3),    R(OpLine, 4, 5, 6), R(OpArc, 1, 0, 1),
        R(OpPoint, 7, 7), R(OpLine3D, 8, 9, -1), R(OpLayer, 1),      R(OpBezier1, 3, 3),
    };
    std::string got;
    ASSERT_TRUE(LdpFileBytes(records, "C:\\JOBS\\JOB.LDP", kArea, got));
    std::string want = Header(0, "JOB.LDP");
    const int32_t n = 3;
    want += Bytes(n);
    // Only the move, the line and the 3D line reach the file; extents, arc, point, layer marker
    // and Bezier records are dropped and not counted.
    for (size_t i : {1, 2, 5}) want += Bytes(records[i]);
    // The word list has one entry more than there are ended blocks, so a file without tools still
    // ends in a single 0.
    want += kTrailer + Bytes(int16_t{0});
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

TEST(LdpFile, TheNameBlockHoldsAtMost13Characters) {
    const std::pair<const char*, const char*> cases[] = {
        {"JOB.LDP", "JOB.LDP"},
        {"C:\\A\\VERYLONGNAME12.LDP", "VERYLONGNAME1"},
        {"ABCDEF.LDP", "ABCDEF.LDP"},
        {"SIXTEEN.X", "SIXTEEN.X"},
    };
    // The name is cut after 13 characters with no regard to the extension, which the long name
    // loses altogether. An empty record list is still a valid export.
    for (const auto& [path, name] : cases) {
        std::string got;
        ASSERT_TRUE(LdpFileBytes({}, path, kArea, got));
        EXPECT_EQ(got.substr(0, 54), Header(0, name)) << path;
    }
}

TEST(LdpFile, ToolRecordsComeFromTheirBlocks) {
    const TToolRecord a = Tool("V-CUTTER", 3), b = Tool("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 12);
    auto records = Block(a, Square(0, 0, 10));
    const auto second = Block(
        b, {R(OpMove, 50, 50), R(OpLine3D, 53, 54, -1), R(OpArc, 2, 0, 1), R(OpLine, 53, 60)});
    records.insert(records.end(), second.begin(), second.end());
    std::string got;
    ASSERT_TRUE(LdpFileBytes(records, "JOB.LDP", kArea, got));
    // Five records for the square and three for the second path, whose arc is left out. The heads
    // and ends of the blocks are not path records either.
    const size_t n = 5 + 3;
    ASSERT_EQ(got.size(), 58 + 13 * n + 32 + 2 * 128 + 3 * 2);
    EXPECT_EQ(got.substr(0, 54), Header(2, "JOB.LDP"));
    int32_t count;
    std::memcpy(&count, got.data() + 54, 4);
    EXPECT_EQ(count, static_cast<int32_t>(n));
    EXPECT_EQ(got.substr(58 + 13 * n, 32), kTrailer);
    // The words 0, 1, 2 for the two blocks ended.
    const int16_t words[3] = {0, 1, 2};
    EXPECT_EQ(got.substr(got.size() - 6), Bytes(words));

    struct Want {
        TToolRecord tool;
        int32_t first, count;
        float length;
        std::string name;
    };
    // FirstPath counts through the whole file, so the second tool starts at 5. Its length is
    // measured in the plane: (50, 50) to (53, 54) is 5, then up to (53, 60) is 6. Names are cut to
    // 20 characters, and the stored length includes the closing zero.
    const Want wants[] = {
        {a, 0, 5, 40, std::string("V-CUTTER\0", 9)},
        // Moves add nothing to the length; the arc is no path record.
        {b, 5, 3, 5 + 6, std::string("ABCDEFGHIJKLMNOPQRST\0", 21)},
    };
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const Want& w = wants[k];
        const TLdpTool t = ToolAt(got, n, k);
        // The unary plus hands the check a copy of the value, so no reference is bound to a field
        // that may lie unaligned in the packed record.
        EXPECT_EQ(+t.ShankRadius, +w.tool.SnR);
        EXPECT_EQ(+t.TipRadius, +w.tool.FrS);
        EXPECT_EQ(+t.BallRadius, +w.tool.FrK);
        EXPECT_EQ(+t.XYFeed, +w.tool.VXY);
        EXPECT_EQ(+t.PlungeDepth, +w.tool.FEt);
        EXPECT_EQ(+t.Clearance, +w.tool.Off);
        // The width is worked out on a copy, so the expected record stays as it is whatever the
        // call does to its argument.
        TToolRecord copy = w.tool;
        EXPECT_EQ(+t.CutWidth, ToolWidthAtDepth(copy));
        EXPECT_GT(+t.CutWidth, 0.1f) << "wider than the tip at the plunge depth";
        EXPECT_EQ(+t.SpindleSpeed, +w.tool.Spd);
        EXPECT_EQ(+t.ToolLife, +w.tool.StZ);
        EXPECT_EQ(+t.Zero36, 0);
        EXPECT_EQ(+t.FlankAngle, 30);
        EXPECT_EQ(+t.Station, +w.tool.WSt);
        EXPECT_EQ(+t.FirstPath, w.first);
        EXPECT_EQ(+t.PathCount, w.count);
        EXPECT_NEAR(+t.PathLength, w.length, 1e-4);
        const float area[4] = {-5, -10, 200, 150};
        EXPECT_EQ(std::memcmp(t.WorkArea, area, 16), 0);
        EXPECT_EQ(std::memcmp(t.WorkArea2, area, 16), 0);
        EXPECT_EQ(std::string(t.Name.s, t.Name.len), w.name);
        EXPECT_EQ(+t.Colour, static_cast<int32_t>(ToolColourToRgb(w.tool.Far)));
        EXPECT_EQ(+t.PlungeFeed, 300);
        // These bytes must be zero in the file too, which comparing the named fields alone would
        // not show.
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&t);
        for (size_t at : {44u, 45u, 46u, 47u, 102u, 103u, 104u, 105u, 106u, 123u, 126u, 127u})
            EXPECT_EQ(raw[at], 0) << at;
    }
}

TEST(LdpFile, AToolWhoseBlockIsNotReadKeepsItsBlankFields) {
    // A head without its path and end: the tool is counted, its name stays unset and its colour
    // the default until the block is read.
    TToolBlock b{};
    FillToolBlock(1, Tool("X", 1), b, 0);
    const std::vector<TVectorRecord> records(b.Rec, b.Rec + 6); // up to op 151
    std::string got;
    ASSERT_TRUE(LdpFileBytes(records, "JOB.LDP", kArea, got));
    // No path records, one tool and a single word: the head alone raises the tool count, but the
    // word list grows only when a block ends.
    ASSERT_EQ(got.size(), 58 + 32 + 128 + 2);
    const TLdpTool t = ToolAt(got, 0, 0);
    EXPECT_EQ(+t.Name.len, 0);
    EXPECT_EQ(std::string(t.Name.s, 21), std::string(21, ' '));
    EXPECT_EQ(+t.Colour, 8388608);
    EXPECT_EQ(+t.ShankRadius, 0);
}

TEST(LdpFile, AHundredToolsAreWrittenAndMoreAreRefused) {
    for (int tools : {100, 101}) {
        std::vector<TVectorRecord> records;
        for (int k = 0; k < tools; ++k) {
            // Each block brings a square of five records, so 100 tools make 500 path records and
            // 101 words.
            const auto b = Block(Tool("T", static_cast<uint16_t>(k + 1)), Square(k, 0, 1));
            records.insert(records.end(), b.begin(), b.end());
        }
        std::string got;
        EXPECT_EQ(LdpFileBytes(records, "JOB.LDP", kArea, got), tools == 100) << tools;
        // A refused export leaves the output empty, not a file cut off after the hundredth tool.
        EXPECT_EQ(got.size(), tools == 100 ? 58 + 13 * 500 + 32 + 128 * 100 + 2 * 101 : 0u);
    }
}

class LdpCommand : public MenuClickTest {
  protected:
    void SetUp() override {
        MenuClickTest::SetUp();
        Str255 folder = Program.WorkFolder;
        WriteParamGroup(11, &folder, sizeof folder);
        Win.RawMouseX = static_cast<int16_t>(lastX_);
        Win.RawMouseY = static_cast<int16_t>(lastY_);
        source = Block(Tool("V-CUTTER", 3), Square(10, 20, 30));
        WriteRecords(kVekAR1, source);
    }
    // The menu opens at the mouse: where the clicks that follow expect it.
    void MouseHere() {
        Win.RawMouseX = static_cast<int16_t>(lastX_);
        Win.RawMouseY = static_cast<int16_t>(lastY_);
    }
    // Stores the target directly, without the menu. It has to be a full path, the form in which
    // the command keeps it as well.
    void SetTarget(const std::string& path) {
        const Str255 t(path);
        WriteParamGroup(51, &t, sizeof t);
    }
    // All clicks and keys must be queued before this call, since the command uses them up while it
    // runs. Input left over means that an expected menu, dialog or box did not appear.
    void Run() {
        Program.CurrentCommand = 3130;
        EXPECT_TRUE(DispatchFileCommand(3130, kVekAR1, false));
        EXPECT_TRUE(Host().ScriptDone());
    }
    std::vector<TVectorRecord> source;
};

TEST_F(LdpCommand, TheFileDialogEntryWritesThePathsThatReadBackAsTheSquare) {
    ClickEntry(1, kAtMouse, kAtMouse, 3);
    Type("JOB.LDP");
    Enter();
    Run();
    const std::string file = ReadFile("JOB.LDP");
    ASSERT_GE(file.size(), 58u + 32 + 128 + 4);
    EXPECT_EQ(file.substr(0, 54), Header(1, "JOB.LDP"));
    int32_t n;
    std::memcpy(&n, file.data() + 54, 4);
    // The command prepares the paths before writing, so the count may exceed the square's five
    // records. It is checked before it serves as a size below.
    ASSERT_GE(n, 5);
    ASSERT_EQ(file.size(), 58u + 13 * n + 32 + 128 + 4);
    std::vector<TVectorRecord> paths(static_cast<size_t>(n));
    std::memcpy(paths.data(), file.data() + 58, 13 * paths.size());
    // The square's four sides are there, at the tool's depth.
    const auto geo = GeoPathsOf(paths);
    EXPECT_TRUE(HasSegment(geo, 0, {10, 20}, {40, 20}));
    EXPECT_TRUE(HasSegment(geo, 0, {40, 20}, {40, 50}));
    EXPECT_TRUE(HasSegment(geo, 0, {40, 50}, {10, 50}));
    EXPECT_TRUE(HasSegment(geo, 0, {10, 50}, {10, 20}));
    const TLdpTool t = ToolAt(file, static_cast<size_t>(n), 0);
    EXPECT_EQ(+t.FirstPath, 0);
    EXPECT_EQ(+t.PathCount, n);
    EXPECT_NEAR(+t.PathLength, 120, 1e-3) << "the square's perimeter";
    EXPECT_EQ(+t.Station, 3);
    // The file is what the writer makes of the prepared vector file.
    std::string again;
    // Running the writer again on the vector file must give identical bytes, so nothing in the
    // file may depend on the time or the run.
    ASSERT_TRUE(LdpFileBytes(ReadRecords(kVekAR1), "JOB.LDP", Params.WorkArea, again));
    EXPECT_TRUE(file == again);
}

TEST_F(LdpCommand, TheTargetIsChosenThenWrittenAndReplacedOnlyAfterYes) {
    // The target entry asks for another target and the menu comes back (Esc leaves it); the
    // quick export writes into the target.
    SetTarget(Program.WorkFolder.str() + "OLD.LDP");
    MouseHere();
    ClickEntry(3, kAtMouse, kAtMouse, 3);
    Type("TARGET.LDP");
    Enter();
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Run();
    // The name was typed without a folder; the stored target has the work folder in front.
    EXPECT_EQ(ReadLdpTarget().str(), Program.WorkFolder.str() + "TARGET.LDP");
    // Choosing a target only stores it and must not create the file.
    EXPECT_FALSE(std::filesystem::exists(Path("TARGET.LDP")));
    MouseHere();
    ClickEntry(2, kAtMouse, kAtMouse, 3);
    Run();
    const std::string written = ReadFile("TARGET.LDP");
    ASSERT_GT(written.size(), 58u);
    // Replacing it is asked first: no keeps the file, yes writes it anew.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        // Put back in each pass, so that there is a file to ask about and a refused export can be
        // told from a written one.
        WriteFile("TARGET.LDP", "old");
        MouseHere();
        ClickEntry(2, kAtMouse, kAtMouse, 3);
        Host().ScriptWait(40);
        Host().ScriptKey(yes ? Key(host::VkReturn, 28) : Key(host::VkEscape, 1));
        Run();
        EXPECT_EQ(ReadFile("TARGET.LDP"), yes ? written : "old");
    }
}

TEST_F(LdpCommand, AnInvalidTargetIsAskedForAndNothingIsWrittenWhileItStaysInvalid) {
    SetTarget(Program.WorkFolder.str() + "NO-SUCH-FOLDER\\T.LDP");
    EXPECT_FALSE(LdpTargetValid(ReadLdpTarget().view()));
    EXPECT_FALSE(LdpTargetValid(""));
    // The file itself need not exist yet; an existing folder is enough.
    EXPECT_TRUE(LdpTargetValid(Program.WorkFolder.str() + "ANY.LDP"));
    ClickEntry(2, kAtMouse, kAtMouse, 3);
    AnswerBoxes(1); // message 2387
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1)); // the target dialog
    // Cleared so that the text found after the run can only come from a box shown during it.
    Messages.LastBoxText.clear();
    Run();
    EXPECT_NE(Messages.LastBoxText.find(GetText(2387, -39).str()), std::string::npos);
    // Looks through the whole work folder, so an export under some other name would be noticed
    // too.
    for (const auto& e : std::filesystem::directory_iterator(Path(".")))
        EXPECT_NE(e.path().extension().string(), ".LDP") << e.path();
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
