#include "platform/FileWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vumo {

namespace {
std::array<int64_t, 5> Identity(const struct stat& st) {
    return {static_cast<int64_t>(st.st_dev), static_cast<int64_t>(st.st_ino),
            static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
            static_cast<int64_t>(st.st_mtim.tv_nsec)};
}
} // namespace

TFileWatch::~TFileWatch() {
    Stop();
}

void TFileWatch::Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = file_ = folder_ = -1;
    changed_ = true;
}

bool TFileWatch::Start(const std::string& fileName) {
    Stop();
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(fileName, ec);
    name_ = path.string();
    if (ec || fileName.empty()) return false;
    leaf_ = path.filename().string();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    // The folder tells of the name made anew, removed or renamed; the file of what is done to it.
    folder_ = inotify_add_watch(fd_, path.parent_path().c_str(),
                                IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    file_ = inotify_add_watch(
        fd_, path.c_str(), IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF);
    if (folder_ < 0 || file_ < 0) {
        Stop();
        return false;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        Stop();
        return false;
    }
    identity_ = Identity(st);
    changed_ = false;
    return true;
}

bool TFileWatch::Unchanged() {
    if (changed_) return false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // nothing more to tell (EAGAIN)
        for (ssize_t at = 0; at < n;) {
            inotify_event e;
            std::memcpy(&e, buffer + at, sizeof e);
            const char* name = buffer + at + sizeof e;
            if ((e.mask & IN_Q_OVERFLOW) || e.wd == file_ ||
                (e.wd == folder_ && e.len > 0 && leaf_ == name))
                changed_ = true;
            at += static_cast<ssize_t>(sizeof e + e.len);
        }
    }
    // The name may have come to stand for another file without an event for the folder watched
    // (a folder on the way renamed): the file it names now must be the one watched.
    struct stat st {};
    if (!changed_ && (stat(name_.c_str(), &st) != 0 || Identity(st) != identity_)) changed_ = true;
    return !changed_;
}

} // namespace vumo
