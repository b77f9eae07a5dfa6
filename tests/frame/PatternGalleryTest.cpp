/*
 * Checks how a line of a pattern list becomes a name, size and description, how a setting becomes
 * a gallery source, and how gallery files reach a folder on disk. The download tests copy from a
 * local folder or ask a LoopbackServer that holds prepared replies. Each of them owns a
 * GalleryFolder, whose file listing shows what a download left behind, including anything written
 * beside the target folder. A download is judged by its result code, the stored bytes and that
 * listing together.
 */
#include "frame/PatternGallery.h"
#include "tests/frame/LoopbackServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace vumo;
namespace fs = std::filesystem;

// A size counts only as a whole, non-negative number that fits 32 bits: "#12x", "#-5" and
// "#99999999999" all give -1, yet name and description still come through. In "Plain #12.SLD",
// which has no semicolon, the mark stays part of the name, and a "#3" behind the semicolon belongs
// to the description.
TEST(PatternList, LinesGiveNameSizeAndDescription) {
    struct Case {
        const char* line;
        const char* name;
        int32_t size;
        const char* description;
    } cases[] = {
        {"Schild.SLD #20480; Door sign", "Schild.SLD", 20480, "Door sign"},
        {"Rose.HRP; A rose", "Rose.HRP", -1, "A rose"},
        {"Plain.SLD", "Plain.SLD", -1, ""},
        {"Plain #12.SLD", "Plain #12.SLD", -1, ""},
        {"Bad.SLD #12x; text", "Bad.SLD", -1, "text"},
        {"Neg.SLD #-5; text", "Neg.SLD", -1, "text"},
        {"Huge.SLD #99999999999; text", "Huge.SLD", -1, "text"},
        {"Mark.SLD; says #3 here", "Mark.SLD", -1, "says #3 here"},
    };
    for (const Case& c : cases) {
        const TPatternEntry e = ParsePatternLine(c.line);
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.size, c.size) << c.line;
        EXPECT_EQ(e.description, c.description) << c.line;
    }
    // The unit is 1000 bytes: 20480 / 1000 = 20.48, shown as 20.5. The unknown size -1 is not
    // treated specially and comes out as -0.001, rounded to "-0.0".
    EXPECT_EQ(PatternSizeText(20480), "20.5kB");
    EXPECT_EQ(PatternSizeText(-1), "-0.0kB");
    EXPECT_EQ(PatternThumbnailName("Schild.SLD"), "Schild.jpg");
    // Only the last extension is replaced, so the inner dot of "a.b.JPEG" survives.
    EXPECT_EQ(PatternThumbnailName("a.b.JPEG"), "a.b.jpg");
}

TEST(PatternList, LineEndsLongLinesAndTheEntryLimit) {
    // CR LF, LF CR, a single LF and a single CR all separate entries, blank lines add none, and
    // the last name counts although no line end follows it.
    const auto list = ReadPatternList("A.SLD\r\nB.SLD\n\rC.SLD\n\n\nD.SLD\rE.SLD");
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].name, "A.SLD");
    EXPECT_EQ(list[2].name, "C.SLD");
    EXPECT_EQ(list[4].name, "E.SLD");

    // A line holds at most 254 characters and the rest is read as a line of its own: 300 = 254 +
    // 46. Nothing is dropped.
    const std::string longLine(300, 'x');
    const auto split = ReadPatternList(longLine + "\n");
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].name.size(), 254u);
    EXPECT_EQ(split[1].name.size(), 46u);

    // The names count from 0, so a list that ends at P10000 holds 10001 entries; the other 99 of
    // the 10100 lines are ignored without an error.
    std::string many;
    for (int i = 0; i < 10100; ++i) many += "P" + std::to_string(i) + ".SLD\n";
    const auto capped = ReadPatternList(many);
    ASSERT_EQ(capped.size(), kMaxPatternEntries);
    EXPECT_EQ(capped.back().name, "P10000.SLD");
}

TEST(PatternList, OnlyPlainNamesStayInTheFolder) {
    // Two dots inside a name are harmless; only a name that could point elsewhere is refused.
    for (const char* good : {"Schild.SLD", "leer.jpg", "RAS Foto.JPG", "a..b.SLD"})
        EXPECT_TRUE(IsSafePatternName(good)) << good;
    // Backslashes and drive letters are refused on every platform, not just where they separate
    // folders. Line ends and a leading dot are refused too, as is the empty name.
    for (const char* bad : {"", ".", "..", "../x.SLD", "..\\x.SLD", "sub/x.SLD", "/etc/passwd",
                            "C:x.SLD", ".hidden", "a\nb", "a\rb"})
        EXPECT_FALSE(IsSafePatternName(bad)) << bad;
    EXPECT_FALSE(IsSafePatternName(std::string(256, 'a')));
}

namespace {

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, so comparing with non-empty content also fails when the file is missing.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scratch tree for one test, emptied on construction and removed on destruction. The process id
// and test name in the path keep parallel runs apart. It must be created inside a running test,
// because current_test_info() is null outside one.
struct GalleryFolder {
    fs::path root = fs::temp_directory_path() /
                    ("vumo-gallery-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Built from root, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    fs::path folder = root / "Muster";
    GalleryFolder() {
        fs::remove_all(root);
        fs::create_directories(folder);
    }
    ~GalleryFolder() { fs::remove_all(root); }
    // Lists files and folders below root, not just those in the target folder, so that a file
    // written one level too high shows up. Sorted because directory iteration has no fixed order.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root))
            names.push_back(fs::relative(e.path(), root).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST(PatternSource, TheSettingNamesAWebServerOrALocalFolder) {
    const std::string program = "/opt/vumo";
    // The first line that is neither blank nor a "#" comment decides, with its outer blanks
    // removed. Without such a line the default folder below the program is used. A relative name
    // is also placed below the program, and every source ends in exactly one slash, so a file name
    // can be appended directly.
    const std::pair<const char*, const char*> cases[] = {
        {"", "/opt/vumo/Mustergalerie/"},
        {"# no source yet\r\n\r\n", "/opt/vumo/Mustergalerie/"},
        {"https://gallery.example.org/Muster\n", "https://gallery.example.org/Muster/"},
        {"  http://10.0.0.2:8080/Muster/  \r\nignored\r\n", "http://10.0.0.2:8080/Muster/"},
        {"# the shop's patterns\n/srv/patterns", "/srv/patterns/"},
        {"file:///srv/patterns/", "/srv/patterns/"},
        {"Samples", "/opt/vumo/Samples/"},
    };
    for (const auto& [setting, source] : cases) {
        EXPECT_EQ(PatternSourceFromSetting(setting, program), source) << setting;
        EXPECT_EQ(IsWebPatternSource(source), std::string(source).starts_with("http")) << source;
    }
}

TEST(PatternDownload, ALocalGalleryIsCopiedAsADownloadArrives) {
    GalleryFolder dir;
    // The source lies inside root, so it is cleaned up with it and also appears in the listing at
    // the end.
    const fs::path source = dir.root / "Galerie";
    fs::create_directories(source);
    const std::string pattern(3000, 'p');
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before it is copied.
    std::ofstream(source / "Schild.SLD", std::ios::binary) << pattern;
    std::ofstream(source / "RAS Foto.JPG", std::ios::binary) << "picture";
    const std::string base = source.string() + "/";
    EXPECT_TRUE(IsOnline(base)) << "a folder on this computer needs no network";

    std::vector<int64_t> told;
    EXPECT_EQ(DownloadPatternFile(base, "Schild.SLD", dir.folder.string(), 3000,
                                  [&](int64_t received) { told.push_back(received); }),
              PatternDownloadResult::Ok);
    EXPECT_EQ(ReadAll(dir.folder / "Schild.SLD"), pattern);
    // The callback gets running totals, not piece sizes: two pieces of 1024 bytes and a last one
    // of 952 make 3000.
    EXPECT_EQ(told, (std::vector<int64_t>{1024, 2048, 3000}));
    EXPECT_EQ(DownloadPatternFile(base, "RAS Foto.JPG", dir.folder.string()),
              PatternDownloadResult::Ok);
    EXPECT_EQ(ReadAll(dir.folder / "RAS Foto.JPG"), "picture");
    // A missing file, a size the list got wrong and a name that leaves the folder keep nothing.
    EXPECT_EQ(DownloadPatternFile(base, "Missing.SLD", dir.folder.string()),
              PatternDownloadResult::Failed);
    // The folder "x" does not exist. The expected size is wrong as well, but the failure to write
    // is what gets reported.
    EXPECT_EQ(DownloadPatternFile(base, "Schild.SLD", dir.folder.string() + "/x", 2000),
              PatternDownloadResult::WriteFailed);
    // The good copy from above has to go first, otherwise the final listing could not show that
    // the failed downloads stored nothing.
    fs::remove(dir.folder / "Schild.SLD");
    EXPECT_EQ(DownloadPatternFile(base, "Schild.SLD", dir.folder.string(), 2000),
              PatternDownloadResult::TooLarge);
    EXPECT_EQ(DownloadPatternFile(base, "Schild.SLD", dir.folder.string(), 4000),
              PatternDownloadResult::Incomplete);
    // This path leads to a file that exists, so only the check of the name can turn it down.
    EXPECT_EQ(DownloadPatternFile(base, "../Galerie/Schild.SLD", dir.folder.string()),
              PatternDownloadResult::UnsafeName);
    EXPECT_EQ(dir.Files(),
              (std::vector<std::string>{"Galerie", "Galerie/RAS Foto.JPG", "Galerie/Schild.SLD",
                                        "Muster", "Muster/RAS Foto.JPG"}));
}

TEST(PatternDownload, ListThumbnailAndPatternArriveFromTheServer) {
    GalleryFolder dir;
    LoopbackServer server;
    // The size 11 is the length of "hello world"; it is passed on below as the expected size of
    // the pattern.
    const std::string list = "Schild.SLD #11; Door sign\r\nRose.HRP; A rose\r\n";
    server.replies["/Muster/MusterListe_de.txt"] = LoopbackServer::Ok(list);
    server.replies["/Muster/Schild.jpg"] = LoopbackServer::Ok("JPEGDATA");
    server.replies["/Muster/Schild.SLD"] = LoopbackServer::Ok("hello world");
    server.replies["/Muster/RAS%20Foto.JPG"] = LoopbackServer::Ok("picture");
    server.Start();

    // What a killed download left in the folder goes with the next one.
    std::ofstream(dir.folder / ".download-k1LLed") << "part of a file";
    ASSERT_EQ(DownloadPatternFile(server.Base(), kPatternListName, dir.folder.string()),
              PatternDownloadResult::Ok);
    const auto entries = ReadPatternList(ReadAll(dir.folder / kPatternListName));
    // Must stop the test on failure, since entries[0] is read next.
    ASSERT_EQ(entries.size(), 2u);
    const TPatternEntry& e = entries[0];
    EXPECT_EQ(DownloadPatternFile(server.Base(), PatternThumbnailName(e.name), dir.folder.string()),
              PatternDownloadResult::Ok);
    EXPECT_EQ(DownloadPatternFile(server.Base(), e.name, dir.folder.string(), e.size),
              PatternDownloadResult::Ok);
    EXPECT_EQ(ReadAll(dir.folder / "Schild.SLD"), "hello world");
    EXPECT_EQ(ReadAll(dir.folder / "Schild.jpg"), "JPEGDATA");
    // A name with a blank is sent escaped and stored as it stands.
    EXPECT_EQ(DownloadPatternFile(server.Base(), "RAS Foto.JPG", dir.folder.string()),
              PatternDownloadResult::Ok);
    EXPECT_EQ(ReadAll(dir.folder / "RAS Foto.JPG"), "picture");
    // The listing also proves that the ".download-" leftover is gone.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Muster", "Muster/MusterListe_de.txt",
                                                     "Muster/RAS Foto.JPG", "Muster/Schild.SLD",
                                                     "Muster/Schild.jpg"}));
}

// The progress is told after every piece: always more, ending at the whole size; the bar's fill
// follows the share received and never leaves the bar.
TEST(PatternDownload, ProgressGrowsToTheWholeFile) {
    GalleryFolder dir;
    LoopbackServer server;
    std::string big(300000, '\0');
    // Because 7 is odd, the pattern runs through all 256 byte values, zero and line ends included,
    // so any text handling on the way would change the content.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    server.replies["/Muster/Big.HRP"] = LoopbackServer::Ok(big);
    server.Start();
    std::vector<int64_t> told;
    ASSERT_EQ(DownloadPatternFile(server.Base(), "Big.HRP", dir.folder.string(),
                                  static_cast<int64_t>(big.size()),
                                  [&](int64_t received) { told.push_back(received); }),
              PatternDownloadResult::Ok);
    ASSERT_GE(told.size(), 2u) << "a large file arrives in pieces";
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    // is_sorted lets equal neighbours pass; this check excludes them, so the totals rise strictly.
    EXPECT_EQ(std::adjacent_find(told.begin(), told.end()), told.end()) << "each piece adds";
    EXPECT_EQ(told.back(), static_cast<int64_t>(big.size()));
    EXPECT_EQ(ReadAll(dir.folder / "Big.HRP"), big);
    // The fill is received * width / total, rounded down: 299999 of 300000 gives 251 of 252
    // pixels, so the bar is full only when everything has arrived. Too much is capped at the
    // width; an unknown or zero total and a negative count give 0.
    const struct {
        int64_t received, total;
        int width, fill;
    } fills[] = {{0, 100, 252, 0},     {50, 100, 252, 126}, {100, 100, 252, 252},
                 {150, 100, 252, 252}, {1, 300000, 252, 0}, {299999, 300000, 252, 251},
                 {10, -1, 252, 0},     {10, 0, 252, 0},     {-5, 100, 252, 0}};
    for (const auto& f : fills)
        EXPECT_EQ(ProgressFill(f.received, f.total, f.width), f.fill)
            << f.received << " of " << f.total;
}

TEST(PatternDownload, BrokenDownloadsLeaveNothingAndSaySo) {
    GalleryFolder dir;
    LoopbackServer server;
    // Announces 100 bytes and sends 5.
    server.replies["/Muster/Short.SLD"] =
        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nhello";
    // Sends more than the list said the pattern has.
    server.replies["/Muster/Big.SLD"] = LoopbackServer::Ok(std::string(5000, 'b'));
    // Announces a size beyond any gallery file.
    server.replies["/Muster/Giant.SLD"] =
        "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\nConnection: close\r\n\r\nxx";
    // The body matches its own header, so only the status code makes this download fail.
    server.replies["/Muster/Error.SLD"] =
        "HTTP/1.1 500 Oops\r\nContent-Length: 4\r\nConnection: close\r\n\r\nfail";
    // Sends less than the list said, but consistently with its own header.
    server.replies["/Muster/Less.SLD"] = LoopbackServer::Ok("abc");
    server.Start();

    // An earlier copy survives a failed download of the same file.
    { std::ofstream(dir.folder / "Error.SLD") << "old"; }

    const std::string folder = dir.folder.string();
    // An expected size of -1 stands for a list without a size; then the reply's own header is the
    // measure. "Missing.SLD" has no prepared reply.
    struct Case {
        const char* name;
        int64_t expected;
        PatternDownloadResult result;
    } cases[] = {
        {"Short.SLD", -1, PatternDownloadResult::Incomplete},
        {"Big.SLD", 100, PatternDownloadResult::TooLarge},
        {"Giant.SLD", -1, PatternDownloadResult::TooLarge},
        {"Error.SLD", -1, PatternDownloadResult::Failed},
        {"Missing.SLD", -1, PatternDownloadResult::Failed},
        {"Less.SLD", 10, PatternDownloadResult::Incomplete},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadPatternFile(server.Base(), c.name, folder, c.expected), c.result)
            << c.name;
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Muster", "Muster/Error.SLD"}));
    EXPECT_EQ(ReadAll(dir.folder / "Error.SLD"), "old");

    // No server at all.
    const std::string dead = "http://127.0.0.1:1/Muster/";
    // An unreachable server gives the same result as an error status; callers cannot tell them
    // apart.
    EXPECT_EQ(DownloadPatternFile(dead, "Schild.SLD", folder), PatternDownloadResult::Failed);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Muster", "Muster/Error.SLD"}));
}

TEST(PatternDownload, NamesThatWouldLeaveTheFolderAreRefusedUnasked) {
    GalleryFolder dir;
    LoopbackServer server;
    // Prepared so that a name that was merely escaped and sent would find a file and succeed.
    server.replies["/Muster/..%2Fescape.SLD"] = LoopbackServer::Ok("bad");
    server.Start();
    for (const char* name : {"../escape.SLD", "..\\escape.SLD", "/tmp/escape.SLD", ".."})
        EXPECT_EQ(DownloadPatternFile(server.Base(), name, dir.folder.string()),
                  PatternDownloadResult::UnsafeName)
            << name;
    // An empty request log shows that the names were refused before the server was contacted.
    EXPECT_TRUE(server.Requested().empty());
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Muster"}));
}
