// The tool editor's parts stay apart: the colour box of the current tool beside its name is not
// covered by the tool's section, and the pictures of the path kind lie inside the window's frame.
#include "cam/tools/ToolEditor.h"
#include "cam/tools/ToolTable.h"
#include "frame/ParamLoad.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "state/VumoPar.h"
#include "tests/vectordata/VecFixture.h"

namespace vumo::test {
namespace {

class ToolEditorLayout : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        LoadParamFile();
        LoadBasePalette();
        ApplyScreenScheme(1);
    }
};

TEST_F(ToolEditorLayout, TheColourBoxAndThePicturesAreNotCovered) {
    TToolRecord t{};
    InitToolRecord(t, 12);
    t.Name = "Stamp cutter with a long name";
    t.FrS = 0.5f, t.FEt = 1, t.SnR = 2, t.WSt = 4;
    t.PathKind = 10; // a picture below the section
    t.StepKind = 1;  // and a second one beside it
    PutTool(t, 3);
    int swatch = -1, frameBreaks = -1;
    Host().ScriptWait(50);
    Host().ScriptCall([&] {
        const host::Framebuffer& fb = host::Current().Fb();
        // The detail panel's colour box of the current tool: row 9 on screen row 10, after the
        // name, the entry number and a gap. Its inside is the tool's colour.
        const uint32_t inside = fb.At(500, 170);
        swatch = 0;
        for (int y = 166; y <= 173; ++y)
            for (int x = 498; x <= 518; ++x) swatch += fb.At(x, y) == inside;
        // The window of variant 0 is 24 rows high: its raised frame's bottom line at y 383 is
        // one colour from the left to the right end, not crossed by a picture.
        const uint32_t line = fb.At(20, 16 * 24 - 1);
        frameBreaks = 0;
        for (int x = 20; x <= 620; ++x) frameBreaks += fb.At(x, 16 * 24 - 1) != line;
        EXPECT_EQ(inside, SwapRedBlue(ColourCodeToRgb(12)))
            << "the colour box shows the tool's colour";
    });
    PressKey(host::VkEscape, 1);
    int16_t index = 3;
    EXPECT_FALSE(SelectToolFromTable(index, 199, 0));
    EXPECT_EQ(swatch, 21 * 8) << "the colour box is whole";
    EXPECT_EQ(frameBreaks, 0) << "the frame's bottom line is whole";
}

} // namespace
} // namespace vumo::test
