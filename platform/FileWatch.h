// Whether a file is still as it was when watched: the system tells of every write to it, of its
// attributes or size changing and of its name being removed, renamed or made anew, so that what
// was computed from the file can be kept until then without reading the file again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vumo {

class TFileWatch {
  public:
    TFileWatch() = default;
    ~TFileWatch();
    TFileWatch(const TFileWatch&) = delete;
    TFileWatch& operator=(const TFileWatch&) = delete;

    // Starts watching the file (before it is read, so that no change slips between); false when
    // the system cannot watch it, and then the file counts as changed.
    bool Start(const std::string& fileName);
    // True while nothing has touched the file since Start.
    bool Unchanged();
    // The file's name made absolute.
    const std::string& FileName() const { return name_; }

  private:
    void Stop();
    int fd_ = -1, file_ = -1, folder_ = -1;
    std::string name_, leaf_;
    std::array<int64_t, 5> identity_{}; // device, inode, size and time of the last change
    bool changed_ = true;
};

} // namespace vumo
