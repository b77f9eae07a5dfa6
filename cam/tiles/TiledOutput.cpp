/*
 * Cuts a job into a numbered grid of overlapping tiles and passes them on one by one.
 * RunTiledOutput collects the chosen layers into the work file VekAR3, and TileLoop then shows the
 * settings dialog, builds the grid, clips each tile out of VekAR3 into VekAR1 and offers that file
 * for output. The settings live in a parameter group: the dialog stores them there and TileLoop
 * reads them back, so the two share no variable. TileGrid serves both the output and the preview,
 * which keeps the drawn numbers and positions equal to those sent out. VekAR3 must hold the whole
 * job whenever a tile is cut or the preview is drawn.
 */
#include "cam/tiles/TiledOutput.h"

#include "kernel/paths/ClippedCopy.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/HButtons.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "state/ExportSettings.h"
#include "state/HScreenLayout.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstring>

namespace vumo {

TTileSettings ReadTileSettings() {
    const auto g = ReadGroup<TOutputSettings>();
    TTileSettings s;
    std::memcpy(&s, g.TileSettings, sizeof s);
    return s;
}

// Reads the group first and replaces just the tile bytes, so that the other output settings in it
// are written back as they were.
void WriteTileSettings(const TTileSettings& s) {
    auto g = ReadGroup<TOutputSettings>();
    std::memcpy(g.TileSettings, &s, sizeof s);
    WriteGroup(g);
}

// Walks away from the start corner, rows outermost, and numbers the tiles in the order they are
// made. The first tile lies flush with the start corner; later ones may reach past the far edges.
// Both loops test at the end, so a valid step gives at least one tile.
std::vector<TTile> TileGrid(const TTileSettings& s, const TAreaRect& wa) {
    std::vector<TTile> tiles;
    const float W = s.TileWidth, H = s.TileHeight;
    if (!(W > s.OverlapX) || !(H > s.OverlapY)) return tiles; // no step: no grid
    const float xmin = wa.lowerLeft.X, ymin = wa.lowerLeft.Y;
    const float xmax = wa.upperRight.X, ymax = wa.upperRight.Y;
    // A start corner outside 1 to 4 counts as 1, top left. DrawCornerButton and DrawTilePreview
    // apply the same fallback and have to stay in step with it.
    const uint8_t c = s.StartCorner >= 1 && s.StartCorner <= 4 ? s.StartCorner : 1;
    const float x0 = c == 1 || c == 3 ? xmin : xmax - W;
    const float y0 = c == 1 || c == 2 ? ymax - H : ymin;
    const float dx = c == 1 || c == 3 ? 1.0f : -1.0f;
    const float dy = c == 1 || c == 2 ? 1.0f : -1.0f;
    int32_t number = 0;
    float y = y0;
    do {
        float x = x0;
        do {
            tiles.push_back({++number, x, y});
            // After the step, x + OverlapX is the right edge of the tile just made when going
            // right, and x + W - OverlapX is its left edge when going left; the row goes on until
            // that edge has passed the work area. With a width of 250, tiles of 100 and an overlap
            // of 20, going right gives x = 0, 80 and 160; at 240 the test sees 260 > 250 and
            // stops. The size limit ends both loops when tiny steps would give a huge grid.
            x += (W - s.OverlapX) * dx;
        } while (x + s.OverlapX <= xmax && x + W - s.OverlapX >= xmin && tiles.size() < 100000);
        // Y grows upwards in the drawing, so starting at the top (dy = 1) lowers y from row to
        // row, and starting at the bottom raises it.
        y -= (H - s.OverlapY) * dy;
    } while (y + s.OverlapY <= ymax && y + H - s.OverlapY >= ymin && tiles.size() < 100000);
    return tiles;
}

namespace {

constexpr int16_t kDialogTop = 52, kDialogBottom = 265;

// State of the open settings dialog. The button at corners[n] stands for StartCorner n + 1, and s
// is a working copy that reaches the parameter group when the dialog writes it.
struct TTileDialog {
    TPopupWindow popup;
    TButtonRect corners[4], ok, esc;
    TTileSettings s{};
};

// n runs from 0 to 3: odd numbers are the right-hand corners, 0 and 1 the top ones. The signs of
// all offsets follow from these two tests, so for n = 1 the arrows start near the top right of the
// button and run 28 pixels left and 12 down.
void DrawCornerButton(const TTileDialog& d, int n) {
    const bool on =
        d.s.StartCorner == n + 1 || (n == 0 && (d.s.StartCorner < 1 || d.s.StartCorner > 4));
    const TButtonRect& b = d.corners[n];
    DrawTextButton(Str255(), b, 260, 274, on);
    // An L of two arrows: its corner stands for the start corner, the arrows run along X and Y.
    const int16_t cx = static_cast<int16_t>((n % 2) ? b.x2 - 14 : b.x1 + 14);
    const int16_t cy = static_cast<int16_t>(n < 2 ? b.y1 + 6 : b.y2 - 6);
    const int16_t ex = static_cast<int16_t>(cx + ((n % 2) ? -28 : 28));
    const int16_t ey = static_cast<int16_t>(cy + (n < 2 ? 12 : -12));
    SetColour(on ? 12 : 274);
    DrawLine(cx, cy, ex, cy);
    DrawLine(cx, cy, cx, ey);
    DrawLine(ex, cy, static_cast<int16_t>(ex + ((n % 2) ? 3 : -3)), static_cast<int16_t>(cy - 3));
    DrawLine(ex, cy, static_cast<int16_t>(ex + ((n % 2) ? 3 : -3)), static_cast<int16_t>(cy + 3));
    DrawLine(cx, ey, static_cast<int16_t>(cx - 3), static_cast<int16_t>(ey + (n < 2 ? -3 : 3)));
    DrawLine(cx, ey, static_cast<int16_t>(cx + 3), static_cast<int16_t>(ey + (n < 2 ? -3 : 3)));
}

// Turns the popup's left edge from pixels into a text column of 8 pixels and leaves a margin of
// two columns.
int16_t LabelColumn(const TTileDialog& d) {
    return static_cast<int16_t>(d.popup.x1 / 8 + 2);
}
int16_t ValueColumn(const TTileDialog& d) {
    return static_cast<int16_t>(LabelColumn(d) + 9);
}
// The value rows are text rows 5 to 10 of the screen, below the popup's title bar; the four
// that can be edited are rows 7 to 10.
constexpr int16_t kFirstValueRow = 5, kFirstFieldRow = 7;

// The first two rows show the size of the work area for comparison and can't be edited; the other
// four come from the working copy, in the field order EditValues uses.
void DrawValues(const TTileDialog& d) {
    const TAreaRect& wa = View.WorkArea;
    const float values[6] = {wa.upperRight.X - wa.lowerLeft.X,
                             wa.upperRight.Y - wa.lowerLeft.Y,
                             d.s.TileWidth,
                             d.s.TileHeight,
                             d.s.OverlapX,
                             d.s.OverlapY};
    static const int16_t labels[6] = {1158, 1159, 1160, 1161, 1162, 1163};
    static const TColourCode colours[6] = {274, 274, 4, 4, 2, 2};
    for (int r = 0; r < 6; ++r) {
        const auto row = static_cast<int16_t>(kFirstValueRow + r);
        WriteCellText(LabelColumn(d), row, GetText(labels[r], -9), 260, colours[r]);
        WriteCellText(ValueColumn(d), row, FormatFloat(8, 3, values[r]), 15, 0);
    }
}

// Edits the fields from the given one (0 width, 1 height, 2 overlap X, 3 overlap Y) until the user
// leaves them. Changes go into d.s alone; the caller stores them.
void EditValues(TTileDialog& d, int field) {
    for (;;) {
        // The record is packed: its fields are read and written by value, never by pointer.
        const float values[4] = {d.s.TileWidth, d.s.TileHeight, d.s.OverlapX, d.s.OverlapY};
        // The limits are worked out anew on every pass, because the largest overlap depends on a
        // tile size that may just have been changed: a width of 100 allows an overlap X of up to
        // 50.
        const float lo = field < 2 ? 10.0f : 0.0f;
        const float hi = field == 0 || field == 1 ? 9999.999f
                         : field == 2             ? d.s.TileWidth / 2
                                                  : d.s.TileHeight / 2;
        float v = values[field];
        uint8_t end = 0;
        EditFloatField(v, ValueColumn(d), static_cast<int16_t>(kFirstFieldRow + field), hi, lo, 3,
                       end);
        // A value outside the limits is dropped, and DrawValues below then shows the old one
        // again. The preview is redrawn only for a real change.
        if (v != values[field] && v >= lo && v <= hi) {
            if (field == 0) d.s.TileWidth = v;
            if (field == 1) d.s.TileHeight = v;
            if (field == 2) d.s.OverlapX = v;
            if (field == 3) d.s.OverlapY = v;
            DrawTilePreview(d.s);
        }
        DrawValues(d);
        // End code 2 goes on to the next field and leaves after the last; 4 and 7 go back and 5
        // and 6 forward, both stopping at the ends of the list. Any other code ends the editing.
        if (end == 2) {
            if (++field > 3) return;
        } else if (end == 4 || end == 7) {
            field = std::max(field - 1, 0);
        } else if (end == 5 || end == 6) {
            field = std::min(field + 1, 3);
        } else {
            return;
        }
    }
}

// Draws both diagonals over each tile up to the given number. Stopping at the first higher number
// relies on the ascending order that TileGrid gives.
void CrossOutTiles(const std::vector<TTile>& tiles, int32_t upTo, const TTileSettings& s) {
    SetGraphViewPort();
    SetDrawModeColour(13, 12);
    for (const TTile& t : tiles) {
        if (t.Number > upTo) break;
        MoveToWorld(t.X, t.Y);
        LineToWorld(t.X + s.TileWidth, t.Y + s.TileHeight);
        MoveToWorld(t.X, t.Y + s.TileHeight);
        LineToWorld(t.X + s.TileWidth, t.Y);
    }
    ResetDrawMode();
    ResetViewPort();
}

// Decides whether a tile is worth asking about: a line record must be found among the first 5000
// records.
bool TileHoldsLines(std::string_view file) {
    std::vector<TVectorRecord> v;
    LoadRecords(file, v);
    for (size_t i = 0; i < v.size() && i < 5000; ++i)
        if (v[i].Op == OpLine || v[i].Op == OpLine3D) return true;
    return false;
}

// The NC writer empties "VekAR3.TMP" after every program it writes, and any other output may
// use it as its work file: the whole job is put back after each tile, for the next tile's cut
// and for the preview.
void OutputTile(const TTile& tile, const TTileSettings& s, const TPath& job, bool& stop) {
    // A tile without lines is passed over without a question, and as nothing was output, neither
    // the job file nor the preview needs renewing.
    const Str255 a1 = WorkFile(kVekAR1);
    if (!TileHoldsLines(a1.view())) return;
    // Leaves only with a yes to one of the two questions: output this tile, or stop altogether. A
    // no to both asks about the same tile again, so a single tile can't be skipped here.
    for (;;) {
        bool yes = false;
        AskYesNo2Lines(GetText(1164, -39) + " " + IntToStr32(tile.Number, 0), GetText(1165, -39),
                       yes);
        if (yes) break;
        bool cancel = false;
        AskYesNoByNumber(29, cancel);
        if (cancel) {
            stop = true;
            break;
        }
    }
    WaitMouseRelease();
    if (!stop) {
        if (GetOutputRoute() < 2) {
            SharedDialogs.ShowExportMenu(a1.view());
        } else {
            Program.CurrentCommand = 3113;
            FrameServices.DispatchFileCommand(3113, a1.view(), false);
        }
        // Must come before the preview below, which draws the job from this very file.
        SaveRecords(WorkFile(kVekAR3).view(), job, false);
    }
    DrawTilePreview(s);
}

void TileLoop() {
    if (!TileSettingsDialog()) return;
    const TTileSettings s = ReadTileSettings();
    const std::vector<TTile> tiles = TileGrid(s, View.WorkArea);
    bool stop = false;
    const Str255 a3 = WorkFile(kVekAR3), a1 = WorkFile(kVekAR1);
    TPath job;
    // Kept in memory for the whole run as the master copy from which OutputTile restores the work
    // file.
    LoadRecords(a3.view(), job);
    for (const TTile& t : tiles) {
        // The tile's lower-left corner goes to the origin: the copy subtracts the offset.
        CopyVectorFileClipped(a3.view(), a1.view(), true,
                              {t.X, t.Y, t.X + s.TileWidth, t.Y + s.TileHeight}, t.X, t.Y);
        OutputTile(t, s, job, stop);
        CrossOutTiles(tiles, t.Number, s);
        if (stop) break;
    }
}

} // namespace

// Draws in layers: the job, the work area frame, the overlap bands with the tile numbers, and the
// tile outlines last.
void DrawTilePreview(const TTileSettings& s) {
    DrawViewBackground();
    DrawVectorFile(WorkFile(kVekAR3), 13, CurrentLayerColour(), 0);
    const TAreaRect& wa = View.WorkArea;
    int16_t x1, y1, x2, y2;
    WorldToScreen(wa.lowerLeft.X, wa.upperRight.Y, x1, y1);
    WorldToScreen(wa.upperRight.X, wa.lowerLeft.Y, x2, y2);
    ResetViewPort(); // screen coordinates below
    SetColour(274);
    DrawFrame(x1, y1, x2, y2);
    // A second frame one pixel further out makes the border two pixels thick.
    DrawFrame(static_cast<int16_t>(x1 - 1), static_cast<int16_t>(y1 - 1),
              static_cast<int16_t>(x2 + 1), static_cast<int16_t>(y2 + 1));
    const std::vector<TTile> tiles = TileGrid(s, wa);
    const uint8_t c = s.StartCorner >= 1 && s.StartCorner <= 4 ? s.StartCorner : 1;
    const bool right = c == 1 || c == 3, down = c == 1 || c == 2;
    // The bands and the tiles reach beyond the view: they are clipped to it (its own origin).
    auto inView = [](float ax, float ay, float bx, float by, auto draw) {
        int16_t p1, q1, p2, q2;
        WorldToScreen(ax, by, p1, q1);
        WorldToScreen(bx, ay, p2, q2);
        SetGraphViewPort();
        const int16_t ox = Gfx.GraphView[0], oy = Gfx.GraphView[1];
        draw(static_cast<int16_t>(p1 - ox), static_cast<int16_t>(q1 - oy),
             static_cast<int16_t>(p2 - ox), static_cast<int16_t>(q2 - oy));
        ResetViewPort();
    };
    auto fill = [&](float ax, float ay, float bx, float by) {
        inView(ax, ay, bx, by, [](int16_t p1, int16_t q1, int16_t p2, int16_t q2) {
            SetFillStyle(1, 2);
            SetColour(2);
            DrawRectangle(p1, q1, p2, q2);
        });
    };
    for (const TTile& t : tiles) {
        // The band is the strip shared with the next tile, so it lies on the side the grid moves
        // towards, and a tile reaching past the work area gets none. For tiles of 100 at 0, 80 and
        // 160 over a width of 250 the bands are 80 to 100 and 160 to 180.
        if (t.X >= wa.lowerLeft.X && t.X + s.TileWidth <= wa.upperRight.X && s.OverlapX > 0) {
            if (right)
                fill(t.X + s.TileWidth - s.OverlapX, t.Y, t.X + s.TileWidth, t.Y + s.TileHeight);
            else
                fill(t.X, t.Y, t.X + s.OverlapX, t.Y + s.TileHeight);
        }
        if (t.Y >= wa.lowerLeft.Y && t.Y + s.TileHeight <= wa.upperRight.Y && s.OverlapY > 0) {
            if (down)
                fill(t.X, t.Y, t.X + s.TileWidth, t.Y + s.OverlapY);
            else
                fill(t.X, t.Y + s.TileHeight - s.OverlapY, t.X + s.TileWidth, t.Y + s.TileHeight);
        }
        int16_t tx, ty;
        WorldToScreen(t.X + s.OverlapX, t.Y + s.OverlapY, tx, ty);
        const Str255 number = IntToStr32(t.Number, 0);
        // The number is drawn outside the clipped view port, so it is left out when it would not
        // fit into the view.
        if (tx + 4 >= View.ViewPort[0] && tx + 4 + TextWidthSmall(number) <= View.ViewPort[2] &&
            ty - 10 >= View.ViewPort[1] && ty <= View.ViewPort[3]) {
            SetColour(274);
            DrawTextSmall(static_cast<int16_t>(tx + 4), static_cast<int16_t>(ty - 10 - 14), number);
        }
    }
    // A loop of its own, because the filled bands of later tiles would otherwise paint over the
    // outlines of earlier ones.
    for (const TTile& t : tiles)
        inView(t.X, t.Y, t.X + s.TileWidth, t.Y + s.TileHeight,
               [](int16_t p1, int16_t q1, int16_t p2, int16_t q2) {
                   SetColour(4);
                   DrawFrame(p1, q1, p2, q2);
               });
    ResetViewPort();
}

bool TileSettingsDialog() {
    TTileDialog d;
    d.s = ReadTileSettings();
    d.popup.x1 = static_cast<int16_t>(Win.ScreenMaxX - 176);
    d.popup.x2 = Win.ScreenMaxX;
    d.popup.y1 = kDialogTop;
    d.popup.y2 = kDialogBottom;
    d.popup.lineCount = 14;
    OpenPopup(d.popup);
    DrawPopupFrame(d.popup, GetText(1157, -20));
    DrawValues(d);
    const int16_t mid = static_cast<int16_t>((d.popup.x1 + d.popup.x2) / 2);
    for (int n = 0; n < 4; ++n) {
        TButtonRect& b = d.corners[n];
        b.flag = 1;
        // Two columns of 66 pixels on either side of the middle and two rows from 180 and 206, in
        // the order of the start corners. They begin just below the last value row, which ends at
        // pixel 175.
        b.x1 = static_cast<int16_t>(n % 2 ? mid + 2 : mid - 68);
        b.x2 = static_cast<int16_t>(b.x1 + 66);
        b.y1 = static_cast<int16_t>(180 + (n / 2) * 26);
        b.y2 = static_cast<int16_t>(b.y1 + 24);
        DrawCornerButton(d, n);
    }
    d.ok = {1, static_cast<int16_t>(mid - 68), 234, static_cast<int16_t>(mid - 2), 258};
    d.esc = {1, static_cast<int16_t>(mid + 2), 234, static_cast<int16_t>(mid + 68), 258};
    DrawTextButton(Str255("OK"), d.ok, 260, 274, false);
    DrawTextButton(Str255("Esc"), d.esc, 260, 274, false);
    DrawTilePreview(d.s);
    const uint8_t savedCursor = Cursor.CursorKind;
    Cursor.CursorKind = 4;
    WaitMouseRelease();
    bool ok = false;
    for (;;) {
        TrackMouse();
        const uint8_t b = GetMouseButtons();
        // Button 4 or the Esc key leaves with ok still false; of the other states only button 2
        // counts as a click.
        if (b == 4 || TrackedKey(27)) break;
        if (b != 2) continue;
        int hit = -1;
        for (int n = 0; n < 4; ++n)
            if (MouseInButton(d.corners[n])) hit = n;
        if (hit >= 0) {
            if (d.s.StartCorner != hit + 1) {
                d.s.StartCorner = static_cast<uint8_t>(hit + 1);
                // All four are redrawn, as the button that was lit before has to go dark too.
                for (int n = 0; n < 4; ++n) DrawCornerButton(d, n);
                WriteTileSettings(d.s);
                DrawTilePreview(d.s);
            }
            WaitMouseRelease();
            continue;
        }
        if (MouseInButton(d.ok) || MouseInButton(d.esc)) {
            ok = MouseInButton(d.ok);
            DrawTextButton(Str255(ok ? "OK" : "Esc"), ok ? d.ok : d.esc, 260, 274, true);
            WaitMouseRelease();
            break;
        }
        // Text rows are 16 pixels high: a click at Y = 130 falls in row 8 and starts the editing
        // at field 1, the tile height.
        const int row = Cursor.MouseY / 16;
        if (Cursor.MouseX >= d.popup.x1 && row >= kFirstFieldRow && row < kFirstFieldRow + 4) {
            WaitMouseRelease();
            EditValues(d, row - kFirstFieldRow);
            WriteTileSettings(d.s);
        }
    }
    // Runs for Esc as well, so leaving that way holds back the output but keeps the changed
    // settings.
    WriteTileSettings(d.s);
    Cursor.CursorKind = savedCursor;
    ClosePopup(d.popup);
    return ok;
}

void RunTiledOutput() {
    // Done before the layers are chosen, so the selection is merged into the current layer even if
    // the layer dialog is then cancelled.
    MergeSelectionInto(CurrentLayerFileName());
    uint8_t flags[51];
    ReadParamGroup(19, flags, sizeof flags);
    Str255 name;
    if (!SharedDialogs.LayerListDialog(7, flags, 0, 255, name)) return;
    Program.MainFrameActive = 0;
    WriteParamGroup(19, flags, sizeof flags);
    SetWorldWindow(View.WorkArea);
    uint8_t list[kLayerListSize];
    // Entries not used stay 255. With layers 0, 3 and 5 chosen the list begins 0, 3, 5, 255.
    std::fill(std::begin(list), std::end(list), uint8_t{255});
    int count = 0;
    for (int n = 0; n <= LayerFiles.HighestLayer && n < 51; ++n)
        if (flags[n]) list[count++] = static_cast<uint8_t>(n);
    // Has to run before TileLoop, which loads the job from VekAR3.
    SharedDialogs.DrawingToPathFile(WorkFile(kTextLinesFile).view(), WorkFile(kVekAR3).view(), list,
                                    true, false);
    // Remembered before the switch to screen 26, to bring the former menu back at the end.
    // TileLoop returns here even when its dialog is cancelled, so the restoring steps below run in
    // that case too.
    const int16_t menuMode = Program.MenuMode;
    FrameServices.SetGraphicMode(0);
    FrameServices.RestoreMainScreen(26);
    TileLoop();
    DropSelection();
    FrameServices.SetGraphicMode(7);
    Program.MainFrameActive = 1;
    FrameServices.RestoreMainScreen(menuMode);
    RedrawViewKind(2);
}

} // namespace vumo
