// The raster engraving commands headless: the settings menus (their edge cases and the info
// popup), the run into path layer file 0, Esc as a cancel that leaves no paths, the dither
// picture and the stone-blast stencil with its output and the NC settings it puts back.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Paths.h"
#include "tests/support/Reference.h"
#include "tests/support/TestProgress.h"

#include "kernel/ToolTable.h"
#include "ncout/DINISO.h"
#include "ncout/NcOutput.h"
#include "platform/FileUtils.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "relief/core/PictureRelief.h"
#include "relief/photo/Gradation.h"
#include "relief/photo/RasterCut.h"
#include "relief/photo/Stencil.h"
#include "relief/workspace/RasterEngraving.h"
#include "relief/workspace/RasterEngravingCommands.h"
#include "relief/workspace/RasterSettingsMenus.h"
#include "state/PhotoSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Records(const std::string& bytes) {
    std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

class RasterCommands : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        Prepare();
    }
    // Known settings and two path layer files that hold something.
    void Prepare() {
        TPhotoRasterParams p = ReadGroup<TPhotoRasterParams>();
        p.TipWidth = 0.05f;
        p.FlankAngle = 45;
        p.LevelCount = 32;
        p.RasterMethod = 1;
        p.CutDepth = 0.1f;
        p.ToolOffset = 0.5f;
        p.DitherScatter = 0.3f;
        p.RasterToolIndex = 0;
        WriteGroup(p);
        WriteFile(ToolLayerFileName(0), std::string(26, '\x0B'));
        WriteFile(ToolLayerFileName(5), std::string(26, '\x0B'));
    }
    static TPhotoRasterParams Stored() { return ReadGroup<TPhotoRasterParams>(); }
    static void Store(void (*change)(TPhotoRasterParams&)) {
        TPhotoRasterParams p = Stored();
        change(p);
        WriteGroup(p);
    }
};

TEST_F(RasterCommands, ACancelledMenuChangesNothing) {
    const TPhotoRasterParams before = Stored();
    for (int mode : {0, 1}) {
        Menu(1);                                  // the tip width ...
        Host().ScriptKey(Key(host::VkEscape, 1)); // ... its stepper cancelled
        Menu(0);                                  // the menu closed by its close box
        EXPECT_FALSE(RasterEngravingCommand(mode));
        Host().ClearScript();
        const TPhotoRasterParams after = Stored();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << mode;
        EXPECT_EQ(ReadFile(ToolLayerFileName(0)), std::string(26, '\x0B'));
    }
}

TEST_F(RasterCommands, WithoutAReliefNothingIsWritten) {
    WriteFile(kWorkReliefFile, "");
    for (int i = 0; i < 2; ++i) {
        Host().ScriptWait(100);
        Host().ScriptKey(Key(host::VkReturn, 28)); // the message
    }
    Messages.LastBoxText.clear();
    EXPECT_FALSE(RasterEngravingCommand(0));
    EXPECT_EQ(Messages.LastBoxText, GetText(42, -39).str());
    Messages.LastBoxText.clear();
    EXPECT_FALSE(DitherPictureCommand());
    EXPECT_EQ(Messages.LastBoxText, GetText(42, -39).str());
    Host().ClearScript();
    EXPECT_EQ(ReadFile(ToolLayerFileName(0)), std::string(26, '\x0B'));
}

// The raster cut menu accepted: the settings stored, the path layer files emptied and file 0
// holding the tool block and the cuts of the relief, inside its extents.
TEST_F(RasterCommands, TheRasterCutRunsIntoPathLayerZero) {
    host::Framebuffer menu;
    Host().ScriptWait(150);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(8);
    ASSERT_TRUE(RasterEngravingCommand(0));
    Host().ClearScript();
    EXPECT_EQ(ReadFile(ToolLayerFileName(5)), ""); // the other path layers emptied
    const std::vector<TVectorRecord> out = Records(ReadFile(ToolLayerFileName(0)));
    ASSERT_GT(out.size(), 12u);
    EXPECT_EQ(out[0].Op, 1);
    EXPECT_EQ(out[4].Op, 150);
    const float width = header_.Columns * header_.PitchX, height = header_.Rows * header_.PitchY;
    int cuts = 0;
    for (size_t i = 12; i < out.size(); ++i) {
        EXPECT_GE(+out[i].X, 0);
        EXPECT_LE(+out[i].X, width);
        EXPECT_GE(+out[i].Y, 0);
        EXPECT_LE(+out[i].Y, height);
        if (out[i].Op != 12) continue;
        ++cuts;
        EXPECT_GT(+out[i].Z, 0);
    }
    EXPECT_GT(cuts, 100);
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/RasterCutMenu.png"))
        GTEST_SKIP() << "reference written";
}

// The menus' edge cases: the pitch never below 4w, the level count held to 31000 by the tip
// width, a method of the other menu shown as the menu's own, an angle of 0 refused.
TEST_F(RasterCommands, MenuEdgeCases) {
    struct TCase {
        const char* name;
        int mode;
        void (*stored)(TPhotoRasterParams&);
        std::function<void()> script;
        void (*check)(const TPhotoRasterParams&);
    } cases[] = {
        {"a pitch of 0.1 becomes 4w", 0, [](TPhotoRasterParams&) {},
         [this] {
             Menu(5);
             Type({"0.1"});
             Menu(8);
         },
         [](const TPhotoRasterParams& p) {
             EXPECT_NEAR(p.LevelCount, 4, 1e-3);
             EXPECT_NEAR(p.TipWidth, 0.05f, 1e-6);
         }},
        {"a pitch of 50 raises the tip", 0, [](TPhotoRasterParams&) {},
         [this] {
             Menu(5);
             Type({"50"});
             Menu(8);
         },
         [](const TPhotoRasterParams& p) {
             EXPECT_NEAR(p.TipWidth, 25 / std::sqrt(31000.0), 1e-5);
             EXPECT_NEAR(p.LevelCount, 31000, 1);
         }},
        {"a dither method shows as method 4", 0, [](TPhotoRasterParams& p) { p.RasterMethod = 9; },
         [this] { Menu(8); }, [](const TPhotoRasterParams& p) { EXPECT_EQ(+p.RasterMethod, 4); }},
        {"the method steps round", 0, [](TPhotoRasterParams& p) { p.RasterMethod = 4; },
         [this] {
             Menu(4);
             Menu(8);
         },
         [](const TPhotoRasterParams& p) { EXPECT_EQ(+p.RasterMethod, 1); }},
        {"a raster method shows as 9 in the dither menu", 1,
         [](TPhotoRasterParams& p) { p.RasterMethod = 2; }, [this] { Menu(12); },
         [](const TPhotoRasterParams& p) { EXPECT_EQ(+p.RasterMethod, 9); }},
        {"the dither matrix steps round", 1, [](TPhotoRasterParams& p) { p.RasterMethod = 10; },
         [this] {
             Menu(10);
             Menu(9); // invert
             Menu(12);
         },
         [](const TPhotoRasterParams& p) {
             EXPECT_EQ(+p.RasterMethod, 8);
             EXPECT_EQ(+p.InvertPicture, 1);
         }},
        {"an angle of 0 is refused", 1, [](TPhotoRasterParams& p) { p.FlankAngle = 0; },
         [this] {
             Menu(2);
             Type({"0"});                              // refused by the field, which waits ...
             Host().ScriptKey(Key(host::VkEscape, 1)); // ... until it is cancelled
             Menu(12);
         },
         [](const TPhotoRasterParams& p) { EXPECT_FLOAT_EQ(+p.FlankAngle, 1.0f); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        Store(c.stored);
        c.script();
        EXPECT_TRUE(RasterEngravingCommand(c.mode));
        Host().ClearScript();
        c.check(Stored());
    }
}

// The values are stepped where they lie in the settings record, whatever their offset in it.
TEST_F(RasterCommands, ValuesAreTypedIntoTheStepperOfTheirEntry) {
    Menu(3); // the tool offset
    Type({"2"});
    Menu(6); // the depth correction
    Type({"-10"});
    Menu(8);
    EXPECT_TRUE(RasterEngravingCommand(0));
    Host().ClearScript();
    EXPECT_FLOAT_EQ(+Stored().ToolOffset, 2);
    EXPECT_FLOAT_EQ(+Stored().DepthCorrection, -10);

    Menu(4); // the cut depth
    Type({"0.25"});
    Menu(7); // the brightness
    Type({"0.2"});
    Menu(12);
    EXPECT_TRUE(RasterEngravingCommand(1));
    Host().ClearScript();
    EXPECT_FLOAT_EQ(+Stored().CutDepth, 0.25f);
    EXPECT_FLOAT_EQ(+Stored().DitherBrightness, 0.2f);
    EXPECT_FLOAT_EQ(+Stored().ToolOffset, 2);
}

TEST_F(RasterCommands, TheDitherMenuAndItsPopup) {
    host::Framebuffer menu;
    Host().ScriptWait(150);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(12);
    ASSERT_TRUE(RasterEngravingCommand(1));
    Host().ClearScript();
    const std::vector<TVectorRecord> out = Records(ReadFile(ToolLayerFileName(0)));
    int dots = 0;
    for (const TVectorRecord& r : out) dots += r.Op == 10;
    EXPECT_GT(dots, 100);
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/DitherMenu.png"))
        GTEST_SKIP() << "reference written";
}

// Esc during the run is a cancel: no paths in file 0, nothing reported as made.
TEST_F(RasterCommands, EscDuringTheRunLeavesNoPaths) {
    TCancelAt progress(10);
    EXPECT_EQ(RunRasterEngraving(WorkFile(ToolLayerFileName(0)).view(), Stored(), progress, 1),
              TRasterCutError::Cancelled);
    EXPECT_EQ(ReadFile(ToolLayerFileName(0)), "");
    TCancelAt none;
    EXPECT_EQ(RunRasterEngraving(WorkFile(ToolLayerFileName(0)).view(), Stored(), none, 1),
              TRasterCutError::None);
    EXPECT_GT(ReadFile(ToolLayerFileName(0)).size(), 13u * 12);
}

// A photo made by ImageMagick (tests/relief/data/photo/make.sh) through the picture import: every
// plunge lies at the depth of the mean grey of its cell of the picture, and every dither cell has
// the dots of its cell's grey.
TEST_F(RasterCommands, ATestPhotoIsCutByTheGreyOfItsCells) {
    const std::string photo = std::string(SourceDir()) + "/tests/relief/data/photo/plasma.bmp";
    ASSERT_TRUE(ImportPictureToRelief(Str255(photo), Path(kWorkReliefFile).string()));
    // The picture 6.4 x 4.8 mm, as the size popup would make it.
    std::string bytes = ReadFile(kWorkReliefFile);
    const float pitch = 0.1f;
    std::memcpy(bytes.data() + offsetof(TReliefHeader, PitchX), &pitch, 4);
    std::memcpy(bytes.data() + offsetof(TReliefHeader, PitchY), &pitch, 4);
    WriteFile(kWorkReliefFile, bytes);
    const TReliefFileContents relief = Work();
    const TReliefHeader& h = relief.Header;
    ASSERT_EQ(h.Columns, 64);
    ASSERT_EQ(h.Rows, 48);
    ASSERT_GT(h.MaxHeight - h.MinHeight, 100); // the picture spans most greys
    for (uint16_t method : {1, 9}) {
        SCOPED_TRACE(method);
        TPhotoRasterParams p = Stored();
        p.RasterMethod = method;
        p.LevelCount = 9;
        p.DitherScatter = 0;
        p.Gradation = 0.2f;
        TRasterGeometry g;
        ASSERT_TRUE(ComputeRasterGeometry(p, g));
        TCancelAt none;
        ASSERT_EQ(RunRasterEngraving(WorkFile(ToolLayerFileName(0)).view(), p, none, 5),
                  TRasterCutError::None);
        const std::vector<TVectorRecord> out = Records(ReadFile(ToolLayerFileName(0)));
        // The grey of the cell around a centre: the mean of the points of its band's rows and its
        // columns. Row o joins the band whose threshold (b + 1) r it does not pass, the same for
        // the columns along the band.
        const double H = h.Rows * double(h.PitchY);
        const auto slot = [&](int i, float pitch) {
            const double at = i * double(pitch);
            return at <= g.Pitch ? 0L : long(std::ceil(at / g.Pitch - 1e-9)) - 1;
        };
        const auto cellGrey = [&](double x, double y) {
            const long j = std::lround((x - g.HalfCell) / g.Pitch);
            const long b = std::lround((H - g.HalfCell - y) / g.Pitch);
            double sum = 0;
            int n = 0;
            for (int r = 0; r < h.Rows; ++r)
                for (int c = 0; c < h.Columns; ++c)
                    if (slot(r, h.PitchY) == b && slot(c, h.PitchX) == j)
                        sum += relief.Rows[size_t(r)][size_t(c)], ++n;
            return n ? (sum / n - h.MinHeight) / double(h.MaxHeight - h.MinHeight) : -1.0;
        };
        int checked = 0;
        if (method == 1) {
            for (size_t i = 12; i < out.size(); ++i) {
                if (out[i].Op != 12) continue;
                const double grey = cellGrey(out[i].X, out[i].Y);
                ASSERT_GE(grey, 0);
                EXPECT_NEAR(+out[i].Z, (1 - grey) * g.HalfCell * g.DepthFactor, 0.02 * g.HalfCell)
                    << out[i].X << " " << out[i].Y;
                ++checked;
            }
        } else {
            TProfileCurve curve;
            BuildGradationCurve(p.Gradation, curve);
            // Dots of a cell lie within half a cell of its centre: count them per centre.
            std::map<std::pair<long, long>, int> dots;
            for (size_t i = 12; i < out.size(); ++i)
                if (out[i].Op == 10) {
                    const long j = std::lround((out[i].X - g.HalfCell) / g.Pitch);
                    const long b = std::lround((H - g.HalfCell - out[i].Y) / g.Pitch);
                    ++dots[{j, b}];
                }
            for (const auto& [cell, count] : dots) {
                const double grey = cellGrey(cell.first * g.Pitch + g.HalfCell,
                                             H - g.HalfCell - cell.second * g.Pitch);
                const double u = GradationSample(curve, float(1 - grey));
                EXPECT_NEAR(count, u * 16, 1.01) << cell.first << " " << cell.second;
                ++checked;
            }
        }
        EXPECT_GT(checked, 20);
    }
}

// ---- The stencils ----

class StencilCommands : public RasterCommands {
  protected:
    void SetUp() override {
        RasterCommands::SetUp();
        // A two-level picture: a dark square in a light field.
        TRows rows(12, std::vector<int16_t>(16, 0));
        for (int r = 3; r < 8; ++r)
            for (int c = 4; c < 10; ++c) rows[size_t(r)][size_t(c)] = 255;
        WriteFile(kWorkReliefFile, ReliefBytes(rows, 0.5f));
        PutTool(StoneBlastTool(), 0); // a tool that passes the stencil's check
    }
    static bool InDarkSquare(float x, float y) {
        // ReliefBytes puts the origin at (10, -5), rows 1 mm apart (twice the pitch).
        const int c = int(std::lround((x - 10) / 0.5f));
        const int r = int(std::lround(11 * 1.0f - 5 - y));
        return r >= 3 && r < 8 && c >= 4 && c < 10;
    }
};

TEST_F(StencilCommands, TheDitherPicturePlungesAtTheDarkPoints) {
    Store([](TPhotoRasterParams& p) { p.RasterToolIndex = 1002; }); // the menu starts from tool 0
    Menu(5);
    ASSERT_TRUE(DitherPictureCommand());
    Host().ClearScript();
    EXPECT_EQ(+Stored().RasterToolIndex, 0);
    const std::vector<TVectorRecord> out = Records(ReadFile(ToolLayerFileName(0)));
    int plunges = 0;
    for (size_t i = 12; i < out.size(); ++i)
        if (out[i].Op == 10) {
            ++plunges;
            EXPECT_TRUE(InDarkSquare(out[i].X, out[i].Y)) << out[i].X << " " << out[i].Y;
        }
    EXPECT_EQ(plunges, 5 * 6);
}

TEST_F(StencilCommands, AStoredToolOutsideTheTableMakesNoPaths) {
    for (int16_t index : {-3, 250, 1001}) {
        Store([](TPhotoRasterParams& p) { p.RasterToolIndex = 0; });
        TPhotoRasterParams p = Stored();
        p.RasterToolIndex = index;
        WriteGroup(p);
        TReliefGrid grid;
        ASSERT_EQ(LoadAnyReliefGrid(WorkFile(kWorkReliefFile).view(), grid),
                  TReliefLoadError::None);
        Host().ScriptWait(100);
        Host().ScriptKey(Key(host::VkReturn, 28)); // the message
        Messages.LastBoxText.clear();
        EXPECT_FALSE(WriteStencilPaths(grid, 1)) << index;
        Host().ClearScript();
        EXPECT_EQ(Messages.LastBoxText, GetText(6973, -39).str());
        EXPECT_EQ(ReadFile(ToolLayerFileName(0)), std::string(26, '\x0B'));
    }
}

// The stone-blast menu: the direction and the inversion toggle, Esc stores nothing, OK stores
// them with the built-in tool.
TEST_F(StencilCommands, TheStoneBlastMenu) {
    const TPhotoRasterParams before = Stored();
    host::Framebuffer menu;
    Menu(1); // the direction: along the columns
    Host().ScriptWait(150);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(0);
    EXPECT_EQ(RunStencilMenu(1), RasterMenuCancelled);
    Host().ClearScript();
    TPhotoRasterParams after = Stored();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    Menu(1);
    Menu(2); // invert
    Menu(4);
    EXPECT_EQ(RunStencilMenu(1), RasterMenuAccepted);
    Host().ClearScript();
    after = Stored();
    EXPECT_EQ(+after.StencilDirection, before.StencilDirection == 0 ? 1 : 0);
    EXPECT_EQ(+after.InvertPicture, before.InvertPicture ? 0 : 1);
    EXPECT_EQ(+after.RasterToolIndex, kStoneBlastToolIndex);
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/StoneBlastMenu.png"))
        GTEST_SKIP() << "reference written";
}

struct TNcCall {
    int calls = 0;
    int32_t controller = 0;
    float first = 0, second = 0;
    size_t records = 0;
};
TNcCall NcCall;

// The stone blast: the peck path of the dark points, merged and handed to the NC output for the
// stone-blast controller with the two heights unset, which are the user's again afterwards.
TEST_F(StencilCommands, TheStoneBlastOutputPutsTheNcSettingsBack) {
    std::vector<uint8_t> nc = ReadParamGroupBytes(14);
    PutGroupField(nc, 0, 1.5f);
    PutGroupField(nc, 4, 2.5f);
    WriteParamGroup(14, nc.data(), uint16_t(nc.size()));
    Store([](TPhotoRasterParams& p) { p.RasterToolIndex = kStoneBlastToolIndex; });
    NcCall = {};
    const auto kept = SharedDialogs.OutputNcForMachine;
    SharedDialogs.OutputNcForMachine = [](std::string_view file, int32_t controller) {
        ++NcCall.calls;
        NcCall.controller = controller;
        const std::vector<uint8_t> g = ReadParamGroupBytes(14);
        NcCall.first = GetGroupField<float>(g, 0);
        NcCall.second = GetGroupField<float>(g, 4);
        NcCall.records = FileSizeBytes(file) / sizeof(TVectorRecord);
        return true;
    };
    TReliefGrid grid;
    ASSERT_EQ(LoadAnyReliefGrid(WorkFile(kWorkReliefFile).view(), grid), TReliefLoadError::None);
    ASSERT_TRUE(WriteStencilPaths(grid, 1));
    const std::vector<TVectorRecord> out = Records(ReadFile(ToolLayerFileName(0)));
    int pecks = 0;
    for (size_t i = 12; i < out.size(); ++i)
        if (out[i].Op == 12 && out[i].Z > 0) {
            ++pecks;
            EXPECT_TRUE(InDarkSquare(out[i].X, out[i].Y));
        }
    EXPECT_EQ(pecks, 30);
    Host().ScriptWait(100);
    Host().ScriptText("j");
    OutputStoneBlast();
    Host().ClearScript();
    SharedDialogs.OutputNcForMachine = kept;
    EXPECT_EQ(NcCall.calls, 1);
    EXPECT_EQ(NcCall.controller, 58);
    EXPECT_FLOAT_EQ(NcCall.first, -9999.999f);
    EXPECT_FLOAT_EQ(NcCall.second, -9999.999f);
    EXPECT_GE(NcCall.records, out.size()); // the merged path layers
    nc = ReadParamGroupBytes(14);
    EXPECT_FLOAT_EQ(GetGroupField<float>(nc, 0), 1.5f);
    EXPECT_FLOAT_EQ(GetGroupField<float>(nc, 4), 2.5f);
    EXPECT_EQ(ReadFile(kVekAR1), "");
}

// The same through the NC writer itself: a DIN/ISO program for the stone-blast controller, one
// plunge line for each peck at least.
TEST_F(StencilCommands, TheStoneBlastProgramIsWrittenByTheNcWriter) {
    Store([](TPhotoRasterParams& p) { p.RasterToolIndex = kStoneBlastToolIndex; });
    const auto keptUi = NcUi;
    NcUi.AskYesNo = [](const std::string&) { return true; };
    NcUi.ShowNote = [](const std::string&) {};
    NcUi.AbortRequested = [] { return false; };
    NcUi.TurretDialog = [](uint8_t&) { return false; };
    const auto kept = SharedDialogs.OutputNcForMachine;
    SharedDialogs.OutputNcForMachine = OutputNcForMachine;
    TReliefGrid grid;
    ASSERT_EQ(LoadAnyReliefGrid(WorkFile(kWorkReliefFile).view(), grid), TReliefLoadError::None);
    ASSERT_TRUE(WriteStencilPaths(grid, 1));
    Host().ScriptWait(100);
    Host().ScriptText("j"); // write the program
    Host().ScriptWait(100);
    Host().ScriptText("STONE"); // its file
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkReturn, 28));
    OutputStoneBlast();
    Host().ClearScript();
    SharedDialogs.OutputNcForMachine = kept;
    NcUi = keptUi;
    const std::string program = ReadFile("STONE" + std::string(DefaultNcExtension(58).view()));
    ASSERT_FALSE(program.empty());
    int lines = 0;
    for (char c : program) lines += c == '\n';
    EXPECT_GT(lines, 2 * 30); // down and up at each of the 30 dark points
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
