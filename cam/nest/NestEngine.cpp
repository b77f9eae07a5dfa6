/*
 * Nests parts on a sheet by trying them out on a cell grid. BuildPartTable cuts the records into
 * parts; RunNestingEngine then takes the largest open part, enlarges its outline, rasterizes it in
 * the chosen number of rotations and keeps the free position with the lowest score. The winner is
 * added to the sheet's grid, drawn and appended to the target file. A run uses up the State marks
 * of the table, so they must be set again before the next one, as GrowSheetAndNest does. Errors
 * travel through PendingErrorCode.
 */
#include "cam/nest/NestEngine.h"

#include "kernel/ToolTable.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// The longer side of the work area is cut into about 100 * k cells: with 1000 mm and accuracy 2
// the pitch is round(1000 / 10) / 100 = 1 mm. An accuracy outside 1 to 5 counts as 2. Where
// rounding gives 0 the pitch becomes 0.01, because the raster code divides by it.
float NestPitch(int32_t accuracy) {
    const TAreaRect& wa = View.WorkArea;
    const float m = std::max(wa.upperRight.X - wa.lowerLeft.X, wa.upperRight.Y - wa.lowerLeft.Y);
    int k = 10;
    switch (accuracy) {
    case 1:
        k = 5;
        break;
    case 2:
        k = 10;
        break;
    case 3:
        k = 20;
        break;
    case 4:
        k = 50;
        break;
    case 5:
        k = 100;
        break;
    }
    const float p = std::round(m / static_cast<float>(k)) / 100.0f;
    return p > 0 ? p : 0.01f;
}

// Number of orientations tried within a full turn; a step outside 1 to 7 gives 4, which means
// quarter turns.
int32_t NestRotations(int32_t step) {
    static const int32_t r[] = {1, 2, 4, 8, 12, 18, 36};
    return step >= 1 && step <= 7 ? r[step - 1] : 4;
}

int32_t NestSearchStep(int32_t step) {
    return step >= 2 && step <= 4 ? step : 1;
}

namespace {

TExtentsPairH2R EmptyBox() {
    return {{OpExtentsMin, 1e30f, 1e30f}, {OpExtentsMax, -1e30f, -1e30f}};
}

} // namespace

// Each layer record starts a new part, and the part's index is its place in the table. The result
// is the last index, not a count, and is -1 when there is no layer record.
int32_t BuildPartTable(std::vector<TVectorRecord>& records, std::vector<TPartEntry>& table) {
    table.assign(1, TPartEntry{});
    int32_t index = -1, first = -1, count = 0;
    TExtentsPairH2R box = EmptyBox();
    auto close = [&] {
        if (index < 0 || count < 3) return;
        if (static_cast<size_t>(index) >= table.size()) table.resize(index + 1, TPartEntry{});
        TPartEntry& e = table[index];
        e.State = 1, e.First = first, e.Count = count, e.Box = box;
        e.Width = box.Max.X - box.Min.X, e.Height = box.Max.Y - box.Min.Y;
        e.Area = e.Width * e.Height;
        first = -1, count = 0, box = EmptyBox();
    };
    for (size_t i = 0; i < records.size(); ++i) {
        TVectorRecord& r = records[i];
        if (IsMoveOrLineOp(r.Op)) {
            if (r.Op == OpLine3D) r.Op = OpLine;
            if (first < 0) first = static_cast<int32_t>(i);
            WidenBox(box, r.X, r.Y);
            ++count;
        } else if (r.Op == OpLayer) {
            close();
            if (index + 1 >= kMaxNestParts) break;
            ++index;
            if (static_cast<size_t>(index) >= table.size()) table.resize(index + 1, TPartEntry{});
            table[index] = TPartEntry{};
        }
    }
    close();
    return index;
}

bool CreateNestRaster(TNestRaster& raster, float x1, float y1, float x2, float y2, float p) {
    // Rounds, then adds cells until they cover the size: 10.4 at pitch 1 rounds to 10 and becomes
    // 11. The pitch has to be positive for this loop to end.
    auto cells = [p](float size) {
        double n = std::max(1.0, static_cast<double>(std::round(size / p)));
        while (n * p < size) n += 1;
        return n;
    };
    const double columns = cells(x2 - x1), rows = cells(y2 - y1);
    if (columns > 32768 || rows > 32768) {
        PendingErrorCode = NestRasterTooLarge;
        return false;
    }
    raster.Rows = static_cast<int32_t>(rows), raster.Columns = static_cast<int32_t>(columns);
    raster.Pitch = p, raster.OriginX = x1, raster.OriginY = y1;
    raster.Cells.assign(static_cast<size_t>(raster.Rows) * raster.Columns, 0);
    return true;
}

// Fills the part with horizontal scan lines from top to bottom by the even-odd rule, so holes stay
// empty whatever the direction of their contours. Fewer than four outline records leave the raster
// as it is.
void RasterizePart(TNestRaster& raster, const std::vector<TVectorRecord>& records,
                   int32_t outlineCount, const TExtentsPairH2R& box) {
    if (outlineCount < 4) return;
    const float p = raster.Pitch;
    const int32_t top = std::clamp(
        static_cast<int32_t>(std::lround((box.Max.Y - raster.OriginY) / p)), 0, raster.Rows - 1);
    const float y0 = raster.OriginY + top * p + 0.1f * p;
    float y1 = std::max(box.Min.Y - 0.1f * p, raster.OriginY - 0.1f * p);
    if (y1 > raster.OriginY + raster.Rows * p) y1 = y0;
    std::vector<float> xs;
    for (int32_t line = 0;; ++line) {
        const float yLine = y0 - line * p;
        if (yLine < y1) break;
        const int32_t row =
            static_cast<int32_t>(std::lround((yLine - 0.1f * p - raster.OriginY) / p));
        float y = yLine;
        bool ok = false;
        // A height that hits a vertex exactly, or finds an odd number of crossings, does not tell
        // inside from outside. The line is then tried up to ten more times, each p / 20 lower,
        // while the row to fill stays the same. If no try works, the row gets no cells.
        for (int attempt = 0; attempt <= 10 && !ok; ++attempt, y -= p / 20) {
            xs.clear();
            bool exact = false;
            for (int32_t k = 1; k < outlineCount; ++k) {
                const TVectorRecord& a = records[k - 1];
                const TVectorRecord& b = records[k];
                if (b.Y == y) exact = true;
                // A move starts a new contour, so the jump to it is no edge. Level edges have no
                // single crossing and would divide by zero below.
                if (b.Op != OpLine || a.Y == b.Y) continue;
                const float t = (y - a.Y) / (b.Y - a.Y);
                if (t > 0 && t < 1) xs.push_back(a.X + t * (b.X - a.X));
            }
            if (records[0].Y == y) exact = true;
            ok = !exact && xs.size() % 2 == 0;
        }
        if (ok && row >= 0 && row < raster.Rows) {
            // Sorted from right to left, the crossings pair up as right and left ends: 9, 7, 3, 1
            // with pitch 1 and origin 0 fill columns 7 to 9 and 1 to 3, and 4 to 6 stay free.
            std::sort(xs.begin(), xs.end(), std::greater<float>());
            int16_t* cells = raster.Row(row);
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                const int32_t c1 =
                    std::clamp(static_cast<int32_t>(std::lround((xs[k + 1] - raster.OriginX) / p)),
                               0, raster.Columns - 1);
                const int32_t c2 =
                    std::clamp(static_cast<int32_t>(std::lround((xs[k] - raster.OriginX) / p)), 0,
                               raster.Columns - 1);
                for (int32_t c = c1; c <= c2; ++c) cells[c] = kNestCellFull;
            }
        }
        if (CheckEscCancel()) {
            PendingErrorCode = Code(ErrorCode::Cancelled);
            return;
        }
    }
}

// Scans from the bottom row up, each row from the left, and takes the first fit. Columns advance
// by step, rows by one. The strict limits keep the part's cells inside the sheet and its last row
// and column out of reach, so a part with as many rows as the sheet finds no place.
bool FindFreePosition(const TNestRaster& sheet, const TNestRaster& part, int32_t step, int32_t& row,
                      int32_t& column) {
    row = column = -1;
    step = std::max(step, 1);
    // The occupied stretch of every part row: cells outside it need no test.
    std::vector<int32_t> from(part.Rows, -1), to(part.Rows, -2);
    for (int32_t j = 0; j < part.Rows; ++j) {
        const int16_t* r = part.Row(j);
        for (int32_t k = 0; k < part.Columns; ++k)
            if (r[k]) {
                // A row without cells keeps -1 and -2, so the test loop below does not run for it.
                if (from[j] < 0) from[j] = k;
                to[j] = k;
            }
    }
    for (int32_t i = 0; i + part.Rows < sheet.Rows; ++i) {
        for (int32_t c = 0; c + part.Columns < sheet.Columns; c += step) {
            bool fits = true;
            for (int32_t j = 0; j < part.Rows && fits; ++j) {
                const int16_t* s = sheet.Row(i + j) + c;
                const int16_t* q = part.Row(j);
                for (int32_t k = from[j]; k <= to[j]; ++k)
                    if (s[k] + q[k] > kNestCellFull) {
                        fits = false;
                        break;
                    }
            }
            if (fits) {
                row = i, column = c;
                return true;
            }
        }
    }
    return false;
}

namespace {
int32_t RightmostOccupied(const int16_t* row, int32_t n) {
    for (int32_t k = n - 1; k >= 0; --k)
        if (row[k]) return k;
    return 0;
}
} // namespace

// Adds up, over the sheet's rows, the rightmost occupied column as it would be with the part in
// place; lower is better. A row filled to column 10 counts 13 if the part at column 8 reaches its
// own cell 5 there, and still 10 if the part ends further left. The sheet itself is not changed.
int64_t ScorePlacement(const TNestRaster& sheet, const TNestRaster& part, int32_t row,
                       int32_t column) {
    int64_t score = 0;
    for (int32_t i = 0; i < sheet.Rows; ++i) {
        int32_t right = RightmostOccupied(sheet.Row(i), sheet.Columns);
        const int32_t j = i - row;
        if (j >= 0 && j < part.Rows) {
            const int16_t* q = part.Row(j);
            for (int32_t k = part.Columns - 1; k >= 0; --k)
                if (q[k]) {
                    right = std::max(right, column + k);
                    break;
                }
        }
        score += right;
    }
    return score;
}

// Expects a position that FindFreePosition accepted for this sheet: the sums were tested there, so
// no cell passes kNestCellFull here.
void CommitPart(TNestRaster& sheet, const TNestRaster& part, int32_t row, int32_t column) {
    for (int32_t j = 0; j < part.Rows && row + j < sheet.Rows; ++j) {
        int16_t* s = sheet.Row(row + j) + column;
        const int16_t* q = part.Row(j);
        for (int32_t k = 0; k < part.Columns && column + k < sheet.Columns; ++k)
            s[k] = static_cast<int16_t>(s[k] + q[k]);
    }
}

void SheetUse(const TNestRaster& sheet, float& widthUse, float& heightUse) {
    int32_t highest = -1;
    int64_t sum = 0;
    for (int32_t i = 0; i < sheet.Rows; ++i) {
        const int16_t* r = sheet.Row(i);
        bool any = false;
        for (int32_t k = 0; k < sheet.Columns && !any; ++k) any = r[k] > 0;
        if (any) highest = i;
        sum += RightmostOccupied(r, sheet.Columns);
    }
    // With row 46 the highest occupied of 50 rows, 47 / 50 gives 94 percent. An empty sheet
    // reports 100, so GrowSheetAndNest does not shrink it.
    heightUse = highest < 0 ? 100.0f : static_cast<float>(highest + 1) / sheet.Rows * 100.0f;
    widthUse = sheet.Columns > 0
                   ? static_cast<float>(static_cast<double>(sum) * 100.0 /
                                        (static_cast<double>(sheet.Columns) * sheet.Columns))
                   : 0.0f;
}

void DrawSheetFrame(const TExtentsPairH2R& box, float margin, int mode, int16_t colour) {
    if (colour <= 0) return;
    SetGraphViewPort();
    SetDrawModeColour(mode, colour);
    const float x1 = box.Min.X + margin, y1 = box.Min.Y + margin;
    const float x2 = box.Max.X - margin, y2 = box.Max.Y - margin;
    MoveToWorld(x1, y1);
    LineToWorld(x2, y1);
    LineToWorld(x2, y2);
    LineToWorld(x1, y2);
    LineToWorld(x1, y1);
    ResetDrawMode();
    ResetViewPort();
}

namespace {

// Codes of their own let the part's records ride behind the enlarged outline in one vector: both
// turn and move together, and AppendPlacedPart can still tell where the outline ends.
constexpr uint8_t kOwnLine = 201, kOwnMove = 202;

// The part's outline enlarged by D through the contour offset engine, followed by the part's own
// records recoded (10 as 201, 11 as 202); the outline's box.
bool EnlargePart(const TVectorRecord* part, int32_t count, float D, std::vector<TVectorRecord>& out,
                 int32_t& outlineCount, TExtentsPairH2R& box) {
    const Str255 a2 = WorkFile(kVekAR2), a3 = WorkFile(kVekAR3), a10 = WorkFile(kVekAR10);
    SaveRecords(a2.view(), part, static_cast<size_t>(count), false);
    const float d = std::fabs(D);
    const uint8_t progress = ProgressEnabled;
    ProgressEnabled = 0;
    TExtentsPairH2R area{{OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y},
                         {OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y}};
    const float w = std::max(OffsetWorkDistance(area, d), d + 0.03f);
    ReducePathPoints(a2.view(), a3.view(), WorkFile(kVekAR2).view(), -1, 0.0001f, -1, w);
    PendingErrorCode = Code(ErrorCode::WorkingUndrawn);
    CreateEmptyFile(a10.view());
    // Outer contours run counter-clockwise and holes clockwise: the right side grows the part.
    const uint8_t side = D >= 0 ? 1 : 0;
    OffsetContours(a3.view(), side, w, kOffsetRoundStep20, kOffsetNoSharpCorners);
    if (PendingErrorCode <= 0) OffsetAndChain("", a10.view(), side, w, d, -1);
    ProgressEnabled = progress;
    if (PendingErrorCode > 0) {
        ShowError(GetText(58, -40) + " " + IntToStr32(PendingErrorCode, 4));
        return false;
    }
    LoadRecords(a10.view(), out);
    if (out.size() > 200000) out.resize(200000);
    // Counted before the part's own records are added: an index below outlineCount means the
    // enlarged outline, and only that is rasterized.
    outlineCount = static_cast<int32_t>(out.size());
    box = EmptyBox();
    for (const TVectorRecord& r : out) {
        if (r.Op == OpLine3D) {
        }
        if (r.Op == OpLine || r.Op == OpMove) WidenBox(box, r.X, r.Y);
    }
    // AppendPlacedPart skips the outline as long as it sees OpLine or OpMove, so a 3D line left in
    // it would end up in the target.
    for (TVectorRecord& r : out)
        if (r.Op == OpLine3D) r.Op = OpLine;
    for (int32_t i = 0; i < count; ++i) {
        TVectorRecord r = part[i];
        if (r.Op == OpLine || r.Op == OpLine3D)
            r.Op = kOwnLine;
        else if (r.Op == OpMove)
            r.Op = kOwnMove;
        else
            continue;
        out.push_back(r);
    }
    return true;
}

void MovePart(std::vector<TVectorRecord>& recs, float dx, float dy) {
    for (TVectorRecord& r : recs) r.X = r.X + dx, r.Y = r.Y + dy;
}

void DrawPlacedPart(const std::vector<TVectorRecord>& recs, int16_t colour) {
    if (colour <= 0) return;
    SetGraphViewPort();
    SetDrawModeColour(13, colour);
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpLine || r.Op == kOwnLine)
            LineToWorld(r.X, r.Y);
        else
            MoveToWorld(r.X, r.Y);
    }
    ResetDrawMode();
    ResetViewPort();
}

void AppendPlacedPart(const std::vector<TVectorRecord>& recs, const Str255& target) {
    if (target.len == 0) return;
    std::vector<TVectorRecord> own;
    size_t i = 0;
    while (i < recs.size() && (recs[i].Op == OpLine || recs[i].Op == OpMove)) ++i;
    for (; i < recs.size(); ++i) {
        TVectorRecord r = recs[i];
        if (r.Op == kOwnLine)
            r.Op = OpLine;
        else if (r.Op == kOwnMove)
            r.Op = OpMove, r.Z = 0;
        own.push_back(r);
    }
    SaveRecords(target.view(), own, true);
}

// Takes the part with the largest width, height or, for other orders, area. Equal values go to the
// lower index, and a part whose value is 0 is never picked, so it ends up among the unplaced. The
// State is cleared at once, which keeps a part from being picked twice and lets the caller's loop
// end.
int32_t PickNextPart(std::vector<TPartEntry>& table, int32_t last, int32_t order) {
    int32_t best = -1;
    float value = 0;
    for (int32_t i = 0; i <= last && i < static_cast<int32_t>(table.size()); ++i) {
        const TPartEntry& e = table[i];
        if (e.State != 1) continue;
        const float v = order == 2 ? e.Width : order == 3 ? e.Height : e.Area;
        if (v > value) value = v, best = i;
    }
    if (best >= 0) table[best].State = 0;
    return best;
}

} // namespace

// Places one part after the other and never moves a part again once it is placed. After an error
// the parts placed so far stay in the target and in the counts, and PendingErrorCode tells why the
// run ended.
TNestResult RunNestingEngine(const TNestingSettings& settings, std::vector<TVectorRecord>& records,
                             std::vector<TPartEntry>& table, int32_t last,
                             const TExtentsPairH2R& sheetBox, int16_t colour,
                             const Str255& targetFile) {
    TNestResult result;
    const float p = NestPitch(settings.Accuracy);
    const float offset = std::max(settings.ContourOffset, p);
    TToolRecord tool;
    GetTool(static_cast<int16_t>(std::clamp(settings.Tool, 0, 199)), tool);
    // FrS 1.5 with an offset of 2 gives 2 * 1.5 + 2 = 5, the distance by which EnlargePart moves
    // the outline. The offset counts as at least one pitch, the smallest step of the grid.
    const float D = 2 * tool.FrS + offset;
    if (D > 100) {
        PendingErrorCode = NestOffsetTooLarge;
        return result;
    }
    const int32_t rotations = NestRotations(settings.RotationStep);
    const double angleStep = 2 * M_PI / rotations;
    const int32_t step = NestSearchStep(settings.SearchStep);
    TNestRaster sheet;
    PendingErrorCode = Code(ErrorCode::None);
    if (!CreateNestRaster(sheet, sheetBox.Min.X, sheetBox.Min.Y, sheetBox.Max.X, sheetBox.Max.Y, p))
        return result;
    StartProgress(std::max(last, 1));
    int32_t picked = 0;
    for (;;) {
        const int32_t index = PickNextPart(table, last, settings.Order);
        if (index < 0) break;
        UpdateProgress(++picked);
        const TPartEntry& e = table[index];
        std::vector<TVectorRecord> prepared;
        int32_t outline = 0;
        TExtentsPairH2R box;
        if (!EnlargePart(records.data() + e.First, e.Count, D, prepared, outline, box)) break;
        if (outline < 3) {
            PendingErrorCode = NestOutlineTooShort;
            break;
        }
        int64_t bestScore = INT64_MAX;
        int32_t bestRow = -1, bestColumn = -1;
        std::vector<TVectorRecord> best;
        TNestRaster bestPart;
        // Each rotation turns a fresh copy of prepared about this corner, so rounding errors do
        // not add up from one angle to the next.
        const TVectorRecord centre{OpMove, box.Min.X, box.Min.Y, 0};
        for (int32_t o = 0; o < rotations; ++o) {
            std::vector<TVectorRecord> turned = prepared;
            TExtentsPairH2R tb = box;
            if (o > 0) {
                tb = EmptyBox();
                for (int32_t k = 0; k < static_cast<int32_t>(turned.size()); ++k) {
                    TVectorRecord& r = turned[k];
                    float x = r.X, y = r.Y;
                    RotatePoint(x, y, centre, static_cast<float>(o * angleStep));
                    r.X = x, r.Y = y;
                    if (k < outline) WidenBox(tb, x, y);
                }
            }
            // Puts the box's lower-left corner at 0, 0, the origin of the part's raster, so the
            // position found can be applied as a plain shift later.
            MovePart(turned, -tb.Min.X, -tb.Min.Y);
            const float w = tb.Max.X - tb.Min.X, h = tb.Max.Y - tb.Min.Y;
            TNestRaster part;
            if (!CreateNestRaster(part, 0, 0, w, h, p)) break;
            RasterizePart(part, turned, outline, {{OpExtentsMin, 0, 0}, {OpExtentsMax, w, h}});
            if (PendingErrorCode > 0) break;
            int32_t row, column;
            if (!FindFreePosition(sheet, part, step, row, column)) continue;
            const int64_t score = ScorePlacement(sheet, part, row, column);
            // The first position found beats INT64_MAX; on equal scores the earlier, smaller angle
            // stays.
            if (score < bestScore) {
                bestScore = score, bestRow = row, bestColumn = column;
                best = std::move(turned);
                bestPart = std::move(part);
            }
        }
        if (PendingErrorCode > 0) break;
        if (bestRow < 0) {
            // Reported, not lost: the run stops and says how many parts were placed.
            PendingErrorCode = NestPartFitsNowhere;
            // PickNextPart has already cleared this part's State, so the count after the loop
            // would miss it.
            ++result.Unplaced;
            break;
        }
        CommitPart(sheet, bestPart, bestRow, bestColumn);
        // SheetBox shortens the sheet by twice the margin but keeps its corner, so the margin is
        // added here. Origin 0, margin 10, pitch 2 and column 25 give x = 60.
        MovePart(best, sheet.OriginX + settings.Margin + bestColumn * p,
                 sheet.OriginY + settings.Margin + bestRow * p);
        DrawPlacedPart(best, colour);
        AppendPlacedPart(best, targetFile);
        ++result.Placed;
    }
    for (int32_t i = 0; i <= last && i < static_cast<int32_t>(table.size()); ++i)
        result.Unplaced += table[i].State == 1;
    SheetUse(sheet, result.WidthUse, result.HeightUse);
    return result;
}

namespace {

Str255 SheetSizeText() {
    const TAreaRect& wa = View.WorkArea;
    return FormatFloat(0, 3, wa.upperRight.X - wa.lowerLeft.X) + "mm x " +
           FormatFloat(0, 3, wa.upperRight.Y - wa.lowerLeft.Y) + "mm";
}

TExtentsPairH2R SheetBox(float margin) {
    const TAreaRect& wa = View.WorkArea;
    return {{OpExtentsMin, wa.lowerLeft.X, wa.lowerLeft.Y},
            {OpExtentsMax, wa.upperRight.X - 2 * margin, wa.upperRight.Y - 2 * margin}};
}

void ResetStates(std::vector<TPartEntry>& table, int32_t last) {
    for (int32_t i = 0; i <= last && i < static_cast<int32_t>(table.size()); ++i)
        if (table[i].Count >= 3) table[i].State = 1;
}

// Size 2 changes both sides, 3 the width, 4 the height, and other values leave the sheet alone.
// The lower-left corner stays fixed, and the change is made in the shared View.WorkArea.
void ScaleWorkArea(int32_t size, float fx, float fy) {
    TAreaRect& wa = View.WorkArea;
    if (size == 2 || size == 3)
        wa.upperRight.X = wa.lowerLeft.X + (wa.upperRight.X - wa.lowerLeft.X) * fx;
    if (size == 2 || size == 4)
        wa.upperRight.Y = wa.lowerLeft.Y + (wa.upperRight.Y - wa.lowerLeft.Y) * fy;
}

} // namespace

// Looks for a sheet size with coarse trials that neither draw the parts nor write them, then nests
// once more with the caller's settings. View.WorkArea keeps the last size.
TNestResult GrowSheetAndNest(const TNestingSettings& settings, std::vector<TVectorRecord>& records,
                             std::vector<TPartEntry>& table, int32_t last,
                             const Str255& targetFile) {
    TNestingSettings trial = settings;
    trial.Accuracy = 1;
    trial.SearchStep = 3;
    const int32_t size = settings.SheetSize;
    int32_t rounds = 0;
    bool shrinking = false, adjusted = false;
    TNestResult r;
    do {
        ResetStates(table, last);
        DrawViewBackground();
        DrawDrawingArea();
        const TExtentsPairH2R area{
            {OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y},
            {OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y}};
        DrawSheetFrame(area, settings.Margin, 13, 7);
        ShowStatusMessage(0, GetText(4189, -39) + " " + SheetSizeText(), 261, 12);
        r = RunNestingEngine(trial, records, table, last, SheetBox(settings.Margin), 0, Str255());
        adjusted = false;
        // Growth stops once shrinking has begun, so the size does not swing to and fro. Two sides
        // growing by 12 percent each give about 25 percent more area, the same as one side growing
        // by 25.
        if (PendingErrorCode == NestPartFitsNowhere && !shrinking) {
            ScaleWorkArea(size, size == 2 ? 1.12f : 1.25f, size == 2 ? 1.12f : 1.25f);
            // Above 100, so the shrink step below is skipped and the loop condition allows another
            // round.
            r.HeightUse = 101;
            ++rounds;
            adjusted = true;
        }
        if (r.HeightUse < 93) {
            shrinking = true;
            // Aims at 94 percent: a height use of 47 gives f = 0.5. When both sides change, each
            // takes the root, about 0.71, so the area still halves.
            const float f = r.HeightUse / 94;
            ScaleWorkArea(size, size == 2 ? std::sqrt(f) : f, size == 2 ? std::sqrt(f) : f);
            adjusted = true;
            ++rounds;
        }
        // A use from 90 to just under 93 still shrinks the sheet but ends the loop, and so does
        // the fourth change. The last size may therefore reach the final run without a trial of
        // its own.
        if (adjusted) {
            PendingErrorCode = Code(ErrorCode::None);
            SetWorldWindow(View.WorkArea);
        } else if (PendingErrorCode > 0) {
            return r;
        }
    } while ((r.HeightUse < 90 || r.HeightUse > 100) && adjusted && rounds < 4);
    // The trials have used up the State marks, and AppendPlacedPart only adds to its file: both
    // need a fresh start before the final run.
    ResetStates(table, last);
    DrawViewBackground();
    DrawDrawingArea();
    CreateEmptyFile(targetFile.view());
    const TExtentsPairH2R area{
        {OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y},
        {OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y}};
    DrawSheetFrame(area, settings.Margin, 13, 7);
    ShowStatusMessage(0, GetText(4190, -39) + " " + SheetSizeText(), 261, 12);
    return RunNestingEngine(settings, records, table, last, SheetBox(settings.Margin), 2,
                            targetFile);
}

} // namespace vumo
