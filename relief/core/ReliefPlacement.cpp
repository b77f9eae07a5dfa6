// The placement tools change the working relief's header only; each keeps an undo step of the
// relief first, so that one undo puts the relief back where it was.
#include "relief/core/ReliefPlacement.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefInspect.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <cstdlib>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
constexpr uint8_t kLeft = 2;
// The tolerance for calling an edge, middle or height zero. Origins are floats reached through
// halving and pitch products, so an exact comparison with 0 would miss placements this module made
// itself.
constexpr float kAtZero = 0.001f;
// The picture of the zero-point popup and where it lies in the popup.
constexpr int16_t kPictureWidth = 101, kPictureHeight = 85;
// Used both to draw the picture and marker and to turn a click back into picture coordinates, so
// the two uses have to stay equal.
constexpr int16_t kPictureLeft = 16, kPictureTop = 38;

bool Absolute() {
    return Params.ReliefInvert != 0;
}

bool Near(float v) {
    return std::fabs(v) < kAtZero;
}

// The working relief's header for a change in place: the repaired header of a file that holds
// rows, with an undo step of the relief kept.
bool ReadHeaderForChange(TReliefHeader& h) {
    // A file no longer than its header holds no rows and is refused before anything is read or
    // kept. The repair changes only the copy in h. The undo step is therefore taken of the file as
    // it still stands on disk, and it must come before the caller's WriteHeader. A false return
    // means no undo step was kept.
    const Str255 work = WorkFile(kWorkReliefFile);
    if (FileSizeBytes(work.view()) <= static_cast<int32_t>(sizeof(TReliefHeader))) return false;
    if (!ReadReliefFileHeader(work.view(), h)) return false;
    if (RepairReliefHeaderRange(h)) ShowInfo(GetText(697, -39) + " " + GetText(58, -39));
    SaveReliefUndo();
    return true;
}

void WriteHeader(const TReliefHeader& h) {
    WriteReliefHeaderInPlace(WorkFile(kWorkReliefFile).view(), h);
}

void RedrawWorkArea() {
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
}

// The relief's outline in XOR, moved by (dx, dy).
void DrawOutline(const TExtentsPair& box, float dx, float dy) {
    // Drawing the same outline with the same dx and dy a second time removes it, so each call has
    // to be paired with one using equal values.
    SetDrawModeColour(7, Display.GreyRampBase);
    MoveToWorld(box.Min.X + dx, box.Min.Y + dy);
    LineToWorld(box.Max.X + dx, box.Min.Y + dy);
    LineToWorld(box.Max.X + dx, box.Max.Y + dy);
    LineToWorld(box.Min.X + dx, box.Max.Y + dy);
    LineToWorld(box.Min.X + dx, box.Min.Y + dy);
    ResetDrawMode();
}

void DrawZeroPointMarker(const TPopupWindow& popup, int code) {
    // A code without a row in the table gets the spot of the last row, so the marker has a place
    // for every code.
    const TZeroPointSpot s = ZeroPointSpotOf(code);
    const int16_t x = static_cast<int16_t>(popup.x1 + kPictureLeft + s.X);
    const int16_t y = static_cast<int16_t>(popup.y1 + kPictureTop + s.Y);
    FillRectangleRgb(static_cast<int16_t>(x - 4), static_cast<int16_t>(y - 3),
                     static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 3), ColourCodeToRgb(12));
    SetPenColour(14);
    DrawLine(static_cast<int16_t>(x - 3), y, static_cast<int16_t>(x + 3), y);
    DrawLine(x, static_cast<int16_t>(y - 2), x, static_cast<int16_t>(y + 3));
}

} // namespace

// ---- Zero-point codes
// ----------------------------------------------------------------------------

const TZeroPointSpot kZeroPointSpotTable[kZeroPointSpots] = {
    {50, 62, 0},  {74, 47, 1},  {98, 32, 2},  {26, 47, 4},
    {50, 32, 5},  {74, 17, 6},  {2, 32, 8},   {26, 17, 9},
    {50, 2, 10},  {50, 72, 16}, {74, 57, 17}, {98, 42, 18},
    {26, 57, 20}, {50, 42, 21}, {74, 27, 22}, {2, 42, 24},
    {26, 27, 25}, {50, 12, 26}, {50, 82, 32}, {74, 67, 33},
    {98, 52, 34}, {26, 67, 36}, {50, 52, 37}, {74, 37, 38},
    {2, 52, 40},  {26, 37, 41}, {50, 22, 42}, {88, 7, kZeroPointOther},
};

// A code is the sum of one X part (0, 1, 2), one Y part (0, 4, 8) and one Z part (0, 16, 32),
// which gives 27 values up to 42 = 32 + 8 + 2. The masks refuse sums that no single choice gives:
// 12 would be both Y parts, 3 both X parts. For example 21 = 16 + 4 + 1 is valid, the middle in
// all three directions.
bool IsValidZeroPointCode(int code) {
    return code >= 0 && code <= 42 && code % 4 != 3 && (code & 12) != 12 && (code & 48) != 48;
}

int ZeroPointCodeOf(const TExtentsPair& b) {
    int code = kZeroPointOther;
    if (Near(b.Min.X))
        code = 0;
    else if (Near((b.Min.X + b.Max.X) / 2))
        code = 1;
    else if (Near(b.Max.X))
        code = 2;
    // The bottom edge wins over the middle and the top, so a box without extent in Y that lies at
    // 0 keeps Y part 0.
    if (Near((b.Min.Y + b.Max.Y) / 2) && !Near(b.Min.Y))
        code += 4;
    else if (Near(b.Max.Y) && !Near(b.Min.Y))
        code += 8;
    // The lowest point is tested before the middle, so a flat relief at height 0 gets 32.
    if (Near(b.Min.Z))
        code += 32;
    else if (Near((b.Min.Z + b.Max.Z) / 2))
        code += 16;
    return code;
}

// The origin is taken as the lower left corner of the box, so moving a point to 0 means setting
// the origin to minus its distance from that corner. The old origin plays no part. With code 21, a
// box of 100 by 60, heights 100 to 300 and a Z step of 0.1, the origin becomes (-50, -30) and the
// Z offset 0.1 * -400 / 2 = -20, which puts the middle height 200 at 0. The code must be valid,
// since an unknown part falls into the last branch.
void ApplyZeroPointCode(TReliefHeader& h, const TExtentsPair& b, int code) {
    const float w = b.Max.X - b.Min.X, d = b.Max.Y - b.Min.Y;
    const int x = code & 3, y = code & 12, z = code & 48;
    h.OriginX = x == 0 ? 0.0f : x == 1 ? -w / 2 : -w;
    h.OriginY = y == 0 ? 0.0f : y == 4 ? -d / 2 : -d;
    if (z == 0)
        h.ZOffset = -static_cast<float>(h.MaxHeight) * h.ZStep;
    else if (z == 16)
        h.ZOffset = h.ZStep * static_cast<float>(-h.MaxHeight - h.MinHeight) / 2;
    else
        h.ZOffset = -static_cast<float>(h.MinHeight) * h.ZStep;
}

void PlaceGridPointAtZero(TReliefHeader& h, int32_t column, int32_t row, int16_t height) {
    h.OriginX = -static_cast<float>(column) * h.PitchX;
    // Rows count from the top while the origin is at the bottom, so the point lies Rows - 1 - row
    // pitches above the origin. With 101 rows and a pitch of 0.5, row 0 gives an origin of -50 and
    // row 100 gives 0.
    h.OriginY = static_cast<float>(row - h.Rows + 1) * h.PitchY;
    h.ZOffset = -static_cast<float>(height) * h.ZStep;
}

TZeroPointSpot ZeroPointSpotOf(int code) {
    for (const TZeroPointSpot& s : kZeroPointSpotTable)
        if (s.Code == code) return s;
    return kZeroPointSpotTable[kZeroPointSpots - 1];
}

// The squares of 7 by 7 pixels around the spots do not overlap, so at most one row can match and
// the table order does not matter. New spots need at least 7 pixels between them in X or Y to keep
// this.
int ZeroPointSpotAt(int x, int y) {
    for (const TZeroPointSpot& s : kZeroPointSpotTable)
        if (std::abs(x - s.X) <= 3 && std::abs(y - s.Y) <= 3) return s.Code;
    return -1;
}

// ---- Centring and moving
// -------------------------------------------------------------------------

void CentreHeaderOnArea(TReliefHeader& h, const TExtentsPair& b, const TAreaRect& a) {
    // The origin shifts by the distance between the two middles: a box from 0 to 100 and an area
    // from 200 to 400 give 50 - 300 = -250, so the origin grows by 250. Only differences count
    // here, so the box need not start at the origin.
    h.OriginX -= (b.Min.X + b.Max.X) / 2 - (a.lowerLeft.X + a.upperRight.X) / 2;
    h.OriginY -= (b.Min.Y + b.Max.Y) / 2 - (a.lowerLeft.Y + a.upperRight.Y) / 2;
}

// Here the origin is set, not shifted, from the box's size alone. The area is changed in place, so
// a caller passing the view's own area has to store and redraw it.
void CentreHeaderAtZero(TReliefHeader& h, const TExtentsPair& b, TAreaRect& a) {
    const float w = a.upperRight.X - a.lowerLeft.X, d = a.upperRight.Y - a.lowerLeft.Y;
    a.lowerLeft.X = -w / 2;
    a.upperRight.X = w / 2;
    a.lowerLeft.Y = -d / 2;
    a.upperRight.Y = d / 2;
    h.OriginX = -(b.Max.X - b.Min.X) / 2;
    h.OriginY = -(b.Max.Y - b.Min.Y) / 2;
}

// ---- The commands
// ---------------------------------------------------------------------------------

void CentreReliefOnWorkArea() {
    TExtentsPair b{};
    TReliefHeader h{};
    // The box is measured before the header changes, and the shift is worked out from that old
    // position.
    if (!GetWorkReliefExtents(b, false)) return;
    if (ReadHeaderForChange(h)) {
        CentreHeaderOnArea(h, b, View.WorkArea);
        WriteHeader(h);
    }
    RedrawWorkArea();
}

void CentreReliefAtZero() {
    TExtentsPair b{};
    TReliefHeader h{};
    if (!GetWorkReliefExtents(b, false)) return;
    if (!ReadHeaderForChange(h)) return;
    // This changes the view's work area as well as the header, hence the extra saving of the view
    // settings. It runs only once the header was read, so a missing relief leaves the view alone.
    CentreHeaderAtZero(h, b, View.WorkArea);
    SaveViewSettings();
    WriteHeader(h);
    RedrawWorkArea();
}

void MoveReliefByDrag() {
    TExtentsPair b{};
    if (!GetWorkReliefExtents(b, false)) return;
    // The click that chose the menu entry may still be held down, and without this wait it would
    // count as the drop.
    WaitMouseRelease();
    // The outline hangs on the mouse by its lower left corner; the click puts the corner there.
    TrackMouseInView();
    // The shift from the relief's present corner to the mouse: a corner at X 10 and a mouse at X
    // 35 give dx = 25, the amount later added to the origin.
    float dx = View.MouseWorldPoint.X - b.Min.X, dy = View.MouseWorldPoint.Y - b.Min.Y;
    DrawOutline(b, dx, dy);
    uint8_t buttons = 0;
    while ((buttons = GetMouseButtons()) == 0) {
        TrackMouseInView();
        const float nx = View.MouseWorldPoint.X - b.Min.X, ny = View.MouseWorldPoint.Y - b.Min.Y;
        // Without movement nothing is redrawn, which keeps the outline from flickering. Otherwise
        // the old outline must be removed before dx and dy are overwritten.
        if (nx == dx && ny == dy) continue;
        DrawOutline(b, dx, dy);
        dx = nx, dy = ny;
        DrawOutline(b, dx, dy);
    }
    DrawOutline(b, dx, dy);
    WaitMouseRelease();
    // Any press without the left button cancels. No undo step has been kept and no header read by
    // then, so only the drawing needs refreshing.
    if (!(buttons & kLeft)) {
        RedrawFile(Str255(), kReliefView);
        return;
    }
    TReliefHeader h{};
    if (ReadHeaderForChange(h)) {
        h.OriginX += dx;
        h.OriginY += dy;
        WriteHeader(h);
    }
    RedrawFile(Str255(), kReliefView);
}

// Works once: as soon as the flag is set, later calls return at the top. The flag goes into the
// running parameters and also into the stored settings group, which is read first so that its
// other values survive the write.
void ShowZOffsetNotice() {
    if (Params.ReliefInvert != 0) return;
    ShowInfo(GetText(2045, -29) + "\r\n" + GetText(2331, -39));
    Params.ReliefInvert = 1;
    TScreenSettings g3 = ReadGroup<TScreenSettings>();
    g3.ReliefInvert = 1;
    WriteGroup(g3);
}

void ReliefZeroPointDialog() {
    TExtentsPair b{};
    // The Z values of the box depend on whether heights are currently shown with the offset, so
    // the code worked out below fits what the user sees.
    if (!GetWorkReliefExtents(b, Absolute())) return;
    TPopupWindow popup;
    popup.x1 = static_cast<int16_t>(Win.ScreenMaxX - 133);
    popup.x2 = Win.ScreenMaxX;
    popup.y1 = static_cast<int16_t>(Cursor.MouseY - 32);
    popup.y2 = static_cast<int16_t>(Cursor.MouseY + 107);
    // One more than the whole 16-pixel lines: the height of 139 gives 139 / 16 + 1 = 9.
    popup.lineCount = static_cast<int16_t>((popup.y2 - popup.y1) / 16 + 1);
    WaitMouseRelease();
    OpenPopup(popup);
    DrawPopupFrame(popup, GetText(2913, -29));
    ShowKeyedPicture(Str255("_RELIEFNULLPUNKT"), static_cast<int16_t>(popup.x1 + kPictureLeft),
                     static_cast<int16_t>(popup.y1 + kPictureTop), kPictureWidth, kPictureHeight,
                     -1);
    int code = ZeroPointCodeOf(b);
    // When no X part fits, Y and Z parts may still have been added to 128, for example 128 + 32 =
    // 160. All such sums are brought back to the one code that the branch below tests for.
    if (!IsValidZeroPointCode(code)) code = kZeroPointOther;
    DrawZeroPointMarker(popup, code);

    uint8_t buttons = 0;
    while ((buttons = GetMouseButtons()) == 0) TrackMouse();
    ReadMouse(Cursor.MouseX, Cursor.MouseY);
    // The popup corner and the picture offset are taken off, which gives the coordinates used in
    // the spot table.
    const int spot = ZeroPointSpotAt(Cursor.MouseX - popup.x1 - kPictureLeft,
                                     Cursor.MouseY - popup.y1 - kPictureTop);
    WaitMouseRelease();
    ClosePopup(popup);
    if (buttons & kLeft) {
        // A left click beside every spot keeps the code the relief already had. If that was 128,
        // the click leads to picking a grid point.
        if (spot >= 0) code = spot;
        TReliefHeader h{};
        if (code == kZeroPointOther) {
            float x = 0, y = 0;
            int32_t column = 0, row = 0;
            int16_t height = 0, grey = 0;
            // The conditions run in this order so that an undo step is kept only after a point on
            // the grid was really picked.
            if (PickReliefPoint(Str255(""), x, y, false, true, Absolute(), column, row, height,
                                grey) &&
                column >= 0 && row >= 0 && ReadHeaderForChange(h)) {
                PlaceGridPointAtZero(h, column, row, height);
                ShowZOffsetNotice();
                WriteHeader(h);
            }
            WaitMouseRelease();
        } else if (ReadHeaderForChange(h)) {
            ApplyZeroPointCode(h, b, code);
            ShowZOffsetNotice();
            WriteHeader(h);
        }
    }
    // Reached after a cancel too, because the popup and the picking have covered parts of the
    // drawing.
    RedrawWorkArea();
}

void ReliefPlacementMenu() {
    if (!IsReliefFileValid(WorkFile(kWorkReliefFile).view())) {
        ShowErrorByNumber(42);
        return;
    }
    const auto text = [](int16_t n) { return GetText(n, -20); };
    const int entry = ChooseIconMenuEntry(GetText(1220, -39), Cursor.MouseX,
                                          static_cast<int16_t>(Cursor.MouseY - 32),
                                          {{text(774), "LayBildMax"},
                                           {text(775), "LayGrafZentr"},
                                           {text(776), "LayRahmZentr"},
                                           {text(777), "LayVersch"},
                                           {text(2913), "BEZUGPRAST"}},
                                          1);
    // Entries count from 1 in the order of the list above, so both have to be changed together.
    // Any other result means no choice.
    switch (entry) {
    case 1:
        ZoomToWorkRelief();
        break;
    case 2:
        CentreReliefOnWorkArea();
        break;
    case 3:
        CentreReliefAtZero();
        break;
    case 4:
        MoveReliefByDrag();
        break;
    case 5:
        ReliefZeroPointDialog();
        break;
    default:
        break;
    }
}

} // namespace vumo
