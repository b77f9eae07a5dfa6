// The probing functions from start to end with typed values against a LANG MCG played on a
// pseudo-terminal: the surface grid probe into the working relief, the tool length setup step by
// step, and probe-and-mill (its settings, its clamping device, the surface probed under the job
// and the projection kept). Also what their menus and dialogs show: the texts of the interface's
// language, icons that fit their rows, the header picture, every line of a step's text once.
#include "machine/ClampingDevices.h"
#include "machine/MTastFra.h"
#include "machine/RunPanels.h"
#include "platform/HIconMenu.h"
#include "platform/LanguageWords.h"
#include "tests/machine/ProbeSessionFixture.h"
#include "vectordata/ReliefFile.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The surface of the tests: depth in mm below the zero at a drawing point.
double Plane(double x, double y) {
    return 1.0 + 0.1 * x + 0.05 * y;
}

class ProbeSessionsTest : public ProbeSession {
  protected:
    void SetUp() override {
        ProbeSession::SetUp();
        s_.ClampingDevice = 1;
        s_.Devices[0].X = 100, s_.Devices[0].Y = 50, s_.Devices[0].Z = 0;
        WriteMachineSettings(s_);
        // The measuring run's travel from where the probe stands down to the plane (in steps),
        // the drawing's zero at the clamping device.
        mcg_.travelAt = [this](int64_t x, int64_t y, int64_t z) {
            const double depth = Plane(x * 0.01 - originX_, y * 0.01 - originY_);
            return int32_t(std::lround(depth / 0.01 - double(z)));
        };
    }
    // Once an icon menu waits: its entry texts, and whether every icon of its rows stays inside
    // its row (a column left of a 16-pixel icon shows the row's own background).
    void CheckMenu(std::string& texts, bool& iconsFit) {
        Host().ScriptWait(30);
        Host().ScriptCall([this, &texts, &iconsFit] {
            texts = OpenIconMenuTexts();
            iconsFit = true;
            for (int e = 1; e <= OpenIconMenuEntries(); ++e) {
                const TButtonRect r = IconMenuEntryRect(e);
                const int x1 = r.x1, x2 = r.x2, cy = (r.y1 + r.y2) / 2;
                iconsFit = iconsFit && Host().Fb().At(x1 + 3, cy) == Host().Fb().At(x2 - 3, cy);
            }
        });
    }
    double originX_ = 0, originY_ = 0;
};

TEST_F(ProbeSessionsTest, TheGridProbeTakesTheTypedFieldAndBuildsTheWorkingRelief) {
    std::string texts;
    bool iconsFit = false;
    CheckMenu(texts, iconsFit);
    ScriptIconMenuClick(1);
    Type("Feld links", {"0", "0", "10", "4", "2.5", "2", "0.5", "1.2"});
    ScriptIconMenuClick(4); // Start
    RunSurfaceGridProbe();
    Host().ClearScript(); // the waits behind the last step
    EXPECT_NE(texts.find(GetText(5533, -40).str()), std::string::npos) << texts;
    EXPECT_NE(texts.find(GetText(5534, -40).str()), std::string::npos) << texts;
    EXPECT_EQ(texts.find("Daten - Eingabe"), std::string::npos) << "English interface: " << texts;
    EXPECT_TRUE(iconsFit) << "an icon reaches beyond its row";

    // The typed field at the typed resolution: 4 points a row (0 to 7.5 mm), 2 rows.
    const TProbeGridSettings g = ReadProbeGridSettings();
    EXPECT_EQ(g.PointsPerRow, 4);
    EXPECT_EQ(g.RowCount, 2);
    ExpectProbedRelief(ReadFile(kWorkReliefFile), 2, 4, 2.5f, 2.0f, Plane);
}

TEST_F(ProbeSessionsTest, TheToolLengthSetupRunsEveryStepWithTypedValues) {
    s_.ToolLengthMethod = 3; // lengths from the table: the reference is typed
    s_.LengthReference = 0;
    WriteMachineSettings(s_);
    std::vector<std::string> toolStep;
    ChoiceButton(1); // introduction
    ChoiceButton(1); // the tool
    Host().ScriptCall([&] { toolStep = Drawn; });
    Type(GetText(934, -39).str(), {"7", "45.5"});
    ChoiceButton(1); // the method: kept (the list opens, Enter takes its entry)
    Host().ScriptWait(300);
    Enter();
    Enter();
    ChoiceButton(1); // the reference by hand (the sensor step is skipped)
    Type(GetText(941, -39).str(), {"80.25"});
    ChoiceButton(3); // the clamping device: the setup ends here
    RunToolLengthProbingSetup(s_);
    Host().ClearScript(); // the waits behind the last step
    const TMachineSettings stored = Settings();
    EXPECT_EQ(int{stored.ReferenceTool}, 7);
    EXPECT_EQ(int{stored.ToolInSpindle}, 7);
    EXPECT_FLOAT_EQ(stored.Tools[6].Length, 45.5f);
    EXPECT_EQ(int{stored.ToolLengthMethod}, 3);
    EXPECT_FLOAT_EQ(stored.LengthReference, 80.25f);

    // The tool step's text (drawn after the introduction's): each of its four lines once, in
    // order; the length row named so.
    std::vector<std::string> lines;
    for (int16_t n = 1569; n <= 1572; ++n) lines.push_back(GetText(n, -40).str());
    size_t at = 0;
    for (const std::string& t : toolStep)
        for (const std::string& l : lines)
            if (t == l) {
                EXPECT_EQ(l, lines[at]) << "lines out of order or repeated";
                ++at;
            }
    EXPECT_EQ(at, lines.size());
    EXPECT_NE(GetText(943, -39).str(), "Row") << "the length row is named for the length";
}

// A probe-and-mill job: one tool block (code 1, no probe line: the grid method) engraving a line
// 0.3 mm deep.
std::vector<TVectorRecord> ProbeJob() {
    TTestTool tool;
    tool.number = 1;
    std::vector<TVectorRecord> b = ToolBlock(tool, 2, 5, 8, 6);
    for (const TVectorRecord& r :
         {R(OpTool6, 1, 0, 0), R(OpTool7, 1.2f, 0.3f, 0), R(OpMove, 2.2f, 5.5f),
          R(OpLine3D, 2.2f, 5.5f, 0.3f), R(OpLine3D, 8.2f, 5.5f, 0.3f), R(OpToolEnd)})
        b.push_back(r);
    return b;
}

TEST_F(ProbeSessionsTest, ProbeAndMillProbesTheTypedSettingsAndKeepsTheProjection) {
    originX_ = 100, originY_ = 50;
    WriteRecords("JOB.TMP", ProbeJob());
    TMachineJob job;
    job.PathFile = "JOB.TMP";
    std::string texts;
    bool iconsFit = false;
    bool header = false;
    CheckMenu(texts, iconsFit);
    Host().ScriptCall([&] {
        for (const int16_t n : {5528, 5529, 5530})
            header = header ||
                     std::find(Drawn.begin(), Drawn.end(), GetText(n, -39).str()) != Drawn.end();
    });
    // Without a probe length the clamping device is refused.
    ScriptIconMenuClick(2);
    Host().ScriptWait(30);
    std::string refusal;
    Host().ScriptCall([&] { refusal = Messages.LastBoxText; });
    Enter();
    // The settings with the probe length.
    ScriptIconMenuClick(1);
    Type(GetText(3080, -39).str(), {"0", "0", "1", "0.5", "10", "12.5"});
    // The clamping device: its Z typed (number, X, Y, then Z), the dialog left by a click outside.
    ScriptIconMenuClick(2);
    Host().ScriptWait(50);
    Enter();
    Enter();
    Enter();
    Host().ScriptText("2");
    Enter();
    ScriptClick(3, 3);
    // Probe and draw.
    Host().ScriptCall([] { Messages.LastBoxText.clear(); });
    ScriptIconMenuClick(6);
    AnswerUntilMenu(GetText(5521, -40).str()); // what the machine and the run view have to say
    ProbeAndMill(s_, job);
    Host().ClearScript(); // the waits behind the last step
    EXPECT_NE(texts.find(GetText(5521, -40).str()), std::string::npos) << texts;
    EXPECT_EQ(texts.find("einrichten"), std::string::npos) << "English interface: " << texts;
    EXPECT_TRUE(iconsFit) << "an icon reaches beyond its row";
    EXPECT_TRUE(header) << "the lines beside the header picture";
    EXPECT_EQ(refusal, GetText(5532, -40).str());
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordPictureMissing).str()),
              std::string::npos)
        << ReadFile("MENUREC.TXT");

    // The probe is tool 99 with the typed length; the device keeps its typed Z.
    EXPECT_FLOAT_EQ(s_.Tools[98].Length, 12.5f);
    EXPECT_EQ(int{s_.ToolInSpindle}, 99);
    EXPECT_FLOAT_EQ(CurrentClampingDevice(s_).Z, 2.0f);
    EXPECT_EQ(int{s_.ToolLengthMethod}, int{Settings().ToolLengthMethod})
        << "the method is put back";

    // The projection kept: the line lowered onto the probed surface.
    const std::string kept = ReadFile(kSavedProjectionFile);
    ASSERT_GT(kept.size(), 104u);
    std::vector<TVectorRecord> out((kept.size() - 104) / 13);
    std::memcpy(static_cast<void*>(out.data()), kept.data() + 104, out.size() * 13);
    // Every point of the line keeps the same height over the probed plane (the machine's Z of
    // the probe tip holds the probe's length and the device's height as one constant).
    int lines = 0;
    double over = 0;
    for (const TVectorRecord& r : out) {
        if (r.Op != OpLine3D) continue;
        if (lines++ == 0) over = r.Z - Plane(float{r.X}, float{r.Y});
        EXPECT_NEAR(float{r.Z}, Plane(float{r.X}, float{r.Y}) + over, 0.02)
            << "at X " << float{r.X};
    }
    EXPECT_GE(lines, 7);
}

TEST_F(ProbeSessionsTest, TheRunStatisticsPanelFindsEveryPicture) {
    TRunStatistics st;
    st.TotalLength = 100, st.FeedXY = 1.2f, st.FeedZ = 0.5f;
    OpenRunStatistics(st);
    UpdateRunStatistics(st, true);
    CloseRunStatistics(st);
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordPictureMissing).str()),
              std::string::npos)
        << ReadFile("MENUREC.TXT");
}

TEST_F(ProbeSessionsTest, TheChoiceNoneReadsNoneWhereverItIsOffered) {
    // Message 269 names the choice of nothing (no pause, no numbering, no axis): never a number.
    const std::string none = GetText(269, -20).str();
    EXPECT_FALSE(none.empty());
    EXPECT_EQ(none.find_first_of("0123456789"), std::string::npos) << none;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
