/*
 * Places drill holes in patterns and writes them as tool paths into a layer. The menu's choice
 * leads to RunPattern, for patterns set by a point or the work area, or to DrillAtSelection, for
 * points taken from the selected paths. Both gather a list of points, ask for the hole diameter,
 * layer and tool in DrillSettingsDialog, and hand everything to DrillAtPoints. That function takes
 * the undo snapshot, encloses the output of DrillHoles in a tool block and draws it. The order of
 * the points is the order of the holes.
 */
#include "cam/features/DrillingPatterns.h"
#include "cam/contour/CamOpDialogItems.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/features/FeaturePaths.h"
#include "kernel/features/MillFeatureSettings.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/SharedDialogs.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

// The full circle is divided by the count, so the last hole stops one step short of the first: 4
// holes from 30 degrees lie at 30, 120, 210 and 300.
std::vector<THolePoint> PolarRowPoints(double cx, double cy, double diameter, double startAngle,
                                       int n) {
    std::vector<THolePoint> p;
    if (n < 1) return p;
    for (int i = 0; i < n; ++i) {
        const double a = (startAngle + i * 360.0 / n) * std::numbers::pi / 180.0;
        p.push_back({cx + diameter / 2 * std::cos(a), cy + diameter / 2 * std::sin(a)});
    }
    return p;
}

// Each position is computed from the start, so rounding errors do not add up along the row.
std::vector<THolePoint> RowPoints(double x, double y, int n, double dx, double dy) {
    std::vector<THolePoint> p;
    for (int i = 0; i < n; ++i) p.push_back({x + i * dx, y + i * dy});
    return p;
}

// Every other row runs backwards to avoid the long way back: 3 by 2 holes at spacings 10 and 5
// from the origin go (0,0), (10,0), (20,0), (20,5), (10,5), (0,5).
std::vector<THolePoint> MatrixPoints(double x, double y, int nx, int ny, double dx, double dy) {
    std::vector<THolePoint> p;
    for (int j = 0; j < ny; ++j)
        for (int k = 0; k < nx; ++k) {
            const int i = j % 2 == 0 ? k : nx - 1 - k;
            p.push_back({x + i * dx, y + j * dy});
        }
    return p;
}

// Codes 1, 2 and 5 start with the last row, 3, 4 and 6 with the first. The dialog's initial
// choices, Y 1 and X 3, give 5. Choices out of range are clamped to the nearest valid one.
int StaggeredOrderCode(int yChoice, int xChoice) {
    static constexpr int kCodes[2][3] = {{1, 2, 5}, {3, 4, 6}};
    return kCodes[std::clamp(yChoice, 1, 2) - 1][std::clamp(xChoice, 1, 3) - 1];
}

// Row s is shifted by s times the offset and then filled across the same width. With x 0, 4
// columns, spacing 10 and 50 percent, the first row has 0, 10, 20, 30, the second 5, 15, 25, and
// the third, starting from 10, gains a hole on the left and has 0, 10, 20, 30 again.
std::vector<THolePoint> StaggeredMatrixPoints(double x, double y, int nx, int ny, double dx,
                                              double dy, double offsetPercent, int order) {
    std::vector<THolePoint> p;
    const double o = offsetPercent / 100 * dx;
    // The width reaches a tenth of the spacing past both ends, -1 to 31 in that example, so a hole
    // shifted slightly outside still counts.
    const double a = x - 0.1 * dx, b = x + (nx - 1) * dx + 0.1 * dx;
    // A negative spacing puts the end before the start, so the limits are sorted.
    const double lo = std::min(a, b), hi = std::max(a, b);
    const bool fromTop = order == 1 || order == 2 || order == 5;
    for (int s = 0; s < ny; ++s) {
        // The shift follows the drilling order, not the position: the row drilled first is
        // unshifted, whichever end the order starts from.
        const double rowY = fromTop ? y + (ny - 1 - s) * dy : y + s * dy;
        const double base = x + s * o;
        std::vector<double> xs;
        // Without a spacing there is nothing to divide by; the row shrinks to a single hole,
        // whatever the number of columns.
        if (dx == 0) {
            if (base >= lo && base <= hi) xs.push_back(base);
        } else {
            // The first and last whole step inside the width. For the second row of the example,
            // -0.6 rounds up to 0 and 2.6 down to 2. Sorting the quotients covers a negative
            // spacing, and the small tolerance keeps holes that rounding puts just past a limit.
            const double k0 = std::ceil(std::min((lo - base) / dx, (hi - base) / dx) - 1e-9),
                         k1 = std::floor(std::max((lo - base) / dx, (hi - base) / dx) + 1e-9);
            for (double k = k0; k <= k1; ++k) {
                const double xv = base + k * dx;
                if (xv >= lo - 1e-9 && xv <= hi + 1e-9) xs.push_back(xv);
            }
        }
        // Orders 5 and 6 change direction with every row, 1 and 3 run along the spacing, 2 and 4
        // against it.
        bool forward = order == 1 || order == 3 || ((order == 5 || order == 6) && s % 2 == 0);
        if (!forward) std::reverse(xs.begin(), xs.end());
        for (double xv : xs) p.push_back({xv, rowY});
    }
    return p;
}

// The message number counts when false is returned; it is set in advance and stays at 27 on
// success too.
bool MatrixValuesUsable(int nx, int ny, double dx, double dy, int16_t& message) {
    message = 27;
    if (nx < 1 || ny < 1) return false;
    if (dx == 0 && dy == 0) return false;
    // One hole alone is not a pattern; the menu has an entry of its own for it.
    if (nx <= 1 && ny <= 1) return false;
    // The limit uses the count times the spacing, not the distance between the outer holes: 100
    // columns at 100 are refused although they span 9900.
    if (std::fabs(dx * nx) >= 10000 || std::fabs(dy * ny) >= 10000) return false;
    // A staggered row may take one hole more than the count; the list must hold them all.
    if (static_cast<int64_t>(nx + 1) * ny > kMaxHolePoints) {
        message = 4138;
        return false;
    }
    return true;
}

// The points run once round the plate from the corner (x1, y1). A plate from (0,0) to (100,60)
// with distances of 10 gives (10,10), (90,10), (90,50), (10,50); with the edges, (50,10), (90,30),
// (50,50) and (10,30) come in between.
std::vector<THolePoint> PlateCornerPoints(double x1, double y1, double x2, double y2, double dx,
                                          double dy, bool edges) {
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    std::vector<THolePoint> p = {{x1 + dx, y1 + dy}};
    if (edges) p.push_back({mx, y1 + dy});
    p.push_back({x2 - dx, y1 + dy});
    if (edges) p.push_back({x2 - dx, my});
    p.push_back({x2 - dx, y2 - dy});
    if (edges) p.push_back({mx, y2 - dy});
    p.push_back({x1 + dx, y2 - dy});
    if (edges) p.push_back({x1 + dx, my});
    return p;
}

namespace {
// The most points a list from the selection holds.
constexpr size_t kMaxSelectionHoles = 65535;

std::vector<THolePoint> CollectSelectionPoints(const std::vector<TVectorRecord>& records,
                                               bool corners, bool& cutShort) {
    std::vector<THolePoint> points;
    cutShort = false;
    bool inPath = false;
    THolePoint start{};
    const auto add = [&](THolePoint p) {
        // The list counts as cut short when one more point is wanted, so exactly 65535 points give
        // no warning.
        if (points.size() >= kMaxSelectionHoles) {
            cutShort = true;
            return false;
        }
        points.push_back(p);
        return true;
    };
    for (const TVectorRecord& r : records) {
        if (StartsPath(r.Op)) {
            start = {r.X, r.Y};
            inPath = true;
            if (!add(start)) break;
        } else if (IsLineOp(r.Op)) {
            // A file that begins with a line starts its first path there.
            if (!inPath) {
                start = {r.X, r.Y};
                inPath = true;
                if (!add(start)) break;
                // This first point is already in the list as a start and must not be tested as a
                // corner.
                continue;
            }
            // The distance is measured to the start of the path, so a closed path does not get a
            // second hole where it returns: a square drawn back to its start gives four holes.
            // Without corners the test stops early and nothing is added.
            if (corners && std::hypot(r.X - start.x, r.Y - start.y) > 0.1 && !add({r.X, r.Y}))
                break;
        }
    }
    return points;
}
} // namespace

std::vector<THolePoint> CollectPathStarts(const std::vector<TVectorRecord>& records,
                                          bool& cutShort) {
    return CollectSelectionPoints(records, false, cutShort);
}

std::vector<THolePoint> CollectPolygonCorners(const std::vector<TVectorRecord>& records,
                                              bool& cutShort) {
    return CollectSelectionPoints(records, true, cutShort);
}

void DrillHoles(std::vector<TVectorRecord>& out, const std::vector<THolePoint>& points,
                const TToolRecord& tool, double holeRadius, const TMillFeatureSettings& f) {
    // The radius left for the tool's path: a hole radius of 5 with an FrS of 3 leaves 2 and is
    // milled. When nothing is left, or the tool is too large, the hole is made with the plain
    // drill cycle.
    double r = holeRadius - tool.FrS;
    if (r < -0.001) r = 0;
    // A step below 0.01 is taken as none given, and the whole depth becomes one step.
    const float depth = tool.FEt, step = tool.SMX < 0.01f ? tool.FEt : tool.SMX;
    const float allowance = tool.Sof;
    const int cycleType = std::clamp<int>(f.DrillCycle, 1, 3);
    for (const THolePoint& h : points) {
        const float x = static_cast<float>(h.x), y = static_cast<float>(h.y);
        if (r <= 0.001) {
            if (!AppendDrillCycle(out, tool, cycleType, x, y, 0, depth, step, tool.Sbh,
                                  f.FirstPlungeFeed))
                ShowInfo(GetText(27, -39)); // the drill cycle was cut short
            continue;
        }
        // The allowance is a percentage. With an FrS of 3, an allowance of 10 and a path radius of
        // 2, roughing runs at 2 - 0.3 = 1.7 and to 90 percent of the depth, leaving the rest to
        // the final pass. The roughing radius stops at 0.
        const float rough = static_cast<float>(std::max(0.0, r - tool.FrS * allowance / 100));
        // Each milled hole has a list of its own, so that the feed change below is worked out for
        // that hole and not for the ones before it.
        std::vector<TVectorRecord> hole;
        if (!MillHoleAtPoint(hole, tool, 'L', x, y, rough, static_cast<float>(r), 0,
                             depth * (1 - allowance / 100), depth, step, f.RampAngle, tool.Sbh,
                             f.FirstPlungeFeed, cycleType))
            ShowInfo(GetText(27, -39)); // the drill cycle was cut short
        // The feed slows down before the hole's end, as for the milling features' holes.
        InsertSlowDownFeed(hole, f, tool.Off, depth, tool.VXY, tool.FrS);
        out.insert(out.end(), hole.begin(), hole.end());
    }
}

// ---- Command 801 --------------------------------------------------------------------------------

namespace {

// The values are the menu positions counted from 1, so the order must match the entries in
// DrillingPatternMenu, whose range test also relies on it.
enum DrillEntry : int {
    SingleHole = 1,
    PolarRow,
    Row,
    Matrix,
    Staggered,
    PlateCentre,
    PlateCorners,
    PlateEdges,
    PathStarts,
    PolygonCorners,
    DrillSettings
};

void SetHolePicture(TDialogItem& item, const char* key) {
    SetPicture(item, key, 200, 192);
}

// The hole diameter, the pattern's rows and the layer and tool; false when cancelled or the
// tool has no number. The settings and the tool come back.
bool DrillSettingsDialog(const Str255& title, TDialogItem* rows, uint16_t rowCount,
                         TMillFeatureSettings& f, TToolRecord& tool) {
    ReadParamGroup(kMillFeatureGroup, f);
    // The hole diameter first, then the pattern's rows, the layer and the tool.
    enum Item : uint16_t { kHoleDiameter, kFirstPatternRow };
    // The fixed items take three of the 20 places, so a pattern may bring at most 17 rows.
    const uint16_t layerItem = kFirstPatternRow + rowCount, toolItem = layerItem + 1;
    TDialogItem items[20];
    SetDialogItem(items[kHoleDiameter], GetText(1424, -39), 'S', f.HoleDiameter, 0, 999.999f, 8, 3);
    SetHolePicture(items[kHoleDiameter], "BohrungBild");
    for (uint16_t k = 0; k < rowCount; ++k) items[kFirstPatternRow + k] = std::move(rows[k]);
    SetDialogItem(items[layerItem], GetText(2183, -39), 'L', f.TargetLayer, 0,
                  LayerFiles.HighestLayer, 8);
    SetDialogItem(items[toolItem], GetText(682, -39), 'W', f.ToolNumber, 0, 199, 8);
    items[toolItem].previewFlags = 1;
    uint8_t code = 0;
    ParamDialog(title, items, toolItem + 1, 5, 0, code);
    if (code == EndCancel) return false;
    // The rows were moved into the dialog's list, so the entered values are copied back for the
    // caller; the other contents of a row should not be used afterwards.
    for (uint16_t k = 0; k < rowCount; ++k) rows[k].value = items[kFirstPatternRow + k].value;
    f.HoleDiameter = items[kHoleDiameter].value;
    f.TargetLayer = static_cast<int16_t>(
        std::clamp<long>(std::lround(items[layerItem].value), 0, LayerFiles.HighestLayer));
    f.ToolNumber =
        static_cast<int16_t>(std::clamp<long>(std::lround(items[toolItem].value), 0, 199));
    // Stored before the tool is checked, so the entries are kept even when the tool is refused.
    WriteParamGroup(kMillFeatureGroup, f);
    GetTool(f.ToolNumber, tool);
    if (tool.FEt < 0.001f) {
        // The minimum depth is set in the caller's copy of the tool, and the work goes on after
        // the message.
        tool.FEt = 0.001f;
        ShowInfo(GetText(1505, -40) + "\r\n" + GetText(978, -40));
    }
    if (tool.WSt == 0) {
        ShowInfo(GetText(508, -40) + "\r\n" + GetText(1034, -40));
        return false;
    }
    return true;
}

// The holes at the points into the settings' layer behind a tool block, as one undo step.
void DrillAtPoints(const std::vector<THolePoint>& points, const TMillFeatureSettings& f,
                   const TToolRecord& tool) {
    const double radius = f.HoleDiameter / 2.0;
    // A warning and no stop: DrillHoles then makes these holes with the plain drill cycle. The
    // tolerance is the same as there.
    if (radius - tool.FrS < -0.001) ShowInfo(GetText(1425, -40));
    // Taken before the layer file is created or extended, so that undo covers both.
    SaveUndoSnapshot(UndoAllLayers);
    const int16_t layer = f.TargetLayer;
    const Str255 file = LayerFileName(layer);
    if (!FileExistsQ(file.view())) CreateEmptyFile(file.view());
    TToolBlock block{};
    int32_t start = 0;
    AppendToolBlock(file.view(), static_cast<uint16_t>(layer), tool, PathKindFeature, block, start);
    std::vector<TVectorRecord> out;
    DrillHoles(out, points, tool, radius, f);
    // The array points into the memory of the list, which must not grow until the records are
    // written.
    TRecordArray a{out.data(), static_cast<int32_t>(out.size()), static_cast<int32_t>(out.size())};
    int32_t written = 0;
    if (!out.empty()) AppendRecordArray(file.view(), a, written);
    TExtentsPairH2R extents{};
    // The block gets the limits of the work area, not those of the holes.
    extents.Min = TH2RRecord{OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y};
    extents.Max = TH2RRecord{OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y};
    PatchToolBlockAtEnd(file.view(), extents, block, start);
    RefreshLayerCount(layer);
    const int16_t colour = LayerColour(layer);
    // A negative colour leaves the drawing out; the holes are in the file by then.
    if (colour >= 0) {
        SetDrawModeColour(13, colour);
        for (const TVectorRecord& r : out) DrawVectorRecord(r);
    }
}

bool ReadPatternPoint(int16_t prompt, THolePoint& p) {
    TH2RRecord point{};
    InputPoint(GetText(prompt, -39), point);
    // A record with any other code counts as no point given; the output stays unchanged and the
    // caller ends the command.
    if (point.Op != OpLine) return false;
    p = {point.X, point.Y};
    return true;
}

// Holes at the start points or at the corners of the selected paths; the selection goes back
// into the active layer first.
void DrillAtSelection(int entry) {
    if (!RequireSelectionAfterToolCheck()) return;
    // Holes at path starts lie along the paths: they are first divided at a length the user
    // gives.
    if (entry == PathStarts && !SharedDialogs.PrepareSelectionByLength()) return;
    // The points are read while the selection file still holds the paths, before the merge below.
    std::vector<TVectorRecord> records;
    LoadRecordVector(SelectionFileName().view(), records);
    bool cutShort = false;
    const std::vector<THolePoint> points = entry == PathStarts
                                               ? CollectPathStarts(records, cutShort)
                                               : CollectPolygonCorners(records, cutShort);
    if (cutShort) ShowInfo(GetText(27, -40));
    // The merge comes before the early returns, so the paths are back in their layer even when no
    // point was found or the dialog is cancelled.
    MergeSelectionIntoActiveLayer();
    if (points.empty()) return;
    TMillFeatureSettings f{};
    TToolRecord tool{};
    if (!DrillSettingsDialog(GetText(2667, -39), nullptr, 0, f, tool)) return;
    DrillAtPoints(points, f, tool);
    RedrawViewKind(2);
}

// Patterns with a dialog of their own have their points ready before the settings dialog. The
// polar row puts its values into that dialog as extra rows, so its points can be worked out only
// afterwards.
void RunPattern(int entry) {
    THolePoint start{};
    std::vector<THolePoint> points;
    const TAreaRect area = View.WorkArea;
    // The corners of the work area serve as the plate for the centre, corner and edge patterns.
    const double x1 = area.lowerLeft.X, y1 = area.lowerLeft.Y, x2 = area.upperRight.X,
                 y2 = area.upperRight.Y;
    // The rows of the polar row.
    enum PolarRowItem : int { kCircleDiameter, kStartAngle, kHoleCount, kPolarRowCount };
    TDialogItem rows[4];
    uint16_t rowCount = 0;
    Str255 title = GetText(2665, -39);
    switch (entry) {
    case SingleHole:
    case PolarRow:
        if (!ReadPatternPoint(entry == SingleHole ? 2663 : 2664, start)) return;
        title = GetText(entry == SingleHole ? 2663 : 2664, -39);
        if (entry == PolarRow) {
            SetDialogItem(rows[kCircleDiameter], GetText(2668, -39), 'S', 50, 0.01f, 10000, 8, 3);
            SetDialogItem(rows[kStartAngle], GetText(2669, -39), 'S', 0, -360, 360, 8, 3);
            SetDialogItem(rows[kHoleCount], GetText(2670, -39), 'S', 8, 1, 20000, 8, 0);
            rowCount = kPolarRowCount;
        }
        break;
    case Row:
    case Matrix:
    case Staggered: {
        if (!ReadPatternPoint(2665, start)) return;
        // A row has one count where a matrix has two; the spacings and the staggering follow.
        enum Item : int {
            kColumns,
            kRows,
            kSpacingX,
            kSpacingY,
            kRowOffset,
            kOrderX,
            kOrderY,
            kItemCount
        };
        // A row has no second count, so the later items move up one place: the spacings sit at 1
        // and 2 instead of 2 and 3. Positions must go through this function wherever a row can
        // occur.
        const auto item = [&](Item i) { return entry == Row && i > kColumns ? i - 1 : +i; };
        TDialogItem items[20];
        if (entry == Row) {
            SetDialogItem(items[item(kColumns)], GetText(580, -39), 'S', 1, 1, 999, 8, 0);
        } else {
            const float most = entry == Matrix ? 999.0f : 9999.0f;
            SetDialogItem(items[item(kColumns)], GetText(575, -39), 'S', 1, 1, most, 8, 0);
            SetDialogItem(items[item(kRows)], GetText(576, -39), 'S', 1, 1, most, 8, 0);
        }
        SetDialogItem(items[item(kSpacingX)], GetText(577, -39), 'S', 1, -9999, 9999, 8, 3);
        SetDialogItem(items[item(kSpacingY)], GetText(578, -39), 'S', 1, -9999, 9999, 8, 3);
        if (entry == Staggered) {
            SetDialogItem(items[kRowOffset], GetText(3983, -39), 'S', 50, 0, 99.999f, 8, 3);
            SetDialogItem(items[kOrderX], GetText(3984, -39), 'S', 3, 1, 3, 8, 0);
            SetDialogItem(items[kOrderY], GetText(3987, -39), 'S', 1, 1, 2, 8, 0);
        }
        // The number of items follows from the same mapping: 3 for a row, 4 for a matrix and 7 for
        // a staggered one.
        const uint16_t n = entry == Staggered ? kItemCount : item(kRowOffset);
        for (uint16_t k = 0; k < n; ++k)
            SetHolePicture(items[k], entry == Row ? "ReiheBild" : "KachelBild");
        uint8_t code = 0;
        ParamDialog(entry == Row ? GetText(2786, -39) : title, items, n, 5, 0, code);
        if (code == EndCancel) return;
        const auto whole = [&](Item i) {
            return static_cast<int>(std::lround(items[item(i)].value));
        };
        // For a row the second count is fixed at 1; its mapped position would be that of the first
        // count.
        const int nx = whole(kColumns), ny = entry == Row ? 1 : whole(kRows);
        const double dx = items[item(kSpacingX)].value, dy = items[item(kSpacingY)].value;
        int16_t message = 0;
        if (!MatrixValuesUsable(nx, ny, dx, dy, message)) {
            ShowError(GetText(message, -40));
            return;
        }
        if (entry == Row)
            points = RowPoints(start.x, start.y, nx, dx, dy);
        else if (entry == Matrix)
            points = MatrixPoints(start.x, start.y, nx, ny, dx, dy);
        else
            points =
                StaggeredMatrixPoints(start.x, start.y, nx, ny, dx, dy, items[kRowOffset].value,
                                      StaggeredOrderCode(whole(kOrderY), whole(kOrderX)));
        break;
    }
    case PlateCentre:
        points = {{(x1 + x2) / 2, (y1 + y2) / 2}};
        title = GetText(2666, -39) + " " + GetText(1980, -39);
        break;
    // Serves both the corners and the edges. The distances belong to the general settings, so the
    // whole group is read and written back to keep its other values.
    default: {
        TGeneralSettings g{};
        ReadParamGroup(TGeneralSettings::kGroup, g);
        enum Item : int { kCornerDistanceX, kCornerDistanceY, kItemCount };
        TDialogItem items[20];
        SetDialogItem(items[kCornerDistanceX], GetText(2637, -39), 'S', g.CornerDistanceX, 0, 10000,
                      8, 3);
        SetDialogItem(items[kCornerDistanceY], GetText(2638, -39), 'S', g.CornerDistanceY, 0, 10000,
                      8, 3);
        uint8_t code = 0;
        ParamDialog(GetText(2639, -39), items, kItemCount, 5, 0, code);
        if (code == EndCancel) return;
        g.CornerDistanceX = items[kCornerDistanceX].value;
        g.CornerDistanceY = items[kCornerDistanceY].value;
        WriteParamGroup(TGeneralSettings::kGroup, g);
        points = PlateCornerPoints(x1, y1, x2, y2, g.CornerDistanceX, g.CornerDistanceY,
                                   entry == PlateEdges);
        title = GetText(2666, -39) + " " + GetText(entry == PlateEdges ? 2641 : 2640, -39);
        break;
    }
    }
    TMillFeatureSettings f{};
    TToolRecord tool{};
    // Cancelling here leaves the layers untouched, though corner distances confirmed above are
    // already stored.
    if (!DrillSettingsDialog(title, rows, rowCount, f, tool)) return;
    if (entry == SingleHole) points = {start};
    if (entry == PolarRow)
        points =
            PolarRowPoints(start.x, start.y, rows[kCircleDiameter].value, rows[kStartAngle].value,
                           static_cast<int>(std::lround(rows[kHoleCount].value)));
    if (points.empty()) return;
    DrillAtPoints(points, f, tool);
}

} // namespace

// The entries are in the order of DrillEntry, with one key and one text each; both matrix entries
// share a text and differ by the added word.
void DrillingPatternMenu() {
    static constexpr struct {
        int16_t text;
        const char* key;
    } kEntries[] = {{2663, "ZeBohrung"},      {2664, "ReihePolar"},  {2786, "_BORREIHE"},
                    {2665, "_BOHRMATRIX"},    {2665, "_BOHRMATRIX"}, {2666, "BohrungZentr"},
                    {2666, "BohrungEcke"},    {2666, "BohrungRand"}, {2667, "Linientyp"},
                    {2787, "_BOHRANPOLYGON"}, {1456, "Parameter"}};
    constexpr int kEntryCount = sizeof kEntries / sizeof kEntries[0];
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = GetText(2660, -39);
    ShortString<39> lines[11];
    lines[0] = ShortString<39>(GetText(2661, -39).view());
    lines[1] = ShortString<39>(GetText(2662, -39).view());
    // The menu holds a pointer to these lines, so they must exist until ShowIconMenu has returned.
    menu.extraLines = &lines;
    for (int k = 0; k < kEntryCount; ++k) {
        std::string text(GetText(kEntries[k].text, -39).view());
        // The index counts from 0 and the entries from 1, so 4 is Staggered, and 5 to 7 are the
        // plate patterns, which share one text and need the addition to be told apart.
        if (k == 4) text += " staggered"; // the second matrix entry offsets every other row
        if (k == 5) text += " " + std::string(GetText(1980, -39).view());
        if (k == 6) text += " " + std::string(GetText(2640, -39).view());
        if (k == 7) text += " " + std::string(GetText(2641, -39).view());
        menu.texts[k] = ShortString<49>(text);
        menu.keys[k] = ShortString<20>(kEntries[k].key);
        menu.states[k] = 1;
    }
    menu.result = 1;
    ShowIconMenu(menu);
    // A result outside the listed entries does nothing.
    if (menu.result >= SingleHole && menu.result <= PlateEdges)
        RunPattern(menu.result);
    else if (menu.result == PathStarts || menu.result == PolygonCorners)
        DrillAtSelection(menu.result);
    else if (menu.result == DrillSettings)
        SharedDialogs.DrillParamsDialog();
}

} // namespace vumo
