// What the relief generator benchmarks share: a work folder with a working relief of 2000 x 2000
// heights at a pitch of 0.05 mm (100 mm square, ground 0), the word "Relief" set in an outline
// font (DejaVu Sans) across it as closed contours (written as the selection "VekAR1.TMP"), an empty
// generator grid of the relief's size, and the baseline every kernel is measured beside: the
// combine of a grid of the same size into the working relief.
#pragma once

#include "bench/BenchFolder.h"
#include "fonts/import/TrueTypeImport.h"
#include "relief/core/ReliefCombine.h"
#include "state/Progress.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/VecUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vumo::bench {

constexpr int kGeneratorBenchSize = 2000;
constexpr float kGeneratorBenchPitch = 0.05f;

struct TGeneratorBenchSetUp {
    BenchFolder folder;
    TReliefHeader header{};
    std::vector<TVectorRecord> word; // closed contours, each path a move and its lines
    bool ok = false;

    explicit TGeneratorBenchSetUp(const char* name) : folder(name) {
        std::memset(static_cast<void*>(&header), 0, sizeof header);
        BuildReliefHeader(header, kGeneratorBenchSize, kGeneratorBenchSize, 0, 0,
                          kGeneratorBenchPitch, kGeneratorBenchPitch, 0.001f, 0, 0, 0, "bench");
        std::ofstream f(kWorkReliefFile, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(&header), sizeof header);
        const std::vector<int16_t> row(kGeneratorBenchSize, 0);
        for (int r = 0; r < kGeneratorBenchSize; ++r)
            f.write(reinterpret_cast<const char*>(row.data()), kGeneratorBenchSize * 2);
        f.close();
        ok = SetWord();
    }

    // An empty generator grid of the relief's size.
    TGeneratorGrid EmptyGrid() const {
        TGeneratorGrid g;
        g.Header = header;
        g.Rows = g.Columns = kGeneratorBenchSize;
        g.Cells.assign(size_t(kGeneratorBenchSize) * kGeneratorBenchSize, kEmptyReliefHeight);
        return g;
    }

    // The baseline: a grid of the same size combined into the working relief (COPY).
    void Combine(TGeneratorGrid& grid) const {
        TNoProgress none;
        TGeneratorFiles files{kWorkReliefFile, kWorkReliefCombineFile, kGeneratorGridFile};
        benchmark::DoNotOptimize(CombineGridIntoWorkRelief(grid, kLogicCopy, files, none));
    }

  private:
    // "Relief" in DejaVu Sans (outlines flattened into lines), capitals about 24 mm high from
    // x = 5 mm, y = 35 mm.
    bool SetWord() {
        std::vector<TVectorRecord> buffer(kTrueTypeRecordCapacity);
        float x = 5;
        for (const char* c = "Relief"; *c != 0; ++c) {
            TTFParRec par;
            par.FamilyName = "DejaVu Sans";
            par.CodeAndFields = "1000\t0\t2048\t2384\t";
            par.CharCode = uint8_t(*c);
            par.Records = buffer.data();
            if (ReadTrueTypeGlyph(par) <= 0) return false;
            const std::vector<TVectorRecord> flat =
                FlattenGlyphCurves({buffer.begin(), buffer.begin() + par.Count});
            float right = x;
            for (TVectorRecord r : flat) {
                r.X = x + r.X * kGlyphScale;
                r.Y = 35 + r.Y * kGlyphScale;
                r.Z = 0;
                right = std::max(right, float(r.X)); // by value: the record is packed
                word.push_back(r);
            }
            x = right + 2;
        }
        TRecordArray a{word.data(), int32_t(word.size()), int32_t(word.size())};
        int32_t n = 0;
        SaveRecordArray(kVekAR1, a, n);
        return n > 0;
    }
    static constexpr float kGlyphScale = 0.016f;
};

} // namespace vumo::bench
