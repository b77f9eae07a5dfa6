// The groove lines of a relief and their traced outline, and the closing of a relief box by a tool.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Reference.h"

#include "platform/HMessages.h"
#include "relief/core/ReliefGrooves.h"
#include "relief/machining/ReliefAreaClosing.h"
#include "state/ProgramState.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The six points of each line (outer to inner, then inner to outer), the centre left out.
struct TLinePoints {
    int dx[6], dy[6];
};
constexpr TLinePoints kLine[6] = {
    {{-3, -2, -1, 1, 2, 3}, {0, 0, 0, 0, 0, 0}},    {{0, 0, 0, 0, 0, 0}, {-3, -2, -1, 1, 2, 3}},
    {{-3, -2, -1, 1, 2, 3}, {-3, -2, -1, 1, 2, 3}}, {{-3, -2, -1, 1, 2, 3}, {3, 2, 1, -1, -2, -3}},
    {{-2, -1, -1, 1, 1, 2}, {-3, -2, -1, 1, 2, 3}}, {{-3, -2, -1, 1, 2, 3}, {-2, -1, -1, 1, 1, 2}},
};

// A 7 x 7 relief at height 0 whose first n lines through the centre fall 3, 2, 1 towards it and
// rise 1, 2, 3 after it: a valley along exactly those lines.
TRows ValleyAlong(int n) {
    TRows rows(7, std::vector<int16_t>(7, 0));
    const int16_t step[6] = {3, 2, 1, 1, 2, 3};
    for (int l = 0; l < n; ++l)
        for (int k = 0; k < 6; ++k)
            rows[size_t(3 + kLine[l].dy[k])][size_t(3 + kLine[l].dx[k])] = step[k];
    return rows;
}

int CountAtCentre(const TRows& rows) {
    TGrooveWindow w;
    for (size_t k = 0; k < 7; ++k) w[k] = rows[k].data();
    return GrooveLineCount(w, 3);
}

TEST(ReliefGrooveLines, CountTheLinesAlongWhichTheHeightsFallAndRiseAgain) {
    for (int n = 0; n <= 6; ++n) EXPECT_EQ(CountAtCentre(ValleyAlong(n)), n) << n;
    // A pit: every line falls to the point and rises after it.
    TRows pit(7, std::vector<int16_t>(7, 10));
    pit[3][3] = 0;
    EXPECT_EQ(CountAtCentre(pit), 12);
    // A peak and a vertical step are no valley.
    TRows peak(7, std::vector<int16_t>(7, 0));
    peak[3][3] = 10;
    EXPECT_EQ(CountAtCentre(peak), 0);
    TRows step(7, std::vector<int16_t>(7, 0));
    for (auto& r : step) std::fill(r.begin() + 4, r.end(), int16_t(10));
    EXPECT_EQ(CountAtCentre(step), 0);
    // The foot of a ramp is: flat on one side, rising strictly on the other.
    TRows ramp(7, std::vector<int16_t>(7, 0));
    for (auto& r : ramp)
        for (int c = 4; c < 7; ++c) r[size_t(c)] = int16_t(5 * (c - 3));
    EXPECT_GT(CountAtCentre(ramp), 0);
}

class ReliefGrooveFiles : public SessionTest {
  protected:
    TReliefFileContents Grooves(const TRows& rows, int threshold) {
        WriteFile("SRC.TMR", ReliefBytes(rows, 0.5f, 0.01f));
        TNoProgress none;
        bool cancelled = true;
        EXPECT_EQ(DetectReliefGrooves(Path("SRC.TMR").string(), Path("GRV.TMR").string(), threshold,
                                      none, cancelled),
                  TReliefKernelError::None);
        EXPECT_FALSE(cancelled);
        return ReadRelief(ReadFile("GRV.TMR"));
    }
};

TEST_F(ReliefGrooveFiles, MarkAPointWhenMoreLinesThanTheThresholdShowAValley) {
    struct Case {
        int lines, threshold;
        bool marked;
    };
    const Case cases[] = {{1, 0, true}, {0, 0, false}, {6, 5, true}, {5, 5, false},
                          {4, 3, true}, {4, 4, false}, {6, 9, true}, {1, -2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, threshold " + std::to_string(c.threshold));
        const TReliefFileContents g = Grooves(ValleyAlong(c.lines), c.threshold);
        ASSERT_EQ(g.Rows.size(), 7u);
        EXPECT_EQ(g.Rows[3][3], c.marked ? 1000 : 0);
        // Held to 0 .. 5, a threshold beyond them acts as the nearest.
        int marks = 0;
        for (const auto& r : g.Rows)
            for (int16_t v : r) marks += v != 0;
        EXPECT_EQ(marks, c.marked ? 1 : 0);
    }
}

TEST_F(ReliefGrooveFiles, AGrooveReliefKeepsThePlaceAndMarksNothingNearTheBorder) {
    // A V-shaped valley down column 10, over the whole height of a 21 x 12 relief.
    TRows rows(12, std::vector<int16_t>(21));
    for (auto& r : rows)
        for (int c = 0; c < 21; ++c) r[size_t(c)] = int16_t(40 * std::abs(c - 10));
    const TReliefFileContents g = Grooves(rows, 1);
    const TReliefFileContents source = ReadRelief(ReadFile("SRC.TMR"));
    ASSERT_EQ(g.Rows.size(), 12u);
    EXPECT_EQ(g.Size, 128 + 12 * 21 * 2u);
    EXPECT_EQ(+g.Header.MinHeight, 0);
    EXPECT_EQ(+g.Header.MaxHeight, 1000);
    EXPECT_FLOAT_EQ(+g.Header.ZStep, 0.001f);
    EXPECT_FLOAT_EQ(+g.Header.ZOffset, 0);
    EXPECT_FLOAT_EQ(+g.Header.OriginX, +source.Header.OriginX);
    EXPECT_FLOAT_EQ(+g.Header.OriginY, +source.Header.OriginY);
    EXPECT_FLOAT_EQ(+g.Header.PitchX, +source.Header.PitchX);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 21; ++c)
            EXPECT_EQ(g.Rows[size_t(r)][size_t(c)], c == 10 && r >= 3 && r <= 8 ? 1000 : 0)
                << r << ", " << c;
    // Too narrow and too low for the lines: zeros only, as many rows as the source.
    for (const auto& [height, width] : {std::pair{6, 21}, std::pair{12, 6}, std::pair{2, 3}}) {
        TRows small(size_t(height), std::vector<int16_t>(size_t(width), 0));
        small[size_t(height / 2)][size_t(width / 2)] = -50;
        const TReliefFileContents s = Grooves(small, 0);
        ASSERT_EQ(s.Rows.size(), size_t(height));
        EXPECT_EQ(s.Size, 128 + size_t(height * width * 2));
        for (const auto& r : s.Rows) EXPECT_EQ(std::count(r.begin(), r.end(), 0), width);
    }
}

// Cancels when asked for the n-th time.
class TCancelAt final : public TProgress {
  public:
    explicit TCancelAt(int n) : n_(n) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return --n_ <= 0; }

  private:
    int n_;
};

TEST_F(ReliefGrooveFiles, ACancelledScanLeavesTheRowsNotScannedWithoutGrooves) {
    TRows rows(14, std::vector<int16_t>(15));
    for (auto& r : rows)
        for (int c = 0; c < 15; ++c) r[size_t(c)] = int16_t(30 * std::abs(c - 7));
    WriteFile("SRC.TMR", ReliefBytes(rows));
    TCancelAt cancel(3);
    bool cancelled = false;
    ASSERT_EQ(DetectReliefGrooves(Path("SRC.TMR").string(), Path("GRV.TMR").string(), 1, cancel,
                                  cancelled),
              TReliefKernelError::None);
    EXPECT_TRUE(cancelled);
    const TReliefFileContents g = ReadRelief(ReadFile("GRV.TMR"));
    ASSERT_EQ(g.Rows.size(), 14u);
    for (int r = 0; r < 14; ++r) EXPECT_EQ(g.Rows[size_t(r)][7], r == 3 || r == 4 ? 1000 : 0) << r;
    // No relief, no grooves file.
    WriteFile("EMPTY.TMR", std::string(128, '\0'));
    TNoProgress none;
    EXPECT_NE(DetectReliefGrooves(Path("EMPTY.TMR").string(), Path("G2.TMR").string(), 1, none,
                                  cancelled),
              TReliefKernelError::None);
    EXPECT_FALSE(std::filesystem::exists(Path("G2.TMR")));
}

// ---- The traced outline --------------------------------------------------------------------

struct TPath {
    std::vector<std::pair<double, double>> points;
};

std::vector<TPath> Paths(const std::string& bytes) {
    std::vector<TPath> paths;
    for (size_t at = 0; at + sizeof(TVectorRecord) <= bytes.size(); at += sizeof(TVectorRecord)) {
        TVectorRecord r;
        std::memcpy(&r, bytes.data() + at, sizeof r);
        if (r.Op == OpMove || paths.empty()) paths.emplace_back();
        if (r.Op == OpMove || r.Op == OpLine)
            paths.back().points.emplace_back(double(r.X), double(r.Y));
    }
    return paths;
}

class ReliefGrooveOutline : public SessionTest {
  protected:
    // The outline of the relief at threshold 1, traced from its groove relief.
    std::vector<TPath> Outline(const TReliefHeader& header, const TRows& rows) {
        WriteFile("SRC.TMR", Bytes(header, rows));
        TNoProgress none;
        bool cancelled = false;
        EXPECT_EQ(DetectReliefGrooves(Path("SRC.TMR").string(), Path("GRV.TMR").string(), 1, none,
                                      cancelled),
                  TReliefKernelError::None);
        const std::string grooves = Path("GRV.TMR").string(), bitmap = Path("S0.TMP").string(),
                          swap = Path("S1.TMP").string(), out = Path("OUT.TMP").string();
        TGrooveOutlineRequest r;
        r.Grooves = grooves;
        r.Bitmap = bitmap;
        r.Swap = swap;
        r.Output = out;
        EXPECT_TRUE(TraceGrooveOutline(r, none).Traced());
        return Paths(ReadFile("OUT.TMP"));
    }
};

// A point of a path counts as on the line when it lies within this of it (mm): the groove is
// marked on the grid point at the foot, and the trace goes through pixel centres.
constexpr double kOnLine = 0.75;

// The points along a path every 0.1 mm, its vertices included.
std::vector<std::pair<double, double>> Along(const TPath& p) {
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i + 1 < p.points.size(); ++i) {
        const auto [x0, y0] = p.points[i];
        const auto [x1, y1] = p.points[i + 1];
        const int n = std::max(1, int(std::hypot(x1 - x0, y1 - y0) / 0.1));
        for (int k = 0; k < n; ++k)
            out.emplace_back(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n);
    }
    if (!p.points.empty()) out.push_back(p.points.back());
    return out;
}

// Twice the signed area: negative for a path that runs clockwise.
double SignedArea(const TPath& p) {
    double a = 0;
    for (size_t i = 0; i + 1 < p.points.size(); ++i)
        a +=
            p.points[i].first * p.points[i + 1].second - p.points[i + 1].first * p.points[i].second;
    return a / 2;
}

bool Closed(const TPath& p) {
    return p.points.size() > 2 && p.points.front() == p.points.back();
}

double Degrees(double x, double y) {
    return std::atan2(y, x) * 180 / std::numbers::pi + 180;
}

TEST_F(ReliefGrooveOutline, OfAConeIsTheCircleOfItsFoot) {
    // A cone 8 mm high with a foot of radius 10 mm around (30, 20), 0.5 mm pitch.
    constexpr double cx = 30, cy = 20, radius = 10;
    TRows rows(81, std::vector<int16_t>(81, 0));
    for (int r = 0; r < 81; ++r)
        for (int c = 0; c < 81; ++c) {
            const double x = 10 + c * 0.5, y = 0 + (80 - r) * 0.5;
            const double d = std::hypot(x - cx, y - cy);
            if (d < radius) rows[size_t(r)][size_t(c)] = int16_t(std::lround((radius - d) * 80));
        }
    const std::vector<TPath> paths = Outline(HeaderFor(rows, 0.5f, 10, 0, 0, 800), rows);
    // One closed path round the foot, clockwise as outlines run.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(Closed(paths[0]));
    EXPECT_NEAR(SignedArea(paths[0]), -std::numbers::pi * radius * radius,
                0.1 * std::numbers::pi * radius * radius);
    std::vector<bool> sector(36, false);
    for (const auto& [x, y] : Along(paths[0])) {
        EXPECT_NEAR(std::hypot(x - cx, y - cy), radius, kOnLine) << x << ", " << y;
        sector[size_t(std::min(35, int(Degrees(x - cx, y - cy) / 10)))] = true;
    }
    EXPECT_EQ(std::count(sector.begin(), sector.end(), true), 36);
}

TEST_F(ReliefGrooveOutline, OfABoxWithAHoleIsTheFootOfItsWallsAndTheFloorOfItsHole) {
    // A square block around (25, 25): its walls slope from the foot at 12 mm from the centre up
    // to its top at 9 mm; a round hole in it from the top at 6 mm down to its floor at 3 mm.
    constexpr double cx = 25, cy = 25;
    auto height = [](double x, double y) {
        const double d = std::max(std::abs(x - cx), std::abs(y - cy));
        const double r = std::hypot(x - cx, y - cy);
        if (d >= 12) return 0.0;
        if (d >= 9) return (12 - d) * 100;
        if (r >= 6) return 300.0;
        if (r >= 3) return (r - 3) * 100;
        return 0.0;
    };
    TRows rows(101, std::vector<int16_t>(101, 0));
    for (int r = 0; r < 101; ++r)
        for (int c = 0; c < 101; ++c)
            rows[size_t(r)][size_t(c)] = int16_t(std::lround(height(c * 0.5, (100 - r) * 0.5)));
    const std::vector<TPath> paths = Outline(HeaderFor(rows, 0.5f, 0, 0, 0, 300), rows);
    // Two closed paths: the foot's square and, inside it, the floor's circle.
    ASSERT_EQ(paths.size(), 2u);
    const bool outerFirst = std::abs(SignedArea(paths[0])) > std::abs(SignedArea(paths[1]));
    const TPath& outer = paths[outerFirst ? 0 : 1];
    const TPath& inner = paths[outerFirst ? 1 : 0];
    EXPECT_TRUE(Closed(outer));
    EXPECT_TRUE(Closed(inner));
    EXPECT_NEAR(SignedArea(outer), -24.0 * 24.0, 0.1 * 24 * 24);
    // Each groove line is a stroke of its own, so the floor's circle runs clockwise as well.
    EXPECT_NEAR(SignedArea(inner), -std::numbers::pi * 9, 0.3 * std::numbers::pi * 9);
    std::vector<bool> outerSides(8, false), innerSides(8, false);
    for (const auto& [x, y] : Along(outer)) {
        EXPECT_NEAR(std::max(std::abs(x - cx), std::abs(y - cy)), 12, kOnLine) << x << ", " << y;
        outerSides[size_t(std::min(7, int(Degrees(x - cx, y - cy) / 45)))] = true;
    }
    for (const auto& [x, y] : Along(inner)) {
        EXPECT_NEAR(std::hypot(x - cx, y - cy), 3, kOnLine) << x << ", " << y;
        innerSides[size_t(std::min(7, int(Degrees(x - cx, y - cy) / 45)))] = true;
    }
    EXPECT_EQ(std::count(outerSides.begin(), outerSides.end(), true), 8);
    EXPECT_EQ(std::count(innerSides.begin(), innerSides.end(), true), 8);
}

// ---- The closing of a box ------------------------------------------------------------------

// 0.25 mm pitch, flat ground at 400 steps of 0.01 mm with grooves across it.
TReliefGrid Ground(int rows, int columns) {
    TReliefGrid g;
    g.Rows.assign(size_t(rows), std::vector<int16_t>(size_t(columns), 400));
    g.Header = HeaderFor(g.Rows, 0.25f, 0, 0, 400, 400);
    return g;
}

// A groove down the columns [first, last] at floor.
void Groove(TReliefGrid& g, int first, int last, int16_t floor) {
    for (auto& r : g.Rows)
        for (int c = first; c <= last; ++c) r[size_t(c)] = floor;
    RecomputeGridRange(g);
}

TEST(ReliefAreaClosing, FillsWhatTheToolCannotReachAndKeepsTheRest) {
    const TToolShape tool = ClosingTool(0, 1.0f);
    EXPECT_FLOAT_EQ(tool.TipRadius, 1.0f);
    EXPECT_FLOAT_EQ(tool.CutterRadius, 1.0f);
    EXPECT_FLOAT_EQ(tool.BallRadius, 0.0f);
    EXPECT_FLOAT_EQ(ClosingTool(1, 2.0f).BallRadius, 2.0f);
    TNoProgress none;
    // Flat ground stays flat.
    TReliefGrid flat = Ground(20, 30), closed;
    ASSERT_EQ(CloseReliefGrid(flat, closed, tool, none), TToolOffsetError::None);
    EXPECT_EQ(closed.Rows, flat.Rows);
    // A groove 1 mm wide between its rims (3 points at 0.25 mm: the rims 1 mm apart) fills up to
    // the rims; one 3 mm wide (11 points, rims 3 mm apart), wider than the tool, stays; the step
    // down to a lower ground on the right stays too.
    TReliefGrid g = Ground(24, 80);
    Groove(g, 10, 12, 100);
    Groove(g, 30, 40, 100);
    Groove(g, 60, 79, 150);
    ASSERT_EQ(CloseReliefGrid(g, closed, tool, none), TToolOffsetError::None);
    for (size_t r = 0; r < g.Rows.size(); ++r)
        for (size_t c = 0; c < 80; ++c) {
            const int16_t expected = c >= 10 && c <= 12 ? 400 : g.Rows[r][c];
            ASSERT_EQ(closed.Rows[r][c], expected) << r << ", " << c;
        }
    EXPECT_EQ(+closed.Header.MinHeight, 100);
    EXPECT_EQ(+closed.Header.MaxHeight, 400);
}

TEST(ReliefAreaClosing, TheToolReachesItsRadiusAndNoFurther) {
    // A pit of one point: filled. Then a round hole: a hole of radius r fills where the tool
    // (radius 1 mm) does not fit, so a hole wider than the tool keeps its floor where a disc of
    // the tool fits inside it.
    TNoProgress none;
    const TToolShape tool = ClosingTool(0, 1.0f);
    for (double holeRadius : {0.6, 0.9, 1.6, 2.5}) {
        SCOPED_TRACE(holeRadius);
        TReliefGrid g = Ground(41, 41);
        for (int r = 0; r < 41; ++r)
            for (int c = 0; c < 41; ++c)
                if (std::hypot((r - 20) * 0.25, (c - 20) * 0.25) <= holeRadius)
                    g.Rows[size_t(r)][size_t(c)] = 0;
        RecomputeGridRange(g);
        TReliefGrid closed;
        ASSERT_EQ(CloseReliefGrid(g, closed, tool, none), TToolOffsetError::None);
        for (int r = 0; r < 41; ++r)
            for (int c = 0; c < 41; ++c) {
                const double d = std::hypot((r - 20) * 0.25, (c - 20) * 0.25);
                const int16_t v = closed.Rows[size_t(r)][size_t(c)];
                if (d > holeRadius) {
                    EXPECT_EQ(v, 400) << r << ", " << c;
                } else if (holeRadius < 1.0) {
                    EXPECT_EQ(v, 400) << "a hole narrower than the tool fills " << r << ", " << c;
                } else if (d <= holeRadius - 1.0) {
                    // A disc of the tool's radius around the centre lies in the hole.
                    EXPECT_EQ(v, 0) << r << ", " << c;
                }
            }
    }
}

class ReliefAreaClosingFile : public SessionTest {};

TEST_F(ReliefAreaClosingFile, ChangesTheReliefOnlyInsideTheBoxClampedToIt) {
    TReliefGrid g = Ground(20, 60);
    Groove(g, 10, 12, 100);
    Groove(g, 50, 52, 100);
    g.Rows[5][30] = kEmptyReliefHeight; // a point without height outside the narrow grooves
    g.Header.ZOffset = -3.5f;
    WriteFile("WORK.TMR", Bytes(g.Header, g.Rows));
    TNoProgress none;
    // The box holds the second groove and reaches beyond the relief's last column and row.
    const TReliefClosingResult r =
        CloseReliefArea(Path("WORK.TMR").string(), Path("PART.TMR").string(), {40, 2, 99, 99},
                        ClosingTool(0, 1.0f), none);
    ASSERT_EQ(r.Relief, TReliefKernelError::None);
    ASSERT_EQ(r.Offset, TToolOffsetError::None);
    const TReliefFileContents after = ReadRelief(ReadFile("WORK.TMR"));
    ASSERT_EQ(after.Rows.size(), 20u);
    for (size_t row = 0; row < 20; ++row)
        for (size_t c = 0; c < 60; ++c) {
            const bool filled = row >= 2 && c >= 50 && c <= 52;
            EXPECT_EQ(after.Rows[row][c], filled ? 400 : g.Rows[row][c]) << row << ", " << c;
        }
    EXPECT_FLOAT_EQ(+after.Header.ZOffset, -3.5f);
    EXPECT_EQ(+after.Header.MinHeight, 100);
    EXPECT_EQ(+after.Header.MaxHeight, 400);
    // A box beside the relief holds none of its points: nothing changes.
    const std::string before = ReadFile("WORK.TMR");
    EXPECT_EQ(CloseReliefArea(Path("WORK.TMR").string(), Path("PART.TMR").string(), {70, 0, 80, 10},
                              ClosingTool(0, 1.0f), none)
                  .Relief,
              TReliefKernelError::NothingToCut);
    EXPECT_EQ(ReadFile("WORK.TMR"), before);
}

// ---- The commands --------------------------------------------------------------------------

class ReliefOutlineCommands : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(kClip), sizeof kClip));
        clip_ = ReadFile(kVekArZw);
    }
    void Threshold(const char* value, host::Framebuffer* grab = nullptr) {
        Host().ScriptWait(150);
        if (grab) Host().ScriptCall([this, grab] { *grab = Host().Fb(); });
        if (value) {
            Host().ScriptText(value);
            Host().ScriptKey(Key(host::VkReturn, 28));
        } else {
            Host().ScriptKey(Key(host::VkEscape, 1));
        }
        Host().ScriptWait(20);
    }
    static constexpr TVectorRecord kClip[2] = {{OpMove, 1, 1, 0}, {OpLine, 2, 2, 0}};
    std::string clip_;
};

TEST_F(ReliefOutlineCommands, TheOutlineOfTheDomeReplacesTheClipboardAndLeavesTheRelief) {
    host::Framebuffer dialog;
    Threshold("1", &dialog);
    Run(1778);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    const std::vector<TPath> paths = Paths(ReadFile(kVekArZw));
    ASSERT_FALSE(paths.empty());
    // The dome's foot: the ellipse of semi-axes 20 and 12.5 mm around (45, 25).
    size_t points = 0;
    for (const TPath& p : paths)
        for (const auto& [x, y] : Along(p)) {
            const double e = std::hypot((x - 45) / 20, (y - 25) / 12.5);
            EXPECT_NEAR(e, 1.0, 0.06) << x << ", " << y;
            ++points;
        }
    EXPECT_GT(points, 20u);
    EXPECT_EQ(ReadFile(kScanBitmapFile), "");
    EXPECT_EQ(ReadFile(kVekAR1), "");
    ASSERT_GT(dialog.width, 0);
    if (!MatchReferencePicture(dialog, "tests/relief/data/ReliefOutlineThreshold.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefOutlineCommands, ACancelNoReliefOrNothingToTraceLeaveReliefAndClipboard) {
    // The threshold dialog cancelled.
    Threshold(nullptr);
    Run(1778);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    EXPECT_EQ(ReadFile(kVekArZw), clip_);
    // A flat relief has no groove.
    TRows flat(20, std::vector<int16_t>(30, 7));
    const std::string flatRelief = Bytes(HeaderFor(flat, 0.5f, 20, 10, 7, 7), flat);
    WriteFile(kWorkReliefFile, flatRelief);
    Threshold("0");
    Run(1778);
    EXPECT_EQ(ReadFile(kWorkReliefFile), flatRelief);
    EXPECT_EQ(ReadFile(kVekArZw), clip_);
    // No working relief: message 42, for either command.
    for (uint16_t command : {uint16_t(1778), uint16_t(1783)}) {
        WriteFile(kWorkReliefFile, "");
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Run(command);
        EXPECT_EQ(Messages.LastBoxText, GetText(42, -39).str());
        EXPECT_EQ(ReadFile(kWorkReliefFile), "");
        EXPECT_EQ(ReadFile(kVekArZw), clip_);
    }
}

TEST_F(ReliefOutlineCommands, TheClosedBoxFillsTheNarrowGrooveOnlyAndCanBeUndone) {
    // Flat ground at 500 over the view's relief, with a groove 1 mm wide down x = 30 and one
    // 4 mm wide down x = 50.
    TRows rows(61, std::vector<int16_t>(121, 500));
    for (auto& r : rows) {
        for (int c = 19; c <= 20; ++c) r[size_t(c)] = 100; // x 29.5 .. 30
        for (int c = 58; c <= 64; ++c) r[size_t(c)] = 100; // x 49 .. 52
    }
    const std::string before = Bytes(HeaderFor(rows, 0.5f, 20, 10, 100, 500), rows);
    WriteFile(kWorkReliefFile, before);
    // A box dragged over both grooves, from (25, 15) to (60, 30).
    MoveTo(25, 15);
    Button(25, 15, host::MouseButton::Left, true);
    Host().ScriptWait(300);
    MoveTo(60, 30);
    Button(60, 30, host::MouseButton::Left, false);
    Run(1783);
    const TReliefFileContents after = Work();
    ASSERT_EQ(after.Rows.size(), 61u);
    for (int r = 0; r < 61; ++r)
        for (int c = 0; c < 121; ++c) {
            const double x = 20 + c * 0.5, y = 10 + (60 - r) * 0.5;
            const bool inBox = x >= 25 && x <= 60 && y >= 15 && y <= 30;
            const int16_t expected =
                inBox && (c == 19 || c == 20) ? 500 : rows[size_t(r)][size_t(c)];
            ASSERT_EQ(after.Rows[size_t(r)][size_t(c)], expected) << x << ", " << y;
        }
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), before);
    ExpectUndoneTo(before);
    // The right button instead of the rectangle: nothing changes.
    ClickAt(40, 20, host::MouseButton::Right);
    Run(1783);
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
