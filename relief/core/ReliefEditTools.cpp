// The hand tools on the working relief. The point editor, the ramp and the brush write each
// change into the file at once; the height band, the tilts and the row shift rebuild the whole
// file from the relief as it is when they start.
#include "relief/core/ReliefEditTools.h"

#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/RunTime.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefMeasure.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo {

namespace {

// Bits of the value from GetMouseButtons. Left and right are tested with &, so they count together
// with other buttons; the brush compares the middle button by equality, so its menu opens when no
// other button is down.
constexpr uint8_t kLeft = 2, kRight = 4, kMiddle = 1;
constexpr int16_t kReadoutRow = 2, kReadoutColumn = 1;

// Selects whether readouts include the relief's ZOffset; it is passed on to the picking and
// readout routines and read directly in SampleHeightBand.
bool Absolute() {
    return Params.ReliefInvert != 0;
}

// The left and top borders are excluded and the right and bottom ones included.
bool MouseInside() {
    return Cursor.MouseX > View.ViewPort[0] && Cursor.MouseX <= View.ViewPort[2] &&
           Cursor.MouseY > View.ViewPort[1] && Cursor.MouseY <= View.ViewPort[3];
}

// The grey depends on the header's current range, so once TakeIn has widened that range the same
// height can map to another index than in marks already drawn.
int16_t GreyOf(const TReliefHeader& h, int32_t height) {
    return HeightColourIndex(height, h.MinHeight, GreyScaleFactor(h.MaxHeight, h.MinHeight));
}

// Half a grid cell on the screen.
int16_t HalfCellX(const TReliefHeader& h) {
    // With a pitch of 0.5 and a view scale of 8 a cell is 4 pixels wide and the half cell 2.
    return static_cast<int16_t>(RoundedWithin(h.PitchX * View.ViewScaleX / 2.0, 4000));
}
int16_t HalfCellY(const TReliefHeader& h) {
    return static_cast<int16_t>(RoundedWithin(h.PitchY * View.ViewScaleY / 2.0, 4000));
}

Str255 Text(uint16_t n) {
    return GetText(n, -39);
}

// The working relief open for reading and writing single heights and pieces of rows. Nothing is
// read or written outside the rows the file holds.
struct TEditRelief {
    // The file stays open for the life of the object. A tool declares one after its picks or menus
    // and leaves the closing to the destructor, which also covers its early returns.
    TFile File;
    TReliefHeader Header{};
    int64_t Size = 0;
    // Set as soon as the file is open, before the header is checked, so that the destructor closes
    // it even when OpenWork returns false.
    bool Open = false;
    ~TEditRelief() {
        if (Open) Close(File);
        IOResult();
    }
    // Must return true before any other member is used, since the offsets and limits come from the
    // header read here.
    bool OpenWork() {
        if (!OpenBytesQuietly(File, WorkFile(kWorkReliefFile).view(), 2)) return false;
        Open = true;
        Size = FileSize(File);
        IOResult();
        // A file of 128 bytes or less has no heights behind its header and is refused.
        if (Size <= 128 || !ReadBytesAt(File, 0, &Header, sizeof Header)) return false;
        // This repairs the header in memory; the repaired range reaches the file when TakeIn
        // writes the header.
        RepairReliefHeaderRange(Header);
        return Header.Rows > 0 && Header.Columns > 0 && Header.Kind != 10 && Header.Format != 10;
    }
    // Byte offset of a height: rows follow each other behind 128 header bytes, two bytes a point.
    // With 100 columns, column 3 of row 2 lies at 128 + 203 * 2 = 534. The row is widened to 64
    // bits before the multiplication so that large reliefs do not overflow.
    int64_t At(int32_t column, int32_t row) const {
        return 128 + (static_cast<int64_t>(row) * Header.Columns + column) * 2;
    }
    // The run must stay within one row, or it would spill into the next one, and must end within
    // the real file size. A file shorter than its header promises therefore refuses its missing
    // rows, and a write cannot lengthen it.
    bool Holds(int32_t column, int32_t row, int32_t count) const {
        return column >= 0 && row >= 0 && count >= 0 && column + count <= Header.Columns &&
               row < Header.Rows && At(column, row) + int64_t{count} * 2 <= Size;
    }
    // A run that Holds refuses leaves the output buffer untouched.
    bool Read(int32_t column, int32_t row, int32_t count, int16_t* out) {
        if (!Holds(column, row, count)) return false;
        return ReadBytesAt(File, At(column, row), out, static_cast<uint32_t>(count) * 2);
    }
    // Succeeds when the status is clean and the full byte count was written; a partly written run
    // counts as a failure.
    bool Write(int32_t column, int32_t row, int32_t count, const int16_t* in) {
        if (!Holds(column, row, count)) return false;
        Seek(File, At(column, row));
        uint32_t done = 0;
        BlockWrite(File, in, static_cast<uint32_t>(count) * 2, &done);
        return IOResult() == 0 && done == static_cast<uint32_t>(count) * 2;
    }
    // A point outside the file gives 0, because Read then leaves the preset value alone.
    int16_t Height(int32_t column, int32_t row) {
        int16_t h = 0;
        Read(column, row, 1, &h);
        return h;
    }
    bool Put(int32_t column, int32_t row, int16_t h) { return Write(column, row, 1, &h); }
    // A height outside the header's range widens it, so that the display's grey ramp holds it.
    void TakeIn(int16_t h) {
        // A height within the range ends here, so the header is rewritten just for strokes that
        // extend it.
        if (!WidenHeaderBounds(Header, h)) return;
        Seek(File, 0);
        uint32_t done = 0;
        BlockWrite(File, &Header, sizeof Header, &done);
        IOResult();
    }
};

// The grid point under the mouse after one tracking step; false outside the graphic area.
bool MouseGridPoint(const TReliefHeader& h, int32_t& column, int32_t& row) {
    // Tracking comes first because the test and the conversion below use the mouse position it
    // updates. On a false return column and row stay unset, so callers must check the result
    // before they use them.
    TrackMouseInView();
    if (!MouseInside()) return false;
    WorldToGridPoint(h, View.MouseWorldPoint.X, View.MouseWorldPoint.Y, column, row);
    return true;
}

void Readout(const TReliefHeader& h, int32_t column, int32_t row, int16_t height) {
    ShowGridPointReadout(h, column, row, Absolute(), GreyOf(h, height), kReadoutRow, kReadoutColumn,
                         height);
}

// ---- Rebuilding the whole relief ------------------------------------------------------------

// Runs a whole-relief tool: an undo step, the working relief becomes the undo copy "RELAR0.BAK"
// (so the tool starts from the relief as it is now), the tool reads that copy and writes a new
// working relief. When the tool fails or is stopped, the copy comes back as the working relief.
template <class Run> bool RebuildWorkRelief(Run run) {
    // The undo step is taken while the working relief is still under its own name. After the move
    // that name is free for the output, and the backup serves as the source, so reading and
    // writing do not meet in one file.
    SaveReliefUndo();
    MoveWorkReliefToBackup();
    const Str255 source = WorkFile(kWorkReliefBackupFile), target = WorkFile(kWorkReliefFile);
    TFile in, out;
    TReliefHeader header{};
    // Mode 0 opens the source for reading, against mode 2 for the tools that edit in place.
    bool inOpen = OpenBytesQuietly(in, source.view(), 0);
    int64_t size = inOpen ? FileSize(in) : 0;
    IOResult();
    bool ok = inOpen && size > 128 && ReadBytesAt(in, 0, &header, sizeof header) &&
              header.Kind != 10 && header.Format != 10;
    if (ok) {
        RepairReliefHeaderRange(header);
        Assign(out, target.view());
        Rewrite(out, 1);
        ok = IOResult() == 0;
    }
    TReliefEditError error = ok ? TReliefEditError::None : TReliefEditError::ShortRead;
    if (ok) {
        uint32_t done = 0;
        // Writing a header first moves the file position past it, so that the rows appended by the
        // tool land behind it.
        BlockWrite(out, &header, sizeof header, &done); // the final header follows at the end
        const int32_t columns = header.Columns;
        // Rows may be asked for in any order, since the offset is computed from the row number.
        // The span's length sets how much is read, and a row reaching past the end of the file
        // gives false.
        const TReliefRowRead read = [&](int32_t row, std::span<int16_t> heights) {
            const int64_t at = 128 + static_cast<int64_t>(row) * columns * 2;
            const auto bytes = static_cast<uint32_t>(heights.size() * 2);
            return at + bytes <= size && ReadBytesAt(in, at, heights.data(), bytes);
        };
        // The row number is ignored and the heights are appended at the current position. A tool
        // must therefore write its rows in ascending order from row 0, once each and in full.
        const TReliefRowWrite write = [&](int32_t, std::span<const int16_t> heights) {
            uint32_t written = 0;
            const auto bytes = static_cast<uint32_t>(heights.size() * 2);
            BlockWrite(out, heights.data(), bytes, &written);
            return IOResult() == 0 && written == bytes;
        };
        TReliefHeader result{};
        TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
        // The tool fills result while it runs, as the new height range is known after the last
        // row; result goes into the file below if no error came back.
        error = run(header, read, write, result, progress);
        ClearProgressBar();
        if (error == TReliefEditError::None) {
            Seek(out, 0);
            BlockWrite(out, &result, sizeof result, &done);
            if (IOResult() != 0 || done != sizeof result) error = TReliefEditError::ShortWrite;
        }
        Close(out);
        IOResult();
    }
    // Both files are closed before the backup is put back, because the restore replaces the file
    // that was just being written.
    if (inOpen) Close(in);
    IOResult();
    if (error == TReliefEditError::None) return true;
    // Reached for every error, including a source that could not be opened, so the moved relief
    // returns to its working name before the user is told.
    RestoreWorkReliefBackup();
    // A stop by the user sets the pending code without a message here; the other errors show a
    // numbered message.
    switch (error) {
    case TReliefEditError::Cancelled:
        PendingErrorCode = Code(ErrorCode::Cancelled);
        break;
    case TReliefEditError::OutOfRange:
        ShowErrorByNumber(27);
        break;
    case TReliefEditError::ShortRead:
        ShowErrorByNumber(28);
        break;
    default:
        ShowErrorByNumber(8);
        break;
    }
    return false;
}

void RedrawRelief() {
    RedrawFile(Str255(), 7);
}

// A pick that must end with the left button, marked where it was taken.
bool PickMarkedPoint(const Str255& prompt, float& x, float& y, bool rubberBand, TGridPoint& p) {
    int16_t grey = 0;
    if (!PickReliefPoint(prompt, x, y, rubberBand, true, Absolute(), p.Column, p.Row, p.Height,
                         grey) ||
        p.Column < 0)
        return false;
    SetDrawModeColour(13, 13);
    DrawMarker(1, x, y);
    ResetDrawMode();
    BeepBySoundMode();
    WaitMouseRelease();
    return true;
}

// Numbered(2, 1330) gives "2. " followed by text 1330.
Str255 Numbered(int n, uint16_t text) {
    return Str255((std::to_string(n) + ". ").c_str()) + Text(text);
}

} // namespace

// ---- The point editor ---------------------------------------------------------------------

void ReliefPointEditCommand() {
    if (!WorkReliefValid()) return;
    // One copy is made before the menu opens, so it holds the relief as it was before all edits of
    // this command, however many modes are used until the menu is left.
    CopyFileBlocks(WorkFile(kWorkReliefFile).view(), WorkFile(kWorkReliefBackupFile).view());
    for (;;) {
        WaitMouseRelease();
        const int entry =
            ChooseIconMenuEntry(Text(1321), Cursor.MouseX, static_cast<int16_t>(Cursor.MouseY - 32),
                                {{Text(1322), nullptr},
                                 {Text(1323), nullptr},
                                 {Text(1324), nullptr},
                                 {Text(1325), nullptr},
                                 {Text(1326), nullptr},
                                 {Text(1327), nullptr},
                                 {Text(1328), nullptr},
                                 {Text(1329), nullptr}});
        if (entry <= 0) break;
        WaitMouseRelease();
        if (entry == 1) {
            int16_t h = 0, grey = 0;
            // The first entry just shows heights; the picked value is dropped.
            PickReliefHeight(h, grey, true, Absolute());
        } else {
            // Entries 2 to 8 become the modes 0 to 6 of EditedPointHeight.
            EditReliefPoints(entry - 2);
        }
    }
}

// First picks the reference height, then follows the mouse until the right button is pressed.
// Hovering shows heights, and the left button changes the points it passes over. The undo copy is
// made by ReliefPointEditCommand, so a new caller has to provide its own.
void EditReliefPoints(int mode) {
    int16_t ref = 0, refGrey = 0;
    if (!PickReliefHeight(ref, refGrey, true, Absolute()) || (GetMouseButtons() & kRight)) return;
    BeepBySoundMode();
    WaitMouseRelease();
    TEditRelief r;
    if (!r.OpenWork()) return;
    const int16_t hx = HalfCellX(r.Header), hy = HalfCellY(r.Header);
    int32_t column = -1, row = -1;
    // No combination of the three buttons gives 255, so the first pass inside the area is handled
    // as a change.
    uint8_t buttons = 255;
    for (;;) {
        int32_t c, rr;
        const bool inside = MouseGridPoint(r.Header, c, rr);
        const uint8_t b = GetMouseButtons();
        if (b & kRight) break;
        // Work is done once per change of point or buttons. Without this a button held still would
        // apply the edit on each pass, and a mode that adds or scales would run away; releasing
        // and pressing again on the same point does apply it again.
        if (!inside || (c == column && rr == row && b == buttons)) continue;
        column = c, row = rr, buttons = b;
        const int16_t h = r.Height(c, rr);
        if (!(b & kLeft)) {
            Readout(r.Header, c, rr, h);
            continue;
        }
        int16_t v = h;
        // When the mode yields no new height or the write fails, the point is neither marked nor
        // announced by a beep, so a mark on the screen stands for a height in the file.
        if (!EditedPointHeight(mode, h, ref, r.Header.MaxHeight, v) || !r.Put(c, rr, v)) continue;
        // Comes before the readout and the mark so that both use the widened grey range.
        r.TakeIn(v);
        Readout(r.Header, c, rr, v);
        // Modes 0 to 2 paint the point in the reference's grey, the others in the grey of the new
        // height.
        MarkGridPointFilled(r.Header, c, rr, hx, hy, hx, hy, GreyOf(r.Header, mode <= 2 ? ref : v));
        BeepBySoundMode();
    }
    WaitMouseRelease();
}

// ---- The ramp -----------------------------------------------------------------------------

void ReliefRampCommand() {
    if (!WorkReliefValid()) return;
    float x = 0, y = 0;
    TGridPoint first, second;
    int16_t grey = 0;
    if (!PickReliefPoint(Numbered(1, 1330), x, y, false, true, Absolute(), first.Column, first.Row,
                         first.Height, grey) ||
        first.Column < 0)
        return;
    BeepBySoundMode();
    WaitMouseRelease();
    // x and y still hold the first pick here, and the rubber band is switched on for the second.
    if (!PickReliefPoint(Numbered(2, 1330), x, y, true, true, Absolute(), second.Column, second.Row,
                         second.Height, grey) ||
        second.Column < 0)
        return;
    BeepBySoundMode();
    // Taken after both picks, so an abandoned ramp leaves no undo step and the relief untouched.
    SaveReliefUndo();
    TEditRelief r;
    if (!r.OpenWork()) return;
    const int16_t hx = HalfCellX(r.Header), hy = HalfCellY(r.Header);
    for (const TGridPoint& p : HeightRampPoints(first, second)) {
        // A point that cannot be written is left out and not marked; the rest of the ramp is still
        // carried out.
        if (!r.Put(p.Column, p.Row, p.Height)) continue;
        MarkGridPointFilled(r.Header, p.Column, p.Row, hx, hy, hx, hy, GreyOf(r.Header, p.Height));
    }
    BeepBySoundMode();
    WaitMouseRelease();
    RefreshGraphicsToolbar();
}

void InterpolateReliefBetweenPicks() {
    if (!WorkReliefValid()) return;
    TH2RRecord rect[2];
    uint8_t accepted = 0;
    InputPointByMouse(rect, accepted);
    if (!accepted) return;
    SaveReliefUndo();
    TEditRelief r;
    if (!r.OpenWork()) return;
    const TGridIndexBox box = GridBoxInside(r.Header, TExtentsPairH2R{rect[0], rect[1]});
    // Both callbacks work on the same open file from column 0, so a row read after it was written
    // returns its new heights. The span's length sets the run, and one longer than the row is
    // refused by Holds.
    const TReliefRowRead read = [&r](int32_t row, std::span<int16_t> out) {
        return r.Read(0, row, int32_t(out.size()), out.data());
    };
    const TReliefRowWrite write = [&r](int32_t row, std::span<const int16_t> in) {
        return r.Write(0, row, int32_t(in.size()), in.data());
    };
    const int16_t hx = HalfCellX(r.Header), hy = HalfCellY(r.Header);
    // The heights are already written when the loop starts; the returned points serve to mark the
    // changes on the screen.
    for (const TGridPoint& p : InterpolateReliefBox(read, write, r.Header, box))
        MarkGridPointFilled(r.Header, p.Column, p.Row, hx, hy, hx, hy, GreyOf(r.Header, p.Height));
    RefreshGraphicsToolbar();
}

// ---- The brush ----------------------------------------------------------------------------

bool ReliefBrushMenu(TBrushMode& mode, int32_t& size) {
    for (;;) {
        const Str255 sizeText = Text(2465) + Str255((" " + std::to_string(size)).c_str());
        const int entry =
            ChooseIconMenuEntry(Text(1331), Cursor.MouseX, static_cast<int16_t>(Cursor.MouseY - 32),
                                {{Text(1332), "4PktMitte"},
                                 {Text(1333), "4PktMax"},
                                 {Text(1334), "4PktMin"},
                                 {sizeText, "MinMaxLen"}},
                                static_cast<int>(mode));
        if (entry <= 0) return false;
        if (entry <= 3) {
            // Relies on the first three entries standing in the order of the TBrushMode values 1
            // to 3; the current mode is handed to the menu by the same numbering.
            mode = static_cast<TBrushMode>(entry);
            return true;
        }
        // Steps the size 2, 3, 4 and back to 2; the next pass builds the entry's text anew.
        size = size >= 4 ? 2 : size + 1;
        WaitMouseRelease();
    }
}

void ReliefBrushCommand() {
    if (!WorkReliefValid()) return;
    TBrushMode mode = TBrushMode::None;
    int32_t size = 2;
    if (!ReliefBrushMenu(mode, size)) return;
    RunReliefBrush(mode, size);
}

void RunReliefBrush(TBrushMode mode, int32_t size) {
    // One undo step covers the whole brush session, however many blocks are painted before the
    // right button ends it.
    SaveReliefUndo();
    TEditRelief r;
    if (!r.OpenWork()) return;
    WaitMouseRelease();
    const int16_t hx = HalfCellX(r.Header), hy = HalfCellY(r.Header);
    // The frame from half a cell before the block's first point to half a cell after its last.
    auto extent = [&](const TBrushBlock& b, int16_t& right, int16_t& down) {
        right = static_cast<int16_t>(
            RoundedWithin((b.Columns() - 1) * double(r.Header.PitchX) * View.ViewScaleX, 30000) +
            hx);
        down = static_cast<int16_t>(
            RoundedWithin((b.Rows() - 1) * double(r.Header.PitchY) * View.ViewScaleY, 30000) + hy);
    };
    TBrushBlock shown;
    bool frame = false;
    // Drawing the same frame twice in XOR mode erases it. So shown must not change while frame is
    // true, and the view under the frame must not be repainted, or remains would stay on the
    // screen.
    auto toggleFrame = [&] {
        int16_t right, down;
        extent(shown, right, down);
        MarkGridPointXor(r.Header, shown.FirstColumn, shown.FirstRow, hx, hy, right, down);
        frame = !frame;
    };
    uint8_t buttons = 255;
    std::vector<int16_t> heights;
    for (;;) {
        int32_t c, rr;
        const bool inside = MouseGridPoint(r.Header, c, rr);
        const uint8_t b = GetMouseButtons();
        if (b & kRight) break;
        if (b == kMiddle) {
            // The frame is taken away before the menu can cover it. With frame false the next pass
            // inside the area counts as a move and draws the frame for the new size.
            if (frame) toggleFrame();
            WaitMouseRelease();
            // The result is ignored on purpose: a cancelled menu continues with the previous mode
            // instead of ending the brush.
            ReliefBrushMenu(mode, size);
            WaitMouseRelease();
            buttons = 255;
            continue;
        }
        if (!inside) continue;
        const TBrushBlock block = BrushBlockAt(r.Header, c, rr, size);
        // Comparing all four edges also catches a block that changes in extent but keeps its first
        // point.
        const bool moved = !frame || block.FirstColumn != shown.FirstColumn ||
                           block.FirstRow != shown.FirstRow ||
                           block.LastColumn != shown.LastColumn || block.LastRow != shown.LastRow;
        // A button held over an unchanged block does not paint it again.
        if (!moved && b == buttons) continue;
        buttons = b;
        // The old frame must go while shown still describes it; the next line replaces that block.
        if (frame) toggleFrame();
        shown = block;
        if (b & kLeft) {
            heights.assign(static_cast<size_t>(block.Columns()) * block.Rows(), 0);
            bool read = true;
            // All rows are read before any is written, because the new value depends on the whole
            // block. If one row fails, the block is left as it is.
            for (int32_t i = 0; i < block.Rows() && read; ++i)
                read = r.Read(block.FirstColumn, block.FirstRow + i, block.Columns(),
                              heights.data() + static_cast<size_t>(i) * block.Columns());
            if (read) {
                // One value fills the whole block: in maximum mode the heights 10, 20, 30 and 40
                // all become 40.
                const int16_t v = BrushValue(mode, heights);
                const std::vector<int16_t> fill(static_cast<size_t>(block.Columns()), v);
                for (int32_t i = 0; i < block.Rows(); ++i)
                    r.Write(block.FirstColumn, block.FirstRow + i, block.Columns(), fill.data());
                Readout(r.Header, block.FirstColumn, block.FirstRow, v);
                int16_t right, down;
                extent(block, right, down);
                MarkGridPointFilled(r.Header, block.FirstColumn, block.FirstRow, hx, hy, right,
                                    down, GreyOf(r.Header, v));
                BeepBySoundMode();
            }
        } else {
            // While hovering, the readout shows the block's first point, not the value the brush
            // would write.
            Readout(r.Header, block.FirstColumn, block.FirstRow,
                    r.Height(block.FirstColumn, block.FirstRow));
        }
        // The frame goes on after the filled block, so that its later XOR erase meets the same
        // pixels it was drawn on.
        toggleFrame();
    }
    if (frame) toggleFrame();
    WaitMouseRelease();
}

// ---- Height band --------------------------------------------------------------------------

bool SampleHeightBand(THeightBand& band) {
    TEditRelief r;
    if (!r.OpenWork()) return false;
    const TReliefHeader& h = r.Header;
    ShowStatusMessage(0, Text(1469) + " " + Text(1470), 274, 261);
    band = EmptyHeightBand(h);
    auto show = [&](int16_t column, const char* label, int32_t value) {
        // Height steps become millimetres: 250 steps of 0.01 give 2.5, and with an offset of 1 the
        // absolute value is 3.5.
        double mm = value * static_cast<double>(h.ZStep);
        if (Absolute()) mm += h.ZOffset;
        const int16_t grey = GreyOf(h, value);
        WriteCellText(column, kReadoutRow,
                      Str255(label) + FormatFloat(7, 3, static_cast<float>(mm)), grey,
                      ReadoutTextColour(grey));
    };
    int32_t column = -1, row = -1;
    uint8_t buttons = 255;
    WaitMouseRelease();
    for (;;) {
        int32_t c, rr;
        const bool inside = MouseGridPoint(h, c, rr);
        const uint8_t b = GetMouseButtons();
        if (b & kRight) break;
        if (!inside || (c == column && rr == row && b == buttons)) continue;
        column = c, row = rr, buttons = b;
        const int16_t height = r.Height(c, rr);
        Readout(h, c, rr, height);
        if (!(b & kLeft)) continue;
        // The copy shows which limit a stroke moved, so just that cell is rewritten.
        const THeightBand before = band;
        WidenHeightBand(band, height);
        if (band.Low != before.Low) show(41, "ZMin=", band.Low);
        if (band.High != before.High) show(56, "ZMax=", band.High);
    }
    WaitMouseRelease();
    // A band whose upper limit is still below its lower one holds no heights and counts as no
    // result.
    return band.High >= band.Low;
}

// Works in millimetres including ZOffset, whatever Absolute() says, and converts back to height
// steps on return. After a cancel band and replacement are unchanged.
bool HeightBandDialog(const TReliefHeader& h, THeightBand& band, int16_t& replacement) {
    const double step = h.ZStep, offset = h.ZOffset;
    auto mm = [&](int32_t v) { return static_cast<float>(v * step + offset); };
    const float lo = static_cast<float>(offset - 32767 * step);
    const float hi = static_cast<float>(offset + 32767 * step);
    TDialogItem a[20];
    // The first two items are plain text lines, so the three entered values are found in items 2
    // to 4.
    SetDialogItem(a[0], Text(451), ' ', 0, 0, 0);
    SetDialogItem(a[1], Text(452), ' ', 0, 0, 0);
    SetDialogItem(a[2], Text(453), 'R', mm(band.Low), lo, hi, 10, 3);
    SetDialogItem(a[3], Text(454), 'R', mm(band.High), lo, hi, 10, 3);
    // The middle of the band is proposed as replacement, halved in whole steps: 100 and 205 give
    // 152.
    SetDialogItem(a[4], Text(455), 'R', mm((band.Low + band.High) / 2), lo, hi, 10, 3);
    ShowParamDialog(Text(1335), a, 5);
    if (DialogEndCode(a) == EndCancel) return false;
    // Inverse of mm: with step 0.01 and offset 1 an entry of 3.5 becomes 250. The clamp makes the
    // cast to 16 bits fit and has -32766 as its lowest result, one step above the dialog's lower
    // limit.
    auto steps = [&](float v) {
        return static_cast<int16_t>(
            std::clamp(RoundClamped<int32_t>((v - offset) / step), -32766, 32767));
    };
    band.Low = steps(a[2].value);
    band.High = steps(a[3].value);
    replacement = steps(a[4].value);
    return true;
}

void ReplaceHeightBand(int16_t low, int16_t high, int16_t replacement) {
    const bool done = RebuildWorkRelief([&](const TReliefHeader& source, const TReliefRowRead& read,
                                            const TReliefRowWrite& write, TReliefHeader& target,
                                            TProgress& progress) {
        // The longer argument list selects the overload that does the arithmetic, so this is no
        // recursion.
        return ReplaceHeightBand(source, low, high, replacement, read, write, target, progress);
    });
    // After a failure the former relief is back in place and no redraw is made.
    if (done) RedrawRelief();
}

// ---- Tilt ---------------------------------------------------------------------------------

bool TiltByHeightsDialog(const TReliefHeader& h, TTiltRise& rise) {
    // The limit is the highest point in millimetres but at least 100: 20000 steps of 0.01 without
    // offset allow 200, while 5000 steps, being 50, still allow 100.
    const float limit = std::max(100.0f, h.MaxHeight * h.ZStep + h.ZOffset);
    TDialogItem a[20];
    SetDialogItem(a[0], Text(457), 'R', 0, -limit, limit, 10, 3);
    SetDialogItem(a[1], Text(458), 'R', 0, -limit, limit, 10, 3);
    ShowParamDialog(Text(456), a, 2);
    if (DialogEndCode(a) == EndCancel) return false;
    rise = TiltRiseByHeights(h, a[0].value, a[1].value);
    return true;
}

// Takes two angles, the first limited to 45 either way and the second to 360, and leaves rise
// alone on a cancel.
bool TiltByAngleDialog(const TReliefHeader& h, TTiltRise& rise) {
    TDialogItem a[20];
    SetDialogItem(a[0], Text(459), 'R', 0, -45, 45, 10, 3);
    SetDialogItem(a[1], Text(460), 'R', 0, -360, 360, 10, 3);
    ShowParamDialog(Text(456), a, 2);
    if (DialogEndCode(a) == EndCancel) return false;
    rise = TiltRiseByAngle(h, a[0].value, a[1].value);
    return true;
}

bool TiltByTwoPoints(int kind, TTiltRise& rise) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    float x = 0, y = 0;
    TGridPoint p1, p2;
    if (!PickMarkedPoint(Numbered(1, 1330), x, y, false, p1) ||
        !PickMarkedPoint(Numbered(2, 1330), x, y, true, p2))
        return false;
    // An empty result means that the two picks give no tilt; rise then keeps its value and the
    // command ends without a change.
    const auto r = TiltRiseByTwoPoints(kind, h, p1, p2);
    if (!r) return false;
    rise = *r;
    return true;
}

// Needs all three picks; leaving any of them ends the input with rise unchanged.
bool TiltByThreePoints(TTiltRise& rise) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    WriteCellText(kReadoutColumn, kReadoutRow, Text(481), 261, 274);
    TGridPoint p[3];
    float x = 0, y = 0;
    for (int i = 0; i < 3; ++i)
        if (!PickMarkedPoint(Numbered(i + 1, 1330), x, y, false, p[i])) return false;
    const auto r = TiltRiseByThreePoints(h, p[0], p[1], p[2]);
    if (!r) return false;
    rise = *r;
    return true;
}

bool TiltWorkRelief(const TTiltRise& rise) {
    return RebuildWorkRelief([&](const TReliefHeader& source, const TReliefRowRead& read,
                                 const TReliefRowWrite& write, TReliefHeader& target,
                                 TProgress& progress) {
        return TiltRelief(source, rise, read, write, target, progress);
    });
}

void TiltReliefCommand(int kind) {
    TReliefHeader h{};
    TTiltRise rise;
    bool given = false;
    if (ReadWorkReliefHeader(h)) {
        switch (kind) {
        case 0:
            given = TiltByHeightsDialog(h, rise);
            break;
        case 2:
            given = TiltByThreePoints(rise);
            break;
        case 3:
            given = TiltByAngleDialog(h, rise);
            break;
        // Takes kinds 4 and 5, and passes the kind on because it decides the axis.
        default:
            given = TiltByTwoPoints(kind, rise);
            break;
        }
    }
    // A rise of zero in both directions skips the rebuild, so no undo step is spent and the file
    // is not rewritten. The redraw depends on a successful tilt, whereas the toolbar is refreshed
    // in every case.
    if (given && (rise.X != 0 || rise.Y != 0) && TiltWorkRelief(rise)) RedrawRelief();
    RefreshGraphicsToolbar();
}

// ---- Row shift ----------------------------------------------------------------------------

bool ShiftAlternateRows(int which) {
    return RebuildWorkRelief([&](const TReliefHeader& source, const TReliefRowRead& read,
                                 const TReliefRowWrite& write, TReliefHeader& target,
                                 TProgress& progress) {
        // Calls the overload with the row callbacks, as in ReplaceHeightBand.
        return ShiftAlternateRows(source, which, read, write, target, progress);
    });
}

void ShiftRowsDialog() {
    const int16_t top = ScreenLayout.GraphicArea.top;
    TPopupWindow popup;
    popup.x1 = 0;
    popup.x2 = 336;
    popup.y1 = static_cast<int16_t>(top + 17);
    popup.y2 = static_cast<int16_t>(top + 113);
    popup.lineCount = 7;
    OpenPopup(popup);
    DrawPopupFrame(popup, Text(1336));
    // Turns the popup's pixel position into a text row of 16 pixels, rounding up and adding one:
    // y1 = 57 gives 72 / 16 + 1 = 5.
    const int16_t firstLine = static_cast<int16_t>((popup.y1 + 15) / 16 + 1);
    // Shows texts 446 to 448; the first two return below as the menu entries.
    for (int16_t i = 0; i < 3; ++i)
        WriteCellText(1, static_cast<int16_t>(firstLine + i), Text(static_cast<uint16_t>(446 + i)),
                      261, 274);
    const int entry = ChooseIconMenuEntry(Str255(""), static_cast<int16_t>(popup.x2 + 8), popup.y1,
                                          {{Text(446), nullptr}, {Text(447), nullptr}});
    ClosePopup(popup);
    // Entry 1 shifts the even rows (0) and entry 2 the odd ones (1); other results change nothing.
    if (entry == 1 || entry == 2) ShiftAlternateRows(entry - 1);
    // Runs after a cancelled menu or a failed shift as well.
    RedrawRelief();
}

// ---- The correction menu ------------------------------------------------------------------

void ReliefCorrectionMenu() {
    if (!WorkReliefValid()) return;
    const int entry =
        ChooseIconMenuEntry(Text(1337), Cursor.MouseX, static_cast<int16_t>(Cursor.MouseY - 32),
                            {{Text(1338), nullptr},
                             {Text(1339), nullptr},
                             {Text(1340), nullptr},
                             {Text(1341), nullptr},
                             {Text(1342), nullptr},
                             {Text(1343), nullptr},
                             {Text(1336), nullptr}});
    // Without this wait the click that chose the entry could be taken as the first stroke or pick
    // of the tool.
    WaitMouseRelease();
    switch (entry) {
    case 1: {
        THeightBand band;
        TReliefHeader h{};
        int16_t replacement = 0;
        // The order matters: the sampled band fills the dialog, and the dialog needs the header
        // for its units. A failure at any step leaves the relief unchanged.
        if (!SampleHeightBand(band) || !ReadWorkReliefHeader(h) ||
            !HeightBandDialog(h, band, replacement))
            break;
        // The casts lose nothing, because HeightBandDialog has set both limits from values clamped
        // to 16 bits.
        ReplaceHeightBand(static_cast<int16_t>(band.Low), static_cast<int16_t>(band.High),
                          replacement);
        break;
    }
    // Entries 2 to 6 map to the tilt kinds 4, 5, 2, 0 and 3, so the menu order is not the
    // numbering of the kinds.
    case 2:
        TiltReliefCommand(4);
        break;
    case 3:
        TiltReliefCommand(5);
        break;
    case 4:
        TiltReliefCommand(2);
        break;
    case 5:
        TiltReliefCommand(0);
        break;
    case 6:
        TiltReliefCommand(3);
        break;
    case 7:
        ShiftRowsDialog();
        break;
    default:
        break;
    }
}

} // namespace vumo
