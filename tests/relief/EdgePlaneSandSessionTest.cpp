// The edge plane and the sand as relief objects, run headless over the dome relief: the kernel
// with every value 0 clears exactly the inside of the selection in the working relief; command
// 1723 makes an edge plane object, a re-edit changes its line only, a rebuild gives its plane
// outside the contour; the sand is made with an injected seed, previewed by COPY, rebuilt
// from its cache and, without one, anew.
#include "tests/relief/ReliefCommandFixture.h"

#include "kernel/GeneratorRandom.h"
#include "kernel/ProfileFiles.h"
#include "platform/HIconMenu.h"
#include "platform/Rounding.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/EdgePlane.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Sand.h"
#include "state/HScreenLayout.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/Selection.h"

#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TVectorRecord V(uint8_t op, float x, float y) {
    return TVectorRecord{op, x, y, 0.0f};
}

// A frame round the dome's middle with a square hole: 30..70 x 15..35 mm, the hole 45..55 x
// 20..30 mm.
std::vector<TVectorRecord> FrameWithHole() {
    return {V(OpMove, 30, 15), V(OpLine, 70, 15), V(OpLine, 70, 35), V(OpLine, 30, 35),
            V(OpLine, 30, 15), V(OpMove, 45, 20), V(OpLine, 55, 20), V(OpLine, 55, 30),
            V(OpLine, 45, 30), V(OpLine, 45, 20)};
}

enum class TWhere { Inside, Outside, Edge };

// Where the relief point (column, row from the top) lies, at its scan line a tenth of a row up,
// with half a column's margin round the edges.
TWhere Where(const TReliefHeader& h, size_t topRow, size_t column) {
    const double x = h.OriginX + column * h.PitchX;
    const double y = h.OriginY + ((h.Rows - 1 - double(topRow)) + 0.1) * h.PitchY;
    const double m = 0.5 * h.PitchX + 1e-3;
    auto in = [&](double x1, double y1, double x2, double y2, double grow) {
        return x > x1 - grow && x < x2 + grow && y > y1 - grow && y < y2 + grow;
    };
    if (in(30, 15, 70, 35, -m) && !in(45, 20, 55, 30, m)) return TWhere::Inside;
    if (!in(30, 15, 70, 35, m) || in(45, 20, 55, 30, -m)) return TWhere::Outside;
    return TWhere::Edge;
}

class EdgePlaneSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ScreenLayout.AutomarkOn = 1; // the whole clipboard is the selection
        GeneratorRandomState.InjectedSeed = 2024;
        RebuildOnlyOnRequest();
    }
    void TearDown() override {
        GeneratorRandomState.InjectedSeed.reset();
        ReliefCommandSession::TearDown();
    }
    void RightClick() {
        Host().ScriptWait(150);
        ScriptClick(20, 20, host::MouseButton::Right);
    }
    static std::string Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return line.str();
    }
    // The object's contours copied into the selection, as the object list hands them over.
    void SelectObject() {
        WriteFile(kVekAR1, ObjectLayer());
        Drawing.MarkActive = 1;
    }
    std::filesystem::path Cache1() const {
        const std::string name = ReliefObjectCacheName(1);
        return Path(name.substr(name.find_last_of("\\/") + 1));
    }
    // Compares each point of the relief with the one before: inside (judged) changed by f,
    // outside unchanged; returns the points judged inside.
    template <typename F>
    int32_t Judge(const TReliefFileContents& before, const TReliefFileContents& after, F inside) {
        int32_t n = 0;
        EXPECT_EQ(after.Rows.size(), before.Rows.size());
        for (size_t r = 0; r < after.Rows.size() && r < before.Rows.size(); ++r)
            for (size_t c = 0; c < after.Rows[r].size(); ++c) {
                const TWhere w = Where(after.Header, r, c);
                if (w == TWhere::Outside)
                    EXPECT_EQ(after.Rows[r][c], before.Rows[r][c]) << r << " " << c;
                if (w != TWhere::Inside) continue;
                ++n;
                inside(before.Rows[r][c], after.Rows[r][c]);
            }
        return n;
    }
    void Picture(const char* name) {
        RedrawFileInRect(Str255(""), View.WorkArea, 7);
        if (!MatchReferencePicture(Host().Fb(), name)) wrote_ = true;
    }
    bool wrote_ = false;
};

TEST_F(EdgePlaneSession, EveryValueZeroClearsExactlyTheInsideOfTheSelection) {
    WriteFile(kVekAR1, RecordBytes(FrameWithHole()));
    const TReliefFileContents before = Work();
    TNoProgress none;
    const TGeneratorEnd end = RasterizeEdgePlane(0, 0, 0, 0.0f, 0.0f, 0, none);
    EXPECT_EQ(end.Combine.Error, TCombineError::None);
    EXPECT_TRUE(end.CacheWritten);
    int32_t raised = 0;
    const int32_t inside = Judge(before, Work(), [&](int16_t was, int16_t now) {
        EXPECT_EQ(now, 0);
        raised += was != 0;
    });
    EXPECT_GT(inside, 2500);
    EXPECT_GT(raised, 1500); // the dome was there before
}

TEST_F(EdgePlaneSession, MadeByItsCommandReEditedAndRebuilt) {
    WriteFile(kVekArZw, RecordBytes(FrameWithHole()));
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    Host().ScriptWait(300);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(7); // OK with the first values: a plane of 1 mm added inside
    Run(1723);
    const int32_t inside =
        Judge(before, Work(), [](int16_t was, int16_t now) { EXPECT_EQ(now, was + 100); });
    EXPECT_GT(inside, 2500);
    const std::string layer = ObjectLayer();
    ASSERT_EQ(layer.size(), 10 * 13u);
    TVectorRecord first;
    std::memcpy(&first, layer.data(), 13);
    EXPECT_EQ(+first.Z, -1001.0f);
    EXPECT_EQ(Line(1), "RANDFL \"LINE0001.PLI\" 1 0 4 0");
    EXPECT_TRUE(std::filesystem::exists(Path("PROJECT/LINE0001.PLI")));
    EXPECT_TRUE(std::filesystem::exists(Cache1()));

    // Re-edited: the plane outside, COPY; the line changes, the relief does not, the cache goes.
    const std::string made = ReadFile(kWorkReliefFile);
    SelectObject();
    Menu(4); // outside: yes
    Menu(5); // "Logik"
    Menu(3); // COPY
    Menu(7);
    EditEdgePlaneObject(0);
    Host().ClearScript();
    EXPECT_EQ(Line(1), "RANDFL \"LINE0001.PLI\" 1 0 0 1");
    EXPECT_EQ(ReadFile(kWorkReliefFile), made);
    EXPECT_EQ(ObjectLayer(), layer);
    EXPECT_FALSE(std::filesystem::exists(Cache1()));

    // Rebuilt: the plane outside the frame and in its hole, the frame's inside 0.
    Rebuild();
    const TReliefFileContents rebuilt = Work();
    int32_t out = 0, in = 0;
    for (size_t r = 0; r < rebuilt.Rows.size(); ++r)
        for (size_t c = 0; c < rebuilt.Rows[r].size(); ++c) {
            const TWhere w = Where(rebuilt.Header, r, c);
            if (w == TWhere::Edge) continue;
            (w == TWhere::Inside ? in : out)++;
            EXPECT_EQ(rebuilt.Rows[r][c], w == TWhere::Inside ? 0 : 100) << r << " " << c;
        }
    EXPECT_GT(out, 3000);
    EXPECT_GT(in, 2500);
    Picture("tests/relief/data/EdgePlaneRelief.png");
    EXPECT_TRUE(std::filesystem::exists(Cache1()));
    // From the cache: the same bytes.
    const std::string once = ReadFile(kWorkReliefFile);
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), once);
    ASSERT_GT(menu.width, 0);
    // The info box's caption names the profile with the test's own folder: blanked.
    for (int y = ScreenLayout.GraphicArea.top + 31; y < ScreenLayout.GraphicArea.top + 57; ++y)
        for (int x = menu.width - 176; x < menu.width; ++x) menu.Row(y)[x] = 0;
    if (!MatchReferencePicture(menu, "tests/relief/data/EdgePlaneMenu.png")) wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

TEST_F(EdgePlaneSession, ACancelledCreateLeavesReliefAndProjectFolderAsTheyWere) {
    WriteFile(kVekArZw, RecordBytes(FrameWithHole()));
    const std::string relief = ReadFile(kWorkReliefFile);
    Menu(6); // a preview changes the relief while the menu is open
    std::string during;
    Host().ScriptCall([&] { during = ReadFile(kWorkReliefFile); });
    RightClick();
    Run(1723);
    EXPECT_NE(during, relief);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    EXPECT_EQ(ObjectLayer(), "");
    EXPECT_EQ(Line(1), "");
    // The profile made for the dialog is gone again.
    EXPECT_FALSE(std::filesystem::exists(Path("PROJECT/LINE0001.PLI")));
}

TEST_F(EdgePlaneSession, SandIsMadePreviewedAndRebuiltFromItsSeed) {
    WriteFile(kVekArZw, RecordBytes(FrameWithHole()));
    const TReliefFileContents before = Work();
    std::string during;
    host::Framebuffer menu;
    Host().ScriptWait(300);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(5); // the preview: the grains alone by COPY on a cleared relief
    Host().ScriptCall([&] { during = ReadFile(kWorkReliefFile); });
    Menu(6);
    EditSandObject(1);
    Host().ClearScript();
    // The preview: inside the grains or 0, outside the cleared relief.
    TReliefFileContents cleared = before;
    for (auto& row : cleared.Rows) std::fill(row.begin(), row.end(), int16_t(0));
    int32_t previewGrains = 0;
    Judge(cleared, ReadRelief(during), [&](int16_t, int16_t now) {
        EXPECT_GE(now, 0);
        EXPECT_LE(now, 20);
        previewGrains += now != 0;
    });
    // Made: grains of 0 .. 0.2 mm added to about a third of the inside points.
    int32_t grains = 0;
    const int32_t inside = Judge(before, Work(), [&](int16_t was, int16_t now) {
        EXPECT_GE(now - was, 0);
        EXPECT_LE(now - was, 20);
        grains += now != was;
    });
    ASSERT_GT(inside, 2500);
    EXPECT_GT(previewGrains, inside / 5);
    EXPECT_GT(grains, inside / 4);
    EXPECT_LT(grains, inside * 2 / 5);
    EXPECT_EQ(Line(1), "SAND__ 0 0.2 3 4");
    ASSERT_TRUE(std::filesystem::exists(Cache1()));

    // Rebuilt from the cache, then without it from the same seed: the same bytes; another seed
    // gives another pattern.
    Rebuild();
    const std::string fromCache = ReadFile(kWorkReliefFile);
    Picture("tests/relief/data/SandRelief.png");
    std::filesystem::remove(Cache1());
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), fromCache);
    std::filesystem::remove(Cache1());
    GeneratorRandomState.InjectedSeed = 2025;
    Rebuild();
    EXPECT_NE(ReadFile(kWorkReliefFile), fromCache);

    // Re-edited: density 1 stored, relief unchanged.
    const std::string relief = ReadFile(kWorkReliefFile);
    SelectObject();
    Menu(2);
    Type({"1"});
    Menu(6);
    EditSandObject(0);
    Host().ClearScript();
    EXPECT_EQ(Line(1), "SAND__ 0 0.2 1 4");
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/SandMenu.png")) wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

// The edge switched on: the profile the dialog made ready is swept along the contours, the plane
// inside; a stored profile name ".PLI" is no profile, and the rebuild makes the plane alone.
TEST_F(EdgePlaneSession, TheEdgeFollowsItsProfileAndAStoredPliNameGivesNone) {
    WriteFile(kVekArZw, RecordBytes(FrameWithHole()));
    const TReliefFileContents before = Work();
    Menu(3); // with edge
    Menu(7);
    Run(1723);
    EXPECT_EQ(Line(1), "RANDFL \"LINE0001.PLI\" 1 1 4 0");
    TProfileCurve profile;
    LoadProfileCurve(Path("PROJECT/LINE0001.PLI").string(), profile);
    ASSERT_GT(profile.Length, 0.5f);
    const std::vector<TVectorRecord> c = FrameWithHole();
    const TReliefFileContents made = Work();
    const TReliefHeader& h = made.Header;
    int32_t near = 0;
    for (size_t r = 0; r < made.Rows.size(); ++r)
        for (size_t k = 0; k < made.Rows[r].size(); ++k) {
            const double x = h.OriginX + k * h.PitchX,
                         y = h.OriginY + (h.Rows - 1.0 - r) * h.PitchY;
            double d = 1e9;
            for (size_t i = 1; i < c.size(); ++i) {
                if (c[i].Op != OpLine) continue;
                const double ax = c[i - 1].X, ay = c[i - 1].Y, dx = c[i].X - ax, dy = c[i].Y - ay;
                const double t =
                    std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                d = std::min(d, std::hypot(x - ax - t * dx, y - ay - t * dy));
            }
            const TWhere w = Where(h, r, k);
            const int32_t added = made.Rows[r][k] - before.Rows[r][k];
            if (d < 0.3) continue; // the plane's edge columns
            if (d < profile.Length - 0.05) {
                ++near;
                // The caps scan a tenth of a row above the row: the height may be the one of a
                // point that much nearer or further.
                auto want = [&](double at) {
                    const double edge = ProfileHeightAt(profile, float(std::max(at, 0.0))) / 0.01;
                    return w == TWhere::Inside ? std::max(100.0, edge) : edge;
                };
                const double a = want(d - 0.06), b = want(d + 0.06);
                EXPECT_GE(added, std::min(a, b) - 1.5) << x << " " << y << " d " << d;
                EXPECT_LE(added, std::max(a, b) + 1.5) << x << " " << y << " d " << d;
            } else if (d > profile.Length + 0.05) {
                EXPECT_EQ(added, w == TWhere::Inside ? 100 : 0) << x << " " << y;
            }
        }
    EXPECT_GT(near, 200);
    // The object alone, from its cache.
    Rebuild();
    Picture("tests/relief/data/EdgePlaneWithEdge.png");

    // The line says ".PLI": the rebuild has no edge.
    SelectObject();
    TFeatureRANDFL q = ReadFeatureRANDFL(1);
    q.Profile = Str255(".PLI");
    WriteFeatureRANDFL(WorkFile(kVekAR1).view(), q, false);
    DropSelection();
    EXPECT_FALSE(std::filesystem::exists(Cache1()));
    Rebuild();
    const TReliefFileContents plain = Work();
    for (size_t r = 0; r < plain.Rows.size(); ++r)
        for (size_t k = 0; k < plain.Rows[r].size(); ++k) {
            const TWhere w = Where(plain.Header, r, k);
            if (w != TWhere::Edge) EXPECT_EQ(plain.Rows[r][k], w == TWhere::Inside ? 100 : 0);
        }
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
