/*
 * Lets the user edit the work area in a popup and then fits, centres or places the drawing
 * relative to it. LayoutPanel copies the work area and its guides, then RunPanel edits the live
 * values in View field by field, so cancelling means putting the copies back. Any other way out
 * records an undo step first and then runs the action chosen by button number. TLayoutPanelRun
 * carries the panel's state between the helpers, and one index range numbers buttons, fields and
 * grid points alike. PlaceButtons must have run before anything draws or hit-tests those
 * rectangles.
 */
#include "construct/LayoutPanel.h"

#include "construct/Construction_context.h"
#include "construct/DrawingTextLines.h"
#include "construct/EditCommon.h"
#include "construct/LayoutFunctions.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "platform/TextPlaces.h"
#include "platform/WindowTitle.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/ScreenState.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

// Turns the alignment code into a panel button: 28 for code 0, otherwise 19 to 27, row by row from
// the top left. The low six bits choose the column and the top two bits the row. Code 218 is 192 +
// 26, so row 0 and column 1 give button 20, the middle of the top edge.
uint8_t PanelReference(const TAreaRect& area) {
    const uint8_t code = WorkAreaAlignmentCode(area);
    if (code == 0) return 28;
    const int column = (code & 0x3F) == 12 ? 0 : (code & 0x3F) == 26 ? 1 : 2;
    const int row = (code & 0xC0) == 192 ? 0 : (code & 0xC0) == 128 ? 1 : 2;
    return static_cast<uint8_t>(19 + 3 * row + column);
}

// Lays out an area of the given size so that the reference point falls on the origin. Reference 20
// with width 100 and height 60 gives k = 1, column 1, row 0, hence X from -50 to 50 and Y from -60
// to 0. The reference must be 19 to 27; 28 has no row or column of its own here.
void CornersFromSize(uint8_t reference, float width, float height, TAreaRect& area) {
    const int k = reference - 19, column = k % 3, row = k / 3;
    const float x0 = column == 0 ? 0 : column == 1 ? -width / 2 : -width;
    const float y0 = row == 0 ? -height : row == 1 ? -height / 2 : 0;
    area.lowerLeft.X = x0, area.lowerLeft.Y = y0;
    area.upperRight.X = x0 + width, area.upperRight.Y = y0 + height;
}

// The centre of rotation already includes the displacement, so the move has to come first and the
// turn second. This matches RunPlacing, where the picture turns about the centre of the box as it
// has been moved.
TAffine2D PlacementMap(double x0, double y0, double x1, double y1, double dx, double dy,
                       double angle) {
    return AffineThen(AffineMove(dx, dy),
                      AffineRotate((x0 + x1) / 2 + dx, (y0 + y1) / 2 + dy, angle));
}

namespace {

void RedrawWorkArea() {
    RedrawViewRect(View.WorkArea, 2);
}

// Writes only the coordinates. The op fields of the corners stay as they are, which matters
// because lowerLeft.op holds the frame switch.
void SetWorkAreaCorners(double x0, double y0, double x1, double y1) {
    TAreaRect& w = View.WorkArea;
    w.lowerLeft.X = static_cast<float>(x0), w.lowerLeft.Y = static_cast<float>(y0);
    w.upperRight.X = static_cast<float>(x1), w.upperRight.Y = static_cast<float>(y1);
}

} // namespace

bool ApplyWorkArea(const TAreaRect& saved) {
    TAreaRect& w = View.WorkArea;
    // Only the coordinates are exchanged, not whole corners, so the frame switch stays in
    // lowerLeft.op.
    if (w.lowerLeft.X > w.upperRight.X) std::swap(w.lowerLeft.X, w.upperRight.X);
    if (w.lowerLeft.Y > w.upperRight.Y) std::swap(w.lowerLeft.Y, w.upperRight.Y);
    if (w.upperRight.X - w.lowerLeft.X < 0.001f || w.upperRight.Y - w.lowerLeft.Y < 0.001f) {
        w = saved;
        ShowError(GetText(89, -39) + " " + GetText(58, -39).view());
        return false;
    }
    // Bits 0x30 come from the live Params and the others from the group just read; bit 0x40 then
    // follows the frame switch. Both places receive the result, so they agree afterwards. Params
    // 0x10 and group 0x21 give 0x11, or 0x51 with the frame on.
    auto g3 = ReadGroup<TScreenSettings>();
    uint8_t flags =
        static_cast<uint8_t>((Params.ViewOptionFlags & 0x30) | (g3.ViewOptionFlags & ~0x30));
    flags = static_cast<uint8_t>(w.lowerLeft.op == 1 ? flags | 0x40 : flags & ~0x40);
    Params.ViewOptionFlags = flags;
    g3.ViewOptionFlags = flags;
    WriteGroup(g3);
    SaveViewSettings();
    return true;
}

void FitWorkAreaToDrawing() {
    double x0, y0, x1, y1;
    LayoutDataBox(true, x0, y0, x1, y1);
    // A drawing that is empty or flat in one direction would give an unusable work area, so
    // nothing changes then.
    if (x1 - x0 <= 0.01 || y1 - y0 <= 0.01) return;
    SetWorkAreaCorners(x0, y0, x1, y1);
    SaveViewSettings();
    RedrawWorkArea();
}

void CentreDrawingInWorkArea() {
    double x0, y0, x1, y1;
    LayoutDataBox(true, x0, y0, x1, y1);
    if (x1 - x0 <= 0.01 || y1 - y0 <= 0.01) return;
    const TAreaRect& w = View.WorkArea;
    // Half the difference of the two sums of edges is the distance between the centres. With an
    // area from 0 to 100 and a drawing from 20 to 40, dx is (100 - 60) / 2 = 20, which puts the
    // drawing at 40 to 60.
    const double dx = (double(w.lowerLeft.X) + w.upperRight.X - x0 - x1) / 2;
    const double dy = (double(w.lowerLeft.Y) + w.upperRight.Y - y0 - y1) / 2;
    TransformLayout(AffineMove(dx, dy), false);
    // Text lines are moved by a separate call, with the same displacement, so that they stay in
    // place relative to the drawing.
    MoveOrScaleTextLines(LayoutTextLayer(), {0, 0, 0},
                         {0, static_cast<float>(dx), static_cast<float>(dy)}, TextLinesMove);
    RedrawWorkArea();
}

// Moves drawing and work area together, so their position relative to each other is kept. An area
// from 10 to 110 has a = 50 and dx = -60, and ends at -50 to 50. The corners must be in order
// beforehand, otherwise a or c is negative and the new area is reversed too.
void CentreWorkAreaOnOrigin() {
    MergeSelectionIntoActiveLayer();
    const TAreaRect& w = View.WorkArea;
    const double a = (double(w.upperRight.X) - w.lowerLeft.X) / 2;
    const double c = (double(w.upperRight.Y) - w.lowerLeft.Y) / 2;
    const double dx = -w.lowerLeft.X - a, dy = -w.lowerLeft.Y - c;
    TransformLayout(AffineMove(dx, dy), false);
    MoveOrScaleTextLines(LayoutTextLayer(), {0, 0, 0},
                         {0, static_cast<float>(dx), static_cast<float>(dy)}, TextLinesMove);
    SetWorkAreaCorners(-a, -c, a, c);
    SaveViewSettings();
    RedrawWorkArea();
}

// ---- Placing the drawing by hand ---------------------------------------------------------------

namespace {

constexpr int kPreviewRecords = 20000;
constexpr double kPlacingStep = 0.5235988; // 30 degrees

// At most 20,000 records of the drawing: the active layer, or the layers from the first on.
TPath PlacingPreview() {
    // The limit counts the records kept, over all the layers together, and only thins the preview:
    // PlaceDrawing transforms the layout itself, not this copy.
    TPath out;
    for (int16_t n : LayoutLayers()) {
        TPath v;
        LoadRecords(LayerFileName(n).view(), v);
        for (const TVectorRecord& r : v) {
            if (static_cast<int>(out.size()) >= kPreviewRecords) return out;
            if (r.Op == 10 || r.Op == 11 || r.Op == 12 || r.Op == 13 || r.Op == 27)
                out.push_back(r);
        }
    }
    return out;
}

// The outline (dotted) and the records (lines and moves) in exclusive-or colour 12.
void DrawPlacing(const TPath& outline, const TPath& preview) {
    // Drawing in exclusive-or means that a second call with the same coordinates removes the
    // picture again. Every change to the records therefore has to stand between one call that
    // erases and one that draws.
    HideMouseCursor();
    SetLineStyle(4, 0x3333, 1);
    DrawRecordsXor(outline, 12);
    SetLineStyle(0, 0xFFFF, 1);
    TPath moves;
    moves.reserve(preview.size());
    for (const TVectorRecord& r : preview)
        moves.push_back({r.Op == 10 || r.Op == 12 ? OpLine : OpMove, r.X, r.Y, 0});
    DrawRecordsXor(moves, 12);
    ResetDrawMode();
}

void MapRecords(TPath& records, const TAffine2D& m) {
    for (TVectorRecord& r : records) {
        float x = r.X, y = r.Y;
        ApplyAffine(m, x, y);
        r.X = x, r.Y = y;
    }
}

// The interactive part: the box's lower left corner follows the mouse; F3 and F4 turn the
// picture about the outline's centre. False when cancelled; otherwise the displacement of the
// corner and the total angle.
bool RunPlacing(double x0, double y0, double x1, double y1, TPath preview, double& dx, double& dy,
                double& angle) {
    TPath outline = {{OpMove, float(x0), float(y0), 0},
                     {OpLine, float(x1), float(y0), 0},
                     {OpLine, float(x1), float(y1), 0},
                     {OpLine, float(x0), float(y1), 0},
                     {OpLine, float(x0), float(y0), 0}};
    // The picture's anchor: the lower left corner of the extents before any turn.
    double ax = x0, ay = y0;
    // Moves both pictures by the step from the old anchor to the new one and then makes the new
    // point the anchor. The anchor is stored exactly as read, so the loop can compare it with the
    // mouse for equality.
    auto shift = [&](double mx, double my) {
        const TAffine2D m = AffineMove(mx - ax, my - ay);
        MapRecords(outline, m);
        MapRecords(preview, m);
        ax = mx, ay = my;
    };
    shift(View.MouseWorldPoint.X, View.MouseWorldPoint.Y);
    ShowPrompt(GetText(6, -39) + " (" + GetText(784, -39).view() + " <F3>:+30\xF8 <F4>:-30\xF8)");
    WaitMouseRelease();
    ClearKeyBuffer();
    angle = 0;
    Str255 line;
    DrawPlacing(outline, preview);
    uint8_t buttons = 0;
    for (;;) {
        Track.KeyCode = 255;
        EditCommandLine(line);
        const bool f3 = TrackedExtendedKey(KeyF3), f4 = TrackedExtendedKey(KeyF4);
        const double mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
        // Without a turn or a mouse movement nothing is redrawn, which avoids needless flicker.
        // The first DrawPlacing erases the old position, so it must come before the records are
        // mapped.
        if (f3 || f4 || mx != ax || my != ay) {
            DrawPlacing(outline, preview);
            if (f3 || f4) {
                const double turn = f3 ? kPlacingStep : -kPlacingStep;
                // Points 0 and 2 of the outline are opposite corners, so their midpoint is the
                // centre however far the box has been turned. The turn leaves the anchor alone,
                // which is why the displacement still refers to the unturned corner.
                const double cx = (double(outline[0].X) + outline[2].X) / 2;
                const double cy = (double(outline[0].Y) + outline[2].Y) / 2;
                const TAffine2D r = AffineRotate(cx, cy, turn);
                MapRecords(outline, r);
                MapRecords(preview, r);
                angle += turn;
            }
            shift(mx, my);
            DrawPlacing(outline, preview);
        }
        buttons = GetMouseButtons();
        if (buttons != 0) break;
    }
    // The last picture is still on the screen when the loop ends; drawing it once more removes it,
    // on acceptance and on cancelling alike.
    DrawPlacing(outline, preview);
    DrawCommandBar();
    WaitMouseRelease();
    // Only button value 2 accepts. On any other value dx and dy are left unset, though angle may
    // already have changed, so the caller must not use the results.
    if (buttons != 2) return false;
    double px = ax, py = ay;
    TParsedPoints parsed;
    // A coordinate pair typed in the command line takes precedence over the mouse position. It
    // names the place for the lower left corner of the unturned box; the angle from F3 and F4
    // still applies.
    if (ScanCoordinates(line.view(), parsed) == 2) px = parsed.p[0].X, py = parsed.p[0].Y;
    dx = px - x0, dy = py - y0;
    return true;
}

} // namespace

// Runs the interactive preview first and changes the layout only after it is accepted. An empty or
// flat drawing, a cancelled preview or a refused text conversion leaves everything as it was.
void PlaceDrawing() {
    double x0, y0, x1, y1;
    LayoutDataBox(true, x0, y0, x1, y1);
    if (x1 - x0 <= 0.01 || y1 - y0 <= 0.01) return;
    double dx = 0, dy = 0, angle = 0;
    if (!RunPlacing(x0, y0, x1, y1, PlacingPreview(), dx, dy, angle)) return;
    // The tolerance treats turns that cancel out, such as F3 followed by F4, as a plain move, so
    // the user isn't asked about converting text for nothing.
    const bool turned = std::fabs(angle) > 1e-9;
    if (turned && HasTextLines() && !AskConvertTextToGraphics()) return;
    const TAffine2D m = turned ? PlacementMap(x0, y0, x1, y1, dx, dy, angle) : AffineMove(dx, dy);
    TransformLayout(m, false);
    // Kept text lines go with the drawing, turned with it.
    if (HasTextLines()) TransformTextLines(LayoutTextLayer(), m);
    RedrawViewKind(2);
}

} // namespace vumo

// ---- The panel ---------------------------------------------------------------------------------

namespace vumo {

namespace {

// The indices mean: 0 title bar for dragging, 1 cancel, 2 OK, 3 to 6 actions, 7 to 18 fields, 19
// to 27 grid points, 28 free corners, 29 layer choice. A field's number is also its button index,
// so the ranges must not shift.
constexpr int kPanelButtons = 30;
constexpr int kFirstField = 7, kLastField = 18;

// State of one run of the panel. labelX is in pixels, fieldColumn counts 8-pixel columns and
// headerRow 16-pixel rows. The four letters are 'J' or 'N' and mirror bits kept in View; savedArea
// and savedGuides serve both cancelling and the undo step.
struct TLayoutPanelRun {
    TPopupWindow popup;
    int16_t labelX = 0, fieldColumn = 0, headerRow = 0;
    uint8_t reference = 28;
    TButtonRect buttons[kPanelButtons];
    TAreaRect savedArea{}, savedGuides{};
    char grid = 'N', centre = 'N', margin = 'N', frame = 'N';
};

// The buttons of the panel drawn last, for the scripted sessions that click them.
TButtonRect LastLayoutButtons[kPanelButtons];
VUMO_STATE(LastLayoutButtons, Command);

// Field 7 stands one row below the header. With headerRow 5 it gets row 6, which starts at pixel
// 96.
int16_t FieldRow(const TLayoutPanelRun& p, int field) {
    return static_cast<int16_t>(p.headerRow + field - 6);
}

// The reference grid pictures the plate: its nine points lie on the corners, the edge middles and
// the centre of a rectangle of the work area's shape, as large as the room beside the fields
// allows (112 x 60 pixels between the outer points) and never so small that the points touch.
constexpr int kGridMaxWidth = 112, kGridMaxHeight = 60, kGridMinSide = 24;

void GridPoints(const TLayoutPanelRun& p, int xs[3], int ys[3]) {
    const TAreaRect& w = View.WorkArea;
    const double width = std::fabs(double(w.upperRight.X) - w.lowerLeft.X);
    const double height = std::fabs(double(w.upperRight.Y) - w.lowerLeft.Y);
    int gw = kGridMaxWidth, gh = kGridMaxHeight;
    // One scale for both directions keeps the plate's proportions. A 420 x 297 area gives
    // min(0.267, 0.202), so the grid is 85 x 60 pixels. Zero or non-finite sizes skip the
    // calculation, which would divide by zero or round a meaningless value, and keep the full 112
    // x 60.
    if (width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)) {
        const double scale = std::min(kGridMaxWidth / width, kGridMaxHeight / height);
        gw = std::clamp(static_cast<int>(std::lround(width * scale)), kGridMinSide, kGridMaxWidth);
        gh =
            std::clamp(static_cast<int>(std::lround(height * scale)), kGridMinSide, kGridMaxHeight);
    }
    // The middle point stays where the grid of the widest plate has it.
    const int cx = p.popup.x2 - 69, cy = p.popup.y1 + 81;
    // The last point is counted from the first rather than from the middle, so an odd size keeps
    // its full span: 85 gives offsets of -42, 0 and 43.
    xs[0] = cx - gw / 2, xs[1] = cx, xs[2] = cx - gw / 2 + gw;
    ys[0] = cy - gh / 2, ys[1] = cy, ys[2] = cy - gh / 2 + gh;
}

void PlaceButtons(TLayoutPanelRun& p) {
    const int x1 = p.popup.x1, y1 = p.popup.y1, x2 = p.popup.x2;
    auto set = [&](int i, int a, int b, int c, int d) {
        p.buttons[i] = {1, int16_t(a), int16_t(b), int16_t(c), int16_t(d)};
    };
    for (TButtonRect& b : p.buttons) b.flag = 0;
    set(0, x1, y1, x2 - 72, y1 + 22);
    set(1, x2 - 26, y1 + 4, x2 - 4, y1 + 26);
    set(2, x2 - 48, y1 + 4, x2 - 26, y1 + 26);
    set(29, x2 - 70, y1 + 4, x2 - 48, y1 + 26);
    for (int i = 3; i <= 6; ++i) set(i, x1 + 328, y1 + 31 + 32 * i, x2 - 8, y1 + 53 + 32 * i);
    int xs[3], ys[3];
    GridPoints(p, xs, ys);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            set(19 + 3 * row + column, xs[column], ys[row], xs[column] + 10, ys[row] + 10);
    set(28, x2 - 147, y1 + 96, x2 - 137, y1 + 106);
    // The fields: their rows, label and box together.
    for (int f = kFirstField; f <= kLastField; ++f) {
        // Field rectangles follow the text rows, as DrawField does, and not the popup's top edge,
        // so that clicks and drawn text agree.
        const int row = FieldRow(p, f);
        set(f, x1 + 4, 16 * row, x1 + 320, 16 * row + 15);
    }
    std::copy(std::begin(p.buttons), std::end(p.buttons), std::begin(LastLayoutButtons));
}

// Fields 7 and 8 have two meanings: the lower left corner when the reference is 28, otherwise
// width and height. Fields 14 to 17 are the four margins, the last of them through the default
// case.
float FieldValue(const TLayoutPanelRun& p, int field) {
    const TAreaRect& w = View.WorkArea;
    const TAreaRect& g = View.WorkAreaGuides;
    switch (field) {
    case 7:
        return p.reference == 28 ? w.lowerLeft.X : w.upperRight.X - w.lowerLeft.X;
    case 8:
        return p.reference == 28 ? w.lowerLeft.Y : w.upperRight.Y - w.lowerLeft.Y;
    case 9:
        return w.upperRight.X;
    case 10:
        return w.upperRight.Y;
    case 14:
        return g.lowerLeft.X;
    case 15:
        return g.lowerLeft.Y;
    case 16:
        return g.upperRight.X;
    default:
        return g.upperRight.Y;
    }
}

char& YesNoOf(TLayoutPanelRun& p, int field) {
    return field == 11 ? p.grid : field == 12 ? p.centre : field == 13 ? p.margin : p.frame;
}

// With a grid point as reference, width and height describe the area completely, so the two fields
// of the upper right corner disappear.
bool FieldShown(const TLayoutPanelRun& p, int field) {
    return !(p.reference != 28 && (field == 9 || field == 10));
}

void DrawField(TLayoutPanelRun& p, int field) {
    if (!FieldShown(p, field)) return;
    static constexpr int16_t kCorners[4] = {90, 91, 92, 93};
    // Indexed by field - 9, so the first two zeros are mere padding: fields 9 and 10 take their
    // labels from kCorners. Field 11 reads entry 2 and field 18 entry 9.
    static constexpr int16_t kLabels[] = {0, 0, 2087, 2088, 2089, 94, 95, 96, 97, 1624};
    int16_t label = 0;
    if (field <= 10)
        label = p.reference == 28 ? kCorners[field - 7] : (field == 7 ? 2740 : 2741);
    else
        label = kLabels[field - 9];
    const int16_t row = FieldRow(p, field);
    const bool marginOff = field >= 14 && field <= 17 && p.margin != 'J';
    SetColour(marginOff ? 7 : 0);
    // On the line of its value (the field's text is drawn 5 pixels into its row), below the
    // frame that opens above the first row.
    DrawTextInPlace(TTextFont::Default, static_cast<int16_t>(p.labelX),
                    static_cast<int16_t>(16 * row + 5), GetText(label, -24),
                    8 * p.fieldColumn - 4 - p.labelX, "limits label");
    if ((field >= 11 && field <= 13) || field == 18)
        DrawFieldNormal(p.fieldColumn, row, YesNoText(YesNoOf(p, field)));
    else
        DrawFieldNormal(p.fieldColumn, row,
                        TrimLeadingBlanks(FormatFloat(8, 3, FieldValue(p, field)).view()));
}

// The plate's picture with its reference points, the current one filled.
void DrawReferenceGrid(const TLayoutPanelRun& p) {
    const TButtonRect &first = p.buttons[19], &last = p.buttons[27];
    SetColour(0);
    DrawSunkenFrame(first.x1, first.y1, last.x2, last.y2);
    SetLineStyle(0, 0xFFFF, 1);
    for (int b = 19; b <= 28; ++b) {
        const TButtonRect& r = p.buttons[b];
        SetFillStyle(1, b == p.reference ? 12 : 261);
        DrawRectangle(r.x1, r.y1, r.x2, r.y2);
        SetColour(0);
        DrawFrame(r.x1, r.y1, r.x2, r.y2);
    }
}

void DrawPanel(TLayoutPanelRun& p) {
    HideMouseCursor();
    // Comes first because the drawing below reads these rectangles, and because the grid's shape
    // depends on the work area as it is now.
    PlaceButtons(p);
    const TPopupWindow& w = p.popup;
    FillRectangleRgb(w.x1, w.y1, w.x2, w.y2, RgbColour(192, 192, 192));
    DrawPopupFrame(w, GetText(89, -39));
    DrawButton(Str255(""), Str255("Abbruch"), p.buttons[1], 260, 0, 0);
    DrawButton(Str255(""), Str255("OK"), p.buttons[2], 260, 0, 0);
    DrawButton(Str255(""), Str255(Layout.LayoutAllLayers == 1 ? "LayerNummer" : "AktLayerNr"),
               p.buttons[29], 260, 0, 0);
    for (int i = 3; i <= 6; ++i)
        DrawTextButton(GetText(static_cast<int16_t>(771 + i), -20), p.buttons[i], 260, 0, false);
    DrawReferenceGrid(p);
    DrawSunkenFrame(static_cast<int16_t>(w.x1 + 4), static_cast<int16_t>(w.y1 + 47),
                    static_cast<int16_t>(w.x1 + 320), static_cast<int16_t>(w.y2 - 8));
    SetColour(0);
    DrawTextAt(static_cast<int16_t>(p.labelX), static_cast<int16_t>(16 * p.headerRow),
               GetText(1056, -20) + " " + GetText(757, -20).view());
    for (int f = kFirstField; f <= kLastField; ++f) DrawField(p, f);
}

// The guides' flags and the frame switch from the answers.
void StoreAnswers(const TLayoutPanelRun& p) {
    uint8_t& flags = View.WorkAreaGuides.lowerLeft.op;
    auto put = [&](char answer, uint8_t bit) {
        flags = static_cast<uint8_t>(answer == 'J' ? flags | bit : flags & ~bit);
    };
    put(p.grid, 4);
    put(p.centre, 2);
    put(p.margin, 1);
    // Exactly 1 or 0 is stored, since ApplyWorkArea and LayoutPanel both test this value for
    // equality with 1.
    View.WorkArea.lowerLeft.op = p.frame == 'J' ? 1 : 0;
}

char Answer(bool yes) {
    return yes ? 'J' : 'N';
}

// Edits one field; the end code of its editor.
uint8_t EditField(TLayoutPanelRun& p, int field) {
    uint8_t end = EndGoOn;
    const int16_t row = FieldRow(p, field);
    TAreaRect& w = View.WorkArea;
    TAreaRect& g = View.WorkAreaGuides;
    if ((field >= 11 && field <= 13) || field == 18) {
        TChoiceOption options[6];
        YesNoOptions(options);
        char& answer = YesNoOf(p, field);
        EditYesNoField(answer, options, p.fieldColumn, row, end);
        // The rest of the panel compares only with 'J', so the other yes letter is converted
        // before the answer is stored.
        if (answer == 'Y') answer = 'J';
        StoreAnswers(p);
        // The margin answer decides the colour of the four margin fields, which therefore have to
        // be drawn again.
        if (field == 13)
            for (int f = 14; f <= 17; ++f) DrawField(p, f);
        return end;
    }
    float value = FieldValue(p, field);
    const bool margin = field >= 14;
    EditFloatField(value, p.fieldColumn, row, margin ? 49.99f : 9999.999f, -9999.999f, 3, end);
    if (end == EndCancel) return end;
    if (margin) {
        (field == 14   ? g.lowerLeft.X
         : field == 15 ? g.lowerLeft.Y
         : field == 16 ? g.upperRight.X
                       : g.upperRight.Y) = value;
    } else if (p.reference == 28) {
        (field == 7   ? w.lowerLeft.X
         : field == 8 ? w.lowerLeft.Y
         : field == 9 ? w.upperRight.X
                      : w.upperRight.Y) = value;
    } else {
        // The side not being edited keeps its current length, and the area is laid out anew around
        // the origin. With reference 23, the centre, a width of 200 and a height of 100 give -100
        // to 100 and -50 to 50.
        const float width = field == 7 ? value : w.upperRight.X - w.lowerLeft.X;
        const float height = field == 8 ? value : w.upperRight.Y - w.lowerLeft.Y;
        CornersFromSize(p.reference, width, height, w);
    }
    return end;
}

// The next field from the current one in a direction, over the fields not edited now.
int StepField(const TLayoutPanelRun& p, int field, int direction) {
    for (int f = field + direction; f >= kFirstField && f <= kLastField; f += direction) {
        if (!FieldShown(p, f)) continue;
        if (f >= 14 && f <= 17 && p.margin != 'J') continue;
        return f;
    }
    return field;
}

int ButtonUnderMouse(const TLayoutPanelRun& p) {
    // The lowest matching index wins. That matters on a small grid, where the 3-pixel borders of
    // neighbouring points overlap.
    for (int b = 0; b < kPanelButtons; ++b) {
        const TButtonRect& r = p.buttons[b];
        // The grid's small buttons take clicks 3 pixels around them.
        const int t = b >= 19 && b <= 28 ? 3 : 0;
        if (r.flag && Cursor.MouseX >= r.x1 - t && Cursor.MouseX <= r.x2 + t &&
            Cursor.MouseY >= r.y1 - t && Cursor.MouseY <= r.y2 + t)
            return b;
    }
    return -1;
}

// The panel's input loop; the button that closed it (1 cancel, 2 OK, 3 - 6 OK with an action).
int RunPanel(TLayoutPanelRun& p) {
    int field = kFirstField;
    for (;;) {
        if (ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
            DrawPanel(p);
        }
        // The editor has stored its value before any click is examined, so a click on OK or on an
        // action button already works with the number just typed.
        const uint8_t end = EditField(p, field);
        DrawField(p, field);
        // A new size or corner gives the plate's picture its new shape.
        if (field <= 10) DrawPanel(p);
        if (end == EndCancel) return 1;
        if (end == EndF1) return 2;
        if (GetMouseButtons() == 4) return 1;
        if (GetMouseButtons() == 2) {
            int16_t mx = 0, my = 0;
            ReadMouse(mx, my);
            Cursor.MouseX = mx, Cursor.MouseY = my;
            const int hit = ButtonUnderMouse(p);
            if (hit == 0) {
                DragPopup(p.popup);
                DrawPanel(p);
            } else if (hit >= 1 && hit <= 6) {
                WaitMouseRelease();
                return hit;
            } else if (hit >= kFirstField && hit <= kLastField) {
                // Hidden fields and margins that are switched off can't be entered by mouse
                // either, the same rule as in StepField.
                if (FieldShown(p, hit) && !(hit >= 14 && hit <= 17 && p.margin != 'J')) field = hit;
            } else if (hit >= 19 && hit <= 27) {
                const TAreaRect& w = View.WorkArea;
                // The size is taken before the corners change, so choosing another point shifts
                // the area without resizing it. The field returns to 7 because 9 and 10 are no
                // longer shown.
                const float width = w.upperRight.X - w.lowerLeft.X;
                const float height = w.upperRight.Y - w.lowerLeft.Y;
                p.reference = static_cast<uint8_t>(hit);
                CornersFromSize(p.reference, width, height, View.WorkArea);
                field = kFirstField;
                DrawPanel(p);
            } else if (hit == 28) {
                // The corners stay where they are; only the fields change from size to
                // coordinates.
                p.reference = 28;
                field = kFirstField;
                DrawPanel(p);
            } else if (hit == 29) {
                Layout.LayoutAllLayers = Layout.LayoutAllLayers == 1 ? 0 : 1;
                field = kFirstField;
                DrawPanel(p);
            }
            // Waiting for the release keeps one click from being handled again in the next round.
            WaitMouseRelease();
            continue;
        }
        if (end == EndAccept || end == EndDown)
            field = StepField(p, field, 1);
        else if (end == EndUp)
            field = StepField(p, field, -1);
    }
}

} // namespace

// An index outside the table yields an empty rectangle instead of reading past the end.
TButtonRect LayoutPanelButtonRect(int button) {
    return button >= 0 && button < kPanelButtons ? LastLayoutButtons[button] : TButtonRect{};
}

void LayoutPanel() {
    DimScreen(80);
    HideMouseCursor();
    Cursor.CursorKind = 4;
    MergeSelectionIntoActiveLayer();
    RefreshCurrentLayerCount();
    TLayoutPanelRun p;
    p.popup.x1 = 0, p.popup.y1 = 48, p.popup.x2 = 496, p.popup.y2 = 301;
    p.popup.lineCount = static_cast<int16_t>((p.popup.y2 - p.popup.y1) / 16 + 1);
    OpenPopup(p.popup);
    p.savedArea = View.WorkArea;
    p.savedGuides = View.WorkAreaGuides;
    SetArrowCursor();
    p.labelX = static_cast<int16_t>(p.popup.x1 + 12);
    p.fieldColumn = static_cast<int16_t>((p.popup.x1 + 216) / 8);
    p.headerRow = static_cast<int16_t>((p.popup.y1 + 47) / 16);
    p.reference = PanelReference(View.WorkArea);
    const uint8_t guides = View.WorkAreaGuides.lowerLeft.op;
    p.grid = Answer(guides & 4), p.centre = Answer(guides & 2), p.margin = Answer(guides & 1);
    p.frame = Answer(View.WorkArea.lowerLeft.op == 1);
    DrawPanel(p);
    int button = RunPanel(p);
    const TAreaRect& w = View.WorkArea;
    // Absolute values are needed because the corners may still be in reverse order here;
    // ApplyWorkArea sorts them later. A side below 0.01 is reported and then handled like cancel.
    if (button != 1 && (std::fabs(w.upperRight.X - w.lowerLeft.X) < 0.01f ||
                        std::fabs(w.upperRight.Y - w.lowerLeft.Y) < 0.01f)) {
        ShowInfo(GetText(1610, -39));
        button = 1;
    }
    ClosePopup(p.popup);
    UndimScreen();
    if (button == 1) {
        View.WorkArea = p.savedArea;
        View.WorkAreaGuides = p.savedGuides;
        RedrawViewKind(2);
        return;
    }
    // The undo step holds the work area of before the panel.
    const TAreaRect edited = View.WorkArea, editedGuides = View.WorkAreaGuides;
    // SaveLayoutUndo runs while the old values are in View, and the edited ones return straight
    // afterwards. The actions below rely on finding the edited area there.
    View.WorkArea = p.savedArea;
    View.WorkAreaGuides = p.savedGuides;
    SaveLayoutUndo(UndoWorkArea);
    View.WorkArea = edited;
    View.WorkAreaGuides = editedGuides;
    switch (button) {
    case 3:
        FitWorkAreaToDrawing();
        break;
    case 4:
        if (ApplyWorkArea(p.savedArea)) CentreDrawingInWorkArea();
        break;
    case 5:
        // The area is checked and its corners put in order before centring, which depends on that
        // order; a refused area skips the action.
        if (ApplyWorkArea(p.savedArea)) CentreWorkAreaOnOrigin();
        break;
    case 6:
        PlaceDrawing();
        break;
    default:
        // The view shows the new plate whole.
        if (ApplyWorkArea(p.savedArea)) RedrawWorkArea();
        break;
    }
}

// Clears the copied rectangles, so LayoutPanelButtonRect returns empty ones until the panel is
// drawn again.
void ResetLayoutPanelButtons() {
    std::fill(std::begin(LastLayoutButtons), std::end(LastLayoutButtons), TButtonRect{});
}

} // namespace vumo
