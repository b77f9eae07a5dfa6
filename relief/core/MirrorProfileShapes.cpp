/*
 * Turns five profile numbers into a cross-section outline, stores the outline and its numbers in
 * profile files, reads the numbers back and draws the profile dialog's shape panel. The builder
 * places four control points, has the curve between them cut into short draws and sets the status
 * to ready; the writers and the preview refuse a shape without that status. Saving puts the
 * parameter records, where the type has them, ahead of the outline, and loading looks at the first
 * four records of the file. The panel functions share one placement structure, which has to be
 * filled for the dialog window before anything is drawn.
 */
#include "relief/core/MirrorProfileShapes.h"

#include "kernel/EngineFiles.h"
#include "kernel/ProfileFiles.h"
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Serves both as the number of draws asked of the Bezier routine and as the size of the buffer
// that receives them, so the two cannot drift apart.
constexpr int kCurveLines = 40;
// Written as X of the op 135 record and, on reading, the lowest value accepted there; a larger one
// passes as well.
constexpr float kFormatMark = 7;
constexpr uint32_t kFace = RgbColour(212, 208, 200);

TVectorRecord At(uint8_t op, double x, double y) {
    return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), 0};
}

// The mark of the first parameter record: 1 for types 0 and 3, 2 for type 1; no other type has
// one.
bool TypeMark(int16_t type, float& mark) {
    // The comma sets the mark and then returns true. For a type without a mark the caller's
    // variable keeps its value.
    if (type == 0 || type == 3) return mark = 1, true;
    if (type == 1) return mark = 2, true;
    return false;
}

} // namespace

// The handles are a third of the diagonal from the width to the height, cut back so that they
// reach neither past the width nor past the height difference. Height 30, width 40 and offset 20
// give 50 / 3 = 16.67; hX stays 16.67 and hY becomes 30 - 20 = 10.
TMirrorShape BuildMirrorProfileShape(int16_t type, const TMirrorShapeParams& p) {
    const double E = p.Height, D = p.Offset, W = p.Width;
    const double l = std::sqrt(E * E + W * W) / 3;
    TMirrorShape s =
        BuildMirrorProfileShapeWithHandles(type, p, std::min(l, W), std::min(l, E - D));
    s.Handle = l;
    return s;
}

// Each type sets the curve's start (x0, y0), its end (x3, y3) and the base height y2 of the second
// handle, and puts its lead-in into the records. The curve itself is then made the same way for
// all three.
TMirrorShape BuildMirrorProfileShapeWithHandles(int16_t type, const TMirrorShapeParams& p,
                                                double hX, double hY) {
    TMirrorShape s;
    s.HandleX = hX, s.HandleY = hY;
    s.Handle = std::sqrt(double{p.Height} * p.Height + double{p.Width} * p.Width) / 3;
    const double E = p.Height, D = p.Offset, W = p.Width;
    const double a = p.StartAngle * std::numbers::pi / 180, b = p.EndAngle * std::numbers::pi / 180;
    std::vector<TVectorRecord>& r = s.Records;
    double x0 = 0, y0 = 0, y2 = 0, x3 = W, y3 = 0;
    switch (type) {
    // The outline starts on the foot and climbs to the offset before the curve begins. With offset
    // 0 that draw would have no length, so it is left out.
    case 0:
        x0 = 0, y0 = D, y2 = E, y3 = E;
        r.push_back(At(OpMove, 0, 0));
        if (D > 0) r.push_back(At(OpLine, 0, D));
        break;
    // Here the offset is a distance along X: a flat piece of that length at full height comes
    // before the fall, and the curve has only W - D left to reach the foot.
    case 1:
        x0 = D, y0 = E, y2 = 0, y3 = 0;
        r.push_back(At(OpMove, 0, E));
        if (D > 0) r.push_back(At(OpLine, D, E));
        break;
    // The curve ends at the offset height; the draw down to the foot follows after the curve.
    case 2:
        x0 = 0, y0 = E, y2 = D, y3 = D;
        r.push_back(At(OpMove, 0, E));
        break;
    // An unknown type leaves with the status MirrorShapeNone and no records, which the file
    // writers answer with false.
    default:
        return s;
    }
    s.P[0] = At(OpMove, x0, y0);
    // Cosine and sine are scaled by separate lengths, so with unequal lengths the handle's real
    // slope differs from the angle. Height 30, width 40, offset 0 and both angles 0 give type 0
    // the points (0, 0), (16.67, 0), (23.33, 30) and (40, 30): level at both ends. A positive
    // angle raises either handle.
    s.P[1] = At(OpLine, x0 + std::cos(a) * hX, y0 + std::sin(a) * hY);
    s.P[2] = At(OpLine, x3 - std::cos(b) * hX, y2 + std::sin(b) * hY);
    s.P[3] = At(OpLine, x3, y3);
    TVectorRecord curve[kCurveLines];
    int16_t count = 0;
    CubicBezierToLines(s.P[0], s.P[1], s.P[2], s.P[3], kCurveLines, curve, count);
    r.insert(r.end(), curve, curve + count);
    if (type == 2 && D > 0) r.push_back(At(OpLine, W, 0));
    // The same limit of three records that WriteMirrorShapeRecords demands.
    if (r.size() > 2) s.Status = MirrorShapeReady;
    return s;
}

bool MakeMirrorShapeRecords(const TMirrorShapeParams& p, int16_t type,
                            std::array<TVectorRecord, 4>& records) {
    float mark = 0;
    // Type 2 ends here with the records untouched, so its numbers are not kept in a file.
    if (!TypeMark(type, mark)) return false;
    // The op tells a horizontal offset (type 1) from the others; ParseMirrorShapeRecords reads
    // both ops alike.
    const uint8_t angleOp = type == 1 ? 138 : 137;
    records = {TVectorRecord{135, kFormatMark, mark, 0}, TVectorRecord{136, p.Height, p.Width, 0},
               TVectorRecord{angleOp, p.Offset, p.StartAngle, 0},
               TVectorRecord{139, p.EndAngle, 0, 0}};
    return true;
}

bool ParseMirrorShapeRecords(TMirrorShapeParams& p, int16_t type,
                             const std::array<TVectorRecord, 4>& records) {
    float mark = 0;
    const bool typed = TypeMark(type, mark);
    // Records are recognised by their op, not their place, and other ops are passed over. That is
    // why the outline records of a file without parameters do no harm here.
    for (const TVectorRecord& r : records) {
        switch (r.Op) {
        case 135:
            // Written as a negated comparison so that a NaN in the file is refused too. This
            // refusal is silent, unlike the one for a wrong type.
            if (!(r.X >= kFormatMark)) return false;
            // Comparing floats exactly works because the marks are the small whole numbers 1 and
            // 2. Since the writer puts this record first, a wrong type is found before any number
            // has been replaced.
            if (!typed || r.Y != mark) {
                ShowInfo(Str255("Falscher Spiegelverlauf!"));
                return false;
            }
            break;
        case 136:
            p.Height = r.X, p.Width = r.Y;
            break;
        case 137:
        case 138:
            p.Offset = r.X, p.StartAngle = r.Y;
            break;
        case 139:
            p.EndAngle = r.X;
            break;
        default:
            break;
        }
    }
    return true;
}

bool LoadMirrorShapeParams(TMirrorShapeParams& p, int16_t type, std::string_view file) {
    if (!FileExistsWild(file)) return true;
    if (!IsProfilePointFile(file) && !IsProfileRecordFile(file)) return true;
    // The array's size and the count asked of ReadAnyRecords must stay equal, as the copy below
    // fills the array without a check of its own.
    std::array<TVectorRecord, 4> records{}; // a short file: the missing records are passed over
    const std::vector<TVectorRecord> read = ReadAnyRecords(file, 4);
    std::copy(read.begin(), read.end(), records.begin());
    return ParseMirrorShapeRecords(p, type, records);
}

bool WriteMirrorShapeRecords(std::string_view file, const std::vector<TVectorRecord>& shape,
                             const TMirrorShapeParams& p, int16_t recordType, bool withParams,
                             bool pointRecords) {
    if (shape.size() < 3) return false;
    std::vector<TVectorRecord> all;
    std::array<TVectorRecord, 4> head{};
    // For a type without parameter records the outline is still written, just without them.
    if (withParams && MakeMirrorShapeRecords(p, recordType, head))
        all.insert(all.end(), head.begin(), head.end());
    all.insert(all.end(), shape.begin(), shape.end());
    if (pointRecords) {
        std::vector<TH2RRecord> nine;
        // The short record has no room for Z, which is dropped; the builder's records have Z 0
        // anyway.
        for (const TVectorRecord& r : all) nine.push_back(TH2RRecord{r.Op, r.X, r.Y});
        TGuardedFile<TH2RRecord> f;
        if (!f.Create(file)) return false;
        f.Write(nine.data(), static_cast<int32_t>(nine.size()));
        f.Close();
        return true;
    }
    TGuardedFile<TVectorRecord> f;
    if (!f.Create(file)) return false;
    f.Write(all.data(), static_cast<int32_t>(all.size()));
    f.Close();
    return true;
}

bool WriteMirrorShapeH2R(const TMirrorShapeParams& p, int16_t type, bool withParams,
                         std::string_view file) {
    // Type 3 borrows the geometry of type 1 but keeps its own number for the records. Its mark is
    // therefore 1, and loading the file as type 1, which expects 2, is refused.
    const TMirrorShape s = BuildMirrorProfileShape(type == 3 ? 1 : type, p);
    if (s.Status != MirrorShapeReady) return false;
    return WriteMirrorShapeRecords(file, s.Records, p, type, withParams, true);
}

bool WriteMirrorShapeFile(const TMirrorShapeParams& p, int16_t type, bool withParams,
                          std::string_view file) {
    const TMirrorShape s = BuildMirrorProfileShape(type == 3 ? 1 : type, p);
    if (s.Status != MirrorShapeReady) return false;
    return WriteMirrorShapeRecords(file, s.Records, p, type, withParams, IsProfilePointFile(file));
}

// ---- The panel ----------------------------------------------------------------------------------

void PlaceMirrorShapePanel(TMirrorShapePanel& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    d.x1 = x1, d.y1 = y1, d.x2 = x2, d.y2 = y2;
    for (int k = 0; k < 5; ++k) {
        // Buttons are 31 pixels wide at a distance of 40; the last one ends at x1 + 199.
        const int16_t bx = static_cast<int16_t>(x1 + 8 + 40 * k);
        d.Buttons[k] = TButtonRect{1, bx, static_cast<int16_t>(y1 + 28),
                                   static_cast<int16_t>(bx + 31), static_cast<int16_t>(y1 + 59)};
    }
    d.Preview = TButtonRect{1, static_cast<int16_t>(x1 + 8), static_cast<int16_t>(y1 + 86),
                            static_cast<int16_t>(x2 - 8), static_cast<int16_t>(y1 + 196)};
    // Rounds up to a whole text row of 16 pixels, so the first row starts no higher than y1 + 218.
    // For y1 = 100 this is 333 / 16 = 20, which is pixel 320.
    d.FirstRow = static_cast<int16_t>((y1 + 218 + 15) / 16);
    d.FieldColumn = static_cast<int16_t>((x1 + 200) / 8);
    d.Shapes = TButtonRect{1, static_cast<int16_t>(x1 + 8), static_cast<int16_t>(y2 - 24),
                           static_cast<int16_t>(x2 - 8), static_cast<int16_t>(y2 - 6)};
}

double FitViewToBox(double w, double h, double aw, double ah) {
    // The width is converted into the height it would take at the area's proportions, so one
    // comparison finds the tighter direction. A 40 x 30 box in 200 x 100 pixels compares 20 with
    // 30 and gets 95 / 30 = 3.17. A box without size gets scale 1.
    const double larger = std::max(aw > 0 ? w * ah / aw : w, h);
    return larger > 0 ? (ah - 5) / larger : 1;
}

// Returns a reference, so callers can change the number through it. Any index outside 0 to 3 gives
// the end angle.
float& ProfileParam(TProfileChooserParams& p, int i) {
    switch (i) {
    case 0:
        return p.Height;
    case 1:
        return p.Offset;
    case 2:
        return p.Width;
    case 3:
        return p.StartAngle;
    default:
        return p.EndAngle;
    }
}

namespace {

Str255 ShownName(const Str255& name) {
    const Str255 folder = Program.WorkFolder + "PROJECT\\";
    const std::string_view n = name.view(), f = folder.view();
    // The name must be longer than the folder, so a bare folder path is shown whole. The
    // comparison is case-sensitive.
    return n.size() > f.size() && n.substr(0, f.size()) == f ? Str255(n.substr(f.size())) : name;
}

} // namespace

void ShowMirrorShapeValue(const TMirrorShapePanel& d, const TMirrorShapeParams& p, int i,
                          bool current) {
    HideMouseCursor();
    SetColour(0);
    // Clears from the column after the panel's edge up to the one before the value, so that an old
    // label leaves nothing behind.
    FillCellsRgb(static_cast<int16_t>(d.x1 / 8 + 1), d.Row(i),
                 static_cast<int16_t>(d.FieldColumn - d.x1 / 8 - 1), kFace);
    DrawTextSmall(static_cast<int16_t>(d.x1 + 8), static_cast<int16_t>(16 * d.Row(i) + 6),
                  GetText(static_cast<int16_t>(2169 + i), -24));
    // ProfileParam needs a changeable object, so a copy stands in for the constant parameters.
    TMirrorShapeParams q = p;
    WriteCellText(d.FieldColumn, d.Row(i), FormatFloat(9, 3, ProfileParam(q, i)),
                  current ? 274 : 261, current ? 261 : 274);
}

void ShowMirrorShapeValues(const TMirrorShapePanel& d, const TMirrorShapeParams& p) {
    // No row is drawn as current; a caller with a current row has to draw that one again.
    for (int i = 0; i < 5; ++i) ShowMirrorShapeValue(d, p, i, false);
}

void DrawMirrorShapePreview(const TMirrorShapePanel& d, const TMirrorShape& s,
                            const TMirrorShapeParams& p) {
    HideMouseCursor();
    const TButtonRect& b = d.Preview;
    FillRectangleRgb(b.x1, b.y1, b.x2, b.y2, RgbColour(255, 255, 255));
    DrawSunkenFrame(static_cast<int16_t>(b.x1 - 1), static_cast<int16_t>(b.y1 - 1),
                    static_cast<int16_t>(b.x2 + 1), static_cast<int16_t>(b.y2 + 1));
    // The white box stays empty for a shape that is not ready. The check also guards front() and
    // back() further down, which need records.
    if (s.Status != MirrorShapeReady) return;
    // Starting from 0 keeps the origin inside the box, and with it the foot line at y = 0.
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (const TVectorRecord& r : s.Records) {
        // The unary plus makes a plain float value, so std::min refers to that and not to a field
        // inside the 13-byte record.
        xmin = std::min(xmin, +r.X), xmax = std::max(xmax, +r.X);
        ymin = std::min(ymin, +r.Y), ymax = std::max(ymax, +r.Y);
    }
    if (xmax - xmin < 0.01f || ymax - ymin < 0.01f) return;
    // The drawing area: the box less 6 pixels at the sides and 8 at top and bottom.
    const double ax = b.x1 + 6, ay = b.y2 - 8;
    const double aw = b.x2 - b.x1 - 12, ah = b.y2 - b.y1 - 16;
    const double scale = FitViewToBox(xmax - xmin, ymax - ymin, aw, ah);
    const auto sx = [&](double x) {
        return static_cast<int16_t>(std::lround(ax + (x - xmin) * scale));
    };
    // Screen rows count downwards, so heights are subtracted from the lower edge.
    const auto sy = [&](double y) {
        return static_cast<int16_t>(std::lround(ay - (y - ymin) * scale));
    };
    // The handles with their end points marked.
    SetColour(9);
    // Each pair runs from an end of the curve to its own handle point, hence 3 to 2 for the far
    // end.
    for (const auto& [from, to] : {std::pair{0, 1}, std::pair{3, 2}}) {
        DrawLine(sx(s.P[from].X), sy(s.P[from].Y), sx(s.P[to].X), sy(s.P[to].Y));
        const int16_t mx = sx(s.P[to].X), my = sy(s.P[to].Y);
        FillRectangleRgb(static_cast<int16_t>(mx - 2), static_cast<int16_t>(my - 2),
                         static_cast<int16_t>(mx + 2), static_cast<int16_t>(my + 2),
                         RgbColour(0, 0, 255));
    }
    SetColour(1);
    for (size_t i = 1; i < s.Records.size(); ++i)
        DrawLine(sx(s.Records[i - 1].X), sy(s.Records[i - 1].Y), sx(s.Records[i].X),
                 sy(s.Records[i].Y));
    // The closing line along the foot of the section.
    SetColour(7);
    DrawLine(sx(s.Records.front().X), sy(0), sx(s.Records.back().X), sy(0));
    SetColour(0);
    const Str255 size = FormatFloat(0, 3, p.Width) + "mm x " + FormatFloat(0, 3, p.Height) + "mm";
    DrawTextSmall(static_cast<int16_t>(b.x2 - 4 - TextWidthSmall(size)),
                  static_cast<int16_t>(b.y1 + 12), size);
}

void DrawMirrorShapePanel(const TMirrorShapePanel& d, const Str255& name, const TMirrorShape& s,
                          const TMirrorShapeParams& p) {
    HideMouseCursor();
    FillRectangleRgb(d.x1, d.y1, d.x2, d.y2, kFace);
    DrawTitleBar(d.x1, d.y1, d.x2, d.y2, GetText(2168, -39), 2);
    // The order must match the button places: cancel, OK, save as, open, help.
    const char* keys[] = {"Abbruch", "OK", "SpeichUnter", "OEFFNEN", "KHilfe"};
    for (int k = 0; k < 5; ++k) DrawIconButton(Str255(keys[k]), d.Buttons[k], kFace, false);
    SetColour(0);
    DrawTextSmall(static_cast<int16_t>(d.x1 + 8), static_cast<int16_t>(d.y1 + 72), ShownName(name));
    DrawMirrorShapePreview(d, s, p);
    ShowMirrorShapeValues(d, p);
    DrawTextButton(GetText(1936, -39), d.Shapes, 7, 0, false);
}

} // namespace vumo
