/*
 * Derives from line records what a relief import needs: the box they span and the grid pitch their
 * points suggest. The file functions load the records and pass them to the functions that work in
 * memory. The pitch is a vote: each step between consecutive path points enters a histogram per
 * axis, and the most frequent step wins. The remaining functions work on plain values and keep no
 * state.
 */
#include "relief/exchange/LineImport.h"

#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr float kZStart = 9999.0f;
constexpr float kSameStep = 0.001f;
constexpr size_t kHistogramSize = 100;
constexpr float kLeastPitch = 0.0005f;

bool IsPathOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D;
}

// Distinct step values and how often each came; a new value finds no room once 100 are held.
class TStepHistogram {
  public:
    void Enter(float step) {
        // Written as a negation so that NaN is turned away along with 0.
        if (!(step > 0)) return;
        // An entry keeps the value that opened it: with 0.1 held, 0.1005 counts towards it and
        // 0.102 opens a new one.
        for (TEntry& e : entries_)
            if (std::fabs(e.Value - step) <= kSameStep) {
                ++e.Count;
                return;
            }
        if (entries_.size() < kHistogramSize) entries_.push_back({step, 1});
    }
    // The most frequent value, the first one on a tie; 0 when nothing was entered.
    float Mode() const {
        const TEntry* best = nullptr;
        for (const TEntry& e : entries_)
            if (best == nullptr || e.Count > best->Count) best = &e;
        return best ? best->Value : 0.0f;
    }

  private:
    struct TEntry {
        float Value;
        int64_t Count;
    };
    std::vector<TEntry> entries_;
};

float RoundToMicron(float v) {
    return float(std::round(double(v) * 1000.0) / 1000.0);
}

} // namespace

TExtentsPair LineRecordsExtents(const std::vector<TVectorRecord>& records) {
    TExtentsPair e{};
    // The records are packed: their fields are read into values before any comparison.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, z0 = kZStart, z1 = -kZStart;
    bool first = true;
    for (const TVectorRecord& r : records) {
        const float x = r.X, y = r.Y, z = r.Z;
        if (IsPathOp(r.Op) || r.Op == OpPoint) {
            if (first) {
                x0 = x1 = x, y0 = y1 = y;
                first = false;
            } else {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
        if (r.Op == OpLine3D) z0 = std::min(z0, z), z1 = std::max(z1, z);
        // The tool depth stands for the Z of the plain lines that follow it.
        if (r.Op == OpTool7) z1 = std::max(z1, y);
    }
    e.Min.X = x0, e.Min.Y = y0, e.Min.Z = z0;
    e.Max.X = x1, e.Max.Y = y1, e.Max.Z = z1;
    return e;
}

bool LineFileExtents(std::string_view lineFile, TExtentsPair& extents) {
    std::vector<TVectorRecord> records;
    if (!LoadRecords(lineFile, records)) return false;
    extents = LineRecordsExtents(records);
    return true;
}

TPointSpacing DetectPointSpacingOfRecords(const std::vector<TVectorRecord>& records) {
    TPointSpacing s;
    if (records.empty()) return s;
    TStepHistogram hx, hy;
    // The first record gives the starting point whatever its op.
    float px = RoundToMicron(records[0].X), py = RoundToMicron(records[0].Y);
    for (size_t i = 1; i < records.size(); ++i) {
        // A skipped record leaves px and py alone, so the next step is measured across it.
        if (!IsPathOp(records[i].Op)) continue;
        const float x = RoundToMicron(records[i].X), y = RoundToMicron(records[i].Y);
        // Jumps between rows are entered too but are outvoted: a row of 50 points at 0.1 gives 49
        // X steps of 0.1 and one long jump. Y steps within a level row are 0 and not entered, so
        // the row jumps decide the Y pitch.
        hx.Enter(std::fabs(x - px));
        hy.Enter(std::fabs(y - py));
        px = x, py = y;
    }
    s.PitchX = hx.Mode();
    s.PitchY = hy.Mode();
    return s;
}

void DetectPointSpacing(std::string_view lineFile, float& pitchX, float& pitchY) {
    std::vector<TVectorRecord> records;
    pitchX = pitchY = 0;
    if (!LoadRecords(lineFile, records)) return;
    const TPointSpacing s = DetectPointSpacingOfRecords(records);
    pitchX = s.PitchX, pitchY = s.PitchY;
}

void CleanUpImportPitches(float& pitchX, float& pitchY) {
    // The floor also keeps the divisions below away from zero.
    pitchX = std::max(pitchX, kLeastPitch);
    pitchY = std::max(pitchY, kLeastPitch);
    if (pitchX > pitchY) {
        // 0.105 and 0.1 have a ratio of 1.05 and both become 0.1; 0.2 and 0.1 stay as they are.
        if (pitchX / pitchY < 1.1f) pitchX = pitchY;
    } else if (pitchY / pitchX < 1.1f) {
        pitchY = pitchX;
    }
}

int32_t RowPointGap(int32_t extentPixels, int32_t spacing) {
    // A list of one row, or a spacing that rounded to 0, would divide by zero.
    const int32_t s = std::max(spacing, 1);
    // 100 pixels at spacing 7 give 2 x 14 + 1 = 29; a negative extent counts as 0 and gives 1.
    return 2 * (std::max(extentPixels, 0) / s) + 1;
}

TPointTextRules PointListRules(TPointListFormat format, int rule, float factor) {
    // Fields that a case does not set keep the defaults of TPointTextRules.
    TPointTextRules r;
    switch (format) {
    case TPointListFormat::Ascii:
        r.Rule = rule;
        break;
    case TPointListFormat::Acsys:
        r.Rule = 5;
        break;
    case TPointListFormat::Mach3:
        r.Rule = 1;
        break;
    case TPointListFormat::KuhlmannAscii:
        r.Rule = 1;
        r.FactorZ = -1;
        break;
    case TPointListFormat::GaussKrueger:
        // Row-wise reading changes the meaning of the rule: 1 breaks where Y changes, 2 where X
        // changes.
        r.RowWise = true;
        r.Rule = rule;
        r.FactorX = r.FactorY = r.FactorZ = factor;
        break;
    }
    return r;
}

} // namespace vumo
