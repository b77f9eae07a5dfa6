/*
 * Shows the working relief as a lit surface, or a vector file as lines, in a 3D view with its own
 * workspace and command loop. A Prepare function describes the model in the settings group and in
 * SurfaceView, then RunView takes over the screen, fits the model, dispatches commands and puts
 * the former state back. The group carries bounds, angles and switches between the steps, so a
 * step that changes them writes the group before the next one reads it. Relief facets are built
 * late, when RebuildPending is found set, and CloseSurfaceView discards the model.
 */
#include "relief/workspace/SurfaceViewCommands.h"

#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HChoiceLists.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefUndo.h"
#include "relief/view3d/SurfaceView.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vumo {

// Kind is 3 for a relief, 1 for the lines of a file and 0 once the view is closed. SavedPicture is
// 0 while no screen picture is held.
TSurfaceViewState SurfaceView;
VUMO_STATE(SurfaceView, Program);

namespace {

constexpr float kRadPerDeg = static_cast<float>(std::numbers::pi / 180);

// The result is a copy: changes to it count only after WriteGroup. After a call that writes the
// group itself, such as BuildSurfaceFacets, an older copy is out of date and must be read again.
TReliefSettings Group() {
    return ReadGroup<TReliefSettings>();
}

TSurfaceAngles AnglesOf(const TReliefSettings& g) {
    return TSurfaceAngles{g.WIXY, g.WIYZ, g.WIXZ};
}

std::vector<TSurfaceQuad>& Facets() {
    return SurfaceView.Facets;
}

// A negative segment colour stands for the given pen. The solid style is set again at the end so
// that later drawing does not come out dotted.
void DrawSegments(const std::vector<TViewSegment>& segments, uint32_t pen) {
    for (const TViewSegment& s : segments) {
        if (s.Dotted)
            SetLineStyle(4, 0x3333, 1);
        else
            SetLineStyle(0, 0xFFFF, 1);
        SetPenRgb(s.Colour >= 0 ? static_cast<uint32_t>(s.Colour) : pen);
        MoveToWorld(s.X1, s.Y1);
        LineToWorld(s.X2, s.Y2);
    }
    SetLineStyle(0, 0xFFFF, 1);
}

void DrawOverlays(const TReliefSettings& g, TOverlaySwitches on) {
    ResetDrawMode();
    DrawSegments(OverlaySegments(g.ModelBounds, g.ViewBox, g.ViewCentre, AnglesOf(g), on), 0);
    if (on.Cross) DrawMarker(3, g.ViewCentre.X, g.ViewCentre.Y);
}

void ForgetSavedPicture() {
    FreeSavedBitmap(SurfaceView.SavedPicture);
    SurfaceView.SavedPicture = 0;
}

// Keeps the screen rectangle of the view box (within the graphic area) as it stands now.
void SavePicture(const TReliefSettings& g) {
    ForgetSavedPicture();
    // A model from a file has source 0 and gets no kept picture, so ending its rotation has
    // nothing to put back.
    if (g.ModelSource <= 0) return;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The upper left screen corner pairs the smallest X with the largest Y, because world Y grows
    // upwards and screen y downwards.
    WorldToScreen(g.ViewBox.Min.X, g.ViewBox.Max.Y, x1, y1);
    WorldToScreen(g.ViewBox.Max.X, g.ViewBox.Min.Y, x2, y2);
    const TAreaRecord& a = ScreenLayout.GraphicArea; // packed: read its edges by value
    const int16_t left = a.left, top = a.top, right = a.right, bottom = a.bottom;
    x1 = std::max(x1, left), y1 = std::max(y1, top);
    x2 = std::min(x2, right), y2 = std::min(y2, bottom);
    // A view box wholly outside the graphic area leaves the handle at 0, which the users of the
    // picture check.
    if (x2 < x1 || y2 < y1) return;
    CopyScreenToBitmap(x1, y1, x2, y2, SurfaceView.SavedPicture);
    SurfaceView.SavedX = x1, SurfaceView.SavedY = y1;
}

TOverlaySwitches SwitchesOf(const TReliefSettings& g) {
    return TOverlaySwitches{g.ShowCross != 0, g.ShowBox != 0, g.ShowAxes != 0};
}

void RenderLitSurface(TReliefSettings& g) {
    TScreenProgress progress(EscapeAbortQ);
    // The bridge facets of a model, when something left them, are drawn with the relief's.
    std::vector<TVectorRecord> bridges;
    std::vector<TSurfaceQuad> all;
    const std::vector<TSurfaceQuad>* quads = &Facets();
    // Four records make one facet and a remainder is dropped: 10 records give facets at k = 0 and
    // 4, while k = 8 would need a record 11. The facets are joined in a copy, because adding them
    // to the stored list would pile them up with each redraw.
    if (LoadRecords(WorkFile(kBridgeFacetsFile).view(), bridges) && bridges.size() >= 4) {
        all = Facets();
        for (size_t k = 0; k + 3 < bridges.size(); k += 4)
            all.push_back(
                TSurfaceQuad{{bridges[k], bridges[k + 1], bridges[k + 2], bridges[k + 3]}});
        quads = &all;
    }
    const TSurfacePicture p =
        RenderSurface(*quads, g.ViewBox, g.ViewCentre, AnglesOf(g), g.RenderSize, progress);
    // A cancel is noted for the caller, yet the drawing below goes on with the picture as far as
    // it was returned.
    if (p.Cancelled) PendingErrorCode = Code(ErrorCode::Cancelled);
    const uint32_t background = SurfaceBackgroundRgb(
        g.BackgroundIndex, SwapRedBlue(static_cast<uint32_t>(Scheme.UiColorAccent)));
    const std::vector<uint32_t> table = MakeLitColourTable(p.Lit, background, Display.GreyRampBase);
    std::vector<uint32_t> raster;
    MakeLitGridLines(p.Lit, CurrentReliefViewMapping(), table,
                     [&raster](int32_t x, int32_t y, const uint32_t* px, int32_t width) {
                         // A line of the picture is sent as a raster of height 1: one 32-bit word
                         // of header, then the pixels. A width of 300 thus needs 301 words. The
                         // buffer lives outside the lambda so that its memory is reused from line
                         // to line.
                         raster.assign(static_cast<size_t>(width) + 1, 0);
                         const TRasterHeader h{static_cast<uint16_t>(width), 1};
                         std::memcpy(raster.data(), &h, sizeof h);
                         std::memcpy(raster.data() + 1, px, static_cast<size_t>(width) * 4);
                         DrawRaster32(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                      raster.data());
                     });
    // Kept before the overlays are drawn, so the picture holds the bare surface and the rotation
    // can later put it back and draw the overlays of its choice over it.
    SavePicture(g);
    DrawOverlays(g, SwitchesOf(g));
}

void RenderLineView(const TReliefSettings& g) {
    DrawViewBackground();
    ResetDrawMode();
    DrawSegments(
        LineViewSegments(SurfaceView.Lines, g.ModelBounds.Max.Z, g.ViewCentre, AnglesOf(g)),
        ColourCodeToRgb(CurrentLayerColour()));
    DrawOverlays(g, SwitchesOf(g));
}

// The view box square as the world window.
TAreaRect ViewBoxRect(const TReliefSettings& g) {
    TAreaRect r;
    r.lowerLeft.X = g.ViewBox.Min.X, r.lowerLeft.Y = g.ViewBox.Min.Y;
    r.upperRight.X = g.ViewBox.Max.X, r.upperRight.Y = g.ViewBox.Max.Y;
    return r;
}

// A negative ModelKind means that no model has been built, and nothing is drawn. For a lit surface
// the view box is derived anew from the bounds and stored; a line view keeps the box that
// PrepareFile3DView computed.
void Render() {
    TReliefSettings g = Group();
    if (g.ModelKind < 0) return;
    if (g.RenderMode < 2) {
        ComputeViewBox(g.ModelBounds, g.ViewBox, g.ViewCentre);
        WriteGroup(g);
        RenderLitSurface(g);
    } else {
        RenderLineView(g);
    }
}

void Fit() {
    TReliefSettings g = Group();
    if (SurfaceView.Kind == 3 && SurfaceView.RebuildPending) {
        if (g.ModelSource == 1) BuildSurfaceFacets();
        SurfaceView.RebuildPending = 0;
        // The build has written new bounds, angles and a resample factor. Without this second read
        // the WriteGroup below would put the old values back.
        g = Group();
    }
    if (g.RenderMode < 2) ComputeViewBox(g.ModelBounds, g.ViewBox, g.ViewCentre);
    WriteGroup(g);
    View.WorkArea = ViewBoxRect(g);
    // The world window has to be set before the drawing that follows, which maps world points
    // through it.
    SetWorldWindow(View.WorkArea);
    DrawViewBackground();
    Render();
}

void ZoomOut() {
    const float cx = (View.ViewOriginX + View.ViewMaxX) / 2,
                cy = (View.ViewOriginY + View.ViewMaxY) / 2;
    // These are half extents taken from the full width and height, so the window grows threefold
    // about its centre: 0 to 100 has centre 50 and w = 150, and becomes -100 to 200.
    const float w = 1.5f * (View.ViewMaxX - View.ViewOriginX),
                h = 1.5f * (View.ViewMaxY - View.ViewOriginY);
    TAreaRect r;
    r.lowerLeft.X = cx - w, r.lowerLeft.Y = cy - h, r.upperRight.X = cx + w,
    r.upperRight.Y = cy + h;
    SetWorldWindow(r);
    DrawViewBackground();
    Render();
}

// The world window becomes a rectangle the user drags; without one only the tool bar is drawn.
void ZoomWindowView() {
    TH2RRecord corners[2];
    uint8_t accepted = 0;
    InputPointByMouse(corners, accepted);
    if (!accepted) {
        RefreshGraphicsToolbar();
        return;
    }
    DrawInputRectangle(corners[0], corners[1]); // the view is drawn anew; the band goes first
    ResetDrawMode();
    SetWorldWindow(TAreaRect{{0, corners[0].X, corners[0].Y}, {0, corners[1].X, corners[1].Y}});
    RedrawSurfaceView();
}

// Opens the view on the model that the caller put into group 58 and runs it until a command of
// 9999 or more.
void RunView() {
    // Fit, the cursor changes and the menu switch overwrite these values while the view runs, so
    // they are kept here and put back after the loop.
    const TAreaRect workArea = View.WorkArea;
    const TWorkspace workspace = Program.Workspace;
    const uint8_t cursorKind = Cursor.CursorKind;
    const int16_t menu = Program.MenuMode;
    PendingErrorCode = Code(ErrorCode::None);
    Program.Workspace = WorkspaceSurfaceView;
    // The view's own group: its preset directions, rotation, parameters and zoom.
    FrameServices.RestoreMainScreen(kSurfaceViewMenuGroup);
    Cursor.CursorKind = Cursor.CursorKindSaved = 4;
    Fit();
    // The view starts in the mouse rotation.
    RotateSurfaceViewByMouse();
    while (FrameServices.ShowMainMenuLoop) {
        Cursor.CursorKindSaved = Cursor.CursorKind;
        FrameServices.ShowMainMenuLoop();
        // The ending command is not run here. CurrentCommand is set to 0 further down, so it does
        // not stay behind for the menu that takes over again.
        if (Program.CurrentCommand >= 9999) break;
        RunSurfaceViewCommand(Program.CurrentCommand);
        // Cleared after the command, so a repaint mark it left does not end the next mouse
        // rotation at once.
        ScreenFrame.ScreenState = 0;
        ShowPendingError();
        PendingErrorCode = Code(ErrorCode::None);
    }
    // Frees the model while the view is still set up; the work area and world window come back
    // afterwards, just before the redraw that depends on them.
    CloseSurfaceView();
    WaitMouseRelease();
    Program.Workspace = workspace;
    FrameServices.RestoreMainScreen(menu);
    Program.CurrentCommand = 0;
    Cursor.CursorKind = cursorKind;
    View.WorkArea = workArea;
    SetWorldWindow(View.WorkArea);
    RedrawViewKind(2);
}

// The fields every opening writes; the user's relief settings (bytes 0 to 11) stay as they are.
void OpenModelFields(TReliefSettings& g, int16_t renderMode, int16_t modelSource) {
    g.ResampleFactor = 1.0f;
    // A size out of range is replaced by 1000, not moved to the nearer limit.
    if (g.RenderSize < kMinRenderSize || g.RenderSize > kMaxRenderSize) g.RenderSize = 1000;
    g.RenderMode = renderMode;
    // Marks the model as not built yet, which makes Render and the rotation return early until a
    // build or PrepareFile3DView sets a kind.
    g.ModelKind = -1;
    g.ViewReserved = 0;
    g.ModelSource = modelSource;
    std::memset(g.LinesRecord, 0, sizeof g.LinesRecord);
}

} // namespace

// ModelKind 1 means that BuildSurfaceFacets wrote the facets file, which is emptied here. Clearing
// a vector keeps its memory, so shrink_to_fit asks for its release. The group is written last,
// with a kind of -1, so that later calls find no model.
void CloseSurfaceView() {
    // The model lives only while the view is open.
    TReliefSettings g = Group();
    if (g.ModelKind == 1) CreateEmptyFile(WorkFile(kSurfaceFacetsFile).view());
    ForgetSavedPicture();
    Facets().clear();
    Facets().shrink_to_fit();
    SurfaceView.Lines.clear();
    SurfaceView.Lines.shrink_to_fit();
    SurfaceView.Kind = 0;
    SurfaceView.RebuildPending = 0;
    g.ModelKind = -1;
    g.ViewReserved = 0;
    std::memset(g.LinesRecord, 0, sizeof g.LinesRecord);
    WriteGroup(g);
}

// Loads the working relief, thins it in X by a factor taken from the render size and the grid, and
// turns it into facets. On a missing or empty grid it returns false before changing anything. On
// success the file, the facets in memory and the group all describe the same model.
bool BuildSurfaceFacets() {
    TReliefGrid grid;
    if (!LoadReliefGridFile(WorkFile(kWorkReliefFile).view(), grid) || grid.Rows.empty())
        return false;
    TReliefSettings g = Group();
    g.ResampleFactor = FacetResampleFactor(g.RenderSize, grid.Header.Rows, grid.Header.Columns);
    TReliefFacets f = BuildReliefFacets(ResampleReliefX(grid, g.ResampleFactor));
    std::vector<TVectorRecord> records;
    records.reserve(f.Quads.size() * 4);
    for (const TSurfaceQuad& q : f.Quads) records.insert(records.end(), q.Corner, q.Corner + 4);
    SaveRecords(WorkFile(kSurfaceFacetsFile).view(), records, false);
    // The quads are moved out after the loop above has copied their corners to the records; the
    // bounds are a separate member and can still be read.
    Facets() = std::move(f.Quads);
    g.ModelBounds = f.Bounds;
    g.ModelKind = 1;
    // A build puts the model back to its unrotated position, so callers that set angles have to
    // build first and write the angles afterwards.
    g.WIXY = g.WIYZ = g.WIXZ = 0;
    WriteGroup(g);
    return true;
}

void RedrawSurfaceView() {
    if (SurfaceView.Kind == 1) {
        Cursor.CursorKind = 0;
        SetWorldWindow(View.WorkArea);
        RenderLineView(Group());
        return;
    }
    Cursor.CursorKind = 4;
    if (SurfaceView.RebuildPending) {
        if (Group().ModelSource == 1) BuildSurfaceFacets();
        // Cleared even when the build failed. The kind then stays negative after a fresh opening,
        // and Render leaves the plain background.
        SurfaceView.RebuildPending = 0;
    }
    DrawViewBackground();
    Render();
}

// Takes degrees and stores radians, so 90 is kept as about 1.5708. A pending build has to come
// before the group is read, since it sets the kind that is tested and zeroes the angles.
void SetSurfaceViewAngles(float xy, float yz, float xz) {
    Cursor.CursorKind = 4;
    if (SurfaceView.RebuildPending) {
        if (Group().ModelSource == 1) BuildSurfaceFacets();
        SurfaceView.RebuildPending = 0;
    }
    TReliefSettings g = Group();
    if (g.ModelKind < 0) return;
    g.WIXY = xy * kRadPerDeg, g.WIYZ = yz * kRadPerDeg, g.WIXZ = xz * kRadPerDeg;
    WriteGroup(g);
    DrawViewBackground();
    Render();
}

// Turns the model while the left button is held and redraws the full surface on release. The
// angles are stepped in degrees in a local copy; store writes them to the group as radians, where
// Render picks them up. The kept picture spares a new rendering when the rotation ends with no
// drag under way.
void RotateSurfaceViewByMouse() {
    TReliefSettings g = Group();
    if (g.ModelKind < 0) return;
    const TVectorRecord c = g.ViewCentre;
    TSurfaceAnglesDeg a{g.WIXY / kRadPerDeg, g.WIYZ / kRadPerDeg, g.WIXZ / kRadPerDeg};
    const float radius = MouseRotationRadius(g.ModelBounds, c, View.ViewMaxX - View.ViewOriginX,
                                             View.ViewMaxY - View.ViewOriginY);
    auto store = [&g, &a] {
        g.WIXY = a.XY * kRadPerDeg, g.WIYZ = a.YZ * kRadPerDeg, g.WIXZ = a.XZ * kRadPerDeg;
        WriteGroup(g);
    };
    ForgetSavedPicture();
    DrawOverlays(g, TOverlaySwitches{g.ShowCross != 0, false, false});
    SavePicture(g);
    DrawOverlays(g, TOverlaySwitches{false, true, false});
    bool dragging = false, leave = false, stale = false;
    float px = 0, py = 0;
    while (!leave) {
        TrackMouseInView();
        const uint8_t buttons = GetMouseButtons();
        // The right button (Esc stands for it) or a repaint ends the rotation.
        if ((buttons & 4) || TrackedKey(KeyEsc) || ScreenFrame.ScreenState != 0) break;
        const float x = View.MouseWorldPoint.X, y = View.MouseWorldPoint.Y;
        if ((buttons & 2) && !dragging) {
            // The first press only notes the starting point; turning begins once the mouse has
            // moved away from it.
            px = x, py = y;
            dragging = true;
            const int16_t* vp = View.ViewPort;
            // A press outside the viewport ends the rotation instead of starting a drag.
            leave = Cursor.MouseX < vp[0] || Cursor.MouseX > vp[2] || Cursor.MouseY < vp[1] ||
                    Cursor.MouseY > vp[3];
        } else if ((buttons & 2) && (x != px || y != py)) {
            StepMouseRotation(a, px, py, x, y, c, radius);
            store();
            // While dragging only the box follows; the full picture waits for the release.
            DrawViewBackground();
            DrawOverlays(g, TOverlaySwitches{false, true, false});
            ShowStatusMessage(0, Str255(RotationStatusText(a)), 261, 274);
            ShowStatusMessage(1, Str255("Eingabe beenden mit <R>"), 261, 274);
            // The next step is measured from here, so the angles add up from small moves and a
            // mouse at rest causes no redraw.
            px = x, py = y;
            stale = true;
        } else if (!(buttons & 2) && dragging) {
            // The angles have to be in the group before Render, which reads its own copy. The
            // render also replaces the kept picture of a relief, so stale can be cleared.
            store();
            DrawViewBackground();
            Render();
            dragging = false, stale = false;
        }
    }
    store();
    if (stale) {
        // Ended in the middle of a drag: the kept picture shows the angles before it.
        DrawViewBackground();
        Render();
    } else if (SurfaceView.SavedPicture != 0) {
        DrawAndFreeSavedBitmap(SurfaceView.SavedX, SurfaceView.SavedY, SurfaceView.SavedPicture);
        DrawOverlays(g, TOverlaySwitches{g.ShowCross != 0, g.ShowBox != 0, true});
    }
    ForgetSavedPicture();
    Program.CurrentCommand = 0;
}

void EditSurfaceViewParameters() {
    TReliefSettings g = Group();
    TDialogItem items[20];
    SetChoiceItem(
        items[0], 4159, static_cast<float>(EntryOfRenderSize(g.RenderSize)),
        {"     400", "     600", "     800", "St. 1000", "    1200", "    1400", "    1600"});
    SetDialogItem(items[1], GetText(4160, -39), 'B', g.ShowCross ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(items[2], GetText(4161, -39), 'B', g.ShowBox ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(items[3], GetText(4162, -39), 'B', g.ShowAxes ? 1.0f : 0.0f, 0, 1, 5);
    // The stored index is limited to the entries on offer: 0 opens as 1 and 12 as 9.
    SetDialogItem(items[4], Str255("Hintergrundfarbe:"), 'A',
                  static_cast<float>(std::clamp<int16_t>(g.BackgroundIndex, 1, 9)), 1, 9);
    items[4].list = std::make_unique<TDropDownList>();
    for (int16_t k = 1; k <= 9; ++k) items[4].list->entries[k - 1] = SurfaceBackgroundText(k);
    // The dialog runs under command 1838. Another command is put back afterwards, while 1838
    // itself becomes 0 so that it does not stay set.
    const uint16_t command = Program.CurrentCommand;
    Program.CurrentCommand = 1838;
    ParamDialogEx(Str255("Surf Parameter"), items, 5, Str255(), 0, 0, 5);
    Program.CurrentCommand = command == 1838 ? 0 : command;
    if (DialogEndCode(items) == EndCancel) return;
    // Read anew after the dialog, so that only the five edited fields change and the rest keeps
    // its present values.
    g = Group();
    g.RenderSize = RenderSizeOfEntry(static_cast<int32_t>(items[0].value));
    g.ShowCross = items[1].value == 1.0f;
    g.ShowBox = items[2].value == 1.0f;
    g.ShowAxes = items[3].value == 1.0f;
    g.BackgroundIndex = static_cast<int16_t>(std::clamp(items[4].value, 1.0f, 9.0f));
    WriteGroup(g);
    // The render size enters the resample factor, so the facets are built again, which also resets
    // the angles. Drawing is left to the caller.
    if (g.ModelSource == 1) BuildSurfaceFacets();
}

// Preset directions are tried first, so their numbers never reach the switch. The first four cases
// are accepted without any action, and an unknown number is shown to the user, 1234 as "#1234".
void RunSurfaceViewCommand(uint16_t command) {
    TSurfaceAnglesDeg preset;
    if (PresetViewAngles(command, preset)) {
        SetSurfaceViewAngles(preset.XY, preset.YZ, preset.XZ);
        return;
    }
    switch (command) {
    case 20:
    case 41:
    case 1116:
    case 1839:
        break;
    case 1092:
    case 1838:
        EditSurfaceViewParameters();
        RedrawSurfaceView();
        break;
    case 1102:
        RedrawSurfaceView();
        break;
    case 1105:
    case 1111:
        Fit();
        break;
    case 1106:
        ZoomOut();
        break;
    case 1107:
        ZoomWindowView();
        break;
    case 1115:
    case 1837:
    case 1840:
    case 1841:
        RotateSurfaceViewByMouse();
        break;
    default:
        ShowInfo(Str255("#") + Str255(std::to_string(command)));
        break;
    }
}

// Leaves the facets unbuilt: the pending flag makes the first Fit build them. False means that
// there is no working relief, and the group is then untouched.
bool PrepareRelief3DView() {
    if (!CheckWorkReliefPresent()) return false;
    TReliefSettings g = Group();
    OpenModelFields(g, 1, 1);
    WriteGroup(g);
    SurfaceView.Kind = 3;
    SurfaceView.RebuildPending = 1;
    return true;
}

void ShowRelief3DView() {
    if (PrepareRelief3DView()) RunView();
}

// Finds the bounds of the file's lines and makes them the model. A move to (0, 0) followed by a 3D
// line to (10, 5, -3) gives a minimum of (0, 0, -3) and a maximum of (10, 5, 0). Without a usable
// record the bounds stay at zero.
void PrepareFile3DView(std::string_view file) {
    SurfaceView.Lines.clear();
    LoadRecords(file, SurfaceView.Lines);
    TReliefSettings g = Group();
    OpenModelFields(g, 2, 0);
    TExtentsPair b{{1, 0, 0, 0}, {5, 0, 0, 0}};
    bool any = false;
    for (const TVectorRecord& r : SurfaceView.Lines) {
        if (r.Op != OpMove && r.Op != OpLine && r.Op != OpLine3D && r.Op != OpPoint) continue;
        // Z is taken from 3D lines; the other accepted records lie in the plane at height 0.
        const float z = r.Op == OpLine3D ? r.Z : 0.0f;
        // The first accepted record sets both corners, otherwise a drawing far from the origin
        // would get a box stretched to reach it.
        if (!any) b.Min = {1, r.X, r.Y, z}, b.Max = {5, r.X, r.Y, z};
        b.Min.X = std::min(static_cast<float>(b.Min.X), static_cast<float>(r.X));
        b.Min.Y = std::min(static_cast<float>(b.Min.Y), static_cast<float>(r.Y));
        b.Min.Z = std::min(static_cast<float>(b.Min.Z), z);
        b.Max.X = std::max(static_cast<float>(b.Max.X), static_cast<float>(r.X));
        b.Max.Y = std::max(static_cast<float>(b.Max.Y), static_cast<float>(r.Y));
        b.Max.Z = std::max(static_cast<float>(b.Max.Z), z);
        any = true;
    }
    g.ModelBounds = b;
    ComputeLineViewBox(b, g.ViewBox, g.ViewCentre);
    g.ModelKind = 2;
    g.WIXY = g.WIYZ = g.WIXZ = 0;
    WriteGroup(g);
    SurfaceView.Kind = 1;
    SurfaceView.RebuildPending = 1;
}

void ShowFile3DView(std::string_view file) {
    PrepareFile3DView(file);
    RunView();
}

void ShowDrawing3DView() {
    ShowFile3DView(CurrentLayerFileName().view());
    // RunView has put the work area back by now, so this draws the flat view over the area shown
    // before.
    RedrawViewRect(View.WorkArea, 2);
}

void ShowReliefWireframe3D() {
    TReliefGrid grid;
    if (!CheckWorkReliefPresent() || !LoadReliefGridFile(WorkFile(kWorkReliefFile).view(), grid))
        return;
    // One hundredth of the relief's width in X: 500 columns at a pitch of 0.2 are 100 wide and
    // give a spacing of 1.
    const float spacing = static_cast<float>(grid.Header.Columns) * grid.Header.PitchX / 100.0f;
    SaveRecords(WorkFile(kVekAR2).view(), ReliefWireframe(grid, spacing, 3.0f), false);
    ShowFile3DView(WorkFile(kVekAR2).view());
    DrawWorkRelief();
}

} // namespace vumo
