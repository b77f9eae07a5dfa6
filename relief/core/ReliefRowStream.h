// Relief files read and written a row at a time, for the kernels that stream a relief from one
// file into another, and the named errors those kernels return.
#pragma once

#include "platform/RunTime.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

enum class TReliefKernelError : uint8_t {
    None,
    Cancelled,    // the user stopped it: no target is left behind, a grid is as it was
    CannotRead,   // the source is missing, holds no relief, or is shorter than its header says
    NotInt16,     // the kernel works on int16 heights and the source holds float heights
    TooSmall,     // fewer rows or columns than the kernel needs: nothing was done
    TooLarge,     // the result would have more rows or columns than a relief can hold
    NothingToCut, // the box or region holds no grid point
    BadSetting,   // a setting outside its range (a factor, a kernel size)
    CannotWrite,  // the target could not be written whole: it is removed
};

// The source side: the header as stored (only origins, pitches and Z step repaired; the kind is
// the stored one), then the rows in file order.
class TReliefRowReader {
  public:
    TReliefRowReader() = default;
    TReliefRowReader(const TReliefRowReader&) = delete;
    TReliefRowReader& operator=(const TReliefRowReader&) = delete;
    ~TReliefRowReader();
    // Opens the file and reads its header; CannotRead when it is missing, has no rows or columns,
    // or is shorter than its rows.
    TReliefKernelError Open(std::string_view fileName);
    const TReliefHeader& Header() const { return header_; }
    bool IsFloat() const;
    // The next row of Columns values of the stored kind (int16 or float); false at a failed read.
    bool Read(void* row);
    const std::string& Name() const { return name_; }

  private:
    TFile file_;
    std::string name_;
    bool open_ = false;
    TReliefHeader header_{};
    int32_t rowBytes_ = 0;
};

// The target side: created with its header, rows appended, the header rewritten at the end when
// the range was found on the way. A target that is not finished is removed.
class TReliefRowWriter {
  public:
    TReliefRowWriter() = default;
    TReliefRowWriter(const TReliefRowWriter&) = delete;
    TReliefRowWriter& operator=(const TReliefRowWriter&) = delete;
    ~TReliefRowWriter();
    // BadSetting when the target names the source (the host matches names in any letter case).
    TReliefKernelError Create(std::string_view fileName, const TReliefHeader& header,
                              std::string_view sourceName = {});
    // Columns values of the header's kind.
    bool Write(const void* row);
    // Writes the header over the one written at creation (the row size must stay).
    bool RewriteHeader(const TReliefHeader& header);
    // Closes the file: None when every write went through, else CannotWrite (and it is removed).
    TReliefKernelError Finish();
    // Closes and removes the file.
    void Abandon();

  private:
    TFile file_;
    std::string name_;
    bool open_ = false, failed_ = false;
    int32_t rowBytes_ = 0;
};

// Bytes of one row of the header's kind.
int32_t ReliefRowBytes(const TReliefHeader& header);

} // namespace vumo
