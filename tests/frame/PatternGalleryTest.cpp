#include "frame/PatternGallery.h"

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
    EXPECT_EQ(PatternSizeText(20480), "20.5kB");
    EXPECT_EQ(PatternSizeText(-1), "-0.0kB");
    EXPECT_EQ(PatternThumbnailName("Schild.SLD"), "Schild.jpg");
    EXPECT_EQ(PatternThumbnailName("a.b.JPEG"), "a.b.jpg");
}

TEST(PatternList, LineEndsLongLinesAndTheEntryLimit) {
    const auto list = ReadPatternList("A.SLD\r\nB.SLD\n\rC.SLD\n\n\nD.SLD\rE.SLD");
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].name, "A.SLD");
    EXPECT_EQ(list[2].name, "C.SLD");
    EXPECT_EQ(list[4].name, "E.SLD");

    const std::string longLine(300, 'x');
    const auto split = ReadPatternList(longLine + "\n");
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].name.size(), 254u);
    EXPECT_EQ(split[1].name.size(), 46u);

    std::string many;
    for (int i = 0; i < 10100; ++i) many += "P" + std::to_string(i) + ".SLD\n";
    const auto capped = ReadPatternList(many);
    ASSERT_EQ(capped.size(), kMaxPatternEntries);
    EXPECT_EQ(capped.back().name, "P10000.SLD");
}

TEST(PatternList, OnlyPlainNamesStayInTheFolder) {
    for (const char* good : {"Schild.SLD", "leer.jpg", "RAS Foto.JPG", "a..b.SLD"})
        EXPECT_TRUE(IsSafePatternName(good)) << good;
    for (const char* bad : {"", ".", "..", "../x.SLD", "..\\x.SLD", "sub/x.SLD", "/etc/passwd",
                            "C:x.SLD", ".hidden", "a\nb", "a\rb"})
        EXPECT_FALSE(IsSafePatternName(bad)) << bad;
    EXPECT_FALSE(IsSafePatternName(std::string(256, 'a')));
}

namespace {

// A tiny HTTP server on the loopback address that answers each path with a canned reply.
class LoopbackServer {
  public:
    // Raw replies by request path; unknown paths get 404.
    std::map<std::string, std::string> replies;

    LoopbackServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        EXPECT_EQ(listen(fd_, 8), 0);
    }
    ~LoopbackServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    void Start() {
        thread_ = std::thread([this] { Serve(); });
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/Muster/"; }
    static std::string Ok(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    std::vector<std::string> requested;

  private:
    void Serve() {
        while (!stop_) {
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            const size_t a = request.find(' ');
            const size_t b = request.find(' ', a + 1);
            const std::string path = request.substr(a + 1, b - a - 1);
            requested.push_back(path);
            const auto it = replies.find(path);
            const std::string reply =
                it != replies.end()
                    ? it->second
                    : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(c);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct GalleryFolder {
    fs::path root = fs::temp_directory_path() /
                    ("vumo-gallery-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path folder = root / "Muster";
    GalleryFolder() {
        fs::remove_all(root);
        fs::create_directories(folder);
    }
    ~GalleryFolder() { fs::remove_all(root); }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root))
            names.push_back(fs::relative(e.path(), root).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST(PatternDownload, ListThumbnailAndPatternArriveFromTheServer) {
    GalleryFolder dir;
    LoopbackServer server;
    const std::string list = "Schild.SLD #11; Door sign\r\nRose.HRP; A rose\r\n";
    server.replies["/Muster/MusterListe_de.txt"] = LoopbackServer::Ok(list);
    server.replies["/Muster/Schild.jpg"] = LoopbackServer::Ok("JPEGDATA");
    server.replies["/Muster/Schild.SLD"] = LoopbackServer::Ok("hello world");
    server.replies["/Muster/RAS%20Foto.JPG"] = LoopbackServer::Ok("picture");
    server.Start();

    ASSERT_EQ(DownloadPatternFile(server.Base(), kPatternListName, dir.folder.string()),
              PatternDownloadResult::Ok);
    const auto entries = ReadPatternList(ReadAll(dir.folder / kPatternListName));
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
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Muster", "Muster/MusterListe_de.txt",
                                                     "Muster/RAS Foto.JPG", "Muster/Schild.SLD",
                                                     "Muster/Schild.jpg"}));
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
    server.replies["/Muster/Error.SLD"] =
        "HTTP/1.1 500 Oops\r\nContent-Length: 4\r\nConnection: close\r\n\r\nfail";
    // Sends less than the list said, but consistently with its own header.
    server.replies["/Muster/Less.SLD"] = LoopbackServer::Ok("abc");
    server.Start();

    // An earlier copy survives a failed download of the same file.
    { std::ofstream(dir.folder / "Error.SLD") << "old"; }

    const std::string folder = dir.folder.string();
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
    EXPECT_EQ(DownloadPatternFile(dead, "Schild.SLD", folder), PatternDownloadResult::Failed);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Muster", "Muster/Error.SLD"}));
}

TEST(PatternDownload, NamesThatWouldLeaveTheFolderAreRefusedUnasked) {
    GalleryFolder dir;
    LoopbackServer server;
    server.replies["/Muster/..%2Fescape.SLD"] = LoopbackServer::Ok("bad");
    server.Start();
    for (const char* name : {"../escape.SLD", "..\\escape.SLD", "/tmp/escape.SLD", ".."})
        EXPECT_EQ(DownloadPatternFile(server.Base(), name, dir.folder.string()),
                  PatternDownloadResult::UnsafeName)
            << name;
    EXPECT_TRUE(server.requested.empty());
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Muster"}));
}
