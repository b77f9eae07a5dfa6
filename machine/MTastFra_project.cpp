// Probe-and-mill's two ways to know the surface under a tool block and to lower the block's
// paths onto it: a grid of points probed next to the paths, interpolated bilinearly, or a probe
// line whose depths become a profile over the distance from a centre.
#include "machine/MTastFra.h"
#include "machine/MachineDriver.h"
#include "platform/DefaultRecords.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vumo {

namespace {

// The largest grid that probe-and-mill builds around one block (points).
constexpr double kMaxGridPoints = 16.0 * 1024 * 1024;

float XYDistance(float x0, float y0, float x1, float y1) {
    return static_cast<float>(
        std::hypot(static_cast<double>(x1) - x0, static_cast<double>(y1) - y0));
}

// A grid index from a quotient, within lo .. hi (a quotient that is no number gives lo).
int ClampIndex(double q, int lo, int hi) {
    if (!(q >= lo)) return lo;
    // The upper bound is tested before the cast, because converting a double beyond the int range
    // is undefined.
    return q > hi ? hi : static_cast<int>(q);
}

// Sections of a line of length m at pitch p: one more than the whole pitches in it.
int32_t Sections(double m, double p) {
    // Length 2.5 at pitch 1 gives 3 sections of about 0.83, and a length of exactly 2 also gives
    // 3. A length within one pitch, or a pitch not above 0, gives a single section.
    if (!(m > p) || !(p > 0)) return 1;
    const double n = std::trunc(m / p) + 1;
    // A tiny pitch is held at one million sections, which also keeps the cast in range.
    return n > 1e6 ? 1000000 : static_cast<int32_t>(n);
}

Str255 Num(const char* format, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    return Str255(buf);
}

} // namespace

// A full list stays unchanged and false is returned, so a caller can give up before anything is
// probed.
bool TProbePointList::Append(float x, float y, float z) {
    if (Points.size() >= static_cast<size_t>(kProbePointCapacity)) return false;
    Points.push_back(TProbePoint{x, y, z});
    return true;
}

// Turns drawing coordinates into machine coordinates. Each machine axis takes the drawing axis
// named by its letter, and a lower-case letter reverses the sign: the letters Y, x, Z turn (1, 2,
// 3) into (2, -1, 3). The clamping device's position is added afterwards.
void MapToMachine(const TMachineSettings& s, float& x, float& y, float& z) {
    const float in[3] = {x, y, z};
    float out[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        switch (s.AxisLetters[axis]) {
        case 'X':
            out[axis] = in[0];
            break;
        case 'Y':
            out[axis] = in[1];
            break;
        case 'Z':
            out[axis] = in[2];
            break;
        case 'x':
            out[axis] = -in[0];
            break;
        case 'y':
            out[axis] = -in[1];
            break;
        case 'z':
            out[axis] = -in[2];
            break;
        default:
            break;
        }
    }
    const TClampingDevice& device = CurrentClampingDevice(s);
    const TMachineToolEntry* tool = MachineTool(s, s.ToolInSpindle);
    x = out[0] + device.X;
    y = out[1] + device.Y;
    // With the device at Z 50 and a tool of length 30, a Z of 0 becomes 20. If no tool entry is
    // found, the length counts as 0.
    z = out[2] + device.Z - (tool ? tool->Length : 0.0f);
}

void SetLastMachinePosition(TMachineSettings& s, float x, float y) {
    float z = 0;
    MapToMachine(s, x, y, z);
    s.LastX = x, s.LastY = y;
}

// Probes the points in list order and writes each measured Z back into the list, while g collects
// the lowest and highest value. An empty list moves no axis.
void ProbePointList(TMachineSettings& s, TProbeGridSettings& g, TProbePointList& list) {
    RefreshGraphicsToolbar();
    if (list.Points.empty()) return;
    const auto show = [](const TProbePoint& p, float d) {
        ShowStatusMessage(1, Num("X=%.3f", p.X) + Num(" Y=%.3f", p.Y) + Num(" Z=%.3f", d), 261, 0);
        DrawMarker(6, p.X, p.Y);
    };
    {
        float x = list.Points[0].X, y = list.Points[0].Y, z = 0;
        MapToMachine(s, x, y, z);
        MoveMachineAxes(s, true, x, y, 0);
        show(list.Points[0], 0);
    }
    // The Z from which the next point is probed. It follows the surface, to keep the travel
    // between MinTravel and MaxTravel.
    float start = 0;
    for (TProbePoint& p : list.Points) {
        float x = p.X, y = p.Y, z = start;
        MapToMachine(s, x, y, z);
        const float t = ProbeHeightAt(s, x, y, z);
        // The travel counts from the current start; adding start makes the values of all points
        // comparable.
        const float d = t + start;
        show(p, d);
        // With MinTravel 2, a travel of 1.5 from start 0 records 1.5 and moves start to -0.5, so a
        // next point at the same Z is met after a travel of 2.
        if (t < g.MinTravel) start -= g.MinTravel - t;
        if (t > g.MaxTravel) start += t - g.MaxTravel;
        p.Z = d;
        g.LowZ = std::min(g.LowZ, d);
        g.HighZ = std::max(g.HighZ, d);
        if (MachineError != 0) break;
    }
    float x = list.Points.back().X, y = list.Points.back().Y, z = 0;
    MapToMachine(s, x, y, z);
    MoveMachineAxes(s, true, x, y, 0);
}

// ---- The grid
// ------------------------------------------------------------------------------------

float RoundUpPitch(float x, float pitch) {
    const double q = static_cast<double>(x) / pitch;
    const double whole = std::trunc(q);
    return static_cast<float>((whole + (q == whole ? 1 : 2)) * pitch);
}

// Lays a grid over the block's paths with a margin of at least one pitch around them. If there are
// no path records, the pitch is not above 0 or the grid would be too large, the header comes back
// without rows.
TReliefGrid SizeProbeGrid(const std::vector<TVectorRecord>& block, float pitch) {
    // The limits start reversed, so the first path record replaces them; minX still above maxX
    // after the loop means there was none.
    float minX = std::numeric_limits<float>::max(), minY = minX, minZ = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX, maxZ = maxX;
    for (const TVectorRecord& r : block) {
        // Records are packed: their floats are taken by value.
        const float x = r.X, y = r.Y, z = r.Z;
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D || r.Op == OpSmooth ||
            r.Op == OpSmoothPoint) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        if (r.Op == OpLine3D) minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
        if (r.Op == OpTool7) maxZ = std::max(maxZ, y);
    }
    TReliefGrid grid;
    double depth = static_cast<double>(maxZ) - minZ;
    // The height range is at least 100. Without 3D lines the difference is hugely negative, and
    // this test gives 100 for that too.
    if (!(depth >= 100)) depth = 100;
    const float zStep = ChooseZStep(static_cast<float>(depth));
    if (minX > maxX || !(pitch > 0)) {
        BuildReliefHeader(grid.Header, 0, 0, -32768, 0, pitch, pitch, zStep, 0, 0, 0, "TastRel");
        return grid;
    }
    // With paths from X 10 to 20 at pitch 2 the origin is 8; the span of 12 rounds up to 14, which
    // gives 8 columns from 8 to 22.
    const float originX = minX - pitch, originY = minY - pitch;
    const double columns = std::trunc(RoundUpPitch(maxX - originX, pitch) / pitch) + 1;
    const double rows = std::trunc(RoundUpPitch(maxY - originY, pitch) / pitch) + 1;
    const int16_t maxHeight =
        static_cast<int16_t>(std::clamp<double>(std::trunc(depth / zStep), -32768, 32767));
    // The limits are tested on doubles, before the counts are cast to 16 bits and memory is taken.
    // The empty Rows tell ProjectBlockByGrid to report the block as too large.
    if (columns > 65534 || rows > 65534 || columns * rows > kMaxGridPoints) {
        BuildReliefHeader(grid.Header, 0, 0, -32768, maxHeight, pitch, pitch, zStep, originX,
                          originY, 0, "TastRel");
        return grid;
    }
    BuildReliefHeader(grid.Header, static_cast<uint16_t>(rows), static_cast<uint16_t>(columns),
                      -32768, maxHeight, pitch, pitch, zStep, originX, originY, 0, "TastRel");
    grid.Rows.assign(static_cast<size_t>(rows),
                     std::vector<int16_t>(static_cast<size_t>(columns), kGridEmpty));
    return grid;
}

namespace {

// The two grid indices around v; one when v lies within 0.05 mm of a grid line.
void CellIndices(float v, float origin, float pitch, int count, int& i0, int& i1) {
    const double q = (static_cast<double>(v) - origin) / pitch;
    // Held at count - 2 so that the neighbour i1 still lies in the grid.
    i0 = ClampIndex(std::trunc(q), 0, std::max(0, count - 2));
    i1 = std::min(i0 + 1, count - 1);
    // With origin 8 and pitch 2, a value of 11 lies between indices 1 and 2, but 12.03 is close
    // enough to the line at 12 to give index 2 alone. This spares probing neighbours that would
    // hardly count.
    if (std::fabs(v - (origin + static_cast<float>(i0) * pitch)) < 0.05f)
        i1 = i0;
    else if (std::fabs(v - (origin + static_cast<float>(i1) * pitch)) < 0.05f)
        i0 = i1;
}

} // namespace

// Marks the nodes that bilinear interpolation needs at this point: four inside a cell, two on a
// grid line, one on a node.
void MarkCellAt(TReliefGrid& grid, float x, float y) {
    const TReliefHeader& h = grid.Header;
    if (grid.Rows.empty() || grid.Rows[0].empty()) return;
    int c0, c1, r0, r1;
    CellIndices(x, h.OriginX, h.PitchX, h.Columns, c0, c1);
    CellIndices(y, h.OriginY, h.PitchY, h.Rows, r0, r1);
    for (const int r : {r0, r1})
        for (const int c : {c0, c1}) {
            // CollectProbePoints takes any number above 0 as a node to probe; StoreProbedHeights
            // later overwrites the mark with the height.
            grid.Rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = 1;
            DrawWorldBox(1, h.OriginX + static_cast<float>(c) * h.PitchX,
                         h.OriginY + static_cast<float>(r) * h.PitchY);
        }
}

// Follows the paths in steps of about one pitch or less, so that cells crossed between the ends of
// a long line are marked as well. Returns false when the user cancels.
bool MarkPathCells(TReliefGrid& grid, const std::vector<TVectorRecord>& block) {
    const float p = grid.Header.PitchX;
    TVectorRecord previous{OpMove, 0, 0, 0};
    bool newPath = true;
    for (size_t i = 0; i < block.size(); ++i) {
        const TVectorRecord& r = block[i];
        if (r.Op == OpMove) newPath = true;
        if (r.Op == OpLine || r.Op == OpLine3D) {
            // The start point is marked once per path, since the loop below marks points after the
            // line's start.
            if (newPath) MarkCellAt(grid, previous.X, previous.Y), newPath = false;
            const int32_t n = Sections(XYDistance(previous.X, previous.Y, r.X, r.Y), p);
            for (int32_t j = 1; j <= n; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(n);
                const float x = previous.X + (r.X - previous.X) * t;
                const float y = previous.Y + (r.Y - previous.Y) * t;
                MoveToWorld(previous.X, previous.Y);
                LineToWorld(x, y);
                MarkCellAt(grid, x, y);
            }
        }
        previous = r;
        if (i % 20 == 19 && CheckEscCancel()) return false;
    }
    return true;
}

// Lists the marked nodes row by row in alternating direction, which shortens the way between rows:
// columns 2, 3, 4 are followed by 4, 3, 2. Returns false when the list is full.
bool CollectProbePoints(const TReliefGrid& grid, TProbePointList& list) {
    list.Points.clear();
    const TReliefHeader& h = grid.Header;
    bool forward = true;
    std::vector<int> columns;
    for (size_t r = 0; r < grid.Rows.size(); ++r) {
        columns.clear();
        for (size_t c = 0; c < grid.Rows[r].size(); ++c)
            if (grid.Rows[r][c] > 0) columns.push_back(static_cast<int>(c));
        if (columns.empty()) continue;
        if (!forward) std::reverse(columns.begin(), columns.end());
        for (const int c : columns)
            if (!list.Append(static_cast<float>(c) * h.PitchX + h.OriginX,
                             static_cast<float>(r) * h.PitchY + h.OriginY))
                return false;
        // Rows without marks do not get here, so the direction alternates between the rows that
        // are probed.
        forward = !forward;
    }
    return true;
}

// Writes the probed values into the grid as heights in units of ZStep and lends them to empty
// neighbours, so that InterpolateSurface finds usable corners around the paths.
void StoreProbedHeights(TReliefGrid& grid, const TProbePointList& list) {
    TReliefHeader& h = grid.Header;
    if (grid.Rows.empty() || grid.Rows[0].empty()) return;
    h.MinHeight = 32767, h.MaxHeight = -32768;
    const int rows = static_cast<int>(grid.Rows.size());
    const int columns = static_cast<int>(grid.Rows[0].size());
    struct TPlaced {
        int r, c;
        int16_t h;
    };
    std::vector<TPlaced> placed;
    for (const TProbePoint& p : list.Points) {
        // The list holds coordinates, not indices; rounding recovers the index from
        // CollectProbePoints despite float error.
        const int c = ClampIndex(RoundHalfEven((p.X - h.OriginX) / h.PitchX), 0, columns - 1);
        const int r = ClampIndex(RoundHalfEven((p.Y - h.OriginY) / h.PitchY), 0, rows - 1);
        // Heights have the opposite sign of the probed Z: with ZStep 0.01 and ZOffset 0, a Z of
        // 1.5 is stored as -150.
        const int16_t v = static_cast<int16_t>(
            ClampIndex(RoundHalfEven((-p.Z - h.ZOffset) / h.ZStep), -32768, 32767));
        h.MinHeight = std::min(h.MinHeight, v), h.MaxHeight = std::max(h.MaxHeight, v);
        grid.Rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = v;
        placed.push_back({r, c, v});
    }
    const auto fill = [&](const TPlaced& p, std::initializer_list<std::pair<int, int>> steps) {
        for (const auto& [dr, dc] : steps) {
            const int r = p.r + dr, c = p.c + dc;
            if (r < 0 || r >= rows || c < 0 || c >= columns) continue;
            int16_t& cell = grid.Rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (cell == kGridEmpty) cell = p.h;
        }
    };
    // Straight neighbours are filled before diagonal ones, so a node touching both takes the
    // nearer point's height. Probed nodes keep their own value, and filled nodes do not spread
    // further, because both loops run over the probed points.
    for (const TPlaced& p : placed) fill(p, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}});
    for (const TPlaced& p : placed) fill(p, {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}});
    // ProjectBlockByGrid sets the nodes that are still empty to 0, so the height range has to
    // include 0.
    h.MinHeight = std::min<int16_t>(h.MinHeight, 0);
    h.MaxHeight = std::max<int16_t>(h.MaxHeight, 0);
}

float InterpolateSurface(const TReliefGrid& grid, float x, float y) {
    const TReliefHeader& h = grid.Header;
    const int rows = static_cast<int>(grid.Rows.size());
    const int columns = rows > 0 ? static_cast<int>(grid.Rows[0].size()) : 0;
    const double u = static_cast<double>(x) - h.OriginX, v = static_cast<double>(y) - h.OriginY;
    const double qu = u / h.PitchX, qv = v / h.PitchY;
    // A point on the last row or column has no neighbour beyond it and gives 0, like a point
    // outside. The negated test also catches a value that is no number, and an empty grid.
    if (!(qu >= 0 && qv >= 0 && qu < columns - 1 && qv < rows - 1)) return 0;
    const int c = static_cast<int>(qu), r = static_cast<int>(qv);
    const double fx = qu - c, fy = qv - r;
    const auto at = [&](int rr, int cc) {
        return static_cast<double>(grid.Rows[static_cast<size_t>(rr)][static_cast<size_t>(cc)]);
    };
    const double a = at(r, c) + (at(r, c + 1) - at(r, c)) * fx;
    const double b = at(r + 1, c) + (at(r + 1, c + 1) - at(r + 1, c)) * fx;
    const double base = std::max<double>(-h.ZOffset, 0);
    return static_cast<float>(base - (a + (b - a) * fy) * h.ZStep);
}

namespace {

// Holds a reference to the grid, so the grid must outlive it.
struct TGridSurface : TSurfaceDepth {
    const TReliefGrid& Grid;
    explicit TGridSurface(const TReliefGrid& grid) : Grid(grid) {}
    float At(float x, float y) const override { return InterpolateSurface(Grid, x, y); }
    float PathKindCode() const override { return 33.0f; }
};

} // namespace

// Rewrites a block so that its paths follow the surface: lines are split into sections, and the
// points get the surface's Z plus the path's own. Other records are copied, apart from moves,
// which are written anew, and OpTool6. After a cancel false is returned, and out holds the part
// done so far.
bool ProjectPaths(const std::vector<TVectorRecord>& block, const TSurfaceDepth& surface,
                  float pitch, bool splitByLength, std::vector<TVectorRecord>& out) {
    TVectorRecord previous{OpMove, 0, 0, 0};
    bool newPath = true, havePending = false;
    float cuttingDepth = 0, lastZ = 0;
    TVectorRecord pending{};
    for (size_t i = 0; i < block.size(); ++i) {
        TVectorRecord r = block[i];
        switch (r.Op) {
        case OpLine:
        case OpLine3D: {
            if (r.Op == OpLine) cuttingDepth = r.Z;
            if (newPath) {
                newPath = false;
                // The move is written when the path's first line arrives, so moves without a line
                // after them leave no record.
                out.push_back({OpMove, previous.X, previous.Y, 0});
                float s = surface.At(previous.X, previous.Y);
                // For a flat line or a plunge on the spot the line's Z applies from the start
                // point on; storing it in previous keeps the interpolation below constant.
                if (r.Op == OpLine || (r.X == previous.X && r.Y == previous.Y)) {
                    s += r.Z;
                    previous.Z = r.Z;
                }
                out.push_back({OpLine3D, previous.X, previous.Y, s});
                lastZ = s;
            }
            const float dx = std::fabs(r.X - previous.X), dy = std::fabs(r.Y - previous.Y);
            // A change of Z on the spot needs no sections, just one record at the new Z.
            if (dx + dy == 0 && r.Z != previous.Z) {
                lastZ = surface.At(r.X, r.Y) + r.Z;
                out.push_back({OpLine3D, r.X, r.Y, lastZ});
                break;
            }
            // A line of 3 by 4 at pitch 1 gives 6 sections by its length 5, but 5 sections by its
            // larger side 4. The larger side is enough for a grid, since it limits the step along
            // each axis.
            const double m =
                splitByLength ? std::hypot(static_cast<double>(dx), dy) : std::max(dx, dy);
            const int32_t n = Sections(m, pitch);
            havePending = false;
            for (int32_t j = 1; j <= n; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(n);
                const float x = previous.X + (r.X - previous.X) * t;
                const float y = previous.Y + (r.Y - previous.Y) * t;
                // Where the surface is at 1.5 and the path at 0.2, the point goes to 1.7.
                const float z = surface.At(x, y) + previous.Z + (r.Z - previous.Z) * t;
                LineToWorld(x, y);
                // Points with unchanged Z are held back, and the last of them is written once Z
                // changes or the line ends. After a Z of 1.5, the values 1.5, 1.5, 1.7 write the
                // second and third point, so the flat stretch keeps its true end.
                if (j == n || z != lastZ) {
                    if (havePending) out.push_back(pending), havePending = false;
                    out.push_back({OpLine3D, x, y, z});
                    lastZ = z;
                } else {
                    pending = {OpLine3D, x, y, z};
                    havePending = true;
                }
            }
            break;
        }
        case OpMove:
            newPath = true;
            break;
        case OpTool6:
            // X is replaced by the surface's own code, which is 33 for the grid; the other fields
            // stay.
            r.X = surface.PathKindCode();
            out.push_back(r);
            break;
        case OpTool7:
            cuttingDepth = r.Y;
            out.push_back(r);
            break;
        default:
            out.push_back(r);
            break;
        }
        previous = r;
        if (i % 20 == 19 && CheckEscCancel()) return false;
    }
    (void)cuttingDepth;
    return true;
}

namespace {

// Records first .. last of the path file (as far as it reaches).
bool ReadBlockRecords(const Str255& pathFile, int32_t first, int32_t last,
                      std::vector<TVectorRecord>& block) {
    block.clear();
    std::vector<TVectorRecord> all;
    if (!LoadRecords(pathFile.view(), all)) return false;
    // last is included, hence the + 1, done in 64 bits so that it cannot overflow. A block
    // reaching past the file is cut at its end.
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(last) + 1, all.size());
    // A range outside the file counts as read, with an empty block; false is kept for a file that
    // cannot be loaded.
    if (first < 0 || first >= end) return true;
    block.assign(all.begin() + first, all.begin() + end);
    return true;
}

} // namespace

// Sizes the grid, marks and lists its nodes, probes them, stores the heights and lowers the paths,
// in that order. PendingErrorCode carries a failure along, so the steps that depend on it are
// skipped.
void ProjectBlockByGrid(TMachineSettings& s, const Str255& pathFile, const Str255& projectionFile,
                        int32_t first, int32_t last) {
    PendingErrorCode = Code(ErrorCode::None);
    std::vector<TVectorRecord> block;
    ReadBlockRecords(pathFile, first, last, block);
    TProbeGridSettings g = ReadProbeGridSettings();
    TReliefGrid grid = SizeProbeGrid(block, g.ResolutionX);
    if (!block.empty() && grid.Rows.empty()) {
        // Text 5503: the block is too large for a grid at this resolution.
        ShowError(GetText(5503, -40));
        PendingErrorCode = Code(ErrorCode::Cancelled);
    }
    if (PendingErrorCode == 0 && !MarkPathCells(grid, block))
        PendingErrorCode = Code(ErrorCode::Cancelled);
    TProbePointList list;
    if (PendingErrorCode == 0 && !CollectProbePoints(grid, list)) {
        // Text 5504: more points to probe than the list holds.
        ShowError(GetText(5504, -40));
        PendingErrorCode = Code(ErrorCode::Cancelled);
    }
    if (PendingErrorCode == 0 && !list.Points.empty()) {
        if (s.MachineType == MachineLangMcg) ProbePointList(s, g, list);
        // After a machine error the list may be probed only in part, so its values are not put
        // into the grid.
        if (MachineError == 0) {
            SetLastMachinePosition(s, list.Points.back().X, list.Points.back().Y);
            StoreProbedHeights(grid, list);
        }
    }
    if (PendingErrorCode == 0) {
        // InterpolateSurface would take the empty mark for a real height, so nodes without a
        // probed neighbour are set to 0 first.
        for (auto& row : grid.Rows)
            for (int16_t& v : row)
                if (v == kGridEmpty) v = 0;
        std::vector<TVectorRecord> out;
        // ResolutionX is also the grid's pitch, so a section does not span more than one cell in X
        // or Y.
        if (!ProjectPaths(block, TGridSurface(grid), g.ResolutionX, false, out))
            PendingErrorCode = Code(ErrorCode::Cancelled);
        // Appends, so that the blocks of a job collect in one projection file.
        SaveRecords(projectionFile.view(), out, true);
    }
    WriteReliefGrid(grid, kWorkReliefFile, true);
}

// ---- The probe line profile ------------------------------------------------------------------

double MeasureProbeLine(const std::vector<TVectorRecord>& line, bool& broken) {
    // Lines count towards the length, moves do not. A move after a line means that the probe line
    // has a gap; moves before the first line are not reported.
    broken = false;
    double length = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        const TVectorRecord& r = line[i];
        if (r.Op == OpLine || r.Op == OpLine3D)
            length += XYDistance(line[i - 1].X, line[i - 1].Y, r.X, r.Y);
        if (r.Op == OpMove && length > 0) broken = true;
    }
    return length;
}

// Places points evenly along the line. The spacing is adjusted so that a whole number of sections
// fits: a length of 10.3 at resolution 1 gives 10 sections of 1.03.
bool ResampleProbeLine(const std::vector<TVectorRecord>& line, float resolution,
                       TProbePointList& list) {
    list.Points.clear();
    if (line.empty() || !(resolution > 0)) return false;
    bool broken = false;
    const double length = MeasureProbeLine(line, broken);
    const double sections = RoundHalfEven(length / resolution);
    // At least one section is needed, and the list must have room for the start point and one to
    // spare.
    if (!(sections >= 1) || sections + 2 > kProbePointCapacity) return false;
    const double h = length / sections;
    list.Append(line[0].X, line[0].Y);
    double r = 0; // the line's length from the last placed point to the current record
    for (size_t i = 1; i < line.size(); ++i) {
        const TVectorRecord& a = line[i - 1];
        const TVectorRecord& b = line[i];
        if (b.Op != OpLine && b.Op != OpLine3D) continue;
        const double segment = XYDistance(a.X, a.Y, b.X, b.Y);
        r += segment;
        // r - h is how far the segment reaches past the next point. With 1 carried over, a segment
        // of 5 and h at 4, r is 6 and t is (5 - 2) / 5 = 0.6: the point lies 3 along the segment,
        // 4 after the last one.
        while (r > 0.001 && r > h) {
            const double t = (segment - (r - h)) / segment;
            if (!list.Append(static_cast<float>(a.X + (b.X - a.X) * t),
                             static_cast<float>(a.Y + (b.Y - a.Y) * t)))
                return false;
            r -= h;
        }
    }
    // The loop leaves the end point out when r does not exceed h. A rest of more than half a
    // section means that it is still due; a smaller one is rounding residue.
    if (r > h / 2 && !list.Append(line.back().X, line.back().Y)) return false;
    return true;
}

// Turns the probed points into a curve of distance from the centre (X) against depth (Y). The
// reference is the lowest Z but at most 0, so Y does not rise above 0: with a lowest Z of -1, a Z
// of 1.5 gives Y -2.5.
std::vector<TVectorRecord> BuildRadialProfile(const TProbePointList& list, float centreX,
                                              float centreY) {
    float reference = 0;
    for (const TProbePoint& p : list.Points) reference = std::min(reference, p.Z);
    std::vector<TVectorRecord> points;
    for (const TProbePoint& p : list.Points)
        points.push_back({OpLine3D, XYDistance(centreX, centreY, p.X, p.Y), reference - p.Z, 0});
    const int32_t n = static_cast<int32_t>(points.size());
    // With fewer than two spline points to spend on each probed point, the points are returned as
    // they are. Testing n first prevents a division by zero.
    if (n == 0 || kProbePointCapacity / n < 2) return points;
    std::vector<TVectorRecord> smooth(kProbePointCapacity);
    int32_t count = 0;
    InterpolateSplinePoints(points.data(), n, static_cast<int16_t>(kProbePointCapacity / n), count,
                            smooth.data(), kProbePointCapacity);
    smooth.resize(static_cast<size_t>(std::clamp(count, 0, kProbePointCapacity)));
    return smooth.empty() ? points : smooth;
}

// The depth depends on the distance from the centre alone. The search ends at the first profile
// point at or beyond d, so the profile must be ordered by growing distance. Between (10, -1) and
// (20, -2), a distance of 15 gives 1.5.
float TProfileSurface::At(float x, float y) const {
    if (x < Left || x > Right || y < Bottom || y > Top) return 0;
    const double d = XYDistance(CentreX, CentreY, x, y);
    for (size_t i = 1; i < Profile.size(); ++i) {
        if (!(Profile[i].X >= d)) continue;
        const TVectorRecord& p = Profile[i - 1];
        // Closer to the centre than the first point the difference is negative, and the floor of
        // 0.0001 gives practically the first point's depth. It also keeps the divisor s above 0
        // when two points have the same distance.
        const double g = std::max(d - p.X, 0.0001);
        const double s = std::max<double>(Profile[i].X - p.X, g);
        return static_cast<float>(-(p.Y + g * (Profile[i].Y - p.Y) / s));
    }
    return 0;
}

// Limits the surface to the work area, widened by half the mean grid step: steps of 1 and 3 give a
// mean of 2 and a margin of 1 on each side.
void ProfileArea(TProfileSurface& surface) {
    const TPathViewSettings group5 = ReadGroup<TPathViewSettings>();
    const float a = (group5.GridStepX + group5.GridStepY) / 2;
    const float half = a > 0 ? a / 2 : 0;
    surface.Left = View.WorkArea.lowerLeft.X - half;
    surface.Bottom = View.WorkArea.lowerLeft.Y - half;
    surface.Right = View.WorkArea.upperRight.X + half;
    surface.Top = View.WorkArea.upperRight.Y + half;
}

// Probes along the line, builds the radial profile and lowers the block's paths onto it. A line
// that cannot be resampled or a machine error returns before anything is added to the projection
// file.
void ProjectBlockByProfile(TMachineSettings& s, const Str255& pathFile,
                           const Str255& projectionFile, int32_t first, int32_t last,
                           const std::vector<TVectorRecord>& probeLine) {
    PendingErrorCode = Code(ErrorCode::None);
    bool broken = false;
    MeasureProbeLine(probeLine, broken);
    // A gap is reported but does not stop the probing; ResampleProbeLine leaves it out of the
    // spacing.
    if (broken) ShowError(LanguageWord(kWordPolylineError));
    TProbeGridSettings g = ReadProbeGridSettings();
    TProbePointList list;
    if (!ResampleProbeLine(probeLine, g.ResolutionX, list)) {
        // Text 5505: the probe line is too short or too long for the resolution.
        ShowError(GetText(5505, -40));
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    if (s.MachineType == MachineLangMcg) ProbePointList(s, g, list);
    if (MachineError != 0) return;
    TProfileSurface surface;
    surface.CentreX = g.ProfileCentreX, surface.CentreY = g.ProfileCentreY;
    surface.Profile = BuildRadialProfile(list, surface.CentreX, surface.CentreY);
    ProfileArea(surface);
    std::vector<TVectorRecord> block;
    ReadBlockRecords(pathFile, first, last, block);
    const TPathViewSettings group5 = ReadGroup<TPathViewSettings>();
    float step = (group5.GridStepX + group5.GridStepY) / 2;
    if (!(step > 0)) step = g.ResolutionX; // a missing profile step would split nothing
    std::vector<TVectorRecord> out;
    // The profile's depth can change in any direction, so lines are split by their true length.
    if (!ProjectPaths(block, surface, step, true, out))
        PendingErrorCode = Code(ErrorCode::Cancelled);
    SaveRecords(projectionFile.view(), out, true);
    if (!list.Points.empty()) SetLastMachinePosition(s, list.Points.back().X, list.Points.back().Y);
}

} // namespace vumo
