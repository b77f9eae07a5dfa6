// The correction settings of parameter group 7: the journal lines and the dialog.
#include "cam/CorrectionSettings.h"
#include "frame/ParamLoad.h"
#include "state/VumoPar.h"
#include "tests/vectordata/VecFixture.h"

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class Correction : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        LoadParamFile();
        WriteFile("MENUREC.TXT", "");
    }
    void Keys(const std::string& text) {
        Host().ScriptText(text);
        Host().ScriptWait(20);
    }
    void Enter(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Host().ScriptKey(Key(host::VkReturn, 28));
            Host().ScriptWait(20);
        }
    }
    void Ok() {
        Host().ScriptKey(Key(host::VkF1, 59));
        Host().ScriptWait(20);
    }
    void Esc() {
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(20);
    }
    static std::vector<uint8_t> Group7() {
        std::vector<uint8_t> g(107);
        ReadParamGroup(7, g.data(), 107);
        return g;
    }
};

TEST_F(Correction, DefaultRecordJournalLines) {
    LogCorrectionSettings();
    EXPECT_EQ(ReadFile("MENUREC.TXT"), "#9803 : AKor A2=25 A3=25 GL=0 OZ=30 OO=10\r\n"
                                       "#9804 : AKor DC=1 AZ=1 AV=1 AN=0 PN=2 BL=2 SI=1\r\n");
}

TEST_F(Correction, CancelLeavesTheGroupAndTheJournal) {
    const auto before = Group7();
    Host().ScriptWait(20);
    Keys("90");
    Enter();
    Esc(); // leaves the field of A3 ...
    Esc(); // ... and the dialog
    EditCorrectionSettings(0, 0);
    EXPECT_EQ(Group7(), before);
    EXPECT_EQ(ReadFile("MENUREC.TXT"), "");
}

TEST_F(Correction, BothJoinSwitchesAskAndNoShowsTheDialogAgain) {
    Host().ScriptWait(20);
    Keys("40");
    Enter(11); // A2 = 40, on to AN
    Keys("j");
    Enter();
    Keys("j"); // byte 28
    Ok();
    Keys("n"); // No: the dialog again, with the values entered
    Host().ScriptWait(20);
    Ok();
    Keys("j"); // Yes: AN is switched off
    Enter();   // the information that byte 29 is switched off
    EditCorrectionSettings(0, 0);
    TCorrectionSettings c;
    ReadParamGroup(7, c);
    EXPECT_EQ(+c.A2, 40.0f);
    EXPECT_EQ(c.AN, 0);
    EXPECT_EQ(c.JoinClearingWithLastTool, 1);
    EXPECT_EQ(c.RoundClearingCorners, 0);
    EXPECT_EQ(Messages.LastBoxText, GetText(3877, -39).str() + "\r\n" + GetText(3878, -39).str() +
                                        "\r\n" + GetText(2452, -39).str());
    EXPECT_EQ(ReadFile("MENUREC.TXT"), "#9803 : AKor A2=40 A3=25 GL=0 OZ=30 OO=10\r\n"
                                       "#9804 : AKor DC=1 AZ=1 AV=1 AN=0 PN=2 BL=2 SI=1\r\n");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
