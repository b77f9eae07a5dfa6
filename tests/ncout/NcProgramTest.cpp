// Whole runs of the NC writer: a path file with lines, arcs and two tools at two depths becomes
// a program in every dialect; for the ISO-like dialects a small G-code reader replays the
// program and its cutting moves must be the input path.
#include "ncout/DINISO_tables.h"
#include "tests/ncout/NcFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

namespace vumo::test {
namespace {

// Two tools: tool 1 cuts a rectangle with a rounded corner and a full circle at depth 0.5;
// tool 2 cuts a slot with a half circle at depth 1.5. Arcs are centre records (op 19, Z 0
// clockwise) followed by their end point.
std::vector<TVectorRecord> PathFile() {
    std::vector<TVectorRecord> f = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
    const std::vector<TVectorRecord> first = {
        R(OpMove, 0, 0, 0), R(OpLine, 40, 0),  R(OpLine, 40, 20), R(19, 30, 20, 1),
        R(OpLine, 30, 30),  R(OpLine, 0, 30),  R(OpLine, 0, 0),   R(OpMove, 70, 15, 0),
        R(19, 60, 15, 0),   R(OpLine, 70, 15), R(OpToolEnd),
    };
    f.insert(f.end(), first.begin(), first.end());
    const std::vector<TVectorRecord> second = ToolBlock(2, 1.5f, 3.0f, 0.9f, 0.2f, 18000, "MILL 3");
    f.insert(f.end(), second.begin(), second.end());
    const std::vector<TVectorRecord> slot = {
        R(OpMove, 10, 50, 0), R(OpLine, 50, 50), R(19, 50, 55, 1),  R(OpLine, 50, 60),
        R(OpLine, 10, 60),    R(19, 10, 55, 1),  R(OpLine, 10, 50), R(OpToolEnd),
    };
    f.insert(f.end(), slot.begin(), slot.end());
    return f;
}

struct TCut {
    char kind; // 'L' line, 'A' arc clockwise, 'C' arc counterclockwise
    double x0, y0, x1, y1, cx, cy, depth;
};

// The cutting moves of the input: one per line and arc, at the depth of its tool.
std::vector<TCut> ExpectedCuts(const std::vector<TVectorRecord>& f) {
    std::vector<TCut> cuts;
    double x = 0, y = 0, depth = 0;
    const TVectorRecord* arc = nullptr;
    for (const auto& r : f) {
        if (r.Op == OpTool7) depth = r.Y;
        if (r.Op == OpMove) x = r.X, y = r.Y;
        if (r.Op == 19) arc = &r;
        if (r.Op == OpLine) {
            if (arc)
                cuts.push_back({arc->Z != 0 ? 'C' : 'A', x, y, r.X, r.Y, arc->X, arc->Y, depth});
            else
                cuts.push_back({'L', x, y, r.X, r.Y, 0, 0, depth});
            arc = nullptr;
            x = r.X, y = r.Y;
        }
    }
    return cuts;
}

// Whether a dialect speaks plain G-code with X, Y, Z, I, J in millimetres.
bool IsIsoLike(int32_t code) {
    const int32_t move = DialectValue(NcTable::MoveTemplate, code);
    const int32_t dir = DialectValue(NcTable::ArcDirection, code);
    const int32_t family = DialectValue(NcTable::ArcFamily, code);
    const int32_t number = DialectValue(NcTable::NumberFormat, code);
    const int32_t z = DialectValue(NcTable::ZWord, code);
    const bool plainAxes = code != 11 && code != 44 && code != 74 && code != 80 && code != 100 &&
                           code != 102 && code != 103 && code != 39 && code != 108;
    return (move == MtG1 || move == MtG01 || move == MtHead) && (dir == AdG2 || dir == AdG02) &&
           (family <= FamJ || family == FamAOrC) && number != NfMicro && number != NfSignedMicro &&
           number != NfInch && (z == ZwNegated || z == ZwDepth) && plainAxes;
}

bool RelativeCentre(int32_t code, uint8_t centreAbsolute) {
    int32_t family = DialectValue(NcTable::ArcFamily, code);
    if (family == FamAOrC) family = centreAbsolute == 1 ? FamA : FamC;
    return family == FamC || family == FamD || family == FamF || family == FamG || family == FamJ;
}

// Replays a program: the feed moves that cut (XY changes at one depth) as lines and arcs.
struct TReplay {
    std::vector<TCut> cuts;
    std::vector<std::pair<double, double>> rapidTargets; // XY after each rapid block
    int blocks = 0;
};

TReplay Replay(const std::string& program, int32_t code, bool relative) {
    TReplay out;
    // The program starts with the tool over the start position, 0, 0 in the default settings.
    double x = 0, y = 0, z = NAN;
    int motion = 0;
    const bool depthWords = DialectValue(NcTable::ZWord, code) == ZwDepth;
    std::istringstream in(program);
    std::string line;
    const std::regex word("([A-Z])([-+]?[0-9]*\\.?[0-9]+)\\.?");
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.substr(line.size() - 2) == " *") line.resize(line.size() - 2);
        if (!line.empty() && line.back() == ';') line.pop_back();
        // A block number: "N12 " or a bare "12 ".
        line = std::regex_replace(line, std::regex("^(N[0-9]+ |[0-9]+ )"), "");
        if (line.empty() || line[0] == '(' || line[0] == '%') continue;
        ++out.blocks;
        double nx = x, ny = y, nz = z, i = NAN, j = NAN;
        bool moved = false, hasG = false;
        for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
            const char letter = (*it)[1].str()[0];
            const double v = std::stod((*it)[2].str());
            switch (letter) {
            case 'G':
                if (v == 0 || v == 1 || v == 2 || v == 3) motion = static_cast<int>(v), hasG = true;
                break;
            case 'X':
                nx = v, moved = true;
                break;
            case 'Y':
                ny = v, moved = true;
                break;
            case 'Z':
                nz = depthWords ? v : -v, moved = true;
                break;
            case 'I':
                i = v;
                break;
            case 'J':
                j = v;
                break;
            default:
                break;
            }
        }
        if (!moved && !(motion >= 2 && hasG && !std::isnan(i))) {
            continue;
        }
        if (motion == 0) {
            out.rapidTargets.push_back({nx, ny});
        } else if (motion == 1) {
            if ((nx != x || ny != y) && nz == z) out.cuts.push_back({'L', x, y, nx, ny, 0, 0, z});
        } else {
            const double cx = relative ? x + i : i, cy = relative ? y + j : j;
            out.cuts.push_back({motion == 2 ? 'A' : 'C', x, y, nx, ny, cx, cy, z});
        }
        x = nx, y = ny, z = nz;
    }
    return out;
}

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
            WriteRecords("VekAR1.TMP", path);
            TNcOutputSettings g = Settings();
            g.ArcCentreAbsolute = centreAbsolute;
            g.BlockNumbering = 1;
            Store(g);
            PendingErrorCode = 0;
            const NcRunResult result = WriteNcProgram("VekAR1.TMP", "OUT.NC", "OUT", true, code);
            ASSERT_EQ(result, NcRunResult::Written) << "code " << code;
            EXPECT_EQ(PendingErrorCode, 0) << "code " << code;
            const std::string program = ReadFile("OUT.NC");
            ASSERT_FALSE(program.empty()) << "code " << code;
            EXPECT_EQ(program.find("-9999"), std::string::npos)
                << "code " << code << " wrote an unknown position";
            EXPECT_EQ(ReadFile("VekAR2.TMP"), "") << "code " << code;
            EXPECT_EQ(ReadFile("VekAR3.TMP"), "") << "code " << code;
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
        }
    }
    EXPECT_GE(isoChecked, 60);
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
    WriteRecords("VekAR1.TMP", f);
    ASSERT_EQ(WriteNcProgram("VekAR1.TMP", "OUT.NC", "OUT", true, 0), NcRunResult::Written);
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

TEST_F(NcTest, AProgramOfDialectZero) {
    WriteRecords("VekAR1.TMP", PathFile());
    ASSERT_EQ(WriteNcProgram("VekAR1.TMP", "OUT.TXT", "OUT", true, 0), NcRunResult::Written);
    const std::string program = ReadFile("OUT.TXT");
    // After the comments, the user's start text, the first tool and its spindle start.
    EXPECT_NE(program.find(")\r\nG90 G40 G17\r\nN1 T1\r\nS12000 M3\r\nG0 X0 Y0\r\nG0 Z10\r\n"),
              std::string::npos);
    EXPECT_NE(program.find("G1 Z-0.5 F300 M8\r\n"), std::string::npos); // the plunge
    EXPECT_NE(program.find("G1 X40 F600\r\n"), std::string::npos);
    EXPECT_NE(program.find("G3 X30 Y30 I-10.0000 J0.0000\r\n"), std::string::npos);
    EXPECT_NE(program.find("N2 T2\r\n"), std::string::npos);
    EXPECT_EQ(program.substr(program.size() - 34),
              "M9\r\nS0\r\nG0 Z10\r\nG0 X0 Y0\r\nM30\r\n%\r\n");
}

TEST_F(NcTest, FailuresAreReported) {
    OpenWindow();
    OpenMessageFile();
    // A code outside the table is refused before anything is read or written.
    Host().ScriptKey(Key(host::VkReturn, 28));
    EXPECT_EQ(WriteNcProgram("VekAR1.TMP", "OUT.NC", "OUT", true, 125), NcRunResult::BadCode);
    EXPECT_FALSE(std::filesystem::exists(Path("OUT.NC")));

    // A missing input gives no program.
    PendingErrorCode = 0;
    EXPECT_EQ(WriteNcProgram("MISSING.TMP", "OUT.NC", "OUT", true, 0),
              NcRunResult::InputUnreadable);
    EXPECT_NE(PendingErrorCode, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("OUT.NC")));

    // A cancelled run leaves a program without its end.
    PendingErrorCode = 0;
    WriteRecords("VekAR1.TMP", PathFile());
    NcAnswers::abort = true;
    EXPECT_EQ(WriteNcProgram("VekAR1.TMP", "OUT.NC", "OUT", true, 0), NcRunResult::Cancelled);
    EXPECT_EQ(ReadFile("OUT.NC").find("M30"), std::string::npos);
}

TEST_F(NcTest, AnEmptyInputGivesHeaderAndEndOnly) {
    WriteRecords("VekAR1.TMP", {});
    NcAnswers::abort = true; // no question is asked without records
    ASSERT_EQ(WriteNcProgram("VekAR1.TMP", "OUT.NC", "OUT", true, 0), NcRunResult::Written);
    const std::string program = ReadFile("OUT.NC");
    EXPECT_EQ(program.substr(program.find(")\r\nG90") + 3),
              "G90 G40 G17\r\nN1 T0\r\nS1000 M3\r\nG0 X0 Y0\r\nG0 Z10\r\nM9\r\nS0\r\nM30\r\n%\r\n");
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
    WriteRecords("VekAR1.TMP", PathFile());
    ASSERT_EQ(WriteNcProgram("VekAR1.TMP", "OUT.EIA", "1234", true, 32), NcRunResult::Written);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Settings().TurretSetting, 16);
    ASSERT_EQ(WriteNcProgram("VekAR1.TMP", "OUT.EIA", "1234", false, 32), NcRunResult::Written);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Settings().TurretSetting, 21);
    EXPECT_NE(ReadFile("OUT.EIA").find("T001001.0"), std::string::npos);

    // Dialect 108 warns about a C angle after the run.
    std::vector<TVectorRecord> f = PathFile();
    f.insert(f.begin() + 12, R(OpAngles, 0, 0, 0.02f));
    WriteRecords("VekAR1.TMP", f);
    NcAnswers::notes.clear();
    ASSERT_EQ(WriteNcProgram("VekAR1.TMP", "OUT.DIN", "OUT", true, 108), NcRunResult::Written);
    ASSERT_FALSE(NcAnswers::notes.empty());
    EXPECT_EQ(NcAnswers::notes.back(), "Warnung: Achse C <> 0!");
}

} // namespace
} // namespace vumo::test
