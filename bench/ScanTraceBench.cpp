// Tracing a 600-dpi A4 page of text (4961 x 7016 pixels): the page is made here, the glyphs of
// the shipped DUPLEX font drawn with the round pen of the rasteriser; then traced by each tracer
// of the program beside potrace (run on a PBM of the same bitmap in the same run), with one
// morphology pass and a trace whose mark blocks swap through their file. The goal: no tracer
// slower than potrace. The round-corners stage of the vectorise command (rounded corners, then
// the rebuild that fits circles to the runs) runs on the page's smoothed edge trace.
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

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace vumo {
namespace {

constexpr int32_t kPageWidth = 4961, kPageHeight = 7016;
constexpr int32_t kScanWidth = (kPageWidth + 7) / 8 * 8;
constexpr float kPixel = 25.4f / 600;

const char* const kText =
    "Turning a scanned logo or a signature into contours is daily work for a sign maker: "
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 (engraving, milling, laser) ";

// Draws one page of text with the round pen: 3.5 mm letters on lines 5 mm apart.
void DrawPage(TRasterCanvas& c) {
    const size_t n = std::char_traits<char>::length(kText);
    size_t k = 0;
    for (float y = 297 - 20; y > 15; y -= 5)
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

struct TPage {
    bench::BenchFolder folder{"vumo-scantrace-bench"};
    bool ok = false;
    int64_t setPixels = 0;
    std::vector<uint8_t> bitmap; // kScanWidth / 8 bytes a row

    TPage() {
        std::filesystem::copy_file(bench::BuildProgramFolder() / "DUPLEX.HZE", "DUPLEX.HZE",
                                   std::filesystem::copy_options::overwrite_existing);
        if (!SelectTextFont("DUPLEX.HZE")) return;
        TRasterCanvas c;
        c.Xmin = 0, c.Ymin = 0, c.Xmax = 210, c.Ymax = 297;
        c.PixelX = c.PixelY = kPixel;
        c.Mode = 3;
        InitRasterCanvas(c);
        if (c.Status != TCanvasStatus::Ready || c.Width < kScanWidth || c.Height < kPageHeight)
            return;
        DrawPage(c);
        FreeFontBuffers();
        const std::vector<uint8_t> all = CanvasBitmap(c);
        const size_t rowBytes = kScanWidth / 8;
        bitmap.assign(rowBytes * kPageHeight, 0);
        for (int32_t y = 0; y < kPageHeight; ++y)
            for (size_t b = 0; b < rowBytes; ++b)
                bitmap[y * rowBytes + b] = all[y * static_cast<size_t>(c.BytesPerRow) + b];
        // The bits beyond the page's width are clear, as in every scan bitmap.
        for (int32_t y = 0; y < kPageHeight; ++y)
            bitmap[y * rowBytes + rowBytes - 1] &=
                static_cast<uint8_t>(0xFF00 >> (8 - (kScanWidth - kPageWidth)));
        for (uint8_t v : bitmap) setPixels += __builtin_popcount(v);
        Write("page.bin");
        std::ofstream pbm("page.pbm", std::ios::binary);
        pbm << "P4\n" << kPageWidth << " " << kPageHeight << "\n";
        pbm.write(reinterpret_cast<const char*>(bitmap.data()),
                  static_cast<std::streamsize>(bitmap.size()));
        ok = pbm.good();
        pbm.close();
        // To look at the page: VUMO_BENCH_PAGE names where its PBM is copied.
        if (const char* keep = std::getenv("VUMO_BENCH_PAGE"))
            std::filesystem::copy_file("page.pbm", keep,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    void Write(const char* name) const {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bitmap.data()),
                   static_cast<std::streamsize>(bitmap.size()));
    }
    TScanTraceSetup Setup() const {
        TScanTraceSetup s;
        s.Width = kScanWidth, s.Height = kPageHeight;
        s.BitmapPath = (folder.path / "page.bin").string();
        s.SwapPath = (folder.path / "swap.bin").string();
        s.OutputPath = (folder.path / "out.bin").string();
        s.ScaleX = s.ScaleY = kPixel, s.OffsetX = kPixel / 2, s.OffsetY = -kPixel / 2;
        return s;
    }
};

TPage& Page() {
    static TPage page;
    return page;
}

int64_t OutputRecords() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(Page().folder.path / "out.bin", ec);
    return ec ? 0 : static_cast<int64_t>(size / sizeof(TVectorRecord));
}

template <class Run> void TraceBench(benchmark::State& state, Run run) {
    if (!Page().ok) {
        state.SkipWithError("the page could not be made");
        return;
    }
    TNoProgress progress;
    TNoScanTracePreview preview;
    TScanTraceSetup setup = Page().Setup();
    for (auto _ : state) {
        const TScanTraceError e = run(setup, progress, preview);
        if (e != TScanTraceError::None) {
            state.SkipWithError("the trace failed");
            return;
        }
    }
    state.counters["records"] = static_cast<double>(OutputRecords());
    state.counters["set_pixels"] = static_cast<double>(Page().setPixels);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Page().bitmap.size()));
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
    if (!Page().ok) {
        state.SkipWithError("the page could not be made");
        return;
    }
    const std::string command = "potrace --svg -o '" + (Page().folder.path / "page.svg").string() +
                                "' '" + (Page().folder.path / "page.pbm").string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("potrace did not run (Debian package potrace)");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Page().bitmap.size()));
}

// One dilation pass over the page file (it replaces the file, which is written afresh each time).
void BM_DilateScanFile(benchmark::State& state) {
    if (!Page().ok) {
        state.SkipWithError("the page could not be made");
        return;
    }
    TNoProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        Page().Write("dilate.bin");
        state.ResumeTiming();
        const TScanPassResult r = DilateScanFile("dilate.bin", "dilate.tmp", kScanWidth, progress);
        if (r.error != TScanPassError::None) {
            state.SkipWithError("the pass failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Page().bitmap.size()));
}

// The edge trace of the page as the vectorise command hands it to "J" (round corners): corners
// rounded by the pixel size, then smoothed in mode 0 with four points at least. Made once.
const std::string& SmoothedTrace() {
    static const std::string path = [] {
        const std::string traced = (Page().folder.path / "edges.bin").string();
        const std::string rounded = (Page().folder.path / "edges-rounded.bin").string();
        const std::string smoothed = (Page().folder.path / "edges-smoothed.bin").string();
        TScanTraceSetup s = Page().Setup();
        s.OutputPath = traced;
        TNoProgress progress;
        TNoScanTracePreview preview;
        if (TraceEdgeRuns(s, progress, preview) != TScanTraceError::None) return std::string();
        RoundPathCorners(traced, rounded, -1, kPixel);
        if (SmoothTracedPaths(rounded, smoothed, 0, 4, kPixel, progress) != TSmoothError::None)
            return std::string();
        return smoothed;
    }();
    return path;
}

// Round corners "J": the corners rounded by a third of the pixel, then the runs of points on one
// circle re-flattened (the rebuild's circle fits are the cost).
void BM_RoundCornersStage(benchmark::State& state) {
    if (!Page().ok || SmoothedTrace().empty()) {
        state.SkipWithError("the page could not be made or traced");
        return;
    }
    const std::string rounded = (Page().folder.path / "j-rounded.bin").string();
    const std::string rebuilt = (Page().folder.path / "j-rebuilt.bin").string();
    const float q = kPixel;
    TNoProgress progress;
    for (auto _ : state) {
        RoundPathCorners(SmoothedTrace(), rounded, -1, q / 3);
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
    if (!Page().ok) {
        state.SkipWithError("the page could not be made");
        return;
    }
    if (!SelectTextFont("DUPLEX.HZE")) return;
    TRasterCanvas c;
    c.Xmin = 0, c.Ymin = 0, c.Xmax = 210, c.Ymax = 297;
    c.PixelX = c.PixelY = kPixel;
    InitRasterCanvas(c);
    for (auto _ : state) {
        ClearCanvasRect(c, 0, 0, c.Height - 1, c.Width);
        DrawPage(c);
    }
    FreeFontBuffers();
}

BENCHMARK(BM_RasterisePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Potrace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceEdgeRuns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceEdgePolygon)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceScanSmoothed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TracePixelPaths)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceScanSmoothedSwapping)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DilateScanFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundCornersStage)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace vumo
