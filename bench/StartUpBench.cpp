// Start-up of the program in its SDL window: the time from starting the process to its first
// frame with something drawn in it, and the process's peak memory by then, beside a bare SDL2
// program that opens a window of the same size and presents one frame (bench/startup/). Each
// run starts the real program in a fresh copy of its folder; a probe loaded into the process
// reports the first frame and ends it. Needs a display: bench/start_up.sh starts a virtual one.
// The starts are the argument: one first, the smoke run's, then the ten that are measured.
#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct FirstFrame {
    bool ok = false;
    double milliseconds = 0, peakMegabytes = 0;
    std::string error;
};

// Starts the program with the probe and waits (at most ten seconds) for its first frame.
FirstFrame RunToFirstFrame(const std::vector<std::string>& argv, const fs::path& folder) {
    FirstFrame r;
    int fds[2];
    if (pipe(fds) != 0) return r.error = "no pipe", r;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "VUMO_BENCH", 10) != 0)
            env.emplace_back(*e);
    env.push_back("LD_PRELOAD=" VUMO_BENCH_FRAME_PROBE);
    env.push_back("VUMO_BENCH_FRAME_FD=" + std::to_string(fds[1]));
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp, args;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return r.error = "cannot start " + argv[0], r;
    }
    std::string text;
    pollfd p{fds[0], POLLIN, 0};
    char buf[128];
    while (text.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (text.find('\n') == std::string::npos) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    long long frameNs = 0;
    long peakKb = 0;
    if (std::sscanf(text.c_str(), "%lld %ld", &frameNs, &peakKb) != 2)
        return r.error = "no frame from " + argv[0], r;
    const long long startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    r.ok = true;
    r.milliseconds = static_cast<double>(frameNs - startNs) / 1e6;
    r.peakMegabytes = static_cast<double>(peakKb) / 1024.0;
    return r;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv, bool freshFolder) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run bench/start_up.sh");
        return;
    }
    static vumo::bench::BenchFolder work("vumo-startup-bench");
    double peak = 0;
    int run = 0;
    for (auto _ : state) {
        // The program changes its folder (parameters, journal, lock file): each run gets a
        // fresh copy, made outside the timing.
        const fs::path folder = work.path / ("run" + std::to_string(run++));
        if (freshFolder) {
            fs::remove_all(folder);
            fs::copy(VUMO_BENCH_PROGRAM_DIR, folder, fs::copy_options::recursive);
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == ".LCK") fs::remove(entry.path());
        } else {
            fs::create_directories(folder);
        }
        std::vector<std::string> args = argv;
        if (freshFolder) args[0] = (folder / "vumo").string();
        const FirstFrame f = RunToFirstFrame(args, folder);
        if (!f.ok) {
            state.SkipWithError(f.error.c_str());
            return;
        }
        state.SetIterationTime(f.milliseconds / 1000.0);
        peak = std::max(peak, f.peakMegabytes);
        fs::remove_all(folder);
    }
    state.counters["peak_MiB"] = peak;
}

// One start first, the smoke run's; ten are measured. Each start is one iteration.
void Starts(benchmark::internal::Benchmark* b, int starts) {
    b->ArgName("starts")->Arg(starts)->Iterations(starts);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}
void OneStart(benchmark::internal::Benchmark* b) {
    Starts(b, 1);
}
void TenStarts(benchmark::internal::Benchmark* b) {
    Starts(b, 10);
}

void BM_ProgramToFirstFrame(benchmark::State& state) {
    Measure(state, {"vumo"}, true);
}
BENCHMARK(BM_ProgramToFirstFrame)->Apply(OneStart);
BENCHMARK(BM_ProgramToFirstFrame)->Apply(TenStarts);

void BM_BareSdlWindowToFirstFrame(benchmark::State& state) {
    Measure(state, {VUMO_BENCH_BARE_WINDOW}, false);
}
BENCHMARK(BM_BareSdlWindowToFirstFrame)->Apply(OneStart);
BENCHMARK(BM_BareSdlWindowToFirstFrame)->Apply(TenStarts);

void BM_BareSdlWindowDefaultSurfaceToFirstFrame(benchmark::State& state) {
    Measure(state, {VUMO_BENCH_BARE_WINDOW, "default"}, false);
}
BENCHMARK(BM_BareSdlWindowDefaultSurfaceToFirstFrame)->Apply(OneStart);
BENCHMARK(BM_BareSdlWindowDefaultSurfaceToFirstFrame)->Apply(TenStarts);

} // namespace
