// The NC writer on a realistic job: a path file of 250,000 or 2,000,000 records (the argument)
// with lines and arcs under ten tools, written as a program of dialect 0 (path preparation
// included), in records per second with the peak memory of the process; and a plain fwrite of
// the program's bytes (checked equal first) as the floor of what writing the file costs. The writer
// is held to at most three times that floor (both measured in the same run, on the process's CPU
// clock: the writer's own write thread counts); the large job gives its growth over the small one
// (the records grow eight times). Then the number texts of the words alone, beside printf's.
#include "frame/pVumo.h"
#include "ncout/DINISO.h"
#include "platform/H3SYS.h"
#include "platform/host/HostHeadless.h"
#include "state/VumoPar.h"

#include "bench/BenchFolder.h"
#include "bench/RatioGuard.h"
#include "platform/ParamDefaults.h"
#include "state/WorkFiles.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vumo;

constexpr int kTools = 10;

// Per tool: rounded rectangles (lines with arcs given as centre records) on a grid.
std::vector<TVectorRecord> Job(int records) {
    std::vector<TVectorRecord> v;
    v.reserve(static_cast<size_t>(records));
    const int perTool = records / kTools;
    for (int t = 0; t < kTools; ++t) {
        const size_t start = v.size();
        v.push_back({OpTool7, 0.6f + 0.1f * static_cast<float>(t),
                     0.2f + 0.1f * static_cast<float>(t), 2.0f});
        v.push_back({OpTool6, 0, 0, 0.3f});
        v.push_back(
            {OpTool8, 12000.0f + 1000.0f * static_cast<float>(t), 0, static_cast<float>(t + 1)});
        for (int i = 0; v.size() - start + 9 < static_cast<size_t>(perTool); ++i) {
            const float x = static_cast<float>(i % 500) * 3.0f,
                        y = static_cast<float>(i / 500 % 500) * 3.0f;
            for (const TVectorRecord& r :
                 {TVectorRecord{OpMove, x, y, 0}, TVectorRecord{OpLine, x + 2, y, 0},
                  TVectorRecord{19, x + 2, y + 0.5f, 1},
                  TVectorRecord{OpLine, x + 2.5f, y + 0.5f, 0},
                  TVectorRecord{OpLine, x + 2.5f, y + 2, 0}, TVectorRecord{OpLine, x, y + 2, 0},
                  TVectorRecord{OpLine, x, y, 0}})
                v.push_back(r);
        }
        v.push_back({OpToolEnd, 0, 0, 0});
    }
    return v;
}

struct Setup {
    bench::BenchFolder folder{"vumo-nc-bench"};
    const fs::path dir = folder.path;
    Setup() {
        Program.ProgramFolder = Program.WorkFolder = ExpandPath("");
        host::Install(std::make_unique<host::HeadlessBackend>(1280, 1024));
        Params.Image = std::make_unique<TParamImage>();
        SetDefaultParams();
        NcUi = NcWriterUi{};
    }
    // The path file of a job of that many records, written once.
    fs::path JobFile(int records) {
        const fs::path file = dir / ("JOB" + std::to_string(records) + ".TMP");
        if (!fs::exists(file)) {
            const auto job = Job(records);
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(job.data()),
                       static_cast<std::streamsize>(job.size() * 13));
        }
        return file;
    }
    // The writer's least time of each job size so far, for the growth.
    std::map<int, double> writerSeconds;
};

Setup& TheSetup() {
    static Setup s;
    return s;
}

double PeakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The floor: the program's own bytes written with fwrite in 5000-byte chunks.
void PlainFwrite(const fs::path& file, const std::string& bytes) {
    constexpr size_t kChunk = 5000;
    FILE* f = std::fopen(file.c_str(), "wb");
    for (size_t done = 0; done < bytes.size(); done += kChunk)
        std::fwrite(bytes.data() + done, 1, std::min(kChunk, bytes.size() - done), f);
    std::fclose(f);
}

// The floor's file is the program byte for byte (checked before the floor is timed).
bool FloorWritesTheProgram(const fs::path& file, const std::string& program) {
    PlainFwrite(file, program);
    return bench::ReadWholeFile(file) == program;
}

// The writer beside at most three times its floor.
constexpr double kLimitTimesFwrite = 3.0;

void BM_WriteNcProgramDialect0(benchmark::State& state) {
    Setup& s = TheSetup();
    const int records = static_cast<int>(state.range(0));
    const fs::path job = s.JobFile(records);
    uintmax_t bytes = 0;
    // The writer hands its full buffers to a thread that writes them to the file: the process's
    // CPU counts that thread's work too, as the fwrite of the floor counts its own writes. The
    // calling thread's alone is given beside it.
    bench::TLeastCpu writer(CLOCK_PROCESS_CPUTIME_ID), writerThread,
        floor(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        // The path preparation rewrites its input, so each run starts from a fresh copy.
        state.PauseTiming();
        fs::copy_file(job, s.dir / kVekAR1, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        writer.Time(
            [&] { writerThread.Time([] { WriteNcProgram(kVekAR1, "JOB.NC", "JOB", true, 0); }); });
        bytes = fs::file_size(s.dir / "JOB.NC");
    }
    const double peak = PeakMegabytes(); // the writer's, before the floor reads the program
    const std::string program = bench::ReadWholeFile(s.dir / "JOB.NC");
    if (program.size() != bytes || !FloorWritesTheProgram(s.dir / "PLAIN.NC", program))
        return state.SkipWithError("the floor did not write the program's bytes");
    for (int i = 0; i < 5; ++i) floor.Time([&] { PlainFwrite(s.dir / "PLAIN.NC", program); });
    // To compare programs of two builds: the last program is copied where this names.
    if (const char* keep = std::getenv("VUMO_NC_BENCH_KEEP"))
        fs::copy_file(s.dir / "JOB.NC", keep, fs::copy_options::overwrite_existing);
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["records_per_s"] = benchmark::Counter(
        static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["program_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_MB"] = peak;
    state.counters["writer_ms"] = writer.Seconds() * 1e3;
    state.counters["writer_thread_ms"] = writerThread.Seconds() * 1e3;
    state.counters["fwrite_ms"] = floor.Seconds() * 1e3;
    bench::ReportGrowth(state, s.writerSeconds, records, writer);
    bench::GuardRatio(state, "x_fwrite", writer, floor, kLimitTimesFwrite);
}
BENCHMARK(BM_WriteNcProgramDialect0)
    ->Arg(250000)
    ->Arg(2000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The floor alone: fwrite of the bytes of the last program written.
void BM_PlainFwriteOfTheSameSize(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!fs::exists(s.dir / "JOB.NC")) {
        fs::copy_file(s.JobFile(2000000), s.dir / kVekAR1, fs::copy_options::overwrite_existing);
        WriteNcProgram(kVekAR1, "JOB.NC", "JOB", true, 0);
    }
    const std::string program = bench::ReadWholeFile(s.dir / "JOB.NC");
    const uintmax_t size = program.size();
    for (auto _ : state) PlainFwrite(s.dir / "PLAIN.NC", program);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["program_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_PlainFwriteOfTheSameSize)->Unit(benchmark::kMillisecond)->Iterations(5);

// The numbers of the words alone: the writer's formatting of coordinates in dialect 0 into one
// reused text, beside printf's fixed-point text of the same values (what the writer once used).
std::vector<float> NumberValues() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> steps(-2000000, 2000000);
    std::vector<float> values(100000);
    for (float& v : values) v = static_cast<float>(steps(random)) / 1000.0f;
    return values;
}

void BM_NcNumberTexts(benchmark::State& state) {
    const std::vector<float> values = NumberValues();
    std::string text;
    for (auto _ : state) {
        for (const float v : values) {
            text.clear();
            AppendNcNumber(text, 0, v);
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_NcNumberTexts)->Unit(benchmark::kMillisecond);

void BM_PrintfNumberTexts(benchmark::State& state) {
    const std::vector<float> values = NumberValues();
    char text[64];
    for (auto _ : state) {
        for (const float v : values) {
            std::snprintf(text, sizeof text, "%9.3f", static_cast<double>(v));
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_PrintfNumberTexts)->Unit(benchmark::kMillisecond);

} // namespace
