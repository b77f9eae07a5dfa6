// Drawing speed on a 1920 x 1080 framebuffer: one million short lines in copy and exclusive-or
// mode beside a plain fill of the same pixels, the same number of segments joined into
// polylines (wholly on the screen, and crossing the edges of a smaller clip rectangle) beside
// plain stores of their pixels, a full-screen fill beside the same pixels drawn as one line per
// row, and 10,000 text calls in mixed fonts.
#include "bench/HeadlessScreen.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/host/HostHeadless.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace vumo;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kLines = 1'000'000;
constexpr int kLength = 16; // pixels per line (its longer extent; the end point is left out)

void OpenScreen() {
    static bool open = false;
    if (open) return;
    open = true;
    bench::OpenHeadlessScreen(kWidth, kHeight);
}

struct Segment {
    int16_t x1, y1, x2, y2;
};

// Short lines in every direction, wholly on the screen.
const std::vector<Segment>& Segments() {
    static std::vector<Segment> segs = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> px(kLength, kWidth - kLength - 2),
            py(kLength, kHeight - kLength - 2);
        std::uniform_int_distribution<int> minor(-kLength, kLength), pick(0, 3);
        std::vector<Segment> v(kLines);
        for (auto& s : v) {
            s.x1 = static_cast<int16_t>(px(rng));
            s.y1 = static_cast<int16_t>(py(rng));
            const int m = minor(rng), sign = pick(rng) < 2 ? 1 : -1;
            const bool xMajor = pick(rng) < 2;
            s.x2 = static_cast<int16_t>(s.x1 + (xMajor ? sign * kLength : m));
            s.y2 = static_cast<int16_t>(s.y1 + (xMajor ? m : sign * kLength));
        }
        return v;
    }();
    return segs;
}

void ReportPixels(benchmark::State& state, int64_t pixelsPerIteration) {
    state.counters["pixels/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * pixelsPerIteration), benchmark::Counter::kIsRate);
}

void BM_ShortLines(benchmark::State& state, int mode) {
    OpenScreen();
    SetLineStyle(0, 0, 1);
    SetDrawModeColour(mode, 12);
    const auto& segs = Segments();
    for (auto _ : state) {
        for (const auto& s : segs) DrawLine(s.x1, s.y1, s.x2, s.y2);
        benchmark::ClobberMemory();
    }
    ResetDrawMode();
    state.SetItemsProcessed(state.iterations() * kLines);
    ReportPixels(state, int64_t{kLines} * kLength);
}
BENCHMARK_CAPTURE(BM_ShortLines, copy, 13)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShortLines, exclusive_or, 7)->Unit(benchmark::kMillisecond);

// The pixels a thin solid line from s to its end point (left out) colours, appended as offsets.
void AppendLinePixels(std::vector<uint32_t>& v, const Segment& s) {
    const int dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const int adx = std::abs(dx), ady = std::abs(dy), sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;
    const int64_t amaj = xMajor ? adx : ady, amin = xMajor ? ady : adx;
    for (int64_t i = 0; i < amaj; ++i) {
        const int64_t k = (2 * i * amin + amaj) / (2 * amaj);
        const int64_t x = s.x1 + (xMajor ? sx * i : sx * k), y = s.y1 + (xMajor ? sy * k : sy * i);
        v.push_back(static_cast<uint32_t>(y * kWidth + x));
    }
}

// The floor: plain stores of one colour to exactly the pixels that the lines colour, their
// offsets listed beforehand (reading the list streams; the stores scatter like the lines').
const std::vector<uint32_t>& LinePixelOffsets() {
    static std::vector<uint32_t> offsets = [] {
        std::vector<uint32_t> v;
        v.reserve(static_cast<size_t>(kLines) * kLength);
        for (const auto& s : Segments()) AppendLinePixels(v, s);
        return v;
    }();
    return offsets;
}

void BM_PlainFillSamePixels(benchmark::State& state) {
    OpenScreen();
    uint32_t* const pixels = host::Current().Fb().pixels.data();
    const auto& offsets = LinePixelOffsets();
    for (auto _ : state) {
        for (uint32_t o : offsets) pixels[o] = 0x00FF2323u;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    ReportPixels(state, static_cast<int64_t>(offsets.size()));
}
BENCHMARK(BM_PlainFillSamePixels)->Unit(benchmark::kMillisecond);

// The same number of segments as the short lines, joined into polylines of 64 points that
// wander over the whole screen (each segment kLength pixels along its longer extent).
constexpr int kPolylinePoints = 64;
const std::vector<std::vector<TPoint32>>& Polylines() {
    static std::vector<std::vector<TPoint32>> lines = [] {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> px(kLength, kWidth - kLength - 2),
            py(kLength, kHeight - kLength - 2);
        std::uniform_int_distribution<int> minor(-kLength, kLength), pick(0, 3);
        std::vector<std::vector<TPoint32>> v(kLines / (kPolylinePoints - 1));
        for (auto& line : v) {
            TPoint32 p{px(rng), py(rng)};
            line.push_back(p);
            while (static_cast<int>(line.size()) < kPolylinePoints) {
                const int m = minor(rng), sign = pick(rng) < 2 ? 1 : -1;
                const bool xMajor = pick(rng) < 2;
                TPoint32 q{p.x + (xMajor ? sign * kLength : m),
                           p.y + (xMajor ? m : sign * kLength)};
                // Turned back at the screen's edges, so that every point stays on it.
                if (q.x < 0 || q.x >= kWidth) q.x = p.x - (q.x - p.x);
                if (q.y < 0 || q.y >= kHeight) q.y = p.y - (q.y - p.y);
                line.push_back(q);
                p = q;
            }
        }
        return v;
    }();
    return lines;
}

void DrawPolylines(benchmark::State& state, int16_t margin) {
    OpenScreen();
    SetLineStyle(0, 0, 1);
    SetDrawModeColour(13, 12);
    ResetViewPort();
    IntersectClip(margin, margin, static_cast<int16_t>(kWidth - margin),
                  static_cast<int16_t>(kHeight - margin));
    const auto& lines = Polylines();
    for (auto _ : state) {
        for (const auto& line : lines) DrawPolyline(static_cast<int>(line.size()), line.data());
        benchmark::ClobberMemory();
    }
    ResetViewPort();
    ResetDrawMode();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()) *
                            (kPolylinePoints - 1));
}

// Wholly inside the clip rectangle (the screen).
void BM_PolylinesOnScreen(benchmark::State& state) {
    DrawPolylines(state, 0);
}
BENCHMARK(BM_PolylinesOnScreen)->Unit(benchmark::kMillisecond);

// A clip rectangle 200 pixels in from every edge: about a third of the polylines cross it.
void BM_PolylinesCrossingTheClip(benchmark::State& state) {
    DrawPolylines(state, 200);
}
BENCHMARK(BM_PolylinesCrossingTheClip)->Unit(benchmark::kMillisecond);

// The floor of the polylines on the screen: plain stores to their pixels.
void BM_PlainFillPolylinePixels(benchmark::State& state) {
    OpenScreen();
    static const std::vector<uint32_t> offsets = [] {
        std::vector<uint32_t> v;
        for (const auto& line : Polylines())
            for (size_t i = 0; i + 1 < line.size(); ++i)
                AppendLinePixels(v, Segment{static_cast<int16_t>(line[i].x),
                                            static_cast<int16_t>(line[i].y),
                                            static_cast<int16_t>(line[i + 1].x),
                                            static_cast<int16_t>(line[i + 1].y)});
        return v;
    }();
    uint32_t* const pixels = host::Current().Fb().pixels.data();
    for (auto _ : state) {
        for (uint32_t o : offsets) pixels[o] = 0x00FF2323u;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Polylines().size()) *
                            (kPolylinePoints - 1));
}
BENCHMARK(BM_PlainFillPolylinePixels)->Unit(benchmark::kMillisecond);

void BM_FullScreenFill(benchmark::State& state) {
    OpenScreen();
    uint32_t rgb = 0x102030;
    for (auto _ : state) {
        FillRectangleRgb(0, 0, kWidth - 1, kHeight - 1, rgb);
        rgb ^= 0x0F0F0F;
        benchmark::ClobberMemory();
    }
    ReportPixels(state, int64_t{kWidth - 1} * (kHeight - 1));
}
BENCHMARK(BM_FullScreenFill)->Unit(benchmark::kMicrosecond);

// One line per row across the whole screen, each row in a colour of its own, as the gradients
// and shaded bars draw their rows: beside the full-screen fill of the same pixels.
void BM_RowLines(benchmark::State& state) {
    OpenScreen();
    ResetViewPort();
    ResetDrawMode();
    SetLineStyle(0, 0, 1);
    for (auto _ : state) {
        for (int16_t y = 0; y < kHeight - 1; ++y) {
            SetPenRgb(0x102030u + static_cast<uint32_t>(y));
            DrawLine(0, y, kWidth - 1, y);
        }
        benchmark::ClobberMemory();
    }
    ReportPixels(state, int64_t{kWidth - 1} * (kHeight - 1));
}
BENCHMARK(BM_RowLines)->Unit(benchmark::kMicrosecond);

void BM_TextMixedFonts(benchmark::State& state) {
    OpenScreen();
    SetColour(274);
    const Str255 texts[] = {"Werkzeug 3: Fraeser 2 mm", "X 123.456  Y -78.900", "Datei speichern?",
                            "OK", "The quick brown fox jumps over the lazy dog"};
    for (auto _ : state) {
        for (int i = 0; i < 10'000; ++i) {
            const Str255& t = texts[i % 5];
            const int16_t x = static_cast<int16_t>((i * 37) % 1600),
                          y = static_cast<int16_t>((i * 53) % 1040 + 16);
            switch (i % 5) {
            case 0:
                DrawTextAt(x, y, t);
                break;
            case 1:
                DrawTextSmall(x, y, t);
                break;
            case 2:
                DrawTextNarrow(x, y, t);
                break;
            case 3:
                DrawTextAlt(x, y, t);
                break;
            default:
                DrawTextSized(x, y, t, 7, 16);
                break;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_TextMixedFonts)->Unit(benchmark::kMillisecond);

} // namespace
