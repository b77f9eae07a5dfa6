// The contour conversion dialog as a user runs it: it opens on the offset distance, refuses an
// offset of 0, takes a distance from a tool of the tool table, steps through its choice lists
// and is confirmed with its OK button; an existing font file is replaced only on Yes, the cancel
// button and the right mouse button leave everything, and a font file from another folder is
// taken after the question.
#include "fonts/FontEditor.h"
#include "fonts/import/ContourConversion.h"
#include "kernel/ToolTable.h"
#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/RunTime.h"
#include "platform/SharedDialogs.h"
#include "tests/support/Session.h"

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ContourConversionDialog : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        EditorFont.FileName = "KOPF.HZE";
        params_.NewFontFile = "ZOPF.HZE";
        params_.OffsetDistance = 0.1f;
    }
    void Keys(uint8_t vk, uint8_t scan, bool extended = false) {
        Host().ScriptWait(40);
        Host().ScriptKey(Key(vk, scan, extended));
    }
    void Type(const std::string& text) {
        Host().ScriptWait(40);
        Host().ScriptText(text);
    }
    void Enter() { Keys(host::VkReturn, 28); }
    void Down() { Keys(host::VkDown, 80, true); }
    void Up() { Keys(host::VkUp, 72, true); }
    void F2() { Keys(0x71, 60); }
    void Click(int x, int y, host::MouseButton b = host::MouseButton::Left) {
        Host().ScriptWait(40);
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(b, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(b, false, x, y);
    }
    void ClickOk() { Click(283, 63); }
    void ClickCancel() { Click(305, 63); }
    size_t Signals() { return Host().beeps.size() + Host().sounds.size(); }

    TContourConversionParams params_;
};

// The tool the tool editor is left with: 1 mm deep, tip radius 0.1, flank angle 10 degrees.
bool ChooseTool(const Str255&, TToolRecord* tools, int16_t& index, int16_t, uint8_t) {
    index = 3;
    tools[3].FEt = 1.0f;
    tools[3].FrS = 0.1f;
    tools[3].FWi = 10.0f;
    tools[3].Name = "V-Stichel";
    return true;
}

TEST_F(ContourConversionDialog, OpensOnTheOffsetTakesAToolAndIsConfirmed) {
    SharedDialogs.EditToolArray = ChooseTool;
    WriteFile("ZOPF.HZE", std::string(100, 'x')); // the new name exists already
    const size_t signalsBefore = Signals();
    host::Framebuffer opened;
    Host().ScriptWait(40);
    Host().ScriptCall([&] { opened = Host().Fb(); });
    Type("0"); // the offset field is the first to edit: 0 is refused
    Enter();
    F2(); // the offset from the tool: its width at its depth
    Enter();
    Type("0"); // the second distance may be 0
    Enter();
    Down(); // corners: rounded
    Enter();
    Up(); // operation: from the plain offset to the medial rings
    Enter();
    Enter(); // display unchanged
    Down();  // pause: one second
    Enter();
    ClickOk();
    Host().ScriptWait(60);
    Enter(); // Yes: the existing font file is replaced
    EditContourConversionParams(params_);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(params_.Result, 2);
    EXPECT_GT(Signals(), signalsBefore) << "the offset of 0 was refused";
    const double width = std::tan(10.0 * std::numbers::pi / 180.0) * 1.0 + 0.1;
    EXPECT_NEAR(params_.OffsetDistance, width, 1e-3);
    EXPECT_EQ(params_.SecondDistance, 0.0f);
    EXPECT_EQ(params_.CornerType, 1);
    EXPECT_EQ(params_.Operation, 'D');
    EXPECT_EQ(params_.Display, 0);
    EXPECT_EQ(params_.Pause, 1);
    EXPECT_EQ(params_.NewFontFile.str(), "ZOPF.HZE");
    // The confirmed tool editor wrote the tool table back.
    TToolTable table{};
    ReadToolTable(table);
    EXPECT_EQ(table.Tools[3].Name.str(), "V-Stichel");
    // The popup as it opened: 320 x 240 pixels from y 48, over the view below it.
    ASSERT_GT(opened.width, 320);
    const uint32_t inside = opened.pixels[static_cast<size_t>(150 * opened.width + 200)];
    const uint32_t below = opened.pixels[static_cast<size_t>(300 * opened.width + 200)];
    EXPECT_NE(inside, below);
}

TEST_F(ContourConversionDialog, CancelLeavesTheRecordAndAToolWithoutDepthChangesNothing) {
    const auto toolWithoutDepth = [](const Str255&, TToolRecord* tools, int16_t& index, int16_t,
                                     uint8_t) {
        index = 0;
        tools[0].FEt = 0.0f;
        tools[0].FrS = 0.5f;
        tools[0].FWi = 30.0f;
        return true;
    };
    SharedDialogs.EditToolArray = toolWithoutDepth;
    WriteFile("ZOPF.HZE", std::string(100, 'x'));
    struct Case {
        const char* name;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"cancel button", [this] { ClickCancel(); }},
        {"right button", [this] { Click(200, 200, host::MouseButton::Right); }},
        {"Esc", [this] { Keys(host::VkEscape, 1); }},
        {"No to replacing",
         [this] {
             F2(); // the tool without depth leaves the offset
             Keys(host::VkF1, 59);
             Host().ScriptWait(60);
             Keys(host::VkEscape, 1); // No
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TContourConversionParams p = params_;
        c.script();
        EditContourConversionParams(p);
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(p.Result, 3);
        EXPECT_EQ(p.OffsetDistance, 0.1f);
        EXPECT_EQ(p.NewFontFile.str(), "ZOPF.HZE");
    }
}

Str255& ChosenPath() {
    static Str255 path;
    return path;
}

TEST_F(ContourConversionDialog, TheNewFontFileComesFromTheFileDialog) {
    FrameServices.ChooseFile = [](const Str255&, const Str255& extension, uint8_t, uint8_t,
                                  Str255& path) {
        EXPECT_EQ(extension.str(), ".HZE");
        path = ChosenPath();
    };
    // In the current folder: the name alone, without a question.
    ChosenPath() = GetCurrentDir();
    ChosenPath().Append("\\NEU.HZE");
    Click(100, 16 * 7 + 8); // the row of the file name
    ClickOk();
    EditContourConversionParams(params_);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(params_.Result, 2);
    EXPECT_EQ(params_.NewFontFile.str(), "NEU.HZE");
    // In another folder: taken with its folder after Yes, kept after No.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        ChosenPath() = "C:\\FONTS\\ANDERS.HZE";
        params_.NewFontFile = "NEU.HZE";
        Click(100, 16 * 7 + 8);
        Host().ScriptWait(60);
        if (yes)
            Enter();
        else
            Keys(host::VkEscape, 1);
        ClickOk();
        EditContourConversionParams(params_);
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(params_.Result, 2);
        EXPECT_EQ(params_.NewFontFile.str(), yes ? "C:\\FONTS\\ANDERS.HZE" : "NEU.HZE");
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
