// Tool libraries and correction sets: byte-exact files, refused damaged files, and a session that
// edits a tool in the tool editor and saves and loads the table as a library.
#include "cam/tools/ToolLibrary.h"
#include "cam/CorrectionSettings.h"
#include "cam/tools/ToolEditor.h"
#include "frame/ParamLoad.h"
#include "platform/DisplaySchemes.h"
#include "state/VumoPar.h"
#include "tests/support/Reference.h"
#include "tests/vectordata/VecFixture.h"

#include <cstring>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The tests move tool records through three places: the 200-entry tool table kept as parameter
// group 15, local tables, and files with a 204-byte head before the data. They write with one
// function, read the raw bytes back, import them again and compare with the group, so a change to
// a record's layout shows up as a byte difference. SetUp loads the parameter file before each
// test, and the helpers rely on that state. In the dialog tests the input is queued before the
// call that opens the dialog, because that call returns only once the dialog is closed.
class ToolLibrary : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        LoadParamFile();
    }
    static std::string TableBytes() {
        // 200 records of 140 bytes make 28000. The string gets its full length first because the
        // group is read straight into its storage.
        std::string b(28000, '\0');
        ReadParamGroup(15, b.data(), 28000);
        return b;
    }
    static TToolRecord Tool(const char* name, float frs) {
        TToolRecord t{};
        // Defaults come first, since initialising after the assignments could overwrite them.
        InitToolRecord(t, 5);
        t.Name = name;
        t.FrS = frs, t.FEt = 0.5f, t.WSt = 7;
        return t;
    }
};

TEST_F(ToolLibrary, WholeTableAndBlocksByteForByte) {
    PutTool(Tool("Entry 55", 0.25f), 55);
    PutTool(Tool("Entry 190", 0.5f), 190);
    const std::string table = TableBytes();
    ASSERT_TRUE(WriteToolTableFile("ALL.WZB"));
    EXPECT_EQ(ReadFile("ALL.WZB"), std::string(204, '\0') + table);
    ASSERT_TRUE(WriteLibraryBlockFile("B50.WZB", 50));
    // Block 50 starts at byte 50 * 140 = 7000 of the table and holds ten records, 1400 bytes, so
    // the file is 1604 bytes long.
    EXPECT_EQ(ReadFile("B50.WZB"), std::string(204, '\0') + table.substr(50 * 140, 1400));
    // 45 is not a multiple of ten and 200 lies past the last block, 190. Both are refused before a
    // file appears on disk.
    EXPECT_FALSE(WriteLibraryBlockFile("B45.WZB", 45));
    EXPECT_FALSE(WriteLibraryBlockFile("B200.WZB", 200));
    EXPECT_FALSE(Exists("B45.WZB") || Exists("B200.WZB"));

    // The state is reset and reloaded so that the match below depends on what the import puts into
    // group 15.
    ResetProgramState();
    LoadParamFile();
    ASSERT_TRUE(ReadToolTableFile("ALL.WZB"));
    EXPECT_EQ(TableBytes(), table);
    // A block loaded into block 190 fills entries 190..199; a whole table as a block gives its
    // entries 0..9.
    ASSERT_TRUE(ReadLibraryBlockFile("B50.WZB", 190));
    EXPECT_EQ(TableBytes().substr(190 * 140, 1400), table.substr(50 * 140, 1400));
    ASSERT_TRUE(ReadLibraryBlockFile("ALL.WZB", 60));
    EXPECT_EQ(TableBytes().substr(60 * 140, 1400), table.substr(0, 1400));
}

TEST_F(ToolLibrary, ImportUpgradesOldRecords) {
    std::string file = std::string(204, '\0') + TableBytes();
    for (int n = 0; n < 200; ++n) {
        // Record n starts after the head: record 1 at 204 + 140 = 344.
        char* r = file.data() + 204 + n * 140;
        // Marks each record as old with 52 in byte 0, and puts nines where the import must leave
        // zeros, so that bytes merely copied through would be noticed.
        r[0] = 52;
        r[107] = 9;
        std::memset(r + 124, 9, 8);
    }
    WriteFile("OLD.WZB", file);
    ASSERT_TRUE(ReadToolTableFile("OLD.WZB"));
    const std::string t = TableBytes();
    for (int n = 0; n < 200; ++n) {
        EXPECT_EQ(t[n * 140], 53);
        EXPECT_EQ(t[n * 140 + 107], 0);
        EXPECT_EQ(t.substr(n * 140 + 124, 8), std::string(8, '\0'));
    }
}

TEST_F(ToolLibrary, ShortDamagedAndBlockFilesAreRefused) {
    const std::string before = TableBytes();
    ASSERT_TRUE(WriteLibraryBlockFile("B.WZB", 70));
    ASSERT_TRUE(WriteToolTableFile("ALL.WZB"));
    std::string damaged = ReadFile("ALL.WZB");
    // This is byte 204 + 420 + 1 = 625, in record 3. That record is among the first ten, so the
    // same file is bad both as a whole table and as a block.
    damaged[204 + 3 * 140 + 1] = 60; // a name longer than 40 characters
    WriteFile("BAD.WZB", damaged);
    // After the head 796 bytes remain, too few even for the 1400 of a block.
    WriteFile("SHORT.WZB", ReadFile("ALL.WZB").substr(0, 1000));
    struct Case {
        const char* file;
        bool block; // read as a block rather than the whole table
        // Number of the expected message. A sound block file read as a whole table has its own,
        // 4472; short and damaged files share 4470.
        int16_t first;
    } cases[] = {{"B.WZB", false, 4472},
                 {"BAD.WZB", false, 4470},
                 {"SHORT.WZB", false, 4470},
                 {"SHORT.WZB", true, 4470},
                 {"BAD.WZB", true, 4470}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Has to precede the read, which raises the message box whose text TakeBox then returns.
        AnswerBoxes();
        EXPECT_FALSE(c.block ? ReadLibraryBlockFile(c.file, 50) : ReadToolTableFile(c.file));
        EXPECT_NE(TakeBox().find(GetText(c.first, -39).str()), std::string::npos);
        // Records 0 to 2 of the damaged file are sound, so an import that stored records while
        // still checking would fail here.
        EXPECT_EQ(TableBytes(), before);
    }
}

TEST_F(ToolLibrary, CorrectionSetsByteForByteAndChecked) {
    TToolSetSettings s;
    InitToolSetSettings(s);
    s.Slots[1] = {12, 'E'};
    s.Slots[3] = {30, '2'};
    s.ClearingAngle = 45;
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    table->Tools[12] = Tool("Twelve", 0.1f);
    table->Tools[30] = Tool("Thirty", 0.2f);
    ASSERT_TRUE(WriteCorrectionSetFile("SET.AKV", s, *table));
    const std::string bytes = ReadFile("SET.AKV");
    // 204 head + 49 set settings + 107 correction settings + 10 slot records of 140 = 1760.
    ASSERT_EQ(bytes.size(), 1760u);
    TCorrectionSettings c;
    ReadParamGroup(7, c);
    EXPECT_EQ(bytes.substr(204, 49), std::string(reinterpret_cast<const char*>(&s), 49));
    EXPECT_EQ(bytes.substr(253, 107), std::string(reinterpret_cast<const char*>(&c), 107));
    // Records lie in slot order, not by table index: tool 12 sits in slot 1 and so starts at 360 +
    // 140 = 500.
    EXPECT_EQ(bytes.substr(360 + 140, 140),
              std::string(reinterpret_cast<const char*>(&table->Tools[12]), 140));
    TToolRecord empty{};
    // A slot without a tool still takes its 140 bytes, filled with a default record, which keeps
    // the later slots at fixed offsets.
    InitToolRecord(empty, 12);
    EXPECT_EQ(bytes.substr(360 + 2 * 140, 140),
              std::string(reinterpret_cast<const char*>(&empty), 140));

    // Read back into a fresh table; a slot record out of range leaves its entry.
    std::string edited = bytes;
    float fwi = 95;
    // Changes one float in the record of slot 3, which belongs to tool 30; the rest of the file
    // stays sound.
    std::memcpy(edited.data() + 360 + 3 * 140 + 54, &fwi, 4);
    WriteFile("SET2.AKV", edited);
    auto fresh = std::make_unique<TToolTable>();
    ReadToolTable(*fresh);
    TToolSetSettings back;
    InitToolSetSettings(back);
    ASSERT_TRUE(ReadCorrectionSetFile("SET2.AKV", back, *fresh));
    // The slot settings are taken over whole, including slot 3, although its tool record was
    // rejected.
    EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
    EXPECT_EQ(fresh->Tools[12].Name.str(), "Twelve");
    EXPECT_EQ(fresh->Tools[30].Name.str(), "");
    TToolRecord stored{};
    // The import also stores the accepted tool in the program's own table; until then tool 12
    // existed only in the local one.
    GetTool(12, stored);
    EXPECT_EQ(stored.Name.str(), "Twelve");

    // A zero rounding angle, a short file: refused, nothing changes.
    std::string zero = bytes;
    std::memset(zero.data() + 253, 0, 4);
    WriteFile("ZERO.AKV", zero);
    // 400 bytes still hold both settings parts and 40 bytes of the first record, so settings
    // applied before the length is known would be caught.
    WriteFile("SHORT.AKV", bytes.substr(0, 400));
    for (const char* f : {"ZERO.AKV", "SHORT.AKV"}) {
        // A marker value in group 7, so that a refused file that still wrote its settings is
        // noticed.
        c.A2 = 33;
        WriteParamGroup(7, c);
        AnswerBoxes();
        TToolSetSettings untouched = back;
        EXPECT_FALSE(ReadCorrectionSetFile(f, untouched, *fresh)) << f;
        EXPECT_EQ(std::memcmp(&untouched, &back, sizeof back), 0);
        TCorrectionSettings now;
        ReadParamGroup(7, now);
        // The unary plus passes a copy, because the test macro takes references and fields of
        // these byte-packed records can be unaligned.
        EXPECT_EQ(+now.A2, 33.0f);
        EXPECT_NE(TakeBox().find(GetText(4470, -39).str()), std::string::npos);
    }
}

TEST_F(ToolLibrary, SlotsFromABlockAndTheSetWidth) {
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    TToolSetSettings s;
    InitToolSetSettings(s);
    // With no entry of the block in use, slot 0 falls back to the block's first entry and slot 1
    // stays empty at -1.
    FillSlotsFromBlock(s, *table, 80);
    EXPECT_EQ(+s.Slots[0].Index, 80);
    EXPECT_EQ(+s.Slots[1].Index, -1);
    // Entries with a nonzero WSt fill the slots in table order without gaps: 83 and 86 go to slots
    // 0 and 1.
    table->Tools[83].WSt = 1, table->Tools[86].WSt = 2;
    FillSlotsFromBlock(s, *table, 80);
    EXPECT_EQ(+s.Slots[0].Index, 83);
    EXPECT_EQ(+s.Slots[1].Index, 86);
    EXPECT_EQ(+s.Slots[2].Index, -1);

    table->Tools[86].FrS = 1.5f;
    // Method C holds the width within limits: 0 rises to 1.5, the FrS just given to tool 86, and
    // 200 drops to 150. Method Z below leaves 200 alone.
    s.Method = 'C', s.Base = 'G', s.SetWidth = 0;
    ClampSetWidth(s, *table);
    EXPECT_EQ(+s.SetWidth, 1.5f);
    s.SetWidth = 200;
    ClampSetWidth(s, *table);
    EXPECT_EQ(+s.SetWidth, 150.0f);
    s.Method = 'Z', s.SetWidth = 200;
    ClampSetWidth(s, *table);
    EXPECT_EQ(+s.SetWidth, 200.0f);
}

TEST_F(ToolLibrary, SessionEditsAToolAndSavesAndLoadsTheLibrary) {
    // The tool editor over the tool table: a name for entry 3, then OK.
    Host().ScriptWait(50);
    TypeText("Test cutter");
    PressKey(host::VkF1, 59);
    EXPECT_TRUE(SelectTool(3, 0));
    TToolRecord t{};
    GetTool(3, t);
    EXPECT_EQ(t.Name.str(), "Test cutter");
    // Saved as a library: the name typed into the file dialog gets the class's extension.
    Host().ScriptWait(50);
    TypeText("MYTOOLS");
    PressKey(host::VkReturn, 28);
    ExportToolTable();
    ASSERT_TRUE(Exists("MYTOOLS.WZB"));
    EXPECT_EQ(ReadFile("MYTOOLS.WZB").substr(204), TableBytes());
    // Changed, then loaded back.
    t.Name = "Other";
    PutTool(t, 3);
    Host().ScriptWait(50);
    // Typed in lower case, the name must still lead to MYTOOLS.WZB.
    TypeText("mytools");
    PressKey(host::VkReturn, 28);
    ImportToolTable();
    GetTool(3, t);
    EXPECT_EQ(t.Name.str(), "Test cutter");
    // Cancel keeps the table and gives the start index back.
    Host().ScriptWait(50);
    TypeText("zz");
    PressKey(host::VkEscape, 1);
    // Passed by reference as the start entry, so a cancelled choice must leave it at 3.
    int16_t index = 3;
    EXPECT_FALSE(SelectToolFromTable(index, 199, 0));
    EXPECT_EQ(index, 3);
    GetTool(3, t);
    EXPECT_EQ(t.Name.str(), "Test cutter");
}

// The tool editor over the tool table: the fields with their icons, the list arrows and the
// template button, the tool's profile.
TEST_F(ToolLibrary, TheToolEditorLooksLikeItsReference) {
    // Colours are set up before the editor opens, since the picture comparison depends on them.
    LoadBasePalette();
    ApplyScreenScheme(1);
    TToolRecord v = Tool("V 60", 0.1f), ball = Tool("Ball 2", 1.0f), flat = Tool("Flat 3", 1.5f);
    v.FWi = 30, v.SnR = 3;
    ball.FrK = 1, ball.SnR = 1;
    flat.SnR = 1.5f;
    PutTool(v, 1);
    PutTool(ball, 2);
    PutTool(flat, 3);
    Host().ScriptWait(50);
    // The comparison runs as a queued step while the editor is still on the screen; the Escape
    // queued after it then ends the dialog. It covers the top 16 * 24 = 384 pixel rows.
    Host().ScriptCall([] {
        host::Framebuffer part;
        part.Resize(640, 16 * 24, 0);
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                part.pixels[static_cast<size_t>(y * part.width + x)] =
                    host::Current().Fb().At(x, y);
        MatchReferencePicture(part, "tests/cam/data/ToolEditor.png");
    });
    PressKey(host::VkEscape, 1);
    int16_t index = 3;
    EXPECT_FALSE(SelectToolFromTable(index, 199, 0));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
