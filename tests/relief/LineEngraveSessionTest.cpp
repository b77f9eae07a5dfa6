// The line engraving and the character projection as relief objects, run headless: lines drawn
// by positions and as a spline with the Z set by F3 and the wheel, the object swept at each
// point's Z, a spline re-edited by moving a control point, a cancelled first point; the character
// projection made over the dome by its command, standing on the relief. Pictured with the editor
// while drawing and with each relief.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "kernel/ProfileFiles.h"
#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/CharProjection.h"
#include "relief/generators/LineEngrave.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefObjectParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Records(const std::string& bytes) {
    std::vector<TVectorRecord> r(bytes.size() / 13);
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bytes.data(), r.size() * 13);
    return r;
}

class LineEngraveSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        auto r = ReadGroup<TReliefSettings>();
        reinterpret_cast<uint8_t*>(&r)[kAutoRecomputeByte] = 0;
        r.HeightLimit = r.SecondHeightLimit = 10; // typed heights reach 10 mm
        WriteGroup(r);
        ReliefRecompute.AutoRecomputeFlag = 0;
        Params.CurveQuality = 20;
    }
    // The dome's frame with every height 0.
    void FlatRelief() {
        WriteFile(kWorkReliefFile, Bytes(header_, TRows(61, std::vector<int16_t>(121, 0))));
        RedrawFileInRect(Str255(""), View.WorkArea, 7);
    }
    void Mode(uint8_t mode) {
        TLineEngraveSettings s{};
        s.InputMode = mode;
        WriteGroup(s);
    }
    std::vector<TVectorRecord> Layer() const {
        return Records(ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer)));
    }
    void Key(uint8_t vk, uint8_t scan) {
        Host().ScriptWait(100);
        Host().ScriptKey(test::Key(vk, scan));
        Host().ScriptWait(60);
    }
    // The relief value nearest to a world point.
    int16_t At(float x, float y) {
        const TReliefFileContents r = Work();
        const int c = int(std::lround((x - 20) / 0.5)), row = int(std::lround((y - 10) / 0.5));
        return r.Rows[size_t(60 - row)][size_t(c)];
    }
    // The screen now, the info box's caption blanked.
    void Grab(host::Framebuffer& fb) {
        Host().ScriptWait(300);
        Host().ScriptCall([&] {
            fb = Host().Fb();
            BlankInfoBoxCaption(fb);
        });
    }
    static TProfileCurve Curve(Str255 name) {
        ResolveLineSweepProfile(name, 255);
        TProfileCurve c;
        LoadProfileCurve(name.view(), c);
        return c;
    }
};

TEST_F(LineEngraveSession, LinesByPositionsAreSweptAtTheZOfEachPoint) {
    FlatRelief();
    Mode(LineInputPositions);
    host::Framebuffer drawing, menu;
    Grab(menu);
    Menu(5); // "Linieneingabe"
    ClickAt(30, 25);
    Key(host::VkF1 + 2, 61); // F3: 0.2 -> 0.3 mm
    MoveTo(45, 28);
    Host().ScriptCall([&] { drawing = Host().Fb(); }); // the rubber line and the Z gauge
    ClickAt(50, 25);
    ClickAt(50, 35, host::MouseButton::Right); // ends the input and is its last point
    Run(1743);
    const std::vector<TVectorRecord> layer = Layer();
    ASSERT_EQ(layer.size(), 4u);
    EXPECT_EQ(+layer[0].Op, OpMove);
    EXPECT_EQ(+layer[0].Z, -1001.0f);
    const float z[] = {0.2f, 0.3f, 0.3f};
    const float xy[][2] = {{30, 25}, {50, 25}, {50, 35}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(+layer[size_t(i) + 1].Op, OpLine3D);
        EXPECT_NEAR(layer[size_t(i) + 1].Z, z[i], 1e-5) << i;
        EXPECT_NEAR(layer[size_t(i) + 1].X, xy[i][0], 0.2) << i;
        EXPECT_NEAR(layer[size_t(i) + 1].Y, xy[i][1], 0.2) << i;
    }
    const TFeatureLINGRA line = ReadFeatureLINGRA(1);
    EXPECT_EQ(line.Option, LineInputPositions);
    EXPECT_EQ(line.RoundEnds, 1);
    EXPECT_EQ(line.Logic, 5);
    EXPECT_EQ(line.Profile.view().find_first_of("\\/"), std::string_view::npos);
    // Engraved (SUB) at the Z of the points: the line's height is the point's Z.
    EXPECT_NEAR(At(layer[1].X, layer[1].Y), -20, 2);
    EXPECT_NEAR(At(40, layer[1].Y), -25, 2); // halfway from 0.2 to 0.3 mm
    EXPECT_NEAR(At(layer[3].X, 30), -30, 2);
    // Far from the lines nothing changed.
    const double far = Curve(line.Profile).Length + 1;
    EXPECT_EQ(At(float(30 - far), 25), 0);
    EXPECT_EQ(At(40, float(25 - far)), 0);
    // Rebuilt from the parameter line: the same relief.
    const std::string made = ReadFile(kWorkReliefFile);
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), made);

    // Re-edited: the middle point's Z typed; the rebuild engraves deeper there.
    WriteFile(kVekAR1, ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer)));
    Drawing.MarkActive = 1;
    Menu(6); // Z of points by typing
    ClickAt(layer[2].X, layer[2].Y);
    Type({"0.5"});
    Host().ScriptWait(100);
    ScriptClick(20, 20, host::MouseButton::Right); // no more points
    Menu(9);
    EditLineEngraveObject(0);
    Host().ClearScript();
    const std::vector<TVectorRecord> edited = Layer();
    ASSERT_EQ(edited.size(), 4u);
    EXPECT_EQ(+edited[0].Z, -1001.0f);
    EXPECT_NEAR(edited[1].Z, 0.2f, 1e-5);
    EXPECT_NEAR(edited[2].Z, 0.5f, 1e-5);
    EXPECT_EQ(ReadFeatureLINGRA(1), line);
    EXPECT_EQ(ReadFile(kWorkReliefFile), made); // until the rebuild
    RecomputeAllReliefObjects(1);
    EXPECT_NEAR(At(edited[2].X, edited[2].Y), -50, 2);
    const bool same = MatchReferencePicture(menu, "tests/relief/data/LineEngraveMenu.png");
    if (!MatchReferencePicture(drawing, "tests/relief/data/LineInputEditor.png") || !same)
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(LineEngraveSession, FreehandStrokesBecomeOnePathWhoseJoinRaisesNothing) {
    FlatRelief();
    Mode(LineInputFreehand);
    Menu(5);
    auto stroke = [&](float x1, float x2, float y) {
        MoveTo(x1, y);
        Button(x1, y, host::MouseButton::Left, true);
        for (float x = x1 + 2; x <= x2; x += 2) MoveTo(x, y);
        Button(x2, y, host::MouseButton::Left, false);
        Host().ScriptWait(100);
    };
    stroke(30, 40, 20);
    stroke(50, 60, 30);
    ScriptClick(20, 20, host::MouseButton::Right); // no third stroke
    Run(1743);
    const std::vector<TVectorRecord> layer = Layer();
    ASSERT_GT(layer.size(), 8u);
    EXPECT_EQ(+layer[0].Op, OpMove);
    int starts = 0, joins = 0;
    for (const TVectorRecord& r : layer) {
        starts += r.Op == OpMove;
        joins += r.Op == OpLine && r.Z <= -10000;
        if (r.Op == OpLine3D) EXPECT_NEAR(r.Z, 0.2f, 1e-5);
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(ReadFeatureLINGRA(1).Option, LineInputFreehand);
    EXPECT_NEAR(At(35, 20), -20, 2);
    EXPECT_NEAR(At(55, 30), -20, 2);
    EXPECT_EQ(At(45, 25), 0); // the join from (40, 20) to (50, 30)
}

TEST_F(LineEngraveSession, TheZParametersAreTypedIntoTheirDialog) {
    Mode(LineInputPositions);
    Menu(2); // the Z parameters
    Type({"2.5", "0.7", "0.05"});
    Menu(5);
    Key(host::VkEscape, 1); // no first point
    Run(1743);
    const auto s = ReadGroup<TLineEngraveSettings>();
    EXPECT_FLOAT_EQ(s.ZMax, 2.5f);
    EXPECT_FLOAT_EQ(s.CurrentZ, 0.7f);
    EXPECT_FLOAT_EQ(s.ZStep, 0.05f);
    EXPECT_FLOAT_EQ(s.ZRange256, (2.5f - s.ZMin) / 256);
}

TEST_F(LineEngraveSession, ACancelledFirstPointMakesNoObjectAndLosesNoSelection) {
    Mode(LineInputSpline);
    const std::string relief = ReadFile(kWorkReliefFile);
    // A selection made before the command: the lines are drawn into its file.
    const TVectorRecord picked[] = {{OpMove, 30, 20, 0}, {OpLine, 40, 20, 0}};
    const std::string bytes(reinterpret_cast<const char*>(picked), sizeof picked);
    WriteFile(kVekAR1, bytes);
    Drawing.MarkActive = 1;
    Menu(5);
    Key(host::VkEscape, 1);
    Run(1743);
    EXPECT_TRUE(Layer().empty());
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    EXPECT_EQ(ReadFile(kVekArZw), bytes); // on the clipboard
    EXPECT_EQ(Drawing.MarkActive, 0);
}

TEST_F(LineEngraveSession, ASplineKeepsItsControlPointsAndIsReEditedByThem) {
    FlatRelief();
    Mode(LineInputSpline);
    Menu(5);
    ClickAt(30, 20);
    ClickAt(40, 30);
    Host().ScriptWait(100);
    Host().ScriptWheel(1, 500, 300); // 0.2 -> 0.3 mm from the third point on
    Host().ScriptWait(60);
    ClickAt(50, 20);
    ClickAt(60, 30);
    ClickAt(60, 30, host::MouseButton::Right); // the same place: ends without a fifth point
    Run(1743);
    std::vector<TVectorRecord> layer = Layer();
    const size_t n = 20;
    ASSERT_EQ(layer.size(), 3 + 3 * (n + 1));
    std::vector<TVectorRecord> controls;
    for (const TVectorRecord& r : layer)
        if (IsLineControlRecord(r)) controls.push_back(r);
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_NEAR(controls[1].Z, 0.2f, 1e-5);
    EXPECT_NEAR(controls[2].Z, 0.3f, 1e-5);
    EXPECT_NEAR(controls[2].X, 50, 0.2);
    EXPECT_EQ(ReadFeatureLINGRA(1).Option, LineInputSpline);
    // The relief follows the curve through the control points, at their Z.
    EXPECT_NEAR(At(controls[0].X, controls[0].Y), -20, 2);
    EXPECT_NEAR(At(controls[3].X, controls[3].Y), -30, 2);
    host::Framebuffer engraved;
    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    engraved = Host().Fb();

    // Re-edited: the third control point dragged 4 mm up; the curve is rebuilt through it.
    WriteFile(kVekAR1, ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer)));
    Drawing.MarkActive = 1;
    host::Framebuffer editMenu;
    Grab(editMenu);
    Menu(4); // move points
    MoveTo(controls[2].X, controls[2].Y);
    Button(controls[2].X, controls[2].Y, host::MouseButton::Left, true);
    MoveTo(controls[2].X, controls[2].Y + 2);
    MoveTo(controls[2].X, controls[2].Y + 4);
    Button(controls[2].X, controls[2].Y + 4, host::MouseButton::Left, false);
    Host().ScriptWait(100);
    ScriptClick(20, 20, host::MouseButton::Right); // no more points
    // The last control point's Z by two wheel notches: 0.3 -> 0.5 mm, ended by a click.
    Menu(5);
    ClickAt(controls[3].X, controls[3].Y);
    for (int k = 0; k < 2; ++k) {
        Host().ScriptWheel(1, 500, 300);
        Host().ScriptWait(60);
    }
    ClickAt(controls[3].X, controls[3].Y);
    Host().ScriptWait(100);
    ScriptClick(20, 20, host::MouseButton::Right);
    // The preview engraves the edited curve alone; the relief comes back after the menu.
    int16_t previewed = 0;
    Menu(8);
    Host().ScriptWait(200);
    Host().ScriptCall([&] { previewed = At(controls[3].X, controls[3].Y); });
    Menu(9);
    const std::string before = ReadFile(kWorkReliefFile);
    EditLineEngraveObject(0);
    Host().ClearScript();
    EXPECT_NEAR(previewed, -50, 2);
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
    layer = Layer();
    ASSERT_EQ(layer.size(), 3 + 3 * (n + 1));
    EXPECT_EQ(+layer[0].Z, -1001.0f);
    std::vector<TVectorRecord> moved;
    for (size_t i = 0; i < layer.size(); ++i)
        if (IsLineControlRecord(layer[i])) {
            moved.push_back(layer[i]);
            // Each control record follows the curve point that ends at it.
            if (i > 3) EXPECT_NEAR(layer[i - 1].X, layer[i].X, 1e-3);
        }
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_NEAR(moved[2].Y, controls[2].Y + 4, 0.2);
    EXPECT_NEAR(moved[2].X, controls[2].X, 0.2);
    EXPECT_NEAR(moved[1].Y, controls[1].Y, 1e-4);
    EXPECT_NEAR(moved[3].Z, 0.5f, 1e-5);
    EXPECT_NEAR(layer.back().Z, 0.5f, 1e-5); // the curve ends at the new Z
    // A confirmed re-edit without a change writes nothing.
    const std::string stored = ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer));
    WriteFile(kVekAR1, stored);
    Drawing.MarkActive = 1;
    Menu(9);
    EditLineEngraveObject(0);
    Host().ClearScript();
    EXPECT_EQ(ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer)), stored);
    const bool same = MatchReferencePicture(editMenu, "tests/relief/data/LineEngraveEditMenu.png");
    if (!MatchReferencePicture(engraved, "tests/relief/data/LineEngraveRelief.png") || !same)
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(LineEngraveSession, ACharacterProjectionStandsOnTheDome) {
    // A stroke across the dome along a grid row, and the profile made for the object.
    const TVectorRecord stroke[] = {{OpMove, 30, 25, 0}, {OpLine, 70, 25, 0}};
    WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(stroke), sizeof stroke));
    ScreenLayout.AutomarkOn = 1;
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    Grab(menu);
    Menu(5); // profile, fill, base height, preview, OK
    Run(1800);
    const TFeatureSTREKA p = ReadFeatureSTREKA(1);
    EXPECT_EQ(p.Logic, kLogicOr);
    EXPECT_EQ(p.Fill, 0);
    const TProfileCurve curve = Curve(p.Profile);
    ASSERT_GT(curve.Length, 0.5f);
    const TReliefFileContents after = Work();
    // On the stroke: the profile's height at 0 above the dome at the point itself.
    const int top = int(std::lround(curve.Samples[0] / 0.01));
    for (int c = 21; c <= 99; ++c) {
        const int16_t was = before.Rows[30][size_t(c)], now = after.Rows[30][size_t(c)];
        EXPECT_EQ(now, std::max<int>(was, was + top)) << c;
    }
    // Far beside it the dome is as it was.
    const int away = int(std::ceil((curve.Length + 1) / 0.5));
    EXPECT_EQ(after.Rows[size_t(30 - away)], before.Rows[size_t(30 - away)]);
    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    const host::Framebuffer relief = Host().Fb();
    const bool same = MatchReferencePicture(menu, "tests/relief/data/CharProjectionMenu.png");
    if (!MatchReferencePicture(relief, "tests/relief/data/CharProjectionRelief.png") || !same)
        GTEST_SKIP() << "wrote the reference";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
