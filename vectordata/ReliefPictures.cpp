/*
 * Turns BMP, GIF and JPEG pictures into relief files, with grey values or palette indexes as
 * heights. A picture is first checked and its pixel pitch worked out, then a header is built, and
 * the rows go through one shared writer that fills in the height range at the end. The general
 * route decodes to a grey raster and can ask the caller to accept the size; the direct BMP route
 * copies 8-bit pixels unchanged. When the target is the work relief, a refused picture leaves it
 * alone, and a failed write brings back its backup.
 */
#include "vectordata/ReliefPictures.h"

#include "platform/FileUtils.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/HImage.h"
#include "vectordata/ImportFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace vumo {

namespace {

constexpr uint16_t kUnsupportedBmp = 26, kWriteFailed = 8;

// Builds the value from the highest byte down: 10 27 00 00 (hex) gives 0x2710, or 10000. The casts
// stop a signed char from spreading its sign bit. Like the two readers below, it checks no bounds,
// so callers must test the size first.
uint32_t Le32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

uint16_t Le16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}

uint16_t Be16(std::string_view b, size_t at) {
    return static_cast<uint16_t>((static_cast<uint8_t>(b[at]) << 8) |
                                 static_cast<uint8_t>(b[at + 1]));
}

// Makes a key for comparing only, so that names differing in case or slash direction match. The
// uint8_t cast is needed because toupper is undefined for negative char values.
std::string UpperSlashed(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        c = c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<uint8_t>(c)));
    return s;
}

Str255 WorkReliefName() {
    return Program.WorkFolder + std::string_view(kWorkReliefFile);
}

Str255 WorkReliefBackup() {
    return Program.WorkFolder + std::string_view(kWorkReliefBackupFile);
}

} // namespace

bool IsWorkReliefTarget(std::string_view relief) {
    return UpperSlashed(relief) == UpperSlashed(WorkReliefName().view());
}

// Leaves the current work relief untouched; any other target becomes an empty file, so no older
// relief remains there to be taken for the new one.
void RefusePictureRelief(std::string_view relief) {
    if (!IsWorkReliefTarget(relief)) CreateEmptyFile(relief);
}

bool WritePictureRelief(std::string_view relief, TReliefHeader& header, bool rangeFromZero,
                        const std::function<void(int32_t, std::vector<int16_t>&)>& row) {
    const bool work = IsWorkReliefTarget(relief);
    // 128 bytes is the header alone, so a file of that size or less holds no heights and must not
    // push out the existing backup.
    if (work && FileSizeBytes(relief) > 128) {
        // Only now, with the picture known to be good, the relief before becomes the backup.
        const Str255 backup = WorkReliefBackup();
        DeleteFileIfExists(backup.view());
        RenameFileIfExists(relief, backup.view());
    }
    TFile f;
    Assign(f, relief);
    ResultCode = 0;
    // The record size is 2 bytes, so the counts below are 16-bit values: 64 for the header and
    // Columns for a row.
    RewriteFileQ(f, 2);
    int32_t written = 0;
    // This first header only holds the place; the height range is known once the rows have passed.
    BlockWriteQ(f, &header, 64, written);
    bool complete = ResultCode == 0 && written == 64;
    std::vector<int16_t> values(header.Columns);
    int16_t lo = 32767, hi = -32767;
    for (int32_t r = 0; r < header.Rows && complete; ++r) {
        // The same buffer serves each row, so the callback must fill every column or values of the
        // previous row remain.
        row(r, values);
        for (int16_t v : values) lo = std::min(lo, v), hi = std::max(hi, v);
        BlockWriteQ(f, values.data(), header.Columns, written);
        complete = ResultCode == 0 && written == header.Columns;
    }
    if (complete) {
        header.MinHeight = rangeFromZero ? int16_t{0} : lo, header.MaxHeight = hi;
        Seek(f, 0);
        complete = IOResult() == 0;
        if (complete) BlockWriteQ(f, &header, 64, written);
        complete = complete && ResultCode == 0 && written == 64;
    }
    // Closed on success and failure alike, before the file is deleted or renamed by name below.
    CloseFileQ(f);
    if (complete) return true;
    ShowErrorByNumber(kWriteFailed);
    CreateEmptyFile(relief);
    if (work) {
        // A relief that could not be written completely is no relief: the one before comes back.
        const Str255 backup = WorkReliefBackup();
        if (FileSizeBytes(backup.view()) > 128) {
            DeleteFileIfExists(relief);
            RenameFileIfExists(backup.view(), relief);
        }
    }
    return false;
}

// The header gives pixels per metre, so 10000 becomes 0.1 mm. Missing, zero or negative values
// count as 1, giving 1000 mm, which GreyRasterToRelief then scales down.
void BmpPitch(std::string_view bytes, float& pitchX, float& pitchY) {
    int32_t ppmX = 1, ppmY = 1;
    if (bytes.size() >= 46) {
        ppmX = static_cast<int32_t>(Le32(bytes, 38));
        ppmY = static_cast<int32_t>(Le32(bytes, 42));
    }
    pitchX = 1000.0f / static_cast<float>(ppmX > 0 ? ppmX : 1);
    pitchY = 1000.0f / static_cast<float>(ppmY > 0 ? ppmY : 1);
}

// Makes the longer side 100 mm between its first and last pixel: 201 pixels give 0.5 mm. A single
// pixel would divide by zero and gets 100 mm.
void GifPitch(int32_t width, int32_t height, float& pitchX, float& pitchY) {
    const int32_t longer = std::max(width, height);
    pitchX = pitchY = longer > 1 ? 100.0f / static_cast<float>(longer - 1) : 100.0f;
}

void JpegDensity(std::string_view b, uint16_t& densityX, uint16_t& densityY) {
    densityX = densityY = 0;
    if (b.size() < 2 || static_cast<uint8_t>(b[0]) != 0xFF || static_cast<uint8_t>(b[1]) != 0xD8)
        return;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        // Moves on one byte until an FF is followed by something other than another FF, which
        // skips fill bytes before a marker.
        if (static_cast<uint8_t>(b[at]) != 0xFF || static_cast<uint8_t>(b[at + 1]) == 0xFF) {
            ++at;
            continue;
        }
        const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
        const size_t length = Be16(b, at + 2);
        const size_t data = at + 4;
        // The densities count only when the segment holds them; the last APP0 wins.
        if (marker == 0xE0 && length >= 2 + 12 && data + 12 <= b.size())
            densityX = Be16(b, data + 8), densityY = Be16(b, data + 10);
        // The length counts its own two bytes but not the marker. An APP0 at 2 with length 16 has
        // its data at 6, its densities at 14 and 16, and the next marker at 20.
        at += 2 + length;
    }
}

void JpegPitch(std::string_view b, float& pitchX, float& pitchY) {
    uint16_t dx = 0, dy = 0;
    JpegDensity(b, dx, dy);
    // Densities are used as dots per inch: 300 gives about 0.085 mm. Both must exceed 25.4, a
    // pitch below 1 mm; otherwise 72 is assumed for both, which also covers a file without
    // densities.
    if (dx > 25.4 && dy > 25.4) {
        pitchX = 25.4f / dx, pitchY = 25.4f / dy;
    } else {
        pitchX = pitchY = 25.4f / 72.0f;
    }
}

bool GreyRasterToRelief(const Str255& picture, uint8_t kind, std::string_view relief,
                        const TPictureReliefCheck& check) {
    PendingErrorCode = Code(ErrorCode::None);
    if (!FileExistsWild(picture.view())) return false;
    // The pitch of a BMP or JPEG is in its header bytes, a GIF's follows from its size.
    std::string bytes;
    if (kind != PictureGif) LoadBytesUpTo(picture.view(), bytes, kMaxImportFileBytes);
    TReliefHeader header;
    const auto buildHeader = [&](int32_t width, int32_t height) {
        float px = 1, py = 1;
        if (kind == PictureGif) {
            GifPitch(width, height, px, py);
        } else if (kind == PictureBmp) {
            BmpPitch(bytes, px, py);
            // Both pitches shrink together, keeping the pixel shape, until neither side exceeds
            // 10000 mm. With 500 pixels at 1000 mm, the pitch falls to 100 and then 10, making
            // 5000 mm.
            while (static_cast<float>(width) * px > 10000 ||
                   static_cast<float>(height) * py > 10000)
                px /= 10, py /= 10;
        } else {
            JpegPitch(bytes, px, py);
        }
        BuildReliefHeader(header, static_cast<uint16_t>(height), static_cast<uint16_t>(width), 0,
                          25500, px, py, 0.02f, 0, 0, 0, picture.view());
        header.ZMin = 0, header.ZMax = 25.5f;
    };
    const auto fits = [](int32_t width, int32_t height) {
        return width > 0 && height > 0 && width <= 65534 && height <= 65535;
    };
    // The relief's size is put to the check as soon as the picture declares it: a small file
    // may declare a picture of hundreds of megabytes, which is decoded only when the user wants it.
    bool asked = false;
    const TPictureSizeCheck accept = [&](int32_t width, int32_t height) {
        // A size that does not fit is let through here without asking, because the test after
        // loading reports it.
        if (!check || !fits(width, height)) return true;
        buildHeader(width, height);
        asked = true;
        return check(header);
    };
    int32_t width = 0, height = 0;
    TGreyRows rows;
    TPictureRefusal why = TPictureRefusal::None;
    if (kind == PictureBmp)
        LoadBmpGreyRaster(picture, true, width, rows, height, &why, accept);
    else if (kind == PictureGif)
        LoadGifGreyRaster(picture, true, width, rows, height, &why, accept);
    else
        LoadJpegGreyRaster(picture, true, width, rows, height, &why, accept);
    if (!fits(width, height)) {
        if (width > 65534 || height > 65535) why = TPictureRefusal::TooLarge;
        FreeGreyRows(width, height, rows);
        // The conversion's own code where it set one, else why the picture was not read; the
        // user who declined the size has been told already.
        if (PendingErrorCode != Code(ErrorCode::None))
            ShowPendingError();
        else if (why != TPictureRefusal::Declined)
            ShowInfo(PictureRefusalText(why));
        PendingErrorCode = Code(ErrorCode::None);
        RefusePictureRelief(relief);
        return false;
    }
    // Built again from the final size, since the earlier call may not have happened.
    buildHeader(width, height);
    // The highest value decides the scale: 255 steps of 0.02 and 25500 steps of 0.0002 both make
    // 5.1 mm.
    int16_t hi = -32767;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            hi = std::max(hi, rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    // Full white is 5.1 mm high in both grey scales (0 .. 255 and hundredths).
    header.ZStep = hi <= 255 ? 0.02f : 0.0002f;
    // Asks now only if the loader did not ask already, so the user is not questioned twice.
    if (!asked && check && !check(header)) {
        FreeGreyRows(width, height, rows);
        RefusePictureRelief(relief);
        return false;
    }
    const bool made =
        WritePictureRelief(relief, header, false, [&](int32_t r, std::vector<int16_t>& values) {
            const auto& src = rows[static_cast<size_t>(r)];
            std::copy(src.begin(), src.begin() + width, values.begin());
        });
    // The row callback reads the raster by reference, so it can be freed only after the writer
    // returns.
    FreeGreyRows(width, height, rows);
    return made;
}

bool ImportBmpToRelief(const Str255& picture, std::string_view relief) {
    PendingErrorCode = Code(ErrorCode::None);
    std::string b;
    if (!FileExistsWild(picture.view()) || !LoadBytesUpTo(picture.view(), b, kMaxImportFileBytes))
        return false;
    int32_t width = 0, height = 0;
    // 1078 is the 14-byte file header, the 40-byte info header and 256 palette entries of 4 bytes.
    // One plane, 8 bits and no compression are required.
    bool usable = b.size() >= 1078 && b[0] == 'B' && b[1] == 'M' && Le16(b, 26) == 1 &&
                  Le16(b, 28) == 8 && Le32(b, 30) == 0;
    if (usable) {
        width = static_cast<int32_t>(Le32(b, 18));
        height = static_cast<int32_t>(Le32(b, 22));
        // Top-down pictures (negative height) and cut pixel data are refused as well.
        usable = width >= 1 && width <= 8191 && height >= 1 && height <= 65535;
    }
    // Stored lines are padded to a multiple of 4 bytes, so a width of 5 takes 8. The last line may
    // lack its padding: 5 by 3 pixels need 2 * 8 + 5 = 21 bytes.
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
    if (usable)
        usable = b.size() - 1078 >= stride * static_cast<size_t>(height - 1) + size_t(width);
    if (!usable) {
        ShowInfo(GetText(kUnsupportedBmp, -39));
        RefusePictureRelief(relief);
        return false;
    }
    const auto ppm = [](uint32_t v) {
        return static_cast<float>(std::max<int32_t>(int32_t(v), 1));
    };
    TReliefHeader header;
    // The palette colours are not looked at: the index itself is the height in steps of 0.01, so
    // index 200 becomes 2 mm.
    BuildReliefHeader(header, static_cast<uint16_t>(height), static_cast<uint16_t>(width), 0, 255,
                      1000.0f / ppm(Le32(b, 38)), 1000.0f / ppm(Le32(b, 42)), 0.01f, 0, 0, 0,
                      picture.view());
    return WritePictureRelief(relief, header, false, [&](int32_t r, std::vector<int16_t>& values) {
        // The last stored line is the top of the picture.
        const size_t line = 1078 + stride * static_cast<size_t>(height - 1 - r);
        for (int32_t c = 0; c < width; ++c)
            values[static_cast<size_t>(c)] = static_cast<uint8_t>(b[line + static_cast<size_t>(c)]);
    });
}

} // namespace vumo
