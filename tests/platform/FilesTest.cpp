#include "frame/pVumo.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS.h"
#include "platform/LanguageWords.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class Files : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        WriteFile("MENUREC.TXT", "");
    }
    std::string Journal() const { return ReadFile("MENUREC.TXT"); }
};

TEST_F(Files, JournalLinesCarryTheCodeWithFourDigits) {
    WriteLogEntry(3198, "Export");
    WriteLogEntry(7, "Fehler");
    WriteLogEntry(12345, "x");
    EXPECT_EQ(Journal(), "#3198 : Export\r\n#0007 : Fehler\r\n#12345 : x\r\n");

    // A long text is cut so that the line keeps its line end.
    std::string line = FormatLogLine(1, std::string(400, 'a'));
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.substr(253), "\r\n");
}

TEST_F(Files, JournalWithTimeAndAMissingJournal) {
    host::LocalTime t;
    t.year = 2026, t.month = 12, t.day = 1, t.hour = 14, t.minute = 3, t.second = 9;
    Host().SetLocalTime(t);
    WriteLogEntryWithTime("Start");
    EXPECT_EQ(Journal(), "#0000 : Start 01.12.26  14:03:09 h \r\n");

    // The journal is never created here; a missing one loses the line and reports the failure.
    std::filesystem::remove(Path("MENUREC.TXT"));
    PendingErrorCode = Code(ErrorCode::None);
    WriteLogEntry(5, "lost");
    EXPECT_FALSE(std::filesystem::exists(Path("MENUREC.TXT")));
    EXPECT_EQ(PendingErrorCode, FeOpenRecords);
}

TEST_F(Files, AbortMarkGoesOnTheLastLineOnce) {
    WriteLogEntry(3198, "Export");
    MarkLastLogEntryAborted(3198);
    MarkLastLogEntryAborted(3198);
    EXPECT_EQ(Journal(), "#3198 : Export : " + LanguageWord(kWordAborted).str() + "\r\n");

    // A code that is not in the last 80 bytes changes nothing.
    std::string before = Journal();
    MarkLastLogEntryAborted(42);
    EXPECT_EQ(Journal(), before);

    // Without a command (code 0) there is no line to mark: the lines of code 0 that follow a
    // command (a file it wrote) are no commands.
    WriteLogEntry(0, "done: JOB.NC");
    before = Journal();
    MarkLastLogEntryAborted(0);
    EXPECT_EQ(Journal(), before);
}

struct FaultCase {
    const char* name;
    const char* file; // the failure hits names containing this
    host::FileOp op;
    int err;
    std::function<void(TFile&)> action;
    int32_t code;
    const char* journal;
};

TEST_F(Files, WrappersReportTheirCodesAndJournalTheOperation) {
    WriteFile("data.bin", std::string(10, 'd'));
    const std::vector<FaultCase> cases = {
        {"missing file", "nothere", host::FileOp::Open, 0,
         [](TFile& f) {
             AssignFileChecked(f, "nothere.bin");
             ResetFileChecked(f, 1, 2);
         },
         FeOpenRecords, "\" -> Reset() \"nothere.bin\""},
        {"read-only folder", "new.bin", host::FileOp::Create, EACCES,
         [](TFile& f) {
             AssignFileChecked(f, "new.bin");
             RewriteFileChecked(f, 13);
         },
         FeCreateRecords, "\" -> Rewrite()"},
        {"failing read", "data.bin", host::FileOp::Read, EIO,
         [](TFile& f) {
             AssignFileChecked(f, "data.bin");
             ResetFileChecked(f, 1, 0);
             uint8_t b[10];
             uint16_t got = 99;
             BlockReadChecked(f, b, 10, got);
             EXPECT_EQ(got, 0);
             CloseFileChecked(f);
         },
         FeBlockReadWrite, "\" -> BlockRead()"},
        {"failing erase", "data.bin", host::FileOp::Erase, EACCES,
         [](TFile& f) {
             AssignFileChecked(f, "data.bin");
             EraseFileChecked(f);
         },
         FeErase, "\" -> Erase()"},
        {"failing size", "data.bin", host::FileOp::Size, EIO,
         [](TFile& f) {
             AssignFileChecked(f, "data.bin");
             ResetFileChecked(f, 1, 0);
             EXPECT_EQ(FileSizeChecked(f), 0);
             CloseFileChecked(f);
         },
         FePosSize, "\" -> FileSize()"},
    };
    for (const auto& c : cases) {
        WriteFile("MENUREC.TXT", "");
        host::ClearFileFaults();
        if (c.err) host::InjectFileFault({c.op, c.file, c.err});
        PendingErrorCode = Code(ErrorCode::None);
        TFile f;
        c.action(f);
        EXPECT_EQ(PendingErrorCode, c.code) << c.name;
        std::string j = Journal();
        EXPECT_EQ(j.rfind("#0000 : IOResult ", 0), 0u) << c.name << ": " << j;
        EXPECT_NE(j.find(std::string("#0000 : ") + c.journal + "\r\n"), std::string::npos)
            << c.name << ": " << j;
    }
}

TEST_F(Files, EmptyNamesAndShortReads) {
    TFile f;
    AssignFileChecked(f, "");
    EXPECT_EQ(PendingErrorCode, FeReadLine);
    EXPECT_EQ(Journal(), "#0000 : Assign(\"leer\")\r\n");
    PendingErrorCode = Code(ErrorCode::None);
    ResetFileChecked(f, 1, 2); // the unassigned variable fails in turn
    EXPECT_EQ(PendingErrorCode, FeOpenRecords);

    // Reading past the end returns fewer records and no error.
    WriteFile("recs.bin", std::string(13 * 3 + 5, 'r'));
    PendingErrorCode = Code(ErrorCode::None);
    TFile g;
    AssignFileChecked(g, "recs.bin");
    ResetFileChecked(g, 13, 0);
    EXPECT_EQ(FileSizeChecked(g), 3);
    uint8_t buf[13 * 10];
    uint16_t got = 0;
    BlockReadChecked(g, buf, 10, got);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(PendingErrorCode, 0);
    CloseFileChecked(g);
}

TEST_F(Files, ReadsAtAnOffsetLeaveTheFilesPositionAndStopAtItsEnd) {
    WriteFile("rows.bin", "0123456789abcdef");
    int err = 0;
    const int fd = host::OpenFile(host::RealPath("rows.bin"), host::OpenMode::Read, err);
    ASSERT_GE(fd, 0);
    char two[2] = {};
    ASSERT_EQ(host::ReadFile(fd, two, 2, err), 2); // the position is now 2
    struct Case {
        int64_t offset;
        size_t count;
        int64_t got;
        const char* bytes;
    } cases[] = {{10, 4, 4, "abcd"}, {0, 3, 3, "012"}, {14, 5, 2, "ef"}, {16, 1, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        char buf[8] = {};
        EXPECT_EQ(host::ReadFileAt(fd, c.offset, buf, c.count, err), c.got);
        EXPECT_EQ(std::string(buf, size_t(c.got)), c.bytes);
    }
    ASSERT_EQ(host::ReadFile(fd, two, 2, err), 2);
    EXPECT_EQ(std::string(two, 2), "23");
    EXPECT_EQ(host::ReadFileAt(fd, -1, two, 1, err), -1);
    EXPECT_EQ(err, EINVAL);
    host::InjectFileFault({host::FileOp::Read, "rows.bin", EIO, 1});
    EXPECT_EQ(host::ReadFileAt(fd, 0, two, 1, err), -1);
    EXPECT_EQ(err, EIO);
    host::ClearFileFaults();
    host::CloseFile(fd, err);
}

// Room on the disk that the file holds, whether written or reserved past its end.
int64_t HeldBytes(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? int64_t(st.st_blocks) * 512 : -1;
}

TEST_F(Files, ALargeFileHasRoomReservedAheadThatItGivesBackWhenCutOrClosed) {
    constexpr size_t kMiB = size_t(1) << 20;
    // The folder's file system may keep no reservations: the bytes must be right either way.
    bool reserves = false;
    {
        const int probe = ::open(host::RealPath("probe.bin").c_str(), O_CREAT | O_RDWR, 0644);
        ASSERT_GE(probe, 0);
        reserves = ::fallocate(probe, FALLOC_FL_KEEP_SIZE, 0, off_t(kMiB)) == 0;
        ::close(probe);
    }
    int err = 0;
    const int fd = host::CreateFile(host::RealPath("large.bin"), err);
    ASSERT_GE(fd, 0);
    std::string block(kMiB, '\0');
    const auto put = [&](int mib) {
        std::fill(block.begin(), block.end(), char('a' + mib % 26));
        ASSERT_EQ(host::WriteFile(fd, block.data(), block.size(), err), int64_t(kMiB));
    };
    for (int mib = 0; mib < 12; ++mib) put(mib);
    if (reserves) EXPECT_GT(HeldBytes(fd), int64_t(40 * kMiB));
    // A cut frees what lay reserved past it; writing on reserves anew.
    ASSERT_TRUE(host::TruncateFile(fd, int64_t(10 * kMiB), err));
    EXPECT_LE(HeldBytes(fd), int64_t(11 * kMiB));
    ASSERT_EQ(host::SeekFile(fd, int64_t(10 * kMiB), err), int64_t(10 * kMiB));
    for (int mib = 10; mib < 16; ++mib) put(mib);
    if (reserves) EXPECT_GT(HeldBytes(fd), int64_t(40 * kMiB));
    const char tail[] = "end";
    ASSERT_EQ(host::WriteFile(fd, tail, 3, err), 3);
    ASSERT_TRUE(host::CloseFile(fd, err));

    const int back = host::OpenFile(host::RealPath("large.bin"), host::OpenMode::Read, err);
    ASSERT_GE(back, 0);
    EXPECT_EQ(host::FileLength(back, err), int64_t(16 * kMiB + 3));
    EXPECT_LE(HeldBytes(back), int64_t(17 * kMiB));
    for (int mib = 0; mib < 16; ++mib) {
        ASSERT_EQ(host::ReadFile(back, block.data(), kMiB, err), int64_t(kMiB));
        EXPECT_EQ(block.find_first_not_of(char('a' + mib % 26)), std::string::npos) << mib;
    }
    char end[4] = {};
    EXPECT_EQ(host::ReadFile(back, end, 4, err), 3);
    EXPECT_STREQ(end, "end");
    host::CloseFile(back, err);

    // A file written through the host layer but closed past it leaves its number's reservation
    // behind: the next file given that number still has its own room reserved.
    const int raw = ::open(host::RealPath("raw.bin").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(raw, 0);
    for (int mib = 0; mib < 12; ++mib) {
        std::fill(block.begin(), block.end(), 'r');
        ASSERT_EQ(host::WriteFile(raw, block.data(), kMiB, err), int64_t(kMiB));
    }
    ::close(raw);
    const int next = host::CreateFile(host::RealPath("next.bin"), err);
    ASSERT_EQ(next, raw); // the lowest free number
    for (int mib = 0; mib < 12; ++mib)
        ASSERT_EQ(host::WriteFile(next, block.data(), kMiB, err), int64_t(kMiB));
    if (reserves) EXPECT_GT(HeldBytes(next), int64_t(40 * kMiB));
    ASSERT_TRUE(host::CloseFile(next, err));
}

TEST_F(Files, NamesAreFoundWhateverTheirCase) {
    // The first work file on disk in small letters, the program asking in its own spelling.
    std::string lower(kVekAR1);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    WriteFile(lower, "abc");
    std::filesystem::create_directories(Path("signs"));
    WriteFile("signs/X.pli", "p");
    EXPECT_TRUE(FileExistsChecked(kVekAR1));
    EXPECT_TRUE(FileExistsChecked("SIGNS\\x.PLI"));
    EXPECT_TRUE(FileExistsChecked(Program.WorkFolder + "Signs\\X.PLI"));
    TFile f;
    AssignFileChecked(f, kVekAR1);
    ResetFileChecked(f, 1, 2);
    EXPECT_EQ(FileSizeChecked(f), 3);
    // Writing through the program's spelling updates the existing file, no twin appears.
    RewriteFileChecked(f, 1);
    CloseFileChecked(f);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_TRUE(std::filesystem::exists(Path(lower)));
    EXPECT_FALSE(std::filesystem::exists(Path(kVekAR1)));
    // A new file takes the name as the program spells it.
    TFile g;
    AssignFileChecked(g, kVekAR2);
    RewriteFileChecked(g, 1);
    CloseFileChecked(g);
    EXPECT_TRUE(std::filesystem::exists(Path(kVekAR2)));
}

TEST_F(Files, SizesOfNamedFilesAreWhatTheirFolderSearchFinds) {
    WriteFile("layer.tmp", std::string(26, 'x'));
    WriteFile("one.SLD", "1");
    WriteFile("two.sld", "22");
    std::filesystem::create_directories(Path("Signs/inner"));
    WriteFile("Signs/X.pli", "pli!");
    struct Case {
        const char* name;
        int32_t size;
    } cases[] = {
        {"layer.tmp", 26},
        {"LAYER.TMP", 26},
        {"Layer.Tmp", 26},
        {"SIGNS\\x.PLI", 4},
        {"signs/X.PLI", 4},
        {"NONE.TMP", 0},
        {"NOFOLDER\\X.PLI", 0},
        {"*.sld", 1},
        {"TW?.SLD", 2},
        {"SIGNS\\", 0},
        {"", 0},
        {"signs\\inner", -1}, // a folder: whatever size the system gives it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The search of the folder is the reference.
        TSearchRec r;
        const int32_t found =
            FindFirstChecked(c.name, faAnyFile, r) == 0 ? static_cast<int32_t>(r.Size) : 0;
        FindCloseChecked(r);
        if (c.size >= 0) EXPECT_EQ(found, c.size);
        EXPECT_EQ(FileSizeBytes(c.name), found);
        EXPECT_EQ(FileSizeBytes((Program.WorkFolder + c.name).view()), c.name[0] ? found : 0);
    }
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(Files, RenameMoveAndAttributes) {
    WriteFile("a.txt", "A");
    WriteFile("b.txt", "B");
    MoveFileReplacing("a.txt", "b.txt");
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(ReadFile("b.txt"), "A");
    EXPECT_FALSE(std::filesystem::exists(Path("a.txt")));

    // A target that cannot be erased reports 1005, the failing move then 1006; nothing is lost.
    WriteFile("c.txt", "C");
    host::InjectFileFault({host::FileOp::Erase, "b.txt", EACCES});
    MoveFileReplacing("c.txt", "b.txt");
    EXPECT_EQ(PendingErrorCode, FeRename);
    EXPECT_NE(Journal().find("\" -> Erase()"), std::string::npos);
    EXPECT_NE(Journal().find("\" -> ReNameFile(c.txt,b.txt)"), std::string::npos);
    EXPECT_EQ(ReadFile("b.txt"), "A");
    EXPECT_EQ(ReadFile("c.txt"), "C");
    host::ClearFileFaults();

    // Moving a file onto its own name in another spelling keeps it.
    PendingErrorCode = Code(ErrorCode::None);
    MoveFileReplacing("c.txt", "C.TXT");
    EXPECT_EQ(ReadFile("c.txt"), "C");

    PendingErrorCode = Code(ErrorCode::None);
    TFile f;
    AssignFileChecked(f, "c.txt");
    RenameFileChecked(f, "d.txt");
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(GetFileVarName(f), "\"d.txt\"");

    SetFileAttrChecked("d.txt", faReadOnly);
    EXPECT_EQ(host::GetFileAttributes("d.txt") & faReadOnly, faReadOnly);
    SetFileAttrChecked("d.txt", faArchive);
    EXPECT_EQ(host::GetFileAttributes("d.txt") & faReadOnly, 0);
    SetFileAttrChecked("gone.txt", 0);
    EXPECT_EQ(PendingErrorCode, FeSetAttr);
}

TEST_F(Files, TextLinesByTheirEnds) {
    WriteFile("t.txt", "AB\r\nC");
    TTextFile t;
    AssignFileChecked(t, "t.txt");
    ASSERT_TRUE(ResetTextChecked(t));
    Str255 line;
    ReadLineByMode(t, 2, line);
    EXPECT_EQ(line, "AB");
    ReadLineByMode(t, 2, line);
    EXPECT_EQ(line, "C");
    CloseFileChecked(t);

    // A line longer than the capacity is consumed to its end; LF-only and CR-only files.
    WriteFile("u.txt", "abcdefgh\nxy\n");
    AssignFileChecked(t, "u.txt");
    ResetTextChecked(t);
    ShortString<20> small;
    ReadLineToLf(t, small.s, small.len, 3);
    EXPECT_EQ(small, "abc");
    ReadLineToLf(t, small.s, small.len, 3);
    EXPECT_EQ(small, "xy");
    CloseFileChecked(t);
    WriteFile("m.txt", "one\rtwo\r");
    AssignFileChecked(t, "m.txt");
    ResetTextChecked(t);
    ReadLineByMode(t, 1, line);
    EXPECT_EQ(line, "one");
    ReadLnChecked(t, line);
    EXPECT_EQ(line, "two");
    CloseFileChecked(t);
    EXPECT_EQ(PendingErrorCode, 0);

    AssignFileChecked(t, "absent.txt");
    EXPECT_FALSE(ResetTextChecked(t));
    EXPECT_EQ(PendingErrorCode, FeOpenText);
}

TEST_F(Files, AStartRemovesOnlyTheTemporariesThatAKilledRunBeganAndDidNotEnd) {
    SetWholeFileJournal("VumoTmp.LST");
    // A complete write notes its temporary and its end: nothing is left to remove.
    ASSERT_TRUE(SaveWholeFile("DONE.NC", "G0 X0\r\n", 7));
    // A write that a kill stopped: its temporary stays.
    TFile cut;
    AssignFileChecked(cut, "CUT.NC");
    RewriteWholeChecked(cut, 1);
    ASSERT_TRUE(std::filesystem::exists(Path("CUT.NC~")));
    Close(cut);
    cut.replaces.clear();
    // Files of the same shape that the run did not leave: another program's backup of the
    // finished file, and one named by a journal line that the kill cut short.
    WriteFile("DONE.NC~", "an editor's backup");
    WriteFile("OTHER.NC~", "kept");
    const std::string journal = ReadFile("VumoTmp.LST");
    WriteFile("VumoTmp.LST", journal + "+" + Path("OTHER.NC~").string());

    RemoveJournaledWholeFileLeftovers();
    EXPECT_FALSE(std::filesystem::exists(Path("CUT.NC~")));
    EXPECT_EQ(ReadFile("DONE.NC~"), "an editor's backup");
    EXPECT_EQ(ReadFile("OTHER.NC~"), "kept");
    EXPECT_EQ(ReadFile("DONE.NC"), "G0 X0\r\n");
    EXPECT_FALSE(std::filesystem::exists(Path("VumoTmp.LST")));
    SetWholeFileJournal("");
}

TEST_F(Files, DirectorySearch) {
    WriteFile("one.SLD", "1");
    WriteFile("two.sld", "2");
    std::filesystem::create_directories(Path("sub"));
    TSearchRec r;
    std::vector<std::string> names;
    for (int32_t e = FindFirstChecked("*.sld", faAnyFile, r); e == 0; e = FindNextChecked(r))
        names.push_back(r.Name.str());
    FindCloseChecked(r);
    EXPECT_EQ(names, (std::vector<std::string>{"one.SLD", "two.sld"}));

    // Folders only come when the mask asks for them.
    EXPECT_NE(FindFirstChecked("su*", 0, r), 0);
    EXPECT_EQ(FindFirstChecked("su*", faDirectory, r), 0);
    EXPECT_EQ(r.Attr & faDirectory, faDirectory);

    // A search that found nothing stays marked and never asks the platform again.
    EXPECT_NE(FindFirstChecked("*.xyz", faAnyFile, r), 0);
    EXPECT_EQ(r.Time, -1);
    EXPECT_EQ(FindNextChecked(r), -1);
    FindCloseChecked(r);

    ForceDirectoriesChecked("deep\\er\\folder\\");
    EXPECT_TRUE(DirectoryExistsChecked("DEEP\\ER\\FOLDER"));
    MakeDirectory("deep"); // exists: the failure stays pending for the next wrapper
    TFile f;
    AssignFileChecked(f, "x");
    EXPECT_EQ(PendingErrorCode, FeAssignClose);
}

TEST(PathRoutines, NamesAreShownAsTheSystemWritesThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"\\tmp\\art\\Sign.SLD", "/tmp/art/Sign.SLD"},
        {"C:\\home\\PROJECT\\", "/home/PROJECT/"},
        {"Sub\\", "Sub/"},
        {"..\\", "../"},
        {"plate.RO1", "plate.RO1"},
        {"C:", ""},
        {"", ""},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(ShownPath(name).str(), shown) << name;
}

TEST(PathRoutines, SplittingAndSearchingNames) {
    EXPECT_EQ(LastCharPos('.', "abc"), 1);
    EXPECT_EQ(LastCharPos('.', ""), 0);
    EXPECT_EQ(LastCharPos('\\', "a\\b\\c"), 4);
    EXPECT_EQ(FileNameWithoutExt("C:\\w\\a.b.c"), "a.b");
    EXPECT_EQ(FileNameWithoutExt("x\\.cfg"), ".cfg");
    EXPECT_EQ(FileNameWithoutExt("plain"), "plain");
    ShortString<10> folder;
    ShortString<4> name;
    ShortString<3> ext;
    SplitPath("\\work\\layers\\Drawing.SLD", folder, name, ext);
    EXPECT_EQ(folder, "\\work\\laye");
    EXPECT_EQ(name, "Draw");
    EXPECT_EQ(ext, ".SL");
    EXPECT_EQ(PathPart("\\a\\b.txt", 'D'), "\\a\\");
    EXPECT_EQ(PathPart("\\a\\b.txt", 'E'), ".txt");
    EXPECT_EQ(PathPart("\\a\\b.txt", 'N'), "b");
    EXPECT_EQ(PathDirectory("file.txt"), "");
}

class Paths : public SessionTest {};

TEST_F(Paths, ExpandPathGivesFullPathsInTheProgramsSpelling) {
    Str255 cur = ExpandPath("");
    EXPECT_EQ(cur.view().back(), '\\');
    EXPECT_EQ(cur, host::ProgramPath(folder_.string()) + "\\");
    EXPECT_EQ(ExpandPath("sub\\..\\x.txt"), cur + "x.txt");
    EXPECT_EQ(ExpandPath("C:\\a\\.\\b\\"), "\\a\\b\\");
    // Names typed as the system spells them.
    EXPECT_EQ(ExpandPath("/home/sign/logo.hpgl"), "\\home\\sign\\logo.hpgl");
    EXPECT_EQ(ExpandPath("plots/../plots/a.plt"), cur + "plots\\a.plt");
    EXPECT_EQ(ExpandPath("/tmp/"), "\\tmp\\");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
