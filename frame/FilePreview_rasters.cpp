// The previews of height fields and pictures: reliefs of int16, LANG and float heights, packed
// reliefs, TIFF height maps and STL models shown as reliefs, PCX pictures and BMP, GIF and JPEG
// pictures.
#include "frame/FilePreview.h"

#include "frame/pVumo.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "relief/core/StlModel.h"
#include "relief/core/TiffRelief.h"
#include "vectordata/HImage.h"
#include "vectordata/HrpFile.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace vumo {

namespace {

constexpr int32_t kRowCapacity = 65535;      // heights or pixels of one row
constexpr int32_t kFloatRowCapacity = 32768; // float heights of one row
constexpr int32_t kStlSizeLimit = 49999999;

// The scale of a picture or relief of w x h points in a box: never enlarged.
double CappedScale(double boxW, double boxH, double w, double h) {
    return std::min(1.0, std::min(boxW / w, boxH / h));
}

// For output column x = 0 .. n the source column min(round(x / s), last).
std::vector<int32_t> ColumnTable(int32_t n, double s, int32_t last) {
    std::vector<int32_t> table(size_t(std::max(n, 0)) + 1);
    for (int32_t x = 0; x <= n; ++x)
        table[size_t(x)] = std::min<int32_t>(RoundClamped<int32_t>(x / s), last);
    return table;
}

// Rows go at most as far as the row index reaches in the 16-bit screen range.
int16_t Row(int32_t i) {
    return int16_t(std::min(i, 32000));
}

void SetCellViewPort(const TButtonRect& rect) {
    SetViewPort(int16_t(rect.x1 + 1), int16_t(rect.y1 + 1), int16_t(rect.x2 - 1),
                int16_t(rect.y2 - 1));
}

// A little-endian value at the byte.
template <class T> T At(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Reads count records from the record position into the buffer; the number read.
uint16_t ReadRecordsAt(TFile& f, int64_t position, void* buffer, int32_t count) {
    if (position >= FileSizeChecked(f)) return 0;
    SeekChecked(f, int32_t(std::min<int64_t>(position, INT32_MAX)));
    uint16_t got = 0;
    BlockReadChecked(f, buffer, uint16_t(std::clamp(count, 0, 65535)), got);
    return got;
}

} // namespace

namespace {

// The lines of an int16 relief's preview: line i shows the relief row round(i / s), its columns
// picked through the column table, greys spread over the header's range.
struct TReliefPreviewLines {
    double s = 1;
    int32_t n = 0, lowest = 0;
    std::vector<int32_t> table;
    std::vector<uint8_t> grey, raster;

    TReliefPreviewLines(const TReliefHeader& header, const TButtonRect& rect)
        : lowest(header.MinHeight), grey(65536) {
        const int width = rect.x2 - rect.x1, height = rect.y2 - rect.y1;
        s = CappedScale(width, height, header.Columns, header.Rows);
        n = RoundClamped<int32_t>(std::trunc(header.Columns * s));
        table = ColumnTable(n, s, header.Columns - 1);
        // The grey table spreads lowest .. highest over the ramp; equal heights give one grey.
        BuildGreyTable(header.MaxHeight, header.MinHeight, grey.data());
        const size_t stride = (size_t(std::max(n, 1)) + 3) & ~size_t(3);
        raster.assign(sizeof(TRasterHeader) + stride, 0);
        const TRasterHeader rh{uint16_t(std::max(n, 0)), 1};
        std::memcpy(raster.data(), &rh, sizeof rh);
    }
    // The relief row that line i shows.
    int32_t RowOf(int32_t i) const { return RoundClamped<int32_t>(i / s); }
    void Draw(int32_t i, const int16_t* heights) {
        if (n <= 0) return;
        uint8_t* line = raster.data() + sizeof(TRasterHeader);
        for (int32_t x = 0; x < n; ++x) {
            const int32_t v = heights[size_t(table[size_t(x)])];
            line[x] = v < lowest ? 255 : grey[size_t(v - lowest)];
        }
        DrawRaster8(0, Row(i), raster.data());
    }
};

} // namespace

void PreviewReliefFile(const Str255& fileName, const TButtonRect& rect) {
    if (!HasOneOfExtensions(fileName.view(), ".HRL", ".BAK", ".TMR") ||
        !FileExistsChecked(fileName.view()))
        return;
    TFile f;
    if (!ResetFileForReading(f, fileName.view(), 2)) return;
    if (FileSizeChecked(f) > 128) {
        TReliefHeader header;
        uint16_t got = 0;
        BlockReadChecked(f, &header, 64, got);
        const int32_t rows = header.Rows, columns = header.Columns;
        // A header without rows or columns has nothing to show.
        if (got == 64 && rows > 0 && columns > 0) {
            TReliefPreviewLines lines(header, rect);
            std::vector<int16_t> heights(static_cast<size_t>(kRowCapacity));
            for (int32_t i = 0;; ++i) {
                const int32_t r = lines.RowOf(i);
                if (ReadRecordsAt(f, 64 + int64_t(columns) * r, heights.data(), columns) > 0)
                    lines.Draw(i, heights.data());
                if (r >= rows || CheckEscCancelKeepView()) break;
            }
        }
    }
    CloseFileChecked(f);
}

void PreviewPackedRelief(const Str255& fileName, const TButtonRect& rect) {
    // The rows are decoded one by one and only those the lines show are drawn: no relief file is
    // made, however large the relief the file declares.
    std::optional<TReliefPreviewLines> lines;
    int32_t i = 0;
    THrpRowSink sink;
    sink.Header = [&](TReliefHeader& h) {
        if (h.Rows == 0 || h.Columns == 0) return THrpError::NoRelief;
        lines.emplace(h, rect);
        return THrpError::None;
    };
    sink.Row = [&](int32_t row, const int16_t* heights) {
        for (; lines->RowOf(i) <= row; ++i) {
            if (lines->RowOf(i) == row) lines->Draw(i, heights);
            if (CheckEscCancelKeepView()) return false;
        }
        return true;
    };
    TNoProgress none;
    if (DecodeHrpRows(fileName.view(), sink, none) == THrpError::Truncated) ShowInfo("Fehler!");
}

void PreviewReliefFileInCell(const Str255& fileName, const TButtonRect& rect) {
    PreviewInCell(rect, [&](const TButtonRect& inner) { PreviewReliefFile(fileName, inner); });
}

void PreviewLangRelief(const Str255& fileName, const TButtonRect& rect) {
    if (!HasOneOfExtensions(fileName.view(), ".RLF", ".BAK", "") ||
        !FileExistsChecked(fileName.view()))
        return;
    TFile f;
    if (!ResetFileForReading(f, fileName.view(), 2)) return;
    if (FileSizeChecked(f) > 128) {
        uint8_t header[128] = {};
        uint16_t got = 0;
        BlockReadChecked(f, header, 64, got);
        const int32_t rows = At<uint16_t>(header + 9), columns = At<uint16_t>(header + 11);
        const int32_t lowest = At<int16_t>(header + 29), highest = At<int16_t>(header + 31);
        ShowNoteInStatusBar("LANG Relief " + PathPart(fileName.view(), 'N'));
        // Rows are padded to a multiple of 8 heights; the row buffer holds 65535.
        const int32_t stride = (columns + 7) / 8 * 8;
        if (got == 64 && rows > 0 && columns > 0 && stride <= kRowCapacity) {
            const int width = rect.x2 - rect.x1, height = rect.y2 - rect.y1;
            const double s = CappedScale(width - 2, height - 2, columns, rows);
            PumpMessages();
            SetCellViewPort(rect);
            // Equal lowest and highest heights show one flat grey.
            const double factor =
                highest != lowest ? double(Gfx.PaletteSize - 32) / (double(highest) - lowest) : 0.0;
            const auto n = RoundClamped<int32_t>(std::trunc(columns * s));
            const std::vector<int32_t> table = ColumnTable(n, s, stride - 1);
            std::vector<int16_t> heights(static_cast<size_t>(kRowCapacity));
            for (int32_t i = 0;; ++i) {
                const auto r = RoundClamped<int32_t>(i / s);
                if (ReadRecordsAt(f, 64 + int64_t(stride) * r, heights.data(), stride) > 0)
                    for (int32_t x = 0; x <= n; ++x) {
                        const double v = (heights[size_t(table[size_t(x)])] - lowest) * factor;
                        SetPixelGrey(int16_t(x), Row(i),
                                     uint8_t((RoundClamped<int64_t>(v) + 32) & 0xFF));
                    }
                if (r >= rows || CheckEscCancelKeepView()) break;
            }
            ResetViewPort();
        }
    }
    CloseFileChecked(f);
}

void PreviewFloatRelief(const Str255& fileName, const TButtonRect& rect) {
    if (!HasOneOfExtensions(fileName.view(), ".HRS", ".BAK", ".TMR") ||
        !FileExistsChecked(fileName.view()))
        return;
    TFile f;
    if (!ResetFileForReading(f, fileName.view(), 4)) return;
    if (FileSizeChecked(f) > 32) {
        TReliefHeader header;
        uint16_t got = 0;
        BlockReadChecked(f, &header, 32, got);
        const int32_t rows = header.Rows, columns = header.Columns;
        const float lowest = header.ZMin, highest = header.ZMax;
        // A row wider than the row buffer, or heights that cannot be compared, are not shown.
        if (got == 32 && rows > 0 && columns > 0 && columns <= kFloatRowCapacity &&
            std::isfinite(lowest) && std::isfinite(highest)) {
            const double span = double(highest) - lowest;
            const double factor = span > 0 ? double(Gfx.PaletteSize - 32) / span : 0.0;
            const int width = rect.x2 - rect.x1, height = rect.y2 - rect.y1;
            const double s = CappedScale(width - 2, height - 2, columns, rows);
            PumpMessages();
            SetCellViewPort(rect);
            const auto n = RoundClamped<int32_t>(std::trunc(columns * s));
            const std::vector<int32_t> table = ColumnTable(n, s, columns - 1);
            std::vector<float> heights(static_cast<size_t>(kFloatRowCapacity));
            for (int32_t i = 0;; ++i) {
                const auto r = RoundClamped<int32_t>(i / s);
                if (ReadRecordsAt(f, 32 + int64_t(columns) * r, heights.data(), columns) > 0)
                    for (int32_t x = 0; x <= n; ++x) {
                        const double v =
                            (double(heights[size_t(table[size_t(x)])]) - lowest) * factor;
                        // Points far above the highest height stay white.
                        const int g = v > 0 ? int(std::min<int64_t>(
                                                  RoundClamped<int64_t>(std::min(v, 1e6)), 255))
                                            : 0;
                        SetPixelRgb32(int16_t(x), Row(i), uint32_t(g) * 0x010101u);
                    }
                if (r >= rows || CheckEscCancelKeepView()) break;
            }
            ResetViewPort();
        }
    }
    CloseFileChecked(f);
}

void PreviewReliefByExtension(const Str255& fileName, const TButtonRect& rect) {
    if (!FileExistsChecked(fileName.view())) return;
    if (HasOneOfExtensions(fileName.view(), ".HRP", ".HRP", ".HRP")) {
        PreviewInCell(rect,
                      [&](const TButtonRect& inner) { PreviewPackedRelief(fileName, inner); });
    } else if (HasOneOfExtensions(fileName.view(), ".HRL", ".HRL", ".HRL"))
        PreviewReliefFileInCell(fileName, rect);
    else if (HasOneOfExtensions(fileName.view(), ".HRS", ".HRS", ".HRS"))
        PreviewFloatRelief(fileName, rect);
    else if (HasOneOfExtensions(fileName.view(), ".RLF", ".RLF", ".RLF"))
        PreviewLangRelief(fileName, rect);
}

void PreviewTiffHeightMap(const Str255& fileName, const TButtonRect& rect) {
    const Str255 relief = Program.WorkFolder + kPreviewReliefFile;
    int16_t status = 0;
    ImportReliefPicture(fileName.view(), relief.view(), 0, status);
    if (status == 0)
        PreviewInCell(rect, [&](const TButtonRect& inner) { PreviewReliefFile(relief, inner); });
    DeleteFileIfExists(relief.view());
}

void PreviewStlFile(const Str255& fileName, const TButtonRect& rect, int16_t background,
                    bool label) {
    if (!FileExistsChecked(fileName.view())) return;
    if (FileSizeBytes(fileName.view()) > kStlSizeLimit) {
        FillRectangleRgb(0, 0, int16_t(rect.x2 - rect.x1), int16_t(rect.y2 - rect.y1),
                         ColourCodeToRgb(background < 0 ? 15 : background));
        SetColour(13);
        DrawTextRaw(8, 1, "*too big*");
        return;
    }
    // The model's triangles and its relief go to the previews' own scratch files, so that the
    // working relief and the work files of running operations stay untouched.
    const Str255 triangles = Program.WorkFolder + kPreviewTrianglesFile;
    const Str255 relief = Program.WorkFolder + kPreviewReliefFile;
    TExtentsPair bounds{};
    Str255 description;
    ConvertStlToTriangles(fileName.view(), triangles.view(), bounds, 255, description);
    ResultCode = 0;
    DeleteFileIfExists(relief.view());
    if (FilePreviews.MeshPreviewHook)
        FilePreviews.MeshPreviewHook(bounds, triangles.view(), relief.view());
    PreviewReliefFileInCell(relief, rect);
    DeleteFileIfExists(relief.view());
    DeleteFileIfExists(triangles.view());
    if (label) {
        SetColour(1);
        DrawTextSized(int16_t(rect.x1 + 6), int16_t(rect.y2 - 12),
                      PreviewSizeText(bounds.Max.X - bounds.Min.X, bounds.Max.Y - bounds.Min.Y), 4,
                      12);
    }
}

void PreviewStlFileInCell(const Str255& fileName, const TButtonRect& rect) {
    PumpMessages();
    SetCellViewPort(rect);
    TButtonRect inner = rect;
    inner.x1 = int16_t(inner.x1 + 1), inner.y1 = int16_t(inner.y1 + 1);
    PreviewStlFile(fileName, inner, 15, true);
    ResetViewPort();
}

namespace {

// The run-length decoder of PCX pixel data, served from a 2048-byte buffer.
struct TPcxReader {
    TFile& file;
    uint8_t buffer[2048] = {};
    uint16_t filled = 0, next = 0;
    bool ended = false;
    uint8_t runValue = 0;
    int runLeft = 0; // a run may go on into the next row

    void Refill() {
        filled = next = 0;
        BlockReadChecked(file, buffer, sizeof buffer, filled);
        if (filled == 0) ended = true;
    }
    uint8_t NextPcxByte() {
        if (next >= filled) Refill();
        return ended ? 0 : buffer[next++];
    }
    // The next decoded byte; false at the end of the data.
    bool Next(uint8_t& value) {
        if (runLeft == 0) {
            const uint8_t b = NextPcxByte();
            if (ended) return false;
            if ((b & 0xC0) == 0xC0) {
                runLeft = b & 0x3F;
                runValue = NextPcxByte();
                if (ended) return false;
                if (runLeft == 0) return Next(value);
            } else {
                runLeft = 1;
                runValue = b;
            }
        }
        --runLeft;
        value = runValue;
        return true;
    }
};

// Decodes one row of bytesPerLine bytes into pixels; false when the data ended first.
bool DecodePcxRow(TPcxReader& in, int bits, int32_t bytesPerLine, int32_t width,
                  std::vector<uint16_t>& row) {
    const auto capacity = int32_t(row.size());
    if (bits == 1) std::fill(row.begin(), row.end(), uint16_t(0));
    int32_t pixel = 0;
    for (int32_t k = 0; k < bytesPerLine; ++k) {
        uint8_t b = 0;
        if (!in.Next(b)) return false;
        if (bits == 1) {
            for (int bit = 7; bit >= 0; --bit, ++pixel)
                if (pixel < capacity && (b >> bit) & 1) row[size_t(pixel)] = 1;
        } else if (bits == 4) {
            for (int half : {b >> 4, b & 15})
                if (pixel < width && pixel < capacity) row[size_t(pixel++)] = uint16_t(half);
        } else if (pixel < capacity) {
            row[size_t(pixel++)] = b;
        }
    }
    return true;
}

} // namespace

void PreviewPcxFile(const Str255& fileName, const TButtonRect& rect) {
    if (!FileExistsChecked(fileName.view())) return;
    TFile f;
    if (!ResetFileForReading(f, fileName.view(), 1)) return;
    uint8_t header[128] = {};
    uint16_t got = 0;
    BlockReadChecked(f, header, sizeof header, got);
    const int bits = header[3];
    int32_t width = int32_t(At<uint16_t>(header + 8)) - At<uint16_t>(header + 4) + 1;
    const int32_t height = int32_t(At<uint16_t>(header + 10)) - At<uint16_t>(header + 6) + 1;
    const int32_t bytesPerLine = At<uint16_t>(header + 66);
    if (bits == 1) width = (width + 7) / 8 * 8;
    if (bits == 4) width = (width + 1) / 2 * 2;
    // Only one plane of 1, 4 or 8 bits is decoded, and only sizes the row buffer holds.
    if (got == sizeof header && header[65] == 1 && (bits == 1 || bits == 4 || bits == 8) &&
        width > 0 && height > 0 && width <= kRowCapacity && bytesPerLine > 0) {
        const int largest = bits == 1 ? 1 : bits == 4 ? 15 : 255;
        const double s = CappedScale(rect.x2 - rect.x1 - 2, rect.y2 - rect.y1 - 2, width, height);
        const auto n = RoundClamped<int32_t>(std::trunc(width * s));
        const std::vector<int32_t> table = ColumnTable(n, s, width - 1);
        std::vector<uint16_t> row(static_cast<size_t>(kRowCapacity));
        TPcxReader in{f};
        int32_t j = 0;
        for (int32_t i = 0; i < height; ++i) {
            if (!DecodePcxRow(in, bits, bytesPerLine, width, row)) break;
            if (j <= i * s) {
                for (int32_t x = 0; x <= n; ++x) {
                    const uint32_t v = row[size_t(table[size_t(x)])];
                    const uint32_t grey = std::min<uint32_t>(largest == 1 ? v * 255 : v, 255);
                    SetPixelRgb32(int16_t(x), Row(j), grey * 0x010101u);
                }
                ++j;
            }
            if (i % 16 == 15 && CheckEscCancelKeepView()) break;
        }
    }
    CloseFileChecked(f);
}

void PreviewPcxFileInCell(const Str255& fileName, const TButtonRect& rect) {
    PreviewInCell(rect, [&](const TButtonRect& inner) { PreviewPcxFile(fileName, inner); });
}

void PreviewPictureFile(const Str255& fileName, uint8_t kind, const TButtonRect& rect) {
    if (!FileExistsChecked(fileName.view())) return;
    int32_t width = 0, height = 0;
    TGreyRows rows;
    // A picture the preview cannot show leaves no error behind for the dialog.
    const int32_t pending = PendingErrorCode;
    if (kind == 0)
        LoadBmpGreyRaster(fileName, false, width, rows, height);
    else if (kind == 1)
        LoadGifGreyRaster(fileName, false, width, rows, height);
    else if (kind == 2)
        LoadJpegGreyRaster(fileName, false, width, rows, height);
    else
        return;
    PendingErrorCode = pending;
    if (width > 0 && height > 0) {
        const double s = CappedScale(rect.x2 - rect.x1 - 2, rect.y2 - rect.y1 - 2, width, height);
        const auto n = RoundClamped<int32_t>(std::trunc(width * s));
        const std::vector<int32_t> table = ColumnTable(n, s, width - 1);
        int32_t y = 1;
        for (int32_t i = 0; i < height; ++i) {
            if (y <= i * s) {
                for (int32_t x = 0; x <= n; ++x) {
                    const int g =
                        std::clamp<int>(rows[size_t(i)][size_t(table[size_t(x)])], 0, 255);
                    SetPixelRgb32(int16_t(x), Row(y), uint32_t(g) * 0x010101u);
                }
                ++y;
            }
            if (CheckEscCancelKeepView()) break;
        }
    }
    FreeGreyRows(width, height, rows);
}

void PreviewPictureFileInCell(const Str255& fileName, uint8_t kind, const TButtonRect& rect) {
    PreviewInCell(rect,
                  [&](const TButtonRect& inner) { PreviewPictureFile(fileName, kind, inner); });
}

} // namespace vumo
