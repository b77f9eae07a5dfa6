#include "exchange/printing/BitmapCanvas.h"

#include "platform/DefaultRecords.h"
#include "platform/PictureServices.h"
#include "state/ErrorCodes.h"

#include <gif_lib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <unordered_map>

// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

namespace vumo {

namespace {
// The error of a picture that could not be written.
constexpr int32_t kPictureWriteError = Code(ErrorCode::ChainPieceLeftOver);

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// The palette and indices of the picture: its own colours when there are at most 256, else the
// library's reduction of the colours.
bool GifIndices(const host::Framebuffer& pic, std::vector<GifColorType>& palette,
                std::vector<GifByteType>& indices) {
    const size_t n = pic.pixels.size();
    indices.resize(n);
    std::unordered_map<uint32_t, uint8_t> seen;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = pic.pixels[i] & 0xFFFFFF;
        auto it = seen.find(c);
        if (it == seen.end()) {
            if (seen.size() == 256) break;
            it = seen.emplace(c, static_cast<uint8_t>(seen.size())).first;
            palette.push_back(GifColorType{static_cast<GifByteType>(c >> 16),
                                           static_cast<GifByteType>(c >> 8),
                                           static_cast<GifByteType>(c)});
        }
        indices[i] = it->second;
        if (i + 1 == n) return true;
    }
    if (n == 0) return false;
    std::vector<GifByteType> r(n), g(n), b(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = pic.pixels[i];
        r[i] = static_cast<GifByteType>(c >> 16), g[i] = static_cast<GifByteType>(c >> 8),
        b[i] = static_cast<GifByteType>(c);
    }
    int size = 256;
    palette.assign(256, GifColorType{});
    return GifQuantizeBuffer(static_cast<unsigned>(pic.width), static_cast<unsigned>(pic.height),
                             &size, r.data(), g.data(), b.data(), indices.data(),
                             palette.data()) == GIF_OK;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
void JpegFail(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

// The library's error exit jumps back here; no local of this frame changes after the jump is
// set up.
bool CompressJpeg(jpeg_compress_struct& cinfo, JpegError& jerr, const host::Framebuffer& pic,
                  int quality, unsigned char** mem, unsigned long* size) {
    if (setjmp(jerr.jump)) return false;
    jpeg_mem_dest(&cinfo, mem, size);
    cinfo.image_width = static_cast<JDIMENSION>(pic.width);
    cinfo.image_height = static_cast<JDIMENSION>(pic.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(pic.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < pic.width; ++x) {
            const uint32_t c = pic.At(x, y);
            row[3 * x] = static_cast<JSAMPLE>(c >> 16);
            row[3 * x + 1] = static_cast<JSAMPLE>(c >> 8);
            row[3 * x + 2] = static_cast<JSAMPLE>(c);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}
} // namespace

bool CreateBitmapCanvas(TBitmapCanvas& canvas, int width, int height) {
    const TBitmap bitmap = CreateMemoryBitmap(width, height);
    if (bitmap == 0) return false;
    canvas.bitmap = bitmap;
    canvas.saved = GlobalDC;
    GlobalDC = BitmapDC(bitmap);
    return true;
}

void ReleaseBitmapCanvas(TBitmapCanvas& canvas) {
    if (canvas.bitmap == 0) return;
    GlobalDC = canvas.saved;
    DeleteBitmap(canvas.bitmap);
    canvas.bitmap = 0;
}

TPictureKind PictureKindOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return TPictureKind::Unknown;
    std::string ext(name.substr(dot));
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".BMP") return TPictureKind::Bmp;
    if (ext == ".GIF") return TPictureKind::Gif;
    if (ext == ".JPG") return TPictureKind::Jpeg;
    return TPictureKind::Unknown;
}

std::vector<uint8_t> EncodeBmp24(const host::Framebuffer& pic) {
    const uint32_t rowLen = (static_cast<uint32_t>(pic.width) * 3 + 3) / 4 * 4;
    const uint32_t dataSize = rowLen * static_cast<uint32_t>(pic.height);
    std::vector<uint8_t> file(54 + static_cast<size_t>(dataSize), 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<uint32_t>(file.size()));
    Put32(file, 10, 54);
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<uint32_t>(pic.width));
    Put32(file, 22, static_cast<uint32_t>(pic.height));
    Put16(file, 26, 1);
    Put16(file, 28, 24);
    Put32(file, 34, dataSize);
    Put32(file, 38, 3780); // 96 dpi
    Put32(file, 42, 3780);
    for (int y = 0; y < pic.height; ++y) {
        uint8_t* row = &file[54 + static_cast<size_t>(rowLen) * (pic.height - 1 - y)];
        for (int x = 0; x < pic.width; ++x) {
            const uint32_t c = pic.At(x, y);
            row[3 * x] = static_cast<uint8_t>(c);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return file;
}

bool EncodeGif(const host::Framebuffer& pic, std::vector<uint8_t>& out) {
    out.clear();
    std::vector<GifColorType> palette;
    std::vector<GifByteType> indices;
    if (!GifIndices(pic, palette, indices)) return false;
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.size())) ++bits;
    palette.resize(size_t{1} << bits, GifColorType{});
    ColorMapObject* map = GifMakeMapObject(1 << bits, palette.data());
    if (!map) return false;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &err);
    if (!gif) {
        GifFreeMapObject(map);
        return false;
    }
    bool ok = EGifPutScreenDesc(gif, pic.width, pic.height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, pic.width, pic.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < pic.height; ++y)
        ok = EGifPutLine(gif, &indices[static_cast<size_t>(y) * pic.width], pic.width) == GIF_OK;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &err) != GIF_OK) ok = false;
    return ok;
}

bool EncodeJpeg(const host::Framebuffer& pic, int quality, std::vector<uint8_t>& out) {
    out.clear();
    if (pic.width <= 0 || pic.height <= 0) return false;
    jpeg_compress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = JpegFail;
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    const bool ok = CompressJpeg(cinfo, jerr, pic, quality, &mem, &size);
    jpeg_destroy_compress(&cinfo);
    if (ok && mem) out.assign(mem, mem + size);
    std::free(mem);
    return ok && !out.empty();
}

bool SaveBitmapCanvas(const Str255& name, int16_t jpegQuality, TBitmapCanvas& canvas) {
    const host::Framebuffer* pic = BitmapSurface(canvas.bitmap);
    bool ok = false;
    if (pic) {
        const TPictureKind kind = PictureKindOf(name.view());
        std::vector<uint8_t> bytes;
        bool encoded = false;
        switch (kind) {
        case TPictureKind::Bmp:
            bytes = EncodeBmp24(*pic);
            encoded = true;
            break;
        case TPictureKind::Gif:
            encoded = EncodeGif(*pic, bytes);
            break;
        case TPictureKind::Jpeg:
            encoded = EncodeJpeg(*pic, jpegQuality, bytes);
            break;
        case TPictureKind::Unknown:
            break;
        }
        if (kind != TPictureKind::Unknown) {
            ok = encoded && WritePictureBytes(name.view(), bytes.data(), bytes.size());
            if (!ok) PendingErrorCode = kPictureWriteError;
        }
    }
    ReleaseBitmapCanvas(canvas);
    return ok;
}

} // namespace vumo
