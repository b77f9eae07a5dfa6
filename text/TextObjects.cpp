/*
 * Lets the user mark text lines of the store and change them together. LoadTextObjectTable must
 * run first: it reads the store into a table with one entry per line, holding frame, reference
 * point and two flags. Marking sets a flag, adds the line number to the Marked list and draws the
 * mark in exclusive-or. The editing functions then walk that list, read the stored line, change
 * it, compute its frame again where the shape may differ, and write both back. Table, list and
 * screen must stay in step, because a mark is removed by drawing it again from the same entry.
 */
#include "text/TextObjects.h"

#include "kernel/fonts/HZE_render.h"
#include "kernel/fonts/TextLineOutput.h"
#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "text/TextFrameHooks.h"
#include "text/TextGeometry.h"
#include "text/TextProperties.h"
#include "text/TextSettings.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Snapping.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vumo {

TTextObjectState TextObjects;
VUMO_STATE(TextObjects, Drawing);

namespace {

// 13 serves here both as the mark colour and, in kCopy, as a raster mode. SetDrawModeColour takes
// the mode first and the colour second.
constexpr int16_t kMarkColour = 13, kPointColour = 3;
constexpr int kXor = 7, kCopy = 13;

TTextObjectEntry* Entry(int32_t n) {
    if (n < 1 || n > static_cast<int32_t>(TextObjects.Entries.size())) return nullptr;
    return &TextObjects.Entries[static_cast<size_t>(n - 1)];
}

void ReadLine(int32_t n, TTextLine& line) {
    LoadTextLineParams(n, line);
}

// Parameter part and the entry's frame back into the store (the mark bytes are not written).
void WriteLine(int32_t n, const TTextLine& line) {
    // The frame written is the one in the table, not line.Frame. After a change that alters the
    // shape, RecomputeFrame therefore has to run before WriteLine, or the old frame is stored with
    // the new parameters.
    TTextFrame frame;
    if (const TTextObjectEntry* e = Entry(n)) frame = e->Frame;
    frame.Reserved[0] = frame.Reserved[1] = 0;
    WriteTextLine(n, line, frame);
}

// The outline of a line's frame in the given raster mode: the two arcs of a line on a circle,
// else the polygon of its corners.
void DrawOutline(const TTextFrame& frame, int mode, int16_t colour) {
    // DrawTextFrame shows outlines only while TextOutline is set, so the flag is forced on for
    // this one call and the previous setting put back.
    const uint8_t keep = TextLayout.TextOutline;
    TextLayout.TextOutline = 1;
    DrawTextFrame(frame, mode, colour);
    TextLayout.TextOutline = keep;
}

// Outline and cross both go on in exclusive-or, so a second call with the same entry and colour
// takes them away. A caller that changes the frame or the point must call this before the change
// and again after it.
void DrawMark(const TTextObjectEntry& e, int16_t colour) {
    DrawOutline(e.Frame, kXor, colour);
    SetDrawModeColour(kXor, colour);
    DrawMarker(9, e.X, e.Y);
    ResetDrawMode();
}

// Drawn in kCopy, so unlike a mark it does not vanish when drawn a second time.
void DrawPoint(const TTextObjectEntry& e) {
    SetDrawModeColour(kCopy, kPointColour);
    DrawMarker(9, e.X, e.Y);
    ResetDrawMode();
}

// The frame of the line computed again into its entry, drawn in the colour when asked.
// The parameter part stays as it is (the layout fills in computed widths on its copy).
void RecomputeFrame(int32_t n, const TTextLine& line, bool draw, int16_t colour) {
    TTextObjectEntry* e = Entry(n);
    if (!e) return;
    // The two flag bytes live inside the frame that is about to be replaced. They are saved here
    // and put back below, otherwise a recomputed line would lose its marked and present state.
    const uint8_t marked = e->Frame.Reserved[0], present = e->Frame.Reserved[1];
    TTextLine copy = line;
    ClearTextLineExtra(copy.Frame);
    ComputeTextLineFrame(TextStore.DrawingHeader, copy, copy.Frame, kXor, colour, draw);
    e->Frame = copy.Frame;
    e->Frame.Reserved[0] = marked;
    e->Frame.Reserved[1] = present;
}

void DrawTextObjectMarkers() {
    for (size_t i = 0; i < TextObjects.Entries.size(); ++i) {
        const TTextObjectEntry& e = TextObjects.Entries[i];
        // Reserved[1] says that the line has a usable text, Reserved[0] that it is marked. Marked
        // lines are left to the loop below, which draws their cross together with the outline.
        if (e.Frame.Reserved[1] && !e.Frame.Reserved[0]) DrawPoint(e);
    }
    for (uint16_t n : TextObjects.Marked)
        if (const TTextObjectEntry* e = Entry(n)) DrawMark(*e, kMarkColour);
}

} // namespace

// Returns true when there is nothing to work on, after telling the user by error box or plain
// message, so a command can stop on that result.
bool NoTextObjectMarked(bool errorBox) {
    if (!TextObjects.Marked.empty()) return false;
    if (errorBox)
        ShowErrorByNumber(1249);
    else
        ShowInfo(GetText(1249, -39));
    return true;
}

void RedrawTextObjects() {
    // The view is redrawn before the markers. The marks are exclusive-or drawings and need a view
    // without the old ones, or they would cancel them.
    RedrawViewKind(2);
    DrawTextObjectMarkers();
}

bool TextObjectMarked(int32_t n) {
    const TTextObjectEntry* e = Entry(n);
    return e && e->Frame.Reserved[0] != 0;
}

bool TextObjectPresent(int32_t n) {
    const TTextObjectEntry* e = Entry(n);
    return e && e->Frame.Reserved[1] != 0;
}

// Rebuilds the table from the store and drops the marks. NoLines stays 1 unless the header gives a
// count above zero. A missing file or one shorter than the header leaves the table empty.
void LoadTextObjectTable() {
    TextObjects.Marked.clear();
    TextObjects.Entries.clear();
    TextObjects.NoLines = 1;
    std::string bytes;
    if (!LoadBytes(TextLineFileName().view(), bytes) ||
        bytes.size() < static_cast<size_t>(kTextHeaderSize))
        return;
    LoadTextHeader();
    const int16_t stored = TextStore.DrawingHeader.LineCount; // the header is packed
    const int32_t count = std::min<int32_t>(std::max<int16_t>(stored, 0), kMaxTextLines);
    if (count <= 0) return;
    TextObjects.NoLines = 0;
    // Lines that are skipped below keep an empty entry without the present flag, so entry n - 1
    // still belongs to store line n.
    TextObjects.Entries.resize(static_cast<size_t>(count));
    for (int32_t n = 1; n <= count; ++n) {
        TTextObjectEntry& e = TextObjects.Entries[static_cast<size_t>(n - 1)];
        TTextLine line;
        const size_t pos = static_cast<size_t>(kTextHeaderSize) +
                           static_cast<size_t>(n - 1) * static_cast<size_t>(kTextLineSize);
        // A line that cannot be read whole counts as one without a text.
        if (bytes.size() < pos + static_cast<size_t>(kTextLineSize)) continue;
        std::memcpy(static_cast<void*>(&line), bytes.data() + pos, sizeof line);
        if (line.Text.len == 0 || TextLineParamsInvalid(line)) continue;
        // Set before RecomputeFrame, which carries the flag over into the new frame.
        e.Frame.Reserved[1] = 1;
        RecomputeFrame(n, line, true, Display.ForegroundColor);
        e.Frame.Reserved[1] = 1;
        e.X = line.X;
        e.Y = line.Y;
        DrawPoint(e);
    }
}

void MarkTextObject(int32_t n) {
    TTextObjectEntry* e = Entry(n);
    // A line already marked is left alone. Marking it twice would enter it twice in the list, and
    // the second exclusive-or drawing would erase its mark.
    if (!e || e->Frame.Reserved[0]) return;
    e->Frame.Reserved[0] = 1;
    TextObjects.Marked.push_back(static_cast<uint16_t>(n));
    DrawMark(*e, kMarkColour);
}

// Looks for the nearest reference point among present, unmarked lines and returns its number, or 0
// if none lies closer than radius. The comparison is strict: a point exactly at the radius is not
// found, and of two equally distant ones the lower number wins.
int32_t NearestTextObject(float x, float y, float radius) {
    int32_t best = 0;
    double bestDistance = radius;
    for (size_t i = 0; i < TextObjects.Entries.size(); ++i) {
        const TTextObjectEntry& e = TextObjects.Entries[i];
        if (!e.Frame.Reserved[1] || e.Frame.Reserved[0]) continue;
        const double d = std::hypot(e.X - x, e.Y - y);
        if (d < bestDistance) bestDistance = d, best = static_cast<int32_t>(i + 1);
    }
    return best;
}

void MarkTextObjectsInRect(float x1, float y1, float x2, float y2) {
    // The corners may come in any order. A line counts by its reference point alone, edges
    // included, even when its frame reaches outside the rectangle.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (size_t i = 0; i < TextObjects.Entries.size(); ++i) {
        const TTextObjectEntry& e = TextObjects.Entries[i];
        if (e.Frame.Reserved[1] && !e.Frame.Reserved[0] && e.X >= x1 && e.X <= x2 && e.Y >= y1 &&
            e.Y <= y2)
            MarkTextObject(static_cast<int32_t>(i + 1));
    }
}

void MarkAllTextObjects() {
    for (size_t i = 0; i < TextObjects.Entries.size(); ++i)
        if (TextObjects.Entries[i].Frame.Reserved[1]) MarkTextObject(static_cast<int32_t>(i + 1));
}

void UnmarkAllTextObjects() {
    for (uint16_t n : TextObjects.Marked) {
        TTextObjectEntry* e = Entry(n);
        if (!e) continue;
        e->Frame.Reserved[0] = 0;
        // The first drawing takes the mark off, the second puts outline and cross on again in the
        // point colour.
        DrawMark(*e, kMarkColour);
        DrawMark(*e, kPointColour);
    }
    TextObjects.Marked.clear();
}

// Deleting only empties the text. The line keeps its place in the store, so the numbers of the
// other lines and the remaining entries of the list stay valid during the loop.
void DeleteMarkedTextObjects() {
    SaveUndoSnapshot(UndoTextLines);
    for (uint16_t n : TextObjects.Marked) {
        TTextObjectEntry* e = Entry(n);
        if (!e) continue;
        // The mark has to go while the entry still holds the frame it was drawn from; the entry is
        // reset further down.
        DrawMark(*e, kMarkColour);
        TTextLine line;
        ReadLine(n, line);
        line.Text = "";
        *e = TTextObjectEntry{};
        WriteLine(n, line);
    }
    TextObjects.Marked.clear();
    RedrawTextObjects();
}

void MirrorMarkedTextObjects() {
    SaveUndoSnapshot(UndoTextLines);
    for (uint16_t n : TextObjects.Marked) {
        TTextObjectEntry* e = Entry(n);
        if (!e) continue;
        DrawMark(*e, kMarkColour);
        TTextLine line;
        ReadLine(n, line);
        // Width factor and length change sign together while the reference point stays, so a
        // factor of 0.8 becomes -0.8 and mirroring twice gives the old values back.
        line.WidthFactor = -line.WidthFactor;
        line.Length = -line.Length;
        RecomputeFrame(n, line, false, 0);
        WriteLine(n, line);
    }
    RedrawTextObjects();
}

// Moves only the table entries and their marks on the screen, which suits a preview. The store
// still holds the old positions until StoreMarkedTextPositions runs.
void ShiftMarkedTextFrames(float dx, float dy) {
    for (uint16_t n : TextObjects.Marked) {
        TTextObjectEntry* e = Entry(n);
        if (!e) continue;
        DrawMark(*e, kMarkColour);
        TTextFrame& f = e->Frame;
        f.P1X += dx, f.P2X += dx, f.P3X += dx, f.P4X += dx;
        f.P1Y += dy, f.P2Y += dy, f.P3Y += dy, f.P4Y += dy;
        e->X += dx;
        e->Y += dy;
        DrawMark(*e, kMarkColour);
    }
}

// Second half of a move: takes the reference points that ShiftMarkedTextFrames left in the table
// into the store. It takes no undo snapshot, so the caller has to do that beforehand.
void StoreMarkedTextPositions() {
    for (uint16_t n : TextObjects.Marked) {
        TTextObjectEntry* e = Entry(n);
        if (!e) continue;
        TTextLine line;
        ReadLine(n, line);
        line.X = e->X;
        line.Y = e->Y;
        // A line on an arc keeps its frame only as moved; others are computed again.
        RecomputeFrame(n, line, false, 0);
        WriteLine(n, line);
    }
}

void AlignMarkedTextObjectsAt(uint8_t mode, float value) {
    SaveUndoSnapshot(UndoTextLines);
    for (uint16_t n : TextObjects.Marked) {
        const TTextObjectEntry* e = Entry(n);
        if (!e) continue;
        // Mode 1 brings the reference point to value in X, mode 2 in Y; the other offset is 0.
        // With mode 1, value 120 and a point at X 100, the line moves by 20.
        const float dx = mode == 1 ? value - e->X : 0, dy = mode == 2 ? value - e->Y : 0;
        const std::vector<uint16_t> keep = TextObjects.Marked;
        TextObjects.Marked = {n};
        ShiftMarkedTextFrames(dx, dy);
        TextObjects.Marked = keep;
    }
    StoreMarkedTextPositions();
    RedrawTextObjects();
}

// Copies only the properties whose Changed flag, 1 to 14, is set. Returns false without touching a
// line if no flag is set and the height factor is exactly 1. Undo snapshot and redraw are left to
// the caller.
bool ApplyTextPropertyChanges(const TTextPropertyTemplate& t) {
    bool any = t.HeightFactor != 1.0f;
    for (int i = 1; i <= 14; ++i) any = any || t.Changed[i] != 0;
    if (!any) return false;
    const TTextLine& s = t.Line;
    TTextLine previous;
    bool havePrevious = false;
    for (uint16_t n : TextObjects.Marked) {
        TTextObjectEntry* e = Entry(n);
        if (!e) continue;
        DrawMark(*e, kMarkColour);
        TTextLine line;
        ReadLine(n, line);
        if (t.Changed[1]) line.FontName = s.FontName;
        if (t.Changed[2]) line.CaseMode = s.CaseMode;
        if (t.Changed[3]) line.Height = s.Height;
        if (t.Changed[4]) line.WidthMode = s.WidthMode;
        if (t.Changed[5]) line.WidthFactor = s.WidthFactor;
        if (t.Changed[6]) line.Length = s.Length;
        if (t.Changed[7]) line.Slant = s.Slant;
        if (t.Changed[8]) line.Spacing = s.Spacing;
        if (t.Changed[9]) line.Alignment = s.Alignment;
        if (t.Changed[10]) line.ArcRadius = s.ArcRadius;
        if (t.Changed[11]) line.Angle = s.Angle;
        if (t.Changed[12]) line.Direction = s.Direction;
        if (t.Changed[13]) line.LinePitch = s.LinePitch;
        if (t.Changed[14]) line.Layer = s.Layer;
        // The factor works on the height after a possible replacement: a new height of 5 with
        // factor 2 gives 10. The result never falls below kMinTextHeight.
        line.Height = std::max(line.Height * t.HeightFactor, kMinTextHeight);
        // A changed line pitch sets the marked lines below one another in the order in which they
        // were marked. The first one stays where it is, and each later one follows the line
        // handled before it, with that line's changes already applied.
        if (t.Changed[13] && havePrevious) {
            PlaceBelow(previous, line);
            e->X = line.X;
            e->Y = line.Y;
        }
        RepairTextLine(line);
        previous = line;
        havePrevious = true;
        RecomputeFrame(n, line, false, 0);
        DrawMark(*e, kMarkColour);
        WriteLine(n, line);
    }
    return true;
}

TFontsByHeight LoadFontsByHeight() {
    TFontsByHeight f;
    f.Font1 = f.Font2 = f.Font3 = ShortString<12>("G1500010.HZE");
    // The stored group is taken whole or not at all. Fonts 2 and 3 may be empty, but a length
    // above the 12 characters the strings can hold rejects the group.
    const TFontsByHeight stored = ReadGroup<TTextSettings>().Fonts;
    // A group never written holds zeros: the defaults stand then.
    if (stored.Height1 > 0 && stored.Font1.len > 0 && stored.Font1.len <= 12 &&
        stored.Font2.len <= 12 && stored.Font3.len <= 12)
        f = stored;
    return f;
}

void StoreFontsByHeight(const TFontsByHeight& fonts) {
    // The group is read first so that its other settings survive when only the fonts are replaced.
    TTextSettings settings = ReadGroup<TTextSettings>();
    settings.Fonts = fonts;
    WriteGroup(settings);
}

void AssignFontsToMarked(const TFontsByHeight& fonts) {
    SaveUndoSnapshot(UndoTextLines);
    for (uint16_t n : TextObjects.Marked) {
        TTextObjectEntry* e = Entry(n);
        if (!e) continue;
        TTextLine line;
        ReadLine(n, line);
        // The limits are inclusive and tested in order. With limits 3 and 6, a height of 3 gets
        // Font1, 5 gets Font2 and 7 gets Font3.
        line.FontName = line.Height <= fonts.Height1   ? fonts.Font1
                        : line.Height <= fonts.Height2 ? fonts.Font2
                                                       : fonts.Font3;
        RecomputeFrame(n, line, false, 0);
        WriteLine(n, line);
    }
    RedrawTextObjects();
}

// Returns true if at least one line changed its layer; lines already on it are not written again.
// Undo snapshot and redraw are left to the caller.
bool MoveMarkedTextToLayer(int16_t layer) {
    bool changed = false;
    for (uint16_t n : TextObjects.Marked) {
        TTextLine line;
        ReadLine(n, line);
        if (line.Layer == static_cast<uint16_t>(layer)) continue;
        line.Layer = static_cast<uint16_t>(layer);
        WriteLine(n, line);
        changed = true;
    }
    return changed;
}

void ConvertMarkedTextLines(bool deleteLines, int16_t target) {
    // The snapshot covers the layers as well as the text lines, since records are added to the
    // former and the latter may be emptied.
    SaveUndoSnapshot(UndoAllLayers | UndoTextLines);
    HideMouseCursor();
    LoadTextHeader();
    for (uint16_t n : TextObjects.Marked) {
        TTextObjectEntry* e = Entry(n);
        if (!e) continue;
        TTextLine line;
        ReadLine(n, line);
        if (line.Text.len == 0) continue;
        // A target of -1000 or less means that each line goes to its own layer; a higher value
        // sends them all to that one layer.
        const int16_t layer = target <= -1000 ? static_cast<int16_t>(line.Layer) : target;
        const int16_t colour = deleteLines ? Display.ForegroundColor : kMarkColour;
        RenderTextLineIntoLayer(line, layer);
        RecomputeFrame(n, line, true, colour);
        if (deleteLines) {
            line.Text = "";
            *e = TTextObjectEntry{};
            WriteLine(n, line);
        }
    }
    if (deleteLines) TextObjects.Marked.clear();
    RefreshAllLayerCounts();
    RedrawTextObjects();
}

// Finds the middle of the box around the drawn strokes of the marked lines, not around their
// frames. X values from 10 to 30 give 20. Returns false and leaves x and y alone when no record
// was produced.
bool MarkedTextCentre(float& x, float& y) {
    // The box starts inside out, so the first point sets all four sides, and x1 > x2 at the end
    // means there was no point.
    float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
    for (uint16_t n : TextObjects.Marked) {
        TTextLine line;
        ReadLine(n, line);
        if (line.Text.len == 0) continue;
        ClearTextLineExtra(line.Frame);
        ComputeTextLineFrame(TextStore.DrawingHeader, line, line.Frame, kCopy, 0, false);
        TRecordArray records;
        RenderTextLine(TextStore.DrawingHeader, line, line.Frame, TRecordTarget{0, &records});
        for (int32_t i = 0; i < records.Count; ++i) {
            const TVectorRecord& r = records.Items[i];
            // The plus sign makes a float value of the field, so std::min and std::max refer to a
            // copy and not to the record itself.
            x1 = std::min(x1, +r.X), x2 = std::max(x2, +r.X);
            y1 = std::min(y1, +r.Y), y2 = std::max(y2, +r.Y);
        }
        FreeRecordArray(records);
    }
    if (x1 > x2) return false;
    x = (x1 + x2) / 2;
    y = (y1 + y2) / 2;
    return true;
}

// Drops the clearly larger offset and keeps the smaller one. From 30 and 10 the X offset becomes 0
// and Y keeps 10, as 30 >= 15. With 12 and 10 neither is 1.5 times the other, so both stay and the
// result is false.
bool ChooseAlignAxisAuto(float& dx, float& dy) {
    if (std::fabs(dx) >= 1.5f * std::fabs(dy)) {
        dx = 0;
        return true;
    }
    if (std::fabs(dy) >= 1.5f * std::fabs(dx)) {
        dy = 0;
        return true;
    }
    return false;
}

// Several lines shift by the same offset and keep their arrangement. A single line instead gets
// its reference point set to cx or cy, with the alignment changed to match. An offset of 0 leaves
// that axis alone. The caller takes the undo snapshot.
void MoveMarkedTextBy(float dx, float dy, float cx, float cy) {
    const bool single = TextObjects.Marked.size() == 1;
    for (uint16_t n : TextObjects.Marked) {
        TTextObjectEntry* e = Entry(n);
        if (!e) continue;
        TTextLine line;
        ReadLine(n, line);
        if (line.Text.len == 0) continue;
        DrawMark(*e, kMarkColour);
        if (single) {
            if (dx != 0) {
                line.X = cx;
                // The lower six bits hold the horizontal alignment, the upper two the vertical
                // one, and each is replaced without the other. Alignment 76 becomes 90 here, and
                // 154 if the Y branch follows.
                line.Alignment = static_cast<uint8_t>((line.Alignment & 0xC0) | 26);
            }
            if (dy != 0) {
                line.Y = cy;
                line.Alignment = static_cast<uint8_t>((line.Alignment & 0x3F) | 128);
            }
        } else {
            line.X += dx;
            line.Y += dy;
        }
        e->X = line.X;
        e->Y = line.Y;
        RecomputeFrame(n, line, false, 0);
        DrawMark(*e, kMarkColour);
        WriteLine(n, line);
        SetDrawModeColour(kCopy, LayerColour(static_cast<int16_t>(line.Layer)));
        // The text is drawn at its new place from a copy with the entry's new frame, the mark
        // bytes cleared as in the store.
        TTextLine shown = line;
        shown.Frame = e->Frame;
        shown.Frame.Reserved[0] = shown.Frame.Reserved[1] = 0;
        RenderTextLine(TextStore.DrawingHeader, shown, shown.Frame, int16_t{0});
        ResetDrawMode();
    }
}

} // namespace vumo
