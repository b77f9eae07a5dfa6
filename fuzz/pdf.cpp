// PDF files: one page read into records (the first and a later one), then imported into the
// drawing as the import window's take-over does, its page picture rendered small by poppler.
#include "exchange/PdfImport.h"
#include "exchange/PdfImportWindow.h"
#include "fuzz/FuzzSeeds.h"
#include "state/WorkFiles.h"
#include "tests/exchange/PdfBuilder.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::pdf {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TPdfPageImport page;
    ReadPdfPage(bytes, 2, page);
    PutFile("FUZZ.PDF", data, size);
    const Str255 result = PdfWorkFile(kPdfImportResultFile);
    ImportPdfPage("FUZZ.PDF", result.view(), 1, page, PdfWorkFile(kPdfImportPictureFile).view(), 48,
                  48);
    TakeOverPdfResult(result.view(), CurrentLayerFileName().view());
}

std::vector<TSeed> Seeds() {
    // Ghostscript's, qpdf's and cairo's files, and pages written here with every path operator,
    // saved states, a form inside a form and a form that names itself.
    std::vector<TSeed> seeds =
        ExchangeFixtures({"shapes_ps2pdf.pdf", "pages_ps2pdf.pdf", "clip_text_ps2pdf.pdf",
                          "form_qpdf.pdf", "page_cairo.pdf", "page_picture_cairo.pdf"});
    seeds.push_back(
        {"operators.pdf",
         test::BuildPdf(
             {"q 2 0 0 2 10 0 cm 0 0 m 10 0 l 10 10 20 10 20 0 c 5 5 6 6 v 7 7 8 8 y h S "
              "Q 0 0 100 50 re f 1 0 0 rg 0 0 m 5 5 l b* 0 0 10 10 re W n /F1 Do",
              "BT /F 12 Tf (Hi) Tj ET 0.5 g 0 0 m 1 1 l B"},
             {{"0 0 m 10 0 l S /F2 Do", "1 0 0 1 5 0"},
              {"q 0 0 10 10 re s Q /F1 Do", "0.5 0 0 0.5 0 0", true}})});
    return seeds;
}

VUMO_FUZZ_TARGET(pdf)

} // namespace vumo::fuzz::pdf
