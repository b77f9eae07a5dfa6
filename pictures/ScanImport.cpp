/*
 * Turns a picture file into the scan bitmap's work file, and that work file back into a PCX file.
 * An import picks its reader by the file extension, fills in the view measures the preview needs,
 * decodes the whole picture in memory and then saves it. ScanWidth and ScanHeight change only
 * after the save, so they describe what the work file holds. The zoom left by the preview then
 * gives the world scale of the view. The export instead streams the bitmap row by row through a
 * small buffer.
 */
#include "pictures/ScanImport.h"

#include "kernel/scan/ScanPictureReaders.h"
#include "pictures/ScanDisplay.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/WorkFiles.h"

#include <algorithm>

namespace vumo {
namespace {

// The folder of the last picture file.
constexpr int16_t kPictureFolderGroup = 10;
constexpr uint8_t kScanPictureClass = 8;
constexpr uint8_t kAnyFileClass = 0;
constexpr uint8_t kOpen = 0;
constexpr uint8_t kSave = 1;
// "The picture format cannot be read."
constexpr uint16_t kUnreadablePicture = 26;
// "The picture is too large:" ... "at most 65535 x 65535 pixels are read."
constexpr int16_t kPictureTooLarge = 65;
// The number of a text for GetText, shown as the last line of the message, not a limit in pixels.
constexpr int16_t kLargestPictureRead = 3277;

using TReader = int16_t (*)(std::span<const uint8_t>, TScanPicture&, const TScanReadOptions&);

// Shows the rows of a picture while it is read, reduced by a whole factor so that it fits the
// view, its last row where the display of the whole bitmap puts it (just above the view's bottom
// edge) when asked.
class TImportPreview final : public TScanRowPreview {
  public:
    explicit TImportPreview(bool atBottom) : atBottom_(atBottom) {}
    // Picks the smallest whole factor at which both directions fit, each division rounded up. With
    // a view of 100 bytes by 800 rows, a picture of 250 bytes by 1000 rows needs 3 and 2, so n is
    // 3 and the preview is (1000 + 2) / 3 = 334 rows high. The lower limit of 1 on the view
    // measures keeps the divisions from dividing by zero.
    void Begin(int32_t rowBytes, int32_t rows) override {
        const int32_t viewBytes = std::max(ScanView.ScanViewBytes, 1);
        const int32_t viewRows = std::max(ScanView.ScanViewRows, 1);
        const int32_t n = std::max(
            {(rowBytes + viewBytes - 1) / viewBytes, (rows + viewRows - 1) / viewRows, int32_t{1}});
        // The zoom outlives the reading: ImportPictureForVectorising works out the view scale from
        // these two fields.
        ScanView.ScanZoom = n;
        ScanView.ScanZoomReduce = n > 1 ? 1 : 0;
        const int32_t top = View.ViewPort[1];
        // A preview higher than the view port starts at its top edge instead of above it.
        ScanView.ScanPreviewRow =
            atBottom_ ? std::max(top, View.ViewPort[3] - (rows + n - 1) / n) : top;
        PrepareScanLineBuffer(ScanView.ScanViewBytes * 8 - 1);
    }
    void ShowRow(int32_t index, const uint8_t* row, int32_t bytes) override {
        DrawPictureRowScaled(row, index, bytes);
    }

  private:
    bool atBottom_;
};

// A picture file through a reader into the scan bitmap. The whole file is read and checked
// before the scan bitmap and its settings change; a failure leaves both as they were.
int16_t ImportScanWith(TReader reader, const Str255& fileName, bool showAtBottom,
                       TProgress* progress) {
    std::vector<uint8_t> bytes;
    // A file that cannot be loaded gives the same result as one with a bad header, so the caller
    // shows one message for both.
    if (!LoadWholeFile<CheckedIo, uint8_t>(fileName.view(), bytes)) return kScanReadBadHeader;
    TImportPreview preview(showAtBottom);
    TScanReadOptions options;
    // The options hold bare pointers: the preview must live until the reader returns, and progress
    // is null for PCX and BMP.
    options.Preview = &preview;
    options.Progress = progress;
    TScanPicture picture;
    const int16_t result = reader(bytes, picture, options);
    // Up to here only memory and the screen have changed, so a picture that cannot be decoded
    // leaves the work file alone.
    if (result != kScanReadDone) return result;
    const Str255 scanFile = WorkFile(kScanBitmapFile);
    if (!SaveScanPicture<CheckedIo>(scanFile.view(), picture)) {
        // What was written is neither the old bitmap nor the new one.
        DeleteFileIfExists(scanFile.view());
        // A size of zero goes with the deleted file, so the settings do not describe a bitmap that
        // is gone.
        ScanState.ScanWidth = ScanState.ScanHeight = 0;
        return kScanReadBadHeader;
    }
    ScanState.ScanWidth = picture.Width;
    ScanState.ScanHeight = picture.Height;
    return kScanReadDone;
}

} // namespace

Str255 PickScanPicture() {
    return ChooseFileInGroupFolder(kPictureFolderGroup, "", kScanPictureClass, kOpen);
}

void ImportScanPictureCommand() {
    const Str255 name = PickScanPicture();
    if (!name.Empty()) ImportPictureForVectorising(name);
}

int16_t ImportPcxScan(const Str255& fileName, bool showAtBottom) {
    return ImportScanWith(ReadPcxScan, fileName, showAtBottom, nullptr);
}

int16_t ImportBmpScan(const Str255& fileName, bool showAtBottom) {
    return ImportScanWith(ReadBmpScan, fileName, showAtBottom, nullptr);
}

int16_t ImportTiffScan(const Str255& fileName, bool showAtBottom) {
    TScreenProgress progress;
    return ImportScanWith(ReadTiffScan, fileName, showAtBottom, &progress);
}

// Leaves without a message when the name is empty, the file has fewer than 10 bytes or the
// extension is none of the three. The view and the settings are untouched until then.
void ImportPictureForVectorising(const Str255& fileName) {
    if (fileName.Empty() || FileSizeBytes(fileName.view()) < 10) return;
    Str255 extension = PathPart(fileName.view(), 'E');
    // Drops the first character and keeps up to three more, so ".tiff" becomes "tif" and is
    // accepted as TIF. The min keeps substr within an empty extension.
    extension = Str255(extension.view().substr(std::min<size_t>(1, extension.Length()), 3));
    UpperCaseUmlauts(extension);
    int16_t (*import)(const Str255&, bool) = nullptr;
    if (extension.view() == "PCX")
        import = ImportPcxScan;
    else if (extension.view() == "TIF")
        import = ImportTiffScan;
    else if (extension.view() == "BMP")
        import = ImportBmpScan;
    else
        return;
    DrawViewBackground();
    ResetDrawMode();
    SetColour(8);
    // Whole bytes of 8 pixels, with both edges of the view port counted: 0 to 1285 is 1286 pixels
    // and gives 160 bytes. Both measures must be set before the import, since the preview derives
    // its zoom from them.
    ScanView.ScanViewBytes = (View.ViewPort[2] - View.ViewPort[0] + 1) / 8;
    ScanView.ScanViewRows = Win.ScreenMaxY + 1;
    PrepareScanLineBuffer(ScanView.ScanViewBytes * 8 - 1);
    const int16_t result = import(fileName, true);
    if (result <= 0 && import == ImportTiffScan) FitScanBitmap();
    ScanView.ScanLineBuffer.clear();
    if (result <= 0) {
        // Screen pixels per world unit. With p = 0.1 and n = 3 a reduced picture gets 1 / 0.3 =
        // 3.33 and a magnified one 3 / 0.1 = 30; a view port 1000 pixels across then spans about
        // 300 or 33 units.
        const float p = ScanPixelSize();
        const float n = static_cast<float>(std::max(ScanView.ScanZoom, 1));
        const float scale = ScanView.ScanZoomReduce ? 1.0f / (p * n) : n / p;
        View.ViewOriginX = View.ViewOriginY = 0.0f;
        View.ViewScaleX = View.ViewScaleY = scale;
        View.ViewMaxX = static_cast<float>(View.ViewPort[2] - View.ViewPort[0]) / scale;
        View.ViewMaxY = static_cast<float>(View.ViewPort[3] - View.ViewPort[1]) / scale;
        View.ViewWindow = TAreaRect{{0, 0.0f, 0.0f}, {0, View.ViewMaxX, View.ViewMaxY}};
        ShowScanZoom(ScanView.ScanZoom, ScanView.ScanZoomReduce != 0);
    } else {
        if (result == kScanReadTooLarge)
            ShowInfo(GetText(kPictureTooLarge, -39) + "\r\n>99999Pix.\r\n" +
                     GetText(kLargestPictureRead, -39));
        else
            ShowErrorByNumber(kUnreadablePicture);
        // The scan bitmap as it was, in place of what was shown while reading.
        FitScanBitmap();
    }
    WriteBackScanSettings();
}

void ExportScanPcxCommand() {
    if (!ScanBitmapPresent()) return;
    const Str255 name = ChooseFileInGroupFolder(kPictureFolderGroup, ".PCX", kAnyFileClass, kSave);
    if (!name.Empty()) ExportScanAsPcx(name, ScanState.ScanWidth, ScanState.ScanHeight);
}

// A width under 8 pixels or a height of zero is refused before any file is opened. The scan file
// is opened ahead of the output, so a missing bitmap does not create a PCX file.
bool ExportScanAsPcx(const Str255& fileName, int32_t w, int32_t h) {
    const int32_t bytes = w / 8;
    if (bytes <= 0 || h <= 0) return false;
    TScanRowFile<CheckedIo> scan(bytes);
    if (!scan.Open(WorkFile(kScanBitmapFile).view())) return false;
    TGuardedFile<uint8_t> out(1);
    if (!out.Create(fileName.view())) {
        scan.Close();
        return false;
    }
    // The header starts the same buffer as the rows and goes out with the first block.
    std::vector<uint8_t> coded = PcxScanHeader(w, h);
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    bool ok = true;
    for (int32_t r = 0; r < h && ok; ++r) {
        if (!scan.ReadNextRow(row.data())) break;
        AppendPcxScanRow(row.data(), bytes, coded);
        // Checked after a complete row, so a block can exceed 32768 bytes by part of a coded row;
        // what remains is written after the loop.
        if (coded.size() >= 32768) {
            ok = out.Write(coded.data(), static_cast<int32_t>(coded.size()));
            coded.clear();
        }
    }
    if (ok && !coded.empty()) ok = out.Write(coded.data(), static_cast<int32_t>(coded.size()));
    scan.Close();
    // Close stands first so that it runs even when a write has failed; a failing close also makes
    // the export fail.
    return out.Close() && ok;
}

} // namespace vumo
