// The DXF writer: its two modes as text, and its files read back by the program's own reader
// with the same geometry on the same layers; the export command with its dialogs.
#include "frame/FileDispatcher.h"
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/MenuClickFixture.h"

#include "exchange/DXFImp.h"
#include "exchange/ExchangeServices.h"
#include "exchange/VumoDXF.h"
#include "frame/ParamLoad.h"
#include "frame/pVumo.h"
#include "platform/Geometry.h"
#include "platform/ParamDefaults.h"
#include "platform/ParamFile.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <cmath>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::string Text(const std::vector<TVectorRecord>& records, int decimals, uint8_t mode,
                 int16_t layer = 0) {
    return DxfTextOfRecords(records.data(), records.size(), decimals, mode, layer, 1.0f);
}

// The lines of a DXF text (its line ends are CR LF).
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

int CountOf(const std::vector<std::string>& lines, const std::string& word) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), word));
}

// The value that follows the first group of the code after the given line.
std::string ValueAfter(const std::vector<std::string>& lines, size_t from,
                       const std::string& code) {
    for (size_t i = from; i + 1 < lines.size(); i += 1)
        if (lines[i] == code) return lines[i + 1];
    return "";
}

// The largest distance from a point of one geometry to the pieces of the other on its layer.
double Farthest(const std::vector<TGeoPath>& from, const std::vector<TGeoPath>& to) {
    double worst = 0;
    for (const TGeoPath& p : from)
        for (const TPt& q : p.pts) {
            double best = 1e9;
            for (const TGeoPath& t : to) {
                if (t.layer != p.layer) continue;
                for (size_t i = 0; i < t.pts.size(); ++i) {
                    const TPt a = t.pts[i], b = t.pts[i + 1 < t.pts.size() ? i + 1 : i];
                    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
                    double u = l2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2 : 0;
                    u = std::clamp(u, 0.0, 1.0);
                    best = std::min(best, Dist(q, {a.x + u * dx, a.y + u * dy}));
                }
            }
            worst = std::max(worst, best);
        }
    return worst;
}

// A drawing of three layers: a rectangle, a counter-clockwise and a clockwise arc, a circle.
std::vector<TVectorRecord> Drawing3() {
    return {R(128, 0),
            R(11, 0, 0),
            R(10, 30, 0),
            R(10, 30, 20),
            R(10, 0, 20),
            R(10, 0, 0),
            R(128, 2),
            R(11, 50, 0),
            R(13, 5, 0, kPiF / 2),
            R(10, 40, 5),
            R(128, 3),
            R(11, 70, 10),
            R(13, 10, kPiF / 2, -kPiF),
            R(11, 90, 0),
            R(13, 4, 0, -2 * kPiF)};
}

TEST(DxfWriter, APathIsOnePolylineOfItsPoints) {
    const auto lines =
        CrLfLines(Text({R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10)}, 4, DxfPolylines));
    EXPECT_EQ(CountOf(lines, "POLYLINE"), 1);
    EXPECT_EQ(CountOf(lines, "VERTEX"), 4);
    EXPECT_EQ(CountOf(lines, "SEQEND"), 1);
    // The frame of the file: the section, the group codes right-aligned in three characters.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"  0", "SECTION", "  2", "ENTITIES"}));
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"  0", "ENDSEC", "  0", "EOF"}));
    EXPECT_EQ(CountOf(lines, " 10"), 5) << "the polyline's own point and its four vertices";
}

TEST(DxfWriter, LinesTakeTheDecimalsArcsAtLeastFour) {
    const auto lines = CrLfLines(
        Text({R(11, 1.25f, 2), R(10, 3.5f, 2), R(13, 1, 0, kPiF / 2)}, 3, DxfLinesAndArcs));
    const auto line = std::find(lines.begin(), lines.end(), "LINE") - lines.begin();
    EXPECT_EQ(ValueAfter(lines, line, " 10"), "1.250");
    EXPECT_EQ(ValueAfter(lines, line, " 11"), "3.500");
    const auto arc = std::find(lines.begin(), lines.end(), "ARC") - lines.begin();
    EXPECT_EQ(ValueAfter(lines, arc, " 10"), "2.5000") << "the centre, left of the start";
    EXPECT_EQ(ValueAfter(lines, arc, " 40"), "1.0000");
    EXPECT_EQ(ValueAfter(lines, arc, " 50"), "0.0000");
    EXPECT_EQ(ValueAfter(lines, arc, " 51"), "90.0000");
    EXPECT_EQ(ValueAfter(lines, arc, "  8"), "0");
}

TEST(DxfWriter, AClockwiseArcIsWrittenAsTheCounterClockwiseArcBetweenItsEnds) {
    const auto lines =
        CrLfLines(Text({R(11, 0, 10), R(13, 10, kPiF / 2, -kPiF / 2)}, 4, DxfLinesAndArcs));
    const auto arc = std::find(lines.begin(), lines.end(), "ARC") - lines.begin();
    EXPECT_EQ(ValueAfter(lines, arc, " 50"), "0.0000");
    EXPECT_EQ(ValueAfter(lines, arc, " 51"), "90.0000");
}

TEST(DxfWriter, TheToolNumberOfAToolBlockNamesTheLayer) {
    const auto lines = CrLfLines(
        Text({R(1), R(5), R(6), R(7), R(157, 12000, 0, 5), R(11, 0, 0), R(10, 1, 1), R(9)}, 4,
             DxfLinesAndArcs, 7));
    const auto line = std::find(lines.begin(), lines.end(), "LINE") - lines.begin();
    EXPECT_EQ(ValueAfter(lines, line, "  8"), "5");
    // Without any marker the layer given, in mode 3 always layer 1.
    const auto plain = CrLfLines(Text({R(11, 0, 0), R(10, 1, 1)}, 4, DxfLinesAndArcs, 7));
    EXPECT_EQ(ValueAfter(plain, 0, "  8"), "7");
    const auto one =
        CrLfLines(Text({R(128, 4), R(11, 0, 0), R(10, 1, 1)}, 4, DxfLinesAndArcsOnLayer1, 7));
    EXPECT_EQ(ValueAfter(one, 0, "  8"), "1");
}

TEST(DxfWriter, WrittenFilesReadBackWithTheSameGeometryOnTheSameLayers) {
    const auto original = GeoPathsOf(Drawing3());
    for (uint8_t mode : {DxfLinesAndArcs, DxfPolylines}) {
        SCOPED_TRACE(mode);
        TDxfOutput back;
        ReadDxfText(Text(Drawing3(), 4, mode), back);
        ASSERT_EQ(back.Report.Result, DxfDone);
        const auto reread = GeoPathsOf(back.Records);
        // Polylines carry the arcs as points on them: within their flattening.
        const double tolerance = mode == DxfPolylines ? 2e-3 : 1e-3;
        EXPECT_LT(Farthest(original, reread), tolerance);
        EXPECT_LT(Farthest(reread, original), tolerance);
        for (int layer : {0, 2, 3}) {
            EXPECT_TRUE(std::any_of(reread.begin(), reread.end(),
                                    [layer](const TGeoPath& p) { return p.layer == layer; }))
                << "layer " << layer;
        }
    }
}

class DxfExportCommand : public MenuClickTest {
  protected:
    void Esc() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkEscape, 1));
    }
    bool Run() {
        Program.CurrentCommand = 3104;
        const bool handled = DispatchFileCommand(3104, kVekAR1, false);
        EXPECT_TRUE(Host().ScriptDone()) << "every scripted answer was used";
        return handled;
    }
};

TEST_F(DxfExportCommand, AsksTheNameAndTheOptionsAndKeepsThem) {
    WriteRecords(kVekAR1, Drawing3());
    Type("DRAWING"), Enter(); // the save dialog, ".DXF" added
    Type("6"), Enter();       // the decimals
    Enter();                  // the mode as it is; past the last item: OK
    EXPECT_TRUE(Run());
    ASSERT_TRUE(Exists("DRAWING.DXF"));
    const std::string text = ReadFile("DRAWING.DXF");
    // Six decimals (the arc fitting of the export first snaps the points to a fine grid).
    const std::string x = ValueAfter(CrLfLines(text), 0, " 11");
    ASSERT_NE(x.find('.'), std::string::npos);
    EXPECT_EQ(x.size() - x.find('.') - 1, 6u) << x;
    TDxfOutput back;
    ReadDxfText(text, back);
    EXPECT_LT(Farthest(GeoPathsOf(Drawing3()), GeoPathsOf(back.Records)), 1e-3);
    EXPECT_LT(Farthest(GeoPathsOf(back.Records), GeoPathsOf(Drawing3())), 1e-3);
    const TDxfExportOptions stored = ReadDxfExportOptions();
    EXPECT_EQ(stored.Decimals, 6);
    EXPECT_EQ(stored.Mode, DxfLinesAndArcs);
    Str255 folder;
    ReadParamGroup(11, &folder, sizeof folder);
    EXPECT_EQ(folder.str(), Program.WorkFolder.str());

    // Cancelling the options writes nothing.
    Type("NOT"), Enter();
    Esc();
    EXPECT_TRUE(Run());
    EXPECT_FALSE(Exists("NOT.DXF"));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
