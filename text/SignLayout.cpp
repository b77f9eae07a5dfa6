// Sign layout record, borders, the two line writers and the sign matrix.
#include "text/SignLayout.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/RunTime.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/RamFile.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vumo {

// The layout record is kept here between calls together with a flag that tells whether it has been
// set up. AllocSignLayout fills it on first use and DestroySignLayout clears both.
TSignLayoutState SignLayoutState;
VUMO_STATE(SignLayoutState, Drawing);

// The first call starts from a default record and takes the plate corners from the current work
// area. Later calls return the same record untouched, so a work area changed in between is not
// picked up until DestroySignLayout has run. The reference points into the shared state, so writes
// through it are lasting.
TSignLayout& AllocSignLayout() {
    if (!SignLayoutState.Allocated) {
        SignLayoutState.Layout = TSignLayout{};
        const TAreaRect& wa = View.WorkArea;
        TSignLayout& l = SignLayoutState.Layout;
        l.PlateX0 = wa.lowerLeft.X, l.PlateY0 = wa.lowerLeft.Y;
        l.PlateX1 = wa.upperRight.X, l.PlateY1 = wa.upperRight.Y;
        SignLayoutState.Allocated = true;
    }
    return SignLayoutState.Layout;
}

// Replacing the whole state resets the flag along with the record. References handed out by
// AllocSignLayout still point to the same object afterwards, but they then see default values.
void DestroySignLayout() {
    SignLayoutState = TSignLayoutState{};
}

// The file is a plain memory image: one header, then fixed-size line records without separators.
// The number of lines really loaded is set.Lines.size(); Header.LineCount keeps the value from the
// file and can be larger or out of range.
TTextLineSet LoadTextLineSet() {
    TTextLineSet set;
    std::string bytes;
    // A file that is absent or too short for a header yields the header from ReadTextHeader and no
    // lines, so the caller can go on with an empty set.
    if (!LoadBytes(TextLineFileName().view(), bytes) ||
        bytes.size() < static_cast<size_t>(kTextHeaderSize)) {
        ReadTextHeader(set.Header);
        set.Header.LineCount = 0;
        return set;
    }
    std::memcpy(static_cast<void*>(&set.Header), bytes.data(), kTextHeaderSize);
    // The count comes from the file, so a negative or oversized value is brought into range before
    // it drives the loop.
    const int32_t count = std::clamp<int32_t>(set.Header.LineCount, 0, kMaxTextLines);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = kTextHeaderSize + static_cast<size_t>(i) * kTextLineSize;
        // A record cut off by the end of the file is dropped instead of being read past the
        // buffer.
        if (at + kTextLineSize > bytes.size()) break;
        TTextLine l;
        std::memcpy(static_cast<void*>(&l), bytes.data() + at, kTextLineSize);
        set.Lines.push_back(l);
    }
    return set;
}

// The set is changed, not just written: surplus lines are cut off and the header count is renewed.
// The order matters, as the count must be taken after the cut and before the header bytes are
// copied.
void SaveTextLineSet(TTextLineSet& set) {
    if (set.Lines.size() > static_cast<size_t>(kMaxTextLines)) set.Lines.resize(kMaxTextLines);
    set.Header.LineCount = static_cast<int16_t>(set.Lines.size());
    std::string bytes(reinterpret_cast<const char*>(&set.Header), kTextHeaderSize);
    for (const TTextLine& l : set.Lines)
        bytes.append(reinterpret_cast<const char*>(&l), kTextLineSize);
    SaveBytes(TextLineFileName().view(), bytes.data(), bytes.size());
    // The header held in memory follows the one just written, so both carry the same line count.
    TextStore.DrawingHeader = set.Header;
}

// Nothing is clamped here: margins wider than the sign give a negative width, which passes on into
// the positions and column widths built from it.
float SignUsableWidth(const TSignSettings& s) {
    return s.Width - s.MarginLeft - s.MarginRight;
}
float SignUsableHeight(const TSignSettings& s) {
    return s.Height - s.MarginTop - s.MarginBottom;
}

// ---- Borders -------------------------------------------------------------------------------

std::vector<TVectorRecord> SignBorderRecords(int16_t style, float x0, float y0, float x1,
                                             float y1) {
    // Op 11 begins a stroke at a point and op 10 continues it to the next one, so the closed frame
    // of style 1 needs its first corner again at the end.
    auto R = [](uint8_t op, float x, float y) { return TVectorRecord{op, x, y, 0.0f}; };
    switch (style) {
    case 1:
        return {R(11, x0, y0), R(10, x1, y0), R(10, x1, y1), R(10, x0, y1), R(10, x0, y0)};
    case 2: {
        // The corner arms take 45 percent of the shorter side, which keeps two arms on one side
        // from meeting, and are at most 5 long. A 100 by 8 box gets 3.6; a 100 by 50 box would get
        // 22.5 and is held to 5.
        const float d = std::min(0.45f * std::min(x1 - x0, y1 - y0), 5.0f);
        return {R(11, x0 + d, y0), R(10, x0, y0), R(10, x0, y0 + d), //
                R(11, x1 - d, y0), R(10, x1, y0), R(10, x1, y0 + d), //
                R(11, x1 - d, y1), R(10, x1, y1), R(10, x1, y1 - d), //
                R(11, x0 + d, y1), R(10, x0, y1), R(10, x0, y1 - d)};
    }
    // A stroke that ends where it starts leaves a dot at each of the four corners.
    case 3:
        return {R(11, x0, y0), R(10, x0, y0), R(11, x1, y0), R(10, x1, y0),
                R(11, x1, y1), R(10, x1, y1), R(11, x0, y1), R(10, x0, y1)};
    // Style 4 also ends up here with no records: its cutting lines run across the whole matrix and
    // are built by MatrixCuttingLines from the corners of many signs.
    default:
        return {};
    }
}

namespace {
// An empty file name or an empty record list means there is nothing to store, and a handle of 0
// after opening is taken as failure; in these cases the function returns without writing.
void AppendRecordsToFile(const Str255& file, const std::vector<TVectorRecord>& recs) {
    if (recs.empty() || file.Length() == 0) return;
    uint16_t handle = 0;
    OpenDataFile(file.view(), FileExistsChecked(file.view()) ? 1 : 2, handle, 2);
    if (handle == 0) return;
    // Without moving to the end, the new records would not be placed behind those already in the
    // file.
    SeekDataFileEnd(handle);
    // The records go out in blocks of at most kTransferBlock, since the count handed to the writer
    // is a 16-bit number. The last block carries the remainder.
    for (size_t at = 0; at < recs.size(); at += kTransferBlock) {
        const auto n = static_cast<uint16_t>(std::min<size_t>(kTransferBlock, recs.size() - at));
        uint16_t written = 0;
        WriteDataRecordsFrom(handle, recs.data() + at, n, written);
    }
    CloseDataFile(handle);
}
} // namespace

// The same records go to the layer file and to the screen, so the stored border matches the drawn
// one. With an empty file name the border is just drawn.
void DrawSignBorder(int16_t style, const Str255& layerFile, int16_t colour, float x0, float y0,
                    float x1, float y1) {
    const auto recs = SignBorderRecords(style, x0, y0, x1, y1);
    AppendRecordsToFile(layerFile, recs);
    SetDrawModeColour(13, static_cast<TColourCode>(colour));
    for (const TVectorRecord& r : recs) DrawVectorRecord(r);
    ResetDrawMode();
}

namespace {
// Indexed by border style. Entry 0 is the same text that BorderStyleName uses for a style out of
// range.
constexpr int16_t kBorderNames[5] = {3318, 4704, 3346, 3347, 3436};
}

// The result is exactly 8 characters long and right-aligned: longer names are cut and shorter ones
// get blanks in front, so a name of 5 characters receives three.
Str255 BorderStyleName(int16_t style) {
    const int16_t text = style >= 1 && style <= 4 ? kBorderNames[style] : 3318;
    std::string name(GetText(text, -39).view());
    if (name.size() > 8) name.resize(8);
    return Str255(std::string(8 - name.size(), ' ') + name);
}

namespace {
// Shared by the series and matrix menus, which differ in whether the fifth entry, style 4, is
// offered. Returns false and leaves style alone when nothing was chosen.
bool ChooseBorder(int16_t x, int16_t y, int16_t& style, bool matrix) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = x, menu.y = y;
    menu.title = GetText(1171, -39).view();
    static constexpr const char* kKeys[5] = {"RandKein", "RandRahmen", "RandEcke", "RandPunkt",
                                             "RandRahmen"};
    const int n = matrix ? 5 : 4;
    for (int i = 0; i < n; ++i) {
        // The first four texts are numbered consecutively from 1172; the fifth lies elsewhere and
        // is the same text that kBorderNames holds for style 4.
        menu.texts[i] = GetText(i < 4 ? 1172 + i : 3436, -39).view();
        menu.keys[i] = std::string(kKeys[i]);
        menu.states[i] = 1;
    }
    ShowIconMenu(menu);
    // Menu results count from 1 while styles count from 0, so result 3 becomes style 2. A result
    // outside the entries shown counts as no choice.
    if (menu.result < 1 || menu.result > n) return false;
    style = static_cast<int16_t>(menu.result - 1);
    return true;
}
} // namespace

// A series gets styles 0 to 3. Cutting lines are left out because they are built across the signs
// of a matrix.
bool ChooseSeriesBorderStyle(int16_t x, int16_t y, int16_t& style) {
    return ChooseBorder(x, y, style, false);
}
bool ChooseMatrixBorderStyle(int16_t x, int16_t y, int16_t& style) {
    return ChooseBorder(x, y, style, true);
}

namespace {
// A world rectangle filled on the screen, clipped to the view.
void FillWorldRectRgb(float x0, float y0, float x1, float y1, uint32_t rgb) {
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    WorldToScreen32(x0, y0, ax, ay);
    WorldToScreen32(x1, y1, bx, by);
    const int16_t* vp = View.ViewPort;
    // World and screen axes can run in opposite directions, so the corners are sorted before
    // clipping. Clipping has to come before the narrowing to 16 bits, because a strongly enlarged
    // rectangle can exceed that range.
    const int32_t l = std::max<int32_t>(std::min(ax, bx), vp[0]);
    const int32_t r = std::min<int32_t>(std::max(ax, bx), vp[2]);
    const int32_t t = std::max<int32_t>(std::min(ay, by), vp[1]);
    const int32_t b = std::min<int32_t>(std::max(ay, by), vp[3]);
    // After clipping, a rectangle wholly outside the view has its edges crossed over and is
    // skipped.
    if (l > r || t > b) return;
    FillRectangleRgb(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                     static_cast<int16_t>(b), rgb);
}

// One margin of the plate as a dimension line with its value at its middle.
void DrawMarginDimension(float x0, float y0, float x1, float y1, float value) {
    SetDrawModeColour(13, 12);
    SetLineStyle(0, 0, 1);
    MoveToWorld(x0, y0);
    LineToWorld(x1, y1);
    // Short bars across both ends.
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    // The end bars have a fixed size in pixels, so they are worked out from screen coordinates and
    // keep their size whatever the scale of the view.
    WorldToScreen32(x0, y0, ax, ay);
    WorldToScreen32(x1, y1, bx, by);
    const bool across = ax == bx; // a vertical dimension gets horizontal bars
    for (const auto& [x, y] : {std::pair{ax, ay}, std::pair{bx, by}}) {
        if (across)
            DrawLine(static_cast<int16_t>(x - 4), static_cast<int16_t>(y),
                     static_cast<int16_t>(x + 5), static_cast<int16_t>(y));
        else
            DrawLine(static_cast<int16_t>(x), static_cast<int16_t>(y - 4), static_cast<int16_t>(x),
                     static_cast<int16_t>(y + 5));
    }
    ResetDrawMode();
    DrawWorldLabel(Str255(Fixed(0, 2, value)), 12, 0, (x0 + x1) / 2, (y0 + y1) / 2);
}
} // namespace

// Draws fill, frame, number, alignment marker and size in that order, so the fill cannot cover the
// rest. The corners may be given in either order, and kSignNoFill leaves the ground as it is.
void DrawSignLineBox(float x0, float y0, float x1, float y1, uint32_t fill, int32_t number,
                     char alignment, bool withSize) {
    // The code below relies on x0 being the left and y0 the lower edge when it places the marker,
    // the number and the size, and the size text would otherwise show negative values.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    HideMouseCursor();
    if (fill != kSignNoFill) FillWorldRectRgb(x0, y0, x1, y1, fill);
    SetDrawModeColour(13, 3);
    SetLineStyle(0, 0, 1);
    DrawWorldRect(TAreaRect{{0, x0, y0}, {0, x1, y1}});
    ResetDrawMode();
    int32_t sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    WorldToScreen32(x0, y0, sx0, sy0);
    WorldToScreen32(x1, y1, sx1, sy1);
    const int32_t high = std::abs(sy0 - sy1), wide = std::abs(sx1 - sx0);
    // Boxes too small on the screen go without their number.
    if (high <= 9) return;
    const int16_t* vp = View.ViewPort;
    // The text is taken as 9 pixels high and sits one pixel above the lower edge of the box.
    const int32_t ty = sy0 - 9 - 1;
    // A text is shown whole or not at all: if a part of it would stick out of the view port it is
    // left out.
    const auto inView = [&](int32_t x, int32_t w) {
        return x >= vp[0] && x + w <= vp[2] && ty >= vp[1] && ty + 9 <= vp[3];
    };
    char label[16];
    std::snprintf(label, sizeof label, "<%03d>", static_cast<int>(number % 1000));
    SetColour(3);
    if (inView(sx0 + 2, TextWidthSmall(Str255(label))))
        DrawTextSmall(static_cast<int16_t>(sx0 + 2), static_cast<int16_t>(ty), Str255(label));
    // The marker sits on the lower edge at the point the text is anchored to: left, right or
    // middle. Other alignment codes get no marker.
    if (alignment == 'L' || alignment == 'R' || alignment == 'Z') {
        const float mx = alignment == 'L' ? x0 : alignment == 'R' ? x1 : (x0 + x1) / 2;
        SetColour(12);
        DrawMarker(high > 22 ? 9 : 14, mx, y0);
    }
    if (!withSize) return;
    const Str255 size(FormatTrimmed(x1 - x0, 3) + "x" + FormatTrimmed(y1 - y0, 3));
    // The size starts 48 pixels in, to the right of the number. At 8 pixels a character, "120x15"
    // needs 6 * 8 + 40 = 88, so it appears in boxes wider than 88 pixels.
    if (static_cast<int32_t>(size.len) * 8 + 40 < wide && inView(sx0 + 48, TextWidthSmall(size))) {
        SetColour(3);
        DrawTextSmall(static_cast<int16_t>(sx0 + 48), static_cast<int16_t>(ty), size);
    }
}

// Works from the lines stored in the file, not from the layout tables. Frames are computed on a
// copy of each line and nothing is written back.
void DrawSignLineFrames() {
    const TTextLineSet set = LoadTextLineSet();
    for (size_t i = 0; i < set.Lines.size(); ++i) {
        TTextLine l = set.Lines[i];
        // The first unusable line ends the drawing, even if good ones follow. BuildSignMatrix
        // applies the same test when it decides which lines to reuse.
        if (TextLineParamsInvalid(l) || l.Layer > 50) break;
        ClearTextLineExtra(l.Frame);
        ComputeTextLineFrame(set.Header, l, l.Frame, 13, 0, false);
        DrawSignLineBox(l.Frame.P1X, l.Frame.P1Y, l.Frame.P3X, l.Frame.P3Y, kSignFrameFill,
                        static_cast<int32_t>(i + 1), static_cast<char>(l.Alignment), true);
    }
}

// Each dimension runs from the plate edge to the usable area, halfway along its side. The
// coordinates assume that the lower left corner of the sign lies at the world origin.
void DrawSignMarginDimensions(const TSignSettings& s) {
    DrawMarginDimension(s.Width / 2, s.Height - s.MarginTop, s.Width / 2, s.Height, s.MarginTop);
    DrawMarginDimension(0, s.Height / 2, s.MarginLeft, s.Height / 2, s.MarginLeft);
    DrawMarginDimension(s.Width - s.MarginRight, s.Height / 2, s.Width, s.Height / 2,
                        s.MarginRight);
    DrawMarginDimension(s.Width / 2, 0, s.Width / 2, s.MarginBottom, s.MarginBottom);
}

// The outline comes last because the plate fill would otherwise paint over it.
void DrawSignPlate(float width, float height) {
    DrawViewBackground();
    FillWorldRectRgb(0, 0, width, height, kSignPlateFill);
    DrawPlateOutline(false);
}

namespace {
void DrawPreviewPlate(const TSignSettings& s) {
    DrawSignPlate(s.Width, s.Height);
}
} // namespace

// Lines stack downwards from the top margin, with half of a line's gap above it and half below.
// Starting at y = 100, a height of 10 and a gap of 4 give a box from 98 down to 88, and the next
// line starts at 86. SignLinePosition uses the same rule, so both must be changed together.
void DrawSignLinePreview(const std::vector<TSignLineEntry>& table, const TSignSettings& s) {
    DrawPreviewPlate(s);
    float y = s.Height - s.MarginTop;
    // Settings may name more lines than the table holds, so the smaller number counts.
    const int32_t n = std::min<int32_t>(+s.LineCount, static_cast<int32_t>(table.size()));
    for (int32_t i = 0; i < n; ++i) {
        const TSignLineEntry& e = table[static_cast<size_t>(i)];
        const float top = y - e.Gap / 2, bottom = top - e.Height;
        DrawSignLineBox(s.MarginLeft, bottom, s.Width - s.MarginRight, top, kSignBoxFill, i + 1,
                        s.Alignment, true);
        y = bottom - e.Gap / 2;
    }
    DrawSignMarginDimensions(s);
}

// Boxes are numbered in the order that ColumnLinePosition uses for its line index: header, then
// column by column from top to bottom, then footer. A change of order has to be made in both
// places, or the preview numbers no longer match the lines.
void DrawColumnLayoutPreview(const std::vector<TSignColumnEntry>& table, const TSignSettings& s,
                             float rowHeight, float rowGap) {
    DrawPreviewPlate(s);
    float y = s.Height - s.MarginTop;
    const float left = s.MarginLeft, right = s.Width - s.MarginRight;
    int32_t number = 1;
    if (s.HeaderHeight > 0) {
        DrawSignLineBox(left, y - s.HeaderHeight, right, y, kSignBoxFill, number++, 'Z', true);
        y -= s.HeaderHeight + s.HeaderGap;
    }
    float x = left;
    const int32_t columns =
        std::min<int32_t>(std::max(1, +s.Columns), static_cast<int32_t>(table.size()));
    for (int32_t c = 0; c < columns; ++c) {
        const TSignColumnEntry& e = table[static_cast<size_t>(c)];
        for (int32_t k = 0; k < std::max(1, +s.Rows); ++k) {
            // With a row height of 10 and a gap of 2, the row tops lie at y, y - 12 and y - 24.
            const float top = y - static_cast<float>(k) * (rowHeight + rowGap);
            DrawSignLineBox(x, top - rowHeight, x + e.Width, top, kSignBoxFill, number++, 'Z',
                            true);
        }
        x += e.Width + e.Gap;
    }
    // The footer stands on the lower margin and does not depend on where the last row ends.
    if (s.FooterHeight > 0)
        DrawSignLineBox(left, s.MarginBottom, right, s.MarginBottom + s.FooterHeight, kSignBoxFill,
                        number, 'Z', true);
    DrawSignMarginDimensions(s);
}

// ---- Place rules ---------------------------------------------------------------------------

TSignLinePlace SignLinePosition(const TSignSettings& s, const std::vector<TSignLineEntry>& table,
                                int32_t i, float ox, float oy) {
    TSignLinePlace p;
    // The pair ox, oy is the lower left corner of the sign on the plate; the line writers pass 0,
    // 0 and the matrix passes the origin of each sign.
    float top = oy + s.Height - s.MarginTop;
    // An index past the table is treated as its last entry. The table must not be empty, because
    // entry 0 is read in any case.
    const int32_t n = std::min<int32_t>(i, static_cast<int32_t>(table.size()) - 1);
    for (int32_t k = 0; k < n; ++k)
        top -= table[static_cast<size_t>(k)].Height + table[static_cast<size_t>(k)].Gap;
    const TSignLineEntry& e = table[static_cast<size_t>(std::max(0, n))];
    // Y is the lower edge of the letters, and half of the line's own gap stays above them. With
    // top at 100, height 10 and gap 4 it is 88, as in the preview.
    p.Y = top - e.Height - e.Gap / 2;
    const float w = SignUsableWidth(s);
    // X is the anchor point, not always the left edge: it moves to the right edge or the middle of
    // the usable width according to the alignment.
    p.X = s.Alignment == 'L'   ? ox + s.MarginLeft
          : s.Alignment == 'R' ? ox + s.MarginLeft + w
                               : ox + s.MarginLeft + w / 2;
    p.Height = e.Height;
    // The pitch is ten times the ratio of line distance to letter height: height 10 and gap 4 give
    // 14. A height of zero would divide by zero and gets 15 instead.
    p.Pitch = e.Height > 0 ? (e.Gap + e.Height) * 10 / e.Height : 15;
    p.FieldWidth = w;
    // Unknown alignment codes become 'Z', in step with X, which falls back to the middle for them.
    p.Alignment = s.Alignment == 'L' || s.Alignment == 'R' ? s.Alignment : 'Z';
    return p;
}

// Three columns of four rows with header and footer make 3 * 4 + 2 = 14 lines. Column and row
// counts below 1 count as 1, as in ColumnLinePosition.
int32_t ColumnLineCount(const TSignSettings& s) {
    return std::max(1, +s.Columns) * std::max(1, +s.Rows) + (s.HeaderHeight > 0 ? 1 : 0) +
           (s.FooterHeight > 0 ? 1 : 0);
}

// Turns the running line index a into a place. Index 0 is the header if there is one, the cells
// follow column by column, and what comes after the cells is the footer. The column table must
// have at least one entry once a cell is asked for.
TSignLinePlace ColumnLinePosition(const TSignSettings& s,
                                  const std::vector<TSignColumnEntry>& table, float rowHeight,
                                  float rowGap, int32_t a, float ox, float oy) {
    TSignLinePlace p;
    const bool header = s.HeaderHeight > 0, footer = s.FooterHeight > 0;
    const float field = s.Width - s.MarginRight - s.MarginLeft;
    const int32_t cells = std::max(1, +s.Columns) * std::max(1, +s.Rows);
    // Header and footer take over this pitch as well, although it is derived from the row height
    // of the cells.
    const float pitch = rowHeight > 0 ? (rowGap + rowHeight) * 10 / rowHeight : 15;
    p.Pitch = pitch;
    if (header && a == 0) {
        p.Y = oy + s.Height - s.MarginTop - s.HeaderHeight;
        p.Height = s.HeaderHeight;
        p.X = ox + s.MarginLeft + field / 2;
        p.FieldWidth = field;
        p.Alignment = 'Z';
        return p;
    }
    // From here on k counts cells alone, with the header taken off.
    const int32_t k = a - (header ? 1 : 0);
    if (footer && k >= cells) {
        p.Y = oy + s.MarginBottom;
        p.Height = s.FooterHeight;
        p.X = ox + s.MarginLeft + field / 2;
        p.FieldWidth = field;
        p.Alignment = 'Z';
        return p;
    }
    const int32_t rows = std::max(1, +s.Rows);
    // With 4 rows and a header, a = 6 gives k = 5, which is column 1 and row 1, both counted from
    // 0. Columns past the table fall back to its last entry.
    const int32_t c = std::min<int32_t>(k / rows, static_cast<int32_t>(table.size()) - 1);
    const int32_t q = k % rows;
    float t = s.MarginTop;
    if (header) t += s.HeaderHeight + s.HeaderGap;
    // This is the lower edge of the cell, hence q + 1 row heights but q gaps. Height 100, top
    // margin 10, rows of 10 and gaps of 2 put row 1 at 100 - 10 - 20 - 2 = 68.
    p.Y =
        oy + s.Height - t - static_cast<float>(q + 1) * rowHeight - static_cast<float>(q) * rowGap;
    p.Height = rowHeight;
    float edge = s.MarginLeft;
    for (int32_t j = 0; j < c; ++j)
        edge += table[static_cast<size_t>(j)].Width + table[static_cast<size_t>(j)].Gap;
    const TSignColumnEntry& e = table[static_cast<size_t>(std::max(0, c))];
    // The anchor follows the alignment of the column itself, not that of the sign settings.
    p.X = ox + (e.Alignment == 'L'   ? edge
                : e.Alignment == 'R' ? edge + e.Width
                                     : edge + e.Width / 2);
    p.FieldWidth = e.Width;
    p.Alignment = e.Alignment == 'L' || e.Alignment == 'R' ? e.Alignment : 'Z';
    return p;
}

// ---- Line writers --------------------------------------------------------------------------

namespace {
// Sets geometry, font and alignment of a line but leaves its layer, case mode, spacing and text
// alone, so a reused line keeps what the user typed.
void PlaceLine(TTextLine& l, const TSignLinePlace& p, const TSignSettings& s) {
    l.X = p.X, l.Y = p.Y;
    l.Height = p.Height;
    l.LinePitch = p.Pitch;
    l.WidthMode = 'T';
    l.Length = p.FieldWidth;
    l.Alignment = static_cast<uint8_t>(p.Alignment);
    l.ArcRadius = 0;
    l.Angle = 0;
    l.Direction = 'P';
    std::string font(s.FontName.view());
    if (font.size() > 12) font.resize(12);
    l.FontName = font;
    // An empty text is replaced by the placeholder, so the line still has something to show.
    if (l.Text.len == 0) l.Text = std::string(1, kSignPlaceholder);
}

// Begins with the caller's defaults and overrides the values that a sign line needs. Place and
// height are still those of the defaults until PlaceLine has run.
TTextLine NewSignLine(const TTextLine& defaults, uint16_t layer) {
    TTextLine l = defaults;
    l.CaseMode = 'K';
    l.WidthFactor = 1.0f;
    l.Slant = 0;
    l.Spacing = 2.5f;
    l.Text = std::string(1, kSignPlaceholder);
    l.Layer = layer;
    ClearTextLineExtra(l.Frame);
    return l;
}

// The lines that can be reused: up to the first that is invalid, and at most n.
void KeepReusableLines(TTextLineSet& set, size_t n) {
    // Since reuse stops at the first bad line, sound lines behind it are dropped too. The resize
    // can shorten the set but never lengthen it, which is why the callers append.
    size_t keep = 0;
    while (keep < set.Lines.size() && keep < n && !TextLineParamsInvalid(set.Lines[keep])) ++keep;
    set.Lines.resize(keep);
}

// A negative layer becomes 0; a bare cast would turn -1 into 65535.
uint16_t LayerOf(int16_t layer) {
    return static_cast<uint16_t>(std::max<int16_t>(layer, 0));
}
} // namespace

void LayOutSignLines(TTextLineSet& set, const std::vector<TSignLineEntry>& table,
                     const TSignSettings& s, const TTextLine& defaults, int16_t layer) {
    // An empty table gives n = 0, which removes the lines and keeps SignLinePosition from being
    // called without an entry to read.
    const int32_t n = std::clamp(
        +s.LineCount, 0, std::min<int32_t>(kMaxSignLines, static_cast<int32_t>(table.size())));
    KeepReusableLines(set, static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // What KeepReusableLines leaves is an unbroken run from the start, so an appended line
        // always lands at index i.
        if (static_cast<size_t>(i) >= set.Lines.size())
            set.Lines.push_back(NewSignLine(defaults, LayerOf(layer)));
        TTextLine& l = set.Lines[static_cast<size_t>(i)];
        PlaceLine(l, SignLinePosition(s, table, i, 0, 0), s);
        l.Layer = LayerOf(layer);
    }
    set.Header.LineCount = static_cast<int16_t>(set.Lines.size());
}

// Reused lines keep their layer and new ones get layer 0. Mind the argument order: here the gap
// comes before the row height, while ColumnLinePosition takes the height first; both are floats,
// so a mix-up would compile. The column table must not be empty.
void LayOutColumnLines(TTextLineSet& set, const std::vector<TSignColumnEntry>& table,
                       const TSignSettings& s, float rowGap, float rowHeight,
                       const TTextLine& defaults) {
    const int32_t n = std::min(ColumnLineCount(s), kMaxSignLines);
    KeepReusableLines(set, static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        if (static_cast<size_t>(i) >= set.Lines.size())
            set.Lines.push_back(NewSignLine(defaults, 0));
        PlaceLine(set.Lines[static_cast<size_t>(i)],
                  ColumnLinePosition(s, table, rowHeight, rowGap, i, 0, 0), s);
    }
    set.Header.LineCount = static_cast<int16_t>(set.Lines.size());
}

// ---- Line table ----------------------------------------------------------------------------

namespace {
struct TTotals {
    float Letters, Gaps;
};
// LetterShare is a percentage of the usable height. With 200 usable and a share of 60, the letters
// of all lines get 120 and the gaps 80.
TTotals LineTotals(const TSignSettings& s) {
    const float u = SignUsableHeight(s);
    return {u * s.LetterShare / 100, u * (100 - s.LetterShare) / 100};
}
// The table must have at least one entry, because the upper bound of the clamp may not lie below
// 1.
int32_t UsedLines(const std::vector<TSignLineEntry>& t, const TSignSettings& s) {
    return std::clamp<int32_t>(+s.LineCount, 1, static_cast<int32_t>(t.size()));
}
} // namespace

// Gives every entry the same height and gap, including those beyond the current line count, so
// that raising the count finds usable values. Usable height 180, 3 lines and a share of 45 give
// heights of 27 and gaps of (180 - 81) / 3 = 33.
void ResetSignLineTable(std::vector<TSignLineEntry>& t, const TSignSettings& s) {
    t.assign(kSignLineEntries, TSignLineEntry{});
    const float u = SignUsableHeight(s);
    const int32_t n = std::max(1, +s.LineCount);
    const float p = s.LetterShare > 0 ? s.LetterShare : 45;
    const float h = u / (static_cast<float>(n * 100) / p);
    // There are as many gaps as lines, since each line carries half a gap above and half below.
    const float g = (u - static_cast<float>(n) * h) / static_cast<float>(n);
    for (TSignLineEntry& e : t) e = TSignLineEntry{1.0f, h, 0, g, 0};
}

// Shares out the letter height by weight and the gap height evenly, dropping fixed marks. With 120
// for letters, weights 1, 2 and 1 give 30, 60 and 30. If the weights add up to nothing, the table
// stays as it was.
void DistributeLineHeights(std::vector<TSignLineEntry>& t, const TSignSettings& s) {
    const int32_t n = UsedLines(t, s);
    float sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += t[static_cast<size_t>(i)].Weight;
    if (sum <= 0) return;
    const TTotals tot = LineTotals(s);
    for (int32_t i = 0; i < n; ++i) {
        TSignLineEntry& e = t[static_cast<size_t>(i)];
        e.Height = tot.Letters / sum * e.Weight;
        e.Gap = tot.Gaps / static_cast<float>(n);
        e.HeightFixed = e.GapFixed = 0;
    }
}

// Fits the table to changed sign dimensions or a changed letter share while keeping the
// proportions. Heights of 20 and 40 with 120 available are doubled to 40 and 80. Fixed marks are
// dropped, since fixed entries are scaled too.
void RescaleLineTable(std::vector<TSignLineEntry>& t, const TSignSettings& s) {
    const int32_t n = UsedLines(t, s);
    float hs = 0, gs = 0;
    for (int32_t i = 0; i < n; ++i)
        hs += t[static_cast<size_t>(i)].Height, gs += t[static_cast<size_t>(i)].Gap;
    const TTotals tot = LineTotals(s);
    // Where the sum is zero there is nothing to scale, and the factor 0 avoids a division by zero.
    const float fh = hs > 0 ? tot.Letters / hs : 0, fg = gs > 0 ? tot.Gaps / gs : 0;
    for (int32_t i = 0; i < n; ++i) {
        TSignLineEntry& e = t[static_cast<size_t>(i)];
        e.Height *= fh;
        e.Gap *= fg;
        e.HeightFixed = e.GapFixed = 0;
    }
}

// Makes the gap of line k r times as large as the other free gaps, while fixed gaps keep their
// size. False means that the ratio could not be met; except when r is not positive, the table has
// been changed even then.
bool SetLineGapRatio(std::vector<TSignLineEntry>& t, const TSignSettings& s, int32_t k, float r) {
    if (r <= 0) return false;
    TSignLineEntry& e = t[static_cast<size_t>(k)];
    // A gap the user has fixed wins over the ratio, and this counts as success.
    if (e.GapFixed) return true;
    const int32_t n = UsedLines(t, s);
    int32_t m = 0;
    float fixed = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i == k) continue;
        if (t[static_cast<size_t>(i)].GapFixed)
            fixed += t[static_cast<size_t>(i)].Gap;
        else
            ++m;
    }
    bool ok = m > 0;
    if (!ok) m = 0;
    // The free gap height is split into m plain shares and r shares for line k. With 80 for gaps,
    // two other free lines and r = 2, b is 80 / 4 = 20, so line k gets 40 and the others 20 each.
    float b = (LineTotals(s).Gaps - fixed) / (static_cast<float>(m) + r);
    // When the fixed gaps already use up the total, the free ones shrink to zero rather than going
    // negative.
    if (b <= 0) b = 0, ok = false;
    e.Gap = r * b;
    e.GapFixed = 0;
    for (int32_t i = 0; i < n; ++i)
        if (i != k && !t[static_cast<size_t>(i)].GapFixed) t[static_cast<size_t>(i)].Gap = b;
    return ok;
}

// Gives line k a new weight, releases its height, and shares the letter height left by the fixed
// lines among the free ones. The gap of line k then follows its height through SetLineGapRatio.
bool SetLineWeight(std::vector<TSignLineEntry>& t, const TSignSettings& s, int32_t k, float w) {
    const int32_t n = UsedLines(t, s);
    t[static_cast<size_t>(k)].Weight = w;
    t[static_cast<size_t>(k)].HeightFixed = 0;
    float weights = 0, fixed = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TSignLineEntry& e = t[static_cast<size_t>(i)];
        if (e.HeightFixed)
            fixed += e.Height;
        else
            weights += e.Weight;
    }
    bool ok = true;
    float c = 0;
    if (weights == 0)
        ok = false;
    else {
        // Height per unit of weight: 120 for letters with 30 fixed and free weights of 1 and 2
        // gives 90 / 3 = 30, so the heights are 30 and 60.
        c = (LineTotals(s).Letters - fixed) / weights;
        if (c <= 0) c = 0, ok = false;
    }
    float ref = 0;
    for (int32_t i = 0; i < n; ++i) {
        TSignLineEntry& e = t[static_cast<size_t>(i)];
        if (e.HeightFixed) continue;
        e.Height = e.Weight * c;
        ref = e.Height;
    }
    float ratio = 0;
    if (ref > 0)
        ratio = t[static_cast<size_t>(k)].Height / ref;
    else
        ok = false;
    // The call stands before ok on purpose: the other way round, a failure above would skip the
    // gap adjustment.
    return SetLineGapRatio(t, s, k, ratio) && ok;
}

// Fixes the height of line k and scales the other free lines into what remains. With 120 for
// letters and three lines of 40, setting one to 60 gives factor 60 / 80 = 0.75, so the others
// become 30. The weights turn into 2, 1 and 1, and the gap follows with ratio 2.
bool SetLineHeight(std::vector<TSignLineEntry>& t, const TSignSettings& s, int32_t k, float h) {
    const int32_t n = UsedLines(t, s);
    const float total = LineTotals(s).Letters;
    float fixed = 0, free = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i == k) continue;
        const TSignLineEntry& e = t[static_cast<size_t>(i)];
        (e.HeightFixed ? fixed : free) += e.Height;
    }
    bool ok = true;
    // A height that would not fit beside the fixed lines is cut to the rest. As h is a copy, the
    // caller finds the value actually used in the table.
    if (h + fixed > total) h = total - fixed, ok = false;
    t[static_cast<size_t>(k)].Height = h;
    t[static_cast<size_t>(k)].HeightFixed = 1;
    float f = 0;
    // With no other free height, no line can take up the difference, which is reported as false.
    if (free == 0)
        ok = false;
    else {
        f = (total - h - fixed) / free;
        if (f <= 0) f = 0, ok = false;
    }
    float ref = 0;
    for (int32_t i = 0; i < n; ++i) {
        TSignLineEntry& e = t[static_cast<size_t>(i)];
        if (i == k || e.HeightFixed) continue;
        e.Height *= f;
        ref = e.Height;
    }
    float ratio = 0;
    if (ref > 0) {
        // Weights are rewritten from the new heights, with the last free line as 1, so a later
        // SetLineWeight or DistributeLineHeights starts from the proportions now visible.
        ratio = h / ref;
        for (int32_t i = 0; i < n; ++i)
            t[static_cast<size_t>(i)].Weight = t[static_cast<size_t>(i)].Height / ref;
    } else {
        ok = false;
    }
    return SetLineGapRatio(t, s, k, ratio) && ok;
}

// Works like SetLineHeight, but on gaps and without touching the weights. With 80 for gaps split
// 20, 30, 30, setting the first to 35 leaves 45 for the other two, which become 22.5 each. On
// false the table holds the nearest values reached.
bool SetLineGap(std::vector<TSignLineEntry>& t, const TSignSettings& s, int32_t k, float g) {
    const int32_t n = UsedLines(t, s);
    const float total = LineTotals(s).Gaps;
    float fixed = 0, free = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i == k) continue;
        const TSignLineEntry& e = t[static_cast<size_t>(i)];
        (e.GapFixed ? fixed : free) += e.Gap;
    }
    bool ok = true;
    if (g + fixed > total) g = total - fixed, ok = false;
    t[static_cast<size_t>(k)].Gap = g;
    t[static_cast<size_t>(k)].GapFixed = 1;
    float f = 0;
    if (free == 0)
        ok = false;
    else {
        f = (total - g - fixed) / free;
        if (f <= 0) f = 0, ok = false;
    }
    for (int32_t i = 0; i < n; ++i) {
        TSignLineEntry& e = t[static_cast<size_t>(i)];
        if (i != k && !e.GapFixed) e.Gap *= f;
    }
    return ok;
}

// ---- Column table --------------------------------------------------------------------------

float ColumnRowsHeight(const TSignSettings& s) {
    float a = s.Height - s.MarginTop - s.MarginBottom;
    if (s.HeaderHeight > 0) a -= s.HeaderHeight + s.HeaderGap;
    if (s.FooterHeight > 0) a -= s.FooterHeight + s.FooterGap;
    return a;
}

// Here share is a fraction, not a percentage like LetterShare. Usable width 200, 4 columns and a
// share of 0.9 give widths of 45 and gaps of 20 / 3. A column count below 1 is corrected in the
// settings themselves.
void ResetColumnTable(std::vector<TSignColumnEntry>& t, TSignSettings& s, float share) {
    if (s.Columns < 1) s.Columns = 1;
    const int32_t c = std::min(+s.Columns, kMaxSignColumns);
    const float d = SignUsableWidth(s);
    const float w = d / (static_cast<float>(c) / share);
    // Columns have one gap fewer than their number, unlike the lines of the line table, so a
    // single column must be kept out of the division.
    const float g = c > 1 ? (d - static_cast<float>(c) * w) / static_cast<float>(c - 1) : 0.0f;
    t.assign(kSignColumnEntries, TSignColumnEntry{w, 0, g, 0, 'Z'});
    // Nothing follows the last column.
    t[static_cast<size_t>(c - 1)].Gap = 0;
}

namespace {
// The gap between rows once the row height is known; one row has none.
float RowGapFor(float a, int32_t r, float h) {
    return r > 1 ? (a - static_cast<float>(r) * h) / static_cast<float>(r - 1) : 0.0f;
}
} // namespace

// Derives row height and gap from the letter share. With 160 for the rows, a share of 75 and 4
// rows, each row is 30 high and the gap is 40 / 3.
void SetColumnLetterShare(const TSignSettings& s, float& rowHeight, float& rowGap) {
    const float a = ColumnRowsHeight(s);
    const int32_t r = std::max(1, +s.Rows);
    rowHeight = a * s.LetterShare / 100 / static_cast<float>(r);
    rowGap = RowGapFor(a, r, rowHeight);
}

// Takes the wanted height in rowHeight and writes back the one used, then derives the gap from it.
// Rows may fill at most 99 percent: with 160 and 4 rows, a wish for 45 is cut to 39.6 and false is
// returned.
bool SetRowHeight(const TSignSettings& s, float& rowHeight, float& rowGap) {
    const float a = ColumnRowsHeight(s);
    const int32_t r = std::max(1, +s.Rows);
    bool ok = true;
    // Without any room the rows count as 100 percent full, which avoids the division and leads
    // into the limit below.
    const float p = a > 0 ? static_cast<float>(r) * rowHeight * 100 / a : 100;
    if (p > 99) {
        rowHeight = a / static_cast<float>(r) * 99 / 100;
        ok = false;
    }
    rowGap = RowGapFor(a, r, rowHeight);
    return ok;
}

namespace {
// Number and total of the gaps and widths that are not fixed, which is what SetColumnWidth and
// SetColumnGap may draw on.
struct TFreeSums {
    int32_t gaps = 0;
    float gapSum = 0;
    int32_t widths = 0;
    float widthSum = 0;
};
TFreeSums FreeSums(const std::vector<TSignColumnEntry>& t, int32_t c) {
    TFreeSums f;
    for (int32_t i = 0; i < c; ++i) {
        const TSignColumnEntry& e = t[static_cast<size_t>(i)];
        // The last of the c columns has no gap behind it, so its entry is left out of the count.
        if (i < c - 1 && !e.GapFixed) ++f.gaps, f.gapSum += e.Gap;
        if (!e.WidthFixed) ++f.widths, f.widthSum += e.Width;
    }
    return f;
}
} // namespace

// Pays for a wider column first from the free gaps, then from the free widths of other columns. A
// smaller width makes d negative and the free gaps grow. If there is not enough room, w returns
// the width granted and the result is false.
bool SetColumnWidth(std::vector<TSignColumnEntry>& t, const TSignSettings& s, int32_t k, float& w) {
    const int32_t c = std::clamp(+s.Columns, 1, kMaxSignColumns);
    TSignColumnEntry& e = t[static_cast<size_t>(k)];
    // Column k is marked as fixed for the moment so that FreeSums does not count it as a source
    // for its own growth. The original mark is put back at the end.
    const uint8_t flag = e.WidthFixed;
    e.WidthFixed = 1;
    const TFreeSums f = FreeSums(t, c);
    float d = w - e.Width;
    bool ok = true;
    if (f.gaps > 0) {
        // With free gaps totalling 30, an increase of 12 is spread over them. An increase of 40
        // sets them to zero and leaves 10 to be taken from the other widths.
        if (d >= f.gapSum) {
            for (int32_t i = 0; i < c - 1; ++i)
                if (!t[static_cast<size_t>(i)].GapFixed) t[static_cast<size_t>(i)].Gap = 0;
            d -= f.gapSum;
        } else {
            for (int32_t i = 0; i < c - 1; ++i)
                if (!t[static_cast<size_t>(i)].GapFixed)
                    t[static_cast<size_t>(i)].Gap -= d / static_cast<float>(f.gaps);
            d = 0;
        }
    }
    if (d > 0) {
        if (f.widths == 0 || d >= f.widthSum) {
            // The wish is cut by the part that found no room: from 50 to 90 with 30 in gaps and no
            // free widths, w becomes 80.
            w -= d;
            ok = false;
        } else {
            for (int32_t i = 0; i < c; ++i)
                if (!t[static_cast<size_t>(i)].WidthFixed)
                    t[static_cast<size_t>(i)].Width -= d / static_cast<float>(f.widths);
        }
    }
    e.WidthFixed = flag;
    e.Width = w;
    return ok;
}

// The counterpart of SetColumnWidth with the sources reversed: free widths pay first, then the
// other free gaps. Here g returns the gap granted.
bool SetColumnGap(std::vector<TSignColumnEntry>& t, const TSignSettings& s, int32_t k, float& g) {
    const int32_t c = std::clamp(+s.Columns, 1, kMaxSignColumns);
    // The last column has no gap, so the wish is answered with 0 and the table stays unchanged.
    if (k >= c - 1) {
        g = 0;
        return false;
    }
    TSignColumnEntry& e = t[static_cast<size_t>(k)];
    // As in SetColumnWidth, the gap is marked fixed while the sums are taken, so that it does not
    // pay for itself.
    const uint8_t flag = e.GapFixed;
    e.GapFixed = 1;
    const TFreeSums f = FreeSums(t, c);
    float d = g - e.Gap;
    bool ok = true;
    if (f.widths > 0) {
        const float m = static_cast<float>(f.widths);
        // One unit per free column is held back. Two free columns of 30 can give 58: an increase
        // of 10 makes them 25 each, while one of 70 sets them to 1 and leaves 12 for the gaps.
        if (f.widthSum - m > d) {
            for (int32_t i = 0; i < c; ++i)
                if (!t[static_cast<size_t>(i)].WidthFixed) t[static_cast<size_t>(i)].Width -= d / m;
            d = 0;
        } else if (f.widthSum > m) {
            d -= f.widthSum - m;
            for (int32_t i = 0; i < c; ++i)
                if (!t[static_cast<size_t>(i)].WidthFixed) t[static_cast<size_t>(i)].Width = 1.0f;
        }
    }
    if (d > 0) {
        if (f.gaps > 0 && d < f.gapSum) {
            for (int32_t i = 0; i < c - 1; ++i)
                if (!t[static_cast<size_t>(i)].GapFixed)
                    t[static_cast<size_t>(i)].Gap -= d / static_cast<float>(f.gaps);
        } else {
            g -= d;
            ok = false;
        }
    }
    e.GapFixed = flag;
    e.Gap = g;
    return ok;
}

// ---- Matrix --------------------------------------------------------------------------------

namespace {
// How many whole steps fit; values from a layout file may be anything, so the count is kept to
// what a plate can hold.
int32_t WholeSteps(double length, double step) {
    const double n = std::floor(length / step);
    // The limit is applied before the conversion, because a double too large for a 32-bit integer
    // has no defined result. Infinite or undefined values count as no step.
    return std::isfinite(n) && n > 0 ? static_cast<int32_t>(std::min(n, double(kMaxSignLines))) : 0;
}
} // namespace

// Works out how many columns and rows of signs the plate can take, with no more columns than there
// are signs.
TMatrixCapacity MatrixCapacity(const TSignSettings& s) {
    TMatrixCapacity c;
    const double stepX = double(s.GapX) + s.Width, stepY = double(s.GapY) + s.Height;
    // Written as a negated comparison so that NaN is refused as well as zero and negative steps.
    if (!(stepX > 0) || !(stepY > 0)) return c;
    // One gap is added to the length because none is needed after the last sign. Signs 90 wide
    // with gaps of 10 in a length of 490 give 500 / 100 = 5, and 5 * 90 + 4 * 10 is exactly 490.
    int32_t cols = WholeSteps(double(s.PlateWidth) - s.PlateLeft - s.PlateRight + s.GapX, stepX);
    const int32_t fit =
        WholeSteps(double(s.PlateHeight) - s.PlateBottom - s.PlateTop + s.GapY, stepY);
    cols = std::min(cols, std::max(0, +s.SignCount));
    c.Columns = std::max(0, cols);
    // Rounded up so that a partly filled row counts: 12 signs in 5 columns need (12 + 4) / 5 = 3
    // rows, unless fewer fit.
    c.Rows = cols < 1 ? 0 : std::min((std::max(0, +s.SignCount) + cols - 1) / cols, fit);
    return c;
}

// Returns true when the count had to be lowered. If 5 columns and 2 rows fit, a wish for 12 signs
// becomes 10.
bool ClampMatrixCount(TSignSettings& s) {
    const TMatrixCapacity c = MatrixCapacity(s);
    if (c.Columns * c.Rows >= s.SignCount) return false;
    s.SignCount = c.Columns * c.Rows;
    return true;
}

// Gives the lower left corner of each sign in the order in which the signs are filled, beginning
// with the top row. BuildSignMatrix hands out its text lines in this order, so it also decides
// which text lands where.
std::vector<std::pair<float, float>> MatrixSignOrigins(const TSignSettings& s) {
    std::vector<std::pair<float, float>> out;
    const TMatrixCapacity c = MatrixCapacity(s);
    if (c.Columns < 1 || c.Rows < 1) return out;
    const int32_t limit = std::min(+s.SignCount, c.Columns * c.Rows);
    const float w = s.Width, h = s.Height, gx = s.GapX, gy = s.GapY;
    const float top = s.PlateHeight - s.PlateTop - h;
    auto add = [&](float x, float y) {
        if (static_cast<int32_t>(out.size()) < limit) out.emplace_back(x, y);
    };
    // Order 3 fills column by column from the top. Order 2 fills each row from left to right, and
    // other values reverse every second row.
    if (s.MatrixOrder == 3) {
        for (int32_t col = 0; col < c.Columns; ++col)
            for (int32_t row = 0; row < c.Rows; ++row)
                add(s.PlateLeft + static_cast<float>(col) * (w + gx),
                    top - static_cast<float>(row) * (h + gy));
        return out;
    }
    const float cols = static_cast<float>(c.Columns);
    // This is the left edge of the sign in the last column. With 3 columns, width 90, gap 10 and a
    // left margin of 5 it is 295 - 90 = 205, the same as 5 + 2 * 100.
    const float rightStart =
        std::min(+s.PlateWidth - s.PlateRight, cols * w + (cols - 1) * gx + s.PlateLeft) - w;
    for (int32_t row = 0; row < c.Rows; ++row) {
        const float y = top - static_cast<float>(row) * (h + gy);
        // A reversed row starts at the right, so if it is the last and not full, its free places
        // are on the left.
        const bool back = s.MatrixOrder != 2 && row % 2 == 1;
        for (int32_t col = 0; col < c.Columns; ++col)
            add(back ? rightStart - static_cast<float>(col) * (w + gx)
                     : s.PlateLeft + static_cast<float>(col) * (w + gx),
                y);
    }
    return out;
}

// Works in two passes, horizontal lines first. A pass picks the largest corner coordinate below
// the limit, then draws one stroke between the outermost corners lying on it.
std::vector<TVectorRecord> MatrixCuttingLines(const std::vector<std::pair<float, float>>& corners,
                                              float w, float h) {
    std::vector<TVectorRecord> out;
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        const float step = horizontal ? h : w;
        // Corner coordinates have to be below this starting value to be found.
        float limit = 10000;
        for (;;) {
            bool found = false;
            float at = 0;
            for (const auto& [x, y] : corners) {
                const float v = horizontal ? y : x;
                if (v < limit && (!found || v > at)) at = v, found = true;
            }
            if (!found) break;
            float lo = 0, hi = 0;
            bool any = false;
            for (const auto& [x, y] : corners) {
                // Adjacent signs share their edges; computed from either side they may differ in
                // the last bit.
                if (std::fabs((horizontal ? y : x) - at) > 1e-3f) continue;
                const float u = horizontal ? x : y;
                if (!any) lo = hi = u, any = true;
                lo = std::min(lo, u), hi = std::max(hi, u);
            }
            if (horizontal) {
                out.push_back({11, lo, at, 0});
                out.push_back({10, hi, at, 0});
            } else {
                out.push_back({11, at, lo, 0});
                out.push_back({10, at, hi, 0});
            }
            limit = at - step;
        }
    }
    return out;
}

TMatrixResult BuildSignMatrix(TTextLineSet& set, const TSignLayout& layout, const TSignSettings& s,
                              const TTextLine& defaults, int16_t layer) {
    TMatrixResult r;
    const bool kindColumns = layout.MatrixKind != 0;
    // The place functions read entry 0 of their table, so an empty one ends the work before the
    // set is touched.
    if (kindColumns ? layout.Columns.empty() : layout.Lines.empty()) return r;
    if (set.Lines.empty()) return r;
    const int32_t perSign = kindColumns ? ColumnLineCount(s) : std::max(1, +s.LineCount);
    // Lines beyond the first damaged one are not reused.
    size_t valid = 0;
    while (valid < set.Lines.size() && !TextLineParamsInvalid(set.Lines[valid]) &&
           set.Lines[valid].Layer <= 50)
        ++valid;
    set.Lines.resize(valid);
    // Borders lie half a gap outside the sign, so those of neighbours meet. With width 90 and gap
    // 10, a sign at 0 has its right border at 95, and so has the sign at 100 on its left.
    const float halfX = s.GapX / 2, halfY = s.GapY / 2;
    std::vector<std::pair<float, float>> corners;
    size_t at = 0;
    for (const auto& [x, y] : MatrixSignOrigins(s)) {
        for (int32_t k = 0; k < perSign; ++k) {
            if (at >= static_cast<size_t>(kMaxSignLines)) {
                // The flag tells the caller that the lines ran out before the matrix was complete;
                // it also ends the outer loop further down.
                r.LineLimit = true;
                break;
            }
            const TSignLinePlace p = kindColumns
                                         ? ColumnLinePosition(s, layout.Columns, layout.RowHeight,
                                                              layout.RowGap, k, x, y)
                                         : SignLinePosition(s, layout.Lines, k, x, y);
            if (at >= set.Lines.size()) set.Lines.push_back(NewSignLine(defaults, LayerOf(layer)));
            TTextLine& l = set.Lines[at];
            PlaceLine(l, p, s);
            l.Layer = LayerOf(layer);
            ++at;
        }
        ++r.Signs;
        const float x0 = x - halfX, y0 = y - halfY, x1 = x + s.Width + halfX,
                    y1 = y + s.Height + halfY;
        if (s.BorderStyle >= 1 && s.BorderStyle <= 3) {
            const auto b = SignBorderRecords(s.BorderStyle, x0, y0, x1, y1);
            r.Borders.insert(r.Borders.end(), b.begin(), b.end());
        } else if (s.BorderStyle == 4) {
            corners.insert(corners.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        }
        if (r.LineLimit) break;
    }
    // Cutting lines run across several signs, so they can be built only after the corners have
    // been collected.
    if (s.BorderStyle == 4) r.Borders = MatrixCuttingLines(corners, s.Width, s.Height);
    // Lines left over from a larger matrix are removed. If no sign fits on the plate, at is still
    // 0 and the set ends up empty.
    set.Lines.resize(at);
    set.Header.LineCount = static_cast<int16_t>(set.Lines.size());
    return r;
}

} // namespace vumo
