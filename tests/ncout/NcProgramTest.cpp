// Whole runs of the NC writer: a path file with lines, arcs and two tools at two depths becomes
// a program in every dialect; for the ISO-like dialects a small G-code reader replays the
// program and its cutting moves must be the input path.
#include "kernel/ToolTable.h"
#include "ncout/DINISO_tables.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/ncout/NcFixture.h"
#include "tests/ncout/NcReplay.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

const std::regex kBlockNumber("^N[0-9]+ ");

TEST_F(NcTest, EveryDialectWritesTheProgramAndTheIsoDialectsCommandTheInputPath) {
    const std::vector<TVectorRecord> path = PathFile();
    const std::vector<TCut> expected = ExpectedCuts(path);
    ASSERT_EQ(expected.size(), 10u);
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 125; ++c) codes.push_back(c);
    codes.push_back(999);
    int isoChecked = 0;
    for (int32_t code : codes) {
        for (uint8_t centreAbsolute : {uint8_t{2}, uint8_t{1}}) {
            const bool switchesFamily = DialectValue(NcTable::ArcFamily, code) == FamAOrC;
            if (centreAbsolute == 1 && !switchesFamily) continue;
            WriteRecords(kVekAR1, path);
            TNcOutputSettings g = Settings();
            g.ArcCentreAbsolute = centreAbsolute;
            g.BlockNumbering = 1;
            Store(g);
            PendingErrorCode = Code(ErrorCode::None);
            const NcRunResult result = WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, code);
            ASSERT_EQ(result, NcRunResult::Written) << "code " << code;
            EXPECT_EQ(PendingErrorCode, 0) << "code " << code;
            const std::string program = ReadFile("OUT.NC");
            ASSERT_FALSE(program.empty()) << "code " << code;
            EXPECT_EQ(program.find("-9999"), std::string::npos)
                << "code " << code << " wrote an unknown position";
            EXPECT_EQ(ReadFile(kVekAR2), "") << "code " << code;
            EXPECT_EQ(ReadFile(kVekAR3), "") << "code " << code;
            // A comment in parentheses closes once, at its end, whatever the names in it hold (a
            // dialect may leave it open to the end of the line).
            std::istringstream lines(program);
            for (std::string line; std::getline(lines, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                line = std::regex_replace(line, kBlockNumber, "");
                if (line.size() >= 2 && line.substr(line.size() - 2) == " *")
                    line.resize(line.size() - 2);
                if (!line.empty() && line[0] == '(' && line.find(')') != std::string::npos) {
                    EXPECT_EQ(line.find(')'), line.size() - 1) << "code " << code << ": " << line;
                }
            }
            if (!IsIsoLike(code)) continue;
            ++isoChecked;
            const TReplay replay = Replay(program, code, RelativeCentre(code, centreAbsolute));
            // Dialect 46 writes its input turned by a quarter turn.
            std::vector<TCut> wanted = expected;
            auto turn = [](double& x, double& y) {
                const double t = x;
                x = -y, y = t;
            };
            if (code == 46)
                for (TCut& c : wanted) turn(c.x0, c.y0), turn(c.x1, c.y1), turn(c.cx, c.cy);
            ASSERT_EQ(replay.cuts.size(), expected.size()) << "code " << code << "\n" << program;
            for (size_t k = 0; k < expected.size(); ++k) {
                const TCut& e = wanted[k];
                const TCut& c = replay.cuts[k];
                SCOPED_TRACE("code " + std::to_string(code) + " cut " + std::to_string(k));
                EXPECT_EQ(c.kind, e.kind);
                EXPECT_NEAR(c.x0, e.x0, 0.001);
                EXPECT_NEAR(c.y0, e.y0, 0.001);
                EXPECT_NEAR(c.x1, e.x1, 0.001);
                EXPECT_NEAR(c.y1, e.y1, 0.001);
                EXPECT_NEAR(c.depth, e.depth, 0.001);
                if (e.kind != 'L') {
                    EXPECT_NEAR(c.cx, e.cx, 0.001);
                    EXPECT_NEAR(c.cy, e.cy, 0.001);
                }
            }
            // No rapid runs through the work, and the tool goes down only at the path starts:
            // after each tool change it is first brought to the next path's start.
            EXPECT_TRUE(replay.rapidsInTheWork.empty())
                << "code " << code << ": " << replay.rapidsInTheWork.front();
            std::vector<std::array<double, 2>> starts = {{0, 0}, {70, 15}, {10, 50}};
            if (code == 46)
                for (auto& p : starts) turn(p[0], p[1]);
            ASSERT_EQ(replay.plunges.size(), starts.size()) << "code " << code << "\n" << program;
            for (size_t k = 0; k < starts.size(); ++k) {
                EXPECT_NEAR(replay.plunges[k][0], starts[k][0], 0.001) << "code " << code;
                EXPECT_NEAR(replay.plunges[k][1], starts[k][1], 0.001) << "code " << code;
            }
            // Each path is reached by a rapid to its start before it is cut.
            for (auto start : {std::pair<double, double>{0, 0}, {70, 15}, {10, 50}}) {
                if (code == 46) turn(start.first, start.second);
                const bool reached = std::any_of(
                    replay.rapidTargets.begin(), replay.rapidTargets.end(), [&](auto p) {
                        return std::fabs(p.first - start.first) < 0.001 &&
                               std::fabs(p.second - start.second) < 0.001;
                    });
                EXPECT_TRUE(reached)
                    << "code " << code << " never rapids to " << start.first << "," << start.second;
            }
            // A program that starts the spindle starts it again after a tool change (M6)
            // stopped it, before the next cut; a dialect that calls its tools by number names
            // the new one (the tools of the others are named otherwise, or changed outside the
            // program).
            ASSERT_EQ(replay.cutSpindleStopped.size(), expected.size()) << "code " << code;
            for (size_t k = 0; k < expected.size(); ++k)
                EXPECT_FALSE(replay.cutSpindleStopped[k])
                    << "code " << code << " cut " << k << " with the spindle stopped\n"
                    << program;
            const int32_t call = DialectValue(NcTable::ToolCall, code);
            if (call != TcEmpty && call != TcName && call != Tc40 && code != 122)
                EXPECT_NE(replay.cutTools.front(), replay.cutTools.back())
                    << "code " << code << " cuts with tool 2 in tool " << replay.cutTools.front()
                    << "\n"
                    << program;
        }
    }
    EXPECT_GE(isoChecked, 60);
}

// The program of the two-tool path file in every dialect, byte for byte as tests/ncout/golden
// keeps it, so that a change to one dialect is seen to leave the others as they were. With
// VUMO_WRITE_GOLDEN set the test writes the files instead.
TEST_F(NcTest, EveryDialectWritesItsGoldenProgram) {
    const std::filesystem::path folder = std::filesystem::path(SourceDir()) / "tests/ncout/golden";
    const bool write = std::getenv("VUMO_WRITE_GOLDEN") != nullptr;
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 125; ++c) codes.push_back(c);
    codes.push_back(999);
    for (int32_t code : codes) {
        WriteRecords(kVekAR1, PathFile());
        TNcOutputSettings g = Settings();
        g.BlockNumbering = 1;
        Store(g);
        ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, code), NcRunResult::Written)
            << "code " << code;
        const std::string program = ReadFile("OUT.NC");
        const std::filesystem::path file = folder / ("two_tools_" + std::to_string(code) + ".nc");
        if (write) {
            std::ofstream(file, std::ios::binary) << program;
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::ostringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(program, golden.str()) << "code " << code;
    }
}

// A tool that cuts at the surface (depth 0, a pen or a laser) writes its Z word as a plain zero in
// every dialect: a depth negated into the word must not carry a sign ("Z-0", "Z+-0").
TEST_F(NcTest, ADepthOfZeroIsWrittenWithoutASignInEveryDialect) {
    std::vector<TVectorRecord> f = ToolBlock(1, 0.0f, 2.0f, 0.6f, 0.3f, 12000, "PEN");
    for (const TVectorRecord& r : Square(0, 0, 20)) f.push_back(r);
    f.push_back(R(OpToolEnd));
    const std::regex signedZero("[A-Z] ?[+]?-0+[.]?0*(?![0-9.])");
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 125; ++c) codes.push_back(c);
    codes.push_back(999);
    NcAnswers::yes = true; // the question about a tool at depth 0
    int zeroDepths = 0;
    for (const int32_t code : codes) {
        WriteRecords(kVekAR1, f);
        PendingErrorCode = Code(ErrorCode::None);
        ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, code), NcRunResult::Written)
            << "code " << code;
        const std::string program = ReadFile("OUT.NC");
        std::smatch m;
        EXPECT_FALSE(std::regex_search(program, m, signedZero))
            << "code " << code << " writes " << m.str() << "\n"
            << program;
        if (IsIsoLike(code) && std::regex_search(program, std::regex("Z0[^.0-9]"))) ++zeroDepths;
    }
    EXPECT_GE(zeroDepths, 60); // the ISO-like dialects do write the cutting depth 0
}

TEST_F(NcTest, AFlattenedCircleIsWrittenAsArcsThatEndWhereItEnds) {
    std::vector<TVectorRecord> f = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
    const double pi = 3.14159265358979;
    TVectorRecord last{};
    for (int k = 0; k <= 300; ++k) {
        const double a = 2 * pi * k / 300 + 0.1;
        last = R(k == 0 ? OpMove : OpLine, static_cast<float>(50 + 15 * std::cos(a)),
                 static_cast<float>(40 + 15 * std::sin(a)));
        f.push_back(last);
    }
    f.push_back(R(OpToolEnd));
    WriteRecords(kVekAR1, f);
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::Written);
    const std::string program = ReadFile("OUT.NC");
    const TReplay replay = Replay(program, 0, true);
    ASSERT_GE(replay.cuts.size(), 2u);
    ASSERT_LE(replay.cuts.size(), 6u);
    for (const TCut& c : replay.cuts) {
        EXPECT_EQ(c.kind, 'C');
        EXPECT_NEAR(c.cx, 50, 0.01);
        EXPECT_NEAR(c.cy, 40, 0.01);
        EXPECT_NEAR(std::hypot(c.x1 - 50, c.y1 - 40), 15, 0.01);
    }
    EXPECT_NEAR(replay.cuts.back().x1, +last.X, 0.001);
    EXPECT_NEAR(replay.cuts.back().y1, +last.Y, 0.001);
}

// The preparation snaps the points to the grid in memory: the program cuts the snapped
// rectangle, and the path file (off the grid, with a torn last record) stays byte for byte.
TEST_F(NcTest, ThePreparationSnapsInMemoryAndLeavesThePathFileAsGiven) {
    std::vector<TVectorRecord> f = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
    const std::vector<std::pair<float, float>> corners = {
        {10.00037f, 20.00049f}, {40.0004f, 20.00049f}, {40.0004f, 30.0006f}, {10.00037f, 30.0006f}};
    for (size_t i = 0; i <= corners.size(); ++i) {
        const auto [x, y] = corners[i % corners.size()];
        f.push_back(R(i == 0 ? OpMove : OpLine, x, y));
    }
    f.push_back(R(OpToolEnd));
    WriteRecords(kVekAR1, f);
    const std::string given = ReadFile(kVekAR1) + std::string("\x01\x02\x03", 3);
    WriteFile(kVekAR1, given);
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::Written);
    EXPECT_EQ(ReadFile(kVekAR1), given);
    const TReplay replay = Replay(ReadFile("OUT.NC"), 0, true);
    ASSERT_EQ(replay.cuts.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        const TCut& c = replay.cuts[i];
        const auto [x, y] = corners[(i + 1) % corners.size()];
        EXPECT_EQ(c.kind, 'L');
        // On the grid of a thousandth, and the nearest grid point to where the path goes.
        EXPECT_NEAR(c.x1 * 1000, std::round(c.x1 * 1000), 1e-6) << i;
        EXPECT_NEAR(c.y1 * 1000, std::round(c.y1 * 1000), 1e-6) << i;
        EXPECT_LE(std::fabs(c.x1 - x), 0.0005) << i;
        EXPECT_LE(std::fabs(c.y1 - y), 0.0005) << i;
    }
}

TEST_F(NcTest, AProgramOfDialectZero) {
    WriteRecords(kVekAR1, PathFile());
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.TXT", "OUT", true, 0), NcRunResult::Written);
    const std::string program = ReadFile("OUT.TXT");
    // After the comments, the user's start text, the first tool and its spindle start; the
    // tool comes in at the retract height, the plunge carries the coolant word.
    const std::string start = ")\r\nG90 G40 G17\r\nN1 T1\r\nS12000 M3\r\nG0 Z10\r\nG0 X0 Y0\r\n"
                              "G0 Z2\r\nG1 Z-0.5 F300 M8\r\n";
    EXPECT_NE(program.find(start), std::string::npos) << program;
    EXPECT_NE(program.find("G1 X40 F600\r\n"), std::string::npos);
    EXPECT_NE(program.find("G3 X30 Y30 I-10.0000 J0.0000\r\n"), std::string::npos);
    // The second tool: retract, change, then the rapid to the slot before the plunge.
    EXPECT_NE(program.find("G2 I-10.0000 J0.0000 F600\r\nG0 Z10\r\nN2 T2\r\nS18000 M3\r\nG0 Z3\r\n"
                           "G0 X10 Y50\r\nG1 Z-1.5 F200 M8\r\n"),
              std::string::npos);
    EXPECT_EQ(program.substr(program.size() - 8), "M30\r\n%\r\n");
}

// The first pass against a plain walk over the records: the extents, the first move, the
// deepest cut, the tools asked about (a tool record among the paths changes its tool; a full
// table lends its last entry to every tool after it) and the first record out of range.
TEST_F(NcTest, TheFirstPassGathersWhatAWalkOverTheRecordsGives) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> place(-300.0f, 300.0f);
    std::uniform_int_distribution<int> pick(0, 99);
    const float kFar = 2.0e6f;
    for (int job = 0; job < 60; ++job) {
        SCOPED_TRACE(job);
        std::vector<TVectorRecord> in;
        const int tools = job % 10 == 9 ? 230 : 1 + job % 4; // beyond the table's 200 entries
        for (int t = 0; t < tools; ++t) {
            // In the jobs of many tools every tool is set up: only a tool record among the
            // paths of the tools that share the table's last entry is asked about.
            const bool many = tools > 100;
            const float depth = !many && pick(random) < 30 ? 0.0f : 0.5f;
            const float speed = !many && pick(random) < 30 ? 0.0f : 12000.0f;
            for (const TVectorRecord& r : ToolBlock(t + 1, depth, 2.0f, 0.6f, 0.3f, speed, "T"))
                in.push_back(r);
            const int records = tools > 100 && t < 195 ? 3 : 40;
            for (int k = 0; k < records; ++k) {
                const int what = pick(random);
                const float x = place(random), y = place(random);
                if (what < 10)
                    in.push_back(R(OpMove, x, y));
                else if (what < 55)
                    in.push_back(R(OpLine, x, y));
                else if (what < 80)
                    in.push_back(R(OpLine3D, x, y, std::fabs(place(random)) / 100));
                else if (what < 85)
                    in.push_back(R(OpPoint, x, y, 0.2f));
                else if (what < 95 && many && t < 200) // none before the table is full
                    in.push_back(R(OpLine, x, y));
                else if (what < 90) // a tool record among the paths
                    in.push_back(R(OpTool7, 0.6f, pick(random) < 50 ? 0.0f : 0.8f, 2.0f));
                else if (what < 95)
                    in.push_back(R(OpTool8, pick(random) < 50 ? 0.0f : 9000.0f, 0, 1));
                else
                    in.push_back(R(OpLayer, 1));
            }
        }
        // One number out of range in a third of the jobs, anywhere.
        size_t badAt = 0;
        if (job % 3 == 1) {
            badAt = static_cast<size_t>(pick(random)) * in.size() / 100;
            TVectorRecord& r = in[badAt];
            if (r.Op == OpToolName1 || r.Op == OpToolName2) r = R(OpTool1);
            (job % 2 ? r.X : r.Z) = job % 6 == 1 ? kFar : std::numeric_limits<float>::quiet_NaN();
            if (NcRecordInRange(r)) badAt = 0; // a Z that holds an integer
        }

        // The walk: every record taken in turn, the tool of each line looked at where it is.
        std::vector<TToolRecord> table(kNcToolTableSize);
        for (TToolRecord& t : table) InitToolRecord(t, 0);
        int count = 0, last = -1, atSurface = -1, withoutSpeed = -1;
        float minX = 10000, minY = 10000, maxX = -10000, maxY = -10000, deepest = 0;
        float firstDepth = 0;
        bool firstTool = true, moved = false;
        TVectorRecord firstMove{};
        int32_t firstBad = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const TVectorRecord& r = in[i];
            if (!firstBad && !NcRecordInRange(r)) firstBad = static_cast<int32_t>(i) + 1;
            switch (r.Op) {
            case OpLine:
            case OpLine3D:
                if (last >= 0 && r.Op == OpLine && atSurface < 0 && !(table[last].FEt > 0))
                    atSurface = last;
                if (last >= 0 && withoutSpeed < 0 && !(table[last].Spd > 0)) withoutSpeed = last;
                [[fallthrough]];
            case OpMove:
            case OpPoint:
                minX = std::min(minX, +r.X), maxX = std::max(maxX, +r.X);
                minY = std::min(minY, +r.Y), maxY = std::max(maxY, +r.Y);
                deepest = std::max(deepest, +r.Z);
                if (!moved && r.Op != OpLine && r.Op != OpLine3D) firstMove = r, moved = true;
                break;
            case OpTool1:
            case OpTool2:
            case OpToolName1:
            case OpToolName2:
            case OpTool6:
            case OpTool7:
            case OpTool8:
                ApplyToolBlockRecord(r, table[static_cast<size_t>(count)]);
                if (r.Op == OpTool7) {
                    if (firstTool) firstDepth = r.Y;
                    deepest = std::max(deepest, +r.Y);
                }
                if (r.Op == OpTool8) {
                    firstTool = false;
                    last = count;
                    if (count < kNcToolTableSize - 1) ++count;
                }
                break;
            default:
                break;
            }
        }
        ASSERT_EQ(firstBad, badAt ? static_cast<int32_t>(badAt) + 1 : 0);

        WriteRecords("JOB.TMP", in);
        auto s = State(0);
        s->InputName = "JOB.TMP";
        int32_t bad = -1;
        ASSERT_TRUE(ScanNcInput(*s, &bad));
        EXPECT_EQ(bad, firstBad);
        if (firstBad) continue; // the run is refused: nothing else counts
        EXPECT_EQ(s->ToolAtSurface, atSurface);
        EXPECT_EQ(s->ToolWithoutSpeed, withoutSpeed);
        EXPECT_EQ(s->ToolCount, count);
        EXPECT_EQ(+s->Extents.Min.X, minX);
        EXPECT_EQ(+s->Extents.Min.Y, minY);
        EXPECT_EQ(+s->Extents.Max.X, maxX);
        EXPECT_EQ(+s->Extents.Max.Y, maxY);
        EXPECT_EQ(+s->Extents.Min.Z, -std::max(deepest, firstDepth));
        EXPECT_EQ(+s->FirstMove.X, +firstMove.X);
        EXPECT_EQ(+s->FirstMove.Y, +firstMove.Y);
    }
    // Every tool set up, the table full: the depth of the last entry set to 0 among the paths
    // of the last tool is asked about at the line after it, and only there.
    std::vector<TVectorRecord> in;
    for (int t = 0; t < kNcToolTableSize + 1; ++t)
        for (const TVectorRecord& r : ToolBlock(t + 1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "T"))
            in.push_back(r);
    for (const TVectorRecord& r : {R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpTool7, 0.6f, 0, 2.0f),
                                   R(OpLine3D, 5, 5, 0.2f), R(OpLine, 0, 5)})
        in.push_back(r);
    for (const bool lineAfter : {false, true}) {
        WriteRecords("JOB.TMP", lineAfter ? in : std::vector(in.begin(), in.end() - 1));
        auto s = State(0);
        s->InputName = "JOB.TMP";
        ASSERT_TRUE(ScanNcInput(*s));
        EXPECT_EQ(s->ToolAtSurface, lineAfter ? kNcToolTableSize - 1 : -1);
        EXPECT_EQ(s->ToolWithoutSpeed, -1);
    }
}

// A program that fills the output buffer several times: the buffers go to the file in their
// order and whole, so that every path of the input is cut where it lies, no block is torn and
// the program ends as every program does.
TEST_F(NcTest, AProgramOfManyBuffersCutsEveryPathOfItsInput) {
    std::vector<TVectorRecord> f = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
    // Each path writes well over 100 bytes.
    const int paths = 5 * kNcOutBufferSize / 100;
    for (int k = 0; k < paths; ++k) {
        const float x = static_cast<float>(k % 50) * 100, y = static_cast<float>(k / 50 % 60) * 100;
        for (const TVectorRecord& r :
             {R(OpMove, x, y, 0), R(OpLine, x + 40, y), R(OpLine, x + 40, y + 20),
              R(19, x + 30, y + 20, 1), R(OpLine, x + 30, y + 30), R(OpLine, x, y + 30),
              R(OpLine, x, y)})
            f.push_back(r);
    }
    f.push_back(R(OpToolEnd));
    WriteRecords(kVekAR1, f);
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::Written);
    const std::string program = ReadFile("OUT.NC");
    ASSERT_GT(program.size(), 4u * kNcOutBufferSize);
    // Every block is whole: a line of words ended by CR LF. The moves below the surface are read
    // back (the replay of the other tests reads blocks by patterns, too slow for so many).
    size_t torn = 0;
    std::vector<TCut> cuts;
    double x = 0, y = 0, z = 0;
    int motion = 0;
    for (size_t at = 0, end; at < program.size(); at = end + 2) {
        end = program.find("\r\n", at);
        if (end == std::string::npos) end = program.size(), ++torn;
        const std::string line = program.substr(at, end - at);
        torn += line.find_first_of("\r\n") != std::string::npos;
        if (line.empty() || line[0] == '(' || line[0] == 'N') continue;
        double nx = x, ny = y, nz = z, i = 0, j = 0;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            const double v = std::strtod(w.c_str() + 1, nullptr);
            if (w[0] == 'G' && v <= 3) motion = static_cast<int>(v);
            if (w[0] == 'X') nx = v;
            if (w[0] == 'Y') ny = v;
            if (w[0] == 'Z') nz = -v;
            if (w[0] == 'I') i = v;
            if (w[0] == 'J') j = v;
        }
        if (motion != 0 && nz == z && z > 0 && (nx != x || ny != y || motion >= 2))
            cuts.push_back({motion == 1   ? 'L'
                            : motion == 2 ? 'A'
                                          : 'C',
                            x, y, nx, ny, x + i, y + j, z});
        x = nx, y = ny, z = nz;
    }
    EXPECT_EQ(torn, 0u);
    const std::vector<TCut> expected = ExpectedCuts(f);
    ASSERT_EQ(cuts.size(), expected.size());
    int off = 0;
    for (size_t k = 0; k < expected.size(); ++k) {
        const TCut& e = expected[k];
        const TCut& c = cuts[k];
        auto near = [](double a, double b) { return std::fabs(a - b) <= 0.001; };
        const bool same = c.kind == e.kind && near(c.x0, e.x0) && near(c.y0, e.y0) &&
                          near(c.x1, e.x1) && near(c.y1, e.y1) && near(c.depth, e.depth) &&
                          (e.kind == 'L' || (near(c.cx, e.cx) && near(c.cy, e.cy)));
        off += !same;
    }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(program.substr(program.size() - 8), "M30\r\n%\r\n");
}

TEST_F(NcTest, FailuresAreReported) {
    OpenWindow();
    OpenMessageFile();
    // A code outside the table is refused before anything is read or written.
    Host().ScriptKey(Key(host::VkReturn, 28));
    EXPECT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 125), NcRunResult::BadCode);
    EXPECT_FALSE(std::filesystem::exists(Path("OUT.NC")));

    // A missing input gives no program.
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_EQ(WriteNcProgram("MISSING.TMP", "OUT.NC", "OUT", true, 0),
              NcRunResult::InputUnreadable);
    EXPECT_NE(PendingErrorCode, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("OUT.NC")));

    // Esc after the first block of 5000 records: the program holds the paths of that block and
    // ends the machine's way, the run fails and the user is told that the program is cut short.
    PendingErrorCode = Code(ErrorCode::None);
    TNcOutputSettings g = Settings();
    g.OptionRows[0].NoRotaryAxis = 1; // the zigzag is written as it is
    Store(g);
    std::vector<TVectorRecord> zigzag = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
    zigzag.push_back(R(OpMove, 0, 0, 0));
    while (zigzag.size() < 5000) {
        const float x = static_cast<float>(zigzag.size());
        zigzag.push_back(R(OpLine, x, zigzag.size() % 2 ? 5.0f : 0.0f));
    }
    zigzag.push_back(R(OpLine, 7777, 0));
    WriteRecords(kVekAR1, zigzag);
    NcAnswers::abort = true;
    NcAnswers::notes.clear();
    EXPECT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::Cancelled);
    EXPECT_EQ(PendingErrorCode, 1);
    const std::string cut = ReadFile("OUT.NC");
    const size_t last = cut.find("X4999 Y5");
    ASSERT_NE(last, std::string::npos) << "the first block is written whole";
    EXPECT_EQ(cut.find("X7777"), std::string::npos) << "nothing after Esc";
    EXPECT_EQ(cut.substr(cut.find("\r\n", last)),
              "\r\nM9\r\nS0\r\nG0 Z10\r\nG0 X0 Y0\r\nM30\r\n%\r\n");
    EXPECT_EQ(NcAnswers::notes, std::vector<std::string>{GetText(4590, -40).str() + "\r\n" +
                                                         GetText(4591, -40).str()});
}

TEST_F(NcTest, PathsThatCannotBePreparedFailTheRunWithAProgramThatSaysSo) {
    OpenWindow();
    OpenMessageFile();
    // The prepared paths go to "VekAR2.TMP"; a folder of that name stops the rebuild. The
    // guarded file calls show their errors, each confirmed with Enter.
    std::filesystem::create_directory(Path(kVekAR2));
    for (int i = 0; i < 8; ++i) Host().ScriptKey(Key(host::VkReturn, 28));
    WriteRecords(kVekAR1, PathFile());
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::InputUnreadable);
    EXPECT_GT(PendingErrorCode, 0);
    const std::string program = ReadFile("OUT.NC");
    EXPECT_EQ(program.find("X40"), std::string::npos) << "no path was read";
    EXPECT_EQ(program.substr(program.size() - 8), "M30\r\n%\r\n") << "the program still ends";
    EXPECT_EQ(NcAnswers::notes, std::vector<std::string>{GetText(4592, -40).str() + "\r\n" +
                                                         GetText(4593, -40).str()});
}

TEST_F(NcTest, AnEmptyInputGivesHeaderAndEndOnly) {
    WriteRecords(kVekAR1, {});
    NcAnswers::abort = true; // no question is asked without records
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::Written);
    const std::string program = ReadFile("OUT.NC");
    EXPECT_EQ(program.substr(program.find(")\r\nG90") + 3),
              "G90 G40 G17\r\nN1 T0\r\nS1000 M3\r\nG0 Z10\r\nG0 X0 Y0\r\nM9\r\nS0\r\nM30\r\n%\r\n");
}

TEST_F(NcTest, StoredSettingsAndQuestionsOfARun) {
    // The turret question of dialect 32 is asked only when the run is not automatic.
    static int asked = 0;
    asked = 0;
    NcUi.TurretDialog = [](uint8_t& t) {
        ++asked;
        t = 17 + 4;
        return true;
    };
    WriteRecords(kVekAR1, PathFile());
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.EIA", "1234", true, 32), NcRunResult::Written);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Settings().TurretSetting, 16);
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.EIA", "1234", false, 32), NcRunResult::Written);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Settings().TurretSetting, 21);
    EXPECT_NE(ReadFile("OUT.EIA").find("T001001.0"), std::string::npos);

    // Dialect 108 warns about a C angle after the run.
    std::vector<TVectorRecord> f = PathFile();
    f.insert(f.begin() + 12, R(OpAngles, 0, 0, 0.02f));
    WriteRecords(kVekAR1, f);
    NcAnswers::notes.clear();
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.DIN", "OUT", true, 108), NcRunResult::Written);
    ASSERT_FALSE(NcAnswers::notes.empty());
    EXPECT_EQ(NcAnswers::notes.back(), "Warnung: Achse C <> 0!");
}

// The blocks of the moves written straight into the output buffer (the dialects whose moves
// take the plain forms) are byte for byte the blocks of the general way, in every dialect and
// every kind of block numbering: a job with arcs, feed changes, tool changes at other speeds, a
// tool at the surface (depth 0), 3D lines and numbers beyond the short form of the words.
TEST_F(NcTest, TheDirectBlocksAreTheGeneralBlocksInEveryDialect) {
    std::vector<TVectorRecord> f = PathFile();
    // A third tool at the surface whose feed (5000 m/min) has no short form, at another speed.
    const std::vector<TVectorRecord> third = ToolBlock(3, 0.0f, 1.0f, 5000.0f, 0.4f, 24000, "PEN");
    f.insert(f.end(), third.begin(), third.end());
    for (const TVectorRecord& r : Square(5, 5, 12.345f)) f.push_back(r);
    f.push_back(R(OpLine, 999999.123f, 5));
    f.push_back(R(OpToolEnd));
    // A fourth tool cutting 3D lines at changing depths, one of them back to the surface.
    const std::vector<TVectorRecord> fourth = ToolBlock(4, 1.0f, 2.0f, 0.75f, 0.25f, 9000, "BALL");
    f.insert(f.end(), fourth.begin(), fourth.end());
    f.push_back(R(OpMove, 20, 20));
    for (int k = 0; k < 12; ++k)
        f.push_back(R(OpLine3D, 20.0f + 1.5f * static_cast<float>(k),
                      20.0f + 0.25f * static_cast<float>(k * k),
                      0.125f * static_cast<float>(k % 5)));
    f.push_back(R(OpToolEnd));

    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 125; ++c) codes.push_back(c);
    codes.push_back(999);
    int direct = 0;
    for (const int32_t code : codes) {
        // The dialects whose moves are written the direct way.
        {
            const auto s = State(code);
            ChooseDirectMoves(*s);
            if (!s->DirectMove.empty()) ++direct;
        }
        // Every kind of block numbering; the arcs' centres both ways where the dialect asks.
        const bool switchesFamily = DialectValue(NcTable::ArcFamily, code) == FamAOrC;
        for (uint16_t numbering = 0; numbering <= 5; ++numbering) {
            if (numbering == 5 && !switchesFamily) continue;
            TNcOutputSettings g = Settings();
            g.BlockNumbering = numbering % 5;
            g.ArcCentreAbsolute = numbering == 5 ? 1 : 2;
            Store(g);
            std::string programs[2];
            for (const NcBlockWay way : {NcBlockWay::Direct, NcBlockWay::General}) {
                WriteRecords(kVekAR1, f);
                ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, code, false, way),
                          NcRunResult::Written)
                    << "code " << code;
                programs[way == NcBlockWay::Direct ? 0 : 1] = ReadFile("OUT.NC");
            }
            ASSERT_FALSE(programs[1].empty()) << "code " << code;
            ASSERT_EQ(programs[0], programs[1]) << "code " << code << " numbering " << numbering;
        }
    }
    // The common path serves many dialects, the benchmark's among them.
    EXPECT_GE(direct, 40);
    const auto plain = State(0);
    ChooseDirectMoves(*plain);
    EXPECT_EQ(plain->DirectMove.view(), "G1");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
