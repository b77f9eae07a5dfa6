// The build-time data tool: catalogues in, the program's fixed-record files out, and clear
// failures for sources that would give a wrong file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

#include "tests/support/Paths.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// Runs the tool as a separate process on files in a temporary directory of the test's own: Write
// puts the sources there, Run passes their paths and returns the exit code, and Read fetches the
// output or the captured stderr.txt for comparison.
class DataKit : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("vumo-datakit-" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& bytes) {
        fs::create_directories((dir_ / name).parent_path());
        // The unnamed stream closes at the end of the statement, so the bytes are in the file
        // before the tool starts; binary mode keeps line ends as given.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    // A file that can't be opened reads as an empty string, so a missing output shows up as a
    // failed comparison.
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Runs the tool; its exit code.
    int Run(const std::string& mode, const std::string& source, const std::string& output) {
        const std::string cmd = std::string("'") + vumo::test::DataKitProgram() + "' " + mode +
                                " '" + (dir_ / source).string() + "' '" + (dir_ / output).string() +
                                "' 2>'" + (dir_ / "stderr.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code. A tool ended by a signal gives -1,
        // so a crash can't pass for the exit code 1 that the failure tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path dir_;
};

// Pads with blanks to 40 characters, and would cut a longer text; with CR LF a record has 42
// bytes.
std::string Record(std::string text) {
    text.resize(40, ' ');
    return text + "\r\n";
}

TEST_F(DataKit, MessagesBecomeFortyTwoByteRecords) {
    // Numbers out of order and with gaps: records 0 to 5 must come out in order, with 1, 3 and the
    // textless 5 blank. The literal is split because the "e" would otherwise be read as part of
    // the hex escape.
    Write("m.txt", "# comment\n\n0002 Two\r\n0000 Zero\n0004 Gr\xC3\xBC\xC3\x9F"
                   "e \xC2\xB0\n0005\n");
    ASSERT_EQ(Run("messages", "m.txt", "out/M.TX0"), 0) << Read("stderr.txt");
    const std::string want = Record("Zero") + Record("") + Record("Two") + Record("") +
                             Record("Gr\x81\xE1"
                                    "e \xF8") +
                             Record("");
    EXPECT_EQ(Read("out/M.TX0"), want);
}

TEST_F(DataKit, BadMessageSourcesFailWithTheirLine) {
    struct Case {
        const char* name;
        std::string source;
        const char* error;
    };
    const Case cases[] = {
        {"too long", "0001 " + std::string(41, 'x') + "\n",
         "m.txt:1: text longer than 40 characters"},
        {"twice", "0001 a\n\n0001 b\n", "m.txt:3: message 1 given twice"},
        {"no number", "abc\n", "m.txt:1: a message line starts with its number"},
        {"no blank", "0001x\n", "m.txt:1: one blank separates"},
        {"outside the code page", "0001 \xE2\x86\x92\n",
         "m.txt:1: a character outside the Windows code page"},
        {"number too large", "40000 x\n", "m.txt:1: message number above 32767"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("m.txt", c.source);
        EXPECT_EQ(Run("messages", "m.txt", "M.TX0"), 1);
        EXPECT_NE(Read("stderr.txt").find(c.error), std::string::npos) << Read("stderr.txt");
    }
}

TEST_F(DataKit, MenuLinesHaveTheirColumns) {
    Write("menu.txt", "# menus\ngroup 1\n3 3011 2 O Open drawing\n1 9901 . . \ngroup 0\n26 45 0 x "
                      "\xC3\x84nderung\n");
    ASSERT_EQ(Run("menus", "menu.txt", "M.TXT"), 0) << Read("stderr.txt");
    const std::string out = Read("M.TXT");
    // A group is 26 lines of 42 bytes, 1092 in all, and groups are stored by number although the
    // source gives group 1 first.
    ASSERT_EQ(out.size(), 2u * 1092);
    auto line = [&](int group, int k) {
        return out.substr(static_cast<size_t>(group) * 1092 + (k - 1) * 42, 42);
    };
    std::string open(42, ' ');
    open.replace(0, 12, "Open drawing");
    open[28] = '2';
    open[35] = 'O';
    open.replace(36, 4, "3011");
    open.replace(40, 2, "\r\n");
    EXPECT_EQ(line(1, 3), open);
    // A "." in the source leaves its column blank, so only the number remains.
    EXPECT_EQ(line(1, 1).substr(0, 40), std::string(36, ' ') + "9901");
    EXPECT_EQ(line(0, 26).substr(0, 9), "\x8E"
                                        "nderung ");
    // The number is right-aligned in its four columns: 45 gets two blanks before it.
    EXPECT_EQ(line(0, 26).substr(28, 12), "0      x  45");
    EXPECT_EQ(line(0, 1), std::string(40, ' ') + "\r\n"); // lines not given are blank
}

TEST_F(DataKit, BadMenuSourcesFail) {
    for (const std::string& source :
         {std::string("1 10 . . before any group\n"), std::string("group 0\n27 10 . . x\n"),
          std::string("group 0\n1 10 . . ") + std::string(20, 'x') + "\n",
          std::string("group 0\n1 10000 . . x\n"), std::string("group 0\n1 10 .. . x\n"),
          std::string("group 0\n1 10 . . a\n1 11 . . b\n")}) {
        Write("menu.txt", source);
        EXPECT_EQ(Run("menus", "menu.txt", "M.TXT"), 1) << source;
    }
}

TEST_F(DataKit, HelpTopicsInTheProgramsCodePage) {
    // Text before the first topic is dropped, and the LF line ends become CR LF.
    Write("h.txt",
          "Comment before the first topic.\n#0012 Title\nline \xC3\xB6\n|end\n#0013 Next\n");
    ASSERT_EQ(Run("help", "h.txt", "H.TXT"), 0) << Read("stderr.txt");
    EXPECT_EQ(Read("H.TXT"), "#0012 Title\r\nline \x94\r\n|end\r\n#0013 Next\r\n");
    for (const std::string& bad : {std::string("#12 short\n"), std::string("#0012 a\n#0012 b\n"),
                                   std::string("#0001 t\n") + std::string(101, 'x') + "\n"}) {
        Write("h.txt", bad);
        EXPECT_EQ(Run("help", "h.txt", "H.TXT"), 1) << bad;
    }
}

// A stub of 58 bytes with only the "BM" signature and a tag in the last byte, which tells one
// picture's data from another's.
std::string Bmp(uint8_t tag) {
    std::string b(58, '\0');
    b[0] = 'B';
    b[1] = 'M';
    b[57] = static_cast<char>(tag);
    return b;
}

TEST_F(DataKit, PictureArchiveDirectoryAndData) {
    Write("pics/zeta.bmp", Bmp(1) + "tail");
    Write("pics/Alpha.BMP", Bmp(2));
    Write("pics/notes.txt", "not a picture");
    ASSERT_EQ(Run("pack", "pics", "P.DAT"), 0) << Read("stderr.txt");
    const std::string out = Read("P.DAT");
    int32_t n = 0;
    std::memcpy(&n, out.data() + 7, 4);
    ASSERT_EQ(n, 3); // two pictures and the end mark
    // The directory starts after the count, at 7 + 4 = 11; an entry is a 40-byte name field, led
    // by its length, and a 4-byte offset.
    auto entry = [&](int i) { return out.substr(11 + 44 * static_cast<size_t>(i), 44); };
    auto offset = [&](int i) {
        int32_t o = 0;
        std::memcpy(&o, entry(i).data() + 40, 4);
        return o;
    };
    EXPECT_EQ(entry(0).substr(0, 6), std::string("\x05"
                                                 "ALPHA"));
    EXPECT_EQ(entry(1).substr(0, 5), std::string("\x04"
                                                 "ZETA"));
    // The end mark has an empty name, and its offset is where the data ends. A picture's size is
    // thus the next entry's offset less its own: 58 bytes for ALPHA, 62 for ZETA with its tail.
    EXPECT_EQ(entry(2)[0], '\0');
    const size_t data = 11 + 44 * 3;
    EXPECT_EQ(out.substr(data + offset(0), offset(1) - offset(0)), Bmp(2));
    EXPECT_EQ(out.substr(data + offset(1), offset(2) - offset(1)), Bmp(1) + "tail");
    EXPECT_EQ(out.size(), data + offset(2));

    Write("bad/x.bmp", "GIF89a");
    EXPECT_EQ(Run("pack", "bad", "B.DAT"), 1);
    fs::create_directories(dir_ / "empty");
    EXPECT_EQ(Run("pack", "empty", "E.DAT"), 1);
    // With the length byte, 40 characters no longer fit the 40-byte name field.
    Write("long/" + std::string(40, 'k') + ".bmp", Bmp(0));
    EXPECT_EQ(Run("pack", "long", "L.DAT"), 1);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
