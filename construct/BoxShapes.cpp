/*
 * Builds closed contours fitted to a box: rectangles with four kinds of corners, an ellipse or a
 * rhombus. BoxWithCorners and ShapeInBox both enter RunBoxDialog, which loads the stored settings,
 * lets the user edit them until they are valid or cancelled, saves them and passes them to
 * BoxContour or InsetContour. Both builders get the unrotated box from BoxLowerLeft, trace it with
 * a TPathBuilder and turn the result about the reference point last. An empty vector means the
 * dialog was cancelled.
 */
#include "construct/BoxShapes.h"

#include "construct/InputRoutines.h"
#include "construct/PathBuilder.h"
#include "platform/Geometry.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// The corner from the end of one side to the start of the next: its arc, chamfer or notch.
// (ix, iy) is the point r inside the corner on its diagonal.
void Corner(TPathBuilder& c, int kind, double r, double outStart, double inStart, double ix,
            double iy, double ex, double ey) {
    // Arc gets no centre: it follows from the current point, the radius and the start angle. At
    // the upper left corner, start 180 puts the centre on the inside point and the arc bulges
    // outward; start -90 puts it on the box's own corner and the arc cuts inward. Both end at (ex,
    // ey), where the next side starts.
    switch (kind) {
    case BoxCornerRoundOut:
        c.Arc(r, outStart * kDegree, -90 * kDegree);
        break;
    case BoxCornerRoundIn:
        c.Arc(r, inStart * kDegree, 90 * kDegree);
        break;
    case BoxCornerNotch:
        c.Line(ix, iy);
        c.Line(ex, ey);
        break;
    default:
        c.Line(ex, ey);
        break;
    }
}
} // namespace

// Positions 1 to 9 run row by row from the top left, and the reference point lies at that place of
// the box. With X 100, Y 50, width 40 and height 20, position 3 is column 2, row 0 and gives (60,
// 30); position 5 gives (80, 40).
void BoxLowerLeft(const TBoxShapeSettings& s, float& x0, float& y0) {
    const int p = std::clamp<int>(s.Position, 1, 9) - 1;
    const int column = p % 3, row = p / 3; // row 0 the top
    x0 = static_cast<float>(s.X - column * static_cast<double>(s.Width) / 2);
    y0 = static_cast<float>(s.Y - (2 - row) * static_cast<double>(s.Height) / 2);
}

bool CornersTooLarge(const TBoxShapeSettings& s) {
    return 2 * s.CornerSize >= s.Width || 2 * s.CornerSize >= s.Height;
}

// Runs clockwise, starting on the left side just above the lower left corner. The corner size is
// not checked here, so callers must rule out oversized corners with CornersTooLarge first.
std::vector<TVectorRecord> BoxContour(int kind, const TBoxShapeSettings& s) {
    float fx = 0, fy = 0;
    BoxLowerLeft(s, fx, fy);
    const double x0 = fx, y0 = fy, w = s.Width, h = s.Height, r = s.CornerSize;
    TPathBuilder c;
    c.Move(x0, y0 + r);
    c.Line(x0, y0 + h - r);
    Corner(c, kind, r, 180, -90, x0 + r, y0 + h - r, x0 + r, y0 + h);
    c.Line(x0 + w - r, y0 + h);
    Corner(c, kind, r, 90, 180, x0 + w - r, y0 + h - r, x0 + w, y0 + h - r);
    c.Line(x0 + w, y0 + r);
    Corner(c, kind, r, 0, 90, x0 + w - r, y0 + r, x0 + w - r, y0);
    c.Line(x0 + r, y0);
    Corner(c, kind, r, -90, 0, x0 + r, y0 + r, x0, y0 + r);
    c.Close();
    // The turn is about the reference point, so that point stays where the user put it whatever
    // the angle.
    c.Turn(s.X, s.Y, static_cast<float>(s.Angle * kDegree));
    return c.Records();
}

std::vector<TVectorRecord> InsetContour(int shape, const TBoxShapeSettings& s) {
    float fx = 0, fy = 0;
    BoxLowerLeft(s, fx, fy);
    const double x0 = fx, y0 = fy, w = s.Width, h = s.Height;
    TPathBuilder c;
    if (shape == InsetEllipse) {
        // The path must start at the right end of the ellipse, because the full turn starts at
        // angle 0 and its centre follows from there.
        c.Move(x0 + w, y0 + h / 2);
        c.Arc(w / 2, h / 2, 0, kTwoPiF);
        c.Close();
    } else {
        // The rhombus joins the midpoints of the box's sides, clockwise from the left one.
        c.Move(x0, y0 + h / 2);
        c.Line(x0 + w / 2, y0 + h);
        c.Line(x0 + w, y0 + h / 2);
        c.Line(x0 + w / 2, y0);
        c.Line(x0, y0 + h / 2);
    }
    c.Turn(s.X, s.Y, static_cast<float>(s.Angle * kDegree));
    return c.Records();
}

// ---- The dialogs ------------------------------------------------------------------------------

namespace {

struct TBoxDialogKind {
    int16_t title;
    const char* key;
};

// Kinds 1-4 the boxes, 5 the ellipse, 6 the rhombus.
TBoxDialogKind DialogKind(int k) {
    switch (k) {
    case 1:
        return {2747, "_GRECKRAUSSEN"};
    case 2:
        return {2748, "_GRECKRInnen"};
    case 3:
        return {2749, "_GRECKRSchraeg"};
    case 4:
        return {2793, "_GRECKRInnenEc"};
    case 5:
        return {1279, "_GRECKRELLIPSE"};
    default:
        return {2794, "_GRECKRAUTE"};
    }
}

// The nine reference positions: three messages of three 13-character entries each.
void AddPositionChoices(TDialogItem& item) {
    // Each text is cut at characters 0, 13 and 26, so it must have at least 26 characters or
    // substr throws. The first message supplies positions 1 to 3, which BoxLowerLeft takes as the
    // top row, so the message order matters.
    item.list = std::make_unique<TDropDownList>();
    int k = 0;
    for (int16_t n : {650, 647, 351}) {
        const Str255 text = GetText(n, 39);
        for (int part = 0; part < 3; ++part) {
            const Str255 entry =
                TrimTrailingSpaces(text.view().substr(static_cast<size_t>(13 * part), 13));
            item.list->entries[k++] = ShortString<20>(entry.view());
        }
    }
}

// Each pass rebuilds the items from s, so a picked point or a refused entry reopens the dialog
// with the values typed so far. k also serves as the corner kind for the boxes, so its numbers 1
// to 4 must match the BoxCorner values.
std::vector<TVectorRecord> RunBoxDialog(int k) {
    const bool box = k <= 4;
    const TBoxDialogKind kind = DialogKind(k);
    TBoxShapeSettings s{};
    ReadParamGroup(kBoxShapeGroup, s);
    for (;;) {
        TDialogItem items[20];
        int n = 0;
        SetDialogItem(items[n++], GetText(2740, -39), 'S', s.Width, 0.01f, 9999.999f, 8, 3);
        SetDialogItem(items[n++], GetText(2741, -39), 'S', s.Height, 0.01f, 9999.999f, 8, 3);
        if (box)
            SetDialogItem(items[n++], GetText(2742, -39), 'S', s.CornerSize, 0.01f, 999.999f, 8, 3);
        // The index depends on the corner item: 3 for boxes, 2 for the ellipse and rhombus.
        const int position = n;
        SetDialogItem(items[n++], GetText(2743, -39), 'A', std::clamp<float>(s.Position, 1, 9), 1,
                      9, 12);
        AddPositionChoices(items[position]);
        const int xItem = n;
        SetDialogItem(items[n++], GetText(2744, -39), 'S', s.X, -9999.999f, 9999.999f, 8, 3);
        SetDialogItem(items[n++], GetText(2745, -39), 'S', s.Y, -9999.999f, 9999.999f, 8, 3);
        SetDialogItem(items[n++], GetText(2746, -39), 'S', s.Angle, -3599.999f, 360.0f, 8, 3);
        ParamDialogHelp(GetText(kind.title, -39), items, static_cast<uint16_t>(n), Str255(kind.key),
                        0, 0);
        const uint8_t code = DialogEndCode(items);
        const int current = DialogCurrentItem(items) - 1;
        // F2 on the X or Y item asks for a point in the drawing instead of ending the dialog.
        const bool pick = code == EndF2 && (current == xItem || current == xItem + 1);
        if (code == EndCancel && !pick) return {};
        // The values are read in the order the items were set, with the corner size again only for
        // boxes; a new item must be added in both places.
        int i = 0;
        s.Width = items[i++].value;
        s.Height = items[i++].value;
        if (box) s.CornerSize = items[i++].value;
        s.Position = static_cast<uint8_t>(std::clamp(Round32(items[i++].value), 1, 9));
        s.X = items[i++].value;
        s.Y = items[i++].value;
        s.Angle = items[i++].value;
        if (pick) {
            TVectorRecord p = MakeRecord(OpEmpty, s.X, s.Y);
            // When no point is given, X and Y keep their entered values.
            if (InputSnappedPoint(GetText(113, -19), p)) s.X = p.X, s.Y = p.Y;
            continue;
        }
        if (box && CornersTooLarge(s)) {
            ShowInfo(GetText(2751, -39));
            continue;
        }
        // Reached only by a confirmed set that passed the corner check, so refused or cancelled
        // input does not replace the stored settings.
        WriteParamGroup(kBoxShapeGroup, s);
        return box ? BoxContour(k, s) : InsetContour(k == 5 ? InsetEllipse : InsetRhombus, s);
    }
}

} // namespace

std::vector<TVectorRecord> BoxWithCorners(int kind) {
    // The clamp keeps a stray kind from reaching 5 or 6, which would open the ellipse or rhombus
    // dialog.
    return RunBoxDialog(std::clamp(kind, 1, 4));
}

std::vector<TVectorRecord> ShapeInBox(int shape) {
    return RunBoxDialog(shape == InsetEllipse ? 5 : 6);
}

} // namespace vumo
