// What the CAD view shows: the view kinds, the redraw of a kind fitted to a rectangle, the hook
// that repeats the last redraw, the extents of each kind and the zoom commands.
//
// The working relief and the backgrounds come from the relief core and the background picture
// through the view hooks; the scan-bitmap and tool-stroke parts of a view kind belong to modules
// this version does not have yet; those kinds draw their vector parts.

#include "vectordata/ViewRedraw.h"

#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/ViewHooks.h"
#include "platform/WindowTitle.h"
#include "state/DrawingAids.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContourAreas.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ToolStrokes.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// The text-line hook may stay unset; it is tested before the call, and the redraw then leaves the
// text lines out.
TViewRedrawHooks ViewRedrawHooks;
VUMO_STATE(ViewRedrawHooks, Program);

namespace {
uint8_t DrawingOptions() {
    return ReadGroup<TGeneralSettings>().DrawingFlags;
}

// A vector record takes 13 bytes, so a shorter file has no whole record to draw and is not opened.
bool Holds(const Str255& name) {
    return !name.Empty() && FileSizeBytes(name.view()) >= 13;
}

void DrawNamed(const Str255& file, int16_t colour, uint8_t options) {
    if (Holds(file)) DrawVectorFile(file, 13, colour, options);
}

void DrawGuideLines(int rop) {
    const auto g = ReadGroup<TGuideLines>();
    if (g.Shown == 0) return;
    // Both lists go through the same loop, and the comparison with g.X tells the vertical lines
    // from the horizontal ones. A list ends at its first unused slot, so values must be stored
    // without gaps from the front.
    for (const float* values : {g.X, g.Y})
        for (int i = 0; i < kGuideLineSlots; ++i) {
            const float v = values[i];
            if (v <= kNoGuideLine) break;
            DrawGuideLine(values == g.X, rop, 13, v);
        }
}

void DrawIntersectionMarks() {
    const auto g = ReadGroup<TIntersectionMarks>();
    // The stored count is held to the size of the arrays, and a negative one draws nothing.
    const int16_t n = std::clamp<int16_t>(g.Count, 0, kIntersectionMarks);
    SetDrawModeColour(13, 13);
    for (int i = 0; i < n; ++i) DrawMarker(1, g.X[i], g.Y[i]);
}

// Each tool-path file shown, in the slots' drawing order, with its slot's colour; Esc stops.
template <class Draw> void ForEachShownToolPathFile(Draw draw) {
    TCorrectionSettings g;
    ReadParamGroup(kCorrectionGroup, g);
    const bool down = SlotsDrawnDownwards(g);
    for (int k = 0; k < 16; ++k) {
        // Files drawn later lie over earlier ones, so the direction decides which slot ends on
        // top: downwards runs from 15 to 0.
        const int n = down ? 15 - k : k;
        if (g.SlotInUse[n] == 0) continue;
        const Str255 name = WLayerFileName(n);
        if (FileExistsWild(name.view())) draw(name, LayerColour(static_cast<int16_t>(n)), g);
        // An Esc or an error while one file is drawn ends the loop, and the remaining slots are
        // not started.
        if (PendingErrorCode > 0) return;
    }
}

void DrawToolPathFiles() {
    ForEachShownToolPathFile([](const Str255& name, int16_t colour, const TCorrectionSettings&) {
        DrawNamed(name, colour, 0);
    });
}

// The tool-path files as strokes as wide as their tools, in the mode of the slot panel.
void DrawToolPathFilesWithWidth() {
    ForEachShownToolPathFile([](const Str255& name, int16_t colour, const TCorrectionSettings& g) {
        DrawFileWithToolShapeLayer(name.view(), g.ShownPaths, colour);
    });
}

// The named file as strokes of the default tool (following the tool records it holds), then as
// its outline in the cursor colour.
void DrawNamedWithToolWidth(const Str255& file, int16_t cursorColour) {
    DrawFileWithToolShapeLayer(file.view(), 0, cursorColour);
    // 72 is 64 + 8: layer and tool records do not change the colour, so the outline keeps the
    // cursor colour throughout. It is left out when the strokes were stopped.
    if (PendingErrorCode <= 0) DrawNamed(file, cursorColour, 72);
}

void DrawDrawingContent(uint8_t options) {
    // The layers come last and so lie over the guides, marks and text. DrawVisibleLayers also
    // clears PendingErrorCode as it starts, so what a caller tests afterwards comes from the
    // layers.
    DrawGuideLines(13);
    DrawIntersectionMarks();
    if (ViewRedrawHooks.DrawTextLines) ViewRedrawHooks.DrawTextLines();
    DrawVisibleLayers(options);
}

// The plate of a kind: 0 none, 1 filled, 2 area and outline.
int PlateOf(int kind) {
    // Kind 7 gets no plate here because its own case in RedrawByViewKind draws the outline after
    // the relief.
    switch (kind) {
    case 3:
    case 4:
    case 8:
    case 10:
    case 11:
    case 15:
    case 16:
        return 2;
    case 7:
    case 18:
    case 23:
    case 25:
    case 127:
        return 0;
    default:
        return 1;
    }
}

// The unary plus yields a plain float value, so std::min and std::max take a reference to that
// copy and not to the member of the record.
void Widen(TAreaRect& box, float x, float y) {
    box.lowerLeft.X = std::min(+box.lowerLeft.X, x);
    box.lowerLeft.Y = std::min(+box.lowerLeft.Y, y);
    box.upperRight.X = std::max(+box.upperRight.X, x);
    box.upperRight.Y = std::max(+box.upperRight.Y, y);
}

// The box starts inside out, so that the first point given to Widen replaces both corners. Until
// then BoxUsable refuses it.
TAreaRect EmptyBox() {
    return TAreaRect{{0, kEmptyExtentsMin, kEmptyExtentsMin},
                     {0, kEmptyExtentsMax, kEmptyExtentsMax}};
}

// Both sides must be longer than zero: a single point or a straight level line gives no rectangle
// a view could be scaled to.
bool BoxUsable(const TAreaRect& b) {
    return b.upperRight.X > b.lowerLeft.X && b.upperRight.Y > b.lowerLeft.Y;
}

void WidenByFile(TAreaRect& box, std::string_view file) {
    TRecordReader rd(file);
    if (!rd.Ok()) return;
    std::vector<TVectorRecord> buf(kTransferBlock);
    for (size_t n; (n = rd.Next(buf.data(), buf.size())) > 0;)
        for (size_t i = 0; i < n; ++i) {
            const uint8_t op = buf[i].Op;
            // X is not a coordinate in every record; a layer record keeps its layer number there.
            // Just the listed record kinds may widen the box.
            if (op == 10 || op == 11 || op == 12 || op == 17 || op == 18)
                Widen(box, buf[i].X, buf[i].Y);
        }
}

void WidenByBox(TAreaRect& box, const TAreaRect& other) {
    // Passes over a box that is still inside out. One without width, say from (10, 0) to (10, 50),
    // is not usable by itself but still widens the sum.
    if (!BoxUsable(other) && !(other.upperRight.X >= other.lowerLeft.X)) return;
    Widen(box, other.lowerLeft.X, other.lowerLeft.Y);
    Widen(box, other.upperRight.X, other.upperRight.Y);
}

// The working relief's area, when there is a relief past its header.
void WidenByWorkRelief(TAreaRect& box) {
    // The extents come from the header alone, without reading the heights. An unreadable header or
    // one without rows or columns leaves the box as it is.
    const Str255 work = WorkFile(kWorkReliefFile);
    TReliefHeader h;
    if (!ReadReliefFileHeader(work.view(), h) || h.Rows == 0 || h.Columns == 0) return;
    TExtentsPair e;
    GetReliefHeaderExtents(h, e, false);
    Widen(box, e.Min.X, e.Min.Y);
    Widen(box, e.Max.X, e.Max.Y);
}
} // namespace

// Draws one dashed line across the whole view at the given X or Y. Values of -10000 or less stand
// for no line, and a value outside the visible range draws nothing. The solid line style is set
// again for whatever is drawn next.
void DrawGuideLine(bool vertical, int rop, int16_t colour, float value) {
    if (value <= -10000.0f) return;
    SetDrawModeColour(rop, colour);
    SetLineStyle(4, 0x3333, 1);
    if (vertical && value >= View.ViewOriginX && value <= View.ViewMaxX) {
        MoveToWorld(value, View.ViewOriginY);
        LineToWorld(value, View.ViewMaxY);
    } else if (!vertical && value >= View.ViewOriginY && value <= View.ViewMaxY) {
        MoveToWorld(View.ViewOriginX, value);
        LineToWorld(View.ViewMaxX, value);
    }
    SetLineStyle(0, 0xFFFF, 1);
}

// ---- Drawing of the drawing's content
// --------------------------------------------------------------

void DrawVisibleLayers(uint8_t options) {
    HideMouseCursor();
    // A stop from an earlier redraw must not carry over, since the loops below run only while no
    // error is pending.
    PendingErrorCode = Code(ErrorCode::None);
    // Bit 1 of the options shows the tool-path files in place of the layers.
    if (options & 1) {
        DrawToolPathFiles();
        return;
    }
    auto draw = [&](int n) {
        if (!LayerReliefFlag(static_cast<int16_t>(n))) return;
        DrawNamed(LayerFileName(n), LayerColour(static_cast<int16_t>(n)), options);
    };
    // The active layer is left out here and drawn at the end: with a highest layer of 3 and layer
    // 1 active the order is 0, 2, 3, 1.
    for (int n = 0; n <= LayerFiles.HighestLayer && PendingErrorCode <= 0; ++n)
        if (n != LayerFiles.ActiveLayer) draw(n);
    // The active layer lies on top.
    if (PendingErrorCode <= 0) draw(LayerFiles.ActiveLayer);
}

// Draws one view kind from the back to the front: plate, background, relief, vector content,
// selection, point marks. Bit 0x80 of kind leaves the plate out, and bit 0x80 of options leaves
// the toolbar alone; 0x87 is thus kind 7 without its outline. The world window must already be
// set.
void RedrawByViewKind(const Str255& file, int16_t kind, uint8_t options) {
    const int k = kind & 0x7F;
    if (!(kind & 0x80)) {
        const int plate = PlateOf(k);
        if (plate == 1)
            DrawPlateFrame(true);
        else if (plate == 2) {
            DrawDrawingArea();
            DrawPlateFrame(false);
        }
    }
    // The backgrounds follow the plate, whose filled area would otherwise cover them, and precede
    // the vectors.
    if ((k == 5 || k == 14) && ViewHooks.ReliefBackground) ViewHooks.ReliefBackground(k);
    if (k == 12 && ViewHooks.ScanBackground) ViewHooks.ScanBackground();
    const bool noToolbar = options & 0x80;
    // The toolbar bit must not reach DrawVectorFile: 0x80 is also part of DrawForceRecordPath and
    // would keep each file off the fast path.
    options &= 0x7F;
    // RedrawByMode repeats the view from this value. The plate bit is not kept in it.
    ScreenFrame.RedrawMode = static_cast<uint8_t>(k);
    // The kinds that show the working relief draw it first, in the relief display's mode.
    const bool relief =
        k == 7 || k == 8 || k == 9 || k == 15 || k == 16 || k == 17 || k == 18 || k == 25;
    if (relief && ViewHooks.Relief.DrawWorkRelief) ViewHooks.Relief.DrawWorkRelief();
    // 64 ignores the layer records, so a single file appears in the one colour given for it.
    const uint8_t layerOptions = options | 64;
    const int16_t cursorColour = GetCursorColor();
    switch (k) {
    case 0:
        DrawVisibleLayers(options);
        break;
    case 1:
    case 11:
    case 16:
    case 20:
        DrawNamed(file, CurrentLayerColour(), layerOptions);
        break;
    case 2:
    case 5:
    case 12:
    case 14:
        DrawDrawingContent(options);
        // The contours of the active layer are filled after its lines are drawn, and not at all
        // after a stop.
        if (PendingErrorCode <= 0) FillActiveLayerContours();
        break;
    case 25:
        DrawDrawingContent(options);
        break;
    case 3:
        DrawToolPathFiles();
        DrawNamed(file, cursorColour, 72);
        DrawIntersectionMarks();
        break;
    case 4:
        DrawToolPathFilesWithWidth();
        DrawNamed(file, cursorColour, 72);
        break;
    case 10:
    case 15:
        DrawToolPathFiles();
        DrawNamed(file, cursorColour, 72);
        break;
    case 9:
        DrawNamed(file, CurrentLayerColour(), layerOptions);
        break;
    case 13:
        DrawNamedWithToolWidth(file, cursorColour);
        break;
    case 21:
        DrawGuideLines(13);
        DrawNamed(file, CurrentLayerColour(), layerOptions);
        break;
    case 22:
        DrawGuideLines(13);
        DrawNamedWithToolWidth(file, cursorColour);
        break;
    case 24:
        // Here bit 64 is taken out, so the layer records in the file do set their own colours.
        DrawNamed(file, CurrentLayerColour(), static_cast<uint8_t>(options & ~64));
        break;
    case 7:
        DrawGuideLines(13);
        // The relief has just been drawn and may cover the plate, so the outline goes on top of
        // it.
        if (!(kind & 0x80)) DrawPlateFrame(false);
        break;
    case 17:
        if (!(kind & 0x80)) DrawPlateFrame(false);
        break;
    default:
        break;
    }
    // The selection comes after the content of the kind, so that its colour is not hidden by the
    // layers.
    if (Drawing.MarkActive) DrawNamed(SelectionFileName(), 12, layerOptions);
    if ((k == 2 || k == 5 || k == 12 || k == 14 || k == 25) && (Params.ViewOptionFlags & 0x20) &&
        LayerReliefFlag(LayerFiles.ActiveLayer)) {
        DrawPointsInView(CurrentLayerFileName(), 0);
        if (Drawing.MarkActive) DrawPointsInView(SelectionFileName(), 0);
    }
    if (!noToolbar) RefreshGraphicsToolbar();
}

// The window is set first because all drawing scales through View. Setting ViewRedrawKind to 1
// records that a window has been shown; later redraws and zooms then start from it and not from
// the whole work area.
void RedrawFileInRect(const Str255& file, const TAreaRect& rect, int16_t kind) {
    const uint8_t options = DrawingOptions();
    SetWorldWindow(rect);
    RedrawByViewKind(file, kind, options);
    Drawing.ViewRedrawKind = 1;
}

void RedrawFile(const Str255& file, int16_t kind) {
    if (Drawing.ViewRedrawKind == 1)
        RedrawFileInRect(file, View.ViewWindow, kind);
    else
        RedrawFileInRect(file, View.WorkArea, kind);
}

void RedrawCurrentView() {
    RedrawFile("", 7);
}

// Replaces the kind by that of the first background that is switched on and has data: relief 5,
// scan 12, picture 14. Relief and picture also need a palette of more than 30 colours. Without a
// background just the low five bits stay, so 0x87 becomes 7. A second call gives the same result.
void AdjustViewKind(int16_t& kind) {
    const uint8_t f = Params.ViewOptionFlags;
    Str255 relief;
    WorkReliefFileName(relief);
    int16_t background = -1;
    if ((f & 0x02) && FileSizeBytes(relief.view()) > 128 && Gfx.PaletteSize > 30)
        background = 5;
    else if ((f & 0x04) && FileSizeBytes(WorkFile(kScanBitmapFile).view()) > 4)
        background = 12;
    else if ((f & 0x08) && FileSizeBytes(WorkFile(kBackgroundPictureFile).view()) > 128 &&
             Gfx.PaletteSize > 30)
        background = 14;
    if (background >= 0) {
        kind = background;
        Cursor.CursorKindBase = 132;
    } else {
        kind = static_cast<int16_t>(kind & 0x1F);
        Cursor.CursorKindBase = 0;
    }
}

void RedrawViewKind(int16_t kind) {
    AdjustViewKind(kind);
    // RedrawViewRect adjusts the kind once more, which changes nothing, as an adjusted kind maps
    // to itself.
    if (Drawing.ViewRedrawKind == 1)
        RedrawFile("", kind);
    else
        RedrawViewRect(View.WorkArea, kind);
}

void RedrawViewRect(const TAreaRect& rect, int16_t kind) {
    AdjustViewKind(kind);
    RedrawFileInRect("", rect, kind);
}

// Repeats the last redraw in the window that is still set. Modes 6, 253 and 254 draw nothing; 254
// is what SetViewDefaults leaves. Bit 0x80 keeps the repeat from refreshing the toolbar.
void RedrawByMode() {
    const int mode = ScreenFrame.RedrawMode;
    if (mode == 6 || mode == 253 || mode == 254) return;
    const uint8_t options = DrawingOptions() | 0x80;
    Str255 file;
    int16_t kind = static_cast<int16_t>(mode);
    // Just the mode is remembered, not the file, so the kinds that show a work file get its name
    // again here.
    if (mode == 3)
        file = WorkFile(kVekARH0);
    else if (mode == 10 || mode == 11)
        file = WorkFile(kVekAR2);
    else if (mode == 23)
        kind = 2;
    RedrawByViewKind(file, kind, options);
}

// ---- Extents
// -----------------------------------------------------------------------------------------

void GetVisibleLayersExtents(int16_t kind, TAreaRect& box) {
    box = EmptyBox();
    for (int n = 0; n <= LayerFiles.HighestLayer; ++n) {
        if (!LayerReliefFlag(static_cast<int16_t>(n))) continue;
        // The low two bits choose the files: 0 the layers, 1 the W files, anything else the P
        // files. A kind of 0x81 therefore reads the W files.
        const int family = kind & 3;
        const Str255 name = family == 0   ? LayerFileName(n)
                            : family == 1 ? WLayerFileName(n)
                                          : PLayerFileName(n);
        if (FileExistsWild(name.view())) WidenByFile(box, name.view());
    }
    const bool empty = box.lowerLeft.X == kEmptyExtentsMin || box.lowerLeft.Y == kEmptyExtentsMin ||
                       box.upperRight.X == kEmptyExtentsMax || box.upperRight.Y == kEmptyExtentsMax;
    // With nothing found the work area stands in. Bit 0x80 asks for the empty box instead, which
    // lets KindExtents tell that there was no content.
    if (empty && !(kind & 0x80)) box = View.WorkArea;
}

// Adds up the records of one family: 0 the layers, 1 the W files, any other kind the P files, each
// of these two over 16 slots.
int32_t FamilyRecordTotal(int16_t kind) {
    if (kind == 0) return TotalLayerRecords();
    int32_t sum = 0;
    for (int n = 0; n < 16; ++n) {
        // A file of the family never written holds nothing (and is not missing).
        const Str255 name = kind == 1 ? WLayerFileName(n) : PLayerFileName(n);
        if (FileExistsWild(name.view())) sum += VectorFileRecordCount(name.view());
    }
    return sum;
}

void DrawPointsInView(const Str255& file, uint8_t marks) {
    HideMouseCursor();
    SetDrawModeColour(13, 13);
    TRecordReader rd(file.view());
    if (!rd.Ok()) return;
    std::vector<TVectorRecord> buf(kTransferBlock);
    TVectorRecord prev{}, last{};
    bool inPath = false;
    auto inside = [](const TVectorRecord& r) {
        return r.X > View.ViewOriginX && r.X < View.ViewMaxX && r.Y > View.ViewOriginY &&
               r.Y < View.ViewMaxY;
    };
    // The size follows the height of the view, so the arrows look the same at each zoom: a view
    // 160 high gives g = 1, an arrow 2 long and 1 to each side.
    const float g = (View.ViewMaxY - View.ViewOriginY) / 160.0f;
    for (size_t n; (n = rd.Next(buf.data(), buf.size())) > 0;) {
        for (size_t i = 0; i < n; ++i) {
            const TVectorRecord& r = buf[i];
            if (r.Op == OpLine || r.Op == OpLine3D) {
                if (inside(r)) {
                    if (marks) {
                        DrawWorldBox(1, r.X, r.Y);
                    } else {
                        const double dx = double(r.X) - prev.X, dy = double(r.Y) - prev.Y;
                        const double len = std::sqrt(dx * dx + dy * dy);
                        // Lines of up to 5 pixels on the screen get no arrow, which would hide
                        // them. The test also keeps a length of zero from the division below.
                        if (len * View.ViewScaleX > 5.0) {
                            const double ux = dx / len, uy = dy / len;
                            // The two strokes run from behind the end point to the end point
                            // itself. For a line from (0, 0) to (10, 0) with g = 1 they start at
                            // (8, -1) and (8, 1).
                            const double bx = r.X - 2 * g * ux, by = r.Y - 2 * g * uy;
                            for (int side = -1; side <= 1; side += 2) {
                                MoveToWorld(static_cast<float>(bx - side * g * uy),
                                            static_cast<float>(by + side * g * ux));
                                LineToWorld(r.X, r.Y);
                            }
                        }
                    }
                }
                // Points outside the view are remembered too, since the next arrow takes its
                // direction from them.
                prev = last = r;
                inPath = true;
            } else if (r.Op == OpMove) {
                // A move ends the path before it, so that path's last point is marked along with
                // the new start.
                if (inPath) DrawRecordStartMark(last);
                DrawRecordStartMark(r);
                prev = last = r;
                inPath = true;
            }
        }
    }
    // The last path has no move after it, so its end is marked here.
    if (inPath) DrawRecordStartMark(last);
}

// ---- Zoom
// ----------------------------------------------------------------------------------------------

namespace {
void WorkAreaFirst(const Str255& file, int16_t kind) {
    // A zoom reckons from the window on the screen. If none has been drawn yet, the work area is
    // shown first so that the view limits are set.
    if (Drawing.ViewRedrawKind != 1) RedrawFileInRect(file, View.WorkArea, kind);
}

// Collects the extents of what the kind shows and returns false when that gives no rectangle, as
// for an empty file or a kind not listed. The caller then leaves the view alone.
bool KindExtents(const Str255& file, int16_t kind, TAreaRect& box) {
    box = EmptyBox();
    TAreaRect layers;
    const Str255 sel = SelectionFileName();
    switch (kind & 0x7F) {
    case 0:
        GetVisibleLayersExtents(0x80, layers);
        WidenByBox(box, layers);
        break;
    case 1:
    case 9:
    case 11:
    case 16:
    case 20:
    case 21:
        WidenByFile(box, file.view());
        // Kinds 9 and 16 show the working relief beneath the file, so its area counts as well.
        if ((kind & 0x7F) == 9 || (kind & 0x7F) == 16) WidenByWorkRelief(box);
        break;
    case 2:
    case 5:
    case 14:
    case 25:
    case 12:
        GetVisibleLayersExtents(0x80, layers);
        WidenByBox(box, layers);
        if (Drawing.MarkActive) WidenByFile(box, sel.view());
        // Kind 12 is fitted to its scan, the others of this group at least to the whole plate.
        if ((kind & 0x7F) != 12) {
            WidenByBox(box, View.WorkArea);
        } else if (ViewHooks.ScanExtents) {
            TAreaRect scan;
            if (ViewHooks.ScanExtents(scan)) WidenByBox(box, scan);
        }
        break;
    case 3:
    case 4:
    case 10:
    case 15:
        GetVisibleLayersExtents(0x81, layers);
        WidenByBox(box, layers);
        if ((kind & 0x7F) == 15) WidenByWorkRelief(box);
        break;
    case 13:
        if (Drawing.MarkActive) WidenByFile(box, sel.view());
        break;
    case 7:
    case 8:
    case 17:
        WidenByWorkRelief(box);
        break;
    case 23:
    case 24:
        WidenByBox(box, View.WorkArea);
        break;
    default:
        break;
    }
    return BoxUsable(box);
}

} // namespace

// Half the new width is 1.5 times the old full width, so the window grows threefold about its
// centre: 0 to 100 becomes -100 to 200.
void ZoomOut3x(const Str255& file, int16_t kind) {
    WorkAreaFirst(file, kind);
    const float cx = (View.ViewOriginX + View.ViewMaxX) / 2,
                cy = (View.ViewOriginY + View.ViewMaxY) / 2;
    const float hw = 1.5f * (View.ViewMaxX - View.ViewOriginX),
                hh = 1.5f * (View.ViewMaxY - View.ViewOriginY);
    RedrawFileInRect(file, TAreaRect{{0, cx - hw, cy - hh}, {0, cx + hw, cy + hh}}, kind);
}

void ZoomWindow(const Str255& file, int16_t kind) {
    WorkAreaFirst(file, kind);
    TH2RRecord corners[2];
    uint8_t accepted = 0;
    InputPointByMouse(corners, accepted);
    if (accepted) {
        DrawInputRectangle(corners[0], corners[1]); // the view is drawn anew; the band goes first
        ResetDrawMode();
        RedrawFileInRect(
            file, TAreaRect{{0, corners[0].X, corners[0].Y}, {0, corners[1].X, corners[1].Y}},
            kind);
    } else {
        // When the input is given up the window stays as it was, and just the rulers and legend
        // are drawn again.
        DrawRulersAndLegend();
    }
}

void ZoomToExtents(const Str255& file, int16_t kind) {
    TAreaRect box;
    if (KindExtents(file, kind, box)) RedrawFileInRect(file, box, kind);
}

// Turns menu choices 3 to 9 into a window about the plate's centre; other values are held to that
// range. The factor gives half the window in plate widths, so 100% is 0.5: a plate from 0 to 200
// with choice 7 gives 0 to 200, and 10% (5.0) shows ten plate widths.
TAreaRect ZoomPercentRect(int16_t choice) {
    static constexpr float kFactors[7] = {5.0f, 2.0f, 1.0f, 0.6666f, 0.5f, 0.2f, 0.1f};
    const float f = kFactors[std::clamp<int16_t>(choice, 3, 9) - 3];
    const TAreaRect& w = View.WorkArea;
    const float cx = (w.lowerLeft.X + w.upperRight.X) / 2,
                cy = (w.lowerLeft.Y + w.upperRight.Y) / 2;
    const float hw = f * (w.upperRight.X - w.lowerLeft.X),
                hh = f * (w.upperRight.Y - w.lowerLeft.Y);
    return TAreaRect{{0, cx - hw, cy - hh}, {0, cx + hw, cy + hh}};
}

void ZoomMenu(const Str255& file, int16_t kind, int16_t extra) {
    WorkAreaFirst(file, kind);
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = static_cast<int16_t>(View.ViewPort[0] + 20);
    menu.y = static_cast<int16_t>(View.ViewPort[1] + 20);
    menu.texts[0] = GetText(2302, -39);
    menu.texts[1] = GetText(2303, -39);
    // Without a selection, or with kind 255, the second entry is dimmed. The same flag is tested
    // again after the menu, so a choice of it has no effect.
    const bool selection = Drawing.MarkActive && kind != 255;
    if (!selection) menu.states[1] = 8; // shown dimmed
    static const char* const kPercent[7] = {"10%", "25%", "50%", "75%", "100%", "250%", "500%"};
    // The menu's result counts from 1, so texts[2] to texts[8] come back as 3 to 9, the range
    // ZoomPercentRect expects.
    for (int i = 0; i < 7; ++i) menu.texts[2 + i] = kPercent[i];
    ShowIconMenu(menu);
    const int16_t choice = menu.result;
    if (choice == 1) {
        AdjustViewKind(kind);
        ZoomToExtents(file, kind);
    } else if (choice == 2) {
        if (extra == 255 || !selection) return;
        TAreaRect box = EmptyBox();
        WidenByFile(box, SelectionFileName().view());
        if (BoxUsable(box)) RedrawFileInRect(file, box, kind);
    } else if (choice >= 3 && choice <= 9) {
        RedrawFileInRect(file, ZoomPercentRect(choice), kind);
    }
}

// RedrawViewRect adjusts its own copy of the kind, so it is adjusted again here for the zoom. The
// first redraw sets ViewRedrawKind to 1, which keeps ZoomOut3x from drawing the work area a second
// time.
void ZoomOutCommand(int16_t kind) {
    if (Drawing.ViewRedrawKind != 1) RedrawViewRect(View.WorkArea, kind);
    AdjustViewKind(kind);
    ZoomOut3x("", kind);
}

void ZoomWindowCommand(int16_t kind) {
    if (Drawing.ViewRedrawKind != 1) RedrawViewRect(View.WorkArea, kind);
    AdjustViewKind(kind);
    ZoomWindow("", kind);
}

void ZoomExtentsCommand(int16_t kind) {
    if (Drawing.ViewRedrawKind != 1) RedrawFileInRect("", View.WorkArea, kind);
    AdjustViewKind(kind);
    ZoomToExtents("", kind);
}

// Moves the stored window by 0.7 of its size, so 30 percent of the old view stays visible; the
// caller redraws. Choices 1 to 9 form a 3 by 3 pad read from the top left: 6 is column 2, row 1
// and goes right, 3 goes right and up, 5 moves nothing. Returns false when no move was made.
bool PanViewWindow(int16_t choice) {
    TAreaRect w = View.ViewWindow;
    const TAreaRect& a = View.WorkArea;
    const float dx = 0.7f * (w.upperRight.X - w.lowerLeft.X),
                dy = 0.7f * (w.upperRight.Y - w.lowerLeft.Y);
    const int col = (choice - 1) % 3, row = (choice - 1) / 3; // 0 left / top, 2 right / bottom
    bool moved = false;
    auto shift = [&](float sx, float sy) {
        w.lowerLeft.X += sx, w.upperRight.X += sx;
        w.lowerLeft.Y += sy, w.upperRight.Y += sy;
        moved = true;
    };
    // A move goes on only while the window has not yet passed the work area on that side.
    if (col == 2 && w.upperRight.X <= a.upperRight.X) shift(dx, 0);
    if (col == 0 && w.lowerLeft.X >= a.lowerLeft.X) shift(-dx, 0);
    if (row == 0 && w.upperRight.Y <= a.upperRight.Y) shift(0, dy);
    if (row == 2 && w.lowerLeft.Y >= a.lowerLeft.Y) shift(0, -dy);
    if (moved) View.ViewWindow = w;
    return moved;
}

// Serves the side menu for a view. With bit 0x20 the work area is drawn first and the menu comes
// back until it returns 0; without the bit one choice is carried out. The bit is cleared before
// the kind is passed on to the drawing.
void RedrawViewRepeating(const Str255& file, int16_t kind) {
    const bool repeat = kind & 0x20;
    if (repeat) {
        kind = static_cast<int16_t>(kind & ~0x20);
        RedrawFileInRect(file, View.WorkArea, kind);
    }
    for (;;) {
        int16_t choice = 0;
        RunViewSideMenu(choice);
        if (choice == 0) return;
        if (choice >= 1 && choice <= 9 && choice != 5) {
            // When the window is already past the plate on that side nothing has changed, and the
            // redraw is saved.
            if (PanViewWindow(choice)) RedrawFileInRect(file, View.ViewWindow, kind);
        } else if (choice == 5) {
            RedrawFile(file, kind);
        } else if (choice == 10) {
            ZoomWindow(file, kind);
        } else if (choice == 11) {
            ZoomOut3x(file, kind);
        } else if (choice == 12) {
            ZoomToExtents(file, kind);
        } else if (choice == 13) {
            RedrawFileInRect(file, View.WorkArea, kind);
        }
        if (!repeat) return;
    }
}

// With kind 0 the next RedrawFile or zoom starts from the work area, and mode 254 gives
// RedrawByMode nothing to repeat.
void SetViewDefaults() {
    Drawing.ViewRedrawKind = 0;
    ScreenFrame.RedrawMode = 254;
}

void SaveViewSettings() {
    // The group is read before it is written, so its other settings keep their stored values and
    // just the work area and its guides change.
    auto g3 = ReadGroup<TScreenSettings>();
    g3.WorkArea = View.WorkArea;
    g3.WorkAreaGuides = View.WorkAreaGuides;
    WriteGroup(g3);
    UpdateWindowTitle(kProgramVersion);
}

} // namespace vumo
