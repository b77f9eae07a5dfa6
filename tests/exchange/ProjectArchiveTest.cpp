// Project files: the LHA archive inside them (written by us and read by lhasa; written by jlha
// and read by us), the header with the file note, and opening a project that replaces the
// project folder only once the whole file has been checked.
#include "exchange/project/ProjectArchive.h"
#include "exchange/project/LhaArchive.h"
#include "tests/support/Paths.h"

#include "frame/pVumo.h"
#include "platform/host/HostFiles.h"
#include "state/ProgramState.h"
#include "tests/support/Session.h"
#include "text/TextServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" and zero bytes as they are. A file that cannot be opened reads as an
// empty string, not as an error, so callers that need to tell the two apart must check.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces an existing file. The stream is a temporary, so it is flushed and closed when the
// statement ends, and the next step can read the whole file.
void WriteBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Looks at one level only: subfolders are passed over. The map sorts by name, so comparisons don't
// depend on the order in which the file system lists entries.
std::map<std::string, std::string> FilesOf(const fs::path& dir) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) m[e.path().filename().string()] = ReadBytes(e.path());
    return m;
}

// Gives unpacked members the same shape as a folder's contents, so both compare with the same
// expected map. If a name occurs twice, the later member wins.
std::map<std::string, std::string> FilesOf(const std::vector<TLhaFile>& files) {
    std::map<std::string, std::string> m;
    for (const auto& f : files) m[f.Name] = f.Data;
    return m;
}

// The cast keeps the low eight bits. Since 7 is odd, each block of 256 bytes holds every value
// once, and i / 256 shifts each block by one against the one before: byte 0 is 0, byte 256 is 1792
// + 1, kept as 1. The pattern therefore repeats only after 65536 bytes.
std::string Counting(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 256);
    return s;
}

// Each test gets an empty src and out folder under a name with the process id, so test processes
// running at the same time don't share files. Removing the folder first clears what an aborted run
// may have left.
class LhaArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vumo-lha-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "src");
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(LhaArchiveTest, WhatWePackAnOutsideReaderListsAndUnpacksByteForByte) {
    const std::map<std::string, std::string> files = {
        {"_Project.SLD", "hello\r\n"}, {"empty.txt", ""}, {"data.bin", Counting(70000)}};
    std::vector<TLhaSource> sources;
    for (const auto& [name, bytes] : files) {
        WriteBytes(dir_ / "src" / name, bytes);
        sources.push_back({name, (dir_ / "src" / name).string()});
    }
    std::string archive, why;
    ASSERT_TRUE(PackLhaArchive(sources, archive, why)) << why;
    WriteBytes(dir_ / "erg.lzh", archive);

    // lhasa checks every header checksum and data CRC when it tests and extracts.
    const std::string cd = "cd '" + (dir_ / "out").string() + "' && ";
    // The extraction writes into the current folder, hence the cd into out. The && also turns a
    // failed cd into a failed check.
    ASSERT_EQ(std::system((cd + "lha t ../erg.lzh >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((cd + "lha xq ../erg.lzh").c_str()), 0);
    EXPECT_EQ(FilesOf(dir_ / "out"), files);

    std::vector<TLhaFile> back;
    ASSERT_TRUE(UnpackLhaArchive(archive, back, why)) << why;
    EXPECT_EQ(FilesOf(back), files);

    // A name with a folder cannot be stored.
    EXPECT_FALSE(
        PackLhaArchive({{"sub/x.txt", (dir_ / "src" / "_Project.SLD").string()}}, archive, why));
}

TEST_F(LhaArchiveTest, AnArchiveOfAnOutsideWriterUnpacksStoredAndCompressedMembers) {
    const std::string archive =
        ReadBytes(fs::path(::vumo::test::SourceDir()) / "tests/exchange/fixtures/project_jlha.lzh");
    // Stops here if the fixture is missing, which would otherwise look like a failure to unpack.
    ASSERT_FALSE(archive.empty());
    std::vector<TLhaFile> files;
    std::string why;
    ASSERT_TRUE(UnpackLhaArchive(archive, files, why)) << why;
    const auto m = FilesOf(files);
    // Must come before the lookups: at() throws for an absent name.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m.at("_Project.SLD"), "hello\r\n");
    std::string notes;
    for (int i = 1; i <= 50; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "notes of the project, line %02d\n", i);
        notes += line;
    }
    EXPECT_EQ(m.at("notes.txt"), notes);
    std::string bytes;
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    EXPECT_EQ(m.at("bytes.bin"), bytes);
}

// Damaged archives and entries that would land outside the folder give nothing at all.
TEST_F(LhaArchiveTest, DamagedOrEscapingArchivesAreRefusedWhole) {
    WriteBytes(dir_ / "src" / "a.txt", "first file");
    WriteBytes(dir_ / "src" / "ab.c", "second file");
    std::string good, why;
    ASSERT_TRUE(PackLhaArchive(
        {{"a.txt", (dir_ / "src" / "a.txt").string()}, {"ab.c", (dir_ / "src" / "ab.c").string()}},
        good, why));
    std::vector<TLhaFile> files;

    std::string flipped = good;
    flipped[flipped.size() - 3] ^= 0x55; // in the second file's data: its CRC fails
    EXPECT_FALSE(UnpackLhaArchive(flipped, files, why));
    // The first member is undamaged, so an unpacker that handed over members one by one would
    // leave a.txt here.
    EXPECT_TRUE(files.empty());

    EXPECT_FALSE(UnpackLhaArchive(good.substr(0, good.size() - 5), files, why)); // cut in data
    EXPECT_TRUE(files.empty());

    // The second name becomes "../c": same length, header checksum brought up to date.
    std::string escaping = good;
    // The first byte of a member's header gives the header's length without its first two bytes;
    // the 10 is the length of "first file", which is stored uncompressed. The check on "ab.c"
    // below proves the offset before anything is overwritten.
    const size_t second = 2 + static_cast<uint8_t>(good[0]) + 10;
    ASSERT_EQ(escaping.substr(second + 22, 4), "ab.c");
    escaping.replace(second + 22, 4, "../c");
    // The checksum is the sum modulo 256 of the header bytes after the length and checksum bytes.
    // Without bringing it up to date, the archive would be refused for a bad checksum and the name
    // would never be tested.
    uint8_t sum = 0;
    for (size_t i = second + 2; i < second + 2 + static_cast<uint8_t>(escaping[second]); ++i)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(escaping[i]));
    escaping[second + 1] = static_cast<char>(sum);
    EXPECT_FALSE(UnpackLhaArchive(escaping, files, why));
    EXPECT_TRUE(files.empty());

    EXPECT_FALSE(UnpackLhaArchive("not an archive at all", files, why));
}

TEST(ProjectFileLayout, HeaderAndNoteBlock) {
    TFileNoteLines note;
    note[0] = std::string_view("A");
    note[1] = std::string_view("B");
    const std::string bytes = ProjectFileBytes("ARCHIVE", "Vumo 8.2", note);
    // Has to hold before the pieces are cut out, since substr throws when it starts past the end.
    // The 7 is the length of "ARCHIVE".
    ASSERT_EQ(bytes.size(), kProjectHeaderSize + 7);
    // The explicit length is needed because a plain literal would end at its zero byte.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(bytes.substr(2, 18), " Tolvan-Project \r\n");
    EXPECT_EQ(bytes.substr(78, 2), "\r\n");
    EXPECT_EQ(bytes.substr(80, 8), "A\r\nB\r\n\r\n");
    // The note text takes 8 bytes from offset 80, and blanks fill the block from 88 through 279.
    EXPECT_EQ(bytes.substr(88, 192), std::string(192, ' '));

    std::string archive;
    TFileNoteLines back;
    ASSERT_TRUE(SplitProjectFile(bytes, archive, back));
    EXPECT_EQ(archive, "ARCHIVE");
    EXPECT_EQ(back[0].str(), "A");
    EXPECT_EQ(back[1].str(), "B");
    EXPECT_EQ(back[2].str(), "");
    // Only three line ends are written, so reading the fourth line starts in the filling: an empty
    // fourth line comes back as blanks.
    EXPECT_EQ(back[3].str(), std::string(50, ' ')); // the filling blanks, cut at 50

    // The older form holds the archive right after its two bytes; other forms are refused.
    ASSERT_TRUE(SplitProjectFile(std::string("\x01\x00XYZ", 5), archive, back));
    EXPECT_EQ(archive, "XYZ");
    EXPECT_FALSE(SplitProjectFile(std::string("\x03\x00XYZ", 5), archive, back));
    EXPECT_FALSE(
        SplitProjectFile(std::string("\x02\x01", 2) + std::string(300, ' '), archive, back));
    EXPECT_FALSE(SplitProjectFile(std::string("\x02\x00", 2) + "short", archive, back));
}

class ProjectSession : public SessionTest {
  protected:
    // The program's own path is turned into a host path for std::filesystem; host::ProgramPath
    // goes the other way for the files handed to the program.
    fs::path ProjectDir() { return fs::path(host::RealPath(ProjectFolder())); }
};

TEST_F(ProjectSession, ASavedProjectOpensWithEveryFileAndADamagedOneChangesNothing) {
    StartProgramWithoutLoop();
    fs::create_directories(ProjectDir());
    const std::map<std::string, std::string> files = {{"_Project.SLD", "not read here"},
                                                      {"photo.bmp", Counting(5000)},
                                                      {"readme.txt", "keep me\r\n"}};
    for (const auto& [n, b] : files) WriteBytes(ProjectDir() / n, b);
    // Saving takes only a path, so the note reaches the file through the drawing header.
    DrawingHeader().Note[0] = std::string_view("Sign for the bakery");

    const std::string pro = host::ProgramPath((folder_ / "job.PRO").string());
    std::string why;
    ASSERT_TRUE(SaveProjectFolder(pro, why)) << why;

    // The archive inside is what lhasa lists.
    const std::string bytes = ReadBytes(folder_ / "job.PRO");
    // Dropping the project header leaves a plain archive that lhasa can read.
    WriteBytes(folder_ / "inner.lzh", bytes.substr(kProjectHeaderSize));
    EXPECT_EQ(std::system(("lha t '" + (folder_ / "inner.lzh").string() + "' >/dev/null").c_str()),
              0);

    // Another project in the folder; opening the saved one brings back exactly its files.
    for (const auto& e : fs::directory_iterator(ProjectDir())) fs::remove(e.path());
    // This file must be gone after opening, as the comparison covers the whole folder and not just
    // the restored names.
    WriteBytes(ProjectDir() / "other.txt", "other project");
    // Cleared so that the note found after opening can only have come from the project file.
    DrawingHeader().Note[0] = std::string_view();
    ASSERT_EQ(OpenProjectFile(pro, why), 0) << why;
    EXPECT_EQ(FilesOf(ProjectDir()), files);
    EXPECT_EQ(DrawingHeader().Note[0].str(), "Sign for the bakery");

    // A damaged copy and a foreign file leave the folder as it was.
    std::string damaged = bytes;
    // The changed byte lies near the end, so an opener that emptied the folder or copied members
    // before checking everything would be caught by the last comparison.
    damaged[damaged.size() - 10] ^= 0x5A;
    WriteBytes(folder_ / "damaged.PRO", damaged);
    EXPECT_NE(OpenProjectFile(host::ProgramPath((folder_ / "damaged.PRO").string()), why), 0);
    WriteBytes(folder_ / "foreign.PRO", "\x07\x00 something else");
    EXPECT_EQ(OpenProjectFile(host::ProgramPath((folder_ / "foreign.PRO").string()), why), 58);
    EXPECT_EQ(FilesOf(ProjectDir()), files);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
