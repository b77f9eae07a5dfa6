// The parameter lines of the relief object kinds -995 .. -976: every key's line written and read
// back, and the values a reader gives for a missing line, for the bare key with one blank behind it
// and for a line cut short. A line is described by what the writer makes of what the reader took
// (the canonical values text), so one table holds every key.
#include "vectordata/ReliefObjectParams.h"
#include "platform/Rounding.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/FeatureStore.h"

#include <cmath>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

template <auto Parse, auto Format> std::string Canon(std::string_view line) {
    return Format(Parse(line));
}
// The slope reader also takes the caller's point rule, kept when there is no line.
std::string CanonSlope(std::string_view line) {
    return FormatFeatureSCHRAEG(ParseFeatureSCHRAEG(line, 'r'));
}

struct TLineCase {
    std::string key;
    std::string (*canon)(std::string_view line);
    std::string full;      // every field written, canonical
    std::string defaults;  // no line at all
    std::string fallbacks; // the key and one blank
    std::string cut;       // a line cut short ...
    std::string cutRead;   // ... and what it reads as
};

#define CANON(K) &Canon<ParseFeature##K, FormatFeature##K>

const TLineCase kLines[] = {
    {kKeySCHRAEG, CanonSlope, "0 0 0 10 0 0 0 10 0 4 r 0 0 0", "0 0 0 0 0 0 0 0 0 4 r 0 0 0",
     "0 0 0 0 0 0 0 0 0 0 a 0 0 0", "1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 8 9 0 a 0 0 0"},
    {"SPIEGF", CANON(SPIEGF), "\"prof.pli\" 5 3 1.5 2 0 2.5 0.5 1", "\"\" 4 2 0 0 1 1 1 0",
     "\"\" 0 0 0 0 0 1 1 0", "\"p\" 7 2", "\"p\" 7 2 0 0 0 1 1 0"},
    {"RANDFL", CANON(RANDFL), "\"r.pli\" 2.5 2 5 1", "\"\" 0 1 4 0", "\"\" 0 4 4 0", "\"a\" 3",
     "\"a\" 3 4 4 0"},
    {"STRECK", CANON(STRECK), "\"s.pli\" 0 5 1.25 -3", "\"\" 1 4 0 0", "\"\" 4 4 0 0",
     "\"s\" 1 4 2", "\"s\" 1 4 2 0"},
    {"LINIEA", CANON(LINIEA), "5 1 2 3 4 2.5 2 7", "4 0 0 0 0 1 0 1", "0 0 0 0 0 0 0 1", "5 1 2",
     "5 1 2 0 0 0 0 1"},
    {"RELIEF", CANON(RELIEF), "\"r.hrl\" 1 2 3 2 2 1 90 5 3", "\"\" 0 0 0 1 1 1 0 4 0",
     "\"\" 0 0 0 0 0 0 0 4 0", "\"r\" 1 2", "\"r\" 1 2 0 0 0 0 0 4 0"},
    {"ELLIPS", CANON(ELLIPS), "-2.5 10 5 1", "0 0 0 4", "0 0 0 4", "-2 3", "-2 3 0 4"},
    {"VERLAU", CANON(VERLAU), "1 3.5 132", "0 0 4", "0 0 4", "1", "1 0 4"},
    {"KOZYLI", CANON(KOZYLI), "\"k.pli\" 1 0 0 10 5 255", "\"\" 0 0 0 0 0 4", "\"\" 0 0 0 0 0 4",
     "\"k\" 2 1", "\"k\" 2 1 0 0 0 4"},
    {"LINVER", CANON(LINVER), "\"a.pli\" \"b.pli\" 2 255", "\"\" \"\" 0 4", "\"\" \"\" 0 4",
     "\"a\"", "\"a\" \"\" 0 4"},
    {"SURFA2", CANON(SURFA2), "2 0.5 1 -1 1.5 2 0.25 1 3 5", "1 0.1 0 0 1 1 0 2 0 4",
     "0 0 0 0 0 0 0 0 0 4", "2 0.5", "2 0.5 0 0 0 0 0 0 0 4"},
    {"GITTER", CANON(GITTER), "\"g.pli\" 6 1 3 4 1 2.5 1 5", "\"#Rad003.000\" 5 0 2 2 0 2 0 4",
     "\"leer\" 0 0 0 0 0 0 0 4", "\"g\" 7", "\"g\" 7 0 0 0 0 0 0 4"},
    {"LINGRA", CANON(LINGRA), "\"l.pli\" 0 1 0.5 2", "\"\" 1 4 0 3", "\"\" 0 0 0 0", "\"l\" 1",
     "\"l\" 1 0 0 0"},
    {"SURFA3", CANON(SURFA3), "2 1 0.5 1.5 1 3 5 \"n.pli\" 4", "1 0 0 0 2 2 4 \"\" 1",
     "0 0 0 0 0 0 0 \"\" 1", "2 1 0.5", "2 1 0.5 0 0 0 0 \"\" 1"},
    {"RMAUER", CANON(RMAUER), "\"m.pli\" 6 3 1 0.5 1 5", "\"#Rad004.000\" 5 2 0 0 0 4",
     "\"leer\" 0 0 0 0 0 0", "\"m\" 6", "\"m\" 6 0 0 0 0 0"},
    {"SURFAS", CANON(SURFAS), "1.5 4 3 0 5", "0 1 1 1 4", "0 0 0 0 0", "1.5 4", "1.5 4 0 0 0"},
    {"SAND__", CANON(SAND__), "1 0.5 4 5", "0 0.2 3 4", "0 0 0 0", "1", "1 0 0 0"},
    {"ORNPKT", CANON(ORNPKT), "3 2 5 \"o.pli\" 0.5", "2 1 4 \"\" 0", "0 0 0 \"\" 0", "3 2",
     "3 2 0 \"\" 0"},
    {"STREKA", CANON(STREKA), "\"c.pli\" 2 5 1 1", "\"\" 1 4 0 0", "\"\" 0 0 0 0", "\"c\"",
     "\"c\" 0 0 0 0"},
    {"RSSKAL", CANON(RSSKAL), "2 3 1 0 5 0.5 2", "1 5 0.5 0 0 0 1", "1 5 0.5 0 0 0 1", "2 3",
     "2 3 0.5 0 0 0 1"},
};

TEST(ReliefObjectParams, EveryLineReadsBackAsWrittenAndFallsBackWhenMissingOrShort) {
    ASSERT_EQ(std::size(kLines), 20u);
    for (const TLineCase& c : kLines) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.canon(c.key + " " + c.full), c.full);
        // No line: no section, an empty one, the bare key, a line of another key.
        for (const std::string& missing : {std::string(), c.key, std::string("KONTUR \"x\" 1 1 4")})
            EXPECT_EQ(c.canon(missing), c.defaults) << missing;
        EXPECT_EQ(c.canon(c.key + " "), c.fallbacks);
        EXPECT_EQ(c.canon(c.key + " " + c.cut), c.cutRead);
        EXPECT_EQ(FeatureCodeOfLine(c.key + " " + c.full), -995 + (&c - kLines));
    }
}

TEST(ReliefObjectParams, FieldCorrectionsHoldTheirRanges) {
    struct {
        std::string line, read;
        std::string (*canon)(std::string_view);
    } cases[] = {
        // The slope's point rule is "a" for any letter but "r".
        {std::string(kKeySCHRAEG) + " 0 0 0 10 0 0 0 10 0 4 x 1 1 1",
         "0 0 0 10 0 0 0 10 0 4 a 1 1 1", CanonSlope},
        // 255 lies outside 0 .. 254: both bytes read as 4; the cylinder and the line gradient take
        // a mode of 255.
        {"RANDFL \"a\" 1 255 255 0", "\"a\" 1 4 4 0", CANON(RANDFL)},
        {"KOZYLI \"a\" 0 0 0 0 0 256", "\"a\" 0 0 0 0 0 4", CANON(KOZYLI)},
        {"VERLAU 1 2 255", "1 2 4", CANON(VERLAU)},
        {"SPIEGF \"p\" 4 2 0 0 1 0 500 0", "\"p\" 4 2 0 0 1 1 100 0", CANON(SPIEGF)},
        {"SPIEGF \"p\" 4 2 0 0 1 0.001 -3 0", "\"p\" 4 2 0 0 1 0.01 0.01 0", CANON(SPIEGF)},
        {"STRECK \"s\" 1 4 2 70000", "\"s\" 1 4 2 4464", CANON(STRECK)},
        {"RELIEF \"r\" 0 0 0 1 1 1 0 4 8", "\"r\" 0 0 0 1 1 1 0 4 0", CANON(RELIEF)},
        {"SURFA2 1 1 0 0 1 1 0 300 -1 256", "1 1 0 0 1 1 0 0 0 4", CANON(SURFA2)},
        {"SURFAS 0 40000 -5 1 4", "0 0 -5 1 4", CANON(SURFAS)},
        {"SURFA3 1 0 0 0 2 2 4 \"\" 0", "1 0 0 0 2 2 4 \"\" 1", CANON(SURFA3)},
        {"LINIEA 4 0 0 0 0 1 0 0", "4 0 0 0 0 1 0 1", CANON(LINIEA)},
        {"RSSKAL 20 9 0.001 1 4 0 1", "1 5 0.5 0 4 0 1", CANON(RSSKAL)},
        {"RSSKAL 0.05 300 x", "1 5 0.5 0 0 0 1", CANON(RSSKAL)},
        // Damaged numbers: a run that is no number, one too long for a float.
        {"ELLIPS 1,5 2 3 4", "0 2 3 4", CANON(ELLIPS)},
        {"SAND__ " + std::string(60, '9') + " 1 1 " + std::string(60, '9'), "0 1 1 0",
         CANON(SAND__)},
        {"SURFAS 0 " + std::string(60, '9') + " 2 1 4", "0 0 2 1 4", CANON(SURFAS)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.canon(c.line), c.read) << c.line;
}

TEST(ReliefObjectParams, PointsAnglesAndNamesAreHandedOverAsTheirKinds) {
    const TFeatureSCHRAEG s = ParseFeatureSCHRAEG(std::string(kKeySCHRAEG) + " 1 2 3", 'r');
    EXPECT_EQ(s.P1.Op, OpLine);
    EXPECT_EQ(s.P2.Op, OpLine);
    EXPECT_EQ(+s.P1.Z, 3.0f);
    EXPECT_EQ(ParseFeatureSCHRAEG("", 'r').P1.Op, 0);
    // The Windows code page spelling of the key is read as well.
    EXPECT_EQ(ParseFeatureSCHRAEG("SCHR\xC4G 1 1 1 0 0 0 0 0 0 5 r", 'a').Logic, 5);
    EXPECT_EQ(FeatureCodeOfLine("SCHR\xC4G 1"), -995);
    EXPECT_EQ(FeatureCodeOfLine("EINF\xDCG"), -974);

    const TFeatureRELIEF r = ParseFeatureRELIEF("RELIEF \"a.hrl\" 1 2 3 4 5 6 90 4 3");
    EXPECT_NEAR(r.Angle, std::numbers::pi / 2, 1e-6);
    EXPECT_EQ(r.Position.Op, OpLine);
    EXPECT_EQ(r.Scale.Op, OpLine);
    EXPECT_EQ(+r.Scale.Z, 6.0f);
    TFeatureRELIEF turned;
    turned.Angle = 1.5708f;
    EXPECT_NE(FormatFeatureRELIEF(turned).find(" 90 "), std::string::npos);
    EXPECT_EQ(ParseFeatureRELIEF("").Scale.Op, 0);

    const TFeatureLINIEA l = ParseFeatureLINIEA("LINIEA 4 1 2 3 4");
    EXPECT_EQ(l.P1.Op, OpLine);
    EXPECT_EQ(l.P2.Op, 0); // the second point's op is never set
    EXPECT_EQ(+l.P2.Y, 4.0f);

    // A lattice made without a profile stores "leer" and reads back that text.
    TFeatureGITTER g;
    g.Profile = "";
    EXPECT_EQ(ParseFeatureGITTER("GITTER " + FormatFeatureGITTER(g)).Profile.view(), "leer");
    // A quote inside a name would shift every later field: it is left out.
    TFeatureORNPKT o;
    o.FileName = "a\"b.pli";
    o.BaseHeight = 2.5f;
    const TFeatureORNPKT back = ParseFeatureORNPKT("ORNPKT " + FormatFeatureORNPKT(o));
    EXPECT_EQ(back.FileName.view(), "ab.pli");
    EXPECT_EQ(back.BaseHeight, 2.5f);
    // A quoted empty name followed by a second name.
    EXPECT_EQ(ParseFeatureLINVER("LINVER \"\" \"b\" 1 4").Profile2.view(), "b");
    EXPECT_EQ(ReliefLineLogic("VERLAU 1 2 133"), 133);
    EXPECT_EQ(ReliefLineLogic("RSSKAL 1 5 0.5 0 7"), 7);
    EXPECT_EQ(ReliefLineLogic("TASCHE 1"), -1);
}

class ReliefObjectParamsStoreTest : public DrawingTest {};

TEST_F(ReliefObjectParamsStoreTest, AWriterNumbersTheObjectAndItsRasterBecomesTheCache) {
    WriteFile(kFeatureStoreFile, "#000001\r\nTASCHE 1\r\n#000002\r\n");
    WriteFile(kGeneratorGridFile, std::string(130, '\x01'));
    PutLayer(0, Square(0, 0, 10));
    WriteFeatureVERLAU(Layer(0), TFeatureVERLAU{1.5f, 3, 132}, true);
    const auto recs = ReadRecords(Layer(0));
    EXPECT_EQ(DecodeFeatureId(recs[0].Z), 3);
    Str255 line;
    ReadFeatureSection(3, line);
    EXPECT_EQ(line.view(), "VERLAU 1.5 3 132");
    EXPECT_TRUE(Exists(FeatureReliefFileName("000003")));
    EXPECT_FALSE(Exists(kGeneratorGridFile));
    EXPECT_EQ(ReadFeatureVERLAU(3), (TFeatureVERLAU{1.5f, 3, 132}));

    // A section of another key, an empty section and a missing one give the defaults.
    for (int32_t id : {1, 2, 77, 0}) EXPECT_EQ(ReadFeatureVERLAU(id), TFeatureVERLAU{}) << id;
    EXPECT_EQ(ReadFeatureSAND__(1), TFeatureSAND__{});

    // Re-editing rewrites the object's own section. A grid that its kernel did not just compute
    // (here one left by another object) never becomes its cache, and the old cache goes.
    WriteFile(kGeneratorGridFile, std::string(130, '\x02'));
    WriteFeatureVERLAU(Layer(0), TFeatureVERLAU{0, 2, 4}, false);
    EXPECT_EQ(DecodeFeatureId(ReadRecords(Layer(0))[0].Z), 3);
    ReadFeatureSection(3, line);
    EXPECT_EQ(line.view(), "VERLAU 0 2 4");
    EXPECT_FALSE(Exists(FeatureReliefFileName("000003")));
    EXPECT_TRUE(Exists(kGeneratorGridFile));

    // Two paths stamped with their own grid: the first takes it, the second has none.
    PutLayer(1, Join({Square(0, 0, 1), Square(3, 0, 1)}));
    WriteFeatureSAND__(Layer(1), TFeatureSAND__{}, true);
    EXPECT_TRUE(Exists(FeatureReliefFileName("000004")));
    EXPECT_FALSE(Exists(FeatureReliefFileName("000005")));
    ReadFeatureSection(5, line);
    EXPECT_EQ(line.view(), "SAND__ 0 0.2 3 4");
}

TEST_F(ReliefObjectParamsStoreTest, EveryReaderTakesItsLineFromTheStore) {
    std::string store;
    int id = 0;
    for (const TLineCase& c : kLines) {
        ++id;
        store += FeatureSectionMarker(id).str() + "\r\n" + c.key + " " + c.full + "\r\n";
    }
    WriteFile(kFeatureStoreFile, store);
    EXPECT_EQ(FormatFeatureSCHRAEG(ReadFeatureSCHRAEG(1, 'a')), kLines[0].full);
    EXPECT_EQ(FormatFeatureSPIEGF(ReadFeatureSPIEGF(2)), kLines[1].full);
    EXPECT_EQ(FormatFeatureRANDFL(ReadFeatureRANDFL(3)), kLines[2].full);
    EXPECT_EQ(FormatFeatureSTRECK(ReadFeatureSTRECK(4)), kLines[3].full);
    EXPECT_EQ(FormatFeatureLINIEA(ReadFeatureLINIEA(5)), kLines[4].full);
    EXPECT_EQ(FormatFeatureRELIEF(ReadFeatureRELIEF(6)), kLines[5].full);
    EXPECT_EQ(FormatFeatureELLIPS(ReadFeatureELLIPS(7)), kLines[6].full);
    EXPECT_EQ(FormatFeatureVERLAU(ReadFeatureVERLAU(8)), kLines[7].full);
    EXPECT_EQ(FormatFeatureKOZYLI(ReadFeatureKOZYLI(9)), kLines[8].full);
    EXPECT_EQ(FormatFeatureLINVER(ReadFeatureLINVER(10)), kLines[9].full);
    EXPECT_EQ(FormatFeatureSURFA2(ReadFeatureSURFA2(11)), kLines[10].full);
    EXPECT_EQ(FormatFeatureGITTER(ReadFeatureGITTER(12)), kLines[11].full);
    EXPECT_EQ(FormatFeatureLINGRA(ReadFeatureLINGRA(13)), kLines[12].full);
    EXPECT_EQ(FormatFeatureSURFA3(ReadFeatureSURFA3(14)), kLines[13].full);
    EXPECT_EQ(FormatFeatureRMAUER(ReadFeatureRMAUER(15)), kLines[14].full);
    EXPECT_EQ(FormatFeatureSURFAS(ReadFeatureSURFAS(16)), kLines[15].full);
    EXPECT_EQ(FormatFeatureSAND__(ReadFeatureSAND__(17)), kLines[16].full);
    EXPECT_EQ(FormatFeatureORNPKT(ReadFeatureORNPKT(18)), kLines[17].full);
    EXPECT_EQ(FormatFeatureSTREKA(ReadFeatureSTREKA(19)), kLines[18].full);
    EXPECT_EQ(FormatFeatureRSSKAL(ReadFeatureRSSKAL(20)), kLines[19].full);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
