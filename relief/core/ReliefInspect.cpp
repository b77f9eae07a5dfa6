// The pick readout, the height entry boxes and the section view over the working relief. Each
// routine opens the working relief itself and closes it again; nothing is kept between calls.
#include "relief/core/ReliefInspect.h"

#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HInputBoxes.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/RunTime.h"
#include "relief/core/ReliefFileCommands.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace vumo {

namespace {

// The bound given to RoundedWithin for a grid index before it is clamped to the grid, so a world
// point far outside still yields a usable integer.
constexpr int32_t kIndexLimit = 1 << 24;

// The working relief open for single heights and rows.
struct TWorkRelief {
    TFile File;
    TReliefHeader Header{};
    // The file's length in bytes when it was opened; Height and Row check against it before they
    // read.
    int64_t Size = 0;
    // Set only after a successful open, so the destructor does not close a file that was not
    // opened.
    bool Open = false;
    ~TWorkRelief() {
        // Every exit of a routine closes the file through here. IOResult afterwards takes up a
        // pending I/O status, so that it does not turn up in a later, unrelated check.
        if (Open) Close(File);
        IOResult();
    }
    // False (no message) when there is no working relief with rows and columns.
    bool Read(int64_t minimumBytes = 128) {
        if (!OpenBytesQuietly(File, WorkFile(kWorkReliefFile).view(), 0)) return false;
        Open = true;
        Size = FileSize(File);
        IOResult();
        // The file must be longer than minimumBytes, not just as long: the default 128 asks for
        // something beyond the header.
        if (Size <= minimumBytes || Size < 128) return false;
        if (!ReadBytesAt(File, 0, &Header, sizeof Header)) return false;
        // The range is repaired in this copy of the header, so scaling by MinHeight and MaxHeight
        // uses the repaired values.
        RepairReliefHeaderRange(Header);
        return Header.Rows > 0 && Header.Columns > 0 && Header.Kind != 10;
    }
    // Points follow the 128-byte header row by row, two bytes each: with 100 columns, column 5 of
    // row 2 is at 128 + 205 * 2 = 538. The index is widened to 64 bits first, as large grids pass
    // 2 GB. A position past the end or a failed read gives 0, which looks like a real height. The
    // column is not checked: one past the last reads the next row.
    int16_t Height(int32_t column, int32_t row) {
        int16_t h = 0;
        const int64_t at = 128 + (static_cast<int64_t>(row) * Header.Columns + column) * 2;
        if (at + 2 > Size || !ReadBytesAt(File, at, &h, 2)) return 0;
        return h;
    }
    // All or nothing: a stretch that runs past the end of the file is refused before reading.
    // count must not be negative, and first + count must stay within Columns, or the stretch runs
    // on into the next row.
    bool Row(int32_t row, int32_t first, int32_t count, int16_t* out) {
        const int64_t at = 128 + (static_cast<int64_t>(row) * Header.Columns + first) * 2;
        const auto bytes = static_cast<uint32_t>(count) * 2;
        return at + bytes <= Size && ReadBytesAt(File, at, out, bytes);
    }
};

bool MouseInGraphicArea() {
    return Cursor.MouseX >= View.ViewPort[0] && Cursor.MouseX <= View.ViewPort[2] &&
           Cursor.MouseY >= View.ViewPort[1] && Cursor.MouseY <= View.ViewPort[3];
}

int16_t GreyIndexOf(const TReliefHeader& h, int32_t height) {
    return HeightColourIndex(height, h.MinHeight, GreyScaleFactor(h.MaxHeight, h.MinHeight));
}

std::string Fmt(double v, int decimals) {
    const Str255 s = FormatFloat(8, static_cast<uint8_t>(decimals), static_cast<float>(v));
    return std::string(s.view());
}

// The rubber band from the start point to the mouse, drawn and erased alike in XOR.
void RubberBand(float x0, float y0, float x1, float y1) {
    // XOR erases a line only when it is drawn again with the same end points and colour, so each
    // call that draws needs a matching one that erases.
    SetDrawModeColour(7, Display.GreyRampBase);
    MoveToWorld(x0, y0);
    LineToWorld(x1, y1);
    ResetDrawMode();
}

// The pick loop of PickReliefPoint and PickWorkReliefPoint; raw selects the simpler readout.
bool PickLoop(const Str255& prompt, float& x, float& y, bool rubberBand, bool label, bool absolute,
              bool raw, int32_t& column, int32_t& row, int16_t& height, int16_t& greyIndex) {
    height = Display.GreyRampBase;
    greyIndex = Display.GreyRampBase;
    ShowStatusMessage(0, prompt, 274, 261);
    TWorkRelief r;
    // On this exit x, y, column and row stay as the caller passed them, unlike a pick that ends
    // without a point, which sets them to -1.
    if (!r.Read()) {
        RefreshGraphicsToolbar();
        return false;
    }
    const TReliefHeader& h = r.Header;
    // The start point is copied because x and y are overwritten with the result at the end.
    const float x0 = x, y0 = y;
    float bandX = View.MouseWorldPoint.X, bandY = View.MouseWorldPoint.Y;
    if (rubberBand) RubberBand(x0, y0, bandX, bandY);
    column = row = -1;
    bool inside = false;
    // Any button ends the loop. A button already down on entry skips it altogether, so callers
    // wait for the release first.
    while (GetMouseButtons() == 0) {
        TrackMouseInView();
        // The press ends the pick where the mouse was last followed.
        if (GetMouseButtons() != 0) break;
        const float mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
        if (rubberBand && (mx != bandX || my != bandY)) {
            RubberBand(x0, y0, bandX, bandY);
            bandX = mx, bandY = my;
            RubberBand(x0, y0, bandX, bandY);
        }
        // Follows the last tracked position: a mouse that leaves the graphic area before the press
        // makes the pick end without a point.
        inside = MouseInGraphicArea();
        if (!inside) continue;
        int32_t c, rr;
        WorldToGridPoint(h, mx, my, c, rr);
        // Heights come from disk one at a time, so nothing is read or written again while the
        // mouse stays on the same grid point.
        if (c == column && rr == row) continue;
        column = c, row = rr;
        height = r.Height(c, rr);
        greyIndex = GreyIndexOf(h, height);
        float gx, gy;
        GridPointToWorld(h, c, rr, gx, gy);
        if (raw) {
            // The simple readout gives the stored height times the Z step, without offset or
            // reference to the highest point.
            const Str255 text(("X=" + Fmt(gx, 3) + "mm  Y=" + Fmt(gy, 3) +
                               "mm  Z=" + Fmt(static_cast<double>(height) * h.ZStep, 4) + "mm")
                                  .c_str());
            WriteCellText(1, 2, text, 261, 274);
        } else {
            double a, b;
            // The slopes need the neighbouring heights, up to four more reads from the file.
            ReliefSlopeAngles(
                h, [&](int32_t cc, int32_t rw) { return r.Height(cc, rw); }, c, rr, a, b);
            ShowPickReadout(gx, gy, PickedHeightValue(h, height, absolute), a, b, greyIndex);
        }
    }
    const bool left = GetMouseButtons() == 2;
    if (left && label && !rubberBand && inside) {
        // The picked height beside a marker where it was taken.
        const float mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
        SetDrawModeColour(13, 12);
        DrawMarker(6, mx, my);
        int16_t sx, sy;
        WorldToScreen(mx, my, sx, sy);
        const Str255 text(Fmt(PickedHeightValue(h, height, absolute), 3).c_str());
        DrawTextAt(static_cast<int16_t>(sx + 6), static_cast<int16_t>(sy - 4), text);
        ResetDrawMode();
    }
    // Erases the band where it was last drawn, not at the current mouse position, which may
    // differ.
    if (rubberBand) RubberBand(x0, y0, bandX, bandY);
    if (inside && column >= 0) {
        // The result snaps to the grid point, while the marker above was drawn at the mouse
        // itself.
        GridPointToWorld(h, column, row, x, y);
    } else {
        // The return value tells only whether the left button was pressed. A left press outside
        // the area still returns true, so a caller that needs a point has to look at column.
        x = y = -1;
        column = row = -1;
    }
    RefreshGraphicsToolbar();
    return left;
}

} // namespace

// ---- Arithmetic --------------------------------------------------------------------------------

void WorldToGridPoint(const TReliefHeader& h, float x, float y, int32_t& column, int32_t& row) {
    // Takes the nearest column: origin 10, pitch 0.5 and x = 12.1 give 4.2, so 4. Points outside
    // go to the border column. The inner max keeps the clamp's bounds in order for an empty grid.
    // The pitches must not be 0.
    column = std::clamp(RoundedWithin((static_cast<double>(x) - h.OriginX) / h.PitchX, kIndexLimit),
                        0, std::max(h.Columns - 1, 0));
    // Rows run against Y, row 0 having the largest Y: with 100 rows, origin 0 and pitch 0.5, y =
    // 49.5 gives row 0 and y = 0 gives row 99.
    row = std::clamp(
        RoundedWithin(h.Rows - (static_cast<double>(y) - h.OriginY) / h.PitchY - 1, kIndexLimit), 0,
        std::max(h.Rows - 1, 0));
}

void GridPointToWorld(const TReliefHeader& h, int32_t column, int32_t row, float& x, float& y) {
    x = static_cast<float>(column * static_cast<double>(h.PitchX) + h.OriginX);
    // The inverse of the row formula in WorldToGridPoint; the two have to change together.
    y = static_cast<float>((h.Rows - 1.0 - row) * h.PitchY + h.OriginY);
}

void ReliefSlopeAngles(const TReliefHeader& h, const TGridHeight& height, int32_t c, int32_t r,
                       double& a, double& b) {
    constexpr double kDegrees = 180.0 / std::numbers::pi;
    // The neighbours are held to the grid, so at a border the point itself stands in for the
    // missing one and the distance below shrinks from two pitches to one.
    const int32_t cl = std::max(c - 1, 0), cr = std::min(c + 1, h.Columns - 1);
    const int32_t ru = std::max(r - 1, 0), rd = std::min(r + 1, h.Rows - 1);
    a = b = 0;
    // Positive when the relief falls towards larger X. Heights 300 and 100 at Z step 0.001 and
    // pitch 0.1 give 0.2 / 0.2, so 45 degrees. With a single column the angle stays 0 and there is
    // no division by zero.
    if (cr > cl)
        a = std::atan((height(cl, r) - height(cr, r)) * static_cast<double>(h.ZStep) /
                      ((cr - cl) * static_cast<double>(h.PitchX))) *
            kDegrees;
    // Rows run against Y, so taking the lower row minus the upper one makes b positive when the
    // relief falls towards larger Y, matching the sign of a.
    if (rd > ru)
        b = std::atan((height(c, rd) - height(c, ru)) * static_cast<double>(h.ZStep) /
                      ((rd - ru) * static_cast<double>(h.PitchY))) *
            kDegrees;
}

double PickedHeightValue(const TReliefHeader& h, int32_t height, bool absolute) {
    if (absolute) return static_cast<double>(height) * h.ZStep + h.ZOffset;
    // Relative heights count down from the highest point: height 400 under a maximum of 1000 at
    // step 0.001 gives -0.6. The absolute value with offset 2 would be 2.4.
    return (static_cast<double>(height) - h.MaxHeight) * h.ZStep;
}

int16_t ReadoutTextColour(int16_t greyIndex) {
    // Chooses the text colour from the opposite end of the range 32 to PaletteSize. With a
    // PaletteSize of 256 the split is at 144: index 145 gets text colour 32, index 144 gets 256.
    return greyIndex > (Gfx.PaletteSize - 32) / 2 + 32 ? 32 : static_cast<int16_t>(Gfx.PaletteSize);
}

Str255 FormatPickReadout(double x, double y, double z, double a, double b) {
    // The degree sign as the single byte it has in Latin-1, not as UTF-8.
    const std::string deg(1, static_cast<char>(0xB0));
    return Str255(("X=" + Fmt(x, 3) + "mm  Y=" + Fmt(y, 3) + "mm  Z=" + Fmt(z, 4) +
                   "mm  A=" + Fmt(a, 2) + deg + "  B=" + Fmt(b, 2) + deg)
                      .c_str());
}

Str255 FormatGridPointReadout(double x, double y, double z) {
    return Str255(("RX=" + Fmt(x, 3) + "  RY=" + Fmt(y, 3) + "  RZ=" + Fmt(z, 4)).c_str());
}

// Gives one screen y per pixel from 0 to span, where the table names the height for each pixel. A
// span above kMaxReliefSpan is cut, so the list can be shorter than asked, and without heights it
// is empty.
std::vector<int32_t> SectionProfile(const std::vector<int16_t>& heights, const TColumnTable& table,
                                    int32_t span, int32_t lowest, int32_t y0, double s) {
    std::vector<int32_t> ys;
    if (heights.empty()) return ys;
    span = std::clamp(span, 0, kMaxReliefSpan);
    ys.reserve(static_cast<size_t>(span) + 1);
    for (int32_t e = 0; e <= span; ++e) {
        // A table entry past the end repeats the last height.
        const size_t i = std::min<size_t>(table[static_cast<size_t>(e)], heights.size() - 1);
        // Screen y grows downwards, so greater heights are subtracted: y0 = 99, lowest 0 and s =
        // 0.1 put height 500 at 49. The bound 32767 matches the 16-bit screen coordinates.
        ys.push_back(y0 - RoundedWithin((heights[i] - static_cast<double>(lowest)) * s, 32767));
    }
    return ys;
}

// Finds the last pixel whose column lies strictly left of the mouse column. First column 10, table
// 0 0 1 1 2 2 and mouse column 12 give pixel 3; mouse column 10 gives -1.
int32_t SectionCursorPixel(const TColumnTable& table, int32_t span, int32_t firstColumn,
                           int32_t mouseColumn) {
    int32_t last = -1;
    for (int32_t e = 0; e <= std::clamp(span, 0, kMaxReliefSpan); ++e)
        if (firstColumn + table[static_cast<size_t>(e)] < mouseColumn) last = e;
    return last;
}

std::vector<TVectorRecord>
SectionContour(const TReliefHeader& h, const std::vector<int16_t>& heights, int32_t firstColumn) {
    std::vector<TVectorRecord> out;
    out.reserve(heights.size());
    for (size_t i = 0; i < heights.size(); ++i) {
        const double c = firstColumn + static_cast<double>(i);
        // The first record has kind 11 and the following ones 10. The profile lies in the XY
        // plane: X is the column's world position and Y the height above OriginY, without the Z
        // offset.
        out.push_back(TVectorRecord{
            static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(c * h.PitchX + h.OriginX),
            static_cast<float>(h.OriginY + heights[i] * static_cast<double>(h.ZStep)), 0.0f});
    }
    return out;
}

// ---- Readouts ----------------------------------------------------------------------------------

void ShowPickReadout(double x, double y, double z, double a, double b, int16_t greyIndex) {
    WriteCellText(1, 2, FormatPickReadout(x, y, z, a, b), greyIndex, ReadoutTextColour(greyIndex));
}

void ShowGridPointReadout(const TReliefHeader& h, int32_t column, int32_t row, bool absolute,
                          int16_t greyIndex, int16_t textRow, int16_t textColumn, int16_t height) {
    float x, y;
    GridPointToWorld(h, column, row, x, y);
    // Without absolute this is the plain stored height, not the distance below the highest point
    // that PickedHeightValue gives.
    double z = static_cast<double>(height) * h.ZStep;
    if (absolute) z += h.ZOffset;
    WriteCellText(textColumn, textRow, FormatGridPointReadout(x, y, z), greyIndex,
                  ReadoutTextColour(greyIndex));
}

// ---- Picks -------------------------------------------------------------------------------------

bool PickReliefPoint(const Str255& prompt, float& x, float& y, bool rubberBand, bool label,
                     bool absolute, int32_t& column, int32_t& row, int16_t& height,
                     int16_t& greyIndex) {
    return PickLoop(prompt, x, y, rubberBand, label, absolute, false, column, row, height,
                    greyIndex);
}

bool PickReliefHeight(int16_t& height, int16_t& greyIndex, bool label, bool absolute) {
    // Saved before the pick starts, so it happens even when the pick is then given up.
    SaveReliefUndo();
    float x = 0, y = 0;
    int32_t c, r;
    return PickReliefPoint(Str255(""), x, y, false, label, absolute, c, r, height, greyIndex);
}

bool PickHeightFromRelief(bool label, bool absolute, float& value) {
    // The button that ended the entry box would otherwise end the pick at once.
    WaitMouseRelease();
    int16_t height = 0, grey = 0;
    if (!PickReliefHeight(height, grey, label, absolute) || GetMouseButtons() != 2) return false;
    // The pick has closed its own view of the file, so the header is read again for the
    // conversion. Until it succeeds, value keeps its old content.
    TWorkRelief r;
    if (!r.Read()) return false;
    value = static_cast<float>(PickedHeightValue(r.Header, height, absolute));
    return true;
}

bool PickWorkReliefPoint(float& x, float& y, int32_t& column, int32_t& row, int16_t& height,
                         int16_t& greyIndex) {
    return PickLoop(Str255(""), x, y, false, false, false, true, column, row, height, greyIndex);
}

void WorkReliefHeightAt(float& value, float x, float y) {
    TWorkRelief r;
    if (!r.Read()) return;
    int32_t c, rr;
    WorldToGridPoint(r.Header, x, y, c, rr);
    // Height answers 0 for a point past the end of the file, so the position is checked here
    // first; value then stays unchanged instead of becoming a false 0.
    const int64_t at = 128 + (static_cast<int64_t>(rr) * r.Header.Columns + c) * 2;
    if (at + 2 > r.Size) return;
    value = static_cast<float>(r.Height(c, rr) * static_cast<double>(r.Header.ZStep) +
                               r.Header.ZOffset);
}

// ---- Entry boxes -------------------------------------------------------------------------------

void AskHeight(const Str255& prompt, float& value, int16_t line, bool absolute) {
    uint8_t code = 0;
    StepperDialogFloat(prompt, line, value, -9999, 9999, 0.1f, code);
    // Code 9 is the pick key; with any other code the box's own result stands.
    if (code != 9) return;
    float picked = value;
    if (PickHeightFromRelief(true, absolute, picked)) value = picked; // not limited
}

namespace {

// The slider box with the pick key: the slider spans sliderLow .. sliderHigh, and the value is
// limited to lower .. upper, whether typed, dragged or picked.
void AskLimitedHeight(int16_t line, const Str255& prompt, float& value, float lower, float upper,
                      float sliderLow, float sliderHigh) {
    uint8_t code = 0;
    SliderDialogEx(line, prompt, value, sliderLow, sliderHigh, lower, upper, code);
    if (code == 9) {
        float picked = value;
        if (PickHeightFromRelief(true, true, picked)) value = picked;
    }
    // If upper lies below lower, the range shrinks to lower alone, which keeps the clamp's bounds
    // in order.
    value = std::clamp(value, lower, std::max(lower, upper));
}

} // namespace

void AskHeightInRange(int16_t line, const Str255& prompt, float& value, float lower, float upper) {
    AskLimitedHeight(line, prompt, value, lower, upper, lower, upper);
}

void AskReliefHeight(int16_t line, const Str255& prompt, float& value) {
    const float h = GetMaxReliefHeight();
    const float l = ReadGroup<TReliefSettings>().SecondHeightLimit;
    // The slider and the limits differ: with h = 50 and l = 10 the slider covers -10..10, while a
    // typed or picked height may go to 50 either way.
    AskLimitedHeight(line, prompt, value, -h, h, -l, l);
}

// ---- Section view ------------------------------------------------------------------------------

bool SaveSectionContour(const TReliefHeader& h, const std::vector<int16_t>& heights,
                        int32_t firstColumn) {
    const std::vector<TVectorRecord> records = SectionContour(h, heights, firstColumn);
    if (records.empty()) return false;
    const Str255 name = WorkFile(kVekArZw);
    TFile f;
    if (FileSizeBytes(name.view()) >= 0 && OpenBytesQuietly(f, name.view(), 2)) {
        // An existing work file is opened for writing and continued at its end, so contours saved
        // earlier stay in it.
        Seek(f, FileSize(f));
    } else {
        IOResult();
        Assign(f, name.view());
        // Record size 1 makes the block counts below count bytes.
        Rewrite(f, 1);
        if (IOResult() != 0) return false;
    }
    uint32_t done = 0;
    BlockWrite(f, records.data(), static_cast<uint32_t>(records.size() * sizeof(TVectorRecord)),
               &done);
    Close(f);
    // A full disk can shorten the write without an I/O error, so the byte count is compared as
    // well.
    return IOResult() == 0 && done == records.size() * sizeof(TVectorRecord);
}

void RunReliefSectionView() {
    if (!IsReliefFileValid(WorkFile(kWorkReliefFile).view())) {
        ShowErrorByNumber(42);
        return;
    }
    TWorkRelief r;
    if (!r.Read(256)) return;
    const TReliefHeader& h = r.Header;
    const TReliefViewMapping view = CurrentReliefViewMapping();
    // The section needs at least two visible columns and rows. A flat relief is turned away too,
    // since its range is the divisor of the scale below.
    const TReliefViewWindow w = MapReliefToView(h, view);
    if (w.LastColumn - w.FirstColumn < 1 || w.LastRow - w.FirstRow < 1 ||
        h.MaxHeight <= h.MinHeight || w.Span <= 0)
        return;
    TColumnTable table;
    BuildScaledColumnTable(w.Span, w.VisibleColumns, table, h.PitchX, view.ScaleX);
    const int16_t top = View.ViewPort[1];
    // The section is drawn in the strip above the graphic area. Less than 4 pixels would leave no
    // positive scale, as the scale takes top - 3.
    if (top < 4) return;
    TPopupWindow popup;
    popup.x1 = static_cast<int16_t>(w.FirstPixel);
    popup.x2 = static_cast<int16_t>(w.FirstPixel + w.Span);
    popup.y1 = 0;
    popup.y2 = top;
    // Rounds the top + 1 pixel rows up to lines of 16: top = 100 needs 7 lines.
    popup.lineCount = static_cast<int16_t>((top + 16) / 16);
    HideMouseCursor();
    OpenPopup(popup);
    const int32_t y0 = top - 1;
    // Leaves room for the frame: with top = 103 and a range of 1000, s is 0.1, the lowest height
    // lies at y 102 and the highest at y 2.
    const double s = (top - 3.0) / (static_cast<double>(h.MaxHeight) - h.MinHeight);
    std::vector<int16_t> heights(static_cast<size_t>(w.VisibleColumns));
    WaitMouseRelease();
    int32_t column = -1, row = -1, shownRow = -1;
    while (GetMouseButtons() == 0) {
        TrackMouseInView();
        if (!MouseInGraphicArea()) continue;
        int32_t c, rr;
        WorldToGridPoint(h, View.MouseWorldPoint.X, View.MouseWorldPoint.Y, c, rr);
        if (c == column && rr == row) continue;
        column = c, row = rr;
        // A move along the same row only shifts the cursor line, so the row is read again only
        // when it changes.
        if (rr != shownRow) {
            if (!r.Row(rr, w.FirstColumn, w.VisibleColumns, heights.data())) continue;
            shownRow = rr;
        }
        HideMouseCursor();
        ResetDrawMode();
        // The whole strip is cleared for each new position, as the old curve and cursor line would
        // otherwise remain.
        SetFillStyle(1, Display.ForegroundColor);
        SetColour(Display.ForegroundColor);
        DrawRectangle(popup.x1, popup.y1, popup.x2, popup.y2);
        DrawSunkenFrame(popup.x1, popup.y1, popup.x2, popup.y2);
        const std::vector<int32_t> ys = SectionProfile(heights, table, w.Span, h.MinHeight, y0, s);
        SetColour(12);
        MoveToScreen(static_cast<int16_t>(w.FirstPixel), static_cast<int16_t>(ys[0]));
        for (int32_t e = 1; e <= w.Span; ++e)
            LineToScreen(static_cast<int16_t>(w.FirstPixel + e),
                         static_cast<int16_t>(ys[static_cast<size_t>(e)]));
        const int32_t cursor = SectionCursorPixel(table, w.Span, w.FirstColumn, column);
        // On the first visible column no pixel lies to its left, so no cursor line is drawn.
        if (cursor >= 0) {
            SetColour(1);
            DrawLine(static_cast<int16_t>(w.FirstPixel + cursor), 0,
                     static_cast<int16_t>(w.FirstPixel + cursor), static_cast<int16_t>(y0));
        }
    }
    bool saved = false;
    // Button 1 opens the menu, provided a row has been read; any other button just ends the view.
    if (GetMouseButtons() == 1 && shownRow >= 0) {
        // The section view's menu: keep the section as a contour.
        const int chosen = ChooseIconMenuEntry(GetText(1059, -39), Cursor.MouseX,
                                               static_cast<int16_t>(Cursor.MouseY - 32),
                                               {{GetText(2714, -39), "RelHoehenLin"}});
        if (chosen == 1) saved = SaveSectionContour(h, heights, w.FirstColumn);
    }
    WaitMouseRelease();
    ClosePopup(popup);
    // Redrawn after the popup has closed, and only when a contour was really written.
    if (saved) RedrawFile(Str255(""), 7);
}

void DrawReliefHeightLines() {
    RunReliefSectionView();
}

} // namespace vumo
