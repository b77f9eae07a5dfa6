/*
 * Turns a scheme number into the interface colours and runs the tabbed settings window with its
 * pages. EditScreenColours opens the window and loops: it calls the page of the selected tab, then
 * lets TabWindowStep pick the next one. The dialog pages here fill an array of items from
 * parameter groups or the text header, run the dialog, and read the values back by position, so
 * each page's enum must keep the order of its Add calls. Confirmed values go both to storage and
 * to running state such as Params and View. The scheme page shows a picture of samples instead and
 * maps a click to a number.
 */
#include "frame/ScreenColours.h"
#include "cam/CorrectionSettings.h"
#include "frame/pVumo.h"

#include "drawing/VectorFiles.h"
#include "frame/ParamLoad.h"
#include "frame/ScreenFrame.h"
#include "machine/TabbedPanel.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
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
#include "state/ExportSettings.h"
#include "state/GeneralSettings.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "text/TextServices.h"
#include "toolpath/ToolpathServices.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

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
    // Zero, negative numbers and numbers above 12 fall back to row 0, so the index stays inside
    // the 13 rows: 12 picks the last row, 13 the first.
    const int32_t* c = kSchemes[(scheme >= 1 && scheme <= 12) ? scheme : 0];
    Scheme.UiColorBar = c[0];
    // The same bar colour with red and blue exchanged, for use where the byte order is the other
    // way round: 0xF0AAA0 becomes 0xA0AAF0.
    Scheme.UiColorBarBgr = static_cast<int32_t>(SwapRedBlue(static_cast<uint32_t>(c[0])));
    Scheme.UiColorPanel = c[1];
    Scheme.UiColorAccent = c[2];
    // The view shares column 2 with the accent. This and the swapped bar colour are why 14 columns
    // fill 16 fields.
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

// Changes only the colour fields. Nothing is repainted here, so the caller has to redraw for the
// new colours to show.
void ApplyColourScheme(int16_t schemeNumber) {
    SetSchemeColours(schemeNumber);
}

} // namespace vumo

// ---- The screen settings dialog ---------------------------------------------------------------

namespace vumo {

namespace {

Str255 Label(int16_t n) {
    return GetText(n, -39);
}

// Fills the next free item and advances n, so the order of the calls decides each item's index.
// The array must have room for one more; the pages declare 20 items and use at most 14. The
// returned reference lets AddChoice attach its list to the item just made.
TDialogItem& AddItem(TDialogItem* items, int& n, int16_t label, char kind, float value,
                     float minimum, float maximum, int width = 8, int decimals = 0) {
    return SetDialogItem(items[n++], Label(label), kind, value, minimum, maximum, width, decimals);
}
// A switch is held as 1.0 or 0.0, which is the form On compares against when the page is read
// back.
TDialogItem& AddSwitch(TDialogItem* items, int& n, int16_t label, bool on) {
    return AddItem(items, n, label, 'B', on ? 1.0f : 0.0f, 0, 1, 5);
}
// Choice values count from 1 up to the number of entries. A setting that is stored from 0 must be
// raised by one before the call and lowered by one when it is read back. Entries are held as
// strings of at most 20 characters.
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
// Any end code other than EndCancel counts as confirmation. The question makes sense only after
// RunPage, because the code is taken from the items that the dialog worked on.
bool Confirmed(const TDialogItem* items) {
    return DialogEndCode(items) != EndCancel;
}

// The dialog edits the array in place: afterwards the same items hold the new values and the end
// code that Confirmed looks at.
void RunPage(int16_t title, TDialogItem* items, int n) {
    ParamDialogNoDim(GetText(title, -39), items, static_cast<uint16_t>(n), Str255(), 0, 0, 5);
}

// Changes the given bit and leaves the others alone: flags 0x05 with bit 0x04 switched off give
// 0x01. The casts are there because the bit operators work in int.
void SetBit(uint8_t& flags, uint8_t bit, bool on) {
    if (on)
        flags = static_cast<uint8_t>(flags | bit);
    else
        flags = static_cast<uint8_t>(flags & ~bit);
}
} // namespace

// Works on copies of two groups, which are converted to item values and back. The running state is
// updated on every exit, while storing the groups, applying the default colours and writing the
// journal wait for confirmation. The argument is not used.
bool EditViewSettings(uint8_t) {
    auto g3 = ReadGroup<TScreenSettings>();
    auto g0 = ReadGroup<TGeneralSettings>();
    // These are indices into the items array. A new setting needs its enumerator at the same place
    // as its Add call, otherwise all later values are read from the wrong item.
    enum Item : int {
        kArcResolution,
        kCurveQuality,
        kDefaultColours,
        kGridStepX,
        kGridStepY,
        kToolRadius,
        kPickRadius,
        kReferenceLayer,
        kArcTolerance,
        kCrossHair,
        kSoundMode,
        kStripCheck3DRecords,
        kStripCheckToolRecords,
        kSelectionGripsOn,
        kItemCount
    };
    TDialogItem items[20];
    int n = 0;
    AddItem(items, n, 201, 'I', g3.ArcResolution, 3, kArcStepsMaxDefault, 2);
    AddItem(items, n, 202, 'I', g3.CurveQuality, 2, 80, 2);
    AddChoice(items, n, 288, g3.DefaultColours,
              {"   White", "White-Ln", "   LGray", "   Black", " White t", "Whi-Ln t", " LGray t"});
    AddItem(items, n, 586, 'S', g3.GridStepX, 0, 100, 8, 3);
    AddItem(items, n, 587, 'S', g3.GridStepY, 0, 100, 8, 3);
    AddItem(items, n, 438, 'S', g3.ToolRadius, 0, 99.99f, 8, 3);
    AddItem(items, n, 416, 'I', g3.PickRadius, 0, 50, 3);
    AddItem(items, n, 427, 'I', g3.ReferenceLayer, -1, LayerFiles.HighestLayer, 3);
    AddItem(items, n, 314, 'S', g0.ArcTolerance, 0, 1, 8, 3);
    // The stored value counts from 0 and the list from 1, so a stored 2 selects the third entry.
    // The shown choice is kept for the comparison in the return statement.
    const int crossHair = (g3.CrossHair & 3) + 1;
    AddChoice(items, n, 627, crossHair, {GetText(2940, -8), GetText(2941, -8), GetText(3206, -8)});
    // The sound mode already counts from 1 and needs no shift. The clamp makes a stored value
    // outside the list select an existing entry: 0 shows as the first.
    AddChoice(items, n, 2001, std::clamp<int>(g3.SoundMode, 1, 3),
              {GetText(363, -20), GetText(2002, -20), GetText(364, -20)});
    AddSwitch(items, n, 1013, g3.StripCheck3DRecords != 0);
    AddSwitch(items, n, 1014, g3.StripCheckToolRecords != 0);
    AddSwitch(items, n, 2840, g3.SelectionGripsOn != 0);
    RunPage(287, items, n);

    // The values (changed, or as they were after Cancel) go to the running state.
    g3.ArcResolution = static_cast<uint8_t>(items[kArcResolution].value);
    g3.CurveQuality = static_cast<uint8_t>(items[kCurveQuality].value);
    g3.DefaultColours = static_cast<uint8_t>(items[kDefaultColours].value);
    g3.GridStepX = items[kGridStepX].value;
    g3.GridStepY = items[kGridStepY].value;
    g3.ToolRadius = items[kToolRadius].value;
    g3.PickRadius = static_cast<uint8_t>(items[kPickRadius].value);
    g3.ReferenceLayer = static_cast<int16_t>(items[kReferenceLayer].value);
    g0.ArcTolerance = items[kArcTolerance].value;
    g3.CrossHair = static_cast<uint8_t>(items[kCrossHair].value - 1);
    g3.SoundMode = static_cast<uint8_t>(items[kSoundMode].value);
    g3.StripCheck3DRecords = On(items[kStripCheck3DRecords]);
    g3.StripCheckToolRecords = On(items[kStripCheckToolRecords]);
    g3.SelectionGripsOn = On(items[kSelectionGripsOn]);

    Params.ArcResolution = Geo.ArcResolution = g3.ArcResolution;
    Params.CurveQuality = Geo.CurveQuality = g3.CurveQuality;
    SetArcStepLimits();
    // Assigned after SetArcStepLimits, so these defaults are what remains in Geo whatever the call
    // has set.
    Geo.ArcStepsMin = kArcStepsMinDefault, Geo.ArcStepsMax = kArcStepsMaxDefault;
    // The dialog accepts a step of 0, and the group keeps it, but the running copies are held at
    // 0.0001 or more so that code working with the grid never meets a zero step.
    Params.GridStepX = View.GridStepX = std::max(items[kGridStepX].value, 0.0001f);
    Params.GridStepY = View.GridStepY = std::max(items[kGridStepY].value, 0.0001f);
    Params.ToolRadius = View.ToolRadius = items[kToolRadius].value;
    // The radius is converted to screen units with the current view scale and held within int16: a
    // radius of 3 at a scale of 4 gives 12.
    Params.ToolCircleRadius =
        RoundClamped<int16_t>(static_cast<double>(View.ToolRadius) * View.ViewScaleX);
    // The cursor's copy is unsigned, so a negative radius is raised to 0 first; a plain cast would
    // turn -1 into 65535.
    Cursor.ToolCircleRadius = static_cast<uint16_t>(std::max<int16_t>(Params.ToolCircleRadius, 0));
    PrepareToolCircle();
    Params.PickRadius = g3.PickRadius;
    Params.ReferenceLayer = g3.ReferenceLayer;
    const uint8_t viewFlags = g3.ViewOptionFlags;
    // Bit 0x20 is kept from the running flags and the other bits follow the stored ones: running
    // 0x23 with stored 0x01 gives 0x21.
    Params.ViewOptionFlags = static_cast<uint8_t>((Params.ViewOptionFlags & 0x20) | viewFlags);
    // Redraw mode 5 is kept only while option bit 2 is set; without it the view falls back to mode
    // 2.
    if (ScreenFrame.RedrawMode == 5 && !(viewFlags & 2)) ScreenFrame.RedrawMode = 2;
    Media.SoundMode = g3.SoundMode;
    Params.StripCheck3DRecords = g3.StripCheck3DRecords;
    Params.StripCheckToolRecords = g3.StripCheckToolRecords;
    Params.SelectionGripsOn = g3.SelectionGripsOn;
    if (Confirmed(items)) {
        WriteGroup(g3);
        WriteGroup(g0);
        ApplyDefaultColours(g3.DefaultColours);
        JournalMachineParameters();
    }
    // EditScreenColours collects this result and sets the new cursor line pattern once, after the
    // window has closed.
    return static_cast<int>(items[kCrossHair].value) != crossHair;
}

// Cancel returns before any group or running field is touched. The result tells whether the chosen
// fill mode differs from the one the view was using.
bool EditDisplaySettings(uint8_t) {
    auto g0 = ReadGroup<TGeneralSettings>();
    auto g3 = ReadGroup<TScreenSettings>();
    // The switches of the bits table come first.
    enum Item : int {
        kToolPathsInLayerColour,
        kTrackAtDepth,
        kOffsetClosed,
        kShowClosedFilled,
        kPathMarkers,
        kScreenCoordLimit,
        kMaxPolylinePoints,
        kFillMode,
        kItemCount
    };
    TDialogItem items[20];
    int n = 0;
    // Ties a label to one bit of one flag byte through a pointer to member, so the same table
    // serves both to build the switches and to read them back.
    struct TBit {
        int16_t label;
        uint8_t TGeneralSettings::*flags;
        uint8_t bit;
    };
    // The rows must stand in the order of the first five enumerators, because row k is read back
    // from item k.
    constexpr TBit bits[] = {{1084, &TGeneralSettings::DrawingFlags, DrawingToolPathsInLayerColour},
                             {1099, &TGeneralSettings::MillingFlags, MillingTrackAtDepth},
                             {1100, &TGeneralSettings::MillingFlags, MillingOffsetClosed},
                             {1853, &TGeneralSettings::MillingFlags, MillingShowClosedFilled},
                             {2329, &TGeneralSettings::DrawingFlags, DrawingPathMarkers}};
    for (const TBit& b : bits) AddSwitch(items, n, b.label, (g0.*b.flags & b.bit) != 0);
    AddItem(items, n, 2884, 'S', static_cast<float>(g0.ScreenCoordLimit), 500, 2147483648.0f);
    AddItem(items, n, 4027, 'S', static_cast<float>(g0.MaxPolylinePoints), 50, 8000);
    // The comparison at the end uses the view's running mode, while the list below is preset from
    // the stored one.
    const uint8_t fillMode = View.FillMode;
    AddChoice(items, n, 3136, std::clamp<int>(g3.FillMode, 0, 2) + 1,
              {GetText(4441, -20), GetText(3137, -20), GetText(3138, -20)});
    RunPage(1086, items, n);
    if (!Confirmed(items)) return false;

    // Stops the build when the number of rows and the number of switch enumerators drift apart. It
    // checks the count, not the order.
    static_assert(std::size(bits) == size_t{kScreenCoordLimit});
    for (int k = kToolPathsInLayerColour; k < kScreenCoordLimit; ++k)
        SetBit(g0.*bits[k].flags, bits[k].bit, On(items[k]));
    // Whatever the switches gave, the bits in DrawingClearedBits are stored as 0. Other bits
    // without a switch on this page keep their stored value.
    g0.DrawingFlags &= static_cast<uint8_t>(~DrawingClearedBits);
    // The largest screen coordinate is an int32: the dialog's top value does not fit and is cut.
    const int32_t limit = static_cast<int32_t>(
        std::min<double>(RoundEven(items[kScreenCoordLimit].value), 2147483647.0));
    const int32_t points = static_cast<int32_t>(RoundEven(items[kMaxPolylinePoints].value));
    g0.ScreenCoordLimit = limit;
    g0.MaxPolylinePoints = points;
    Params.ScreenCoordLimit = View.ScreenCoordLimit = limit;
    Params.MaxPolylinePoints = points;
    // The group and Params keep the number as entered. The view's copy is held between 2, the
    // fewest points that make a line, and one less than the polyline capacity.
    View.MaxPolylinePoints = std::clamp<int32_t>(points, 2, kPolylineCapacity - 1);
    // Back from the list's count to the stored one: the third entry gives 2.
    const uint8_t chosen = static_cast<uint8_t>(items[kFillMode].value - 1);
    g3.FillMode = chosen;
    Params.FillMode = View.FillMode = chosen;
    WriteGroup(g0);
    WriteGroup(g3);
    JournalMillingFlags();
    return chosen != fillMode;
}

// The layer count is dealt with first, since lowering it can be refused. A refusal returns before
// any group is written, so the other changes made on the page are dropped too.
void EditLayerSettings() {
    auto g3 = ReadGroup<TScreenSettings>();
    auto g0 = ReadGroup<TGeneralSettings>();
    auto g71 = ReadGroup<T3DOutputSettings>();
    enum Item : int {
        kLayerCount,
        kRulers,
        kGraphicsToolBar,
        kHelpInTextViewer,
        kLayerToolsWithDrawings,
        kNoSaveQuestionAtExit,
        kHoverHelpDelay,
        kAnsiTextConversion,
        kKeepArcs,
        kAsk3DOutput,
        kItemCount
    };
    TDialogItem items[20];
    int n = 0;
    // At most 50 layers: the tool table and the per-layer records hold layers 0 .. 49.
    AddItem(items, n, 624, 'I', g3.LayerCount, 16, 50, 2);
    AddSwitch(items, n, 2577, g3.Rulers != 0);
    AddSwitch(items, n, 2578, g3.LayerLegend != 0);
    AddSwitch(items, n, 2792, (g0.StartAndHelpOptions & HelpInTextViewer) != 0);
    AddSwitch(items, n, 2795, g0.LayerToolsWithDrawings != 0);
    AddSwitch(items, n, 2886, g3.NoSaveQuestionAtExit != 0);
    AddItem(items, n, 3112, 'I', g3.HoverHelpDelay, 0, 100, 3);
    AddSwitch(items, n, 3158, g3.AnsiTextConversion == 1);
    AddSwitch(items, n, 3480, g3.KeepArcs != 0);
    AddSwitch(items, n, 377, g71.On != 0);
    RunPage(625, items, n);
    if (!Confirmed(items)) return;

    const int16_t count = static_cast<int16_t>(items[kLayerCount].value);
    // Layers count from 0, so a count of 20 means highest layer 19. An unchanged count takes the
    // other branch, where both loops run zero times.
    if (count - 1 > LayerFiles.HighestLayer) {
        ExtendLayers(count);
        // Read again after the extension, so that the WriteGroup below does not put an older copy
        // over anything ExtendLayers has stored in this group.
        g3 = ReadGroup<TScreenSettings>();
    } else {
        // This pass only looks. A file of 13 bytes or more counts as a layer in use, and a single
        // one among the layers to be dropped stops the change before anything is deleted.
        for (int k = count; k <= LayerFiles.HighestLayer; ++k)
            if (FileSizeBytes(LayerFileName(static_cast<int16_t>(k)).view()) >= 13) {
                ShowErrorByNumber(626);
                return;
            }
        // Reached only when no dropped layer is in use. The record counts are cleared with the
        // files so that the two agree.
        for (int k = count; k <= LayerFiles.HighestLayer; ++k) {
            DeleteFileIfExists(LayerFileName(static_cast<int16_t>(k)).view());
            Drawing.LayerRecordCount[k] = 0;
        }
    }
    g3.LayerCount = count;
    LayerFiles.HighestLayer = static_cast<uint8_t>(count - 1);
    // An active layer that no longer exists is replaced by layer 0. This needs the new highest
    // layer, set just above.
    if (LayerFiles.ActiveLayer > LayerFiles.HighestLayer) SetActiveLayer(0);
    // Layout 2 is set on every confirmed edit. ComputeScreenLayout then lets the lower side panel
    // area reach down to the bottom of the screen.
    g3.SidePanelLayout = 2;
    Params.SidePanelLayout = View.SidePanelLayout = 2;
    const bool rulers = On(items[kRulers]), toolbar = On(items[kGraphicsToolBar]);
    // Must be worked out before the two fields are overwritten below, or no change would ever be
    // found.
    const bool layoutChanged = rulers != (g3.Rulers != 0) || toolbar != (g3.LayerLegend != 0);
    g3.Rulers = rulers;
    g3.LayerLegend = toolbar;
    SetBit(g0.StartAndHelpOptions, HelpInTextViewer, On(items[kHelpInTextViewer]));
    g0.LayerToolsWithDrawings = On(items[kLayerToolsWithDrawings]);
    g3.NoSaveQuestionAtExit = On(items[kNoSaveQuestionAtExit]);
    g3.HoverHelpDelay = static_cast<int16_t>(items[kHoverHelpDelay].value);
    g3.AnsiTextConversion = On(items[kAnsiTextConversion]);
    Services.AnsiConversion = On(items[kAnsiTextConversion]);
    g3.KeepArcs = On(items[kKeepArcs]);
    g71.On = On(items[kAsk3DOutput]);
    WriteGroup(g0);
    WriteGroup(g3);
    WriteGroup(g71);
    // Runs last, when the groups and the running fields already hold the new values.
    if (layoutChanged) ApplyViewLayout();
}

// These values live in the text header, not in a parameter group. The header is loaded first and
// then edited through a reference, so Cancel has to return before the first assignment.
void EditTextDefaults() {
    LoadTextHeader();
    TTextHeader& h = DrawingHeader();
    // The pointers, the ranges and the labels from 340 on run in parallel: index 2 is the raise
    // percentage, limited to -100 .. 100, with text 342.
    float* values[8] = {&h.LargerSize,   &h.SmallerSize, &h.RaisePercent, &h.LowerPercent,
                        &h.WidenPercent, &h.AddedSlant,  &h.StyleSp,      &h.ShearAngle};
    constexpr float ranges[8][2] = {{10, 1000}, {10, 1000}, {-100, 100}, {-100, 100},
                                    {10, 1000}, {-45, 45},  {10, 300},   {-45, 45}};
    // The eight sizes and shifts of the values table come first.
    enum Item : int { kFirstValue, kSpaceWidth = kFirstValue + 8, kSerialNumber, kItemCount };
    TDialogItem items[20];
    int n = 0;
    for (int k = 0; k < 8; ++k)
        AddItem(items, n, Wrap16(340 + k), 'S', *values[k], ranges[k][0], ranges[k][1], 8, 3);
    // Shown as a percentage and stored as a factor: 0.5 appears as 50 and is divided by 100 again
    // on the way back.
    AddItem(items, n, 1512, 'S', h.SpaceFactor * 100.0f, 0, 10000, 8, 3);
    // Items hold floats. Whole numbers up to 99999 are exact in a float, so no digit of the serial
    // number is lost.
    AddItem(items, n, 1909, 'I', static_cast<float>(h.SerialNumber), -99999, 99999, 8);
    RunPage(339, items, n);
    if (!Confirmed(items)) return;
    for (int k = 0; k < 8; ++k) *values[k] = items[kFirstValue + k].value;
    h.SpaceFactor = items[kSpaceWidth].value / 100.0f;
    h.SerialNumber = static_cast<int32_t>(RoundEven(items[kSerialNumber].value));
    // The line count is passed on unchanged, since only the defaults were edited.
    WriteTextHeader(h, h.LineCount);
    LogTextSettings();
}

// The samples form four columns of 137 and three rows of 111 pixels, numbered row by row. With
// left and top 0, a click at (140, 130) gives column 138 / 137 = 1 and row 116 / 111 = 1, hence
// scheme 1 + 4 + 1 = 6.
int16_t SchemeAtPoint(int16_t left, int16_t top, int16_t x, int16_t y) {
    if (x < left + 3 || x > left + 553 || y < top + 15 || y > top + 347) return 0;
    const int column = (x - left - 2) / 137, row = (y - top - 15 + 1) / 111;
    // The picture's last pixels lie beyond the fourth column: they belong to no sample.
    if (column > 3) return 0;
    const int scheme = column + row * 4 + 1;
    // The bottom pixel line lies past the third row: y = top + 347 gives 333 / 111 = 3 and a
    // scheme of 13 or more, which becomes 0.
    return scheme >= 1 && scheme <= 12 ? Wrap16(scheme) : 0;
}

// Button value 2 on a sample chooses it; any other button, Esc or a miss returns to the tabs. The
// stored group is written before the window closes.
bool ChooseColourScheme(TTabbedPanel& panel) {
    const int16_t left = panel.contentX1, top = panel.contentY1;
    const auto drawArea = [&] {
        HideMouseCursor();
        FillRectangleRgb(Wrap16(left + 2), Wrap16(top + 2), Wrap16(panel.contentX2 - 2),
                         Wrap16(panel.contentY2 - 2), static_cast<uint32_t>(Scheme.UiColorFrame));
        // Position and size must match the bounds in SchemeAtPoint: 3 + 550 = 553 across and 15 +
        // 332 = 347 down.
        ShowArchivePicture("TLVBild.DAT", "ColorLayout.gif", Wrap16(left + 3), Wrap16(top + 15),
                           550, 332, 1.0f);
    };
    drawArea();
    // Without this wait, the click that selected the tab could be taken as a choice on the
    // picture.
    WaitMouseRelease();
    for (;;) {
        TrackMouse();
        const uint8_t buttons = GetMouseButtons();
        // From state 3 on the page gives up without repainting; the loop in EditScreenColours ends
        // on the same condition.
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
        auto g3 = ReadGroup<TScreenSettings>();
        g3.ColourScheme = scheme;
        WriteGroup(g3);
        CloseTabWindow();
        // The colours must be in place before RedrawWorkspace, which paints the frame with them.
        SetSchemeColours(scheme);
        UndimScreen();
        RedrawWorkspace();
        WaitMouseRelease();
        return true;
    }
}

// The loop ends on a negative selection or from screen state 3 on. The window is closed and the
// screen undimmed here unless the scheme page has already done so.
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
            // Collected over all visits to the page, so a later visit without a change does not
            // lose an earlier one.
            crossHairChanged |= EditViewSettings(128);
            break;
        case 1:
            // The fill mode result is not needed here, because the workspace is redrawn in any
            // case when the window closes.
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
        // The window is already closed at this point, so TabWindowStep must not run on it again.
        if (schemeChosen) break;
        TabWindowStep(panel);
    } while (panel.selected >= 0 && ScreenFrame.ScreenState < 3);
    if (!schemeChosen) {
        CloseTabWindow();
        UndimScreen();
    }
    if (crossHairChanged) SetCursorLinePattern(ReadGroup<TScreenSettings>().CrossHair);
    if (!schemeChosen) RedrawWorkspace();
    Program.CurrentCommand = 0;
}

} // namespace vumo
