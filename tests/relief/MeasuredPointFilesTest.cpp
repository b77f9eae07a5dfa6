// The measuring files of WinPC-NC and Kuhlmann and the DXF support points read into 3D lines:
// files written from their layouts and by ezdxf (fixtures/make_measured_points.py), the reading
// rules line by line, the errors and a cancel, the buffered line file and the joining of support
// points into paths.
#include "relief/exchange/MeasuredPointFiles.h"
#include "exchange/DXFImp.h"
#include "tests/relief/TiffFixture.h"
#include "tests/support/Session.h"
#include "tests/support/TestProgress.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct TRec {
    int op;
    float x, y, z;
};

// The packed records as plain ones (a packed float cannot be bound to a reference).
std::vector<TRec> Recs(const std::vector<TVectorRecord>& records) {
    std::vector<TRec> out;
    for (const TVectorRecord& v : records) out.push_back({v.Op, v.X, v.Y, v.Z});
    return out;
}

void ExpectRecords(const std::vector<TVectorRecord>& records, const std::vector<TRec>& want,
                   const std::string& name) {
    const std::vector<TRec> got = Recs(records);
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].op, want[i].op) << name << " " << i;
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << name << " " << i;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << name << " " << i;
        EXPECT_FLOAT_EQ(got[i].z, want[i].z) << name << " " << i;
    }
}

// The surface the fixtures sample.
double PointFileDepth(double x, double y) {
    return 0.5 + 0.25 * x + 0.5 * y;
}

enum class TFormat { Mes, Ibl, Mf };

TMeasureFileResult Parse(TFormat f, std::string_view text, std::vector<TVectorRecord>& records,
                         TProgress& progress) {
    switch (f) {
    case TFormat::Mes:
        return ParseWinPcNcMes(text, records, progress);
    case TFormat::Ibl:
        return ParseKuhlmannIbl(text, records, progress);
    case TFormat::Mf:
        return ParseKuhlmannMf(text, records, progress);
    }
    return {};
}

// Every path opens with a move at Z 0 followed by a line at the same point; every line lies on
// the surface (depth negative); the points are the grid's points, each once; the paths are the
// rows.
void ExpectGridPaths(const std::vector<TVectorRecord>& records, double pitchX, double pitchY,
                     int columns, int rows, const std::string& name) {
    const std::vector<TRec> r = Recs(records);
    std::set<std::pair<long, long>> points;
    int moves = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i].op == OpMove) {
            ++moves;
            EXPECT_EQ(r[i].z, 0) << name << " " << i;
            ASSERT_LT(i + 1, r.size());
            EXPECT_EQ(r[i + 1].op, int(OpLine3D));
            EXPECT_EQ(r[i + 1].x, r[i].x);
            EXPECT_EQ(r[i + 1].y, r[i].y);
            continue;
        }
        ASSERT_EQ(r[i].op, int(OpLine3D)) << name << " " << i;
        ASSERT_GT(i, 0u);
        // Within a path the points are neighbours on the row.
        if (r[i - 1].op == OpLine3D) {
            EXPECT_NEAR(r[i].x - r[i - 1].x, pitchX, 1e-5) << name << " " << i;
            EXPECT_EQ(r[i].y, r[i - 1].y) << name << " " << i;
        }
        EXPECT_NEAR(r[i].z, -PointFileDepth(r[i].x, r[i].y), 1e-5) << name << " " << i;
        const double cx = r[i].x / pitchX, cy = r[i].y / pitchY;
        EXPECT_NEAR(cx, std::round(cx), 1e-4) << name;
        EXPECT_NEAR(cy, std::round(cy), 1e-4) << name;
        points.insert({std::lround(cx), std::lround(cy)});
    }
    EXPECT_EQ(moves, rows) << name;
    EXPECT_EQ(points.size(), size_t(columns * rows)) << name;
    EXPECT_EQ(r.size(), size_t(columns * rows + rows)) << name;
}

TEST(MeasuredPointFiles, ReadsTheFilesWrittenFromTheirLayouts) {
    TNoProgress none;
    std::vector<TVectorRecord> r;
    const TMeasureFileResult mes = ParseWinPcNcMes(Fixture("probe.MES"), r, none);
    EXPECT_EQ(mes.Error, TMeasureFileError::None);
    EXPECT_FLOAT_EQ(mes.StepX, 0.5f);
    EXPECT_FLOAT_EQ(mes.StepY, 0.25f);
    EXPECT_FLOAT_EQ(mes.ZReference, 10);
    EXPECT_EQ(mes.Records, int32_t(r.size()));
    ExpectGridPaths(r, 0.5, 0.25, 5, 5, "MES");

    const struct {
        const char* file;
        TFormat format;
    } grids[] = {{"probe.IBL", TFormat::Ibl}, {"probe.MF", TFormat::Mf}};
    for (const auto& g : grids) {
        const TMeasureFileResult k = Parse(g.format, Fixture(g.file), r, none);
        EXPECT_EQ(k.Error, TMeasureFileError::None) << g.file;
        ExpectGridPaths(r, 0.5, 0.5, 5, 5, g.file);
    }
}

TEST(MeasuredPointFiles, NumbersAreTakenFromTheFront) {
    const struct {
        std::string text;
        bool decimal;
        double value;
        std::string rest;
    } cases[] = {
        {"12 34", false, 12, "34"},
        {"ab-7;x", false, -7, "x"},
        {"+5 1", false, 5, "1"},
        {"1.5 Y2", false, 1, "5 Y2"},
        {"1.5 Y2", true, 1.5, "Y2"},
        {"  -.25,3", true, -0.25, "3"},
        {"5-3 9", false, 0, "9"},        // no integer: 0, used up with its separator
        {"1.2.3 4", true, 0, "4"},       // no decimal
        {"abc", false, 0, ""},           // no number: used up
        {"abc7", false, 7, ""},          // the last character starts the number
        {"", true, 0, ""},               //
        {"99999999999 1", false, 0, "1"} // beyond the integers
    };
    for (const auto& c : cases) {
        std::string_view text = c.text;
        const double v = c.decimal ? TakeDecimal(text) : double(TakeMesInteger(text));
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(std::string(text), c.rest) << c.text;
    }
}

TEST(MeasuredPointFiles, ReadingRules) {
    const std::string header = "0 0 0 0 0 0 500 500 10000\n";
    const struct {
        const char* name;
        TFormat format;
        std::string text;
        std::vector<TRec> want;
    } cases[] = {
        {"MES header and point",
         TFormat::Mes,
         header + "X1000 Y2000 Z1500\n",
         {{11, 1, 2, 0}, {12, 1, 2, 8.5f}}},
        {"MES 0.9 mm continues, 1.0 mm starts a path",
         TFormat::Mes,
         header + "X0 Y0 Z0\nX900 Y0 Z0\nX1900 Y0 Z0\n",
         {{11, 0, 0, 0}, {12, 0, 0, 10}, {12, 0.9f, 0, 10}, {11, 1.9f, 0, 0}, {12, 1.9f, 0, 10}}},
        {"MES Z alone keeps X and Y and is skipped",
         TFormat::Mes,
         header + "X1 Y1 Z0\nZ500\nX3 Z700\n",
         {{11, 0.001f, 0.001f, 0}, {12, 0.001f, 0.001f, 10}, {12, 0.003f, 0.001f, 9.3f}}},
        {"MES moved 0.001 is skipped",
         TFormat::Mes,
         header + "X1 Y1 Z0\nX2 Y2 Z5\n",
         {{11, 0.001f, 0.001f, 0}, {12, 0.001f, 0.001f, 10}}},
        {"MES unknown words and tabs pass",
         TFormat::Mes,
         header + "N10\tG1 X1000 F200 Y500 Z1000.7\n",
         {{11, 1, 0.5f, 0}, {12, 1, 0.5f, 9}}},
        {"IBL point and comment",
         TFormat::Ibl,
         "10.5 20 3\nHEADER\n11 20 3\n12 20 4\n",
         {{11, 10.5f, 20, 0},
          {12, 10.5f, 20, -3},
          {11, 11, 20, 0},
          {12, 11, 20, -3},
          {12, 12, 20, -4}}},
        {"IBL blank first is a comment",
         TFormat::Ibl,
         "1 1 1\n 2 1 1\n3 1 1\n",
         {{11, 1, 1, 0}, {12, 1, 1, -1}, {11, 3, 1, 0}, {12, 3, 1, -1}}},
        {"IBL missing numbers are 0",
         TFormat::Ibl,
         "-1.5\n",
         {{11, -1.5f, 0, 0}, {12, -1.5f, 0, 0}}},
        {"MF m, d and a skipped d",
         TFormat::Mf,
         "m 0 0 1\nd 1 0 1\nd 1 0.0004 2\nx 5 5 5\nd 2 0 3\n",
         {{11, 0, 0, 0}, {12, 0, 0, -1}, {12, 1, 0, -1}, {12, 2, 0, -3}}},
        {"MF d first still opens a path",
         TFormat::Mf,
         "d 1 2 3\nm 4 5 6\n",
         {{11, 1, 2, 0}, {12, 1, 2, -3}, {11, 4, 5, 0}, {12, 4, 5, -6}}},
    };
    TNoProgress none;
    for (const auto& c : cases) {
        std::vector<TVectorRecord> r;
        const TMeasureFileResult result = Parse(c.format, c.text, r, none);
        EXPECT_EQ(result.Error, TMeasureFileError::None) << c.name;
        ExpectRecords(r, c.want, c.name);
    }
}

TEST(MeasuredPointFiles, ErrorsAndCancelLeaveNoPoints) {
    const struct {
        const char* name;
        TFormat format;
        std::string text;
        TMeasureFileError error;
    } cases[] = {
        {"empty", TFormat::Mes, "", TMeasureFileError::TooShort},
        {"one byte", TFormat::Ibl, "1", TMeasureFileError::TooShort},
        {"empty header", TFormat::Mes, "\r\nX1 Y1 Z1\r\n", TMeasureFileError::NoHeader},
        {"cancel MES", TFormat::Mes, "0 0 0 0 0 0 1 1 0\nX1\nX5\nX9\n",
         TMeasureFileError::Cancelled},
        {"cancel IBL", TFormat::Ibl, "1 1 1\n2 2 2\n3 3 3\n", TMeasureFileError::Cancelled},
        {"cancel MF", TFormat::Mf, "m 1 1 1\nd 2 2 2\nd 3 3 3\n", TMeasureFileError::Cancelled},
    };
    for (const auto& c : cases) {
        std::vector<TVectorRecord> r{{11, 1, 1, 1}};
        TCancelAt cancel(2); // after one question
        const TMeasureFileResult result = Parse(c.format, c.text, r, cancel);
        EXPECT_EQ(result.Error, c.error) << c.name;
        EXPECT_TRUE(r.empty()) << c.name;
        EXPECT_EQ(result.Records, 0) << c.name;
    }
}

std::vector<TVectorRecord> ReadLineFile(const std::filesystem::path& p) {
    const std::string bytes = [&] {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
    std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
    EXPECT_EQ(bytes.size() % sizeof(TVectorRecord), 0u);
    return r;
}

TEST(MeasuredPointFiles, LineFilesHoldEveryRecordOrNone) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("vumo-measured-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const std::string text = (dir / "long.IBL").string(), lines = (dir / "lines.TMP").string();
    // One path of 6000 points: 6001 records, more than one buffer.
    {
        std::ofstream out(text, std::ios::binary);
        for (int i = 0; i < 6000; ++i) out << i * 0.5 << " " << (i % 7) << " 1\n";
    }
    TNoProgress none;
    TMeasureFileResult r = ReadKuhlmannIblFile(text, lines, none);
    EXPECT_EQ(r.Error, TMeasureFileError::None);
    const std::vector<TRec> got = Recs(ReadLineFile(lines));
    ASSERT_EQ(got.size(), 6001u);
    EXPECT_EQ(r.Records, 6001);
    for (size_t i = 1; i < got.size(); ++i) {
        EXPECT_EQ(got[i].op, int(OpLine3D));
        EXPECT_FLOAT_EQ(got[i].x, float(i - 1) * 0.5f) << i;
        EXPECT_FLOAT_EQ(got[i].y, float((i - 1) % 7)) << i;
    }
    // The 5001st record follows the first 5000.
    EXPECT_FLOAT_EQ(got[5000].x, 4999 * 0.5f);

    // A cancelled read, an empty file and a missing file leave an empty line file.
    TCancelAt cancel(4); // after three questions
    r = ReadKuhlmannIblFile(text, lines, cancel);
    EXPECT_EQ(r.Error, TMeasureFileError::Cancelled);
    EXPECT_EQ(std::filesystem::file_size(lines), 0u);
    const std::string empty = (dir / "empty.MF").string();
    std::ofstream(empty).put('m');
    std::ofstream(lines) << "old";
    EXPECT_EQ(ReadKuhlmannMfFile(empty, lines, none).Error, TMeasureFileError::TooShort);
    EXPECT_EQ(std::filesystem::file_size(lines), 0u);
    std::ofstream(lines) << "old";
    EXPECT_EQ(ReadWinPcNcMesFile((dir / "none.MES").string(), lines, none).Error,
              TMeasureFileError::CannotOpen);
    EXPECT_EQ(std::filesystem::file_size(lines), 0u);
    // The measuring file gives its steps with its records.
    r = ReadWinPcNcMesFile(
        (std::filesystem::path(SourceDir()) / "tests/relief/fixtures/probe.MES").string(), lines,
        none);
    EXPECT_EQ(r.Error, TMeasureFileError::None);
    EXPECT_FLOAT_EQ(r.StepX, 0.5f);
    EXPECT_FLOAT_EQ(r.StepY, 0.25f);
    EXPECT_EQ(ReadLineFile(lines).size(), size_t(r.Records));
    std::filesystem::remove_all(dir);
}

// Checks that the chains are paths of neighbours closer than the reach, with the depths negated,
// and returns the chains' points.
std::vector<std::vector<TRec>> Chains(const std::vector<TVectorRecord>& records, float reach) {
    const std::vector<TRec> r = Recs(records);
    std::vector<std::vector<TRec>> chains;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i].op == OpMove) {
            chains.emplace_back();
            EXPECT_LT(i + 1, r.size());
            continue;
        }
        EXPECT_EQ(r[i].op, int(OpLine3D)) << i;
        if (chains.empty()) {
            ADD_FAILURE() << "a line before any move";
            return chains;
        }
        if (!chains.back().empty() && r[i - 1].op == OpLine3D)
            EXPECT_LT(std::hypot(r[i].x - r[i - 1].x, r[i].y - r[i - 1].y), reach) << i;
        chains.back().push_back(r[i]);
    }
    return chains;
}

TEST(MeasuredPointFiles, DxfSupportPointsBecomeChains) {
    TDxfOutput dxf;
    ReadDxfText(Fixture("support.dxf"), dxf);
    ASSERT_EQ(dxf.Report.Result, DxfDone);
    const std::vector<TVectorRecord> chained = ChainDxfSupportPoints(dxf.Records, 1, 1);
    const auto chains = Chains(chained, 2 * std::sqrt(2.0f));
    // The rows of the 1 mm grid: the step from a row's end to the next row's start (3.16 mm) is
    // no join, and the far point has no neighbour.
    ASSERT_EQ(chains.size(), 3u);
    for (size_t j = 0; j < chains.size(); ++j) {
        ASSERT_EQ(chains[j].size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(chains[j][i].x, float(i));
            EXPECT_FLOAT_EQ(chains[j][i].y, float(j));
            EXPECT_NEAR(chains[j][i].z, -PointFileDepth(double(i), double(j)), 1e-5);
        }
    }
    EXPECT_LE(chained.size(), dxf.Records.size());

    // Only the first line point after a move counts; a lone point between two chains is dropped;
    // a coarser pitch joins farther points.
    const std::vector<TVectorRecord> source = {
        {10, 9, 9, 9},                                 // before any move: no support point
        {11, 0, 0, 0},  {10, 0, 0, 1},  {10, 5, 5, 5}, // the second line point is passed over
        {11, 2, 0, 0},  {12, 2, 0, 2},                 //
        {11, 9, 0, 0},  {10, 9, 0, 3},                 // far from both neighbours
        {11, 20, 0, 0}, {10, 20, 0, 4}, {156, 0, 7, 0}, {11, 22, 0, 0}, {10, 22, 0, 5},
    };
    ExpectRecords(ChainDxfSupportPoints(source, 1, 1),
                  {{11, 0, 0, -1},
                   {12, 0, 0, -1},
                   {12, 2, 0, -2},
                   {11, 20, 0, -4},
                   {12, 20, 0, -4},
                   {12, 22, 0, -5}},
                  "pitch 1");
    const std::vector<TVectorRecord> coarse = ChainDxfSupportPoints(source, 3, 3);
    // 0-2-9 now join; 9 to 20 (11 mm) still does not.
    EXPECT_EQ(Chains(coarse, 2 * std::sqrt(18.0f)).size(), 2u);
    EXPECT_EQ(coarse.size(), 7u);
    EXPECT_TRUE(ChainDxfSupportPoints(source, 0, 0).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
