// Points, lines, moves, polylines and free-hand paths; closing and shortening the current path;
// lines by typed lengths, angles and offsets.
#include "construct/Construction_context.h"

#include "construct/ConstructGeometry.h"
#include "construct/InputRoutines.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Snapping.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Prompt n read whole and trimmed.
Str255 PromptText(int16_t n) {
    return GetText(n, -40);
}

// Callers use it again after a marker or a flash, since both leave another pen set.
void LayerPen(const TConstructionContext& c) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(13, c.LayerColour);
}

// Draws records as the view draws a path: moves move, lines draw.
void DrawPathRecords(const std::vector<TVectorRecord>& recs, int16_t colour) {
    // The pen position carries from record to record, so a list should begin with a move. Drawn in
    // the foreground colour, it wipes a path from the screen.
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(13, colour);
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpLine || r.Op == OpLine3D)
            LineToWorld(r.X, r.Y);
        else
            MoveToWorld(r.X, r.Y);
    }
}

// A move written as a new path start, which the path flash and the selection at the end use.
void AppendMove(TConstructionContext& c, const TVectorRecord& p) {
    // The index is read before the write, when the total still equals the position of the new
    // record. PathStart is set first too, so later records can close on it. CurrentPoint is not
    // touched.
    const TVectorRecord r{OpMove, p.X, p.Y, 0.0f};
    c.PathStartIndex = LayerRecordTotal(c);
    c.PathStart = r;
    AppendConstructionRecord(c, r);
}

} // namespace

// ---- Delete and close -------------------------------------------------------------------------

void DeleteLastPath(TConstructionContext& c) {
    WaitMouseRelease();
    const int32_t total = LayerRecordTotal(c);
    if (total <= 0) return;
    // A single record has no line to wipe, so the file is just emptied.
    if (total == 1) {
        TruncateDataFile(c.Handle, 0);
        return;
    }
    // Only the last block is searched for the start of the path. If it holds no move, start stays
    // 0 and the cut is made at the first record of the block.
    const int32_t first = total - std::min<int32_t>(total, kTransferBlock);
    const std::vector<TVectorRecord> tail = ReadLayerRecords(c, first, total - first);
    size_t start = 0;
    for (size_t i = tail.size(); i-- > 0;)
        if (tail[i].Op == OpMove) {
            start = i;
            break;
        }
    // Wiping works on the copy in memory, from the move to the end.
    DrawPathRecords(
        std::vector<TVectorRecord>(tail.begin() + static_cast<std::ptrdiff_t>(start), tail.end()),
        Display.ForegroundColor);
    // The cut falls on the move itself, so it goes too: with first = 0 and the move at 9, records
    // 0 to 8 remain.
    TruncateDataFile(c.Handle, first + static_cast<int32_t>(start));
}

// Removes the last record and wipes its line. With withEndRecord set, an OpEmpty record just
// before it is removed as well.
void DeleteLastRecord(TConstructionContext& c, bool withEndRecord) {
    WaitMouseRelease();
    const int32_t total = LayerRecordTotal(c);
    if (total <= 0) return;
    if (total == 1) {
        TruncateDataFile(c.Handle, 0);
        return;
    }
    // Three records are enough: the last, a possible OpEmpty before it, and the one that then
    // becomes the end of the path.
    const std::vector<TVectorRecord> tail =
        ReadLayerRecords(c, std::max(0, total - 3), std::min(total, 3));
    int32_t keep = total - 1;
    // The end record of an arc or curve goes with the record behind it.
    if (withEndRecord && total > 2 && tail[tail.size() - 2].Op == OpEmpty) keep = total - 2;
    const int32_t tailStart = total - static_cast<int32_t>(tail.size());
    // Turns the file index keep - 1 into an index in tail. With 10 records tailStart is 7: keep =
    // 9 picks tail[1], keep = 8 picks tail[0].
    const TVectorRecord newLast = tail[static_cast<size_t>(keep - 1 - tailStart)];
    TruncateDataFile(c.Handle, keep);
    // The former end is saved because EraseSegment draws from CurrentPoint, which by then has to
    // be the new end.
    const TVectorRecord former = c.CurrentPoint;
    c.CurrentPoint = newLast;
    EraseSegment(c, former);
}

void ClosePath(TConstructionContext& c) {
    // An end that already lies on the start needs no line, so closing twice adds nothing.
    if (SamePoint(c.CurrentPoint, c.PathStart)) return;
    AppendAndDrawSegment(c, TVectorRecord{OpLine, c.PathStart.X, c.PathStart.Y, 0.0f},
                         c.LayerColour);
}

// ---- Single inputs -----------------------------------------------------------------------------

void NewStartPoint(TConstructionContext& c, uint8_t op) {
    const TVectorRecord p = GetConstructionPoint(c, PromptText(32));
    if (c.Buttons != 4) {
        if (op == OpMove)
            AppendMove(c, p);
        else
            AppendConstructionRecord(c, TVectorRecord{op, p.X, p.Y, 0.0f});
    }
    c.CurrentPoint = TVectorRecord{op, p.X, p.Y, 0.0f};
}

void NewStartWithPreview(TConstructionContext& c) {
    const TVectorRecord p = GetConstructionPointRubber(c, Prompt39(32));
    // The band is removed before the segment is drawn, while CurrentPoint is still the point it
    // was drawn from.
    RemoveRubberBand(c);
    if (c.Buttons != 4) ConstructSegment(c, p, OpMove);
}

void SinglePoint(TConstructionContext& c) {
    const TVectorRecord p = GetConstructionPoint(c, Prompt39(32));
    if (c.Buttons == 2) {
        // A single point is stored as a path of no length: a move and a line to the same place.
        AppendMove(c, p);
        AppendConstructionRecord(c, TVectorRecord{OpLine, p.X, p.Y, 0.0f});
        LayerPen(c);
        DrawMarker(7, p.X, p.Y);
    }
    c.CurrentPoint = TVectorRecord{OpLine, p.X, p.Y, 0.0f};
}

void OneLine(TConstructionContext& c) {
    const TVectorRecord p = GetConstructionPoint(c, Prompt39(11));
    if (c.Buttons == 4 || c.Buttons == 0) return;
    // If the first point is the present end, no move is written and the line continues that path.
    // Op 0 means an empty layer, where the coordinates of CurrentPoint say nothing and a move is
    // needed in any case.
    if (!SamePoint(p, c.CurrentPoint) || c.CurrentPoint.Op == 0) {
        AppendMove(c, p);
        c.CurrentPoint = c.PathStart;
    }
    // The click and the text of the first point must not count for the second: a held button would
    // end that input at once, and typed coordinates would be read again.
    WaitMouseRelease();
    c.CommandLine = Str255();
    const TVectorRecord e = GetConstructionPointRubber(c, Prompt39(12));
    RemoveRubberBand(c);
    // A cancel or a line of no length writes nothing more; a move written for the first point
    // stays in the layer.
    if (c.Buttons == 4 || SamePoint(e, c.CurrentPoint)) return;
    LayerPen(c);
    AppendAndDrawSegment(c, TVectorRecord{OpLine, e.X, e.Y, 0.0f}, c.LayerColour);
}

void Polyline(TConstructionContext& c) {
    const Str255 prompt = Prompt39(32);
    const TVectorRecord p = GetConstructionPoint(c, prompt);
    if (c.Buttons != 2) return;
    // Starting on the present end continues that path with a line record there; anywhere else a
    // move begins a new path.
    if (SamePoint(p, c.CurrentPoint)) {
        AppendConstructionRecord(c, TVectorRecord{OpLine, p.X, p.Y, 0.0f});
        c.CurrentPoint = TVectorRecord{OpLine, p.X, p.Y, 0.0f};
    } else {
        AppendMove(c, p);
        c.CurrentPoint = c.PathStart;
    }
    do {
        WaitMouseRelease();
        c.CommandLine = Str255();
        const TVectorRecord q = GetConstructionPointRubber(c, prompt);
        RemoveRubberBand(c);
        // Buttons other than 2 and 4 add nothing and lead to the next pass.
        if (c.Buttons == 2) {
            ConstructSegment(c, q, OpLine);
            // ConstructSegment leaves CurrentPoint alone, so it is moved on here, after the band
            // is gone, to be the start of the next line.
            c.CurrentPoint = TVectorRecord{OpLine, q.X, q.Y, 0.0f};
        }
    } while (c.Buttons != 4);
}

void LineOrMoveByButton(TConstructionContext& c) {
    // An empty layer has no end to draw from. Both buttons then set a start, and the input runs
    // without a rubber band.
    const bool empty = c.RecordCount == 0;
    const Str255 prompt = Str255(GetText(32, -39).view()) +
                          (empty ? " <L>,<R> = PosA, " : " <L> = PosE, <R> = PosA, ") +
                          GetText(371, -17).view() + ":";
    const TVectorRecord p = GetConstructionPoint(c, prompt, !empty);
    RemoveRubberBand(c);
    uint8_t op = 0;
    if (c.Buttons == 2) {
        op = empty ? OpMove : OpLine;
    } else if (c.Buttons == 4) {
        // Button 4 can come from the mouse or from a key. An extended key is mapped to 255, so its
        // code cannot be mistaken for Esc (27) or N, which do cancel.
        const uint8_t key = Track.ExtendedKey == 0 ? Track.KeyCode : 255;
        if (key == 27 || key == 'N') return;
        // The right button sets a new start; the construction does not end as cancelled.
        op = OpMove;
        // Both the context and the window state are changed, because the dispatcher would take a
        // remaining 4 as a cancel and select the path.
        c.Buttons = 2;
        Win.MouseButtons = 2;
    }
    if (op == OpLine)
        ConstructSegment(c, p, OpLine);
    else if (op == OpMove)
        AppendMove(c, p);
}

// Letters typed on the command line act as buttons: A makes the point a new start, E takes it as
// it is, S goes back to the path start. Coordinates may follow A or E directly.
void LineOrMoveByLetter(TConstructionContext& c) {
    const bool empty = c.RecordCount == 0;
    uint8_t op = empty ? OpMove : OpLine;
    if (empty) c.CurrentPoint = MousePoint();
    const Str255 prompt = Str255(GetText(32, -39).view()) +
                          (empty ? ", <L> = PosA:" : " <L>,<E> = PosE, <A> = PosA:");
    BeginInput(c, prompt);
    c.BandShown = false;
    if (op == OpLine) MoveRubberBand(c, MousePoint());
    bool toStart = false, sTyped = false;
    do {
        InputStep(c);
        if (op == OpLine && (RepaintRequested() || MouseMoved(c))) MoveRubberBand(c, MousePoint());
        // In a do-while loop, continue goes to the condition, so a button pressed without any text
        // still ends the loop.
        if (c.CommandLine.Length() == 0) continue;
        const char first = c.CommandLine[1];
        // Takes the letter off so that the rest can be parsed: "A10,20" becomes "10,20".
        const auto dropFirst = [&] { c.CommandLine = Str255(c.CommandLine.view().substr(1)); };
        if (first == 'A' || first == 'a') {
            dropFirst();
            c.Buttons = 2;
            op = OpMove;
        } else if (first == 'E' || first == 'e') {
            dropFirst();
            c.Buttons = 2;
        } else if (first == 'S' || first == 's') {
            dropFirst();
            // On an empty layer there is no path to close, so S is removed from the line and the
            // input goes on.
            if (op == OpLine) {
                sTyped = true;
                // False when the path already ends on its start. sTyped then leads to the return
                // below instead of a point at the mouse.
                toStart = !SamePoint(c.CurrentPoint, c.PathStart);
                c.Buttons = 2;
            }
        }
    } while (c.Buttons == 0);
    // A letter has set just c.Buttons; this brings the window state into line with it.
    Win.MouseButtons = c.Buttons;
    RemoveRubberBand(c);
    if (c.Buttons == 4) return;
    TVectorRecord target{};
    // Typed coordinates come before the path start, and the path start before the mouse.
    if (ParseCommandLine(c) == 2)
        target = TVectorRecord{OpLine, c.Parsed.p[0].X, c.Parsed.p[0].Y, 0.0f};
    else if (toStart)
        target = TVectorRecord{OpLine, c.PathStart.X, c.PathStart.Y, 0.0f};
    else if (!sTyped)
        target = SnappedMousePoint(c);
    else
        return; // the path ends where it started: nothing to close
    if (op == OpLine) {
        DrawPlusMarker(target);
        ConstructSegment(c, target, OpLine);
    } else {
        AppendMove(c, target);
    }
}

// Takes a line end with an optional height, as typed numbers or through EditPointXYZ.
void PointWithZ(TConstructionContext& c) {
    BeginInput(c, Prompt39(1636));
    c.BandShown = false;
    MoveRubberBand(c, MousePoint());
    do {
        InputStep(c);
        if (RepaintRequested() || MouseMoved(c)) MoveRubberBand(c, MousePoint());
    } while (c.Buttons == 0);
    RemoveRubberBand(c);
    if (c.Buttons != 2) return;
    TVectorRecord r{OpLine, 0, 0, 0};
    const uint8_t count = ParseCommandLine(c);
    // "10,20" gives a flat line to that point. "10,20,5" gives an OpLine3D record with Z = 5, read
    // from p[1].X. Without usable numbers the snapped mouse point goes through EditPointXYZ first.
    if (count == 2) {
        r = TVectorRecord{OpLine, c.Parsed.p[0].X, c.Parsed.p[0].Y, 0.0f};
    } else if (count == 3) {
        r = TVectorRecord{OpLine3D, c.Parsed.p[0].X, c.Parsed.p[0].Y, c.Parsed.p[1].X};
    } else {
        const TVectorRecord m = SnappedMousePoint(c);
        r = TVectorRecord{OpLine, m.X, m.Y, 0.0f};
        EditPointXYZ(r);
    }
    HideMouseCursor();
    DrawPlusMarker(r);
    // A repeated point with the same op is not written, even if its Z differs.
    if (r.Op != c.CurrentPoint.Op || !SamePoint(r, c.CurrentPoint)) {
        AppendConstructionRecordZ(c, r.Op, r.X, r.Y, r.Z);
        // The marker, and the flash if the path was closed, have changed the pen.
        LayerPen(c);
        MoveToWorld(c.CurrentPoint.X, c.CurrentPoint.Y);
        LineToWorld(r.X, r.Y);
    }
}

// ---- Lines by typed values
// ------------------------------------------------------------------------

void LineByValues(TConstructionContext& c, int kind, uint8_t op) {
    static const int16_t kPrompts[7] = {20, 21, 23, 1717, 1718, 1719, 1720};
    const float x0 = c.CurrentPoint.X, y0 = c.CurrentPoint.Y;
    // Kind 3 turns the mouse point into a 15 degree direction as seen from the current point.
    // Preview and accepted point both go through here, so they agree.
    const auto target = [&](const TVectorRecord& m) {
        TVectorRecord t = m;
        if (kind == 3) {
            float x = t.X, y = t.Y;
            SnapTo15Degrees(x0, y0, x, y);
            t.X = x, t.Y = y;
        }
        return t;
    };
    // The first three prompts are read through Prompt39, the others through PromptText; the table
    // is indexed by kind - 1.
    BeginInput(c, kind <= 3 ? Prompt39(static_cast<uint16_t>(kPrompts[kind - 1]))
                            : PromptText(kPrompts[kind - 1]));
    c.BandShown = false;
    MoveRubberBand(c, target(MousePoint()));
    do {
        InputStep(c);
        if (RepaintRequested() || MouseMoved(c)) {
            const TVectorRecord t = target(MousePoint());
            MoveRubberBand(c, t);
            // The readout follows the previewed target, not the raw mouse: a target 3 right and 4
            // up of the start shows dx 3, dy 4 and R 5.
            const float dx = t.X - x0, dy = t.Y - y0;
            ShowReadout(Str255("dx=") + Num3(dx).view() + " dy=" + Num3(dy).view() +
                        " R=" + Num3(static_cast<float>(std::hypot(dx, dy))).view() +
                        " Wi=" + Num3(ReadoutAngle(dx, dy)).view());
        }
    } while (c.Buttons == 0);
    RemoveRubberBand(c);
    if (c.Buttons == 4) return;
    TVectorRecord p{};
    if (ParseCommandLine(c) == 2) {
        const float values[2] = {c.Parsed.p[0].X, c.Parsed.p[0].Y};
        float x = 0, y = 0;
        // The values are relative to the current point. For kind 4 a radius of 5 with dX 3 fits dY
        // 4 as well as -4, so the numbers alone do not fix the point; the offset of the mouse is
        // passed along with them.
        if (!LineByValuesPoint(kind, x0, y0, values, View.MouseWorldPoint.X - x0,
                               View.MouseWorldPoint.Y - y0, x, y)) {
            c.Buttons = 4; // the values give no point: as cancelled
            return;
        }
        p = TVectorRecord{OpLine, x, y, 0.0f};
    } else {
        // Kind 3 does without the element snap, which could pull the point off its 15 degree
        // direction.
        p = kind == 3 ? target(MousePoint()) : SnappedMousePoint(c);
    }
    ConstructSegment(c, p, op);
}

void LinesByValuesMenu(TConstructionContext& c) {
    struct TEntry {
        const char* text;
        const char* key;
        int kind;
        uint8_t op;
    };
    // The texts ending in A set a new start (OpMove), those ending in E draw a line (OpLine). The
    // kind is the one LineByValues expects.
    static const TEntry kEntries[8] = {
        {"dX,dY A", "GeradeXYA", 1, OpMove},  {"dX,dY E", "GERADXY", 1, OpLine},
        {"R,Wi E", "GERADRW", 2, OpLine},     {"15\xB0 R,Wi E", "GERAD15", 3, OpLine},
        {"R,dX E", "GeradeRXE", 4, OpLine},   {"R,dY E", "GeradeRYE", 5, OpLine},
        {"Wi,dX E", "GeradeWiXE", 6, OpLine}, {"Wi,dY E", "GeradeWiYE", 7, OpLine},
    };
    TIconMenu m = MenuAtMouse(1721);
    for (int i = 0; i < 8; ++i) {
        m.texts[i] = ShortString<49>(kEntries[i].text);
        m.keys[i] = ShortString<20>(kEntries[i].key);
    }
    ShowIconMenu(m);
    // The menu counts its entries from 1; a result outside 1 to 8 means nothing was chosen.
    if (m.result < 1 || m.result > 8) return;
    // The click that chose the entry must not be taken as the point of the construction.
    WaitMouseRelease();
    const TEntry& e = kEntries[m.result - 1];
    LineByValues(c, e.kind, e.op);
}

// ---- Free-hand paths ---------------------------------------------------------------------------

void DrawFreehandPath(std::string_view file, uint16_t flags, uint8_t& closed) {
    closed = 0;
    uint16_t h = 0;
    OpenDataFile(file, FileTypeVector + 1, h, 2);
    if (h == 0) return;
    ShowPrompt(GetText(490, -19));
    std::vector<TVectorRecord> path;
    // Each point goes to the file and to a copy in memory, which is used later to wipe the raw
    // path.
    const auto put = [&](const TVectorRecord& r) {
        uint16_t done = 0;
        WriteDataRecordsFrom(h, &r, 1, done);
        path.push_back(r);
    };
    // Waits for the press that begins the path; a button already down ends the wait after one
    // pass.
    do TrackMouseInView();
    while (GetMouseButtons() == 0);
    TVectorRecord prev = MousePoint();
    prev.Op = OpMove;
    put(prev);
    const TVectorRecord start = prev;
    // The path has to leave the circle around its start before a return can close it. Without this
    // the second sample, still close to the start, would end the recording.
    bool armed = false;
    const int16_t colour = CurrentLayerColour();
    while (GetMouseButtons() != 0 && !closed) {
        TrackMouseInView();
        if (GetMouseButtons() == 0) break;
        TVectorRecord p = MousePoint();
        if (Params.PickRadius == 0) {
            TH2RRecord g{0, p.X, p.Y};
            SnapToGuideLines(g);
            p.X = g.X, p.Y = g.Y;
        }
        // The pick radius in world units, at least 8 pixels as for the start snap. The lower limit
        // on the scale avoids a division by zero.
        const float r = std::max<int>(Params.PickRadius, 8) / std::max(View.ViewScaleX, 1e-6f);
        if (DistanceXY(p, start) < r) {
            if (armed) {
                // The last point is set exactly on the start, so no gap remains.
                p.X = start.X, p.Y = start.Y;
                closed = 1;
            }
        } else {
            armed = true;
        }
        // A mouse at rest gives the same point again and again; those samples are not recorded.
        if (!SamePointXY(p, prev)) {
            const TVectorRecord line{OpLine, p.X, p.Y, 0.0f};
            put(line);
            if (flags & 1) {
                HideMouseCursor();
                SetDrawModeColour(13, colour);
                MoveToWorld(prev.X, prev.Y);
                LineToWorld(line.X, line.Y);
            }
            prev = line;
        }
    }
    // Closed before the rebuild, which works on the file by name.
    CloseDataFile(h);
    Win.MouseButtons = 0;
    // Wipes the raw path; FreehandPath draws the final one as it copies it into the layer.
    DrawPathRecords(path, Display.ForegroundColor);
    // A lone start point has nothing to rebuild.
    if ((flags & 2) && path.size() > 1) {
        const Str255 rebuilt = WorkFile(kVekAR2);
        TScreenProgress rebuildProgress;
        // 2 / ViewScaleX is two pixels in world units: 0.5 at a scale of 4. What is rebuilt
        // therefore depends on the zoom at the time of drawing.
        PutPendingError(RebuildPathCorners(file, rebuilt.view(), RebuildNoProgress | RebuildLines,
                                           kTwoPiF, 2.0f / std::max(View.ViewScaleX, 1e-6f),
                                           10000.0f, rebuildProgress));
        // The rebuilt path takes the name of the recording, so the caller reads the same file with
        // or without the rebuild.
        RenameFileIfExists(rebuilt.view(), file);
    }
}

void FreehandPath(TConstructionContext& c) {
    // The selection file serves as the buffer for the recording, which is then copied into the
    // layer.
    const Str255 file = SelectionFileName();
    uint8_t closed = 0;
    DrawFreehandPath(file.view(), 3, closed);
    // Taken before the first append, so it points to the move that begins the copied path.
    c.PathStartIndex = LayerRecordTotal(c);
    uint16_t h = 0;
    OpenDataFile(file.view(), FileTypeVector, h, 0);
    if (h == 0) return;
    // A recording of one record is just a start point and is not copied.
    if (DataFileSize(h) > 1) {
        LayerPen(c);
        std::vector<TVectorRecord> block(1000);
        uint16_t got = 0;
        do {
            ReadDataRecordsTo(h, block.data(), 1000, got);
            for (uint16_t i = 0; i < got; ++i) {
                const TVectorRecord& r = block[i];
                // Only moves and lines are taken over.
                if (r.Op != OpLine && r.Op != OpLine3D && r.Op != OpMove) continue;
                // Set before the record is written, so the lines after it can be recognised as
                // closing the path.
                if (r.Op == OpMove) c.PathStart = r;
                AppendConstructionRecordZ(c, r.Op, r.X, r.Y, r.Z);
                // Writing a closing record flashes the path and changes the pen, so it is set
                // again before each drawing step.
                LayerPen(c);
                if (r.Op == OpMove)
                    MoveToWorld(r.X, r.Y);
                else
                    LineToWorld(r.X, r.Y);
            }
        } while (got == 1000);
    }
    CloseDataFile(h);
    // The recording is in the layer now; the selection file is left empty.
    CreateEmptyFile(file.view());
    // ClosedByWrite belongs to the last record written. If that one closed the path, the flash has
    // already run; this line covers a closed recording whose last record did not land on the
    // start.
    if (closed && !c.ClosedByWrite) FlashLastPath(c);
}

} // namespace vumo
