// The window title and the small parameter services.
#include "platform/WindowTitle.h"
#include "frame/pVumo.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/ParamDefaults.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Checks the window title piece by piece against exact strings, then the small services for
// version text, output route and cursor colour. SetUp loads the default parameters and then stores
// the project name in group 26, so each test starts from the same title and changes one part of
// it. The helpers patch the parameter groups that the title is built from, and Title() builds the
// text afresh on each call, so a change shows at once. The window itself changes its title only
// through UpdateWindowTitle.
class WindowTitle : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        SetDefaultParams();
        ShortString<255> project("Sign 12");
        WriteParamGroup(26, project);
    }
    // Reads group 3, replaces the 16-bit value at byte 108 and writes the 126 bytes back, so the
    // group's other settings keep their values.
    void SetVariant(int16_t v) {
        auto g3 = ReadParamGroupBytes(3);
        PutGroupField<int16_t>(g3, 108, v);
        WriteParamGroup(3, g3.data(), 126);
    }
    // Group 15 is treated as 200 records of 140 bytes (28000 in all), one per layer: layer 5
    // starts at byte 700. The record is copied out whole, so fields not set here survive the write
    // back.
    void SetTool(int16_t layer, std::string_view name, int16_t number, float depth) {
        auto g15 = ReadParamGroupBytes(15);
        TToolRecord t;
        std::memcpy(static_cast<void*>(&t), g15.data() + 140 * layer, 140);
        t.Name = name;
        t.WSt = number;
        t.FEt = depth;
        std::memcpy(g15.data() + 140 * layer, &t, 140);
        WriteParamGroup(15, g15.data(), 28000);
    }
    std::string Title() { return BuildWindowTitle(kProgramVersion).str(); }
};

TEST_F(WindowTitle, NamesProductVersionProjectAreaAndTool) {
    SetTool(0, "V-cutter 30", 3, 0.2f);
    EXPECT_EQ(Title(), "Vumo 8.203 - [Sign 12] - {100.000mm x 100.000mm} - \"V-cutter 30\"");
    Params.WorkArea.upperRight.X = 250.5f;
    // The size is upper right minus lower left, so a lower edge at -20 makes the height 100 -
    // (-20) = 120.
    Params.WorkArea.lowerLeft.Y = -20.0f;
    EXPECT_EQ(Title(), "Vumo 8.203 - [Sign 12] - {250.500mm x 120.000mm} - \"V-cutter 30\"");
    UpdateWindowTitle(kProgramVersion);
    EXPECT_EQ(Host().Title(), Title());
}

// The drawing's name is shown as the system writes it: "/" between folders, no drive letter.
TEST_F(WindowTitle, TheDrawingsNameIsShownWithTheSystemsSeparators) {
    ShortString<255> project("C:\\home\\signs\\PROJECT\\Sign 12.SLD");
    WriteParamGroup(26, project);
    UpdateWindowTitle(kProgramVersion);
    EXPECT_NE(Host().Title().find("[/home/signs/PROJECT/Sign 12.SLD]"), std::string::npos)
        << Host().Title();
    EXPECT_EQ(Host().Title().find('\\'), std::string::npos) << Host().Title();
}

TEST_F(WindowTitle, JobTypeLabelFollowsTheInterfaceVariant) {
    struct Case {
        int16_t variant;
        const char* label;
    };
    for (Case c : {Case{0, ""}, Case{1, " (label)"}, Case{2, " (plate)"},
                   Case{3, " (serial plate)"}, Case{4, " (panel)"}, Case{5, " (2D-mill)"},
                   Case{6, " (3D-stamp)"}, Case{7, " (relief)"}, Case{8, ""}, Case{-1, ""}}) {
        SetVariant(c.variant);
        // 12 is the length of "Vumo" (4) plus " 8.203 -" (8). Comparing through the dash also
        // proves that variants 0, 8 and -1 put nothing between name and version.
        EXPECT_EQ(Title().substr(0, 12 + std::strlen(c.label)),
                  std::string("Vumo") + c.label + " 8.203 -")
            << c.variant;
    }
}

TEST_F(WindowTitle, ToolPartOfTheTitle) {
    // The default tool table has no tool in use: in use 0 and no cutting depth.
    EXPECT_EQ(Title(), "Vumo 8.203 - [Sign 12] - {100.000mm x 100.000mm} - \"NO TOOL!\"");
    // A tool number alone or a depth alone is a tool.
    SetTool(0, "Flat 2mm   ", 0, 0.5f);
    EXPECT_NE(Title().find(" - \"Flat 2mm\""), std::string::npos);
    // 28 characters: the tool part, counted from its " - ", is cut to 30 and loses its quote.
    SetTool(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12", 1, 0.0f);
    // The + 1 steps over the brace, so the part starts at its " - ". Four characters up to the
    // opening quote and 26 letters make 30; "12" and the closing quote fall away.
    const std::string tool = Title().substr(Title().find("} - ") + 1);
    EXPECT_EQ(tool, " - \"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(tool.size(), 30u);
    // The active layer's record is the one shown; an empty name of a tool in use shows nothing.
    SetTool(5, "", 4, 1.0f);
    Params.ActiveLayer = 5;
    EXPECT_EQ(Title(), "Vumo 8.203 - [Sign 12] - {100.000mm x 100.000mm}");
}

TEST_F(WindowTitle, ReliefWorkspaceShowsTheWorkingRelief) {
    Program.Workspace = WorkspaceRelief;
    EXPECT_EQ(Title(), "Vumo 8.203 - {0.0mm x 0.0mm}");
    WriteFile(kWorkReliefFile, std::string(100, '\0')); // too short for a header
    EXPECT_EQ(Title(), "Vumo 8.203 - {0.0mm x 0.0mm}");

    uint8_t header[128] = {};
    auto u16 = [&](int o, uint16_t v) { std::memcpy(header + o, &v, 2); };
    auto f32 = [&](int o, float v) { std::memcpy(header + o, &v, 4); };
    // The size counts the gaps between points: (101 - 1) * 0.5 = 50 across and (201 - 1) * 0.25 =
    // 50 up.
    u16(2, 201);    // rows
    u16(4, 101);    // columns
    f32(10, 0.5f);  // pitch X
    f32(14, 0.25f); // pitch Y
    f32(22, 10.0f);
    f32(26, -5.0f);
    // Both texts carry their length in the byte before them: 4 at 55 for the name, 9 at 64 for the
    // remark.
    header[55] = 4;
    std::memcpy(header + 56, "Rose", 4);
    header[64] = 9;
    std::memcpy(header + 65, "carved in", 9);
    WriteFile(kWorkReliefFile, std::string(reinterpret_cast<char*>(header), 128));
    EXPECT_EQ(Title(), "Vumo 8.203 - {50.000mm x 50.000mm} - \"Rose : carved in\"");
    // Length 0 hides the name although its letters are still in the header, and the " : " goes
    // with it.
    header[55] = 0;
    WriteFile(kWorkReliefFile, std::string(reinterpret_cast<char*>(header), 128));
    EXPECT_EQ(Title(), "Vumo 8.203 - {50.000mm x 50.000mm} - \"carved in\"");
}

TEST_F(WindowTitle, VersionText) {
    EXPECT_EQ(FormatVersionText(8203.0f).str(), " 8.203");
    EXPECT_EQ(FormatVersionText(12345.0f).str(), " 12.345");
    EXPECT_EQ(FormatVersionText(0.0f).str(), " 0.000");
}

TEST_F(WindowTitle, OutputRouteAndCursorColour) {
    EXPECT_EQ(GetOutputRoute(), 1);
    SetOutputRoute(2);
    EXPECT_EQ(GetOutputRoute(), 2);
    uint8_t g69[3];
    ReadParamGroup(69, g69, 3);
    EXPECT_EQ(g69[1], 0);
    SetOutputRouteDefault();
    EXPECT_EQ(GetOutputRoute(), 1);

    Display.ForegroundColor = 274;
    EXPECT_EQ(GetCursorColor(), 15);
    // Only 274 itself gives 15: its neighbours 273 and 275 give 8, and so does 15.
    for (int16_t c : {0, 8, 15, 273, 275}) {
        Display.ForegroundColor = c;
        EXPECT_EQ(GetCursorColor(), 8) << c;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
