#include "platform/host/HostFiles.h"

#include "platform/host/Host.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vumo::host {

namespace {

std::vector<FileFault>& Faults() {
    static std::vector<FileFault> faults;
    return faults;
}
// The open-file table and the injected faults are shared with threads that write a file of
// their own (the NC writer's output), so they are used under this lock.
std::recursive_mutex& FileTableLock() {
    static std::recursive_mutex lock;
    return lock;
}
std::map<int, std::string>& OpenNames() {
    static std::map<int, std::string> names;
    return names;
}

// Files that grow large have their room on the disk reserved ahead, a large step at a time:
// the file system then finds their blocks once a step instead of once for every page written,
// which took a third of the time of writing a large export. Smaller files are left as they are;
// what was reserved past a file's end is given back when it is cut or closed.
constexpr int64_t kReserveFrom = int64_t(8) << 20;  // the size a file reaches first
constexpr size_t kReserveWrites = size_t(64) << 10; // smaller writes do not look
constexpr int64_t kReserveStep = int64_t(64) << 20;
// By file: the end of the room asked for; no more is asked once the file system refused some
// (a full disk may have given part of it, which is given back all the same).
struct TReserved {
    int64_t end = 0;
    bool refused = false;
};
std::map<int, TReserved>& Reserved() {
    static std::map<int, TReserved> reserved;
    return reserved;
}

void ReserveAhead(int fd, size_t count) {
    if (count < kReserveWrites) return;
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || int64_t(at) + int64_t(count) < kReserveFrom) return;
    const int64_t end = int64_t(at) + int64_t(count);
    const std::lock_guard<std::recursive_mutex> lock(FileTableLock());
    TReserved& reserved = Reserved()[fd];
    if (reserved.refused || end <= reserved.end) return;
    const int64_t from = std::max<int64_t>(at, reserved.end), to = end + kReserveStep;
    // Only a hint: where it cannot be had (a full disk, a file system without it) the writes go
    // on as before and tell their own failures.
    reserved.refused = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(from), off_t(to - from)) != 0;
    reserved.end = to;
}

// What was reserved past the file's end goes back to the disk: a truncation to its own size
// frees it.
void GiveBackReserved(int fd) {
    const std::lock_guard<std::recursive_mutex> lock(FileTableLock());
    const auto it = Reserved().find(fd);
    if (it == Reserved().end()) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size < it->second.end) (void)::ftruncate(fd, st.st_size);
    Reserved().erase(it);
}

// An opened file's name, kept for the messages. A file closed past the host layer may have left
// its number's reservation behind: the file that gets the number starts without it.
void Register(int fd, std::string path) {
    const std::lock_guard<std::recursive_mutex> lock(FileTableLock());
    OpenNames()[fd] = std::move(path);
    Reserved().erase(fd);
}

FileStepHook& StepHook() {
    static FileStepHook hook = nullptr;
    return hook;
}

bool Injected(FileOp op, std::string_view name, int& err) {
    const std::lock_guard<std::recursive_mutex> lock(FileTableLock());
    if (StepHook()) StepHook()(op, std::string(name));
    auto& faults = Faults();
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->op != op || name.find(it->nameContains) == std::string_view::npos) continue;
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        err = it->err;
        if (it->count > 0 && --it->count == 0) faults.erase(it);
        return true;
    }
    return false;
}

bool InjectedFd(FileOp op, int fd, int& err) {
    const std::lock_guard<std::recursive_mutex> lock(FileTableLock());
    auto it = OpenNames().find(fd);
    return it != OpenNames().end() && Injected(op, it->second, err);
}

// Case folding for name comparison: ASCII and the Latin-1 letters, on UTF-8 text.
std::string Fold(std::string_view utf8) {
    std::string out(utf8);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c + 32);
        else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Finds a directory entry of dir equal to name ignoring case; empty when there is none.
std::string MatchInDir(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string want = Fold(name), found;
    while (dirent* e = readdir(d)) {
        if (Fold(e->d_name) == want) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

} // namespace

std::string RealPath(std::string_view programName) {
    std::string name = Cp1252ToUtf8(programName);
    std::replace(name.begin(), name.end(), '\\', '/');
    // A drive prefix names the one file system there is.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        name.erase(0, 2);
    if (name.empty()) return name;
    if (Exists(name)) return name;

    std::string result;
    size_t pos = 0;
    if (name[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool stillMatching = true;
    while (pos <= name.size()) {
        size_t slash = name.find('/', pos);
        if (slash == std::string::npos) slash = name.size();
        std::string comp = name.substr(pos, slash - pos);
        pos = slash + 1;
        if (comp.empty()) {
            if (slash == name.size()) break;
            continue;
        }
        std::string candidate =
            result.empty() || result.back() == '/' ? result + comp : result + "/" + comp;
        if (stillMatching && comp != "." && comp != ".." && !Exists(candidate)) {
            std::string dir = result.empty() ? "." : result;
            std::string match = MatchInDir(dir, comp);
            if (!match.empty())
                candidate =
                    result.empty() || result.back() == '/' ? result + match : result + "/" + match;
            else
                stillMatching = false;
        }
        result = candidate;
        if (slash == name.size()) break;
    }
    if (!name.empty() && name.back() == '/' && (result.empty() || result.back() != '/'))
        result += '/';
    return result;
}

std::string ProgramPath(std::string_view realPath) {
    std::string s = Utf8ToCp1252(realPath);
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

int OpenFile(std::string_view name, OpenMode mode, int& err) {
    std::string path = RealPath(name);
    if (Injected(FileOp::Open, path, err)) return -1;
    int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        err = EISDIR;
        return -1;
    }
    Register(fd, std::move(path));
    return fd;
}

int CreateFile(std::string_view name, int& err) {
    std::string path = RealPath(name);
    if (Injected(FileOp::Create, path, err)) return -1;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    Register(fd, std::move(path));
    return fd;
}

namespace {
// Reads until count bytes are read or the file ends: from the file's position, or from the given
// offset without moving it (safe from several threads at once).
int64_t ReadUpTo(int fd, const int64_t* offset, void* buf, size_t count, int& err) {
    size_t done = 0;
    while (done < count) {
        char* to = static_cast<char*>(buf) + done;
        const ssize_t n =
            offset ? ::pread(fd, to, count - done, static_cast<off_t>(*offset + int64_t(done)))
                   : ::read(fd, to, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}
} // namespace

int64_t ReadFile(int fd, void* buf, size_t count, int& err) {
    if (InjectedFd(FileOp::Read, fd, err)) return -1;
    return ReadUpTo(fd, nullptr, buf, count, err);
}

int64_t ReadFileAt(int fd, int64_t offset, void* buf, size_t count, int& err) {
    if (InjectedFd(FileOp::Read, fd, err)) return -1;
    if (offset < 0) {
        err = EINVAL;
        return -1;
    }
    return ReadUpTo(fd, &offset, buf, count, err);
}

int64_t WriteFile(int fd, const void* buf, size_t count, int& err) {
    if (InjectedFd(FileOp::Write, fd, err)) return -1;
    ReserveAhead(fd, count);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, static_cast<const char*>(buf) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t SeekFile(int fd, int64_t offset, int& err) {
    if (InjectedFd(FileOp::Seek, fd, err)) return -1;
    off_t r = ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
    if (r < 0) {
        err = errno;
        return -1;
    }
    return r;
}

int64_t TellFile(int fd, int& err) {
    off_t r = ::lseek(fd, 0, SEEK_CUR);
    if (r < 0) {
        err = errno;
        return -1;
    }
    return r;
}

int64_t FileLength(int fd, int& err) {
    if (InjectedFd(FileOp::Size, fd, err)) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        err = errno;
        return -1;
    }
    return st.st_size;
}

bool TruncateFile(int fd, int64_t length, int& err) {
    if (InjectedFd(FileOp::Truncate, fd, err)) return false;
    if (ftruncate(fd, static_cast<off_t>(length)) != 0) {
        err = errno;
        return false;
    }
    // The truncation freed what was reserved past the new end.
    const std::lock_guard<std::recursive_mutex> lock(FileTableLock());
    const auto it = Reserved().find(fd);
    if (it != Reserved().end() && !it->second.refused) Reserved().erase(it);
    return true;
}

bool CloseFile(int fd, int& err) {
    GiveBackReserved(fd);
    bool injected = InjectedFd(FileOp::Close, fd, err);
    {
        const std::lock_guard<std::recursive_mutex> lock(FileTableLock());
        OpenNames().erase(fd);
    }
    if (::close(fd) != 0 && !injected) {
        err = errno;
        return false;
    }
    return !injected;
}

bool EraseFile(std::string_view name, int& err) {
    std::string path = RealPath(name);
    if (Injected(FileOp::Erase, path, err)) return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        err = EACCES;
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        err = errno;
        return false;
    }
    return true;
}

bool RenameFile(std::string_view from, std::string_view to, int& err) {
    std::string a = RealPath(from), b = RealPath(to);
    if (Injected(FileOp::Rename, a, err)) return false;
    // The program's rename never replaces a file; callers erase the target first.
    if (Exists(b) && Fold(a) != Fold(b)) {
        err = EEXIST;
        return false;
    }
    if (::rename(a.c_str(), b.c_str()) != 0) {
        err = errno;
        return false;
    }
    return true;
}

bool ReplaceFile(std::string_view from, std::string_view to, int& err) {
    const std::string a = RealPath(from), b = RealPath(to);
    if (Injected(FileOp::Rename, a, err)) return false;
    if (::rename(a.c_str(), b.c_str()) != 0) {
        err = errno;
        return false;
    }
    return true;
}

namespace {
bool& DiskSync() {
    static bool on = true;
    return on;
}
} // namespace

void SetDiskSync(bool on) {
    DiskSync() = on;
}

bool SyncFile(int fd, int& err) {
    if (InjectedFd(FileOp::Sync, fd, err)) return false;
    if (DiskSync() && ::fsync(fd) != 0) {
        err = errno;
        return false;
    }
    return true;
}

bool SyncFolderOf(std::string_view name, int& err) {
    std::string path = RealPath(name);
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (Injected(FileOp::Sync, path, err)) return false;
    if (!DiskSync()) return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) err = errno;
    ::close(fd);
    return ok;
}

bool LinkFile(std::string_view existing, std::string_view newName, int& err) {
    const std::string a = RealPath(existing), b = RealPath(newName);
    if (Injected(FileOp::Link, a, err)) return false;
    if (::link(a.c_str(), b.c_str()) != 0) {
        err = errno;
        return false;
    }
    return true;
}

bool MakeDir(std::string_view name, int& err) {
    std::string path = RealPath(name);
    if (Injected(FileOp::MakeDir, path, err)) return false;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (::mkdir(path.c_str(), 0755) != 0) {
        err = errno;
        return false;
    }
    return true;
}

bool ChangeDir(std::string_view name, int& err) {
    std::string path = RealPath(name);
    if (Injected(FileOp::ChangeDir, path, err)) return false;
    if (::chdir(path.c_str()) != 0) {
        err = errno;
        return false;
    }
    return true;
}

std::string CurrentDir() {
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return ".";
    return buf;
}

bool SetFileAttributes(std::string_view name, int attr, int& err) {
    std::string path = RealPath(name);
    if (Injected(FileOp::SetAttr, path, err)) return false;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        err = errno;
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    mode = (attr & AttrReadOnly) ? (mode & ~0222) : (mode | 0200);
    if (::chmod(path.c_str(), mode) != 0) {
        err = errno;
        return false;
    }
    return true;
}

namespace {
int AttrOf(const struct stat& st, const std::string& leaf) {
    int a = 0;
    if (S_ISDIR(st.st_mode))
        a |= AttrDirectory;
    else
        a |= AttrArchive;
    if (!(st.st_mode & 0200)) a |= AttrReadOnly;
    if (!leaf.empty() && leaf[0] == '.' && leaf != "." && leaf != "..") a |= AttrHidden;
    return a;
}
} // namespace

int GetFileAttributes(std::string_view name) {
    std::string path = RealPath(name);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    size_t slash = path.find_last_of('/');
    return AttrOf(st, slash == std::string::npos ? path : path.substr(slash + 1));
}

bool FileExists(std::string_view name) {
    if (name.empty()) return false;
    std::string path = RealPath(name);
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int64_t SizeOfName(std::string_view name) {
    if (name.empty()) return -1;
    const std::string path = RealPath(name);
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool DirectoryExists(std::string_view name) {
    if (name.empty()) return false;
    std::string path = RealPath(name);
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    auto lower = [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
        if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
        return c;
    };
    // Iterative matcher with backtracking to the last star.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // "NAME.*" also matches a name without an extension.
    if (p + 1 == pattern.size() && pattern[p] == '.') return false;
    if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') return true;
    return p == pattern.size();
}

std::vector<DirEntry> ListDirectory(std::string_view pattern) {
    std::string pat(pattern);
    size_t cut = pat.find_last_of("\\/");
    std::string folder = cut == std::string::npos ? std::string() : pat.substr(0, cut + 1);
    std::string mask = cut == std::string::npos ? pat : pat.substr(cut + 1);
    std::string dir = folder.empty() ? "." : RealPath(folder);
    std::vector<DirEntry> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string leaf = e->d_name;
        std::string leafCp = Utf8ToCp1252(leaf);
        if (!WildcardMatch(mask, leafCp)) continue;
        std::string full = (dir.back() == '/' ? dir : dir + "/") + leaf;
        struct stat st;
        if (stat(full.c_str(), &st) != 0) continue;
        DirEntry de;
        de.name = leafCp;
        de.size = st.st_size;
        de.mtime = st.st_mtime;
        de.attr = AttrOf(st, leaf);
        out.push_back(std::move(de));
    }
    closedir(d);
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

namespace {
// The lock files held by this process, by descriptor: they are deleted when released.
std::map<int, std::string>& HeldLocks() {
    static std::map<int, std::string> held;
    return held;
}

bool SameFile(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
} // namespace

int AcquireInstanceLock(std::string_view name) {
    std::string path = RealPath(name);
    // An instance that ends deletes its lock file while it still holds the lock: a file locked
    // after that is no longer the one of that name, and is opened anew.
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int e = errno;
            ::close(fd);
            return e == EWOULDBLOCK ? kLockHeldElsewhere : -1;
        }
        if (SameFile(fd, path)) {
            HeldLocks()[fd] = path;
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

void ReleaseInstanceLock(int fd) {
    if (fd < 0) return;
    // A clean end leaves no lock file behind.
    auto it = HeldLocks().find(fd);
    if (it != HeldLocks().end()) {
        if (SameFile(fd, it->second)) ::unlink(it->second.c_str());
        HeldLocks().erase(it);
    }
    ::close(fd);
}

void InjectFileFault(const FileFault& fault) {
    const std::lock_guard<std::recursive_mutex> lock(FileTableLock());
    Faults().push_back(fault);
}
void ClearFileFaults() {
    const std::lock_guard<std::recursive_mutex> lock(FileTableLock());
    Faults().clear();
}
void SetFileStepHook(FileStepHook hook) {
    StepHook() = hook;
}

} // namespace vumo::host
