// The parameter lines of the relief object kinds -975 .. -957: every key's line written and read
// back, the values a reader gives for a missing line, for the bare key with one blank behind it
// and for a line cut short, each reader from the store, and the kinds of field that only these
// lines have. A line is described by what the writer makes of what the reader took.
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The object layer the inserted-layer reader counts from when its line is missing.
constexpr int16_t kObjectLayer = 15;

template <auto Parse, auto Format> std::string Canon(std::string_view line) {
    return Format(Parse(line));
}
template <auto Read, auto Format> std::string Stored(int32_t id) {
    return Format(Read(id));
}
std::string CanonInsert(std::string_view line) {
    return FormatFeatureEINFUEG(ParseFeatureEINFUEG(line, kObjectLayer));
}

struct TLineCase {
    std::string key;
    std::string (*canon)(std::string_view line);
    std::string (*stored)(int32_t id);
    std::string full;      // every field written, canonical
    std::string defaults;  // no line at all
    std::string fallbacks; // the key and one blank
    std::string cut;       // a line cut short ...
    std::string cutRead;   // ... and what it reads as
};

#define CANON(K) &Canon<ParseFeature##K, FormatFeature##K>
#define LINE(K) CANON(K), &Stored<ReadFeature##K, FormatFeature##K>

const TLineCase kLines[] = {
    {"KONTUR", LINE(KONTUR), "\"k.pli\" 0 2 5 1.5", "\"\" 1 1 4 0", "\"\" 0 0 0 0", "\"k\" 0",
     "\"k\" 0 0 0 0"},
    {kKeyEINFUEG, CanonInsert, &Stored<ReadFeatureEINFUEG, FormatFeatureEINFUEG>, "3 132", "14 4",
     "0 0", "7", "7 0"},
    {"FLAE3D", LINE(FLAE3D), "0.2 -1 5 7 12 40 1 2", "0.1 -0.5 0 6 10 35 0 0", "0 0 0 0 0 0 0 0",
     "0.2 -1", "0.2 -1 0 0 0 0 0 0"},
    {"POLYRA", LINE(POLYRA), "\"p.pli\" 1 5 2", "\"\" 0 0 0", "\"\" 0 0 0", "\"p\"", "\"p\" 0 0 0"},
    {"SURFAR", LINE(SURFAR), "30 1 \"a.pli\" \"b.pli\" 5 1 2", "0 0 \"\" \"*\" 4 0 0",
     "0 0 \"\" \"*\" 0 0 0", "30 1 \"a\"", "30 1 \"a\" \"*\" 0 0 0"},
    {"POLYLA", LINE(POLYLA), "1 5 1 3 1 0", "0 4 0 2 0 1", "0 0 0 1 0 0", "1 5", "1 5 0 1 0 0"},
    {"KORDEL", LINE(KORDEL), "\"c.pli\" 20 -10 45 0.5 5", "\"\" 30 -25 0 0 4", "\"\" 0 0 0 0 0",
     "\"c\" 20", "\"c\" 20 0 0 0 0"},
    {"BALLFL", LINE(BALLFL), "2 3 0 1.5 0.5 1 2 3 4 5", "1 2 1 1 0 0 0 0 0 4",
     "0 0 0 0 0 0 0 0 0 0", "2 3", "2 3 0 0 0 0 0 0 0 0"},
    {"LINE3D", LINE(LINE3D), "\"l.pli\" 0.5 2 0 5 3", "\"leer\" 1 1 1 4 1", "\"leer\" 0 0 0 0 1",
     "\"l\" 2", "\"l\" 2 0 0 0 1"},
    {"RKETTE", LINE(RKETTE), "4 3 1 0.25 1 0 0.5 5 2", "3 2 0.5 0.5 2 1 0 1 3", "0 0 0 0 0 0 0 0 0",
     "4 3", "4 3 0 0 0 0 0 0 0"},
    {"MUSTFL", LINE(MUSTFL), "1 12 8 2 3 1 45 2 3 4 \"m.dat\" 0.5 5 1 1.5 2.5 1",
     "0 10 10 1 1 0 0 1 1 1 \"\" 0 1 0 0 0 0", "0 0 0 0 0 0 0 0 0 0 \"\" 0 0 0 0 0 0", "1 12",
     "1 12 0 0 0 0 0 0 0 0 \"\" 0 0 0 0 0 0"},
    {"RWEAVE", LINE(RWEAVE), "\"w.pli\" 3 6 2 10 20 1.5 25 2 10 4 2 0.5 5",
     "\"\" 2 5 1 0 0 1.7 20 1 15 5 3 0 1", "\"\" 0 0 0 0 0 0 0 0 0 0 0 0 0", "\"w\" 3",
     "\"w\" 3 0 0 0 0 0 0 0 0 0 0 0 0"},
    {"RSCHNE", LINE(RSCHNE), "\"s.pli\" 5 6 12 1 2 3 4 0.5 6 J 0.5 5",
     "\"\" 0 0 10 0 1 0 2 0.1 4 N 0 1", "\"\" 0 0 0 0 0 0 0 0 0 a 0 0", "\"s\" 5 6",
     "\"s\" 5 6 0 0 0 0 0 0 0 a 0 0"},
    {"HAMMER", LINE(HAMMER), "2 1 0.5 8 6 2 3 1 7 5 5 9 2", "1 0 0 10 10 1 1 0 9 9 4 5 0",
     "0 0 0 0 0 0 0 0 0 0 0 0 0", "2 1", "2 1 0 0 0 0 0 0 0 0 0 0 0"},
    {"RWEAS1", LINE(RWEAS1), "\"r.pli\" 4 0.25 2 0.75 3 0.5 1.5 0.5 5",
     "\"\" 5 0.5 1 0.5 2 0.5 1 0 1", "\"\" 0 0 0 0 0 0 0 0 0", "\"r\" 4",
     "\"r\" 4 0 0 0 0 0 0 0 0"},
    {"MUSTLI", LINE(MUSTLI), "2 \"p.dat\" 12 0 2 3 4 1 2 J 0.5 5", "1 \"\" 10 1 1 1 1 0 1 N 0 1",
     "0 \"\" 0 0 0 0 0 0 0 a 0 0", "2 \"p\"", "2 \"p\" 0 0 0 0 0 0 0 a 0 0"},
    {"LEITKU", LINE(LEITKU), "1 2 0.5 0 5 \"g.dat\"", "0 0 0 1 1 \"\"", "0 0 0 0 0 \"\"", "1 2",
     "1 2 0 0 0 \"\""},
    {"SCULPT", LINE(SCULPT), "1 \"n\" 2 1 6 4 0.5 1 30 0 2 3 4 -1 5",
     "0 \"\" 1 0 5 3 1 0 0 1 1 0 0 0 1", "0 \"\" 0 0 0 0 0 0 0 0 0 0 0 0 0", "1 \"n\"",
     "1 \"n\" 0 0 0 0 0 0 0 0 0 0 0 0 0"},
    {"DREHBA", LINE(DREHBA), "1 2 0.5 45 0.25 1 5 3", "0 1 1 18 1 0 4 0", "0 0 0 0 0 0 0 0", "1 2",
     "1 2 0 0 0 0 0 0"},
};

TEST(ReliefObjectParamsSet2, EveryLineReadsBackAsWrittenAndFallsBackWhenMissingOrShort) {
    ASSERT_EQ(std::size(kLines), 19u);
    for (const TLineCase& c : kLines) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.canon(c.key + " " + c.full), c.full);
        // No line: no section, the bare key, a line of another key.
        for (const std::string& missing : {std::string(), c.key, std::string("SAND__ 1 2 3 4")})
            EXPECT_EQ(c.canon(missing), c.defaults) << missing;
        EXPECT_EQ(c.canon(c.key + " "), c.fallbacks);
        EXPECT_EQ(c.canon(c.key + " " + c.cut), c.cutRead);
        EXPECT_EQ(FeatureCodeOfLine(c.key + " " + c.full), -975 + (&c - kLines));
        // The list reads every kind's mode from its line.
        EXPECT_GE(ReliefLineLogic(c.key + " " + c.full), 0);
    }
}

TEST(ReliefObjectParamsSet2, FieldKindsOfTheseLinesHoldTheirRanges) {
    struct {
        std::string line, read;
        std::string (*canon)(std::string_view);
    } cases[] = {
        // The height and the angles read back as written, negative ones too; the form and the
        // lay-flat switch are bytes 0 .. 255, else 0.
        {"FLAE3D 0.1 -0.5 0 6.4 -255.6 -12.5 300 2", "0.1 -0.5 0 6.4 -255.6 -12.5 0 2",
         CANON(FLAE3D)},
        // Low bytes: an integer kept to its last 8 bits.
        {"HAMMER 1 0 0 10 10 1 1 0 9 9 260 -1 0", "1 0 0 10 10 1 1 0 9 9 4 255 0", CANON(HAMMER)},
        {"DREHBA 0 1 1 18 1 0 511 0", "0 1 1 18 1 0 255 0", CANON(DREHBA)},
        {"POLYLA 0 4 0 0 0 1", "0 4 0 1 0 1", CANON(POLYLA)},
        // The rounded number of the 3D line; a "*" second name reads as empty and is written so.
        {"LINE3D \"l\" 1 1 1 4 2.6", "\"l\" 1 1 1 4 3", CANON(LINE3D)},
        {"SURFAR 0 0 \"a\" \"*\" 4 0 0", "0 0 \"a\" \"*\" 4 0 0", CANON(SURFAR)},
        // Integers of 32767 or more give 0.
        {"RKETTE 3 2 0.5 0.5 40000 1 0 1 3", "3 2 0.5 0.5 0 1 0 1 3", CANON(RKETTE)},
        {"EINF\xDCG 3 5", "3 5", CanonInsert},
    };
    for (const auto& c : cases) EXPECT_EQ(c.canon(c.line), c.read) << c.line;

    EXPECT_TRUE(ParseFeatureSURFAR("SURFAR 0 0 \"a\" \"*\" 4").Name2.Empty());
    TFeatureLINE3D line3d;
    line3d.Profile = "";
    EXPECT_EQ(ParseFeatureLINE3D("LINE3D " + FormatFeatureLINE3D(line3d)).Profile.view(), "leer");

    // The inserted layer counts from the object layer: one below it, or 1 for layer 0.
    EXPECT_EQ(ParseFeatureEINFUEG("", 15).Layer, 14);
    EXPECT_EQ(ParseFeatureEINFUEG("", 0).Layer, 1);
    EXPECT_EQ(ParseFeatureEINFUEG(std::string(kKeyEINFUEG) + " ", 0).Layer, 0);

    // Points of two numbers: op 10 and Z 0 from a line, op 0 without one.
    const TFeatureRWEAVE w = ParseFeatureRWEAVE("RWEAVE \"w\" 1 2 3 4.5 -6");
    EXPECT_EQ(w.Point.Op, OpLine);
    EXPECT_EQ(+w.Point.X, 4.5f);
    EXPECT_EQ(+w.Point.Y, -6.0f);
    EXPECT_EQ(+w.Point.Z, 0.0f);
    EXPECT_EQ(ParseFeatureRSCHNE("").Centre.Op, 0);
    EXPECT_EQ(ParseFeatureRSCHNE("RSCHNE \"s\" 1 2").Centre.Op, OpLine);

    // The mode the list shows: the integer modes give their low byte.
    EXPECT_EQ(ReliefLineLogic("KONTUR \"a\" 1 1 132 0"), 132);
    EXPECT_EQ(ReliefLineLogic("MUSTFL 0 10 10 1 1 0 0 1 1 1 \"\" 0 260"), 4);
    EXPECT_EQ(ReliefLineLogic("SCULPT 0 \"\" 1 0 5 3 1 0 0 1 1 0 0 0 133"), 133);
    EXPECT_EQ(ReliefLineLogic("MUSTLI"), 1);
    EXPECT_EQ(ReliefLineLogic("EINF\xDCG 3 5"), 5);
}

class ReliefObjectParamsSet2StoreTest : public DrawingTest {};

TEST_F(ReliefObjectParamsSet2StoreTest, EveryReaderTakesItsLineFromTheStoreAndWritersStampPaths) {
    Params.ReliefVectorLayer = kObjectLayer;
    std::string store;
    for (size_t i = 0; i < std::size(kLines); ++i)
        store += FeatureSectionMarker(static_cast<int32_t>(i + 1)).str() + "\r\n" + kLines[i].key +
                 " " + kLines[i].full + "\r\n";
    WriteFile(kFeatureStoreFile, store);
    for (size_t i = 0; i < std::size(kLines); ++i)
        EXPECT_EQ(kLines[i].stored(static_cast<int32_t>(i + 1)), kLines[i].full) << kLines[i].key;
    // An id without a section gives the defaults.
    EXPECT_EQ(FormatFeatureEINFUEG(ReadFeatureEINFUEG(99)), "14 4");

    // The writers number every path of the file and give each the line.
    PutLayer(0, Join({Square(0, 0, 10), Square(20, 0, 5)}));
    const TFeatureKONTUR k{"prof.pli", 0, 1, 132, 2.5f};
    WriteFeatureKONTUR(Layer(0), k, false);
    const auto recs = ReadRecords(Layer(0));
    std::vector<int32_t> ids;
    for (const TVectorRecord& r : recs)
        if (r.Op == OpMove) ids.push_back(DecodeFeatureId(r.Z));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 20);
    EXPECT_EQ(ids[1], 21);
    for (int32_t id : ids) EXPECT_EQ(ReadFeatureKONTUR(id), k);
    // Re-editing as an inserted layer rewrites the same objects' sections.
    WriteFeatureEINFUEG(Layer(0), TFeatureEINFUEG{7, 5}, false);
    EXPECT_EQ(ReadFeatureEINFUEG(ids[1]), (TFeatureEINFUEG{7, 5}));
    EXPECT_EQ(ReadFeatureKONTUR(ids[1]), TFeatureKONTUR{});
}

#undef LINE
#undef CANON

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
