// The tool-set dialog: the check of a set on OK, sessions that edit the slots and confirm or
// cancel (group 17 written only on OK), the restricted roles, and the library browser's block.
#include "cam/tools/ToolSetDialog.h"
#include "frame/ParamLoad.h"
#include "frame/pVumo.h"
#include "state/VumoPar.h"
#include "tests/vectordata/VecFixture.h"

#include <cstring>
#include <functional>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ToolSet : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        LoadParamFile();
        // Usable tools 3..7 whose tips double from one to the next.
        for (int16_t n = 3; n <= 7; ++n) PutTool(Tool(0.1f * static_cast<float>(1 << (n - 3))), n);
    }
    static TToolRecord Tool(float frs, float depth = 1.0f) {
        TToolRecord t{};
        InitToolRecord(t, 5);
        t.FrS = frs, t.FEt = depth, t.WSt = 1;
        return t;
    }

  public:
    void Wait(int ms) { Host().ScriptWait(ms); }
    static TToolSetSettings Group17() {
        TToolSetSettings s;
        ReadParamGroup(kToolSetGroup, s);
        return s;
    }
    void Key1(uint8_t vk, uint8_t scan, bool extended = false) {
        Host().ScriptKey(Key(vk, scan, extended));
        Host().ScriptWait(20);
    }
    void Text(const std::string& t) {
        Host().ScriptText(t);
        Host().ScriptWait(20);
    }
    void Ok() { Key1(host::VkF1, 59); }
};

TEST_F(ToolSet, CheckFindsTheFirstProblemOfASet) {
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    table->Tools[10] = Tool(1), table->Tools[11] = Tool(1), table->Tools[12] = Tool(2);
    table->Tools[13] = Tool(1, 0); // no depth: does not count
    table->Tools[20] = Tool(0.5f), table->Tools[21] = Tool(0.8f);
    struct Slot {
        int16_t index;
        char role;
    };
    struct Case {
        const char* what;
        std::vector<Slot> slots;
        char method;
        float tip;
        TToolSetProblem expected;
        float tipAfter;
    };
    using P = TToolSetProblem;
    const Case cases[] = {
        {"no tool", {}, 'Z', 0, P::NoFirstTool, 0},
        {"first tool without depth", {{13, '3'}}, 'Z', 0, P::NoFirstTool, 0},
        {"one tool", {{10, '3'}}, 'Z', 0, P::None, 0},
        {"widths 1 1 2", {{10, '3'}, {11, '3'}, {12, '3'}}, 'Z', 0, P::None, 0},
        {"widths 1 2 2", {{10, '3'}, {12, '3'}, {12, '3'}}, 'Z', 0, P::Order, 0},
        {"widths 2 1", {{12, '3'}, {10, '3'}}, 'Z', 0, P::Order, 0},
        {"fill before twice its tip", {{20, 'E'}, {10, '3'}}, 'Z', 0, P::None, 0},
        {"fill before less than twice", {{20, 'E'}, {21, '3'}}, 'Z', 0, P::RoleE, 0},
        {"fill last", {{10, '3'}, {12, 'E'}}, 'Z', 0, P::RoleE, 0},
        {"above depth last", {{10, '3'}, {12, 'A'}}, 'Z', 0, P::RoleA, 0},
        {"above depth last without clearing", {{10, '3'}, {12, 'A'}}, 'K', 0, P::None, 0},
        {"order before roles", {{12, 'E'}, {10, '3'}}, 'Z', 0, P::Order, 0},
        {"tip offset within the tip", {{10, '3'}}, 'Z', -0.5f, P::None, -0.5f},
        {"tip offset below the tip", {{10, '3'}}, 'Z', -1.5f, P::Tip, -1.0f},
        {"tip after order", {{12, '3'}, {10, '3'}}, 'Z', -3, P::Tip, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TToolSetSettings s;
        InitToolSetSettings(s);
        s.Slots[0].Index = -1;
        for (size_t k = 0; k < c.slots.size(); ++k)
            s.Slots[k] = {c.slots[k].index, c.slots[k].role};
        s.Method = c.method, s.Base = 'G', s.TipOffset = c.tip;
        TStampToolSlot slots[kToolSetSlots];
        bool limited = true;
        EXPECT_EQ(CheckToolSet(s, *table, slots, limited), c.expected);
        EXPECT_FALSE(limited);
        EXPECT_EQ(+s.TipOffset, c.tipAfter);
    }

    // The slot table: a counting slot carries its tool, a slot that does not count is empty.
    TToolSetSettings s;
    InitToolSetSettings(s);
    table->Tools[12].Far = 9, table->Tools[12].Off = 0.25f, table->Tools[12].FWi = 30;
    s.Slots[0] = {12, 'A'};
    s.Slots[1] = {13, 'E'};
    s.Base = 'G';
    TStampToolSlot slots[kToolSetSlots];
    bool limited = false;
    CheckToolSet(s, *table, slots, limited);
    EXPECT_EQ(+slots[0].Index, 12);
    EXPECT_EQ(+slots[0].Colour, 9);
    EXPECT_EQ(+slots[0].Depth, 1.0f);
    EXPECT_EQ(+slots[0].Offset, 0.25f);
    EXPECT_EQ(+slots[0].TipRadius, 2.0f);
    EXPECT_EQ(+slots[0].FlankAngle, 30.0f);
    EXPECT_EQ(+slots[0].Width, 2.0f); // the tip width with base "G"
    EXPECT_EQ(slots[0].Role, 'A');
    EXPECT_EQ(+slots[1].Index, -1);
    EXPECT_EQ(slots[1].Role, '3');
    EXPECT_EQ(+slots[1].Depth, 0.0f);

    // With base "S" the width is the width at depth; a flank that reaches the cutter radius
    // limits it, and the check notes that.
    TToolRecord v = Tool(0.1f, 5);
    v.FWi = 45, v.SnR = 2;
    table->Tools[30] = v;
    s.Slots[0] = {30, '3'};
    s.Slots[1] = {-1, '3'};
    s.Base = 'S';
    EXPECT_EQ(CheckToolSet(s, *table, slots, limited), TToolSetProblem::None);
    EXPECT_TRUE(limited);
    EXPECT_EQ(+slots[0].Width, 2.0f);
}

TEST_F(ToolSet, KeysOfTheToolIndexAndOkWriteGroup17) {
    struct Case {
        const char* what;
        std::function<void(ToolSet&)> keys;
        int16_t index;
    };
    const Case cases[] = {
        {"typed", [](ToolSet& t) { t.Text("5"); }, 5},
        {"typed then raised", [](ToolSet& t) { t.Text("5."); }, 6},
        {"typed then lowered", [](ToolSet& t) { t.Text("5-"); }, 4},
        {"out of range is asked again",
         [](ToolSet& t) {
             t.Text("250");
             t.Key1(host::VkReturn, 28);
             for (int i = 0; i < 3; ++i) t.Key1(host::VkBack, 14);
             t.Text("7");
         },
         7},
        {"chosen in the tool table",
         [](ToolSet& t) {
             t.Key1(host::VkTab, 15);
             t.Wait(50);
             for (int i = 0; i < 3; ++i) t.Key1(host::VkNext, 81, true);
             t.Ok(); // the tool table's OK
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TToolSetSettings fresh;
        InitToolSetSettings(fresh);
        WriteParamGroup(kToolSetGroup, fresh);
        Host().ScriptWait(50);
        c.keys(*this);
        Ok();
        TStampToolSlot slots[kToolSetSlots];
        TToolSetChoice choice;
        ASSERT_TRUE(EditToolSet(slots, false, choice));
        EXPECT_EQ(+Group17().Slots[0].Index, c.index);
        EXPECT_EQ(+slots[0].Index, c.index);
        EXPECT_EQ(+slots[1].Index, -1);
        EXPECT_EQ(choice.Method, 'Z');
    }
    // Cancel keeps the group as it was, whatever was typed.
    TToolSetSettings before = Group17();
    before.ClearingAngle = 90;
    WriteParamGroup(kToolSetGroup, before);
    Host().ScriptWait(50);
    Text("4");
    Key1(host::VkEscape, 1);
    TStampToolSlot slots[kToolSetSlots];
    TToolSetChoice choice;
    EXPECT_FALSE(EditToolSet(slots, false, choice));
    const TToolSetSettings after = Group17();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    EXPECT_FLOAT_EQ(choice.AngleRadians, 1.5707964f);
}

TEST_F(ToolSet, AFailedCheckKeepsTheDialogOpen) {
    // Slot 0 without a usable tool: the error box, then the dialog stays until a tool is given.
    TToolSetSettings s = Group17();
    s.Slots[0] = {0, '3'}; // the default tool of layer 0 has no depth
    WriteParamGroup(kToolSetGroup, s);
    Host().ScriptWait(50);
    Ok();
    AnswerBoxes();
    Host().ScriptWait(50);
    Text("5");
    Ok();
    TStampToolSlot slots[kToolSetSlots];
    TToolSetChoice choice;
    EXPECT_TRUE(EditToolSet(slots, false, choice));
    EXPECT_EQ(+Group17().Slots[0].Index, 5);
}

TEST_F(ToolSet, RestrictedSetsOfferOnlyContourAndFill) {
    // Slot 0 the 2D contour, slot 1 a depth offset; the role list of slot 0 is opened with Space
    // and its second entry taken.
    struct Case {
        bool restrict;
        char role0, role1;
    } cases[] = {{false, '3', '3'}, {true, 'E', '2'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restrict);
        TToolSetSettings s = Group17();
        s.Slots[0] = {5, '2'};
        s.Slots[1] = {6, '3'};
        WriteParamGroup(kToolSetGroup, s);
        Host().ScriptWait(50);
        Key1(host::VkReturn, 28); // to the role
        Text(" ");
        Key1(host::VkDown, 80, true);
        Key1(host::VkTab, 15);
        Ok();
        TStampToolSlot slots[kToolSetSlots];
        TToolSetChoice choice;
        ASSERT_TRUE(EditToolSet(slots, c.restrict, choice));
        EXPECT_EQ(Group17().Slots[0].Role, c.role0);
        EXPECT_EQ(Group17().Slots[1].Role, c.role1);
        EXPECT_EQ(slots[1].Role, c.role1);
    }
}

TEST_F(ToolSet, ClicksChooseAMethodAndTheParametersChangeGroup7AtOnce) {
    auto click = [&](int x, int y) {
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(20);
    };
    TToolSetSettings s = Group17();
    s.Slots[0] = {5, '3'};
    WriteParamGroup(kToolSetGroup, s);
    // The method's list opens under a click; its second entry is the hatch "Y".
    Host().ScriptWait(50);
    click(240, 16 * 17 + 8);
    Key1(host::VkDown, 80, true);
    Key1(host::VkTab, 15);
    Ok();
    TStampToolSlot slots[kToolSetSlots];
    TToolSetChoice choice;
    ASSERT_TRUE(EditToolSet(slots, false, choice));
    EXPECT_EQ(Group17().Method, 'Y');
    EXPECT_EQ(choice.Method, 'Y');

    // The parameter button edits group 7, which stays changed when the set is cancelled.
    const TToolSetSettings before = Group17();
    Host().ScriptWait(50);
    click(90, 16 * 23 + 12);
    Host().ScriptWait(50);
    Text("90");
    Key1(host::VkF1, 59); // the correction settings' OK
    Host().ScriptWait(50);
    Key1(host::VkEscape, 1);
    EXPECT_FALSE(EditToolSet(slots, false, choice));
    TCorrectionSettings c;
    ReadParamGroup(7, c);
    EXPECT_EQ(+c.A2, 90.0f);
    const TToolSetSettings after = Group17();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
}

TEST_F(ToolSet, GreyedSettingsArePassedOver) {
    // From the method, Enter goes to the angle unless the method greys it ("C"); the width is
    // greyed for both, so the next stop is the base, whose list gives "G".
    struct Case {
        char method;
        bool typeAngle;
        float angle;
    } cases[] = {{'C', false, 0.0f}, {'Z', true, 45.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        TToolSetSettings s = Group17();
        s.Slots[0] = {5, '3'};
        s.Method = c.method, s.Base = 'S', s.ClearingAngle = 0;
        WriteParamGroup(kToolSetGroup, s);
        Host().ScriptWait(50);
        // Down a line to slot 1, then on past the empty slots to the method, and on from it.
        Key1(host::VkNext, 81, true);
        Key1(host::VkReturn, 28);
        Key1(host::VkReturn, 28);
        if (c.typeAngle) {
            Text("45");
            Key1(host::VkReturn, 28);
        }
        Text(" ");
        Key1(host::VkDown, 80, true);
        Key1(host::VkTab, 15);
        Ok();
        TStampToolSlot slots[kToolSetSlots];
        TToolSetChoice choice;
        ASSERT_TRUE(EditToolSet(slots, false, choice));
        EXPECT_EQ(Group17().Base, 'G');
        EXPECT_EQ(+Group17().ClearingAngle, c.angle);
        EXPECT_EQ(Group17().Method, c.method);
    }
}

TEST_F(ToolSet, TheBrowserStartsAtTheBlockOfItsStart) {
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    table->Tools[84].WSt = 2, table->Tools[87].WSt = 3;
    struct Case {
        int16_t start;
        int16_t slot0, slot1;
    } cases[] = {{83, 84, 87}, {-1, 50, -1}, {195, 190, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        TToolSetSettings s;
        InitToolSetSettings(s);
        s.Slots[0].Role = 'E';
        // The browser's menu is closed at once with the right button.
        Host().ScriptWait(50);
        Host().ScriptMouseButton(host::MouseButton::Right, true, 600, 600);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Right, false, 600, 600);
        BrowseLibrary(s, *table, c.start);
        EXPECT_EQ(+s.Slots[0].Index, c.slot0);
        EXPECT_EQ(+s.Slots[1].Index, c.slot1);
        EXPECT_EQ(s.Slots[0].Role, 'E');
    }
}

TEST_F(ToolSet, LibraryBlocksAndCorrectionSetsThroughTheFileDialog) {
    TToolRecord t = Tool(0.3f);
    t.Name = "Block tool";
    PutTool(t, 72);
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    const std::string block(reinterpret_cast<const char*>(&table->Tools[70]), 1400);

    Host().ScriptWait(50);
    Text("BLOCK");
    Key1(host::VkReturn, 28);
    SaveLibraryBlock(70);
    EXPECT_EQ(ReadFile("BLOCK.WZB"), std::string(204, '\0') + block);
    // The chosen file's folder is kept for the next dialog.
    Str255 folder;
    ReadParamGroup(kLibraryFolderGroup, &folder, sizeof folder);
    EXPECT_EQ(folder.str(), Program.WorkFolder.str());

    Host().ScriptWait(50);
    Text("block");
    Key1(host::VkReturn, 28);
    LoadLibraryBlock(190);
    ReadToolTable(*table);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&table->Tools[190]), 1400), block);

    // Cancelling the dialog loads nothing.
    Host().ScriptWait(50);
    Key1(host::VkEscape, 1);
    LoadLibraryBlock(50);
    auto after = std::make_unique<TToolTable>();
    ReadToolTable(*after);
    EXPECT_EQ(std::memcmp(after.get(), table.get(), sizeof *after), 0);

    // A correction set saved and loaded by typed names.
    TToolSetSettings s;
    InitToolSetSettings(s);
    s.Slots[0] = {72, 'E'};
    Host().ScriptWait(50);
    Text("SET");
    Key1(host::VkReturn, 28);
    SaveCorrectionSet(s, *table);
    ASSERT_EQ(ReadFile("SET.AKV").size(), 1760u);
    TToolSetSettings back;
    InitToolSetSettings(back);
    Host().ScriptWait(50);
    Text("set");
    Key1(host::VkReturn, 28);
    LoadCorrectionSet(back, *table);
    EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
