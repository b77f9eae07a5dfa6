// Files of bytes for the relief exchange formats: a whole file read into memory and a buffered
// writer, both through the quiet wrappers, so that a failure only ends the transfer and the engine
// decides what it means.
#pragma once

#include "platform/RunTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

// The whole file; false when it cannot be opened or read whole.
bool ReadExchangeFile(std::string_view name, std::string& bytes);

// Writes through a buffer of 1 MiB. Failed() tells whether any write (or the creation) failed.
class TExchangeWriter {
  public:
    TExchangeWriter() = default;
    TExchangeWriter(const TExchangeWriter&) = delete;
    TExchangeWriter& operator=(const TExchangeWriter&) = delete;
    ~TExchangeWriter();
    bool Create(std::string_view name);
    void Write(const void* data, size_t n);
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    // Bytes written so far (the buffer included).
    int64_t Position() const { return flushed_ + int64_t(buffer_.size()); }
    // Overwrites bytes already written at the given position.
    void WriteAt(int64_t at, const void* data, size_t n);
    // Flushes and closes; false when anything failed.
    bool Close();
    bool Failed() const { return failed_; }

  private:
    void Flush();
    TFile file_{};
    bool open_ = false, failed_ = false;
    int64_t flushed_ = 0;
    std::string buffer_;
};

} // namespace vumo
