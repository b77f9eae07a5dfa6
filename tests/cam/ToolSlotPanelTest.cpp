// The tool-slot panel of stamp mode: slot buttons toggle their in-use bytes of group 7, the
// yes/no lines store theirs, OK writes the group and Cancel leaves it.
#include "cam/CorrectionSettings.h"
#include "frame/ParamLoad.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/VecFixture.h"

#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Where the panel stands: slot n's button, the two yes/no lines, OK and Cancel.
constexpr int kOkX = 457, kCancelX = 481, kTitleY = 75;
int SlotX(int n) {
    return 176 + 104 * (n % 3) + 48;
}
int SlotY(int n) {
    return 96 + 28 * (n / 3) + 11;
}
int LineY(int line) {
    return 16 * (14 + line) + 8;
}

class ToolSlots : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        LoadParamFile();
        TCorrectionSettings c;
        ReadParamGroup(7, c);
        c.SlotInUse[4] = 0;
        c.SlotInUse[7] = 0;
        WriteParamGroup(7, c);
        Host().ScriptWait(50);
    }
    void Click(int x, int y) {
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(20);
    }
    void Key1(uint8_t vk, uint8_t scan, bool extended = false) {
        Host().ScriptKey(Key(vk, scan, extended));
        Host().ScriptWait(20);
    }
    static TCorrectionSettings Group7() {
        TCorrectionSettings c;
        ReadParamGroup(7, c);
        return c;
    }
    uint32_t Pixel(int x, int y) { return host::Current().Fb().At(x, y); }
};

TEST_F(ToolSlots, AClickTogglesASlotAndOkKeepsIt) {
    const TCorrectionSettings before = Group7();
    // Slots 4 and 7 are out of use and grey; slot 5 is in use and has no path file: the
    // background colour.
    auto inside = [&](int n) { return Pixel(SlotX(n) - 45, SlotY(n) - 8); };
    Host().ScriptCall([&] {
        EXPECT_EQ(inside(4), inside(7));
        EXPECT_NE(inside(4), inside(5));
    });
    Click(SlotX(4), SlotY(4));
    Click(SlotX(0), SlotY(0));
    Click(kOkX, kTitleY);
    EditToolSlots();
    TCorrectionSettings expected = before;
    expected.SlotInUse[4] = 1;
    expected.SlotInUse[0] = 0;
    const TCorrectionSettings after = Group7();
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);

    // Cancel leaves the group.
    Host().ScriptWait(50);
    Click(SlotX(4), SlotY(4));
    Click(kCancelX, kTitleY);
    EditToolSlots();
    const TCorrectionSettings cancelled = Group7();
    EXPECT_EQ(std::memcmp(&cancelled, &after, sizeof after), 0);
}

TEST_F(ToolSlots, TheYesNoLinesStoreOneForNo) {
    // The first line: N; down to the second: N; Enter ends the edit; then the second line again:
    // J.
    Click(400, LineY(0));
    Host().ScriptText("n");
    Host().ScriptWait(20);
    Key1(host::VkDown, 80, true);
    Host().ScriptText("n");
    Host().ScriptWait(20);
    Key1(host::VkReturn, 28);
    Click(kOkX, kTitleY);
    EditToolSlots();
    EXPECT_EQ(Group7().ShownPaths, 1);
    EXPECT_EQ(Group7().ClearingDrawOrder, 1);

    Host().ScriptWait(50);
    Click(400, LineY(1));
    Host().ScriptText("j");
    Host().ScriptWait(20);
    Key1(host::VkReturn, 28);
    Click(kOkX, kTitleY);
    EditToolSlots();
    EXPECT_EQ(Group7().ShownPaths, 1);
    EXPECT_EQ(Group7().ClearingDrawOrder, 0);
}

TEST_F(ToolSlots, EachSlotFileShowsItsKindAndToolColour) {
    // A tool block of twelve records whose sixth carries the tool's colour (black here).
    std::vector<TVectorRecord> block(12, R(OpTool1));
    block[5] = R(OpTool2);
    const std::vector<TVectorRecord> line2D = {R(OpMove, 0, 0), R(OpLine, 1, 0)};
    const std::vector<TVectorRecord> line3D = {R(OpMove, 0, 0), R(OpLine3D, 1, 0, 0.5f)};
    auto with = [&](const std::vector<TVectorRecord>& paths) {
        auto r = block;
        r.insert(r.end(), paths.begin(), paths.end());
        return r;
    };
    struct Case {
        const char* what;
        bool present;
        std::vector<TVectorRecord> records;
        std::string kind;
        TColourCode colour;
    };
    const Case cases[] = {
        {"missing", false, {}, "2D", 260},
        {"short", true, {R(OpTool1), R(OpTool2)}, "2D", 260},
        {"only its block", true, block, "-", 0},
        {"2D paths", true, with(line2D), "2D", 0},
        {"a 3D path", true, with(line3D), "3D", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.present)
            WriteRecords(ToolLayerFileName(3), c.records);
        else
            std::filesystem::remove(Path(ToolLayerFileName(3)));
        const TToolSlotLook look = ToolSlotLook(3);
        EXPECT_EQ(std::string(look.kind), c.kind);
        EXPECT_EQ(look.colour, c.colour);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
