#include "platform/PictureServices.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/HButtons.h"
#include "platform/LittleEndian.h"
#include "platform/PictureArchive.h"
#include "platform/RunTime.h"

#include <gif_lib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

namespace vumo {

namespace {

// Larger files are no pictures this program shows.
constexpr int64_t kMaxPictureFileBytes = int64_t{256} << 20;

std::string UpperExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
    for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// A picture that cannot be read is simply not shown, so these read and clear the runtime's
// result instead of raising a box.
bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    TFile f;
    if (!OpenBytesQuietly(f, name, 0)) return false;
    const int64_t size = FileSize(f);
    uint32_t got = 0;
    if (size > 0 && size <= kMaxPictureFileBytes) {
        bytes.resize(static_cast<size_t>(size));
        BlockRead(f, bytes.data(), static_cast<uint32_t>(size), &got);
    }
    Close(f);
    const bool ok = IOResult() == 0 && size <= kMaxPictureFileBytes && got == bytes.size();
    if (!ok) bytes.clear();
    return ok;
}

struct TGifSource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int n) {
    auto* src = static_cast<TGifSource*>(gif->UserData);
    const size_t left = src->bytes->size() - src->at;
    const size_t take = std::min(left, static_cast<size_t>(std::max(n, 0)));
    // An empty file has no data to copy from (its pointer may be null).
    if (take > 0) std::memcpy(out, src->bytes->data() + src->at, take);
    src->at += take;
    return static_cast<int>(take);
}

bool LoadBmp(std::string_view real, TRgbPicture& pic) {
    std::vector<uint8_t> b;
    if (!ReadWholeFile(real, b) || b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const uint32_t offset = Le32(&b[10]);
    const int32_t w = static_cast<int32_t>(Le32(&b[18])), h = static_cast<int32_t>(Le32(&b[22]));
    const uint16_t bits = Le16(&b[28]);
    if (Le32(&b[30]) != 0 || w <= 0 || h <= 0 || w > 16384 || h > 16384 ||
        (bits != 8 && bits != 24))
        return false;
    const size_t rowLen = (static_cast<size_t>(w) * (bits / 8) + 3) / 4 * 4;
    if (offset + rowLen * static_cast<size_t>(h) > b.size()) return false;
    const size_t paletteAt = 14 + Le32(&b[14]);
    if (bits == 8 && paletteAt + 1024 > b.size()) return false;
    pic.width = w;
    pic.height = h;
    pic.pixels.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &b[offset + rowLen * static_cast<size_t>(h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = bits == 8 ? &b[paletteAt + 4 * row[x]] : row + 3 * x;
            pic.pixels[static_cast<size_t>(y) * w + x] = (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
    return true;
}

// The first picture of a GIF file as palette indices and its palette.
bool LoadGifIndexed(std::string_view name, int& w, int& h, std::vector<uint8_t>& indices,
                    uint8_t palette[256][3]) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(name, bytes)) return false;
    TGifSource source{&bytes, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&source, ReadGifBytes, &err);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    if (ok) {
        const SavedImage& img = gif->SavedImages[0];
        const ColorMapObject* map =
            img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
        w = gif->SWidth;
        h = gif->SHeight;
        ok = map && w > 0 && h > 0;
        if (ok) {
            std::memset(palette, 0, 256 * 3);
            for (int i = 0; i < map->ColorCount && i < 256; ++i) {
                palette[i][0] = map->Colors[i].Red;
                palette[i][1] = map->Colors[i].Green;
                palette[i][2] = map->Colors[i].Blue;
            }
            indices.assign(static_cast<size_t>(w) * h, static_cast<uint8_t>(gif->SBackGroundColor));
            const auto& d = img.ImageDesc;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const int tx = d.Left + x, ty = d.Top + y;
                    if (tx < w && ty < h)
                        indices[static_cast<size_t>(ty) * w + tx] =
                            img.RasterBits[static_cast<size_t>(y) * d.Width + x];
                }
        }
    }
    DGifCloseFile(gif, &err);
    return ok;
}

bool LoadGif(std::string_view real, TRgbPicture& pic) {
    std::vector<uint8_t> idx;
    uint8_t pal[256][3];
    if (!LoadGifIndexed(real, pic.width, pic.height, idx, pal)) return false;
    pic.pixels.resize(idx.size());
    for (size_t i = 0; i < idx.size(); ++i)
        pic.pixels[i] = (pal[idx[i]][0] << 16) | (pal[idx[i]][1] << 8) | pal[idx[i]][2];
    return true;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}
void JpegQuiet(j_common_ptr) {}

bool DecodeJpeg(jpeg_decompress_struct& cinfo, TRgbPicture& pic, std::vector<uint8_t>& row) {
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    pic.width = static_cast<int>(cinfo.output_width);
    pic.height = static_cast<int>(cinfo.output_height);
    pic.pixels.assign(static_cast<size_t>(pic.width) * pic.height, 0);
    row.assign(static_cast<size_t>(pic.width) * 3, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (int x = 0; x < pic.width; ++x)
            pic.pixels[static_cast<size_t>(y) * pic.width + x] =
                (row[3 * x] << 16) | (row[3 * x + 1] << 8) | row[3 * x + 2];
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// A damaged file must not end the program: the library's error exit jumps back into this frame,
// which keeps no local that changes after the jump is set up.
bool DecodeJpegGuarded(jpeg_decompress_struct& cinfo, JpegError& jerr,
                       const std::vector<uint8_t>& bytes, TRgbPicture& pic,
                       std::vector<uint8_t>& row) {
    if (setjmp(jerr.jump) != 0) return false;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    return DecodeJpeg(cinfo, pic, row);
}

bool LoadJpeg(std::string_view real, TRgbPicture& pic) {
    std::vector<uint8_t> bytes, row;
    if (!ReadWholeFile(real, bytes) || bytes.empty()) return false;
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = JpegFail;
    jerr.mgr.output_message = JpegQuiet;
    jpeg_create_decompress(&cinfo);
    const bool ok = DecodeJpegGuarded(cinfo, jerr, bytes, pic, row);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

} // namespace

bool WritePictureBytes(std::string_view name, const uint8_t* data, size_t size) {
    // The failure is the caller's to report: nothing of it is left pending.
    const int32_t pending = PendingErrorCode;
    const bool ok = SaveWholeFile(name, data, size);
    PendingErrorCode = pending;
    return ok;
}

bool ExtractArchivePicture(const Str255& archiveName, const Str255& pictureName,
                           const Str255& outputName) {
    // The output is made first, so a missing entry leaves an empty file as before.
    if (!WritePictureBytes(outputName.view(), nullptr, 0)) {
        PendingErrorCode = FeCreateRecords;
        WriteLogEntry(FeCreateRecords, outputName.view());
        return false;
    }
    TPictureArchive archive;
    if (!OpenPictureArchive(archiveName.view(), archive)) return false;
    std::string upper(pictureName.view());
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int index = FindPictureEntry(archive, upper);
    std::vector<uint8_t> bytes;
    if (index < 0 || !ReadPictureEntry(archive, index, bytes)) return false;
    if (!WritePictureBytes(outputName.view(), bytes.data(), bytes.size())) {
        PendingErrorCode = FeBlockReadWrite;
        WriteLogEntry(FeBlockReadWrite, outputName.view());
        return false;
    }
    return true;
}

bool ConvertGifToBmp(const Str255& gifName, const Str255& bmpName) {
    int w = 0, h = 0;
    std::vector<uint8_t> idx;
    uint8_t pal[256][3];
    if (!LoadGifIndexed(gifName.view(), w, h, idx, pal)) return false;
    const uint32_t rowLen = (static_cast<uint32_t>(w) + 3) / 4 * 4;
    const uint32_t dataSize = rowLen * static_cast<uint32_t>(h);
    std::vector<uint8_t> file(1078 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        file[at] = static_cast<uint8_t>(v), file[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 1078);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    put16(26, 1);
    put16(28, 8);
    put32(34, dataSize);
    put32(46, 256);
    for (int i = 0; i < 256; ++i) {
        file[54 + 4 * i] = pal[i][2];
        file[55 + 4 * i] = pal[i][1];
        file[56 + 4 * i] = pal[i][0];
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(&file[1078 + rowLen * static_cast<uint32_t>(h - 1 - y)],
                    &idx[static_cast<size_t>(y) * w], static_cast<size_t>(w));
    return WritePictureBytes(bmpName.view(), file.data(), file.size());
}

bool LoadPictureFile(const Str255& fileName, TRgbPicture& picture) {
    const std::string_view real = fileName.view();
    const std::string ext = UpperExtension(fileName.view());
    if (ext == ".BMP") return LoadBmp(real, picture);
    if (ext == ".GIF") return LoadGif(real, picture);
    if (ext == ".JPG" || ext == ".JPEG") return LoadJpeg(real, picture);
    return false;
}

void ShowPictureFile(const Str255& fileName, const TButtonRect& rect, int16_t margin) {
    if (!FileExistsChecked(fileName.view())) {
        WriteLogEntry(0, std::string("Picture not found: ") + std::string(fileName.view()));
        return;
    }
    TRgbPicture pic;
    if (!LoadPictureFile(fileName, pic) || pic.width <= 0 || pic.height <= 0) {
        WriteLogEntry(0, std::string("Picture not readable: ") + std::string(fileName.view()));
        return;
    }
    const int boxW = rect.x2 - rect.x1 - 2 * margin, boxH = rect.y2 - rect.y1 - 2 * margin;
    if (boxW <= 0 || boxH <= 0) return;
    const double scale =
        std::min(static_cast<double>(boxW) / pic.width, static_cast<double>(boxH) / pic.height);
    const int w = std::max(1, static_cast<int>(pic.width * scale)),
              h = std::max(1, static_cast<int>(pic.height * scale));
    const int x0 = rect.x1 + margin + (boxW - w) / 2, y0 = rect.y1 + margin + (boxH - h) / 2;
    std::vector<uint8_t> raster(sizeof(TRasterHeader) + static_cast<size_t>(w) * 4);
    TRasterHeader head;
    head.Width = static_cast<uint16_t>(w);
    head.Height = 1;
    std::memcpy(raster.data(), &head, sizeof head);
    for (int y = 0; y < h; ++y) {
        const int sy = std::min(pic.height - 1, static_cast<int>(y / scale));
        auto* out = reinterpret_cast<uint32_t*>(raster.data() + sizeof head);
        for (int x = 0; x < w; ++x) {
            const int sx = std::min(pic.width - 1, static_cast<int>(x / scale));
            const uint32_t v = pic.pixels[static_cast<size_t>(sy) * pic.width + sx];
            std::memcpy(out + x, &v, 4);
        }
        DrawRaster32(static_cast<int16_t>(x0), static_cast<int16_t>(y0 + y), raster.data());
    }
}

} // namespace vumo
