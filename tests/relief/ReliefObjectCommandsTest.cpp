// The relief object commands of the workspace: transforming, deleting, dissolving and handing
// back objects keep every path of the object and of its neighbours; a cancelled delete restores
// the layer; the layer under a Ctrl+click becomes the relief object layer; the settings dialog's
// values; the two icon menus that open the generators.
#include "relief/generators/ReliefObjectCommands.h"
#include "platform/HGRAF.h"
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "construct/SelectionGrips.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerFiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int16_t kObjectLayer = 2;

TVectorRecord R(uint8_t op, float x, float y, float z = 0) {
    return TVectorRecord{op, x, y, z};
}

// A closed square path of side s from (x, y), its start carrying z.
std::vector<TVectorRecord> Path4(float x, float y, float s, float z, uint8_t startOp = OpMove) {
    return {R(startOp, x, y, z), R(OpLine, x + s, y), R(OpLine, x + s, y + s), R(OpLine, x, y + s),
            R(OpLine, x, y)};
}

void Append(std::vector<TVectorRecord>& to, const std::vector<TVectorRecord>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

float Z(int32_t n) {
    return -(1000.0f + static_cast<float>(n));
}

// The distance from a point to the nearest segment of the paths (a move starts a new path).
double DistanceToPaths(const std::vector<TVectorRecord>& paths, float x, float y) {
    double best = 1e9;
    for (size_t i = 1; i < paths.size(); ++i) {
        if (paths[i].Op == OpMove) continue;
        const double ax = paths[i - 1].X, ay = paths[i - 1].Y, bx = paths[i].X, by = paths[i].Y;
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
    return best;
}

size_t PathStarts(const std::vector<TVectorRecord>& r) {
    return static_cast<size_t>(
        std::count_if(r.begin(), r.end(), [](const TVectorRecord& v) { return v.Op == OpMove; }));
}

// A layer with three objects over the dome: object 1 on the left, object 2 of three paths in
// two runs (its first run two paths joined by a mark, its second run after object 3), object 3
// on the right.
class ObjectCommandSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ConnectViewHooks(); // records drawn as the view draws them
        Params.ReliefVectorLayer = kObjectLayer;
        a_ = Path4(22, 12, 6, Z(1));
        b1_ = Path4(40, 14, 6, Z(2));
        Append(b1_, Path4(48, 14, 6, -10000, OpLine));
        c_ = Path4(62, 12, 6, Z(3));
        b2_ = Path4(40, 30, 6, Z(2));
        std::vector<TVectorRecord> layer = a_;
        Append(layer, b1_);
        Append(layer, c_);
        Append(layer, b2_);
        PutLayer(kObjectLayer, layer);
        for (int32_t n : {1, 2, 3}) WriteFeatureSection(n, Str255("SURFA3 1"));
        std::ofstream(CacheOf2()) << "cache";
        layerBefore_ = ReadFile(Layer(kObjectLayer));
    }
    void TearDown() override {
        SharedDialogs.TransformSelectionInteractively = [] {};
        ReliefCommandSession::TearDown();
    }
    // The raster cache of object 2.
    std::filesystem::path CacheOf2() const {
        return Path(FeatureReliefFileName(FormatFeatureId(2).view()));
    }
    std::vector<TVectorRecord> Records(const std::string& name) {
        std::vector<TVectorRecord> r;
        LoadRecords(Path(name).string(), r);
        return r;
    }
    std::vector<TVectorRecord> LayerRecords() { return Records(Layer(kObjectLayer)); }
    std::string Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return line.str();
    }
    // The choice dialog answered by a key (F1 dissolves, F2 deletes) or closed by the right
    // button.
    void Answer(int key) {
        Host().ScriptWait(200);
        if (key == 0)
            ScriptClick(20, 8, host::MouseButton::Right);
        else
            Host().ScriptKey(Key(static_cast<uint8_t>(host::VkF1 + key - 1),
                                 static_cast<uint8_t>(59 + key - 1)));
    }
    std::vector<TVectorRecord> a_, b1_, b2_, c_;
    std::string layerBefore_;
};

// ---- Decisions ---------------------------------------------------------------------------------

TEST(ReliefObjectCommandRules, EachKindTransformsOnlyTheSelectionItsTableAllows) {
    struct Case {
        int16_t code;
        uint8_t closed, points, open, mixed, empty;
    };
    const Case cases[] = {
        {-988, 1, 0, 0, 0, 0}, {-985, 1, 0, 0, 0, 0}, {-989, 0, 1, 0, 0, 0}, {-963, 0, 1, 0, 0, 0},
        {-986, 0, 0, 1, 0, 0}, {-972, 0, 0, 1, 0, 0}, {-973, 1, 1, 1, 1, 0}, {-992, 1, 1, 1, 1, 1},
        {-957, 1, 1, 1, 1, 1}, {-991, 0, 0, 0, 0, 0}, {-990, 0, 0, 0, 0, 0}, {-974, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransformAllowed(c.code, 1), c.closed != 0) << c.code;
        EXPECT_EQ(TransformAllowed(c.code, 2), c.points != 0) << c.code;
        EXPECT_EQ(TransformAllowed(c.code, 4), c.open != 0) << c.code;
        EXPECT_EQ(TransformAllowed(c.code, 5), c.mixed != 0) << c.code;
        EXPECT_EQ(TransformAllowed(c.code, 0), c.empty != 0) << c.code;
    }
    // Every kind of the table has its rule.
    int never = 0;
    for (const TReliefObjectKind& k : ReliefObjectKinds())
        never += TransformDemandOf(k.Code) == TTransformDemand::Never;
    EXPECT_EQ(never, 6);
}

TEST(ReliefObjectCommandRules, PlainContoursCarryNoNumberAndNoMark) {
    std::vector<TVectorRecord> r = Path4(0, 0, 2, Z(7));
    Append(r, Path4(5, 0, 2, -10000, OpLine));
    r.push_back(R(OpLine3D, 1, 1, -3));
    MakeContoursPlain(r);
    EXPECT_EQ(PathStarts(r), 2u);
    for (const TVectorRecord& v : r) {
        EXPECT_GE(+v.Z, 0.0f);
        EXPECT_EQ(ReliefObjectNumber(v), 0);
    }
    EXPECT_EQ(+r[5].Op, OpMove);
    EXPECT_EQ(+r[5].X, 5.0f);
}

TEST(ReliefObjectCommandRules, TheSettingsStoreTheSwitchOnlyForExactlyOneAndRoundTheHelpSwitch) {
    struct Case {
        float values[3];
        uint8_t flag, help;
    };
    const Case cases[] = {
        {{1.0f, 50.0f, 1.0f}, 1, 1},   {{0.999f, 80.0f, 0.4f}, 0, 0},  {{0.0f, 2.5f, 0.6f}, 0, 1},
        {{1.0001f, 1.0f, 0.5f}, 0, 0}, {{1.0f, 10000.0f, 1.5f}, 1, 2},
    };
    for (const Case& c : cases) {
        TReliefSettings relief{};
        TGeneralSettings general{};
        reinterpret_cast<uint8_t*>(&relief)[kAutoRecomputeByte] = 7;
        StoreVtrParameters(c.values, relief, general);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&relief)[kAutoRecomputeByte], c.flag) << c.values[0];
        EXPECT_EQ(relief.SecondHeightLimit, c.values[1]);
        EXPECT_EQ(relief.ShortNewReliefForm, 1);
        EXPECT_EQ(general.HelpPopups, c.help) << c.values[2];
    }
}

// ---- Transform ---------------------------------------------------------------------------------

TEST_F(ObjectCommandSession, TransformMovesEveryPathOfTheObjectAndKeepsItsNeighbours) {
    const float dx = 3.5f, dy = -2.0f;
    SharedDialogs.TransformSelectionInteractively = [] {
        std::vector<TVectorRecord> sel;
        LoadRecords(kVekAR1, sel);
        for (TVectorRecord& r : sel) r.X += 3.5f, r.Y -= 2.0f;
        SaveRecords(kVekAR1, sel, false);
    };
    WriteFeatureSection(2, Str255("VERLAU 5 0 4"));
    Host().ScriptWait(100);
    ClickAt(43, 14); // the lower edge of the object's first path
    Run(1737);
    const std::vector<TVectorRecord> layer = LayerRecords();
    std::vector<TVectorRecord> moved = b1_;
    Append(moved, b2_);
    for (TVectorRecord& r : moved) r.X += dx, r.Y += dy;
    // The object's records stand at its first run's place, the neighbours as they were.
    std::vector<TVectorRecord> expected = a_;
    Append(expected, moved);
    Append(expected, c_);
    ASSERT_EQ(layer.size(), expected.size());
    for (size_t i = 0; i < layer.size(); ++i) {
        EXPECT_EQ(+layer[i].Op, +expected[i].Op) << i;
        EXPECT_FLOAT_EQ(+layer[i].X, +expected[i].X) << i;
        EXPECT_FLOAT_EQ(+layer[i].Y, +expected[i].Y) << i;
        EXPECT_EQ(+layer[i].Z, +expected[i].Z) << i;
    }
    EXPECT_EQ(CountReliefObjects(Path(Layer(kObjectLayer)).string()), 3);
    // Its cache goes so that the next rebuild makes it anew; its line stays.
    EXPECT_FALSE(std::filesystem::exists(CacheOf2()));
    EXPECT_FALSE(Line(2).empty());
    EXPECT_EQ(Drawing.MarkActive, 0);
}

TEST_F(ObjectCommandSession, TheGripsMoveTheWholeObjectUntilTheRightButton) {
    WriteFeatureSection(2, Str255("VERLAU 5 0 4"));
    SharedDialogs.TransformSelectionInteractively = TransformSelectionInteractively;
    Params.SelectionGripsOn = 1;
    Host().ScriptWait(100);
    ClickAt(43, 14);
    // The object's box spans (40, 14) .. (54, 36): its middle grip dragged by (6, 2).
    Host().ScriptWait(200);
    MoveTo(47, 25);
    Button(47, 25, host::MouseButton::Left, true);
    MoveTo(50, 26);
    MoveTo(53, 27);
    Button(53, 27, host::MouseButton::Left, false);
    Host().ScriptWait(100);
    ClickAt(90, 45, host::MouseButton::Right);
    Run(1737);
    const std::vector<TVectorRecord> layer = LayerRecords();
    std::vector<TVectorRecord> object = b1_;
    Append(object, b2_);
    ASSERT_EQ(layer.size(), a_.size() + object.size() + c_.size());
    // One move for every record of the object, the neighbours untouched.
    const float dx = layer[a_.size()].X - object[0].X, dy = layer[a_.size()].Y - object[0].Y;
    EXPECT_NEAR(dx, 6.0f, 0.2f);
    EXPECT_NEAR(dy, 2.0f, 0.2f);
    for (size_t i = 0; i < object.size(); ++i) {
        const TVectorRecord& r = layer[a_.size() + i];
        EXPECT_NEAR(+r.X, object[i].X + dx, 1e-3) << i;
        EXPECT_NEAR(+r.Y, object[i].Y + dy, 1e-3) << i;
        EXPECT_EQ(+r.Z, +object[i].Z) << i;
    }
    for (size_t i = 0; i < a_.size(); ++i) EXPECT_EQ(+layer[i].X, +a_[i].X);
    for (size_t i = 0; i < c_.size(); ++i)
        EXPECT_EQ(+layer[a_.size() + object.size() + i].X, +c_[i].X);
}

TEST_F(ObjectCommandSession, AKindThatCannotBeTransformedIsRefusedAndNothingChanges) {
    WriteFeatureSection(2, Str255("RELIEF 1"));
    bool ran = false;
    static bool* ranPtr = &ran;
    SharedDialogs.TransformSelectionInteractively = [] { *ranPtr = true; };
    Host().ScriptWait(100);
    ClickAt(43, 14);
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Run(1737);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Messages.LastBoxText, GetText(2123, -39).str());
    EXPECT_EQ(ReadFile(Layer(kObjectLayer)), layerBefore_);
    EXPECT_TRUE(std::filesystem::exists(CacheOf2()));
}

// ---- Delete, dissolve, cancel ----------------------------------------------------------------

TEST_F(ObjectCommandSession, DeletingTakesTheWholeObjectAndLeavesItsLineAndTheNeighbours) {
    ClickAt(43, 14);
    Answer(2);
    Run(1732);
    std::vector<TVectorRecord> expected = a_;
    Append(expected, c_);
    const std::vector<TVectorRecord> layer = LayerRecords();
    ASSERT_EQ(layer.size(), expected.size());
    for (size_t i = 0; i < layer.size(); ++i) {
        EXPECT_EQ(+layer[i].X, +expected[i].X) << i;
        EXPECT_EQ(+layer[i].Z, +expected[i].Z) << i;
    }
    // Undoing the layer brings the object back complete: its line is still in the store.
    for (int32_t n : {1, 2, 3}) EXPECT_FALSE(Line(n).empty()) << n;
    EXPECT_FALSE(std::filesystem::exists(Path("Layer2.BAK")));
    EXPECT_EQ(ReadFile(kVekArZw), "");
}

TEST_F(ObjectCommandSession, DissolvingGivesEveryPathBackToTheClipboardAsAPlainContour) {
    ClickAt(43, 30); // the second run's path
    Answer(1);
    Run(1732);
    std::vector<TVectorRecord> expected = a_;
    Append(expected, c_);
    EXPECT_EQ(LayerRecords().size(), expected.size());
    EXPECT_EQ(CountReliefObjects(Path(Layer(kObjectLayer)).string()), 2);
    EXPECT_TRUE(Line(2).empty());
    EXPECT_FALSE(Line(1).empty());
    EXPECT_FALSE(Line(3).empty());
    const std::vector<TVectorRecord> plain = Records(kVekArZw);
    // Three closed paths: each corner of the object lies on them, no number, no mark.
    EXPECT_EQ(PathStarts(plain), 3u);
    for (const TVectorRecord& r : plain) {
        EXPECT_GE(+r.Z, 0.0f);
        EXPECT_EQ(ReliefObjectNumber(r), 0);
    }
    std::vector<TVectorRecord> object = b1_;
    Append(object, b2_);
    for (const TVectorRecord& corner : object)
        EXPECT_LT(DistanceToPaths(plain, +corner.X, +corner.Y), 1e-3)
            << +corner.X << " " << +corner.Y;
    // Drawn in the clipboard's colour.
    int16_t red, green, blue;
    GetPaletteColour(11, red, green, blue);
    EXPECT_EQ(PixelAt(43, 36), (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue));
}

TEST_F(ObjectCommandSession, ACancelledDeleteRestoresTheLayerByteForByte) {
    for (int answer : {0, -1}) {
        if (answer == 0) {
            ClickAt(43, 14);
            Answer(0);
        } else {
            ClickAt(90, 45, host::MouseButton::Right); // no selection at all
        }
        Run(1732);
        EXPECT_EQ(ReadFile(Layer(kObjectLayer)), layerBefore_) << answer;
        EXPECT_FALSE(std::filesystem::exists(Path("Layer2.BAK"))) << answer;
        EXPECT_EQ(Drawing.MarkActive, 0);
        for (int32_t n : {1, 2, 3}) EXPECT_FALSE(Line(n).empty()) << n;
    }
}

// ---- Resort ------------------------------------------------------------------------------------

TEST_F(ObjectCommandSession, HandingContoursBackLeavesTheLayerAsItWas) {
    ClickAt(43, 14);
    Run(1772);
    EXPECT_EQ(ReadFile(Layer(kObjectLayer)), layerBefore_);
    const std::vector<TVectorRecord> plain = Records(kVekArZw);
    EXPECT_EQ(PathStarts(plain), 2u); // the picked path: two paths joined by a mark
    for (const TVectorRecord& r : plain) EXPECT_GE(+r.Z, 0.0f);
    for (const TVectorRecord& corner : b1_)
        EXPECT_LT(DistanceToPaths(plain, +corner.X, +corner.Y), 1e-3);
    for (int32_t n : {1, 2, 3}) EXPECT_FALSE(Line(n).empty()) << n;
}

// ---- Empty layer, height probe -----------------------------------------------------------------

TEST_F(ObjectCommandSession, AnEmptyObjectLayerOrReliefIsMessage42) {
    PutLayer(kObjectLayer, {});
    for (uint16_t command : {1730, 1732, 1737, 1772, 1714}) {
        if (command == 1714) WriteFile(kWorkReliefFile, ReadFile(kWorkReliefFile).substr(0, 128));
        Messages.LastBoxText.clear();
        Host().ScriptWait(200);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Run(command);
        EXPECT_EQ(Messages.LastBoxText, GetText(42, -39).str()) << command;
    }
}

TEST_F(ObjectCommandSession, TheHeightProbeFollowsTheMouseUntilAClick) {
    ClickAt(45, 25);
    Run(1714);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    EXPECT_TRUE(Messages.LastBoxText.empty());
}

// ---- Ctrl+click --------------------------------------------------------------------------------

TEST_F(ObjectCommandSession, CtrlClickOnAnotherObjectLayerSwitchesToItAndSelectsNothing) {
    // Layer 3 holds one object far right: a mirror crest whose contour is open, which makes
    // nothing, so the rebuilt relief is flat.
    std::vector<TVectorRecord> open = Path4(80, 35, 8, Z(9));
    open.pop_back();
    PutLayer(3, open);
    WriteFeatureSection(9, Str255("SURFA3 1"));
    ReliefRecompute.CurrentReliefObjectIndex = 5;
    Host().ScriptWait(100);
    host::KeyEvent ctrl = Key(host::VkControl, 29);
    Host().ScriptKey(ctrl);
    ClickAt(84, 35);
    ctrl.down = false;
    Host().ScriptKey(ctrl);
    Run(1730);
    EXPECT_EQ(Params.ReliefVectorLayer, 3);
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_EQ(ReliefRecompute.CurrentReliefObjectIndex, 0);
    const TReliefFileContents r = Work();
    ASSERT_EQ(r.Rows.size(), relief_.size());
    for (const auto& row : r.Rows)
        for (int16_t h : row) ASSERT_EQ(h, 0);
    EXPECT_EQ(ReadFile(Layer(kObjectLayer)), layerBefore_);

    // Ctrl+click near the current layer's object picks it as a plain click does (the re-edit of
    // an open path of a closed-contour kind does nothing; the pick stays selected).
    Host().ScriptWait(100);
    ctrl.down = true;
    Host().ScriptKey(ctrl);
    ClickAt(84, 35);
    ctrl.down = false;
    Host().ScriptKey(ctrl);
    Run(1730);
    EXPECT_EQ(Params.ReliefVectorLayer, 3);
    EXPECT_EQ(Drawing.MarkActive, 1);
    const std::vector<TVectorRecord> picked = Records(kVekAR1);
    ASSERT_EQ(picked.size(), 4u);
    EXPECT_EQ(+picked[0].Z, Z(9));
}

// ---- The icon menus ----------------------------------------------------------------------------

TEST_F(ObjectCommandSession, BothIconMenusLeadToKindsWithTheirGenerators) {
    // Each generator is run through these menus by its own session; here every entry must lead
    // to a kind that can be created, re-edited and rebuilt.
    for (uint16_t command : {1736, 1822}) {
        const auto& entries = command == 1736 ? PatternGeneratorEntries() : SpecialFormEntries();
        EXPECT_EQ(entries.size(), command == 1736 ? 11u : 15u);
        for (const TGeneratorMenuEntry& entry : entries) {
            const TReliefObjectKind* k = FindReliefObjectKind(entry.Code);
            ASSERT_NE(k, nullptr) << entry.Code;
            EXPECT_NE(k->Edit, nullptr) << command << "/" << entry.Code;
            EXPECT_NE(k->Recompute, nullptr) << command << "/" << entry.Code;
        }
    }
}

TEST_F(ObjectCommandSession, TheIconMenusLookAsDrawn) {
    for (uint16_t command : {1736, 1822}) {
        Host().ScriptWait(300);
        Host().ScriptCall([command, this] {
            const std::string name = command == 1736 ? "tests/relief/data/PatternGeneratorMenu.png"
                                                     : "tests/relief/data/SpecialFormsMenu.png";
            EXPECT_TRUE(MatchReferencePicture(Host().Fb(), name)) << name;
        });
        ScriptClick(20, 8, host::MouseButton::Right);
        Run(command);
    }
}

// ---- The relief object settings ----------------------------------------------------------------

TEST_F(ObjectCommandSession, TheSettingsMenuTogglesTheOverlaysAndItsDialogStoresOnlyWhenConfirmed) {
    TReliefSettings relief = ReadGroup<TReliefSettings>();
    relief.SecondHeightLimit = 77.5f;
    relief.ShortNewReliefForm = 0;
    reinterpret_cast<uint8_t*>(&relief)[kAutoRecomputeByte] = 1;
    WriteGroup(relief);
    auto groups = [] {
        const TReliefSettings r = ReadGroup<TReliefSettings>();
        const TGeneralSettings g = ReadGroup<TGeneralSettings>();
        return std::string(reinterpret_cast<const char*>(&r), sizeof r) +
               std::string(reinterpret_cast<const char*>(&g), sizeof g);
    };
    const std::string before = groups();
    // Cancelled: nothing is stored.
    Menu(1);
    Host().ScriptWait(300);
    ScriptEscapes(1);
    Run(1774);
    EXPECT_EQ(groups(), before);
    EXPECT_EQ(ReliefRecompute.AutoRecomputeFlag, 1);
    // Confirmed: the values as they stood, and byte 8 set.
    Menu(1);
    Host().ScriptWait(300);
    ScriptConfirm();
    Run(1774);
    const TReliefSettings stored = ReadGroup<TReliefSettings>();
    EXPECT_EQ(stored.SecondHeightLimit, 77.5f);
    EXPECT_EQ(stored.ShortNewReliefForm, 1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&stored)[kAutoRecomputeByte], 1);
    // The two overlay switches turn over, each by its entry.
    // The layer's own switch turns over and the display takes it.
    for (int round = 0; round < 2; ++round) {
        const bool layerShown = LayerReliefFlag(kObjectLayer);
        Menu(2);
        Run(1774);
        EXPECT_EQ(LayerReliefFlag(kObjectLayer), !layerShown);
        EXPECT_EQ(ReliefDisplay.ReliefVecShown, layerShown ? 0 : 1);
    }
    const uint8_t clipboardShown = ReliefDisplay.ReliefVec2Shown;
    Menu(3);
    Run(1774);
    EXPECT_NE(ReliefDisplay.ReliefVec2Shown, clipboardShown);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
