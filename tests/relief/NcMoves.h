// The moves of an ISO program read back, and the lowest surface a tool's cutter swept over a
// relief's grid along them: what the relief milling tests replay to check the program
// geometrically.
#pragma once

#include "kernel/ToolShape.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vumo::test {

// A move of the program: from and to, the tool tip's Z as the program says it.
struct TMove {
    int Tool;
    bool Rapid;
    double X0, Y0, Z0, X1, Y1, Z1;
};

// The moves of an ISO program (absolute, lines; arcs followed by their chords in short steps),
// each with the tool number of the last tool change.
inline std::vector<TMove> ReadMoves(const std::string& program) {
    std::vector<TMove> moves;
    static const std::regex word("([A-Z])([-+]?[0-9]*\\.?[0-9]+)");
    double x = 0, y = 0, z = 1e9;
    int motion = 0, tool = -1;
    std::istringstream in(program);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '(' || line[0] == '%') continue;
        double nx = x, ny = y, nz = z, i = 0, j = 0;
        bool moved = false, noMove = false;
        for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
            const char letter = (*it)[1].str()[0];
            const double v = std::stod((*it)[2].str());
            if (letter == 'G' && v >= 0 && v <= 3 && v == std::floor(v)) motion = int(v);
            if (letter == 'G' && (v == 4 || v == 28 || v == 53 || v == 92)) noMove = true;
            if (letter == 'T') tool = int(v);
            if (letter == 'X') nx = v, moved = true;
            if (letter == 'Y') ny = v, moved = true;
            if (letter == 'Z') nz = v, moved = true;
            if (letter == 'I') i = v;
            if (letter == 'J') j = v;
        }
        if (!moved || noMove) continue;
        if (motion <= 1 || z > 1e8) {
            moves.push_back({tool, motion == 0, x, y, z, nx, ny, nz});
        } else {
            const double cx = x + i, cy = y + j, r = std::hypot(x - cx, y - cy);
            double a0 = std::atan2(y - cy, x - cx), a1 = std::atan2(ny - cy, nx - cx);
            if (motion == 2 && a1 >= a0) a1 -= 2 * M_PI;
            if (motion == 3 && a1 <= a0) a1 += 2 * M_PI;
            const int n = std::max(2, int(std::fabs(a1 - a0) * r / 0.05));
            double px = x, py = y, pz = z;
            for (int k = 1; k <= n; ++k) {
                const double a = a0 + (a1 - a0) * k / n;
                const double qx = k == n ? nx : cx + r * std::cos(a);
                const double qy = k == n ? ny : cy + r * std::sin(a);
                const double qz = z + (nz - z) * k / n;
                moves.push_back({tool, false, px, py, pz, qx, qy, qz});
                px = qx, py = qy, pz = qz;
            }
        }
        x = nx, y = ny, z = nz;
    }
    return moves;
}

// The lowest surface each tool's cutter swept over every grid point (heights in mm in the
// relief's frame), sampled along every move at a quarter of the pitch.
class TSweep {
  public:
    TSweep(const TReliefHeader& h, double top) : h_(h), top_(top) {
        lowest_.assign(size_t(h.Rows) * h.Columns, std::numeric_limits<double>::infinity());
    }
    // Samples a quarter of the pitch apart, or step (mm) apart when given.
    void Move(const TMove& m, const TToolShape& tool, double step = 0) {
        const double length = std::hypot(m.X1 - m.X0, m.Y1 - m.Y0);
        if (!(step > 0)) step = h_.PitchX / 4;
        const int n = std::max(1, int(std::ceil(length / step)));
        for (int k = 0; k <= n; ++k) {
            const double t = double(k) / n;
            Stamp(m.X0 + (m.X1 - m.X0) * t, m.Y0 + (m.Y1 - m.Y0) * t,
                  top_ + m.Z0 + (m.Z1 - m.Z0) * t, tool);
        }
    }
    double At(int row, int column) const { return lowest_[size_t(row) * h_.Columns + column]; }

  private:
    void Stamp(double x, double y, double tip, const TToolShape& tool) {
        const double R = tool.CutterRadius;
        const double gc = (x - h_.OriginX) / h_.PitchX,
                     gr = (h_.Rows - 1) - (y - h_.OriginY) / h_.PitchY;
        const int c0 = std::max(0, int(std::floor(gc - R / h_.PitchX)));
        const int c1 = std::min(h_.Columns - 1, int(std::ceil(gc + R / h_.PitchX)));
        const int r0 = std::max(0, int(std::floor(gr - R / h_.PitchY)));
        const int r1 = std::min(h_.Rows - 1, int(std::ceil(gr + R / h_.PitchY)));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const double d = std::hypot((c - gc) * h_.PitchX, (r - gr) * h_.PitchY);
                if (d > R) continue;
                const double k = tool.ProfileHeight(d);
                if (k < 0) continue;
                double& low = lowest_[size_t(r) * h_.Columns + c];
                low = std::min(low, tip + k);
            }
    }
    TReliefHeader h_;
    double top_;
    std::vector<double> lowest_;
};

} // namespace vumo::test
