// Every dialog of the machine control that asks for a number, run as the operator does: the
// dialog is drawn, the values are typed into its rows one after the other (Enter between them)
// and each value arrives where the dialog keeps i The machine is a LANG MCG on a
// pseudo-terminal, for the dialogs that move it once they have their values.
#include "machine/ClampingDevices.h"
#include "machine/MKantenT.h"
#include "machine/MTastFra.h"
#include "machine/RestartPoint.h"
#include "tests/machine/IsoJobFixture.h"
#include "tests/machine/ProbeSessionFixture.h"

#include <exception>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using NumberDialogsTest = ProbeSession;

TEST_F(NumberDialogsTest, EveryNumberRowTakesTheTypedValue) {
    struct Row {
        const char* dialog;
        std::function<void()> scriptAndRun;
        std::function<std::vector<float>()> arrived;
        std::vector<float> expected;
    };
    TProbeGridSettings limits{};
    float centreX = 0, centreY = 0;
    TMachineJob restart;
    const std::vector<Row> rows = {
        {"probe field and resolution",
         [&]() {
             limits = ReadProbeGridSettings();
             Type("Feld links", {"-5", "-6", "25", "16", "2.5", "2", "0.5", "3"});
             EditProbeGridLimits(limits);
         },
         [&]() {
             return std::vector<float>{limits.FieldLeftX, limits.FieldBottomY, limits.FieldRightX,
                                       limits.FieldTopY,  limits.ResolutionX,  limits.ResolutionY,
                                       limits.MinTravel,  limits.MaxTravel};
         },
         {-5, -6, 25, 16, 2.5f, 2, 0.5f, 3}},
        {"probe settings with the probe length",
         [&]() {
             Type(GetText(3080, -39).str(), {"40", "45", "1.5", "0.4", "6", "12.5"});
             EditProbeSettings();
         },
         [&]() {
             const TProbeGridSettings g = ReadProbeGridSettings();
             return std::vector<float>{g.ProfileCentreX, g.ProfileCentreY, g.ResolutionX,
                                       g.MinTravel,      g.MaxTravel,      g.ProbeLength};
         },
         {40, 45, 1.5f, 0.4f, 6, 12.5f}},
        {"Z-level probe start and offset",
         [&]() {
             Type(GetText(3050, -39).str(), {"100", "50", "-2", "0.25"});
             RunZLevelProbe(s_, 10, 20);
         },
         [&]() {
             // The probe went down where the typed X and Y say (0.01 mm a step).
             return std::vector<float>{s_.ZLevelOffset, float(reached_.count({10000, 5000}))};
         },
         {0.25f, 1}},
        {"edge cycle start, travel",
         [&]() {
             const int x1 = (Win.ScreenMaxX - 384) / 2 / 8 * 8;
             const int y1 = (Win.ScreenMaxY - 320) / 2 / 16 * 16;
             const auto row = [&](int n) { return y1 + 24 + 88 + n * 20 + 8; };
             ScriptClick(x1 + 60, row(0));
             Type(GetText(3050, -39).str(), {"12"});
             ScriptClick(x1 + 60, row(1));
             Type(GetText(3051, -39).str(), {"13"});
             ScriptClick(x1 + 60, row(4));
             Type(GetText(3054, -39).str(), {"7"});
             ScriptClick(x1 + 384 - 34, y1 + 10); // OK
             Enter();                             // nothing was probed
             RunRectangleEdgeCycle(s_, centreX, centreY);
         },
         [&]() {
             return std::vector<float>{s_.ProbeRectangleStart[0][0], s_.ProbeRectangleStart[0][1],
                                       s_.MaxProbeTravel};
         },
         {12, 13, 7}},
        {"restart at a cut distance",
         [&]() {
             WriteRecords("JOB.TMP", TwoToolJob());
             restart.PathFile = "JOB.TMP";
             AnalyseMachineJob(restart, false, JobSafeHeightOffset(s_));
             Host().ScriptWait(30);
             Host().ScriptText("X");
             Type("Fr\xE4sen ab Weg", {"30.6"});
             Host().ScriptText("E");
             RunRestartWindow(s_, restart);
         },
         // 30 mm of the rectangle's first side and its 0.5 mm plunge lie before record 14.
         [&]() { return std::vector<float>{float(restart.StartRecord)}; },
         {14}},
        {"probe-and-mill plunge offset",
         [&]() {
             WriteRecords("JOB.TMP", TwoToolJob());
             WriteFile(kSavedProjectionFile, MakeProjectionHeader(0, Str255("01.01.2026")));
             TMachineJob job;
             job.PathFile = "JOB.TMP";
             ScriptIconMenuClick(3);
             Type(GetText(5531, -39).str(), {"0.3"});
             Host().ScriptKey(Key(host::VkEscape, 1)); // leaves the menu
             ProbeAndMill(s_, job);
         },
         [&]() {
             return std::vector<float>{ProjectionHeaderOffset(ReadFile(kSavedProjectionFile))};
         },
         {0.3f}},
        {"tool length setup: tool and length",
         [&]() {
             ChoiceButton(1); // introduction: next
             ChoiceButton(1); // the tool: next
             Type(GetText(934, -39).str(), {"7", "45.5"});
             ChoiceButton(3); // the method: end
             RunToolLengthProbingSetup(s_);
         },
         [&]() {
             const TMachineSettings stored = Settings();
             return std::vector<float>{float(stored.ReferenceTool), stored.Tools[6].Length};
         },
         {7, 45.5f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dialog);
        Drawn.clear();
        try {
            row.scriptAndRun();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        Host().ClearScript(); // the waits behind the last step
        const std::vector<float> got = row.arrived();
        ASSERT_EQ(got.size(), row.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], row.expected[i], 1e-4) << "value " << i;
        Sent();
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
