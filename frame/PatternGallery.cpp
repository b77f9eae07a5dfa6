/*
 * Turns the gallery's text list into entries, works out where the gallery's files come from, and
 * copies single files into a local folder. The parsing and naming helpers keep no state and touch
 * no files. DownloadPatternFile ties the rest together: it checks the name, opens a temporary file
 * and passes each piece through WriteBody, whether libcurl or a local file delivers it. A Transfer
 * on its stack carries the counters and failure flags between the two. The verdict is reached
 * after the data has been flushed and synced, and a rename then puts a complete file under its
 * name.
 */
#include "frame/PatternGallery.h"
#include "platform/host/HostFiles.h"

#include <curl/curl.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace vumo {

namespace {

constexpr size_t kMaxLineChars = 254;
constexpr size_t kMaxShortString = 255;

std::string Short(std::string_view s) {
    return std::string(s.substr(0, kMaxShortString));
}

// The size text must be a whole decimal number that fits; anything else counts as unknown.
int32_t ParseSize(std::string_view text) {
    // from_chars takes no leading blank or plus sign, and its end pointer shows whether text was
    // left over: "20480" gives 20480, while "20480 B" and "3000000000" give -1.
    int32_t value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
        return -1;
    return value;
}

} // namespace

// Multiplying before dividing keeps the precision: 500 of 2000 bytes on a 250 pixel bar give
// 125000 / 2000 = 62. A count at or past the total is caught first, so a file longer than listed
// cannot overrun the bar.
int ProgressFill(int64_t received, int64_t total, int width) {
    if (total <= 0 || received <= 0 || width <= 0) return 0;
    if (received >= total) return width;
    return static_cast<int>(received * width / total);
}

TPatternEntry ParsePatternLine(std::string_view line) {
    TPatternEntry e;
    const size_t q = line.find("; ");
    if (q == std::string_view::npos) {
        e.name = Short(line);
        return e;
    }
    const size_t p = line.find(" #");
    e.description = Short(line.substr(q + 2));
    if (p == std::string_view::npos || p > q) {
        // A " #" only inside the description is no size mark.
        e.name = Short(line.substr(0, q));
        return e;
    }
    e.name = Short(line.substr(0, p));
    e.size = ParseSize(line.substr(p + 2, q - p - 2));
    return e;
}

// A line of 300 characters becomes two entries, from 254 and 46 characters, each parsed on its
// own. An empty line has no piece and adds nothing. Both loops test the entry limit because one
// long line can reach it.
std::vector<TPatternEntry> ReadPatternList(std::string_view text) {
    std::vector<TPatternEntry> list;
    size_t i = 0;
    while (i < text.size() && list.size() < kMaxPatternEntries) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(i, end - i);
        // A long line goes on as the next line.
        for (size_t k = 0; k < line.size() && list.size() < kMaxPatternEntries; k += kMaxLineChars)
            list.push_back(ParsePatternLine(line.substr(k, kMaxLineChars)));
        i = end;
        // One line end is one CR, one LF or one pair of them in either order.
        if (i < text.size()) {
            // The second character is swallowed when it differs from the first: CR LF is one line
            // end, while LF LF is two, the second closing an empty line.
            const char first = text[i++];
            if (i < text.size() && (text[i] == '\r' || text[i] == '\n') && text[i] != first) ++i;
        }
    }
    return list;
}

// Cuts at the last dot, so "a.b.hrp" gives "a.b.jpg".
std::string PatternThumbnailName(std::string_view name) {
    const size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot)) + ".jpg";
}

std::string PatternSizeText(int32_t size) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1fkB", static_cast<double>(size) / 1000.0);
    return buf;
}

bool IsSafePatternName(std::string_view name) {
    if (name.empty() || name.size() > kMaxShortString || name == "." || name == "..") return false;
    // As unsigned values, the bytes of umlauts and other non-ASCII characters stay above 0x7F; as
    // signed ones they would be negative and fail the test for control characters.
    for (const unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    // Leading dots would hide the file or, with more dots, name a parent on some systems.
    return name.front() != '.';
}

bool IsWebPatternSource(std::string_view source) {
    return source.starts_with("http://") || source.starts_with("https://");
}

std::string PatternSourceFromSetting(std::string_view setting, const std::string& programFolder) {
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string line;
    for (size_t i = 0; i < setting.size() && line.empty();) {
        size_t end = setting.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = setting.size();
        std::string_view l = setting.substr(i, end - i);
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
        if (!l.starts_with("#")) line = std::string(l);
        i = end + 1;
    }
    // With an absolute programFolder this starts with "/", so the step for relative names below
    // leaves it alone.
    if (line.empty()) line = folder + kLocalPatternGallery;
    if (line.starts_with("file://")) line.erase(0, 7);
    if (!IsWebPatternSource(line) && !line.starts_with("/")) line = folder + line;
    if (line.back() != '/') line += '/';
    return line;
}

namespace {

// Shared by DownloadPatternFile and WriteBody for one download. The two flags are needed because
// WriteBody's return value says that it stopped but not why, and the verdict depends on the
// reason.
struct Transfer {
    FILE* file = nullptr;
    int64_t received = 0;
    int64_t limit = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    const TDownloadProgress* progress = nullptr;
};

// libcurl takes a return value other than size * count as an order to stop. The limit is tested
// before the write, so the file holds no more than limit bytes: with a limit of 1000 and 900
// received, a piece of 200 is refused whole.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->received + static_cast<int64_t>(n) > t->limit) {
        t->tooLarge = true;
        return 0; // ends the transfer
    }
    if (std::fwrite(data, 1, n, t->file) != n) {
        t->writeFailed = true;
        return 0;
    }
    t->received += static_cast<int64_t>(n);
    if (t->progress && *t->progress) (*t->progress)(t->received);
    return n;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The length is passed because a view need not end in a zero byte. libcurl reads a length of 0 as
// a request to use strlen, so the name must not be empty; IsSafePatternName has ruled that out by
// then. The returned buffer has to go back through curl_free.
std::string EscapeForUrl(CURL* curl, std::string_view name) {
    char* escaped = curl_easy_escape(curl, name.data(), static_cast<int>(name.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

} // namespace

PatternDownloadResult DownloadPatternFile(const std::string& baseUrl, std::string_view name,
                                          const std::string& folder, int64_t expectedSize,
                                          const TDownloadProgress& progress) {
    if (!IsSafePatternName(name)) return PatternDownloadResult::UnsafeName;
    namespace fs = std::filesystem;
    const fs::path target = fs::path(folder) / std::string(name);
    // The temporary file is made by the system under a fixed pattern, never from the name. Those
    // that a killed download left go first: downloads into a folder run one after the other.
    std::error_code listed;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, listed))
        if (e.path().filename().string().starts_with(".download-") && e.is_regular_file(listed))
            fs::remove(e.path(), listed);
    std::string tmpName = (fs::path(folder) / ".download-XXXXXX").string();
    // mkstemp writes the name it chose into tmpName, which the rename and the removals below rely
    // on.
    const int fd = mkstemp(tmpName.data());
    if (fd < 0) return PatternDownloadResult::WriteFailed;
    Transfer t;
    t.progress = &progress;
    t.file = fdopen(fd, "wb");
    if (!t.file) {
        close(fd);
        std::remove(tmpName.c_str());
        return PatternDownloadResult::WriteFailed;
    }
    t.limit =
        expectedSize >= 0 ? std::min(expectedSize, kMaxPatternFileBytes) : kMaxPatternFileBytes;

    // These start values stand for failure: a local file that cannot be opened, or a curl handle
    // that cannot be made, leaves them as they are and ends as Failed.
    CURLcode rc = CURLE_FAILED_INIT;
    long status = 0;
    curl_off_t announced = -1;
    CURL* curl = nullptr;
    if (!IsWebPatternSource(baseUrl)) {
        // A gallery folder on this computer: the file is copied as a download arrives.
        std::error_code sizeEc;
        const fs::path source = fs::path(baseUrl) / std::string(name);
        const uintmax_t size = fs::file_size(source, sizeEc);
        std::ifstream in(source, std::ios::binary);
        if (!sizeEc && in && fs::is_regular_file(source, sizeEc)) {
            // The copy fills in the values an HTTP transfer would yield, so one verdict below
            // serves both kinds of source.
            announced = static_cast<curl_off_t>(size);
            rc = CURLE_OK;
            status = 200;
            char piece[1024];
            // The last, shorter piece makes read fail although it delivered bytes; gcount keeps it
            // from being lost.
            while (in.read(piece, sizeof piece) || in.gcount() > 0) {
                const size_t n = static_cast<size_t>(in.gcount());
                if (WriteBody(piece, 1, n, &t) != n) {
                    rc = t.tooLarge ? CURLE_FILESIZE_EXCEEDED : CURLE_WRITE_ERROR;
                    break;
                }
            }
            if (in.bad()) rc = CURLE_READ_ERROR;
        }
    } else {
        InitCurlOnce();
        curl = curl_easy_init();
    }
    if (curl) {
        const std::string url = baseUrl + EscapeForUrl(curl, name);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Vumo");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // A status of 400 or above becomes an error code, so the server's error page is not stored
        // as a pattern.
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
        // A stalled server ends the download instead of freezing the form.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
        // Turns down a file whose announced length is too large before its body arrives; WriteBody
        // catches one sent without a length.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
        rc = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        curl_easy_cleanup(curl);
    }
    // A file that takes a name is on the disk before it does.
    int err = 0;
    // The stream's buffer has to be flushed first, since syncing the descriptor covers just what
    // the system has already been given.
    if (std::fflush(t.file) != 0 || !host::SyncFile(fileno(t.file), err)) t.writeFailed = true;
    if (std::fclose(t.file) != 0) t.writeFailed = true;

    PatternDownloadResult result = PatternDownloadResult::Ok;
    // The flags come before rc because libcurl reports both kinds of stop in WriteBody as the same
    // write error, which would otherwise count as Failed.
    if (t.writeFailed)
        result = PatternDownloadResult::WriteFailed;
    else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        result = PatternDownloadResult::TooLarge;
    else if (rc == CURLE_PARTIAL_FILE ||
             (rc == CURLE_OK && announced >= 0 && announced != t.received))
        result = PatternDownloadResult::Incomplete;
    else if (rc != CURLE_OK || status != 200)
        result = PatternDownloadResult::Failed;
    else if (expectedSize >= 0 && t.received != expectedSize)
        result = PatternDownloadResult::Incomplete;

    std::error_code ec;
    if (result == PatternDownloadResult::Ok) {
        // Both names lie in the same folder, so the rename replaces an earlier file in one step
        // and no reader meets a half-written one.
        fs::rename(tmpName, target, ec);
        if (ec)
            result = PatternDownloadResult::WriteFailed;
        else
            host::SyncFolderOf(target.string(), err);
    }
    if (result != PatternDownloadResult::Ok) fs::remove(tmpName, ec);
    return result;
}

} // namespace vumo
