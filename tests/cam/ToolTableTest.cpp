// The tool table of parameter group 15 and its small services.
#include "cam/tools/ToolTable.h"
#include "frame/ParamLoad.h"
#include "platform/DisplaySchemes.h"
#include "platform/ParamDefaults.h"
#include "state/VumoPar.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/LayerFiles.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Checks the tool table as stored bytes and as the values its services hand back. The fixture
// reloads the parameter file before each test, so slots start with default tools. Tests then store
// a record with PutTool, call the service under test and read the slot back with GetTool. Some
// comparisons are made on raw memory, so a change of field order, size or default value shows up
// here as well.
class ToolTable : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        LoadParamFile();
    }
    // The record is zeroed before InitToolRecord fills it, so that a memcmp against it never meets
    // indeterminate bytes.
    static TToolRecord Default(int16_t colour = 0) {
        TToolRecord t{};
        InitToolRecord(t, colour);
        return t;
    }
};

// The table is 200 records of 140 bytes, 28000 in all, with no header: record 123 starts at byte
// 123 * 140 = 17220. Reading the raw group after PutTool proves that the single-record calls and
// the whole group share one layout.
TEST_F(ToolTable, TableIsGroupFifteenByteForByte) {
    TToolTable table;
    ReadToolTable(table);
    for (int16_t n = 0; n < kToolCount; ++n) {
        const TToolRecord want = Default(LayerColour(n));
        EXPECT_EQ(std::memcmp(&table.Tools[n], &want, sizeof want), 0) << n;
    }
    TToolRecord t = Default(4);
    t.Name = "Cutter";
    t.FEt = 1.5f;
    PutTool(t, 123);
    std::vector<uint8_t> raw(28000);
    ReadParamGroup(15, raw.data(), 28000);
    EXPECT_EQ(std::memcmp(raw.data() + 123 * 140, &t, 140), 0);
    TToolRecord back{};
    GetTool(123, back);
    EXPECT_EQ(std::memcmp(&back, &t, 140), 0);
}

// AnyToolDefined takes the last slot to look at, inclusive: a named tool in slot 3 is found with
// 49 but not with 2.
TEST_F(ToolTable, DefaultsAndRanges) {
    EXPECT_FALSE(AnyToolDefined(49));
    TToolRecord t = Default(5);
    EXPECT_TRUE(IsDefaultTool(t));
    t.Name = "x";
    PutTool(t, 3);
    EXPECT_TRUE(AnyToolDefined(49));
    EXPECT_FALSE(AnyToolDefined(2));
    ResetLayerTools();
    EXPECT_FALSE(AnyToolDefined(49));

    // Limits belong to the permitted range, so 90 and 1000 pass while 90.5 fails. NaN needs its
    // own row because each ordered comparison with it is false, and a plain "below or above" test
    // would let it through.
    struct Case {
        const char* what;
        void (*change)(TToolRecord&);
        bool out;
    } cases[] = {
        {"default", [](TToolRecord&) {}, false},
        {"FWi 90", [](TToolRecord& r) { r.FWi = 90; }, false},
        {"FWi 90.5", [](TToolRecord& r) { r.FWi = 90.5f; }, true},
        {"name length 41", [](TToolRecord& r) { r.Name.len = 41; }, true},
        {"SnR 1000", [](TToolRecord& r) { r.SnR = 1000; }, false},
        {"FEt -0.1", [](TToolRecord& r) { r.FEt = -0.1f; }, true},
        {"Off NaN", [](TToolRecord& r) { r.Off = std::nanf(""); }, true},
        {"Spd 500001", [](TToolRecord& r) { r.Spd = 500001; }, true},
        {"WSt 10001", [](TToolRecord& r) { r.WSt = 10001; }, true},
    };
    for (const auto& c : cases) {
        TToolRecord r = Default();
        c.change(r);
        EXPECT_EQ(ToolOutOfRange(r), c.out) << c.what;
    }
}

// The second argument is a mask of the values to check, and the result holds those of its bits
// whose value is missing. With mask 31 a default tool gives 3 | 16 = 19, so bits 4 and 8 are
// already satisfied by the defaults.
TEST_F(ToolTable, MissingValuesAndTheirMessages) {
    TToolRecord t = Default();
    EXPECT_EQ(CheckToolValues(t, 3), 3);
    t.FrK = 0.5f;
    EXPECT_EQ(CheckToolValues(t, 3), 1);
    t.FrK = 0;
    EXPECT_EQ(CheckToolValues(t, 2), 2);
    EXPECT_EQ(CheckToolValues(t, 31), 3 | 16);
    EXPECT_FALSE(ToolComplete(t));

    // Each row spoils a complete tool. When FEt and WSt are both 0, the one message is 1031, not
    // the 1034 that WSt alone gives.
    struct Case {
        void (*change)(TToolRecord&);
        int16_t message; // 0: complete
    } cases[] = {
        {[](TToolRecord& r) { r.VXY = 0, r.EVZ = 0; }, 1033},
        {[](TToolRecord& r) { r.FEt = 0, r.WSt = 0; }, 1031},
        {[](TToolRecord& r) { r.FrS = 0; }, 1032},
        {[](TToolRecord& r) { r.WSt = 0; }, 1034},
        {[](TToolRecord&) {}, 0},
    };
    for (const auto& c : cases) {
        TToolRecord r = Default();
        r.FEt = 1, r.FrS = 0.5f, r.WSt = 2;
        c.change(r);
        if (c.message) AnswerBoxes();
        EXPECT_EQ(CheckToolComplete(r, 31), c.message == 0);
        EXPECT_EQ(TakeBox(), c.message ? GetText(c.message, -40).str() : "") << c.message;
    }
}

// The Ensure functions replace a slot's tool only when it does not fit. The name plays no part in
// that, so a renamed tool survives.
TEST_F(ToolTable, BuiltInTools) {
    EnsureRasterTool(250); // taken as 0
    TToolRecord t{};
    GetTool(0, t);
    EXPECT_EQ(t.Name.str(), "Zembrolit Basic");
    // Unary plus makes a temporary copy, so the macro's reference parameter does not bind to the
    // record's own field.
    EXPECT_EQ(+t.FWi, 30.0f);
    EXPECT_EQ(t.WSt, 1);
    EXPECT_EQ(t.Far, LayerColour(0));
    EXPECT_TRUE(BuiltInToolFits(t));
    t.Name = "My V cutter"; // still fits: it stays
    PutTool(t, 0);
    EnsureRasterTool(0);
    GetTool(0, t);
    EXPECT_EQ(t.Name.str(), "My V cutter");

    EnsureReliefStartTool(199);
    GetTool(199, t);
    EXPECT_EQ(t.Name.str(), "Relief Start");
    EXPECT_EQ(+t.FrK, 1.0f);
    EXPECT_EQ(+t.EVZ, 0.8f);
    // The relief start tool already there stays as it is, its colour too.
    t.Far = 12;
    PutTool(t, 199);
    EnsureReliefStartTool(199);
    TToolRecord again{};
    GetTool(199, again);
    EXPECT_EQ(again.Far, 12);
    // A fitting tool of the user stays.
    TToolRecord v = Default(3);
    v.Name = "V 30", v.WSt = 4, v.FrS = 0.05f, v.FWi = 30, v.Spd = 24000;
    PutTool(v, 199);
    EnsureReliefStartTool(199);
    GetTool(199, again);
    EXPECT_EQ(again.Name.str(), "V 30");
    // Anything else is replaced.
    v.Spd = 0;
    // Only Spd differs from the tool accepted just before, 24000 against 0, and that alone costs
    // it the slot.
    PutTool(v, 199);
    EnsureReliefStartTool(199);
    GetTool(199, again);
    EXPECT_EQ(again.Name.str(), "Relief Start");

    TToolRecord laser{};
    // The width 0.3 is halved into both FrS and SnR, and the colour comes from the layer number.
    MakeLaserTool(laser, 7, 0.3f);
    EXPECT_EQ(laser.Name.str(), "Laser");
    EXPECT_EQ(+laser.FrS, 0.15f);
    EXPECT_EQ(+laser.SnR, 0.15f);
    EXPECT_EQ(laser.Far, LayerColour(7));
    EXPECT_EQ(laser.WSt, 1);
}

// The active layer's number selects the tool slot. The expected width is FrS + FEt * tan(FWi) =
// 0.1 + 0.5 * 1 = 0.6.
TEST_F(ToolTable, ActiveLayerTool) {
    LayerFiles.ActiveLayer = 6;
    TToolRecord t = Default();
    t.FrS = 0.1f, t.FWi = 45, t.FEt = 0.5f, t.SnR = 3;
    PutTool(t, 6);
    EXPECT_NEAR(ActiveToolWidth(), 0.6f, 1e-5f);
    EXPECT_FALSE(ActiveToolUsable()); // no tool number
    t.WSt = 2;
    PutTool(t, 6);
    EXPECT_TRUE(ActiveToolUsable());
}

// Byte 107 and bytes 124 to 131 hold junk in the version 52 record. The upgrade must reset them
// and the version to their defaults yet keep Sof.
TEST_F(ToolTable, UpgradeAndListLine) {
    TToolRecord t = Default();
    std::memset(reinterpret_cast<uint8_t*>(&t) + 107, 0x77, 1);
    std::memset(reinterpret_cast<uint8_t*>(&t) + 124, 0x77, 8);
    t.Version = 52;
    t.Sof = 3;
    UpgradeToolRecord(t);
    TToolRecord want = Default();
    want.Sof = 3;
    EXPECT_EQ(std::memcmp(&t, &want, sizeof t), 0);

    // FrK appears only when it is not 0, and FEt is padded to six characters. Trailing blanks of
    // the name are cut in the record too, not just in the line.
    Str255 line;
    TToolRecord d = Default();
    ToolListLine(d, line);
    EXPECT_EQ(line.str(), "T0 FrS=0.000 FWi=0.000 SnR=2.000 FEt= 0.000  ");
    d.Name = "Ball 2   ";
    d.FrK = 1.5f, d.WSt = 12, d.FEt = 12.25f;
    ToolListLine(d, line);
    EXPECT_EQ(line.str(), "T12 FrS=0.000 FrK=1.5 FWi=0.000 SnR=2.000 FEt=12.250  Ball 2");
    EXPECT_EQ(d.Name.str(), "Ball 2");

    // A stored name whose length byte claims more than the name holds: the line shows the 40
    // characters of the name and reads nothing behind the record (it ends the allocation).
    auto damaged = std::make_unique<TToolRecord>(Default());
    std::memset(damaged->Name.s, 'N', sizeof damaged->Name.s);
    for (uint8_t len : {uint8_t{21}, uint8_t{41}, uint8_t{255}}) {
        damaged->Name.len = len;
        ToolListLine(*damaged, line);
        const std::string shown = line.str();
        const size_t n = std::min<size_t>(len, 40);
        // Guards the substr below: with fewer than n + 2 characters the unsigned subtraction would
        // wrap round.
        ASSERT_GT(shown.size(), n + 1);
        EXPECT_EQ(shown.substr(shown.size() - n - 2), "  " + std::string(n, 'N')) << int(len);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
