// Relief objects: the tables of the kinds and of the generators on the common frame, and the store
// side: objects counted and taken out of the relief object layer (an object in two runs once),
// an edited object written back over exactly its own records, and the re-edit by kind.
#include "relief/generators/ReliefObjects.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/ReliefGradient.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"

#include <cstring>
#include <filesystem>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(ReliefObjectTables, TheThirtyNineKindsFollowTheStoreKeys) {
    const auto& kinds = ReliefObjectKinds();
    ASSERT_EQ(kinds.size(), 39u);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const TReliefObjectKind& k = kinds[i];
        EXPECT_EQ(k.Code, -995 + static_cast<int>(i));
        EXPECT_EQ(FeatureCodeOfLine(std::string(k.Key) + " 1"), k.Code) << k.Key;
        EXPECT_EQ(FindReliefObjectKind(k.Code), &k);
        EXPECT_EQ(GetReliefObjectTypeName(k.Code).Length(), 20);
    }
    EXPECT_EQ(GetReliefObjectTypeName(-988).view(), "Verlauf             ");
    EXPECT_EQ(GetReliefObjectTypeName(-973).view().substr(0, 5), "n.u. ");
    EXPECT_EQ(GetReliefObjectTypeName(-958).view().substr(0, 5), "n.u. ");
    for (int16_t other : {0, -999, -996, -956})
        EXPECT_EQ(GetReliefObjectTypeName(other).view(), "n.u.                ") << other;
    EXPECT_EQ(FindReliefObjectKind(-996), nullptr);
    EXPECT_EQ(FindReliefObjectKind(-989)->ReEdit, ReEditPoints);
    EXPECT_EQ(FindReliefObjectKind(-986)->ReEdit, ReEditOpen);
    EXPECT_EQ(FindReliefObjectKind(-976)->ReEdit, ReEditAny);
}

TEST(ReliefObjectTables, TheFrameMembersSayHowTheirSelectionIsTested) {
    const auto& members = GeneratorMembers();
    EXPECT_EQ(members.size(), 37u);
    std::set<int16_t> codes;
    for (const TGeneratorMember& m : members) {
        EXPECT_TRUE(codes.insert(m.Code).second) << m.Code;
        EXPECT_NE(FindReliefObjectKind(m.Code), nullptr) << m.Code;
        EXPECT_EQ(m.Joining == JoinNet, m.NetFile != nullptr) << m.Code;
    }
    const TGeneratorMember& g = *FindGeneratorMember(-988);
    EXPECT_EQ(g.Command, 1728);
    EXPECT_EQ(g.Help, 1728);
    EXPECT_EQ(g.SelectionMode, 1);
    EXPECT_EQ(g.Joining, JoinBeforeKernel);
    EXPECT_FALSE(g.Snapshot);
    EXPECT_FALSE(g.Preview);
    EXPECT_EQ(FindGeneratorMember(-983), nullptr); // draws its own lines
    // The contour gradient joins its prepared contours after its run; the insert-object-layer
    // generator has a menu of its own, not the frame's.
    EXPECT_EQ(FindGeneratorMember(-975)->Joining, JoinAfterKernel);
    EXPECT_EQ(FindGeneratorMember(-987)->Joining, JoinBeforeKernel);
    EXPECT_EQ(FindGeneratorMember(-974), nullptr);

    struct {
        int16_t code;
        uint8_t result;
        bool creating, accepted;
    } cases[] = {
        {-988, 1, true, true},   {-988, 5, true, false}, {-988, 4, false, false},
        {-976, 0, true, false},  {-976, 5, true, true},  {-957, 2, true, false},
        {-957, 1, true, true},   {-992, 0, true, true},  {-992, 7, false, true},
        {-989, 1, false, false}, {-989, 2, false, true}, {-989, 0, true, true},
        {-972, 4, true, true},   {-972, 1, true, false}, {-973, 0, true, false},
        {-986, 4, true, true},   {-986, 1, true, false}, {-991, 1, true, true},
        {-991, 4, false, false}, {-987, 5, true, false}, {-975, 1, false, true},
        {-981, 1, true, true},   {-981, 4, true, false}, {-984, 1, false, true},
        {-984, 2, false, false}, {-978, 0, true, true},  {-978, 1, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectionAccepted(*FindGeneratorMember(c.code), c.result, c.creating), c.accepted)
            << c.code << " " << int(c.result);
}

class ReliefObjectStoreTest : public DrawingTest {
  protected:
    static constexpr float Z(int n) { return -(1000.0f + n); }
    // Objects 1, 2, 3 with object 2 in two runs, a plain contour, a joined object 4 and a path
    // whose number lies beyond the last one.
    std::vector<TVectorRecord> Layout() {
        auto joined = Join({Square(30, 0, 2, Z(4)), Square(33, 0, 2)});
        joined[5] = R(10, 33, 0, -10000); // the inner start of a joined object
        return Join({Square(0, 0, 2, Z(1)), Square(3, 0, 2, Z(2)), Square(6, 0, 2),
                     Square(9, 0, 2, Z(3)), Square(12, 0, 2, Z(2)), joined,
                     Square(40, 0, 2, -33500)});
    }
    std::vector<int32_t> Numbers(const std::string& file) {
        std::vector<int32_t> n;
        for (const auto& r : ReadRecords(file))
            if (r.Op == OpMove) n.push_back(ReliefObjectNumber(r));
        return n;
    }
};

TEST_F(ReliefObjectStoreTest, ObjectsAreTakenOutOnceEachInLayerOrder) {
    PutLayer(2, Layout());
    EXPECT_EQ(CountReliefObjects(Layer(2)), 4);
    EXPECT_EQ(CountReliefObjects("missing.TMP"), 0);

    TReliefObjectWalk walk;
    std::vector<int32_t> order;
    std::vector<size_t> sizes;
    for (int32_t n; (n = ExtractNextReliefObject(Layer(2), Sel(), walk)) != 0;) {
        order.push_back(n);
        sizes.push_back(ReadRecords(Sel()).size());
        if (n == 2) {
            // Both runs of object 2, in layer order.
            const auto recs = ReadRecords(Sel());
            EXPECT_EQ(+recs[0].X, 3.0f);
            EXPECT_EQ(+recs[5].X, 12.0f);
            EXPECT_EQ(Numbers(Sel()), (std::vector<int32_t>{2, 2}));
        }
    }
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(sizes, (std::vector<size_t>{5, 10, 5, 10}));
    EXPECT_TRUE(ReadRecords(Sel()).empty());
    EXPECT_EQ(ExtractNextReliefObject(Layer(2), Sel(), walk), 0);
}

TEST_F(ReliefObjectStoreTest, AnEditedObjectReplacesExactlyItsOwnRecords) {
    PutLayer(2, Layout());
    const auto before = ReadRecords(Layer(2));
    // Fewer records than before: object 2 (two runs, ten records) becomes one triangle.
    WriteRecords(Sel(),
                 {R(11, 50, 50, Z(2)), R(10, 51, 50, 0), R(10, 50, 51, 0), R(10, 50, 50, 0)});
    ASSERT_TRUE(WriteSelectionToObjectStore(Layer(2), Sel(), Z(2)));
    auto after = ReadRecords(Layer(2));
    EXPECT_EQ(after.size(), before.size() - 10 + 4);
    EXPECT_EQ(Numbers(Layer(2)), (std::vector<int32_t>{1, 2, 0, 3, 4, 0}));
    EXPECT_EQ(+after[5].X, 50.0f);
    // Everything else is as it was, in its order.
    EXPECT_TRUE(SameRecords(
        {after.begin() + 9, after.end()},
        Join({Square(6, 0, 2), Square(9, 0, 2, Z(3)), {before.begin() + 25, before.end()}})));

    // More records than before: later objects are not overwritten.
    WriteRecords(Sel(),
                 Join({Square(60, 0, 1, Z(2)), Square(62, 0, 1, Z(2)), Square(64, 0, 1, Z(2))}));
    ASSERT_TRUE(WriteSelectionToObjectStore(Layer(2), Sel(), Z(2)));
    after = ReadRecords(Layer(2));
    EXPECT_EQ(after.size(), before.size() - 10 + 15);
    EXPECT_EQ(Numbers(Layer(2)), (std::vector<int32_t>{1, 2, 2, 2, 0, 3, 4, 0}));
    EXPECT_EQ(CountReliefObjects(Layer(2)), 4);

    // An empty selection takes nothing out of the layer.
    WriteRecords(Sel(), std::vector<TVectorRecord>{});
    EXPECT_FALSE(WriteSelectionToObjectStore(Layer(2), Sel(), Z(2)));
    EXPECT_EQ(ReadRecords(Layer(2)).size(), after.size());

    // A new object (Z 0) and a number the layer does not hold are appended.
    WriteRecords(Sel(), Square(70, 0, 1, 0));
    ASSERT_TRUE(WriteSelectionToObjectStore(Layer(2), Sel(), 0));
    WriteRecords(Sel(), Square(72, 0, 1, Z(9)));
    ASSERT_TRUE(WriteSelectionToObjectStore(Layer(2), Sel(), Z(9)));
    const auto appended = ReadRecords(Layer(2));
    EXPECT_EQ(appended.size(), after.size() + 10);
    EXPECT_EQ(+appended[appended.size() - 5].Z, Z(9));
}

TEST_F(ReliefObjectStoreTest, ANewObjectStartsWithoutANumber) {
    WriteRecords(Sel(), Square(0, 0, 2, Z(5)));
    ZeroFirstSelectionZ();
    EXPECT_EQ(+ReadRecords(Sel())[0].Z, 0.0f);
    EXPECT_EQ(+ReadRecords(Sel())[1].Z, Z(5));
}

TEST_F(ReliefObjectStoreTest, AReEditGoesByTheKindAndItsPathKind) {
    WriteFile(kFeatureStoreFile, "#000001\r\nSURFA3 1\r\n#000002\r\nTASCHE 1\r\n");
    AnswerBoxes();

    // An open path of a mirror crest object (closed contours only): nothing happens, the
    // selection stays.
    WriteRecords(Sel(), {R(11, 0, 0, Z(1)), R(10, 5, 0, 0), R(10, 5, 5, 0)});
    EditSelectedReliefObject();
    EXPECT_TRUE(TakeBox().empty());
    EXPECT_EQ(ReadRecords(Sel()).size(), 3u);

    // A pocket feature and a plain contour are no relief objects: the selection is dropped.
    for (float z : {Z(2), 0.0f}) {
        WriteRecords(Sel(), Square(0, 0, 2, z));
        Drawing.MarkActive = 1;
        EditSelectedReliefObject();
        EXPECT_TRUE(ReadRecords(Sel()).empty()) << z;
        EXPECT_EQ(Drawing.MarkActive, 0);
    }
}

TEST_F(ReliefObjectStoreTest, AnObjectOfNoKnownKindContributesNothingToARecompute) {
    WriteRecords(Sel(), Square(0, 0, 2, Z(1)));
    EXPECT_FALSE(RecomputeReliefObjectOfKind(-996, 1));
    EXPECT_TRUE(ReadRecords(Sel()).empty());
}

// A gradient object recomputed into a working relief of zeros: its square rises from 0 at the far
// edges to 5 mm at its reference vertex, and the cache is the grid of that run, never a grid left
// behind by another; without a reference nothing is added and no cache is made; an inactive object
// adds nothing.
TEST_F(ReliefObjectStoreTest, AGradientObjectIsRecomputedWithItsOwnCacheOnly) {
    constexpr int kSize = 28;
    auto writeRelief = [&] {
        TReliefHeader h;
        std::memset(static_cast<void*>(&h), 0, sizeof h);
        BuildReliefHeader(h, kSize, kSize, 0, 0, 0.5f, 0.5f, 0.01f, -1.75f, -1.75f, 0, "test");
        std::string f(reinterpret_cast<const char*>(&h), sizeof h);
        f.append(size_t(kSize) * kSize * 2, '\0');
        WriteFile(kWorkReliefFile, f);
    };
    auto height = [&](int column, int rowFromBottom) {
        const std::string f = ReadFile(kWorkReliefFile);
        int16_t v = 0;
        std::memcpy(&v, f.data() + 128 + (size_t(kSize - 1 - rowFromBottom) * kSize + column) * 2,
                    2);
        return v;
    };
    const std::vector<TVectorRecord> marked = {R(11, 10, 0, Z(1)), R(10, 10, 10), R(10, 0, 10),
                                               R(12, 0, 0, -1),    R(10, 0, 0),   R(12, 0, 0, -2),
                                               R(10, 10, 0)};
    const std::string full = ReliefObjectCacheName(1);
    const std::string cache = full.substr(full.size() - 12); // the name in the work folder
    struct {
        const char* name;
        const char* line;
        bool reference;
        bool adds;
    } cases[] = {
        {"active", "VERLAU 5 0 4", true, true},
        {"no reference", "VERLAU 5 0 4", false, false},
        {"inactive", "VERLAU 5 0 132", true, false},
    };
    for (const auto& c : cases) {
        writeRelief();
        WriteFile(kFeatureStoreFile, std::string("#000001\r\n") + c.line + "\r\n");
        WriteFile(kGeneratorGridFile, "a grid of another object");
        std::filesystem::remove(Path(cache));
        std::vector<TVectorRecord> sel = marked;
        if (!c.reference) sel = Square(0, 0, 10, Z(1));
        WriteRecords(Sel(), sel);
        EXPECT_TRUE(RecomputeReliefObjectOfKind(-988, 1)) << c.name;
        if (c.adds) {
            // Column 8 and row 8 lie at 2.25 mm; the scan line a tenth of a row higher.
            EXPECT_NEAR(height(8, 8), 500 - 50 * 2.3, 1) << c.name;
            EXPECT_EQ(height(1, 8), 0) << c.name; // left of the square
            const std::string grid = ReadFile(cache);
            EXPECT_EQ(grid.size(), 128u + size_t(kSize) * kSize * 2) << c.name;
        } else {
            EXPECT_EQ(height(8, 8), 0) << c.name;
            EXPECT_FALSE(std::filesystem::exists(Path(cache)) &&
                         ReadFile(cache) == "a grid of another object")
                << c.name;
        }
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
