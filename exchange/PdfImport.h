// The PDF page import engine: the vector paths of one page of a PDF file (or of an Illustrator
// file that is PDF inside) become move and line records in millimetres with Y up. qpdf reads the
// file (objects, streams, filters, the page tree); the page's content operators are followed
// here: path construction, curves flattened into 10 lines, the transformation matrix with its
// saved states, Form XObjects. Only painted paths are imported: a path that only clips or is
// ended with "n" is dropped whole, and so is a white fill of the whole page (the paper).
// Texts, images and shadings are not imported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
// A record of the result file "ergp.TLV": a plain sequence of records without header.
struct TPdfPathRecord {
    uint16_t Op;      // PdfMove (start of a path) or PdfLine
    float X, Y;       // millimetres
    uint8_t Reserved; // always 0
};
#pragma pack(pop)
static_assert(sizeof(TPdfPathRecord) == 11);

constexpr uint16_t PdfLine = 10, PdfMove = 11;
constexpr int kPdfSplineResolution = 10; // line records per Bezier segment
constexpr int kPdfStateDepth = 30;       // saved graphics states
constexpr int kPdfBlock = 5000;          // records drawn and written at once
// Millimetres per PDF point, as the program holds it.
constexpr float kPdfImportScale = static_cast<float>(25.4 / 72.0);

enum TPdfResult : uint8_t {
    PdfDone = 0,
    PdfUnreadable = 1, // the file cannot be read
    PdfDamaged = 2,    // qpdf found the file damaged: nothing is imported
    PdfEncrypted = 3,  // encrypted files are not read
    PdfNoPage = 4,     // a document without pages
};

struct TPdfPageImport {
    TPdfResult Result = PdfDone;
    std::string Problem; // qpdf's own words on a damaged or unreadable file
    std::vector<TPdfPathRecord> Records;
    int PageCount = 1, Page = 1;
    // The page box (the crop box, else the media box) in millimetres.
    float BoxX1 = 0, BoxY1 = 0, BoxX2 = 0, BoxY2 = 0;
    // The extents of the records; without records the start values stand.
    float MinX = 100000, MinY = 100000, MaxX = -100000, MaxY = -100000;
    bool HasText = false;
    bool Cut = false;            // the page's content was read only up to the work limit
    bool PictureWritten = false; // the page picture was rendered into the bitmap file
    int StateOverflows = 0, StateUnderflows = 0;
    std::string Log; // the information log, lines ending with CR LF
};

// Reads page `page` (1-based; a page beyond the document's count reads page 1) of a PDF held in
// memory.
void ReadPdfPage(std::string_view bytes, int page, TPdfPageImport& out);

// The engine's state between imports: the result of the last import (the window's previews and
// the log look at it).
struct TPdfEngineState {
    TPdfPageImport Last;
};
extern TPdfEngineState PdfEngine;

// Imports one page of a PDF file into the result file (created anew; records written in blocks
// of 5000). False when the result file could not be written; out.Result tells how the PDF was
// read. A damaged or encrypted file leaves the result file empty. With a bitmap file name, the
// page picture (the page as it prints, texts and images included) is written there as a BMP
// that fits bitmapWidth x bitmapHeight pixels; out.PictureWritten tells whether it was. An
// earlier picture of that name is deleted first.
bool ImportPdfPage(std::string_view pdfFile, std::string_view resultFile, int page,
                   TPdfPageImport& out, std::string_view bitmapFile = {}, int bitmapWidth = 0,
                   int bitmapHeight = 0);

// A length for the log: three decimals.
std::string PdfMillimetres(double v);
// The texts of the information log's closing lines ("Number of vectors: " ...).
std::string PdfLogSummary(const TPdfPageImport& in, int64_t recordsWritten);

} // namespace vumo
