// PDF page import on a large page: one page of 100,000 painted paths (rectangles, stroked
// polylines, closed curves of four cubics, in saved states with their own matrices), read into
// records by the import engine, in paths per second, beside qpdf's own parse of the same page's
// content with callbacks that do nothing (what the library costs before the import looks at
// the operators). The paths are the argument; the 1,000 paths first are the smoke run's.
#define POINTERHOLDER_TRANSITION 4
#include "exchange/PdfImport.h"
#include "tests/exchange/PdfBuilder.h"

#include <benchmark/benchmark.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace vumo;

std::string MakePage(int64_t paths) {
    std::string c;
    c.reserve(size_t(paths) * 84);
    char line[200];
    for (int64_t i = 0; i < paths; ++i) {
        const double x = (i % 400) * 0.5, y = (i / 400) * 0.8;
        switch (i % 4) {
        case 0:
            std::snprintf(line, sizeof line, "%.2f %.2f 0.4 0.3 re f\n", x, y);
            break;
        case 1:
            std::snprintf(line, sizeof line, "%.2f %.2f m %.2f %.2f l %.2f %.2f l S\n", x, y,
                          x + 0.3, y, x + 0.3, y + 0.3);
            break;
        case 2:
            std::snprintf(line, sizeof line,
                          "%.2f %.2f m %.2f %.2f %.2f %.2f %.2f %.2f c %.2f %.2f %.2f %.2f %.2f "
                          "%.2f c h f\n",
                          x, y, x + 0.1, y + 0.2, x + 0.3, y + 0.2, x + 0.4, y, x + 0.3, y - 0.2,
                          x + 0.1, y - 0.2, x, y);
            break;
        default:
            std::snprintf(line, sizeof line, "q 1 0 0 1 %.2f %.2f cm 0 0 m 0.2 0.2 l S Q\n", x, y);
            break;
        }
        c += line;
    }
    return c;
}

// One file for each size, made when first asked for.
const std::string& Pdf(int64_t paths) {
    static std::map<int64_t, std::string> made;
    std::string& pdf = made[paths];
    if (pdf.empty()) pdf = test::BuildPdf({MakePage(paths)});
    return pdf;
}

void BM_ImportPdfPage(benchmark::State& state) {
    const int64_t paths = state.range(0);
    const std::string& pdf = Pdf(paths);
    size_t records = 0;
    for (auto _ : state) {
        TPdfPageImport out;
        ReadPdfPage(pdf, 1, out);
        records = out.Records.size();
        benchmark::DoNotOptimize(out.Records.data());
    }
    state.SetItemsProcessed(state.iterations() * paths);
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_ImportPdfPage)
    ->ArgName("paths")
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Baseline: qpdf opens the file and parses the page's content, handing every object to a
// callback that does nothing.
class TIgnore : public QPDFObjectHandle::ParserCallbacks {
  public:
    void handleObject(QPDFObjectHandle) override { ++objects; }
    void handleEOF() override {}
    size_t objects = 0;
};
void BM_QpdfParseOnly(benchmark::State& state) {
    const std::string& pdf = Pdf(state.range(0));
    for (auto _ : state) {
        QPDF q;
        q.processMemoryFile("bench", pdf.data(), pdf.size());
        auto pages = QPDFPageDocumentHelper(q).getAllPages();
        TIgnore cb;
        pages.front().parseContents(&cb);
        benchmark::DoNotOptimize(cb.objects);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QpdfParseOnly)
    ->ArgName("paths")
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
