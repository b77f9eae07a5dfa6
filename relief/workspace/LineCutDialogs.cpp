/*
 * Shows the settings menus of the line cut and the relief pattern engraving, with an info panel
 * beside them. Each dialog works on its own copy of TPhotoRasterParams: a round of its loop draws
 * the panel, rebuilds the menu from the copy, applies one choice to it and starts again until a
 * result is set. The copy is written back on acceptance alone, so leaving the menu otherwise drops
 * the changes. Numeric values are described by TValueRow, which serves both for showing an entry
 * and for editing it, so the two cannot drift apart.
 */
#include "relief/workspace/LineCutDialogs.h"

#include "kernel/ToolTable.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/PictureServices.h"
#include "platform/SharedDialogs.h"
#include "relief/photo/LineCutPattern.h"
#include "relief/workspace/RasterSettingsMenus.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <span>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kStraightLineText = 5454;

constexpr int16_t kStateOn = 1, kStateOff = 19, kStateHelp = 2, kStateOk = 33;
constexpr int16_t kLineCutTitle = 4149, kPatternTitle = 3941;
constexpr int16_t kLineCutHelp = 1798, kPatternHelp = 1790, kDirectPatternHelp = 1791;
// Highest index taken from the tool table; the dialogs replace a stored index outside 0..199 with
// 0 where the user picks the tool.
constexpr int16_t kLastTool = 199;
constexpr uint8_t kEndCancel = 3;
// The labels of the angle, the pattern, the feed and the gradation: the catalogue's older texts
// of those numbers name other things (a flank angle, correction sets, a slow-down feed, a height).
constexpr int16_t kAngleText = 4215, kPatternText = 4216, kFeedText = 4217, kGradationText = 4218;

// The forms of the menu: entry k is form kLineCutForms[k - 1].
constexpr int16_t kLineCutForms[14] = {2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18};
struct TMenuEntry {
    int16_t text;
    const char* key;
};
// Runs parallel to kLineCutForms, so the two must be reordered together: the sixth entry, text
// 4140, stands for kLineCutForms[5], which is form 10.
constexpr TMenuEntry kFormEntries[14] = {
    {4209, "_LCWSPITZ"},    {4210, "_LCWTRAPEZ"},   {4211, "_LCWKREISBOG"}, {4212, "_LCWSPLINE"},
    {4139, "_LCWSPLINE"},   {4140, "_LCKREISLIOB"}, {4141, "_LCKREISMIOB"}, {4142, "_LCKREISREOB"},
    {4143, "_LCKREISLIMI"}, {4144, "_LCKREISMIMI"}, {4145, "_LCKREISREMI"}, {4146, "_LCKREISLIUN"},
    {4147, "_LCKREISMIUN"}, {4148, "_LCKREISREUN"}};

// The position here is the ReliefPatternKind kept in the settings, so moving an entry would change
// what stored settings mean. New kinds also need the limit 9 raised in ReliefPatternText and
// ReliefPatternDialog.
constexpr TMenuEntry kPatternEntries[10] = {{4004, "_SCHRINNEN"},       {4005, "_SchraffKreuz"},
                                            {4006, "_AbraemWink"},      {4007, "_SchraffMaeander"},
                                            {1278, "_AbraeumRechteck"}, {1411, "_FAbrKrEck"},
                                            {1419, "_FAbrKrEck"},       {4008, "_ZeilRadRecht"},
                                            {4009, "_AbrRadRecht"},     {2606, "_ReSpirRund"}};

// Splits the forms in two groups that use different settings: angle, wavelength, amplitude and X
// offset are open for 1 to 6, the corner distance for the others. Form 1 is the straight line; it
// has a text but no entry in the form menu.
bool WaveForm(int16_t form) {
    return form >= 1 && form <= 6;
}

Str255 YesNo(bool on) {
    return GetText(on ? 100 : 101, -39);
}

Str255 Number(float v, uint8_t decimals) {
    Str255 t = FormatFloat(1, decimals, v);
    return t;
}

Str255 Text(int16_t n) {
    return GetText(n, -39);
}

// Entries are counted from 1, as the menu reports them, while its arrays start at 0.
void SetEntry(TIconMenu& m, int entry, const Str255& text, const char* key, int16_t state) {
    m.texts[entry - 1] = text.view();
    m.keys[entry - 1] = key;
    m.states[entry - 1] = state;
}

// The picture of the working relief: its size and the depth of its heights.
struct TPictureSize {
    float W = 0, H = 0, D = 0;
    float X0 = 0, Y0 = 0; // where the relief starts
};
// When the header cannot be read, the sizes, depth and origin all stay 0 and the dialogs still
// open with them. Width and height come from the grid: 400 columns at a pitch of 0.25 give 100.
TPictureSize WorkPictureSize() {
    TReliefHeader h{};
    TPictureSize p;
    if (!ReadReliefFileHeader(WorkFile(kWorkReliefFile).view(), h)) return p;
    TExtentsPair e{};
    if (h.Kind == 10)
        GetReliefExtents(h, e);
    else
        GetReliefHeaderExtents(h, e, true);
    p.W = static_cast<float>(h.Columns) * h.PitchX;
    p.H = static_cast<float>(h.Rows) * h.PitchY;
    p.D = e.Max.Z - e.Min.Z;
    p.X0 = h.OriginX;
    p.Y0 = h.OriginY;
    return p;
}

// A value edited in the stepper beside the menu entry; true when it was taken.
bool Step(const Str255& label, int entry, float& value, float lo, float hi, float step) {
    // The start value is brought into lo..hi on a copy, so cancelling leaves even an out-of-range
    // value as it was. The stepper's position is given in rows of 16 pixels: an entry at y 240
    // puts it at row 15.
    const TButtonRect r = IconMenuEntryRect(entry);
    uint8_t result = 0;
    float v = std::clamp(value, lo, hi);
    StepperDialogFloat(label, static_cast<int16_t>(r.y1 / 16), v, lo, hi, step, result);
    if (result == kEndCancel) return false;
    value = v;
    return true;
}

// A menu of large icons at (x, y), its first entry preselected: the entry chosen (from 1), 0 none.
int ChooseFromIconMenu(int16_t x, int16_t y, int16_t title, std::span<const TMenuEntry> entries) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = x;
    menu.y = y;
    menu.title = Text(title).view();
    const int n = static_cast<int>(entries.size());
    for (int k = 0; k < n; ++k) {
        menu.texts[k] = Text(entries[size_t(k)].text).view();
        // The icon key is the entry's key with a 1 in front, so _LCWSPITZ becomes 1_LCWSPITZ.
        menu.keys[k] = "1";
        menu.keys[k].Append(entries[size_t(k)].key);
        menu.states[k] = k == 0 ? 130 : 129;
    }
    menu.iconSize = 32;
    RunIconMenuBox(menu, 36, 22, 0, 0);
    // A result outside the entries counts as no choice, so callers can index their tables with the
    // result less 1 once they have ruled out 0.
    return menu.result >= 1 && menu.result <= n ? menu.result : 0;
}

// A float of the settings record, which is packed: read and written bytewise.
float FieldOf(const TPhotoRasterParams& s, size_t offset) {
    float v = 0;
    // In a packed record a float may lie at an address that is not aligned for it, so the bytes
    // are copied instead of read through a float pointer. The offset must be that of a float
    // member; nothing here checks it.
    std::memcpy(&v, reinterpret_cast<const char*>(&s) + offset, sizeof v);
    return v;
}

void SetField(TPhotoRasterParams& s, size_t offset, float v) {
    std::memcpy(reinterpret_cast<char*>(&s) + offset, &v, sizeof v);
}

// A value of the settings in a menu: its entry shows the text and the value, the stepper beside
// the entry edits it under its label. The value is shown and edited as the stored one times the
// scale.
struct TValueRow {
    int entry;
    Str255 text;
    uint8_t decimals;
    const char* key;
    Str255 label;
    size_t field; // the value's offset in the settings record
    // Limits and step are in the shown unit, after scaling. With scale 100 a stored 0.05 is shown
    // as 5, and 6 taken from the stepper is stored as 0.06.
    float lo, hi, step;
    // False greys the entry and also keeps StepChosenValue from opening the stepper for it.
    bool on = true;
    float scale = 1;
};

void SetValueEntries(TIconMenu& m, std::span<const TValueRow> rows, const TPhotoRasterParams& s) {
    for (const TValueRow& r : rows)
        SetEntry(m, r.entry, r.text + Number(FieldOf(s, r.field) * r.scale, r.decimals), r.key,
                 r.on ? kStateOn : kStateOff);
}

// Steps the value of the chosen entry (a greyed one stays); false when no row has that entry.
bool StepChosenValue(std::span<const TValueRow> rows, int choice, TPhotoRasterParams& s) {
    // True means that the choice belonged to a row, not that the value changed: a greyed entry and
    // a cancelled stepper count too. Otherwise the dialogs would go on to treat the choice as a
    // switch or as the end of the menu.
    for (const TValueRow& r : rows) {
        if (r.entry != choice) continue;
        float v = FieldOf(s, r.field) * r.scale;
        if (r.on && Step(r.label, choice, v, r.lo, r.hi, r.step)) SetField(s, r.field, v / r.scale);
        return true;
    }
    return false;
}

// Shared by both dialogs, which place it at different entry numbers; text, limits and step stay
// the same in the two menus.
TValueRow DepthStepRow(int entry) {
    return {entry,      Text(3223) + ":  ",
            3,          "RelLLevel",
            Text(3947), offsetof(TPhotoRasterParams, DepthStep),
            0.1f,       10,
            0.2f};
}

TValueRow GradationRow(int entry) {
    return {entry,
            Text(kGradationText) + " [-0,5..+0,5]:  ",
            2,
            "RelDZGraf",
            Text(kGradationText) + " [+/-0,5]",
            offsetof(TPhotoRasterParams, Gradation),
            -0.5f,
            0.5f,
            0.05f};
}

// The tool of the table that engraves the picture, chosen in the table dialog.
void ChooseEngravingTool(TPhotoRasterParams& s, TToolRecord& tool) {
    // The table works on a copy of the index, so a cancelled choice or an index outside the table
    // leaves settings and tool untouched.
    int16_t index = s.RasterToolIndex;
    if (SharedDialogs.SelectToolFromTable(index, kLastTool, 0) && index >= 0 &&
        index <= kLastTool) {
        s.RasterToolIndex = index;
        GetTool(index, tool);
        // Tells the user at once about an unsuitable tool but does not undo the choice; the path
        // makers check again and stop there.
        CheckEngravingTool(tool);
    }
}

// The panel at the right screen edge: title, grey inner area, rows of label and value.
struct TInfoRow {
    Str255 label;
    Str255 value;
};
// Opens the popup and leaves it open; the caller closes it. Heights count in rows of 16 pixels, so
// 8 rows end at y 127. The title takes the first two, and line i stands in row i + 2. valueRight
// is the distance from the panel's left edge at which the values end, so numbers of different
// length line up on the right.
void DrawInfoPanel(TPopupWindow& popup, int16_t width, int16_t rows, int16_t title,
                   const TInfoRow* lines, int n, int16_t valueRight) {
    popup.x1 = static_cast<int16_t>(Win.ScreenMaxX - width);
    popup.x2 = Win.ScreenMaxX;
    popup.y1 = 0;
    popup.y2 = static_cast<int16_t>(rows * 16 - 1);
    popup.lineCount = rows;
    OpenPopup(popup);
    DrawTitleBar(popup.x1, popup.y1, popup.x2, popup.y2, Text(title), 4);
    FillRectangleRgb(static_cast<int16_t>(popup.x1 + 4), static_cast<int16_t>(popup.y1 + 32),
                     static_cast<int16_t>(popup.x2 - 4), static_cast<int16_t>(popup.y2 - 4),
                     RgbColour(220, 220, 220));
    SetDrawModeColour(13, 274);
    for (int i = 0; i < n; ++i) {
        const int16_t y = static_cast<int16_t>(popup.y1 + 16 * (i + 2) + 4);
        DrawTextSmall(static_cast<int16_t>(popup.x1 + 8), y, lines[i].label);
        const int16_t w = TextWidthSmall(lines[i].value);
        DrawTextSmall(static_cast<int16_t>(popup.x1 + valueRight - w), y, lines[i].value);
    }
    ResetDrawMode();
}

} // namespace

// A form found neither as 1 nor in the table gives an empty text, so the menu entry then shows its
// label alone.
Str255 LineCutFormText(int16_t form) {
    if (form == 1) return Text(kStraightLineText);
    for (int k = 0; k < 14; ++k)
        if (kLineCutForms[k] == form) return Text(kFormEntries[k].text);
    return Str255();
}

Str255 ReliefPatternText(int16_t kind) {
    // An unknown kind is shown as kind 0; the settings themselves are not changed.
    if (kind < 0 || kind > 9) kind = 0;
    return Text(kPatternEntries[kind].text);
}

void ShowLineCutInfo(TPopupWindow& popup, float W, float H, float D, float width) {
    const TInfoRow rows[4] = {{Text(3486) + " X [mm]:", FormatFloat(8, 3, W)},
                              {Text(3486) + " Y [mm]:", FormatFloat(8, 3, H)},
                              {Text(2722), FormatFloat(8, 3, D)},
                              {Text(3942) + " [mm]:", FormatFloat(8, 3, width)}};
    DrawInfoPanel(popup, 248, 8, kLineCutTitle, rows, 4, 240);
}

void ShowReliefPatternInfo(TPopupWindow& popup, const TPhotoRasterParams& s, float W, float H,
                           float D, float width) {
    // The count takes the angle in radians and the height before the width. Kind 1 lays a second
    // set of lines, hence the doubling below.
    int32_t lines = CountPatternLines(
        width, static_cast<float>(s.PatternAngle * std::numbers::pi / 180.0), H, W);
    if (s.ReliefPatternKind == 1) lines *= 2;
    // A step of 0 or less counts as 1, which keeps the division below defined. The number of
    // passes is the whole steps in the depth plus one: depth 7 at step 2 gives 3 + 1 = 4.
    const float step = s.DepthStep > 0 ? s.DepthStep : 1.0f;
    const TInfoRow rows[6] = {{Text(3486) + " X [mm]:", FormatFloat(8, 3, W)},
                              {Text(3486) + " Y [mm]:", FormatFloat(8, 3, H)},
                              {Text(2722), FormatFloat(8, 3, D)},
                              {Text(3942) + " [mm]:", FormatFloat(8, 3, width)},
                              {Text(3828), FormatFloat(8, 0, static_cast<float>(lines))},
                              {Text(3943) + ":", FormatFloat(8, 0, std::trunc(D / step) + 1)}};
    DrawInfoPanel(popup, 280, 13, kPatternTitle, rows, 6, 272);
    SetColour(1);
    // Row 10 lies clear of the six value lines, which end in row 7, and within the panel's 13
    // rows.
    DrawTextSmall(static_cast<int16_t>(popup.x1 + 8), static_cast<int16_t>(popup.y1 + 16 * 10 + 4),
                  Text(3944));
}

int ChooseLineCutForm() {
    return ChooseFromIconMenu(static_cast<int16_t>(ScreenLayout.GraphicArea.right - 330),
                              static_cast<int16_t>(ScreenLayout.GraphicArea.top + 128), 4150,
                              kFormEntries);
}

// Turns the entry, counted from 1, into a kind from 0 to 9; no choice becomes -1, which the caller
// must leave aside.
int ChooseReliefPattern(int16_t x, int16_t y) {
    return ChooseFromIconMenu(x, y, kPatternText, kPatternEntries) - 1;
}

void LineCutDialog(uint8_t& result) {
    HideMouseCursor();
    Cursor.CursorKind = 4;
    result = 0;
    TPhotoRasterParams s = ReadGroup<TPhotoRasterParams>();
    // Done before the tool is fetched, so that GetTool is not asked for an index outside the
    // table.
    if (s.RasterToolIndex > kLastTool || s.RasterToolIndex < 0) s.RasterToolIndex = 0;
    TToolRecord tool{};
    GetTool(s.RasterToolIndex, tool);
    const TPictureSize pic = WorkPictureSize();
    while (result == 0) {
        // The preview is drawn from the unsaved copy in every round, so a changed value shows
        // before the settings are accepted. Mode 1 draws only, which is why no file name is given.
        BuildLineCutPattern(1, s, "", pic.W, pic.H, pic.X0, pic.Y0);
        TPopupWindow panel;
        ShowLineCutInfo(panel, pic.W, pic.H, pic.D,
                        EngravingWidthAtDepth(tool, pic.D, s.WidthScale));
        const bool wave = WaveForm(s.LineCutForm);
        TIconMenu m;
        InitIconMenuBox(m);
        m.x = static_cast<int16_t>(ScreenLayout.GraphicArea.right - 330);
        m.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 80);
        m.dim = 0;
        m.title = Text(kLineCutTitle).view();
        // The entry numbers must fit those set below and the cases of the switch: 1, 2, 9, 10 and
        // 13 to 15 are not values. The rows are rebuilt in each round because the form decides
        // which of them are open.
        const TValueRow values[8] = {
            {3, Text(kAngleText) + " [-90\xB0..+90\xB0]:  ", 2, "DreheWagger", Text(kAngleText),
             offsetof(TPhotoRasterParams, PatternAngle), -90, 90, 5, wave},
            {4, Text(3945) + " [mm]:  ", 3, "_FORMABSTX", Text(3945),
             offsetof(TPhotoRasterParams, LineDistance), 0.1f, 1000, 0.2f},
            {5, Text(4151) + " [mm]:  ", 3, "_LCWELLENLAENGE", Text(4151),
             offsetof(TPhotoRasterParams, Wavelength), 0.1f, 1000, 0.2f, wave},
            {6, Text(4152) + " [%]:  ", 3, "_LCAMPLITUDE", Str255("Amplitude"),
             offsetof(TPhotoRasterParams, Amplitude), 0, 1000, 10, wave},
            {7, Text(4153) + " [%]:  ", 3, "_LCXOFFSET", Str255("X-Offset"),
             offsetof(TPhotoRasterParams, XOffset), 0, 100, 5, wave},
            {8, Text(4154) + " [mm]:  ", 3, "_LCECKABST", Text(4154),
             offsetof(TPhotoRasterParams, CornerDistance), -9999, 9999, 1, !wave},
            DepthStepRow(11),
            GradationRow(12)};
        Str255 toolText = FormatFloat(3, 0, s.RasterToolIndex);
        SetEntry(m, 1, Text(501) + ":  " + toolText, "Werkzeug", kStateOn);
        SetEntry(m, 2, Text(4150) + ":  " + LineCutFormText(s.LineCutForm),
                 wave ? "_LCWELLEN" : "_LCKREISE", kStateOn);
        SetValueEntries(m, values, s);
        SetEntry(m, 9, Text(4155) + " [J/N]:  " + YesNo(s.AlternateDirection != 0), "AbrRecht",
                 kStateOn);
        SetEntry(m, 10, Text(4156) + " [J/N]:  " + YesNo(s.CrossPattern != 0), "_KREUZSCHRAFFUR",
                 kStateOn);
        SetEntry(m, 13, Text(3929) + ":  " + YesNo(s.InvertPicture != 0), "_GRAFINVERS", kStateOn);
        SetEntry(m, 14, Text(1154), "HILFE_W", kStateHelp);
        SetEntry(m, 15, Text(2040), "OK", kStateOk);
        RunIconMenuBox(m, 21, -1, 0, 2);
        // The panel is closed before the choice is handled, so a stepper or table opens without it
        // and the next round draws it with new values.
        ClosePopup(panel);
        const int choice = m.result;
        if (StepChosenValue(values, choice, s)) continue;
        switch (choice) {
        case 1:
            ChooseEngravingTool(s, tool);
            break;
        case 2:
            // The menu gives a position, not a form number: entry 6 stores form 10. With 0 the
            // form stays as it was.
            if (const int k = ChooseLineCutForm(); k >= 1 && k <= 14)
                s.LineCutForm = kLineCutForms[k - 1];
            break;
        case 9:
            s.AlternateDirection = s.AlternateDirection != 0 ? 0 : 1;
            break;
        case 10:
            s.CrossPattern = s.CrossPattern != 0 ? 0 : 1;
            break;
        case 13:
            s.InvertPicture = s.InvertPicture != 0 ? 0 : 1;
            break;
        default:
            // Entries are counted from the last setting, 13, so help arrives as 1 and OK as 2. The
            // menu comes back as long as the result stays 0.
            result = SettingsMenuEnd(choice - 13, kLineCutHelp);
            // The invert option is shared with the other photo functions: it is stored as the
            // user left it, never cleared behind their back.
            if (result == RasterMenuAccepted) WriteGroup(s);
            break;
        }
    }
}

void ReliefPatternDialog(int variant, uint8_t& result) {
    HideMouseCursor();
    Cursor.CursorKind = 4;
    result = 0;
    TPhotoRasterParams s = ReadGroup<TPhotoRasterParams>();
    TToolRecord tool{};
    if (variant == 0) {
        if (s.RasterToolIndex > kLastTool || s.RasterToolIndex < 0) s.RasterToolIndex = 0;
    } else {
        // The direct outputs replace the tool and the depth step in the copy. Acceptance stores
        // them with the rest, and MakeReliefPatternPaths loads its tool by the stored index, so
        // this is how the choice reaches the run.
        s.RasterToolIndex = kPhotoToolIndex;
        s.DepthStep = 10.0f;
    }
    LoadPhotoTool(s.RasterToolIndex, tool);
    // Must match the value MakeReliefPatternPaths sets for variant 2, or the panel would show
    // another engraving width than the one that is cut.
    if (variant == 2) tool.FWi = 10.0f;
    const TPictureSize pic = WorkPictureSize();
    const Str255 picture = WorkFile(kArchivePictureFile);
    ExtractArchivePicture(Str255("TLVBiPrg.DAT"), Str255("LineCut_Dong.gif"), picture);
    // A file under 50 bytes is taken as no picture, and the menu is then shown without one.
    const bool withPicture = FileSizeBytes(picture.view()) >= 50;
    if (variant != 0) s.ReliefPatternKind = 2;

    const int16_t helpTopic = variant == 0 ? kPatternHelp : kDirectPatternHelp;
    while (result == 0) {
        TPopupWindow panel;
        ShowReliefPatternInfo(panel, s, pic.W, pic.H, pic.D,
                              EngravingWidthAtDepth(tool, pic.D, s.WidthScale));
        TIconMenu m;
        InitIconMenuBox(m);
        m.x = static_cast<int16_t>(ScreenLayout.GraphicArea.right - 330);
        m.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 160);
        m.dim = 0;
        m.title = Text(kPatternTitle).view();
        if (withPicture) {
            m.picture = picture;
            m.pictureWidth = 86;
            m.pictureHeight = 113;
        }
        // The entries of this variant, in their order: the tool, the values, the pattern, the
        // invert switch, help and OK.
        const int eTool = variant == 0 ? 1 : 0;
        // Numbers shift with the variant. Variant 0 has tool 1, scale 2, angle 3, pattern 4, depth
        // step 5, gradation 6, invert 7, help 8, OK 9. Variant 1 has scale 1, angle 2, thresholds
        // 3 and 4, invert 5, feed 6, help 7, OK 8; variant 2 lacks the feed, so help is 6 and OK
        // 7. An entry number of 0 marks one that the variant does not have.
        const int eScale = eTool + 1, eAngle = eScale + 1;
        const int ePattern = variant == 0 ? eAngle + 1 : 0;
        const int eInvert = variant == 0 ? eAngle + 4 : eAngle + 3;
        std::vector<TValueRow> values = {
            {eScale, Text(3945) + " [10..500%]:  ", 3, "_FORMABSTX", Text(3945),
             offsetof(TPhotoRasterParams, WidthScale), 10, 500, 10},
            {eAngle, Text(kAngleText) + " [-90..+90\xB0]:  ", 2, "DreheWagger", Text(kAngleText),
             offsetof(TPhotoRasterParams, PatternAngle), -90, 90, 5}};
        if (variant == 0) {
            values.push_back(DepthStepRow(ePattern + 1));
            values.push_back(GradationRow(ePattern + 2));
        } else {
            // The thresholds are stored as fractions and edited in percent: an upper threshold of
            // 0.9 is shown as 90.0.
            values.push_back({eAngle + 1, Text(4017) + " [0..20%]: ", 1, "RelDZGraf", Text(4017),
                              offsetof(TPhotoRasterParams, LowerThreshold), 0, 20, 1, true, 100});
            values.push_back({eAngle + 2, Text(4018) + " [80..100%]: ", 1, "RelDZGraf", Text(4018),
                              offsetof(TPhotoRasterParams, UpperThreshold), 80, 100, 1, true, 100});
        }
        if (variant == 1)
            values.push_back({eInvert + 1, Text(kFeedText) + ":  ", 1, "_FSVORSCHUB",
                              Text(kFeedText), offsetof(TPhotoRasterParams, Feed), 0.1f, 10, 0.2f});
        const int lastValue = variant == 1 ? eInvert + 1 : eInvert;
        if (variant == 0) {
            SetEntry(m, eTool, Text(501) + ":  " + FormatFloat(3, 0, s.RasterToolIndex), "Werkzeug",
                     kStateOn);
            SetEntry(m, ePattern,
                     Text(kPatternText) + ":  " + ReliefPatternText(s.ReliefPatternKind),
                     "_KREUZSCHRAFFUR", kStateOn);
        }
        SetValueEntries(m, values, s);
        // The direct outputs show the option the other way round.
        const bool invertShown = variant == 0 ? s.InvertPicture != 0 : s.InvertPicture == 0;
        SetEntry(m, eInvert, Text(3929) + ":  " + YesNo(invertShown), "_GRAFINVERS", kStateOn);
        SetEntry(m, lastValue + 1, Text(1154), "HILFE_W", kStateHelp);
        SetEntry(m, lastValue + 2, Text(2040), "OK", kStateOk);
        RunIconMenuBox(m, 21, -1, 0, 2);
        ClosePopup(panel);
        const int choice = m.result;
        // Has to come first: for the direct outputs eTool and ePattern are 0, so a cancelled menu
        // would otherwise match eTool and open the tool table.
        if (choice <= 0) {
            result = RasterMenuCancelled;
        } else if (choice == eTool) {
            ChooseEngravingTool(s, tool);
        } else if (choice == ePattern) {
            const int k =
                ChooseReliefPattern(static_cast<int16_t>(ScreenLayout.GraphicArea.right - 330),
                                    static_cast<int16_t>(ScreenLayout.GraphicArea.top + 208));
            if (k >= 0 && k <= 9) s.ReliefPatternKind = static_cast<int16_t>(k);
        } else if (choice == eInvert) {
            // Flips the stored value, which also flips the shown one, whichever way round the
            // variant displays it.
            s.InvertPicture = s.InvertPicture != 0 ? 0 : 1;
        } else if (!StepChosenValue(values, choice, s)) {
            // Measured from the last setting, help is 1 and OK is 2 in all variants, the same
            // numbers the line cut menu passes.
            result = SettingsMenuEnd(choice - lastValue, helpTopic);
            if (result == RasterMenuAccepted) WriteGroup(s);
        }
    }
    // The picture is needed while the menu can come back, so its work file is removed after the
    // loop, whether the settings were accepted or not.
    DeleteFileIfExists(picture.view());
}

} // namespace vumo
