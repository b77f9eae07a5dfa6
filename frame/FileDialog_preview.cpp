// The preview panel of the file dialog: the previews of the file under the cursor, drawn into
// the panel's own bitmap, and the dialog's two painters of its own for ".RO1" vector files and
// ".RLF" LANG reliefs with their error mark.
#include "frame/FileDialog.h"

#include "frame/FilePreview.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

// Set while PaintThumbnailPreview draws. A call that comes in during that time finds it true and
// returns without drawing.
bool previewRunning = false;
VUMO_STATE(previewRunning, Command);

// The cast to unsigned char matters for umlauts and other bytes above 127: as a negative char they
// would be outside the range std::tolower accepts.
std::string LowerText(std::string_view text) {
    std::string r(text);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Calls use for every block of whole 13-byte records of the file; false when the file cannot be
// opened or a read fails.
template <class Use> bool ForEachRecordBlock(std::string_view name, Use use) {
    TFile f;
    Assign(f, name);
    Reset(f, 1);
    if (IOResult() != 0) return false;
    // 5040 records of 13 bytes are 65520 bytes, so one block stays just under 64 KiB.
    constexpr uint32_t kBlockRecords = 5040;
    std::vector<TVectorRecord> block(kBlockRecords);
    // The file is opened with a record size of 1, so FileSize counts bytes. The division drops an
    // incomplete record at the end: 30 bytes give 2 records. An empty file gives 0, and the
    // function then returns true without calling use.
    const int64_t records = FileSize(f) / 13;
    bool ok = IOResult() == 0;
    for (int64_t done = 0; ok && done < records;) {
        const auto want = uint32_t(std::min<int64_t>(records - done, kBlockRecords));
        uint32_t got = 0;
        // The bytes go straight into the vector, which works only while TVectorRecord is packed to
        // exactly 13 bytes.
        BlockRead(f, block.data(), want * 13, &got);
        // A short read counts as a failure and its block is not handed on, but use has already
        // seen the blocks before it.
        ok = IOResult() == 0 && got == want * 13;
        if (ok) use(block.data(), want);
        done += want;
    }
    Close(f);
    // Takes the result of Close, so that an error from it is not mistaken for one of the next file
    // operation.
    IOResult();
    return ok;
}

// Draws on another context for a while: the context becomes GlobalDC with its own view port on
// the rectangle, and both are given back at the end.
class TPaintContext {
  public:
    // The old view port is copied before SetViewPort replaces it, and GlobalDC is switched first
    // so that SetViewPort already runs with the new context.
    TPaintContext(TDeviceContext dc, const TButtonRect& rect) : previous_(GlobalDC) {
        std::copy(std::begin(Gfx.CurrentViewPort), std::end(Gfx.CurrentViewPort), port_);
        GlobalDC = dc;
        SetViewPort(rect.x1, rect.y1, rect.x2, rect.y2);
    }
    ~TPaintContext() {
        GlobalDC = previous_;
        std::copy(port_, port_ + 4, Gfx.CurrentViewPort);
    }
    // A copy would restore the context and view port a second time, perhaps after someone else had
    // changed them.
    TPaintContext(const TPaintContext&) = delete;
    TPaintContext& operator=(const TPaintContext&) = delete;

  private:
    TDeviceContext previous_;
    int16_t port_[4];
};

// The bounds are tested on the int values, before the cast to int16_t could wrap a large
// coordinate back into the picture. Valid columns run from 0 to width - 1, valid rows from 0 to
// height - 1.
void SetPixelIn(int x, int y, int width, int height, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) SetPixelRgb32(int16_t(x), int16_t(y), colour);
}

} // namespace

void DrawPreviewError() {
    // The text is drawn three times, one pixel apart along the diagonal, which thickens its
    // strokes. The positions count from the view port the caller has set.
    SetPenAndTextRgb(0x0000FF);
    DrawTextRaw(19, 39, "ERROR !!!");
    DrawTextRaw(21, 41, "ERROR !!!");
    DrawTextRaw(20, 40, "ERROR !!!");
}

void DrawVectorFilePreview(const TButtonRect& rect, std::string_view fileName) {
    double minX = 1e20, minY = 1e20, maxX = -1e20, maxY = -1e20;
    // The file is read twice: this pass only collects the bounds, the second one draws with the
    // scale worked out from them. No record list has to be kept in memory.
    const bool read = ForEachRecordBlock(fileName, [&](const TVectorRecord* r, uint32_t n) {
        for (uint32_t k = 0; k < n; ++k) {
            // Only the ops that the second pass moves or draws with may widen the bounds; a colour
            // record (151) must not.
            if (r[k].Op < 10 || r[k].Op > 14) continue;
            minX = std::min(minX, double(r[k].X)), maxX = std::max(maxX, double(r[k].X));
            minY = std::min(minY, double(r[k].Y)), maxY = std::max(maxY, double(r[k].Y));
        }
    });
    if (!read) {
        DrawPreviewError();
        return;
    }
    // No drawn point leaves the start values, which count as out of range too.
    for (double v : {minX, minY, maxX, maxY})
        if (!(std::fabs(v) <= 1e9)) {
            DrawPreviewError();
            return;
        }
    const int width = rect.x2 - rect.x1, height = rect.y2 - rect.y1;
    // The smallest span keeps the scale above zero for a single point or a straight horizontal or
    // vertical line. The 4 pixels taken off below leave a margin round the drawing.
    const double spanX = std::max(maxX - minX, 0.00001), spanY = std::max(maxY - minY, 0.00001);
    const double sx = spanX / std::max(width - 4, 1), sy = spanY / std::max(height - 4, 1);
    double scale, left, top;
    if (sx > sy) {
        // The scale is drawing units per pixel, and the larger one fits both directions. A drawing
        // of 192 by 96 in a panel of 100 by 100 gives sx = 2 and sy = 1: scale is 2, the left edge
        // lies one pixel in, and top is maxY + (200 - 96) / 2 = maxY + 52, so 26 pixels stay free
        // above the 48 pixels of drawing.
        scale = sx, left = minX - scale, top = maxY + (height * scale - spanY) / 2;
    } else {
        scale = sy, left = minX - (width * scale - spanX) / 2, top = maxY + scale;
    }
    SetSolidPenRgb(1, 0);
    // The colour the pen has now, 0 as set in the line above. A new pen is made only when a record
    // really changes it.
    uint32_t colour = 0;
    auto at = [&](double v) {
        // Every record's X and Y are converted before its op is looked at, also those that were
        // left out of the bounds. The clamp keeps such values within int16_t.
        return int16_t(std::clamp<double>(std::nearbyint(v), -32000, 32000));
    };
    const bool drawn = ForEachRecordBlock(fileName, [&](const TVectorRecord* records, uint32_t n) {
        for (uint32_t k = 0; k < n; ++k) {
            const TVectorRecord& r = records[k];
            // Y grows upwards in the drawing and downwards on the screen, hence top - r.Y.
            const int16_t x = at((r.X - left) / scale), y = at((top - r.Y) / scale);
            if (r.Op == 10 || r.Op == 12 || r.Op == 14) {
                LineToScreen(x, y);
            } else if (r.Op == 11 || r.Op == 13) {
                MoveToScreen(x, y);
            } else if (r.Op == 151) {
                const uint32_t c = uint32_t(RecordZInt(r)) & 0xFFFFFF;
                if (c != colour) SetSolidPenRgb(1, colour = c);
            }
        }
    });
    // If the second pass fails, the mark is drawn over the part of the drawing that is already
    // there.
    if (!drawn) DrawPreviewError();
}

void DrawReliefFilePreview(const TButtonRect& rect, std::string_view fileName) {
    TFile f;
    Assign(f, fileName);
    Reset(f, 1);
    if (IOResult() != 0) {
        DrawPreviewError();
        return;
    }
    uint8_t header[128] = {};
    uint32_t got = 0;
    BlockRead(f, header, 128, &got);
    uint16_t columns = 0, rows = 0;
    int16_t lowest = 0, highest = 0;
    // The header fields lie at odd offsets, so they are copied out bytewise instead of being read
    // through a pointer. After a short read the rest of the header is still zero, and the check
    // below rejects the file.
    std::memcpy(&rows, header + 9, 2);
    std::memcpy(&columns, header + 11, 2);
    std::memcpy(&lowest, header + 29, 2);
    std::memcpy(&highest, header + 31, 2);
    const int width = rect.x2 - rect.x1, height = rect.y2 - rect.y1;
    if (IOResult() != 0 || got != 128 || columns < 2 || columns > 32000 || rows < 2 ||
        rows > 32000 || width <= 0 || height <= 0) {
        Close(f);
        IOResult();
        DrawPreviewError();
        return;
    }
    // A row holds two bytes per height and is padded to a multiple of 16 bytes: 100 columns need
    // 200 bytes and take 208.
    const uint32_t rowBytes = (2u * columns + 15) / 16 * 16;
    int pictureW, pictureH, x0 = 0, y0 = 0;
    double step;
    if (columns < rows) {
        // The longer side of the relief fills its side of the panel and the other is centred. 100
        // columns by 200 rows in a panel of 100 by 100 give a picture 50 wide, x0 = 25 and a step
        // of 2 heights per pixel.
        pictureH = height, pictureW = int(std::nearbyint(double(columns) * height / rows));
        x0 = (width - pictureW) / 2, step = double(rows) / height;
    } else {
        pictureW = width, pictureH = int(std::nearbyint(double(rows) * width / columns));
        y0 = (height - pictureH) / 2, step = double(columns) / width;
    }
    // Equal lowest and highest heights show one grey instead of dividing by zero.
    const double span = highest != lowest ? double(highest) - lowest : 1.0;
    std::vector<int16_t> row(rowBytes / 2);
    bool failed = false;
    for (int y = 0; y < pictureH && !failed; ++y) {
        const auto r = uint32_t(y * step);
        // Only the rows that are shown get read. The first 128 bytes are the header, and the row
        // length includes the padding.
        Seek(f, 128 + int64_t(r) * rowBytes);
        uint32_t n = 0;
        BlockRead(f, row.data(), rowBytes, &n);
        if (IOResult() != 0 || n != rowBytes) {
            failed = true;
            break;
        }
        for (int x = 0; x < pictureW; ++x) {
            // Keeps the index on real columns, off the padding at the end of the row.
            const auto c = std::min<size_t>(size_t(x * step), columns - 1);
            // With heights from -100 to 300, a height of 100 gives 200 * 255 / 400 = 127.5, cut to
            // 127. The clamp below catches heights outside the range the header states.
            const double g = std::trunc((row[c] - lowest) * 255.0 / span);
            const auto grey = uint32_t(std::clamp(g, 0.0, 255.0));
            // The factor repeats the grey in all three colour bytes: 127 (0x7F) becomes 0x7F7F7F.
            SetPixelIn(x0 + x, y0 + y, width, height, grey * 0x010101u);
        }
    }
    Close(f);
    IOResult();
    if (failed) DrawPreviewError();
}

void PaintThumbnailPreview(TDeviceContext dc, const TButtonRect& rect, std::string_view fileName) {
    if (previewRunning) return;
    previewRunning = true;
    ChDir(Program.WorkFolder.view());
    IOResult();
    Str255 name(fileName);
    if (!name.Empty()) {
        std::string ext(PathPart(name.view(), 'E').view());
        for (char& c : ext) c = UpperCaseChar(c);
        // Puts the upper-cased extension back on the name, so the painters below get it in the
        // same form as the comparisons here.
        name = std::string(name.view().substr(0, name.Length() - ext.size())) + ext;
        // Lives until the end of this block, so the old context is back before previewRunning is
        // cleared.
        const TPaintContext paint(dc, rect);
        if (ext == ".SLD")
            PreviewDrawingFile(name, rect, 261, false);
        else if (ext == ".H2R" || ext == ".PLI")
            PreviewVectorFile(name, rect, 261, false);
        else if (ext == ".HRL")
            PreviewReliefFile(name, rect);
        else if (ext == ".HRP")
            PreviewReliefByExtension(name, rect);
        else if (ext == ".HRS")
            PreviewFloatRelief(name, rect);
        else if (ext == ".PRO")
            PreviewProjectFile(name, rect);
        else if (ext == ".SOR")
            PreviewShapeMacroFile(name, rect);
        else if (ext == ".PCX")
            PreviewPcxFile(name, rect);
        else if (ext == ".BMP")
            PreviewPictureFile(name, 0, rect);
        else if (ext == ".GIF")
            PreviewPictureFile(name, 1, rect);
        else if (ext == ".JPG" || ext == ".JPEG")
            PreviewPictureFile(name, 2, rect);
        else if (ext == ".STL")
            PreviewStlFile(name, rect, 261, false);
        else if (ext == ".TIF" || ext == ".TIFF")
            PreviewTiffHeightMap(name, rect);
    }
    // Nothing between setting the flag and this line returns early. A new return there would have
    // to clear it too, or no thumbnail preview would be drawn again.
    previewRunning = false;
}

void PaintFilePreview(TDeviceContext dc, const TButtonRect& rect, std::string_view fileName) {
    const std::string ext = LowerText(PathPart(fileName, 'E').view());
    static constexpr std::string_view kPreviewList =
        ".h2r.pli.sld.hrl.hrp.hrs.sor.pcx.bmp.gif.jpg.jpeg.stl.pro.tif.tiff";
    // A name of up to 4 characters, such as ".sld", is at best a bare extension, and an extension
    // of one character is just the dot.
    if (fileName.size() <= 4 || ext.size() < 2) return;
    // An extension of the list is one of its "."-separated entries.
    bool listed = false;
    // Whole entries are compared, because a plain search in the list would also accept a part such
    // as ".jp". The search for the next dot starts at + 1 to pass the entry's own dot.
    for (size_t at = 0; at < kPreviewList.size();) {
        const size_t next = kPreviewList.find('.', at + 1);
        const std::string_view entry = kPreviewList.substr(
            at, next == std::string_view::npos ? std::string_view::npos : next - at);
        listed = listed || entry == ext;
        at = next == std::string_view::npos ? kPreviewList.size() : next;
    }
    if (listed) {
        PaintThumbnailPreview(dc, rect, fileName);
        return;
    }
    if (!FileExistsChecked(fileName)) return;
    // Set up only after the listed extensions have left, since PaintThumbnailPreview switches the
    // context itself.
    const TPaintContext paint(dc, rect);
    if (ext == ".ro1")
        DrawVectorFilePreview(rect, fileName);
    else if (ext == ".rlf")
        DrawReliefFilePreview(rect, fileName);
}

} // namespace vumo
