// The buffered text output of the text writers (the exchange formats, the machine dialects): lines
// (CR LF appended) are collected in a buffer of fixed size that goes out as one block whenever the
// next line would not fit, so that no line is split between two writes. The sink is a file or, for
// tests, a string.
#pragma once

#include "platform/H3SYS_files.h"

#include <functional>
#include <string>
#include <string_view>

namespace vumo {

// The block size of most text writers.
constexpr size_t kOutBuffer = 5000;

class TTextBlockOut {
  public:
    // The sink takes a block and says whether all of it was stored.
    using TSink = std::function<bool(const char*, size_t)>;
    TTextBlockOut(size_t capacity, TSink sink) : capacity_(capacity), sink_(std::move(sink)) {
        buf_.reserve(capacity);
    }
    // A sink that writes to an open file (a short write has been reported by the file layer).
    static TSink FileSink(TFile& file) {
        return [&file](const char* data, size_t n) {
            uint32_t put = 0;
            BlockWriteLongChecked(file, data, static_cast<uint32_t>(n), put);
            return put == n;
        };
    }
    // A sink that collects everything in a string.
    static TSink StringSink(std::string& text) {
        return [&text](const char* data, size_t n) {
            text.append(data, n);
            return true;
        };
    }

    void Line(std::string_view text) {
        std::string line(text);
        line += "\r\n";
        Text(line);
    }
    // Text without a line end; a line is given whole to Line, so it is never split.
    void Text(std::string_view text) {
        if (!buf_.empty() && buf_.size() + text.size() >= capacity_) Flush();
        buf_.append(text);
    }
    void Flush() {
        if (buf_.empty()) return;
        if (!sink_(buf_.data(), buf_.size())) failed_ = true;
        buf_.clear();
    }
    bool Failed() const { return failed_; }

  private:
    size_t capacity_;
    TSink sink_;
    std::string buf_;
    bool failed_ = false;
};

} // namespace vumo
