/*
 * Prepares drawing contours for the raster nesting engine, runs it as a command, and offers a
 * second, manual way to arrange parts with the mouse. For automatic nesting, the contours are cut
 * into paths, paired with their holes by nesting depth and written as blocks to a part file; the
 * engine reads that file back and places the parts in a target layer. Manual arranging instead
 * holds the whole layer in memory, moves or turns groups of record ranges in place and saves the
 * list once at the end. Both ways share the same path and containment tests. PendingErrorCode
 * carries failures between the steps, and the automatic command clears it before it finishes.
 */
#include "cam/nest/Nesting.h"

#include "cam/contour/CamOpDialogItems.h"
#include "cam/nest/LayerPlacement.h"
#include "cam/tools/ToolEditor.h"
#include "kernel/ToolTable.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"
#include "vectordata/WorkingContours.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Upper limit for one block of the part file; a part that reaches it is written out and its
// remaining records go on in a further block.
constexpr size_t kMaxPartRecords = 200001;

// The closed and open paths of a record list (moves and lines only).
struct TPathSpan {
    size_t first = 0, last = 0; // records [first, last]
    // The box starts inverted, so the first point widened into it sets all four sides and no
    // separate case for the first point is needed.
    TExtentsPairH2R box{{OpExtentsMin, 1e30f, 1e30f}, {OpExtentsMax, -1e30f, -1e30f}};
    bool closed = false;
};

// Cuts the list at each move and at each gap, so a line record that follows some other kind of
// record starts a path of its own even without a move.
std::vector<TPathSpan> SplitPaths(const std::vector<TVectorRecord>& v) {
    std::vector<TPathSpan> paths;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!IsMoveOrLineOp(v[i].Op)) continue;
        if (v[i].Op == OpMove || paths.empty() || paths.back().last + 1 != i) {
            paths.push_back({});
            paths.back().first = i;
        }
        TPathSpan& p = paths.back();
        p.last = i;
        WidenBox(p.box, v[i].X, v[i].Y);
    }
    // Closed means at least four records whose last point meets the first. A triangle is a move
    // and three lines, first 0 and last 3, and passes; a line out and back ends at last 2 and
    // counts as open, although its ends meet.
    for (TPathSpan& p : paths)
        p.closed = p.last >= p.first + 3 && SamePointXY(v[p.first], v[p.last]);
    return paths;
}

// The box comparison rejects most pairs cheaply before the point test. Both paths must be elements
// of the same vector, because a path is told from itself by its address.
bool PathInside(const std::vector<TVectorRecord>& v, const TPathSpan& inner,
                const TPathSpan& outer) {
    if (&inner == &outer || !outer.closed) return false;
    if (inner.box.Min.X < outer.box.Min.X || inner.box.Max.X > outer.box.Max.X ||
        inner.box.Min.Y < outer.box.Min.Y || inner.box.Max.Y > outer.box.Max.Y)
        return false;
    // One point decides for the whole path, which holds as long as the two paths do not cross. The
    // automatic command therefore checks for intersections before it groups anything.
    const TVectorRecord& p = v[inner.first];
    return PointInsideClosedPath(v.data() + outer.first,
                                 static_cast<int32_t>(outer.last - outer.first + 1), p.X, p.Y);
}

} // namespace

// Writes every part as its holes, then its outer contour, then an OpLayer record as separator.
// With three squares A around B around C, the depths are 0, 1 and 2: B is a hole and goes with A,
// while C is an outer contour again and becomes a part of its own. Returns false when the source
// cannot be loaded or the target cannot be saved.
bool GroupContoursIntoParts(std::string_view source, std::string_view target) {
    std::vector<TVectorRecord> v;
    if (!LoadRecords(source, v)) return false;
    const std::vector<TPathSpan> paths = SplitPaths(v);
    // Depth of each path: how many closed paths hold it; the even ones are outer contours.
    std::vector<int> depth(paths.size(), 0), holder(paths.size(), -1);
    for (size_t i = 0; i < paths.size(); ++i)
        for (size_t j = 0; j < paths.size(); ++j)
            if (i != j && PathInside(v, paths[i], paths[j])) ++depth[i];
    // An odd path belongs to the closed path exactly one level above it, not to any path around
    // it. For a hole at depth 3 the contours at depth 0 and 1 also hold it, but only the one at
    // depth 2 takes it.
    for (size_t i = 0; i < paths.size(); ++i)
        if (depth[i] % 2 == 1)
            for (size_t j = 0; j < paths.size(); ++j)
                if (depth[j] == depth[i] - 1 && PathInside(v, paths[i], paths[j]))
                    holder[i] = static_cast<int>(j);
    std::vector<size_t> outers;
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i].closed && depth[i] % 2 == 0) outers.push_back(i);
    // Parts are ordered by the distance from the upper left corner of their box to the upper left
    // corner of the work area. The stable sort leaves parts at equal distance in file order.
    const float left = View.WorkArea.lowerLeft.X, top = View.WorkArea.upperRight.Y;
    auto distance = [&](size_t i) {
        return std::hypot(paths[i].box.Min.X - left, paths[i].box.Max.Y - top);
    };
    std::stable_sort(outers.begin(), outers.end(),
                     [&](size_t a, size_t b) { return distance(a) < distance(b); });
    std::vector<TVectorRecord> out;
    std::vector<bool> used(paths.size(), false);
    auto put = [&](size_t i) {
        out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(paths[i].first),
                   v.begin() + static_cast<std::ptrdiff_t>(paths[i].last + 1));
        used[i] = true;
    };
    for (size_t o : outers) {
        for (size_t i = 0; i < paths.size(); ++i)
            if (holder[i] == static_cast<int>(o)) put(i);
        put(o);
        out.push_back({OpLayer, 0, 0, 0});
    }
    // Whatever no outer contour took, such as an open path lying outside all closed ones, is kept
    // at the end. No separator follows these paths, so the reader sees them together as one last
    // part.
    for (size_t i = 0; i < paths.size(); ++i)
        if (!used[i]) put(i);
    return SaveRecords(target, out, false);
}

// Works in two stages through two temporary files: the source is copied or its paths oriented into
// the first, then grouped into the second. The part file is written only if the grouping
// succeeded; otherwise the error stays in PendingErrorCode for the caller. Both temporary files
// are deleted either way.
void WritePartFile(std::string_view source, std::string_view partFile, bool withTools,
                   const std::vector<TVectorRecord>& toolBlock) {
    const Str255 h1 = WorkFile(kVekARH01), h2 = WorkFile(kVekARH02);
    CreateEmptyFile(h1.view());
    if (withTools)
        CopyVectorFileEx(source, h1.view(), 0, 0);
    else {
        TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
        OrientPathsAppend(source, h1.view(), 1, false, false, orientProgress);
    }
    // Cleared here so that the test below sees only the result of the grouping.
    PendingErrorCode = Code(ErrorCode::None);
    if (!GroupContoursIntoParts(h1.view(), h2.view()))
        PendingErrorCode = Code(ErrorCode::OffsetTooManyPointsPerPath);
    if (PendingErrorCode <= 0) {
        std::vector<TVectorRecord> grouped, out;
        LoadRecords(h2.view(), grouped);
        std::vector<TVectorRecord> part;
        int32_t consumed = 0;
        // Writes the collected records as one block and empties the buffer. An empty buffer writes
        // nothing, so two separators in a row or one at the end leave no empty block.
        auto flush = [&] {
            if (part.empty()) return;
            if (withTools) {
                out.insert(out.end(), toolBlock.begin(), toolBlock.end());
                out.insert(out.end(), part.begin(), part.end());
                out.push_back({OpToolEnd, 0, 0, 0});
            } else {
                // The header's Z is a running total that includes this block, not the size of the
                // block. Parts of 5 and 4 records get headers with 5 and 9, so a block's own
                // length is the difference from the header before it.
                out.push_back({OpLayer, -1.0f, 0, static_cast<float>(consumed)});
                out.insert(out.end(), part.begin(), part.end());
            }
            part.clear();
        };
        for (const TVectorRecord& r : grouped) {
            if (IsMoveOrLineOp(r.Op)) {
                TVectorRecord c = r;
                if (!withTools && c.Op == OpMove) c.Z = 0;
                part.push_back(c);
                ++consumed;
                if (part.size() >= kMaxPartRecords) flush();
            } else if (r.Op == OpLayer) {
                flush();
            }
        }
        // The paths after the last separator are still in the buffer here and would be lost
        // without this call.
        flush();
        SaveRecords(partFile, out, true);
    }
    DeleteFileIfExists(h1.view());
    DeleteFileIfExists(h2.view());
}

// ---- Settings ------------------------------------------------------------------------------

bool EditNestingSettings() {
    // The values entered are kept in s across the loop, so a refused entry brings the dialog back
    // with what was typed. The group is written only after all checks have passed; cancelling
    // leaves the stored settings as they were.
    auto s = ReadGroup<TNestingSettings>();
    for (;;) {
        enum Item : int {
            kTool,
            kTargetLayer,
            kContourOffset,
            kMargin,
            kRotationStep,
            kAccuracy,
            kOrder,
            kSheetSize,
            kItemCount
        };
        TDialogItem items[20];
        SetToolItem(items[kTool], static_cast<float>(s.Tool));
        SetTargetLayerItem(items[kTargetLayer], static_cast<float>(s.TargetLayer));
        SetDialogItem(items[kContourOffset], GetText(1478, -39), 'S', s.ContourOffset, -99.999f,
                      99.999f, 8, 3);
        SetPicture(items[kContourOffset], "CAM_KontOffs.GIF", 200, 120);
        SetDialogItem(items[kMargin], GetText(4176, -39), 'S', s.Margin, 0, 100, 8, 3);
        SetPicture(items[kMargin], "Nesting_1.GIF", 200, 140);
        SetChoiceItem(items[kRotationStep], 4177, static_cast<float>(s.RotationStep),
                      {Str255("-no-   0"), Str255("    180\xB0"), Str255("     90\xB0"),
                       Str255("     45\xB0"), Str255("     30\xB0"), Str255("     20\xB0"),
                       Str255("     10\xB0")});
        SetPicture(items[kRotationStep], "Nesting_3.GIF", 200, 140);
        SetChoiceItem(items[kAccuracy], 4178, static_cast<float>(s.Accuracy),
                      {GetText(4181, -8), GetText(4182, -8), GetText(4183, -8), GetText(4184, -8)});
        SetPicture(items[kAccuracy], "Nesting_2.GIF", 200, 140);
        SetChoiceItem(items[kOrder], 4192, static_cast<float>(s.Order),
                      {Str255("       1"), Str255("       2"), Str255("       3")});
        SetPicture(items[kOrder], "Nesting_2.GIF", 200, 140);
        SetChoiceItem(items[kSheetSize], 4180, static_cast<float>(s.SheetSize),
                      {Str255("   ") + GetText(101, -5), Str255(" <-> x+y"), Str255("   <-> x"),
                       Str255("   <-> y")});
        SetPicture(items[kSheetSize], "Nesting_2.GIF", 200, 140);
        uint8_t code = 0;
        ParamDialog(Str255("  ") + GetText(757, -37), items, kItemCount, 5, 0, code);
        if (code == EndCancel) return false;
        // The dialog returns floats, so they are rounded before they are limited. The limits
        // matter beyond the dialog: the accuracy is used as an index into a table of four steps
        // below.
        auto whole = [&](int k, int lo, int hi) {
            return static_cast<int32_t>(std::clamp<long>(std::lround(items[k].value), lo, hi));
        };
        s.Tool = whole(kTool, 0, 199);
        s.TargetLayer = whole(kTargetLayer, 0, LayerFiles.HighestLayer);
        s.ContourOffset = items[kContourOffset].value;
        s.Margin = items[kMargin].value;
        s.RotationStep = whole(kRotationStep, 1, 7);
        s.Accuracy = whole(kAccuracy, 1, 4);
        s.Order = whole(kOrder, 1, 3);
        s.SheetSize = whole(kSheetSize, 1, 4);
        TToolRecord t;
        GetTool(static_cast<int16_t>(s.Tool), t);
        if (t.FWi > 0 || t.FrK > 0) {
            ShowError(GetText(58, -40) + "\r\n" + GetText(4175, -40));
            continue;
        }
        // The target layer must be empty. The command relies on this later, when it clears the
        // layer after a failed run.
        if (FileSizeBytes(LayerFileName(s.TargetLayer).view()) > 0) {
            ShowError(GetText(58, -40) + "\r\n" + GetText(4179, -40));
            continue;
        }
        // Accuracies 1 and 2 both search in steps of 3 cells, 3 in steps of 2, and 4 tries every
        // cell.
        static const int32_t steps[] = {3, 3, 2, 1};
        s.SearchStep = steps[s.Accuracy - 1];
        WriteGroup(s);
        return true;
    }
}

// ---- Command 663 ---------------------------------------------------------------------------

namespace {

int32_t LineRecordCount(std::string_view file) {
    std::vector<TVectorRecord> v;
    LoadRecords(file, v);
    return static_cast<int32_t>(std::count_if(
        v.begin(), v.end(), [](const TVectorRecord& r) { return IsMoveOrLineOp(r.Op); }));
}

} // namespace

// Runs from the contours of the current layer to the nested target layer: collect and check the
// contours, ask for the settings, write and read back the part file, nest, then report. Each early
// return comes before the target layer is touched. The record count taken from the checked
// contours is compared with the target at the end.
void AutoNestCommand() {
    PendingErrorCode = Code(ErrorCode::None);
    MergeSelectionInto(CurrentLayerFileName());
    GetWorkingContours();
    if (PendingErrorCode > 0) {
        PendingErrorCode = Code(ErrorCode::None);
        RedrawViewKind(2);
        return;
    }
    const Str255 a1 = WorkFile(kVekAR1), a2 = WorkFile(kVekAR2);
    if (!ConfirmStripContent(a1.view(), 12, 7)) {
        PendingErrorCode = Code(ErrorCode::None);
        return;
    }
    TScreenProgress searchProgress(VecCheckEscCancel, TProgressBar::Whole);
    if (MarkIntersections(a1.view(), false, true, false, searchProgress, ShowIntersectionCounts))
        return;
    // Only the contours' own records can arrive in the target layer.
    const int32_t contourRecords = LineRecordCount(a1.view());
    if (!EditNestingSettings()) return;
    const auto s = ReadGroup<TNestingSettings>();
    SaveUndoSnapshot(1);
    CreateEmptyFile(a2.view());
    WritePartFile(a1.view(), a2.view(), false, {});
    std::vector<TVectorRecord> records;
    LoadRecords(a2.view(), records);
    std::vector<TPartEntry> table;
    const int32_t last = BuildPartTable(records, table);
    StartWorkTimer();
    const Str255 target = LayerFileName(s.TargetLayer);
    TNestResult r;
    if (s.SheetSize <= 1) {
        DrawViewBackground();
        DrawDrawingArea();
        const TAreaRect& wa = View.WorkArea;
        // Both margins are taken off the upper right corner while the lower left stays at the work
        // area's corner. The box thus has the usable size: a work area from 0 to 1000 with a
        // margin of 10 gives 0 to 980.
        const TExtentsPairH2R sheet{
            {OpExtentsMin, wa.lowerLeft.X, wa.lowerLeft.Y},
            {OpExtentsMax, wa.upperRight.X - 2 * s.Margin, wa.upperRight.Y - 2 * s.Margin}};
        DrawSheetFrame({{OpExtentsMin, wa.lowerLeft.X, wa.lowerLeft.Y},
                        {OpExtentsMax, wa.upperRight.X, wa.upperRight.Y}},
                       s.Margin, 13, 7);
        // The engine appends to this file, so it has to start out empty.
        CreateEmptyFile(target.view());
        r = RunNestingEngine(s, records, table, last, sheet, 2, target);
    } else {
        r = GrowSheetAndNest(s, records, table, last, target);
    }
    RefreshLayerCount(static_cast<int16_t>(s.TargetLayer));
    const int32_t error = PendingErrorCode;
    // The message number follows from the distance to the first nesting error, so these codes and
    // the texts from 4185 on must stay consecutive and in the same order. Other errors show no
    // message here but still count as a failed run below.
    if (error >= NestRasterTooLarge && error <= NestOffsetTooLarge) {
        Str255 text = GetText(static_cast<int16_t>(4185 + error - NestRasterTooLarge), -40);
        // Adds how far the run got: with 7 parts placed and 3 left over the second line reads 7 /
        // 10.
        if (error == NestPartFitsNowhere)
            text = text + "\r\n" + IntToStr32(r.Placed, 0) + " / " +
                   IntToStr32(r.Placed + r.Unplaced, 0);
        ShowError(text);
    }
    if (error <= 0) {
        // Every line record of the contours should turn up once in the target. A difference is
        // reported, but the result is left in the layer.
        if (LineRecordCount(target.view()) != contourRecords) ShowErrorByNumber(1234);
        // Read again after the run, because the growing sheet sizes change the work area.
        // HeightUse is a percentage: a height of 500 mm with a use of 40 is shown as 200 mm.
        const TAreaRect& wa = View.WorkArea;
        ShowStatusMessage(
            0,
            GetText(4191, -39) + " = " + FormatFloat(0, 3, wa.upperRight.X - wa.lowerLeft.X) +
                "mm x " +
                FormatFloat(0, 3, (wa.upperRight.Y - wa.lowerLeft.Y) * r.HeightUse / 100) + "mm",
            261, 12);
    } else {
        // Removes the parts placed before the failure. No earlier drawing is lost, since the
        // settings dialog accepts only an empty layer as target.
        CreateEmptyFile(target.view());
        RefreshLayerCount(static_cast<int16_t>(s.TargetLayer));
    }
    PendingErrorCode = Code(ErrorCode::None);
}

// ---- Command 648 ---------------------------------------------------------------------------

namespace {

bool EndsPath(uint8_t op) {
    return op == OpExtentsMin || op == OpToolEnd || op == OpLayer;
}

// Rebuilds the box from the points of all paths in the part. It has to run after each change to
// the records, as the box is not updated along with them.
void PartBox(const std::vector<TVectorRecord>& v, TArrangedPart& part) {
    part.Box = {{OpExtentsMin, 1e30f, 1e30f}, {OpExtentsMax, -1e30f, -1e30f}};
    for (const auto& [a, b] : part.Paths)
        for (int32_t i = a; i <= b; ++i)
            if (CarriesPoint(v[i].Op)) WidenBox(part.Box, v[i].X, v[i].Y);
}

} // namespace

// Groups the records into parts by index ranges into v, so the ranges stay valid only while no
// record is inserted or removed. Unlike the grouping for the engine, all nesting levels join the
// outermost path: with A around B around C, all three move together. Records that belong to no
// path are in no part and stay where they are.
std::vector<TArrangedPart> CollectParts(const std::vector<TVectorRecord>& v) {
    // Every path: from its start to the record before the next start or block boundary.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (int32_t i = 0; i < static_cast<int32_t>(v.size()); ++i) {
        if (StartsPath(v[i].Op)) {
            ranges.push_back({i, i});
        } else if (EndsPath(v[i].Op) || (v[i].Op >= OpTool1 && v[i].Op <= OpCarried158)) {
            // A finished range is marked by a negative end: 7 becomes -8 and is turned back by the
            // same formula afterwards. The extra 1 lets an end at index 0 be marked too, as -1.
            if (!ranges.empty() && ranges.back().second == i - 1 && ranges.back().second >= 0)
                ranges.back().second = -ranges.back().second - 1; // closed: no more records
        } else if (!ranges.empty() && ranges.back().second == i - 1) {
            ranges.back().second = i;
        }
    }
    for (auto& r : ranges)
        if (r.second < 0) r.second = -r.second - 1;
    // A path that lies inside a closed path joins it.
    std::vector<TArrangedPart> parts;
    std::vector<int> owner(ranges.size(), -1);
    auto pathOf = [&](size_t k) {
        TPathSpan p;
        p.first = static_cast<size_t>(ranges[k].first);
        p.last = p.first;
        for (int32_t i = ranges[k].first; i <= ranges[k].second; ++i)
            if (IsMoveOrLineOp(v[i].Op)) {
                p.last = static_cast<size_t>(i);
                WidenBox(p.box, v[i].X, v[i].Y);
            }
        p.closed = p.last >= p.first + 3 && SamePointXY(v[p.first], v[p.last]);
        return p;
    };
    std::vector<TPathSpan> paths;
    for (size_t k = 0; k < ranges.size(); ++k) paths.push_back(pathOf(k));
    // The first closed path found around a path becomes its owner, which need not be the nearest
    // one. That is enough, because the owners are followed upwards until a path without an owner
    // is reached.
    for (size_t k = 0; k < ranges.size(); ++k)
        for (size_t j = 0; j < ranges.size() && owner[k] < 0; ++j)
            if (j != k && PathInside(v, paths[k], paths[j])) owner[k] = static_cast<int>(j);
    std::vector<int> partOf(ranges.size(), -1);
    for (size_t k = 0; k < ranges.size(); ++k) {
        size_t top = k;
        // Limits the walk to 64 steps, so two paths that each test as lying inside the other
        // cannot keep it going forever.
        for (int guard = 0; owner[top] >= 0 && guard < 64; ++guard)
            top = static_cast<size_t>(owner[top]);
        if (partOf[top] < 0) {
            partOf[top] = static_cast<int>(parts.size());
            parts.push_back({});
            // The reference point is the start of the outermost path, even if a hole comes first
            // in the file. It is a copy of the record and has to be moved along with the part.
            parts.back().Start = v[ranges[top].first];
        }
        parts[partOf[top]].Paths.push_back(ranges[k]);
    }
    for (TArrangedPart& p : parts) PartBox(v, p);
    return parts;
}

void MoveArrangedPart(std::vector<TVectorRecord>& v, TArrangedPart& part, float dx, float dy) {
    for (const auto& [a, b] : part.Paths)
        for (int32_t i = a; i <= b; ++i)
            if (CarriesPoint(v[i].Op)) v[i].X = v[i].X + dx, v[i].Y = v[i].Y + dy;
    part.Start.X = part.Start.X + dx, part.Start.Y = part.Start.Y + dy;
    PartBox(v, part);
    part.Moved = true;
}

// Turns the part about its own start point, which therefore stays in place and needs no update.
// The box cannot be turned with the points and is built anew: a part 100 by 50 turned by a right
// angle has a box of 50 by 100.
void TurnArrangedPart(std::vector<TVectorRecord>& v, TArrangedPart& part, float angle) {
    for (const auto& [a, b] : part.Paths)
        for (int32_t i = a; i <= b; ++i) {
            if (CarriesPoint(v[i].Op)) {
                float x = v[i].X, y = v[i].Y;
                RotatePoint(x, y, part.Start, angle);
                v[i].X = x, v[i].Y = y;
            } else if (v[i].Op == OpArc) {
                v[i].Y = v[i].Y + angle; // the arc's start angle turns with it
            }
        }
    PartBox(v, part);
    part.Moved = true;
}

namespace {

void DrawArrangedPart(const std::vector<TVectorRecord>& v, const TArrangedPart& part, int mode,
                      int16_t colour) {
    SetGraphViewPort();
    SetDrawModeColour(mode, colour);
    // The limit of 5001 records is shared by all paths of the part and keeps dragging a large part
    // responsive; it affects only the drawing, not the records that are moved.
    int32_t drawn = 0;
    for (const auto& [a, b] : part.Paths)
        for (int32_t i = a; i <= b && drawn < 5001; ++i, ++drawn) {
            if (!CarriesPoint(v[i].Op)) continue;
            if (StartsPath(v[i].Op))
                MoveToWorld(v[i].X, v[i].Y);
            else
                LineToWorld(v[i].X, v[i].Y);
        }
    DrawWorldRectStyled({0, part.Box.Min.X, part.Box.Min.Y}, {0, part.Box.Max.X, part.Box.Max.Y},
                        0x7070, colour, mode, 2);
    SetDrawModeColour(mode, colour);
    DrawRecordStartMark(part.Start);
    ResetDrawMode();
    ResetViewPort();
}

} // namespace

// Lets the user drag parts while button state 2 lasts, drop them on release and finish with button
// state 4. All changes stay in memory until the loop ends, when the complete list is written back
// in its original order.
void ArrangePartsInLayer() {
    const Str255 layer = CurrentLayerFileName();
    if (VectorFileRecordCount(layer.view()) < 2 && !Drawing.MarkActive) {
        ShowErrorByNumber(42);
        return;
    }
    SaveUndoSnapshot(3);
    MergeSelectionInto(layer);
    std::vector<TVectorRecord> v;
    LoadRecords(layer.view(), v);
    std::vector<TArrangedPart> parts = CollectParts(v);
    for (const TArrangedPart& p : parts)
        DrawWorldRectStyled({0, p.Box.Min.X, p.Box.Min.Y}, {0, p.Box.Max.X, p.Box.Max.Y}, 0x7070, 8,
                            13, 2);
    if (!parts.empty()) {
        TPopupWindow panel;
        panel.x1 = ScreenLayout.SidePanelLeft, panel.y1 = 64;
        panel.x2 = Win.ScreenMaxX, panel.y2 = 287;
        panel.lineCount = 14;
        OpenPopup(panel);
        DrawPopupFrame(panel, GetText(1257, -40));
        DrawCommandBar();
        ShowStatusMessage(0, GetText(2765, -39) + " " + GetText(2766, -39), 261, 274);
        ShowStatusMessage(1, GetText(2767, -39), 261, 274);
        int picked = -1;
        TVectorRecord last{};
        for (;;) {
            TrackMouseInView();
            const uint8_t buttons = GetMouseButtons();
            if (buttons == 4) break;
            const TVectorRecord mouse{OpMove, View.MouseWorldPoint.X, View.MouseWorldPoint.Y, 0};
            if (buttons == 2 && picked < 0) {
                // Picks the part whose start point is nearest to the mouse, not the one whose
                // outline is under it. Start points 10000 or more away are ignored, and then
                // nothing is picked.
                float best = 10000;
                for (size_t k = 0; k < parts.size(); ++k) {
                    const float d = DistanceXY(parts[k].Start, mouse);
                    if (d < best) best = d, picked = static_cast<int>(k);
                }
                if (picked < 0) continue;
                TArrangedPart& p = parts[picked];
                HideMouseCursor();
                DrawArrangedPart(v, p, 13, Display.ForegroundColor);
                // The part jumps so that its start point lies under the mouse. From then on,
                // adding the mouse's own movement is enough to keep it there.
                MoveArrangedPart(v, p, mouse.X - p.Start.X, mouse.Y - p.Start.Y);
                DrawArrangedPart(v, p, 7, 12);
                last = mouse;
            } else if (buttons == 2) {
                TArrangedPart& p = parts[picked];
                const bool left = TrackedKey('='), right = TrackedKey('>');
                if (left || right || !SamePointXY(mouse, last)) {
                    // Mode 7 drawings come in pairs, as an XOR pen needs: this one removes the
                    // part at its old position, so it must run before the records change, and the
                    // one after the change shows it again.
                    DrawArrangedPart(v, p, 7, 12);
                    if (left) TurnArrangedPart(v, p, static_cast<float>(M_PI / 6));
                    if (right) TurnArrangedPart(v, p, static_cast<float>(-M_PI / 6));
                    if (!SamePointXY(mouse, last))
                        MoveArrangedPart(v, p, mouse.X - last.X, mouse.Y - last.Y);
                    last = mouse;
                    DrawArrangedPart(v, p, 7, 12);
                    // Clears the key so that one press turns the part once, by 30 degrees, and not
                    // on every pass of the loop.
                    Track.KeyCode = kNoKey;
                }
            } else if (picked >= 0) {
                // The first drawing removes the dragging image, the second leaves the part in the
                // layer's colour at its final place.
                DrawArrangedPart(v, parts[picked], 7, 12);
                DrawArrangedPart(v, parts[picked], 13, CurrentLayerColour());
                picked = -1;
            }
        }
        ClosePopup(panel);
        // Every record goes back in its place; only the points of the moved parts changed.
        SaveRecords(layer.view(), v, false);
        RefreshCurrentLayerCount();
    }
    RedrawViewKind(2);
}

void PlaceWholeLayer() {
    // All layers: the layer placed is picked only after the snapshot.
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection | UndoTextLines | UndoAllLayers);
    MergeSelectionInto(CurrentLayerFileName());
    // The layer list can change the active layer, so the earlier one is remembered and set again
    // whether or not a layer was placed.
    const int16_t active = LayerFiles.ActiveLayer;
    if (OpenLayerList(0)) PlaceLayerInteractively();
    if (LayerFiles.ActiveLayer != active) SetActiveLayer(active);
}

void NestingMenuCommand() {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = ShortString<49>(GetText(2758, -39).view());
    menu.texts[0] = ShortString<49>(GetText(2759, -39).view());
    menu.keys[0] = ShortString<20>("_NESTINGIMLAY");
    menu.texts[1] = ShortString<49>(GetText(2760, -39).view());
    menu.keys[1] = ShortString<20>("_NESTINGGESLAY");
    // The menu gets a pointer to the whole array, so the array must live until the menu has
    // closed. Its size belongs to the pointer's type, although only four lines are filled.
    ShortString<39> lines[11];
    for (int k = 0; k < 4; ++k)
        lines[k] = ShortString<39>(GetText(static_cast<int16_t>(2761 + k), -39).view());
    menu.extraLines = &lines;
    menu.result = 1;
    ShowIconMenu(menu);
    if (menu.result == 1)
        ArrangePartsInLayer();
    else if (menu.result == 2)
        PlaceWholeLayer();
}

} // namespace vumo
