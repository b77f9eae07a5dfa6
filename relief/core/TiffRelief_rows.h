// What the TIFF and RAW height map writers share: int16 relief files read row by row and heights
// scaled to 16-bit samples over the relief's range.
#pragma once

#include "platform/H3SYS_files.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Heights v to samples round((v - lowest) x 65535 / (highest - lowest)), halves to even, limited
// to 0 .. 65535; a range of one height gives 0 for every point.
class TReliefSampleScale {
  public:
    TReliefSampleScale(int16_t lowest, int16_t highest);
    uint16_t operator()(int16_t v) const;

  private:
    double lowest_, factor_;
};

// An int16 relief file opened through the guarded wrappers, its rows read top row first.
class TInt16ReliefRows {
  public:
    TInt16ReliefRows() = default;
    TInt16ReliefRows(const TInt16ReliefRows&) = delete;
    TInt16ReliefRows& operator=(const TInt16ReliefRows&) = delete;
    ~TInt16ReliefRows();
    // False when the file cannot be read or holds no int16 relief with rows and columns.
    bool Open(std::string_view reliefFile);
    // The next Columns heights; false when the file ends before them.
    bool Next(int16_t* row);
    const TReliefHeader& Header() const { return header_; }

  private:
    TFile file_{};
    bool open_ = false;
    TReliefHeader header_;
};

// The lowest height of the samples' range: the header's, or, when that counts the empty points
// (-32767), the lowest height of the file's rows, so that the heights keep the whole range.
int16_t SampleRangeLowest(std::string_view reliefFile, const TReliefHeader& header);

} // namespace vumo
