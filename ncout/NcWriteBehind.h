// The NC program's bytes written to its file by a thread of their own, so that the writer goes on
// building blocks while the system copies the last buffer into the file. One buffer is in flight
// at a time; a failed write is told to the writer at its next hand-over or at the end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace vumo {

class TNcWriteBehind {
  public:
    explicit TNcWriteBehind(int fd);
    ~TNcWriteBehind(); // waits for the last buffer
    TNcWriteBehind(const TNcWriteBehind&) = delete;
    TNcWriteBehind& operator=(const TNcWriteBehind&) = delete;

    // Hands over the first size bytes of the full buffer, once the buffer before them is
    // written, and gives back in its place the buffer written before (as large), to be filled
    // next: the bytes are not copied. False (with the system's error number in err) when a write
    // has failed; nothing more is written then, and the full buffer stays the caller's.
    bool Submit(std::vector<char>& full, size_t size, int& err);
    // Waits until everything handed over is written; false as Submit.
    bool Drain(int& err);

  private:
    void Run();

    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<char> buffer_;
    size_t size_ = 0; // of buffer_, the bytes to write
    bool busy_ = false, stop_ = false, failed_ = false;
    int error_ = 0;
    std::thread thread_; // last: it starts once everything above is in place
};

} // namespace vumo
