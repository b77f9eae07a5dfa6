// A new relief: the proposal over the work area, the pitch fit, the grid sizes of both forms, and
// headless sessions of commands 1715 and 1742 with the full dialog and the short form: the new
// relief spans what was entered, one undo gives the user's relief back byte for byte, and a
// cancel of either form leaves it as it was.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/relief/ReliefViewFixture.h"
#include "tests/support/Reference.h"

#include "platform/LanguageWords.h"
#include "platform/PendingError.h"
#include "platform/TextPlaces.h"
#include "relief/core/NewRelief.h"
#include "relief/generators/LineBlend.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "state/ReliefSettings.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TAreaRect Area(float x0, float y0, float x1, float y1) {
    return TAreaRect{{0, x0, y0}, {0, x1, y1}};
}

TEST(NewReliefArithmetic, TheProposalTakesTheCoarserPitchOfTheWorkArea) {
    const struct {
        TAreaRect area;
        float pitch;
    } cases[] = {{Area(0, 0, 1500, 840), 1.0f},
                 {Area(-10, 5, 2990, 845), 2.0f},
                 {Area(0, 0, 150, 168), 0.2f}};
    for (const auto& c : cases) {
        const TNewReliefProposal p = ProposeNewRelief(c.area);
        EXPECT_FLOAT_EQ(p.PitchX, c.pitch);
        EXPECT_FLOAT_EQ(p.PitchY, c.pitch);
        const float x0 = c.area.lowerLeft.X, y0 = c.area.lowerLeft.Y; // packed fields
        EXPECT_EQ(p.OriginX, x0);
        EXPECT_EQ(p.OriginY, y0);
    }
}

TEST(NewReliefArithmetic, OnlyAPitchThatDoesNotFitTheSpansIsAskedAbout) {
    // The proposal kept: no question, the pitches divide the spans.
    TReliefPitchFit f = FitReliefPitches(100, 50, 0.2f, 0.2f, 0.2f);
    EXPECT_FALSE(f.Ask);
    EXPECT_FLOAT_EQ(f.AdjustedX * float(f.StepsX), 100);
    // A pitch that divides both spans: no question either.
    EXPECT_FALSE(FitReliefPitches(100, 50, 0.5f, 0.5f, 0.2f).Ask);
    // 100 / 0.3 is not whole: asked, with 333 and 167 whole steps.
    f = FitReliefPitches(100, 50, 0.3f, 0.3f, 0.2f);
    EXPECT_TRUE(f.Ask);
    EXPECT_EQ(f.StepsX, 333);
    EXPECT_EQ(f.StepsY, 167);
    EXPECT_NEAR(f.AdjustedX, 100.0 / 333, 1e-6);
}

TEST(NewReliefArithmetic, GridsOfBothFormsSpanTheirSizes) {
    // A centred relief of 10 mm at Z 0: the empty relief lies just below the surface.
    TNewReliefGeometry g = FullFormGeometry(0, 0, 100, 50, 10, 0.5f, 0.5f, 0, true);
    EXPECT_FLOAT_EQ(g.ZStep, ChooseZStep(10));
    EXPECT_FLOAT_EQ(g.ZStep, 0.0004f);
    EXPECT_EQ(g.Highest, 12500);
    EXPECT_EQ(g.Lowest, -12501);
    EXPECT_FLOAT_EQ(g.ZOffset, 5);
    EXPECT_EQ(g.Columns, 201);
    EXPECT_EQ(g.Rows, 101);
    // Not centred: heights from 0 at Z.
    g = FullFormGeometry(0, 0, 100, 50, 10, 0.5f, 0.5f, -2, false);
    EXPECT_EQ(g.Lowest, 0);
    EXPECT_EQ(g.Highest, int(std::trunc(10 / ChooseZStep(15))));
    EXPECT_FLOAT_EQ(g.ZOffset, -2);
    // A size fitted to whole steps keeps its last point.
    g = FullFormGeometry(0, 0, 33 * 0.3f, 17 * 0.3f, 1, 0.3f, 0.3f, 0, false);
    EXPECT_EQ(g.Columns, 34);
    EXPECT_EQ(g.Rows, 18);

    // The short form divides each span exactly, at most 21845 points each way.
    g = ShortFormGeometry(0, 0, 100, 50, 5, 0.3f, 0);
    EXPECT_EQ(g.Columns, 334);
    EXPECT_EQ(g.Rows, 168);
    EXPECT_NEAR(g.PitchX * float(g.Columns - 1), 100, 1e-3);
    EXPECT_NEAR(g.PitchY * float(g.Rows - 1), 50, 1e-3);
    const float finest = ShortFormMinimumPitch(9999, 500);
    g = ShortFormGeometry(0, 0, 9999, 500, 5, finest, 0);
    EXPECT_EQ(g.Columns, 21845);
    EXPECT_TRUE(NewReliefFits(g));
    // A pitch far larger than the span still leaves one step.
    g = ShortFormGeometry(0, 0, 10, 10, 5, 9999, 0);
    EXPECT_EQ(g.Columns, 2);
    EXPECT_FLOAT_EQ(g.PitchX, 10);
    // A full-form grid no relief file can hold is refused.
    EXPECT_FALSE(NewReliefFits(FullFormGeometry(0, 0, 9999, 9999, 5, 0.001f, 0.001f, 0, false)));
}

class NewReliefSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        View.WorkArea = Area(0, 0, 30, 15);
        SetWorldWindow(View.WorkArea);
    }
    void Form(uint8_t shortForm) {
        TReliefSettings s = ReadGroup<TReliefSettings>();
        s.ShortNewReliefForm = shortForm;
        s.HeightLimit = 20;
        WriteGroup(s);
    }
    // Every point of the new relief lies at the lowest height; its corners where they were asked.
    static void ExpectEmptyRelief(const TReliefFileContents& r, int columns, int rows, float x0,
                                  float y0, float width, float height) {
        ASSERT_EQ(r.Header.Columns, columns);
        ASSERT_EQ(r.Header.Rows, rows);
        ASSERT_EQ(r.Rows.size(), size_t(rows));
        for (const auto& row : r.Rows)
            for (int16_t v : row) ASSERT_EQ(v, r.Header.MinHeight);
        TExtentsPair e{};
        GetReliefHeaderExtents(r.Header, e, false);
        EXPECT_NEAR(e.Min.X, x0, 1e-4);
        EXPECT_NEAR(e.Min.Y, y0, 1e-4);
        EXPECT_NEAR(e.Max.X, x0 + width, 1e-3);
        EXPECT_NEAR(e.Max.Y, y0 + height, 1e-3);
    }
    void ExpectUndoneToOriginal() { ExpectUndoneTo(original_); }
    // A line blend over the rectangle (8, 4) - (20, 10), peaking at (14, 7), as the relief object
    // layer's one object.
    void PutBlendObject() {
        const TVectorRecord r[] = {{OpMove, 8, 4, 0},
                                   {OpLine, 20, 4, 0},
                                   {OpLine, 20, 10, 0},
                                   {OpLine, 8, 10, 0},
                                   {OpLine, 8, 4, 0}};
        WriteFile(kVekAR1, std::string(reinterpret_cast<const char*>(r), sizeof r));
        TFeatureLINIEA blend;
        blend.P1 = TH2RRecord{OpLine, 14, 7};
        blend.P2 = blend.P1;
        WriteFeatureLINIEA(WorkFile(kVekAR1).view(), blend, false);
        WriteFile(DrawingLayerFileName(Params.ReliefVectorLayer), ReadFile(kVekAR1));
        WriteFile(kVekAR1, "");
    }
};

TEST_F(NewReliefSession, TheFullDialogMakesTheReliefEnteredAndUndoGivesTheOldOneBack) {
    Form(0);
    host::Framebuffer dialog;
    Host().ScriptWait(150);
    Host().ScriptCall([&] { dialog = Host().Fb(); });
    // Origin (5, 2), Z 0, 20 x 10 mm, 4 mm deep, pitch 0.25 (divides both), layer 3.
    Type({"5", "2", "0", "20", "10", "4", "0.25", "0.25", "3"});
    Run(1715);
    EXPECT_EQ(PendingErrorCode, 0);
    const TReliefFileContents r = Work();
    ExpectEmptyRelief(r, 81, 41, 5, 2, 20, 10);
    EXPECT_FLOAT_EQ(r.Header.ZStep, ChooseZStep(6));
    EXPECT_EQ(r.Header.MaxHeight, int(std::trunc(4 / ChooseZStep(6))));
    EXPECT_FLOAT_EQ(ReadGroup<TReliefSettings>().HeightLimit, 4);
    EXPECT_EQ(Params.ReliefVectorLayer, 3);
    // The work area follows the relief.
    const float areaX0 = View.WorkArea.lowerLeft.X, areaY1 = View.WorkArea.upperRight.Y;
    EXPECT_FLOAT_EQ(areaX0, 5);
    EXPECT_FLOAT_EQ(areaY1, 12);
    ExpectUndoneToOriginal();

    ASSERT_GT(dialog.width, 0);
    if (!MatchReferencePicture(dialog, "tests/relief/data/NewReliefDialog.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(NewReliefSession, APitchThatDoesNotFitAsksAndFitsTheSizeOrTheCommandEnds) {
    Form(0);
    // 10 x 5 mm at pitch 0.3: the question; F2 keeps the pitch and fits the size.
    Type({"0", "0", "0", "10", "5", "2", "0.3", "0.3", "1"});
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkF1 + 1, 60));
    Run(1742);
    ExpectEmptyRelief(Work(), 34, 18, 0, 0, 33 * 0.3f, 17 * 0.3f);
    EXPECT_NEAR(Work().Header.PitchX, 0.3, 1e-6);
    ExpectUndoneToOriginal();

    // The same question cancelled by the right button: the relief stays, the command counts as
    // cancelled.
    Type({"0", "0", "0", "10", "5", "2", "0.3", "0.3", "1"});
    Host().ScriptWait(100);
    ScriptClick(640, 500, host::MouseButton::Right);
    Run(1715);
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);

    // The dialog itself cancelled.
    ScriptEscapes(1);
    Run(1715);
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
}

TEST_F(NewReliefSession, TheShortFormFitsItsPitchAndACancelKeepsTheUsersRelief) {
    Form(1);
    // Pitch 0.7, depth 3 mm, layer 2: 42.9 x 21.4 steps over 30 x 15 mm -> 44 x 22 points.
    Type({"0.7", "3", "2"});
    Run(1715);
    EXPECT_EQ(PendingErrorCode, 0);
    TReliefFileContents r = Work();
    ExpectEmptyRelief(r, 44, 22, 0, 0, 30, 15);
    EXPECT_FLOAT_EQ(r.Header.PitchX, 30.0f / 43);
    EXPECT_FLOAT_EQ(r.Header.PitchY, 15.0f / 21);
    EXPECT_EQ(Params.ReliefVectorLayer, 2);
    ExpectUndoneToOriginal();

    // Cancelled after a value was changed: the user's relief is there as it was, no undo step
    // taken and no snapshot left behind.
    Host().ScriptWait(150);
    Host().ScriptText("0.2");
    Host().ScriptWait(20);
    ScriptEscapes(2);
    Run(1715);
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    EXPECT_FALSE(std::filesystem::exists(Path(kWorkReliefSnapshotFile)));
    EXPECT_FLOAT_EQ(ReadGroup<TReliefSettings>().HeightLimit, 3);
}

// The relief's value at a world point, by its nearest grid point.
int16_t ValueAt(const TReliefFileContents& r, float x, float y) {
    const TReliefHeader& h = r.Header;
    const int c = int(std::lround((x - h.OriginX) / h.PitchX));
    const int row = h.Rows - 1 - int(std::lround((y - h.OriginY) / h.PitchY));
    return r.Rows[size_t(row)][size_t(c)];
}

// "Rebuild objects" without a working relief: the new-relief dialog comes first, and the objects
// are built on the relief it made.
TEST_F(NewReliefSession, ARebuildWithoutAReliefMakesANewOneFirst) {
    Form(0);
    RebuildOnlyOnRequest();
    PutBlendObject();
    WriteFile(kWorkReliefFile, "");
    const host::Framebuffer before = Host().Fb();
    host::Framebuffer dialog;
    Host().ScriptWait(150);
    Host().ScriptCall([&] { dialog = Host().Fb(); });
    const std::string layer = std::to_string(Params.ReliefVectorLayer);
    Type({"5", "2", "0", "20", "10", "4", "0.25", "0.25", layer.c_str()});
    Run(1731);
    EXPECT_EQ(PendingErrorCode, 0);
    // The dialog was drawn in the window.
    ASSERT_EQ(dialog.width, before.width);
    int changed = 0;
    for (int y = 0; y < dialog.height; ++y)
        for (int x = 0; x < dialog.width; ++x) changed += dialog.At(x, y) != before.At(x, y);
    EXPECT_GT(changed, 10000);
    const TReliefFileContents r = Work();
    ASSERT_EQ(r.Header.Columns, 81);
    ASSERT_EQ(r.Header.Rows, 41);
    EXPECT_GT(ValueAt(r, 14, 7), r.Header.MinHeight + 10);
    EXPECT_EQ(ValueAt(r, 22, 11), r.Header.MinHeight);
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()),
              std::string::npos);

    // Cancelled: no relief, nothing rebuilt.
    WriteFile(kWorkReliefFile, "");
    ScriptEscapes(1);
    Run(1731);
    EXPECT_EQ(ReadFile(kWorkReliefFile), "");
}

std::vector<std::string>& ShownEntries() {
    static std::vector<std::string> entries;
    return entries;
}

// The slow rebuild ends in the relief view options, where the relief just built is looked at.
TEST_F(NewReliefSession, TheSlowRebuildEndsInTheReliefViewOptions) {
    Form(0);
    RebuildOnlyOnRequest();
    PutBlendObject();
    const std::string layer = std::to_string(Params.ReliefVectorLayer);
    Type({"5", "2", "0", "20", "10", "4", "0.25", "0.25", layer.c_str()});
    Host().ScriptWait(5000);
    ScriptEscapes(2);
    ShownEntries().clear();
    TextPlaceWatch = [](const char* place, const Str255& text) {
        if (std::string_view(place) == "icon menu entry") ShownEntries().push_back(text.str());
    };
    Run(1742);
    TTextPlaceWatch none = nullptr;
    TextPlaceWatch = none;
    const TReliefFileContents r = Work();
    ASSERT_EQ(r.Header.Columns, 81);
    EXPECT_GT(ValueAt(r, 14, 7), r.Header.MinHeight + 10);
    const std::string options = GetText(1028, -39).str();
    EXPECT_NE(std::find(ShownEntries().begin(), ShownEntries().end(), options),
              ShownEntries().end());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
