// DXF import on a realistic size: a file of 200,000 entities (lines, arcs, circles, closed
// polylines with bulges, inserts of a small block, texts), read by the reader alone and imported
// into the drawing as the command does (curves flattened, the layers written, texts appended,
// the view zoomed), in entities per second, beside the time to read the file's bytes through
// the file layer without looking at them.
#include "exchange/DXFImp.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/ParamDefaults.h"
#include "platform/ParamFile.h"
#include "platform/host/HostHeadless.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"

#include "bench/BenchFolder.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace vumo;

constexpr int kEntities = 200000;

// One group: the code right-aligned in three characters, CR LF after code and value.
void Group(std::string& s, int code, const std::string& value) {
    char head[8];
    std::snprintf(head, sizeof head, "%3d\r\n", code);
    s += head;
    s += value;
    s += "\r\n";
}
std::string Num(double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.4f", v);
    return t;
}

// 120,000 lines, 30,000 arcs, 20,000 circles, 10,000 closed polylines of four vertices with a
// bulge, 19,000 inserts of a block of three lines and 1,000 texts on four layers.
std::string MakeDxf() {
    std::string s;
    s.reserve(40u << 20);
    Group(s, 0, "SECTION");
    Group(s, 2, "TABLES");
    Group(s, 0, "TABLE");
    Group(s, 2, "LAYER");
    for (const char* name : {"0", "CUT", "ENGRAVE", "DRILL"}) {
        Group(s, 0, "LAYER");
        Group(s, 2, name);
    }
    Group(s, 0, "ENDTAB");
    Group(s, 0, "ENDSEC");
    Group(s, 0, "SECTION");
    Group(s, 2, "BLOCKS");
    Group(s, 0, "BLOCK");
    Group(s, 2, "MARK");
    for (int k = 0; k < 3; ++k) {
        Group(s, 0, "LINE");
        Group(s, 8, "0");
        Group(s, 10, Num(k));
        Group(s, 20, "0.0");
        Group(s, 11, Num(k + 1));
        Group(s, 21, Num(k % 2));
    }
    Group(s, 0, "ENDBLK");
    Group(s, 0, "ENDSEC");
    Group(s, 0, "SECTION");
    Group(s, 2, "ENTITIES");
    const char* layers[4] = {"0", "CUT", "ENGRAVE", "DRILL"};
    for (int i = 0; i < kEntities; ++i) {
        const double x = (i % 500) * 0.8, y = (i / 500) * 0.8;
        const char* layer = layers[i % 4];
        const int kind = i % 20;
        if (kind < 12) {
            Group(s, 0, "LINE");
            Group(s, 8, layer);
            Group(s, 10, Num(x));
            Group(s, 20, Num(y));
            Group(s, 11, Num(x + 0.5));
            Group(s, 21, Num(y + 0.3));
        } else if (kind < 15) {
            Group(s, 0, "ARC");
            Group(s, 8, layer);
            Group(s, 10, Num(x));
            Group(s, 20, Num(y));
            Group(s, 40, "0.3");
            Group(s, 50, "30.0");
            Group(s, 51, "200.0");
        } else if (kind < 17) {
            Group(s, 0, "CIRCLE");
            Group(s, 8, layer);
            Group(s, 10, Num(x));
            Group(s, 20, Num(y));
            Group(s, 40, "0.25");
        } else if (kind == 17) {
            Group(s, 0, "POLYLINE");
            Group(s, 8, layer);
            Group(s, 66, "1");
            Group(s, 70, "1");
            const double px[4] = {0, 0.5, 0.5, 0}, py[4] = {0, 0, 0.5, 0.5};
            for (int k = 0; k < 4; ++k) {
                Group(s, 0, "VERTEX");
                Group(s, 8, layer);
                Group(s, 10, Num(x + px[k]));
                Group(s, 20, Num(y + py[k]));
                if (k == 1) Group(s, 42, "0.5");
            }
            Group(s, 0, "SEQEND");
        } else if (kind == 18 && i % 200 == 18) {
            Group(s, 0, "TEXT");
            Group(s, 8, layer);
            Group(s, 10, Num(x));
            Group(s, 20, Num(y));
            Group(s, 40, "0.5");
            Group(s, 1, "T" + std::to_string(i));
        } else {
            Group(s, 0, "INSERT");
            Group(s, 8, layer);
            Group(s, 2, "MARK");
            Group(s, 10, Num(x));
            Group(s, 20, Num(y));
            Group(s, 41, "0.2");
            Group(s, 42, "0.2");
            Group(s, 50, Num(i % 360));
        }
    }
    Group(s, 0, "ENDSEC");
    Group(s, 0, "EOF");
    return s;
}

struct Setup {
    bench::BenchFolder folder{"vumo-dxf-bench"};
    host::HeadlessBackend* host = nullptr;
    int64_t fileBytes = 0;
    Setup() {
        Program.WorkFolder = ExpandPath("");
        Program.ProgramFolder = Program.WorkFolder;
        auto backend = std::make_unique<host::HeadlessBackend>(1280, 1024);
        host = backend.get();
        host::Install(std::move(backend));
        CreateMainWindow(0, 3);
        GetScreenMax(Win.ScreenMaxX, Win.ScreenMaxY);
        OpenGraphics();
        SetDefaultParams();
        LayerFiles.HighestLayer = 3;
        View.WorkArea = TAreaRect{{0, 0, 0}, {0, 400, 400}};
        SetWorldWindow(View.WorkArea);
        const std::string text = MakeDxf();
        std::ofstream(folder.path / "BIG.DXF", std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        fileBytes = static_cast<int64_t>(text.size());
    }
    // An empty drawing of four layers and no text lines.
    void EmptyDrawing() {
        for (int n = 0; n <= 3; ++n) CreateEmptyFile(LayerFileName(n).view());
        DeleteFileIfExists(TextLineFileName().view());
        LoadTextHeader();
        RefreshAllLayerCounts();
    }
};

Setup& Once() {
    static Setup s;
    return s;
}

void Rates(benchmark::State& state, int64_t bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(kEntities) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// The reader alone: the file into the vector, text and line-type work files.
void ReadDxf200kEntities(benchmark::State& state) {
    Setup& s = Once();
    for (auto _ : state) {
        TDxfReport report;
        ReadDxfFile("BIG.DXF", kVekAR3, kVekAR2, kDxfLineTypesFile, report);
        if (report.Result != DxfDone || report.Entities < kEntities)
            state.SkipWithError("the file was not read whole");
    }
    Rates(state, s.fileBytes);
}
BENCHMARK(ReadDxf200kEntities)->Unit(benchmark::kMillisecond);

// The import as the command runs it, into an empty drawing each time.
void ImportDxf200kEntities(benchmark::State& state) {
    Setup& s = Once();
    for (auto _ : state) {
        state.PauseTiming();
        s.EmptyDrawing();
        // The layer names are not taken over as tool names.
        s.host->ScriptWait(20);
        host::KeyEvent esc;
        esc.vk = host::VkEscape;
        esc.scan = 1;
        s.host->ScriptKey(esc);
        state.ResumeTiming();
        ImportDxfFile("BIG.DXF", false);
        if (!s.host->ScriptDone()) state.SkipWithError("a question went unanswered");
    }
    int64_t records = 0;
    for (int n = 0; n <= 3; ++n) records += VectorFileRecordCount(LayerFileName(n).view());
    state.counters["records"] = static_cast<double>(records);
    Rates(state, s.fileBytes);
}
BENCHMARK(ImportDxf200kEntities)->Unit(benchmark::kMillisecond);

// The baseline: the file's bytes read in the blocks the reader reads, through the file layer.
void ReadTheFilesBytes(benchmark::State& state) {
    Setup& s = Once();
    std::string block(65000, '\0');
    for (auto _ : state) {
        TFile f;
        AssignFileChecked(f, "BIG.DXF");
        ResetFileChecked(f, 1, 0);
        int64_t total = 0;
        for (uint32_t got = 1; got > 0; total += got)
            BlockReadLongChecked(f, block.data(), static_cast<uint32_t>(block.size()), got);
        CloseFileChecked(f);
        benchmark::DoNotOptimize(total);
    }
    Rates(state, s.fileBytes);
}
BENCHMARK(ReadTheFilesBytes)->Unit(benchmark::kMillisecond);

} // namespace
