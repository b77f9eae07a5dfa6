/*
 * Converts between scanner point text and int16 relief grids. Reading collects the header into
 * THeaderValues, turns it into the relief header, then takes one number per line and rescales it
 * from 1/32767 of the full range to height steps. The grid goes to the relief file only after the
 * whole text has parsed. Writing runs the other way: the span between the lowest and highest
 * measured heights fixes the full range, the header is printed, and the heights follow as
 * distances from the lowest. Both directions hold values to 0..32767 and look for a cancel after
 * each row.
 */
#include "relief/exchange/ScannerPointFile.h"

#include "platform/Rounding.h"
#include "relief/exchange/ExchangeBytes.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vumo {

namespace {

// Rows and columns end up in uint16_t header fields, so a count within this limit survives the
// cast unchanged.
constexpr int32_t kMaxCount = 65534;
constexpr double kFullScale = 32767;

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E';
}

// The first run of number characters from the given index on, converted whole.
bool FirstNumber(std::string_view line, size_t from, double& value) {
    size_t start = from;
    while (start < line.size() && !IsNumberChar(line[start])) ++start;
    if (start >= line.size()) return false;
    size_t end = start;
    while (end < line.size() && IsNumberChar(line[end])) ++end;
    std::string_view run = line.substr(start, end - start);
    // from_chars takes no leading plus, so one is dropped: "+5" reads as 5. A plus before another
    // sign stays, which makes "+-5" fail instead of reading as -5. The whole run must convert, so
    // "1.5.2" and "12-3" are refused too.
    if (run.size() > 1 && run[0] == '+' && run[1] != '-' && run[1] != '+') run.remove_prefix(1);
    const auto r = std::from_chars(run.data(), run.data() + run.size(), value);
    return r.ec == std::errc() && r.ptr == run.data() + run.size() && std::isfinite(value);
}

bool StartsWith(std::string_view line, std::string_view key) {
    return line.substr(0, key.size()) == key;
}

// The steps have defaults and may be absent from the header. Range, rows and columns start at 0,
// which the final check in ReadHeader refuses, so 0 stands for "not given".
struct THeaderValues {
    double stepX = 0.001, stepY = 0.001, rangeMm = 0;
    int32_t rows = 0, columns = 0;
};

bool StepValid(double v) {
    return v >= 0.00001 && v <= 100;
}
bool RangeValid(double mm) {
    return mm >= 0.00001 && mm < 1000;
}
bool CountValid(double v) {
    return v >= 1 && v <= kMaxCount;
}

// Reads the header up to "**"; false with a value out of range.
bool ReadHeader(TExchangeLines& lines, THeaderValues& h) {
    std::string line;
    while (lines.Next(line)) {
        if (line.empty()) continue;
        if (StartsWith(line, "**")) break;
        double v = 0;
        // Index 4 is the X or Y that tells the two keys apart, and the number search starts at 10,
        // just past the "=".
        if (StartsWith(line, "ScanXStep") || StartsWith(line, "ScanYStep")) {
            if (!FirstNumber(line, 10, v) || !StepValid(v)) return false;
            (line[4] == 'X' ? h.stepX : h.stepY) = v;
        } else if (StartsWith(line, "FullRange")) {
            // The file gives the range in µm while the relief needs mm: 10000 becomes 10.
            if (!FirstNumber(line, 10, v) || !RangeValid(v / 1000)) return false;
            h.rangeMm = v / 1000;
        } else if (StartsWith(line, "NumberDataLines")) {
            if (!FirstNumber(line, 16, v) || !CountValid(v)) return false;
            h.rows = int32_t(v);
        } else if (StartsWith(line, "NumberDataInLine")) {
            if (!FirstNumber(line, 17, v) || !CountValid(v)) return false;
            h.columns = int32_t(v);
        }
    }
    return h.rows >= 1 && h.columns >= 1 && RangeValid(h.rangeMm);
}

std::string Fixed4(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    return buffer;
}

} // namespace

TScannerError ParseScannerPointText(std::string_view text, TReliefGrid& grid, TProgress& progress) {
    grid = TReliefGrid();
    if (text.size() < 2) return TScannerError::Missing;
    TExchangeLines lines(text);
    THeaderValues h;
    if (!ReadHeader(lines, h)) return TScannerError::BadHeader;
    TReliefHeader& header = grid.Header;
    header = TReliefHeader();
    header.Format = 2;
    header.Kind = 0;
    header.Rows = uint16_t(h.rows);
    header.Columns = uint16_t(h.columns);
    header.ZStep = ChooseZStep(float(h.rangeMm));
    header.MinHeight = 0;
    header.MaxHeight = int16_t(std::clamp<int64_t>(RoundEven(h.rangeMm / header.ZStep), 0, 32767));
    header.PitchX = float(h.stepX);
    header.PitchY = float(h.stepY);
    header.ZMin = 0;
    header.ZMax = float(h.rangeMm);
    // Height steps per raw unit. With a 10 mm range and a 0.001 mm step, raw 32767 becomes 10000
    // steps, the same as MaxHeight, and raw 16384 becomes 5000.
    const double scale = h.rangeMm / kFullScale / header.ZStep;
    const int64_t total = int64_t(text.size());
    // Progress counts millionths of the text consumed. The product needs 64 bits, as it leaves the
    // int32 range after about 2 KB; total is at least 2 here, so it can be divided by.
    const auto at = [&] { return int32_t(int64_t(lines.Position()) * 1000000 / total); };
    progress.Begin(1000000);
    std::string line;
    for (int32_t r = 0; r < h.rows; ++r) {
        std::vector<int16_t> row(size_t(h.columns), 0);
        for (int32_t c = 0; c < h.columns; ++c) {
            double v = 0;
            // Lines without a usable first number are passed over and do not count as points.
            // Whatever follows the first number is ignored, so "123 / 50" gives 123.
            bool found = false;
            while (!found && lines.Next(line)) found = FirstNumber(line, 0, v);
            if (!found) return TScannerError::DataShort;
            const double value = std::clamp<double>(RoundHalfEven(v), 0, kFullScale);
            row[size_t(c)] = int16_t(std::clamp<int64_t>(RoundEven(value * scale), 0, 32767));
        }
        // Only complete rows are added, so after DataShort the grid holds fewer rows than
        // Header.Rows says.
        grid.Rows.push_back(std::move(row));
        progress.Step(at());
        if (progress.Cancelled()) return TScannerError::Cancelled;
    }
    return TScannerError::None;
}

TScannerError ReadScannerPointFile(std::string_view scannerFile, std::string_view reliefFile,
                                   TProgress& progress) {
    std::string text;
    if (!FileExistsQ(scannerFile)) return TScannerError::Missing;
    if (!ReadExchangeFile(scannerFile, text)) return TScannerError::CannotOpen;
    TReliefGrid grid;
    const TScannerError e = ParseScannerPointText(text, grid, progress);
    if (e != TScannerError::None) return e;
    return WriteAnyReliefGrid(grid, reliefFile, false) ? TScannerError::None
                                                       : TScannerError::CannotCreate;
}

TScannerDistanceRange ScannerDistanceRange(const TReliefGrid& distances) {
    TScannerDistanceRange range;
    int16_t lowest = 0, highest = 0;
    // Without a measured point Microns stays 0, which WriteScannerPointFile reports as NoRange.
    if (!GridHeightRange(distances, lowest, highest)) return range;
    range.Lowest = lowest, range.Highest = highest;
    // The nearest point is distance 0; a flat relief still gets the smallest range the reader
    // takes, so that it comes back flat. A whole number of µm stays that number, whatever the
    // single-precision step adds.
    const double um =
        std::ceil(double(highest - lowest) * double(distances.Header.ZStep) * 1000 * (1 - 1e-6));
    // Heights -200 to 300 at a step of 0.01 mm span 5000 µm; the small reduction makes that
    // 4999.995 and the ceiling restores 5000. A span of 2e9 or more yields 0, since it is kept out
    // of the int32 cast.
    range.Microns = um < 1 ? 1 : um < 2e9 ? int32_t(um) : 0;
    return range;
}

TScannerError WriteScannerPointFile(const TReliefGrid& distances, std::string_view fileName,
                                    const TScannerStamp& stamp, TProgress& progress) {
    const TReliefHeader& h = distances.Header;
    const TScannerDistanceRange range = ScannerDistanceRange(distances);
    const int32_t fullRange = range.Microns;
    // Tested before the output is created, so a relief without a range never touches the file.
    if (fullRange <= 0) return TScannerError::NoRange;
    TExchangeWriter out;
    if (!out.CreateKept(fileName)) return TScannerError::CannotCreate;
    const auto put = [&](std::string_view key, const std::string& value) {
        out.Write(key);
        out.Write(value);
        out.Write("\r\n");
    };
    put("Date=", stamp.Date);
    put("Time=", stamp.Time);
    put("FileType=ASCIIFile", "");
    put("Info1=filtered", "");
    put("Info2=minintensity 1", "");
    put("Info3=0", "");
    put("SavedData=10010000", "");
    put("PositionData=False", "");
    put("SeperationChar=/", "");
    put("DataType=IntegerData", "");
    put("ScanX=", Fixed4(double(h.Columns) * h.PitchX));
    put("ScanY=", Fixed4(double(h.Rows) * h.PitchY));
    put("ScanXStep=", Fixed4(h.PitchX));
    put("ScanYStep=", Fixed4(h.PitchY));
    put("ScanMinDistVal=0.0000", "");
    put("ScanMaxDistVal=", Fixed4(fullRange));
    put("SampleRate=100", "");
    put("Average=1", "");
    put("FullRange=", std::to_string(fullRange));
    put("VisibleDataRow=0", "");
    put("NumberDataLines=", std::to_string(h.Rows));
    put("NumberDataInLine=", std::to_string(h.Columns));
    put("InvalidData=0", "");
    put("Mirror=0", "");
    put("Flip=1", "");
    put("Rotate=0", "");
    put("**", "");
    // Single precision, as the scale has always been taken.
    const float scale = h.ZStep / (float(fullRange) / 1000.0f) * 32767.0f;
    // Steps above the nearest point become raw units. At a step of 0.01 mm and a full range of
    // 5000 µm the scale is about 65.534, so 100 steps give 6553 and 500 give 32767. The clamp
    // catches a result that single precision pushes past the end.
    const auto distance = [&](int32_t v) {
        return std::clamp<int64_t>(RoundEven(double(scale * float(v - range.Lowest))), 0,
                                   int64_t(kFullScale));
    };
    // An empty point is written as the farthest measured point, so that it comes back at the
    // lowest height, never as the highest point.
    const int64_t farthest = distance(range.Highest);
    progress.Begin(h.Rows);
    TScannerError result = TScannerError::None;
    for (int32_t r = 0; r < int32_t(h.Rows); ++r) {
        if (size_t(r) >= distances.Rows.size() || distances.Rows[size_t(r)].size() < h.Columns) {
            // Leaves the loop instead of returning, so that Close below still runs and is told the
            // file is incomplete.
            result = TScannerError::DataShort;
            break;
        }
        const std::vector<int16_t>& row = distances.Rows[size_t(r)];
        for (int32_t c = 0; c < int32_t(h.Columns); ++c) {
            const int16_t v = row[size_t(c)];
            // Measured from the nearest point and held in the range the reader takes.
            const int64_t value = v <= kEmptyReliefHeight ? farthest : distance(v);
            put(std::to_string(value), " / 50");
        }
        progress.Step(r + 1);
        if (progress.Cancelled()) {
            result = TScannerError::Cancelled;
            break;
        }
    }
    // Only a whole file takes the name: after a stop one of the name stays as it was.
    if (!out.Close(result == TScannerError::None) && result == TScannerError::None)
        result = TScannerError::CannotCreate;
    // An earlier DataShort or Cancelled is kept; a failed close is reported only when nothing else
    // went wrong.
    return result;
}

} // namespace vumo
