/*
 * Turns machine settings into dialog pages and takes the edited values back. A page is a table of
 * rows with getters and setters, plus a function giving a bit mask of the rows a machine type
 * shows. BuildSetupItems packs the shown rows into consecutive dialog items, RunSetupDialog shows
 * them, and TakeSetupItems walks the same mask to find the row behind each item. The Edit
 * functions add suggestions, manual control or input checks and decide whether the settings are
 * written. A row's place in its table is its mask bit, so tables, masks and row numbers in the
 * code must change together.
 */
#include "machine/SetupPages.h"

#include "machine/MachineDriver.h"
#include "machine/ManualControl.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <type_traits>

namespace vumo {

// ---- The page mechanism -------------------------------------------------------------------------

void AddSetupItem(TDialogItem* items, int16_t& count, uint16_t& mask, const Str255& label,
                  float value, float maximum, float minimum, float scale, char kind, uint8_t width,
                  uint8_t decimals) {
    // Bit 0 belongs to the current row. A hidden row leaves count alone, so the shown items stay
    // without gaps; the caller's array must have room for every shown row.
    if (mask & 1) {
        TDialogItem& it = items[count++];
        it.label = ShortString<39>(label.view());
        // The dialog works in display units: value and both limits are divided by the same scale,
        // which must not be zero. TakeSetupItems multiplies by it again.
        it.value = value / scale;
        it.maximum = maximum / scale;
        it.minimum = minimum / scale;
        it.kind = kind;
        it.width = width;
        it.decimals = decimals;
    }
    // The shift happens for hidden rows too, otherwise the next row would be judged by this row's
    // bit. The mask is unsigned so that zeros move in from the top.
    mask = static_cast<uint16_t>(mask >> 1);
}

// The reading counterpart of AddSetupItem: call it exactly once per row, in table order. After a
// shown row, index is one past that row's item, which is why callers use index - 1.
bool NextSetupItem(int16_t& index, uint16_t& mask) {
    const bool shown = (mask & 1) != 0;
    if (shown) ++index;
    mask = static_cast<uint16_t>(mask >> 1);
    return shown;
}

float SetupUnit(const TMachineSettings& s) {
    // A factor that is zero, negative, infinite or not a number falls back to 1, because it is
    // used as a divisor when the items are built.
    const float u = s.SetupUnitFactor;
    return std::isfinite(u) && u > 0 ? u : 1.0f;
}

namespace {

float RowScale(const TSetupRow& row, const TMachineSettings& s) {
    return row.unit ? SetupUnit(s) : 1.0f;
}

} // namespace

// Returns the number of items filled, which is the number of shown rows and not page.count. With
// mask 375 on the axes page, rows 0, 1, 2, 4, 5, 6 and 8 become items 0 to 6.
int16_t BuildSetupItems(const TSetupPage& page, uint8_t type, const TMachineSettings& s,
                        TDialogItem* items) {
    // A mask function returns -1 for "all rows"; as an unsigned 16-bit value that is 65535. Bits
    // beyond page.count are ignored by the loop, and a page can have at most 16 rows.
    uint16_t mask = static_cast<uint16_t>(page.mask(type));
    int16_t count = 0;
    for (int k = 0; k < page.count; ++k) {
        const TSetupRow& row = page.rows[k];
        AddSetupItem(items, count, mask, GetText(row.label, -39), row.get(s), row.maximum,
                     row.minimum, RowScale(row, s), row.kind, row.width, row.decimals);
    }
    return count;
}

// Needs the same page and type as the BuildSetupItems call that filled the items, since the items
// themselves do not say which row they came from. Setters of hidden rows are not called, so their
// settings stay as they are.
void TakeSetupItems(const TSetupPage& page, uint8_t type, TMachineSettings& s,
                    const TDialogItem* items) {
    uint16_t mask = static_cast<uint16_t>(page.mask(type));
    int16_t index = 0;
    for (int k = 0; k < page.count; ++k)
        if (NextSetupItem(index, mask))
            page.rows[k].set(s, items[index - 1].value * RowScale(page.rows[k], s));
}

// Finds the table row behind a dialog item, or -1 when the page shows no such item. With mask 375,
// item 3 is row 4, because row 3 is hidden.
int16_t SetupRowOfItem(const TSetupPage& page, uint8_t type, int16_t item) {
    uint16_t mask = static_cast<uint16_t>(page.mask(type));
    int16_t index = 0;
    for (int k = 0; k < page.count; ++k)
        if (NextSetupItem(index, mask) && index - 1 == item) return static_cast<int16_t>(k);
    return -1;
}

// The inverse of SetupRowOfItem; a hidden row gives -1. In the condition NextSetupItem has to come
// first: it must run for every row passed, or mask and index would fall behind k.
int16_t SetupItemOfRow(const TSetupPage& page, uint8_t type, int16_t row) {
    uint16_t mask = static_cast<uint16_t>(page.mask(type));
    int16_t index = 0;
    for (int k = 0; k < page.count; ++k)
        if (NextSetupItem(index, mask) && k == row) return static_cast<int16_t>(index - 1);
    return -1;
}

TSetupDialogResult RunSetupDialog(const Str255& title, TDialogItem* items, int16_t count) {
    TSetupDialogResult r;
    // The flag that lets a click outside end the dialog travels in the same argument as the item
    // count.
    ParamDialogEx(title, items, static_cast<uint16_t>(count | kDialogClickOutsideEnds), Str255(), 0,
                  0, 1);
    r.endCode = DialogEndCode(items);
    r.changed = DialogChanged(items);
    // After the dialog the decimals field carries the state in which each item was left, such as
    // EndF2, and no longer the number of decimals. Items therefore have to be built anew before
    // they are shown again. At most 19 states are copied.
    for (int k = 0; k < std::min<int>(count, 19); ++k) r.itemState[k] = items[k].decimals;
    return r;
}

// ---- Field access -------------------------------------------------------------------------------

namespace {

// A floating-point field takes the value unchanged. An integer field is rounded first, since a
// bare cast would cut a value just below a whole number down to the next lower one.
template <class T> T Stored(float v) {
    if constexpr (std::is_floating_point_v<T>)
        return v;
    else
        return static_cast<T>(Round32(v));
}

} // namespace

// Expands to two lambdas, the getter and the setter that end a TSetupRow. The reference has to be
// removed from the type because decltype of an array element such as Resolution[0] is a reference,
// which Stored could not return as a plain value.
#define SETUP_NUMBER(m)                                                                            \
    [](const TMachineSettings& s) { return static_cast<float>(s.m); },                             \
        [](TMachineSettings& s, float v) { s.m = Stored<std::remove_cvref_t<decltype(s.m)>>(v); }
// The setter compares with exactly 1.0f. That works because the yes/no rows have unit set to
// false, so their value passes through the scale 1 unaltered; any other value is stored as 'N'.
#define SETUP_YES(m)                                                                               \
    [](const TMachineSettings& s) { return YesCharToFloat(s.m); },                                 \
        [](TMachineSettings& s, float v) { s.m = v == 1.0f ? 'J' : 'N'; }

namespace {

// clang-format off
const TSetupRow kMachineRows[] = {
    {857, 'I', 8, 0, 0, 100, false, SETUP_NUMBER(LangSpindleOutput)},
    {858, 'S', 8, 3, 0.1f, 999.999f, true, SETUP_NUMBER(RapidFeed)},
    {859, 'S', 8, 3, 0.1f, 999.999f, true, SETUP_NUMBER(MaxFeed)},
    {860, 'I', 8, 0, 1, 99, false, SETUP_NUMBER(LangStartValue)},
    {861, 'I', 8, 0, 200, 32767, false, SETUP_NUMBER(MachinePageValue281)},
    {862, 'S', 8, 0, 100, 999999, false, SETUP_NUMBER(SpindleMax)},
    {863, 'S', 8, 0, 0, 999999, false, SETUP_NUMBER(SpindleMin)},
    {2595, 'B', 5, 0, 0, 1, false, SETUP_YES(KuhlmannOption298)},
    {864, 'B', 5, 0, 0, 1, false, SETUP_YES(LangReferenceAtStart)},
    {865, 'B', 5, 0, 0, 1, false, SETUP_YES(WorkpieceProbe)},
    {866, 'B', 5, 0, 0, 1, false, SETUP_YES(SurfaceReference)},
    {867, 'S', 8, 3, 0.001f, 99.999f, true, SETUP_NUMBER(SafeHeight)},
    {2043, 'I', 8, 0, 100, 2000, false, SETUP_NUMBER(PositionResendMs)},
    {1994, 'I', 8, 0, 0, 100, false, SETUP_NUMBER(ToolLengthCheck)},
    {3004, 'S', 8, 3, 0.001f, 0.5f, false, SETUP_NUMBER(MoveTolerance)},
};

// EditAxesPage knows the four Resolution rows by their places 4 to 7. A row inserted before them
// shifts those numbers as well as the bits in AxesPageMask.
const TSetupRow kAxesRows[] = {
    {869, 'S', 8, 3, 10, 9999.999f, true, SETUP_NUMBER(WorkAreaX)},
    {870, 'S', 8, 3, 10, 9999.999f, true, SETUP_NUMBER(WorkAreaY)},
    {871, 'S', 8, 3, 10, 9999.999f, true, SETUP_NUMBER(WorkAreaZ)},
    {872, 'S', 8, 3, 10, 9999.999f, true, SETUP_NUMBER(FourthAxisRange)},
    {873, 'S', 8, 6, 0.000001f, 0.999f, true, SETUP_NUMBER(Resolution[0])},
    {874, 'S', 8, 6, 0.000001f, 0.999f, true, SETUP_NUMBER(Resolution[1])},
    {875, 'S', 8, 6, 0.000001f, 0.999f, true, SETUP_NUMBER(Resolution[2])},
    {876, 'S', 8, 6, 0.001f, 999.999f, true, SETUP_NUMBER(Resolution[3])},
    {2524, 'B', 5, 0, 0, 1, false, SETUP_YES(CheckWorkArea)},
};

// Rows 1 to 4 hold X, Y, Z and the fourth axis in this order; EditParkPage turns their places into
// the axis bits for manual control.
const TSetupRow kParkRows[] = {
    {878, 'B', 5, 0, 0, 1, false, SETUP_YES(ParkAtEnd)},
    {879, 'S', 8, 3, 0, 9999.999f, true, SETUP_NUMBER(ParkX)},
    {880, 'S', 8, 3, 0, 9999.999f, true, SETUP_NUMBER(ParkY)},
    {881, 'S', 8, 3, 0, 9999.999f, true, SETUP_NUMBER(IsoRetractHeight)},
    {882, 'S', 8, 3, 0, 360.999f, false, SETUP_NUMBER(ManualFourthAxis)},
    {883, 'S', 8, 3, 0, 999.999f, true, SETUP_NUMBER(ParkPageValue361)},
};

// Row 7 is the one row that some types do not show here; see StepRepeatMask.
const TSetupRow kStepRepeatRows[] = {
    {904, 'B', 5, 0, 0, 1, false, SETUP_YES(StepRepeat)},
    {905, 'S', 8, 3, 0, 9999.999f, true, SETUP_NUMBER(CopySpacingX)},
    {906, 'S', 8, 3, 0, 9999.999f, true, SETUP_NUMBER(CopySpacingY)},
    {907, 'I', 3, 0, 1, 100, false, SETUP_NUMBER(Columns)},
    {908, 'I', 3, 0, 1, 100, false, SETUP_NUMBER(Rows)},
    {909, 'I', 1, 0, 0, 3, false, SETUP_NUMBER(MarkMode)},
    {910, 'I', 3, 0, 0, 199, false, SETUP_NUMBER(MarkToolEntry)},
    {911, 'B', 5, 0, 0, 1, false, SETUP_YES(StepRepeatPageOption)},
    {912, 'I', 3, 0, 0, 999, false, SETUP_NUMBER(Repetitions)},
};

// The fourth row is a question of the moment (set the view angles now), never stored.
const TSetupRow kRunViewRows[] = {
    {916, 'B', 5, 0, 0, 1, false, SETUP_YES(RunView)},
    {917, 'B', 5, 0, 0, 1, false, SETUP_YES(RunViewMachineCoords)},
    {918, 'B', 5, 0, 0, 1, false, SETUP_YES(RunViewRecord)},
    {919, 'B', 5, 0, 0, 1, false, [](const TMachineSettings&) { return 0.0f; },
     [](TMachineSettings&, float) {}},
};

// Places count for JobOptionsMask: its value 100 has bits 2, 5 and 6 set and so shows
// SpindleSwitching, AskBeforeRepetition and SendToolSelection.
const TSetupRow kJobOptionRows[] = {
    {921, 'B', 5, 0, 0, 1, false, SETUP_YES(DustExtraction)},
    {922, 'B', 5, 0, 0, 1, false, SETUP_YES(CoolantSpray)},
    {923, 'B', 5, 0, 0, 1, false, SETUP_YES(SpindleSwitching)},
    {972, 'S', 8, 3, 0, 20, false, SETUP_NUMBER(SpindleRunUp)},
    {2301, 'S', 8, 0, 500, 4000, false, SETUP_NUMBER(ToolClampTime)},
    {924, 'B', 5, 0, 0, 1, false, SETUP_YES(AskBeforeRepetition)},
    {925, 'B', 5, 0, 0, 1, false, SETUP_YES(SendToolSelection)},
    {926, 'B', 5, 0, 0, 1, false, SETUP_YES(JobPageOption3934)},
    {927, 'B', 5, 0, 0, 1, false, SETUP_YES(JobPageOption3935)},
    {928, 'S', 8, 3, 0, 99.999f, true, SETUP_NUMBER(JobPageValue3936)},
    {3025, 'B', 5, 0, 0, 1, false, SETUP_YES(KeepPortOpen)},
    {930, 'B', 5, 0, 0, 1, false, SETUP_YES(JobPageOption3941)},
    {2324, 'S', 8, 3, -1000, 1000, true, SETUP_NUMBER(ToolShift)},
};

// The first row is a choice list of the method (1 sensor, 2 by hand, 3 tool table).
const TSetupRow kToolMeasureRows[] = {
    {933, 'A', 8, 0, 1, 3, false, SETUP_NUMBER(ToolLengthMethod)},
    {3177, 'B', 5, 0, 0, 1, false, SETUP_YES(LangFlapOnPause)},
    {934, 'I', 2, 0, 1, 99, false, SETUP_NUMBER(ReferenceTool)},
    {935, 'S', 8, 3, 0, 9999.999f, true, SETUP_NUMBER(MaxMeasureTravel)},
    {936, 'S', 8, 3, 0, 999.999f, true, SETUP_NUMBER(MeasurePageValue401)},
    {937, 'S', 8, 3, 0, 99.999f, true, SETUP_NUMBER(MeasureFeed)},
    {832, 'B', 5, 0, 0, 1, false, SETUP_YES(MeasurePageOption409)},
    {938, 'S', 8, 3, 0, 9999.999f, true, SETUP_NUMBER(SensorX)},
    {939, 'S', 8, 3, 0, 9999.999f, true, SETUP_NUMBER(SensorY)},
    {940, 'S', 8, 3, 0, 9999.999f, true, SETUP_NUMBER(SensorStartZ)},
    {941, 'S', 8, 3, 0, 999.999f, true, SETUP_NUMBER(LengthReference)},
};

// Bit k stands for row k of kMachineRows. For example, 3076 is 2048 + 1024 + 4 and shows rows 2,
// 10 and 11: MaxFeed, SurfaceReference and SafeHeight. An unlisted type gets 0, an empty page.
int16_t MachinePageMask(uint8_t type) {
    switch (type) {
    case 0: return 15367;
    case 1: case 3: return 3076;
    case 2: return 11903;
    case 4: return 27748;
    case 5: return 11494;
    case 8: case 9: return 19556;
    case 10: return 100;
    case 6: case 7: return -1;
    default: return 0;
    }
}
// 375 leaves out rows 3 and 7, the range and resolution of the fourth axis. 307 also leaves out
// rows 2 and 6, those of Z, while 263 shows the X, Y and Z ranges and the work area check but no
// resolution.
int16_t AxesPageMask(uint8_t type) {
    switch (type) {
    case 0: case 2: case 4: case 5: case 8: case 9: return 375;
    case 1: case 3: return 263;
    case 10: return 307;
    case 6: case 7: return -1;
    default: return 0;
    }
}
int16_t ParkPageMask(uint8_t type) {
    switch (type) {
    case 0: case 4: case 5: case 8: case 9: case 10: return 7;
    case 1: case 2: case 3: return 15;
    case 6: case 7: return -1;
    default: return 0;
    }
}
// 383 and 65407 both clear bit 7 and differ only above bit 8. As the table has nine rows, they
// show the same ones. The cast is there because 65407 does not fit a signed 16-bit number.
int16_t StepRepeatMask(uint8_t type) {
    switch (type) {
    case 0: case 1: case 3: return 383;
    case 2: case 4: case 5: case 9: case 10: return static_cast<int16_t>(65407);
    case 6: case 7: case 8: return -1;
    default: return 0;
    }
}
// The same for each type: 11 is 8 + 2 + 1, so row 2, RunViewRecord, is not shown.
int16_t RunViewMask(uint8_t) {
    return 11;
}
int16_t JobOptionsMask(uint8_t type) {
    switch (type) {
    case 0: return 100;
    case 1: return 39;
    case 2: return 4223;
    case 3: return 34;
    case 4: return 1127;
    case 5: return 127;
    case 8: case 9: case 10: return 1124;
    case 6: case 7: return -1;
    default: return 0;
    }
}
// Types 1 and 3 show nothing here. The values 2021, 2023 and 2029 share rows 0, 2 and 5 to 10;
// 2023 adds row 1 and 2029 adds row 3.
int16_t ToolMeasureMask(uint8_t type) {
    switch (type) {
    case 0: return 2021;
    case 1: case 3: return 0;
    case 2: return 2023;
    case 5: return 2029;
    case 4: case 6: case 7: case 8: case 9: case 10: return -1;
    default: return 0;
    }
}
// clang-format on

template <size_t N> constexpr int16_t Count(const TSetupRow (&)[N]) {
    return static_cast<int16_t>(N);
}

} // namespace

// Each page joins the number of its title text, its rows, their count and its mask function. The
// count is taken from the array, so an added row is picked up without a second edit here.
const TSetupPage kMachinePage{868, kMachineRows, Count(kMachineRows), MachinePageMask};
const TSetupPage kAxesPage{877, kAxesRows, Count(kAxesRows), AxesPageMask};
const TSetupPage kParkPage{884, kParkRows, Count(kParkRows), ParkPageMask};
const TSetupPage kStepRepeatPage{913, kStepRepeatRows, Count(kStepRepeatRows), StepRepeatMask};
const TSetupPage kRunViewPage{920, kRunViewRows, Count(kRunViewRows), RunViewMask};
const TSetupPage kJobOptionsPage{931, kJobOptionRows, Count(kJobOptionRows), JobOptionsMask};
const TSetupPage kToolMeasurePage{942, kToolMeasureRows, Count(kToolMeasureRows), ToolMeasureMask};

// Bits stand for the four axis letters: 3 shows two of them, 7 three and -1 all four. The set bits
// start at bit 0 without gaps, which lets AxisAssignmentValid check simply the first n letters.
int16_t AxisAssignmentMask(uint8_t type) {
    switch (type) {
    case 0:
    case 10:
        return 3;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
        return 7;
    case 6:
    case 7:
        return -1;
    default:
        return 0;
    }
}

// ---- Machine and axes pages ---------------------------------------------------------------------

namespace {

void WriteIf(bool write, const TMachineSettings& s) {
    if (write) WriteMachineSettings(s);
}

// The texts and values run in parallel, with n entries each. The menu opens at the mouse, 32
// higher but not above the top edge.
float ChooseFromMenu(const char* const* texts, const float* values, int n, float current) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(std::max(0, Cursor.MouseY - 32));
    menu.title = ShortString<49>(GetText(2523, -39).view());
    for (int k = 0; k < n; ++k) menu.texts[k] = ShortString<49>(texts[k]);
    menu.result = 1;
    ShowIconMenu(menu);
    // The result counts from 1, so entry 1 is values[0]. Anything outside 1 to n keeps the current
    // value.
    return menu.result >= 1 && menu.result <= n ? values[menu.result - 1] : current;
}

} // namespace

// Works in the unit of the stored settings, not the displayed one; the caller converts. Types with
// several possible drives ask through a menu, and types not listed keep the current value.
float SuggestResolution(uint8_t type, float current) {
    switch (type) {
    case MachineMimaki:
    case MachineGravograph:
    case MachineRoland3D:
    case MachineRoland2D:
        return 0.01f;
    case MachineVhf:
        return 0.001f;
    case MachineLangMcg: {
        static const char* const kTexts[] = {
            "5 mm / 6400 Schr.",  "5 mm / 3200 Schr.",  "8 mm / 6400 Schr.",  "8 mm / 3200 Schr.",
            "10 mm / 6400 Schr.", "10 mm / 3200 Schr.", "25 mm / 6400 Schr.", "25 mm / 3200 Schr."};
        // Each value is the travel divided by the steps of the text at the same place: 5 / 6400 =
        // 0.00078125. A new entry needs both lines and a higher count in the call.
        static const float kValues[] = {0.00078125f, 0.0015625f, 0.00125f,    0.0025f,
                                        0.0015625f,  0.003125f,  0.00390625f, 0.0078125f};
        return ChooseFromMenu(kTexts, kValues, 8, current);
    }
    case MachineKuhlmann: {
        static const char* const kTexts[] = {"Schrittmotor (200)", "DCServo (250)",
                                             "ACServo (204,8)", "DCServo offen(125)"};
        // Each value is 1 divided by the number in brackets, for example 1 / 204.8 = 0.0048828125.
        static const float kValues[] = {0.005f, 0.004f, 0.0048828125f, 0.008f};
        return ChooseFromMenu(kTexts, kValues, 4, current);
    }
    default:
        return current;
    }
}

void EditMachinePage(TSetupContext& c) {
    TDialogItem items[20];
    const int16_t n = BuildSetupItems(kMachinePage, c.type, c.s, items);
    // Kept from before the dialog, because TakeSetupItems overwrites the setting and the change
    // could not be seen afterwards.
    const uint8_t handling = c.s.ToolLengthCheck;
    const TSetupDialogResult r = RunSetupDialog(GetText(kMachinePage.title, -39), items, n);
    TakeSetupItems(kMachinePage, c.type, c.s, items);
    if (!DialogConfirmed(r)) return;
    // Only the step to 0 clears the tool data: 2 to 0 does, while 0 to 0 or 2 to 3 leaves it
    // alone. For types that hide this row the value cannot change here. The reset comes before the
    // write so that both are stored together.
    if (handling != c.s.ToolLengthCheck && c.s.ToolLengthCheck == 0) {
        // Without tool length handling the lengths of the table mean nothing any more.
        c.s.ToolLengthMethod = 3;
        for (TMachineToolEntry& t : c.s.Tools) t.Length = 0;
        c.s.ToolChanger = 'N';
    }
    WriteMachineSettings(c.s);
}

// F2 on a resolution row fills in a suggestion and shows the page again, so the dialog runs in a
// loop until it ends without such a request.
void EditAxesPage(TSetupContext& c) {
    bool computed = false;
    TSetupDialogResult r;
    for (;;) {
        if (kAxesPage.mask(c.type) == 0) return;
        TDialogItem items[20];
        const int16_t n = BuildSetupItems(kAxesPage, c.type, c.s, items);
        r = RunSetupDialog(GetText(kAxesPage.title, -39), items, n);
        bool again = false;
        if (r.endCode == EndF2) {
            for (int16_t k = 0; k < n; ++k) {
                const int16_t row = SetupRowOfItem(kAxesPage, c.type, k);
                // The item number has to be turned into a row number first, since hidden rows
                // shift the items: with mask 375 the first resolution is item 3 but row 4.
                if (r.itemState[k] != EndF2 || row < 4 || row > 7) continue;
                const float unit = SetupUnit(c.s);
                // The item holds display units, so it is multiplied by the unit for
                // SuggestResolution and the answer divided by it again. With a factor of 10, a
                // suggestion of 0.01 appears as 0.001.
                const float v = SuggestResolution(c.type, items[k].value * unit);
                items[k].value = v / unit;
                computed = again = true;
            }
        }
        // Taken over before the loop goes round, because the items are rebuilt from c.s; otherwise
        // the suggestion and the other entries would be lost.
        TakeSetupItems(kAxesPage, c.type, c.s, items);
        if (!again) break;
    }
    // The flag computed stays set through later rounds, so after a suggestion the settings are
    // written however the last dialog ends. Without one, an unconfirmed page is undone by reading
    // the stored settings again.
    if (DialogConfirmed(r) || computed)
        WriteMachineSettings(c.s);
    else
        ReadMachineSettings(c.s);
}

// ---- Park position, axis assignment and serial port pages -------------------------------------

void EditParkPage(TSetupContext& c) {
    TDialogItem items[20];
    const int16_t n = BuildSetupItems(kParkPage, c.type, c.s, items);
    const TSetupDialogResult r = RunSetupDialog(GetText(kParkPage.title, -39), items, n);
    // Rows a type hides keep their values (they are not zeroed behind the operator's back).
    TakeSetupItems(kParkPage, c.type, c.s, items);
    // Collects the axes that manual control may deal with: row 1 sets bit 0 and row 4 sets bit 3.
    // A page that shows rows 0 to 2 thus gives 3, X and Y alone.
    uint8_t mask = 0;
    for (int16_t k = 0; k < n; ++k) {
        const int16_t row = SetupRowOfItem(kParkPage, c.type, k);
        if (row < 1 || row > 4) continue;
        mask = static_cast<uint8_t>(mask | (1 << (row - 1)));
        // The state 9 on one of the position rows asks for manual control to run; on row 0 or 5 it
        // has no effect, as those were skipped above.
        if (r.itemState[k] == 9) mask |= ManualRun;
    }
    const uint8_t t = c.type;
    if (t == MachineMimaki || t == MachineLangMcg || t == MachineKuhlmann || t == MachinePcNc ||
        t == MachineIsel) {
        // The probe is offered only if the operator has switched it on and the machine supports
        // probing.
        const uint8_t probe =
            IsYes(c.s.WorkpieceProbe) && MachineSupports(c.s, MachineProbing) ? ProbeJoystick : 0;
        // Manual control gets local copies of the positions, already with the values just entered,
        // and the copies are put back into c.s afterwards.
        float x = c.s.ParkX, y = c.s.ParkY, z = c.s.IsoRetractHeight, a = c.s.ManualFourthAxis;
        RunManualControl(GetText(884, -39), Str255(),
                         static_cast<uint8_t>(mask | ManualReferenceTool), probe, x, y, z, a, c.s,
                         c.job, false);
        c.s.ParkX = x, c.s.ParkY = y, c.s.IsoRetractHeight = z, c.s.ManualFourthAxis = a;
    }
    // A requested run also causes a write, so that positions set in manual control are kept even
    // if the dialog itself was not confirmed.
    WriteIf(DialogConfirmed(r) || (mask & ManualRun), c.s);
}

// The case of the stored letter holds the direction: 'X' becomes "+X" and 'x' becomes "-X". A
// letter that is no axis, such as a blank, gives an empty text.
Str255 AxisLetterText(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (std::string_view("XYZA").find(upper) == std::string_view::npos || letter == 0)
        return Str255();
    return Str255(letter == upper ? "+" : "-") + std::string(1, upper);
}

// Accepts the axis in either case, but the sign is required and the whole text must match: "-x"
// gives 'x', while "X" and "+XY" fail. On failure the letter is left as a blank.
bool ParseAxisLetterText(const Str255& text, char& letter) {
    letter = ' ';
    if (text.Length() < 2) return false;
    std::string t(text.view());
    t[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[1])));
    static const struct {
        const char* text;
        char letter;
    } kTexts[] = {{"-X", 'x'}, {"+X", 'X'}, {"-Y", 'y'}, {"+Y", 'Y'},
                  {"-Z", 'z'}, {"+Z", 'Z'}, {"-A", 'a'}, {"+A", 'A'}};
    for (const auto& k : kTexts)
        if (t == k.text) {
            letter = k.letter;
            return true;
        }
    return false;
}

// Compares axes without their direction, so 'x' and 'X' count as the same axis twice. With two
// letters only X and Y pass, with three also Z, in whatever order. Blanks are not rejected singly
// here; the caller catches them when parsing.
bool AxisAssignmentValid(const char* letters, int n) {
    const auto axis = [&](int k) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(letters[k])));
    };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (axis(i) == axis(j)) return false;
    for (int i = 0; i < n; ++i) {
        if (n == 2 && (axis(i) == 'Z' || axis(i) == 'A')) return false;
        if (n == 3 && axis(i) == 'A') return false;
    }
    return true;
}

void EditAxisAssignmentPage(TSetupContext& c) {
    static const int16_t kLabels[4] = {722, 723, 724, 885};
    const uint16_t typeMask = static_cast<uint16_t>(AxisAssignmentMask(c.type));
    if (typeMask == 0) return;
    TSetupDialogResult r;
    for (bool valid = false; !valid;) {
        TDialogItem items[20];
        int16_t n = 0;
        uint16_t mask = typeMask;
        for (int k = 0; k < 4; ++k) {
            // Has to be read before AddSetupItem, which shifts the bit out of the mask.
            const bool shown = mask & 1;
            AddSetupItem(items, n, mask, GetText(kLabels[k], -39), 0, 0, 0, 1, 'T', 2, 0);
            if (shown)
                items[n - 1].text = ShortString<16>(AxisLetterText(c.s.AxisLetters[k]).view());
        }
        r = RunSetupDialog(GetText(721, -39), items, n);
        valid = true;
        int16_t index = 0;
        mask = typeMask;
        for (int k = 0; k < 4; ++k)
            if (NextSetupItem(index, mask)) {
                char letter = ' ';
                // The parse stands before "&& valid" so that it still runs after an earlier row
                // has failed. Otherwise later rows would be stored as blanks although their text
                // was good.
                valid = ParseAxisLetterText(Str255(items[index - 1].text.view()), letter) && valid;
                c.s.AxisLetters[k] = letter;
            }
        valid = valid && AxisAssignmentValid(c.s.AxisLetters, n);
        // Without this exit an invalid assignment could not be left with Esc, as the loop would
        // show the dialog again each time.
        if (r.endCode == EndCancel && !valid) {
            // Esc gave the old texts back: keep what was stored before the dialog.
            ReadMachineSettings(c.s);
            return;
        }
    }
    WriteIf(DialogConfirmed(r), c.s);
}

// Sets the whole line format for the type but leaves the port number and the byte delay alone.
// Types not listed return early with nothing changed.
void SetPortDefaultsByType(TMachineSettings& s, uint8_t type) {
    struct TLine {
        int32_t baud; // 0: kept
        char parity;
    };
    TLine line{};
    uint8_t handshake = 1;
    switch (type) {
    case MachineMimaki:
        line = {9600, 'E'};
        break;
    case MachineLangMcg:
    case MachineIsel:
    case MachineVhf:
        // A baud of 0 keeps the rate already set, since these types have no fixed one here; the
        // parity is still set.
        line = {0, 'N'};
        break;
    case MachineKuhlmann:
        line = {9600, 'O'};
        break;
    case MachinePcNc:
        line = {115200, 'N'}, handshake = 3;
        break;
    case MachineGravograph:
        line = {19200, 'O'};
        break;
    case MachineRoland3D:
        line = {19200, 'E'};
        break;
    case MachineRoland2D:
        line = {9600, 'N'};
        break;
    default:
        return;
    }
    if (line.baud != 0) s.Serial.Baud = line.baud;
    s.Serial.Parity = line.parity;
    s.Serial.StopBits = 1;
    s.Serial.DataBits = type == MachineMimaki ? 7 : 8;
    s.Serial.Handshake = handshake;
}

void EditSerialPortPage(TSetupContext& c) {
    const uint8_t t = c.type;
    if (t == MachineUndefined || t == MachineIso || t > MachineRoland2D) return;
    // Runs before the items are built, so the dialog starts from the type's line format. It also
    // supplies the values that most types do not show, such as parity and stop bits.
    SetPortDefaultsByType(c.s, t);
    TSerialSettings& p = c.s.Serial;
    for (;;) {
        TDialogItem items[20];
        int n = 0;
        // Appends one whole-number field. The order of these calls is the order in which the
        // values are read back below.
        const auto add = [&](int16_t label, float value, float minimum, float maximum, int width) {
            SetDialogItem(items[n++], GetText(label, -39), 'I', value, minimum, maximum, width);
        };
        const bool full = t == MachineMimaki;
        // These types may also choose port 0, for which ComPortDevice gives no device; the others
        // start at 1.
        const bool filePort = t == MachineVhf || t >= MachineGravograph;
        add(143, p.Port, filePort ? 0 : 1, 4, 1);
        // The two types left out have a fixed rate from SetPortDefaultsByType, 9600 and 115200.
        if (t != MachineKuhlmann && t != MachinePcNc)
            add(886, static_cast<float>(p.Baud), 1200, full ? 57600 : 115200, 6);
        if (full) {
            SetDialogItem(items[n++], GetText(887, -39), 'T', 0, 0, 0, 1);
            items[n - 1].text = ShortString<16>(std::string(1, p.Parity));
            add(888, p.StopBits, 1, 2, 1);
            add(889, p.DataBits, 7, 8, 1);
            add(890, p.Handshake, 1, 3, 1);
        }
        add(1077, p.ByteDelay, 0, 255, 3);
        const TSetupDialogResult r =
            RunSetupDialog(GetText(891, -39), items, static_cast<int16_t>(n));
        // Reads the fields back in the order they were added. The conditions must match those
        // above exactly, or every later value would land in the wrong setting.
        int k = 0;
        p.Port = static_cast<uint8_t>(Round32(items[k++].value));
        if (t != MachineKuhlmann && t != MachinePcNc) p.Baud = Round32(items[k++].value);
        bool parityOk = true;
        if (full) {
            const std::string text(items[k++].text.view());
            const char parity =
                text.empty() ? ' '
                             : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
            parityOk = parity == 'E' || parity == 'N' || parity == 'O';
            // A wrong letter leaves the old parity in place, so the repeated dialog shows that one
            // again.
            if (parityOk) p.Parity = parity;
            p.StopBits = static_cast<uint8_t>(Round32(items[k++].value));
            p.DataBits = static_cast<uint8_t>(Round32(items[k++].value));
            p.Handshake = static_cast<uint8_t>(Round32(items[k++].value));
        }
        p.ByteDelay = static_cast<uint8_t>(Round32(items[k++].value));
        // Shows the page again with the other entries kept, because they are already in p. Cancel
        // gets out even with a wrong parity letter.
        if (!parityOk && r.endCode != EndCancel) continue;
        WriteIf(DialogConfirmed(r), c.s);
        return;
    }
}

} // namespace vumo
