// A program that crashes leaves a line in its journal "MENUREC.TXT": a fatal signal gives its
// number, std::terminate the message of the exception that was not caught. The program is
// started as usual and then dies in a child process; the journal is read afterwards.
#include "tests/support/Session.h"

#include "platform/LanguageWords.h"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <stdexcept>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class CrashJournal : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        GTEST_FLAG_SET(death_test_style, "fast"); // the child dies in this test's folder
        crash_ = "#0000 : " + LanguageWord(kWordCrash).str() + " ";
    }
    std::string crash_;
};

void ThrowRowError() {
    throw std::runtime_error("relief row out of range");
}
// An exception that reaches a function that may not throw ends the program (std::terminate).
void CallWithoutExceptions(void (*f)()) noexcept {
    f();
}

TEST_F(CrashJournal, AFatalSignalLeavesItsLine) {
    EXPECT_DEATH(std::raise(SIGSEGV), "");
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_NE(journal.find(crash_ + "signal " + std::to_string(SIGSEGV) + "\r\n"),
              std::string::npos)
        << journal;
}

TEST_F(CrashJournal, AnExceptionThatEndsTheProgramLeavesItsMessage) {
    EXPECT_DEATH(CallWithoutExceptions(ThrowRowError), "");
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_NE(journal.find(crash_ + "relief row out of range\r\n"), std::string::npos) << journal;
    // One line: the abort that follows std::terminate adds none.
    EXPECT_EQ(journal.find(crash_ + "signal"), std::string::npos) << journal;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
