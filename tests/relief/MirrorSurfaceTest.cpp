// The mirror surface: the profile scaled, gaps filled and smoothing passes on the grid, and the
// generator run headless from its workspace command: a create whose relief is the profile at
// each point's distance from the contours, its method menu, a re-edit, a recompute with and
// without the object's cache, and a recompute whose profile file is gone.
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "platform/FileUtils.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/MirrorSurface.h"
#include "state/HScreenLayout.h"
#include "state/ReliefSettings.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TVectorRecord V(uint8_t op, float x, float y) {
    return {op, x, y, 0};
}

std::vector<TVectorRecord> Rectangle(float x1, float y1, float x2, float y2) {
    return {V(OpMove, x1, y1), V(OpLine, x2, y1), V(OpLine, x2, y2), V(OpLine, x1, y2),
            V(OpLine, x1, y1)};
}

TGeneratorGrid EmptyGrid(int32_t rows, int32_t columns, float pitch) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, pitch, pitch, 0.001f, 0, 0,
                      0, "grid");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(size_t(rows) * size_t(columns), E);
    return g;
}

TEST(MirrorSurface, TheProfileIsScaledInHeightAndWidth) {
    TProfileCurve p = RisingProfile(2);
    const TProfileCurve before = p;
    ScaleMirrorProfile(p, 1.5f, 4);
    EXPECT_FLOAT_EQ(p.Length, 8);
    EXPECT_FLOAT_EQ(p.Step, before.Step * 4);
    EXPECT_FLOAT_EQ(p.EndHeight, 3);
    for (int i : {0, 1, 999, 1999})
        EXPECT_FLOAT_EQ(p.Samples[size_t(i)], before.Samples[size_t(i)] * 1.5f);
    // Height scale 0: a flat profile.
    ScaleMirrorProfile(p, 0, 1);
    EXPECT_TRUE(std::all_of(p.Samples.begin(), p.Samples.end(), [](float s) { return s == 0; }));
}

// Gap step 9 computes every ninth column and fills the rest along rows and columns: no point
// inside stays empty, and the surface stays within the profile's slope of the full one.
TEST(MirrorSurface, GapsAreFilledAndSmoothingRunsNTimes) {
    const std::vector<TVectorRecord> square = Rectangle(1.05f, 1.05f, 11.05f, 9.05f);
    TExtentsPairH2R bounds{};
    std::vector<TVectorRecord> copy = square;
    GetRecordListBounds(copy.data(), int32_t(copy.size()), bounds);
    TFeatureSPIEGF v;
    v.Logic = 4, v.Method = 1, v.BaseHeight = 0, v.SmoothingPasses = 0;
    TNoProgress none;
    auto run = [&](uint8_t gap, uint8_t passes) {
        v.GapStep = gap, v.SmoothingPasses = passes;
        TGeneratorGrid g = EmptyGrid(40, 48, 0.25f);
        EXPECT_EQ(RasterizeMirrorSurfaceGrid(square, bounds, v, RisingProfile(3), TAreaRect{}, g,
                                             none, 1),
                  TContourDistanceError::None);
        return g;
    };
    const TGeneratorGrid full = run(1, 0), gapped = run(9, 0);
    int inside = 0;
    for (size_t i = 0; i < full.Cells.size(); ++i) {
        if (full.Cells[i] == E) continue;
        ++inside;
        ASSERT_NE(gapped.Cells[i], E) << i;
        // The profile rises 1 mm per mm; nine columns of 0.25 mm lie within 2.25 mm.
        EXPECT_LE(std::abs(gapped.Cells[i] - full.Cells[i]), 2250) << i;
    }
    EXPECT_GT(inside, 1000);
    EXPECT_NE(gapped.Cells, full.Cells);
    // Three passes are three smoothings of depth 3 of the unsmoothed grid.
    TGeneratorGrid expected = run(1, 0);
    for (int k = 0; k < 3; ++k) SmoothGeneratorGrid(expected, 3);
    EXPECT_EQ(run(1, 3).Cells, expected.Cells);
    EXPECT_NE(run(1, 3).Cells, full.Cells);
}

TEST(MirrorSurface, TheMethodMenuOffersTenCodes) {
    std::vector<int16_t> codes;
    for (const TMirrorMethodEntry& e : kMirrorMethods) codes.push_back(e.Code);
    EXPECT_EQ(codes, (std::vector<int16_t>{1, 18, 34, 50, 66, 82, 98, 114, 130, 3}));
    EXPECT_EQ(MirrorMethodEntry(50).Number, 3);
    EXPECT_STREQ(MirrorMethodEntry(3).Icon, "1_SPMETHODE09");
    // Codes the menu does not offer show as the first entry.
    EXPECT_EQ(MirrorMethodEntry(0).Code, 1);
    EXPECT_EQ(MirrorMethodEntry(19).Code, 1);
}

// ---- The generator from its workspace command ------------------------------------------------

// A flat relief 60 x 30 mm from (20, 10) at a pitch of 0.25 mm; the contours: a rectangle with a
// rectangular hole.
class MirrorSurfaceSession : public ReliefCommandSession {
  protected:
    static constexpr int kColumns = 241, kRows = 121;
    static constexpr float kPitch = 0.25f, kX0 = 20, kY0 = 10;

    void SetUp() override {
        ReliefCommandSession::SetUp();
        TRows rows(kRows, std::vector<int16_t>(kColumns, 0));
        base_ = test::Bytes(HeaderFor(rows, kPitch, kX0, kY0, 0, 0), rows);
        WriteFile(kWorkReliefFile, base_);
        RedrawFileInRect(Str255(""), View.WorkArea, 7);
        ScreenLayout.AutomarkOn = 1;
        contours_ = Rectangle(26, 14, 74, 36);
        const std::vector<TVectorRecord> hole = Rectangle(44, 21, 56, 29);
        contours_.insert(contours_.end(), hole.begin(), hole.end());
        WriteFile(kVekArZw, Bytes(contours_));
        TMirrorSurfaceSettings s{};
        s.ExtraHeight = 0.5f, s.ScaleZ = 2, s.ScaleX = 3;
        s.Logic = 4, s.GapStep = 1, s.Method = 1, s.SmoothingPasses = 0, s.SurroundFrame = 0;
        WriteGroup(s);
    }
    static std::string Bytes(const std::vector<TVectorRecord>& v) {
        return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 13);
    }
    std::string Layer() const { return ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer)); }
    // The relief's value at a world point of the grid.
    static int16_t At(const TReliefFileContents& r, float x, float y) {
        const int c = int(std::lround((x - kX0) / kPitch)),
                  gr = int(std::lround((y - kY0) / kPitch));
        return r.Rows[size_t(kRows - 1 - gr)][size_t(c)];
    }
    static std::filesystem::path CacheOfObject1() {
        const std::string name = ReliefObjectCacheName(1);
        return std::filesystem::current_path() / name.substr(name.find_last_of("\\/") + 1);
    }
    // A rebuild of object 1 on the flat relief.
    void Recompute() {
        WriteFile(kWorkReliefFile, base_);
        WriteFile(kVekAR1, Layer());
        RecomputeMirrorSurfaceObject(1);
        Host().ClearScript();
    }
    std::string base_;
    std::vector<TVectorRecord> contours_;
};

TEST_F(MirrorSurfaceSession, MadeReEditedAndRebuilt) {
    host::Framebuffer menu, methods;
    std::string methodTexts;
    int methodEntries = 0;
    Host().ScriptWait(300);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(11); // OK
    Run(1722);
    host::Framebuffer made = Host().Fb();

    // The object: one path of two contours joined, its line with the stripped profile name.
    Str255 line;
    ReadFeatureSection(1, line);
    EXPECT_EQ(line.str().rfind("SPIEGF \"", 0), 0u) << line.str();
    const TFeatureSPIEGF p = ReadFeatureSPIEGF(1);
    EXPECT_EQ(p.GapStep, 1);
    EXPECT_EQ(p.Method, 1);
    EXPECT_FLOAT_EQ(p.ScaleZ, 2);
    EXPECT_FLOAT_EQ(p.ScaleX, 3);
    EXPECT_FLOAT_EQ(p.BaseHeight, 0.5f);
    EXPECT_EQ(p.Logic, 4);
    EXPECT_EQ(line.str().find('\\'), std::string::npos) << line.str(); // no folder stored
    ASSERT_FALSE(p.Profile.Empty());
    EXPECT_TRUE(std::filesystem::exists(CacheOfObject1()));

    // The relief: base + 2 x profile(distance / 3) + 0.5 mm inside, nothing outside or in the hole.
    Str255 profileFile = p.Profile;
    ResolveProjectFileName(profileFile, 255);
    TProfileCurve profile;
    LoadProfileCurve(profileFile.view(), profile);
    ASSERT_GT(profile.Length, 0);
    ScaleMirrorProfile(profile, 2, 3);
    const TReliefFileContents r = Work();
    int checked = 0;
    for (int gr = 0; gr < kRows; ++gr)
        for (int c = 0; c < kColumns; ++c) {
            const float x = kX0 + c * kPitch, y = kY0 + gr * kPitch;
            const double d = SegmentDistance(contours_, x, y + 0.1 * kPitch);
            const bool in =
                x > 26 && x < 74 && y > 14 && y < 36 && !(x > 44 && x < 56 && y > 21 && y < 29);
            const int16_t v = r.Rows[size_t(kRows - 1 - gr)][size_t(c)];
            if (!in && d > kPitch) {
                EXPECT_EQ(v, 0) << x << " " << y;
                continue;
            }
            if (!in || d < 0.5) continue; // the profile is steep at its start
            ++checked;
            const double h = ProfileHeightAtDistance(profile, float(d)) + 0.5;
            EXPECT_NEAR(v, h / 0.01, 3) << x << " " << y << " d " << d;
        }
    EXPECT_GT(checked, 10000);

    // Rebuilt without and with the cache: the relief of the create, byte for byte.
    const std::string created = ReadFile(kWorkReliefFile);
    std::filesystem::remove(CacheOfObject1());
    Recompute();
    EXPECT_EQ(ReadFile(kWorkReliefFile), created);
    EXPECT_TRUE(std::filesystem::exists(CacheOfObject1()));
    Recompute();
    EXPECT_EQ(ReadFile(kWorkReliefFile), created);

    // A re-edit: gap step 2, the frame on, the vertex method from the method menu; OK.
    const std::string layer = Layer();
    WriteFile(kVekAR1, layer);
    Drawing.MarkActive = 1;
    Menu(3);
    Menu(8);
    Menu(5);
    Host().ScriptWait(200);
    Host().ScriptCall([&] {
        methods = Host().Fb();
        methodEntries = OpenIconMenuEntries();
        methodTexts = OpenIconMenuTexts();
    });
    Menu(10);
    Menu(11);
    EditMirrorSurfaceObject(0);
    Host().ClearScript();
    EXPECT_EQ(methodEntries, 10);
    EXPECT_NE(methodTexts.find("Methode"), std::string::npos) << methodTexts;
    const TFeatureSPIEGF q = ReadFeatureSPIEGF(1);
    EXPECT_EQ(q.GapStep, 2);
    EXPECT_EQ(q.SurroundFrame, 1);
    EXPECT_EQ(q.Method, 3);
    EXPECT_EQ(ReadGroup<TMirrorSurfaceSettings>().Method, 3);
    EXPECT_EQ(ReadFile(kWorkReliefFile), created); // a re-edit leaves the relief
    EXPECT_EQ(Layer(), layer);
    // No preview ran: the cache is gone and the rebuild computes the new values. The frame makes
    // the ring outside the rectangle inside and the rectangle's own inside outside.
    EXPECT_FALSE(std::filesystem::exists(CacheOfObject1()));
    Recompute();
    const TReliefFileContents e = Work();
    EXPECT_GT(At(e, 22, 12), 0); // between the work area's frame and the rectangle
    EXPECT_EQ(At(e, 35, 25), 0); // inside the rectangle, outside the hole
    EXPECT_GT(At(e, 50, 25), 0); // in the hole

    // The profile file gone: the rebuild names it and adds nothing.
    std::filesystem::remove(CacheOfObject1());
    DeleteFileIfExists(profileFile.view());
    Host().ScriptWait(300);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Recompute();
    EXPECT_EQ(ReadFile(kWorkReliefFile), base_);
    EXPECT_NE(Messages.LastBoxText.find(p.Profile.str()), std::string::npos)
        << Messages.LastBoxText;

    ASSERT_GT(menu.width, 0);
    // The info box's caption names the profile with the session's temporary folder: blanked.
    for (host::Framebuffer* fb : {&menu, &methods})
        for (int y = ScreenLayout.GraphicArea.top + 31; y < ScreenLayout.GraphicArea.top + 57; ++y)
            for (int x = fb->width - 180; x < fb->width; ++x) fb->Row(y)[x] = 0;
    const bool a = MatchReferencePicture(menu, "tests/relief/data/MirrorSurfaceMenu.png");
    const bool b = MatchReferencePicture(methods, "tests/relief/data/MirrorSurfaceMethods.png");
    const bool c = MatchReferencePicture(made, "tests/relief/data/MirrorSurfaceRelief.png");
    if (!a || !b || !c) GTEST_SKIP() << "wrote the references";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
