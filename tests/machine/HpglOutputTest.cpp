// The HP-GL output run: the stream through the serial port to a machine played by a
// pseudo-terminal, into a file with include files, as a raw print job, the automatic output
// with the stored dialect, the settings check, and the ways a run ends early.
#include "exchange/ExchangeServices.h"
#include "exchange/HPGL.h"
#include "machine/HPGL_3D.h"
#include "machine/HPGL_Roland.h"
#include "machine/SetupPages.h"
#include "ncout/ISOEing.h"
#include "platform/HIconMenu.h"
#include "platform/TextPlaces.h"
#include "state/NcSettings.h"
#include "state/ProgramState.h"
#include "tests/machine/MachineFixture.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Job() {
    TTestTool t;
    t.number = 2;
    t.depth = 0.5f;
    t.offset = 0.25f;
    t.feedXY = 1.2f;
    t.feedZ = 0.6f;
    t.speed = 12000;
    std::vector<TVectorRecord> job = ToolBlock(t, 10, 20, 12, 22);
    for (const TVectorRecord& r : {R(OpMove, 10, 20), R(OpLine, 12, 20), R(OpLine, 12, 22),
                                   R(OpLine, 10, 22), R(OpLine, 10, 20), R(OpToolEnd)})
        job.push_back(r);
    return job;
}

class HpglOutput : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        OpenWindow();
        OpenMessageFile();
        Messages.LastBoxText.clear();
        WriteRecords("JOB.TMP", Job());
        Settings([](THpglSettings& s) {
            s.Separator = ',';
            s.Serial.Handshake = 4;
        });
    }
    static THpglSettings Stored() {
        THpglSettings s{};
        ReadHpglSettings(s);
        return s;
    }
    static void Settings(const std::function<void(THpglSettings&)>& change) {
        THpglSettings s = Stored();
        change(s);
        WriteHpglSettings(s);
    }
    std::string Expected(int16_t dialect) {
        return HpglDialectTextOfRecords(Job(), Stored(), dialect);
    }
    // Chooses entry n of the icon menu once it shows.
    void ScriptMenuEntry(int n, std::function<void()> then = {}) {
        Host().ScriptCall([this, n, then] {
            const TButtonRect r = IconMenuEntryRect(n);
            ScriptClick((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
            if (then) {
                Host().ScriptWait(50);
                then();
            }
        });
    }
    std::string TakeBox() {
        std::string t = Messages.LastBoxText;
        Messages.LastBoxText.clear();
        return t;
    }
    // Enter on each item of a dialog: past the last one it is confirmed.
    void PressEnter(int n) {
        for (int i = 0; i < n; ++i) {
            Host().ScriptKey(Key(host::VkReturn, 28));
            Host().ScriptWait(20);
        }
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
};

TEST_F(HpglOutput, ThePortReceivesTheWholeStreamBeforeItCloses) {
    ConnectPeer();
    Settings([](THpglSettings& s) { s.OutputMode = 'N'; });
    for (int16_t dialect : {-1, 8, 10, 5}) {
        SCOPED_TRACE(dialect);
        // The option dialog of vhf is confirmed as it stands.
        if (dialect == 10) PressEnter(2);
        // A name given by the caller does not turn the port output into a file.
        EXPECT_TRUE(WriteHpglFile("JOB.TMP", "NOT_USED.PLT", dialect));
        EXPECT_FALSE(SerCom.Open) << "the port is closed after the run";
        EXPECT_EQ(Peer().ReadAvailable(), Expected(dialect));
        EXPECT_FALSE(Exists("NOT_USED.PLT"));
        EXPECT_EQ(+Stored().StoredDialect, dialect);
    }
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(HpglOutput, APortThatDoesNotOpenStopsTheRunAndSaysSo) {
    WriteFile(kComPortMapFile, "COM2=/dev/vumo-no-such-device\r\n");
    Settings([](THpglSettings& s) { s.OutputMode = 'N'; });
    Host().ScriptKey(Key(host::VkReturn, 28)); // the port error
    EXPECT_FALSE(WriteHpglFile("JOB.TMP", "", -1));
    EXPECT_NE(TakeBox().find(GetText(1612, -39).str()), std::string::npos);
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(HpglOutput, FileOutputCopiesIncludeFilesAndFollowsLayerMarkers) {
    WriteFile("ErgaenzStart.plt", "IP0,0,1000,1000;\r\nSC;\r\n");
    std::vector<TVectorRecord> job = {R(OpLayer, 0, 1), R(OpLayer, 3), R(OpMove, 1, 1),
                                      R(OpLine, 2, 1), R(OpLayer, 0, 2)};
    WriteRecords("MARKERS.TMP", job);
    ASSERT_TRUE(WriteHpglFile("MARKERS.TMP", "OUT.PLT", -1));
    // The end include is named but missing: nothing is copied for it.
    EXPECT_EQ(ReadFile("OUT.PLT"), Lines({"IN;PA;", "IP0,0,1000,1000;", "SC;", "SP4;", "PU40,40;",
                                          "VS1;", "PD80,40;", "PU80,40;", "PU0,0;", "SP0;"}));
    // An empty include file still gives its one (empty) line.
    WriteFile("ErgaenzEnde.plt", "");
    ASSERT_TRUE(WriteHpglFile("MARKERS.TMP", "OUT2.PLT", -1));
    EXPECT_NE(ReadFile("OUT2.PLT").find("PD80,40;\r\n\r\nPU80,40;"), std::string::npos);
}

TEST_F(HpglOutput, ARunOfOneRecordWritesTheStartOnly) {
    WriteRecords("ONE.TMP", {R(OpMove, 1, 1)});
    ASSERT_TRUE(WriteHpglFile("ONE.TMP", "ONE.PLT", 12));
    EXPECT_EQ(ReadFile("ONE.PLT"), Lines({"IN;PA;", "!MC1;", "!DR 0;", "PU 0,0;", "VS0;"}));
}

TEST_F(HpglOutput, EscStopsTheStreamWithoutItsEnd) {
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptText("J"); // yes, cancel
    EXPECT_FALSE(WriteHpglFile("JOB.TMP", "STOPPED.PLT", -1));
    const std::string text = ReadFile("STOPPED.PLT");
    EXPECT_EQ(text.rfind("IN;PA;", 0), 0u) << "the start was written";
    EXPECT_EQ(text.find("SP0;"), std::string::npos) << "no end sequence";
    EXPECT_LT(text.size(), Expected(-1).size());
}

TEST_F(HpglOutput, ThePrinterReceivesTheFileJustWritten) {
    Settings([](THpglSettings& s) { s.OutputMode = 'D'; });
    const std::string printFile = Path(kHpglPrintFile).string();
    // Without a name: the program's own print file, printed and removed.
    ASSERT_TRUE(WriteHpglFile("JOB.TMP", "", 8));
    ASSERT_EQ(Host().printJobs.size(), 1u);
    EXPECT_EQ(Host().printJobs[0].printer, "Roland EGX-350");
    EXPECT_EQ(Host().printJobs[0].path, printFile);
    EXPECT_EQ(Host().printJobs[0].bytes, Expected(8));
    EXPECT_FALSE(std::filesystem::exists(printFile));

    // With the caller's name (the hand-over's file): that file is printed and kept, whatever
    // an old print file holds.
    WriteFile(kHpglPrintFile, "STALE");
    ASSERT_TRUE(WriteHpglFile("JOB.TMP", "HANDOVER.PLT", -1));
    ASSERT_EQ(Host().printJobs.size(), 2u);
    EXPECT_EQ(std::filesystem::path(Host().printJobs[1].path).filename(), "HANDOVER.PLT");
    EXPECT_EQ(Host().printJobs[1].bytes, Expected(-1));
    EXPECT_EQ(ReadFile("HANDOVER.PLT"), Expected(-1));
    EXPECT_EQ(ReadFile(kHpglPrintFile), "STALE");

    // A printer that refuses the job: the user is told and the print file goes all the same.
    // (A stream of one record: the record loop would read the key that answers the box.)
    Host().printerAccepts = false;
    WriteRecords("ONE.TMP", {R(OpMove, 1, 1)});
    Host().ScriptKey(Key(host::VkReturn, 28));
    WriteHpglFile("ONE.TMP", "", 8);
    EXPECT_NE(TakeBox().find("Printer error!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(printFile));
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(HpglOutput, TheAutomaticOutputAsksOnlyUntilADialectIsStored) {
    ConnectPeer();
    Settings([](THpglSettings& s) { s.OutputMode = 'N'; });
    ASSERT_EQ(+Stored().StoredDialect, -999);
    // No dialect yet: the menu shows; cancelled, nothing is sent.
    Host().ScriptKey(Key(host::VkEscape, 1));
    RunHpglAuto("JOB.TMP");
    EXPECT_EQ(Peer().ReadAvailable(), "");
    // Roland 2D chosen in the menu (entry 17); its settings check opens no dialog for a
    // separator "," and a port of 9600 baud, no parity, 8 bits and handshake 1.
    Settings([](THpglSettings& s) {
        s.Serial.Baud = 9600;
        s.Serial.Parity = 'N';
        s.Serial.DataBits = 8;
        s.Serial.Handshake = 1;
    });
    ScriptMenuEntry(17);
    RunHpglAuto("JOB.TMP");
    EXPECT_EQ(Peer().ReadAvailable(), Expected(16));
    EXPECT_EQ(+Stored().StoredDialect, 16);
    // From now on without a question.
    RunHpglAuto("JOB.TMP");
    EXPECT_EQ(Peer().ReadAvailable(), Expected(16));
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(HpglOutput, TheMenuTurnsAStoredPrinterModeIntoAFile) {
    Settings([](THpglSettings& s) { s.OutputMode = 'D'; });
    // The plain dialect: a file, so the file dialog opens (and is cancelled).
    ScriptMenuEntry(1, [this] { Host().ScriptKey(Key(host::VkEscape, 1)); });
    RunHpglMenu("JOB.TMP");
    EXPECT_TRUE(Host().printJobs.empty());
    EXPECT_EQ(Stored().OutputMode, 'J');
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(HpglOutput, TheSettingsCheckWarnsWhereTheDialectNeedsOtherSettings) {
    const struct {
        int16_t dialect;
        float step;
        char separator;
        bool warns;
    } cases[] = {{10, 0.001f, ',', false}, {10, 0.002f, ',', true}, {10, 0.001f, ' ', true},
                 {12, 0.025f, ' ', false}, {12, 0.025f, ',', true}, {8, 0.025f, ',', false},
                 {16, 0.025f, ';', true},  {-1, 0.5f, ';', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        Settings([&](THpglSettings& s) {
            s.Scale = c.step;
            s.Separator = c.separator;
            s.OutputMode = 'J';
        });
        if (c.warns) {
            Host().ScriptKey(Key(host::VkReturn, 28)); // the warning
            Host().ScriptKey(Key(host::VkEscape, 1));  // the output settings
        }
        CheckHpglDialectSettings(c.dialect);
        EXPECT_EQ(TakeBox().find(GetText(3641, -39).str()) != std::string::npos, c.warns);
        EXPECT_TRUE(Host().ScriptDone());
    }
    // The port settings count only for the port: Gravograph wants 19200 baud, odd parity.
    Settings([](THpglSettings& s) {
        s.OutputMode = 'N';
        s.Separator = ' ';
        s.Serial.Baud = 9600;
    });
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptKey(Key(host::VkEscape, 1)); // the port settings
    CheckHpglDialectSettings(13);
    EXPECT_NE(TakeBox().find(GetText(3642, -39).str()), std::string::npos);
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(HpglOutput, ThePortCheckKnowsEachDialectsPort) {
    // Roland and TEETZ Mimaki want 9600 baud without parity, Gravograph 19200 with odd parity,
    // all of them 8 data bits and RTS/CTS; the others take any port.
    const struct {
        int16_t dialect;
        int32_t baud;
        char parity;
        uint8_t handshake;
        bool warns;
    } cases[] = {{8, 9600, 'N', 1, false},   {8, 19200, 'N', 1, true}, {11, 9600, 'N', 1, false},
                 {11, 9600, 'E', 1, true},   {16, 9600, 'N', 3, true}, {16, 9600, 'N', 1, false},
                 {12, 19200, 'O', 1, false}, {12, 9600, 'O', 1, true}, {13, 19200, 'N', 1, true},
                 {-1, 1200, 'E', 3, false},  {4, 1200, 'E', 3, false}, {10, 1200, 'E', 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        Settings([&](THpglSettings& s) {
            s.OutputMode = 'N';
            s.Separator = c.dialect == 12 || c.dialect == 13 ? ' ' : ',';
            s.Scale = c.dialect == 10 ? 0.001f : 0.025f;
            s.Serial.Baud = c.baud;
            s.Serial.Parity = c.parity;
            s.Serial.DataBits = 8;
            s.Serial.Handshake = c.handshake;
        });
        if (c.warns) {
            Host().ScriptKey(Key(host::VkReturn, 28)); // the warning
            Host().ScriptKey(Key(host::VkEscape, 1));  // the port settings
        }
        CheckHpglDialectSettings(c.dialect);
        EXPECT_EQ(TakeBox().find(GetText(3642, -39).str()) != std::string::npos, c.warns);
        EXPECT_TRUE(Host().ScriptDone());
    }
}

TEST_F(HpglOutput, StepsBeforeWritingCanEndTheRunBeforeAnythingOpens) {
    ConnectPeer();
    Settings([](THpglSettings& s) { s.OutputMode = 'N'; });
    // A cancelled option dialog: nothing reaches the machine.
    for (int16_t dialect : {4, 6, 9, 10, 15}) {
        SCOPED_TRACE(dialect);
        if (dialect == 4) Host().ScriptKey(Key(host::VkReturn, 28)); // the step warning
        Host().ScriptKey(Key(host::VkEscape, 1));
        EXPECT_FALSE(WriteHpglFile("JOB.TMP", "", dialect));
        EXPECT_EQ(Peer().ReadAvailable(), "");
        EXPECT_FALSE(SerCom.Open);
    }
    // PORTATEC corrects the step for good.
    EXPECT_EQ(+Stored().Scale, 0.0025f);
    // Confirmed options are stored: Zuend 2D with its first option switched on.
    Host().ScriptText("j");
    PressEnter(4);
    EXPECT_TRUE(WriteHpglFile("JOB.TMP", "", 15));
    EXPECT_EQ(Stored().Options40[2], 'J');
    EXPECT_NE(Peer().ReadAvailable().find("PB2,1;"), std::string::npos);
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(HpglOutput, TheRolandExportPrintsItsStreamToTheChosenPrinter) {
    Host().printers = {"Roland_MDX-40", "Engraver Room 2"};
    Settings([](THpglSettings& s) {
        s.Separator = ' ';
        s.PrinterName = "Roland EGX-350";
    });
    // A printer that is no Roland device is not stored.
    ScriptMenuEntry(
        1, [this] { ScriptMenuEntry(2, [this] { Host().ScriptKey(Key(host::VkEscape, 1)); }); });
    RunRolandPrinterExport("JOB.TMP");
    EXPECT_EQ(Stored().PrinterName.str(), "Roland EGX-350");
    // A Roland printer chosen, then the menu cancelled: stored, nothing written.
    ScriptMenuEntry(
        1, [this] { ScriptMenuEntry(1, [this] { Host().ScriptKey(Key(host::VkEscape, 1)); }); });
    RunRolandPrinterExport("JOB.TMP");
    EXPECT_EQ(Stored().PrinterName.str(), "Roland_MDX-40");
    EXPECT_TRUE(Host().printJobs.empty());
    EXPECT_TRUE(Host().ScriptDone());

    // The export: separator "," and the printer as output, the Roland 3D stream printed.
    ScriptMenuEntry(3);
    RunRolandPrinterExport("JOB.TMP");
    ASSERT_EQ(Host().printJobs.size(), 1u);
    EXPECT_EQ(Host().printJobs[0].printer, "Roland_MDX-40");
    EXPECT_EQ(Stored().Separator, ',');
    EXPECT_EQ(Stored().OutputMode, 'D');
    EXPECT_EQ(+Stored().StoredDialect, 8);
    EXPECT_EQ(Host().printJobs[0].bytes, Expected(8));
    EXPECT_NE(Host().printJobs[0].bytes.find("!RC 12000"), std::string::npos);
    Host().ClearScript(); // the rest of the click that chose the export

    // The parameters: the separator becomes "," whatever it was.
    Settings([](THpglSettings& s) { s.Separator = ';'; });
    PressEnter(4);
    EditRolandExportParameters();
    EXPECT_EQ(Stored().Separator, ',');
}

// The machine dialects' two switches are the job's dust extraction and coolant spray; the extra
// coolant words of the DIN/ISO controller 57 have labels of their own.
std::vector<std::string>& ShownLabels() {
    static std::vector<std::string> labels;
    return labels;
}

TEST_F(HpglOutput, TheMachineSwitchesAndTheExtraCoolantWordsShowTheirOwnLabels) {
    TextPlaceWatch = [](const char* place, const Str255& text) {
        if (std::string_view(place) == "dialog label") ShownLabels().push_back(text.str());
    };
    const auto shown = [](const std::function<void()>& open) {
        ShownLabels().clear();
        open();
        return ShownLabels();
    };
    const auto has = [](const std::vector<std::string>& labels, const std::string& text) {
        return std::find(labels.begin(), labels.end(), text) != labels.end();
    };
    THpglSettings hpgl = Stored();
    std::map<std::string, std::vector<std::string>> dialogs;
    Host().ScriptKey(Key(host::VkEscape, 1));
    dialogs["vhf CNC 950"] = shown([&] { EditVhfOptions(hpgl); });
    Host().ScriptKey(Key(host::VkEscape, 1));
    dialogs["PORTATEC"] = shown([&] { EditPortatecOptions(hpgl); });
    Host().ScriptKey(Key(host::VkEscape, 1));
    dialogs["Zuend 2D"] = shown([&] { EditZuend2DOptions(hpgl); });
    TNcOutputSettings nc{};
    ReadNcOutputSettings(nc);
    nc.ControllerIndex = 57;
    Host().ScriptKey(Key(host::VkEscape, 1));
    const std::vector<std::string> iso = shown([&] { ControllerOptionsDialog(nc); });
    TTextPlaceWatch none = nullptr;
    TextPlaceWatch = none;
    EXPECT_TRUE(Host().ScriptDone());

    for (const auto& [name, labels] : dialogs) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(has(labels, "Dust extraction at the start"));
        if (name != "Zuend 2D") EXPECT_TRUE(has(labels, "Coolant spray at the start"));
        for (const std::string& l : labels) EXPECT_EQ(l.find("M50"), std::string::npos) << l;
    }
    EXPECT_TRUE(has(iso, "Extra coolant words M50/M51"));
    EXPECT_TRUE(has(iso, "Extra coolant words M52/M53"));
    EXPECT_FALSE(has(iso, "Dust extraction at the start"));
    // The job options page of the machine output menu names the same two switches.
    TMachineSettings ms{};
    TDialogItem items[20];
    const int16_t n = BuildSetupItems(kJobOptionsPage, MachineLangMcg, ms, items);
    ASSERT_GE(n, 2);
    EXPECT_EQ(items[0].label.str(), "Dust extraction at the start:");
    EXPECT_EQ(items[1].label.str(), "Coolant spray at the start:");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
