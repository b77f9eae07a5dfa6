// Cutting contours at their crossings: each case's paths counted, every cut end on a crossing,
// the drawn length kept; command 59 on the selection with its undo, and a search with too many
// crossings or cancelled with Esc told as a failure with the selection left as it was.
#include "construct/CrossingSplit.h"

#include "tests/cam/ContourOperationFixture.h"
#include "vectordata/VecStatus.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

double Length(const std::vector<Polyline>& paths) {
    double l = 0;
    for (const Polyline& p : paths)
        for (size_t k = 1; k < p.size(); ++k)
            l += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
    return l;
}

std::vector<TVectorRecord> Chain(std::initializer_list<Pt> points) {
    return RecordsOf({Polyline(points)});
}

class CrossingSplit : public ContourOperationTest {};

TEST_F(CrossingSplit, EachCaseIsCutAtItsCrossingsAndKeepsItsLength) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> records;
        size_t paths;
        std::vector<Pt> cuts; // where paths may end besides their own ends
    };
    const Case cases[] = {
        {"figure eight", Chain({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}), 3, {{5, 5}}},
        {"two overlapping squares",
         Join({Square(0, 0, 10), Square(5, 5, 10)}),
         6,
         {{10, 5}, {5, 10}}},
        {"a crossing at a path's start does not cut it there",
         Join({Square(0, 0, 10), Chain({{-5, 5}, {5, -5}})}),
         3,
         {{0, 0}}},
        {"no crossing", Join({Square(0, 0, 10), Square(20, 0, 5)}), 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRecords("In.TMP", c.records);
        SplitContoursAtCrossings(WorkFile("In.TMP").view(), WorkFile("Out.TMP").view());
        EXPECT_EQ(ResultCode, 0);
        const auto in = test::PathsOf(c.records), out = test::PathsOf(ReadRecords("Out.TMP"));
        EXPECT_EQ(out.size(), c.paths);
        EXPECT_NEAR(Length(out), Length(in), 1e-3);
        for (const Polyline& p : out)
            for (const Pt& end : {p.front(), p.back()}) {
                bool known = DistanceTo(end, in) < 1e-4;
                const bool isOriginalEnd =
                    std::any_of(in.begin(), in.end(), [&](const Polyline& q) {
                        return std::hypot(q.front().x - end.x, q.front().y - end.y) < 1e-4 ||
                               std::hypot(q.back().x - end.x, q.back().y - end.y) < 1e-4;
                    });
                bool onCut = false;
                for (const Pt& cut : c.cuts)
                    onCut = onCut || std::hypot(cut.x - end.x, cut.y - end.y) < 1e-3;
                EXPECT_TRUE(known && (isOriginalEnd || onCut)) << end.x << "," << end.y;
            }
    }
    // Under 4 records the file is copied as it is.
    const std::vector<TVectorRecord> three = {R(11, 0, 0), R(10, 1, 1), R(10, 0.0005f, 0)};
    WriteRecords("In.TMP", three);
    SplitContoursAtCrossings(WorkFile("In.TMP").view(), WorkFile("Out.TMP").view());
    EXPECT_TRUE(SameRecords(ReadRecords("Out.TMP"), three));
}

TEST_F(CrossingSplit, TheCommandCutsTheSelectionWithOneUndo) {
    WriteRecords(Sel(), Chain({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}));
    Drawing.MarkActive = 1;
    const auto before = Snapshot();
    Run(59);
    EXPECT_EQ(test::PathsOf(ReadRecords(Sel())).size(), 3u);
    EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0)));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

// 151 lines across 151 lines cross 22,801 times: more than the search keeps. It is a failure,
// told, and the selection stays as it was.
TEST_F(CrossingSplit, TooManyCrossingsAreAFailureNotASplit) {
    std::vector<Polyline> grid;
    for (int k = 0; k <= 150; ++k) {
        grid.push_back({{-1, k * 0.2}, {31, k * 0.2}});
        grid.push_back({{k * 0.2, -1}, {k * 0.2, 31}});
    }
    WriteRecords(Sel(), RecordsOf(grid));
    Drawing.MarkActive = 1;
    const std::string selection = ReadFile(Sel());
    AnswerBoxes();
    Run(59);
    EXPECT_NE(TakeBox().find(GetText(4206, -39).str()), std::string::npos);
    EXPECT_EQ(ReadFile(Sel()), selection);
    EXPECT_EQ(Drawing.MarkActive, 1);

    WriteRecords("In.TMP", RecordsOf(grid));
    uint8_t status = 0;
    SplitContoursChecked(WorkFile("In.TMP").view(), WorkFile("Out.TMP").view(), status);
    EXPECT_EQ(ResultCode, kTooManyCrossings);
    EXPECT_EQ(status, 3);
    ResultCode = 0;
}

// Esc during the search, confirmed: a failure told, the selection as it was; Esc declined: the
// cut goes on.
TEST_F(CrossingSplit, EscIsAFailureNotASplit) {
    const auto bow = Chain({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    struct Case {
        const char* answer; // to the question whether to stop
        size_t paths;
        int message;
    };
    for (const Case& c : {Case{"\r", 1, 4207}, Case{"n", 3, 0}}) {
        SCOPED_TRACE(c.answer);
        WriteRecords(Sel(), bow);
        Drawing.MarkActive = 1;
        Host().ScriptKey(Key(host::VkEscape, 1));
        if (c.answer[0] == '\r')
            Host().ScriptKey(Key(host::VkReturn, 28));
        else
            Host().ScriptText(c.answer);
        if (c.message) AnswerBoxes(1);
        Run(59);
        EXPECT_EQ(test::PathsOf(ReadRecords(Sel())).size(), c.paths);
        const std::string box = TakeBox();
        if (c.message) {
            EXPECT_NE(box.find(GetText(c.message, -39).str()), std::string::npos) << box;
        }
        EXPECT_EQ(Drawing.MarkActive, 1);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
