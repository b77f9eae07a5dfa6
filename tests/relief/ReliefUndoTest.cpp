// The user's undo and redo of the working relief (commands 1702 and 1701), the guards of relief
// commands, and the plausibility test of the working relief at the relief workspace's entry.
#include "relief/core/ReliefUndo.h"

#include "frame/ParamLoad.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/Undo.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

class ReliefUndoSession : public DrawingTest {
  protected:
    const TRows kFirst = {{1, 2, 3}, {4, 5, 6}};
    const TRows kSecond = {{7, 7}, {8, 9}, {10, 11}};
    const TRows kThird = {{0}};

    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        Messages.LastBoxText.clear();
    }
    void ExpectMessage() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    std::string Work() const { return ReadFile(kWorkReliefFile); }
};

TEST_F(ReliefUndoSession, StepsGoBackAndForthThroughTheReliefs) {
    WriteFile(kWorkReliefFile, ReliefBytes(kFirst));
    SaveReliefUndo();
    WriteFile(kWorkReliefFile, ReliefBytes(kSecond));
    SaveReliefUndo();
    WriteFile(kWorkReliefFile, ReliefBytes(kThird));

    UndoReliefStep();
    EXPECT_EQ(Work(), ReliefBytes(kSecond));
    UndoReliefStep();
    EXPECT_EQ(Work(), ReliefBytes(kFirst));
    // No older step: message 42, the relief stays.
    ExpectMessage();
    UndoReliefStep();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Messages.LastBoxText, GetText(42, -39).str());
    EXPECT_EQ(Work(), ReliefBytes(kFirst));

    RedoReliefStep();
    EXPECT_EQ(Work(), ReliefBytes(kSecond));
    RedoReliefStep();
    EXPECT_EQ(Work(), ReliefBytes(kThird));
    ExpectMessage();
    RedoReliefStep();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Work(), ReliefBytes(kThird));
    // A new undo step drops the redo steps.
    UndoReliefStep();
    SaveReliefUndo();
    ExpectMessage();
    RedoReliefStep();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Work(), ReliefBytes(kSecond));
}

TEST_F(ReliefUndoSession, TheLastReliefCommandIsUndoneOnceAfterTheQuestion) {
    const std::string first = ReliefBytes(kFirst), second = ReliefBytes(kSecond);
    struct Case {
        const char* name;
        std::string work, backup; // "-": no such file
        const char* answer;       // the key answering the question; null: no question
        std::string workAfter, backupAfter;
    } cases[] = {
        {"yes: the undo copy comes back and is used up", second, first, "j", first, "-"},
        {"no: nothing changes", second, first, "n", second, first},
        {"no working relief: the undo copy becomes it", "-", first, "j", first, "-"},
        {"an undo copy of a header only is none", second, first.substr(0, 128), nullptr, second,
         first.substr(0, 128)},
        {"no undo copy", second, "-", nullptr, second, "-"},
    };
    auto put = [&](const char* name, const std::string& bytes) {
        fs::remove(Path(name));
        if (bytes != "-") WriteFile(name, bytes);
    };
    auto get = [&](const char* name) {
        return fs::exists(Path(name)) ? ReadFile(name) : std::string("-");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(kWorkReliefFile, c.work);
        put(kWorkReliefBackupFile, c.backup);
        Messages.LastBoxText.clear();
        if (c.answer)
            Host().ScriptText(c.answer);
        else
            ExpectMessage();
        UndoWorkRelief();
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(Messages.LastBoxText, GetText(c.answer ? 4409 : 42, -39).str());
        EXPECT_EQ(get(kWorkReliefFile), c.workAfter);
        EXPECT_EQ(get(kWorkReliefBackupFile), c.backupAfter);
    }
    // A second undo after a first finds no undo copy.
    put(kWorkReliefFile, second);
    put(kWorkReliefBackupFile, first);
    Host().ScriptText("j");
    UndoWorkRelief();
    ExpectMessage();
    UndoWorkRelief();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Messages.LastBoxText, GetText(42, -39).str());
    EXPECT_EQ(Work(), first);
}

TEST_F(ReliefUndoSession, CommandsFindTheirWorkingRelief) {
    WriteFile(kWorkReliefFile, ReliefBytes(kFirst).substr(0, 128));
    ExpectMessage();
    EXPECT_FALSE(CheckWorkReliefPresent());
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Messages.LastBoxText, GetText(3178, -39).str());
    WriteFile(kWorkReliefFile, ReliefBytes(kFirst));
    EXPECT_TRUE(CheckWorkReliefPresent());
}

TEST_F(ReliefUndoSession, TheRangeWarningComesBeyond32667Steps) {
    const struct {
        int16_t low, high;
        bool warns;
    } cases[] = {{-32667, 32667, false}, {0, 32668, true}, {-32668, 0, true}, {0, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.high);
        std::string bytes = ReliefBytes(kFirst);
        TReliefHeader h;
        std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
        h.MinHeight = c.low, h.MaxHeight = c.high;
        std::memcpy(bytes.data(), &h, sizeof h);
        WriteFile(kWorkReliefFile, bytes);
        Messages.LastBoxText.clear();
        if (c.warns) ExpectMessage();
        WarnReliefRangeFull();
        EXPECT_TRUE(Host().ScriptDone());
        if (c.warns)
            EXPECT_EQ(Messages.LastBoxText, GetText(2607, -39).str() + "\r\n" +
                                                GetText(2608, -39).str() + "\r\n" +
                                                GetText(2609, -39).str());
        else
            EXPECT_TRUE(Messages.LastBoxText.empty());
    }
    // Without a working relief there is nothing to warn about, and no file error.
    fs::remove(Path(kWorkReliefFile));
    PendingErrorCode = Code(ErrorCode::None);
    WarnReliefRangeFull();
    EXPECT_EQ(+PendingErrorCode, 0);
}

// A relief header of 11 x 21 points as the new-relief dialog makes them, changed by the case.
TReliefHeader NewReliefHeader() {
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, 21, 11, 0, 30000, 1.0f, 1.0f, 0.001f, 0, 0, 0, "DEFREL");
    return h;
}

TEST(ReliefPlausibility, EveryReliefTheNewReliefDialogMakesIsKept) {
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        void (*change)(TReliefHeader&);
        bool plausible;
    } cases[] = {
        {"as made", [](TReliefHeader&) {}, true},
        {"origin X 10000", [](TReliefHeader& h) { h.OriginX = 10000; }, true},
        {"origin X 10001", [](TReliefHeader& h) { h.OriginX = 10001; }, false},
        {"origin Y -10001", [](TReliefHeader& h) { h.OriginY = -10001; }, false},
        {"Z offset 9999.999", [](TReliefHeader& h) { h.ZOffset = 9999.999f; }, true},
        {"Z offset -9999.999", [](TReliefHeader& h) { h.ZOffset = -9999.999f; }, true},
        {"Z offset 10001", [](TReliefHeader& h) { h.ZOffset = 10001; }, false},
        {"X span 9999.999", [](TReliefHeader& h) { h.Columns = 1001, h.PitchX = 9999.999f / 1000; },
         true},
        {"Y span 9999.999", [](TReliefHeader& h) { h.PitchY = 9999.999f / 20; }, true},
        {"X span 10010", [](TReliefHeader& h) { h.Columns = 1002, h.PitchX = 10.0f; }, false},
        {"Z span 9999.999", [](TReliefHeader& h) { h.ZStep = 9999.999f / 30000; }, true},
        {"Z span 10500", [](TReliefHeader& h) { h.ZStep = 0.35f; }, false},
        {"pitch X 0", [](TReliefHeader& h) { h.PitchX = 0; }, false},
        {"pitch Y negative", [](TReliefHeader& h) { h.PitchY = -0.5f; }, false},
        {"Z step 0", [](TReliefHeader& h) { h.ZStep = 0; }, false},
        {"origin not a number", [](TReliefHeader& h) { h.OriginX = nan; }, false},
        {"Z step not a number", [](TReliefHeader& h) { h.ZStep = nan; }, false},
    };
    for (const auto& c : cases) {
        TReliefHeader h = NewReliefHeader();
        c.change(h);
        EXPECT_EQ(IsReliefHeaderPlausible(h), c.plausible) << c.what;
    }
}

TEST_F(ReliefUndoSession, AnImplausibleWorkingReliefIsEmptiedAndJournaled) {
    std::string bytes = ReliefBytes(kFirst);
    WriteFile(kWorkReliefFile, bytes);
    EXPECT_FALSE(CheckWorkReliefSanity());
    EXPECT_EQ(Work(), bytes);
    TReliefHeader h;
    std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
    h.OriginX = 10001;
    std::memcpy(bytes.data(), &h, sizeof h);
    WriteFile(kWorkReliefFile, bytes);
    EXPECT_TRUE(CheckWorkReliefFile());
    EXPECT_TRUE(fs::exists(Path(kWorkReliefFile)));
    EXPECT_EQ(Work(), "");
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_NE(journal.find("9944"), std::string::npos);
    EXPECT_NE(journal.find("Fehler Reliefdatei!"), std::string::npos);
    // No working relief: nothing to check, no file made and no file error.
    fs::remove(Path(kWorkReliefFile));
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_FALSE(CheckWorkReliefFile());
    EXPECT_FALSE(fs::exists(Path(kWorkReliefFile)));
    EXPECT_EQ(+PendingErrorCode, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
