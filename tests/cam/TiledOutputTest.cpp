// Tiled output: the tile grid from every start corner covers the work area without gaps, the
// example of a 500 x 400 plate, and a damaged start corner that tiles from the top left; the
// command run over a job of 2 x 2 tiles from every corner, each tile written as an NC program
// through the export menu.
#include "cam/tiles/TiledOutput.h"

#include "kernel/ToolTable.h"
#include "ncout/DINISO.h"
#include "ncout/ISOEing.h"
#include "ncout/NcOutput.h"
#include "platform/host/HostHeadless.h"
#include "state/NcSettings.h"
#include "state/ProgramState.h"
#include "tests/exchange/MenuClickFixture.h"
#include "tests/ncout/NcReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TAreaRect Area(float x1, float y1, float x2, float y2) {
    return {{0, x1, y1}, {0, x2, y2}};
}

TEST(TileGrid, AFiveHundredByFourHundredPlateTakesFourTilesFromTheTopLeft) {
    const TTileSettings s{300, 300, 10, 10, 1};
    const auto tiles = TileGrid(s, Area(0, 0, 500, 400));
    ASSERT_EQ(tiles.size(), 4u);
    const float expected[4][2] = {{0, 100}, {290, 100}, {0, -190}, {290, -190}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(tiles[k].Number, k + 1);
        EXPECT_FLOAT_EQ(+tiles[k].X, expected[k][0]);
        EXPECT_FLOAT_EQ(+tiles[k].Y, expected[k][1]);
    }
    // A damaged corner value tiles as corner 1.
    const auto damaged = TileGrid({300, 300, 10, 10, 0}, Area(0, 0, 500, 400));
    ASSERT_EQ(damaged.size(), 4u);
    EXPECT_FLOAT_EQ(+damaged[1].X, 290);
}

TEST(TileGrid, TilesCoverTheWorkAreaWithoutGapsFromEveryCorner) {
    struct Case {
        TTileSettings s;
        TAreaRect area;
    } cases[] = {
        {{300, 300, 10, 10, 1}, Area(0, 0, 500, 400)},
        {{300, 300, 10, 10, 2}, Area(0, 0, 500, 400)},
        {{300, 300, 10, 10, 3}, Area(0, 0, 500, 400)},
        {{300, 300, 10, 10, 4}, Area(0, 0, 500, 400)},
        {{120, 80, 0, 0, 1}, Area(-50, 20, 431, 333)},
        {{120, 80, 60, 40, 4}, Area(-50, 20, 431, 333)},
        {{1000, 1000, 5, 5, 2}, Area(0, 0, 100, 50)},
        {{10, 10, 0, 5, 3}, Area(0, 0, 95, 95)},
    };
    for (const Case& c : cases) {
        const auto tiles = TileGrid(c.s, c.area);
        ASSERT_FALSE(tiles.empty());
        // Every point of the work area on a fine raster lies in some tile.
        const float x1 = c.area.lowerLeft.X, y1 = c.area.lowerLeft.Y;
        const float x2 = c.area.upperRight.X, y2 = c.area.upperRight.Y;
        int uncovered = 0;
        for (int i = 0; i <= 200; ++i)
            for (int j = 0; j <= 200; ++j) {
                const float x = x1 + (x2 - x1) * i / 200, y = y1 + (y2 - y1) * j / 200;
                bool in = false;
                for (const TTile& t : tiles)
                    in = in || (x >= t.X - 1e-3f && x <= t.X + c.s.TileWidth + 1e-3f &&
                                y >= t.Y - 1e-3f && y <= t.Y + c.s.TileHeight + 1e-3f);
                uncovered += !in;
            }
        EXPECT_EQ(uncovered, 0) << "corner " << int(c.s.StartCorner);
        // Neighbours in a row overlap by the set overlap.
        if (tiles.size() > 1 && tiles[1].Y == tiles[0].Y) {
            EXPECT_NEAR(std::fabs(tiles[1].X - tiles[0].X), c.s.TileWidth - c.s.OverlapX, 1e-3);
        }
        for (size_t k = 0; k < tiles.size(); ++k)
            EXPECT_EQ(tiles[k].Number, static_cast<int>(k + 1));
    }
}

TEST(TileGrid, NoStepGivesNoTiles) {
    EXPECT_TRUE(TileGrid({10, 10, 10, 0, 1}, Area(0, 0, 100, 100)).empty());
}

// ---- The command ------------------------------------------------------------------------------

struct TSeg {
    double x0, y0, x1, y1;
};

// The part of the segment inside the box, if any (parametric clipping).
bool ClipToBox(TSeg& s, double x1, double y1, double x2, double y2) {
    double t0 = 0, t1 = 1;
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x0 - x1, x2 - s.x0, s.y0 - y1, y2 - s.y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    s = {s.x0 + t0 * dx, s.y0 + t0 * dy, s.x0 + t1 * dx, s.y0 + t1 * dy};
    return true;
}

double DistanceToSegment(double x, double y, const TSeg& s) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(x - s.x0 - t * dx, y - s.y0 - t * dy);
}

// Every point of a (sampled) lies on b within the tolerance.
bool Covered(const std::vector<TSeg>& a, const std::vector<TSeg>& b, std::string& miss) {
    for (const TSeg& s : a)
        for (int k = 0; k <= 20; ++k) {
            const double x = s.x0 + (s.x1 - s.x0) * k / 20, y = s.y0 + (s.y1 - s.y0) * k / 20;
            double best = 1e9;
            for (const TSeg& t : b) best = std::min(best, DistanceToSegment(x, y, t));
            if (best > 0.01) {
                miss = std::to_string(x) + ", " + std::to_string(y);
                return false;
            }
        }
    return true;
}

class TiledOutputSession : public MenuClickTest {
  public:
    static constexpr float kW = 60, kH = 50; // tiles of 60 x 50 overlapping by 10: 2 x 2
    static constexpr int32_t kCode = 0;
    void SetUp() override {
        MenuClickTest::SetUp();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 80.0f}};
        SetWorldWindow(View.WorkArea);
        SetOutputRoute(1);
        SetRecent(291, {3107, 0, 0}); // the export menu's first entry: "DIN/ISO"
        uint8_t flags[51] = {1};
        WriteParamGroup(19, flags, sizeof flags);
        auto g42 = ReadParamGroupBytes(42);
        g42[116] = 0; // no arc fitting
        WriteParamGroup(42, g42.data(), static_cast<uint16_t>(g42.size()));
        TNcOutputSettings nc{};
        ReadNcOutputSettings(nc);
        nc.ControllerIndex = kCode;
        WriteNcOutputSettings(nc);
        TToolTable tools;
        ReadToolTable(tools);
        TToolRecord& t = tools.Tools[0]; // the layer tool of layer 0
        t.WSt = 1, t.FEt = 0.5f, t.VXY = 0.6f, t.EVZ = 0.3f, t.Spd = 12000, t.Sbh = 2;
        WriteToolTable(tools);
        NcUi = NcWriterUi{};
        NcUi.AskYesNo = [](const std::string&) { return true; };
        NcUi.ShowNote = [](const std::string&) {};
        NcUi.AbortRequested = [] { return false; };
        NcUi.TurretDialog = [](uint8_t&) { return false; };
        // The job: a frame, a diagonal and a line across the middle, through all four tiles.
        PutLayer(0, {R(11, 5, 5), R(10, 95, 5), R(10, 95, 75), R(10, 5, 75), R(10, 5, 5),
                     R(11, 0, 0), R(10, 100, 80), R(11, 10, 40), R(10, 90, 40)});
    }
    static std::vector<TSeg> Job() {
        return {{5, 5, 95, 5}, {95, 5, 95, 75}, {95, 75, 5, 75},
                {5, 75, 5, 5}, {0, 0, 100, 80}, {10, 40, 90, 40}};
    }
    void At(int x, int y) {
        Click(x, y, host::MouseButton::Left);
        lastX_ = x, lastY_ = y;
    }
    // The dialog at the right screen edge: its rows of 16 pixels, its corner and OK buttons.
    int DialogMid() const { return Win.ScreenMaxX - 88; }
    void ScriptTileDialog(int corner) {
        Host().ScriptWait(40);
        Host().ScriptCall([this] {
            const host::Framebuffer& fb = host::Current().Fb();
            // The dialog is drawn inside the window, its title and rows where they belong.
            const int x1 = Win.ScreenMaxX - 176, x2 = Win.ScreenMaxX;
            EXPECT_GE(x1, 0);
            EXPECT_LT(x2, fb.width);
            EXPECT_LT(265, fb.height);
            int changed = 0;
            for (int y = 52; y <= 265; ++y)
                for (int x = x1; x <= x2; ++x) changed += fb.At(x, y) != before_.At(x, y);
            EXPECT_GT(changed, 176 * 213 / 2) << "the dialog is drawn";
            previews_.push_back(ViewPixels());
        });
        // The tile width is the third value row (text row 7); Enter goes on to the next value.
        At(Win.ScreenMaxX - 60, 7 * 16 + 10);
        for (const char* v : {"60", "50", "10", "10"}) Type(v), Enter();
        Host().ScriptWait(20);
        Host().ScriptCall([this] { previews_.push_back(ViewPixels()); });
        const int n = corner - 1;
        At(n % 2 ? DialogMid() + 35 : DialogMid() - 35, 180 + (n / 2) * 26 + 12);
        At(DialogMid() - 35, 246); // OK
    }
    // Yes to the tile's question, "DIN/ISO" from the export menu, the settings popup's OK, the
    // program's name; the export menu then cancelled.
    void ScriptTileExport(const std::string& name) {
        Enter();
        ClickEntry(1, kRightEdge);
        int16_t x = 0, y = 0;
        NcSettingsAreaPoint(4, x, y);
        Host().ScriptWait(20);
        At(x, y);
        Type(name), Enter();
        Cancel();
    }
    std::string ProgramText(const std::string& stem) const {
        for (const auto& e : std::filesystem::recursive_directory_iterator(Path("")))
            if (e.path().stem() == stem)
                return ReadFile(e.path().lexically_relative(Path("")).string());
        return {};
    }
    static std::vector<uint32_t> ViewPixels() {
        const host::Framebuffer& fb = host::Current().Fb();
        std::vector<uint32_t> v;
        for (int y = View.ViewPort[1]; y <= View.ViewPort[3]; ++y)
            for (int x = View.ViewPort[0]; x <= View.ViewPort[2]; ++x) v.push_back(fb.At(x, y));
        return v;
    }
    host::Framebuffer before_;
    std::vector<std::vector<uint32_t>> previews_; // the view as the dialog opens, after editing
};

// Each tile's program lies in the tile moved to the origin and cuts what the job holds inside
// that tile, and every tile of the 2 x 2 grid is offered, from each start corner.
TEST_F(TiledOutputSession, EveryTileIsOutputMovedToTheOriginFromEveryCorner) {
    ASSERT_TRUE(IsIsoLike(kCode));
    // The tiles' lower-left corners in output order, per start corner.
    const float corners[4][4][2] = {{{0, 30}, {50, 30}, {0, -10}, {50, -10}},
                                    {{40, 30}, {-10, 30}, {40, -10}, {-10, -10}},
                                    {{0, 0}, {50, 0}, {0, 40}, {50, 40}},
                                    {{40, 0}, {-10, 0}, {40, 40}, {-10, 40}}};
    for (int corner = 1; corner <= 4; ++corner) {
        SCOPED_TRACE("start corner " + std::to_string(corner));
        before_ = host::Current().Fb();
        ClickLayerListAction(); // the layer list as stored (layer 0): its export button
        ScriptTileDialog(corner);
        for (int k = 1; k <= 4; ++k)
            ScriptTileExport("C" + std::to_string(corner) + "T" + std::to_string(k));
        Program.CurrentCommand = 3197;
        RunTiledOutput();
        EXPECT_TRUE(Host().ScriptDone());
        Host().ClearScript();
        const TTileSettings s = ReadTileSettings();
        EXPECT_EQ(+s.TileWidth, kW);
        EXPECT_EQ(+s.TileHeight, kH);
        EXPECT_EQ(+s.StartCorner, corner);
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE("tile " + std::to_string(k));
            const std::string program =
                ProgramText("C" + std::to_string(corner) + "T" + std::to_string(k));
            ASSERT_FALSE(program.empty());
            const TReplay replay = Replay(program, kCode, RelativeCentre(kCode, 2));
            std::vector<TSeg> cut;
            for (const TCut& c : replay.cuts) {
                ASSERT_EQ(c.kind, 'L');
                cut.push_back({c.x0, c.y0, c.x1, c.y1});
            }
            for (const TSeg& c : cut)
                for (const auto& [x, y] : {std::pair{c.x0, c.y0}, {c.x1, c.y1}}) {
                    EXPECT_TRUE(x >= -0.001 && x <= kW + 0.001 && y >= -0.001 && y <= kH + 0.001)
                        << x << ", " << y;
                }
            const float tx = corners[corner - 1][k - 1][0], ty = corners[corner - 1][k - 1][1];
            std::vector<TSeg> wanted;
            for (TSeg j : Job())
                if (ClipToBox(j, tx, ty, tx + kW, ty + kH) &&
                    std::hypot(j.x1 - j.x0, j.y1 - j.y0) > 0.001)
                    wanted.push_back({j.x0 - tx, j.y0 - ty, j.x1 - tx, j.y1 - ty});
            ASSERT_FALSE(wanted.empty());
            std::string miss;
            EXPECT_TRUE(Covered(cut, wanted, miss)) << "cut outside the job's part: " << miss;
            EXPECT_TRUE(Covered(wanted, cut, miss)) << "the job's part not cut: " << miss;
        }
        EXPECT_FALSE(ReadRecords(kVekAR3).empty()) << "the job stays for the next run";
        ASSERT_EQ(previews_.size(), 2u);
        // The first run changes the stored tiles of 300 x 300: the preview shows the edited grid
        // at once; later runs type the values they already hold.
        if (corner == 1) EXPECT_NE(previews_[0], previews_[1]) << "the preview follows the values";
        previews_.clear();
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
