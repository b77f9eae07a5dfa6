// A reader of the DIN/ISO programs of the machine output driver, for the tests: it follows the
// moves of a program in any of its fifteen dialects and gives back the cuts (feed moves that go
// somewhere in X and Y), the rapid moves, and the tool and the feed word in force of each cut.
#pragma once

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vumo::test {

struct TIsoPoint {
    double x = 0, y = 0, z = 0;
};

struct TIsoMove {
    bool rapid = false;
    TIsoPoint from, to;
    int tool = 0;
    // The feed in the dialect's own unit, 0 while none was written.
    double feed = 0;
};

struct TIsoReplay {
    std::vector<TIsoMove> moves;
    std::vector<std::string> problems;

    std::vector<TIsoMove> Cuts() const {
        std::vector<TIsoMove> out;
        for (const TIsoMove& m : moves)
            if (!m.rapid && std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) > 1e-6)
                out.push_back(m);
        return out;
    }
};

inline std::vector<std::string> IsoBlocks(const std::string& program) {
    std::vector<std::string> out;
    std::istringstream in(program);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The program read as the control of the dialect would, from (startX, startY) with the tool far
// up (the programs do not say where it starts in Z).
inline TIsoReplay ReplayIsoProgram(const std::string& program, int dialect, double startX = 0,
                                   double startY = 0) {
    TIsoReplay r;
    TIsoPoint at{startX, startY, 1000};
    int tool = 0;
    double feedRate = 0;
    const double unit = dialect == 9 ? 1000.0 : 1.0;
    for (std::string block : IsoBlocks(program)) {
        if (dialect == 1 && block.size() >= 2 && block.compare(block.size() - 2, 2, " *") == 0)
            block.resize(block.size() - 2);
        std::istringstream words(block);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (!w.empty() && w[0][0] == 'N' && w[0].size() > 1 && std::isdigit(w[0][1]))
            w.erase(w.begin());
        if (w.empty() || w[0][0] == '(' || w[0][0] == ';') continue;
        bool rapid = false, feed = false, setup = false;
        TIsoPoint to = at;
        bool moved = false;
        for (size_t i = 0; i < w.size(); ++i) {
            const std::string& t = w[i];
            if (t == "G0" || t == "G00" || t == "FASTABS" || (dialect == 4 && t == "R")) {
                rapid = true;
                continue;
            }
            if (t == "G1" || t == "MOVEABS") {
                feed = true;
                continue;
            }
            if (t == "G30" || t == "G31" || t == "G98" || t == "G79") setup = true;
            if (t == "GETTOOL" && i + 1 < w.size()) tool = std::atoi(w[i + 1].c_str());
            if (t == "VEL" && i + 1 < w.size()) feedRate = std::strtod(w[i + 1].c_str(), nullptr);
            if (t.size() >= 2 && t[0] == 'T' && std::isdigit(t[1])) tool = std::atoi(t.c_str() + 1);
            if (t.size() >= 3 && t[0] == 'T' && t[1] == 'T') tool = 1000 + std::atoi(t.c_str() + 2);
            if (t.size() < 2) continue;
            const char letter = t[0];
            char* end = nullptr;
            const double v = std::strtod(t.c_str() + 1, &end);
            if (end == t.c_str() + 1 || (*end != '\0' && *end != '.')) continue;
            // Dialect 11 carries the Y coordinate as Z and the height as Y.
            const char axis = dialect == 11 ? (letter == 'Z'   ? 'Y'
                                               : letter == 'Y' ? 'Z'
                                                               : letter)
                                            : letter;
            if (axis == 'X') to.x = v / unit, moved = true;
            if (axis == 'Y') to.y = v / unit, moved = true;
            if (axis == 'Z') to.z = v / unit, moved = true;
            if (letter == 'F') feedRate = v;
        }
        if (setup || !moved) continue;
        if (!rapid && !feed) {
            r.problems.push_back("a move without its kind: " + block);
            continue;
        }
        r.moves.push_back({rapid && !feed, at, to, tool, feedRate});
        at = to;
    }
    return r;
}

} // namespace vumo::test
