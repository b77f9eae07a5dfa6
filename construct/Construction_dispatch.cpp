// The construction dispatcher: the context's set-up on the layer file, the table of construction
// codes and the end of a construction (a cancelled construction leaves its path selected).
#include "construct/Construction_context.h"

#include "construct/SnapChooser.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <iterator>

namespace vumo {

namespace {

// The values are bits, so one table row can carry both: E | S gives 3, and the dispatcher tests
// each bit by itself with &.
enum : uint8_t {
    RunsOnEmptyLayer = 1, // the code needs no element before it
    StartWhenClosed = 2,  // after a closed path the code only takes a new start point
};

using TConstruction = void (*)(TConstructionContext&);

// One row of the dispatch table. run may be null: such a code is known and passes the test for an
// empty layer if its flag allows it, but nothing is run between the set-up and the clean-up.
struct TConstructionEntry {
    uint16_t code;
    TConstruction run;
    uint8_t flags;
};

// Short names that keep the table rows readable; both are plain copies of the flags above.
constexpr uint8_t E = RunsOnEmptyLayer, S = StartWhenClosed;

// Each lambda captures nothing, so it converts to a plain function pointer, and it fixes the extra
// arguments of a shared construction: 109 to 112 all run RegularPolygon, with 1 to 4. Lookup goes
// by code, so the order of rows does not matter to it, but ConstructionCode hands out rows by
// position. A code entered twice would run its first row.
const TConstructionEntry kConstructions[] = {
    {90, [](TConstructionContext& c) { DeleteLastPath(c); }, 0},
    {91, [](TConstructionContext& c) { DeleteLastRecord(c, false); }, 0},
    {92, nullptr, E},
    {93, [](TConstructionContext& c) { LineOrMoveByButton(c); }, E},
    {94, [](TConstructionContext& c) { SinglePoint(c); }, E},
    {95, [](TConstructionContext& c) { SplineThroughPoints(c, false); }, E | S},
    {96, [](TConstructionContext& c) { EllipseByCentre(c, 1); }, E},
    {97, [](TConstructionContext& c) { EllipseInBox(c, 1); }, E},
    {98, [](TConstructionContext& c) { ArcThroughThreePoints(c, 1); }, E | S},
    {99, [](TConstructionContext& c) { TangentArcConstruction(c, 1); }, 0},
    {100, [](TConstructionContext& c) { CircleByCentre(c, 1); }, E},
    {101, [](TConstructionContext& c) { CircleByDiameter(c, 1); }, E},
    {102, [](TConstructionContext& c) { NewStartPoint(c, OpMove); }, E},
    {103, [](TConstructionContext& c) { NewStartPoint(c, OpLine); }, 0},
    {104, [](TConstructionContext& c) { NewStartWithPreview(c); }, E},
    {105, [](TConstructionContext& c) { LineOrMoveByLetter(c); }, E | S},
    {106, [](TConstructionContext& c) { OneLine(c); }, E},
    {107, [](TConstructionContext& c) { FreehandPath(c); }, E},
    {108, [](TConstructionContext& c) { ClosePath(c); }, 0},
    {109, [](TConstructionContext& c) { RegularPolygon(c, 1); }, E},
    {110, [](TConstructionContext& c) { RegularPolygon(c, 2); }, E},
    {111, [](TConstructionContext& c) { RegularPolygon(c, 3); }, E},
    {112, [](TConstructionContext& c) { RegularPolygon(c, 4); }, E},
    {113, [](TConstructionContext& c) { LineByValues(c, 1, OpMove); }, E},
    {114, [](TConstructionContext& c) { LineByValues(c, 1, OpLine); }, 0},
    {115, [](TConstructionContext& c) { LineByValues(c, 2, OpMove); }, E},
    {116, [](TConstructionContext& c) { LineByValues(c, 2, OpLine); }, 0},
    {117, [](TConstructionContext& c) { LineByValues(c, 3, OpLine); }, 0},
    {118, [](TConstructionContext& c) { Rectangle(c, 3, 1); }, E},
    {119, [](TConstructionContext& c) { Rectangle(c, 0, 1); }, E},
    {120, [](TConstructionContext& c) { Rectangle(c, 1, 1); }, E},
    {121, [](TConstructionContext& c) { Rectangle(c, 2, 1); }, E},
    {122, [](TConstructionContext& c) { Star(c); }, E},
    {123, [](TConstructionContext& c) { Polyline(c); }, 0},
    {124, nullptr, E},
    // The typed-value arcs of these codes take the code less 129 as their kind: only 130 is one.
    {125, [](TConstructionContext& c) { ArcByValues(c, 252, 1); }, 0},
    {126, [](TConstructionContext& c) { ArcByValues(c, 253, 1); }, 0},
    {127, [](TConstructionContext& c) { ArcByValues(c, 254, 1); }, 0},
    {128, [](TConstructionContext& c) { ArcByValues(c, 255, 1); }, 0},
    {129, [](TConstructionContext& c) { ArcByValues(c, 0, 1); }, 0},
    {130, [](TConstructionContext& c) { ArcByValues(c, 1, 1); }, 0},
    {131, [](TConstructionContext& c) { PointWithZ(c); }, E | S},
    {132, [](TConstructionContext& c) { ShapeMenu(c); }, E},
    {133, [](TConstructionContext& c) { ArcsByValuesMenu(c); }, 0},
    {134, [](TConstructionContext& c) { ArcsByTwoPointsMenu(c); }, 0},
    {135, [](TConstructionContext& c) { LinesByValuesMenu(c); }, E | S},
    {136, [](TConstructionContext& c) { SlotConstruction(c); }, E},
    {218, [](TConstructionContext& c) { SplineThroughPoints(c, true); }, 0},
    {219, [](TConstructionContext& c) { ArcThroughThreePoints(c, 0); }, 0},
    {220, [](TConstructionContext& c) { TangentArcConstruction(c, 0); }, 0},
    {221, [](TConstructionContext& c) { ArcByValues(c, 1, 0); }, 0},
    {222, [](TConstructionContext& c) { ArcByValues(c, 2, 0); }, 0},
    {223, [](TConstructionContext& c) { ArcByValues(c, 3, 0); }, 0},
    {224, [](TConstructionContext& c) { ArcByValues(c, 4, 0); }, 0},
    {225, [](TConstructionContext& c) { ArcByValues(c, 5, 0); }, 0},
    {226, [](TConstructionContext& c) { ArcByValues(c, 6, 0); }, 0},
    {227, [](TConstructionContext& c) { CircleByCentre(c, 0); }, E},
    {228, [](TConstructionContext& c) { CircleByDiameter(c, 0); }, E},
    {229, [](TConstructionContext& c) { DeleteLastRecord(c, true); }, 0},
    {230, [](TConstructionContext& c) { Rectangle(c, 3, 0); }, E},
    {231, [](TConstructionContext& c) { Rectangle(c, 0, 0); }, E},
    {232, [](TConstructionContext& c) { Rectangle(c, 1, 0); }, E},
    {233, [](TConstructionContext& c) { Rectangle(c, 2, 0); }, E},
    {234, [](TConstructionContext& c) { EllipseByCentre(c, 0); }, E},
    {235, [](TConstructionContext& c) { EllipseInBox(c, 0); }, E},
    {236, [](TConstructionContext& c) { ClosePath(c); }, 0},
};

// Linear search over the table. A null result is a valid answer for the dispatcher: it treats an
// unknown code as one that needs an element and then runs nothing.
const TConstructionEntry* FindConstruction(uint16_t code) {
    for (const TConstructionEntry& e : kConstructions)
        if (e.code == code) return &e;
    return nullptr;
}

// Reads the tail of the layer file: the last record and the last path's start.
void ReadTail(TConstructionContext& c) {
    // The count is taken once, before the construction writes anything. Records appended later do
    // not change it, so code that needs the present number asks LayerRecordTotal.
    c.RecordCount = LayerRecordTotal(c);
    // Op 0 marks both points as not set. StartSnap and AppendConstructionRecord test PathStart.Op
    // for this before they use its coordinates.
    if (c.RecordCount < 1) {
        c.CurrentPoint.Op = 0;
        c.PathStart.Op = 0;
        return;
    }
    // One block at the end of the file is enough to look at. With fewer records than a block,
    // first becomes 0 and the whole file is read.
    const int32_t first = c.RecordCount - std::min<int32_t>(c.RecordCount, kTransferBlock);
    const std::vector<TVectorRecord> tail = ReadLayerRecords(c, first, c.RecordCount - first);
    // When nothing could be read, the points and the closed flag keep the values the context was
    // created with.
    if (tail.empty()) return;
    const TVectorRecord& last = tail.back();
    c.CurrentPoint = TVectorRecord{last.Op, last.X, last.Y, 0.0f};
    // Without a move in the tail the path starts with the first record read.
    c.PathStart = TVectorRecord{OpMove, 0.0f, 0.0f, 0.0f};
    c.PathStartIndex = first;
    // Walks backwards, so the move nearest to the end wins. The test reads i before it is lowered,
    // which lets the unsigned index reach 0 and still stop.
    for (size_t i = tail.size(); i-- > 0;)
        if (tail[i].Op == OpMove) {
            c.PathStart = TVectorRecord{OpMove, tail[i].X, tail[i].Y, 0.0f};
            // i counts within the block, PathStartIndex within the file: with first = 100 and the
            // move at i = 20 the path starts at record 120.
            c.PathStartIndex = first + static_cast<int32_t>(i);
            break;
        }
    // A path that ends in a move is just a start point. Its distance to the start is zero, so
    // without the test of Op it would count as closed.
    c.LastPathClosed = c.CurrentPoint.Op != OpMove &&
                       DistanceXY(c.CurrentPoint, c.PathStart) <= kSamePointTolerance;
}

// A construction ended with the right button or Esc: the last path becomes the selection.
void SelectLastPath(TConstructionContext& c) {
    // Moves the records from PathStartIndex to the end of the layer into the selection file. It
    // opens the layer by name with a handle of its own, so the context's handle has to be closed
    // before the call.
    uint16_t h = 0;
    OpenDataFile(c.LayerFileName.view(), c.FileType, h, 2);
    if (h == 0) return;
    const int32_t total = DataFileSize(h);
    // An index at or beyond the end means there is no path to move; the layer then stays as it is.
    if (total > 0 && c.PathStartIndex < total && c.PathStartIndex >= 0 &&
        c.FileType == FileTypeVector) {
        const Str255 selection = SelectionFileName();
        uint16_t out = 0;
        OpenDataFile(selection.view(), FileTypeVector + 1, out, 2);
        if (out != 0) {
            SeekDataFile(h, c.PathStartIndex);
            std::vector<TVectorRecord> buf(kTransferBlock);
            uint16_t got = 0;
            // A short block ends the loop. If the path fills its last block exactly, one more pass
            // reads and writes zero records.
            do {
                ReadDataRecordsTo(h, buf.data(), kTransferBlock, got);
                uint16_t put = 0;
                WriteDataRecordsFrom(out, buf.data(), got, put);
            } while (got == kTransferBlock);
            CloseDataFile(out);
            // The layer is cut after the copy is complete. Cutting first would lose the records
            // that are still to be read.
            TruncateDataFile(h, c.PathStartIndex);
            Drawing.MarkActive = 1;
            // The layer is closed before the selection is drawn, and h = 0 keeps the close further
            // down from closing it a second time.
            CloseDataFile(h);
            h = 0;
            HideMouseCursor();
            DrawVectorFile(selection, 13, 12,
                           static_cast<uint8_t>(ReadGroup<TGeneralSettings>().DrawingFlags + 64));
        }
    }
    // Reached with an open handle when the index or file type did not fit or the selection file
    // could not be opened.
    if (h != 0) CloseDataFile(h);
    WaitMouseRelease();
}

} // namespace

int ConstructionCodeCount() {
    return static_cast<int>(std::size(kConstructions));
}

// index must lie between 0 and ConstructionCodeCount() - 1; together the two functions let a
// caller walk through the table without seeing it.
uint16_t ConstructionCode(int index) {
    return kConstructions[index].code;
}

// Runs one construction from set-up to clean-up. The context lives on the stack for this one call,
// so nothing in it carries over to the next command; what lasts is the layer file and the global
// view and mouse state.
void ConstructionDispatcher(const Str255& layerFile, uint16_t command) {
    PendingErrorCode = Code(ErrorCode::None);
    TConstructionContext c;
    c.LayerFileName = layerFile;
    c.Command = command;
    DrawCommandBar();
    // The low byte of the pick setting. Zero has a meaning of its own: input points are then
    // snapped to guide lines.
    c.SnapByte = static_cast<uint8_t>(Params.PickRadius & 0xFF);
    // The merge comes before the undo snapshot and before the tail is read, so both work on the
    // layer as it stands after the merge.
    MergeSelectionIntoActiveLayer();
    SaveUndoSnapshot(UndoActiveLayer);
    c.PreviewStepFactor = View.ViewScaleX / 16.0f;
    c.FileType = DataFileTypeOf(layerFile.view());
    if (c.FileType == 0) return;
    // The handle stays open while the construction runs. Routines that need the file for
    // themselves close it with SuspendLayerFile and reopen it with ResumeLayerFile.
    OpenDataFile(layerFile.view(), c.FileType, c.Handle, 2);
    if (c.Handle == 0) return;
    ReadTail(c);
    const TConstructionEntry* entry = FindConstruction(command);
    // Code 107 records while the button is held down, so a press that is already there may begin
    // its path. The other codes would take that press as their first point.
    if (command != 107) WaitMouseRelease();
    const bool runsOnEmpty = entry && (entry->flags & RunsOnEmptyLayer);
    if (c.RecordCount == 0 && !runsOnEmpty) {
        ShowErrorByNumber(67);
    } else {
        // An empty layer counts as closed. A code flagged S, such as 95, therefore takes a start
        // point first instead of drawing from a point that does not exist.
        if (c.RecordCount == 0) c.LastPathClosed = 1;
        c.LayerColour = CurrentLayerColour();
        if (entry && entry->run) {
            // Continuing from the end of a closed path would add to a finished figure, so these
            // codes set a new start and need a second call to draw.
            if ((entry->flags & StartWhenClosed) && c.LastPathClosed)
                NewStartPoint(c, OpMove);
            else
                entry->run(c);
        }
    }
    // Clean-up runs after a refused code as well. The band has to go while its end points are
    // still in the context.
    RemoveRubberBand(c);
    ResetDrawMode();
    SetLineStyle(0, 0xFFFF, 1);
    // The handle can be 0 here if the file could not be reopened after a suspension. It is closed
    // now because SelectLastPath opens the same file again.
    if (c.Handle != 0) CloseDataFile(c.Handle);
    c.Handle = 0;
    // Button code 4 is the cancel sign. Constructions may change c.Buttons to steer this:
    // LineOrMoveByButton turns a 4 into a 2 to avoid the selection, LineByValues sets 4 when its
    // values give no point.
    if (c.Buttons == 4) SelectLastPath(c);
    RefreshCurrentLayerCount();
    DrawCommandBar();
    // The click that ended the construction is not one for what comes next.
    WaitMouseRelease();
}

} // namespace vumo
