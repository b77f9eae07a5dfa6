// The relief file commands in a headless session, run as the relief workspace runs them: the file
// dialog answers with a scripted choice, message boxes are answered with Enter, and the files,
// the settings and the last message shown are looked at afterwards.
#include "relief/core/ReliefFileCommands.h"

#include "frame/NewDrawing.h"
#include "frame/ParamLoad.h"
#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "platform/WindowTitle.h"
#include "platform/host/HostFiles.h"
#include "relief/core/HRLF_EA.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/relief/TiffFixture.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/HrpFile.h"
#include "vectordata/Undo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// Every test starts with kOld as the working relief, an existing folder RELIEFS and an empty last
// message. A test sets the dialog's answer and scripts the keys first and only then calls the
// command, because the command does not return while a box waits for its answer.
class ReliefFileSession : public DrawingTest {
  protected:
    // The two reliefs differ in rows, columns and heights, so neither can pass for the other in a
    // check. The -32767 in kNew marks an empty point, which the RLF round trip must bring back as
    // empty.
    const TRows kOld = {{1, 2, 3}, {4, 5, 6}};
    const TRows kNew = {{7, 7, 7, 7}, {8, 9, 10, 11}, {-32767, 9, 10, 11}};

    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        saved_ = FrameServices.ChooseFile;
        // The record is static and outlives the test object, so calls noted by an earlier test
        // have to be cleared here.
        asked_.clear();
        fs::create_directories(Path("RELIEFS"));
        WriteFile(kWorkReliefFile, ReliefBytes(kOld));
        // The message state is global. Without this, a text left by an earlier test could satisfy
        // a check for a box that never came.
        Messages.LastBoxText.clear();
    }
    void TearDown() override {
        // The dialog hook is global too and goes back before the base class tears down, so that
        // the scripted answer does not reach other tests.
        FrameServices.ChooseFile = saved_;
        DrawingTest::TearDown();
    }
    // The class and the mode arrive as bytes and are kept as int, so that a failed check prints
    // them as numbers and not as characters.
    struct TAsked {
        std::string start, extension;
        int fileClass, mode;
    };
    // The file dialog answers with this file of the folder "RELIEFS", named as the program names
    // files (empty: cancelled), and keeps what it was asked.
    void Answer(const std::string& name) {
        answer_ = name.empty() ? std::string()
                               : std::string(Program.WorkFolder.view()) + "RELIEFS\\" + name;
        // The lambda captures nothing. It reaches the answer and the record through static
        // members, and it reads answer_ when the dialog is asked, not when the hook is set.
        FrameServices.ChooseFile = [](const Str255& start, const Str255& extension,
                                      uint8_t fileClass, uint8_t mode, Str255& out) {
            asked_.push_back({start.str(), extension.str(), fileClass, mode});
            out = Str255(answer_);
        };
    }
    std::string Chosen(const std::string& name) const { return ReadFile("RELIEFS/" + name); }
    void PutChosen(const std::string& name, const std::string& bytes) const {
        WriteFile("RELIEFS/" + name, bytes);
    }
    // The message box that the command shows is answered.
    void ExpectMessage() {
        // This only queues a short wait and Enter, so it must come before the command. Whether a
        // box really took the key shows afterwards in ScriptDone, which Run checks; a test that
        // calls a command directly has to check it itself.
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    void Run(void (*command)()) {
        // The code is reset first, so that a check after the command sees only what this command
        // left behind.
        PendingErrorCode = Code(ErrorCode::None);
        command();
        EXPECT_TRUE(Host().ScriptDone()) << "a message was expected and not shown";
    }
    static std::string Text(int16_t n) { return GetText(n, -39).str(); }
    bool Exists(const std::string& name) const { return fs::exists(Path(name)); }

    // These are static because the hook has no object to work on. A test that counts the calls of
    // one round clears asked_ before that round.
    static inline std::vector<TAsked> asked_;
    static inline std::string answer_;
    decltype(FrameServices.ChooseFile) saved_ = nullptr;
};

TEST_F(ReliefFileSession, ReliefsLoadFromPackedAndUnpackedFiles) {
    // The helper relief starts with contents, as otherwise the check that a load empties it would
    // prove nothing.
    WriteFile(kRelief1File, ReliefBytes({{5}, {5}}));
    const struct {
        const char* name;
        bool packed;
    } cases[] = {{"NEW.HRL", false}, {"new.hrp", true}, {"Mixed.Hrp", true}};
    // The packed names are spelled .hrp and .Hrp, so the choice between unpacking and plain
    // copying must not depend on the case of the extension.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left kNew here. Without kOld put back, the undo copy checked below
        // would hold kNew from the second round on.
        WriteFile(kWorkReliefFile, ReliefBytes(kOld));
        WriteFile("NEW.TMR", ReliefBytes(kNew, 0.25f, 0.002f, "NAME"));
        if (c.packed) {
            TNoProgress none;
            const std::string target = Path("RELIEFS/" + std::string(c.name)).string();
            ASSERT_EQ(PackHrpFile(Path("NEW.TMR").string(), target, none), THrpError::None);
        } else {
            PutChosen(c.name, ReadFile("NEW.TMR"));
        }
        Answer(c.name);
        asked_.clear();
        Run(LoadReliefCommand);
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0].fileClass, 13);
        // Loads and imports ask the dialog with mode 0, saves and exports with mode 1.
        EXPECT_EQ(asked_[0].mode, 0);
        const auto work = ReadRelief(ReadFile(kWorkReliefFile));
        EXPECT_EQ(work.Rows, kNew);
        EXPECT_EQ(work.Header.Name.view(), "NAME");
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes(kOld)) << "the undo copy";
        EXPECT_EQ(ReadFile(kRelief1File), "") << "the helper relief is emptied";
        EXPECT_EQ(+PendingErrorCode, 0);
    }
    // The folder of the choice is kept for the next relief dialog.
    EXPECT_NE(ReadGroupString(13).str().find("RELIEFS"), std::string::npos);
}

TEST_F(ReliefFileSession, ALoadThatGivesNoReliefKeepsTheWorkingRelief) {
    // A cancelled dialog changes nothing at all.
    WriteFile(kWorkReliefBackupFile, ReliefBytes({{9}}));
    // The cache and the helper relief are witnesses. They must survive as long as the working
    // relief does, and the cache must go once even a partial relief has replaced it.
    const std::string cache = FeatureReliefFileName("000001");
    WriteFile(cache, ReliefBytes({{3}}));
    WriteFile(kRelief1File, ReliefBytes({{4}}));
    Answer("");
    Run(LoadReliefCommand);
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kOld));
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes({{9}}));
    // A relief file that holds only part of a header: message 28, the relief and its undo copy
    // as they were.
    PutChosen("SHORT.HRL", ReliefBytes(kNew).substr(0, 100));
    Answer("SHORT.HRL");
    ExpectMessage();
    Run(LoadReliefCommand);
    EXPECT_EQ(Messages.LastBoxText, Text(28));
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kOld));
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes({{9}}));
    // The relief objects' caches and the helper relief still belong to it.
    EXPECT_EQ(ReadFile(cache), ReliefBytes({{3}}));
    EXPECT_EQ(ReadFile(kRelief1File), ReliefBytes({{4}}));
    // A packed file that ends within its last row: "Fehler!", and only the whole rows before,
    // which the header counts.
    TNoProgress none;
    WriteFile("NEW.TMR", ReliefBytes({{7, 7, 7, 7}, {8, 9, 10, 11}, {1, 2, 3, 4}}));
    ASSERT_EQ(PackHrpFile(Path("NEW.TMR").string(), Path("CUT.HRP").string(), none),
              THrpError::None);
    std::string packed = ReadFile("CUT.HRP");
    PutChosen("CUT.HRP", packed.substr(0, packed.size() - 2));
    Answer("CUT.HRP");
    ExpectMessage();
    Run(LoadReliefCommand);
    EXPECT_EQ(Messages.LastBoxText, "Fehler!");
    const auto work = ReadRelief(ReadFile(kWorkReliefFile));
    // The packed file declared 3 rows. Two whole rows of 4 points remain, which makes 128 + 2 * 4
    // * 2 = 144 bytes, and the header has to say 2 rows to agree with them.
    EXPECT_EQ(work.Size, 128 + 2 * 4 * 2u);
    // The unary plus hands the macro a plain int copy of the field instead of a reference into the
    // header.
    EXPECT_EQ(+work.Header.Rows, 2);
    EXPECT_EQ(work.Rows, (TRows{{7, 7, 7, 7}, {8, 9, 10, 11}}));
    EXPECT_FALSE(Exists(cache)) << "the caches went with the relief they were made for";
}

// The header of an int16 (or float, kind 10) relief file of rows x columns, without its rows.
std::string DeclaredHeader(uint16_t rows, uint16_t columns, uint8_t kind = 0) {
    TReliefHeader h;
    // Clearing the whole structure gives the bytes that are not set below, padding included, a
    // fixed value, since the header is written out as raw bytes.
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, rows, columns, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "declared");
    h.Kind = kind;
    // A float relief also gets a proper range from 0 to 1, so that the NaN case below is at fault
    // only in its heights.
    if (kind == 10) h.ZMin = 0, h.ZMax = 1;
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

TEST_F(ReliefFileSession, ARefusedReliefFileSaysWhatIsWrongAndKeepsTheWorkingRelief) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string nans = DeclaredHeader(2, 3, 10);
    // Six floats are exactly the 2 x 3 points declared, so the file is not too short and must be
    // refused for the values themselves.
    for (int k = 0; k < 6; ++k) nans.append(reinterpret_cast<const char*>(&nan), 4);
    // The messages tell the reasons apart: 5640 for too many columns, 5642 for no rows or no
    // columns, 5643 for fewer bytes than declared, 5644 for heights that are not numbers.
    // SHORT.HRL, for example, declares 100 x 100 points, which need 20000 bytes after the header,
    // and brings 1000.
    const struct {
        const char* name;
        std::string bytes;
        int16_t message;
    } cases[] = {
        // Wider than a row holds, declared by a packed file of a little over a kilobyte.
        {"HUGE.HRP", PackedRepeats(65535, 65535, 64), 5640},
        {"WIDE.HRP", PackedRepeats(2, 40000, 1), 5640},
        {"GIB.HRP", PackedRepeats(32767, 32768, 3), 5640},
        {"NOROWS.HRP", PackedRepeats(0, 10, 0), 5642},
        // A file of zeros: a header without rows or columns.
        {"ZEROS.HRL", std::string(1024, '\0'), 5642},
        {"HUGE.HRL", DeclaredHeader(65535, 65535) + std::string(1000, '\0'), 5640},
        {"SHORT.HRL", DeclaredHeader(100, 100) + std::string(1000, '\0'), 5643},
        {"NOCOLS.HRL", DeclaredHeader(10, 0) + std::string(1000, '\0'), 5642},
        {"NAN.HRL", nans, 5644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew in each round, so that damage done by one case is not blamed
        // on the next.
        WriteFile(kWorkReliefFile, ReliefBytes(kOld));
        WriteFile(kWorkReliefBackupFile, ReliefBytes({{9}}));
        PutChosen(c.name, c.bytes);
        Answer(c.name);
        ExpectMessage();
        Run(LoadReliefCommand);
        EXPECT_EQ(Messages.LastBoxText, Text(c.message));
        EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kOld));
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes({{9}}));
    }
    // A relief that fits the limits but not the free disk is refused before it is unpacked.
    PutChosen("FITS.HRP", PackedRepeats(100, 100, 99));
    PutChosen("FITS.HRL", DeclaredHeader(100, 100) + std::string(20000, '\0'));
    for (const char* name : {"FITS.HRP", "FITS.HRL"}) {
        const std::string file = Path("RELIEFS/" + std::string(name)).string();
        const bool packed = name == std::string("FITS.HRP");
        // The need is counted for the unpacked relief, for the packed file as well: 128 + 100 *
        // 100 * 2 = 20128 bytes. One byte less is refused and the exact size passes. A free space
        // of -1 means it could not be found out and does not stop the load.
        EXPECT_EQ(CheckReliefFileToLoad(file, packed, 128 + 20000 - 1), THrpError::NoDiskSpace);
        EXPECT_EQ(CheckReliefFileToLoad(file, packed, 128 + 20000), THrpError::None);
        EXPECT_EQ(CheckReliefFileToLoad(file, packed, -1), THrpError::None) << "unknown";
    }
}

TEST_F(ReliefFileSession, TheUndoStepsLeadBackOverALoadOrAnImport) {
    // Each command replaces the relief kOld; one undo step gives it back, the redo step the new
    // relief again.
    TNoProgress none;
    bool differ = false;
    WriteFile("NEW.TMR", ReliefBytes(kNew, 0.5f, 0.01f, "NEW"));
    PutChosen("NEW.HRL", ReadFile("NEW.TMR"));
    // The export function is called directly and not through ExportRlfCommand, so no box about
    // differing pitches has to be answered here.
    ASSERT_EQ(
        ExportRlfRelief(Path("NEW.TMR").string(), Path("RELIEFS/NEW.RLF").string(), none, differ),
        TExchangeError::None);
    PutChosen("dish.bff", Fixture("dish.bff"));
    const struct {
        const char* file;
        void (*command)();
    } cases[] = {
        {"NEW.HRL", LoadReliefCommand},
        {"NEW.RLF", ImportRlfCommand},
        {"dish.bff", ImportBffCommand},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(kWorkReliefFile, ReliefBytes(kOld));
        // With the old steps gone, the one undo step found below can only come from this round's
        // command.
        DeleteReliefUndoFiles();
        Answer(c.file);
        Run(c.command);
        const std::string replaced = ReadFile(kWorkReliefFile);
        // A command that changed nothing would let the undo and redo checks pass without testing
        // them, so the round stops here in that case.
        ASSERT_NE(replaced, ReliefBytes(kOld));
        UndoReliefStep();
        EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kOld));
        RedoReliefStep();
        EXPECT_EQ(ReadFile(kWorkReliefFile), replaced);
    }
    // A file that gives no relief keeps no undo step: there is nothing to step back to.
    DeleteReliefUndoFiles();
    PutChosen("BAD.RLF", ReadFile("RELIEFS/NEW.RLF").substr(0, 60));
    Answer("BAD.RLF");
    ExpectMessage();
    Run(ImportRlfCommand);
    // The first Enter answered the failed import. This second one is for the undo itself, which
    // finds no step and shows message 42; as it does not go through Run, the script is checked by
    // hand.
    ExpectMessage();
    UndoReliefStep();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Messages.LastBoxText, Text(42));
}

TEST_F(ReliefFileSession, TheSaveDialogFollowsTheFileClassOption) {
    // Option 0 asks for file class 6 and option 1 for class 13. Under option 1 the chosen name
    // then decides the form: saved.hrp is packed, SAVED2.HRL is written plain. Option 2 opens no
    // dialog and the command returns false.
    const struct {
        uint8_t option;
        const char* name;
        int fileClass; // -1: no dialog
        bool packed;
    } cases[] = {{0, "SAVED.HRL", 6, false},
                 {1, "saved.hrp", 13, true},
                 {1, "SAVED2.HRL", 13, false},
                 {2, "NONE.HRL", -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The group is read, changed and written back as a whole, so that its other settings keep
        // their values.
        auto s = ReadGroup<TReliefSettings>();
        s.SaveFileClass = c.option;
        WriteGroup(s);
        Answer(c.name);
        asked_.clear();
        const bool saved = SaveReliefCommand();
        EXPECT_EQ(saved, c.fileClass >= 0);
        if (c.fileClass < 0) {
            EXPECT_TRUE(asked_.empty());
            EXPECT_FALSE(Exists("RELIEFS/" + std::string(c.name)));
            continue;
        }
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0].fileClass, c.fileClass);
        EXPECT_EQ(asked_[0].mode, 1);
        if (c.packed) {
            TNoProgress none;
            // A packed file cannot be compared with the plain bytes, so it is unpacked again and
            // its points are compared. The plain file must match byte for byte.
            ASSERT_EQ(UnpackHrpFile(Path("RELIEFS/" + std::string(c.name)).string(),
                                    Path("BACK.TMR").string(), none),
                      THrpError::None);
            EXPECT_EQ(ReadRelief(ReadFile("BACK.TMR")).Rows, kOld);
        } else {
            EXPECT_EQ(Chosen(c.name), ReliefBytes(kOld));
        }
    }
    // A cancelled dialog saves nothing.
    auto s = ReadGroup<TReliefSettings>();
    s.SaveFileClass = 1;
    WriteGroup(s);
    Answer("");
    EXPECT_FALSE(SaveReliefCommand());
}

TEST_F(ReliefFileSession, WithoutAWorkingReliefNothingIsSavedOrExported) {
    WriteFile(kWorkReliefFile, "");
    auto s = ReadGroup<TReliefSettings>();
    // Option 0 is one that opens the save dialog, so only the missing relief can keep the dialog
    // away.
    s.SaveFileClass = 0;
    WriteGroup(s);
    // A real name is ready as the answer. A command that reached the dialog all the same would
    // leave a trace in asked_ or a file X.HRL.
    Answer("X.HRL");
    // The save command returns a bool, so it is wrapped. The plus turns the lambda into a function
    // pointer, as all entries of the list must have the same type.
    for (void (*command)() : {ExportRlfCommand, ExportReliefAsIso, StoreReliefAsBackground,
                              +[] { SaveReliefCommand(); }}) {
        asked_.clear();
        ExpectMessage();
        Run(command);
        EXPECT_EQ(Messages.LastBoxText, Text(3178));
        EXPECT_TRUE(asked_.empty()) << "no file dialog";
    }
    EXPECT_FALSE(Exists("RELIEFS/X.HRL"));
    EXPECT_FALSE(Exists(kBackgroundPictureFile));
}

TEST_F(ReliefFileSession, LeavingTheProgramSavesTheReliefWhenTheUserSaysYes) {
    auto s = ReadGroup<TReliefSettings>();
    s.SaveFileClass = 1;
    WriteGroup(s);
    Answer("EXIT.HRP");
    Host().ScriptWait(20);
    // The key is queued before AskSaveChanges, which asks its question and then saves through the
    // same dialog answer as the save command.
    Host().ScriptText("y"); // save what would be lost
    AskSaveChanges(-1, 2);
    EXPECT_TRUE(Host().ScriptDone());
    ASSERT_TRUE(Exists("RELIEFS/EXIT.HRP"));
    TNoProgress none;
    ASSERT_EQ(UnpackHrpFile(Path("RELIEFS/EXIT.HRP").string(), Path("BACK.TMR").string(), none),
              THrpError::None);
    EXPECT_EQ(ReadRelief(ReadFile("BACK.TMR")).Rows, kOld);
}

TEST_F(ReliefFileSession, ASaveThatFailsAtTheExitQuestionSaysSoAndKeepsTheRelief) {
    // A relief of some size, so that the disk fills in the middle of the packed file.
    TRows rows(60, std::vector<int16_t>(500));
    // The heights stay within 0 to 3999 and so fit an int16. Neighbours in a row always differ:
    // the first row runs 0, 613, 1226 and on to 3678, then wraps to 291. There are thus no runs of
    // equal heights to make the packed file small.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            rows[r][c] = int16_t((r * 997 + c * 613) % 4000);
    WriteFile(kWorkReliefFile, ReliefBytes(rows));
    const std::string work = ReadFile(kWorkReliefFile);
    // The plain file fails at its first write. The packed one gets three writes through and fails
    // at the fourth, when part of it is already on the disk.
    const struct {
        uint8_t option;
        const char* name;
        int skip; // writes that still find room
    } cases[] = {{0, "EXIT.HRL", 0}, {1, "EXIT.HRP", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = ReadGroup<TReliefSettings>();
        s.SaveFileClass = c.option;
        WriteGroup(s);
        // An earlier file under the chosen name shows that a failed save does not touch what it
        // was to replace.
        PutChosen(c.name, "the previous file");
        Answer(c.name);
        host::InjectFileFault({host::FileOp::Write, c.name, ENOSPC, -1, c.skip});
        Host().ScriptWait(20);
        Host().ScriptText("y"); // save what would be lost
        // This Enter is queued after the "y", so the question takes the first answer and the box
        // about the failed save the second.
        ExpectMessage();
        Messages.LastBoxText.clear();
        PendingErrorCode = Code(ErrorCode::None);
        AskSaveChanges(-1, 2);
        host::ClearFileFaults();
        EXPECT_TRUE(Host().ScriptDone()) << "the failed save is shown";
        EXPECT_NE(Messages.LastBoxText.find(Text(8)), std::string::npos) << Messages.LastBoxText;
        EXPECT_NE(Messages.LastBoxText.find(Text(4457)), std::string::npos);
        // The plain comparison keeps some 60000 bytes of relief out of the test's output when it
        // fails.
        EXPECT_TRUE(ReadFile(kWorkReliefFile) == work) << "the working relief is kept";
        EXPECT_EQ(Chosen(c.name), "the previous file");
        EXPECT_FALSE(Exists("RELIEFS/" + std::string(c.name) + "~"));
    }
}

TEST_F(ReliefFileSession, TheBackgroundReliefIsACopyOfTheWorkingRelief) {
    Run(StoreReliefAsBackground);
    EXPECT_EQ(ReadFile(kBackgroundPictureFile), ReliefBytes(kOld));
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kOld));
}

TEST_F(ReliefFileSession, RlfExportAndImportThroughTheirDialogs) {
    // Different pitches: message 632, the X pitch is written.
    WriteFile(kWorkReliefFile, ReliefBytes(kNew, 0.5f, 0.01f, "RNAME"));
    Answer("OUT.RLF");
    ExpectMessage();
    Run(ExportRlfCommand);
    EXPECT_EQ(Messages.LastBoxText, Text(632));
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].extension, ".RLF");
    EXPECT_EQ(asked_[0].mode, 1);
    const std::string rlf = Chosen("OUT.RLF");
    // The RLF rows are wider than the relief's: the 4 points of a row take 8 values, which gives
    // 128 + 3 * 8 * 2 = 176 bytes.
    ASSERT_EQ(rlf.size(), 128 + 3 * 8 * 2u);
    TRlfHeader h;
    std::memcpy(static_cast<void*>(&h), rlf.data(), sizeof h);
    EXPECT_FLOAT_EQ(h.Pitch, 0.5f);
    EXPECT_EQ(h.Name.view(), "RNAME");
    // And back: the heights shifted to start at 0, the empty point kept empty.
    WriteFile(kWorkReliefFile, ReliefBytes(kOld));
    Answer("OUT.RLF");
    Run(ImportRlfCommand);
    EXPECT_EQ(asked_.back().mode, 0);
    const auto work = ReadRelief(ReadFile(kWorkReliefFile));
    ASSERT_EQ(work.Rows.size(), 3u);
    // The lowest height of kNew is 7, as the empty point does not count, so 8, 9, 10, 11 come back
    // as 1, 2, 3, 4. The row has 4 points again, without the filling of the RLF row.
    EXPECT_EQ(work.Rows[1], (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_EQ(work.Header.Description.view(), "LANG Relief OUT");
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes(kOld));
    // A damaged RLF: message 28 and the working relief as it was.
    const std::string before = ReadFile(kWorkReliefFile);
    PutChosen("BAD.RLF", rlf.substr(0, 60));
    Answer("BAD.RLF");
    ExpectMessage();
    Run(ImportRlfCommand);
    EXPECT_EQ(Messages.LastBoxText, Text(28));
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
}

TEST_F(ReliefFileSession, RlfExportOfAnImpossibleRangeWarnsAndWritesTheFullRange) {
    std::string bytes = ReliefBytes(kOld, 0.5f, 0.01f, "RANGE");
    // The header is copied out, changed and put back over the same bytes, so the rows behind it
    // stay as they were.
    TReliefHeader h;
    std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
    h.PitchY = h.PitchX; // one pitch: the only message is the repair's
    // The true heights run from 1 to 6. With the two limits swapped the lowest lies above the
    // highest, which no relief can have.
    h.MinHeight = 6, h.MaxHeight = 1;
    bytes.replace(0, sizeof h, reinterpret_cast<const char*>(&h), sizeof h);
    WriteFile(kWorkReliefFile, bytes);
    Answer("RANGE.RLF");
    ExpectMessage();
    Run(ExportRlfCommand);
    EXPECT_EQ(Messages.LastBoxText, GetText(697, -19).str() + " - " + GetText(58, -39).str());
    TRlfHeader rlf;
    const std::string out = Chosen("RANGE.RLF");
    // Rows of 3 points also take 8 values each: 128 + 2 * 8 * 2 = 160 bytes.
    ASSERT_EQ(out.size(), 128 + 2 * 8 * 2u);
    std::memcpy(static_cast<void*>(&rlf), out.data(), sizeof rlf);
    EXPECT_EQ(+rlf.Lowest, -32767);
    EXPECT_EQ(+rlf.Highest, 32767);
    EXPECT_EQ(ReadFile(kWorkReliefFile), bytes) << "the working relief is only read";
    // A sound range says nothing.
    WriteFile(kWorkReliefFile, ReliefBytes(kOld));
    // The text of the repair is cleared, so that the check below sees only the box of the second
    // export.
    Messages.LastBoxText.clear();
    Answer("SOUND.RLF");
    ExpectMessage(); // the pitches differ
    Run(ExportRlfCommand);
    EXPECT_EQ(Messages.LastBoxText, Text(632));
}

TEST_F(ReliefFileSession, BffImportKeepsItsFolderAndNamesTheFile) {
    PutChosen("dish.bff", Fixture("dish.bff"));
    Answer("dish.bff");
    Run(ImportBffCommand);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].extension, ".BFF");
    // The BFF dialog remembers its folder in group 50, apart from group 13 of the relief dialog.
    EXPECT_NE(ReadGroupString(50).str().find("RELIEFS"), std::string::npos);
    const auto work = ReadRelief(ReadFile(kWorkReliefFile));
    EXPECT_EQ(work.Rows.size(), 4u);
    EXPECT_EQ(work.Header.Description.view(), "From dish.bff");
    EXPECT_EQ(+work.Header.MinHeight, 0);
    // A BFF with fewer depths than its rows and columns: message 28 after the rows it has.
    PutChosen("short.bff", Fixture("short.bff"));
    Answer("short.bff");
    ExpectMessage();
    Run(ImportBffCommand);
    EXPECT_EQ(Messages.LastBoxText, Text(28));
    // Unlike an RLF cut off within its header, a BFF that ends early still replaces the working
    // relief with the rows that could be read, though the message is shown.
    EXPECT_GE(ReadRelief(ReadFile(kWorkReliefFile)).Rows.size(), 2u);
}

TEST_F(ReliefFileSession, TheIsoExportStartsWithTheProgramsTitles) {
    // The first four points are equally high, so the export can join them into one cut. The last
    // text is the relief's description and comes back as the third title line.
    WriteFile(kWorkReliefFile, ReliefBytes({{5, 5, 5, 5, 9}}, 1.0f, 1.0f, "", "ISO TEST"));
    Answer("OUT.ISO");
    Run(ExportReliefAsIso);
    std::istringstream lines(Chosen("OUT.ISO"));
    std::string line;
    std::getline(lines, line);
    // getline takes off only the line feed. The carriage return that stays shows that the lines
    // end in CR LF.
    EXPECT_EQ(line, "(" + GetProgramTitle().str() + ")\r");
    std::getline(lines, line);
    EXPECT_EQ(line, "(" + GetVersionLine().str() + ")\r");
    std::getline(lines, line);
    EXPECT_EQ(line, "(ISO TEST)\r");
    int points = 0;
    // Title lines start with a bracket and may contain an X of their own, so they are not counted
    // as moves.
    while (std::getline(lines, line))
        if (line.find('X') != std::string::npos && line[0] != '(') ++points;
    EXPECT_EQ(points, 4) << "move, cut, the last point of the run of 5, the cut to 9";
}

TEST(ReliefOptions, TheDialogShowsTheNewReliefFormInverted) {
    TReliefSettings s{};
    // The settings keep the short form while the dialog offers the full one, so a stored 1 has to
    // appear as 0 and a 0 as 1.
    s.SaveFileClass = 1, s.ShortNewReliefForm = 1, s.SlopeContrastStep = 3;
    TReliefOptionValues v = ReliefOptionValues(s);
    EXPECT_EQ(v.SaveFileClass, 1.0f);
    EXPECT_EQ(v.FullNewReliefForm, 0.0f);
    EXPECT_EQ(v.SlopeContrastStep, 3.0f);
    // The last three columns are the expected save class, short form and slope step. The third
    // case has values between whole numbers: 0.4 becomes 0, 0.6 counts as the full form and so
    // gives 0 for the short one, and 2.5 becomes 2.
    const struct {
        float saveClass, full, slope;
        uint8_t byte9, byte8, byte11;
    } cases[] = {{0, 1, 5, 0, 0, 5}, {1, 0, 1, 1, 1, 1}, {0.4f, 0.6f, 2.5f, 0, 0, 2}};
    for (const auto& c : cases) {
        TReliefSettings t{};
        // A value in a setting the dialog does not show reveals whether the whole group was
        // overwritten.
        t.RenderSize = 777;
        ApplyReliefOptionValues({c.saveClass, c.full, c.slope}, t);
        EXPECT_EQ(+t.SaveFileClass, c.byte9);
        EXPECT_EQ(+t.ShortNewReliefForm, c.byte8);
        EXPECT_EQ(+t.SlopeContrastStep, c.byte11);
        EXPECT_EQ(t.RenderSize, 777) << "the other bytes stay";
    }
}

TEST_F(ReliefFileSession, TheOptionsDialogWritesBackOnlyWhenConfirmed) {
    auto s = ReadGroup<TReliefSettings>();
    s.SaveFileClass = 0, s.ShortNewReliefForm = 1, s.SlopeContrastStep = 4;
    WriteGroup(s);
    // Confirmed as shown: every byte as it was (the inverted item comes back inverted).
    Host().ScriptWait(30);
    // F1 confirms the dialog and Esc, further below, cancels it.
    Host().ScriptKey(Key(host::VkF1, 59));
    Run(EditReliefOptions);
    auto t = ReadGroup<TReliefSettings>();
    EXPECT_EQ(+t.SaveFileClass, 0);
    EXPECT_EQ(+t.ShortNewReliefForm, 1);
    EXPECT_EQ(+t.SlopeContrastStep, 4);
    // Cancelled: nothing written, even over settings changed meanwhile.
    s.SlopeContrastStep = 9;
    WriteGroup(s);
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Run(EditReliefOptions);
    EXPECT_EQ(+ReadGroup<TReliefSettings>().SlopeContrastStep, 9);
}

TEST_F(ReliefFileSession, TheHeightLimitIsTheSmallerOfTheTwo) {
    auto s = ReadGroup<TReliefSettings>();
    EXPECT_FLOAT_EQ(GetMaxReliefHeight(), 10.0f) << "the defaults 50 and 10";
    // 7.5 lies below both defaults, so it must decide the result whichever of the two limits this
    // field holds.
    s.HeightLimit = 7.5f;
    WriteGroup(s);
    EXPECT_FLOAT_EQ(GetMaxReliefHeight(), 7.5f);
    // No test value was set for this option, so the 1 is the default that came with the
    // parameters.
    EXPECT_EQ(+GetSaveFileClassOption(), 1);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
