// The line cut and relief pattern menus run headless: cancel stores nothing, OK stores the
// settings without clearing the shared invert option, the direct outputs' variants show the
// built-in tool and invert the other way round; the commands refuse a missing relief and write
// tool-path layer file 0; reference pictures of both menus with their info panels.
#include "relief/workspace/LineCutCommands.h"
#include "relief/workspace/LineCutDialogs.h"

#include "kernel/ToolTable.h"
#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "relief/photo/LineCutPattern.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class LineCutDialog : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        OpenMessageFile();
        TToolRecord v{};
        BuiltInPhotoTool(v);
        PutTool(v, 3);
        s_ = ReadGroup<TPhotoRasterParams>();
        s_.RasterToolIndex = 3;
        s_.LineCutForm = 2;
        s_.LineDistance = 2;
        s_.Wavelength = 4;
        s_.Amplitude = 40;
        s_.XOffset = 0;
        s_.PatternAngle = 15;
        s_.DepthStep = 5;
        s_.WidthScale = 100;
        s_.AlternateDirection = 0;
        s_.InvertPicture = 1;
        s_.ReliefPatternKind = 0;
        s_.LowerThreshold = 0.05f;
        s_.UpperThreshold = 0.95f;
        s_.Feed = 2;
        WriteGroup(s_);
    }
    static std::string Bytes(const TPhotoRasterParams& p) {
        return std::string(reinterpret_cast<const char*>(&p), sizeof p);
    }
    // The open menu's entry count and texts, checked inside the run.
    void ExpectMenu(int entries, std::string contains, std::string lacks = "") {
        Host().ScriptWait(150);
        Host().ScriptCall([=] {
            EXPECT_EQ(OpenIconMenuEntries(), entries);
            const std::string texts = OpenIconMenuTexts();
            EXPECT_NE(texts.find(contains), std::string::npos) << texts;
            if (!lacks.empty()) EXPECT_EQ(texts.find(lacks), std::string::npos) << texts;
        });
    }
    void Escape() {
        Host().ScriptWait(150);
        Host().ScriptKey(Key(host::VkEscape, 1));
    }
    // A number typed into the open stepper and taken with Enter.
    void TypeValue(const char* text) {
        Host().ScriptWait(150);
        Host().ScriptText(text);
        Host().ScriptWait(50);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    // The open menu and the info panel at the right screen edge, compared with the reference.
    void Picture(int entries, const std::string& name) {
        Host().ScriptWait(150);
        Host().ScriptCall([=] {
            const TButtonRect first = IconMenuEntryRect(1), last = IconMenuEntryRect(entries);
            const int x1 = std::max(0, first.x1 - 130), y1 = 0, x2 = Win.ScreenMaxX,
                      y2 = last.y2 + 4;
            const host::Framebuffer& fb = host::Current().Fb();
            host::Framebuffer part;
            part.Resize(x2 - x1 + 1, y2 - y1 + 1, 0);
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x)
                    part.pixels[size_t((y - y1) * (x2 - x1 + 1) + (x - x1))] = fb.At(x, y);
            MatchReferencePicture(part, "tests/relief/data/" + name + ".png");
        });
    }
    TPhotoRasterParams s_{};
};

TEST_F(LineCutDialog, CancelStoresNothing) {
    const std::string before = Bytes(ReadGroup<TPhotoRasterParams>());
    Menu(9);  // alternate direction
    Menu(13); // invert
    Menu(10); // cross pattern
    Escape();
    uint8_t result = 0;
    vumo::LineCutDialog(result);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(Bytes(ReadGroup<TPhotoRasterParams>()), before);
}

TEST_F(LineCutDialog, OkStoresTheSettingsAndKeepsTheSharedInvert) {
    Menu(9);  // alternate on
    Menu(10); // cross on
    ExpectMenu(15, GetText(100, -39).str());
    Menu(15);
    uint8_t result = 0;
    vumo::LineCutDialog(result);
    EXPECT_EQ(result, 2);
    const TPhotoRasterParams p = ReadGroup<TPhotoRasterParams>();
    EXPECT_EQ(+p.AlternateDirection, 1);
    EXPECT_EQ(+p.CrossPattern, 1);
    EXPECT_EQ(+p.InvertPicture, 1); // the other photo functions keep their option
    EXPECT_EQ(+p.LineDistance, 2.0f);
}

TEST_F(LineCutDialog, CircleFormsLeaveTheWaveEntriesAlone) {
    s_.LineCutForm = 14;
    WriteGroup(s_);
    ExpectMenu(15, LineCutFormText(14).str());
    Menu(5); // the wavelength does not apply to circles: nothing opens
    Menu(15);
    uint8_t result = 0;
    vumo::LineCutDialog(result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(+ReadGroup<TPhotoRasterParams>().Wavelength, 4.0f);
    EXPECT_EQ(LineCutFormText(1).str(), "Straight line");
    EXPECT_TRUE(LineCutFormText(7).Empty());
}

// The values are stepped beside their entries; the thresholds are shown and typed in percent.
TEST_F(LineCutDialog, ValuesAreTypedIntoTheSteppersOfTheirEntries) {
    Menu(3); // the angle
    TypeValue("30");
    Menu(11); // the depth step
    TypeValue("0.5");
    Menu(15);
    uint8_t result = 0;
    vumo::LineCutDialog(result);
    EXPECT_EQ(result, 2);
    TPhotoRasterParams p = ReadGroup<TPhotoRasterParams>();
    EXPECT_FLOAT_EQ(+p.PatternAngle, 30);
    EXPECT_FLOAT_EQ(+p.DepthStep, 0.5f);
    EXPECT_FLOAT_EQ(+p.LineDistance, 2);

    Menu(3); // the lower threshold
    TypeValue("12");
    Menu(4); // the upper threshold
    TypeValue("90");
    Menu(6); // the feed
    TypeValue("3");
    Menu(8);
    ReliefPatternDialog(1, result);
    Host().ClearScript();
    EXPECT_EQ(result, 2);
    p = ReadGroup<TPhotoRasterParams>();
    EXPECT_NEAR(+p.LowerThreshold, 0.12f, 1e-6);
    EXPECT_NEAR(+p.UpperThreshold, 0.9f, 1e-6);
    EXPECT_FLOAT_EQ(+p.Feed, 3);
    EXPECT_FLOAT_EQ(+p.PatternAngle, 30);
}

TEST_F(LineCutDialog, DirectOutputVariantsShowTheBuiltInToolAndInvertTheOtherWay) {
    struct TCase {
        int variant;
        uint8_t invert;
        int entries;
        int16_t shown; // message of the invert entry's value
    };
    for (const TCase c :
         {TCase{0, 0, 9, 101}, TCase{1, 0, 8, 100}, TCase{1, 1, 8, 101}, TCase{2, 0, 7, 100}}) {
        SCOPED_TRACE(c.variant);
        s_.InvertPicture = c.invert;
        WriteGroup(s_);
        const std::string invertRow =
            GetText(3929, -39).str() + ":  " + GetText(c.shown, -39).str();
        ExpectMenu(c.entries, invertRow);
        Menu(c.entries); // OK
        uint8_t result = 0;
        ReliefPatternDialog(c.variant, result);
        Host().ClearScript();
        EXPECT_EQ(result, 2);
        const TPhotoRasterParams p = ReadGroup<TPhotoRasterParams>();
        EXPECT_EQ(+p.InvertPicture, c.invert);
        if (c.variant != 0) {
            EXPECT_EQ(+p.RasterToolIndex, kPhotoToolIndex);
            EXPECT_EQ(+p.DepthStep, 10.0f);
            EXPECT_EQ(+p.ReliefPatternKind, 2);
        } else {
            EXPECT_EQ(+p.RasterToolIndex, 3);
        }
    }
}

TEST_F(LineCutDialog, PatternChoiceIsStored) {
    Menu(4); // the pattern menu
    ExpectMenu(10, ReliefPatternText(9).str());
    Menu(10); // the spiral
    Menu(9);  // OK
    uint8_t result = 0;
    ReliefPatternDialog(0, result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(+ReadGroup<TPhotoRasterParams>().ReliefPatternKind, 9);
    EXPECT_FALSE(std::filesystem::exists(Path(kArchivePictureFile)));
}

TEST_F(LineCutDialog, CommandsRefuseAMissingRelief) {
    std::filesystem::remove(Path(kWorkReliefFile));
    AnswerBoxes(2);
    float depth = 0;
    EXPECT_FALSE(RunLineCut(depth));
    EXPECT_EQ(depth, 20.0f);
    depth = 0;
    EXPECT_FALSE(RunReliefPatternEngraving(depth, 0));
    EXPECT_EQ(depth, 20.0f);
    EXPECT_FALSE(std::filesystem::exists(Path(ToolLayerFileName(0))));
}

TEST_F(LineCutDialog, CommandsWritePathLayerZero) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        std::filesystem::remove(Path(ToolLayerFileName(0)));
        Menu(which == 0 ? 15 : 9); // OK
        float depth = 0;
        const bool made = which == 0 ? RunLineCut(depth) : RunReliefPatternEngraving(depth, 0);
        Host().ClearScript();
        EXPECT_TRUE(made);
        EXPECT_GE(depth, 20.0f);
        const std::string paths = ReadFile(ToolLayerFileName(0));
        EXPECT_GT(paths.size(), 50u * sizeof(TVectorRecord));
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
        EXPECT_FALSE(std::filesystem::exists(Path(kReliefMillingOffsetFile)));
    }
}

TEST_F(LineCutDialog, ReferencePictures) {
    Picture(15, "LineCutMenu");
    Menu(15);
    uint8_t result = 0;
    vumo::LineCutDialog(result);
    Host().ClearScript();
    Picture(9, "ReliefPatternMenu");
    Menu(9);
    ReliefPatternDialog(0, result);
    Host().ClearScript();
    EXPECT_EQ(result, 2);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
