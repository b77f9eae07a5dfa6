/*
 * Turns triangle and face meshes from STL and DXF files into the working relief. Each import
 * converts its mesh into the scratch file kVekAR2, sets View.WorkArea from the mesh's extents and
 * hands a rasterizing kernel to BuildMeshRelief, which makes the new relief, fills the grid,
 * smooths it and combines it. The STL path first runs an orientation dialog; its angles are
 * applied while rasterizing, so the triangle file itself stays unturned. The dialog's previews and
 * the build both write to the working relief file, so each first puts the user's relief into the
 * snapshot. IGES and VDA files go through an external converter, after which the STL import asks
 * for a file.
 */
#include "relief/workspace/ReliefMeshImport.h"

#include "kernel/PointRotation.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HStepper.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "platform/WindowTitle.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/MeshFaces.h"
#include "relief/core/MeshPreview.h"
#include "relief/core/MeshRaster.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/StlModel.h"
#include "relief/core/WorkRelief.h"
#include "state/ErrorCodes.h"
#include "state/FrameAreas.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace vumo {

// Bit 1 is the wire view, bit 2 the grey relief, bit 4 the lit relief. The start value 5 therefore
// draws the wires over the lit relief.
uint8_t MeshPreviewMode = 5;
VUMO_STATE_RESET(MeshPreviewMode, Program, [] { MeshPreviewMode = 5; });

namespace {

// Refers to the steppers and angles of a running RunOrientationDialog, not to copies of them, so
// it may be read only through gOpenOrientation, which is null while no dialog is open.
TOrientationDialogView gOrientationView;
VUMO_STATE(gOrientationView, Command);
const TOrientationDialogView* gOpenOrientation = nullptr;
VUMO_STATE(gOpenOrientation, Command);

// Values of packed records are compared as copies, never bound to references.
inline float Lower(float a, float b) {
    // The running bound goes first and the new value second: a NaN as b fails the comparison and
    // leaves the bound as it was. Higher follows the same rule.
    return b < a ? b : a;
}
inline float Higher(float a, float b) {
    return b > a ? b : a;
}

constexpr int16_t kReliefView = 7;
constexpr int16_t kMeshFolderGroup = 50;
constexpr int16_t kConverterGroup = 49;
constexpr int16_t kExtentLabel = 5418;
constexpr uint16_t kStlShort = 5645, kStlWithoutFacets = 5646, kStlBadCoordinates = 5647;
// The same marker that ShiftHeaderHighestToZero writes with the amount of its shift; 0.0 stands
// for a relief that has not been shifted.
constexpr char kStlZeroDescription[] = "STL #ZKORR 0.0";

Str255 Text(int16_t n, int16_t length = 39) {
    return GetText(n, static_cast<int16_t>(-length));
}

void SetWorkArea(float x0, float y0, float x1, float y1) {
    View.WorkArea.lowerLeft.X = x0, View.WorkArea.lowerLeft.Y = y0;
    View.WorkArea.upperRight.X = x1, View.WorkArea.upperRight.Y = y1;
}

void Cancelled() {
    PendingErrorCode = Code(ErrorCode::Cancelled);
}

// The new relief over the work area (the pitch a new relief of that area is proposed, the mesh's
// lowest Z as its base), then the grid the kernel fills, combined into it as a copy. The working
// relief as it was comes back when the user cancels at any point; false then.
template <class Kernel>
bool BuildMeshRelief(float depth, float base, const char* description, Kernel&& kernel) {
    // SnapshotWorkRelief returns zero on success. Any other result is taken to mean that there is
    // no relief to bring back, and the snapshot is then neither restored nor deleted below.
    const bool hadRelief = !SnapshotWorkRelief();
    PendingErrorCode = Code(ErrorCode::None);
    int16_t first = 0, second = 0;
    // A quarter of that pitch would propose millions of points for a small model.
    NewReliefDialog(depth, 0, false, base, 0, 0, 0, first, second);
    if (PendingErrorCode != 0) {
        if (hadRelief) DeleteFileIfExistsQ(WorkFile(kWorkReliefSnapshotFile).view());
        return false;
    }
    TReliefHeader header;
    TGeneratorGrid grid;
    TScreenProgress progress;
    // The kernel runs only on a grid that BeginReliefGenerator has set up. The else branch also
    // frees the grid when that setup failed, so FreeGeneratorGrid must cope with a grid that was
    // never filled.
    bool done = BeginReliefGenerator(header, grid);
    if (done && kernel(grid, progress) == TMeshRasterError::None) {
        // The gaps are closed before the median filter, so that the filter works on filled
        // neighbours instead of holes.
        FillGapsAlongRows(grid, 3);
        FillSinglePointGaps(grid);
        MedianFilterReliefGrid(grid);
        // A null description, as the DXF import passes, keeps the one that the grid's header
        // already has.
        if (description) grid.Header.Description = description;
        done =
            EndReliefGenerator(grid, 0, kLogicCopy, WorkGeneratorFiles(), progress).Combine.Error ==
            TCombineError::None;
    } else {
        FreeGeneratorGrid(grid);
        done = false;
    }
    if (!done) {
        // Nothing of a half-built relief stays: the user's relief comes back.
        if (hadRelief) RestoreWorkReliefSnapshot();
        // A raster or combine error ends here just like a cancel by the user: callers get false
        // with Cancelled pending and cannot tell the two apart.
        Cancelled();
        return false;
    }
    if (hadRelief) DeleteFileIfExistsQ(WorkFile(kWorkReliefSnapshotFile).view());
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    return true;
}

// The width is a minimum, padded with blanks on the left: Fixed(12.5, 7, 3) gives one blank and
// 12.500. A longer number is not cut to the width, and width 0 pads nothing.
std::string Fixed(double v, int width, int decimals) {
    char s[64];
    std::snprintf(s, sizeof s, "%*.*f", width, decimals, v);
    return s;
}

// Turning angles in degrees brought into -180 .. 180.
float WrapAngle(float a) {
    // One turn is added or taken off at most, which is enough for inputs from -540 to 540. 190
    // becomes -170 and 360 becomes 0, while 180 and -180 both stay as they are.
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

constexpr int16_t kOrientationHelp = 3312;
constexpr int32_t kWireSampleLimit = 4500001; // triangle records beyond which the file is streamed
constexpr int kReliefPreviewPoints = 400;

float ToRadians(float degrees) {
    return degrees * float(std::numbers::pi / 180);
}

// What the orientation dialog turns and shows.
struct TOrientation {
    float angles[3] = {0, 0, 0}; // degrees: XY, YZ, XZ
    TVectorRecord centre{};
    TExtentsPair cube{};
    // Only a view of the file name: the string in ImportStlRelief must outlive this struct.
    std::string_view triangles;
    int32_t sampleCount = -1; // -1: the file is streamed
    std::vector<TTriangleRecord> sample;
};

// Every k-th triangle of the file, fewer the larger it is, so that redrawing stays quick.
void LoadWireSample(TOrientation& o) {
    std::string bytes;
    o.sample.clear();
    // Stays -1 when the file cannot be loaded or is too large, which sends DrawWireView to the
    // file itself on every redraw.
    o.sampleCount = -1;
    if (!LoadBytes(o.triangles, bytes)) return;
    const size_t records = bytes.size() / sizeof(TVectorRecord);
    // The count here is of corners, three to a triangle: 1,500,000 triangles give 4,500,000
    // records and are still sampled, one triangle more is not.
    if (records >= size_t(kWireSampleLimit)) return;
    const size_t n = records / 3;
    // The step grows with the model: 200,000 triangles are all kept, while 600,000 give k = 3 and
    // again 200,000 kept.
    const size_t k = n <= 200000 ? 1 : n <= 500000 ? 2 : n <= 1000000 ? 3 : 4;
    for (size_t i = 0; i < n; i += k) {
        TTriangleRecord t;
        // Relies on a triangle record being exactly three corner records without padding, since n
        // was counted in corners.
        std::memcpy(&t, bytes.data() + i * sizeof(TTriangleRecord), sizeof t);
        o.sample.push_back(t);
    }
    o.sampleCount = int32_t(o.sample.size());
}

// The wire view: the turned cube, the centre axes and the triangles, then the turned extents.
void DrawWireView(const TOrientation& o) {
    const TMeshAngles a{ToRadians(o.angles[0]), ToRadians(o.angles[1]), ToRadians(o.angles[2])};
    // The coordinates are taken by value because RotatePoint3Planes turns them in place; the
    // caller's values stay unturned.
    auto turn = [&](float x, float y, float z) {
        RotatePoint3Planes(x, y, z, o.centre, a.XY, a.YZ, a.XZ);
        return TVectorRecord{12, x, y, z};
    };
    auto line = [&](const TVectorRecord& p, const TVectorRecord& q) {
        MoveToWorld(p.X, p.Y);
        LineToWorld(q.X, q.Y);
    };
    ResetDrawMode();
    SetColour(1);
    const float lo[3] = {o.cube.Min.X, o.cube.Min.Y, o.cube.Min.Z};
    const float hi[3] = {o.cube.Max.X, o.cube.Max.Y, o.cube.Max.Z};
    // Each bit picks the high side of one axis: 1 for X, 2 for Y, 4 for Z. corner(5) is high X,
    // low Y, high Z.
    auto corner = [&](int bits) {
        return turn(bits & 1 ? hi[0] : lo[0], bits & 2 ? hi[1] : lo[1], bits & 4 ? hi[2] : lo[2]);
    };
    // An edge is drawn only from the corner whose bit for that axis is clear, so the 12 edges come
    // out once each: corner 0 draws to 1, 2 and 4, corner 7 draws none.
    for (int c = 0; c < 8; ++c)
        for (int axis = 1; axis < 8; axis <<= 1)
            if (!(c & axis)) line(corner(c), corner(c | axis));
    SetColour(12);
    line(turn(lo[0], o.centre.Y, o.centre.Z), turn(hi[0], o.centre.Y, o.centre.Z));
    line(turn(o.centre.X, lo[1], o.centre.Z), turn(o.centre.X, hi[1], o.centre.Z));
    SetColour(274);
    // Starts inside out, so that the first corner sets both bounds. If no triangle is drawn, the
    // minimum stays above the maximum and no extents are written.
    TExtentsPair e{{1, 1e6f, 1e6f, 1e6f}, {5, -1e6f, -1e6f, -1e6f}};
    auto triangle = [&](const TTriangleRecord& t) {
        TVectorRecord p[3];
        for (int k = 0; k < 3; ++k) {
            const TVectorRecord c = t.Corner[k];
            p[k] = turn(c.X, c.Y, c.Z);
            e.Min.X = Lower(e.Min.X, p[k].X), e.Max.X = Higher(e.Max.X, p[k].X);
            e.Min.Y = Lower(e.Min.Y, p[k].Y), e.Max.Y = Higher(e.Max.Y, p[k].Y);
            e.Min.Z = Lower(e.Min.Z, p[k].Z), e.Max.Z = Higher(e.Max.Z, p[k].Z);
        }
        line(p[0], p[1]), line(p[1], p[2]), line(p[2], p[0]);
    };
    if (o.sampleCount >= 0) {
        // With a sample, the extents shown cover only the triangles drawn. The work area of the
        // relief does not depend on them, as TurnedBox reads every corner.
        for (const TTriangleRecord& t : o.sample) triangle(t);
    } else {
        std::vector<TVectorRecord> corners;
        // The corners are loaded again for each redraw; an incomplete triangle at the end of the
        // file is passed over.
        LoadRecords(o.triangles, corners);
        for (size_t i = 0; i + 2 < corners.size(); i += 3)
            triangle(TTriangleRecord{{corners[i], corners[i + 1], corners[i + 2]}});
    }
    if (e.Min.X > e.Max.X) return;
    // On its own cells, so that the extents of the last turn do not show through.
    WriteCellTextPlain(
        1, 2,
        Str255(GetText(kExtentLabel, -20).str() + " X=" + Fixed(e.Max.X - e.Min.X, 7, 3) +
               "  Y=" + Fixed(e.Max.Y - e.Min.Y, 7, 3) + "  Z=" + Fixed(e.Max.Z - e.Min.Z, 7, 3)),
        261, 274);
}

// The previews that the mode asks for; the relief previews go through the working relief file,
// which the dialog has moved aside.
void DrawOrientationPreview(const TOrientation& o) {
    HideMouseCursor();
    // Without a grey or lit preview nothing else would wipe the last turn's wires, so the plain
    // background is drawn instead.
    if (!(MeshPreviewMode & 6)) {
        DrawViewBackground();
    } else {
        const TMeshTurn turn{ToRadians(o.angles[0]), ToRadians(o.angles[1]),
                             ToRadians(o.angles[2])};
        RenderTurnedMeshPreview(o.cube, o.triangles, WorkReliefPath(), kReliefPreviewPoints,
                                o.centre, turn);
        if (MeshPreviewMode & 4)
            DrawShadedReliefFile(WorkReliefPath(), -1);
        else
            DrawWorkReliefGrey();
    }
    // Drawn last, so that the wires lie on top of the relief preview.
    if (MeshPreviewMode & 1) DrawWireView(o);
}

// The view options: the wire view on or off, the grey or the lit relief preview alone beside it;
// never nothing at all.
uint8_t ToggledPreviewMode(uint8_t mode, int entry) {
    // Mode 5 with entry 2 becomes 3: the wires stay and grey replaces lit. Mode 1 with entry 1
    // would become 0 and falls back to 4; mode 4 with entry 3 falls back to 1. Any other entry
    // leaves the mode alone.
    if (entry == 1) {
        mode ^= 1;
        if (mode == 0) mode = 4;
    } else if (entry == 2 || entry == 3) {
        const uint8_t bit = entry == 2 ? 2 : 4;
        mode = mode & bit ? uint8_t(mode & ~bit) : uint8_t((mode & 1) | bit);
        if (mode == 0) mode = 1;
    }
    return mode;
}

// The order of the three entries must match the numbers that ToggledPreviewMode expects: 1 wire, 2
// grey, 3 lit. The button release is waited for so that the same click does not reach the dialog
// again.
int ChooseViewOption() {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = Text(1055, 20).view();
    static constexpr int16_t kTexts[3] = {3907, 3905, 3906};
    static constexpr const char* kKeys[3] = {"Zembrolit", "Relief", "RenderLicht"};
    for (int i = 0; i < 3; ++i) {
        menu.texts[i] = Text(kTexts[i], 29).view();
        menu.keys[i] = kKeys[i];
        menu.states[i] = 1;
    }
    ShowIconMenu(menu);
    WaitMouseRelease();
    return menu.result;
}

// The orientation popup over the side panel: three steppers, the wheel on the last-used one,
// the view options and help. False when the user cancelled.
bool RunOrientationDialog(TOrientation& o) {
    SetArrowCursor();
    TPopupWindow outer;
    // The side panel's width at most, so that the preview stays in sight.
    outer.x1 = std::max<int16_t>(ScreenLayout.SidePanelLeft, Wrap16(Win.ScreenMaxX - 190));
    outer.x2 = Win.ScreenMaxX;
    outer.y1 = Wrap16(FrameAreas.SidePanelArea.top + 86);
    outer.y2 = Wrap16(FrameAreas.SidePanelArea.top + 412);
    // Text rows of 16 pixels, rounded up: the height of 326 gives 341 / 16 = 21 rows.
    outer.lineCount = Wrap16((outer.y2 - outer.y1 + 15) / 16);
    TStepperBox boxes[3];
    const Str255 captions[3] = {Text(2364, 20), Text(2365, 20),
                                Str255(Text(2904, 16).str() + " XZ")};
    TButtonRect ok, cancel, options, help;
    // The steppers sit on 16-pixel rows, four apart, with the two buttons below them. With
    // outer.y1 at 86 the first row is 8, the steppers start at rows 8, 12 and 16, and the options
    // button starts at 16 * 20 + 4 = 324.
    const int16_t firstRow = Wrap16((outer.y1 + 48) / 16);
    // Besides drawing, this sets the button rectangles and the steppers' limits and values. Clicks
    // can be tested only after the first call, and each call must be followed by publish so that
    // the published view has the same rectangles.
    auto draw = [&] {
        HideMouseCursor();
        DrawTitleBar(outer.x1, outer.y1, outer.x2, outer.y2, Text(2804), 2);
        ResetDrawMode();
        SetColour(274);
        DrawTextAlt(Wrap16(outer.x1 + 8), Wrap16(outer.y1 + 32), Text(2182));
        cancel = TButtonRect{1, Wrap16(outer.x2 - 26), Wrap16(outer.y1 + 4), Wrap16(outer.x2 - 3),
                             Wrap16(outer.y1 + 26)};
        ok = cancel;
        ok.x1 = Wrap16(ok.x1 - 22), ok.x2 = Wrap16(ok.x2 - 22);
        DrawEmptyFaceButton(cancel, "Abbruch");
        DrawEmptyFaceButton(ok, "OK");
        for (int k = 0; k < 3; ++k) {
            TStepperBox& b = boxes[k];
            b.value = o.angles[k];
            b.minimum = -360, b.maximum = 360, b.step = 5, b.decimals = 3;
            b.entryText.SetLength(0);
            LayoutStepperBox(Wrap16(Win.ScreenMaxX / 8), Wrap16(firstRow + 4 * k), captions[k], b);
            b.hasNumberField = 0;
            b.cancelButton = cancel, b.okButton = ok;
            DrawStepperValue(b);
        }
        const int16_t y = Wrap16(16 * (firstRow + 12) + 4);
        options = TButtonRect{1, Wrap16(outer.x1 + 8), y, Wrap16(outer.x2 - 8), Wrap16(y + 30)};
        help = options;
        help.y1 = Wrap16(y + 36), help.y2 = Wrap16(y + 66);
        DrawButton(Text(1055, 29), Str255("GRAFIKAlles"), options, 261, 274, 0);
        DrawButton(Text(1154, 29), Str255("HILFE_W"), help, 261, 274, 0);
    };
    gOrientationView.steppers = boxes;
    gOrientationView.angles = o.angles;
    auto publish = [&] {
        gOrientationView.ok = ok, gOrientationView.cancel = cancel;
        gOrientationView.options = options, gOrientationView.help = help;
        gOpenOrientation = &gOrientationView;
    };
    ClearKeyBuffer();
    // Has to come before the first DrawOrientationPreview, which may render over the working
    // relief file.
    MoveWorkReliefToSnapshot();
    SetWorkArea(o.cube.Min.X, o.cube.Min.Y, o.cube.Max.X, o.cube.Max.Y);
    SetWorldWindow(View.WorkArea);
    HideMouseCursor();
    OpenPopup(outer);
    draw();
    publish();
    DrawOrientationPreview(o);
    WaitMouseRelease();
    ScreenFrame.ScreenState = 0;
    // The stepper that the wheel turns; until one has been used it is the first, XY.
    int last = 0;
    uint8_t end = 0;
    // The one way to a new angle inside the loop. The wrapped value goes into both o.angles and
    // the stepper, because the loop takes any difference between them as a new entry and would
    // otherwise redraw the preview on every pass.
    auto take = [&](int k, float value) {
        o.angles[k] = WrapAngle(value);
        boxes[k].value = o.angles[k];
        DrawStepperValue(boxes[k]);
        last = k;
        DrawOrientationPreview(o);
    };
    while (end == 0) {
        if (Win.WheelDelta != 0) {
            // A wheel notch is 120 units and turns by 5 degrees: 240 at 175 degrees gives 185,
            // which wraps to -175. The division is whole, so a movement of less than a notch turns
            // nothing and is dropped.
            take(last, o.angles[last] + float(Win.WheelDelta / 120) * 5);
            Win.WheelDelta = 0;
        }
        for (int k = 0; k < 3 && end == 0; ++k) {
            TStepperBox& b = boxes[k];
            RunStepperBox(b, false);
            // While a number is being typed the entry text is not empty, and the preview waits
            // until the entry is finished.
            if (b.entryText.Length() == 0 && b.value != o.angles[k]) {
                take(k, b.value);
                // Result 2 comes from Enter as well as from the OK button. An Enter that has just
                // brought a new value only confirms that value; without this it would close the
                // dialog as well.
                if (b.result == 2 && !ClickedInRect(ok)) b.result = 0; // Enter goes on
            }
            if (b.result != 0) {
                // Cancel is mapped to 3, the one end value for which the function returns false;
                // every other end counts as confirmed.
                end = b.result == EndCancel ? 3 : b.result == 2 ? 2 : b.result;
            } else if (GetMouseButtons() == 2 && ClickedInRect(options)) {
                MeshPreviewMode = ToggledPreviewMode(MeshPreviewMode, ChooseViewOption());
                DrawOrientationPreview(o);
                // The option menu opened at the mouse, over the popup, so the popup is drawn again
                // after the preview.
                draw();
                publish();
            } else if (GetMouseButtons() == 2 && ClickedInRect(help)) {
                WaitMouseRelease();
                SharedDialogs.ShowHelpTopic(kOrientationHelp);
            }
        }
        if (ScreenFrame.ScreenState != 0) {
            draw();
            publish();
            ScreenFrame.ScreenState = 0;
        }
    }
    // Must be cleared before the function returns, since the view refers to the local stepper
    // boxes.
    gOpenOrientation = nullptr;
    RestoreWorkReliefSnapshot();
    ClosePopup(outer);
    bool changed = false;
    for (int k = 0; k < 3; ++k) {
        const float v = std::clamp(boxes[k].value, -360.0f, 360.0f);
        if (std::isfinite(v) && v != o.angles[k]) o.angles[k] = v, changed = true;
    }
    if (changed) DrawOrientationPreview(o);
    return end != 3;
}

// Multiplies every corner of the triangle file by the factor; false when it cannot be rewritten.
bool ScaleTriangleFile(std::string_view file, float factor) {
    std::string bytes;
    if (!LoadBytes(file, bytes)) return false;
    const size_t n = bytes.size() / sizeof(TTriangleRecord);
    std::vector<TTriangleRecord> triangles(n);
    std::memcpy(triangles.data(), bytes.data(), n * sizeof(TTriangleRecord));
    std::vector<TVectorRecord> corners;
    corners.reserve(n * 3);
    for (TTriangleRecord& t : triangles)
        for (TVectorRecord c : t.Corner) {
            // Scales about the origin, so the caller can bring its extents along with the same
            // factor. The corner is a copy whose other field is written back unchanged.
            c.X *= factor, c.Y *= factor, c.Z *= factor;
            corners.push_back(c);
        }
    return SaveRecords(file, corners, false);
}

// The model's box after turning: X and Y about the centre widened by 5 % of the larger half
// width, Z as it lies.
TExtentsPair TurnedBox(std::string_view file, const TVectorRecord& centre,
                       const TMeshAngles& angles) {
    TExtentsPair box{{1, 1e6f, 1e6f, 1e6f}, {5, -1e6f, -1e6f, -1e6f}};
    std::vector<TVectorRecord> corners;
    LoadRecords(file, corners);
    for (const TVectorRecord& r : corners) {
        float x = r.X, y = r.Y, z = r.Z;
        // The centre and angles must be the ones later given to RasterizeTriangleFile, or the work
        // area would not fit the rasterized mesh.
        RotatePoint3Planes(x, y, z, centre, angles.XY, angles.YZ, angles.XZ);
        const TVectorRecord c{12, x, y, z};
        box.Min.X = Lower(box.Min.X, c.X), box.Max.X = Higher(box.Max.X, c.X);
        box.Min.Y = Lower(box.Min.Y, c.Y), box.Max.Y = Higher(box.Max.Y, c.Y);
        box.Min.Z = Lower(box.Min.Z, c.Z), box.Max.Z = Higher(box.Max.Z, c.Z);
    }
    const float hx = (box.Max.X - box.Min.X) / 2, hy = (box.Max.Y - box.Min.Y) / 2;
    // X and Y get the same margin: widths of 100 and 40 give halves of 50 and 20 and a margin of
    // 2.5, so the box reaches 52.5 and 22.5 from the centre. Z gets none because it becomes the
    // base and depth of the new relief.
    const float margin = 0.05f * std::max(hx, hy);
    box.Min.X = centre.X - (hx + margin), box.Max.X = centre.X + (hx + margin);
    box.Min.Y = centre.Y - (hy + margin), box.Max.Y = centre.Y + (hy + margin);
    return box;
}

} // namespace

// Gives code outside this unit the running dialog's buttons, steppers and angles. Null while no
// dialog is open, and the pointer must not be kept past the dialog's end.
const TOrientationDialogView* OpenOrientationDialog() {
    return gOpenOrientation;
}

bool ImportStlRelief(std::string_view stlFile) {
    Str255 name(stlFile);
    if (name.Empty()) name = ChooseFileInGroupFolder(kMeshFolderGroup, ".STL", 0, 0);
    if (name.Empty()) return false;
    PendingErrorCode = Code(ErrorCode::None);
    const Str255 triangles = WorkFile(kVekAR2);
    TExtentsPair e{};
    Str255 description;
    TStlError stl = TStlError::None;
    {
        // The block ends the progress object's life before the messages below appear.
        TScreenProgress progress;
        stl = ConvertStlToTriangles(name.view(), triangles.view(), e, 255, description, progress);
    }
    // From here on one code decides: if it is not zero, the status line and the scaling are
    // skipped and the import returns false.
    PendingErrorCode = ResultCode;
    // A model that cannot give a relief says why; one with facets left out says so and goes on.
    if (stl == TStlError::ShortFile || stl == TStlError::NoFacets) {
        ShowErrorByNumber(stl == TStlError::ShortFile ? kStlShort : kStlWithoutFacets);
        return false;
    }
    if (stl == TStlError::FacetsDropped) ShowInfo(Text(kStlBadCoordinates));
    if (PendingErrorCode == 0) ShowStatusMessage(0, description, 261, 274);
    const float dx = e.Max.X - e.Min.X, dy = e.Max.Y - e.Min.Y, dz = e.Max.Z - e.Min.Z;
    if (PendingErrorCode == 0 && (dx > 9999 || dy > 9999 || dz > 9999)) {
        // One factor for all axes keeps the proportions and brings the longest side to 1000: 20000
        // x 5000 x 1000 gives f = 0.05 and 1000 x 250 x 50.
        const float f = 1000 / std::max({dx, dy, dz});
        ShowInfo(Str255(Text(27).str() + "\r\n" + Text(1119).str() + Fixed(dx, 8, 0) + " x " +
                        Fixed(dy, 8, 0) + " x " + Fixed(dz, 8, 0) + "\r\nwird skaliert!"));
        if (!ScaleTriangleFile(triangles.view(), f)) PendingErrorCode = Code(ErrorCode::Cancelled);
        // The extents are not read from the file again, so they must be scaled with it; the centre
        // and the cube below are computed from them.
        e.Min.X *= f, e.Min.Y *= f, e.Min.Z *= f, e.Max.X *= f, e.Max.Y *= f, e.Max.Z *= f;
    }
    // Written as negated comparisons so that NaN extents are refused along with empty ones. Z is
    // not tested, so a flat model goes on.
    if (PendingErrorCode != 0 || !(e.Min.X < e.Max.X) || !(e.Min.Y < e.Max.Y)) return false;

    const TVectorRecord centre{0, (e.Min.X + e.Max.X) / 2, (e.Min.Y + e.Max.Y) / 2,
                               (e.Min.Z + e.Max.Z) / 2};
    TOrientation o;
    o.centre = centre;
    o.triangles = triangles.view();
    const float sx = e.Max.X - e.Min.X, sy = e.Max.Y - e.Min.Y, sz = e.Max.Z - e.Min.Z;
    // Half the space diagonal plus 4 %, so that the model stays inside the view at any angle:
    // sides of 30, 40 and 0 have a diagonal of 50 and give r = 26.
    const float r = 1.04f * std::sqrt(sx * sx + sy * sy + sz * sz) / 2;
    o.cube = TExtentsPair{{1, centre.X - r, centre.Y - r, centre.Z - r},
                          {5, centre.X + r, centre.Y + r, centre.Z + r}};
    LoadWireSample(o);
    // The dialog sets the work area to the cube. Only a cancel needs the old area back, since a
    // confirmed import sets its own from the turned box.
    const TAreaRect area = View.WorkArea;
    const bool confirmed = RunOrientationDialog(o);
    o.sample = {};
    if (!confirmed) {
        View.WorkArea = area;
        SetWorldWindow(View.WorkArea);
        RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
        Cancelled();
        return false;
    }
    // Deleted only after the dialog is confirmed, so that cancelling it leaves these files in
    // place.
    DeleteFeatureReliefFiles();
    const TMeshAngles angles{ToRadians(o.angles[0]), ToRadians(o.angles[1]),
                             ToRadians(o.angles[2])};
    const TExtentsPair box = TurnedBox(triangles.view(), centre, angles);
    SetWorkArea(box.Min.X, box.Min.Y, box.Max.X, box.Max.Y);
    return BuildMeshRelief(box.Max.Z - box.Min.Z, box.Min.Z, kStlZeroDescription,
                           [&](TGeneratorGrid& grid, TProgress& progress) {
                               return RasterizeTriangleFile(triangles.view(), grid, centre, angles,
                                                            progress);
                           });
}

bool ImportDxfMeshRelief(std::string_view dxfFile) {
    Str255 name(dxfFile);
    if (name.Empty()) name = ChooseFileInGroupFolder(kMeshFolderGroup, ".DXF", 0, 0);
    if (name.Empty()) return false;
    const Str255 faces = WorkFile(kVekAR2);
    TExtentsPair e{};
    std::string comment;
    TScreenProgress progress;
    const TMeshFileError error =
        ImportDxf3DFaceRelief(name.view(), faces.view(), e, progress, &comment);
    // Shown before the error is looked at, so a comment from the file also appears when the import
    // then fails.
    if (!comment.empty()) ShowStatusMessage(0, Str255(comment), 261, 274);
    if (error == TMeshFileError::Cancelled) Cancelled();
    // Only a cancel leaves a pending code set here; other errors and a mesh without X or Y extent
    // just return false.
    if (error != TMeshFileError::None || !(e.Min.X < e.Max.X) || !(e.Min.Y < e.Max.Y)) return false;
    SetWorkArea(e.Min.X, e.Min.Y, e.Max.X, e.Max.Y);
    // The mesh stays in sight while the new relief is asked for.
    SetWorldWindow(View.WorkArea);
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    DrawVectorFile(faces, 13, 274, 0);
    DeleteFeatureReliefFiles();
    return BuildMeshRelief(e.Max.Z - e.Min.Z, e.Min.Z, nullptr,
                           [&](TGeneratorGrid& grid, TProgress& p) {
                               return RasterizeFaceFile(faces.view(), grid, p, true);
                           });
}

void ShiftHeaderHighestToZero(TReliefHeader& header) {
    // A point's Z is its stored height times ZStep plus ZOffset, so an offset of -s puts the
    // highest point at 0. With MaxHeight 2000, ZStep 0.01 and ZOffset 5, s is 20, the new offset
    // -20 and the description ends in 25.0000, which added to a new Z gives the old one.
    const double s = double(header.MaxHeight) * header.ZStep;
    // Must come before the next line, as it needs the old ZOffset.
    header.Description = "STL #ZKORR " + Fixed(double(header.ZOffset) + s, 0, 4);
    header.ZOffset = float(-s);
}

void AskShiftReliefToZero() {
    TReliefHeader header;
    if (!ReadWorkReliefHeader(header)) return;
    if (AskYesNo(Str255("!Relief auf Z=0 verschieben [J/N]?")))
        ShiftHeaderHighestToZero(header);
    else
        header.Description = kStlZeroDescription;
    // Only the header is rewritten, after either answer; the stored heights stay untouched. After
    // a no, the offset stays and the description records a shift of 0.0.
    WriteReliefHeaderInPlace(WorkReliefPath(), header);
}

void ImportIgesVdaRelief() {
    Str255 converter;
    // The converter's path is kept as the raw bytes of a Str255, so the write for entry 4 must use
    // the same type and size.
    ReadParamGroup(kConverterGroup, &converter, uint16_t(sizeof converter));
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = "Mastercam " + Text(2375, 20).str();
    menu.picture = "MasterCamBild";
    menu.pictureWidth = 247, menu.pictureHeight = 44;
    ShortString<39> lines[11];
    for (int k = 0; k < 5; ++k) lines[k] = Text(int16_t(2376 + k), 29).view();
    menu.extraLines = &lines;
    const bool set = !converter.Empty();
    menu.texts[0] = Text(2375, 20).str() + " IGES";
    menu.keys[0] = "IMPORT";
    menu.texts[1] = Text(2375, 20).str() + " VDA";
    menu.keys[1] = "IMPORT";
    std::string alone = Text(383, 20).str();
    // Strips the leading blanks; a text of nothing but blanks becomes empty.
    alone.erase(0, alone.find_first_not_of(' ') == std::string::npos
                       ? alone.size()
                       : alone.find_first_not_of(' '));
    menu.texts[2] = Text(2375, 20).str() + " " + alone;
    menu.keys[2] = "MasterCamIcon";
    menu.texts[3] = set ? Str255(converter.view().substr(0, 49)) : Text(1706, 20);
    menu.keys[3] = "MasterCamIcon";
    // The first three entries need a converter and get state 3 without one. The branches below
    // test for it again, while entry 4, which chooses the converter, is open in either case.
    for (int k = 0; k < 4; ++k) menu.states[k] = k < 3 && !set ? 3 : 1;
    menu.iconSize = 32;
    RunIconMenuBox(menu, 36, 0, 0, 0);
    const int16_t chosen = menu.result;
    if ((chosen == 1 || chosen == 2) && set) {
        const Str255 source =
            ChooseFileInGroupFolder(kMeshFolderGroup, chosen == 1 ? ".IGS" : ".VDA", 0, 0);
        if (!source.Empty()) {
            RunProgramWaitClick(Str255(converter.str() + " " + source.str()), 1);
            // The empty name makes the STL import ask for the file, since the name of the
            // converter's result is not known here.
            ImportStlRelief("");
            // Runs whether or not the import succeeded, as its result is not looked at.
            CreateEmptyFileQ(WorkFile(kRelief1File).view());
        }
    } else if (chosen == 3 && set) {
        RunProgramWaitClick(converter, 1);
    } else if (chosen == 4) {
        Str255 path;
        FrameServices.ChooseFile(converter, Str255(".EXE"), 0, 0, path);
        if (!path.Empty()) WriteParamGroup(kConverterGroup, &path, uint16_t(sizeof path));
    }
    // Reached on every way through the function, also when the menu or a file choice was
    // cancelled.
    UpdateWindowTitle(kProgramVersion);
}

} // namespace vumo
