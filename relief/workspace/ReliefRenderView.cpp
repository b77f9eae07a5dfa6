// The relief projection view and the rendered relief image as commands: the settings of parameter
// group 5, the work files, the panel, the menu and the light dialog around the engines.
#include "relief/workspace/ReliefRenderView.h"

#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HButtons.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/RunTime.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/WorkRelief.h"
#include "relief/view3d/ReliefProjectionView.h"
#include "relief/workspace/ReliefPictureCommands.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ProjectionSettings.h"
#include "state/ReliefSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/HImage.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace vumo {

namespace {

// Radians per degree; the settings keep angles in degrees, the engines take radians, so 90 becomes
// about 1.5708.
constexpr double kDegree = 3.14159265358979323846 / 180;

// Copies the name into a string of its own, so it stays usable after the statement that called
// WorkFile.
std::string Work(const char* name) {
    return std::string(WorkFile(name).view());
}

// A relief file open for reading its rows one at a time.
struct TReliefRows {
    TFile File;
    TReliefHeader Header{};
    int64_t Size = 0;
    bool Open = false;
    // Closes the file on every way out of the owner's scope, including an OpenFile that opened it
    // and then returned false for an empty header. Reading IOResult last keeps an error of the
    // close from being left pending.
    ~TReliefRows() {
        if (Open) Close(File);
        IOResult();
    }
    bool OpenFile(std::string_view name) {
        // A file whose Kind or Format is 10 is turned away before it is opened; what Reader
        // fetches are rows of 16-bit heights.
        if (!ReadReliefFileHeader(name, Header) || Header.Kind == 10 || Header.Format == 10)
            return false;
        if (!OpenBytesQuietly(File, name, 0)) return false;
        Open = true;
        // The size is taken once here and is the limit Reader checks each request against.
        Size = FileSize(File);
        IOResult();
        return Header.Rows > 0 && Header.Columns > 0;
    }
    // The returned function holds this object's address, so the TReliefRows must outlive every use
    // of it.
    TReliefRowFetch Reader() {
        return [this](int32_t r, int32_t first, int32_t count, int16_t* out) {
            // Rows lie one after another behind 128 bytes, two bytes a height: with 100 columns,
            // row 2 from column 5 starts at 128 + 205 * 2 = 538. Widening r first keeps the
            // product from overflowing 32 bits on large reliefs.
            const int64_t at = 128 + (static_cast<int64_t>(r) * Header.Columns + first) * 2;
            const auto bytes = static_cast<uint32_t>(count) * 2;
            // A request reaching past the end of the file fails before anything is read.
            return at + bytes <= Size && ReadBytesAt(File, at, out, bytes);
        };
    }
};

// Copies the raster to the graphic area line by line.
void FlushViewRaster(const TViewRaster& raster, const TReliefViewMapping& view) {
    // A raster without width has no line to send, and returning here also leaves the mouse cursor
    // alone.
    if (raster.Width <= 0) return;
    HideMouseCursor();
    // Rounds the line up to a multiple of four bytes: a width of 101 gets 104. The header still
    // says 101, and the spare bytes stay zero from the vector's construction.
    const size_t stride = (static_cast<size_t>(raster.Width) + 3) & ~size_t{3};
    std::vector<uint8_t> line(sizeof(TRasterHeader) + stride);
    // The header describes a raster one row high, so the same buffer and header serve every row
    // and just the pixels are exchanged.
    const TRasterHeader h{static_cast<uint16_t>(raster.Width), 1};
    std::memcpy(line.data(), &h, sizeof h);
    for (int32_t j = 0; j < raster.Height; ++j) {
        std::memcpy(line.data() + sizeof h, &raster.Pixels[static_cast<size_t>(j) * raster.Width],
                    static_cast<size_t>(raster.Width));
        DrawRaster8(Wrap16(view.Left + 2), Wrap16(view.Top + 2 + j), line.data());
    }
}

void SetWindow(const TExtentsPair& w) {
    // Passes on X and Y alone; the Op codes and the Z values of the box are dropped, so a box with
    // a height range can be handed in as it is.
    SetWorldWindow(TAreaRect{{0, w.Min.X, w.Min.Y}, {0, w.Max.X, w.Max.Y}});
}

// The mode word as the panel's preview kinds know it.
int16_t ViewModeOf(int16_t mode) {
    // Anything outside 1 to 4 becomes 1. RenderProjectionByMode does not correct the mode but
    // returns without drawing, so the value has to pass through here before it is stored.
    return mode >= 1 && mode <= 4 ? mode : 1;
}

// The option codes within their ranges.
uint8_t RasterCode(uint8_t r) {
    // Raster has two codes; whatever is not 2 counts as 1.
    return r == 2 ? 2 : 1;
}
uint8_t SmoothingCode(uint8_t s) {
    // An unknown smoothing code falls back to 3, not to the lowest one.
    return s >= 1 && s <= 3 ? s : 3;
}
uint8_t HeightCode(uint8_t f) {
    // An unknown height code falls back to 2, which HeightText shows with the same text 270 as
    // raster code 1.
    return f >= 1 && f <= 4 ? f : 2;
}

} // namespace

// ---- The projection view ----------------------------------------------------------------------

void RenderProjectionByMode(bool fit) {
    // Works from the stored group, not from arguments: a caller that changes mode or angles must
    // write the group before calling.
    const auto g5 = ReadGroup<TProjectionSettings>();
    const int16_t mode = g5.ReliefViewMode;
    if (mode < 1 || mode > 4) return;
    TReliefRows file;
    if (!file.OpenFile(Work(kWorkReliefFile))) return;
    const double rotation = g5.Rotation * kDegree, tilt = g5.Tilt * kDegree;
    TProjectionRows rows = AllProjectionRows(file.Header);
    if (fit) {
        // The width to height ratio of the drawing area, 800 by 600 giving about 1.33; the lower
        // limit of 1 keeps a collapsed area from causing a division by zero.
        TReliefViewMapping area = CurrentReliefViewMapping();
        const double aspect = std::max(1, area.Right - area.Left) /
                              static_cast<double>(std::max(1, area.Bottom - area.Top));
        SetWindow(FitProjectionWindow(file.Header, rotation, tilt, aspect));
    } else {
        TH2RRecord corners[2];
        uint8_t accepted = 0;
        InputPointByMouse(corners, accepted);
        // Without an accepted pick the world window and the screen stay as they were.
        if (!accepted) return;
        TExtentsPair w{};
        // The two corners may be picked in any order, so they are sorted for each axis. The unary
        // plus makes a plain value of the field, so std::min binds no reference to the record's
        // member.
        w.Min = {0, std::min(+corners[0].X, +corners[1].X), std::min(+corners[0].Y, +corners[1].Y),
                 0};
        w.Max = {0, std::max(+corners[0].X, +corners[1].X), std::max(+corners[0].Y, +corners[1].Y),
                 0};
        SetWindow(w);
        // Narrows the rows to those that matter for the picked window; the fitted view keeps the
        // full range set above.
        rows = VisibleProjectionRows(file.Header, w, rotation, tilt);
    }
    // Taken again because both branches have set a new world window since; the mapping used for
    // the aspect ratio dates from before that.
    const TReliefViewMapping view = CurrentReliefViewMapping();
    TViewRaster raster = AllocViewRaster(view);
    // Handed to the engine so that Esc can stop a long drawing. Nothing after the switch asks
    // whether it did, so the raster is put on screen with what it holds by then.
    const TReliefCancel cancel = [] { return CheckEscCancel(); };
    switch (mode) {
    case 1:
        RenderProjection(raster, file.Header, file.Reader(), view, TProjectionDrawing::FilledQuads,
                         rotation, tilt, rows, cancel);
        break;
    case 2:
        RenderProjection(raster, file.Header, file.Reader(), view, TProjectionDrawing::RowLines,
                         rotation, tilt, rows, cancel);
        break;
    case 3:
        RenderProjection(raster, file.Header, file.Reader(), view, TProjectionDrawing::Dots,
                         rotation, tilt, rows, cancel);
        break;
    default:
        RenderProjectionShaded(raster, file.Header, file.Reader(), view, rotation, tilt, rows,
                               cancel);
        break;
    }
    FlushViewRaster(raster, view);
    // Reached after a raster was put out; the early returns above leave the redraw kind unchanged.
    Drawing.ViewRedrawKind = 2;
}

// Alternates between the panel and the drawing. Code 3 leaves at once without storing or drawing;
// 2, 92 and 99 leave after one more drawing; other codes draw the whole relief and bring the panel
// back.
void RunReliefProjectionView() {
    auto g5 = ReadGroup<TProjectionSettings>();
    g5.Layout = 1;
    g5.ReliefViewMode = ViewModeOf(g5.ReliefViewMode);
    // The corrected mode must be stored before the first drawing, since RenderProjectionByMode
    // reads it from the group.
    WriteGroup(g5);
    WaitMouseRelease();
    bool drawn = false;
    uint8_t code = 0;
    do {
        float rotation = g5.Rotation, tilt = g5.Tilt;
        int16_t kind = ViewModeOf(g5.ReliefViewMode);
        uint8_t mode = ReadGroup<TPathViewSettings>().ProjectionMode;
        RunProjectionViewPanel(rotation, tilt, kind, code, mode);
        if (code == 3) break;
        // Read again so that what the panel may have stored in the group, such as the angles or
        // Layout, is not overwritten by the older copy.
        g5 = ReadGroup<TProjectionSettings>();
        // The panel hands the chosen kind back; the view keeps it as its mode.
        g5.ReliefViewMode = ViewModeOf(kind);
        WriteGroup(g5);
        // Code 99 lets the user pick a window. With Layout 1, or when nothing has been drawn yet,
        // the whole relief is drawn first so there is something to pick on; the next call, with
        // fit false, then asks for the corners.
        if (code == 99 && (g5.Layout == 1 || !drawn)) RenderProjectionByMode(true);
        RenderProjectionByMode(code != 99);
        drawn = true;
    } while (code != 2 && code != 92 && code != 99);
}

// ---- The rendered image -----------------------------------------------------------------------

int DownsampleStep(std::string_view fileName) {
    TReliefHeader header{};
    ReadReliefFileHeader(fileName, header);
    return DownsampleStep(header);
}

void RenderReliefImage(uint8_t heightFactor, uint8_t raster, uint8_t smoothing, double tilt,
                       double rotation, const TVectorRecord& light, int32_t draw) {
    // Reads the backup and writes the working file, so the menu can render again and again from
    // the same unchanged relief with other options.
    RenderReliefFileImage(Work(kWorkReliefBackupFile), heightFactor, raster, smoothing, tilt,
                          rotation, light, draw);
}

void RenderReliefFileImage(std::string_view sourceFile, uint8_t heightFactor, uint8_t raster,
                           uint8_t smoothing, double tilt, double rotation,
                           const TVectorRecord& light, int32_t draw) {
    // Cleared at the start, so a code found afterwards belongs to this run; callers test it for
    // success.
    PendingErrorCode = Code(ErrorCode::None);
    const std::string backup(sourceFile);
    std::string source = backup;
    const bool projected = tilt != 0 || rotation != 0;
    // A smaller copy is used just for a flat image at raster 1. Step 3, for example, resamples by
    // one third; a step of 1 or above 4, or a failed resampling, leaves the full file as the
    // source.
    if (!projected && raster == 1) {
        const int step = DownsampleStep(backup);
        if (step >= 2 && step <= 4) {
            const std::string reduced = Work(kRelief1BackupFile);
            if (ResampleReliefFile(backup, reduced, 1.0f / static_cast<float>(step)) ==
                TReliefKernelError::None)
                source = reduced;
        }
    }
    TReliefGrid grid;
    // A failed load is replaced by an empty grid, so no half-read data goes on; the renderer's
    // result then decides what happens.
    if (!LoadReliefGridFile(source, grid)) grid = TReliefGrid{};
    TReliefRenderSettings settings;
    settings.HeightFactor = heightFactor;
    settings.Raster = raster;
    settings.Smoothing = smoothing;
    settings.Tilt = tilt;
    settings.Rotation = rotation;
    settings.Light = light;
    TScreenProgress progress;
    // The grid is rendered in place: what held the relief afterwards holds the image, which is why
    // it can be written as the working relief below.
    const TRenderError e = RenderReliefGrid(grid, settings, progress);
    if (e == TRenderError::TooLarge) {
        // The display cannot shade it either: it falls back to grey.
        auto relief = ReadGroup<TReliefSettings>();
        relief.DisplayMode = 1;
        WriteGroup(relief);
    }
    if (e != TRenderError::None) {
        // A code set during the run is kept; otherwise Cancelled stands for whichever render error
        // occurred, so any failure leaves a code other than 0.
        if (PendingErrorCode == 0) PendingErrorCode = Code(ErrorCode::Cancelled);
    } else {
        WriteReliefGrid(grid, Work(kWorkReliefFile), false);
        // Just the sign of draw matters here: 135 and 145 act alike, and -1 skips both the window
        // change and the drawing.
        if (draw >= 0) {
            TExtentsPair box{};
            GetReliefHeaderExtents(grid.Header, box, false);
            SetWindow(box);
            DrawWorkReliefGrey();
        }
    }
    // Both success and failure pass here, so these two work files are gone after a failed render
    // as well.
    DeleteFileIfExists(Work(kRelief2File));
    DeleteFileIfExists(Work(kRelief2BackupFile));
}

bool ProjectionAnglesDialog(float& tilt, float& rotation) {
    auto g5 = ReadGroup<TProjectionSettings>();
    TRotationPad pad;
    // Mind the order: the pad's angle A is the rotation and B the tilt, while this function's
    // parameters start with the tilt. The pad opens with the stored angles, not with the caller's.
    pad.angleA = g5.RenderRotation;
    pad.angleB = g5.RenderTilt;
    pad.projection = 0;
    pad.positionMode = ReadGroup<TPathViewSettings>().ProjectionMode;
    RunViewRotationPad(pad);
    // Any result but 2 is a cancel. It zeroes both angles for the caller, who then gets the flat
    // image, while the stored angles stay for the next time.
    if (pad.result != 2) {
        tilt = 0, rotation = 0;
        return false;
    }
    g5.RenderRotation = pad.angleA;
    g5.RenderTilt = pad.angleB;
    WriteGroup(g5);
    tilt = pad.angleB, rotation = pad.angleA;
    return true;
}

namespace {

// The light dialog's buttons: the pad 1..9 (5 the distance), 10 OK, 11 cancel.
struct TLightPad {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Entry 0 stays unused, so the index is the button number itself.
    TButtonRect Buttons[12]{};
};
// Indexed by button number less one. The fifth entry just fills its place: DrawLightButton handles
// button 5 before it looks here.
const char* const kLightKeys[9] = {"MarkHochL",  "MarkHoch", "MarkHochR", "MarkLinks", "",
                                   "MarkRechts", "MarkAbLi", "MarkAb",    "MarkAbRe"};
// The angle steps of the arrows: WX, then WY.
constexpr int kLightSteps[9][2] = {{10, -10}, {0, -10}, {-10, -10}, {10, 0},  {0, 0},
                                   {-10, 0},  {10, 10}, {0, 10},    {-10, 10}};

TButtonRect ButtonAt(int x1, int y1, int x2, int y2) {
    TButtonRect r{};
    r.x1 = Wrap16(x1), r.y1 = Wrap16(y1), r.x2 = Wrap16(x2), r.y2 = Wrap16(y2);
    return r;
}

// Button 5 must be tested before the range 1 to 9 that contains it. A state of 1 is drawn while a
// button's action runs and 0 once it is over.
void DrawLightButton(const TLightPad& p, int i, int16_t state) {
    if (i == 5)
        DrawButton(Str255("A"), Str255(), p.Buttons[5], 260, 274, state);
    else if (i >= 1 && i <= 9)
        DrawButton(Str255(" "), Str255(kLightKeys[i - 1]), p.Buttons[i], 260, 274, state);
    else if (i == 10)
        DrawButton(Str255("OK"), Str255("OK"), p.Buttons[10], 260, 274, state);
    else if (i == 11)
        DrawButton(Str255("Esc"), Str255("Abbruch"), p.Buttons[11], 260, 274, state);
}

void DrawLightReadout(const TLightPad& p, float wx, float wy, float a) {
    const int x = p.x1 + 172, y = p.y1 + 150;
    // Clears the field of all three lines first; otherwise digits of a longer old value would stay
    // beside a shorter new one.
    FillRectangleRgb(Wrap16(x), Wrap16(y - 4), Wrap16(p.x2 - 8), Wrap16(y + 52),
                     RgbColour(240, 240, 240));
    SetColour(274);
    ResetDrawMode();
    char text[40];
    std::snprintf(text, sizeof text, "A = %.0f mm", static_cast<double>(a));
    DrawTextSmall(Wrap16(x), Wrap16(y), Str255(text));
    std::snprintf(text, sizeof text, "WX = %.0f\xB0", static_cast<double>(wx));
    DrawTextSmall(Wrap16(x), Wrap16(y + 16), Str255(text));
    // WY is shown with the opposite sign: a stored -30 reads 30. The stored value and the one
    // given to RenderLight keep their own sign.
    std::snprintf(text, sizeof text, "WY = %.0f\xB0", static_cast<double>(-wy));
    DrawTextSmall(Wrap16(x), Wrap16(y + 32), Str255(text));
}

} // namespace

// Works on local copies of the angles and the distance, and touches the settings and the light's
// direction only after OK.
void LightDirectionDialog(TVectorRecord& light) {
    auto g5 = ReadGroup<TProjectionSettings>();
    const float storedX = g5.LightWX, storedY = g5.LightWY, storedA = g5.LightDistance;
    float wx = std::clamp(storedX, -90.0f, 90.0f), wy = std::clamp(storedY, -90.0f, 90.0f);
    // A distance outside 1 to 9999 becomes 1000; so does a NaN, because both comparisons fail for
    // it.
    float a = storedA >= 1 && storedA <= 9999 ? storedA : 1000.0f;
    TLightPad p;
    p.x1 = Win.ScreenMaxX + 1 - 296, p.x2 = Win.ScreenMaxX;
    p.y1 = ScreenLayout.GraphicArea.top + 32, p.y2 = ScreenLayout.GraphicArea.top + 276;
    TPopupWindow box;
    box.x1 = Wrap16(p.x1), box.y1 = Wrap16(p.y1), box.x2 = Wrap16(p.x2), box.y2 = Wrap16(p.y2);
    // Height in lines of 16 pixels: the box is 276 - 32 = 244 high, which gives 244 / 16 + 1 = 16.
    box.lineCount = Wrap16((p.y2 - p.y1) / 16 + 1);
    HideMouseCursor();
    OpenPopup(box);
    DrawTitleBarStd(box.x1, box.y1, box.x2, box.y2, GetText(1037, -39));
    DrawNamedBitmap(Wrap16(p.x1 + 6), Wrap16(p.y1 + 36), 160, 200, Str255("RenderBild"),
                    host::RopSrcCopy);
    const int px = p.x1 + 172, py = p.y1 + 24;
    // Numbers the pad row by row from 1: row 1, column 1 is the middle button 5. Buttons are 36
    // pixels in a spacing of 38.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.Buttons[1 + 3 * r + c] =
                ButtonAt(px + 38 * c, py + 38 * r, px + 38 * c + 36, py + 38 * r + 36);
    p.Buttons[10] = ButtonAt(px, p.y2 - 38, px + 54, p.y2 - 6);
    p.Buttons[11] = ButtonAt(px + 58, p.y2 - 38, px + 112, p.y2 - 6);
    for (int i = 1; i <= 11; ++i) DrawLightButton(p, i, 0);
    DrawLightReadout(p, wx, wy, a);
    // Set before the loop, so each way out except OK reports a cancel to the caller.
    light.Op = 0;
    uint8_t result = 0;
    WaitMouseRelease();
    while (result == 0) {
        TrackMouse();
        const uint8_t b = GetMouseButtons();
        // Checked before the left button's value 2: any button state from 4 up cancels, even over
        // a button of the dialog.
        if (b >= 4) {
            result = 3;
            break;
        }
        if (b != 2) continue;
        int hit = 0;
        for (int i = 1; i <= 11 && hit == 0; ++i)
            if (MouseInButton(p.Buttons[i])) hit = i;
        if (hit == 0) continue;
        DrawLightButton(p, hit, 1);
        if (hit == 10) {
            result = 2;
        } else if (hit == 11) {
            result = 3;
        } else if (hit == 5) {
            // Waits for the release so that the click that opened the stepper is not still down
            // when the stepper starts.
            WaitMouseRelease();
            uint8_t stepper = 0;
            StepperDialogFloat(GetText(1038, -39), 4, a, 1, 9999, 100, stepper);
            a = std::clamp(a, 1.0f, 9999.0f);
            DrawLightReadout(p, wx, wy, a);
        } else {
            // The arrow repeats while it is held: 200 ms after the first step, then 100 ms.
            int steps = 0;
            do {
                // Rounds to whole degrees before limiting: 12.4 plus 10 becomes 22, and 85 plus 10
                // stops at 90. From there a step back gives 80.
                const float nx = std::clamp(
                    static_cast<float>(RoundEven(wx + kLightSteps[hit - 1][0])), -90.0f, 90.0f);
                const float ny = std::clamp(
                    static_cast<float>(RoundEven(wy + kLightSteps[hit - 1][1])), -90.0f, 90.0f);
                // At the limit nothing changes, so the readout is not redrawn while the button is
                // held on.
                if (nx != wx || ny != wy) {
                    wx = nx, wy = ny;
                    DrawLightReadout(p, wx, wy, a);
                }
                Delay(steps++ == 0 ? 200 : 100);
                TrackMouse();
            } while (GetMouseButtons() == 2 && MouseInButton(p.Buttons[hit]));
        }
        DrawLightButton(p, hit, 0);
        WaitMouseRelease();
    }
    HideMouseCursor();
    ClosePopup(box);
    if (result != 2) return;
    light = RenderLight(wx, wy, a);
    // Read again before storing, so that just the three light values change and anything written
    // to the group meanwhile survives.
    g5 = ReadGroup<TProjectionSettings>();
    g5.LightWX = wx, g5.LightWY = wy, g5.LightDistance = a;
    WriteGroup(g5);
}

namespace {

// The menu's texts: option texts cut to 20 characters, text 270 to 8.
Str255 OptionText(uint16_t label, uint16_t value) {
    // The whole entry is cut to 20 characters as well: a label of 15 and the space leave 4 for the
    // option's text.
    const Str255 v = GetText(value, value == 270 ? -8 : -20);
    std::string s(GetText(label, -39).view());
    s += ' ';
    s += std::string(v.view().substr(0, value == 270 ? 8 : 20));
    return Str255(std::string_view(s).substr(0, 20));
}

// The rendered image as a grey picture: BMP directly, JPEG through a BMP beside the chosen file
// that is converted and deleted.
void ExportRenderedImage(bool jpeg) {
    if (!jpeg) {
        ExportBmpCommand();
        return;
    }
    Str255 name;
    AskJpegFileName(name, 1);
    if (name.Empty()) return;
    std::string bmp(name.view());
    const size_t dot = bmp.find_last_of('.'), slash = bmp.find_last_of("/\\");
    // The ending is cut only if the last dot comes after the last slash: in "A.B/PIC" the dot
    // belongs to the folder, so the name becomes "A.B/PIC.BMP".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) bmp.resize(dot);
    bmp += ".BMP";
    // The conversion needs the finished BMP, so it is skipped when that could not be written.
    if (ExportReliefAsBmp(Work(kWorkReliefFile), bmp)) ConvertBmpToJpeg(Str255(bmp), name, 90);
    DeleteFileIfExists(bmp);
}

uint16_t RasterText(uint8_t r) {
    return r == 1 ? 270 : 1043;
}
uint16_t SmoothingText(uint8_t s) {
    return s == 1 ? 1044 : s == 2 ? 1052 : 1045;
}
uint16_t HeightText(uint8_t f) {
    switch (f) {
    case 1:
        return 1046;
    case 3:
        return 1047;
    case 4:
        return 1048;
    default:
        return 270;
    }
}

} // namespace

// Moves the relief to the backup, renders images of it into the working file, and moves it back on
// leaving. Every exit after the rename has to go through the restoring steps behind the loop, or
// the image would stay as the working relief.
void ReliefViewMenu() {
    const std::string work = Work(kWorkReliefFile);
    if (!IsReliefFileValid(work)) {
        ShowErrorByNumber(42);
        return;
    }
    auto relief = ReadGroup<TReliefSettings>();
    const uint8_t displayMode = relief.DisplayMode;
    // Display mode 1 holds while the menu runs; the user's mode is kept aside and written back at
    // the end.
    relief.DisplayMode = 1;
    WriteGroup(relief);
    auto g5 = ReadGroup<TProjectionSettings>();
    uint8_t r = RasterCode(g5.RenderRaster), s = SmoothingCode(g5.RenderSmoothing),
            f = HeightCode(g5.RenderHeight);
    float tilt = g5.RenderTilt, rotation = g5.RenderRotation;
    TVectorRecord light =
        RenderLight(g5.LightWX, g5.LightWY, g5.LightDistance >= 1 ? g5.LightDistance : 1000.0f);
    // Has to come before the first render, which reads the backup and overwrites the working file.
    RenameWorkReliefToBackup();
    const TReliefDisplayState overlays = ReliefDisplay;
    ReliefDisplay.ReliefVecShown = 0, ReliefDisplay.ReliefVec2Shown = 0;
    // Both lambdas capture by reference, so they follow each later change of the angles and
    // options: 145 as soon as one angle is not 0, else 135.
    auto viewKind = [&] { return tilt != 0 || rotation != 0 ? 145 : 135; };
    auto render = [&] {
        RenderReliefImage(f, r, s, tilt * kDegree, rotation * kDegree, light, viewKind());
    };
    PendingErrorCode = Code(ErrorCode::None);
    render();
    // Says that an option has changed since the last image. Choices 1 to 5 just set it, and 6 to 8
    // render when it is set, so switching an option several times costs one render.
    bool marked = false;
    for (;;) {
        // Built anew in each round, since the texts of entries 3 to 5 show the current options.
        TIconMenu menu;
        InitGeneratorMenu(menu);
        menu.title = GetText(1037, -39).view().substr(0, 49);
        menu.texts[0] = GetText(1028, -39).view().substr(0, 49);
        menu.keys[0] = "ProjNormZoom";
        menu.texts[1] = GetText(1039, -39).view().substr(0, 49);
        menu.keys[1] = "RenderLicht";
        menu.texts[2] = OptionText(298, RasterText(r)).view();
        menu.keys[2] = "Zembrolit";
        menu.texts[3] = OptionText(1040, SmoothingText(s)).view();
        menu.keys[3] = "Zeichnung";
        menu.texts[4] = OptionText(1041, HeightText(f)).view();
        menu.keys[4] = "Kontrast";
        if (tilt == 0 && rotation == 0) menu.states[4] = 259;
        menu.texts[5] = GetText(738, -39).view().substr(0, 49);
        menu.keys[5] = "GrafikZoomP";
        menu.texts[6] = GetText(2233, -39).view().substr(0, 49);
        menu.keys[6] = "EXPGRAFI";
        menu.texts[7] = GetText(4163, -39).view().substr(0, 49);
        menu.keys[7] = "EXPGRAFI";
        menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
        ShowGeneratorMenu(menu);
        const int16_t choice = menu.result;
        if (choice <= 0) break;
        // A marked re-render clears the mark whatever its result.
        auto renderWhenMarked = [&] {
            if (!marked) return false;
            marked = false;
            render();
            return true;
        };
        bool leave = false;
        switch (choice) {
        case 1:
            ProjectionAnglesDialog(tilt, rotation);
            // Set after a cancel too, because the dialog then puts both angles to 0 and the image
            // may no longer match.
            marked = true;
            break;
        case 2: {
            // A separate record takes the answer: the dialog sets Op to 0 at once, and passing the
            // current light would spoil it on a cancel.
            TVectorRecord chosen{};
            LightDirectionDialog(chosen);
            if (chosen.Op == 12) light = chosen, marked = true;
            break;
        }
        case 3:
            r = r == 1 ? 2 : 1;
            marked = true;
            break;
        case 4:
            // Goes round 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1.
            s = static_cast<uint8_t>(s % 3 + 1);
            marked = true;
            break;
        case 5:
            // Goes round 1 to 4; 4 % 4 + 1 starts again at 1.
            f = static_cast<uint8_t>(f % 4 + 1);
            marked = true;
            break;
        case 6:
            // A new render has already drawn the image, so the zooming redraw runs just when
            // nothing was marked. A render that failed ends the menu.
            if (renderWhenMarked()) {
                leave = PendingErrorCode != 0;
            } else {
                RedrawViewRepeating(Str255(), static_cast<int16_t>(viewKind()));
            }
            break;
        case 7:
        case 8:
            renderWhenMarked();
            // Also catches a failure of the first render at the opening, so no export is made
            // without a finished image.
            if (PendingErrorCode != 0) {
                leave = true;
            } else {
                ExportRenderedImage(choice == 8);
            }
            break;
        default:
            break;
        }
        if (leave) break;
    }
    ReliefDisplay = overlays;
    RestoreWorkReliefBackup();
    // The angle and light dialogs have stored their values in the group since it was first read.
    // Writing the old copy would lose them, so it is read again and the three options are put in.
    g5 = ReadGroup<TProjectionSettings>();
    g5.RenderRaster = r, g5.RenderSmoothing = s, g5.RenderHeight = f;
    WriteGroup(g5);
    relief = ReadGroup<TReliefSettings>();
    relief.DisplayMode = displayMode;
    WriteGroup(relief);
    ZoomToExtents(Str255(), 7);
}

// ---- Relief previews of path files ------------------------------------------------------------

TVolumeError PreviewVectorFileAsRelief(std::string_view fileName, bool render, float topZ,
                                       TProgress& progress) {
    if (FileSizeBytesQ(fileName) < static_cast<int32_t>(sizeof(TVectorRecord)) ||
        !FileHasToolRecords(fileName))
        return TVolumeError::NoFile;
    auto g5 = ReadGroup<TProjectionSettings>();
    const TVectorRecord light = PrepareVectorPreviewSettings(g5);
    const TReliefDisplayState overlays = ReliefDisplay;
    ReliefDisplay.ReliefVecShown = 0, ReliefDisplay.ReliefVec2Shown = 0;
    // The user's relief waits as the snapshot; the undo copy is never touched: the preview
    // relief is built and rendered in the working relief's place alone.
    MoveWorkReliefToSnapshot();
    const TAreaRect& wa = View.WorkArea;
    // The plate's box: the work area in X and Y, from Z 0 up to topZ. SetWindow later uses its X
    // and Y.
    const TExtentsPair box{{OpExtentsMin, wa.lowerLeft.X, wa.lowerLeft.Y, 0},
                           {OpExtentsMax, wa.upperRight.X, wa.upperRight.Y, topZ}};
    TToolRecord tool;
    InitToolRecord(tool, 1);
    const TVolumeResult built =
        BuildReliefFromVectorFile(g5.VolumeRaster, box, tool, 0, fileName, progress);
    // Errors are reported or skipped here but not returned at once, because the user's relief is
    // still in the snapshot and has to come back below. A new early return would leave it there.
    if (built.Error == TVolumeError::NoTool) ShowErrorByNumber(508);
    if (built.Error == TVolumeError::None) {
        SetWindow(box);
        if (!render) {
            DrawWorkReliefGrey();
        } else {
            auto relief = ReadGroup<TReliefSettings>();
            const uint8_t displayMode = relief.DisplayMode;
            relief.DisplayMode = 1;
            WriteGroup(relief);
            // Source and target are the same file, which works because the source is loaded whole
            // before the image is written. The options go in as arguments, since g5 is stored
            // later.
            RenderReliefFileImage(Work(kWorkReliefFile), g5.RenderHeight, g5.RenderRaster,
                                  g5.RenderSmoothing, 0, 0, light, 145);
            relief = ReadGroup<TReliefSettings>();
            relief.DisplayMode = displayMode;
            WriteGroup(relief);
        }
    }
    WriteGroup(g5);
    // The preview relief (or its image) goes; the user's relief comes back as it was, its own Z
    // offset included, and where there was none, none is left.
    DeleteFileIfExists(Work(kWorkReliefFile));
    RestoreWorkReliefSnapshot();
    ReliefDisplay = overlays;
    return built.Error;
}

TVolumeError PreviewVectorFileAsRelief(std::string_view fileName, bool render, float topZ) {
    TScreenProgress progress;
    return PreviewVectorFileAsRelief(fileName, render, topZ, progress);
}

void RenderPreviewImage() {
    PendingErrorCode = Code(ErrorCode::None);
    // Leaves with the error code at None, so a caller cannot tell this case from a finished image
    // by the code alone.
    if (!IsReliefFileValid(Work(kWorkReliefFile))) return;
    auto relief = ReadGroup<TReliefSettings>();
    const uint8_t displayMode = relief.DisplayMode;
    relief.DisplayMode = 1;
    WriteGroup(relief);
    RenameWorkReliefToBackup();
    // With raster 2 the reduced copy is not used, so the image is rendered from the full relief.
    // The -1 keeps the view's window as well as the screen unchanged.
    RenderReliefImage(4, 2, 3, 0, 0, TVectorRecord{12, -4999, 4999, 9999}, -1);
    // Nothing rendered: the relief is the working relief again.
    if (PendingErrorCode != 0) {
        DeleteFileIfExists(Work(kWorkReliefFile));
        RestoreWorkReliefBackup();
    }
    relief = ReadGroup<TReliefSettings>();
    relief.DisplayMode = displayMode;
    WriteGroup(relief);
}

} // namespace vumo
