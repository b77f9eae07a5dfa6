/*
 * Fills in the header of a relief and writes a relief held in memory to a file, the header first
 * and then its rows of 16-bit heights.
 */
#include "relief/core/ReliefFile.h"

#include "vectordata/QuietFiles.h"

#include <cstring>

namespace vumo {

void BuildReliefHeader(TReliefHeader& header, uint16_t rows, uint16_t columns, int16_t minHeight,
                       int16_t maxHeight, float pitchX, float pitchY, float zStep, float originX,
                       float originY, float zOffset, std::string_view description) {
    // A relief of 65535 columns is declared with 65534, and the pitch grows by 65535/65534, so
    // that pitch times columns still gives the same width.
    if (columns > 65534) {
        pitchX = pitchX / 65534.0f * static_cast<float>(columns);
        columns = 65534;
    }
    header.Format = 2;
    header.Kind = 0;
    header.Rows = rows;
    header.Columns = columns;
    header.MinHeight = minHeight;
    header.MaxHeight = maxHeight;
    header.PitchX = pitchX;
    header.PitchY = pitchY;
    header.ZStep = zStep;
    header.OriginX = originX;
    header.OriginY = originY;
    header.ZOffset = zOffset;
    header.ZMin = static_cast<float>(minHeight) * zStep;
    header.ZMax = static_cast<float>(maxHeight) * zStep;
    std::memset(header.Reserved, 0, sizeof header.Reserved);
    header.Name.len = 0;
    header.Description = description; // cut to its 63 characters
}

void WriteReliefGrid(const TReliefGrid& grid, std::string_view fileName, bool reverse) {
    TFile f;
    Assign(f, fileName);
    RewriteFileQ(f, 2);
    if (ResultCode != 0) return;
    TReliefHeader header = grid.Header;
    std::memset(header.RowTable, 0, sizeof header.RowTable);
    int32_t written = 0;
    // The file counts in records of 2 bytes, so 64 records make 128 bytes of header and a row
    // takes one record per height. The first error in ResultCode ends the loop.
    BlockWriteQ(f, &header, 64, written);
    const size_t n = grid.Rows.size();
    for (size_t i = 0; i < n && ResultCode == 0; ++i) {
        const auto& row = grid.Rows[reverse ? n - 1 - i : i];
        BlockWriteQ(f, row.data(), static_cast<int32_t>(row.size()), written);
    }
    CloseFileQ(f);
}

} // namespace vumo
