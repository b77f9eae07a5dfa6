// The ways to an NC program: "DIN/ISO" (3107) with the settings popup, the chooser and the file
// dialog; "DIN/ISO auto" (3112) without a question; output for a given or the stored
// controller; the automatic runs that ask nothing; and the hand-over (3113) to the configured
// machine-control program.
#include "frame/FileDispatcher.h"
#include "frame/HMenue.h"
#include "tests/exchange/DxfGeometry.h"
#include "tests/frame/JournalCheck.h"
#include "tests/ncout/NcDialogFixture.h"

#include "exchange/DXFImp.h"
#include "exchange/ExchangeServices.h"
#include "exchange/HPGL.h"
#include "ncout/HandOver.h"
#include "ncout/NcOutput.h"
#include "platform/LanguageWords.h"
#include "platform/PendingError.h"
#include "platform/host/HostFolders.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"

#include <filesystem>
#include <limits>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class NcEntry : public NcDialogTest {
  protected:
    void SetUp() override {
        NcDialogTest::SetUp();
        Host().realSpawn = false;
        WriteRecords(kVekAR1, SquareJob());
    }
    bool Dispatch(uint16_t command, bool automatic) {
        Program.CurrentCommand = command;
        const bool handled = DispatchFileCommand(command, kVekAR1, automatic);
        EXPECT_TRUE(Host().ScriptDone()) << "command " << command << ": the script was used up";
        return handled;
    }
    std::string Work(const std::string& name) const {
        return std::string(Program.WorkFolder.view()) + name;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    void Remove(const std::string& name) const { std::filesystem::remove(Path(name)); }
    void AnswerBox() { Enter(); }
};

TEST_F(NcEntry, DinIsoExportThenAutoExportWithoutAQuestion) {
    // The popup: the name box opens the chooser; code 3 ("EBERLE", ".NC"); OK; then the file.
    Area(6);
    Chooser(ChooserControl::Row, 3);
    Chooser(ChooserControl::Ok);
    Area(4);
    Type("JOB");
    Enter();
    EXPECT_TRUE(Dispatch(3107, false));
    ASSERT_TRUE(Exists("JOB.NC"));
    const std::string program = ReadFile("JOB.NC");
    EXPECT_NE(program.find("X20"), std::string::npos);
    TNcOutputSettings g = Settings();
    EXPECT_EQ(+g.ControllerIndex, 3);
    EXPECT_EQ(g.OutputFileName.str(), Work("JOB.NC"));
    Str255 folder;
    ReadParamGroup(11, &folder, sizeof folder);
    EXPECT_EQ(folder.str(), std::string(Program.WorkFolder.view())) << "the export folder";

    // "ISO Auto-Export": the same file with the stored controller, nothing asked.
    Remove("JOB.NC");
    EXPECT_TRUE(Dispatch(3112, false));
    EXPECT_EQ(ReadFile("JOB.NC"), program);

    // 3107 in its automatic form asks only for the file, with the stored controller.
    Type("AGAIN");
    Enter();
    EXPECT_TRUE(Dispatch(3107, true));
    EXPECT_EQ(ReadFile("AGAIN.NC"), program);
}

TEST_F(NcEntry, TheFirstProgramIsSavedWhereTheUserKeepsFiles) {
    // No export folder yet: the save dialog opens in the user's own folder, not in the program
    // folder beside the journal and the help files.
    std::filesystem::create_directories(Path("Files"));
    host::SetUserFilesFolder(Path("Files").string());
    Area(6);
    Chooser(ChooserControl::Row, 3);
    Chooser(ChooserControl::Ok);
    Area(4);
    Type("JOB");
    Enter();
    EXPECT_TRUE(Dispatch(3107, false));
    EXPECT_TRUE(Exists("Files/JOB.NC"));
    EXPECT_FALSE(Exists("JOB.NC"));
    // The journal says which program was written.
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_NE(journal.find(LanguageWord(kWordFinished).str() + " "), std::string::npos) << journal;
    EXPECT_NE(journal.find("JOB.NC\r\n"), std::string::npos) << journal;
    Str255 folder;
    ReadParamGroup(11, &folder, sizeof folder);
    EXPECT_TRUE(folder.str().ends_with("\\Files\\")) << folder.str();
}

TEST_F(NcEntry, NothingIsAskedForAnEmptyPathFileOrAfterACancel) {
    WriteRecords(kVekAR1, {});
    EXPECT_TRUE(Dispatch(3107, false)); // no popup opens: the script is empty

    WriteRecords(kVekAR1, SquareJob());
    Area(5); // the popup cancelled
    EXPECT_FALSE(ChooseNcAndWrite(kVekAR1));
    Area(4);
    Esc(); // the file dialog cancelled
    EXPECT_FALSE(ChooseNcAndWrite(kVekAR1));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(Settings().OutputFileName.Empty());

    // "DIN/ISO auto" without a stored name says so and writes nothing.
    AnswerBox();
    EXPECT_FALSE(OutputNcAuto(kVekAR1));
}

TEST_F(NcEntry, OutputNamesAreCheckedForTheirController) {
    struct Case {
        int32_t code;
        const char* typed;
        const char* file; // empty: refused
        bool box;
    };
    const Case cases[] = {
        {32, "A12", "", true},         // digits only
        {32, "123", "123.EIA", false}, //
        {14, "X", "", true},           //
        {62, "ABCD", "ABCD", true},    // doubtful: said, but written
        {62, "O1234", "O1234", false}, //
        {12, "PLAIN", "PLAIN", false}, // no default extension
    };
    for (const Case& c : cases) {
        Type(c.typed);
        Enter();
        if (c.box) AnswerBox();
        const bool written = OutputNcForMachine(kVekAR1, c.code);
        EXPECT_TRUE(Host().ScriptDone()) << c.typed;
        EXPECT_EQ(written, *c.file != 0) << c.code << " " << c.typed;
        if (*c.file) {
            EXPECT_TRUE(Exists(c.file)) << c.file;
            EXPECT_EQ(Settings().OutputFileName.str(), Work(c.file));
        }
    }
}

TEST_F(NcEntry, AStoredControllerOutsideTheTableIsRefusedBeforeAnyRowIsRead) {
    TNcOutputSettings g = Settings();
    g.OutputFileName = Work("OUT.NC");
    for (int16_t bad : {int16_t{125}, int16_t{500}, int16_t{30000}}) {
        g.ControllerIndex = bad;
        Store(g);
        PendingErrorCode = Code(ErrorCode::None);
        AnswerBox(); // the error box; no file dialog follows
        EXPECT_FALSE(OutputNcStoredController(kVekAR1)) << bad;
        EXPECT_EQ(PendingErrorCode, 4480);
        AnswerBox();
        EXPECT_FALSE(OutputNcAuto(kVekAR1)) << bad;
        EXPECT_TRUE(Host().ScriptDone()) << bad;
        EXPECT_FALSE(Exists("OUT.NC"));
    }
    // The extra dialect is no table entry but a dialect.
    g.ControllerIndex = 999;
    Store(g);
    EXPECT_TRUE(OutputNcAuto(kVekAR1));
    EXPECT_TRUE(Exists("OUT.NC"));
    // No stored controller at all: the controller is asked for.
    g.ControllerIndex = -1;
    Store(g);
    Area(5);
    EXPECT_FALSE(OutputNcStoredController(kVekAR1));
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(NcEntry, AutomaticRunsAskNoDialectQuestionAndShowNoDialectBox) {
    static int asked = 0;
    static bool answer = true;
    asked = 0;
    NcUi.AskYesNo = [](const std::string&) {
        ++asked;
        return answer;
    };
    // Dialect 12 asks about compensation, 31 about its option blocks; the answer is kept for
    // the runs that ask nothing.
    for (int32_t code : {12, 31}) {
        for (bool given : {true, false}) {
            asked = 0;
            answer = given;
            ASSERT_EQ(WriteNcProgram(kVekAR1, "ASK.NC", "ASK", false, code), NcRunResult::Written);
            EXPECT_EQ(asked, 1) << code;
            asked = 0;
            ASSERT_EQ(WriteNcProgram(kVekAR1, "AUTO.NC", "AUTO", true, code), NcRunResult::Written);
            EXPECT_EQ(asked, 0) << code;
            EXPECT_EQ(ReadFile("AUTO.NC"), ReadFile("ASK.NC")) << code << " " << given;
        }
    }
    // Dialect 5 limits the spindle speed with a box, 36 and 51 name an unnamed tool with one.
    std::vector<TVectorRecord> unnamed = SquareJob();
    for (auto& r : unnamed)
        if (r.Op == OpToolName1) r = TextRecord(OpToolName1, "");
    WriteRecords(kVekAR1, unnamed);
    for (int32_t code : {5, 36, 51}) {
        Notes().clear();
        ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, code), NcRunResult::Written);
        EXPECT_TRUE(Notes().empty()) << code;
        ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", false, code), NcRunResult::Written);
        EXPECT_EQ(Notes().size(), 1u) << code;
    }
}

TEST_F(NcEntry, ACancelledRunIsReportedAsAFailure) {
    NcUi.AbortRequested = [] { return true; };
    TNcOutputSettings g = Settings();
    g.OutputFileName = Work("OUT.NC");
    Store(g);
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_FALSE(OutputNcAuto(kVekAR1));
    EXPECT_EQ(PendingErrorCode, 1) << "the cancel is reported and journaled";
    const std::string program = ReadFile("OUT.NC");
    EXPECT_EQ(program.substr(program.size() - 8), "M30\r\n%\r\n") << "the program still ends";
    EXPECT_EQ(Notes().size(), 1u) << "and the user is told that it is cut short";

    // An unreadable input leaves no program behind.
    PendingErrorCode = Code(ErrorCode::None);
    NcUi.AbortRequested = [] { return false; };
    Remove("OUT.NC");
    EXPECT_FALSE(WriteNcProgram("NONE.TMP", "OUT.NC", "OUT", true, 0) == NcRunResult::Written);
    EXPECT_NE(PendingErrorCode, 0);
    EXPECT_FALSE(Exists("OUT.NC"));
}

TEST_F(NcEntry, ADiskThatFillsWhileTheProgramIsWrittenFailsTheRun) {
    // A job of many squares gives a program of several output buffers; the disk fills at the
    // first of them (found while the run goes on) or only at the last write (found at the end).
    std::vector<TVectorRecord> job = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
    for (int i = 0; i < 4000; ++i) {
        const float x = static_cast<float>(i % 100) * 30, y = static_cast<float>(i / 100) * 30;
        for (const TVectorRecord& r :
             {R(OpMove, x, y, 0), R(OpLine, x + 20, y), R(OpLine, x + 20, y + 20),
              R(OpLine, x, y + 20), R(OpLine, x, y)})
            job.push_back(r);
    }
    job.push_back(R(OpToolEnd));
    WriteRecords("BIG.TMP", job);
    ASSERT_EQ(WriteNcProgram("BIG.TMP", "FULL.NC", "FULL", true, 0), NcRunResult::Written);
    const size_t whole = ReadFile("FULL.NC").size();
    ASSERT_GT(whole, 4u * 65000) << "several buffers";
    for (const int count : {-1, 1}) {
        SCOPED_TRACE(count);
        host::InjectFileFault({host::FileOp::Write, "FULL.NC", ENOSPC, count});
        PendingErrorCode = Code(ErrorCode::None);
        AnswerBox();
        EXPECT_EQ(WriteNcProgram("BIG.TMP", "FULL.NC", "FULL", true, 0), NcRunResult::WriteFailed);
        EXPECT_TRUE(Host().ScriptDone()) << "the failure is shown";
        EXPECT_EQ(PendingErrorCode, FeBlockReadWrite);
        // The program of the run before stays whole, and nothing of the failed one is left.
        EXPECT_EQ(ReadFile("FULL.NC").size(), whole);
        EXPECT_FALSE(Exists("FULL.NC~"));
        host::ClearFileFaults();
    }
    // With room again the same run writes the whole program.
    EXPECT_EQ(WriteNcProgram("BIG.TMP", "FULL.NC", "FULL", true, 0), NcRunResult::Written);
    EXPECT_EQ(ReadFile("FULL.NC").size(), whole);
}

TEST_F(NcEntry, APathFileWithANumberOutOfRangeIsRefusedBeforeAnyWordIsWritten) {
    // One bad number in a square job: a coordinate, a depth, an arc or a tool value, huge,
    // infinite or not a number. The file is refused whole: no program, not even its start.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        size_t at;
        TVectorRecord record;
    };
    const Case cases[] = {
        {13, R(OpLine, 1e30f, 0)},     {14, R(OpLine, 20, -inf)}, {13, R(OpLine3D, 5, 5, nan)},
        {12, R(OpMove, 1.5e6f, 0, 0)}, {14, R(OpArc, inf, 0, 1)}, {10, R(OpTool7, 0.6f, nan, 2.0f)},
        {11, R(OpTool8, 1e20f, 0, 1)}, {13, R(19, nan, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        std::vector<TVectorRecord> job = SquareJob();
        job.insert(job.begin() + static_cast<long>(c.at), c.record);
        WriteRecords("BAD.TMP", job);
        Remove("OUT.NC");
        PendingErrorCode = Code(ErrorCode::None);
        AnswerBox();
        EXPECT_EQ(WriteNcProgram("BAD.TMP", "OUT.NC", "OUT", true, 0),
                  NcRunResult::InputOutOfRange);
        EXPECT_TRUE(Host().ScriptDone()) << "the refusal is shown";
        EXPECT_NE(Messages.LastBoxText.find(GetText(4596, -40).str()), std::string::npos);
        EXPECT_NE(Messages.LastBoxText.find(std::to_string(c.at + 1)), std::string::npos)
            << "the record is named";
        EXPECT_EQ(PendingErrorCode, 4596);
        EXPECT_FALSE(Exists("OUT.NC"));
    }
    // The limit itself, tool names of any bytes and the integers of the tool block pass.
    std::vector<TVectorRecord> job = SquareJob();
    job.push_back(R(OpMove, kNcValueLimit, -kNcValueLimit, 0));
    TVectorRecord name = R(OpToolName1);
    std::memset(&name.X, 0xFF, 12); // NaN as floats
    job[6] = name;
    WriteRecords("EDGE.TMP", job);
    EXPECT_EQ(FirstNcRecordOutOfRange("EDGE.TMP"), 0);
    EXPECT_EQ(WriteNcProgram("EDGE.TMP", "OUT.NC", "OUT", true, 0), NcRunResult::Written);
}

// ---- Tools not set up ----------------------------------------------------------------------

TEST_F(NcEntry, ToolsThatCutNothingOrWithTheSpindleOffAreAskedAboutFirst) {
    // A new tool has the depth 0 and the speed 0: its program would cut air with the spindle
    // off. The run asks before it writes; yes writes the program, no writes nothing.
    static std::vector<std::string> asked;
    static bool answer = true;
    NcUi.AskYesNo = [](const std::string& text) {
        asked.push_back(text);
        return answer;
    };
    const std::string depthText = GetText(6150, -40).str(), speedText = GetText(6151, -40).str();
    struct Case {
        const char* what;
        float depth, speed;
        bool lines3D; // paths with their own depths: the tool's depth is not used
        bool askDepth, askSpeed;
    };
    const Case cases[] = {
        {"depth 0", 0, 12000, false, true, false},
        {"speed 0", 0.5f, 0, false, false, true},
        {"a new tool", 0, 0, false, true, true},
        {"set up", 0.5f, 12000, false, false, false},
        {"3D paths, depth 0", 0, 12000, true, false, false},
        {"3D paths, speed 0", 0.5f, 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TVectorRecord> job = ToolBlock(7, c.depth, 2.0f, 0.6f, 0.3f, c.speed, "NEW");
        const uint8_t op = c.lines3D ? OpLine3D : OpLine;
        for (const TVectorRecord& r : {R(OpMove, 0, 0, 0), R(op, 20, 0, 0.3f), R(op, 20, 20, 0.3f),
                                       R(op, 0, 0, 0.3f), R(OpToolEnd)})
            job.push_back(r);
        WriteRecords(kVekAR1, job);
        const bool asks = c.askDepth || c.askSpeed;

        // Yes: the program is written as without the question.
        asked.clear();
        answer = true;
        Remove("OUT.NC");
        ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", false, 0), NcRunResult::Written);
        ASSERT_EQ(asked.size(), asks ? 1u : 0u);
        EXPECT_NE(ReadFile("OUT.NC").find("X20"), std::string::npos);
        if (asks) {
            const std::string& q = asked[0];
            EXPECT_EQ(q.find(depthText) != std::string::npos, c.askDepth) << q;
            EXPECT_EQ(q.find(speedText) != std::string::npos, c.askSpeed) << q;
            EXPECT_NE(q.find("T7  NEW"), std::string::npos) << "the tool is named: " << q;
            EXPECT_NE(q.find(GetText(6152, -40).str()), std::string::npos) << q;
        }
        if (!asks) continue;

        // No: a cancel, and no program, not even its start; the file is not even made.
        answer = false;
        PendingErrorCode = Code(ErrorCode::None);
        Remove("OUT.NC");
        Notes().clear();
        EXPECT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", false, 0), NcRunResult::Cancelled);
        EXPECT_EQ(PendingErrorCode, 1) << "journaled as a cancel";
        EXPECT_FALSE(Exists("OUT.NC"));
        EXPECT_TRUE(Notes().empty()) << "no note of a program cut short";

        // An automatic run asks nothing.
        asked.clear();
        PendingErrorCode = Code(ErrorCode::None);
        EXPECT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::Written);
        EXPECT_TRUE(asked.empty());
    }
}

TEST_F(NcEntry, ADeclinedProgramIsJournaledAsACancelOfItsCommand) {
    // "DIN/ISO" from the export menu in the window: the controller, the file, then the box
    // about the new tool, answered no.
    ResetNcWriterUi();
    NcUi.PreviewMove = nullptr, NcUi.PreviewLine = nullptr, NcUi.PreviewArcEnd = nullptr;
    std::vector<TVectorRecord> job = ToolBlock(1, 0, 2.0f, 0.6f, 0.3f, 0, "");
    for (const TVectorRecord& r : {R(OpMove, 0, 0, 0), R(OpLine, 20, 0), R(OpLine, 0, 0)})
        job.push_back(r);
    WriteRecords(kVekAR1, job);
    Area(6);
    Chooser(ChooserControl::Row, 3);
    Chooser(ChooserControl::Ok);
    Area(4);
    Type("JOB");
    Enter();
    Esc(); // no
    PendingErrorCode = Code(ErrorCode::None);
    Program.CurrentCommand = 3107;
    LogCommand(); // as the main menu journals the chosen command
    EXPECT_TRUE(Dispatch(3107, false));
    EXPECT_NE(Messages.LastBoxText.find(GetText(6152, -40).str()), std::string::npos);
    EXPECT_FALSE(Exists("JOB.NC"));
    EXPECT_EQ(PendingErrorCode, 1);
    ShowPendingError();
    // The command's line is marked as cancelled; a cancel writes no error line.
    const std::string journal = ReadFile("MENUREC.TXT");
    const std::vector<std::string> lines = test::JournalLinesOf(journal, 3107);
    ASSERT_EQ(lines.size(), 1u) << journal;
    EXPECT_TRUE(lines[0].ends_with(" : " + LanguageWord(kWordAborted).str())) << journal;
    EXPECT_EQ(journal.find(PendingErrorJournalText(1) + "\r\n"), std::string::npos) << journal;
}

// ---- The hand-over
// -------------------------------------------------------------------------------

TEST_F(NcEntry, AHandOverWritesWithTheTargetsOwnRowAndKeepsTheStoredController) {
    // The stored controller is 0; row 37 asks for tool variables, row 0 does not.
    TNcOutputSettings g = Settings();
    g.OptionRows[37].ToolVariablesOption = 1;
    Store(g);
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OWN.DIN", "OWN", true, 37, true), NcRunResult::Written);
    ASSERT_EQ(WriteNcProgram(kVekAR1, "STORED.DIN", "STORED", true, 37), NcRunResult::Written);
    EXPECT_NE(ReadFile("OWN.DIN").find("F[VorschubXY"), std::string::npos);
    EXPECT_EQ(ReadFile("STORED.DIN").find("F[VorschubXY"), std::string::npos);
    EXPECT_EQ(+Settings().ControllerIndex, 0);

    // Mach3 and KinetiC-NC only need their settings; no program is started.
    struct Case {
        uint16_t mode;
        int32_t code;
    };
    for (const Case c : {Case{HandOverMach3, 86}, Case{HandOverKinetic, 115}}) {
        g = Settings();
        g.ControllerIndex = 3;
        g.HandOverMode = c.mode;
        g.Mach3DataFile = Work("M.TAP");
        g.KineticDataFile = Work("K.DIN");
        g.OutputFileName = Work("HAND.OUT");
        Store(g);
        Remove("HAND.OUT");
        EXPECT_TRUE(Dispatch(3113, false));
        ASSERT_EQ(WriteNcProgram(kVekAR1, "DIRECT.OUT", "HAND", true, c.code, true),
                  NcRunResult::Written);
        EXPECT_EQ(ReadFile("HAND.OUT"), ReadFile("DIRECT.OUT")) << c.mode;
        EXPECT_EQ(+Settings().ControllerIndex, 3) << "the user's controller stays";
        EXPECT_TRUE(Host().spawned.empty());
    }
}

TEST_F(NcEntry, AHandOverStartsTheTargetProgramWithItsDataFile) {
    WriteFile("gpilote", "#!/bin/sh\n");
    WriteFile("winpcnc", "#!/bin/sh\n");
    struct Case {
        uint16_t mode;
        Str255 TNcOutputSettings::*program;
        std::vector<std::string> arguments; // after the program; "<data>" the data file's path
    };
    const Case cases[] = {
        {HandOverEdiTasc, &TNcOutputSettings::EdiTascProgram, {"DATA.ISO"}},
        {HandOverGPilote, &TNcOutputSettings::GPiloteProgram, {"<data>"}},
        {HandOverRemote, &TNcOutputSettings::RemoteProgram, {"<data>", "/RESTORE"}},
        {HandOverWinPcNcIso, &TNcOutputSettings::WinPcNcProgram, {}},
    };
    for (const Case& c : cases) {
        Host().spawned.clear();
        TNcOutputSettings g = Settings();
        g.HandOverMode = c.mode;
        g.*c.program = Work(c.mode == HandOverWinPcNcIso ? "winpcnc" : "gpilote");
        g.OutputFileName = Work("DATA.ISO");
        Store(g);
        Remove("DATA.ISO");
        EXPECT_TRUE(Dispatch(3113, false));
        EXPECT_TRUE(Exists("DATA.ISO")) << c.mode;
        ASSERT_EQ(Host().spawned.size(), 1u) << c.mode;
        const std::vector<std::string>& argv = Host().spawned[0];
        const std::string program = c.mode == HandOverWinPcNcIso ? "winpcnc" : "gpilote";
        std::vector<std::string> expected = {Path(program).string()};
        for (const std::string& a : c.arguments)
            expected.push_back(a == "<data>" ? Path("DATA.ISO").string() : a);
        EXPECT_EQ(argv, expected) << c.mode;
    }
    // WinPC-NC already running with its work file: written, not started.
    WriteFile("winpcnc.fil", "");
    Host().spawned.clear();
    Remove("DATA.ISO");
    EXPECT_TRUE(Dispatch(3113, false));
    EXPECT_TRUE(Exists("DATA.ISO"));
    EXPECT_TRUE(Host().spawned.empty());

    // A data file that cannot be written: the program is not started.
    TNcOutputSettings failing = Settings();
    failing.HandOverMode = HandOverGPilote;
    failing.OutputFileName = Work("NOFOLDER\\DATA.ISO");
    Store(failing);
    AnswerBox();
    EXPECT_TRUE(Dispatch(3113, false));
    EXPECT_TRUE(Host().spawned.empty());

    // A missing program: the box, nothing written, nothing started.
    TNcOutputSettings g = Settings();
    g.HandOverMode = HandOverGPilote;
    g.GPiloteProgram = Work("missing");
    Store(g);
    Remove("DATA.ISO");
    AnswerBox();
    EXPECT_TRUE(Dispatch(3113, false));
    EXPECT_FALSE(Exists("DATA.ISO"));
    EXPECT_TRUE(Host().spawned.empty());
}

TEST_F(NcEntry, TheCheckBeforeAnAutomaticHandOver) {
    WriteFile("winpcnc", "#!/bin/sh\n");
    struct Case {
        uint16_t mode;
        const char* program;
        const char* data;
        bool active;
        uint8_t check;
    };
    const Case cases[] = {
        {HandOverKinetic, "", "", true, 0},
        {HandOverMach3, "", "", true, 0},
        {HandOverWinPcNcIso, "winpcnc", "D", true, 0},
        {HandOverWinPcNcHpgl, "winpcnc", "", true, 1},
        {HandOverGieTecDxf, "nothing", "D", true, 1},
        {HandOverAutoExport, "winpcnc", "D", false, 0},
        {HandOverEdiTasc, "", "D", false, 1},
    };
    for (const Case& c : cases) {
        TNcOutputSettings g = Settings();
        g.HandOverMode = c.mode;
        g.WinPcNcProgram = *c.program ? Work(c.program) : std::string();
        g.OutputFileName = c.data;
        Store(g);
        EXPECT_EQ(IsAutoHandOverActive(), c.active) << c.mode;
        if (c.check) AnswerBox();
        EXPECT_EQ(CheckHandOverProgram(), c.check) << c.mode;
        EXPECT_TRUE(Host().ScriptDone()) << c.mode;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The hand-over menu and the target dialogs: icon menus that open 32 pixels above the mouse.
class NcHandOverMenus : public NcDialogTest {
  protected:
    static constexpr int kX = 400, kY = 400;
    void SetUp() override {
        NcDialogTest::SetUp();
        Host().ScriptMouseMove(kX, kY);
    }
    // Entry j of a titled menu opened with the mouse at (x, y); the mouse stays there.
    void Entry(int j, int& x, int& y) {
        const int ex = x + 60, ey = y - 32 + 24 + 4 + 21 * (j - 1) + 10;
        Tap(ex, ey);
        x = ex, y = ey;
    }
    void Leave(int x, int y) { Tap(x, y, host::MouseButton::Right); }
};

TEST_F(NcHandOverMenus, ChoosingMach3SetsTheModeAndItsDataFile) {
    int x = kX, y = kY;
    Entry(8, x, y); // "Mach3"
    Entry(1, x, y); // its data file
    Type("MILL");
    Enter();
    Host().ScriptWait(40); // the file dialog lets its last key go
    Leave(x, y);
    HandOverMenu();
    EXPECT_TRUE(Host().ScriptDone());
    const TNcOutputSettings g = Settings();
    EXPECT_EQ(+g.HandOverMode, HandOverMach3);
    const std::string file = std::string(Program.WorkFolder.view()) + "MILL.TAP";
    EXPECT_EQ(g.Mach3DataFile.str(), file);
    EXPECT_EQ(g.OutputFileName.str(), file);

    // Leaving the menu changes nothing.
    Leave(kX, kY);
    HandOverMenu();
    EXPECT_EQ(+Settings().HandOverMode, HandOverMach3);
}

TEST_F(NcHandOverMenus, WinPcNcPathsAreClearedAndStayClearedAfterLeaving) {
    TNcOutputSettings g = Settings();
    g.WinPcNcProgram = "C:\\nowhere\\winpcnc";
    g.OutputFileName = "C:\\nowhere\\WINPCNC.TMP";
    Store(g);
    int x = kX, y = kY;
    Entry(3, x, y); // "WinPC-NC + HPGL" from the automatic targets
    Enter();        // yes to the search, which finds nothing on this host
    Entry(3, x, y); // "Pfad loeschen"
    Leave(x, y);
    ChooseAutoHandOver();
    EXPECT_TRUE(Host().ScriptDone());
    g = Settings();
    EXPECT_EQ(+g.HandOverMode, HandOverWinPcNcHpgl);
    EXPECT_TRUE(g.WinPcNcProgram.Empty());
    EXPECT_TRUE(g.OutputFileName.Empty());
}

TEST_F(NcHandOverMenus, TheGeneralValuesPage) {
    int x = kX, y = kY;
    Entry(6, x, y); // the general values
    Type("5");
    Enter(); // start X, then on past the last item: OK
    for (int i = 0; i < 6; ++i) Enter();
    ChooseAutoHandOver();
    EXPECT_TRUE(Host().ScriptDone());
    const TNcOutputSettings g = Settings();
    EXPECT_FLOAT_EQ(+g.StartX, 5.0f);
    EXPECT_EQ(+g.HandOverMode, 0) << "the mode stays";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using NcProgramNotes = NcDialogTest;

TEST_F(NcProgramNotes, LinesAreEditedInTurnAndKeptOnlyOnOk) {
    const auto notes = [] {
        TProgramNotes n{};
        ReadParamGroup(kProgramNotesGroup, &n, sizeof n);
        return n;
    };
    // Enter goes to the next line, not past the fourth; Up goes back; F1 is OK.
    Type("FIRST");
    Enter();
    Type("SECOND");
    Enter();
    Enter();
    Enter();
    Type("FOURTH");
    Enter();
    Keys(Key(host::VkUp, 72, true));
    Type("3");
    Keys(Key(0x70, 59)); // F1
    ProgramNotesDialog("Siemens 8M");
    EXPECT_TRUE(Host().ScriptDone());
    TProgramNotes n = notes();
    EXPECT_EQ(n.Lines[0].str(), "FIRST");
    EXPECT_EQ(n.Lines[1].str(), "SECOND");
    EXPECT_EQ(n.Lines[2].str(), "3");
    EXPECT_EQ(n.Lines[3].str(), "FOURTH");

    // Esc leaves without saving.
    Type("LOST");
    Esc();
    ProgramNotesDialog("Siemens 8M");
    EXPECT_EQ(notes().Lines[0].str(), "FIRST");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST_F(NcEntry, TheAutoExportTargetRunsTheStoredExportAutomatically) {
    auto g21 = ReadParamGroupBytes(21);
    ASSERT_GE(g21.size(), 293u);
    TNcOutputSettings g = Settings();
    g.HandOverMode = HandOverAutoExport;
    g.OutputFileName = Work("AUTO.NC");
    Store(g);
    // The stored export is "DIN/ISO auto": the program is written without a question.
    PutGroupField<int16_t>(g21, 291, 3112);
    WriteParamGroup(21, g21.data(), static_cast<uint16_t>(g21.size()));
    EXPECT_TRUE(Dispatch(3113, false));
    EXPECT_TRUE(Exists("AUTO.NC"));
    // A stored hand-over would hand over for ever: nothing happens.
    Remove("AUTO.NC");
    PutGroupField<int16_t>(g21, 291, 3113);
    WriteParamGroup(21, g21.data(), static_cast<uint16_t>(g21.size()));
    EXPECT_TRUE(Dispatch(3113, false));
    EXPECT_FALSE(Exists("AUTO.NC"));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using NcDxfHandOver = NcEntry;

TEST_F(NcDxfHandOver, TheLaserTakesADxfFileAndTheHpglTargetsAnHpglFile) {
    WriteFile("laser", "#!/bin/sh\n");
    TNcOutputSettings g = Settings();
    g.HandOverMode = HandOverGieTecDxf;
    g.GieTecProgram = Work("laser");
    g.OutputFileName = Work("CUT.DXF");
    Store(g);
    EXPECT_TRUE(Dispatch(3113, false));
    ASSERT_TRUE(Exists("CUT.DXF"));
    // The square of the path file, on the layer of its tool block's tool number.
    TDxfOutput out;
    ReadDxfText(ReadFile("CUT.DXF"), out);
    EXPECT_EQ(out.Report.Result, DxfDone);
    const auto paths = GeoPathsOf(out.Records);
    EXPECT_TRUE(HasSegment(paths, 1, {0, 0}, {20, 0}));
    EXPECT_TRUE(HasSegment(paths, 1, {20, 20}, {0, 20}));
    ASSERT_EQ(Host().spawned.size(), 1u);
    EXPECT_EQ(Host().spawned[0], std::vector<std::string>{Path("laser").string()});

    // Without its program nothing is written and nothing started.
    Remove("CUT.DXF");
    Host().spawned.clear();
    g.GieTecProgram = Work("missing");
    Store(g);
    AnswerBox();
    EXPECT_TRUE(Dispatch(3113, false));
    EXPECT_FALSE(Exists("CUT.DXF"));
    EXPECT_TRUE(Host().spawned.empty());

    // The HP-GL targets take the square as an HP-GL file (plotter units of 0.025 mm); WinPC-NC
    // is started before the file is written, the laser program after it.
    WriteFile("winpcnc", "#!/bin/sh\n");
    for (uint16_t mode : {HandOverWinPcNcHpgl, HandOverGieTecHpgl}) {
        SCOPED_TRACE(mode);
        Remove("CUT.PLT");
        Host().spawned.clear();
        g = Settings();
        g.HandOverMode = mode;
        g.GieTecProgram = Work("laser");
        g.WinPcNcProgram = Work("winpcnc");
        g.OutputFileName = Work("CUT.PLT");
        Store(g);
        EXPECT_TRUE(Dispatch(3113, false));
        ASSERT_TRUE(Exists("CUT.PLT"));
        const std::string plot = ReadFile("CUT.PLT");
        EXPECT_EQ(plot.rfind("IN;PA;\r\n", 0), 0u) << plot;
        THpglImport back;
        ReadHpglText(plot, THpglReadSettings{}, back);
        EXPECT_FALSE(back.Stopped);
        const auto paths = GeoPathsOf(back.Records);
        const TPt corners[5] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(HasSegment(paths, 0, corners[i], corners[i + 1])) << plot;
        ASSERT_EQ(Host().spawned.size(), 1u);
        EXPECT_EQ(Host().spawned[0][0],
                  Path(mode == HandOverGieTecHpgl ? "laser" : "winpcnc").string());
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
