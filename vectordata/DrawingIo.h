// Whole-file and streamed record access for the drawing modules: a file read into memory, a file
// written from memory (new or appended), and a reader and writer that move records in large
// blocks. Failures go through the guarded wrappers; the functions say whether they succeeded.
#pragma once

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// A missing file reads as empty (true); a file that cannot be read gives false.
bool LoadRecords(std::string_view name, std::vector<TVectorRecord>& out);
// Writes n records as a new file or appended; false on any failure or a short write.
bool SaveRecords(std::string_view name, const TVectorRecord* recs, size_t n, bool append);
inline bool SaveRecords(std::string_view name, const std::vector<TVectorRecord>& v, bool append) {
    return SaveRecords(name, v.data(), v.size(), append);
}
bool LoadBytes(std::string_view name, std::string& out);
// A whole file in memory that is not filled before the file is read into it: a drawing file of
// many megabytes is read once and only looked at.
struct TFileBytes {
    std::unique_ptr<char[]> Data;
    size_t Size = 0;
    const char* data() const { return Data.get(); }
    size_t size() const { return Size; }
    operator std::string_view() const { return {Data.get(), Size}; }
};
bool LoadBytes(std::string_view name, TFileBytes& out);
bool SaveBytes(std::string_view name, const void* data, size_t n);
// Creates an output file of bytes, written whole (closing it puts it in the place of the old file
// of its name, see RewriteWholeChecked); false when it could not be created (the file layer has
// shown and journaled why).
bool CreateOutputFile(TFile& file, std::string_view name);
// Reads a whole outside file; false when it cannot be read.
bool LoadImportFile(std::string_view name, std::string& bytes);
// The same for the imports that tell the user so: false after the box of message 2042.
bool LoadImportFileOrTell(std::string_view name, std::string& bytes);

// Reads a record file from the start in blocks.
class TRecordReader {
  public:
    explicit TRecordReader(std::string_view name);
    ~TRecordReader();
    bool Ok() const { return ok_; }
    // The next block (at most max records); an empty result at the end.
    size_t Next(TVectorRecord* buf, size_t max);
    int64_t Count() const { return count_; }
    void Close();

  private:
    TFile f_;
    bool ok_ = false, open_ = false;
    int64_t count_ = 0;
};

// Writes a new record file (or appends) through a block buffer.
class TRecordWriter {
  public:
    TRecordWriter(std::string_view name, bool append);
    ~TRecordWriter();
    bool Ok() const { return ok_; }
    void Put(const TVectorRecord& r) {
        buf_.push_back(r);
        if (buf_.size() >= kBlock) Flush();
    }
    void Put(const TVectorRecord* r, size_t n);
    void Flush();
    bool Close(); // false when any write came up short
    int64_t Written() const { return written_; }

  private:
    static constexpr size_t kBlock = 65536;
    TFile f_;
    std::vector<TVectorRecord> buf_;
    bool ok_ = false, open_ = false;
    int64_t written_ = 0;
};

} // namespace vumo
