// The insert-object-layer generator, run headless: another layer's objects built alone and made
// one object of the current layer, its cache trusted only while it fits the working relief, and a
// layer that would insert itself through another refused.
#include "tests/relief/GeneratorObjectSession.h"
#include "tests/support/Reference.h"

#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/InsertObjectLayer.h"
#include "relief/generators/LineBlend.h"
#include "relief/generators/ReliefRecompute.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class InsertLayerSession : public GeneratorObjectSession {
  protected:
    static constexpr int16_t kInner = 3, kOuter = 4;

    void SetUp() override {
        GeneratorObjectSession::SetUp();
        ReliefRecompute.ReliefLayerCallback = RecomputeReliefObjectsOnTop;
        // Layer 3: a line blend over a rectangle, object 1.
        const TVectorRecord r[] = {{OpMove, 14, 2, 0},
                                   {OpLine, 26, 2, 0},
                                   {OpLine, 26, 8, 0},
                                   {OpLine, 14, 8, 0},
                                   {OpLine, 14, 2, 0}};
        WriteFile(kVekAR1, Bytes(r, 5));
        TFeatureLINIEA blend;
        blend.P1 = TH2RRecord{OpLine, 20, 5};
        blend.P2 = blend.P1;
        WriteFeatureLINIEA(WorkFile(kVekAR1).view(), blend, false);
        WriteFile(DrawingLayerFileName(kInner), ReadFile(kVekAR1));
        // What layer 3 gives alone.
        SetReliefVectorLayer(kInner, false);
        RecomputeAllReliefObjects(1);
        inner_ = ReadRelief(ReadFile(kWorkReliefFile)).Rows;
        SetReliefVectorLayer(kOuter, false);
        ClearWorkRelief();
    }
    static std::string Bytes(const TVectorRecord* r, size_t n) {
        return std::string(reinterpret_cast<const char*>(r), n * sizeof(TVectorRecord));
    }
    TRows Relief() const { return ReadRelief(ReadFile(kWorkReliefFile)).Rows; }
    TRows inner_;
};

TEST_F(InsertLayerSession, TheInsertedLayerBecomesOneObjectAndIsRebuiltWhenItsCacheIsGone) {
    ASSERT_GT(inner_[40][40], 50); // the blend's peak at (20, 5)
    Host().ScriptWait(200);
    ScriptIconMenuClick(4); // OK with the layer below, 3
    EditInsertObjectLayerObject(1);
    Host().ClearScript();
    const host::Framebuffer picture = Host().Fb(); // the inserted relief and its rectangle
    EXPECT_EQ(Params.ReliefVectorLayer, kOuter);
    EXPECT_EQ(Relief(), inner_);
    const TFeatureEINFUEG made = ReadFeatureEINFUEG(2);
    EXPECT_EQ(made.Layer, kInner);
    EXPECT_EQ(made.Logic, 4);
    // The object's contour is the work area's rectangle, numbered 2.
    const std::string layer = Layer();
    ASSERT_EQ(layer.size(), 5 * 13u);
    TVectorRecord first;
    std::memcpy(&first, layer.data(), 13);
    EXPECT_EQ(+first.Z, -1002.0f);
    EXPECT_EQ(+first.X, +View.WorkArea.lowerLeft.X);
    // The line's writer left no cache: the rebuild builds layer 3 again, then keeps it.
    EXPECT_FALSE(CacheMatchesWorkRelief(2));
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(Relief(), inner_);
    EXPECT_TRUE(CacheMatchesWorkRelief(2));
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(Relief(), inner_);
    // Another relief size: the cache no longer fits.
    WriteFile(kWorkReliefFile, ReliefBytes(TRows(10, std::vector<int16_t>(20, 0)), 0.25f, 0.01f));
    EXPECT_FALSE(CacheMatchesWorkRelief(2));
    if (!MatchReferencePicture(picture, "tests/relief/data/InsertObjectLayer.png"))
        GTEST_SKIP() << "wrote the reference";
}

// Layer 0 is a layer like any other: with the relief object layer 1 the menu proposes it, and the
// object made of it brings its relief in, at once and at every rebuild.
TEST_F(InsertLayerSession, LayerZeroIsInsertedLikeAnyOther) {
    WriteFile(DrawingLayerFileName(0), ReadFile(DrawingLayerFileName(kInner)));
    SetReliefVectorLayer(1, false);
    ClearWorkRelief();
    Host().ScriptWait(200);
    ScriptIconMenuClick(4); // OK with the layer proposed
    EditInsertObjectLayerObject(1);
    Host().ClearScript();
    EXPECT_EQ(Params.ReliefVectorLayer, 1);
    EXPECT_EQ(ReadFeatureEINFUEG(2).Layer, 0);
    EXPECT_EQ(Relief(), inner_);
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(Relief(), inner_);
    EXPECT_TRUE(CacheMatchesWorkRelief(2));
    // The kernel itself, for an object numbered anew.
    ClearWorkRelief();
    InsertObjectLayerObjects(0, 4, 0, 7);
    EXPECT_EQ(Relief(), inner_);
    // Object number 0 is no object: nothing is inserted.
    ClearWorkRelief();
    const TRows empty = Relief();
    InsertObjectLayerObjects(0, 4, 0, 0);
    EXPECT_EQ(Relief(), empty);
}

TEST_F(InsertLayerSession, ALayerThatWouldInsertItselfThroughAnotherIsRefused) {
    // Layer 4 inserts layer 3 (object 2), which inserts layer 4 (object 3).
    const std::array<TVectorRecord, 5> area = WorkAreaContour();
    WriteFile(kVekAR1, Bytes(area.data(), area.size()));
    WriteFeatureEINFUEG(WorkFile(kVekAR1).view(), TFeatureEINFUEG{kInner, 4}, false);
    WriteFile(DrawingLayerFileName(kOuter), ReadFile(kVekAR1));
    WriteFile(kVekAR1, Bytes(area.data(), area.size()));
    WriteFeatureEINFUEG(WorkFile(kVekAR1).view(), TFeatureEINFUEG{kOuter, 4}, false);
    WriteFile(DrawingLayerFileName(kInner),
              ReadFile(DrawingLayerFileName(kInner)) + ReadFile(kVekAR1));
    Messages.LastBoxText.clear();
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28));
    RecomputeAllReliefObjects(1);
    Host().ClearScript();
    EXPECT_NE(Messages.LastBoxText.find("Layer#4 > Layer#3"), std::string::npos)
        << Messages.LastBoxText;
    // The outer insert completes with what layer 3's other object gives.
    EXPECT_EQ(Relief(), inner_);
    EXPECT_EQ(InsertLayer.InsertLayerBusy, 0);
    EXPECT_EQ(Params.ReliefVectorLayer, kOuter);
    // The relief object layer itself is never inserted.
    const TRows before = Relief();
    InsertObjectLayerObjects(kOuter, 4, 0, 9);
    EXPECT_EQ(Relief(), before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
