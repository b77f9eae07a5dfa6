// Copies of whole layer files in a row or a tile, with the text lines of the copied layers and
// their serial numbers advanced from copy to copy.
#include "construct/EditCommon.h"
#include "construct/LayoutFunctions.h"
#include "construct/SelectionTransforms.h"

#include "kernel/fonts/HZE_layout.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_services.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <cstring>

namespace vumo {

namespace {

// The file-family's name of layer n.
Str255 FamilyFile(int family, int16_t n) {
    return family == 1 ? WLayerFileName(n) : family == 2 ? PLayerFileName(n) : LayerFileName(n);
}

// Files of a family that were never written do not exist: they hold nothing to copy, and asking
// for their size would report them missing.
bool HoldsRecords(const Str255& file) {
    return FileExistsWild(file.view()) && VectorFileRecordCount(file.view()) > 0;
}

// The text lines: every position gets the lines of the copied layers shifted, the serial number
// of the source line advancing after each copy; the lines of other layers stay once. False when
// Esc ended the copying.
void ArrayTextLines(int layout, int nX, int nY, double dX, double dY, int16_t layer) {
    // Rebuilds the text line file as a whole: the stored lines are split into those to copy and
    // the others, the copies are generated position by position, and the file is written back in
    // one piece. The memory copy of the header is brought in line only after the file has been
    // saved.
    std::string bytes;
    if (!LoadBytes(TextLineFileName().view(), bytes) ||
        bytes.size() < static_cast<size_t>(kTextHeaderSize))
        return;
    TTextHeader header;
    std::memcpy(static_cast<void*>(&header), bytes.data(), kTextHeaderSize);
    // The count from the file is held to 0..kMaxTextLines, so a damaged header can neither run the
    // loop backwards nor past the table.
    const int32_t stored = std::clamp<int32_t>(header.LineCount, 0, kMaxTextLines);
    std::vector<TTextLine> source, others;
    for (int32_t i = 0; i < stored; ++i) {
        const size_t pos = kTextHeaderSize + static_cast<size_t>(i) * kTextLineSize;
        // A last record may be cut short, but with fewer than 160 bytes left it is no longer taken
        // as a line. The buffer is zeroed before the copy, so whatever a short record lacks reads
        // as 0.
        if (pos + 160 > bytes.size()) break;
        TTextLine line;
        std::memset(static_cast<void*>(&line), 0, sizeof line);
        std::memcpy(static_cast<void*>(&line), bytes.data() + pos,
                    std::min<size_t>(kTextLineSize, bytes.size() - pos));
        // Lines without text end up in neither list, so the rewritten file no longer contains
        // them.
        if (!LineTextPresent(line.Text)) continue;
        (layer == -1 || line.Layer == static_cast<uint16_t>(layer) ? source : others)
            .push_back(line);
    }
    std::vector<TTextLine> out;
    bool full = false;
    // Position (0, 0) is not skipped here, unlike in the vector copies: the file is written anew,
    // so the original lines must come out of this loop too.
    for (const auto& [i, j] : ArrayPositions(layout, nX, nY)) {
        // By reference on purpose: the advanced serial number has to stay in the source line for
        // the next position. The copy is taken before the advance, so a line numbered 7 gives 7 at
        // the first position, 8 at the second and 9 at the third.
        for (TTextLine& src : source) {
            TTextLine copy = src;
            const auto [ox, oy] = ArrayOffset(layout, i, j, dX, dY);
            copy.X = static_cast<float>(copy.X + ox);
            copy.Y = static_cast<float>(copy.Y + oy);
            // The frame belongs to the old position, so it is cleared and computed again from the
            // shifted reference point.
            ClearTextLineExtra(copy.Frame);
            ComputeTextLineFrame(TextStore.DrawingHeader, copy, copy.Frame, 3, 13, false);
            out.push_back(copy);
            AdvanceSerialNumber(src.Text);
        }
        // Looked at after a complete position, so out may run past the limit by up to one
        // position's lines before the loop stops.
        full = out.size() > static_cast<size_t>(kMaxTextLines);
        // Esc ends the loop but not the function: the positions finished so far are still written.
        if (full || CheckEscCancel()) break;
    }
    out.insert(out.end(), others.begin(), others.end());
    if (out.size() > static_cast<size_t>(kMaxTextLines)) {
        out.resize(kMaxTextLines);
        full = true;
    }
    // The other header fields go back as they were read; just the count is replaced.
    header.LineCount = static_cast<int16_t>(out.size());
    std::string result(reinterpret_cast<const char*>(&header), kTextHeaderSize);
    for (const TTextLine& l : out) result.append(reinterpret_cast<const char*>(&l), kTextLineSize);
    if (!SaveBytes(TextLineFileName().view(), result.data(), result.size())) {
        ShowErrorByNumber(8);
        return;
    }
    // Set after the successful save, so that a failed write leaves the header in memory as it was.
    TextStore.DrawingHeader = header;
    TextStore.CurrentTextObject = 1;
    if (full) ShowInfo(GetText(1920, -39));
}

} // namespace

// The low two bits of sources choose the file family (0 for the layer files), bit 4 adds the text
// lines, which are taken along for family 0 alone. The steps are: collect the files that hold
// records, find the box that gives the spacing, ask for the counts, check the disk, take the undo
// snapshot, then append the shifted copies and rewrite the text lines.
void ArrayDrawing(int layout, uint8_t sources) {
    const int family = sources & 3;
    // Has to come before the record counts below, so that selected records in the layer file are
    // counted and copied with the rest.
    if (family == 0) MergeSelectionInto(CurrentLayerFileName());
    const bool allFiles = family != 0 || Layout.LayoutAllLayers == 1;
    std::vector<int16_t> layers;
    if (allFiles) {
        const int16_t last = family == 0 ? LayerFiles.HighestLayer : int16_t{15};
        for (int16_t n = 0; n <= last; ++n)
            if (HoldsRecords(FamilyFile(family, n))) layers.push_back(n);
    } else if (VectorFileRecordCount(CurrentLayerFileName().view()) > 0) {
        layers.push_back(LayerFiles.ActiveLayer);
    }
    // -1 stands for the lines of every layer, as in ArrayTextLines.
    const int16_t textLayer = Layout.LayoutAllLayers == 1 ? int16_t{-1} : LayerFiles.ActiveLayer;
    const bool texts = (sources & 4) && family == 0 && CountTextLines(textLayer) > 0;
    if (layers.empty() && !texts) {
        ShowErrorByNumber(42);
        return;
    }
    double x0, y0, x1, y1;
    if (family == 0) {
        LayoutDataBox(texts, x0, y0, x1, y1);
    } else {
        TAreaRect area;
        GetVisibleLayersExtents(static_cast<int16_t>(family), area);
        x0 = area.lowerLeft.X, y0 = area.lowerLeft.Y, x1 = area.upperRight.X,
        y1 = area.upperRight.Y;
    }
    // The work area is joined to the box of the data, so the proposed spacing is never smaller
    // than the work area. With data from 10 to 110 and a work area from 0 to 100 the box runs from
    // 0 to 110, and dX starts as 110.
    const TAreaRect& w = View.WorkArea;
    x0 = std::min<double>(x0, w.lowerLeft.X), y0 = std::min<double>(y0, w.lowerLeft.Y);
    x1 = std::max<double>(x1, w.upperRight.X), y1 = std::max<double>(y1, w.upperRight.Y);
    double dX = x1 - x0, dY = y1 - y0;
    int nX = 1, nY = 1;
    if (!ArrayDialog(layout, dX, dY, nX, nY)) return;
    const int64_t free = GetDiskFree(0);
    // Counted as 13 bytes per record for the full number of positions, in 64 bits from the first
    // factor on so that large arrays do not overflow. 10000 records in a 5 by 4 tile need 2600000
    // bytes; with the reserve of 409600, the free space must exceed 3009600. A negative free value
    // skips the check.
    const int64_t need = int64_t{FamilyRecordTotal(static_cast<int16_t>(family))} * 13 * nX * nY;
    if (free >= 0 && need >= free - 409600) {
        ShowErrorByNumber(59);
        return;
    }
    // Taken after the last early return and before the first file is changed, so a cancelled
    // dialog leaves no snapshot behind. It covers just what will be changed: one layer or all,
    // with the text lines when they are copied.
    if (family == 0)
        SaveUndoSnapshot(static_cast<uint16_t>((allFiles ? UndoAllLayers : UndoActiveLayer) |
                                               (texts ? UndoTextLines : 0)));
    bool interrupted = false;
    for (int16_t n : layers) {
        interrupted = false;
        const Str255 file = FamilyFile(family, n);
        // Read once before anything is appended; reading again between positions would pick up the
        // copies already written and multiply them.
        std::vector<TVectorRecord> source;
        if (!LoadRecords(file.view(), source)) continue;
        // The tool block head of a path file stays once, in front.
        if (family != 0)
            source.erase(source.begin(), source.begin() + std::min<size_t>(12, source.size()));
        const int16_t colour = LayerColour(n);
        for (const auto& [i, j] : ArrayPositions(layout, nX, nY)) {
            // The original records are still in the file, and the copies are appended behind them.
            if (i == 0 && j == 0) continue;
            // A fresh copy per position: the offsets count from the original, so they must not add
            // up from one position to the next.
            std::vector<TVectorRecord> copy = source;
            const auto [ox, oy] = ArrayOffset(layout, i, j, dX, dY);
            // Records with other op codes keep their fields unchanged, because the offset is meant
            // for these codes alone. A new record type that carries a position has to be added
            // here.
            for (TVectorRecord& r : copy)
                if (r.Op == 1 || r.Op == 5 || r.Op == 10 || r.Op == 11 || r.Op == 12 || r.Op == 27)
                    r.X = static_cast<float>(r.X + ox), r.Y = static_cast<float>(r.Y + oy);
            if (!SaveRecords(file.view(), copy, true)) {
                ShowErrorByNumber(8);
                interrupted = true;
                break;
            }
            DrawRecordsInColour(copy, colour);
            if (CheckEscCancel()) {
                interrupted = true;
                break;
            }
        }
    }
    if (texts && !interrupted) ArrayTextLines(layout, nX, nY, dX, dY, textLayer);
    RefreshAllLayerCounts();
    RedrawViewKind(2);
}

// Entry 1 runs layout 0 and entry 2 layout 1; any other result of the menu does nothing.
void ArrayDrawingMenu(uint8_t sources) {
    const int entry = RunEntryMenu(579, {{1722, "REIHE"}, {574, "SCHMulti"}});
    if (entry == 1) ArrayDrawing(0, sources);
    if (entry == 2) ArrayDrawing(1, sources);
}

} // namespace vumo
