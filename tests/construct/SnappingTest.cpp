// Snapping: guide lines and element points as functions, the snap of constructions to end, middle,
// crossing, perpendicular, nearest and extreme points through the snap-point chooser, the guide
// line commands, and the small input routines.
#include "tests/construct/ConstructionFixture.h"

#include "construct/InputRoutines.h"
#include "construct/SnapChooser.h"
#include "platform/HMedia.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "state/ProgramState.h"
#include "vectordata/Snapping.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TVectorRecord P(float x, float y) {
    return TVectorRecord{OpLine, x, y, 0.0f};
}

TGuideLines Guides(std::initializer_list<float> xs, std::initializer_list<float> ys) {
    TGuideLines g{};
    ClearGuideLines(g);
    int i = 0;
    for (float x : xs) g.X[i++] = x;
    i = 0;
    for (float y : ys) g.Y[i++] = y;
    g.Shown = 1;
    g.Snapping = 1;
    return g;
}

TEST(GuideLines, TheNearestWithinTheThresholdWinsAndAFreeSlotEndsTheList) {
    const TGuideLines g = Guides({10, 12}, {});
    // Mouse at 11.5 with 4 pixels per mm: the threshold is 2.5 mm; 12 is nearer.
    float x = 11.5f, y = 7;
    EXPECT_TRUE(SnapToGuideLinesWithin(g, 10.0f / 4, x, y));
    EXPECT_EQ(x, 12.0f);
    EXPECT_EQ(y, 7.0f) << "no horizontal line: Y stays";
    x = 20;
    EXPECT_FALSE(SnapToGuideLinesWithin(g, 2.5f, x, y));
    // Equal distances: the first slot wins.
    EXPECT_EQ(NearestGuideLine(g.X, kGuideLineSlots, 11, 2.5f), 0);
    TGuideLines gap = g;
    gap.X[0] = kNoGuideLine;
    EXPECT_EQ(NearestGuideLine(gap.X, kGuideLineSlots, 12, 2.5f), -1) << "a free first slot";
    TGuideLines cleared = g;
    ClearGuideLines(cleared);
    EXPECT_EQ(+cleared.Shown, 0);
    EXPECT_EQ(+cleared.X[54], kNoGuideLine);
    EXPECT_EQ(+cleared.Y[0], kNoGuideLine);
}

TEST(GuideLines, RectanglesSnapByTheCornerOrCentreNearestToALine) {
    // Threshold 10 pixels at 2 pixels per mm: 5 mm. The left edge is 2.5 mm (5 pixels) from
    // X = 7.5, the centre 1.5 mm (3 pixels) from X = 21.5: the centre's offset wins.
    const TGuideLines g = Guides({7.5f, 21.5f}, {});
    TExtentsPairH2R r{{0, 10, 0}, {0, 30, 10}};
    SnapRectToGuideLinesOf(g, 5, r);
    EXPECT_NEAR(r.Min.X, 11.5, 1e-5);
    EXPECT_NEAR(r.Max.X, 31.5, 1e-5);
    EXPECT_EQ(+r.Min.Y, 0.0f) << "no horizontal line: Y stays";
}

class Snapping : public ConstructionTest {
  protected:
    void SetGuides(const TGuideLines& g) {
        WriteParamGroup(kGuideLineGroup, g);
        Params.GuideLineSnap = g.Shown && g.Snapping;
    }
};

TEST_F(Snapping, ElementPointsWithinThePickRadius) {
    // 8 pixels at 2 pixels per mm: 4 mm; a point 3 mm off in X and Y is taken (18 < 32), one
    // 5 mm off in X is not.
    View.ViewScaleX = 2;
    Params.PickRadius = 8;
    PutLayer(0, {R(11, 13, 13), R(10, 30, 30)});
    TH2RRecord p{0, 10, 10};
    SnapToLayerPoints(p, kSnapActiveLayer);
    EXPECT_EQ(p.Op, kSnapped);
    EXPECT_EQ(+p.X, 13.0f);
    PutLayer(0, {R(11, 15, 10)});
    p = TH2RRecord{0, 10, 10};
    SnapToLayerPoints(p, kSnapActiveLayer);
    EXPECT_EQ(p.Op, 0);
    EXPECT_EQ(+p.X, 10.0f);
    // A pick radius of 0 snaps nothing.
    Params.PickRadius = 0;
    PutLayer(0, {R(11, 10.5f, 10)});
    p = TH2RRecord{0, 10, 10};
    SnapToLayerPoints(p, kSnapActiveLayer);
    EXPECT_EQ(p.Op, 0);
}

TEST_F(Snapping, AnElementPointWinsATieWithAGuideLine) {
    View.ViewScaleX = 4;
    Params.PickRadius = 10;
    SetGuides(Guides({11}, {}));
    PutLayer(0, {R(11, 9, 10)});
    TH2RRecord p{0, 10, 10};
    EXPECT_EQ(SnapPoint(p, kSnapActiveLayer), kSnapped);
    EXPECT_EQ(+p.X, 9.0f);
    // A guide line strictly nearer wins.
    SetGuides(Guides({10.5f}, {}));
    p = TH2RRecord{0, 10, 10};
    SnapPoint(p, kSnapActiveLayer);
    EXPECT_EQ(+p.X, 10.5f);
    EXPECT_EQ(+p.Y, 10.0f);
}

TEST_F(Snapping, ConstructionsSnapTheirClicksToElementPointsAndGuideLines) {
    Params.PickRadius = 8; // 1 mm
    PutLayer(0, {R(11, 40.3f, 20.2f), R(10, 60, 20)});
    ScriptClick(40, 20);
    Type("50 30");
    Run(106);
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(+recs[2].X, 40.3f);
    EXPECT_EQ(+recs[2].Y, 20.2f);
    // Guide lines: the click is pulled onto the lines' crossing.
    SetGuides(Guides({25.25f}, {30.75f}));
    PutLayer(0, {});
    ScriptClick(25.5f, 30.5f);
    Run(102);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(+recs[0].X, 25.25f);
    EXPECT_EQ(+recs[0].Y, 30.75f);
}

// The snap-point chooser's aids through a construction: the middle button opens the menu, an
// aid is chosen and its picks are clicked; the point lands as the construction's point.
class ChooserSession : public ConstructionTest {
  protected:
    void MiddleClick() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkF1 + 1, 60)); // F2 stands for the middle button
    }
    // A new start point chosen by the aid; returns where it landed.
    TVectorRecord StartByAid(int aid, const std::function<void()>& picks) {
        MiddleClick();
        ChooseEntry(aid);
        picks();
        ConstructionDispatcher(CurrentLayerFileName(), 102);
        EXPECT_TRUE(Host().ScriptDone());
        const auto recs = LayerRecords();
        return recs.empty() ? TVectorRecord{} : recs.back();
    }
    void SetUp() override {
        ConstructionTest::SetUp();
        // Two crossing lines, a square and a circle of lines.
        std::vector<TVectorRecord> v = {R(11, 10, 10), R(10, 30, 30), R(11, 10, 30), R(10, 30, 20)};
        for (const auto& r : Square(50, 10, 20)) v.push_back(r);
        base = v;
        PutLayer(0, v);
    }
    std::vector<TVectorRecord> base;
};

TEST_F(ChooserSession, EndPointMiddleAndCrossings) {
    TVectorRecord p = StartByAid(AidEndPoint, [this] { ScriptClick(29.5f, 29.2f); });
    ExpectRecord(p, OpMove, 30, 30);
    PutLayer(0, base);
    p = StartByAid(AidSegmentMiddle, [this] { ScriptClick(15, 15.1f); });
    ExpectRecord(p, OpMove, 20, 20);
    PutLayer(0, base);
    // The two lines cross at (70/3, 70/3) inside both segments.
    p = StartByAid(AidSegmentCrossing, [this] {
        ScriptClick(12, 12);
        ScriptClick(12, 29);
    });
    ExpectRecord(p, OpMove, 70.0f / 3, 70.0f / 3, 0, 1e-3f);
    PutLayer(0, base);
    // The square's bottom and left sides as lines: they cross at its corner.
    p = StartByAid(AidLineCrossing, [this] {
        ScriptClick(60, 10);
        ScriptClick(50, 20);
    });
    ExpectRecord(p, OpMove, 50, 10, 0, 1e-3f);
}

TEST_F(ChooserSession, SegmentsThatCrossOnlyAsLinesAndParallelSegmentsFail) {
    // The square's left side and the first line's segment do not meet; their lines do.
    PutLayer(0, base);
    TVectorRecord p = StartByAid(AidLineCrossing, [this] {
        ScriptClick(20, 20.05f);
        ScriptClick(50, 15);
    });
    ExpectRecord(p, OpMove, 50, 50, 0, 1e-3f);
    // A failed aid cancels the point with a beep: nothing is written (the cancel leaves the
    // last path selected, as every cancelled construction does).
    Media.SoundMode = 1;
    for (const auto& picks : {std::pair<TVectorRecord, TVectorRecord>{P(20, 20.05f), P(50, 15)},
                              {P(60, 10), P(60, 30)}}) {
        PutLayer(0, base);
        DropSelection();
        const size_t beeps = Host().beeps.size();
        MiddleClick();
        ChooseEntry(picks.first.X == 60 ? AidLineCrossing : AidSegmentCrossing);
        ScriptClick(picks.first.X, picks.first.Y);
        ScriptClick(picks.second.X, picks.second.Y);
        ConstructionDispatcher(CurrentLayerFileName(), 102);
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(LayerRecords().size() + ReadRecords(Sel()).size(), base.size());
        EXPECT_GT(Host().beeps.size(), beeps);
    }
}

TEST_F(ChooserSession, PerpendicularNearestExtremesAndTheMiddleOfObjects) {
    // The perpendicular from the layer's last point (50, 10) onto the first line.
    TVectorRecord p = StartByAid(AidPerpendicular, [this] { ScriptClick(15, 15.1f); });
    ExpectRecord(p, OpMove, 30, 30, 0, 1e-3f);
    PutLayer(0, base);
    p = StartByAid(AidNearest, [this] { ScriptClick(60, 11); });
    ExpectRecord(p, OpMove, 60, 10, 0, 0.2f);
    PutLayer(0, base);
    p = StartByAid(AidObjectMiddle, [this] {
        ScriptClick(60, 10.1f); // the square
    });
    ExpectRecord(p, OpMove, 60, 20, 0, 1e-3f);
    PutLayer(0, base);
    p = StartByAid(AidExtremes, [this] {
        ScriptClick(60, 10.1f); // the square
        ScriptClick(69, 29);    // near its top right corner, the topmost point
    });
    ExpectRecord(p, OpMove, 70, 30);
    PutLayer(0, base);
    p = StartByAid(AidMiddleOfTwo, [this] {
        ScriptClick(10.2f, 10);
        ScriptClick(69.8f, 30);
    });
    ExpectRecord(p, OpMove, 40, 20, 0, 1e-3f);
}

TEST_F(ChooserSession, AlignmentWithTheLastPathTakesATypedDistance) {
    // The last path ends at (50, 10): the mouse 5 pixels right of it aligns vertically; typing
    // 10 gives the point 10 mm above that end.
    const TVectorRecord p = StartByAid(AidAlignment, [this] {
        MoveTo(50.625f, 25);
        Type("10");
    });
    ExpectRecord(p, OpMove, 50, 20, 0, 1e-3f);
}

TEST_F(ChooserSession, AnActiveSelectionSurvivesTheAidsUnchanged) {
    PutLayer(0, base);
    WriteRecords(Sel(), Square(80, 30, 5));
    Drawing.MarkActive = 1;
    const std::string selection = ReadFile(Sel());
    // The dispatcher merges a selection first; the chooser alone keeps one as it is.
    MiddleClick();
    ChooseEntry(AidObjectMiddle);
    ScriptClick(60, 10.1f);
    Str255 text;
    do EditCommandLine(text);
    while (GetMouseButtons() == 0);
    ASSERT_EQ(GetMouseButtons(), 1);
    text = Str255("1 2");
    TH2RRecord ref{0, 0, 0};
    ChooseSnapPoint(ref, text, kSnapActiveLayer);
    EXPECT_EQ(GetMouseButtons(), 2);
    EXPECT_NEAR(View.MouseWorldPoint.X, 60, 1e-3);
    EXPECT_NEAR(View.MouseWorldPoint.Y, 20, 1e-3);
    EXPECT_EQ(text.Length(), 0) << "the typed text is emptied";
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_EQ(ReadFile(Sel()), selection);
    Host().ClearScript();
}

TEST_F(ChooserSession, TheSelectionCanBeTheSearchedFileAndStaysSelected) {
    WriteRecords(Sel(), Square(80, 30, 5));
    Drawing.MarkActive = 1;
    const std::string selection = ReadFile(Sel());
    ChooseEntry(AidEndPoint);
    ScriptClick(84.8f, 35.2f); // near the selection's corner, far from every layer point
    Str255 text;
    ChooseSnapPoint(TH2RRecord{0, 0, 0}, text, kSnapSelection);
    EXPECT_EQ(GetMouseButtons(), 2);
    EXPECT_EQ(+View.MouseWorldPoint.X, 85.0f);
    EXPECT_EQ(+View.MouseWorldPoint.Y, 35.0f);
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_EQ(ReadFile(Sel()), selection);
    Host().ClearScript();
}

TEST_F(Snapping, GuideLineCommandsAddMoveAndDeleteLines) {
    TGuideLines g = Guides({}, {});
    g.Shown = 0, g.Snapping = 0;
    SetGuides(g);
    // A horizontal line at a typed position; the command shows the lines and switches snapping on.
    Type("12.5");
    GuideLineCommand(1 | 0x100);
    ReadParamGroup(kGuideLineGroup, g);
    EXPECT_EQ(+g.Y[0], 12.5f);
    EXPECT_EQ(+g.Shown, 1);
    EXPECT_EQ(+g.Snapping, 1);
    Type("30");
    GuideLineCommand(2 | 0x100);
    Type("40");
    GuideLineCommand(2 | 0x100);
    ReadParamGroup(kGuideLineGroup, g);
    EXPECT_EQ(+g.X[0], 30.0f);
    EXPECT_EQ(+g.X[1], 40.0f);
    // Moving the line nearest to the mouse to a typed place outside the view deletes it and
    // closes the gap.
    View.MouseWorldPoint = TAreaPoint{0, 31, 20}; // where the command was asked for
    Type("5000");
    GuideLineCommand(3 | 0x100);
    ReadParamGroup(kGuideLineGroup, g);
    EXPECT_EQ(+g.X[0], 40.0f);
    EXPECT_EQ(+g.X[1], kNoGuideLine);
    // A move inside the view keeps the slot.
    View.MouseWorldPoint = TAreaPoint{0, 39, 20};
    Type("45");
    GuideLineCommand(3 | 0x100);
    ReadParamGroup(kGuideLineGroup, g);
    EXPECT_EQ(+g.X[0], 45.0f);
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(Snapping, AFiftyFirstLineHasNoRoom) {
    TGuideLines g = Guides({}, {});
    for (int i = 0; i < kGuideLineEditSlots; ++i) g.Y[i] = static_cast<float>(i);
    SetGuides(g);
    Type("7");
    AnswerBoxes();
    GuideLineCommand(1 | 0x100);
    EXPECT_EQ(TakeBox(), ErrorText(1137));
    ReadParamGroup(kGuideLineGroup, g);
    EXPECT_EQ(+g.Y[kGuideLineEditSlots], kNoGuideLine);
}

TEST_F(Snapping, RectanglesByClicksOrDragAndPointsWithZ) {
    TH2RRecord r[2];
    uint8_t accepted = 0;
    View.WorkArea = TAreaRect{{0, -20, -20}, {0, 80, 30}};
    SetWorldWindow(View.WorkArea);
    // Two corners typed: ordered.
    Type("0 0");
    Host().ScriptWait(30);
    Type("-10 5");
    InputPointByMouse(r, accepted);
    ASSERT_EQ(accepted, 1);
    EXPECT_EQ(+r[0].X, -10.0f);
    EXPECT_EQ(+r[0].Y, 0.0f);
    EXPECT_EQ(+r[1].X, 0.0f);
    EXPECT_EQ(+r[1].Y, 5.0f);
    Host().ClearScript();
    // A drag that ends where it began: too small.
    int sx, sy;
    Screen(10, 10, sx, sy);
    Host().ScriptMouseMove(sx, sy);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, true, sx, sy);
    Host().ScriptWait(250);
    Host().ScriptMouseMove(sx + 20, sy);
    Host().ScriptWait(30);
    Host().ScriptMouseMove(sx, sy);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, false, sx, sy);
    InputPointByMouse(r, accepted);
    EXPECT_EQ(accepted, 0);
    Host().ClearScript();
    // The X-Y-Z field: three numbers give a line with Z.
    TVectorRecord p{OpLine, 5, 6, 0};
    Host().ScriptWait(20);
    Host().ScriptText("\x19"); // Ctrl+Y empties the field
    Type("1 2 3");
    ASSERT_TRUE(EditPointXYZ(p));
    ExpectRecord(p, OpLine3D, 1, 2, 3);
    p = TVectorRecord{OpLine, 5, 6, 0};
    Esc();
    EXPECT_FALSE(EditPointXYZ(p));
    ExpectRecord(p, OpLine, 5, 6, 0);
}

TEST_F(Snapping, CentringTheSelectionOnAnElement) {
    PutLayer(0, Square(50, 20, 10));        // centre (55, 25)
    WriteRecords(Sel(), Square(10, 10, 4)); // centre (12, 12)
    Drawing.MarkActive = 1;
    ScriptClick(55, 20.1f);
    ChooseEntry(3); // "Y": vertically only
    Program.CurrentCommand = 703;
    CentreSelectionOnElement();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Drawing.MarkActive, 1);
    const auto sel = ReadRecords(Sel());
    ASSERT_EQ(sel.size(), 5u);
    ExpectRecord(sel[0], OpMove, 10, 23);
    EXPECT_TRUE(SameRecords(LayerRecords(), Square(50, 20, 10))) << "the element stays";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
