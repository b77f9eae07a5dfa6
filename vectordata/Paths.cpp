// Open and closed paths separated into files or an in-memory record file, and the removal of
// paths that repeat an earlier path.

#include "vectordata/Paths.h"

#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vumo {

namespace {
// Compares X and Y only, so a path that ends above or below its start still counts as closed.
bool NearlySame(const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = double(a.X) - b.X, dy = double(a.Y) - b.Y;
    return std::sqrt(dx * dx + dy * dy) <= 0.001;
}

// Walks the paths of a record file (a move, then lines); sink(path, closed) gets each whole path
// with its closing record added where needed. Returns false when the reading was cancelled.
template <class Sink>
bool ForEachPath(std::string_view source, bool needMoreThanTwo, bool& cancelled, Sink sink) {
    // A move waits in pending and opens a path only when a line follows. Of several moves in a row
    // the last one counts, a move at the end of the file is dropped, and lines before the first
    // move are ignored. Records of other kinds are passed over without ending the path.
    cancelled = false;
    TRecordReader rd(source);
    if (!rd.Ok()) return false;
    std::vector<TVectorRecord> buf(kTransferBlock), path;
    TVectorRecord pending{};
    bool havePending = false, first = true;
    // Hands the collected path to the sink and empties it for the next one. Having nothing to
    // deliver is a success, which covers the call before the first path.
    auto finish = [&] {
        if (path.size() < 2) {
            path.clear();
            return true;
        }
        // With needMoreThanTwo, a move and one line back to the same point count as open; without
        // it they count as closed.
        bool closed =
            NearlySame(path.front(), path.back()) && (!needMoreThanTwo || path.size() > 2);
        // The ends are compared exactly here, so a gap within the tolerance is closed by an added
        // line. A path from (0, 0) to (0.0006, 0) at Z -2 gets a line to (0, 0) at Z -2, while one
        // that already ends on its start gets nothing.
        if (closed && (path.front().X != path.back().X || path.front().Y != path.back().Y))
            path.push_back(TVectorRecord{OpLine, path.front().X, path.front().Y, path.back().Z});
        const bool ok = sink(path, closed);
        path.clear();
        return ok;
    };
    // path and pending live outside this loop, so a path may run across block boundaries.
    for (size_t n; (n = rd.Next(buf.data(), buf.size())) > 0;) {
        size_t i = 0;
        if (first) {
            first = false;
            // A leading extents pair is not passed on.
            if (n >= 2 && buf[0].Op == OpExtentsMin && buf[1].Op == OpExtentsMax) i = 2;
        }
        for (; i < n; ++i) {
            const TVectorRecord& r = buf[i];
            if (r.Op == OpMove) {
                pending = r;
                havePending = true;
            } else if (r.Op == OpLine || r.Op == OpLine3D) {
                if (havePending) {
                    // The first line after a move proves that a new path has begun, so the
                    // previous one is delivered before path is refilled.
                    if (!finish()) return false;
                    path.push_back(pending);
                    havePending = false;
                }
                if (!path.empty()) path.push_back(r);
            }
        }
        // Escape is tested once per block. The path being collected at that moment is not
        // delivered.
        if (VecCheckEscCancel()) {
            cancelled = true;
            break;
        }
    }
    // A cancel is told through cancelled alone; the result is false when the source cannot be
    // opened or the sink refuses a path.
    if (!cancelled) return finish();
    return true;
}

// A negative colour turns the drawing off.
void DrawPath(const std::vector<TVectorRecord>& path, int16_t colour) {
    if (colour < 0) return;
    SetDrawModeColour(13, colour);
    for (const auto& r : path) VecDrawRecord(r, colour);
}
} // namespace

void SplitOpenClosed(bool& failed, std::string_view source, std::string_view closedTarget,
                     int16_t closedColour, std::string_view openTarget, int16_t openColour) {
    failed = false;
    // With fewer than two records there can be no path; this returns before the writers are
    // created and counts as success.
    if (VectorFileRecordCount(source) < 2) return;
    // Both writers stay open for the whole walk, so the source and the two targets must be three
    // different files.
    TRecordWriter closedOut(closedTarget, true), openOut(openTarget, true);
    if (!closedOut.Ok() || !openOut.Ok()) {
        failed = true;
        ShowErrorByNumber(8);
        return;
    }
    HideMouseCursor();
    bool cancelled = false;
    const bool ok = ForEachPath(source, true, cancelled,
                                [&](const std::vector<TVectorRecord>& path, bool closed) {
                                    (closed ? closedOut : openOut).Put(path.data(), path.size());
                                    DrawPath(path, closed ? closedColour : openColour);
                                    // A write error on either side ends the walk at once.
                                    return closedOut.Ok() && openOut.Ok();
                                });
    VecFlushFill();
    // A cancelled split counts as failed, as the targets then hold only part of the paths. The
    // results of the Close calls count too.
    failed = !ok || cancelled || !closedOut.Close() || !openOut.Close();
    if (failed) ShowErrorByNumber(8);
}

// Copies the closed paths, with their closing records, into the record file in memory; open paths
// are only drawn. Closed paths of two records are accepted here, unlike in SplitOpenClosed.
void CollectClosedPaths(bool& failed, std::string_view source, TRamFile& ram, int16_t openColour,
                        int16_t closedColour) {
    failed = false;
    bool cancelled = false;
    const bool ok = ForEachPath(
        source, false, cancelled, [&](const std::vector<TVectorRecord>& path, bool closed) {
            if (!closed) {
                DrawPath(path, openColour);
                return true;
            }
            // Long paths go over in blocks, so the count fits the uint16_t parameter. A short
            // write ends the walk and is reported as a failure.
            for (size_t i = 0; i < path.size(); i += kTransferBlock) {
                const auto n =
                    static_cast<uint16_t>(std::min<size_t>(kTransferBlock, path.size() - i));
                uint16_t put = 0;
                RamFileWrite(ram, path.data() + i, n, put);
                if (put < n) return false;
            }
            DrawPath(path, closedColour);
            return true;
        });
    VecFlushFill();
    // A cancel is not a failure here: the paths collected until then stay in ram.
    if (!ok) {
        failed = true;
        ShowErrorByNumber(8);
    }
}

// The layer chooser of the contour sorting menu (layers.cpp).
void SplitOpenClosedToLayers() {
    // The selection goes into the layer file before the count is refreshed, so a layer whose
    // records were all selected is not taken for empty.
    MergeSelectionInto(CurrentLayerFileName());
    RefreshCurrentLayerCount();
    const int16_t active = LayerFiles.ActiveLayer;
    if (LayerRecordCountOf(active) <= 0) {
        ShowErrorByNumber(42);
        return;
    }
    if (!ConfirmStripContent(CurrentLayerFileName().view(), CurrentLayerColour(), 5)) return;
    // The proposals are the next two layers, wrapping to 0 after the highest. With a highest layer
    // of 9, active layer 8 proposes 9 and 0, and active layer 9 proposes 0 and 1.
    int16_t closedLayer =
        static_cast<int16_t>(active + 1 > LayerFiles.HighestLayer ? 0 : active + 1);
    int16_t openLayer =
        static_cast<int16_t>(closedLayer + 1 > LayerFiles.HighestLayer ? 0 : closedLayer + 1);
    // Asked again while either layer is the active one or both are the same.
    for (;;) {
        enum Item : int { kClosedLayer, kOpenLayer, kItemCount };
        TDialogItem items[20];
        const float highest = LayerFiles.HighestLayer;
        SetDialogItem(items[kClosedLayer], GetText(196, -39), 'I', closedLayer, 0, highest, 2);
        SetDialogItem(items[kOpenLayer], GetText(197, -39), 'I', openLayer, 0, highest, 2);
        uint8_t code = 0;
        ParamDialog(GetText(195, -39), items, kItemCount, 5, 0, code);
        if (code == EndCancel) return;
        // The dialog holds its values as floats, so they are rounded to the nearest layer number.
        closedLayer = static_cast<int16_t>(std::lround(items[kClosedLayer].value));
        openLayer = static_cast<int16_t>(std::lround(items[kOpenLayer].value));
        // The split reads the active layer's file while it writes the other two, so all three must
        // differ.
        if (closedLayer != active && openLayer != active && closedLayer != openLayer) break;
    }
    // Taken after the dialog, so that a cancel saves no snapshot, and before the split writes to
    // the target layers.
    SaveUndoSnapshot(UndoAllLayers);
    bool failed = false;
    SplitOpenClosed(failed, CurrentLayerFileName().view(), LayerFileName(closedLayer).view(),
                    LayerColour(closedLayer), LayerFileName(openLayer).view(),
                    LayerColour(openLayer));
    // Refreshed after a failure as well, since the split may have written some paths by then.
    RefreshLayerCount(closedLayer);
    RefreshLayerCount(openLayer);
}

// ---- Duplicate paths
// -------------------------------------------------------------------------------

int32_t RemoveDuplicatePaths(std::string_view file) {
    // Cuts the file into paths, each running from a move to the record before the next move, and
    // compares them in pairs; the first of equal paths stays. Length and box sort out unlike pairs
    // cheaply before the records themselves are compared.
    std::vector<TVectorRecord> v;
    if (!LoadRecords(file, v) || v.empty()) return 0;
    // first and last are inclusive record indexes; box holds min X, min Y, max X and max Y.
    struct TPath {
        int32_t first, last;
        float box[4];
        bool duplicate;
    };
    std::vector<TPath> paths;
    int32_t lead = 0; // records in front of the first path, kept as they are
    // In a file without a move this runs to the end, no path is found and the file stays as it is.
    while (lead < static_cast<int32_t>(v.size()) && v[static_cast<size_t>(lead)].Op != OpMove)
        ++lead;
    int32_t start = -1;
    bool hasLine = false;
    std::vector<bool> keep(v.size(), false);
    for (int32_t i = 0; i < lead; ++i) keep[static_cast<size_t>(i)] = true;
    // Ends the path that began at start. Moves without a line after them form no path and are not
    // marked in keep, so they drop out if the file is rewritten.
    auto close = [&](int32_t end) {
        if (start < 0 || !hasLine) return;
        TPath p{start, end, {1e30f, 1e30f, -1e30f, -1e30f}, false};
        for (int32_t k = start; k <= end; ++k) {
            const TVectorRecord& r = v[static_cast<size_t>(k)];
            // Other records belong to the path and are compared later, but do not widen its box.
            if (k == start || r.Op == OpLine || r.Op == OpLine3D) {
                const float x = r.X, y = r.Y;
                p.box[0] = std::min(p.box[0], x);
                p.box[1] = std::min(p.box[1], y);
                p.box[2] = std::max(p.box[2], x);
                p.box[3] = std::max(p.box[3], y);
            }
        }
        // Rounded to hundredths, so 12.3449 becomes 12.34. Equal boxes only make two paths
        // candidates; the record comparison decides.
        for (float& c : p.box) c = static_cast<float>(std::nearbyint(double(c) * 100.0) / 100.0);
        paths.push_back(p);
    };
    for (int32_t i = lead; i < static_cast<int32_t>(v.size()); ++i) {
        const uint8_t op = v[static_cast<size_t>(i)].Op;
        if (op == OpMove) {
            close(i - 1);
            start = i;
            hasLine = false;
        } else if (op == OpLine || op == OpLine3D) {
            hasLine = true;
        }
    }
    close(static_cast<int32_t>(v.size()) - 1);
    // Returns before the redraw and without touching the file. The upper limit also bounds the
    // pairwise comparison, whose work grows with the square of the count.
    if (paths.size() < 2 || paths.size() > 65535) return 0;
    int32_t removed = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        // A marked path equals an earlier one that has already been compared with the paths after
        // it.
        if (paths[i].duplicate) continue;
        const TPath& a = paths[i];
        for (size_t j = i + 1; j < paths.size(); ++j) {
            TPath& b = paths[j];
            // Records are matched in order, so the same contour run backwards or begun at another
            // point is not a duplicate.
            if (b.duplicate || b.last - b.first != a.last - a.first) continue;
            if (std::memcmp(a.box, b.box, sizeof a.box) != 0) continue;
            // The same points at another depth or of another kind are another pass: both stay.
            bool same = true;
            for (int32_t k = 0; k <= a.last - a.first && same; ++k) {
                const TVectorRecord& ra = v[static_cast<size_t>(a.first + k)];
                const TVectorRecord& rb = v[static_cast<size_t>(b.first + k)];
                // Equality is exact: a difference of 0.0001 in one coordinate keeps both paths.
                same = ra.Op == rb.Op && ra.X == rb.X && ra.Y == rb.Y && ra.Z == rb.Z;
            }
            if (same) {
                b.duplicate = true;
                ++removed;
            }
        }
    }
    for (const TPath& p : paths)
        if (!p.duplicate)
            for (int32_t k = p.first; k <= p.last; ++k) keep[static_cast<size_t>(k)] = true;
    std::vector<TVectorRecord> out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        if (keep[i]) out.push_back(v[i]);
    // Sizes are compared instead of testing removed, because dropped lone moves also call for a
    // rewrite.
    if (out.size() != v.size()) {
        // Written beside the file and put in its place only when written whole.
        const Str255 temp = WorkFile(kVekAR1Backup);
        if (!SaveRecords(temp.view(), out, false)) {
            ShowErrorByNumber(8);
            // The half-written copy is removed and the original file stays as it was.
            DeleteFileIfExists(temp.view());
            return 0;
        }
        RenameFileIfExists(temp.view(), file);
    }
    // The view is redrawn even when no duplicate was found.
    HideMouseCursor();
    DrawViewBackground();
    DrawVectorFile(Str255(file), 13, 11, 0);
    if (removed > 0) {
        char count[16];
        // Pads to eight places, and an int32_t takes at most 11 characters, so the text fits the
        // buffer.
        std::snprintf(count, sizeof count, "%8d", removed);
        ShowError(Str255(count) + " " + GetText(278, -39));
    }
    return removed;
}

} // namespace vumo
