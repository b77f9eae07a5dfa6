// Path files and reference surfaces for the relief milling path tests: records written to and
// read from the session folder, and the depth of a grid's bilinear surface computed here on its
// own, so that paths can be checked against the surface they should follow.
#pragma once

#include "state/VecRecords.h"
#include "tests/relief/ReliefFilterGrids.h"

#include <cmath>
#include <string>
#include <vector>

namespace vumo::test {

using TRecords = std::vector<TVectorRecord>;

inline std::string RecordBytes(const TRecords& records) {
    return std::string(reinterpret_cast<const char*>(records.data()),
                       records.size() * sizeof(TVectorRecord));
}
inline TRecords RecordsOf(const std::string& bytes) {
    TRecords r(bytes.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

// A pass: a move to the first point, lines to the others (Z 0).
inline void AddPass(TRecords& pattern, std::initializer_list<std::pair<float, float>> points) {
    bool first = true;
    for (auto [x, y] : points) {
        pattern.push_back({first ? uint8_t(OpMove) : uint8_t(OpLine), x, y, 0});
        first = false;
    }
}

// The depth below the highest height (mm) of the bilinear surface through the points of an int16
// grid without empty points, rows top first as ReliefBytes places them; NaN off the grid.
struct TSurface {
    TRows Rows;
    float Pitch = 0.5f, ZStep = 0.01f;
    double OriginX = 10, OriginY = -5;
    int Highest() const {
        int h = -32767;
        for (const auto& r : Rows)
            for (int16_t v : r) h = std::max<int>(h, v);
        return h;
    }
    double Depth(double x, double y) const {
        const int rows = int(Rows.size()), columns = int(Rows[0].size());
        const double u = (x - OriginX) / Pitch, v = (y - OriginY) / (2.0 * Pitch);
        if (u < -1e-6 || v < -1e-6 || u > columns - 1 + 1e-6 || v > rows - 1 + 1e-6) return NAN;
        const int c = std::clamp(int(std::floor(u)), 0, columns - 2);
        const int b = std::clamp(int(std::floor(v)), 0, rows - 2); // rows counted from the bottom
        const double fx = u - c, fy = v - b;
        auto at = [&](int up, int col) { return double(Rows[size_t(rows - 1 - up)][size_t(col)]); };
        const double low = at(b, c) + (at(b, c + 1) - at(b, c)) * fx;
        const double high = at(b + 1, c) + (at(b + 1, c + 1) - at(b + 1, c)) * fx;
        return (Highest() - (low + (high - low) * fy)) * ZStep;
    }
};

// A smooth dome: 500 x (1 + cos(pi d / R)) steps at distance d < R from the centre point, 0 further
// out (R: half the shorter side).
inline TRows Dome(int rows, int columns) {
    return MakeRows(rows, columns, [&](int r, int c) {
        const double dx = (c - (columns - 1) / 2.0) * 0.5, dy = (r - (rows - 1) / 2.0) * 1.0;
        const double R = 0.5 * std::min((columns - 1) * 0.5, (rows - 1) * 1.0);
        const double d = std::hypot(dx, dy);
        return d >= R ? 0 : int(std::lround(500.0 * (1 + std::cos(3.14159265358979 * d / R))));
    });
}

// Asks after every unit of work; from the at-th question on the run is to stop.
class TStopAt final : public TProgress {
  public:
    explicit TStopAt(int at) : at_(at) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return ++asks_ >= at_; }
    int Asks() const { return asks_; }

  private:
    int at_, asks_ = 0;
};

} // namespace vumo::test
