// The line tools: segments as functions (parallel, trimmed pair, the list of picked segments, the
// cleared end) and their commands.
#include "construct/LineTools.h"

#include "construct/OpenOffset.h"
#include "kernel/CamOpRecords.h"

#include "kernel/paths/ContourClosing.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// Computes new paths from picked segments and paths, and runs the commands that put them into the
// drawing. The geometry functions work on records in memory; the commands pick, save an undo
// snapshot, call them and store the result. The segment tools share one route: a pick reads the
// active layer and marks the segment in colour 12, and the outcome becomes the selection. Widening
// and end clearing take a path out of the layer instead and then either replace it or give it
// back. Width, pass count and clearance come from the general settings group.
float WideLineWidthSetting() {
    return ReadGroup<TGeneralSettings>().WideLineWidth;
}
uint16_t WideLineCountSetting() {
    return ReadGroup<TGeneralSettings>().WideLineCount;
}
float LineEndClearanceSetting() {
    return ReadGroup<TGeneralSettings>().LineEndClearance;
}

// The unit direction turned clockwise, (dy, -dx) / l, is scaled by the distance, so a negative
// distance goes to the left. From (0, 0) to (10, 0) with distance 2 the offset is (0, -2). A zero
// length gives a zero offset instead of a division by zero.
TPath ParallelSegmentOf(const TVectorRecord& a0, const TVectorRecord& a1, float distance) {
    const double dx = static_cast<double>(a1.X) - a0.X, dy = static_cast<double>(a1.Y) - a0.Y;
    const double l = std::hypot(dx, dy);
    const double ox = l > 0 ? distance * dy / l : 0, oy = l > 0 ? -distance * dx / l : 0;
    return {{OpMove, static_cast<float>(a0.X + ox), static_cast<float>(a0.Y + oy), 0.0f},
            {OpLine, static_cast<float>(a1.X + ox), static_cast<float>(a1.Y + oy), 0.0f}};
}

// Solves a0 + u * a = b0 + v * b with cross products; u and v tell where the crossing lies along
// each segment, 0 at its first point and 1 at its second.
bool TrimSegmentPair(const TVectorRecord& a0, const TVectorRecord& a1, const TVectorRecord& b0,
                     const TVectorRecord& b1, TPath& out) {
    const double ax = static_cast<double>(a1.X) - a0.X, ay = static_cast<double>(a1.Y) - a0.Y;
    const double bx = static_cast<double>(b1.X) - b0.X, by = static_cast<double>(b1.Y) - b0.Y;
    const double den = ax * by - ay * bx;
    // The determinant is the product of both lengths and the sine of the angle between them, so a
    // segment without length is refused here as well.
    if (std::fabs(den) < 1e-12) return false;
    const double wx = static_cast<double>(b0.X) - a0.X, wy = static_cast<double>(b0.Y) - a0.Y;
    const double u = (wx * by - wy * bx) / den;
    const double v = (wx * ay - wy * ax) / den;
    const TVectorRecord x{OpLine, static_cast<float>(a0.X + u * ax),
                          static_cast<float>(a0.Y + u * ay), 0.0f};
    const auto at = [](const TVectorRecord& p, uint8_t op) {
        return TVectorRecord{op, p.X, p.Y, 0.0f};
    };
    // A crossing beyond a1 keeps a0 and runs on into b; otherwise the path comes from b and ends
    // at a1. For a (0, 0)-(10, 0) and b (5, -5)-(5, 5), u = v = 0.5 gives (5, 5), (5, 0), (10, 0).
    // For b (20, 5)-(20, 10), u = 2 and v = -1 give (0, 0), (20, 0), (20, 10).
    if (u > 1)
        out = {at(a0, OpMove), x, at(v > 0 ? b0 : b1, OpLine)};
    else
        out = {at(v > 1 ? b0 : b1, OpMove), x, at(a1, OpLine)};
    return true;
}

bool AddSegmentOnce(TPath& list, const TVectorRecord& a, const TVectorRecord& b) {
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const bool same = (SamePointXY(list[i], a) && SamePointXY(list[i + 1], b)) ||
                          (SamePointXY(list[i], b) && SamePointXY(list[i + 1], a));
        if (same) return false;
    }
    // The list grows by two records at a time, so it holds at most 5000 records, or 2500 segments;
    // a full list also returns false.
    if (list.size() + 2 > 5001) return false;
    list.push_back({OpMove, a.X, a.Y, 0.0f});
    list.push_back({OpLine, b.X, b.Y, 0.0f});
    return true;
}

// Only the X and Y of the one end record change, and only on success; every false return leaves
// the path as it was.
bool ClearPathEnd(TPath& path, bool atStart, const TPath& others, float clearance) {
    const auto n = static_cast<int32_t>(path.size());
    if (n < 2) return false;
    const int32_t endAt = atStart ? 0 : n - 1, otherAt = atStart ? 1 : n - 2;
    const TVectorRecord e = path[static_cast<size_t>(endAt)];
    const TVectorRecord nb = path[static_cast<size_t>(otherAt)];
    // The segment of the other paths nearest to the end point.
    int32_t best = -1;
    float bestD = 0;
    const TH2RRecord q{0, e.X, e.Y};
    for (int32_t i = 1; i < static_cast<int32_t>(others.size()); ++i) {
        // A segment is known by its line record i and starts at record i - 1, which is why the
        // search begins at 1 and skips moves.
        if (!IsLineOp(others[static_cast<size_t>(i)].Op)) continue;
        const float d =
            SegmentDistance(q, others[static_cast<size_t>(i - 1)], others[static_cast<size_t>(i)]);
        if (best < 0 || d < bestD) best = i, bestD = d;
    }
    if (best < 0) return false;
    const TVectorRecord& s0 = others[static_cast<size_t>(best - 1)];
    const TVectorRecord& s1 = others[static_cast<size_t>(best)];
    float ix = 0, iy = 0;
    if (!IntersectLines(nb.X, nb.Y, e.X, e.Y, s0.X, s0.Y, s1.X, s1.Y, ix, iy)) return false;
    const double d = std::hypot(static_cast<double>(nb.X) - ix, static_cast<double>(nb.Y) - iy);
    TVectorRecord& end = path[static_cast<size_t>(endAt)];
    // The new end lies on the way from the crossing back to the neighbour node. With the neighbour
    // at (0, 0), a crossing at (10, 0) and clearance 0.5, d is 10 and the end goes to (9.5, 0). If
    // the neighbour is closer than the clearance, the end falls onto it rather than passing it.
    if (d >= clearance && d > 0) {
        end.X = static_cast<float>(ix + (nb.X - ix) * clearance / d);
        end.Y = static_cast<float>(iy + (nb.Y - iy) * clearance / d);
    } else {
        end.X = nb.X;
        end.Y = nb.Y;
    }
    return true;
}

// ---- The commands --------------------------------------------------------------------------

namespace {

// A segment of the active layer picked near a point: a start and a line, drawn in colour 12.
bool PickSegment(TVectorRecord (&seg)[2]) {
    TH2RRecord p;
    if (!PickEditPoint(32, p)) return false;
    int32_t k = 0;
    FindNearestRecord(CurrentLayerFileName().view(), p, k, 1);
    TPath all;
    LoadRecords(CurrentLayerFileName().view(), all);
    // Record k is the end of the segment and k - 1 its start, so the first record of the file
    // cannot name a segment.
    if (k < 1 || k >= static_cast<int32_t>(all.size())) return false;
    seg[0] = TVectorRecord{OpMove, all[static_cast<size_t>(k - 1)].X,
                           all[static_cast<size_t>(k - 1)].Y, 0.0f};
    seg[1] =
        TVectorRecord{OpLine, all[static_cast<size_t>(k)].X, all[static_cast<size_t>(k)].Y, 0.0f};
    DrawRecordsInColour({seg[0], seg[1]}, 12);
    return true;
}

void MakeSelection(const TPath& records) {
    // The selection is marked active only once its file is written; after a failed save the flag
    // keeps its value.
    if (!SaveRecords(SelectionFileName().view(), records, false)) {
        ShowErrorByNumber(8);
        return;
    }
    Drawing.MarkActive = 1;
    DrawRecordsInColour(records, 12);
}

void ParallelSegment() {
    TVectorRecord seg[2];
    if (!PickSegment(seg)) return;
    HideMouseCursor();
    SetDrawModeColour(13, 12);
    DrawDirectionArrow(seg[0], seg[1]);
    // The distance of the interactive offset commands in the contour operations' record; bytes
    // 51 .. 56 there are the inlay shoulder's layer and width.
    TCamOpSettings settings = ReadGroup<TCamOpSettings>();
    float d = settings.EditOffsetDistance;
    uint8_t end = 0;
    StepperDialogFloat(GetText(1446, -39), 10, d, -1000.0f, 1000.0f, 0.1f, end);
    if (end == EndCancel) {
        DrawRecordsInColour({seg[0], seg[1]}, CurrentLayerColour());
        DropSelection();
        return;
    }
    // The snapshot comes after the cancel branch, so a cancelled dialog adds no undo step, and
    // before the selection is written.
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    settings.EditOffsetDistance = d;
    WriteGroup(settings);
    // The source segment goes back to the layer colour first, leaving just the parallel
    // highlighted.
    DrawRecordsInColour({seg[0], seg[1]}, CurrentLayerColour());
    MakeSelection(ParallelSegmentOf(seg[0], seg[1], d));
}

void TrimTwoSegments() {
    TVectorRecord a[2], b[2];
    if (!PickSegment(a)) return;
    DrawRecordsInColour({a[0], a[1]}, CurrentLayerColour());
    if (!PickSegment(b)) return;
    DrawRecordsInColour({b[0], b[1]}, CurrentLayerColour());
    TPath path;
    // Parallel segments end the command before the snapshot, with nothing changed.
    if (!TrimSegmentPair(a[0], a[1], b[0], b[1], path)) return;
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    MakeSelection(path);
}

void SegmentsToContour() {
    TPath list;
    TVectorRecord seg[2];
    while (PickSegment(seg)) AddSegmentOnce(list, seg[0], seg[1]);
    // Picking goes on until a pick fails, so the first failed pick finishes the list rather than
    // cancelling the command.
    if (list.empty()) return;
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    TPath chained;
    int32_t error = 0;
    CloseOpenContours(list, chained, true, 0.01, error);
    // If chaining reports an error or yields nothing, the picked segments themselves become the
    // selection, so the picks are not lost.
    MakeSelection(error == 0 && !chained.empty() ? chained : list);
}

} // namespace

void SegmentToolsMenu() {
    TIconMenu m;
    InitIconMenuBox(m);
    m.x = Cursor.MouseX;
    m.y = static_cast<int16_t>(Cursor.MouseY - 32);
    m.title = ShortString<49>(GetText(1990, -39).view());
    const struct {
        int16_t text;
        const char* key;
    } entries[] = {{1991, "VektBParallel"}, {1992, "VektBSchneid"}, {1993, "VektBKontur"}};
    // Entry i answers as result i + 1; a further entry needs the loop bound, the range check and
    // the calls below changed together.
    for (int i = 0; i < 3; ++i) {
        m.texts[i] = ShortString<49>(GetText(entries[i].text, -39).view());
        m.keys[i] = ShortString<20>(entries[i].key);
    }
    ShowIconMenu(m);
    WaitMouseRelease();
    if (m.result < 1 || m.result > 3) return;
    // The tools pick from the active layer's file and make their result the selection, so the old
    // selection is merged into the layer beforehand.
    MergeSelectionIntoActiveLayer();
    if (m.result == 1) ParallelSegment();
    if (m.result == 2) TrimTwoSegments();
    if (m.result == 3) SegmentsToContour();
    RefreshCurrentLayerCount();
    ResetDrawMode();
    WaitMouseRelease();
}

void WideLineSettings() {
    auto g = ReadGroup<TGeneralSettings>();
    enum Item : int { kWideLineWidth, kWideLineCount, kLineEndClearance, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kWideLineWidth], GetText(316, -39), 'S', g.WideLineWidth, 0.2f, 50.0f, 8,
                  3);
    SetDialogItem(items[kWideLineCount], GetText(317, -39), 'I', g.WideLineCount, 2.0f, 50.0f, 2,
                  0);
    SetDialogItem(items[kLineEndClearance], GetText(318, -39), 'S', g.LineEndClearance, 0.01f,
                  99.999f, 8, 3);
    ParamDialogHelp(GetText(315, -39), items, kItemCount, Str255("BreiteLinie"), 0, 0);
    // Cancelling leaves the stored group untouched, since g is written only at the end.
    if (DialogEndCode(items) == EndCancel) return;
    g.WideLineWidth = items[kWideLineWidth].value;
    // Dialog values are rounded to the nearest whole number, as the stored count is an integer.
    g.WideLineCount = static_cast<uint16_t>(std::lround(items[kWideLineCount].value));
    g.LineEndClearance = items[kLineEndClearance].value;
    WriteGroup(g);
}

std::vector<TPath> WideLinePasses(const TPath& path, float width, int count) {
    TPath lines;
    for (const TVectorRecord& r : path)
        if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) lines.push_back(r);
    // At least two passes keep the divisor count - 1 from being zero.
    count = std::max(count, 2);
    if (lines.size() < 2 || !(width > 0)) return {};
    const float s = width / static_cast<float>(count - 1);
    const int half = count / 2;
    // One side by negative offsets, the other by positive ones, each pass from the last.
    const auto side = [&](const TPath& from, float step, int n, std::vector<TPath>& out) {
        TPath last = from;
        for (int k = 0; k < n; ++k) {
            // Each offset starts from the previous result; one that leaves fewer than two records
            // stops the side, and the caller then returns no passes at all.
            last = OffsetPathArray(last, OpenOffsetRemoveLoops | OpenOffsetQuiet, step);
            if (last.size() < 2) return false;
            out.push_back(last);
        }
        return true;
    };
    std::vector<TPath> minus, plus;
    // Width 4 with 5 passes gives spacing 1 and offsets -2, -1, 0, 1, 2. Width 3 with 4 passes
    // also gives spacing 1, but starts at -0.5 and 0.5 and adds one pass per side: -1.5, -0.5,
    // 0.5, 1.5.
    if (count % 2 == 1) {
        if (!side(lines, -s, half, minus) || !side(lines, s, half, plus)) return {};
    } else {
        const TPath a = OffsetPathArray(lines, OpenOffsetRemoveLoops | OpenOffsetQuiet, -s / 2),
                    b = OffsetPathArray(lines, OpenOffsetRemoveLoops | OpenOffsetQuiet, s / 2);
        if (a.size() < 2 || b.size() < 2) return {};
        minus.push_back(a), plus.push_back(b);
        if (!side(a, -s, half - 1, minus) || !side(b, s, half - 1, plus)) return {};
    }
    // The negative side was built from the middle outwards, so it is reversed to begin at its
    // outer edge.
    std::vector<TPath> passes(minus.rbegin(), minus.rend());
    if (count % 2 == 1) passes.push_back(lines);
    passes.insert(passes.end(), plus.begin(), plus.end());
    return passes;
}

// Passes A0-A1, B0-B1 and C0-C1 become A0, A1, B1, B0, C0, C1. Moves inside later records turn
// into lines too; only the very first record keeps its op. An empty pass is skipped without
// changing direction.
TPath JoinPassesBackAndForth(const std::vector<TPath>& passes) {
    TPath out;
    bool forward = true;
    for (const TPath& pass : passes) {
        if (pass.empty()) continue;
        const size_t start = out.size();
        if (forward)
            out.insert(out.end(), pass.begin(), pass.end());
        else
            out.insert(out.end(), pass.rbegin(), pass.rend());
        // Every pass after the first continues the one before.
        for (size_t i = start; i < out.size(); ++i)
            if (i > 0) out[i] = AsLine(out[i]);
        forward = !forward;
    }
    return out;
}

void WidenLine() {
    if (!PrepareActiveLayerForOperation(7)) return;
    TH2RRecord p;
    if (!PickEditPoint(32, p)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    TPath path;
    if (!TakePathAtPoint(p, 7, path)) {
        EndEdit();
        return;
    }
    const TGeneralSettings g = ReadGroup<TGeneralSettings>();
    const TPath wide =
        JoinPassesBackAndForth(WideLinePasses(path, g.WideLineWidth, g.WideLineCount));
    // An offset that fails yields an empty result, and the original path then goes back into the
    // layer.
    if (wide.size() >= 2)
        ReplaceTakenPath(path, wide);
    else
        GiveBackPath(path);
    EndEdit();
}

void ClearLineEnd() {
    if (!PrepareActiveLayerForOperation(7)) return;
    TH2RRecord p;
    if (!PickEditPoint(32, p)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    CreateEmptyFile(SelectionFileName().view());
    uint8_t found = 0;
    ExtractNearestPath(CurrentLayerFileName().view(), SelectionFileName().view(), p, 1e8f, 4,
                       found);
    RefreshCurrentLayerCount();
    if (found == 0) {
        EndEdit();
        return;
    }
    // From here the path is held outside the layer, so each branch below must either replace it or
    // give it back.
    const TPath path = ReadSelectionFile();
    TPath others;
    // Loaded after the extraction, so that the path does not find one of its own segments as the
    // nearest line.
    LoadRecords(CurrentLayerFileName().view(), others);
    TPath cleared = path;
    // The op of the found record tells which end was picked: a move is the start of the path. The
    // work is done on a copy because the original is needed for either outcome.
    if (ClearPathEnd(cleared, found == OpMove, others, LineEndClearanceSetting())) {
        ReplaceTakenPath(path, cleared);
    } else {
        ShowErrorByNumber(437);
        GiveBackPath(path);
    }
    EndEdit();
}

} // namespace vumo
