// Tracing a 600-dpi A4 page of text (4961 x 7016 pixels): the page is made here, the glyphs of
// the shipped DUPLEX font drawn with the round pen of the rasteriser; then traced by each tracer
// of the program beside potrace (run on a PBM of the same bitmap in the same run), with one
// morphology pass and a trace whose mark blocks swap through their file. The goal: no tracer
// slower than potrace. The round-corners stage of the vectorise command (rounded corners, then
// the rebuild that fits circles to the runs) runs on the page's smoothed edge trace. The page's
// height in mm is each benchmark's argument: the strip of 210 x 40 mm (one line of text) first
// is the smoke run's, the A4 page of 297 mm follows.
#include "bench/BenchFolder.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_render.h"
#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/PathRebuild.h"
#include "kernel/paths/TracedPathSmoothing.h"
#include "kernel/scan/ScanMorphology.h"
#include "kernel/scan/ScanTrace.h"
#include "kernel/scan/ScanTraceSmoothed.h"
#include "kernel/scan/VectorRaster.h"
#include "vectordata/VecUtils.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace vumo {
namespace {

constexpr int32_t kPageWidth = 4961;
constexpr int32_t kScanWidth = (kPageWidth + 7) / 8 * 8;
constexpr float kPixel = 25.4f / 600;
constexpr int kSmokeHeightMm = 40, kA4HeightMm = 297;

const char* const kText =
    "Turning a scanned logo or a signature into contours is daily work for a sign maker: "
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 (engraving, milling, laser) ";

// Draws one page of text with the round pen: 3.5 mm letters on lines 5 mm apart.
void DrawPage(TRasterCanvas& c, int heightMm) {
    const size_t n = std::char_traits<char>::length(kText);
    size_t k = 0;
    for (float y = float(heightMm - 20); y > 15; y -= 5)
        for (float x = 15; x < 210 - 15; x += 2.6f, ++k) {
            const char ch = kText[k % n];
            if (ch == ' ') continue;
            TRecordArray glyph{};
            TGlyphPlacement pl;
            pl.Code = static_cast<uint8_t>(ch);
            pl.X = x, pl.Y = y, pl.Size = 0.35f;
            pl.OutputArray = &glyph;
            RenderGlyph(pl);
            for (int32_t i = 0; i < glyph.Count; ++i) {
                const TVectorRecord& r = glyph.Items[i];
                if (r.Op == OpMove)
                    ThickCanvasMoveTo(c, r.X, r.Y, 0.15f);
                else if (r.Op == OpLine || r.Op == OpLine3D)
                    ThickCanvasLineTo(c, r.X, r.Y, 0.15f);
            }
            FreeRecordArray(glyph);
        }
}

// The benchmarks' work folder, with the font the pages are drawn with.
const std::filesystem::path& Folder() {
    static bench::BenchFolder folder{"vumo-scantrace-bench"};
    static const bool copied = [] {
        std::filesystem::copy_file(bench::BuildProgramFolder() / "DUPLEX.HZE", "DUPLEX.HZE",
                                   std::filesystem::copy_options::overwrite_existing);
        return true;
    }();
    (void)copied;
    return folder.path;
}

// A page of the height asked for, its files in a folder of its own.
struct TPage {
    int heightMm = 0;
    int32_t pageHeight = 0; // pixels
    std::filesystem::path dir;
    bool ok = false;
    int64_t setPixels = 0;
    std::vector<uint8_t> bitmap; // kScanWidth / 8 bytes a row

    explicit TPage(int height)
        : heightMm(height), pageHeight(int32_t(std::lround(height / 25.4 * 600))),
          dir(Folder() / ("page" + std::to_string(height))) {
        std::filesystem::create_directories(dir);
        if (!SelectTextFont("DUPLEX.HZE")) return;
        TRasterCanvas c;
        c.Xmin = 0, c.Ymin = 0, c.Xmax = 210, c.Ymax = float(heightMm);
        c.PixelX = c.PixelY = kPixel;
        c.Mode = 3;
        InitRasterCanvas(c);
        if (c.Status != TCanvasStatus::Ready || c.Width < kScanWidth || c.Height < pageHeight)
            return;
        DrawPage(c, heightMm);
        FreeFontBuffers();
        const std::vector<uint8_t> all = CanvasBitmap(c);
        const size_t rowBytes = kScanWidth / 8;
        bitmap.assign(rowBytes * pageHeight, 0);
        for (int32_t y = 0; y < pageHeight; ++y)
            for (size_t b = 0; b < rowBytes; ++b)
                bitmap[y * rowBytes + b] = all[y * static_cast<size_t>(c.BytesPerRow) + b];
        // The bits beyond the page's width are clear, as in every scan bitmap.
        for (int32_t y = 0; y < pageHeight; ++y)
            bitmap[y * rowBytes + rowBytes - 1] &=
                static_cast<uint8_t>(0xFF00 >> (8 - (kScanWidth - kPageWidth)));
        for (uint8_t v : bitmap) setPixels += __builtin_popcount(v);
        Write("page.bin");
        std::ofstream pbm(dir / "page.pbm", std::ios::binary);
        pbm << "P4\n" << kPageWidth << " " << pageHeight << "\n";
        pbm.write(reinterpret_cast<const char*>(bitmap.data()),
                  static_cast<std::streamsize>(bitmap.size()));
        ok = pbm.good();
        pbm.close();
        // To look at the A4 page: VUMO_BENCH_PAGE names where its PBM is copied.
        if (const char* keep = std::getenv("VUMO_BENCH_PAGE"); keep && heightMm == kA4HeightMm)
            std::filesystem::copy_file(dir / "page.pbm", keep,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    void Write(const char* name) const {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bitmap.data()),
                   static_cast<std::streamsize>(bitmap.size()));
    }
    TScanTraceSetup Setup() const {
        TScanTraceSetup s;
        s.Width = kScanWidth, s.Height = pageHeight;
        s.BitmapPath = (dir / "page.bin").string();
        s.SwapPath = (dir / "swap.bin").string();
        s.OutputPath = (dir / "out.bin").string();
        s.ScaleX = s.ScaleY = kPixel, s.OffsetX = kPixel / 2, s.OffsetY = -kPixel / 2;
        return s;
    }
};

// The page of each height, made when first asked for.
TPage& Page(const benchmark::State& state) {
    static std::map<int64_t, std::unique_ptr<TPage>> made;
    std::unique_ptr<TPage>& page = made[state.range(0)];
    if (!page) page = std::make_unique<TPage>(int(state.range(0)));
    return *page;
}

int64_t OutputRecords(const TPage& page) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(page.dir / "out.bin", ec);
    return ec ? 0 : static_cast<int64_t>(size / sizeof(TVectorRecord));
}

template <class Run> void TraceBench(benchmark::State& state, Run run) {
    const TPage& page = Page(state);
    if (!page.ok) {
        state.SkipWithError("the page could not be made");
        return;
    }
    TNoProgress progress;
    TNoScanTracePreview preview;
    TScanTraceSetup setup = page.Setup();
    for (auto _ : state) {
        const TScanTraceError e = run(setup, progress, preview);
        if (e != TScanTraceError::None) {
            state.SkipWithError("the trace failed");
            return;
        }
    }
    state.counters["records"] = static_cast<double>(OutputRecords(page));
    state.counters["set_pixels"] = static_cast<double>(page.setPixels);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.bitmap.size()));
}

void BM_TraceEdgeRuns(benchmark::State& state) {
    TraceBench(state, [](TScanTraceSetup& s, TProgress& p, TScanTracePreview& v) {
        return TraceEdgeRuns(s, p, v);
    });
}
void BM_TraceEdgePolygon(benchmark::State& state) {
    TraceBench(state, [](TScanTraceSetup& s, TProgress& p, TScanTracePreview& v) {
        return TraceEdgePolygon(s, p, v);
    });
}
void BM_TracePixelPaths(benchmark::State& state) {
    TraceBench(state, [](TScanTraceSetup& s, TProgress& p, TScanTracePreview& v) {
        return TracePixelPaths(s, true, p, v);
    });
}

// The settings of the vectorise dialog's defaults and of the relief generators.
TSmoothTraceSettings SmoothSettings() {
    TSmoothTraceSettings t;
    t.MinPoints = 6, t.OutlineOffset = kPixel / 2, t.Level = 40, t.PassFraction = 0.75f;
    t.CornerThreshold = 0.52f, t.RecordCapacity = 200000;
    return t;
}

void BM_TraceScanSmoothed(benchmark::State& state) {
    TraceBench(state, [](TScanTraceSetup& s, TProgress& p, TScanTracePreview& v) {
        return TraceScanSmoothed(s, SmoothSettings(), p, v);
    });
}

// Memory for four blocks of rows: the mark blocks of the others come and go through the swap
// file as the scan moves down the page.
void BM_TraceScanSmoothedSwapping(benchmark::State& state) {
    TraceBench(state, [](TScanTraceSetup& s, TProgress& p, TScanTracePreview& v) {
        const int64_t block = 524280 / kScanWidth * (kScanWidth / 8);
        s.FreeMemory = 10001 + 8 * block;
        return TraceScanSmoothed(s, SmoothSettings(), p, v);
    });
}

// potrace on the same bitmap as a PBM, its default curves written as SVG; a child process, so
// the times to compare are the real ones.
void BM_Potrace(benchmark::State& state) {
    const TPage& page = Page(state);
    if (!page.ok) {
        state.SkipWithError("the page could not be made");
        return;
    }
    const std::string command = "potrace --svg -o '" + (page.dir / "page.svg").string() + "' '" +
                                (page.dir / "page.pbm").string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("potrace did not run (Debian package potrace)");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.bitmap.size()));
}

// One dilation pass over the page file (it replaces the file, which is written afresh each time).
void BM_DilateScanFile(benchmark::State& state) {
    const TPage& page = Page(state);
    if (!page.ok) {
        state.SkipWithError("the page could not be made");
        return;
    }
    const std::string file = (page.dir / "dilate.bin").string();
    const std::string work = (page.dir / "dilate.tmp").string();
    TNoProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        page.Write("dilate.bin");
        state.ResumeTiming();
        const TScanPassResult r = DilateScanFile(file, work, kScanWidth, progress);
        if (r.error != TScanPassError::None) {
            state.SkipWithError("the pass failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.bitmap.size()));
}

// The edge trace of the page as the vectorise command hands it to "J" (round corners): corners
// rounded by the pixel size, then smoothed in mode 0 with four points at least. Made once a page.
const std::string& SmoothedTrace(const TPage& page) {
    static std::map<const TPage*, std::string> made;
    if (const auto found = made.find(&page); found != made.end()) return found->second;
    return made[&page] = [&page] {
        const std::string traced = (page.dir / "edges.bin").string();
        const std::string rounded = (page.dir / "edges-rounded.bin").string();
        const std::string smoothed = (page.dir / "edges-smoothed.bin").string();
        TScanTraceSetup s = page.Setup();
        s.OutputPath = traced;
        TNoProgress progress;
        TNoScanTracePreview preview;
        if (TraceEdgeRuns(s, progress, preview) != TScanTraceError::None) return std::string();
        RoundPathCorners(traced, rounded, -1, kPixel);
        if (SmoothTracedPaths(rounded, smoothed, 0, 4, kPixel, progress) != TSmoothError::None)
            return std::string();
        return smoothed;
    }();
}

// Round corners "J": the corners rounded by a third of the pixel, then the runs of points on one
// circle re-flattened (the rebuild's circle fits are the cost).
void BM_RoundCornersStage(benchmark::State& state) {
    const TPage& page = Page(state);
    if (!page.ok || SmoothedTrace(page).empty()) {
        state.SkipWithError("the page could not be made or traced");
        return;
    }
    const std::string rounded = (page.dir / "j-rounded.bin").string();
    const std::string rebuilt = (page.dir / "j-rebuilt.bin").string();
    const float q = kPixel;
    TNoProgress progress;
    for (auto _ : state) {
        RoundPathCorners(SmoothedTrace(page), rounded, -1, q / 3);
        if (RebuildPathCorners(rounded, rebuilt, RebuildLines, 2 * std::numbers::pi_v<float>, q / 3,
                               10000, progress) != ErrorCode::None) {
            state.SkipWithError("the rebuild failed");
            return;
        }
    }
    state.counters["records_in"] = static_cast<double>(LoadPathRecords(rounded).size());
    state.counters["records_out"] = static_cast<double>(LoadPathRecords(rebuilt).size());
}

// Drawing the page with the round pen.
void BM_RasterisePage(benchmark::State& state) {
    const TPage& page = Page(state);
    if (!page.ok) {
        state.SkipWithError("the page could not be made");
        return;
    }
    if (!SelectTextFont("DUPLEX.HZE")) return;
    TRasterCanvas c;
    c.Xmin = 0, c.Ymin = 0, c.Xmax = 210, c.Ymax = float(page.heightMm);
    c.PixelX = c.PixelY = kPixel;
    InitRasterCanvas(c);
    for (auto _ : state) {
        ClearCanvasRect(c, 0, 0, c.Height - 1, c.Width);
        DrawPage(c, page.heightMm);
    }
    FreeFontBuffers();
}

// Each benchmark on the smoke run's strip first, then on the A4 page.
void PageSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("height_mm")->Arg(kSmokeHeightMm)->Arg(kA4HeightMm);
}

BENCHMARK(BM_RasterisePage)->Apply(PageSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Potrace)->Apply(PageSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceEdgeRuns)->Apply(PageSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceEdgePolygon)->Apply(PageSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceScanSmoothed)->Apply(PageSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TracePixelPaths)->Apply(PageSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceScanSmoothedSwapping)
    ->Apply(PageSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DilateScanFile)->Apply(PageSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundCornersStage)->Apply(PageSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace vumo
