#include "frame/HMenue.h"
#include "frame/StartScreen.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/ParamDefaults.h"
#include "platform/host/HostFiles.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class StartUp : public SessionTest {
  protected:
    void PressEsc() {
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(30);
    }
    // File, Exit at the main menu asks to quit; "J" answers yes.
    void ScriptQuit() {
        Host().ScriptWait(3000); // the start wait
        SessionTest::ScriptQuit();
    }
    std::vector<uint8_t> ParamFile() {
        std::string s = ReadFile("Vumo.PAR");
        return {s.begin(), s.end()};
    }
};

TEST_F(StartUp, ASessionStartsWaitsQuitsAndLeavesItsTraces) {
    WriteFile(kVekAR2, std::string(13, 'x')); // left from a previous run
    // Started from another folder, the program works in its own and leaves nothing behind.
    std::filesystem::create_directory(Path("elsewhere"));
    std::filesystem::current_path(Path("elsewhere"));
    ScriptQuit();
    EXPECT_EQ(RunVumo(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(Path("elsewhere")));

    const std::string journal = ReadFile("MENUREC.TXT");
    const std::string end = LanguageWord(kWordEnd).str() + " ";
    for (const std::string& line : std::vector<std::string>{
             "#0000 : ----------\r\n",
             "#0000 : Start Ver.: 8.203.0 210511 BC:", "#0000 : AktVerz=", "#9800 : EPar KA=",
             "#9801 : EPar FR=", "#9802 : FPar LF=", "#9803 : AKor A2=25 A3=25 GL=0",
             "#9804 : AKor DC=1", "#0000 : Comp: ", "#9999 : ", "#0000 : " + end + " "})
        EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
    EXPECT_LT(journal.find("Start Ver."), journal.find(end));

    // Work files: kept when present, created empty when missing; the relief backup is empty.
    EXPECT_EQ(ReadFile(kVekAR2), std::string(13, 'x'));
    for (const std::string& name :
         std::vector<std::string>{kVekAR1, kFeatureStoreFile, kFrameFile, kTextLinesFile,
                                  kScaleFile, kVekArZw, kWorkReliefFile, DrawingLayerFileName(0),
                                  DrawingLayerFileName(31), kCamOperationStoreFile})
        EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(Path(DrawingLayerFileName(32)))); // 32 layers by default
    EXPECT_TRUE(std::filesystem::exists(Path(kWorkReliefBackupFile)));
    EXPECT_EQ(std::filesystem::file_size(Path(kWorkReliefBackupFile)), 0u);
    EXPECT_FALSE(std::filesystem::exists(Path(kRelief1File)));
    EXPECT_FALSE(std::filesystem::exists(Path("Vumo-TestNam.bak")));
    EXPECT_EQ(Host().sounds.size(), 2u); // start and end
    EXPECT_EQ(ParamFile().size(), static_cast<size_t>(kParamImageSize));
    // The lock that marked the running instance is gone with it.
    EXPECT_FALSE(std::filesystem::exists(Path("Vumo.LCK")));
}

TEST_F(StartUp, UsageTimeMovesIntoItsCounterAtExit) {
    ScriptQuit();
    ASSERT_EQ(RunVumo(), 0);
    // Put 5,400 ms into the running counter and 7 into the total, as a previous run would.
    std::vector<uint8_t> par = ParamFile();
    const int32_t g0 = GetParamGroupOffset(0);
    const int32_t ms = 5400, total = 7;
    std::memcpy(&par[g0 + 48], &ms, 4);
    std::memcpy(&par[g0 + 52], &total, 4);
    WriteFile("Vumo.PAR", std::string(par.begin(), par.end()));

    ResetProgramState(); // a second start in the same folder
    ScriptQuit();
    ASSERT_EQ(RunVumo(), 0);
    par = ParamFile();
    int32_t msAfter = 0, totalAfter = 0;
    std::memcpy(&msAfter, &par[g0 + 48], 4);
    std::memcpy(&totalAfter, &par[g0 + 52], 4);
    EXPECT_EQ(msAfter, 0);
    EXPECT_EQ(totalAfter, 12);
}

TEST_F(StartUp, ASecondInstanceEndsWithCode2) {
    // The first instance holds the lock of the program folder.
    const int held =
        host::AcquireInstanceLock(HostName((Program.ProgramFolder + "Vumo.LCK").view()));
    ASSERT_GE(held, 0);
    EXPECT_EQ(RunVumo(), 2);
    host::ReleaseInstanceLock(held);
    // Once the first instance has ended, the lock can be taken again.
    const int again =
        host::AcquireInstanceLock(HostName((Program.ProgramFolder + "Vumo.LCK").view()));
    EXPECT_GE(again, 0);
    host::ReleaseInstanceLock(again);
    EXPECT_FALSE(std::filesystem::exists(Path("Vumo.LCK")));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST_F(StartUp, AFolderThatCannotBeWrittenIsSaidOnceInTheWindowAndTheStartEnds) {
    // A folder that takes no new file: a test file that a cut-short start left, itself
    // writable, must not hide it (every save writes a new file beside its name). As root a
    // folder without write bits is still written, so the file layer refuses the new names.
    for (const bool leftover : {false, true}) {
        SCOPED_TRACE(leftover);
        if (leftover) WriteFile("Vumo-TestNam.bak", "left by a start cut short");
        host::InjectFileFault(
            {host::FileOp::Create, leftover ? "Vumo-TestNam.bak~" : "Vumo-TestNam.bak", EACCES});
        Host().realSpawn = false;
        Host().spawned.clear();
        Messages.LastBoxText.clear();
        Host().ScriptWait(40);
        Host().ScriptKey(Key(host::VkReturn, 28)); // the one box
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunVumo(), 3);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not writable"), std::string::npos);
        EXPECT_TRUE(Host().ScriptDone()) << "one box, answered";
        // In the window: what cannot be saved, and where.
        const std::string& box = Messages.LastBoxText;
        EXPECT_NE(box.find(GetText(4598, -40).str()), std::string::npos) << box;
        EXPECT_NE(box.find(ShownPath(Program.ProgramFolder.view()).str()), std::string::npos)
            << box;
        EXPECT_NE(box.find(GetText(4599, -40).str()), std::string::npos) << box;
        EXPECT_NE(box.find(GetText(4079, -39).str()), std::string::npos) << box;
        EXPECT_TRUE(Host().spawned.empty()) << "said once, in the window";
        EXPECT_FALSE(std::filesystem::exists(Path("VumoAlt.PAR"))) << "nothing is saved";
        host::ClearFileFaults();
    }
}

TEST_F(StartUp, SettingsTakenFromABackupAreReportedWithWarning8) {
    // A save of an older version cut short between its renames: only the backup is left.
    SetDefaultParams();
    std::string image(reinterpret_cast<const char*>(Params.Image->bytes), kParamImageSize);
    Params = TParamState{};
    image[GetParamGroupOffset(71)] = 4;
    std::filesystem::remove(Path("Vumo.PAR"));
    WriteFile("VumoAlt.PAR", image);
    Host().ScriptWait(40);
    Host().ScriptCall([] {
        EXPECT_EQ(Messages.LastBoxText.substr(0, 5), "F: 08");
        EXPECT_NE(Messages.LastBoxText.find(GetText(4594, -39).str()), std::string::npos);
        EXPECT_NE(Messages.LastBoxText.find("VumoAlt.PAR"), std::string::npos);
        EXPECT_EQ(ReadParamGroupBytes(71)[0], 4);
    });
    Host().ScriptKey(Key(host::VkReturn, 28));
    ScriptQuit();
    EXPECT_EQ(RunVumo(), 0);
    EXPECT_EQ(std::filesystem::file_size(Path("Vumo.PAR")), static_cast<uint64_t>(kParamImageSize));
}

TEST_F(StartUp, ADamagedParameterFileIsReportedWithWarning4) {
    WriteFile("Vumo.PAR", std::string(100, 'x')); // the wrong size: rebuilt from defaults
    Host().ScriptWait(40);
    Host().ScriptCall([] { EXPECT_EQ(Messages.LastBoxText.substr(0, 5), "F: 04"); });
    Host().ScriptKey(Key(host::VkReturn, 28));
    // The factory settings then show the start screen; its close box ends it.
    Host().ScriptWait(40);
    for (bool down : {true, false}) {
        Host().ScriptCall([this, down] {
            int16_t x = 0, y = 0;
            StartScreenClosePoint(x, y);
            Host().Input().MouseMove(x, y);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
        });
        Host().ScriptWait(40);
    }
    Host().ScriptWait(40);
    ScriptQuit();
    EXPECT_EQ(RunVumo(), 0);
    EXPECT_EQ(std::filesystem::file_size(Path("Vumo.PAR")), static_cast<uint64_t>(kParamImageSize));
}

TEST_F(StartUp, AMissingInstallationFileIsListedAndReported) {
    std::filesystem::remove(Path("H4HELP.TXT"));
    // The box of the presence list (Enter closes it), then the list in the viewer (its close
    // box).
    Host().ScriptWait(3000);
    Host().ScriptCall(
        [] { EXPECT_NE(Messages.LastBoxText.find("Minimal-Installation"), std::string::npos); });
    Host().ScriptKey(Key(host::VkReturn, 28));
    ScriptCloseTextEditor();
    ScriptQuit();
    EXPECT_EQ(RunVumo(), 0);
    std::string list = ReadFile("FehlerDatei.TXT");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 8);
    const size_t help = list.find("\"H4Help.TXT\"");
    ASSERT_NE(help, std::string::npos);
    EXPECT_EQ(list.substr(list.find("\r\n", help) - 10, 10), " 0 = fehlt");
    EXPECT_NE(list.find("\"Vumo.TX0\"           Meldungen"), std::string::npos);
}

TEST(ProgramFiles, TheFolderTestComparesTheFirstFolderAndTheX86Twin) {
    const struct {
        const char* program;
        const char* programFiles;
        bool under;
    } cases[] = {
        {"C:\\Programme\\Vumo\\vumo", "C:\\Programme\\", true},
        {"C:\\PROGRAMME\\Vumo\\vumo", "c:\\programme\\", true},
        {"C:\\Program Files\\Vumo\\vumo", "C:\\Program Files (x86)\\", true},
        {"D:\\Vumo\\vumo", "C:\\Programme\\", false},
        {"\\opt\\vumo\\vumo", "\\opt\\", true},
        {"\\home\\user\\vumo\\vumo", "\\opt\\", false},
        {"\\home\\user\\vumo\\vumo", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUnderProgramFiles(c.program, c.programFiles), c.under) << c.program;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST_F(StartUp, ClosingTheWindowRunsTheExitRoutineOnce) {
    Host().ScriptWait(3000);
    Host().ScriptClose();
    Host().ScriptClose();
    EXPECT_EQ(RunVumo(), 0);
    const std::string journal = ReadFile("MENUREC.TXT");
    size_t ends = 0;
    const std::string end = LanguageWord(kWordEnd).str() + " ";
    for (size_t p = journal.find(end); p != std::string::npos; p = journal.find(end, p + 1)) ++ends;
    EXPECT_EQ(ends, 1u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
