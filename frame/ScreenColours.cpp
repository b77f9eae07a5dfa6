#include "frame/ScreenColours.h"
#include "frame/pVumo.h"

#include "frame/ParamLoad.h"
#include "frame/ScreenFrame.h"
#include "machine/TabbedPanel.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMedia.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/VumoPar.h"
#include "text/TextServices.h"
#include "toolpath/ToolpathServices.h"
#include "vectordata/DrawingServices.h"
#include "vectordata/Geometry.h"
#include "vectordata/LayerFiles.h"

#include <algorithm>
#include <initializer_list>

namespace vumo {

namespace {

// 0x00BBGGRR per colour: bar, panel, accent (also the view), back, ruler, status, legend, title,
// field, frame, alternative title, highlight, line, second line. Row 0 is the default scheme.
// clang-format off
constexpr int32_t kSchemes[13][14] = {
    {0xF0AAA0, 0xD2B4B4, 0xF0BEBE, 0xFFD1D1, 0xD2B4A0, 0xEBCDCD, 0xF08282, 0xFFDCDC, 0xF0D2D2, 0xF0B4AA, 0xFFE6E6, 0xDCC6C6, 0x5A0032, 0xE6C8C8},
    {0xFFBEBE, 0xC8C0C0, 0xFFE1E1, 0xFFDCDC, 0xE6C8B4, 0xFFDCDC, 0xFFDCDC, 0xF5F5F5, 0xB4FFFF, 0xFFD2D2, 0xFFFFFF, 0xDCDCDC, 0x043D6B, 0xD2E6E6},
    {0xD89991, 0xD2B4B4, 0xD8ABAB, 0xE6BDBD, 0xBDA291, 0xD4BEBE, 0xD87575, 0xE6C8C8, 0xD8BDBD, 0xD8A299, 0xFFE6E6, 0xD2B4B4, 0x51002D, 0xCFB4B4},
    {0xFFDBBF, 0xDCC3AF, 0xF5E6DC, 0xF2E5D7, 0xFFD4AB, 0xF8F1E9, 0xE6CDBE, 0xF8F1EA, 0xFAF5F0, 0xE4D2BE, 0xFFFAFA, 0xF0CDCD, 0x51002D, 0xCFB4B4},
    {0xE6E6BE, 0xD2D2BE, 0xFFF0E1, 0xFFF0DC, 0xD2D296, 0xE6F0C8, 0xB4C882, 0xF5FFE6, 0xB4FFEB, 0xEBF0C8, 0xF5FFEB, 0xE6F0D2, 0x3D6B04, 0xD2E6D2},
    {0xA0E6A0, 0xAAD2AA, 0xB4F0B4, 0xB4F0C8, 0xA0D296, 0xC8EBC8, 0x64BE64, 0xD2FFD2, 0xC8F5D2, 0xA0E6AA, 0xE6FFE6, 0xC6DCC6, 0x286400, 0xC8E6C8},
    {0x8CDC8C, 0x99C39B, 0xA0DCA2, 0x96E1B9, 0x8CBD87, 0xAADCBE, 0x50AA50, 0xB4EBBE, 0xAAE6BE, 0x91CF99, 0xCFE6CF, 0xB4C6B4, 0x245A00, 0xB4CFB4},
    {0x11B48C, 0x99C39B, 0x79F1DF, 0x85CCC4, 0x12A5AA, 0xAEE1E1, 0x87C6C3, 0x64E1DC, 0xAAE1DC, 0x78B4B4, 0xCFE6CF, 0xB4C6B4, 0x245A00, 0xB4CFB4},
    {0x23A0BE, 0xB4C8C8, 0x9CF5FD, 0x88EDFF, 0x2396B4, 0xB1F7FF, 0x00A6C1, 0xBDFDFE, 0xBEF5FA, 0x28A0BE, 0xE6FFFF, 0xC8DCDC, 0x51002D, 0xB4C8C8},
    {0xB4E1DC, 0xC8D2D2, 0xD2FAFA, 0xDCF5F5, 0xB4D2C8, 0xB4F0F0, 0x87BEBE, 0xD2FFFF, 0xAAFFFF, 0xC8F0F0, 0xDCFFFF, 0xB4DCDC, 0x045A5A, 0xC8E6E6},
    {0xD9D9D9, 0xCBCBCB, 0xEEEEEE, 0xEEEEEE, 0xBEBEBE, 0xDFDFDF, 0xAAAAAA, 0xF3F3F3, 0xE6F0F0, 0xE1E1E1, 0xF5F5F5, 0xDCDCDC, 0x393939, 0xE1E1E1},
    {0x8C8C8C, 0xCBCBCB, 0xEEEEEE, 0xC3C3C3, 0xADADAD, 0xD2D2D2, 0x646464, 0xDCDCDC, 0xE1EBEB, 0x969696, 0xF5F5F5, 0xDCDCDC, 0x333333, 0xDCDCDC},
    {0x965AD2, 0xC8A0C8, 0xD2B4E6, 0xBEA0DC, 0xAA7DD2, 0xDCB9EB, 0x61189C, 0xFFD2FF, 0xE6B4FF, 0xAA6EE6, 0xFFE6FF, 0xDCC8DC, 0x5A0050, 0xC8B4C8},
};
// clang-format on

} // namespace

void SetSchemeColours(int16_t scheme) {
    const int32_t* c = kSchemes[(scheme >= 1 && scheme <= 12) ? scheme : 0];
    Scheme.UiColorBar = c[0];
    Scheme.UiColorBarBgr = static_cast<int32_t>(SwapRedBlue(static_cast<uint32_t>(c[0])));
    Scheme.UiColorPanel = c[1];
    Scheme.UiColorAccent = c[2];
    Scheme.UiColorView = c[2];
    Scheme.UiColorBack = c[3];
    Scheme.UiColorRuler = c[4];
    Scheme.UiColorStatus = c[5];
    Scheme.UiColorLegend = c[6];
    Scheme.UiColorTitle = c[7];
    Scheme.UiColorField = c[8];
    Scheme.UiColorFrame = c[9];
    Scheme.UiColorTitleAlt = c[10];
    Scheme.UiColorHighlight = c[11];
    Scheme.UiColorLine = c[12];
    Scheme.UiColorLine2 = c[13];
}

void ApplyColourScheme(int16_t schemeNumber) {
    SetSchemeColours(schemeNumber);
}

} // namespace vumo

// ---- The screen settings dialog ---------------------------------------------------------------

namespace vumo {

namespace {

int16_t I16(int v) {
    return static_cast<int16_t>(v);
}

Str255 Label(int16_t n) {
    return GetText(n, -39);
}

TDialogItem& AddItem(TDialogItem* items, int& n, int16_t label, char kind, float value,
                     float minimum, float maximum, int width = 8, int decimals = 0) {
    return SetDialogItem(items[n++], Label(label), kind, value, minimum, maximum, width, decimals);
}
TDialogItem& AddSwitch(TDialogItem* items, int& n, int16_t label, bool on) {
    return AddItem(items, n, label, 'B', on ? 1.0f : 0.0f, 0, 1, 5);
}
TDialogItem& AddChoice(TDialogItem* items, int& n, int16_t label, int value,
                       std::initializer_list<Str255> entries) {
    TDialogItem& it = AddItem(items, n, label, 'A', static_cast<float>(value), 1,
                              static_cast<float>(entries.size()));
    it.list = std::make_unique<TDropDownList>();
    int k = 0;
    for (const Str255& e : entries) it.list->entries[k++] = ShortString<20>(e.view());
    return it;
}
bool On(const TDialogItem& it) {
    return it.value == 1.0f;
}
bool Confirmed(const TDialogItem* items) {
    return items[kDialogResultItem].decimals != EndCancel;
}

void RunPage(int16_t title, TDialogItem* items, int n) {
    ParamDialogNoDim(GetText(title, -39), items, static_cast<uint16_t>(n), Str255(), 0, 0, 5);
}

template <class T> void Store(std::vector<uint8_t>& group, size_t offset, T value) {
    PutGroupField<T>(group, offset, value);
}
void WriteBack(int16_t n, const std::vector<uint8_t>& group) {
    WriteParamGroup(n, group.data(), static_cast<uint16_t>(group.size()));
}
void SetBit(std::vector<uint8_t>& group, size_t offset, int bit, bool on) {
    if (on)
        group[offset] = static_cast<uint8_t>(group[offset] | (1 << bit));
    else
        group[offset] = static_cast<uint8_t>(group[offset] & ~(1 << bit));
}
bool Bit(const std::vector<uint8_t>& group, size_t offset, int bit) {
    return (group[offset] >> bit) & 1;
}

} // namespace

bool EditViewSettings(uint8_t) {
    auto g3 = ReadParamGroupBytes(3);
    auto g0 = ReadParamGroupBytes(0);
    TDialogItem items[20];
    int n = 0;
    AddItem(items, n, 201, 'I', GetGroupField<uint8_t>(g3, 8), 3, kArcStepsMaxDefault, 2);
    AddItem(items, n, 202, 'I', GetGroupField<uint8_t>(g3, 9), 2, 80, 2);
    AddChoice(items, n, 288, GetGroupField<uint8_t>(g3, 52),
              {"   White", "White-Ln", "   LGray", "   Black", " White t", "Whi-Ln t", " LGray t"});
    AddItem(items, n, 586, 'S', GetGroupField<float>(g3, 0), 0, 100, 8, 3);
    AddItem(items, n, 587, 'S', GetGroupField<float>(g3, 4), 0, 100, 8, 3);
    AddItem(items, n, 438, 'S', GetGroupField<float>(g3, 53), 0, 99.99f, 8, 3);
    AddItem(items, n, 416, 'I', GetGroupField<uint8_t>(g3, 57), 0, 50, 3);
    AddItem(items, n, 427, 'I', GetGroupField<int16_t>(g3, 58), -1, LayerFiles.HighestLayer, 3);
    AddItem(items, n, 314, 'S', GetGroupField<float>(g0, 27), 0, 1, 8, 3);
    const int crossHair = (GetGroupField<uint8_t>(g3, 62) & 3) + 1;
    AddChoice(items, n, 627, crossHair, {GetText(2940, -8), GetText(2941, -8), GetText(3206, -8)});
    AddChoice(items, n, 2001, std::clamp<int>(GetGroupField<uint8_t>(g3, 13), 1, 3),
              {GetText(363, -20), GetText(2002, -20), GetText(364, -20)});
    AddSwitch(items, n, 1013, GetGroupField<uint8_t>(g3, 82) != 0);
    AddSwitch(items, n, 1014, GetGroupField<uint8_t>(g3, 83) != 0);
    AddSwitch(items, n, 2840, GetGroupField<uint8_t>(g3, 84) != 0);
    RunPage(287, items, n);

    // The values (changed, or as they were after Cancel) go to the running state.
    Store<uint8_t>(g3, 8, static_cast<uint8_t>(items[0].value));
    Store<uint8_t>(g3, 9, static_cast<uint8_t>(items[1].value));
    Store<uint8_t>(g3, 52, static_cast<uint8_t>(items[2].value));
    Store<float>(g3, 0, items[3].value);
    Store<float>(g3, 4, items[4].value);
    Store<float>(g3, 53, items[5].value);
    Store<uint8_t>(g3, 57, static_cast<uint8_t>(items[6].value));
    Store<int16_t>(g3, 58, static_cast<int16_t>(items[7].value));
    Store<float>(g0, 27, items[8].value);
    Store<uint8_t>(g3, 62, static_cast<uint8_t>(items[9].value - 1));
    Store<uint8_t>(g3, 13, static_cast<uint8_t>(items[10].value));
    Store<uint8_t>(g3, 82, On(items[11]));
    Store<uint8_t>(g3, 83, On(items[12]));
    Store<uint8_t>(g3, 84, On(items[13]));

    Params.ArcResolution = Geo.ArcResolution = GetGroupField<uint8_t>(g3, 8);
    Params.CurveQuality = Geo.CurveQuality = GetGroupField<uint8_t>(g3, 9);
    SetArcStepLimits();
    Geo.ArcStepsMin = kArcStepsMinDefault, Geo.ArcStepsMax = kArcStepsMaxDefault;
    Params.GridStepX = View.GridStepX = std::max(items[3].value, 0.0001f);
    Params.GridStepY = View.GridStepY = std::max(items[4].value, 0.0001f);
    Params.ToolRadius = View.ToolRadius = items[5].value;
    Params.ToolCircleRadius =
        RoundClamped<int16_t>(static_cast<double>(View.ToolRadius) * View.ViewScaleX);
    Cursor.ToolCircleRadius = static_cast<uint16_t>(std::max<int16_t>(Params.ToolCircleRadius, 0));
    PrepareToolCircle();
    Params.PickRadius = GetGroupField<uint8_t>(g3, 57);
    Params.ReferenceLayer = GetGroupField<int16_t>(g3, 58);
    const uint8_t viewFlags = GetGroupField<uint8_t>(g3, 10);
    Params.ViewOptionFlags = static_cast<uint8_t>((Params.ViewOptionFlags & 0x20) | viewFlags);
    if (ScreenFrame.RedrawMode == 5 && !(viewFlags & 2)) ScreenFrame.RedrawMode = 2;
    Media.SoundMode = GetGroupField<uint8_t>(g3, 13);
    Params.StripCheck3DRecords = GetGroupField<uint8_t>(g3, 82);
    Params.StripCheckToolRecords = GetGroupField<uint8_t>(g3, 83);
    Params.SelectionGripsOn = GetGroupField<uint8_t>(g3, 84);
    if (Confirmed(items)) {
        WriteBack(3, g3);
        WriteBack(0, g0);
        ApplyDefaultColours(GetGroupField<uint8_t>(g3, 52));
        JournalMachineParameters();
    }
    return static_cast<int>(items[9].value) != crossHair;
}

bool EditDisplaySettings(uint8_t) {
    auto g0 = ReadParamGroupBytes(0);
    auto g3 = ReadParamGroupBytes(3);
    TDialogItem items[20];
    int n = 0;
    struct TBit {
        int16_t label;
        size_t offset;
        int bit;
    };
    constexpr TBit bits[] = {
        {1084, 113, 3}, {1099, 114, 2}, {1100, 114, 3}, {1853, 114, 4}, {2329, 113, 2}};
    for (const TBit& b : bits) AddSwitch(items, n, b.label, Bit(g0, b.offset, b.bit));
    AddItem(items, n, 2884, 'S', static_cast<float>(GetGroupField<int32_t>(g0, 105)), 500,
            2147483648.0f);
    AddItem(items, n, 4027, 'S', static_cast<float>(GetGroupField<int32_t>(g0, 109)), 50, 8000);
    const uint8_t fillMode = View.FillMode;
    AddChoice(items, n, 3136, std::clamp<int>(GetGroupField<uint8_t>(g3, 102), 0, 2) + 1,
              {GetText(4441, -20), GetText(3137, -20), GetText(3138, -20)});
    RunPage(1086, items, n);
    if (!Confirmed(items)) return false;

    for (int k = 0; k < 5; ++k) SetBit(g0, bits[k].offset, bits[k].bit, On(items[k]));
    g0[113] &= static_cast<uint8_t>(~(1 | 0xF0));
    // The largest screen coordinate is an int32: the dialog's top value does not fit and is cut.
    const int32_t limit =
        static_cast<int32_t>(std::min<double>(RoundEven(items[5].value), 2147483647.0));
    const int32_t points = static_cast<int32_t>(RoundEven(items[6].value));
    Store<int32_t>(g0, 105, limit);
    Store<int32_t>(g0, 109, points);
    Params.ScreenCoordLimit = View.ScreenCoordLimit = limit;
    Params.MaxPolylinePoints = points;
    View.MaxPolylinePoints = std::clamp<int32_t>(points, 2, kPolylineCapacity - 1);
    const uint8_t chosen = static_cast<uint8_t>(items[7].value - 1);
    Store<uint8_t>(g3, 102, chosen);
    Params.FillMode = View.FillMode = chosen;
    WriteBack(0, g0);
    WriteBack(3, g3);
    JournalMillingFlags();
    return chosen != fillMode;
}

void EditLayerSettings() {
    auto g3 = ReadParamGroupBytes(3);
    auto g0 = ReadParamGroupBytes(0);
    auto g71 = ReadParamGroupBytes(71);
    TDialogItem items[20];
    int n = 0;
    // At most 50 layers: the tool table and the per-layer records hold layers 0 .. 49.
    AddItem(items, n, 624, 'I', GetGroupField<int16_t>(g3, 60), 16, 50, 2);
    AddSwitch(items, n, 2577, GetGroupField<uint8_t>(g3, 85) != 0);
    AddSwitch(items, n, 2578, GetGroupField<uint8_t>(g3, 86) != 0);
    AddSwitch(items, n, 2792, Bit(g0, 116, 0));
    AddSwitch(items, n, 2795, GetGroupField<uint8_t>(g0, 118) != 0);
    AddSwitch(items, n, 2886, GetGroupField<uint8_t>(g3, 87) != 0);
    AddItem(items, n, 3112, 'I', GetGroupField<int16_t>(g3, 100), 0, 100, 3);
    AddSwitch(items, n, 3158, GetGroupField<int16_t>(g3, 103) == 1);
    AddSwitch(items, n, 3480, GetGroupField<int16_t>(g3, 106) != 0);
    AddSwitch(items, n, 377, GetGroupField<uint8_t>(g71, 5) != 0);
    RunPage(625, items, n);
    if (!Confirmed(items)) return;

    const int16_t count = static_cast<int16_t>(items[0].value);
    if (count - 1 > LayerFiles.HighestLayer) {
        ExtendLayers(count);
        g3 = ReadParamGroupBytes(3);
    } else {
        for (int k = count; k <= LayerFiles.HighestLayer; ++k)
            if (FileSizeBytes(LayerFileName(static_cast<int16_t>(k)).view()) >= 13) {
                ShowErrorByNumber(626);
                return;
            }
        for (int k = count; k <= LayerFiles.HighestLayer; ++k) {
            DeleteFileIfExists(LayerFileName(static_cast<int16_t>(k)).view());
            Drawing.LayerRecordCount[k] = 0;
        }
    }
    Store<int16_t>(g3, 60, count);
    LayerFiles.HighestLayer = static_cast<uint8_t>(count - 1);
    if (LayerFiles.ActiveLayer > LayerFiles.HighestLayer) SetActiveLayer(0);
    Store<uint8_t>(g3, 63, 2);
    Params.SidePanelLayout = View.SidePanelLayout = 2;
    const bool rulers = On(items[1]), toolbar = On(items[2]);
    const bool layoutChanged = rulers != (GetGroupField<uint8_t>(g3, 85) != 0) ||
                               toolbar != (GetGroupField<uint8_t>(g3, 86) != 0);
    Store<uint8_t>(g3, 85, rulers);
    Store<uint8_t>(g3, 86, toolbar);
    SetBit(g0, 116, 0, On(items[3]));
    Store<uint8_t>(g0, 118, On(items[4]));
    Store<uint8_t>(g3, 87, On(items[5]));
    Store<int16_t>(g3, 100, static_cast<int16_t>(items[6].value));
    Store<int16_t>(g3, 103, On(items[7]));
    Services.AnsiConversion = On(items[7]);
    Store<int16_t>(g3, 106, On(items[8]));
    Store<uint8_t>(g71, 5, On(items[9]));
    WriteBack(0, g0);
    WriteBack(3, g3);
    WriteBack(71, g71);
    if (layoutChanged) ApplyViewLayout();
}

void EditTextDefaults() {
    LoadTextHeader();
    TTextHeader& h = DrawingHeader();
    float* values[8] = {&h.LargerSize,   &h.SmallerSize, &h.RaisePercent, &h.LowerPercent,
                        &h.WidenPercent, &h.AddedSlant,  &h.StyleSp,      &h.ShearAngle};
    constexpr float ranges[8][2] = {{10, 1000}, {10, 1000}, {-100, 100}, {-100, 100},
                                    {10, 1000}, {-45, 45},  {10, 300},   {-45, 45}};
    TDialogItem items[20];
    int n = 0;
    for (int k = 0; k < 8; ++k)
        AddItem(items, n, I16(340 + k), 'S', *values[k], ranges[k][0], ranges[k][1], 8, 3);
    AddItem(items, n, 1512, 'S', h.SpaceFactor * 100.0f, 0, 10000, 8, 3);
    AddItem(items, n, 1909, 'I', static_cast<float>(h.SerialNumber), -99999, 99999, 8);
    RunPage(339, items, n);
    if (!Confirmed(items)) return;
    for (int k = 0; k < 8; ++k) *values[k] = items[k].value;
    h.SpaceFactor = items[8].value / 100.0f;
    h.SerialNumber = static_cast<int32_t>(RoundEven(items[9].value));
    WriteTextHeader(h, h.LineCount);
    LogTextSettings();
}

int16_t SchemeAtPoint(int16_t left, int16_t top, int16_t x, int16_t y) {
    if (x < left + 3 || x > left + 553 || y < top + 15 || y > top + 347) return 0;
    const int column = (x - left - 2) / 137, row = (y - top - 15 + 1) / 111;
    // The picture's last pixels lie beyond the fourth column: they belong to no sample.
    if (column > 3) return 0;
    const int scheme = column + row * 4 + 1;
    return scheme >= 1 && scheme <= 12 ? I16(scheme) : 0;
}

bool ChooseColourScheme(TTabbedPanel& panel) {
    const int16_t left = panel.contentX1, top = panel.contentY1;
    const auto drawArea = [&] {
        HideMouseCursor();
        FillRectangleRgb(I16(left + 2), I16(top + 2), I16(panel.contentX2 - 2),
                         I16(panel.contentY2 - 2), static_cast<uint32_t>(Scheme.UiColorFrame));
        ShowArchivePicture("TLVBild.DAT", "ColorLayout.gif", I16(left + 3), I16(top + 15), 550, 332,
                           1.0f);
    };
    drawArea();
    WaitMouseRelease();
    for (;;) {
        TrackMouse();
        const uint8_t buttons = GetMouseButtons();
        if (ScreenFrame.ScreenState >= 3) return false;
        if (buttons == 0 && !TrackedKey(1)) continue; // Esc counts as a right click
        const int16_t scheme =
            buttons == 2 ? SchemeAtPoint(left, top, Cursor.MouseX, Cursor.MouseY) : 0;
        if (scheme == 0) {
            WaitMouseRelease();
            drawArea();
            RedrawTabWindow(panel);
            return false;
        }
        auto g3 = ReadParamGroupBytes(3);
        Store<int16_t>(g3, 124, scheme);
        WriteBack(3, g3);
        CloseTabWindow();
        SetSchemeColours(scheme);
        UndimScreen();
        RedrawWorkspace();
        WaitMouseRelease();
        return true;
    }
}

void EditScreenColours() {
    HideMouseCursor();
    Cursor.CursorKind = 4;
    TrackMouseInView();
    DimScreen(160);
    TTabbedPanel panel;
    panel.title = ShortString<40>(GetText(287, -40).view());
    // 4440 and 4441 stand where the catalogue already gives 816 and 269 other texts.
    const int16_t tabs[5] = {4440, 738, 817, 818, 819};
    for (int k = 0; k < 5; ++k) panel.captions[k] = ShortString<10>(GetText(tabs[k], -10).view());
    panel.captions[5] = "Color";
    panel.selected = 0;
    OpenTabWindow(panel);
    bool crossHairChanged = false, schemeChosen = false;
    do {
        switch (panel.selected) {
        case 0:
            crossHairChanged |= EditViewSettings(128);
            break;
        case 1:
            EditDisplaySettings(128);
            break;
        case 2:
            EditLayerSettings();
            break;
        case 3:
            EditCorrectionSettings(128, 0);
            break;
        case 4:
            EditTextDefaults();
            break;
        case 5:
            schemeChosen = ChooseColourScheme(panel);
            break;
        default:
            break;
        }
        if (schemeChosen) break;
        TabWindowStep(panel);
    } while (panel.selected >= 0 && ScreenFrame.ScreenState < 3);
    if (!schemeChosen) {
        CloseTabWindow();
        UndimScreen();
    }
    if (crossHairChanged) SetCursorLinePattern(GetGroupField<uint8_t>(ReadParamGroupBytes(3), 62));
    if (!schemeChosen) RedrawWorkspace();
    Program.CurrentCommand = 0;
}

} // namespace vumo
