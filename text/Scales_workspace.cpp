// The scale workspace (command 9912): the scale drawn live while its values are set, the scale
// files, the label numbering and the engraving into the active layer.
#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HStepper_live.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/FrameAreas.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/Scales.h"
#include "text/TextFrameHooks.h"
#include "text/TextProperties.h"
#include "text/TextServices.h"
#include "text/TextSettings.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

TScaleWorkspaceState ScaleWorkspace;
VUMO_STATE(ScaleWorkspace, Drawing);

namespace {
constexpr int16_t kWrongScaleFile = 2042;
// The menus of the ruler and of the dial.
constexpr int16_t kRulerMenu = 12, kDialMenu = 13;

TScaleRecord RecordFromGroup() {
    return ReadGroup<TTextSettings>().Scale;
}

void RecordToGroup(const TScaleRecord& r) {
    TTextSettings settings = ReadGroup<TTextSettings>();
    settings.Scale = r;
    WriteGroup(settings);
}

Str255 WorkFileName() {
    return WorkFile(kScaleFile);
}
} // namespace

void DrawScale(int16_t colour) {
    TScaleWorkspaceState& w = ScaleWorkspace;
    const TScaleTicks t = BuildScale(w.Record, w.Kind, w.Labels, LayerFiles.ActiveLayer);
    SetDrawModeColour(13, static_cast<TColourCode>(colour));
    for (const TVectorRecord& r : t.Records) DrawVectorRecord(r);
    // A dial's centre is marked.
    if (w.Kind == 2) {
        SetDrawModeColour(7, Gfx.XorColor);
        DrawMarker(3, w.Record.OriginX, w.Record.OriginY);
    }
    ResetDrawMode();
    for (int32_t i = 0; i < w.Labels.Header.LineCount; ++i) {
        TTextLine s = w.Labels.Slots[static_cast<size_t>(i)];
        // A label not typed yet shows where it will stand.
        if (s.Text.len == 0) {
            if (ClipOutcode(s.X, s.Y) == 0) {
                SetDrawModeColour(13, static_cast<TColourCode>(colour));
                DrawWorldBox(2, s.X, s.Y);
                ResetDrawMode();
            }
            continue;
        }
        ClearTextLineExtra(s.Frame);
        ComputeTextLineFrame(w.Labels.Header, s, s.Frame, 13, 0, false);
        AdjustScaleLabel(s, s.Frame, w.Record.LabelOrientation, w.Record.LabelOffset);
        // Letters too small to read on the screen are shown as their frame.
        if (std::fabs(s.Height * View.ViewScaleX) < 5) {
            const uint8_t keep = TextLayout.TextOutline;
            TextLayout.TextOutline = 1;
            DrawTextFrame(s.Frame, 13, colour);
            TextLayout.TextOutline = keep;
            ResetDrawMode();
            continue;
        }
        SetDrawModeColour(13, static_cast<TColourCode>(colour));
        RenderTextLine(w.Labels.Header, s, s.Frame, int16_t{0});
        ResetDrawMode();
    }
}

void RedrawScaleView() {
    RedrawFile(WorkFile(kVekAR2), 2);
    if (!ScaleWorkspace.Generated) DrawScale(13);
}

bool LoadScaleWorkFile() {
    std::string bytes;
    const Str255 name = WorkFileName();
    if (!FileExistsChecked(name.view())) {
        CreateEmptyFile(name.view());
        return false;
    }
    if (!LoadBytes(name.view(), bytes) || bytes.size() < kScaleFileHead) return false;
    return LoadScaleFileBytes(bytes, ScaleWorkspace.Record, ScaleWorkspace.Labels);
}

void SaveScaleWorkFile() {
    const std::string bytes =
        ScaleFileBytes(ScaleWorkspace.Record, ScaleWorkspace.Kind, ScaleWorkspace.Labels);
    SaveBytes(WorkFileName().view(), bytes.data(), bytes.size());
}

// Command 1529: the ticks and labels into the active layer, one undo step.
void WriteScaleIntoLayer(TScaleRecord& r, int kind, TScaleLabels& labels, int16_t layer) {
    SaveUndoSnapshot(UndoActiveLayer);
    const TScaleTicks t = BuildScale(r, kind, labels, layer);
    const Str255 file = LayerFileName(layer);
    uint16_t handle = 0;
    OpenDataFile(file.view(), FileExistsChecked(file.view()) ? 1 : 2, handle, 2);
    if (handle == 0) return;
    SeekDataFileEnd(handle);
    for (size_t at = 0; at < t.Records.size(); at += kTransferBlock) {
        const auto n =
            static_cast<uint16_t>(std::min<size_t>(kTransferBlock, t.Records.size() - at));
        uint16_t written = 0;
        WriteDataRecordsFrom(handle, t.Records.data() + at, n, written);
    }
    for (int32_t i = 0; i < labels.Header.LineCount; ++i) {
        TTextLine s = labels.Slots[static_cast<size_t>(i)];
        if (s.Text.len == 0) continue;
        ClearTextLineExtra(s.Frame);
        ComputeTextLineFrame(labels.Header, s, s.Frame, 13, 0, false);
        AdjustScaleLabel(s, s.Frame, r.LabelOrientation, r.LabelOffset);
        SetDrawModeColour(13, LayerColour(layer));
        RenderTextLine(labels.Header, s, s.Frame, static_cast<int16_t>(handle));
        ResetDrawMode();
    }
    CloseDataFile(handle);
    RefreshLayerCount(layer);
}

namespace {
Str255 Text(int16_t n) {
    return GetText(n, -39);
}

char ChooseChar(int16_t title, std::initializer_list<std::pair<int16_t, const char*>> entries,
                const char* values, char current) {
    int now = 0;
    for (size_t k = 0; k < entries.size(); ++k)
        if (values[k] == current) now = static_cast<int>(k + 1);
    int16_t mx = 0, my = 0;
    ReadMouse(mx, my);
    int chosen = 0;
    // The menus of the workspace have two to five entries.
    const auto e = std::vector<std::pair<int16_t, const char*>>(entries);
    const auto at = [&](size_t i) { return TIconMenuChoice{Text(e[i].first), e[i].second}; };
    switch (e.size()) {
    case 2:
        chosen = ChooseIconMenuEntry(Text(title), mx, static_cast<int16_t>(std::max(0, my - 32)),
                                     {at(0), at(1)}, now);
        break;
    case 3:
        chosen = ChooseIconMenuEntry(Text(title), mx, static_cast<int16_t>(std::max(0, my - 32)),
                                     {at(0), at(1), at(2)}, now);
        break;
    default:
        chosen = ChooseIconMenuEntry(Text(title), mx, static_cast<int16_t>(std::max(0, my - 32)),
                                     {at(0), at(1), at(2), at(3), at(4)}, now);
        break;
    }
    return chosen >= 1 && chosen <= static_cast<int>(e.size()) ? values[chosen - 1] : current;
}

// ---- Values of the scale in a stepper box, shown live ----------------------------------------

// The record is packed: its fields are read and written by value.
struct TScaleValue {
    uint16_t command;
    float min, max;
    float step; // 0: the finest tick spacing
    float (*get)(const TScaleRecord& r);
    void (*set)(TScaleRecord& r, float v);
};
#define VUMO_SCALE_FIELD(f)                                                                        \
    [](const TScaleRecord& r) { return +r.f; }, [](TScaleRecord& r, float v) { r.f = v; }
constexpr TScaleValue kScaleValues[] = {
    {1511, 1, 9999.999f, 0, VUMO_SCALE_FIELD(Length)},
    {1512, -360, 360, 1, VUMO_SCALE_FIELD(Angle)},
    {1513, -100, 100, 0.5f, VUMO_SCALE_FIELD(LabelOffset)},
    {1531, 0, 9999.999f, 1, VUMO_SCALE_FIELD(Radius)},
    {1532, -360, 360, 0, VUMO_SCALE_FIELD(StartAngle)},
    {1533, -360, 360, 0, VUMO_SCALE_FIELD(EndAngle)},
};
#undef VUMO_SCALE_FIELD

// The side panel's rows of the values: a ruler and a dial show them in rows of their own.
constexpr int16_t kLevelRow[] = {5, 6}; // the spacing of level 1
constexpr int16_t kDivisionRow[] = {10, 11};
constexpr int16_t kOffsetRow[] = {11, 12};
constexpr int16_t kOrientationRow[] = {12, 13};
constexpr int16_t kDirectionRow[] = {13, 14};

int16_t ValueRow(uint16_t command) {
    const int dial = ScaleWorkspace.Kind == 2 ? 1 : 0;
    switch (command) {
    case 1512:
    case 1532:
        return 3;
    case 1533:
        return 4;
    case 1513:
        return kOffsetRow[dial];
    default: // the length, the radius
        return 2;
    }
}

// The label of a side-panel row up to its ":", at most 9 characters: the caption of its box.
Str255 PanelCaption(int16_t row) {
    return Str255(TextFrame.SidePanelLabel(row).view().substr(0, 9));
}

// Every step redraws the scale at once; cancel puts the record back as it was.
void ScaleValueStepper(const TScaleValue& v) {
    TScaleRecord& r = ScaleWorkspace.Record;
    const TScaleRecord before = r;
    float value = v.get(r);
    uint8_t result = 0;
    const int16_t row = ValueRow(v.command);
    StepperDialogFloatLive(PanelCaption(row), row, value, v.min, v.max,
                           v.step != 0 ? v.step : FinestTickSpacing(r), result, [&](float& x) {
                               v.set(r, x);
                               RedrawScaleView();
                           });
    if (result == EndCancel) {
        r = before;
        return;
    }
    // A typed formula was evaluated and held to the range by the box.
    v.set(r, std::clamp(value, v.min, v.max));
}

// ---- Moving the origin -----------------------------------------------------------------------

// The outline of the scale at an origin, drawn in exclusive-or mode (drawn twice it is gone).
void DrawScaleOutline(const std::array<TAreaPoint, 4>& outline, float x, float y) {
    SetDrawModeColour(7, Gfx.XorColor);
    MoveToWorld(x + outline[3].X, y + outline[3].Y);
    for (const TAreaPoint& c : outline) LineToWorld(x + c.X, y + c.Y);
    ResetDrawMode();
}

void ClampIntoWorkArea(float& x, float& y) {
    const TAreaRect& a = View.WorkArea;
    x = std::clamp(x, std::min(+a.lowerLeft.X, +a.upperRight.X),
                   std::max(+a.lowerLeft.X, +a.upperRight.X));
    y = std::clamp(y, std::min(+a.lowerLeft.Y, +a.upperRight.Y),
                   std::max(+a.lowerLeft.Y, +a.upperRight.Y));
}

// Command 1510: the scale's outline follows the mouse until a click; the left button puts the
// origin there, or at the point typed as X Y; the right button leaves it.
void MoveScaleOrigin() {
    TScaleWorkspaceState& w = ScaleWorkspace;
    const std::array<TAreaPoint, 4> outline = ScaleOutline(w.Record, w.Kind);
    ShowPrompt(GetText(32, -39));
    WaitMouseRelease();
    ClearKeyBuffer();
    float px = w.Record.OriginX, py = w.Record.OriginY;
    DrawScaleOutline(outline, px, py);
    Str255 typed;
    while (GetMouseButtons() == 0) {
        EditCommandLine(typed);
        float x = View.MouseWorldPoint.X, y = View.MouseWorldPoint.Y;
        ClampIntoWorkArea(x, y);
        if (x != px || y != py) {
            DrawScaleOutline(outline, px, py);
            px = x, py = y;
            DrawScaleOutline(outline, px, py);
        }
    }
    DrawScaleOutline(outline, px, py);
    const bool left = GetMouseButtons() == 2;
    WaitMouseRelease();
    RestoreCommandBar();
    if (!left) return;
    TParsedPoints point;
    if (ScanCoordinates(typed.view(), point) == 2) {
        px = point.p[0].X, py = point.p[0].Y;
        ClampIntoWorkArea(px, py);
    }
    w.Record.OriginX = px, w.Record.OriginY = py;
}

// The shapes of the ticks, by their number, with their pictures.
constexpr const char* kTickShapeKeys[] = {"StrKein",    "StrAkt",     "StrRechtE",
                                          "StrEllipse", "StrDreiELi", "StrDreiESt"};
constexpr int16_t kTickShapeTitle = 6899, kFirstTickShapeText = 6900;

// The shape picked from its pictures; the shape as it was when the menu is closed.
int ChooseTickShape(int shape) {
    const auto entry = [](int k) {
        return TIconMenuChoice{Text(static_cast<int16_t>(kFirstTickShapeText + k)),
                               kTickShapeKeys[k]};
    };
    const int chosen = ChooseIconMenuEntry(
        Text(kTickShapeTitle), 416, 0, {entry(0), entry(1), entry(2), entry(3), entry(4), entry(5)},
        shape + 1);
    return chosen >= 1 ? chosen - 1 : shape;
}

void EditTickLevel(int level) {
    TScaleTickLevel& l = ScaleWorkspace.Record.Levels[level - 1];
    enum Item : int { kSpacing, kShape, kLength, kWidth, kLabel, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kSpacing], Text(560), 'S', l.Spacing, 0, 180.999f, 8, 3);
    SetDialogItem(a[kShape], Text(561), 'I', l.Shape, 0, 5, 2);
    SetDialogItem(a[kLength], Text(562), 'S', l.Length, 0, 99.999f, 8, 3);
    SetDialogItem(a[kWidth], Text(563), 'S', l.Width, 0, 9.999f, 8, 3);
    SetDialogItem(a[kLabel], Text(588), 'B',
                  l.Label == 'J' || l.Label == 'j' || l.Label == 'Y' || l.Label == 'y' ? 1.0f
                                                                                       : 0.0f,
                  0, 1, 5);
    const Str255 title = Text(559) + " " + Str255(std::to_string(level));
    for (;;) {
        // The shape's row shows its picture.
        const int shape = std::clamp(static_cast<int>(std::lround(a[kShape].value)), 0, 5);
        a[kShape].pictureKey = ShortString<39>(kTickShapeKeys[shape]);
        a[kShape].pictureWidth = a[kShape].pictureHeight = 32;
        uint8_t end = 0;
        ParamDialog(title, a, kItemCount, 5, 0, end);
        // F2 on the shape's row picks the shape from its pictures and goes on editing.
        if (end == EndF2 && DialogCurrentItem(a) == kShape + 1) {
            a[kShape].value = static_cast<float>(ChooseTickShape(shape));
            continue;
        }
        if (end == EndCancel) return;
        break;
    }
    l.Spacing = a[kSpacing].value;
    l.Shape = static_cast<uint8_t>(std::clamp(std::lround(a[kShape].value), 0L, 5L));
    l.Length = a[kLength].value;
    l.Width = a[kWidth].value;
    l.Label = a[kLabel].value == 1.0f ? 'J' : 'N';
}

void ChooseScaleType() {
    TScaleRecord& r = ScaleWorkspace.Record;
    int16_t mx = 0, my = 0;
    ReadMouse(mx, my);
    const int chosen = ChooseIconMenuEntry(
        Text(2060), mx, static_cast<int16_t>(std::max(0, my - 32)),
        {{Text(4686), "StrichOben"}, {Str255("Wx = ASin(x/as)"), "StrichSonder"}},
        r.ScaleType == 1 ? 2 : 1);
    if (chosen == 1) r.ScaleType = 0;
    if (chosen != 2) return;
    float n = std::max<float>(1.0f, static_cast<float>(r.ArcsineDivisions));
    uint8_t result = 0;
    StepperDialog(Text(2061), 60, 8, false, n, 1, 9999, 1, 0, result);
    if (result != EndAccept) return;
    r.ScaleType = 1;
    r.ArcsineDivisions = static_cast<int16_t>(std::lround(std::clamp(n, 1.0f, 9999.0f)));
}

// ---- The label texts -------------------------------------------------------------------------

constexpr int16_t kNoLabelledTicks = 6898;
constexpr int kMaxLabelText = 100;
constexpr int16_t kClearAllTexts = 6897;

TTextLine& CurrentLabel() {
    TScaleWorkspaceState& w = ScaleWorkspace;
    return w.Labels.Slots[static_cast<size_t>(w.CurrentLabel)];
}

// The current label's frame in colour 12 and its text in colour 13 over the scale.
void MarkCurrentLabel() {
    TScaleWorkspaceState& w = ScaleWorkspace;
    TTextLine s = CurrentLabel();
    ClearTextLineExtra(s.Frame);
    ComputeTextLineFrame(w.Labels.Header, s, s.Frame, 13, 0, false);
    AdjustScaleLabel(s, s.Frame, w.Record.LabelOrientation, w.Record.LabelOffset);
    const uint8_t keep = TextLayout.TextOutline;
    TextLayout.TextOutline = 1;
    DrawTextFrame(s.Frame, 13, 12);
    TextLayout.TextOutline = keep;
    if (s.Text.len > 0) {
        SetDrawModeColour(13, 13);
        RenderTextLine(w.Labels.Header, s, s.Frame, int16_t{0});
    } else if (ClipOutcode(s.X, s.Y) == 0) {
        SetDrawModeColour(13, 12);
        DrawWorldBox(3, s.X, s.Y);
    }
    ResetDrawMode();
}

void ShowLabels() {
    RedrawScaleView();
    MarkCurrentLabel();
}

void NumberLabels() {
    TScaleWorkspaceState& w = ScaleWorkspace;
    TScaleRecord& r = w.Record;
    int32_t start = r.NumberStart, step = r.NumberStep;
    if (!EditLabelNumbering(start, step, w.Labels.Header.LineCount)) return;
    r.NumberStart = start, r.NumberStep = step;
    // The label loop takes the record back from the settings when it ends.
    RecordToGroup(r);
    NumberScaleLabels(w.Labels, start, step);
}

// The current label's text typed in the command bar; Up and Down (and the page keys) store it
// and go on with the label before or after.
void EditScaleLabelText() {
    TScaleWorkspaceState& w = ScaleWorkspace;
    const int16_t width =
        static_cast<int16_t>(std::clamp((Win.ScreenMaxX + 1) / 8 - 1, 1, kMaxLabelText));
    for (;;) {
        Str255 text(CurrentLabel().Text.view());
        uint8_t end = 0;
        do EditTextField(1, 2, width, 0, text, 274, 261, end);
        while (end != EndAccept && end != EndCancel && end != EndUp && end != EndDown &&
               end != EndPgUp && end != EndPgDn);
        if (end != EndCancel && text.view() != CurrentLabel().Text.view()) {
            CurrentLabel().Text = std::string(text.view().substr(0, kMaxLabelText));
            ShowLabels();
        }
        if (end == EndAccept || end == EndCancel) break;
        const int32_t next = w.CurrentLabel + (end == EndUp || end == EndPgUp ? -1 : 1);
        if (next >= 0 && next < w.Labels.Header.LineCount) w.CurrentLabel = next;
        ShowLabels();
    }
    RestoreCommandBar();
}

struct TLabelValue {
    uint16_t command;
    int16_t row;    // the value's side-panel row
    char widthMode; // set in the current label before the box opens, 0 none
    float min, max;
    float (*step)(float value);
    float (*get)(const TTextLine& l);
    void (*set)(TTextLine& l, float v);
};
#define VUMO_LABEL_FIELD(f)                                                                        \
    [](const TTextLine& l) { return +l.f; }, [](TTextLine& l, float v) { l.f = v; }
constexpr TLabelValue kLabelValues[] = {
    {1322, 4, 0, 0.1f, 9999.99f, [](float v) { return std::fabs(v) > 10 ? 0.5f : 0.1f; },
     VUMO_LABEL_FIELD(Height)},
    {1324, 5, 'V', -100, 100, [](float v) { return std::fabs(v) > 2 ? 0.1f : 0.05f; },
     VUMO_LABEL_FIELD(WidthFactor)},
    {1325, 6, 'B', -9999.999f, 9999.999f,
     [](float v) {
         const float a = std::fabs(v);
         return a > 100 ? 5.0f : a > 10 ? 1.0f : 0.2f;
     },
     VUMO_LABEL_FIELD(Length)},
    {1326, 7, 0, -50, 50, [](float) { return 0.5f; }, VUMO_LABEL_FIELD(Slant)},
    {1327, 8, 0, -100, 100, [](float v) { return std::fabs(v) > 5 ? 0.1f : 0.05f; },
     VUMO_LABEL_FIELD(Spacing)},
};
#undef VUMO_LABEL_FIELD

// One value of the current label in a stepper box, the label redrawn at every step; the value
// taken goes to the current label and to every label not typed yet.
void StepLabelValue(const TLabelValue& v) {
    TScaleWorkspaceState& w = ScaleWorkspace;
    if (v.widthMode != 0) CurrentLabel().WidthMode = v.widthMode;
    const TTextLine before = CurrentLabel();
    float value = v.get(before);
    uint8_t result = 0;
    StepperDialogFloatLive(PanelCaption(v.row), v.row, value, v.min, v.max, v.step(value), result,
                           [&](float& x) {
                               v.set(CurrentLabel(), x);
                               ShowLabels();
                           });
    CurrentLabel() = before;
    if (result == EndCancel) return;
    value = std::clamp(value, v.min, v.max);
    ChangeLabelFormat(w.Labels, w.CurrentLabel, [&](TTextLine& s) { v.set(s, value); });
}

// Runs a command of the label texts; false when they are left.
bool ScaleTextCommand(uint16_t command) {
    TScaleWorkspaceState& w = ScaleWorkspace;
    TScaleLabels& labels = w.Labels;
    for (const TLabelValue& v : kLabelValues)
        if (v.command == command) {
            StepLabelValue(v);
            return true;
        }
    switch (command) {
    case 1345:
        w.CurrentLabel = std::max(0, w.CurrentLabel - 1);
        break;
    case 1346:
        w.CurrentLabel = std::min(labels.Header.LineCount - 1, w.CurrentLabel + 1);
        break;
    case 1344:
    case 1347:
        EditScaleLabelText();
        break;
    case 1320: {
        ShortString<12> font = CurrentLabel().FontName;
        if (PickTextFontName(font, CurrentLabel().Text.view()))
            ChangeLabelFormat(labels, w.CurrentLabel, [&](TTextLine& s) { s.FontName = font; });
        break;
    }
    case 1321: {
        char mode = CurrentLabel().CaseMode;
        if (PickTextCase(mode, 1302))
            ChangeLabelFormat(labels, w.CurrentLabel, [&](TTextLine& s) { s.CaseMode = mode; });
        break;
    }
    case 1523:
        CopyLabelFormat(labels, w.CurrentLabel);
        break;
    case 1524:
        if (AskYesNo(Text(kClearAllTexts)))
            for (int32_t i = 0; i < labels.Header.LineCount; ++i)
                labels.Slots[static_cast<size_t>(i)].Text = "";
        break;
    case 1530:
        NumberLabels();
        break;
    default:
        return false;
    }
    return true;
}

constexpr int16_t kLabelTextMenu = 14;

// The side panel of the label texts: the label's number and the count, its font, its case and
// its values.
void LabelSidePanel() {
    TScaleWorkspaceState& w = ScaleWorkspace;
    const TTextLine& l = CurrentLabel();
    const auto three = [](int32_t n) {
        std::string t = std::to_string(n);
        return std::string(t.size() < 3 ? 3 - t.size() : 0, ' ') + t;
    };
    TextFrame.SidePanelValue(
        1, Str255(three(w.CurrentLabel + 1) + "/" + three(w.Labels.Header.LineCount)));
    TextFrame.SidePanelValue(2, Str255(l.FontName.view()));
    TextFrame.SidePanelValue(3, GetText(l.CaseMode == 'G' ? 354 : 355, -12));
    const auto value = [](float v) { return FormatFloat(8, 3, v); };
    for (const TLabelValue& v : kLabelValues) TextFrame.SidePanelValue(v.row, value(v.get(l)));
    // The whole text in the command bar, as far as the bar is wide.
    const int width = std::clamp((Win.ScreenMaxX + 1) / 8 - 1, 1, kMaxLabelText);
    ShowPrompt(Str255(l.Text.view().substr(0, static_cast<size_t>(width))));
}

bool LeavesLabelTexts(uint16_t command) {
    return command == 9900 || command >= 9997;
}

// The screen and view commands both scale menus offer; false for any other command.
bool RunScaleViewCommand(uint16_t command) {
    switch (command) {
    case 1092:
        FrameServices.EditScreenColours();
        return true;
    case 7926:
        ChooseActiveLayer(0);
        return true;
    // The view: the work area, three times as much around its centre, a window dragged.
    case 1105:
    case 1111:
        RedrawViewRect(View.WorkArea, 2);
        return true;
    case 1106:
        ZoomOutCommand(2);
        return true;
    case 1107:
        ZoomWindowCommand(2);
        return true;
    default:
        return false;
    }
}

// Command 9914: the labels one by one through their own menu, the current one marked.
void ScaleTextsLoop() {
    TScaleWorkspaceState& w = ScaleWorkspace;
    if (w.Labels.Header.LineCount <= 0) {
        ShowErrorByNumber(kNoLabelledTicks);
        return;
    }
    w.CurrentLabel = std::clamp(w.CurrentLabel, 0, w.Labels.Header.LineCount - 1);
    // The numbering takes its start and step from the settings.
    RecordToGroup(w.Record);
    ShowLabels();
    for (;;) {
        LabelSidePanel();
        WaitMouseRelease();
        if (TextFrame.ReadCommand)
            TextFrame.ReadCommand();
        else
            Program.CurrentCommand = 9998;
        const uint16_t command = Program.CurrentCommand;
        if (LeavesLabelTexts(command)) break;
        switch (command) {
        case 0:
            break;
        default:
            if (!RunScaleViewCommand(command)) ScaleTextCommand(command);
            break;
        }
        // The view painted anew lost the scale and the mark.
        if (command != 0 || ScreenFrame.ScreenState != 0) ShowLabels();
        ScreenFrame.ScreenState = 0;
        ShowPendingError();
        PendingErrorCode = Code(ErrorCode::None);
    }
    RestoreCommandBar();
    w.Record = RecordFromGroup();
    // Quitting goes on to the end of the program; anything else returns to the scale.
    if (Program.CurrentCommand != 9999) Program.CurrentCommand = 0;
}

void ScaleFileCommand(int mode) {
    Str255 name;
    FrameServices.ChooseFile(ReadGroupString(11), ".SKA", 0,
                             mode == 0   ? 0
                             : mode == 1 ? 1
                                         : 2,
                             name);
    if (name.Empty()) return;
    WriteGroupString(11, PathDirectory(name.view()));
    TScaleWorkspaceState& w = ScaleWorkspace;
    if (mode == 0) {
        std::string bytes;
        // A file of the wrong size leaves the scale and its labels as they were.
        if (!LoadBytes(name.view(), bytes) || !LoadScaleFileBytes(bytes, w.Record, w.Labels)) {
            ShowErrorByNumber(kWrongScaleFile);
            return;
        }
        SaveBytes(WorkFileName().view(), bytes.data(), bytes.size());
        w.Generated = false;
        w.Kind = w.Record.Kind == 1 ? 1 : 2;
        w.CurrentLabel = 0;
    } else if (mode == 1) {
        const std::string bytes = ScaleFileBytes(w.Record, w.Kind, w.Labels);
        SaveBytes(name.view(), bytes.data(), bytes.size());
    }
}

// A tick position or label orientation that no menu offers is shown (and taken) as the first.
void ShowableScaleChoices(TScaleRecord& r) {
    if (std::string_view("OUZ").find(r.LinearPosition) == std::string_view::npos)
        r.LinearPosition = 'O';
    if (std::string_view("AIZ").find(r.DialPosition) == std::string_view::npos)
        r.DialPosition = 'A';
    if (std::string_view("HVKZS").find(r.LabelOrientation) == std::string_view::npos)
        r.LabelOrientation = 'H';
}

// The side panel of the scale's values: a ruler shows its length and angle, a dial its radius
// and angles; a level not in use shows no spacing.
void ScaleSidePanel() {
    TScaleWorkspaceState& w = ScaleWorkspace;
    TScaleRecord& r = w.Record;
    ShowableScaleChoices(r);
    const int dial = w.Kind == 2 ? 1 : 0;
    const auto value = [](float v) { return FormatFloat(8, 3, v); };
    if (dial) {
        TextFrame.SidePanelValue(2, value(r.Radius));
        TextFrame.SidePanelValue(3, value(r.StartAngle));
        TextFrame.SidePanelValue(4, value(r.EndAngle));
        TextFrame.SidePanelPicture(5,
                                   r.DialPosition == 'I'   ? "StrichInnen"
                                   : r.DialPosition == 'Z' ? "StrichKZentr"
                                                           : "StrichAussen",
                                   16, 16);
    } else {
        TextFrame.SidePanelValue(2, value(r.Length));
        TextFrame.SidePanelValue(3, value(r.Angle));
        TextFrame.SidePanelPicture(4,
                                   r.LinearPosition == 'U'   ? "StrichUnten"
                                   : r.LinearPosition == 'Z' ? "StrichZentr"
                                                             : "StrichOben",
                                   16, 16);
    }
    for (int i = 0; i < 5; ++i) {
        const float spacing = r.Levels[i].Spacing;
        TextFrame.SidePanelValue(static_cast<int16_t>(kLevelRow[dial] + i),
                                 spacing > 0 ? value(spacing) : Str255());
    }
    if (r.ScaleType == 0 || r.ScaleType == 1)
        TextFrame.SidePanelValue(kDivisionRow[dial],
                                 Str255(r.ScaleType == 1 ? " ASin(x)" : " linear"));
    TextFrame.SidePanelValue(kOffsetRow[dial], value(r.LabelOffset));
    static constexpr const char* kOrientationKeys[] = {"TextHor", "TextVer", "TextKrs", "TextZentr",
                                                       "TextStrahlenf"};
    TextFrame.SidePanelPicture(kOrientationRow[dial],
                               kOrientationKeys[std::string_view("HVKZS").find(r.LabelOrientation)],
                               16, 16);
    TextFrame.SidePanelPicture(kDirectionRow[dial],
                               r.LabelDirection == 'N' ? "TextRichtPos" : "TextRichtNeg", 40, 16);
}

// The menu of the ruler, of the dial or of the label texts, with the picture of the scales.
void ShowScaleMenu(int16_t menu) {
    TextFrame.RestoreMainScreenWithPicture(menu, Str255("M2-Skala.gif"));
}

// The ruler's or the dial's menu, remembered as the one to come back to.
void ShowKindMenu() {
    TScaleWorkspaceState& w = ScaleWorkspace;
    w.Menu = w.Kind == 2 ? kDialMenu : kRulerMenu;
    ShowScaleMenu(w.Menu);
}

// Runs one command of the workspace.
void RunScaleCommand(uint16_t command) {
    TScaleWorkspaceState& w = ScaleWorkspace;
    TScaleRecord& r = w.Record;
    for (const TScaleValue& v : kScaleValues)
        if (v.command == command) {
            ScaleValueStepper(v);
            return;
        }
    switch (command) {
    case 1510:
        MoveScaleOrigin();
        break;
    case 1514:
        r.LinearPosition =
            ChooseChar(2627, {{360, "StrichOben"}, {338, "StrichZentr"}, {362, "StrichUnten"}},
                       "OZU", r.LinearPosition);
        break;
    case 1534:
        r.DialPosition =
            ChooseChar(2627, {{4705, "StrichInnen"}, {338, "StrichKZentr"}, {4706, "StrichAussen"}},
                       "IZA", r.DialPosition);
        break;
    case 1515:
        r.LabelOrientation = ChooseChar(2628,
                                        {{591, "TextHor"},
                                         {593, "TextVer"},
                                         {592, "TextKrs"},
                                         {338, "TextZentr"},
                                         {2630, "TextStrahlenf"}},
                                        "HVKZS", r.LabelOrientation);
        break;
    case 1528:
        r.LabelDirection =
            ChooseChar(2629, {{356, "TestGKNeg"}, {357, "TestGK"}}, "PN", r.LabelDirection);
        break;
    case 1516:
        ChooseScaleType();
        break;
    case 1517:
    case 1518:
    case 1519:
    case 1520:
    case 1521:
        EditTickLevel(command - 1516);
        break;
    case 1525: {
        const int kind = w.Kind;
        ScaleFileCommand(0);
        // A file of the other kind brings its menu.
        if (w.Kind != kind) ShowKindMenu();
        break;
    }
    case 1526:
        ScaleFileCommand(1);
        break;
    // The scale files' folder, where files can be deleted: only the folder chosen is kept.
    case 1527:
        ScaleFileCommand(2);
        break;
    case 9914:
        ShowScaleMenu(kLabelTextMenu);
        ScaleTextsLoop();
        {
            const uint16_t after = Program.CurrentCommand;
            ShowScaleMenu(w.Menu);
            Program.CurrentCommand = after;
        }
        ScreenFrame.ScreenState = 0;
        break;
    case 9912:
    case 9913:
        w.Kind = command == 9913 ? 2 : 1;
        ShowKindMenu();
        break;
    case 1529:
        WriteScaleIntoLayer(r, w.Kind, w.Labels, LayerFiles.ActiveLayer);
        w.Generated = true;
        Program.CurrentCommand = 9901;
        break;
    default:
        RunScaleViewCommand(command);
        break;
    }
}

// Back to the drawing (also after the engraving), cancelled, or the program quits.
bool LeavesScaleWorkspace(uint16_t command) {
    return command == 9900 || command == 9901 || command >= 9997;
}
} // namespace

void RunScaleWorkspace(int kind) {
    TScaleWorkspaceState& w = ScaleWorkspace;
    w.Record = RecordFromGroup();
    ResetScaleLabels(w.Labels);
    LoadTextHeader();
    const TScaleLabels fresh = w.Labels;
    w.Labels.Header = TextStore.DrawingHeader;
    w.Labels.Header.LineCount = 0;
    if (!LoadScaleWorkFile())
        w.Labels = fresh, w.Labels.Header = TextStore.DrawingHeader, w.Labels.Header.LineCount = 0;
    w.Kind = kind;
    w.Generated = false;
    w.CurrentLabel = 0;
    // The caller shows the ruler's menu.
    w.Menu = Program.MenuMode;
    RedrawScaleView();
    for (;;) {
        ScaleSidePanel();
        if (TextFrame.ReadCommand)
            TextFrame.ReadCommand();
        else
            Program.CurrentCommand = 9998;
        // The screen painted anew lost the scale.
        if (ScreenFrame.ScreenState != 0) {
            RedrawScaleView();
            ScreenFrame.ScreenState = 0;
            Program.CurrentCommand = 0;
        }
        const uint16_t command = Program.CurrentCommand;
        if (LeavesScaleWorkspace(command)) break;
        if (command != 0) {
            RunScaleCommand(command);
            if (!LeavesScaleWorkspace(Program.CurrentCommand)) RedrawScaleView();
        }
        ShowPendingError();
        PendingErrorCode = Code(ErrorCode::None);
        WaitMouseRelease();
        if (LeavesScaleWorkspace(Program.CurrentCommand)) break;
    }
    SaveScaleWorkFile();
    RecordToGroup(w.Record);
    if (Program.CurrentCommand != 9999) Program.CurrentCommand = 0;
    RedrawViewKind(2);
}

} // namespace vumo
