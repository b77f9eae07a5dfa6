// A small G-code reader for the NC writer tests: the two-tool path file, the cuts it asks for,
// and the replay of a program in a dialect that speaks plain G-code.
#pragma once

#include "ncout/DINISO_tables.h"
#include "tests/ncout/NcFixture.h"

#include <array>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vumo::test {

// Two tools: tool 1 cuts a rectangle with a rounded corner and a full circle at depth 0.5;
// tool 2 cuts a slot with a half circle at depth 1.5. Arcs are centre records (op 19, Z 0
// clockwise) followed by their end point.
inline std::vector<TVectorRecord> PathFile() {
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
inline std::vector<TCut> ExpectedCuts(const std::vector<TVectorRecord>& f) {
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
inline bool IsIsoLike(int32_t code) {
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

inline bool RelativeCentre(int32_t code, uint8_t centreAbsolute) {
    int32_t family = DialectValue(NcTable::ArcFamily, code);
    if (family == FamAOrC) family = centreAbsolute == 1 ? FamA : FamC;
    return family == FamC || family == FamD || family == FamF || family == FamG || family == FamJ;
}

// Replays a program: the feed moves that cut (XY changes at one depth) as lines and arcs.
struct TReplay {
    std::vector<TCut> cuts;
    // Feed moves that go sideways and down (or up) at once, from their start depth.
    std::vector<TCut> ramps;
    std::vector<std::pair<double, double>> rapidTargets; // XY after each rapid block
    // Rapid blocks that move sideways below the work surface or go down into it.
    std::vector<std::string> rapidsInTheWork;
    // Where the tool went down into the work: X, Y and the depth reached.
    std::vector<std::array<double, 3>> plunges;
    // For each cut: whether the spindle, once started by the program (M3, M4 or M13), was
    // stopped since (M5, or a tool change M6) and not started again (a program that never
    // starts it leaves the spindle to the controller), and the tool last named by a T word (""
    // before any).
    std::vector<bool> cutSpindleStopped;
    std::vector<std::string> cutTools;
    int blocks = 0;
};

inline TReplay Replay(const std::string& program, int32_t code, bool relative) {
    TReplay out;
    // The program starts with the tool over the start position, 0, 0 in the default settings, at
    // a height that is unknown until the program sets it.
    double x = 0, y = 0, z = NAN;
    int motion = 0;
    bool started = false, stopped = false;
    std::string tool;
    bool incremental = false;
    const bool depthWords = DialectValue(NcTable::ZWord, code) == ZwDepth;
    std::istringstream in(program);
    std::string line;
    // Built once: a program has thousands of blocks and building a pattern costs more than
    // matching it.
    static const std::regex word("([A-Z])([-+]?[0-9]*\\.?[0-9]+)\\.?");
    static const std::regex blockNumber("^(N[0-9]+ |[0-9]+ )"), absolute("(^| )G0?90( |$)"),
        relativeMode("(^| )G0?91( |$)"), machineMove("G53( |$)"),
        referenceReturn("(^| )G(28|30)( |Z|$)"),
        noMove("(^| )G(0?4|28|30|31|60|92|98|150)( |X|Y|$)"), rapidR("(^| )R( |$)");
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.substr(line.size() - 2) == " *") line.resize(line.size() - 2);
        if (!line.empty() && line.back() == ';') line.pop_back();
        // A block number: "N12 " or a bare "12 ".
        line = std::regex_replace(line, blockNumber, "");
        if (line.empty() || line[0] == '(' || line[0] == '%') continue;
        ++out.blocks;
        // The spindle and the tool, in the order of the words, in any block but a comment.
        for (std::sregex_iterator it(line.begin(), line.end(), word), end;
             line[0] != ';' && it != end; ++it) {
            const char letter = (*it)[1].str()[0];
            const double v = std::stod((*it)[2].str());
            if (letter == 'M' && (v == 3 || v == 4 || v == 13)) started = true, stopped = false;
            if (letter == 'M' && (v == 5 || v == 6)) stopped = started;
            if (letter == 'T') tool = (*it)[2].str();
        }
        // Absolute and incremental coordinates (G91.1 is the mode of arc centres only).
        if (std::regex_search(line, absolute)) incremental = false;
        if (std::regex_search(line, relativeMode)) incremental = true;
        // A move in machine coordinates (G53) goes to the machine's own top, outside the work;
        // so does a return to a reference point in Z.
        if (std::regex_search(line, machineMove) ||
            (std::regex_search(line, referenceReturn) && line.find('Z') != std::string::npos)) {
            z = -1e9;
            continue;
        }
        // Blank definitions, a set origin, a dwell (its time in X), the positioning mode and the
        // parameter block of the Rozazuann starts name coordinates without moving.
        if (std::regex_search(line, noMove)) continue;
        // Dialect 4 writes its rapids with an R word.
        if (code == 4 && std::regex_search(line, rapidR)) motion = 0;
        double nx = x, ny = y, nz = z, i = NAN, j = NAN;
        bool moved = false, hasG = false, hasX = false, hasY = false;
        for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
            const char letter = (*it)[1].str()[0];
            const double v = std::stod((*it)[2].str());
            switch (letter) {
            case 'G':
                if (v == 0 || v == 1 || v == 2 || v == 3) motion = static_cast<int>(v), hasG = true;
                break;
            case 'X':
                nx = incremental ? x + v : v, moved = hasX = true;
                break;
            case 'Y':
                ny = incremental ? y + v : v, moved = hasY = true;
                break;
            case 'Z':
                nz = (incremental ? z : 0.0) + (depthWords ? v : -v), moved = true;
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
        const bool sideways = nx != x || ny != y;
        // A rapid in X or Y before the program has set the height may run through the work.
        if (motion == 0 && (((hasX || hasY) && std::isnan(z)) ||
                            (sideways && (z > 0.0005 || nz > 0.0005)) || (nz > 0.0005 && nz != z)))
            out.rapidsInTheWork.push_back(line);
        if (motion != 0 && !sideways && nz > 0.0005 && !(nz <= z))
            out.plunges.push_back({nx, ny, nz});
        const size_t cutsBefore = out.cuts.size();
        if (motion == 0) {
            out.rapidTargets.push_back({nx, ny});
        } else if (motion == 1) {
            if ((nx != x || ny != y) && nz == z) out.cuts.push_back({'L', x, y, nx, ny, 0, 0, z});
            if ((nx != x || ny != y) && nz != z) out.ramps.push_back({'L', x, y, nx, ny, 0, 0, nz});
        } else {
            const double cx = relative ? x + i : i, cy = relative ? y + j : j;
            out.cuts.push_back({motion == 2 ? 'A' : 'C', x, y, nx, ny, cx, cy, z});
        }
        if (out.cuts.size() > cutsBefore) {
            out.cutSpindleStopped.push_back(stopped);
            out.cutTools.push_back(tool);
        }
        x = nx, y = ny, z = nz;
    }
    return out;
}

} // namespace vumo::test
