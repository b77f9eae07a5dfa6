// Point text files read into 3D lines: a file another program wrote (fixtures/
// make_point_files.py), the path-break rules and control lines, and points written as text and
// read back.
#include "relief/exchange/PointTextFile.h"
#include "tests/relief/TiffFixture.h"
#include "tests/support/Session.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Checks the point text reader by two routes that meet in the same comparison. Parse runs text
// held in memory through ParsePointText, while the session test lets ImportPointTextFile write its
// records to disk and decodes the bytes. Both turn the result into TRec lists for ExpectRecords.
// In the expected lists op 11 opens a path at height 0 and op 12 follows at the same X and Y with
// the point's own height, so a path holds one record more than its points.
struct TRec {
    int op;
    float x, y, z;
};

// Records are returned even when parsing fails, so a case can check what was read before the bad
// line.
std::vector<TRec> Parse(const std::string& text, TPointTextRules rules,
                        TPointTextResult* result = nullptr) {
    std::vector<TVectorRecord> records;
    TNoProgress none;
    const TPointTextResult r = ParsePointText(text, rules, records, none);
    if (result) *result = r;
    std::vector<TRec> out;
    for (const TVectorRecord& v : records) out.push_back({v.Op, v.X, v.Y, v.Z});
    return out;
}

void ExpectRecords(const std::vector<TRec>& got, const std::vector<TRec>& want) {
    // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].op, want[i].op) << i;
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << i;
        EXPECT_FLOAT_EQ(got[i].z, want[i].z) << i;
    }
}

TEST(PointTextFile, ReadsTheFileOfAnotherProgram) {
    TPointTextResult r;
    const auto got = Parse(Fixture("points.txt"), {}, &r);
    EXPECT_EQ(r.Error, TPointTextError::None);
    // Five points plus one opening record for each of the three paths.
    EXPECT_EQ(r.Records, 8);
    EXPECT_EQ(r.Paths, 3);
    // The letters are skipped, "1e1" is 10, the line of blanks is passed over, NEWROW and M30
    // start new paths, "N10" loses its N.
    ExpectRecords(got, {{11, 1.5f, -2, 0},
                        {12, 1.5f, -2, 0.25f},
                        {12, 2.5f, -2, 10},
                        {11, 0, 1, 0},
                        {12, 0, 1, -1},
                        {12, 1, 1, -2},
                        {11, 10, 3, 0},
                        {12, 10, 3, 4}});
}

TEST(PointTextFile, RulesAndEdgeCases) {
    // With rule 2, X falling from 2 to 0 at the fourth point opens a second path. With rule 5, Y
    // rising from 0 to 1 opens one, while the fall to 0.5 stays in it. A point that repeats X and
    // Y is dropped even if its height differs.
    const struct {
        const char* name;
        std::string text;
        int rule;
        std::vector<TRec> want;
        TPointTextError error;
    } cases[] = {
        {"first point", "1 2 3\n", 1, {{11, 1, 2, 0}, {12, 1, 2, 3}}, TPointTextError::None},
        {"exponent", "1e3 2 3\n", 1, {{11, 1000, 2, 0}, {12, 1000, 2, 3}}, TPointTextError::None},
        {"same X and Y dropped",
         "1 2 3\n1 2 5\n",
         1,
         {{11, 1, 2, 0}, {12, 1, 2, 3}},
         TPointTextError::None},
        {"N number", "N10 1 2 3\n", 1, {{11, 10, 1, 0}, {12, 10, 1, 2}}, TPointTextError::None},
        {"rule 2 breaks when X falls",
         "0 0 1\n1 0 1\n2 0 1\n0 1 1\n1 1 1\n",
         2,
         {{11, 0, 0, 0},
          {12, 0, 0, 1},
          {12, 1, 0, 1},
          {12, 2, 0, 1},
          {11, 0, 1, 0},
          {12, 0, 1, 1},
          {12, 1, 1, 1}},
         TPointTextError::None},
        {"rule 5 breaks when Y rises",
         "0 0 1\n0 1 1\n0 0.5 1\n",
         5,
         {{11, 0, 0, 0}, {12, 0, 0, 1}, {11, 0, 1, 0}, {12, 0, 1, 1}, {12, 0, 0.5f, 1}},
         TPointTextError::None},
        {"blank lines are skipped",
         "1 2 3\n   \n\n4 5 6\n",
         1,
         {{11, 1, 2, 0}, {12, 1, 2, 3}, {12, 4, 5, 6}},
         TPointTextError::None},
        {"two numbers stop the import",
         "1 2 3\n4 5\n7 8 9\n",
         1,
         {{11, 1, 2, 0}, {12, 1, 2, 3}},
         TPointTextError::BadLine},
        {"too short", "1", 1, {}, TPointTextError::TooShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPointTextRules rules;
        rules.Rule = c.rule;
        TPointTextResult r;
        ExpectRecords(Parse(c.text, rules, &r), c.want);
        EXPECT_EQ(r.Error, c.error);
        // After an error the count is 0 although records may have been delivered: the two-number
        // case still returns the two records of its first line.
        EXPECT_EQ(r.Records, c.error == TPointTextError::None ? int32_t(c.want.size()) : 0);
    }
}

TEST(PointTextFile, RowWiseRulesAndFactors) {
    TPointTextRules rules;
    rules.RowWise = true;
    rules.Rule = 1;
    // The factors scale all three axes, so 1000 0 5000 becomes 1, 0, 5. At the third point X falls
    // and Y rises, and the second path is expected there.
    rules.FactorX = rules.FactorY = rules.FactorZ = 0.001f;
    TPointTextResult r;
    ExpectRecords(Parse("1000 0 5000\n2000 0 6000\n1000 1000 7000\n", rules, &r),
                  {{11, 1, 0, 0}, {12, 1, 0, 5}, {12, 2, 0, 6}, {11, 1, 1, 0}, {12, 1, 1, 7}});
    EXPECT_EQ(r.Paths, 2);
}

class PointTextFileSession : public SessionTest {};

TEST_F(PointTextFileSession, PointsWrittenAsTextComeBackAsLines) {
    // A scan of three rows, written as a measuring program would, read with a break per row.
    std::string text;
    std::vector<TRec> want;
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 5; ++k) {
            // These steps are exact both in binary and in four decimals, so the text loses
            // nothing. A negative zero height, printed as -0.0000, still compares equal to 0.
            const float x = 0.25f * float(k), y = 1.5f * float(row), z = -0.125f * float(k * row);
            char line[96];
            std::snprintf(line, sizeof line, "X%.4f Y%.4f Z%.4f\r\n", double(x), double(y),
                          double(z));
            text += line;
            // X falls from 1 back to 0 at each new row, which is where rule 2 breaks: 15 points
            // and 3 opening records make 18.
            if (k == 0) want.push_back({11, x, y, 0});
            want.push_back({12, x, y, z});
        }
    WriteFile("SCAN.TXT", text);
    TNoProgress none;
    TPointTextRules rules;
    rules.Rule = 2;
    const TPointTextResult r =
        ImportPointTextFile(Path("SCAN.TXT").string(), Path("LINES.TMP").string(), rules, none);
    EXPECT_EQ(r.Error, TPointTextError::None);
    EXPECT_EQ(r.Records, int32_t(want.size()));
    const std::string bytes = ReadFile("LINES.TMP");
    // The exact size, 18 * 13 = 234 bytes, rules out a header or trailer and keeps the 13-byte
    // copies below within the string.
    ASSERT_EQ(bytes.size(), want.size() * 13);
    std::vector<TRec> got;
    for (size_t at = 0; at < bytes.size(); at += 13) {
        TVectorRecord v;
        std::memcpy(&v, bytes.data() + at, 13);
        got.push_back({v.Op, v.X, v.Y, v.Z});
    }
    ExpectRecords(got, want);
    // A file of one byte creates no output.
    WriteFile("ONE.TXT", "1");
    // The output name differs from LINES.TMP, which already exists by now and would defeat the
    // check for a missing file.
    EXPECT_EQ(
        ImportPointTextFile(Path("ONE.TXT").string(), Path("NONE.TMP").string(), rules, none).Error,
        TPointTextError::TooShort);
    EXPECT_FALSE(std::filesystem::exists(Path("NONE.TMP")));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
