// Files of bytes for the relief exchange formats: a whole file read into memory and a buffered
// writer, both through the quiet wrappers, so that a failure only ends the transfer and the engine
// decides what it means.
#pragma once

#include "platform/RunTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vumo {

// The lines of a text, LF ended, CR dropped, each kept to 255 characters.
class TExchangeLines {
  public:
    static constexpr size_t kLineLimit = 255;
    explicit TExchangeLines(std::string_view text) : text_(text) {}
    bool Next(std::string& line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line.clear();
        for (size_t i = pos_; i < end && line.size() < kLineLimit; ++i)
            if (text_[i] != '\r') line.push_back(text_[i]);
        pos_ = end + 1;
        return true;
    }
    size_t Position() const { return pos_ < text_.size() ? pos_ : text_.size(); }

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

// The whole file; false when it cannot be opened or read whole.
bool ReadExchangeFile(std::string_view name, std::string& bytes);

// Writes through a buffer of 1 MiB. Failed() tells whether any write (or the creation) failed.
class TExchangeWriter {
  public:
    TExchangeWriter();
    TExchangeWriter(const TExchangeWriter&) = delete;
    TExchangeWriter& operator=(const TExchangeWriter&) = delete;
    // A kept file that was not closed complete is dropped; a work file is closed as it stands.
    ~TExchangeWriter();
    // A work file of the program, through the quiet wrappers.
    bool Create(std::string_view name);
    // A file the user keeps (an export): written whole or not at all (RewriteWholeChecked). It
    // takes the name's place only when Close is told it is complete and every write went to the
    // disk; otherwise a file of that name stays as it was. A failure of the file layer is shown,
    // journaled and left pending.
    bool CreateKept(std::string_view name);
    void Write(const void* data, size_t n);
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    // Room for n bytes (at most 1 MiB) after those written, for records made in place instead of
    // copied in: Commit(k) then takes the first k of them. Nothing else is written in between.
    char* Room(size_t n);
    void Commit(size_t n) { used_ += n; }
    // Bytes written so far (the buffer included).
    int64_t Position() const { return flushed_ + int64_t(used_); }
    // Overwrites bytes already written at the given position.
    void WriteAt(int64_t at, const void* data, size_t n);
    // Flushes and closes; false when anything failed. A kept file that is not complete (a
    // cancel, a source that ended early) is dropped.
    bool Close(bool complete = true);
    bool Failed() const { return failed_; }

  private:
    void Flush();
    void Put(const char* data, size_t n);
    void Begin();
    TFile file_{};
    bool open_ = false, failed_ = false, kept_ = false;
    int64_t flushed_ = 0;
    std::unique_ptr<char[]> buffer_; // 1 MiB, made once
    size_t used_ = 0;
};

} // namespace vumo
