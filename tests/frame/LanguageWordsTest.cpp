// The words that the program writes into the journal and into screens outside its message boxes
// follow the language of the menus; the journal holds one encoding, the program's own code page,
// whatever the names of the folder and the user are.
#include "platform/LanguageWords.h"
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "tests/vectordata/VecFixture.h"

#include <cstdlib>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// The installation of a language: its message and menu files in place of the standard ones.
void InstallLanguage(const fs::path& folder, const std::string& code) {
    fs::copy_file(folder / ("Vumo_" + code + ".TX0"), folder / "Vumo.TX0",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(folder / ("Vumo7_" + code + ".TXT"), folder / "Vumo.TXT",
                  fs::copy_options::overwrite_existing);
    CloseMessageFile();
}

struct TWordCase {
    TLanguageWord word;
    const char* english;
    const char* german; // in the program's code page
};
const TWordCase kWords[] = {
    {kWordError, "Error", "Fehler"},
    {kWordAborted, "AbortEsc", "AbbruchEsc"},
    {kWordNotAvailable, "not available", "nicht verfuegbar"},
    {kWordEnd, "End:", "Ende:"},
    {kWordPictureMissing, "Bitmap missing:", "Bitmap fehlt:"},
    {kWordMark, "mark", "markieren"},
    {kWordGraphicsAll, "Graphics all", "Grafik Alles"},
    {kWordFactor, "Factor:", "Fakt:"},
    {kWordPositionMode, "Mode", "PosA"},
    {kWordCutterTrack, "Cutter track", "Fr\x84serSpur"},
    {kWordActiveLayer, "Active layer", "AktLayer"},
    {kWordGraphics, "Graphics:", "Grafik:"},
    {kWordTextLineError, "Error: text line #", "Fehler: TextZeile #"},
    {kWordCrash, "Crash:", "Absturz:"},
    {kWordFinished, "done:", "fertig:"},
    {kWordReliefVectors, "Relief vectors:", "Relief VTR:"},
    {kWordCancelledByEsc, "Cancelled with the Esc key", "Abbruch mit Esc-Taste"},
    {kWordOverlapZ, "OZ=", "\x9AZ="},
    {kWordOverlapO, "OO=", "\x9AO="},
};

class LanguageWords : public VecTest {
  protected:
    std::string Journal() { return ReadFile("MENUREC.TXT"); }
    // A command journaled, cancelled with Esc, a command of a fixed journal name and a picture
    // key without a picture.
    void JournalSomeWords() {
        Program.CurrentCommand = 702;
        WriteLogEntry(702, "12:00:01 AKor");
        PendingErrorCode = Code(ErrorCode::Cancelled);
        ShowPendingError();
        WriteLogEntry(0, PendingErrorJournalText(5));
        PendingErrorCode = Code(ErrorCode::None);
        Program.CurrentCommand = 1111;
        LogCommand();
        Program.CurrentCommand = 9948;
        LogCommand();
        Program.CurrentCommand = 0;
    }
};

TEST_F(LanguageWords, TheWordsAreEnglishInTheEnglishInterfaceAndGermanInTheGermanOne) {
    for (const TWordCase& c : kWords) EXPECT_EQ(LanguageWord(c.word).str(), c.english);
    JournalSomeWords();
    const std::string english = Journal();
    for (const char* line : {"#0702 : 12:00:01 AKor : AbortEsc\r\n", "#0000 : Error 5\r\n",
                             " Graphics all\r\n", " Relief vectors:\r\n"})
        EXPECT_NE(english.find(line), std::string::npos) << line << "\n" << english;
    for (const char* german : {"Fehler", "AbbruchEsc", "nicht verfuegbar", "Grafik", "VTR"})
        EXPECT_EQ(english.find(german), std::string::npos) << german;

    InstallLanguage(folder_, "DE");
    WriteFile("MENUREC.TXT", "");
    for (const TWordCase& c : kWords) EXPECT_EQ(LanguageWord(c.word).str(), c.german);
    JournalSomeWords();
    const std::string german = Journal();
    for (const char* line : {"#0702 : 12:00:01 AKor : AbbruchEsc\r\n", "#0000 : Fehler 5\r\n",
                             " Grafik Alles\r\n", " Relief VTR:\r\n"})
        EXPECT_NE(german.find(line), std::string::npos) << line << "\n" << german;
}

// The boxes of the engines' error codes speak the menu language too.
TEST_F(LanguageWords, TheEnginesErrorBoxesFollowTheMenuLanguage) {
    const struct {
        int32_t code;
        const char* english;
        const char* german; // in the program's code page
    } cases[] = {
        {11, "HRKORRD : paths crossing themselves?",
         "HRKORRD : \x9A"
         "berschneidung in Bahn(en)?"},
        {12,
         "HRKORRD : too many points.\r\nReduce the amount of data and/or\r\nraise the "
         "rounding angle!",
         "HRKORRD Zu viele Punkte.\r\nReduzieren Sie die Datenmenge und/oder\r\nerh\x94hen Sie "
         "den Abrundungswinkel!"},
        {200, "This picture format is not\r\nsupported!",
         "Dieses Bildformat wird nicht\r\nunterst\x81tzt!"},
        {150, "Error: 150", "Fehler: 150"},
    };
    for (const bool german : {false, true}) {
        if (german) InstallLanguage(folder_, "DE");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.code);
            AnswerBoxes();
            PendingErrorCode = c.code;
            ShowPendingError();
            EXPECT_EQ(TakeBox(), german ? c.german : c.english);
        }
    }
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(LanguageWords, WithoutAMessageFileTheJournalKeepsTheGermanWords) {
    fs::remove(Path("Vumo.TX0"));
    CloseMessageFile();
    EXPECT_EQ(LanguageWord(kWordAborted).str(), "AbbruchEsc");
    EXPECT_EQ(PendingErrorJournalText(5), "Fehler 5");
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(Journal(), "") << "reading the word journals nothing";
}

// A whole session ends with the end line in the language of its menus.
class LanguageSession : public SessionTest {};

TEST_F(LanguageSession, TheEndOfTheProgramIsJournaledInTheMenuLanguage) {
    for (const char* code : {"EN", "DE"}) {
        SCOPED_TRACE(code);
        InstallLanguage(folder_, code);
        WriteFile("MENUREC.TXT", "");
        ResetProgramState();
        Host().ScriptWait(3000); // the start wait
        ScriptQuit();
        ASSERT_EQ(RunVumo(), 0);
        const std::string journal = ReadFile("MENUREC.TXT");
        const bool german = std::string(code) == "DE";
        EXPECT_NE(journal.find(german ? "#0000 : Ende:  " : "#0000 : End:  "), std::string::npos)
            << journal;
        EXPECT_EQ(journal.find(german ? "End:  " : "Ende: "), std::string::npos);
    }
}

// The journal is the program's own file, in its own code page (umlauts at their DOS places),
// as its viewer reads it: names that come from the system in UTF-8 are turned into it, never
// written as UTF-8 or as the Windows code page beside the program's own bytes.
class JournalEncoding : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The program folder of a sign maker named Müller, run by the user Jürgen.
        outer_ = folder_;
        folder_ = outer_ / "Schilder M\xC3\xBCller";
        fs::create_directories(folder_);
        for (const auto& e : fs::directory_iterator(outer_))
            if (e.path() != folder_)
                fs::copy(e.path(), folder_ / e.path().filename(), fs::copy_options::recursive);
        fs::current_path(folder_);
        const char* login = std::getenv("LOGNAME");
        savedLogin_ = login ? login : "";
        hadLogin_ = login != nullptr;
        setenv("LOGNAME", "J\xC3\xBCrgen", 1);
        ResetProgramState();
    }
    void TearDown() override {
        if (hadLogin_)
            setenv("LOGNAME", savedLogin_.c_str(), 1);
        else
            unsetenv("LOGNAME");
        folder_ = outer_;
        SessionTest::TearDown();
    }
    fs::path outer_;
    std::string savedLogin_;
    bool hadLogin_ = false;
};

TEST_F(JournalEncoding, NamesWithUmlautsAreWrittenInTheProgramsCodePage) {
    InstallLanguage(folder_, "DE");
    ResetProgramState();
    Host().ScriptWait(3000); // the start wait
    ScriptQuit();
    ASSERT_EQ(RunVumo(), 0);
    const std::string journal = ReadFile("MENUREC.TXT");
    // The folder and the user, with the ü of the program's code page.
    EXPECT_NE(journal.find("Schilder M\x81ller"), std::string::npos) << journal;
    EXPECT_NE(journal.find("User: J\x81rgen"), std::string::npos) << journal;
    // No UTF-8 sequence and no umlaut at its Windows place (where the program's code page has
    // other signs) anywhere in the file.
    for (size_t i = 0; i < journal.size(); ++i) {
        const auto c = static_cast<uint8_t>(journal[i]);
        const bool utf8Lead = c >= 0xC2 && c <= 0xF4 && i + 1 < journal.size() &&
                              (static_cast<uint8_t>(journal[i + 1]) & 0xC0) == 0x80;
        EXPECT_FALSE(utf8Lead) << "UTF-8 at " << i;
        for (uint8_t windows : {0xC4, 0xD6, 0xDC, 0xDF, 0xE4, 0xF6, 0xFC})
            EXPECT_NE(c, windows) << "a Windows code page umlaut at " << i;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
