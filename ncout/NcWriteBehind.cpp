#include "ncout/NcWriteBehind.h"

#include "platform/host/HostFiles.h"

namespace vumo {

TNcWriteBehind::TNcWriteBehind(int fd) : fd_(fd), thread_([this] { Run(); }) {}

TNcWriteBehind::~TNcWriteBehind() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool TNcWriteBehind::Submit(std::vector<char>& full, size_t size, int& err) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (failed_) {
        err = error_;
        return false;
    }
    buffer_.swap(full);
    full.resize(buffer_.size()); // the first time: a buffer of its own for the caller
    size_ = size;
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool TNcWriteBehind::Drain(int& err) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    err = error_;
    return !failed_;
}

void TNcWriteBehind::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || stop_; });
        if (!busy_) return; // stopped with nothing left to write
        // The buffer is the thread's own while busy: it is written without the lock.
        lock.unlock();
        int err = 0;
        const int64_t n = host::WriteFile(fd_, buffer_.data(), size_, err);
        lock.lock();
        if (n != static_cast<int64_t>(size_) && !failed_) {
            failed_ = true;
            error_ = err;
        }
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace vumo
