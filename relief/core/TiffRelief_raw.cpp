// RAW height files, the outside converter that turns pictures into them and back, and the choice
// between the converter and the program's own TIFF reader and writer.
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/RunTime.h"
#include "relief/core/TiffRelief.h"
#include "relief/core/TiffRelief_rows.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

constexpr char kImageConverter[] = "ImageConvert.exe";

// The converter started hidden on the file, and waited for: its name and the file's, each in
// double quotes, with the switch -i: before the file.
void RunImageConverter(std::string_view file) {
    Str255 line("\"");
    line += kImageConverter;
    line += "\" -i:\"";
    line += file;
    line += "\"";
    RunProgramWait(line, true);
}

// A resolution that is no positive number counts as none.
double Resolution(double r) {
    // NaN fails the first test and infinity the second; the third turns away a number so small
    // that the pitch 25.4 / r would overflow, such as 1e-308.
    return r > 0 && std::isfinite(r) && std::isfinite(25.4 / r) ? r : 0;
}

// ImportReliefPicture's status stays 0 on this path, so a failed conversion shows only in the
// empty relief file.
void ImportTiffByConverter(std::string_view pictureFile, std::string_view reliefFile,
                           TProgress& progress) {
    // The work goes on in a copy because the truncation below writes into the TIFF, and the user's
    // picture must stay as it is.
    CopyOrAppendFile(pictureFile, kConverterTiffFile, false);
    bool severalImages = false;
    TruncateTiffToFirstImage(kConverterTiffFile, severalImages);
    RunImageConverter(kConverterTiffFile);
    // No result, or one that cannot hold a picture, leaves no relief behind either.
    if (FileSizeBytes(kConverterRawFile) > 256)
        ImportRawRelief(kConverterRawFile, reliefFile, PathPart(pictureFile, 'N').view(),
                        severalImages, progress);
    else
        CreateEmptyFile(reliefFile);
    // A RAW file left behind would pass the size test above for the next picture if the converter
    // then wrote none.
    DeleteFileIfExists(kConverterRawFile);
    DeleteFileIfExists(kConverterTiffFile);
}

bool ExportByConverter(std::string_view reliefFile, std::string_view pictureFile) {
    const Str255 raw = ReplaceExtension(pictureFile, ".raw");
    WriteRawRelief(reliefFile, raw.view());
    // The size decides whether there is anything to convert: with 32 bytes of header and 2 a
    // sample, 112 samples make exactly 256 bytes and are refused, 113 are enough.
    const bool written = FileSizeBytes(raw.view()) > 256;
    if (written) RunImageConverter(raw.view());
    DeleteFileIfExists(raw.view());
    return written;
}

} // namespace

bool IsImageConverterPresent() {
    return FileSizeBytes(kImageConverter) > 100000;
}

// The relief header is written twice: first with the announced rows and the widest range, to hold
// its place, then again over it once the rows read and their true range are known.
bool ImportRawRelief(std::string_view rawFile, std::string_view reliefFile,
                     std::string_view description, bool severalImages, TProgress& progress) {
    TFile in;
    if (!ResetFileForReading(in, rawFile, 1)) {
        CreateEmptyFile(reliefFile);
        return false;
    }
    TRawHeightHeader raw;
    std::memset(&raw, 0, sizeof raw);
    uint16_t got = 0;
    BlockReadChecked(in, &raw, sizeof raw, got);
    // A relief has at most 65535 points a row and 65535 rows; a wider file would be misread.
    if (got != sizeof raw || raw.Width <= 1 || raw.Height <= 1 || raw.Width > 65535 ||
        raw.Height > 65535) {
        CloseFileChecked(in);
        CreateEmptyFile(reliefFile);
        return false;
    }
    const bool narrow = raw.SampleType == 1;
    double resolutionX = Resolution(raw.ResolutionX), resolutionY = Resolution(raw.ResolutionY);
    // With X missing and Y at 300, several images give 300 for both, a single image 508 for both,
    // which is a pitch of 0.05 mm. A missing Y always leads to 508.
    if (resolutionX == 0 && severalImages) resolutionX = resolutionY;
    if (resolutionX == 0 || resolutionY == 0) resolutionX = resolutionY = 508;
    TReliefHeader header;
    BuildTiffReliefHeader(header, uint16_t(raw.Height), uint16_t(raw.Width), description, 0, 0, 0,
                          narrow ? 0.01f : 0.0001f, float(25.4 / resolutionX),
                          float(25.4 / resolutionY), narrow ? 0 : -32768, narrow ? 255 : 32767);
    TFile out;
    AssignFileChecked(out, reliefFile);
    // Counts on this file are in units of two bytes, so the 64 written for the header are 128
    // bytes and a row takes one unit a height.
    RewriteWholeChecked(out, 2);
    uint16_t written = 0;
    BlockWriteChecked(out, &header, 64, written);
    const uint32_t sampleSize = narrow ? 1 : 2;
    std::vector<uint8_t> samples(size_t(raw.Width) * sampleSize);
    std::vector<int16_t> row(raw.Width);
    // The reversed start values last until a first whole row is read; the test lowest <= highest
    // below relies on that.
    int16_t lowest = 32767, highest = -32768;
    uint32_t rows = 0;
    bool cancelled = false;
    progress.Begin(int32_t(raw.Height));
    for (; rows < raw.Height; ++rows) {
        if (progress.Cancelled()) {
            cancelled = true;
            break;
        }
        uint32_t read = 0;
        BlockReadLongChecked(in, samples.data(), uint32_t(samples.size()), read);
        // A row cut off by the end of the file is dropped whole, so rows counts complete rows
        // only.
        if (read < samples.size()) break;
        for (uint32_t c = 0; c < raw.Width; ++c) {
            // Wide samples come low byte first. The division cuts towards zero: 0 gives -16384,
            // 65535 gives 16383, and 32767, 32768 and 32769 all give 0.
            const int32_t s = narrow ? samples[c] : samples[2 * c] | samples[2 * c + 1] << 8;
            const auto v = int16_t(narrow ? s : (s - 32768) / 2);
            row[c] = v;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        // The count is the header's and not raw.Width: for 65535 columns the header holds 65534,
        // and the last height of each row read is left out.
        BlockWriteChecked(out, row.data(), header.Columns, written);
        progress.Step(int32_t(rows) + 1);
    }
    CloseFileChecked(in);
    // A file that ends early gives the rows it holds, so that the header never claims more.
    header.Rows = uint16_t(rows);
    if (lowest <= highest) header.MinHeight = lowest, header.MaxHeight = highest;
    SeekChecked(out, 0);
    BlockWriteChecked(out, &header, 64, written);
    // A cancelled reading leaves no relief at all.
    const bool complete = !cancelled && rows > 0;
    CloseWholeChecked(out, complete);
    // Closing with complete false does not empty a relief that already had this name, so that is
    // done here.
    if (!complete) CreateEmptyFile(reliefFile);
    return complete;
}

bool WriteRawRelief(std::string_view reliefFile, std::string_view rawFile) {
    TInt16ReliefRows relief;
    if (!relief.Open(reliefFile)) return false;
    const TReliefHeader& h = relief.Header();
    TRawHeightHeader raw;
    raw.Width = h.Columns;
    raw.Height = h.Rows;
    raw.ResolutionX = 25.4 / double(h.PitchX);
    raw.ResolutionY = 25.4 / double(h.PitchY);
    TFile out;
    AssignFileChecked(out, rawFile);
    if (!GuardedCall([&] { RewriteWholeChecked(out, 1); })) return false;
    uint32_t written = 0;
    BlockWriteLongChecked(out, &raw, sizeof raw, written);
    // The lowest height becomes sample 0 and the highest 65535, and the RAW header has no field
    // for the range, so the absolute heights cannot be got back from the file. With a range of 0
    // .. 13107 the factor is 5, and height 100 becomes 500, stored as the bytes F4 01.
    const TReliefSampleScale scale(SampleRangeLowest(reliefFile, h), h.MaxHeight);
    std::vector<int16_t> row(h.Columns);
    std::vector<uint8_t> samples(size_t(h.Columns) * 2);
    bool whole = true;
    for (uint32_t r = 0; r < h.Rows && whole; ++r) {
        whole = relief.Next(row.data());
        if (!whole) break;
        for (size_t c = 0; c < row.size(); ++c) {
            const uint16_t s = scale(row[c]);
            samples[2 * c] = uint8_t(s), samples[2 * c + 1] = uint8_t(s >> 8);
        }
        BlockWriteLongChecked(out, samples.data(), uint32_t(samples.size()), written);
    }
    // The close stands first in the condition so that it also runs when a row was missing.
    return CloseWholeChecked(out, whole) && whole;
}

void ImportReliefPicture(std::string_view pictureFile, std::string_view reliefFile, uint8_t mode,
                         int16_t& status, TProgress& progress) {
    status = 0;
    if (pictureFile.empty()) return;
    // Mode 1 never looks for the converter. In mode 2 without it neither branch below runs: the
    // status is 0 and the relief file stays untouched.
    const bool converter = mode != 1 && IsImageConverterPresent();
    if (converter) {
        ImportTiffByConverter(pictureFile, reliefFile, progress);
    } else if (mode != 2) {
        ImportTiffRelief(pictureFile, reliefFile, PathPart(pictureFile, 'N').view(), status);
        // Callers see no relief when the picture was not converted.
        if (status != 0) CreateEmptyFile(reliefFile);
    }
}

void ImportReliefPicture(std::string_view pictureFile, std::string_view reliefFile, uint8_t mode,
                         int16_t& status) {
    TNoProgress progress;
    ImportReliefPicture(pictureFile, reliefFile, mode, status, progress);
}

bool ExportReliefPicture(std::string_view reliefFile, std::string_view pictureFile, uint8_t mode) {
    if (pictureFile.empty()) return false;
    // Once the converter is chosen its result is final; a failure does not fall back to the
    // program's own TIFF writer.
    if (mode != 1 && IsImageConverterPresent()) return ExportByConverter(reliefFile, pictureFile);
    return mode != 2 && ExportTiffRelief(reliefFile, pictureFile);
}

} // namespace vumo
