/*
 * Gives the working relief of a picture its size and turns the working relief into engraving paths
 * in photo layers. For the size, AskPictureSize runs a popup of three fields in a loop, and
 * ResizeWorkReliefToPicture scales the relief to the answer. The popup's state lives in
 * AskPictureSize and is shared with the redraw callback through OpenSizePopup, which is set while
 * the popup is open. PhotoLayersCommand asks for settings and tool, stores them, clears the old
 * tool-path layers and lets MakePhotoLayers write the new path into layer file 0, drawing its
 * progress through DrawPathFile.
 */
#include "relief/workspace/PhotoLayersCommand.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "relief/core/NewRelief.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefScaleMenu.h"
#include "relief/core/ReliefUndo.h"
#include "relief/workspace/ReliefPictureCommands.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7, kPathLayerView = 4;
constexpr int16_t kHatchColour = 13;
constexpr float kSmallestSize = 0.1f, kLargestSize = 10000;

// Copies the path out of the temporary string that WorkFile returns, so the result can be kept in
// TPhotoLayerFiles.
std::string InWorkFolder(std::string_view name) {
    return std::string(WorkFile(name).view());
}

// The closed paths of a vector file in the view: filled by the even-odd rule (one polygon, every
// path joined to the first point and back, so that the joins cancel) or as outlines.
void DrawPathFile(std::string_view file, int16_t colour, bool filled) {
    std::vector<TVectorRecord> records;
    LoadRecordVector(file, records);
    if (records.size() < 2) return;
    const int32_t h = View.ViewPort[3] - View.ViewPort[1];
    // Limits the screen points to the 16-bit range, so that a path far outside the view at a
    // strong zoom does not hand larger coordinates to the drawing calls.
    const auto at = [&](const TVectorRecord& r) {
        return TPoint32{std::clamp(ViewOffsetX(r.X), -32768, 32767),
                        std::clamp(ViewOffsetY(r.Y, h), -32768, 32767)};
    };
    std::vector<std::vector<TPoint32>> paths;
    for (const TVectorRecord& r : records) {
        // A move starts a new path; a file that begins with some other record gets a first path as
        // well. Records that are neither move nor line add no point.
        if (r.Op == OpMove || paths.empty()) paths.emplace_back();
        if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) paths.back().push_back(at(r));
    }
    SetGraphViewPort();
    SetColour(colour);
    if (filled) {
        // With paths a1 a2 a1 and b1 b2 b1 the polygon runs a1 a2 a1 a1 b1 b2 b1 a1: the stretch
        // between a1 and b1 is passed once each way and encloses nothing.
        const TPoint32 join = paths.front().front();
        std::vector<TPoint32> polygon;
        for (const auto& path : paths) {
            polygon.insert(polygon.end(), path.begin(), path.end());
            polygon.push_back(join);
        }
        SetFillStyle(0, colour);
        DrawPolygon(static_cast<int>(polygon.size()), polygon.data());
    } else {
        for (const auto& path : paths)
            if (path.size() > 1) DrawPolyline(static_cast<int>(path.size()), path.data());
    }
    ResetViewPort();
}

TPhotoLayerFiles PhotoLayerWorkFiles() {
    TPhotoLayerFiles f;
    f.Relief = InWorkFolder(kWorkReliefFile);
    f.Backup = InWorkFolder(kWorkReliefBackupFile);
    f.Bitmap = InWorkFolder(kScanBitmapFile);
    f.BitmapWork = InWorkFolder(kScanWorkBitmapFile);
    // The same file as BitmapWork, so what one of them holds is lost once the other is written.
    f.Swap = InWorkFolder(kScanWorkBitmapFile);
    f.Trace = InWorkFolder(kVekAR2);
    f.Points = InWorkFolder(kVekH2R0);
    f.Lines = InWorkFolder(kVekH2R1);
    f.BandLines = InWorkFolder(kHatchBandLinesFile);
    // Path layer 0, which the workspace's preview, output and take-over read.
    f.Output = InWorkFolder(ToolLayerFileName(0));
    f.LayerFile = [](int d) { return InWorkFolder(PhotoLayerContourFileName(d)); };
    return f;
}

// ---- The size popup -----------------------------------------------------------------------------

struct TPictureSizePopup {
    TPopupWindow popup;
    // J and Y both count as yes when a size is changed.
    char proportional = 'J';
    float width = 0, height = 0;
    // 0 is the proportions, 1 the width and 2 the height; FieldRow, the labels and the clicks use
    // the same numbers.
    int field = 0;
    // 0 while the popup runs, 3 for cancel and 8 for OK; the loop in AskPictureSize ends at the
    // last two.
    uint8_t endCode = 0;
    TButtonRect cancel{}, ok{};
    // Set by DrawPictureSizePopup, so a click can be matched after the first drawing.
    TButtonRect widthRow{}, heightRow{}, proportionsRow{}, titleBar{};
    // In character cells of 8 by 16 pixels, unlike the rectangles, which are in pixels.
    int16_t column = 0, firstRow = 0;
};
// The redraw callback takes no argument and reaches the popup's state through this pointer. It
// points to a local of AskPictureSize and is null otherwise.
TPictureSizePopup* OpenSizePopup = nullptr;
VUMO_STATE(OpenSizePopup, Command);

// With firstRow 10, the fields 0, 1 and 2 stand in rows 9, 10 and 11.
int16_t FieldRow(const TPictureSizePopup& s, int field) {
    // The proportions one row above the width, the height one below.
    return static_cast<int16_t>(s.firstRow + field - 1);
}

void DrawPictureSizeValues(TPictureSizePopup& s) {
    WriteCellText(s.column, FieldRow(s, 1), FormatFloat(8, 3, s.width), 261, 274);
    WriteCellText(s.column, FieldRow(s, 2), FormatFloat(8, 3, s.height), 261, 274);
}

void DrawPictureSizePopup() {
    if (!OpenSizePopup) return;
    TPictureSizePopup& s = *OpenSizePopup;
    TPopupWindow& p = s.popup;
    // Worked out again at every drawing, because the popup can be dragged. A right edge of 720
    // gives column 81, and a top edge of 200 gives first row 15.
    s.column = static_cast<int16_t>(p.x2 / 8 - 9);
    s.firstRow = static_cast<int16_t>(p.y1 / 16 + 3);
    DrawTitleBar(p.x1, p.y1, p.x2, p.y2, GetText(1748, -39), 3);
    s.cancel.flag = s.ok.flag = 1;
    PlaceIconButton(s.cancel, static_cast<int16_t>(p.x2 - 26), static_cast<int16_t>(p.y1 + 4),
                    Str255("Abbruch"));
    // Placed from the left edge of the cancel button, which therefore has to be placed first.
    PlaceIconButton(s.ok, static_cast<int16_t>(s.cancel.x1 - 22), static_cast<int16_t>(p.y1 + 4),
                    Str255("OK"));
    const int16_t labelColumn = static_cast<int16_t>((p.x1 + 7) / 8 + 1);
    const int16_t labels[3] = {1063, 1742, 1743};
    // Both arrays are in the order of the field numbers, as the loop index is also passed to
    // FieldRow.
    TButtonRect* rows[3] = {&s.proportionsRow, &s.widthRow, &s.heightRow};
    for (int f = 0; f < 3; ++f) {
        const int16_t row = FieldRow(s, f);
        WriteCellText(labelColumn, row, GetText(labels[f], -20), 260, 274);
        DrawCellInputBox(s.column, row, 8);
        *rows[f] = TButtonRect{1, p.x1, static_cast<int16_t>(row * 16), p.x2,
                               static_cast<int16_t>(row * 16 + 15)};
    }
    s.titleBar = TButtonRect{1, p.x1, p.y1, p.x2, static_cast<int16_t>(p.y1 + 24)};
    WriteCellText(s.column, FieldRow(s, 0), YesNoText(s.proportional), 261, 274);
    DrawPictureSizeValues(s);
}

// All four edges belong to the rectangle. The rows end at pixel 15 of their cell, so neighbouring
// rows do not overlap.
bool Inside(const TButtonRect& r, int x, int y) {
    return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
}

// A left click: the first rectangle hit decides.
void HandlePictureSizeClick(TPictureSizePopup& s) {
    int16_t x = 0, y = 0;
    // The position is read before the wait, so the place where the button was pressed counts and
    // not where it is let go.
    ReadMouse(x, y);
    WaitMouseRelease();
    if (Inside(s.cancel, x, y)) {
        s.endCode = 3;
    } else if (Inside(s.ok, x, y)) {
        s.endCode = 8;
    } else if (Inside(s.widthRow, x, y)) {
        s.field = 1;
    } else if (Inside(s.heightRow, x, y)) {
        s.field = 2;
    } else if (Inside(s.proportionsRow, x, y)) {
        s.field = 0;
    } else if (Inside(s.titleBar, x, y)) {
        // The title bar is tested last because both buttons lie inside it. After the drag
        // everything is placed anew, or the rectangles would still be those of the old position.
        DragPopup(s.popup);
        DrawPictureSizePopup();
    }
}

} // namespace

// ---- The size popup -----------------------------------------------------------------------------

void AskPictureSize(float& width, float& height, uint8_t& endCode) {
    TPictureSizePopup s;
    // Sizes outside 0.1 to 10000 are brought into range before the first display, so the popup may
    // start with other values than it was given.
    s.width = std::clamp(width, kSmallestSize, kLargestSize);
    s.height = std::clamp(height, kSmallestSize, kLargestSize);
    HideMouseCursor();
    SetArrowCursor();
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    // The centre in pixels, on the cell grid.
    s.popup.x1 = static_cast<int16_t>(cx - 136);
    // For a centre of 640, 400 the popup reaches from 504 to 784 across and from 359 to 441 down.
    s.popup.x2 = static_cast<int16_t>(cx + 144);
    s.popup.y2 = static_cast<int16_t>(cy + 3 * 16 - 7);
    s.popup.y1 = static_cast<int16_t>(cy - 3 * 16 + 7);
    s.popup.lineCount = 7;
    // Set before the popup opens, since DrawPictureSizePopup does nothing while the pointer is
    // null.
    OpenSizePopup = &s;
    OpenPopupWithCallback(DrawPictureSizePopup, s.popup);
    DrawPictureSizePopup();
    TChoiceOption options[6];
    YesNoOptions(options);
    while (s.endCode != 3 && s.endCode != 8) {
        uint8_t code = EndGoOn;
        const int16_t row = FieldRow(s, s.field);
        if (s.field == 0) {
            EditYesNoField(s.proportional, options, s.column, row, code);
        } else {
            float& value = s.field == 1 ? s.width : s.height;
            float& other = s.field == 1 ? s.height : s.width;
            // Kept to notice a change and to work out the ratio for the other side.
            const float old = value;
            EditFloatField(value, s.column, row, kLargestSize, kSmallestSize, 3, code);
            if (value != old && (s.proportional == 'J' || s.proportional == 'Y') && old > 0) {
                // For 100 by 50, a new width of 200 gives a height of 50 * 200 / 100 = 100. The
                // result is limited as well, so near the limits the proportions can change: 6000
                // doubled stops at 10000.
                other = std::clamp(other * value / old, kSmallestSize, kLargestSize);
                DrawPictureSizeValues(s);
            }
        }
        if (ScreenFrame.ScreenState != 0) {
            // A repaint: the popup is drawn again and the field asked again.
            ScreenFrame.ScreenState = 0;
            DrawPictureSizePopup();
            continue;
        }
        // Other key codes become 0 and keep the loop running; they are used further down to change
        // the field.
        s.endCode = code == EndCancel || code == EndF1 ? code : 0;
        const uint8_t buttons = GetMouseButtons();
        if (buttons & 2) {
            HandlePictureSizeClick(s);
            // Skips the key handling, so that the field just clicked is not moved on by the code
            // the edit ended with. An end code set by the click is still seen by the loop
            // condition.
            continue;
        }
        if (buttons & 4) {
            WaitMouseRelease();
            s.endCode = 3;
        }
        // On the height, the last field, accepting stays there and does not close the popup; OK or
        // F1 does.
        if (code == EndAccept || code == EndDown) s.field = std::min(2, s.field + 1);
        if (code == EndUp) s.field = std::max(0, s.field - 1);
    }
    // The sizes are handed back after a cancel too, so callers have to look at endCode before
    // using them.
    width = s.width;
    height = s.height;
    endCode = s.endCode;
    // Cleared before the popup closes, so that a redraw during the closing finds null, and no
    // pointer to the local state remains.
    OpenSizePopup = nullptr;
    ClosePopupWithCallback(s.popup);
}

void AskWorkReliefSize(float& width, float& height, float& zFactor, uint8_t& endCode) {
    endCode = 0;
    zFactor = 1;
    TExtentsPair e{};
    // Without extents the sizes stay as the caller set them and endCode stays 0, which
    // ResizeWorkReliefToPicture treats like a cancel.
    if (!GetWorkReliefExtents(e, Params.ReliefInvert != 0)) return;
    width = e.Max.X - e.Min.X;
    height = e.Max.Y - e.Min.Y;
    AskPictureSize(width, height, endCode);
}

bool ResizeWorkReliefToPicture() {
    float width = 0, height = 0, zFactor = 1;
    uint8_t end = 0;
    AskWorkReliefSize(width, height, zFactor, end);
    if (end != 8) {
        WaitMouseRelease();
        return false;
    }
    // The distorting scale takes the Z span: the relief's own span keeps its heights.
    TReliefHeader h{};
    float span = 1;
    // Kind 10 gives the span directly: -3 to 2 is 5. Other kinds count in steps: heights from
    // -1000 to 1000 at a step of 0.001 give 2. If the header cannot be read, the span stays 1.
    if (ReadReliefFileHeader(WorkFile(kWorkReliefFile).view(), h))
        span = h.Kind == 10 ? h.ZMax - h.ZMin
                            : static_cast<float>(int32_t(h.MaxHeight) - h.MinHeight) * h.ZStep;
    ApplyReliefScale('M', width, height, span * zFactor);
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    WaitMouseRelease();
    return true;
}

bool ImportPictureWithSize() {
    Str255 name;
    if (!AskPictureFileName(name, 255) || name.Empty()) return false;
    // The picture has to be the working relief before its size is asked, because the popup starts
    // from that relief's extents.
    if (!ImportPictureFileToRelief(name)) return false;
    if (!ResizeWorkReliefToPicture()) return false;
    ZoomToWorkRelief();
    return true;
}

// ---- The photo layers ---------------------------------------------------------------------------

bool EditPhotoLayerSettings(TPhotoLayerParams& p) {
    TDialogItem a[20];
    SetDialogItem(a[0], GetText(3281, -39), 'I', p.LayerCount, 1, kMaxPhotoLayers, 8, 0);
    SetDialogItem(a[1], GetText(3282, -39), 'S', p.SpacingA, -20, 100, 8, 3);
    SetDialogItem(a[2], GetText(3283, -39), 'S', p.SpacingB, -20, 100, 8, 3);
    SetDialogItem(a[3], GetText(3285, -39), 'I', p.HatchAngle, -2, 180, 8, 0);
    SetDialogItem(a[4], GetText(3284, -39), 'S', p.SecondDistance, 0, 100, 8, 3);
    SetDialogItem(a[5], GetText(3286, -39), 'I', p.Directions, 1, 6, 8, 0);
    // The switches are stored as the letters J and N but edited as 1 and 0; they are turned back
    // after the dialog.
    SetDialogItem(a[6], GetText(3287, -39), 'B', p.ConnectLines == 'J' ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(a[7], GetText(3288, -39), 'B', p.EngraveContours == 'J' ? 1.0f : 0.0f, 0, 1, 5);
    ShowParamDialog(GetText(3280, -39), a, 8);
    // Returns before anything is copied, so a cancel leaves p unchanged.
    if (DialogEndCode(a) == EndCancel) return false;
    // The dialog holds whole numbers as floats too. Rounding keeps 2.9999 from becoming 2, as a
    // plain cast would make it.
    const auto whole = [&](int i) { return static_cast<int16_t>(RoundHalfEven(a[i].value)); };
    p.LayerCount = whole(0);
    p.SpacingA = a[1].value;
    p.SpacingB = a[2].value;
    p.HatchAngle = whole(3);
    p.SecondDistance = a[4].value;
    p.Directions = whole(5);
    p.ConnectLines = a[6].value == 1.0f ? 'J' : 'N';
    p.EngraveContours = a[7].value == 1.0f ? 'J' : 'N';
    return true;
}

bool EditPhotoLayerTool(TPhotoLayerParams& p) {
    // The shared tool dialog works on an array, so the one tool travels in entry 0. The others are
    // merely initialised and are dropped afterwards.
    std::vector<TToolRecord> tools(200);
    for (size_t i = 0; i < tools.size(); ++i)
        InitToolRecord(tools[i], LayerColour(static_cast<int16_t>(i)));
    tools[0] = p.Tool;
    int16_t index = 0;
    if (!SharedDialogs.EditToolArray(GetText(1509, -39), tools.data(), index, 199, 0)) return false;
    p.Tool = tools[0];
    return true;
}

bool PhotoLayersCommand() {
    if (!CheckWorkReliefPresent()) return false;
    PendingErrorCode = Code(ErrorCode::None);
    TPhotoLayerParams p = ReadGroup<TPhotoLayerParams>();
    if (!EditPhotoLayerSettings(p)) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return false;
    }
    // Stored before the tool is asked for, so a cancel in the tool dialog keeps the new settings;
    // the second write adds the tool.
    WriteGroup(p);
    if (!EditPhotoLayerTool(p)) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return false;
    }
    WriteGroup(p);

    // Removes the paths of earlier runs from the tool-path layers 0 to 15 before the new ones are
    // made, so that no old layer remains beside the new output.
    for (int n = 0; n < 16; ++n) DeleteFileIfExists(InWorkFolder(ToolLayerFileName(n)));
    TPhotoLayerPreview preview;
    // Layers are shown as filled areas and contours as outlines, both from the closed paths of the
    // file passed in.
    preview.Layer = [](std::string_view file, int16_t colour) { DrawPathFile(file, colour, true); };
    preview.Contours = [](std::string_view file, int16_t colour) {
        DrawPathFile(file, colour, false);
    };
    preview.HatchColour = kHatchColour;
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TPhotoLayersResult r = MakePhotoLayers(p, PhotoLayerWorkFiles(), progress, preview);
    // Set before the early return below, so the caller can still learn the reason from
    // PendingErrorCode.
    PendingErrorCode = Code(r.Error);
    // A level that could not be cut ends the command without a message.
    if (!r.PathWritten) return true;
    RedrawFile(Str255(ToolLayerFileName(0)), kPathLayerView);
    ShowPendingError();
    RefreshGraphicsToolbar();
    return true;
}

} // namespace vumo
