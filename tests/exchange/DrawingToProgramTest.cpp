// From the drawing to the NC program, headless: a rectangle and a circle milled outside with one
// tool in depth steps and a text line engraved on its strokes with another go through the
// automatic output into "DIN/ISO" (3107) in plain G-code. A small G-code reader replays the
// program; the cuts are checked against the drawing's geometry, and each tool's depth, feeds
// and spindle speed against its table entry. A second drawing (sharp outer and inner corners,
// arcs, letters with holes, a pocket) is replayed with the tool's shape: no cut comes nearer to
// the part than the tool's radius.
#include "tests/exchange/MenuClickFixture.h"

#include "exchange/OutputPipeline.h"
#include "kernel/ToolTable.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_layout.h"
#include "kernel/fonts/HZE_render.h"
#include "ncout/DINISO.h"
#include "state/NcSettings.h"
#include "state/WorkFiles.h"
#include "toolpath/DrawingToPath.h"
#include "toolpath/blocks/LayerTextLines.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"
#include "vectordata/WorkingContours.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kPi = 3.14159265358979;

// One feed move of a program, with the tool, speed and feed it ran at. Depths count down into
// the work (positive below the surface). Arcs carry their centre.
struct TMove {
    int tool = 0, motion = 1;
    double spindle = 0, feed = 0;
    double x0 = 0, y0 = 0, d0 = 0, x1 = 0, y1 = 0, d1 = 0, cx = 0, cy = 0;
    // Points along the move, every 0.2 mm or closer, both ends included.
    std::vector<std::array<double, 2>> Points() const {
        std::vector<std::array<double, 2>> p;
        if (motion == 1) {
            const int n = 1 + static_cast<int>(std::hypot(x1 - x0, y1 - y0) / 0.2);
            for (int k = 0; k <= n; ++k)
                p.push_back({x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n});
            return p;
        }
        const double r = std::hypot(x0 - cx, y0 - cy);
        const double a0 = std::atan2(y0 - cy, x0 - cx);
        double sweep = std::atan2(y1 - cy, x1 - cx) - a0;
        if (motion == 3 && sweep <= 1e-9) sweep += 2 * kPi; // counter-clockwise
        if (motion == 2 && sweep >= -1e-9) sweep -= 2 * kPi;
        const int n = 1 + static_cast<int>(std::fabs(sweep) * r / 0.2);
        for (int k = 0; k <= n; ++k)
            p.push_back(
                {cx + r * std::cos(a0 + sweep * k / n), cy + r * std::sin(a0 + sweep * k / n)});
        return p;
    }
    bool Level() const { return std::fabs(d1 - d0) < 1e-6 && (x0 != x1 || y0 != y1); }
};

// Reads a program in absolute millimetres with G0-G3, X, Y, Z (negative below the surface),
// I and J relative to the start, T, S and F.
std::vector<TMove> ReplayProgram(const std::string& program) {
    std::vector<TMove> moves;
    TMove at;
    at.d0 = at.d1 = -1e9; // above the work until the program says otherwise
    std::istringstream in(program);
    std::string line;
    const std::regex word("([A-Z])([-+]?[0-9]*\\.?[0-9]+)");
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '(' || line[0] == '%') continue;
        TMove m = at;
        m.x0 = at.x1, m.y0 = at.y1, m.d0 = at.d1;
        bool moved = false;
        double i = 0, j = 0;
        for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
            const char letter = (*it)[1].str()[0];
            const double v = std::stod((*it)[2].str());
            switch (letter) {
            case 'G':
                if (v >= 0 && v <= 3 && v == std::floor(v)) m.motion = static_cast<int>(v);
                break;
            case 'X':
                m.x1 = v, moved = true;
                break;
            case 'Y':
                m.y1 = v, moved = true;
                break;
            case 'Z':
                m.d1 = -v, moved = true;
                break;
            case 'I':
                i = v, moved = true;
                break;
            case 'J':
                j = v, moved = true;
                break;
            case 'T':
                m.tool = static_cast<int>(v);
                break;
            case 'S':
                m.spindle = v;
                break;
            case 'F':
                m.feed = v;
                break;
            default:
                break;
            }
        }
        m.cx = m.x0 + i, m.cy = m.y0 + j;
        if (moved && m.motion != 0) moves.push_back(m);
        at = m;
    }
    return moves;
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

class DrawingToProgram : public MenuClickTest {
  public:
    void SetUp() override {
        MenuClickTest::SetUp();
        SetOutputRoute(1);
        SetRecent(291, {3107, 0, 0}); // the automatic output: "DIN/ISO" with the stored controller
        auto g21 = ReadParamGroupBytes(21);
        std::memset(g21.data() + 25, 0, sizeof(Str255)); // no typed layer list
        WriteParamGroup(21, g21.data(), static_cast<uint16_t>(g21.size()));
        uint8_t flags[51] = {};
        flags[1] = flags[2] = 1;
        WriteParamGroup(19, flags, sizeof flags);
        TNcOutputSettings nc{};
        ReadNcOutputSettings(nc);
        nc.ControllerIndex = 0; // plain G-code
        WriteNcOutputSettings(nc);
        NcUi = NcWriterUi{};
        NcUi.AskYesNo = [](const std::string&) { return false; };
        NcUi.ShowNote = [](const std::string&) {};
        NcUi.AbortRequested = [] { return false; };
    }
    // The automatic output of the layers into the program file "PROG" (with the controller's
    // extension); the program's text.
    std::string OutputProgram() {
        Type("PROG"), Enter();
        RunAutoOutput(DrawingToPathFile);
        EXPECT_TRUE(Host().ScriptDone());
        std::string program;
        for (const auto& e : std::filesystem::directory_iterator(Path("")))
            if (e.path().stem() == "PROG") program = ReadFile(e.path().filename().string());
        return program;
    }
};

struct TToolCase {
    int layer, number;
    float tip, flank, depth, step, feed, plunge, speed;
};

TEST_F(DrawingToProgram, CutsLieBesideTheContoursAtEachPassAndOnTheTextStrokes) {
    const TToolCase mill{1, 1, 1.5f, 0, 2.0f, 0.8f, 0.6f, 0.3f, 12000};
    const TToolCase engraver{2, 2, 0.1f, 30, 0.3f, 0, 0.9f, 0.2f, 18000};
    TToolTable tools;
    ReadToolTable(tools);
    for (const TToolCase& t : {mill, engraver}) {
        TToolRecord& r = tools.Tools[t.layer];
        r.WSt = static_cast<uint16_t>(t.number);
        r.FrS = t.tip, r.FWi = t.flank, r.FrK = 0, r.FEt = t.depth, r.SMX = t.step;
        r.VXY = t.feed, r.EVZ = t.plunge, r.Spd = t.speed, r.Sof = 0;
    }
    WriteToolTable(tools);

    // Layer 1: a rectangle and a circle, both marked for milling outside (start Z -2); the
    // rectangle is drawn counter-clockwise, the circle clockwise.
    const double rx0 = 10, ry0 = 8, rx1 = 40, ry1 = 28, cx = 70, cy = 20, cr = 8;
    std::vector<TVectorRecord> layer1 = {R(11, rx0, ry0, -2), R(10, rx1, ry0), R(10, rx1, ry1),
                                         R(10, rx0, ry1), R(10, rx0, ry0)};
    layer1.push_back(R(11, cx + cr, cy, -2));
    for (int k = 1; k <= 72; ++k)
        layer1.push_back(R(10, static_cast<float>(cx + cr * std::cos(-2 * kPi * k / 72)),
                           static_cast<float>(cy + cr * std::sin(-2 * kPi * k / 72))));
    layer1.back().X = static_cast<float>(cx + cr), layer1.back().Y = static_cast<float>(cy);
    PutLayer(1, layer1);

    // Layer 2: one text line, engraved on its strokes.
    TTextHeader header;
    InitTextHeader(header);
    header.LineCount = 1;
    TTextLine line;
    SetDefaultTextLine(line);
    line.Text = ShortString<100>("VUMO");
    line.Height = 6;
    line.X = 20, line.Y = 36;
    line.Layer = 2;
    std::string store(reinterpret_cast<const char*>(&header), sizeof header);
    store.append(reinterpret_cast<const char*>(&line), sizeof line);
    WriteFile(kTextLinesFile, store);
    // The strokes as the drawing shows them, for the check.
    RenderLayerTextLines("STROKES.TMP", 2);
    std::vector<std::array<double, 4>> strokes;
    {
        const auto recs = ReadRecords("STROKES.TMP");
        for (size_t k = 1; k < recs.size(); ++k)
            if (recs[k].Op == OpLine && (recs[k - 1].Op == OpLine || recs[k - 1].Op == OpMove))
                strokes.push_back({+recs[k - 1].X, +recs[k - 1].Y, +recs[k].X, +recs[k].Y});
    }
    ASSERT_GT(strokes.size(), 10u);

    const std::string program = OutputProgram();
    ASSERT_FALSE(program.empty());
    const std::vector<TMove> moves = ReplayProgram(program);

    // Each tool runs at its own speed and feeds; nothing goes below its depth.
    std::map<int, std::vector<TMove>> level;
    for (const TMove& m : moves) {
        const TToolCase& t = m.tool == 1 ? mill : engraver;
        ASSERT_TRUE(m.tool == 1 || m.tool == 2) << m.tool;
        EXPECT_EQ(m.spindle, t.speed) << "tool " << m.tool;
        EXPECT_LE(std::max(m.d0, m.d1), t.depth + 1e-3) << "tool " << m.tool;
        if (m.Level() && m.d0 > 1e-3) {
            EXPECT_NEAR(m.feed, t.feed * 1000, 1e-3) << "tool " << m.tool;
            level[m.tool].push_back(m);
        } else if (m.x0 == m.x1 && m.y0 == m.y1 && m.d1 > m.d0 && m.d1 > 1e-3) {
            EXPECT_NEAR(m.feed, t.plunge * 1000, 1e-3) << "a plunge of tool " << m.tool;
        }
    }
    ASSERT_FALSE(level[1].empty());
    ASSERT_FALSE(level[2].empty());

    // The mill cuts at its radius outside the rectangle or the circle, never inside them.
    const double R = mill.tip;
    const auto rectDistance = [&](double x, double y) {
        const double d = std::min(
            {SegmentDistance(x, y, rx0, ry0, rx1, ry0), SegmentDistance(x, y, rx1, ry0, rx1, ry1),
             SegmentDistance(x, y, rx1, ry1, rx0, ry1), SegmentDistance(x, y, rx0, ry1, rx0, ry0)});
        const bool inside = x > rx0 && x < rx1 && y > ry0 && y < ry1;
        return inside ? -d : d;
    };
    const auto circleDistance = [&](double x, double y) { return std::hypot(x - cx, y - cy) - cr; };
    std::set<double> depths;
    for (const TMove& m : level[1]) {
        depths.insert(std::round(m.d0 * 1000) / 1000);
        for (const auto& [x, y] : m.Points()) {
            const double d = std::fabs(rectDistance(x, y) - R) < std::fabs(circleDistance(x, y) - R)
                                 ? rectDistance(x, y)
                                 : circleDistance(x, y);
            ASSERT_NEAR(d, R, 0.03) << "a cut at " << x << ", " << y << " depth " << m.d0;
        }
    }
    // Passes at 0.8, 1.6 and the full depth 2, each around the whole of both contours.
    EXPECT_EQ(depths, (std::set<double>{0.8, 1.6, 2.0}));
    const auto covered = [&](double depth, double x, double y) {
        for (const TMove& m : level[1]) {
            if (std::fabs(m.d0 - depth) > 1e-3) continue;
            const auto p = m.Points();
            for (size_t k = 1; k < p.size(); ++k)
                if (SegmentDistance(x, y, p[k - 1][0], p[k - 1][1], p[k][0], p[k][1]) < 0.05)
                    return true;
        }
        return false;
    };
    for (double depth : depths) {
        for (int k = 0; k < 240; ++k) {
            const double a = 2 * kPi * k / 240;
            const double x = cx + (cr + R) * std::cos(a), y = cy + (cr + R) * std::sin(a);
            EXPECT_TRUE(covered(depth, x, y)) << "circle at " << a << " depth " << depth;
        }
        // The rectangle's offset: its sides pushed out by R, its corners rounded.
        for (int k = 0; k < 60; ++k) {
            const double t = k / 60.0, x = rx0 + (rx1 - rx0) * t, y = ry0 + (ry1 - ry0) * t;
            const double a = kPi / 2 * t;
            const std::array<double, 2> points[] = {
                {x, ry0 - R},
                {x, ry1 + R},
                {rx0 - R, y},
                {rx1 + R, y},
                {rx1 + R * std::sin(a), ry0 - R * std::cos(a)},
                {rx1 + R * std::cos(a), ry1 + R * std::sin(a)},
                {rx0 - R * std::sin(a), ry1 + R * std::cos(a)},
                {rx0 - R * std::cos(a), ry0 - R * std::sin(a)},
            };
            for (const auto& [px, py] : points)
                EXPECT_TRUE(covered(depth, px, py))
                    << "rectangle at " << px << ", " << py << " depth " << depth;
        }
    }

    // The engraver cuts on the strokes of the text at its depth, and every stroke is cut.
    for (const TMove& m : level[2]) {
        EXPECT_NEAR(m.d0, engraver.depth, 1e-3);
        for (const auto& [x, y] : m.Points()) {
            double best = 1e9;
            for (const auto& s : strokes)
                best = std::min(best, SegmentDistance(x, y, s[0], s[1], s[2], s[3]));
            ASSERT_LT(best, 0.01) << "an engraving cut off the strokes at " << x << ", " << y;
        }
    }
    for (const auto& s : strokes) {
        const double x = (s[0] + s[2]) / 2, y = (s[1] + s[3]) / 2;
        double best = 1e9;
        for (const TMove& m : level[2]) {
            const auto p = m.Points();
            for (size_t k = 1; k < p.size(); ++k)
                best = std::min(best,
                                SegmentDistance(x, y, p[k - 1][0], p[k - 1][1], p[k][0], p[k][1]));
        }
        EXPECT_LT(best, 0.01) << "the stroke through " << x << ", " << y << " is not cut";
    }
}

struct Pt {
    double x = 0, y = 0;
};
using Polyline = std::vector<Pt>;

double DistanceTo(const Pt& p, const std::vector<Polyline>& loops) {
    double best = 1e300;
    for (const Polyline& l : loops)
        for (size_t k = 1; k < l.size(); ++k)
            best =
                std::min(best, SegmentDistance(p.x, p.y, l[k - 1].x, l[k - 1].y, l[k].x, l[k].y));
    return best;
}

// Even-odd containment in a closed loop.
bool Inside(const Pt& p, const Polyline& l) {
    bool in = false;
    for (size_t k = 1; k < l.size(); ++k) {
        const Pt &a = l[k - 1], &b = l[k];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            in = !in;
    }
    return in;
}

// The closed strokes of a glyph of a shipped font, 20 mm high with its origin at (x, y).
std::vector<Polyline> GlyphLoops(const char* font, char c, double x, double y) {
    EXPECT_TRUE(SelectTextFont(font));
    TRecordArray out{};
    TGlyphPlacement pl;
    pl.Code = static_cast<uint8_t>(c);
    pl.X = static_cast<float>(x), pl.Y = static_cast<float>(y);
    pl.Size = 2;
    pl.OutputArray = &out;
    RenderGlyph(pl);
    std::vector<Polyline> paths;
    for (int32_t k = 0; k < out.Count; ++k) {
        const TVectorRecord& r = out.Items[k];
        if (r.Op == OpMove) paths.emplace_back();
        if ((r.Op == OpMove || r.Op == OpLine) && !paths.empty())
            paths.back().push_back({r.X, r.Y});
    }
    FreeRecordArray(out);
    std::vector<Polyline> loops;
    for (const Polyline& l : paths)
        if (l.size() > 3 && std::hypot(l[0].x - l.back().x, l[0].y - l.back().y) < 0.001)
            loops.push_back(l);
    return loops;
}

// A part of the drawing: closed loops, the part lying inside an odd number of them.
struct TPart {
    std::vector<Polyline> loops;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300; // the box, once Fit
    void Fit() {
        for (const Polyline& l : loops)
            for (const Pt& q : l)
                x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x),
                y1 = std::max(y1, q.y);
    }
    // Whether the point lies farther than the distance outside the box of the part.
    bool Far(const Pt& p, double distance) const {
        const double m = distance + 0.01;
        return p.x < x0 - m || p.x > x1 + m || p.y < y0 - m || p.y > y1 + m;
    }
    // How far a point lies from the part: 0 inside it, else the distance to its contour.
    double Distance(const Pt& p) const {
        int inside = 0;
        for (const Polyline& l : loops) inside += Inside(p, l);
        return inside % 2 == 1 ? 0.0 : DistanceTo(p, loops);
    }
};

// The points of a move of the program, at most 0.02 mm apart along lines and arcs alike.
std::vector<Pt> FinePoints(const TMove& m) {
    std::vector<Pt> p;
    if (m.motion == 1) {
        const int n = 1 + static_cast<int>(std::hypot(m.x1 - m.x0, m.y1 - m.y0) / 0.02);
        for (int k = 0; k <= n; ++k)
            p.push_back({m.x0 + (m.x1 - m.x0) * k / n, m.y0 + (m.y1 - m.y0) * k / n});
        return p;
    }
    const double r = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
    const double a0 = std::atan2(m.y0 - m.cy, m.x0 - m.cx);
    double sweep = std::atan2(m.y1 - m.cy, m.x1 - m.cx) - a0;
    if (m.motion == 3 && sweep <= 1e-9) sweep += 2 * kPi;
    if (m.motion == 2 && sweep >= -1e-9) sweep -= 2 * kPi;
    const int n = 1 + static_cast<int>(std::fabs(sweep) * r / 0.02);
    for (int k = 0; k <= n; ++k)
        p.push_back(
            {m.cx + r * std::cos(a0 + sweep * k / n), m.cy + r * std::sin(a0 + sweep * k / n)});
    return p;
}

// The true arc round (cx, cy) from angle a0 through the sweep, finely: its chords lie within a
// millionth of a millimetre of it.
void AddArc(Polyline& l, double cx, double cy, double r, double a0, double sweep) {
    const int n = 1 + static_cast<int>(std::fabs(sweep) / 0.002);
    for (int k = 1; k <= n; ++k)
        l.push_back({cx + r * std::cos(a0 + sweep * k / n), cy + r * std::sin(a0 + sweep * k / n)});
}

TEST_F(DrawingToProgram, NoCutOfTheToolReachesIntoThePart) {
    // One mill of radius 1.5 cutting its whole depth at once.
    TToolTable tools;
    ReadToolTable(tools);
    TToolRecord& mill = tools.Tools[1];
    mill.WSt = 1, mill.FrS = 1.5f, mill.FWi = 0, mill.FrK = 0, mill.FEt = 2, mill.SMX = 2;
    mill.VXY = 0.6f, mill.EVZ = 0.3f, mill.Spd = 12000, mill.Sof = 0;
    WriteToolTable(tools);
    const double radius = mill.FrS;

    std::vector<TVectorRecord> layer;
    std::vector<TPart> parts;
    const auto polygon = [&](const std::vector<Pt>& corners, float mark) {
        for (size_t k = 0; k <= corners.size(); ++k) {
            const Pt& c = corners[k % corners.size()];
            layer.push_back(R(k == 0 ? 11 : 10, static_cast<float>(c.x), static_cast<float>(c.y),
                              k == 0 ? mark : 0.0f));
        }
        Polyline l(corners.begin(), corners.end());
        l.push_back(corners[0]);
        return l;
    };
    // Cut out: an L with sharp outer corners and one inner corner.
    parts.push_back(
        {{polygon({{5, 5}, {25, 5}, {25, 12}, {14, 12}, {14, 22}, {5, 22}}, kClearOutsideZ)}});
    // Cut out: a slot whose ends are arcs of the drawing.
    {
        layer.push_back(R(11, 33, 6, kClearOutsideZ));
        layer.push_back(R(10, 43, 6));
        layer.push_back(R(13, 2, static_cast<float>(-kPi / 2), static_cast<float>(kPi)));
        layer.push_back(R(0, 43, 10));
        layer.push_back(R(10, 33, 10));
        layer.push_back(R(13, 2, static_cast<float>(kPi / 2), static_cast<float>(kPi)));
        layer.push_back(R(0, 33, 6));
        Polyline l{{33, 6}, {43, 6}};
        AddArc(l, 43, 8, 2, -kPi / 2, kPi);
        l.push_back({33, 10});
        AddArc(l, 33, 8, 2, kPi / 2, kPi);
        parts.push_back({{l}});
    }
    // Cut out: a small drawn circle, where chords through points on the arc would sag the most.
    {
        const double cx = 51.5, cy = 8, r = 1.2;
        layer.push_back(R(11, static_cast<float>(cx + r), static_cast<float>(cy), kClearOutsideZ));
        layer.push_back(R(13, static_cast<float>(r), 0, static_cast<float>(2 * kPi)));
        layer.push_back(R(0, static_cast<float>(cx + r), static_cast<float>(cy)));
        Polyline l{{cx + r, cy}};
        AddArc(l, cx, cy, r, 0, 2 * kPi);
        parts.push_back({{l}});
    }
    // A pocket in an L shape: the part's corner reaches into it. The part is the plate round it.
    parts.push_back(
        {{polygon({{62, 4}, {90, 4}, {90, 20}, {78, 20}, {78, 12}, {62, 12}}, kClearInsideZ),
          Polyline{{58, 0}, {94, 0}, {94, 23}, {58, 23}, {58, 0}}}});
    // Text: letters of a shipped font cut out round their outlines, their holes pocketed.
    for (auto [c, x] : {std::pair{'O', 5.0}, std::pair{'Q', 30.0}, std::pair{'o', 55.0}}) {
        std::vector<Polyline> loops = GlyphLoops("DUPLEX.HZE", c, x, 28);
        ASSERT_FALSE(loops.empty()) << c;
        TPart letter;
        for (Polyline& l : loops) {
            bool hole = false;
            for (const Polyline& o : loops)
                if (&o != &l && Inside(l[0], o)) hole = true;
            for (size_t k = 0; k < l.size(); ++k)
                layer.push_back(R(k == 0 ? 11 : 10, static_cast<float>(l[k].x),
                                  static_cast<float>(l[k].y),
                                  k > 0  ? 0.0f
                                  : hole ? kClearInsideZ
                                         : kClearOutsideZ));
            letter.loops.push_back(l);
        }
        parts.push_back(letter);
    }
    FreeFontBuffers();
    PutLayer(1, layer);

    const std::string program = OutputProgram();
    ASSERT_FALSE(program.empty());

    // Every point of every cut below the surface keeps the tool's radius from every part, short
    // of a thousandth of a millimetre: the program's own rounding to thousandths included.
    for (TPart& part : parts) part.Fit();
    const double allowance = 0.001;
    int cuts = 0, wrong = 0;
    for (const TMove& m : ReplayProgram(program)) {
        if (std::max(m.d0, m.d1) <= 1e-3) continue;
        ++cuts;
        for (const Pt& p : FinePoints(m))
            for (const TPart& part : parts) {
                if (part.Far(p, radius)) continue;
                const double d = part.Distance(p);
                if (d < radius - allowance && ++wrong <= 5)
                    ADD_FAILURE() << "the cut at " << p.x << ", " << p.y << " lies " << d
                                  << " from the part, within the tool's radius " << radius;
            }
    }
    EXPECT_GT(cuts, 20);
    EXPECT_EQ(wrong, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
