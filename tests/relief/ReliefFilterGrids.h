// Small relief grids for the filter and transform tests: constant, plane, ramp and single spike,
// and relief files of either kind written from them.
#pragma once

#include "state/Progress.h"
#include "tests/relief/ReliefTestFiles.h"
#include "vectordata/ReliefGrid.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace vumo::test {

// rows x columns points, point (r, c) (row 0 the top row) from the function.
inline TRows MakeRows(int rows, int columns, const std::function<int(int, int)>& f) {
    TRows out(static_cast<size_t>(rows), std::vector<int16_t>(static_cast<size_t>(columns)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) out[size_t(r)][size_t(c)] = int16_t(f(r, c));
    return out;
}
inline TRows Constant(int rows, int columns, int v) {
    return MakeRows(rows, columns, [v](int, int) { return v; });
}
// A tilted plane: a x row + b x column + base.
inline TRows Plane(int rows, int columns, int a, int b, int base = 0) {
    return MakeRows(rows, columns, [=](int r, int c) { return a * r + b * c + base; });
}
// A flat ground with one point raised (or lowered) by height.
inline TRows Spike(int rows, int columns, int ground, int row, int column, int height) {
    return MakeRows(rows, columns, [=](int r, int c) {
        return r == row && c == column ? ground + height : ground;
    });
}

// An int16 grid of the rows under the header ReliefBytes builds for them.
inline TReliefGrid GridOf(const TRows& rows, float pitch = 0.5f, float zStep = 0.01f) {
    TReliefGrid g;
    std::memcpy(&g.Header, ReliefBytes(rows, pitch, zStep).data(), sizeof g.Header);
    g.Rows = rows;
    return g;
}

// A float relief (kind 10) of the rows in mm: header and rows as a file holds them.
inline std::string FloatReliefBytes(const std::vector<std::vector<float>>& rows,
                                    float pitch = 0.5f) {
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, uint16_t(rows.size()), uint16_t(rows[0].size()), 0, 1, pitch, pitch * 2,
                      1.0f, 10.0f, -5.0f, 0.0f, "float");
    h.Format = 10;
    h.Kind = kFloatReliefKind;
    float lo = 10000, hi = -10000;
    for (const auto& r : rows)
        for (float v : r) lo = std::min(lo, v), hi = std::max(hi, v);
    h.ZMin = lo;
    h.ZMax = hi;
    std::string f(reinterpret_cast<const char*>(&h), sizeof h);
    for (const auto& r : rows) f.append(reinterpret_cast<const char*>(r.data()), r.size() * 4);
    return f;
}
inline std::vector<std::vector<float>> FloatRowsOf(const std::string& bytes) {
    TReliefHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    std::vector<std::vector<float>> rows(h.Rows, std::vector<float>(h.Columns));
    for (size_t r = 0; r < rows.size(); ++r)
        std::memcpy(rows[r].data(), bytes.data() + 128 + r * h.Columns * 4, h.Columns * 4);
    return rows;
}

// A kernel test over relief files in the session folder: "IN.TMR" written from rows, the
// kernel's "OUT.TMR" read back.
class ReliefFileKernelTest : public SessionTest {
  protected:
    TNoProgress none;
    std::string In() const { return Path("IN.TMR").string(); }
    std::string Out() const { return Path("OUT.TMR").string(); }
    void WriteIn(const TRows& rows, float pitch = 0.5f, float zStep = 0.01f) {
        WriteFile("IN.TMR", ReliefBytes(rows, pitch, zStep));
    }
    TReliefFileContents ReadIn() const { return ReadRelief(ReadFile("IN.TMR")); }
    TReliefFileContents ReadOut() const { return ReadRelief(ReadFile("OUT.TMR")); }
    bool OutExists() const { return std::filesystem::exists(Path("OUT.TMR")); }
};

// World position of a point of a relief (row 0 the top row) and its height in mm.
struct TWorldPoint {
    double X, Y, Z;
};
inline TWorldPoint WorldOf(const TReliefHeader& h, int row, int column, int16_t v) {
    return {double(h.OriginX) + double(column) * h.PitchX,
            double(h.OriginY) + double(h.Rows - 1 - row) * h.PitchY,
            double(v) * h.ZStep + h.ZOffset};
}

} // namespace vumo::test
