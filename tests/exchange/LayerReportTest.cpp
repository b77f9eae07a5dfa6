// The layer contents report: lengths and times of the paths with the tool's feeds, and the report
// the command writes for the active layer.
#include "exchange/reports/LayerReport.h"

#include "frame/pVumo.h"
#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/PathRecords.h"
#include "tests/support/Session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(PathTimes, LengthsAndTimesFollowTheFeeds) {
    // 0.6 m/min is 10 mm/s in XY, 0.06 m/min 1 mm/s down; the plunge of 1 mm counts as cutting.
    const TPathTimes one = ComputePathTimes(Square(0, 0, 10), 1, 0.6f, 0.06f);
    EXPECT_NEAR(one.CutLength, 41, 1e-9);
    EXPECT_NEAR(one.CutTime, 5, 1e-5);
    EXPECT_EQ(one.RapidLength, 0);
    EXPECT_EQ(FormatDuration(one.CutTime), "00:00:05");

    // The second path starts 30 mm from the end of the first: a rapid move at 100 mm/s.
    std::vector<TVectorRecord> two = Square(0, 0, 10);
    const auto b = Square(30, 0, 10);
    two.insert(two.end(), b.begin(), b.end());
    const TPathTimes t = ComputePathTimes(two, 1, 0.6f, 0.06f);
    EXPECT_NEAR(t.RapidLength, 30, 1e-9);
    EXPECT_NEAR(t.RapidTime, 0.3, 1e-9);
    EXPECT_EQ(FormatDuration(t.RapidTime), "00:00:00");
    EXPECT_NEAR(t.CutLength, 82, 1e-9);

    // Records other than moves and lines leave the previous point; 3D lines count their depth.
    const std::vector<TVectorRecord> mixed = {R(11, 0, 0), R(150, 99, 99), R(12, 3, 4, -12),
                                              R(1, 50, 50), R(10, 6, 8)};
    const TPathTimes m = ComputePathTimes(mixed, 0, 0.6f, 0.06f);
    EXPECT_NEAR(m.CutLength, 13 + 5, 1e-6);

    // A tool without feeds gives finite times at the lowest speed, never a division by zero.
    const TPathTimes z = ComputePathTimes(Square(0, 0, 10), 0, 0, 0);
    EXPECT_NEAR(z.CutTime, 40 / 0.1, 1e-6);
    EXPECT_TRUE(ComputePathTimes({}, 1, 1, 1).CutLength == 0);
}

TEST(PathTimes, DurationsAndContours) {
    EXPECT_EQ(FormatDuration(3725.5), "01:02:05");
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    EXPECT_EQ(FormatDuration(100 * 3600 + 59), "100:00:59");
    const std::vector<TVectorRecord> v = {R(11, 0, 0), R(10, 1, 0),     R(11, 5, 5),
                                          R(11, 6, 6), R(12, 7, 7, -1), R(11, 9, 9)};
    EXPECT_EQ(CountContours(v), 2);
}

class LayerReportSession : public SessionTest {
  protected:
    void WriteLayer(const std::vector<TVectorRecord>& v) {
        std::string bytes(v.size() * 13, '\0');
        if (!v.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
        WriteFile(DrawingLayerFileName(0), bytes);
    }
    std::vector<std::string> RunReport() {
        ScriptCloseTextEditor();
        Program.CurrentCommand = 8917;
        DispatchMainCommand();
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(kLayerListingFile));
        for (std::string l; std::getline(in, l);) {
            EXPECT_TRUE(!l.empty() && l.back() == '\r') << "line without CR LF: " << l;
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& part) {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
};

TEST_F(LayerReportSession, AnEmptyLayerGivesTheHeaderAlone) {
    StartProgramWithoutLoop();
    WriteLayer({});
    const auto lines = RunReport();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_NE(lines[0].find(" - ["), std::string::npos);
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[7], "=" + std::string(61, '-'));
    EXPECT_NE(lines[4].find(" x="), std::string::npos);
}

TEST_F(LayerReportSession, EveryToolBlockIsDescribedWithItsTimesAndTheSums) {
    StartProgramWithoutLoop();
    std::vector<TVectorRecord> v;
    for (int t = 0; t < 3; ++t) {
        // The block head: geometry, plunge feed, XY feed and depth, spindle and tool number.
        v.insert(v.end(), {R(150, 1, 0.1f, 30), R(155, 0, 0, 0.06f), R(156, 0.6f, 1, 5),
                           R(157, 12000, 0, 1)});
        const auto sq = Square(20.0f * static_cast<float>(t), 0, 10);
        v.insert(v.end(), sq.begin(), sq.end());
        v.push_back(R(9, 0, 0));
    }
    WriteLayer(v);
    const auto lines = RunReport();
    const std::string block(GetText(1771, -29).view()), sums(GetText(1772, -29).view());
    const std::string total(GetText(1770, -29).view());
    EXPECT_EQ(Count(lines, block), 3);
    EXPECT_EQ(Count(lines, sums), 1);
    // Three block totals and the sum of all.
    EXPECT_EQ(Count(lines, total), 4);
    EXPECT_EQ(Count(lines, "=" + std::string(61, '-')), 2);
    // Each block cuts its square and plunge in 41 mm and 5 s; the sums are three times that.
    EXPECT_EQ(Count(lines, "41.000 mm   Zeit: 00:00:05"), 6);
    // The sums: cutting and total (no rapid moves inside the blocks).
    EXPECT_EQ(Count(lines, "123.000 mm   Zeit: 00:00:15"), 2);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
