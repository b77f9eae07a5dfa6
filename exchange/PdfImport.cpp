// The PDF page import engine: the result file and the information log.
#include "exchange/PdfImport.h"

#include "exchange/ExchangeIo.h"
#include "exchange/printing/BitmapCanvas.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/PictureServices.h"
#include "platform/host/HostPdf.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cstdio>

namespace vumo {

// Turns one page of a PDF into a file of path records, with a text log and, if a bitmap name is
// given, a page picture. ImportPdfPage creates the result file first, loads the PDF into memory,
// has ReadPdfPage fill the caller's TPdfPageImport, renders the picture from the same bytes and
// then writes the records in blocks. PdfEngine keeps an import for the window; the functions below
// work on the object they are handed.
TPdfEngineState PdfEngine;
VUMO_STATE(PdfEngine, Command);

std::string PdfMillimetres(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

std::string PdfLogSummary(const TPdfPageImport& in, int64_t recordsWritten) {
    // The extents start inverted (MinX 100000, MaxX -100000), so MaxX below MinX means no data. A
    // single vertical line still counts as data, with width 0.
    const bool any = in.MaxX >= in.MinX;
    std::string log = "Number of vectors: " + std::to_string(recordsWritten) + "\r\n";
    log += "Spline resolution: " + std::to_string(kPdfSplineResolution) + "\r\n";
    // Without data the size is 0, not the distance between the start values.
    log += "data width: " + PdfMillimetres(any ? in.MaxX - in.MinX : 0.0) + "mm\r\n";
    log += "data height: " + PdfMillimetres(any ? in.MaxY - in.MinY : 0.0) + "mm\r\n";
    return log;
}

namespace {

// The page picture that the window shows beside the paths. Only a page that the import could
// read gets one: a damaged or encrypted file shows no picture, as it gives no paths.
void WritePagePicture(const std::string& bytes, std::string_view bitmapFile, int width, int height,
                      TPdfPageImport& out) {
    out.PictureWritten = false;
    if (bitmapFile.empty()) return;
    DeleteFileIfExists(bitmapFile);
    if (out.Result != PdfDone) return;
    host::Framebuffer picture;
    if (!host::RenderPdfPage(bytes, out.Page, width, height, picture)) return;
    const std::vector<uint8_t> bmp = EncodeBmp24(picture);
    out.PictureWritten = WritePictureBytes(bitmapFile, bmp.data(), bmp.size());
}

} // namespace

bool ImportPdfPage(std::string_view pdfFile, std::string_view resultFile, int page,
                   TPdfPageImport& out, std::string_view bitmapFile, int bitmapWidth,
                   int bitmapHeight) {
    TFile result;
    AssignFileChecked(result, resultFile);
    RewriteFileChecked(result, sizeof(TPdfPathRecord));
    if (PendingErrorCode != 0 || result.fd < 0) {
        WriteLogEntry(3007, "\" -> pdfImport.Rewrite(ergp.tlv)");
        // A full reset, so that the caller does not go on showing records or a log left from an
        // earlier page.
        out = TPdfPageImport{};
        out.Result = PdfUnreadable;
        return false;
    }
    std::string bytes;
    if (LoadImportFile(pdfFile, bytes)) {
        ReadPdfPage(bytes, page, out);
    } else {
        out = TPdfPageImport{};
        out.Result = PdfUnreadable;
    }
    // Must follow ReadPdfPage: it needs the result and the page number that was really read.
    WritePagePicture(bytes, bitmapFile, bitmapWidth, bitmapHeight, out);
    bool whole = true;
    int64_t written = 0;
    // 12000 records go out as 5000, 5000 and 2000. A short write ends the loop, but the part that
    // was written still counts for the log.
    for (size_t at = 0; at < out.Records.size() && whole; at += kPdfBlock) {
        const uint32_t n =
            static_cast<uint32_t>(std::min<size_t>(kPdfBlock, out.Records.size() - at));
        uint32_t put = 0;
        BlockWriteLongChecked(result, out.Records.data() + at, n, put);
        written += put;
        if (put != n) {
            whole = false;
            PendingErrorCode = FeBlockReadWrite;
            WriteLogEntry(3007, "\" -> pdfImport.BlockWrL(ergp.tlv)");
        }
    }
    out.Log += PdfLogSummary(out, written);
    CloseFileChecked(result);
    if (PendingErrorCode == FeAssignClose) {
        WriteLogEntry(3007, "\" -> pdfImport.Close(ergp.tlv)");
        whole = false;
    }
    return whole;
}

} // namespace vumo
