/*
 * Checks a text file of numbered feature sections and the link that ties a drawing path to its
 * section through the Z of the path's first record. The tests write the store and the layers, call
 * the section, parameter and stamping functions, then compare the file text or the records left
 * behind. New ids follow from the highest marker in the store, so the content written first
 * decides the numbers expected later. Collecting ids for a drawing goes through a shared table
 * that is filled between a begin and an end call.
 */
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFileFixture.h"

#include <cerrno>
#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class FeatureStoreTest : public DrawingFileTest {
  protected:
    std::string Store() { return ReadFile(kFeatureStoreFile); }
};

TEST_F(FeatureStoreTest, IdsAreMarkedAndLinkedInPathStarts) {
    EXPECT_EQ(FeatureSectionMarker(7).view(), "#000007");
    EXPECT_EQ(FeatureSectionMarker(1234567).view(), "#1234567");
    EXPECT_NE(MakeFeatureReliefName(12).view().find(FeatureReliefFileName("000012")),
              std::string_view::npos);
    // The id is -z - 1000 and counts only from 1 to 31999: -1005 gives 5, -32999 gives 31999,
    // while -1000 (id 0) and -33000 (id 32000) give -1, as does a NaN.
    struct {
        float z;
        int32_t id;
    } cases[] = {{-1005, 5}, {-1000, -1}, {-999, -1},   {0, -1},         {-1, -1},
                 {-2, -1},   {-4, -1},    {-33000, -1}, {-32999, 31999}, {NAN, -1}};
    for (const auto& c : cases) EXPECT_EQ(DecodeFeatureId(c.z), c.id) << c.z;
    float z = -3;
    EncodeFeatureId(z, 12);
    EXPECT_EQ(z, -1012.0f);
    // Id 0 means no link, so encoding it must leave the Z as it was.
    EncodeFeatureId(z, 0);
    EXPECT_EQ(z, -1012.0f);
    int32_t id = 0;
    EXPECT_TRUE(ParseFeatureMarker("#000042", id));
    EXPECT_EQ(id, 42);
    EXPECT_FALSE(ParseFeatureMarker("#00x042", id));
    EXPECT_FALSE(ParseFeatureMarker("000042", id));
}

TEST_F(FeatureStoreTest, SectionsAreReadReplacedAppendedAndDeleted) {
    Str255 line;
    ReadFeatureSection(1, line);
    EXPECT_TRUE(line.Empty());
    EXPECT_EQ(NextFeatureId(), 1);
    EXPECT_TRUE(Exists(kFeatureStoreFile)); // created empty

    WriteFile(kFeatureStoreFile,
              "stray\r\n#000001\r\nA 1\r\n#000003\r\nB 3\r\nextra\r\n#000005\r\n#0x\r\nC 5\r\n");
    ReadFeatureSection(3, line);
    EXPECT_EQ(line.view(), "B 3");
    ReadFeatureSection(5, line);
    EXPECT_TRUE(line.Empty()); // its next line is a marker (of no id)
    // The next id is the highest one plus 1, so the gaps at 2 and 4 are not filled.
    EXPECT_EQ(NextFeatureId(), 6);

    WriteFeatureSection(3, "B 33");
    // Replacing a section drops everything up to the next marker, so "extra" goes too, while text
    // before the first marker is kept.
    EXPECT_EQ(Store(), "stray\r\n#000001\r\nA 1\r\n#000003\r\nB 33\r\n#000005\r\n#0x\r\nC 5\r\n");
    EXPECT_EQ(ReadFile(kFeatureStoreBackupFile).substr(0, 7), "stray\r\n");
    WriteFeatureSection(6, "D 6");
    EXPECT_EQ(Store().substr(Store().size() - 14), "#000006\r\nD 6\r\n");
    DeleteFeatureSection(1);
    EXPECT_EQ(Store().substr(0, 16), "stray\r\n#000003\r\n");
    EXPECT_EQ(NextFeatureId(), 7);

    // A store that exists but cannot be read hands out no id.
    host::InjectFileFault({host::FileOp::Open, kFeatureStoreFile, EACCES});
    // 0 keeps an unreadable store apart from a missing one, which gives 1; otherwise ids already
    // in use could be handed out again.
    EXPECT_EQ(NextFeatureId(), 0);
    host::ClearFileFaults();
    EXPECT_NE(PendingErrorCode, 0);
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(FeatureStoreTest, ParameterLinesGiveTheirValuesLeftToRight) {
    Str255 line;
    SetFeatureLine(line, "KONTUR", "\"prof.pro\" 1 1 4 2.5");
    EXPECT_EQ(line.view(), "KONTUR \"prof.pro\" 1 1 4 2.5");
    SetFeatureLine(line, "BOHRUN", "9");
    EXPECT_EQ(line.view(), "KONTUR \"prof.pro\" 1 1 4 2.5"); // another key's line stays
    Str255 rest = GetFeatureParams(line.view(), "KONTUR");
    EXPECT_EQ(TakeText(rest).view(), "prof.pro");
    EXPECT_EQ(TakeByte(rest), 1);
    EXPECT_EQ(TakeByte(rest), 1);
    EXPECT_EQ(TakeByte(rest), 4);
    EXPECT_EQ(TakeNumber(rest, 0), 2.5f);
    EXPECT_EQ(TakeNumber(rest, 7), 7.0f); // nothing left
    EXPECT_TRUE(GetFeatureParams(line.view(), "TASCHE").Empty());

    rest = " 1,5 2";
    // "1,5" is no number, so the default comes back, but the word is still consumed and the next
    // call reads 2.
    EXPECT_EQ(TakeNumber(rest, -1), -1.0f);
    EXPECT_EQ(TakeNumber(rest, -1), 2.0f);
    // 300 and -2 do not fit a byte and 40000 does not fit an int16_t; each gives the default and
    // is used up, so 99 is read last.
    rest = " 300 -2 40000 99";
    EXPECT_EQ(TakeByte(rest), 0);
    EXPECT_EQ(TakeByteOr(rest, 8), 8);
    EXPECT_EQ(TakeInt16(rest), 0);
    EXPECT_EQ(TakeInt16(rest), 99);
    rest = " \"\" \"two words\" x";
    EXPECT_TRUE(TakeText(rest).Empty());
    EXPECT_EQ(TakeText(rest).view(), "two words");
    EXPECT_EQ(TakeLetter(rest), 'x');
    EXPECT_EQ(QuoteText("a").view(), "\"a\"");

    // Keys match by exact bytes and case. A hex escape runs on over hex digits, so these end
    // properly only because a G follows.
    struct {
        const char* line;
        int16_t code;
    } codes[] = {{"BOHRUN 1", -999}, {"SCHR\x8EG 1", -995}, {"EINF\x9AG", -974},
                 {"RWEAVE", -964},   {"DREHBA 1", -957},    {"MUSTLI", -960},
                 {"bohrun 1", 0},    {"SCHRAG 1", 0},       {"", 0}};
    for (const auto& c : codes) EXPECT_EQ(FeatureCodeOfLine(c.line), c.code) << c.line;
}

TEST_F(FeatureStoreTest, StampingGivesEachPathAnIdUntilNoneIsLeft) {
    WriteFile(kFeatureStoreFile, "#000004\r\nX\r\n");
    PutLayer(0, Join({Square(0, 0, 1), Square(2, 2, 1, -1002), Square(4, 4, 1), Square(6, 6, 1)}));
    WriteFeatureLines(Layer(0), "TASCHE", "1 2", false);
    // A square takes five records, so the path starts are at 0, 5, 10 and 15. The store ends at id
    // 4, hence 5, 6 and 7 for the unlinked squares.
    const auto recs = ReadRecords(Layer(0));
    EXPECT_EQ(+recs[0].Z, -1005.0f);
    EXPECT_EQ(+recs[5].Z, -1002.0f); // keeps its id
    EXPECT_EQ(+recs[10].Z, -1006.0f);
    EXPECT_EQ(+recs[15].Z, -1007.0f);
    Str255 line;
    for (int id : {2, 5, 6, 7}) {
        ReadFeatureSection(id, line);
        EXPECT_EQ(line.view(), "TASCHE 1 2") << id;
    }

    // From 31999 on no id is free: the paths stay unlinked and the user hears why.
    WriteFile(kFeatureStoreFile, "#031998\r\nX\r\n");
    PutLayer(1, Join({Square(0, 0, 1), Square(2, 2, 1)}));
    Host().ScriptWait(100); // past the Esc tests of the stamping, which take any key
    AnswerBoxes();
    WriteFeatureLines(Layer(1), "TASCHE", "1", false);
    EXPECT_NE(TakeBox().find(GetText(4450, -39).str()), std::string::npos);
    const auto two = ReadRecords(Layer(1));
    // The first square still gets 31999, one above the stored 31998; the second finds nothing left
    // and keeps Z 0.
    EXPECT_EQ(DecodeFeatureId(two[0].Z), 31999);
    EXPECT_EQ(+two[5].Z, 0.0f);
}

TEST_F(FeatureStoreTest, TheWriterCollectsEveryIdOnce) {
    WriteFile(kFeatureStoreFile, "#000004\r\nL4\r\n#000009\r\nL9\r\n");
    BeginFeatureIdTable();
    for (float z : {-1004.f, -1009.f, -1004.f, 0.f, -1.f}) CollectFeatureId(z);
    EXPECT_EQ(FeatureSectionsText(), "#000004\r\nL4\r\n#000009\r\nL9\r\n");
    // More than 5000 ids all go into the drawing.
    for (int id = 1; id <= 6000; ++id) CollectFeatureId(static_cast<float>(-(1000 + id)));
    // Ids 4 and 9 were collected before and come again in this loop, so the count is 6000 and not
    // 6002.
    EXPECT_EQ(FeatureIds.OldIds.size(), 6000u);
    EndFeatureIdTable();
    EXPECT_TRUE(FeatureSectionsText().empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
