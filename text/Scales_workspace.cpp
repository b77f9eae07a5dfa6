// The scale workspace (command 9912): the scale drawn live while its values are set, the scale
// files, the label numbering and the engraving into the active layer.
#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HStepper.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/Scales.h"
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
    ResetDrawMode();
    for (int32_t i = 0; i < w.Labels.Header.LineCount; ++i) {
        TTextLine s = w.Labels.Slots[static_cast<size_t>(i)];
        if (s.Text.len == 0) continue;
        ClearTextLineExtra(s.Frame);
        ComputeTextLineFrame(w.Labels.Header, s, s.Frame, 13, 0, false);
        AdjustScaleLabel(s, s.Frame, w.Record.LabelOrientation, w.Record.LabelOffset);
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

// A value in a stepper box; false when cancelled.
bool StepValue(int16_t label, float& value, float lo, float hi, float step) {
    float v = value;
    uint8_t result = 0;
    StepperDialog(Text(label), 60, 8, false, v, lo, hi, step, 3, result);
    if (result != 2) return false;
    value = std::clamp(v, lo, hi);
    return true;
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
    ShowParamDialog(Text(559) + " " + Str255(std::to_string(level)), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return;
    l.Spacing = a[kSpacing].value;
    l.Shape = static_cast<uint8_t>(std::lround(a[kShape].value));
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
    if (!StepValue(2061, n, 1, 9999, 1)) return;
    r.ScaleType = 1;
    r.ArcsineDivisions = static_cast<int16_t>(std::lround(n));
}

void NumberLabels() {
    TScaleRecord& r = ScaleWorkspace.Record;
    enum Item : int { kNumberStart, kNumberStep, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kNumberStart], Text(2006), 'I', static_cast<float>(r.NumberStart), -1e8f, 1e8f,
                  9);
    SetDialogItem(a[kNumberStep], Text(2007), 'I', static_cast<float>(r.NumberStep), -1e8f, 1e8f,
                  9);
    ShowParamDialog(Text(2005), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return;
    r.NumberStart = static_cast<int32_t>(std::lround(a[kNumberStart].value));
    r.NumberStep = static_cast<int32_t>(std::lround(a[kNumberStep].value));
    NumberScaleLabels(ScaleWorkspace.Labels, r.NumberStart, r.NumberStep);
}

// The label texts typed, up to 19 a page; OK on a page goes on to the next one.
void EditLabelTexts() {
    TScaleLabels& labels = ScaleWorkspace.Labels;
    const int32_t count = labels.Header.LineCount;
    if (count <= 0) {
        ShowErrorByNumber(78);
        return;
    }
    constexpr int32_t kPage = 19;
    for (int32_t first = 0; first < count; first += kPage) {
        const int32_t n = std::min(kPage, count - first);
        TDialogItem a[20];
        for (int32_t i = 0; i < n; ++i) {
            TTextLine& slot = labels.Slots[static_cast<size_t>(first + i)];
            SetDialogItem(a[i], Str255(std::to_string(first + i + 1) + ":"), 'T', 0, 0, 0, 16);
            a[i].text = std::string(slot.Text.view().substr(0, 16));
        }
        ShowParamDialog(Text(4700), a, static_cast<uint16_t>(n));
        if (DialogEndCode(a) == EndCancel) return;
        for (int32_t i = 0; i < n; ++i)
            labels.Slots[static_cast<size_t>(first + i)].Text = std::string(a[i].text.view());
    }
}

// The letter height of every label.
void SetLabelHeight() {
    TScaleLabels& labels = ScaleWorkspace.Labels;
    if (labels.Header.LineCount <= 0) {
        ShowErrorByNumber(78);
        return;
    }
    float h = labels.Slots[0].Height;
    if (!StepValue(4701, h, 0.1f, 9999.99f, std::fabs(h) > 10 ? 0.5f : 0.1f)) return;
    for (TTextLine& slot : labels.Slots) slot.Height = h;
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
    } else if (mode == 1) {
        const std::string bytes = ScaleFileBytes(w.Record, w.Kind, w.Labels);
        SaveBytes(name.view(), bytes.data(), bytes.size());
    }
}

struct TEntry {
    int16_t text;
    const char* key;
    uint16_t command;
};

// Runs one command of the workspace; false when the workspace ends.
bool RunScaleCommand(uint16_t command) {
    TScaleWorkspaceState& w = ScaleWorkspace;
    TScaleRecord& r = w.Record;
    const float fine = FinestTickSpacing(r);
    switch (command) {
    case 1510: {
        enum Item : int { kOriginX, kOriginY, kItemCount };
        TDialogItem a[20];
        SetDialogItem(a[kOriginX], Str255("X"), 'S', r.OriginX, -99999, 99999, 10, 3);
        SetDialogItem(a[kOriginY], Str255("Y"), 'S', r.OriginY, -99999, 99999, 10, 3);
        ShowParamDialog(Text(4681), a, kItemCount);
        if (DialogEndCode(a) != EndCancel)
            r.OriginX = a[kOriginX].value, r.OriginY = a[kOriginY].value;
        break;
    }
    case 1511: {
        float v = r.Length;
        if (StepValue(4682, v, 1, 9999.999f, fine)) r.Length = v;
        break;
    }
    case 1512: {
        float v = r.Angle;
        if (StepValue(4683, v, -360, 360, 1)) r.Angle = v;
        break;
    }
    case 1513: {
        float v = r.LabelOffset;
        if (StepValue(4687, v, -100, 100, 0.5f)) r.LabelOffset = v;
        break;
    }
    case 1531: {
        float v = r.Radius;
        if (StepValue(4696, v, 0, 9999.999f, 1)) r.Radius = v;
        break;
    }
    case 1532: {
        float v = r.StartAngle;
        if (StepValue(4697, v, -360, 360, fine)) r.StartAngle = v;
        break;
    }
    case 1533: {
        float v = r.EndAngle;
        if (StepValue(4698, v, -360, 360, fine)) r.EndAngle = v;
        break;
    }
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
    case 1525:
        ScaleFileCommand(0);
        break;
    case 1526:
        ScaleFileCommand(1);
        break;
    case 1530:
        NumberLabels();
        break;
    case 9914:
        EditLabelTexts();
        break;
    case 1322:
        SetLabelHeight();
        break;
    case 9912:
        w.Kind = 1;
        break;
    case 9913:
        w.Kind = 2;
        break;
    case 1529:
        WriteScaleIntoLayer(r, w.Kind, w.Labels, LayerFiles.ActiveLayer);
        w.Generated = true;
        return false;
    default:
        return false;
    }
    return true;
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
    RedrawScaleView();
    static constexpr TEntry kLinear[] = {
        {4681, "ABSOLUT", 1510},      {4682, "SkalaLen", 1511},    {4683, "SkalaWinkel", 1512},
        {4684, "SkalaModus", 1514},   {4685, "StrRechtE", 1517},   {4685, "StrRechtE", 1518},
        {4685, "StrRechtE", 1519},    {4685, "StrRechtE", 1520},   {4685, "StrRechtE", 1521},
        {4686, "StrichSonder", 1516}, {4687, "SkalaSchrAb", 1513}, {4688, "TextHor", 1515},
        {4689, "TextRichtung", 1528}, {4690, "SKALA", 9913},       {4692, "SkalAutoText", 1530},
        {4700, "Text", 9914},         {4701, "TextHoehe", 1322},   {4693, "SkalaOeffnen", 1525},
        {4694, "SkalaSpeiche", 1526}, {4695, "OK", 1529}};
    static constexpr TEntry kDial[] = {
        {4681, "ABSOLUT", 1510},      {4696, "SkalaRadius", 1531},   {4697, "SkalaAnfWi", 1532},
        {4698, "SkalaEndWi", 1533},   {4684, "SkalaKrsModus", 1534}, {4685, "StrRechtE", 1517},
        {4685, "StrRechtE", 1518},    {4685, "StrRechtE", 1519},     {4685, "StrRechtE", 1520},
        {4685, "StrRechtE", 1521},    {4686, "StrichSonder", 1516},  {4687, "SkalaSchrAb", 1513},
        {4688, "TextHor", 1515},      {4689, "TextRichtung", 1528},  {4691, "SKALA", 9912},
        {4692, "SkalAutoText", 1530}, {4700, "Text", 9914},          {4701, "TextHoehe", 1322},
        {4693, "SkalaOeffnen", 1525}, {4694, "SkalaSpeiche", 1526},  {4695, "OK", 1529}};
    for (;;) {
        const bool dial = w.Kind == 2;
        const TEntry* entries = dial ? kDial : kLinear;
        const int n =
            dial ? static_cast<int>(std::size(kDial)) : static_cast<int>(std::size(kLinear));
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Win.ScreenMaxX;
        menu.y = 40;
        menu.title = Text(4699).view();
        int level = 0;
        for (int i = 0; i < n; ++i) {
            Str255 text = Text(entries[i].text);
            if (entries[i].command >= 1517 && entries[i].command <= 1521)
                text += " " + Str255(std::to_string(++level));
            menu.texts[i] = text.view();
            menu.keys[i] = std::string(entries[i].key);
            menu.states[i] = entries[i].command == 1529 ? 33 : 1;
        }
        ShowIconMenu(menu);
        if (menu.result < 1 || menu.result > n) break;
        Program.CurrentCommand = entries[menu.result - 1].command;
        const bool goOn = RunScaleCommand(Program.CurrentCommand);
        RedrawScaleView();
        if (!goOn) break;
    }
    SaveScaleWorkFile();
    RecordToGroup(w.Record);
    Program.CurrentCommand = 0;
    RedrawViewKind(2);
}

} // namespace vumo
