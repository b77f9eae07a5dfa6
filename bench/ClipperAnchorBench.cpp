// The geometry engines measured against Clipper 6.4 doing the same work, at 10,000, 100,000 and
// 1,000,000 input points (each after a first run at 300, the smoke run's size, whose outputs are
// checked the same way):
//   - one offset of text (the closed strokes of the shipped fonts, tiled, as the offset bench
//     makes it) at 0.1 and 1.5 mm: stage 1, stage 2 and chaining against one ClipperOffset with
//     round joins at the same angular step (20 degrees);
//   - 100 rings (1.5 mm / 100 apart) from one first stage against 100 ClipperOffset runs;
//   - the union of two sets of overlapping circles against Clipper's union;
//   - ring clearing of the letter pocket (the clearing bench's pocket, tiled) at a step of 0.1
//     and 1 mm against Clipper offsetting the pocket ring by ring until nothing is left;
//   - separate hatch lines at 1 and 0.1 mm over tiled letters against Clipper clipping the same
//     lines (open paths) with the letters;
//   - Vumo alone: the chaining of the text offset's pieces at 0.1 mm, and the ring clearing of
//     the pocket at a step of 1 mm at a million points.
// Before any case is timed, the outputs of both are checked equal: path count, area (or length)
// and the distance of sampled output points to the input; a case that fails prints FAIL and is
// not timed. Then the two run alternately (Vumo, Clipper, Vumo, Clipper ...), each repetition
// followed by the plain baseline: the input records read whole through the record layer. Times
// are CPU ms of this process; the table at the end gives the medians and Vumo / Clipper. Clipper
// gets its input as integer paths in memory and keeps its output there (its conversion is not
// timed), while Vumo's engines read and write their files as the program runs them. At least
// five repetitions each (none at the smoke run's size); the ring clearing at a million points (and
// at 0.1 mm from 100,000) and the 100 rings at a million points take many minutes and run only
// with --long. A size the
// engine refuses is named with the engine's error, and Clipper alone is timed where it is one
// offset.
//
// Run pinned to one core: taskset -c 2 build-bench/bench/bench_ClipperAnchorBench [--long]
#include "bench/BenchFolder.h"
#include "bench/ClipperAnchor.h"
#include "bench/EngineProgram.h"
#include "bench/GlyphContours.h"

#include "construct/ContourMerge.h"
#include "fonts/HZE.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecUtils.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace vumo;
using namespace vumo::bench;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The rounding step of the offsets (the engine's default) and Clipper's arc tolerance for the
// same step: Clipper divides a full turn into pi / acos(1 - tol / delta) segments, so tol =
// delta (1 - cos(step / 2)) gives it the same angle per segment.
constexpr double kRoundStep = kOffsetRoundStep20;
double ArcTolerance(double delta, double step = kRoundStep) {
    return std::fabs(delta) * kClipperScale * (1 - std::cos(step / 2));
}
// The clearing rounds its rings at the default settings' 25 degrees.
constexpr double kClearingRoundStep = 25 * kPi / 180;
constexpr float kToolRadius = 1.0f;   // the clearing bench's tool
constexpr int kSamples = 4000;        // output points whose distance each check measures
constexpr int64_t kSmokePoints = 300; // the first size of each case: the smoke run's

// ---- The inputs ---------------------------------------------------------------------------------

struct Inputs {
    BenchFolder folder{"vumo-clipper-anchor"};
    std::filesystem::path programFolder;
    bool ok = false;
    std::vector<TVectorRecord> alphabet; // oriented glyph contours of four fonts in one line
    std::vector<TVectorRecord> pocket;   // the letter pocket: outline and twelve letters, oriented
    std::vector<TVectorRecord> letters;  // the pocket's twelve letters alone
};

bool Save(const std::string& file, const std::vector<TVectorRecord>& recs) {
    return SaveRecords(file, recs, false);
}

std::vector<TVectorRecord> Oriented(const std::vector<TVectorRecord>& raw) {
    Save("RAW.TMP", raw);
    CreateEmptyFile("ORIENTED.TMP");
    TNoProgress none;
    OrientPathsAppend("RAW.TMP", "ORIENTED.TMP", 0, false, true, none);
    std::vector<TVectorRecord> out;
    LoadRecords("ORIENTED.TMP", out);
    return out;
}

// The offset bench's text line (the printable characters of four fonts, 20 mm high) and the
// clearing bench's pocket (a 100 mm square around the twelve glyphs with the most points).
bool MakeShapes(Inputs& in) {
    std::vector<TVectorRecord> line;
    float x = 0;
    struct Glyph {
        const char* font;
        uint8_t code;
        size_t records;
    };
    std::vector<Glyph> glyphs;
    for (const char* font : {"DUPLEX.HZE", "TRIPLEX.HZE", "G1500010.HZE", "GOTHIC.HZE"}) {
        std::filesystem::copy_file(in.programFolder / font, font,
                                   std::filesystem::copy_options::overwrite_existing);
        if (!SelectTextFont(font)) return false;
        for (int c = 33; c < 127; ++c) {
            const size_t before = line.size();
            if (AppendGlyphContours(static_cast<uint8_t>(c), x, 0, 2, line))
                glyphs.push_back({font, static_cast<uint8_t>(c), line.size() - before});
            x += 22;
        }
        FreeFontBuffers();
    }
    in.alphabet = Oriented(line);
    // The clearing bench orders its fonts differently; the same stable sort over its order.
    const std::vector<std::string> order = {"DUPLEX.HZE", "TRIPLEX.HZE", "GOTHIC.HZE",
                                            "G1500010.HZE"};
    std::stable_sort(glyphs.begin(), glyphs.end(), [&](const Glyph& a, const Glyph& b) {
        const auto fa = std::find(order.begin(), order.end(), a.font) - order.begin();
        const auto fb = std::find(order.begin(), order.end(), b.font) - order.begin();
        return fa != fb ? fa < fb : false;
    });
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const Glyph& a, const Glyph& b) { return a.records > b.records; });
    if (glyphs.size() < 12) return false;
    in.letters.clear();
    for (int k = 0; k < 12; ++k) {
        if (!SelectTextFont(glyphs[k].font)) return false;
        AppendGlyphContours(glyphs[k].code, 8.0f + 22.0f * static_cast<float>(k % 4),
                            70.0f - 30.0f * static_cast<float>(k / 4), 2, in.letters);
        FreeFontBuffers();
    }
    std::vector<TVectorRecord> raw = {{OpMove, 0, 0, 0},
                                      {OpLine, 100, 0, 0},
                                      {OpLine, 100, 100, 0},
                                      {OpLine, 0, 100, 0},
                                      {OpLine, 0, 0, 0}};
    raw.insert(raw.end(), in.letters.begin(), in.letters.end());
    in.pocket = Oriented(raw);
    return !in.alphabet.empty() && in.pocket.size() > 5;
}

Inputs& Setup() {
    static Inputs in;
    static bool made = false;
    if (made) return in;
    made = true;
    in.programFolder = StartEngineProgram();
    in.ok = MakeShapes(in);
    return in;
}

// Whole paths of the source, shifted copy after copy, until at least n records.
std::vector<TVectorRecord> Tile(const std::vector<TVectorRecord>& src, int64_t n, int perRow,
                                float dx, float dy) {
    std::vector<TVectorRecord> out;
    const std::vector<TPathSpan> spans = PathSpans(src);
    for (int copy = 0; static_cast<int64_t>(out.size()) < n; ++copy)
        for (TPathSpan s : spans) {
            if (static_cast<int64_t>(out.size()) >= n) break;
            for (size_t i = s.Begin; i < s.End; ++i) {
                TVectorRecord r = src[i];
                r.X += dx * static_cast<float>(copy % perRow);
                r.Y -= dy * static_cast<float>(copy / perRow);
                out.push_back(r);
            }
        }
    return out;
}

// Copies of the source in a square grid (pitch apart) until n records or more, whole copies:
// a million points stay within a few metres, where float records still resolve 0.5 um.
std::vector<TVectorRecord> TileSquare(const std::vector<TVectorRecord>& src, int64_t n,
                                      float pitch) {
    const int64_t size = std::max<int64_t>(1, static_cast<int64_t>(src.size()));
    const int64_t copies = (n + size - 1) / size;
    const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(copies))));
    return Tile(src, copies * size, perRow, pitch, pitch);
}

// The letter pocket tiled 110 mm apart, whole pockets until n records or more; at the smoke
// run's size one pocket at half its size, whose rings at the fine step are a quarter of one
// pocket's work.
std::vector<TVectorRecord> Pockets(const std::vector<TVectorRecord>& pocket, int64_t n) {
    if (n > kSmokePoints) return TileSquare(pocket, n, 110);
    std::vector<TVectorRecord> half = pocket;
    for (TVectorRecord& r : half) r.X *= 0.5f, r.Y *= 0.5f;
    return half;
}

// The text of n points: the line of letters repeated 30 mm lower each time (whole contours).
std::vector<TVectorRecord> Text(int64_t n) {
    return Tile(Setup().alphabet, n, 1, 0, 30);
}

// Circles of 50 records on a grid of 50 columns at 10 mm, radius 4, shifted by (d, d).
std::vector<TVectorRecord> CircleGrid(int64_t n, double d) {
    std::vector<TVectorRecord> v;
    for (int64_t c = 0; c < n / 50; ++c) {
        const double cx = static_cast<double>(c % 50) * 10.0 + d,
                     cy = static_cast<double>(c / 50) * 10.0 + d;
        for (int i = 0; i < 50; ++i) {
            const double a = 2 * kPi * (i == 49 ? 0 : i) / 49;
            v.push_back({static_cast<uint8_t>(i == 0 ? OpMove : OpLine),
                         static_cast<float>(cx + 4 * std::cos(a)),
                         static_cast<float>(cy + 4 * std::sin(a)), 0.0f});
        }
    }
    return v;
}

// ---- The results table
// ---------------------------------------------------------------------------

struct Row {
    Row(std::string w, int64_t count, int repetitions)
        : work(std::move(w)), n(count), reps(repetitions) {}
    std::string work;
    int64_t n = 0;
    int reps = 0;
    int64_t records = 0; // the input records actually used (whole contours up to N or more)
    double vumo = NAN, clipper = NAN, baseline = NAN;
    std::string note;
};
std::vector<Row>& Rows() {
    static std::vector<Row> rows;
    return rows;
}

// The smoke run's size is there for its check alone: it is not timed.
int Repetitions(int64_t n) {
    return n <= kSmokePoints ? 0 : 5;
}

// The cases that take many minutes (Clipper's ring-by-ring loop over a hundred pockets and more
// at a fine step) run only when asked for with --long.
bool& LongRuns() {
    static bool wanted = false;
    return wanted;
}
bool SkipLong(Row& row, const char* estimate) {
    if (LongRuns()) return false;
    row.note = std::string("not run: ") + estimate + " (run with --long)";
    Rows().push_back(row);
    return true;
}

// Alternates Vumo and Clipper, each pair followed by the baseline; the medians go to the row
// and to the benchmark's counters.
void Alternate(benchmark::State& state, Row& row, const std::function<void()>& vumo,
               const std::function<void()>& clipper, const std::function<void()>& baseline) {
    std::vector<double> v, c, b;
    for (int k = 0; k < row.reps; ++k) {
        if (vumo) v.push_back(TimeMs(vumo));
        c.push_back(TimeMs(clipper));
        b.push_back(TimeMs(baseline));
    }
    row.vumo = Median(v);
    row.clipper = Median(c);
    row.baseline = Median(b);
    state.counters["vumo_ms"] = row.vumo;
    state.counters["clipper_ms"] = row.clipper;
    state.counters["ratio"] = row.vumo / row.clipper;
    state.counters["baseline_ms"] = row.baseline;
    state.counters["points"] = static_cast<double>(row.n);
}

void Fail(benchmark::State& state, Row& row, const std::string& why) {
    std::printf("FAIL %s at %lld points: %s\n", row.work.c_str(), static_cast<long long>(row.n),
                why.c_str());
    std::fflush(stdout);
    row.note = "FAIL: " + why;
    Rows().push_back(row);
    state.SkipWithError(("FAIL: " + why).c_str());
}

// A size the engine refuses: said with the engine's error, and Clipper timed alone so that the
// target stays in view.
void Refused(benchmark::State& state, Row& row, const std::string& why,
             const std::function<void()>& clipper, const std::function<void()>& baseline) {
    row.note = "Vumo refused: " + why;
    std::printf("%s at %lld points: %s\n", row.work.c_str(), static_cast<long long>(row.n),
                row.note.c_str());
    std::fflush(stdout);
    Alternate(state, row, nullptr, clipper, baseline);
    Rows().push_back(row);
}

std::string Fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
    char s[256];
    std::snprintf(s, sizeof s, f, a, b, c, d);
    return s;
}

// The comparison of two sets of closed paths: the countable rings (slivers below the limit may
// be dropped by one and kept by the other), the summed signed area within the tolerance, and
// the distance check of both.
bool CompareRings(const std::vector<TVectorRecord>& vumo, const std::vector<TVectorRecord>& clip,
                  double sliver, double areaTolerance, const TDistanceCheck& dv,
                  const TDistanceCheck& dc, std::string& why, std::string& note,
                  const ClipperLib::Paths* offset = nullptr, double neck = 0) {
    // Where a stroke is exactly twice the distance wide, its two offset lines coincide and the
    // area is only a line there: the engine may run one ring along it and back, joining the areas
    // on either side, where Clipper's union drops what has no width and gives a ring for each.
    // Both are the offset, so Vumo's rings are counted as Clipper's are, made strictly simple by
    // the same union (which splits them at such a line); their area is taken as written.
    TRingFigures fv = RingFigures(FromClipper(StrictlySimple(ToClipper(vumo)), true), sliver);
    fv.Area = RingFigures(vumo, sliver).Area;
    const TRingFigures fc = RingFigures(clip, sliver);
    // The offset engine chains its pieces within its tolerance: where the area narrows to a neck
    // thinner than that, it may close two rings where Clipper runs one through the neck. Then
    // Vumo's count must lie within Clipper's counts with such necks split (openings up to the
    // tolerance).
    bool necks = false;
    if (offset && fv.Rings != fc.Rings && fv.Countable != fc.Countable) {
        int64_t lo = fc.Rings, hi = fc.Rings;
        for (double part : {0.25, 0.5, 1.0}) {
            const auto c = static_cast<int64_t>(Opened(*offset, neck * part).size());
            lo = std::min(lo, c), hi = std::max(hi, c);
        }
        necks = fv.Rings >= lo && fv.Rings <= hi;
        if (necks)
            note = Fmt("rings %.0f / %.0f to %.0f split at necks, ", static_cast<double>(fv.Rings),
                       static_cast<double>(lo), static_cast<double>(hi));
    }
    if (!necks)
        note = Fmt("rings %.0f / %.0f, ", static_cast<double>(fv.Rings),
                   static_cast<double>(fc.Rings));
    note += Fmt("area %.3f / %.3f mm2", fv.Area, fc.Area) +
            Fmt(", distance off by at most %.5f / %.5f mm", dv.Worst, dc.Worst);
    // Equal counts of all rings, or of those above the sliver limit where one engine drops
    // slivers the other keeps.
    if (fv.Rings != fc.Rings && fv.Countable != fc.Countable && !necks)
        why = Fmt("ring count %.0f against Clipper's %.0f (above %.2g mm2)",
                  static_cast<double>(fv.Countable), static_cast<double>(fc.Countable), sliver);
    else if (!(std::fabs(fv.Area - fc.Area) <= areaTolerance))
        why = Fmt("area %.4f against Clipper's %.4f mm2 (tolerance %.4f)", fv.Area, fc.Area,
                  areaTolerance);
    else if (dv.Off > 0)
        why =
            Fmt("%.0f of %.0f sampled Vumo points off the distance, worst by %.4f mm at (%.3f",
                static_cast<double>(dv.Off), static_cast<double>(dv.Sampled), dv.Worst, dv.WorstX) +
            Fmt(", %.3f)", dv.WorstY);
    else if (dc.Off > 0)
        why = Fmt("%.0f of %.0f sampled Clipper points off the distance, worst by %.4f mm",
                  static_cast<double>(dc.Off), static_cast<double>(dc.Sampled), dc.Worst);
    if (!why.empty()) why += " (" + note + ")";
    return why.empty();
}

// The area two correct polygonal offsets at the same arc step may differ by: the segments
// between arc and chord of all rounding joins (at most the input's total turning, d^2 (a -
// sin a) / 2 per step a), the records' float resolution and Clipper's unit along the
// perimeter, and two parts in 10,000 of the area for where the two place their rounding's
// vertices differently (seen: below 0.4 in 10,000).
double OffsetAreaTolerance(double turning, double d, double perimeter, double area,
                           double resolution) {
    const double sag = turning / kRoundStep * d * d * (kRoundStep - std::sin(kRoundStep)) / 2;
    return sag + perimeter * (2 * resolution + 1 / kClipperScale) + 2e-4 * std::fabs(area);
}

// How far inside its chords a rounding at this step may cut: Clipper rounds the number of
// segments of a join to the nearest whole number, so one segment spans up to 1.5 steps.
double ChordSag(double step) {
    return 1 - std::cos(0.75 * step);
}

// How far an output point of an offset at d may lie from it: a vertex of either engine lies on
// the offset line within 0.002 mm (the engine's own tolerance), but where two rounding arcs or
// an arc and an edge cross, the crossing lies on an arc's chord, up to its sag inside; float
// records of a drawing this size add their resolution.
double OffsetTolerance(double d, double resolution) {
    return 0.002 + d * ChordSag(kRoundStep) + 4 * resolution;
}

// The float resolution of records at the size of the drawing.
double Resolution(const std::vector<TVectorRecord>& recs) {
    float m = 1;
    for (const TVectorRecord& r : recs) m = std::max({m, std::fabs(r.X), std::fabs(r.Y)});
    return std::nextafter(m, 2 * m) - m;
}

void ReadBaseline(const char* file) {
    TRecordArray a{};
    LoadRecordArray(file, a);
    benchmark::DoNotOptimize(a.Items);
    FreeRecordArray(a);
}

std::string VumoError() {
    return "error " + std::to_string(PendingErrorCode);
}

// ---- (1) one offset of the text
// ------------------------------------------------------------------

// The offset engine's stage 1 errors as its callers see them.
std::string OffsetRefusal(int code) {
    switch (code) {
    case 2:
        return "a contour with too many points";
    case 3:
        return "more than 20,000 contours";
    case 6:
        return "too many candidates for one edge";
    case 7:
        return "too many border segments for one edge";
    case 9:
        return "a grid cell full";
    case 14:
        return "not enough memory";
    default:
        return "error " + std::to_string(code);
    }
}

// The stage 1 errors that are the engine's size limits rather than faults.
bool IsOffsetLimit(int code) {
    return code == 2 || code == 3 || code == 6 || code == 7 || code == 9 || code == 14;
}

void TextOffset(benchmark::State& state, double d) {
    Inputs& in = Setup();
    const int64_t n = state.range(0);
    Row row{Fmt("text offset %.1f mm", d), n, Repetitions(n)};
    if (!in.ok) return Fail(state, row, "the shipped fonts were not found");
    const std::vector<TVectorRecord> text = Text(n);
    Save("TEXT.TMP", text);
    row.records = static_cast<int64_t>(text.size());
    const ClipperLib::Paths paths = ToClipper(text);
    const float dt = static_cast<float>(d), dw = OffsetWorkDistanceNoBox(dt);
    // Side 0 offsets to the left of the contours' travel: into the letters (outlines run
    // counter-clockwise, holes clockwise), Clipper's negative delta.
    auto vumo = [&] {
        PendingErrorCode = Code(ErrorCode::None);
        OffsetContours("TEXT.TMP", 0, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
        if (PendingErrorCode != 0) return;
        OffsetAndChain("", "OFFSET.TMP", 0, dw, dt, -1);
    };
    ClipperLib::Paths solution;
    auto clipper = [&] {
        ClipperLib::ClipperOffset co(2.0, ArcTolerance(d));
        co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        co.Execute(solution, -d * kClipperScale);
    };
    vumo();
    if (PendingErrorCode != 0)
        return Refused(state, row,
                       OffsetRefusal(PendingErrorCode) + " (" + std::to_string(PendingErrorCode) +
                           ")",
                       clipper, [] { ReadBaseline("TEXT.TMP"); });
    clipper();
    std::vector<TVectorRecord> out, clip = FromClipper(StrictlySimple(solution), true);
    LoadRecords("OFFSET.TMP", out);
    const TContourIndex index(text);
    const double res = Resolution(text);
    const double tol = OffsetTolerance(d, res);
    const TDistanceCheck dv = CheckDistances(index, out, d, 0, d + 1, tol, kSamples);
    const TDistanceCheck dc = CheckDistances(index, clip, d, 0, d + 1, tol, kSamples);
    const TRingFigures fc = RingFigures(clip, 0);
    const double areaTol = OffsetAreaTolerance(TotalTurning(text), d, fc.Perimeter, fc.Area, res);
    std::string why;
    if (!CompareRings(out, clip, 0.01 * d * d, areaTol, dv, dc, why, row.note, &solution, tol))
        return Fail(state, row, why);
    Alternate(state, row, vumo, clipper, [] { ReadBaseline("TEXT.TMP"); });
    Rows().push_back(row);
}

void BM_TextOffset0_1(benchmark::State& state) {
    for (auto _ : state) TextOffset(state, 0.1);
}
void BM_TextOffset1_5(benchmark::State& state) {
    for (auto _ : state) TextOffset(state, 1.5);
}
BENCHMARK(BM_TextOffset0_1)
    ->Arg(kSmokePoints)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1);
BENCHMARK(BM_TextOffset1_5)
    ->Arg(kSmokePoints)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1);

// ---- (2) 100 rings from one first stage
// ----------------------------------------------------------

constexpr int kRings = 100;
constexpr double kRingsFarthest = 1.5;

void TextRings(benchmark::State& state) {
    Inputs& in = Setup();
    const int64_t n = state.range(0);
    Row row{"text 100 rings to 1.5 mm", n, Repetitions(n)};
    if (!in.ok) return Fail(state, row, "the shipped fonts were not found");
    const std::vector<TVectorRecord> text = Text(n);
    Save("TEXT.TMP", text);
    row.records = static_cast<int64_t>(text.size());
    const ClipperLib::Paths paths = ToClipper(text);
    const float far = static_cast<float>(kRingsFarthest), dw = OffsetWorkDistanceNoBox(far);
    auto ringDistance = [](int k) { return kRingsFarthest * k / kRings; };
    // As the offset bench: stage 1 at the farthest distance, then each ring chained; a ring
    // that finds nothing left ends with "no data".
    auto vumo = [&] {
        PendingErrorCode = Code(ErrorCode::None);
        OffsetContours("TEXT.TMP", 0, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
        if (PendingErrorCode != 0) return;
        for (int k = 1; k <= kRings; ++k) {
            const std::string file = "RING" + std::to_string(k) + ".TMP";
            DeleteFileIfExists(file);
            OffsetAndChain("", file, 0, dw, static_cast<float>(ringDistance(k)), -1);
            PendingErrorCode = Code(ErrorCode::None);
        }
    };
    std::vector<ClipperLib::Paths> solutions(kRings);
    auto clipper = [&] {
        ClipperLib::ClipperOffset co(2.0);
        co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        for (int k = 1; k <= kRings; ++k) {
            co.ArcTolerance = ArcTolerance(ringDistance(k));
            co.Execute(solutions[k - 1], -ringDistance(k) * kClipperScale);
        }
    };
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("TEXT.TMP", 0, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
    if (PendingErrorCode != 0) {
        // Clipper's 100 offsets of a drawing the engine refuses are not timed: they would take
        // minutes and compare with nothing.
        row.note = "Vumo refused: " + OffsetRefusal(PendingErrorCode) + " (" +
                   std::to_string(PendingErrorCode) + "), Clipper not run";
        std::printf("%s at %lld points: %s\n", row.work.c_str(), static_cast<long long>(n),
                    row.note.c_str());
        Rows().push_back(row);
        return;
    }
    if (n >= 1000000 && SkipLong(row, "Clipper's 100 offsets take minutes per repetition")) return;
    vumo();
    clipper();
    // Every ring compared as one offset.
    const TContourIndex index(text);
    const double res = Resolution(text), turning = TotalTurning(text);
    int64_t vumoRings = 0, clipRings = 0;
    double worstV = 0, worstC = 0;
    for (int k = 1; k <= kRings; ++k) {
        const double d = ringDistance(k);
        std::vector<TVectorRecord> out, clip = FromClipper(StrictlySimple(solutions[k - 1]), true);
        const std::string file = "RING" + std::to_string(k) + ".TMP";
        if (FileExistsWild(file)) LoadRecords(file, out);
        const double tol = OffsetTolerance(d, res);
        const TDistanceCheck dv = CheckDistances(index, out, d, 0, d + 1, tol, kSamples / 10);
        const TDistanceCheck dc = CheckDistances(index, clip, d, 0, d + 1, tol, kSamples / 10);
        const TRingFigures fc = RingFigures(clip, 0);
        std::string why, note;
        if (!CompareRings(out, clip, 0.01 * d * d,
                          OffsetAreaTolerance(turning, d, fc.Perimeter, fc.Area, res), dv, dc, why,
                          note, &solutions[k - 1], tol))
            return Fail(state, row, Fmt("ring %.0f (%.3f mm): ", k, d) + why);
        vumoRings += RingFigures(out, 0).Rings;
        clipRings += fc.Rings;
        worstV = std::max(worstV, dv.Worst);
        worstC = std::max(worstC, dc.Worst);
    }
    row.note = Fmt("rings %.0f / %.0f, distance off by at most %.5f / %.5f mm",
                   static_cast<double>(vumoRings), static_cast<double>(clipRings), worstV, worstC);
    Alternate(state, row, vumo, clipper, [] { ReadBaseline("TEXT.TMP"); });
    Rows().push_back(row);
}

void BM_TextRings(benchmark::State& state) {
    for (auto _ : state) TextRings(state);
}
BENCHMARK(BM_TextRings)->Arg(kSmokePoints)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1);

// ---- (3) the union of two record sets -----------------------------------------------------------

// n is the records of each set, as the contour bench's union of two 100,000-record sets.
void Union(benchmark::State& state) {
    Setup();
    const int64_t n = state.range(0);
    Row row{"union of two sets (N each)", n, Repetitions(n)};
    const std::vector<TVectorRecord> a = CircleGrid(n, 0), b = CircleGrid(n, 3);
    Save("A.TMP", a);
    Save("B.TMP", b);
    row.records = static_cast<int64_t>(a.size() + b.size());
    const ClipperLib::Paths pa = ToClipper(a), pb = ToClipper(b);
    // The merge keeps the pieces of each set outside the other by an even-odd test; the circles
    // of one set do not overlap each other, so even-odd and nonzero fill agree.
    bool merged = true;
    auto vumo = [&] {
        PendingErrorCode = Code(ErrorCode::None);
        merged = BooleanContourFiles("A.TMP", "B.TMP", "UNION.TMP", 2, 2, false);
    };
    ClipperLib::Paths solution;
    auto clipper = [&] {
        ClipperLib::Clipper c;
        c.AddPaths(pa, ClipperLib::ptSubject, true);
        c.AddPaths(pb, ClipperLib::ptClip, true);
        c.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    };
    vumo();
    if (PendingErrorCode == Code(ErrorCode::ChainTooManyPieces))
        return Refused(state, row, "more than 65,536 pieces to chain (101)", clipper, [] {
            ReadBaseline("A.TMP");
            ReadBaseline("B.TMP");
        });
    if (PendingErrorCode != 0 || !merged)
        return Fail(state, row, "the merge failed: " + VumoError());
    clipper();
    std::vector<TVectorRecord> out, clip = FromClipper(solution, true), both = a;
    both.insert(both.end(), b.begin(), b.end());
    LoadRecords("UNION.TMP", out);
    const TContourIndex index(both);
    const double res = Resolution(both);
    // Every point of a union lies on an input contour: crossings within the records' float
    // resolution (Vumo) or Clipper's unit.
    const double tol = 8 * res + 2 / kClipperScale;
    const TDistanceCheck dv = CheckDistances(index, out, 0, 0, 1, tol, kSamples);
    const TDistanceCheck dc = CheckDistances(index, clip, 0, 0, 1, tol, kSamples);
    const TRingFigures fc = RingFigures(clip, 0);
    // Both cut the same segments at the same crossings: the area differs by the crossings'
    // rounding along the perimeter.
    const double areaTol = fc.Perimeter * 4 * res + 1e-6 * std::fabs(fc.Area);
    std::string why;
    // The merge chains its pieces in the directions the sets had; Clipper turns outlines
    // counter-clockwise: compare the area's size.
    std::vector<TVectorRecord> outCcw = out;
    if (RingFigures(out, 0).Area < 0)
        for (TPathSpan s : PathSpans(outCcw))
            ReversePathInMemory(&outCcw[s.Begin], s.End - s.Begin, -1);
    if (!CompareRings(outCcw, clip, 0.01, areaTol, dv, dc, why, row.note))
        return Fail(state, row, why);
    Alternate(state, row, vumo, clipper, [] {
        ReadBaseline("A.TMP");
        ReadBaseline("B.TMP");
    });
    Rows().push_back(row);
}

void BM_Union(benchmark::State& state) {
    for (auto _ : state) Union(state);
}
BENCHMARK(BM_Union)->Arg(kSmokePoints)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1);

// ---- (4) ring clearing of the letter pocket -----------------------------------------------------

// The pockets of n records (a pocket cut short would leave a wide empty area with many more
// rings).
void PocketRings(benchmark::State& state, double step) {
    Inputs& in = Setup();
    const int64_t n = state.range(0);
    Row row{Fmt("pocket rings step %.1f mm", step), n, Repetitions(n)};
    if (!in.ok) return Fail(state, row, "the shipped fonts were not found");
    const std::vector<TVectorRecord> pocket = Pockets(in.pocket, n);
    row.records = static_cast<int64_t>(pocket.size());
    if ((n >= 1000000 || (n >= 100000 && step < 0.5)) &&
        SkipLong(row, "the two loops take many minutes at this size"))
        return;
    Save("POCKET.TMP", pocket);
    const ClipperLib::Paths paths = ToClipper(pocket);
    TCorrectionSettings settings{};
    InitCorrectionSettings(settings);
    auto vumo = [&] {
        CreateEmptyFile("CLEARED.TMP");
        PendingErrorCode = Code(ErrorCode::None);
        OffsetAndClear("POCKET.TMP", "CLEARED.TMP", settings, -1, static_cast<float>(step),
                       kToolRadius);
    };
    ClipperLib::Paths solution;
    std::vector<size_t> levels; // where the rings of each distance end in the solution
    auto clipper = [&] {
        solution.clear();
        levels.clear();
        ClipperLib::ClipperOffset co(2.0);
        co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths ring;
        for (int k = 0;; ++k) {
            const double d = kToolRadius + k * step;
            co.ArcTolerance = ArcTolerance(d, kClearingRoundStep);
            co.Execute(ring, -d * kClipperScale);
            if (ring.empty()) break;
            solution.insert(solution.end(), ring.begin(), ring.end());
            levels.push_back(solution.size());
        }
    };
    vumo();
    if (IsOffsetLimit(PendingErrorCode))
        return Refused(state, row,
                       OffsetRefusal(PendingErrorCode) + " (" + std::to_string(PendingErrorCode) +
                           ")",
                       clipper, [] { ReadBaseline("POCKET.TMP"); });
    if (PendingErrorCode > 0) return Fail(state, row, "the clearing failed: " + VumoError());
    clipper();
    std::vector<TVectorRecord> out, clip = FromClipper(solution, true);
    LoadRecords("CLEARED.TMP", out);
    const TContourIndex index(pocket);
    const double res = Resolution(pocket);
    // The rings are thinned by the clearing's point reduction: a point stays on its ring, the
    // chords between kept points cut at most the reduction tolerance inside.
    const double reduce = ClearingTolerance(static_cast<float>(step));
    // Clipper's rings are offsets of the pocket: a vertex lies on its offset line, a crossing
    // of two rounding chords up to the chord's sag inside it.
    const double half = kClearingRoundStep / 2, base = 0.002 + 4 * res;
    const double clipperSlope = ChordSag(kClearingRoundStep);
    // The clearing makes each batch of four rings from the last ring of the batch before,
    // thinned by the reduction tolerance, and its rounding fans keep the middle of each chord
    // on the arc, their vertices up to 1 / cos(step / 2) of the radius outside: so a ring lies
    // between Clipper's chords and those fans, plus one reduction per batch.
    const double vumoSlope =
        1 / std::cos(half) - 1 + ChordSag(kClearingRoundStep) + reduce / (4 * step);
    const TDistanceCheck dc =
        CheckDistances(index, clip, kToolRadius, step, 60, base, kSamples, clipperSlope);
    const TDistanceCheck dv =
        CheckDistances(index, out, kToolRadius, step, 60, base + reduce, kSamples, vumoSlope);
    // The area of each of Clipper's levels may move by that band along its perimeter.
    double areaTol = 0;
    for (size_t k = 0; k < levels.size(); ++k) {
        const ClipperLib::Paths level(solution.begin() + (k ? levels[k - 1] : 0),
                                      solution.begin() + levels[k]);
        const double d = kToolRadius + step * static_cast<double>(k);
        areaTol +=
            RingFigures(FromClipper(level, true), 0).Perimeter * (base + reduce + d * vumoSlope);
    }
    const TRingFigures fv = RingFigures(out, 0.01 * step * step),
                       fc = RingFigures(clip, 0.01 * step * step);
    row.note = Fmt("rings %.0f / %.0f, area %.1f / %.1f mm2", static_cast<double>(fv.Rings),
                   static_cast<double>(fc.Rings), fv.Area, fc.Area) +
               Fmt(", distance off by at most %.4f / %.4f mm", dv.Worst, dc.Worst);
    // Where a ring pinches in two between letters, a ring lying a little farther in has split
    // (or ended) a level earlier: Vumo's count must lie between Clipper's and that of Clipper's
    // rings at the far side of the band, each level at d (1 + slope).
    int64_t farCount = 0;
    {
        ClipperLib::ClipperOffset co(2.0);
        co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths ring;
        for (size_t k = 0; k < levels.size(); ++k) {
            const double d = (kToolRadius + step * static_cast<double>(k)) * (1 + vumoSlope);
            co.ArcTolerance = ArcTolerance(d, kClearingRoundStep);
            co.Execute(ring, -d * kClipperScale);
            for (const ClipperLib::Path& r : ring)
                farCount += std::fabs(ClipperLib::Area(r)) / (kClipperScale * kClipperScale) >
                            0.01 * step * step;
        }
    }
    row.note += Fmt(" (%.0f at the far side)", static_cast<double>(farCount));
    std::string why;
    if (fv.Countable < std::min(fc.Countable, farCount) ||
        fv.Countable > std::max(fc.Countable, farCount))
        why = "ring count outside the band";
    else if (!(std::fabs(fv.Area - fc.Area) <= areaTol))
        why = Fmt("area differs by more than %.1f mm2", areaTol);
    else if (dv.Off > 0)
        why = Fmt("%.0f of %.0f sampled Vumo points off the ring distances, worst by %.4f mm",
                  static_cast<double>(dv.Off), static_cast<double>(dv.Sampled), dv.Worst);
    else if (dc.Off > 0)
        why = Fmt("%.0f of %.0f sampled Clipper points off the ring distances, worst by %.4f mm",
                  static_cast<double>(dc.Off), static_cast<double>(dc.Sampled), dc.Worst);
    if (!why.empty()) return Fail(state, row, why + " (" + row.note + ")");
    Alternate(state, row, vumo, clipper, [] { ReadBaseline("POCKET.TMP"); });
    Rows().push_back(row);
}

void BM_PocketRings0_1(benchmark::State& state) {
    for (auto _ : state) PocketRings(state, 0.1);
}
void BM_PocketRings1(benchmark::State& state) {
    for (auto _ : state) PocketRings(state, 1.0);
}
BENCHMARK(BM_PocketRings0_1)
    ->Arg(kSmokePoints)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1);
BENCHMARK(BM_PocketRings1)->Arg(kSmokePoints)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1);

// ---- (5) hatch clearing
// ---------------------------------------------------------------------------

// The pocket's letters tiled 100 mm apart, as the clearing bench's hatch input, until n records
// or more, hatched with separate lines.
void Hatch(benchmark::State& state, double spacing) {
    Inputs& in = Setup();
    const int64_t n = state.range(0);
    Row row{Fmt("hatch lines %.1f mm", spacing), n, Repetitions(n)};
    if (!in.ok) return Fail(state, row, "the shipped fonts were not found");
    const std::vector<TVectorRecord> letters = TileSquare(in.letters, n, 100);
    Save("TILED.TMP", letters);
    row.records = static_cast<int64_t>(letters.size());
    VectorFileToH2RFile("TILED.TMP", "HATCHIN.H2R", false);
    uint8_t hatchError = 0;
    auto vumo = [&] {
        THatchParams p{};
        p.Spacing = static_cast<float>(spacing);
        p.OwnExtents = 1;
        p.Connect = 0;
        hatchError = 0;
        PendingErrorCode = Code(ErrorCode::None);
        TNoProgress none;
        HatchFill("HATCHIN.H2R", "HATCHOUT.H2R", -1, p, hatchError, {.BandLines = "HATCHBAND.TMP"},
                  none);
    };
    vumo();
    if (PendingErrorCode > 0 || hatchError != HatchOk)
        return Fail(state, row,
                    "the hatch failed: " + VumoError() + ", hatch error " +
                        std::to_string(hatchError));
    H2RFileToVectorFile("HATCHOUT.H2R", "HATCHOUT.TMP", false);
    std::vector<TVectorRecord> out;
    LoadRecords("HATCHOUT.TMP", out);
    // The same lines for Clipper: one across the whole drawing at every height the engine
    // hatched at (it places them from the top down and adds one near the bottom), open paths
    // clipped with the letters.
    std::set<float> heights;
    float x0 = 1e30f, x1 = -1e30f;
    // By value: the records are packed, a reference to their coordinates is misaligned.
    for (const TVectorRecord& r : letters)
        x0 = std::min(x0, float(r.X)), x1 = std::max(x1, float(r.X));
    for (const TVectorRecord& r : out)
        if (IsMoveOrLineOp(r.Op)) heights.insert(float(r.Y));
    ClipperLib::Paths lines;
    for (float y : heights) {
        const auto iy = static_cast<ClipperLib::cInt>(std::llround(y * kClipperScale));
        lines.push_back(
            {{static_cast<ClipperLib::cInt>(std::llround((x0 - 1) * kClipperScale)), iy},
             {static_cast<ClipperLib::cInt>(std::llround((x1 + 1) * kClipperScale)), iy}});
    }
    const ClipperLib::Paths contours = ToClipper(letters);
    ClipperLib::Paths solution;
    auto clipper = [&] {
        ClipperLib::Clipper c;
        c.AddPaths(lines, ClipperLib::ptSubject, false);
        c.AddPaths(contours, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        ClipperLib::OpenPathsFromPolyTree(tree, solution);
    };
    clipper();
    std::vector<TVectorRecord> clip = FromClipper(solution, false);
    const TContourIndex index(letters);
    const double res = Resolution(letters);
    // The ends of every line lie on the contours.
    std::vector<TVectorRecord> ends, clipEnds;
    auto endsOf = [](const std::vector<TVectorRecord>& v, std::vector<TVectorRecord>& e) {
        for (TPathSpan s : PathSpans(v)) {
            e.push_back(v[s.Begin]);
            e.push_back(v[s.End - 1]);
        }
    };
    endsOf(out, ends);
    endsOf(clip, clipEnds);
    const double tol = 8 * res + 2 / kClipperScale;
    const TDistanceCheck dv = CheckDistances(index, ends, 0, 0, 1, tol, kSamples);
    const TDistanceCheck dc = CheckDistances(index, clipEnds, 0, 0, 1, tol, kSamples);
    double lv = 0, lc = 0;
    for (TPathSpan s : PathSpans(out)) lv += PathLength(out, s);
    for (TPathSpan s : PathSpans(clip)) lc += PathLength(clip, s);
    const int64_t nv = static_cast<int64_t>(PathSpans(out).size()),
                  nc = static_cast<int64_t>(PathSpans(clip).size());
    row.note = Fmt("lines %.0f / %.0f, length %.1f / %.1f mm", static_cast<double>(nv),
                   static_cast<double>(nc), lv, lc);
    std::string why;
    if (nv != nc)
        why = "line count differs";
    else if (!(std::fabs(lv - lc) <= 4 * tol * static_cast<double>(nv)))
        why = "length differs";
    else if (dv.Off > 0)
        why = Fmt("%.0f Vumo line ends off the contours, worst by %.5f mm",
                  static_cast<double>(dv.Off), dv.Worst);
    else if (dc.Off > 0)
        why = Fmt("%.0f Clipper line ends off the contours, worst by %.5f mm",
                  static_cast<double>(dc.Off), dc.Worst);
    if (!why.empty()) return Fail(state, row, why + " (" + row.note + ")");
    Alternate(state, row, vumo, clipper, [] { ReadBaseline("TILED.TMP"); });
    Rows().push_back(row);
}

void BM_Hatch1(benchmark::State& state) {
    for (auto _ : state) Hatch(state, 1.0);
}
void BM_Hatch0_1(benchmark::State& state) {
    for (auto _ : state) Hatch(state, 0.1);
}
BENCHMARK(BM_Hatch1)->Arg(kSmokePoints)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1);
BENCHMARK(BM_Hatch0_1)->Arg(kSmokePoints)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1);

// ---- (6) Vumo alone: the chaining, and the ring clearing of a million points ------------------

// Repetitions of one piece of Vumo's work with the baseline after each; the medians go to the row.
void VumoAlone(benchmark::State& state, Row& row, const std::function<void()>& vumo,
               const std::function<void()>& baseline) {
    std::vector<double> v, b;
    for (int k = 0; k < row.reps; ++k) {
        v.push_back(TimeMs(vumo));
        b.push_back(TimeMs(baseline));
    }
    row.vumo = Median(v);
    row.baseline = Median(b);
    state.counters["vumo_ms"] = row.vumo;
    state.counters["baseline_ms"] = row.baseline;
    state.counters["points"] = static_cast<double>(row.n);
    Rows().push_back(row);
}

// The chaining of the pieces that the offset of the text at 0.1 mm writes, every offset command
// and the clearing run it after the offset engine; the pieces are made once, the chaining timed.
void Chaining(benchmark::State& state) {
    Inputs& in = Setup();
    const int64_t n = state.range(0);
    Row row{"chaining of offset pieces", n, Repetitions(n)};
    if (!in.ok) return Fail(state, row, "the shipped fonts were not found");
    const std::vector<TVectorRecord> text = Text(n);
    Save("TEXT.TMP", text);
    row.records = static_cast<int64_t>(text.size());
    const float dt = 0.1f, dw = OffsetWorkDistanceNoBox(dt);
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("TEXT.TMP", 0, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
    if (PendingErrorCode != 0) return Fail(state, row, "the offset's stage 1: " + VumoError());
    WriteOffsetPaths("", "PIECES.TMP", 0, dw, dt, 0, 1, -1, 1);
    std::vector<TVectorRecord> pieces, chained;
    LoadRecords("PIECES.TMP", pieces);
    ErrorCode result = ErrorCode::None;
    auto vumo = [&] { result = ChainOpenPaths("PIECES.TMP", "CHAINED.TMP", dt); };
    vumo();
    if (result != ErrorCode::None)
        return Fail(state, row, "the chaining failed: error " + std::to_string(Code(result)));
    LoadRecords("CHAINED.TMP", chained);
    const auto moves = [](const std::vector<TVectorRecord>& v) {
        return static_cast<double>(std::count_if(
            v.begin(), v.end(), [](const TVectorRecord& r) { return r.Op == OpMove; }));
    };
    row.note = Fmt("%.0f pieces (%.0f records) into %.0f closed paths, Vumo alone", moves(pieces),
                   static_cast<double>(pieces.size()), moves(chained));
    state.counters["pieces"] = moves(pieces);
    VumoAlone(state, row, vumo, [] { ReadBaseline("PIECES.TMP"); });
    // The engine's pieces of the text close on themselves: the same lines cut every 8 points
    // and shuffled make every step of the chaining a search among all the pieces.
    std::vector<std::vector<TVectorRecord>> cut;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].Op == OpMove || cut.empty() || cut.back().size() > 8) {
            cut.emplace_back();
            if (pieces[k].Op != OpMove)
                cut.back().push_back({OpMove, pieces[k - 1].X, pieces[k - 1].Y, 0.0f});
        }
        cut.back().push_back(pieces[k]);
    }
    std::shuffle(cut.begin(), cut.end(), std::mt19937(12345));
    std::vector<TVectorRecord> shuffled;
    for (const auto& c : cut) shuffled.insert(shuffled.end(), c.begin(), c.end());
    Save("CUT.TMP", shuffled);
    Row cutRow{"chaining of cut pieces", n, Repetitions(n)};
    cutRow.records = row.records;
    auto chainCut = [&] { result = ChainOpenPaths("CUT.TMP", "CHAINED.TMP", dt); };
    chainCut();
    if (result != ErrorCode::None)
        return Fail(state, cutRow, "the chaining failed: error " + std::to_string(Code(result)));
    LoadRecords("CHAINED.TMP", chained);
    cutRow.note = Fmt("%.0f shuffled pieces into %.0f closed paths, Vumo alone",
                      static_cast<double>(cut.size()), moves(chained));
    VumoAlone(state, cutRow, chainCut, [] { ReadBaseline("CUT.TMP"); });
}

void BM_Chaining(benchmark::State& state) {
    for (auto _ : state) Chaining(state);
}
BENCHMARK(BM_Chaining)->Arg(kSmokePoints)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1);

// The ring clearing of the tiled letter pocket at a step of 1 mm, without Clipper's ring-by-ring
// loop that takes many minutes at a million points (one pocket first: the smoke run's).
void BM_PocketClearing1(benchmark::State& state) {
    for (auto _ : state) {
        Inputs& in = Setup();
        const int64_t n = state.range(0);
        Row row{"pocket clearing step 1.0 mm", n, Repetitions(n)};
        if (!in.ok) return Fail(state, row, "the shipped fonts were not found");
        const std::vector<TVectorRecord> pocket = Pockets(in.pocket, n);
        row.records = static_cast<int64_t>(pocket.size());
        Save("POCKET.TMP", pocket);
        TCorrectionSettings settings{};
        InitCorrectionSettings(settings);
        auto vumo = [&] {
            CreateEmptyFile("CLEARED.TMP");
            PendingErrorCode = Code(ErrorCode::None);
            OffsetAndClear("POCKET.TMP", "CLEARED.TMP", settings, -1, 1.0f, kToolRadius);
        };
        vumo();
        if (PendingErrorCode > 0) return Fail(state, row, "the clearing failed: " + VumoError());
        std::vector<TVectorRecord> out;
        LoadRecords("CLEARED.TMP", out);
        const TRingFigures fv = RingFigures(out, 0.01);
        row.note =
            Fmt("rings %.0f, area %.1f mm2, Vumo alone", static_cast<double>(fv.Rings), fv.Area);
        VumoAlone(state, row, vumo, [] { ReadBaseline("POCKET.TMP"); });
    }
}
BENCHMARK(BM_PocketClearing1)->Arg(kSmokePoints)->Arg(1000000)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--long")
            LongRuns() = true;
        else
            args.push_back(argv[i]);
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nMedians of alternating repetitions (Vumo, Clipper, Vumo, Clipper ...), CPU ms "
                "on one core:\n");
    std::printf("%-28s %8s %8s %5s %10s %10s %7s %9s  %s\n", "work", "N", "records", "reps",
                "Vumo ms", "Clipper ms", "ratio", "base ms", "check / note");
    for (const Row& r : Rows())
        std::printf("%-28s %8lld %8lld %5d %10.1f %10.1f %7.2f %9.2f  %s\n", r.work.c_str(),
                    static_cast<long long>(r.n), static_cast<long long>(r.records), r.reps, r.vumo,
                    r.clipper, r.vumo / r.clipper, r.baseline, r.note.c_str());
    return 0;
}
