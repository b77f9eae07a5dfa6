// The photo workspace as a user runs it, with the real engines: a grey picture of bands from dark
// at the bottom to light at the top becomes the working relief, is smoothed through the filter
// menu, cut by the raster cut from its menu, previewed, and exported as a DIN/ISO program; all
// chosen in the workspace's side panel. The program's plunges sit on the cell centres of the
// picture, measured from its lower left corner, and cut the deeper the darker the band. A direct
// output puts the zero point on the centre of the paths through the zero-point dialog.
#include "tests/relief/PhotoSessionFixture.h"
#include "tests/support/TestProgress.h"

#include "ncout/ISOEing.h"
#include "ncout/NcOutput.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "relief/core/PhotoLayers.h"
#include "relief/workspace/FrNullpunkt.h"
#include "relief/workspace/PhotoWorkspace.h"
#include "relief/workspace/ReliefSizeBox.h"
#include "state/ExportSettings.h"
#include "state/NcSettings.h"
#include "state/PhotoSettings.h"
#include "state/VumoPar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

struct TPoint3 {
    double x, y, z, s;
};

// The positions a program moves to, in absolute millimetres (X, Y, Z words, modal), with the S
// word in force (the depth, for the controllers that give it there).
std::vector<TPoint3> ProgramPositions(const std::string& program) {
    std::vector<TPoint3> at;
    TPoint3 p{0, 0, 0, 0};
    std::istringstream in(program);
    const std::regex word("([XYZS])([-+]?[0-9]*\\.?[0-9]+)");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '(' || line[0] == '%' || line[0] == ';') continue;
        bool moved = false;
        for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
            const double v = std::stod((*it)[2].str());
            const char axis = (*it)[1].str()[0];
            (axis == 'X' ? p.x : axis == 'Y' ? p.y : axis == 'Z' ? p.z : p.s) = v;
            moved = true;
        }
        if (moved) at.push_back(p);
    }
    return at;
}

// The program file written by the save dialog's name "OUT" and its extension.
std::pair<std::string, std::string> WrittenProgram() {
    for (const auto& e : fs::directory_iterator(fs::current_path()))
        if (e.path().stem() == "OUT") {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            return {e.path().extension().string(), s.str()};
        }
    return {};
}

class PhotoChain : public PhotoSessionFixture {
  protected:
    void SetUp() override {
        PhotoSessionFixture::SetUp();
        // Eight bands of eight rows, the darkest at the bottom.
        WriteFile("ramp.bmp", GreyBmp(40, 64, [](int, int r) { return 16 + 32 * (r / 8); }));
        SetOutputRoute(1);
        auto out = ReadGroup<TOutputSettings>();
        out.RecentExports[0] = 3107; // "DIN/ISO" first in the export menu
        WriteGroup(out);
        TNcOutputSettings nc{};
        ReadNcOutputSettings(nc);
        nc.ControllerIndex = kController;
        WriteNcOutputSettings(nc);
    }
    static constexpr int32_t kController = 0; // "DIN / ISO"
};

TEST_F(PhotoChain, TheRasterCutGoesOutAsAProgramWhosePlungesFollowTheGreyBands) {
    // The preview's greys low and high on the picture (a tenth of its height from the bottom
    // and from the top), taken where the view shows them.
    int previewLow = -1, previewHigh = -1;
    ClickSidePanel(1755); // picture to relief
    Step([] { return !reading_; }, [this] { Host().Input().Key(Key(host::VkF1, 59)); });
    ClickSidePanel(1741); // filter menu: smoothing
    MenuEntry(3);
    ClickSidePanel(1763); // raster cut menu: OK
    MenuEntry(8);
    Step([] { return reading_; },
         [&] {
             TReliefHeader h{};
             ASSERT_TRUE(ReadWorkReliefHeaderRecord(h));
             const auto grey = [&](double y) {
                 int16_t sx = 0, sy = 0;
                 WorldToScreen(h.Columns * h.PitchX / 2, static_cast<float>(y), sx, sy);
                 return int((Host().Fb().At(sx, sy) >> 8) & 0xFF);
             };
             previewLow = grey(h.Rows * h.PitchY * 0.1);
             previewHigh = grey(h.Rows * h.PitchY * 0.9);
         });
    ClickSidePanel(9926); // export: "DIN/ISO", the controller confirmed, the name given
    MenuEntry(1);
    ClickAt([] {
        int16_t x = 0, y = 0;
        NcSettingsAreaPoint(4, x, y);
        TButtonRect r;
        r.x1 = r.x2 = x, r.y1 = r.y2 = y;
        return r;
    });
    Step([] { return OpenIconMenuEntries() > 0; },
         [this] { Host().Input().Key(Key(host::VkEscape, 1)); });
    ClickSidePanel(9998);
    ASSERT_TRUE(RunMain(9923)) << left_ << " steps left";
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);

    // The program for the controller, from the paths the workspace merged.
    const auto [extension, program] = WrittenProgram();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(extension, std::string(DefaultNcExtension(kController).view()));
    ASSERT_EQ(chosenFiles_.size(), 1u);
    WriteFile(kVekAR1, chosenFiles_[0]);
    fs::remove(Path("OUT" + extension));
    ASSERT_TRUE(OutputNcForMachine(kVekAR1, kController));
    EXPECT_EQ(WrittenProgram().second, program);

    // The picture's relief and the raster of its settings: half cell s, pitch r = 2s, depth
    // factor k; bands from the top of the picture, cells from its left edge.
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeaderRecord(h));
    const double width = h.Columns * h.PitchX, height = h.Rows * h.PitchY;
    const auto g = ReadGroup<TPhotoRasterParams>();
    const double s = std::sqrt(std::nearbyint(g.LevelCount)) * g.TipWidth, r = 2 * s;
    const double k = (g.DepthCorrection / 100 + 1) / std::tan(g.FlankAngle * M_PI / 180);
    ASSERT_GT(s, 0.1);

    // Every position lies on the picture as it sits on the zero point (its lower left corner);
    // the plunges on cell centres of complete bands, no deeper than a full cell.
    std::map<long, std::vector<double>> bands; // depth of every plunge by its band's Y in um
    for (const TPoint3& p : ProgramPositions(program)) {
        EXPECT_GE(p.x, -1e-3);
        EXPECT_LE(p.x, width + 1e-3);
        EXPECT_GE(p.y, -1e-3);
        EXPECT_LE(p.y, height + 1e-3);
        if (p.z > -1e-3) continue;
        const double cell = (p.x - s) / r, band = (height - p.y + s) / r;
        EXPECT_NEAR(cell, std::round(cell), 2e-3) << p.x;
        EXPECT_NEAR(band, std::round(band), 2e-3) << p.y;
        EXPECT_GE(std::round(band), 1);
        EXPECT_LE(-p.z, s * k + 1e-3);
        // The smoothing leaves the picture's two outer columns on each side as they were.
        if (p.x - s > 2 * h.PitchX && p.x + s < width - 2 * h.PitchX)
            bands[std::lround(p.y * 1000)].push_back(-p.z);
    }
    ASSERT_GT(bands.size(), 20u);
    // One depth along a band (the picture is even across, its smoothed part at least), deeper
    // the lower the band: the grey ramp, band by band, the darkest band cut deepest.
    double above = -1;
    for (auto it = bands.rbegin(); it != bands.rend(); ++it) {
        const auto [least, most] = std::minmax_element(it->second.begin(), it->second.end());
        EXPECT_NEAR(*least, *most, 2e-3) << "band at Y " << it->first / 1000.0;
        EXPECT_GE(*least, above - 2e-3) << "band at Y " << it->first / 1000.0;
        above = *most;
        EXPECT_GE(it->second.size(), size_t(width / r) - 4);
    }
    EXPECT_GT(bands.begin()->second.front(), s * k / 2);
    EXPECT_LT(bands.rbegin()->second.front(), bands.begin()->second.front() / 2);

    // The preview showed the cut: darker over the deep bands at the bottom than at the top.
    ASSERT_GE(previewLow, 0);
    EXPECT_LT(previewLow + 30, previewHigh);
}

// Photo layers after a raster cut: the output takes the photo layers' hatching, the paths the
// command wrote where the workspace reads them, and not the raster cut before them.
TEST_F(PhotoChain, TheOutputTakesThePhotoLayersMadeAfterARasterCut) {
    ClickSidePanel(1755); // picture to relief
    Step([] { return !reading_; }, [this] { Host().Input().Key(Key(host::VkF1, 59)); });
    ClickSidePanel(1763); // raster cut menu: OK
    MenuEntry(8);
    ClickSidePanel(1765); // photo layers: the settings and the tool confirmed
    Step([] { return !reading_; }, [this] { Host().Input().Key(Key(host::VkF1, 59)); });
    Step([] { return true; }, [this] { Host().Input().Key(Key(host::VkF1, 59)); });
    std::string merged; // what the output hands to the export menu
    ClickSidePanel(9926);
    Step([] { return OpenIconMenuEntries() > 0; },
         [&] {
             merged = Slurp(host::RealPath(WorkFile(kVekAR1).view()));
             Host().Input().Key(Key(host::VkEscape, 1));
         });
    ClickSidePanel(9998);
    ASSERT_TRUE(RunMain(9923)) << left_ << " steps left";

    // The photo layers of the same relief and settings, made by the engine on its own.
    const auto files = [](std::string_view output) {
        TPhotoLayerFiles f;
        const auto at = [](std::string_view n) { return std::string(WorkFile(n).view()); };
        f.Relief = at(kWorkReliefFile);
        f.Backup = at(kWorkReliefBackupFile);
        f.Bitmap = at(kScanBitmapFile);
        f.BitmapWork = f.Swap = at(kScanWorkBitmapFile);
        f.Trace = at(kVekAR2);
        f.Points = at(kVekH2R0);
        f.Lines = at(kVekH2R1);
        f.BandLines = at(kHatchBandLinesFile);
        f.Output = at(output);
        f.LayerFile = [at](int d) { return at(PhotoLayerContourFileName(d)); };
        return f;
    };
    TNoProgress none;
    TPhotoLayerPreview preview;
    ASSERT_TRUE(MakePhotoLayers(ReadGroup<TPhotoLayerParams>(), files("expect.tmp"), none, preview)
                    .PathWritten);
    const auto lines = [](const std::string& bytes) {
        std::multiset<std::pair<float, float>> points;
        for (size_t at = 0; at + sizeof(TVectorRecord) <= bytes.size();
             at += sizeof(TVectorRecord)) {
            TVectorRecord r;
            std::memcpy(&r, bytes.data() + at, sizeof r);
            if (r.Op == OpMove || r.Op == OpLine) points.emplace(+r.X, +r.Y);
        }
        return points;
    };
    const auto expected = lines(ReadFile("expect.tmp"));
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(lines(merged), expected);
}

// A direct output from the main menu: the picture, the relief pattern, the zero point put on the
// centre of the paths in the zero-point dialog, and the program written around it.
TEST_F(PhotoChain, TheDirectOutputWritesTheProgramAroundTheChosenZeroPoint) {
    Key1(host::VkF1, 59); // the picture's size
    MenuEntry(8);         // the relief pattern's settings: OK
    Step([] { return ZeroPointDialog.Open; }, [] {});
    ClickAt([] { return ZeroPointButtonRect(5); });  // "mm"
    ClickAt([] { return ZeroPointButtonRect(12); }); // OK
    Step([] { return !ZeroPointDialog.Open && !Messages.LastBoxText.empty(); },
         [this] { Host().Input().Key(Key(host::VkReturn, 28)); });
    ASSERT_TRUE(RunMain(1791)) << left_ << " steps left; " << Messages.LastBoxText;
    const auto [extension, program] = WrittenProgram();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(extension, std::string(DefaultNcExtension(107).view()));
    // The paths' extents centred on the zero point, in the file and in the program.
    ASSERT_EQ(chosenFiles_.size(), 1u);
    const TExtentsPairH2R e = ExtentsOf(chosenFiles_[0]);
    const double left = e.Min.X, right = e.Max.X, bottom = e.Min.Y, top = e.Max.Y;
    EXPECT_NEAR(left, -right, 1e-3);
    EXPECT_NEAR(bottom, -top, 1e-3);
    EXPECT_GT(right, 5);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    // The controller gives the depth as its S word.
    for (const TPoint3& p : ProgramPositions(program)) {
        if (p.s <= 0) continue;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    EXPECT_LT(x0, 0);
    EXPECT_GT(y1, 0);
    EXPECT_NEAR(x0, -x1, 0.02 * (x1 - x0));
    EXPECT_NEAR(y0, -y1, 0.02 * (y1 - y0));
    EXPECT_GE(x0, left - 1e-3);
    EXPECT_LE(x1, right + 1e-3);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
