// Sessions of the inlay commands on a letter L: the insert (raised) and the pocket (sunk) cut
// with the same tool fit each other (the insert's tool path runs at twice the tool's working
// width from the pocket's everywhere, round every corner); the clearing stays inside the
// pocket's outline and covers it; the shoulder's two outlines at their distances in their two
// layers with the area between them cleared; the source contours kept or taken; one undo step.
#include "cam/contour/InlayMilling.h"

#include "kernel/offset/OffsetClearing_internal.h"
#include "platform/H3SYS_draw.h"
#include "platform/HParamDialog.h"
#include "tests/cam/ContourOperationFixture.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int16_t kSecondTool = 6;
constexpr float kSecondRadius = 0.25f;
// The rounding of a corner is a polygon round its arc (20 degrees a step) and the offsets are
// extracted with a small retry margin.
constexpr double kArcTolerance = 0.04;

// The part of the screen at (x, y), w by h pixels, as a picture of its own.
host::Framebuffer Part(const host::Framebuffer& fb, int x, int y, int w, int h) {
    host::Framebuffer part;
    part.Resize(w, h, 0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            part.pixels[static_cast<size_t>(j * w + i)] = fb.At(x + i, y + j);
    return part;
}

class InlaySession : public ContourOperationTest {
  protected:
    void SetUp() override {
        ContourOperationTest::SetUp();
        TToolRecord t;
        InitToolRecord(t, 2);
        t.FEt = 1, t.FrS = kSecondRadius, t.FWi = 0, t.WSt = 2, t.VXY = 10, t.EVZ = 5;
        PutTool(t, kSecondTool);
        PutLayer(0, Square(60, 10, 10));
        settings.SecondTool = kSecondTool;
        settings.SecondLayer = 3;
        settings.ShoulderWidth = 0;
        settings.ShoulderDepth = 0;
        settings.InlayVariant = 1;
        settings.FinishAllowance = 0;
        settings.OverlapPercent = 20;
        settings.HatchAngle = 0;
        WriteParamGroup(kCamOpGroup, settings);
    }
    // The letter, counter-clockwise: strokes 6 wide, 12 times the tool's radius.
    const Polyline kLetter = Closed({{10, 10}, {30, 10}, {30, 16}, {16, 16}, {16, 40}, {10, 40}});
    // Where the letter stands in the drawing.
    Pt shift{0, 0};
    double scale = 1; // about the letter's corner (10, 10)
    Polyline Letter() const {
        Polyline l = kLetter;
        for (Pt& p : l) p = {10 + (p.x - 10) * scale + shift.x, 10 + (p.y - 10) * scale + shift.y};
        return l;
    }
    void SelectLetter() {
        WriteRecords(Sel(), RecordsOf({Letter()}));
        Drawing.MarkActive = 1;
    }
    void Store(int16_t raisedSunk, int16_t method, int16_t target, char deleteOriginal = 'N') {
        settings.RaisedSunk = raisedSunk;
        settings.ClearingMethod = method;
        settings.TargetLayer = target;
        settings.DeleteOriginal = deleteOriginal;
        WriteParamGroup(kCamOpGroup, settings);
    }
    void Confirm() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkF1, 59));
    }
    // The inlay clearing of the selected letter into the layer.
    void Clear(int16_t raisedSunk, int16_t method, int16_t target) {
        SelectLetter();
        Store(raisedSunk, method, target);
        Confirm();
        Run(713);
    }
    std::vector<Polyline> Paths(int layer) {
        int32_t link = 0;
        const auto paths = PathsOf(PathOfBlock(layer, link));
        EXPECT_EQ(link, -1) << "the inlays keep no operation";
        return paths;
    }
    // The closed paths: the outlines among the clearing's open lines.
    static std::vector<Polyline> ClosedOnes(const std::vector<Polyline>& paths) {
        std::vector<Polyline> out;
        for (const Polyline& p : paths)
            if (IsClosed(p, 1e-3) && std::fabs(SignedArea(p)) > 1) out.push_back(p);
        return out;
    }
    // The distance from the middle of the letter's long left side (x = 10), measured along y =
    // 28 to the nearest crossing of the outline (negative inside the letter).
    static double SideDistance(const std::vector<Polyline>& outline) {
        double best = 1e9;
        for (const Polyline& l : outline)
            for (size_t i = 1; i < l.size(); ++i) {
                const Pt a = l[i - 1], b = l[i];
                if ((a.y > 28) == (b.y > 28)) continue;
                const double x = a.x + (28 - a.y) * (b.x - a.x) / (b.y - a.y);
                if (std::fabs(x - 10) < std::fabs(best)) best = 10 - x;
            }
        return best;
    }
};

// Raised and sunk with the same tool: the insert's path lies at 2 W from the pocket's all
// round, so the insert (its path less W) and the pocket (its path plus W) are the same shape.
TEST_F(InlaySession, InsertAndPocketFitWithinTheToolsWidth) {
    const double W = kRadius;
    Clear(1, 4, 2);
    Clear(2, 4, 3);
    const auto insert = ClosedOnes(Paths(2)), pocket = ClosedOnes(Paths(3));
    ASSERT_EQ(insert.size(), 1u);
    ASSERT_EQ(pocket.size(), 1u);
    EXPECT_NEAR(SideDistance(insert), W, 2e-3) << "the insert's path runs W outside the side";
    EXPECT_NEAR(SideDistance(pocket), -W, 2e-3) << "the pocket's path runs W inside it";
    for (const Pt& p : Samples(pocket, 0.1)) {
        EXPECT_TRUE(Inside(p, insert));
        EXPECT_TRUE(Inside(p, {kLetter})) << "the pocket's tool stays in the letter";
        EXPECT_NEAR(DistanceTo(p, insert), 2 * W, kArcTolerance) << p.x << "," << p.y;
    }
    for (const Pt& p : Samples(insert, 0.1)) {
        EXPECT_FALSE(Inside(p, {kLetter}) && DistanceTo(p, {kLetter}) > W)
            << "the insert's tool never reaches deeper into the letter than a corner's rounding";
        EXPECT_NEAR(DistanceTo(p, pocket), 2 * W, kArcTolerance) << p.x << "," << p.y;
    }
    // The corners are rounded alike: the insert's convex corner at (30, 10) is cut back and the
    // pocket's tool cannot reach further into it.
    const Pt corner{30, 10};
    EXPECT_NEAR(DistanceTo(corner, pocket), W * std::sqrt(2.0), kArcTolerance);
    EXPECT_NEAR(DistanceTo(corner, insert), 2 * W - W * std::sqrt(2.0), kArcTolerance);
}

// The working distances the offset engine was prepared with, while watched.
std::vector<float> PreparedAt;
class PreparationsWatched {
  public:
    PreparationsWatched() {
        PreparedAt.clear();
        ClearingCalls.Prepare = [](std::string_view file, uint8_t side, float Dw, float r,
                                   float c) {
            PreparedAt.push_back(Dw);
            Original(file, side, Dw, r, c);
        };
    }
    ~PreparationsWatched() { ClearingCalls.Prepare = Original; }
    PreparationsWatched(const PreparationsWatched&) = delete;
    PreparationsWatched& operator=(const PreparationsWatched&) = delete;

  private:
    static inline decltype(TClearingCalls::Prepare) Original = ClearingCalls.Prepare;
};

// The same fit on a drawing of 2 m, with the letter in its far corner: the offsets work at a
// distance that suits the drawing's size, so that a small tool's paths still come out whole and
// at their distance all round.
TEST_F(InlaySession, InsertAndPocketFitOnADrawingOfTwoMetres) {
    struct Case {
        float size;   // the work area, square
        Pt at;        // where the letter's corner stands
        float radius; // the tool's
        double scale = 1;
    };
    for (const Case& c :
         {Case{100, {0, 0}, 0.1f}, Case{2000, {1950, 1940}, 0.1f}, Case{2000, {1950, 1940}, 0.5f},
          Case{2000, {0, 0}, 0.1f}, Case{2000, {1950, 1940}, 0.02f}, Case{2000, {10, 10}, 0.1f, 60},
          Case{2000, {10, 10}, 0.5f, 60}, Case{2000, {10, 10}, 1, 60}}) {
        SCOPED_TRACE(testing::Message()
                     << c.size << " at " << c.at.x << "," << c.at.y << " r " << c.radius);
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, c.size, c.size}};
        TToolRecord t;
        InitToolRecord(t, 1);
        t.FEt = 1, t.FrS = c.radius, t.FWi = 0, t.WSt = 1, t.VXY = 10, t.EVZ = 5;
        PutTool(t, kTool);
        shift = {c.at.x - 10, c.at.y - 10};
        scale = c.scale;
        PutLayer(2, {});
        PutLayer(3, {});
        const double W = c.radius;
        {
            PreparationsWatched watched;
            Clear(1, 4, 2);
            Clear(2, 4, 3);
        }
        ASSERT_FALSE(PreparedAt.empty());
        for (const float Dw : PreparedAt)
            EXPECT_GE(Dw, std::max(0.0002f * c.size, 1.05f * c.radius) - 1e-6f)
                << "the working distance suits the drawing's size";
        const auto insert = ClosedOnes(Paths(2)), pocket = ClosedOnes(Paths(3));
        ASSERT_EQ(insert.size(), 1u);
        ASSERT_EQ(pocket.size(), 1u);
        int far = 0;
        for (const Pt& p : Samples(pocket, 0.1 * c.scale)) {
            EXPECT_TRUE(Inside(p, {Letter()})) << "the pocket's tool stays in the letter";
            const double d = DistanceTo(p, insert);
            if (std::fabs(d - 2 * W) > kArcTolerance * W / kRadius && ++far <= 5)
                ADD_FAILURE() << "pocket " << p.x << "," << p.y << ": " << d;
        }
        for (const Pt& p : Samples(insert, 0.1 * c.scale)) {
            const double d = DistanceTo(p, pocket);
            if (std::fabs(d - 2 * W) > kArcTolerance * W / kRadius && ++far <= 10)
                ADD_FAILURE() << "insert " << p.x << "," << p.y << ": " << d;
        }
        EXPECT_EQ(far, 0) << "points off twice the working width";
    }
}

// The clearings of the pocket stay inside its outline and leave no spot of it uncut; method 4
// writes the outline alone. The selection goes back into its layer; one undo gives it all back.
TEST_F(InlaySession, ClearingStaysInsideThePocketAndCoversIt) {
    struct Case {
        int16_t method;
        bool cleared;
    };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.method);
        PutLayer(2, {});
        SelectLetter();
        const auto before = Snapshot();
        Store(2, c.method, 2);
        Confirm();
        Run(713);
        const auto paths = Paths(2);
        const auto outline = ClosedOnes(paths);
        ASSERT_FALSE(outline.empty());
        if (!c.cleared) {
            EXPECT_EQ(paths.size(), 1u) << "the outline alone";
        } else {
            EXPECT_GT(paths.size(), 1u);
            for (const Pt& p : Samples(paths, 0.1))
                EXPECT_TRUE(Inside(p, {outline.front()}) || DistanceTo(p, {outline.front()}) < 1e-2)
                    << "beyond the outline: " << p.x << "," << p.y;
            // Every point of the pocket lies under the tool somewhere along the paths.
            for (double x = 10.6; x < 30; x += 0.37)
                for (double y = 10.6; y < 40; y += 0.37) {
                    const Pt p{x, y};
                    if (!Inside(p, {outline.front()})) continue;
                    EXPECT_LE(DistanceTo(p, paths), kRadius + 1e-3) << "left: " << x << "," << y;
                }
        }
        EXPECT_EQ(Drawing.MarkActive, 0);
        EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0)) + before.at(Sel()))
            << "the selection goes back into its layer";
        ASSERT_TRUE(UndoRedo(0));
        EXPECT_EQ(Snapshot(), before);
    }
}

// A finishing allowance of 1 % or more cuts the outline once more, at the final distance, after
// a first outline further out by that share of the working width; at 0.99 there is no second.
TEST_F(InlaySession, FinishingAllowanceAddsAFinalOutline) {
    struct Case {
        float allowance;
        std::vector<double> sides; // distances of the outlines from the side, sorted
    };
    for (const Case& c : {Case{0.99f, {-kRadius}}, Case{40, {-kRadius - 0.2, -kRadius}}}) {
        SCOPED_TRACE(c.allowance);
        PutLayer(2, {});
        settings.FinishAllowance = c.allowance;
        Clear(2, 4, 2);
        const auto outlines = ClosedOnes(Paths(2));
        std::vector<double> sides;
        for (const Polyline& l : outlines) sides.push_back(SideDistance({l}));
        std::sort(sides.begin(), sides.end());
        ASSERT_EQ(sides.size(), c.sides.size());
        for (size_t k = 0; k < sides.size(); ++k) EXPECT_NEAR(sides[k], c.sides[k], 2e-3) << k;
    }
}

// The shoulder: without a width only the first tool's outline, the second layer untouched; with
// one the first tool runs the width further out, the second tool's outline sits at its own
// width in the second layer, and the ring between them is cleared. The source stays.
TEST_F(InlaySession, ShoulderCutsTwoOutlinesInTwoLayers) {
    struct Case {
        float width, depth;
    };
    for (const Case& c : {Case{0, 0}, Case{0.4f, 0.5f}}) {
        SCOPED_TRACE(c.width);
        PutLayer(2, {});
        PutLayer(3, Square(80, 40, 2));
        const std::string third = ReadFile(Layer(3));
        SelectLetter();
        const auto before = Snapshot();
        settings.ShoulderWidth = c.width;
        settings.ShoulderDepth = c.depth;
        Store(1, 4, 2);
        ChooseEntry(1);
        Confirm();
        Run(709);
        const auto first = ClosedOnes(Paths(2));
        ASSERT_EQ(first.size(), 1u);
        EXPECT_NEAR(SideDistance(first), kRadius + c.width, 2e-3);
        EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0)) + before.at(Sel()))
            << "the source contours stay";
        if (c.width == 0) {
            EXPECT_EQ(ReadFile(Layer(3)), third) << "the second layer is untouched";
        } else {
            const auto recs = ReadRecords(Layer(3));
            ASSERT_GT(recs.size(), 5u + kToolBlockHead);
            const std::vector<TVectorRecord> added(recs.begin() + 5, recs.end());
            TToolRecord second{};
            TToolBlock block{};
            std::copy(added.begin(), added.begin() + kToolBlockHead, block.Rec);
            ToolFromBlock(block, second);
            EXPECT_EQ(+second.WSt, 2) << "the second tool's block";
            EXPECT_FLOAT_EQ(second.FEt, c.depth) << "cut at the shoulder's depth";
            const auto paths = PathsOf({added.begin() + kToolBlockHead, added.end() - 1});
            const auto outlines = ClosedOnes(paths);
            ASSERT_FALSE(outlines.empty());
            double nearest = 1e9;
            for (const Polyline& l : outlines) {
                const double d = SideDistance({l});
                if (std::fabs(d - kSecondRadius) < std::fabs(nearest - kSecondRadius)) nearest = d;
            }
            EXPECT_NEAR(nearest, kSecondRadius, 2e-3) << "the shoulder's outline";
            // The clearing between: every path point lies between the letter and the first
            // tool's outline.
            for (const Pt& p : Samples(paths, 0.2)) {
                EXPECT_FALSE(Inside(p, {kLetter}) && DistanceTo(p, {kLetter}) > 1e-2);
                EXPECT_TRUE(Inside(p, first)) << p.x << "," << p.y;
            }
        }
        ASSERT_TRUE(UndoRedo(0));
        EXPECT_EQ(Snapshot(), before);
    }
}

// Taking the source: the selected letter is gone after the clearing; without a selection the
// whole active layer is emptied, but not when the path would go into that same layer.
TEST_F(InlaySession, DeleteOriginalTakesTheSourceButNeverTheFreshPath) {
    SelectLetter();
    const std::string layer0 = ReadFile(Layer(0));
    Store(2, 4, 2, 'J');
    Confirm();
    Run(713);
    EXPECT_EQ(ReadFile(Layer(0)), layer0) << "the selected letter is taken, the rest stays";
    EXPECT_EQ(ClosedOnes(Paths(2)).size(), 1u);

    PutLayer(2, {});
    PutLayer(0, RecordsOf({kLetter}));
    Drawing.MarkActive = 0;
    Store(2, 4, 2, 'J');
    Confirm();
    Run(713);
    EXPECT_TRUE(ReadRecords(Layer(0)).empty()) << "the whole layer is taken";
    EXPECT_EQ(ClosedOnes(Paths(2)).size(), 1u);

    PutLayer(0, RecordsOf({kLetter}));
    const auto before = Snapshot();
    Store(2, 4, 0, 'J');
    Confirm();
    AnswerBoxes(1);
    Run(713);
    EXPECT_NE(TakeBox().find(GetText(1921, -39).str()), std::string::npos);
    EXPECT_EQ(Snapshot(), before) << "refused: the path would be emptied with its layer";
}

// The shoulder's popup: both tools' profiles beside the rows; the shoulder's rows dimmed while
// there is no shoulder; a narrower second tool lowers the shoulder's width to what it can cut
// (with a sound); OK keeps the values in group 32.
TEST_F(InlaySession, ShoulderPopupShowsBothToolsAndKeepsTheWidthWithinTheSecond) {
    constexpr int16_t kNarrow = 7;
    TToolRecord t;
    InitToolRecord(t, 3);
    t.FEt = 1, t.FrS = 0.1f, t.FWi = 0, t.WSt = 3, t.VXY = 10, t.EVZ = 5;
    PutTool(t, kNarrow);
    struct TLook {
        std::vector<uint32_t> panel1, panel2;
        uint32_t marker = 0; // the bar beside the shoulder's rows
    };
    std::vector<TLook> looks;
    const auto look = [&](const char* picture) {
        Host().ScriptWait(20);
        Host().ScriptCall([&, picture] {
            const host::Framebuffer& fb = host::Current().Fb();
            TLook l;
            for (int y = 114; y <= 240; ++y)
                for (int x = 0; x <= 100; ++x) {
                    l.panel1.push_back(fb.At(366 + x, y));
                    l.panel2.push_back(fb.At(470 + x, y));
                }
            l.marker = fb.At(9, 16 * 8 + 8);
            looks.push_back(l);
            if (picture) MatchReferencePicture(Part(fb, 0, 48, 577, 330), picture);
        });
    };
    // Without a shoulder the rows are dimmed; Esc leaves the dialog and nothing runs.
    settings.ShoulderWidth = 0;
    settings.ShoulderDepth = 0.5f;
    Store(1, 4, 2);
    SelectLetter();
    ChooseEntry(1);
    look(nullptr);
    Esc();
    const auto before = Snapshot();
    Run(709);
    EXPECT_EQ(Snapshot(), before) << "cancelled";

    settings.ShoulderWidth = 0.4f;
    Store(1, 4, 2);
    SelectLetter();
    ChooseEntry(1);
    look("tests/cam/data/InlayShoulderPopup.png");
    Enter(), Enter(), Enter(); // to the second tool
    Type(std::to_string(kNarrow));
    look(nullptr);
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Host().beeps.clear();
    Run(709);
    ASSERT_EQ(looks.size(), 3u);
    EXPECT_EQ(looks[0].marker, SwapRedBlue(ColourCodeToRgb(7))) << "dimmed without a shoulder";
    EXPECT_EQ(looks[1].marker, SwapRedBlue(ColourCodeToRgb(10))) << "in colour with one";
    EXPECT_NE(looks[1].panel1, looks[1].panel2) << "two different tools";
    EXPECT_EQ(looks[1].panel1, looks[2].panel1) << "the first tool's panel stays";
    EXPECT_NE(looks[1].panel2, looks[2].panel2) << "the second tool's profile follows the choice";
    TCamOpSettings stored{};
    ReadParamGroup(kCamOpGroup, stored);
    EXPECT_EQ(+stored.SecondTool, kNarrow);
    EXPECT_NEAR(stored.ShoulderWidth, 2 * 0.1f - 0.001f, 1e-6) << "lowered to the narrow tool";
    EXPECT_FALSE(Host().beeps.empty()) << "with a sound";
    // The shoulder was cut with the narrow tool's width.
    const auto first = ClosedOnes(Paths(2));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(SideDistance(first), kRadius + 0.199, 2e-3);
}

// A click on a tool panel opens the tool table for that tool (here it picks the narrow tool for
// the shoulder, whose width then keeps to it); the right button cancels the popup.
TEST_F(InlaySession, AClickOnAToolPanelChoosesThatToolAndTheRightButtonCancels) {
    constexpr int16_t kNarrow = 7;
    TToolRecord t;
    InitToolRecord(t, 3);
    t.FEt = 1, t.FrS = 0.1f, t.FWi = 0, t.WSt = 3, t.VXY = 10, t.EVZ = 5;
    PutTool(t, kNarrow);
    struct TChooser {
        THook was = ParamDialogs.ToolChooserHook;
        TChooser() {
            ParamDialogs.ToolChooserHook = [] { ParamDialogs.ToolChooserValue = 7; };
        }
        ~TChooser() { ParamDialogs.ToolChooserHook = was; }
    } chooser;
    settings.ShoulderWidth = 0.4f;
    settings.ShoulderDepth = 0.5f;
    Store(1, 4, 2);
    SelectLetter();
    const auto before = Snapshot();
    ChooseEntry(1);
    Host().ScriptWait(20);
    Host().ScriptMouseMove(300, 300);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Right, true, 300, 300);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Right, false, 300, 300);
    Run(709);
    EXPECT_EQ(Snapshot(), before) << "cancelled by the right button";
    TCamOpSettings stored{};
    ReadParamGroup(kCamOpGroup, stored);
    EXPECT_EQ(+stored.SecondTool, kSecondTool);

    SelectLetter();
    ChooseEntry(1);
    Host().ScriptWait(20);
    SessionTest::ScriptClick(520, 180); // the second tool's panel
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Run(709);
    ReadParamGroup(kCamOpGroup, stored);
    EXPECT_EQ(+stored.SecondTool, kNarrow);
    EXPECT_EQ(+stored.ToolNumber, kTool) << "the first tool stays";
    EXPECT_NEAR(stored.ShoulderWidth, 2 * 0.1f - 0.001f, 1e-6);
}

// The inlay clearing's dialog shows the finishing allowance's own picture while that item is
// edited: a picture of 103 x 95 on its paper.
TEST_F(InlaySession, ClearingDialogShowsTheFinishingAllowancesPicture) {
    SelectLetter();
    Store(2, 4, 2);
    int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
    Host().ScriptWait(20);
    for (int item = 1; item <= 3; ++item) Enter(); // the tool, the layer, the offset
    Host().ScriptWait(20);
    Host().ScriptCall([&] {
        const host::Framebuffer& fb = host::Current().Fb();
        for (int y = 0; y < fb.height; ++y)
            for (int x = 0; x < fb.width; ++x) {
                const uint32_t c = fb.At(x, y) & 0xFFFFFF;
                if (c != 0xF5FAFA && c != 0xFAFAF5) continue;
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    });
    Esc();
    Run(713);
    EXPECT_NEAR(x2 - x1 + 1, 103, 2) << "the picture's paper";
    EXPECT_NEAR(y2 - y1 + 1, 95, 2);
}

// The offset passes: a short or damaged rounding angle never reaches the engine below 5 degrees,
// and the out-and-back pair leaves the outline at the net distance on the other side.
TEST_F(InlaySession, OffsetSettingsAndTheOutAndBackPair) {
    for (const float angle : {0.0f, -3.0f, 1e9f, std::nanf("")}) {
        TCamOpSettings s = settings;
        s.RoundingAngle = angle;
        const TCorrectionSettings g = InlayOffsetSettings(s);
        EXPECT_GE(g.A2, 5.0f);
        EXPECT_LE(g.A2, 180.0f);
        EXPECT_EQ(g.A2, g.A3);
    }
    struct Case {
        float X, Y;
        double side; // the outline's distance from the letter's side, inside negative
    };
    // Side byte 0 with counter-clockwise contours: a negative Y goes inward first, a positive
    // one outward; the second offset goes outward by 2X.
    for (const Case& c : {Case{1, -1, 1}, Case{1, -0.5f, 1.5}, Case{0.5f, 0.25f, 1.25}}) {
        SCOPED_TRACE(c.Y);
        WriteRecords(Sel(), RecordsOf({kLetter}));
        const std::string target = WorkFile("OUT.TMP").str();
        WriteRecords("OUT.TMP", std::vector<TVectorRecord>{});
        TCamOpSettings s = settings;
        s.MillingDirection = 1;
        TCorrectionSettings g = InlayOffsetSettings(s);
        OffsetOutAndBack(target, 3, c.X, c.Y, g);
        EXPECT_EQ(g.GL, 1) << "the other side afterwards";
        EXPECT_NEAR(SideDistance(PathsOf(ReadRecords("OUT.TMP"))), c.side, 2e-3);
    }
}

// A path offset that takes away the whole tip radius leaves nothing to machine: no block, no
// path, no message; the source is still taken when the switch says so.
TEST_F(InlaySession, NothingToMachineWritesNothing) {
    settings.PathOffset = -kRadius;
    SelectLetter();
    const std::string layer0 = ReadFile(Layer(0));
    Store(2, 1, 2, 'J');
    Confirm();
    Run(713);
    EXPECT_TRUE(ReadRecords(Layer(2)).empty());
    EXPECT_EQ(ReadFile(Layer(0)), layer0);
    EXPECT_EQ(Drawing.MarkActive, 0) << "the selected letter is taken";
    EXPECT_EQ(TakeBox(), "");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
